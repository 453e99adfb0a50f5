/*
 * Shows the lists of documents behind the figures of a card and leads from a list to the document
 * itself. A double click on a figure builds a request, upShowInquiry puts it as text into
 * gDrillDownNo and opens the list form of that kind, and the form takes it back in upReadRequest.
 * Each list form then fetches its rows in its own upShowRequest and hands them to the shared grid
 * code. Details works the same way one step further, passing a document number to the document's
 * form. Because a single string carries these requests, it must be set just before a form is
 * opened and cleared if that form does not open.
 */
#include "masters/forms/inquiry_forms.h"

#include <QMdiArea>
#include <algorithm>

#include "common/date_text.h"
#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "engine/query/dataset/program_table.h"
#include "masters/aging.h"
#include "masters/forms/cust_vent_master_form.h"
#include "masters/party_history.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/std_controls.h"
#include "platform/ui/string_grid.h"
#include "shell/command_table.h"
#include "shell/main_window.h"
#include "shell/shell_services.h"

namespace norvik {

namespace {

constexpr int kInquiryButtonWidth = 110;
// Room for two lines of controls: the second starts at 36 and is 22 high, so it ends at 58.
constexpr int kInquiryHeaderHeight = 64;

// The month-to-date list's ranges in the order of its box.
constexpr TInquiryRange kMonthRanges[] = {TInquiryRange::Month, TInquiryRange::Year, TInquiryRange::All};

// A negative decimal setting counts as no decimals.
std::string MoneyCell(Currency Value) {
  const TProgramSettings& settings = ProgramSettings();
  return CurrToStrF(Value, TFloatFormat::ffNumber, std::max(0, settings.gDecimal), settings.FormatSettings);
}

}  // namespace

// ---- The list form ----------------------------------------------------------------------

TfrmInqumst::TfrmInqumst(TComponent* AOwner, TInquiryKind Kind, const std::string& Name, const std::string& Caption)
    : TForm(AOwner), kind_(Kind) {
  SetName(Name);
  SetCaption(Caption);
  SetClientWidth(760);
  SetClientHeight(420);
  // The form sees keys before its controls do, which lets Escape close the list while the grid has
  // the focus.
  SetKeyPreview(true);

  pnlButtons = MakeControl<TPanel>(this, this, "pnlButtons", 0, 0, kInquiryButtonWidth + 16, 400);
  pnlButtons->SetAlign(alRight);
  int top = 8;
  // Each call moves top down by 28, so the 25-high buttons start at 8, 36, 64 and so on, in the
  // order of the calls.
  auto button = [&](const char* ButtonName, const char* ButtonCaption, TNotifyEvent Click) {
    auto* b = MakeControl<TButton>(this, pnlButtons, ButtonName, 8, top, kInquiryButtonWidth, 25, std::move(Click));
    b->SetCaption(ButtonCaption);
    top += 28;
    return b;
  };
  btnNext = button("btnNext", "&Next", Handler(this, &TfrmInqumst::btnNextClick));
  btnPrior = button("btnPrior", "&Prior", Handler(this, &TfrmInqumst::btnPriorClick));
  btnDetail = button("btnDetail", "&Details", [this](TComponent* Sender) { btnDetailClick(Sender); });
  btnClose = button("btnClose", "&Close", Handler(this, &TfrmInqumst::btnCloseClick));
  // No help topic is written for the lists.
  btnHelp = button("btnHelp", "&Help", nullptr);
  btnHelp->Hide();

  pnlHeader = MakeControl<TPanel>(this, this, "pnlHeader", 0, 0, 600, kInquiryHeaderHeight);
  pnlHeader->SetAlign(alTop);
  lblNameLabel = HeaderLabel("lblNameLabel", "Customer Name", 8, 8, 110);
  uedtNameDisplay = MakeControl<TEdit>(this, pnlHeader, "uedtNameDisplay", 122, 8, 250, 22);
  lblNoLabel = HeaderLabel("lblNoLabel", "Customer No", 8, 36, 110);
  uedtNoDisplay = MakeControl<TEdit>(this, pnlHeader, "uedtNoDisplay", 122, 36, 150, 22);
  for (TEdit* edit : {uedtNameDisplay, uedtNoDisplay}) {
    edit->SetReadOnly(true);
    edit->SetTabStop(false);
  }

  grdInquiry = MakeControl<TStringGrid>(this, this, "grdInquiry", 0, 0, 600, 300);
  grdInquiry->SetAlign(alClient);
  grdInquiry->SetFixedCols(0);
  grdInquiry->SetFixedRows(1);
  // A grid with a fixed header row needs at least one row below it, so an empty list still has a
  // blank line. For that reason the form counts its rows in rows_ and not by the grid's RowCount.
  grdInquiry->SetRowCount(2);
  grdInquiry->SetColCount(1);
  grdInquiry->SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRowSelect, goColSizing});
  grdInquiry->OnDblClick = [this](TComponent* Sender) { btnDetailClick(Sender); };
  grdInquiry->OnClick = [this](TComponent*) { upEnableButtons(); };
  // Enter does what a double click does. Setting Key to 0 marks it as handled, so it goes no
  // further.
  grdInquiry->OnKeyDown = [this](TComponent* Sender, Word& Key, TShiftState) {
    if (Key == VK_RETURN) {
      Key = 0;
      btnDetailClick(Sender);
    }
  };
  // Passing columns_ itself tells upFillGrid to recompute the widths only; the cells and the
  // selected row stay. Before the first list there are no columns and nothing to do.
  grdInquiry->OnResize = [this](TComponent*) {
    if (!columns_.empty()) upFillGrid(columns_, {}, stretch_);
  };

  OnShow = Handler(this, &TfrmInqumst::FormShow);
  OnActivate = Handler(this, &TfrmInqumst::FormActivate);
  OnClose = Handler(this, &TfrmInqumst::FormClose);
  OnKeyDown = [this](TComponent*, Word& Key, TShiftState) {
    if (Key == VK_ESCAPE) {
      Key = 0;
      Close();
    }
  };
  // The buttons follow the selected row from the start, before a list has been shown.
  upEnableButtons();
}

