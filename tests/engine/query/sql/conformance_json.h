#pragma once

// A small reader of the JSON lines the SQL conformance cases are stored in:
// objects, arrays, strings (escapes and \u to UTF-8), numbers (integral ones
// kept apart from the others), true, false and null.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace norvik::sql_test {

struct TJsonValue {
  enum class TKind { Null, Boolean, Integer, Real, String, Array, Object };
  TKind Kind = TKind::Null;
  bool Boolean = false;
  std::int64_t Integer = 0;
  double Real = 0;
  std::string String;
  std::vector<TJsonValue> Items;
  std::map<std::string, TJsonValue> Members;

  // The member of that name, or a null value.
  const TJsonValue& operator[](const std::string& Name) const;
  bool IsNull() const { return Kind == TKind::Null; }
};

// Reads one JSON text; throws std::runtime_error with the offset on bad input.
TJsonValue ParseJson(std::string_view Text);

}  // namespace norvik::sql_test
