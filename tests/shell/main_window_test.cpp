// The main window on a seeded company: the dispatch table, the menu by
// country, commands without a form disabled, a child form opened once with
// one "Access" row, rights refused also through drill-down, the toolbar at
// 800 pixels, the exit question, and the program's start on a broken root.

#include <filesystem>
#include <fstream>
#include <functional>

#include <QFontMetrics>
#include <QTimer>

#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "engine/query/dataset/session.h"
#include "platform/core/conversions.h"
#include "platform/data/fields.h"
#include "platform/ui/application.h"
#include "seeded_root.h"
#include "platform/ui/control_builders.h"
#include "shell/coach_window.h"
#include "shell/memo_form.h"
#include "shell/command_table.h"
#include "shell/company_rules.h"
#include "shell/access_rights_menu.h"
#include "shell/main_window.h"
#include "shell/pick_list_form.h"
#include "shell/setup_form.h"
#include "shell/program.h"
#include "shell/table_builder.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

// A child form standing in for a later subsystem's form.
TFormClass ChildClass(const std::string& Caption, int* Created = nullptr) {
  // The caption is copied into the function, since the registration is used long after this call.
  // Created stays a pointer, so the caller's counter has to live as long as forms can be opened.
  // The two empty entries are the functions for showing a page and for saving; a case that needs
  // them supplies its own.
  return {[Caption, Created](TComponent* Owner) -> TForm* {
            if (Created != nullptr) ++*Created;
            auto* form = new TForm(Owner, fsMDIChild);
            form->SetCaption(Caption);
            return form;
          },
          {}, {}};
}

// The window is built on the first call of Main or ShownMain and kept for the case. Cases that
// need forms or hooks put them into services before that call, and change rights after showing the
// window when they do not want a login, because the login belongs to the showing.
class MainWindowTest : public SeededRootTest {
 protected:
  ~MainWindowTest() override {
    // The window is freed here, while services, a member of this fixture, still exists. The events
    // run afterwards so that work the closing left pending is done before the base class takes the
    // company away.
    if (main_ != nullptr) main_->Free();
    ProcessEvents();
  }
  TfrmMain& Main() {
    if (main_ == nullptr) {
      // The data module comes first, because the window's constructor is given it.
      StartDataModule();
      Application->CreateForm(main_, DataModule(), services);
    }
    return *main_;
  }
  // Shows the main window as the program does after start-up.
  TfrmMain& ShownMain() {
    Main().Show();
    ProcessEvents();
    return *main_;
  }
  TMenuItem* Item(const std::string& Name) { return Main().MenuItem(Name); }
  int AuditRows() {
    TCTable& log = *DataModule().tblAuditLog;
    // A closed log counts as empty, so a case may ask before anything was written. An open one is
    // refreshed, so that the count includes rows written since the last look.
    if (!log.Active()) return 0;
    log.Refresh();
    return log.RecordCount();
  }
  void RequirePassword(std::initializer_list<const char*> Access) {
    // Only the access list is replaced. The add, modify and delete lists stay as they are, so a
    // case that needs one of those rights has to add it itself.
    Settings().gPasswordRequired = true;
    Settings().gAccessRights.Clear();
    for (const char* item : Access) Settings().gAccessRights.Add(item);
  }
  // Shows the window of a company whose tables were just upgraded, to a user
  // who logs in with the access list Access; how many wizards opened.
  int WizardsAfterUpgrade(std::vector<std::string> Access) {
    int wizards = 0;
    services.Forms.Register("frmGLSetup", {[&wizards](TComponent* Owner) -> TForm* {
                                             ++wizards;
                                             return new TForm(Owner);
                                           },
                                           {}, {}});
    // Stands in for the login dialog: it fills the access list and reports success, so the wizard
    // is then judged by these rights.
    services.LoginUser = [Access](TfrmMain&) {
      for (const std::string& item : Access) ProgramSettings().gAccessRights.Add(item);
      return true;
    };
    Main();
    // Both flags are set after the window is built and before it is shown, since showing it is
    // what runs the login and then the pending wizard.
    Settings().gPasswordRequired = true;
    Settings().gSetupWizardPending = true;
    // The wizard is modal, so without this hook it would wait for a user. The former hook is put
    // back right after the showing.
    const TModalHook saved = SetModalHook([](TForm* Form) { Form->SetModalResult(mrOk); });
    ShownMain();
    SetModalHook(saved);
    // The flag must be cleared whether the wizard opened or was refused, so that it does not come
    // up again later.
    EXPECT_FALSE(Settings().gSetupWizardPending);
    return wizards;
  }

  TShellServices services;
  TfrmMain* main_ = nullptr;
};

TEST(DispatchTableTest, NamesGoToTheFirstMatchingRow) {
  EXPECT_EQ(DispatchTable().size(), 58u);
  const std::pair<const char*, const char*> cases[] = {
      {"mnuInvoice", "frmInvoice"},       {"mnuCustInvo", "frmInvoice"},  // earlier rows win
      {"mnuCash", "frmReceipts"},         {"spbCash", "frmReceipts"},
      {"mnuSalesMan", "frmSalesMan"},     {"spbSalesMan", "frmSalesMan"},
      {"mnuSetGLClosingDate", "frmGLClose"}, {"mnuCOASetup", "frmSetup"},
      {"mnuSOrder", "frmSO"},             {"mnuRLend", "frmRLend"},
      {"mnuARCheckManager", "frmChkManagerAR"}, {"mnuCheckEntryAP", "frmCheckEntryAP"},
      {"mnuOnHand", "frmCalStock"},       {"mnuExport", "frmExport"},
      {"mnuImportTbl", "frmImport"},      {"mnuYearEnd", "frmYearEnd"},
      {"mnuAcctRec", "frmAcctRec"},       {"mnuARDep", "frmARDep"},
      {"mnuSnapshot", "frmSnapShot"},     {"mnuPhyend", "frmPhyend"},
  };
  for (const auto& [name, form] : cases) {
    const TDispatchRow* row = ufDispatchRow(name);
    ASSERT_NE(row, nullptr) << name;
    EXPECT_STREQ(row->FormName, form) << name;
  }
  // Only the exact name opens the closing-date form.
  const TDispatchRow* longer = ufDispatchRow("mnuSetGLClosingDate2");
  EXPECT_TRUE(longer == nullptr || std::string(longer->FormName) != "frmGLClose");
  EXPECT_EQ(ufDispatchRow("mnuTaxSet"), nullptr);

  // The toolbar's buttons open the rows the toolbar names.
  const int rows[] = {1, 2, 26, 31, 37, 38, 39, 40, 3, 55, 14, 51, 15, 16, 32, 33, 44, 43, 12, 45, 46};
  // The list of rows is read by the button's index, so the counts must agree before the loop. A
  // button added to the toolbar needs its row number added at the same place in the list.
  ASSERT_EQ(ToolButtons().size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const TDispatchRow* row = ufDispatchRow(ToolButtons()[i].Name);
    ASSERT_NE(row, nullptr) << ToolButtons()[i].Name;
    EXPECT_EQ(row->Number, rows[i]) << ToolButtons()[i].Name;
  }
  EXPECT_EQ(ufToolButtonRightsItem("spbInvT"), "mnuInvTran");
  EXPECT_EQ(ufToolButtonRightsItem("spbAPCheckManager"), "mnuCheckManagement");
  // A form name leads back to the menu item whose right it needs, and that name cannot be derived
  // from the form's: frmSO belongs to mnuSOrder and frmReceipts to mnuCash.
  EXPECT_EQ(ufFormRightsItem("frmSO"), "mnuSOrder");
  EXPECT_EQ(ufFormRightsItem("frmRBorrow"), "mnuBLR");
  EXPECT_EQ(ufFormRightsItem("frmReceipts"), "mnuCash");
}

