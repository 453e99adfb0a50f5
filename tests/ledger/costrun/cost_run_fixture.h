#pragma once

// The cost run's fixture: the posting fixture's company with receivings,
// invoices and stock movements of given days written straight into their
// tables, items with a stored ending quantity and cost, and every table the
// runs write read back whole, to compare before and after.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../posting/posting_fixture.h"
#include "common/program_settings.h"
#include "ledger/cost_run.h"
#include "ledger/ledger_tables.h"

namespace norvik::test {

// The currency of a document and its rates.
struct TCostCurrency {
  const char* CurId = fixture::kHomeCurrency;
  double RateFr = 1;
  double RateTo = 1;
};
inline constexpr TCostCurrency kEuro{fixture::kForeignCurrency, fixture::kForeignRateFr, fixture::kForeignRateTo};

// One invoice line: its item, quantity, amount and unit cost.
struct TSaleLine {
  const char* PartNo;
  double Qty;
  const char* ExtPrice;
  const char* UnitCost = "0";
};

class CostRunTest : public PostingTest {
 protected:
  CostRunTest() {
    ProgramSettings().gCostingMethod = 3;
    ProgramSettings().gInventoryMethod = 0;
  }
  ~CostRunTest() override { gCostRunAfterUpdateHook = nullptr; }

  // The fixture's fiscal year starts on 1 January 2026: period 3 is March.
  static TDateTime March(int Day) { return EncodeDate(2026, 3, Day); }
  static TCostPeriod MarchDays() { return ufCostPeriod(3, fixture::CutOffDate()); }

  std::vector<TCostRow> Calculate(int Method = 3) { return ufCalculateCost(Method, MarchDays(), fixture::kDecimals); }
  TCostUpdateResult Update(const std::vector<TCostRow>& Rows) { return ufUpdateCost(Rows, MarchDays(), 3); }

  static const TCostRow& RowOf(const std::vector<TCostRow>& Rows, const std::string& PartNo) {
    for (const TCostRow& r : Rows) {
      if (r.PartNo == PartNo) return r;
    }
    ADD_FAILURE() << "no row for " << PartNo;
    static const TCostRow none;
    return none;
  }

  // A receiving of one line.
  void Receive(const char* PartNo, TDateTime Date, double Qty, const char* ExtPrice, TCostCurrency Cur = {}) {
    const std::string key = NextKey();
    Write("RECEHD.DB", {S("RECEHD_ID", key), S("RECE_NO", "R" + key), S("TRAN_TYPE", "RECEIVE"),
                        S("VEND_ID", company.VendorId()), D("RECE_DATE", Date), S("CUR_ID", Cur.CurId),
                        F("RATE_FR", Cur.RateFr), F("RATE_TO", Cur.RateTo), M("SUBTOTAL", ExtPrice),
                        M("TOTAL", ExtPrice)});
    Write("RECEDT.DB", {S("RECEHD_ID", key), S("RECEDT_ID", key + "1"), S("TRAN_TYPE", "RECEIVE"),
                        D("RECE_DATE", Date), S("PART_NO", PartNo), S("INVENT_ID", company.ItemId(PartNo)),
                        F("QTY", Qty), M("EXT_PRICE", ExtPrice), S("CUR_ID", Cur.CurId), F("RATE_FR", Cur.RateFr),
                        F("RATE_TO", Cur.RateTo)});
  }

