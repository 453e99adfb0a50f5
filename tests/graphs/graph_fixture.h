/*
 * A test sets rows under a display number in Stubs(), opens a graph through the catalog with Open
 * and previews it with Preview. The preview reaches TStubComputation, which the GraphTest
 * constructor registers in place of the real computations; it logs what it was given in StubLog()
 * and copies the rows into the run's tables. Tests then check the display while it shows, and the
 * log and the tables after it closes. Stubs() and StubLog() are shared by the whole process, so
 * the constructor clears them before a test sets its own rows.
 */
#pragma once

// The company, graph rows and catalog rows the graph tests share: the
// customer-balance graph with a date range and one criterion of each kind,
// a graph with two required criteria, catalog rows in three categories, and
// stand-in computations for one graph of each display form that write the
// rows a test sets and note what they saw.

#include <gtest/gtest.h>

#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "engine/query/dataset/program_table.h"
#include "graphs/forms/graph_catalog_form.h"
#include "graphs/forms/graph_display_forms.h"
#include "graphs/forms/graph_setup_form.h"
#include "graphs/graph_computation.h"
#include "graphs/graph_dispatch.h"
#include "graphs/graph_tables.h"
#include "platform/chart/chart_model.h"
#include "platform/chart/chart_view.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "platform/ui/message_service.h"
#include "platform/ui/std_controls.h"
#include "reporting/criteria_filter.h"
#include "reporting/catalog_fixture.h"
#include "reporting/criteria_store.h"
#include "reporting/rules/report_rows.h"
#include "shell/shell_fixture.h"
#include "support/fixture_company.h"
#include "support/main_window_driver.h"
#include "support/temp_dir.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {

inline constexpr const char* kBalanceKey = "CustomerBalanceSummary";
inline constexpr const char* kRequiredKey = "TopSalesValue";

using TStubRow = std::pair<std::string, std::vector<double>>;
struct TStub {
  // A row is a label and one value per series: {"Jan", {1, 70, 3}} gives three series a point at
  // Jan.
  std::vector<TStubRow> First;
  std::vector<TStubRow> Second;  // display 2's lower chart
  // Copied to Run.Loss after the rows are written. It is not derived from them, so a test with
  // negative rows must set it itself.
  bool Loss = false;
};
// What each display's stand-in writes, by display number.
inline std::map<int, TStub>& Stubs() {
  // Created on first use. Indexing a display that no test has set adds an empty stub, which makes
  // the run write no rows.
  static std::map<int, TStub> stubs;
  return stubs;
}
// Plain copies of what a run was given. The table names stay usable after the run has deleted its
// tables, which is how tests check that they are gone.
struct TStubSeen {
  std::string Key;
  std::vector<std::string> Tables;
  std::string Filter;
};
inline std::vector<TStubSeen>& StubLog() {
  // One entry per run, oldest first. An empty log after a preview means it was stopped before
  // computing.
  static std::vector<TStubSeen> log;
  return log;
}

class TStubComputation : public TGraphComputation {
 public:
  explicit TStubComputation(int Display) : display_(Display) {}
  void Run(TGraphRun& Run) override {
    TStubSeen seen;
    seen.Key = Run.Key;
    seen.Tables = Run.Tables->Names();
    // Read during the run, so the entry holds the filter the criteria give at that moment,
    // including choices made in an open setup window.
    upGetGraphCriteria(Run.Key, seen.Filter);
    // Logged before any row is written, so a run that ends with empty tables is still recorded.
    StubLog().push_back(seen);
    const TStub& stub = Stubs()[display_];
    std::size_t index = 0;
    for (const std::vector<TStubRow>* rows : {&stub.First, &stub.Second}) {
      // First goes to the run's first table and Second to its second. A run with a single table
      // stops here, and its Second rows are ignored.
      if (index >= Run.Tables->Names().size()) break;
      TCTable table(nullptr);
      Run.Tables->Bind(table, index++);
      table.Open();
      for (const TStubRow& row : *rows) upAppendGraphRow(table, row.first, row.second);
    }
    Run.Loss = stub.Loss;
  }

