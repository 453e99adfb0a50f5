/*
 * Turns a value into a quoted SQL literal, refusing a NUL before it builds any text.
 */
#include "engine/query/sql/sql_quoting.h"

#include "engine/query/sql/statement_model.h"

namespace norvik {

std::string QuoteSqlString(std::string_view Value) {
  if (Value.find('\0') != std::string_view::npos) {
    RaiseSqlError("A string value cannot contain a NUL character");
  }
  std::string Quoted;
  Quoted.reserve(Value.size() + 2);
  Quoted += '\'';
  for (const char C : Value) {
    Quoted += C;
    // O'Neil comes out as 'O''Neil', an empty value as ''.
    if (C == '\'') Quoted += '\'';
  }
  Quoted += '\'';
  return Quoted;
}

}  // namespace norvik
