// The financial snapshot's figures over the fixture company with the clock on
// 15 March 2026: periods, kinds, currency conversion, the journal classes,
// the year lists, the settings and the print list; and that every shared
// table the figures filter gets its state back.

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/notices.h"
#include "common/date_text.h"
#include "common/settings_rows.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "shell/data_module.h"
#include "snapshot/snapshot_figures.h"
#include "support/company_tables.h"
#include "support/fixture_company.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

using TRowValues = std::vector<std::pair<const char*, Variant>>;

// Writes through a table component of its own, opened and closed here, so adding a row leaves the
// cursors, filters and indexes of the data module's shared tables alone. Fields not listed in
// Values are not set.
void AddRow(const char* Table, const TRowValues& Values) {
  TCTable table(nullptr);
  upOpenCompanyTable(table, Table);
  table.Append();
  for (const auto& [field, value] : Values) table.FieldByName(field)->SetAsVariant(value);
  table.Post();
  table.Close();
}

Variant Day(int Year, int Month, int DayOfMonth) { return Variant::FromDate(EncodeDate(Year, Month, DayOfMonth)); }

// Counts on through all tests of the process and is not reset, so keys such as "S1" and "S2" stay
// unique whichever table they go to. No test may expect a particular key.
int rowCounter = 0;
std::string NextKey() { return "S" + std::to_string(++rowCounter); }

void AddInvoice(Variant Date, Currency Total) {
  const std::string key = NextKey();
  AddRow("INVOHD.DB", {{"INVOHD_ID", Variant(key)}, {"INVO_NO", Variant("I" + key)}, {"TRAN_TYPE", Variant("I")},
                       {"INVO_DATE", Date}, {"TOTAL", Variant(Total)}});
}

void AddReceipt(Variant Date, Currency Paid) {
  const std::string key = NextKey();
  AddRow("ARPHD.DB", {{"ARPHD_ID", Variant(key)}, {"PAID_NO", Variant("P" + key)}, {"PAID_DATE", Date},
                      {"PAID_AMT", Variant(Paid)}});
}

// TOTAL is written one unit above SUBTOTAL so that a test can tell which column a figure adds up:
// an order of 400 shows 400.00 in edtSO_D, but 401 in the year list over TOTAL. Rates of 0 mean no
// conversion.
void AddSalesOrder(Variant Date, Currency SubTotal, double RateFr = 0, double RateTo = 0,
                   const char* TranType = "SO") {
  const std::string key = NextKey();
  AddRow("SOHD.DB", {{"SOHD_ID", Variant(key)}, {"SO_NO", Variant("O" + key)}, {"TRAN_TYPE", Variant(TranType)},
                     {"SO_DATE", Date}, {"SUBTOTAL", Variant(SubTotal)}, {"TOTAL", Variant(SubTotal + Currency(1))},
                     {"RATE_FR", Variant(RateFr)}, {"RATE_TO", Variant(RateTo)}});
}

// The header id "H" + key matches no invoice that AddInvoice writes, so the line stands alone and
// has to carry its own INVO_DATE. SodtId and Imported decide whether the line counts as invoiced
// from a sales order.
void AddInvoiceLine(Variant Date, Currency Amount, const char* SodtId, const char* Imported) {
  const std::string key = NextKey();
  AddRow("INVODT.DB", {{"INVODT_ID", Variant(key)}, {"INVOHD_ID", Variant("H" + key)}, {"INVO_DATE", Date},
                       {"EXT_PRICE", Variant(Amount)}, {"SODT_ID", Variant(SodtId)},
                       {"IMPORTED", Variant(Imported)}});
}

// Writes a single line without its offsetting entry or a journal header, so debits and credits
// need not balance in these tests. Each class total can then be checked on its own.
void AddJournalLine(const char* Account, const char* Type, Currency Debit, Currency Credit) {
  const std::string key = NextKey();
  AddRow("JOURDT.DB", {{"JourDt_Id", Variant(key)}, {"JourHd_Id", Variant("J" + key)}, {"Acct_No", Variant(Account)},
                       {"Jour_Type", Variant(Type)}, {"Debit_Amt", Variant(Debit)},
                       {"Credit_Amt", Variant(Credit)}});
}

