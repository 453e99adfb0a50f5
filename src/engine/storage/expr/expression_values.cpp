/*
 * Turns the raw bytes of expression tokens into C++ numbers and back, choosing the byte width from
 * the token's type. Reads go through a helper that yields zero for a buffer too short, so a caller
 * that must tell NULL from zero looks at the null flag itself. Result writers set size, bytes and
 * null flag together. Operands are wrapped in a holder that either borrows a constant or owns an
 * evaluated token until scope ends.
 */
#include "engine/storage/expr/expression_values.h"

#include "engine/storage/bcd.h"
#include "engine/storage/expr/expression_eval.h"
#include "engine/storage/field_types.h"
#include "platform/core/exceptions.h"

namespace norvik {

// Word and boolean bytes are read unsigned, so the word 65535 stays 65535 instead of becoming -1.
// Types without a case, dates and times among them, are read as four signed bytes.
std::int64_t IntegerValue(const TExpToken* Value) {
  switch (Value->DataType) {
    case kFieldSmallInt:
      return ReadValue<std::int16_t>(Value);
    case kFieldWord:
    case kFieldBoolean:
      return ReadValue<std::uint16_t>(Value);
    default:
      return ReadValue<std::int32_t>(Value);
  }
}

double FloatValue(const TExpToken* Value) {
  switch (Value->DataType) {
    case kFieldFloat:
    case kFieldTimeStamp:
      return ReadValue<double>(Value);
    case kFieldBcd: {
      const auto Stored = ReadValue<std::int64_t>(Value);
      return Stored == 0 ? 0.0 : BcdCompToFloat(Stored);
    }
    default:
      return static_cast<double>(IntegerValue(Value));
  }
}

bool DoubleToInt64(double Value, std::int64_t& Result) {
  // -2^63 is exact as a double; 2^63 is the first value beyond the range.
  constexpr double Low = -9223372036854775808.0;
  constexpr double High = 9223372036854775808.0;
  // The test has to come before the cast, because converting an out-of-range double to an integer
  // is undefined in C++. On false, Result keeps its old value.
  if (!(Value >= Low && Value < High)) return false;  // NaN fails too
  Result = static_cast<std::int64_t>(Value);
  return true;
}

// A DECIMAL of 12.5 gives 125000.
std::int64_t CurrencyUnits(const TExpToken* Value) {
  const auto Stored = ReadValue<std::int64_t>(Value);
  if (Stored == 0) return 0;
  try {
    return BcdCompToCurrency(Stored).Raw();
  } catch (const Exception&) {
    return 0;
  }
}

bool IsTextValue(const TExpToken* Value) {
  return Value->DataType == kFieldString ||
         (Value->DataType == kFieldBlob && Value->SubType == kSubTypeMemo);
}

bool IsTrueValue(const TExpToken* Value) {
  return !Value->IsNull && ReadValue<std::uint16_t>(Value) != 0;
}

void SetBooleanResult(TExpToken* Result, bool Value) {
  Result->DataType = kFieldBoolean;
  Result->SubType = 0;
  Result->Scale = 0;
  WriteValue<std::uint16_t>(Result, NormalizeBoolean(Value ? 1 : 0));
}

void SetNullResult(TExpToken* Result) {
  Result->ClearData();
  Result->IsNull = 1;
}

// Type, subtype and scale of Result are left alone; the caller sets them.
void CopyValue(TExpToken* Result, const TExpToken* Source) {
  Result->SetDataSize(Source->DataSize);
  Result->EnsureCapacity(Source->DataCapacity);
  // The copy overwrites the buffer unless it is the longer one.
  if (Result->DataCapacity != Source->DataCapacity) Result->ClearData();
  if (Source->DataCapacity > 0) {
    std::memcpy(Result->Data, Source->Data, static_cast<std::size_t>(Source->DataCapacity));
  }
  Result->IsNull = Source->IsNull;
}

const TLanguageSettings& LanguageZeroSettings() {
  static const TLanguageSettings Settings = BuildLanguageSettings(0, 0);
  return Settings;
}

bool SameWordIgnoringCase(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (std::size_t I = 0; I < A.size(); ++I) {
    char X = A[I], Y = B[I];
    if (X >= 'a' && X <= 'z') X = static_cast<char>(X - 32);
    if (Y >= 'a' && Y <= 'z') Y = static_cast<char>(Y - 32);
    if (X != Y) return false;
  }
  return true;
}

// A constant is borrowed, so Node must outlive this object. Owned is declared before Value and
// thus initialized first, which the choice of Value relies on.
TOperandValue::TOperandValue(const TExpToken* Node, const std::uint8_t* Record,
                             const TEvaluationContext& Context)
    : Owned(Node != nullptr && Node->Kind == kTokenConstant ? nullptr
                                                           : EvaluateExpression(Node, Record, Context)),
      Value(Owned != nullptr ? Owned : Node) {}

}  // namespace norvik
