/*
 * Takes a batch of vendor bills through two pages: the first selects bills by criteria and applies
 * a paid total to them, the second shows the checks built from the batch for editing, saving,
 * printing or deletion. batch_ holds the bills, the payment application and the check list;
 * handlers write the controls' values into it and then redraw from it. onCheckPage_ decides which
 * columns, rows and totals are shown, gridRows_ maps grid rows to batch rows, and current_ is the
 * check on display. A page change runs PageControlChanging for permission and then
 * PageControlChange for the work: going to the checks builds them, going back empties the batch.
 */
#include "payments/forms/payable_selection_form.h"

#include <QHeaderView>
#include <QTableWidget>
#include <algorithm>
#include <cstdlib>

#include "common/amount_words.h"
#include "common/date_text.h"
#include "common/forms/address_form.h"
#include "common/forms/lookup_dialog.h"
#include "common/forms/message_helpers.h"
#include "common/forms/settings_lists.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "common/rights.h"
#include "common/settings_rows.h"
#include "common/text_helpers.h"
#include "documents/forms/line_dialogs.h"
#include "documents/section_arranger.h"
#include "engine/query/dataset/tessel_table.h"
#include "payments/vendor_payment.h"
#include "platform/core/conversions.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/message_service.h"
#include "reporting/forms/print_launcher.h"
#include "shell/data_module.h"
#include "shell/main_window.h"
#include "shell/splash_form.h"

