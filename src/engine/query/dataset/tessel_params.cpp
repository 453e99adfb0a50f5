/*
 * Holds typed query parameters, converts them to and from the engine's binary form, and finds
 * their markers in SQL text. ReplaceParamMarkers creates parameters of unknown type, and the typed
 * setters, Assign or AssignField later give them a type and value through SetTyped. BinaryForm and
 * SetFromBinary are the two directions of one format, and WriteData and ReadData use them to store
 * a whole collection. Positions in a collection are resolved by name through Items, so parameters
 * that repeat a name share the state of the first one.
 */
#include "engine/query/dataset/tessel_params.h"

#include <cstring>

#include "engine/storage/bcd.h"
#include "platform/core/streams.h"
#include "platform/core/conversions.h"
#include "platform/data/database_error.h"
#include "platform/data/db_messages.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

constexpr const char* SUnknownFieldType = "Field '%s' is of unknown type";
constexpr const char* SUnsupportedFieldType = "Field '%s' is of an unsupported type";
constexpr const char* SParamTooBig = "Parameter '%s', cannot save data larger than %s bytes";
constexpr const char* SInvalidParamBlock = "Unable to load bind parameters";

// A double, so that multiplying a day number by it is not done in 32-bit integers, where it would
// overflow.
constexpr double kMSecsPerDay = 86'400'000.0;
// The zero of the date-time type as a time-stamp day.
constexpr std::int32_t kDateTimeZeroDay = 693594;

// Types whose value is its bytes, as a string holds them.
bool IsBytesType(TFieldType Type) {
  // ftMemo is left out on purpose: its binary form ends with a zero byte, while these types are
  // stored as their bare bytes.
  switch (Type) {
    case ftBlob:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
      return true;
    default:
      return false;
  }
}

// Copies the value's memory as it stands, so the result has exactly sizeof(T) bytes, zeros
// included.
template <typename T>
std::string BytesOf(T Value) {
  std::string Bytes(sizeof Value, '\0');
  std::memcpy(Bytes.data(), &Value, sizeof Value);
  return Bytes;
}

// The size must match exactly: 3 bytes for a 32-bit integer raise instead of being padded. Copying
// also spares Bytes from having to be aligned for T.
template <typename T>
T ValueOf(std::string_view Bytes) {
  if (Bytes.size() != sizeof(T)) DatabaseError(SInvalidParamBlock);
  T Value{};
  std::memcpy(&Value, Bytes.data(), sizeof Value);
  return Value;
}

// Little-endian integers of the stored block.
template <typename T>
void WriteInt(TStream& Stream, T Value) {
  Stream.WriteBuffer(&Value, sizeof Value);
}

// A short read raises, so a block that ends early never yields a half-filled number.
template <typename T>
T ReadInt(TStream& Stream) {
  T Value{};
  if (Stream.Read(&Value, sizeof Value) != static_cast<std::int64_t>(sizeof Value)) {
    DatabaseError(SInvalidParamBlock);
  }
  return Value;
}

std::string ReadBytes(TStream& Stream, std::uint32_t Count) {
  // The count comes from the block itself, so it is compared with what is left in the stream
  // before memory is allocated. A count of 500 with 20 bytes left raises here.
  if (static_cast<std::int64_t>(Count) > Stream.Size() - Stream.Seek(0, TSeekOrigin::soCurrent)) {
    DatabaseError(SInvalidParamBlock);
  }
  std::string Bytes(Count, '\0');
  if (Count > 0) Stream.ReadBuffer(Bytes.data(), Count);
  return Bytes;
}

}  // namespace

// ---- TTesselParam ------------------------------------------------------------------------------

TTesselParam::TTesselParam(TFieldType DataType) : dataType_(DataType) {}

// The null and bound marks are left as they were; only the typed setters change them along with
// the type.
void TTesselParam::SetDataType(TFieldType Value) {
  value_ = Variant(0);
  dataType_ = Value;
}

