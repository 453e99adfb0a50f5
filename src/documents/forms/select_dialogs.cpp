/*
 * Fills and runs the dialogs in which a user picks earlier documents, and the one that shows which
 * invoices or returns took a line's quantity. In the picking dialogs upPrepare chooses the kind
 * and the columns, upLoad reads the documents, and upShow fills the upper grid and has upShowLines
 * fill the lower one. Both grids keep their titles in row 0, so entry i stands in row i + 1, and
 * Current and Selected take that one off again. Those two return pointers into documents_, which
 * the next upShow replaces, so a caller must finish with them before the list is loaded again.
 */
#include "documents/forms/select_dialogs.h"

#include <QHeaderView>
#include <algorithm>
#include <cstdio>
#include <set>

#include "common/forms/dictionary.h"
#include "platform/ui/application.h"
#include "common/forms/message_helpers.h"
#include "common/forms/translator.h"
#include "common/money.h"
#include "common/program_settings.h"
#include "common/text_helpers.h"
#include "documents/forms/grid_columns.h"
#include "platform/core/conversions.h"
#include "platform/ui/control_builders.h"

namespace norvik {

namespace {

// Decimals is held to 0 through 8, so an odd setting cannot produce an endless tail: 2.5 with 2
// decimals gives "2.50". snprintf cuts a text that would not fit the buffer.
std::string FixedText(double Value, int Decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", std::clamp(Decimals, 0, 8), Value);
  return buffer;
}

// "Title:field:width" into (title, field) and the width.
std::pair<std::string, std::string> Column(const std::string& Entry, int& Width) {
  // An entry needs both colons and a number after the second: "Date:so_date:10" gives the title
  // "Date", the field "SO_DATE" and the width 10. The field goes to upper case because CellText
  // compares upper-case names; std::stoi throws when the last part is no number.
  const auto first = Entry.find(':');
  const auto second = Entry.find(':', first + 1);
  Width = std::stoi(Entry.substr(second + 1));
  return {Entry.substr(0, first), UpperCase(Entry.substr(first + 1, second - first - 1))};
}

// Keeps Columns in the order of Entries, so one index serves both the grid column and its field.
// The widths are not kept; they go only to the grid's setup.
void SetupColumns(TStringGrid* Grid, const std::vector<std::string>& Entries,
                  std::vector<std::pair<std::string, std::string>>& Columns) {
  // The radio buttons of TfrmGetPQ lead here again on the same dialog, so the columns of the
  // previous kind must go first.
  Columns.clear();
  std::vector<std::pair<std::string, int>> titles;
  for (const std::string& entry : Entries) {
    int width = 10;
    Columns.push_back(Column(entry, width));
    titles.emplace_back(Columns.back().first, width);
  }
  upSetupListGrid(Grid, titles);
}

// Whole rows are selected here, which Selected relies on: Qt's selectedRows reports only rows
// selected in all their columns.
void MakeReadOnlyGrid(TStringGrid* Grid) {
  Grid->SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRowSelect});
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

}  // namespace

// ---- Open documents ----------------------------------------------------------------------------

TfrmGetOpenDocs::TfrmGetOpenDocs(TComponent* AOwner, const std::string& Name, const std::string& Caption)
    : TLineDialog(AOwner, Name, Caption, 968, 460) {
  // Wide enough for the lending's eleven line columns.
  grdHeader = MakeControl<TStringGrid>(this, this, "grdHeader", 8, 40, 952, 170);
  MakeReadOnlyGrid(grdHeader);
  // The refill is queued and runs from the event loop after this handler has returned, when
  // Current asks the grid for its row. Row 0 holds the titles and is skipped.
  grdHeader->OnSelectCell = [this](TComponent*, int, int ARow, bool&) {
    // The lines follow the document the cursor moves to.
    if (ARow >= 1) QMetaObject::invokeMethod(this, [this] { upShowLines(); }, Qt::QueuedConnection);
  };
  grdLines = MakeControl<TStringGrid>(this, this, "grdLines", 8, 218, 952, 194);
  MakeReadOnlyGrid(grdLines);
}

