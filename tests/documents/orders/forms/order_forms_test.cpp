// The order, quotation, credit memo and lending forms offscreen on the
// fixture company, opened from their menu commands: each saves a document;
// a quotation goes into an order through "Quotation", the order into an
// invoice through "Select Orders", after which the dialog no longer offers
// it; a lending goes back in part through "Lend" and the rest is invoiced.
// NORVIK_SCREENSHOT_DIR set: the forms and dialogs are painted there.

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "common/program_settings.h"
#include "documents/forms/borrow_forms.h"
#include "documents/forms/order_forms.h"
#include "documents/forms/sale_form.h"
#include "../../forms/trans_form_driver.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "platform/ui/message_service.h"
#include "shell/data_module.h"
#include "shell/main_window.h"
#include "shell/shell_services.h"
#include "support/fixture_company.h"
#include "support/main_window_driver.h"
#include "support/ui/cut_texts.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

// Opens each form from the main window's menu, fills it through its controls and grid, saves it,
// and then reads the company tables to see what the save left behind. A test runs as a chain: the
// document saved by one form is the source that the next form's button offers. That button opens a
// modal dialog, so the hook that works the dialog and the scripted answer to the question after it
// must both be in place before the click. The hook is put back with Unhook once the click has
// returned. The fixture members hold the company, the form registry and the window for the length
// of one test.
class OrderFormsTest : public ::testing::Test {
 protected:
  // The forms are entered in services before the main window is set up with it, and the window
  // also takes the data module of the fixture company, so that company must exist first.
  OrderFormsTest() {
    EnsureTestApplication();
    TProgramSettings& s = ProgramSettings();
    s.gUserId = "100001";
    // The loop runs over pointers so that it writes into the settings object itself; copies of the
    // strings would leave the numbering as it was.
    for (std::string* numbering : {&s.gInvoiceNo, &s.gSONo, &s.gPQNo, &s.gLendNo, &s.gRLendNo}) {
      *numbering = "Sequential";
    }
    upRegisterSaleForms(services);
    upRegisterOrderForms(services);
    upRegisterPurchaseForms(services);
    ufTestMainWindow(main_, company.DataModule(), services);
    itemId = company.ItemId(fixture::kStockItem);
  }
  // The window is freed in the destructor's body, which runs before the members are destroyed, so
  // services and the company's data module still exist while it goes.
  ~OrderFormsTest() override { upFreeTestMainWindow(main_); }

