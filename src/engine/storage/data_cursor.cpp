/*
 * Opens a cursor's table, sets up and takes down its per-cursor state, and serves what needs no
 * navigation: option checks, change counters, header values, fixed words of a record buffer and
 * computed fields. Options are set while the cursor is closed, because OpenTable passes them on
 * when it obtains the shared table from the directory. SetUpOpenTable then checks headers and
 * password and loads the fields, the range and the index, closing the cursor again if a step
 * fails. Header getters answer from the open table, or through ReadHeader from the file. For an
 * SQL result, DefineResultFields installs the field list, and CalculateFields later fills its
 * computed fields, reading columns through TComputedFieldReader.
 */
#include "engine/storage/data_cursor.h"

#include <algorithm>
#include <cstring>

#include "engine/storage/btree.h"
#include "engine/storage/data_session.h"
#include "engine/storage/data_table.h"
#include "engine/storage/engine_error_codes.h"
#include "engine/storage/engine_errors.h"
#include "engine/storage/engine_utils.h"
#include "engine/storage/expr/expression_eval.h"
#include "engine/storage/field_types.h"
#include "engine/storage/file_layer.h"
#include "engine/storage/scramble.h"
#include "engine/storage/table_creation.h"
#include "engine/storage/text_utils.h"

namespace norvik {

namespace {

// Places of two length-prefixed strings in the raw header image. Each size includes the length
// byte, so the password has room for 15 characters at bytes 88 to 102 and the description for 50
// at bytes 36 to 85.
constexpr std::int32_t kPasswordFieldOffset = 87;
constexpr std::int32_t kPasswordFieldSize = 16;
constexpr std::int32_t kDescriptionFieldOffset = 35;
constexpr std::int32_t kDescriptionFieldSize = 51;

// Reads a string whose first byte is its length. The length is cut to Room, so a damaged byte
// cannot lead past the field: with Room 15, a length byte of 200 gives 15 characters.
std::string ShortString(const std::uint8_t* Field, std::size_t Room) {
  const std::size_t length = std::min<std::size_t>(Field[0], Room);
  return std::string(reinterpret_cast<const char*>(Field + 1), length);
}

}  // namespace

// The three bitmaps are borrowed from the pool for the cursor's whole life, not per open: Close
// empties them, the destructor gives them back.
TDataCursor::TDataCursor(TDataDirectory* Directory)
    : directory_(Directory),
      visibleRecords_(AcquireRecordsBitmap()),
      rangeRecords_(AcquireRecordsBitmap()),
      liveRecords_(AcquireRecordsBitmap()) {
  // The field list keeps a way back to this cursor, through which it can ask for the size of an
  // open BLOB. Copying is deleted, so the address holds for the cursor's life.
  fields_.SetHost(this);
}

TDataCursor::~TDataCursor() {
  try {
    // Comes before the bitmaps go back to the pool, because Close still resizes them.
    Close(true);
  } catch (...) {
    // A destructor cannot report; the table was released as far as it could be.
  }
  ReleaseRecordsBitmap(visibleRecords_);
  ReleaseRecordsBitmap(rangeRecords_);
  ReleaseRecordsBitmap(liveRecords_);
}

TDataSession* TDataCursor::Session() const {
  return directory_->Session();
}

// --- Options ---

void TDataCursor::SetExclusive(bool Flag) {
  // The directory is given this flag once, in OpenTable. Changing it on an open cursor would make
  // it disagree with the way the table was opened.
  CheckClosed();
  exclusive_ = Flag;
}

void TDataCursor::SetJoinExclusive(bool Flag) {
  CheckClosed();
  joinExclusive_ = Flag;
}

void TDataCursor::SetReadOnly(bool Flag) {
  CheckClosed();
  readOnly_ = Flag;
}

void TDataCursor::SetInMemory(bool Flag) {
  CheckClosed();
  inMemory_ = Flag;
}

void TDataCursor::SetTableName(std::string_view Name) {
  CheckClosed();
  tableName_ = ForceFileExtension(Name, ".DAT");
}

void TDataCursor::SetSourceTableMode(bool Flag) {
  if (Flag != sourceTableMode_) CheckClosed();
  sourceTableMode_ = Flag;
}

void TDataCursor::SetTemporary(bool Flag) {
  if (Flag != temporary_) CheckClosed();
  temporary_ = Flag;
}

void TDataCursor::SetNoAutoInc(bool Flag) {
  // A request that does not apply is dropped without an error, so a caller has to set this after
  // Open.
  if (isOpen_ && fields_.HasAutoInc()) noAutoInc_ = Flag;
}

bool TDataCursor::AskPassword() {
  return passwordHandler_ ? passwordHandler_(false) : false;
}

// --- Guards ---

std::string TDataCursor::ErrorName() const {
  return ExtractBareTableName(tableName_);
}

void TDataCursor::Raise(std::uint16_t Code) const {
  RaiseEngineError(Code, ErrorName());
}

// Engine results carry an error as its negated code: -10031 raises 10031, while zero and positive
// values pass.
void TDataCursor::CheckResult(std::int32_t Result) const {
  if (Result < 0) Raise(static_cast<std::uint16_t>(-Result));
}

void TDataCursor::CheckExclusive() const {
  if (!exclusive_) Raise(kMustBeExclusive);
}

void TDataCursor::CheckWritable() const {
  if (readOnly_) Raise(kAccessDenied);
}

void TDataCursor::CheckClosed() const {
  if (isOpen_) Raise(kTableInUse);
}

void TDataCursor::RequireOpen() const {
  // The table-level operations that work on the open table: a closed cursor
  // has no table to work on.
  if (!isOpen_) Raise(kAccessDenied);
}

// --- Lifecycle ---

void TDataCursor::OpenTable() {
  TDataTable* table = nullptr;
  // The result is checked before table_ is set, so a refused open leaves the cursor closed with no
  // table to give back.
  CheckResult(directory_->OpenTable(tableName_, table,
                                    {.Exclusive = exclusive_,
                                     .JoinExclusive = joinExclusive_,
                                     .InMemory = inMemory_,
                                     .Temporary = temporary_}));
  table_ = table;
}

void TDataCursor::Open() {
  if (isOpen_) return;
  OpenTable();
  SetUpOpenTable();
}

void TDataCursor::SetUpOpenTable(bool Created) {
  filesReadOnly_ = table_->FilesReadOnly();
  static constexpr bool kNotStrict = false;
  const TDataSession* session = table_->Session();
  // A pointer to the session's setting rather than a copy, so a change made while the cursor is
  // open takes effect. Without a session it points at a static false, which outlives this call and
  // spares the readers a null check.
  strictChangeDetection_ = session != nullptr ? &session->StrictChangeDetection : &kNotStrict;
  if (filesReadOnly_) readOnly_ = true;
  // Set before the remaining steps because Close returns at once on a cursor that is not open; the
  // handler below could otherwise not give the table back.
  isOpen_ = true;
  try {
    // OpenCount already includes this cursor, so 1 means it is the first to open the table. The
    // check is also left out when the table is in a transaction and has been modified.
    if (!Created && !restructuring_ && table_->OpenCount() == 1 &&
        (!table_->InTransaction() || !table_->Modified())) {
      table_->BeginRead();
      try {
        table_->ValidateHeaders();
      } catch (...) {
        // The read lock ends on the failing path too, before the outer handler closes the table.
        table_->EndRead();
        throw;
      }
      table_->EndRead();
    }
    if (table_->Encrypted()) {
      // This copy holds the password in clear, so it is wiped whether or not the check succeeds.
      std::string stored = table_->Password();
      try {
        CheckPassword(stored);
      } catch (...) {
        SecureWipe(stored);
        throw;
      }
      SecureWipe(stored);
    }
    GetLanguageCharMap(table_->LanguageId(), table_->SortId(), languageMaps_);
    // The fields come before the range and the index, since key comparison takes its language and
    // sort order from fields_.
    LoadFields();
    // The starting point for ChangeCountsChanged: changes made before this open do not count as
    // news.
    StoreChangeCounts();
    // Sized for the table's own record; DefineResultFields enlarges it when computed fields are
    // placed behind that record.
    recordBuffer_ = std::make_unique<TRecord>(&table_->DataFile());
    std::memset(recordBuffer_->Data(), 0, recordBuffer_->Size());
    position_ = 1;
    rangeFirst_ = 1;
    rangeLast_ = table_->RecordCount();
    rangeActive_ = false;
    bitmapMode_ = false;
    visibleCount_ = 0;
    atBOF_ = atEOF_ = false;
    ClearRange();
    // A lost index file was made anew: the record count and the deleted
    // slots come back from the records.
    if (table_->IndexRecreated() && table_->OpenCount() == 1 && !readOnly_) RebuildIndexes();
    indexName_.clear();
    // Index 0 is the primary index. A source-table cursor starts in record order instead, whatever
    // indexes the table has.
    indexNo_ = sourceTableMode_ ? kRecordOrderIndex : 0;
    orderIndexNo_ = kRecordOrderIndex;
    LoadIndexInfo();
    if (IsRecordOrder()) {
      bitmapMode_ = true;
      RefreshRange();
    }
    MoveToBOF();
  } catch (...) {
    Close(true);
    throw;
  }
}

void TDataCursor::LoadFields() {
  std::vector<TFieldDescriptor> fields(static_cast<std::size_t>(table_->FieldCount()));
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // Field descriptors are numbered from 1 in the data file, so element 0 takes field 1.
    table_->DataFile().GetFieldDescriptor(static_cast<std::int32_t>(i + 1), fields[i]);
  }
  fields_.Assign(std::move(fields), table_->RecordSize(), table_->LanguageId(), table_->SortId(),
                 ErrorName());
}

