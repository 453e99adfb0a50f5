// The Access Control form offscreen: Save only with a user, passwords never
// shown, the manager not deletable, and the work table in use elsewhere.

#include "shell/users_form.h"

#include <QPointer>
#include <string>
#include <vector>

#include "common/forms/modal_script.h"
#include "platform/data/field.h"
#include "platform/ui/menus.h"
#include "shell/users_password.h"
#include "shell/users_rights.h"
#include "shell/users_table.h"
#include "support/ui/ui_test_hooks.h"
#include "users_fixture.h"

namespace norvik::test {
namespace {

// Drives the access form through its controls and checks the outcome in the form, in its work
// table and in the stored rights. The fixture first makes the user tables and a small main menu,
// whose items become the rows on which rights are ticked. A test then calls Open, names a user
// with Pick or SaveUser, and changes rows through form->tblAccess or the grids. Replies to message
// boxes are queued in answers before the action that shows them, and are used up in that order.
// The form can free itself on closing, so it is held by a QPointer that then becomes null.
class UsersFormTest : public ShellDataTest {
 protected:
  UsersFormTest() {
    // The current user is the delivered Manager, so both reasons for refusing a deletion meet in
    // one user.
    Settings().gUserId = "100001";
    owner = new TForm(nullptr);
    menu = new TMainMenu(owner);
    auto* file = new TMenuItem(owner);
    file->SetName("mnuFile");
    file->SetCaption("&File");
    menu->Items()->Add(file);
    for (const char* name : {"mnuOpenCo", "mnuQuit", "mnuReports"}) {
      auto* item = new TMenuItem(owner);
      item->SetName(name);
      // Skips the three letters "mnu", so "mnuOpenCo" gets the caption "OpenCo".
      item->SetCaption(name + 3);
      file->Add(item);
    }
    auto* window = new TMenuItem(owner);
    window->SetName("mnuWindow");
    window->SetCaption("&Window");
    menu->Items()->Add(window);
  }
  ~UsersFormTest() override {
    // A form that was closed has already gone and left the pointer null. One that remains is freed
    // before owner, because it was given the menu that owner holds.
    if (form) form->Free();
    owner->Free();
  }
  // Creation takes two steps, the constructor and DoCreate. Call it again only once the earlier
  // form is gone, since form keeps track of one form and the destructor frees no other.
  TfrmAccess* Open() {
    form = new TfrmAccess(nullptr, menu);
    form->DoCreate();
    return form.data();
  }
  // Sets the whole name at once and calls the change handler a single time, unlike typing, which
  // changes the name key by key.
  void Pick(const std::string& login) {
    form->cboUser_Name->SetCaption(login);
    form->cboUser_NameChange(form->cboUser_Name);
  }
  // Picks (or names) login and saves it with a password and a full name.
  void SaveUser(const std::string& login, const std::string& password, const std::string& fullName) {
    // The user is named first, because naming one empties the password boxes and shows that user's
    // full name. Values set earlier would be lost.
    Pick(login);
    form->edtPassword->SetCaption(password);
    form->edtPassword2->SetCaption(password);
    form->edtUser_FullName->SetCaption(fullName);
    form->btnSave->Click();
  }

