/*
 * Runs the vendor payment form: a vendor is accepted, a paid total is spread over the open bills,
 * and the record is stored through store_. Mode 0 is a payment being entered, Mode 1 a stored one.
 * Edits go into payment_ (typedHeader_ until a vendor is accepted), and the controls are repainted
 * from there with filling_ set, so that handlers testing it do not take the repaint for typing.
 * Moving to another record runs upAutoSave, which raises Modified; upCommit lowers it after a
 * successful save, so callers that find it still set stay on the record.
 */
#include "payments/forms/ap_apply_form.h"

#include <algorithm>
#include <cmath>

#include "common/date_text.h"
#include "common/forms/message_helpers.h"
#include "common/forms/settings_lists.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "common/rights.h"
#include "common/settings_rows.h"
#include "common/text_helpers.h"
#include "documents/forms/line_dialogs.h"
#include "documents/section_arranger.h"
#include "engine/query/dataset/program_table.h"
#include "payments/forms/check_form.h"
#include "payments/forms/payment_moves.h"
#include "payments/payment_records.h"
#include "platform/core/code_page.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/message_service.h"
#include "reporting/forms/print_launcher.h"
#include "shell/data_module.h"
#include "shell/main_window.h"

namespace norvik {

namespace {

constexpr char kApDrillSeparator = '\x02';
constexpr int kApHelpContext = 1801;
constexpr int kApGridCharWidth = 9;
constexpr const char* kApDefaultGridFields = "Pay_Tag, Rece_No, Tran_Type, Rece_Date, Due_Date, Total, Balance, Adj_Amt, Appl_Amt";
constexpr const char* kApDefaultGridTitles = "Paid, Number, Type, Date, Due Date, Total, Balance, Discount, Applied";
constexpr const char* kApDefaultGridSizes = "5, 12, 12, 11, 11, 12, 12, 11, 12";

std::string ApTr(const std::string& English) { return ufTranslateText(English); }

// A settings text that is blank after trimming is replaced by the built-in list, so the grid has
// columns even when nothing was set up.
std::vector<std::string> ApSettingsList(const char* Row, const char* Default) {
  std::string text = ufSettingsMemo(Row);
  if (ufTrimStr(text).empty()) text = Default;
  return ufListItems(text);
}

}  // namespace

// Controls are created and handlers connected here, while vendors, banks and grid columns are read
// in FormCreate. A store exchanged through upSetStoreEnv before that is the one they come from.
TfrmApApply::TfrmApApply(TComponent* AOwner) : TfrmAPMaster(AOwner, "frmApApply", "Payment") {
  SetHelpContext(kApHelpContext);
  RightsName = "mnuApApply";
  TDocumentStoreEnv env;
  env.Translate = ApTr;
  store_ = std::make_unique<TVendorPaymentStore>(env);

  auto label = [this](TLabel** Label, const char* Name, const char* Text, int Left, int Top, int Width = 80) {
    *Label = MakeControl<TLabel>(this, pnlHeader, Name, Left, Top + 4, Width, 18);
    (*Label)->SetCaption(Text);
  };
  pnlVendor = MakeControl<TPanel>(this, pnlHeader, "pnlVendor", 10, 8, 70, 24);
  pnlVendor->SetCaption("Vendor");
  dblkpName = MakeControl<TComboBox>(this, pnlHeader, "dblkpName", 84, 8, 300, 24);
  dblkpName->OnExit = Handler(this, &TfrmApApply::dblkpNameExit);
  // The combo reports a row chosen from its list as a click.
  dblkpName->OnClick = Handler(this, &TfrmApApply::dblkpNameLookupRecChanged);
  dblkpName->OnKeyPress = [this](TComponent* Sender, char& Key) { dblkpNameKeyPress(Sender, Key); };
  dblkpName->OnMouseUp = [this](TComponent* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
    dblkpNameMouseUp(Sender, Button, Shift, X, Y);
  };
  lstAddress = MakeControl<TDBAddress>(this, pnlHeader, "lstAddress", 84, 38, 300, 97);
  lstAddress->SetrAddressType(atVend);
  lstAddress->SetrNumLines(4);
  lstAddress->SetrDataset(tblVendor);
  // The helper works on this form's own objects: payment_, filling_ and lstAddress are passed by
  // address, so lstAddress has to be created above this line. NewCheck looks up store_ when it is
  // called, so it follows a store exchanged later.
  amounts_ = TPaymentAmounts({.Payment = &payment_,
                              .Balance = lstAddress,
                              .Filling = &filling_,
                              .Translate = ApTr,
                              .MoneyText = [](Currency Value) { return ufMoneyText(Value); },
                              .Editable = [this] { return ufHeaderEditable(); },
                              .MarkModified = [this] { Modified = true; },
                              .ShowHeaderTotals = [this] { upUpdateApphd(); },
                              .Refresh = [this] { upRefresh(); },
                              .FillGrid = [this] { FillGrid(); },
                              .NewCheck = [this](TDocRow& Row) { return store_->NewCheck(payment_, Row); }});

  label(&lblRef_No, "lblRef_No", "Ref No.", 400, 8);
  dbedtRef_No = MakeControl<TEdit>(this, pnlHeader, "dbedtRef_No", 484, 8, 110, 24);
  dbedtRef_No->OnEnter = Handler(this, &TfrmApApply::dbedtRef_NoEnter);
  dbedtRef_No->OnExit = Handler(this, &TfrmApApply::dbedtRef_NoExit);
  label(&lblVoucherNo, "lblVoucherNo", "Voucher No.", 610, 8, 90);
  dbEdtVoucherNo = MakeControl<TEdit>(this, pnlHeader, "dbEdtVoucherNo", 704, 8, 100, 24);
  dbEdtVoucherNo->SetReadOnly(true);
  dbEdtVoucherNo->SetTabStop(false);

  label(&lblPaid_Date, "lblPaid_Date", "Date", 400, 38);
  dbedtPaid_Date = MakeControl<TEdit>(this, pnlHeader, "dbedtPaid_Date", 484, 38, 110, 24);
  dbedtPaid_Date->OnEnter = [this](TComponent*) { EnterText = dbedtPaid_Date->Text(); };
  label(&lblPaid_Type, "lblPaid_Type", "Pay by", 610, 38, 90);
  dbcbxPaid_Type = MakeControl<TComboBox>(this, pnlHeader, "dbcbxPaid_Type", 704, 38, 160, 24);
  dbcbxPaid_Type->OnEnter = [this](TComponent*) { EnterText = dbcbxPaid_Type->Text(); };
  dbcbxPaid_Type->OnChange = Handler(this, &TfrmApApply::dbcbxPaid_TypeChange);
  dbcbxPaid_Type->OnExit = Handler(this, &TfrmApApply::dbcbxPaid_TypeExit);
  // Check stands in the same place as Pay by, and Cash in the same place as Paid Amt.
  // upSetupLayout shows one set and hides the other, so a change to one position has to fit both.
  label(&lblCheck, "lblCheck", "Check", 610, 38, 90);
  dbedtCheck = MakeControl<TEdit>(this, pnlHeader, "dbedtCheck", 704, 38, 130, 24);
  dbedtCheck->OnEnter = Handler(this, &TfrmApApply::dbedtCheckEnter);
  dbedtCheck->OnExit = Handler(this, &TfrmApApply::dbedtCheckExit);
  spbCheck = MakeControl<TButton>(this, pnlHeader, "spbCheck", 838, 38, 26, 24, Handler(this, &TfrmApApply::spbCheckClick));
  spbCheck->SetCaption("...");

  label(&lblPaid_Amt, "lblPaid_Amt", "Paid Amt", 400, 68);
  dbedtPaid_Amt = MakeControl<TEdit>(this, pnlHeader, "dbedtPaid_Amt", 484, 68, 110, 24);
  dbedtPaid_Amt->OnEnter = Handler(this, &TfrmApApply::dbedtPaid_AmtEnter);
  dbedtPaid_Amt->OnExit = Handler(this, &TfrmApApply::dbedtPaid_AmtExit);
  label(&lblCash, "lblCash", "Cash", 400, 68);
  dbedtCash = MakeControl<TEdit>(this, pnlHeader, "dbedtCash", 484, 68, 110, 24);
  dbedtCash->OnEnter = Handler(this, &TfrmApApply::dbedtCashEnter);
  dbedtCash->OnExit = Handler(this, &TfrmApApply::dbedtCashExit);
  for (TEdit* amount : {dbedtPaid_Amt, dbedtCash, dbedtCheck}) {
    amount->OnKeyPress = [](TComponent*, char& Key) { upNumericKeyPress(Key); };
  }
  label(&lblBank, "lblBank", "Bank", 610, 68, 90);
  dblkpcbopBank = MakeControl<TComboBox>(this, pnlHeader, "dblkpcbopBank", 704, 68, 160, 24);
  dblkpcbopBank->OnExit = Handler(this, &TfrmApApply::dblkpcbopBankExit);
  dblkpcbopBank->OnClick = [this](TComponent*) { btnPrint->SetEnabled(true); };

  chkAutoApply = MakeControl<TCheckBox>(this, pnlHeader, "chkAutoApply", 400, 100, 150, 20);
  chkAutoApply->SetCaption("Auto Apply");
  chkAutoApply->OnClick = Handler(this, &TfrmApApply::chkAutoApplyClick);
  label(&lblNote, "lblNote", "Note", 400, 128);
  dbedtNote = MakeControl<TEdit>(this, pnlHeader, "dbedtNote", 484, 128, 380, 24);
  dbedtNote->OnEnter = [this](TComponent*) { EnterText = dbedtNote->Text(); };
  dbedtNote->OnExit = [this](TComponent*) {
    // Modified is raised here but not lowered: leaving this field unchanged must not forget a
    // change made elsewhere on the form.
    if (!Modified) Modified = dbedtNote->Text() != EnterText;
    upReadControls();
  };

  chkTransfer = MakeControl<TCheckBox>(this, pnlHeader, "chkTransfer", 400, 160, 190, 20);
  chkTransfer->SetCaption("Use Transfer Checks");
  chkTransfer->OnClick = Handler(this, &TfrmApApply::chkTransferClick);
  lblTransfer = MakeControl<TLabel>(this, pnlHeader, "lblTransfer", 610, 162, 90, 18);
  lblTransfer->SetCaption("Transfer");
  dblkpCheck = MakeControl<TComboBox>(this, pnlHeader, "dblkpCheck", 704, 158, 160, 24);
  dblkpCheck->OnEnter = Handler(this, &TfrmApApply::dblkpCheckEnter);
  dblkpCheck->OnExit = Handler(this, &TfrmApApply::dblkpCheckExit);
  lblMsg = MakeControl<TLabel>(this, pnlHeader, "lblMsg", 84, 162, 300, 18);
  lblMsg->SetCaption("Transfer check can not be edited.");
  lblMsg->Widget()->setStyleSheet("QLabel { color: red; }");
  for (TControl* hidden : std::initializer_list<TControl*>{chkTransfer, dblkpCheck, lblTransfer, lblMsg}) {
    hidden->SetVisible(false);
  }

  // The status bar: the currency line and the totals.
  lblCurrency = MakeControl<TLabel>(this, pnlStatus, "lblCurrency", 10, 36, 500, 18);
  lblCurrency->SetCaption("");
  auto total = [this](TEdit** Edit, const char* Name, const char* LabelName, const char* Caption, int Left) {
    auto* caption = MakeControl<TLabel>(this, pnlStatus, LabelName, Left, 9, 110, 18);
    caption->SetCaption(Caption);
    *Edit = MakeControl<TEdit>(this, pnlStatus, Name, Left + 112, 6, 110, 24);
    (*Edit)->SetReadOnly(true);
    (*Edit)->SetTabStop(false);
  };
  total(&dbedtTota_Cred, "dbedtTota_Cred", "lblTota_Cred", "Total Paid Amt", 10);
  total(&dbedtApplied, "dbedtApplied", "lblApplied", "Total Applied  ", 290);
  total(&dbedtTo_Apply, "dbedtTo_Apply", "lblTo_Apply", "To Apply  ", 570);

  pnlProgress = MakeControl<TPanel>(this, this, "pnlProgress", 300, 240, 300, 60);
  pnlProgress->SetCaption("Please Wait...");
  pbProgress = MakeControl<TProgressBar>(this, pnlProgress, "pbProgress", 10, 36, 280, 16);
  pnlProgress->SetVisible(false);

  grdDetails->SetFixedCols(0);
  grdDetails->SetFixedRows(1);
  grdDetails->SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goEditing, goTabs, goColSizing});
  grdDetails->OnSetEditText = [this](TComponent*, int ACol, int ARow, const std::string& Value) {
    // Grid row 0 holds the titles, so grid row 1 is row 0 of the application. Text set while
    // FillGrid paints is ignored; otherwise painting a cell would count as an edit.
    if (filling_ || ACol < 0 || ACol >= static_cast<int>(gridFields_.size())) return;
    upSetGridCell(ARow - 1, gridFields_[ACol], Value);
  };
  grdDetails->OnEnter = Handler(this, &TfrmApApply::grdDetailsEnter);
  grdDetails->OnExit = Handler(this, &TfrmApApply::grdDetailsExit);
  grdDetails->OnDblClick = [this](TComponent*) {
    const int row = grdDetails->Row() - 1;
    grdDetailsEditButtonClick(row);
  };

  OnCreate = Handler(this, &TfrmApApply::FormCreate);
  OnShow = Handler(this, &TfrmApApply::FormShow);
  OnActivate = Handler(this, &TfrmApApply::FormActivate);
  OnDeactivate = Handler(this, &TfrmApApply::FormDeactivate);
  OnClose = Handler(this, &TfrmApApply::FormClose);
  OnKeyPress = [this](TComponent*, char& Key) { upEnterAsTab(Key); };
}

