// The document base form offscreen on the fixture company, over an invoice:
// a line typed through the grid's editors takes its item, price and amount,
// the totals follow, Save writes it; two forms open at once keep their own
// documents; the line dialogs answer their questions. NORVIK_SCREENSHOT_DIR
// set: the form with its lines is painted at the screen's size there.

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QScreen>
#include <QTableView>
#include <QMouseEvent>
#include <cstdlib>
#include <filesystem>

#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "documents/forms/line_dialogs.h"
#include "documents/forms/trans_form.h"
#include "documents/sales_trans_document.h"
#include "trans_form_driver.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "platform/ui/message_service.h"
#include "platform/ui/qt_text.h"
#include "reporting/forms/print_dialogs.h"
#include "shell/data_module.h"
#include "shell/main_window.h"
#include "shell/shell_services.h"
#include "support/fixture_company.h"
#include "support/report_class_recorder.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

namespace fs = std::filesystem;

// Gives each test a fixture company and a shown main window. A test opens TfrmTrans over a
// TSalesTransDocument, works it through grid keys, clicks and direct handler calls, and then
// compares three places: what the form shows, what the document holds and what the tables store.
// Messages are collected by a TScriptedAnswerer, and dialogs that run modally are operated from a
// hook set with SetModalHook.
class TransFormTest : public ::testing::Test {
 protected:
  // The application must exist before a widget is made, and the settings are in place before the
  // main window and the document forms are created.
  TransFormTest() {
    EnsureTestApplication();
    TProgramSettings& s = ProgramSettings();
    s.gUserId = "100001";
    s.gInvoiceNo = "Sequential";
    Application->CreateForm(main_, company.DataModule(), services);
    // For screenshots the window takes the whole screen before it is shown, so the forms are laid
    // out at that size; otherwise it keeps its own bounds.
    if (std::getenv("NORVIK_SCREENSHOT_DIR") != nullptr) {
      main_->SetBounds(0, 0, Screen->Width(), Screen->Height());
      main_->SetWindowState(wsMaximized);
    }
    main_->Show();
    ProcessEvents();
  }
  ~TransFormTest() override {
    // Freed in the destructor body because the members are destroyed only after it: the window was
    // given the company's data module and the services, and both still exist here.
    main_->Free();
    ProcessEvents();
  }

  // Kind decides which sales document the form edits, so this opens orders as well as invoices.
  // The form is created under main_, and DoCreate runs before it is shown.
  TfrmTrans* OpenInvoiceForm(TSalesKind Kind = TSalesKind::Invoice) {
    auto* form = new TfrmTrans(main_, std::make_unique<TSalesTransDocument>(Kind));
    form->DoCreate();
    ShowFormForTest(form);
    return form;
  }
  static void TypeCell(TfrmTrans* Form, int Row, const char* Field, const std::string& Text) {
    TypeTransCell(Form, Row, Field, Text);
  }
  // The position of a field in the column list is its grid column; -1 when the form has no such
  // column. The name must match exactly, letter case included.
  static int Column(TfrmTrans* Form, const char* Field) {
    for (std::size_t c = 0; c < Form->ItemsColumns().Columns.size(); ++c) {
      if (Form->ItemsColumns().Columns[c].Field == Field) return static_cast<int>(c);
    }
    return -1;
  }
  // Opens the drop-down editor of a cell (F2); nullptr when the cell has none.
  static QComboBox* OpenCellList(TfrmTrans* Form, int Row, const char* Field) {
    // The cell must be current and the grid focused before the key arrives, since the key opens
    // the editor of the current cell. The editor stays open afterwards, and the caller ends it
    // with Return or Escape.
    FocusControlForTest(Form->ItemsGrid);
    Form->ItemsGrid->setCurrentCell(Row, Column(Form, Field));
    ProcessEvents();
    PressKey(VK_F1 + 1);
    ProcessEvents();
    return Form->ItemsGrid->findChild<QComboBox*>("cboGridList");
  }
  // The rows a drop-down offers: its shown columns joined by "|".
  static std::vector<std::string> ListRows(QComboBox* Combo) {
    std::vector<std::string> rows;
    const QAbstractItemModel* model = Combo->model();
    for (int r = 0; r < model->rowCount(); ++r) {
      std::string row;
      for (int c = 0; c < model->columnCount(); ++c) {
        // The separator stands between columns only, so a warehouse row reads "EAST|East
        // Warehouse" and a row with one column has no "|".
        row += (c > 0 ? "|" : "") + FromQString(model->index(r, c).data().toString());
      }
      rows.push_back(row);
    }
    return rows;
  }
  // The text as the grid shows it, formatted: a price of 10 reads "10.00". A missing column gives
  // a text of its own, so it cannot be mistaken for an empty cell.
  static std::string Cell(TfrmTrans* Form, int Row, const char* Field) {
    for (std::size_t c = 0; c < Form->ItemsColumns().Columns.size(); ++c) {
      if (Form->ItemsColumns().Columns[c].Field == Field) return Form->ItemsGrid->Cells(static_cast<int>(c), Row);
    }
    return "(no column)";
  }
  // Sets a number field of the stock item's INVENTOR.DB row.
  static void SetStockItemField(const char* Field, double Value) {
    // Writes straight to the table, so the tests call this before they open a form and type the
    // item. A failed ASSERT here leaves this helper only; the calling test goes on.
    TCTable items(nullptr);
    items.SetDatabaseName("Norvikdbase");
    items.SetTableName("INVENTOR.DB");
    items.Open();
    ASSERT_TRUE(items.Locate("PART_NO", Variant(std::string(fixture::kStockItem)), {}));
    items.Edit();
    items.FieldByName(Field)->SetAsFloat(Value);
    items.Post();
    items.Close();
  }
  static void ChooseCustomer(TfrmTrans* Form) { ChooseFixtureCustomer(Form); }
  // Line rows of a table: "PART_NO|QTY|UNIT_PRICE|EXT_PRICE".
  static std::vector<std::string> StoredLines(const char* Table = "INVODT.DB") {
    // Reads the rows in table order, apart from the form, so it proves what was really written.
    // The numbers are unformatted: a line shown as 10.00 and 30.00 comes back as "WIDGET|3|10|30".
    TCTable table(nullptr);
    table.SetDatabaseName("Norvikdbase");
    table.SetTableName(Table);
    table.Open();
    std::vector<std::string> rows;
    for (table.First(); !table.Eof(); table.Next()) {
      rows.push_back(table.FieldByName("PART_NO")->AsString() + "|" + table.FieldByName("QTY")->AsString() + "|" +
                     table.FieldByName("UNIT_PRICE")->AsString() + "|" + table.FieldByName("EXT_PRICE")->AsString());
    }
    table.Close();
    return rows;
  }
  // The main window with its children and any dialog over it.
  void Screenshot(const std::string& Name) {
    // Does nothing unless the folder is set. Called from inside a modal hook, it also paints the
    // active dialog into a second picture whose name ends in "-dialog".
    const char* folder = std::getenv("NORVIK_SCREENSHOT_DIR");
    if (folder == nullptr) return;
    fs::create_directories(folder);
    EXPECT_TRUE(SaveScreenshot(main_->BoundsWidget()->window(), (fs::path(folder) / (Name + ".png")).string()));
    if (QWidget* modal = QApplication::activeModalWidget()) {
      EXPECT_TRUE(SaveScreenshot(modal, (fs::path(folder) / (Name + "-dialog.png")).string()));
    }
  }

