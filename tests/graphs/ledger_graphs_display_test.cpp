// The ledger, profit and aging graphs computed for real and shown by their
// display forms through the Preview: each display opens with rows, and the
// run's tables are gone after it closes. With NORVIK_SCREENSHOT_DIR set the
// displays are painted to files.

#include <gtest/gtest.h>

#include "graph_fixture.h"
#include "graphs/balance_graphs.h"
#include "graphs/ledger_graphs.h"
#include "support/document_rows_writer.h"

namespace norvik::test {
namespace {

// "This Calendar Year" in the setup window's list of date ranges.
constexpr int kThisCalendarYear = 7;

class LedgerGraphDisplayTest : public GraphTest {
 protected:
  LedgerGraphDisplayTest() {
    // The real computations in place of the stand-ins for this test.
    upRegisterLedgerGraphs(ufKeepEnglish());
    upRegisterBalanceGraphs(ufKeepEnglish());
    const auto line = [&](const char* Acct, int M, int D, int Debit, int Credit) {
      rows_.JournalLine(Acct, EncodeDate(2026, M, D), Currency::FromInt64(Debit), Currency::FromInt64(Credit));
    };
    for (int m = 1; m <= 3; ++m) {
      line("4100", m, 5, 0, 900 + 100 * m);
      line("5100", m, 6, 300 + 20 * m, 0);
      line("6200", m, 7, 250 + 200 * m, 0);  // March ends in a loss
      line("1110", m, 8, 500 * m, 0);
      line("2100", m, 9, 0, 200);
      rows_.Budget("6200", 2026, m, Currency::FromInt64(400));
    }
    TDocRowSet invoice;
    invoice.Date = EncodeDate(2026, 3, 20);
    invoice.Lines.push_back({.PartNo = "WIDGET", .Qty = 100, .ExtPrice = Currency::FromInt64(1000), .UnitCost = 6});
    rows_.Document(TDocKind::Sales, invoice);
    TReportRow period = GraphRow("IncomeExpensebyPeriod", "DATERANGE", "NONE", "NONE", "Date", "Date");
    period.DateRange = true;
    AddGraphRow(period);
    for (int days : {10, 45, 100, 200}) {
      TDocumentRowsWriter::Row("INVOHD.DB", {{"INVOHD_ID", Variant("Z" + std::to_string(10000 + days))},
                                             {"CUST_ID", Variant(company_.CustomerId())},
                                             {"TRAN_TYPE", Variant(std::string("INVOICE"))},
                                             {"INVO_DATE", Variant::FromDate(EncodeDate(2026, 3, 31) - days)},
                                             {"DUE_DATE", Variant::FromDate(EncodeDate(2026, 3, 31) - days)},
                                             {"BALANCE", Variant(Currency::FromInt64(days * 10))}});
    }
  }

  // Range: the named date range chosen in the setup window, or none.
  void Show(const std::string& Key, const std::string& Shot, int Range = -1) {
    TfrmgphUS* form = Open(Key);
    ASSERT_NE(form, nullptr) << Key;
    if (Range >= 0) {
      form->FormActivate(form);
      form->cboRange->SetItemIndex(Range);
      form->cboRangeChange(form->cboRange);
    }
    bool filled = false;
    Preview(*form, [&](TfrmGphTableBase& View) {
      filled = !View.Chart1->Model().Labels().empty();
      upScreenshotForm(&View, Shot);
    });
    EXPECT_TRUE(filled) << Key;
    EXPECT_TRUE(answers_.Texts().empty()) << Key << ": " << (answers_.Texts().empty() ? "" : answers_.Texts()[0]);
    answers_.Clear();
  }

  TDocumentRowsWriter rows_;
};

TEST_F(LedgerGraphDisplayTest, EachDisplayShowsItsComputedRows) {
  const int before = displays_;
  Show("ProfitandLoss", "graph-display2-profit-and-loss");
  Show("IncomeExpensebyMonth", "graph-display4-income-expense-by-month");
  Show("BudgetActualbyMonth", "graph-display5-budget-actual");
  Show("NetWorthbyMonth", "graph-display6-net-worth");
  Show("IncomeExpensebyPeriod", "graph-display7-income-expense-by-period", kThisCalendarYear);
  Show("DebtorsAgingSummary", "graph-debtors-aging-pie");
  EXPECT_EQ(displays_ - before, 6);
}

}  // namespace
}  // namespace norvik::test