TLabel* TfrmInqumst::HeaderLabel(const std::string& LabelName, const std::string& Caption, int Left, int Top,
                                 int Width) {
  auto* label = MakeControl<TLabel>(this, pnlHeader, LabelName, Left, Top + 3, Width, 18);
  label->SetCaption(Caption);
  return label;
}

// Creates the range box of a list's header. The callers go by an item's position and not its text,
// so the company's titles must be in the same order as Defaults.
TComboBox* TfrmInqumst::DateRangeBox(const std::string& RscName, const std::vector<std::string>& Defaults) {
  auto* box = MakeControl<TComboBox>(this, pnlHeader, "cboDateRange", 500, 8, 150, 22);
  box->SetStyle(csDropDownList);
  std::vector<std::string> items;
  TCTable rsc(nullptr);
  rsc.SetDatabaseName("Norvikdbase");
  rsc.SetTableName("SYSRSC.DB");
  if (rsc.Exists()) {
    items = CommaListItems(ufGetRsc(rsc, RscName, "RscMemo"));
    rsc.Close();
  }
  // The company's list, when it has one for every range.
  if (items.size() < Defaults.size()) {
    // A shorter list cannot name every range, so it is dropped whole: two titles for the three
    // ranges of the month list give the three translated defaults.
    items.clear();
    for (const std::string& item : Defaults) items.push_back(ufTranslateText(item));
  }
  box->Items().Assign(items);
  // The callers assign OnChange after this returns, so selecting the first range does not yet
  // start a query.
  box->SetItemIndex(0);
  return box;
}

// Only an MDI child is fitted to the work area, and never below 300 by 240.
void TfrmInqumst::FormShow(TComponent*) {
  // As wide and high as the main window's work area.
  TfrmMain* main = ufMainWindow();
  QMdiArea* area = main == nullptr ? nullptr : main->MDIArea();
  if (area != nullptr && FormStyle() == fsMDIChild) {
    SetBounds(0, 0, std::max(area->width() - 4, 300), std::max(area->height() - 4, 240));
  }
}

