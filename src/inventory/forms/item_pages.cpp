/*
 * Adds stock and history pages to an item card and keeps them in step with its current record. The
 * card's page-change and record-change events are wrapped, and both lead to RecordShown, which
 * refreshes just the page in view for the item that ShownId gives. A location typed into the grid
 * goes into the card's own warehouse table and waits there for the item's save. Leaving the bill
 * of material page recomputes an assembly's cost, and double-clicks on figures open the lists
 * behind them.
 */
#include "inventory/forms/item_pages.h"

#include <tuple>

#include "common/counters.h"
#include "common/forms/dictionary.h"
#include "common/program_settings.h"
#include "common/rights.h"
#include "engine/query/dataset/program_table.h"
#include "inventory/item_figures.h"
#include "masters/forms/inquiry_forms.h"
#include "masters/forms/inventory_form.h"
#include "platform/core/conversions.h"
#include "platform/core/date_time.h"
#include "platform/data/field.h"
#include "platform/ui/control_builders.h"

namespace norvik {

namespace {

// The number of decimals comes from gDecimal, with a negative setting taken as 0. A setting of 2
// gives the pattern #,##0.00, so 1234.5 shows as 1,234.50 where comma and point are the
// separators.
std::string Qty(double Value) {
  return FormatFloat("#,##0." + std::string(static_cast<std::size_t>(std::max(0, ProgramSettings().gDecimal)), '0'),
                     Value, ProgramSettings().FormatSettings);
}

std::string LastText(const char* What, const TItemHistorySide& Side, const char* Party) {
  if (!Side.HasLast) return ufTranslateText(What) + ": -";
  return ufTranslateText(What) + ": " + DateToStr(Side.LastDate, ProgramSettings().FormatSettings) + "  " +
         ufHistoryPriceText(Side) + " x " + Qty(Side.LastQty) + "  " + ufTranslateText(Party) + " " +
         Side.LastParty + "  #" + Side.LastDocNo;
}

std::string TotalsText(const char* What, const TItemHistorySide& Side) {
  const TFormatSettings& fs = ProgramSettings().FormatSettings;
  return ufTranslateText(What) + ": " + ufTranslateText("MTD") + " " + FormatFloat("#,##0.00", Side.MtdAmount.ToDouble(), fs) +
         " (" + Qty(Side.MtdQty) + ")   " + ufTranslateText("YTD") + " " +
         FormatFloat("#,##0.00", Side.YtdAmount.ToDouble(), fs) + " (" + Qty(Side.YtdQty) + ")";
}

}  // namespace

// The form is made the owner of this object and frees it, so nobody else may delete it; the
// handlers set below keep a pointer to it.
TItemPages::TItemPages(TfrmInventory& Form) : TComponent(&Form), form_(Form) {
  SetName("ItemPages");
  auto page = [&](const char* Name, const char* Caption) {
    auto* sheet = new TTabSheet(&form_);
    sheet->SetName(Name);
    sheet->SetCaption(Caption);
    sheet->SetPageControl(form_.pctCust);
    return sheet;
  };
  tshQuantity = page("tshQuantity", "Quantity");
  grdQuantity = MakeControl<TStringGrid>(&form_, tshQuantity, "grdQuantity", 8, 8, 600, 300);
  grdQuantity->SetAlign(alClient);
  grdQuantity->SetColCount(7);
  grdQuantity->SetRowCount(1);
  grdQuantity->SetFixedRows(1);
  grdQuantity->SetFixedCols(0);
  const char* titles[] = {"Warehouse", "Location", "On Hand", "On SO", "Available", "On PO", "Expected"};
  for (int c = 0; c < 7; ++c) {
    grdQuantity->SetCells(c, 0, ufTranslateText(titles[c]));
    grdQuantity->SetColWidths(c, 84);
  }
  grdQuantity->SetOptions(grdQuantity->Options() + TGridOptions{goEditing});
  // Grid rows start at 1 below the titles, so ARow - 1 is the index into shownWarehouses_. A
  // change in another column is undone by filling the grid again.
  grdQuantity->OnSetEditText = [this](TComponent*, int ACol, int ARow, const std::string& Value) {
    if (filling_) return;
    if (ACol == 1) {
      upSetLocation(ARow - 1, Value);
    } else {
      upFillQuantities();  // only the location is typed here
    }
  };
  tshHistory = page("tshHistory", "History");
  int top = 12;
  for (auto [label, name] : {std::pair{&lblLastPurchase, "lblLastPurchase"}, std::pair{&lblPurchaseTotals, "lblPurchaseTotals"},
                             std::pair{&lblLastSale, "lblLastSale"}, std::pair{&lblSalesTotals, "lblSalesTotals"}}) {
    *label = MakeControl<TLabel>(&form_, tshHistory, name, 12, top, 580, 22);
    top += 32;
  }

  // Must come after the labels are made, because it copies their pointers to attach the handlers.
  upAttachInquiries();

  TPageControl* pages = form_.pctCust;
  pages->OnChanging = [this](TComponent*, bool& AllowChange) { PageChanging(AllowChange); };
  // The earlier handler is kept and run first, so the card's own reaction is done before the pages
  // read its record.
  TNotifyEvent cardChange = pages->OnChange;
  pages->OnChange = [this, cardChange](TComponent* Sender) {
    if (cardChange) cardChange(Sender);
    RecordShown();
  };
  std::function<void()> cardRecord = form_.Service().OnRecordChanged;
  form_.Service().OnRecordChanged = [this, cardRecord] {
    if (cardRecord) cardRecord();
    RecordShown();
  };
}

// An empty id stands for no item: the table is closed or empty, or a new record is still being
// entered. Callers test for it before looking anything up.
std::string TItemPages::ShownId() {
  TCTable& items = form_.Service().Table();
  if (!items.Active() || items.IsEmpty() || items.State() == dsInsert) return "";
  return items.FieldByName("INVENT_ID")->AsString();
}

// The hidden page is not refreshed; it is brought up to date when it is opened, because the page
// change ends here too.
void TItemPages::RecordShown() {
  TTabSheet* page = form_.pctCust->ActivePage();
  if (page == tshQuantity) upFillQuantities();
  if (page == tshHistory) upShowHistory();
}

void TItemPages::upFillQuantities() {
  const std::string id = ShownId();
  const std::vector<TItemQuantity> rows = id.empty() ? std::vector<TItemQuantity>{} : ufItemQuantities(id);
  // While this is set, OnSetEditText ignores what is written here; otherwise filling the grid
  // could be taken for typing.
  filling_ = true;
  shownWarehouses_.clear();
  // Entry i belongs to grid row i + 1, so the list must keep the order of the rows shown.
  for (const TItemQuantity& q : rows) shownWarehouses_.push_back(q.WhhdId);
  // At least 2 rows remain, the titles and one below them, so an item without warehouses shows a
  // blank row; that is why row 1 is cleared first. With 3 warehouses there are 4 rows.
  grdQuantity->SetRowCount(std::max<int>(2, static_cast<int>(rows.size()) + 1));
  for (int c = 0; c < 7; ++c) grdQuantity->SetCells(c, 1, "");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const TItemQuantity& q = rows[i];
    const int r = static_cast<int>(i) + 1;
    const std::string cells[] = {q.WhNo, q.Location, Qty(q.OnHand), Qty(q.OnSo), Qty(q.Avail), Qty(q.OnPo), Qty(q.ExpeOH)};
    for (int c = 0; c < 7; ++c) grdQuantity->SetCells(c, r, cells[c]);
  }
  // Without the modify right the page only shows.
  grdQuantity->SetOptions(ufHasModifyRight(form_.Service().RightsMenuName(), TRightAdd::ModifyOnly)
                              ? grdQuantity->Options() + TGridOptions{goEditing}
                              : grdQuantity->Options() - TGridOptions{goEditing});
  filling_ = false;
}

