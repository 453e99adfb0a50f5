// The setup dialog on a company seeded from the delivered data: the tab groups
// each menu command opens, the drill-down to a page, OK that writes nothing
// when one input is not a number, the password requirement that cannot lock
// everybody out, next numbers another workstation drew meanwhile, the
// printing and general options, the account combos per country, the
// inventory count method that changes the chart only through OK, and the
// inventory categories.

#include "shell/setup_form.h"

#include <QPointer>
#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/forms/db_grid_cell.h"
#include "common/forms/lookup_combo.h"
#include "common/locale.h"
#include "common/settings_rows.h"
#include "common/text_helpers.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "gl_setup_fixture.h"
#include "seeded_root.h"
#include "setup_fixture.h"
#include "shell/gl_setup_rules.h"
#include "shell/users_password.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

// Exercises the setup dialog on a seeded company: tests open it for a menu command, work its
// controls or call its handlers, and compare settings rows, ID counters, the chart or the
// Settings() globals. SetupFormTest keeps the open dialog in form and has room for one at a time.
// Ok presses OK and clears form if the dialog closed; CloseForm cancels whatever is still open,
// also from the destructor. Replies to questions come from a queue, so they must be queued before
// the click or key that raises the question.
TEST(SetupDrillDown, ThePageIndexBeforeTheFirstSeparator) {
  // The literal is split in two because a hex escape takes in as many hex digits as follow, and
  // the f of the form name is one.
  EXPECT_EQ(ufDrillDownPage("10\x02" "frmSetup", "frmSetup"), 10);
  EXPECT_EQ(ufDrillDownPage(" 3 \x02" "frmSetup", "frmSetup"), 3);
  // A request for another form, one without a number and an empty text all give no page, which
  // differs from page 0.
  EXPECT_EQ(ufDrillDownPage("10\x02" "frmCustomer", "frmSetup"), std::nullopt);
  EXPECT_EQ(ufDrillDownPage("\x02" "frmSetup", "frmSetup"), std::nullopt);
  EXPECT_EQ(ufDrillDownPage("", "frmSetup"), std::nullopt);
}

class SetupFormTest : public SeededRootTest {
 protected:
  // The base class owns the data module; dbm only refers to it. The user id is the one whose row
  // UserPassword looks for.
  SetupFormTest() : dbm(StartDataModule()) { Settings().gUserId = "100001"; }

  // Replaces form without closing an earlier dialog, so Ok or CloseForm has to come first.
  // Settings that shape the dialog, such as the country, are set before the call.
  TfrmSetup* Open(const std::string& Menu = "") {
    form = new TfrmSetup(nullptr);
    form->DoCreate();
    form->upPrepareSetup(Menu);
    return form;
  }
  // Closes the dialog through Cancel when it is still open.
  void CloseForm() {
    if (form == nullptr) return;
    // For the question whether to leave without saving.
    answers.Answer(mrYes);
    form->btnCancel->Click();
    // A closed dialog is deleted while events are handled, so the pointer is dropped only after
    // that.
    ProcessEvents();
    form = nullptr;
  }
  // Runs before the base destructor takes down the data module that the dialog works on.
  ~SetupFormTest() override { CloseForm(); }

  // The names come in the order of Pages, which the expected tab lists rely on.
  std::vector<std::string> VisibleTabs() const {
    std::vector<std::string> names;
    for (TTabSheet* page : form->Pages) {
      if (page->TabVisible()) names.push_back(page->Name());
    }
    return names;
  }
  // Joins the three value fields of each row into one text, so comparing two snapshots notices a
  // change in one of them as well as an added or removed row.
  std::map<std::string, std::string> AllRows() {
    TCTable& rows = *dbm.tblSysRsc;
    if (!rows.Active()) rows.Open();
    std::map<std::string, std::string> all;
    for (rows.First(); !rows.Eof(); rows.Next()) {
      all[rows.FieldByName("RscName")->AsString()] = rows.FieldByName("RscData")->AsString() +
                                                     "|" + rows.FieldByName("RscMemo")->AsString() +
                                                     "|" + rows.FieldByName("RscBinary")->AsString();
    }
    return all;
  }
  // Gives the password as stored. A missing user yields "no row", which cannot be taken for the
  // empty password that one test expects.
  std::string UserPassword() {
    TCTable& users = *dbm.tblUser;
    if (!users.Active()) users.Open();
    for (users.First(); !users.Eof(); users.Next()) {
      if (users.FieldByName("User_Id")->AsString() == "100001") {
        return users.FieldByName("Password")->AsString();
      }
    }
    return "no row";
  }

  // Presses OK; the form is gone when it closed.
  void Ok() {
    form->btnOK->Click();
    // Read before the events are handled, because a dialog that closed no longer exists
    // afterwards.
    const bool closed = form->FCanClose;
    ProcessEvents();
    if (closed) form = nullptr;
  }
  // Reads the stored row and not the copy in Settings(), so that a test can check the two
  // separately.
  std::string Row(const std::string& Key, const std::string& Field = "RscData") {
    return ufGetRsc(*dbm.tblSysRsc, Key, Field);
  }
  // The printing controls of the document with Prefix.
  TfrmSetup::TPrintControls& Doc(std::string_view Prefix) {
    // PrintDocuments() and PrintControls run in parallel: the index of a prefix in the first finds
    // its controls in the second.
    for (std::size_t i = 0; i < PrintDocuments().size(); ++i) {
      if (PrintDocuments()[i].Prefix == Prefix) return form->PrintControls[i];
    }
    // There is no reference to return for an unknown prefix, so a mistyped one ends the test here.
    throw std::runtime_error("no document " + std::string(Prefix));
  }
  // Opens a table of its own for each call, so the value is fetched at that moment and no shared
  // cursor moves. A missing key is reported, but the read goes on.
  std::string Counter(const std::string& Key, const std::string& Field) {
    TCTable id(nullptr);
    id.SetDatabaseName(kIdDatabaseName);
    id.SetTableName("ID.DB");
    id.Open();
    EXPECT_TRUE(id.FindKey({Variant(Key)})) << Key;
    std::string value = id.FieldByName(Field)->AsString();
    id.Close();
    return value;
  }
  // Writes the next number and the released numbers together; left at its default, Salvaged
  // empties the released ones. A missing key ends only this helper, and the calling test goes on.
  void SetCounter(const std::string& Key, const std::string& Value,
                  const std::string& Salvaged = "") {
    TCTable id(nullptr);
    id.SetDatabaseName(kIdDatabaseName);
    id.SetTableName("ID.DB");
    id.Open();
    ASSERT_TRUE(id.FindKey({Variant(Key)})) << Key;
    id.Edit();
    id.FieldByName("Value")->SetAsString(Value);
    id.FieldByName("SalvageNo")->SetAsString(Salvaged);
    id.Post();
    id.Close();
  }
  std::set<std::string> Chart() { return ChartAccountNumbers(*dbm.tblGLChart); }
  // The minimal chart without the physical-inventory accounts.
  void PerpetualChart() {
    TCTable samples(nullptr);
    samples.SetDatabaseName(kCompanyDatabase);
    samples.SetTableName("GLCHARTS.DB");
    const TSettingValue setting = [this](std::string_view Key) {
      return ufGetRsc(*dbm.tblSysRsc, Key, "RscData");
    };
    ASSERT_EQ(upCopySampleChart({*dbm.tblGLChart, samples, *dbm.tblID, *dbm.tblJourHd,
                                 *dbm.tblJourDt},
                                {false, "", ""}, setting),
              TChartCopyResult::Copied);
    // Has to follow the copy, as it works on the chart that the copy left. The test using this
    // helper asserts that 5100, 5200 and 5300 are then absent.
    upSetPhysicalAccounts(*dbm.tblGLChart, samples, *dbm.tblID, false,
                          [](std::string_view) { return false; });
  }
  // Changes the first category only, which is enough because the seeded company has just one,
  // General.
  void SetCategoryAccount(const std::string& Field, const std::string& AcctNo) {
    TCTable glcat(nullptr);
    glcat.SetDatabaseName(kCompanyDatabase);
    glcat.SetTableName("GLCAT.DB");
    glcat.Open();
    glcat.First();
    glcat.Edit();
    glcat.FieldByName(Field)->SetAsString(AcctNo);
    glcat.Post();
    glcat.Close();
  }
  // The names come in table order, so a test that expects several of them sorts first.
  std::vector<std::string> Categories() {
    TCTable glcat(nullptr);
    glcat.SetDatabaseName(kCompanyDatabase);
    glcat.SetTableName("GLCAT.DB");
    glcat.Open();
    std::vector<std::string> names;
    for (glcat.First(); !glcat.Eof(); glcat.Next()) {
      names.push_back(glcat.FieldByName("GLCAT")->AsString());
    }
    glcat.Close();
    return names;
  }