  TCTable& users = CreateTable("USERS.DB", "SysData", TRows::Delivered);
  TCTable& ids = CreateTable("NORVIKID.DB", "SysData", TRows::Delivered);
  // The form's work table. It starts without rows, and the form fills it from the menu.
  TCTable& access = CreateTable("ACCESS.DB", "SysData");
  TCTable& rsc = CreateTable("SYSRSC.DB", "Norvikdbase", TRows::Delivered);
  TForm* owner;
  TMainMenu* menu;
  QPointer<TfrmAccess> form;
};

TEST_F(UsersFormTest, SaveNeedsAUserAndANewUserIsStoredWithAHashedPassword) {
  Open();
  ASSERT_TRUE(form->Opened());
  EXPECT_FALSE(form->btnSave->Enabled()) << "no user: nothing to save into";
  EXPECT_FALSE(form->btnDelete->Enabled());
  Pick("clerk");
  EXPECT_TRUE(form->btnSave->Enabled());
  // A name that no stored user has enables Save, but there is no id until the save succeeds.
  EXPECT_EQ(form->EditedUserId(), "");
  form->edtPassword->SetCaption("Secret9");
  form->edtPassword2->SetCaption("Secret9");
  // Queued before the click, because the message appears while Click is still running.
  answers.Answer(mrOk);
  form->btnSave->Click();
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Please enter full name."});
  EXPECT_EQ(form->edtPassword->Caption(), "") << "the typed password does not stay";
  // The refused save emptied the password boxes, so both must be filled again before the second
  // try.
  form->edtPassword->SetCaption("Secret9");
  form->edtPassword2->SetCaption("Secret9");
  form->edtUser_FullName->SetCaption("Clerk One");
  form->btnSave->Click();
  // The new id is the one after the Manager's 100001.
  EXPECT_EQ(form->EditedUserId(), "100002");
  EXPECT_EQ(form->edtUser_Id->Caption(), "100002");
  // Nothing was ticked. The save grants Access to mnuQuit by itself, which is why it turns up in
  // the expected lists of other tests too.
  EXPECT_EQ(ufReadUserRights("100002").Access.DelimitedText(), "mnuQuit");

  Pick("Manager");
  EXPECT_EQ(form->EditedUserId(), "100001");
  EXPECT_EQ(form->edtUser_FullName->Caption(), "Manager");
  Pick("clerk");
  EXPECT_EQ(form->edtPassword->Caption(), "") << "the stored password is never loaded";
  EXPECT_EQ(form->edtPassword2->Caption(), "");
  // Searches the raw bytes of each file of the table for the password as typed.
  EXPECT_EQ(FolderBytes("SysData", "USERS").find("Secret9"), std::string::npos);
  users.Open();
  // FindKey searches the current index, and the value given is the user id.
  users.SetIndexName("");
  ASSERT_TRUE(users.FindKey({Variant(std::string("100002"))}));
  EXPECT_TRUE(ufPasswordMatches(users.FieldByName("Password")->AsString(), "Secret9"));
  users.Close();
}

TEST_F(UsersFormTest, TheManagerAndTheCurrentUserStayAndOthersAreDeletedOnYes) {
  Open();
  SaveUser("x", "p", "X");
  ASSERT_EQ(form->EditedUserId(), "100002");

  // The first reply is for the refusal of the Manager, which asks no question. The other two are
  // for the two attempts on x.
  answers.Answer(mrOk).Answer(mrNo).Answer(mrYes);
  Pick("Manager");
  form->btnDelete->Click();
  Pick("x");
  form->btnDelete->Click();  // No
  EXPECT_EQ(ufFindLoginName(users, "x"), "100002");
  // After No the form still shows x, so the button can be clicked again without another Pick.
  form->btnDelete->Click();  // Yes
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{"Cannot delete this user.",
                                                       "Do you want to delete this user?",
                                                       "Do you want to delete this user?"}));
  EXPECT_EQ(ufFindLoginName(users, "x"), "");
  EXPECT_EQ(ufFindLoginName(users, "Manager"), "100001");
  EXPECT_EQ(form->EditedUserId(), "");
}

