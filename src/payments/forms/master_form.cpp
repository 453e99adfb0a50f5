/*
 * Base window for payment entry: it shows one payment at a time, its header in the input panel and
 * the rows it can be applied to in a grid. The open payment lives in payment_; until a customer
 * has been accepted, header values wait in typedHeader_, and upNewForCustomer lays them over the
 * fresh payment. Edits change those objects first, and FillGrid, ShowTotals or upRefresh then
 * redraw the controls from them. Loading and saving go through store_, while Mode (0 for a new
 * payment, 1 for a stored one), Busy, GridActive and filling_ decide what the handlers may do. The
 * constructor only builds controls, so FormCreate must run before the grid has columns or the
 * customer box has names.
 */
#include "payments/forms/master_form.h"

#include <QHeaderView>
#include <QTableWidget>
#include <algorithm>
#include <cmath>

#include "common/date_text.h"
#include "common/forms/lookup_dialog.h"
#include "common/forms/message_helpers.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "common/rights.h"
#include "common/text_helpers.h"
#include "documents/forms/line_dialogs.h"
#include "documents/section_arranger.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "platform/ui/control_builders.h"
#include "shell/main_window.h"

namespace norvik {

namespace {

constexpr int kButtonsWidth = 104;
// Pixels allowed per character of a column size, so a size of 12 gives a column 108 pixels wide.
constexpr int kGridCharWidth = 9;
// The three default lists match by position: the first field takes the first title and the first
// size. Each list is replaced by its own settings row, so a change to one default needs the same
// change in the others.
constexpr const char* kDefaultGridFields = "Cred_Tag, Invo_No, Tran_Type, Invo_Date, Due_Date, Total, Balance, Adj_Amt, Appl_Amt";
constexpr const char* kDefaultGridTitles = "Paid, Number, Type, Date, Due Date, Total, Balance, Discount, Applied";
constexpr const char* kDefaultGridSizes = "5, 12, 12, 11, 11, 12, 12, 11, 12";

bool Is(const std::string& Field, const char* Name) { return SameText(ufTrimStr(Field), Name); }


}  // namespace

// The window is an MDI child only when the application already has a main form of MDI style;
// otherwise it is a normal window. The store made in the initializer list is replaced in the body
// by one that can translate its messages.
TfrmMasterForm::TfrmMasterForm(TComponent* AOwner, const char* Name, const char* Caption, TPaymentVariant Variant)
    : TForm(AOwner, norvik::Application != nullptr && norvik::Application->MainForm() != nullptr &&
                            norvik::Application->MainForm()->FormStyle() == fsMDIForm
                        ? fsMDIChild
                        : fsNormal),
      variant_(Variant),
      store_(std::make_unique<TPaymentStore>()) {
  SetName(Name);
  SetCaption(Caption);
  SetClientWidth(980);
  SetClientHeight(560);
  SetKeyPreview(true);
  RightsName = ufApplicationPolicy(Variant).RightsName;
  TDocumentStoreEnv env;
  env.Translate = [](const std::string& English) { return ufTranslateText(English); };
  store_ = std::make_unique<TPaymentStore>(env);

  pnlButtons = MakeControl<TPanel>(this, this, "pnlButtons", 0, 0, kButtonsWidth, 560);
  pnlButtons->SetAlign(alRight);
  pnlButtons->SetCaption("");
  upMakeButtonColumn<TfrmMasterForm, TButton>(this, pnlButtons, 12, 10, kButtonsWidth - 24, 34, {
      {&btnNew, "btnNew", "&New", &TfrmMasterForm::btnNewClick},
      {&btnSave, "btnSave", "&Save", &TfrmMasterForm::btnSaveClick},
      {&btnCancel, "btnCancel", "&Cancel", &TfrmMasterForm::btnCancelClick},
      {&btnNext, "btnNext", "Nex&t", &TfrmMasterForm::btnNextClick},
      {&btnPrior, "btnPrior", "P&rior", &TfrmMasterForm::btnPriorClick},
      {&btnFind, "btnFind", "&Find", &TfrmMasterForm::btnFindClick},
      {&btnDelete, "btnDelete", "D&elete", &TfrmMasterForm::btnDeleteClick},
      {&btnPrint, "btnPrint", "&Print", &TfrmMasterForm::btnPrintClick},
      {&btnHelp, "btnHelp", "&Help", &TfrmMasterForm::btnHelpClick},
      {&btnClose, "btnClose", "Cl&ose", &TfrmMasterForm::btnCloseClick},
  });

  // The input panel: customer and address on the left, the payment's
  // fields beside them (the derived form adds its own).
  pnlInput = MakeControl<TPanel>(this, this, "pnlInput", 0, 0, 876, 150);
  pnlInput->SetAlign(alTop);
  pnlInput->SetCaption("");
  lblCustomer = MakeControl<TLabel>(this, pnlInput, "lblCustomer", 10, 12, 70, 18);
  lblCustomer->SetCaption("Customer");
  dblkpCust_Name = MakeControl<TComboBox>(this, pnlInput, "dblkpCust_Name", 84, 8, 300, 24);
  lstAddress = MakeControl<TDBAddress>(this, pnlInput, "lstAddress", 84, 38, 300, 97);
  lblPaid_Date = MakeControl<TLabel>(this, pnlInput, "lblPaid_Date", 400, 12, 70, 18);
  lblPaid_Date->SetCaption("Date");
  dbedtPaid_Date = MakeControl<TEdit>(this, pnlInput, "dbedtPaid_Date", 474, 8, 110, 24);
  // The text on entry is kept so that Paid_DateVaildate can tell on exit whether the user changed
  // anything.
  dbedtPaid_Date->OnEnter = [this](TComponent*) { oldDateText_ = dbedtPaid_Date->Text(); };
  dbedtPaid_Date->OnExit = Handler(this, &TfrmMasterForm::Paid_DateVaildate);
  lblNote = MakeControl<TLabel>(this, pnlInput, "lblNote", 400, 114, 70, 18);
  lblNote->SetCaption("Note");
  dbedtNote = MakeControl<TEdit>(this, pnlInput, "dbedtNote", 474, 110, 390, 24);
  chkAutoApply = MakeControl<TCheckBox>(this, pnlInput, "chkAutoApply", 760, 12, 110, 20);
  chkAutoApply->SetCaption("Auto Apply");
  chkAutoApply->OnClick = Handler(this, &TfrmMasterForm::chkAutoApplyClick);

  pnlTotals = MakeControl<TPanel>(this, this, "pnlTotals", 0, 520, 876, 40);
  pnlTotals->SetAlign(alBottom);
  pnlTotals->SetCaption("");
  // Adds one label and its read-only amount box 112 pixels further right. With Left at 10 the box
  // runs from 122 to 232, clear of the next label at 300.
  auto total = [this](TEdit** Edit, const char* Name, const char* LabelName, const char* Caption, int Left) {
    auto* label = MakeControl<TLabel>(this, pnlTotals, LabelName, Left, 11, 110, 18);
    label->SetCaption(Caption);
    *Edit = MakeControl<TEdit>(this, pnlTotals, Name, Left + 112, 8, 110, 24);
    (*Edit)->SetReadOnly(true);
    (*Edit)->SetTabStop(false);
  };
  total(&dbedtTota_Cred, "dbedtTota_Cred", "lblTota_Cred", "Total Received", 10);
  total(&dbedtApplied, "dbedtApplied", "lblApplied", "Total Applied  ", 300);
  total(&dbedtTo_Apply, "dbedtTo_Apply", "lblTo_Apply", "To Apply  ", 590);

  grdInvohd = MakeControl<TStringGrid>(this, this, "grdInvohd", 0, 150, 876, 370);
  grdInvohd->SetAlign(alClient);
  grdInvohd->SetFixedCols(0);
  grdInvohd->SetFixedRows(1);
  grdInvohd->SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goEditing, goTabs, goColSizing});
  // FillGrid writes cells too, so edits are ignored while filling_ is set. Grid row 0 holds the
  // titles, hence grid row 3 is apply row 2.
  grdInvohd->OnSetEditText = [this](TComponent*, int ACol, int ARow, const std::string& Value) {
    if (filling_ || ACol < 0 || ACol >= static_cast<int>(gridFields_.size())) return;
    upSetGridCell(ARow - 1, gridFields_[ACol], Value);
  };
  grdInvohd->OnEnter = Handler(this, &TfrmMasterForm::grdInvohdEnter);
  grdInvohd->OnExit = Handler(this, &TfrmMasterForm::grdInvohdExit);

  pnlProgress = MakeControl<TPanel>(this, this, "pnlProgress", 300, 240, 300, 60);
  pnlProgress->SetCaption("Please Wait...");
  pbProgress = MakeControl<TProgressBar>(this, pnlProgress, "pbProgress", 10, 36, 280, 16);
  pnlProgress->SetVisible(false);

  tblCustomer = new TCTable(this);
  tblCustomer->SetName("tblCustomer");
  tblCustomer->SetDatabaseName("Norvikdbase");
  tblCustomer->SetTableName("CUSTOMER.DB");
  lstAddress->SetrDataset(tblCustomer);
  // amounts_ keeps the addresses of payment_ and filling_, and its callbacks capture this form. A
  // new payment must therefore be assigned into payment_, as the methods below do, so that the
  // address stays good.
  amounts_ = TPaymentAmounts({.Payment = &payment_,
                              .Balance = lstAddress,
                              .Filling = &filling_,
                              .Translate = [](const std::string& English) { return ufTranslateText(English); },
                              .MoneyText = [this](Currency Value) { return MoneyText(Value); },
                              .Editable = [this] { return ufHeaderEditable(); },
                              .MarkModified = [this] { SetModified(true); },
                              .ShowHeaderTotals = [this] { ApplyHeaderTotals(); },
                              .Refresh = [this] { upRefresh(); },
                              .FillGrid = [this] { FillGrid(); },
                              .NewCheck = [this](TDocRow& Row) { return Store().NewCheck(payment_, Row); }});

  tblArphd = new TCTable(this);
  tblArphd->SetName("tblArphd");
  tblArphd->SetDatabaseName("Norvikdbase");
  tblArphd->SetTableName("ARPHD.DB");
  lkpDialog = new TDBLookupDialog(this);
  lkpDialog->SetName("lkpDialog");
  lkpDialog->rCaption = "Select a Record";
}

