/*
 * Describes the income and expense analyses as variations on the statement fill. A member is split
 * into a side (income or expense) and a variant (period, year to date, yearly or budget), and the
 * layout, date windows and row filter follow from those two. ParseAnalysis puts them together and
 * passes the work to ParseBudgetTable or ParseTable. The field names in the layout and in the run
 * filter must stay the same, as the filter tests the amounts the layout defines.
 */
#include "reports/ledger/income_analysis.h"

#include "platform/core/exceptions.h"
#include "reports/ledger/statements.h"

namespace norvik {

namespace {

TWorkField CurrencyField(const char* Name) {
  return {Name, ftCurrency};
}
TWorkField FloatField(const char* Name) {
  return {Name, ftFloat};
}

// The statement whose date windows a date variant shares; the analyses read
// the journal only, never the history table.
TStatementMember WindowsOf(TAnalysisVariant Variant) {
  switch (Variant) {
    case TAnalysisVariant::YearToDate:
      return TStatementMember::IncomeStatementYTD;
    case TAnalysisVariant::Yearly:
      return TStatementMember::IncomeStatementYearly;
    case TAnalysisVariant::Period:
    case TAnalysisVariant::Budget:
      break;
  }
  // Period uses the plain income statement's windows. Budget would get them too, but ParseAnalysis
  // returns before asking for its windows.
  return TStatementMember::IComeStatement;
}

}  // namespace

const char* ufAnalysisKey(TAnalysisMember Member) {
  switch (Member) {
    case TAnalysisMember::ExpenseAnalysisMTD:
      return "ExpenseAnalysisMTD";
    case TAnalysisMember::ExpenseAnalysisYTD:
      return "ExpenseAnalysisYTD";
    case TAnalysisMember::ExpenseAnalysisYearly:
      return "ExpenseAnalysisYearly";
    case TAnalysisMember::IncomeAnalysisMTD:
      return "IncomeAnalysisMTD";
    case TAnalysisMember::IncomeAnalysisYTD:
      return "IncomeAnalysisYTD";
    case TAnalysisMember::IncomeAnalysisYearly:
      return "IncomeAnalysisYearly";
    case TAnalysisMember::ExpenseBudget:
      return "ExpenseBudget";
    case TAnalysisMember::IncomeBudget:
      return "IncomeBudget";
  }
  return "";
}

TStatementSide ufAnalysisSide(TAnalysisMember Member) {
  switch (Member) {
    case TAnalysisMember::ExpenseAnalysisMTD:
    case TAnalysisMember::ExpenseAnalysisYTD:
    case TAnalysisMember::ExpenseAnalysisYearly:
    case TAnalysisMember::ExpenseBudget:
      return TStatementSide::ExpenseAnalysis;
    case TAnalysisMember::IncomeAnalysisMTD:
    case TAnalysisMember::IncomeAnalysisYTD:
    case TAnalysisMember::IncomeAnalysisYearly:
    case TAnalysisMember::IncomeBudget:
      break;
  }
  // The income members break out of the switch to this return, so a new expense member must be
  // listed above or it is taken for income.
  return TStatementSide::IncomeAnalysis;
}

TAnalysisVariant ufAnalysisVariant(TAnalysisMember Member) {
  switch (Member) {
    case TAnalysisMember::ExpenseAnalysisMTD:
    case TAnalysisMember::IncomeAnalysisMTD:
      return TAnalysisVariant::Period;
    case TAnalysisMember::ExpenseAnalysisYTD:
    case TAnalysisMember::IncomeAnalysisYTD:
      return TAnalysisVariant::YearToDate;
    case TAnalysisMember::ExpenseAnalysisYearly:
    case TAnalysisMember::IncomeAnalysisYearly:
      return TAnalysisVariant::Yearly;
    case TAnalysisMember::ExpenseBudget:
    case TAnalysisMember::IncomeBudget:
      break;
  }
  return TAnalysisVariant::Budget;
}

TStatementLayout ufAnalysisLayout(TAnalysisMember Member) {
  // AmountFields defines the work table's amount fields, while Columns pairs each amount with its
  // percent by name. The two orders may differ: the yearly variant stores LastYearAmt first but
  // has YTDAmt as its first column. Each name in Columns must also appear in AmountFields.
  TStatementLayout layout;
  layout.Side = ufAnalysisSide(Member);
  layout.NameSize = 57;
  switch (ufAnalysisVariant(Member)) {
    case TAnalysisVariant::Period:
      layout.AmountFields = {CurrencyField("MTDAmt"), FloatField("MTDPct")};
      layout.Columns = {{"MTDAmt", "MTDPct"}};
      break;
    case TAnalysisVariant::YearToDate:
      layout.AmountFields = {CurrencyField("MTDAmt"), FloatField("MTDPct"), FloatField("YTDPct"),
                             CurrencyField("YTDAmt")};
      layout.Columns = {{"MTDAmt", "MTDPct"}, {"YTDAmt", "YTDPct"}};
      break;
    case TAnalysisVariant::Yearly:
      layout.AmountFields = {CurrencyField("LastYearAmt"), FloatField("LastYearPct"),
                             FloatField("YTDPct"), CurrencyField("YTDAmt")};
      layout.Columns = {{"YTDAmt", "YTDPct"}, {"LastYearAmt", "LastYearPct"}};
      break;
    case TAnalysisVariant::Budget:
      layout.AmountFields = {CurrencyField("MTDAmt"), FloatField("MTDPct"), FloatField("BudgetPct"),
                             CurrencyField("BudgetAmt")};
      layout.Columns = {{"MTDAmt", "MTDPct"}, {"BudgetAmt", "BudgetPct"}};
      break;
  }
  return layout;
}

TStatementFigures ParseAnalysis(const TStatementSources& Sources, TTesselTable* Budget,
                                TAnalysisMember Member, const TAnalysisRun& Run,
                                std::vector<TStatementRow>* Rows) {
  const TStatementLayout layout = ufAnalysisLayout(Member);
  const TAnalysisVariant variant = ufAnalysisVariant(Member);
  if (variant == TAnalysisVariant::Budget) {
    // Only the budget variant needs this table, so the other variants may pass null; the check
    // comes before the pointer is dereferenced below.
    if (Budget == nullptr) throw Exception("The budget analyses read BUDGET.DB.");
    // This path takes its period from Run.Budget; Run.From and Run.To play no part in it.
    return ParseBudgetTable(Sources, *Budget, layout, Run.Budget, Run.Text, Rows);
  }
  TStatementRun run;
  run.From = Run.From;
  run.To = Run.To;
  // The third source is null even if the caller supplied one, which keeps the fill to the journal
  // lines. Chart, lines and work table are the caller's own.
  const TStatementSources journal{Sources.Chart, Sources.Lines, nullptr, Sources.Work};
  return ParseTable(journal, layout, ufStatementWindows(WindowsOf(variant), run), Run.Text, Rows);
}

// Each variant hands ufLevelFilter a test on its own amounts, joined by "or" so that one non-zero
// column is enough: a year-to-date row with MTDAmt 0 and YTDAmt 40 meets it. Percents are not
// tested. A variant with a new amount column needs that column added here as well.
std::string ufAnalysisRunFilter(TAnalysisMember Member, int Level, bool IncludeZero) {
  switch (ufAnalysisVariant(Member)) {
    case TAnalysisVariant::Period:
      return ufLevelFilter(Level, IncludeZero, "MTDAmt <> 0");
    case TAnalysisVariant::YearToDate:
      return ufLevelFilter(Level, IncludeZero, "(MTDAmt <> 0) or (YTDAmt <> 0)");
    case TAnalysisVariant::Yearly:
      return ufLevelFilter(Level, IncludeZero, "(YTDAmt <> 0) or (LastYearAmt <> 0)");
    case TAnalysisVariant::Budget:
      break;
  }
  return ufLevelFilter(Level, IncludeZero, "(MTDAmt <> 0) or (BudgetAmt <> 0)");
}

}  // namespace norvik