Currency Money(const char* Text) { return Currency::FromDouble(std::stod(Text)); }

class SnapshotFiguresTest : public ::testing::Test {
 protected:
  // Members are built in the order of their declaration: company before tables, because tables
  // takes its pointers from the company's data module. Moving company below tables would read it
  // before it exists.
  SnapshotFiguresTest() : clock(2026, 3, 15), tables(ufSnapTables(company.DataModule())) {}

  // Computes all figures anew on each call, so a test must call it again after adding rows. A name
  // that is not among the figures gives an empty string in the tests' lookups, which fails the
  // comparison instead of throwing.
  std::map<std::string, std::string> Texts(bool Multi = false) {
    TSnapOptions options;
    options.MultipleCurrency = Multi;
    std::map<std::string, std::string> texts;
    for (const TSnapFigure& figure : ufSnapComputeFigures(tables, Date(), options)) texts[figure.Name] = figure.Text;
    return texts;
  }
  TTesselTable& Settings() { return *company.DataModule().tblSysRsc; }

  TFixtureCompany company;
  FixedClock clock;
  TSnapTables tables;
  // Declared before sink, whose lambda appends to it, so it is built first and destroyed last.
  std::vector<std::string> notices;
  TNoticeSinkScope sink{[this](TNoticeKind, const std::string& Text) { notices.push_back(Text); }};
};

TEST_F(SnapshotFiguresTest, SalesReceivablesAndOrderBacklogFollowThePeriods) {
  AddInvoice(Day(2026, 3, 15), Money("105"));
  AddInvoice(Day(2026, 3, 2), Money("210"));
  AddInvoice(Day(2026, 1, 10), Money("52.5"));
  AddReceipt(Day(2026, 3, 15), Money("100"));
  // The day holds 105, the month adds 210 for 315, and the year adds January's 52.5 for 367.50.
  // Taking off the 100 received leaves the 267.50 of edtTotal_AR_Y.
  auto texts = Texts();
  EXPECT_EQ(texts["edtInvoiced_AR_D"], "105.00  ");
  EXPECT_EQ(texts["edtInvoiced_AR_M"], "315.00  ");
  EXPECT_EQ(texts["edtInvoiced_AR_Y"], "367.50  ");
  EXPECT_EQ(texts["edtPayment_AR_D"], "100.00  ");
  EXPECT_EQ(texts["edtPayment_AR_Y"], "100.00  ");
  EXPECT_EQ(texts["edtTotal_AR_Y"], "267.50  ");
  // This figure is built from invoice lines, and so far only headers exist, so it stays at zero
  // while the AR figures already count the invoices.
  EXPECT_EQ(texts["edtInvoiced_D"], "0.00  ");
  // No sales order at all: the backlog shows "0.00" as it is.
  EXPECT_EQ(texts["edtOpen_SO_Y"], "0.00");
  EXPECT_EQ(texts["edtOpen_PO_Y"], "0.00");
  // Texts() keys the figures by name, so equal sizes also show that no two figures share a name.
  EXPECT_EQ(texts.size(), ufSnapFigureNames().size());

  // A sales order of today, of which a line of 150 was invoiced today; a
  // line typed into an invoice (not imported) and a quotation count nowhere.
  AddSalesOrder(Day(2026, 3, 15), Money("400"));
  AddSalesOrder(Day(2026, 3, 15), Money("999"), 0, 0, "QU");
  AddInvoiceLine(Day(2026, 3, 15), Money("150"), "L1", "SO");
  // Lines count only when both SODT_ID and IMPORTED are filled. This one lacks the first and the
  // next one lacks the second, so each condition is tested alone.
  AddInvoiceLine(Day(2026, 3, 15), Money("70"), "", "SO");
  AddInvoiceLine(Day(2026, 3, 15), Money("80"), "L2", "");
  texts = Texts();
  EXPECT_EQ(texts["edtSO_D"], "400.00  ");
  EXPECT_EQ(texts["edtSO_Y"], "400.00  ");
  EXPECT_EQ(texts["edtInvoiced_D"], "150.00  ");
  // The backlog is what was ordered less what was invoiced from orders: 400 - 150 = 250. Counting
  // the quotation or either of the other lines would change it.
  EXPECT_EQ(texts["edtOpen_SO_Y"], "250.00  ");
}

