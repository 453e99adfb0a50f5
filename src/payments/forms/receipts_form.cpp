/*
 * Runs the window where customer receipts are entered, changed, browsed, deleted and printed. Mode
 * 0 is a new receipt and Mode 1 a stored one; until a customer opens a payment, typed header
 * fields live in typedHeader_, afterwards in payment_.Header. Saving goes through upCommit, which
 * reads the controls, brings the totals up to date and posts. Leaving a receipt goes through
 * upAutoSave, after which the browsing buttons test Modified() to learn whether the save failed.
 * filling_ is set while code writes the amounts, so that their events are not taken for typing.
 */
#include "payments/forms/receipts_form.h"

#include <algorithm>
#include <cmath>

#include "common/date_text.h"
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
#include "payments/forms/check_form.h"
#include "payments/forms/payment_moves.h"
#include "payments/payment_records.h"
#include "platform/core/conversions.h"
#include "platform/ui/application.h"
#include "platform/core/code_page.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/message_service.h"
#include "reporting/forms/print_launcher.h"
#include "shell/data_module.h"
#include "shell/main_window.h"
#include "shell/shell_services.h"

namespace norvik {

namespace {

// Stands between the document number and the form name in gDrillDownNo. FormActivate cuts the text
// at this character, so whoever sends a receipt number here must write the same one.
constexpr char kDrillSeparator = '\x02';
constexpr int kHelpContext = 401;


}  // namespace

// Builds the receipt's own controls on the base form's input panel and connects the events. Some
// controls share one position on purpose, and upSetupLayout later shows one of each pair; no table
// is read until FormCreate.
TfrmReceipts::TfrmReceipts(TComponent* AOwner)
    : TfrmMasterForm(AOwner, "frmReceipts", "Receipts", TPaymentVariant::Receipt) {
  SetHelpContext(kHelpContext);
  RightsName = "mnuCash";
  pnlInput->SetHeight(160);
  lblNote->SetTop(126);
  dbedtNote->SetTop(122);
  chkAutoApply->SetLeft(620);
  // The label sits 4 lower than Top, so a label and its edit can be given the same row value: 68
  // puts the label at 72.
  auto caption = [this](TLabel** Label, const char* Name, const char* Text, int Left, int Top) {
    *Label = MakeControl<TLabel>(this, pnlInput, Name, Left, Top + 4, 70, 18);
    (*Label)->SetCaption(Text);
  };
  caption(&lblRef_No, "lblRef_No", "Ref No.", 400, 38);
  dbedtRef_No = MakeControl<TEdit>(this, pnlInput, "dbedtRef_No", 474, 38, 110, 24);
  caption(&lblPaid_Type, "lblPaid_Type", "Pay by", 600, 38);
  dbcbxPaid_Type = MakeControl<TComboBox>(this, pnlInput, "dbcbxPaid_Type", 674, 38, 140, 24);
  dbcbxPaid_Type->OnChange = Handler(this, &TfrmReceipts::dbcbxPaid_TypeChange);
  dbcbxPaid_Type->OnExit = Handler(this, &TfrmReceipts::dbcbxPaid_TypeExit);
  // Takes the same place as the pay type above, just as the cash amount below takes the place of
  // the paid amount. Showing both of a pair would draw one over the other.
  caption(&lblCheck, "lblCheck", "Check", 600, 38);
  dbedtCheck = MakeControl<TEdit>(this, pnlInput, "dbedtCheck", 674, 38, 110, 24);
  dbedtCheck->OnEnter = Handler(this, &TfrmReceipts::dbedtCheckEnter);
  dbedtCheck->OnExit = Handler(this, &TfrmReceipts::dbedtCheckExit);
  spbCheck = MakeControl<TButton>(this, pnlInput, "spbCheck", 788, 38, 26, 24, Handler(this, &TfrmReceipts::spbCheckClick));
  spbCheck->SetCaption("...");
  caption(&lblPaid_Amt, "lblPaid_Amt", "Paid Amt", 400, 68);
  dbedtPaid_Amt = MakeControl<TEdit>(this, pnlInput, "dbedtPaid_Amt", 474, 68, 110, 24);
  dbedtPaid_Amt->OnEnter = Handler(this, &TfrmReceipts::dbedtPaid_AmtEnter);
  dbedtPaid_Amt->OnExit = Handler(this, &TfrmReceipts::dbedtPaid_AmtExit);
  caption(&lblCash, "lblCash", "Cash", 400, 68);
  dbedtCash = MakeControl<TEdit>(this, pnlInput, "dbedtCash", 474, 68, 110, 24);
  dbedtCash->OnEnter = Handler(this, &TfrmReceipts::dbedtCashEnter);
  dbedtCash->OnExit = Handler(this, &TfrmReceipts::dbedtCashExit);
  for (TEdit* amount : {dbedtPaid_Amt, dbedtCash, dbedtCheck}) {
    amount->OnKeyPress = [](TComponent*, char& Key) { upNumericKeyPress(Key); };
  }
  caption(&lblDepTo, "lblDepTo", "Deposit To", 600, 68);
  dbcbolkpDepTo = MakeControl<TComboBox>(this, pnlInput, "dbcbolkpDepTo", 674, 68, 190, 24);
  dbEdtApphdId = MakeControl<TEdit>(this, pnlInput, "dbEdtApphdId", 760, 8, 100, 24);
  dbEdtApphdId->SetReadOnly(true);
  dbEdtApphdId->SetVisible(false);
  lblCurrency = MakeControl<TLabel>(this, pnlInput, "lblCurrency", 600, 98, 264, 18);
  lblCurrency->SetCaption("");
  for (TEdit* edit : {dbedtRef_No, dbedtNote}) {
    edit->OnExit = [this](TComponent*) { upReadControls(); };
  }
  dblkpCust_Name->OnExit = Handler(this, &TfrmReceipts::dblkpCust_NameExit);
  // The grid's edit button: a double click on a row.
  grdInvohd->OnDblClick = [this](TComponent*) { grdInvohdEditButtonClick(CurrentRow()); };

  OnCreate = Handler(this, &TfrmReceipts::FormCreate);
  OnShow = Handler(this, &TfrmReceipts::FormShow);
  OnActivate = Handler(this, &TfrmReceipts::FormActivate);
  OnDeactivate = Handler(this, &TfrmReceipts::FormDeactivate);
  OnClose = Handler(this, &TfrmReceipts::FormClose);
  OnKeyPress = [this](TComponent*, char& Key) {
    // In the grid Enter keeps its own meaning; elsewhere it moves on like Tab.
    if (ActiveControl() == grdInvohd) return;
    upEnterAsTab(this, Key);
  };
}

TfrmReceipts::~TfrmReceipts() = default;

// ---- Life cycle -----------------------------------------------------------------------------------

void TfrmReceipts::FormCreate(TComponent* Sender) {
  upLoadPaidTypes();
  upSetupLayout(ProgramSettings().gLanguage);
  TfrmMasterForm::FormCreate(Sender);
  banks_ = Store().TableRows("BANK.DB");
  // The blank first entry means no bank, so list index i stands for banks_[i - 1]: index 3 is
  // banks_[2]. upReadControls and upRefresh both rely on this shift.
  std::vector<std::string> banks{""};
  for (const TDocRow& bank : banks_) {
    banks.push_back(ufTrimStr(bank.Text("BANK_NO")) + "  " + ufTrimStr(bank.Text("BANK_NAME")));
  }
  dbcbolkpDepTo->Items().Assign(banks);
  dbcbolkpDepTo->OnChange = [this](TComponent*) { upReadControls(); };
  btnPrint->SetEnabled(true);
}

void TfrmReceipts::upLoadPaidTypes() {
  // Reads the same ARPaidType memo that dbcbxPaid_TypeExit writes back when the user adds a type.
  dbcbxPaid_Type->Items().Assign(ufListItems(ufSettingsMemo("ARPaidType")));
  if (dbcbxPaid_Type->Items().Count() > 0) dbcbxPaid_Type->SetItemIndex(0);
}

// Taiwanese shows the check and cash amounts, the other languages the pay type and a single paid
// amount. Both sets of controls exist in either case, so code may fill the hidden ones.
void TfrmReceipts::upSetupLayout(TLanguages Language) {
  const bool taiwanese = Language == Taiwanese;
  lblPaid_Amt->SetVisible(!taiwanese);
  dbedtPaid_Amt->SetVisible(!taiwanese);
  lblPaid_Type->SetVisible(!taiwanese);
  dbcbxPaid_Type->SetVisible(!taiwanese);
  lblCheck->SetVisible(taiwanese);
  dbedtCheck->SetVisible(taiwanese);
  spbCheck->SetVisible(taiwanese);
  lblCash->SetVisible(taiwanese);
  dbedtCash->SetVisible(taiwanese);
  // The deposit bank starts hidden; ShowPayTypeRules brings it up where the country and the pay
  // type call for it.
  lblDepTo->SetVisible(false);
  dbcbolkpDepTo->SetVisible(false);
  creditsListed_ = Language == English || Language == Russian || Language == Taiwanese;
}

void TfrmReceipts::FormShow(TComponent*) {
  if (auto* main = dynamic_cast<TfrmMain*>(norvik::Application->MainForm())) {
    if (main->MDIArea() != nullptr && FormStyle() == fsMDIChild) {
      const QSize area = main->MDIArea()->size();
      // An area of 200 or less in either direction leaves the form's size alone. A 1000 by 700
      // area gives a form of 995 by 695.
      if (area.width() > 200 && area.height() > 200) SetBounds(0, 0, area.width() - 5, area.height() - 5);
    }
  }
}

// Chooses what to show when the window comes to the front, first match first: a receipt asked for
// by drill-down, the last stored receipt for a user without the right, a new receipt on the first
// activation, or the stored receipt read again.
void TfrmReceipts::FormActivate(TComponent*) {
  ProgressSuppressed = true;
  const bool right = ufHasModifyRight("mnuCash", TRightAdd::AlsoAdd);
  std::string& drill = ProgramSettings().gDrillDownNo;
  if (!drill.empty() && right) {
    // The request names another form, so it is left in place for that form to pick up.
    if (drill.find(Name()) == std::string::npos) {
      ProgressSuppressed = false;
      return;
    }
    // drill refers to the program-wide setting itself, so the number is copied out before the text
    // is cleared. Clearing it keeps the next activation from drilling again.
    const std::string id = ufTrimStr(drill.substr(0, drill.find(kDrillSeparator)));
    drill.clear();
    firstActivation_ = false;
    const std::vector<std::string> keys = PaymentKeys();
    if (std::find(keys.begin(), keys.end(), id) != keys.end()) {
      // The receipt on screen is saved before the requested one replaces it.
      upAutoSave();
      upShowCurrent(id, nullptr);
    } else {
      ufInform(T("gDrillDownNo not found:") + " " + id);
      if (!HasPayment() && Mode == 0 && dblkpCust_Name->Text().empty()) btnNewClick(nullptr);
    }
  } else if (!right) {
    // Without the right a waiting drill-down is dropped and no new receipt is started.
    drill.clear();
    firstActivation_ = false;
    const std::vector<std::string> keys = PaymentKeys();
    if (!keys.empty()) upShowCurrent(keys.back(), nullptr);
  } else if (firstActivation_) {
    firstActivation_ = false;
    btnNewClick(nullptr);
  } else if (Mode == 1 && !Busy && HasPayment() && !Modified()) {
    // Coming back to an unchanged stored receipt reads it again, so changes made meanwhile in
    // other windows appear. Unsaved changes rule this out, since reading would overwrite them.
    std::string refusal;
    upShowPayment(payment_.Key(), refusal);
  }
  ProgressSuppressed = false;
  upShowCurrency();
}

void TfrmReceipts::FormDeactivate(TComponent*) {
  // FormClose does its own save, and before the first activation there is nothing to keep.
  if (closing_ || firstActivation_ || Busy) return;
  upAutoSave();
}

void TfrmReceipts::FormClose(TComponent*, TCloseAction& Action) {
  // A receipt that still needs its deposit bank keeps the window open. This comes before closing_
  // is set, because a refused close must leave saving on deactivation working.
  if (!ufDepositBankGiven()) {
    Action = caNone;
    return;
  }
  // Set before the save so that a deactivation during closing does not save a second time.
  closing_ = true;
  upAutoSave();
  if (auto* main = dynamic_cast<TfrmMain*>(norvik::Application->MainForm())) main->upChildFormClose("frmReceipts");
  Action = caFree;
}

// ---- Header fields ----------------------------------------------------------------------------------

void TfrmReceipts::upReadControls() {
  TfrmMasterForm::upReadControls();
  // The customer may not be chosen yet; what is typed until then goes into typedHeader_.
  TDocRow& h = HasPayment() ? payment_.Header : typedHeader_;
  h.Set("REF_NO", ufTrimStr(dbedtRef_No->Text()));
  if (ProgramSettings().gCountry != 14 && dbcbxPaid_Type->Visible()) h.Set("PAID_TYPE", ufTrimStr(dbcbxPaid_Type->Text()));
  // A hidden bank list says nothing about the receipt, so the header's bank is then left alone.
  if (dbcbolkpDepTo->Visible()) {
    const int index = dbcbolkpDepTo->ItemIndex() - 1;
    if (index >= 0 && index < static_cast<int>(banks_.size())) {
      const TDocRow& bank = banks_[index];
      // The account is copied only when the bank changes, so an ACCT_NO already in the header
      // survives as long as its bank stays the same.
      if (ufTrimStr(h.Text("BANK_NO")) != ufTrimStr(bank.Text("BANK_NO"))) {
        h.Set("BANK_NO", bank.Text("BANK_NO"));
        // The posting debits the bank's own account.
        h.Set("ACCT_NO", bank.Text("ACCT_NO"));
      }
    } else if (!ufTrimStr(h.Text("BANK_NO")).empty()) {
      // The blank entry was chosen: bank and account are cleared together, so no account is left
      // without its bank.
      h.Set("BANK_NO", "");
      h.Set("ACCT_NO", "");
    }
  }
}

// Writes the header into the controls, the opposite way to upReadControls. The pay type rules come
// last because they read the combo's text, which must already be this receipt's.
void TfrmReceipts::upRefresh() {
  TfrmMasterForm::upRefresh();
  filling_ = true;
  const TDocRow& h = HasPayment() ? payment_.Header : typedHeader_;
  dbedtRef_No->SetText(h.Text("REF_NO"));
  const std::string type = ufTrimStr(h.Text("PAID_TYPE"));
  const int index = dbcbxPaid_Type->Items().IndexOf(type);
  if (index >= 0) {
    dbcbxPaid_Type->SetItemIndex(index);
  } else {
    // A stored type that is no longer in the list is still shown, as plain text.
    dbcbxPaid_Type->SetText(type);
  }
  dbedtPaid_Amt->SetText(MoneyText(h.Money("PAID_AMT")));
  dbedtCash->SetText(MoneyText(h.Money("CASH_AMT")));
  dbedtCheck->SetText(MoneyText(h.Money("CHECK_AMT")));
  dbEdtApphdId->SetText(h.Text("ARPHD_ID"));
  // Zero is the blank entry; it stays selected when the receipt has no bank or its number is not
  // in banks_.
  int bank = 0;
  for (std::size_t i = 0; i < banks_.size(); ++i) {
    if (!ufTrimStr(h.Text("BANK_NO")).empty() && ufTrimStr(banks_[i].Text("BANK_NO")) == ufTrimStr(h.Text("BANK_NO"))) {
      bank = static_cast<int>(i) + 1;
    }
  }
  dbcbolkpDepTo->SetItemIndex(bank);
  filling_ = false;
  ShowPayTypeRules();
}

// Carries the totals of the application into the header, then shows the three amounts from there.
// It works on payment_ directly, so callers make sure a payment is open.
void TfrmReceipts::ApplyHeaderTotals() {
  upUpdateHeaderTotals(payment_.Application, payment_.Header, ProgramSettings().gCountry == 14,
                       [](const std::string& English) { return ufTranslateText(English); });
  filling_ = true;
  dbedtPaid_Amt->SetText(MoneyText(payment_.Header.Money("PAID_AMT")));
  dbedtCash->SetText(MoneyText(payment_.Header.Money("CASH_AMT")));
  dbedtCheck->SetText(MoneyText(payment_.Header.Money("CHECK_AMT")));
  filling_ = false;
  ShowTotals();
}

// Entering an amount: the header's balance follows what is received and
// applied now; the amount when leaving is compared with the header's.
void TfrmReceipts::dbedtPaid_AmtEnter(TComponent*) {
  if (HasPayment()) ApplyHeaderTotals();
}

void TfrmReceipts::dbedtPaid_AmtExit(TComponent*) { ReceivedAmountExit(dbedtPaid_Amt, "PAID_AMT", "Paid amount error..."); }

// The amount before typing is read from the header, not remembered on entry. With 500 in the
// header and 620 typed, the paid total moves by 120. Without a payment, or while the form fills
// the edit itself, nothing happens.
void TfrmReceipts::ReceivedAmountExit(TEdit* Edit, const char* Field, const char* Title) {
  if (filling_ || !HasPayment()) return;
  amounts_.PaidAmountExit(Edit, payment_.Header.Money(Field), Title);
}

void TfrmReceipts::dbedtCashEnter(TComponent* Sender) { dbedtPaid_AmtEnter(Sender); }

void TfrmReceipts::dbedtCashExit(TComponent*) { ReceivedAmountExit(dbedtCash, "CASH_AMT", "Cash amount error..."); }

void TfrmReceipts::dbedtCheckEnter(TComponent*) {
  if (!HasPayment()) return;
  oldCheck_ = payment_.Header.Money("CHECK_AMT");
  // Once a check has moved on from Received, its amount can no longer be typed: the edit is locked
  // and the check dialog opens at once.
  const bool moved = ufCheckStatusMoved(payment_.Checks, T("Received"));
  dbedtCheck->SetReadOnly(moved);
  if (moved) upEditChecks();
}

void TfrmReceipts::dbedtCheckExit(TComponent*) {
  // A read-only edit means the dialog opened on entry has already dealt with the checks, so
  // leaving does not open it again.
  if (filling_ || !HasPayment() || dbedtCheck->ReadOnly()) return;
  // CheckAmountExit gets the old amount by value, but the dialog it may open accepts its total
  // through the member, so oldCheck_ has to be current first.
  oldCheck_ = payment_.Header.Money("CHECK_AMT");
  amounts_.CheckAmountExit(dbedtCheck, oldCheck_, [this] { upEditChecks(); });
}

void TfrmReceipts::spbCheckClick(TComponent*) {
  if (!HasPayment() || !ufHeaderEditable()) return;
  oldCheck_ = payment_.Header.Money("CHECK_AMT");
  amounts_.CheckButtonClick(dbedtCheck, [this] { upEditChecks(); });
}

// The dialog comes back until ufAcceptCheckTotal takes its total, so a refused total cannot be
// left in the payment by closing it as accepted.
void TfrmReceipts::upEditChecks() {
  amounts_.EditChecks<TfrmCheckAR>(this, banks_, [this](Currency Total) { return ufAcceptCheckTotal(Total); });
}

bool TfrmReceipts::ufAcceptCheckTotal(Currency CheckTotal) { return amounts_.AcceptCheckTotal(CheckTotal, oldCheck_); }

// Country 8 shows the deposit bank for a check only. Country 14 with several currencies allows
// check entry for a receipt in the home currency only, so ReceiptCurrency must be up to date
// before this runs, as upShowCurrency sees to.
void TfrmReceipts::ShowPayTypeRules() {
  const TProgramSettings& s = ProgramSettings();
  const bool check = ufPayTypeIsCheck(dbcbxPaid_Type->Text());
  if (s.gCountry == 8) {
    lblDepTo->SetVisible(check);
    dbcbolkpDepTo->SetVisible(check);
    dbcbolkpDepTo->SetEnabled(check);
  }
  if (s.gMultipleCurrency && s.gCountry == 14) {
    const bool home = ReceiptCurrency == s.gHomeCurrency;
    dbedtCheck->SetEnabled(home);
    spbCheck->SetEnabled(home);
  }
}

void TfrmReceipts::dbcbxPaid_TypeChange(TComponent*) {
  if (filling_) return;
  ShowPayTypeRules();
  // The type is written at once, also before a customer is chosen, so a later upRefresh shows the
  // choice again.
  TDocRow& h = HasPayment() ? payment_.Header : typedHeader_;
  h.Set("PAID_TYPE", ufTrimStr(dbcbxPaid_Type->Text()));
  if (!ufPayTypeIsCheck(dbcbxPaid_Type->Text())) {
    // Only a check goes to a bank.
    h.Set("BANK_NO", "");
    h.Set("ACCT_NO", "");
    filling_ = true;
    dbcbolkpDepTo->SetItemIndex(0);
    filling_ = false;
  }
  SetModified(true);
}

void TfrmReceipts::dbcbxPaid_TypeExit(TComponent*) {
  const std::string typed = ufTrimStr(dbcbxPaid_Type->Text());
  // Nothing typed, or a type already in the list, needs no question.
  if (typed.empty() || dbcbxPaid_Type->Items().IndexOf(typed) >= 0) return;
  auto* main = dynamic_cast<TfrmMain*>(norvik::Application->MainForm());
  if (main == nullptr || main->DataModule().tblSysRsc == nullptr) return;
  // ufConfirmAddItem asks, and adds the text to the combo's items on Yes.
  if (!ufConfirmAddItem(*dbcbxPaid_Type)) return;
  // The whole list is written back, not just the new entry, and upLoadPaidTypes finds it there the
  // next time.
  upSetRsc(*main->DataModule().tblSysRsc, "ARPaidType", "RscMemo", ufComboItemsToText(*dbcbxPaid_Type));
  dbcbxPaid_Type->SetText(typed);
}

bool TfrmReceipts::ufDepositBankGiven() {
  if (!HasPayment()) return true;
  // The controls are read first so that the test judges what is on screen now, including a bank
  // just picked.
  upReadControls();
  // The member hides the free function of the same name; without the namespace the call would not
  // reach it.
  if (norvik::ufDepositBankGiven(ProgramSettings().gCountry, payment_.Header)) return true;
  ufInform("Please select the Bank Account or select the Pay Type other than Cheque");
  // A disabled list cannot take the focus, so it is enabled first.
  dbcbolkpDepTo->SetEnabled(true);
  if (dbcbolkpDepTo->CanFocus()) dbcbolkpDepTo->SetFocus();
  return false;
}

void TfrmReceipts::upMarkForDeposit() {
  if (!HasPayment()) return;
  const std::string bankNo = ufTrimStr(payment_.Header.Text("BANK_NO"));
  TDocRow bank;
  // A number whose bank row no longer exists counts the same as no bank.
  const bool exists = !bankNo.empty() && Store().FindRow("BANK.DB", "BANK_NO", bankNo, bank);
  norvik::upMarkForDeposit(payment_.Header, exists);
}

void TfrmReceipts::upShowCurrency() {
  lblCurrency->SetCaption("");
  if (!HasPayment()) return;
  // For a new receipt this also writes the customer's currency and rates into the header, so it
  // must run once the payment is open. It sets ReceiptCurrency too, which the rules below compare
  // with the home currency.
  const std::string line =
      ufPaymentCurrencyLine(Store(), payment_.Header, Mode == 1, "CUSTOMER.DB", "CUST_ID", ReceiptCurrency);
  if (line.empty()) return;
  lblCurrency->SetCaption(line);
  ShowPayTypeRules();
}

// ---- Customer ----------------------------------------------------------------------------------------

void TfrmReceipts::dblkpCust_NameExit(TComponent*) {
  // Once a receipt is open or the name is locked, leaving the edit must not start another one.
  if (Mode == 1 || !dblkpCust_Name->Enabled() || HasPayment()) return;
  const std::string typed = ufTrimStr(dblkpCust_Name->Text());
  CustomerTextEmpty = typed.empty();
  if (typed.empty()) return;
  upReadControls();
  customers_ = Store().TableRows("CUSTOMER.DB");
  const TDocRow* customer = nullptr;
  for (const TDocRow& c : customers_) {
    // Case does not matter, and when two customers share a name the last row wins. The pointer
    // leads into customers_, which must not be reloaded while it is in use.
    if (SameText(ufTrimStr(c.Text("CUST_NAME")), typed)) customer = &c;
  }
  if (customer == nullptr) {
    ufInform(T("This Customer does not exist!") + "  " + T("Click OK button to select another Customer."));
    upCancelAll();
    btnNewClick(nullptr);
    // Set after btnNewClick, so that starting over cannot leave the rejected customer marked as
    // valid.
    CustomerValid = false;
    return;
  }
  const std::string custId = customer->Text("CUST_ID");
  if (!upNewForCustomer(custId)) return;
  const bool open = ufCheckInvoice(Application().Rows(), "POSITIVE");
  const std::string prepaid =
      Store().ufFindOpenPayment(TPaymentSide::Receivable, custId, {payment_kind::kEntered, payment_kind::kOnDocument});
  auto startPrepayment = [this] {
    GridSuppressed = true;
    // A prepayment is applied to no document, so the rows gathered for the customer are dropped.
    Application().Rows().clear();
    CustomerValid = true;
  };
  auto showPrepaid = [&] {
    // The receipt just started is discarded first; only the stored prepayment is to remain.
    payment_ = TOpenPayment{};
    upShowCurrent(prepaid, nullptr);
  };
  auto cancel = [this] {
    // With the payment emptied, btnNewClick finds nothing to save, so the cancelled receipt is not
    // stored.
    payment_ = TOpenPayment{};
    btnNewClick(nullptr);
  };
  if (open && !prepaid.empty()) {
    const int answer = MessageDlg(T("This customer has a pre-payment transaction.") + "  " +
                                      T("YES: to apply payment to existing transaction.") + "  " +
                                      T("NO:  to enter new payment transaction.") + "  " +
                                      T("CANCEL: to select another customer."),
                                  mtConfirmation, mbYesNoCancel, 0);
    if (answer == mrYes) return showPrepaid();
    if (answer != mrNo) return cancel();
    CustomerValid = true;
  } else if (open) {
    CustomerValid = true;
  } else if (!prepaid.empty()) {
    const int answer = MessageDlg(T("This customer has no open invoice!") + T("But It has a pre-payment transaction") +
                                      "  " + T("YES: to edit pre-payment transaction.") + "  " +
                                      T("NO:  to enter new pre-payment transaction.") + "  " +
                                      T("CANCEL: to select another customer."),
                                  mtConfirmation, mbYesNoCancel, 0);
    if (answer == mrYes) return showPrepaid();
    if (answer != mrNo) return cancel();
    startPrepayment();
  } else {
    const int answer = MessageDlg(T("This customer has no open invoice!") + "  " + T("OK: to enter pre-payment checks.") +
                                      "  " + T("Cancel: to select another customer."),
                                  mtConfirmation, mbOKCancel, 0);
    if (answer != mrOk) return cancel();
    startPrepayment();
  }
  if (CustomerValid) {
    // From here on the customer is fixed for this receipt; another one takes Cancel or New.
    dblkpCust_Name->SetEnabled(false);
    btnCancel->SetEnabled(true);
    btnSave->SetEnabled(true);
  }
  upRefresh();
  upShowCurrency();
}

// ---- Saving ------------------------------------------------------------------------------------------

bool TfrmReceipts::upCommit() {
  const TProgramSettings& s = ProgramSettings();
  // Having nothing to save counts as success, so callers go on.
  if (!HasPayment()) return true;
  upReadControls();
  // This only informs; the save goes on after it. It concerns a receipt in a foreign currency
  // whose balance is not zero.
  if (s.gMultipleCurrency && ReceiptCurrency != s.gHomeCurrency && payment_.Header.Money("BALANCE") != Currency(0)) {
    ufInform(T("This payment is not made by home currency; ") + T("you need to make adjustment for any gain/loss ") +
             T("due to exchange rate difference."));
  }
  // The totals follow the controls and come before posting, so the stored header agrees with the
  // amounts applied.
  ApplyHeaderTotals();
  if (!upPostPayment()) return false;
  upShowCustomer(payment_.Header.Text("CUST_ID"));
  upRefresh();
  return true;
}

// Saves the open receipt without a question, for moves away from it. A stored receipt that may not
// be changed, for its period or for the user's right, has its pending changes undone instead. No
// result is returned; callers look at Modified().
void TfrmReceipts::upAutoSave() {
  if (Busy || !HasPayment()) return;
  SetModified(true);
  if (Mode == 1 && ufInClosedPeriod(payment_.Header.Date("PAID_DATE"))) {
    upCancelAll();
    return;
  }
  if (Mode == 1 && !ufHasModifyRight(RightsName, TRightAdd::ModifyOnly)) {
    upCancelAll();
    return;
  }
  upCommit();
}

void TfrmReceipts::upCancelAll() {
  // While the form is busy, neither upAutoSave nor FormDeactivate saves, so the changes being
  // undone cannot be stored halfway.
  upSetBusy(true);
  upCancelPending();
  upSetBusy(false);
  if (HasPayment()) upRefresh();
}

void TfrmReceipts::btnNewClick(TComponent* Sender) {
  if (!ufHasModifyRight(RightsName, TRightAdd::AlsoAdd)) {
    ufInform(T("You do not have the access right to Add."));
    return;
  }
  GridActive = false;
  // The receipt on screen is saved before the form is cleared for the next one.
  if (!firstActivation_ && HasPayment()) {
    upAutoSave();
    if (Modified() && HasPayment() && Mode == 0) return;  // the save failed: the receipt stays
  }
  TfrmMasterForm::btnNewClick(Sender);
  filling_ = true;
  dbedtRef_No->SetText("");
  dbedtPaid_Amt->SetText(MoneyText(0));
  dbedtCash->SetText(MoneyText(0));
  dbedtCheck->SetText(MoneyText(0));
  filling_ = false;
  const TLanguages language = ProgramSettings().gLanguage;
  // English, Russian and Taiwanese start with an empty pay type, the other languages with the
  // translated word for a check.
  typedHeader_.Set("PAID_TYPE", language == English || language == Russian || language == Taiwanese
                                    ? std::string()
                                    : T("Check"));
  dbcbxPaid_Type->SetText(typedHeader_.Text("PAID_TYPE"));
  lblCurrency->SetCaption("");
}

void TfrmReceipts::btnSaveClick(TComponent* Sender) {
  if (!ufHasModifyRight(RightsName, TRightAdd::AlsoAdd)) return;
  upReadControls();
  if (HasPayment() && ufInClosedPeriod(payment_.Header.Date("PAID_DATE"))) {
    ufInform(T("Transaction is prior to GL Close Date"));
    return;
  }
  // This passes when no payment is open, so the missing customer is still reported just below.
  if (!ufDepositBankGiven()) return;
  if (!HasPayment()) {
    ufInform(T("Invalid Customer... Cannot save."));
    return;
  }
  // The deposit mark is put into the header before the commit, so that it is stored with the
  // receipt.
  upMarkForDeposit();
  SetModified(true);
  // Noted before the commit, since it decides afterwards between a fresh receipt and the next
  // stored one.
  const bool wasNew = Mode == 0;
  if (!upCommit()) return;
  TableEmpty = false;
  if (wasNew) {
    TfrmMasterForm::btnNewClick(Sender);
    btnNewClick(nullptr);
  } else {
    const std::vector<std::string> keys = PaymentKeys();
    const int index = CurrentIndex(keys);
    // Saving moves on to the following receipt. With five receipts, index 1 goes to 2, while index
    // 4 gives the smaller of 5 and 4 and stays on the last.
    ShowAt(std::min(index + 1, static_cast<int>(keys.size()) - 1), btnNext);
  }
  SetModified(false);
  TfrmMasterForm::btnSaveClick(Sender);
}

void TfrmReceipts::btnCancelClick(TComponent* Sender) {
  // Calls from code pass no Sender and skip the question, as btnDeleteClick does for a receipt not
  // yet stored.
  if (Sender != nullptr && !ufConfirm(T("Do you want to Cancel changes?"))) return;
  upCancelAll();
  if (Mode == 0) {
    // Emptied first, otherwise btnNewClick would save the very receipt being cancelled.
    payment_ = TOpenPayment{};
    TfrmMasterForm::btnNewClick(nullptr);
    btnNewClick(nullptr);
  } else if (HasPayment()) {
    upShowCustomer(payment_.Header.Text("CUST_ID"));
    upRefresh();
  }
  SetModified(false);
}

// ---- Browsing ----------------------------------------------------------------------------------------

int TfrmReceipts::CurrentIndex(const std::vector<std::string>& Keys) const {
  return ufPaymentIndex(Keys, payment_.Key());
}

// Reads the keys again, so Index is applied to the list as it is now; an index outside it is
// clamped.
void TfrmReceipts::ShowAt(int Index, TComponent* Sender) { upShowPaymentAt(*this, PaymentKeys(), Index, Sender); }

void TfrmReceipts::btnNextClick(TComponent* Sender) {
  if (!ufDepositBankGiven()) return;
  if (GridActive) {
    // While the grid is active the button moves within it and stops at the last row: with a
    // RowCount of 6 that is row 5.
    grdInvohd->SetRow(std::min(grdInvohd->Row() + 1, grdInvohd->RowCount() - 1));
    return;
  }
  const bool wasNew = Mode == 0;
  if (HasPayment()) {
    upAutoSave();
    if (Modified()) return;  // the save failed: the receipt stays on screen
  }
  // Read after the save, so that a receipt just stored is already among the keys.
  std::vector<std::string> keys = PaymentKeys();
  if (wasNew && HasPayment()) {
    // A new receipt saved goes on to a fresh one.
    TfrmMasterForm::btnNewClick(Sender);
    btnNewClick(nullptr);
    return;
  }
  // Without a payment the index is -1, so Next shows the first receipt.
  ShowAt(CurrentIndex(keys) + 1, Sender != nullptr ? Sender : btnNext);
}

void TfrmReceipts::btnPriorClick(TComponent* Sender) {
  if (!ufDepositBankGiven()) return;
  if (GridActive) {
    // Row 1 is the lowest the button goes to; row 0 is never selected.
    grdInvohd->SetRow(std::max(grdInvohd->Row() - 1, 1));
    return;
  }
  if (HasPayment()) {
    upAutoSave();
    if (Modified()) return;
  }
  std::vector<std::string> keys = PaymentKeys();
  // A new receipt counts as standing behind the last one. With five stored, 5 less 1 gives index
  // 4, the last.
  const int index = Mode == 0 ? static_cast<int>(keys.size()) : CurrentIndex(keys);
  Application().ResetTouched();
  ShowAt(index - 1, Sender != nullptr ? Sender : btnPrior);
}

void TfrmReceipts::btnFindClick(TComponent* Sender) {
  if (HasPayment()) {
    upAutoSave();
    if (Modified()) return;
  }
  upFindAndShow(Sender);
}

// When the receipt cannot be shown, upMoveOnFrom may call this again with a neighbouring key. That
// repeats until one is shown, a new receipt starts or the user closes the form; Sender is passed
// along to keep the direction.
void TfrmReceipts::upShowCurrent(const std::string& Key, TComponent* Sender) {
  std::string refusal;
  if (upShowPayment(Key, refusal)) {
    GridActive = false;
    if (dbedtRef_No->CanFocus()) dbedtRef_No->SetFocus();
    upShowCurrency();
    return;
  }
  upMoveOnFrom(*this, PaymentKeys(), Key, Sender);
}

// ---- Delete, print, help, drill-down ----------------------------------------------------------------

void TfrmReceipts::btnDeleteClick(TComponent* Sender) {
  if (!ufHasDeleteRight(RightsName)) {
    ufInform(T("You do not have the access right to delete."));
    return;
  }
  // The closed period matters for a stored receipt only; a new one has nothing in the books and is
  // simply cancelled below.
  if (Mode == 1 && HasPayment() && ufInClosedPeriod(payment_.Header.Date("PAID_DATE"))) {
    ufInform(T("You can not delete this record.") + "\r" + T("Transaction date is prior to GL closing date."));
    return;
  }
  // StoredChecks is tested rather than Checks, so edits not yet saved cannot hide a check that has
  // moved on.
  if (ProgramSettings().gCountry == 14 && Mode == 1 && ufCheckStatusMoved(payment_.StoredChecks, T("Received"))) {
    ufInform(T("Current checks had been posted.") + "\r" + T("You must roll back check status first."));
    return;
  }
  TfrmMasterForm::btnDeleteClick(Sender);
  if (Mode == 0) {
    btnCancelClick(nullptr);
    return;
  }
  if (!DeleteConfirmed) return;
  if (GridActive) {
    // One document's application cleared: the receipt is saved as changed.
    if (grdInvohd->CanFocus()) grdInvohd->SetFocus();
    return;
  }
  const std::vector<std::string> before = PaymentKeys();
  // Index and customer are noted while the receipt still exists, because both are needed after it
  // is gone.
  const int index = CurrentIndex(before);
  const std::string custId = payment_.Header.Text("CUST_ID");
  const TStoreResult deleted = Store().Delete(payment_);
  // Reset even when the store refuses, so the next deletion needs its own confirmation.
  DeleteConfirmed = false;
  if (!deleted) {
    ufInform(deleted.Message);
    return;
  }
  upShowCustomer(custId);
  const std::vector<std::string> keys = PaymentKeys();
  TableEmpty = keys.empty();
  btnNext->SetEnabled(!TableEmpty);
  btnPrior->SetEnabled(!TableEmpty);
  btnFind->SetEnabled(!TableEmpty);
  if (TableEmpty) {
    ufInform(T("Transaction has no record now... Please add new record."));
    Mode = 0;
    TfrmMasterForm::btnNewClick(nullptr);
    btnNewClick(nullptr);
    return;
  }
  // The following receipt has slid into the deleted one's index. Deleting index 2 of five shows
  // the former index 3; deleting the last, index 4, leaves four receipts and shows index 3.
  ShowAt(std::min(index, static_cast<int>(keys.size()) - 1), nullptr);
}

void TfrmReceipts::btnPrintClick(TComponent*) {
  if (Mode == 0 && !(HasPayment() && CustomerValid)) {
    ufInform("You must select a Customer first.");
    upCancelAll();
    // Emptied so that btnNewClick does not try to save a receipt without a valid customer.
    payment_ = TOpenPayment{};
    TfrmMasterForm::btnNewClick(nullptr);
    btnNewClick(nullptr);
    return;
  }
  const bool wasNew = Mode == 0;
  upReadControls();
  if (!ufDepositBankGiven()) return;
  upMarkForDeposit();
  SetModified(true);
  // Printing gets only the key, so the receipt must be saved first; a failed save prints nothing.
  if (!upCommit()) return;
  // Copied out because a new receipt makes way for an empty one after printing.
  const std::string key = payment_.Key();
  upPrintDocument('B', key);
  if (wasNew) {
    TfrmMasterForm::btnNewClick(nullptr);
    btnNewClick(nullptr);
  }
}

void TfrmReceipts::btnHelpClick(TComponent*) { upShowHelp("Help/norvik.hlp", kHelpContext); }

// Row counts the applied documents from 0, and a double click outside them does nothing. Invoices
// and credit memos open in their own forms, after the receipt has been saved.
void TfrmReceipts::grdInvohdEditButtonClick(int Row) {
  if (Row < 0 || Row >= static_cast<int>(Application().Rows().size())) return;
  upDrillIntoDocument(Application().Rows()[Row].Document, "INVO_NO",
                      {{"INVOICE", "frmInvoice", "mnuInvoice"}, {"CREDITMEMO", "frmCrMemo", "mnuCrMemo"}},
                      kDrillSeparator, [this] { upAutoSave(); });
}

}  // namespace norvik