void TDataCursor::CheckPassword(const std::string& Stored) {
  TDataSession& session = *Session();
  // A password the session already holds opens the table without asking. Otherwise each round has
  // to change the number of passwords: with two held, a handler that adds one leads to another
  // try, while one that answers true and leaves two ends in kPasswordRequired.
  while (!session.PasswordExists(Stored)) {
    const int before = session.PasswordCount();
    // A handler that answers "try again" without having added a password
    // would be asked forever: that answer counts as a refusal.
    if (!AskPassword() || session.PasswordCount() == before) Raise(kPasswordRequired);
  }
}

void TDataCursor::Close(bool DiscardTemporary) {
  if (!isOpen_) return;
  // Index entries kept aside go into the file unless the table goes with it.
  if (DiscardTemporary && table_->Temporary()) deferredLiveKeys_.clear();
  // Needs the table and its index, so it runs before anything below is torn down.
  WriteDeferredLiveKeys();
  // Record locks of an edit never finished go with the cursor.
  for (const std::int32_t number : heldRecordLocks_) {
    try {
      table_->UnlockRecord(number);
    } catch (...) {
      // The lock byte is released with the file at the latest.
    }
    // The table's own note of the lock is cleared even when the unlock failed; otherwise the
    // record would still count as held by a cursor that is gone.
    table_->ClearCursorLock(number);
  }
  heldRecordLocks_.clear();
  // From here on, a BLOB handle left in a caller's record buffer finds no open buffer.
  blobBuffers_.clear();
  filters_.clear();
  applying_ = false;
  visibleRecords_->SetSize(0);
  rangeRecords_->SetSize(0);
  liveRecords_->SetSize(0);
  rangeActive_ = false;
  bitmapMode_ = false;
  visibleCount_ = 0;
  // The record buffer and the stretch can both hold the data file's read-ahead block, so both let
  // go of it before the table is closed.
  recordBuffer_.reset();
  runStretch_ = TRunStretch{};
  position_ = rangeFirst_ = rangeLast_ = 0;
  recordNo_ = currentRecordNo_ = 0;
  current_ = TEntryPlace{};
  atBOF_ = atEOF_ = false;
  fields_.Clear();
  sourceTexts_.clear();
  expressions_.clear();
  ResetIndexInfo();
  indexName_.clear();
  // The table moves to a local and the cursor becomes closed before CloseTable runs. If that call
  // reports an error, the cursor is already in its closed state and a second Close does nothing.
  TDataTable* table = table_;
  table_ = nullptr;
  passwordHandler_ = nullptr;
  indexProgressHandler_ = nullptr;
  isOpen_ = false;
  CheckResult(directory_->CloseTable(table, DiscardTemporary));
}