  TdbmMain& dbm;
  TfrmSetup* form = nullptr;
};

// Added to the chart by the physical count method and taken out again by the perpetual one, except
// for an account in use.
const std::set<std::string> kPhysicalAccounts = {"5100", "5200", "5300"};

TEST_F(SetupFormTest, EachMenuCommandShowsItsOwnGroupOfTabs) {
  struct Case {
    std::string Menu;
    int Country;
    std::string Caption;
    std::string Active;
    std::vector<std::string> Tabs;
  };
  // The same command appears for two countries: with 14 the tsPaymentAdjust tab is gone, leaving
  // four of the five tabs that 15 shows.
  const std::vector<Case> cases = {
      {"mnuGeneralSetup", 15, "General Setup", "tsGeneral", {"tsGeneral", "tsPassword"}},
      {"mnuFormSetup", 15, "Forms Setup", "tsPQ",
       {"tsPQ", "tsInvoice", "tsReceive", "tsPO", "tsDeposit", "tsJournal", "tsCheck",
        "tsStatement", "tsSO", "tsLend", "tsRLend", "tsBorrow", "tsRBorrow"}},
      {"mnuCOASetup", 15, "Chart of Accounts Setup", "tsGLAcct",
       {"tsGLAcct", "tsOtherAcct", "tsPaymentAdjust", "tsCheckManagement",
        "tsInventoryCategory"}},
      {"mnuCOASetup", 14, "Chart of Accounts Setup", "tsGLAcct",
       {"tsGLAcct", "tsOtherAcct", "tsCheckManagement", "tsInventoryCategory"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Menu + " " + std::to_string(c.Country));
    Settings().gCountry = c.Country;
    Open(c.Menu);
    EXPECT_EQ(form->Caption(), c.Caption);
    EXPECT_EQ(form->PageControlSetup->ActivePage()->Name(), c.Active);
    EXPECT_EQ(VisibleTabs(), c.Tabs);
    CloseForm();
  }
}

TEST_F(SetupFormTest, WrappedTabRowsGrowTheDialogAndLeaveThePagesTheirRoom) {
  // -1 means that nothing has been measured yet; the first dialog sets the measure that the other
  // two have to meet.
  int pageRoom = -1;
  std::set<int> rowCounts;
  for (const char* menu : {"mnuFormSetup", "mnuGeneralSetup", "mnuCOASetup"}) {
    SCOPED_TRACE(menu);
    Open(menu);
    ASSERT_TRUE(form->PageControlSetup->MultiLine());
    EXPECT_TRUE(form->PageControlSetup->HotTrack());
    // The tab rows are measured on the shown form, after its events have been handled.
    ShowFormForTest(form);
    ProcessEvents();
    TPageTabBar* bar = form->PageControlSetup->TabBar();
    rowCounts.insert(bar->RowCount());
    // Every visible tab lies within the bar's width.
    for (TTabSheet* page : form->Pages) {
      if (page->TabVisible()) {
        EXPECT_LE(bar->TabBounds(page->PageIndex()).right(), bar->width()) << page->Name();
      }
    }
    // What the tab bar leaves for a page. If the dialog did not grow with the bar, a group with
    // more tab rows would have less room than the others.
    const int room = form->PageControlSetup->Height() - bar->height();
    if (pageRoom < 0) pageRoom = room;
    EXPECT_EQ(room, pageRoom);
    // The buttons have to stay below the taller page control and still fit into the client area.
    const int pagesBottom = form->PageControlSetup->Top() + form->PageControlSetup->Height();
    for (TButton* button : {form->btnOK, form->btnCancel, form->btnHelp}) {
      EXPECT_GT(button->Top(), pagesBottom) << button->Name();
      EXPECT_LE(button->Top() + button->Height(), form->ClientHeight()) << button->Name();
    }
    CloseForm();
  }
  // The document tabs need more than one row at the dialog's width.
  EXPECT_GT(rowCounts.size(), 1u);
}

TEST_F(SetupFormTest, ADrillDownOpensPageTenAndIsUsedUp) {
  Settings().gDrillDownNo = std::string("10\x02") + "frmSetup";
  Open("mnuCOASetup");
  EXPECT_EQ(form->PageControlSetup->ActivePageIndex(), 10);
  EXPECT_EQ(form->PageControlSetup->ActivePage(), form->tsGLAcct);
  // Emptied once it is used, so the next opening does not jump again.
  EXPECT_EQ(Settings().gDrillDownNo, "");
  CloseForm();

  // A request for another form stays in place for that form, and the dialog opens on the first
  // page of its own group.
  Settings().gDrillDownNo = std::string("4\x02") + "frmOther";
  Open("mnuCOASetup");
  EXPECT_EQ(form->PageControlSetup->ActivePage(), form->tsGLAcct);
  EXPECT_EQ(Settings().gDrillDownNo, std::string("4\x02") + "frmOther");
}

TEST_F(SetupFormTest, AnInvalidTaxRateLeavesEverySettingsRowAsItWas) {
  // Taken before the dialog opens, so a write made while opening would be noticed as well.
  const auto before = AllRows();
  Open("mnuFormSetup");
  // This and the numbering choice are valid changes. If OK wrote each input before it had checked
  // them all, their rows would differ from the snapshot.
  form->edtFOB->SetText("Destination");
  form->NumberingGroups[1]->SetItemIndex(1);
  form->SaleTax->SetText("1..5");
  form->btnOK->Click();
  ProcessEvents();
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Please enter a number."});
  EXPECT_FALSE(form->FCanClose);
  EXPECT_EQ(AllRows(), before);

  // The earlier changes are still in the dialog, so this one OK writes all three: the rate and the
  // numbering to RscData, the FOB text to RscMemo.
  form->SaleTax->SetText("1.5");
  form->btnOK->Click();
  ProcessEvents();
  // Dropped by hand, as the dialog has closed; otherwise the destructor would click Cancel on a
  // deleted form.
  form = nullptr;
  EXPECT_EQ(ufGetRsc(*dbm.tblSysRsc, "SaleTax", "RscData"), "1.5");
  EXPECT_EQ(ufGetRsc(*dbm.tblSysRsc, "FOB", "RscMemo"), "Destination");
  EXPECT_EQ(ufGetRsc(*dbm.tblSysRsc, "InvoiceNo", "RscData"), "DatePlusSequential");
}

TEST_F(SetupFormTest, PasswordRequiredNeedsAConfirmedPassword) {
  // The starting point matters: requiring passwords while this user has none would leave nothing
  // to log in with.
  ASSERT_EQ(UserPassword(), "");
  Settings().gPasswordRequired = false;
  Open("mnuGeneralSetup");
  // Item 0 is Yes, as the row written at the end shows.
  form->PasswordRequired->SetItemIndex(0);
  form->btnOK->Click();
  ProcessEvents();
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Invalid password"});
  EXPECT_FALSE(form->FCanClose);
  EXPECT_FALSE(Settings().gPasswordRequired);
  EXPECT_NE(ufGetRsc(*dbm.tblSysRsc, "PasswordRequired", "RscBinary"), "Yes");

  form->Password1->SetText("s3cret");
  form->Password2->SetText("s3cret");
  form->btnOK->Click();
  ProcessEvents();
  form = nullptr;
  EXPECT_TRUE(Settings().gPasswordRequired);
  EXPECT_EQ(ufGetRsc(*dbm.tblSysRsc, "PasswordRequired", "RscBinary"), "Yes");
  const std::string stored = UserPassword();
  // The password is stored in a changed form, so it must differ from what was typed while
  // ufPasswordMatches still recognises it.
  EXPECT_NE(stored, "s3cret");
  EXPECT_TRUE(ufPasswordMatches(stored, "s3cret"));
}

TEST_F(SetupFormTest, OkWritesNoNextNumberOverNumbersAnotherProcessDrew) {
  Open("mnuFormSetup");
  TEdit* invoice = form->findChild<TEdit*>("edtNext_INVO_NO");
  TEdit* salesOrder = form->findChild<TEdit*>("edtNext_SO_NO");
  ASSERT_NE(invoice, nullptr);
  ASSERT_NE(salesOrder, nullptr);
  // The masked edit's text keeps the blanks of the empty places.
  const std::string shown = Trim(invoice->Text());
  // The edit starts out equal to the counter, which is what makes it count as unchanged when OK is
  // pressed.
  ASSERT_EQ(shown, Counter("INVO_NO", "Value"));
  {
    // While the numbering page is open, another workstation draws three
    // invoice numbers and releases the last one.
    ForkedProcess other([&](StepChannel& c) {
      DrawAndRelease(c, (Company() / "ID").string(), "INVO_NO", 3);
    });
    // The other process waits for this word, so it draws only after the dialog has loaded its
    // numbers. Receive returns once the draw has finished or failed.
    other.Send("go");
    const std::string released = other.Receive();
    ASSERT_EQ(released.find("error"), std::string::npos) << released;
    EXPECT_EQ(other.Wait(), 0);
  }
  const std::string drawn = Counter("INVO_NO", "Value");
  const std::string salvaged = Counter("INVO_NO", "SalvageNo");
  // Makes sure that the draw really moved the counter; otherwise the comparison after OK would
  // prove nothing.
  ASSERT_NE(drawn, shown);
  ASSERT_FALSE(salvaged.empty());

  // The user changed the sales order number only.
  salesOrder->SetText("70001");
  Ok();
  EXPECT_TRUE(answers.Texts().empty());
  ASSERT_EQ(form, nullptr);
  // The invoice edit still shows the old number. Writing it back would give out the drawn numbers
  // a second time, so OK leaves a counter alone when its edit was not changed.
  EXPECT_EQ(Counter("INVO_NO", "Value"), drawn);
  EXPECT_EQ(Counter("INVO_NO", "SalvageNo"), salvaged);
  EXPECT_EQ(Counter("SO_NO", "Value"), "70001");
}

TEST_F(SetupFormTest, AccountCombosShowPerCountryAndLoadTheirSettings) {
  struct Case {
    int Country;
    bool Retention;
    std::vector<std::string> Shown;
    std::vector<std::string> Hidden;
  };
  // The notes accounts show for country 14 and undeposited funds for 15 and 9; the retention
  // account shows in the one case with the retention mode on.
  const std::vector<Case> cases = {
      {14, false, {"AcctNotesReceivable", "AcctNotesPayable", "AcctCash"},
       {"AcctUnDepositedFunds", "AcctRetentionTax"}},
      {15, false, {"AcctUnDepositedFunds", "AcctCash"},
       {"AcctNotesReceivable", "AcctNotesPayable", "AcctRetentionTax"}},
      {9, true, {"AcctRetentionTax", "AcctUnDepositedFunds"},
       {"AcctNotesReceivable", "AcctNotesPayable"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Country);
    Settings().gCountry = c.Country;
    Settings().gRetentionTaxMode = c.Retention;
    Open("mnuCOASetup");
    for (const std::string& key : c.Shown) {
      ASSERT_NE(form->AccountCombo(key), nullptr) << key;
      EXPECT_TRUE(form->AccountCombo(key)->Visible()) << key;
    }
    for (const std::string& key : c.Hidden) EXPECT_FALSE(form->AccountCombo(key)->Visible()) << key;
    EXPECT_EQ(form->tsPaymentAdjust->TabVisible(), c.Country != 14);
    // Every shown account, Cost of Goods Sold and Inventory Adjust among
    // them, lies whole within its group and the page.
    ShowFormForTest(form);
    // The page has to be active and laid out before its combos can be measured or count as
    // showing.
    form->PageControlSetup->SetActivePage(form->tsGLAcct);
    ProcessEvents();
    EXPECT_EQ(CutAccounts(*form), std::vector<std::string>{});
    EXPECT_TRUE(form->AccountCombo("AcctCOGS")->Showing());
    EXPECT_TRUE(form->AccountCombo("AcctInventoryAdjust")->Showing());
    CloseForm();
  }
  // Every combo shows its setting, also when the chart lacks the account.
  Settings().gRetentionTaxMode = false;
  Open("mnuCOASetup");
  // As many combos as the seeded company has rows beginning with "Acct": one for each account
  // setting, shown or hidden.
  ASSERT_EQ(form->AccountCombos.size(), 35u);
  for (const TAccountSetting& account : AccountSettings()) {
    EXPECT_EQ(form->ufAccountValue(account.Key), Row(std::string(account.Key))) << account.Key;
  }
  // OK after changing only the Retention Tax account writes it; the hidden
  // combos keep the values they were loaded with.
  const std::string cash = Row("AcctCash");
  // The retention mode was switched off above, yet OK still writes this combo's value to both the
  // row and the global.
  form->AccountCombo("AcctRetentionTax")->SetText("2390");
  Ok();
  ASSERT_EQ(form, nullptr);
  EXPECT_EQ(Row("AcctRetentionTax"), "2390");
  EXPECT_EQ(Settings().gAcctRetentionTax, "2390");
  EXPECT_EQ(Row("AcctCash"), cash);
}

TEST_F(SetupFormTest, TheCountMethodChangesTheChartOnlyThroughOk) {
  // Starts without the three physical accounts, so that their arrival can be seen.
  PerpetualChart();
  const std::set<std::string> perpetual = Chart();
  for (const std::string& a : kPhysicalAccounts) ASSERT_FALSE(perpetual.contains(a));

  // Switching and cancelling leaves the chart and the method as they were.
  Open("mnuCOASetup");
  ASSERT_TRUE(form->InventoryMethod->Enabled());
  EXPECT_FALSE(form->pnlPhysical->Visible());
  form->InventoryMethod->SetItemIndex(1);
  // Setting the index and calling the handler together play the user's click. Only the panel
  // follows at once; the chart waits for OK.
  form->InventoryMethodClick(form->InventoryMethod);
  EXPECT_TRUE(form->pnlPhysical->Visible());
  EXPECT_EQ(Chart(), perpetual);
  CloseForm();
  EXPECT_EQ(Chart(), perpetual);
  EXPECT_EQ(Row("InventoryMethod"), "0");

  // Through OK the physical accounts come.
  Open("mnuCOASetup");
  form->InventoryMethod->SetItemIndex(1);
  form->InventoryMethodClick(form->InventoryMethod);
  Ok();
  ASSERT_EQ(form, nullptr);
  std::set<std::string> physical = perpetual;
  physical.insert(kPhysicalAccounts.begin(), kPhysicalAccounts.end());
  EXPECT_EQ(Chart(), physical);
  EXPECT_EQ(Row("InventoryMethod"), "1");
  EXPECT_EQ(Settings().gInventoryMethod, 1);

  // Back to perpetual: an account a category names stays in the chart.
  SetCategoryAccount("AcctInventory", "5200");
  Open("mnuCOASetup");
  EXPECT_TRUE(form->pnlPhysical->Visible());
  form->InventoryMethod->SetItemIndex(0);
  form->InventoryMethodClick(form->InventoryMethod);
  Ok();
  ASSERT_EQ(form, nullptr);
  std::set<std::string> expected = perpetual;
  expected.insert("5200");
  EXPECT_EQ(Chart(), expected);
  EXPECT_EQ(Row("InventoryMethod"), "0");

  // With a journal line the method cannot change.
  TCTable& jour = *dbm.tblJourDt;
  if (!jour.Active()) jour.Open();
  // One journal line is enough to lock the choice. It is posted before Open, so that the dialog
  // finds it there.
  jour.Append();
  jour.Fields()[0]->SetAsString("000001");
  jour.FieldByName("Acct_No")->SetAsString("1100");
  jour.Post();
  Open("mnuCOASetup");
  EXPECT_FALSE(form->InventoryMethod->Enabled());
}

TEST_F(SetupFormTest, CategoriesStartWithTheDefaultAccountsAndInUseOnesStay) {
  ASSERT_EQ(Categories(), std::vector<std::string>{"General"});
  Open("mnuCOASetup");
  // Changed in the dialog but not saved. The new category takes 4150 from the combo, whereas the
  // other four accounts equal their stored settings.
  form->AccountCombo("AcctRevenue")->SetText("4150");
  form->btnNew->Click();
  TCTable& glcat = *form->tblGlCat;
  // The new row is left in insert state with its id and default accounts filled in, so only the
  // name is still missing.
  ASSERT_EQ(glcat.State(), dsInsert);
  EXPECT_FALSE(glcat.FieldByName("GLCAT_ID")->AsString().empty());
  for (const char* key : {"AcctInventory", "AcctPurchaseReturn", "AcctSalesReturn", "AcctCOGS"}) {
    EXPECT_EQ(glcat.FieldByName(key)->AsString(), Row(key)) << key;
  }
  EXPECT_EQ(glcat.FieldByName("AcctRevenue")->AsString(), "4150");
  glcat.FieldByName("GLCAT")->SetAsString("Parts");
  // Posting alone does not make the category permanent; that takes OK.
  glcat.Post();
  // Cancel takes the new category away again.
  CloseForm();
  EXPECT_EQ(Categories(), std::vector<std::string>{"General"});

  // A category that an item names is not deleted.
  TCTable& items = *dbm.tblInventory;
  if (!items.Active()) items.Open();
  items.Append();
  items.FieldByName("INVENT_ID")->SetAsString("000001");
  items.FieldByName("PART_NO")->SetAsString("P-1");
  // An item names its category by this text and not by GLCAT_ID.
  items.FieldByName("GLCAT")->SetAsString("General");
  items.Post();
  Open("mnuCOASetup");
  form->btnNew->Click();
  form->tblGlCat->FieldByName("GLCAT")->SetAsString("Tools");
  form->tblGlCat->Post();
  // Delete acts on the current row, so the test stops here if the cursor cannot be put on General.
  ASSERT_TRUE(form->tblGlCat->Locate("GLCAT", Variant("General"), {}));
  form->btnDelete->Click();
  // The refusal offers no choice, so no reply was queued for it.
  ASSERT_FALSE(answers.Texts().empty());
  EXPECT_EQ(answers.Texts().back(), "This Category already been used cannot delete!");
  ASSERT_TRUE(form->tblGlCat->Locate("GLCAT", Variant("Tools"), {}));
  answers.Answer(mrYes);
  form->btnDelete->Click();
  EXPECT_EQ(answers.Texts().back(), "Are you sure to Delete this Record ?");
  form->btnNew->Click();
  // Left unposted on purpose: OK has to post the pending row itself, or Spares would be missing
  // below.
  form->tblGlCat->FieldByName("GLCAT")->SetAsString("Spares");
  Ok();
  ASSERT_EQ(form, nullptr);
  std::vector<std::string> kept = Categories();
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"General", "Spares"}));
}

