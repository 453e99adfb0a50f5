/*
 * Reads stock, order, bill of material and document tables to work out an item's figures, and
 * writes nothing. The routines that read tables open their own through TScopedTable, so they share
 * no cursor and can be called in any order. A missing table yields zeros or an empty result
 * instead of an error. ufHistoryPriceText works on a side that ufItemHistory has filled.
 */
#include "inventory/item_figures.h"

#include <algorithm>
#include <cmath>

#include "common/money.h"
#include "common/program_settings.h"
#include "common/text_helpers.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

constexpr const char* kCompanyDatabase = "Norvikdbase";

// A company table opened for one routine; closed when it goes.
class TScopedTable {
 public:
  // A missing table is left unopened, so callers test Exists() before they use the cursor.
  TScopedTable(const char* Name, const char* Index) : table_(nullptr) {
    table_.SetDatabaseName(kCompanyDatabase);
    table_.SetTableName(Name);
    exists_ = table_.Exists();
    if (!exists_) return;
    table_.SetIndexName(Index);
    table_.Open();
  }
  ~TScopedTable() {
    // An exception that left the destructor would end the program.
    try {
      table_.Close();
    } catch (...) {
      // A destructor reports nothing.
    }
  }
  TScopedTable(const TScopedTable&) = delete;
  TScopedTable& operator=(const TScopedTable&) = delete;
  bool Exists() const { return exists_; }
  TCTable* operator->() { return &table_; }
  TCTable& operator*() { return table_; }

 private:
  TCTable table_;
  bool exists_ = false;
};

std::string Text(TCTable& Table, const char* Name) { return Table.FieldByName(Name)->AsString(); }
double Number(TCTable& Table, const char* Name) { return Table.FieldByName(Name)->AsFloat(); }

// Fixed point with four decimals, each addition rounded.
double Add4(double Sum, double Value) { return ufRoundTo(4, Sum + Value); }

// The open quantity of the order lines of (item, warehouse) of one kind.
double OpenOnOrders(const char* TableName, const char* Kind, const char* DoneField, const std::string& InventId,
                    const std::string& WhhdId) {
  TScopedTable lines(TableName, "cpWH_PART_ID");
  if (!lines.Exists()) return 0;
  // Equal lower and upper bounds keep just the rows of this item in this warehouse.
  lines->SetRange({Variant(InventId), Variant(WhhdId)}, {Variant(InventId), Variant(WhhdId)});
  double sum = 0;
  for (lines->First(); !lines->Eof(); lines->Next()) {
    if (Trim(Text(*lines, "TRAN_TYPE")) != Kind) continue;
    // Of 10 ordered, 4 done and 1 cancelled, 5 are open.
    const double open = Number(*lines, "QTY") - Number(*lines, DoneField) - Number(*lines, "QTY_CANCEL");
    // An over-shipped or over-received line has nothing open.
    sum = Add4(sum, std::max(0.0, open));
  }
  return sum;
}

// HeaderKey names a column that line and header table both have. The members are all of one type
// and filled by position, so a swapped pair in ufItemHistory would still compile.
struct THistorySource {
  const char* LineTable;
  const char* DateField;
  const char* HeaderTable;
  const char* HeaderKey;
  const char* HeaderNo;
  const char* HeaderParty;
};

// Relies on "cpInveDate" giving the item's newest line first: the first row supplies the Last
// fields, and the walk stops at the first older year. Without lines Side keeps its defaults.
void FillSide(const THistorySource& Source, const std::string& InventId, TDateTime Today, TItemHistorySide& Side) {
  TScopedTable lines(Source.LineTable, "cpInveDate");
  if (!lines.Exists()) return;
  lines->SetRange({Variant(InventId)}, {Variant(InventId)});
  lines->First();
  if (lines->Eof()) return;
  Side.HasLast = true;
  Side.LastPrice = Number(*lines, "UNIT_PRICE");
  Side.LastQty = Number(*lines, "QTY");
  Side.LastCurrency = Text(*lines, "CUR_ID");
  Side.LastDate = lines->FieldByName(Source.DateField)->AsDateTime();
  {
    // If the header is not found, document number and party stay empty while price, quantity and
    // date are kept.
    TScopedTable header(Source.HeaderTable, "");
    if (header.Exists() && header->Locate(Source.HeaderKey, Variant(Text(*lines, Source.HeaderKey)), {})) {
      Side.LastDocNo = Text(*header, Source.HeaderNo);
      Side.LastParty = Text(*header, Source.HeaderParty);
    }
  }
  int year = 0, month = 0, day = 0;
  DecodeDate(Today, year, month, day);
  double mtd = 0, ytd = 0;
  // Starts on the row already current, so the last document line counts in the totals too.
  for (; !lines->Eof(); lines->Next()) {
    int y = 0, m = 0, d = 0;
    DecodeDate(lines->FieldByName(Source.DateField)->AsDateTime(), y, m, d);
    if (y < year) break;
    if (y > year) continue;
    const double rateFr = Number(*lines, "RATE_FR");
    const double rateTo = Number(*lines, "RATE_TO");
    // RATE_FR 3 over RATE_TO 2 gives 1.5, so an EXT_PRICE of 200 counts as 300. A rate of zero on
    // either side, or a quotient that is not finite, counts as 1.
    const double rate = rateTo != 0 && std::isfinite(rateFr / rateTo) && rateFr != 0 ? rateFr / rateTo : 1;
    const double amount = Number(*lines, "EXT_PRICE") * rate;
    ytd = Add4(ytd, amount);
    Side.YtdQty = Add4(Side.YtdQty, Number(*lines, "QTY"));
    // Days are not compared: with Today on 10 March, a line of 20 March counts in month and year,
    // one of May in the year alone.
    if (m == month) {
      mtd = Add4(mtd, amount);
      Side.MtdQty = Add4(Side.MtdQty, Number(*lines, "QTY"));
    }
  }
  Side.MtdAmount = Currency::FromDouble(mtd);
  Side.YtdAmount = Currency::FromDouble(ytd);
}

}  // namespace

