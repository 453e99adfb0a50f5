/*
 * Builds and runs the Setup dialog, in which program-wide options, document numbering, the login
 * requirement and account defaults are edited. The constructor creates the pages, controls and
 * tables, FormCreate loads the values, and upShowSetup narrows the pages to one menu's group
 * before the dialog is shown. Edits stay in the controls until OK, which collects them as name,
 * field and text rows, writes them, saves the next numbers and then reloads the program settings
 * from the stored rows. The number fields depend on parallel lists built in the constructor, so
 * their order must stay in step. Closing is refused unless upFinish has run, which happens after
 * OK succeeds or Cancel is confirmed.
 */
#include "shell/setup_form.h"

#include "common/forms/db_grid_cell.h"
#include "common/forms/dictionary.h"
#include "common/forms/grid_lookup_combo.h"
#include "common/forms/message_helpers.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "engine/query/dataset/database.h"
#include "engine/query/dataset/program_table.h"
#include "engine/query/dataset/session.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/menus.h"
#include "common/forms/settings_lists.h"
#include "common/text_helpers.h"
#include "common/forms/lookup_combo.h"
#include "common/forms/lookup_width.h"
#include "common/rights.h"
#include "shell/company_settings.h"
#include "shell/company_switch.h"
#include "shell/data_module.h"
#include "shell/main_window.h"
#include "shell/splash_form.h"
#include "shell/users_password.h"
#include "shell/users_table.h"

