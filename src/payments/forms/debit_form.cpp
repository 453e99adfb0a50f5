/*
 * Applies a vendor's debit memos to that vendor's bills: memos ticked on the first tab make up the
 * amount, and the second tab spreads it over the bills. The open record lives in payment_ and its
 * memos in debits_; grid edits change these first, and the grids and totals are then redrawn from
 * them. Leaving the vendor box builds a new record, while browsing loads a stored one through
 * upShowRecord. Until a record exists, the typed date and note wait in typedHeader_. The buttons
 * that move to another record call upSaveOrCancel first and stop when it returns false, and
 * upCommit does the writing.
 */
#include "payments/forms/debit_form.h"

#include <algorithm>
#include <cmath>

#include "common/date_text.h"
#include "common/forms/message_helpers.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "common/rights.h"
#include "common/text_helpers.h"
#include "documents/forms/line_dialogs.h"
#include "documents/section_arranger.h"
#include "engine/query/dataset/program_table.h"
#include "payments/forms/payment_amounts.h"
#include "payments/forms/payment_moves.h"
#include "payments/payment_records.h"
#include "payments/vendor_payment.h"
#include "platform/core/code_page.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/message_service.h"
#include "shell/main_window.h"

namespace norvik {

namespace {

// Titles match fields by position, so Adj_Amt is headed Discount and Pay_Tag is headed Selected
// here and Paid in the bill grid. The extra blanks are trimmed by SetupGrid.
constexpr const char* kDebitGridFields = "Rece_No, Rece_Date, Invo_No, PO_No,   Total,   Balance, Pay_Tag";
constexpr const char* kDebitGridTitles = "Number, Date, Invoice No., PO No., Total, Balance, Selected";
constexpr const char* kBillGridFields = "Rece_No, Total,   Balance, Adj_Amt, Appl_Amt, Pay_Tag";
constexpr const char* kBillGridTitles = "Number, Total, Balance, Discount, Applied, Paid";
// Width of one character in a grid column: a size of 12 gives a column width of 108.
constexpr int kDebitCharWidth = 9;

std::string DebitTr(const std::string& English) { return ufTranslateText(English); }

// Case is ignored and only Field is trimmed, so " Pay_Tag" matches "PAY_TAG"; Name must be given
// without blanks.
bool IsDebitField(const std::string& Field, const char* Name) { return SameText(ufTrimStr(Field), Name); }

// "X", "1" and "True" count as ticked; an empty or blank cell, "0" and "false" in any case do not.
bool TickText(const std::string& Text) {
  const std::string mark = ufTrimStr(Text);
  return !mark.empty() && mark != "0" && !SameText(mark, "False");
}

}  // namespace

TfrmDebit::TfrmDebit(TComponent* AOwner) : TfrmAPMaster(AOwner, "frmDebit", "Debit Memo Select & Apply") {
  SetHelpContext(1001);
  RightsName = "mnuDebit";
  // The store has to exist before FormCreate, which reads the vendor list from it. An empty
  // environment is enough, as upSetStoreEnv fills in the translation.
  upSetStoreEnv({});

  // Places a label four below the top of the box it belongs to, so a box at 44 has its label at
  // 48.
  auto label = [this](TLabel** Label, const char* Name, const char* Text, int Left, int Top, int Width = 100) {
    *Label = MakeControl<TLabel>(this, pnlHeader, Name, Left, Top + 4, Width, 18);
    (*Label)->SetCaption(Text);
  };
  pnlVendor = MakeControl<TPanel>(this, pnlHeader, "pnlVendor", 10, 8, 70, 24);
  pnlVendor->SetCaption("Vendor");
  dblkpName = MakeControl<TComboBox>(this, pnlHeader, "dblkpName", 84, 8, 300, 24);
  dblkpName->OnExit = Handler(this, &TfrmDebit::dblkpNameExit);
  dblkpName->OnKeyPress = [this](TComponent*, char&) { Typing = true; };
  lstAddress = MakeControl<TDBAddress>(this, pnlHeader, "lstAddress", 84, 38, 300, 97);
  lstAddress->SetrAddressType(atVend);
  lstAddress->SetrNumLines(4);
  lstAddress->SetrDataset(tblVendor);

  lblDebit = MakeControl<TLabel>(this, pnlHeader, "lblDebit", 400, 6, 200, 32);
  lblDebit->SetCaption("DEBIT");
  TFont font = lblDebit->Font();
  font.Size = 14;
  font.Style = {fsBold};
  lblDebit->SetFont(font);
  lblDebit->SetAutoSize(false);
  lblDebit->SetBounds(400, 6, 200, 32);

  label(&lblPaid_Amt, "lblPaid_Amt", "Total Debit", 400, 44);
  dbedtPaid_Amt = MakeControl<TEdit>(this, pnlHeader, "dbedtPaid_Amt", 504, 44, 120, 24);
  // The amount is not typed: ShowTotals fills the box from DebitTotal(), so the user changes it by
  // ticking memos.
  dbedtPaid_Amt->SetReadOnly(true);
  dbedtPaid_Amt->SetTabStop(false);
  label(&lblPaid_Date, "lblPaid_Date", "Date", 400, 74);
  dbedtPaid_Date = MakeControl<TEdit>(this, pnlHeader, "dbedtPaid_Date", 504, 74, 120, 24);
  dbedtPaid_Date->OnEnter = Handler(this, &TfrmDebit::dbedtPaid_DateEnter);
  dbedtPaid_Date->OnExit = [this](TComponent*) { upReadControls(); };
  label(&lblNote, "lblNote", "Note", 400, 104);
  dbedtNote = MakeControl<TEdit>(this, pnlHeader, "dbedtNote", 504, 104, 360, 24);
  dbedtNote->OnEnter = Handler(this, &TfrmDebit::dbedtPaid_DateEnter);
  dbedtNote->OnExit = [this](TComponent*) { upReadControls(); };
  chkAutoApply = MakeControl<TCheckBox>(this, pnlHeader, "chkAutoApply", 504, 140, 150, 20);
  chkAutoApply->SetCaption("Auto Apply");
  chkAutoApply->OnClick = Handler(this, &TfrmDebit::chkAutoApplyClick);

  // The tabs stand above the grid that fills the grid panel.
  tabControl = MakeControl<TPageControl>(this, pnlGrid, "tabControl", 0, 0, 876, 27);
  tabControl->SetAlign(alTop);
  tabDebitSelect = MakeControl<TTabSheet>(this, tabControl, "tabDebitSelect", 0, 0, 150, 0);
  tabDebitSelect->SetPageControl(tabControl);
  tabDebitSelect->SetCaption("Debit Memo Select");
  tabDebitApply = MakeControl<TTabSheet>(this, tabControl, "tabDebitApply", 0, 0, 150, 0);
  tabDebitApply->SetPageControl(tabControl);
  tabDebitApply->SetCaption("Debit Memo Apply");
  tabControl->SetActivePageIndex(0);
  tabControl->OnChange = Handler(this, &TfrmDebit::tabControlChange);
  tabControl->OnChanging = [this](TComponent* Sender, bool& Allow) { tabControlChanging(Sender, Allow); };

  grdDebit = MakeControl<TStringGrid>(this, pnlGrid, "grdDebit", 0, 27, 876, 280);
  grdDebit->SetTag(10000);
  // Both grids are set to fill the same panel, which works because upShowGrid leaves just one of
  // them visible.
  for (TStringGrid* grid : {grdDebit, grdDetails}) {
    grid->SetAlign(alClient);
    grid->SetFixedCols(0);
    grid->SetFixedRows(1);
    grid->SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goEditing, goTabs, goColSizing});
  }
  grdDebit->OnSetEditText = [this](TComponent*, int ACol, int ARow, const std::string& Value) {
    // Cells written by FillDebitGrid can arrive here as well; filling_ keeps them from being
    // handled as the user's ticks.
    if (filling_ || ACol < 0 || ACol >= static_cast<int>(debitFields_.size())) return;
    if (IsDebitField(debitFields_[ACol], "PAY_TAG")) {
      grdDebitTagChange(ARow - 1, TickText(Value));
    } else {
      FillDebitGrid();  // the other columns are read-only
    }
  };
  grdDetails->OnSetEditText = [this](TComponent*, int ACol, int ARow, const std::string& Value) {
    if (filling_ || ACol < 0 || ACol >= static_cast<int>(billFields_.size())) return;
    // Grid row 0 holds the titles, so row 1 is bill 0. The column's field name is passed on, and
    // the validation chooses its rule by it.
    grdDetailsColumnValidate(ARow - 1, billFields_[ACol], Value);
  };
  grdDebit->OnEnter = Handler(this, &TfrmDebit::grdDebitEnter);
  grdDebit->OnExit = Handler(this, &TfrmDebit::grdDebitExit);
  grdDetails->OnEnter = Handler(this, &TfrmDebit::grdDetailsEnter);
  grdDetails->OnExit = Handler(this, &TfrmDebit::grdDetailsExit);

  // Builds a caption and its read-only total box 112 further right: a caption at 290 has its box
  // at 402.
  auto total = [this](TEdit** Edit, const char* Name, const char* LabelName, const char* Caption, int Left) {
    auto* caption = MakeControl<TLabel>(this, pnlStatus, LabelName, Left, 9, 110, 18);
    caption->SetCaption(Caption);
    *Edit = MakeControl<TEdit>(this, pnlStatus, Name, Left + 112, 6, 120, 24);
    (*Edit)->SetReadOnly(true);
    (*Edit)->SetTabStop(false);
  };
  total(&dbedtTota_Debit, "dbedtTota_Debit", "lblTota_Debit", "Total Debit  ", 10);
  total(&dbedtApplied, "dbedtApplied", "lblApplied", "Total Applied  ", 290);
  total(&dbedtTo_Apply, "dbedtTo_Apply", "lblTo_Apply", "To Apply  ", 570);

  OnCreate = Handler(this, &TfrmDebit::FormCreate);
  OnShow = Handler(this, &TfrmDebit::FormShow);
  OnClose = Handler(this, &TfrmDebit::FormClose);
  OnKeyPress = [this](TComponent*, char& Key) { upEnterAsTab(Key); };
}