// Puts one receipt of 10 at a time on a date at the edge of a period, so each sum must be either
// 10 or 0. Dates after the clock's day still count: 31 March belongs to the month and 31 December
// to the year, though today is 15 March.
TEST_F(SnapshotFiguresTest, MonthAndYearCoverTheWholeCalendarMonthAndYear) {
  struct TCase {
    // The order is month, day, year, unlike Day(), which takes the year first. Month_ and Year_
    // say whether the date falls into the current month and year.
    int Month, Day, Year;
    bool Today, Month_, Year_;
  };
  const TCase cases[] = {
      {3, 15, 2026, true, true, true},   {3, 1, 2026, false, true, true},  {3, 31, 2026, false, true, true},
      {2, 28, 2026, false, false, true}, {4, 1, 2026, false, false, true}, {1, 1, 2026, false, false, true},
      {12, 31, 2026, false, false, true}, {12, 31, 2025, false, false, false}, {1, 1, 2027, false, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Year) + "-" + std::to_string(c.Month) + "-" + std::to_string(c.Day));
    const std::string before = NextKey();
    AddReceipt(Day(c.Year, c.Month, c.Day), Money("10"));
    const TSnapPeriodSums sums = ufSnapPeriodSums(*tables.ARPHD, "PAID_DATE", "PAID_AMT", Date(), false);
    EXPECT_EQ(sums.Today, Money(c.Today ? "10" : "0"));
    EXPECT_EQ(sums.MTD, Money(c.Month_ ? "10" : "0"));
    EXPECT_EQ(sums.YTD, Money(c.Year_ ? "10" : "0"));
    EXPECT_EQ(sums.All, Money("10"));
    // The filters the drill-downs set give the same sums.
    for (TSnapPeriod period : {TSnapPeriod::Today, TSnapPeriod::MTD, TSnapPeriod::YTD, TSnapPeriod::All}) {
      // The one-pass sums and the filtered totals are two ways to the same number. They must
      // agree, or a figure would differ from the list that opens behind it.
      EXPECT_EQ(ufSnapPeriodTotal(*tables.ARPHD, "PAID_DATE", "PAID_AMT", period, Date(), false), sums.Of(period));
    }
    // Start the next case from an empty table.
    TCTable& table = *tables.ARPHD;
    // The table may be closed at this point, and deleting needs it open. The filter goes off so
    // that no hidden row survives into the next case, where it would add another 10 to All.
    if (!table.Active()) table.Open();
    table.SetFiltered(false);
    // Goes back to the first row before each delete, so the loop does not depend on where the
    // cursor lands afterwards.
    while (!table.IsEmpty()) {
      table.First();
      table.Delete();
    }
  }
}