  // The company and the services are built before the constructor body hands them to the main
  // window, and they outlive the window, which the destructor body frees.
  TFixtureCompany company;
  TShellServices services;
  TfrmMain* main_ = nullptr;
};

// Takes one form through the whole cycle: a new document in Insert, saved to Browse, changed again
// and saved by Print, and last a refused value.
TEST_F(TransFormTest, ALineTypedIntoTheGridPricesAndTotalsItselfAndSaveWritesIt) {
  TScriptedAnswerer answers;
  TfrmTrans* form = OpenInvoiceForm();
  EXPECT_EQ(form->Presenter().State(), TTransState::Insert);
  EXPECT_TRUE(form->btnSave->Enabled());
  EXPECT_FALSE(form->btnNext->Enabled());
  EXPECT_TRUE(form->dbcboCust_Id->Enabled());
  EXPECT_FALSE(form->dbedtTRAN_NO->Text().empty()) << "the number drawn for it";

  // Without a customer the pages stay where they are.
  bool allow = true;
  // The handler answers through its second argument: allow goes in true and comes back false when
  // the page change is refused.
  form->tnbTransChanging(form->tnbTrans, allow);
  EXPECT_FALSE(allow);

  ChooseCustomer(form);
  // Typed in small letters on purpose: the item is found all the same, and the cell takes the
  // stored spelling.
  TypeCell(form, 1, "PART_NO", "widget");
  EXPECT_EQ(Cell(form, 1, "PART_NO"), "WIDGET");
  EXPECT_EQ(Cell(form, 1, "PART_DESC"), "Widget");
  EXPECT_EQ(Cell(form, 1, "UNIT_PRICE"), "10.00");
  EXPECT_FALSE(form->dbcboCust_Id->Enabled()) << "a line fixes the customer";
  TypeCell(form, 1, "QTY", "3");
  EXPECT_EQ(Cell(form, 1, "EXT_PRICE"), "30.00");
  EXPECT_EQ(form->dbedtSUBTOTAL->Text(), "30.00");
  EXPECT_EQ(form->dbedtTOTAL->Text(), form->Document().HeaderText("TOTAL"));
  EXPECT_EQ(form->ItemsGrid->RowCount(), 3) << "titles, the line, a new line";
  TypeCell(form, 2, "PART_NO", "INSTALL");
  TypeCell(form, 2, "QTY", "1");
  // 3 widgets at 10 and 1 installation at 50: 30 + 50 = 80.
  EXPECT_EQ(form->dbedtSUBTOTAL->Text(), "80.00");
  // No text collected means no message came up. The part after << is evaluated only when the check
  // fails, so front() is not reached on an empty list.
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  Screenshot("invoice-lines");

  ClickControl(form->btnSave);
  ProcessEvents();
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  EXPECT_EQ(form->Presenter().State(), TTransState::Browse);
  EXPECT_FALSE(form->btnSave->Enabled());
  EXPECT_FALSE(form->dbcboCust_Id->Enabled());
  const std::vector<std::string> lines = StoredLines();
  // An ASSERT, because the two checks after it index into the list.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "WIDGET|3|10|30");
  EXPECT_EQ(lines[1], "INSTALL|1|50|50");

  // Print saves a pending document first, then hands the code and the key
  // to the print launcher, which asks what to print and prints the invoice
  // form limited to this document.
  TypeCell(form, 1, "QTY", "2");
  // Changing a line of the saved invoice makes it pending again, which the print step below needs.
  EXPECT_TRUE(form->btnSave->Enabled());
  {
    TPrintRecording printing;
    printing.Classes.Add("TInvoiceFormRpt", {"dbtblINVOHD", "INVOHD.DB", "INVO_NO", "", false, ""});
    bool asked = false;
    // The hook is called with the dialog while it runs modally and presses its OK button. It
    // captures a local by reference, so the previous hook is put back before this block ends.
    const TModalHook previous = SetModalHook([&](TForm* Dialog) {
      auto* choice = dynamic_cast<TfrmPrintDO_Invo*>(Dialog);
      ASSERT_NE(choice, nullptr);
      asked = true;
      choice->btnOKClick(choice->btnOK);
    });
    ClickControl(form->btnPrint);
    ProcessEvents();
    SetModalHook(previous);
    EXPECT_TRUE(asked);
    EXPECT_FALSE(form->btnSave->Enabled());
    // The table now holds the quantity typed before printing, 2 x 10 = 20, although Save was not
    // clicked.
    EXPECT_EQ(StoredLines()[0], "WIDGET|2|10|20");
    EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
    EXPECT_EQ(PrintedClasses(), std::vector<std::string>{"TInvoiceFormRpt"});
    EXPECT_EQ(PrintedRows(), std::vector<std::vector<std::string>>{{form->dbedtTRAN_NO->Text()}});
  }

  // A refused value keeps the line as it was and says why.
  answers.Answer(mrOk);
  TypeCell(form, 1, "DISC_PCT", "120");
  // The message carries a bare carriage return between its two sentences, and the comparison
  // includes it.
  EXPECT_EQ(answers.Texts().back(), "Invalid discount value.\rMaximum discount is 100%");
  // Still 2 x 10 without a discount: the refused 120 did not reach the amount.
  EXPECT_EQ(Cell(form, 1, "EXT_PRICE"), "20.00");
  form->Close();
  ProcessEvents();
}