// The text is chosen by the field's name, the first matching test deciding, for header and line
// rows alike. A null or empty value gives an empty cell, not a zero or a blank date.
std::string TfrmGetOpenDocs::CellText(const TSalesRow& Row, const std::string& Field) const {
  const Variant value = Row.Get(Field);
  if (value.IsNull() || value.IsEmpty()) return {};
  if (Field == "PART_DESC") {
    // Only the first line of a description of several.
    const std::string text = Row.Text(Field);
    // Without a line break the search gives npos, and substr then takes the whole text.
    return text.substr(0, text.find_first_of("\r\n"));
  }
  if (Field.find("DATE") != std::string::npos) {
    return DateToStr(Row.Date(Field), ProgramSettings().FormatSettings);
  }
  // A search from position 0 only is a "starts with" test: QTY, QTY_INVO and QTY_UNSHIP all take
  // the quantity decimals.
  if (Field.rfind("QTY", 0) == 0) return FixedText(Row.Number(Field), ProgramSettings().gDecimal);
  if (Field == "UNIT_PRICE") return FixedText(Row.Number(Field), ufMoneyDecimals(TMoneyKind::UnitPrice));
  if (Field == "TOTAL" || Field == "EXT_PRICE") {
    return FixedText(Row.Money(Field).ToDouble(), ufMoneyDecimals(TMoneyKind::Amount));
  }
  if (Field == "DISC_PCT") return FixedText(Row.Number(Field), 2);
  return ufTrimStr(Row.Text(Field));
}

// SetCustomer must have been called before, as custId_ goes into the query. The inner block closes
// the tables and ends the busy cursor before the grids are filled.
void TfrmGetOpenDocs::upLoad(TSourceKind Kind, const std::vector<std::string>& HeaderColumns,
                             const std::vector<std::string>& LineColumns) {
  kind_ = Kind;
  std::vector<TSourceDocument> documents;
  {
    TBusyCursor wait;
    TOrderTables tables;
    documents = ufOpenSourceDocuments(tables.Opener(), Kind, custId_);
  }
  upShow(std::move(documents), HeaderColumns, LineColumns);
}

void TfrmGetOpenDocs::upShow(std::vector<TSourceDocument> Documents, const std::vector<std::string>& HeaderColumns,
                             const std::vector<std::string>& LineColumns) {
  SetupColumns(grdHeader, HeaderColumns, headerColumns_);
  SetupColumns(grdLines, LineColumns, lineColumns_);
  documents_ = std::move(Documents);
  // One title row and at least one row below it: no documents give 2 rows, three give 4. The first
  // row is blanked next, since it may still show the previous list.
  grdHeader->SetRowCount(static_cast<int>(std::max<std::size_t>(documents_.size(), 1)) + 1);
  for (int c = 0; c < grdHeader->ColCount(); ++c) grdHeader->SetCells(c, 1, "");
  for (std::size_t r = 0; r < documents_.size(); ++r) {
    for (std::size_t c = 0; c < headerColumns_.size(); ++c) {
      grdHeader->SetCells(static_cast<int>(c), static_cast<int>(r) + 1,
                          CellText(documents_[r].Header, headerColumns_[c].second));
    }
  }
  upWidenColumnsToText(grdHeader);
  // Rows selected in the previous list would otherwise still count in Selected.
  grdHeader->clearSelection();
  if (!documents_.empty()) grdHeader->SetRow(1);
  // With an empty list no row is set above, and this call is what clears the lower grid.
  upShowLines();
}

const TSourceDocument* TfrmGetOpenDocs::Current() const {
  // Row 1 is documents_[0]. The title row gives -1, and the blank row of an empty list gives 0
  // with a size of 0; both end as nullptr.
  const int index = grdHeader->Row() - 1;
  if (index < 0 || index >= static_cast<int>(documents_.size())) return nullptr;
  return &documents_[static_cast<std::size_t>(index)];
}

