/*
 * Gives each node of a parsed expression tree its type, subtype, size and scale, bottom-up, and
 * raises an error where operands do not go together. ResolveExpression is the entry: it dispatches
 * on the node kind, and the composite kinds call it again for their operands before they derive
 * their own type. Columns and sub-selects get their types from the context's resolver, and a
 * string constant may turn into a column on the way. Nodes are changed in place, so pointers held
 * by a caller stay valid while a node becomes a constant, a column or a comparison. The type
 * tables return 0 for a refused combination, and the nesting depth is counted in the shared
 * context. TRecordFieldSource at the end binds columns to the fields of one record and reads their
 * values.
 */
#include "engine/storage/expr/expression_typing.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "engine/storage/engine_errors.h"
#include "engine/storage/expr/constant_list.h"
#include "engine/storage/expr/operator_chain.h"
#include "engine/storage/expr/sql_functions.h"
#include "engine/storage/field_types.h"

namespace norvik {

namespace {

// A memo is a blob with the memo subtype, so the text checks need both values; the type alone
// would treat a memo as a plain blob.
bool IsMemo(std::uint8_t Type, std::uint8_t SubType) {
  return Type == kFieldBlob && SubType == kSubTypeMemo;
}
bool IsTextType(std::uint8_t Type, std::uint8_t SubType) {
  return Type == kFieldString || IsMemo(Type, SubType);
}
bool IsDateOrTimeStamp(std::uint8_t Type) {
  return Type == kFieldDate || Type == kFieldTimeStamp;
}

// The fallback is built on the first call and lives until the program ends, so the returned
// reference stays valid in both cases.
const TLanguageSettings& SettingsOf(const TTypingContext& Context) {
  static const TLanguageSettings LanguageZero = BuildLanguageSettings(0, 0);
  return Context.Settings ? *Context.Settings : LanguageZero;
}

// Types allowed on the right of '=' and '<>' for a left operand; the untyped
// NULL constant (type 0) of IS NULL goes with every listed left type.
bool EqualityAllowed(std::uint8_t LeftType, std::uint8_t LeftSubType, std::uint8_t RightSubType,
                     std::uint8_t RightType) {
  // A left operand of type 0 is not listed, so an untyped NULL is accepted only on the right.
  const bool Listed = IsTextType(LeftType, LeftSubType) || IsDateOrTimeStamp(LeftType) ||
                      LeftType == kFieldBlob || LeftType == kFieldBoolean ||
                      LeftType == kFieldBytes || LeftType == kFieldTime || IsNumericType(LeftType);
  if (!Listed) return false;
  if (RightType == 0) return true;
  if (IsTextType(LeftType, LeftSubType)) return IsTextType(RightType, RightSubType);
  if (IsDateOrTimeStamp(LeftType)) return IsDateOrTimeStamp(RightType);
  switch (LeftType) {
    // Memos have returned above with the text types, so this is a blob of another subtype, which
    // compares with nothing but the untyped NULL.
    case kFieldBlob:
      return false;
    // A time goes only with a time, although dates and timestamps mix with each other.
    case kFieldBoolean:
    case kFieldBytes:
    case kFieldTime:
      return RightType == LeftType;
    default:
      return IsNumericType(RightType);
  }
}

// The right subtype comes before the right type, as in all the table functions that take four type
// values; all are bytes, so swapped arguments would compile. Unlike equality, ordering has no case
// for the untyped NULL: type 0 on the right is refused.
bool OrderingAllowed(std::uint8_t LeftType, std::uint8_t LeftSubType, std::uint8_t RightSubType,
                     std::uint8_t RightType) {
  if (IsTextType(LeftType, LeftSubType)) return IsTextType(RightType, RightSubType);
  if (IsDateOrTimeStamp(LeftType)) return IsDateOrTimeStamp(RightType);
  if (LeftType == kFieldTime) return RightType == kFieldTime;
  return IsNumericType(LeftType) && IsNumericType(RightType);
}

// Type of L + R, or 0 when they do not add. The order of the operands matters: integer + date and
// date + integer both give the date, but a date plus a float is refused. A string joined with a
// memo becomes a memo, returned here as a blob whose subtype BinaryResultSubType supplies.
std::uint8_t AddResult(std::uint8_t L, std::uint8_t LS, std::uint8_t RS, std::uint8_t R) {
  if (L == kFieldString) {
    if (R == kFieldString) return kFieldString;
    return IsMemo(R, RS) ? kFieldBlob : 0;
  }
  if (IsMemo(L, LS)) return IsTextType(R, RS) ? kFieldBlob : 0;
  if (IsDateLikeType(L)) return IsIntegerType(R) ? L : 0;
  if (IsIntegerType(L)) {
    if (R == kFieldDate || R == kFieldTime || R == kFieldTimeStamp) return R;
    if (IsIntegerType(R)) return kFieldInteger;
    if (R == kFieldFloat || R == kFieldBcd) return R;
    return 0;
  }
  if (L == kFieldFloat) return IsNumericType(R) ? kFieldFloat : 0;
  if (L == kFieldBcd) {
    if (IsIntegerType(R) || R == kFieldBcd) return kFieldBcd;
    return R == kFieldFloat ? kFieldFloat : 0;
  }
  return 0;
}

// Type of L - R, or 0. Two dates or two times differ by an integer, a timestamp less a date or a
// time is also an integer, but two timestamps give a float. Taking an integer from a date-like
// value keeps its type.
std::uint8_t SubtractResult(std::uint8_t L, std::uint8_t R) {
  switch (L) {
    case kFieldDate:
      if (R == kFieldDate) return kFieldInteger;
      return IsIntegerType(R) ? kFieldDate : 0;
    case kFieldTime:
      if (R == kFieldTime) return kFieldInteger;
      return IsIntegerType(R) ? kFieldTime : 0;
    case kFieldTimeStamp:
      if (R == kFieldDate || R == kFieldTime) return kFieldInteger;
      if (R == kFieldTimeStamp) return kFieldFloat;
      return IsIntegerType(R) ? kFieldTimeStamp : 0;
    case kFieldSmallInt:
    case kFieldInteger:
    case kFieldWord:
      // Only the left type decides here: word - integer stays a word, while integer - word and
      // smallint - smallint give an integer.
      if (IsIntegerType(R)) return L == kFieldWord ? kFieldWord : kFieldInteger;
      return R == kFieldFloat || R == kFieldBcd ? R : 0;
    case kFieldFloat:
      return IsNumericType(R) ? kFieldFloat : 0;
    case kFieldBcd:
      if (IsIntegerType(R) || R == kFieldBcd) return kFieldBcd;
      return R == kFieldFloat ? kFieldFloat : 0;
    default:
      return 0;
  }
}

// Float wins over BCD, and BCD over the integers. Division of two integers is typed as float, so 7
// / 2 is not an integer expression while 7 * 2 is.
std::uint8_t MultiplyDivideResult(bool Divide, std::uint8_t L, std::uint8_t R) {
  if (!IsNumericType(L) || !IsNumericType(R)) return 0;
  if (L == kFieldFloat || R == kFieldFloat) return kFieldFloat;
  if (L == kFieldBcd || R == kFieldBcd) return kFieldBcd;
  return Divide ? kFieldFloat : kFieldInteger;
}

std::string PredicateWord(const TExpToken* Node) {
  switch (Node->Operator) {
    case kOpLike:
      return "LIKE";
    case kOpNotLike:
      return "NOT LIKE";
    case kOpInList:
    case kOpInSelect:
      return "IN";
    case kOpNotInList:
    case kOpNotInSelect:
      return "NOT IN";
    case kOpBetween:
      return "BETWEEN";
    // Any operator not listed above ends here, so a new predicate operator needs its own case or
    // its messages will say NOT BETWEEN.
    default:
      return "NOT BETWEEN";
  }
}

[[noreturn]] void RaisePredicateMismatch(const TTypingContext& Context, const TExpToken* Node,
                                         const TExpToken* Operand) {
  RaiseTypingError(Context, "Type mismatch between " + PredicateWord(Node) +
                                " operator and expression '" + Operand->Text + "'");
}

[[noreturn]] void RaiseNotConstant(const TExpToken* Node, const TTypingContext& Context,
                                   const TExpToken* Operand) {
  RaiseTypingError(Context, "Constant expression expected after " + PredicateWord(Node) +
                                " operator, instead found '" + Operand->Text + "'");
}

// Converts a string constant compared with a date, time or timestamp to that
// type, in place.
void ConvertDateText(const TTypingContext& Context, TExpToken* Text, const TExpToken* DateLike) {
  // The conversion writes into the token's own buffer and is given its whole capacity rather than
  // the length of the text. The token's spelling is not touched, so later messages still quote
  // what was written.
  if (!TextToDateTimeValue(std::span<std::uint8_t>(Text->Data, Text->DataCapacity),
                           DateLike->DataType, SettingsOf(Context))) {
    RaiseTypingError(Context, "Date, time, or timestamp expression expected, instead found '" +
                                  Text->Text + "'");
  }
  // Type, size and scale are taken from the other operand, so that the constant has the same
  // layout as the value it is compared with.
  Text->DataType = DateLike->DataType;
  Text->SubType = 0;
  Text->DataSize = DateLike->DataSize;
  Text->Scale = DateLike->Scale;
}

// Checks a value of an IN list or a BETWEEN bound against the tested value.
void CheckListValue(const TTypingContext& Context, const TExpToken* Node, const TExpToken* Left,
                    TExpToken* Value) {
  // The node is const here because it serves the messages, but the parent link is not const.
  Value->Parent = const_cast<TExpToken*>(Node);
  // This must come before the equality check, which would refuse a string against a date. Values
  // are not passed to ResolveExpression, so a string in a list stays a text even when a column has
  // that name.
  if (IsDateLikeType(Left->DataType) && IsStringConstant(Value) && !Value->IsNull) {
    ConvertDateText(Context, Value, Left);
  }
  if (!IsConstantOperand(Value)) RaiseNotConstant(Node, Context, Value);
  if (!EqualityAllowed(Left->DataType, Left->SubType, Value->SubType, Value->DataType)) {
    RaisePredicateMismatch(Context, Node, Value);
  }
}

// Checks each value of a compact list as CheckListValue checks a token, and
// keeps a text converted to a date.
void CheckCompactList(const TTypingContext& Context, const TExpToken* Node, const TExpToken* Left,
                      TExpToken* ListNode) {
  ListNode->Parent = const_cast<TExpToken*>(Node);
  TConstantList& List = *ListNode->List;
  // One pooled token serves as the working copy for all values of the list; the holder gives it
  // back also when a check raises an error.
  TTokenHolder Value(AcquireToken());
  for (std::size_t I = 0; I < List.Count(); ++I) {
    List.Load(I, *Value.get());
    const std::uint8_t Type = Value->DataType;
    CheckListValue(Context, Node, Left, Value.get());
    // The check changes the type only by converting a text to a date, so an unchanged type means
    // that the stored value is still right and need not be written back.
    if (Value->DataType != Type) List.Replace(I, *Value.get());
  }
}

void ResolvePredicate(const TTypingContext& Context, bool BooleanContext, TExpToken* Node) {
  TExpToken* Left = Node->Left;
  // The tested value is typed first because the checks below compare against its type. Its parent
  // is a predicate, so a boolean column here is not wrapped as a comparison.
  ResolveExpression(Context, BooleanContext, Node, Left);
  switch (Node->Operator) {
    case kOpLike:
    case kOpNotLike: {
      if (!IsTextOperand(Left)) RaisePredicateMismatch(Context, Node, Left);
      // The pattern is not resolved either: in NAME LIKE 'CITY' the constant stays a text even if
      // there is a column CITY. It must itself be a constant of the string type, so a signed
      // constant or a memo is refused.
      TExpToken* Pattern = Node->Right;
      Pattern->Parent = Node;
      if (Pattern->Kind != kTokenConstant) RaiseNotConstant(Node, Context, Pattern);
      if (Pattern->DataType != kFieldString) RaisePredicateMismatch(Context, Node, Pattern);
      break;
    }
    case kOpInSelect:
    case kOpNotInSelect: {
      TExpToken* Operand = Node->Right;
      // The operand's type is that of the selected column and is known only after the resolver has
      // run.
      ResolveExpression(Context, BooleanContext, Node, Operand);
      if (!EqualityAllowed(Left->DataType, Left->SubType, Operand->SubType, Operand->DataType)) {
        RaisePredicateMismatch(Context, Node, Operand);
      }
      break;
    }
    default:  // IN lists and BETWEEN bounds
      // The values are siblings linked through Next, and the list may mix single tokens with
      // compact lists that hold many constants in one node.
      for (TExpToken* Value = Node->Right; Value != nullptr; Value = Value->Next) {
        if (Value->Kind == kTokenConstantList) {
          CheckCompactList(Context, Node, Left, Value);
        } else {
          CheckListValue(Context, Node, Left, Value);
        }
      }
      break;
  }
  SetResultSize(Node, kFieldBoolean, 0);
  Node->DataType = kFieldBoolean;
  Node->SubType = 0;
}

// The checks of a binary node whose operands are typed.
void FinishBinary(const TTypingContext& Context, TExpToken* Node) {
  // The steps depend on their order: a name taken from a string may become a constant again, that
  // constant may then be converted to a date, and only then do both types count for the result.
  TExpToken* Left = Node->Left;
  TExpToken* Right = Node->Right;

  // NAME = 'CITY' on a table with a column CITY compares with the text.
  if (Left->Kind == kTokenColumn && Right->Kind == kTokenColumn) {
    // The right side is tried first and the loop stops after one, so at least one column remains.
    // If both sides of 'NAME' = 'CITY' were taken for columns, 'CITY' becomes the text again and
    // 'NAME' stays the column.
    for (TExpToken* Side : {Right, Left}) {
      if (Side->NameFromString) {
        Side->Kind = kTokenConstant;
        Side->DataType = Side->SavedType;
        Side->SubType = Side->SavedSubType;
        Side->SetDataSize(Side->SavedSize);
        Side->Scale = Side->SavedScale;
        Side->Name.clear();
        Side->FieldNo = 0;
        Side->NameFromString = 0;
        break;
      }
    }
  }

  // This also catches a constant just restored above, so a date column compared with a string that
  // happened to name a column still gets its text converted.
  if (Left->Kind == kTokenConstant || Right->Kind == kTokenConstant) {
    if (IsDateLikeType(Left->DataType) && IsStringConstant(Right) && !Right->IsNull) {
      ConvertDateText(Context, Right, Left);
    } else if (IsDateLikeType(Right->DataType) && IsStringConstant(Left) && !Left->IsNull) {
      ConvertDateText(Context, Left, Right);
    }
  }

  // The result is 0 when the operator refuses the two types; the message below then names both
  // sides by their kind and spelling.
  const std::uint8_t Type = BinaryResultType(Node->Operator, Left->DataType, Left->SubType,
                                             Right->SubType, Right->DataType);
  if (Type == 0) {
    RaiseTypingError(Context, "Type mismatch between " + OperandWord(Left) + " '" + Left->Text +
                                  "' and " + OperandWord(Right) + " '" + Right->Text + "'");
  }
  Node->DataType = Type;
  Node->SubType = BinaryResultSubType(Node->Operator, Left->DataType, Left->SubType, Right->SubType,
                                      Right->DataType);
  if (Node->Operator == kOpAdd && IsTextType(Type, Node->SubType)) {
    // The joined size is one byte less than the sum: sizes 11 and 6 give 16. The sum is formed in
    // 64 bits, so it cannot overflow before it is compared with the limit.
    const std::int64_t Size = std::int64_t{Left->DataSize} + Right->DataSize - 1;
    if (Size > kMaxTextResultSize) {
      RaiseTypingError(Context, "Result of concatenation is longer than " +
                                    std::to_string(kMaxTextResultSize) + " bytes");
    }
    // Two operands of size 0 would give -1, so the result keeps at least one byte.
    Node->SetTypedSize(static_cast<std::int32_t>(std::max<std::int64_t>(1, Size)));
    Node->Scale = 0;
  } else {
    // The larger scale matters for BCD only: 2 and 4 decimals give 4. For the other types that
    // SetResultSize sizes, it stores 0.
    SetResultSize(Node, Type, std::max(Left->Scale, Right->Scale));
  }
}

// Types a binary node and the chain of binary nodes down its left operands
// (how a + b + c and a AND b AND c are built) bottom-up, without recursing
// along the chain: Parent links lead back up.
void ResolveBinaryChain(const TTypingContext& Context, bool BooleanContext, TExpToken* Node) {
  // For a + b + c the top link holds (a + b) and c. The walk stops at a + b, types a and b,
  // finishes that link, then climbs to type c and finish the top. Errors are thus found in the
  // order of the text, and the links of a long chain do not each use a nesting level.
  TExpToken* Bottom = Node;
  while (Bottom->Left != nullptr && Bottom->Left->Kind == kTokenBinary) {
    // The links in between do not pass through ResolveExpression as operands, so their parents
    // must be set here, before the loop below climbs along them.
    Bottom->Left->Parent = Bottom;
    Bottom = Bottom->Left;
  }
  ResolveExpression(Context, BooleanContext, Bottom, Bottom->Left);
  for (TExpToken* Current = Bottom;; Current = Current->Parent) {
    ResolveExpression(Context, BooleanContext, Current, Current->Right);
    FinishBinary(Context, Current);
    // The test comes before the step to the parent, because the parent of the top link lies
    // outside the chain and may be null.
    if (Current == Node) break;
  }
}

// The types a chain node keeps: every step gives the same one of these, from
// operands of the matching kinds, so that one pass over the terms computes
// exactly what the steps would. Any other chain is typed as binary links.
bool ChainOperandFits(std::uint8_t StepType, std::uint8_t OperandType) {
  // Applied to the value on the left of a step as well as to its right operand. Word, BCD, memo
  // and date results fall to the default, so chains that produce them are expanded.
  switch (StepType) {
    case kFieldInteger:
      return IsIntegerType(OperandType);
    case kFieldFloat:
      return IsIntegerType(OperandType) || OperandType == kFieldFloat;
    case kFieldString:
      return OperandType == kFieldString;
    default:
      return false;
  }
}

// Whether a string constant of a chain would be taken for a column's name,
// as ResolveStringConstant takes it; the last text asked is remembered, as
// chains repeat their constants.
class TColumnNameCheck {
 public:
  explicit TColumnNameCheck(const TTypingContext& Context) : context_(Context) {}
  bool NamesColumn(std::string_view Text) {
    // The same texts are excluded as in ResolveStringConstant; a difference would let a chain and
    // its expanded links treat one constant differently.
    if (Text.empty() || Text == "*" || context_.Resolver == nullptr) return false;
    // Only the latest text is kept: in A + ', ' + B + ', ' + C the resolver is asked once for the
    // separator.
    if (asked_ && Text == last_) return answer_;
    // An earlier call may have filled in a type and a field, so the node is cleared before it is
    // used again.
    scratch_.Reset();
    scratch_.Kind = kTokenColumn;
    scratch_.Name = std::string(Text);
    last_ = Text;
    asked_ = true;
    answer_ = context_.Resolver->ResolveColumn(scratch_);
    return answer_;
  }