// Amounts are multiplied by RATE_FR and divided by RATE_TO, and only when the multiple currency
// option is on. The option is passed to Texts() directly, so the stored setting does not affect
// those figures.
TEST_F(SnapshotFiguresTest, ForeignAmountsAreConvertedByTheRowsRates) {
  AddSalesOrder(Day(2026, 3, 15), Money("100"), 3, 2);
  upSetRsc(Settings(), "MultipleCurrency", "RSCDATA", "yes");
  ASSERT_TRUE(ufSnapMultipleCurrency(Settings()));
  EXPECT_EQ(Texts(true)["edtSO_D"], "150.00  ");
  EXPECT_EQ(Texts(false)["edtSO_D"], "100.00  ");
  // A RATE_TO of 0 divides by nothing: this order gives 100 * 3 = 300, which with the first
  // order's 150 makes 450.
  AddSalesOrder(Day(2026, 3, 15), Money("100"), 3, 0);
  EXPECT_EQ(Texts(true)["edtSO_D"], "450.00  ");
  upSetRsc(Settings(), "MultipleCurrency", "RSCDATA", "No");
  EXPECT_FALSE(ufSnapMultipleCurrency(Settings()));

  struct TRate {
    const char* Amount;
    double From, To;
    const char* Expected;
  };
  // A rate of zero or below counts as 1: 100 with 0 and 4 gives 25, and with -1 and 2 gives 50.
  // The last case shows that four decimals are kept: 10.01 / 3 is rounded to 3.3367.
  const TRate rates[] = {{"100", 3, 2, "150"}, {"100", 3, 0, "300"}, {"100", 0, 4, "25"},
                         {"100", -1, 2, "50"}, {"10.01", 1, 3, "3.3367"}};
  for (const TRate& rate : rates) {
    EXPECT_EQ(ufSnapConvert(Money(rate.Amount), rate.From, rate.To, true), Money(rate.Expected)) << rate.Amount;
    EXPECT_EQ(ufSnapConvert(Money(rate.Amount), rate.From, rate.To, false), Money(rate.Amount));
  }
}

TEST_F(SnapshotFiguresTest, JournalFiguresCountEachClassOnceAndSkipBeginningBalances) {
  // The totals are compared as differences from this reading, so journal lines already in the
  // fixture company do not matter.
  const TSnapJournalTotals before = ufSnapJournalTotals(*tables.JOURDT);
  // A credit on an income account must raise equity by the same amount, so the accounts of income
  // and expense are part of equity here.
  AddJournalLine("4100", "GE", Currency(), Money("500"));
  EXPECT_EQ(ufSnapEquity(*tables.JOURDT) - before.Equity, Money("500"));
  // Beginning balances are skipped whatever the case of the type, hence "bb" and "BB". If the 900
  // were counted, it would show in both assets and equity.
  AddJournalLine("1110", "bb", Money("900"), Currency());
  AddJournalLine("3100", "BB", Currency(), Money("900"));
  // A line without an account belongs to no class, and neither does X100 below. Their amounts of
  // 77 and 1000 would stand out in any total.
  AddJournalLine("", "GE", Money("77"), Currency());
  AddJournalLine("1120", "GE", Money("40"), Money("5"));
  AddJournalLine("2100", "GE", Money("3"), Money("30"));
  AddJournalLine("3100", "GE", Money("1"), Money("11"));
  AddJournalLine("5100", "GE", Money("20"), Money("2"));
  AddJournalLine("6200", "GE", Money("7"), Currency());
  AddJournalLine("7100", "GE", Currency(), Money("4"));
  AddJournalLine("8100", "GE", Money("2"), Currency());
  AddJournalLine("9100", "GE", Money("1"), Currency());
  AddJournalLine("X100", "GE", Money("1000"), Currency());
  const TSnapJournalTotals after = ufSnapJournalTotals(*tables.JOURDT);
  // Assets are debit less credit, 40 - 5 = 35. Liabilities are credit less debit, 30 - 3 = 27.
  EXPECT_EQ(after.Assets - before.Assets, Money("35"));
  EXPECT_EQ(after.Liabilities - before.Liabilities, Money("27"));
  // 500 + 10 + 4 - 18 - 7 - 2 - 1
  EXPECT_EQ(after.Equity - before.Equity, Money("486"));
  // The functions for a single class must give the same result as the pass that totals all classes
  // at once.
  EXPECT_EQ(ufSnapAssets(*tables.JOURDT), after.Assets);
  EXPECT_EQ(ufSnapLiabilities(*tables.JOURDT), after.Liabilities);
}