// An invoice form and an order form are open together. Only the invoice gets a customer, and that
// decides which of the two is saved when its form loses the focus.
TEST_F(TransFormTest, TwoFormsKeepTheirOwnDocumentsAndAnUnnamedOneIsNotSaved) {
  TScriptedAnswerer answers;
  TfrmTrans* first = OpenInvoiceForm();
  TfrmTrans* second = OpenInvoiceForm(TSalesKind::SalesOrder);
  ChooseCustomer(first);
  TypeCell(first, 1, "PART_NO", "BOLT");
  TypeCell(first, 1, "QTY", "4");
  TypeCell(second, 1, "PART_NO", "KIT");
  EXPECT_EQ(first->Document().LineCount(), 1u);
  EXPECT_EQ(second->Document().LineCount(), 1u);
  // Four bolts at 1 each. The kit typed into the other form must not show up in this subtotal.
  EXPECT_EQ(first->dbedtSUBTOTAL->Text(), "4.00");
  EXPECT_EQ(Cell(second, 1, "PART_NO"), "KIT");
  EXPECT_EQ(Cell(first, 1, "PART_NO"), "BOLT");

  // The order has no customer: losing the focus saves nothing.
  second->FormDeactivate(nullptr);
  EXPECT_TRUE(StoredLines("SODT.DB").empty());
  EXPECT_TRUE(second->Presenter().Pending());
  // The invoice has one: it is saved, and the order is still pending.
  first->FormDeactivate(nullptr);
  EXPECT_EQ(StoredLines(), std::vector<std::string>{"BOLT|4|1|4"});
  EXPECT_FALSE(first->Presenter().Pending());
  EXPECT_TRUE(second->btnSave->Enabled());
  EXPECT_FALSE(first->btnSave->Enabled());

  // A drill-down to the invoice: the order's form leaves the request alone;
  // the invoice form gives up its new unnamed document and shows it.
  const std::string number = first->dbedtTRAN_NO->Text();
  // New replaces the saved invoice with a fresh one under another number, so the drill-down below
  // has something to switch back from.
  ClickControl(first->btnNew);
  EXPECT_NE(first->dbedtTRAN_NO->Text(), number);
  // The request is the document number, the character 2 and the name of the form that is to take
  // it. The character is added on its own because in a single literal the "f" of the form name
  // would be read as part of the hex escape.
  ProgramSettings().gDrillDownNo = number + '\x02' + "frmInvoice";
  second->upDrillDown();
  EXPECT_FALSE(ProgramSettings().gDrillDownNo.empty());
  EXPECT_EQ(Cell(second, 1, "PART_NO"), "KIT");
  first->upDrillDown();
  // The form that takes the request clears it; the order's form, asked first, had to leave it in
  // place for this one.
  EXPECT_TRUE(ProgramSettings().gDrillDownNo.empty());
  EXPECT_EQ(first->dbedtTRAN_NO->Text(), number);
  EXPECT_EQ(Cell(first, 1, "PART_NO"), "BOLT");
  EXPECT_FALSE(first->btnSave->Enabled());
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  second->Close();
  first->Close();
  ProcessEvents();
}

