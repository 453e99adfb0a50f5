// The ending physical inventory: the journal, its replacement within a month,
// the previous value from the account's balance, the stock it writes, the
// date checks at saving and the all-or-nothing save.

#include <gtest/gtest.h>

#include <stdexcept>

#include "common/company_lock.h"
#include "ledger/ending_inventory.h"
#include "ledger/journal_writer.h"
#include "ledger/rules/hand_journal.h"
#include "ledger/rules/ledger_company.h"

namespace norvik::test {
namespace {

// These tests save physical counts through ufSaveEndingInventory and read the journals, stock and
// adjustment tables back to see what each save left. A test books hand journals when it needs an
// opening balance on account 1300, builds a count with Count, saves it as of a chosen date, and
// compares balances and row counts. Dates matter throughout: a save in the month of the last
// ending journal replaces it, a later month adds another. The lock and the failure hook are global
// to a run, so the tests put them back by scope and destructor.
class EndingInventoryTest : public LedgerCompanyTest {
 protected:
  // Passed to each save as the current day, so the date checks don't depend on the machine's
  // clock.
  static TDateTime Today() { return EncodeDate(2026, 6, 30); }

  // The hook outlives the test object; left set, it would make the saves of later tests throw.
  ~EndingInventoryTest() override { gEndingAfterJournalHook = nullptr; }

  // A hand journal of two lines.
  void Book(TDateTime Date, const char* DebitAcct, const char* CreditAcct, int Amount) {
    upBookHandJournal(Date, DebitAcct, CreditAcct, Amount);
  }

  // The inventory account Dr 600 / Cr 100 before the count.
  void SeedInventoryAccount() {
    // 600 less 100 leaves 500, the previous value the first save must find. Both dates lie before
    // every accepted count date.
    Book(EncodeDate(2026, 2, 1), "1300", "3100", 600);
    Book(EncodeDate(2026, 3, 1), "5100", "1300", 100);
  }

  // The count: every row at quantity 0 except WIDGET in MAIN.
  static std::vector<TEndingRow> Count(double WidgetQty, double WidgetCost) {
    std::vector<TEndingRow> rows = ufEndingRows();
    for (TEndingRow& r : rows) {
      // A row at 0 adds nothing to the total whatever its cost, so Count(45, 10) is worth exactly
      // 450.
      r.QtyOnHand = 0;
      if (r.PartNo == fixture::kStockItem && r.WhNo == fixture::kMainWarehouse) {
        r.QtyOnHand = WidgetQty;
        r.UnitCost = WidgetCost;
      }
    }
    return rows;
  }

  // Debits less credits over all the account's lines, so a debit balance is positive. The side a
  // line doesn't use reads as empty text and is skipped.
  std::string Balance(const char* AcctNo) {
    Currency b;
    for (const TLineSeen& l : LinesWhere("Acct_No", AcctNo)) {
      if (!l.Debit.empty()) b += Amt(l.Debit.c_str());
      if (!l.Credit.empty()) b -= Amt(l.Credit.c_str());
    }
    return ToString(b);
  }

  int EndingJournals() {
    TCTable& t = NewTable("JOURHD.DB");
    t.Open();
    int n = 0;
    for (t.First(); !t.Eof(); t.Next()) n += t.FieldByName("Post_Code")->AsString() == "EB";
    t.Close();
    return n;
  }

  int RowCount(const char* Table) {
    TCTable& t = NewTable(Table);
    t.Open();
    int n = 0;
    for (t.First(); !t.Eof(); t.Next()) ++n;
    t.Close();
    return n;
  }