// --- Change counters ---

void TDataCursor::StoreChangeCounts() {
  dataChangeCount_ = table_->DataChangeCount();
  indexChangeCount_ = table_->IndexChangeCount();
  blobChangeCount_ = table_->BlobChangeCount();
}

bool TDataCursor::ChangeCountsChanged() {
  // An exclusive cursor that joins others may have siblings writing to the same table, so
  // JoinExclusive keeps the comparison on.
  if ((exclusive_ && !joinExclusive_) || filesReadOnly_) return false;
  if (dataChangeCount_ == table_->DataChangeCount() &&
      indexChangeCount_ == table_->IndexChangeCount() &&
      blobChangeCount_ == table_->BlobChangeCount()) {
    return false;
  }
  // Taking the new values makes each change reported once. If the data count was 7 and is now 8,
  // this call answers true and the next one false, until a counter moves again.
  StoreChangeCounts();
  return true;
}

bool TDataCursor::CheckForChanges() {
  // Reads that miss the caches look for other processes' writes: the table's
  // read lock re-reads the headers, and the counters catch the writes of
  // sibling cursors. The read lock is released by the end of the operation.
  if (table_ == nullptr) return false;
  // In the middle of a write: the table resynchronised when it took the write
  // lock, and no one else can write until it is released. A miss then simply
  // reads; calling it a change would turn a real change, already dealt with,
  // into a corrupt-buffers error.
  if (table_->WriteLockHeld()) {
    // The counts are taken over without being reported, so that this cursor's own write does not
    // look like someone else's change later.
    StoreChangeCounts();
    return false;
  }
  // Inside a refresh the reads only tell; the refresh already moves the cursor.
  if (inRefresh_ || refreshing_) {
    // Calls the table's BeginRead, not the cursor's, which could start another refresh inside this
    // one. The counters are compared first in the return so that they are brought up to date even
    // when the lock already found a change.
    const bool changed = table_->BeginRead();
    return ChangeCountsChanged() || changed;
  }
  return BeginRead();
}