// The item's cost is set to 0 before the form opens, so choosing the item brings up the cost
// dialog while its cell is being typed.
TEST_F(TransFormTest, AStockedItemWithoutCostAsksForItsCost) {
  SetStockItemField("UNIT_COST", 0);
  TScriptedAnswerer answers;
  std::vector<std::string> asked;
  const TModalHook previous = SetModalHook([&](TForm* Dialog) {
    auto* cost = dynamic_cast<TfrmCost*>(Dialog);
    // Other dialogs are passed over without an answer.
    if (cost == nullptr) return;
    asked.push_back(cost->lblPartNo->Caption());
    ProcessEvents();
    Screenshot("frmCost");
    // On the first call the list has one entry, so "0" is typed and refused. The hook then stays
    // with the same dialog, notes the item a second time and enters 7.5.
    cost->edtUnit_Cost->SetText(asked.size() == 1 ? "0" : "7.5");
    cost->btnOK->Click();
    if (asked.size() == 1) {
      // The refused cost keeps the dialog open; the next one is taken.
      EXPECT_EQ(cost->ModalResult(), mrNone);
      asked.push_back(cost->lblPartNo->Caption());
      cost->edtUnit_Cost->SetText("7.5");
      cost->btnOK->Click();
    }
  });
  TfrmTrans* form = OpenInvoiceForm();
  ChooseCustomer(form);
  TypeCell(form, 1, "PART_NO", fixture::kStockItem);
  SetModalHook(previous);
  // Exactly two entries show that the dialog was opened once: a second opening would have called
  // the hook again and added a third.
  EXPECT_EQ(asked, (std::vector<std::string>{fixture::kStockItem, fixture::kStockItem}));
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Please enter a valid number for unit cost."});
  EXPECT_EQ(form->Document().LineText(0, "UNIT_COST"), "7.50");
  form->Close();
  ProcessEvents();
}

// First prices a line by level, then saves that invoice so that a second one for the same customer
// and item finds a history price.
TEST_F(TransFormTest, ThePriceAndHistoryDialogsPriceTheLine) {
  SetStockItemField("UNIT_PRICE_C", 13);
  TScriptedAnswerer answers;
  std::vector<int> presetLevels;
  // One hook serves each dialog of this test: it picks the third price button where there is one
  // and closes the dialog with OK. The preset level is noted before it is changed.
  const TModalHook previous = SetModalHook([&](TForm* Dialog) {
    if (auto* price = dynamic_cast<TfrmPrice*>(Dialog)) {
      presetLevels.push_back(price->ChosenLevel());
      price->grbPrice_Level->SetItemIndex(2);
    }
    ProcessEvents();
    Screenshot(Dialog->Name());
    Dialog->SetModalResult(mrOk);
  });
  TTableLineSource source;
  TfrmTrans* form = OpenInvoiceForm();
  ChooseCustomer(form);
  TypeCell(form, 1, "PART_NO", fixture::kStockItem);
  TypeCell(form, 1, "QTY", "2");
  EXPECT_TRUE(upChoosePriceLevel(form, form->Document(), 0, source));
  EXPECT_EQ(presetLevels, std::vector<int>{0}) << "no price level: the first button";
  // The third button stands for price level C, set to 13 above, and the amount follows the
  // quantity: 2 x 13 = 26.
  EXPECT_EQ(form->Document().LineText(0, "UNIT_PRICE"), "13.00");
  EXPECT_EQ(form->Document().LineText(0, "EXT_PRICE"), "26.00");

  // Nothing has been sold yet and the customer has no ship-to address, so both calls return false
  // and each leaves one message, in this order.
  EXPECT_FALSE(upChooseHistoryPrice(form, form->Document(), 0, source));
  EXPECT_FALSE(upChooseShipTo(form, form->Document(), source));
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{"There is no history price for this item.",
                                                       "No ship to address for this customer."}));
  // Saving stores the sale at 13, which becomes the history. The new invoice starts again at the
  // item's own price of 10 and takes 13 only from the history dialog.
  ClickControl(form->btnSave);
  ClickControl(form->btnNew);
  ChooseCustomer(form);
  TypeCell(form, 1, "PART_NO", fixture::kStockItem);
  EXPECT_EQ(form->Document().LineText(0, "UNIT_PRICE"), "10.00");
  EXPECT_TRUE(upChooseHistoryPrice(form, form->Document(), 0, source));
  EXPECT_EQ(form->Document().LineText(0, "UNIT_PRICE"), "13.00");
  SetModalHook(previous);
  form->Close();
  ProcessEvents();
}