TfrmApApply::~TfrmApApply() = default;

// The former store is destroyed here. Rows already read into payment_, vendors_ and banks_ stay as
// they are and are not read again from the new store.
void TfrmApApply::upSetStoreEnv(TDocumentStoreEnv Env) {
  if (!Env.Translate) Env.Translate = ApTr;
  store_ = std::make_unique<TVendorPaymentStore>(std::move(Env));
}

// ---- Life cycle -----------------------------------------------------------------------------------

void TfrmApApply::FormCreate(TComponent* Sender) {
  const TProgramSettings& s = ProgramSettings();
  // The box took the language setting when it was built. Unless the setting has changed since,
  // this call returns at once and the four lines set in the constructor stay.
  lstAddress->SetrLanguage(s.gLanguage);
  upLoadPaidTypes();
  TfrmAPMaster::FormCreate(Sender);
  vendors_ = store_->TableRows("VENDOR.DB");
  upListVendorNames(dblkpName, vendors_);
  upSetupLayout(s.gLanguage, s.gCountry);
  banks_ = store_->TableRows("BANK.DB");
  // The leading empty entry lets the user choose no bank.
  std::vector<std::string> banks{""};
  for (const TDocRow& bank : banks_) banks.push_back(ufTrimStr(bank.Text("BANK_NO")));
  dblkpcbopBank->Items().Assign(banks);

  gridFields_ = ApSettingsList("grdRecehd-Grid-Fields", kApDefaultGridFields);
  const std::vector<std::string> titles = ApSettingsList("grdRecehd-Grid-Displays", kApDefaultGridTitles);
  const std::vector<std::string> sizes = ApSettingsList("grdRecehd-Grid-Sizes", kApDefaultGridSizes);
  grdDetails->SetColCount(static_cast<int>(gridFields_.size()));
  grdDetails->SetRowCount(1);
  // The three lists are matched by position. A field without a title shows its own name, one
  // without a size gets 10 characters, and a size below 4 is raised to 4. A size of 12 gives 12 *
  // 9 = 108 pixels.
  for (std::size_t c = 0; c < gridFields_.size(); ++c) {
    grdDetails->SetCells(static_cast<int>(c), 0, T(c < titles.size() ? titles[c] : gridFields_[c]));
    const int size = c < sizes.size() ? std::max(4, std::atoi(sizes[c].c_str())) : 10;
    grdDetails->SetColWidths(static_cast<int>(c), size * kApGridCharWidth);
  }
  upStretchColumn(grdDetails, gridFields_, "RECE_NO");
  TableEmpty = PaymentKeys().empty();
  btnPrint->SetEnabled(true);
}

