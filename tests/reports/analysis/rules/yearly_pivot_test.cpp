// The twelve-month pivot over the fixture company: the designed queries of
// the yearly reports with the year filter, folded per key into months and
// half-years, and the year rules of the criteria.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/query/dataset/program_table.h"
#include "engine/query/dataset/tessel_query.h"
#include "platform/data/field.h"
#include "reports/analysis/analysis_conversions.h"
#include "reports/analysis/yearly_reports.h"
#include "reports/common/work_tables.h"
#include "reporting/criteria_filter.h"
#include "support/company_tables.h"
#include "support/document_rows_writer.h"
#include "support/fixture_company.h"

namespace norvik::test {
namespace {

Currency YpMoney(double Amount) { return Currency::FromDouble(Amount); }

struct TYpLine {
  std::string PartNo;
  double Qty = 0;
  double Amount = 0;
  double UnitCost = 0;
  std::string Desc{};  // the line's description; "<item> desc" when empty
};

class YearlyPivotTest : public ::testing::Test {
 protected:
  // A document dated Year-Month-Day with Lines; SubTotal is their sum unless given.
  void Doc(TDocKind Kind, const std::string& Party, const std::string& TranType, int Year, int Month,
           const std::vector<TYpLine>& Lines, const std::string& Region = "", double TotalCost = 0,
           std::optional<double> SubTotal = std::nullopt, const std::string& SaleId = "", int Day = 10) {
    TDocRowSet doc;
    doc.No = "Y" + std::to_string(++docs_);
    doc.TranType = TranType;
    doc.Date = EncodeDate(static_cast<unsigned short>(Year), static_cast<unsigned short>(Month),
                          static_cast<unsigned short>(Day));
    doc.PartyId = Party;
    doc.PartyName = Party + " name";
    doc.Region = Region;
    doc.SaleId = SaleId;
    doc.TotalCost = TotalCost;
    for (const TYpLine& l : Lines) {
      TDocLineRow row;
      row.PartNo = l.PartNo;
      row.InventId = l.PartNo.empty() ? std::string() : company_.ItemId(l.PartNo);
      row.PartDesc = l.Desc.empty() ? l.PartNo + " desc" : l.Desc;
      row.Qty = l.Qty;
      row.ExtPrice = YpMoney(l.Amount);
      row.UnitCost = l.UnitCost;
      doc.SubTotal += row.ExtPrice;
      doc.Lines.push_back(row);
    }
    if (SubTotal) doc.SubTotal = YpMoney(*SubTotal);
    rows_.Document(Kind, doc);
  }

  // The designed query of Key, filtered on Year (and with Order put first in
  // its ORDER BY line when given), folded into the pivot. As the report runs
  // it, the year is also a date range in the statement unless Range is off.
  std::vector<TYearlyPivotRow> Pivot(const std::string& Key, int Year, const std::string& Order = "",
                                     bool Range = true) {
    const TYearlyReportDef& def = ufYearlyReportDef(Key);
    TTesselQuery query(nullptr);
    query.SetDatabaseName(kCompanyDatabase);
    for (std::string line : def.Query.Sql) {
      if (!Order.empty() && line.rfind("Order", 0) == 0) line = "Order By " + Order + ", " + line.substr(9);
      query.SQL().Add(line);
    }
    if (Range) upSpliceWhere(query, ufYearlyDateRange(def.Pivot, Year));
    query.SetFilter(ufYearlyFilter(Year));
    query.SetFiltered(true);
    query.Open();
    return ufFoldYearlyPivot(query, def.Pivot);
  }

  // The fixture's items carry no category: give them one.
  static void SetCategory(const std::string& PartNo, const std::string& Category) {
    TCTable items(nullptr);
    upOpenCompanyTable(items, "INVENTOR.DB");
    for (items.First(); !items.Eof(); items.Next()) {
      if (items.FieldByName("PART_NO")->AsString() != PartNo) continue;
      items.Edit();
      items.FieldByName("CATAGORY")->SetAsString(Category);
      items.Post();
    }
    items.Close();
  }

  static const TYearlyPivotRow* Row(const std::vector<TYearlyPivotRow>& Rows, const std::string& Key) {
    for (const TYearlyPivotRow& row : Rows) {
      if (row.Key == Key) return &row;
    }
    return nullptr;
  }

