/*
 * Reads the company tables into plain source rows, then folds such rows into dated movement lines
 * and balance rows by item and warehouse number. ufReadStockSources does the table access and
 * ufCollectStockMovements works in memory on what it returns. Movements before the period go into
 * the previous balance, those inside it give lines and totals, and later ones are dropped.
 * Transfers in and component use touch rows other than the one being worked on, so they wait in a
 * second balance table that is merged at the end.
 */
#include "reports/inventory/stock_movements.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <utility>

#include "engine/query/dataset/program_table.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

constexpr const char* kStockCompanyDatabase = "Norvikdbase";
constexpr const char* kStockItemFilter = "( PART_TYPE = 'I' )";
constexpr std::size_t kStockRefNoSize = 10;

// A company table read from its first row to its last; closed when it goes.
class TStockSourceTable {
 public:
  // The filter is set before Open, so the first row read is already a filtered one.
  TStockSourceTable(const char* Name, const std::string& Filter = "") : table_(nullptr) {
    table_.SetDatabaseName(kStockCompanyDatabase);
    table_.SetTableName(Name);
    if (!Filter.empty()) {
      table_.SetFilter(Filter);
      table_.SetFiltered(true);
    }
    table_.Open();
  }
  // An exception leaving a destructor would end the program, so one from Close is swallowed here.
  ~TStockSourceTable() {
    try {
      table_.Close();
    } catch (...) {
      // A destructor reports nothing.
    }
  }
  TStockSourceTable(const TStockSourceTable&) = delete;
  TStockSourceTable& operator=(const TStockSourceTable&) = delete;
  TCTable& operator*() { return table_; }
  TField* Field(const char* Name) { return table_.FieldByName(Name); }

 private:
  TCTable table_;
};

// Every row of a table, with the fields looked up once.
template <typename Row>
void upReadRows(TStockSourceTable& Table, Row&& Each) {
  for ((*Table).First(); !(*Table).Eof(); (*Table).Next()) Each();
}

// Every row of the table Name (those Filter lets through, when given): Each
// is called with the fields Fields names, in their order.
template <typename Row, typename... Names>
void upReadFields(const char* Name, const std::string& Filter, Row&& Each, Names... Fields) {
  TStockSourceTable t(Name, Filter);
  // The array takes its length from the number of names, and std::apply below passes its elements
  // as separate arguments. A callback with the wrong number of parameters does not compile, but
  // names listed in the wrong order go unnoticed, because every parameter is a TField*.
  const std::array<TField*, sizeof...(Names)> fields{t.Field(Fields)...};
  upReadRows(t, [&] { std::apply(Each, fields); });
}

struct TStockHeader {
  TDateTime Date = 0;
  std::string Party;
};

// Maps each header id to its date and party. A repeated id keeps the values of the last row read.
std::unordered_map<std::string, TStockHeader> ufReadHeaders(const char* Table, const char* Key, const char* Date,
                                                           const char* Party) {
  std::unordered_map<std::string, TStockHeader> headers;
  upReadFields(
      Table, "",
      [&](TField* key, TField* date, TField* party) { headers[key->AsString()] = {date->AsDateTime(), party->AsString()}; },
      Key, Date, Party);
  return headers;
}

// Reads receiving or invoice lines, which differ only in table and field names and in the unit
// cost. HeaderKey must exist in both the line and the header table, since it joins them.
std::vector<TStockDocLine> ufReadDocLines(const char* Table, const char* HeaderTable, const char* HeaderKey,
                                          const char* HeaderDate, const char* Party, const char* DocNo,
                                          bool Invoice) {
  const auto headers = ufReadHeaders(HeaderTable, HeaderKey, HeaderDate, Party);
  std::vector<TStockDocLine> lines;
  TStockSourceTable t(Table);
  TField* headerKey = t.Field(HeaderKey);
  TField* inventId = t.Field("INVENT_ID");
  TField* whhdId = t.Field("WHHD_ID");
  TField* whNo = t.Field("WH_NO");
  TField* tranType = t.Field("TRAN_TYPE");
  TField* docNo = t.Field(DocNo);
  TField* curId = t.Field("CUR_ID");
  TField* tranDate = t.Field("TRAN_DATE");
  TField* qty = t.Field("QTY");
  TField* unitPrice = t.Field("UNIT_PRICE");
  // Only invoice lines look up UNIT_COST; for receivings the pointer stays null and the row
  // callback leaves the line's UnitCost alone.
  TField* unitCost = Invoice ? t.Field("UNIT_COST") : nullptr;
  TField* rateFr = t.Field("RATE_FR");
  TField* rateTo = t.Field("RATE_TO");
  upReadRows(t, [&] {
    TStockDocLine line;
    line.InventId = inventId->AsString();
    line.WhhdId = whhdId->AsString();
    line.WhNo = whNo->AsString();
    line.TranType = tranType->AsString();
    line.DocNo = docNo->AsString();
    line.CurId = curId->AsString();
    line.TranDate = tranDate->AsDateTime();
    line.Qty = qty->AsFloat();
    line.UnitPrice = unitPrice->AsFloat();
    if (unitCost != nullptr) line.UnitCost = unitCost->AsFloat();
    line.RateFr = rateFr->AsFloat();
    line.RateTo = rateTo->AsFloat();
    // A line whose header is not found is kept, without a header date or party being set.
    if (auto it = headers.find(headerKey->AsString()); it != headers.end()) {
      line.HeaderDate = it->second.Date;
      line.Party = it->second.Party;
    }
    lines.push_back(std::move(line));
  });
  return lines;
}