  double StockQty(const char* PartNo, const char* WhNo) {
    TCTable& t = NewTable("WHDT.DB");
    t.Open();
    // -1 tells a missing row from a stock of 0, which some tests expect.
    double q = -1;
    for (t.First(); !t.Eof(); t.Next()) {
      if (t.FieldByName("PART_NO")->AsString() == PartNo && t.FieldByName("WH_NO")->AsString() == WhNo) {
        q = t.FieldByName("QTY_ONHAND")->AsFloat();
      }
    }
    t.Close();
    return q;
  }
};

TEST_F(EndingInventoryTest, FirstRunTakesTheAccountBalanceAndLeavesTheAccountAtTheNewValue) {
  SeedInventoryAccount();
  const TEndingResult r = ufSaveEndingInventory(EncodeDate(2026, 6, 30), Count(45, 10), Today());
  EXPECT_EQ(ToString(r.Previous), "500");
  EXPECT_EQ(ToString(r.Ending), "450");
  std::vector<std::string> shown;
  for (const TLineSeen& l : Lines(r.JourHdId)) {
    shown.push_back((l.Debit.empty() ? "Cr " + l.AcctNo + " " + l.Credit : "Dr " + l.AcctNo + " " + l.Debit));
  }
  // The old value goes out and the new one comes in: 500 - 500 + 450 leaves 450 on 1300, and the
  // debits total 500 + 450 = 950. The order of the lines is checked too.
  EXPECT_EQ(shown, (std::vector<std::string>{"Dr 5400 500", "Cr 1300 500", "Dr 1300 450", "Cr 5500 450"}));
  EXPECT_EQ(Header(r.JourHdId, "Jour_Type"), "GE");
  EXPECT_EQ(Header(r.JourHdId, "Total_Debit_Amt"), "950");
  EXPECT_EQ(Balance("1300"), "450");
}

TEST_F(EndingInventoryTest, SameMonthRerunReplacesTheJournalAndLaterMonthTakesTheLastEndingValue) {
  SeedInventoryAccount();
  const TEndingResult first = ufSaveEndingInventory(EncodeDate(2026, 5, 20), Count(45, 10), Today());
  EXPECT_TRUE(ufEndingReplacesLast(EncodeDate(2026, 5, 31)));
  const TEndingResult again = ufSaveEndingInventory(EncodeDate(2026, 5, 31), Count(40, 10), Today());
  EXPECT_EQ(EndingJournals(), 1);
  EXPECT_EQ(RowsOf("JOURDT.DB", first.JourHdId), 0);
  // Still 500, not the 450 of the first save: the replaced journal must not count towards the
  // previous value.
  EXPECT_EQ(ToString(again.Previous), "500");
  EXPECT_EQ(Balance("1300"), "400");

  EXPECT_FALSE(ufEndingReplacesLast(EncodeDate(2026, 6, 1)));
  const TEndingResult next = ufSaveEndingInventory(EncodeDate(2026, 6, 1), Count(30, 10), Today());
  EXPECT_EQ(EndingJournals(), 2);
  // A new month starts from the last ending value, 40 x 10 = 400, and the May journal stays.
  EXPECT_EQ(ToString(next.Previous), "400");
  EXPECT_EQ(Balance("1300"), "300");
}

TEST_F(EndingInventoryTest, WritesStockAdjustmentsAndTheDefaultWarehouseCost) {
  // WIDGET keeps its MAIN quantity and changes only its cost, which must not produce an
  // adjustment.
  std::vector<TEndingRow> rows = Count(fixture::kStockItemMainQty, 12);
  for (TEndingRow& r : rows) {
    if (r.PartNo == fixture::kStockItem && r.WhNo == fixture::kSecondWarehouse) {
      r.QtyOnHand = 25;
      r.UnitCost = 7;
    }
  }
  const int adjustBefore = RowCount("ADJUST.DB");
  ufSaveEndingInventory(EncodeDate(2026, 6, 30), rows, Today());
  EXPECT_EQ(StockQty(fixture::kStockItem, fixture::kMainWarehouse), fixture::kStockItemMainQty);
  EXPECT_EQ(StockQty(fixture::kStockItem, fixture::kSecondWarehouse), 25);
  EXPECT_EQ(StockQty(fixture::kComponentItem, fixture::kMainWarehouse), 0);
  // EAST 20 -> 25, BOLT 500 -> 0, KIT 5 -> 0; MAIN WIDGET unchanged writes none.
  EXPECT_EQ(RowCount("ADJUST.DB") - adjustBefore, 3);
  TCTable& items = NewTable("INVENTOR.DB");
  items.Open();
  ASSERT_TRUE(items.FindKey({Variant(company.ItemId(fixture::kStockItem))}));
  // The item takes the 12 of the MAIN row, not the 7 of the second warehouse.
  EXPECT_EQ(items.FieldByName("UNIT_COST")->AsFloat(), 12);
}

TEST_F(EndingInventoryTest, RefusedDatesCannotBeSaved) {
  SeedInventoryAccount();
  EXPECT_NE(ufEndingDateRefusal(EncodeDate(2025, 12, 31), Today()).find("Cannot enter As Of Date before GL cutoff"),
            std::string::npos);
  EXPECT_THROW(ufSaveEndingInventory(EncodeDate(2025, 12, 31), Count(1, 1), Today()), EEndingRefused);
  // This accepted save sets the last ending date, so 19 May is one day too early; 1 July is one
  // day past Today().
  ufSaveEndingInventory(EncodeDate(2026, 5, 20), Count(45, 10), Today());
  const struct {
    TDateTime AsOf;
    const char* Refusal;
  } cases[] = {
      {EncodeDate(2026, 5, 19), "As Of Date must be after or equal to last ending date"},
      {EncodeDate(2026, 7, 1), "As Of Date must be prior or equal to today"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Refusal);
    EXPECT_NE(ufEndingDateRefusal(c.AsOf, Today()).find(c.Refusal), std::string::npos);
    // Caught by hand because the message is compared as well as the type; any other exception
    // escapes and fails the test.
    try {
      ufSaveEndingInventory(c.AsOf, Count(1, 1), Today());
      ADD_FAILURE() << "saved";
    } catch (const EEndingRefused& e) {
      EXPECT_NE(std::string(e.what()).find(c.Refusal), std::string::npos);
    }
  }
  EXPECT_EQ(EndingJournals(), 1);
  EXPECT_EQ(Balance("1300"), "450");
}

TEST_F(EndingInventoryTest, AFailureLeavesEveryTableAsBefore) {
  SeedInventoryAccount();
  const TEndingResult first = ufSaveEndingInventory(EncodeDate(2026, 5, 20), Count(45, 10), Today());
  const int adjustBefore = RowCount("ADJUST.DB");
  const int stockBefore = RowCount("WHDT.DB");
  gEndingAfterJournalHook = [] { throw std::runtime_error("disk full"); };
  // The date falls in the month of the first save, so this failure interrupts a replacement, where
  // the old journal could be lost.
  EXPECT_THROW(ufSaveEndingInventory(EncodeDate(2026, 5, 31), Count(30, 9), Today()), std::runtime_error);
  EXPECT_EQ(EndingJournals(), 1);
  // The first journal keeps its key and its four lines.
  EXPECT_EQ(RowsOf("JOURDT.DB", first.JourHdId), 4);
  EXPECT_EQ(RowCount("ADJUST.DB"), adjustBefore);
  EXPECT_EQ(RowCount("WHDT.DB"), stockBefore);
  // Row counts alone would miss a stock row changed in place; 30 here would mean the failed count
  // was kept.
  EXPECT_EQ(StockQty(fixture::kStockItem, fixture::kMainWarehouse), 45);
  EXPECT_EQ(Balance("1300"), "450");
}

TEST_F(EndingInventoryTest, RefusedWhileAnotherRunHoldsTheCompany) {
  // The lock is taken for a different kind of run, which shows that runs exclude each other per
  // company. It is held until the test ends.
  TCompanyRunLock other(company.CompanyFolder(), kRunPostToGL);
  EXPECT_THROW(ufSaveEndingInventory(EncodeDate(2026, 6, 30), Count(45, 10), Today()), ECompanyRunLocked);
  EXPECT_EQ(EndingJournals(), 0);
}

TEST_F(EndingInventoryTest, SetupNeedsTheThreeAccountsInTheChart) {
  EXPECT_EQ(ufEndingSetupRefusal(Today()), "");
  // An empty account number and one absent from the chart are refused with different messages, so
  // both are tried.
  ProgramSettings().gAcctEndInventory = "";
  EXPECT_NE(ufEndingSetupRefusal(Today()).find("Ending Inventory Account did not setup"), std::string::npos);
  ProgramSettings().gAcctEndInventory = "5999";
  EXPECT_NE(ufEndingSetupRefusal(Today()).find("does not exist"), std::string::npos);
}

}  // namespace
}  // namespace norvik::test