TEST_F(UsersFormTest, TickingDeleteTicksModifyAndAddInTheRowAndPostedRowsAreCorrected) {
  Open();
  SaveUser("x", "p", "X");
  ASSERT_EQ(form->EditedUserId(), "100002");
  EXPECT_FALSE(form->Changed());

  TCTable& rows = *form->tblAccess;
  // ASSERT_TRUE leaves only the function it stands in and returns no value, so this must stay a
  // separate void lambda.
  const auto go = [&](const char* name) {
    ASSERT_TRUE(rows.Locate("Name", Variant(std::string(name)), {}));
  };
  // Gives one character for each flag, in the order Access, Add, Modify, Delete. Access and Add
  // share the letter A and differ by position, so "-AMD" means all but Access.
  const auto flags = [&] {
    std::string text;
    for (const char* flag : {"Access", "Add", "Modify", "Delete"}) {
      text += rows.FieldByName(flag)->AsBoolean() ? flag[0] : '-';
    }
    return text;
  };
  // The steps build on each other. After the first, mnuOpenCo has "-AMD". Unticking Add shows
  // "--MD" while the row is edited, and posting puts Add back because Delete is still ticked.
  // Unticking Delete then leaves "-AM-".
  struct Step {
    const char* row;
    const char* flag;
    bool value;
    const char* shown;   // while the row is still being edited
    const char* posted;  // after the row is posted
  } const steps[] = {
      {"mnuOpenCo", "Delete", true, "-AMD", "-AMD"},
      {"mnuOpenCo", "Add", false, "--MD", "-AMD"},    // corrected when posted
      {"mnuOpenCo", "Delete", false, "-AM-", "-AM-"},  // unticking implies nothing
      {"mnuQuit", "Modify", true, "-AM-", "-AM-"},
      {"mnuQuit", "Access", true, "AAM-", "AAM-"},
  };
  for (const Step& step : steps) {
    go(step.row);
    rows.Edit();
    rows.FieldByName(step.flag)->SetAsBoolean(step.value);
    // Read before Post, to see what the change of a single field does at once.
    EXPECT_EQ(flags(), step.shown) << step.row << " " << step.flag;
    rows.Post();
    // Finds the row again, so that the flags compared are the posted ones of this row.
    go(step.row);
    EXPECT_EQ(flags(), step.posted) << step.row << " " << step.flag;
  }
  EXPECT_TRUE(form->Changed());

  go("mnuReports");
  rows.Edit();
  rows.FieldByName("Access")->SetAsBoolean(true);
  // The tab follows the Access box while the row is still being edited, before any Post.
  EXPECT_TRUE(form->Tabs[4]->TabVisible());
  rows.FieldByName("Access")->SetAsBoolean(false);
  EXPECT_FALSE(form->Tabs[4]->TabVisible());
  rows.Post();

  form->btnSave->Click();
  const TUserRights saved = ufReadUserRights("100002");
  // The mnuReports row ended unticked, so it appears in none of the lists.
  EXPECT_EQ(saved.Add.DelimitedText(), "mnuOpenCo,mnuQuit");
  EXPECT_EQ(saved.Modify.DelimitedText(), "mnuOpenCo,mnuQuit");
  EXPECT_EQ(saved.Delete.DelimitedText(), "");
  EXPECT_FALSE(form->Changed());
}

TEST_F(UsersFormTest, ClosingWithChangesAsksToSaveAndARefusedSaveKeepsTheFormOpen) {
  // No changes: no question.
  Open();
  form->Close();
  // The form is freed only when events are processed, so the pointer may be checked only after
  // this.
  ProcessEvents();
  EXPECT_TRUE(answers.Texts().empty());
  EXPECT_TRUE(form.isNull());

  // A new login name without a password: Yes gives the password message and
  // the form stays; No on the next close drops the name.
  Open();
  Pick("newbie");
  // The first close uses two replies, Yes to the question and OK to the password message. No is
  // left for the second close.
  answers.Answer(mrYes).Answer(mrOk).Answer(mrNo);
  form->Close();
  ProcessEvents();
  ASSERT_FALSE(form.isNull());
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{"Save changes?", "Please enter password."}));
  form->Close();
  ProcessEvents();
  EXPECT_TRUE(form.isNull());
  EXPECT_EQ(ufFindLoginName(users, "newbie"), "");

  // A ticked box of a saved user: Yes stores it.
  Open();
  SaveUser("newbie", "pw", "New Bie");
  const std::string id = form->EditedUserId();
  ASSERT_FALSE(id.empty());
  ASSERT_TRUE(form->tblAccess->Locate("Name", Variant(std::string("mnuOpenCo")), {}));
  // The row stays in edit state when the form closes, so the save must also take in a change that
  // was not posted.
  form->tblAccess->Edit();
  form->tblAccess->FieldByName("Access")->SetAsBoolean(true);
  answers.Answer(mrYes);
  form->Close();
  ProcessEvents();
  EXPECT_TRUE(form.isNull());
  EXPECT_EQ(ufReadUserRights(id).Access.DelimitedText(), "mnuOpenCo,mnuQuit");

  // New asks the same question; No drops the ticks.
  Open();
  Pick("newbie");
  ASSERT_TRUE(form->tblAccess->Locate("Name", Variant(std::string("mnuQuit")), {}));
  form->tblAccess->Edit();
  form->tblAccess->FieldByName("Access")->SetAsBoolean(true);
  form->tblAccess->Post();
  answers.Answer(mrNo);
  form->btnNew->Click();
  EXPECT_EQ(form->cboUser_Name->Caption(), "");
  EXPECT_FALSE(form->Changed());
  EXPECT_EQ(ufReadUserRights(id).Access.DelimitedText(), "mnuOpenCo,mnuQuit");
}