// Gives two shared tables opposite states, one open with its filter on and one closed with its
// filter off, then checks that both come back after the figures and after an exception.
TEST_F(SnapshotFiguresTest, SharedTablesGetTheirStateBackAlsoWhenAnErrorPasses) {
  AddInvoice(Day(2026, 3, 15), Money("105"));
  TCTable& invoices = *tables.INVOHD;
  TCTable& receipts = *tables.ARPHD;
  if (invoices.Active()) invoices.Close();
  invoices.SetIndexName("cpCustDate");
  invoices.SetFilter("TOTAL > 1000");
  invoices.SetFiltered(true);
  invoices.Open();
  // Read back from the table instead of repeating the literal, so the later comparison holds
  // whatever form the table keeps its filter in.
  const std::string invoiceFilter = invoices.Filter();
  TDataSource* master = invoices.MasterSource();
  // Without a master link the checks on MasterSource below would prove nothing, so the test stops
  // here if there is none.
  ASSERT_NE(master, nullptr);
  if (receipts.Active()) receipts.Close();
  receipts.SetFilter("PAID_AMT > 5");
  receipts.SetFiltered(false);
  const std::string receiptFilter = receipts.Filter();
  // The invoice of 105 does not pass the filter TOTAL > 1000, so this amount appears only if the
  // computation sets the caller's filter aside.
  EXPECT_EQ(Texts()["edtInvoiced_AR_D"], "105.00  ");
  EXPECT_TRUE(invoices.Active());
  EXPECT_EQ(invoices.IndexName(), "cpCustDate");
  // The figures' walk in record order has ended.
  EXPECT_FALSE(invoices.RecordOrder());
  EXPECT_EQ(invoices.Filter(), invoiceFilter);
  EXPECT_TRUE(invoices.Filtered());
  EXPECT_EQ(invoices.MasterSource(), master);
  EXPECT_EQ(invoices.MasterFields(), "CUST_ID");
  // Empty again because the filter TOTAL > 1000 is back in force over an invoice of 105.
  EXPECT_TRUE(invoices.IsEmpty());
  EXPECT_FALSE(receipts.Active());
  EXPECT_EQ(receipts.Filter(), receiptFilter);
  EXPECT_FALSE(receipts.Filtered());

  // A drill-down whose fill fails half-way.
  EXPECT_THROW(
      {
        TTableStateGuard state(invoices);
        upSnapDetachMaster(invoices);
        invoices.SetIndexName("");
        invoices.SetFilter(ufSnapRangeFilter("INVOHD.DB", "INVO_DATE", ufSnapPeriodRange(TSnapPeriod::MTD, Date())));
        invoices.SetFiltered(true);
        EXPECT_FALSE(invoices.IsEmpty());
        throw std::runtime_error("fill failed");
      },
      std::runtime_error);
  // The guard was destroyed while the exception left the block, and that put back the index,
  // filter, open state and master link changed inside it. Code that fills a list must therefore
  // create its guard before its first change to the table.
  EXPECT_EQ(invoices.IndexName(), "cpCustDate");
  EXPECT_EQ(invoices.Filter(), invoiceFilter);
  EXPECT_TRUE(invoices.Filtered());
  EXPECT_TRUE(invoices.Active());
  EXPECT_EQ(invoices.MasterSource(), master);
}

TEST_F(SnapshotFiguresTest, MissingFieldsAreNamedAndCountAsTheDesignSays) {
  AddInvoice(Day(2026, 3, 15), Money("105"));
  AddInvoice(Day(2025, 3, 15), Money("5"));
  // A missing amount field gives zero and one notice, not an exception.
  EXPECT_EQ(ufSnapPeriodTotal(*tables.INVOHD, "INVO_DATE", "NO_SUCH", TSnapPeriod::Today, Date(), false), Currency());
  // Without the date field the sum is taken over the table's own filter.
  const TSnapPeriodSums sums = ufSnapPeriodSums(*tables.INVOHD, "NO_DATE", "TOTAL", Date(), false);
  // Without a date nothing can be left out by period, so even Today holds both invoices, 105 + 5 =
  // 110, although one is from 2025.
  EXPECT_EQ(sums.Today, Money("110"));
  // Compares the whole list, so each missing field must be reported exactly once and in the order
  // of the calls.
  EXPECT_EQ(notices, (std::vector<std::string>{"Field not exist: NO_SUCH", "Date field not exists: NO_DATE"}));
  // A month out of range gives an empty range, with 0 as its start, and a notice.
  EXPECT_EQ(ufSnapMonthRange(2026, 13).From, 0);
  EXPECT_EQ(notices.back(), "Month number should be between 1 and 12");
}