  // The result can be null, so each caller checks it with ASSERT_NE before touching the form.
  template <typename F>
  F* Open(const char* Menu, const char* FormName) {
    return ufOpenFromMenu<F>(*main_, Menu, FormName);
  }
  // Processing events after Close lets whatever the close has queued run before the test opens the
  // next form or reads a table.
  static void Close(TfrmTrans* Form) {
    Form->Close();
    ProcessEvents();
  }
  // Counts by TRAN_TYPE and not by table size because document kinds share tables: a saved
  // quotation and a saved order are both rows of SOHD.DB, yet each counts 1 here.
  static int Rows(const char* Table, const char* TranType) {
    TCTable table(nullptr);
    table.SetDatabaseName("Norvikdbase");
    table.SetTableName(Table);
    table.Open();
    int n = 0;
    for (table.First(); !table.Eof(); table.Next()) {
      if (table.FieldByName("TRAN_TYPE")->AsString() == TranType) ++n;
    }
    table.Close();
    return n;
  }
  // A float field of every line of a line table, in key order.
  static std::vector<double> LineQtys(const char* Table, const char* Field) {
    TCTable table(nullptr);
    table.SetDatabaseName("Norvikdbase");
    table.SetTableName(Table);
    table.Open();
    std::vector<double> qtys;
    // There is no filter by document, so an expected vector has to name the lines of all documents
    // in the table: one quotation and the order made from it give two values from SODT.DB.
    for (table.First(); !table.Eof(); table.Next()) qtys.push_back(table.FieldByName(Field)->AsFloat());
    table.Close();
    return qtys;
  }
  // Adds up the item's rows over all warehouses, so the figure is the company's total and a
  // transfer between two warehouses would not change it.
  double OnHand() {
    TCTable stock(nullptr);
    stock.SetDatabaseName("Norvikdbase");
    stock.SetTableName("WHDT.DB");
    stock.Open();
    double total = 0;
    for (stock.First(); !stock.Eof(); stock.Next()) {
      if (stock.FieldByName("INVENT_ID")->AsString() == itemId) total += stock.FieldByName("QTY_ONHAND")->AsFloat();
    }
    stock.Close();
    return total;
  }
  static void Screenshot(TForm* Form, const std::string& Name) { upScreenshotForm(Form, Name); }
  // A save that is refused leaves the form in another state than Browse. That is reported with the
  // form's name, but the test goes on, as this is an EXPECT. Questions the save may ask need their
  // answers queued beforehand.
  void Save(TfrmTrans* Form) {
    ClickControl(Form->btnSave);
    ProcessEvents();
    EXPECT_EQ(Form->Presenter().State(), TTransState::Browse) << Form->Name();
  }
  // A document of one line of Qty stock items for the fixture customer,
  // saved from the form the menu command opens.
  void EnterOneLine(const char* Menu, const char* FormName, const char* Qty) {
    auto* form = Open<TfrmSaleDoc>(Menu, FormName);
    // ASSERT_NE returns from this helper only; the test that called it still runs its next step
    // after a failure here.
    ASSERT_NE(form, nullptr);
    ChooseFixtureCustomer(form);
    TypeTransCell(form, 1, "PART_NO", fixture::kStockItem);
    TypeTransCell(form, 1, "QTY", Qty);
    Save(form);
    Close(form);
  }
  // Chooses the first listed document in the next selection dialog and
  // answers OK; Kind, when given, switches "Select Orders" to it first.
  void PickFirst(TRadioButton* (*Kind)(TfrmGetPQ&) = nullptr, std::size_t* Listed = nullptr) {
    // SetModalHook hands back the hook that was in force, and hook_ keeps it for Unhook. There is
    // room for one only, so a second PickFirst needs an Unhook before it. Listed is written when
    // the dialog runs, so the variable it points to must live until then.
    hook_ = SetModalHook([Kind, Listed](TForm* Dialog) {
      auto* docs = dynamic_cast<TfrmGetOpenDocs*>(Dialog);
      if (docs == nullptr) return;
      // Kind is a plain function pointer, so a caller can pass a lambda without captures that
      // names the radio button. The click handler is called by hand with that button as sender,
      // after the button has been checked.
      if (auto* pq = dynamic_cast<TfrmGetPQ*>(Dialog); pq != nullptr && Kind != nullptr) {
        Kind(*pq)->SetChecked(true);
        pq->rbSOClick(Kind(*pq));
      }
      ProcessEvents();
      // Counted after the events have run, so that a list reloaded by a change of kind is the one
      // measured.
      if (Listed != nullptr) *Listed = docs->Documents().size();
      // Row 0 of the grid holds the titles, so row 1 is the first document. With an empty list
      // nothing is selected, but the dialog is still answered with OK.
      if (!docs->Empty()) docs->grdHeader->selectRow(1);
      ProcessEvents();
      Screenshot(Dialog, Dialog->Name());
      Dialog->SetModalResult(mrOk);
    });
  }
  void Unhook() { SetModalHook(hook_); }

  // Declared first and so destroyed last, after the services and the hook that tests set up around
  // it.
  TFixtureCompany company;
  TShellServices services;
  TfrmMain* main_ = nullptr;
  TModalHook hook_;
  std::string itemId;
};

