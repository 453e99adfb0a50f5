/*
 * Turns what the user enters for a customer's checks into a payment: leaving the customer box
 * decides between a new batch and a stored pre-payment, and each cell typed into the grid is
 * written to a row of payment_.Checks. Those rows hold the data and the grid only pictures them,
 * so an edit goes into the row first and FillDetails then redraws the whole grid. An accepted
 * amount or a deleted check also runs upApplyCheckTotal before ShowTotals, so that the payment
 * follows its checks.
 */
#include "payments/forms/batch_form.h"

#include <algorithm>

#include "common/date_text.h"
#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "common/text_helpers.h"
#include "documents/forms/line_dialogs.h"
#include "documents/section_arranger.h"
#include "payments/forms/cell_editors.h"
#include "platform/core/code_page.h"
#include "platform/core/conversions.h"
#include "platform/core/string_list.h"
#include "platform/ui/application.h"
#include "platform/ui/message_service.h"
#include "shell/data_module.h"
#include "shell/main_window.h"

namespace norvik {

namespace {

// These three lists run in parallel, seven entries each: the third column is Check_Amt, titled
// "Check Amount", with size 12. Add or move an entry in all three together.
constexpr const char* kCheckFields = "Check_No, Check_Date, Check_Amt, Bank_No, Bank_Name, Cash_Date, Note";
constexpr const char* kCheckTitles = "Check No., Check Date, Check Amount, Bank No., Bank Name, Cash Date, Note";
constexpr int kCheckSizes[] = {12, 10, 12, 15, 15, 10, 20};

// Compares without regard to case or outer blanks, because callers pass both the mixed-case names
// of kCheckFields and upper-cased ones.
bool IsCheckDate(const std::string& Field) {
  return SameText(ufTrimStr(Field), "CHECK_DATE") || SameText(ufTrimStr(Field), "CASH_DATE");
}

}  // namespace

TfrmBatch::TfrmBatch(TComponent* AOwner)
    : TfrmARMaster(AOwner, "frmBatch", "Batch Check Entry & Payment Apply", TPaymentVariant::ArBatch) {
  SetHelpContext(501);
  RightsName = "mnuBatch";
  lblPaid_Date->SetCaption("Received Date");
  lblPaid_Amt->SetCaption("Total Checks");
  grdDetails->SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goEditing, goTabs, goColSizing});
  // Grid row 0 holds the captions, so grid row 1 is check 0. Text that FillDetails writes, or that
  // falls outside the field columns, is not taken as an edit.
  grdDetails->OnSetEditText = [this](TComponent*, int ACol, int ARow, const std::string& Value) {
    if (detailFilling_ || ACol < 0 || ACol >= static_cast<int>(checkFields_.size())) return;
    upSetCheckCell(ARow - 1, checkFields_[ACol], Value);
  };
  dblkpCust_Name->OnExit = Handler(this, &TfrmBatch::dblkpCust_NameExit);
}

TfrmBatch::~TfrmBatch() = default;

void TfrmBatch::upPrepareTables() {
  // Bank numbers typed later are looked up in this copy, not in the table.
  banks_ = Store().TableRows("BANK.DB");
  bankNames_ = ufListItems(ufSettingsMemo("frmBatch-Bank_Name"));
}

void TfrmBatch::upSetupDetailGrid() {
  upSetupFieldGrid("grdBatch-Grid-Displays", kCheckFields, kCheckTitles, kCheckSizes, checkFields_);
  // Dates are picked in a calendar, the amount worked out in a calculator,
  // inside the cell.
  for (std::size_t c = 0; c < checkFields_.size(); ++c) {
    // The editor is chosen by field name, so it follows the column to whatever position
    // checkFields_ gives it.
    if (IsCheckDate(checkFields_[c])) {
      upSetCellEditor(grdDetails, static_cast<int>(c), TCellEditorKind::Date);
    } else if (SameText(ufTrimStr(checkFields_[c]), "CHECK_AMT")) {
      upSetCellEditor(grdDetails, static_cast<int>(c), TCellEditorKind::Amount);
    }
  }
}

