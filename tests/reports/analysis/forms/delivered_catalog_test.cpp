// The catalog a new company is delivered with: every report it lists starts
// a registered report form, and the ledger and receivable reports reach the
// user through their categories with the period and parameter rows their
// selection forms need.

#include <gtest/gtest.h>

#include <QPointer>
#include <cstdlib>
#include <set>

#include "analysis_report_fixture.h"
#include "common/settings_rows.h"
#include "common/text_helpers.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "platform/ui/std_controls.h"
#include "reporting/forms/print_launcher.h"
#include "reporting/forms/report_catalog_form.h"
#include "reporting/forms/report_select_form.h"
#include "reporting/report_launch_table.h"
#include "reports/bank/forms/bank_reconciliation_report.h"
#include "reports/ledger/forms/ledger_reports.h"
#include "reports/payments/forms/payment_reports.h"
#include "reports/lists/list_reports.h"
#include "reports/receivables/forms/receivables_reports.h"
#include "shell/shell_fixture.h"
#include "support/render_log.h"
#include "reports/statements/forms/customer_statements.h"
#include "reports/inventory/forms/stock_reports.h"
#include "reports/inventory/forms/inventory_lists_reports.h"
#include "reports/orders/forms/order_reports.h"
#include "reports/checks/payment_voucher.h"
#include "reports/labels/label_forms.h"

