#pragma once

// One small company for the scenario tests of the masters, the ledger and the
// documents. It is made the way the program makes one: a data root seeded
// from the delivered data, the company folder built by the new-company
// routine, then opened by the data module, which loads its settings. On top
// of the delivered defaults it holds:
//   - a chart of 36 accounts in the nine classes (summary heads of level 1,
//     one summary of level 2 under Assets, detail accounts below), every one
//     of the 35 posting-account settings naming a detail account of it;
//   - inventory categories "General" and "Services";
//   - the home currency USD and the foreign currency EUR at 30/1 (one EUR is
//     30 USD), with multiple currencies switched on;
//   - warehouses MAIN (the default) and EAST;
//   - a stock item, a service, an assembly and its component, with their
//     warehouse rows and the assembly's bill of material;
//   - one customer and one vendor, both on "NET 30" and tax code S5;
//   - "Decimal" and "DecimalUP" 2, the GL cut-off date 2026-01-01, no
//     closing date.
// Record keys come from the company's counters as the forms draw them; look
// them up by number (ItemId("WIDGET")). The company is built once per test
// program and copied for each fixture, so a test may change it freely.
// One fixture (or data module) at a time: it takes the session's database
// names. Settings it does not set are the delivered defaults of an English
// (USA) company.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "common/program_settings.h"
#include "platform/core/date_time.h"
#include "support/temp_dir.h"

namespace norvik {
class TComponent;
class TdbmMain;
}  // namespace norvik