void TItemPages::upSetLocation(int Row, const std::string& Location) {
  const std::string id = ShownId();
  if (id.empty() || Row < 0 || Row >= static_cast<int>(shownWarehouses_.size())) return;
  if (!ufHasModifyRight(form_.Service().RightsMenuName(), TRightAdd::ModifyOnly)) return;
  const std::string& whhdId = shownWarehouses_[static_cast<std::size_t>(Row)];
  TCTable& items = form_.Service().Table();
  TCTable& stock = form_.Items().Warehouses();
  if (!stock.Active()) stock.Open();
  bool found = false;
  for (stock.First(); !stock.Eof() && !found; stock.Next()) {
    if (stock.FieldByName("INVENT_ID")->AsString() == id && stock.FieldByName("WHHD_ID")->AsString() == whhdId) {
      found = true;
      // Leaves the loop before Next runs, so the table stays on the matching row that Edit then
      // opens.
      break;
    }
  }
  if (found) {
    stock.Edit();
  } else {
    // The item has no row in this warehouse yet, so one is made with a new WHDT_ID from the
    // counter table and an on-hand of 0, which adds no stock.
    TCTable ids(nullptr);
    ids.SetDatabaseName(kIdDatabaseName);
    ids.SetTableName("ID.DB");
    const std::string whdtId = ufGetNextNo(ids, "WHDT_ID");
    stock.Append();
    stock.FieldByName("WHDT_ID")->SetAsString(whdtId);
    stock.FieldByName("WHHD_ID")->SetAsString(whhdId);
    stock.FieldByName("WH_NO")->SetAsString(grdQuantity->Cells(0, Row + 1));
    stock.FieldByName("INVENT_ID")->SetAsString(id);
    stock.FieldByName("PART_NO")->SetAsString(items.FieldByName("PART_NO")->AsString());
    stock.FieldByName("PART_TYPE")->SetAsString(items.FieldByName("PART_TYPE")->AsString());
    stock.FieldByName("ASSEMBLY")->SetAsString(items.FieldByName("ASSEMBLY")->AsString());
    stock.FieldByName("QTY_ONHAND")->SetAsFloat(0);
  }
  // Left in edit: the row is the item's change, posted by its save and
  // dropped by its cancel.
  stock.FieldByName("LOCATION")->SetAsString(Location.substr(0, 10));
}

