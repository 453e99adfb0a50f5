// Users and access rights: the rows of the work table, rights shown and read
// back with their implications, saving (never without a user, passwords
// hashed), deleting and the other users' names.

#include "shell/users_rights.h"

#include <string>
#include <vector>

#include "common/rights.h"
#include "platform/data/field.h"
#include "common/settings_rows.h"
#include "platform/ui/form.h"
#include "platform/ui/menus.h"
#include "shell/users_password.h"
#include "shell/users_table.h"
#include "users_fixture.h"

namespace norvik::test {
namespace {

// Runs the users and rights functions against three tables and a small menu built in code. The
// constructor turns the menu into rows of the access table; a test ticks flags with Tick, turns
// the rows into rights, saves them with a user entry and reads the result back through Stored.
// User 100001 counts as logged in unless a test changes gUserId.
class UsersTest : public ShellDataTest {
 protected:
  UsersTest() {
    Settings().gUserId = "100001";
    form = new TForm(nullptr);
    menu = new TMainMenu(form);
    const auto add = [this](TMenuItem* parent, const char* name, const char* caption) {
      auto* item = new TMenuItem(form);
      item->SetName(name);
      item->SetCaption(caption);
      parent->Add(item);
      return item;
    };
    // Only visible direct items of File and Maintain become rows: the separator, the hidden item,
    // mnuArTerm and the whole Window menu give none. Captions lose their ampersand and outer
    // blanks.
    TMenuItem* file = add(menu->Items(), "mnuFile", "&File");
    add(file, "mnuOpenCo", " &Open Company ");
    add(file, "mnuLine", "-");
    add(file, "mnuHidden", "Hidden")->SetVisible(false);
    add(file, "mnuQuit", "E&xit");
    TMenuItem* maintain = add(menu->Items(), "mnuMaintain", "&Maintain");
    add(maintain, "mnuCustomer", "&Customer");
    add(add(maintain, "mnuTerm", "&Term"), "mnuArTerm", "AR");
    add(maintain, "mnuInvoice", "&Invoice");
    add(maintain, "mnuBills", "&Bills");
    add(add(menu->Items(), "mnuWindow", "&Window"), "mnuCascade", "Cascade");
    EXPECT_TRUE(ufEmptyAccessTable(access));
    // Adds the rows that no menu item stands for. The category text is split at the comma and
    // trimmed, so it gives the two rows Financial and Sales.
    upFillAccessRows(access, *menu, "Unit Cost", " Financial, Sales ");
  }
  ~UsersTest() override { form->Free(); }

  struct Ticks {
    std::string name;
    bool a, m, d, ad;
    bool operator==(const Ticks&) const = default;
  };
  // Keeps the table's own order, so an index means a fixed row: 2 is mnuCustomer, 4 mnuInvoice and
  // 5 mnuBills.
  std::vector<Ticks> Rows() {
    std::vector<Ticks> rows;
    for (access.First(); !access.Eof(); access.Next()) {
      rows.push_back({access.FieldByName("Name")->AsString(), access.FieldByName("Access")->AsBoolean(),
                      access.FieldByName("Modify")->AsBoolean(), access.FieldByName("Delete")->AsBoolean(),
                      access.FieldByName("Add")->AsBoolean()});
    }
    return rows;
  }
  // Sets just the one named flag itself. A name without a row changes nothing and reports nothing.
  void Tick(const char* name, const char* flag) {
    for (access.First(); !access.Eof(); access.Next()) {
      if (access.FieldByName("Name")->AsString() == name) {
        access.Edit();
        access.FieldByName(flag)->SetAsBoolean(true);
        access.Post();
      }
    }
  }
  // The index is set first because FindKey searches the current one and the calls under test share
  // this table object. ASSERT cannot be used in a function that returns a value, so a missing id
  // is reported and the test goes on.
  std::string Stored(const std::string& id, const char* field) {
    users.Open();
    users.SetIndexName("");
    EXPECT_TRUE(users.FindKey({Variant(id)})) << id;
    return users.FieldByName(field)->AsString();
  }

  TCTable& users = CreateTable("USERS.DB", "SysData", TRows::Delivered);
  TCTable& ids = CreateTable("NORVIKID.DB", "SysData", TRows::Delivered);
  TCTable& access = CreateTable("ACCESS.DB", "SysData");
  TForm* form;
  TMainMenu* menu;
};

TEST_F(UsersTest, RowsAreTheVisibleDirectItemsThenUnitCostThenReportCategories) {
  std::vector<std::string> rows;
  for (access.First(); !access.Eof(); access.Next()) {
    rows.push_back(access.FieldByName("MenuItem")->AsString() + "/" +
                   access.FieldByName("Name")->AsString() + "/" +
                   access.FieldByName("Caption")->AsString());
  }
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "mnuFile/mnuOpenCo/Open Company", "mnuFile/mnuQuit/Exit",
                      "mnuMaintain/mnuCustomer/Customer", "mnuMaintain/mnuTerm/Term",
                      "mnuMaintain/mnuInvoice/Invoice", "mnuMaintain/mnuBills/Bills",
                      "mnuOthers/Unit Cost/Unit Cost", "mnuReportCategory/Financial/Financial",
                      "mnuReportCategory/Sales/Sales"}));
}