void TfrmGetOpenDocs::upShowLines() {
  const TSourceDocument* doc = Current();
  const std::size_t count = doc == nullptr ? 0 : doc->Lines.size();
  grdLines->SetRowCount(static_cast<int>(std::max<std::size_t>(count, 1)) + 1);
  for (int c = 0; c < grdLines->ColCount(); ++c) grdLines->SetCells(c, 1, "");
  for (std::size_t r = 0; r < count; ++r) {
    for (std::size_t c = 0; c < lineColumns_.size(); ++c) {
      grdLines->SetCells(static_cast<int>(c), static_cast<int>(r) + 1,
                         CellText(doc->Lines[r], lineColumns_[c].second));
    }
  }
  upWidenColumnsToText(grdLines);
}

// ---- Select Orders -------------------------------------------------------------------------------

TfrmGetPQ::TfrmGetPQ(TComponent* AOwner) : TfrmGetOpenDocs(AOwner, "frmGetPQ", "Select Orders") {
  const std::pair<TRadioButton**, std::pair<const char*, const char*>> buttons[] = {
      {&rbPQ, {"rbPQ", "Quotation"}}, {&rbSO, {"rbSO", "Sales Order"}}, {&rbLend, {"rbLend", "Lend"}}};
  int left = 8;
  for (const auto& [button, names] : buttons) {
    *button = MakeControl<TRadioButton>(this, this, names.first, left, 10, 140, 22);
    (*button)->SetCaption(names.second);
    (*button)->OnClick = Handler(this, &TfrmGetPQ::rbSOClick);
    left += 150;
  }
  // Should checking the button already call rbSOClick, caller_ is still empty and upPrepare
  // returns without reading.
  rbSO->SetChecked(true);
  grdHeader->setSelectionMode(QAbstractItemView::ExtendedSelection);
  upTranslateForm(this);
}

void TfrmGetPQ::upPrepare(const std::string& CallerName) {
  if (CallerName.empty()) return;
  caller_ = CallerName;
  if (CallerName == "frmSO") {
    rbSO->SetEnabled(false);
    rbLend->SetEnabled(false);
  }
  // The checked button decides the kind; whatever is neither quotation nor lending counts as a
  // sales order.
  const TSourceKind kind = rbPQ->Checked()   ? TSourceKind::Quotation
                           : rbLend->Checked() ? TSourceKind::Lending
                                               : TSourceKind::SalesOrder;
  std::vector<std::string> lines = {"Items:part_no:12", "Description:part_desc:20", "Quantity:qty:8"};
  // The same title reads different fields: "Shipped" is qty_invo on a lending, where qty_ship
  // holds what was returned, but qty_ship on a sales order. A quotation gets none of these
  // columns.
  if (kind == TSourceKind::Lending) {
    lines.insert(lines.end(), {"Shipped:qty_invo:8", "Returned:qty_ship:8", "Cancel:qty_cancel:8", "Remain:qty_unship:8"});
  } else if (kind == TSourceKind::SalesOrder) {
    lines.insert(lines.end(), {"Shipped:qty_ship:8", "Cancel:qty_cancel:8", "Remain:qty_unship:8"});
  }
  lines.insert(lines.end(), {"Unit:unit_meas:5", "Price:unit_price:10", "%Disc.:disc_pct:6", "Amount:ext_price:10"});
  upLoad(kind, {"Date:so_date:10", "Number:so_no:10", "Customer:cust_name:30", "Terms:term:10", "Amount:total:10"},
         lines);
}

// Serves all three buttons: the list is read again for the stored caller, and the kind comes from
// the button now checked.
void TfrmGetPQ::rbSOClick(TComponent*) { upPrepare(caller_); }

