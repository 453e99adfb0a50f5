/*
 * Keeps a table file's header and field descriptors in memory, converts them to and from fixed
 * byte images, and works out where the records behind them start. Opening reads the header first,
 * because its field count sizes the descriptor block that follows. Creating a table only prepares
 * both parts in memory; WriteHeader and WriteFieldDescriptors put them in the file when their
 * changed flags are set. The header's change counter lets ReadHeaderIfChanged notice that the file
 * holds a different header. ValidateHeader is a separate, deeper check that Open does not run.
 */
#include "engine/storage/data_file.h"

#include <chrono>
#include <climits>
#include <cstring>
#include <ctime>
#include <set>

#include "engine/storage/engine_error_codes.h"
#include "engine/storage/engine_errors.h"
#include "engine/storage/field_types.h"
#include "engine/storage/language_settings.h"
#include "engine/storage/little_endian.h"
#include "engine/storage/locale_text.h"
#include "engine/storage/scramble.h"
#include "engine/storage/text_utils.h"
#include "platform/core/clock.h"

namespace norvik {
namespace {

constexpr std::size_t kBufferStep = 32767;
// Upper bound on cached records, reached when records are so small that the byte budget below
// would allow more.
constexpr std::int32_t kLargestCacheCapacity = 8191;
constexpr std::int32_t kCacheBytes = 131070;
constexpr std::size_t kPasswordRoom = 15;
constexpr std::size_t kDescriptionRoom = 50;
constexpr std::size_t kFieldNameRoom = 30;
constexpr std::size_t kValueTextRoom = 50;
// The stored write time is the day count since 30 December 1899 less this.
constexpr double kWriteTimeBase = 693594.0;

// Images are built value by value at byte offsets instead of by copying structs, so the layout
// depends on neither compiler padding nor host byte order. Many offsets, such as 9 and 13 in the
// header, are not aligned for their type.
void Put16(std::uint8_t* P, std::uint16_t V) {
  PutLittleEndian(P, V);
}
void Put32(std::uint8_t* P, std::uint32_t V) {
  PutLittleEndian(P, V);
}
std::uint16_t Get16(const std::uint8_t* P) {
  return GetLittleEndian<std::uint16_t>(P);
}
std::uint32_t Get32(const std::uint8_t* P) {
  return GetLittleEndian<std::uint32_t>(P);
}
void PutDouble(std::uint8_t* P, double V) {
  std::uint64_t bits = 0;
  // Copying the bits keeps the exact double and avoids reading it through a pointer of another
  // type.
  std::memcpy(&bits, &V, 8);
  PutLittleEndian(P, bits);
}
double GetDouble(const std::uint8_t* P) {
  const std::uint64_t bits = GetLittleEndian<std::uint64_t>(P);
  double value = 0;
  std::memcpy(&value, &bits, 8);
  return value;
}

// A short string of at most Room characters: length byte, characters, zeros.
void PutShortString(std::uint8_t* P, std::size_t Room, std::string_view Text) {
  // Longer text is cut without an error. The field takes Room + 1 bytes, and clearing all of them
  // first keeps old bytes out of the tail. The 50-character description at header offset 35
  // therefore ends at byte 85, and the next value sits at 86.
  const std::size_t length = std::min(Text.size(), Room);
  std::memset(P, 0, Room + 1);
  P[0] = static_cast<std::uint8_t>(length);
  std::memcpy(P + 1, Text.data(), length);
}
// A length byte beyond the room (a foreign or damaged file) reads as the room.
std::string GetShortString(const std::uint8_t* P, std::size_t Room) {
  const std::size_t length = std::min<std::size_t>(P[0], Room);
  return std::string(reinterpret_cast<const char*>(P + 1), length);
}

// Characters of a password or description as stored: cut to Room and, in an
// encrypted table, scrambled with the text key pair.
std::string StoredText(std::string_view Text, std::size_t Room, bool Scramble) {
  std::vector<std::uint8_t> field(Room + 1);
  PutShortString(field.data(), Room, Text);
  // Works on the padded field of Room + 1 bytes; ClearText rebuilds a field of the same width
  // before it reverses the step.
  if (Scramble) ScrambleStoredText(field.data(), field.size());
  return GetShortString(field.data(), Room);
}

// Reverses StoredText for an encrypted table. Callers check the encryption flag first, because
// text stored unscrambled must not pass through here.
std::string ClearText(const std::string& Stored, std::size_t Room) {
  std::vector<std::uint8_t> field(Room + 1);
  PutShortString(field.data(), Room, Stored);
  UnscrambleStoredText(field.data(), field.size());
  return GetShortString(field.data(), Room);
}

std::string Trimmed(std::string_view Text) {
  std::string text(Text);
  TrimChar(text, ' ');
  return text;
}

// The form in which field names are compared: spaces trimmed and case folded, so "Name " and
// "NAME" count as the same field. Both locale arguments are zero, so the result does not follow
// the table's own language.
std::string FoldedName(std::string_view Name) {
  return UpperCaseLocale(0, 0, Trimmed(Name));
}

bool ValidFieldName(const std::string& Name) {
  const std::string upper = UpperCaseLocale(0, 0, Name);
  if (upper.empty() || upper.size() > kFieldNameRoom) return false;
  // The cast matters where char is signed: a byte such as 200 would otherwise be negative and fail
  // the range test below.
  const auto first = static_cast<unsigned char>(upper[0]);
  return (first >= 'A' && first <= 'Z') || first == '_' || (first >= 129 && first <= 254);
}

// The types whose descriptor carries a declared size; ValidateHeader demands a FieldSize of zero
// from the others.
bool SizedType(std::uint8_t FieldType) {
  return FieldType == kFieldString || FieldType == kFieldBytes || FieldType == kFieldVarBytes;
}

void EnsureSize(std::vector<std::uint8_t>& Buffer, std::size_t Needed) {
  if (Buffer.size() >= Needed) return;
  // Rounds up to a whole number of steps, so slightly larger requests later need no new
  // allocation: 100 bytes give 32767, and 32768 give 65534. Growing may move the storage, so a
  // pointer taken from the buffer earlier must not be used afterwards.
  Buffer.resize((Needed + kBufferStep - 1) / kBufferStep * kBufferStep);
}

// The local date and time as the header stores it.
double StoredWriteTime() {
  const double localMs = static_cast<double>(LocalNow().time_since_epoch().count());
  constexpr double kUnixEpochDay = 25569.0;  // 1 January 1970 in days since 30 December 1899
  // Negative results are normal. Noon on 2 January 1970 is 1.5 days after the epoch, so it is
  // stored as 1.5 + 25569 - 693594 = -668023.5.
  return localMs / 86400000.0 + kUnixEpochDay - kWriteTimeBase;
}

}  // namespace

// ---------------------------------------------------------------------------
// Header and descriptor images

void TDataFileHeader::StoreTo(std::uint8_t* Image) const {
  // Clearing first gives bytes that no value covers a fixed content. The offsets here and in
  // LoadFrom must change together, since they are the file format.
  std::memset(Image, 0, kDataHeaderSize);
  Put32(Image + 0, static_cast<std::uint32_t>(ChangeCount));
  Put32(Image + 4, static_cast<std::uint32_t>(BlobBlockSize));
  Image[8] = FileVersion;
  Put32(Image + 9, static_cast<std::uint32_t>(FreeListHead));
  Put32(Image + 13, static_cast<std::uint32_t>(NextRecordNo));
  Put32(Image + 17, static_cast<std::uint32_t>(LastAutoIncValue));
  Put16(Image + 21, RecordSize);
  Put16(Image + 23, FieldCount);
  Put16(Image + 25, BlobFieldCount);
  PutDouble(Image + 27, LastWriteTime);
  PutShortString(Image + 35, kDescriptionRoom, TableDescription);
  Image[86] = Encrypted;
  // Fifteen characters plus the length byte fill 87 to 102, which is why the next value starts at
  // 103. The password goes in as held in the header, already in its stored form.
  PutShortString(Image + 87, kPasswordRoom, TablePassword);
  Put16(Image + 103, LanguageId);
  Put16(Image + 105, SortId);
  Put16(Image + 107, UserMajorVersion);
  Put16(Image + 109, UserMinorVersion);
  Image[111] = HeaderChanged;
  Put32(Image + 112, static_cast<std::uint32_t>(LastBlobStamp));
  Put32(Image + 116, static_cast<std::uint32_t>(EngineVersion));
  std::memcpy(Image + 120, Reserved120.data(), 4);
  std::memcpy(Image + 124, Reserved124.data(), 3);
}

TDataFileHeader TDataFileHeader::LoadFrom(const std::uint8_t* Image) {
  TDataFileHeader h;
  h.ChangeCount = static_cast<std::int32_t>(Get32(Image + 0));
  h.BlobBlockSize = static_cast<std::int32_t>(Get32(Image + 4));
  h.FileVersion = Image[8];
  h.FreeListHead = static_cast<std::int32_t>(Get32(Image + 9));
  h.NextRecordNo = static_cast<std::int32_t>(Get32(Image + 13));
  h.LastAutoIncValue = static_cast<std::int32_t>(Get32(Image + 17));
  h.RecordSize = Get16(Image + 21);
  h.FieldCount = Get16(Image + 23);
  h.BlobFieldCount = Get16(Image + 25);
  h.LastWriteTime = GetDouble(Image + 27);
  h.TableDescription = GetShortString(Image + 35, kDescriptionRoom);
  h.Encrypted = Image[86];
  h.TablePassword = GetShortString(Image + 87, kPasswordRoom);
  h.LanguageId = Get16(Image + 103);
  h.SortId = Get16(Image + 105);
  h.UserMajorVersion = Get16(Image + 107);
  h.UserMinorVersion = Get16(Image + 109);
  h.HeaderChanged = Image[111];
  h.LastBlobStamp = static_cast<std::int32_t>(Get32(Image + 112));
  h.EngineVersion = static_cast<std::int32_t>(Get32(Image + 116));
  std::memcpy(h.Reserved120.data(), Image + 120, 4);
  std::memcpy(h.Reserved124.data(), Image + 124, 3);
  return h;
}

// Both tests are needed, since the subtype only counts on an integer field. Such fields take no
// room in the record, so the size and offset calculations ask this first.
bool TFieldDescriptor::IsAutoInc() const {
  return FieldType == kFieldInteger && SubType == kSubTypeAutoInc;
}

// The text fields sit end to end: the name fills 2 to 32, the description 33 to 83, and the three
// value texts start at 94, 145 and 196 with 51 bytes each. A changed room constant would make
// neighbours overlap.
void TFieldDescriptor::StoreTo(std::uint8_t* Image) const {
  std::memset(Image, 0, kFieldDescriptorSize);
  Put16(Image + 0, static_cast<std::uint16_t>(FieldNo));
  PutShortString(Image + 2, kFieldNameRoom, FieldName);
  PutShortString(Image + 33, kDescriptionRoom, FieldDescription);
  Image[84] = FieldType;
  Image[85] = SubType;
  Image[86] = FieldSize;
  Image[87] = FieldScale;
  Image[88] = PhysicalSize;
  Image[89] = PhysicalScale;
  Put16(Image + 90, FieldOffset);
  Image[92] = Required;
  Image[93] = CharCase;
  PutShortString(Image + 94, kValueTextRoom, MinValue);
  PutShortString(Image + 145, kValueTextRoom, MaxValue);
  PutShortString(Image + 196, kValueTextRoom, DefaultValue);
  Image[247] = Calculated;
  Put32(Image + 248, static_cast<std::uint32_t>(CalcLink));
  Image[252] = HiddenColumn;
  Image[253] = Reserved253;
  std::memcpy(Image + 254, Reserved254.data(), Reserved254.size());
}

TFieldDescriptor TFieldDescriptor::LoadFrom(const std::uint8_t* Image) {
  TFieldDescriptor d;
  // The number is stored in 16 bits and read back as signed, as FindFieldDescriptor also does when
  // it compares.
  d.FieldNo = static_cast<std::int16_t>(Get16(Image + 0));
  d.FieldName = GetShortString(Image + 2, kFieldNameRoom);
  d.FieldDescription = GetShortString(Image + 33, kDescriptionRoom);
  d.FieldType = Image[84];
  d.SubType = Image[85];
  d.FieldSize = Image[86];
  d.FieldScale = Image[87];
  d.PhysicalSize = Image[88];
  d.PhysicalScale = Image[89];
  d.FieldOffset = Get16(Image + 90);
  d.Required = Image[92];
  d.CharCase = Image[93];
  d.MinValue = GetShortString(Image + 94, kValueTextRoom);
  d.MaxValue = GetShortString(Image + 145, kValueTextRoom);
  d.DefaultValue = GetShortString(Image + 196, kValueTextRoom);
  d.Calculated = Image[247];
  d.CalcLink = static_cast<std::int32_t>(Get32(Image + 248));
  d.HiddenColumn = Image[252];
  d.Reserved253 = Image[253];
  std::memcpy(d.Reserved254.data(), Image + 254, d.Reserved254.size());
  return d;
}

// Adds up what one record occupies: the fixed prefix, then the physical size plus one byte for
// each field stored in it. Fields of 4 and 20 bytes add 5 + 21 = 26 to the prefix. The sum is kept
// in 32 bits so that CreateTable can compare it with the limit before narrowing it to 16.
std::int32_t ComputeRecordSize(const std::vector<TFieldDescriptor>& Descriptors) {
  std::int32_t size = kRecordPrefixSize;
  for (const TFieldDescriptor& field : Descriptors) {
    if (field.IsAutoInc() || field.Calculated) continue;
    size += field.PhysicalSize + 1;
  }
  return size;
}

// ---------------------------------------------------------------------------
// TDataFile: creation, opening, header and descriptors

TDataFile::TDataFile(TTableFileOwner* Table, TFileList* Registry)
    : TFileHandler(Registry), owner_(Table ? Table : &defaultOwner_), pool_(this) {
  // The read and write buffers grow to what their first use needs: zeroing
  // 192 KB up front cost more than a small table's whole statement.
}

TDataFile::~TDataFile() {
  // The qualified name states that this class's own Close runs; a virtual call in a destructor
  // could not reach a derived override anyway.
  TDataFile::Close();
}

// Depends on the header's field count, so the header must be loaded before a record position is
// worked out.
std::int64_t TDataFile::RecordsOffset() const {
  return kDataHeaderSize + std::int64_t{kFieldDescriptorSize} * header_.FieldCount;
}

std::int64_t TDataFile::RecordPosition(std::int32_t RecordNo) const {
  // Record numbers start at 1, so record 1 lies right at RecordsOffset. The product is taken in 64
  // bits because a large table can pass the 32-bit range.
  return RecordsOffset() + std::int64_t{RecordNo - 1} * header_.RecordSize;
}

void TDataFile::FlushIfForced(bool FlushToDisk) {
  // The owner can be asked without a null check, because the constructor falls back to
  // defaultOwner_ when no table is given.
  if (FlushToDisk || owner_->ForceBufferFlush()) Flush();
}

std::int32_t TDataFile::NormalCacheCapacity() const {
  // Guards the division for a header that has no record size yet.
  if (header_.RecordSize == 0) return kLargestCacheCapacity;
  // Shares a fixed byte budget among records: at 100 bytes each, 131070 / 100 gives 1310. At 15
  // bytes the quotient is 8738, and the cap brings it down to 8191.
  return std::min(kCacheBytes / header_.RecordSize, kLargestCacheCapacity);
}

void TDataFile::CreateTable(std::uint16_t LanguageId, std::uint16_t SortId,
                            std::uint16_t FieldCount,
                            const std::vector<TFieldDescriptor>& Descriptors,
                            std::int32_t BlobBlockSize, std::string_view Description,
                            bool Encrypted, std::string_view Password,
                            std::uint16_t UserMajorVersion, std::uint16_t UserMinorVersion) {
  // Everything is built and checked in locals first. A limit error is then raised before the file
  // is created and before the object's current header and descriptors are touched.
  TDataFileHeader header;
  header.LanguageId = LanguageId;
  header.SortId = SortId;
  header.UserMajorVersion = UserMajorVersion;
  header.UserMinorVersion = UserMinorVersion;
  header.Encrypted = Encrypted ? 1 : 0;
  // An unencrypted table keeps no password, so one passed in is dropped here.
  header.TablePassword = Encrypted ? StoredText(Password, kPasswordRoom, true) : std::string();
  header.TableDescription = StoredText(Description, kDescriptionRoom, Encrypted);
  header.FieldCount = FieldCount;
  header.BlobBlockSize = BlobBlockSize;

  // The smaller of the two counts wins, so a FieldCount larger than the list cannot read past its
  // end. The header's field count is set to this number further down.
  const std::size_t count = std::min<std::size_t>(FieldCount, Descriptors.size());
  const std::vector<TFieldDescriptor> fields(Descriptors.begin(), Descriptors.begin() + count);
  std::vector<std::array<std::uint8_t, kFieldDescriptorSize>> images(count);
  for (std::size_t i = 0; i < count; ++i) {
    fields[i].StoreTo(images[i].data());
    // The count is raised before the comparison, so exactly kMaxBlobFieldCount blob fields are
    // accepted and the next one raises the error.
    if (fields[i].FieldType == kFieldBlob && ++header.BlobFieldCount > kMaxBlobFieldCount) {
      RaiseEngineError(kBlobLimits, FileName);
    }
  }
  header.FieldCount = static_cast<std::uint16_t>(count);
  header.FileVersion = kDataFileVersion;
  header.FreeListHead = 0;
  // Record numbers start at 1, so this value means the table has no records.
  header.NextRecordNo = 1;
  header.LastAutoIncValue = 0;
  const std::int32_t recordSize = ComputeRecordSize(fields);
  if (recordSize > kMaxRecordSize) RaiseEngineError(kRecordTooLarge, FileName);
  header.RecordSize = static_cast<std::uint16_t>(recordSize);
  header.ChangeCount = 0;
  // Nothing of the header or descriptors is written here. This flag and descriptorsChanged_ make
  // the following WriteHeader and WriteFieldDescriptors calls do it.
  header.HeaderChanged = 1;

  TFileHandler::CreateFile();
  DropRecords();
  header_ = header;
  descriptors_ = std::move(images);
  descriptorsChanged_ = true;
  recordsPerRead_ = header_.RecordSize ? kMaxRecordSize / header_.RecordSize : 1;
  // Must follow the assignment of header_, because the capacity is derived from its record size.
  cache_.SetCapacity(NormalCacheCapacity());
}

void TDataFile::Open() {
  if (IsOpen()) return;
  TFileHandler::Open();
  try {
    ReadHeader();
    recordsPerRead_ = header_.RecordSize ? kMaxRecordSize / header_.RecordSize : 1;
    // Checked before the count is used to size the descriptor list and the read.
    if (header_.FieldCount > kMaxFieldCount) RaiseEngineError(kHeaderCorrupt, FileName);
    descriptors_.assign(header_.FieldCount, {});
    ReadFieldDescriptors();
    DropRecords();
    cache_.SetCapacity(NormalCacheCapacity());
  } catch (...) {
    // A failure after the file was opened closes it again before the error goes on, so the caller
    // does not end up with a half-loaded open table.
    TDataFile::Close();
    throw;
  }
}

void TDataFile::Close() {
  if (!IsOpen()) return;
  // The descriptors go but header_ keeps its last values, so descriptor lookups find nothing on a
  // closed table.
  descriptors_.clear();
  DropRecords();
  TFileHandler::Close();
}

void TDataFile::ReadHeader() {
  std::uint8_t image[kDataHeaderSize];
  ReadAt(0, image, kDataHeaderSize);
  header_ = TDataFileHeader::LoadFrom(image);
  // The stored image can carry a set flag, because WriteHeader clears it only after writing. A
  // header just read has no pending change.
  header_.HeaderChanged = 0;
}

bool TDataFile::ReadHeaderIfChanged() {
  std::uint8_t image[kDataHeaderSize];
  ReadAt(0, image, kDataHeaderSize);
  // Every read lock looks: the counter alone decides, before the texts of
  // the header are taken apart.
  if (static_cast<std::int32_t>(Get32(image)) == header_.ChangeCount) return false;
  header_ = TDataFileHeader::LoadFrom(image);
  // True tells the caller that header_ was replaced. The descriptors are not reread here.
  return true;
}

void TDataFile::WriteHeader(bool Force, bool FlushToDisk) {
  // Force writes an unchanged header too, which still raises the counter and renews the write
  // time.
  if (!Force && !header_.HeaderChanged) return;
  const std::int32_t stored = header_.ChangeCount;
  header_.ChangeCount = RaisedChangeCount(stored);
  header_.EngineVersion = kEngineVersion;
  header_.Reserved120 = {};
  header_.LastWriteTime = StoredWriteTime();
  EnsureSize(writeBuffer_, kDataHeaderSize);
  header_.StoreTo(writeBuffer_.data());
  try {
    WriteAt(0, writeBuffer_.data(), kDataHeaderSize);
  } catch (...) {
    // The file keeps the old counter: a raised one in memory would make the
    // next change check take this header, still to be written, for another
    // process's change and reread it from the file.
    header_.ChangeCount = stored;
    throw;
  }
  FlushIfForced(FlushToDisk);
  owner_->SetDataWritten();
  // Cleared last, so a failed write or flush leaves a pending change marked.
  header_.HeaderChanged = 0;
}

void TDataFile::MarkHeaderChanged() {
  // The raised counter exists only in memory until WriteHeader, which raises it once more. Until
  // then it differs from the file's, and ReadHeaderIfChanged would load the file's header over the
  // pending change.
  header_.ChangeCount = RaisedChangeCount(header_.ChangeCount);
  header_.HeaderChanged = 1;
  owner_->SetDataWritten();
}

void TDataFile::ReadFieldDescriptors() {
  const std::size_t length = std::size_t{kFieldDescriptorSize} * header_.FieldCount;
  descriptors_.resize(header_.FieldCount);
  if (length > 0) {
    // One read fetches the whole block, which is unscrambled in the buffer and then split into
    // images. The images in memory are therefore in clear form.
    EnsureSize(readBuffer_, length);
    ReadAt(kDataHeaderSize, readBuffer_.data(), static_cast<std::int32_t>(length));
    if (Encrypted()) {
      // Files written without the engine version scrambled only the length
      // modulo 65536.
      const bool oldWriter =
          header_.EngineVersion == 0 && header_.Reserved120 == std::array<std::uint8_t, 4>{};
      // For an old file with a block of 70000 bytes, only the first 70000 - 65536 = 4464 are
      // unscrambled and the rest is taken as it is.
      UnscrambleTableData(readBuffer_.data(),
                          static_cast<std::uint32_t>(oldWriter ? length % 65536 : length));
    }
    for (std::size_t i = 0; i < descriptors_.size(); ++i) {
      std::memcpy(descriptors_[i].data(), readBuffer_.data() + i * kFieldDescriptorSize,
                  kFieldDescriptorSize);
    }
  }
  descriptorsChanged_ = false;
}

void TDataFile::WriteFieldDescriptors() {
  if (!descriptorsChanged_) return;
  DropSteppingRun();
  const std::size_t length = std::size_t{kFieldDescriptorSize} * descriptors_.size();
  if (length > 0) {
    EnsureSize(writeBuffer_, length);
    for (std::size_t i = 0; i < descriptors_.size(); ++i) {
      std::memcpy(writeBuffer_.data() + i * kFieldDescriptorSize, descriptors_[i].data(),
                  kFieldDescriptorSize);
    }
    // Scrambling runs on the copy in the write buffer, so descriptors_ stays readable afterwards.
    if (Encrypted()) ScrambleTableData(writeBuffer_.data(), static_cast<std::uint32_t>(length));
    WriteAt(kDataHeaderSize, writeBuffer_.data(), static_cast<std::int32_t>(length));
    FlushIfForced(false);
    owner_->SetDataWritten();
  }
  descriptorsChanged_ = false;
}

void TDataFile::ValidateHeader() {
  if (header_.FileVersion != kDataFileVersion) RaiseEngineError(kWrongFileVersion, FileName);
  // Language 0 skips the installation check. The settings built next are used to judge the
  // default, minimum and maximum texts.
  if (header_.LanguageId != 0 && !IsLocaleInstalled(header_.LanguageId, header_.SortId)) {
    RaiseEngineError(kLanguageNotInstalled, FileName);
  }
  const TLanguageSettings settings = BuildLanguageSettings(header_.LanguageId, header_.SortId);
  std::set<std::string> names;
  std::set<std::int16_t> numbers;
  std::int32_t offset = kRecordPrefixSize;
  for (std::size_t i = 0; i < descriptors_.size(); ++i) {
    TFieldDescriptor field = TFieldDescriptor::LoadFrom(descriptors_[i].data());
    // The physical width is worked out again from the field's definition and put into the image in
    // memory at bytes 88 and 89. The offset checks below rely on these values rather than on the
    // ones in the file.
    SetFieldWidth(field);
    descriptors_[i][88] = field.PhysicalSize;
    descriptors_[i][89] = field.PhysicalScale;
    // A set insert reports false for a value already present, which is how repeated names and
    // numbers are caught. The last condition also ties each number to its position, so the first
    // descriptor must be field 1.
    const bool valid =
        ValidFieldName(field.FieldName) && names.insert(FoldedName(field.FieldName)).second &&
        numbers.insert(field.FieldNo).second && IsValidFieldType(field.FieldType) &&
        (SizedType(field.FieldType) ? field.FieldSize <= 250 : field.FieldSize == 0) &&
        IsValidValueText(field.DefaultValue, field.FieldType, settings) &&
        IsValidValueText(field.MinValue, field.FieldType, settings) &&
        IsValidValueText(field.MaxValue, field.FieldType, settings) &&
        (field.FieldScale == 0 || field.FieldType == kFieldBcd) &&
        (field.IsAutoInc() ? field.FieldOffset == kAutoIncFieldOffset
                           : field.FieldOffset == offset) &&
        field.FieldNo == static_cast<std::int32_t>(i + 1);
    if (!valid) RaiseEngineError(kHeaderCorrupt, FileName);
    // The running offset is where the next stored field must begin: a 4-byte field at offset N
    // puts its successor at N + 5. An auto-increment field has a fixed marker offset instead and
    // does not move it.
    if (!field.IsAutoInc()) offset += field.PhysicalSize + 1;
  }
  if (header_.RecordSize != offset) RaiseEngineError(kHeaderCorrupt, FileName);
  const std::int64_t length = GetSize();
  const std::int64_t records = length - RecordsOffset();
  // Data behind the descriptors must be whole records; a leftover part of one means the file is
  // damaged.
  if (records > 0 && records % header_.RecordSize != 0) RaiseEngineError(kHeaderCorrupt, FileName);
  // The next record number must be one more than the records the file length allows for: three
  // records require 4, and none requires 1. A file that ends before the record area counts as
  // having none.
  if (std::max<std::int64_t>(records, 0) / header_.RecordSize + 1 != header_.NextRecordNo) {
    RaiseEngineError(kHeaderCorrupt, FileName);
  }
}

void TDataFile::Empty() {
  DropSteppingRun();
  WriteAt(RecordsOffset(), nullptr, 0);
  FlushIfForced(false);
  header_.ChangeCount = 0;
  header_.FreeListHead = 0;
  header_.NextRecordNo = 1;
  // Numbering starts over, so the next automatic value is 1. The last blob stamp is left as it
  // was.
  header_.LastAutoIncValue = 0;
  header_.HeaderChanged = 1;
}

void TDataFile::SetTableInfo(std::string_view Password, std::string_view Description,
                             std::uint16_t UserMajorVersion, std::uint16_t UserMinorVersion,
                             std::int32_t LastAutoIncValue) {
  // Texts are converted to their stored form here, since header_ holds them as they appear in the
  // file and the getters convert them back. The change waits for WriteHeader.
  header_.TablePassword = Encrypted() ? StoredText(Password, kPasswordRoom, true) : std::string();
  header_.TableDescription = StoredText(Description, kDescriptionRoom, Encrypted());
  header_.UserMajorVersion = UserMajorVersion;
  header_.UserMinorVersion = UserMinorVersion;
  header_.LastAutoIncValue = LastAutoIncValue;
  header_.HeaderChanged = 1;
}

void TDataFile::UpdateFieldDescriptor(std::int32_t Position, const TFieldDescriptor& Descriptor) {
  // Positions count from 1, and one outside the list is ignored without an error.
  if (Position < 1 || Position > static_cast<std::int32_t>(descriptors_.size())) return;
  auto& image = descriptors_[static_cast<std::size_t>(Position - 1)];
  // Starts from the stored descriptor and replaces only the values below, so the field type,
  // sizes, scale and offset in the caller's descriptor have no effect.
  TFieldDescriptor field = TFieldDescriptor::LoadFrom(image.data());
  field.FieldNo = Descriptor.FieldNo;
  field.FieldName = Descriptor.FieldName;
  field.SubType = Descriptor.SubType;
  field.FieldDescription = Descriptor.FieldDescription;
  field.Required = Descriptor.Required;
  field.MinValue = Descriptor.MinValue;
  field.MaxValue = Descriptor.MaxValue;
  field.DefaultValue = Descriptor.DefaultValue;
  field.StoreTo(image.data());
  descriptorsChanged_ = true;
}

// ---------------------------------------------------------------------------
// TDataFile: accessors

void TDataFile::SetLastAutoIncValue(std::int32_t Value) {
  // Setting the same value again leaves the flag alone and so does not cause a header write.
  if (header_.LastAutoIncValue == Value) return;
  header_.LastAutoIncValue = Value;
  header_.HeaderChanged = 1;
}

void TDataFile::SetNextRecordNo(std::int32_t RecordNo) {
  header_.NextRecordNo = RecordNo;
  MarkHeaderChanged();
}

std::int32_t TDataFile::NextAutoIncValue() {
  // Restarting at the top avoids signed overflow: after 2147483647 the next value is 1. The new
  // value reaches the file only with the next WriteHeader.
  if (header_.LastAutoIncValue == INT32_MAX) header_.LastAutoIncValue = 0;
  header_.LastAutoIncValue += 1;
  header_.HeaderChanged = 1;
  return header_.LastAutoIncValue;
}

std::int32_t TDataFile::NextBlobStamp() {
  if (header_.LastBlobStamp == INT32_MAX) header_.LastBlobStamp = 0;
  header_.LastBlobStamp += 1;
  header_.HeaderChanged = 1;
  return header_.LastBlobStamp;
}

std::int32_t TDataFile::BlobBlockSize() const {
  // Zero in the header means that no size was chosen. The default is supplied on reading and the
  // stored zero stays.
  return header_.BlobBlockSize == 0 ? kDefaultBlobBlockSize : header_.BlobBlockSize;
}

std::string TDataFile::GetTableDescription() const {
  return Encrypted() ? ClearText(header_.TableDescription, kDescriptionRoom)
                     : header_.TableDescription;
}

std::string TDataFile::GetTablePassword() const {
  return Encrypted() ? ClearText(header_.TablePassword, kPasswordRoom) : std::string();
}

bool TDataFile::GetFieldDescriptor(std::int32_t Position, TFieldDescriptor& Descriptor) const {
  // When the position is out of range, the caller's descriptor is left untouched, so the result
  // must be checked before it is used.
  if (Position < 1 || Position > static_cast<std::int32_t>(descriptors_.size())) return false;
  Descriptor =
      TFieldDescriptor::LoadFrom(descriptors_[static_cast<std::size_t>(Position - 1)].data());
  return true;
}

bool TDataFile::FindFieldDescriptor(std::int32_t FieldNo, TFieldDescriptor& Descriptor) const {
  for (const auto& image : descriptors_) {
    // Compares only the number at the start of each image and decodes the full descriptor for the
    // match alone.
    if (static_cast<std::int16_t>(Get16(image.data())) == FieldNo) {
      Descriptor = TFieldDescriptor::LoadFrom(image.data());
      return true;
    }
  }
  return false;
}

bool TDataFile::FindFieldDescriptorByName(std::string_view Name,
                                          TFieldDescriptor& Descriptor) const {
  const std::string wanted = FoldedName(Name);
  for (const auto& image : descriptors_) {
    // The name is read straight from its place at offset 2. Both sides are folded alike, so case
    // and surrounding spaces in the request do not matter, and the first match wins.
    if (FoldedName(GetShortString(image.data() + 2, kFieldNameRoom)) == wanted) {
      Descriptor = TFieldDescriptor::LoadFrom(image.data());
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------
// TDataFile: lock bytes

bool TDataFile::LockSemaphore(const TLockAttempts& Tries) {
  return LockSemaphoreByte(*this, Tries);
}

bool TDataFile::UnlockSemaphore() {
  return UnlockSemaphoreByte(*this);
}

bool TDataFile::LockRecord(std::int32_t RecordNo) {
  return LockRecordByte(*this, RecordNo);
}

bool TDataFile::UnlockRecord(std::int32_t RecordNo) {
  return UnlockRecordByte(*this, RecordNo);
}

bool TDataFile::ReserveRecord(std::int32_t RecordNo) {
  return ReserveRecordByte(*this, RecordNo);
}

bool TDataFile::TakeRecords(std::int32_t First, std::int32_t Count) {
  return TakeRecordBytes(*this, First, Count);
}

bool TDataFile::UnlockRecords(std::int32_t First, std::int32_t Count) {
  // A single record goes through the one-byte unlock; other counts go to the range call.
  return Count == 1 ? UnlockRecordByte(*this, First) : UnlockRecordBytes(*this, First, Count);
}

}  // namespace norvik
