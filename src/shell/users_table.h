#pragma once

// Users.db in SysData: the rights readers the login calls, and the password
// writer the login and the users form share.

#include <string>
#include <string_view>

#include "common/rights.h"

namespace norvik {

class TDataSet;
class TTesselTable;

inline constexpr const char* kUsersTableName = "USERS.DB";

// Binds Table to Users.db of SysData.
void upBindUsersTable(TTesselTable& Table);

// The four rights lists of UserId's row, split into items; empty lists when
// no row has that id. Opens its own table and closes it again.
TUserRights ufReadUserRights(std::string_view UserId);

// Puts the hash of Password into the current row's "Password" field (the row
// must be in edit or insert mode) and wipes Password.
void upStorePassword(TDataSet& Users, std::string& Password);

}  // namespace norvik
