/*
 * Works out the status detail and the return schedule for goods borrowed or lent, and supplies the
 * return detail's query text. A side picks one set of table and field names, so the same code
 * serves borrowing and lending. For the status, headers and stock items are read into memory
 * first; document, return and conversion lines are then matched against them and split by date
 * into previous balances and period lines. The sorted result is what the grouping step needs,
 * since it starts a new group whenever the item or warehouse changes. The schedule instead relies
 * on the quantities stored on the document line itself.
 */
#include "reports/orders/lending_balances.h"

#include <algorithm>
#include <functional>
#include <set>
#include <tuple>

#include "platform/data/field.h"
#include "reports/orders/company_rows.h"

namespace norvik {

namespace {

// The tables and fields that differ between the two sides.
struct TLendingTables {
  const char* DocLines;
  const char* DocHeaders;
  const char* DocHeaderKey;
  const char* DocLineKey;
  const char* DocDate;
  const char* DocNo;
  const char* Party;
  const char* DocTranType;
  // Returned quantity as the document line stores it. The schedule reads it; the status adds up
  // the return lines instead.
  const char* ReturnedField;
  const char* StaffField;
  const char* ReturnLines;
  const char* ReturnHeaders;
  const char* ConvertLines;
  const char* ConvertHeaders;
  // The return and the conversion tables share the three Back names, so one reading routine can
  // walk both.
  const char* BackHeaderKey;
  const char* BackDate;
  const char* BackNo;
  const char* Imported;
};

// The values are positional and all of one type: a swapped pair would still compile and read the
// wrong field, so keep both constants in the order of the struct.
constexpr TLendingTables kBorrowing{
    "PODTLB.DB", "POHDLB.DB", "POHD_ID",   "PODT_ID",   "PO_DATE",     "PO_NO",
    "VEND_NAME", "BORROW",    "QTY_RECE",  "PURC_ID",   "RECEDTLB.DB", "RECEHDLB.DB",
    "RECEDT.DB", "RECEHD.DB", "RECEHD_ID", "RECE_DATE", "RECE_NO",     "BO"};
constexpr TLendingTables kLending{
    "SODTLB.DB", "SOHDLB.DB", "SOHD_ID",   "SODT_ID",   "SO_DATE",     "SO_NO",
    "CUST_NAME", "LEND",      "QTY_SHIP",  "SALE_ID",   "INVODTLB.DB", "INVOHDLB.DB",
    "INVODT.DB", "INVOHD.DB", "INVOHD_ID", "INVO_DATE", "INVO_NO",     "LE"};

const TLendingTables& LendingTablesOf(TLendingSide Side) {
  return Side == TLendingSide::Borrowing ? kBorrowing : kLending;
}

// Asks for no index, so the rows come in no promised order; callers that need an order sort their
// result.
void ForEachLendingRow(const char* Table, const std::string& Filter,
                       const std::function<void(TDataSet&)>& Visit) {
  upForEachCompanyRow({Table, {}, Filter}, Visit);
}

std::string LendingText(TDataSet& Row, const char* Field) {
  return ufRowText(Row, Field);
}
double LendingQty(TDataSet& Row, const char* Field) {
  return ufRowFloat(Row, Field);
}

struct TLendingHeader {
  TDateTime Date = 0;
  std::string No;
  std::string Party;
  bool HasExpectDate = false;
  TDateTime ExpectDate = 0;
  std::string StaffId;
};

// Maps a header table by its key so that lines can be joined in memory. Staff doubles as a switch:
// when it is null, EXPECT_DATE is not touched either and those members keep their defaults. If a
// key occurs twice, emplace keeps the first row.
std::map<std::string, TLendingHeader> ReadLendingHeaders(const char* Table, const char* Key,
                                                         const char* Date, const char* No,
                                                         const char* Party, const char* Staff) {
  std::map<std::string, TLendingHeader> headers;
  ForEachLendingRow(Table, {}, [&](TDataSet& Row) {
    TLendingHeader header;
    header.Date = ufRowDate(Row, Date);
    header.No = LendingText(Row, No);
    header.Party = LendingText(Row, Party);
    if (Staff != nullptr) {
      header.HasExpectDate = !Row.FieldByName("EXPECT_DATE")->IsNull();
      header.ExpectDate = ufRowDate(Row, "EXPECT_DATE");
      header.StaffId = LendingText(Row, Staff);
    }
    headers.emplace(LendingText(Row, Key), header);
  });
  return headers;
}

// The ids of the stock items; the status skips a line whose item is not among them.
std::set<std::string> ReadStockItems() {
  std::set<std::string> items;
  ForEachLendingRow("INVENTOR.DB", "( PART_TYPE = 'I' )",
                    [&](TDataSet& Row) { items.insert(LendingText(Row, "INVENT_ID")); });
  return items;
}

void ReadLendingItem(TDataSet& Row, TLendingLineItem& Item) {
  Item.InventId = LendingText(Row, "INVENT_ID");
  Item.PartNo = LendingText(Row, "PART_NO");
  Item.PartDesc = LendingText(Row, "PART_DESC");
  Item.UnitMeas = LendingText(Row, "UNIT_MEAS");
  Item.WhhdId = LendingText(Row, "WHHD_ID");
  Item.WhNo = LendingText(Row, "WH_NO");
}

TLendingStatusLine LendingLineOf(TDataSet& Row) {
  TLendingStatusLine line;
  ReadLendingItem(Row, line);
  line.DocType = LendingText(Row, "TRAN_TYPE");
  return line;
}

}  // namespace

// The result may be negative, and the status depends on that: a return line has Qty 0 and Returned
// 4, giving -4, which lowers the running balance. A document line of 10 with 1 cancelled gives 9.
double ufNotReturned(double Qty, double Returned, double Cancelled, double Converted) {
  return Qty - Returned - Cancelled - Converted;
}

TLendingStatus ufLendingStatus(TLendingSide Side, TDateTime From, TDateTime To, const std::string& Criteria) {
  const TLendingTables& t = LendingTablesOf(Side);
  const std::set<std::string> items = ReadStockItems();
  TLendingStatus status;
  // Qty is signed: document lines add to the balance, returns and conversions take off. The
  // warehouse id is stored when the key is first met; later lines change the balance alone.
  const auto addPrevious = [&](const TLendingStatusLine& Line, double Qty) {
    auto [it, added] = status.Previous.try_emplace({Line.InventId, Line.WhNo});
    if (added) it->second.WhhdId = Line.WhhdId;
    it->second.Balance += Qty;
  };

  const auto docHeaders =
      ReadLendingHeaders(t.DocHeaders, t.DocHeaderKey, t.DocDate, t.DocNo, t.Party, nullptr);
  // The criteria choose the period's lines; what was out before the period
  // counts whatever they say. Without criteria one walk serves both.
  const auto walks = [&](const char* Table, const std::function<void(TDataSet&, bool, bool)>& Visit) {
    if (Criteria.empty()) {
      ForEachLendingRow(Table, {}, [&](TDataSet& Row) { Visit(Row, true, true); });
      return;
    }
    // With criteria the table is walked twice, the first walk feeding just the previous balances
    // and the second just the period. The two flags are never both true here, so a line that
    // appears in both walks is counted once.
    ForEachLendingRow(Table, {}, [&](TDataSet& Row) { Visit(Row, true, false); });
    ForEachLendingRow(Table, Criteria, [&](TDataSet& Row) { Visit(Row, false, true); });
  };
  walks(t.DocLines, [&](TDataSet& Row, bool Previous, bool Period) {
    TLendingStatusLine line = LendingLineOf(Row);
    if (items.count(line.InventId) == 0) return;
    const auto header = docHeaders.find(LendingText(Row, t.DocHeaderKey));
    // A document line takes its date from the header, so without one it cannot be placed before or
    // inside the period and is left out.
    if (header == docHeaders.end()) return;
    line.Date = header->second.Date;
    line.Qty = LendingQty(Row, "QTY");
    line.Cancelled = LendingQty(Row, "QTY_CANCEL");
    // From itself belongs to the period: with From 100, a line dated 99 goes into the previous
    // balance and one dated 100 is listed.
    if (line.Date < From) {
      // The previous balance is a single figure, so the cancelled part comes off at once: 10 with
      // 2 cancelled adds 8.
      if (Previous) addPrevious(line, line.Qty - line.Cancelled);
    } else if (line.Date <= To && Period) {
      line.DocNo = LendingText(Row, t.DocNo);
      line.Party = header->second.Party;
      status.Lines.push_back(std::move(line));
    }
  });

  // Returns and conversions count only when they name their document line and
  // come from this side.
  const auto readBack = [&](const char* Lines, const char* Headers, bool Conversion) {
    // These headers supply the party name alone; the date and number are taken from the line.
    const auto headers =
        ReadLendingHeaders(Headers, t.BackHeaderKey, t.BackDate, t.BackNo, t.Party, nullptr);
    walks(Lines, [&](TDataSet& Row, bool Previous, bool Period) {
      if (LendingText(Row, t.DocLineKey).empty() || LendingText(Row, "IMPORTED") != t.Imported)
        return;
      TLendingStatusLine line = LendingLineOf(Row);
      if (items.count(line.InventId) == 0) return;
      line.Date = ufRowDate(Row, t.BackDate);
      const double qty = LendingQty(Row, "QTY");
      if (line.Date < From) {
        // Goods that came back before the period lower what was out: a balance of 8 and a return
        // of 3 leave 5.
        if (Previous) addPrevious(line, -qty);
        return;
      }
      if (line.Date > To || !Period) return;
      line.DocNo = LendingText(Row, t.BackNo);
      const auto header = headers.find(LendingText(Row, t.BackHeaderKey));
      // Without a header the party stays blank, but the line is still listed and its quantity
      // still counts.
      if (header != headers.end()) line.Party = header->second.Party;
      (Conversion ? line.Converted : line.Returned) = qty;
      status.Lines.push_back(std::move(line));
    });
  };
  readBack(t.ReturnLines, t.ReturnHeaders, false);
  readBack(t.ConvertLines, t.ConvertHeaders, true);

  // InventId follows PartNo so that two items sharing a part number do not interleave, which would
  // split their groups. The sort is stable and document lines were added first, then returns, then
  // conversions, so on one date a loan stands before its return and the running balance rises
  // before it falls.
  std::stable_sort(status.Lines.begin(), status.Lines.end(),
                   [](const TLendingStatusLine& A, const TLendingStatusLine& B) {
                     return std::tie(A.PartNo, A.InventId, A.WhNo, A.Date) <
                            std::tie(B.PartNo, B.InventId, B.WhNo, B.Date);
                   });
  return status;
}

// Compares each line with the last group only, so the lines must come sorted as ufLendingStatus
// leaves them; otherwise an item or warehouse would be opened twice. With a previous balance of 5,
// a loan of 10 and a return of 4, the rows show 15 and 11, and the warehouse closes at 11.
std::vector<TLendingItemGroup> ufLendingStatusGroups(const TLendingStatus& Status) {
  std::vector<TLendingItemGroup> groups;
  for (const TLendingStatusLine& line : Status.Lines) {
    if (groups.empty() || groups.back().InventId != line.InventId) {
      TLendingItemGroup item;
      item.InventId = line.InventId;
      item.PartNo = line.PartNo;
      item.PartDesc = line.PartDesc;
      item.UnitMeas = line.UnitMeas;
      groups.push_back(std::move(item));
    }
    TLendingItemGroup& item = groups.back();
    if (item.Warehouses.empty() || item.Warehouses.back().WhNo != line.WhNo) {
      TLendingWarehouseGroup warehouse;
      warehouse.WhhdId = line.WhhdId;
      warehouse.WhNo = line.WhNo;
      // Balances are looked up by warehouse number, the same key they were stored under. Without
      // an entry, Previous stays 0.
      const auto previous = Status.Previous.find({line.InventId, line.WhNo});
      if (previous != Status.Previous.end()) warehouse.Previous = previous->second.Balance;
      // Closing doubles as the running balance, so it has to start from the previous one before
      // the first row is added.
      warehouse.Closing = warehouse.Previous;
      item.Warehouses.push_back(std::move(warehouse));
    }
    TLendingWarehouseGroup& warehouse = item.Warehouses.back();
    warehouse.Closing += ufNotReturned(line.Qty, line.Returned, line.Cancelled, line.Converted);
    // The row keeps a copy of the balance as it stands after this line; later lines move Closing
    // on without changing it.
    warehouse.Rows.push_back({line, warehouse.Closing});
  }
  // Item totals wait until every line is placed, because a warehouse's Closing changes up to its
  // last row.
  for (TLendingItemGroup& item : groups) {
    for (const TLendingWarehouseGroup& warehouse : item.Warehouses)
      item.Closing += warehouse.Closing;
  }
  return groups;
}

std::string ufLendingDocTypeName(const std::string& DocType) {
  static const std::map<std::string, std::string> names = {
      {"INVOICE", "Invoice"}, {"RECEIVE", "Receive"},      {"LEND", "Lend"},
      {"BORROW", "Borrow"},   {"RLEND", "Return Lending"}, {"RBORROW", "Return Borrowing"}};
  const auto it = names.find(DocType);
  return it == names.end() ? DocType : it->second;
}

// Both lists select matching columns in the same order under each side's own names, so a column
// added to one belongs in the other. The lists are shared constants: copy one before splicing
// criteria into it.
const std::vector<std::string>& ufReturnDetailSql(TLendingSide Side) {
  static const std::vector<std::string> borrowing = {
      "SELECT Podtlb.PART_NO,Podtlb.PART_DESC,Podtlb.UNIT_MEAS,Podtlb.WH_NO,",
      "Pohdlb.PO_DATE,Podtlb.PO_NO,Pohdlb.VEND_NAME,",
      "Podtlb.QTY,Podtlb.QTY_RECE,Podtlb.QTY_CANCEL,Podtlb.QTY_INVO,Pohdlb.PURC_ID",
      "FROM Podtlb,Pohdlb",
      "WHERE (Podtlb.POHD_ID = Pohdlb.POHD_ID) ",
      "ORDER BY Pohdlb.Vend_Name,Podtlb.PART_NO,Podtlb.WH_NO,Pohdlb.PO_DATE,Podtlb.PO_NO"};
  static const std::vector<std::string> lending = {
      "SELECT Sodtlb.PART_NO,Sodtlb.PART_DESC,Sodtlb.UNIT_MEAS,Sodtlb.WH_NO,",
      "Sohdlb.SO_DATE,Sodtlb.SO_NO,Sohdlb.CUST_NAME,",
      "Sodtlb.QTY,Sodtlb.QTY_SHIP,Sodtlb.QTY_CANCEL,Sodtlb.QTY_INVO,Sohdlb.SALE_ID",
      "FROM Sodtlb,Sohdlb",
      "WHERE (Sodtlb.SOHD_ID = Sohdlb.SOHD_ID) ",
      "ORDER BY Sohdlb.Cust_Name,Sodtlb.PART_NO,Sodtlb.WH_NO,Sohdlb.SO_DATE,Sodtlb.SO_NO"};
  return Side == TLendingSide::Borrowing ? borrowing : lending;
}

std::vector<TReturnScheduleRow> ufReturnSchedule(TLendingSide Side, TDateTime From, TDateTime To,
                                                 const std::string& Criteria) {
  const TLendingTables& t = LendingTablesOf(Side);
  const std::string filter =
      ufCombinedFilter(std::string("( TRAN_TYPE = '") + t.DocTranType + "' )", Criteria);

  // Staff names by id, read once so that the line walk needs no lookup in the table.
  std::map<std::string, std::string> staff;
  ForEachLendingRow("SALESMAN.DB", {}, [&](TDataSet& Row) {
    staff[LendingText(Row, "SALE_ID")] = LendingText(Row, "SALE_NAME");
  });
  const auto headers =
      ReadLendingHeaders(t.DocHeaders, t.DocHeaderKey, t.DocDate, t.DocNo, t.Party, t.StaffField);

  std::vector<TReturnScheduleRow> rows;
  ForEachLendingRow(t.DocLines, filter, [&](TDataSet& Row) {
    const auto header = headers.find(LendingText(Row, t.DocHeaderKey));
    // A line without a header, or whose header has no expected date, cannot fall due in the period
    // and is skipped.
    if (header == headers.end() || !header->second.HasExpectDate) return;
    const TLendingHeader& h = header->second;
    if (h.ExpectDate < From || h.ExpectDate > To) return;
    // All four quantities come from the document line, not from the return lines: 10 less 6
    // returned, 1 cancelled and 3 converted is 0, so that line is dropped below.
    const double open = ufNotReturned(LendingQty(Row, "QTY"), LendingQty(Row, t.ReturnedField),
                                      LendingQty(Row, "QTY_CANCEL"), LendingQty(Row, "QTY_INVO"));
    if (open <= 0) return;
    TReturnScheduleRow row;
    ReadLendingItem(Row, row);
    row.DocNo = h.No;
    row.DocDate = h.Date;
    row.Party = h.Party;
    row.ExpectDate = h.ExpectDate;
    const auto name = staff.find(h.StaffId);
    // An empty staff id must not pick up the name of a staff row whose own id is blank.
    if (!h.StaffId.empty() && name != staff.end()) row.Staff = name->second;
    row.QtyRtn = open;
    rows.push_back(std::move(row));
  });
  // Rows with the same part number keep the order in which they were read.
  std::stable_sort(
      rows.begin(), rows.end(),
      [](const TReturnScheduleRow& A, const TReturnScheduleRow& B) { return A.PartNo < B.PartNo; });
  return rows;
}

}  // namespace norvik
