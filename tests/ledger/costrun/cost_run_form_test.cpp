// The cost run's dialog in the main window over the fixture company,
// offscreen: it opens modally from its menu command, refuses a period outside
// the fiscal year and a wrong costing method with a message and stays open,
// calculates, shows the figures and updates; the next opening follows the
// period counter. NORVIK_SCREENSHOT_DIR set: the dialog is painted there.

#include <gtest/gtest.h>

#include <functional>

#include "common/program_settings.h"
#include "cost_run_fixture.h"
#include "ledger/forms/cost_run_form.h"
#include "ledger/forms/ledger_forms.h"
#include "platform/ui/application.h"
#include "platform/ui/message_service.h"
#include "platform/ui/std_controls.h"
#include "platform/ui/string_grid.h"
#include "shell/main_window.h"
#include "shell/shell_fixture.h"
#include "shell/shell_services.h"
#include "support/main_window_driver.h"

namespace norvik::test {
namespace {

class CostRunFormTest : public CostRunTest {
 protected:
  CostRunFormTest() {
    EnsureShellApplication();
    upRegisterLedgerForms(services);
    ProgramSettings().gUserName = "Manager";
  }
  ~CostRunFormTest() override {
    SetModalHook(savedHook_);
    upFreeTestMainWindow(main_);
  }
  TfrmMain& Main() { return ufTestMainWindow(main_, company.DataModule(), services); }
  // Runs the menu command; Drive is called with the dialog while it is shown.
  bool RunCommand(const std::function<void(TfrmCalCost&)>& Drive) {
    bool opened = false;
    savedHook_ = SetModalHook([&](TForm* Dialog) {
      auto* form = dynamic_cast<TfrmCalCost*>(Dialog);
      if (form == nullptr) return;
      opened = true;
      Drive(*form);
      if (form->ModalResult() == mrNone) form->SetModalResult(mrCancel);
    });
    Main().upButtonClick(Main().MenuItem("mnuCalCost"));
    ProcessEvents();
    SetModalHook(savedHook_);
    return opened;
  }

  TScriptedAnswerer answers;
  TShellServices services;
  TfrmMain* main_ = nullptr;
  TModalHook savedHook_;
};

TEST_F(CostRunFormTest, CalculatesShowsAndUpdatesThePeriodFromTheMenu) {
  SetEnding(fixture::kStockItem, 10, 4);
  Receive(fixture::kStockItem, March(5), 10, "80");
  const std::string sale = Sell(March(10), {{fixture::kStockItem, 10, "250"}});
  ASSERT_TRUE(Main().MenuItem("mnuCalCost")->Visible());
  ASSERT_TRUE(Main().MenuItem("mnuCalCost")->Enabled());

  const bool opened = RunCommand([&](TfrmCalCost& form) {
    // No counter yet: the first run chooses its period.
    EXPECT_EQ(form.edtPeriod->Text(), "1");
    EXPECT_TRUE(form.edtPeriod->Enabled());
    EXPECT_EQ(form.edtFrom->Text(), ufCompanyDateText(EncodeDate(2026, 1, 1)));
    EXPECT_FALSE(form.btnUpdate->Enabled());
    upScreenshotForm(&form, "cost-run");

    form.edtPeriod->SetText("13");
    form.btnCalculateClick(form.btnCalculate);
    ASSERT_EQ(answers.Texts().size(), 1u);
    EXPECT_EQ(answers.Texts().front(), kMsgWrongPeriod);
    EXPECT_TRUE(form.Rows().empty());
    EXPECT_EQ(form.edtTo->Text(), "");

    // Enter moves on from the period, and presses the button it reaches.
    form.edtPeriod->SetText("3");
    FocusControlForTest(form.edtPeriod);
    PressKey(VK_RETURN);
    EXPECT_EQ(FocusedControl(), form.btnCalculate);
    PressKey(VK_RETURN);
    EXPECT_FALSE(form.Rows().empty());
    EXPECT_EQ(form.edtTo->Text(), ufCompanyDateText(EncodeDate(2026, 3, 31)));
    EXPECT_FALSE(form.edtPeriod->Enabled()) << "the figures belong to the period";
    EXPECT_FALSE(form.btnCalculate->Enabled());
    EXPECT_TRUE(form.btnUpdate->Enabled());
    const int middle = form.Top() + form.Height() / 2;
    form.btnPreviewClick(form.btnPreview);
    ProcessEvents();
    EXPECT_TRUE(form.grdCosting->Visible());
    // Grown about its middle (unless that would pass the screen's top), and
    // still on the screen.
    if (form.Top() > 0) {
      EXPECT_NEAR(form.Top() + form.Height() / 2, middle, 2);
    }
    EXPECT_GE(form.Top(), 0);
    EXPECT_LE(form.Top() + form.Height(), Screen->Height());
    int widget = 0;
    for (int row = 1; row < form.grdCosting->RowCount(); ++row) {
      if (form.grdCosting->Cells(TfrmCalCost::colPartNo, row) == fixture::kStockItem) widget = row;
    }
    ASSERT_GT(widget, 0);
    EXPECT_EQ(form.grdCosting->Cells(TfrmCalCost::colAvgCost, widget), "4.00");
    EXPECT_EQ(form.grdCosting->Cells(TfrmCalCost::colEndCost, widget), "8.00");
    upScreenshotForm(&form, "cost-run-preview");

    form.btnUpdateClick(form.btnUpdate);
    EXPECT_TRUE(form.Updated());
    EXPECT_FALSE(form.btnUpdate->Enabled());
    EXPECT_FALSE(form.btnCancel->Enabled());
    form.btnCloseClick(form.btnClose);
    EXPECT_EQ(form.ModalResult(), mrOk);
  });
  EXPECT_TRUE(opened);
  EXPECT_EQ(LineCost(sale + "1"), "4");
  EXPECT_EQ(PeriodCounter(), "4");
  EXPECT_EQ(Main().ChildForm("frmCalCost"), nullptr) << "the form is freed after the run";

  // The next run follows the counter.
  EXPECT_TRUE(RunCommand([&](TfrmCalCost& form) {
    EXPECT_EQ(form.edtPeriod->Text(), "4");
    EXPECT_FALSE(form.edtPeriod->Enabled());
    EXPECT_EQ(form.edtFrom->Text(), ufCompanyDateText(EncodeDate(2026, 4, 1)));
  }));
}

TEST_F(CostRunFormTest, AWrongCostingMethodIsRefusedAndTheDialogStaysOpen) {
  Sell(March(10), {{fixture::kStockItem, 10, "250"}});
  ASSERT_TRUE(Main().MenuItem("mnuCalCost")->Visible());
  const auto before = SnapshotAll();
  const bool opened = RunCommand([&](TfrmCalCost& form) {
    ProgramSettings().gCostingMethod = 1;
    form.btnCalculateClick(form.btnCalculate);
    ASSERT_EQ(answers.Texts().size(), 1u);
    EXPECT_EQ(answers.Texts().front(), kMsgWrongCostingMethod);
    EXPECT_EQ(form.ModalResult(), mrNone);
    EXPECT_FALSE(form.btnUpdate->Enabled());
    // Esc asks, and Yes leaves without writing.
    answers.Answer(mrYes);
    FocusControlForTest(form.edtPeriod);
    PressKey(VK_ESCAPE);
    EXPECT_EQ(answers.Texts().back(), "Are you sure ?");
    EXPECT_EQ(form.ModalResult(), mrCancel);
  });
  EXPECT_TRUE(opened);
  ExpectTablesAsBefore(before);
}

}  // namespace
}  // namespace norvik::test
