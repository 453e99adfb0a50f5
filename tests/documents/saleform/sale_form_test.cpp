// The sales invoice form offscreen on the fixture company, opened from its
// menu command: an invoice with a customer, two lines and a cash receipt
// saved through the controls shows the same figures when opened again and
// moves the customer's balance and the stock once; the credit-limit
// question answered No writes nothing, also when the form saves on its own;
// Chile's document types and unposted invoices, Taiwan's closing dates, a
// bar-code line, the credit memo's hidden refund page. NORVIK_SCREENSHOT_DIR
// set: the form is painted there at the screen's size.

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "common/program_settings.h"
#include "common/settings_rows.h"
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

// Gives a money value two decimals, so that it can be compared as text with the header fields: 20
// becomes "20.00".
std::string Fixed(Currency Value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", Value.ToDouble());
  return buffer;
}

// Drives the sale form through the main window's menu and controls, while the helpers read and
// change the tables through table objects of their own, so a check sees what was stored and not
// what the form remembers. The destructor body frees the window before the members it was created
// with, company and services, are destroyed.
class SaleFormTest : public ::testing::Test {
 protected:
  SaleFormTest() {
    EnsureTestApplication();
    TProgramSettings& s = ProgramSettings();
    s.gUserId = "100001";
    s.gInvoiceNo = "Sequential";
    upRegisterSaleForms(services);
    Application->CreateForm(main_, company.DataModule(), services);
    // Only a screenshot run needs the window at full screen size; it is sized before Show, so the
    // forms opened later are laid out in the large window.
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

  // Gives null when no such child exists or it is of another class, so callers assert on the
  // result before using it. Events are processed first, to let the opening finish before the child
  // is looked up.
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
    // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and so do
    // not compile in a function that returns one.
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
    // A missing customer leaves the helper before Edit, so no other row gets the limit. ASSERT
    // ends only the function it stands in, not the calling test.
    ASSERT_TRUE(customers.Locate("CUST_NO", Variant(std::string(fixture::kCustomerNo)), {}));
    customers.Edit();
    customers.FieldByName("CRED_LIMI")->SetAsCurrency(Currency::FromDouble(Limit));
    customers.Post();
    customers.Close();
  }
  // Counts the whole table, not the rows of one document. The tests can expect absolute numbers
  // because the fixture starts without invoice lines: a refused save leaves INVODT.DB at 0.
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
  // Adds up the quantities of all rows returned for the stock item, so the figure does not depend
  // on how the stock is spread over them; no rows give 0.
  double StockOnHand() {
    TTableLineSource source;
    double total = 0;
    for (const auto& [wh, qty] : source.OnHandRows(company.ItemId(fixture::kStockItem))) total += qty;
    return total;
  }
  static std::string HeaderField(const std::string& Number, const char* Field) {
    TCTable headers(nullptr);
    headers.SetDatabaseName("Norvikdbase");
    headers.SetTableName("INVOHD.DB");
    headers.Open();
    // The marker tells a missing header from an empty field. Asking for INVO_NO itself is
    // therefore a check that the invoice was written at all.
    std::string value = "(none)";
    if (headers.Locate("INVO_NO", Variant(Number), {})) value = headers.FieldByName(Field)->AsString();
    headers.Close();
    return value;
  }
  // Changes the stored header behind the form's back; the caller closes the form first and opens a
  // new one to see the effect.
  static void SetHeaderField(const std::string& Number, const char* Field, const std::string& Value) {
    TCTable headers(nullptr);
    headers.SetDatabaseName("Norvikdbase");
    headers.SetTableName("INVOHD.DB");
    headers.Open();
    ASSERT_TRUE(headers.Locate("INVO_NO", Variant(Number), {}));
    headers.Edit();
    headers.FieldByName(Field)->SetAsString(Value);
    headers.Post();
    headers.Close();
  }
  // Stores a list as one comma-separated text, which the form splits for its boxes: "5, 10" is
  // offered as "5" and "10". Lists needed when the form opens must be set before OpenFromMenu.
  void SetRsc(const char* Name, const char* Value) { upSetRsc(*company.DataModule().tblSysRsc, Name, "RscMemo", Value); }
  std::string Rsc(const char* Name) { return ufGetRsc(*company.DataModule().tblSysRsc, Name, "RscMemo"); }
  // A new invoice on the form with the fixture customer and one service line.
  static void TypeInvoice(TfrmSale* Form) {
    ChooseFixtureCustomer(Form);
    TypeTransCell(Form, 1, "PART_NO", "INSTALL");
    TypeTransCell(Form, 1, "QTY", "1");
  }
  // Paints the form at the screen sizes the program supports; the header's
  // controls stay inside the form.
  void ScreenshotSizes(TfrmSale* Form, const std::string& Name, std::initializer_list<TControl*> Controls) {
    for (const auto& [width, height] : {std::pair{1280, 800}, std::pair{1024, 768}}) {
      // The fixture may have maximized the window, so it goes back to normal before it is given a
      // size. FormShow is then run by hand to lay the form out for that size, and the events are
      // processed before anything is measured.
      main_->SetWindowState(wsNormal);
      main_->SetBounds(0, 0, width, height);
      ProcessEvents();
      Form->FormShow(Form);
      ProcessEvents();
      for (TControl* control : Controls) {
        QWidget* widget = control->BoundsWidget();
        // The control's bottom right corner is mapped into the form's coordinates, which also
        // works for controls nested in panels. In a form 1000 wide, a control starting at 920 and
        // 90 wide ends at 1010 and fails; ending exactly at 1000 passes.
        const QPoint right = widget->mapTo(Form->BoundsWidget(), QPoint(widget->width(), widget->height()));
        EXPECT_LE(right.x(), Form->BoundsWidget()->width()) << control->Name() << " " << width;
        EXPECT_LE(right.y(), Form->BoundsWidget()->height()) << control->Name() << " " << width;
      }
      Screenshot(Name + "-" + std::to_string(width) + "x" + std::to_string(height));
    }
  }
  // Does nothing unless the folder is set, so callers need no condition of their own; the size
  // checks in ScreenshotSizes run either way. The picture shows the whole top-level window, not
  // just the form.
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
  // High enough that the save raises no credit question; the test later expects no messages at
  // all.
  SetCreditLimit(100000);
  TScriptedAnswerer answers;
  // Balance and stock are read before the form opens, so everything after the save is checked as a
  // difference from the fixture's own figures.
  const Currency balance0 = CustomerMoney("CURR_BAL");
  const double stock0 = StockOnHand();
  TfrmSale* form = OpenFromMenu();
  ASSERT_NE(form, nullptr);
  // Kept because the form opens on a new invoice the second time, and this number proves that
  // Prior came back to the right one.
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
  // The page is switched from code, so the change handler is called directly, as
  // edtReceiptAmountExit is below for the amount set with SetText.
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
  // The message after << is evaluated only when the check fails, and then the list has a front()
  // to print.
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  EXPECT_EQ(form->Presenter().State(), TTransState::Browse);
  EXPECT_EQ(Rows("INVODT.DB"), 2);
  EXPECT_EQ(Rows("ARPDT.DB"), 1);
  // The customer owes what is left after the receipt: an invoice of 100 with 20 received would
  // move the balance by 80, not by 100.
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
  // From the new invoice, Prior goes back to the stored one. Loading it must not post anything
  // again, so the balance, stock and row counts are compared with the same values as after the
  // save.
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
  // Low enough for the one service line to pass it, so every save attempt has to ask.
  SetCreditLimit(10);
  TScriptedAnswerer answers;
  TfrmSale* form = OpenFromMenu();
  ASSERT_NE(form, nullptr);
  ChooseFixtureCustomer(form);
  TypeTransCell(form, 1, "PART_NO", "INSTALL");
  TypeTransCell(form, 1, "QTY", "1");
  // The answer is queued before the click, because the question comes up while the click is being
  // handled.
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

