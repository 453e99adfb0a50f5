#pragma once

// The fixture of the customer statement form tests: the base books, scripted
// message answers, the statements registered with the launcher, and March
// 2026 stored as the period of both keys with only the customers numbered
// "T..." selected.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "../../../reporting/rules/report_rows.h"
#include "../statement_books.h"
#include "common/forms/notice_boxes.h"
#include "platform/print/page_model.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_preview.h"
#include "platform/ui/message_service.h"
#include "reporting/code_tables.h"
#include "reports/statements/forms/customer_statements.h"
#include "support/fixture_company.h"
#include "support/report_output_recorder.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {

using StatementTexts = std::vector<std::string>;

// When NORVIK_PRINT_PNG_DIR names a folder, the preview window of the pages
// is saved there as <Name>_<width>.png at each size, to be looked at.
inline void SaveStatementShots(const TPageModel& Model, const std::string& Name) {
  const char* folder = std::getenv("NORVIK_PRINT_PNG_DIR");
  if (folder == nullptr) return;
  for (const auto& [width, height] : std::vector<std::pair<int, int>>{{1280, 800}, {1024, 768}}) {
    TQRPreview preview(nullptr, Model, [] {});
    preview.SetBounds(0, 0, width, height);
    preview.Show();
    SaveScreenshot(&preview, std::string(folder) + "/" + Name + "_" + std::to_string(width) + ".png");
  }
}

class StatementReportTest : public ::testing::Test {
 protected:
  StatementReportTest() {
    EnsureTestApplication();
    upRegisterCustomerStatements();
    upLoadTranTypeCodes(books::kArTranTypes);
    for (const char* key : {"CustomerStatement", "SummaryCustStatement"}) {
      SetReportValue(key, "Date", "03/01/2026,03/31/2026");
      TReportRow row;
      row.FormName = key;
      row.TableType = "TABLE";
      row.FieldName = "CUST_NO";
      row.FieldDesName = "Number";
      row.Operator = "<>";
      row.ParaMemo = "'T','TZ'";
      row.FieldDes = "Between 'T' and 'TZ'";
      AddReportRow(row);
    }
  }

  // The pages a preview of the report shows.
  static TPageModel PreviewPages(TQuickReport& Report) {
    TReportOutputRecorder recorder;
    Report.Preview();
    return recorder.Outputs.empty() ? TPageModel() : recorder.Outputs[0].Pages;
  }

  TFixtureCompany company_;
  TBooksBuilder books_{company_};
  TNoticeBoxes notices_;
  TScriptedAnswerer answers_;
};

}  // namespace norvik::test
