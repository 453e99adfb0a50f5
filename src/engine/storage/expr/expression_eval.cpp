#include "engine/storage/expr/expression_eval.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/storage/bcd.h"
#include "engine/storage/engine_error_codes.h"
#include "engine/storage/engine_errors.h"
#include "engine/storage/expr/compiled_condition.h"
#include "engine/storage/expr/constant_list.h"
#include "engine/storage/expr/expression_values.h"
#include "engine/storage/expr/operator_chain.h"
#include "engine/storage/expr/sql_functions.h"
#include "engine/storage/field_types.h"
#include "engine/storage/like_pattern.h"
#include "engine/storage/locale_text.h"
#include "engine/storage/value_conversion.h"
#include "platform/core/exceptions.h"

namespace norvik {

namespace {

// Rounds Numerator / Denominator half away from zero.
std::int64_t DivideRounded(__int128 Numerator, __int128 Denominator) {
  if (Denominator < 0) {
    Numerator = -Numerator;
    Denominator = -Denominator;
  }
  const __int128 Half = Denominator / 2;
  const __int128 Quotient =
      Numerator >= 0 ? (Numerator + Half) / Denominator : -((-Numerator + Half) / Denominator);
  return static_cast<std::int64_t>(Quotient);
}

void StoreBcd(TExpToken* Result, __int128 Units, std::uint8_t Scale) {
  Result->DataType = kFieldBcd;
  Result->Scale = Scale;
  Result->IsNull = 0;
  try {
    if (Units > INT64_MAX || Units < INT64_MIN) throw ERangeError("BCD overflow");
    WriteValue<std::int64_t>(
        Result, CurrencyToBcdComp(Scale, Currency::FromRaw(static_cast<std::int64_t>(Units))));
  } catch (const Exception&) {
    SetNullResult(Result);  // a value the stored form cannot hold
  }
}

// ---- Comparison -------------------------------------------------------------

}  // namespace

bool ApplyOrder(std::uint8_t Operator, int Order) {
  switch (Operator) {
    case kOpEqual:
      return Order == 0;
    case kOpNotEqual:
      return Order != 0;
    case kOpGreater:
      return Order > 0;
    case kOpLess:
      return Order < 0;
    case kOpGreaterEqual:
      return Order >= 0;
    default:
      return Order <= 0;
  }
}

namespace {

template <typename T>
int Order(T A, T B) {
  return A < B ? -1 : (B < A ? 1 : 0);
}

// Milliseconds of a date or timestamp, for comparing the two.
double DateMilliseconds(const TExpToken* Value) {
  if (Value->DataType == kFieldDate) {
    return static_cast<double>(ReadValue<std::int32_t>(Value)) * kMSecsPerDay;
  }
  return ReadValue<double>(Value);
}

// -2 when the two values have no order between them.
int CompareValues(const TExpToken* L, const TExpToken* R, const TEvaluationContext& Context) {
  if (IsTextValue(L) && IsTextValue(R)) {
    return CompareStrLocale(Context.LanguageId, Context.SortId, L->AsText(), false, 0, R->AsText());
  }
  const std::uint8_t LT = L->DataType, RT = R->DataType;
  if (IsNumericType(LT) && IsNumericType(RT)) {
    if (LT == kFieldBcd || RT == kFieldBcd) {
      if (LT == kFieldFloat || RT == kFieldFloat) {
        const double A =
            LT == kFieldBcd ? static_cast<double>(CurrencyUnits(L)) : FloatValue(L) * 1e4;
        const double B =
            RT == kFieldBcd ? static_cast<double>(CurrencyUnits(R)) : FloatValue(R) * 1e4;
        return Order(A, B);
      }
      const __int128 A = LT == kFieldBcd ? CurrencyUnits(L) : __int128{IntegerValue(L)} * 10000;
      const __int128 B = RT == kFieldBcd ? CurrencyUnits(R) : __int128{IntegerValue(R)} * 10000;
      return Order(A, B);
    }
    if (LT == kFieldFloat || RT == kFieldFloat) return Order(FloatValue(L), FloatValue(R));
    return Order(IntegerValue(L), IntegerValue(R));
  }
  if ((LT == kFieldDate || LT == kFieldTimeStamp) && (RT == kFieldDate || RT == kFieldTimeStamp)) {
    if (LT == kFieldDate && RT == kFieldDate) return Order(IntegerValue(L), IntegerValue(R));
    return Order(DateMilliseconds(L), DateMilliseconds(R));
  }
  if (LT == kFieldTime && RT == kFieldTime) return Order(IntegerValue(L), IntegerValue(R));
  if (LT == kFieldBoolean && RT == kFieldBoolean) {
    return Order(IntegerValue(L) != 0, IntegerValue(R) != 0);
  }
  if ((LT == kFieldBytes || LT == kFieldVarBytes) && LT == RT) {
    // Bytes compare over their size; a shorter value counts as padded with zeros.
    const std::int32_t Size = std::max(L->DataSize, R->DataSize);
    for (std::int32_t I = 0; I < Size; ++I) {
      const std::uint8_t A = I < L->DataSize && I < L->DataCapacity ? L->Data[I] : 0;
      const std::uint8_t B = I < R->DataSize && I < R->DataCapacity ? R->Data[I] : 0;
      if (A != B) return A < B ? -1 : 1;
    }
    return 0;
  }
  return -2;
}

bool Compare(std::uint8_t Operator, const TExpToken* L, const TExpToken* R,
             const TEvaluationContext& Context) {
  const bool Text = IsTextValue(L) && IsTextValue(R);
  if (Operator == kOpEqual || Operator == kOpNotEqual) {
    const bool Equal = Operator == kOpEqual;
    if (L->IsNull && R->IsNull) return Equal;
    if (L->IsNull || R->IsNull) return !Equal;
  } else if (!Text) {
    if (L->IsNull != R->IsNull) return false;
    if (L->IsNull) return Operator == kOpGreaterEqual || Operator == kOpLessEqual;
  }
  const int Result = CompareValues(L, R, Context);
  if (Result == -2) return false;  // no order between these types
  return ApplyOrder(Operator, Result);
}

bool CompareWithOptions(const TExpToken* Node, const TExpToken* L, const TExpToken* R,
                        const TEvaluationContext& Context) {
  const bool Equal = Node->Operator == kOpEqual;
  if (L->IsNull && R->IsNull) return Equal;
  if (L->IsNull || R->IsNull) return !Equal;
  const int Order =
      CompareStrLocale(Context.LanguageId, Context.SortId, L->AsText(), Node->CaseInsensitive != 0,
                       static_cast<std::size_t>(std::max(0, Node->PartialLength)), R->AsText());
  return Equal ? Order == 0 : Order != 0;
}

// ---- Arithmetic -------------------------------------------------------------

void StoreInteger(TExpToken* Result, std::uint8_t Type, std::int64_t Value) {
  Result->DataType = Type;
  const auto Wrapped = static_cast<std::int32_t>(static_cast<std::uint32_t>(Value));
  switch (Type) {
    case kFieldSmallInt:
      WriteValue<std::int16_t>(Result, static_cast<std::int16_t>(Wrapped));
      break;
    case kFieldWord:
      WriteValue<std::uint16_t>(Result, static_cast<std::uint16_t>(Wrapped));
      break;
    default:
      WriteValue<std::int32_t>(Result, Wrapped);
      break;
  }
}

void StoreFloat(TExpToken* Result, std::uint8_t Type, double Value) {
  Result->DataType = Type;
  WriteValue<double>(Result, Value);
}

[[noreturn]] void RaiseTextTooLong(const TEvaluationContext& Context) {
  RaiseEvaluationError(Context, "Result of concatenation is longer than " +
                                    std::to_string(kMaxTextResultSize) + " bytes");
}

void Concatenate(TExpToken* Result, const TExpToken* L, const TExpToken* R,
                 const TEvaluationContext& Context) {
  const std::string_view A = L->AsText();
  const std::string_view B = R->AsText();
  // The typed size is left size + right size - 1; a longer memo text still fits.
  const std::int64_t Size =
      std::max({std::int64_t{1}, std::int64_t{L->DataSize} + R->DataSize - 1,
                static_cast<std::int64_t>(A.size() + B.size() + 1)});
  if (Size > kMaxTextResultSize) {
    RaiseTextTooLong(Context);
  }
  Result->SetDataSize(static_cast<std::int32_t>(Size));
  std::memset(Result->Data, 0, static_cast<std::size_t>(Size));
  std::memcpy(Result->Data, A.data(), A.size());
  std::memcpy(Result->Data + A.size(), B.data(), B.size());
  Result->Scale = 0;
  Result->IsNull = 0;
}

void DateArithmetic(TExpToken* Result, std::uint8_t Operator, const TExpToken* L,
                    const TExpToken* R) {
  const std::uint8_t LT = L->DataType, RT = R->DataType;
  const bool Add = Operator == kOpAdd;
  if (Add && IsIntegerType(LT)) {  // n + date, n + time, n + timestamp
    DateArithmetic(Result, Operator, R, L);
    return;
  }
  const std::int64_t N = IsIntegerType(RT) ? IntegerValue(R) : 0;
  switch (LT) {
    case kFieldDate:
      if (RT == kFieldDate)
        return StoreInteger(Result, kFieldInteger, IntegerValue(L) - IntegerValue(R));
      return StoreInteger(Result, kFieldDate, Add ? IntegerValue(L) + N : IntegerValue(L) - N);
    case kFieldTime:
      if (RT == kFieldTime)
        return StoreInteger(Result, kFieldInteger, IntegerValue(L) - IntegerValue(R));
      return StoreInteger(Result, kFieldTime, Add ? IntegerValue(L) + N : IntegerValue(L) - N);
    default: {  // timestamp
      const double Stamp = ReadValue<double>(L);
      const double Day = std::floor(Stamp / kMSecsPerDay);
      // A stored value beyond every whole day number (or not a number) has
      // no difference: NULL.
      std::int64_t WholeDay = 0, Milliseconds = 0;
      if (RT == kFieldDate) {
        if (!DoubleToInt64(Day, WholeDay)) return SetNullResult(Result);
        return StoreInteger(Result, kFieldInteger, WholeDay - IntegerValue(R));
      }
      if (RT == kFieldTime) {
        if (!DoubleToInt64(Day, WholeDay) ||
            !DoubleToInt64(Stamp - Day * kMSecsPerDay, Milliseconds)) {
          return SetNullResult(Result);
        }
        return StoreInteger(Result, kFieldInteger, Milliseconds - IntegerValue(R));
      }
      if (RT == kFieldTimeStamp)
        return StoreFloat(Result, kFieldFloat, Stamp - ReadValue<double>(R));
      const double Days = static_cast<double>(Add ? N : -N) * kMSecsPerDay;
      return StoreFloat(Result, kFieldTimeStamp, Stamp + Days);
    }
  }
}

void BcdArithmetic(TExpToken* Result, std::uint8_t Operator, const TExpToken* L,
                   const TExpToken* R) {
  const bool LeftBcd = L->DataType == kFieldBcd;
  const bool RightBcd = R->DataType == kFieldBcd;
  const std::uint8_t Scale = LeftBcd ? L->Scale : R->Scale;
  const __int128 A = LeftBcd ? __int128{CurrencyUnits(L)} : __int128{IntegerValue(L)};
  const __int128 B = RightBcd ? __int128{CurrencyUnits(R)} : __int128{IntegerValue(R)};
  switch (Operator) {
    case kOpAdd:
    case kOpSubtract: {
      const __int128 X = LeftBcd ? A : A * 10000;
      const __int128 Y = RightBcd ? B : B * 10000;
      return StoreBcd(Result, Operator == kOpAdd ? X + Y : X - Y, Scale);
    }
    case kOpMultiply:
      if (LeftBcd && RightBcd) return StoreBcd(Result, DivideRounded(A * B, 10000), Scale);
      return StoreBcd(Result, A * B, Scale);
    default:  // divide; a zero divisor was handled by the caller
      if (LeftBcd && RightBcd) return StoreBcd(Result, DivideRounded(A * 10000, B), Scale);
      if (LeftBcd) return StoreBcd(Result, DivideRounded(A, B), Scale);
      return StoreBcd(Result, DivideRounded(A * 100000000, B), Scale);
  }
}

bool IsZero(const TExpToken* Value) {
  switch (Value->DataType) {
    case kFieldFloat:
      return ReadValue<double>(Value) == 0.0;
    case kFieldBcd:
      return ReadValue<std::int64_t>(Value) == 0 || CurrencyUnits(Value) == 0;
    default:
      return IntegerValue(Value) == 0;
  }
}

void Arithmetic(TExpToken* Result, std::uint8_t Operator, const TExpToken* L, const TExpToken* R,
                const TEvaluationContext& Context) {
  if (Operator == kOpAdd && IsTextValue(L) && IsTextValue(R)) {
    return Concatenate(Result, L, R, Context);
  }
  if (L->IsNull || R->IsNull) return SetNullResult(Result);
  Result->IsNull = 0;
  const std::uint8_t LT = L->DataType, RT = R->DataType;
  if (IsDateLikeType(LT) || IsDateLikeType(RT)) return DateArithmetic(Result, Operator, L, R);
  if (Operator == kOpDivide && IsZero(R)) return SetNullResult(Result);
  if (LT == kFieldFloat || RT == kFieldFloat) {
    const double A = FloatValue(L), B = FloatValue(R);
    double Value = 0;
    switch (Operator) {
      case kOpAdd:
        Value = A + B;
        break;
      case kOpSubtract:
        Value = A - B;
        break;
      case kOpMultiply:
        Value = A * B;
        break;
      default:
        Value = A / B;
        break;
    }
    return StoreFloat(Result, kFieldFloat, Value);
  }
  if (LT == kFieldBcd || RT == kFieldBcd) return BcdArithmetic(Result, Operator, L, R);
  const std::int64_t A = IntegerValue(L), B = IntegerValue(R);
  const auto UA = static_cast<std::uint32_t>(A), UB = static_cast<std::uint32_t>(B);
  const std::uint8_t Type = Result->DataType == kFieldWord ? kFieldWord : kFieldInteger;
  switch (Operator) {
    case kOpAdd:
      return StoreInteger(Result, Type, UA + UB);
    case kOpSubtract:
      return StoreInteger(Result, Type, UA - UB);
    case kOpMultiply:
      return StoreInteger(Result, Type, UA * UB);
    default:
      return StoreFloat(Result, kFieldFloat, static_cast<double>(A) / static_cast<double>(B));
  }
}

void Negate(TExpToken* Result, const TExpToken* Operand) {
  if (Operand->IsNull) return SetNullResult(Result);
  Result->IsNull = 0;
  switch (Operand->DataType) {
    case kFieldFloat:
    case kFieldTimeStamp:
      return StoreFloat(Result, Operand->DataType, -ReadValue<double>(Operand));
    case kFieldBcd:
      return StoreBcd(Result, -__int128{CurrencyUnits(Operand)}, Operand->Scale);
    default:
      return StoreInteger(Result, Operand->DataType, -IntegerValue(Operand));
  }
}

bool PredicateValue(const TExpToken* Node, const std::uint8_t* Record,
                    const TEvaluationContext& Context) {
  bool Value = false;
  bool Negated = false;
  switch (Node->Operator) {
    case kOpNotLike:
      Negated = true;
      [[fallthrough]];
    case kOpLike: {
      TOperandValue Left(Node->Left, Record, Context);
      TOperandValue Pattern(Node->Right, Record, Context);
      Value =
          !Left->IsNull && !Pattern->IsNull &&
          MatchesLikePattern(Context.LanguageId, Context.SortId, Left->AsText(), Pattern->AsText());
      break;
    }
    case kOpNotInList:
      Negated = true;
      [[fallthrough]];
    case kOpInList: {
      TOperandValue Left(Node->Left, Record, Context);
      if (Node->Compiled != nullptr) {
        const TCompiledTruth Truth = CompiledInListTruth(Node, Left.get(), Context);
        if (Truth != TCompiledTruth::Declined) {
          Value = Truth == TCompiledTruth::True;
          break;
        }
      }
      for (const TExpToken* Element = Node->Right; Element && !Value; Element = Element->Next) {
        if (Element->Kind == kTokenConstantList) {
          // A constant is its own value.
          ForEachCompactValue(*Element->List, [&](const TExpToken& Item) {
            Value = Compare(kOpEqual, Left.get(), &Item, Context);
            return !Value;
          });
          continue;
        }
        TOperandValue Item(Element, Record, Context);
        Value = Compare(kOpEqual, Left.get(), Item.get(), Context);
      }
      break;
    }
    case kOpNotInSelect:
      Negated = true;
      [[fallthrough]];
    case kOpInSelect: {
      TOperandValue Left(Node->Left, Record, Context);
      TOperandValue Operand(Node->Right, Record, Context);
      Value = Context.SubSelects != nullptr &&
              Context.SubSelects->SubSelectContains(*Node->Right, *Left.get());
      break;
    }
    case kOpNotBetween:
      Negated = true;
      [[fallthrough]];
    default: {  // BETWEEN
      TOperandValue Left(Node->Left, Record, Context);
      const TExpToken* Lower = Node->Right;
      {
        TOperandValue Bound(Lower, Record, Context);
        Value = Compare(kOpGreaterEqual, Left.get(), Bound.get(), Context);
      }
      if (Value && Lower && Lower->Next) {
        TOperandValue Bound(Lower->Next, Record, Context);
        Value = Compare(kOpLessEqual, Left.get(), Bound.get(), Context);
      }
      break;
    }
  }
  return Negated ? !Value : Value;
}

bool IsLogicalLink(const TExpToken* Node) {
  return Node != nullptr && Node->Kind == kTokenBinary &&
         (Node->Operator == kOpAnd || Node->Operator == kOpOr);
}

bool IsValueLink(const TExpToken* Node) {
  return Node != nullptr && (Node->Kind == kTokenBinary || Node->Kind == kTokenStringCompare) &&
         !IsLogicalLink(Node);
}

bool CompareOperands(const TExpToken* Node, const TExpToken* Left, const TExpToken* Right,
                     const TEvaluationContext& Context) {
  if (Node->Kind == kTokenStringCompare && IsTextValue(Left)) {
    return CompareWithOptions(Node, Left, Right, Context);
  }
  return Compare(Node->Operator, Left, Right, Context);
}

// A comparison whose left operand is no chain of comparisons or arithmetic.
bool IsPlainComparison(const TExpToken* Node) {
  return (Node->Kind == kTokenBinary || Node->Kind == kTokenStringCompare) &&
         Node->Operator >= kOpEqual && Node->Operator <= kOpLessEqual && !IsValueLink(Node->Left);
}

// The nodes whose value is a boolean and never NULL: plain comparisons,
// predicates and NOT.
bool NeverNullTruth(const TExpToken* Node) {
  return Node != nullptr && (IsPlainComparison(Node) || Node->Kind == kTokenPredicate ||
                             (Node->Kind == kTokenUnary && Node->Operator == kOpNot));
}

bool IsTrue(const TExpToken* Node, const std::uint8_t* Record, const TEvaluationContext& Context);

// The truth of a chain of AND and OR (a AND b AND c is ((a AND b) AND c)),
// down the left operands without recursing. Each right operand is evaluated
// first; when it decides its node, the left side is not evaluated.
bool LogicalChainTruth(const TExpToken* Node, const std::uint8_t* Record,
                       const TEvaluationContext& Context) {
  for (const TExpToken* Link = Node;; Link = Link->Left) {
    const bool Right = IsTrue(Link->Right, Record, Context);
    if (Right != (Link->Operator == kOpAnd)) return Right;
    if (!IsLogicalLink(Link->Left)) return IsTrue(Link->Left, Record, Context);
  }
}

// Whether a node's value is true (NULL is not), without a value token for the
// conditions that need none: comparisons of plain operands, predicates, NOT,
// AND and OR.
// The truth of a compiled chain, or of the chain walked term by term.
[[gnu::noinline]] bool ChainTruth(const TExpToken* Node, const std::uint8_t* Record,
                                  const TEvaluationContext& Context) {
  if (Node->Compiled != nullptr) {
    const TCompiledTruth Truth = CompiledChainTruth(Node, Record, Context);
    if (Truth != TCompiledTruth::Declined) return Truth == TCompiledTruth::True;
  }
  return LogicalChainTruth(Node, Record, Context);
}

[[gnu::noinline]] bool ComparisonTruth(const TExpToken* Node, const std::uint8_t* Record,
                                       const TEvaluationContext& Context) {
  TOperandValue Left(Node->Left, Record, Context);
  TOperandValue Right(Node->Right, Record, Context);
  return CompareOperands(Node, Left.get(), Right.get(), Context);
}

[[gnu::noinline]] bool ValueTruth(const TExpToken* Node, const std::uint8_t* Record,
                                  const TEvaluationContext& Context) {
  TOperandValue Value(Node, Record, Context);
  return IsTrueValue(Value.get());
}

// Nested NOTs recurse here: the locals of the other cases live in the
// functions it calls.
bool IsTrue(const TExpToken* Node, const std::uint8_t* Record, const TEvaluationContext& Context) {
  if (Node != nullptr) {
    if (IsLogicalLink(Node)) return ChainTruth(Node, Record, Context);
    if (IsPlainComparison(Node)) return ComparisonTruth(Node, Record, Context);
    if (Node->Kind == kTokenPredicate) return PredicateValue(Node, Record, Context);
    if (Node->Kind == kTokenUnary && Node->Operator == kOpNot) {
      return !IsTrue(Node->Left, Record, Context);
    }
  }
  return ValueTruth(Node, Record, Context);
}

// AND and OR at the top of a tree: as LogicalChainTruth, except that the top
// node passes the deciding value on as it is (a NULL stays NULL); below it a
// node's value is only asked whether it is true.
void EvaluateLogicalChain(TExpToken* Result, const TExpToken* Node, const std::uint8_t* Record,
                          const TEvaluationContext& Context) {
  if (Node->Compiled != nullptr) {
    // Every term of a compiled chain is a comparison: the value is its truth.
    const TCompiledTruth Truth = CompiledChainTruth(Node, Record, Context);
    if (Truth != TCompiledTruth::Declined) return SetBooleanResult(Result, Truth == TCompiledTruth::True);
  }
  const bool And = Node->Operator == kOpAnd;
  if (NeverNullTruth(Node->Right)) {
    // The deciding value would be a boolean: its truth is the value.
    const bool Right = IsTrue(Node->Right, Record, Context);
    if (Right != And) return WriteValue<std::uint16_t>(Result, NormalizeBoolean(Right ? 1 : 0));
  } else {
    TOperandValue Right(Node->Right, Record, Context);
    if (IsTrueValue(Right.get()) != And) return CopyValue(Result, Right.get());
  }
  SetBooleanResult(Result, IsTrue(Node->Left, Record, Context));
}

// The value of one comparison or arithmetic node from its operands' values.
void ApplyBinary(TExpToken* Result, const TExpToken* Node, const TExpToken* Left,
                 const TExpToken* Right, const TEvaluationContext& Context) {
  if (Node->Kind == kTokenStringCompare && IsTextValue(Left)) {
    return SetBooleanResult(Result, CompareWithOptions(Node, Left, Right, Context));
  }
  if (Node->Operator >= kOpEqual && Node->Operator <= kOpLessEqual) {
    return SetBooleanResult(Result, Compare(Node->Operator, Left, Right, Context));
  }
  return Arithmetic(Result, Node->Operator, Left, Right, Context);
}

// The nodes of a chain from its top down; short chains need no allocation.
class TChainNodes {
 public:
  void Push(const TExpToken* Node) {
    if (Count < std::size(Inline)) {
      Inline[Count] = Node;
    } else {
      More.push_back(Node);
    }
    ++Count;
  }
  // Pushes Top and the nodes down its left operands for which Follows holds;
  // returns the lowest of them.
  const TExpToken* PushDown(const TExpToken* Top, bool (*Follows)(const TExpToken*)) {
    Push(Top);
    while (Follows(Top->Left)) {
      Top = Top->Left;
      Push(Top);
    }
    return Top;
  }
  std::size_t Size() const { return Count; }
  const TExpToken* operator[](std::size_t Index) const {
    return Index < std::size(Inline) ? Inline[Index] : More[Index - std::size(Inline)];
  }