  // The refused invoice is still in the form and the same button saves it now. The answerer keeps
  // all texts, so the count goes from 1 to 2.
  answers.Answer(mrYes);
  ClickControl(form->btnSave);
  ProcessEvents();
  EXPECT_EQ(answers.Texts().size(), 2u);
  EXPECT_EQ(Rows("INVODT.DB"), 1);
  EXPECT_FALSE(form->btnSave->Enabled());
  form->Close();
  ProcessEvents();
}

TEST_F(SaleFormTest, SavesTheFormMakesOnItsOwnAskTheCreditLimitQuestionToo) {
  SetCreditLimit(10);
  TScriptedAnswerer answers;
  TfrmSale* form = OpenFromMenu();
  ASSERT_NE(form, nullptr);
  TypeInvoice(form);
  const std::string number = form->dbedtTRAN_NO->Text();
  // Count is the running total since the test began, not the number of new questions. The first 41
  // characters are exactly the compared phrase, which is enough to tell the credit question from
  // any other message.
  const auto asked = [&answers](std::size_t Count) {
    ASSERT_EQ(answers.Texts().size(), Count);
    EXPECT_EQ(answers.Texts().back().substr(0, 41), "The sum of the customer's current balance");
  };

  // Moving to another invoice: No stays on this one, unsaved.
  answers.Answer(mrNo);
  ClickControl(form->btnPrior);
  ProcessEvents();
  asked(1);
  EXPECT_EQ(form->dbedtTRAN_NO->Text(), number);
  EXPECT_EQ(form->Presenter().State(), TTransState::Insert);
  EXPECT_EQ(Rows("INVODT.DB"), 0);

  // Losing the focus: No keeps it pending.
  answers.Answer(mrNo);
  // The handler is called directly, standing in for a real change of focus. The document must stay
  // pending, or the close below would have nothing left to ask about.
  form->FormDeactivate(form);
  asked(2);
  EXPECT_EQ(Rows("INVODT.DB"), 0);
  EXPECT_TRUE(form->Presenter().Pending());

  // Closing: No keeps the form open with the invoice; Yes saves and closes.
  answers.Answer(mrNo);
  form->Close();
  ProcessEvents();
  asked(3);
  // The very same form object must still be there, since the test goes on using its pointer.
  ASSERT_EQ(main_->ChildForm("frmInvoice"), form);
  EXPECT_EQ(Rows("INVODT.DB"), 0);
  answers.Answer(mrYes);
  form->Close();
  ProcessEvents();
  asked(4);
  // The child is gone after the Yes, so from here on the invoice can be checked only in the
  // tables.
  EXPECT_EQ(main_->ChildForm("frmInvoice"), nullptr);
  EXPECT_EQ(Rows("INVODT.DB"), 1);
  EXPECT_EQ(HeaderField(number, "INVO_NO"), number);
}

