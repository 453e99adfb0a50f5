/*
 * Moves a user's rights between the rows of a work table and the four comma lists kept in the
 * users table. Rows are first made from the menu, then ticked from the lists, and read back after
 * editing; a row's Name ties it to its entry in the lists. Delete implies Modify and Modify
 * implies Add, in both directions. Saving makes its checks before it changes the users table.
 */
#include "shell/users_rights.h"

#include <algorithm>

#include "common/counters.h"
#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "engine/query/dataset/tessel_table.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "platform/ui/menus.h"
#include "shell/users_password.h"
#include "shell/users_table.h"

namespace norvik {

namespace {

constexpr const char* kFlags[] = {"Access", "Modify", "Delete", "Add"};

void AppendRow(TTesselTable& Access, std::string_view MenuItem, std::string_view Name,
               std::string_view Caption) {
  Access.Append();
  Access.FieldByName("MenuItem")->SetAsString(MenuItem);
  Access.FieldByName("Name")->SetAsString(Name);
  Access.FieldByName("Caption")->SetAsString(Caption);
  for (const char* flag : kFlags) Access.FieldByName(flag)->SetAsBoolean(false);
  Access.Post();
}

bool Flag(TTesselTable& Access, const char* name) { return Access.FieldByName(name)->AsBoolean(); }

std::string Field(TTesselTable& t, const char* name) { return t.FieldByName(name)->AsString(); }

}  // namespace

bool ufEmptyAccessTable(TTesselTable& Access) {
  try {
    Access.Close();
    Access.SetExclusive(true);
    Access.Open();
    Access.EmptyTable();
    Access.Close();
    Access.SetExclusive(false);
    Access.Open();
    return true;
  } catch (const std::exception&) {
    // The failure can come at any step above, so the table is closed and set back to shared;
    // otherwise the next open would still ask for exclusive use.
    Access.Close();
    Access.SetExclusive(false);
    return false;
  }
}

void upFillAccessRows(TTesselTable& Access, TMainMenu& Menu, std::string_view UnitCost,
                      std::string_view ReportCategories) {
  if (!Access.Active()) Access.Open();
  TMenuItem* root = Menu.Items();
  // The bound stops one short of the last top-level menu: with 7 menus, indexes 0 to 5 are read,
  // and with one menu none is.
  for (int top = 0; top + 1 < root->Count(); ++top) {
    TMenuItem* menu = root->Items(top);
    if (!menu->Visible()) continue;
    for (int i = 0; i < menu->Count(); ++i) {
      TMenuItem* item = menu->Items(i);
      const std::string caption = Trim(item->Caption());
      if (!item->Visible() || caption == "-") continue;
      std::string shown = caption;
      shown.erase(std::remove(shown.begin(), shown.end(), '&'), shown.end());
      AppendRow(Access, Trim(menu->Name()), item->Name(), shown);
    }
  }
  AppendRow(Access, "mnuOthers", UnitCost, UnitCost);
  // A category serves as both Name and Caption, so the rights lists hold the category text itself.
  for (const std::string& category : CommaListItems(Trim(ReportCategories))) {
    AppendRow(Access, "mnuReportCategory", category, category);
  }
  Access.First();
}

void upShowUserRights(TTesselTable& Access, const TUserRights& Rights) {
  if (!Access.Active()) Access.Open();
  for (Access.First(); !Access.Eof(); Access.Next()) {
    const std::string name = Field(Access, "Name");
    // A name found in the Delete list alone shows Delete, Modify and Add ticked. Access is read
    // from its own list and is implied by none of the others.
    const bool del = Rights.Delete.IndexOf(name) >= 0;
    const bool modify = del || Rights.Modify.IndexOf(name) >= 0;
    const bool add = modify || Rights.Add.IndexOf(name) >= 0;
    Access.Edit();
    Access.FieldByName("Access")->SetAsBoolean(Rights.Access.IndexOf(name) >= 0);
    Access.FieldByName("Delete")->SetAsBoolean(del);
    Access.FieldByName("Modify")->SetAsBoolean(modify);
    Access.FieldByName("Add")->SetAsBoolean(add);
    Access.Post();
  }
  Access.First();
}

TUserRights ufRightsFromRows(TTesselTable& Access, bool LoggedInUser) {
  TUserRights rights;
  if (!Access.Active()) Access.Open();
  for (Access.First(); !Access.Eof(); Access.Next()) {
    const std::string name = Field(Access, "Name");
    if (name.empty()) continue;
    const bool del = Flag(Access, "Delete");
    const bool modify = del || Flag(Access, "Modify");
    if (Flag(Access, "Access")) rights.Access.Add(name);
    if (modify) rights.Modify.Add(name);
    if (del) rights.Delete.Add(name);
    // A row with just Add ticked goes into the Add list alone; one with Delete ticked goes into
    // Modify, Delete and Add, even if the other two boxes are clear.
    if (modify || Flag(Access, "Add")) rights.Add.Add(name);
  }
  // These names are added after the rows, whatever was ticked, so the access list is not empty
  // even for a user without rights.
  rights.Access.Add(std::string(kQuitRight));
  if (LoggedInUser) rights.Access.Add("mnuAccessControl");
  return rights;
}

std::string ufRightsText(const TStringList& List) {
  std::string text;
  for (int i = 0; i < List.Count(); ++i) text += (i > 0 ? ", " : "") + List[i];
  return text;
}

std::string ufSaveUser(TTesselTable& Users, TTesselTable& NorvikId, TUserEntry& Entry,
                       const TUserRights& Rights) {
  // The guards clear both texts on every way out, refusals included, so the caller's entry holds
  // no password after the call.
  TWipeGuard wipePassword(Entry.Password);
  TWipeGuard wipeConfirm(Entry.Confirm);
  if (Trim(Entry.LoginName).empty()) return "Please enter user name.";
  TIndexGuard primary(Users, "");
  // An id that no row has is treated as a new user and gets a fresh number. For a known id,
  // FindKey also moves to the row that the password test and Edit below work on.
  const bool isNew = Entry.UserId.empty() || !Users.FindKey({Variant(Entry.UserId)});
  const bool hasPassword = !isNew && !Field(Users, "Password").empty();
  if (Entry.Password.empty() && !hasPassword) return "Please enter password.";
  // Typing in either box starts the check, so a confirmation without a password is refused even
  // when a password is already stored.
  if (!Entry.Password.empty() || !Entry.Confirm.empty()) {
    if (Trim(Entry.Password).empty()) return "Please enter password.";
    // Compared as typed, blanks included: what is confirmed is what is hashed
    // and what the login compares.
    if (Entry.Password != Entry.Confirm) {
      return "The password does not match the confirmation password.";
    }
  }
  if (Trim(Entry.FullName).empty()) return "Please enter full name.";
  if (isNew) {
    // The number is drawn after the last check, so a refused entry does not use one up.
    Entry.UserId = ufGetNextNo(NorvikId, "USER_ID");
    Users.Append();
    Users.FieldByName("User_Id")->SetAsString(Entry.UserId);
  } else {
    Users.Edit();
  }
  Users.FieldByName("Login_Name")->SetAsString(Entry.LoginName);
  Users.FieldByName("User_Name")->SetAsString(Entry.FullName);
  if (!Entry.Password.empty()) upStorePassword(Users, Entry.Password);
  Users.FieldByName("AccessRights")->SetAsString(ufRightsText(Rights.Access));
  Users.FieldByName("ModifyRights")->SetAsString(ufRightsText(Rights.Modify));
  Users.FieldByName("DeleteRights")->SetAsString(ufRightsText(Rights.Delete));
  Users.FieldByName("AddRights")->SetAsString(ufRightsText(Rights.Add));
  Users.Post();
  // Changed rights of the logged-in user replace the program's current ones after the row has been
  // posted.
  if (Entry.UserId == ProgramSettings().gUserId) upSetProgramRights(Rights);
  return {};
}

std::string ufDeleteUserRefusal(std::string_view UserId) {
  if (UserId == kManagerUserId) return "Cannot delete this user.";
  if (UserId == ProgramSettings().gUserId) return "Cannot delete current user.";
  return {};
}

std::string ufFindLoginName(TTesselTable& Users, std::string_view LoginName) {
  TIndexGuard byLogin(Users, "Login_Name");
  return Users.FindKey({Variant(std::string(LoginName))}) ? Field(Users, "User_Id") : std::string();
}

std::vector<std::string> ufOtherLoginNames(TTesselTable& Users, std::string_view Except) {
  // The index gives the names their order, and the guard puts the former index back on return.
  TIndexGuard byLogin(Users, "Login_Name");
  std::vector<std::string> names;
  for (Users.First(); !Users.Eof(); Users.Next()) {
    std::string name = Field(Users, "Login_Name");
    if (name != Except) names.push_back(std::move(name));
  }
  return names;
}

}  // namespace norvik
