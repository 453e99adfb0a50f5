/*
 * Turns the stock on hand into a count sheet and books the counted sheet at an as-of date.
 * ufEndingRows builds the sheet and ufEndingTotal values it; the date rules rest on the newest
 * ending journal, found by its post code. ufSaveEndingInventory checks the date again under the
 * company's run lock, then in one transaction corrects stock, logs adjustments, updates item costs
 * and writes one journal. Each ending takes over the value booked by the one before it, so a
 * second ending in the same month must first remove the journal it replaces.
 */
#include "ledger/ending_inventory.h"

#include <algorithm>
#include <map>
#include <memory>

#include "common/company_lock.h"
#include "common/counters.h"
#include "common/money.h"
#include "common/program_settings.h"
#include "common/rights.h"
#include "common/table_utils.h"
#include "common/text_helpers.h"
#include "engine/query/dataset/database.h"
#include "engine/query/dataset/program_table.h"
#include "ledger/journal.h"
#include "ledger/journal_writer.h"
#include "platform/core/conversions.h"
#include "platform/data/component.h"
#include "platform/data/field.h"

namespace norvik {

// Null unless set. It is called inside the save's transaction once the journal is written, so an
// exception from it leaves through upRunInTransaction.
void (*gEndingAfterJournalHook)() = nullptr;

namespace {

// The company tables of one step, closed and freed with it.
class TEndingTables {
 public:
  TEndingTables() : owner_(std::make_unique<TComponent>(nullptr)) {}
  // The tables live as long as this object, so a returned reference must not outlive it.
  TCTable& Open(std::string_view Name, std::string_view Database = "Norvikdbase") {
    TCTable* t = NewLedgerTable(owner_.get(), Database, Name);
    t->Open();
    return *t;
  }