TEST_F(SaleFormTest, ChileTakesTheDocumentTypeAndShowsOnlyInvoicesNotYetPosted) {
  SetCreditLimit(100000);
  // Country and document types are set before the form opens, because the visible boxes and their
  // items are checked as soon as it has opened.
  ProgramSettings().gCountry = 19;
  SetRsc("DOC_TYPE", "Factura, Boleta, Guia");
  TScriptedAnswerer answers;
  TfrmSale* form = OpenFromMenu();
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->dbedtTRAN_NO->Enabled());
  ASSERT_TRUE(form->dbcboDOC_TYPE->Visible());
  EXPECT_FALSE(form->dbedtCLOSE_DATE->Visible());
  EXPECT_EQ(form->dbcboDOC_TYPE->Items().ToVector(), (std::vector<std::string>{"Factura", "Boleta", "Guia"}));
  TypeInvoice(form);
  // Index 1 is "Boleta", the second entry of the list. Setting it from code is followed by the
  // change handler, and the save then stores V as its id; the second invoice sets "Factura" as
  // text instead and gets I.
  form->dbcboDOC_TYPE->SetItemIndex(1);
  form->dbcboDOC_TYPEChange(form->dbcboDOC_TYPE);
  ScreenshotSizes(form, "sale-invoice-chile", {form->dbcboDOC_TYPE, form->dbedtInvo_date});
  const std::string first = form->dbedtTRAN_NO->Text();
  ClickControl(form->btnSave);
  ProcessEvents();
  EXPECT_EQ(HeaderField(first, "DOC_TYPE"), "Boleta");
  EXPECT_EQ(HeaderField(first, "DOC_TYPE_ID"), "V");
  ClickControl(form->btnNew);
  ProcessEvents();
  const std::string second = form->dbedtTRAN_NO->Text();
  // Without a new number, the header checks for the second invoice would read the first one's row.
  ASSERT_NE(second, first);
  TypeInvoice(form);
  form->dbcboDOC_TYPE->SetText("Factura");
  form->dbcboDOC_TYPEChange(form->dbcboDOC_TYPE);
  ClickControl(form->btnSave);
  ProcessEvents();
  EXPECT_EQ(HeaderField(second, "DOC_TYPE_ID"), "I");
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  form->Close();
  ProcessEvents();

  // The first is posted: browsing back reaches the second only.
  SetHeaderField(first, "POST_FLAG", "1");
  form = OpenFromMenu();
  ASSERT_NE(form, nullptr);
  ClickControl(form->btnPrior);
  ProcessEvents();
  EXPECT_EQ(form->dbedtTRAN_NO->Text(), second);
  EXPECT_EQ(form->dbcboDOC_TYPE->Text(), "Factura");
  // A second step back finds no earlier invoice that is not posted, so the form has to stay where
  // it is and not show the first.
  ClickControl(form->btnPrior);
  ProcessEvents();
  EXPECT_EQ(form->dbedtTRAN_NO->Text(), second);
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  form->Close();
  ProcessEvents();
}

