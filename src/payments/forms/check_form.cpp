/*
 * Edits the checks of one payment directly in the caller's row list, with the grid as a view of
 * it. Showing the dialog seeds the list, draws it and selects the first row; a typed cell goes
 * through GridSetEditText and upSetCell into its row, after which the grid is redrawn. The running
 * total follows typed amounts and is summed again on close. Leaving a row or closing tests for a
 * missing check number, and BlockClose carries the verdict to FormCloseQuery. Checks and the other
 * inputs must be set before showing, because the rows are prepared at that point.
 */
#include "payments/forms/check_form.h"

#include <QHeaderView>
#include <QTableWidget>

#include "common/date_text.h"
#include "common/forms/message_helpers.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "common/text_helpers.h"
#include "documents/forms/line_dialogs.h"
#include "documents/section_arranger.h"
#include "payments/payment_application.h"
#include "payments/payment_records.h"
#include "platform/core/conversions.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/qt_text.h"

namespace norvik {

namespace {

constexpr const char* kDefaultFields = "Check_No, Check_date, Cash_Date, Check_Type, Bank_No, Check_Amt";
constexpr const char* kDefaultSizes = "10, 12, 12, 15, 15, 12";
constexpr int kCheckCharWidth = 9;

// Field names come from a settings list, so case and outer blanks are ignored: " Check_Amt"
// matches "CHECK_AMT".
bool IsField(const std::string& A, const char* B) { return SameText(ufTrimStr(A), B); }

bool IsDateField(const std::string& Field) {
  return IsField(Field, "CHECK_DATE") || IsField(Field, "CASH_DATE") || IsField(Field, "LAST_UPDATE");
}

// Order counts: the same checks in another order are different. btnCancelClick asks this besides
// Modified, to notice rows that changed without the flag.
bool SameChecks(const std::vector<TDocRow>& A, const std::vector<TDocRow>& B) {
  if (A.size() != B.size()) return false;
  for (std::size_t i = 0; i < A.size(); ++i) {
    if (A[i].Values() != B[i].Values()) return false;
  }
  return true;
}


}  // namespace

TfrmCheck::TfrmCheck(TComponent* AOwner, const char* Name, const char* Caption) : TForm(AOwner) {
  SetName(Name);
  SetCaption(Caption);
  SetClientWidth(760);
  SetClientHeight(330);

  pnlButtons = MakeControl<TPanel>(this, this, "pnlButtons", 0, 290, 760, 40);
  pnlButtons->SetAlign(alBottom);
  pnlButtons->SetCaption("");
  lblCheckAmt = MakeControl<TLabel>(this, pnlButtons, "lblCheckAmt", 10, 10, 300, 20);
  lblCheckAmt->SetCaption("Total:  0");
  btnOK = MakeControl<TButton>(this, pnlButtons, "btnOK", 344, 7, 96, 27,
                               [this](TComponent*) { SetModalResult(mrOk); });
  btnOK->SetCaption("&OK");
  btnDelete = MakeControl<TButton>(this, pnlButtons, "btnDelete", 446, 7, 96, 27, Handler(this, &TfrmCheck::btnDeleteClick));
  btnDelete->SetCaption("&Delete");
  btnCancel = MakeControl<TButton>(this, pnlButtons, "btnCancel", 548, 7, 96, 27, Handler(this, &TfrmCheck::btnCancelClick));
  btnCancel->SetCaption("Cancel");
  // Ends with mrOk just as OK does: the edits are already in the caller's rows, and undoing them
  // is the work of btnCancelClick.
  btnClose = MakeControl<TButton>(this, pnlButtons, "btnClose", 650, 7, 96, 27,
                                  [this](TComponent*) { SetModalResult(mrOk); });
  btnClose->SetCaption("&Close");

  grdDetails = MakeControl<TStringGrid>(this, this, "grdDetails", 0, 0, 760, 290);
  grdDetails->SetAlign(alClient);
  grdDetails->SetFixedCols(0);
  grdDetails->SetFixedRows(1);
  grdDetails->SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goEditing, goTabs, goColSizing});
  grdDetails->OnSetEditText = Handler(this, &TfrmCheck::GridSetEditText);
  // Grid row 0 holds the captions, so check r sits in grid row r + 1. The row being left is tested
  // only when the row changes; a move between columns of one row just refreshes the edit state.
  grdDetails->OnSelectCell = [this](TComponent*, int, int ARow, bool&) {
    if (filling_) return;
    const int previous = CurrentRow();
    if (previous >= 0 && previous != ARow - 1) grdDetailsCellExit(previous, false);
    grdDetailsCellEnter(ARow - 1);
  };
  OnCloseQuery = Handler(this, &TfrmCheck::FormCloseQuery);
  OnClose = Handler(this, &TfrmCheck::FormClose);
  OnShow = Handler(this, &TfrmCheck::FormShow);
}

