// Integer, floating-point and BCD fields.

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/core/conversions.h"
#include "platform/data/database_error.h"
#include "platform/data/dataset.h"
#include "platform/data/db_messages.h"
#include "platform/data/fields.h"

namespace norvik {

namespace {

// Takes the numbers as text, already formatted by the caller, so that integer, floating-point and
// BCD fields can share one message.
[[noreturn]] void RangeError(const TField& field, std::string_view value, std::string_view min,
                             std::string_view max) {
  DatabaseErrorFmt(SFieldRangeError, {value, field.DisplayName(), min, max});
}

// Empty text clears the field; other text must parse, else the message names
// the text and the field.
template <class T, class TryParse, class Store>
void SetFromText(TField& field, std::string_view text, const char* message, TryParse tryParse,
                 Store store) {
  if (text.empty()) {
    field.Clear();
    return;
  }
  T value;
  if (!tryParse(text, value)) DatabaseErrorFmt(message, {text, field.DisplayName()});
  // The parsed value goes through the field's typed setter, so text input meets the same limits as
  // a number assigned directly.
  store(value);
}

// A rounded value read as an integer: outside the integer range it is a
// range error, never a wrapped number.
int ToInteger(std::int64_t value) {
  // Compared while still 64 bits wide: 2147483648 raises here, whereas a cast made first would
  // lose the high bits the test needs.
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
    throw ERangeError("Range check error");
  }
  return static_cast<int>(value);
}

}  // namespace

// ---- TNumericField ---------------------------------------------------------------------------

void TNumericField::SetDisplayFormat(std::string_view value) {
  displayFormat_ = std::string(value);
  // The format changes the text the field shows, so an attached dataset is told; a field without a
  // dataset has nobody to notify.
  if (DataSet() != nullptr) DataSet()->DataEvent(deLayoutChange, 0);
}

void TNumericField::SetEditFormat(std::string_view value) {
  editFormat_ = std::string(value);
  if (DataSet() != nullptr) DataSet()->DataEvent(deLayoutChange, 0);
}

// Edit text falls back to the display format when no edit format is set, but display text does not
// borrow the edit format. The result may be empty, and GetText then picks its own default.
const std::string& TNumericField::FormatFor(bool displayText) const {
  return displayText || editFormat_.empty() ? displayFormat_ : editFormat_;
}

// ---- TIntegerField ---------------------------------------------------------------------------

TIntegerField::TIntegerField(TComponent* AOwner)
    : TIntegerField(AOwner, ftInteger, std::numeric_limits<std::int32_t>::min(),
                    std::numeric_limits<std::int32_t>::max()) {}

// The range given here is that of the stored type. SetAsInteger can narrow it with minValue_ and
// maxValue_ but not widen it.
TIntegerField::TIntegerField(TComponent* AOwner, TFieldType dataType, int minRange, int maxRange)
    : TNumericField(AOwner, dataType), minRange_(minRange), maxRange_(maxRange) {}

TSmallintField::TSmallintField(TComponent* AOwner)
    : TIntegerField(AOwner, ftSmallint, -32768, 32767) {}

TWordField::TWordField(TComponent* AOwner) : TIntegerField(AOwner, ftWord, 0, 65535) {}

TAutoIncField::TAutoIncField(TComponent* AOwner)
    : TIntegerField(AOwner, ftAutoInc, std::numeric_limits<std::int32_t>::min(),
                    std::numeric_limits<std::int32_t>::max()) {}

// Returns false for a field without a value and sets the number to 0, so callers that ignore the
// result, such as AsInteger, still read a defined number.
bool TIntegerField::GetValue(int& value) const {
  std::uint8_t buffer[4] = {};
  if (!GetData(buffer)) {
    value = 0;
    return false;
  }
  // The type decides both width and sign: the bytes FF FF read as -1 in a smallint field and as
  // 65535 in a word field. The copy by memcpy avoids any demand on the alignment of the byte
  // buffer.
  switch (DataType()) {
    case ftSmallint: {
      std::int16_t v;
      std::memcpy(&v, buffer, 2);
      value = v;
      break;
    }
    case ftWord: {
      std::uint16_t v;
      std::memcpy(&v, buffer, 2);
      value = v;
      break;
    }
    default: {
      std::int32_t v;
      std::memcpy(&v, buffer, 4);
      value = v;
      break;
    }
  }
  return true;
}

// Relies on the result of GetValue to tell a missing value, which gives empty text, from a stored
// 0, which gives "0".
std::string TIntegerField::AsString() const {
  int value;
  return GetValue(value) ? IntToStr(value) : std::string();
}

void TIntegerField::SetAsString(std::string_view value) {
  SetFromText<int>(
      *this, value, SInvalidIntegerValue,
      [](std::string_view text, int& number) { return TryStrToInt(text, number); },
      [this](int number) { SetAsInteger(number); });
}