// A list that is already open picks up a new request when it becomes active again.
void TfrmInqumst::FormActivate(TComponent*) { upReadRequest(); }

// Closing destroys the form, so the next request of its kind starts with a new one.
void TfrmInqumst::FormClose(TComponent*, TCloseAction& Action) { Action = caFree; }

// Takes the waiting request if it is meant for this kind of list. Otherwise it returns false and
// the present list stays, which is why the request is read into a local first. The general
// captions are set before upShowRequest because some lists replace them for an item.
bool TfrmInqumst::upReadRequest() {
  TInquiryRequest request;
  if (!ufTakeInquiryRequest(ProgramSettings().gDrillDownNo, kind_, request)) return false;
  request_ = request;
  uedtNameDisplay->SetText(request_.Name);
  uedtNoDisplay->SetText(request_.Number);
  upCallerLabels();
  upShowRequest();
  return true;
}

// Any caller other than a customer or an item is treated as a vendor. An item has no name line
// unless ItemNameCaption gives it a meaning; with an empty caption both the label and the box are
// hidden.
void TfrmInqumst::upCallerLabels(const std::string& ItemNameCaption) {
  const bool customer = request_.Caller == kInquiryCustomer;
  const bool item = request_.Caller == kInquiryInventory;
  lblNameLabel->SetCaption(ufTranslateText(customer ? "Customer Name" : item ? ItemNameCaption : "Vendor Name"));
  lblNoLabel->SetCaption(ufTranslateText(customer ? "Customer No" : item ? "Part No" : "Vendor No"));
  const bool nameShown = !item || !ItemNameCaption.empty();
  lblNameLabel->SetVisible(nameShown);
  uedtNameDisplay->SetVisible(nameShown);
}

// The whole list is kept, not only its cells, because Details needs the row behind the selected
// line. Grid row 1 is list_.Rows[0].
void TfrmInqumst::upShowList(const TInquiryList& List) {
  list_ = List;
  std::vector<std::vector<std::string>> cells;
  cells.reserve(List.Rows.size());
  for (const TInquiryRow& row : List.Rows) cells.push_back(row.Cells);
  upFillGrid(List.Columns, cells, List.StretchField);
}

void TfrmInqumst::upFillGrid(const std::vector<TInquiryColumn>& Columns,
                             const std::vector<std::vector<std::string>>& Cells, const std::string& StretchField) {
  // The addresses are compared, not the contents. A call with the form's own columns_ means that
  // only the width has changed, and the empty Cells passed with it must not wipe the list.
  const bool refill = &Columns != &columns_;
  if (refill) {
    columns_ = Columns;
    stretch_ = StretchField;
    rows_ = static_cast<int>(Cells.size());
    grdInquiry->SetColCount(std::max<int>(1, static_cast<int>(Columns.size())));
    // An empty list gives max(2, 1) = 2 rows, the header and one blank line.
    grdInquiry->SetRowCount(std::max(2, rows_ + 1));
    for (int col = 0; col < grdInquiry->ColCount(); ++col) {
      grdInquiry->SetCells(col, 0, col < static_cast<int>(Columns.size()) ? ufTranslateText(Columns[col].Caption) : "");
      // Clears the first line, which would otherwise keep the text of the previous list when the
      // new one is empty.
      grdInquiry->SetCells(col, 1, "");
    }
    for (int row = 0; row < rows_; ++row) {
      const std::vector<std::string>& line = Cells[static_cast<std::size_t>(row)];
      // Cells beyond the last column are ignored, and a short line leaves the remaining columns
      // untouched.
      for (int col = 0; col < static_cast<int>(line.size()) && col < grdInquiry->ColCount(); ++col) {
        grdInquiry->SetCells(col, row + 1, line[static_cast<std::size_t>(col)]);
      }
    }
    grdInquiry->SetRow(1);
  }
  // The stretch column takes what the others leave of the grid's width.
  int used = 0, stretch = -1;
  for (int col = 0; col < static_cast<int>(columns_.size()); ++col) {
    grdInquiry->SetColWidths(col, columns_[col].Width);
    // The stretch column is left out of the sum; every other column counts its width and 1 for the
    // grid line. If no field matches, all columns keep their given widths.
    if (SameText(columns_[col].Field, stretch_)) {
      stretch = col;
    } else {
      used += columns_[col].Width + 1;
    }
  }
  if (stretch >= 0) {
    // For an item's year list the others take 71 + 71 + 101 = 243, so a grid 634 wide leaves 634 -
    // 243 - 24 = 367 for the amount. In a narrow grid the column keeps at least its own width.
    grdInquiry->SetColWidths(stretch, std::max(columns_[stretch].Width, grdInquiry->Width() - used - 24));
  }
  upEnableButtons();
}

