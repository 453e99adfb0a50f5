// The receiving, debit memo and purchase order forms offscreen on the
// fixture company, opened from their menu commands and saved through their
// controls: stock and the vendor's balance move once, a purchase order moves
// neither; a receiving takes the open lines of the vendor's orders through
// Select Orders; the received quantity of an order line lists the
// receivings. NORVIK_SCREENSHOT_DIR set: the forms and dialogs are painted
// there at the screen's size.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "../forms/trans_form_driver.h"
#include "common/program_settings.h"
#include "common/text_helpers.h"
#include "documents/forms/purchase_form.h"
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

// Runs Act on the dialog of type T once it is shown modally (polled from
// the dialog's own event loop).
template <class T>
void OnModalDialog(std::function<void(T*)> Act, int Tries = 200) {
  // The timer is armed before the caller opens its dialog and fires inside that dialog's nested
  // event loop. Act therefore has to close the dialog, or the call that opened it does not return.
  QTimer::singleShot(10, [Act, Tries] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      // topLevelWidgets also holds hidden windows and windows of other types, so both the cast and
      // the visibility are checked before Act runs. The return then keeps it from being polled
      // again.
      auto* dialog = dynamic_cast<T*>(widget);
      if (dialog != nullptr && dialog->isVisible()) {
        Act(dialog);
        return;
      }
    }
    // With the default of 200 this looks 201 times, 10 ms apart, so for about two seconds, and
    // then gives up without a failure. Callers set a flag in Act and check it afterwards, so a
    // dialog that did not come up still fails the test.
    if (Tries > 0) OnModalDialog<T>(Act, Tries - 1);
  });
}

// Each test gets its own fixture company with a main window opened on it. The tests read stock and
// balances before they act and compare differences, so the opening figures of the company do not
// matter.
class PurchaseFormTest : public ::testing::Test {
 protected:
  PurchaseFormTest() {
    EnsureTestApplication();
    // The settings are changed through a reference and are in place before the main form is
    // created. With the purchase tax at 0 the totals below are plain quantity times price, as in
    // 10 at 5 giving 50.00.
    TProgramSettings& s = ProgramSettings();
    s.gUserId = "100001";
    s.gReceiveNo = "Sequential";
    s.gPONo = "Sequential";
    s.gTaxMode = 1;
    s.gPurchaseTax = 0;
    // The purchase forms go into services before the main form is given it, because OpenFromMenu
    // relies on the menu commands finding them.
    upRegisterPurchaseForms(services);
    Application->CreateForm(main_, company.DataModule(), services);
    if (std::getenv("NORVIK_SCREENSHOT_DIR") != nullptr) {
      main_->SetBounds(0, 0, Screen->Width(), Screen->Height());
      main_->SetWindowState(wsMaximized);
    }
    main_->Show();
    ProcessEvents();
  }
  ~PurchaseFormTest() override {
    // The window is freed in the destructor body, while company and services still exist, since
    // members are destroyed after the body. The events processed next let pending work of the
    // closed window finish before the company goes.
    main_->Free();
    ProcessEvents();
  }

