#pragma once

// The fixture of the stock report form tests: the analysis report fixture
// with the stock reports registered and writers of the movements the stock
// card, the stock status summaries and the register read (receivings,
// invoices, transfers and builds of the fixture's items in March 2026).

#include <string>

#include "engine/query/dataset/program_table.h"

#include "../../analysis/forms/analysis_report_fixture.h"
#include "../stock_scenario.h"
#include "reports/inventory/forms/stock_reports.h"

namespace norvik::test {

class StockReportTest : public AnalysisReportTest, protected TStockScenario {
 protected:
  StockReportTest() : TStockScenario(company_, rows_) { upRegisterStockReports(); }
  void UseMarch(const char* Key) { SetReportValue(Key, "Date", "03/01/2026,03/31/2026"); }
  // The item-number criterion of Key, in table-filter syntax, "in" the
  // quoted Values; it replaces the one stored before.
  static void StoreItemCriterion(const char* Key, const std::string& Values) {
    TCTable table(nullptr);
    table.SetDatabaseName(kCompanyDatabase);
    table.SetTableName(kReportTable);
    table.Open();
    for (table.First(); !table.Eof();) {
      if (table.FieldByName("RscFormName")->AsString() == Key &&
          table.FieldByName("RscName")->AsString() == "Criteria9") {
        table.Delete();
      } else {
        table.Next();
      }
    }
    TReportRow row;
    row.FormName = Key;
    row.TableType = "TABLE";
    row.FieldName = "PART_NO";
    row.Operator = "[]";
    row.ParaMemo = Values;
    row.FieldDes = "[] " + Values;
    row.FieldDesName = "Item No.";
    row.Name = "Criteria9";
    WriteReportRow(table, row);
  }
};

}  // namespace norvik::test