TfrmCheck::~TfrmCheck() = default;

// The field list decides the number of columns; captions and sizes are matched to it by position.
// This must run before FillGrid, which draws from these lists.
void TfrmCheck::upSetupColumns(const std::string& Prefix, const char* DefaultCaptions, TColor HeaderColour) {
  auto list = [&](const char* Suffix, const char* Default) {
    std::string text = ufSettingsMemo(Prefix + Suffix);
    if (ufTrimStr(text).empty()) text = Default;
    return ufListItems(text);
  };
  captions_ = list("-grdDetails-Displays", DefaultCaptions);
  fields_ = list("-grdDetails-Fields", kDefaultFields);
  sizes_.clear();
  for (const std::string& size : list("-grdDetails-Sizes", kDefaultSizes)) sizes_.push_back(std::atoi(size.c_str()));
  grdDetails->SetColCount(static_cast<int>(fields_.size()));
  for (std::size_t c = 0; c < fields_.size(); ++c) {
    // A size that is missing, not a number or below 1 becomes 10 characters. A size of 12 gives 12
    // * 9 = 108 pixels.
    const int size = c < sizes_.size() && sizes_[c] > 0 ? sizes_[c] : 10;
    grdDetails->SetColWidths(static_cast<int>(c), size * kCheckCharWidth);
  }
  // The fixed cells in the variant's colour, their text white.
  grdDetails->OnDrawCell = [this, HeaderColour](TComponent*, int ACol, int ARow, const TRect& Rect, TGridDrawState State) {
    if (!State.Contains(gdFixed)) return;
    TCanvas* canvas = grdDetails->Canvas();
    canvas->Brush.Color = HeaderColour;
    canvas->Font.Color = clWhite;
    canvas->TextRect(Rect, Rect.Left + 2, Rect.Top + 2, grdDetails->Cells(ACol, ARow));
  };
  if (auto* table = qobject_cast<QTableWidget*>(grdDetails->Widget())) {
    // The bank column takes the room left.
    for (std::size_t c = 0; c < fields_.size(); ++c) {
      if (IsField(fields_[c], "BANK_NO")) table->horizontalHeader()->setSectionResizeMode(static_cast<int>(c), QHeaderView::Stretch);
    }
  }
}

std::string TfrmCheck::CellText(const TDocRow& Row, const std::string& Field) const {
  if (IsDateField(Field)) return ufDateToText(ProgramSettings().gDateFormat, Row.Date(ufTrimStr(Field)));
  if (IsField(Field, "CHECK_AMT")) return ufFormatAmount(Row.Money("CHECK_AMT").ToDouble());
  return Row.Text(ufTrimStr(Field));
}