namespace norvik {

namespace {

// The groups decide which pages stay visible together: upPrepareSetup hides the pages whose group
// differs from that of the chosen menu.
enum class TGroup { General, Forms, COA };

// Name must equal the text passed to Page(), which finds sheets by it. A HelpContext of 0 means
// the page has no help topic, and btnHelpClick then does nothing.
struct TPageRow {
  std::string_view Name;
  std::string_view Caption;
  TGroup Group;
  int HelpContext;
};

// In page order; the index counts hidden pages too.
constexpr std::array<TPageRow, TfrmSetup::kPageCount> kPages = {{
    {"tsGeneral", "General", TGroup::General, 1609},
    {"tsPQ", "Quotation", TGroup::Forms, 1618},
    {"tsInvoice", "Invoice", TGroup::Forms, 1603},
    {"tsReceive", "Receive", TGroup::Forms, 1606},
    {"tsPO", "Purchase Order", TGroup::Forms, 1619},
    {"tsDeposit", "Deposit Slip", TGroup::Forms, 1620},
    {"tsJournal", "Journal", TGroup::Forms, 1621},
    {"tsCheck", "Check", TGroup::Forms, 1607},
    {"tsStatement", "Statement", TGroup::Forms, 1608},
    {"tsPassword", "Password", TGroup::General, 1610},
    {"tsGLAcct", "Chart of Accounts", TGroup::COA, 1622},
    {"tsOtherAcct", "Inventory", TGroup::COA, 0},
    {"tsPaymentAdjust", "Payment Adjust", TGroup::COA, 1625},
    {"tsCheckManagement", "Check Management", TGroup::COA, 1624},
    {"tsInventoryCategory", "Inventory Category", TGroup::COA, 1623},
    {"tsSO", "Sales Order", TGroup::Forms, 1631},
    {"tsLend", "Lend", TGroup::Forms, 1627},
    {"tsRLend", "Return Lend", TGroup::Forms, 1628},
    {"tsBorrow", "Borrow", TGroup::Forms, 1629},
    {"tsRBorrow", "Return Borrow", TGroup::Forms, 1630},
    {"tsVoucher", "Voucher", TGroup::Forms, 1632},
}};

// FirstPage has to name a page of the same Group, because upPrepareSetup activates it right after
// hiding the pages of the other groups.
struct TMenuRow {
  std::string_view Menu;
  std::string_view Caption;
  TGroup Group;
  std::string_view FirstPage;
};
constexpr std::array<TMenuRow, 3> kMenus = {{
    {"mnuGeneralSetup", "General Setup", TGroup::General, "tsGeneral"},
    {"mnuFormSetup", "Forms Setup", TGroup::Forms, "tsPQ"},
    {"mnuCOASetup", "Chart of Accounts Setup", TGroup::COA, "tsGLAcct"},
}};

// The stored word for plain running numbers. At load, whatever differs from it, a missing value
// included, selects "Date + Sequential", so this text must match what upCollectRows writes.
constexpr std::string_view kSequential = "Sequential";
// Eight optional digits, blank as the placeholder.
constexpr const char* kNextNoMask = "99999999;1; ";

// The caption column of the General page: wide enough for its longest
// caption, "Fiscal Year Starting Month".
constexpr int kGeneralCaptionWidth = 170;

// Creates an edit with its caption to the left and returns the edit. The label is named "lbl" plus
// the edit's name, which is how upShowWithLabel finds it later. The edit starts 5 past the
// caption: Left 8 with a caption width of 170 puts it at 183, and with the default 110 at 123.
TEdit* NewEdit(TfrmSetup* Form, TControl* Parent, std::string_view Name, int Left, int Top,
               const std::string& Caption, int CaptionWidth = 110) {
  TLabel* label = MakeControl<TLabel>(Form, Parent, "lbl" + std::string(Name), Left, Top + 3, CaptionWidth, 17);
  label->SetCaption(Caption);
  return MakeControl<TEdit>(Form, Parent, Name, Left + CaptionWidth + 5, Top, 120, 21);
}

}  // namespace

// Reads the page index that stands before the first \x02, provided the form's name occurs
// somewhere in the text. With "6\x02frmSetup" and the name "frmSetup" the result is 6; a text for
// another form, or one without a number in front, gives no page. The index is not range-checked
// here; FormActivate does that.
std::optional<int> ufDrillDownPage(std::string_view DrillDown, std::string_view FormName) {
  if (FormName.empty() || DrillDown.find(FormName) == std::string_view::npos) return std::nullopt;
  const std::string index = Trim(DrillDown.substr(0, DrillDown.find('\x02')));
  int page = 0;
  if (index.empty() || !TryStrToInt(index, page)) return std::nullopt;
  return page;
}

// One row per numbered document family: its page, the radio group's name, caption, the name of the
// Next No. box, and its counters. The radio group's name is also the name under which the choice
// is stored, so renaming it would lose the saved setting. The list is built on the first call and
// shared afterwards, so references into it stay valid.
const std::vector<TNumberingRow>& NumberingRows() {
  static const std::vector<TNumberingRow> rows = {
      {"tsPQ", "PQNo", "Quotation No.", "grbNext_PQ_NO", {"PQ_NO"}},
      {"tsInvoice", "InvoiceNo", "Invoice No./Credit Memo No.", "grbNext_INVO_NO",
       {"INVO_NO", "CREDIT_NO"}},
      {"tsReceive", "ReceiveNo", "Receive No./Debit Memo No./Ref. No.", "grbNext_RECE_NO",
       {"RECE_NO", "DEBIT_NO", "REF_NO"}},
      {"tsPO", "PONo", "Purchase Order No.", "grbNext_PO_NO", {"PO_NO"}},
      {"tsDeposit", "DepositNo", "Deposit No./Withdraw No.", "grbNext_TRAN_NO", {"TRAN_NO"}},
      {"tsJournal", "JournalNo", "Journal No.", "grbNext_JOUR_NO", {"JOUR_NO"}},
      {"tsSO", "SONo", "Sale Order No.", "grbNext_SO_NO", {"SO_NO"}},
      {"tsLend", "LendNo", "Lend No.", "grbNext_Lend_NO", {"LEND_NO"}},
      {"tsRLend", "RLendNo", "Return Lending No.", "grbNext_RLend_NO", {"RLEND_NO"}},
      {"tsBorrow", "BorrowNo", "Borrow No.", "grbNext_Borrow_NO", {"BORROW_NO"}},
      {"tsRBorrow", "RBorrowNo", "Return Borrowing No.", "grbNext_RBorrow_NO", {"RBORROW_NO"}},
  };
  return rows;
}

// Creates controls and tables but loads no values; that waits for FormCreate. The order matters:
// sheets come first because the later steps look them up by name to use as parents.
TfrmSetup::TfrmSetup(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmSetup");
  SetCaption("Setup");
  SetBorderStyle(bsDialog);
  PageControlSetup = MakeControl<TPageControl>(this, this, "PageControlSetup", 0, 0, 630, kPagesHeight);
  PageControlSetup->SetMultiLine(true);
  PageControlSetup->SetHotTrack(true);
  for (int i = 0; i < kPageCount; ++i) {
    auto* page = new TTabSheet(this);
    page->SetName(std::string(kPages[i].Name));
    page->SetCaption(std::string(kPages[i].Caption));
    page->SetHelpContext(kPages[i].HelpContext);
    // Attaching the sheets in loop order makes the page control's index equal the index in kPages,
    // which FormActivate and upPrepareSetup count on.
    page->SetPageControl(PageControlSetup);
    Pages[i] = page;
  }
  // These lookups work only after the loop above has filled Pages; before that Page() would return
  // null.
  tsGeneral = Page("tsGeneral");
  tsPassword = Page("tsPassword");
  tsGLAcct = Page("tsGLAcct");
  tsPaymentAdjust = Page("tsPaymentAdjust");
  tsVoucher = Page("tsVoucher");
  PageControlSetup->OnChanging = Handler(this, &TfrmSetup::PageControlSetupChanging);

  BuildGeneralControls();
  PasswordRequired =
      MakeControl<TRadioGroup>(this, tsPassword, "PasswordRequired", 8, 8, 200, 60);
  PasswordRequired->SetCaption("Password Required");
  PasswordRequired->Items().Assign({"Y&es", "N&o"});
  PasswordRequired->OnClick = Handler(this, &TfrmSetup::PasswordRequiredExit);
  grbPassword = MakeControl<TGroupBox>(this, tsPassword, "grbPassword", 8, 76, 260, 80);
  grbPassword->SetCaption("Password");
  Password1 = NewEdit(this, grbPassword, "Password1", 8, 20, "Password");
  Password2 = NewEdit(this, grbPassword, "Password2", 8, 48, "Confirm Password");
  Password1->SetPasswordChar('*');
  Password2->SetPasswordChar('*');
  Password2->OnExit = Handler(this, &TfrmSetup::Password2Exit);

  // Fills two sets of parallel lists. NumberingGroups and NextGroups have one entry per row, while
  // NextEdits and NextKeys have one per counter, running on across rows: PQ_NO is 0, INVO_NO 1,
  // CREDIT_NO 2, RECE_NO 3.
  for (std::size_t row = 0; row < NumberingRows().size(); ++row) {
    const TNumberingRow& n = NumberingRows()[row];
    TTabSheet* page = Page(n.Page);
    auto* group = MakeControl<TRadioGroup>(this, page, n.Group, 8, 8, 250, 60);
    group->SetCaption(std::string(n.Caption));
    group->Items().Assign({"Sequential", "Date + Sequential"});
    // The row number is captured by value, since the loop variable is gone by the time the user
    // clicks.
    group->OnClick = [this, row](TComponent*) { NumberingClick(static_cast<int>(row)); };
    NumberingGroups.push_back(group);
    // The box grows by 28 for each counter: one counter gives a height of 58, the three of the
    // Receive page give 114. The edits inside are stepped by the same 28.
    auto* next = MakeControl<TGroupBox>(this, page, n.NextGroup, 8, 76, 250,
                                        30 + 28 * static_cast<int>(n.Counters.size()));
    next->SetCaption("Next No.");
    NextGroups.push_back(next);
    for (std::size_t c = 0; c < n.Counters.size(); ++c) {
      auto* edit = MakeControl<TEdit>(this, next, "edtNext_" + std::string(n.Counters[c]), 8,
                                      20 + 28 * static_cast<int>(c), 120, 21);
      edit->SetMaxLength(8);
      edit->SetEditMask(kNextNoMask);
      // Taken before the push, so it is the position this edit is about to get. The exit handler
      // uses it to reach the edit's loaded and shown numbers.
      const int index = static_cast<int>(NextEdits.size());
      edit->OnExit = [this, index](TComponent*) { upCheckNextNo(index); };
      NextEdits.push_back(edit);
      NextKeys.emplace_back(n.Counters[c]);
    }
  }

  btnOK = MakeControl<TButton>(this, this, "btnOK", 370, kButtonTop, 75, 25,
                               Handler(this, &TfrmSetup::btnOKClick));
  btnOK->SetCaption("&OK");
  btnCancel = MakeControl<TButton>(this, this, "btnCancel", 455, kButtonTop, 75, 25,
                                   Handler(this, &TfrmSetup::btnCancelClick));
  btnCancel->SetCaption("&Cancel");
  // Esc is Cancel, with its question.
  btnCancel->SetCancel(true);
  btnHelp = MakeControl<TButton>(this, this, "btnHelp", 540, kButtonTop, 75, 25,
                                 Handler(this, &TfrmSetup::btnHelpClick));
  btnHelp->SetCaption("&Help");

  tblRsc = NewTable(this, "tblRsc", kCompanyDatabase, "SYSRSC.DB");
  tblRsc->SetIndexName("byRscName");
  tblID = NewTable(this, "tblID", kIdDatabaseName, "ID.DB");
  tblUsers = NewTable(this, "tblUsers", kSysDataDatabase, "Users.db");
  tblCompany = NewTable(this, "tblCompany", kSysDataDatabase, "COMPANY.DB");
  tblJourHd = NewTable(this, "tblJourHd", kCompanyDatabase, "JOURHD.DB");
  tblJourDt = NewTable(this, "tblJourDt", kCompanyDatabase, "JOURDT.DB");
  tblAdjust = NewTable(this, "tblAdjust", kCompanyDatabase, "ADJUST.DB");
  tblInvoHd = NewTable(this, "tblInvoHd", kCompanyDatabase, "INVOHD.DB");
  tblInventory = NewTable(this, "tblInventory", kCompanyDatabase, "INVENTOR.DB");
  BuildPrintingControls();
  BuildAccountControls();

  SetKeyPreview(true);
  OnCreate = Handler(this, &TfrmSetup::FormCreate);
  OnShow = Handler(this, &TfrmSetup::FormShow);
  OnActivate = Handler(this, &TfrmSetup::FormActivate);
  OnClose = Handler(this, &TfrmSetup::FormClose);
  OnKeyDown = Handler(this, &TfrmSetup::FormKeyDown);
  OnKeyPress = Handler(this, &TfrmSetup::FormKeyPress);
  OnKeyUp = Handler(this, &TfrmSetup::FormKeyUp);
}

TfrmSetup::~TfrmSetup() = default;

// Finds a sheet by its name, exactly as written in kPages, and gives null when none matches.
// Callers in this form pass names from the fixed tables and use the result without testing it, so
// a renamed page must be changed in those tables too.
TTabSheet* TfrmSetup::Page(std::string_view Name) const {
  for (TTabSheet* page : Pages) {
    if (page != nullptr && page->Name() == Name) return page;
  }
  return nullptr;
}

// Besides the General page this builds the tax and charge edits of the Invoice and Receive pages,
// so those sheets must exist already.
void TfrmSetup::BuildGeneralControls() {
  constexpr int w = kGeneralCaptionWidth;
  edtFOB = NewEdit(this, tsGeneral, "edtFOB", 8, 8, "FOB", w);
  edtFOB->SetMaxLength(30);
  FiscalYearStartingMonth =
      NewEdit(this, tsGeneral, "FiscalYearStartingMonth", 8, 36, "Fiscal Year Starting Month", w);
  // Checked on each change of the text rather than on leaving the field, so a wrong character is
  // answered at once and the field falls back to month 1.
  FiscalYearStartingMonth->OnChange = [this](TComponent*) {
    upCheckTypedNumber(FiscalYearStartingMonth, TTypedNumber::Digits, "1");
  };
  auto* dateLabel = MakeControl<TLabel>(this, tsGeneral, "lblDateFormat", 8, 67, w, 17);
  dateLabel->SetCaption("Date Format");
  DateFormat = MakeControl<TComboBox>(this, tsGeneral, "DateFormat", 8 + w + 5, 64, 150, 21);
  DateFormat->SetStyle(csDropDownList);
  edtDecimalUP = NewEdit(this, tsGeneral, "edtDecimalUP", 8, 92, "Unit Price/Unit Cost", w);
  edtDecimalUP->OnChange = [this](TComponent*) {
    upCheckTypedNumber(edtDecimalUP, TTypedNumber::Digits, "0");
  };
  edtDecimal = NewEdit(this, tsGeneral, "edtDecimal", 8, 120, "Quantity", w);
  edtDecimal->OnChange = [this](TComponent*) {
    upCheckTypedNumber(edtDecimal, TTypedNumber::Digits, "0");
  };
  auto* costLabel = MakeControl<TLabel>(this, tsGeneral, "lblCostingMethod", 8, 151, w, 17);
  costLabel->SetCaption("Costing Method");
  cboCostingMethod = MakeControl<TComboBox>(this, tsGeneral, "cboCostingMethod", 8 + w + 5, 148, 150, 21);
  cboCostingMethod->SetStyle(csDropDownList);

  chkMultiplePriceLevel = MakeControl<TCheckBox>(this, tsGeneral, "chkMultiplePriceLevel", 340, 8,
                                                 250, 21,
                                                 Handler(this, &TfrmSetup::chkMultiplePriceLevelClick));
  chkMultiplePriceLevel->SetCaption("Use Multiple Price Level");
  grbPrice_Level = MakeControl<TGroupBox>(this, tsGeneral, "grbPrice_Level", 340, 34, 270, 170);
  grbPrice_Level->SetCaption("Price Level");
  // The letter is derived from the index: i = 1 gives edtPriceB with the caption "Price B" at top
  // 48. The index is also the position in TPriceNames when the names are loaded and saved.
  for (std::size_t i = 0; i < edtPrice.size(); ++i) {
    edtPrice[i] = NewEdit(this, grbPrice_Level,
                          "edtPrice" + std::string(1, static_cast<char>('A' + i)), 8,
                          20 + static_cast<int>(i) * 28,
                          "Price " + std::string(1, static_cast<char>('A' + i)));
    edtPrice[i]->SetMaxLength(20);
  }
  // This box, the warehouse box and the default warehouse group start hidden, yet upLoadGeneral
  // still fills them and upCollectRows still writes them. Dropping the load would make the next OK
  // overwrite the stored values with unchecked or empty ones.
  chkMultipleCurrency =
      MakeControl<TCheckBox>(this, tsGeneral, "chkMultipleCurrency", 340, 210, 250, 21);
  chkMultipleCurrency->SetCaption("Use Multiple Currency");
  chkMultipleCurrency->SetVisible(false);
  chkMultipleWarehouse =
      MakeControl<TCheckBox>(this, tsGeneral, "chkMultipleWarehouse", 340, 236, 250, 21);
  chkMultipleWarehouse->SetCaption("Use Multiple Warehouse");
  chkMultipleWarehouse->SetVisible(false);
  grbDefaultWarehouse =
      MakeControl<TGroupBox>(this, tsGeneral, "grbDefaultWarehouse", 340, 262, 250, 50);
  grbDefaultWarehouse->SetCaption("Default Warehouse");
  grbDefaultWarehouse->SetVisible(false);
  tblWhhdLookup = NewTable(this, "tblWhhdLookup", kCompanyDatabase, "WHHD.DB");
  tblWhhdLookup->SetIndexName("byWH_NO");
  srcWHHD = new TDataSource(this);
  srcWHHD->SetName("srcWHHD");
  srcWHHD->SetDataSet(tblWhhdLookup);
  cboDefaultWarehouse =
      MakeControl<TDBLookupComboPlus>(this, grbDefaultWarehouse, "cboDefaultWarehouse", 8, 20,
                                      200, 21);
  // The combo works with the warehouse number, while the setting holds the record's WHHD_ID.
  // upLoadDefaultWarehouse and ufDefaultWarehouseId translate between the two.
  cboDefaultWarehouse->SetLookupSource(srcWHHD);
  cboDefaultWarehouse->SetLookupIndex("byWH_NO");
  cboDefaultWarehouse->SetLookupField("WH_NO");
  cboDefaultWarehouse->SetLookupDisplay("WH_NO;WH_DESC");

  TTabSheet* invoice = Page("tsInvoice");
  TTabSheet* receive = Page("tsReceive");
  SaleTax = NewEdit(this, invoice, "SaleTax", 8, 170, "Sale Tax");
  SaleTax->OnChange = [this](TComponent*) {
    upCheckTypedNumber(SaleTax, TTypedNumber::Rate, "0");
  };
  SaleTax->OnExit = Handler(this, &TfrmSetup::SaleTaxExit);
  RetentionTax = NewEdit(this, invoice, "RetentionTax", 8, 198, "Retention Tax");
  RetentionTax->OnChange = [this](TComponent*) {
    upCheckTypedNumber(RetentionTax, TTypedNumber::Rate, "0");
  };
  RetentionTax->OnExit = Handler(this, &TfrmSetup::RetentionTaxExit);
  // Shares its place with RetentionTax. FormCreate shows the retention edit only in retention mode
  // and this one only outside it, so the two are not visible together.
  InvoiceMiscCharge = NewEdit(this, invoice, "InvoiceMiscCharge", 8, 198, "Misc. Charge");
  InvoiceMiscCharge->SetMaxLength(14);
  PurchaseTax = NewEdit(this, receive, "PurchaseTax", 8, 200, "PurchaseTax");
  ReceiveMiscCharge = NewEdit(this, receive, "ReceiveMiscCharge", 8, 228, "Misc. Charge");
  ReceiveMiscCharge->SetMaxLength(14);
}

// Shows or hides a control along with its caption. Without a LabelName the label is looked up as
// "lbl" plus the control's name, the naming NewEdit uses; if no such label exists, only the
// control changes.
void TfrmSetup::upShowWithLabel(TControl* Control, bool Visible, std::string_view LabelName) {
  Control->SetVisible(Visible);
  const std::string name = LabelName.empty() ? "lbl" + Control->Name() : std::string(LabelName);
  if (auto* label = dynamic_cast<TControl*>(FindComponent(name))) {
    label->SetVisible(Visible);
  }
}

// Leaves valid text alone; otherwise tells the user and puts Reset in place of the whole text, not
// just the last character. Reset must itself pass the check for Kind, because setting the text may
// raise OnChange again.
void TfrmSetup::upCheckTypedNumber(TEdit* Edit, TTypedNumber Kind, const std::string& Reset) {
  const std::string text = Edit->Text();
  if (Kind == TTypedNumber::Digits ? ufIsDigits(text) : ufIsNumeric(text)) return;
  ufInform(ufTranslateText("Please enter a number."));
  Edit->SetText(Reset);
}

// Hiding the group does not clear the price names; upCollectRows saves them whether the box is
// checked or not.
void TfrmSetup::chkMultiplePriceLevelClick(TComponent*) {
  grbPrice_Level->SetVisible(chkMultiplePriceLevel->Checked());
}

// The costing method may be changed only while there are no adjustments and no invoice headers.
// The second table is not looked at when the first already has a record.
bool TfrmSetup::ufCostingChangeable() {
  auto empty = [](TCTable& Table) {
    // A table that was already open is left open, though its cursor now stands on the first
    // record; one opened just for this test is closed again.
    const bool wasOpen = Table.Active();
    if (!wasOpen) Table.Open();
    Table.First();
    const bool none = Table.Eof();
    if (!wasOpen) Table.Close();
    return none;
  };
  return empty(*tblAdjust) && empty(*tblInvoHd);
}

// Takes most values from the program settings in memory, and the FOB text, the date format and the
// price names from the resource table. The tables behind the combos and ufCostingChangeable must
// be reachable when it runs.
void TfrmSetup::upLoadGeneral() {
  const TProgramSettings& settings = ProgramSettings();
  FiscalYearStartingMonth->SetText(std::to_string(settings.gFiscalYearStartingMonth));
  edtDecimalUP->SetText(std::to_string(settings.gDecimalUP));
  edtDecimal->SetText(std::to_string(settings.gDecimal));
  edtFOB->SetText(ufGetRsc(*tblRsc, "FOB", "RscMemo"));

  // The list has to be filled before an index can be selected in it. An empty or non-numeric
  // stored format selects entry 0, and a negative number leaves the selection as the list loading
  // set it.
  upLoadRscComboBox(*DateFormat, *tblRsc, "DateFormatList", "RscMemo", false);
  int dateFormat = 0;
  const std::string storedFormat = Trim(ufGetRsc(*tblRsc, "DateFormat", "RscData"));
  if (!storedFormat.empty() && !TryStrToInt(storedFormat, dateFormat)) dateFormat = 0;
  if (dateFormat > -1) DateFormat->SetItemIndex(dateFormat);
  upLoadRscComboBox(*cboCostingMethod, *tblRsc, "CostingMethodList", "RscMemo", false);
  cboCostingMethod->SetItemIndex(settings.gCostingMethod);
  // Disabling only blocks the user. The selected method is still read by upCollectRows, so OK
  // writes the same value back.
  cboCostingMethod->SetEnabled(ufCostingChangeable());

  const TPriceNames names = ufPriceNamesFromDesc(ufGetRsc(*tblRsc, "Price_Desc", "RscMemo"));
  for (std::size_t i = 0; i < names.size(); ++i) edtPrice[i]->SetText(names[i]);
  chkMultipleCurrency->SetChecked(settings.gMultipleCurrency);
  chkMultipleWarehouse->SetChecked(settings.gMultipleWarehouse);
  upLoadDefaultWarehouse();
  chkMultiplePriceLevel->SetChecked(settings.gMultiplePriceLevel);
  grbPrice_Level->SetVisible(settings.gMultiplePriceLevel);

  SaleTax->SetText(FloatToStr(settings.gSaleTax, DefaultFormatSettings()));
  RetentionTax->SetText(FloatToStr(settings.gRetentionTax, DefaultFormatSettings()));
  PurchaseTax->SetText(FloatToStr(settings.gPurchaseTax, DefaultFormatSettings()));
  InvoiceMiscCharge->SetText(settings.gInvoiceMiscCharge);
  ReceiveMiscCharge->SetText(settings.gReceiveMiscCharge);
  // Item 0 is Yes and item 1 is No; the click handler, upCollectRows and btnOKClick all test for
  // 0.
  PasswordRequired->SetItemIndex(settings.gPasswordRequired ? 0 : 1);
  // Only a user who may control access changes the requirement once it is on.
  PasswordRequired->SetEnabled(!settings.gPasswordRequired || ufCommandAllowed("mnuAccessControl"));
  // Someone who may not change the requirement does not get the password fields either.
  grbPassword->SetVisible(PasswordRequired->Enabled());
}

// Turns the stored WHHD_ID into the warehouse number the combo displays, by scanning the lookup
// table. A blank setting, or an ID no longer in the table, leaves the combo empty.
void TfrmSetup::upLoadDefaultWarehouse() {
  if (!tblWhhdLookup->Active()) tblWhhdLookup->Open();
  upSetLookupDropDownWidth(this, cboDefaultWarehouse);
  std::string warehouse;
  const std::string id = ProgramSettings().gDefaultWarehouse;
  if (!Trim(id).empty()) {
    for (tblWhhdLookup->First(); !tblWhhdLookup->Eof(); tblWhhdLookup->Next()) {
      if (tblWhhdLookup->FieldByName("WHHD_ID")->AsString() == id) {
        warehouse = tblWhhdLookup->FieldByName("WH_NO")->AsString();
        break;
      }
    }
  }
  cboDefaultWarehouse->SetValue(warehouse);
}

// The way back from the displayed number to the WHHD_ID that is stored. Numbers are compared
// trimmed and without regard to case. An empty combo, a closed table or an unknown number gives an
// empty ID, which upCollectRows then stores. The scan moves the lookup table's cursor.
std::string TfrmSetup::ufDefaultWarehouseId() const {
  const std::string warehouse = Trim(cboDefaultWarehouse->Value());
  if (warehouse.empty() || !tblWhhdLookup->Active()) return {};
  for (tblWhhdLookup->First(); !tblWhhdLookup->Eof(); tblWhhdLookup->Next()) {
    if (SameText(Trim(tblWhhdLookup->FieldByName("WH_NO")->AsString()), warehouse)) {
      return tblWhhdLookup->FieldByName("WHHD_ID")->AsString();
    }
  }
  return {};
}

// Decides which fields apply, translates the form, then loads the values. Translation runs before
// the load, so the loaded texts do not go through it.
void TfrmSetup::FormCreate(TComponent*) {
  const TProgramSettings& settings = ProgramSettings();
  if (TfrmMain* main = ufMainWindow()) {
    main->upPlaceDialog(this, main->ActiveMDIChild() == nullptr ? "Center" : "Left");
  }
  // The voucher settings are never edited here; they are kept as loaded.
  tsVoucher->SetTabVisible(false);
  // With gTaxMode 0, country 19 shows the sale and purchase tax but neither misc. charge; country
  // 15 shows the taxes and keeps the receive charge; other countries show no tax fields. With a
  // non-zero gTaxMode the taxes are shown for any country.
  const bool chileNoTax = settings.gTaxMode == 0 && settings.gCountry == 19;
  const bool taxShown = settings.gTaxMode != 0 || settings.gCountry == 15 || settings.gCountry == 19;
  upShowWithLabel(RetentionTax, settings.gRetentionTaxMode);
  upShowWithLabel(InvoiceMiscCharge, !settings.gRetentionTaxMode && !chileNoTax);
  upShowWithLabel(ReceiveMiscCharge, !chileNoTax);
  upShowWithLabel(SaleTax, taxShown);
  upShowWithLabel(PurchaseTax, taxShown);
  upTranslateForm(this);
  PageControlSetup->SetActivePage(tsGeneral);

  // The settings load behind a progress window and the busy cursor; both go
  // also when loading fails.
  TBusyCursor busy;
  std::unique_ptr<TfrmSplash> splash(new TfrmSplash(nullptr));
  splash->ProgressBar->SetStep(1);
  // Five steps, one after each load stage below. A stage added or removed needs this maximum
  // changed with it.
  splash->ProgressBar->SetMax(5);
  splash->Show();
  splash->Repaint();
  upLoadAccounts();
  splash->ProgressBar->StepIt();
  upLoadGeneral();
  splash->ProgressBar->StepIt();
  upLoadPrinting();
  splash->ProgressBar->StepIt();

  for (std::size_t row = 0; row < NumberingRows().size(); ++row) {
    const std::string stored = ufGetRsc(*tblRsc, NumberingRows()[row].Group, "RscData");
    NumberingGroups[row]->SetItemIndex(stored == kSequential ? 0 : 1);
    // Called directly so that the Next No. box is right for the loaded choice, even if setting the
    // index raises no click.
    NumberingClick(static_cast<int>(row));
  }
  splash->ProgressBar->StepIt();
  // The result is read by the same index as NextKeys and NextEdits, so it must hold one entry per
  // key, in key order, also for keys that were not found.
  loadedNumbers_ = ufLoadNextNumbers(*tblID, NextKeys);
  shownNumbers_.clear();
  for (std::size_t i = 0; i < NextEdits.size(); ++i) {
    NextEdits[i]->SetText(loadedNumbers_[i].Loaded);
    // A number the mask cannot hold (longer than eight digits, letters) shows
    // cut; what was shown is what "unchanged" means for this edit.
    shownNumbers_.push_back(ufNextNoTyped(static_cast<int>(i)));
    if (!loadedNumbers_[i].Found && settings.gDeveloperMode) {
      ufInform("For Developer Only: " + NextKeys[i] + " is not found in table ID.");
    }
  }
  splash->ProgressBar->StepIt();
  splash->Hide();
}

// The client width is set before the tabs are measured, because it can decide how many rows they
// wrap into.
void TfrmSetup::FormShow(TComponent*) {
  dbgrdGlCat->upSetupGrid();
  SetClientWidth(630);
  upFitTabRows();
}

void TfrmSetup::upFitTabRows() {
  // Tabs wrapped into further rows make the page control taller by as much,
  // so every page keeps its room, and the buttons and the dialog follow.
  TPageTabBar* bar = PageControlSetup->TabBar();
  const int rows = bar->RowCount();
  // One row's height times the rows beyond the first: a bar 60 high with 3 rows gives 60 / 3 * 2 =
  // 40 extra. A single row, or none, adds nothing, which also keeps the division away from zero.
  const int extra = rows > 1 ? bar->sizeHint().height() / rows * (rows - 1) : 0;
  PageControlSetup->SetHeight(kPagesHeight + extra);
  // btnBack is looked up by name and may be absent, hence the null test in the loop.
  for (TButton* button : {btnOK, btnCancel, btnHelp, dynamic_cast<TButton*>(FindComponent("btnBack"))}) {
    if (button != nullptr) button->SetTop(kButtonTop + extra);
  }
  SetClientHeight(kButtonTop + extra + btnOK->Height() + 8);
}

void TfrmSetup::FormKeyDown(TComponent*, Word& Key, TShiftState) {
  // The floating account combo keeps its arrows for its list.
  if (ActiveControl() == dbcboPlusACCT_NO()) return;
  upArrowAsTab(this, Key);
}

// Makes Enter move through the form. The tests run from the special to the general: account combo,
// grid, button, and otherwise the next control. Clearing Key keeps the focused control from
// handling the Enter as well.
void TfrmSetup::FormKeyPress(TComponent*, char& Key) {
  if (Key != '\r') return;
  TControl* active = ActiveControl();
  Key = 0;
  // The null test keeps a missing active control from comparing equal to a combo that does not
  // exist.
  if (active != nullptr && active == dbcboPlusACCT_NO()) {
    // The chosen account is in; the grid takes the Enter and moves on.
    upNextGridColumn();
    return;
  }
  if (auto* grid = dynamic_cast<TDBGrid*>(active)) {
    const int columns = static_cast<int>(grid->VisibleColumns().size());
    // Wraps from the last visible column to the first: with 4 columns, index 3 goes to (3 + 1) % 4
    // = 0. The column test prevents a division by zero.
    if (columns > 0) grid->SetSelectedIndex((grid->SelectedIndex() + 1) % columns);
    return;
  }
  // A focused button is pressed by Enter, as a dialog's buttons are.
  if (auto* button = dynamic_cast<TButton*>(active)) {
    button->Click();
    return;
  }
  SelectNext(active, true, true);
}

void TfrmSetup::FormKeyUp(TComponent*, Word& Key, TShiftState) {
  if (TfrmMain* main = ufMainWindow()) main->upCoachKeyUp(Key);
}

// The mask shows unfilled positions as blanks, and these can also sit between digits. Removing
// them all turns "12 45   " into "1245".
std::string TfrmSetup::ufNextNoTyped(int Edit) const {
  return ufRemoveChars(Trim(NextEdits[static_cast<std::size_t>(Edit)]->Text()), " ");
}

// Returns the full loaded number when the edit still reads as it did after loading. If
// "1234567890" was loaded and shows as "12345678", an untouched edit saves "1234567890" and not
// the cut text.
std::string TfrmSetup::ufNextNoToSave(int Edit) const {
  const auto i = static_cast<std::size_t>(Edit);
  const std::string typed = ufNextNoTyped(Edit);
  return typed == shownNumbers_[i] ? loadedNumbers_[i].Loaded : typed;
}

// Runs when a Next No. edit is left. A changed number needs the user's consent, and a refusal puts
// the loaded number back. The text is rewritten in either case, which closes gaps between typed
// digits. A counter not found in the ID table is neither questioned nor rewritten.
void TfrmSetup::upCheckNextNo(int Edit) {
  TEdit* edit = NextEdits[static_cast<std::size_t>(Edit)];
  const TNextNumber& loaded = loadedNumbers_[static_cast<std::size_t>(Edit)];
  std::string result = ufNextNoTyped(Edit);
  if (!loaded.Found) return;
  // Compared with the number shown at load, so an edit left alone asks nothing
  // even when another workstation drew numbers meanwhile.
  if (result != shownNumbers_[static_cast<std::size_t>(Edit)] &&
      !ufConfirm(ufTranslateText("Changing of Next No. may result in duplication.") + "\r" +
                 ufTranslateText("Do you still want to change it anyway?"))) {
    result = loaded.Loaded;
  }
  edit->SetText(result);
}

// True only when both rates can be read as numbers and retention is strictly the higher: 10
// against 7 is reported, 7 against 7 is not. Text that cannot be read gives false, so the exit
// handlers stay quiet.
bool TfrmSetup::ufRetentionAboveSaleTax() const {
  // The order of the two rates matters only where the retention rate is edited.
  if (!RetentionTax->Visible()) return false;
  double sale = 0;
  double retention = 0;
  return TryStrToFloat(Trim(SaleTax->Text()), sale, DefaultFormatSettings()) &&
         TryStrToFloat(Trim(RetentionTax->Text()), retention, DefaultFormatSettings()) &&
         retention > sale;
}

void TfrmSetup::SaleTaxExit(TComponent*) {
  if (!ufRetentionAboveSaleTax()) return;
  ufInform(ufTranslateText("Sale tax cannot be less than retention tax."));
  // CanFocus is asked first because the field may no longer be able to take the focus, for
  // instance when its page is not showing.
  if (SaleTax->CanFocus()) SaleTax->SetFocus();
}

void TfrmSetup::RetentionTaxExit(TComponent*) {
  if (!ufRetentionAboveSaleTax()) return;
  ufInform(ufTranslateText("Retention tax cannot be greater than sale tax."));
  if (RetentionTax->CanFocus()) RetentionTax->SetFocus();
}

// Runs on a click in the radio group, despite its name. Choosing No disables the password group;
// choosing Yes enables it, makes the access control menu item available and moves to the first
// password field.
void TfrmSetup::PasswordRequiredExit(TComponent*) {
  // Loading sets the selection before the form is visible; without this return the load would
  // already change the main menu and the focus.
  if (!Visible()) return;
  if (PasswordRequired->ItemIndex() != 0) {
    grbPassword->SetEnabled(false);
    return;
  }
  if (TfrmMain* main = ufMainWindow()) {
    TMenuItem* access = main->MenuItem("mnuAccessControl");
    access->SetVisible(true);
    access->SetEnabled(true);
  }
  grbPassword->SetEnabled(true);
  if (Password1->CanFocus()) Password1->SetFocus();
}

// Lets the user leave when the two entries agree. On a mismatch both are cleared, which makes them
// equal again, so PageControlSetupChanging does not hold the user on the page.
void TfrmSetup::Password2Exit(TComponent*) {
  if (!Password1->Text().empty() && Password1->Text() == Password2->Text()) return;
  // Both empty: nothing to confirm, and the user may leave the group.
  if (Password1->Text().empty() && Password2->Text().empty()) return;
  ufInform(ufTranslateText("The password does not match the confirmation password."));
  Password1->SetText("");
  Password2->SetText("");
  if (Password1->CanFocus()) Password1->SetFocus();
}

// The visibility set here is more than looks: btnOKClick skips the counters whose box is hidden.
void TfrmSetup::NumberingClick(int Row) {
  NextGroups[Row]->SetVisible(NumberingGroups[Row]->ItemIndex() == 0);
}

// Narrows the dialog to the pages of one menu item. A name not in kMenus leaves caption and pages
// as they are, and only a waiting drill-down is applied.
void TfrmSetup::upPrepareSetup(const std::string& MenuName) {
  for (const TMenuRow& menu : kMenus) {
    if (menu.Menu != MenuName) continue;
    SetCaption(ufTranslateText(std::string(menu.Caption)));
    for (int i = 0; i < kPageCount; ++i) {
      // Pages are only ever hidden here, never shown again. The voucher page therefore stays
      // hidden although its group is Forms, and a form prepared for one menu cannot be switched to
      // another.
      if (kPages[i].Group != menu.Group) Pages[i]->SetTabVisible(false);
    }
    PageControlSetup->SetActivePage(Page(menu.FirstPage));
  }
  // A drill-down to a page wins over the group's first page, also where the
  // window system activates the modal dialog late or not at all.
  FormActivate(this);
}

void TfrmSetup::upShowSetup(const std::string& MenuName) {
  upPrepareSetup(MenuName);
  ShowModal();
}

// Takes a waiting drill-down meant for this form and opens its page. It may run twice, from
// upPrepareSetup and on activation; clearing the text makes the second run do nothing. An index
// outside the pages is used up without a jump, and a text for another form is left alone.
void TfrmSetup::FormActivate(TComponent*) {
  std::string& drillDown = ProgramSettings().gDrillDownNo;
  const std::optional<int> page = ufDrillDownPage(drillDown, Name());
  if (!page) return;
  drillDown.clear();
  if (*page >= 0 && *page < kPageCount) PageControlSetup->SetActivePageIndex(*page);
}

// Two empty fields count as equal, so this blocks a page change only while the password and its
// confirmation differ.
void TfrmSetup::PageControlSetupChanging(TComponent*, bool& AllowChange) {
  AllowChange = Password1->Text() == Password2->Text();
}

// Reads the controls into rows of setting name, field and text without writing anything. The names
// and fields must match what the load reads, for example DateFormat in RscData and FOB in RscMemo.
std::vector<TSettingRow> TfrmSetup::upCollectRows() const {
  std::vector<TSettingRow> rows;
  upCollectAccountRows(rows);
  rows.push_back({"FOB", "RscMemo", edtFOB->Text()});
  rows.push_back({"FiscalYearStartingMonth", "RscData", Trim(FiscalYearStartingMonth->Text())});
  for (std::size_t row = 0; row < NumberingRows().size(); ++row) {
    rows.push_back({std::string(NumberingRows()[row].Group), "RscData",
                    NumberingGroups[row]->ItemIndex() == 0 ? "Sequential" : "DatePlusSequential"});
  }
  rows.push_back({"SaleTax", "RscData", Trim(SaleTax->Text())});
  rows.push_back({"RetentionTax", "RscData", Trim(RetentionTax->Text())});
  rows.push_back({"InvoiceMiscCharge", "RscMemo", InvoiceMiscCharge->Text()});
  rows.push_back({"PurchaseTax", "RscData", Trim(PurchaseTax->Text())});
  rows.push_back({"ReceiveMiscCharge", "RscMemo", ReceiveMiscCharge->Text()});
  upCollectPrintingRows(rows);
  rows.push_back({"DateFormat", "RscData", std::to_string(DateFormat->ItemIndex())});
  // Without a selection no row is added, so an index of -1 is never stored as the costing method.
  if (cboCostingMethod->ItemIndex() >= 0) {
    rows.push_back({"CostingMethod", "RscData", std::to_string(cboCostingMethod->ItemIndex())});
  }
  rows.push_back({"PasswordRequired", "RscBinary", PasswordRequired->ItemIndex() == 0 ? "Yes" : "No"});
  rows.push_back({"DecimalUP", "RscData", Trim(edtDecimalUP->Text())});
  rows.push_back({"Decimal", "RscData", Trim(edtDecimal->Text())});
  TPriceNames names;
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = edtPrice[i]->Text();
  // The names are joined into one text, which upLoadGeneral splits again with
  // ufPriceNamesFromDesc. The History Price label is stored in the language in use when OK is
  // pressed.
  rows.push_back({"Price_Desc", "RscMemo", ufPriceDescText(names, ufTranslateText("History Price"))});
  rows.push_back({"MultiplePriceLevel", "RscData", chkMultiplePriceLevel->Checked() ? "Yes" : "No"});
  rows.push_back({"MultipleCurrency", "RscData", chkMultipleCurrency->Checked() ? "Yes" : "No"});
  rows.push_back({"DefaultWarehouse", "RscData", ufDefaultWarehouseId()});
  rows.push_back({"MultipleWarehouse", "RscData", chkMultipleWarehouse->Checked() ? "Yes" : "No"});
  return rows;
}

// Saves in a fixed order: check the password requirement, write the setting rows, commit the
// categories, save the next numbers, store the password, and reload the settings. The early
// returns for a refused password or an input error leave the dialog open with the user's entries
// for correction, apart from the password fields, which a refusal clears.
void TfrmSetup::btnOKClick(TComponent*) {
  TProgramSettings& settings = ProgramSettings();
  const bool require = PasswordRequired->ItemIndex() == 0;

  // The logged-in user's row: the requirement can only be switched on when
  // that user can log in afterwards.
  std::string stored;
  bool userRow = false;
  {
    TIndexGuard index(*tblUsers, "");
    for (tblUsers->First(); !tblUsers->Eof(); tblUsers->Next()) {
      if (tblUsers->FieldByName("User_Id")->AsString() == settings.gUserId) {
        userRow = true;
        stored = tblUsers->FieldByName("Password")->AsString();
        break;
      }
    }
  }
  if (require) {
    const bool hasPassword = !stored.empty() && !ufPasswordMatches(stored, "");
    // A refusal returns before any row is written and brings the password page to the front, since
    // OK may have been pressed from another page.
    switch (ufCheckPasswordRequired(settings.gPasswordRequired, userRow, hasPassword,
                                    Password1->Text(), Password2->Text())) {
      case TPasswordRequiredCheck::Allowed: break;
      case TPasswordRequiredCheck::NoUserRow:
      case TPasswordRequiredCheck::NoPassword:
        ufInform(ufTranslateText("Invalid password"));
        Password1->SetText("");
        Password2->SetText("");
        PageControlSetup->SetActivePage(tsPassword);
        return;
    }
  }

  const std::vector<TSettingRow> rows = upCollectRows();
  TTesselDatabase* company = DefaultSession().FindDatabase(kCompanyDatabase);
  try {
    // Not an input error, so the catch below lets it pass on and none of the later steps run.
    if (company == nullptr) throw std::runtime_error("The company database is not open.");
    // The inventory method and a category record still being edited are handled inside the
    // callback, so an input error raised there ends in the catch below like one from the rows.
    upWriteSettingRows(*company, *tblRsc, rows, [&] {
      upApplyInventoryMethod(rows);
      tblGlCat->PostIfEditing();
    });
  } catch (const ESetupInputError& error) {
    ufInform(ufTranslateText(error.what()));
    return;
  }
  // Reached only when the rows were written without an error. Until here the category changes are
  // pending, and upCancelCategories can still drop them.
  tblGlCat->CommitUpdates();

  std::vector<TNextNumberEdit> edits;
  for (std::size_t i = 0; i < NextEdits.size(); ++i) {
    // A hidden Next No. belongs to a family numbered by date.
    if (!NextEdits[i]->Parent()->Visible()) continue;
    // The number read at load goes along with the one to save. Keys that come back from
    // upSaveNextNumbers were not changed, and the user is told so one by one.
    edits.push_back({NextKeys[i], loadedNumbers_[i].Loaded, ufNextNoToSave(static_cast<int>(i))});
  }
  for (const std::string& key : upSaveNextNumbers(*tblID, edits)) {
    ufInform(ufTranslateText("Another user has drawn numbers meanwhile; Next No. is not changed:") +
             " " + key);
  }

  // The password is replaced only when it is required, was typed twice alike and the user's row
  // was found earlier. With the fields left empty the existing password stays.
  if (require && !Password1->Text().empty() && Password1->Text() == Password2->Text() &&
      userRow) {
    TIndexGuard index(*tblUsers, "");
    for (tblUsers->First(); !tblUsers->Eof(); tblUsers->Next()) {
      if (tblUsers->FieldByName("User_Id")->AsString() != settings.gUserId) continue;
      tblUsers->Edit();
      // The hash is stored instead of the typed text; the check at the top reads this same field.
      tblUsers->FieldByName("Password")->SetAsString(ufHashPassword(Password1->Text()));
      tblUsers->Post();
      break;
    }
  }

  // Every program-wide copy follows the rows just written, through the same
  // loader that filled them when the company opened.
  LoadCompanySettings(*tblRsc, *tblCompany, settings);
  // With passwords required the menu follows the logged-in user's own lists,
  // read again as the login reads them.
  if (require) upSetProgramRights(ufReadUserRights(settings.gUserId));
  // Comes after the reload and the rights, so the main window takes over the new values and not
  // the old ones.
  if (TfrmMain* main = ufMainWindow()) main->upApplySettings();
  upFinish(mrOk);
}

// Answering No leaves the dialog open with all edits. Other controls need no undoing, because
// their values are written only by OK.
void TfrmSetup::btnCancelClick(TComponent*) {
  if (!ufConfirm(ufTranslateText("Do you want to exit without save?"))) return;
  upCancelCategories();
  upFinish(mrCancel);
}

void TfrmSetup::upCancelCategories() {
  if (tblGlCat->Active()) tblGlCat->CancelUpdates();
}

// FCanClose must be set first, because FormClose refuses while it is false. A modal dialog ends
// through its result, a non-modal one has to be closed directly.
void TfrmSetup::upFinish(TModalResult Result) {
  FCanClose = true;
  if (Modal()) {
    SetModalResult(Result);
  } else {
    Close();
  }
}

void TfrmSetup::btnHelpClick(TComponent*) {
  TTabSheet* page = PageControlSetup->ActivePage();
  if (page != nullptr && page->HelpContext() > 0) Application->HelpContext(page->HelpContext());
}

// Until upFinish has set FCanClose, a close request from elsewhere, such as the window's own close
// button, has no effect. With caFree the form is released after closing, so callers must not use
// it afterwards. The main window is told only about a close that really happens.
void TfrmSetup::FormClose(TComponent*, TCloseAction& Action) {
  Action = FCanClose ? caFree : caNone;
  if (!FCanClose) return;
  if (TfrmMain* main = ufMainWindow()) main->upChildFormClose(Name());
}

}  // namespace norvik