void TfrmApApply::upLoadPaidTypes() {
  dbcbxPaid_Type->Items().Assign(upLoadRscList("ApPaidType"));
  if (dbcbxPaid_Type->Items().Count() > 0) dbcbxPaid_Type->SetItemIndex(0);
}

// Taiwanese entry splits the amount into cash and checks, while the other languages take one
// amount and a pay type. This affects more than the look: upReadControls takes the pay type from
// the combo while it is visible, and ShowPayTypeRules falls back to the header's type when it is
// not.
void TfrmApApply::upSetupLayout(TLanguages Language, int Country) {
  const bool taiwanese = Language == Taiwanese;
  for (TControl* c : std::initializer_list<TControl*>{lblCash, dbedtCash, lblCheck, dbedtCheck, spbCheck}) {
    c->SetVisible(taiwanese);
  }
  for (TControl* c : std::initializer_list<TControl*>{lblPaid_Amt, dbedtPaid_Amt, lblPaid_Type, dbcbxPaid_Type}) {
    c->SetVisible(!taiwanese);
  }
  const bool bank = Country == 8 || Country == 15;
  for (TControl* c : std::initializer_list<TControl*>{lblBank, dblkpcbopBank, lblVoucherNo, dbEdtVoucherNo}) {
    c->SetVisible(bank);
  }
}

void TfrmApApply::FormShow(TComponent* Sender) {
  TfrmAPMaster::FormShow(Sender);
  TableEmpty = PaymentKeys().empty();
  upEnableBrowse(TableEmpty);
}

void TfrmApApply::FormActivate(TComponent*) {
  const bool right = ufHasModifyRight(RightsName, TRightAdd::AlsoAdd);
  std::string& drill = ProgramSettings().gDrillDownNo;
  if (!drill.empty() && right) {
    // A drill-down request that does not contain this form's name is left in place, and the
    // activation ends here without touching the payment on screen.
    if (UpperCaseText(drill).find(UpperCaseText(Name())) == std::string::npos) return;
    const std::string id = ufTrimStr(drill.substr(0, drill.find(kApDrillSeparator)));
    // The request is cleared before the lookup, so a number that is not found gives one message
    // and is not tried again at the next activation.
    drill.clear();
    FirstShow = false;
    firstActivation_ = false;
    const std::vector<std::string> keys = PaymentKeys();
    if (std::find(keys.begin(), keys.end(), id) != keys.end()) {
      // The payment on screen is stored before the requested one takes its place in payment_.
      upAutoSave();
      upShowCurrent(id, nullptr);
    } else {
      ufInform(T("gDrillDownNo not found:") + " " + id);
      if (!HasPayment() && Mode == 0 && dblkpName->Text().empty()) btnNewClick(nullptr);
    }
  } else if (!right) {
    drill.clear();
    FirstShow = false;
    firstActivation_ = false;
    const std::vector<std::string> keys = PaymentKeys();
    // Without the right to change or add, no new payment is started; the last stored one is shown
    // instead.
    if (!keys.empty()) upShowCurrent(keys.back(), nullptr);
  } else if (firstActivation_) {
    btnNewClick(nullptr);
    FirstShow = false;
    firstActivation_ = false;
  } else {
    FirstShow = false;
    // Returning to an unchanged stored payment loads it again, so that what others stored
    // meanwhile appears. With unsaved changes a reload would drop them, so only the vendor is
    // shown again.
    if (Mode == 1 && !Busy && HasPayment() && !Modified) {
      std::string refusal;
      upShowPayment(payment_.Key(), refusal);
    } else if (HasPayment()) {
      upShowVendor(lstAddress, payment_.Header.Text("VEND_ID"));
    }
  }
  upShowCurrency();
}

void TfrmApApply::FormDeactivate(TComponent*) {
  // While closing, FormClose does the saving itself, and while Busy a step is still at work on
  // payment_; a save from here would come in between.
  if (closing_ || firstActivation_ || Busy) return;
  // The true keeps a payment whose vendor is not yet fully accepted. In dblkpNameExit the record
  // exists while the pre-payment question is open, but HasContent is set after the answer; without
  // the flag the record would be cancelled in that state.
  upAutoSave(true);
}

void TfrmApApply::FormClose(TComponent*, TCloseAction& Action) {
  if (!ufBankChosen(ProgramSettings().gCountry)) {
    // caNone keeps the form open, so the user can still choose a bank or another pay type.
    Action = caNone;
    return;
  }
  // This is set before the save, so that a deactivation during closing does not start a second
  // one.
  closing_ = true;
  upAutoSave();
  if (auto* main = dynamic_cast<TfrmMain*>(norvik::Application->MainForm())) main->upChildFormClose("frmApApply");
  Action = caFree;
}

// ---- Showing ----------------------------------------------------------------------------------------

std::vector<std::string> TfrmApApply::PaymentKeys() {
  return store_->PaymentKeys(TPaymentSide::Payable, {payment_kind::kEntered, payment_kind::kOnDocument});
}

bool TfrmApApply::ufHeaderEditable() const {
  // While Busy the form's own steps are at work on the record, so neither the closed period nor
  // the user's rights are consulted.
  if (Busy) return true;
  if (HasPayment() && ufInClosedPeriod(payment_.Header.Date("PAID_DATE"))) return false;
  return ufHasModifyRight(RightsName, Mode == 0 ? TRightAdd::AlsoAdd : TRightAdd::ModifyOnly);
}

bool TfrmApApply::upNewForVendor(const std::string& VendId) {
  // The record is built in a local and moved into payment_ at the end. When the store refuses, the
  // message is shown and the former payment_ is untouched.
  TOpenPayment fresh;
  const TStoreResult made = store_->NewPayment(TPaymentVariant::VendorPayment, VendId, fresh);
  if (!made) {
    ufInform(made.Message);
    return false;
  }
  // Values typed before the vendor was known replace the defaults of the new record. The paid
  // total is taken from the header afterwards, because PAID_AMT may be among the copied values.
  for (const auto& [field, value] : typedHeader_.Values()) fresh.Header.Set(field, value);
  fresh.Application.SetPaidTotal(fresh.Header.Money("PAID_AMT"));
  payment_ = std::move(fresh);
  upShowVendor(lstAddress, VendId);
  return true;
}

bool TfrmApApply::upShowPayment(const std::string& Key, std::string& Refusal) {
  upSetBusy(true);
  // Loading goes into a local record first. A refused load leaves the payment on screen as it was
  // and hands the reason back in Refusal.
  TOpenPayment loaded;
  const TStoreResult result = store_->Load(TPaymentVariant::VendorPayment, Key, loaded);
  upSetBusy(false);
  if (!result) {
    Refusal = result.Message;
    return false;
  }
  const int lines = static_cast<int>(loaded.StoredLines.size());
  upStartProgress(0, lines, 1);
  for (int i = 0; i < lines; ++i) upStepProgress();
  upHideProgress();
  payment_ = std::move(loaded);
  typedHeader_ = TDocRow{};
  GridActive = false;
  upStoredMode(pnlVendor, dblkpName);
  upShowVendor(lstAddress, payment_.Header.Text("VEND_ID"));
  // The repaint comes last because it reads payment_ and typedHeader_, which have just been
  // exchanged.
  upRefresh();
  return true;
}

void TfrmApApply::upShowCurrent(const std::string& Key, TComponent* Sender) {
  std::string refusal;
  if (upShowPayment(Key, refusal)) {
    if (dbedtRef_No->CanFocus()) dbedtRef_No->SetFocus();
    upShowCurrency();
    return;
  }
  upMoveOnFrom(*this, PaymentKeys(), Key, Sender);
}