TEST_F(MainWindowTest, EveryMenuCommandHasARowAndCommandsWithoutAFormAreDisabled) {
  // This is the only form registered, so it is the only dispatched command that may be enabled.
  // About and Close All are carried out by the window itself and need no form.
  services.Forms.Register("frmInvoice", ChildClass("Invoice"));
  TfrmMain& main = Main();
  for (const char* name : {"mnuCustomer", "mnuVendor", "mnuPQ", "mnuBills", "mnuReports",
                           "mnuGeneralSetup", "mnuBackup", "mnuPostToGL", "mnuCalcBal", "mnuArTerm",
                           "mnuLend"}) {
    ASSERT_NE(Item(name), nullptr) << name;
    EXPECT_FALSE(Item(name)->Enabled()) << name;
  }
  EXPECT_TRUE(Item("mnuInvoice")->Enabled());
  EXPECT_TRUE(Item("mnuAbout")->Enabled());
  EXPECT_TRUE(Item("mnuCloseAll")->Enabled());
  EXPECT_EQ(Item("mnuQuit")->ShortCut(), ShortCut('Q', {ssCtrl}));
  EXPECT_EQ(Item("mnuCash")->Caption(), "Receipts");
  std::vector<std::string> entries;
  for (TMenuItem* entry : main.TopLevelItems()) entries.push_back(entry->Name());
  EXPECT_EQ(entries, (std::vector<std::string>{"mnuFile", "mnuMaintain", "mnuActivities", "mnuReporting",
                                               "mnuUtility", "mnuHelp", "mnuWindow"}));
  for (TSpeedButton* button : main.ToolButtons()) {
    // The toolbar follows the same rule as the menu: of all its buttons only the one for the
    // registered form may be enabled.
    EXPECT_EQ(button->Enabled(), button->Name() == "spbInvoice") << button->Name();
  }
}

TEST_F(MainWindowTest, MenuVisibilityFollowsCountryAndSettings) {
  // What the menu should show for one country and tax mode. checkManagement is used for two items,
  // as Check Entry appears and disappears together with Check Management.
  struct Case {
    TCountry country;
    int taxMode;
    bool checkManagement, closingDate, paidType, acctRec, taxSet, irs;
  };
  const Case cases[] = {
      {14, 1, true, true, false, false, false, true},   // Taiwan
      {15, 0, false, false, true, true, false, false},  // USA
      {7, 0, false, false, true, true, true, false},    // Korea
      {8, 1, false, false, true, true, false, false},   // Malaysia
  };
  TfrmMain& main = Main();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.country);
    Settings().gCountry = c.country;
    Settings().gTaxMode = c.taxMode;
    // The same window goes through all the countries, so each call must also bring back or hide
    // what the one before had changed: after Taiwan, the USA case needs mnuPaidType shown again.
    main.upApplyMenuVisibility();
    EXPECT_EQ(Item("mnuCheckManagement")->Visible(), c.checkManagement);
    EXPECT_EQ(Item("mnuClosingDate")->Visible(), c.closingDate);
    EXPECT_EQ(Item("mnuPaidType")->Visible(), c.paidType);
    EXPECT_EQ(Item("mnuAcctRec")->Visible(), c.acctRec);
    EXPECT_EQ(Item("mnuTaxSet")->Visible(), c.taxSet);
    EXPECT_EQ(Item("mnuIrs")->Visible(), c.irs);
    EXPECT_EQ(Item("mnuCheckEntry")->Visible(), c.checkManagement);
    EXPECT_TRUE(Item("mnuNewCompany")->Visible());
    EXPECT_TRUE(Item("mnuDeleteCompany")->Visible());
    EXPECT_FALSE(Item("mnuSnapshot")->Visible());
  }
  // These two items depend on the costing and inventory methods. The country is still the last one
  // of the table, 8, so they appear without any change of country.
  Settings().gCostingMethod = 2;
  Settings().gInventoryMethod = 1;
  main.upApplyMenuVisibility();
  EXPECT_TRUE(Item("mnuCalCost")->Visible());
  EXPECT_TRUE(Item("mnuPhyend")->Visible());
  EXPECT_FALSE(Item("mnuAccessControl")->Visible());  // no password required
}

TEST_F(MainWindowTest, AChildFormOpensOnceIsReshownAndWritesOneAccessRow) {
  int created = 0;
  services.Forms.Register("frmInvoice", ChildClass("Invoice", &created));
  TfrmMain& main = ShownMain();
  Item("mnuInvoice")->Click();
  ProcessEvents();
  TForm* invoice = main.ChildForm("frmInvoice");
  ASSERT_NE(invoice, nullptr);
  // Minimized first, so that the second command has something to do: it must bring the existing
  // form back to normal size instead of making another.
  invoice->SetWindowState(wsMinimized);
  main.ToolButtons().front()->Click();  // spbInvoice
  ProcessEvents();
  EXPECT_EQ(created, 1);
  EXPECT_EQ(main.ChildForms().size(), 1u);
  EXPECT_EQ(invoice->WindowState(), wsNormal);
  EXPECT_TRUE(main.ToolButtons().front()->Down());
  EXPECT_TRUE(Item("mnuInvoice")->Checked());
  // Two commands reached the form but only its creation is logged; showing it again writes no
  // second row.
  EXPECT_EQ(AuditRows(), 1);
  TCTable& log = *DataModule().tblAuditLog;
  log.First();
  EXPECT_EQ(log.FieldByName("type")->AsString(), "Access");
  EXPECT_EQ(log.FieldByName("form_name")->AsString(), "Invoice");
  EXPECT_EQ(log.FieldByName("user_id")->AsString(), "100001");

  // Closing the form releases its button and menu check.
  invoice->Close();
  // The form leaves the window's list only once the pending events have run, so its button and its
  // menu check are looked at after that.
  ProcessEvents();
  EXPECT_EQ(main.ChildForm("frmInvoice"), nullptr);
  EXPECT_FALSE(main.ToolButtons().front()->Down());
  EXPECT_FALSE(Item("mnuInvoice")->Checked());
  EXPECT_TRUE(answers.Texts().empty());
}

TEST_F(MainWindowTest, ACommandWithoutTheRightIsRefusedAlsoThroughDrillDown) {
  int created = 0;
  services.Forms.Register("frmInvoice", ChildClass("Invoice", &created));
  services.Forms.Register("frmCustomer", ChildClass("Customer", &created));
  // Setup gets a function for its page that does nothing. The command thus has all it needs to
  // run, and only the missing right can stop it.
  services.Forms.Register("frmSetup", {ChildClass("Setup").Create, [](TForm&, const std::string&) {}, {}});
  TfrmMain& main = ShownMain();
  // The rights are set after the window is shown, so no login takes place and the list stays
  // exactly as given here.
  RequirePassword({"mnuCustomer"});

  // A drill-down request is the document number, a character of value 2 and the name of the target
  // form. It must not open a form whose command the user may not run.
  Settings().gDrillDownNo = std::string("I0001") + '\x02' + "frmInvoice";
  main.upButtonClick(Item("mnuInvoice"));  // a drill-down from another form
  main.ToolButtons().front()->Click();     // spbInvoice
  main.upButtonClick(Item("mnuGeneralSetup"));  // a sub-item takes the right of mnuSetup
  ProcessEvents();
  EXPECT_EQ(created, 0);
  EXPECT_EQ(main.ChildForm("frmInvoice"), nullptr);
  EXPECT_FALSE(main.ToolButtons().front()->Down());
  // One refusal for each of the three attempts, and no audit row, since nothing was opened.
  EXPECT_EQ(answers.Texts(), std::vector<std::string>(3, kNoAccessRightMessage));
  EXPECT_EQ(AuditRows(), 0);

  // The granted command opens, through the menu and through drill-down.
  Settings().gModifyRights.Add("mnuCustomer");
  main.upButtonClick(Item("mnuCustomer"));
  EXPECT_NE(main.ChildForm("frmCustomer"), nullptr);
  // An open by form name goes through the same check and returns null, adding the fourth refusal.
  EXPECT_EQ(main.OpenChildForm("frmInvoice", "mnuInvoice"), nullptr);
  EXPECT_EQ(answers.Texts().size(), 4u);
}

