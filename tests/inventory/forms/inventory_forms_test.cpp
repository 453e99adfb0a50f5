// The inventory forms on the fixture company, offscreen: each opens from its
// menu command; the batch grid takes lines through its cell editors and
// saves them; a refused line keeps the grid and points at the line; the
// count hands the reconciliation sheet to the print launcher; a build goes
// through the form; the item card's added pages show the quantities.
// NORVIK_SCREENSHOT_DIR set: each form is also painted into a PNG file there.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <QLineEdit>
#include <QPointer>

#include "engine/query/dataset/program_table.h"
#include "inventory/forms/build_form.h"
#include "inventory/forms/inventory_forms.h"
#include "inventory/forms/inventory_transaction_form.h"
#include "inventory/forms/item_pages.h"
#include "inventory/forms/physical_count_form.h"
#include "inventory_rows.h"
#include "masters/forms/inventory_form.h"
#include "masters/forms/master_forms.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "shell/main_window.h"
#include "shell/shell_fixture.h"
#include "shell/shell_services.h"
#include "support/fixture_company.h"
#include "support/report_class_recorder.h"
#include "support/main_window_driver.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

namespace fs = std::filesystem;
using namespace inventory;

class InventoryFormsTest : public ShellTest {
 protected:
  InventoryFormsTest() {
    upRegisterMasterForms(services);
    upRegisterInventoryForms(services);
  }
  ~InventoryFormsTest() override {
    upFreeTestMainWindow(main_);
  }
  TfrmMain& Main() { return ufTestMainWindow(main_, company.DataModule(), services); }
  template <class Form>
  Form* Open(const char* Command, const char* FormName) {
    EXPECT_TRUE(Main().MenuItem(Command)->Enabled()) << Command;
    Main().upButtonClick(Main().MenuItem(Command));
    ProcessEvents();
    return dynamic_cast<Form*>(Main().ChildForm(FormName));
  }
  static void Screenshot(TForm* Form, const std::string& Name) { upScreenshotForm(Form, Name); }
  // Types Text into the grid's cell of column Column on the current line.
  static void TypeCell(TDBGridCell* Grid, int Column, const std::string& Text) {
    Grid->SetSelectedIndex(Column);
    FocusControlForTest(Grid);
    // The cell's editor, its old text selected so that typing replaces it.
    Grid->SetEditorMode(true);
    if (auto* editor = qobject_cast<QLineEdit*>(Grid->InplaceEditor())) editor->selectAll();
    TypeText(Text);
    Grid->CommitEditor();
  }

  FixedClock clock{2026, 3, 2};
  TFixtureCompany company;
  TShellServices services;
  TfrmMain* main_ = nullptr;
};

TEST_F(InventoryFormsTest, TheBatchGridTakesLinesThroughItsEditorsAndSaves) {
  auto* form = Open<TfrmInvTran>("mnuInvTran", "frmInvTran");
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(Main().MenuItem("mnuPhyCont")->Enabled());
  EXPECT_TRUE(Main().MenuItem("mnuBuild")->Enabled());
  ClickControl(form->btnNew);
  // Part, description, warehouse, date, quantity, unit price.
  TypeCell(form->grdLines, 0, "widget");
  EXPECT_EQ(form->tblWork->FieldByName("PART_DESC")->AsString(), "Widget") << "the line's defaults";
  EXPECT_DOUBLE_EQ(form->tblWork->FieldByName("UNIT_PRICE")->AsFloat(), 6);
  TypeCell(form->grdLines, 2, "EAST");
  TypeCell(form->grdLines, 4, "10");
  Screenshot(form, "inventory-transactions");
  ClickControl(form->btnSave);
  ProcessEvents();
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Inventory transactions saved: 1"});
  EXPECT_EQ(form->LineCount(), 0) << "a saved batch leaves the grid empty";
  const auto rows = Rows("ADJUST.DB");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("TRAN_TYPE"), "RECEIPT");
  EXPECT_DOUBLE_EQ(Num(rows[0].at("QTY_ADJ")), 10);
  EXPECT_DOUBLE_EQ(StockQty("WIDGET", "EAST"), 30);

  // A line with an unknown warehouse: refused, kept, and the cursor on it.
  ClickControl(form->btnNew);
  TypeCell(form->grdLines, 0, "BOLT");
  EXPECT_EQ(form->tblWork->FieldByName("PART_NO")->AsString(), "BOLT");
  EXPECT_FALSE(form->tblWork->FieldByName("ADJ_DATE")->IsNull());
  TypeCell(form->grdLines, 2, "NOWHERE");
  TypeCell(form->grdLines, 4, "5");
  answers.Clear();
  ClickControl(form->btnSave);
  ProcessEvents();
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Invalid warehouse number."});
  EXPECT_EQ(form->LineCount(), 1);
  EXPECT_EQ(form->grdLines->SelectedField()->FieldName(), "WH_NO");
  EXPECT_EQ(Rows("ADJUST.DB").size(), 1u);

  // Another kind: the transfer grid has its destination column.
  answers.Clear();
  answers.Answer(mrNo);  // the refused line is not saved
  form->cboTransactionType->SetItemIndex(3);
  form->cboTransactionTypeChange(form->cboTransactionType);
  EXPECT_EQ(form->CurrentType(), TInvTranType::Transfer);
  EXPECT_NE(form->grdLines->r_Fields.find("TO_WH_NO"), std::string::npos);
  Screenshot(form, "inventory-transfers");
}