void TfrmBatch::FillDetails() {
  // While this is set the OnSetEditText handler returns at once, so the cells written below cannot
  // come back as typed values.
  detailFilling_ = true;
  const std::vector<TDocRow>& checks = payment_.Checks;
  // One blank row after the checks takes a new one.
  grdDetails->SetRowCount(static_cast<int>(checks.size()) + 2);
  // The loop runs one step past the last check to blank the entry row. With 3 checks the grid has
  // 5 rows: captions in 0, checks in 1 to 3, and r = 3 clears row 4.
  for (std::size_t r = 0; r <= checks.size(); ++r) {
    for (std::size_t c = 0; c < checkFields_.size(); ++c) {
      std::string text;
      if (r < checks.size()) {
        const TDocRow& check = checks[r];
        const std::string field = UpperCaseText(checkFields_[c]);
        if (field == "CHECK_AMT") {
          text = MoneyText(check.Money(field));
        } else if (IsCheckDate(field)) {
          text = ufDateToText(ProgramSettings().gDateFormat, check.Date(field));
        } else {
          text = ufTrimStr(check.Text(field));
        }
      }
      grdDetails->SetCells(static_cast<int>(c), static_cast<int>(r) + 1, text);
    }
  }
  detailFilling_ = false;
  ShowPaidLabel();
}

// ---- Customer -----------------------------------------------------------------------------------------

void TfrmBatch::StartBatch(bool Prepayment) {
  GridSuppressed = Prepayment;
  // A pre-payment has no invoices to apply to, so the rows are emptied before upCustomerAccepted
  // goes on.
  if (Prepayment) Application().Rows().clear();
  upCustomerAccepted();
}

// Two facts pick the path: whether the customer has open invoices and whether a pre-payment is
// stored. Open invoices alone start a batch without a question; the other three combinations ask
// first.
void TfrmBatch::dblkpCust_NameExit(TComponent*) {
  const TDocRow* customer = ufCustomerLeft("Do you want to enter checks?");
  if (customer == nullptr) return;
  const std::string custId = customer->Text("CUST_ID");
  payment_.Header.Set("TRAN_TYPE", T("Payment"));
  payment_.Header.Set("PAID_TYPE", T("Check"));
  const bool open = ufCheckInvoice(Application().Rows(), "POSITIVE");
  const std::string prepaid = Store().ufFindOpenPayment(TPaymentSide::Receivable, custId, {payment_kind::kCheckBatch});
  const std::string cancel = T("Click CANCEL button to select another customer.");
  auto showPrepaid = [&] {
    // Drops the header values set above for a new payment before the stored one is opened.
    payment_ = TOpenPayment{};
    upShowCurrent(prepaid, nullptr);
  };
  auto startOver = [this] { btnCancelClick(nullptr); };
  if (open && !prepaid.empty()) {
    const int answer = MessageDlg(T("This customer has a pre-payment transaction") + "\r" +
                                      T("Click YES button to apply payment to existing transaction. ") + "\r" +
                                      T("Click NO button to enter new payment transaction.") + "\r" + cancel,
                                  mtConfirmation, mbYesNoCancel, 0);
    if (answer == mrYes) return showPrepaid();
    // Any answer other than Yes or No, such as closing the box, counts as Cancel.
    if (answer != mrNo) return startOver();
    StartBatch(false);
  } else if (open) {
    StartBatch(false);
  } else if (!prepaid.empty()) {
    const int answer = MessageDlg(T("This customer has no open invoice! ") + T("But It has a pre-payment transaction") +
                                      "\r" + T("Click YES button to edit pre-payment transaction. ") + "\r" +
                                      T("Click NO button to enter new pre-payment transaction.") + "\r" + cancel,
                                  mtConfirmation, mbYesNoCancel, 0);
    if (answer == mrYes) return showPrepaid();
    if (answer != mrNo) return startOver();
    StartBatch(true);
  } else {
    const int answer = MessageDlg(T("This customer has no open invoice! ") + "\r\r" +
                                      T("Click OK button to enter pre-payment checks. ") + "\r" +
                                      T("Click Cancel button to select another customer."),
                                  mtConfirmation, mbOKCancel, 0);
    if (answer != mrOk) return startOver();
    StartBatch(true);
  }
}

// ---- Checks ---------------------------------------------------------------------------------------------

