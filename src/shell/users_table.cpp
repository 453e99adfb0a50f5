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
  TWipeGuard wipe(Password);
  Users.FieldByName("Password")->SetAsString(ufHashPassword(Password));
}

}  // namespace norvik
