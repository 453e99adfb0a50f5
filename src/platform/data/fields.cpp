// String, boolean, date and time, binary and BLOB fields.

#include "platform/data/fields.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/core/code_page.h"
#include "platform/core/conversions.h"
#include "platform/data/database_error.h"
#include "platform/data/dataset.h"
#include "platform/data/db_messages.h"

namespace norvik {

TField* CreateFieldOfType(TFieldType type, TComponent* owner) {
  switch (type) {
    case ftString:
      return new TStringField(owner);
    case ftSmallint:
      return new TSmallintField(owner);
    case ftInteger:
      return new TIntegerField(owner);
    case ftWord:
      return new TWordField(owner);
    case ftAutoInc:
      return new TAutoIncField(owner);
    case ftBoolean:
      return new TBooleanField(owner);
    case ftFloat:
      return new TFloatField(owner);
    case ftCurrency:
      return new TCurrencyField(owner);
    case ftBCD:
      return new TBCDField(owner);
    case ftDate:
      return new TDateField(owner);
    case ftTime:
      return new TTimeField(owner);
    case ftDateTime:
      return new TDateTimeField(owner);
    case ftBytes:
      return new TBytesField(owner);
    case ftVarBytes:
      return new TVarBytesField(owner);
    case ftMemo:
      return new TMemoField(owner);
    case ftGraphic:
      return new TGraphicField(owner);
    case ftBlob:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary: {
      // These types share one class whose constructor sets ftBlob, so the exact type has to be set
      // afterwards.
      auto* field = new TBlobField(owner);
      field->SetBlobType(type);
      return field;
    }
    default:
      return nullptr;
  }
}

// ---- TStringField ---------------------------------------------------------------------------

namespace {

// A zeroed buffer of a string field's size, on the stack for the usual
// widths, so that reading or setting a value does not allocate.
class TStringScratch {
 public:
  // The heap part is sized only when the request exceeds the 256 stack bytes, and its being empty
  // is how data() knows which storage is in use. A string field of Size 255 sets its value on the
  // stack (256 bytes) but reads through the heap, since GetValue asks for one byte more.
  explicit TStringScratch(std::size_t Size) : heap_(Size > sizeof stack_ ? Size : 0, '\0') {
    if (heap_.empty()) std::memset(stack_, 0, Size);
  }
  char* data() { return heap_.empty() ? stack_ : heap_.data(); }