// Cuts by bytes, not characters: "ABCDEFGHIJKL" becomes "ABCDEFGHIJ", while a shorter value is
// returned unchanged.
std::string ufCutRefNo(std::string Value) {
  if (Value.size() > kStockRefNoSize) Value.resize(kStockRefNoSize);
  return Value;
}

// Drops the time of day, so 45000.75 and 45000.0 count as the same day.
double ufDay(TDateTime Value) { return std::floor(Value); }

// Where a movement falls.
enum class TStockWhen { Before, Inside, After };

// Both ends of the period belong to it, and whole days are compared: with a ToDate of 45010.0, a
// movement at 45010.9 is still Inside and one at 45011.0 is After.
TStockWhen ufWhen(TDateTime Date, const TStockPeriod& Period) {
  const double day = ufDay(Date);
  if (day < ufDay(Period.FromDate)) return TStockWhen::Before;
  if (day <= ufDay(Period.ToDate)) return TStockWhen::Inside;
  return TStockWhen::After;
}

using TStockKey = std::pair<std::string, std::string>;  // (INVENT_ID, WHHD_ID)

// Keys with equal hashes are still told apart by the pair's own comparison, so a collision costs
// time but does not mix two warehouses.
struct TStockKeyHash {
  std::size_t operator()(const TStockKey& Key) const {
    return std::hash<std::string>()(Key.first) * 31 + std::hash<std::string>()(Key.second);
  }
};

// The index holds pointers into Rows, so Rows must outlive it and must not grow or be reordered
// meanwhile. Rows of one key keep their source order.
template <typename Row>
std::unordered_map<TStockKey, std::vector<const Row*>, TStockKeyHash> ufByItemWarehouse(const std::vector<Row>& Rows) {
  std::unordered_map<TStockKey, std::vector<const Row*>, TStockKeyHash> index;
  for (const Row& row : Rows) index[{row.InventId, row.WhhdId}].push_back(&row);
  return index;
}

// The balance rows by (INVENT_ID, WH_NO) while they are filled.
class TStockBalanceTable {
 public:
  // Returns the row for the key and creates it on first use. WhhdId and Assembly count only at
  // that moment; a later call with the same key ignores them, so whoever places a row first
  // decides both. The reference stays valid while other rows are added, because a std::map does
  // not move its elements.
  TStockBalance& Row(const std::string& InventId, const std::string& WhNo, const std::string& WhhdId, bool Assembly) {
    auto [it, added] = rows_.try_emplace({InventId, WhNo});
    if (added) {
      it->second.InventId = InventId;
      it->second.WhNo = WhNo;
      it->second.WhhdId = WhhdId;
      it->second.Assembly = Assembly;
    }
    return it->second;
  }
  // Moves the rows out in key order, by INVENT_ID and then WH_NO. The table is left with emptied
  // rows, so it is called once, when filling is done.
  std::vector<TStockBalance> Take() {
    std::vector<TStockBalance> rows;
    rows.reserve(rows_.size());
    for (auto& [key, row] : rows_) rows.push_back(std::move(row));
    return rows;
  }

 private:
  std::map<std::pair<std::string, std::string>, TStockBalance> rows_;
};

}  // namespace

// Chooses the date that decides whether a receiving, invoice or adjustment falls in the period.
// Builds have just one date and do not pass through here.
TDateTime ufMovementDate(TDateTime TranDate, TDateTime Header, const TStockPeriod& Period) {
  return Period.HeaderDates ? Header : TranDate;
}

