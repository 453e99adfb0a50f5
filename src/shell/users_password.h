#pragma once

// Users' passwords as they are stored in Users.db: a salted, deliberately slow
// hash string, never the password itself. Typed passwords are wiped from
// memory as soon as they have been hashed or checked.

#include <string>
#include <string_view>

namespace norvik {

// Overwrites the text's bytes before emptying it.
void upWipeText(std::string& Text);

// A storable hash of Password (a text of about 100 bytes).
std::string ufHashPassword(std::string_view Password);

// Whether Stored is a hash string made by ufHashPassword.
bool ufIsPasswordHash(std::string_view Stored);

// Whether Password is the one Stored was made from. An empty stored text
// matches nothing. A stored text that is not a hash (a password kept by an
// older program) matches only the same bytes; the caller then replaces it by
// a hash.
bool ufPasswordMatches(std::string_view Stored, std::string_view Password);

// A hash made as ufHashPassword makes one, of a random password nobody kept.
// A login whose name no row has is checked against it, so that it costs the
// same slow hash check as one with a known name.
std::string_view ufDummyPasswordHash();

// Wipes the text when it goes out of scope.
class TWipeGuard {
 public:
  explicit TWipeGuard(std::string& Text) : text_(Text) {}
  ~TWipeGuard() { upWipeText(text_); }
  TWipeGuard(const TWipeGuard&) = delete;
  TWipeGuard& operator=(const TWipeGuard&) = delete;

 private:
  std::string& text_;
};

}  // namespace norvik