namespace norvik {

namespace {

constexpr int kPayableSelectHelp = 601;
constexpr int kPayableCheckHelp = 602;
// Pixels counted per character when upSetupGrid turns a column size into a width.
constexpr int kPayableCharWidth = 9;
// Fields, titles and sizes are matched by position, so a column added, removed or moved here needs
// the same change in the two lists below it. The check page's three lists follow the same rule.
constexpr const char* kPayableSelectFields = "Vend_Name, Invo_No, Due_Date, Balance, Adj_Amt, Appl_Amt, Pay_Tag";
constexpr const char* kPayableSelectTitles = "Vendor, Invoice No., Due Date, Balance, Discount, Applied, Paid";
constexpr const char* kPayableSelectSizes = "Default, Default, 8, 12, 12, 12, 5";
constexpr const char* kPayableCheckFields = "Invo_No, Due_Date, Balance, Adj_Amt, Note, Appl_Amt, Pay_Tag";
constexpr const char* kPayableCheckTitles = "Invoice No., Due Date, Balance, Discount, Note, Applied, Paid";
constexpr const char* kPayableCheckSizes = "Default, 12, 12, 12, 20, 12, 5";
// Index names and their titles are also paired by position; both lists have five entries, and
// cbxSortByChange finds the index through the place of the chosen title.
constexpr const char* kPayableSortIndexes = "Recehd_ID, byVend_Name, Invo_No, Due_Date, Balance";
constexpr const char* kPayableSortDisplays = "Key, Vendor Name, Invoice No., Due Date, Balance";

// The list item is trimmed and compared without regard to case, so an item written Pay_Tag matches
// the PAY_TAG used in the handlers.
bool IsPayableField(const std::string& Field, const char* Name) { return SameText(ufTrimStr(Field), Name); }

// Takes the comma list from the settings row when Row names one and its text is not blank,
// otherwise from Default. Row is read at its first character, so it must not be null. The items
// come back trimmed, in list order.
std::vector<std::string> PayableList(const char* Row, const char* Default) {
  std::string text = Row[0] ? ufSettingsMemo(Row) : std::string();
  if (ufTrimStr(text).empty()) text = Default;
  std::vector<std::string> items;
  for (const std::string& item : ufListItems(text)) items.push_back(ufTrimStr(item));
  return items;
}

// The sort index the page uses for a name of the list: the bill work table
// keeps the field names without "by".
std::string PayableIndexName(const std::string& Listed) {
  // Example: byVend_Name comes back as byVEND_NAME, while Invo_No comes back as it is listed.
  const std::string name = ufTrimStr(Listed);
  if (SameText(name, "byVend_Name")) return "byVEND_NAME";
  return name;
}

}  // namespace

// The base constructor has to run first: the controls made here are placed in its header, button
// and status panels, and the Select button takes its position and size from btnDelete.
TfrmPayable::TfrmPayable(TComponent* AOwner) : TfrmAPMaster(AOwner, "frmPayable", "Payable Select / Write Check") {
  SetHelpContext(kPayableSelectHelp);
  // btnDeleteClick looks up the delete right under this name.
  RightsName = "mnuPayable";
  pnlHeader->SetHeight(250);

  PageControl = MakeControl<TPageControl>(this, pnlHeader, "PageControl", 0, 0, 876, 250);
  PageControl->SetAlign(alClient);
  tabPayable = new TTabSheet(this);
  tabPayable->SetName("tabPayable");
  tabPayable->SetPageControl(PageControl);
  tabPayable->SetCaption("Payable Select");
  tabCheck = new TTabSheet(this);
  tabCheck->SetName("tabCheck");
  tabCheck->SetPageControl(PageControl);
  tabCheck->SetCaption("Write Check");
  PageControl->OnChanging = Handler(this, &TfrmPayable::PageControlChanging);
  PageControl->OnChange = Handler(this, &TfrmPayable::PageControlChange);

  // The caption sits 4 pixels below the given Top, which centres its 18 pixels against a 24-pixel
  // edit box given the same Top: at 26 the box spans 26 to 50 and the caption 30 to 48.
  auto label = [this](TControl* Parent, const char* Name, const char* Text, int Left, int Top, int Width) {
    auto* l = MakeControl<TLabel>(this, Parent, Name, Left, Top + 4, Width, 18);
    l->SetCaption(Text);
    return l;
  };
  // --- Payable Select: the criteria ---
  gbxDateRange = MakeControl<TGroupBox>(this, tabPayable, "gbxDateRange", 8, 6, 270, 112);
  gbxDateRange->SetCaption("Date Range");
  label(gbxDateRange, "lblDueDate", "Invoice Due Before", 10, 26, 140);
  edtDueDate = MakeControl<TEdit>(this, gbxDateRange, "edtDueDate", 152, 26, 106, 24);
  label(gbxDateRange, "lblInvoBalance", "Invoice balance over ", 10, 62, 140);
  edtInvoBalance = MakeControl<TEdit>(this, gbxDateRange, "edtInvoBalance", 152, 62, 106, 24);
  edtInvoBalance->OnKeyPress = [](TComponent*, char& Key) { upNumericKeyPress(Key); };
  edtInvoBalance->OnExit = Handler(this, &TfrmPayable::edtInvoBalanceExit);

  // The control pointers are taken by reference, so this helper fills the form's members. The
  // click handlers can therefore be attached only after both calls below.
  auto range = [&](TGroupBox*& Box, const char* BoxName, const char* Caption, int Left, TRadioButton*& All,
                   const char* AllName, const char* AllText, TRadioButton*& Only, const char* OnlyName,
                   const char* OnlyText, TComboBox*& From, const char* FromName, TComboBox*& To, const char* ToName) {
    Box = MakeControl<TGroupBox>(this, tabPayable, BoxName, Left, 6, 290, 112);
    Box->SetCaption(Caption);
    All = MakeControl<TRadioButton>(this, Box, AllName, 10, 24, 130, 20);
    All->SetCaption(AllText);
    Only = MakeControl<TRadioButton>(this, Box, OnlyName, 146, 24, 140, 20);
    Only->SetCaption(OnlyText);
    label(Box, (std::string(FromName) + "Label").c_str(), "From", 10, 50, 40);
    From = MakeControl<TComboBox>(this, Box, FromName, 54, 50, 226, 24);
    label(Box, (std::string(ToName) + "Label").c_str(), "To", 10, 80, 40);
    To = MakeControl<TComboBox>(this, Box, ToName, 54, 80, 226, 24);
  };
  range(gbxInvoiceRange, "gbxInvoiceRange", "Invoice Range", 286, rboAllInvoices, "rboAllInvoices", "All Invoices",
        rboOnlyInvoices, "rboOnlyInvoices", "Selected Invoices ", lkpInvoFrom, "lkpInvoFrom", lkpInvoTo, "lkpInvoTo");
  range(gbxVendorRange, "gbxVendorRange", "Vendor Range", 584, rboAllVendors, "rboAllVendors", "All Vendors",
        rboOnlyVendors, "rboOnlyVendors", "Selected Vendors", lkpVendFrom, "lkpVendFrom", lkpVendTo, "lkpVendTo");
  rboAllInvoices->OnClick = Handler(this, &TfrmPayable::rboAllInvoicesClick);
  rboOnlyInvoices->OnClick = Handler(this, &TfrmPayable::rboOnlyInvoicesClick);
  rboAllVendors->OnClick = Handler(this, &TfrmPayable::rboAllVendorsClick);
  rboOnlyVendors->OnClick = Handler(this, &TfrmPayable::rboOnlyVendorsClick);

  // --- Payable Select: the result bar ---
  btnOk = MakeControl<TButton>(this, tabPayable, "btnOk", 8, 130, 80, 28, Handler(this, &TfrmPayable::btnOkClick));
  btnOk->SetCaption("O&K");
  btnClear = MakeControl<TButton>(this, tabPayable, "btnClear", 94, 130, 80, 28,
                                  Handler(this, &TfrmPayable::btnClearClick));
  btnClear->SetCaption("&Cancel");
  label(tabPayable, "lblPaidAmt", "Total Paid Amt:", 190, 132, 110);
  edtPaidAmt = MakeControl<TEdit>(this, tabPayable, "edtPaidAmt", 302, 132, 120, 24);
  edtPaidAmt->OnKeyPress = [](TComponent*, char& Key) { upNumericKeyPress(Key); };
  edtPaidAmt->OnEnter = Handler(this, &TfrmPayable::edtPaidAmtEnter);
  edtPaidAmt->OnExit = Handler(this, &TfrmPayable::edtPaidAmtExit);
  chkAutoPay = MakeControl<TCheckBox>(this, tabPayable, "chkAutoPay", 440, 134, 100, 20);
  chkAutoPay->SetCaption("Auto Pay");
  chkAutoPay->OnClick = Handler(this, &TfrmPayable::chkAutoPayClick);
  label(tabPayable, "lblSortBy", "Sort By:", 560, 132, 60);
  cbxSortBy = MakeControl<TComboBox>(this, tabPayable, "cbxSortBy", 622, 132, 180, 24);
  cbxSortBy->OnChange = Handler(this, &TfrmPayable::cbxSortByChange);

  // --- Write Check: the check panel ---
  pnlCheck = MakeControl<TPanel>(this, tabCheck, "pnlCheck", 4, 4, 860, 210);
  pnlCheck->SetCaption("");
  label(pnlCheck, "lblPay_Name", "Pay to the order of", 10, 8, 130);
  dbedtPay_Name = MakeControl<TEdit>(this, pnlCheck, "dbedtPay_Name", 142, 8, 300, 24);
  // Holds the addresses of the four members so that the loop can assign them; the boxes land at
  // tops 36, 62, 88 and 114.
  TEdit** address[] = {&dbedtPay_Add1, &dbedtPay_Add2, &dbedtPay_Add3, &dbedtPay_Add4};
  for (int i = 0; i < 4; ++i) {
    *address[i] = MakeControl<TEdit>(this, pnlCheck, "dbedtPay_Add" + std::to_string(i + 1), 142, 36 + 26 * i, 300, 24);
  }
  // The address composer writes the line it builds into the first address
  // box; the check takes it with the panel's other fields.
  abBILL_ADD1 = MakeControl<TAddressButton>(this, pnlCheck, "abBILL_ADD1", 446, 36, 26, 24);
  abBILL_ADD1->SetCaption("...");
  // The first address box must exist by now, so this stays after the loop that makes it.
  abBILL_ADD1->rEditBox = dbedtPay_Add1;
  edtAmountWords = MakeControl<TEdit>(this, pnlCheck, "edtAmountWords", 10, 176, 640, 24);
  edtAmountWords->SetReadOnly(true);
  edtAmountWords->SetTabStop(false);
  lblDollars = label(pnlCheck, "lblDollars", "Dollars", 656, 176, 60);
  label(pnlCheck, "lblRef_No", "Ref No.", 490, 8, 90);
  dbedtRef_No = MakeControl<TEdit>(this, pnlCheck, "dbedtRef_No", 584, 8, 140, 24);
  label(pnlCheck, "lblPaid_Date", "Date", 490, 38, 90);
  dbedtPaid_Date = MakeControl<TEdit>(this, pnlCheck, "dbedtPaid_Date", 584, 38, 140, 24);
  label(pnlCheck, "lblPaid_Amt", "Amount", 490, 66, 90);
  dbedtPaid_Amt = MakeControl<TEdit>(this, pnlCheck, "dbedtPaid_Amt", 584, 66, 140, 24);
  dbedtPaid_Amt->SetReadOnly(true);
  dbedtPaid_Amt->SetTabStop(false);
  label(pnlCheck, "lblPaid_Type", "Pay by", 490, 94, 90);
  dbcbxPaid_Type = MakeControl<TComboBox>(this, pnlCheck, "dbcbxPaid_Type", 584, 94, 140, 24);
  label(pnlCheck, "lblBank_No", "Bank Account", 490, 122, 90);
  dblkpBank_No = MakeControl<TComboBox>(this, pnlCheck, "dblkpBank_No", 584, 122, 140, 24);
  label(pnlCheck, "lblNote", "Memo", 10, 144, 90);
  dbedtNote = MakeControl<TEdit>(this, pnlCheck, "dbedtNote", 142, 144, 300, 24);
  // Leaving one of these boxes copies the whole panel into the batch. Entering one runs
  // pnlCheckEnter, which makes Delete act on the check instead of on a grid row.
  for (TEdit* edit : {dbedtPay_Name, dbedtPay_Add1, dbedtPay_Add2, dbedtPay_Add3, dbedtPay_Add4, dbedtRef_No,
                      dbedtPaid_Date, dbedtNote}) {
    edit->OnExit = [this](TComponent*) { upReadCheckPanel(); };
    edit->OnEnter = Handler(this, &TfrmPayable::pnlCheckEnter);
  }
  dbcbxPaid_Type->OnExit = Handler(this, &TfrmPayable::dbcbxPaid_TypeExit);
  dblkpBank_No->OnExit = [this](TComponent*) { upReadCheckPanel(); };
  // The check numbers of the stored payments; nothing shows the list.
  srcApphdLookup = new TDataSource(this);
  srcApphdLookup->SetName("srcApphdLookup");
  srcApphdLookup->SetDataSet(tblApphd);
  lkpApphdID = MakeControl<TDBLookupComboBox>(this, pnlCheck, "lkpApphdID", 584, 150, 140, 24);
  lkpApphdID->SetListSource(srcApphdLookup);
  lkpApphdID->SetKeyField("APPHD_ID");
  lkpApphdID->SetListField("APPHD_ID");
  lkpApphdID->SetVisible(false);
  lkpApphdID->OnKeyDown = Handler(this, &TfrmPayable::lkpApphdIDKeyDown);

  // --- The Select button beside Save ---
  btnBatchSave = MakeControl<TButton>(this, pnlButtons, "btnBatchSave", btnDelete->Left(),
                                      btnDelete->Top() + 34, btnDelete->Width(), btnDelete->Height(),
                                      Handler(this, &TfrmPayable::btnBatchSaveClick));
  btnBatchSave->SetCaption("&Select");
  btnNew->SetVisible(false);

  // --- The status panels of the Payable Select page ---
  auto status = [&](TPanel*& Panel, const char* Name, const char* Caption, int Left) {
    label(pnlStatus, (std::string(Name) + "Label").c_str(), Caption, Left, 16, 120);
    Panel = MakeControl<TPanel>(this, pnlStatus, Name, Left + 122, 14, 86, 26);
    Panel->SetCaption("");
  };
  status(pnlNumOfInvoice, "pnlNumOfInvoice", "No. of  Invoices  ", 6);
  status(pnlTotalDueAmt, "pnlTotalDueAmt", "Total Amt Due  ", 222);
  status(pnlTotalApplAmt, "pnlTotalApplAmt", "Total Paid Amt ", 438);
  status(pnlPaidAmtBalance, "pnlPaidAmtBalance", "Balance", 654);

  grdDetails->SetFixedCols(0);
  grdDetails->SetFixedRows(1);
  grdDetails->SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goEditing, goTabs, goColSizing});
  // The field list has to be that of the page shown: with the built-in lists column 4 is the
  // discount on the first page and the note on the second. Row 0 holds the titles, so grid row 1
  // is document row 0. While filling_ is set the text comes from FillGrid and is not taken as
  // typed input.
  grdDetails->OnSetEditText = [this](TComponent*, int ACol, int ARow, const std::string& Value) {
    const std::vector<std::string>& fields = onCheckPage_ ? checkFields_ : selectFields_;
    if (filling_ || ACol < 0 || ACol >= static_cast<int>(fields.size())) return;
    upSetGridCell(ARow - 1, fields[ACol], Value);
  };
  grdDetails->OnEnter = Handler(this, &TfrmPayable::grdDetailsEnter);

  // The form's own handlers are hooked here; FormCreate and FormShow call the base versions
  // themselves, and dropping those calls would skip the base's setup.
  OnCreate = Handler(this, &TfrmPayable::FormCreate);
  OnShow = Handler(this, &TfrmPayable::FormShow);
  OnClose = Handler(this, &TfrmPayable::FormClose);
  OnKeyPress = [this](TComponent*, char& Key) { upEnterAsTab(Key); };
}