// Counts the rows filled in, so an empty list gives 0 despite its blank line.
int TfrmInqumst::ListCount() const { return rows_; }

// Turns the grid's row into an index from 0, or -1 when no real row is selected. With three rows,
// grid row 3 gives 2; with none, the blank line at grid row 1 gives -1.
int TfrmInqumst::SelectedRow() const {
  const int row = grdInquiry->Row() - 1;
  return row >= 0 && row < rows_ ? row : -1;
}

// Prior needs a row above the selected one and Next a row below it, so a list of one row enables
// Details alone.
void TfrmInqumst::upEnableButtons() {
  const int row = SelectedRow();
  btnDetail->SetEnabled(row >= 0);
  btnPrior->SetEnabled(row > 0);
  btnNext->SetEnabled(row >= 0 && row + 1 < rows_);
}

void TfrmInqumst::btnNextClick(TComponent*) {
  // Grid rows run from 1 to rows_, so a step is still possible while the row is below rows_.
  if (grdInquiry->Row() < rows_) grdInquiry->SetRow(grdInquiry->Row() + 1);
  upEnableButtons();
}

void TfrmInqumst::btnPriorClick(TComponent*) {
  if (grdInquiry->Row() > 1) grdInquiry->SetRow(grdInquiry->Row() - 1);
  upEnableButtons();
}

void TfrmInqumst::btnCloseClick(TComponent*) { Close(); }

void TfrmInqumst::btnDetailClick(TComponent*) {
  const int row = SelectedRow();
  // The second test is needed because rows_ can count lines that are not in list_: the year list
  // fills the grid directly and leaves list_ empty.
  if (row < 0 || row >= static_cast<int>(list_.Rows.size())) return;
  upOpenInquiryTarget(ufInquiryTarget(request_.Table, list_.Rows[static_cast<std::size_t>(row)]));
}

// ---- Month to date ----------------------------------------------------------------------

TfrmInquMTD::TfrmInquMTD(TComponent* AOwner)
    : TfrmInqumst(AOwner, TInquiryKind::MonthToDate, "frmInquMTD", "Month To Date") {
  lblDateRange = HeaderLabel("lblDateRange", "Date Range", 400, 8, 96);
  cboDateRange = DateRangeBox("frmInquMTD-DateRange", {"This Month", "This Year", "All Dates"});
  cboDateRange->OnChange = Handler(this, &TfrmInquMTD::cboDateRangeChange);
  // Translation comes last, when the controls with captions to translate exist.
  upTranslateForm(this);
}

void TfrmInquMTD::upShowRequest() {
  // Month "0" lists every date of the id; the range cannot be changed then.
  const bool allDates = Trim(request_.Month) == "0" || Trim(request_.Month).empty();
  // The handler is taken off while the index is set, so that the list is fetched once, by the
  // direct call below, and not a second time by the change.
  cboDateRange->OnChange = nullptr;
  cboDateRange->SetItemIndex(allDates ? 2 : 0);
  cboDateRange->OnChange = Handler(this, &TfrmInquMTD::cboDateRangeChange);
  cboDateRange->SetEnabled(!allDates);
  cboDateRangeChange(nullptr);
}

