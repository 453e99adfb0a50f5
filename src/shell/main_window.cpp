/*
 * Builds the program's MDI main window and runs it from start-up to exit. The constructor creates
 * the toolbar and, from one table of rows, the menu, whose items are later found by name.
 * FormCreate loads the language, dictionary and stored options; the first FormShow logs the user
 * in, then opens the toolbar and applies the rights. Settings decide first which items show, the
 * rights service follows, and the toolbar is laid out last. The rest serves the child forms:
 * finding, showing, marking, scaling and closing them.
 */
#include "shell/main_window.h"

#include <QMdiArea>
#include <algorithm>
#include <QScreen>
#include <QGuiApplication>

#include "common/forms/dic_dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/forms/system_helpers.h"
#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "common/trace.h"
#include "platform/core/conversions.h"
#include "platform/ui/application.h"
#include "platform/ui/message_service.h"
#include "shell/about_form.h"
#include "shell/coach_window.h"
#include "shell/command_table.h"
#include "shell/data_module.h"
#include "shell/splash_form.h"

namespace norvik {

namespace {

// What choosing a menu item does.
enum THandler : int {
  hNone,        // submenus, separators, items without a command
  hDispatch,    // upButtonClick
  hCloseFirst,  // upCloseFormsAndDispatch
  hPickList,    // the pick-list form with the item's list
  hOwn,         // a handler of its own, by name
};

// One line of the main menu. Rows with an empty Name are separators that nothing looks up; the
// other names are the keys for MenuItem and, for hOwn rows, for the handler map in BindHandler.
struct TMenuRow {
  int Level;  // 0: an entry of the menu bar
  const char* Name;
  const char* Caption;
  THandler Handler;
  bool Hidden = false;
};

// The main menu, entries and items in their order.
const std::vector<TMenuRow>& MenuRows() {
  // A row belongs to the nearest row above it with a smaller level, so the order is part of the
  // structure. A level may rise by only one from a row to the next; it may fall by any number.
  static const std::vector<TMenuRow> rows = {
      {0, "mnuFile", "&File", hNone},
      {1, "mnuOpenCo", "&Open Company", hCloseFirst},
      {1, "mnuNewCompany", "&New Company", hCloseFirst},
      {1, "mnuDeleteCompany", "&Delete Company", hCloseFirst},
      {1, "", "-", hNone},
      {1, "mnuQuit", "&Quit", hOwn},

      {0, "mnuMaintain", "&Maintain", hNone},
      {1, "mnuCustomer", "&Customer", hDispatch},
      {1, "mnuVendor", "&Vendor", hDispatch},
      {1, "mnuSalesMan", "&Sales Rep", hDispatch},
      {1, "mnuJob", "&Job", hDispatch},
      {1, "", "-", hNone},
      {1, "mnuWarehouse", "&Warehouse", hDispatch},
      {1, "mnuInventory", "&Inventory", hDispatch},
      {1, "mnuBuild", "&Build/UnBuild Assembly", hDispatch},
      {1, "mnuPhyCont", "Ph&ysical Count", hDispatch},
      {1, "mnuInvTran", "I&nventory Transactions", hDispatch},
      {1, "mnuPhyend", "&Ending Physical Inventory", hDispatch},
      {1, "mnuMaintainBar2", "-", hNone},
      {1, "mnuCurrency", "C&urrency", hDispatch},
      {1, "mnuBankAccount", "B&ank", hDispatch},
      {1, "mnuGlAcct", "Cha&rt of Accounts", hDispatch},
      {1, "mnuIrs", "Irs Nu&mber Maintenance", hDispatch},
      {1, "", "-", hNone},
      {1, "mnuTerm", "&Term", hNone},
      {2, "mnuArTerm", "Account Receivable Terms", hPickList},
      {2, "mnuApTerm", "Account Payable Terms", hPickList},
      {1, "mnuShipVia", "S&hip Via", hNone},
      {2, "mnuArShipVia", "Account Receivable Ship Via", hPickList},
      {2, "mnuApShipVia", "Account Payable Ship Via", hPickList},
      {1, "mnuDefaultValueList", "&Default Value List", hNone},
      {2, "mnuCustomerType", "Customer Type", hPickList},
      {2, "mnuVendorType", "Vendor Type", hPickList},
      {2, "mnuInventoryCategory", "Inventory Category", hPickList},
      {2, "mnuCustomerArea", "Customer Area", hPickList},
      {2, "mnuSalesRepArea", "Sales Rep Area", hPickList},
      {2, "mnuUnitofMeasure", "Unit of Measure", hPickList},
      {2, "mnuClosingDate", "Closing Date", hPickList},
      {1, "mnuPaidType", "&Pay by", hNone},
      {2, "mnuArPaidType", "Account Receivable Pay By", hPickList},
      {2, "mnuApPaidType", "Account Payable Pay By", hPickList},
      {1, "mnuTaxSet", "Ta&x Setup", hNone},

      {0, "mnuActivities", "&Activities", hNone},
      {1, "mnuPQ", "Quotation", hDispatch},
      {1, "mnuSOrder", "Sales Order", hDispatch},
      {1, "mnuInvoice", "Invoice", hDispatch},
      {1, "mnuCrMemo", "Credit Memo", hDispatch},
      {1, "mnuActivitiesBar1", "-", hNone},
      {1, "mnuPOrder", "Purchase Order", hDispatch},
      {1, "mnuReceive", "Receive", hDispatch},
      {1, "mnuDbMemo", "Debit Memo", hDispatch},
      {1, "mnuBills", "Bill", hDispatch},
      {1, "mnuActivitiesBar2", "-", hNone},
      {1, "mnuCash", "Receipts", hDispatch},
      {1, "mnuApApply", "Payment", hDispatch},
      {1, "mnuCheckManagement", "Check Management", hNone},
      {2, "mnuARCheckManager", "AR Check Manager", hDispatch},
      {2, "mnuAPCheckManager", "AP Check Manager", hDispatch},
      {1, "mnuCheckEntry", "Check Entry", hNone},
      {2, "mnuCheckEntryAR", "AR Check Entry", hDispatch},
      {2, "mnuCheckEntryAP", "AP Check Entry", hDispatch},
      {1, "mnuActivitiesBar3", "-", hNone},
      {1, "mnuBatch", "Batch Check ", hDispatch, true},
      {1, "mnuCredit", "Credit Apply", hDispatch},
      {1, "mnuDebit", "Debit Apply", hDispatch},
      {1, "mnuPayable", "Payable Select/Write Check", hDispatch, true},
      {1, "mnuJournal", "Journal Entry", hDispatch},
      {1, "mnuDeposit", "Make Deposit", hDispatch},
      {1, "mnuWithdrawal", "Make Withdrawal", hDispatch},
      {1, "mnuAcctRec", "Bank Reconciliation", hDispatch},
      {1, "mnuARDep", "Make AR Deposit", hDispatch},
      {1, "mnuActivitiesBar5", "-", hNone},
      {1, "mnuBLR", "Consignment", hNone},
      {2, "mnuLend", "Lend", hDispatch},
      {2, "mnuRLend", "Return Lend", hDispatch},
      {2, "mnuBorrow", "Borrow", hDispatch},
      {2, "mnuRBorrow", "Return Borrow", hDispatch},

      {0, "mnuReporting", "&Reports", hNone},
      {1, "mnuReports", "Re&ports", hDispatch},
      {1, "mnuGraphs", "&Graphs", hDispatch},
      {1, "mnuSnapshot", "&Snapshot", hDispatch},

      {0, "mnuUtility", "&Utility", hNone},
      {1, "mnuSetup", "&Setup", hNone},
      {2, "mnuGeneralSetup", "General", hCloseFirst},
      {2, "mnuFormSetup", "Forms", hCloseFirst},
      {2, "mnuCOASetup", "Chart of Accounts", hCloseFirst},
      {1, "mnuSetGLClosingDate", "Set GL Closing Date", hCloseFirst},
      {1, "mnuPrefer", "&Form Preferences", hDispatch},
      {1, "mnuAccessControl", "Access Control", hCloseFirst},
      {1, "", "-", hNone},
      {1, "mnuBackup", "Backup/Restore", hCloseFirst},
      {1, "", "-", hNone},
      {1, "mnuSound", "Include S&ound", hOwn},
      {1, "mnuDevelopment", "&Development Version", hOwn, true},
      {1, "", "-", hNone},
      {1, "mnuCalcBal", "Recalculate Balance", hOwn},
      {1, "mnuOnHand", "Recalculate OnHand", hDispatch},
      {1, "mnuPostToGLBar", "-", hNone},
      {1, "mnuCalCost", "Calculate Cost", hCloseFirst},
      {1, "mnuPostToGL", "Post To GL", hOwn},
      {1, "", "-", hNone},
      {1, "mnuTRepair", "Table Repair", hNone},
      {1, "mnuExport", "Table Export", hDispatch},
      {1, "mnuImportTbl", "Table Import", hCloseFirst},
      {1, "mnuUtilityBar6", "-", hNone},
      {1, "mnuYearEnd", "Close Fiscal Year", hCloseFirst},

      {0, "mnuHelp", "&Help", hNone},
      {1, "mnuContents", "&Contents", hOwn},
      {1, "", "-", hNone},
      {1, "mnuShowCoach", "Hide Coach", hOwn},
      {1, "", "-", hNone},
      {1, "mnuAbout", "&About...", hOwn},

      {0, "mnuWindow", "&Window", hNone},
      {1, "mnuCloseAll", "Close All", hOwn},
      {1, "", "-", hNone},
      {1, "mnuTile", "&Tile", hNone},
      {2, "mnuHorizontal", "&Horizontal", hOwn},
      {2, "mnuVertical", "&Vertical", hOwn},
      {1, "mnuCascade", "&Cascade", hOwn},
      {1, "mnuArrangeAll", "&Arrange All", hOwn},
      {1, "mnuToolBar", "&Tool Bar", hNone},
      {2, "mnuEnableAll", "&Disable All", hOwn},
      {2, "mnuShowAll", "Show &All", hOwn},
      {2, "", "-", hNone},
      {2, "mnuShow", "&Show", hNone},
      {3, "mnuTextOnly", "&Text Only", hOwn},
      {3, "mnuIconOnly", "&Icon Only", hOwn},
      {3, "mnuBoth", "&Both", hOwn},
  };
  return rows;
}

}  // namespace

TfrmMain::TfrmMain(TComponent* AOwner, TdbmMain& DataModule, TShellServices& Services)
    : TForm(AOwner, fsMDIForm), dbm_(DataModule), services_(Services) {
  SetName("frmMain");
  SetCaption("Norvik");
  SetKeyPreview(true);
  cTranslator = new TTranslator(this);
  cTranslator->SetName("cTranslator");

  pnlToolBar = new TPanel(this);
  pnlToolBar->SetName("pnlToolBar");
  pnlToolBar->SetParent(this);
  pnlToolBar->SetCaption("");
  pnlToolBar->SetAlign(alTop);
  pnlToolBar->SetHeight(60);
  // A narrower window lays the buttons out again, with the arrows when they
  // no longer fit, instead of drawing the last ones over the exit button.
  pnlToolBar->OnResize = [this](TComponent*) {
    // Resizes before the first show, or before the buttons exist, are ignored; FormShow does the
    // first layout itself.
    if (shown_ && !toolButtons_.empty()) upArrangeToolBar(nullptr);
  };
  auto fixedButton = [this](const char* Name, const char* Caption, TAlign Align) {
    auto* button = new TSpeedButton(this);
    button->SetName(Name);
    button->SetParent(pnlToolBar);
    button->SetCaption(Caption);
    button->SetWidth(40);
    button->SetAlign(Align);
    return button;
  };
  spbLeft = fixedButton("spbLeft", "<", alLeft);
  spbExit = fixedButton("spbExit", "Exit", alRight);
  spbMain = fixedButton("spbMain", "Main", alRight);
  spbSnapShot = fixedButton("spbSnapShot", "SnapShot", alRight);
  spbRight = fixedButton("spbRight", ">", alRight);
  spbLeft->SetWidth(20);
  spbRight->SetWidth(20);
  spbSnapShot->SetWidth(64);  // room for its caption
  // Both start hidden; upApplyMenuVisibility shows the snapshot button when its form is
  // registered.
  spbMain->Hide();
  spbSnapShot->Hide();
  spbExit->OnClick = [this](TComponent* Sender) { spbExitClick(Sender); };
  spbMain->OnClick = [this](TComponent* Sender) { spbMainClick(Sender); };
  // The two arrows share one handler and are told apart only by the Sender passed on.
  spbLeft->OnClick = [this](TComponent* Sender) { spbRightClick(Sender); };
  spbRight->OnClick = [this](TComponent* Sender) { spbRightClick(Sender); };
  spbSnapShot->OnClick = [this](TComponent* Sender) { upButtonClick(Sender); };

  // The menu has to exist before OnCreate runs, as FormCreate looks its items up by name and uses
  // them without a null check.
  BuildMenu();
  OnCreate = [this](TComponent* Sender) { FormCreate(Sender); };
  OnShow = [this](TComponent* Sender) { FormShow(Sender); };
  OnClose = [this](TComponent* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
  OnKeyUp = [this](TComponent*, Word& Key, TShiftState) { upCoachKeyUp(Key); };
}

TfrmMain::~TfrmMain() {
  // The two events hold lambdas with this window's pointer; left in place, a focus change during
  // the teardown below would call into a window half destroyed.
  if (Screen != nullptr) {
    Screen->OnActiveControlChange = nullptr;
    Screen->OnActiveFormChange = nullptr;
  }
  // The pointer reads null when the coach window is already gone, so it is not freed twice.
  if (!coachWindow_.isNull()) coachWindow_->Free();
  // Child forms go first, while the window they report to still exists.
  for (TForm* child : ChildForms()) child->Free();
}

void TfrmMain::BuildMenu() {
  mnuMain = new TMainMenu(this);
  mnuMain->SetName("mnuMain");
  // parents[n] is the item that rows of level n are added to; the menu's root stands at index 0.
  std::vector<TMenuItem*> parents = {mnuMain->Items()};
  for (const TMenuRow& row : MenuRows()) {
    // Drops the deeper parents left by the rows before. After mnuTerm (level 1) the list is root,
    // mnuMaintain, mnuTerm; mnuArTerm (level 2) keeps all three and goes under mnuTerm, while
    // mnuShipVia (level 1) cuts it to two and goes under mnuMaintain. A skipped level would append
    // a null parent here.
    parents.resize(row.Level + 1);
    auto* item = new TMenuItem(this);
    if (*row.Name != '\0') item->SetName(row.Name);
    item->SetCaption(row.Caption);
    // This is only the starting state: upApplyMenuVisibility shows mnuBatch and mnuPayable later
    // on.
    if (row.Hidden) item->SetVisible(false);
    parents.back()->Add(item);
    parents.push_back(item);
    BindHandler(item, row.Handler);
  }
  // The lookup works only now that the loop has named the items.
  MenuItem("mnuQuit")->SetShortCut(ShortCut('Q', TShiftState{ssCtrl}));
  MenuItem("mnuEnableAll")->SetChecked(true);
  SetMenu(mnuMain);
}

// Gives the item the OnClick that its row asks for. hNone, and an hOwn name missing from the map,
// leave OnClick empty, so choosing such an item does nothing.
void TfrmMain::BindHandler(TMenuItem* Item, int Handler) {
  const std::string name = Item->Name();
  TNotifyEvent handler;
  switch (Handler) {
    case hDispatch:
      handler = [this](TComponent* Sender) { upButtonClick(Sender); };
      break;
    case hCloseFirst:
      handler = [this](TComponent* Sender) { upCloseFormsAndDispatch(Sender); };
      break;
    case hPickList:
      handler = [this](TComponent* Sender) { upShowPickListForm(Sender); };
      break;
    case hOwn: {
      const std::map<std::string, TNotifyEvent> own = {
          {"mnuQuit", [this](TComponent* S) { spbExitClick(S); }},
          {"mnuSound",
           [this](TComponent*) {
             TMenuItem* sound = MenuItem("mnuSound");
             sound->SetChecked(!sound->Checked());
             // The choice is stored at once, not at exit as the coach's is; FormCreate reads it
             // back.
             upSetRsc(*dbm_.tblSysRsc, "Play_Sound", "RscData", sound->Checked() ? "Yes" : "No");
             upPlaySound(ProgramSettings().gExeDir + "SOUND/MICROSOF.WAV", TSoundMode::Async);
           }},
          {"mnuDevelopment",
           [this](TComponent*) {
             TMenuItem* development = MenuItem("mnuDevelopment");
             development->SetChecked(!development->Checked());
             // Unchecking the item also hides it, so it can't be switched on again from the menu.
             development->SetVisible(development->Checked());
           }},
          {"mnuCalcBal", [this](TComponent* S) { mnuCalcBalClick(S); }},
          {"mnuPostToGL", [this](TComponent* S) { mnuPostToGLClick(S); }},
          {"mnuContents", [](TComponent*) { Application->HelpContents(); }},
          {"mnuShowCoach", [this](TComponent* S) { mnuShowCoachClick(S); }},
          {"mnuAbout",
           [this](TComponent*) {
             upPlaySound(ProgramSettings().gExeDir + "SOUND/Chimes.wav", TSoundMode::Async);
             auto* about = new TfrmAbout(this, cTranslator);
             about->Show();
           }},
          {"mnuCloseAll", [this](TComponent* S) { mnuCloseAllClick(S); }},
          {"mnuHorizontal", [this](TComponent*) { Tile(tbHorizontal); }},
          {"mnuVertical", [this](TComponent*) { Tile(tbVertical); }},
          {"mnuCascade", [this](TComponent*) { Cascade(); }},
          {"mnuArrangeAll", [this](TComponent*) { ArrangeIcons(); }},
          {"mnuEnableAll", [this](TComponent* S) { mnuEnableAllClick(S); }},
          {"mnuShowAll", [this](TComponent* S) { mnuShowAllClick(S); }},
          {"mnuTextOnly", [this](TComponent* S) { upChangeButtonsDisplay(S); }},
          {"mnuIconOnly", [this](TComponent* S) { upChangeButtonsDisplay(S); }},
          {"mnuBoth", [this](TComponent* S) { upChangeButtonsDisplay(S); }},
      };
      auto found = own.find(name);
      // The menu's own commands pass the gate as the dispatched ones do.
      if (found != own.end()) {
        // The map is local to this call, so the chosen function is copied into the lambda. The
        // gate is asked at each click rather than now, because the rights change with a login or a
        // company switch.
        handler = [this, Item, run = found->second](TComponent* S) {
          if (ufCommandGate(ufCommandRightsItem(Item))) run(S);
        };
      }
      break;
    }
    default:
      break;
  }
  Item->OnClick = handler;
}

TMenuItem* TfrmMain::MenuItem(const std::string& Name) const {
  // Gives nullptr for an unknown name and for a component that is no menu item. Most callers use
  // the result directly, so renaming a row in the table means changing each lookup of it too.
  return dynamic_cast<TMenuItem*>(FindComponent(Name));
}

std::vector<TMenuItem*> TfrmMain::TopLevelItems() const {
  std::vector<TMenuItem*> items;
  for (int i = 0; i < mnuMain->Items()->Count(); ++i) items.push_back(mnuMain->Items()->Items(i));
  return items;
}

// --- Start-up and end -----------------------------------------------------------------

void TfrmMain::FormCreate(TComponent* /*Sender*/) {
  TProgramSettings& settings = ProgramSettings();
  // No rights are held until a login has supplied them.
  settings.gAccessRights.Clear();
  if (!settings.gPasswordRequired) MenuItem("mnuAccessControl")->SetVisible(false);

  cTranslator->SetrLanguage(settings.gLanguage);
  // dictionary_ keeps the data set alive; the translator is handed only a plain pointer to it.
  dictionary_ = DicDbLoader(*dbm_.tblDic)();
  cTranslator->SetrDataSet(dictionary_.get());
  Application->SetHelpFile(settings.gExeDir + "HELP/Norvikhelp.hlp");

  const std::string background = settings.gExeDir + settings.gBmpDir + "bkgrd.bmp";
  QImage picture;
  // A missing or unreadable picture is no error: the window keeps its default background.
  if (MDIArea() != nullptr && picture.load(QString::fromStdString(background))) {
    MDIArea()->setBackground(QBrush(picture));
  }

  upCreateToolBar();

  // Only the exact text "Yes" switches the sound on; an empty or different value leaves it off.
  MenuItem("mnuSound")->SetChecked(Trim(ufGetRsc(*dbm_.tblSysRsc, "Play_Sound", "RscData")) == "Yes");
  if (MenuItem("mnuSound")->Checked()) {
    upPlaySound(settings.gExeDir + "SOUND/MICROSOF.WAV", TSoundMode::Async);
  }
  MenuItem("mnuDevelopment")->SetChecked(false);
  settings.gDeveloperMode = false;

  TMenuItem* coach = MenuItem("mnuShowCoach");
  const TLanguages language = settings.gLanguage;
  // Three languages have the coach item enabled, but in Chinese it starts off whatever is stored:
  // with "Yes" in the row, on is still false and the caption reads "Show Coach".
  if (language == English || language == Taiwanese || language == Chinese) {
    const bool on = Trim(ufGetRsc(*dbm_.tblSysRsc, "ShowCoach", "RscData")) == "Yes" &&
                    language != Chinese;
    coach->SetChecked(on);
    coach->SetCaption(on ? "Hide Coach" : "Show Coach");
  } else {
    coach->SetEnabled(false);
  }
  coachOn_ = coach->Checked();
  // A change of control and a change of form lead to the same method.
  Screen->OnActiveControlChange = [this](TComponent* Sender) { upActiveControlChange(Sender); };
  Screen->OnActiveFormChange = [this](TComponent* Sender) { upActiveControlChange(Sender); };

  upApplyMenuVisibility();
  upDisableMissingCommands();
}

// Shows or hides the items that depend on the country and the company's settings. It can be run
// again after a change of settings, so most items are set both ways. It looks at no rights;
// callers that need them apply them afterwards.
void TfrmMain::upApplyMenuVisibility() {
  const TProgramSettings& s = ProgramSettings();
  const bool taiwan = s.gCountry == kCountryTaiwan;
  auto show = [this](const char* Name, bool Visible) { MenuItem(Name)->SetVisible(Visible); };
  // The check batches, credit and debit memo application and payable
  // selection are opened by their menu items alone, so those items show.
  for (const char* name : {"mnuBatch", "mnuCredit", "mnuDebit", "mnuPayable"}) show(name, true);
  show("mnuCheckManagement", taiwan);
  // Check entry is opened by its menu items alone; its forms serve Taiwan.
  show("mnuCheckEntry", taiwan);
  show("mnuCalCost", s.gCostingMethod == 2 || s.gCostingMethod == 3);
  // New and Delete Company stay in the File menu: without them a second
  // company could not be made or removed from within the program.
  // The snapshot is reached through this item and its button alone: they
  // show once the snapshot window is there.
  const bool snapshot = services_.Forms.Find("frmSnapShot") != nullptr;
  show("mnuSnapshot", snapshot);
  spbSnapShot->SetVisible(snapshot);
  // Outside Taiwan the item is shown only while it is enabled; a disabled one keeps the visibility
  // it had.
  if (taiwan) {
    show("mnuPaidType", false);
  } else if (MenuItem("mnuPaidType")->Enabled()) {
    show("mnuPaidType", true);
  }
  show("mnuClosingDate", taiwan);
  show("mnuAcctRec", !taiwan);
  // Both conditions are needed: tax mode 0 alone does not show the item in the USA.
  show("mnuTaxSet", s.gTaxMode == 0 && s.gCountry != kCountryUSA);
  show("mnuPhyend", s.gInventoryMethod == 1);
  // Hidden under every setting, though their rows stay in the table.
  for (const char* name : {"mnuCurrency", "mnuTRepair"}) {
    show(name, false);
  }
  // Graphs stays shown: it is the only way to the graph catalog.
  // Make AR Deposit stays shown: no other command opens the AR deposits.
  // Maintain > Warehouse stays shown: warehouses are made nowhere else, and a
  // transfer needs two of them.
  // The government invoice numbers are maintained in Taiwan.
  show("mnuIrs", taiwan);
}

void TfrmMain::FormShow(TComponent* /*Sender*/) {
  // The start-up below must run once only, while the window may be shown many times. The flag is
  // set before any work, which also lets the toolbar's resize handler lay out buttons from here
  // on.
  if (shown_) return;
  shown_ = true;
  TProgramSettings& settings = ProgramSettings();
  Application->SetTitle(ufTranslateText("Norvik"));
  upTranslateForm(this);
  // Toolbar and its menu stay shut until spbMainClick opens them, which happens only after the
  // login has passed.
  pnlToolBar->Hide();
  MenuItem("mnuToolBar")->SetEnabled(false);
  settings.gCompanyName = Trim(settings.gCompanyName);
  // The user in force when no password is required.
  settings.gUserId = "100001";
  settings.gUserName = "Manager";

  firstButton_ = 0;
  upArrangeToolBar(nullptr);
  upChangeButtonsDisplay(MenuItem("mnuBoth"));

  if (settings.gPasswordRequired) {
    // Hidden first so that it does not stand over the login or the message.
    if (splash_ != nullptr) splash_->Hide();
    // Without a login the program does not open a company that asks for one.
    if (!services_.LoginUser) MessageDlg(ufTranslateText(kNoLoginMessage), mtError, {mbOK}, 0);
    if (!services_.LoginUser || !services_.LoginUser(*this)) {
      Application->Terminate();
      // Terminate only asks the program to end, so the return is needed to keep the toolbar and
      // forms closed.
      return;
    }
  }
  // Clicking Main in code opens the toolbar and applies the rights of the user now known.
  spbMainClick(spbMain);
  // Repeats the last caption text, because the user name in the caption may have changed with the
  // login.
  upSetCaption(captionText_);
  if (splash_ != nullptr) {
    splash_->Hide();
    splash_->Release();
    // The splash frees itself after Release, so the pointer is dropped at once.
    splash_ = nullptr;
  }
  ReportSettingsWarnings();
  if (settings.gSetupWizardPending) {
    // Cleared before the wizard opens, so the request is used up even if opening it fails.
    settings.gSetupWizardPending = false;
    upShowSetupWizard();
  }
}

// Writes each warning to the trace and then shows them all in one message, a line apiece; without
// warnings nothing appears.
void TfrmMain::ReportSettingsWarnings() {
  const std::vector<std::string>& warnings = dbm_.SettingsReport().Warnings;
  if (warnings.empty()) return;
  std::string text;
  for (const std::string& warning : warnings) {
    upWriteTrace(warning);
    text += (text.empty() ? "" : "\n") + warning;
  }
  MessageDlg(text, mtWarning, {mbOK}, 0);
}

// Asks before leaving. caNone keeps the window open with nothing changed; after a yes the children
// are closed, the coach state is stored and the program is told to end.
void TfrmMain::FormClose(TComponent* /*Sender*/, TCloseAction& Action) {
  if (!ufConfirm(ufTranslateText("Would you like to exit the system now?"))) {
    Action = caNone;
    return;
  }
  mnuCloseAllClick(nullptr);
  // Saved while the data module's table is still there, before the program is told to end.
  upSetRsc(*dbm_.tblSysRsc, "ShowCoach", "RscData", coachOn_ ? "Yes" : "No");
  Application->Terminate();
  Action = caHide;
}

// Asks for a login again where the settings in force require one, then applies the new user's
// rights. A refused login leaves by ELoginRefused, so the lines after the block run only for an
// accepted user or a company without passwords.
void TfrmMain::upReLogin() {
  const bool required = ProgramSettings().gPasswordRequired;
  if (required) {
    if (!services_.LoginUser) MessageDlg(ufTranslateText(kNoLoginMessage), mtError, {mbOK}, 0);
    // Nobody logged in: the program ends, as a Cancel at the first login
    // does. The switch puts the company it was on back first, so the program
    // never goes on, or closes, half-open on the protected company.
    if (!services_.LoginUser || !services_.LoginUser(*this)) {
      if (Application != nullptr) Application->Terminate();
      throw ELoginRefused();
    }
  }
  MenuItem("mnuAccessControl")->SetVisible(required);
  upApplyMenuRights();
}

void TfrmMain::upApplyMenuRights() {
  if (services_.ApplyMenuRights) services_.ApplyMenuRights(*this, ProgramSettings().gAccessRights);
  // The rights show or hide buttons; the layout then places the ones shown.
  upArrangeToolBar(nullptr);
  // Comes last, so that an item the rights have just enabled is disabled again when its command is
  // missing.
  upDisableMissingCommands();
}

// Brings menu and toolbar in line with changed settings. The visibility from the settings goes
// first, so where the rights touch the same item, the rights have the last word.
void TfrmMain::upApplySettings() {
  upApplyMenuVisibility();
  MenuItem("mnuAccessControl")->SetVisible(ProgramSettings().gPasswordRequired);
  upApplyMenuRights();
}

void TfrmMain::spbExitClick(TComponent* /*Sender*/) {
  Close();
}

void TfrmMain::spbMainClick(TComponent* /*Sender*/) {
  mnuCloseAllClick(nullptr);
  pnlToolBar->Show();
  MenuItem("mnuToolBar")->SetEnabled(true);
  upApplyMenuRights();
}

// --- Child-form services --------------------------------------------------------------

std::vector<TForm*> TfrmMain::ChildForms() const {
  std::vector<TForm*> forms;
  for (int i = 0; i < MDIChildCount(); ++i) {
    // A child that is being taken down is no longer a form.
    if (TForm* form = MDIChildren(i)) forms.push_back(form);
  }
  return forms;
}

TForm* TfrmMain::ChildForm(const std::string& FormName) const {
  for (TForm* form : ChildForms()) {
    // Names are compared without regard to case; the first match wins.
    if (SameText(form->Name(), FormName)) return form;
  }
  return nullptr;
}

bool TfrmMain::ufChildFormExists(const std::string& FormName) const {
  for (TForm* form : ChildForms()) {
    // A child with an underscore in its name answers true for whatever name was asked, unless an
    // earlier child has already matched.
    if (form->Name().find('_') != std::string::npos) {
      MessageDlg("For Developer only: Form exist with different name... Check Project Option...",
                 mtInformation, {mbOK}, 0);
      return true;
    }
    if (SameText(form->Name(), FormName)) return true;
  }
  return false;
}

// Brings an open child back to normal size and shows it; a name with no open child does nothing.
void TfrmMain::upShowChildForm(const std::string& FormName) {
  if (TForm* form = ChildForm(FormName)) {
    form->SetWindowState(wsNormal);
    form->Show();
  }
}

void TfrmMain::upRestoreChildForms() {
  for (TForm* form : ChildForms()) form->SetWindowState(wsNormal);
}

void TfrmMain::upShowForm(TForm* Form) {
  // A minimized or maximized form is only put back to normal; Show is called just for one already
  // in that state.
  if (Form->WindowState() != wsNormal) {
    Form->SetWindowState(wsNormal);
  } else {
    Form->Show();
  }
}

// Presses or releases the toolbar button and checks or unchecks the menu item of a form. The two
// searches run in opposite directions: a button fits when its stem is found in the form's mapped
// name, an item when its own name contains the mapped name less its first three letters.
void TfrmMain::upMarkFormButton(const std::string& FormName, bool Down) {
  const std::string mapped = UpperCase(ufMarkName(FormName));
  for (TSpeedButton* button : toolButtons_) {
    if (mapped.find(UpperCase(ufButtonStem(button->Name()))) != std::string::npos) {
      button->SetDown(Down);
      break;
    }
  }
  // If the mapped name is FRMCUSTOMER, the stem is CUSTOMER and mnuCustomer is the first item
  // holding it. A name of three letters or fewer gives an empty stem, which would be found in
  // every name and mark mnuOpenCo, hence the return.
  const std::string stem = mapped.size() > 3 ? mapped.substr(3) : "";
  if (stem.empty()) return;
  for (TMenuItem* entry : TopLevelItems()) {
    // Only the items directly under a menu bar entry are searched; those in submenus, such as
    // mnuCustomerType, are never marked.
    for (int i = 0; i < entry->Count(); ++i) {
      TMenuItem* item = entry->Items(i);
      if (!item->Name().empty() && UpperCase(item->Name()).find(stem) != std::string::npos) {
        item->SetChecked(Down);
        return;
      }
    }
  }
}

void TfrmMain::upChildFormClose(const std::string& FormName) {
  HideCoachWindow();
  const std::vector<TForm*> children = ChildForms();
  // Only the first child in the list is put back to normal, and frmNorvik is exempt.
  if (!children.empty() && children.front()->WindowState() != wsNormal &&
      children.front()->Name() != "frmNorvik") {
    children.front()->SetWindowState(wsNormal);
  }
  upMarkFormButton(FormName, false);
}

void TfrmMain::upSetCaption(const std::string& Text) {
  // Kept so that FormShow can build the caption again with the same text.
  captionText_ = Text;
  const TProgramSettings& s = ProgramSettings();
  // The calendar makes its own day names the program's short day names
  // ("MON"); the caption keeps the plain names.
  TFormatSettings names = s.FormatSettings;
  names.ShortDayNames = DefaultFormatSettings().ShortDayNames;
  names.ShortMonthNames = DefaultFormatSettings().ShortMonthNames;
  std::string caption = "[ " + FormatDateTime("ddd, mmm dd yyyy", Date(), names) + " ] - [ " + s.gUserName +
                        " ] - [ " + s.gCompanyName + " ]";
  // No empty brackets when there is no text to show.
  if (!Trim(Text).empty()) caption += " - [ " + Text + " ]";
  SetCaption(caption);
}

void TfrmMain::upPlaceDialog(TForm* Form, const std::string& /*Position*/) {
  // Dialogs open centred on the main window (on the screen while it is not
  // shown), never at its corner over the menu and toolbar; the form places
  // itself when it shows, at the size it has then.
  Form->SetPosition(Showing() ? poMainFormCenter : poScreenCenter);
}

double TfrmMain::ufScaleForm(TForm* Form, TFontScaling Fonts) {
  return ufScaleFormTo(Form, Screen->Width(), Screen->Height(), Fonts);
}

namespace {

// Value * M / D rounded to the nearest whole number, halves away from zero. With M 800 and D 640,
// 2 gives (1600 + 320) / 640 = 3 and -2 gives -3. The product is formed in 64 bits so that it
// can't overflow; D must be positive.
int MulDiv(int Value, int M, int D) {
  const long long product = static_cast<long long>(Value) * M;
  return static_cast<int>((product + (product >= 0 ? D / 2 : -D / 2)) / D);
}

// The control's font in points, also when it only inherits one.
int PointSize(const TControl& Control) {
  if (Control.Font().Size > 0) return Control.Font().Size;
  return Control.Widget()->font().pointSize();
}

void ScaleFont(TControl& Control, int M, int D) {
  const int size = PointSize(Control);
  // Qt gives -1 as the point size of a font set in pixels; such a font is left unscaled.
  if (size <= 0) return;
  TFont font = Control.Font();
  // At least one point, as a small size scaled down could round to 0, which PointSize reads as an
  // inherited font.
  font.Size = std::max(1, MulDiv(size, M, D));
  Control.SetFont(font);
}

// Every control on Parent, nested ones first (so that each takes its own
// font size before the parent's changes), moved, sized and its font scaled.
void ScaleControls(TControl& Parent, int M, int D, bool Fonts) {
  for (int i = 0; i < Parent.ControlCount(); ++i) {
    TControl& control = *Parent.Controls(i);
    ScaleControls(control, M, D, Fonts);
    control.SetBounds(MulDiv(control.Left(), M, D), MulDiv(control.Top(), M, D),
                      MulDiv(control.Width(), M, D), MulDiv(control.Height(), M, D));
    if (Fonts) ScaleFont(control, M, D);
  }
}

}  // namespace

// Finds the main window among the screen's forms by its type, not its name; nullptr before the
// screen exists or while there is no such window.
TfrmMain* ufMainWindow() {
  if (Screen == nullptr) return nullptr;
  for (int i = 0; i < Screen->FormCount(); ++i) {
    if (auto* main = dynamic_cast<TfrmMain*>(Screen->Forms(i))) return main;
  }
  return nullptr;
}

double ufScaleFormTo(TForm* Form, int ScreenWidth, int ScreenHeight, TFontScaling Fonts) {
  // The forms are laid out for 640 by 480.
  if (ScreenWidth == 640) return 1.0;
  Form->SetHeight(ScreenHeight * Form->Height() / 480);
  Form->SetWidth(ScreenWidth * Form->Width() / 640);
  // Taken after the first resize, so the ratio returned covers only the scaling that follows.
  const int before = Form->Width();
  // The scale stops growing at 1024: a screen 1920 wide uses 1024 / 640 = 1.6, as one 1024 wide
  // does, and one 800 wide uses 1.25.
  const int M = std::min(ScreenWidth, 1024);
  const int D = 640;
  const bool scaleFonts = Fonts == TFontScaling::ScaleFonts;
  ScaleControls(*Form, M, D, scaleFonts);
  // Read before the width is set, so that a change of height caused by the new width does not
  // enter the calculation.
  const int clientHeight = Form->ClientHeight();
  Form->SetClientWidth(MulDiv(Form->ClientWidth(), M, D));
  Form->SetClientHeight(MulDiv(clientHeight, M, D));
  // The form's own font comes after its controls', since those that inherit it would otherwise be
  // scaled from a size already enlarged.
  if (scaleFonts) ScaleFont(*Form, M, D);
  Form->AlignControls();
  return before == 0 ? 1.0 : static_cast<double>(Form->Width()) / before;
}

// The balance from the service, or 0 when there is no service or it throws; a caller can't tell
// these from a true zero.
double TfrmMain::ufTotalBankBalance() {
  if (!services_.GetTotalBankBalance) return 0;
  try {
    return services_.GetTotalBankBalance();
  } catch (...) {
    return 0;
  }
}

bool TfrmMain::CloseChildForm(TForm* Form) {
  // CloseNow may delete the form; the guarded pointer then reads null, and Free is skipped.
  QPointer<TForm> form(Form);
  const TCloseAction action = Form->CloseNow();
  // The form refused to close and stays open; false tells the caller so.
  if (action == caNone) return false;
  // A form that only hides or minimizes on close goes all the same.
  if (!form.isNull()) form->Free();
  return true;
}

bool TfrmMain::CloseChildForms() {
  bool all = true;
  // Closing one form may take others with it.
  std::vector<QPointer<TForm>> children;
  // Guarded pointers are gathered first, so a form deleted along with another is seen as null and
  // passed over.
  for (TForm* child : ChildForms()) children.emplace_back(child);
  for (const QPointer<TForm>& child : children) {
    // A refusal does not stop the loop: the remaining forms are still closed, and the result is
    // false if even one stayed.
    if (!child.isNull() && !CloseChildForm(child)) all = false;
  }
  return all;
}

void TfrmMain::mnuCloseAllClick(TComponent* /*Sender*/) {
  // A form that refuses (its own question answered so) stays open.
  CloseChildForms();
  for (TSpeedButton* button : toolButtons_) button->SetDown(false);
}

}  // namespace norvik
