/*
 * Function nodes of an expression tree are typed once and then evaluated for each record.
 * ResolveFunction types the operand first, and CheckFunction then tests it and fixes the node's
 * type, size and scale; IF is typed apart because it has three operands. EvaluateFunction picks a
 * helper by operator code, and the helpers fetch operand values through TOperandValue, which can
 * lead back here for nested calls. Typing has to come first, because evaluation writes into a copy
 * of the typed node and relies on its type, size and scale. Failed typing checks raise errors,
 * while several evaluation steps fall back to zero or to the operand's own value.
 */
#include "engine/storage/expr/sql_functions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <string>

#include "engine/storage/bcd.h"
#include "engine/storage/engine_errors.h"
#include "engine/storage/expr/expression_eval.h"
#include "engine/storage/expr/expression_values.h"
#include "engine/storage/field_types.h"
#include "engine/storage/locale_text.h"
#include "engine/storage/text_utils.h"
#include "engine/storage/value_conversion.h"
#include "platform/core/date_time.h"
#include "platform/core/exceptions.h"

namespace norvik {

namespace {

// Codes without a case give "AVG", so this is meant for aggregate codes only; CheckFunction calls
// it after its switch has selected one.
std::string AggregateName(std::uint8_t Code) {
  switch (Code) {
    case kOpSum:
      return "SUM";
    case kOpCount:
      return "COUNT";
    case kOpMin:
      return "MIN";
    case kOpMax:
      return "MAX";
    default:
      return "AVG";
  }
}

// Accepts a null pointer, so an absent optional argument can be passed straight in. Parameters are
// refused because callers read the value while typing.
bool IsIntegerConstant(const TExpToken* Node) {
  return Node != nullptr && Node->Kind == kTokenConstant && Node->DataType == kFieldInteger &&
         !Node->IsParameter && !Node->IsNull;
}

// The result of a text function: a memo when its text operand is one.
void SetTextResultType(TExpToken* Node, const TExpToken* Text) {
  // The data size is left alone: UPPER keeps its operand's size while SUBSTRING works out its own,
  // so each caller sets it after this call.
  if (Text->DataType == kFieldBlob) {
    Node->DataType = kFieldBlob;
    Node->SubType = kSubTypeMemo;
  } else {
    Node->DataType = kFieldString;
    Node->SubType = 0;
  }
  Node->Scale = 0;
}

void RequireText(const TTypingContext& Context, const TExpToken* Text, const std::string& Message) {
  if (!IsTextOperand(Text)) RaiseTypingError(Context, Message);
}

void RequireStringConstant(const TTypingContext& Context, const TExpToken* Node,
                           const std::string& Message) {
  if (!IsStringConstant(Node)) RaiseTypingError(Context, Message);
}

// The size of the longest string value (255 characters and the zero).
constexpr std::int64_t kLongestStringSize = 256;

// An integer constant of at least 1 (SUBSTRING start and length).
std::int32_t PositiveIntegerConstant(const TTypingContext& Context, const TExpToken* Node,
                                     const std::string& Argument) {
  const std::string Message =
      Argument + " argument of SUBSTRING function must be an integer constant";
  // This relies on RaiseTypingError leaving by exception, because the read below does not test the
  // node again.
  if (!IsIntegerConstant(Node)) RaiseTypingError(Context, Message);
  const auto Value = ReadValue<std::int32_t>(Node);
  if (Value < 1) RaiseTypingError(Context, Message + " greater than 0");
  return Value;
}

// A type argument of CAST: its integer value, or an error with Message.
std::int32_t IntegerArgument(const TTypingContext& Context, const TExpToken* Node,
                             const std::string& Message) {
  // The permitted range is left to the caller, since a length, a scale and a BLOB type each allow
  // different values.
  if (Node->DataType != kFieldInteger || Node->IsNull) RaiseTypingError(Context, Message);
  return ReadValue<std::int32_t>(Node);
}

// The condition is in Left and the two values are in Right and Third. Both values must end with
// the same type and subtype, because the node has one type whichever value a row selects.
void ResolveIf(const TTypingContext& Context, TExpToken* Node) {
  TExpToken* Condition = Node->Left;
  TExpToken* Then = Node->Right;
  TExpToken* Else = Node->Third;
  // Only the condition is typed in Boolean context. The two values are not, even when the IF
  // itself stands as a condition; ResolveFunction deals with that once the IF has its type.
  ResolveExpression(Context, true, Node, Condition);
  if (Condition->DataType != kFieldBoolean) {
    RaiseTypingError(Context, "First expression argument of IF function must be a boolean type");
  }
  ResolveExpression(Context, false, Node, Then);
  ResolveExpression(Context, false, Node, Else);
  // A type of 0 after typing marks a bare NULL, which has no type of its own. With two of them
  // there would be nothing to type the IF by.
  const bool ThenNull = Then->DataType == 0;
  const bool ElseNull = Else->DataType == 0;
  if (ThenNull && ElseNull) {
    RaiseEngineError(Context.ErrorCode, Context.TableName, {}, {},
                     "At least one of the second and third IF expression arguments in " +
                         Context.ContextText + " must be a non-NULL value");
  }
  // Either side may be the bare NULL, so both orders are tried. It takes over the type, subtype,
  // size and scale of the other side and so passes the mismatch test below.
  for (auto [Null, Other] : {std::pair{Then, Else}, std::pair{Else, Then}}) {
    if (Null->DataType == 0) {
      Null->DataType = Other->DataType;
      Null->SubType = Other->SubType;
      Null->SetDataSize(Other->DataSize);
      Null->Scale = Other->Scale;
    }
  }
  if (Then->DataType != Else->DataType || Then->SubType != Else->SubType) {
    RaiseTypingError(Context, "Type mismatch between second and third IF expression arguments");
  }
  Node->DataType = Then->DataType;
  Node->SubType = Then->SubType;
  // A row may select either value, so the result must have room for the larger: strings of 11 and
  // 21 bytes give an IF of 21 bytes.
  Node->SetDataSize(std::max(Then->DataSize, Else->DataSize));
  Node->Scale = std::max(Then->Scale, Else->Scale);
}

// ---- Evaluation helpers -----------------------------------------------------

// Raises the evaluation error for a text result of Size bytes (with its zero)
// that is longer than any text value may be.
void CheckTextResultSize(const TEvaluationContext& Context, const char* Function,
                         std::uint64_t Size) {
  // Callers add one for the closing zero in unsigned 64-bit arithmetic, so the sum is compared
  // before anything is narrowed to a 32-bit size.
  if (Size > static_cast<std::uint64_t>(kMaxTextResultSize)) {
    RaiseEvaluationError(Context, std::string("Result of ") + Function +
                                      " function is longer than " +
                                      std::to_string(kMaxTextResultSize) + " bytes");
  }
}

// Puts Text into Result (sized at least MinimumSize and Text + 1); an empty
// text is NULL.
void StoreTextResult(TExpToken* Result, std::string_view Text, std::int32_t MinimumSize) {
  // Callers keep texts below kMaxTextResultSize, so the size fits.
  const std::int32_t Size =
      static_cast<std::int32_t>(std::max<std::int64_t>({1, MinimumSize, std::int64_t(Text.size()) + 1}));
  // MinimumSize keeps the declared width for short texts: "ab" with a minimum of 11 gives size 11,
  // while a text of 20 characters gives 21.
  Result->SetDataSize(Size);
  Result->EnsureCapacity(Size);
  // The whole capacity is cleared, which supplies the closing zero and removes bytes of an earlier
  // value. Text must therefore not be a view into Result's own buffer, as it would be wiped before
  // the copy.
  std::memset(Result->Data, 0, static_cast<std::size_t>(Result->DataCapacity));
  if (!Text.empty()) std::memcpy(Result->Data, Text.data(), Text.size());
  Result->IsNull = Text.empty() ? 1 : 0;
}

// The value is first split into a day number and the milliseconds of the day, each with a flag, so
// that the operator switch need not know the source type. A part the value lacks is 0, such as the
// hour of a date or the year of a time, except the day of the week, which is then 1.
void EvaluateExtract(TExpToken* Result, const TExpToken* Node, const TExpToken* Value) {
  std::int32_t Day = 0, Milliseconds = 0;
  bool HasDay = false, HasTime = false;
  if (!Value->IsNull) {
    switch (Value->DataType) {
      case kFieldDate:
        Day = ReadValue<std::int32_t>(Value);
        HasDay = true;
        break;
      case kFieldTime:
        Milliseconds = ReadValue<std::int32_t>(Value);
        HasTime = true;
        break;
      default: {
        // A stored value beyond every day number (or not a number) has no
        // parts: 0, as for NULL.
        const double Stamp = ReadValue<double>(Value);
        // Rounding down rather than towards zero keeps the time part positive before day 0: a
        // stamp of -1 gives day -1 and kMSecsPerDay - 1 milliseconds.
        const double Days = std::floor(Stamp / kMSecsPerDay);
        // The range is tested before the cast, since converting a double outside the 32-bit range
        // is undefined. A NaN fails both comparisons and leaves the flags unset.
        if (Days >= INT32_MIN && Days <= INT32_MAX) {
          Day = static_cast<std::int32_t>(Days);
          // Rounding in the division or the product can leave the remainder slightly outside one
          // day; the clamp keeps it from going negative or reaching the next day.
          Milliseconds = static_cast<std::int32_t>(
              std::clamp(Stamp - Days * kMSecsPerDay, 0.0, kMSecsPerDay - 1.0));
          HasDay = HasTime = true;
        }
      }
    }
  }
  int Year = 0, Month = 0, DayOfMonth = 0;
  if (HasDay) DecodeDate(DateValueToDateTime(Day), Year, Month, DayOfMonth);
  std::int32_t Part = 0;
  switch (Node->Operator) {
    case kOpExtractYear:
      Part = Year;
      break;
    case kOpExtractMonth:
      Part = Month;
      break;
    case kOpExtractDay:
      Part = DayOfMonth;
      break;
    case kOpExtractDayOfWeek:
      // The remainder of a negative day is negative in C++, hence the second step: day -1 gives
      // -1, then 6, and the part is 7. Day 0 and day 7 both give 1.
      Part = HasDay ? ((Day % 7) + 7) % 7 + 1 : 1;
      break;
    case kOpExtractHour:
      // For 12:34:56 the value is 45296000 milliseconds: the hour is 12, the minute is 754 % 60 =
      // 34 and the second is 45296 % 60 = 56.
      Part = HasTime ? Milliseconds / 3'600'000 : 0;
      break;
    case kOpExtractMinute:
      Part = HasTime ? Milliseconds / 60'000 % 60 : 0;
      break;
    default:
      Part = HasTime ? Milliseconds / 1000 % 60 : 0;
      break;
  }
  Result->DataType = kFieldInteger;
  WriteValue<std::int32_t>(Result, Part);
}

// The result already has the operand's type and scale from typing, so each case writes a value of
// exactly that width.
void EvaluateAbs(TExpToken* Result, const TExpToken* Value) {
  if (Value->IsNull) {
    // A NULL operand gives 0 of the operand's type.
    WriteValue<std::int64_t>(Result, 0);
    // Eight zero bytes read as 0 for the 16-bit, 32-bit and double forms alike, so one write
    // serves them and only the size depends on the type.
    Result->SetDataSize(Value->DataSize);
    return;
  }
  switch (Value->DataType) {
    case kFieldSmallInt: {
      const auto V = ReadValue<std::int16_t>(Value);
      // The lowest value, -32768, has no positive counterpart in 16 bits and is returned
      // unchanged, so the result can be negative in this one case.
      WriteValue<std::int16_t>(Result,
                               V == INT16_MIN ? V : static_cast<std::int16_t>(V < 0 ? -V : V));
      break;
    }
    case kFieldInteger: {
      const auto V = ReadValue<std::int32_t>(Value);
      // Negating INT32_MIN would overflow, which is undefined for a signed integer, so it too is
      // passed through unchanged.
      WriteValue<std::int32_t>(Result, V == INT32_MIN ? V : (V < 0 ? -V : V));
      break;
    }
    case kFieldFloat:
      WriteValue<double>(Result, std::fabs(ReadValue<double>(Value)));
      break;
    case kFieldBcd: {
      std::int64_t Stored = ReadValue<std::int64_t>(Value);
      try {
        // The magnitude is taken as a double and stored again at the operand's scale. If a
        // conversion throws, Stored has not been assigned yet, and the operand's value goes out
        // with its sign.
        if (Stored != 0) Stored = FloatToBcdComp(Value->Scale, std::fabs(BcdCompToFloat(Stored)));
      } catch (const Exception&) {
      }
      WriteValue<std::int64_t>(Result, Stored);
      break;
    }
    // Types without a case of their own, such as the unsigned kFieldWord, are copied as they are.
    default:
      CopyValue(Result, Value);
      break;
  }
}

// There are three routes: a BLOB is copied, an integer or DECIMAL becomes a Boolean by a direct
// test, and everything else goes through ConvertFieldValue in a work buffer. On the last route a
// NULL operand is converted from zero bytes, and the result is marked as not NULL.
void EvaluateCast(TExpToken* Result, const TExpToken* Node, const TExpToken* Value,
                  const TEvaluationContext& Context) {
  if (Value->DataType == kFieldBlob) {
    // A BLOB goes across whole, however long its text is.
    CopyValue(Result, Value);
    return;
  }
  const std::uint8_t Target = Node->DataType;
  if (Target == kFieldBoolean &&
      (Value->DataType == kFieldInteger || Value->DataType == kFieldSmallInt ||
       Value->DataType == kFieldWord || Value->DataType == kFieldBcd)) {
    // Nonzero is true; a DECIMAL zero is stored with its scale digit, so it is
    // read as an amount.
    bool NonZero = IntegerValue(Value) != 0;
    if (Value->DataType == kFieldBcd) {
      const auto Stored = ReadValue<std::int64_t>(Value);
      try {
        NonZero = Stored != 0 && BcdCompToCurrency(Stored).Raw() != 0;
      } catch (const Exception&) {
        NonZero = true;  // too large for currency, so not zero
      }
    }
    WriteValue<std::uint16_t>(Result, NonZero ? 1 : 0);
    Result->SetDataSize(2);
    return;
  }
  // The work buffer is a pooled token so that a cast allocates nothing once
  // warm; it holds the operand and the target, whichever is larger.
  const std::int32_t SourceSize = std::max(0, Value->DataSize);
  // At least one byte, so that the write of the closing zero at TargetSize - 1 stays inside the
  // buffer.
  const std::int32_t TargetSize = std::max(1, Node->DataSize);
  // The extra byte leaves a zero behind an operand or target that fills its declared size
  // completely.
  const std::int32_t Size =
      std::max({static_cast<std::int32_t>(kValueBufferSize), SourceSize + 1, TargetSize + 1});
  TExpToken* Work = AcquireToken();
  Work->EnsureCapacity(Size);
  std::span<std::uint8_t> Buffer(Work->Data, static_cast<std::size_t>(Work->DataCapacity));
  // A pooled token may still hold bytes of an earlier value, and the conversion must find zeros
  // behind the operand.
  std::memset(Buffer.data(), 0, Buffer.size());
  if (!Value->IsNull && SourceSize > 0) {
    // The copy is bounded by the capacity as well, in case the declared size is larger than the
    // bytes the token holds.
    std::memcpy(Buffer.data(), Value->Data,
                static_cast<std::size_t>(std::min(SourceSize, Value->DataCapacity)));
  }
  const TLanguageSettings& Settings =
      Context.Settings != nullptr ? *Context.Settings : LanguageZeroSettings();
  // The conversion takes 16-bit sizes. Clamping turns 70000 into 65535, where a plain cast would
  // wrap it to 4464.
  const auto Clamp = [](std::int32_t N) {
    return static_cast<std::uint16_t>(std::clamp<std::int32_t>(N, 0, 65535));
  };
  // A failed conversion leaves the zero value, which CAST keeps.
  ConvertFieldValue(Value->DataType, Clamp(SourceSize), Value->Scale, Target, Clamp(TargetSize),
                    Node->Scale, Buffer, Settings);
  Result->SetDataSize(TargetSize);
  std::memset(Result->Data, 0, static_cast<std::size_t>(Result->DataCapacity));
  std::memcpy(Result->Data, Buffer.data(), static_cast<std::size_t>(TargetSize));
  // A string that fills the target loses its last byte to the closing zero: a target of 11 bytes
  // holds at most 10 characters.
  if (Target == kFieldString) Result->Data[TargetSize - 1] = 0;
  Result->IsNull = 0;
  ReleaseToken(Work);
}

// A text function of its first operand's value, Text. Apart from
// EvaluateText, whose frame every nested call holds while its operand is
// evaluated.
[[gnu::noinline]] void ApplyTextFunction(TExpToken* Result, const TExpToken* Node,
                                         const TExpToken* Text, const TEvaluationContext& Context) {
  // This is a view into the operand's token, which EvaluateText keeps alive until the result has
  // been stored.
  const std::string_view Value = Text->AsText();
  switch (Node->Operator) {
    case kOpUpper:
    case kOpLower: {
      const std::string Mapped = Node->Operator == kOpUpper
                                     ? UpperCaseLocale(Context.LanguageId, Context.SortId, Value)
                                     : LowerCaseLocale(Context.LanguageId, Context.SortId, Value);
      // The mapped text is measured rather than the operand, because mapping by locale can change
      // the length in bytes.
      CheckTextResultSize(Context, Node->Operator == kOpUpper ? "UPPER" : "LOWER",
                          std::uint64_t{Mapped.size()} + 1);
      StoreTextResult(Result, Mapped, Text->DataSize);
      // StoreTextResult marks an empty text as NULL. Here the operand's own flag replaces that, so
      // an empty string that is not NULL stays so, unlike with SUBSTRING, REPLACE and TRIM.
      Result->IsNull = Text->IsNull;
      return;
    }
    case kOpSubstring: {
      const TExpToken* StartNode = OperandAt(Node, 0);
      const TExpToken* LengthNode = OperandAt(Node, 1);
      const std::int64_t Start = StartNode ? ReadValue<std::int32_t>(StartNode) : 1;
      std::string_view Part;
      // Positions count from 1: 'database' FROM 5 FOR 2 skips four characters and keeps "ba". A
      // start of 9 is past the eight characters, so Part stays empty and the result is NULL.
      if (Start >= 1 && static_cast<std::size_t>(Start) <= Value.size()) {
        Part = Value.substr(static_cast<std::size_t>(Start - 1));
        if (LengthNode != nullptr) {
          const auto Length = ReadValue<std::int32_t>(LengthNode);
          // A negative length would become a huge unsigned number, so it is raised to 0 first; a
          // length beyond the end is cut by substr itself.
          Part = Part.substr(0, static_cast<std::size_t>(std::max(0, Length)));
        }
      }
      StoreTextResult(Result, Part, Node->DataSize);
      return;
    }
    case kOpReplace: {
      const TExpToken* Search = OperandAt(Node, 0);
      const TExpToken* Replacement = OperandAt(Node, 1);
      const std::string_view Old = Search ? Search->AsText() : std::string_view();
      const std::string_view New = Replacement ? Replacement->AsText() : std::string_view();
      // The size is known before the text is built, so a REPLACE of a REPLACE
      // that would grow beyond any text value fails without building it.
      CheckTextResultSize(Context, "REPLACE", std::uint64_t{ReplacedLength(Old, New, Value)} + 1);
      const std::string Replaced = StrReplaceAll(Old, New, Value);
      // The result is sized by the replaced text itself, so it can be larger or smaller than the
      // size from typing, which was the operand's. The cast fits because of the size check above.
      StoreTextResult(Result, Replaced, static_cast<std::int32_t>(Replaced.size() + 1));
      return;
    }
    case kOpPos:
    case kOpOccurs: {
      // The searched text is the left operand and the search string the right one, matching the
      // order in which CheckFunction tests them.
      const std::string_view Search = Node->Right ? Node->Right->AsText() : std::string_view();
      const std::size_t Found =
          Node->Operator == kOpPos ? StrPosition(Search, Value) : StrOccurrences(Search, Value);
      Result->DataType = kFieldInteger;
      WriteValue<std::int32_t>(Result, static_cast<std::int32_t>(Found));
      return;
    }
    default: {  // TRIM
      // The trim helpers work in place, so they get a copy and the operand's token is left
      // untouched.
      std::string Trimmed(Value);
      const std::string_view Character = Node->Right ? Node->Right->AsText() : std::string_view();
      // Typing admits exactly one character here; the test keeps Character[0] from being read when
      // there is none, and the text then passes untrimmed.
      if (!Character.empty()) {
        if (Node->Operator == kOpTrimLeading) {
          TrimLeadingChar(Trimmed, Character[0]);
        } else if (Node->Operator == kOpTrimTrailing) {
          TrimTrailingChar(Trimmed, Character[0]);
        } else {
          TrimChar(Trimmed, Character[0]);
        }
      }
      StoreTextResult(Result, Trimmed, Text->DataSize);
      return;
    }
  }
}

void EvaluateText(TExpToken* Result, const TExpToken* Node, const std::uint8_t* Record,
                  const TEvaluationContext& Context) {
  // Text owns the operand's value for the whole call, which the views taken from it in
  // ApplyTextFunction depend on.
  TOperandValue Text(Node->Left, Record, Context);
  ApplyTextFunction(Result, Node, Text.get(), Context);
}

}  // namespace

std::uint8_t AggregateCode(std::string_view Name) {
  if (SameWordIgnoringCase(Name, "SUM")) return kOpSum;
  if (SameWordIgnoringCase(Name, "COUNT")) return kOpCount;
  if (SameWordIgnoringCase(Name, "MIN")) return kOpMin;
  if (SameWordIgnoringCase(Name, "MAX")) return kOpMax;
  if (SameWordIgnoringCase(Name, "AVG")) return kOpAvg;
  return 0;
}

bool CastAllowed(std::uint8_t TargetType, std::uint8_t OperandType) {
  const auto In = [OperandType](std::initializer_list<std::uint8_t> Types) {
    return std::find(Types.begin(), Types.end(), OperandType) != Types.end();
  };
  // The table is not symmetrical: a Boolean may become kFieldSmallInt or kFieldWord but not
  // kFieldInteger, and kFieldFloat may not become a Boolean. A new pair has to be added under its
  // target, and EvaluateCast must be able to carry it out.
  switch (TargetType) {
    case kFieldString:
    case kFieldBytes:
    case kFieldVarBytes:
      // This test also lets through type 0, that of a bare NULL, which appears in none of the
      // lists below.
      return OperandType != kFieldBlob;
    case kFieldDate:
      return In({kFieldString, kFieldDate, kFieldBytes, kFieldTimeStamp, kFieldVarBytes});
    case kFieldBlob:
      return OperandType == kFieldBlob;
    case kFieldBoolean:
      return In({kFieldString, kFieldBoolean, kFieldSmallInt, kFieldInteger, kFieldBcd, kFieldBytes,
                 kFieldWord, kFieldVarBytes});
    case kFieldSmallInt:
    case kFieldWord:
      return In({kFieldString, kFieldBoolean, kFieldSmallInt, kFieldInteger, kFieldFloat, kFieldBcd,
                 kFieldBytes, kFieldWord, kFieldVarBytes});
    case kFieldInteger:
    case kFieldFloat:
    case kFieldBcd:
      return In({kFieldString, kFieldSmallInt, kFieldInteger, kFieldFloat, kFieldBcd, kFieldBytes,
                 kFieldWord, kFieldVarBytes});
    case kFieldTime:
      return In({kFieldString, kFieldBytes, kFieldTime, kFieldTimeStamp, kFieldVarBytes});
    case kFieldTimeStamp:
      return In(
          {kFieldString, kFieldDate, kFieldBytes, kFieldTime, kFieldTimeStamp, kFieldVarBytes});
    default:
      return false;
  }
}

// The first argument is a length, or the 0 required for a BLOB; the second is a scale or the BLOB
// type. The target type must already be in Node->DataType.
void ResolveCastSize(const TTypingContext& Context, TExpToken* Node) {
  const TExpToken* First = OperandAt(Node, 0);
  const TExpToken* Second = OperandAt(Node, 1);
  const TExpToken* Operand = Node->Left;
  Node->Scale = 0;
  switch (Node->DataType) {
    case kFieldString:
    case kFieldBytes:
    case kFieldVarBytes: {
      const bool Text = Node->DataType == kFieldString;
      // A column definition has no operand: only its arguments size it.
      std::int32_t Size = Operand != nullptr ? Operand->DataSize : 0;
      // A string's size counts its closing zero, so 11 bytes mean length 10. The limits below also
      // apply to a length taken from the operand: a text of 256 bytes has length 255 and needs an
      // explicit length.
      std::int32_t Length = Text ? Size - 1 : Size;
      if (First != nullptr) {
        Length = IntegerArgument(Context, First, "Length argument must be an integer");
      }
      // Checked before the size is worked out, so that no length overflows it.
      if (Length < 1 || Length > 250) {
        RaiseTypingError(Context,
                         "Length argument must be an integer greater than 0 and less than or equal "
                         "to 250");
      }
      // With a length of 20 a string takes 21 bytes and a bytes value 20. Without one, the
      // operand's size is kept.
      if (First != nullptr) Size = Text ? Length + 1 : Length;
      Node->SetDataSize(Size);
      break;
    }
    case kFieldDate:
    case kFieldInteger:
    case kFieldTime:
      // The fixed sizes in this switch agree with StoredFieldWidth for the same types, and the two
      // should be changed together.
      Node->SetDataSize(4);
      break;
    case kFieldBoolean:
    case kFieldSmallInt:
    case kFieldWord:
      Node->SetDataSize(2);
      break;
    case kFieldTimeStamp:
      Node->SetDataSize(8);
      break;
    case kFieldFloat:
    case kFieldBcd:
      Node->SetDataSize(8);
      // Only the second argument matters for these types; without it the scale stays at the 0 set
      // above.
      if (Second != nullptr) {
        const std::int32_t Scale =
            IntegerArgument(Context, Second, "Scale argument must be an integer");
        if (Scale < 0) RaiseTypingError(Context, "Scale argument must be an integer");
        if (Node->DataType == kFieldBcd && Scale > 4) {
          RaiseEngineError(Context.ErrorCode, Context.TableName, {}, {},
                           "Scale argument must be an integer less than or equal to 4 for the BCD "
                           "data type " +
                               Context.ContextText);
        }
        // Scale is a single byte, so a FLOAT scale of 300 is stored as 255 instead of wrapping. A
        // DECIMAL scale has already been held to 4.
        Node->Scale = static_cast<std::uint8_t>(std::min(Scale, 255));
      }
      break;
    case kFieldBlob: {
      Node->SetDataSize(Operand != nullptr ? Operand->DataSize : 0);
      const std::string FirstMessage =
          "First BLOB type argument must be an integer with the value of 0";
      if (First == nullptr || IntegerArgument(Context, First, FirstMessage) != 0) {
        RaiseTypingError(Context, FirstMessage);
      }
      const std::int32_t Kind =
          Second ? IntegerArgument(Context, Second, "BLOB type argument must be an integer") : 0;
      // An omitted type counts as 0, which is not in the list, so the second argument is required
      // in effect.
      if (Kind != 1 && Kind != 2 && Kind != 3 && Kind != 5 && Kind != 7) {
        RaiseTypingError(Context, "BLOB type argument must be an integer equal to 1,2,3,5, or 7");
      }
      // The subtype is the argument plus 21: type 1 is stored as 22 and type 7 as 28.
      Node->SubType = static_cast<std::uint8_t>(Kind + 21);
      break;
    }
    default:
      break;
  }
}

namespace {

// The checks of a function whose first operand is typed. Kept out of
// ResolveFunction, whose frame every nested call holds while its operand is
// typed.
[[gnu::noinline]] void CheckFunction(const TTypingContext& Context, bool BooleanContext,
                                     TExpToken* Parent, TExpToken* Node) {
  TExpToken* Operand = Node->Left;
  switch (Node->Operator) {
    case kOpSum:
    case kOpMin:
    case kOpMax:
    case kOpAvg:
      if (!IsNumericType(Operand->DataType) && !IsDateLikeType(Operand->DataType)) {
        RaiseTypingError(Context, AggregateName(Node->Operator) +
                                      " aggregate function must contain a numeric, date, time, "
                                      "or timestamp expression");
      }
      // The node takes on the operand's type unchanged, because evaluation simply copies the
      // operand's value for the row.
      Node->DataType = Operand->DataType;
      Node->SubType = Operand->SubType;
      Node->SetDataSize(Operand != nullptr ? Operand->DataSize : 0);
      Node->Scale = Operand->Scale;
      return;
    case kOpCount:
      // COUNT has no test on its operand, so it can be applied to a column of any type.
      Node->DataType = kFieldInteger;
      Node->SubType = 0;
      Node->SetDataSize(4);
      Node->Scale = 0;
      return;
    case kOpUpper:
    case kOpLower:
      RequireText(Context, Operand,
                  std::string("Type mismatch between ") +
                      (Node->Operator == kOpUpper ? "UPPER" : "LOWER") +
                      " function and function argument");
      SetTextResultType(Node, Operand);
      // This is a starting size only: StoreTextResult enlarges the result if mapping makes the
      // text longer.
      Node->SetDataSize(Operand != nullptr ? Operand->DataSize : 0);
      return;
    case kOpSubstring: {
      RequireText(Context, Operand,
                  "Expression argument of SUBSTRING function must be a string or memo");
      const std::int32_t Start = PositiveIntegerConstant(Context, OperandAt(Node, 0), "FROM");
      const TExpToken* LengthNode = OperandAt(Node, 1);
      SetTextResultType(Node, Operand);
      // A start beyond the text leaves no characters; the node still holds one
      // byte. Sizes are worked out in 64 bits: FROM and FOR may be as large as
      // 2147483647.
      const std::int64_t Rest = std::max<std::int64_t>(1, std::int64_t{Operand->DataSize} - Start + 1);
      // An operand of 11 bytes with FROM 4 leaves 11 - 4 + 1 = 8 bytes, which is seven characters
      // and the closing zero. FROM 20 would give -8 and is raised to 1.
      std::int64_t Size = Rest;
      if (LengthNode != nullptr) {
        // FOR 2147483647 means "the rest": a length beyond both the rest of
        // the operand and the longest string is cut to what can be there.
        Size = std::int64_t{PositiveIntegerConstant(Context, LengthNode, "FOR")} + 1;
        // With a rest of 8 bytes, FOR 100 keeps its 101 bytes, as that is within the longest
        // string. FOR 2147483647 asks for 2147483648 bytes and is cut to 256, which also makes the
        // cast below fit.
        if (Size > Rest && Size > kLongestStringSize) Size = std::max(Rest, kLongestStringSize);
      }
      Node->SetDataSize(static_cast<std::int32_t>(Size));
      return;
    }
    case kOpReplace:
      RequireText(Context, Operand, "IN argument of REPLACE function must be a string or memo");
      RequireStringConstant(Context, OperandAt(Node, 0),
                            "Search argument of REPLACE function must be a string constant");
      RequireStringConstant(Context, OperandAt(Node, 1),
                            "WITH argument of REPLACE function must be a string constant");
      SetTextResultType(Node, Operand);
      Node->SetDataSize(Operand != nullptr ? Operand->DataSize : 0);
      return;
    case kOpPos:
    case kOpOccurs: {
      const std::string Name = Node->Operator == kOpPos ? "POS" : "OCCURS";
      RequireText(Context, Operand, "Type mismatch between " + Name + " function and IN argument");
      RequireStringConstant(
          Context, Node->Right,
          "Search string argument of " + Name + " function must be a string constant");
      Node->DataType = kFieldInteger;
      Node->SubType = 0;
      Node->SetDataSize(4);
      return;
    }
    case kOpTrimLeading:
    case kOpTrimTrailing:
    case kOpTrimBoth:
      RequireText(Context, Operand, "FROM argument of TRIM function must be a string or memo");
      // The size is in bytes, and trimming compares by the first byte alone, so the constant must
      // be exactly one byte long.
      if (!IsStringConstant(Node->Right) || Node->Right->AsText().size() != 1) {
        RaiseTypingError(Context,
                         "Trim character argument of TRIM function must be a single character "
                         "constant");
      }
      SetTextResultType(Node, Operand);
      Node->SetDataSize(Operand != nullptr ? Operand->DataSize : 0);
      return;
    case kOpCast:
      // The target type was placed in the node before typing, so this case reads Node->DataType
      // where the others assign it.
      if (!CastAllowed(Node->DataType, Operand->DataType)) {
        RaiseTypingError(Context, "Type mismatch between " + OperandWord(Operand) + " '" +
                                      Operand->Text + "' and AS argument");
      }
      ResolveCastSize(Context, Node);
      // A CAST can yield a Boolean and so stand as a condition by itself; IF gets the same call in
      // ResolveFunction.
      WrapBooleanIfCondition(BooleanContext, Parent, Node);
      return;
    case kOpAbs:
      if (!IsNumericType(Operand->DataType)) {
        RaiseTypingError(Context,
                         "Expression argument of ABS function must be an integer or floating-point "
                         "type");
      }
      // EvaluateAbs writes by the operand's type into a copy of this node, so type and scale must
      // be the same as the operand's.
      Node->DataType = Operand->DataType;
      Node->SubType = Operand->SubType;
      Node->SetDataSize(Operand != nullptr ? Operand->DataSize : 0);
      Node->Scale = Operand->Scale;
      return;
    case kOpRound:
      if (Operand->DataType != kFieldFloat && Operand->DataType != kFieldBcd) {
        RaiseTypingError(Context,
                         "Expression argument of ROUND function must be a floating-point type");
      }
      if (Node->Right != nullptr) {
        const std::string Message =
            "Decimal places argument of ROUND function must be an integer constant";
        if (!IsIntegerConstant(Node->Right)) RaiseTypingError(Context, Message);
        const auto Places = ReadValue<std::int32_t>(Node->Right);
        // These are the same bounds to which EvaluateRound clamps the number of places, and they
        // should be changed together.
        if (Places < 0 || Places > 32) RaiseTypingError(Context, Message + " between 0 and 32");
      }
      // A DECIMAL operand also gives a FLOAT, matching the double that EvaluateRound writes.
      Node->DataType = kFieldFloat;
      Node->SubType = 0;
      Node->SetDataSize(8);
      Node->Scale = 0;
      return;
    default:  // EXTRACT
      // The part is not checked against the type: HOUR of a date passes here and evaluates to 0.
      if (!IsDateLikeType(Operand->DataType)) {
        RaiseTypingError(Context,
                         "FROM argument of EXTRACT function must be a date, time, or timestamp");
      }
      Node->DataType = kFieldInteger;
      Node->SubType = 0;
      Node->SetDataSize(4);
      return;
  }
}

}  // namespace

void ResolveFunction(const TTypingContext& Context, bool BooleanContext, TExpToken* Parent,
                     TExpToken* Node) {
  if (Node->Operator == kOpIf) {
    ResolveIf(Context, Node);
    WrapBooleanIfCondition(BooleanContext, Parent, Node);
    return;
  }
  // The operand is typed before the node, so sizes build up from the inside: in
  // UPPER(SUBSTRING(...)) the outer node copies the size that the inner one has just worked out.
  ResolveExpression(Context, BooleanContext, Node, Node->Left);
  CheckFunction(Context, BooleanContext, Parent, Node);
}

namespace {

// The functions of one operand's value but the text functions: aggregates
// (their row's value), CAST, ABS and EXTRACT.
[[gnu::noinline]] void EvaluateOfOperand(TExpToken* Result, const TExpToken* Node,
                                         const std::uint8_t* Record,
                                         const TEvaluationContext& Context) {
  TOperandValue Value(Node->Left, Record, Context);
  switch (Node->Operator) {
    case kOpCast:
      return EvaluateCast(Result, Node, Value.get(), Context);
    case kOpAbs:
      return EvaluateAbs(Result, Value.get());
    case kOpSum:
    case kOpCount:
    case kOpMin:
    case kOpMax:
    case kOpAvg:
      return CopyValue(Result, Value.get());
    default:  // EXTRACT
      return EvaluateExtract(Result, Node, Value.get());
  }
}

[[gnu::noinline]] void EvaluateIf(TExpToken* Result, const TExpToken* Node,
                                  const std::uint8_t* Record, const TEvaluationContext& Context) {
  bool Condition;
  {
    // The inner block releases the condition's value before a branch is evaluated, so nested IFs
    // in the branches do not each hold one.
    TOperandValue Test(Node->Left, Record, Context);
    Condition = IsTrueValue(Test.get());
  }
  // Only the selected side is evaluated, so an error that the other side would raise for this
  // record does not occur.
  TOperandValue Chosen(Condition ? Node->Right : Node->Third, Record, Context);
  CopyValue(Result, Chosen.get());
}

[[gnu::noinline]] void EvaluateRound(TExpToken* Result, const TExpToken* Node,
                                     const std::uint8_t* Record,
                                     const TEvaluationContext& Context) {
  TOperandValue Value(Node->Left, Record, Context);
  // Without a second argument, ROUND goes to whole numbers.
  std::int32_t Places = 0;
  if (Node->Right != nullptr) {
    TOperandValue PlacesValue(Node->Right, Record, Context);
    Places = static_cast<std::int32_t>(IntegerValue(PlacesValue.get()));
  }
  double Rounded = 0;
  // A NULL operand is skipped and gives 0.0.
  if (!Value->IsNull) {
    try {
      // The clamp comes before the cast to one byte, where 300 would wrap to 44. If rounding
      // throws, the operand's value is returned unrounded.
      Rounded =
          RoundFloat(static_cast<std::uint8_t>(std::clamp(Places, 0, 32)), FloatValue(Value.get()));
    } catch (const Exception&) {
      Rounded = FloatValue(Value.get());
    }
  }
  Result->DataType = kFieldFloat;
  WriteValue<double>(Result, Rounded);
}

}  // namespace

// Nested calls recurse through here: each case's locals live in the function
// it calls.
void EvaluateFunction(TExpToken* Result, const TExpToken* Node, const std::uint8_t* Record,
                      const TEvaluationContext& Context) {
  switch (Node->Operator) {
    case kOpUpper:
    case kOpLower:
    case kOpSubstring:
    case kOpReplace:
    case kOpPos:
    case kOpOccurs:
    case kOpTrimLeading:
    case kOpTrimTrailing:
    case kOpTrimBoth:
      return EvaluateText(Result, Node, Record, Context);
    case kOpIf:
      return EvaluateIf(Result, Node, Record, Context);
    case kOpRound:
      return EvaluateRound(Result, Node, Record, Context);
    // A new operator needs a case here and in CheckFunction. Without one, both treat it as
    // EXTRACT, and EvaluateExtract returns the seconds for any code it does not list.
    default:
      return EvaluateOfOperand(Result, Node, Record, Context);
  }
}

}  // namespace norvik