// Takes five kinds of document through the same steps; only the menu command, the form, the table,
// the type and the number's caption differ.
TEST_F(OrderFormsTest, EachFormOpensFromItsMenuAndSaves) {
  struct Case {
    const char* Menu;
    const char* FormName;
    const char* Table;
    const char* TranType;
    const char* Number;
  };
  for (const Case& c : {Case{"mnuPQ", "frmPQ", "SOHD.DB", "PQ", "Quote No."},
                        Case{"mnuSOrder", "frmSO", "SOHD.DB", "SO", "SO No."},
                        Case{"mnuCrMemo", "frmCrMemo", "INVOHD.DB", "CREDITMEMO", "Credit No."},
                        Case{"mnuLend", "frmLend", "SOHDLB.DB", "LEND", "Lend No."},
                        Case{"mnuRLend", "frmRLend", "INVOHDLB.DB", "RLEND", "Return No."}}) {
    SCOPED_TRACE(c.FormName);
    // Made anew on each pass, so the check for an empty list of texts below speaks for this form
    // alone.
    TScriptedAnswerer answers;
    auto* form = Open<TfrmSaleDoc>(c.Menu, c.FormName);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->lblTRAN_NO->Caption(), c.Number);
    ExpectNumberCaptionClear(form);
    EXPECT_FALSE(form->tsPayment->TabVisible());
    ChooseFixtureCustomer(form);
    TypeTransCell(form, 1, "PART_NO", fixture::kStockItem);
    TypeTransCell(form, 1, "QTY", "3");
    EXPECT_EQ(ufCutTexts(form->Widget()), std::vector<std::string>{});
    Screenshot(form, std::string("orders-") + c.FormName);
    Save(form);
    EXPECT_EQ(Rows(c.Table, c.TranType), 1);
    // The streamed front() is evaluated only when the expectation fails, and then there is at
    // least one text to show.
    EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
    if (std::string(c.FormName) == "frmCrMemo") {
      EXPECT_EQ(form->Document().LineText(0, "QTY"), "-3.00") << "typed 3, stored -3";
    }
    Close(form);
  }
}

// A desktop whose font is larger than the one the forms were drawn for, and
// a customer's long payment term: the order's column titles and the Select
// Orders list show every text whole.
TEST_F(OrderFormsTest, TitlesAndListedTermsShowWholeInALargerFont) {
  // Restores the application's font when the test ends, also when an ASSERT leaves it early;
  // otherwise the larger font would carry over into the tests that follow.
  struct TFontGuard {
    QFont Before = QApplication::font();
    ~TFontGuard() { QApplication::setFont(Before); }
  } guard;
  QFont larger = guard.Before;
  larger.setPointSizeF(guard.Before.pointSizeF() * 1.25);
  // Set before any form is opened, so that the forms and the dialog are built with the larger
  // font.
  QApplication::setFont(larger);
  TScriptedAnswerer answers;
  auto* order = Open<TfrmSO>("mnuSOrder", "frmSO");
  ASSERT_NE(order, nullptr);
  ChooseFixtureCustomer(order);
  // Written straight into the document so that it is saved with the order and comes back as a
  // listed text in the dialog.
  order->Document().SetHeaderText("TERM", "Due on receipt");
  TypeTransCell(order, 1, "PART_NO", fixture::kStockItem);
  TypeTransCell(order, 1, "QTY", "5");
  EXPECT_EQ(ufCutTexts(order->ItemsGrid), std::vector<std::string>{});
  Screenshot(order, "orders-frmSO-larger-font");
  Save(order);
  Close(order);

  auto* invoice = Open<TfrmSale>("mnuInvoice", "frmInvoice");
  ASSERT_NE(invoice, nullptr);
  ChooseFixtureCustomer(invoice);
  // A starting value that fails the final check. If the dialog never appears, the vector is not
  // replaced, and the test cannot pass on an empty list by accident.
  std::vector<std::string> cut = {"no dialog"};
  hook_ = SetModalHook([&cut](TForm* Dialog) {
    ProcessEvents();
    if (dynamic_cast<TfrmGetPQ*>(Dialog) != nullptr) cut = ufCutTexts(Dialog->Widget());
    Screenshot(Dialog, "orders-frmGetPQ-larger-font");
    // Cancelled on purpose: only the painted list matters, and the invoice is closed without
    // taking anything over.
    Dialog->SetModalResult(mrCancel);
  });
  ClickControl(invoice->btnPQ);
  ProcessEvents();
  Unhook();
  EXPECT_EQ(cut, std::vector<std::string>{});
  Close(invoice);
}

