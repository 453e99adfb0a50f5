// The login: five tries, Cancel, names and passwords that hold quotes, no
// readable password in Users.db, and the access list applied to the menu and
// the toolbar after the login.

#include "shell/login_form.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/forms/modal_script.h"
#include "common/rights.h"
#include "platform/data/field.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/menus.h"
#include "platform/ui/std_controls.h"
#include "shell/users_password.h"
#include "shell/users_table.h"
#include "users_fixture.h"

namespace norvik::test {
namespace {

using LoginScript = ModalScript<TfrmPassword>;

// Each case begins with the manager as the current user, so gUserId tells whether a login took
// effect: a refused one must leave "100001" there. Login dialogs are answered by a script and
// message boxes from the queue in answers, while Terminate only counts, so a login that ends the
// program does not end the test.
class LoginTest : public ShellDataTest {
 protected:
  LoginTest() {
    Settings().gPasswordRequired = true;
    Settings().gUserId = "100001";
    Settings().gUserName = "Manager";
  }

  TCTable& users = CreateTable("USERS.DB", "SysData", TRows::Delivered);

  // A user row with a hashed password and the given access list.
  void AddUser(const std::string& id, const std::string& login, std::string password,
               const std::string& access = {}, const std::string& del = {}) {
    users.Open();
    users.Append();
    users.FieldByName("User_Id")->SetAsString(id);
    users.FieldByName("Login_Name")->SetAsString(login);
    users.FieldByName("User_Name")->SetAsString("Full " + login);
    users.FieldByName("AccessRights")->SetAsString(access);
    users.FieldByName("DeleteRights")->SetAsString(del);
    // The password comes in by value because upStorePassword wipes the string it is handed; the
    // caller's own copy stays usable for later comparisons. The call has to fall between Append
    // and Post, as the hash goes into the row being edited.
    upStorePassword(users, password);
    EXPECT_TRUE(password.empty()) << "the typed password is wiped";
    users.Post();
    users.Close();
  }

  // Answers the dialog with the next login name and password of the list.
  struct Typed {
    std::string login, password;
  };
  std::function<void(TfrmPassword*)> Typing(std::vector<Typed> tries) {
    // The function keeps its own copy of the list and its own position, and it is mutable so that
    // the position moves on from one dialog to the next.
    return [tries, next = std::size_t{0}](TfrmPassword* form) mutable {
      // Once the list is used up its last entry repeats: with two entries the third dialog gets
      // index min(2, 1) = 1. The list must hold at least one entry, otherwise at() throws.
      const Typed& t = tries.at(std::min(next++, tries.size() - 1));
      form->edtLogin_Name->SetCaption(t.login);
      form->edtPassword->SetCaption(t.password);
      form->SetModalResult(mrOk);
    };
  }