// --- Index ---

bool TDataCursor::IndexRecreated() const {
  return table_ != nullptr && table_->IndexRecreated();
}

bool TDataCursor::NoPrimaryIndex() const {
  return table_ != nullptr && table_->IndexFile().NoPrimaryIndex();
}

// Index 0 of a table without a primary index has no keys to follow, so it counts as record order
// although indexNo_ stays 0. Test the order through this method, not by comparing indexNo_ alone.
bool TDataCursor::IsRecordOrder() const {
  return indexNo_ == kRecordOrderIndex || (indexNo_ == 0 && NoPrimaryIndex());
}

// Both keys must belong to the current index, whose layout is used. The namespace qualifier is
// needed because the member's name hides the free function.
int TDataCursor::CompareKeys(const std::uint8_t* A, const std::uint8_t* B,
                             std::size_t Length) const {
  return norvik::CompareKeys(keyLayout_, A, B, Length, fields_.LanguageId(), fields_.SortId());
}

int TDataCursor::KeyByteOrder() const {
  return KeyByteOrderOf(keyLayout_, fields_.LanguageId());
}

void TDataCursor::GetIndexDesc(int IndexNo, TIndexDescriptorImage& Descriptor) const {
  Descriptor.fill(0);
  // Answered before the open check, so number 255 gives zeros on a closed cursor as well.
  if (IndexNo == kRecordOrderIndex) return;
  RequireOpen();
  table_->IndexFile().GetIndexDescriptor(IndexNo, Descriptor);
}