// One rights table for every path that runs a command: the menu (a sub-menu
// item, a command that closes the forms first, a modal form, the menu's own
// commands), the toolbar, drill-down, an open by form name, a pick list,
// posting and the layout editor. Without its right each path shows the one
// refusal and nothing else; with it the command runs.
TEST_F(MainWindowTest, EveryPathAsksTheOneGateForItsCommandsRight) {
  int ran = 0;
  // Wraps a form class so that each creation adds to ran. The function that shows a page is passed
  // on unchanged, and the one for saving is dropped, so no path can fail on a save.
  const auto counted = [&ran](TFormClass Class) {
    return TFormClass{[&ran, create = Class.Create](TComponent* Owner) {
                        ++ran;
                        return create(Owner);
                      },
                      Class.Run, {}};
  };
  const auto plainForm = [](TComponent* Owner) -> TForm* { return new TForm(Owner); };
  const auto noRun = [](TForm&, const std::string&) {};
  // The setup dialog goes once its page was shown, as the real one does.
  const auto releaseRun = [](TForm& Form, const std::string&) { Form.Release(); };
  services.Forms.Register("frmInvoice", ChildClass("Invoice"));
  services.Forms.Register("frmCustomer", counted(ChildClass("Customer")));
  services.Forms.Register("frmGlBeg", counted(ChildClass("Beginning Balance")));
  services.Forms.Register("frmSetup", counted({plainForm, releaseRun, {}}));
  services.Forms.Register("frmBackup", counted({plainForm, {}, {}}));
  services.Forms.Register("frmDefault", counted({plainForm, noRun, {}}));
  services.PostToGeneralLedger = [&ran] { ++ran; };
  TfrmMain& main = ShownMain();
  // The modal forms among the paths are accepted at once. The hook is needed only in the second
  // round, as the first must open none of them.
  const TModalHook savedHook = SetModalHook([](TForm* Form) { Form->SetModalResult(mrOk); });
  TSpeedButton* spbCustomer = nullptr;
  for (TSpeedButton* button : main.ToolButtons()) {
    if (button->Name() == "spbCustomer") spbCustomer = button;
  }
  ASSERT_NE(spbCustomer, nullptr);

  struct Path {
    const char* name;
    const char* right;
    std::function<void()> run;
  };
  // Each path is a way to start a command, with the right it needs, and must add to ran when the
  // command really runs. A sub-menu item is held to its parent's right: mnuCOASetup needs mnuSetup
  // and mnuArTerm needs mnuTerm.
  const Path paths[] = {
      {"menu", "mnuCustomer", [&] { Item("mnuCustomer")->Click(); }},
      {"toolbar", "mnuCustomer", [&] { spbCustomer->Click(); }},
      {"drill-down", "mnuCustomer",
       [&] {
         Settings().gDrillDownNo = std::string("C0001") + '\x02' + "frmCustomer";
         main.upButtonClick(Item("mnuCustomer"));
       }},
      {"sub-menu, forms closed first", "mnuSetup", [&] { Item("mnuCOASetup")->Click(); }},
      {"modal, forms closed first", "mnuBackup", [&] { Item("mnuBackup")->Click(); }},
      {"by form name", "mnuGlAcct", [&] { main.OpenChildForm("frmGlBeg"); }},
      {"pick list", "mnuTerm", [&] { Item("mnuArTerm")->Click(); }},
      {"posting", "mnuPostToGL", [&] { Item("mnuPostToGL")->Click(); }},
      {"the menu's own command", "mnuShowCoach",
       [&] {
         // This command creates no form that could be counted, so a change of the coach switch is
         // what shows that it ran.
         const bool before = main.CoachOn();
         Item("mnuShowCoach")->Click();
         if (main.CoachOn() != before) ++ran;
       }},
      {"layout editor", "mnuPrefer",
       [&] {
         main.upShowLayoutForm("frmInvoice", "Invoice");
         // The layout form is not among the classes counted above, so the path looks for the
         // opened child form instead.
         if (main.ChildForm("frmLayout") != nullptr) ++ran;
       }},
  };

  // An invoice clerk, with the invoice form open.
  RequirePassword({"mnuInvoice"});
  // The add right lets the invoice form open although the company has no invoices to view.
  Settings().gAddRights.Add("mnuInvoice");
  main.upButtonClick(Item("mnuInvoice"));
  ASSERT_NE(main.ChildForm("frmInvoice"), nullptr);
  for (const Path& path : paths) {
    SCOPED_TRACE(path.name);
    answers.Clear();
    const int before = ran;
    path.run();
    ProcessEvents();
    EXPECT_EQ(ran, before);
    // Exactly one text also means that the question about closing all forms was not asked: the
    // right has to be checked before that question, while the invoice is still open.
    EXPECT_EQ(answers.Texts(), std::vector<std::string>{kNoAccessRightMessage});
    EXPECT_NE(main.ChildForm("frmInvoice"), nullptr) << "a refused command closes nothing";
  }

  for (const Path& path : paths) {
    SCOPED_TRACE(path.name);
    // The forms are closed before each path, so that the commands that close forms first find none
    // and ask nothing. The list of answers must stay empty in this round.
    main.CloseChildForms();
    RequirePassword({"mnuInvoice", path.right});
    Settings().gAddRights.Add(path.right);
    answers.Clear();
    const int before = ran;
    path.run();
    ProcessEvents();
    // More than before rather than one more, because a path may count more than once, as when a
    // form is created and its effect is counted too.
    EXPECT_GT(ran, before);
    EXPECT_TRUE(answers.Texts().empty());
  }
  SetModalHook(savedHook);
}

// A form opened by name asks the same right as the menu command that opens it.
TEST_F(MainWindowTest, AFormOpenedByNameNeedsTheRightOfItsMenuCommand) {
  TfrmMain& main = Main();
  int compared = 0;
  for (int i = 0; i < main.ComponentCount(); ++i) {
    auto* item = dynamic_cast<TMenuItem*>(main.Components(i));
    // Items with a sub-menu run nothing themselves, and pick lists are found through a table of
    // their own, so neither has a form whose right could be compared.
    if (item == nullptr || item->Count() > 0 || ufFindPickList(item->Name()) != nullptr) continue;
    const std::string right = main.ufCommandRightsItem(item);
    const TDispatchRow* row = ufDispatchRow(item->Name());
    // New and Delete Company share one form; the dispatcher names the right.
    if (right.empty() || row == nullptr || std::string(row->FormName) == "frmCompany") continue;
    // The comparison ignores letter case, so the two tables may spell a name differently in that
    // respect.
    EXPECT_TRUE(SameText(ufFormCommandRight(row->FormName), right)) << item->Name() << " " << row->FormName;
    ++compared;
  }
  // Without a lower limit the test would pass even if the conditions above skipped every item.
  EXPECT_GT(compared, 40);
  EXPECT_EQ(ufFormCommandRight("frmGLSetup"), "mnuSetup");
  EXPECT_EQ(ufFormCommandRight("frmGlBeg"), "mnuGlAcct");
}

TEST_F(MainWindowTest, TheWizardAfterAnUpgradeIsRefusedToAUserWithoutTheSetupRight) {
  // Paired with the next case, where the access list differs only by mnuSetup. Both find the
  // pending flag cleared afterwards, which WizardsAfterUpgrade checks itself.
  EXPECT_EQ(WizardsAfterUpgrade({"mnuInvoice"}), 0);
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{kNoAccessRightMessage});
}