// Covers a form destroyed before its first show has finished; after a normal show the window is
// already gone and the call does nothing.
TfrmPayable::~TfrmPayable() { FreeSplash(); }

std::string TfrmPayable::Tr(const std::string& English) const { return ufTranslateText(English); }

// ---- Life cycle -------------------------------------------------------------------------------

void TfrmPayable::FormCreate(TComponent* Sender) {
  // A progress window while the form is made and first shown.
  if (splash_ == nullptr && norvik::Application != nullptr) {
    splash_ = new TfrmSplash(norvik::Application);
    // StepSplash is called five times, three in FormCreate and two in a successful first FormShow,
    // so steps of 20 add up to 100.
    splash_->ProgressBar->SetStep(20);
    splash_->Show();
    StepSplash();
  }
  TfrmAPMaster::FormCreate(Sender);
  StepSplash();
  const int country = ProgramSettings().gCountry;
  abBILL_ADD1->SetVisible(country == 6 || country == 14);
  // The result is null when there is no application object or the main form is of another type;
  // the address button is then given no table here.
  auto* main = norvik::Application != nullptr ? dynamic_cast<TfrmMain*>(norvik::Application->MainForm()) : nullptr;
  if (main != nullptr) {
    abBILL_ADD1->rDataSet = main->DataModule().tblAddress;
  }
  lblDollars->SetVisible(ProgramSettings().gLanguage != Taiwanese);
  selectFields_ = PayableList("", kPayableSelectFields);
  checkFields_ = PayableList("", kPayableCheckFields);
  sortIndexes_ = PayableList("", kPayableSortIndexes);
  sortDisplays_ = PayableList("tblTempRecehd-Indexes-Displays", kPayableSortDisplays);
  // Titles and indexes are matched by position, so a title list that is too short is replaced as a
  // whole: with five indexes and four titles, the last index could not be chosen. A longer title
  // list is kept, as the loops stop at the shorter of the two.
  if (sortDisplays_.size() < sortIndexes_.size()) sortDisplays_ = PayableList("", kPayableSortDisplays);
  dbcbxPaid_Type->Items().Assign(upLoadRscList("ApPaidType"));
  if (dbcbxPaid_Type->Items().Count() > 0) dbcbxPaid_Type->SetItemIndex(0);
  // The batch is made later, in FormShow, so at this point the call turns the check buttons off.
  upEnableCheckButtons();
  StepSplash();
}

// Does nothing once the window has been freed, so callers need not know whether it is still up.
void TfrmPayable::StepSplash() {
  if (splash_ == nullptr) return;
  splash_->ProgressBar->StepIt();
  // Painted now: the form is busy until it shows.
  splash_->Widget()->repaint();
}

void TfrmPayable::FreeSplash() {
  if (splash_ == nullptr) return;
  TfrmSplash* splash = splash_;
  // The member is cleared before the window is hidden and freed, so a further call, from the end
  // of FormShow or from the destructor, finds null and returns.
  splash_ = nullptr;
  splash->Hide();
  splash->Free();
}