  // Gives nullptr when the command opened no child form of that name or one that is not a
  // TfrmPurchase, so callers assert on the result before using it.
  TfrmPurchase* OpenFromMenu(const char* Menu, const char* Form) {
    main_->upButtonClick(main_->MenuItem(Menu));
    ProcessEvents();
    return dynamic_cast<TfrmPurchase*>(main_->ChildForm(Form));
  }
  // Types into an edit and leaves it, as the user does.
  static void Type(TEdit* Edit, const std::string& Text) {
    // OnExit is called directly instead of waiting for the focus to move, so the typed value has
    // been taken over when Type returns. An amount typed as 400 can then be read back as 400.00.
    FocusControlForTest(Edit);
    Edit->SetText(Text);
    Edit->OnExit(Edit);
    ProcessEvents();
  }
  // Reads through its own table cursor, so a test sees what was stored and not what the form
  // holds. The key must match the field's text exactly, without trimming.
  static std::string RowField(const char* Table, const char* KeyField, const std::string& Key, const char* Name) {
    TCTable t(nullptr);
    t.SetDatabaseName("Norvikdbase");
    t.SetTableName(Table);
    t.Open();
    std::string value = "(none)";
    // The loop ends at the first match, because value then no longer equals the marker. When no
    // row matches, the marker itself is returned and the comparison in the test fails visibly.
    for (t.First(); !t.Eof() && value == "(none)"; t.Next()) {
      if (t.FieldByName(KeyField)->AsString() != Key) continue;
      TField* f = t.FieldByName(Name);
      // Currency is turned into text without padded decimals, so tests expect "600" here where the
      // form's edits show "600.00".
      value = f->DataType() == ftCurrency ? ToString(f->AsCurrency()) : f->AsString();
    }
    t.Close();
    return value;
  }
  static void ChooseVendor(TfrmTrans* Form) {
    Form->dbcboCust_Id->SetText("Fixture Vendor");
    // The change handler is called explicitly after the text is set, so the vendor is taken over
    // by the form before the next step, such as the check that Select Orders is enabled.
    Form->dbcboCust_IdChange(Form->dbcboCust_Id);
    ProcessEvents();
  }
  static Currency VendorBalance() {
    TCTable vendors(nullptr);
    vendors.SetDatabaseName("Norvikdbase");
    vendors.SetTableName("VENDOR.DB");
    vendors.Open();
    EXPECT_TRUE(vendors.Locate("VEND_NO", Variant(std::string(fixture::kVendorNo)), {}));
    const Currency value = vendors.FieldByName("CURR_BAL")->AsCurrency();
    vendors.Close();
    return value;
  }
  double OnHand(const char* WhNo) {
    TTableLineSource source;
    for (const auto& [wh, qty] : source.OnHandRows(company.ItemId(fixture::kStockItem))) {
      if (wh == WhNo) return qty;
    }
    // An impossible stock figure marks a warehouse without a row for the item, which keeps it
    // distinct from a warehouse holding 0.
    return -9999;
  }
  static std::string ItemField(const std::string& InventId, const char* Field) {
    TCTable items(nullptr);
    items.SetDatabaseName("Norvikdbase");
    items.SetTableName("INVENTOR.DB");
    items.Open();
    std::string value = items.FindKey({Variant(InventId)}) ? items.FieldByName(Field)->AsString() : "(none)";
    items.Close();
    return value;
  }
  // Does nothing unless the folder is set. Called from inside a dialog's Act it writes two
  // pictures, the main window as Name.png and the open dialog as Name-dialog.png.
  void Screenshot(const std::string& Name) {
    const char* folder = std::getenv("NORVIK_SCREENSHOT_DIR");
    if (folder == nullptr) return;
    fs::create_directories(folder);
    EXPECT_TRUE(SaveScreenshot(main_->BoundsWidget()->window(), (fs::path(folder) / (Name + ".png")).string()));
    if (QWidget* modal = QApplication::activeModalWidget()) {
      EXPECT_TRUE(SaveScreenshot(modal, (fs::path(folder) / (Name + "-dialog.png")).string()));
    }
  }

  // Declared first, so the company is ready before the constructor body uses it and is destroyed
  // after services.
  TFixtureCompany company;
  TShellServices services;
  TfrmMain* main_ = nullptr;
};

