// The fixture company of the scenario tests opens through the data module
// and holds what it says: a consistent chart in nine classes that every
// posting setting points into, the currencies, warehouses, items with their
// stock and bill of material, the parties, the settings, and counters that
// hand out keys past every row it wrote.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "common/counters.h"
#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/core/variant.h"
#include "platform/data/field.h"
#include "shell/data_module.h"
#include "support/fixture_company.h"

namespace norvik::test {
namespace {

using namespace fixture;

// Checks the fixture company by reading its tables back as text and comparing them with the
// fixture's constants, with each other and with the loaded program settings. Each test builds a
// TFixtureCompany before it reads anything, because Rows reaches the tables through the database
// name alone and the settings are those this company loaded. Rows turns a table into maps from
// field name to text, and Num parses such a text where rates or quantities are compared. The tests
// then key the rows by account, part or currency and follow the links between tables. The last
// test builds two companies in turn to show that no change carries over.
double Num(const std::string& Text) { return StrToFloat(Text, DefaultFormatSettings()); }

// The rows of a company table, each as its fields' texts.
std::vector<std::map<std::string, std::string>> Rows(const char* TableName) {
  TCTable table(nullptr);
  table.SetDatabaseName(kCompanyDatabase);
  table.SetTableName(TableName);
  table.Open();
  std::vector<std::map<std::string, std::string>> rows;
  for (table.First(); !table.Eof(); table.Next()) {
    // The reference stays valid while the fields are filled in, because the next row is added only
    // in the next pass.
    auto& row = rows.emplace_back();
    for (int i = 0; i < table.FieldCount(); ++i) {
      // Names are upper-cased so that lookups need not know how the table spells them, and values
      // are trimmed so that a blank field compares equal to "". A lookup with at() throws on a
      // field the table lacks, which fails the test.
      row[UpperCase(table.Fields()[i]->FieldName())] = Trim(table.Fields()[i]->AsString());
    }
  }
  table.Close();
  return rows;
}

TEST(FixtureCompany, ChartHasNineClassesAndAConsistentHierarchy) {
  TFixtureCompany company;
  const auto chart = Rows("GLCHART.DB");
  ASSERT_EQ(chart.size(), std::size(kChart));
  std::map<std::string, std::map<std::string, std::string>> byNo;
  // Keyed by account number, so that a sub-account can look up its summary account whatever the
  // row order.
  for (const auto& row : chart) byNo[row.at("ACCT_NO")] = row;
  std::set<char> classes;
  for (const auto& [no, row] : byNo) {
    classes.insert(no[0]);
    // The first digit picks the class name: for 1200, '1' - '1' is 0, the first entry; for an
    // account starting with 9 it is 8, the ninth.
    EXPECT_EQ(row.at("ACCT_TYPE"), kClassNames[no[0] - '1']) << no;
    EXPECT_FALSE(row.at("GLCHART_ID").empty()) << no;
    // Level 1 is the top of the hierarchy: such an account is a summary and names no parent, so
    // the parent checks below do not apply to it.
    if (row.at("ACCT_LEVE") == "1") {
      EXPECT_EQ(row.at("ACCT_FLAG"), "S") << no;
      EXPECT_EQ(row.at("SUMM_ACCT"), "") << no;
      continue;
    }
    // A sub-account sits under a summary account of its class one level up
    // and takes its nature.
    ASSERT_TRUE(byNo.contains(row.at("SUMM_ACCT"))) << no;
    const auto& summary = byNo.at(row.at("SUMM_ACCT"));
    EXPECT_EQ(summary.at("ACCT_FLAG"), "S") << no;
    EXPECT_EQ(summary.at("ACCT_NO")[0], no[0]) << no;
    // The levels are stored as text and are converted before the step is checked: a level 2
    // account needs a summary on level 1.
    EXPECT_EQ(std::stoi(summary.at("ACCT_LEVE")) + 1, std::stoi(row.at("ACCT_LEVE"))) << no;
    EXPECT_EQ(summary.at("DEBI_ACCT"), row.at("DEBI_ACCT")) << no;
    // Both numbers are compared as text, so a summary sorts before its sub-accounts.
    EXPECT_GT(no, summary.at("ACCT_NO"));
  }
  EXPECT_EQ(classes, (std::set<char>{'1', '2', '3', '4', '5', '6', '7', '8', '9'}));
  // AccountId returns the row's key, not the account number the user sees.
  EXPECT_EQ(company.AccountId("1200"), byNo.at("1200").at("GLCHART_ID"));
}

TEST(FixtureCompany, EveryPostingSettingNamesADetailAccountAndIsLoaded) {
  TFixtureCompany company;
  std::set<std::string> detail;
  for (const auto& row : Rows("GLCHART.DB")) {
    // Flag D marks the accounts a posting setting may name; summary accounts carry S and are left
    // out of the set.
    if (row.at("ACCT_FLAG") == "D") detail.insert(row.at("ACCT_NO"));
  }
  int settings = 0;
  for (const auto& row : Rows("SYSRSC.DB")) {
    // Only settings whose name begins with Acct hold posting accounts; rfind with position 0 tests
    // the beginning alone.
    if (row.at("RSCNAME").rfind("Acct", 0) != 0) continue;
    ++settings;
    EXPECT_EQ(row.at("RSCDATA"), TFixtureCompany::Account(row.at("RSCNAME")));
    EXPECT_TRUE(detail.contains(row.at("RSCDATA"))) << row.at("RSCNAME");
  }
  // Without this count the loop above would also pass on a table with no posting settings at all.
  EXPECT_EQ(settings, 35);
  EXPECT_EQ(std::size(kPostingAccounts), 35u);

  // The loader read them into the program-wide settings.
  const TProgramSettings& s = ProgramSettings();
  EXPECT_EQ(s.gAcctAccountsReceivable, TFixtureCompany::Account("AcctAccountsReceivable"));
  EXPECT_EQ(s.gAcctAccountsPayable, "2100");
  EXPECT_EQ(s.gAcctExchangeGainLoss, "7200");
  EXPECT_EQ(s.gAcctEndInventory, "5500");
  // An unknown setting name throws instead of giving an empty account, so a misspelt name in a
  // test cannot go unnoticed.
  EXPECT_THROW(TFixtureCompany::Account("AcctNoSuchThing"), std::out_of_range);
}

TEST(FixtureCompany, SettingsCurrenciesAndCategories) {
  TFixtureCompany company;
  const TProgramSettings& s = ProgramSettings();
  EXPECT_EQ(s.gDecimal, 2);
  EXPECT_EQ(s.gDecimalUP, 2);
  EXPECT_EQ(s.gGLCutOffDate, CutOffDate());
  EXPECT_EQ(s.gGLClosingDate, 1);  // none
  EXPECT_EQ(s.gHomeCurrency, kHomeCurrency);
  EXPECT_TRUE(s.gMultipleCurrency);
  EXPECT_EQ(s.gDefaultWarehouse, company.WarehouseId(kMainWarehouse));

  std::map<std::string, std::pair<double, double>> rates;
  // Each currency maps to its pair of rates, RATE_FR first: the home currency is 1 to 1 and the
  // foreign one 30 to 1.
  for (const auto& row : Rows("CUR.DB")) rates[row.at("CUR_ID")] = {Num(row.at("RATE_FR")), Num(row.at("RATE_TO"))};
  EXPECT_EQ(rates.size(), 2u);
  EXPECT_EQ(rates.at(kHomeCurrency), std::pair(1.0, 1.0));
  EXPECT_EQ(rates.at(kForeignCurrency), std::pair(30.0, 1.0));

  std::map<std::string, std::string> revenue;
  for (const auto& row : Rows("GLCAT.DB")) revenue[row.at("GLCAT")] = row.at("ACCTREVENUE");
  EXPECT_EQ(revenue, (std::map<std::string, std::string>{{"General", "4100"}, {"Services", "4300"}}));

  bool taxFound = false;
  for (const auto& row : Rows("TAX.DB")) {
    // The flag stays false when the tax code has no row, so a missing row fails just like a wrong
    // rate.
    if (row.at("TAX_CODE") == kTaxCode) taxFound = Num(row.at("TAX_RATE")) == kTaxRate;
  }
  EXPECT_TRUE(taxFound);
}

TEST(FixtureCompany, ItemsStockAndBillOfMaterial) {
  TFixtureCompany company;
  const std::string main = company.WarehouseId(kMainWarehouse);
  const std::string east = company.WarehouseId(kSecondWarehouse);
  ASSERT_FALSE(main.empty());
  ASSERT_FALSE(east.empty());
  EXPECT_NE(main, east);

  std::map<std::string, std::map<std::string, std::string>> items;
  for (const auto& row : Rows("INVENTOR.DB")) items[row.at("PART_NO")] = row;
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items.at(kStockItem).at("PART_TYPE"), "I");
  EXPECT_EQ(items.at(kServiceItem).at("PART_TYPE"), "S");
  EXPECT_EQ(items.at(kServiceItem).at("GLCAT"), "Services");
  EXPECT_EQ(items.at(kAssemblyItem).at("ASSEMBLY"), "Y");
  EXPECT_EQ(items.at(kComponentItem).at("ASSEMBLY"), "N");