TEST_F(SetupFormTest, PrintingControlsMapTheirCodes) {
  for (const TPrintDocument& doc : PrintDocuments()) {
    // Emptied so that the dialog shows the default choice of each kind, whatever the seeded rows
    // hold.
    upSetRsc(*dbm.tblSysRsc, std::string(doc.Prefix) + "Paper", "RscData", "");
  }
  Open("mnuFormSetup");
  // Without paper rows: "Blank" for the four-choice and lend kinds, "PrePrint"
  // for receive, journal, check and statement.
  const std::vector<std::pair<std::string, int>> papers = {
      {"PQ", 1},      {"Invoice", 1}, {"PO", 1},    {"SO", 1},     {"Lend", 1},
      {"RLend", 1},   {"Borrow", 1},  {"RBorrow", 1}, {"Receive", 0}, {"Journal", 0},
      {"Check", 0},   {"Statement", 0}};
  for (const auto& [prefix, item] : papers) EXPECT_EQ(Doc(prefix).Paper->ItemIndex(), item) << prefix;

  TfrmSetup::TPrintControls& pq = Doc("PQ");
  EXPECT_FALSE(pq.LetterHeadHeight->Enabled());
  // Item 2 is the choice that needs a letterhead height; item 3, written as "Custom", switches the
  // height off again.
  pq.Paper->SetItemIndex(2);
  form->PaperClick(1);
  EXPECT_TRUE(pq.LetterHeadHeight->Enabled());
  EXPECT_TRUE(pq.LetterHeadHeightUnit->Enabled());
  EXPECT_FALSE(pq.Customize->Enabled());
  pq.Paper->SetItemIndex(3);
  form->PaperClick(1);
  EXPECT_FALSE(pq.LetterHeadHeight->Enabled());
  EXPECT_FALSE(pq.LetterHeadHeightUnit->Enabled());
  // No printed-layout editor to open yet.
  EXPECT_FALSE(pq.Customize->Enabled());

  // The message comes as soon as the text is emptied, without OK, and the edit falls back to 1.
  pq.Copies->SetText("");
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Please enter a number."});
  EXPECT_EQ(pq.Copies->Text(), "1");
  pq.Copies->SetText("3");
  pq.PageSize->SetItemIndex(1);
  pq.Remarks[0]->SetText("Thank you");
  // Item 1 is "Blank" here and item 0 for lend is "PrePrint". Each is the opposite of its default,
  // so the codes written cannot come from the defaults.
  Doc("Receive").Paper->SetItemIndex(1);
  Doc("Lend").Paper->SetItemIndex(0);
  Doc("Lend").BarCode->SetChecked(true);
  Doc("Statement").PageSize->SetItemIndex(0);
  // The array counts from 0 and the rows from 1, so index 1 is stored as DORemark2.
  form->DORemark[1]->SetText("Fragile");
  Ok();
  ASSERT_EQ(form, nullptr);
  EXPECT_EQ(Row("PQPaper"), "Custom");
  EXPECT_EQ(Row("PQPageSize"), "3/4-PAGE");
  EXPECT_EQ(Row("PQNumberOfCopy"), "3");
  EXPECT_EQ(Row("PQRemark1", "RscMemo"), "Thank you");
  EXPECT_EQ(Row("ReceivePaper"), "Blank");
  // Journal and borrow paper were not touched and their rows were emptied above, so these codes
  // are the defaults that OK wrote out.
  EXPECT_EQ(Row("JournalPaper"), "PrePrint");
  EXPECT_EQ(Row("LendPaper"), "PrePrint");
  EXPECT_EQ(Row("BorrowPaper"), "Blank");
  EXPECT_EQ(Row("StatementPageSize"), "HALF-PAGE");
  EXPECT_EQ(Row("InvoicePageSize"), "FULL-PAGE");
  EXPECT_EQ(Row("BarCodeLend"), "Yes");
  EXPECT_EQ(Row("BarCodeBorrow"), "No");
  EXPECT_EQ(Row("DORemark2", "RscMemo"), "Fragile");
  EXPECT_EQ(Settings().gPQPageSize, "3/4-PAGE");
  EXPECT_EQ(Settings().gPQNumberOfCopy, 3);
  EXPECT_TRUE(Settings().gBarCodeLend);
}