// Turns a quantity into a signed one: 3 on a "BUILD" counts as 3 and on an "UNBUILD" as -3. Any
// other type gives 0, so such a row changes no balance.
double ufBuildSign(const std::string& TranType) {
  if (TranType == "BUILD") return 1;
  if (TranType == "UNBUILD") return -1;
  return 0;
}

// A binary search that works only while Balances is sorted by (InventId, WhNo), the order in which
// ufCollectStockMovements leaves it. The pointer is good until Balances changes.
const TStockBalance* TStockMovements::Find(const std::string& InventId, const std::string& WhNo) const {
  auto it = std::lower_bound(Balances.begin(), Balances.end(), std::make_pair(InventId, WhNo),
                             [](const TStockBalance& Row, const std::pair<std::string, std::string>& Key) {
                               return std::tie(Row.InventId, Row.WhNo) < std::tie(Key.first, Key.second);
                             });
  // lower_bound returns the first row not below the key, which may belong to another item or
  // warehouse, hence the check for equality.
  if (it == Balances.end() || it->InventId != InventId || it->WhNo != WhNo) return nullptr;
  return &*it;
}

TStockSources ufReadStockSources(const std::string& ItemCriteria) {
  TStockSources sources;
  // The parentheses keep an "or" in the criteria from widening the stock-item filter.
  const std::string itemFilter = ItemCriteria.empty()
                                     ? std::string(kStockItemFilter)
                                     : "(" + std::string(kStockItemFilter) + ") and (" + ItemCriteria + ")";
  upReadFields(
      "INVENTOR.DB", itemFilter,
      [&](TField* inventId, TField* partNo, TField* partDesc, TField* unitMeas, TField* vendId, TField* assembly) {
        sources.Items.push_back({inventId->AsString(), partNo->AsString(), partDesc->AsString(), unitMeas->AsString(),
                                 vendId->AsString(), assembly->AsString() == "Y"});
      },
      "INVENT_ID", "PART_NO", "PART_DESC", "UNIT_MEAS", "VEND_ID", "ASSEMBLY");
  // Items are sorted by number here, so lines are later collected in that order; items with equal
  // numbers stay in table order.
  std::stable_sort(sources.Items.begin(), sources.Items.end(),
                   [](const TStockItem& A, const TStockItem& B) { return A.PartNo < B.PartNo; });
  upReadFields(
      "WHDT.DB", "",
      [&](TField* inventId, TField* whhdId, TField* whNo) {
        sources.Warehouses[inventId->AsString()].push_back({whhdId->AsString(), whNo->AsString()});
      },
      "INVENT_ID", "WHHD_ID", "WH_NO");
  sources.Receivings =
      ufReadDocLines("RECEDT.DB", "RECEHD.DB", "RECEHD_ID", "RECE_DATE", "VEND_NAME", "RECE_NO", false);
  sources.Invoices = ufReadDocLines("INVODT.DB", "INVOHD.DB", "INVOHD_ID", "INVO_DATE", "CUST_NAME", "INVO_NO", true);
  upReadFields(
      "ADJUST.DB", "",
      [&](TField* adjId, TField* inventId, TField* tranType, TField* whhdId, TField* whNo, TField* toWhhdId,
          TField* toWhNo, TField* tranDate, TField* adjDate, TField* qty, TField* partCost, TField* unitPrice) {
        sources.Adjustments.push_back({adjId->AsString(), inventId->AsString(), tranType->AsString(),
                                       whhdId->AsString(), whNo->AsString(), toWhhdId->AsString(), toWhNo->AsString(),
                                       tranDate->AsDateTime(), adjDate->AsDateTime(), qty->AsFloat(),
                                       partCost->AsFloat(), unitPrice->AsFloat()});
      },
      "ADJ_ID", "INVENT_ID", "TRAN_TYPE", "WHHD_ID", "WH_NO", "TO_WHHD_ID", "TO_WH_NO", "TRAN_DATE", "ADJ_DATE",
      "QTY_ADJ", "PART_COST", "UNIT_PRICE");
  upReadFields(
      "BUILDHD.DB", "",
      [&](TField* inventId, TField* tranType, TField* whhdId, TField* whNo, TField* refNo, TField* tranDate,
          TField* qty, TField* partCost) {
        sources.Builds.push_back({inventId->AsString(), tranType->AsString(), whhdId->AsString(), whNo->AsString(),
                                  refNo->AsString(), tranDate->AsDateTime(), qty->AsFloat(), partCost->AsFloat()});
      },
      "INVENT_ID", "TRAN_TYPE", "WHHD_ID", "WH_NO", "REF_NO", "TRAN_DATE", "QTY_BUILD", "PART_COST");
  upReadFields(
      "ASMDT.DB", "",
      [&](TField* linkId, TField* inventId, TField* partNo, TField* qty) {
        // Bills are keyed by LINK_ID, and the collector looks them up with the assembly's
        // INVENT_ID.
        sources.Bills[linkId->AsString()].push_back({inventId->AsString(), partNo->AsString(), qty->AsFloat()});
      },
      "LINK_ID", "INVENT_ID", "PART_NO", "QTY");
  upReadFields(
      "WHHD.DB", "",
      [&](TField* whhdId, TField* whDesc) { sources.WarehouseNames[whhdId->AsString()] = whDesc->AsString(); },
      "WHHD_ID", "WH_DESC");
  upReadFields(
      "VENDOR.DB", "",
      [&](TField* vendId, TField* vendNo, TField* vendName) {
        sources.VendorNames[vendId->AsString()] = vendName->AsString();
        sources.VendorNumbers[vendId->AsString()] = vendNo->AsString();
      },
      "VEND_ID", "VEND_NO", "VEND_NAME");
  return sources;
}