TEST_F(PurchaseFormTest, AReceivingAndADebitMemoSavedThroughTheFormMoveStockAndBalanceOnce) {
  TScriptedAnswerer answers;
  const Currency balance0 = VendorBalance();
  const double main0 = OnHand(fixture::kMainWarehouse);
  const std::string widget = company.ItemId(fixture::kStockItem);

  TfrmPurchase* form = OpenFromMenu("mnuReceive", "frmReceive");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->lblCust_Id->Caption(), "Vendor");
  ASSERT_NE(form->btnPO, nullptr);
  EXPECT_FALSE(form->btnPO->Enabled()) << "no vendor yet";
  ChooseVendor(form);
  EXPECT_TRUE(form->btnPO->Enabled());
  TypeTransCell(form, 1, "PART_NO", fixture::kStockItem);
  // The price proposed is the item's last purchase cost.
  char proposed[32];
  // The stored cost comes back as plain text such as "5", while the line shows two decimals, so it
  // is formatted to "5.00" before comparing.
  std::snprintf(proposed, sizeof proposed, "%.2f", std::stod(ItemField(widget, "PURC_COST")));
  EXPECT_EQ(form->Document().LineText(0, "UNIT_PRICE"), proposed);
  EXPECT_EQ(form->Document().LineText(0, "WH_NO"), fixture::kMainWarehouse) << "the default warehouse";
  TypeTransCell(form, 1, "QTY", "10");
  // The item has no maximum (0 means none): no warning, and the line keeps 10.
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts()[0];
  EXPECT_EQ(form->Document().LineText(0, "QTY"), "10.00");
  TypeTransCell(form, 1, "UNIT_PRICE", "5");
  EXPECT_EQ(form->dbedtTOTAL->Text(), "50.00");
  Screenshot("purchase-receiving");
  ClickControl(form->btnSave);
  ProcessEvents();
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  EXPECT_EQ(form->Presenter().State(), TTransState::Browse);
  EXPECT_DOUBLE_EQ(OnHand(fixture::kMainWarehouse), main0 + 10);
  EXPECT_EQ(VendorBalance() - balance0, Currency(50));
  // Saving the receiving wrote the line's price back as the item's last purchase cost, replacing
  // the one proposed above.
  EXPECT_EQ(ItemField(widget, "PURC_COST"), "5");
  // The item's receiving prices, this one among them.
  bool listed = false;
  // Armed before upShowHistoryPrice, which does not return until the dialog closes. Two rows are
  // the heading and one price, and column 7 of row 1 holds the 5.00 just saved.
  OnModalDialog<TfrmRPrice>([&](TfrmRPrice* dialog) {
    listed = dialog->grdHistoryPrice->RowCount() == 2 && dialog->grdHistoryPrice->Cells(7, 1) == "5.00";
    Screenshot("purchase-history-price");
    ClickControl(dialog->btnCancel);
  });
  form->upShowHistoryPrice(0);
  ProcessEvents();
  EXPECT_TRUE(listed);
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  form->Close();
  ProcessEvents();

  // A debit memo of 2 returned.
  form = OpenFromMenu("mnuDbMemo", "frmDbMemo");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->btnPO, nullptr);
  ChooseVendor(form);
  TypeTransCell(form, 1, "PART_NO", fixture::kStockItem);
  // A return is typed as a negative quantity. Here -2 at 5 makes -10, so stock goes from 10 to 8
  // above its start and the balance from 50 to 40 above.
  TypeTransCell(form, 1, "QTY", "-2");
  // Drops any message raised by the typing so far, so the check after the save covers the price
  // entry and the save itself.
  answers.Clear();
  TypeTransCell(form, 1, "UNIT_PRICE", "5");
  EXPECT_EQ(form->lblTRAN_NO->Caption(), "Debit No.");
  ExpectNumberCaptionClear(form);
  Screenshot("purchase-debit-memo");
  ClickControl(form->btnSave);
  ProcessEvents();
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  EXPECT_DOUBLE_EQ(OnHand(fixture::kMainWarehouse), main0 + 8);
  EXPECT_EQ(VendorBalance() - balance0, Currency(40));
  form->Close();
  ProcessEvents();
}