// All typed setters end here. It always marks the parameter bound, so callers that need another
// state, such as Assign and ReadData, must write bound_ afterwards.
void TTesselParam::SetTyped(TFieldType Type, Variant Value) {
  dataType_ = Type;
  value_ = std::move(Value);
  isNull_ = false;
  bound_ = true;
}

void TTesselParam::SetAsBoolean(bool Value) { SetTyped(ftBoolean, Variant(Value)); }
void TTesselParam::SetAsFloat(double Value) { SetTyped(ftFloat, Variant(Value)); }
void TTesselParam::SetAsCurrency(Currency Value) { SetTyped(ftCurrency, Variant(Value)); }
void TTesselParam::SetAsBCD(Currency Value) { SetTyped(ftBCD, Variant(Value)); }
void TTesselParam::SetAsInteger(std::int32_t Value) { SetTyped(ftInteger, Variant(Value)); }
// Widened to int, so 65535 stays positive in the variant; BinaryForm narrows it back to 16 bits.
void TTesselParam::SetAsWord(std::uint16_t Value) { SetTyped(ftWord, Variant(int(Value))); }
void TTesselParam::SetAsSmallInt(std::int16_t Value) { SetTyped(ftSmallint, Variant(int(Value))); }
void TTesselParam::SetAsString(std::string_view Value) { SetTyped(ftString, Variant(Value)); }
// Date, time and date-time values share one variant form; only dataType_ tells BinaryForm which
// part to write.
void TTesselParam::SetAsDate(TDateTime Value) { SetTyped(ftDate, Variant::FromDate(Value)); }
void TTesselParam::SetAsTime(TDateTime Value) { SetTyped(ftTime, Variant::FromDate(Value)); }
void TTesselParam::SetAsDateTime(TDateTime Value) {
  SetTyped(ftDateTime, Variant::FromDate(Value));
}
void TTesselParam::SetAsMemo(std::string_view Value) { SetTyped(ftMemo, Variant(Value)); }
void TTesselParam::SetAsBlob(std::string_view Value) { SetTyped(ftBlob, Variant(Value)); }

std::string TTesselParam::AsString() const { return isNull_ ? std::string() : VarToStr(value_); }
std::int32_t TTesselParam::AsInteger() const { return isNull_ ? 0 : value_.AsInteger(); }
double TTesselParam::AsFloat() const { return isNull_ ? 0.0 : value_.AsFloat(); }
Currency TTesselParam::AsCurrency() const { return isNull_ ? Currency() : value_.AsCurrency(); }
bool TTesselParam::AsBoolean() const { return !isNull_ && value_.AsBoolean(); }
TDateTime TTesselParam::AsDateTime() const { return isNull_ ? 0.0 : value_.AsDateTime(); }

// Type, name and the bound mark survive, so a cleared parameter can still be written in the form
// of its type.
void TTesselParam::Clear() {
  isNull_ = true;
  value_ = Variant(0);
  text_.clear();
}

void TTesselParam::Assign(const TTesselParam& Source) {
  if (&Source == this) return;
  dataType_ = Source.dataType_;
  if (Source.isNull_) {
    Clear();
  } else {
    SetTyped(Source.dataType_, Source.value_);
  }
  // Must follow SetTyped, which has just set the mark to true whatever Source had.
  bound_ = Source.bound_;
  name_ = Source.name_;
  if (paramType_ == 0) paramType_ = Source.paramType_;
}

void TTesselParam::AssignField(const TField& Field) {
  TFieldType Type = Field.DataType();
  // The choice matters when binding: BoundForm gives a string its terminating zero but a memo
  // none.
  if (Type == ftMemo && Field.Size() > 255) Type = ftString;
  dataType_ = Type;
  if (Field.IsNull()) {
    Clear();
  } else {
    SetTyped(Type, Field.AsVariant());
  }
  // Needed for the null case, since Clear leaves the mark untouched.
  bound_ = true;
  name_ = Field.FieldName();
}