int TIntegerField::AsInteger() const {
  int value;
  GetValue(value);
  return value;
}

// Every integer setter ends here, so this is where the limits and the buffer layout are enforced.
// The limits count as a pair: 0 and 0 mean none, while one nonzero limit puts both in force, so 0
// and 100 admit 0 to 100.
void TIntegerField::SetAsInteger(int value) {
  int min = minRange_;
  int max = maxRange_;
  if (minValue_ != 0 || maxValue_ != 0) {
    // Limits wider than the type never let through a number its buffer cannot hold.
    min = std::max(minValue_, minRange_);
    // For a smallint field, limits of 0 and 100000 become 0 and 32767.
    max = std::min(maxValue_, maxRange_);
  }
  if (value < min || value > max) RangeError(*this, IntToStr(value), IntToStr(min), IntToStr(max));
  std::uint8_t buffer[4] = {};
  // The range check has already made the number fit two bytes. One unsigned cast serves both short
  // types: -1 is stored as FFFF, which GetValue reads back as -1 for a smallint.
  if (DataSize() == 2) {
    auto v = static_cast<std::uint16_t>(value);
    std::memcpy(buffer, &v, 2);
  } else {
    auto v = static_cast<std::int32_t>(value);
    std::memcpy(buffer, &v, 4);
  }
  SetData(buffer);
}

double TIntegerField::AsFloat() const {
  return AsInteger();
}

// The negated test also catches NaN, for which both comparisons are false. It comes before Round,
// so that a number such as 1e300 is rejected without being rounded to an integer first.
void TIntegerField::SetAsFloat(double value) {
  // Checked after rounding: 2147483647.5 rounds to 2147483648, which no int holds.
  if (!(value >= minRange_ - 0.5 && value <= maxRange_ + 0.5) || Round(value) < minRange_ ||
      Round(value) > maxRange_) {
    RangeError(*this, FloatToStr(value, Settings()), IntToStr(minRange_), IntToStr(maxRange_));
  }
  // The cast loses nothing after the checks above. They cover the type's range; SetAsInteger still
  // applies minValue_ and maxValue_ to the rounded number.
  SetAsInteger(static_cast<int>(Round(value)));
}

Variant TIntegerField::AsVariant() const {
  int value;
  return GetValue(value) ? Variant(value) : Variant::Null();
}

void TIntegerField::SetVarValue(const Variant& value) {
  SetAsInteger(value.AsInteger(Settings()));
}

// A missing value gives empty text before any format is looked at, so a format string cannot turn
// it into a zero.
void TIntegerField::GetText(std::string& text, bool displayText) const {
  int value;
  if (!GetValue(value)) {
    text.clear();
    return;
  }
  const std::string& format = FormatFor(displayText);
  text = format.empty() ? IntToStr(value) : FormatFloat(format, value, Settings());
}

// ---- TFloatField -------------------------------------------------------------------------------

TFloatField::TFloatField(TComponent* AOwner) : TFloatField(AOwner, ftFloat) {}

TFloatField::TFloatField(TComponent* AOwner, TFieldType dataType)
    : TNumericField(AOwner, dataType) {}

TCurrencyField::TCurrencyField(TComponent* AOwner) : TFloatField(AOwner, ftCurrency) {
  // With no format string set, this makes GetText choose the currency layout instead of the
  // general one.
  SetCurrency(true);
}

// Out-of-range values are clamped without an error: 0 becomes 2 and 20 becomes 15, the number of
// decimal digits a double can be relied on to keep.
void TFloatField::SetPrecision(int value) {
  precision_ = value < 2 ? 2 : (value > 15 ? 15 : value);
}

bool TFloatField::GetValue(double& value) const {
  // Set beforehand because AsFloat ignores the result and returns the number as it is.
  value = 0;
  return GetData(&value);
}

std::string TFloatField::AsString() const {
  double value;
  return GetValue(value) ? FloatToStr(value, Settings()) : std::string();
}

void TFloatField::SetAsString(std::string_view value) {
  SetFromText<double>(
      *this, value, SInvalidFloatValue,
      [this](std::string_view text, double& number) {
        return TryStrToFloat(text, number, Settings());
      },
      [this](double number) { SetAsFloat(number); });
}

// Rounds rather than truncates, and raises ERangeError when the result does not fit an int, as
// with 3000000000.0.
int TFloatField::AsInteger() const {
  return ToInteger(Round(AsFloat()));
}

void TFloatField::SetAsInteger(int value) {
  SetAsFloat(value);
}

double TFloatField::AsFloat() const {
  double value;
  GetValue(value);
  return value;
}

void TFloatField::SetAsFloat(double value) {
  // As with integer fields, two zero limits mean no limit, and one nonzero limit activates both.
  if ((minValue_ != 0 || maxValue_ != 0) && (value < minValue_ || value > maxValue_)) {
    const TFormatSettings& fs = Settings();
    RangeError(*this, FloatToStr(value, fs), FloatToStr(minValue_, fs), FloatToStr(maxValue_, fs));
  }
  SetData(&value);
}

