#pragma once

// The one way a value from the user becomes part of SQL text: as a string
// literal whose quotes are doubled, so the value can never end the literal
// and change what the statement does. Parameters (?) are the other way.

#include <string>
#include <string_view>

namespace norvik {

// 'Value' with every ' doubled. A backslash has no meaning in the dialect
// and stays as it is. A NUL byte would cut the text short, so a value that
// holds one is refused with engine error 11949.
std::string QuoteSqlString(std::string_view Value);

}  // namespace norvik