void TTesselParam::AssignTo(TField& Field) const {
  // A null parameter holds the value 0, so the field is given a real Null instead of value_.
  Field.SetAsVariant(isNull_ ? Variant::Null() : value_);
}

// Names are compared with their case here, unlike in FindParam, and text_ and the owning list take
// no part.
bool TTesselParam::operator==(const TTesselParam& Other) const {
  return value_.VarType() == Other.value_.VarType() && value_ == Other.value_ &&
         name_ == Other.name_ && dataType_ == Other.dataType_ && isNull_ == Other.isNull_ &&
         bound_ == Other.bound_ && paramType_ == Other.paramType_;
}

// Each size must equal the length BinaryForm produces for the same type. The string "abc" counts 4
// bytes with its zero, while a BLOB of the same text counts 3.
int TTesselParam::GetDataSize() const {
  if (IsBytesType(dataType_)) return static_cast<int>(AsString().size());
  switch (dataType_) {
    case ftString:
    case ftMemo:
      return static_cast<int>(AsString().size()) + 1;
    case ftSmallint:
    case ftWord:
    case ftBoolean:
      return 2;
    case ftInteger:
    case ftAutoInc:
    case ftDate:
    case ftTime:
      return 4;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftDateTime:
      return 8;
    case ftUnknown:
      DatabaseErrorFmt(SUnknownFieldType, {name_});
    default:
      DatabaseErrorFmt(SUnsupportedFieldType, {name_});
  }
}

// The types handled here must stay in step with GetDataSize: one listed only there would pass the
// default branch without raising and come out as an empty string. Null values need no special
// case, because the As methods turn them into "" or 0.
std::string TTesselParam::BinaryForm() const {
  if (IsBytesType(dataType_)) return AsString();
  switch (dataType_) {
    case ftString:
    case ftMemo:
      return AsString() + '\0';
    case ftSmallint:
      return BytesOf(static_cast<std::int16_t>(AsInteger()));
    case ftInteger:
    case ftAutoInc:
      return BytesOf(AsInteger());
    case ftWord:
      return BytesOf(static_cast<std::uint16_t>(AsInteger()));
    case ftBoolean:
      return BytesOf(static_cast<std::int16_t>(AsBoolean() ? 1 : 0));
    case ftFloat:
    case ftCurrency:
      return BytesOf(AsFloat());
    case ftBCD:
      return BytesOf(CurrencyToBcdComp(4, AsCurrency()));
    case ftDate:
      return BytesOf(DateTimeToTimeStamp(AsDateTime()).Date);
    case ftTime:
      return BytesOf(DateTimeToTimeStamp(AsDateTime()).Time);
    // Stored as milliseconds counted in whole days plus the time of day. Date-time 1.5 is day
    // 693595 at 43,200,000 ms, giving 59,926,651,200,000, which a double holds exactly.
    case ftDateTime: {
      const TTimeStamp Stamp = DateTimeToTimeStamp(AsDateTime());
      return BytesOf(static_cast<double>(Stamp.Date) * kMSecsPerDay + Stamp.Time);
    }
    default:
      GetDataSize();  // raises for the types without a binary form
      return {};
  }
}

// Differs from BinaryForm only for memos, which lose the terminating zero: "abc" binds as 3 bytes
// for a memo and 4 for a string.
std::string TTesselParam::BoundForm() const {
  // A typed binary value is its bytes either way.
  return IsBytesType(dataType_) || dataType_ == ftMemo ? AsString() : BinaryForm();
}