void TItemPages::upShowHistory() {
  const std::string id = ShownId();
  // Nothing is computed while a new item is entered.
  const TItemHistory history = id.empty() ? TItemHistory{} : ufItemHistory(id, Date());
  lblLastPurchase->SetCaption(LastText("Last purchase", history.Purchase, "Vendor"));
  lblPurchaseTotals->SetCaption(TotalsText("Purchases", history.Purchase));
  lblLastSale->SetCaption(LastText("Last sale", history.Sales, "Customer"));
  lblSalesTotals->SetCaption(TotalsText("Sales", history.Sales));
}

// Sets the cost in the item record without posting it. Nothing happens for a part that is not an
// assembly or for a user without the modify right.
void TItemPages::upCalcAssemblyCost() {
  TCTable& items = form_.Service().Table();
  if (!items.Active() || items.IsEmpty()) return;
  if (!ufHasModifyRight(form_.Service().RightsMenuName(), TRightAdd::ModifyOnly)) return;
  if (items.FieldByName("ASSEMBLY")->AsString() != "Y") return;
  const double cost = ufAssemblyCost(items.FieldByName("INVENT_ID")->AsString());
  // An equal cost returns before Edit, so that merely leaving the page does not put the item into
  // edit.
  if (items.FieldByName("UNIT_COST")->AsFloat() == cost) return;
  if (items.State() == dsBrowse) items.Edit();
  items.FieldByName("UNIT_COST")->SetAsFloat(cost);
}

void TItemPages::PageChanging(bool& AllowChange) {
  AllowChange = true;
  // The active page is still the one being left at this point.
  if (form_.pctCust->ActivePage() == form_.tshBillOfMaterial) upCalcAssemblyCost();
}

void TItemPages::upAttachInquiries() {
  // The item's lines behind a figure: the request names the item's id and
  // part number (and, for open orders, the warehouse of the row).
  auto request = [this](const char* Kind, const char* Table) {
    TInquiryRequest r;
    r.Caller = std::string(kInquiryInventory);
    r.Kind = Kind;
    r.Table = Table;
    r.Index = "cpInveDate";
    r.Id = ShownId();
    if (!r.Id.empty()) r.Number = Trim(form_.Service().Table().FieldByName("PART_NO")->AsString());
    return r;
  };
  grdQuantity->OnDblClick = [this, request](TComponent*) {
    const int col = grdQuantity->Col(), row = grdQuantity->Row();
    // Only On SO (column 3) and On PO (column 5) open a list. The upper limit is the number of
    // warehouses shown, so the blank row of an item without any does nothing.
    if ((col != 3 && col != 5) || row < 1 || row > static_cast<int>(shownWarehouses_.size())) return;
    TInquiryRequest r = request("ORD", col == 3 ? "SODT" : "PODT");
    r.Name = grdQuantity->Cells(0, row);
    if (!r.Id.empty()) upShowInquiry(TInquiryKind::OpenOrders, r, form_.Service().RightsMenuName());
  };
  // The last document lists every line of the item; the totals the year by month.
  const std::tuple<TLabel*, TInquiryKind, const char*, const char*> figures[] = {
      {lblLastPurchase, TInquiryKind::MonthToDate, "RECEDT", "RECE_DATE"},
      {lblPurchaseTotals, TInquiryKind::YearToDate, "RECEDT", "RECE_DATE"},
      {lblLastSale, TInquiryKind::MonthToDate, "INVODT", "INVO_DATE"},
      {lblSalesTotals, TInquiryKind::YearToDate, "INVODT", "INVO_DATE"}};
  for (const auto& [label, kind, table, dateField] : figures) {
    label->SetHint(ufTranslateText("Double-click to list the documents."));
    label->SetShowHint(true);
    // Copies the loop values, since the handler runs long after the figures array is gone.
    label->OnDblClick = [this, request, kind = kind, table = table, dateField = dateField](TComponent*) {
      TInquiryRequest r = request(kind == TInquiryKind::MonthToDate ? "MTD" : "YTD", table);
      r.Year = r.Month = "0";
      if (kind == TInquiryKind::YearToDate) {
        r.DateField = dateField;
        r.AmountField = "EXT_PRICE";
      }
      if (!r.Id.empty()) upShowInquiry(kind, r, form_.Service().RightsMenuName());
    };
  }
}

TItemPages* upAttachItemPages(TfrmInventory& Form) { return new TItemPages(Form); }

}  // namespace norvik