 private:
  int display_;
};

// The graph of each display the stand-ins compute.
inline const std::map<int, std::string>& StubKeys() {
  // The constructor looks up each of these keys and uses the result without a null check, so a key
  // added here must be one that ufFindGraph knows.
  static const std::map<int, std::string> keys{{1, kBalanceKey},
                                               {2, "ProfitandLoss"},
                                               {3, "YearlySalesByCustomer"},
                                               {4, "IncomeExpensebyMonth"},
                                               {5, "BudgetActualbyMonth"},
                                               {6, "NetWorthbyMonth"},
                                               {7, "IncomeExpensebyPeriod"}};
  return keys;
}

inline TReportRow GraphRow(std::string Key, std::string CriteriaType, std::string TableType, std::string FieldName,
                           std::string FieldType, std::string FieldDesName) {
  return CriterionRow(std::move(Key), std::move(CriteriaType), std::move(TableType), std::move(FieldName),
                      std::move(FieldType), std::move(FieldDesName));
}

inline void AddGraphRow(const TReportRow& Row) { AddReportRow(Row, kGraphTable); }

inline void AddGraphCatalogRow(const std::string& Category, const std::string& Name, const std::string& Key,
                               const std::string& Desc = "") {
  AddCatalogEntry(kGraphCatalogTable, Category, Name, Key, Desc);
}

// Every row of the shared graph criteria store, as text, in file order.
inline std::vector<std::string> SharedGraphRows() {
  std::vector<std::string> rows;
  TCTable table(nullptr);
  table.SetDatabaseName(kCompanyDatabase);
  table.SetTableName(kGraphTable);
  table.Open();
  for (table.First(); !table.Eof(); table.Next()) {
    std::string text;
    // The separator keeps field boundaries visible: "AB" and "C" give "AB|C|", while "A" and "BC"
    // give "A|BC|". Comparing two results therefore shows a changed value as well as an added,
    // lost or moved row.
    for (int i = 0; i < table.FieldCount(); ++i) text += table.Fields()[i]->AsString() + "|";
    rows.push_back(text);
  }
  return rows;
}

// Work tables ("tmp" names) live in the id database.
inline bool TableExists(const std::string& Name) {
  TCTable table(nullptr);
  table.SetDatabaseName(kIdDatabaseName);
  table.SetTableName(Name);
  return table.Exists();
}

