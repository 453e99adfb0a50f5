#pragma once

// The documents behind a figure of a customer, vendor or item card, as the
// five inquiry lists show them: the documents of a month (or a year, or all),
// the year's amounts month by month, the open orders, the outstanding
// documents, and the documents of one aging bucket or the unapplied receipts
// and payments. A card asks for a list with a drill-down request (fields
// joined by chr(2), the last naming the list's form); the list reads it once.
// The figures the cards show come from the same rules (party_history,
// aging), so a list holds exactly what its figure sums.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/locale.h"
#include "platform/core/currency.h"
#include "platform/core/date_time.h"

namespace norvik {

enum class TInquiryKind : std::uint8_t { MonthToDate, YearToDate, OpenOrders, Outstanding, Aging };

// The form that shows the list: "frmInquMTD", "frmInquYTD", "frmInquOrd",
// "frmInquBal", "frmInquAge".
const char* ufInquiryFormName(TInquiryKind Kind);

// Callers, by the opening card's name without "frm".
inline constexpr std::string_view kInquiryCustomer = "Customer";
inline constexpr std::string_view kInquiryVendor = "Vendor";
inline constexpr std::string_view kInquiryInventory = "Inventory";

struct TInquiryRequest {
  std::string Caller;  // "Customer", "Vendor" or "Inventory"
  std::string Kind;    // "MTD", "YTD", "ORD", "BAL" or "AGE": also picks the grid's settings rows
  std::string Id;      // CUST_ID, VEND_ID or INVENT_ID
  std::string Table;   // "INVOHD", "RECEDT", "SOHD", ...
  std::string Index;   // the table's index whose first field is the id
  std::string Year, Month;             // month to date; month "0": every date
  std::string DateField, AmountField;  // year to date
  std::string FromDays, ToDays;        // aging; empty: no bound
  std::string Name, Number;            // shown above the list (items: warehouse number and part number)
  std::string Unapplied;               // outstanding documents: the unapplied payments' text
};

// The request text of Kind's form.
std::string ufInquiryRequestText(TInquiryKind Kind, const TInquiryRequest& Request);
// Takes a request addressed to Kind's form out of DrillDown: false, and
// DrillDown untouched, when it names another form; a request of a caller
// other than a customer, vendor or item is cleared and ignored (false).
bool ufTakeInquiryRequest(std::string& DrillDown, TInquiryKind Kind, TInquiryRequest& Request);

// ---- Lists ----

struct TInquiryColumn {
  std::string Field;
  std::string Caption;
  int Width = 90;
};

struct TInquiryRow {
  std::vector<std::string> Cells;  // display texts, by column
  std::string Key;                 // the row's key (documents' header key, ARPHD_ID, APPHD_ID)
  std::string DocNo;               // the document number Details opens
  std::string TranType;
  TDateTime Date = 0;
};

struct TInquiryList {
  std::vector<TInquiryColumn> Columns;
  std::vector<TInquiryRow> Rows;
  std::string StretchField;  // the column that takes the grid's spare width
};

// The columns of a table and kind: the settings rows
// "frmInqumst-Fields-<table>-<kind>" (with "-Displays-" and "-Sizes-") when
// the company has them, otherwise the program's own.
std::vector<TInquiryColumn> ufInquiryColumns(std::string_view Table, std::string_view Kind);

// The date range of the month-to-date list: the request's month, its year,
// or every date.
enum class TInquiryRange : std::uint8_t { Month, Year, All };
// The month-to-date list (the request's range when its month is "0": All).
TInquiryList ufMonthToDateList(const TInquiryRequest& Request, TInquiryRange Range);

// One month of the year-to-date list; Year in the company's year count.
struct TYearMonthRow {
  int Year = 0;
  int Month = 0;
  double Qty = 0;  // items only
  Currency Amount;
};
// Today's year month by month, December first, months without documents
// included; with EarlierYears the months of the years before follow, back to
// the oldest document. Amounts of item lines are in the home currency.
std::vector<TYearMonthRow> ufYearToDateRows(const TInquiryRequest& Request, TDateTime Today, bool EarlierYears);

// Orders of the party with a line still open (newest first); for an item,
// its open order lines of the warehouse the request names.
TInquiryList ufOpenOrderList(const TInquiryRequest& Request);
// The party's documents with a balance.
TInquiryList ufOutstandingList(const TInquiryRequest& Request);
// The party's documents with a balance whose age (as the Aging page counts
// it) lies within the request's bounds; for "ARPHD" and "APPHD" the
// receipts or payments not wholly applied.
TInquiryList ufAgingList(const TInquiryRequest& Request, TDateTime Today, TCountry Country);

// ---- Details ----

// What Details opens for a row of Table: the document form and the drill-down
// number (empty form: nothing).
struct TInquiryTarget {
  std::string FormName;  // "frmInvoice", "frmCrMemo", "frmSO", "frmReceipts", ...
  std::string Number;
};
TInquiryTarget ufInquiryTarget(std::string_view Table, const TInquiryRow& Row);

}  // namespace norvik