std::vector<TItemQuantity> ufItemQuantities(const std::string& InventId) {
  std::vector<TItemQuantity> rows;
  TScopedTable warehouses("WHHD.DB", "byWH_NO");
  TScopedTable stock("WHDT.DB", "cpWH_PART_ID");
  // Without the warehouse table there are no rows; without the stock table the rows come with
  // nothing on hand.
  if (!warehouses.Exists()) return rows;
  for (warehouses->First(); !warehouses->Eof(); warehouses->Next()) {
    TItemQuantity row;
    row.WhNo = Text(*warehouses, "WH_NO");
    row.WhhdId = Text(*warehouses, "WHHD_ID");
    if (stock.Exists() && stock->FindKey({Variant(InventId), Variant(row.WhhdId)})) {
      row.OnHand = ufRoundTo(4, Number(*stock, "QTY_ONHAND"));
      row.Location = Text(*stock, "LOCATION");
    }
    row.OnSo = OpenOnOrders("SODT.DB", "SO", "QTY_SHIP", InventId, row.WhhdId);
    row.OnPo = OpenOnOrders("PODT.DB", "PO", "QTY_RECE", InventId, row.WhhdId);
    // Avail may go below zero: 20 on hand, 25 on sales orders and 10 on purchase orders give -5
    // available and 5 expected.
    row.Avail = Add4(row.OnHand, -row.OnSo);
    row.ExpeOH = Add4(row.Avail, row.OnPo);
    rows.push_back(row);
  }
  return rows;
}

double ufAssemblyCost(const std::string& AssemblyId) {
  TScopedTable bill("ASMDT.DB", "LINK_ID");
  TScopedTable items("INVENTOR.DB", "");
  if (!bill.Exists() || !items.Exists()) return 0;
  bill->SetRange({Variant(AssemblyId)}, {Variant(AssemblyId)});
  double sum = 0;
  for (bill->First(); !bill->Eof(); bill->Next()) {
    // A component without an item record adds nothing. Components count at their own UNIT_COST;
    // their bills are not followed further down.
    if (!items->FindKey({Variant(Text(*bill, "INVENT_ID"))})) continue;
    sum += Number(*items, "UNIT_COST") * Number(*bill, "QTY");
  }
  // Rounded once at the end, so small component costs are not lost line by line.
  return ufRoundTo(ufMoneyDecimals(TMoneyKind::UnitPrice), sum);
}

TItemHistory ufItemHistory(const std::string& InventId, TDateTime Today) {
  TItemHistory history;
  FillSide({"RECEDT.DB", "RECE_DATE", "RECEHD.DB", "RECEHD_ID", "RECE_NO", "VEND_NAME"}, InventId, Today,
           history.Purchase);
  FillSide({"INVODT.DB", "INVO_DATE", "INVOHD.DB", "INVOHD_ID", "INVO_NO", "CUST_NAME"}, InventId, Today,
           history.Sales);
  return history;
}

std::string ufHistoryPriceText(const TItemHistorySide& Side) {
  if (!Side.HasLast) return "";
  const int decimals = ufMoneyDecimals(TMoneyKind::UnitPrice);
  // Two decimals give the mask "0.00", none gives "0".
  const std::string mask = decimals > 0 ? "0." + std::string(static_cast<std::size_t>(decimals), '0') : "0";
  const std::string price = FormatFloat(mask, Side.LastPrice, ProgramSettings().FormatSettings);
  const std::string currency = Trim(Side.LastCurrency);
  // Compared trimmed and without regard to case. With USD as home currency, a last price of 12.5
  // in EUR shows as "EUR 12.50" at two decimals and a decimal point.
  if (!currency.empty() && !SameText(currency, Trim(ProgramSettings().gHomeCurrency))) return currency + " " + price;
  return price;
}

}  // namespace norvik
