/*
 * Builds, converts and compares tagged values. The kind tag decides which payload slot is
 * meaningful: integers, Booleans and raw currency units share the integer slot, doubles and dates
 * share the floating one, so a payload must be read through its tag. Constructors and factories
 * set tag and payload together, and the As... readers switch on the tag and raise a cast or
 * overflow error naming both kinds. Comparison and the free functions are built on those readers;
 * equality settles Null and arrays itself and leaves the rest to VarCompareValue, turning a failed
 * conversion into inequality.
 */
#include "platform/core/variant.h"

#include <cmath>
#include <limits>

#include "platform/core/conversions.h"

namespace norvik {
namespace {

// Being noreturn, this can end a switch case or a whole reader without a break or a dummy return
// after it.
[[noreturn]] void CastError(TVarType from, TVarType to) {
  throw EVariantTypeCastError(std::string("Could not convert variant of type (") +
                              VarTypeName(from) + ") into type (" + VarTypeName(to) + ")");
}

[[noreturn]] void OverflowError(TVarType from, TVarType to) {
  throw EVariantOverflowError(std::string("Arithmetic overflow converting variant of type (") +
                              VarTypeName(from) + ") into type (" + VarTypeName(to) + ")");
}

[[noreturn]] void BadIndex() {
  throw EVariantBadIndexError("Variant or safe array index out of bounds");
}

int Sign(double d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

}  // namespace

const char* VarTypeName(TVarType type) {
  switch (type) {
    case TVarType::Empty: return "Empty";
    case TVarType::Null: return "Null";
    case TVarType::Integer: return "Integer";
    case TVarType::Int64: return "Int64";
    case TVarType::Double: return "Double";
    case TVarType::Currency: return "Currency";
    case TVarType::Date: return "Date";
    case TVarType::String: return "String";
    case TVarType::Boolean: return "Boolean";
    case TVarType::Array: return "Array";
  }
  return "Unknown";
}

Variant::Variant(int value) : type_(TVarType::Integer), int_(value) {}
// The value picks the kind, not the C++ type: 5L becomes Integer, 3000000000L becomes Int64. The
// number lands in int_ either way, so readers treat both kinds alike.
Variant::Variant(long value)
    : type_(value >= INT32_MIN && value <= INT32_MAX ? TVarType::Integer : TVarType::Int64),
      int_(value) {}
Variant::Variant(long long value)
    : type_(value >= INT32_MIN && value <= INT32_MAX ? TVarType::Integer : TVarType::Int64),
      int_(value) {}
Variant::Variant(unsigned value)
    : type_(value <= INT32_MAX ? TVarType::Integer : TVarType::Int64), int_(value) {}
// The cast in the initialiser runs before the range check in the body, but a throw there means no
// Variant is ever constructed with the wrapped value.
Variant::Variant(unsigned long value)
    : type_(value <= INT32_MAX ? TVarType::Integer : TVarType::Int64),
      int_(static_cast<std::int64_t>(value)) {
  if (value > static_cast<unsigned long>(INT64_MAX))
    throw EVariantOverflowError("Arithmetic overflow converting variant of type (Int64) into type (Int64)");
}
Variant::Variant(double value) : type_(TVarType::Double), float_(value) {}
Variant::Variant(Currency value) : type_(TVarType::Currency), int_(value.Raw()) {}
Variant::Variant(bool value) : type_(TVarType::Boolean), int_(value ? 1 : 0) {}
// This overload also keeps string literals out of the bool constructor, since a pointer converts
// to bool more readily than to std::string. A null pointer is stored as an empty string.
Variant::Variant(const char* value) : type_(TVarType::String), str_(value ? value : "") {}
Variant::Variant(std::string value) : type_(TVarType::String), str_(std::move(value)) {}
Variant::Variant(std::string_view value) : type_(TVarType::String), str_(value) {}

Variant Variant::Null() {
  Variant v;
  v.type_ = TVarType::Null;
  return v;
}

// The kind is set by hand because the same floating value passed to the double constructor would
// be tagged Double and print as a number, not as a date.
Variant Variant::FromDate(TDateTime value) {
  Variant v;
  v.type_ = TVarType::Date;
  v.float_ = value;
  return v;
}

Variant Variant::FromInt64(std::int64_t value) {
  Variant v;
  v.type_ = TVarType::Int64;
  v.int_ = value;
  return v;
}

Variant Variant::FromArray(std::vector<Variant> items) {
  Variant v;
  v.type_ = TVarType::Array;
  v.items_ = std::move(items);
  return v;
}

bool Variant::IsNumeric() const {
  switch (type_) {
    case TVarType::Integer:
    case TVarType::Int64:
    case TVarType::Double:
    case TVarType::Currency:
    case TVarType::Boolean:
      return true;
    default:
      return false;
  }
}

bool Variant::IsOrdinal() const {
  return type_ == TVarType::Integer || type_ == TVarType::Int64 || type_ == TVarType::Boolean;
}

bool Variant::IsFloat() const { return type_ == TVarType::Double || type_ == TVarType::Currency; }

// The tag decides how a shared slot prints: an int_ of 15000 is "15000" as Integer but one and a
// half as Currency, which counts ten-thousandths. Null and Array fall to the default case and
// raise.
std::string Variant::AsString(const TFormatSettings& fs) const {
  switch (type_) {
    case TVarType::Empty: return "";
    case TVarType::Integer:
    case TVarType::Int64: return IntToStr(int_);
    case TVarType::Double: return FloatToStr(float_, fs);
    case TVarType::Currency: return CurrToStr(Currency::FromRaw(int_), fs);
    case TVarType::Date: return DateTimeToStr(float_, fs);
    case TVarType::String: return str_;
    case TVarType::Boolean: return int_ ? "True" : "False";
    default: CastError(type_, TVarType::String);
  }
}

std::int64_t Variant::AsInt64(const TFormatSettings& fs) const {
  auto fromFloat = [&](long double d) -> std::int64_t {
    // The upper bound is exclusive and the lower inclusive because 2^63 does not fit an Int64
    // while -2^63 does. NaN and infinities are refused here too, since casting them to an integer
    // is undefined.
    if (!std::isfinite(d) || d >= 9223372036854775808.0L || d < -9223372036854775808.0L)
      OverflowError(type_, TVarType::Int64);
    return static_cast<std::int64_t>(std::nearbyintl(d));  // ties to even, as the library's Round
  };
  switch (type_) {
    case TVarType::Empty: return 0;
    case TVarType::Integer:
    case TVarType::Int64: return int_;
    // True is stored as 1 but reads as -1 in the numeric conversions, so int_ must not be handed
    // out directly for a Boolean.
    case TVarType::Boolean: return int_ ? -1 : 0;
    case TVarType::Double:
    case TVarType::Date: return fromFloat(float_);
    case TVarType::Currency: return Round(Currency::FromRaw(int_));
    case TVarType::String: {
      std::int64_t v;
      // Whole-number text is tried first to keep every digit: 9007199254740993 would lose its last
      // unit in a double. Text such as "2.5" then goes through the float path and rounds to 2,
      // while "3.5" rounds to 4.
      if (TryStrToInt64(str_, v)) return v;
      double d;
      if (TryStrToFloat(str_, d, fs)) return fromFloat(d);
      bool b;
      if (SameText(str_, "True") || SameText(str_, "False")) {
        TryStrToBool(str_, b, fs);
        return b ? -1 : 0;
      }
      CastError(type_, TVarType::Int64);
    }
    default: CastError(type_, TVarType::Int64);
  }
}

int Variant::AsInteger(const TFormatSettings& fs) const {
  if (type_ == TVarType::Null || type_ == TVarType::Array) CastError(type_, TVarType::Integer);
  std::int64_t v;
  // AsInt64 names Int64 as the target in its errors, so they are raised again here with Integer,
  // the kind the caller asked for.
  try {
    v = AsInt64(fs);
  } catch (const EVariantTypeCastError&) {
    CastError(type_, TVarType::Integer);
  } catch (const EVariantOverflowError&) {
    OverflowError(type_, TVarType::Integer);
  }
  // The range is tested after rounding: a Double of 2147483647.4 gives 2147483647, but
  // 2147483647.5 rounds to 2147483648 and overflows.
  if (v < INT32_MIN || v > INT32_MAX) OverflowError(type_, TVarType::Integer);
  return static_cast<int>(v);
}

double Variant::AsFloat(const TFormatSettings& fs) const {
  switch (type_) {
    case TVarType::Empty: return 0;
    case TVarType::Integer:
    // Beyond 2^53 a double cannot hold every integer, so large Int64 values may be rounded here.
    // VarCompareValue avoids this reader when both sides are integers.
    case TVarType::Int64: return static_cast<double>(int_);
    case TVarType::Boolean: return int_ ? -1 : 0;
    case TVarType::Double:
    case TVarType::Date: return float_;
    case TVarType::Currency: return Currency::FromRaw(int_).ToDouble();
    case TVarType::String: {
      double d;
      if (TryStrToFloat(str_, d, fs)) return d;
      if (SameText(str_, "True")) return -1;
      if (SameText(str_, "False")) return 0;
      CastError(type_, TVarType::Double);
    }
    default: CastError(type_, TVarType::Double);
  }
}

Currency Variant::AsCurrency(const TFormatSettings& fs) const {
  switch (type_) {
    case TVarType::Currency: return Currency::FromRaw(int_);
    case TVarType::Integer:
    case TVarType::Int64:
    case TVarType::Boolean:
      // A range failure in the currency arithmetic arrives as EMathError and is turned into the
      // variant's own overflow error, so callers need only catch EVariantError.
      try {
        return Currency::FromInt64(AsInt64(fs));
      } catch (const EMathError&) {
        OverflowError(type_, TVarType::Currency);
      }
    case TVarType::String: {
      Currency c;
      if (TryStrToCurr(str_, c, fs)) return c;
      if (SameText(str_, "True")) return Currency(-1);
      if (SameText(str_, "False")) return Currency();
      CastError(type_, TVarType::Currency);
    }
    case TVarType::Empty: return Currency();
    case TVarType::Double:
    case TVarType::Date: {
      Currency c;
      if (!TryFloatToCurr(float_, c)) OverflowError(type_, TVarType::Currency);
      return c;
    }
    default: CastError(type_, TVarType::Currency);
  }
}

bool Variant::AsBoolean(const TFormatSettings& fs) const {
  switch (type_) {
    case TVarType::Empty: return false;
    case TVarType::Boolean:
    case TVarType::Integer:
    case TVarType::Int64:
    // Currency is tested on its raw units, so even 0.0001, stored as 1, is True.
    case TVarType::Currency: return int_ != 0;
    case TVarType::Double:
    case TVarType::Date: return float_ != 0;
    case TVarType::String: {
      bool b;
      if (TryStrToBool(str_, b, fs)) return b;
      CastError(type_, TVarType::Boolean);
    }
    default: CastError(type_, TVarType::Boolean);
  }
}

TDateTime Variant::AsDateTime(const TFormatSettings& fs) const {
  switch (type_) {
    case TVarType::String: {
      TDateTime d;
      // Date text takes precedence; only text that does not parse as a date is tried as a plain
      // number and used directly as the date value.
      if (TryStrToDateTime(str_, d, fs)) return d;
      double f;
      if (TryStrToFloat(str_, f, fs)) return f;
      CastError(type_, TVarType::Date);
    }
    case TVarType::Null:
    case TVarType::Array: CastError(type_, TVarType::Date);
    // The remaining kinds convert as numbers: Unassigned gives 0, Integer 2 gives 2.0, and a Date
    // or Double passes through unchanged.
    default:
      try {
        return AsFloat(fs);
      } catch (const EVariantTypeCastError&) {
        CastError(type_, TVarType::Date);
      }
  }
}

int Variant::ArrayLowBound() const {
  if (!IsArray()) throw EVariantError("Variant is not an array");
  return 0;
}

int Variant::ArrayHighBound() const {
  if (!IsArray()) throw EVariantError("Variant is not an array");
  // An empty array gives -1, so a loop from the low to the high bound runs zero times.
  return static_cast<int>(items_.size()) - 1;
}

const Variant& Variant::operator[](int index) const {
  // The vector does no bounds check of its own, so this test must come first. A variant that is
  // not an array raises the same error as a bad index.
  if (!IsArray() || index < 0 || index >= static_cast<int>(items_.size())) BadIndex();
  return items_[index];
}

Variant& Variant::operator[](int index) {
  if (!IsArray() || index < 0 || index >= static_cast<int>(items_.size())) BadIndex();
  return items_[index];
}

// The reference points into this variant and is valid only while the variant lives and its items
// are not replaced.
const std::vector<Variant>& Variant::Items() const {
  if (!IsArray()) throw EVariantError("Variant is not an array");
  return items_;
}

bool operator==(const Variant& a, const Variant& b) {
  if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
  if (a.IsArray() || b.IsArray()) {
    // Arrays are settled fully here and never passed on, because VarCompareValue calls this
    // operator for them and would otherwise recurse without end. Elements compare by the same
    // rules, so two Nulls at one position match.
    if (!(a.IsArray() && b.IsArray()) || a.items_.size() != b.items_.size()) return false;
    for (std::size_t i = 0; i < a.items_.size(); ++i)
      if (!(a.items_[i] == b.items_[i])) return false;
    return true;
  }
  // Values that cannot be converted to a common kind are simply unequal: "abc" against 5 gives
  // false here, while VarCompareValue called directly raises.
  try {
    return VarCompareValue(a, b) == TVariantRelationship::vrEqual;
  } catch (const EVariantError&) {
    return false;
  }
}

bool VarIsNull(const Variant& v) { return v.IsNull(); }
bool VarIsEmpty(const Variant& v) { return v.IsEmpty(); }
bool VarIsClear(const Variant& v) {
  // Only a string of length zero counts as clear; one holding a blank does not.
  return v.IsEmpty() || v.IsNull() || (v.IsStr() && v.AsString().empty());
}
bool VarIsArray(const Variant& v) { return v.IsArray(); }
bool VarIsNumeric(const Variant& v) { return v.IsNumeric(); }
bool VarIsStr(const Variant& v) { return v.IsStr(); }
TVarType VarType(const Variant& v) { return v.VarType(); }
Variant VarArrayOf(std::vector<Variant> items) { return Variant::FromArray(std::move(items)); }
int VarArrayLowBound(const Variant& v, int dim) {
  if (dim != 1) throw EVariantError("Variant array dimension out of range");
  return v.ArrayLowBound();
}
int VarArrayHighBound(const Variant& v, int dim) {
  if (dim != 1) throw EVariantError("Variant array dimension out of range");
  return v.ArrayHighBound();
}

std::string VarToStr(const Variant& v, const TFormatSettings& fs) {
  // Null has to be caught before AsString, which would raise for it. An array still raises.
  if (v.IsNull() || v.IsEmpty()) return "";
  return v.AsString(fs);
}

std::string VarToStrDef(const Variant& v, std::string_view defaultValue,
                        const TFormatSettings& fs) {
  // The default replaces Null and Unassigned only; an empty string is returned as it is.
  if (v.IsNull() || v.IsEmpty()) return std::string(defaultValue);
  return v.AsString(fs);
}

// The order of the tests matters: Null and arrays first, since the readers raise for them, then
// text against text, then the exact integer and currency cases, and doubles only for what is left.
TVariantRelationship VarCompareValue(const Variant& a, const Variant& b,
                                     const TFormatSettings& fs) {
  using R = TVariantRelationship;
  if (a.IsNull() || b.IsNull()) {
    if (a.IsNull() && b.IsNull()) return R::vrEqual;
    return a.IsNull() ? R::vrLessThan : R::vrGreaterThan;
  }
  if (a.IsArray() || b.IsArray()) return a == b ? R::vrEqual : R::vrNotEqual;
  auto rel = [](int c) { return c < 0 ? R::vrLessThan : c > 0 ? R::vrGreaterThan : R::vrEqual; };
  // Unassigned counts as text only when the other side is text or Unassigned too; against a number
  // it falls through to the end and reads as 0.
  const bool aStr = a.IsStr() || a.IsEmpty();
  const bool bStr = b.IsStr() || b.IsEmpty();
  if (aStr && bStr) {
    const std::string sa = a.AsString(fs), sb = b.AsString(fs);
    // Two strings compare by bytes even when both look numeric: "10" is less than "9", whereas
    // "10" against the Integer 9 compares as numbers and is greater.
    const int c = sa.compare(sb);
    return rel(c);
  }
  // Exact comparisons where both sides are integers or currency.
  auto exactInt = [](const Variant& v) {
    return v.VarType() == TVarType::Integer || v.VarType() == TVarType::Int64 ||
           v.VarType() == TVarType::Boolean;
  };
  if (exactInt(a) && exactInt(b)) {
    // Booleans come through as -1 and 0, so True is less than False. The values are compared
    // rather than subtracted because a difference of two Int64 values can overflow.
    const std::int64_t x = a.AsInt64(fs), y = b.AsInt64(fs);
    return rel(x < y ? -1 : x > y ? 1 : 0);
  }
  if (a.VarType() == TVarType::Currency && b.VarType() == TVarType::Currency) {
    const Currency x = a.AsCurrency(fs), y = b.AsCurrency(fs);
    return rel(x < y ? -1 : x > y ? 1 : 0);
  }
  // Money against a whole number: in units of 1/10,000, since a double loses
  // the last units of large amounts.
  const bool aMoney = a.VarType() == TVarType::Currency, bMoney = b.VarType() == TVarType::Currency;
  if ((aMoney && exactInt(b)) || (exactInt(a) && bMoney)) {
    // Scaling an Int64 by 10,000 can exceed 64 bits, hence the 128-bit type. Currency 1.5 against
    // Integer 2 becomes 15000 against 20000, which is less.
    auto units = [&](const Variant& v, bool money) -> __int128 {
      return money ? static_cast<__int128>(v.AsCurrency(fs).Raw())
                   : static_cast<__int128>(v.AsInt64(fs)) * Currency::kScale;
    };
    const __int128 x = units(a, aMoney), y = units(b, bMoney);
    return rel(x < y ? -1 : x > y ? 1 : 0);
  }
  // Doubles, dates and a string against a number end here. The string "True" reads as -1 and so
  // equals a Boolean True; text that is neither a number nor True or False raises
  // EVariantTypeCastError.
  const double x = a.IsEmpty() ? 0 : a.AsFloat(fs);
  const double y = b.IsEmpty() ? 0 : b.AsFloat(fs);
  return rel(Sign(x - y));
}

bool VarSameValue(const Variant& a, const Variant& b) {
  // Stricter than the equality operator, for which Unassigned equals 0, an empty string and False:
  // here it matches only another Unassigned.
  if (a.VarType() == TVarType::Empty || b.VarType() == TVarType::Empty)
    return a.VarType() == b.VarType();
  if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
  return a == b;
}

Variant VarAsType(const Variant& v, TVarType type, const TFormatSettings& fs) {
  switch (type) {
    // Turning a value into Empty or Null discards it without reading it, so these two targets
    // cannot raise, even for a Null or array source.
    case TVarType::Empty: return Variant();
    case TVarType::Null: return Variant::Null();
    case TVarType::Integer: return Variant(v.AsInteger(fs));
    // The factory keeps the requested kind; the ordinary constructor would tag a small value such
    // as 5 as Integer.
    case TVarType::Int64: return Variant::FromInt64(v.AsInt64(fs));
    case TVarType::Double: return Variant(v.AsFloat(fs));
    case TVarType::Currency: return Variant(v.AsCurrency(fs));
    case TVarType::Date: return Variant::FromDate(v.AsDateTime(fs));
    case TVarType::String: return Variant(v.AsString(fs));
    case TVarType::Boolean: return Variant(v.AsBoolean(fs));
    case TVarType::Array:
      // An array is returned as a copy; a single value is not wrapped into a one-element array but
      // raises a cast error.
      if (v.IsArray()) return v;
      CastError(v.VarType(), TVarType::Array);
  }
  return Variant();
}

}  // namespace norvik