void TfrmPayable::FormShow(TComponent* Sender) {
  // The setup belongs to the first show alone; running it again would replace the batch and lose
  // the work in it. The base's FormShow still sees FirstShow as true, since the flag is cleared
  // after that call.
  if (!FirstShow) return;
  TfrmAPMaster::FormShow(Sender);
  FirstShow = false;
  StepSplash();
  try {
    batch_ = std::make_unique<TPayableBatch>(env_);
    // A refusal is turned into an exception so that it ends in the same message as a thrown error.
    if (!batch_->CreateWorkTables()) throw std::runtime_error("work tables");
    StepSplash();
    upSetupBankCombo();
    PageControl->SetActivePage(tabPayable);
    // Called by hand to prepare the page just made active: criteria, grid and buttons. The batch
    // has to exist before this.
    PageControlChange(PageControl);
  } catch (const std::exception&) {
    // The window goes before the message, which would sit behind it.
    FreeSplash();
    ShowMessage("For Developer only, Setup Tables and Form error...");
  }
  // Has no effect when the error branch has already freed the window.
  FreeSplash();
}

void TfrmPayable::FormClose(TComponent*, TCloseAction& Action) {
  // Nothing is pending in the company's tables: the batch lived in the work
  // tables, which go with it.
  batch_.reset();
  if (auto* main = dynamic_cast<TfrmMain*>(norvik::Application->MainForm())) main->upChildFormClose("frmPayable");
  Action = caFree;
}

void TfrmPayable::upSetupBankCombo() {
  TVendorPaymentStore store(env_);
  // The blank first entry lets a check be set back to no bank account.
  std::vector<std::string> banks{""};
  for (const TDocRow& bank : store.TableRows("BANK.DB")) banks.push_back(ufTrimStr(bank.Text("BANK_NO")));
  dblkpBank_No->Items().Assign(banks);
}

// Puts the first page into its state before a selection: OK enabled, Cancel and sorting disabled,
// default criteria. It does not touch the batch; btnClearClick does that.
void TfrmPayable::upResetCriteria() {
  btnOk->SetEnabled(true);
  btnClear->SetEnabled(false);
  cbxSortBy->SetEnabled(false);
  // Leaves the first title, which belongs to the key index, out of the box. The test for an empty
  // list keeps the start from moving past the end.
  std::vector<std::string> displays(sortDisplays_.begin() + (sortDisplays_.empty() ? 0 : 1), sortDisplays_.end());
  cbxSortBy->Items().Assign(displays);
  edtDueDate->SetText("");
  edtInvoBalance->SetText("0.00");
  edtPaidAmt->SetText("0.00");
  rboAllInvoices->SetChecked(true);
  rboAllVendors->SetChecked(true);
  // Done here directly, so the range boxes end up blank and disabled whether or not setting the
  // radio buttons above runs their click handlers.
  for (TComboBox* box : {lkpInvoFrom, lkpInvoTo, lkpVendFrom, lkpVendTo}) {
    box->SetText("");
    box->SetEnabled(false);
  }
  pnlNumOfInvoice->SetCaption("0  ");
  for (TPanel* p : {pnlTotalDueAmt, pnlTotalApplAmt, pnlPaidAmtBalance}) p->SetCaption("0.00  ");
}

// ---- Criteria -----------------------------------------------------------------------------------

namespace {

// With Selected false both boxes are emptied and disabled. Otherwise both start at the first
// value, so a list of A1, B2 and C3 gives the range A1 to A1 until the user widens it. An empty
// list leaves both enabled but blank.
void PayableRangeChoice(TComboBox* From, TComboBox* To, bool Selected, const std::vector<std::string>& Values) {
  for (TComboBox* box : {From, To}) {
    box->SetEnabled(Selected);
    box->Items().Assign(Selected ? Values : std::vector<std::string>{});
    box->SetText(Selected && !Values.empty() ? Values.front() : std::string());
  }
}

// Gives the distinct nonblank values of one field in ascending order for a range box: B2, blank,
// A1, B2 becomes A1, B2.
std::vector<std::string> PayableColumn(const std::vector<TDocRow>& Rows, const char* Field) {
  std::vector<std::string> values;
  for (const TDocRow& row : Rows) {
    const std::string v = ufTrimStr(row.Text(Field));
    if (!v.empty()) values.push_back(v);
  }
  // Sorting has to come first, because std::unique removes only equal neighbours.
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  return values;
}

}  // namespace

void TfrmPayable::rboAllInvoicesClick(TComponent*) { PayableRangeChoice(lkpInvoFrom, lkpInvoTo, false, {}); }

void TfrmPayable::rboOnlyInvoicesClick(TComponent*) {
  TVendorPaymentStore store(env_);
  std::vector<TDocRow> open;
  const bool taiwan = ProgramSettings().gCountry == 14;
  for (TDocRow& bill : store.TableRows("RECEHD.DB")) {
    const Currency balance = bill.Money("BALANCE");
    // With country 14 a bill must be of type RECEIVE and may have a negative balance; elsewhere
    // the type is ignored and the balance must be above zero. A RECEIVE bill with a balance of
    // -50.00 is thus offered in the first case and left out in the second.
    const bool shown = taiwan ? SameText(ufTrimStr(bill.Text("TRAN_TYPE")), "RECEIVE") && balance != Currency(0)
                              : balance > Currency(0);
    if (shown) open.push_back(std::move(bill));
  }
  PayableRangeChoice(lkpInvoFrom, lkpInvoTo, true, PayableColumn(open, "INVO_NO"));
}

void TfrmPayable::rboAllVendorsClick(TComponent*) { PayableRangeChoice(lkpVendFrom, lkpVendTo, false, {}); }

void TfrmPayable::rboOnlyVendorsClick(TComponent*) {
  TVendorPaymentStore store(env_);
  // Vendor names come from the whole vendor table, so a vendor without an open bill is offered
  // too.
  PayableRangeChoice(lkpVendFrom, lkpVendTo, true, PayableColumn(store.TableRows("VENDOR.DB"), "VEND_NAME"));
}

void TfrmPayable::edtInvoBalanceExit(TComponent*) {
  const TThresholdExit left = ufBalanceOverExit(edtInvoBalance->Text());
  // The box takes the returned text before the result is tested, so it is rewritten on a refusal
  // too; the focus then goes back for another entry.
  edtInvoBalance->SetText(left.Text);
  if (!left.Accepted) {
    ufInform(Tr(left.Message));
    edtInvoBalance->SetFocus();
  }
}

TPayableCriteria TfrmPayable::ufCriteria() const {
  TPayableCriteria c;
  // A blank date leaves DueBefore at its initial value. A typed one is read in the program's date
  // format.
  if (!ufTrimStr(edtDueDate->Text()).empty()) {
    c.DueBefore = ufDateTextToDate(edtDueDate->Text(), ProgramSettings().gDateFormat);
  }
  // The balance limit is handed over as the box's text, not as a number.
  c.BalanceOver = edtInvoBalance->Text();
  c.SelectedInvoices = rboOnlyInvoices->Checked();
  c.InvoiceFrom = lkpInvoFrom->Text();
  c.InvoiceTo = lkpInvoTo->Text();
  c.SelectedVendors = rboOnlyVendors->Checked();
  c.VendorFrom = lkpVendFrom->Text();
  c.VendorTo = lkpVendTo->Text();
  c.Country = ProgramSettings().gCountry;
  return c;
}

