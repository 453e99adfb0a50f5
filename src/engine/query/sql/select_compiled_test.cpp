// Conditions of number columns against number constants, tested without the
// evaluator's tokens (TCompiledTest in select_plan.h).

#include <cstring>
#include <vector>

#include "engine/query/sql/select_plan.h"
#include "engine/storage/data_cursor.h"
#include "engine/storage/expr/expression_eval.h"
#include "engine/storage/expr/expression_values.h"
#include "engine/storage/field_types.h"

namespace norvik {

namespace {

// The types whose values the evaluator compares as plain integers or floats.
bool PlainNumberType(std::uint8_t Type) {
  return Type == kFieldSmallInt || Type == kFieldInteger || Type == kFieldWord ||
         Type == kFieldFloat;
}

// The width in bytes of a value of this type. The default of 8 is meant for floats: callers ask
// PlainNumberType first, so no other type gets here.
std::size_t PlainNumberSize(std::uint8_t Type) {
  switch (Type) {
    case kFieldSmallInt:
    case kFieldWord:
      return 2;
    case kFieldInteger:
      return 4;
    default:
      return 8;
  }
}

template <typename T>
int OrderOf(T A, T B) {
  return A < B ? -1 : (B < A ? 1 : 0);
}

bool AndLink(const TExpToken& Node) {
  return Node.Kind == kTokenBinary && Node.Operator == kOpAnd;
}

}  // namespace

// Takes only the form column, operator, constant, in that order; 5 < A gets through only once
// TJoinExtractor::Comparison has turned it into A > 5. A refusal adds nothing to terms_.
bool TCompiledTest::AddTerm(const TExpToken& Node) {
  if (Node.Kind != kTokenBinary || Node.Operator < kOpEqual || Node.Operator > kOpLessEqual ||
      Node.Third != nullptr) {
    return false;
  }
  const TExpToken* Column = Node.Left;
  const TExpToken* Constant = Node.Right;
  if (Column == nullptr || Constant == nullptr || Column->Kind != kTokenColumn ||
      Column->SourceTable == nullptr || Column->FieldNo == 0 || Column->Next != nullptr ||
      Constant->Kind != kTokenConstant || Constant->IsNull || Constant->Next != nullptr) {
    return false;
  }
  const auto* Table = static_cast<const TSourceTable*>(Column->SourceTable);
  // The cursor's field must still have the type and width the token was bound with, because Holds
  // picks the copy width from that type alone. The null test on Cursor has to come before the
  // calls through it.
  if (Table->Cursor == nullptr || !PlainNumberType(Column->DataType) ||
      Table->Cursor->FieldType(Column->FieldNo) != Column->DataType ||
      Table->Cursor->FieldSize(Column->FieldNo) !=
          static_cast<std::int32_t>(PlainNumberSize(Column->DataType)) ||
      !PlainConstant(*Constant)) {
    return false;
  }
  TTerm Term;
  Term.Table = Table;
  Term.FieldNo = Column->FieldNo;
  Term.FieldType = Column->DataType;
  Term.Operator = Node.Operator;
  TakeConstant(Term, *Constant);
  terms_.push_back(Term);
  return true;
}

bool TCompiledTest::PlainConstant(const TExpToken& Constant) {
  return Constant.Kind == kTokenConstant && !Constant.IsNull && Constant.Next == nullptr &&
         PlainNumberType(Constant.DataType) && Constant.Data != nullptr &&
         Constant.DataCapacity >= static_cast<std::int32_t>(PlainNumberSize(Constant.DataType));
}

void TCompiledTest::TakeConstant(TTerm& Term, const TExpToken& Constant) {
  // One float on either side makes the whole comparison a float one: an integer column holding 3
  // against 2.5 is compared as 3.0 with 2.5, giving order 1.
  Term.AsFloat = Term.FieldType == kFieldFloat || Constant.DataType == kFieldFloat;
  // The 0 for a float constant is never compared, since AsFloat is set in that case.
  Term.Integer = Constant.DataType == kFieldFloat ? 0 : IntegerValue(&Constant);
  Term.Float = FloatValue(&Constant);
}

// Swaps the constant of a compiled single-term test without walking the condition again. The new
// constant may have another number type, so AsFloat is worked out anew; on refusal the old
// constant stays.
bool TCompiledTest::SetConstant(const TExpToken& Constant) {
  if (!compiled_ || terms_.size() != 1 || !PlainConstant(Constant)) return false;
  TakeConstant(terms_.front(), Constant);
  return true;
}

bool TCompiledTest::Compile(const TExpToken* Condition) {
  // Kept capacity: a join compiles its condition again for every outer row,
  // only its constant changed, and that allocates nothing.
  terms_.clear();
  // Set again only after the whole chain has been accepted, so every early return leaves the test
  // marked as not compiled.
  compiled_ = false;
  if (Condition == nullptr) return false;
  // The AND chain's nodes still to look at, on the stack while they are few.
  constexpr std::size_t kInline = 16;
  const TExpToken* Inline[kInline];
  std::vector<const TExpToken*> More;
  std::size_t Count = 0;
  // Count covers both stores: nodes 1 to 16 lie in Inline, the 17th and later in More. Pop lowers
  // Count first, so at 17 it sees 16 and takes from More.
  const auto Push = [&](const TExpToken* Node) {
    if (Count < kInline) {
      Inline[Count] = Node;
    } else {
      More.push_back(Node);
    }
    ++Count;
  };
  const auto Pop = [&] {
    --Count;
    if (Count < kInline) return Inline[Count];
    const TExpToken* Node = More.back();
    More.pop_back();
    return Node;
  };
  Push(Condition);
  while (Count > 0) {
    const TExpToken* Node = Pop();
    if (Node == nullptr || Node->Next != nullptr || (AndLink(*Node) && Node->Third != nullptr)) {
      terms_.clear();
      return false;
    }
    if (AndLink(*Node)) {
      // The right side is popped first. A chain nested to the left thus keeps at most two nodes
      // pending, while one nested to the right adds one per level and may spill into More.
      Push(Node->Left);
      Push(Node->Right);
    } else if (!AddTerm(*Node)) {
      terms_.clear();
      return false;
    }
  }
  compiled_ = true;
  return true;
}

// True when every term holds for the records now in the tables' buffers. With no terms it is also
// true, so the answer counts only after Compile has returned true.
bool TCompiledTest::Holds() const {
  std::uint8_t Bytes[8];
  for (const TTerm& Term : terms_) {
    std::memset(Bytes, 0, sizeof Bytes);
    const bool Present =
        Term.Table->Cursor->ReadFieldValue(Term.Table->RecordBuffer.data(), Term.FieldNo, Bytes);
    if (!Present) {
      // Against a value that is there: only <> holds.
      if (Term.Operator != kOpNotEqual) return false;
      continue;
    }
    std::int64_t Integer = 0;
    double Float = 0;
    // The type decides width and sign: bytes FF FF read as -1 for a SmallInt but 65535 for a Word.
    switch (Term.FieldType) {
      case kFieldSmallInt: {
        std::int16_t Value;
        std::memcpy(&Value, Bytes, sizeof Value);
        Integer = Value;
        break;
      }
      case kFieldWord: {
        std::uint16_t Value;
        std::memcpy(&Value, Bytes, sizeof Value);
        Integer = Value;
        break;
      }
      case kFieldInteger: {
        std::int32_t Value;
        std::memcpy(&Value, Bytes, sizeof Value);
        Integer = Value;
        break;
      }
      default:
        std::memcpy(&Float, Bytes, sizeof Float);
        break;
    }
    if (Term.FieldType != kFieldFloat) Float = static_cast<double>(Integer);
    const int Order = Term.AsFloat ? OrderOf(Float, Term.Float) : OrderOf(Integer, Term.Integer);
    if (!ApplyOrder(Term.Operator, Order)) return false;
  }
  return true;
}

}  // namespace norvik