void TfrmApApply::upReadControls() {
  // Without a payment the values are kept in typedHeader_, from which upNewForVendor copies them.
  // Amounts and bank are not read here: their own exit handlers check them before the header takes
  // them.
  TDocRow& h = HasPayment() ? payment_.Header : typedHeader_;
  h.Set("REF_NO", ufTrimStr(dbedtRef_No->Text()));
  h.Set("NOTE", dbedtNote->Text());
  if (HasPayment()) h.Set("AUTO_APPLY", chkAutoApply->Checked());
  if (dbcbxPaid_Type->Visible()) h.Set("PAID_TYPE", ufTrimStr(dbcbxPaid_Type->Text()));
  const std::string date = ufTrimStr(dbedtPaid_Date->Text());
  const TDateTime typed = ufDateTextToDate(date, ProgramSettings().gDateFormat);
  // A date is taken when it could be read, falls on another day and the header may be edited. In
  // other cases the header keeps its date, and the next upRefresh shows that one again. Dropping
  // the fraction compares whole days: 45000.75 and 45000.0 are the same day.
  if (typed > 0 && std::floor(typed) != std::floor(h.Date("PAID_DATE")) && ufHeaderEditable()) {
    h.Set("PAID_DATE", Variant::FromDate(std::floor(typed)));
  }
}

void TfrmApApply::FillGrid() {
  filling_ = true;
  const auto& rows = payment_.Application.Rows();
  // No rows are painted before a vendor is accepted, even though payment_ may already hold that
  // vendor's bills.
  const int count = HasContent && HasPayment() ? static_cast<int>(rows.size()) : 0;
  upFillRows(grdDetails, count, gridFields_.size(), [&](std::size_t c, int r) {
    const std::string f = ufTrimStr(gridFields_[c]);
    std::string text;
    // Columns that belong to the application are answered by ufApplyCellText; any other name is
    // read from the bill's own document row. A column added in the settings can therefore show a
    // further document field without a change here.
    if (!ufApplyCellText(rows[r], f, text)) text = rows[r].Document.Text(f);
    return text;
  });
  filling_ = false;
}

void TfrmApApply::ShowTotals() {
  upShowApplyTotals(payment_.Application, dbedtTota_Cred, dbedtApplied, dbedtTo_Apply,
                    [](Currency Value) { return ufMoneyText(Value); });
}

void TfrmApApply::ShowButtons() {
  if (Busy) return;
  upShowRecordButtons(TableEmpty);
}

void TfrmApApply::upRefresh() {
  filling_ = true;
  const TDocRow& h = HasPayment() ? payment_.Header : typedHeader_;
  if (HasPayment()) {
    const std::string name = ufTrimStr(h.Text("VEND_NAME"));
    if (dblkpName->Text() != name) dblkpName->SetText(name);
  }
  dbedtRef_No->SetText(h.Text("REF_NO"));
  dbedtPaid_Date->SetText(ufDateToText(ProgramSettings().gDateFormat, h.Date("PAID_DATE")));
  dbedtNote->SetText(h.Text("NOTE"));
  chkAutoApply->SetChecked(h.Flag("AUTO_APPLY"));
  const std::string type = ufTrimStr(h.Text("PAID_TYPE"));
  const int index = dbcbxPaid_Type->Items().IndexOf(type);
  // A pay type that is not in the list is shown as plain text. upReadControls then reads the same
  // type back, so merely opening and saving such a payment does not change it.
  if (index >= 0) {
    dbcbxPaid_Type->SetItemIndex(index);
  } else {
    dbcbxPaid_Type->SetText(type);
  }
  dbedtPaid_Amt->SetText(ufMoneyText(h.Money("PAID_AMT")));
  dbedtCash->SetText(ufMoneyText(h.Money("CASH_AMT")));
  dbedtCheck->SetText(ufMoneyText(h.Money("CHECK_AMT")));
  dbEdtVoucherNo->SetText(h.Text("APPHD_ID"));
  dblkpcbopBank->SetText(ufTrimStr(h.Text("BANK_NO")));
  // filling_ is a flag, not a counter, and FillGrid raises and lowers it by itself. Everything
  // that needs the guard has to be set above this line.
  filling_ = false;
  FillGrid();
  ShowTotals();
  ShowButtons();
  ShowPayTypeRules();
  ShowTransferControls();
}

// Carries the totals of the application into the header and shows them. It has to run after each
// change to the applied rows or the paid total, since the amount boxes are painted from the header
// and not from the application.
void TfrmApApply::upUpdateApphd() {
  upUpdateHeaderTotals(payment_.Application, payment_.Header, ProgramSettings().gLanguage == Taiwanese, ApTr);
  filling_ = true;
  dbedtPaid_Amt->SetText(ufMoneyText(payment_.Header.Money("PAID_AMT")));
  dbedtCash->SetText(ufMoneyText(payment_.Header.Money("CASH_AMT")));
  dbedtCheck->SetText(ufMoneyText(payment_.Header.Money("CHECK_AMT")));
  filling_ = false;
  ShowTotals();
}

// ---- Busy state and progress ----------------------------------------------------------------------

void TfrmApApply::upSetBusy(bool On) {
  // Busy is a flag and does not nest: upShowPayment, called from upCancelAll, ends the busy state
  // of its caller as well. Code placed after such a call can no longer count on being guarded.
  Busy = On;
  for (TButton* b : {btnNext, btnPrior, btnFind, btnNew, btnSave, btnCancel, btnDelete, btnHelp, btnClose}) {
    b->SetEnabled(!On);
  }
  chkAutoApply->SetEnabled(!On);
  pnlBack->SetEnabled(!On);
  // The buttons were all enabled above; ShowButtons then sets them to suit the record. It does
  // nothing while Busy, so the flag has to be lowered first.
  if (!On) ShowButtons();
}

void TfrmApApply::upStartProgress(int Min, int Max, int Step) {
  upStartPaymentProgress(pnlProgress, pbProgress, Min, Max, Step);
}

void TfrmApApply::upStepProgress() {
  upStepPaymentProgress(pnlProgress, pbProgress);
}

void TfrmApApply::upHideProgress() { pnlProgress->SetVisible(false); }

// ---- The vendor -------------------------------------------------------------------------------------

void TfrmApApply::dblkpNameExit(TComponent*) {
  Typing = false;
  // A vendor is accepted once per payment. With a payment open, leaving the combo again must not
  // build a second record.
  if (Mode == 1 || !dblkpName->Enabled() || HasPayment()) return;
  const std::string typed = ufTrimStr(dblkpName->Text());
  if (typed.empty()) return;
  // Date, note and reference typed so far have to reach typedHeader_ before upNewForVendor copies
  // it into the new record.
  upReadControls();
  // The vendors are read again, so that one added since the form was opened is found.
  vendors_ = store_->TableRows("VENDOR.DB");
  const TDocRow* vendor = ufVendorNamed(vendors_, typed);
  if (vendor == nullptr) {
    ufInform(T("This Vendor does not exist!...") + "  " + T("Click OK button to select another vendor."));
    // The null sender cancels without asking. As Mode is still 0, the form starts over with an
    // empty payment.
    btnCancelClick(nullptr);
    HasContent = false;
    return;
  }
  if (!upNewForVendor(vendor->Text("VEND_ID"))) return;
  // A vendor without a matching open invoice can still be paid in advance: OK keeps the record
  // with an empty bill list. Any other answer drops it through btnCancelClick, which also gives
  // its voucher number back.
  if (!ufCheckInvoice(Application().Rows(), "POSITIVE")) {
    const int answer = MessageDlg(T("This Vendor has no open invoice!") + "  " + T("OK: to enter pre-payment checks.") +
                                      "  " + T("Cancel: to select another customer."),
                                  mtConfirmation, mbOKCancel, 0);
    if (answer != mrOk) {
      btnCancelClick(nullptr);
      HasContent = false;
      return;
    }
    // A pre-payment: no document list.
    Application().Rows().clear();
  }
  // From here on upAutoSave stores this payment instead of dropping it, and the grid shows its
  // rows.
  HasContent = true;
  // The record was built for this vendor, so the name is locked until a new payment is started.
  dblkpName->SetEnabled(false);
  btnCancel->SetEnabled(true);
  btnSave->SetEnabled(true);
  TableEmpty = false;
  upRefresh();
  upOfferTransferChecks();
  upShowCurrency();
}