std::vector<std::uint16_t> TDataCursor::GetIndexFields(int IndexNo) const {
  RequireOpen();
  const TIndexDef def = table_->IndexFile().GetIndexDef(IndexNo);
  // The definition holds a fixed array of field numbers; the first IndexFieldCount of them are in
  // use.
  return std::vector<std::uint16_t>(def.FieldNumbers.begin(),
                                    def.FieldNumbers.begin() + def.IndexFieldCount);
}

// --- Header information ---

TDataFileHeader TDataCursor::ReadHeader() {
  if (isOpen_) {
    TDataFileHeader header;
    table_->DataFile().GetHeader(header);
    // The description and password of the copied header are replaced by the table's clear ones, so
    // both branches return the same form.
    header.TableDescription = table_->Description();
    header.TablePassword = table_->Password();
    return header;
  }
  TFileHandler file(&Session()->Registry());
  // An in-memory table is known by its name alone; a table on disk needs the directory's path in
  // front.
  file.FileName = inMemory_ ? tableName_ : directory_->Path() + tableName_;
  file.InMemory = inMemory_;
  std::uint8_t image[kDataHeaderSize] = {};
  file.Open();
  try {
    file.ReadAt(0, image, kDataHeaderSize);
  } catch (...) {
    file.Close();
    throw;
  }
  // Closed before the password check, so the file is not held open while a handler waits for an
  // answer.
  file.Close();
  TDataFileHeader header = TDataFileHeader::LoadFrom(image);
  if (header.Encrypted != 0) {
    // Unscrambled in place in the image, after LoadFrom has taken the other values. The two
    // strings are then read again from the image, since those LoadFrom saw were still scrambled.
    UnscrambleStoredText(image + kPasswordFieldOffset, kPasswordFieldSize);
    UnscrambleStoredText(image + kDescriptionFieldOffset, kDescriptionFieldSize);
    header.TablePassword = ShortString(image + kPasswordFieldOffset, kPasswordFieldSize - 1);
    header.TableDescription =
        ShortString(image + kDescriptionFieldOffset, kDescriptionFieldSize - 1);
    // The image now contains the password in clear. On success the returned header still carries
    // it, and wiping that copy is left to the caller.
    SecureWipe(image, sizeof image);
    try {
      CheckPassword(header.TablePassword);
    } catch (...) {
      SecureWipe(header.TablePassword);
      throw;
    }
  }
  return header;
}

void TDataCursor::ValidateHeaders() {
  RequireOpen();
  table_->ValidateHeaders();
}

std::uint16_t TDataCursor::GetBlobBlockSize() {
  // On a closed cursor this getter and those below read the file at each call, and for a scrambled
  // table may ask for the password or raise kPasswordRequired. A stored size of 0 stands for the
  // default block size.
  const std::int32_t size = isOpen_ ? table_->BlobBlockSize() : ReadHeader().BlobBlockSize;
  return static_cast<std::uint16_t>(size == 0 ? kDefaultBlobBlockSize : size);
}

std::uint16_t TDataCursor::GetBlobDataSize() {
  return static_cast<std::uint16_t>(GetBlobBlockSize() - kBlockHeaderSize);
}

std::uint16_t TDataCursor::GetLanguageId() {
  return isOpen_ ? fields_.LanguageId() : ReadHeader().LanguageId;
}

std::uint16_t TDataCursor::GetSortId() {
  return isOpen_ ? fields_.SortId() : ReadHeader().SortId;
}

std::uint16_t TDataCursor::GetUserMajorVersion() {
  return isOpen_ ? table_->UserMajorVersion() : ReadHeader().UserMajorVersion;
}

std::uint16_t TDataCursor::GetUserMinorVersion() {
  return isOpen_ ? table_->UserMinorVersion() : ReadHeader().UserMinorVersion;
}

std::string TDataCursor::GetDescription() {
  return isOpen_ ? table_->Description() : ReadHeader().TableDescription;
}