TfrmDebit::~TfrmDebit() = default;

// Replaces the store, and supplies DebitTr when the environment brings no translation. A record
// already on screen is not loaded again from the new store.
void TfrmDebit::upSetStoreEnv(TDocumentStoreEnv Env) {
  if (!Env.Translate) Env.Translate = DebitTr;
  store_ = std::make_unique<TDebitApplyStore>(std::move(Env));
}

// ---- Life cycle -----------------------------------------------------------------------------------

void TfrmDebit::SetupGrid(TStringGrid* Grid, const char* Fields, const char* CaptionsRow, const char* Captions,
                          const std::vector<int>& Sizes, std::vector<std::string>& Columns) {
  // The captions can come from the settings; a blank entry there falls back to the built-in
  // titles.
  std::string titles = ufSettingsMemo(CaptionsRow);
  if (ufTrimStr(titles).empty()) titles = Captions;
  Columns.clear();
  for (const std::string& field : ufListItems(Fields)) Columns.push_back(ufTrimStr(field));
  const std::vector<std::string> captions = ufListItems(titles);
  Grid->SetColCount(static_cast<int>(Columns.size()));
  Grid->SetRowCount(1);
  for (std::size_t c = 0; c < Columns.size(); ++c) {
    // A caption list from the settings may be shorter than the field list. With five captions for
    // six fields, the sixth column is headed by its field name.
    Grid->SetCells(static_cast<int>(c), 0, T(c < captions.size() ? ufTrimStr(captions[c]) : Columns[c]));
    // Sizes is read by column index without a fallback, so the caller must pass at least as many
    // sizes as there are fields.
    Grid->SetColWidths(static_cast<int>(c), Sizes[c] * kDebitCharWidth);
  }
  // The number column takes what the panel has to spare.
  upStretchColumn(Grid, Columns, "RECE_NO");
}