void TfrmPayable::btnOkClick(TComponent*) {
  if (!batch_) return;
  int count = 0;
  try {
    // The batch fills itself from the criteria and returns the number of bills found.
    count = batch_->Select(ufCriteria());
  } catch (const std::exception&) {
    ShowMessage("For Developer only, Error updating table [ " + batch_->BillTableName() + " ].");
    // After an error the form goes on with the rows that are in the batch, so the count is taken
    // from there; with none it takes the path for an empty selection.
    count = static_cast<int>(batch_->RowCount());
  }
  if (count == 0) {
    ufInform(Tr("There is no invoice for these criteria...") + "\r" + Tr("Please select criteria again."));
    edtDueDate->SetFocus();
    pageReady_ = false;
    return;
  }
  btnOk->SetEnabled(false);
  // The criteria are locked while a selection exists, so what they show stays in step with the
  // bills in the grid. btnClearClick unlocks them.
  for (TGroupBox* box : {gbxDateRange, gbxInvoiceRange, gbxVendorRange}) box->SetEnabled(false);
  btnClear->SetEnabled(true);
  cbxSortBy->SetEnabled(true);
  // Preselects the title that stands at the same position as byVend_Name, so the direct call below
  // sorts by vendor. That call also fills the grid.
  for (std::size_t i = 0; i < sortIndexes_.size() && i < sortDisplays_.size(); ++i) {
    if (IsPayableField(sortIndexes_[i], "byVend_Name")) cbxSortBy->SetText(sortDisplays_[i]);
  }
  cbxSortByChange(cbxSortBy);
  pnlNumOfInvoice->SetCaption(std::to_string(count) + "  ");
  pnlTotalDueAmt->SetCaption(ufMoneyText(batch_->TotalDue()));
  TPaymentApplication& app = batch_->Application();
  app.SetPaidTotal(ufTextToNumber(edtPaidAmt->Text()));
  // With no amount typed, the paid total follows the applied sum and upShowTotals writes it back
  // into the box. A typed amount such as 500.00 switches this off and stays as entered.
  app.SetPaidFollowsApplied(app.PaidTotal() == Currency(0));
  upShowTotals();
  edtPaidAmt->SetFocus();
}

void TfrmPayable::btnClearClick(TComponent*) {
  // The batch is emptied before Auto Pay is unticked below: if the untick runs chkAutoPayClick,
  // that handler returns at once because there are no rows.
  if (batch_) batch_->Clear();
  btnOk->SetEnabled(true);
  btnClear->SetEnabled(false);
  cbxSortBy->SetEnabled(false);
  chkAutoPay->SetChecked(false);
  edtPaidAmt->SetText("");
  for (TPanel* p : {pnlNumOfInvoice, pnlTotalDueAmt, pnlTotalApplAmt, pnlPaidAmtBalance}) p->SetCaption("");
  paidOnEntry_ = 0;
  pageReady_ = false;
  for (TGroupBox* box : {gbxDateRange, gbxInvoiceRange, gbxVendorRange}) box->SetEnabled(true);
  // Filled again after the batch is emptied, which drops the old row numbers from gridRows_.
  FillGrid();
  edtDueDate->SetFocus();
}

void TfrmPayable::cbxSortByChange(TComponent*) {
  if (!batch_ || batch_->RowCount() == 0) return;
  // The chosen title is looked up by its text in the full list, so the key title missing from the
  // box does not shift the match to a neighbouring index. A text that matches no title leaves the
  // order unchanged.
  for (std::size_t i = 0; i < sortDisplays_.size() && i < sortIndexes_.size(); ++i) {
    if (sortDisplays_[i] == cbxSortBy->Text()) batch_->Sort(PayableIndexName(sortIndexes_[i]));
  }
  // Sorting can move bills to other batch positions, so the grid has to be drawn again before
  // another cell is edited.
  FillGrid();
}

// ---- Applying -----------------------------------------------------------------------------------

void TfrmPayable::edtPaidAmtEnter(TComponent*) { paidOnEntry_ = ufTextToNumber(edtPaidAmt->Text()); }

// Checks the typed total against the amount already applied before it reaches the engine. An
// accepted amount goes to the engine, the box and the balance panel; a refused one is replaced by
// the value the box had on entry.
void TfrmPayable::edtPaidAmtExit(TComponent*) {
  if (!batch_) return;
  TPaymentApplication& app = batch_->Application();
  const Currency paid = ufTextToNumber(edtPaidAmt->Text());
  const TApplyResult accepted = ufPayablePaidAccepted(paid, app.AppliedTotal(), [this](const std::string& E) {
    return Tr(E);
  });
  if (accepted) {
    app.SetPaidTotal(paid);
    edtPaidAmt->SetText(ufTrimStr(ufMoneyText(paid)));
    // Shows what is still unapplied: 300.00 paid with 250.00 applied gives 50.00.
    pnlPaidAmtBalance->SetCaption(ufMoneyText(paid - app.AppliedTotal()));
    pageReady_ = true;
  } else {
    ufInform(accepted.Message);
    // The engine and the box both go back to the entry value, so the two agree while the focus
    // returns to the box.
    app.SetPaidTotal(paidOnEntry_);
    edtPaidAmt->SetText(ufTrimStr(ufMoneyText(paidOnEntry_)));
    pageReady_ = false;
    edtPaidAmt->SetFocus();
  }
  // Runs after either outcome and uses the total now in the engine. A zero total follows the
  // applied sum on the first page; on the check page PageControlChange has set the total to the
  // amount due, and it must stay there.
  app.SetPaidFollowsApplied(app.PaidTotal() == Currency(0) && !onCheckPage_);
  // Auto Pay distributes the paid total, so it is offered only when that is above zero.
  chkAutoPay->SetEnabled(app.PaidTotal() > Currency(0));
}

void TfrmPayable::chkAutoPayClick(TComponent*) {
  if (filling_ || !batch_ || batch_->RowCount() == 0) return;
  TPaymentApplication& app = batch_->Application();
  // Passes the new state of the box, so unticking goes through the same call with false. On a
  // refusal nothing is stored and the grid is not redrawn.
  const TApplyResult result = app.upAutoApply(chkAutoPay->Checked());
  if (!result) {
    ufInform(result.Message);
    edtPaidAmt->SetFocus();
    return;
  }
  // Auto Pay can change many bills at once, so the rows are stored together here, where a single
  // edit stores just its own row.
  batch_->upStoreRows();
  upShowTotals();
  FillGrid();
}

