#pragma once

// The functions of filter and SQL expressions.

#include <cstdint>
#include <string_view>

namespace norvik {

// The operator code of an aggregate name (ignoring case): SUM 23, COUNT 24,
// MIN 25, MAX 26, AVG 27; 0 for any other name.
std::uint8_t AggregateCode(std::string_view Name);

}  // namespace norvik
