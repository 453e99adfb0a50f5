/*
 * Turns a customer's ticked credit memos into an amount that the inherited apply tab spreads over
 * open invoices. Leaving the customer box loads the memos into credits_, and ticks in the grid go
 * through grdDetailsTagChange to that selection, after which the grid and the totals are redrawn
 * from memory. creditFields_ ties grid columns to document fields for both the drawing and the
 * editing. The memos stay in memory until upPrepareCommit hands them to the batch store and turns
 * the ticks into batch rows.
 */
#include "payments/forms/credit_form.h"

#include "common/date_text.h"
#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/program_settings.h"
#include "common/text_helpers.h"
#include "documents/forms/line_dialogs.h"
#include "documents/section_arranger.h"
#include "platform/core/code_page.h"
#include "platform/core/conversions.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/message_service.h"

namespace norvik {

namespace {

// The three lists run in parallel by position: the sixth field, Cred_Tag, has the title Selected
// and the size 8. A new column needs an entry in each.
constexpr const char* kCreditFields = "Invo_No, Invo_Date, PO_No, Total, Balance, Cred_Tag";
constexpr const char* kCreditTitles = "Number, Date, PO No., Total, Balance, Selected";
constexpr int kCreditSizes[] = {14, 10, 15, 15, 15, 8};

}  // namespace

TfrmCredit::TfrmCredit(TComponent* AOwner)
    : TfrmARMaster(AOwner, "frmCredit", "Credit Memo Select & Apply", TPaymentVariant::CreditApplication) {
  SetHelpContext(801);
  RightsName = "mnuCredit";
  tabFirst->SetCaption("Credit Memo Select");
  tabSecond->SetCaption("Credit Memo Apply");
  lblPaid_Amt->SetCaption("Total Credit");
  if (auto* total = dynamic_cast<TLabel*>(FindComponent("lblTota_Cred"))) total->SetCaption("Total Credit");
  auto* banner = MakeControl<TLabel>(this, pnlInput, "lblCredit", 640, 36, 200, 32);
  banner->SetCaption("CREDIT");
  TFont font = banner->Font();
  font.Size = 14;
  font.Style = {fsBold};
  banner->SetFont(font);
  banner->SetAutoSize(false);
  banner->SetBounds(640, 36, 200, 32);
  grdDetails->SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goEditing, goTabs});
  grdDetails->OnSetEditText = [this](TComponent*, int ACol, int ARow, const std::string& Value) {
    // FillDetails writes cells too, and detailFilling_ keeps those writes from being taken for the
    // user's ticks.
    if (detailFilling_ || ACol < 0 || ACol >= static_cast<int>(creditFields_.size())) return;
    // Only the tick column can be edited; text typed elsewhere is dropped by redrawing the grid
    // from memory.
    if (!SameText(creditFields_[ACol], "Cred_Tag")) {
      FillDetails();
      return;
    }
    // An empty cell, "0" or "False" in any case means unticked, other text means ticked. Row 0
    // holds the titles, so grid row 3 is memo 2.
    const std::string mark = ufTrimStr(Value);
    grdDetailsTagChange(ARow - 1, !mark.empty() && mark != "0" && !SameText(mark, "False"));
  };
  dblkpCust_Name->OnExit = Handler(this, &TfrmCredit::dblkpCust_NameExit);
}

TfrmCredit::~TfrmCredit() = default;

void TfrmCredit::upSetupDetailGrid() {
  upSetupFieldGrid("grdCredit-Grid-Displays", kCreditFields, kCreditTitles, kCreditSizes, creditFields_);
}

