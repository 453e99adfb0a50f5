#pragma once

// A table password added to a session for the length of one operation (a
// table created or copied with a password the user has not entered) and
// removed and wiped again at the end, also on failure.

#include <string>
#include <string_view>

#include "engine/storage/data_session.h"
#include "engine/storage/scramble.h"

namespace norvik {

class TTemporaryPassword {
 public:
  // Nothing is added unless Needed, or when the session holds the password.
  TTemporaryPassword(TDataSession& Session, std::string_view Password, bool Needed)
      : session_(Session) {
    if (Needed && !Password.empty() && !Session.PasswordExists(Password)) {
      password_ = std::string(Password);
      Session.AddPassword(password_);
    }
  }
  ~TTemporaryPassword() {
    if (password_.empty()) return;
    session_.RemovePassword(password_);
    SecureWipe(password_);
  }
  TTemporaryPassword(const TTemporaryPassword&) = delete;
  TTemporaryPassword& operator=(const TTemporaryPassword&) = delete;

 private:
  TDataSession& session_;
  std::string password_;
};

}  // namespace norvik