TEST_F(OrderFormsTest, AQuotationGoesIntoAnOrderAndTheOrderIntoAnInvoiceThroughTheirButtons) {
  TScriptedAnswerer answers;
  EnterOneLine("mnuPQ", "frmPQ", "5");

  auto* order = Open<TfrmSO>("mnuSOrder", "frmSO");
  ASSERT_NE(order, nullptr);
  EXPECT_FALSE(order->btnPQ->Enabled()) << "no customer yet";
  ChooseFixtureCustomer(order);
  ASSERT_TRUE(order->btnPQ->Enabled());
  // The hook answers the selection dialog and the queued mrYes answers the question that follows;
  // both are needed before the click, which does not return until they are dealt with.
  PickFirst();
  answers.Answer(mrYes);
  ClickControl(order->btnPQ);
  ProcessEvents();
  Unhook();
  ASSERT_EQ(answers.Texts(), std::vector<std::string>{"Import selected Quotation to Sale Order?"});
  ASSERT_EQ(order->Document().LineCount(), 1u);
  EXPECT_EQ(order->Document().LineText(0, "QTY"), "5.00");
  Save(order);
  Close(order);
  // Still one quotation after the order is saved: the take-over copies its line and leaves the
  // quotation in place.
  EXPECT_EQ(Rows("SOHD.DB", "PQ"), 1);
  EXPECT_EQ(Rows("SOHD.DB", "SO"), 1);

  // Read after the order is saved, so the drop of 5 checked below belongs to the invoice alone.
  const double stock0 = OnHand();
  auto* invoice = Open<TfrmSale>("mnuInvoice", "frmInvoice");
  ASSERT_NE(invoice, nullptr);
  ChooseFixtureCustomer(invoice);
  std::size_t listed = 0;
  // Without a Kind the dialog stays on the kind it opens with; the question about a Sales Order,
  // checked below, confirms which one that is.
  PickFirst(nullptr, &listed);
  answers.Answer(mrYes);
  ClickControl(invoice->btnPQ);
  ProcessEvents();
  Unhook();
  EXPECT_EQ(listed, 1u);
  EXPECT_EQ(answers.Texts().back(), "Import selected Sales Order?");
  ASSERT_EQ(invoice->Document().LineCount(), 1u);
  EXPECT_EQ(invoice->Document().LineText(0, "IMPORTED"), "SO");
  Screenshot(invoice, "orders-invoice-imported");
  answers.Answer(mrYes);  // the credit-limit question, if the limit is passed
  Save(invoice);
  EXPECT_DOUBLE_EQ(OnHand(), stock0 - 5);
  // The order is shipped: the dialog offers it no more; the quotation stays.
  EXPECT_EQ(LineQtys("SODT.DB", "QTY_SHIP"), (std::vector<double>{0, 5}));
  ClickControl(invoice->btnNew);
  ChooseFixtureCustomer(invoice);
  // listed still holds 1 from the first dialog, so the 0 expected below also proves that the
  // dialog was shown again and counted.
  PickFirst(nullptr, &listed);
  ClickControl(invoice->btnPQ);
  ProcessEvents();
  Unhook();
  EXPECT_EQ(listed, 0u);
  EXPECT_EQ(invoice->Document().LineCount(), 0u);
  Close(invoice);
}

