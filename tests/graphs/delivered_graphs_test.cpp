// The delivered graph catalog and criteria rows of a new company: every
// graph key is one the Preview knows, in a category of "GraphCategory", and
// has the rows its computation reads.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "common/text_helpers.h"
#include "engine/query/dataset/program_table.h"
#include "graphs/forms/graph_catalog_form.h"
#include "graphs/graph_dispatch.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "reporting/criteria_store.h"
#include "support/fixture_company.h"

namespace norvik::test {
namespace {

TEST(DeliveredGraphsTest, EveryGraphIsListedOnceWithTheRowsItReads) {
  TFixtureCompany company;
  TCTable settings(nullptr);
  settings.SetDatabaseName(kCompanyDatabase);
  settings.SetTableName("SYSRSC.DB");
  settings.SetIndexName("byRscName");
  settings.Open();
  std::set<std::string> categories;
  std::string list = ufGetRsc(settings, "GraphCategory", "RscMemo");
  while (!list.empty()) categories.insert(Trim(ufGetToken(list, ',')));

  TCTable catalog(nullptr);
  catalog.SetDatabaseName(kCompanyDatabase);
  catalog.SetTableName(kGraphCatalogTable);
  catalog.Open();
  std::multiset<std::string> keys;
  for (catalog.First(); !catalog.Eof(); catalog.Next()) {
    keys.insert(catalog.FieldByName("ProgramName")->AsString());
    EXPECT_EQ(categories.count(catalog.FieldByName("Category")->AsString()), 1u)
        << catalog.FieldByName("Category")->AsString();
    EXPECT_FALSE(catalog.FieldByName("Desc")->AsString().empty());
  }
  EXPECT_EQ(keys.size(), static_cast<std::size_t>(kGraphCount));
  for (const TGraphDispatchRow& row : GraphDispatchTable()) EXPECT_EQ(keys.count(std::string(row.Key)), 1u) << row.Key;

  // Named values by graph: YEAR for the yearly graphs, RANKING for the
  // rankings and item graphs, ASOFDATE for the balance-at-a-date graphs, a
  // date range for the period graphs.
  std::map<std::string, std::set<std::string>> values;
  TCTable rows(nullptr);
  rows.SetDatabaseName(kCompanyDatabase);
  rows.SetTableName(kGraphTable);
  rows.Open();
  for (rows.First(); !rows.Eof(); rows.Next()) {
    const std::string key = rows.FieldByName("RscFormName")->AsString();
    EXPECT_NE(ufFindGraph(key), nullptr) << key;
    const std::string type = rows.FieldByName("RscCriteriaType")->AsString();
    values[key].insert(type == "DATERANGE" ? "DATERANGE" : UpperCase(rows.FieldByName("RscFieldType")->AsString()));
    EXPECT_TRUE(rows.FieldByName("RscParaMemo")->AsString().empty());
  }
  for (const char* key : {"YearlySalesByAgent", "YearlySalesByCustomer", "YearlyPurchaseVendor"}) {
    EXPECT_EQ(values[key].count("YEAR"), 1u) << key;
  }
  for (const char* key : {"TopSalesValue", "BottomSalesByValue", "TopItmQuantity", "SaleAnalysisRankingCustomer"}) {
    EXPECT_EQ(values[key].count("RANKING"), 1u) << key;
  }
  for (const char* key : {"ProfitandLoss", "NetWorthbyMonth", "DebtorsAgingSummary", "CreditorAgingSummary"}) {
    EXPECT_EQ(values[key].count("ASOFDATE"), 1u) << key;
  }
  for (const char* key : {"IncomeExpensebyPeriod", "TopSalesValue", "PurchaseAnalysicRankingVendor"}) {
    EXPECT_EQ(values[key].count("DATERANGE"), 1u) << key;
  }
}

}  // namespace
}  // namespace norvik::test