void TfrmApApply::dblkpNameLookupRecChanged(TComponent*) {
  // A key press sets Typing and releasing the mouse clears it, so a name is accepted here when it
  // was picked with the mouse and not while it is still being typed.
  if (Typing || filling_ || !dblkpName->Enabled()) return;
  const std::string chosen = ufTrimStr(dblkpName->Text());
  vendors_ = store_->TableRows("VENDOR.DB");
  for (const TDocRow& v : vendors_) {
    if (SameText(ufTrimStr(v.Text("VEND_NAME")), chosen)) upShowVendor(lstAddress, v.Text("VEND_ID"));
  }
  // Leaving the lookup accepts the vendor.
  TEdit* next = dbedtRef_No->Visible() ? dbedtRef_No : dbedtPaid_Date;
  if (next->CanFocus()) next->SetFocus();
}

void TfrmApApply::dblkpNameKeyPress(TComponent*, char&) { Typing = true; }

void TfrmApApply::dblkpNameMouseUp(TComponent*, TMouseButton, TShiftState, int, int) { Typing = false; }

// ---- Header fields ----------------------------------------------------------------------------------

void TfrmApApply::dbedtRef_NoEnter(TComponent*) { EnterText = dbedtRef_No->Text(); }

void TfrmApApply::dbedtRef_NoExit(TComponent*) {
  if (filling_) return;
  if (!Modified) Modified = dbedtRef_No->Text() != EnterText;
  upReadControls();
}

void TfrmApApply::dbedtPaid_AmtEnter(TComponent*) {
  // The amount before typing is kept, so that the exit handler can hand the former value on
  // together with the new text.
  OldPaidAmt = payment_.Header.Money("PAID_AMT");
  if (HasPayment()) upUpdateApphd();
}

void TfrmApApply::dbedtPaid_AmtExit(TComponent*) {
  if (!filling_ && HasPayment()) amounts_.PaidAmountExit(dbedtPaid_Amt, OldPaidAmt, "Paid amount error...");
}

void TfrmApApply::dbedtCashEnter(TComponent* Sender) {
  if (Mode == 0) chkTransfer->SetVisible(false);
  dbedtPaid_AmtEnter(Sender);
  // Taken after the header totals were brought up to date, so that the old cash amount is the one
  // now shown in the box.
  OldCashAmt = payment_.Header.Money("CASH_AMT");
}

void TfrmApApply::dbedtCashExit(TComponent*) {
  if (!filling_ && HasPayment()) amounts_.PaidAmountExit(dbedtCash, OldCashAmt, "Cash amount error...");
}

void TfrmApApply::ShowPayTypeRules() {
  const TProgramSettings& s = ProgramSettings();
  const bool check = ufPayTypeIsCheck(dbcbxPaid_Type->Visible() ? dbcbxPaid_Type->Text()
                                                                 : payment_.Header.Text("PAID_TYPE"));
  // The bank box opens for a check. Where the pay type is not on screen it opens regardless,
  // because the user could not switch the type to unlock it.
  if (s.gCountry == 8 || s.gCountry == 15) dblkpcbopBank->SetEnabled(check || !dbcbxPaid_Type->Visible());
  if (s.gMultipleCurrency && s.gCountry == 14) {
    // An empty PaymentCurrency counts as the home currency, so the check controls stay usable
    // until a foreign one is known.
    const bool home = PaymentCurrency.empty() || PaymentCurrency == s.gHomeCurrency;
    for (TControl* c : std::initializer_list<TControl*>{dbedtCheck, spbCheck, dblkpCheck, chkTransfer}) {
      c->SetEnabled(home);
    }
  }
}

void TfrmApApply::dbcbxPaid_TypeChange(TComponent*) {
  if (filling_) return;
  const int country = ProgramSettings().gCountry;
  const bool check = ufPayTypeIsCheck(dbcbxPaid_Type->Text());
  if ((country == 8 || country == 15) && !check) {
    dblkpcbopBank->SetText("");
    dblkpcbopBank->SetEnabled(false);
    btnPrint->SetEnabled(false);
  } else if (country == 8 || country == 15) {
    dblkpcbopBank->SetEnabled(true);
  }
  TDocRow& h = HasPayment() ? payment_.Header : typedHeader_;
  h.Set("PAID_TYPE", ufTrimStr(dbcbxPaid_Type->Text()));
  if (!check) {
    // Only a check is drawn on a bank.
    h.Set("BANK_NO", "");
    // Bank and account number are set as a pair in dblkpcbopBankExit, so they are cleared as a
    // pair too.
    h.Set("ACCT_NO", "");
  }
  Modified = true;
}

void TfrmApApply::dbcbxPaid_TypeExit(TComponent*) {
  const std::string typed = ufTrimStr(dbcbxPaid_Type->Text());
  if (!Modified) Modified = typed != ufTrimStr(EnterText);
  // An unlisted pay type stays in the box whatever is answered; the rest only offers to add it to
  // the stored list. Without the main window or its settings table there is nowhere to keep it,
  // and the question is not asked.
  if (typed.empty() || dbcbxPaid_Type->Items().IndexOf(typed) >= 0) return;
  auto* main = dynamic_cast<TfrmMain*>(norvik::Application->MainForm());
  if (main == nullptr || main->DataModule().tblSysRsc == nullptr) return;
  if (!ufConfirmAddItem(*dbcbxPaid_Type)) return;
  upSetRsc(*main->DataModule().tblSysRsc, "ApPaidType", "RscMemo", ufComboItemsToText(*dbcbxPaid_Type));
  dbcbxPaid_Type->SetText(typed);
}

// ---- Banks and checks -------------------------------------------------------------------------------

void TfrmApApply::dblkpcbopBankExit(TComponent*) {
  if (filling_) return;
  const std::string typed = ufTrimStr(dblkpcbopBank->Text());
  if (typed.empty()) {
    btnPrint->SetEnabled(true);
    return;
  }
  // The bank is looked up by the number chosen, not by a shared cursor.
  const TDocRow* bank = nullptr;
  for (const TDocRow& b : banks_) {
    if (ufTrimStr(b.Text("BANK_NO")) == typed) bank = &b;
  }
  auto refocus = [this] {
    dblkpcbopBank->SetEnabled(true);
    if (dblkpcbopBank->CanFocus()) dblkpcbopBank->SetFocus();
  };
  if (bank == nullptr) {
    ufInform(T("This Bank No. does not exist. Please select other Bank!"));
    refocus();
    return;
  }
  // The bank's ACCT_NO is copied into the payment below, so a bank without one is turned down
  // before the header changes.
  if (ufTrimStr(bank->Text("ACCT_NO")).empty()) {
    ufInform("This Bank Account did not setup GL Account No., Please select other Bank Account with GL Account No. "
             "already setup!.");
    refocus();
    return;
  }
  TDocRow& h = HasPayment() ? payment_.Header : typedHeader_;
  if (ufTrimStr(h.Text("BANK_NO")) != typed) Modified = true;
  h.Set("BANK_NO", bank->Text("BANK_NO"));
  h.Set("ACCT_NO", bank->Text("ACCT_NO"));
  btnPrint->SetEnabled(true);
}

bool TfrmApApply::ufBankChosen(int Country) {
  // Only country 8 is tested here. Without a payment there is nothing a bank could be missing
  // from, so the caller may go on.
  if (!HasPayment() || Country != 8) return true;
  upReadControls();
  // The test runs on a copy of the header with the bank now on screen, so that asking does not
  // change the bank stored in payment_.
  TDocRow h = payment_.Header;
  h.Set("BANK_NO", ufTrimStr(dblkpcbopBank->Text()));
  if (ufDepositBankGiven(Country, h)) return true;
  ufInform("Please select the Bank Account or select the Pay Type other than Check");
  dblkpcbopBank->SetEnabled(true);
  if (dblkpcbopBank->CanFocus()) dblkpcbopBank->SetFocus();
  return false;
}