void TfrmDebit::FormCreate(TComponent* Sender) {
  lstAddress->SetrLanguage(ProgramSettings().gLanguage);
  TfrmAPMaster::FormCreate(Sender);
  // The list fills the vendor box here; dblkpNameExit reads the table again before it looks up the
  // typed name.
  vendors_ = store_->TableRows("VENDOR.DB");
  upListVendorNames(dblkpName, vendors_);
  SetupGrid(grdDebit, kDebitGridFields, "grdDebit-Grid-Displays", kDebitGridTitles, {12, 8, 10, 10, 10, 10, 8},
            debitFields_);
  SetupGrid(grdDetails, kBillGridFields, "grdRecehd-Grid-Displays", kBillGridTitles, {12, 12, 12, 12, 12, 12},
            billFields_);
}

void TfrmDebit::FormShow(TComponent* Sender) {
  // Read before the base class runs, so that the first showing is still recognised if FirstShow
  // changes there.
  const bool first = FirstShow;
  TfrmAPMaster::FormShow(Sender);
  if (!first) return;
  FirstShow = false;
  Modified = false;
  TableEmpty = RecordKeys().empty();
  tabControl->SetActivePageIndex(0);
  upShowGrid();
  // The form opens ready for a new record. The null Sender does not matter, as btnNewClick ignores
  // it.
  btnNewClick(nullptr);
}

void TfrmDebit::FormClose(TComponent*, TCloseAction& Action) {
  // Set while the save or cancel runs. If that fails, the flag is taken back and caNone keeps the
  // form open, so the unsaved record is not lost.
  closing_ = true;
  if (!upSaveOrCancel()) {
    closing_ = false;
    Action = caNone;
    return;
  }
  // The main window is told by name while the form still exists; caFree then lets it be freed.
  if (auto* main = dynamic_cast<TfrmMain*>(norvik::Application->MainForm())) main->upChildFormClose(Name());
  Action = caFree;
}

std::vector<std::string> TfrmDebit::RecordKeys() { return store_->RecordKeys(); }

bool TfrmDebit::ufEditable() const {
  // A record dated in a closed period is locked whatever the user's rights. Otherwise the right is
  // asked for by mode: Mode 0 passes AlsoAdd, other modes ModifyOnly.
  if (HasRecord() && ufInClosedPeriod(payment_.Header.Date("PAID_DATE"))) return false;
  return ufHasModifyRight(RightsName, Mode == 0 ? TRightAdd::AlsoAdd : TRightAdd::ModifyOnly);
}

// ---- Showing ----------------------------------------------------------------------------------------

void TfrmDebit::upShowGrid() {
  // Page 1 is the apply tab: it shows the bill grid, the totals panel and the Auto Apply box,
  // while page 0 shows the memo grid. Visibility is set before AlignControls, so the layout is
  // worked out for the controls now shown.
  const bool apply = tabControl->ActivePageIndex() == 1;
  grdDebit->SetVisible(!apply);
  grdDetails->SetVisible(apply);
  pnlStatus->SetVisible(apply);
  chkAutoApply->SetVisible(apply);
  ActiveGrid = nullptr;
  AlignControls();
  FillDebitGrid();
  FillBillGrid();
}