TfrmMasterForm::~TfrmMasterForm() = default;

std::string TfrmMasterForm::T(const std::string& English) const { return ufTranslateText(English); }

// Replaces the store and supplies the form's translator when Env brings none. Customer names and
// TableEmpty are read in FormCreate, so a store set after that does not change them until they are
// read again.
void TfrmMasterForm::upSetStoreEnv(TDocumentStoreEnv Env) {
  if (!Env.Translate) Env.Translate = [](const std::string& English) { return ufTranslateText(English); };
  store_ = std::make_unique<TPaymentStore>(std::move(Env));
}

std::string TfrmMasterForm::MoneyText(Currency Value) const { return ufFormatAmount(Value.ToDouble()); }

void TfrmMasterForm::FormCreate(TComponent*) {
  upTranslateForm(this);
  lstAddress->SetrLanguage(ProgramSettings().gLanguage);
  // The grid's columns from the settings lists, or the defaults.
  auto list = [](const char* Row, const char* Default) {
    // A settings row that is missing text or holds only blanks falls back to the default list,
    // each of the three lists on its own.
    std::string text = ufSettingsMemo(Row);
    if (ufTrimStr(text).empty()) text = Default;
    return ufListItems(text);
  };
  gridFields_ = list("grdInvohd-Grid-Fields", kDefaultGridFields);
  gridTitles_ = list("grdInvohd-Grid-Displays", kDefaultGridTitles);
  const std::vector<std::string> sizes = list("grdInvohd-Grid-Sizes", kDefaultGridSizes);
  grdInvohd->SetColCount(static_cast<int>(gridFields_.size()));
  grdInvohd->SetRowCount(1);
  for (std::size_t c = 0; c < gridFields_.size(); ++c) {
    // When there are fewer titles than fields, the field name itself becomes the heading.
    grdInvohd->SetCells(static_cast<int>(c), 0, T(c < gridTitles_.size() ? gridTitles_[c] : gridFields_[c]));
    // Sizes below 4, and text that is not a number, count as 4; a missing size counts as 10. So
    // "5" gives 45 pixels, "2" gives 36 and no entry gives 90.
    const int size = c < sizes.size() ? std::max(4, std::atoi(sizes[c].c_str())) : 10;
    grdInvohd->SetColWidths(static_cast<int>(c), size * kGridCharWidth);
  }
  if (auto* table = qobject_cast<QTableWidget*>(grdInvohd->Widget())) {
    for (std::size_t c = 0; c < gridFields_.size(); ++c) {
      // The invoice number column takes up the spare width, which overrides the fixed width set
      // for it above.
      if (Is(gridFields_[c], "INVO_NO")) table->horizontalHeader()->setSectionResizeMode(static_cast<int>(c), QHeaderView::Stretch);
    }
  }
  customers_ = store_->TableRows("CUSTOMER.DB");
  std::vector<std::string> names;
  for (const TDocRow& c : customers_) names.push_back(ufTrimStr(c.Text("CUST_NAME")));
  std::sort(names.begin(), names.end());
  dblkpCust_Name->Items().Assign(names);
  TableEmpty = PaymentKeys().empty();
}