// The dialogs are made and questioned directly without being run modally, so no hook is needed;
// the test frees each one itself.
TEST_F(TransFormTest, LineDialogsAnswerTheirQuestions) {
  TScriptedAnswerer answers;
  TTableLineSource source;
  auto* qty = new TfrmQty(main_, source);
  qty->upSetItem(company.ItemId(fixture::kStockItem));
  // The total runs over both warehouses that stock the item, not just the main one.
  EXPECT_DOUBLE_EQ(qty->ufTotalOnHand(), fixture::kStockItemMainQty + fixture::kStockItemEastQty);
  qty->Free();
  auto* none = new TfrmQty(main_, source);
  none->upSetItem(company.ItemId(fixture::kServiceItem));
  none->upShowOnHand();
  EXPECT_EQ(answers.Texts().back(), "There is no on-hand quantity for this item.");
  none->Free();

  auto* cost = new TfrmCost(main_);
  // Zero, a negative number and text that is no number are refused alike and with the same
  // message.
  for (const char* bad : {"0", "-1", "abc"}) {
    cost->edtUnit_Cost->SetText(bad);
    EXPECT_FALSE(cost->ufCheckCost()) << bad;
    EXPECT_EQ(answers.Texts().back(), "Please enter a valid number for unit cost.");
  }
  cost->edtUnit_Cost->SetText("4.5");
  EXPECT_TRUE(cost->ufCheckCost());
  EXPECT_EQ(cost->Cost(), 4.5);
  cost->Free();

  auto* price = new TfrmPrice(main_, source);
  EXPECT_FALSE(price->ufShowPrices("NOSUCH", "C"));
  EXPECT_TRUE(price->ufShowPrices(company.ItemId(fixture::kStockItem), "C"));
  // Levels are counted from 0, so "C" is 2. An empty level falls back to 0, the first button.
  EXPECT_EQ(price->ChosenLevel(), 2);
  EXPECT_TRUE(price->ufShowPrices(company.ItemId(fixture::kStockItem), ""));
  EXPECT_EQ(price->ChosenLevel(), 0);
  price->Free();

  auto* history = new TfrmHPrice(main_, source);
  history->upOpenHistory(company.CustomerId(), company.ItemId(fixture::kStockItem));
  // No invoice has been saved in this test, so the customer has no earlier price for the item.
  EXPECT_TRUE(history->Empty());
  history->Free();
  auto* shipTo = new TfrmShipto(main_, source);
  shipTo->upOpenForCustomer(company.CustomerId());
  EXPECT_TRUE(shipTo->Empty());
  EXPECT_EQ(shipTo->Chosen(), nullptr);
  shipTo->Free();

  // A header section list arranges the form's controls and names the ones
  // it lacks.
  TfrmTrans* form = OpenInvoiceForm();
  // Drops the messages of the dialogs above, so that the exact comparison below sees only what the
  // arranging reports.
  answers.Clear();
  form->upArrangeSection("dbedtTRAN_NO, dbcboNoSuch, dbedtInvo_date", true, false, true, "RightAlignment");
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"dbcboNoSuch not found."});
  // The first name in the list ends at 568 and the next one ends where the first begins, so the
  // list runs from right to left. The unknown name between them is reported and takes up no room.
  EXPECT_EQ(form->dbedtTRAN_NO->Left(), 568 - form->dbedtTRAN_NO->Width());
  EXPECT_EQ(form->dbedtInvo_date->Left(), form->dbedtTRAN_NO->Left() - form->dbedtInvo_date->Width());

  // Grid columns from a settings list: the ordered quantity of a typed line
  // follows its quantity and cannot be typed.
  form->upSetupGrids("part_no, qty, qty_order", "Item, Qty, Ordered", "invo_date", "Date");
  ChooseCustomer(form);
  TypeCell(form, 1, "PART_NO", fixture::kStockItem);
  TypeCell(form, 1, "QTY", "5");
  EXPECT_EQ(Cell(form, 1, "QTY_ORDER"), "5.00");
  // The list ends with the ordered quantity, so its column is the last one and the typed quantity
  // is the one before it.
  const int ordered = static_cast<int>(form->ItemsColumns().Columns.size()) - 1;
  ASSERT_EQ(form->ItemsColumns().Columns[ordered].Field, "QTY_ORDER");
  EXPECT_FALSE(form->ItemsGrid->item(1, ordered)->flags() & Qt::ItemIsEditable);
  EXPECT_TRUE(form->ItemsGrid->item(1, ordered - 1)->flags() & Qt::ItemIsEditable);
  form->Close();
  ProcessEvents();
}