  TFixtureCompany company_;
  TDocumentRowsWriter rows_;
  int docs_ = 0;
};

TEST_F(YearlyPivotTest, ProductLinesFoldIntoOneBlockWithMonthsHalvesAndLineProfit) {
  const std::string cust = company_.CustomerId();
  Doc(TDocKind::Sales, cust, "INVOICE", 2026, 3, {{fixture::kStockItem, 2, 100, 30.5}, {"", 3, 12}, {"", 0, 7}});
  Doc(TDocKind::Sales, cust, "INVOICE", 2026, 10, {{fixture::kStockItem, 1, 60, 20}});
  Doc(TDocKind::Sales, cust, "CREDITMEMO", 2026, 10, {{fixture::kStockItem, -1, -50, 20}});
  Doc(TDocKind::Sales, cust, "BEGBAL", 2026, 3, {{fixture::kStockItem, 9, 999, 1}});
  Doc(TDocKind::Sales, cust, "INVOICE", 2025, 3, {{fixture::kStockItem, 4, 400, 1}});

  const std::vector<TYearlyPivotRow> rows = Pivot("YSProduct", 2026);
  ASSERT_EQ(rows.size(), 2U);  // the empty item number and WIDGET
  const TYearlyPivotRow* widget = Row(rows, fixture::kStockItem);
  ASSERT_NE(widget, nullptr);
  const TYearlySums& s = widget->Sums;
  EXPECT_EQ(s.Amount[2], YpMoney(100));
  EXPECT_DOUBLE_EQ(s.Qty[2], 2);
  EXPECT_EQ(s.Profit[2], YpMoney(39));
  // October: the invoice and the credit memo with their stored signs.
  EXPECT_EQ(s.Amount[9], YpMoney(10));
  EXPECT_DOUBLE_EQ(s.Qty[9], 0);
  EXPECT_EQ(s.Profit[9], YpMoney(10));
  for (int m : {0, 1, 3, 4, 5, 6, 7, 8, 10, 11}) {
    EXPECT_EQ(s.Amount[static_cast<std::size_t>(m)], Currency()) << m;
  }
  EXPECT_EQ(s.FirstHalfAmount(), YpMoney(100));
  EXPECT_EQ(s.SecondHalfAmount(), YpMoney(10));
  EXPECT_EQ(s.FirstHalfProfit(), YpMoney(39));
  EXPECT_DOUBLE_EQ(s.FirstHalfQty(), 2);
  EXPECT_EQ(widget->Labels.at(0), std::string(fixture::kStockItem) + " desc");

  // A line without item number but with a quantity sums under ""; one with
  // neither is not read.
  const TYearlyPivotRow* blank = Row(rows, "");
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(blank->Sums.Amount[2], YpMoney(12));
  EXPECT_DOUBLE_EQ(blank->Sums.Qty[2], 3);

  // The report totals: half-years are the sums of their six months.
  const TYearlySums totals = ufYearlyTotals(rows);
  Currency first, second;
  for (std::size_t m = 0; m < 6; ++m) first += totals.Amount[m];
  for (std::size_t m = 6; m < 12; ++m) second += totals.Amount[m];
  EXPECT_EQ(totals.FirstHalfAmount(), first);
  EXPECT_EQ(totals.SecondHalfAmount(), second);
  EXPECT_EQ(first, YpMoney(112));
}

// The description printed for an item is that of its last line in the
// report's order (March before October here), whichever month it is in.
TEST_F(YearlyPivotTest, AKeysLabelsAreThoseOfItsLastRow) {
  const std::string cust = company_.CustomerId();
  Doc(TDocKind::Sales, cust, "INVOICE", 2026, 10, {{fixture::kStockItem, 1, 60, 20, "October text"}});
  Doc(TDocKind::Sales, cust, "INVOICE", 2026, 3, {{fixture::kStockItem, 2, 100, 30.5, "March text"}});
  Doc(TDocKind::Sales, cust, "INVOICE", 2026, 5, {{fixture::kComponentItem, 1, 10, 1, "Only text"}});
  const std::vector<TYearlyPivotRow> rows = Pivot("YSProduct", 2026);
  ASSERT_EQ(rows.size(), 2U);
  const TYearlyPivotRow* widget = Row(rows, fixture::kStockItem);
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->Labels, (std::vector<std::string>{"October text", fixture::kStockItem}));
  EXPECT_EQ(widget->Sums.Amount[2], YpMoney(100));
  EXPECT_EQ(widget->Sums.Amount[9], YpMoney(60));
  const TYearlyPivotRow* component = Row(rows, fixture::kComponentItem);
  ASSERT_NE(component, nullptr);
  EXPECT_EQ(component->Labels.at(0), "Only text");
}

TEST_F(YearlyPivotTest, AKeyIsNeverSplitByTheUsersOrderField) {
  const std::string cust = company_.CustomerId();
  // WIDGET and BOLT share a category. Ordered by the description first (BOLT, INSTALL, WIDGET), the
  // category's lines are not consecutive.
  SetCategory(fixture::kStockItem, "General");
  SetCategory(fixture::kComponentItem, "General");
  SetCategory(fixture::kServiceItem, "Services");
  Doc(TDocKind::Sales, cust, "INVOICE", 2026, 1, {{fixture::kComponentItem, 1, 5}, {fixture::kServiceItem, 1, 50}});
  Doc(TDocKind::Sales, cust, "INVOICE", 2026, 2, {{fixture::kStockItem, 1, 70}});
  const std::vector<TYearlyPivotRow> rows = Pivot("YSPT", 2026, "invodt.Part_desc");
  std::vector<std::string> keys;
  for (const TYearlyPivotRow& row : rows) keys.push_back(row.Key);
  EXPECT_EQ(keys, (std::vector<std::string>{"General", "Services"}));
  const TYearlyPivotRow* general = Row(rows, "General");
  ASSERT_NE(general, nullptr);
  EXPECT_EQ(general->Sums.Amount[0], YpMoney(5));
  EXPECT_EQ(general->Sums.Amount[1], YpMoney(70));
}

TEST_F(YearlyPivotTest, HeadersGiveAmountAndProfitPerCustomerAndRegion) {
  const std::string cust = company_.CustomerId();
  Doc(TDocKind::Sales, cust, "INVOICE", 2026, 1, {}, "NORTH", 320, 500);
  Doc(TDocKind::Sales, cust, "CREDITMEMO", 2026, 7, {}, "", -40, -100);
  Doc(TDocKind::Sales, "C00009", "INVOICE", 2026, 1, {}, "", 0, 77);  // no such customer
  const std::vector<TYearlyPivotRow> customers = Pivot("YSCustomer", 2026);
  ASSERT_EQ(customers.size(), 1U);
  const TYearlySums& s = customers[0].Sums;
  EXPECT_EQ(s.Amount[0], YpMoney(500));
  EXPECT_EQ(s.Profit[0], YpMoney(180));
  EXPECT_EQ(s.Amount[6], YpMoney(-100));
  EXPECT_EQ(s.Profit[6], YpMoney(-60));
  EXPECT_EQ(s.FirstHalfProfit(), YpMoney(180));
  EXPECT_EQ(s.SecondHalfAmount(), YpMoney(-100));

  // The region report reads every header: no region is a row of its own.
  const std::vector<TYearlyPivotRow> regions = Pivot("YSRegion", 2026);
  ASSERT_EQ(regions.size(), 2U);
  const TYearlyPivotRow* none = Row(regions, "");
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->Sums.Amount[0], YpMoney(77));
  EXPECT_EQ(none->Sums.Amount[6], YpMoney(-100));
}