std::vector<std::string> TfrmMasterForm::PaymentKeys() {
  return store_->PaymentKeys(ufVariantSide(variant_), {ufVariantKind(variant_), payment_kind::kOnDocument});
}

// Tells whether the header may be changed now. Busy is tested first so that the form's own work is
// not blocked by the checks meant for the user. A payment dated in a closed period is refused
// whatever the user's rights are, and a new payment asks for the right with AlsoAdd instead of
// ModifyOnly.
bool TfrmMasterForm::ufHeaderEditable() const {
  if (Busy) return true;
  if (HasPayment() && ufInClosedPeriod(payment_.Header.Date("PAID_DATE"))) return false;
  return ufHasModifyRight(RightsName, Mode == 0 ? TRightAdd::AlsoAdd : TRightAdd::ModifyOnly);
}

// Moves tblCustomer to the customer and lets the address box, which reads that table, follow. The
// refresh comes before the search so that it works on current rows; an unknown customer leaves the
// address empty.
void TfrmMasterForm::upShowCustomer(const std::string& CustId) {
  if (!tblCustomer->Active()) tblCustomer->Open();
  tblCustomer->Refresh();
  if (tblCustomer->Locate("CUST_ID", Variant(CustId), {})) {
    lstAddress->upRefresh();
  } else {
    lstAddress->upClear();
  }
}

