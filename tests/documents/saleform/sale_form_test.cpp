// The sales invoice form offscreen on the fixture company, opened from its
// menu command: an invoice with a customer, two lines and a cash receipt
// saved through the controls shows the same figures when opened again and
// moves the customer's balance and the stock once; the credit-limit
// question answered No writes nothing. NORVIK_SCREENSHOT_DIR set: the form
// is painted there at the screen's size.

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "common/program_settings.h"
#include "documents/forms/sale_form.h"
#include "../forms/trans_form_driver.h"
#include "documents/line_source.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "platform/ui/message_service.h"
#include "shell/data_module.h"
#include "shell/main_window.h"
#include "shell/shell_services.h"
#include "support/fixture_company.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

namespace fs = std::filesystem;

std::string Fixed(Currency Value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", Value.ToDouble());
  return buffer;
}

class SaleFormTest : public ::testing::Test {
 protected:
  SaleFormTest() {
    EnsureTestApplication();
    TProgramSettings& s = ProgramSettings();
    s.gUserId = "100001";
    s.gInvoiceNo = "Sequential";
    upRegisterSaleForms(services);
    Application->CreateForm(main_, company.DataModule(), services);
    if (std::getenv("NORVIK_SCREENSHOT_DIR") != nullptr) {
      main_->SetBounds(0, 0, Screen->Width(), Screen->Height());
      main_->SetWindowState(wsMaximized);
    }
    main_->Show();
    ProcessEvents();
  }
  ~SaleFormTest() override {
    main_->Free();
    ProcessEvents();
  }

  TfrmSale* OpenFromMenu() {
    main_->upButtonClick(main_->MenuItem("mnuInvoice"));
    ProcessEvents();
    return dynamic_cast<TfrmSale*>(main_->ChildForm("frmInvoice"));
  }
  // A field of the fixture customer's row.
  static Currency CustomerMoney(const char* Field) {
    TCTable customers(nullptr);
    customers.SetDatabaseName("Norvikdbase");
    customers.SetTableName("CUSTOMER.DB");
    customers.Open();
    EXPECT_TRUE(customers.Locate("CUST_NO", Variant(std::string(fixture::kCustomerNo)), {}));
    const Currency value = customers.FieldByName(Field)->AsCurrency();
    customers.Close();
    return value;
  }
  static void SetCreditLimit(double Limit) {
    TCTable customers(nullptr);
    customers.SetDatabaseName("Norvikdbase");
    customers.SetTableName("CUSTOMER.DB");
    customers.Open();
    ASSERT_TRUE(customers.Locate("CUST_NO", Variant(std::string(fixture::kCustomerNo)), {}));
    customers.Edit();
    customers.FieldByName("CRED_LIMI")->SetAsCurrency(Currency::FromDouble(Limit));
    customers.Post();
    customers.Close();
  }
  static int Rows(const char* Table) {
    TCTable table(nullptr);
    table.SetDatabaseName("Norvikdbase");
    table.SetTableName(Table);
    table.Open();
    int n = 0;
    for (table.First(); !table.Eof(); table.Next()) ++n;
    table.Close();
    return n;
  }
  double StockOnHand() {
    TTableLineSource source;
    double total = 0;
    for (const auto& [wh, qty] : source.OnHandRows(company.ItemId(fixture::kStockItem))) total += qty;
    return total;
  }
  void Screenshot(const std::string& Name) {
    const char* folder = std::getenv("NORVIK_SCREENSHOT_DIR");
    if (folder == nullptr) return;
    fs::create_directories(folder);
    EXPECT_TRUE(SaveScreenshot(main_->BoundsWidget()->window(), (fs::path(folder) / (Name + ".png")).string()));
  }

  TFixtureCompany company;
  TShellServices services;
  TfrmMain* main_ = nullptr;
};