std::vector<const TSourceDocument*> TfrmGetPQ::Selected() const {
  // The set sorts the rows, so the order of clicking does not matter: row 4 clicked before row 2
  // still gives Documents()[1], then Documents()[3].
  std::set<int> rows;
  for (const QModelIndex& index : grdHeader->selectionModel()->selectedRows()) rows.insert(index.row() - 1);
  std::vector<const TSourceDocument*> chosen;
  for (int row : rows) {
    if (row >= 0 && row < static_cast<int>(Documents().size())) chosen.push_back(&Documents()[row]);
  }
  return chosen;
}

// ---- Lend ----------------------------------------------------------------------------------------

TfrmGetLE::TfrmGetLE(TComponent* AOwner) : TfrmGetOpenDocs(AOwner, "frmGetLE", "Lend") {
  grdHeader->setSelectionMode(QAbstractItemView::SingleSelection);
  upTranslateForm(this);
}

void TfrmGetLE::upPrepare(const std::string& CallerName) {
  // The name is only tested for being empty; the kind and the columns are the same for every
  // caller.
  if (CallerName.empty()) return;
  upLoad(TSourceKind::Lending,
         {"No.:so_no:10", "Date:so_date:10", "Customer:cust_name:30", "Term:term:10", "Total:total:10"},
         {"Items:part_no:12", "Description:part_desc:20", "Quantity:qty:8", "Shipped:qty_invo:8",
          "Returned:qty_ship:8", "Cancel:qty_cancel:8", "Remain:qty_unship:8", "Unit:unit_meas:5",
          "Price:unit_price:10", "%Disc.:disc_pct:6", "Amount:ext_price:10"});
}

// ---- Shipped quantity ----------------------------------------------------------------------------

TfrmQtyShip::TfrmQtyShip(TComponent* AOwner) : TLineDialog(AOwner, "frmQtyShip", "Shipped Quantity", 420, 300) {
  lblDesc = MakeControl<TLabel>(this, this, "lblDesc", 8, 8, 404, 18);
  grdShip = MakeControl<TStringGrid>(this, this, "grdShip", 8, 32, 404, 220);
  MakeReadOnlyGrid(grdShip);
  ShowOkOnly();
  upTranslateForm(this);
}

void TfrmQtyShip::upShowLines(TSourceKind Kind, const std::string& SodtId, const std::string& PartDesc,
                              const std::string& Caption) {
  // Caption is also the switch between invoices and returns. It is compared in English, so it must
  // be passed untranslated; the translation follows just before the dialog is shown.
  const bool shipped = Caption == "Shipped Quantity";
  std::vector<TSalesRow> rows;
  {
    TBusyCursor wait;
    TOrderTables tables;
    rows = ufDeliveredLines(tables.Opener(), Kind, SodtId, !shipped);
  }
  // The notice takes the dialog's place, so the grid code below can count on at least one row.
  if (rows.empty()) {
    ufInform(ufTranslateText(shipped ? "There is no shipped quantity for this item."
                                     : "There is no returned quantity for this item."));
    return;
  }
  std::vector<std::pair<std::string, std::string>> columns;
  SetupColumns(grdShip, {std::string(shipped ? "Invoice No." : "Return No.") + ":invo_no:16", "Date:invo_date:10",
                         "Qty:qty:10"},
               columns);
  lblDesc->SetCaption(PartDesc.substr(0, PartDesc.find_first_of("\r\n")));
  grdShip->SetRowCount(static_cast<int>(rows.size()) + 1);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const int row = static_cast<int>(r) + 1;
    grdShip->SetCells(0, row, ufTrimStr(rows[r].Text("INVO_NO")));
    grdShip->SetCells(1, row, DateToStr(rows[r].Date("INVO_DATE"), ProgramSettings().FormatSettings));
    grdShip->SetCells(2, row, FixedText(rows[r].Number("QTY"), ProgramSettings().gDecimal));
  }
  SetCaption(ufTranslateText(Caption));
  ShowModal();
}

}  // namespace norvik