TEST_F(YearlyPivotTest, VendorReceivingCountsDebitMemosAndSkipsOpeningBalancesAndExpenses) {
  const std::string vend = company_.VendorId();
  rows_.Vendor("V00002", "V002", "Quiet Vendor");
  Doc(TDocKind::Purchase, vend, "RECEIVE", 2026, 3, {{fixture::kStockItem, 2, 80}});
  Doc(TDocKind::Purchase, vend, "DEBITMEMO", 2026, 3, {{fixture::kStockItem, -1, -30}});
  Doc(TDocKind::Purchase, vend, "BEGBAL", 2026, 3, {{fixture::kStockItem, 9, 900}});
  Doc(TDocKind::Purchase, vend, "AP EXPENSE", 2026, 4, {{fixture::kStockItem, 1, 10}});
  Doc(TDocKind::Purchase, "V00002", "RECEIVE", 2026, 5, {{fixture::kStockItem, 0, 0}});
  for (const char* key : {"YPVendor", "YPProduct", "YPPT"}) {
    const std::vector<TYearlyPivotRow> rows = Pivot(key, 2026);
    const TYearlySums totals = ufYearlyTotals(rows);
    EXPECT_EQ(totals.Amount[2], YpMoney(50)) << key;
    EXPECT_EQ(totals.Amount[3], Currency()) << key;
    EXPECT_EQ(totals.FirstHalfAmount(), YpMoney(50)) << key;
  }
  // A vendor whose months are all zero still has its row.
  EXPECT_EQ(Pivot("YPVendor", 2026).size(), 2U);
}