void TfrmApApply::upSetFlag() {
  if (HasPayment()) upSetReconciliationFlag(payment_.Header, banks_);
}

void TfrmApApply::dbedtCheckEnter(TComponent*) {
  if (Mode == 0) chkTransfer->SetVisible(false);
  OldPaidAmt = payment_.Header.Money("PAID_AMT");
  OldCheckAmt = payment_.Header.Money("CHECK_AMT");
  if (HasPayment()) upUpdateApphd();
}

void TfrmApApply::dbedtCheckExit(TComponent*) {
  if (filling_ || !HasPayment()) return;
  amounts_.CheckAmountExit(dbedtCheck, OldCheckAmt, [this] { upEditChecks(); });
}

void TfrmApApply::spbCheckClick(TComponent*) {
  if (!HasPayment() || !ufHeaderEditable()) return;
  // The button can be used without entering the check box, so the old amounts are taken here as
  // they are in dbedtCheckEnter. ufAcceptCheckTotal works with OldCheckAmt and would otherwise see
  // the value of an earlier visit.
  OldPaidAmt = payment_.Header.Money("PAID_AMT");
  OldCheckAmt = payment_.Header.Money("CHECK_AMT");
  amounts_.CheckButtonClick(dbedtCheck, [this] { upEditChecks(); });
}

void TfrmApApply::upEditChecks() {
  amounts_.EditChecks<TfrmCheckAP>(this, banks_, [this](Currency Total) { return ufAcceptCheckTotal(Total); });
}

bool TfrmApApply::ufAcceptCheckTotal(Currency CheckTotal) { return amounts_.AcceptCheckTotal(CheckTotal, OldCheckAmt); }

// ---- Transferred customer checks --------------------------------------------------------------------

void TfrmApApply::upOfferTransferChecks() {
  const int country = ProgramSettings().gCountry;
  transferChecks_.clear();
  // Transfer checks are offered for a new payment in countries 14 and 7. Elsewhere the list stays
  // empty, and the code below hides the controls.
  if (Mode == 0 && HasPayment() && (country == 14 || country == 7)) {
    transferChecks_ = ufFilterTransferChecks(store_->TableRows("ARBATCH.DB"), payment_.Header.Text("BAT_ID"), true,
                                             payment_.Header.Text("VEND_ID"), "", T("Transfer"));
  }
  std::vector<std::string> numbers;
  for (const TDocRow& check : transferChecks_) numbers.push_back(ufTrimStr(check.Text("CHECK_NO")));
  dblkpCheck->Items().Assign(numbers);
  filling_ = true;
  chkTransfer->SetChecked(false);
  filling_ = false;
  chkTransfer->SetVisible(!transferChecks_.empty());
  if (!transferChecks_.empty()) dblkpCheck->SetText("");
  // Called directly, so that the combo, its label and the cash and check fields match the box even
  // when its state did not change.
  chkTransferClick(nullptr);
}

void TfrmApApply::ShowTransferControls() {
  const int country = ProgramSettings().gCountry;
  if (Mode != 1 || !(country == 14 || country == 7)) return;
  // A saved payment shows the customer check it used, read-only.
  chkTransfer->SetVisible(false);
  const std::string batId = ufTrimStr(payment_.Header.Text("BAT_ID"));
  // An empty BAT_ID means that no customer check was used, and the table is not read at all.
  transferChecks_ = batId.empty() ? std::vector<TDocRow>{}
                                  : ufFilterTransferChecks(store_->TableRows("ARBATCH.DB"), batId, false, "", batId,
                                                           T("Transfer"));
  filling_ = true;
  chkTransfer->SetChecked(!transferChecks_.empty());
  if (!transferChecks_.empty()) {
    dblkpCheck->Items().Assign(std::vector<std::string>{ufTrimStr(transferChecks_.front().Text("CHECK_NO"))});
    dblkpCheck->SetText(ufTrimStr(transferChecks_.front().Text("CHECK_NO")));
  }
  filling_ = false;
  chkTransferClick(nullptr);
}

void TfrmApApply::chkTransferClick(TComponent*) {
  const bool checked = chkTransfer->Checked();
  dblkpCheck->SetVisible(checked);
  lblTransfer->SetVisible(checked);
  lblMsg->SetVisible(checked && Mode == 1);
  const bool free = !dblkpCheck->Visible();
  // The money comes either from a transferred check or from cash and entered checks. Ticking the
  // box locks the other inputs, so the two cannot be mixed.
  for (TControl* c : std::initializer_list<TControl*>{dbedtCash, dbedtCheck, spbCheck}) c->SetEnabled(free);
  if (Mode == 0 && !HasPayment()) dblkpName->SetEnabled(free);
}

void TfrmApApply::dblkpCheckEnter(TComponent*) {
  if (Mode != 0 || !HasPayment()) return;
  // Applied amounts rest on the paid total, which a different check would change, so they have to
  // be cleared first. dblkpCheckExit makes the same test and leaves the payment alone while
  // something is applied.
  if (Application().AppliedTotal() > Currency(0)) {
    ufInform(T("You must clear applied amount before changing..."));
    if (chkAutoApply->CanFocus()) chkAutoApply->SetFocus();
    return;
  }
  // The check chosen before goes back: only the save takes a check.
  payment_.Header.Set("BAT_ID", "");
  OldCheckAmt = payment_.Header.Money("CHECK_AMT");
  OldPaidAmt = payment_.Header.Money("PAID_AMT");
  chkTransfer->SetVisible(false);
}

void TfrmApApply::dblkpCheckExit(TComponent*) {
  if (filling_ || Mode != 0 || !HasPayment() || Application().AppliedTotal() > Currency(0)) return;
  const std::string number = ufTrimStr(dblkpCheck->Text());
  if (number.empty()) return;
  const TDocRow* check = nullptr;
  for (const TDocRow& c : transferChecks_) {
    if (ufTrimStr(c.Text("CHECK_NO")) == number) check = &c;
  }
  if (check == nullptr) return;
  const Currency amount = check->Money("CHECK_AMT");
  Modified = true;
  // The former check is taken out of the total and the new one put in: 300 paid including a check
  // of 100, replaced by one of 150, gives 300 - 100 + 150 = 350.
  const Currency paid = Application().PaidTotal() - OldCheckAmt + amount;
  const TApplyResult accepted = ufTransferCheckAccepted(amount, paid, Application().AppliedTotal(), ApTr);
  if (!accepted) {
    payment_.Header.Set("CHECK_AMT", OldCheckAmt);
    ufInform(accepted.Message);
    if (dblkpCheck->CanFocus()) dblkpCheck->SetFocus();
    return;
  }
  payment_.Header.Set("CHECK_AMT", amount);
  // BAT_ID ties the payment to the customer check; ShowTransferControls finds the check by it when
  // the stored payment is opened later.
  payment_.Header.Set("BAT_ID", check->Text("BAT_ID"));
  Application().SetPaidTotal(paid);
  upUpdateApphd();
  // The balance on screen moves by the difference: a check of 150 in place of 100 lowers it by 50.
  // This changes the held value in the box and writes nothing to the vendor table.
  lstAddress->upChangeBalance(amount - OldCheckAmt);
  // The accepted amount becomes the old one, so leaving the box again with the same check gives a
  // difference of 0.
  OldCheckAmt = amount;
}

// ---- Application ------------------------------------------------------------------------------------

void TfrmApApply::upSetGridCell(int Row, const std::string& Field, const std::string& Text) {
  if (!HasContent) return;
  // Changes to the PAY_TAG column are passed to grdDetailsTagChange, which updates header and grid
  // itself. When the helper answers false, nothing is left to do here.
  if (!amounts_.GridCell(Row, Field, Text, "PAY_TAG", [this](int At, bool Checked) { grdDetailsTagChange(At, Checked); })) {
    return;
  }
  Modified = true;
  upUpdateApphd();
  FillGrid();
}