namespace norvik::test {
namespace {

// A row of the category table as plain strings, so the rows can be walked after the table object
// is gone. Key is the ProgramName field, the name the launch table is searched by.
struct TCatalogRow {
  std::string Category;
  std::string ReportName;
  std::string Key;
};

// No index is chosen before the table is opened, so callers should not count on any order of the
// rows.
std::vector<TCatalogRow> DeliveredCatalog() {
  TCTable table(nullptr);
  table.SetDatabaseName(kCompanyDatabase);
  table.SetTableName(kCategoryTable);
  table.Open();
  std::vector<TCatalogRow> rows;
  for (table.First(); !table.Eof(); table.Next()) {
    rows.push_back({table.FieldByName("Category")->AsString(), table.FieldByName("ReportName")->AsString(),
                    table.FieldByName("ProgramName")->AsString()});
  }
  return rows;
}

// The constructor registers the report forms and the destructor closes the catalog form. The tests
// create that form themselves, as the key check needs only the tables.
class DeliveredCatalogTest : public AnalysisReportTest {
 protected:
  DeliveredCatalogTest() {
    // Registration has to come before a test checks ReportClassRegistered or clicks btnOK: a key
    // can only lead to a form whose class is registered.
    EnsureShellApplication();
    upRegisterListReports();
    upRegisterLedgerReports();
    upRegisterReceivablesReports();
    upRegisterBankReports();
    upRegisterCustomerStatements();
    upRegisterPaymentReports();
    upRegisterStockReports();
    upRegisterInventoryListReports();
    upRegisterOrderReports();
    upRegisterCheckForms();
    upRegisterLabelForms();
  }
  ~DeliveredCatalogTest() override {
    // The pointer is null when the test made no catalog or the form is already deleted. Events are
    // processed here because the base fixture's destructor runs right after this one.
    if (!catalog_.isNull()) catalog_->CloseNow();
    ProcessEvents();
  }
  // Chooses the category in the shown catalog; false when it is not listed.
  bool ChooseCategory(const std::string& Category) {
    for (int i = 0; i < catalog_->lbxCategory->Items().Count(); ++i) {
      if (catalog_->lbxCategory->Items()[i] != Category) continue;
      // The row is selected first because the handler, called by hand here in place of a mouse
      // click, has to find the new selection. Tests then search tblCategory for the chosen
      // category's reports.
      catalog_->lbxCategory->SetItemIndex(i);
      catalog_->lbxCategoryClick(catalog_->lbxCategory);
      return true;
    }
    return false;
  }
  // Does not own the form, which gets Application as its owner. A QPointer turns null when its
  // object is deleted, which the destructor relies on.
  QPointer<TfrmReport> catalog_;
};

TEST_F(DeliveredCatalogTest, EveryDeliveredCatalogKeyStartsARegisteredReportForm) {
  TCTable settings(nullptr);
  settings.SetDatabaseName(kCompanyDatabase);
  settings.SetTableName("SYSRSC.DB");
  settings.SetIndexName("byRscName");
  settings.Open();
  // The memo holds the category names in one comma-separated string. ufGetToken takes each name
  // off the front of the list, which is what ends the loop; Trim drops the blanks around a name.
  std::string list = ufGetRsc(settings, "ReportCategory", "RscMemo");
  std::set<std::string> categories;
  while (!list.empty()) categories.insert(Trim(ufGetToken(list, ',')));

  const std::vector<TCatalogRow> rows = DeliveredCatalog();
  // A lower bound lets the catalog grow, and it keeps an empty table from passing the loop below
  // without a single check.
  EXPECT_GE(rows.size(), 22u);
  for (const TCatalogRow& row : rows) {
    EXPECT_EQ(categories.count(row.Category), 1u) << row.Key << " under " << row.Category;
    EXPECT_FALSE(row.ReportName.empty()) << row.Key;
    // The launcher takes the first key that the name contains: that must be
    // the row's own key, not a shorter one tested earlier.
    const int number = ufFindReportEntry(row.Key);
    // Fatal, because the number picks the launch table entry in the next checks; only a positive
    // one stands for a match.
    ASSERT_GT(number, 0) << row.Key;
    EXPECT_EQ(ReportEntry(number).Key, row.Key);
    // The class is worked out from the entry together with the program settings, so the check
    // covers the class chosen under the settings of this test.
    EXPECT_TRUE(ReportClassRegistered(ufReportEntryClass(ReportEntry(number), ProgramSettings()))) << row.Key;
  }
}

TEST_F(DeliveredCatalogTest, LedgerAndReceivableReportsAreListedUnderTheirCategories) {
  struct TCase {
    const char* Category;
    const char* Key;
    const char* ReportName;
  };
  const TCase cases[] = {
      {"Financial", "TrialBalance", "Trial Balance"},
      {"Financial", "GeneralLedger", "General Ledger"},
      {"Financial", "IncomeStatementYearly", "Income Statement - Yearly Comparison"},
      {"Financial", "BalanceSheetMTD", "Balance Sheet"},
      {"Accounts Receivable", "CustomerAgingDetail", "Customer Aging Detail"},
      {"Accounts Receivable", "OpenInvoiceCustomer", "Open Invoice By Customer"},
      {"Accounts Receivable", "AcctsReceivableSumSalesRep", "Accounts Receivable Summary by Sales Rep"},
      {"Accounts Payable", "VendorAgingSummary", "Vendor Aging Summary"},
      {"Accounts Payable", "UnpaidBillVendor", "Unpaid Bill By Vendor"},
      {"Accounts Payable", "AccountsPayableDetail", "Accounts Payable Detail"},
  };
  catalog_ = new TfrmReport(Application);
  ShowFormForTest(catalog_);
  for (const TCase& c : cases) {
    // The category must be chosen before the search, since the rows are looked up in the form's
    // own table. Reading Category back then proves that the row found belongs to it.
    ASSERT_TRUE(ChooseCategory(c.Category)) << c.Category;
    ASSERT_TRUE(catalog_->tblCategory->Locate("ProgramName", Variant(std::string(c.Key)), {})) << c.Key;
    EXPECT_EQ(catalog_->tblCategory->FieldByName("Category")->AsString(), c.Category);
    EXPECT_EQ(catalog_->tblCategory->FieldByName("ReportName")->AsString(), c.ReportName);
  }
  // With NORVIK_SCREENSHOT_DIR set, the catalog on its longest names is painted there.
  if (const char* folder = std::getenv("NORVIK_SCREENSHOT_DIR"); folder != nullptr) {
    // The loop above ends on Accounts Payable, so the category with the long names has to be
    // chosen again before the picture is taken.
    ASSERT_TRUE(ChooseCategory("Accounts Receivable"));
    EXPECT_TRUE(SaveScreenshot(catalog_->BoundsWidget()->window(), std::string(folder) + "/delivered_catalog.png"));
  }
}

// The aging's selection form offers its as-of date, set to today, and the
// report runs from it; the trial balance's offers a period.
TEST_F(DeliveredCatalogTest, AnAgingRunsFromTheCatalogAsOfToday) {
  catalog_ = new TfrmReport(Application);
  ShowFormForTest(catalog_);
  ASSERT_TRUE(ChooseCategory("Financial"));
  ASSERT_TRUE(catalog_->tblCategory->Locate("ProgramName", Variant(std::string("TrialBalance")), {}));
  // Opens the first of two selection forms. The catalog stays open and keeps both, so the second
  // click must not replace this one.
  catalog_->btnOK->Click();
  ProcessEvents();
  ASSERT_TRUE(ChooseCategory("Accounts Receivable"));
  ASSERT_TRUE(catalog_->tblCategory->Locate("ProgramName", Variant(std::string("CustomerAgingDetail")), {}));
  catalog_->btnOK->Click();
  ProcessEvents();
  TUsrSelect* trial = nullptr;
  TUsrSelect* aging = nullptr;
  // The forms are found by their report key and not by a slot number, so the test does not depend
  // on how slots are handed out. Unused slots give null.
  for (int slot = 0; slot < kReportSlotCount; ++slot) {
    TUsrSelect* form = catalog_->SlotForm(slot);
    if (form == nullptr) continue;
    if (form->ReportKey() == "TrialBalance") trial = form;
    if (form->ReportKey() == "CustomerAgingDetail") aging = form;
  }
  ASSERT_NE(trial, nullptr);
  ASSERT_NE(aging, nullptr);
  trial->Show();
  ProcessEvents();
  EXPECT_TRUE(trial->chkTag->Enabled());

  aging->Show();
  ProcessEvents();
  EXPECT_FALSE(aging->chkTag->Enabled());
  ASSERT_TRUE(aging->tblCriteria->Locate("RscFieldType", Variant(std::string("ASOFDATE")), {loCaseInsensitive}));
  // The expected text is a fixed day, so the test holds only while the program's notion of today
  // is that day.
  EXPECT_EQ(aging->tblCriteria->FieldByName("RscParaMemo")->AsString(), "4/15/2026");
  // One click must give exactly one recorded output, and the last check shows that no message came
  // up on the way.
  ClickControl(aging->btnScreen);
  ASSERT_EQ(recorder_.Outputs.size(), 1U);
  EXPECT_EQ(PrintedTexts(recorder_.Outputs[0].Pages, "qrpLblAsofDate"), Texts{"As of Date : 4/15/2026"});
  EXPECT_TRUE(answers_.Texts().empty());
}

}  // namespace
}  // namespace norvik::test