TEST_F(PurchaseFormTest, APurchaseOrderMovesNothingAndAReceivingTakesItsOpenLines) {
  TScriptedAnswerer answers;
  const Currency balance0 = VendorBalance();
  const double main0 = OnHand(fixture::kMainWarehouse);

  TfrmPurchase* order = OpenFromMenu("mnuPOrder", "frmPO");
  ASSERT_NE(order, nullptr);
  // The number is shown before the order is saved and is kept here to recognise the order later in
  // the Select Orders dialog and in the receiving's note.
  const std::string orderNo = order->dbedtTRAN_NO->Text();
  ChooseVendor(order);
  TypeTransCell(order, 1, "PART_NO", fixture::kStockItem);
  TypeTransCell(order, 1, "QTY", "8");
  TypeTransCell(order, 1, "UNIT_PRICE", "4");
  Screenshot("purchase-order");
  ClickControl(order->btnSave);
  ProcessEvents();
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  EXPECT_DOUBLE_EQ(OnHand(fixture::kMainWarehouse), main0);
  EXPECT_EQ(VendorBalance(), balance0);
  // Nothing received yet.
  order->upShowLineQuantities(order->PurchaseDocument().Document().Lines[0].Text("PODT_ID"), "Received Quantity");
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_EQ(answers.Texts()[0], "There is no received quantity for this item.");
  answers.Clear();
  order->Close();
  ProcessEvents();

  // A receiving takes the order's open line through Select Orders.
  TfrmPurchase* form = OpenFromMenu("mnuReceive", "frmReceive");
  ASSERT_NE(form, nullptr);
  ChooseVendor(form);
  bool listed = false;
  OnModalDialog<TfrmGetPO>([&](TfrmGetPO* dialog) {
    listed = dialog->DocumentCount() == 1 && dialog->grdHeader->Cells(1, 1) == orderNo &&
             dialog->grdItems->Cells(5, 1) == "8.00";
    Screenshot("purchase-select-orders");
    ClickControl(dialog->btnOK);
  });
  // The Yes is queued before the click, because a question raised while the click is handled must
  // be answered before ClickControl returns.
  answers.Answer(mrYes);
  ClickControl(form->btnPO);
  ProcessEvents();
  EXPECT_TRUE(listed);
  ASSERT_EQ(form->Document().LineCount(), 1u);
  EXPECT_EQ(form->Document().LineText(0, "QTY"), "8.00");
  EXPECT_EQ(form->Document().HeaderText("NOTE"), "Imported from Purchase Order: " + orderNo);
  ClickControl(form->btnSave);
  ProcessEvents();
  EXPECT_DOUBLE_EQ(OnHand(fixture::kMainWarehouse), main0 + 8);
  // No price is typed on this receiving, so it comes from the order line: 8 at 4 adds 32 to the
  // balance.
  EXPECT_EQ(VendorBalance() - balance0, Currency(32));
  form->Close();
  ProcessEvents();

  // The order's line now lists the receiving.
  order = OpenFromMenu("mnuPOrder", "frmPO");
  ASSERT_NE(order, nullptr);
  // The form opens on a new order, so Prior steps back to the last saved one, the order entered
  // above.
  ClickControl(order->btnPrior);
  ProcessEvents();
  ASSERT_EQ(order->Document().LineCount(), 1u);
  EXPECT_EQ(order->Document().LineText(0, "QTY_RECE"), "8.00");
  bool shown = false;
  OnModalDialog<TfrmQtyRece>([&](TfrmQtyRece* dialog) {
    shown = dialog->grdItems->Cells(2, 1) == "8.00";
    Screenshot("purchase-received-quantity");
    ClickControl(dialog->btnOK);
  });
  order->upShowLineQuantities(order->PurchaseDocument().Document().Lines[0].Text("PODT_ID"), "Received Quantity");
  ProcessEvents();
  EXPECT_TRUE(shown);
  // It only shows something: Esc closes it as OK does.
  bool closedByEscape = false;
  OnModalDialog<TfrmQtyRece>([&](TfrmQtyRece* dialog) {
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(dialog, &escape);
    closedByEscape = dialog->ModalResult() == mrOk;
    // Closes the dialog by its button when Esc did not, so the test reports a failure instead of
    // waiting in the dialog forever.
    if (!closedByEscape) ClickControl(dialog->btnOK);
  });
  order->upShowLineQuantities(order->PurchaseDocument().Document().Lines[0].Text("PODT_ID"), "Received Quantity");
  ProcessEvents();
  EXPECT_TRUE(closedByEscape);
  order->Close();
  ProcessEvents();
}

