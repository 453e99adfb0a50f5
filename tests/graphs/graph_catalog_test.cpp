// The graph catalog: categories by the user's rights, ten slots handed out
// and given back, an open graph brought forward, closing with its setup
// windows, the Graphs command of the main window, where the setup window
// opens in it, and Enter and Esc in the graph windows.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "common/forms/db_grid_cell.h"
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
  // Chooses the customer balance graph in the catalog and presses Enter in
  // the grid; the setup window it opened.
  static TfrmgphUS* OpenBalanceByEnter(TfrmGraph& Catalog) {
    Catalog.lbxCategory->SetItemIndex(1);
    Catalog.lbxCategoryClick(nullptr);
    EXPECT_TRUE(Catalog.tblCategory->Locate("ProgramName", Variant(std::string(kBalanceKey)), {}));
    FocusControlForTest(Catalog.dbgrdReportName);
    PressKey(VK_RETURN);
    ProcessEvents();
    return Catalog.SlotForm(0);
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
  TfrmgphUS* setup = OpenBalanceByEnter(*catalog);
  ASSERT_NE(setup, nullptr);
  EXPECT_EQ(setup->FormStyle(), fsMDIChild);
  upScreenshotForm(setup, "graph-setup");
  upFreeTestMainWindow(main);
}

// The setup window opens centred on the main window, whole inside the
// workspace and tall enough for every criterion row; in a main window too
// small for it, it keeps to the workspace and its grid scrolls the rest.
TEST_F(GraphCatalogTest, TheSetupWindowOpensCentredOnTheMainWindowWithEveryCriterionShowing) {
  for (const char* field : {"Cust_No", "Cust_Type", "Region", "Sale_Rep"}) {
    AddGraphRow(GraphRow(kBalanceKey, "Criteria", "SQL", std::string("Customer.") + field, "STRING", field));
  }
  TShellServices services;
  upRegisterGraphForms(services);
  TfrmMain* main = nullptr;
  TfrmMain& frame = ufTestMainWindow(main, company_.DataModule(), services);
  struct TCase {
    int Width, Height;
    bool Room;  // the window fits at its full height
  };
  for (const TCase& c : {TCase{1000, 720, true}, TCase{900, 620, true}, TCase{700, 380, false}}) {
    const std::string when = std::to_string(c.Width) + "x" + std::to_string(c.Height);
    frame.SetWindowState(wsNormal);
    frame.SetBounds(10, 10, c.Width, c.Height);
    ProcessEvents();
    auto* catalog = ufOpenFromMenu<TfrmGraph>(frame, "mnuGraphs", "frmGraph");
    ASSERT_NE(catalog, nullptr) << when;
    TfrmgphUS* setup = OpenBalanceByEnter(*catalog);
    ASSERT_NE(setup, nullptr) << when;
    QWidget* window = setup->BoundsWidget();
    const QRect workspace = window->parentWidget()->rect();
    EXPECT_TRUE(workspace.contains(window->geometry())) << when;
    const int rows = setup->tblCriteria->RecordCount();
    EXPECT_EQ(rows, 9) << when;
    if (c.Room) {
      const QPoint off = window->mapToGlobal(window->rect().center()) -
                         frame.BoundsWidget()->window()->frameGeometry().center();
      EXPECT_LE(std::abs(off.x()), 3) << when;
      EXPECT_LE(std::abs(off.y()), 3) << when;
      EXPECT_GE(setup->DbgrdCriteria->VisibleRowCount(), rows) << when;
    } else {
      EXPECT_EQ(window->geometry().top(), 0) << when;
      EXPECT_EQ(window->height(), workspace.height()) << when;
    }
    catalog->CloseNow();
    ProcessEvents();
  }
  upFreeTestMainWindow(main);
}

// Enter presses a window's default button and Esc its cancel button, from a
// control that keeps neither key: the setup window previews and closes, the
// display closes on either key, the catalog closes on Esc.
TEST_F(GraphCatalogTest, EnterAndEscPressTheDefaultAndCancelButtons) {
  Stubs()[1].First = {{"Best Customer", {100}}};
  struct TCase {
    const char* Window;
    Word Key;
    // Opens the window, focuses a control in it and names what the key must do.
    std::function<std::function<bool()>()> Arrange;
  };
  int displays = 0;
  int closedByKey = 0;
  // The display shown by a preview is closed by DisplayKey (or, failing that,
  // by hand so that the test goes on).
  auto watchDisplay = [&](Word DisplayKey) {
    SetModalHook([&, DisplayKey](TForm* Form) {
      auto* display = dynamic_cast<TfrmGphTableBase*>(Form);
      if (display == nullptr) return;
      ++displays;
      FocusControlForTest(display);
      PressKey(DisplayKey);
      if (display->ModalResult() != mrNone) {
        ++closedByKey;
      } else {
        display->SetModalResult(mrCancel);
      }
    });
  };
  const std::vector<TCase> cases{
      {"setup, display closed by Enter", VK_RETURN,
       [&] {
         TfrmgphUS* setup = Open(kBalanceKey);
         watchDisplay(VK_RETURN);
         FocusControlForTest(setup->cboRange);
         return std::function<bool()>([&] { return displays == 1 && closedByKey == 1; });
       }},
      {"setup, display closed by Esc", VK_RETURN,
       [&] {
         FocusControlForTest(FormOf(kBalanceKey)->cboRange);
         watchDisplay(VK_ESCAPE);
         return std::function<bool()>([&] { return displays == 2 && closedByKey == 2; });
       }},
      {"setup closed", VK_ESCAPE,
       [&] {
         FocusControlForTest(FormOf(kBalanceKey)->cboRange);
         return std::function<bool()>([&] { return FormOf(kBalanceKey) == nullptr; });
       }},
      {"catalog closed", VK_ESCAPE,
       [&] {
         FocusControlForTest(Catalog().lbxCategory);
         return std::function<bool()>([&] { return catalog_.isNull() || !catalog_->isVisible(); });
       }},
  };
  for (const TCase& c : cases) {
    const std::function<bool()> pressed = c.Arrange();
    PressKey(c.Key);
    ProcessEvents();
    SetModalHook({});
    EXPECT_TRUE(pressed()) << c.Window;
  }
}

}  // namespace
}  // namespace norvik::test