TEST_F(TransFormTest, TheWarehouseTaxAndUnitCellsDropDownTheirLists) {
  // The warehouse setting and the stored list of units are in place before the form opens and
  // builds its columns and lists.
  ProgramSettings().gMultipleWarehouse = true;
  TdbmMain& dm = company.DataModule();
  upSetRsc(*dm.tblSysRsc, "InvtUnit_Meas", "RSCMEMO", "EA, BOX");
  TScriptedAnswerer answers;
  TfrmTrans* form = OpenInvoiceForm();
  ChooseCustomer(form);
  TypeCell(form, 1, "PART_NO", fixture::kStockItem);
  TypeCell(form, 1, "QTY", "1");

  // The warehouse: number and description of every warehouse; the one
  // picked is the line's.
  QComboBox* warehouses = OpenCellList(form, 1, "WH_NO");
  // An ASSERT, since the pointer is used at once; a cell without a list gives nullptr.
  ASSERT_NE(warehouses, nullptr);
  EXPECT_NE(qobject_cast<QTableView*>(warehouses->view()), nullptr) << "several columns, a table";
  const std::vector<std::string> rows = ListRows(warehouses);
  EXPECT_NE(std::find(rows.begin(), rows.end(), "EAST|East Warehouse"), rows.end());
  EXPECT_EQ(warehouses->maxVisibleItems(), 5);
  Screenshot("grid-warehouse-list");
  // The list is found by its text and the choice is taken over with Return; until then the cell
  // keeps its old value.
  warehouses->setCurrentIndex(warehouses->findText("EAST"));
  PressKey(VK_RETURN);
  ProcessEvents();
  EXPECT_EQ(Cell(form, 1, "WH_NO"), "EAST");
  EXPECT_EQ(form->Document().LineText(0, "WH_NO"), "EAST");
  // The line keeps the warehouse twice, as number and as key, and both must follow the choice.
  EXPECT_EQ(form->Document().LineText(0, "WHHD_ID"), company.WarehouseId("EAST"));

  // The tax code: code, description and rate.
  QComboBox* taxes = OpenCellList(form, 1, "TAX_CODE");
  ASSERT_NE(taxes, nullptr);
  const std::vector<std::string> taxRows = ListRows(taxes);
  std::string fixtureTax;
  for (const std::string& row : taxRows) {
    // Matches a row that begins with the code and its separator, so a longer code with the same
    // beginning is not taken for it.
    if (row.rfind(std::string(fixture::kTaxCode) + "|", 0) == 0) fixtureTax = row;
  }
  ASSERT_FALSE(fixtureTax.empty()) << taxRows.size();
  // In country 15 the list has two columns, hence one separator. Elsewhere a third column follows,
  // and the text after the last "|" is the rate.
  if (ProgramSettings().gCountry == 15) {
    EXPECT_EQ(std::count(fixtureTax.begin(), fixtureTax.end(), '|'), 1) << fixtureTax << ": no rate in country 15";
  } else {
    EXPECT_EQ(fixtureTax.substr(fixtureTax.rfind('|') + 1), "5") << fixtureTax;
  }
  // Escape closes the list without a choice, so the next cell can be opened.
  PressKey(VK_ESCAPE);
  ProcessEvents();

  // The unit: the stored units; a new one typed joins the stored list, a
  // known one in other letters does not.
  QComboBox* units = OpenCellList(form, 1, "UNIT_MEAS");
  ASSERT_NE(units, nullptr);
  EXPECT_EQ(ListRows(units), (std::vector<std::string>{"EA", "BOX"}));
  // Typed over the list's editor instead of picked from it. On Return the cell takes the text, and
  // a unit not yet known is added at the end of the stored list.
  TypeText("PAIR");
  PressKey(VK_RETURN);
  ProcessEvents();
  EXPECT_EQ(Cell(form, 1, "UNIT_MEAS"), "PAIR");
  EXPECT_EQ(ufGetRsc(*dm.tblSysRsc, "InvtUnit_Meas", "RSCMEMO"), "EA, BOX, PAIR");
  ASSERT_NE(OpenCellList(form, 1, "UNIT_MEAS"), nullptr);
  // The editor is looked up again because the cell was opened anew; it now offers three units.
  EXPECT_EQ(ListRows(form->ItemsGrid->findChild<QComboBox*>("cboGridList")).size(), 3u) << "read again on entry";
  // "box" equals the stored "BOX" apart from its letter case, so the stored list must stay at
  // three units.
  TypeText("box");
  PressKey(VK_RETURN);
  ProcessEvents();
  EXPECT_EQ(ufGetRsc(*dm.tblSysRsc, "InvtUnit_Meas", "RSCMEMO"), "EA, BOX, PAIR");
  // Other columns keep the plain editor.
  EXPECT_EQ(OpenCellList(form, 1, "QTY"), nullptr);
  // The key also opened the plain editor of the quantity cell, so it is closed before the form is.
  PressKey(VK_ESCAPE);
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  form->Close();
  ProcessEvents();
}

