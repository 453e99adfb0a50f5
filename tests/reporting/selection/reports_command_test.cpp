// The Reports command of the main window, offscreen and through the
// controls: the catalog opens, a report is chosen, a criterion is set in its
// dialog and Preview starts the report, which reads that criterion. Two
// processes preparing the same report each preview their own criteria.
// With NORVIK_SCREENSHOT_DIR set, the catalog, the selection form and the
// generic dialog are painted there.

#include <gtest/gtest.h>

#include "common/forms/db_grid_cell.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/std_controls.h"
#include "reporting/forms/scope_dialogs.h"
#include "selection_fixture.h"
#include "shell/main_window.h"
#include "shell/shell_services.h"
#include "support/forked_process.h"
#include "support/main_window_driver.h"

namespace norvik::test {
namespace {

class ReportsCommandTest : public SelectionTest {
 protected:
  ReportsCommandTest() { upRegisterReportForms(services_); }
  ~ReportsCommandTest() override { upFreeTestMainWindow(main_); }
  TfrmMain& Main() { return ufTestMainWindow(main_, company_.DataModule(), services_); }

  TShellServices services_;
  TfrmMain* main_ = nullptr;
};

// Sets the customer criterion of the form's grid to "The following" Names.
void SetCustomers(TUsrSelect& Form, const std::string& Names, const std::string& Screenshot = "") {
  Form.tblCriteria->Locate("RscFieldType", Variant(std::string("STRING")), {});
  SetModalHook([&](TForm* Dialog) {
    auto* generic = dynamic_cast<TfilterEditFrm*>(Dialog);
    if (generic == nullptr) return;
    TypeInto(generic->EditFlwEdit, Names);
    if (!Screenshot.empty()) upScreenshotForm(generic, Screenshot);
    ClickControl(generic->btnOK);
  });
  if (Form.Visible()) {
    ClickControl(Form.btnEdit);
  } else {
    Form.btnEdit->Click();
  }
  SetModalHook({});
}

TEST_F(ReportsCommandTest, AReportIsChosenSetAndPreviewedFromTheReportsCommand) {
  auto* catalog = ufOpenFromMenu<TfrmReport>(Main(), "mnuReports", "frmReport");
  ASSERT_NE(catalog, nullptr);
  upScreenshotForm(catalog, "report-catalog");
  EXPECT_EQ(catalog->FormStyle(), fsMDIChild);
  EXPECT_EQ(catalog->lbxCategory->ItemIndex(), 0);
  // Financial lists "Profit and Loss", then "Trial Balance": down and Enter.
  FocusControlForTest(catalog->dbgrdReportName);
  PressKey(VK_DOWN);
  ASSERT_EQ(catalog->tblCategory->FieldByName("ProgramName")->AsString(), kSampleKey);
  PressKey(VK_RETURN);
  ProcessEvents();
  TUsrSelect* form = catalog->SlotForm(0);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->ReportKey(), kSampleKey);
  EXPECT_EQ(form->Caption(), "Financial - Trial Balance");
  ShowFormForTest(form);
  upScreenshotForm(form, "report-selection");

  SetCustomers(*form, "C001, C002", "scope-generic");
  EXPECT_EQ(form->tblCriteria->FieldByName("RscFieldDes")->AsString(), "The following 'C001','C002'");
  EXPECT_EQ(form->tblCriteria->FieldByName("RscRange")->AsString(), "False");
  ClickControl(form->btnScreen);
  ASSERT_EQ(ReadLog().size(), 1u);
  EXPECT_EQ(ReadLog()[0].Filter,
            "(CUST_NAME in ('C001','C002')) and ((DOC_DATE >= '2026-03-01') and (DOC_DATE <= '2026-03-10') )");
  EXPECT_EQ(recording_.Output.Outputs.size(), 1u);
  EXPECT_TRUE(answers_.Texts().empty());

  // The catalog is a single instance; closing it closes the selection form.
  EXPECT_EQ(ufOpenFromMenu<TfrmReport>(Main(), "mnuReports", "frmReport"), catalog);
  QPointer<TUsrSelect> watched(form);
  catalog->Close();
  ProcessEvents();
  EXPECT_TRUE(watched.isNull());
  EXPECT_EQ(Main().ChildForm("frmReport"), nullptr);
  EXPECT_EQ(SharedField("STRING", "RscParaMemo"), "");
}

// A suite of its own, so that it runs in a process that painted no large
// window yet: Qt's painting threads do not survive a fork.
using TwoWorkstationsTest = SelectionTest;

TEST_F(TwoWorkstationsTest, TwoProcessesPreviewTheSameReportEachWithItsOwnCriteria) {
  const auto body = [this](StepChannel& Channel) {
    TUsrSelect* form = nullptr;
    for (std::string step = Channel.Receive(); !step.empty() && step != "end"; step = Channel.Receive()) {
      if (step.rfind("set ", 0) == 0) {
        catalog_ = new TfrmReport(Application);
        if (catalog_->tblCategory->Locate("ProgramName", Variant(std::string(kSampleKey)), {})) catalog_->btnOK->Click();
        form = FormOf(kSampleKey);
        if (form == nullptr) {
          Channel.Send("no form");
          continue;
        }
        // The child paints nothing large.
        form->Hide();
        SetCustomers(*form, step.substr(4));
        Channel.Send("set");
      } else if (step == "preview") {
        ReadLog().clear();
        form->btnScreen->Click();
        Channel.Send(ReadLog().empty() ? "no report" : ReadLog().back().Filter);
      } else if (step == "close") {
        CloseCatalog();
        std::string filter;
        upGetReportCriteria(kSampleKey, filter);
        Channel.Send("closed:" + filter);
      }
    }
  };
  ForkedProcess first(body);
  ForkedProcess second(body);
  EXPECT_EQ(first.Ask("set A1"), "set");
  EXPECT_EQ(second.Ask("set B2,B3"), "set");
  const std::string period = " and ((DOC_DATE >= '2026-03-01') and (DOC_DATE <= '2026-03-10') )";
  EXPECT_EQ(first.Ask("preview"), "(CUST_NAME in ('A1'))" + period);
  EXPECT_EQ(second.Ask("preview"), "(CUST_NAME in ('B2','B3'))" + period);
  EXPECT_EQ(first.Ask("close"), "closed:");
  EXPECT_EQ(second.Ask("preview"), "(CUST_NAME in ('B2','B3'))" + period);
  EXPECT_EQ(second.Ask("close"), "closed:");
  first.Send("end");
  second.Send("end");
  EXPECT_EQ(first.Wait(), 0);
  EXPECT_EQ(second.Wait(), 0);
  EXPECT_EQ(SharedField("STRING", "RscParaMemo"), "");
  EXPECT_EQ(SharedField("STRING", "RscFieldDes"), "");
}

}  // namespace
}  // namespace norvik::test