 private:
  const TTypingContext& context_;
  // Not from the pool: a resolver may remember the nodes it bound by their
  // address, and a pooled token comes back as another node.
  TExpToken scratch_;
  std::string last_;
  bool asked_ = false;
  bool answer_ = false;
};

// Types the binary links that a chain node was turned into (the node is the
// top link, Count links in all) bottom-up, as ResolveBinaryChain does; the
// first operand is typed already.
void ResolveExpandedChain(const TTypingContext& Context, bool BooleanContext, TExpToken* Node,
                          std::size_t Count) {
  // The links are counted instead of recognised by their kind, since the first operand may be a
  // binary node itself, already typed, which must not be entered again. With three links the loop
  // goes down twice.
  TExpToken* Bottom = Node;
  for (std::size_t I = 1; I < Count; ++I) {
    Bottom->Left->Parent = Bottom;
    Bottom = Bottom->Left;
  }
  for (TExpToken* Current = Bottom;; Current = Current->Parent) {
    ResolveExpression(Context, BooleanContext, Current, Current->Right);
    FinishBinary(Context, Current);
    if (Current == Node) break;
  }
}

// Types a chain node: its first operand, then each step as FinishBinary
// would type its link, in the order of the text. A step that FinishBinary
// would refuse or type otherwise (a mismatch, a text beyond the longest, a
// string taken for a column, another type) turns the node into binary links,
// which are typed as ever and raise the error the text has.
void ResolveOperatorChain(const TTypingContext& Context, bool BooleanContext, TExpToken* Node) {
  const TOperatorChain& Chain = *Node->Chain;
  TExpToken* First = Node->Left;
  ResolveExpression(Context, BooleanContext, Node, First);
  // Type, subtype and size describe the text read so far, as the left operand of the next step.
  std::uint8_t Type = First->DataType, SubType = First->SubType;
  std::int64_t Size = First->DataSize;
  // Operands come from two sequences that advance separately: nodes linked through Next and
  // constants in the chain's own list. Each term tells which of them supplies its right side, so
  // both must be consumed in the order of the terms.
  TExpToken* Operand = Node->Right;
  TColumnNameCheck Names(Context);
  std::size_t Constant = 0;
  bool Fits = true;
  for (std::size_t I = 0; I < Chain.Count() && Fits; ++I) {
    const TOperatorChain::TTerm& Term = Chain.Term(I);
    std::uint8_t RightType = 0, RightSubType = 0;
    std::int32_t RightSize = 0;
    if (Term.Operand) {
      ResolveExpression(Context, BooleanContext, Node, Operand);
      // FinishBinary turns one of two columns back into the string it came from.
      if (I == 0 && First->Kind == kTokenColumn && Operand->Kind == kTokenColumn &&
          (First->NameFromString || Operand->NameFromString)) {
        // Only the first step can have a column on its left; from the second on, the left side is
        // the result of a step.
        Fits = false;
      }
      RightType = Operand->DataType;
      RightSubType = Operand->SubType;
      RightSize = Operand->DataSize;
      Operand = Operand->Next;
    } else {
      const TConstantList::TValueView Value = Chain.Constants().View(Constant++);
      // The text ends at the first zero byte, or at the full size when there is none.
      if (Value.DataType == kFieldString && !Value.IsNull && Value.DataSize > 0) {
        const auto* Text = reinterpret_cast<const char*>(Value.Data);
        const void* Zero = std::memchr(Text, 0, static_cast<std::size_t>(Value.DataSize));
        const std::size_t Length =
            Zero ? static_cast<const char*>(Zero) - Text : static_cast<std::size_t>(Value.DataSize);
        // A constant in the list has no node that could become a column, so the chain must be
        // expanded first.
        if (Names.NamesColumn(std::string_view(Text, Length))) Fits = false;
      }
      // The subtype stays 0 for a constant from the list.
      RightType = Value.DataType;
      RightSize = Value.DataSize;
    }
    const std::uint8_t Operator = SpellingOperator(Term.Spelling);
    const std::uint8_t StepType = BinaryResultType(Operator, Type, SubType, RightSubType, RightType);
    const std::uint8_t StepSubType =
        BinaryResultSubType(Operator, Type, SubType, RightSubType, RightType);
    // The first step fixes the type of the chain, and the node's own type carries it to the later
    // steps. With integers, I * J / K starts as integer, but its division gives a float, so the
    // chain is expanded.
    const std::uint8_t ChainType = I == 0 ? StepType : Node->DataType;
    Fits = Fits && StepType == ChainType && ChainOperandFits(ChainType, Type) &&
           ChainOperandFits(ChainType, RightType) &&
           (StepType != kFieldString || StepSubType == 0);
    if (StepType == kFieldString) {
      // The same rule as in FinishBinary, applied step by step: sizes 11, 6 and 4 give 16 and then
      // 19. The limit is checked at each step, so an expansion raises the error at the link that
      // exceeds it.
      Size = std::max<std::int64_t>(1, Size + RightSize - 1);
      Fits = Fits && Size <= kMaxTextResultSize;
    }
    Node->DataType = ChainType;
    Type = StepType;
    SubType = StepSubType;
  }
  if (!Fits) {
    // The count is read first because Chain refers to the object that the expansion replaces by
    // links.
    const std::size_t Count = Chain.Count();
    ExpandOperatorChain(Node);
    ResolveExpandedChain(Context, BooleanContext, Node, Count);
    return;
  }
  Node->DataType = Type;
  Node->SubType = SubType;
  if (Type == kFieldString) {
    Node->SetTypedSize(static_cast<std::int32_t>(Size));
    Node->Scale = 0;
  } else {
    // A chain that gets here is integer or float, and neither has a scale.
    SetResultSize(Node, Type, 0);
  }
}

[[noreturn, gnu::noinline]] void RaiseTooDeep(const TTypingContext& Context) {
  RaiseTypingError(Context, "Expression nested more than " + std::to_string(kMaxTypingDepth) +
                                " levels deep");
}

// One more operand level for its lifetime.
class TTypingLevel {
 public:
  explicit TTypingLevel(const TTypingContext& Context) : Context(Context) {
    // The test precedes the increment: when a constructor throws, the destructor does not run, so
    // an increment made before would never be taken back.
    if (Context.Depth >= kMaxTypingDepth) RaiseTooDeep(Context);
    ++Context.Depth;
  }
  ~TTypingLevel() { --Context.Depth; }
  TTypingLevel(const TTypingLevel&) = delete;
  TTypingLevel& operator=(const TTypingLevel&) = delete;