// Walks items, then their warehouse rows, then the movements indexed under that item and warehouse
// id. A movement is therefore reached only when its item is in Items and has a row for that
// warehouse. Lines are left in the order of this walk, not sorted by date.
TStockMovements ufCollectStockMovements(const TStockSources& Sources, const TStockPeriod& Period) {
  const auto receivings = ufByItemWarehouse(Sources.Receivings);
  const auto invoices = ufByItemWarehouse(Sources.Invoices);
  const auto adjustments = ufByItemWarehouse(Sources.Adjustments);
  const auto builds = ufByItemWarehouse(Sources.Builds);
  // Shared empty lists let the references below bind to something when an item has no warehouses
  // or no bill, without copying the vectors that do exist.
  static const std::vector<TStockWarehouseRow> kNoWarehouses;
  static const std::vector<TStockComponent> kNoComponents;

  TStockMovements result;
  TStockBalanceTable balances;
  // Transfers into other warehouses, merged once every source row is in.
  TStockBalanceTable held;

  for (const TStockItem& item : Sources.Items) {
    auto whIt = Sources.Warehouses.find(item.InventId);
    const auto& warehouses = whIt == Sources.Warehouses.end() ? kNoWarehouses : whIt->second;
    auto billIt = Sources.Bills.find(item.InventId);
    const auto& bill = billIt == Sources.Bills.end() ? kNoComponents : billIt->second;
    for (const TStockWarehouseRow& wh : warehouses) {
      // The row is created before any movement is looked at, so a warehouse without movements
      // still gets a balance of zeros.
      TStockBalance& row = balances.Row(item.InventId, wh.WhNo, wh.WhhdId, item.Assembly);
      const TStockKey key{item.InventId, wh.WhhdId};
      // Fills in what the lines of this item and warehouse share; the caller adds quantities,
      // costs and reference.
      auto newLine = [&](TStockLineKind Kind, TDateTime Date) {
        TStockLine line;
        line.Kind = Kind;
        line.InventId = item.InventId;
        line.PartNo = item.PartNo;
        line.PartDesc = item.PartDesc;
        line.UnitMeas = item.UnitMeas;
        line.WhhdId = wh.WhhdId;
        line.WhNo = wh.WhNo;
        line.Date = Date;
        return line;
      };

      // Receivings bring stock in at their price; invoices take it out at
      // their cost and price.
      auto docLines = [&](const auto& Index, bool Invoice) {
        auto it = Index.find(key);
        if (it == Index.end()) return;
        for (const TStockDocLine* r : it->second) {
          const TStockWhen when = ufWhen(ufMovementDate(r->TranDate, r->HeaderDate, Period), Period);
          // A receiving of 5 and an invoice of 3 dated before the period leave a previous balance
          // of 2.
          if (when == TStockWhen::Before) row.PrevBal += Invoice ? -r->Qty : r->Qty;
          if (when != TStockWhen::Inside) continue;
          (Invoice ? row.Out : row.In) += r->Qty;
          // The line carries the header's date, whichever date the period test used.
          TStockLine line = newLine(Invoice ? TStockLineKind::Invoice : TStockLineKind::Receiving, r->HeaderDate);
          (Invoice ? line.Out : line.In) = r->Qty;
          line.Company = r->Party;
          line.RefNo = ufCutRefNo(r->DocNo);
          line.UCost = Invoice ? r->UnitCost : r->UnitPrice;
          if (Invoice) line.UPrice = r->UnitPrice;
          result.Lines.push_back(std::move(line));
        }
      };
      docLines(receivings, false);
      docLines(invoices, true);
      if (auto it = adjustments.find(key); it != adjustments.end()) {
        for (const TStockAdjustment* a : it->second) {
          const TStockWhen when = ufWhen(ufMovementDate(a->TranDate, a->AdjDate, Period), Period);
          if (when == TStockWhen::After) continue;
          const bool transfer = a->TranType == "TRANSFER";
          // A transfer of 4 counts as -4 in this warehouse and as +4 in the one it goes to, so the
          // item's total over both is unchanged.
          const double own = transfer ? -a->Qty : a->Qty;
          if (when == TStockWhen::Before) {
            row.PrevBal += own;
            // The receiving side goes into held, because the destination may be a warehouse whose
            // own row has not been placed yet.
            if (transfer) held.Row(item.InventId, a->ToWhNo, a->ToWhhdId, item.Assembly).PrevBal += a->Qty;
            continue;
          }
          row.Adj += own;
          TStockLine line = newLine(transfer ? TStockLineKind::TransferFrom : TStockLineKind::Adjustment, a->AdjDate);
          line.Adj = own;
          line.UCost = a->PartCost;
          // Pushed as a copy, since a transfer reuses the same line below for its destination.
          result.Lines.push_back(line);
          if (transfer) {
            held.Row(item.InventId, a->ToWhNo, a->ToWhhdId, item.Assembly).Adj += a->Qty;
            line.Kind = TStockLineKind::TransferTo;
            line.WhhdId = a->ToWhhdId;
            line.WhNo = a->ToWhNo;
            line.Adj = a->Qty;
            result.Lines.push_back(std::move(line));
          }
        }
      }
      // Builds are booked on assemblies only, so other items are finished with this warehouse
      // here.
      if (!item.Assembly) continue;
      if (auto it = builds.find(key); it != builds.end()) {
        for (const TStockBuild* b : it->second) {
          const TStockWhen when = ufWhen(b->TranDate, Period);
          if (when == TStockWhen::After) continue;
          // An "UNBUILD" of 2 gives -2, and every product with it below changes sign too: the
          // assembly goes down and its components come back.
          const double built = b->QtyBuild * ufBuildSign(b->TranType);
          // Components are consumed where the build is, whether or not they
          // have a warehouse row there.
          for (const TStockComponent& c : bill) {
            // The flag passed is provisional, as a component may itself be an assembly; the merge
            // at the end looks up the item's real flag.
            TStockBalance& part = held.Row(c.InventId, wh.WhNo, wh.WhhdId, false);
            if (when == TStockWhen::Before) {
              part.PrevBal -= c.Qty * built;
            } else {
              // Use by a build is held as a positive Asm: building 2 with 3 pieces each adds 6.
              // Before the period the same 6 is taken off PrevBal directly.
              part.Asm += c.Qty * built;
            }
          }
          if (when == TStockWhen::Before) {
            row.PrevBal += built;
            continue;
          }
          row.Asm += built;
          TStockLine line = newLine(TStockLineKind::Build, b->TranDate);
          line.Asm = built;
          line.RefNo = ufCutRefNo(b->RefNo);
          line.UCost = b->PartCost;
          result.Lines.push_back(std::move(line));
          for (const TStockComponent& c : bill) {
            TStockLine part;
            part.Kind = TStockLineKind::Component;
            part.InventId = c.InventId;
            part.PartNo = c.PartNo;
            part.WhhdId = wh.WhhdId;
            part.WhNo = wh.WhNo;
            part.Date = b->TranDate;
            // Positive when the component is used up. The stock card subtracts Asm on component
            // lines, so the sign must not be turned here.
            part.Asm = c.Qty * built;
            part.RefNo = ufCutRefNo(b->RefNo);
            result.Lines.push_back(std::move(part));
          }
        }
      }
    }
  }

  std::unordered_map<std::string, bool> assemblies;
  for (const TStockItem& item : Sources.Items) assemblies.emplace(item.InventId, item.Assembly);
  // Adds the held amounts to the rows they belong to and creates a row where the item had none in
  // that warehouse. A component that is not among Items falls back on the flag it was held with.
  for (TStockBalance& h : held.Take()) {
    // A row first placed by a component line takes its item's own flag.
    auto flag = assemblies.find(h.InventId);
    TStockBalance& row =
        balances.Row(h.InventId, h.WhNo, h.WhhdId, flag != assemblies.end() ? flag->second : h.Assembly);
    row.PrevBal += h.PrevBal;
    row.Adj += h.Adj;
    // Held Asm is only ever consumption by builds of another assembly.
    row.Asm += row.Assembly ? -h.Asm : h.Asm;
  }
  result.Balances = balances.Take();
  return result;
}

}  // namespace norvik
