/*
 * Opens and binds the users table, reads a user's rights from it, and checks logins against it. A
 * login walks the rows that share the typed name and hands each stored password to the check
 * function. A readable password that matches is rewritten as a hash in the same pass.
 */
#include "shell/users_table.h"

#include "common/settings_rows.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/field.h"
#include "shell/data_root.h"
#include "shell/users_password.h"

namespace norvik {

TCTable* NewTable(TComponent* Owner, std::string_view Name, std::string_view Database,
                  std::string_view TableName) {
  auto* table = new TCTable(Owner);
  table->SetName(Name);
  table->SetDatabaseName(Database);
  table->SetTableName(TableName);
  return table;
}

// The former index name is copied before the switch. The table is held by reference and must
// outlive the guard; if the guard opened it, it stays open.
TIndexGuard::TIndexGuard(TTesselTable& Table, std::string_view Index)
    : table_(Table), index_(Table.IndexName()) {
  if (!table_.Active()) table_.Open();
  table_.SetIndexName(Index);
}

TIndexGuard::~TIndexGuard() { table_.SetIndexName(index_); }

void upBindUsersTable(TTesselTable& Table) {
  Table.SetDatabaseName(kSysDataFolder);
  Table.SetTableName(kUsersTableName);
}

TUserRights ufReadUserRights(std::string_view UserId) {
  TUserRights rights;
  TCTable users(nullptr);
  upBindUsersTable(users);
  users.SetReadOnly(true);
  users.Open();
  if (users.FindKey({Variant(std::string(UserId))})) {
    upFillStringList(users.FieldByName("AccessRights")->AsString(), rights.Access);
    upFillStringList(users.FieldByName("ModifyRights")->AsString(), rights.Modify);
    upFillStringList(users.FieldByName("DeleteRights")->AsString(), rights.Delete);
    upFillStringList(users.FieldByName("AddRights")->AsString(), rights.Add);
  }
  users.Close();
  return rights;
}

void upStorePassword(TDataSet& Users, std::string& Password) {
  // The guard clears the password even when hashing throws.
  TWipeGuard wipe(Password);
  Users.FieldByName("Password")->SetAsString(ufHashPassword(Password));
}

std::optional<TLoginUser> ufVerifyLogin(TTesselTable& Users, std::string_view LoginName,
                                        std::string_view Password, const TPasswordCheck& Check) {
  TIndexGuard byLogin(Users, "Login_Name");
  bool hashChecked = false;
  // The login name is looked up as a key, never pasted into a filter.
  if (Users.FindKey({Variant(std::string(LoginName))})) {
    // Rows come in login-name order, so equal names are neighbours and the walk can stop at the
    // first different one.
    for (; !Users.Eof() && Users.FieldByName("Login_Name")->AsString() == LoginName; Users.Next()) {
      std::string stored = Users.FieldByName("Password")->AsString();
      TWipeGuard wipeStored(stored);
      const bool hashed = ufIsPasswordHash(stored);
      hashChecked |= hashed;
      if (!Check(stored, Password)) continue;
      if (!hashed) {
        // A copy is needed because upStorePassword wipes the text it is given, and Password is
        // just a view of the caller's text.
        std::string copy(Password);
        Users.Edit();
        upStorePassword(Users, copy);
        Users.Post();
      }
      return TLoginUser{Users.FieldByName("User_Id")->AsString(), Users.FieldByName("User_Name")->AsString()};
    }
  }
  // The result is dropped: this call serves its running time, and the login fails either way.
  if (!hashChecked) Check(ufDummyPasswordHash(), Password);
  return std::nullopt;
}

}  // namespace norvik