void TfrmInquMTD::cboDateRangeChange(TComponent*) {
  // Keeps the index within kMonthRanges: no selection (-1) becomes the month, and titles beyond
  // the third read as all dates.
  const int index = std::clamp(cboDateRange->ItemIndex(), 0, 2);
  upShowList(ufMonthToDateList(request_, kMonthRanges[index]));
}

// ---- Year to date -----------------------------------------------------------------------

TfrmInquYTD::TfrmInquYTD(TComponent* AOwner)
    : TfrmInqumst(AOwner, TInquiryKind::YearToDate, "frmInquYTD", "Year To Date") {
  lblDateRange = HeaderLabel("lblDateRange", "Date Range", 400, 8, 96);
  cboDateRange = DateRangeBox("frmInquYTD-DateRange", {"This Year", "All Years"});
  cboDateRange->OnChange = Handler(this, &TfrmInquYTD::cboDateRangeChange);
  upTranslateForm(this);
}

void TfrmInquYTD::upShowRequest() {
  if (request_.Caller == kInquiryInventory) {
    // Item amounts are in the home currency, which stands where a name would.
    upCallerLabels("Currency ID");
    // Replaces the name that upReadRequest has just put into the box.
    uedtNameDisplay->SetText(ProgramSettings().gHomeCurrency);
  }
  // A new request starts with this year again, whatever range was chosen before, and the handler
  // is off so that the rows are fetched only once.
  cboDateRange->OnChange = nullptr;
  cboDateRange->SetItemIndex(0);
  cboDateRange->OnChange = Handler(this, &TfrmInquYTD::cboDateRangeChange);
  cboDateRangeChange(nullptr);
}

void TfrmInquYTD::cboDateRangeChange(TComponent*) {
  const bool item = request_.Caller == kInquiryInventory;
  // months_ keeps the rows behind the grid in the same order, so that Details can find the month
  // by its index.
  months_ = ufYearToDateRows(request_, Date(), cboDateRange->ItemIndex() == 1);
  std::vector<TInquiryColumn> columns = {{"YEAR", "Year", 70}, {"MONTH", "Month", 70}};
  if (item) columns.push_back({"QTY", "Qty", 100});
  columns.push_back({"AMOUNT", "Amount", 140});
  std::vector<std::vector<std::string>> cells;
  const int decimals = std::max(0, ProgramSettings().gDecimal);
  for (const TYearMonthRow& month : months_) {
    std::vector<std::string> line = {IntToStr(month.Year), IntToStr(month.Month)};
    if (item) {
      // With two decimals the pattern is "#,##0.00"; with none it ends at "#,##0", without a
      // decimal point.
      line.push_back(FormatFloat("#,##0" + (decimals > 0 ? "." + std::string(decimals, '0') : std::string()), month.Qty,
                                 ProgramSettings().FormatSettings));
    }
    line.push_back(MoneyCell(month.Amount));
    cells.push_back(line);
  }
  // The rows of this list live in months_, so the list kept for documents is emptied.
  list_ = {};
  upFillGrid(columns, cells, "AMOUNT");
}

void TfrmInquYTD::btnDetailClick(TComponent*) {
  const int row = SelectedRow();
  if (row < 0 || row >= static_cast<int>(months_.size())) return;
  const TYearMonthRow& month = months_[static_cast<std::size_t>(row)];
  // The month list is asked for with a copy of the year's request, so the party or item and the
  // table stay the same and only the kind and the period change.
  TInquiryRequest mtd = request_;
  mtd.Kind = "MTD";
  // The year in the grid may be in the calendar of the company's date format, while the request
  // carries the Gregorian year.
  mtd.Year = IntToStr(ufToGregorianYear(month.Year, ProgramSettings().gDateFormat));
  mtd.Month = IntToStr(month.Month);
  // The month opens under the right of the card that asked for the year.
  const std::string card = request_.Caller == kInquiryInventory ? "mnuInventory" : "mnu" + request_.Caller;
  upShowInquiry(TInquiryKind::MonthToDate, mtd, card);
}

