#pragma once

// Users.db in SysData: the rights readers the login calls, and the password
// writer the login and the users form share. Also the two table helpers the
// shell's forms share: a named table component, and a guard that puts a
// table's index back.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/rights.h"
#include "shell/users_password.h"

namespace norvik {

class TCTable;
class TComponent;
class TDataSet;
class TTesselTable;

// A table component of Owner named Name on Database's TableName.
TCTable* NewTable(TComponent* Owner, std::string_view Name, std::string_view Database,
                  std::string_view TableName);

// Opens the table when closed and selects Index ("" for the primary index)
// while the guard lives; the previous index comes back afterwards.
class TIndexGuard {
 public:
  TIndexGuard(TTesselTable& Table, std::string_view Index);
  ~TIndexGuard();
  TIndexGuard(const TIndexGuard&) = delete;
  TIndexGuard& operator=(const TIndexGuard&) = delete;

 private:
  TTesselTable& table_;
  std::string index_;
};

inline constexpr const char* kUsersTableName = "USERS.DB";

// Binds Table to Users.db of SysData.
void upBindUsersTable(TTesselTable& Table);

// The four rights lists of UserId's row, split into items; empty lists when
// no row has that id. Opens its own table and closes it again.
TUserRights ufReadUserRights(std::string_view UserId);

// Puts the hash of Password into the current row's "Password" field (the row
// must be in edit or insert mode) and wipes Password.
void upStorePassword(TDataSet& Users, std::string& Password);

// Whether Password is the one a stored password text was made from.
using TPasswordCheck = std::function<bool(std::string_view Stored, std::string_view Password)>;

// The user a login names.
struct TLoginUser {
  std::string UserId;
  std::string UserName;
};

// The row of Users.db whose login name is LoginName and whose password is
// Password, both compared exactly as typed; names need not be unique, so
// every row of the name is tried. A failed try always runs the slow hash
// check at least once: a name no row has (or whose rows keep no hash) is
// checked against ufDummyPasswordHash, so the time taken does not tell which
// names exist. A password an older program kept readable is replaced by its
// hash once it matched. Check stands in for ufPasswordMatches in tests.
std::optional<TLoginUser> ufVerifyLogin(TTesselTable& Users, std::string_view LoginName,
                                        std::string_view Password,
                                        const TPasswordCheck& Check = ufPasswordMatches);

}  // namespace norvik