void TfrmApApply::grdDetailsTagChange(int Row, bool Checked) {
  // Row counts application rows from 0, without the title row. The list can be empty, as it is for
  // a pre-payment.
  if (!HasContent || Row < 0 || Row >= static_cast<int>(Application().Rows().size())) return;
  Application().TagChange(static_cast<std::size_t>(Row), Checked);
  Modified = true;
  upUpdateApphd();
  FillGrid();
}

void TfrmApApply::chkAutoApplyClick(TComponent*) {
  if (filling_ || !HasPayment() || !HasContent) return;
  if (!ufHeaderEditable()) {
    filling_ = true;
    // The click has already flipped the box, so it is flipped back. filling_ is set around it
    // because a click event raised by the change would otherwise come back into this handler.
    chkAutoApply->SetChecked(!chkAutoApply->Checked());
    filling_ = false;
    return;
  }
  // Busy keeps a deactivation from saving the payment while its rows are partly applied.
  upSetBusy(true);
  payment_.Header.Set("AUTO_APPLY", chkAutoApply->Checked());
  const TApplyResult result = Application().upAutoApply(chkAutoApply->Checked());
  upSetBusy(false);
  // A refusal is reported, but the totals and the grid are still rebuilt, so the screen shows the
  // rows as the attempt left them.
  if (!result) ufInform(result.Message);
  Modified = true;
  upUpdateApphd();
  FillGrid();
}

void TfrmApApply::grdDetailsEnter(TComponent*) {
  if (!HasContent) return;
  // While the grid is active, Next and Prior step through its rows instead of the payments, and
  // Delete leaves the stored payment alone.
  GridActive = true;
  upDisableRecordButtons();
}

void TfrmApApply::grdDetailsExit(TComponent*) {
  GridActive = false;
  ActiveSet = tblApphd;
  ShowButtons();
}

void TfrmApApply::grdDetailsEditButtonClick(int Row) {
  if (Row < 0 || Row >= static_cast<int>(Application().Rows().size())) return;
  // The bill's type picks the form to open and the right it needs. The callback stores this
  // payment, so that edits are not left behind when the user moves to the other form.
  upDrillIntoDocument(Application().Rows()[Row].Document, "RECE_NO",
                      {{"RECEIVE", "frmReceive", "mnuReceive"},
                       {"DEBITMEMO", "frmDbMemo", "mnuDbMemo"},
                       {"AP EXPENSE", "frmBills", "mnuBills"}},
                      kApDrillSeparator, [this] { upAutoSave(); });
}

// ---- Saving -----------------------------------------------------------------------------------------

bool TfrmApApply::upCommit() {
  const TProgramSettings& s = ProgramSettings();
  // Having no payment counts as success, so callers can go on to the next record.
  if (!HasPayment()) return true;
  upReadControls();
  // The save writes payment_ and not the controls, so the typed fields and the totals have to be
  // in the header by now.
  upUpdateApphd();
  // This is a notice, not a refusal: a payment in a foreign currency with a balance left is still
  // saved.
  if (s.gMultipleCurrency && !PaymentCurrency.empty() && PaymentCurrency != s.gHomeCurrency &&
      payment_.Header.Money("BALANCE") != Currency(0)) {
    ufInform(T("This payment is not made by home currency; ") + T("you need to make adjustment for any gain/loss ") +
             T("due to exchange rate difference."));
  }
  upSetBusy(true);
  const int rows = Application().LastTouchedRow();
  upStartProgress(0, rows, 1);
  for (int i = 0; i < rows; ++i) upStepProgress();
  const TStoreResult saved = store_->Save(payment_);
  upHideProgress();
  upSetBusy(false);
  if (!saved) {
    // After a refusal the record stays on screen for correction, and Modified keeps the value that
    // tells callers the save failed.
    ufInform(saved.Message);
    return false;
  }
  Modified = false;
  TableEmpty = false;
  upShowVendor(lstAddress, payment_.Header.Text("VEND_ID"));
  upRefresh();
  return true;
}

void TfrmApApply::upAutoSave(bool FromDeactivate) {
  if (Busy || !HasPayment()) return;
  // Raised without looking for real changes. A successful upCommit lowers it again, so callers
  // that find it set afterwards stay where they are.
  Modified = true;
  const bool closed = ufInClosedPeriod(payment_.Header.Date("PAID_DATE"));
  if (Mode == 1) {
    // A payment in a closed period, or one this user may not change, is
    // left without storing anything.
    if (closed || !ufHasModifyRight(RightsName, TRightAdd::ModifyOnly)) {
      upCancelAll();
      return;
    }
    upCommit();
    return;
  }
  // A new payment dated in a closed period is given up rather than stored.
  if (closed) {
    upCancelAll();
    return;
  }
  // A new payment is stored once a vendor was accepted for it.
  if (HasContent) {
    upCommit();
    return;
  }
  if (!FromDeactivate) upCancelAll();
}

void TfrmApApply::upCancelAll() {
  upSetBusy(true);
  // A stored payment is undone by loading it again. When it is new, or the load is refused, the
  // record is emptied below.
  if (Mode == 1 || !payment_.IsNew) {
    std::string refusal;
    if (HasPayment() && upShowPayment(payment_.Key(), refusal)) {
      upSetBusy(false);
      return;
    }
  }
  payment_ = TOpenPayment{};
  typedHeader_ = TDocRow{};
  HasContent = Mode == 1;
  Modified = false;
  upSetBusy(false);
}

void TfrmApApply::upStartNew() {
  Mode = 0;
  ActiveSet = tblApphd;
  pnlVendor->Widget()->setStyleSheet("QFrame, QLabel { background-color: white; }");
  payment_ = TOpenPayment{};
  typedHeader_ = TDocRow{};
  const TDateTime today = std::floor(Date());
  // These defaults stay in typedHeader_ until a vendor is accepted, when upNewForVendor copies
  // them into the record. Anything the user types before that overwrites them.
  typedHeader_.Set("PAID_DATE", Variant::FromDate(today));
  typedHeader_.Set("AUTO_APPLY", false);
  typedHeader_.Set("PAID_TYPE", ProgramSettings().gCountry == 14 ? std::string() : T("Check"));
  HasContent = false;
  Modified = false;
  LastTouchedRow = 0;
  LastTouchedId.clear();
  GridActive = false;
  PaymentCurrency.clear();
  dblkpName->SetEnabled(true);
  // Emptying the combos must not run their change handlers as if the user had chosen something.
  filling_ = true;
  dblkpName->SetText("");
  dblkpcbopBank->SetText("");
  filling_ = false;
  lstAddress->upClear();
  lblCurrency->SetCaption("");
  transferChecks_.clear();
  chkTransfer->SetVisible(false);
  chkTransfer->SetChecked(false);
  chkTransferClick(nullptr);
  // Paints the defaults set above. With no payment open the repaint reads typedHeader_, so it has
  // to follow them.
  upRefresh();
  if (dblkpName->CanFocus()) dblkpName->SetFocus();
}

void TfrmApApply::upDropNew() {
  // A voucher number never stored goes back to its counter.
  if (HasPayment() && payment_.IsNew) store_->ReleaseVoucherNo(payment_.Key());
  upCancelAll();
  upStartNew();
}

void TfrmApApply::btnNewClick(TComponent*) {
  if (!ufHasModifyRight(RightsName, TRightAdd::AlsoAdd)) {
    ufInform(T("You do not have the access right to Add."));
    return;
  }
  ActiveSet = tblApphd;
  // Tested before anything is saved or emptied, so a missing bank leaves the payment on screen.
  if (!ufBankChosen(ProgramSettings().gCountry)) return;
  if (!firstActivation_ && HasPayment()) {
    const bool wasNew = Mode == 0;
    upAutoSave();
    if (Modified && HasPayment() && wasNew) return;  // the save failed: the payment stays
  }
  upStartNew();
}