// Starts a payment for CustId. It is built in a local object, so a refusal by the store leaves
// payment_ as it was. The caller still has to set CustomerValid, without which upPostPayment
// refuses to save, and to redraw the form.
bool TfrmMasterForm::upNewForCustomer(const std::string& CustId) {
  TOpenPayment fresh;
  const TStoreResult made = store_->NewPayment(variant_, CustId, fresh);
  if (!made) {
    ufInform(made.Message);
    return false;
  }
  // What was entered before the customer was chosen wins over the store's starting values. The
  // paid total is set after this loop because PAID_AMT may be one of those entries.
  for (const auto& [field, value] : typedHeader_.Values()) fresh.Header.Set(field, value);
  fresh.Application.SetPaidTotal(fresh.Header.Money("PAID_AMT"));
  payment_ = std::move(fresh);
  upShowCustomer(CustId);
  return true;
}

// Loads a stored payment and shows it. On failure it returns false with the store's message in
// Refusal, shows no message itself and leaves the open payment untouched, since loading goes into
// a local object.
bool TfrmMasterForm::upShowPayment(const std::string& Key, std::string& Refusal) {
  upSetBusy(true);
  TOpenPayment loaded;
  const TStoreResult result = store_->Load(variant_, Key, loaded);
  upSetBusy(false);
  if (!result) {
    Refusal = result.Message;
    return false;
  }
  // The lines are already in memory here; the bar only takes one step for each of them.
  const int lines = static_cast<int>(loaded.StoredLines.size());
  upStartProgress(0, lines, 1);
  for (int i = 0; i < lines; ++i) upStepProgress();
  upHideProgress();
  payment_ = std::move(loaded);
  typedHeader_ = TDocRow{};
  Mode = 1;
  CustomerValid = true;
  GridSuppressed = false;
  GridActive = false;
  lblCustomer->Widget()->setStyleSheet("QLabel { background-color: silver; }");
  // The customer of a stored payment is fixed; btnNewClick opens the box again.
  dblkpCust_Name->SetEnabled(false);
  upShowCustomer(payment_.Header.Text("CUST_ID"));
  upRefresh();
  return true;
}