 private:
  const TExpToken* Inline[16] = {};
  std::vector<const TExpToken*> More;
  std::size_t Count = 0;
};

// The text of a run of concatenations in a chain (a || b || c ...), built
// once: each step appends its right operand to one buffer instead of copying
// the text of every step below it, so a chain takes time and memory linear
// in its length. Size follows the typed size as Concatenate does.
class TTextRun {
 public:
  bool Active() const { return Link != nullptr; }
  // Whether Node, applied to the running value Left (or to the run when it
  // is active) and to Right, concatenates two texts.
  bool Continues(const TExpToken* Node, const TExpToken* Left, const TExpToken* Right) const {
    return Node->Kind == kTokenBinary && Node->Operator == kOpAdd &&
           IsTextValue(Active() ? Link : Left) && IsTextValue(Right);
  }
  void Append(const TExpToken* Node, const TExpToken* Left, const TExpToken* Right,
              const TEvaluationContext& Context) {
    if (!Active()) {
      Text.assign(Left->AsText());
      Size = Left->DataSize;
    }
    Link = Node;
    const std::string_view More = Right->AsText();
    Text.append(More);
    Size = std::max({std::int64_t{1}, Size + Right->DataSize - 1,
                     static_cast<std::int64_t>(Text.size() + 1)});
    if (Size > kMaxTextResultSize) {
      RaiseTextTooLong(Context);
    }
  }
  // The run's text as the value of its last node, in Result; ends the run.
  void StoreInto(TExpToken* Result) {
    Result->SetDataSize(static_cast<std::int32_t>(Size));
    std::memset(Result->Data, 0, static_cast<std::size_t>(Size));
    std::memcpy(Result->Data, Text.data(), Text.size());
    Result->Scale = 0;
    Result->IsNull = 0;
    Link = nullptr;
  }
  // The run's text in a value cell of its last node; ends the run.
  TExpToken* Take() {
    TTokenHolder Value(AcquireCopy(*Link));
    StoreInto(Value.get());
    Value->Kind = kTokenConstant;
    return Value.release();
  }

