// The main road of an analysis report, offscreen: the catalog lists the
// delivered report under its category, its selection form stores a typed
// period and previews it, and the report counts only the period's documents.

#include <gtest/gtest.h>

#include <QPointer>

#include "analysis_report_fixture.h"
#include "common/forms/date_edit.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "platform/ui/std_controls.h"
#include "reporting/forms/report_catalog_form.h"
#include "reporting/forms/report_select_form.h"
#include "shell/shell_fixture.h"
#include "support/render_log.h"

namespace norvik::test {
namespace {

class AnalysisRoadTest : public AnalysisReportTest {
 protected:
  AnalysisRoadTest() { EnsureShellApplication(); }
  ~AnalysisRoadTest() override {
    if (!catalog_.isNull()) catalog_->CloseNow();
    ProcessEvents();
  }
  QPointer<TfrmReport> catalog_;
};

TEST_F(AnalysisRoadTest, TheCatalogsSalesReportRunsFromItsSelectionFormForATypedPeriod) {
  const std::string c1 = company_.CustomerId();
  Sale(c1, "INVOICE", 1000, AnalysisDay(3, 10));
  Sale(c1, "INVOICE", 300, AnalysisDay(2, 10));  // before the period
  Sale(c1, "CREDITMEMO", -200, AnalysisDay(3, 20));

  catalog_ = new TfrmReport(Application);
  ShowFormForTest(catalog_);
  int sales = -1;
  for (int i = 0; i < catalog_->lbxCategory->Items().Count(); ++i) {
    if (catalog_->lbxCategory->Items()[i] == "Sales") sales = i;
  }
  ASSERT_GE(sales, 0);
  catalog_->lbxCategory->SetItemIndex(sales);
  catalog_->lbxCategoryClick(catalog_->lbxCategory);
  ASSERT_TRUE(catalog_->tblCategory->Locate("ProgramName", Variant("SACustomerSummary"), {}));
  EXPECT_EQ(catalog_->tblCategory->FieldByName("ReportName")->AsString(), "Sales Analysis - By Customer Summary");
  catalog_->btnOK->Click();
  ProcessEvents();
  TUsrSelect* form = nullptr;
  for (int slot = 0; slot < kReportSlotCount && form == nullptr; ++slot) form = catalog_->SlotForm(slot);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->ReportKey(), "SACustomerSummary");
  EXPECT_EQ(form->cboOrder->Items().Count(), 3);

  ClickControl(form->chkTag);
  form->cDEFromDate->SetText("3/1/2026");
  form->cDEToDate->SetText("3/31/2026");
  ClickControl(form->btnScreen);
  ASSERT_EQ(recorder_.Outputs.size(), 1U);
  const TPageModel& model = recorder_.Outputs[0].Pages;
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtCustomerNo"), Texts{"C001"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcAmountSold"), Texts{"1,000.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcActualAmountSold"), Texts{"800.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpLblPeriod"), Texts{"Period : 3/1/2026 ~ 3/31/2026"});
  EXPECT_TRUE(answers_.Texts().empty());
  // The selection form's private copies go with it; the report left nothing.
  catalog_->CloseNow();
  ProcessEvents();
  EXPECT_TRUE(IdFolderTmpFiles().empty());
}

}  // namespace
}  // namespace norvik::test