// Copies the note and the auto-apply box into the header. The date is not read here because
// Paid_DateVaildate stores it on leaving its box. Before there is a payment only the note is kept,
// in typedHeader_.
void TfrmMasterForm::upReadControls() {
  if (!HasPayment()) {
    typedHeader_.Set("NOTE", dbedtNote->Text());
    return;
  }
  payment_.Header.Set("NOTE", dbedtNote->Text());
  payment_.Header.Set("AUTO_APPLY", chkAutoApply->Checked());
}

// Redraws the grid from the apply rows. It ends with filling_ false whatever it was before, so a
// caller that still needs the guard must set it again afterwards.
void TfrmMasterForm::FillGrid() {
  filling_ = true;
  const auto& rows = payment_.Application.Rows();
  const int count = GridSuppressed ? 0 : static_cast<int>(rows.size());
  // One row more than the data, for the titles; a suppressed grid keeps the titles alone.
  grdInvohd->SetRowCount(count + 1);
  for (int r = 0; r < count; ++r) {
    const TApplyRow& row = rows[r];
    for (std::size_t c = 0; c < gridFields_.size(); ++c) {
      const std::string& f = gridFields_[c];
      std::string text;
      // The tag, applied amount, discount and balance come from the apply row, where the entries
      // are kept. The remaining columns are read from the document by field name, so a settings
      // list can add other document fields without new code here.
      if (Is(f, "CRED_TAG")) {
        text = row.PaidInFull ? "X" : "";
      } else if (Is(f, "APPL_AMT")) {
        text = MoneyText(row.Applied);
      } else if (Is(f, "ADJ_AMT")) {
        text = MoneyText(row.Discount);
      } else if (Is(f, "BALANCE")) {
        text = MoneyText(row.BalanceBefore);
      } else if (Is(f, "TOTAL")) {
        text = MoneyText(row.Document.Money("TOTAL"));
      } else if (Is(f, "INVO_DATE") || Is(f, "DUE_DATE") || Is(f, "DISC_DATE")) {
        text = ufDateToText(ProgramSettings().gDateFormat, row.Document.Date(ufTrimStr(f)));
      } else {
        text = row.Document.Text(ufTrimStr(f));
      }
      grdInvohd->SetCells(static_cast<int>(c), r + 1, text);
    }
  }
  filling_ = false;
}

void TfrmMasterForm::ShowTotals() {
  upShowApplyTotals(payment_.Application, dbedtTota_Cred, dbedtApplied, dbedtTo_Apply,
                    [this](Currency Value) { return MoneyText(Value); });
}

// Does nothing while Busy, or it would switch on buttons that upSetBusy has just switched off.
// Next, Prior and Find need at least one stored payment. New is not touched here.
void TfrmMasterForm::ShowButtons() {
  if (Busy) return;
  btnNext->SetEnabled(!TableEmpty);
  btnPrior->SetEnabled(!TableEmpty);
  btnFind->SetEnabled(!TableEmpty);
  btnSave->SetEnabled(true);
  btnCancel->SetEnabled(true);
  btnDelete->SetEnabled(true);
}

// Redraws the whole form from payment_, or from typedHeader_ when there is no payment. filling_
// keeps chkAutoApplyClick from taking SetChecked for a click by the user. The customer box is
// written only when there is a payment, so a name being entered is not wiped.
void TfrmMasterForm::upRefresh() {
  filling_ = true;
  const TDocRow& h = HasPayment() ? payment_.Header : typedHeader_;
  if (HasPayment()) {
    const std::string name = ufTrimStr(h.Text("CUST_NAME"));
    if (dblkpCust_Name->Text() != name) dblkpCust_Name->SetText(name);
  }
  dbedtPaid_Date->SetText(ufDateToText(ProgramSettings().gDateFormat, h.Date("PAID_DATE")));
  dbedtNote->SetText(h.Text("NOTE"));
  chkAutoApply->SetChecked(h.Flag("AUTO_APPLY"));
  filling_ = false;
  FillGrid();
  ShowTotals();
  ShowButtons();
}

// Index of the selected apply row, or -1 when the title row or a row past the data is selected.
// Grid row 1 gives 0.
int TfrmMasterForm::CurrentRow() const {
  const int row = grdInvohd->Row() - 1;
  return row >= 0 && row < static_cast<int>(payment_.Application.Rows().size()) ? row : -1;
}