// The setters decide the final data type, so each byte type ends up as ftBlob and ftAutoInc as
// ftInteger.
void TTesselParam::SetFromBinary(TFieldType Type, std::string_view Bytes) {
  if (IsBytesType(Type)) {
    SetAsBlob(Bytes);
    return;
  }
  switch (Type) {
    case ftString:
    case ftMemo: {
      // Cuts at the first zero byte. Without one, find returns npos and the whole of Bytes is
      // taken.
      std::string_view Text = Bytes.substr(0, Bytes.find('\0'));
      Type == ftString ? SetAsString(Text) : SetAsMemo(Text);
      break;
    }
    case ftSmallint:
      SetAsSmallInt(ValueOf<std::int16_t>(Bytes));
      break;
    case ftInteger:
    case ftAutoInc:
      SetAsInteger(ValueOf<std::int32_t>(Bytes));
      break;
    case ftWord:
      SetAsWord(ValueOf<std::uint16_t>(Bytes));
      break;
    case ftBoolean:
      SetAsBoolean(ValueOf<std::int16_t>(Bytes) != 0);
      break;
    case ftFloat:
      SetAsFloat(ValueOf<double>(Bytes));
      break;
    case ftCurrency:
      SetAsCurrency(Currency::FromDouble(ValueOf<double>(Bytes)));
      break;
    case ftBCD:
      SetAsBCD(BcdCompToCurrency(ValueOf<std::int64_t>(Bytes)));
      break;
    case ftDate:
      SetAsDate(TimeStampToDateTime({.Time = 0, .Date = ValueOf<std::int32_t>(Bytes)}));
      break;
    case ftTime:
      // A time alone is placed on the zero day, so the result is only the fraction of a day.
      SetAsTime(TimeStampToDateTime({.Time = ValueOf<std::int32_t>(Bytes), .Date = kDateTimeZeroDay}));
      break;
    case ftDateTime: {
      const double MSecs = ValueOf<double>(Bytes);
      const double Days = MSecs / kMSecsPerDay;
      // Written as a negated range so that NaN fails too. The upper limit also keeps the cast to a
      // 32-bit day number in range.
      if (!(Days >= 1 && Days < 4e6)) DatabaseError(SInvalidParamBlock);
      const auto Day = static_cast<std::int32_t>(Days);
      // What remains after the whole days is the time: 59,926,651,200,000 gives day 693595 and
      // 43,200,000 ms, which is noon.
      const auto Time = static_cast<std::int32_t>(MSecs - Day * kMSecsPerDay);
      SetAsDateTime(TimeStampToDateTime({.Time = Time, .Date = Day}));
      break;
    }
    case ftUnknown:
      DatabaseErrorFmt(SUnknownFieldType, {name_});
    default:
      DatabaseErrorFmt(SUnsupportedFieldType, {name_});
  }
}

// ---- TTesselParams -----------------------------------------------------------------------------

TTesselParams::~TTesselParams() { Clear(); }

// Popping from the back fixes the order of destruction, which vector::clear does not promise.
void TTesselParams::Clear() {
  while (!items_.empty()) items_.pop_back();
}

// Repeated names are accepted. Each parameter is allocated on its own, so the returned reference
// survives growth of the vector and ends only when the collection is cleared.
TTesselParam& TTesselParams::CreateParam(TFieldType DataType, std::string_view Name,
                                         std::uint8_t Kind) {
  items_.push_back(std::make_unique<TTesselParam>(DataType));
  TTesselParam* Param = items_.back().get();
  Param->paramList_ = this;
  Param->SetName(Name);
  Param->SetParamType(Kind);
  return *Param;
}

TTesselParam* TTesselParams::FindParam(std::string_view Name) const {
  for (const auto& Param : items_) {
    if (SameText(Param->Name(), Name)) return Param.get();
  }
  return nullptr;
}

TTesselParam& TTesselParams::ParamByName(std::string_view Name) const {
  TTesselParam* Param = FindParam(Name);
  if (Param == nullptr) DatabaseErrorFmt(SParameterNotFound, {Name});
  return *Param;
}