void TfrmCredit::FillDetails() {
  detailFilling_ = true;
  // Without a payment or a valid customer only the title row is left; with three memos the grid
  // has four rows.
  const bool shown = HasPayment() && CustomerValid;
  const auto& rows = credits_.Rows();
  grdDetails->SetRowCount(shown ? static_cast<int>(rows.size()) + 1 : 1);
  for (std::size_t r = 0; shown && r < rows.size(); ++r) {
    const TCreditMemo& memo = rows[r];
    for (std::size_t c = 0; c < creditFields_.size(); ++c) {
      const std::string field = UpperCaseText(creditFields_[c]);
      std::string text;
      if (field == "BALANCE") {
        text = MoneyText(memo.Balance);
      } else if (field == "TOTAL") {
        text = MoneyText(memo.Document.Money("TOTAL"));
      } else if (field == "CRED_TAG") {
        text = memo.Tagged ? "X" : "";
      } else if (field == "INVO_DATE") {
        text = ufDateToText(ProgramSettings().gDateFormat, memo.Document.Date(field));
      } else {
        text = ufTrimStr(memo.Document.Text(field));
      }
      grdDetails->SetCells(static_cast<int>(c), static_cast<int>(r) + 1, text);
    }
  }
  detailFilling_ = false;
  ShowPaidLabel();
}

void TfrmCredit::upRestoreCreditBalances() {
  credits_.Rows().clear();
  if (!HasPayment()) return;
  const TStoreResult loaded = BatchStore().LoadCredits(payment_, credits_);
  if (!loaded) ufInform(loaded.Message);
}

// ---- Customer ------------------------------------------------------------------------------------------

void TfrmCredit::dblkpCust_NameExit(TComponent*) {
  if (ufCustomerLeft("Do you want to select credit memo?") == nullptr) return;
  payment_.Header.Set("TRAN_TYPE", T("Credit Adjustment"));
  payment_.Header.Set("PAID_TYPE", "");
  upRestoreCreditBalances();
  bool open = false;
  // A credit still to be used has a negative balance: -50 counts as open, while 0 and 25 do not.
  for (const TCreditMemo& memo : credits_.Rows()) open = open || memo.Balance < Currency(0);
  if (!open) {
    ufInform(T("This customer has no credit invoice!") + "\r\r" + T("Click OK button to select another customer."));
    // The refused customer's payment and memos are dropped first, so that the cancel starts from
    // an empty application.
    payment_ = TOpenPayment{};
    credits_.Rows().clear();
    btnCancelClick(nullptr);
    return;
  }
  upCustomerAccepted();
}

// ---- Ticks ---------------------------------------------------------------------------------------------

void TfrmCredit::grdDetailsTagChange(int Row, bool Tagged) {
  if (!HasPayment() || !CustomerValid || Row < 0 || Row >= static_cast<int>(credits_.Rows().size())) return;
  if (ufHeaderEditable()) {
    const TApplyResult result = credits_.TagChange(static_cast<std::size_t>(Row), Tagged, Application(),
                                                   [](const std::string& E) { return ufTranslateText(E); });
    if (!result) ufInform(result.Message);
  }
  // Redrawn even when the tick was refused or the header is locked, so the cell goes back to what
  // the selection holds.
  FillDetails();
  ShowTotals();
}

void TfrmCredit::upClearCredit(int Row) {
  if (Row < 0 || Row >= static_cast<int>(credits_.Rows().size())) return;
  credits_.upClearCredit(static_cast<std::size_t>(Row), Application(), [this] {
    return ufConfirm(T("Delete this record will reduce current apply Amount...") + "\r\r" +
                     T("Do you want to continue?"));
  });
  FillGrid();
  FillDetails();
  ShowTotals();
}

void TfrmCredit::upPrepareCommit() {
  // The ticks become the application's batch rows; the store writes the
  // memos with them.
  BatchStore().SetCredits(&credits_);
  credits_.upSyncCreditRows(payment_, [this] {
    TDocRow row;
    // The callback can only return a row, so a refusal by the store leaves it as an exception,
    // which upPrepareCommit passes on to its caller.
    const TStoreResult made = BatchStore().NewBatchRow(payment_, "I", row);
    if (!made) throw std::runtime_error(made.Message);
    return row;
  });
}

}  // namespace norvik
