#pragma once

// A long chain of additions, subtractions and concatenations (a + 1 - b ...,
// NAME || 'ab' || ...) kept as one node instead of a binary node per step.
// Criteria and computed columns that users or imports make can hold a
// hundred thousand terms, and a step's link and constant were two tokens of
// a few hundred bytes each in the parsed tree and again in every working
// copy. The parser turns a run of kOperatorChainFrom or more steps whose
// right operands are constants or plain columns into one node of kind
// kTokenOperatorChain: its Left is the chain's first operand (any tree), its
// columns hang from Right as an operand list, and its constants and the
// spelling of each step live in one TOperatorChain that the node's copies
// share. Typing keeps the node where every step gives the same type of
// integer, float or text from integers, floats or texts, so that one pass
// over the terms computes exactly what the steps would; any other chain it
// turns back into the binary links the parser builds without the chain
// (ExpandOperatorChain), which are then typed and evaluated as ever.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/storage/engine_heap.h"
#include "engine/storage/expr/constant_list.h"
#include "engine/storage/expr/exp_token.h"

namespace norvik {

// Runs of fewer steps keep their binary links.
inline constexpr std::size_t kOperatorChainFrom = 64;

class TOperatorChain : public TEngineObject {
 public:
  // How a step was written: + and || both add (texts concatenate), - subtracts.
  enum class TSpelling : std::uint8_t { Plus, Bars, Minus };
  struct TTerm {
    TSpelling Spelling;
    // The step's operand is the next token of the node's operand list;
    // otherwise the next of the chain's constants.
    bool Operand;
  };

  std::size_t Count() const { return terms_.size(); }
  const TTerm& Term(std::size_t Index) const { return terms_[Index]; }
  const TConstantList& Constants() const { return constants_; }
  // The spellings of the steps whose operand is a token, in order.
  const std::vector<TSpelling, TEngineAllocator<TSpelling>>& OperandSpellings() const {
    return operandSpellings_;
  }
  // Whether every constant is a 32-bit integer; IntegerSum is then the sum
  // of the constants with their steps' signs, wrapped at 32 bits as each
  // step wraps.
  bool IntegerConstants() const { return integerConstants_; }
  std::uint32_t IntegerSum() const { return integerSum_; }

  void AppendConstant(TSpelling Spelling, const TExpToken& Constant);
  void AppendOperand(TSpelling Spelling);
  bool SameAs(const TOperatorChain& Other) const;

 private:
  std::vector<TTerm, TEngineAllocator<TTerm>> terms_;
  std::vector<TSpelling, TEngineAllocator<TSpelling>> operandSpellings_;
  TConstantList constants_;
  bool integerConstants_ = true;
  std::uint32_t integerSum_ = 0;
};

// The operator code (kOpAdd, kOpSubtract) and the text of a spelling.
std::uint8_t SpellingOperator(TOperatorChain::TSpelling Spelling);
std::string_view SpellingText(TOperatorChain::TSpelling Spelling);
// The spelling of a binary + or - link as the parser made it.
TOperatorChain::TSpelling SpellingOf(const TExpToken& Link);

// True for a right operand a chain node holds: a constant as a compact list
// holds it, or a plain column.
bool IsChainTerm(const TExpToken* Term);

// Turns the Links binary + and - links from Top down, whose right operands
// are all chain terms, into one chain node (their tokens go back to the
// pool) and returns it.
TExpToken* MakeOperatorChain(TExpToken* Top, std::size_t Links);

// Appends one step to a chain node: Term (a chain term, taken) under
// Spelling; Operands is the node's operand list.
void AppendChainTerm(TExpToken* Node, TOperandList& Operands, TOperatorChain::TSpelling Spelling,
                     TExpToken* Term);

// Turns a chain node in place into the top of the binary links the parser
// builds for the same text (the constants as tokens again); the node keeps
// its place in the tree. The links below are new; their types are the first
// operand's until typed.
void ExpandOperatorChain(TExpToken* Node);

}  // namespace norvik