TEST_F(SaleFormTest, TaiwanOffersTheClosingDatesWhichGrowFromTheFormAndTakesCashReceipts) {
  SetCreditLimit(100000);
  ProgramSettings().gCountry = 14;
  SetRsc("CustClosingDate", "5, 10");
  TScriptedAnswerer answers;
  TfrmSale* form = OpenFromMenu();
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->dbedtCLOSE_DATE->Visible());
  EXPECT_FALSE(form->dbcboDOC_TYPE->Visible());
  EXPECT_EQ(form->dbedtCLOSE_DATE->Items().ToVector(), (std::vector<std::string>{"5", "10"}));
  EXPECT_EQ(form->cboReceiptType->Items().ToVector(), (std::vector<std::string>{"Payment"}));
  TypeInvoice(form);
  // At 100 the full price is charged. The balance is asserted to be other than zero, so that the
  // receipt entered later has something to pay.
  TypeTransCell(form, 1, "DISC_PCT", "100");  // the part of the price charged, in Taiwan
  ASSERT_NE(form->Document().HeaderText("BALANCE"), "0.00");
  // Another list entry made meanwhile shows when the list drops down.
  SetRsc("CustClosingDate", "5, 10, 15");
  form->dbedtCLOSE_DATEDropDown(form->dbedtCLOSE_DATE);
  EXPECT_EQ(form->dbedtCLOSE_DATE->Items().Count(), 3);
  form->dbedtCLOSE_DATE->SetText("20");
  // Queued ahead, since leaving the box with a value not in the list asks the question inside the
  // exit handler.
  answers.Answer(mrYes);
  form->dbedtCLOSE_DATEExit(form->dbedtCLOSE_DATE);
  ASSERT_EQ(answers.Texts().size(), 1u);
  // The text is matched exactly, with the space before 20. After the Yes, the stored list grows
  // from "5, 10, 15" to "5, 10, 15, 20", while the invoice header keeps plain "20".
  EXPECT_EQ(answers.Texts()[0], "\" 20\" not found.\rAdd it to the list?");
  EXPECT_EQ(Rsc("CustClosingDate"), "5, 10, 15, 20");
  ScreenshotSizes(form, "sale-invoice-taiwan", {form->dbedtCLOSE_DATE});

  form->tnbTrans->SetActivePage(form->tsPayment);
  form->tnbTransChange(form->tnbTrans);
  ClickControl(form->btnNewReceipt);
  ASSERT_EQ(form->SaleDocument().Receipts().Entries.size(), 1u);
  form->edtReceiptAmount->SetText("30");
  form->edtReceiptAmountExit(form->edtReceiptAmount);
  EXPECT_EQ(form->ReceiptsGrid->Cells(3, 1), "30.00");
  const std::string number = form->dbedtTRAN_NO->Text();
  ClickControl(form->btnSave);
  ProcessEvents();
  // Still the one question about the list: the save itself asked nothing.
  EXPECT_EQ(answers.Texts().size(), 1u);
  EXPECT_EQ(HeaderField(number, "CLOSE_DATE"), "20");
  TCTable receipts(nullptr);
  receipts.SetDatabaseName("Norvikdbase");
  receipts.SetTableName("ARPHD.DB");
  receipts.Open();
  // Stops before the fields are read if no receipt was written. The table stands on its first row
  // after Open, and that row is the one checked.
  ASSERT_FALSE(receipts.Eof());
  EXPECT_EQ(receipts.FieldByName("CASH_AMT")->AsCurrency(), Currency::FromDouble(30));
  EXPECT_EQ(receipts.FieldByName("PAID_TYPE")->AsString(), "Cash");
  receipts.Close();
  form->Close();
  ProcessEvents();
}