  TLoginOptions Options() {
    // Terminate captures the fixture, so the options may not outlive the case. The counter is
    // never reset, and a case with two logins sees the sum.
    return {.Owner = nullptr, .Terminate = [this] { ++terminated; }};
  }
  int terminated = 0;
};

// The five tries differ in kind: a wrong password, a password and a name in the wrong letter case,
// an unknown name and an empty password. All must give the same message, so that it does not tell
// which part was wrong.
TEST_F(LoginTest, FiveWrongTriesEndTheProgramWithoutASixthDialog) {
  AddUser("100002", "clerk", "Right-1");
  LoginScript script(Typing({{"clerk", "wrong"}, {"clerk", "right-1"}, {"Clerk", "Right-1"},
                             {"nobody", "Right-1"}, {"clerk", ""}}));
  for (int i = 0; i < kLoginTries; ++i) answers.Answer(mrOk);
  EXPECT_FALSE(LoginUser(Options()));
  // The script could have answered a sixth dialog by repeating its last entry, so a count of 5
  // shows that none was opened.
  EXPECT_EQ(script.shown, 5);
  EXPECT_EQ(terminated, 1);
  EXPECT_EQ(answers.Texts(), std::vector<std::string>(
                                 5, "Please re-enter your user name and password."));
  EXPECT_EQ(Settings().gUserId, "100001") << "nobody logged in";
}

TEST_F(LoginTest, CancelEndsTheProgramAndASuccessAfterFailuresDoesNot) {
  AddUser("100002", "clerk", "Right-1");
  {
    // The inner block ends this script before the next one is made, so that the second login is
    // answered by its own list.
    LoginScript cancel([](TfrmPassword* form) { form->SetModalResult(mrCancel); });
    EXPECT_FALSE(LoginUser(Options()));
    EXPECT_EQ(cancel.shown, 1);
    EXPECT_EQ(terminated, 1);
  }
  LoginScript script(Typing({{"clerk", "x"}, {"clerk", "x"}, {"clerk", "x"}, {"clerk", "x"},
                             {"clerk", "Right-1"}}));
  // The right password comes on the fifth and last try. Only the four refusals show a message, so
  // only four answers are queued.
  for (int i = 0; i < 4; ++i) answers.Answer(mrOk);
  EXPECT_TRUE(LoginUser(Options()));
  EXPECT_EQ(script.shown, 5);
  // Still the 1 from the cancelled login above: the successful one must not add to it.
  EXPECT_EQ(terminated, 1);
  EXPECT_EQ(Settings().gUserId, "100002");
  EXPECT_EQ(Settings().gUserName, "Full clerk");
  EXPECT_TRUE(Settings().gUserPassword.empty()) << "no copy of the password is kept";
}

// Typed as a user types: Enter in the name moves to the password, Enter in
// the password logs in.
TEST_F(LoginTest, EnterMovesFromTheNameToThePasswordAndThereLogsIn) {
  AddUser("100002", "clerk", "Right-1");
  std::string focusAfterName;
  TModalResult afterPassword = mrNone;
  LoginScript script([&](TfrmPassword* form) {
    FocusControlForTest(form->edtLogin_Name);
    TypeText("clerk");
    PressKey(VK_RETURN);
    // The focus is read between the two Enter keys, because the second one accepts the dialog.
    // With nothing focused the name stays empty and the comparison below fails instead of the read
    // crashing.
    focusAfterName = FocusedControl() != nullptr ? FocusedControl()->Name() : "";
    TypeText("Right-1");
    PressKey(VK_RETURN);
    afterPassword = form->ModalResult();
    // If Enter did not accept the dialog it would stay open and the test would hang, so it is
    // cancelled here and the expectations below report the failure.
    if (afterPassword == mrNone) form->SetModalResult(mrCancel);
  });
  EXPECT_TRUE(LoginUser(Options()));
  EXPECT_EQ(focusAfterName, "edtPassword");
  EXPECT_EQ(afterPassword, mrOk);
  EXPECT_EQ(Settings().gUserId, "100002");
  EXPECT_EQ(terminated, 0);
}

TEST_F(LoginTest, NamesAndPasswordsWithQuotesLogInExactly) {
  AddUser("100002", "O'Brien", "it's \"mine\"");
  // This login name is itself a piece of a query condition. It must be compared as plain text: it
  // opens only its own row with its own password, not the row of O'Brien.
  AddUser("100003", "x') OR ('1'='1", "other");
  struct Case {
    std::string login, password;
    bool accepted;
    const char* id;
  } const cases[] = {
      {"O'Brien", "it's \"mine\"", true, "100002"},
      {"O'Brien", "it's \"mine\" ", false, nullptr},  // no trimming
      {"O'Brien", "IT'S \"MINE\"", false, nullptr},   // case counts
      {"x') OR ('1'='1", "it's \"mine\"", false, nullptr},
      {"x') OR ('1'='1", "other", true, "100003"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.login + " / " + c.password);
    // An accepted case changes the current user, so the id is put back before each one; otherwise
    // an id left by an earlier case could pass for a login of this one.
    Settings().gUserId = "100001";
    // The form is driven directly instead of through LoginUser, so that one try can be judged by
    // its result without the loop of five around it.
    auto* form = new TfrmPassword(nullptr);
    LoginScript script(Typing({{c.login, c.password}}));
    // Only a refused try shows a message box, so an answer is queued only for those cases.
    if (!c.accepted) answers.Answer(mrOk);
    EXPECT_EQ(form->ufTryLogin(), c.accepted ? TfrmPassword::lrAccepted : TfrmPassword::lrWrong);
    EXPECT_EQ(form->edtPassword->Caption(), "") << "the typed password does not stay in the edit";
    if (c.accepted) {
      EXPECT_EQ(Settings().gUserId, c.id);
    }
    form->Free();
  }
}

TEST_F(LoginTest, UsersTableHoldsNoPasswordInAnyReadableForm) {
  const std::vector<std::string> passwords = {"Sesame-Open-42", "zz\"quote'd", "Wörter äöü"};
  for (std::size_t i = 0; i < passwords.size(); ++i) {
    AddUser("10000" + std::to_string(i + 2), "user" + std::to_string(i), passwords[i]);
  }
  const std::string bytes = FolderBytes("SysData", "USERS");
  // Searching empty bytes finds nothing, so without this check a wrong folder or file name would
  // let every search below pass.
  ASSERT_FALSE(bytes.empty());
  for (const std::string& p : passwords) {
    EXPECT_EQ(bytes.find(p), std::string::npos) << p;
    // The reversed text catches a password that was merely stored backwards. It is turned around
    // byte by byte, which also holds for the letters that take several bytes.
    std::string reversed(p.rbegin(), p.rend());
    EXPECT_EQ(bytes.find(reversed), std::string::npos) << p;
  }
  // Two users with one password get different stored texts (salted), and
  // each still verifies.
  users.Open();
  ASSERT_TRUE(users.FindKey({Variant(std::string("100002"))}));
  const std::string first = users.FieldByName("Password")->AsString();
  users.Close();
  EXPECT_TRUE(ufIsPasswordHash(first));
  EXPECT_TRUE(ufPasswordMatches(first, passwords[0]));
  EXPECT_FALSE(ufPasswordMatches(first, passwords[1]));
  EXPECT_NE(ufHashPassword(passwords[0]), first);
  EXPECT_FALSE(ufPasswordMatches("", "")) << "an empty stored password admits nobody";
}

TEST_F(LoginTest, AReadablePasswordLeftByAnOlderProgramIsReplacedByItsHashAtLogin) {
  users.Open();
  users.Append();
  users.FieldByName("User_Id")->SetAsString("100002");
  users.FieldByName("Login_Name")->SetAsString("old");
  // The text is written straight into the field, past upStorePassword, to get a row with a
  // readable password. The login has to accept it once and then store the hash in its place.
  users.FieldByName("Password")->SetAsString("plain");
  users.Post();
  users.Close();
  LoginScript script(Typing({{"old", "plain"}}));
  EXPECT_TRUE(LoginUser(Options()));
  // The table is opened anew to read what the login stored, and the value is copied out before the
  // table is closed again.
  users.Open();
  ASSERT_TRUE(users.FindKey({Variant(std::string("100002"))}));
  const std::string stored = users.FieldByName("Password")->AsString();
  users.Close();
  EXPECT_TRUE(ufIsPasswordHash(stored));
  EXPECT_TRUE(ufPasswordMatches(stored, "plain"));
}

// A failed login runs the slow hash check once whether or not its name
// exists: an unknown name is checked against the dummy hash, which is made
// with the same algorithm and limits as a stored one.
TEST_F(LoginTest, AnUnknownNameTakesTheSameHashCheckAsAKnownOne) {
  AddUser("100002", "clerk", "Right-1");
  users.Open();
  ASSERT_TRUE(users.FindKey({Variant(std::string("100002"))}));
  const std::string clerkHash = users.FieldByName("Password")->AsString();
  // This row never gets a password, so its stored text is empty. The check of that empty text
  // fails, and the dummy must then be checked as well, which gives the two entries expected for
  // "nohash".
  users.Append();
  users.FieldByName("User_Id")->SetAsString("100003");
  users.FieldByName("Login_Name")->SetAsString("nohash");
  users.Post();
  const std::string dummy(ufDummyPasswordHash());
  struct Case {
    std::string login, password;
    bool accepted;
    std::vector<std::string> checked;  // the stored texts checked, in order
  } const cases[] = {
      {"clerk", "Right-1", true, {clerkHash}},
      {"clerk", "wrong", false, {clerkHash}},
      {"nobody", "Right-1", false, {dummy}},
      {"Clerk", "Right-1", false, {dummy}},  // names are compared exactly
      {"", "", false, {dummy}},
      {"nohash", "", false, {"", dummy}},  // a row without a hash costs the same
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.login + " / " + c.password);
    std::vector<std::string> checked;
    const std::optional<TLoginUser> user =
        ufVerifyLogin(users, c.login, c.password, [&](std::string_view Stored, std::string_view Password) {
          checked.emplace_back(Stored);
          return ufPasswordMatches(Stored, Password);
        });
    EXPECT_EQ(user.has_value(), c.accepted);
    EXPECT_EQ(checked, c.checked);
  }
  // The dummy is a hash of the same kind: only its salt and digest differ.
  const auto parameters = [](std::string_view Hash) {
    // Cuts the text at its second last '$', which drops the salt and the digest:
    // "$a$b$salt$digest" gives "$a$b". The inner search starts one place before the last '$', as
    // it would otherwise find that same one again.
    return std::string(Hash.substr(0, Hash.rfind('$', Hash.rfind('$') - 1)));
  };
  EXPECT_TRUE(ufIsPasswordHash(dummy));
  EXPECT_EQ(parameters(dummy), parameters(clerkHash));
  EXPECT_EQ(parameters(dummy), parameters(ufHashPassword("x")));
  users.Close();
}

// A main menu File, Maintain, Activities, Help and Window, with a sub-menu
// under Maintain, and toolbar buttons.
class LoginRightsTest : public LoginTest {
 protected:
  LoginRightsTest() {
    // The form has no owner, so the destructor frees it. The menu, its items and the buttons are
    // created with the form as their owner, which lets Item find them by name.
    form = new TForm(nullptr);
    auto* menu = new TMainMenu(form);
    form->SetMenu(menu);
    targets.Menu = menu;
    const auto add = [this](TMenuItem* parent, const char* name, const char* caption = "x") {
      auto* item = new TMenuItem(form);
      item->SetName(name);
      item->SetCaption(caption);
      parent->Add(item);
      return item;
    };
    TMenuItem* file = add(menu->Items(), "mnuFile");
    add(file, "mnuOpenCo");
    add(file, "mnuAccessControl");
    // The separator has no name, so the code that applies the rights must cope with an item that
    // matches no entry of the access list.
    auto* line = new TMenuItem(form);
    line->SetCaption("-");
    file->Add(line);
    add(file, "mnuQuit");
    TMenuItem* maintain = add(menu->Items(), "mnuMaintain");
    add(maintain, "mnuCustomer");
    add(add(maintain, "mnuTerm"), "mnuArTerm");
    TMenuItem* activities = add(menu->Items(), "mnuActivities");
    add(activities, "mnuInvoice");
    add(activities, "mnuSnapshot");
    add(add(menu->Items(), "mnuHelp"), "mnuAbout");
    add(add(menu->Items(), "mnuWindow"), "mnuCascade");
    for (const char* name : {"spbInvoice", "spbCustomer", "spbARCheckManager", "spbInvT"}) {
      targets.ToolButtons.push_back(MakeControl<TSpeedButton>(form, form, name, 0, 0, 20, 20));
    }
    // The snapshot button is kept apart from ToolButtons, so Shown never lists it; its state is
    // checked by itself through Enabled.
    targets.SnapshotButton = MakeControl<TSpeedButton>(form, form, "spbSnapShot", 0, 0, 20, 20);
  }
  ~LoginRightsTest() override { form->Free(); }