TEST_F(MainWindowTest, TheWizardAfterAnUpgradeOpensForAUserWithTheSetupRight) {
  EXPECT_EQ(WizardsAfterUpgrade({"mnuInvoice", "mnuSetup"}), 1);
  EXPECT_TRUE(answers.Texts().empty());
}

TEST_F(MainWindowTest, ACompanyWithPasswordsLogsInThroughTheLoginServiceAndAppliesItsRights) {
  int logins = 0;
  std::vector<int> applied;
  services.LoginUser = [&](TfrmMain&) {
    ++logins;
    Settings().gAccessRights.Add("mnuInvoice");
    return true;
  };
  // Notes how many rights were passed at each call. The single entry 1 expected below shows that
  // the menu was set once, and only after the login had filled the list.
  services.ApplyMenuRights = [&](TfrmMain&, const TStringList& Rights) { applied.push_back(Rights.Count()); };
  Main();
  Settings().gPasswordRequired = true;
  ShownMain();
  EXPECT_EQ(logins, 1);
  EXPECT_EQ(applied, std::vector<int>{1});

  // Another company opened: the login again, Access Control shown.
  Main().upReLogin();
  EXPECT_EQ(logins, 2);
  EXPECT_TRUE(Item("mnuAccessControl")->Visible());
  EXPECT_TRUE(answers.Texts().empty());
}

TEST_F(MainWindowTest, OkInSetupReappliesTheCountMethodItemAndTheRights) {
  services.Forms.Register("frmInvoice", ChildClass("Invoice"));
  services.Forms.Register("frmCustomer", ChildClass("Customer"));
  services.Forms.Register("frmAccess", ChildClass("Access"));
  // Connects the window to the real function that applies the rights, so the case covers the whole
  // way from the setup dialog through the user's row to the menu. The setting is read at each
  // call, since the dialog changes it in between.
  services.ApplyMenuRights = [](TfrmMain& Main, const TStringList& Rights) {
    TMenuRightsTargets targets;
    targets.Menu = Main.mnuMain;
    targets.ToolButtons.assign(Main.ToolButtons().begin(), Main.ToolButtons().end());
    ApplyMenuRights(targets, Rights, ProgramSettings().gPasswordRequired);
  };
  Settings().gInventoryMethod = 0;
  Settings().gPasswordRequired = false;
  ShownMain();
  EXPECT_FALSE(Item("mnuPhyend")->Visible());
  EXPECT_FALSE(Item("mnuAccessControl")->Visible());
  EXPECT_TRUE(Item("mnuCustomer")->Enabled());

  // The manager's own lists, which the menu follows once passwords are required.
  TCTable& users = *DataModule().tblUser;
  if (!users.Active()) users.Open();
  ASSERT_TRUE(users.Locate("User_Id", Variant("100001"), {}));
  users.Edit();
  // The manager's row is cut to three commands. Once a password is required the menu must follow
  // this row, which is why mnuCustomer is disabled further down.
  users.FieldByName("AccessRights")->SetAsString("mnuInvoice,mnuSetup,mnuAccessControl");
  users.Post();

  // Builds the dialog as the program would: create it, prepare the page that belongs to the menu
  // command, make the change, press OK. FCanClose shows that the dialog accepted its input, and it
  // is read before the events run, as the dialog may be gone after them.
  auto runSetup = [&](const std::string& Menu, const std::function<void(TfrmSetup&)>& Change) {
    auto* setup = new TfrmSetup(nullptr);
    setup->DoCreate();
    setup->upPrepareSetup(Menu);
    Change(*setup);
    setup->btnOK->Click();
    EXPECT_TRUE(setup->FCanClose);
    ProcessEvents();
  };
  runSetup("mnuCOASetup", [](TfrmSetup& Setup) {
    Setup.InventoryMethod->SetItemIndex(1);
    Setup.InventoryMethodClick(Setup.InventoryMethod);
  });
  EXPECT_TRUE(Item("mnuPhyend")->Visible());

  runSetup("mnuGeneralSetup", [](TfrmSetup& Setup) {
    // Index 0 is the choice that requires a password and index 1, used at the end, the one that
    // does not. The new password is entered in both edits, and they have to agree.
    Setup.PasswordRequired->SetItemIndex(0);
    Setup.Password1->SetText("pass");
    Setup.Password2->SetText("pass");
  });
  EXPECT_TRUE(Settings().gPasswordRequired);
  EXPECT_GE(Settings().gAccessRights.IndexOf("mnuInvoice"), 0);
  EXPECT_TRUE(Item("mnuAccessControl")->Visible());
  EXPECT_TRUE(Item("mnuAccessControl")->Enabled());
  EXPECT_TRUE(Item("mnuInvoice")->Enabled());
  EXPECT_FALSE(Item("mnuCustomer")->Enabled());
  // The count method chosen in the first run must survive the second: applying the rights may
  // disable items but must not undo what the settings made visible.
  EXPECT_TRUE(Item("mnuPhyend")->Visible());

  runSetup("mnuGeneralSetup", [](TfrmSetup& Setup) { Setup.PasswordRequired->SetItemIndex(1); });
  EXPECT_FALSE(Settings().gPasswordRequired);
  EXPECT_FALSE(Item("mnuAccessControl")->Visible());
  // Without a required password the manager's short list no longer counts, so mnuCustomer comes
  // back.
  EXPECT_TRUE(Item("mnuCustomer")->Enabled());
  EXPECT_TRUE(answers.Texts().empty());
}

TEST_F(MainWindowTest, AFormWithNothingToViewIsNotOpenedForAUserWhoMayNotAdd) {
  int created = 0;
  services.Forms.Register("frmInvoice", ChildClass("Invoice", &created));
  TfrmMain& main = ShownMain();
  // Access without the add right, in a company without invoices: the form could only show an empty
  // view, so the command gives a message instead and the button does not stay down.
  RequirePassword({"mnuInvoice"});
  main.ToolButtons().front()->Click();
  EXPECT_EQ(created, 0);
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Nothing to view..."});
  EXPECT_FALSE(main.ToolButtons().front()->Down());

  Settings().gAddRights.Add("mnuInvoice");
  main.ToolButtons().front()->Click();
  EXPECT_EQ(created, 1);
}

TEST_F(MainWindowTest, CommandsThatCloseTheFormsFirstAskAndNoOpensNothing) {
  int backups = 0;
  services.Forms.Register("frmCustomer", ChildClass("Customer"));
  services.Forms.Register("frmBackup", {[&backups](TComponent* Owner) -> TForm* {
                                          ++backups;
                                          auto* form = new TForm(Owner);
                                          form->SetCaption("Backup");
                                          return form;
                                        },
                                        {}, {}});
  TfrmMain& main = ShownMain();
  main.upButtonClick(Item("mnuCustomer"));
  // The answer is queued before the click, because the question comes up during the click.
  answers.Answer(mrNo);
  Item("mnuBackup")->Click();
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Close all forms that currently open?"});
  EXPECT_EQ(backups, 0);
  EXPECT_NE(main.ChildForm("frmCustomer"), nullptr);

  // Yes closes them and opens the modal form.
  SetModalHook([](TForm* Form) { Form->SetModalResult(mrOk); });
  answers.Answer(mrYes);
  Item("mnuBackup")->Click();
  SetModalHook({});
  // The closed customer form is gone from the window's list only after the pending events have
  // run.
  ProcessEvents();
  EXPECT_EQ(backups, 1);
  EXPECT_EQ(main.ChildForm("frmCustomer"), nullptr);
}

