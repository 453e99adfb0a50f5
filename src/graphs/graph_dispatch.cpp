/*
 * Holds the constant table that leads from a graph key to its computation, titles and display
 * form, and the search over it. The computation name is what ufMakeGraphComputation looks up in
 * the registry, and the display number fixes, through ufGraphTableCount and ufGraphTableFormat,
 * how many tables a run gets and how many values a row holds. The two must therefore agree: a
 * changed display number needs a computation that writes that layout.
 */
#include "graphs/graph_dispatch.h"

namespace norvik {

// Returns a reference to one static array, so rows and pointers to them stay valid for the whole
// run.
const std::array<TGraphDispatchRow, kGraphCount>& GraphDispatchTable() {
  // The computation names are matched with case, so TgraphYPPr and TGraphTIV must be spelt here as
  // they are registered. For example, IncomeExpensebyMonth leads to TGraphIEbyM and display 4,
  // whose table has three value fields for the income, cost and expenses series. A row dropped
  // without lowering kGraphCount would leave an empty key at the end of the array, which an empty
  // search key would match.
  static constexpr std::array<TGraphDispatchRow, kGraphCount> rows{{
      {"TopItmValue", "TGraphTIV", "Top Item By Value Graphs", "Item No.", "Total Sales", 1},
      {"TopItmQuantity", "TGraphTIQ", "Top Item By Quantity Graphs", "Item No.", "Qty On Hand", 1},
      {"TopSalesValue", "TGraphTSV", "Top Sales by Value Graphs", "Item No.", "Total Sales", 1},
      {"YearlyPurchaseProduct", "TgraphYPPr", "Yearly Receiving by Product Graphs", "Total Purchase Amount by month",
       "Total Purchase Amount", 1},
      {"TopSalesQuantity", "TGraphTSQ", "Top Sales by Quantity Graphs", "Item No.", "Quantity Sold", 1},
      {"BottomSalesQuantity", "TGraphBSQ", "Bottom Sales By Quantity Graphs", "Item No.", "Quantity Sold", 1},
      {"BottomSalesByValue", "TGraphBSV", "Bottom Sales By Value Graphs", "Item No.", "Total Sales", 1},
      {"GrossProfitAnalysisRankAgent", "TGraphGPARAg", "Gross Profit Analysis Ranking By Sales Representative Graphs",
       "Sales Representative", "Gross Profit", 1},
      {"GrossProfitAnalysisRankCustomer", "TGraphGPARAC", "Gross Profit Analysis Ranking By Customer Graphs",
       "Customer Name", "Gross Profit", 1},
      {"SaleAnalysisRankingCustomer", "TGraphSARC", "Sales Analysis Ranking by Customer Graphs", "Customer Name",
       "Sales Revenue", 1},
      {"SalesAnalysisRankingAgent", "TGraphSARAg", "Sales Analysis Ranking By Sales Representative Graphs",
       "Sales Representative", "Actual Revenue", 1},
      {"PurchaseAnalysicRankingVendor", "TGraphPARV", "Receiving Analysis Ranking By Vendor Graphs", "Vendor Name",
       "Actual Receiving", 1},
      {"GrossProfitAnalysisProduct", "TGraphGPARp", "Gross Profit Analysis By Product Graphs", "Item No.",
       "Gross Profit", 1},
      {"VendBalSum", "TGraphVBS", "Vendor Balance Summary Graphs", "Vendor Name", "Balance", 1},
      {"ProfitandLoss", "TGraphPLoss", "Profit and Loss (Month to Date) Graphs", "Income/Expense", "Amount", 2},
      {"CreditorAgingSummary", "TgraphCrAS", "Creditors Aging Summary Graphs", "Aging Period in Days",
       "Amount Past Due", 1},
      {"DebtorsAgingSummary", "TgraphDbtAS", "Debtors Aging Summary Graphs", "Aging Period in Days",
       "Amount Past Due", 1},
      {"YearlySalesByAgent", "TGraphYSAg", "Yearly Sales by Agent Graphs", "Gross Profit and Sales Amount",
       "Sales Amount", 3},
      {"YearlySalesByArea", "TGraphYSAr", "Yearly Sales by Area Graphs", "Gross Profit and Sales Amount",
       "Sales Amount", 3},
      {"YearlySalesByCustomer", "TGraphYSC", "Yearly Sales by Customer Graphs", "Gross Profit and Sales Amount",
       "Sales Amount", 3},
      {"YearlySalesByProduct", "TGraphYSPr", "Yearly Sales by Product Graphs", "Gross Profit and Sales Amount",
       "Sales Amount", 3},
      {"YearlyPurchaseVendor", "TgraphYPV", "Yearly Receiving by Vendor Graphs", "Purchase Amount by Month",
       "Total Purchase Amount", 1},
      {"CustomerBalanceSummary", "TGraphCBS", "Customer Balance Summary Graphs", "Customer Name", "Balance", 1},
      {"IncomeExpensebyMonth", "TGraphIEbyM", "Income and Expense by Month Graphs", "Month", "Balance", 4},
      {"IncomeExpensebyPeriod", "TGraphIEbyP", "Income and Expense by Period Graphs", "Account", "Balance", 7},
      {"BudgetActualbyMonth", "TGraphBAbyM", "Budget vs Actual Expense by Period Graphs", "Period", "Balance", 5},
      {"NetWorthbyMonth", "TGraphNWbyM", "Net Worth by Period Graphs", "Period", "Balance", 6},
  }};
  return rows;
}

// Walks the rows in order and returns the address of the first equal key; "TopSales" equals none
// and gives nullptr.
const TGraphDispatchRow* ufFindGraph(std::string_view Key) {
  for (const TGraphDispatchRow& row : GraphDispatchTable()) {
    if (row.Key == Key) return &row;
  }
  return nullptr;
}

}  // namespace norvik