TEST_F(UsersFormTest, AddModifyDeleteTickOnlyOnMaintainAndActivitiesAndInsertedRowsAreDropped) {
  // A Maintain menu with one item, before the Window menu.
  auto* maintain = new TMenuItem(owner);
  maintain->SetName("mnuMaintain");
  maintain->SetCaption("&Maintain");
  auto* customer = new TMenuItem(owner);
  customer->SetName("mnuCustomer");
  customer->SetCaption("&Customer");
  maintain->Add(customer);
  // Position 1 lies between File and Window. This must come before Open, because the form takes
  // its rows from the menu, and it makes Maintain tab 1.
  menu->Items()->Insert(1, maintain);
  Open();
  SaveUser("x", "p", "X");
  // Focus and key presses need a form that is shown.
  ShowFormForTest(form);
  TCTable& rows = *form->tblAccess;

  // Clicks on each box of one row of a tab; the row's flags afterwards.
  const auto clickBoxes = [&](int tab, const char* name) {
    form->tnbAccess->SetActivePageIndex(tab);
    // The change handler is called by hand, so that the rows of the chosen tab are in place before
    // the row is looked up.
    form->tnbAccessChange(form->tnbAccess);
    TDBGrid* grid = form->Grids[tab];
    EXPECT_TRUE(rows.Locate("Name", Variant(std::string(name)), {}));
    // Column 0 holds the name and columns 1 to 4 hold the four boxes. On tab 0 only the Access box
    // takes the tick, hence "A---".
    for (int column = 1; column <= 4; ++column) {
      grid->SetSelectedIndex(column);
      form->upToggleBox(grid);
    }
    rows.Post();
    std::string text;
    for (const char* flag : {"Access", "Add", "Modify", "Delete"}) {
      text += rows.FieldByName(flag)->AsBoolean() ? flag[0] : '-';
    }
    return text;
  };
  EXPECT_EQ(clickBoxes(0, "mnuOpenCo"), "A---");
  // Space on the focused grid ticks and unticks a box as a click does, on
  // the row and in the column chosen.
  {
    form->tnbAccess->SetActivePageIndex(1);
    form->tnbAccessChange(form->tnbAccess);
    TDBGrid* grid = form->Grids[1];
    FocusControlForTest(grid);
    ASSERT_TRUE(rows.Locate("Name", Variant(std::string("mnuCustomer")), {}));
    grid->SetSelectedIndex(4);
    // The first press ticks Delete, which ticks Modify and Add with it. The second unticks Delete
    // alone, so Modify is still on in both rounds.
    for (const bool ticked : {true, false}) {
      PressKey(VK_SPACE);
      EXPECT_EQ(rows.FieldByName("Name")->AsString(), "mnuCustomer");
      EXPECT_EQ(rows.FieldByName("Delete")->AsBoolean(), ticked);
      EXPECT_TRUE(rows.FieldByName("Modify")->AsBoolean()) << "Delete ticked Modify";
    }
    // No Post comes first here, yet the row changed by the key must be among the rights saved.
    form->btnSave->Click();
    const TUserRights saved = ufReadUserRights(form->EditedUserId());
    EXPECT_EQ(saved.Access.DelimitedText(), "mnuOpenCo,mnuQuit");
    EXPECT_EQ(saved.Add.DelimitedText(), "mnuCustomer");
    EXPECT_EQ(saved.Modify.DelimitedText(), "mnuCustomer");
    EXPECT_EQ(saved.Delete.DelimitedText(), "");
  }
  // Add and Modify are still ticked from the key presses, so their own clicks would leave them
  // off. Delete is ticked last and brings both back, which gives "AAMD".
  EXPECT_EQ(clickBoxes(1, "mnuCustomer"), "AAMD");
  // A row the grid starts to insert is dropped at once.
  const int count = rows.RecordCount();
  rows.Append();
  EXPECT_EQ(rows.State(), dsBrowse);
  EXPECT_EQ(rows.RecordCount(), count);
  form->btnSave->Click();
  const TUserRights saved = ufReadUserRights(form->EditedUserId());
  // mnuQuit stands last although File comes before Maintain in the menu: the test never ticks it,
  // the save adds it.
  EXPECT_EQ(saved.Access.DelimitedText(), "mnuOpenCo,mnuCustomer,mnuQuit");
  EXPECT_EQ(saved.Add.DelimitedText(), "mnuCustomer");
  EXPECT_EQ(saved.Modify.DelimitedText(), "mnuCustomer");
  EXPECT_EQ(saved.Delete.DelimitedText(), "mnuCustomer");
  // Without the filter the loop sees the rows of every tab, and a blank row left by the insert
  // would show up.
  rows.SetFiltered(false);
  for (rows.First(); !rows.Eof(); rows.Next()) {
    EXPECT_FALSE(rows.FieldByName("MenuItem")->AsString().empty());
  }
}