class GraphTest : public ::testing::Test,
                  protected TCatalogFixture<TfrmGraph, TfrmgphUS, &TfrmgphUS::GraphKey> {
 protected:
  GraphTest() {
    EnsureShellApplication();
    for (const std::string_view name : {kGraphCatalogTable, kGraphTable}) {
      TCTable table(nullptr);
      table.SetDatabaseName(kCompanyDatabase);
      table.SetTableName(name);
      table.Open();
      // There is no Next here: the loop relies on Delete leaving the cursor on the following row,
      // and moving on as well would skip rows.
      for (table.First(); !table.Eof();) table.Delete();
    }
    AddGraphRows();
    AddGraphCatalogRow("Financial", "Profit and Loss", "ProfitandLoss", "Income against expenses.");
    AddGraphCatalogRow("Sales", "Customer Balance Summary", kBalanceKey, "Balances of the customers.");
    AddGraphCatalogRow("Sales", "Debtors Aging Summary", "DebtorsAgingSummary", "Past due by age.");
    AddGraphCatalogRow("Sales", "Top Sales by Value", kRequiredKey);
    // A catalog entry without a graph behind it, so that tests can open its setup window and see
    // the preview refuse it.
    AddGraphCatalogRow("Sales", "Unknown", "NoSuchGraph");
    // Displays 1 and 2 already have their entries above, under the balance and profit keys.
    for (int display = 3; display <= 7; ++display) {
      AddGraphCatalogRow("Financial", "Display " + std::to_string(display), StubKeys().at(display));
    }
    Stubs().clear();
    StubLog().clear();
    for (const auto& [display, key] : StubKeys()) {
      const std::string name(ufFindGraph(key)->Computation);
      // The factory takes its own copy of the display number, because it is called long after this
      // loop has ended.
      scopes_.push_back(std::make_unique<TGraphComputationScope>(
          name, [display = display] { return std::make_unique<TStubComputation>(display); }));
    }
    // The required-criteria graph has no entry in StubKeys(), so its computation is replaced
    // separately. It shares display 1's stub: a test sets its rows in Stubs()[1].
    scopes_.push_back(std::make_unique<TGraphComputationScope>(
        "TGraphTSV", [] { return std::make_unique<TStubComputation>(1); }));
  }
  ~GraphTest() override { FreeCatalog(); }

  static void AddGraphRows() {
    TReportRow period = GraphRow(kBalanceKey, "DATERANGE", "SQL", "Invohd.Invo_Date", "Date", "Date");
    period.DateRange = true;
    AddGraphRow(period);
    AddGraphRow(GraphRow(kBalanceKey, "Criteria", "NONE", "RANKING", "Ranking", "Ranking"));
    AddGraphRow(GraphRow(kBalanceKey, "Criteria", "NONE", "YEAR", "Year", "Year"));
    AddGraphRow(GraphRow(kBalanceKey, "Criteria", "NONE", "MONTH", "Month", "Month"));
    AddGraphRow(GraphRow(kBalanceKey, "Criteria", "NONE", "ASOFDATE", "AsOfDate", "As of Date"));
    AddGraphRow(GraphRow(kBalanceKey, "Criteria", "SQL", "Customer.Cust_Name", "STRING", "Customer"));
    // Row order matters: Item No. comes before Item Type, and the preview test expects the message
    // to name the first.
    AddGraphRow(GraphRow(kRequiredKey, "Criteria", "SQL", "Invent.Item_No", "DEF_STRING", "Item No."));
    AddGraphRow(GraphRow(kRequiredKey, "Criteria", "SQL", "Invent.Item_Type", "DEF_STRING", "Item Type"));
    AddGraphRow(GraphRow("DebtorsAgingSummary", "Criteria", "NONE", "ASOFDATE", "AsOfDate", "As of Date"));
  }

  // Chooses the graph in its category and opens it as Enter does; the
  // setup window of the key afterwards (nullptr when none is open).
  TfrmgphUS* Open(const std::string& Key) {
    return OpenEntry(Key, [](TfrmGraph& Catalog) { Catalog.upOpenGraph(false); });
  }
  static std::string Value(TfrmgphUS& Form, const std::string& Kind, const std::string& Field = "RscParaMemo") {
    // Moves the window's cursor to the row found, so a caller that goes on to edit a row must
    // locate its own again. A missing row gives "<no row>", which a test can tell from an empty
    // field.
    if (!Form.tblCriteria->Locate("RscFieldType", Variant(Kind), {loCaseInsensitive})) return "<no row>";
    return Form.tblCriteria->FieldByName(Field)->AsString();
  }

  // Previews and hands the display form, while it shows, to Look; closes it
  // through its Close button.
  void Preview(TfrmgphUS& Form, const std::function<void(TfrmGphTableBase&)>& Look = {}) {
    // Set before the click, because the display is modal and the click does not return until it
    // has closed. Other modal forms pass through untouched.
    SetModalHook([&](TForm* Shown) {
      auto* display = dynamic_cast<TfrmGphTableBase*>(Shown);
      if (display == nullptr) return;
      ++displays_;
      if (Look) Look(*display);
      ClickControl(display->btnDone);
    });
    Form.btnScreen->Click();
    ProcessEvents();
    // The hook refers to Look and this call's locals, so it must not outlive the call.
    SetModalHook({});
  }

  // Declared first, so the date is already fixed while the company below is built, and stays fixed
  // until the other members are gone.
  FixedClock clock_{2026, 3, 31};
  TFixtureCompany company_;
  TScriptedAnswerer answers_;
  std::vector<std::unique_ptr<TGraphComputationScope>> scopes_;
  // Display forms shown by Preview since the test began; it is not reset between previews.
  int displays_ = 0;
};

}  // namespace norvik::test