void TfrmApApply::btnSaveClick(TComponent* Sender) {
  if (!ufHasModifyRight(RightsName, TRightAdd::AlsoAdd)) return;
  upReadControls();
  if (HasPayment() && ufInClosedPeriod(payment_.Header.Date("PAID_DATE"))) {
    ufInform(T("Transaction is prior to GL Close Date"));
    return;
  }
  if (!ufBankChosen(ProgramSettings().gCountry)) return;
  // The flag is worked out from the header and the banks before the save, so that it is stored
  // with the payment.
  upSetFlag();
  Modified = true;
  const bool wasNew = Mode == 0;
  if (wasNew) {
    // A new payment is saved (when a vendor was accepted) and a fresh one started.
    if (HasPayment() && HasContent && !upCommit()) return;
    if (HasPayment() && !HasContent) upCancelAll();
    upStartNew();
  } else {
    if (!upCommit()) return;
    const std::vector<std::string> keys = PaymentKeys();
    // After a stored payment is saved, the next one is shown. The index is held to the last key:
    // with 5 payments, saving the one at index 4 gives min(5, 4) = 4, and it stays on screen.
    ShowAt(std::min(CurrentIndex(keys) + 1, static_cast<int>(keys.size()) - 1), btnNext);
  }
  Modified = false;
  LastTouchedRow = 0;
  LastTouchedId.clear();
  TfrmAPMaster::btnSaveClick(Sender);
  ShowButtons();
  const bool check = ufPayTypeIsCheck(payment_.Header.Text("PAID_TYPE"));
  btnPrint->SetEnabled(check);
  dblkpcbopBank->SetEnabled(check);
}

void TfrmApApply::btnCancelClick(TComponent* Sender) {
  // Calls from the program pass a null sender and are not asked; a click on the button is.
  if (Sender != nullptr && MessageDlg(T("Do you want to Cancel changes?"), mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0) != mrYes) return;
  // A new payment is dropped, its voucher number returned and a fresh one started. A stored
  // payment is loaded again as it was.
  if (Mode == 0) {
    upDropNew();
  } else {
    upCancelAll();
  }
  Modified = false;
  TfrmAPMaster::btnCancelClick(Sender);
  ShowButtons();
}

// ---- Browsing ----------------------------------------------------------------------------------------

int TfrmApApply::CurrentIndex(const std::vector<std::string>& Keys) const {
  return ufPaymentIndex(Keys, payment_.Key());
}

void TfrmApApply::ShowAt(int Index, TComponent* Sender) { upShowPaymentAt(*this, PaymentKeys(), Index, Sender); }

void TfrmApApply::btnNextClick(TComponent* Sender) {
  if (!ufBankChosen(ProgramSettings().gCountry)) return;
  // With the grid active the button moves one row, and neither saves nor leaves the payment.
  if (GridActive) {
    upStepGridRow(grdDetails, 1);
    return;
  }
  if (Mode == 0) {
    // A new payment is handed to New: saved when it has a vendor, then a
    // fresh one.
    btnNewClick(Sender);
    return;
  }
  // The key is noted before the save, because upAutoSave may cancel the payment and leave payment_
  // without one. Both keys are handed on, so the step can start from where the user was.
  const std::string before = payment_.Key();
  upAutoSave();
  if (Modified && HasPayment()) return;  // the save failed: the payment stays on screen
  upShowStepFrom(*this, PaymentKeys(), before, payment_.Key(), 1, false, Sender);
}

void TfrmApApply::btnPriorClick(TComponent* Sender) {
  if (!ufBankChosen(ProgramSettings().gCountry)) return;
  if (GridActive) {
    upStepGridRow(grdDetails, -1);
    return;
  }
  // Unlike Next, which starts another new payment, Prior goes from a new payment back to the
  // stored ones. Mode is noted beforehand and handed on, because a new payment had no place in the
  // list.
  const bool wasNew = Mode == 0;
  const std::string before = payment_.Key();
  upAutoSave();
  if (Modified && HasPayment()) return;
  upShowStepFrom(*this, PaymentKeys(), before, payment_.Key(), -1, wasNew, Sender);
}

void TfrmApApply::btnFindClick(TComponent* Sender) {
  ActiveSet = tblApphd;
  upAutoSave();
  if (Modified && HasPayment()) return;
  std::string key;
  if (!upFindPayment("Bat = 'Q' or Bat = 'N' ", key)) return;
  // A search that ends without a key leaves the current payment on screen, already saved.
  if (!key.empty()) upShowCurrent(key, Sender);
}

// ---- Delete, print, help ----------------------------------------------------------------------------

void TfrmApApply::btnDeleteClick(TComponent*) {
  if (!ufDeleteAllowed()) return;
  if (HasPayment() && ufInClosedPeriod(payment_.Header.Date("PAID_DATE"))) {
    ufInform(T("You can not delete this record.") + "\r" + T("Transaction date is prior to GL closing date."));
    return;
  }
  Deleting = false;
  // A payment not yet stored has nothing to delete, so it is cancelled without a question.
  if (Mode == 0) {
    btnCancelClick(nullptr);
    return;
  }
  if (!GridActive && HasPayment()) {
    // In country 14 a payment whose checks have moved on from Issued is refused, and their status
    // has to be set back before it can be deleted.
    if (ProgramSettings().gCountry == 14 && ufVendorCheckStatusMoved(payment_.StoredChecks, T("Issued"))) {
      ufInform(T("Current checks had been posted.") + "\r" + T("You must roll back check status first."));
      return;
    }
    if (MessageDlg(T("Do you want to delete this transaction?"), mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0) != mrYes) return;
    Deleting = true;
    Modified = true;
    const std::vector<std::string> before = PaymentKeys();
    // The position is taken before the delete, when the key is still in the list. Deleting index 2
    // of 5 shows index 2 again, the payment that moved up; deleting index 4 gives min(4, 3) = 3,
    // the new last one.
    const int index = CurrentIndex(before);
    const std::string vendId = payment_.Header.Text("VEND_ID");
    const TStoreResult deleted = store_->Delete(payment_);
    Deleting = false;
    if (!deleted) {
      ufInform(deleted.Message);
      return;
    }
    upShowVendor(lstAddress, vendId);
    const std::vector<std::string> keys = PaymentKeys();
    TableEmpty = keys.empty();
    if (upNoneLeftAfterDelete(TableEmpty)) {
      upStartNew();
      return;
    }
    ShowAt(std::min(index, static_cast<int>(keys.size()) - 1), nullptr);
  }
}

void TfrmApApply::btnPrintClick(TComponent*) {
  const std::string bankNo = ufTrimStr(dblkpcbopBank->Text());
  if (bankNo.empty()) {
    ufInform("Please select the Bank Account to Print");
    btnPrint->SetEnabled(false);
    return;
  }
  // Nothing is printed when the bank on screen is not the one in the payment, for instance when
  // its exit handler turned it down.
  if (!HasPayment() || bankNo != ufTrimStr(payment_.Header.Text("BANK_NO"))) return;
  bool print = true;
  if (ufTrimStr(payment_.Header.Text("PRINTED")) == "Y") {
    // Answering no skips the printing, but the payment is still saved below.
    print = MessageDlg(T("Check has been printed, Do you want to print again?"), mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0) == mrYes;
  }
  // The key is kept before saving, because btnSaveClick goes on to the next payment or starts a
  // fresh one, and payment_ then no longer holds the check to print.
  const std::string key = payment_.Key();
  btnSaveClick(nullptr);
  // A failed save leaves Modified set, and the check is then not printed, so paper and stored
  // record do not differ.
  if (print && !Modified) PrintDocumentByCode('K', key);
}

void TfrmApApply::btnHelpClick(TComponent*) { upShowHelp("Help/norvik.hlp", kApHelpContext); }

// ---- Currency ---------------------------------------------------------------------------------------

void TfrmApApply::upShowCurrency() {
  // Cleared first, so that the line of an earlier payment does not stay when this one has none.
  lblCurrency->SetCaption("");
  if (!HasPayment()) return;
  const std::string line =
      ufPaymentCurrencyLine(*store_, payment_.Header, Mode == 1, "VENDOR.DB", "VEND_ID", PaymentCurrency);
  if (line.empty()) return;
  lblCurrency->SetCaption(line);
  // The rules for the check controls depend on PaymentCurrency, which was passed to the call
  // above, so they are applied again after it.
  ShowPayTypeRules();
}

}  // namespace norvik
