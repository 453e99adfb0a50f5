// The borrowing and lending figures on the fixture company: the status by
// item and warehouse (previous balance, the period's lines, running and
// closing balances), the return schedule, the return detail's query, and a
// second process writing borrow documents while the report reads them.

#include "reports/orders/lending_balances.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/query/dataset/program_table.h"
#include "engine/query/dataset/tessel_query.h"
#include "platform/data/field.h"
#include "reporting/criteria_store.h"
#include "support/company_tables.h"
#include "support/document_rows_writer.h"
#include "support/fixture_company.h"
#include "support/forked_process.h"

namespace norvik::test {
namespace {

class LendingBalancesTest : public ::testing::Test {
 protected:
  TDocLineRow Line(const char* WhNo, double Qty, TExtraFields Extra = {}) {
    TDocLineRow line;
    line.InventId = company_.ItemId(fixture::kStockItem);
    line.PartNo = fixture::kStockItem;
    line.PartDesc = "Widget";
    line.WhhdId = company_.WarehouseId(WhNo);
    line.WhNo = WhNo;
    line.Qty = Qty;
    line.Extra = std::move(Extra);
    return line;
  }

  // A borrow document of one line; the line's id.
  std::string Borrow(const char* No, TDateTime Date, const char* WhNo, double Qty,
                     TExtraFields Extra = {}, TExtraFields Header = {}) {
    TDocRowSet doc;
    doc.No = No;
    doc.TranType = "BORROW";
    doc.Date = Date;
    doc.PartyId = company_.VendorId();
    doc.PartyName = "First Vendor";
    doc.Lines.push_back(Line(WhNo, Qty, std::move(Extra)));
    doc.Extra = std::move(Header);
    rows_.Document(TDocKind::Borrow, doc);
    return doc.Lines[0].Id;
  }

  // A return (or, into purchasing, a conversion) of a borrow line.
  void GiveBack(TDocKind Kind, const std::string& PodtId, TDateTime Date, const char* WhNo,
                double Qty, const char* Imported = "BO") {
    TDocRowSet doc;
    doc.No = Kind == TDocKind::BorrowReturn ? "RB" : "RC";
    doc.TranType = Kind == TDocKind::BorrowReturn ? "RBORROW" : "RECEIVE";
    doc.Date = Date;
    doc.PartyId = company_.VendorId();
    doc.PartyName = "First Vendor";
    doc.Lines.push_back(
        Line(WhNo, Qty, {{"PODT_ID", Variant(PodtId)}, {"IMPORTED", Variant(Imported)}}));
    rows_.Document(Kind, doc);
  }

  // Borrow 10 at MAIN on 20 Feb, 1 cancelled, 4 back on 25 Feb; borrow 3 at
  // EAST on 22 Feb; in March 2 back at MAIN and 1 at EAST.
  void WriteBorrowings() {
    const std::string main =
        Borrow("B-1", EncodeDate(2026, 2, 20), "MAIN", 10, {{"QTY_CANCEL", Variant(1.0)}});
    GiveBack(TDocKind::BorrowReturn, main, EncodeDate(2026, 2, 25), "MAIN", 4);
    const std::string east = Borrow("B-2", EncodeDate(2026, 2, 22), "EAST", 3);
    GiveBack(TDocKind::BorrowReturn, main, EncodeDate(2026, 3, 5), "MAIN", 2);
    GiveBack(TDocKind::BorrowReturn, east, EncodeDate(2026, 3, 6), "EAST", 1);
  }