TEST_F(SnapshotFiguresTest, YearListRunsFromDecemberToJanuaryWithEachMonthsTotal) {
  AddSalesOrder(Day(2026, 3, 15), Money("400"));  // TOTAL 401
  AddSalesOrder(Day(2026, 3, 1), Money("100"));   // TOTAL 101
  AddSalesOrder(Day(2026, 12, 31), Money("9"));   // TOTAL 10
  AddSalesOrder(Day(2026, 1, 1), Money("19"));    // TOTAL 20
  AddSalesOrder(Day(2025, 12, 31), Money("99"));
  AddSalesOrder(Day(2026, 3, 2), Money("50"), 0, 0, "QU");
  // Puts the shared order table back into its present state when the test ends, whatever the year
  // list does to its filter and index.
  TTableStateGuard state(*tables.SOHD);
  const std::vector<TYearMonthItems> rows =
      ufSnapYearList(*tables.SOHD, "SO_DATE", "TOTAL", 2026, "2026", false);
  // Months without orders get a row too, so there are always twelve. The test stops here on
  // another count.
  ASSERT_EQ(rows.size(), 12u);
  std::vector<std::string> months, totals;
  for (const TYearMonthItems& row : rows) {
    EXPECT_EQ(row.Year, "2026");
    months.push_back(row.Month);
    totals.push_back(ToString(row.Total));
  }
  EXPECT_EQ(months, (std::vector<std::string>{"12", "11", "10", "9", "8", "7", "6", "5", "4", "3", "2", "1"}));
  // March is 401 + 101 = 502, taken from TOTAL. The quotation of 50 and the order of 31 December
  // 2025 appear nowhere, while the first and last day of 2026 both count.
  EXPECT_EQ(totals, (std::vector<std::string>{"10", "0", "0", "0", "0", "0", "0", "0", "0", "502", "0", "20"}));
}

TEST_F(SnapshotFiguresTest, IntervalSettingDefaultsTo1200UnlessAWholeNumber) {
  EXPECT_EQ(ufSnapInterval(Settings()), 1200);
  // Zero is a valid interval and stays 0, and blanks around a number are ignored. Negative, empty
  // or partly numeric texts fall back to 1200.
  const std::pair<const char*, int> cases[] = {{"abc", 1200}, {"", 1200}, {"12x", 1200}, {"-5", 1200},
                                               {"0", 0},      {" 90 ", 90}, {"3600", 3600}};
  for (const auto& [text, seconds] : cases) {
    upSetRsc(Settings(), kSnapIntervalSetting, "RSCDATA", text);
    EXPECT_EQ(ufSnapInterval(Settings()), seconds) << text;
  }
  upSnapStoreInterval(Settings(), 0);
  EXPECT_EQ(ufGetRsc(Settings(), kSnapIntervalSetting, "RSCDATA"), "0");
}

TEST_F(SnapshotFiguresTest, GridLayoutsComeFromSettingsOrAllFromTheDefaults) {
  TSnapGridLayout layout = ufSnapGridLayout(Settings(), "AR Payments MTD");
  EXPECT_EQ(layout.Fields, "Paid_Date, Cust_Name, Ref_No, Paid_Amt");
  EXPECT_EQ(layout.Displays, "Date, Customer, Ref No., Amount");
  EXPECT_EQ(layout.Sizes, "Default, 20, 20, 15");
  EXPECT_EQ(layout.StretchColumn, "Cust_Name");
  // The settings' names come from the list's title with its blanks turned into underscores,
  // followed by the part's suffix.
  upSetRsc(Settings(), "AR_Payments_MTD-Grid-Fields", "RscMemo", "Paid_Date, Paid_Amt");
  upSetRsc(Settings(), "AR_Payments_MTD-Grid-Displays", "RscMemo", "When, How much");
  // One of the three empty: all three defaults.
  EXPECT_EQ(ufSnapGridLayout(Settings(), "AR Payments MTD").Fields, "Paid_Date, Cust_Name, Ref_No, Paid_Amt");
  // With the third part stored, the settings replace the defaults. Mixing them before would have
  // paired two stored fields with four default sizes.
  upSetRsc(Settings(), "AR_Payments_MTD-Grid-Sizes", "RscMemo", "Default, 15");
  layout = ufSnapGridLayout(Settings(), "AR Payments MTD");
  EXPECT_EQ(layout.Fields, "Paid_Date, Paid_Amt");
  EXPECT_EQ(layout.Displays, "When, How much");
  EXPECT_EQ(layout.Sizes, "Default, 15");
  // The stretch column does not come from these three settings, so it keeps its value even when
  // the stored fields no longer name it.
  EXPECT_EQ(layout.StretchColumn, "Cust_Name");
}