// One click on a box ticks it, a second one unticks it; a click on another
// row's box ticks that row's.
TEST_F(UsersFormTest, ARightTicksWithASingleClickOnItsBox) {
  Open();
  SaveUser("x", "p", "X");
  ShowFormForTest(form);
  TCTable& rows = *form->tblAccess;
  TDBGrid* grid = form->Grids[0];
  const auto clickCell = [&](int row, int column) {
    // The cell's place is asked of the grid, which needs the shown form. An empty rectangle would
    // send the click to some other spot.
    const QRect cell = grid->visualRect(grid->model()->index(row, column));
    ASSERT_FALSE(cell.isEmpty());
    ClickWidgetAt(grid->viewport(), cell.center().x(), cell.center().y());
  };
  // The row the click chose and its Access box.
  const auto current = [&] {
    return rows.FieldByName("Name")->AsString() + (rows.FieldByName("Access")->AsBoolean() ? " A" : " -");
  };
  clickCell(0, 0);  // the Name column ticks nothing
  const std::string first = rows.FieldByName("Name")->AsString();
  EXPECT_EQ(current(), first + " -");
  // This click moves from the Name column to the box and ticks it at once; no first click is
  // needed to select the cell.
  clickCell(0, 1);
  EXPECT_EQ(current(), first + " A");
  clickCell(0, 1);
  EXPECT_EQ(current(), first + " -");
  clickCell(1, 1);
  const std::string second = rows.FieldByName("Name")->AsString();
  EXPECT_NE(second, first);
  EXPECT_EQ(current(), second + " A");
  // Clicks on the Name column only move between the rows, so each box can be read without changing
  // it.
  clickCell(0, 0);
  EXPECT_EQ(current(), first + " -");
  clickCell(1, 0);
  EXPECT_EQ(current(), second + " A");
  EXPECT_TRUE(form->Changed());
}

// Typing a login name does not show the stored rights again at each key: the
// boxes ticked and the full name typed for a new user stay while its name is
// typed; naming another user shows that user's rights.
TEST_F(UsersFormTest, TypingALoginNameShowsStoredRightsOnlyWhenItNamesAnotherUser) {
  Open();
  ShowFormForTest(form);
  TCTable& rows = *form->tblAccess;
  // TypeInto adds to the text already there, so "ne" here and "w" further down give "new".
  TypeInto(form->cboUser_Name, "ne");
  TypeInto(form->edtUser_FullName, "New User");
  rows.First();
  form->Grids[0]->SetSelectedIndex(1);
  form->upToggleBox(form->Grids[0]);
  // Posted, so that the tick is in the work table before the next key is typed.
  rows.Post();
  TypeInto(form->cboUser_Name, "w");
  EXPECT_EQ(form->cboUser_Name->Caption(), "new");
  rows.First();
  EXPECT_TRUE(rows.FieldByName("Access")->AsBoolean()) << "the tick was dropped while the name was typed";
  EXPECT_EQ(form->edtUser_FullName->Caption(), "New User");
  EXPECT_TRUE(form->Changed());
  EXPECT_TRUE(form->btnSave->Enabled());
  EXPECT_TRUE(form->EditedUserId().empty());

  // The stored user, then again a name no user has.
  Pick("Manager");
  EXPECT_EQ(form->EditedUserId(), "100001");
  EXPECT_EQ(form->edtUser_Id->Caption(), "100001");
  answers.Answer(mrNo);
  form->btnNew->Click();
  EXPECT_TRUE(form->EditedUserId().empty());
  EXPECT_TRUE(form->edtUser_Id->Caption().empty());
  rows.First();
  // The tick made for the unsaved name is gone from the work table as well.
  EXPECT_FALSE(rows.FieldByName("Access")->AsBoolean());
}