void TfrmPayable::grdDetailsTagChange(int Row, bool Checked) {
  if (!batch_ || Row < 0 || Row >= static_cast<int>(gridRows_.size())) return;
  // Row is a position in the grid and has to be translated: if the current check holds batch rows
  // 4 and 7, grid row 1 means batch row 7. Using Row directly would be right only on the first
  // page, where both numbers are the same.
  const std::size_t row = gridRows_[Row];
  batch_->Application().TagChange(row, Checked);
  batch_->upStoreRow(row);
  upShowTotals();
  FillGrid();
}

// Sends a typed cell to the engine by its field: tag, applied amount or discount. A note goes
// straight into the bill's document, and text typed in another column is dropped when the grid is
// redrawn.
void TfrmPayable::upSetGridCell(int Row, const std::string& Field, const std::string& Text) {
  if (!batch_ || Row < 0 || Row >= static_cast<int>(gridRows_.size())) return;
  const std::size_t row = gridRows_[Row];
  TPaymentApplication& app = batch_->Application();
  if (IsPayableField(Field, "PAY_TAG")) {
    // Blank, 0 and False mean not paid and other text means paid, so the X that FillGrid writes
    // reads back as a tick.
    const std::string mark = ufTrimStr(Text);
    grdDetailsTagChange(Row, !mark.empty() && mark != "0" && !SameText(mark, "False"));
    return;
  }
  TApplyResult result;
  if (IsPayableField(Field, "APPL_AMT")) {
    result = app.SetApplied(row, ufTypedAmount(Text));
  } else if (IsPayableField(Field, "ADJ_AMT")) {
    result = app.SetDiscount(row, ufTypedAmount(Text));
  } else if (IsPayableField(Field, "NOTE")) {
    app.Rows()[row].Document.Set("NOTE", Text);
  }
  if (!result) ufInform(result.Message);
  // Runs after a refusal as well: the redraw below replaces the refused text with the amount the
  // engine holds.
  batch_->upStoreRow(row);
  upShowTotals();
  FillGrid();
}

void TfrmPayable::upShowTotals() {
  if (!batch_) return;
  const TPaymentApplication& app = batch_->Application();
  if (onCheckPage_) {
    if (current_ < batch_->CheckList().size()) {
      batch_->upShowCheck(current_);
      // The figure and the wording are both taken from this header's PAID_AMT, so they agree after
      // a change to the check's bills.
      const TDocRow& h = batch_->CheckList()[current_].Header;
      dbedtPaid_Amt->SetText(ufTrimStr(ufMoneyText(h.Money("PAID_AMT"))));
      edtAmountWords->SetText(
          ufAmountToWords(h.Money("PAID_AMT"), [this](std::string_view E) { return Tr(std::string(E)); }));
    }
    return;
  }
  // The box is written only while the total follows the applied amounts; otherwise it holds the
  // user's own figure and is left alone.
  if (app.PaidFollowsApplied()) edtPaidAmt->SetText(ufTrimStr(ufMoneyText(app.PaidTotal())));
  pnlTotalApplAmt->SetCaption(ufMoneyText(app.AppliedTotal()));
  pnlPaidAmtBalance->SetCaption(ufMoneyText(app.PaidTotal() - app.AppliedTotal()));
}

// ---- The grid -----------------------------------------------------------------------------------

void TfrmPayable::upSetupGrid() {
  const std::vector<std::string>& fields = onCheckPage_ ? checkFields_ : selectFields_;
  const std::vector<std::string> titles = PayableList(onCheckPage_ ? "grdCheck-Grid-Displays" : "grdPayable-Grid-Displays",
                                                      onCheckPage_ ? kPayableCheckTitles : kPayableSelectTitles);
  const std::vector<std::string> sizes = PayableList("", onCheckPage_ ? kPayableCheckSizes : kPayableSelectSizes);
  grdDetails->SetColCount(static_cast<int>(fields.size()));
  // The resize modes first: a column that stretched on the other page
  // takes its width again.
  if (auto* table = qobject_cast<QTableWidget*>(grdDetails->Widget())) {
    const char* stretch = onCheckPage_ ? "NOTE" : "VEND_NAME";
    for (std::size_t c = 0; c < fields.size(); ++c) {
      table->horizontalHeader()->setSectionResizeMode(
          static_cast<int>(c), IsPayableField(fields[c], stretch) ? QHeaderView::Stretch : QHeaderView::Interactive);
    }
  }
  for (std::size_t c = 0; c < fields.size(); ++c) {
    // A column without a title shows its field name instead of an empty heading.
    grdDetails->SetCells(static_cast<int>(c), 0, Tr(c < titles.size() ? titles[c] : fields[c]));
    // A word such as Default reads as 0 and stands for 10 characters. At 9 pixels each plus 8 that
    // gives 98 pixels, while a size of 12 gives 116 and a size of 5 gives 53.
    const int size = c < sizes.size() ? std::atoi(sizes[c].c_str()) : 0;
    grdDetails->SetColWidths(static_cast<int>(c), (size > 0 ? size : 10) * kPayableCharWidth + 8);
  }
  FillGrid();
}

void TfrmPayable::FillGrid() {
  // Keeps the texts written below from being taken for typed amounts. The flag is a plain bool
  // that this method leaves false, so a caller cannot rely on it still being set afterwards.
  filling_ = true;
  gridRows_.clear();
  if (batch_) {
    if (onCheckPage_) {
      // On the check page the grid shows the current check's bills, held as batch row numbers.
      // Without a current check the list stays empty and only the title row remains.
      if (current_ < batch_->CheckList().size()) gridRows_ = batch_->CheckList()[current_].Bills;
    } else {
      // On the first page a grid row and its batch row have the same number.
      for (std::size_t i = 0; i < batch_->RowCount(); ++i) gridRows_.push_back(i);
    }
  }
  const std::vector<std::string>& fields = onCheckPage_ ? checkFields_ : selectFields_;
  grdDetails->SetRowCount(static_cast<int>(gridRows_.size()) + 1);
  for (std::size_t r = 0; r < gridRows_.size(); ++r) {
    const TApplyRow& row = batch_->Application().Rows()[gridRows_[r]];
    for (std::size_t c = 0; c < fields.size(); ++c) {
      const std::string& f = fields[c];
      std::string text;
      if (IsPayableField(f, "PAY_TAG")) {
        text = row.PaidInFull ? "X" : "";
      } else if (IsPayableField(f, "APPL_AMT")) {
        text = ufMoneyText(row.Applied);
      } else if (IsPayableField(f, "ADJ_AMT")) {
        text = ufMoneyText(row.Discount);
      } else if (IsPayableField(f, "BALANCE")) {
        // Shows the engine's BalanceBefore for the row, not the document's BALANCE field that the
        // last branch would read.
        text = ufMoneyText(row.BalanceBefore);
      } else if (IsPayableField(f, "DUE_DATE")) {
        text = ufDateToText(ProgramSettings().gDateFormat, row.Document.Date("DUE_DATE"));
      } else {
        text = row.Document.Text(f);
      }
      grdDetails->SetCells(static_cast<int>(c), static_cast<int>(r) + 1, text);
    }
  }
  filling_ = false;
}