TEST_F(SetupFormTest, TheSalesOrderLetterheadHeightIsTypedIntoOneDigitPointOneDigit) {
  const struct {
    const char* stored;
    const char* shown;  // after loading
    const char* typed;  // typed from the first place on; nullptr: cleared
    const char* written;
    double height;
  } cases[] = {
      {"1.5", "1.5", "", "1.5", 1.5},
      {"", "1.0", "25", "2.5", 2.5},
      {"3", "3.0", "x7", "7.0", 7.0},  // a letter is refused
      {"2.5", "2.5", "0", "0.5", 0.5},
      // Blanks show as zeros: a cleared height is the number 0.
      {"2.5", "2.5", nullptr, "0.0", 0.0},
  };
  // The quotation's unit list serves the purchase order and invoice; the
  // sales order keeps its own.
  upSetRsc(*dbm.tblSysRsc, "LetterHeadHeightUnit", "RscMemo", "Inch,Centimetre");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    // Set for each case, since the OK of the case before has rewritten the row.
    upSetRsc(*dbm.tblSysRsc, "SOLetterHeadHeight", "RscData", c.stored);
    Open("mnuFormSetup");
    for (const char* prefix : {"PQ", "PO", "Invoice", "SO"}) {
      const bool own = std::string(prefix) == "SO";
      const std::vector<std::string> units =
          own ? std::vector<std::string>{"in", "cm"} : std::vector<std::string>{"Inch", "Centimetre"};
      EXPECT_EQ(Doc(prefix).LetterHeadHeightUnit->Items().ToVector(), units) << prefix;
    }
    TEdit* so = Doc("SO").LetterHeadHeight;
    // One place on either side of the point. The 1 keeps the point in the text, and the 0 is the
    // character shown for an empty place, so "3" is shown as "3.0".
    EXPECT_EQ(so->EditMask(), "#.#;1;0");
    EXPECT_EQ(so->EditText(), c.shown);
    // The other heights are free edits.
    EXPECT_EQ(Doc("PQ").LetterHeadHeight->EditMask(), "");
    ShowFormForTest(form);
    form->PageControlSetup->SetActivePage(form->findChild<TTabSheet*>("tsSO"));
    // Choosing item 2 and running its handler enables the height, which has to happen before it
    // can take the focus.
    Doc("SO").Paper->SetItemIndex(2);
    Doc("SO").Paper->OnClick(Doc("SO").Paper);
    EXPECT_TRUE(so->Enabled());
    // An empty typed text leaves the loaded height alone, whereas nullptr clears it.
    if (c.typed == nullptr) {
      so->SetText("");
    } else {
      FocusControlForTest(so);
      // Typing overwrites place by place from here and steps over the point: 25 into 1.0 gives
      // 2.5, and a single 0 into 2.5 gives 0.5, as the second digit stays.
      so->setCursorPosition(0);
      TypeText(c.typed);
    }
    Ok();
    ASSERT_EQ(form, nullptr);
    EXPECT_TRUE(answers.Texts().empty());
    EXPECT_EQ(Row("SOLetterHeadHeight"), c.written);
    EXPECT_DOUBLE_EQ(Settings().gSOLetterHeadHeight, c.height);
  }
}