TEST(SnapshotTextsTest, FiguresShowTwoDecimalsAndTwoBlanks) {
  EXPECT_EQ(ufSnapAmountText(Currency::FromDouble(367.5)), "367.50  ");
  // The third decimal is dropped to .12, not raised to .13, and no thousands separator is written.
  EXPECT_EQ(ufSnapAmountText(Currency::FromDouble(-12345678.125)), "-12345678.12  ");
  EXPECT_EQ(ufSnapAmountText(Currency()), "0.00  ");
}

TEST(SnapshotTextsTest, PrintListHoldsTheTitleTheFiguresTrimmedAndTheSubtitle) {
  // The callback returns each figure's own name between blanks, so a line shows both which figure
  // was asked for and that the blanks were trimmed.
  const std::vector<std::string> lines =
      ufSnapPrintLines("Financial Snapshot Report", "Date: 03/15/2026",
                       [](const std::string& Figure) { return "  " + Figure + "  "; });
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kSnapPrintLineCount));
  ASSERT_EQ(ufSnapReportLabels().size(), static_cast<std::size_t>(kSnapPrintLineCount - 1));
  EXPECT_EQ(lines[0], "Financial Snapshot Report");
  EXPECT_EQ(lines[1], "edtSO_M");
  EXPECT_EQ(lines[5], "edtOpen_SO_Y");
  EXPECT_EQ(lines[25], "edtTotalBankBalance");
  EXPECT_EQ(lines[26], "Date: 03/15/2026");
  EXPECT_EQ(lines[27], "edtSO_D");
  EXPECT_EQ(lines[34], "edtPayment_AP_D");
  EXPECT_EQ(ufSnapReportLabels()[25], std::string("qrlblSubTitle"));
  EXPECT_EQ(ufSnapReportLabels()[33], std::string("qrlblAPPay_D"));
}

TEST(SnapshotTextsTest, FiltersWriteSqlDatesAndTheKindCondition) {
  const TSnapRange march = ufSnapPeriodRange(TSnapPeriod::MTD, EncodeDate(2026, 3, 15));
  EXPECT_EQ(ufSnapRangeFilter("SOHD.DB", "SO_DATE", march),
            "SO_DATE >= '2026-03-01' and SO_DATE <= '2026-03-31' and Tran_Type = 'SO'");
  // An empty range leaves out the date condition and keeps the one for the table's kind. The
  // table's name is matched without regard to case.
  EXPECT_EQ(ufSnapRangeFilter("recedt.db", "RECE_DATE", {}), "PODT_ID <> '' and IMPORTED = 'PO'");
  EXPECT_EQ(ufSnapRangeFilter("ARPHD.DB", "PAID_DATE", {}), "");
  // A leap day as the current date must still give the whole year, from 1 January to 31 December.
  const TSnapRange year = ufSnapPeriodRange(TSnapPeriod::YTD, EncodeDate(2024, 2, 29));
  EXPECT_EQ(ufDateToSQL(year.From) + " " + ufDateToSQL(year.To), "2024-01-01 2024-12-31");
}

}  // namespace
}  // namespace norvik::test