Variant TFloatField::AsVariant() const {
  double value;
  return GetValue(value) ? Variant(value) : Variant::Null();
}

void TFloatField::SetVarValue(const Variant& value) {
  SetAsFloat(value.AsFloat(Settings()));
}

void TFloatField::GetText(std::string& text, bool displayText) const {
  double value;
  if (!GetValue(value)) {
    text.clear();
    return;
  }
  const TFormatSettings& fs = Settings();
  const std::string& format = FormatFor(displayText);
  // A format string takes precedence over the currency flag. Without one, a currency field shows
  // the currency layout but is edited in plain fixed notation, and other fields use up to
  // precision_ digits.
  if (!format.empty()) {
    text = FormatFloat(format, value, fs);
  } else if (currency_) {
    text = FloatToStrF(value, displayText ? TFloatFormat::ffCurrency : TFloatFormat::ffFixed,
                       precision_, fs.CurrencyDecimals, fs);
  } else {
    text = FloatToStrF(value, TFloatFormat::ffGeneral, precision_, 0, fs);
  }
}

// ---- TBCDField
// -----------------------------------------------------------------------------------

TBCDField::TBCDField(TComponent* AOwner) : TNumericField(AOwner, ftBCD) {
  SetSize(4);
}

// The dataset decodes the BCD bytes, so the raw buffer has no meaning to this class. A missing
// value returns before the dataset is asked and leaves the amount at zero.
bool TBCDField::GetValue(Currency& value) const {
  std::uint8_t buffer[34] = {};
  value = Currency();
  if (!GetData(buffer)) return false;
  DataSet()->BCDToCurr(buffer, value);
  return true;
}

std::string TBCDField::AsString() const {
  Currency value;
  return GetValue(value) ? CurrToStr(value, Settings()) : std::string();
}

void TBCDField::SetAsString(std::string_view value) {
  SetFromText<Currency>(
      *this, value, SInvalidFloatValue,
      [this](std::string_view text, Currency& number) {
        return TryStrToCurr(text, number, Settings());
      },
      [this](Currency number) { SetAsCurrency(number); });
}

int TBCDField::AsInteger() const {
  return ToInteger(Round(AsCurrency()));
}

void TBCDField::SetAsInteger(int value) {
  SetAsCurrency(Currency(value));
}

double TBCDField::AsFloat() const {
  return AsCurrency().ToDouble();
}

// The conversion to Currency comes first, so the limits are compared with the converted amount and
// not with the original double.
void TBCDField::SetAsFloat(double value) {
  SetAsCurrency(Currency::FromDouble(value));
}

Currency TBCDField::AsCurrency() const {
  Currency value;
  GetValue(value);
  return value;
}

// All BCD setters end here. The limits are checked first, then the dataset encodes the amount, and
// the field's data is written last, so a failure at either earlier step leaves the stored value as
// it was.
void TBCDField::SetAsCurrency(Currency value) {
  if ((minValue_ != Currency() || maxValue_ != Currency()) &&
      (value < minValue_ || value > maxValue_)) {
    const TFormatSettings& fs = Settings();
    RangeError(*this, CurrToStr(value, fs), CurrToStr(minValue_, fs), CurrToStr(maxValue_, fs));
  }
  // The encoding is done by the dataset, so a field without one cannot take a value.
  if (DataSet() == nullptr) DatabaseErrorFmt(SDataSetMissing, {DisplayName()});
  std::uint8_t buffer[34] = {};
  // The encoder gets the field's precision and size and reports failure by its result, which
  // becomes an error naming the field.
  if (!DataSet()->CurrToBCD(value, buffer, precision_, Size())) {
    DatabaseErrorFmt(SFieldValueError, {DisplayName()});
  }
  SetData(buffer);
}

Variant TBCDField::AsVariant() const {
  Currency value;
  return GetValue(value) ? Variant(value) : Variant::Null();
}

void TBCDField::SetVarValue(const Variant& value) {
  SetAsCurrency(value.AsCurrency(Settings()));
}

void TBCDField::GetText(std::string& text, bool displayText) const {
  Currency value;
  if (!GetValue(value)) {
    text.clear();
    return;
  }
  const TFormatSettings& fs = Settings();
  const std::string& format = FormatFor(displayText);
  // Same precedence as in floating-point fields, but precision_ plays no part in the text: it
  // matters when the amount is encoded.
  if (!format.empty()) {
    text = FormatCurr(format, value, fs);
  } else if (currency_) {
    text = CurrToStrF(value, displayText ? TFloatFormat::ffCurrency : TFloatFormat::ffFixed,
                      fs.CurrencyDecimals, fs);
  } else {
    text = CurrToStr(value, fs);
  }
}

}  // namespace norvik