// The position only supplies a name, which is then searched from the start ignoring case. For
// markers A, B, a, position 2 returns the parameter at position 0, so one value serves both
// markers.
TTesselParam& TTesselParams::Items(int Index) const {
  if (Index < 0 || Index >= Count()) DatabaseError(SFieldIndexError);
  return *FindParam(items_[static_cast<std::size_t>(Index)]->Name());
}

// The whole state is copied, including type, null and bound marks, not just the value. The search
// stops at the first partner that matches.
void TTesselParams::AssignValues(const TTesselParams& Other) {
  for (int I = 0; I < Count(); ++I) {
    TTesselParam& Own = Items(I);
    for (int J = 0; J < Other.Count(); ++J) {
      const TTesselParam& Partner = Other.Items(J);
      if (Partner.Name() == Own.Name()) {
        Own.Assign(Partner);
        break;
      }
    }
  }
}

void TTesselParams::Assign(const TTesselParams& Other) {
  // Without this, Clear would destroy the source before it is copied.
  if (&Other == this) return;
  Clear();
  // Walks the stored items instead of calling Items, so a repeated name is copied with its own
  // state and not the first one's.
  for (const auto& Source : Other.items_) {
    TTesselParam& Copy = CreateParam(Source->DataType(), Source->Name(), Source->ParamType());
    Copy.Assign(*Source);
  }
}

// Compares position by position, so the same parameters in another order are unequal. Going
// through Items, a later duplicate counts with the first one's state.
bool TTesselParams::operator==(const TTesselParams& Other) const {
  if (Count() != Other.Count()) return false;
  for (int I = 0; I < Count(); ++I) {
    if (!(Items(I) == Other.Items(I))) return false;
  }
  return true;
}

// With an ancestor that has parameters, an emptied collection is still written, because it
// differs.
bool TTesselParams::ShouldStore(const TTesselParams* Ancestor) const {
  return Ancestor != nullptr ? !(*this == *Ancestor) : Count() > 0;
}

// An integer parameter named Id takes 13 bytes: name length 1, name 2, kind 1, type 1, size 2,
// value 4, null mark 1 and bound mark 1. The version and count add 4 in front. ReadData must take
// the fields in this same order.
void TTesselParams::WriteData(TStream& Stream) const {
  WriteInt<std::uint16_t>(Stream, 1);
  WriteInt<std::uint16_t>(Stream, static_cast<std::uint16_t>(Count()));
  for (int I = 0; I < Count(); ++I) {
    const TTesselParam& Param = Items(I);
    // The name's length is stored in one byte, so longer names are cut to 255.
    const std::string Name = Param.Name().substr(0, 255);
    WriteInt<std::uint8_t>(Stream, static_cast<std::uint8_t>(Name.size()));
    Stream.WriteBuffer(Name.data(), static_cast<std::int64_t>(Name.size()));
    WriteInt<std::uint8_t>(Stream, Param.ParamType());
    WriteInt<std::uint8_t>(Stream, static_cast<std::uint8_t>(Param.DataType()));
    // An unknown type has no binary form and would raise, so neither size nor bytes are written;
    // ReadData skips them on the same condition.
    if (Param.DataType() != ftUnknown) {
      const std::string Bytes = Param.BinaryForm();
      // The terminating zero counts: a string of 2047 characters just fits, one of 2048 raises.
      if (Bytes.size() > static_cast<std::size_t>(kMaxStoredParamSize)) {
        DatabaseErrorFmt(SParamTooBig, {Param.Name(), std::to_string(kMaxStoredParamSize)});
      }
      WriteInt<std::uint16_t>(Stream, static_cast<std::uint16_t>(Bytes.size()));
      Stream.WriteBuffer(Bytes.data(), static_cast<std::int64_t>(Bytes.size()));
    }
    WriteInt<std::uint8_t>(Stream, Param.IsNull() ? 1 : 0);
    WriteInt<std::uint8_t>(Stream, Param.Bound() ? 1 : 0);
  }
}

