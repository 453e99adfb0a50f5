#pragma once

// The borrowing and lending reports' figures, without Qt. Goods borrowed
// from vendors (BORROW lines of PODTLB) or lent to customers (LEND lines of
// SODTLB) come back by return lines (RECEDTLB / INVODTLB) or are kept and
// converted into a receiving or an invoice (RECEDT / INVODT lines); a return
// or conversion line counts only when it names its document line (PODT_ID /
// SODT_ID) and was imported from that side ("BO" / "LE").
//
// What is still out of a document line is QTY less the returned, the
// cancelled (QTY_CANCEL) and the converted (QTY_INVO) quantities; the status
// report counts the same from the lines themselves: document QTY less
// QTY_CANCEL, less every return and conversion line.
//
// Every table is opened shared and read-only: a report never keeps another
// workstation from entering lend and borrow documents.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/date_time.h"

namespace norvik {

enum class TLendingSide { Borrowing, Lending };

// QTY - returned - cancelled - converted.
double ufNotReturned(double Qty, double Returned, double Cancelled, double Converted);

// ---- Status detail by item ------------------------------------------------------------------

// The item and warehouse of a line, as the line stores them.
struct TLendingLineItem {
  std::string InventId;
  std::string PartNo;
  std::string PartDesc;
  std::string UnitMeas;
  std::string WhhdId;
  std::string WhNo;
};

// A line of the period: a document line (Qty, Cancelled), a return line
// (Returned) or a conversion line (Converted).
struct TLendingStatusLine : TLendingLineItem {
  TDateTime Date = 0;
  std::string DocType;
  std::string DocNo;
  std::string Party;
  double Qty = 0;
  double Returned = 0;
  double Converted = 0;
  double Cancelled = 0;
};

// What was still out before the period, per item and warehouse number.
struct TLendingPrevious {
  std::string WhhdId;
  double Balance = 0;
};
using TLendingBalanceKey = std::pair<std::string, std::string>;  // INVENT_ID, WH_NO

struct TLendingStatus {
  std::map<TLendingBalanceKey, TLendingPrevious> Previous;
  std::vector<TLendingStatusLine> Lines;  // by item number, warehouse number, date
};

// Reads the stock items' (PART_TYPE "I") lines of the company's tables:
// before From into Previous, From to To (both included) into Lines.
// Criteria, when not empty, filters the period's lines of every line table;
// the previous balances count every line before the period.
TLendingStatus ufLendingStatus(TLendingSide Side, TDateTime From, TDateTime To,
                               const std::string& Criteria = {});

// The printed groups: per item, per warehouse, the previous balance, the
// period's lines with the running quantity not returned after each, and the
// closing balance. Only warehouses with lines in the period print.
struct TLendingStatusRow {
  TLendingStatusLine Line;
  double NotReturned = 0;
};
struct TLendingWarehouseGroup {
  std::string WhhdId;
  std::string WhNo;
  double Previous = 0;
  std::vector<TLendingStatusRow> Rows;
  double Closing = 0;
};
struct TLendingItemGroup {
  std::string InventId;
  std::string PartNo;
  std::string PartDesc;
  std::string UnitMeas;
  std::vector<TLendingWarehouseGroup> Warehouses;
  double Closing = 0;  // the warehouses' closing balances added
};
std::vector<TLendingItemGroup> ufLendingStatusGroups(const TLendingStatus& Status);

// The printed name of a line's transaction type ("RBORROW" "Return
// Borrowing"); another type prints as stored. Untranslated.
std::string ufLendingDocTypeName(const std::string& DocType);

// ---- Return detail --------------------------------------------------------------------------

// The designed query lines, with the cancelled and converted quantities that
// "Qty Not Rtn" takes off; the criteria and order splices work on them.
const std::vector<std::string>& ufReturnDetailSql(TLendingSide Side);

// ---- Return schedule ------------------------------------------------------------------------

struct TReturnScheduleRow : TLendingLineItem {
  std::string DocNo;
  TDateTime DocDate = 0;
  std::string Party;
  TDateTime ExpectDate = 0;
  std::string Staff;
  double QtyRtn = 0;
};

// The open quantities of the side's document lines whose header expects them
// back from From to To (both included), in the lines' item-number order.
// Criteria, when not empty, is combined with the lines' designed filter.
std::vector<TReturnScheduleRow> ufReturnSchedule(TLendingSide Side, TDateTime From, TDateTime To,
                                                 const std::string& Criteria = {});

}  // namespace norvik