void TfrmPayable::grdDetailsEnter(TComponent*) {
  // From here on Delete removes a bill from the check instead of the whole check. The buttons
  // below stay off until pnlCheckEnter or another call of upEnableCheckButtons sets them again.
  gridActive_ = true;
  for (TButton* b : {btnNext, btnPrior, btnFind, btnCancel, btnSave}) b->SetEnabled(false);
}

void TfrmPayable::pnlCheckEnter(TComponent*) {
  gridActive_ = false;
  upEnableCheckButtons();
}

// ---- Pages --------------------------------------------------------------------------------------

void TfrmPayable::PageControlChanging(TComponent*, bool& AllowChange) {
  // Without a batch the decision is left as the caller passed it in.
  if (!batch_) return;
  if (!onCheckPage_) {
    const TPaymentApplication& app = batch_->Application();
    // Row count, paid total and applied total together decide whether the first page may be left.
    // On a refusal the focus goes to the criteria if no bill is selected, otherwise to the paid
    // amount.
    const TApplyResult leave = ufPayablePageLeave(static_cast<int>(batch_->RowCount()), app.PaidTotal(),
                                                  app.AppliedTotal(), [this](const std::string& E) { return Tr(E); });
    pageReady_ = static_cast<bool>(leave);
    AllowChange = pageReady_;
    if (!leave) {
      ufInform(leave.Message);
      if (batch_->RowCount() == 0) {
        edtDueDate->SetFocus();
      } else {
        edtPaidAmt->SetFocus();
      }
    }
    return;
  }
  // Going back clears the batch in PageControlChange, so the user has to confirm it first.
  AllowChange = MessageDlg(Tr("Are you sure you want to abort current batch ") + Tr(" and start over?"), mtConfirmation,
                           TMsgDlgButtons{mbYes, mbNo}, 0) == mrYes;
}

void TfrmPayable::PageControlChange(TComponent*) {
  onCheckPage_ = PageControl->ActivePage() == tabCheck;
  gridActive_ = false;
  if (onCheckPage_) {
    pageReady_ = false;
    pnlStatus->SetVisible(false);
    btnPrint->SetEnabled(true);
    SetHelpContext(kPayableCheckHelp);
    TPaymentApplication& app = batch_->Application();
    // On the checks every bill may take its whole due amount.
    app.SetPaidFollowsApplied(false);
    app.SetPaidTotal(batch_->TotalDue());
    const TStoreResult built = batch_->upBuildChecks(ProgramSettings().gCountry);
    // A refusal is reported and the page is still shown; upShowCheck copes with an empty check
    // list by blanking the panel.
    if (!built) ufInform(built.Message);
    // Set before upSetupGrid, because the FillGrid inside it already reads the check at current_.
    current_ = 0;
    upSetupGrid();
    upShowCheck();
    dbedtPay_Name->SetFocus();
  } else {
    pnlStatus->SetVisible(true);
    btnPrint->SetEnabled(false);
    SetHelpContext(kPayableSelectHelp);
    // The clearing has to come first: it leaves the paid amount and the status panels blank, and
    // upResetCriteria then writes their starting 0 and 0.00. In the other order they would end up
    // blank.
    btnClearClick(nullptr);
    upResetCriteria();
    upSetupGrid();
    edtDueDate->SetFocus();
  }
  upEnableCheckButtons();
}

// Changes the page from code with the same two steps as a click on a tab. Returns true if the page
// is already shown or was changed, and false if PageControlChanging refused.
bool TfrmPayable::upGoToPage(bool CheckPage) {
  if (onCheckPage_ == CheckPage) return true;
  bool allow = true;
  PageControlChanging(PageControl, allow);
  if (!allow) return false;
  PageControl->SetActivePage(CheckPage ? tabCheck : tabPayable);
  PageControlChange(PageControl);
  return true;
}

// Turns the record buttons off unless the check page holds at least one check, then sets Prior and
// Next by position. With three checks the first has Next alone, the second both and the third
// Prior alone.
void TfrmPayable::upEnableCheckButtons() {
  const bool checks = onCheckPage_ && batch_ && !batch_->CheckList().empty();
  for (TButton* b : {btnNext, btnPrior, btnFind, btnSave, btnDelete, btnCancel, btnBatchSave}) b->SetEnabled(checks);
  if (checks) {
    btnPrior->SetEnabled(current_ > 0);
    btnNext->SetEnabled(current_ + 1 < batch_->CheckList().size());
  }
}

// ---- Write Check --------------------------------------------------------------------------------

void TfrmPayable::upShowCheck() {
  // While the boxes are being filled, upReadCheckPanel returns at once, so a half-changed panel
  // cannot be written over the check.
  filling_ = true;
  const bool any = batch_ && current_ < batch_->CheckList().size();
  const TDocRow empty;
  // Without a current check the boxes are filled from an empty row. The date is tested separately
  // below, so that no date text is made from a missing value.
  const TDocRow& h = any ? batch_->CheckList()[current_].Header : empty;
  dbedtPay_Name->SetText(h.Text("PAY_NAME"));
  TEdit* address[] = {dbedtPay_Add1, dbedtPay_Add2, dbedtPay_Add3, dbedtPay_Add4};
  for (int i = 0; i < 4; ++i) address[i]->SetText(h.Text("PAY_ADD" + std::to_string(i + 1)));
  dbedtRef_No->SetText(h.Text("REF_NO"));
  dbedtPaid_Date->SetText(any ? ufDateToText(ProgramSettings().gDateFormat, h.Date("PAID_DATE")) : std::string());
  dbcbxPaid_Type->SetText(h.Text("PAID_TYPE"));
  dblkpBank_No->SetText(h.Text("BANK_NO"));
  dbedtNote->SetText(h.Text("NOTE"));
  filling_ = false;
  upShowTotals();
  FillGrid();
  upEnableCheckButtons();
}

// Copies the panel into the check at current_, so it has to run before current_ changes;
// afterwards the texts would land in another check. The paid amount is left out, because its box
// is read-only and shows the header's figure.
void TfrmPayable::upReadCheckPanel() {
  if (filling_ || !batch_ || !onCheckPage_ || current_ >= batch_->CheckList().size()) return;
  auto set = [&](const char* Field, const std::string& Text) { batch_->SetCheckField(current_, Field, Variant(Text)); };
  set("PAY_NAME", dbedtPay_Name->Text());
  TEdit* address[] = {dbedtPay_Add1, dbedtPay_Add2, dbedtPay_Add3, dbedtPay_Add4};
  for (int i = 0; i < 4; ++i) set(("PAY_ADD" + std::to_string(i + 1)).c_str(), address[i]->Text());
  set("REF_NO", dbedtRef_No->Text());
  set("PAID_TYPE", dbcbxPaid_Type->Text());
  set("BANK_NO", dblkpBank_No->Text());
  set("NOTE", dbedtNote->Text());
  const TDateTime date = ufDateTextToDate(dbedtPaid_Date->Text(), ProgramSettings().gDateFormat);
  // A text that yields no positive date leaves the check's PAID_DATE as it was.
  if (date > 0) batch_->SetCheckField(current_, "PAID_DATE", Variant::FromDate(date));
}