void TTesselParams::ReadData(TStream& Stream) {
  // The old parameters go before the block is checked, so they are lost even when reading then
  // raises.
  Clear();
  const auto Version = ReadInt<std::uint16_t>(Stream);
  if (Version != 1 && Version != 2) DatabaseError(SInvalidParamBlock);
  // Version 2 has the same layout, but with 32-bit numbers for the count, name lengths and value
  // sizes.
  const bool Wide = Version == 2;
  const std::uint32_t ParamCount =
      Wide ? ReadInt<std::uint32_t>(Stream) : ReadInt<std::uint16_t>(Stream);
  for (std::uint32_t I = 0; I < ParamCount; ++I) {
    const std::uint32_t NameLength =
        Wide ? ReadInt<std::uint32_t>(Stream) : ReadInt<std::uint8_t>(Stream);
    const std::string Name = ReadBytes(Stream, NameLength);
    const auto Kind = ReadInt<std::uint8_t>(Stream);
    const auto Type = static_cast<TFieldType>(ReadInt<std::uint8_t>(Stream));
    // Created with its name first, so an error about its type raised by SetFromBinary can name it.
    TTesselParam& Param = CreateParam(ftUnknown, Name, Kind);
    if (Type != ftUnknown) {
      const std::uint32_t Size =
          Wide ? ReadInt<std::uint32_t>(Stream) : ReadInt<std::uint16_t>(Stream);
      Param.SetFromBinary(Type, ReadBytes(Stream, Size));
    }
    // Both marks are set last, because SetFromBinary has just made the parameter bound and not
    // null.
    Param.isNull_ = ReadInt<std::uint8_t>(Stream) != 0;
    Param.bound_ = ReadInt<std::uint8_t>(Stream) != 0;
  }
}

// ---- Markers -----------------------------------------------------------------------------------

void ReplaceParamMarkers(std::string& Text, TTesselParams* Params) {
  auto IsQuote = [](char C) { return C == '\'' || C == '"'; };
  // Outside quotes, just these characters end a name, so ":a,:b" holds two markers.
  auto EndsName = [](char C) {
    return C == '\n' || C == '\r' || C == ' ' || C == ')' || C == ',' || C == ';';
  };
  char Quote = 0;
  std::size_t I = 0;
  while (I < Text.size()) {
    const char C = Text[I];
    if (Quote != 0) {
      // Only the same quote character closes the text, so a double quote within single quotes is
      // plain text. A doubled quote closes and reopens at once, which leaves the following text
      // quoted.
      if (C == Quote) Quote = 0;
    } else if (IsQuote(C)) {
      Quote = C;
    } else if (C == ':') {
      if (I + 1 < Text.size() && Text[I + 1] == ':') {
        Text.erase(I + 1, 1);
      } else {
        const std::size_t Start = I + 1;
        const bool QuotedName = Start < Text.size() && IsQuote(Text[Start]);
        char NameQuote = 0;
        std::size_t End = Start;
        for (; End < Text.size(); ++End) {
          const char N = Text[End];
          // Within quotes the ending characters belong to the name, so a quoted name may contain
          // spaces or commas.
          if (NameQuote != 0) {
            if (N == NameQuote) NameQuote = 0;
          } else if (IsQuote(N)) {
            NameQuote = N;
          } else if (EndsName(N)) {
            break;
          }
        }
        std::string Name = Text.substr(Start, End - Start);
        if (QuotedName) {
          // Takes at most one quote of each kind from either end, so :"my name" gives the name my
          // name.
          for (const char Q : {'\'', '"'}) {
            if (!Name.empty() && Name.front() == Q) Name.erase(0, 1);
            if (!Name.empty() && Name.back() == Q) Name.pop_back();
          }
        }
        Text.replace(I, End - I, "?");
        // Parameters are appended to what the collection already holds, one for each '?', so their
        // order matches the placeholders.
        if (Params != nullptr) Params->CreateParam(ftUnknown, Name, 0);
      }
    }
    ++I;
  }
}

}  // namespace norvik
