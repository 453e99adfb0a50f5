// The build form's print step over the real launcher: a saved build whose
// "Do you want to print Pick List?" is answered Yes prints the pick list
// (written here as a PDF), and a print that fails is told while the build
// stays saved. Compiled alone: the inventory forms' headers and the report
// skeleton's name one type alike.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/program_settings.h"
#include "inventory/forms/build_form.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/message_service.h"
#include "reports/inventory/forms/inventory_lists_reports.h"
#include "support/company_tables.h"
#include "support/fixture_company.h"
#include "support/render_log.h"
#include "support/report_output_recorder.h"
#include "support/temp_dir.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

using BuildTexts = std::vector<std::string>;

class BuildFormPrintTest : public ::testing::Test {
 protected:
  BuildFormPrintTest() {
    EnsureTestApplication();
    upRegisterInventoryListReports();
    // The build form is a child window of the program's frame.
    if (Application->MainForm() == nullptr) {
      struct TFrame : TForm {
        explicit TFrame(TComponent* Owner) : TForm(Owner, fsMDIForm) {}
      };
      TFrame* frame = nullptr;
      Application->CreateForm(frame);
    }
  }
  void Fill(TfrmBuild& Form, const char* RefNo) {
    Form.dblkpcboPlusPartNo->SetText(fixture::kAssemblyItem);
    Form.dblkpcboPlusPartNoExit(nullptr);
    Form.dblkpcboPlusWarehouseNo->SetItemIndex(Form.dblkpcboPlusWarehouseNo->Items().IndexOf("MAIN"));
    Form.uedtQtyToBuild->SetText("2");
    Form.uedtRefNo->SetText(RefNo);
    Form.uedtQtyToBuildExit(nullptr);
  }
  double KitsOnHand() const {
    return ufStockOnHand(company_.ItemId(fixture::kAssemblyItem), company_.WarehouseId(fixture::kMainWarehouse));
  }

  FixedClock clock_{2026, 4, 15};
  TFixtureCompany company_;
  TScriptedAnswerer answers_;
  TReportOutputRecorder recorder_;
};

TEST_F(BuildFormPrintTest, TheSavedBuildPrintsItsPickListOrTellsOfAFailedPrint) {
  auto* built = new TfrmBuild(nullptr);
  TfrmBuild& form = *built;
  Fill(form, "B-1");
  answers_.Answer(mrYes).Answer(mrYes);
  form.btnBuildUnbuildClick(nullptr);
  EXPECT_EQ(answers_.Texts(), (BuildTexts{"Are you sure you want to build?", "Do you want to print Pick List?"}));
  ASSERT_EQ(recorder_.Outputs.size(), 1u);
  TempDir dir;
  recorder_.Outputs[0].WritePdf(dir.file("pick_list.pdf"));
  const std::vector<std::string> pages = PdfPageTexts(dir.file("pick_list.pdf"));
  ASSERT_EQ(pages.size(), 1u);
  for (const char* text : {"Pick List", "Assembly Item:", "KIT", "Quantity to Build:", fixture::kComponentItem, "8",
                           "Qty to Pull"}) {
    EXPECT_NE(pages[0].find(text), std::string::npos) << text << "\n" << pages[0];
  }
  EXPECT_DOUBLE_EQ(KitsOnHand(), fixture::kAssemblyMainQty + 2);

  // A print that fails is told; the build stays saved.
  form.PrintDocument = [](char, const std::string&) { throw std::runtime_error("The printer is out of paper."); };
  Fill(form, "B-2");
  answers_.Clear();
  answers_.Answer(mrYes).Answer(mrYes);
  form.btnBuildUnbuildClick(nullptr);
  ASSERT_EQ(answers_.Texts().size(), 3u);
  EXPECT_EQ(answers_.Texts()[2], "Print Report Error...\rThe printer is out of paper.");
  EXPECT_DOUBLE_EQ(KitsOnHand(), fixture::kAssemblyMainQty + 4);
  built->Free();
  ProcessEvents();
}

}  // namespace
}  // namespace norvik::test