void TfrmCheck::FillGrid() {
  // While this is set, GridSetEditText and the select handler ignore the grid's events, so a
  // redraw is not taken for typing.
  filling_ = true;
  const int count = Checks ? static_cast<int>(Checks->size()) : 0;
  grdDetails->SetRowCount(count + 1);
  for (std::size_t c = 0; c < fields_.size(); ++c) {
    grdDetails->SetCells(static_cast<int>(c), 0, ufTranslateText(c < captions_.size() ? captions_[c] : fields_[c]));
  }
  for (int r = 0; r < count; ++r) {
    for (std::size_t c = 0; c < fields_.size(); ++c) {
      grdDetails->SetCells(static_cast<int>(c), r + 1, CellText((*Checks)[r], fields_[c]));
    }
  }
  filling_ = false;
}

void TfrmCheck::ShowTotal() {
  lblCheckAmt->SetCaption(ufTranslateText("Total:") + "  " + ufFormatAmount(CheckTotal.ToDouble()));
}

// Gives -1 for the caption row, a row past the list or no list at all, so a result of 0 or more
// can index Checks directly.
int TfrmCheck::CurrentRow() const {
  const int row = grdDetails->Row() - 1;
  return Checks && row >= 0 && row < static_cast<int>(Checks->size()) ? row : -1;
}

// Moving the cursor from code does not test the row being left, because filling_ silences the
// select handler; the edit state is then set by the direct call. Row -1 selects the caption row
// and disables Delete.
void TfrmCheck::SetCurrentRow(int Row) {
  filling_ = true;
  grdDetails->SetRow(Row + 1);
  filling_ = false;
  grdDetailsCellEnter(Row);
}

void TfrmCheck::FormShow(TComponent*) {
  if (Checks == nullptr) return;
  // No check yet gives one of the payment's check amount; a single check
  // below it is raised to it.
  bool added = false;
  CheckTotal = upOpenCheckRows(*Checks, PaymentCheckAmt, NewRow ? NewRow : [] { return TDocRow{}; }, added);
  if (added) Modified = true;
  FillGrid();
  ShowTotal();
  SetCurrentRow(0);
  lblCheckAmt->Widget()->setStyleSheet("QLabel { background-color: yellow; }");
  upTranslateForm(this);
  // Cleared last, so that selecting row 0 above does not announce a posted check while the dialog
  // is still opening.
  Showing = false;
}

void TfrmCheck::grdDetailsCellEnter(int Row) {
  if (Checks == nullptr || Row < 0 || Row >= static_cast<int>(Checks->size())) {
    btnDelete->SetEnabled(false);
    return;
  }
  // upSetCell and btnDeleteClick rely on editable_, so it has to be worked out again whenever the
  // current row changes. Without goEditing the grid takes no typing in a posted check.
  editable_ = ufCheckRowEditable((*Checks)[Row], ufTranslateText("Received"), ufTranslateText("Issued"));
  grdDetails->SetOptions(editable_ ? TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goEditing,
                                                  goTabs, goColSizing}
                                   : TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goTabs,
                                                  goColSizing});
  if (!editable_ && !Showing) {
    ufInform(ufTranslateText("This check has been posted.") + " " + ufTranslateText("If you want to change it,") + " " +
             ufTranslateText("please use Check Management to revert it."));
  }
  btnDelete->SetEnabled(editable_);
}

// The message alternates with silence: the first refusal after opening only arms it, the next one
// shows it and disarms it. A row that passes the test arms it too, so the refusal after that
// speaks at once. Closing is blocked in both cases.
void TfrmCheck::MissingNumberRefusal() {
  if (MessageArmed) {
    ufInform(ufTranslateText("Please enter check no."));
    MessageArmed = false;
  } else {
    MessageArmed = true;
  }
  // The check number is the first of kDefaultFields; a settings list has to keep it there for the
  // cursor to land on it.
  grdDetails->SetCol(0);
  if (grdDetails->CanFocus()) grdDetails->SetFocus();
  BlockClose = true;
}

void TfrmCheck::grdDetailsCellExit(int Row, bool FocusToCancel) {
  if (FocusToCancel || Checks == nullptr || Row < 0 || Row >= static_cast<int>(Checks->size())) return;
  if (ufCheckNumberMissing((*Checks)[Row])) {
    MissingNumberRefusal();
  } else {
    // Written on success as well, so a number typed after a refusal frees the dialog once its row
    // is tested again.
    BlockClose = false;
    MessageArmed = true;
  }
}

