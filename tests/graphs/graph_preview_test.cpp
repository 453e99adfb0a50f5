// Preview: the required criterion, unknown keys, empty tables, the display
// forms and their charts, the run's tables deleted on every way out, and two
// processes previewing one graph with their own criteria.

#include <gtest/gtest.h>

#include <QBarSeries>
#include <QChart>
#include <QComboBox>
#include <QPieSeries>
#include <QProcess>

#include "graph_fixture.h"
#include "reporting/forms/scope_dialogs.h"
#include "support/forked_process.h"

namespace norvik::test {
namespace {

class GraphPreviewTest : public GraphTest {
 protected:
  // Opens the graph of the display and previews it; the display's charts
  // while it showed.
  struct TShown {
    // The charts are copied while the form shows, so that a test can check them after Preview has
    // closed it.
    TChartModel Chart1;
    TChartModel Chart2;
    bool HasChart2 = false;
    std::string Caption;
    std::vector<int> Allowed;
    // Taken while the display is open. It gives ExpectNoTablesLeft its meaning: the table was
    // there and has since been deleted.
    bool TablesExisted = false;
  };
  TShown PreviewDisplay(int Display, const std::string& Shot = "") {
    TShown shown;
    TfrmgphUS* form = Open(StubKeys().at(Display));
    // ASSERT_NE needs a function returning void, so the failure is recorded here and an empty
    // result is returned by hand. The same empty result comes back when no display opens.
    EXPECT_NE(form, nullptr);
    if (form == nullptr) return shown;
    Preview(*form, [&](TfrmGphTableBase& View) {
      shown.Chart1 = View.Chart1->Model();
      shown.HasChart2 = View.Chart2 != nullptr;
      if (View.Chart2 != nullptr) shown.Chart2 = View.Chart2->Model();
      shown.Caption = View.Caption();
      shown.Allowed = View.Chart1->AllowedTypes();
      // The last log entry belongs to the preview now showing; its first table stands for the run.
      shown.TablesExisted = !StubLog().empty() && TableExists(StubLog().back().Tables.at(0));
      if (!Shot.empty()) upScreenshotForm(&View, Shot);
    });
    return shown;
  }
  void ExpectNoTablesLeft() {
    // Goes through the runs logged so far, not just the last. With an empty log it checks nothing,
    // so tests also need proof that a run took place.
    for (const TStubSeen& seen : StubLog()) {
      for (const std::string& table : seen.Tables) EXPECT_FALSE(TableExists(table)) << table;
    }
  }
};

TEST_F(GraphPreviewTest, FirstRequiredCriterionDecides) {
  TfrmgphUS* form = Open(kRequiredKey);
  ASSERT_NE(form, nullptr);
  Preview(*form);
  EXPECT_EQ(answers_.Texts(), std::vector<std::string>{"You need to fill in field Item No."});
  // The empty criterion stops the preview before the computation, so nothing was logged.
  EXPECT_TRUE(StubLog().empty());
  // The first filled in, the second still empty: previews.
  ASSERT_TRUE(form->tblCriteria->Locate("RscFieldDesName", Variant(std::string("Item No.")), {}));
  // Written straight into the window's row, without the edit dialog. Filling the description field
  // is enough for the preview to accept the criterion.
  form->tblCriteria->Edit();
  form->tblCriteria->FieldByName("RscFieldDes")->SetAsString("Item No. is A-1");
  form->tblCriteria->Post();
  answers_.Clear();
  Stubs()[1].First = {{"A-1", {4}}};
  Preview(*form);
  EXPECT_TRUE(answers_.Texts().empty());
  // The refused preview did not count, so this one is the first display.
  EXPECT_EQ(displays_, 1);
  ExpectNoTablesLeft();
}

TEST_F(GraphPreviewTest, UnknownKeyIsRefusedBeforeComputing) {
  TfrmgphUS* form = Open("NoSuchGraph");
  ASSERT_NE(form, nullptr);
  Preview(*form);
  // The key is appended to the message, so the text names the graph that was asked for.
  EXPECT_EQ(answers_.Texts(), std::vector<std::string>{std::string(kUnknownGraphMessage) + "NoSuchGraph"});
  EXPECT_EQ(displays_, 0);
  // A key that only contains a graph's key is not that graph.
  EXPECT_EQ(ufFindGraph("XProfitandLoss"), nullptr);
  EXPECT_NE(ufFindGraph("ProfitandLoss"), nullptr);
}

TEST_F(GraphPreviewTest, EmptyTableShowsNoDisplayAndIsGone) {
  TfrmgphUS* form = Open(kBalanceKey);
  ASSERT_NE(form, nullptr);
  // No stub is set, so the computation runs and leaves its table empty.
  Preview(*form);
  EXPECT_EQ(answers_.Texts(), std::vector<std::string>{"No record in the graph"});
  EXPECT_EQ(displays_, 0);
  // Unlike an unknown key, an empty graph is noticed only after computing: one run is logged, and
  // its table must still be deleted.
  ASSERT_EQ(StubLog().size(), 1u);
  ExpectNoTablesLeft();
  // Profit and loss stops only when both of its tables are empty.
  Stubs()[2].Second = {{"Net Income", {-3}}};
  const TShown shown = PreviewDisplay(2);
  EXPECT_EQ(displays_, 1);
  // The empty upper table still gives its chart one point, with a blank label.
  EXPECT_EQ(shown.Chart1.PointCount(), 1);
  EXPECT_EQ(shown.Chart1.Label(0), "");
  EXPECT_EQ(shown.Chart2.Label(0), "Net Income");
  ExpectNoTablesLeft();
}

TEST_F(GraphPreviewTest, DisplaysOneAndSevenBoundTheirAxes) {
  Stubs()[1].First = {{"A", {5}}, {"B", {-2}}, {"C", {3}}};
  TShown shown = PreviewDisplay(1, "graph-display-1");
  // Display 1 orders its points from the largest value down: 5, 3, -2 puts C before B, although B
  // was written first.
  EXPECT_EQ(shown.Chart1.Labels(), (std::vector<std::string>{"A", "C", "B"}));
  EXPECT_EQ(shown.Chart1.AxisMax, 5);
  EXPECT_EQ(shown.Chart1.TopTitle, "Customer Balance Summary Graphs");
  EXPECT_EQ(shown.Chart1.BottomTitle, "Customer Name");
  EXPECT_EQ(shown.Chart1.LeftTitle, "Balance");
  EXPECT_EQ(shown.Caption, "Customer Balance Summary Graphs");
  EXPECT_EQ(shown.Chart1.ChartType, ctBar);
  EXPECT_EQ(shown.Allowed.size(), 5u);
  EXPECT_TRUE(shown.TablesExisted);
  ExpectNoTablesLeft();

  Stubs()[1].First = {{"A", {-5}}, {"B", {-1}}};
  // The largest value is -1, so there is nothing positive to bound the axis, and its top becomes
  // 10.
  EXPECT_EQ(PreviewDisplay(1).Chart1.AxisMax, 10);

  Stubs()[7].First = {{"Sales", {-5}}, {"Costs", {3}}};
  Stubs()[7].Loss = true;
  shown = PreviewDisplay(7, "graph-display-7");
  // Display 7 keeps the order in which the rows were written, even though 3 is larger than -5.
  EXPECT_EQ(shown.Chart1.Labels(), (std::vector<std::string>{"Sales", "Costs"}));
  EXPECT_EQ(shown.Chart1.AxisMax, 3);
  EXPECT_EQ(shown.Chart1.AxisMin, -5);
  // With a loss, only these three of the five types are offered.
  EXPECT_EQ(shown.Allowed, (std::vector<int>{ctBar, ctLine, ctArea}));
  Stubs()[7].First = {{"Sales", {5}}, {"Costs", {3}}};
  Stubs()[7].Loss = false;
  shown = PreviewDisplay(7);
  // Without a loss or a negative value the lower bound is -10 rather than the smallest value, 3,
  // and the five types are back.
  EXPECT_EQ(shown.Chart1.AxisMin, -10);
  EXPECT_EQ(shown.Allowed.size(), 5u);
  ExpectNoTablesLeft();
}

TEST_F(GraphPreviewTest, SeriesDisplaysTakeTheirLegendsAndMaxima) {
  // The 900 in the first series is there to be ignored: the maximum comes from the second, whose
  // values are 100 and 400.
  Stubs()[3].First = {{"January", {900, 100}}, {"February", {50, 400}}};
  TShown shown = PreviewDisplay(3, "graph-display-3");
  EXPECT_EQ(shown.Chart1.Series(0).Legend, "Gross Profit");
  EXPECT_EQ(shown.Chart1.Series(1).Legend, "Amount");
  EXPECT_EQ(shown.Chart1.Labels(), (std::vector<std::string>{"January", "February"}));
  EXPECT_EQ(shown.Chart1.AxisMax, 400);  // from Amount only

  Stubs()[4].First = {{"Jan", {1, 70, 3}}, {"Feb", {4, 5, 60}}};
  shown = PreviewDisplay(4, "graph-display-4");
  EXPECT_EQ(shown.Chart1.Series(2).Legend, "Expense");
  EXPECT_EQ(shown.Chart1.Series(1).Legend, "Cost");
  // Taken across the series: 70 is from the second, ahead of 60 in the third and 4 in the first.
  EXPECT_EQ(shown.Chart1.AxisMax, 70);

  Stubs()[5].First = {{"1", {20, 35}}};
  shown = PreviewDisplay(5, "graph-display-5");
  EXPECT_EQ(shown.Chart1.Series(0).Legend, "Budget");
  EXPECT_EQ(shown.Chart1.Series(1).Legend, "Actual");
  EXPECT_EQ(shown.Chart1.AxisMax, 35);

  // The 900 is in series 0, which does not count; of 40, 30, 10 and 80 the largest is 80.
  Stubs()[6].First = {{"1", {900, 40, 30}}, {"2", {-5, 10, 80}}};
  shown = PreviewDisplay(6, "graph-display-6");
  EXPECT_EQ(shown.Chart1.Series(0).Legend, "Net Worth");
  EXPECT_EQ(shown.Chart1.Series(2).Legend, "Liabilites");
  EXPECT_EQ(shown.Chart1.AxisMax, 80);  // series 1 and 2 only
  EXPECT_TRUE(shown.Allowed.empty());

  Stubs()[2].First = {{"Sales", {8}}, {"Other", {30}}};
  Stubs()[2].Second = {{"Total Cost", {6}}, {"Net Income", {-2}}};
  shown = PreviewDisplay(2, "graph-display-2");
  ASSERT_TRUE(shown.HasChart2);
  // The two charts are bounded separately: 30 is the larger of 8 and 30 above, and 6 the larger of
  // 6 and -2 below.
  EXPECT_EQ(shown.Chart1.AxisMax, 30);
  EXPECT_EQ(shown.Chart2.AxisMax, 6);
  EXPECT_EQ(shown.Chart1.ChartType, ctBar);
  EXPECT_EQ(shown.Chart2.ChartType, ctPie);
  EXPECT_TRUE(shown.Allowed.empty());
  ExpectNoTablesLeft();
}

TEST_F(GraphPreviewTest, PreviewingTwiceMakesFreshTablesAndPrintsToPdf) {
  Stubs()[1].First = {{"A", {5}}};
  TempDir dir;
  TfrmgphUS* form = Open(kBalanceKey);
  ASSERT_NE(form, nullptr);
  // Item 1 is the pie. It is chosen once in the setup window and must hold for both previews.
  form->RadioGroup1->SetItemIndex(1);
  std::string pdfText;
  for (int run = 0; run < 2; ++run) {
    Preview(*form, [&](TfrmGphTableBase& View) {
      EXPECT_EQ(View.Chart1->Model().ChartType, ctPie);
      // Checks the series Qt really draws, since the model could say pie while the chart shows
      // something else.
      EXPECT_NE(qobject_cast<QPieSeries*>(View.Chart1->Chart()->series().value(0)), nullptr);
      if (run == 1) {
        const std::string pdf = dir.file("graph.pdf");
        // A failed ASSERT leaves just this lambda, so Preview still closes the display and the
        // test goes on to its later checks.
        ASSERT_TRUE(View.Chart1->PrintToPdf(pdf));
        QProcess text;
        // The "-" makes pdftotext write to standard output. The program must be installed where
        // the tests run; a missing one fails the wait below.
        text.start("pdftotext", {QString::fromStdString(pdf), "-"});
        ASSERT_TRUE(text.waitForFinished(20000));
        pdfText = text.readAllStandardOutput().toStdString();
      }
    });
  }
  EXPECT_EQ(displays_, 2);
  ASSERT_EQ(StubLog().size(), 2u);
  // The same window previewed twice must get new table names; reusing them could mix the rows of
  // two runs.
  EXPECT_NE(StubLog()[0].Tables, StubLog()[1].Tables);
  EXPECT_NE(pdfText.find("Customer Balance Summary Graphs"), std::string::npos);
  ExpectNoTablesLeft();
}

// A suite of its own, so that it runs in a process that painted no large
// window yet: Qt's painting threads do not survive a fork. The children show
// nothing large either: the setup window is hidden and the display closed
// at once.
using TwoGraphWorkstationsTest = GraphTest;

TEST_F(TwoGraphWorkstationsTest, TwoProcessesPreviewOneGraphWithTheirOwnCustomers) {
  // Taken before the fork, to be compared once both children have finished.
  const std::vector<std::string> shared = SharedGraphRows();
  // Runs in each child as a loop of commands. The parent's Ask waits for the reply to "set",
  // "preview" or "close"; "end" or an empty step leaves the loop without one.
  const auto body = [this](StepChannel& Channel) {
    TfrmgphUS* form = nullptr;
    for (std::string step = Channel.Receive(); !step.empty() && step != "end"; step = Channel.Receive()) {
      if (step.rfind("set ", 0) == 0) {
        // Created after the fork, so each process has a catalog and a setup window of its own.
        catalog_ = new TfrmGraph(Application);
        catalog_->lbxCategory->SetItemIndex(1);  // "Sales"
        catalog_->lbxCategoryClick(nullptr);
        if (catalog_->tblCategory->Locate("ProgramName", Variant(std::string(kBalanceKey)), {})) {
          catalog_->upOpenGraph(false);
        }
        form = FormOf(kBalanceKey);
        if (form == nullptr) {
          Channel.Send("no form");
          continue;
        }
        form->Hide();
        // The edit button works on the current row, so the cursor must be on the customer
        // criterion first.
        form->tblCriteria->Locate("RscFieldType", Variant(std::string("STRING")), {});
        // Drops the four characters of "set ", so "set Parent Customer" leaves "Parent Customer".
        const std::string name = step.substr(4);
        SetModalHook([&](TForm* Dialog) {
          auto* generic = dynamic_cast<TfilterEditFrm*>(Dialog);
          if (generic == nullptr) return;
          generic->EditFlwEdit->SetText(name);
          generic->btnOK->Click();
        });
        form->btnEdit->Click();
        SetModalHook({});
        Channel.Send("set");
      } else if (step == "preview") {
        // One row is enough for a display to open instead of the message for an empty graph.
        Stubs()[1].First = {{"A", {1}}};
        StubLog().clear();
        SetModalHook([](TForm* Shown) {
          if (auto* display = dynamic_cast<TfrmGphTableBase*>(Shown)) display->SetModalResult(mrCancel);
        });
        form->btnScreen->Click();
        SetModalHook({});
        // The click returns after the display has closed, so a table found now was left behind by
        // the run.
        const bool left = !StubLog().empty() && TableExists(StubLog().back().Tables.at(0));
        // The reply carries the filter as the computation read it, so the parent can look for the
        // customer names in it.
        Channel.Send(StubLog().empty() ? "no graph" : StubLog().back().Filter + (left ? " (table left)" : ""));
      } else if (step == "close") {
        CloseCatalog();
        Channel.Send("closed");
      }
    }
  };
  // Both children are started before either chooses a customer, so their windows are open at the
  // same time.
  ForkedProcess first(body);
  ForkedProcess second(body);
  EXPECT_EQ(first.Ask("set Parent Customer"), "set");
  EXPECT_EQ(second.Ask("set Child Customer"), "set");
  // Both choices are made before the first preview. If the processes shared one set of criteria,
  // the first would now find Child Customer, set last, in its filter.
  const std::string mine = first.Ask("preview");
  const std::string theirs = second.Ask("preview");
  EXPECT_NE(mine.find("Parent Customer"), std::string::npos) << mine;
  EXPECT_EQ(mine.find("Child Customer"), std::string::npos) << mine;
  EXPECT_NE(theirs.find("Child Customer"), std::string::npos) << theirs;
  EXPECT_EQ(theirs.find("Parent Customer"), std::string::npos) << theirs;
  EXPECT_EQ(first.Ask("close"), "closed");
  EXPECT_EQ(second.Ask("close"), "closed");
  // Sent without waiting for an answer, because the child leaves its loop on "end" and does not
  // reply.
  first.Send("end");
  second.Send("end");
  EXPECT_EQ(first.Wait(), 0);
  EXPECT_EQ(second.Wait(), 0);
  // Neither child's choice may have reached the shared rows.
  EXPECT_EQ(SharedGraphRows(), shared);
}

}  // namespace
}  // namespace norvik::test