TEST_F(SetupFormTest, GeneralOptionsAreWrittenAndCopied) {
  // An empty format row makes the list fall back to item 0.
  upSetRsc(*dbm.tblSysRsc, "DateFormat", "RscData", "");
  Open("mnuGeneralSetup");
  ASSERT_GE(form->DateFormat->Items().Count(), 3);
  EXPECT_EQ(form->DateFormat->ItemIndex(), 0);
  EXPECT_TRUE(form->cboCostingMethod->Enabled());
  form->chkMultiplePriceLevel->SetChecked(true);
  form->chkMultiplePriceLevelClick(form->chkMultiplePriceLevel);
  EXPECT_TRUE(form->grbPrice_Level->Visible());
  // A level left blank is stored under its letter: the second becomes B, the fourth D and the
  // fifth E. "History Price" follows as a sixth entry.
  const std::vector<std::string> names = {"Retail", "", "Dealer", "", ""};
  for (std::size_t i = 0; i < names.size(); ++i) form->edtPrice[i]->SetText(names[i]);
  // Refused as soon as it is set, and the edit falls back to 0; the 3 set afterwards is what OK
  // writes.
  form->edtDecimalUP->SetText("x");
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Please enter a number."});
  EXPECT_EQ(form->edtDecimalUP->Text(), "0");
  form->edtDecimalUP->SetText("3");
  form->DateFormat->SetItemIndex(2);
  form->cboCostingMethod->SetItemIndex(1);
  Ok();
  ASSERT_EQ(form, nullptr);
  EXPECT_EQ(Row("Price_Desc", "RscMemo"), "Retail, B, Dealer, D, E, History Price");
  EXPECT_EQ(Row("MultiplePriceLevel"), "Yes");
  EXPECT_EQ(Row("DecimalUP"), "3");
  EXPECT_EQ(Row("DateFormat"), "2");
  EXPECT_EQ(Row("CostingMethod"), "1");
  EXPECT_EQ(Row("MultipleWarehouse"), "Yes");
  EXPECT_EQ(Row("MultipleCurrency"), "No");
  // OK refreshes the globals too: the three decimals set above shape the unit price mask at once,
  // without a restart.
  EXPECT_EQ(Settings().gUnitPriceMask, ufNumberMaskThousands(7, 3));
  EXPECT_EQ(Settings().gDateFormat, ufIndexToDateFormat(2));
  EXPECT_EQ(Settings().gCostingMethod, 1);
  EXPECT_TRUE(Settings().gMultiplePriceLevel);

  // With an invoice on file the costing method stays as it is.
  TCTable& invoices = *dbm.tblInvoHd;
  if (!invoices.Active()) invoices.Open();
  // One invoice row with only its first field filled is enough to lock the costing method. The
  // combo still shows item 1, saved just before.
  invoices.Append();
  invoices.Fields()[0]->SetAsString("000001");
  invoices.Post();
  Open("mnuGeneralSetup");
  EXPECT_FALSE(form->cboCostingMethod->Enabled());
  EXPECT_EQ(form->cboCostingMethod->ItemIndex(), 1);
}


