// The graph catalog: categories by the user's rights, ten slots handed out
// and given back, an open graph brought forward, closing with its setup
// windows, and the Graphs command of the main window.

#include <gtest/gtest.h>

#include "graph_fixture.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_grid.h"
#include "reporting/forms/report_catalog_form.h"
#include "reporting/forms/report_select_form.h"
#include "shell/shell_services.h"

namespace norvik::test {
namespace {

class GraphCatalogTest : public GraphTest {
 protected:
  GraphCatalogTest() {
    for (int i = 1; i <= 11; ++i) {
      const std::string number = (i < 10 ? "0" : "") + std::to_string(i);
      AddGraphCatalogRow("Inventory", "Graph " + number, "Graph" + number);
    }
  }
};

TEST_F(GraphCatalogTest, CategoriesFollowTheSettingAndTheUsersRights) {
  EXPECT_EQ(Catalog().lbxCategory->Items().ToVector(),
            (std::vector<std::string>{"Financial", "Sales", "Purchases", "Inventory"}));
  EXPECT_EQ(Catalog().Caption(), "Graphs");
  Catalog().lbxCategory->SetItemIndex(1);
  Catalog().lbxCategoryClick(nullptr);
  std::vector<std::string> keys;
  for (Catalog().tblCategory->First(); !Catalog().tblCategory->Eof(); Catalog().tblCategory->Next()) {
    keys.push_back(Catalog().tblCategory->FieldByName("ProgramName")->AsString());
  }
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::string>{kBalanceKey, "DebtorsAgingSummary", "NoSuchGraph", kRequiredKey}));
  Catalog().Free();
  ProcessEvents();

  ProgramSettings().gPasswordRequired = true;
  ProgramSettings().gAccessRights.Clear();
  ProgramSettings().gAccessRights.Add("Inventory");
  EXPECT_EQ(Catalog().lbxCategory->Items().ToVector(), std::vector<std::string>{"Inventory"});
  EXPECT_TRUE(Catalog().BitBtn1->Enabled());
  Catalog().Free();
  ProcessEvents();

  // No category to see: an empty catalog, OK disabled.
  ProgramSettings().gAccessRights.Clear();
  EXPECT_EQ(Catalog().lbxCategory->Items().Count(), 0);
  EXPECT_FALSE(Catalog().BitBtn1->Enabled());
  Catalog().upOpenGraph(false);
  EXPECT_EQ(Catalog().UsedSlots(), "");
}

TEST_F(GraphCatalogTest, TenSlotsAndTheEleventhRefused) {
  std::vector<TfrmgphUS*> forms;
  for (int i = 1; i <= 10; ++i) {
    const std::string number = (i < 10 ? "0" : "") + std::to_string(i);
    forms.push_back(Open("Graph" + number));
    ASSERT_NE(forms.back(), nullptr) << number;
    EXPECT_EQ(forms.back()->Tag(), i - 1);
  }
  EXPECT_EQ(forms[0]->Caption(), "Inventory - Graph 01");
  EXPECT_EQ(Catalog().FreeSlots(), "");
  EXPECT_EQ(Open("Graph11"), nullptr);
  EXPECT_EQ(answers_.Texts(), std::vector<std::string>{"You can only open 10 reports at one time."});

  // The same graph again: the first window, no new slot.
  EXPECT_EQ(Open("Graph04"), forms[3]);
  EXPECT_EQ(Catalog().OpenGraphs().size(), 10u);

  // A closed window's slot is handed out last.
  forms[5]->CloseNow();
  ProcessEvents();
  forms[1]->CloseNow();
  ProcessEvents();
  EXPECT_EQ(Catalog().FreeSlots(), "5,1");
  TfrmgphUS* eleventh = Open("Graph11");
  ASSERT_NE(eleventh, nullptr);
  EXPECT_EQ(eleventh->Tag(), 5);
  EXPECT_EQ(Catalog().FreeSlots(), "1");
}

TEST_F(GraphCatalogTest, ClosingTheCatalogClosesItsSetupWindowsOnly) {
  // A report selection form of the report catalog stays open.
  AddGraphRow(GraphRow("TrialBalance", "Criteria", "SQL", "ACCT_NO", "STRING", "Account"));
  TCTable category(nullptr);
  category.SetDatabaseName(kCompanyDatabase);
  category.SetTableName(kCategoryTable);
  category.Open();
  for (category.First(); !category.Eof();) category.Delete();
  category.Append();
  category.FieldByName("Category")->SetAsString("Financial");
  category.FieldByName("ReportName")->SetAsString("Trial Balance");
  category.FieldByName("ProgramName")->SetAsString("TrialBalance");
  category.Post();
  QPointer<TfrmReport> reports = new TfrmReport(Application);
  reports->upOpenReport();
  ProcessEvents();
  QPointer<TUsrSelect> selection = reports->SlotForm(0);
  ASSERT_FALSE(selection.isNull());

  QPointer<TfrmgphUS> first = Open("Graph01");
  QPointer<TfrmgphUS> second = Open(kBalanceKey);
  ASSERT_FALSE(first.isNull());
  ASSERT_FALSE(second.isNull());
  Catalog().CloseNow();
  ProcessEvents();
  EXPECT_TRUE(first.isNull());
  EXPECT_TRUE(second.isNull());
  EXPECT_FALSE(selection.isNull());
  reports->Free();
  ProcessEvents();
}

TEST_F(GraphCatalogTest, TheGraphsCommandOpensTheCatalogOnce) {
  TShellServices services;
  upRegisterGraphForms(services);
  TfrmMain* main = nullptr;
  TfrmMain& frame = ufTestMainWindow(main, company_.DataModule(), services);
  EXPECT_TRUE(frame.MenuItem("mnuGraphs")->Visible());
  auto* catalog = ufOpenFromMenu<TfrmGraph>(frame, "mnuGraphs", "frmGraph");
  ASSERT_NE(catalog, nullptr);
  EXPECT_EQ(catalog->FormStyle(), fsMDIChild);
  upScreenshotForm(catalog, "graph-catalog");
  EXPECT_EQ(ufOpenFromMenu<TfrmGraph>(frame, "mnuGraphs", "frmGraph"), catalog);
  // A graph opened by Enter in the grid shows as a child of the main window.
  catalog->lbxCategory->SetItemIndex(1);
  catalog->lbxCategoryClick(nullptr);
  ASSERT_TRUE(catalog->tblCategory->Locate("ProgramName", Variant(std::string(kBalanceKey)), {}));
  FocusControlForTest(catalog->dbgrdReportName);
  PressKey(VK_RETURN);
  ProcessEvents();
  TfrmgphUS* setup = catalog->SlotForm(0);
  ASSERT_NE(setup, nullptr);
  EXPECT_EQ(setup->FormStyle(), fsMDIChild);
  upScreenshotForm(setup, "graph-setup");
  upFreeTestMainWindow(main);
}

}  // namespace
}  // namespace norvik::test