TEST_F(InventoryFormsTest, TheCountHandsTheReconciliationSheetToThePrintLauncherFirst) {
  auto* form = Open<TfrmPhyCont>("mnuPhyCont", "frmPhyCont");
  ASSERT_NE(form, nullptr);
  std::vector<std::pair<char, double>> printed;
  form->PrintDocument = [&](char Code, const std::string& Key) {
    EXPECT_EQ(Key, form->CountTableName());
    // The sheet is printed while the books still hold the old quantity.
    printed.emplace_back(Code, StockQty("WIDGET", "MAIN"));
  };
  ClickControl(form->btnNew);
  TypeCell(form->grdLines, 0, "WIDGET");
  TypeCell(form->grdLines, 2, "MAIN");
  EXPECT_DOUBLE_EQ(form->tblWork->FieldByName("QTY")->AsFloat(), 100) << "the book quantity";
  TypeCell(form->grdLines, 3, "97");
  Screenshot(form, "physical-count");
  answers.Answer(mrYes);
  ClickControl(form->btnSave);
  ProcessEvents();
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].first, 'Z');
  EXPECT_DOUBLE_EQ(printed[0].second, 100);
  EXPECT_DOUBLE_EQ(StockQty("WIDGET", "MAIN"), 97);
  EXPECT_EQ(form->LineCount(), 0);
}

TEST_F(InventoryFormsTest, ABuildGoesThroughTheFormAndOffersThePickList) {
  auto* form = Open<TfrmBuild>("mnuBuild", "frmBuild");
  ASSERT_NE(form, nullptr);
  std::vector<char> printed;
  form->PrintDocument = [&](char Code, const std::string&) { printed.push_back(Code); };
  form->dblkpcboPlusPartNo->SetText(fixture::kAssemblyItem);
  form->dblkpcboPlusPartNoExit(nullptr);
  ASSERT_EQ(form->Components().size(), 1u);
  form->dblkpcboPlusWarehouseNo->SetItemIndex(form->dblkpcboPlusWarehouseNo->Items().IndexOf("MAIN"));
  TypeInto(form->uedtQtyToBuild, "2");
  TypeInto(form->uedtRefNo, "B-1");
  EXPECT_EQ(form->lblQtyOnHandDisplay->Caption(), "5");
  EXPECT_DOUBLE_EQ(form->Components()[0].QtyReq, 8);
  EXPECT_EQ(form->grdBuildTemp->Cells(5, 1), "492");
  Screenshot(form, "build");
  answers.Answer(mrYes).Answer(mrYes);  // build, then the pick list
  ClickControl(form->btnBuildUnbuild);
  ProcessEvents();
  EXPECT_EQ(printed, std::vector<char>{'2'});
  EXPECT_DOUBLE_EQ(StockQty(fixture::kAssemblyItem, "MAIN"), 7);
  EXPECT_DOUBLE_EQ(StockQty(fixture::kComponentItem, "MAIN"), 492);
  EXPECT_TRUE(form->uedtRefNo->Text().empty()) << "the form is reset";

  // Closing with a half-filled unbuild: Yes unbuilds without the second
  // question, the bin ticket is offered, and the form closes.
  form->rgpBuildUnbuild->SetItemIndex(1);
  form->dblkpcboPlusWarehouseNo->SetItemIndex(form->dblkpcboPlusWarehouseNo->Items().IndexOf("MAIN"));
  TypeInto(form->uedtQtyToBuild, "1");
  TypeInto(form->uedtRefNo, "U-1");
  answers.Clear();
  answers.Answer(mrYes).Answer(mrYes);
  ClickControl(form->btnClose);
  ProcessEvents();
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{"Do you want to UnBuild before close?",
                                                        "Do you want to print Bin Ticket?"}));
  EXPECT_EQ(printed, (std::vector<char>{'2', '1'}));
  EXPECT_DOUBLE_EQ(StockQty(fixture::kAssemblyItem, "MAIN"), 6);
  EXPECT_DOUBLE_EQ(StockQty(fixture::kComponentItem, "MAIN"), 496);
  EXPECT_EQ(Main().ChildForm("frmBuild"), nullptr);
}