  TMenuItem* Item(const char* name) { return static_cast<TMenuItem*>(form->FindComponent(name)); }
  std::vector<std::string> Enabled() {
    std::vector<std::string> names;
    for (const char* name : {"mnuOpenCo", "mnuAccessControl", "mnuQuit", "mnuCustomer", "mnuTerm",
                             "mnuArTerm", "mnuInvoice", "mnuSnapshot", "mnuAbout", "mnuCascade"}) {
      if (Item(name)->Enabled()) names.emplace_back(name);
    }
    return names;
  }
  std::vector<std::string> Shown() {
    std::vector<std::string> names;
    for (TControl* b : targets.ToolButtons) {
      if (b->Visible()) names.push_back(b->Name());
    }
    return names;
  }

  TForm* form;
  TMenuRightsTargets targets;
};

TEST_F(LoginRightsTest, TheAccessListDecidesMenuAndToolbarAndAnEmptyListGrantsOnlyQuit) {
  AddUser("100002", "clerk", "pw", "mnuInvoice, mnuInvTran, mnuArTerm");
  AddUser("100003", "empty", "pw");
  Item("mnuArTerm")->SetEnabled(false);  // sub-menu items keep their state
  {
    LoginScript script(Typing({{"clerk", "pw"}}));
    ASSERT_TRUE(upLoginAndApplyRights(Options(), targets));
  }
  // The granted mnuArTerm stays disabled because items of a sub-menu are left alone, and
  // mnuCascade stays enabled although the list does not name it. The granted mnuInvTran has no
  // menu item here and shows only as the button spbInvT.
  EXPECT_EQ(Enabled(), (std::vector<std::string>{"mnuQuit", "mnuInvoice", "mnuCascade"}));
  EXPECT_EQ(Shown(), (std::vector<std::string>{"spbInvoice", "spbInvT"}));
  EXPECT_FALSE(targets.SnapshotButton->Enabled());
  EXPECT_TRUE(Item("mnuAccessControl")->Visible());
  EXPECT_TRUE(ufCommandAllowed("mnuInvoice"));
  EXPECT_FALSE(ufCommandAllowed("mnuCustomer")) << "refused on every path that asks";

  {
    // The second login works on the menu the first one left, so an empty list must also take back
    // what the clerk was granted.
    LoginScript script(Typing({{"empty", "pw"}}));
    ASSERT_TRUE(upLoginAndApplyRights(Options(), targets));
  }
  EXPECT_EQ(Settings().gUserId, "100003");
  EXPECT_EQ(Enabled(), (std::vector<std::string>{"mnuQuit", "mnuCascade"}));
  EXPECT_TRUE(Shown().empty());
  EXPECT_TRUE(ufCommandAllowed("mnuQuit"));
  EXPECT_FALSE(ufCommandAllowed("mnuInvoice"));
  EXPECT_FALSE(ufHasAccessRight("mnuAbout"));

  // Without a required password: no dialog, every command granted, Access
  // Control hidden.
  Settings().gPasswordRequired = false;
  LoginScript none([](TfrmPassword*) { ADD_FAILURE() << "no dialog without a password"; });
  ASSERT_TRUE(upLoginAndApplyRights(Options(), targets));
  EXPECT_EQ(none.shown, 0);
  // Enabled looks at ten names, and mnuArTerm, disabled by hand above, is the one missing. Access
  // Control counts as enabled here although it is hidden.
  EXPECT_EQ(Enabled().size(), 9u) << "all but the sub-menu item left disabled";
  EXPECT_EQ(Shown().size(), 4u);
  EXPECT_FALSE(Item("mnuAccessControl")->Visible());
}

TEST_F(LoginRightsTest, AFailedLoginAppliesNothing) {
  LoginScript cancel([](TfrmPassword* form) { form->SetModalResult(mrCancel); });
  EXPECT_FALSE(upLoginAndApplyRights(Options(), targets));
  EXPECT_EQ(terminated, 1);
}

TEST_F(LoginTest, RightsImplyDownwardsDeleteModifyAdd) {
  AddUser("100002", "clerk", "pw", "mnuInvoice, mnuBills", "mnuBills");
  TUserRights rights = ufReadUserRights("100002");
  upSetProgramRights(rights);
  // Only the delete list names mnuBills, so its modify and add rights can come only from the
  // implication. mnuInvoice has access alone, and that must imply nothing.
  EXPECT_TRUE(ufHasDeleteRight("mnuBills"));
  EXPECT_TRUE(ufHasModifyRight("mnuBills", TRightAdd::ModifyOnly));
  EXPECT_EQ(Settings().gAddRights.IndexOf("mnuBills"), 0);
  EXPECT_FALSE(ufHasModifyRight("mnuInvoice", TRightAdd::AlsoAdd));

  TUserRights lists;
  lists.Modify.Add("mnuJournal");
  lists.Delete.Add("mnuCash");
  lists.Add.Add("mnuCash");
  // First the deletable mnuCash joins Modify, giving mnuJournal,mnuCash. Then Modify is carried
  // into Add, which already holds mnuCash and so gains only mnuJournal. The order matters: the
  // other way round a delete right would not reach Add.
  upApplyRightImplications(lists);
  EXPECT_EQ(lists.Modify.DelimitedText(), "mnuJournal,mnuCash");
  EXPECT_EQ(lists.Add.DelimitedText(), "mnuCash,mnuJournal");
  EXPECT_EQ(ufReadUserRights("999999").Access.Count(), 0) << "an unknown id reads empty lists";
}

TEST_F(LoginTest, TheBuiltInManagerHoldsTheFullListExplicitly) {
  const TUserRights manager = ufReadUserRights(kManagerUserId);
  for (const TStringList* list : {&manager.Access, &manager.Modify, &manager.Delete, &manager.Add}) {
    // The sizes must match before the loop, which uses one index for both lists.
    ASSERT_EQ(list->Count(), static_cast<int>(ManagerRights().size()));
    for (int i = 0; i < list->Count(); ++i) EXPECT_EQ((*list)[i], ManagerRights()[i]);
  }
}

// As a rule the prefix spb becomes mnu, down to the bare "spb". The two check managers share one
// command, and spbInvT stands for a command with a longer name.
TEST(ToolButtonRightTest, ButtonsStandForTheirMenuCommands) {
  const std::pair<const char*, const char*> cases[] = {
      {"spbInvoice", "mnuInvoice"}, {"spbARCheckManager", "mnuCheckManagement"},
      {"spbAPCheckManager", "mnuCheckManagement"}, {"spbInvT", "mnuInvTran"},
      {"spbGlAcct", "mnuGlAcct"}, {"spb", "mnu"}};
  for (const auto& [button, right] : cases) EXPECT_EQ(ufToolButtonRight(button), right);
}

}  // namespace
}  // namespace norvik::test