void TfrmDebit::FillDebitGrid() {
  // filling_ is a plain flag, not a counter: this method and FillBillGrid clear it at their end. A
  // caller that sets it for its own writes must not count on it after calling either of them.
  filling_ = true;
  const auto& rows = debits_.Rows();
  // Without content or an open record no memo rows are filled, even if debits_ still holds some.
  const int count = HasContent && HasRecord() ? static_cast<int>(rows.size()) : 0;
  upFillRows(grdDebit, count, debitFields_.size(), [&](std::size_t c, int r) -> std::string {
    const TDebitMemo& memo = rows[r];
    const std::string& f = debitFields_[c];
    if (IsDebitField(f, "PAY_TAG")) return memo.Tagged ? "X" : "";
    if (IsDebitField(f, "BALANCE")) return ufMoneyText(memo.Balance);
    if (IsDebitField(f, "TOTAL")) return ufMoneyText(memo.Document.Money("TOTAL"));
    if (IsDebitField(f, "RECE_DATE")) {
      return ufDateToText(ProgramSettings().gDateFormat, memo.Document.Date("RECE_DATE"));
    }
    return ufTrimStr(memo.Document.Text(f));
  });
  filling_ = false;
}

void TfrmDebit::FillBillGrid() {
  filling_ = true;
  const auto& rows = payment_.Application.Rows();
  const int count = HasContent && HasRecord() ? static_cast<int>(rows.size()) : 0;
  upFillRows(grdDetails, count, billFields_.size(), [&](std::size_t c, int r) {
    std::string text;
    // ufApplyCellText is asked first; the fields it does not handle are shown as the trimmed text
    // of the bill's document.
    if (!ufApplyCellText(rows[r], billFields_[c], text)) text = ufTrimStr(rows[r].Document.Text(billFields_[c]));
    return text;
  });
  filling_ = false;
}

void TfrmDebit::ShowTotals() {
  dbedtPaid_Amt->SetText(ufMoneyText(DebitTotal()));
  upShowApplyTotals(payment_.Application, dbedtTota_Debit, dbedtApplied, dbedtTo_Apply,
                    [](Currency Value) { return ufMoneyText(Value); });
}

void TfrmDebit::ShowButtons() { upShowRecordButtons(TableEmpty); }

void TfrmDebit::upRefresh() {
  // Guards the writes to the boxes below: chkAutoApplyClick and upReadControls return at once
  // while it is set, so showing a record does not mark it as modified.
  filling_ = true;
  // Before a vendor is accepted there is no record, and the boxes then show the date, note and
  // Auto Apply value kept in typedHeader_.
  const TDocRow& h = HasRecord() ? payment_.Header : typedHeader_;
  if (HasRecord()) {
    const std::string name = ufTrimStr(h.Text("VEND_NAME"));
    if (dblkpName->Text() != name) dblkpName->SetText(name);
  }
  dbedtPaid_Date->SetText(ufDateToText(ProgramSettings().gDateFormat, h.Date("PAID_DATE")));
  dbedtNote->SetText(h.Text("NOTE"));
  chkAutoApply->SetChecked(h.Flag("AUTO_APPLY"));
  filling_ = false;
  FillDebitGrid();
  FillBillGrid();
  ShowTotals();
  ShowButtons();
}

// Brings the header totals in line with the application before showing them. The edit handlers
// call it after a change, and upCommit calls it before saving.
void TfrmDebit::upUpdateApphd() {
  if (HasRecord()) upUpdateHeaderTotals(payment_.Application, payment_.Header, false, DebitTr);
  ShowTotals();
}

// Takes the date and note from the boxes into the header in use, and sets Modified only on a real
// difference. Calling it again without new typing therefore changes nothing.
void TfrmDebit::upReadControls() {
  if (filling_) return;
  TDocRow& h = HasRecord() ? payment_.Header : typedHeader_;
  const std::string note = dbedtNote->Text();
  if (note != h.Text("NOTE")) {
    h.Set("NOTE", note);
    Modified = true;
  }
  const TDateTime typed = ufDateTextToDate(ufTrimStr(dbedtPaid_Date->Text()), ProgramSettings().gDateFormat);
  // Only whole days are compared, so a stored 45000.75 and a typed 45000 are the same date. Text
  // that gives no date above zero is not taken.
  if (typed > 0 && std::floor(typed) != std::floor(h.Date("PAID_DATE")) && ufEditable()) {
    h.Set("PAID_DATE", Variant::FromDate(std::floor(typed)));
    Modified = true;
  }
}

bool TfrmDebit::upShowRecord(const std::string& Key, std::string& Refusal) {
  // Record and memos are loaded into locals and moved into the form only when both loads succeed.
  // On a refusal the form keeps its present record and the caller gets the message.
  TOpenPayment loaded;
  TStoreResult result = store_->Load(TPaymentVariant::DebitApplication, Key, loaded);
  TDebitSelection debits;
  if (result) result = store_->LoadDebits(loaded, debits);
  if (!result) {
    Refusal = result.Message;
    return false;
  }
  payment_ = std::move(loaded);
  debits_ = std::move(debits);
  typedHeader_ = TDocRow{};
  ActiveGrid = nullptr;
  upStoredMode(pnlVendor, dblkpName);
  upShowVendor(lstAddress, payment_.Header.Text("VEND_ID"));
  upRefresh();
  return true;
}