// Enter in a field presses Build (which asks first) and Esc presses Close
// (which offers to build a half-filled form first), as in the other dialogs.
TEST_F(InventoryFormsTest, EnterBuildsAndEscClosesTheBuildForm) {
  QPointer<TfrmBuild> form = Open<TfrmBuild>("mnuBuild", "frmBuild");
  ASSERT_FALSE(form.isNull());
  form->dblkpcboPlusPartNo->SetText(fixture::kAssemblyItem);
  form->dblkpcboPlusPartNoExit(nullptr);
  form->dblkpcboPlusWarehouseNo->SetItemIndex(form->dblkpcboPlusWarehouseNo->Items().IndexOf("MAIN"));
  TypeInto(form->uedtQtyToBuild, "2");
  struct TCase {
    Word Key;
    std::vector<std::string> Asked;
    bool Open;  // the form is still open afterwards
  };
  for (const TCase& c : {TCase{VK_RETURN, {"Are you sure you want to build?"}, true},
                         TCase{VK_ESCAPE, {"Do you want to Build before close?"}, false}}) {
    answers.Clear();
    answers.Answer(mrNo);
    FocusControlForTest(form->uedtQtyToBuild);
    PressKey(c.Key);
    ProcessEvents();
    EXPECT_EQ(answers.Texts(), c.Asked) << c.Key;
    EXPECT_EQ(!form.isNull() && Main().ChildForm("frmBuild") != nullptr, c.Open) << c.Key;
  }
  EXPECT_DOUBLE_EQ(StockQty(fixture::kAssemblyItem, "MAIN"), 5) << "nothing was built";
}