// Tax and retention settings are made before the forms open, since the footer is checked as soon
// as a form is shown.
TEST_F(TransFormTest, TheFooterShowsRetentionTaxAndTheTaxIncludedSwitchConvertsThePrices) {
  TProgramSettings& s = ProgramSettings();
  s.gTaxMode = 1;
  s.gRetentionTaxMode = true;
  s.gRetentionTax = 2;
  TScriptedAnswerer answers;
  // An order carries no retention: the charge stands in its place.
  TfrmTrans* order = OpenInvoiceForm(TSalesKind::SalesOrder);
  // isVisibleTo asks whether the edit would be seen inside the form, whatever the state of the
  // windows around it.
  EXPECT_FALSE(order->dbedtTAX_RATE_RET->isVisibleTo(order));
  EXPECT_TRUE(order->dbedtCHAR_DESC->isVisibleTo(order));
  EXPECT_EQ(order->dbedtCHAR_DESC->Left(), order->lblTAX_RATE_RET->Left());
  EXPECT_EQ(order->dbedtCHAR_AMT->Left(), order->dbedtCHAR_DESC->Left() + order->dbedtCHAR_DESC->Width() + 4);
  order->Close();
  ProcessEvents();

  TfrmTrans* form = OpenInvoiceForm();
  EXPECT_TRUE(form->dbedtTAX_RATE_RET->isVisibleTo(form));
  EXPECT_TRUE(form->dbedtTAX_TOTAL_RET->isVisibleTo(form));
  EXPECT_FALSE(form->dbedtCHAR_DESC->isVisibleTo(form));
  EXPECT_FALSE(form->dbedtCHAR_AMT->isVisibleTo(form));
  EXPECT_EQ(form->dbedtTAX_RATE_RET->Text(), "2.00");
  ChooseCustomer(form);
  TypeCell(form, 1, "PART_NO", "INSTALL");
  TypeCell(form, 1, "QTY", "2");
  EXPECT_EQ(form->dbedtSUBTOTAL->Text(), "100.00");
  // The edit is compared with the document's own value, and the next check makes sure that this is
  // not simply zero on both sides.
  EXPECT_EQ(form->dbedtTAX_TOTAL_RET->Text(), form->Document().HeaderText("TAX_TOTAL_RET"));
  EXPECT_NE(form->dbedtTAX_TOTAL_RET->Text(), "0.00");
  Screenshot("footer-retention");

  // Tax included: the price is gross, the line's amount becomes its net;
  // off again, the discount and the amount come back.
  ASSERT_TRUE(form->chkTax_Incl->isVisibleTo(form));
  ASSERT_TRUE(form->chkTax_Incl->Enabled());
  // The text is set from code, so the exit handler is called by hand to pass the rate on to the
  // document, as leaving the edit would.
  form->dbedtTAX_RATE->SetText("5");
  form->HeaderEditExit(form->dbedtTAX_RATE);
  EXPECT_EQ(form->dbedtTOTAL->Text(), "103.00") << "100 + 5 % tax - 2 % retention";
  const std::string total = form->dbedtTOTAL->Text();
  // The total and the discount are kept from before the switch, to compare with after it is turned
  // off again.
  const std::string discount = Cell(form, 1, "DISC_PCT");
  ClickControl(form->chkTax_Incl);
  ProcessEvents();
  EXPECT_TRUE(form->chkTax_Incl->Checked());
  EXPECT_EQ(form->Document().HeaderText("TAX_INCL"), "True");
  EXPECT_EQ(form->dbedtTOTAL->Text(), "100.00") << "the gross price is what is charged";
  // 5 % tax less 2 % retention adds 3 % to the net, so a gross 100 holds 100 / 1.03 = 97.09.
  EXPECT_EQ(Cell(form, 1, "EXT_PRICE"), "97.09");
  // The unit price stays and the line's discount takes up the difference between gross and net, so
  // it must change here and return when the switch is turned off.
  EXPECT_NE(Cell(form, 1, "DISC_PCT"), discount);
  ClickControl(form->chkTax_Incl);
  ProcessEvents();
  EXPECT_FALSE(form->chkTax_Incl->Checked());
  EXPECT_EQ(Cell(form, 1, "EXT_PRICE"), "100.00");
  EXPECT_EQ(Cell(form, 1, "DISC_PCT"), discount);
  EXPECT_EQ(form->dbedtTOTAL->Text(), total);
  EXPECT_TRUE(form->btnSave->Enabled());
  form->Close();
  ProcessEvents();
}