TEST_F(SetupFormTest, LeavingANextNumberAsksBeforeItChanges) {
  struct Case {
    std::string Typed;
    TModalResult Answer;  // mrNone: no question expected
    std::string Kept;     // what the edit holds afterwards; "loaded" for the loaded number
  };
  // No brings the loaded number back, and Yes keeps the typed one without its blank. Text that
  // equals the loaded number once trimmed raises no question.
  const std::vector<Case> cases = {
      {"12 345", mrNo, "loaded"},
      {"12 345", mrYes, "12345"},
      {"loaded", mrNone, "loaded"},
      {" loaded ", mrNone, "loaded"},
  };
  // A fixed number of five digits leaves three of the eight places blank.
  SetCounter("INVO_NO", "10001");
  Open("mnuFormSetup");
  TEdit* edit = form->findChild<TEdit*>("edtNext_INVO_NO");
  ASSERT_NE(edit, nullptr);
  // The shorter number shows with the mask's blanks in the empty places.
  EXPECT_EQ(edit->EditText(), "10001   ");
  const std::string loaded = Trim(edit->Text());
  ASSERT_EQ(loaded, "10001");
  // Remembers the edit's place in NextEdits, to check after each case that the same edit still
  // stands there.
  const auto index = static_cast<int>(
      std::find(form->NextEdits.begin(), form->NextEdits.end(), edit) - form->NextEdits.begin());
  // Puts the real number in place of the six letters of "loaded" and keeps what surrounds them, so
  // the last case becomes the number between two blanks.
  auto expand = [&](std::string text) {
    const std::size_t at = text.find("loaded");
    if (at != std::string::npos) text.replace(at, 6, loaded);
    return text;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed);
    answers.Clear();
    if (c.Answer != mrNone) answers.Answer(c.Answer);
    // The third case goes from the accepted 12345 back to the loaded number without a question, so
    // the comparison is with the loaded number and not with the one accepted last.
    edit->SetText(expand(c.Typed));
    edit->OnExit(edit);
    const std::vector<std::string> asked =
        c.Answer == mrNone ? std::vector<std::string>{}
                           : std::vector<std::string>{
                                 "Changing of Next No. may result in duplication.\r"
                                 "Do you still want to change it anyway?"};
    EXPECT_EQ(answers.Texts(), asked);
    EXPECT_EQ(Trim(edit->Text()), expand(c.Kept));
    // The edit always fills its eight places, so a number of five digits is followed by 8 - 5 = 3
    // blanks.
    EXPECT_EQ(edit->EditText(), expand(c.Kept) + std::string(8 - expand(c.Kept).size(), ' '));
    ASSERT_EQ(form->NextEdits[static_cast<std::size_t>(index)], edit);
  }
  // The number the user insisted on is written.
  edit->SetText("12345");
  Ok();
  ASSERT_EQ(form, nullptr);
  EXPECT_EQ(Counter("INVO_NO", "Value"), "12345");
}