// Forms built as windows of their own: the dispatcher puts the modeless ones
// (also those other forms open directly) into the work area, and leaves the
// modal ones their own window.
TEST_F(MainWindowTest, ModelessFormsOpenInTheWorkAreaAndModalOnesInTheirOwnWindow) {
  const auto plainForm = [](const char* Caption) {
    // No form style is given, so each form starts as a window of its own. Whatever the checks find
    // beyond that was done by the dispatcher.
    return TFormClass{[Caption](TComponent* Owner) -> TForm* {
                        auto* form = new TForm(Owner);
                        form->SetCaption(Caption);
                        return form;
                      },
                      {}, {}};
  };
  services.Forms.Register("frmCustomer", plainForm("Customer"));
  services.Forms.Register("frmGlBeg", plainForm("Beginning Balance"));
  services.Forms.Register("frmBackup", plainForm("Backup"));
  TfrmMain& main = ShownMain();
  main.upButtonClick(Item("mnuCustomer"));
  TForm* inquiry = main.OpenChildForm("frmGlBeg");
  ProcessEvents();
  for (const char* name : {"frmCustomer", "frmGlBeg"}) {
    TForm* form = main.ChildForm(name);
    ASSERT_NE(form, nullptr) << name;
    EXPECT_EQ(form->FormStyle(), fsMDIChild) << name;
    // Being a child in style is not enough: the form must really sit inside the main window and
    // not float as a top-level one.
    EXPECT_FALSE(form->isWindow()) << name;
  }
  EXPECT_EQ(main.ActiveMDIChild(), inquiry);
  EXPECT_EQ(main.MDIChildCount(), 2);

  bool ownWindow = false;
  SetModalHook([&ownWindow](TForm* Form) {
    // Taken down while the form is open, because it may no longer exist when the command returns.
    ownWindow = Form->FormStyle() == fsNormal && Form->isWindow();
    Form->SetModalResult(mrOk);
  });
  answers.Answer(mrYes);  // close the others first
  Item("mnuBackup")->Click();
  SetModalHook({});
  ProcessEvents();
  EXPECT_TRUE(ownWindow);
  EXPECT_EQ(main.MDIChildCount(), 0);
  EXPECT_FALSE(Item("mnuCustomer")->Checked());
}

TEST_F(MainWindowTest, AFailedAutoSaveAbandonsTheCommand) {
  int customers = 0;
  // The third function saves the form. Here it always fails, as an invoice without a customer
  // would, and it is called when another command is about to run.
  services.Forms.Register("frmInvoice",
                          {ChildClass("Invoice").Create, {},
                           [](TForm&) { throw Exception("Please enter the customer."); }});
  services.Forms.Register("frmCustomer", ChildClass("Customer", &customers));
  TfrmMain& main = ShownMain();
  main.upButtonClick(Item("mnuInvoice"));
  ProcessEvents();
  // Saving concerns the active form, so the case means something only if the invoice is the active
  // one before the next command.
  ASSERT_EQ(main.ActiveMDIChild(), main.ChildForm("frmInvoice"));
  // The exception must not come out of the command. It ends there, and the customer form is
  // neither created nor left half open.
  main.upButtonClick(Item("mnuCustomer"));
  EXPECT_EQ(customers, 0);
  EXPECT_EQ(main.ChildForm("frmCustomer"), nullptr);
}

TEST_F(MainWindowTest, TheToolbarScrollsAt800PixelsAndHidesCheckManagersOutsideTaiwan) {
  TfrmMain& main = ShownMain();
  main.SetWidth(800);
  ProcessEvents();
  // Everything below is computed from 800 pixels, so the case stops here if the panel did not
  // follow the window's width.
  ASSERT_EQ(main.pnlToolBar->Width(), 800);
  // A fixed width for the exit button makes the layout's room independent of the font; the toolbar
  // then has to be laid out by hand to take it up.
  main.spbExit->SetWidth(40);
  main.upArrangeToolBar(nullptr);
  const auto& buttons = main.ToolButtons();
  const int count = static_cast<int>(buttons.size());
  auto shown = [&] {
    std::vector<std::string> names;
    for (TSpeedButton* button : buttons) {
      if (button->Visible()) names.push_back(button->Name());
    }
    return names;
  };
  EXPECT_TRUE(main.spbLeft->Visible());
  EXPECT_TRUE(main.spbRight->Visible());
  EXPECT_FALSE(main.spbLeft->Enabled());
  EXPECT_TRUE(main.spbRight->Enabled());
  ASSERT_FALSE(shown().empty());
  EXPECT_EQ(shown().front(), "spbInvoice");
  EXPECT_LT(main.ReachedToolButton(), count);

  // Shown buttons sit side by side, inside the room the layout has.
  int right = 0;
  for (TSpeedButton* button : buttons) {
    if (!button->Visible()) continue;
    EXPECT_GE(button->Left(), right);
    right = button->Left() + button->Width();
  }
  // The panel's width less two arrows, the exit button and 20 pixels, plus the left arrow the
  // buttons start behind. With arrows of 20 pixels that is 800 - 40 - 40 - 20 + 20 = 720.
  EXPECT_LE(right, 800 - 2 * main.spbRight->Width() - main.spbExit->Width() - 20 + main.spbLeft->Width());

  // Scrolls to the end. The limit of count steps keeps the loop finite even if the arrow never
  // became disabled.
  for (int step = 0; step < count && main.spbRight->Enabled(); ++step) main.spbRight->Click();
  EXPECT_FALSE(main.spbRight->Enabled());
  EXPECT_TRUE(main.spbLeft->Enabled());
  EXPECT_EQ(shown().back(), "spbWithdrawal");
  for (const std::string& name : shown()) EXPECT_EQ(name.find("CheckManager"), std::string::npos);

  main.spbLeft->Click();
  EXPECT_EQ(main.FirstToolButton() >= 0, true);

  Settings().gCountry = kCountryTaiwan;
  // Goes back to the first button before the layout for Taiwan is made, so that the run below
  // covers the whole toolbar.
  for (int step = 0; step < count; ++step) main.spbLeft->Click();
  main.upArrangeToolBar(nullptr);
  for (int step = 0; step < count && main.spbRight->Enabled(); ++step) main.spbRight->Click();
  bool sawCheckManager = false;
  // Not all buttons fit at once, so the names are gathered at each position on the way back from
  // the right end.
  for (int first = count - 1; first >= 0; --first) {
    for (const std::string& name : shown()) sawCheckManager |= name.find("CheckManager") != std::string::npos;
    main.spbLeft->Click();
  }
  EXPECT_TRUE(sawCheckManager);

  // Without room for any button none shows.
  main.SetWidth(100);
  ProcessEvents();
  main.upArrangeToolBar(nullptr);
  EXPECT_TRUE(shown().empty());
}

TEST_F(MainWindowTest, NarrowingTheWindowLaysTheToolbarOutAgain) {
  // Shown wide, then made narrower by the user: the buttons must not run
  // under the exit button; the arrows come and every button stays reachable.
  TfrmMain& main = ShownMain();
  main.SetWidth(1600);
  ProcessEvents();
  main.upArrangeToolBar(nullptr);
  // Two steps narrower and then wider again. The toolbar is not laid out by hand here, so it must
  // follow from the resize itself.
  for (const int width : {1024, 800, 1366}) {
    main.SetWidth(width);
    ProcessEvents();
    ASSERT_EQ(main.pnlToolBar->Width(), width);
    int rightEdge = width;
    for (TSpeedButton* fixed : {main.spbRight, main.spbSnapShot, main.spbMain, main.spbExit}) {
      // The limit is the leftmost of the fixed buttons that are visible; a hidden one takes no
      // room and is passed over.
      if (fixed->Visible()) rightEdge = std::min(rightEdge, fixed->Left());
    }
    int right = 0;
    for (TSpeedButton* button : main.ToolButtons()) {
      if (button->Visible()) right = std::max(right, button->Left() + button->Width());
    }
    // With no button visible right would be 0 and the next check would hold for nothing, so at
    // least one button has to be shown.
    EXPECT_GT(right, 0) << width;
    EXPECT_LE(right, rightEdge) << width;
  }
}