// Number, name and id are set together so that they cannot disagree; a blank or unknown number
// clears the three. The blank test keeps a bank row without a number from matching an empty cell.
// Row must be valid, which upSetCell checks.
void TfrmCheck::grdDetailsLkupPlusExit(int Row, const std::string& BankNo) {
  TDocRow& check = (*Checks)[Row];
  for (const TDocRow& bank : Banks) {
    if (SameText(ufTrimStr(bank.Text("BANK_NO")), ufTrimStr(BankNo)) && !ufTrimStr(BankNo).empty()) {
      check.Set("BANK_NO", bank.Text("BANK_NO"));
      check.Set("BANK_NAME", bank.Text("BANK_NAME"));
      check.Set("BANK_ID", bank.Text("BANK_ID"));
      return;
    }
  }
  check.Set("BANK_NO", "");
  check.Set("BANK_NAME", "");
  check.Set("BANK_ID", "");
}

void TfrmCheck::grdDetailsColumnValidate(int Row, const std::string& Field, const std::string& OldText,
                                         const std::string& NewText) {
  TDocRow& check = (*Checks)[Row];
  // Other fields are stored without the number test, which waits until the row is left or the
  // dialog closes.
  if (!IsField(Field, "CHECK_AMT")) {
    check.Set(ufTrimStr(Field), IsDateField(Field) ? Variant::FromDate(ufDateTextToDate(NewText, ProgramSettings().gDateFormat))
                                                   : Variant(ufTrimStr(NewText)));
    Modified = true;
    return;
  }
  const Currency oldAmount = ufTypedAmount(OldText);
  const Currency newAmount = ufTypedAmount(NewText);
  if (oldAmount != newAmount) {
    Modified = true;
    if (newAmount < Currency(0)) {
      ufInform(ufTranslateText("Negative Check Amount is not allowed."));
      return;  // the old amount stays
    }
    // The total moves by the difference: at 4000, changing a check from 1000 to 1500 adds 500 and
    // gives 4500.
    CheckTotal += newAmount - oldAmount;
    check.Set("CHECK_AMT", newAmount);
    ShowTotal();
  }
  if (ufCheckNumberMissing(check)) {
    MissingNumberRefusal();
  } else {
    BlockClose = false;
    MessageArmed = true;
  }
}

void TfrmCheck::upSetCell(int Row, const std::string& Field, const std::string& Text) {
  if (Checks == nullptr || Row < 0 || Row >= static_cast<int>(Checks->size())) return;
  // editable_ may still describe another row, so it is refreshed for this one before the edit is
  // let through.
  grdDetailsCellEnter(Row);
  if (!editable_) {
    FillGrid();
    return;
  }
  if (IsField(Field, "BANK_NO")) {
    Modified = true;
    grdDetailsLkupPlusExit(Row, Text);
  } else {
    const TDocRow& check = (*Checks)[Row];
    // The old amount comes from the row and not from its display text, so the display format has
    // no part in the difference added to the total.
    const std::string oldText = IsField(Field, "CHECK_AMT") ? ToString(check.Money("CHECK_AMT")) : CellText(check, Field);
    grdDetailsColumnValidate(Row, Field, oldText, Text);
  }
  FillGrid();
}

void TfrmCheck::GridSetEditText(TComponent*, int ACol, int ARow, const std::string& Value) {
  if (filling_ || ACol < 0 || ACol >= static_cast<int>(fields_.size())) return;
  upSetCell(ARow - 1, fields_[ACol], Value);
}