TEST_F(SetupFormTest, NextNumberEditsTakeEightDigitsAndKeepWhatTheyCannotShow) {
  upSetRsc(*dbm.tblSysRsc, "InvoiceNo", "RscData", "Sequential");
  // Has a released number, 10000, so that its clearing can be seen after OK.
  SetCounter("INVO_NO", "10001", "10000");
  // A number of a family numbered by date before: longer than the mask.
  SetCounter("CREDIT_NO", "202612140007", "202612140003");
  Open("mnuFormSetup");
  for (TEdit* edit : form->NextEdits) {
    // Eight places for digits, with a blank shown for an empty one.
    EXPECT_EQ(edit->EditMask(), "99999999;1; ") << edit->Name();
  }
  TEdit* invoice = form->findChild<TEdit*>("edtNext_INVO_NO");
  TEdit* credit = form->findChild<TEdit*>("edtNext_CREDIT_NO");
  ASSERT_NE(invoice, nullptr);
  ASSERT_NE(credit, nullptr);
  // Twelve digits are stored and eight shown; the closing 0007 is missing from the display only.
  EXPECT_EQ(credit->EditText(), "20261214");

  ShowFormForTest(form);
  form->PageControlSetup->SetActivePage(form->findChild<TTabSheet*>("tsInvoice"));
  FocusControlForTest(invoice);
  // With everything selected, the typed text replaces the loaded 10001.
  invoice->SelectAll();
  // The letter is refused; the blank stays a blank.
  TypeText("4x2 1");
  // Of the five characters typed, four are taken, and four blanks fill the rest of the eight
  // places.
  EXPECT_EQ(invoice->EditText(), "42 1    ");
  // Leaving it asks, and the number is kept without the blank.
  answers.Answer(mrYes);
  // Moving the focus is what leaves the invoice edit, so the reply has to be queued already.
  FocusControlForTest(credit);
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Changing of Next No. may result in duplication.\r"
                                                      "Do you still want to change it anyway?"});
  EXPECT_EQ(invoice->EditText(), "421     ");
  // The cut number left alone asks nothing.
  answers.Clear();
  FocusControlForTest(invoice);
  EXPECT_TRUE(answers.Texts().empty());
  EXPECT_EQ(credit->EditText(), "20261214");

  Ok();
  ASSERT_EQ(form, nullptr);
  EXPECT_TRUE(answers.Texts().empty());
  EXPECT_EQ(Counter("INVO_NO", "Value"), "421");
  // A number set by hand drops the released ones; otherwise 10000 could still be given out after
  // the user chose 421.
  EXPECT_EQ(Counter("INVO_NO", "SalvageNo"), "");
  // Neither cut to the eight digits shown nor stripped of its released numbers.
  EXPECT_EQ(Counter("CREDIT_NO", "Value"), "202612140007");
  EXPECT_EQ(Counter("CREDIT_NO", "SalvageNo"), "202612140003");
}

TEST_F(SetupFormTest, LeavingATaxRateKeepsRetentionAtMostTheSaleTax) {
  struct Case {
    bool RetentionMode;
    std::string Sale, Retention;
    std::vector<std::string> LeavingSale, LeavingRetention;
  };
  // The rates are compared as numbers and may be equal: 10 with 10 passes, and 12.5 counts as more
  // than 3 although it would sort before it as text.
  const std::vector<Case> cases = {
      {true, "5", "10", {"Sale tax cannot be less than retention tax."},
       {"Retention tax cannot be greater than sale tax."}},
      {true, "10", "10", {}, {}},
      {true, "12.5", "3", {}, {}},
      // Without the retention rate on screen its order is nobody's business.
      {false, "5", "10", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Sale + " " + c.Retention);
    // Set before Open, because the dialog decides by it whether the retention rate is visible.
    Settings().gRetentionTaxMode = c.RetentionMode;
    Open("mnuFormSetup");
    EXPECT_EQ(form->RetentionTax->Visible(), c.RetentionMode);
    form->SaleTax->SetText(c.Sale);
    form->RetentionTax->SetText(c.Retention);
    answers.Clear();
    form->SaleTax->OnExit(form->SaleTax);
    EXPECT_EQ(answers.Texts(), c.LeavingSale);
    // Cleared between the two exits, so each comparison sees only the message of its own edit.
    answers.Clear();
    form->RetentionTax->OnExit(form->RetentionTax);
    EXPECT_EQ(answers.Texts(), c.LeavingRetention);
    CloseForm();
  }
}

TEST_F(SetupFormTest, TheDefaultWarehouseShowsItsNumberAndIsWrittenAsItsId) {
  TCTable warehouses(nullptr);
  warehouses.SetDatabaseName(kCompanyDatabase);
  warehouses.SetTableName("WHHD.DB");
  warehouses.Open();
  // Filled by field position: the id, then the number shown in the combo, then the name.
  warehouses.AppendRecord({Variant("10002"), Variant("EAST"), Variant("East Store")});
  warehouses.Close();

  struct Case {
    std::string Stored;   // the program-wide default warehouse id
    std::string Shown;    // WH_NO in the combo
    std::string Choose;   // WH_NO chosen before OK; empty keeps the shown one
    std::string Written;  // "DefaultWarehouse" after OK
  };
  // 10001 is the seeded MAIN warehouse. 99999 belongs to none, so the combo stays empty and OK
  // replaces the unknown id with an empty one.
  const std::vector<Case> cases = {
      {"10001", "MAIN", "", "10001"},
      {"10001", "MAIN", "EAST", "10002"},
      {"99999", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Stored + " " + c.Choose);
    Settings().gDefaultWarehouse = c.Stored;
    Open("mnuGeneralSetup");
    // The group is hidden, yet its combo is still loaded and written.
    EXPECT_FALSE(form->grbDefaultWarehouse->Visible());
    EXPECT_EQ(form->cboDefaultWarehouse->Value(), c.Shown);
    if (!c.Choose.empty()) form->cboDefaultWarehouse->SetValue(c.Choose);
    Ok();
    ASSERT_EQ(form, nullptr);
    EXPECT_EQ(Row("DefaultWarehouse"), c.Written);
    EXPECT_EQ(Settings().gDefaultWarehouse, c.Written);
  }
}

TEST_F(SetupFormTest, OnlyAUserWhoControlsAccessChangesTheRequirement) {
  struct Case {
    bool Required;
    std::vector<const char*> Rights;
    bool Enabled;
  };
  // While no password is required, a user without rights may change the setting. Once it is
  // required, mnuAccessControl opens it and mnuInvoice does not.
  const std::vector<Case> cases = {
      {false, {}, true},
      {true, {"mnuAccessControl"}, true},
      {true, {"mnuInvoice"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Required) + " " + std::to_string(c.Rights.size()));
    Settings().gPasswordRequired = c.Required;
    // The rights are global and would carry over from the case before.
    Settings().gAccessRights.Clear();
    for (const char* right : c.Rights) Settings().gAccessRights.Add(right);
    Open("mnuGeneralSetup");
    EXPECT_EQ(form->PasswordRequired->Enabled(), c.Enabled);
    EXPECT_EQ(form->grbPassword->Visible(), c.Enabled);
    CloseForm();
  }
  // The last case left the requirement on with a user who lacks the right, which would keep the
  // password group hidden below.
  Settings().gPasswordRequired = false;

  // A confirmation that differs empties both edits; a matching one stays.
  Open("mnuGeneralSetup");
  form->Password1->SetText("abc");
  form->Password2->SetText("abd");
  answers.Clear();
  form->Password2->OnExit(form->Password2);
  EXPECT_EQ(answers.Texts(),
            std::vector<std::string>{"The password does not match the confirmation password."});
  EXPECT_EQ(form->Password1->Text(), "");
  EXPECT_EQ(form->Password2->Text(), "");
  answers.Clear();
  // Both edits are empty by now, so they match and no message follows.
  form->Password2->OnExit(form->Password2);
  EXPECT_TRUE(answers.Texts().empty());
  form->Password1->SetText("abc");
  form->Password2->SetText("abc");
  form->Password2->OnExit(form->Password2);
  EXPECT_TRUE(answers.Texts().empty());
  EXPECT_EQ(form->Password2->Text(), "abc");
}