// ---- Open orders, outstanding documents, aging --------------------------------------------

TfrmInquOrd::TfrmInquOrd(TComponent* AOwner)
    : TfrmInqumst(AOwner, TInquiryKind::OpenOrders, "frmInquOrd", "Open Orders") {
  upTranslateForm(this);
}

// Only the caption changes for an item; the box keeps the name sent with the request, unlike the
// year list, which replaces the text as well.
void TfrmInquOrd::upShowRequest() {
  // For an item the name is its warehouse's number.
  if (request_.Caller == kInquiryInventory) upCallerLabels("Warehouse No");
  upShowList(ufOpenOrderList(request_));
}

TfrmInquBal::TfrmInquBal(TComponent* AOwner)
    : TfrmInqumst(AOwner, TInquiryKind::Outstanding, "frmInquBal", "Outstanding Invoice") {
  lblUnappliedPayment = HeaderLabel("lblUnappliedPayment", "Unapplied Payment", 400, 8, 120);
  uedtUnappliedPayment = MakeControl<TEdit>(this, pnlHeader, "uedtUnappliedPayment", 524, 8, 130, 22);
  uedtUnappliedPayment->SetReadOnly(true);
  uedtUnappliedPayment->SetTabStop(false);
  upTranslateForm(this);
}

void TfrmInquBal::upShowRequest() {
  // The amount arrives as finished text in the request; the card works it out when the figure is
  // double-clicked.
  uedtUnappliedPayment->SetText(request_.Unapplied);
  upShowList(ufOutstandingList(request_));
}

TfrmInquAge::TfrmInquAge(TComponent* AOwner) : TfrmInqumst(AOwner, TInquiryKind::Aging, "frmInquAge", "Aging") {
  upTranslateForm(this);
}

void TfrmInquAge::upShowRequest() {
  // One form serves both aged documents and unapplied payments, so the caption is set again for
  // each request according to its table.
  const bool payments = SameText(request_.Table, "ARPHD") || SameText(request_.Table, "APPHD");
  SetCaption(ufTranslateText(payments ? "Unapplied payment" : "Aging"));
  upShowList(ufAgingList(request_, Date(), ProgramSettings().gCountry));
}

// ---- Opening lists and documents ----------------------------------------------------------

TfrmInqumst* upShowInquiry(TInquiryKind Kind, const TInquiryRequest& Request, const std::string& RightsItem) {
  // Returns null when there is no main window or the list could not be opened, so callers that use
  // the form must test it.
  TfrmMain* main = ufMainWindow();
  if (main == nullptr) return nullptr;
  std::string& drillDown = ProgramSettings().gDrillDownNo;
  // drillDown refers to the shared setting itself. The text has to be there before the form opens,
  // since a form looks for its request as soon as it is activated.
  drillDown = ufInquiryRequestText(Kind, Request);
  auto* form = dynamic_cast<TfrmInqumst*>(main->OpenChildForm(ufInquiryFormName(Kind), RightsItem));
  // Without a list form to take the request, it is cleared so that a form opened later does not
  // find it.
  if (form == nullptr) {
    drillDown.clear();
    return nullptr;
  }
  form->Show();
  // An open list is activated again only when it was not the active one.
  form->upReadRequest();
  return form;
}

void upOpenInquiryTarget(const TInquiryTarget& Target) {
  TfrmMain* main = ufMainWindow();
  if (main == nullptr || Target.FormName.empty()) return;
  // The document is opened through its menu command, so the user needs the same command to be
  // present and available as when opening the form from the menu. Otherwise a message says so and
  // no request is written.
  const std::string command = ufFormRightsItem(Target.FormName);
  if (main->MenuItem(command) == nullptr || !main->ufCommandAvailable(command)) {
    ufInform(ufTranslateText("The form of this document is not available."));
    return;
  }
  // The number and the form name are joined by character 2. The name lets the test after the click
  // recognise this request if it is still waiting.
  ProgramSettings().gDrillDownNo = Target.Number + '\x02' + Target.FormName;
  main->upButtonClick(main->MenuItem(command));
  // A refused command leaves no request behind for a later form.
  if (ProgramSettings().gDrillDownNo.find(Target.FormName) != std::string::npos) ProgramSettings().gDrillDownNo.clear();
}

