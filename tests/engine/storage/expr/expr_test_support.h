#pragma once

// Helpers of the expression tests: a readable dump of a tree, parsing of a
// text with given flags, and the text of the engine error a call raises.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/storage/expr/exp_token.h"
#include "engine/storage/language_settings.h"

namespace norvik::expr_test {

// Operators as (NAME operands...), columns as their name (table.name with a
// correlation), strings quoted, floats with an f suffix, NULL constants as NULL,
// a NULL string as ''null, parameters as ?, booleans as TRUE or FALSE.
std::string DumpTree(const TExpToken* Node);

// Parses Text as a filter of table CUST (flags 4, error 10051) or, with Sql set,
// as SQL (error 11949, context "SQL statement") with Flags. The caller frees it.
TExpToken* ParseText(std::string_view Text, std::uint8_t Flags, bool Sql,
                     const TLanguageSettings& Settings = TLanguageSettings{});

// Runs Action and returns "<code>: <engine error text>", or "no error".
std::string EngineErrorOf(const std::function<void()>& Action);

}  // namespace norvik::expr_test