TEST_F(UsersTest, StoredRightsShowWithImplicationsAndSaveBackInRowOrder) {
  TUserRights stored;
  // The invoice stands first here, but saving walks the rows from the top, so the customer comes
  // out first.
  upFillStringList("mnuInvoice, mnuCustomer", stored.Access);
  upFillStringList("mnuBills", stored.Delete);
  upFillStringList("mnuCustomer", stored.Modify);
  upShowUserRights(access, stored);
  const std::vector<Ticks> shown = Rows();
  // Modify brings Add with it, and Delete brings Modify and Add. Delete does not bring Access:
  // mnuBills stays without it.
  EXPECT_EQ(shown[2], (Ticks{"mnuCustomer", true, true, false, true}));
  EXPECT_EQ(shown[4], (Ticks{"mnuInvoice", true, false, false, false}));
  EXPECT_EQ(shown[5], (Ticks{"mnuBills", false, true, true, true}));

  // mnuQuit closes the access list though its row is not ticked. The second argument, when true,
  // adds mnuAccessControl after it.
  TUserRights other = ufRightsFromRows(access, false);
  EXPECT_EQ(ufRightsText(other.Access), "mnuCustomer, mnuInvoice, mnuQuit");
  EXPECT_EQ(ufRightsText(other.Modify), "mnuCustomer, mnuBills");
  EXPECT_EQ(ufRightsText(other.Delete), "mnuBills");
  EXPECT_EQ(ufRightsText(other.Add), "mnuCustomer, mnuBills");
  EXPECT_EQ(ufRightsText(ufRightsFromRows(access, true).Access),
            "mnuCustomer, mnuInvoice, mnuQuit, mnuAccessControl");
  Tick("mnuQuit", "Access");
  EXPECT_EQ(ufRightsText(ufRightsFromRows(access, false).Access),
            "mnuQuit, mnuCustomer, mnuInvoice, mnuQuit") << "Quit is appended even when ticked";
}

// Each case breaks one rule, and the message tells which check refused it. Empty and blanks-only
// texts both count as missing, so two equal passwords of blanks are still refused as no password.
TEST_F(UsersTest, SavingNeedsAUserAPasswordAConfirmationAndAFullName) {
  const TUserRights none;
  struct Case {
    TUserEntry entry;
    const char* message;
  } cases[] = {
      {{"", "", "Full", "pw", "pw"}, "Please enter user name."},
      {{"", "   ", "Full", "pw", "pw"}, "Please enter user name."},
      {{"", "clerk", "Full", "", ""}, "Please enter password."},
      {{"", "clerk", "Full", "  ", "  "}, "Please enter password."},
      {{"", "clerk", "Full", "pw", "pW"}, "The password does not match the confirmation password."},
      {{"", "clerk", "Full", "pw", ""}, "The password does not match the confirmation password."},
      // Compared as typed: a blank on one side only is a mismatch.
      {{"", "clerk", "Full", "Tara-1 ", "Tara-1"}, "The password does not match the confirmation password."},
      {{"", "clerk", "Full", " Tara-1", "Tara-1"}, "The password does not match the confirmation password."},
      {{"", "clerk", " ", "pw", "pw"}, "Please enter full name."},
      {{"100001", "Manager", "Manager", "", ""}, "Please enter password."},  // none stored yet
  };
  users.Open();
  const int before = users.RecordCount();
  // Taken by non-const reference because ufSaveUser changes the entry: the password is emptied on
  // a refusal too.
  for (Case& c : cases) {
    EXPECT_EQ(ufSaveUser(users, ids, c.entry, none), c.message) << c.entry.LoginName;
    EXPECT_TRUE(c.entry.Password.empty()) << "the typed password is wiped";
  }
  // A refused save may neither append a user nor touch an existing one. The last case names the
  // manager with empty rights, which would wipe his list if they were written before the checks.
  EXPECT_EQ(users.RecordCount(), before);
  EXPECT_EQ(Stored("100001", "AccessRights").substr(0, 9), "mnuOpenCo") << "the manager keeps his rights";
}