// The taxable amount by tax mode: hidden where only line taxes count; in
// mode 0 of the USA the taxed lines' amount, in the retention label's column;
// in the other modes SUBTOTAL - DISC_AMT + line taxes.
TEST_F(TransFormTest, TheTaxableAmountFollowsTheTaxMode) {
  TProgramSettings& s = ProgramSettings();
  // The settings object is shared with the rest of the program, so the country is kept here and
  // put back after the last case.
  const int country = s.gCountry;
  struct TCase {
    int TaxMode;
    int Country;
    bool Shown;
    const char* Field;
  } cases[] = {{0, 16, false, ""}, {0, 15, true, "TAX_ABLE"}, {1, 15, true, "TAXABLE"}, {3, 15, true, "TAXABLE"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.TaxMode << " country " << c.Country);
    // Mode and country are set before each form is opened, so every case gets a form of its own.
    s.gTaxMode = c.TaxMode;
    s.gCountry = c.Country;
    TfrmTrans* form = OpenInvoiceForm();
    EXPECT_EQ(form->dbedtTAXABLE->isVisibleTo(form), c.Shown);
    // Each footer caption is shown with its edit, never alone.
    for (TEdit* edit : {form->dbedtTAXABLE, form->dbedtDISC_AMT, form->dbedtTAX_RATE, form->dbedtTAX_TOTAL}) {
      const std::string name = edit->Name();
      // The caption's name is built from the edit's by dropping the five letters "dbedt":
      // dbedtTAXABLE leads to lblTAXABLE.
      auto* label = dynamic_cast<TControl*>(form->FindComponent("lbl" + name.substr(5)));
      ASSERT_NE(label, nullptr) << name;
      EXPECT_EQ(label->Widget()->isVisibleTo(form), edit->isVisibleTo(form)) << name;
    }
    if (c.Shown) {
      ChooseCustomer(form);
      TypeCell(form, 1, "PART_NO", "INSTALL");
      TypeCell(form, 1, "QTY", "2");
      // The same edit shows a different header field from case to case: TAX_ABLE in mode 0,
      // TAXABLE in modes 1 and 3.
      EXPECT_EQ(form->dbedtTAXABLE->Text(), form->Document().HeaderText(c.Field));
      if (c.TaxMode == 0) {
        EXPECT_EQ(form->dbedtTAXABLE->Left(), form->lblTAX_RATE_RET->Left() + 78);
        EXPECT_FALSE(form->chkTax_Incl->isVisibleTo(form));
      }
    }
    // The typed invoice is dropped first, so that closing the form does not leave it pending or
    // store it.
    form->Document().Cancel();
    form->Close();
    ProcessEvents();
  }
  s.gCountry = country;
}

// The drag is played with mouse events sent by hand, first without Ctrl, then with it, and last
// with the button dropped on itself.
TEST_F(TransFormTest, CtrlDraggingASideButtonOntoAnotherSwapsTheirPlaces) {
  TScriptedAnswerer answers;
  TfrmTrans* form = OpenInvoiceForm();
  const int saveTop = form->btnSave->Top();
  const int closeTop = form->btnClose->Top();
  auto dropOn = [form](TButton* Source, TButton* Target, Qt::KeyboardModifiers Keys) {
    const QPoint from = Source->rect().center();
    // All three events go to the button that was pressed, as Qt does while a mouse button is held,
    // so the target's centre is converted into that button's coordinates.
    const QPoint to = Source->mapFromGlobal(Target->mapToGlobal(Target->rect().center()));
    auto send = [Source, Keys](QEvent::Type Type, QPoint At, Qt::MouseButtons Buttons) {
      // The left button is named as the cause of each event, while Buttons says what is still
      // held: none at the release.
      QMouseEvent event(Type, QPointF(At), QPointF(Source->mapToGlobal(At)), Qt::LeftButton, Buttons, Keys);
      QApplication::sendEvent(Source, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    ProcessEvents();
    (void)form;
  };
  // Without Ctrl a press is the button's own: nothing moves.
  dropOn(form->btnSave, form->btnClose, Qt::NoModifier);
  EXPECT_EQ(form->btnSave->Top(), saveTop);
  dropOn(form->btnSave, form->btnClose, Qt::ControlModifier);
  EXPECT_EQ(form->btnSave->Top(), closeTop);
  EXPECT_EQ(form->btnClose->Top(), saveTop);
  EXPECT_EQ(form->Presenter().State(), TTransState::Insert) << "the dragged Save did not save";
  // Dropped on itself, or beside the buttons, nothing changes.
  dropOn(form->btnSave, form->btnSave, Qt::ControlModifier);
  // Save already stands in the place of Close after the swap, so staying put means closeTop, not
  // saveTop.
  EXPECT_EQ(form->btnSave->Top(), closeTop);
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  form->Close();
  ProcessEvents();
}

}  // namespace
}  // namespace norvik::test