namespace norvik::test {

namespace fixture {

// One account of the chart.
struct TAccount {
  const char* No;
  const char* Name;
  int Level;
  bool Summary;
  const char* SummaryOf;  // ACCT_NO one level up; "" for a class head
  bool Debit;             // debit-natured
};

// The chart, in number order.
inline constexpr TAccount kChart[] = {
    {"1000", "Assets", 1, true, "", true},
    {"1100", "Cash and Bank", 2, true, "1000", true},
    {"1110", "Cash on Hand", 3, false, "1100", true},
    {"1120", "Bank Account", 3, false, "1100", true},
    {"1130", "Undeposited Funds", 3, false, "1100", true},
    {"1200", "Accounts Receivable", 2, false, "1000", true},
    {"1210", "Notes Receivable", 2, false, "1000", true},
    {"1300", "Inventory", 2, false, "1000", true},
    {"1400", "Purchase Tax", 2, false, "1000", true},
    {"2000", "Liabilities", 1, true, "", false},
    {"2100", "Accounts Payable", 2, false, "2000", false},
    {"2110", "Notes Payable", 2, false, "2000", false},
    {"2200", "Sales Tax", 2, false, "2000", false},
    {"3000", "Equity", 1, true, "", false},
    {"3100", "Retained Earnings", 2, false, "3000", false},
    {"3200", "Current Earnings", 2, false, "3000", false},
    {"4000", "Revenues", 1, true, "", false},
    {"4100", "Sales", 2, false, "4000", false},
    {"4200", "Sales Returns and Discounts", 2, false, "4000", false},
    {"4300", "Service Revenue", 2, false, "4000", false},
    {"5000", "Cost", 1, true, "", true},
    {"5100", "Cost of Goods Sold", 2, false, "5000", true},
    {"5200", "Purchases and Returns", 2, false, "5000", true},
    {"5300", "Inventory Adjustments", 2, false, "5000", true},
    {"5400", "Beginning Inventory", 2, false, "5000", true},
    {"5500", "Ending Inventory", 2, false, "5000", true},
    {"6000", "Expenses", 1, true, "", true},
    {"6100", "Adjustments and Discounts", 2, false, "6000", true},
    {"6200", "Office Expenses", 2, false, "6000", true},
    {"7000", "Other Income", 1, true, "", false},
    {"7100", "Other Income and Adjustments", 2, false, "7000", false},
    {"7200", "Exchange Gain and Loss", 2, false, "7000", false},
    {"8000", "Other Expenses", 1, true, "", true},
    {"8100", "Interest Paid", 2, false, "8000", true},
    {"9000", "Income Tax", 1, true, "", true},
    {"9100", "Income Tax Expense", 2, false, "9000", true},
};

// The captions of the class tabs, by class digit - 1 (ACCT_TYPE).
inline constexpr const char* kClassNames[] = {"Assets",  "Liabilities",  "Equity",
                                              "Revenues", "Cost",         "Expenses",
                                              "Other Income", "Other Expenses", "Income Tax"};

// The 35 posting-account settings and the account each names.
struct TPostingAccount {
  const char* Setting;
  const char* No;
};
inline constexpr TPostingAccount kPostingAccounts[] = {
    {"AcctCash", "1110"},
    {"AcctAccountsReceivable", "1200"},
    {"AcctUnDepositedFunds", "1130"},
    {"AcctNotesReceivable", "1210"},
    {"AcctAccountsPayable", "2100"},
    {"AcctNotesPayable", "2110"},
    {"AcctInventory", "1300"},
    {"AcctPurchaseReturn", "5200"},
    {"AcctSalesReturn", "4200"},
    {"AcctRevenue", "4100"},
    {"AcctCOGS", "5100"},
    {"AcctInventoryAdjust", "5300"},
    {"AcctPurchaseTax", "1400"},
    {"AcctSalesTax", "2200"},
    {"AcctRetentionTax", "2200"},
    {"AcctPurchaseDiscount", "5200"},
    {"AcctSalesDiscount", "4200"},
    {"AcctPurchaseCharges", "5200"},
    {"AcctSalesCharges", "4100"},
    {"AcctCreditAdjust", "6100"},
    {"AcctDebitAdjust", "7100"},
    {"AcctDiscountAdjust", "6100"},
    {"AcctFinancialCharges", "7100"},
    {"AcctDepositBank", "1120"},
    {"AcctIssueBank", "1120"},
    {"AcctInterestPaid", "8100"},
    {"AcctCurrentEarnings", "3200"},
    {"AcctRetainedEarnings", "3100"},
    {"AcctInventoryIssue", "5300"},
    {"AcctInventoryReceipt", "5300"},
    {"AcctInventoryPurchaseVariance", "5300"},
    {"AcctExchangeGainLoss", "7200"},
    {"AcctPurchase", "5200"},
    {"AcctBeginInventory", "5400"},
    {"AcctEndInventory", "5500"},
};

// Inventory categories with the accounts that override the defaults.
struct TCategory {
  const char* Name;
  const char* Inventory;
  const char* PurchaseReturn;
  const char* SalesReturn;
  const char* Revenue;
  const char* COGS;
};
inline constexpr TCategory kGeneralCategory = {"General", "1300", "5200", "4200", "4100", "5100"};
inline constexpr TCategory kServicesCategory = {"Services", "1300", "5200", "4200", "4300", "5100"};

// Currencies: an amount in EUR is worth amount x RATE_FR / RATE_TO in USD.
inline constexpr const char* kHomeCurrency = "USD";
inline constexpr const char* kForeignCurrency = "EUR";
inline constexpr double kForeignRateFr = 30;
inline constexpr double kForeignRateTo = 1;

// Warehouses by WH_NO; MAIN is the delivered default warehouse.
inline constexpr const char* kMainWarehouse = "MAIN";
inline constexpr const char* kSecondWarehouse = "EAST";

// Items by PART_NO.
inline constexpr const char* kStockItem = "WIDGET";      // "I", in both warehouses
inline constexpr const char* kServiceItem = "INSTALL";   // "S", category Services
inline constexpr const char* kAssemblyItem = "KIT";      // "I", ASSEMBLY "Y": 4 BOLT
inline constexpr const char* kComponentItem = "BOLT";    // "I", the assembly's component
inline constexpr double kBoltsPerKit = 4;

// Stock on hand as the fixture writes it.
inline constexpr double kStockItemMainQty = 100;
inline constexpr double kStockItemEastQty = 20;
inline constexpr double kAssemblyMainQty = 5;
inline constexpr double kComponentMainQty = 500;

// The customer and vendor by number.
inline constexpr const char* kCustomerNo = "C001";
inline constexpr const char* kVendorNo = "V001";
inline constexpr const char* kTerm = "NET 30";
inline constexpr const char* kTaxCode = "S5";  // 5 %, a delivered TAX row
inline constexpr double kTaxRate = 5;

// Decimals of "Decimal" and "DecimalUP".
inline constexpr int kDecimals = 2;

// The first day of the open fiscal year ("GLCutOffDate").
TDateTime CutOffDate();

}  // namespace fixture

// A data root seeded from the delivered data alone (no company of the
// fixture's), made once per test program and kept for its other processes
// as the fixture company is. Tests copy it; they never write into it.
const std::filesystem::path& SeededDataRoot();

class TFixtureCompany {
 public:
  // A fresh copy of the fixture company, opened by its own data module on
  // the default session's databases (SysData, dbaseID, NorvikdBase), its
  // settings loaded into ProgramSettings().
  TFixtureCompany();
  // Closes the company and frees the databases; ProgramSettings() and the
  // session's private folder are put back as they were.
  ~TFixtureCompany();
  TFixtureCompany(const TFixtureCompany&) = delete;
  TFixtureCompany& operator=(const TFixtureCompany&) = delete;

  TdbmMain& DataModule() { return *dbm_; }
  // The data root and the company's folder (with a final "/").
  const std::filesystem::path& Root() const { return root_; }
  std::string CompanyFolder() const;

  // The account number a posting setting names: Account("AcctAccountsReceivable")
  // is "1200". Raises std::out_of_range for a setting that is not one of the 35.
  static std::string Account(std::string_view Setting);

  // Record keys, looked up by number; empty when there is none.
  std::string ItemId(std::string_view PartNo) const;
  std::string WarehouseId(std::string_view WhNo) const;
  std::string CustomerId() const;
  std::string VendorId() const;
  std::string AccountId(std::string_view AcctNo) const;

 private:
  TempDir dir_;
  std::filesystem::path root_;
  TProgramSettings savedSettings_;
  std::string savedPrivateDir_;
  std::unique_ptr<TComponent> owner_;
  TdbmMain* dbm_ = nullptr;
};

}  // namespace norvik::test