void TfrmBatch::upSetCheckCell(int Row, const std::string& Field, const std::string& Text) {
  std::vector<TDocRow>& checks = payment_.Checks;
  // Row may equal the number of checks, which means the blank row. With 2 checks, rows 0 and 1
  // edit, row 2 appends and row 3 is ignored.
  if (!HasPayment() || !CustomerValid || Row < 0 || Row > static_cast<int>(checks.size())) return;
  if (!ufHeaderEditable()) {
    // The redraw puts the stored text back over what was typed.
    FillDetails();
    return;
  }
  const std::string field = UpperCaseText(ufTrimStr(Field));
  if (Row == static_cast<int>(checks.size())) {
    // Passing through the blank row without typing must not create a check.
    if (ufTrimStr(Text).empty()) return;
    TDocRow check;
    // The row joins the list only once the store has made it; after a refusal the list is
    // unchanged.
    const TStoreResult made = BatchStore().NewBatchRow(payment_, "B", check);
    if (!made) {
      ufInform(made.Message);
      return;
    }
    checks.push_back(std::move(check));
  }
  // Taken after the push_back above, since a growing vector may move its rows and leave an earlier
  // reference dangling.
  TDocRow& check = checks[Row];
  SetModified(true);
  if (field == "CHECK_AMT") {
    const Currency old = check.Money("CHECK_AMT");
    // The old amount goes along with the new one for the test. If it is refused the row keeps the
    // old amount, and the redraw below shows it again.
    const TApplyResult accepted = ufCheckAmountAccepted(Application(), old, ufTypedAmount(Text),
                                                        [](const std::string& E) { return ufTranslateText(E); });
    if (!accepted) {
      ufInform(accepted.Message);
    } else {
      check.Set("CHECK_AMT", ufTypedAmount(Text));
      upApplyCheckTotal(payment_);
    }
  } else if (IsCheckDate(field)) {
    const TDateTime date = ufDateTextToDate(ufTrimStr(Text), ProgramSettings().gDateFormat);
    // A result of 0 or less is not stored, and the cell goes back to the date the row holds.
    if (date > 0) check.Set(field, Variant::FromDate(date));
  } else if (field == "BANK_NO") {
    const std::string number = ufTrimStr(Text);
    check.Set("BANK_NO", number);
    for (const TDocRow& bank : banks_) {
      if (ufTrimStr(bank.Text("BANK_NO")) != number) continue;
      // A known bank number fills in the name and ID as well, so neither has to be typed.
      check.Set("BANK_NAME", bank.Text("BANK_NAME"));
      check.Set("BANK_ID", bank.Text("BANK_ID"));
    }
  } else if (field == "BANK_NAME") {
    const std::string name = ufTrimStr(Text);
    check.Set("BANK_NAME", name);
    // The comparison is exact, so names that differ only in case are separate entries; an empty
    // name is not added.
    if (!name.empty() && std::find(bankNames_.begin(), bankNames_.end(), name) == bankNames_.end()) {
      std::vector<std::string> list = bankNames_;
      list.push_back(name);
      grdDetailsUpdatePickList(list, "Bank_Name");
    }
  } else {
    check.Set(field, ufTrimStr(Text));
  }
  FillDetails();
  ShowTotals();
}

void TfrmBatch::grdDetailsUpdatePickList(const std::vector<std::string>& List, const std::string& Field) {
  const std::string field = UpperCaseText(ufTrimStr(Field));
  const char* row = field == "BANK_NAME" ? "frmBatch-Bank_Name" : field == "BANK_ACCT" ? "BANK_ACCT" : nullptr;
  // Only these two fields have a settings row; a list for another field is ignored.
  if (row == nullptr) return;
  // Set before the main form is looked for, so the pick list knows the name even when it cannot be
  // stored.
  if (field == "BANK_NAME") bankNames_ = List;
  auto* main = dynamic_cast<TfrmMain*>(norvik::Application->MainForm());
  if (main == nullptr || main->DataModule().tblSysRsc == nullptr) return;
  // A failed write is reported and goes no further, so the cell edit that led here still reaches
  // its redraw.
  try {
    TStringList strings;
    for (const std::string& item : List) strings.Add(item);
    upSetRsc(*main->DataModule().tblSysRsc, row, "RSCMEMO", ufListToCommaText(&strings));
  } catch (const std::exception&) {
    ufInform(T("grdDetailsUpdatePickList error..."));
  }
}

void TfrmBatch::upDeleteCheck(int Row) {
  // The norvik:: prefix reaches the free function; without it the name would find this method. The
  // question is passed as a callback, to be asked only if the deletion calls for it.
  const bool deleted = norvik::upDeleteCheck(payment_, static_cast<std::size_t>(Row), [this] {
    return ufConfirm(T("Delete this record will reduce current apply Amount...") + "\r" + T("Do you want to continue?"));
  });
  if (deleted) upApplyCheckTotal(payment_);
  FillGrid();
  FillDetails();
  ShowTotals();
}

void TfrmBatch::upDeleteDetail(int Row) {
  // The blank entry row lies past the last check and has nothing to delete.
  if (Row < static_cast<int>(payment_.Checks.size())) upDeleteCheck(Row);
}

// Works out the total once more, so that what is committed agrees with the checks.
void TfrmBatch::upPrepareCommit() { upApplyCheckTotal(payment_); }

}  // namespace norvik