 private:
  char stack_[256];
  std::vector<char> heap_;
};

}  // namespace

TStringField::TStringField(TComponent* AOwner) : TField(AOwner, ftString) {
  SetSize(20);
}

// Returns false and empties the text for a null value, which lets callers tell null from a stored
// empty text. Both paths read the native bytes into a zeroed buffer and cut the result at the
// first zero.
bool TStringField::GetValue(std::string& value) const {
  const auto dataSize = static_cast<std::size_t>(DataSize());
  // The assign below needs dataSize + 1 characters, so only a larger capacity avoids a new
  // allocation. With Size 20, dataSize is 21 and the string must already have room for 22.
  if (value.capacity() > dataSize) {
    // A string with the room already (one reused from read to read) takes
    // the value in place. Zeroed first: a dataset may write only the text
    // and its terminator.
    value.assign(dataSize + 1, '\0');
    if (!GetData(value.data())) {
      value.clear();
      return false;
    }
    // The search stops at Size, so a value that fills the whole width needs no terminator to be
    // read correctly.
    value.resize(strnlen(value.data(), static_cast<std::size_t>(Size())));
    return true;
  }
  TStringScratch buffer(dataSize + 1);
  if (!GetData(buffer.data())) {
    value.clear();
    return false;
  }
  value.assign(buffer.data(), strnlen(buffer.data(), static_cast<std::size_t>(Size())));
  return true;
}

// The result of GetValue is ignored on purpose: a null value reads as an empty text.
std::string TStringField::AsString() const {
  std::string value;
  GetValue(value);
  return value;
}

// The zeroed scratch supplies the terminator, because DataOfText copies only the text. An empty
// text is passed on as data here, not turned into a Clear as in the date fields.
void TStringField::SetAsString(std::string_view value) {
  TStringScratch buffer(static_cast<std::size_t>(DataSize()));
  DataOfText(value, buffer.data());
  SetData(buffer.data());
}

// Copies at most Size bytes and writes no terminator, so the caller must pass zeroed memory of
// DataSize() bytes.
void TStringField::DataOfText(std::string_view value, char* data) const {
  auto size = static_cast<std::size_t>(Size());
  std::size_t length = std::min(value.size(), size);
  // Characters are walked only when the text is really cut; a text that fits is copied as it is.
  if (length < value.size() && IsMultiByteCodePage()) {
    // Cut before a character that would not fit whole, never inside it.
    length = 0;
    while (length < value.size()) {
      // The step is at least 1 so that the loop moves on even if no character length is found.
      // With Size 5 and three two-byte characters, length goes 2, 4, and the next end, 6, is too
      // far, so 4 bytes are kept.
      std::size_t next = length + std::max<std::size_t>(1, CharLength(value, length));
      if (next > size) break;
      length = next;
    }
  }
  std::memcpy(data, value.data(), length);
}

// Only the first byte counts: "Yes" and "true" are true, while "1", an empty text and a null value
// are false.
bool TStringField::AsBoolean() const {
  std::string text = AsString();
  return !text.empty() && (text[0] == 'T' || text[0] == 't' || text[0] == 'Y' || text[0] == 'y');
}

void TStringField::SetAsBoolean(bool value) {
  SetAsString(value ? "T" : "F");
}

int TStringField::AsInteger() const {
  return StrToInt(AsString());
}

void TStringField::SetAsInteger(int value) {
  SetAsString(IntToStr(value));
}

double TStringField::AsFloat() const {
  return StrToFloat(AsString(), Settings());
}

void TStringField::SetAsFloat(double value) {
  SetAsString(FloatToStr(value, Settings()));
}

Currency TStringField::AsCurrency() const {
  return StrToCurr(AsString(), Settings());
}

TDateTime TStringField::AsDateTime() const {
  return StrToDateTime(AsString(), Settings());
}

void TStringField::SetAsDateTime(TDateTime value) {
  SetAsString(DateTimeToStr(value, Settings()));
}

// Uses GetValue and not AsString, which would make a null value look like an empty text.
Variant TStringField::AsVariant() const {
  std::string value;
  return GetValue(value) ? Variant(std::move(value)) : Variant::Null();
}

void TStringField::SetVarValue(const Variant& value) {
  SetAsString(value.AsString(Settings()));
}

// ---- TBooleanField ---------------------------------------------------------------------------

TBooleanField::TBooleanField(TComponent* AOwner) : TField(AOwner, ftBoolean) {}

// Splits at the first semicolon: "Yes;No" gives "Yes" for true and "No" for false, and further
// semicolons stay in the false text. Without a semicolon the whole value is the true text and the
// false text is empty, which changes how SetAsString treats empty input. An empty value brings
// back "True" and "False".
void TBooleanField::SetDisplayValues(std::string_view value) {
  displayValues_ = std::string(value);
  if (value.empty()) {
    trueText_ = "True";
    falseText_ = "False";
  } else {
    std::size_t separator = value.find(';');
    trueText_ = std::string(value.substr(0, separator));
    falseText_ = separator == std::string_view::npos ? std::string()
                                                     : std::string(value.substr(separator + 1));
  }
  if (DataSet() != nullptr) DataSet()->DataEvent(deLayoutChange, 0);
}

// Any stored number other than 0 counts as true. The output is assigned even for a null value, so
// callers may pass an uninitialised variable and read false from it.
bool TBooleanField::GetValue(bool& value) const {
  std::int16_t native = 0;
  bool present = GetData(&native);
  value = present && native != 0;
  return present;
}

bool TBooleanField::AsBoolean() const {
  bool value;
  GetValue(value);
  return value;
}

void TBooleanField::SetAsBoolean(bool value) {
  std::int16_t native = value ? 1 : 0;
  SetData(&native);
}

std::string TBooleanField::AsString() const {
  bool value;
  if (!GetValue(value)) return std::string();
  return value ? trueText_ : falseText_;
}

// Accepts a leading part of either text, ignoring case. The false text is tried first, so with
// "On;Off" the input "o" stores false.
void TBooleanField::SetAsString(std::string_view value) {
  auto startsWith = [&](const std::string& text) {
    // An input longer than the text can't be its beginning, and the size test comes first to rule
    // that out.
    return value.size() <= text.size() && SameText(text.substr(0, value.size()), value);
  };
  // Empty input clears the field only when both texts are non-empty. If one of them is empty, the
  // empty input stands for that value, so with "Yes;" it stores false.
  if (value.empty()) {
    if (falseText_.empty()) {
      SetAsBoolean(false);
    } else if (trueText_.empty()) {
      SetAsBoolean(true);
    } else {
      Clear();
    }
  } else if (startsWith(falseText_)) {
    SetAsBoolean(false);
  } else if (startsWith(trueText_)) {
    SetAsBoolean(true);
  } else {
    DatabaseErrorFmt(SInvalidBoolValue, {value, DisplayName()});
  }
}

Variant TBooleanField::AsVariant() const {
  bool value;
  return GetValue(value) ? Variant(value) : Variant::Null();
}

void TBooleanField::SetVarValue(const Variant& value) {
  SetAsBoolean(value.AsBoolean(Settings()));
}

int TBooleanField::DefaultWidth() const {
  return static_cast<int>(std::max(trueText_.size(), falseText_.size()));
}

// ---- TDateTimeField
// -------------------------------------------------------------------------------

TDateTimeField::TDateTimeField(TComponent* AOwner) : TDateTimeField(AOwner, ftDateTime) {}

TDateTimeField::TDateTimeField(TComponent* AOwner, TFieldType dataType)
    : TField(AOwner, dataType) {}

TDateField::TDateField(TComponent* AOwner) : TDateTimeField(AOwner, ftDate) {}

TTimeField::TTimeField(TComponent* AOwner) : TDateTimeField(AOwner, ftTime) {}

void TDateTimeField::SetDisplayFormat(std::string_view value) {
  displayFormat_ = std::string(value);
  if (DataSet() != nullptr) DataSet()->DataEvent(deLayoutChange, 0);
}

// The buffer has room for the largest form, 8 bytes, while date and time fields use the first 4. A
// null value gives 0 along with the false result, and AsDateTime returns that 0.
bool TDateTimeField::GetValue(TDateTime& value) const {
  std::uint8_t buffer[8] = {};
  value = 0;
  if (!GetData(buffer)) return false;
  value = ValueOfData(buffer);
  return true;
}

// Rebuilds a time stamp from the native bytes by the field's type. The bytes are copied out with
// memcpy because the buffer need not be aligned for an int32 or a double.
TDateTime TDateTimeField::ValueOfData(const std::uint8_t* buffer) const {
  TTimeStamp stamp;
  switch (DataType()) {
    case ftDate:
      std::memcpy(&stamp.Date, buffer, 4);
      stamp.Time = 0;
      break;
    case ftTime:
      std::memcpy(&stamp.Time, buffer, 4);
      // A time has no day of its own, so it is placed on the fixed day kDateDelta.
      stamp.Date = kDateDelta;
      break;
    default: {
      double ms;
      std::memcpy(&ms, buffer, 8);
      // Fractions of a millisecond are dropped, then the count is split into days and the rest of
      // the day. For example, 90,000,000 ms is day 1 and 3,600,000 ms, one o'clock in the morning.
      // The count needs 64 bits, as present-day dates are far beyond the 32-bit range.
      auto whole = static_cast<std::int64_t>(ms);
      stamp.Date = static_cast<std::int32_t>(whole / kMillisecondsPerDay);
      stamp.Time = static_cast<std::int32_t>(whole % kMillisecondsPerDay);
      break;
    }
  }
  return TimeStampToDateTime(stamp);
}

TDateTime TDateTimeField::AsDateTime() const {
  TDateTime value;
  GetValue(value);
  return value;
}

void TDateTimeField::SetAsDateTime(TDateTime value) {
  // A value outside years 1..9999 has no stored form that reads back. Judged by
  // the day it decodes to (rounded to the millisecond), so 1 January 0001 at noon
  // (-693593.5) and 31 December 9999 at 23:59:59.999 are kept. A value
  // between 2 January 0001 and 31 December 9999 is inside those years
  // without decoding it; the rest (and NaN) is decoded.
  constexpr TDateTime kSecondDayOfYearOne = -693592.0;
  constexpr TDateTime kLastDayOfYear9999 = 2958465.0;
  // The condition is written as a negated range so that NaN, for which both comparisons are false,
  // also goes to the decoding branch.
  if (!(value > kSecondDayOfYearOne && value < kLastDayOfYear9999)) {
    int year, month, day;
    DecodeDate(value, year, month, day);
    // A year of 0 from DecodeDate marks a value that has no valid date.
    if (year == 0) ValueError();
  }
  TTimeStamp stamp = DateTimeToTimeStamp(value);
  std::uint8_t buffer[8] = {};
  // Stores only the part that the type keeps: a date field drops the time of day and a time field
  // drops the day. The layout must match what ValueOfData reads.
  switch (DataType()) {
    case ftDate:
      std::memcpy(buffer, &stamp.Date, 4);
      break;
    case ftTime:
      std::memcpy(buffer, &stamp.Time, 4);
      break;
    default: {
      // The day count becomes a double before the multiplication, so no integer can overflow. Day
      // 700,000 gives about 6e13 ms, which a double still holds exactly.
      double ms = static_cast<double>(stamp.Date) * kMillisecondsPerDay + stamp.Time;
      std::memcpy(buffer, &ms, 8);
      break;
    }
  }
  SetData(buffer);
}

double TDateTimeField::AsFloat() const {
  return AsDateTime();
}

void TDateTimeField::SetAsFloat(double value) {
  SetAsDateTime(value);
}

// Asks for the non-display text, so a display format has no effect here, but a date field's text
// hook does.
std::string TDateTimeField::AsString() const {
  std::string text;
  GetText(text, false);
  return text;
}

void TDateTimeField::SetAsString(std::string_view value) {
  if (value.empty()) {
    Clear();
    return;
  }
  switch (DataType()) {
    case ftDate:
      // A hooked date field takes text in the program's date format; time and
      // date-time texts have no such form and keep the library's reading.
      if (const TDateTextHook* hook = DateHook()) {
        // The hook first rewrites the text into a form that StrToDate can read with the same
        // settings, so both calls must get the same Settings().
        SetAsDateTime(StrToDate(hook->TextToSysDate(value, Settings()), Settings()));
        break;
      }
      SetAsDateTime(StrToDate(value, Settings()));
      break;
    case ftTime:
      SetAsDateTime(StrToTime(value, Settings()));
      break;
    default:
      SetAsDateTime(StrToDateTime(value, Settings()));
      break;
  }
}

// Gives nullptr for a field without a dataset, and callers then use the plain date conversions.
const TDateTextHook* TDateTimeField::DateHook() const {
  return DataSet() != nullptr ? DataSet()->DateTextHook() : nullptr;
}

Variant TDateTimeField::AsVariant() const {
  TDateTime value;
  return GetValue(value) ? Variant::FromDate(value) : Variant::Null();
}

void TDateTimeField::SetVarValue(const Variant& value) {
  SetAsDateTime(value.AsDateTime(Settings()));
}

// Chooses the text in a fixed order: empty for null, then the hook for date fields, then the
// display format if display text is wanted, then the default of the type. A hooked date field
// therefore ignores its display format.
void TDateTimeField::GetText(std::string& text, bool displayText) const {
  TDateTime value;
  if (!GetValue(value)) {
    text.clear();
    return;
  }
  const TFormatSettings& fs = Settings();
  if (DataType() == ftDate) {
    if (const TDateTextHook* hook = DateHook()) {
      text = hook->DateToText(value, fs);
      return;
    }
  }
  // Stays empty for a date-time field without a display format, which leaves the form to
  // FormatDateTime.
  std::string format;
  if (displayText && !displayFormat_.empty()) {
    format = displayFormat_;
  } else if (DataType() == ftDate) {
    format = fs.ShortDateFormat;
  } else if (DataType() == ftTime) {
    format = fs.LongTimeFormat;
  }
  text = FormatDateTime(format, value, fs);
}

// ---- Binary fields
// --------------------------------------------------------------------------------

TBinaryField::TBinaryField(TComponent* AOwner, TFieldType dataType) : TField(AOwner, dataType) {}

TBytesField::TBytesField(TComponent* AOwner) : TBinaryField(AOwner, ftBytes) {
  SetSize(16);
}

TVarBytesField::TVarBytesField(TComponent* AOwner) : TBinaryField(AOwner, ftVarBytes) {
  SetSize(16);
}

// A fixed-length field returns its full Size, padding included, while a variable-length one
// returns only the bytes counted by its prefix. Three bytes stored with Size 16 read back as 16
// bytes in the first case and 3 in the second.
std::string TBinaryField::AsString() const {
  std::vector<char> buffer(static_cast<std::size_t>(DataSize()));
  if (!GetData(buffer.data())) return std::string();
  if (DataType() == ftVarBytes) {
    std::uint16_t length;
    std::memcpy(&length, buffer.data(), 2);
    // Limits the stored length to Size, so that a wrong prefix can't make the copy run past the
    // buffer, which holds Size + 2 bytes.
    length = std::min<std::uint16_t>(length, static_cast<std::uint16_t>(Size()));
    return std::string(buffer.data() + 2, length);
  }
  return std::string(buffer.data(), buffer.size());
}

// Bytes beyond Size are dropped without an error, and shorter values are padded with zeros. The
// length prefix holds the count after the cut, in the machine's byte order, as AsString expects.
void TBinaryField::SetAsString(std::string_view value) {
  std::vector<char> buffer(static_cast<std::size_t>(DataSize()), '\0');
  std::size_t length = std::min(value.size(), static_cast<std::size_t>(Size()));
  if (DataType() == ftVarBytes) {
    auto prefix = static_cast<std::uint16_t>(length);
    std::memcpy(buffer.data(), &prefix, 2);
    std::memcpy(buffer.data() + 2, value.data(), length);
  } else {
    std::memcpy(buffer.data(), value.data(), length);
  }
  SetData(buffer.data());
}

// Null has to be tested separately, since AsString returns an empty string for it as well.
Variant TBinaryField::AsVariant() const {
  return IsNull() ? Variant::Null() : Variant(AsString());
}

// Takes a string as raw bytes, or an array with one number per byte. The array is collected in
// full before anything is stored, so an item outside 0 to 255 raises while the field still has its
// old value.
void TBinaryField::SetVarValue(const Variant& value) {
  if (value.IsStr()) {
    SetAsString(value.AsString());
  } else if (value.IsArray()) {
    std::string bytes;
    for (const Variant& item : value.Items()) {
      int byte = item.AsInteger();
      if (byte < 0 || byte > 255) ValueError();
      bytes.push_back(static_cast<char>(byte));
    }
    SetAsString(bytes);
  } else {
    ValueError();
  }
}

// Shows the class description in place of the bytes, for display and editing alike.
void TBinaryField::GetText(std::string& text, bool) const {
  text = ClassDesc();
}

// ---- TBlobField
// ---------------------------------------------------------------------------------------

TBlobField::TBlobField(TComponent* AOwner) : TBlobField(AOwner, ftBlob) {}

TBlobField::TBlobField(TComponent* AOwner, TFieldType dataType) : TField(AOwner, dataType) {}

TMemoField::TMemoField(TComponent* AOwner) : TBlobField(AOwner, ftMemo) {}

TGraphicField::TGraphicField(TComponent* AOwner) : TBlobField(AOwner, ftGraphic) {}

// A type that isn't a BLOB type is ignored without an error, and the field keeps its current one.
void TBlobField::SetBlobType(TFieldType value) {
  if (IsBlobType(value)) SetDataType(value);
}

namespace {

// Single way to the dataset's BLOB streams; raises when the field has no dataset. The const_cast
// lets const readers use it, as CreateBlobStream takes a non-const field. The callers that use the
// stream test it for nullptr first.
std::unique_ptr<TStream> OpenBlob(const TBlobField& field, TBlobStreamMode mode) {
  if (field.DataSet() == nullptr) DatabaseErrorFmt(SDataSetMissing, {field.DisplayName()});
  return field.DataSet()->CreateBlobStream(const_cast<TBlobField*>(&field), mode);
}

}  // namespace

// After a write in the current record, the stream's size decides, and an empty BLOB counts as
// null. Otherwise the base class check is enough and no stream is opened.
bool TBlobField::IsNull() const {
  if (modified_) {
    std::unique_ptr<TStream> stream = OpenBlob(*this, bmRead);
    return stream == nullptr || stream->Size() == 0;
  }
  return TField::IsNull();
}

// Opens a write stream and releases it at once with nothing written, which is the same as storing
// an empty text through SetAsString.
void TBlobField::Clear() {
  OpenBlob(*this, bmWrite);
}

// The string is sized from the stream and then shortened to the count actually read, so a short
// read leaves no zero bytes at the end.
std::string TBlobField::AsString() const {
  std::unique_ptr<TStream> stream = OpenBlob(*this, bmRead);
  if (stream == nullptr) return std::string();
  std::string data(static_cast<std::size_t>(stream->Size()), '\0');
  if (!data.empty())
    data.resize(static_cast<std::size_t>(stream->Read(data.data(), stream->Size())));
  return data;
}

// The write stream is opened even for an empty value, because opening it without writing is how
// the BLOB is emptied.
void TBlobField::SetAsString(std::string_view value) {
  std::unique_ptr<TStream> stream = OpenBlob(*this, bmWrite);
  if (stream != nullptr && !value.empty()) {
    stream->WriteBuffer(value.data(), static_cast<std::int64_t>(value.size()));
  }
}

Variant TBlobField::AsVariant() const {
  return IsNull() ? Variant::Null() : Variant(AsString());
}

void TBlobField::SetVarValue(const Variant& value) {
  SetAsString(value.AsString(Settings()));
}

void TBlobField::LoadFromStream(TStream& stream) {
  std::unique_ptr<TStream> blob = OpenBlob(*this, bmWrite);
  if (blob != nullptr) blob->CopyFrom(stream, 0);
}

// Leaves the target untouched when there is no stream or the BLOB is empty.
void TBlobField::SaveToStream(TStream& stream) const {
  std::unique_ptr<TStream> blob = OpenBlob(*this, bmRead);
  if (blob != nullptr && blob->Size() > 0) stream.CopyFrom(*blob, 0);
}

void TBlobField::GetText(std::string& text, bool) const {
  text = ClassDesc();
}

// Only a BLOB that was written is closed in the dataset. Resetting the flag afterwards makes a
// second call do nothing and returns IsNull to the base class check.
void TBlobField::FreeBuffers() {
  if (modified_) {
    DataSet()->CloseBlob(this);
    modified_ = false;
  }
}

}  // namespace norvik