void TfrmPayable::dbcbxPaid_TypeExit(TComponent*) {
  const std::string typed = ufTrimStr(dbcbxPaid_Type->Text());
  auto* main = dynamic_cast<TfrmMain*>(norvik::Application->MainForm());
  if (!typed.empty() && dbcbxPaid_Type->Items().IndexOf(typed) < 0 && main != nullptr &&
      main->DataModule().tblSysRsc != nullptr) {
    // The same question and the same written list as every "Pay by" box.
    dbcbxPaid_Type->SetText(typed);
    // On a yes the enlarged list is written back under ApPaidType, the list FormCreate loads, so
    // later forms offer the new entry. On a no the typed text is still used for this check.
    if (ufConfirmAddItem(*dbcbxPaid_Type)) {
      upSetRsc(*main->DataModule().tblSysRsc, "ApPaidType", "RscMemo", ufComboItemsToText(*dbcbxPaid_Type));
    }
    // Adding the first item may select it; the typed text stays.
    dbcbxPaid_Type->SetText(typed);
  }
  upReadCheckPanel();
}

void TfrmPayable::lkpApphdIDKeyDown(TComponent*, Word& Key, TShiftState) {
  if (Key == VK_ESCAPE) lkpApphdID->SetVisible(false);
}

void TfrmPayable::btnNextClick(TComponent*) {
  // Adds to current_ instead of subtracting from the size, because the size is unsigned and an
  // empty list minus one would wrap to a huge number.
  if (!batch_ || current_ + 1 >= batch_->CheckList().size()) return;
  // Saves the edits into the check being left before the position moves on.
  upReadCheckPanel();
  ++current_;
  upShowCheck();
}

void TfrmPayable::btnPriorClick(TComponent*) {
  if (!batch_ || current_ == 0) return;
  upReadCheckPanel();
  --current_;
  upShowCheck();
}

void TfrmPayable::btnFindClick(TComponent*) {
  if (!batch_ || batch_->CheckList().empty()) return;
  // Brings the batch up to date with the panel before the dialog searches its checks.
  upReadCheckPanel();
  if (!FindPrepared) upPrepareFind("Apphd");
  // The dialog works on the batch's own checks, not on the stored payments. The key is read from
  // the record that data set stands on after the dialog closes, and a key that is not in the list
  // leaves current_ unchanged.
  lkpDialog->SetrDataSet(&batch_->Checks());
  lkpDialog->upPrepareDialog();
  if (!lkpDialog->ufExecute()) return;
  const std::string key = ufTrimStr(batch_->Checks().FieldByName("APPHD_ID")->AsString());
  for (std::size_t i = 0; i < batch_->CheckList().size(); ++i) {
    if (batch_->CheckList()[i].Key() == key) current_ = i;
  }
  upShowCheck();
}

void TfrmPayable::btnCancelClick(TComponent* Sender) {
  // A call from code with a null Sender skips the question.
  if (Sender != nullptr &&
      MessageDlg(Tr("Do you want to Cancel all change?"), mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0) != mrYes) {
    return;
  }
  // The panel shows the check as the batch holds it.
  upShowCheck();
}

void TfrmPayable::btnDeleteClick(TComponent*) {
  if (!batch_ || current_ >= batch_->CheckList().size()) return;
  if (!ufHasDeleteRight(RightsName)) {
    ufInform(Tr("You do not have the access right to delete."));
    return;
  }
  if (gridActive_) {
    // Grid row 0 holds the titles, so grid row 2 is the check's second bill, position 1.
    // upDeleteBill takes that position within the check, not the batch row from gridRows_.
    const int row = grdDetails->Row() - 1;
    if (row < 0 || row >= static_cast<int>(gridRows_.size())) return;
    if (!ufConfirm(Tr("Do you want to delete current record?"))) return;
    batch_->upDeleteBill(current_, static_cast<std::size_t>(row));
  } else {
    if (!ufConfirm(Tr("Do you want to delete this transaction?"))) return;
    batch_->upDeleteCheck(current_);
  }
  // Deleting the last of three checks leaves current_ at 2 with two checks, so it steps back to 1.
  // When no check is left current_ stays 0 and upShowCheck blanks the panel.
  if (current_ >= batch_->CheckList().size() && current_ > 0) --current_;
  upShowCheck();
}

// Which holds positions in the check list. The callers make sure the batch exists, as it is not
// tested here, and the panel is read first so that the save includes what was just typed.
bool TfrmPayable::upSave(const std::vector<std::size_t>& Which) {
  upReadCheckPanel();
  const TStoreResult saved = batch_->SaveChecks(Which);
  if (!saved) {
    // A failed save stores nothing; the batch stays as it was for another try.
    ufInform(saved.Message);
    return false;
  }
  return true;
}

void TfrmPayable::btnSaveClick(TComponent*) {
  if (!batch_ || current_ >= batch_->CheckList().size()) return;
  upSave({current_});
  // Needed after entering the grid, which had turned some of these buttons off. The result of the
  // save is not used, since upSave has already shown its message.
  upEnableCheckButtons();
}

void TfrmPayable::btnBatchSaveClick(TComponent*) {
  if (!batch_ || batch_->CheckList().empty()) return;
  upReadCheckPanel();
  const TStoreResult saved = batch_->SaveAll();
  pageReady_ = static_cast<bool>(saved);
  if (!saved) {
    ufInform(saved.Message);
    // On a failure the checks stay on display and the batch is not cleared.
    return;
  }
  // The batch is done: an empty first page for the next one.
  PageControl->SetActivePage(tabPayable);
  // Called directly instead of through upGoToPage, which would ask whether to abort a batch that
  // has just been saved. This call also clears the batch.
  PageControlChange(PageControl);
}

void TfrmPayable::btnPrintClick(TComponent*) {
  if (!batch_ || current_ >= batch_->CheckList().size()) return;
  const TPayableCheck& check = batch_->CheckList()[current_];
  TVendorPaymentStore store(env_);
  TDocRow stored;
  // The printed mark is read from the stored payment, not from the batch's copy, and a check
  // marked Y is not printed again from here.
  if (check.Stored && store.FindRow("APPHD.DB", "APPHD_ID", check.Key(), stored) &&
      ufTrimStr(stored.Text("PRINTED")) == "Y") {
    ufInform(Tr("btnPrintClick, This check record is already printed..."));
    return;
  }
  // A check is printed from its stored payment.
  if (!check.Stored && !upSave({current_})) return;
  PrintDocumentByCode('K', check.Key());
}

void TfrmPayable::btnHelpClick(TComponent*) {
  upShowHelp("Help\\RIRADOR.HLP", onCheckPage_ ? kPayableCheckHelp : kPayableSelectHelp);
}

}  // namespace norvik
