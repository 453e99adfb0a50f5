/*
 * Folds a left-deep run of + , - and || links into one node and unfolds it again. The steps are
 * kept in written order, each marked as taking either the next constant of the shared chain or the
 * next token of the node's operand list, so both sequences must be consumed in step with the
 * terms. Folding and unfolding allocate what they need before they touch the existing tree, then
 * move the operand tokens rather than copy them.
 */
#include "engine/storage/expr/operator_chain.h"

#include <cstring>
#include <vector>

#include "engine/storage/field_types.h"

namespace norvik {

std::uint8_t SpellingOperator(TOperatorChain::TSpelling Spelling) {
  return Spelling == TOperatorChain::TSpelling::Minus ? kOpSubtract : kOpAdd;
}

std::string_view SpellingText(TOperatorChain::TSpelling Spelling) {
  switch (Spelling) {
    case TOperatorChain::TSpelling::Bars:
      return "||";
    case TOperatorChain::TSpelling::Minus:
      return "-";
    default:
      return "+";
  }
}

// Plus and Bars share kOpAdd, so only the link's text tells them apart; this is what lets an
// expanded chain get its original spelling back.
TOperatorChain::TSpelling SpellingOf(const TExpToken& Link) {
  using TSpelling = TOperatorChain::TSpelling;
  if (Link.Operator == kOpSubtract) return TSpelling::Minus;
  return Link.Text == "||" ? TSpelling::Bars : TSpelling::Plus;
}

void TOperatorChain::AppendConstant(TSpelling Spelling, const TExpToken& Constant) {
  terms_.push_back({Spelling, false});
  constants_.Append(Constant);
  if (Constant.IsNull || Constant.DataType != kFieldInteger ||
      Constant.DataSize != static_cast<std::int32_t>(sizeof(std::int32_t))) {
    // One NULL or non-integer constant clears the flag for good, and the sum means nothing from
    // then on.
    integerConstants_ = false;
    return;
  }
  std::uint32_t Value = 0;
  std::memcpy(&Value, Constant.Data, sizeof Value);
  // Unsigned arithmetic wraps without undefined behavior. For + 5 - 7 the sum goes 0, 5,
  // 0xFFFFFFFE, which is -2 as a signed 32-bit value.
  integerSum_ = Spelling == TSpelling::Minus ? integerSum_ - Value : integerSum_ + Value;
}

void TOperatorChain::AppendOperand(TSpelling Spelling) {
  terms_.push_back({Spelling, true});
  operandSpellings_.push_back(Spelling);
}

// Compares steps and constants only; the operand tokens hang from the nodes, so equal chains may
// still belong to different expressions.
bool TOperatorChain::SameAs(const TOperatorChain& Other) const {
  if (Count() != Other.Count() || !constants_.SameAs(Other.constants_)) return false;
  for (std::size_t I = 0; I < Count(); ++I) {
    if (terms_[I].Spelling != Other.terms_[I].Spelling ||
        terms_[I].Operand != Other.terms_[I].Operand) {
      return false;
    }
  }
  return true;
}

// Next must be free because the operand list links its tokens through it.
bool IsChainTerm(const TExpToken* Term) {
  if (IsListableConstant(Term)) return true;
  return Term != nullptr && Term->Kind == kTokenColumn && Term->Left == nullptr &&
         Term->Right == nullptr && Term->Third == nullptr && Term->Next == nullptr &&
         Term->SubQuery == nullptr && Term->Name != "*" && Term->NameFromString == 0;
}

namespace {

// The type a parsed link takes from its left operand, without making room
// for a value (a typed operand may be a long text).
void TakeParsedType(TExpToken* Link, const TExpToken* Operand) {
  Link->DataType = Operand->DataType;
  Link->SubType = Operand->SubType;
  Link->SetTypedSize(Operand->DataSize);
  Link->Scale = Operand->Scale;
}

}  // namespace

// Links must be at least 1. For a + 1 - b, Top is the minus link and the spine is collected as (-,
// +); walking it backwards yields the steps + 1, then - b, with a as the first operand.
TExpToken* MakeOperatorChain(TExpToken* Top, std::size_t Links) {
  std::vector<TExpToken*> Spine;
  Spine.reserve(Links);
  for (TExpToken* Link = Top; Spine.size() < Links; Link = Link->Left) Spine.push_back(Link);
  // Everything that may fail comes before the tree changes.
  auto Chain = std::allocate_shared<TOperatorChain>(TEngineAllocator<TOperatorChain>());
  for (auto Link = Spine.rbegin(); Link != Spine.rend(); ++Link) {
    if ((*Link)->Right->Kind == kTokenConstant) {
      Chain->AppendConstant(SpellingOf(**Link), *(*Link)->Right);
    } else {
      Chain->AppendOperand(SpellingOf(**Link));
    }
  }
  TExpToken* Node = AcquireToken();
  Node->Kind = kTokenOperatorChain;
  // The node shows the operator and text of the last step, as the top binary link did.
  Node->Operator = Top->Operator;
  Node->Text = Top->Text;
  Node->Left = Spine.back()->Left;
  TakeParsedType(Node, Node->Left);
  Node->Chain = std::move(Chain);
  TOperandList Operands(Node);
  for (auto Link = Spine.rbegin(); Link != Spine.rend(); ++Link) {
    // The link's pointers are cleared before it is released: its right operand goes to the list or
    // the pool on its own, and its left is the node's first operand or a link already released.
    TExpToken* Term = (*Link)->Right;
    (*Link)->Left = (*Link)->Right = nullptr;
    if (Term->Kind == kTokenConstant) {
      ReleaseToken(Term);
    } else {
      Operands.Append(Term);
    }
    TExpToken* Done = *Link;
    ReleaseToken(Done);
  }
  return Node;
}

// Changes the chain object in place, so a copy of the node sharing it would see the new step
// without having its operand.
void AppendChainTerm(TExpToken* Node, TOperandList& Operands, TOperatorChain::TSpelling Spelling,
                     TExpToken* Term) {
  TTokenHolder Held(Term);
  if (Term->Kind == kTokenConstant) {
    Node->Chain->AppendConstant(Spelling, *Term);
  } else {
    // The holder gives up the term only after the chain has recorded the step, so a failed append
    // still releases it.
    Node->Chain->AppendOperand(Spelling);
    Operands.Append(Held.release());
  }
  Node->Operator = SpellingOperator(Spelling);
  Node->Text = SpellingText(Spelling);
}

void ExpandOperatorChain(TExpToken* Node) {
  // This reference keeps the terms alive through the loop and past the reset of the node's own
  // pointer; other copies of the node keep the chain.
  const std::shared_ptr<TOperatorChain> Chain = Node->Chain;
  const std::size_t Count = Chain->Count();
  // The new tokens first (the links below the node and the constants), so
  // that a failure leaves the node as it was.
  std::vector<TExpToken*> Made;
  try {
    // Count - 1 links come first, then the constants, since the node itself serves as the top
    // link. Reserving the whole size means no push_back can fail and lose a token just acquired.
    Made.reserve(Count - 1 + Chain->Constants().Count());
    for (std::size_t I = 0; I + 1 < Count; ++I) Made.push_back(AcquireToken());
    for (std::size_t I = 0; I < Chain->Constants().Count(); ++I) {
      Made.push_back(AcquireToken());
      Chain->Constants().Load(I, *Made.back());
    }
  } catch (...) {
    for (TExpToken*& Token : Made) ReleaseToken(Token);
    throw;
  }
  TExpToken* const* NextLink = Made.data();
  TExpToken* const* NextConstant = Made.data() + (Count - 1);
  // Both are read before the loop, whose last step overwrites the node's Left and Right.
  TExpToken* Operand = Node->Right;
  TExpToken* Below = Node->Left;
  const TExpToken* First = Below;
  for (std::size_t I = 0; I < Count; ++I) {
    const TOperatorChain::TTerm& Term = Chain->Term(I);
    TExpToken* Right = nullptr;
    if (Term.Operand) {
      Right = Operand;
      // Advance before Next is cleared, or the rest of the list would be lost.
      Operand = Operand->Next;
      Right->Next = nullptr;
    } else {
      Right = *NextConstant++;
    }
    // The last step reuses the node, so pointers to it from above stay valid. With a + 1 - b, a
    // new link becomes a + 1 and the node becomes that link minus b.
    TExpToken* Link = I + 1 == Count ? Node : *NextLink++;
    Link->Kind = kTokenBinary;
    Link->Operator = SpellingOperator(Term.Spelling);
    Link->Text = SpellingText(Term.Spelling);
    Link->Left = Below;
    Link->Right = Right;
    // The node is skipped because it already has its type.
    if (Link != Node) TakeParsedType(Link, First);
    Below->Parent = Link;
    Right->Parent = Link;
    Below = Link;
  }
  // Without its chain the node is an ordinary binary link.
  Node->Chain.reset();
}

}  // namespace norvik