// Passes one cell edit to amounts_, which hands a change in the CRED_TAG column back to
// grdInvohdTagChange. The grid and totals are redrawn only when it reports true.
void TfrmMasterForm::upSetGridCell(int Row, const std::string& Field, const std::string& Text) {
  if (GridSuppressed) return;
  if (!amounts_.GridCell(Row, Field, Text, "CRED_TAG", [this](int At, bool Checked) { grdInvohdTagChange(At, Checked); })) {
    return;
  }
  FillGrid();
  ShowTotals();
}

// Row must be the index of an existing apply row: it is cast to an unsigned type, where -1 would
// become a huge number.
void TfrmMasterForm::grdInvohdTagChange(int Row, bool Checked) {
  payment_.Application.TagChange(static_cast<std::size_t>(Row), Checked);
  FillGrid();
  ShowTotals();
}

// While the grid has the focus the record buttons are off, and Delete stays on because GridActive
// turns it into clearing the selected row.
void TfrmMasterForm::grdInvohdEnter(TComponent*) {
  if (GridSuppressed) return;
  GridActive = true;
  for (TButton* b : {btnNew, btnSave, btnCancel, btnNext, btnPrior, btnFind}) b->SetEnabled(false);
  btnDelete->SetEnabled(true);
}

void TfrmMasterForm::grdInvohdExit(TComponent*) {
  if (GridSuppressed) return;
  TControl* to = ActiveControl();
  // Clicking Delete moves the focus out of the grid before the click is handled. GridActive must
  // survive that, or btnDeleteClick would ask about deleting the whole payment instead of clearing
  // one row.
  if (to == btnDelete || to == btnNext || to == btnPrior) return;
  GridActive = false;
  for (TButton* b : {btnNew, btnSave, btnCancel, btnDelete}) b->SetEnabled(true);
  ShowButtons();
}

void TfrmMasterForm::chkAutoApplyClick(TComponent*) {
  if (filling_ || !HasPayment() || GridSuppressed) return;
  if (!ufHeaderEditable()) {
    // The click has already changed the box, so a refusal turns it back; filling_ stops that
    // change from running this handler again.
    filling_ = true;
    chkAutoApply->SetChecked(!chkAutoApply->Checked());
    filling_ = false;
    return;
  }
  upSetBusy(true);
  payment_.Header.Set("AUTO_APPLY", chkAutoApply->Checked());
  const TApplyResult result = payment_.Application.upAutoApply(chkAutoApply->Checked());
  upSetBusy(false);
  // A message from the application does not end the handler: the flag in the header has changed,
  // so the payment is still marked modified and redrawn.
  if (!result) ufInform(result.Message);
  SetModified(true);
  FillGrid();
  ShowTotals();
}

// Checks the date on leaving its box and stores it straight in the header, or in typedHeader_
// before there is a payment. Unchanged text is left alone, so passing through the box never marks
// the payment modified.
void TfrmMasterForm::Paid_DateVaildate(TComponent*) {
  if (filling_) return;
  const std::string text = ufTrimStr(dbedtPaid_Date->Text());
  const TDateTime date = ufDateTextToDate(text, ProgramSettings().gDateFormat);
  TDocRow& h = HasPayment() ? payment_.Header : typedHeader_;
  if (text == ufTrimStr(oldDateText_)) return;
  // Both an unreadable date and one in a closed period put the stored date back, but only the
  // second brings a message.
  if (date <= 0 || ufInClosedPeriod(date)) {
    if (date > 0) ufInform(T("Transaction date must be after Gl Closing date."));
    filling_ = true;
    dbedtPaid_Date->SetText(ufDateToText(ProgramSettings().gDateFormat, h.Date("PAID_DATE")));
    filling_ = false;
    return;
  }
  h.Set("PAID_DATE", Variant::FromDate(date));
  SetModified(true);
}

// Takes back applied amounts. Blank or "Cur" means the selected row; any other value means the
// rows from the first down to the last one touched. With rows A, B, C, D and C touched last, A to
// C are cleared and D is left. If no row was touched, the loop covers all rows. Redrawing is up to
// the caller.
void TfrmMasterForm::upClearApply(const std::string& Which) {
  TPaymentApplication& app = payment_.Application;
  auto clear = [&](std::size_t Row) {
    TApplyRow& r = app.Rows()[Row];
    if (r.Applied != Currency(0) || r.Discount != Currency(0)) app.upClearCurrentApply(Row);
    // The paid tag is removed even from a row without amounts, which the test above skips.
    r.PaidInFull = false;
  };
  if (Which.empty() || SameText(Which, "Cur")) {
    const int row = CurrentRow();
    if (row >= 0) clear(static_cast<std::size_t>(row));
    return;
  }
  // Read before the loop so that the stopping point stays the same while rows are being cleared.
  const std::string last = app.LastTouchedId();
  for (std::size_t i = 0; i < app.Rows().size(); ++i) {
    clear(i);
    if (!last.empty() && app.Rows()[i].Id == last) break;
  }
}