TEST_F(SaleFormTest, AScannedItemGetsQuantityOneAndTheCursorGoesToTheNextLine) {
  SetCreditLimit(100000);
  ProgramSettings().gBarCodeInvoice = true;
  TScriptedAnswerer answers;
  TfrmSale* form = OpenFromMenu();
  ASSERT_NE(form, nullptr);
  ChooseFixtureCustomer(form);
  // Only the part number is entered, as a scanner would do; the quantity of 1.00 and the move to
  // row 2 must come from the form.
  TypeTransCell(form, 1, "PART_NO", fixture::kStockItem);
  ASSERT_EQ(form->Document().LineCount(), 1u);
  EXPECT_EQ(form->Document().LineText(0, "QTY"), "1.00");
  EXPECT_EQ(form->ItemsGrid->Row(), 2);
  EXPECT_EQ(form->ItemsGrid->Col(), 0);
  // Going back to the first row still works, and the typed quantity replaces the automatic one:
  // 4.00, not 5.00.
  TypeTransCell(form, 1, "QTY", "4");
  EXPECT_EQ(form->Document().LineText(0, "QTY"), "4.00");
  // Drops the unsaved invoice first, so that closing has nothing to save.
  form->btnCancelClick(nullptr);
  form->Close();
  ProcessEvents();
}

TEST_F(SaleFormTest, TheCreditMemoHidesItsRefundPage) {
  // Both forms are built directly for their kind, without the menu, and freed here by the test.
  // The memo's page still exists and has its caption; only its tab is hidden, while the invoice
  // shows the tab of the same page.
  auto* memo = new TfrmSale(main_, TSalesKind::CreditMemo);
  EXPECT_EQ(memo->tsPayment->Caption(), "Refund");
  EXPECT_FALSE(memo->tsPayment->TabVisible());
  memo->Free();
  auto* invoice = new TfrmSale(main_, TSalesKind::Invoice);
  EXPECT_TRUE(invoice->tsPayment->TabVisible());
  invoice->Free();
  ProcessEvents();
}

}  // namespace
}  // namespace norvik::test