TEST_F(PurchaseFormTest, APaymentTypedOnTheReceivingsPaymentPageIsSavedWithIt) {
  TScriptedAnswerer answers;
  const Currency balance0 = VendorBalance();
  TfrmPurchase* form = OpenFromMenu("mnuReceive", "frmReceive");
  ASSERT_NE(form, nullptr);
  ASSERT_NE(form->PaymentPage, nullptr);
  EXPECT_TRUE(form->tsPayment->TabVisible());
  EXPECT_TRUE(form->tsHistory->TabVisible());
  const std::string number = form->dbedtTRAN_NO->Text();
  ChooseVendor(form);
  TypeTransCell(form, 1, "PART_NO", fixture::kStockItem);
  TypeTransCell(form, 1, "QTY", "10");
  TypeTransCell(form, 1, "UNIT_PRICE", "100");
  answers.Clear();
  ASSERT_EQ(form->Document().HeaderText("TOTAL"), "1000.00");

  form->tnbTrans->SetActivePage(form->tsPayment);
  // Setting the page in code is followed by an explicit call of the change handler, as a user's
  // click on the tab would cause.
  form->tnbTransChange(form->tnbTrans);
  ProcessEvents();
  TPurchasePaymentPage& page = *form->PaymentPage;
  ClickControl(page.btnNewPayment);
  ASSERT_EQ(form->ReceivingDocument()->Payments().Entries.size(), 1u);
  // A payment names the vendor as its payee, with the vendor's address.
  EXPECT_EQ(page.uDBEdtName->Text(), "Fixture Vendor");
  EXPECT_TRUE(page.dbedtPAY_ADD1->Visible());
  Type(page.uDBEdtRef_No, "CHK-9");
  Type(page.uDBEdtAppl_Amt, "400");
  Type(page.uDBEdtName, "Acme Payee");
  Type(page.dbedtPAY_ADD1, "9 Elm Road");
  EXPECT_EQ(page.uDBEdtAppl_Amt->Text(), "400.00");
  EXPECT_EQ(page.PaymentsGrid->Cells(4, 1), "400.00");
  EXPECT_NE(page.uDBEdtAppl_Str->Caption().find("Four Hundred"), std::string::npos) << page.uDBEdtAppl_Str->Caption();
  // The balance follows the payment as soon as it is typed, before any save: 1000 less 400 leaves
  // 600.
  EXPECT_EQ(form->dbedtBALANCE->Text(), "600.00");
  // The vendor of a receiving with payments is kept.
  EXPECT_FALSE(form->dbcboCust_Id->Enabled());
  Screenshot("purchase-receiving-payment");
  ClickControl(form->btnSave);
  ProcessEvents();
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  EXPECT_EQ(form->Presenter().State(), TTransState::Browse);

  const std::string key = RowField("RECEHD.DB", "RECE_NO", number, "RECEHD_ID");
  EXPECT_EQ(RowField("RECEHD.DB", "RECEHD_ID", key, "BALANCE"), "600");
  EXPECT_EQ(VendorBalance() - balance0, Currency(600));
  // The payment line carries both keys, the receiving's and its payment header's, so the header is
  // reached from the receiving's number in three lookups.
  const std::string header = RowField("APPDT.DB", "RECEHD_ID", key, "APPHD_ID");
  EXPECT_EQ(RowField("APPDT.DB", "RECEHD_ID", key, "APPL_AMT"), "400");
  EXPECT_EQ(RowField("APPHD.DB", "APPHD_ID", header, "PAID_AMT"), "400");
  EXPECT_EQ(ufTrimStr(RowField("APPHD.DB", "APPHD_ID", header, "PAY_NAME")), "Acme Payee");
  EXPECT_EQ(ufTrimStr(RowField("APPHD.DB", "APPHD_ID", header, "PAY_ADD1")), "9 Elm Road");
  form->Close();
  ProcessEvents();

  // Opened again, the receiving shows its payment on both pages; an
  // adjustment hides the payee and the money fields.
  form = OpenFromMenu("mnuReceive", "frmReceive");
  ASSERT_NE(form, nullptr);
  ClickControl(form->btnPrior);
  ProcessEvents();
  ASSERT_EQ(form->dbedtTRAN_NO->Text(), number);
  TPurchasePaymentPage& again = *form->PaymentPage;
  EXPECT_EQ(again.PaymentsGrid->Cells(0, 1), "CHK-9");
  EXPECT_EQ(again.PaymentsGrid->Cells(4, 1), "400.00");
  EXPECT_EQ(form->HistoryGrid->Cells(4, 1), "400.00");
  EXPECT_EQ(form->dbedtBALANCE->Text(), "600.00");
  form->tnbTrans->SetActivePage(form->tsPayment);
  form->tnbTransChange(form->tnbTrans);
  ClickControl(again.btnNewPayment);
  // Payments are counted from 0, so the new one beside the saved payment is 1.
  ASSERT_EQ(again.CurrentPayment(), 1);
  again.dbcboTRAN_TYPE->SetItemIndex(3);  // a discount
  again.dbcboTRAN_TYPE->OnChange(again.dbcboTRAN_TYPE);
  ProcessEvents();
  EXPECT_FALSE(again.uDBEdtName->Visible());
  EXPECT_FALSE(again.dbcboPaid_Type->Visible());
  EXPECT_FALSE(again.dbedtPAY_ADD1->Visible());
  // The saved 400 leaves 600 of the 1000 open, so the 1000 typed becomes 600.00 and the balance
  // 0.00.
  Type(again.uDBEdtAppl_Amt, "1000");  // cut to the balance
  EXPECT_EQ(again.uDBEdtAppl_Amt->Text(), "600.00");
  EXPECT_EQ(form->dbedtBALANCE->Text(), "0.00");
  answers.Answer(mrYes);
  ClickControl(form->btnCancel);
  ProcessEvents();
  // Cancelling drops the unsaved discount and brings back the saved state, one payment of 400 and
  // a balance of 600.00.
  EXPECT_EQ(form->ReceivingDocument()->Payments().Entries.size(), 1u);
  EXPECT_EQ(form->dbedtBALANCE->Text(), "600.00");
  form->Close();
  ProcessEvents();
}

}  // namespace
}  // namespace norvik::test