  // An invoice dated Date and entered on Entered (0: on Date), with its flag;
  // returns its key. Its line keys are the key followed by 1, 2, ...
  std::string Sell(TDateTime Date, const std::vector<TSaleLine>& Lines, const char* PostFlag = "0",
                   TCostCurrency Cur = {}, TDateTime Entered = 0) {
    const std::string key = NextKey();
    if (Entered == 0) Entered = Date;
    Currency subtotal;
    for (const TSaleLine& l : Lines) subtotal += Amt(l.ExtPrice);
    const std::string total = ToString(subtotal);
    Write("INVOHD.DB", {S("INVOHD_ID", key), S("INVO_NO", "I" + key), S("TRAN_TYPE", "INVOICE"),
                        S("CUST_ID", company.CustomerId()), S("CUST_NAME", "Customer One"), S("CUR_ID", Cur.CurId),
                        F("RATE_FR", Cur.RateFr), F("RATE_TO", Cur.RateTo), M("SUBTOTAL", total.c_str()),
                        M("TAX_TOTAL", "0"), M("Li_Tax_Total", "0"), M("TAX_TOTAL_RET", "0"), M("CHAR_AMT", "0"),
                        M("DISC_AMT", "0"), M("TOTAL", total.c_str()), M("TOTAL_COST", "0"),
                        S("POST_FLAG", PostFlag), D("INVO_DATE", Date), D("TRAN_DATE", Entered)});
    int n = 0;
    for (const TSaleLine& l : Lines) {
      Write("INVODT.DB", {S("INVOHD_ID", key), S("INVODT_ID", key + std::to_string(++n)), S("TRAN_TYPE", "INVOICE"),
                          D("INVO_DATE", Date), D("TRAN_DATE", Entered), S("PART_NO", l.PartNo),
                          S("INVENT_ID", company.ItemId(l.PartNo)), F("QTY", l.Qty), M("EXT_PRICE", l.ExtPrice),
                          M("UNIT_COST", l.UnitCost), S("CUR_ID", Cur.CurId), F("RATE_FR", Cur.RateFr),
                          F("RATE_TO", Cur.RateTo)});
    }
    return key;
  }

  // A stock movement of ADJUST.DB, not to be posted.
  void Move(const char* TranType, const char* PartNo, TDateTime Date, double Qty, double PartCost,
            double UnitPrice = 0) {
    Write("ADJUST.DB", {S("ADJ_ID", NextKey()), D("ADJ_DATE", Date), S("TRAN_TYPE", TranType), S("PART_NO", PartNo),
                        S("INVENT_ID", company.ItemId(PartNo)), S("WH_NO", fixture::kMainWarehouse),
                        F("QTY_ADJ", Qty), F("PART_COST", PartCost), F("UNIT_PRICE", UnitPrice)});
  }

  // The item's ending quantity and cost, as a previous run stores them.
  void SetEnding(const char* PartNo, double Qty, double Cost) {
    Change("INVENTOR.DB", "PART_NO", PartNo, F("END_QTY", Qty));
    Change("INVENTOR.DB", "PART_NO", PartNo, F("END_COST", Cost));
  }

  std::string ItemField(const char* PartNo, const char* Name) { return Field("INVENTOR.DB", "PART_NO", PartNo, Name); }
  std::string LineCost(const std::string& LineKey) { return Field("INVODT.DB", "INVODT_ID", LineKey, "UNIT_COST"); }
  std::string InvoiceField(const std::string& Key, const char* Name) {
    return Field("INVOHD.DB", "INVOHD_ID", Key, Name);
  }
  std::string PeriodCounter() { return Trim(ufCompanySetting(kCostRunPeriodRow, "RscData")); }

  // Every row of Table, each field as text, in the table's order.
  std::vector<std::string> Snapshot(const char* Table) {
    TCTable& t = NewTable(Table);
    t.Open();
    std::vector<std::string> rows;
    for (t.First(); !t.Eof(); t.Next()) {
      std::string row;
      for (int i = 0; i < t.Fields().Count(); ++i) row += t.Fields()[i]->AsString() + "|";
      rows.push_back(std::move(row));
    }
    t.Close();
    return rows;
  }
  // The tables either run writes, each read whole.
  static constexpr const char* kRunTables[] = {"INVODT.DB", "INVOHD.DB", "INVENTOR.DB", "SYSRSC.DB",
                                               "WHDT.DB",   "ADJUST.DB", "JOURHD.DB",   "JOURDT.DB"};
  std::vector<std::vector<std::string>> SnapshotAll() {
    std::vector<std::vector<std::string>> all;
    for (const char* table : kRunTables) all.push_back(Snapshot(table));
    return all;
  }
  void ExpectTablesAsBefore(const std::vector<std::vector<std::string>>& Before) {
    const auto now = SnapshotAll();
    for (std::size_t i = 0; i < now.size(); ++i) EXPECT_EQ(now[i], Before[i]) << kRunTables[i];
  }
};

}  // namespace norvik::test