void TfrmCheck::btnDeleteClick(TComponent*) {
  const int row = CurrentRow();
  if (row < 0) {
    ufInform(ufTranslateText("No record to delete."));
    return;
  }
  Modified = true;
  if (!editable_) return;
  if (!ufConfirm(ufTranslateText("Delete current record?"))) return;
  // Must come before the erase, after which this index names the next check or none.
  CheckTotal -= (*Checks)[row].Money("CHECK_AMT");
  Checks->erase(Checks->begin() + row);
  // An empty list has no row left to test, so a block raised by the deleted check would otherwise
  // keep the dialog open.
  BlockClose = false;
  FillGrid();
  ShowTotal();
  // Deleting index 2 of three checks selects index 1; deleting the sole check gives -1.
  SetCurrentRow(std::min(row, static_cast<int>(Checks->size()) - 1));
}

void TfrmCheck::btnCancelClick(TComponent*) {
  if (Checks == nullptr) return;
  if (Modified || !SameChecks(*Checks, SavedChecks)) {
    if (ufConfirm(ufTranslateText("Cancel all changes?"))) {
      *Checks = SavedChecks;
      // The running total described the discarded rows, so it is summed anew from the restored
      // ones. The dialog stays open.
      CheckTotal = ufSumCheckAmounts(*Checks);
      Modified = false;
      BlockClose = false;
      FillGrid();
      ShowTotal();
      SetCurrentRow(Checks->empty() ? -1 : 0);
    }
  }
  if (grdDetails->CanFocus()) grdDetails->SetFocus();
}

void TfrmCheck::FormCloseQuery(TComponent*, bool& CanClose) {
  if (Checks != nullptr) {
    // Leaving the grid checks the row being left, as leaving its cell does.
    const int row = CurrentRow();
    if (row >= 0) grdDetailsCellExit(row, false);
    // Stops at the first check without a number and makes it current, so the refusal points at the
    // row to fill in.
    for (std::size_t r = 0; r < Checks->size() && !BlockClose; ++r) {
      if (ufCheckNumberMissing((*Checks)[r])) {
        SetCurrentRow(static_cast<int>(r));
        MissingNumberRefusal();
      }
    }
  }
  if (BlockClose) {
    CanClose = false;
    return;
  }
  // Zero rows go only once the close is accepted, so a refused close leaves rows and grid in step.
  if (Checks != nullptr) upRemoveZeroRows(*Checks, "CHECK_AMT");
}

void TfrmCheck::FormClose(TComponent*, TCloseAction&) {
  // Runs after the zero rows are gone; upRunCheckDialog reads this total when the dialog has
  // ended.
  if (Checks != nullptr) CheckTotal = ufSumCheckAmounts(*Checks);
}

void TfrmCheck::upRemoveZeroRows(std::vector<TDocRow>& Table, const char* FieldName) {
  // The namespace is spelled out because the plain name would find this member and call itself
  // without end.
  norvik::upRemoveZeroRows(Table, FieldName);
}

TfrmCheckAR::TfrmCheckAR(TComponent* AOwner) : TfrmCheck(AOwner, "frmCheckAR", "AR Check Details Entry") {
  // FormShow is not virtual, so the handler set by the base constructor would skip the column
  // set-up; this assignment replaces it.
  OnShow = Handler(this, &TfrmCheckAR::FormShow);
}

void TfrmCheckAR::FormShow(TComponent* Sender) {
  upSetupColumns("CheckAR", "Check No, Receive Date, Cash Date, Type, Pay Bank, Amount", clNavy);
  TfrmCheck::FormShow(Sender);
}

TfrmCheckAP::TfrmCheckAP(TComponent* AOwner) : TfrmCheck(AOwner, "frmCheckAP", "AP Check Details Entry") {
  OnShow = Handler(this, &TfrmCheckAP::FormShow);
}

void TfrmCheckAP::FormShow(TComponent* Sender) {
  // Vendor checks have their own settings rows, captions and colour, but share the default fields
  // and sizes with customer checks.
  upSetupColumns("CheckAP", "Check No, Issue Date, Cash Date, Type, Pay Bank, Amount", clTeal);
  TfrmCheck::FormShow(Sender);
}

}  // namespace norvik
