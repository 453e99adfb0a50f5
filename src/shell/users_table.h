#pragma once

// Users.db in SysData: the rights readers the login calls, and the password
// writer the login and the users form share. Also the two table helpers the
// shell's forms share: a named table component, and a guard that puts a
// table's index back.

#include <string>
#include <string_view>

#include "common/rights.h"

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

}  // namespace norvik
