#pragma once

// The functions of filter and SQL expressions: the aggregates SUM, COUNT, MIN,
// MAX and AVG and the scalar functions UPPER, LOWER, SUBSTRING, REPLACE, POS,
// OCCURS, TRIM, CAST, EXTRACT, IF, ABS and ROUND: their typing rules and the
// values they compute for one row. Accumulating aggregates over the rows of a
// group is the SQL layer's.

#include <cstdint>
#include <string_view>

#include "engine/storage/expr/exp_token.h"
#include "engine/storage/expr/expression_typing.h"

namespace norvik {

struct TEvaluationContext;

// The operator code of an aggregate name (ignoring case): SUM 23, COUNT 24,
// MIN 25, MAX 26, AVG 27; 0 for any other name.
std::uint8_t AggregateCode(std::string_view Name);

// Whether CAST may turn a value of OperandType into TargetType.
bool CastAllowed(std::uint8_t TargetType, std::uint8_t OperandType);

// The size, scale and subtype of a CAST node from its type arguments.
void ResolveCastSize(const TTypingContext& Context, TExpToken* Node);

// Types a function node (kind 10) and its operands.
void ResolveFunction(const TTypingContext& Context, bool BooleanContext, TExpToken* Parent,
                     TExpToken* Node);

// Computes the value of function node Node for Record into Result, which
// starts as a copy of Node.
void EvaluateFunction(TExpToken* Result, const TExpToken* Node, const std::uint8_t* Record,
                      const TEvaluationContext& Context);

}  // namespace norvik