 private:
  const TExpToken* Link = nullptr;
  std::string Text;
  std::int64_t Size = 0;
};

// Comparisons and arithmetic, along the chain of them down the left operands
// (a + b - c is ((a + b) - c)) bottom-up without recursing: left operand, then
// right operand, at every node. Runs of concatenations are built once.
void EvaluateBinaryChain(TExpToken* Result, const TExpToken* Node, const std::uint8_t* Record,
                         const TEvaluationContext& Context) {
  if (Node->Compiled != nullptr && CompiledArithmeticValue(Result, Node, Record, Context)) return;
  TChainNodes Chain;
  const TExpToken* Bottom = Chain.PushDown(Node, IsValueLink);
  if (Node->Compiled == nullptr && Chain.Size() >= static_cast<std::size_t>(kCompileFromTerms)) {
    // A long chain is compiled (or marked as not fitting) the first time.
    CompileArithmeticChain(const_cast<TExpToken*>(Node));
    if (CompiledArithmeticValue(Result, Node, Record, Context)) return;
  }
  TTokenHolder Value(EvaluateExpression(Bottom->Left, Record, Context));
  TTextRun Run;
  for (std::size_t I = Chain.Size() - 1; I > 0; --I) {
    const TExpToken* Link = Chain[I];
    TOperandValue Right(Link->Right, Record, Context);
    if (Run.Continues(Link, Value.get(), Right.get())) {
      Run.Append(Link, Value.get(), Right.get(), Context);
      continue;
    }
    if (Run.Active()) Value.reset(Run.Take());
    TTokenHolder Next(AcquireCopy(*Link));
    ApplyBinary(Next.get(), Link, Value.get(), Right.get(), Context);
    Next->Kind = kTokenConstant;
    Value.reset(Next.release());
  }
  TOperandValue Right(Node->Right, Record, Context);
  if (Run.Continues(Node, Value.get(), Right.get())) {
    Run.Append(Node, Value.get(), Right.get(), Context);
    return Run.StoreInto(Result);
  }
  if (Run.Active()) Value.reset(Run.Take());
  ApplyBinary(Result, Node, Value.get(), Right.get(), Context);
}

// ---- Chain nodes ------------------------------------------------------------
//
// A chain node's value in one pass over its terms. Typing kept the node only
// where every step gives the same integer, float or text type from operands
// of the matching kinds; each pass below first checks that the values read
// are of the kinds typed and otherwise declines, and the chain is then
// computed step by step through Arithmetic as its binary links would be.

// A value of the kind a step of the chain's type takes as it was typed.
bool ChainValueFits(std::uint8_t ChainType, const TExpToken* Value) {
  switch (ChainType) {
    case kFieldInteger:
      return IsIntegerType(Value->DataType);
    case kFieldFloat:
      return IsIntegerType(Value->DataType) || Value->DataType == kFieldFloat;
    default:
      return Value->DataType == kFieldString;
  }
}

// A chain's number: NULL where an operand was, as every step after it is.
template <typename TStore>
void StoreChainNumber(TExpToken* Result, bool Null, const TStore& Store) {
  if (Null) return SetNullResult(Result);
  Result->IsNull = 0;
  Store();
}

// Integers wrap at 32 bits at every step, so the sum in any order is the
// steps' value: the constants' sum is made once, and a row adds its columns.
bool AddIntegerChain(TExpToken* Result, const TExpToken* Node, const std::uint8_t* Record,
                     const TEvaluationContext& Context) {
  const TOperatorChain& Chain = *Node->Chain;
  if (!Chain.IntegerConstants()) return false;
  TOperandValue First(Node->Left, Record, Context);
  if (!ChainValueFits(kFieldInteger, First.get())) return false;
  bool Null = First->IsNull != 0;
  auto Sum = static_cast<std::uint32_t>(IntegerValue(First.get())) + Chain.IntegerSum();
  const TExpToken* Operand = Node->Right;
  for (const TOperatorChain::TSpelling Spelling : Chain.OperandSpellings()) {
    TOperandValue Value(Operand, Record, Context);
    if (!ChainValueFits(kFieldInteger, Value.get())) return false;
    Null = Null || Value->IsNull != 0;
    const auto Term = static_cast<std::uint32_t>(IntegerValue(Value.get()));
    Sum = Spelling == TOperatorChain::TSpelling::Minus ? Sum - Term : Sum + Term;
    Operand = Operand->Next;
  }
  StoreChainNumber(Result, Null, [&] { StoreInteger(Result, kFieldInteger, Sum); });
  return true;
}

// Floats round at every step: the terms are added in their order, a step a
// term, once one of the first two operands is a float as typed.
bool AddFloatChain(TExpToken* Result, const TExpToken* Node, const std::uint8_t* Record,
                   const TEvaluationContext& Context) {
  const TOperatorChain& Chain = *Node->Chain;
  TOperandValue First(Node->Left, Record, Context);
  if (First->DataType != Node->Left->DataType || !ChainValueFits(kFieldFloat, First.get())) {
    return false;
  }
  bool Null = First->IsNull != 0;
  bool Float = First->DataType == kFieldFloat;
  double Value = FloatValue(First.get());
  const TExpToken* Operand = Node->Right;
  std::size_t Constant = 0;
  for (std::size_t I = 0; I < Chain.Count(); ++I) {
    const TOperatorChain::TTerm& Term = Chain.Term(I);
    double Right = 0;
    if (Term.Operand) {
      TOperandValue Item(Operand, Record, Context);
      Operand = Operand->Next;
      if (!ChainValueFits(kFieldFloat, Item.get())) return false;
      Null = Null || Item->IsNull != 0;
      Float = Float || Item->DataType == kFieldFloat;
      Right = FloatValue(Item.get());
    } else {
      const TConstantList::TValueView Item = Chain.Constants().View(Constant++);
      if (Item.DataType == kFieldFloat) {
        std::memcpy(&Right, Item.Data, sizeof Right);
        Float = true;
      } else if (Item.DataType == kFieldInteger) {
        std::int32_t Integer = 0;
        std::memcpy(&Integer, Item.Data, sizeof Integer);
        Right = static_cast<double>(Integer);
      } else {
        return false;
      }
    }
    // The first step computes in integers unless one of its operands is a float.
    if (!Float) return false;
    Value = Term.Spelling == TOperatorChain::TSpelling::Minus ? Value - Right : Value + Right;
  }
  StoreChainNumber(Result, Null, [&] { StoreFloat(Result, kFieldFloat, Value); });
  return true;
}

// The text, written once into Result: room for the typed size first, then
// each piece appended. Each step's size follows Concatenate.
bool ConcatenateChain(TExpToken* Result, const TExpToken* Node, const std::uint8_t* Record,
                      const TEvaluationContext& Context) {
  const TOperatorChain& Chain = *Node->Chain;
  TOperandValue First(Node->Left, Record, Context);
  if (!ChainValueFits(kFieldString, First.get())) return false;
  if (Node->DataSize > kMaxTextResultSize) {
    RaiseTextTooLong(Context);
  }
  Result->EnsureCapacity(std::max<std::int32_t>(1, Node->DataSize));
  std::int64_t Size = First->DataSize;
  std::size_t Length = 0;
  const auto Append = [&](std::string_view Piece, std::int32_t PieceSize) {
    Size = std::max({std::int64_t{1}, Size + PieceSize - 1,
                     static_cast<std::int64_t>(Length + Piece.size() + 1)});
    if (Size > kMaxTextResultSize) {
      RaiseTextTooLong(Context);
    }
    Result->EnsureCapacity(static_cast<std::int32_t>(Length + Piece.size() + 1));
    if (!Piece.empty()) std::memcpy(Result->Data + Length, Piece.data(), Piece.size());
    Length += Piece.size();
  };
  {
    const std::string_view Text = First->AsText();
    Result->EnsureCapacity(static_cast<std::int32_t>(Text.size() + 1));
    std::memcpy(Result->Data, Text.data(), Text.size());
    Length = Text.size();
  }
  const TExpToken* Operand = Node->Right;
  std::size_t Constant = 0;
  for (std::size_t I = 0; I < Chain.Count(); ++I) {
    if (Chain.Term(I).Operand) {
      TOperandValue Item(Operand, Record, Context);
      Operand = Operand->Next;
      if (!ChainValueFits(kFieldString, Item.get())) return false;
      Append(Item->AsText(), Item->DataSize);
    } else {
      const TConstantList::TValueView Item = Chain.Constants().View(Constant++);
      if (Item.DataType != kFieldString) return false;
      const auto* Text = reinterpret_cast<const char*>(Item.Data);
      const std::size_t Bytes = Item.DataSize > 0 ? static_cast<std::size_t>(Item.DataSize) : 0;
      const void* Zero = std::memchr(Text, 0, Bytes);
      Append(std::string_view(Text, Zero ? static_cast<const char*>(Zero) - Text : Bytes),
             Item.DataSize);
    }
  }
  Result->SetDataSize(static_cast<std::int32_t>(Size));
  std::memset(Result->Data + Length, 0, static_cast<std::size_t>(Result->DataCapacity) - Length);
  Result->Scale = 0;
  Result->IsNull = 0;
  return true;
}

// The chain's steps one by one, as its binary links compute them; each
// step's value cell has the chain's type, as every link's has.
void FoldChain(TExpToken* Result, const TExpToken* Node, const std::uint8_t* Record,
               const TEvaluationContext& Context) {
  const TOperatorChain& Chain = *Node->Chain;
  TTokenHolder Value(EvaluateExpression(Node->Left, Record, Context));
  TTokenHolder Constant(AcquireToken());
  const TExpToken* Operand = Node->Right;
  std::size_t Constants = 0;
  for (std::size_t I = 0; I < Chain.Count(); ++I) {
    const TOperatorChain::TTerm& Term = Chain.Term(I);
    std::optional<TOperandValue> Item;
    const TExpToken* Right = Constant.get();
    if (Term.Operand) {
      Item.emplace(Operand, Record, Context);
      Operand = Operand->Next;
      Right = Item->get();
    } else {
      Chain.Constants().Load(Constants++, *Constant.get());
    }
    const std::uint8_t Operator = SpellingOperator(Term.Spelling);
    if (I + 1 == Chain.Count()) return Arithmetic(Result, Operator, Value.get(), Right, Context);
    TTokenHolder Next(AcquireValueCopy(*Node));
    Arithmetic(Next.get(), Operator, Value.get(), Right, Context);
    Next->Kind = kTokenConstant;
    Value.reset(Next.release());
  }
}

void EvaluateOperatorChain(TExpToken* Result, const TExpToken* Node, const std::uint8_t* Record,
                           const TEvaluationContext& Context) {
  bool Done = false;
  switch (Node->DataType) {
    case kFieldInteger:
      Done = AddIntegerChain(Result, Node, Record, Context);
      break;
    case kFieldFloat:
      Done = AddFloatChain(Result, Node, Record, Context);
      break;
    case kFieldString:
      Done = ConcatenateChain(Result, Node, Record, Context);
      break;
    default:
      break;
  }
  if (!Done) FoldChain(Result, Node, Record, Context);
}

// The types whose values are read by type alone, never as text or by name.
bool PlainValueType(std::uint8_t Type) {
  switch (Type) {
    case kFieldDate:
    case kFieldBoolean:
    case kFieldSmallInt:
    case kFieldInteger:
    case kFieldFloat:
    case kFieldBcd:
    case kFieldTime:
    case kFieldTimeStamp:
    case kFieldWord:
      return true;
    default:
      return false;
  }
}

// A node's value cell, for EvaluateInto. A number, date or boolean is read by
// its type and field: its value cell takes no copy of the node's texts.
TExpToken* NewValueCell(const TExpToken* Node) {
  return PlainValueType(Node->DataType) && !Node->NameFromString ? AcquireValueCopy(*Node)
                                                                 : AcquireCopy(*Node);
}

bool IsSign(const TExpToken* Node) {
  return Node != nullptr && Node->Kind == kTokenUnary && Node->Operator != kOpNot;
}

void ApplySign(TExpToken* Result, const TExpToken* Sign, const TExpToken* Operand) {
  if (Sign->Operator == kOpNegate) return Negate(Result, Operand);
  CopyValue(Result, Operand);
}

// NOT and its operand's truth; a sign or a plus sign and its operand's value.
// A run of signs (- - - x) is computed from its innermost operand outwards
// in a loop, each sign into a value cell of its own as EvaluateExpression
// would make it, so that the run's length needs no stack: typed trees may
// nest far deeper than the parser allows.
[[gnu::noinline]] void EvaluateUnary(TExpToken* Result, const TExpToken* Node,
                                     const std::uint8_t* Record,
                                     const TEvaluationContext& Context) {
  if (Node->Operator == kOpNot)
    return SetBooleanResult(Result, !IsTrue(Node->Left, Record, Context));
  TChainNodes Signs;
  const TExpToken* Bottom = Signs.PushDown(Node, IsSign);
  TOperandValue Operand(Bottom->Left, Record, Context);
  TTokenHolder Step;
  const TExpToken* Value = Operand.get();
  for (std::size_t I = Signs.Size() - 1; I > 0; --I) {
    const TExpToken* Sign = Signs[I];
    TTokenHolder Next(NewValueCell(Sign));
    ApplySign(Next.get(), Sign, Value);
    Next->Kind = kTokenConstant;
    Step.reset(Next.release());
    Value = Step.get();
  }
  ApplySign(Result, Node, Value);
}

// A column's or a sub-select's value, read by the context's reader.
[[gnu::noinline]] void ReadColumnValue(TExpToken* Result, const TExpToken* Node,
                                       const std::uint8_t* Record,
                                       const TEvaluationContext& Context) {
  if (Node->Kind == kTokenColumn && Context.Reader == nullptr) {
    if (Node->NameFromString) return;
    RaiseEngineError(kSqlError, {}, {}, {},
                     "Internal error: Column '" + Node->Name + "' specified illegally");
  }
  if (Context.Reader != nullptr) Context.Reader->ReadColumn(Record, *Result);
}

// Every level of a nested expression passes through here: the cases' locals
// live in the functions it calls, so that its stack frame stays small.
void EvaluateInto(TExpToken* Result, const TExpToken* Node, const std::uint8_t* Record,
                  const TEvaluationContext& Context) {
  switch (Node->Kind) {
    case kTokenUnary:
      return EvaluateUnary(Result, Node, Record, Context);
    case kTokenBinary:
    case kTokenStringCompare:
      if (IsLogicalLink(Node)) return EvaluateLogicalChain(Result, Node, Record, Context);
      return EvaluateBinaryChain(Result, Node, Record, Context);
    case kTokenOperatorChain:
      return EvaluateOperatorChain(Result, Node, Record, Context);
    case kTokenColumn:
    case kTokenSubSelect:
      return ReadColumnValue(Result, Node, Record, Context);
    case kTokenFunction:
      return EvaluateFunction(Result, Node, Record, Context);
    case kTokenPredicate:
      return SetBooleanResult(Result, PredicateValue(Node, Record, Context));
    default:
      return;
  }
}

// Ordinal of a number, date or timestamp for checking that a converted
// constant still has its value.
bool OrdinalOf(const TExpToken* Value, double& Ordinal) {
  if (IsNumericType(Value->DataType)) {
    Ordinal = FloatValue(Value);
    return true;
  }
  if (Value->DataType == kFieldDate || Value->DataType == kFieldTimeStamp) {
    Ordinal = DateMilliseconds(Value);
    return true;
  }
  return false;
}

bool IsNullConstant(const TExpToken* Node) {
  return Node != nullptr && Node->Kind == kTokenConstant && Node->DataType == 0 && Node->IsNull &&
         !Node->IsParameter;
}

bool IsComparison(std::uint8_t Operator) {
  return Operator >= kOpEqual && Operator <= kOpLessEqual;
}

bool OnlyPrefixPercent(std::string_view Pattern) {
  return Pattern.size() > 1 && Pattern.back() == '%' && Pattern.find('%') == Pattern.size() - 1 &&
         Pattern.find('_') == std::string_view::npos;
}

// The string constant under a comparison's right operand (itself or under a sign).
const TExpToken* RightStringConstant(const TExpToken* Right) {
  const TExpToken* Constant =
      Right->Kind == kTokenUnary && Right->Left != nullptr ? Right->Left : Right;
  if (Constant->Kind == kTokenConstant && Constant->DataType == kFieldString &&
      !Constant->IsParameter) {
    return Constant;
  }
  return nullptr;
}

// A copy of a node alone; a chain node's copy shares its terms.
TExpToken* CopyNodeOnly(const TExpToken* Node) {
  TExpToken* Copy = AcquireCopy(*Node);
  Copy->Chain = Node->Chain;
  return Copy;
}

// A copy of a string constant without its last character, made a string
// comparison with options.
TExpToken* PrefixConstant(const TExpToken* Constant, std::int32_t Length) {
  TExpToken* Copy = CopyNodeOnly(Constant);
  Copy->SetDataSize(Length + 1);
  Copy->Data[Length] = 0;
  return Copy;
}

}  // namespace

void RaiseEvaluationError(const TEvaluationContext& Context, const std::string& Message) {
  RaiseEngineError(Context.ErrorCode, Context.TableName, {}, {}, Message);
}

TExpToken* EvaluateExpression(const TExpToken* Node, const std::uint8_t* Record,
                              const TEvaluationContext& Context) {
  if (Node == nullptr) return nullptr;
  TTokenHolder Result(NewValueCell(Node));
  EvaluateInto(Result.get(), Node, Record, Context);
  Result->Kind = Node->Kind == kTokenSubSelect ? kTokenColumn : kTokenConstant;
  return Result.release();
}

TExpToken* EvaluateConstantAs(const TExpToken* TypeNode, const TExpToken* ConstantNode,
                              const TEvaluationContext& Context) {
  TEvaluationContext Constants = Context;
  Constants.Reader = nullptr;
  TExpToken* Value = EvaluateExpression(ConstantNode, nullptr, Constants);
  if (Value->IsNull || Value->DataType == kFieldString || Value->DataType == TypeNode->DataType) {
    return Value;
  }
  std::uint8_t Converted[16] = {};
  if (!ConvertConstantValue(Value->DataType,
                            std::span<const std::uint8_t>(Value->Data, Value->DataCapacity),
                            TypeNode->DataType, TypeNode->Scale, Converted)) {
    return Value;
  }
  TTokenHolder Candidate(AcquireToken());
  Candidate->Assign(*Value);
  Candidate->DataType = TypeNode->DataType;
  Candidate->SubType = TypeNode->SubType;
  Candidate->SetDataSize(TypeNode->DataSize);
  Candidate->Scale = TypeNode->Scale;
  std::memset(Candidate->Data, 0, static_cast<std::size_t>(Candidate->DataCapacity));
  std::memcpy(Candidate->Data, Converted,
              std::min<std::size_t>(sizeof Converted, Candidate->DataCapacity));
  // A constant that the column's type cannot hold exactly (2.5 against an
  // integer column) is compared by value instead, so >= and <= stay exact.
  double Before = 0, After = 0;
  if (OrdinalOf(Value, Before) && OrdinalOf(Candidate.get(), After) && Before != After) {
    return Value;
  }
  ReleaseToken(Value);
  return Candidate.release();
}

namespace {

// Fills Into with List's values, each converted to Target as
// EvaluateConstantAs converts one value token to a column of that type.
void ConvertListValues(const TConstantList& List, const TConstantList::TTargetType& Target,
                       TConstantList& Into) {
  // EvaluateConstantAs keeps a NULL, a text and a value of the column's own
  // type as it is: a list of such values is its own conversion, and shares
  // its values (and the set made of them).
  bool Unchanged = true;
  for (std::size_t I = 0; I < List.Count() && Unchanged; ++I) {
    const TConstantList::TValueView Item = List.View(I);
    Unchanged = Item.IsNull || Item.DataType == kFieldString || Item.DataType == Target.DataType;
  }
  if (Unchanged) {
    Into = List;
    return;
  }
  TTokenHolder TypeNode(AcquireToken());
  TypeNode->DataType = Target.DataType;
  TypeNode->SubType = Target.SubType;
  TypeNode->Scale = Target.Scale;
  TypeNode->SetTypedSize(Target.DataSize);
  const TEvaluationContext Constants{};
  Into.Reserve(List.Count(), List.ByteCount());
  TTokenHolder Value(AcquireToken());
  for (std::size_t I = 0; I < List.Count(); ++I) {
    List.Load(I, *Value.get());
    TTokenHolder Result(EvaluateConstantAs(TypeNode.get(), Value.get(), Constants));
    Into.Append(*Result.get());
  }
}

// A compact list's values, each converted as EvaluateConstantAs converts one
// value token, in a compact list again; the conversion is made once for the
// statement's list and shared by every filter built from it.
TExpToken* ConvertConstantList(const TExpToken* TypeNode, const TExpToken* ListNode) {
  TConstantList::TTargetType Target;
  Target.DataType = TypeNode->DataType;
  Target.SubType = TypeNode->SubType;
  Target.Scale = TypeNode->Scale;
  Target.DataSize = TypeNode->DataSize;
  return MakeConstantListNode(new TConstantList(ListNode->List->SharedConversion(Target, ConvertListValues)));
}

// The working copy's operands where a node is copied otherwise than by
// copying its operands' working copies: comparisons with constants,
// predicates and IF. False for the other nodes. LeftSource as for
// BuildFilterNode.
[[gnu::noinline]] bool CopySpecialOperands(const TExpToken* Node, TExpToken* Copy,
                                           const TEvaluationContext& Context, bool NoPartialCompare,
                                           bool CaseInsensitive, const TExpToken*& LeftSource) {
  const bool Binary = Node->Kind == kTokenBinary;

  if (Binary && (Node->Operator == kOpEqual || Node->Operator == kOpNotEqual) &&
      IsConstantOperand(Node->Right)) {
    if (const TExpToken* Constant = RightStringConstant(Node->Right)) {
      const std::string_view Text = Constant->AsText();
      const bool Star = !Text.empty() && Text.back() == '*';
      if (Star || CaseInsensitive) {
        Copy->Kind = kTokenStringCompare;
        Copy->CaseInsensitive = CaseInsensitive ? 1 : 0;
        Copy->PartialLength =
            Star && !NoPartialCompare ? static_cast<std::int32_t>(Text.size()) - 1 : 0;
        LeftSource = Node->Left;
        Copy->Right = Copy->PartialLength > 0 ? PrefixConstant(Constant, Copy->PartialLength)
                                              : CopyExpression(Node->Right);
        return true;
      }
    }
  }
  if (Binary && IsComparison(Node->Operator) && IsConstantOperand(Node->Right)) {
    LeftSource = Node->Left;
    Copy->Right = EvaluateConstantAs(Node->Left, Node->Right, Context);
    return true;
  }
  if (Node->Kind == kTokenPredicate) {
    LeftSource = Node->Left;
    const TExpToken* Pattern = Node->Right;
    switch (Node->Operator) {
      case kOpLike:
      case kOpNotLike:
        if (Pattern->Kind == kTokenConstant && Pattern->DataType == kFieldString &&
            !Pattern->IsNull && OnlyPrefixPercent(Pattern->AsText())) {
          Copy->Kind = kTokenStringCompare;
          Copy->Operator = Node->Operator == kOpLike ? kOpEqual : kOpNotEqual;
          Copy->PartialLength = static_cast<std::int32_t>(Pattern->AsText().size()) - 1;
          Copy->Right = PrefixConstant(Pattern, Copy->PartialLength);
        } else {
          Copy->Right = CopyExpression(Pattern);
        }
        return true;
      case kOpInList:
      case kOpNotInList:
      case kOpBetween:
      case kOpNotBetween: {
        TOperandList Values(Copy);
        for (const TExpToken* Element = Node->Right; Element; Element = Element->Next) {
          if (Element->Kind == kTokenConstantList) {
            Values.Append(ConvertConstantList(Node->Left, Element));
          } else {
            Values.Append(EvaluateConstantAs(Node->Left, Element, Context));
          }
        }
        if (Node->Operator == kOpInList || Node->Operator == kOpNotInList) {
          CompileInList(Copy, Context);
        }
        return true;
      }
      default:
        Copy->Right = CopyExpression(Node->Right);
        return true;
    }
  }
  if (Node->Kind == kTokenFunction && Node->Operator == kOpIf) {
    Copy->Left = CopyExpression(Node->Left);
    Copy->Right = CopyExpression(Node->Right);
    Copy->Third = CopyExpression(Node->Third);
    return true;
  }
  return false;
}

// The working copy of one node: everything but its left operand. When that
// operand is to be copied the same way, LeftSource names it, so that the
// caller can walk down long chains (a AND b AND ...) without recursing.
// Right operands nested in right operands recurse through here.
TExpToken* BuildFilterNode(const TExpToken* Node, const TEvaluationContext& Context,
                           bool NoPartialCompare, bool CaseInsensitive,
                           const TExpToken*& LeftSource) {
  LeftSource = nullptr;
  TTokenHolder Copy(CopyNodeOnly(Node));
  if (CopySpecialOperands(Node, Copy.get(), Context, NoPartialCompare, CaseInsensitive,
                          LeftSource)) {
    return Copy.release();
  }
  LeftSource = Node->Left;
  TOperandList Operands(Copy.get());
  for (const TExpToken* Element = Node->Right; Element; Element = Element->Next) {
    Operands.Append(BuildFilterTree(Element, Context, NoPartialCompare, CaseInsensitive));
  }
  Copy->Third = BuildFilterTree(Node->Third, Context, NoPartialCompare, CaseInsensitive);
  return Copy.release();
}

}  // namespace

TExpToken* BuildFilterTree(const TExpToken* Node, const TEvaluationContext& Context,
                           bool NoPartialCompare, bool CaseInsensitive) {
  if (Node == nullptr) return nullptr;
  const TExpToken* LeftSource = nullptr;
  TTokenHolder Root(
      BuildFilterNode(Node, Context, NoPartialCompare, CaseInsensitive, LeftSource));
  for (TExpToken* Target = Root.get(); LeftSource != nullptr; Target = Target->Left) {
    const TExpToken* Source = LeftSource;
    Target->Left = BuildFilterNode(Source, Context, NoPartialCompare, CaseInsensitive, LeftSource);
  }
  CompileLogicalChain(Root.get());
  return Root.release();
}

TExpToken* BuildFilterTreeFrom(TExpToken* Owned, const TEvaluationContext& Context,
                               bool NoPartialCompare, bool CaseInsensitive) {
  TTokenHolder Rest(Owned);
  TTokenHolder Root;
  for (TExpToken* Target = nullptr; Rest.get() != nullptr;) {
    TExpToken* Source = Rest.get();
    const TExpToken* LeftSource = nullptr;
    TExpToken* Built = BuildFilterNode(Source, Context, NoPartialCompare, CaseInsensitive, LeftSource);
    if (Target == nullptr) {
      Root.reset(Built);
    } else {
      Target->Left = Built;
    }
    Target = Built;
    // The source node is done; its left operand, still to be built, stays.
    TExpToken* Left = nullptr;
    if (LeftSource != nullptr) {
      Left = Source->Left;
      Source->Left = nullptr;
    }
    Rest.reset(Left);
  }
  CompileLogicalChain(Root.get());
  return Root.release();
}

namespace {

bool IsNullComparison(const TExpToken* Node) {
  return Node->Kind == kTokenBinary &&
         (Node->Operator == kOpEqual || Node->Operator == kOpNotEqual) &&
         (IsNullConstant(Node->Left) || IsNullConstant(Node->Right));
}

// A binary node whose operands have been processed: removed when both went,
// replaced by the survivor when one did.
bool CombineRemoved(TExpToken*& Node, bool LeftGone, bool RightGone) {
  if (LeftGone && RightGone) {
    ReleaseToken(Node);
    return true;
  }
  if (LeftGone || RightGone) {
    TExpToken* Survivor = LeftGone ? Node->Right : Node->Left;
    Survivor->Parent = Node->Parent;
    ReleaseToken(Node);
    Node = Survivor;
  }
  return false;
}

}  // namespace

bool RemoveNullComparisons(TExpToken*& Node) {
  if (Node == nullptr) return false;
  if (Node->Kind == kTokenBinary && !IsNullComparison(Node)) {
    // The binary nodes down the left operands (a chain of AND or OR) are
    // processed bottom-up from a list of their links, not by recursion.
    std::vector<TExpToken**> Chain{&Node};
    for (TExpToken* Left = Node->Left;
         Left != nullptr && Left->Kind == kTokenBinary && !IsNullComparison(Left);
         Left = Left->Left) {
      Chain.push_back(&(*Chain.back())->Left);
    }
    bool Gone = RemoveNullComparisons((*Chain.back())->Left);
    for (std::size_t I = Chain.size(); I-- > 0;) {
      TExpToken*& Link = *Chain[I];
      const bool RightGone = RemoveNullComparisons(Link->Right);
      Gone = CombineRemoved(Link, Gone, RightGone);
    }
    return Gone;
  }
  if (IsNullComparison(Node)) {
    FreeExpressionTree(Node);
    return true;
  }
  if (Node->Kind == kTokenUnary) {
    if (!RemoveNullComparisons(Node->Left)) return false;
    ReleaseToken(Node);
    return true;
  }
  if (Node->Kind == kTokenFunction && Node->Operator == kOpIf) {
    const bool A = RemoveNullComparisons(Node->Left);
    const bool B = RemoveNullComparisons(Node->Right);
    const bool C = RemoveNullComparisons(Node->Third);
    if (!A && !B && !C) return false;
    FreeExpressionTree(Node);
    return true;
  }
  return false;
}

TExpToken* CopyExpression(const TExpToken* Node) {
  if (Node == nullptr) return nullptr;
  // Right operands, list elements and third operands are copied by recursion;
  // left operands, down which long chains grow, in a loop.
  TTokenHolder Copy(CopyNodeOnly(Node));
  for (TExpToken* Target = Copy.get();; Target = Target->Left, Node = Node->Left) {
    TOperandList Operands(Target);
    for (const TExpToken* Element = Node->Right; Element; Element = Element->Next) {
      Operands.Append(CopyExpression(Element));
    }
    Target->Third = CopyExpression(Node->Third);
    if (Node->Left == nullptr) break;
    Target->Left = CopyNodeOnly(Node->Left);
  }
  return Copy.release();
}

bool ExpressionsEqual(const TExpToken* A, const TExpToken* B) {
  for (;; A = A->Left, B = B->Left) {
    if (A == nullptr || B == nullptr) return A == B;
    if (!A->SameAs(*B) || !ExpressionsEqual(A->Third, B->Third)) return false;
    const TExpToken* X = A->Right;
    const TExpToken* Y = B->Right;
    for (; X != nullptr && Y != nullptr; X = X->Next, Y = Y->Next) {
      if (!ExpressionsEqual(X, Y)) return false;
    }
    if (X != Y) return false;
  }
}

namespace {

// Walks the links through which the filter and SQL layers look for columns
// and aggregates: unary and binary operands, all three operands of IF, and the
// first operand of every other function and predicate.
template <typename Test>
bool AnyNode(const TExpToken* Node, const Test& Matches) {
  // Follows left operands in a loop, so long chains do not recurse.
  for (; Node != nullptr; Node = Node->Left) {
    if (Matches(Node)) return true;
    switch (Node->Kind) {
      case kTokenUnary:
      case kTokenPredicate:
        break;
      case kTokenBinary:
      case kTokenStringCompare:
        if (AnyNode(Node->Right, Matches)) return true;
        break;
      case kTokenOperatorChain:
        // Its operand list holds columns only; its constants are no nodes.
        for (const TExpToken* Operand = Node->Right; Operand != nullptr; Operand = Operand->Next) {
          if (Matches(Operand)) return true;
        }
        break;
      case kTokenFunction:
        if (Node->Operator == kOpIf &&
            (AnyNode(Node->Right, Matches) || AnyNode(Node->Third, Matches))) {
          return true;
        }
        break;
      default:
        return false;
    }
  }
  return false;
}

}  // namespace

bool ExpressionUsesField(const TExpToken* Node) {
  return AnyNode(Node, [](const TExpToken* N) { return N->Kind == kTokenColumn; });
}

bool ExpressionHasAggregate(const TExpToken* Node) {
  return AnyNode(Node, [](const TExpToken* N) {
    return N->Kind == kTokenFunction && N->Operator >= kOpSum && N->Operator <= kOpAvg;
  });
}

bool TopIsOr(const TExpToken* Node) {
  bool Negated = false;
  for (; Node != nullptr; Node = Node->Left) {
    if (Node->Kind == kTokenBinary) return (Node->Operator == kOpOr) != Negated;
    if (Node->Kind != kTokenUnary || Node->Operator != kOpNot) break;
    Negated = !Negated;
  }
  return Negated;  // anything else answers false, negated by each NOT above it
}

bool IsUnderNot(const TExpToken* Node) {
  // Up through the binary nodes above, in a loop: a chain may be long.
  while (Node != nullptr && Node->Kind == kTokenBinary) Node = Node->Parent;
  return Node != nullptr && Node->Kind == kTokenUnary && Node->Operator == kOpNot;
}

}  // namespace norvik