void TfrmDebit::upShowCurrent(const std::string& Key, TComponent* Sender) {
  std::string refusal;
  if (upShowRecord(Key, refusal)) {
    if (dbedtPaid_Date->CanFocus()) dbedtPaid_Date->SetFocus();
    return;
  }
  // The refused key, the button's direction and the stored keys are handed over together with the
  // ways to go on. Show comes back into upShowCurrent with the same Sender, so the direction is
  // kept if the next record is refused too.
  upMoveOnAfterRefusal(RecordKeys(), Key, ufMoveOf(Sender, btnNext, btnPrior), TableEmpty,
                       {.StartNew =
                            [this] {
                              payment_ = TOpenPayment{};
                              upStartNew();
                            },
                        .Close = [this] { Close(); },
                        .Show = [this, Sender](const std::string& Next) { upShowCurrent(Next, Sender); },
                        .Separator = "\r"});
}

// ---- The vendor -------------------------------------------------------------------------------------

void TfrmDebit::dblkpNameExit(TComponent*) {
  Typing = false;
  // Choosing a vendor matters only while adding and before a record exists. An accepted vendor
  // disables the box, so the record cannot change its vendor afterwards.
  if (Mode == 1 || !dblkpName->Enabled() || HasRecord()) return;
  // ActiveControl() tells where the focus went, and the answer depends on it: the tabs, another
  // control or a button.
  if (ActiveControl() == tabControl) {
    // Towards the tabs without a vendor: offer the stored records.
    if (TableEmpty) return;
    const std::vector<std::string> keys = RecordKeys();
    if (!keys.empty() && ufConfirm(T("Do you want to select Debit Memo?"))) {
      upShowCurrent(keys.front(), nullptr);
    } else {
      upStartNew();
    }
    return;
  }
  const std::string typed = ufTrimStr(dblkpName->Text());
  if (typed.empty()) {
    // Nothing chosen: the first stored record is shown, unless the focus
    // went to a button, whose own action (Delete, Save while adding) follows.
    const std::vector<std::string> keys = RecordKeys();
    TControl* next = ActiveControl();
    if (!keys.empty() && next != nullptr && next != dblkpName && dynamic_cast<TButton*>(next) == nullptr) {
      upShowCurrent(keys.front(), nullptr);
    }
    return;
  }
  upReadControls();
  // Read again, so that a vendor stored since the form was created can be found by name.
  vendors_ = store_->TableRows("VENDOR.DB");
  const TDocRow* vendor = ufVendorNamed(vendors_, typed);
  TOpenPayment fresh;
  TDebitSelection debits;
  // An unknown name skips the loading and ends in the same message as a vendor without an open
  // debit memo.
  if (vendor != nullptr) {
    const TStoreResult made = store_->NewPayment(TPaymentVariant::DebitApplication, vendor->Text("VEND_ID"), fresh);
    if (!made) {
      ufInform(made.Message);
      return;
    }
    const TStoreResult loaded = store_->LoadDebits(fresh, debits);
    if (!loaded) {
      ufInform(loaded.Message);
      return;
    }
  }
  // The new record and its memos are still locals here, so a refused vendor leaves nothing of them
  // behind in the form.
  if (vendor == nullptr || !ufHasOpenDebit(debits)) {
    ufInform(T("This Vendor has no debit invoice!") + "\r\r" + T("Click OK button to select another Vendor."));
    upStartNew();
    return;
  }
  // The date and note typed before the vendor was chosen replace the new record's own. A field
  // missing from typedHeader_ keeps the value NewPayment gave it.
  for (const char* field : {"PAID_DATE", "NOTE"}) {
    if (typedHeader_.Has(field)) fresh.Header.Set(field, typedHeader_.Get(field));
  }
  payment_ = std::move(fresh);
  debits_ = std::move(debits);
  HasContent = true;
  TableEmpty = false;
  // Fixes the vendor for this record; upStartNew enables the box again.
  dblkpName->SetEnabled(false);
  upShowVendor(lstAddress, payment_.Header.Text("VEND_ID"));
  upRefresh();
  if (dbedtPaid_Date->CanFocus()) dbedtPaid_Date->SetFocus();
}

void TfrmDebit::dbedtPaid_DateEnter(TComponent*) {
  // The change itself is taken (and marks the record) when the box is left.
  upReadControls();
}

// ---- Tabs and grids ---------------------------------------------------------------------------------

void TfrmDebit::tabControlChanging(TComponent*, bool& AllowChange) {
  // The change is refused unless a branch below allows it, so the early returns keep the present
  // tab.
  AllowChange = false;
  if (TableEmpty) return;
  ActiveGrid = nullptr;
  ActiveSet = tblApphd;
  // With content already open the tabs switch freely. Otherwise the user is offered the first
  // stored record, as the apply tab needs something to work on.
  if (HasContent) {
    AllowChange = true;
    return;
  }
  if (MessageDlg(T("Do you want to apply Debit Memo?"), mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0) != mrYes) {
    return;
  }
  const std::vector<std::string> keys = RecordKeys();
  if (keys.empty()) return;
  upCancelAll();
  upShowCurrent(keys.front(), nullptr);
  // Loading may have been refused, so the tab opens only if there is content by now.
  AllowChange = HasContent;
}

void TfrmDebit::tabControlChange(TComponent*) { upShowGrid(); }

// While ActiveGrid is set, Next and Prior step through the grid's rows and Delete clears a row
// instead of the record. The record buttons are disabled for that time.
void TfrmDebit::grdDebitEnter(TComponent*) {
  ActiveGrid = grdDebit;
  upDisableRecordButtons();
}