// Locks the form during longer work and opens it afterwards. Busy is set first because ShowButtons
// returns early while it is true; that call then switches Next, Prior and Find off again if no
// payments exist. Calls are not counted, so in nested use the first upSetBusy(false) ends the
// lock.
void TfrmMasterForm::upSetBusy(bool On) {
  Busy = On;
  for (TButton* b : {btnNext, btnPrior, btnFind, btnNew, btnSave, btnCancel, btnDelete, btnHelp, btnClose}) {
    b->SetEnabled(!On);
  }
  chkAutoApply->SetEnabled(!On);
  pnlInput->SetEnabled(!On);
  if (!On) ShowButtons();
}

void TfrmMasterForm::upStartProgress(int Min, int Max, int Step) {
  upStartPaymentProgress(pnlProgress, pbProgress, Min, Max, Step);
}

void TfrmMasterForm::upStepProgress() {
  if (!ProgressSuppressed) upStepPaymentProgress(pnlProgress, pbProgress);
}

void TfrmMasterForm::upHideProgress() { pnlProgress->SetVisible(false); }

// Saves the open payment and returns true only when the store accepted it. After a refusal Mode
// stays as it was, so a new payment is still treated as new and can be saved again.
bool TfrmMasterForm::upPostPayment() {
  if (!CustomerValid || !HasPayment()) {
    ufInform(T("Invalid Customer... Cannot save."));
    return false;
  }
  upReadControls();
  // The bar runs through one step per row up to the last touched one before the save begins, so it
  // does not measure the save itself.
  const int rows = payment_.Application.LastTouchedRow();
  upSetBusy(true);
  upStartProgress(0, rows, 1);
  for (int i = 0; i < rows; ++i) upStepProgress();
  const TStoreResult saved = store_->Save(payment_);
  upHideProgress();
  upSetBusy(false);
  if (!saved) {
    ufInform(saved.Message);
    return false;
  }
  Mode = 1;
  CustomerValid = true;
  // At least one payment exists now. The buttons were set before this line, so Next, Prior and
  // Find follow on the next ShowButtons or btnSaveClick.
  TableEmpty = false;
  typedHeader_ = TDocRow{};
  return true;
}

// Drops unsaved changes. A stored payment is loaded again, which also redraws the form. A new one,
// or one that can no longer be loaded, is emptied without a redraw, and the store's refusal is not
// shown.
void TfrmMasterForm::upCancelPending() {
  if (Mode == 1 && HasPayment()) {
    std::string refusal;
    if (upShowPayment(payment_.Key(), refusal)) return;
  }
  payment_ = TOpenPayment{};
  typedHeader_ = TDocRow{};
  CustomerValid = Mode == 1;
}

// Prepares an empty form for a new payment. No payment is made in the store yet: HasPayment stays
// false and the header values wait in typedHeader_ until upNewForCustomer runs.
void TfrmMasterForm::btnNewClick(TComponent*) {
  Mode = 0;
  lblCustomer->Widget()->setStyleSheet("QLabel { background-color: white; }");
  payment_ = TOpenPayment{};
  typedHeader_ = TDocRow{};
  const TDateTime today = std::floor(Date());
  const TDateTime closing = std::floor(ProgramSettings().gGLClosingDate);
  // The first date offered must lie after the closing date. With closing on 31 March, both 20
  // March and 31 March give 1 April, while 5 April stays 5 April. Both dates are cut to whole days
  // so that a time of day cannot sway the comparison.
  typedHeader_.Set("PAID_DATE", Variant::FromDate(today > closing ? today : closing + 1));
  typedHeader_.Set("AUTO_APPLY", false);
  CustomerValid = false;
  GridSuppressed = false;
  GridActive = false;
  dblkpCust_Name->SetEnabled(true);
  filling_ = true;
  dblkpCust_Name->SetText("");
  filling_ = false;
  lstAddress->upClear();
  upRefresh();
  if (dblkpCust_Name->CanFocus()) dblkpCust_Name->SetFocus();
}

