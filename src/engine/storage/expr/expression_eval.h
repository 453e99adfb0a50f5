#pragma once

// Evaluation of typed expression trees against one record at a time, the
// working copy of a filter tree whose constants are converted once, and the
// small tree utilities that the filter and SQL layers share.
//
// Every intermediate value is a token from the pool and goes back to it at
// once, so evaluating a filter over many records allocates nothing once the
// pool holds enough tokens.

#include <cstdint>
#include <string>

#include "engine/storage/engine_error_codes.h"
#include "engine/storage/expr/exp_token.h"
#include "engine/storage/expr/expression_typing.h"
#include "engine/storage/language_settings.h"

namespace norvik {

// Answers IN (SELECT ...) for the SQL layer: whether the sub-select of
// Operand yields a row whose column equals Value.
class TSubSelectMatcher {
 public:
  virtual ~TSubSelectMatcher() = default;
  virtual bool SubSelectContains(const TExpToken& Operand, const TExpToken& Value) = 0;
};

struct TEvaluationContext {
  TColumnReader* Reader = nullptr;  // may be null when the tree holds no column
  std::uint16_t LanguageId = 0;     // string comparison, LIKE, UPPER and LOWER
  std::uint16_t SortId = 0;
  const TLanguageSettings* Settings = nullptr;  // text of CAST; null: language 0
  TSubSelectMatcher* SubSelects = nullptr;
  // What a value that cannot be computed (a text result beyond
  // kMaxTextResultSize) raises: 10051 and the table for filters, 11949 for SQL.
  std::uint16_t ErrorCode = kSqlError;
  std::string TableName;
};

// Raises Context's error with Message as its text.
[[noreturn]] void RaiseEvaluationError(const TEvaluationContext& Context,
                                       const std::string& Message);

// Whether two values in the order given (-1, 0 or 1) satisfy a comparison
// operator (kOpEqual .. kOpLessEqual).
bool ApplyOrder(std::uint8_t Operator, int Order);

// A new token from the pool holding the value of Node for Record; the caller
// releases it with ReleaseToken.
TExpToken* EvaluateExpression(const TExpToken* Node, const std::uint8_t* Record,
                              const TEvaluationContext& Context);

// The working copy of a filter or condition tree: constants of comparisons
// computed and converted to their column's type once, prefix and
// case-insensitive string comparisons marked. Table filters pass their filter
// options; the SQL layer passes false, false.
TExpToken* BuildFilterTree(const TExpToken* Node, const TEvaluationContext& Context,
                           bool NoPartialCompare, bool CaseInsensitive);
// As BuildFilterTree, taking Owned: each node down the left operands (the
// links of a long AND or OR chain) goes back to the token pool once its
// working copy is made, so that the copy reuses its tokens instead of
// doubling the memory a long filter takes. Owned is freed also on failure.
TExpToken* BuildFilterTreeFrom(TExpToken* Owned, const TEvaluationContext& Context,
                               bool NoPartialCompare, bool CaseInsensitive);

// Evaluates ConstantNode and, unless the value is NULL, a string, or already of
// TypeNode's type, converts it to TypeNode's type. A value that the column's
// type cannot hold exactly keeps its own type, so the comparison stays exact.
TExpToken* EvaluateConstantAs(const TExpToken* TypeNode, const TExpToken* ConstantNode,
                              const TEvaluationContext& Context);

// Removes every comparison with the NULL constant from a condition; true when
// the whole condition was removed (and released).
bool RemoveNullComparisons(TExpToken*& Node);

TExpToken* CopyExpression(const TExpToken* Node);
bool ExpressionsEqual(const TExpToken* A, const TExpToken* B);
bool ExpressionUsesField(const TExpToken* Node);
bool ExpressionHasAggregate(const TExpToken* Node);
bool TopIsOr(const TExpToken* Node);
bool IsUnderNot(const TExpToken* Node);

}  // namespace norvik