void TfrmDebit::grdDetailsEnter(TComponent*) {
  ActiveGrid = grdDetails;
  upDisableRecordButtons();
}

// Gives Next, Prior and Delete back to the record; the bill grid's exit uses it too.
void TfrmDebit::grdDebitExit(TComponent*) {
  ActiveGrid = nullptr;
  ActiveSet = tblApphd;
  ShowButtons();
}

void TfrmDebit::grdDetailsExit(TComponent* Sender) { grdDebitExit(Sender); }

void TfrmDebit::grdDebitTagChange(int Row, bool Tagged) {
  if (!HasContent || !HasRecord() || Row < 0 || Row >= static_cast<int>(debits_.Rows().size())) return;
  if (ufEditable()) {
    // The tick goes in together with the application, because the ticked memos make up the amount
    // being applied. A refusal is reported and does not set Modified.
    const TApplyResult result = debits_.TagChange(static_cast<std::size_t>(Row), Tagged, Application(), DebitTr);
    if (!result) {
      ufInform(result.Message);
    } else {
      Modified = true;
    }
  }
  // Runs after a refused or locked tick as well, so the cell returns to the memo's real state.
  upUpdateApphd();
  FillDebitGrid();
}

void TfrmDebit::grdDetailsTagChange(int Row, bool Tagged) {
  if (!HasContent || !HasRecord() || Row < 0 || Row >= static_cast<int>(Application().Rows().size())) return;
  if (ufEditable()) {
    Application().TagChange(static_cast<std::size_t>(Row), Tagged);
    Modified = true;
  }
  upUpdateApphd();
  FillBillGrid();
}

// Takes one edited cell of the bill grid: ticks go to grdDetailsTagChange, amounts to the
// application. The closing refill replaces the typed text with the value kept, whether the edit
// was accepted or refused.
void TfrmDebit::grdDetailsColumnValidate(int Row, const std::string& Field, const std::string& Text) {
  TPaymentApplication& app = Application();
  if (!HasContent || !HasRecord() || Row < 0 || Row >= static_cast<int>(app.Rows().size())) return;
  if (!ufEditable()) {
    FillBillGrid();
    return;
  }
  if (IsDebitField(Field, "PAY_TAG")) {
    grdDetailsTagChange(Row, TickText(Text));
    return;
  }
  TApplyResult result;
  if (IsDebitField(Field, "APPL_AMT")) {
    const Currency old = app.Rows()[Row].Applied;
    result = app.SetApplied(static_cast<std::size_t>(Row), ufTypedAmount(Text));
    // Typing the same amount again does not count as a change, so the record is not saved because
    // of it.
    if (result && app.Rows()[Row].Applied != old) Modified = true;
  } else if (IsDebitField(Field, "ADJ_AMT")) {
    const Currency old = app.Rows()[Row].Discount;
    result = app.SetDiscount(static_cast<std::size_t>(Row), ufTypedAmount(Text));
    // A discount taken lowers what the company owes the vendor.
    if (result && app.Rows()[Row].Discount != old) {
      Modified = true;
      // Passes the difference between old and new: raising a discount from 10 to 25 changes the
      // shown balance by -15, and lowering it again gives +15.
      lstAddress->upChangeBalance(old - app.Rows()[Row].Discount);
    }
  }
  if (!result) ufInform(result.Message);
  upUpdateApphd();
  FillBillGrid();
}

void TfrmDebit::chkAutoApplyClick(TComponent*) {
  if (filling_ || !HasRecord() || !HasContent) return;
  if (!ufEditable()) {
    // The click has already switched the box, so it is switched back. filling_ makes this handler
    // return if SetChecked raises another click.
    filling_ = true;
    chkAutoApply->SetChecked(!chkAutoApply->Checked());
    filling_ = false;
    return;
  }
  payment_.Header.Set("AUTO_APPLY", chkAutoApply->Checked());
  Application().upAutoApply(chkAutoApply->Checked());
  Modified = true;
  upUpdateApphd();
  FillBillGrid();
}

// ---- Saving -----------------------------------------------------------------------------------------

bool TfrmDebit::upCommit() {
  // No open record counts as success, so that moving away from an empty form is not blocked.
  if (!HasRecord()) return true;
  // The focus may still be in the date or note box, whose exit has then not run, so the boxes are
  // read before the totals and the save.
  upReadControls();
  upUpdateApphd();
  // The tags become the record's batch rows; the store writes the memos
  // with them.
  try {
    upSyncDebitRows(debits_, payment_, [this] {
      TDocRow row;
      const TStoreResult made = store_->NewBatchRow(payment_, row);
      // The callback has to return a row, so a refusal leaves it as an exception. The catch below
      // turns it into a message and a failed commit, before Save is reached.
      if (!made) throw std::runtime_error(made.Message);
      return row;
    });
  } catch (const std::exception& error) {
    ufInform(error.what());
    return false;
  }
  // The store gets the address of debits_ just for this save. It is taken back before the result
  // is tested, so a failed save does not leave the pointer behind.
  store_->SetDebits(&debits_);
  const TStoreResult saved = store_->Save(payment_);
  store_->SetDebits(nullptr);
  if (!saved) {
    ufInform(saved.Message);
    return false;
  }
  // Reads the memos again as they stand after the save. The record is already written by now, so a
  // failure here is reported but does not make the commit fail.
  const TStoreResult loaded = store_->LoadDebits(payment_, debits_);
  if (!loaded) ufInform(loaded.Message);
  // Cleared only once the save has succeeded; btnSaveClick reads Modified to tell whether it
  // failed.
  Modified = false;
  TableEmpty = false;
  upShowVendor(lstAddress, payment_.Header.Text("VEND_ID"));
  upRefresh();
  return true;
}