// Only sets the navigation buttons from TableEmpty; the saving itself is done by upPostPayment.
void TfrmMasterForm::btnSaveClick(TComponent*) {
  btnNext->SetEnabled(!TableEmpty);
  btnPrior->SetEnabled(!TableEmpty);
  btnFind->SetEnabled(!TableEmpty);
}

void TfrmMasterForm::btnCancelClick(TComponent*) {
  upCancelPending();
  SetModified(false);
}

void TfrmMasterForm::btnNextClick(TComponent*) {}
void TfrmMasterForm::btnPriorClick(TComponent*) {}

// Lets the user pick a payment and shows it. The qualified call runs this class's preparation even
// when a derived form has its own btnFindClick. The key is read from the record tblArphd stands on
// after the dialog; a blank key shows nothing.
void TfrmMasterForm::upFindAndShow(TComponent* Sender) {
  TfrmMasterForm::btnFindClick(Sender);
  if (!lkpDialog->ufExecute()) return;
  const std::string key = ufTrimStr(tblArphd->FieldByName("ARPHD_ID")->AsString());
  if (!key.empty()) upShowCurrent(key, Sender);
}

// Prepares the lookup dialog without opening it. The filter is set once, when the table is first
// opened, while the refresh on each call brings in payments saved since. GridActive is cleared so
// that a later Delete concerns the payment and not a grid row.
void TfrmMasterForm::btnFindClick(TComponent*) {
  GridActive = false;
  if (!tblArphd->Active()) {
    tblArphd->SetFilter("Bat = 'Q' or Bat = 'N' ");
    tblArphd->SetFiltered(true);
    tblArphd->Open();
  }
  tblArphd->Refresh();
  lkpDialog->SetrDataSet(tblArphd);
  lkpDialog->SetrLanguage(ProgramSettings().gLanguage);
  lkpDialog->SetrDateFormat(ProgramSettings().gDateFormat);
  // Unlike the lists in FormCreate, these stay as comma-separated text for the dialog. Fields,
  // labels and widths match by position.
  auto list = [](const std::string& Row, const char* Default) {
    const std::string text = ufSettingsMemo(Row);
    return ufTrimStr(text).empty() ? std::string(Default) : text;
  };
  lkpDialog->strFields = list("Arphd-Grid-Fields", "Paid_No, Cust_Name, Paid_Date, Paid_Amt, Ref_No");
  lkpDialog->strFieldDisplays = list("Arphd-Grid-Labels", "Receipt No., Customer, Date, Amount, Ref No.");
  lkpDialog->strFieldWidths = list("Arphd-Grid-Widths", "10, 30, 11, 12, 10");
  lkpDialog->strIndexes = list("Arphd-Index-Fields", "Arphd_ID");
  lkpDialog->strIndexDisplays = list("Arphd-Index-Labels", "Receipt");
}

// Asks the question and leaves the answer in DeleteConfirmed, which is reset first so that an
// earlier Yes cannot count again. Outside the grid the payment itself is not deleted here. Inside
// the grid only the selected row's application is cleared, and DeleteConfirmed is true then too,
// even if no row is selected, so it does not by itself mean that the payment should go.
void TfrmMasterForm::btnDeleteClick(TComponent*) {
  DeleteConfirmed = false;
  if (Mode == 0) {
    ufInform(T("No delete allowed during adding mode..."));
    return;
  }
  if (!GridActive) {
    if (!ufConfirm(T("Do you want to delete this transaction?"))) return;
    DeleteConfirmed = true;
    SetModified(true);
    return;
  }
  if (!ufConfirm(T("Do you want to clear payment apply of current record?"))) return;
  DeleteConfirmed = true;
  const int row = CurrentRow();
  if (row < 0) return;
  // Taken before the clearing, because the balance below still needs the amount that the row is
  // about to lose.
  const Currency discount = payment_.Application.Rows()[row].Discount;
  upClearApply("Cur");
  // The discount removed goes back onto the customer's balance.
  lstAddress->upChangeBalance(-discount);
  SetModified(true);
  FillGrid();
  ShowTotals();
}

void TfrmMasterForm::btnCloseClick(TComponent*) { Close(); }

}  // namespace norvik