// Follows 10 lent units: 4 come back and 6 are invoiced, which uses up the lending.
TEST_F(OrderFormsTest, ALendingIsReturnedInPartAndTheRestInvoicedThroughTheForms) {
  TScriptedAnswerer answers;
  const double stock0 = OnHand();
  EnterOneLine("mnuLend", "frmLend", "10");

  auto* back = Open<TfrmRLend>("mnuRLend", "frmRLend");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->btnPQ->Caption(), "Lend");
  ChooseFixtureCustomer(back);
  PickFirst();
  answers.Answer(mrYes);
  ClickControl(back->btnPQ);
  ProcessEvents();
  Unhook();
  ASSERT_EQ(answers.Texts(), std::vector<std::string>{"Import selected Lend to Return Lending?"});
  ASSERT_EQ(back->Document().LineCount(), 1u);
  // The take-over fills in the 10 still open; typing 4 over it makes this a return in part.
  TypeTransCell(back, 1, "QTY", "4");
  Save(back);
  Close(back);
  EXPECT_EQ(LineQtys("SODTLB.DB", "QTY_SHIP"), std::vector<double>{4});

  auto* invoice = Open<TfrmSale>("mnuInvoice", "frmInvoice");
  ASSERT_NE(invoice, nullptr);
  ChooseFixtureCustomer(invoice);
  // Switches the dialog to lendings before the first row is picked.
  PickFirst([](TfrmGetPQ& Dialog) { return Dialog.rbLend; });
  answers.Answer(mrYes);
  ClickControl(invoice->btnPQ);
  ProcessEvents();
  Unhook();
  EXPECT_EQ(answers.Texts().back(), "Import selected Lending?");
  ASSERT_EQ(invoice->Document().LineCount(), 1u);
  EXPECT_EQ(invoice->Document().LineText(0, "QTY"), "6.00");
  answers.Answer(mrYes);
  Save(invoice);
  Close(invoice);
  // The lending line keeps the two ways out apart: 4 returned in QTY_SHIP and 6 invoiced in
  // QTY_INVO, together the 10 lent.
  EXPECT_EQ(LineQtys("SODTLB.DB", "QTY_INVO"), std::vector<double>{6});
  // stock0 dates from before the lending, so a difference of 6 also shows that lending 10 and
  // taking 4 back left the stock alone.
  EXPECT_DOUBLE_EQ(OnHand(), stock0 - 6);

  // Nothing is open: the return form says so; the lending's returned
  // quantity lists the return.
  back = Open<TfrmRLend>("mnuRLend", "frmRLend");
  ASSERT_NE(back, nullptr);
  ChooseFixtureCustomer(back);
  // The texts add up over the whole test, so the count before the click is kept to show that this
  // click adds exactly one. No hook is set, since a message is expected here and not the dialog.
  const std::size_t shown = answers.Texts().size();
  ClickControl(back->btnPQ);
  ProcessEvents();
  ASSERT_EQ(answers.Texts().size(), shown + 1);
  EXPECT_EQ(answers.Texts().back(), "No open Lend.");
  Close(back);

  auto* lend = Open<TfrmLend>("mnuLend", "frmLend");
  ASSERT_NE(lend, nullptr);
  EXPECT_FALSE(lend->btnPQ->Visible());
  // Steps from the newly opened form back to the saved lending, whose single line is then checked.
  ClickControl(lend->btnPrior);
  ProcessEvents();
  ASSERT_EQ(lend->Document().LineCount(), 1u);
  // Stays -1 if the returned-quantity dialog never opens, which the check for 1 row then reports.
  int returnedRows = -1;
  hook_ = SetModalHook([&](TForm* Dialog) {
    if (auto* ship = dynamic_cast<TfrmQtyShip*>(Dialog)) {
      // One row is taken off for the grid's titles.
      returnedRows = ship->grdShip->RowCount() - 1;
      EXPECT_EQ(ship->Caption(), "Returned Quantity");
      Screenshot(Dialog, "frmQtyShip");
    }
    Dialog->SetModalResult(mrOk);
  });
  // The column is looked up by field name, so the test does not depend on its position. -1 means
  // not found and stops the test before it is used as a grid column.
  int col = -1;
  for (std::size_t c = 0; c < lend->ItemsColumns().Columns.size(); ++c) {
    if (lend->ItemsColumns().Columns[c].Field == "QTY_SHIP") col = static_cast<int>(c);
  }
  ASSERT_GE(col, 0);
  // The cell must be current before the double-click handler is called, because the call itself
  // passes only the grid and no row or column.
  lend->ItemsGrid->setCurrentCell(1, col);
  lend->ItemsGridDblClick(lend->ItemsGrid);
  ProcessEvents();
  Unhook();
  EXPECT_EQ(returnedRows, 1);
  Close(lend);
}