bool TDataCursor::IsEncrypted() {
  return isOpen_ ? table_->Encrypted() : ReadHeader().Encrypted != 0;
}

std::string TDataCursor::GetPassword() {
  return isOpen_ ? table_->Password() : ReadHeader().TablePassword;
}

// --- Data header values ---

std::int32_t TDataCursor::GetLastAutoInc() const {
  RequireOpen();
  return table_->DataFile().LastAutoIncValue();
}

void TDataCursor::SetLastAutoInc(std::int32_t Value) {
  RequireOpen();
  if (table_->DataFile().LastAutoIncValue() != Value) table_->DataFile().SetLastAutoIncValue(Value);
}

std::int32_t TDataCursor::NextBlobStamp() {
  RequireOpen();
  return table_->DataFile().NextBlobStamp();
}

std::int32_t TDataCursor::GetNextInsertRecordNo() const {
  RequireOpen();
  return table_->DataFile().FirstFreeRecord();
}

std::int32_t TDataCursor::GetTotalRecordSlots() const {
  RequireOpen();
  return table_->RecordSlotCount();
}

int TDataCursor::GetBlobFieldCount() const {
  // Answers 0 on a closed cursor, where the header value getters above raise an error.
  return table_ == nullptr ? 0 : table_->BlobFieldCount();
}

// --- Record buffers ---

std::int32_t TDataCursor::GetBlobStamp(int FieldNo, const std::uint8_t* Buffer,
                                       bool ByTableNo) const {
  const TFieldDescriptor& field =
      ByTableNo ? fields_.GetTableFieldDesc(FieldNo) : fields_.GetFieldDesc(FieldNo);
  std::int32_t stamp;
  // A BLOB field is a has-value byte, a 4-byte reference and a 4-byte stamp. With FieldOffset 40,
  // the flag is byte 40, the reference 41 to 44 and the stamp 45 to 48. It is copied bytewise
  // because that address need not be aligned.
  std::memcpy(&stamp, Buffer + field.FieldOffset + 5, sizeof stamp);
  return stamp;
}

void TDataCursor::SetBlobStamp(int FieldNo, std::uint8_t* Buffer, bool ByTableNo,
                               std::int32_t Stamp) const {
  const TFieldDescriptor& field =
      ByTableNo ? fields_.GetTableFieldDesc(FieldNo) : fields_.GetFieldDesc(FieldNo);
  std::memcpy(Buffer + field.FieldOffset + 5, &Stamp, sizeof Stamp);
}

std::int32_t TDataCursor::GetRecordAutoIncValue(const std::uint8_t* Buffer) {
  std::int32_t value;
  std::memcpy(&value, Buffer + kAutoIncFieldOffset, sizeof value);
  return value;
}

void TDataCursor::SetRecordAutoIncValue(std::uint8_t* Buffer, std::int32_t Value) {
  std::memcpy(Buffer + kAutoIncFieldOffset, &Value, sizeof Value);
}

std::int32_t TDataCursor::GetRecordNumber(const std::uint8_t* Buffer) {
  std::int32_t value;
  // The record number lies in bytes 1 to 4 of a record, an address that need not be aligned.
  std::memcpy(&value, Buffer + 1, sizeof value);
  return value;
}

std::uint8_t* TDataCursor::GetRecordBufferData() {
  // Going through -> first fills in a record whose copy was deferred, so the bytes are those of
  // the record last handed over. Null while the cursor is closed.
  return recordBuffer_ ? recordBuffer_->Data() : nullptr;
}

TBlobBuffer* TDataCursor::FindOpenBlob(std::int32_t Reference) const {
  // Handles of open buffers are negative. Zero and above is the place of a stored BLOB in the BLOB
  // file.
  if (Reference >= 0) return nullptr;
  // Every open takes a handle not handed out before, so a stale handle or
  // another cursor's finds nothing.
  for (const std::unique_ptr<TBlobBuffer>& buffer : blobBuffers_) {
    if (buffer->Handle == Reference) return buffer.get();
  }
  return nullptr;
}