TEST_F(UsersTest, ANewUserGetsTheNextIdAHashedPasswordAndTheRights) {
  TUserEntry entry{"", "O'Hara", "Scarlett O'Hara", " tara ", " tara "};
  Tick("mnuInvoice", "Delete");
  const TUserRights rights = ufRightsFromRows(access, false);
  ASSERT_EQ(ufSaveUser(users, ids, entry, rights), "");
  // The save writes the new id back into the entry. The manager has 100001, so the first new user
  // gets 100002 and the next 100003.
  EXPECT_EQ(entry.UserId, "100002");
  EXPECT_EQ(Stored("100002", "Login_Name"), "O'Hara");
  EXPECT_EQ(Stored("100002", "DeleteRights"), "mnuInvoice");
  EXPECT_EQ(Stored("100002", "ModifyRights"), "mnuInvoice");
  EXPECT_EQ(Stored("100002", "AddRights"), "mnuInvoice");
  EXPECT_EQ(Stored("100002", "AccessRights"), "mnuQuit");
  const std::string hash = Stored("100002", "Password");
  EXPECT_TRUE(ufPasswordMatches(hash, " tara ")) << "stored as typed, compared exactly";
  // The name is matched with its case and may hold an apostrophe; a name not found gives an empty
  // id.
  EXPECT_EQ(ufFindLoginName(users, "O'Hara"), "100002");
  EXPECT_EQ(ufFindLoginName(users, "o'hara"), "");

  // Saving again without typing a password keeps the stored one.
  TUserEntry again{"100002", "O'Hara", "Scarlett", "", ""};
  ASSERT_EQ(ufSaveUser(users, ids, again, rights), "");
  EXPECT_EQ(Stored("100002", "Password"), hash);
  EXPECT_EQ(Stored("100002", "User_Name"), "Scarlett");
  EXPECT_EQ(FolderBytes("SysData", "USERS").find(" tara "), std::string::npos);

  TUserEntry next{"", "Rhett", "Rhett Butler", "x", "x"};
  ASSERT_EQ(ufSaveUser(users, ids, next, rights), "");
  EXPECT_EQ(next.UserId, "100003");
  EXPECT_EQ(ufOtherLoginNames(users, "O'Hara"), (std::vector<std::string>{"Manager", "Rhett"}));
}

// What is confirmed is what is stored, and the login takes exactly that text.
TEST_F(UsersTest, ASavedPasswordLogsInWithTheSameTextAndNoOther) {
  const TUserRights none;
  const char* const passwords[] = {"Tara-1 ", " Tara-1", "Tara-1"};
  int next = 0;
  // Each text gets its own user and is tried with all three, so of nine logins three succeed. The
  // texts differ only by a blank at one end, which trimming would hide.
  for (const char* password : passwords) {
    SCOPED_TRACE(std::string("[") + password + "]");
    TUserEntry entry{"", "user" + std::to_string(++next), "Full", password, password};
    const std::string login = entry.LoginName;
    ASSERT_EQ(ufSaveUser(users, ids, entry, none), "");
    for (const char* typed : passwords) {
      const std::optional<TLoginUser> user = ufVerifyLogin(users, login, typed);
      EXPECT_EQ(user.has_value(), std::string(typed) == password) << "typed [" << typed << "]";
      if (user) {
        EXPECT_EQ(user->UserId, entry.UserId);
      }
    }
  }
}

TEST_F(UsersTest, SavingTheLoggedInUserChangesTheProgramWideLists) {
  Settings().gPasswordRequired = true;
  TUserEntry entry{"", "clerk", "Clerk", "pw", "pw"};
  ASSERT_EQ(ufSaveUser(users, ids, entry, ufRightsFromRows(access, false)), "");
  EXPECT_FALSE(ufHasAccessRight("mnuInvoice")) << "another user's save leaves the lists";
  // From here the saved user counts as the logged-in one, so the next save has to replace the
  // rights held in memory as well as the stored ones.
  Settings().gUserId = entry.UserId;
  Tick("mnuInvoice", "Access");
  // Empty passwords are accepted here because this user already has one stored.
  TUserEntry self{entry.UserId, "clerk", "Clerk", "", ""};
  ASSERT_EQ(ufSaveUser(users, ids, self, ufRightsFromRows(access, true)), "");
  EXPECT_TRUE(ufHasAccessRight("mnuInvoice"));
  EXPECT_TRUE(ufHasAccessRight("mnuAccessControl"));
}

// The manager's id is tested before the logged-in one: when 100001 is logged in both refusals fit,
// and the first text is given. An empty text means that nothing forbids the deletion.
TEST_F(UsersTest, TheManagerAndTheLoggedInUserCannotBeDeleted) {
  Settings().gUserId = "100002";
  EXPECT_EQ(ufDeleteUserRefusal("100001"), "Cannot delete this user.");
  EXPECT_EQ(ufDeleteUserRefusal("100002"), "Cannot delete current user.");
  EXPECT_EQ(ufDeleteUserRefusal("100003"), "");
  Settings().gUserId = "100001";
  EXPECT_EQ(ufDeleteUserRefusal("100001"), "Cannot delete this user.");
}

}  // namespace
}  // namespace norvik::test
