#pragma once

// Compact forms of the long lists and chains of a filter's working tree, for
// the test of each record: an IN list's constants as a sorted set, searched
// instead of compared one by one, and a chain of AND or OR over comparisons
// of one column with constants as an array of operators and values, walked
// without a value token per term. A statement's criteria can hold a hundred
// thousand terms, and the tree's nodes are several hundred bytes each: the
// compact forms keep the per-record work in the caches and linear in the
// terms (or logarithmic for a set).
//
// Both forms answer exactly as the node-by-node evaluation would; where a
// record's value is of a type they do not cover, they decline and the tree is
// evaluated as before.

#include <cstddef>
#include <cstdint>

#include "engine/storage/expr/exp_token.h"

namespace norvik {

struct TEvaluationContext;

// Lists and chains shorter than this are evaluated node by node.
inline constexpr int kCompileFromTerms = 8;

// Gives an IN or NOT IN predicate of the working tree, whose values are its
// list elements, a sorted set of them when they are all constants of one kind
// (numbers or texts, NULL allowed) and there are kCompileFromTerms or more.
void CompileInList(TExpToken* Predicate, const TEvaluationContext& Context);

// The links of a chain's left spine, from its head, that get their part of
// its compact program: more than the cursor's index planning descends.
inline constexpr std::size_t kCompiledChainLinks = 256;

// Gives the head of a chain of AND or OR links (one operator throughout) a
// compact program when each of its kCompileFromTerms or more terms compares
// the same number column with a number constant; the links below the head
// (up to kCompiledChainLinks) get the part of it that tests their terms.
void CompileLogicalChain(TExpToken* Head);

// Result of a compiled test: the truth, or Declined when the value read for
// the record is of a type the compact form does not cover.
enum class TCompiledTruth : std::uint8_t { False, True, Declined };

// Whether Left equals one of the predicate's values, as a walk comparing it
// with each would answer (NOT IN not applied).
TCompiledTruth CompiledInListTruth(const TExpToken* Predicate, const TExpToken* Left,
                                   const TEvaluationContext& Context);

// The truth of a compiled chain for Record.
TCompiledTruth CompiledChainTruth(const TExpToken* Head, const std::uint8_t* Record,
                                  const TEvaluationContext& Context);

// Gives the top of a chain of integer arithmetic found to hold
// kCompileFromTerms or more links a compact form of its steps when each adds,
// subtracts or multiplies an integer constant (a + 1 - 2 * 3 ...: each step
// applies to the value below it), or marks it as declined otherwise, so that
// it is not looked at again. The evaluation compiles a long chain the first
// time it meets it: select lists and conditions compute such chains for
// every row.
void CompileArithmeticChain(TExpToken* Top);

// The value of a compiled arithmetic chain for Record in Result; false when
// the chain was declined or its bottom operand is not an integer, and the
// chain is to be evaluated step by step.
bool CompiledArithmeticValue(TExpToken* Result, const TExpToken* Top, const std::uint8_t* Record,
                             const TEvaluationContext& Context);

}  // namespace norvik