bool TDataCursor::OpenBlobSize(std::int32_t Reference, std::uint32_t& Size) const {
  const TBlobBuffer* buffer = FindOpenBlob(Reference);
  // Size is left untouched when no buffer has this handle.
  if (buffer == nullptr) return false;
  Size = buffer->Size();
  return true;
}

// --- Result fields ---

void TDataCursor::DefineResultFields(std::vector<TFieldDescriptor> Descriptors,
                                     std::vector<const TExpToken*> Expressions) {
  RequireOpen();
  ValidateFieldDefinitions(ErrorName(), fields_.LanguageId(), fields_.SortId(), false, Descriptors,
                           resultSetMode_);
  // Added fields start where the table's record ends. With a record of 100 bytes, a computed field
  // of 8 bytes gets offset 100 and takes 9 with its has-value byte, so the next one starts at 109.
  // Plain table columns keep their offsets.
  std::int32_t recordSize = table_->RecordSize();
  const std::string bareName = ExtractBareTableName(tableName_);
  std::vector<std::string> sourceTexts;
  for (std::size_t i = 0; i < Descriptors.size(); ++i) {
    TFieldDescriptor& field = Descriptors[i];
    if (field.Calculated != 0 || field.FieldNo > table_->FieldCount()) {
      field.FieldOffset = static_cast<std::uint16_t>(recordSize);
      recordSize += field.PhysicalSize + 1;
    }
    const bool hasExpression = i < Expressions.size() && Expressions[i] != nullptr;
    // The link is the expression's place counted from 1, leaving 0 for a field without one, which
    // CalculateFields skips.
    field.CalcLink = field.Calculated != 0 && hasExpression ? static_cast<std::int32_t>(i + 1) : 0;
    sourceTexts.push_back((bareName + "." + field.FieldName).substr(0, 100));
  }
  // Raised before any member is replaced, so a result that is too wide leaves the cursor's
  // previous field list in force.
  if (recordSize > kMaxRecordSize) Raise(kRecordTooLarge);
  fields_.Assign(std::move(Descriptors), recordSize, fields_.LanguageId(), fields_.SortId(),
                 ErrorName());
  sourceTexts_ = std::move(sourceTexts);
  expressions_ = std::move(Expressions);
  // The record buffer follows the new size, because computed values are written behind the table's
  // own bytes.
  recordBuffer_->SetSize(static_cast<std::uint16_t>(recordSize));
}

const std::string& TDataCursor::GetFieldSourceText(int FieldNo) const {
  static const std::string kNone;
  fields_.GetFieldDesc(FieldNo);  // 9985 outside the list
  const auto place = static_cast<std::size_t>(FieldNo - 1);
  // A cursor that still has the table's own field list has no source texts and gets the empty
  // string.
  return place < sourceTexts_.size() ? sourceTexts_[place] : kNone;
}

void TDataCursor::CalculateFields(std::uint8_t* Buffer) {
  // Spares the setup of an evaluation context for the common record without computed fields.
  if (!fields_.HasComputedFields()) return;
  TEvaluationContext context;
  context.Reader = &fieldReader_;
  context.LanguageId = fields_.LanguageId();
  context.SortId = fields_.SortId();
  for (int n = 1; n <= fields_.Count(); ++n) {
    const TFieldDescriptor& field = fields_.GetFieldDesc(n);
    if (field.Calculated == 0 || field.CalcLink <= 0) continue;
    const TExpToken* expression = expressions_[static_cast<std::size_t>(field.CalcLink - 1)];
    TTokenHolder result(EvaluateExpression(expression, Buffer, context));
    if (result->IsNull != 0) {
      fields_.PutField(n, Buffer, true, nullptr);
      continue;
    }
    // The value may be shorter than the field's bytes.
    std::vector<std::uint8_t> value(
        std::max<std::size_t>(field.PhysicalSize, static_cast<std::size_t>(result->DataSize)) + 1,
        0);
    // The buffer is zeroed and at least as wide as the field. A result of 5 bytes for a field of
    // 20 leaves the other 16 of its 21 bytes zero, so storing the full width copies no stray
    // memory.
    if (result->DataSize > 0) {
      std::memcpy(value.data(), result->Data, static_cast<std::size_t>(result->DataSize));
    }
    fields_.PutField(n, Buffer, true, value.data());
  }
}