TEST_F(MainWindowTest, ButtonsShownByTheRightsAreLaidOutSideBySide) {
  // The rights service shows every button the user may use, as the program's
  // does when no password is required; the layout must still leave out the
  // check managers outside Taiwan and never put two buttons in one place.
  services.ApplyMenuRights = [](TfrmMain& Main, const TStringList&) {
    for (TSpeedButton* button : Main.ToolButtons()) button->SetVisible(true);
  };
  TfrmMain& main = ShownMain();
  main.SetWidth(1280);
  ProcessEvents();
  // The click on spbMain takes the place of a user's action after which the buttons must be
  // arranged once more, with all of them made visible by the rights.
  main.spbMainClick(nullptr);
  int right = 0;
  for (TSpeedButton* button : main.ToolButtons()) {
    if (!button->Visible()) continue;
    EXPECT_EQ(button->Name().find("CheckManager"), std::string::npos);
    // Each button must start where the one before it ended or further right, which rules out two
    // buttons in the same place.
    EXPECT_GE(button->Left(), right) << button->Name();
    right = button->Left() + button->Width();
  }
  EXPECT_TRUE(main.ToolButtons().front()->Visible());
}

TEST_F(MainWindowTest, EveryButtonStaysReachableWhenCaptionsAreWiderThanTheExitButton) {
  // 23 exit buttons and the arrows fit in 1024 pixels, but not the buttons
  // at the width of their captions.
  TfrmMain& main = ShownMain();
  main.SetWidth(1024);
  ProcessEvents();
  main.spbExit->SetWidth(40);
  main.upArrangeToolBar(nullptr);
  // Makes sure the case is the intended one: 23 * 40 = 920 pixels and the arrows fit into the
  // panel. A layout that measured by the exit button alone would conclude that no arrows are
  // needed and leave the last buttons out of reach.
  ASSERT_LT(23 * 40 + 2 * main.spbRight->Width(), main.pnlToolBar->Width());
  EXPECT_TRUE(main.spbRight->Visible());
  const int count = static_cast<int>(main.ToolButtons().size());
  for (int step = 0; step < count && main.spbRight->Enabled(); ++step) main.spbRight->Click();
  // At the right end the last button must show, otherwise no amount of scrolling would bring it
  // up.
  EXPECT_TRUE(main.ToolButtons().back()->Visible());
}

TEST_F(MainWindowTest, DisplayModesSetThePanelHeightAndTheCaptions) {
  TfrmMain& main = ShownMain();
  // Each mode with the panel height it sets and whether the buttons carry text. The caption is
  // emptied for icons alone, so it has to be restored when mnuBoth follows.
  const std::tuple<const char*, int, bool> modes[] = {
      {"mnuTextOnly", 30, true}, {"mnuIconOnly", 50, false}, {"mnuBoth", 60, true}};
  for (const auto& [mode, height, text] : modes) {
    Item(mode)->Click();
    EXPECT_EQ(main.pnlToolBar->Height(), height) << mode;
    EXPECT_EQ(main.ToolButtons().front()->Caption().empty(), !text) << mode;
    EXPECT_TRUE(Item(mode)->Checked());
    // Without pictures in the picture folder the buttons take the icon
    // theme's: "Icon Only" never leaves a button blank.
    const bool pictures = std::string(mode) != "mnuTextOnly";
    for (TSpeedButton* button : main.ToolButtons()) {
      EXPECT_EQ(button->icon().isNull(), !pictures) << mode << " " << button->Name();
    }
    EXPECT_EQ(main.spbExit->icon().isNull(), !pictures) << mode;
  }
}

TEST_F(MainWindowTest, ClosingAsksTheExitQuestionAndNoKeepsTheWindow) {
  TfrmMain& main = ShownMain();
  // One answer for one question. The window must stay and the program must not be marked as ended.
  answers.Answer(mrNo);
  main.Close();
  ProcessEvents();
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Would you like to exit the system now?"});
  EXPECT_TRUE(main.Showing());
  EXPECT_FALSE(Application->Terminated());
}

TEST_F(MainWindowTest, TheCaptionHoldsDateUserCompanyAndText) {
  // The clock is fixed because the caption holds today's date; 3 March 2004 was a Wednesday.
  FixedClock clock(2004, 3, 3);
  TfrmMain& main = ShownMain();
  main.upSetCaption("");
  EXPECT_EQ(main.Caption(), "[ Wed, Mar 03 2004 ] - [ Manager ] - [ My Company ]");
  main.upSetCaption("Invoice");
  EXPECT_EQ(main.Caption(), "[ Wed, Mar 03 2004 ] - [ Manager ] - [ My Company ] - [ Invoice ]");
  // The calendar's day names ("WED") do not reach the caption.
  Settings().FormatSettings.ShortDayNames[3] = "WED";
  Settings().FormatSettings.ShortMonthNames[2] = "MAR";
  main.upSetCaption("");
  EXPECT_EQ(main.Caption(), "[ Wed, Mar 03 2004 ] - [ Manager ] - [ My Company ]");
}

// A form of the program with two edits that have tips and one that has none.
class CoachMainTest : public MainWindowTest {
 protected:
  CoachMainTest() {
    TfrmMain& main = Main();
    // The command switches the coach over, so it is called only when the coach is off; otherwise
    // it would turn it off for all these cases.
    if (!main.CoachOn()) main.mnuShowCoachClick(nullptr);
    TCTable& coach = *DataModule().tblCoach;
    if (!coach.Active()) coach.Open();
    AddTip("frmCoachTest edtNo", "Type the number here, ok.");  // 25 characters
    std::string longText;
    while (longText.size() < 250) longText += "Enter the note. ";
    // The loop stops at 256 characters, 16 times 16, and the cut brings the text to exactly 250.
    // The tip's size depends on this length.
    longText.resize(250);
    // A tip's key is the form's name, a space and the control's name. This one is stored in
    // capitals to show that letter case does not matter when it is looked up.
    AddTip("FRMCOACHTEST EDTNOTE", longText);
    form = new TForm(nullptr);
    form->SetName("frmCoachTest");
    form->SetBounds(20, 20, 300, 200);
    edtNo = MakeControl<TEdit>(form, form, "edtNo", 10, 10, 100, 24);
    edtNote = MakeControl<TEdit>(form, form, "edtNote", 10, 50, 100, 24);
    edtNone = MakeControl<TEdit>(form, form, "edtNone", 10, 90, 100, 24);
    ShowFormForTest(form);
  }
  ~CoachMainTest() override { form->Free(); }
  void AddTip(const std::string& Key, const std::string& Text) {
    TCTable& coach = *DataModule().tblCoach;
    coach.Append();
    coach.FieldByName("Comp_Name")->SetAsString(Key);
    coach.FieldByName("Coach_Text")->SetAsString(Text);
    // False means that no place was saved, so the tip appears at its default place below the
    // control.
    coach.FieldByName("Pos_Tag")->SetAsBoolean(false);
    coach.Post();
  }
  bool TipShown() {
    // The tip window may not exist yet, or may exist and be hidden; both count as not shown.
    TfrmCoachMemo* tip = Main().CoachWindow();
    return tip != nullptr && tip->Visible();
  }

  TForm* form;
  TEdit* edtNo;
  TEdit* edtNote;
  TEdit* edtNone;
};