 private:
  const TTypingContext& Context;
};

}  // namespace

bool IsNumericType(std::uint8_t Type) {
  return Type == kFieldSmallInt || Type == kFieldInteger || Type == kFieldFloat ||
         Type == kFieldBcd || Type == kFieldWord;
}

bool IsIntegerType(std::uint8_t Type) {
  return Type == kFieldSmallInt || Type == kFieldInteger || Type == kFieldWord;
}

bool IsDateLikeType(std::uint8_t Type) {
  return Type == kFieldDate || Type == kFieldTime || Type == kFieldTimeStamp;
}

bool IsTextOperand(const TExpToken* Node) {
  return IsTextType(Node->DataType, Node->SubType);
}

// A constant may carry one sign: -5 counts as constant, but a sign before another signed value
// does not, as only the direct operand is looked at.
bool IsConstantOperand(const TExpToken* Node) {
  if (Node->Kind == kTokenConstant) return true;
  return Node->Kind == kTokenUnary &&
         (Node->Operator == kOpNegate || Node->Operator == kOpPlusSign) && Node->Left != nullptr &&
         Node->Left->Kind == kTokenConstant;
}

std::string OperandWord(const TExpToken* Node) {
  switch (Node->Kind) {
    case kTokenColumn:
      return "column";
    case kTokenConstant:
      return "constant";
    case kTokenFunction:
      return "function";
    default:
      return "expression";
  }
}

void RaiseTypingError(const TTypingContext& Context, const std::string& Message) {
  RaiseEngineError(Context.ErrorCode, Context.TableName, {}, {},
                   Message + " in " + Context.ContextText);
}

// Sets the size of types with a fixed width. Scale is used for BCD only and cleared for the other
// sized types. Strings, blobs and bytes are left as they are, so their size must be set by the
// caller.
void SetResultSize(TExpToken* Node, std::uint8_t Type, std::uint8_t Scale) {
  switch (Type) {
    case kFieldBoolean:
    case kFieldSmallInt:
    case kFieldWord:
      Node->SetDataSize(2);
      Node->Scale = 0;
      break;
    case kFieldDate:
    case kFieldInteger:
    case kFieldTime:
      Node->SetDataSize(4);
      Node->Scale = 0;
      break;
    case kFieldFloat:
    case kFieldTimeStamp:
      Node->SetDataSize(8);
      Node->Scale = 0;
      break;
    case kFieldBcd:
      Node->SetDataSize(8);
      Node->Scale = Scale;
      break;
    default:
      break;
  }
}

// NOT takes a boolean only. A plus sign takes whatever a minus sign takes and also a word, which
// cannot be negated.
bool UnaryOperandAllowed(std::uint8_t Operator, std::uint8_t OperandType) {
  switch (Operator) {
    case kOpNot:
      return OperandType == kFieldBoolean;
    case kOpNegate:
      return OperandType == kFieldDate || OperandType == kFieldSmallInt ||
             OperandType == kFieldInteger || OperandType == kFieldFloat ||
             OperandType == kFieldBcd || OperandType == kFieldTime ||
             OperandType == kFieldTimeStamp;
    case kOpPlusSign:
      return OperandType == kFieldWord || UnaryOperandAllowed(kOpNegate, OperandType);
    default:
      return false;
  }
}

std::uint8_t UnaryResultType(std::uint8_t Operator, std::uint8_t OperandType) {
  return Operator == kOpNot ? kFieldBoolean : OperandType;
}

std::uint8_t UnaryResultSubType(std::uint8_t Operator, std::uint8_t OperandSubType) {
  return Operator == kOpNot ? 0 : OperandSubType;
}

bool BinaryOperandsAllowed(std::uint8_t Operator, std::uint8_t LeftType, std::uint8_t LeftSubType,
                           std::uint8_t RightSubType, std::uint8_t RightType) {
  return BinaryResultType(Operator, LeftType, LeftSubType, RightSubType, RightType) != 0;
}

// The single place that decides which operands go together: BinaryOperandsAllowed, FinishBinary
// and ResolveOperatorChain all ask it, so a link and a step of a chain are judged alike. 0 means
// refused.
std::uint8_t BinaryResultType(std::uint8_t Operator, std::uint8_t LeftType,
                              std::uint8_t LeftSubType, std::uint8_t RightSubType,
                              std::uint8_t RightType) {
  switch (Operator) {
    case kOpEqual:
    case kOpNotEqual:
      return EqualityAllowed(LeftType, LeftSubType, RightSubType, RightType) ? kFieldBoolean : 0;
    case kOpGreater:
    case kOpLess:
    case kOpGreaterEqual:
    case kOpLessEqual:
      return OrderingAllowed(LeftType, LeftSubType, RightSubType, RightType) ? kFieldBoolean : 0;
    case kOpAnd:
    case kOpOr:
      return LeftType == kFieldBoolean && RightType == kFieldBoolean ? kFieldBoolean : 0;
    case kOpAdd:
      return AddResult(LeftType, LeftSubType, RightSubType, RightType);
    case kOpSubtract:
      return SubtractResult(LeftType, RightType);
    case kOpMultiply:
      return MultiplyDivideResult(false, LeftType, RightType);
    case kOpDivide:
      return MultiplyDivideResult(true, LeftType, RightType);
    default:
      return 0;
  }
}

std::uint8_t BinaryResultSubType(std::uint8_t Operator, std::uint8_t LeftType,
                                 std::uint8_t LeftSubType, std::uint8_t RightSubType,
                                 std::uint8_t RightType) {
  // The cases fall through on purpose, from the operators with most rules to those with fewest.
  // The types are taken as already accepted by BinaryResultType.
  switch (Operator) {
    case kOpAdd:
      if ((LeftType == kFieldString && IsMemo(RightType, RightSubType)) ||
          IsMemo(LeftType, LeftSubType)) {
        return kSubTypeMemo;
      }
      [[fallthrough]];
    case kOpMultiply:
      // Money on the right counts for addition and multiplication only: 2 * PRICE is money, while
      // 2 / PRICE and 2 - PRICE are plain numbers.
      if (LeftSubType == 0 && RightSubType == kSubTypeMoney) return kSubTypeMoney;
      [[fallthrough]];
    case kOpSubtract:
    case kOpDivide:
      // Money on the left stays money with any number on the right, for all four operators.
      if (LeftSubType == kSubTypeMoney && IsNumericType(RightType)) return kSubTypeMoney;
      return 0;
    default:
      return 0;
  }
}

// Turns a bare boolean such as FLAG into FLAG = True. The given node becomes the comparison and
// its old content moves to a new left operand, so whoever points to the node sees the comparison
// without relinking. The result is typed already and needs no further resolving.
void WrapBooleanAsComparison(TExpToken* Node) {
  TExpToken* Copy = AcquireToken();
  Copy->Assign(*Node);
  TExpToken* True = AcquireToken();
  True->Kind = kTokenConstant;
  True->Text = "True";
  True->DataType = kFieldBoolean;
  True->SetDataSize(2);
  // The value is written as 16 bits to match the two-byte size of a boolean.
  const std::uint16_t One = 1;
  std::memcpy(True->Data, &One, sizeof One);
  // The node keeps its place in the tree (its parent and its list successor).
  TExpToken* Parent = Node->Parent;
  TExpToken* Next = Node->Next;
  // The copy may have taken over the list successor, but it is now a single left operand; the
  // successor belongs to the node alone.
  Copy->Next = nullptr;
  Node->Reset();
  Node->Parent = Parent;
  Node->Next = Next;
  Node->Kind = kTokenBinary;
  Node->Operator = kOpEqual;
  Node->Text = "=";
  Node->DataType = kFieldBoolean;
  Node->SetDataSize(2);
  Node->Left = Copy;
  Node->Right = True;
  Copy->Parent = Node;
  True->Parent = Node;
  // The copy's own operands now hang from the copy.
  for (TExpToken* Child : {Copy->Left, Copy->Third}) {
    if (Child) Child->Parent = Copy;
  }
  // The right side may be a whole list of values or arguments, so the parent is changed along its
  // Next links, not just for the first element.
  for (TExpToken* Element = Copy->Right; Element; Element = Element->Next) Element->Parent = Copy;
}

// In FLAG AND N = 1 the flag is wrapped, as its parent is AND. In FLAG = TRUE it is not, as its
// parent is already a comparison. The node must be typed before the call, since only a boolean is
// wrapped.
void WrapBooleanIfCondition(bool BooleanContext, TExpToken* Parent, TExpToken* Node) {
  if (!BooleanContext || Node->DataType != kFieldBoolean) return;
  // The condition of IF is a condition of its own.
  const bool Logical =
      Parent == nullptr || (Parent->Kind == kTokenUnary && Parent->Operator == kOpNot) ||
      (Parent->Kind == kTokenBinary && (Parent->Operator == kOpAnd || Parent->Operator == kOpOr)) ||
      (Parent->Kind == kTokenFunction && Parent->Operator == kOpIf && Parent->Left == Node);
  if (Logical) WrapBooleanAsComparison(Node);
}

namespace {

// The leaves and the messages of ResolveExpression live apart from it, so that
// its frame, which every level of a nested tree holds, stays small.

[[gnu::noinline]] void ResolveStringConstant(const TTypingContext& Context, bool BooleanContext,
                                             TExpToken* Parent, TExpToken* Node) {
  Node->Name = std::string(Node->AsText());
  if (!Node->Name.empty() && Node->Name != "*" && Context.Resolver != nullptr) {
    // The resolver overwrites these values. They are restored below when no column is found, and
    // FinishBinary uses them when it turns the column back into the text.
    Node->SavedType = Node->DataType;
    Node->SavedSubType = Node->SubType;
    Node->SavedSize = Node->DataSize;
    Node->SavedScale = Node->Scale;
    if (Context.Resolver->ResolveColumn(*Node)) {
      Node->Kind = kTokenColumn;
      Node->NameFromString = 1;
      // The kind must already be column here, because the wrapping copies the node as it stands.
      if (Node->DataType == kFieldBoolean) WrapBooleanIfCondition(BooleanContext, Parent, Node);
      return;
    }
    // A failed lookup may have changed the node, so the constant gets back what it had.
    Node->DataType = Node->SavedType;
    Node->SubType = Node->SavedSubType;
    Node->SetDataSize(Node->SavedSize);
    Node->Scale = Node->SavedScale;
  }
  Node->Name.clear();
}

[[noreturn, gnu::noinline]] void RaiseUnaryMismatch(const TTypingContext& Context,
                                                    const TExpToken* Node) {
  RaiseTypingError(Context, "Type mismatch between '" + Node->Text + "' operator and '" +
                                Node->Left->Text + "'");
}

[[noreturn, gnu::noinline]] void RaiseInvalidColumn(const TTypingContext& Context,
                                                    const TExpToken* Node) {
  RaiseTypingError(Context, "Invalid column name '" + Node->Name +
                                "' or table correlation name '" + Node->TableName +
                                "' specified");
}

[[gnu::noinline]] void ResolveColumnNode(const TTypingContext& Context, bool BooleanContext,
                                         TExpToken* Parent, TExpToken* Node) {
  // An asterisk stands for no single column, so it is neither looked up nor typed.
  if (Node->Name == "*") return;
  if (Context.Resolver == nullptr || !Context.Resolver->ResolveColumn(*Node)) {
    RaiseInvalidColumn(Context, Node);
  }
  // The lookup has to come first, as the type that decides about the wrapping is known only after
  // it.
  WrapBooleanIfCondition(BooleanContext, Parent, Node);
}

[[gnu::noinline]] void ResolveSubSelectNode(const TTypingContext& Context, TExpToken* Node) {
  // Asked before the resolving, so that a sub-select with several columns gets its own message
  // instead of the general one about an invalid name.
  if (Context.Resolver != nullptr && Context.Resolver->SubSelectColumnCount(*Node) > 1) {
    RaiseTypingError(Context, "More than 1 column for sub-select  specified");
  }
  if (Context.Resolver == nullptr || !Context.Resolver->ResolveSubSelect(*Node)) {
    RaiseInvalidColumn(Context, Node);
  }
}

// The type of a sign or NOT from its typed operand.
[[gnu::noinline]] void FinishUnary(const TTypingContext& Context, TExpToken* Node) {
  const TExpToken* Operand = Node->Left;
  if (!UnaryOperandAllowed(Node->Operator, Operand->DataType)) RaiseUnaryMismatch(Context, Node);
  Node->DataType = UnaryResultType(Node->Operator, Operand->DataType);
  Node->SubType = UnaryResultSubType(Node->Operator, Operand->SubType);
  // Signs and NOT do not change the width, so size and scale are those of the operand.
  Node->SetDataSize(Operand->DataSize);
  Node->Scale = Operand->Scale;
}

}  // namespace

void ResolveExpression(const TTypingContext& Context, bool BooleanContext, TExpToken* Parent,
                       TExpToken* Node) {
  // Counts this call as one level until it returns or throws, so the depth is right again after an
  // error too.
  const TTypingLevel Level(Context);
  Node->Parent = Parent;

  // This has to precede the switch: a string constant is of the constant kind, which the default
  // branch leaves as it is.
  if (IsStringConstant(Node)) return ResolveStringConstant(Context, BooleanContext, Parent, Node);

  switch (Node->Kind) {
    case kTokenUnary:
      ResolveExpression(Context, BooleanContext, Node, Node->Left);
      FinishUnary(Context, Node);
      break;
    case kTokenBinary:
      ResolveBinaryChain(Context, BooleanContext, Node);
      break;
    case kTokenOperatorChain:
      ResolveOperatorChain(Context, BooleanContext, Node);
      break;
    case kTokenColumn:
      ResolveColumnNode(Context, BooleanContext, Parent, Node);
      break;
    case kTokenSubSelect:
      ResolveSubSelectNode(Context, Node);
      break;
    case kTokenFunction:
      ResolveFunction(Context, BooleanContext, Parent, Node);
      break;
    case kTokenPredicate:
      ResolvePredicate(Context, BooleanContext, Node);
      break;
    // Constants other than strings, and kinds not listed, keep the type they came with.
    default:
      break;
  }
}

bool TRecordFieldSource::ResolveColumn(TExpToken& Node) {
  const int FieldNo = FieldNumber(Node.Name);
  // The node is left untouched when the name is unknown, and the false result leaves the error, or
  // the return to a plain string, to the caller.
  if (FieldNo <= 0) return false;
  Node.FieldNo = static_cast<std::uint16_t>(FieldNo);
  Node.DataType = FieldType(FieldNo);
  Node.SubType = FieldSubType(FieldNo);
  Node.SetDataSize(FieldSize(FieldNo));
  Node.Scale = FieldScale(FieldNo);
  // The fields belong to one record, so once the number is known the table name is not needed to
  // tell them apart.
  Node.TableName.clear();
  return true;
}

// Reads the field that ResolveColumn stored in the token; the field number must be set before. The
// size is set before any byte is written.
void TRecordFieldSource::ReadColumn(const std::uint8_t* Record, TExpToken& Value) {
  const std::int32_t Size = FieldSize(Value.FieldNo);
  Value.SetDataSize(Size);
  // A shorter earlier value must not leave bytes behind.
  if (Size > 0) std::memset(Value.Data, 0, static_cast<std::size_t>(Size));
  Value.IsNull = ReadFieldValue(Record, Value.FieldNo, Value.Data) ? 0 : 1;
  // A failed read marks the value as null, and its bytes are cleared again in case the read had
  // written some of them.
  if (Value.IsNull && Size > 0) std::memset(Value.Data, 0, static_cast<std::size_t>(Size));
}

}  // namespace norvik
