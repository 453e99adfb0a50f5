// The Beginning Balance page of the customer card, offscreen: offered for a
// party without balance or documents, its rows make the SubTotal, BEG_BAL
// and CURR_BAL, Delete on the page drops them after the question, and Save
// writes them with the customer; afterwards the page is no longer offered.
// NORVIK_SCREENSHOT_DIR set: the page is painted there.

#include <gtest/gtest.h>

#include "engine/query/dataset/program_table.h"
#include "masters/forms/customer_form.h"
#include "masters/forms/master_forms.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "platform/ui/containers.h"
#include "platform/ui/std_controls.h"
#include "shell/main_window.h"
#include "shell/shell_fixture.h"
#include "support/fixture_company.h"
#include "support/main_window_driver.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

class BeginningPageTest : public ShellTest {
 protected:
  BeginningPageTest() { upRegisterMasterForms(services); }
  ~BeginningPageTest() override { upFreeTestMainWindow(main_); }
  TfrmMain& Main() { return ufTestMainWindow(main_, company.DataModule(), services); }

  // Audit rows of the beginning-balance headers.
  static int HeaderAudits() {
    TCTable t(nullptr);
    t.SetDatabaseName(kIdDatabaseName);
    t.SetTableName("AUDITLOG.DB");
    t.Open();
    int n = 0;
    for (t.First(); !t.Eof(); t.Next()) n += t.FieldByName("table_name")->AsString() == "INVOHD.DB";
    t.Close();
    return n;
  }

  static int BeginningRows(const char* Table) {
    TCTable t(nullptr);
    t.SetDatabaseName("Norvikdbase");
    t.SetTableName(Table);
    t.Open();
    int n = 0;
    for (t.First(); !t.Eof(); t.Next()) n += t.FieldByName("TRAN_TYPE")->AsString() == "BEGBAL";
    t.Close();
    return n;
  }

  FixedClock clock{2026, 6, 15};
  TFixtureCompany company;
  TShellServices services;
  TfrmMain* main_ = nullptr;
};

TEST_F(BeginningPageTest, RowsTypedOnThePageAreSavedWithTheCustomer) {
  Settings().gCountry = 15;
  Main().upButtonClick(Main().MenuItem("mnuCustomer"));
  ProcessEvents();
  auto* form = dynamic_cast<TfrmCustomer*>(Main().ChildForm("frmCustomer"));
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->tshCustVendorBegBal->TabVisible()) << "the fixture customer has no balance or documents";

  ClickControl(form->btnNew);
  TypeInto(form->dbedtCustVendorName, "Old Harbour Ltd");
  TypeInto(form->dbedtCustVendNo, "C010");
  ASSERT_TRUE(form->tshCustVendorBegBal->TabVisible());
  // As a click on the tab does.
  form->pctCust->SetActivePage(form->tshCustVendorBegBal);
  form->pctCust->OnChange(form->pctCust);
  ProcessEvents();
  form->upSetBegBalCell(0, 1, "OLD-1");
  form->upSetBegBalCell(2, 1, "100");
  form->upSetBegBalCell(0, 2, "OLD-2");
  form->upSetBegBalCell(2, 2, "50");
  EXPECT_EQ(form->edtBegBalSubTotal->Text(), TfrmCustVentMaster::MoneyText(Currency(150)));
  TCTable& table = form->Service().Table();
  EXPECT_EQ(table.FieldByName("BEG_BAL")->AsCurrency(), Currency(150));
  EXPECT_EQ(table.FieldByName("CURR_BAL")->AsCurrency(), Currency(150));
  upScreenshotForm(form, "customer-beginning-balance");

  // Changing a row from 100 to 80 lowers the sum by 20.
  form->upSetBegBalCell(2, 1, "80");
  EXPECT_EQ(table.FieldByName("BEG_BAL")->AsCurrency(), Currency(130));
  // No to the question keeps the rows; Yes drops them.
  answers.Answer(mrNo);
  ClickControl(form->btnDelete);
  EXPECT_EQ(form->Beginning().Rows().size(), 2u);
  answers.Answer(mrYes);
  ClickControl(form->btnDelete);
  EXPECT_TRUE(form->Beginning().Rows().empty());
  EXPECT_EQ(table.FieldByName("BEG_BAL")->AsCurrency(), Currency(0));
  EXPECT_EQ(table.FieldByName("CURR_BAL")->AsCurrency(), Currency(0));

  form->upSetBegBalCell(0, 1, "OLD-1");
  form->upSetBegBalCell(2, 1, "100");
  form->upSetBegBalCell(0, 2, "OLD-2");
  form->upSetBegBalCell(2, 2, "-20");
  answers.Clear();
  ClickControl(form->btnSave);
  ProcessEvents();
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  EXPECT_EQ(BeginningRows("INVOHD.DB"), 2);
  EXPECT_EQ(BeginningRows("INVODT.DB"), 2);
  EXPECT_EQ(HeaderAudits(), 2);

  // The saved customer has documents: its page is no longer offered.
  ASSERT_TRUE(form->Service().ShowRecord("C010", "CUST_NO"));
  ProcessEvents();
  EXPECT_EQ(form->Service().Table().FieldByName("BEG_BAL")->AsCurrency(), Currency(80));
  EXPECT_FALSE(form->tshCustVendorBegBal->TabVisible());
}

}  // namespace
}  // namespace norvik::test