void TfrmDebit::upCancelAll() {
  // A stored record is undone by loading it again, which restores its memos, ticks and amounts
  // together. A new record, or one that can no longer be loaded, is emptied instead.
  if (HasRecord() && !payment_.IsNew) {
    std::string refusal;
    if (upShowRecord(payment_.Key(), refusal)) return;
  }
  payment_ = TOpenPayment{};
  debits_.Rows().clear();
  HasContent = Mode == 1;
  Modified = false;
}

// Returns true when the open record may be replaced. For a stored record (Mode 1) changes are
// saved without a question, and an unchanged one is loaded again.
bool TfrmDebit::upSaveOrCancel() {
  if (Mode == 1) {
    if (Modified) return upCommit();
    upCancelAll();
    return true;
  }
  // A changed new record is saved at once. If a vendor was chosen but nothing changed since, the
  // user is asked, and No empties the record.
  if (Modified && HasRecord()) return upCommit();
  if (HasContent && HasRecord()) {
    if (MessageDlg(T("Do you want to Save current transaction?"), mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0) ==
        mrYes) {
      return upCommit();
    }
    upCancelAll();
  }
  return true;
}

// Discards the open record without asking, so a caller that may hold unsaved work has to save or
// cancel first, as btnNewClick does.
void TfrmDebit::upStartNew() {
  Mode = 0;
  ActiveSet = tblApphd;
  ActiveGrid = nullptr;
  payment_ = TOpenPayment{};
  debits_.Rows().clear();
  typedHeader_ = TDocRow{};
  // Drops the time of day: 45000.6 becomes 45000. The date is only proposed here, and
  // dblkpNameExit copies it into the record once a vendor is accepted.
  typedHeader_.Set("PAID_DATE", Variant::FromDate(std::floor(Date())));
  typedHeader_.Set("AUTO_APPLY", false);
  HasContent = false;
  Modified = false;
  pnlVendor->Widget()->setStyleSheet("QFrame, QLabel { background-color: white; }");
  lstAddress->upClear();
  // A new record begins on the memo tab, since there is nothing to apply before a memo is ticked.
  if (tabControl->ActivePageIndex() != 0) {
    tabControl->SetActivePageIndex(0);
    upShowGrid();
  }
  dblkpName->SetEnabled(true);
  filling_ = true;
  dblkpName->SetText("");
  filling_ = false;
  upRefresh();
  // Comes last, because the box may have been disabled until now and could not take the focus.
  if (dblkpName->CanFocus()) dblkpName->SetFocus();
}

void TfrmDebit::btnNewClick(TComponent*) {
  ActiveSet = tblApphd;
  ActiveGrid = nullptr;
  if (!upSaveOrCancel()) return;
  upStartNew();
}

void TfrmDebit::btnSaveClick(TComponent* Sender) {
  upReadControls();
  // The save itself happens inside the move: while adding, the record is saved and a blank one
  // follows; while browsing with no grid active, it is saved and the next one is shown.
  if (Mode == 0) {
    btnNewClick(Sender);
  } else {
    btnNextClick(Sender);
  }
  if (Modified) return;  // the save failed: the record stays on screen
  TfrmAPMaster::btnSaveClick(Sender);
  ShowButtons();
}

void TfrmDebit::btnCancelClick(TComponent* Sender) {
  // A null Sender marks a call from code, which cancels without the question.
  if (Sender != nullptr &&
      MessageDlg(T("Do you want to Cancel all change?"), mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0) != mrYes) {
    return;
  }
  upCancelAll();
  // While adding, cancelling ends in a fresh blank record; a stored record stays on screen as it
  // was loaded again.
  if (Mode == 0) upStartNew();
  Modified = false;
  ShowButtons();
}

// ---- Browsing ----------------------------------------------------------------------------------------

void TfrmDebit::ShowAt(int Index, TComponent* Sender) { upShowPaymentAt(*this, RecordKeys(), Index, Sender); }

void TfrmDebit::btnNextClick(TComponent* Sender) {
  if (ActiveGrid != nullptr) {
    upStepGridRow(ActiveGrid, 1);
    return;
  }
  // There is no next record after one being added, so Next saves it and starts another.
  if (Mode == 0) {
    btnNewClick(Sender);
    return;
  }
  // Taken before saving or cancelling, which can replace payment_; the step is worked out from the
  // key before and the key after.
  const std::string before = payment_.Key();
  if (!upSaveOrCancel()) return;
  upShowStepFrom(*this, RecordKeys(), before, payment_.Key(), 1, false, Sender);
}