void TDataCursor::TComputedFieldReader::ReadColumn(const std::uint8_t* Record, TExpToken& Value) {
  TDataCursor& cursor = cursor_;
  if (cursor.inFieldReader_) return;  // no recursion through computed fields
  cursor.inFieldReader_ = true;
  try {
    // Columns in an expression carry table field numbers, not places in the cursor's result list.
    const TFieldDescriptor& field = cursor.fields_.GetTableFieldDesc(Value.FieldNo);
    bool isNull = true;
    if (field.FieldType == kFieldBlob) {
      std::int32_t reference = 0;
      cursor.fields_.ReadField(field, Record, isNull, reinterpret_cast<std::uint8_t*>(&reference));
      std::vector<std::uint8_t, TEngineAllocator<std::uint8_t>> content;
      if (!isNull) {
        std::unique_ptr<TBlobBuffer> stored;
        const TBlobBuffer* blob = nullptr;
        if (reference < 0) {
          // An open BLOB is read from its buffer, so the expression sees content that has not been
          // written to the file yet. A handle this cursor does not have open is an error, not a
          // null value.
          blob = cursor.FindOpenBlob(reference);
          if (blob == nullptr) cursor.Raise(kInvalidBlobOffset);
        } else {
          // A private buffer for this one read. It is not put on the cursor's list and goes at the
          // end of the block, so its content is copied out first.
          stored = std::make_unique<TBlobBuffer>(cursor.table_->BlobFile(), &cursor);
          stored->FirstBlock = reference;
          std::memcpy(&stored->Stamp, Record + field.FieldOffset + 5, sizeof stored->Stamp);
          stored->Load();
          blob = stored.get();
        }
        if (blob != nullptr) content.assign(blob->Data(), blob->Data() + blob->Size());
      }
      // One zero byte follows the content: 12 bytes of BLOB give a data size of 13, and a null or
      // empty BLOB gives a single zero.
      Value.SetDataSize(static_cast<std::int32_t>(content.size()) + 1);
      std::memset(Value.Data, 0, content.size() + 1);
      if (!content.empty()) std::memcpy(Value.Data, content.data(), content.size());
    } else {
      Value.SetDataSize(field.PhysicalSize);
      cursor.fields_.ReadField(field, Record, isNull, Value.Data);
    }
    Value.IsNull = isNull ? 1 : 0;
  } catch (...) {
    // Without this reset on failure, every later column read would return at the recursion check
    // and leave its value unfilled.
    cursor.inFieldReader_ = false;
    throw;
  }
  cursor.inFieldReader_ = false;
}

// --- TRecordFieldSource ---

std::uint8_t TDataCursor::FieldType(int FieldNo) const {
  // This and the next three take a place in the cursor's field list, counted from 1; GetFieldDesc
  // raises an error for a number outside it.
  return fields_.GetFieldDesc(FieldNo).FieldType;
}

std::uint8_t TDataCursor::FieldSubType(int FieldNo) const {
  return fields_.GetFieldDesc(FieldNo).SubType;
}

std::int32_t TDataCursor::FieldSize(int FieldNo) const {
  return fields_.GetFieldDesc(FieldNo).PhysicalSize;
}

std::uint8_t TDataCursor::FieldScale(int FieldNo) const {
  return fields_.GetFieldDesc(FieldNo).PhysicalScale;
}

bool TDataCursor::ReadFieldValue(const std::uint8_t* Record, int FieldNo,
                                 std::uint8_t* Value) const {
  // The result is the reverse of the null flag: true means that Value was filled with a value.
  bool isNull = true;
  fields_.GetField(FieldNo, Record, isNull, Value);
  return !isNull;
}

}  // namespace norvik