TEST_F(InventoryFormsTest, TheCountAndTheBuildPrintThroughTheLauncher) {
  TPrintRecording printing;
  printing.Classes.Add("TPhyInvRecRPT", {"dbtblPhysCont", "", "PART_NO", "", false, "dbtblInventor", "dbaseID"});
  for (const char* sheet : {"TPickListRpt", "TBinTicketRpt"}) {
    printing.Classes.Add(sheet, {"dbtblBuildHD", "BUILDHD.DB", "REF_NO", "", false, ""});
  }
  auto* count = Open<TfrmPhyCont>("mnuPhyCont", "frmPhyCont");
  ASSERT_NE(count, nullptr);
  ClickControl(count->btnNew);
  TypeCell(count->grdLines, 0, "WIDGET");
  TypeCell(count->grdLines, 2, "MAIN");
  TypeCell(count->grdLines, 3, "97");
  answers.Answer(mrYes);
  ClickControl(count->btnSave);
  ProcessEvents();
  EXPECT_EQ(PrintedClasses(), std::vector<std::string>{"TPhyInvRecRPT"});
  EXPECT_EQ(PrintedRows(), std::vector<std::vector<std::string>>{{"WIDGET"}});
  count->Close();
  ProcessEvents();

  LaunchLog().clear();
  auto* build = Open<TfrmBuild>("mnuBuild", "frmBuild");
  ASSERT_NE(build, nullptr);
  build->dblkpcboPlusPartNo->SetText(fixture::kAssemblyItem);
  build->dblkpcboPlusPartNoExit(nullptr);
  build->dblkpcboPlusWarehouseNo->SetItemIndex(build->dblkpcboPlusWarehouseNo->Items().IndexOf("MAIN"));
  TypeInto(build->uedtQtyToBuild, "1");
  TypeInto(build->uedtRefNo, "B-7");
  answers.Answer(mrYes).Answer(mrYes);
  ClickControl(build->btnBuildUnbuild);
  ProcessEvents();
  build->rgpBuildUnbuild->SetItemIndex(1);
  build->dblkpcboPlusWarehouseNo->SetItemIndex(build->dblkpcboPlusWarehouseNo->Items().IndexOf("MAIN"));
  TypeInto(build->uedtQtyToBuild, "1");
  TypeInto(build->uedtRefNo, "U-7");
  answers.Answer(mrYes).Answer(mrYes);
  ClickControl(build->btnBuildUnbuild);
  ProcessEvents();
  EXPECT_EQ(PrintedClasses(), (std::vector<std::string>{"TPickListRpt", "TBinTicketRpt"}));
  EXPECT_EQ(PrintedRows(), (std::vector<std::vector<std::string>>{{"B-7"}, {"U-7"}}));
}

TEST_F(InventoryFormsTest, TheItemCardsQuantityPageListsEveryWarehouse) {
  auto* card = Open<TfrmInventory>("mnuInventory", "frmInventory");
  ASSERT_NE(card, nullptr);
  // The registration gave the card its pages.
  auto* pages = dynamic_cast<TItemPages*>(card->FindComponent("ItemPages"));
  ASSERT_NE(pages, nullptr);
  ASSERT_TRUE(card->Service().ShowRecord(company.ItemId(fixture::kComponentItem)));
  card->pctCust->SetActivePage(pages->tshQuantity);
  pages->upFillQuantities();
  ASSERT_EQ(pages->grdQuantity->RowCount(), 3);
  EXPECT_EQ(pages->grdQuantity->Cells(0, 1), "EAST");
  EXPECT_EQ(pages->grdQuantity->Cells(2, 1), "0.00");
  EXPECT_EQ(pages->grdQuantity->Cells(0, 2), "MAIN");
  EXPECT_EQ(pages->grdQuantity->Cells(2, 2), "500.00");
  Screenshot(card, "item-quantities");
  // A location typed for a warehouse without a row makes the row when the item is saved.
  FocusControlForTest(pages->grdQuantity);
  pages->grdQuantity->setCurrentCell(1, 1);
  pages->grdQuantity->editItem(pages->grdQuantity->item(1, 1));
  TypeText("B-7");
  PressKey(VK_RETURN);
  ProcessEvents();
  EXPECT_EQ(StockQty(fixture::kComponentItem, "EAST"), -1) << "nothing before the save";
  ASSERT_TRUE(card->Service().Save());
  EXPECT_EQ(StockQty(fixture::kComponentItem, "EAST"), 0);
  {
    TRowsTable stock("WHDT.DB", "cpWH_PART_NO");
    ASSERT_TRUE(stock->FindKey({Variant("EAST"), Variant(fixture::kComponentItem)}));
    EXPECT_EQ(stock->FieldByName("LOCATION")->AsString(), "B-7");
  }
  card->pctCust->SetActivePage(pages->tshHistory);
  pages->upShowHistory();
  Screenshot(card, "item-history");

  // Leaving the bill of material rolls the assembly's cost up: 4 bolts at 0.50.
  SetItemNumbers(fixture::kAssemblyItem, {{"UNIT_COST", 9}});
  ASSERT_TRUE(card->Service().ShowRecord(company.ItemId(fixture::kAssemblyItem)));
  card->pctCust->SetActivePage(card->tshBillOfMaterial);
  pages->upCalcAssemblyCost();
  EXPECT_DOUBLE_EQ(card->Service().Table().FieldByName("UNIT_COST")->AsFloat(), 2);
  card->Service().Cancel();
}

}  // namespace
}  // namespace norvik::test