  // Stock per item and warehouse, and the item's total equals its rows' sum.
  std::map<std::pair<std::string, std::string>, double> stock;
  std::map<std::string, double> totals;
  for (const auto& row : Rows("WHDT.DB")) {
    // Stock is keyed by part number and warehouse, the totals by item key; the check below ties
    // the two together by requiring that both name the same item.
    stock[{row.at("PART_NO"), row.at("WHHD_ID")}] = Num(row.at("QTY_ONHAND"));
    totals[row.at("INVENT_ID")] += Num(row.at("QTY_ONHAND"));
    EXPECT_EQ(row.at("INVENT_ID"), company.ItemId(row.at("PART_NO")));
  }
  EXPECT_EQ(stock.at({kStockItem, main}), kStockItemMainQty);
  EXPECT_EQ(stock.at({kStockItem, east}), kStockItemEastQty);
  EXPECT_EQ(stock.at({kComponentItem, main}), kComponentMainQty);
  // A service has no stock row, not even one with quantity 0.
  EXPECT_FALSE(stock.contains({kServiceItem, main}));
  for (const auto& [partNo, item] : items) {
    // Indexing totals creates a 0 for an item without stock rows, so the service item must itself
    // show 0 on hand. For the stock item the total is the sum of its main and east quantities.
    EXPECT_EQ(Num(item.at("QTY_ONHAND")), totals[item.at("INVENT_ID")]) << partNo;
  }