 private:
  std::unique_ptr<TComponent> owner_;
};

// Each product is rounded before it is summed: 1.23456 times 2 adds 2.4691. The sheet's total and
// the saved journal both use this helper, so they agree to the last decimal.
Currency CostTimesQty(double Cost, double Qty) { return ufRoundTo(4, Currency::FromDouble(Cost * Qty)); }

bool InChart(TCTable& Chart, const std::string& AcctNo) {
  for (Chart.First(); !Chart.Eof(); Chart.Next()) {
    if (ufRowText(Chart, "ACCT_NO") == AcctNo) return true;
  }
  return false;
}

// The first day of the month after Date.
TDateTime NextMonthStart(TDateTime Date) {
  int y = 0, m = 0, d = 0;
  // The day is dropped before the month is added, so month lengths play no part: 31 January gives
  // 1 February, and any day of December gives 1 January.
  DecodeDate(Date, y, m, d);
  return IncMonth(EncodeDate(y, m, 1), 1);
}

std::string DateText(TDateTime Date) { return DateToStr(Date, DefaultFormatSettings()); }

}  // namespace

// Pairs every stock item (type "I") with every warehouse, ordered by part number and then
// warehouse number. A pair without a stock row appears with quantity 0, so a count can be entered
// where nothing was recorded: 2 items and 3 warehouses give 6 rows.
std::vector<TEndingRow> ufEndingRows() {
  TEndingTables tables;
  TCTable& items = tables.Open("INVENTOR.DB");
  TCTable& warehouses = tables.Open("WHHD.DB");
  TCTable& stock = tables.Open("WHDT.DB");
  std::map<std::string, std::pair<std::string, double>> sortedItems;  // part no -> desc, cost
  std::map<std::string, std::string> itemByKey;
  for (items.First(); !items.Eof(); items.Next()) {
    if (ufRowText(items, "PART_TYPE") != "I") continue;
    sortedItems[ufRowText(items, "PART_NO")] = {ufRowText(items, "PART_DESC"), ufRowNumber(items, "UNIT_COST")};
  }
  std::vector<std::string> whNos;
  for (warehouses.First(); !warehouses.Eof(); warehouses.Next()) whNos.push_back(ufRowText(warehouses, "WH_NO"));
  std::sort(whNos.begin(), whNos.end());
  std::map<std::pair<std::string, std::string>, double> onHand;
  for (stock.First(); !stock.Eof(); stock.Next()) {
    // Several stock rows of one part and warehouse are added together into a single sheet row.
    onHand[{ufRowText(stock, "PART_NO"), ufRowText(stock, "WH_NO")}] += ufRowNumber(stock, "QTY_ONHAND");
  }
  std::vector<TEndingRow> rows;
  for (const auto& [partNo, item] : sortedItems) {
    for (const std::string& wh : whNos) {
      auto found = onHand.find({partNo, wh});
      rows.push_back({partNo, item.first, wh, found == onHand.end() ? 0.0 : found->second, item.second});
    }
  }
  return rows;
}

Currency ufEndingTotal(const std::vector<TEndingRow>& Rows) {
  Currency total;
  for (const TEndingRow& r : Rows) total += CostTimesQty(r.UnitCost, r.QtyOnHand);
  return total;
}

std::optional<TEndingJournal> ufLastEndingJournal() {
  TEndingTables tables;
  TCTable& headers = tables.Open("JOURHD.DB");
  std::optional<TEndingJournal> last;
  for (headers.First(); !headers.Eof(); headers.Next()) {
    if (ufRowText(headers, "POST_CODE") != kPostCodeEndingInventory) continue;
    const TDateTime date = headers.FieldByName("JOUR_DATE")->AsDateTime();
    // With equal dates the row read later wins, because the comparison includes equality.
    if (!last || date >= last->JourDate) last = TEndingJournal{ufRowText(headers, "JOURHD_ID"), date};
  }
  return last;
}

std::string ufEndingDateRefusal(TDateTime AsOf, TDateTime Today) {
  const TProgramSettings& s = ProgramSettings();
  if (AsOf <= 0) return "Date is not valid, please enter again!";
  // The last ending's own date is accepted, since saving on it replaces that journal.
  if (const auto last = ufLastEndingJournal(); last && AsOf < last->JourDate) {
    return "As Of Date must be after or equal to last ending date: " + DateText(last->JourDate);
  }
  if (ufInClosedPeriod(AsOf)) {
    return "Transaction date must be after the GL closing date. " + DateText(s.gGLClosingDate);
  }
  // A cut-off date of 0 sets no lower limit.
  if (s.gGLCutOffDate > 0 && AsOf < s.gGLCutOffDate) {
    return "Cannot enter As Of Date before GL cutoff date: " + DateText(s.gGLCutOffDate);
  }
  if (AsOf > Today) return "As Of Date must be prior or equal to today: " + DateText(Today);
  return {};
}

std::string ufEndingSetupRefusal(TDateTime Today) {
  const TProgramSettings& s = ProgramSettings();
  if (ufInClosedPeriod(Today)) {
    return "Windows system date must be after the GL closing date to run this form.";
  }
  // One list serves both passes below, so they test the same accounts in the same order. Unset
  // accounts are reported first, before the chart is opened.
  const struct {
    const std::string* AcctNo;
    const char* Name;
  } accounts[] = {{&s.gAcctBeginInventory, "Beginning Inventory Account"},
                  {&s.gAcctInventory, "Inventory Account"},
                  {&s.gAcctEndInventory, "Ending Inventory Account"}};
  for (const auto& a : accounts) {
    if (a.AcctNo->empty()) {
      return std::string(a.Name) + " did not setup correctly, please set it up in the SETUP form!";
    }
  }
  TEndingTables tables;
  TCTable& chart = tables.Open("GLCHART.DB");
  for (const auto& a : accounts) {
    if (!InChart(chart, *a.AcctNo)) {
      return std::string(a.Name) + " in Chart of Accounts does not exist, please set it up in the SETUP form!";
    }
  }
  return {};
}

bool ufEndingReplacesLast(TDateTime AsOf) {
  const auto last = ufLastEndingJournal();
  // True from the last ending's date to the end of its month. After an ending on 10 March, 10 to
  // 31 March replace it, while 1 April starts a new one. The save applies the same condition.
  return last && AsOf >= last->JourDate && AsOf < NextMonthStart(last->JourDate);
}

namespace {

// P: with a previous ending journal its credit to the ending-inventory
// account; without one the inventory account's balance (debits less credits)
// up to the as-of date.
Currency PreviousEndingValue(TCTable& Lines, const std::optional<TEndingJournal>& Last, TDateTime AsOf) {
  const TProgramSettings& s = ProgramSettings();
  Currency value;
  for (Lines.First(); !Lines.Eof(); Lines.Next()) {
    const std::string acct = ufRowText(Lines, "ACCT_NO");
    // With a previous ending AsOf plays no part: the credit read here is the ending value which
    // that save booked. Without one, debits of 500 and credits of 120 up to AsOf give 380.
    if (Last) {
      if (ufRowText(Lines, "JOURHD_ID") == Last->JourHdId && acct == s.gAcctEndInventory) {
        value += ufRowMoney(Lines, "CREDIT_AMT");
      }
    } else if (acct == s.gAcctInventory && Lines.FieldByName("JOUR_DATE")->AsDateTime() <= AsOf) {
      value += ufRowMoney(Lines, "DEBIT_AMT") - ufRowMoney(Lines, "CREDIT_AMT");
    }
  }
  return value;
}

}  // namespace

TEndingResult ufSaveEndingInventory(TDateTime AsOf, const std::vector<TEndingRow>& Rows, TDateTime Today) {
  // The lock is taken before the date check, so the last ending journal is read while this run
  // holds it. A refusal throws before any stock or journal is touched.
  TCompanyRunLock lock(ProgramSettings().gCompanyDir, kRunEndingPhysicalInventory);
  // The date is checked again here: a date refused when it was typed cannot
  // be saved by confirming anyway.
  if (std::string refusal = ufEndingDateRefusal(AsOf, Today); !refusal.empty()) throw EEndingRefused(refusal);
  const TProgramSettings& s = ProgramSettings();
  TEndingResult result;
  TJournalWriter writer;
  TEndingTables tables;
  TCTable& items = tables.Open("INVENTOR.DB");
  TCTable& warehouses = tables.Open("WHHD.DB");
  TCTable& stock = tables.Open("WHDT.DB");
  TCTable& adjust = tables.Open("ADJUST.DB");
  TCTable& ids = tables.Open("ID.DB", kIdDatabaseName);
  TCTable& lines = tables.Open("JOURDT.DB");
  // The setting holds the warehouse's id but the sheet rows carry its number, so it is translated
  // once here.
  std::string defaultWhNo;
  for (warehouses.First(); !warehouses.Eof(); warehouses.Next()) {
    if (ufRowText(warehouses, "WHHD_ID") == s.gDefaultWarehouse) defaultWhNo = ufRowText(warehouses, "WH_NO");
  }
  // This and the next two lookups return true with the table standing on the matching row. The
  // save then reads or edits that current row, so no other scan of the same table may come in
  // between.
  auto findItem = [&](const std::string& PartNo) {
    for (items.First(); !items.Eof(); items.Next()) {
      if (ufRowText(items, "PART_NO") == PartNo && ufRowText(items, "PART_TYPE") == "I") return true;
    }
    return false;
  };
  auto findWarehouse = [&](const std::string& WhNo) {
    for (warehouses.First(); !warehouses.Eof(); warehouses.Next()) {
      if (ufRowText(warehouses, "WH_NO") == WhNo) return true;
    }
    return false;
  };
  auto findStock = [&](const std::string& PartNo, const std::string& WhNo) {
    for (stock.First(); !stock.Eof(); stock.Next()) {
      if (ufRowText(stock, "PART_NO") == PartNo && ufRowText(stock, "WH_NO") == WhNo) return true;
    }
    return false;
  };
  // Quantities are kept to four decimals.
  const int qtyDecimals = 4;

  upRunInTransaction(*items.Database(), [&] {
    // Looked up again inside the transaction, because the journal to delete and the previous value
    // both depend on it.
    std::optional<TEndingJournal> last = ufLastEndingJournal();
    if (last && AsOf >= last->JourDate && AsOf < NextMonthStart(last->JourDate)) {
      writer.DeleteJournal(last->JourHdId);
      // After the deletion the ending before it becomes the previous one. With endings of 900 in
      // February and 700 on 10 March, a save on 31 March deletes the 700 and starts from 900. If
      // no ending is left, the inventory account's balance is used instead.
      last = ufLastEndingJournal();
    }
    result.Previous = PreviousEndingValue(lines, last, AsOf);
    for (const TEndingRow& row : Rows) {
      // Added before the lookups, so a row whose item or warehouse is not found still counts in
      // the journal, and the sum equals ufEndingTotal of the same rows.
      result.Ending += CostTimesQty(row.UnitCost, row.QtyOnHand);
      if (!findItem(row.PartNo) || !findWarehouse(row.WhNo)) continue;
      const std::string whhdId = ufRowText(warehouses, "WHHD_ID");
      double old = 0;
      bool changed = false;
      // A stock row is edited only when the count differs, and a missing one is created only for a
      // count other than 0. In the remaining cases nothing moved and no adjustment is logged.
      if (findStock(row.PartNo, row.WhNo)) {
        old = ufRowNumber(stock, "QTY_ONHAND");
        if (old != row.QtyOnHand) {
          stock.Edit();
          stock.FieldByName("QTY_ONHAND")->SetAsFloat(row.QtyOnHand);
          stock.Post();
          changed = true;
        }
      } else if (row.QtyOnHand != 0) {
        stock.Append();
        stock.FieldByName("WHHD_ID")->SetAsString(whhdId);
        stock.FieldByName("WHDT_ID")->SetAsString(ufGetNextNo(ids, "WHDT_ID"));
        stock.FieldByName("WH_NO")->SetAsString(row.WhNo);
        stock.FieldByName("QTY_ONHAND")->SetAsFloat(row.QtyOnHand);
        // The item table still stands on the row found by findItem, which supplies these fields.
        for (const char* f : {"INVENT_ID", "PART_NO", "PART_TYPE", "ASSEMBLY"}) {
          stock.FieldByName(f)->SetAsString(ufRowText(items, f));
        }
        stock.Post();
        changed = true;
      }
      if (changed) {
        adjust.Append();
        adjust.FieldByName("ADJ_ID")->SetAsString(ufGetNextNo(ids, "cust_id"));
        for (const char* f : {"INVENT_ID", "PART_NO", "PART_DESC", "PART_TYPE", "UNIT_MEAS"}) {
          adjust.FieldByName(f)->SetAsString(ufRowText(items, f));
        }
        adjust.FieldByName("UNIT_PRICE")->SetAsFloat(ufRowNumber(items, "UNIT_PRICE"));
        adjust.FieldByName("OLD_ONHA")->SetAsFloat(ufRoundTo(qtyDecimals, old));
        // Rounded because a difference of doubles can carry binary noise, as 0.3 less 0.1 does. A
        // stock of 12 counted as 9.5 is logged as old 12, adjustment -2.5 and new 9.5.
        adjust.FieldByName("QTY_ADJ")->SetAsFloat(ufRoundTo(qtyDecimals, row.QtyOnHand - old));
        adjust.FieldByName("NEW_ONHA")->SetAsFloat(row.QtyOnHand);
        // The cost run values an "ADJUST" movement as this cost times QTY_ADJ, and places it in a
        // period by ADJ_DATE, not by the time of entry.
        adjust.FieldByName("PART_COST")->SetAsFloat(row.UnitCost);
        adjust.FieldByName("ADJ_DATE")->SetAsDateTime(AsOf);
        adjust.FieldByName("TRAN_DATE")->SetAsDateTime(Now());
        adjust.FieldByName("USER_ID")->SetAsString(s.gUserId);
        adjust.FieldByName("WH_NO")->SetAsString(row.WhNo);
        adjust.FieldByName("WHHD_ID")->SetAsString(whhdId);
        adjust.FieldByName("TRAN_TYPE")->SetAsString("ADJUST");
        upSetPostFlag(adjust, AsOf);
        adjust.Post();
        ++result.Adjustments;
      }
      // An item has one unit cost but a sheet row per warehouse, so the default warehouse's row
      // decides. This stands outside the quantity test: a new cost is stored even when the count
      // is unchanged.
      if (row.WhNo == defaultWhNo) {
        items.Edit();
        items.FieldByName("UNIT_COST")->SetAsFloat(row.UnitCost);
        items.Post();
      }
    }
    TJournal journal;
    journal.JourType = std::string(kJourTypeGeneral);
    journal.PostCode = std::string(kPostCodeEndingInventory);
    journal.Note = kEndingNote;
    journal.JourDate = AsOf;
    journal.TranDate = Today;
    journal.UserId = s.gUserId;
    journal.CurId = s.gHomeCurrency;
    auto line = [](const std::string& AcctNo, TJournalSide Side, Currency Amount) {
      TJournalLine l;
      l.AcctNo = AcctNo;
      l.Side = Side;
      l.Amount = Amount;
      return l;
    };
    // Two balanced pairs take the previous value out of inventory and put the counted one in. With
    // 900 before and 700 counted, debits and credits are 1600 each and inventory falls by 200. The
    // last credit is what PreviousEndingValue reads at the next ending, so its account and side
    // must match that function.
    journal.Lines = {line(s.gAcctBeginInventory, TJournalSide::Debit, result.Previous),
                     line(s.gAcctInventory, TJournalSide::Credit, result.Previous),
                     line(s.gAcctInventory, TJournalSide::Debit, result.Ending),
                     line(s.gAcctEndInventory, TJournalSide::Credit, result.Ending)};
    result.JourHdId = writer.Write(journal).JourHdId;
    if (gEndingAfterJournalHook) gEndingAfterJournalHook();
  });
  return result;
}

}  // namespace norvik
