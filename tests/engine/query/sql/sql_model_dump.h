#pragma once

// Helpers of the SQL statement tests: a readable dump of a parsed statement
// and the text of the engine error a parse raises.

#include <functional>
#include <string>
#include <string_view>

#include "engine/query/sql/statement_model.h"
#include "engine/support/engine_error_text.h"

namespace norvik::sql_test {

// One line per part of the model that holds something, each query of the
// statement in turn (nested ones headed "query <n>:"):
//   the kind and the set flags; target, index; columns; sources; where; group;
//   having; order; targets and values; fields; indexes; options; params.
// Trees are (text operands...), a comparison of a join condition shows its
// kind as =/1, =/2, =/3; constants: 'text', numbers, NULL, ? (a parameter
// with a value: ?:value).
std::string DumpModel(const TQueryStatement& Statement);
std::string DumpTree(const TExpToken* Node);

// Reads Text into a fresh statement (without preparing it) and returns its
// dump, or "<code>: <engine error text>" when the parse fails.
std::string ParseAndDump(std::string_view Text);

// Runs Action and returns "<code>: <engine error text>", or "no error".
inline std::string EngineErrorOf(const std::function<void()>& Action) {
  return test::EngineErrorText(Action);
}

}  // namespace norvik::sql_test