void TfrmDebit::btnPriorClick(TComponent* Sender) {
  if (ActiveGrid != nullptr) {
    upStepGridRow(ActiveGrid, -1);
    return;
  }
  // Also read before the save, because the step must know that the record was new even if saving
  // changes the mode.
  const bool wasNew = Mode == 0;
  const std::string before = payment_.Key();
  if (!upSaveOrCancel()) return;
  upShowStepFrom(*this, RecordKeys(), before, payment_.Key(), -1, wasNew, Sender);
}

void TfrmDebit::btnFindClick(TComponent* Sender) {
  ActiveSet = tblApphd;
  ActiveGrid = nullptr;
  // The open record is settled before the search, so a record found can replace it without losing
  // changes.
  if (!upSaveOrCancel()) return;
  std::string key;
  if (!upFindPayment("(Bat = 'D') ", key)) {
    // When the search returns false, a stored record is loaded and shown again.
    if (Mode == 1 && HasRecord()) upShowCurrent(payment_.Key(), Sender);
    return;
  }
  // An empty key leaves the screen as it is.
  if (!key.empty()) upShowCurrent(key, Sender);
}

// ---- Delete and clearing ----------------------------------------------------------------------------

void TfrmDebit::upClearDebitMemo(int Row) {
  if (Row < 0 || Row >= static_cast<int>(debits_.Rows().size())) return;
  // The question is passed as a callback, to be asked by the selection when clearing the memo
  // touches amounts already applied.
  debits_.upClearCredit(static_cast<std::size_t>(Row), Application(), [this] {
    return MessageDlg(T("Delete this record will reduce current apply Amount...") + "\r\r" +
                          T("Do you want to continue?"),
                      mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0) == mrYes;
  });
  upUpdateApphd();
  FillDebitGrid();
  // Both grids are refilled, since giving up a memo can reduce what is applied to the bills.
  FillBillGrid();
}

void TfrmDebit::upClearBillApply(int Row) {
  TPaymentApplication& app = Application();
  if (Row < 0 || Row >= static_cast<int>(app.Rows().size())) return;
  // Read before the row is cleared. The discount goes back on the shown balance: clearing a bill
  // with a discount of 25 raises it by 25.
  const Currency discount = app.Rows()[Row].Discount;
  app.upClearCurrentApply(static_cast<std::size_t>(Row));
  lstAddress->upChangeBalance(discount);
  upUpdateApphd();
  FillBillGrid();
}

void TfrmDebit::btnDeleteClick(TComponent*) {
  if (!ufDeleteAllowed()) return;
  // A record being added is not stored yet, so Delete only throws the entry away and starts
  // afresh.
  if (Mode == 0) {
    ShowMessage(T("No delete allowed during adding mode..."));
    upCancelAll();
    upStartNew();
    return;
  }
  if (HasRecord() && ufInClosedPeriod(payment_.Header.Date("PAID_DATE"))) {
    ufInform(T("You can not delete this record.") + "\r" + T("Transaction date is prior to GL closing date."));
    return;
  }
  auto yes = [this](const char* Question) {
    return MessageDlg(T(Question), mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0) == mrYes;
  };
  // With the focus in a grid, Delete clears that grid's current row and leaves the record itself
  // in place. The title row is taken off to get the memo or bill index.
  if (ActiveGrid == grdDebit) {
    if (yes("Do you want to clear debit apply of current record?")) {
      Modified = true;
      upClearDebitMemo(grdDebit->Row() - 1);
    }
    if (grdDebit->CanFocus()) grdDebit->SetFocus();
    return;
  }
  if (ActiveGrid == grdDetails) {
    if (yes("Do you want to clear payment apply of current record?")) {
      Modified = true;
      upClearBillApply(grdDetails->Row() - 1);
    }
    return;
  }
  if (!HasRecord()) return;
  // Kept because payment_ may no longer hold the key after the delete, and the key is needed to
  // find the neighbouring record.
  const std::string key = payment_.Key();
  if (yes("Do you want to delete this transaction?")) {
    // The ticks are dropped in memory first. If the store then refuses the delete, upCancelAll
    // loads the stored record again and the ticks with it.
    debits_.upUntagAllCredits();
    const TStoreResult deleted = store_->Delete(payment_);
    if (!deleted) {
      ufInform(deleted.Message);
      upCancelAll();
      return;
    }
    debits_.Rows().clear();
    Modified = false;
  }
  const std::vector<std::string> keys = RecordKeys();
  TableEmpty = keys.empty();
  if (upNoneLeftAfterDelete(TableEmpty)) {
    upStartNew();
    return;
  }
  if (!HasRecord()) {
    // Next from the deleted record: the one stored after it.
    const int place = static_cast<int>(std::lower_bound(keys.begin(), keys.end(), key) - keys.begin());
    // The search needs the keys in ascending order. With A, B and C stored, deleting B gives place
    // 1, which is now C; deleting C gives place 2, cut back to 1, so B is shown.
    ShowAt(std::min(place, static_cast<int>(keys.size()) - 1), btnNext);
    return;
  }
  btnNextClick(btnNext);
}

void TfrmDebit::btnHelpClick(TComponent*) {
  upShowHelp("Help/norvik.hlp", tabControl->ActivePageIndex() == 0 ? 1001 : 1002);
}

}  // namespace norvik