  TFixtureCompany company_;
  TDocumentRowsWriter rows_;
};

const TDateTime kMarchFrom = EncodeDate(2026, 3, 1);
const TDateTime kMarchTo = EncodeDate(2026, 3, 31);

TEST_F(LendingBalancesTest, StatusCarriesEachWarehousesPreviousBalanceIntoTheRunningBalance) {
  WriteBorrowings();
  // A return that names no borrow line, and one imported from elsewhere.
  GiveBack(TDocKind::BorrowReturn, "", EncodeDate(2026, 2, 26), "MAIN", 5);
  GiveBack(TDocKind::BorrowReturn, "L00001", EncodeDate(2026, 3, 7), "MAIN", 5, "");

  const TLendingStatus status = ufLendingStatus(TLendingSide::Borrowing, kMarchFrom, kMarchTo);
  const std::string item = company_.ItemId(fixture::kStockItem);
  EXPECT_DOUBLE_EQ(status.Previous.at({item, "MAIN"}).Balance, 5);
  EXPECT_DOUBLE_EQ(status.Previous.at({item, "EAST"}).Balance, 3);
  EXPECT_EQ(status.Previous.at({item, "EAST"}).WhhdId, company_.WarehouseId("EAST"));

  const std::vector<TLendingItemGroup> groups = ufLendingStatusGroups(status);
  ASSERT_EQ(groups.size(), 1U);
  ASSERT_EQ(groups[0].Warehouses.size(), 2U);
  const TLendingWarehouseGroup& east = groups[0].Warehouses[0];
  const TLendingWarehouseGroup& main = groups[0].Warehouses[1];
  EXPECT_EQ(east.WhNo, "EAST");
  EXPECT_DOUBLE_EQ(east.Previous, 3);
  EXPECT_DOUBLE_EQ(east.Closing, 2);
  EXPECT_EQ(main.WhNo, "MAIN");
  EXPECT_DOUBLE_EQ(main.Previous, 5);
  ASSERT_EQ(main.Rows.size(), 1U);
  EXPECT_DOUBLE_EQ(main.Rows[0].Line.Returned, 2);
  EXPECT_EQ(main.Rows[0].Line.DocType, "RBORROW");
  EXPECT_EQ(main.Rows[0].Line.Party, "First Vendor");
  EXPECT_DOUBLE_EQ(main.Rows[0].NotReturned, 3);
  EXPECT_DOUBLE_EQ(groups[0].Closing, 5);
}

TEST_F(LendingBalancesTest, CriteriaChooseThePeriodsLinesButNotWhatWasOutBefore) {
  WriteBorrowings();
  GiveBack(TDocKind::BorrowReturn, "", EncodeDate(2026, 3, 8), "MAIN", 1);  // names no line
  // Every earlier line has a quantity of 3 or more: the criteria leave them
  // out, yet they still make up the previous balances.
  const std::vector<TLendingItemGroup> groups =
      ufLendingStatusGroups(ufLendingStatus(TLendingSide::Borrowing, kMarchFrom, kMarchTo, "QTY < 3"));
  ASSERT_EQ(groups.size(), 1U);
  ASSERT_EQ(groups[0].Warehouses.size(), 2U);
  EXPECT_DOUBLE_EQ(groups[0].Warehouses[0].Previous, 3);
  EXPECT_DOUBLE_EQ(groups[0].Warehouses[0].Closing, 2);
  EXPECT_DOUBLE_EQ(groups[0].Warehouses[1].Previous, 5);
  EXPECT_DOUBLE_EQ(groups[0].Warehouses[1].Closing, 3);

  // A criterion that leaves one warehouse's lines out prints only the other.
  const std::vector<TLendingItemGroup> east = ufLendingStatusGroups(
      ufLendingStatus(TLendingSide::Borrowing, kMarchFrom, kMarchTo, "WH_NO = 'EAST'"));
  ASSERT_EQ(east.size(), 1U);
  ASSERT_EQ(east[0].Warehouses.size(), 1U);
  EXPECT_EQ(east[0].Warehouses[0].WhNo, "EAST");
  EXPECT_DOUBLE_EQ(east[0].Closing, 2);
}

TEST_F(LendingBalancesTest, PeriodBoundsCancelsAndConversionsMoveTheBalances) {
  // On the from date: in the period; the day before: previous. A conversion
  // into purchasing in the period lowers the running balance like a return.
  const std::string before =
      Borrow("B-1", EncodeDate(2026, 2, 28), "MAIN", 4, {{"QTY_CANCEL", Variant(1.0)}});
  Borrow("B-2", kMarchFrom, "MAIN", 6, {{"QTY_CANCEL", Variant(2.0)}});
  Borrow("B-3", kMarchTo, "MAIN", 1);
  Borrow("B-4", kMarchTo + 1, "MAIN", 50);
  GiveBack(TDocKind::Purchase, before, EncodeDate(2026, 3, 10), "MAIN", 3);

  const std::vector<TLendingItemGroup> groups =
      ufLendingStatusGroups(ufLendingStatus(TLendingSide::Borrowing, kMarchFrom, kMarchTo));
  ASSERT_EQ(groups.size(), 1U);
  const TLendingWarehouseGroup& main = groups[0].Warehouses.at(0);
  EXPECT_DOUBLE_EQ(main.Previous, 3);
  std::vector<double> running;
  for (const TLendingStatusRow& row : main.Rows) running.push_back(row.NotReturned);
  EXPECT_EQ(running, (std::vector<double>{7, 4, 5}));
  EXPECT_DOUBLE_EQ(main.Rows[1].Line.Converted, 3);
  EXPECT_EQ(ufLendingDocTypeName(main.Rows[1].Line.DocType), "Receive");
  EXPECT_EQ(ufLendingDocTypeName("OTHER"), "OTHER");
}

TEST_F(LendingBalancesTest, LendingSideReadsLendDocumentsAndTheirReturns) {
  TDocRowSet lend;
  lend.No = "L-1";
  lend.TranType = "LEND";
  lend.Date = EncodeDate(2026, 3, 2);
  lend.PartyId = company_.CustomerId();
  lend.PartyName = "First Customer";
  lend.Lines.push_back(Line("MAIN", 8));
  rows_.Document(TDocKind::Lend, lend);
  TDocRowSet back;
  back.No = "RL-1";
  back.TranType = "RLEND";
  back.Date = EncodeDate(2026, 3, 3);
  back.PartyName = "First Customer";
  back.Lines.push_back(
      Line("MAIN", 3, {{"SODT_ID", Variant(lend.Lines[0].Id)}, {"IMPORTED", Variant("LE")}}));
  rows_.Document(TDocKind::LendReturn, back);

  const auto groups =
      ufLendingStatusGroups(ufLendingStatus(TLendingSide::Lending, kMarchFrom, kMarchTo));
  ASSERT_EQ(groups.size(), 1U);
  EXPECT_DOUBLE_EQ(groups[0].Closing, 5);
  EXPECT_TRUE(ufLendingStatusGroups(ufLendingStatus(TLendingSide::Borrowing, kMarchFrom, kMarchTo))
                  .empty());
}

TEST_F(LendingBalancesTest, ReturnDetailCountsOffReturnedCancelledAndConverted) {
  Borrow("B-1", EncodeDate(2026, 3, 4), "MAIN", 10,
         {{"QTY_RECE", Variant(3.0)}, {"QTY_CANCEL", Variant(2.0)}, {"QTY_INVO", Variant(0.0)}});
  TTesselQuery query(nullptr);
  query.SetDatabaseName(kCompanyDatabase);
  for (const std::string& line : ufReturnDetailSql(TLendingSide::Borrowing)) query.SQL().Add(line);
  query.Open();
  ASSERT_FALSE(query.Eof());
  const auto qty = [&](const char* Field) { return query.FieldByName(Field)->AsFloat(); };
  EXPECT_DOUBLE_EQ(ufNotReturned(qty("QTY"), qty("QTY_RECE"), qty("QTY_CANCEL"), qty("QTY_INVO")),
                   5);

  TTesselQuery lending(nullptr);
  lending.SetDatabaseName(kCompanyDatabase);
  for (const std::string& line : ufReturnDetailSql(TLendingSide::Lending)) lending.SQL().Add(line);
  lending.Open();
  EXPECT_TRUE(lending.Eof());
}

TEST_F(LendingBalancesTest, ScheduleListsOpenQuantitiesDueInThePeriodByDateAndItem) {
  const auto due = [](TDateTime Date) {
    return TExtraFields{{"EXPECT_DATE", Variant::FromDate(Date)}};
  };
  // 10 - 3 returned - 2 cancelled - 5 converted: nothing open.
  Borrow("B-1", EncodeDate(2026, 2, 1), "MAIN", 10,
         {{"QTY_RECE", Variant(3.0)}, {"QTY_CANCEL", Variant(2.0)}, {"QTY_INVO", Variant(5.0)}},
         due(EncodeDate(2026, 3, 10)));
  Borrow("B-2", EncodeDate(2026, 2, 2), "MAIN", 4, {{"QTY_RECE", Variant(1.0)}}, due(kMarchTo));
  Borrow("B-3", EncodeDate(2026, 2, 3), "EAST", 2, {}, due(kMarchTo + 1));
  Borrow("B-4", EncodeDate(2026, 2, 4), "EAST", 6, {}, due(EncodeDate(2026, 3, 12)));
  Borrow("B-5", EncodeDate(2026, 2, 5), "EAST", 6, {}, {});

  const std::vector<TReturnScheduleRow> rows =
      ufReturnSchedule(TLendingSide::Borrowing, kMarchFrom, kMarchTo);
  ASSERT_EQ(rows.size(), 2U);
  EXPECT_EQ(rows[0].DocNo, "B-2");
  EXPECT_DOUBLE_EQ(rows[0].QtyRtn, 3);
  EXPECT_EQ(rows[0].ExpectDate, kMarchTo);
  EXPECT_EQ(rows[1].DocNo, "B-4");
  EXPECT_EQ(rows[1].ExpectDate, EncodeDate(2026, 3, 12));
  EXPECT_EQ(rows[1].Party, "First Vendor");

  // A criterion narrows the lines before the schedule is built.
  const auto east =
      ufReturnSchedule(TLendingSide::Borrowing, kMarchFrom, kMarchTo, "WH_NO = 'EAST'");
  ASSERT_EQ(east.size(), 1U);
  EXPECT_EQ(east[0].DocNo, "B-4");
}

// The report reads the borrow lines while another workstation has them open,
// and that workstation saves a borrow document while the report holds them.
TEST_F(LendingBalancesTest, ReportAndEntryShareTheBorrowLines) {
  WriteBorrowings();
  ForkedProcess entry([&](StepChannel& Channel) {
    TCTable lines(nullptr);
    upOpenCompanyTable(lines, "PODTLB.DB");
    Channel.Send("open");
    Channel.Receive();
    try {
      Borrow("B-9", EncodeDate(2026, 3, 20), "MAIN", 7);
      Channel.Send("saved");
    } catch (const std::exception& e) {
      Channel.Send(std::string("failed: ") + e.what());
    }
    Channel.Receive();
  });
  ASSERT_EQ(entry.Receive(), "open");
  EXPECT_DOUBLE_EQ(
      ufLendingStatusGroups(ufLendingStatus(TLendingSide::Borrowing, kMarchFrom, kMarchTo))[0]
          .Closing,
      5);
  {
    // The report's own open of the lines, as its form keeps it.
    TCTable reportLines(nullptr);
    reportLines.SetDatabaseName(kCompanyDatabase);
    reportLines.SetTableName("PODTLB.DB");
    reportLines.SetReadOnly(true);
    reportLines.Open();
    EXPECT_EQ(entry.Ask("save"), "saved");
  }
  entry.Send("end");
  EXPECT_EQ(entry.Wait(), 0);
  EXPECT_DOUBLE_EQ(
      ufLendingStatusGroups(ufLendingStatus(TLendingSide::Borrowing, kMarchFrom, kMarchTo))[0]
          .Closing,
      12);
}

}  // namespace
}  // namespace norvik::test
