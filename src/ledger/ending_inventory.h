#pragma once

// The ending physical inventory: under the physical inventory method the user
// states, at the end of a period, the quantity and unit cost of every stocked
// item in every warehouse. Saving writes the differences to the warehouse
// quantities (one "ADJUST" movement each), sets the items' cost from the
// default warehouse's rows and writes one "GE"/"EB" journal that moves the
// previous ending value P into the beginning-inventory account and books the
// new ending value E. One such journal is kept per month: a save in the month
// of the last one replaces it. Everything is written in one transaction under
// the company's run lock.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/currency.h"
#include "platform/core/date_time.h"

namespace norvik {

// One row of the count: an item in a warehouse, quantity and unit cost.
struct TEndingRow {
  std::string PartNo;
  std::string PartDesc;
  std::string WhNo;
  double QtyOnHand = 0;
  double UnitCost = 0;
};

// The last ending-inventory journal.
struct TEndingJournal {
  std::string JourHdId;
  TDateTime JourDate = 0;
};

// What a save wrote.
struct TEndingResult {
  std::string JourHdId;
  Currency Previous;  // P
  Currency Ending;    // E
  int Adjustments = 0;
};

inline constexpr const char* kEndingNote = "System generated from Ending Inventory";

// The rows of the count as found now: every stocked item (part number order)
// in every warehouse (number order), its warehouse quantity (0 without a row)
// and the item's unit cost.
std::vector<TEndingRow> ufEndingRows();

// The total value of the rows: sum of cost x quantity, to four decimals.
Currency ufEndingTotal(const std::vector<TEndingRow>& Rows);

// The last journal of posting code "EB" by journal date; none when there is none.
std::optional<TEndingJournal> ufLastEndingJournal();

// The first refusal of the as-of date, empty when it is accepted: before the
// last ending journal, in the closed period, before the GL cut-off date, after
// Today.
std::string ufEndingDateRefusal(TDateTime AsOf, TDateTime Today);

// The set-up refusal (closed period today, the three accounts unset or not in
// the chart); empty when the form may open.
std::string ufEndingSetupRefusal(TDateTime Today);

// True when a save at AsOf replaces the last ending journal (same month).
bool ufEndingReplacesLast(TDateTime AsOf);

// Saves the count. The date checks run again here (a refused date raises
// EEndingRefused and writes nothing); a save in the month of the last ending
// journal deletes it first. Raises ECompanyRunLocked when another run holds
// the company; any failure leaves every table as it was.
TEndingResult ufSaveEndingInventory(TDateTime AsOf, const std::vector<TEndingRow>& Rows, TDateTime Today);

class EEndingRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Test hook: called inside the transaction after the journal is written.
extern void (*gEndingAfterJournalHook)();

}  // namespace norvik