  const auto bill = Rows("ASMDT.DB");
  ASSERT_EQ(bill.size(), 1u);
  // LINK_ID names the assembly being built and INVENT_ID the component that goes into it.
  EXPECT_EQ(bill[0].at("LINK_ID"), company.ItemId(kAssemblyItem));
  EXPECT_EQ(bill[0].at("INVENT_ID"), company.ItemId(kComponentItem));
  EXPECT_EQ(Num(bill[0].at("QTY")), kBoltsPerKit);
}

TEST(FixtureCompany, PartiesAndCountersPastEveryRow) {
  TFixtureCompany company;
  ASSERT_FALSE(company.CustomerId().empty());
  ASSERT_FALSE(company.VendorId().empty());
  // at(0) throws on an empty table, so this also requires that the party's row exists.
  EXPECT_EQ(Rows("CUSTOMER.DB").at(0).at("TERM"), kTerm);
  EXPECT_EQ(Rows("VENDOR.DB").at(0).at("TERM"), kTerm);
  EXPECT_EQ(company.ItemId(kStockItem).empty(), false);
  // An unknown part gives an empty key and does not throw, unlike an unknown setting name in
  // Account.
  EXPECT_EQ(company.ItemId("NO SUCH PART"), "");

  // The next key of each counter is none that the fixture wrote.
  TCTable& counters = *company.DataModule().tblID;
  // Counter is the name looked up in the counter table, Key the column of Table that is filled
  // from it.
  const struct {
    const char* Counter;
    const char* Table;
    const char* Key;
  } keys[] = {{"GLCHART_ID", "GLCHART.DB", "GLCHART_ID"}, {"GLCAT_ID", "GLCAT.DB", "GLCAT_ID"},
              {"WHHD_ID", "WHHD.DB", "WHHD_ID"},          {"WHDT_ID", "WHDT.DB", "WHDT_ID"},
              {"INVENT_ID", "INVENTOR.DB", "INVENT_ID"},  {"ASMDT_ID", "ASMDT.DB", "ASMDT_ID"},
              {"CUST_ID", "CUSTOMER.DB", "CUST_ID"},      {"VEND_ID", "VENDOR.DB", "VEND_ID"}};
  for (const auto& key : keys) {
    // The counter is asked once per table and its answer compared with every key already there. A
    // counter left at the last written key would hand that key out again and fail here.
    const std::string next = ufGetNextNo(counters, key.Counter);
    for (const auto& row : Rows(key.Table)) EXPECT_NE(row.at(key.Key), next) << key.Counter;
  }
}

TEST(FixtureCompany, EachFixtureIsAFreshCopy) {
  std::string folder;
  {
    // The first company lives only in this block, so it is gone before the second is built; its
    // folder name is copied out for the comparison.
    TFixtureCompany first;
    folder = first.CompanyFolder();
    upSetRsc(*first.DataModule().tblSysRsc, "Decimal", "RscData", "4");
    TCTable chart(nullptr);
    chart.SetDatabaseName(kCompanyDatabase);
    chart.SetTableName("GLCHART.DB");
    chart.Open();
    // The loop needs no Next: after a delete the following row becomes the current one, and a Next
    // would skip it.
    for (chart.First(); !chart.Eof();) chart.Delete();
  }
  TFixtureCompany second;
  EXPECT_NE(second.CompanyFolder(), folder);
  // The value is 2 again and not the 4 written above, so the second company loaded its own
  // settings.
  EXPECT_EQ(ProgramSettings().gDecimal, 2);
  EXPECT_EQ(Rows("GLCHART.DB").size(), std::size(kChart));
}

}  // namespace
}  // namespace norvik::test