// At the form's own size no caption of the header is cut and every tab is in
// reach, in rows when one row is too narrow.
TEST_F(UsersFormTest, HeaderCaptionsFitAndEveryTabIsReachableAtTheDefaultSize) {
  Open();
  ShowFormForTest(form);
  for (int i = 1; i <= 5; ++i) {
    auto* label = dynamic_cast<TControl*>(form->FindComponent("lbl" + std::to_string(i)));
    ASSERT_NE(label, nullptr);
    // sizeHint gives the width the caption needs, which must not exceed the width the label has.
    EXPECT_LE(label->Widget()->sizeHint().width(), label->Width()) << label->Caption();
    EXPECT_LE(label->Left() + label->Width(), form->edtPassword->Left());
  }
  EXPECT_LE(form->btnAccessEquivalent->Widget()->sizeHint().width(), form->btnAccessEquivalent->Width());
  EXPECT_LE(form->btnAccessEquivalent->Left() + form->btnAccessEquivalent->Width(), form->pnlHeader->Width());
  TPageTabBar* bar = form->tnbAccess->TabBar();
  for (int i = 0; i < TfrmAccess::kTabs; ++i) {
    // Hidden tabs have no place to check. The Reports tab, for example, shows only while its right
    // is ticked.
    if (!bar->isTabVisible(i)) continue;
    const QRect tab = bar->TabBounds(i);
    EXPECT_FALSE(tab.isEmpty()) << form->Tabs[i]->Caption();
    // Each visible tab must lie between the left and right edges of the control, in whichever row
    // it stands.
    EXPECT_GE(tab.left(), 0) << form->Tabs[i]->Caption();
    EXPECT_LE(tab.right(), form->tnbAccess->Width()) << form->Tabs[i]->Caption();
  }
}

TEST_F(UsersFormTest, TheButtonPanelGrowsBySixFifthsOnALargerScreen) {
  struct Case {
    double scale;
    // The larger sizes are 6/5 of the smaller ones and do not follow the scale itself: at 1.6 the
    // panel goes from 100 to 120, not to 160.
    int panelWidth, buttonTop, buttonWidth, buttonHeight;
  } const cases[] = {{1.0, 100, 45, 80, 25}, {1.6, 120, 54, 96, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    form = new TfrmAccess(nullptr, menu);
    // Must be set after the constructor and before DoCreate, which does the sizing, so this test
    // cannot use Open.
    form->MainScale = c.scale;
    form->DoCreate();
    EXPECT_EQ(form->pnlButtons->Width(), c.panelWidth);
    EXPECT_EQ(form->btnSave->Top(), c.buttonTop);
    EXPECT_EQ(form->btnSave->Width(), c.buttonWidth);
    EXPECT_EQ(form->btnSave->Height(), c.buttonHeight);
    // Freed in each round, because form points only at the latest one and the destructor would
    // miss the others.
    form->Free();
  }
}

TEST_F(UsersFormTest, TheWorkTableInUseElsewhereClosesTheForm) {
  // Exclusive use has to be in place before the form opens, so that its own attempt on the table
  // fails.
  access.SetExclusive(true);
  access.Open();
  answers.Answer(mrOk);
  Open();
  ProcessEvents();
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"File is in use by another."});
  // The form may already be gone or may still exist without having opened; both are accepted.
  if (form) {
    EXPECT_FALSE(form->Opened());
  }
  access.Close();
}

}  // namespace
}  // namespace norvik::test