// ---- The customer and vendor cards' figures -------------------------------------------------

void upAttachPartyInquiries(TfrmCustVentMaster& Card) {
  const bool customer = Card.Name() == "frmCustomer";
  // The handlers below keep this plain pointer. They are stored in the card's own edits and read
  // the card when they run, so they act on the record shown at that moment and not on the one
  // shown when they were attached.
  TfrmCustVentMaster* card = &Card;
  // The request of the record shown: its id, name and number.
  auto base = [card, customer](const char* Kind, const char* Table) {
    TInquiryRequest r;
    r.Caller = std::string(customer ? kInquiryCustomer : kInquiryVendor);
    r.Kind = Kind;
    r.Table = Table;
    r.Index = card->Party().Side().DateIndex;
    TCTable& master = card->Service().Table();
    // With no saved record to speak of, the request goes back without an Id, and the opener below
    // takes that as a sign to do nothing.
    if (!master.Active() || master.IsEmpty() || master.State() == dsInsert) return r;
    r.Id = Trim(master.FieldByName(card->Service().Def().IdField)->AsString());
    r.Name = Trim(master.FieldByName(customer ? "CUST_NAME" : "VEND_NAME")->AsString());
    r.Number = Trim(master.FieldByName(card->Service().Def().NoField)->AsString());
    return r;
  };
  const std::string rights = customer ? "mnuCustomer" : "mnuVendor";
  // Gives a figure its hint and its double click. In add mode the click is ignored, since a party
  // not yet saved has no documents to list.
  auto hook = [card](TEdit* Figure, std::function<void()> Open) {
    Figure->SetHint(ufTranslateText("Double-click to list the documents."));
    Figure->SetShowHint(true);
    Figure->OnDblClick = [card, Open](TComponent*) {
      if (card->Service().AddMode()) return;
      Open();
    };
  };
  // Makes the action for a figure. Kind selects the list form, while GridKind goes into the
  // request's own Kind, and the two can differ: open orders are sent as "MTD". Fill adds what is
  // particular to the figure and runs only once an Id is known.
  auto open = [base, rights](TInquiryKind Kind, std::function<void(TInquiryRequest&)> Fill, const char* GridKind,
                             const char* Table) {
    // Everything is captured by copy because the action runs long after this function and its
    // locals are gone.
    return [=] {
      TInquiryRequest r = base(GridKind, Table);
      if (r.Id.empty()) return;
      Fill(r);
      upShowInquiry(Kind, r, rights);
    };
  };
  const char* documents = customer ? "INVOHD" : "RECEHD";
  const char* orders = customer ? "SOHD" : "POHD";
  const char* payments = customer ? "ARPHD" : "APPHD";
  const char* docDate = customer ? "INVO_DATE" : "RECE_DATE";
  const char* orderDate = customer ? "SO_DATE" : "PO_DATE";
  // The date is read at the double click, so a card left open past the end of a month asks for the
  // new one.
  auto thisMonth = [](TInquiryRequest& r) {
    int year = 0, month = 0, day = 0;
    DecodeDate(Date(), year, month, day);
    r.Year = IntToStr(year);
    r.Month = IntToStr(month);
  };
  auto yearOf = [](const char* DateField) {
    // Returns a filler for one date column; documents and orders keep their dates in different
    // fields, but both are summed over SUBTOTAL.
    return [DateField](TInquiryRequest& r) {
      r.DateField = DateField;
      r.AmountField = "SUBTOTAL";
    };
  };
  hook(Card.edtHistSalesMTD, open(TInquiryKind::MonthToDate, thisMonth, "MTD", documents));
  hook(Card.edtHistSalesYTD, open(TInquiryKind::YearToDate, yearOf(docDate), "YTD", documents));
  hook(Card.edtHistOrdersMTD, open(TInquiryKind::MonthToDate, thisMonth, "MTD", orders));
  hook(Card.edtHistOrdersYTD, open(TInquiryKind::YearToDate, yearOf(orderDate), "YTD", orders));
  hook(Card.edtHistOrdersOpen, open(TInquiryKind::OpenOrders, [](TInquiryRequest&) {}, "MTD", orders));
  // The unapplied payments are calculated at the click, when r.Id is already filled in.
  hook(Card.edtHistBalance, open(TInquiryKind::Outstanding, [card](TInquiryRequest& r) {
         r.Unapplied = TfrmCustVentMaster::MoneyText(ufUnappliedPayments(card->Party().Side(), r.Id));
       }, "BAL", documents));
  // Each pair gives the first and last day of a bucket as text. An empty bound leaves that side
  // open: Current has no lower limit and ends at 0, and the last bucket starts at 91 without an
  // upper limit.
  const std::pair<TEdit*, std::pair<const char*, const char*>> buckets[] = {
      {Card.edtAgeCurrent, {"", "0"}},   {Card.edtAge1To30, {"1", "30"}}, {Card.edtAge31To60, {"31", "60"}},
      {Card.edtAge61To90, {"61", "90"}}, {Card.edtAge91Plus, {"91", ""}}};
  for (const auto& [figure, bounds] : buckets) {
    const auto [from, to] = bounds;
    // The bounds are named again in the capture because a structured binding cannot be captured
    // directly before C++20.
    hook(figure, open(TInquiryKind::Aging, [from = from, to = to](TInquiryRequest& r) {
           r.FromDays = from;
           r.ToDays = to;
         }, "BAL", documents));
  }
  // No day limits are set here. The payment table in the request is what makes the aging form show
  // its other caption.
  hook(Card.edtAgeUnapplied, open(TInquiryKind::Aging, [](TInquiryRequest&) {}, "AGE", payments));
  // The newest document and payment open in their own forms.
  hook(Card.edtHistLastDocNo, [card, customer] {
    // The history is worked out again at the click, so the document opened is the latest one then.
    // It is identified by number and type, whereas a payment is identified by its id.
    const THistoryFigures figures = card->Party().History(Date());
    TInquiryRow row;
    row.DocNo = figures.LastDocNo;
    row.TranType = figures.LastDocType;
    upOpenInquiryTarget(ufInquiryTarget(customer ? "INVOHD" : "RECEHD", row));
  });
  hook(Card.edtHistLastPayNo, [card, customer] {
    const THistoryFigures figures = card->Party().History(Date());
    TInquiryRow row;
    row.Key = figures.LastPaymentId;
    // A party without a payment has no id here, and the double click does nothing.
    if (!row.Key.empty()) upOpenInquiryTarget(ufInquiryTarget(customer ? "ARPHD" : "APPHD", row));
  });
}

// Makes the five list forms known to the shell by name. upShowInquiry asks for them by the result
// of ufInquiryFormName, so a name changed here must be changed there too.
void upRegisterInquiryForms(TShellServices& Services) {
  Services.Forms.Register("frmInquMTD", {[](TComponent* Owner) -> TForm* { return new TfrmInquMTD(Owner); }, {}, {}});
  Services.Forms.Register("frmInquYTD", {[](TComponent* Owner) -> TForm* { return new TfrmInquYTD(Owner); }, {}, {}});
  Services.Forms.Register("frmInquOrd", {[](TComponent* Owner) -> TForm* { return new TfrmInquOrd(Owner); }, {}, {}});
  Services.Forms.Register("frmInquBal", {[](TComponent* Owner) -> TForm* { return new TfrmInquBal(Owner); }, {}, {}});
  Services.Forms.Register("frmInquAge", {[](TComponent* Owner) -> TForm* { return new TfrmInquAge(Owner); }, {}, {}});
}

}  // namespace norvik