// The purchase side of the same chain: 10 borrowed, 4 given back, and the other 6 bought by a
// receiving, the one step that changes stock.
TEST_F(OrderFormsTest, BorrowTenReturnFourAndReceiveTheRestThroughTheForms) {
  TScriptedAnswerer answers;
  const double stock0 = OnHand();
  // Sets the text and then calls the change handler by hand, so that the form takes in the vendor.
  // The vendor is entered in the control named dbcboCust_Id.
  auto chooseVendor = [](TfrmTrans* Form) {
    Form->dbcboCust_Id->SetText("Fixture Vendor");
    Form->dbcboCust_IdChange(Form->dbcboCust_Id);
    ProcessEvents();
  };
  auto* borrow = Open<TfrmBorrow>("mnuBorrow", "frmBorrow");
  ASSERT_NE(borrow, nullptr);
  EXPECT_EQ(borrow->lblTRAN_NO->Caption(), "Borrow No.");
  ExpectNumberCaptionClear(borrow);
  chooseVendor(borrow);
  TypeTransCell(borrow, 1, "PART_NO", fixture::kStockItem);
  TypeTransCell(borrow, 1, "QTY", "10");
  Screenshot(borrow, "orders-frmBorrow");
  Save(borrow);
  Close(borrow);
  EXPECT_DOUBLE_EQ(OnHand(), stock0) << "a borrowing moves no stock";

  auto* back = Open<TfrmRBorrow>("mnuRBorrow", "frmRBorrow");
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back->btnPO, nullptr);
  EXPECT_EQ(back->btnPO->Caption(), "Borrow");
  chooseVendor(back);
  PickFirst();
  answers.Answer(mrYes);
  ClickControl(back->btnPO);
  ProcessEvents();
  Unhook();
  ASSERT_EQ(answers.Texts(), std::vector<std::string>{"Import selected Borrow to Return Borrowing?"});
  ASSERT_EQ(back->Document().LineCount(), 1u);
  EXPECT_EQ(back->Document().LineText(0, "QTY"), "10.00");
  // Overwrites the 10 taken over, leaving 10 - 4 = 6 for the receiving.
  TypeTransCell(back, 1, "QTY", "4");
  ExpectNumberCaptionClear(back);
  Screenshot(back, "orders-frmRBorrow");
  Save(back);
  Close(back);
  EXPECT_EQ(LineQtys("PODTLB.DB", "QTY_RECE"), std::vector<double>{4});
  EXPECT_DOUBLE_EQ(OnHand(), stock0) << "a return of borrowing moves no stock";

  // The receiving buys the 6 left through its Select Orders.
  auto* receive = Open<TfrmPurchase>("mnuReceive", "frmReceive");
  ASSERT_NE(receive, nullptr);
  chooseVendor(receive);
  // A hook of its own, because this dialog is switched by rbBO and rbPOClick. No row is picked
  // before OK, and the checks below expect the one open borrowing to be taken all the same.
  hook_ = SetModalHook([](TForm* Dialog) {
    if (auto* orders = dynamic_cast<TfrmGetPO*>(Dialog)) {
      orders->rbBO->SetChecked(true);
      orders->rbPOClick(orders->rbBO);
      ProcessEvents();
    }
    Dialog->SetModalResult(mrOk);
  });
  answers.Answer(mrYes);
  ClickControl(receive->btnPO);
  ProcessEvents();
  Unhook();
  ASSERT_EQ(receive->Document().LineCount(), 1u);
  EXPECT_EQ(receive->Document().LineText(0, "QTY"), "6.00");
  Save(receive);
  Close(receive);
  // Measured from the stock before the borrowing: only the 6 received have been added, not the 10
  // borrowed.
  EXPECT_DOUBLE_EQ(OnHand(), stock0 + 6);
  EXPECT_EQ(LineQtys("PODTLB.DB", "QTY_INVO"), std::vector<double>{6});

  // Nothing is open any more.
  back = Open<TfrmRBorrow>("mnuRBorrow", "frmRBorrow");
  ASSERT_NE(back, nullptr);
  chooseVendor(back);
  const std::size_t shown = answers.Texts().size();
  ClickControl(back->btnPO);
  ProcessEvents();
  ASSERT_EQ(answers.Texts().size(), shown + 1);
  EXPECT_EQ(answers.Texts().back(), "No open Borrow.");
  Close(back);
}

}  // namespace
}  // namespace norvik::test