// The year's date range in the statement keeps the same rows as the year
// filter alone, for every report's source: documents on the first and last
// day of the year count, those a day outside it do not.
TEST_F(YearlyPivotTest, TheYearsDateRangeKeepsTheRowsOfTheYearFilter) {
  const std::string cust = company_.CustomerId();
  const std::string vend = company_.VendorId();
  rows_.SalesRep("S00009", "S9", "Rep Nine", "NORTH");
  const struct {
    int Year, Month, Day;
    double Amount;
  } days[] = {{2025, 12, 31, 1}, {2026, 1, 1, 20}, {2026, 12, 31, 300}, {2027, 1, 1, 4000}};
  for (const auto& d : days) {
    Doc(TDocKind::Sales, cust, "INVOICE", d.Year, d.Month, {{fixture::kStockItem, 1, d.Amount, 0.5}}, "NORTH", 0.25,
        std::nullopt, "S00009", d.Day);
    Doc(TDocKind::Purchase, vend, "RECEIVE", d.Year, d.Month, {{fixture::kStockItem, 1, d.Amount}}, "", 0,
        std::nullopt, "", d.Day);
  }
  for (const TYearlyReportDef& def : ufYearlyReportDefs()) {
    ASSERT_FALSE(def.Pivot.DateField.empty()) << def.Key;
    const std::vector<TYearlyPivotRow> ranged = Pivot(def.Key, 2026);
    const TYearlySums totals = ufYearlyTotals(ranged);
    EXPECT_EQ(totals.Amount[0], YpMoney(20)) << def.Key;
    EXPECT_EQ(totals.Amount[11], YpMoney(300)) << def.Key;
    EXPECT_EQ(totals.FirstHalfAmount() + totals.SecondHalfAmount(), YpMoney(320)) << def.Key;
    const std::vector<TYearlyPivotRow> filtered = Pivot(def.Key, 2026, "", false);
    ASSERT_EQ(ranged.size(), filtered.size()) << def.Key;
    for (std::size_t i = 0; i < ranged.size(); ++i) {
      EXPECT_EQ(ranged[i].Key, filtered[i].Key) << def.Key;
      EXPECT_EQ(ranged[i].Labels, filtered[i].Labels) << def.Key;
      EXPECT_EQ(ranged[i].Sums, filtered[i].Sums) << def.Key;
    }
  }
  EXPECT_EQ(ufYearlyDateRange(ufYearlyReportDef("YSRegion").Pivot, 2026),
            "( invo_date >= '2026-01-01' and invo_date <= '2026-12-31' )");
  // A year no date holds leaves the year filter alone.
  EXPECT_EQ(ufYearlyDateRange(ufYearlyReportDef("YSRegion").Pivot, 0), "");
}

TEST_F(YearlyPivotTest, WorkTableGetsLabelsMonthsAndHalvesInTheDesignedFields) {
  const std::string cust = company_.CustomerId();
  Doc(TDocKind::Sales, cust, "INVOICE", 2026, 3, {{fixture::kStockItem, 2, 100, 30.5}});
  Doc(TDocKind::Sales, cust, "INVOICE", 2026, 10, {{fixture::kStockItem, 1, 60, 20}});
  const TYearlyReportDef& def = ufYearlyReportDef("YSProduct");
  TCTable work(nullptr);
  TWorkTables tables;
  ASSERT_TRUE(tables.Create(work, ufYearlyWorkTable(def)));
  work.Open();
  upWriteYearlyPivot(work, def.Pivot, Pivot("YSProduct", 2026));
  ASSERT_EQ(work.RecordCount(), 1);
  work.First();
  EXPECT_EQ(work.FieldByName("Part_No")->AsString(), fixture::kStockItem);
  EXPECT_EQ(work.FieldByName("MarchAmt")->AsCurrency(), YpMoney(100));
  EXPECT_EQ(work.FieldByName("MarchGP")->AsCurrency(), YpMoney(39));
  EXPECT_DOUBLE_EQ(work.FieldByName("MarchQty")->AsFloat(), 2);
  EXPECT_EQ(work.FieldByName("OctoberAmt")->AsCurrency(), YpMoney(60));
  EXPECT_EQ(work.FieldByName("FirstHalfGP")->AsCurrency(), YpMoney(39));
  EXPECT_EQ(work.FieldByName("SecondHalfAmt")->AsCurrency(), YpMoney(60));
  EXPECT_DOUBLE_EQ(work.FieldByName("SecondHalfQty")->AsFloat(), 1);
  work.Close();
}

TEST(YearlyRulesTest, EraYearsAndTheYearLabel) {
  const struct {
    int Stored;
    TDateFormat Format;
    int Calendar, Label;
  } cases[] = {{88, dfTaiwan, 1999, 88}, {11, dfJapan, 1999, 1999}, {2026, dfAmerican, 2026, 2026}};
  for (const auto& c : cases) {
    const int year = ufCalendarYear(c.Stored, c.Format);
    EXPECT_EQ(year, c.Calendar) << c.Stored;
    EXPECT_EQ(ufYearLabel(year, c.Format), c.Label) << c.Stored;
  }
  EXPECT_EQ(ufYearlyFilter(1999), "(dtmYear = 1999)");
}

TEST(YearlyRulesTest, LineProfitIsRoundedOnTenThousandths) {
  EXPECT_EQ(ufYearlyLineProfit(YpMoney(100), 30.5, 2), YpMoney(39));
  EXPECT_EQ(ufYearlyLineProfit(YpMoney(1), 0.33333, 1), Currency::FromRaw(6667));
  EXPECT_EQ(ufYearlyLineProfit(YpMoney(-50), 20, -1), YpMoney(-30));
}

}  // namespace
}  // namespace norvik::test