TEST_F(CoachMainTest, TheFocusedControlsTipShowsBelowItSizedByItsLength) {
  FocusControlForTest(edtNo);
  ASSERT_TRUE(TipShown());
  TfrmCoachMemo& tip = *Main().CoachWindow();
  EXPECT_EQ(tip.dbmmoCoach->Caption(), "Type the number here, ok.");
  QFontMetrics metrics(tip.dbmmoCoach->Widget()->font());
  // The width counts average characters and the height lines. 25 characters in 10 columns need 2.5
  // lines, so 3; the long text below has 250 in 40 columns, 6.25 lines, so 7.
  EXPECT_EQ(tip.dbmmoCoach->Width(), 10 * metrics.averageCharWidth());
  EXPECT_EQ(tip.dbmmoCoach->Height(), 3 * metrics.height());
  const QPoint corner = edtNo->Widget()->mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(tip.Left(), corner.x());
  // The tip is placed in screen coordinates, one pixel below the control's lower edge and level
  // with its left side.
  EXPECT_EQ(tip.Top(), corner.y() + edtNo->Height() + 1);
  EXPECT_EQ(FocusedControl(), edtNo) << "the user keeps typing in the form";

  FocusControlForTest(edtNote);  // the stored key differs in letter case
  ASSERT_TRUE(TipShown());
  metrics = QFontMetrics(tip.dbmmoCoach->Widget()->font());
  EXPECT_EQ(tip.dbmmoCoach->Width(), 40 * metrics.averageCharWidth());
  EXPECT_EQ(tip.dbmmoCoach->Height(), 7 * metrics.height());
  EXPECT_EQ(tip.dbmmoCoach->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

  FocusControlForTest(edtNone);
  EXPECT_FALSE(TipShown()) << "a control without a tip hides the last one";
}

TEST_F(CoachMainTest, EscSkipsTheNextTipAndF5ShowsItAgain) {
  FocusControlForTest(edtNo);
  ASSERT_TRUE(TipShown());
  Word key = VK_ESCAPE;
  Main().CoachWindow()->FormKeyDown(Main().CoachWindow(), key, {});
  // The key is passed by reference and set to 0 once it is handled, so that nothing else acts on
  // the same Esc.
  EXPECT_EQ(key, 0);
  EXPECT_FALSE(TipShown());
  FocusControlForTest(edtNote);
  EXPECT_FALSE(TipShown()) << "the focus change right after Esc shows nothing";
  FocusControlForTest(edtNo);
  // Esc holds back one tip only: the change to edtNote used that up, and the next change shows its
  // tip again.
  EXPECT_TRUE(TipShown());

  Settings().gDeveloperMode = true;
  key = VK_RETURN;
  // Return hides the tip without moving the focus, so F5 finds the same control still focused and
  // brings its tip back.
  Main().upCoachKeyUp(key);
  EXPECT_FALSE(TipShown());
  key = VK_F5;
  Main().upCoachKeyUp(key);
  EXPECT_TRUE(TipShown());
  EXPECT_EQ(key, 0);
}

TEST_F(CoachMainTest, SwitchedOffNoTipShowsAndSwitchedOnTheTipComesAtOnce) {
  FocusControlForTest(edtNo);
  ASSERT_TRUE(TipShown());
  Item("mnuShowCoach")->Click();
  EXPECT_FALSE(Main().CoachOn());
  EXPECT_EQ(Item("mnuShowCoach")->Caption(), "Show Coach");
  EXPECT_FALSE(TipShown());
  FocusControlForTest(edtNote);
  // The focus returns to edtNo so that a control with a tip is focused when the coach is switched
  // on again; the tip then has to come without another focus change.
  FocusControlForTest(edtNo);
  EXPECT_FALSE(TipShown());
  Item("mnuShowCoach")->Click();
  EXPECT_EQ(Item("mnuShowCoach")->Caption(), "Hide Coach");
  EXPECT_TRUE(TipShown()) << "switching on shows the focused control's tip";
}

TEST_F(CoachMainTest, ADraggedTipReturnsAtItsPlaceForThatControl) {
  FocusControlForTest(edtNo);
  ASSERT_TRUE(TipShown());
  TfrmCoachMemo& tip = *Main().CoachWindow();
  const QRect before(tip.Left(), tip.Top(), tip.Width(), tip.Height());
  // The window is grabbed at 5,5 and the mouse goes to 45,25, so it has to move by 40 and 20.
  tip.FormMouseDown(tip.imgCoach, mbLeft, {}, 5, 5);
  tip.FormMouseMove(tip.imgCoach, {}, 45, 25);
  tip.FormMouseUp(tip.imgCoach, mbLeft, {}, 45, 25);
  EXPECT_TRUE(tip.PositionSaved());
  EXPECT_EQ(tip.Left(), before.left() + 40);
  EXPECT_EQ(tip.Top(), before.top() + 20);
  tip.FormMouseMove(tip.imgCoach, {}, 90, 90);
  EXPECT_EQ(tip.Left(), before.left() + 40) << "after the button is up the window stays";

  // Leaving the control and coming back makes the tip appear anew, so its place must now come from
  // what was saved and not from the window's last position.
  FocusControlForTest(edtNote);
  FocusControlForTest(edtNo);
  ASSERT_TRUE(TipShown());
  // The whole rectangle is compared: the size is restored with the place, although edtNote's
  // larger tip was shown in the meantime.
  EXPECT_EQ(QRect(tip.Left(), tip.Top(), tip.Width(), tip.Height()),
            before.translated(40, 20));
  const TCoachTip stored = ufFindCoachTip(*DataModule().tblCoach, "frmCoachTest edtNo");
  EXPECT_TRUE(stored.PosTag);
  EXPECT_EQ(stored.Place.Left, before.left() + 40);
}

TEST_F(CoachMainTest, TheDeveloperAddsATipWithF7AndEditsItWithF8) {
  Settings().gDeveloperMode = true;
  FocusControlForTest(edtNone);
  std::vector<std::string> shownKeys;
  // The hook takes this text by reference, so changing it between the two keys decides what the
  // second editor enters.
  std::string nextText = "Nothing goes here.";
  const TModalHook saved = SetModalHook([&](TForm* Form) {
    auto* editor = dynamic_cast<TfrmMemo*>(Form);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Caption(), "Entering Coach Memo Text");
    // The contents are noted before they are overwritten: the first entry must be an empty new
    // tip, the second must show what the first editor saved.
    shownKeys.push_back(editor->dbedtComp_Name->Caption() + "|" + editor->mmoCoachText->Caption());
    editor->mmoCoachText->SetCaption(nextText);
    // The checked box asks for the default place, which is why the stored tip must have PosTag
    // false.
    editor->chkPosition->SetChecked(true);
    editor->bbnOK->Click();
  });
  // Only F7 asks before adding a record, so one answer is queued; F8 must open the existing tip
  // without a question.
  answers.Answer(mrYes);
  Word key = VK_F7;
  Main().upCoachKeyUp(key);
  nextText = "Leave it empty.";
  FocusControlForTest(edtNo);  // back in the form once the editor is gone
  FocusControlForTest(edtNone);
  key = VK_F8;
  Main().upCoachKeyUp(key);
  SetModalHook(saved);
  EXPECT_EQ(answers.Texts(),
            std::vector<std::string>{"For Developer only: Add new Coach record?"});
  EXPECT_EQ(shownKeys, (std::vector<std::string>{"frmCoachTest edtNone|",
                                                 "frmCoachTest edtNone|Nothing goes here."}));
  const TCoachTip tip = ufFindCoachTip(*DataModule().tblCoach, "frmCoachTest edtNone");
  ASSERT_TRUE(tip.Found);
  EXPECT_EQ(tip.Text, "Leave it empty.");
  EXPECT_FALSE(tip.PosTag) << "the default place was asked for";
  FocusControlForTest(edtNo);
  FocusControlForTest(edtNone);
  EXPECT_TRUE(TipShown());
}

