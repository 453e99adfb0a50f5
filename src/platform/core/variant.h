#pragma once

// Variant: the class library's tagged value, as far as the dataset layer needs
// it (field AsVariant, Locate and Lookup keys and results, query parameters).
//
// Kinds: Unassigned (empty), Null, Integer (32-bit), Int64, Double, Currency,
// Date (a TDateTime), String (code-page bytes), Boolean and Array (a
// one-dimensional array of variants, low bound 0, as VarArrayOf made it).
//
// Conversions follow the library: Unassigned reads as 0, "" and False; Null
// cannot be converted (EVariantTypeCastError "Could not convert variant of type
// (Null) into type (String)") except by VarToStr, which gives "". A string
// that is not a number raises EVariantTypeCastError when read as a number;
// a number out of the target's range raises EVariantOverflowError. Text is
// read and printed with the format settings passed in (DefaultFormatSettings()
// by default).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/currency.h"
#include "platform/core/date_time.h"
#include "platform/core/exceptions.h"
#include "platform/core/format_settings.h"

namespace norvik {

class EVariantError : public Exception {
 public:
  using Exception::Exception;
};
// "Could not convert variant of type (%s) into type (%s)".
class EVariantTypeCastError : public EVariantError {
 public:
  using EVariantError::EVariantError;
};
// "Arithmetic overflow converting variant of type (%s) into type (%s)".
class EVariantOverflowError : public EVariantError {
 public:
  using EVariantError::EVariantError;
};
// "Variant or safe array index out of bounds" and array misuse.
class EVariantBadIndexError : public EVariantError {
 public:
  using EVariantError::EVariantError;
};

enum class TVarType {
  Empty,    // varEmpty: Unassigned
  Null,     // varNull
  Integer,  // varInteger
  Int64,    // varInt64
  Double,   // varDouble
  Currency, // varCurrency
  Date,     // varDate
  String,   // varString
  Boolean,  // varBoolean
  Array,    // varArray or varVariant
};

// The library's type names as its messages print them: "Empty", "Null",
// "Integer", "Int64", "Double", "Currency", "Date", "String", "Boolean", "Array".
const char* VarTypeName(TVarType type);

enum class TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };

class Variant {
 public:
  Variant() = default;  // Unassigned
  Variant(int value);
  Variant(long value);       // Integer when it fits 32 bits, else Int64
  Variant(long long value);  // same
  Variant(unsigned value);   // Integer when it fits 31 bits, else Int64
  Variant(unsigned long value);  // EVariantOverflowError past the Int64 range
  Variant(double value);
  Variant(Currency value);
  Variant(bool value);
  Variant(const char* value);
  Variant(std::string value);
  Variant(std::string_view value);

  static Variant Null();
  static Variant Unassigned() { return Variant(); }
  static Variant FromDate(TDateTime value);
  static Variant FromInt64(std::int64_t value);  // always of kind Int64
  static Variant FromArray(std::vector<Variant> items);

  TVarType VarType() const { return type_; }
  bool IsNull() const { return type_ == TVarType::Null; }
  bool IsEmpty() const { return type_ == TVarType::Empty; }
  bool IsArray() const { return type_ == TVarType::Array; }
  // Integer, Int64, Double, Currency and Boolean (as the library: not Date, not String).
  bool IsNumeric() const;
  bool IsOrdinal() const;  // Integer, Int64, Boolean
  bool IsFloat() const;    // Double, Currency
  bool IsStr() const { return type_ == TVarType::String; }

  // Conversions (see the header comment for the errors).
  std::string AsString(const TFormatSettings& fs = DefaultFormatSettings()) const;
  int AsInteger(const TFormatSettings& fs = DefaultFormatSettings()) const;
  std::int64_t AsInt64(const TFormatSettings& fs = DefaultFormatSettings()) const;
  double AsFloat(const TFormatSettings& fs = DefaultFormatSettings()) const;
  Currency AsCurrency(const TFormatSettings& fs = DefaultFormatSettings()) const;
  bool AsBoolean(const TFormatSettings& fs = DefaultFormatSettings()) const;
  TDateTime AsDateTime(const TFormatSettings& fs = DefaultFormatSettings()) const;

  // Array access; EVariantBadIndexError when not an array or out of bounds.
  int ArrayLowBound() const;
  int ArrayHighBound() const;
  const Variant& operator[](int index) const;
  Variant& operator[](int index);
  const std::vector<Variant>& Items() const;

  // The library's "=" with its loose Null rules: Null = Null, Null <> anything
  // else; a string against a number compares as numbers; strings compare by bytes
  // (case-sensitive). Arrays compare element by element.
  friend bool operator==(const Variant& a, const Variant& b);

 private:
  TVarType type_ = TVarType::Empty;
  std::int64_t int_ = 0;     // Integer, Int64, Boolean (0/1), Currency raw
  double float_ = 0;         // Double, Date
  std::string str_;
  std::vector<Variant> items_;
};

bool VarIsNull(const Variant& v);
bool VarIsEmpty(const Variant& v);
// Null, Unassigned or an empty string.
bool VarIsClear(const Variant& v);
bool VarIsArray(const Variant& v);
bool VarIsNumeric(const Variant& v);
bool VarIsStr(const Variant& v);
TVarType VarType(const Variant& v);
Variant VarArrayOf(std::vector<Variant> items);
int VarArrayLowBound(const Variant& v, int dim = 1);
int VarArrayHighBound(const Variant& v, int dim = 1);
// Null and Unassigned give ""; everything else as Variant::AsString.
std::string VarToStr(const Variant& v, const TFormatSettings& fs = DefaultFormatSettings());
std::string VarToStrDef(const Variant& v, std::string_view defaultValue,
                        const TFormatSettings& fs = DefaultFormatSettings());
// Null is less than any other value and equal to Null; Unassigned reads as 0
// or ""; numbers compare as numbers, strings by bytes, a string against a
// number as numbers (EVariantTypeCastError when the string is not one);
// booleans as numbers (True = -1). Arrays: vrNotEqual unless equal.
TVariantRelationship VarCompareValue(const Variant& a, const Variant& b,
                                     const TFormatSettings& fs = DefaultFormatSettings());
bool VarSameValue(const Variant& a, const Variant& b);
// The variant converted to another kind (VarAsType); raises like the As... readers.
Variant VarAsType(const Variant& v, TVarType type,
                  const TFormatSettings& fs = DefaultFormatSettings());

}  // namespace norvik