TEST_F(SaleFormTest, AnInvoiceWithTwoLinesAndAReceiptIsSavedOnceAndShownAgain) {
  SetCreditLimit(100000);
  TScriptedAnswerer answers;
  const Currency balance0 = CustomerMoney("CURR_BAL");
  const double stock0 = StockOnHand();
  TfrmSale* form = OpenFromMenu();
  ASSERT_NE(form, nullptr);
  const std::string number = form->dbedtTRAN_NO->Text();
  ChooseFixtureCustomer(form);
  TypeTransCell(form, 1, "PART_NO", fixture::kStockItem);
  TypeTransCell(form, 1, "QTY", "3");
  TypeTransCell(form, 2, "PART_NO", "INSTALL");
  TypeTransCell(form, 2, "QTY", "1");
  const std::string total = form->dbedtTOTAL->Text();
  const std::string subtotal = form->dbedtSUBTOTAL->Text();
  Screenshot("sale-invoice");

  // A cash receipt of 20 on the receipts page.
  form->tnbTrans->SetActivePage(form->tsPayment);
  form->tnbTransChange(form->tnbTrans);
  ProcessEvents();
  ClickControl(form->btnNewReceipt);
  ASSERT_EQ(form->SaleDocument().Receipts().Entries.size(), 1u);
  form->edtReceiptAmount->SetText("20");
  form->edtReceiptAmountExit(form->edtReceiptAmount);
  EXPECT_EQ(form->ReceiptsGrid->Cells(3, 1), "20.00");
  Screenshot("sale-receipts");
  ClickControl(form->btnSave);
  ProcessEvents();
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  EXPECT_EQ(form->Presenter().State(), TTransState::Browse);
  EXPECT_EQ(Rows("INVODT.DB"), 2);
  EXPECT_EQ(Rows("ARPDT.DB"), 1);
  const Currency moved = CustomerMoney("CURR_BAL") - balance0;
  EXPECT_EQ(form->dbedtBALANCE->Text(), form->Document().HeaderText("BALANCE"));
  EXPECT_EQ(Fixed(moved), form->Document().HeaderText("BALANCE")) << "the invoice's balance after the receipt";
  EXPECT_EQ(form->Document().HeaderText("APPL_AMT"), "20.00");
  EXPECT_DOUBLE_EQ(StockOnHand(), stock0 - 3);
  form->Close();
  ProcessEvents();

  // Opened again: the stored invoice shows the same figures and receipt;
  // nothing moved a second time.
  form = OpenFromMenu();
  ASSERT_NE(form, nullptr);
  ClickControl(form->btnPrior);
  ProcessEvents();
  EXPECT_EQ(form->dbedtTRAN_NO->Text(), number);
  EXPECT_EQ(form->dbcboCust_Id->Text(), "Fixture Customer");
  EXPECT_EQ(form->dbedtSUBTOTAL->Text(), subtotal);
  EXPECT_EQ(form->dbedtTOTAL->Text(), total);
  EXPECT_EQ(form->Document().LineCount(), 2u);
  ASSERT_EQ(form->SaleDocument().Receipts().Entries.size(), 1u);
  EXPECT_EQ(form->ReceiptsGrid->Cells(3, 1), "20.00");
  EXPECT_EQ(form->SaleDocument().Receipts().Entries[0].Line.Text("PAID_TYPE"), "Cash") << "the first pay-by kind";
  EXPECT_EQ(CustomerMoney("CURR_BAL") - balance0, moved);
  EXPECT_EQ(form->Document().HeaderText("APPL_AMT"), "20.00");
  EXPECT_DOUBLE_EQ(StockOnHand(), stock0 - 3);
  EXPECT_EQ(Rows("INVODT.DB"), 2);
  EXPECT_EQ(Rows("ARPDT.DB"), 1);
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  form->Close();
  ProcessEvents();
}

TEST_F(SaleFormTest, PassingTheCreditLimitAsksAndNoKeepsTheInvoiceUnsaved) {
  SetCreditLimit(10);
  TScriptedAnswerer answers;
  TfrmSale* form = OpenFromMenu();
  ASSERT_NE(form, nullptr);
  ChooseFixtureCustomer(form);
  TypeTransCell(form, 1, "PART_NO", "INSTALL");
  TypeTransCell(form, 1, "QTY", "1");
  answers.Answer(mrNo);
  ClickControl(form->btnSave);
  ProcessEvents();
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_EQ(answers.Texts()[0],
            "The sum of the customer's current balance plus the amount of this invoice exceeds the credit limit "
            "assigned to the customer.\rContinue?");
  EXPECT_EQ(Rows("INVODT.DB"), 0);
  EXPECT_TRUE(form->btnSave->Enabled());
  EXPECT_EQ(form->Presenter().State(), TTransState::Insert);

  answers.Answer(mrYes);
  ClickControl(form->btnSave);
  ProcessEvents();
  EXPECT_EQ(answers.Texts().size(), 2u);
  EXPECT_EQ(Rows("INVODT.DB"), 1);
  EXPECT_FALSE(form->btnSave->Enabled());
  form->Close();
  ProcessEvents();
}

}  // namespace
}  // namespace norvik::test
