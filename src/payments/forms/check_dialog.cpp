/*
 * Asks for the details of a check's status change and hands them back as one TStatusChange. The
 * constructor builds every row once; the caller then sets Action, CheckStatus, OffsetAcct and
 * CheckAmt and calls upSetupForAction, which shows and stacks the rows the change needs. Closing
 * runs FormCloseQuery, which keeps the dialog open on a bad entry or leaves the accepted values in
 * Amount, VendName and VendId. Change() copies those members, so it belongs after a close that was
 * not cancelled.
 */
#include "payments/forms/check_dialog.h"

#include <cmath>

#include "common/forms/date_edit.h"
#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/core/exceptions.h"
#include "platform/data/field.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/message_service.h"
#include "platform/ui/std_controls.h"

namespace norvik {

namespace {

constexpr int kDlgLabelLeft = 10;
constexpr int kDlgControlLeft = 170;
constexpr int kDlgControlWidth = 130;
constexpr int kDlgFirstTop = 22;
// Row n has its control at 22 + n * 35, so rows 0 to 3 start at 22, 57, 92 and 127.
constexpr int kDlgRowStep = 35;

}  // namespace

std::vector<std::string> ufCheckListColumn(const char* Table, const char* Index, const char* Field, bool DetailOnly) {
  std::vector<std::string> keys;
  TCTable table(nullptr);
  table.SetDatabaseName("Norvikdbase");
  table.SetTableName(Table);
  if (!table.Exists()) return keys;
  table.SetIndexName(Index);
  table.Open();
  for (table.First(); !table.Eof(); table.Next()) {
    // Only the chart has to offer ACCT_FLAG: without DetailOnly the test stops before the field is
    // read.
    if (DetailOnly && table.FieldByName("ACCT_FLAG")->AsString() != "D") continue;
    // Blank and repeated values are kept, one entry for each record that passes.
    keys.push_back(Trim(table.FieldByName(Field)->AsString()));
  }
  table.Close();
  return keys;
}

TfrmChkDialog::TfrmChkDialog(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmChkDialog");
  SetCaption("Discount");
  SetBorderStyle(bsDialog);
  SetPosition(poDesigned);
  SetClientWidth(410);
  SetClientHeight(200);
  // The top of 0 is provisional for labels and controls alike; upPlaceRow sets the real one. The
  // width, 170 - 10 - 6 = 154, ends 6 pixels short of the control.
  auto label = [this](const char* Name, const char* Caption) {
    auto* made = MakeControl<TLabel>(this, this, Name, kDlgLabelLeft, 0, kDlgControlLeft - kDlgLabelLeft - 6, 18);
    made->SetCaption(Caption);
    return made;
  };
  lblLastUpDate = label("lblLastUpDate", "Last Update Date");
  edtLastUpDate = MakeControl<TcDateEdit>(this, this, "edtLastUpDate", kDlgControlLeft, 0, kDlgControlWidth, 22);
  lblInterest = label("lblInterest", "Discount Interest");
  edtInterest = MakeControl<TEdit>(this, this, "edtInterest", kDlgControlLeft, 0, kDlgControlWidth, 22);
  lblAccount1 = label("lblAccount1", "Cash Account");
  cbxAccount1 = MakeControl<TComboBox>(this, this, "cbxAccount1", kDlgControlLeft, 0, kDlgControlWidth, 22);
  lblAccount2 = label("lblAccount2", "Interest Paid Account");
  cbxAccount2 = MakeControl<TComboBox>(this, this, "cbxAccount2", kDlgControlLeft, 0, kDlgControlWidth, 22);
  upPlaceRow(lblLastUpDate, edtLastUpDate, 0);
  upPlaceRow(lblInterest, edtInterest, 1);
  upPlaceRow(lblAccount1, cbxAccount1, 2);
  upPlaceRow(lblAccount2, cbxAccount2, 3);
  btnOK = MakeControl<TButton>(this, this, "btnOK", 316, 20, 84, 27,
                               [this](TComponent*) { SetModalResult(mrOk); });
  btnOK->SetCaption("&OK");
  btnOK->SetModalResult(mrOk);
  btnOK->SetDefault(true);
  btnCancel = MakeControl<TButton>(this, this, "btnCancel", 316, 55, 84, 27,
                                   [this](TComponent*) { SetModalResult(mrCancel); });
  btnCancel->SetCaption("&Cancel");
  btnCancel->SetModalResult(mrCancel);
  btnCancel->SetCancel(true);

  // FormCreate: today's date, no amount, no vendor.
  edtLastUpDate->SetrDateFormat(ProgramSettings().gDateFormat);
  // A date's fraction is its time of day; std::floor keeps the whole day only.
  edtLastUpDate->upSetDate(std::floor(Date()));
  edtInterest->SetText("0");
  edtInterest->OnKeyPress = Handler(this, &TfrmChkDialog::edtInterestKeyPress);
  OnCloseQuery = Handler(this, &TfrmChkDialog::FormCloseQuery);
  // Runs last, when every caption is in place. Captions set later by upSetupForAction are
  // translated there one by one.
  upTranslateForm(this);
}

// The label sits 3 pixels below the control's top: in row 2 the control is at 92 and the label at
// 95.
void TfrmChkDialog::upPlaceRow(TLabel* Label, TControl* Control, int Row) {
  Label->SetTop(kDlgFirstTop + Row * kDlgRowStep + 3);
  Control->SetTop(kDlgFirstTop + Row * kDlgRowStep);
}

void TfrmChkDialog::upSetupForAction() {
  setup_ = ufChkDialogSetup(Action, CheckStatus, OffsetAcct, ProgramSettings());
  // Thrown before any control is touched, so a refused set-up leaves the dialog's look as it was.
  if (!setup_.Refusal.empty()) throw Exception(ufTranslateText(setup_.Refusal));
  SetClientWidth(410);
  SetClientHeight(setup_.Height);
  if (!setup_.Caption.empty()) SetCaption(ufTranslateText(setup_.Caption));
  struct TRowControls {
    TChkDialogRow Row;
    TLabel* Label;
    TControl* Control;
    const std::string* Caption;
  };
  // Ties each optional row to its controls and its caption. The captions are pointers into setup_,
  // which therefore must not be replaced while the loop runs.
  const TRowControls rows[] = {{TChkDialogRow::Amount, lblInterest, edtInterest, &setup_.AmountLabel},
                               {TChkDialogRow::Account1, lblAccount1, cbxAccount1, &setup_.Account1Label},
                               {TChkDialogRow::Account2, lblAccount2, cbxAccount2, &setup_.Account2Label}};
  for (const TRowControls& row : rows) {
    // The position in setup_.Rows is also the place on the form: an entry at index 1 goes to top
    // 57. Rows that are not listed are hidden and leave no gap.
    const auto at = std::find(setup_.Rows.begin(), setup_.Rows.end(), row.Row);
    const bool shown = at != setup_.Rows.end();
    row.Label->SetVisible(shown);
    row.Control->SetVisible(shown);
    if (!shown) continue;
    row.Label->SetCaption(ufTranslateText(*row.Caption));
    upPlaceRow(row.Label, row.Control, static_cast<int>(at - setup_.Rows.begin()));
  }
  // Detail accounts of the chart; the transfer's second box lists vendors.
  const std::vector<std::string> accounts = ufCheckListColumn("GLCHART.DB", "byACCT_NO", "ACCT_NO", true);
  // Both boxes are emptied first, so a second set-up does not double their lists.
  for (TComboBox* combo : {cbxAccount1, cbxAccount2}) {
    combo->Items().Clear();
    for (const std::string& account : accounts) combo->Items().Add(account);
  }
  cbxAccount1->SetText(setup_.Account1);
  if (setup_.Account2IsVendor) {
    cbxAccount2->Items().Clear();
    for (const std::string& vendor : ufCheckListColumn("VENDOR.DB", "byVend_No", "VEND_NO")) cbxAccount2->Items().Add(vendor);
    // Starts blank, so the user has to name the vendor; FormCloseQuery refuses the close until one
    // is found.
    cbxAccount2->SetText("");
  } else {
    cbxAccount2->SetText(setup_.Account2);
  }
}

void TfrmChkDialog::edtInterestKeyPress(TComponent* /*Sender*/, char& Key) { upNumericKeyPress(Key); }

void TfrmChkDialog::FormCloseQuery(TComponent* /*Sender*/, bool& CanClose) {
  if (ModalResult() == mrCancel) return;
  // A vendor transfer is judged by its vendor alone: this branch returns before the amount checks.
  if (cbxAccount2->Visible() && setup_.Account2IsVendor) {
    const std::string number = Trim(cbxAccount2->Text());
    VendName.clear();
    // Cleared before the search, so a vendor found in an earlier try cannot pass for a number that
    // is now wrong.
    VendId.clear();
    if (!number.empty()) {
      TCTable vendors(nullptr);
      vendors.SetDatabaseName("Norvikdbase");
      vendors.SetTableName("VENDOR.DB");
      vendors.SetIndexName("byVend_No");
      vendors.Open();
      // Only a match in the vendor table fills VendId. An empty number is not looked up at all and
      // ends in the same refusal as an unknown one.
      if (vendors.FindKey({Variant(number)})) {
        VendName = Trim(vendors.FieldByName("VEND_NAME")->AsString());
        VendId = Trim(vendors.FieldByName("VEND_ID")->AsString());
      }
      vendors.Close();
    }
    // A transfer goes only to a vendor that exists.
    if (VendId.empty()) {
      ShowMessage(ufTranslateText(kVendorRequired));
      if (cbxAccount2->CanFocus()) cbxAccount2->SetFocus();
      CanClose = false;
    }
    return;
  }
  if (!edtInterest->Visible()) return;
  std::string refusal = ufChkDialogAmountRefusal(edtInterest->Text(), Amount);
  // Tested only when the amount itself was accepted. For a check of 500.00, a discount of 500.00
  // passes and 500.01 is refused.
  if (refusal.empty() && Action == csDiscount && Amount > CheckAmt) refusal = kDiscountAboveAmount;
  if (refusal.empty()) return;
  ShowMessage(ufTranslateText(refusal));
  // The member and the box go back to zero together, so a refused amount does not linger for
  // Change().
  Amount = Currency();
  edtInterest->SetText("0");
  if (edtInterest->CanFocus()) edtInterest->SetFocus();
  CanClose = false;
}

TStatusChange TfrmChkDialog::Change() const {
  TStatusChange change;
  change.Action = Action;
  change.LastUpdate = edtLastUpDate->DateValue();
  change.Account1 = Trim(cbxAccount1->Text());
  // For a transfer the second box holds a vendor number, which must not travel as an account;
  // VendName and VendId carry the vendor instead.
  change.Account2 = setup_.Account2IsVendor ? std::string() : Trim(cbxAccount2->Text());
  change.Amount = Amount;
  change.VendName = VendName;
  change.VendId = VendId;
  return change;
}

}  // namespace norvik