TEST_F(SetupFormTest, EnterAndArrowsMoveBetweenControlsAndEnterWrapsInTheCategoryGrid) {
  Open("mnuGeneralSetup");
  ShowFormForTest(form);
  FocusControlForTest(form->edtFOB);
  ASSERT_EQ(FocusedControl(), form->edtFOB);
  PressKey(VK_RETURN);
  ProcessEvents();
  EXPECT_EQ(FocusedControl(), form->FiscalYearStartingMonth);
  PressKey(VK_DOWN);
  ProcessEvents();
  // Which control comes next is left open; it is enough that Down leaves the list and Up returns
  // to it.
  TControl* afterDown = FocusedControl();
  EXPECT_NE(afterDown, form->FiscalYearStartingMonth);
  PressKey(VK_UP);
  ProcessEvents();
  EXPECT_EQ(FocusedControl(), form->FiscalYearStartingMonth);
  CloseForm();

  Open("mnuCOASetup");
  ShowFormForTest(form);
  form->PageControlSetup->SetActivePage(form->Pages[14]);
  ProcessEvents();
  FocusControlForTest(form->dbgrdGlCat);
  // The category name and its five accounts.
  const int columns = static_cast<int>(form->dbgrdGlCat->VisibleColumns().size());
  ASSERT_EQ(columns, 6);
  // From the last column Enter has no further cell to go to, so it must wrap to column 0 and stay
  // in the grid.
  form->dbgrdGlCat->SetSelectedIndex(columns - 1);
  ProcessEvents();
  // An account column brings up the lookup combo over its cell, so the focus is put back for Enter
  // to reach the grid itself.
  FocusControlForTest(form->dbgrdGlCat);
  PressKey(VK_RETURN);
  ProcessEvents();
  EXPECT_EQ(form->dbgrdGlCat->SelectedIndex(), 0);
  EXPECT_EQ(FocusedControl(), form->dbgrdGlCat);
}

TEST_F(SetupFormTest, EscAsksAsCancelDoesAndClosesTheDialog) {
  Open("mnuGeneralSetup");
  ShowFormForTest(form);
  FocusControlForTest(form->edtFOB);
  answers.Answer(mrNo);
  PressKey(VK_ESCAPE);
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Do you want to exit without save?"});
  ASSERT_FALSE(form->FCanClose) << "No keeps the dialog";
  // Also drops the recorded question, so the comparison after the second Esc sees only the new
  // one.
  answers.Clear();
  answers.Answer(mrYes);
  // A QPointer turns null when its object is deleted, which shows that the dialog is gone. The
  // fixture's pointer is dropped before the key, so the destructor does not touch the deleted
  // form.
  const QPointer<TfrmSetup> open(form);
  form = nullptr;
  PressKey(VK_ESCAPE);
  ProcessEvents();
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Do you want to exit without save?"});
  EXPECT_TRUE(open.isNull()) << "Yes closes the dialog";
}

TEST_F(SetupFormTest, TheCategoryGridLooksUpAccountsInTheCell) {
  Open("mnuCOASetup");
  ShowFormForTest(form);
  form->PageControlSetup->SetActivePage(form->Pages[14]);
  ProcessEvents();
  TDBGridCell* grid = form->dbgrdGlCat;
  TDBLookupComboPlus* combo = form->dbcboPlusACCT_NO();
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->Name(), "dbcboPlusACCT_NO");
  EXPECT_FALSE(combo->Visible());
  ASSERT_EQ(form->tblGlCat->FieldByName("GLCAT")->AsString(), "General");

  // Each account column binds the combo to its own field, over its cell.
  FocusControlForTest(grid);
  const std::vector<std::string> fields = {"AcctInventory", "AcctPurchaseReturn",
                                           "AcctSalesReturn", "AcctRevenue", "AcctCOGS"};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    SCOPED_TRACE(fields[i]);
    // Column 0 holds the name, so the account at index i sits in column i + 1.
    grid->SetSelectedIndex(static_cast<int>(i) + 1);
    ProcessEvents();
    ASSERT_TRUE(combo->Visible());
    EXPECT_EQ(combo->DataField(), fields[i]);
    EXPECT_EQ(combo->LookupSource(), form->srcGLChart);
    EXPECT_EQ(combo->Value(), form->tblGlCat->FieldByName(fields[i])->AsString());
    const TRect cell = grid->upGetCellRect(grid->SelectedIndex(), grid->currentIndex().row() + 1);
    // The cell rectangle is relative to the grid, so the grid's own position is added to get the
    // place of the combo.
    EXPECT_EQ(combo->Left(), cell.Left + grid->Left());
    EXPECT_EQ(combo->Top(), cell.Top + grid->Top());
  }
  // The category column has no combo.
  grid->SetSelectedIndex(0);
  ProcessEvents();
  EXPECT_FALSE(combo->Visible());

  // An account chosen in the combo lands in the category row; Tab moves on.
  grid->SetSelectedIndex(4);
  ProcessEvents();
  ASSERT_EQ(combo->DataField(), "AcctRevenue");
  FocusControlForTest(combo);
  ASSERT_EQ(FocusedControl(), combo);
  PressKey(VK_END);
  // Account numbers here have four digits, so eight backspaces from the end empty the combo before
  // 1110 is typed.
  for (int i = 0; i < 8; ++i) PressKey(VK_BACK);
  TypeText("1110");
  PressKey(VK_TAB);
  ProcessEvents();
  // Tab moves from column 4 to 5, and leaving the combo hands its value to the category row.
  EXPECT_EQ(grid->SelectedIndex(), 5);
  EXPECT_EQ(form->tblGlCat->FieldByName("AcctRevenue")->AsString(), "1110");

  // A row without a name sends the user back to the name column.
  form->btnNew->Click();
  ProcessEvents();
  grid->SetSelectedIndex(2);
  ProcessEvents();
  EXPECT_EQ(grid->SelectedIndex(), 0);
  EXPECT_FALSE(combo->Visible());
}

}  // namespace
}  // namespace norvik::test
