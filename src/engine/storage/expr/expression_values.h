#pragma once

// Reading and writing the values that expression tokens hold, shared by the
// evaluation of operators and of functions.

#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/storage/expr/exp_token.h"
#include "engine/storage/language_settings.h"

namespace norvik {

struct TEvaluationContext;

// The value bytes of a token read as T (zero when the token holds fewer bytes).
template <typename T>
T ReadValue(const TExpToken* Value) {
  T Result{};
  if (Value->Data != nullptr && Value->DataCapacity >= static_cast<std::int32_t>(sizeof(T))) {
    std::memcpy(&Result, Value->Data, sizeof(T));
  }
  return Result;
}

// Makes Value the token's value: its size, the rest of the buffer cleared, not NULL.
template <typename T>
void WriteValue(TExpToken* Result, T Value) {
  Result->SetDataSize(static_cast<std::int32_t>(sizeof(T)));
  Result->ClearData();
  std::memcpy(Result->Data, &Value, sizeof(T));
  Result->IsNull = 0;
}

// A smallint, integer, word, boolean, date or time value as an integer.
std::int64_t IntegerValue(const TExpToken* Value);
// A number (a DECIMAL read as its decimal value) or a timestamp as a float.
double FloatValue(const TExpToken* Value);
// A DECIMAL value in units of 1/10000 (0 when it does not fit a currency).
std::int64_t CurrencyUnits(const TExpToken* Value);
// Value as a whole number when it is finite and within the 64-bit range
// (the fraction dropped); false otherwise.
bool DoubleToInt64(double Value, std::int64_t& Result);
// A string or a BLOB that holds text.
bool IsTextValue(const TExpToken* Value);
// A nonzero boolean (NULL is false).
bool IsTrueValue(const TExpToken* Value);

void SetBooleanResult(TExpToken* Result, bool Value);
// Makes Result a NULL of its type: zero value bytes and IsNull.
void SetNullResult(TExpToken* Result);
// Copies the value of Source (bytes, size, null flag) into Result.
void CopyValue(TExpToken* Result, const TExpToken* Source);

// The language-0 settings used when a context names none.
const TLanguageSettings& LanguageZeroSettings();

// Equal ignoring the case of ASCII letters: keywords and function names.
bool SameWordIgnoringCase(std::string_view A, std::string_view B);

// The value of an operand, returned to the pool on every path. A constant
// operand is its own value: it is read in place instead of copied.
class TOperandValue {
 public:
  TOperandValue(const TExpToken* Node, const std::uint8_t* Record,
                const TEvaluationContext& Context);
  ~TOperandValue() { ReleaseToken(Owned); }
  TOperandValue(const TOperandValue&) = delete;
  TOperandValue& operator=(const TOperandValue&) = delete;
  const TExpToken* operator->() const { return Value; }
  const TExpToken* get() const { return Value; }

 private:
  TExpToken* Owned = nullptr;
  const TExpToken* Value = nullptr;
};

}  // namespace norvik