TEST_F(MainWindowTest, ScalingAFormFollowsTheScreenAndScalesItsFonts) {
  struct Case {
    int screenW, screenH;
    int width, height;  // of the 400 by 300 form before the last step
    int m;              // the last step's ratio m : 640
  } const cases[] = {{1280, 1024, 800, 640, 1024}, {800, 600, 500, 375, 800}};
  for (const Case& c : cases) {
    auto* form = new TForm(nullptr);
    form->SetBounds(0, 0, 400, 300);
    auto* edit = MakeControl<TEdit>(form, form, "edtScaled", 64, 32, 160, 24);
    TFont font = edit->Font();
    font.Size = 10;
    edit->SetFont(font);
    auto* label = MakeControl<TLabel>(form, form, "lblInherits", 0, 0, 64, 16);
    // The label has no font of its own, so the size it inherits is read before the scaling, to
    // compare with afterwards.
    const int inherited = label->Widget()->font().pointSize();
    const double ratio = ufScaleFormTo(form, c.screenW, c.screenH);
    // Adding half of 640 rounds to the nearest whole number. At m = 800 a font of 10 gives (8000 +
    // 320) / 640 = 13, where cutting off 12.5 would give 12; at m = 1024 a left edge of 64 gives
    // 102.
    const auto scaled = [&](int v) { return (v * c.m + 320) / 640; };
    // The ratio returned is that of the last step, so it is measured against the width before that
    // step, such as 800, and not against the original 400.
    EXPECT_DOUBLE_EQ(ratio, static_cast<double>(form->Width()) / c.width) << c.screenW;
    EXPECT_NEAR(ratio, c.m / 640.0, 0.01) << c.screenW;
    EXPECT_NEAR(form->Height(), c.height * c.m / 640.0, 2) << c.screenW;
    EXPECT_EQ(edit->Left(), scaled(64)) << c.screenW;
    EXPECT_EQ(edit->Top(), scaled(32)) << c.screenW;
    EXPECT_EQ(edit->Width(), scaled(160)) << c.screenW;
    EXPECT_EQ(edit->Font().Size, scaled(10)) << c.screenW;
    EXPECT_EQ(edit->Widget()->font().pointSize(), scaled(10)) << c.screenW;
    EXPECT_EQ(label->Widget()->font().pointSize(), scaled(inherited)) << c.screenW;
    form->Free();
  }
  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, 400, 300);
  EXPECT_EQ(ufScaleFormTo(form, 640, 480), 1.0);
  EXPECT_EQ(form->Width(), 400) << "laid out for this screen: nothing changes";
  form->Free();
}

class ProgramStartTest : public SeededRootTest {
 protected:
  // Runs the whole start-up on the seeded company but returns before the event loop, so the result
  // and the messages can be checked at once.
  int Start() {
    TProgramOptions options;
    options.Places = Places();
    options.RunLoop = false;
    return RunProgram(options, services);
  }
  ~ProgramStartTest() override {
    // Counts down because freeing a window takes it out of the screen's list; counting up would
    // skip the one that moves into its place.
    for (int i = Screen->FormCount() - 1; i >= 0; --i) {
      if (auto* main = dynamic_cast<TfrmMain*>(Screen->Forms(i))) main->Free();
    }
    ProcessEvents();
    // The session is shared by the whole test program, so it is closed here to keep the next case
    // from finding this company's tables open.
    DefaultSession().SetActive(false);
  }
  TShellServices services;
};

TEST_F(ProgramStartTest, ABrokenRootShowsItsMessageAndEnds) {
  std::filesystem::remove_all(Company());
  EXPECT_EQ(Start(), 1);
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_NE(answers.Texts()[0].find("does not exist"), std::string::npos);

  // The company's folder is put back first, so that the unreadable COMPANY.DB is the only thing
  // wrong in the second start.
  std::filesystem::copy(SeededTemplate() / "00", Company(), std::filesystem::copy_options::recursive);
  std::ofstream(Root() / "SysData" / ufDataFileName("COMPANY.DB"), std::ios::trunc) << "garbage";
  EXPECT_EQ(Start(), 1);
  // Two, because the answers keep the message of the first start; each start adds only one.
  ASSERT_EQ(answers.Texts().size(), 2u);
  EXPECT_NE(answers.Texts()[1].find("COMPANY.DB\" cannot be read"), std::string::npos);
}

// The main window, not the splash before it, is the application's main form:
// the one the event loop shows and the frame of the child forms.
TEST_F(ProgramStartTest, TheMainWindowIsTheApplicationsMainForm) {
  bool mainForm = false;
  services.ApplyMenuRights = [&mainForm](TfrmMain& Main, const TStringList&) {
    // Asked while the program is starting, at the moment the rights are applied, since the start
    // does not stop there for the test to look.
    mainForm = Application->MainForm() == &Main;
  };
  EXPECT_EQ(Start(), 0);
  EXPECT_TRUE(mainForm);
}

TEST_F(ProgramStartTest, AMalformedSettingIsReportedOnceTheWindowShows) {
  {
    TdbmMain& dbm = StartDataModule();
    // The setting is spoilt through a data module of the test's own, which is freed again so that
    // the program starts its own and reads the stored value.
    upSetRsc(*dbm.tblSysRsc, "Decimal", "RscData", "2x");
    FreeDataModule();
  }
  const std::string screenshot = dir.file("main.png");
  TProgramOptions options;
  options.Places = Places();
  options.RunLoop = false;
  options.ScreenshotFile = screenshot;
  EXPECT_EQ(RunProgram(options, services), 0);
  ASSERT_EQ(answers.Texts().size(), 1u);
  // The warning names the setting, the text found and the value used in its place, here "1". It is
  // the only message, so the setting is reported once however often it is read.
  EXPECT_EQ(answers.Texts()[0], MalformedSettingWarning("Decimal", "2x", "1"));
  EXPECT_EQ(answers.Shown()[0].DlgType, mtWarning);
  EXPECT_TRUE(std::filesystem::exists(screenshot));
}

// Quitting in the running program: the exit question comes once; No keeps
// the window shown and the program running, Yes ends the event loop and the
// company's files are closed.
TEST_F(ProgramStartTest, QuittingAsksOnceNoKeepsTheProgramAndYesEndsItWithTheCompanyClosed) {
  // Two questions are expected, so two answers are queued: No for the exit button and Yes for the
  // closing that follows.
  answers.Answer(mrNo).Answer(mrYes);
  std::vector<std::string> seen;
  int step = 0;
  int hiddenTicks = 0;
  QTimer driver;
  driver.setInterval(10);
  // RunProgram does not return until the program ends, so the user's part is played from a timer
  // inside its event loop.
  QObject::connect(&driver, &QTimer::timeout, [&] {
    TfrmMain* main = ufMainWindow();
    if (main == nullptr || !main->Showing()) {
      // A window gone while the loop still runs is a program nobody can end.
      if (step > 0 && ++hiddenTicks == 200) {
        seen.push_back("hidden but running");
        QCoreApplication::exit(1);
      }
      return;
    }
    if (step > 0) return;
    // Set before the exit button is pressed, so that a tick arriving while the question is handled
    // does not start the same steps again.
    step = 1;
    main->spbExitClick(main->spbExit);
    // The state is written down as text, because this runs inside the program's loop; it is
    // compared as a whole once the program has returned.
    seen.push_back("after No: questions " + std::to_string(answers.Texts().size()) + ", shown " +
                   std::to_string(main->Showing()) + ", ended " + std::to_string(Application->Terminated()));
    main->Close();
  });
  driver.start();
  TProgramOptions options;
  options.Places = Places();
  const int result = RunProgram(options, services);
  driver.stop();
  seen.push_back("ended " + std::to_string(result) + ": questions " + std::to_string(answers.Texts().size()) +
                 ", company in use " + std::to_string(ufCompanyInUse(Company().string())));
  EXPECT_EQ(seen, (std::vector<std::string>{"after No: questions 1, shown 1, ended 0",
                                            "ended 0: questions 2, company in use 0"}));
  // The application ended for good; the next cases get a new one.
  delete Application;
  EnsureTestApplication();
}

}  // namespace
}  // namespace norvik::test
