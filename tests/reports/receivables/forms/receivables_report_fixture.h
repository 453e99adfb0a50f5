#pragma once

// The fixture of the receivable and payable report tests: the base books,
// scripted message answers, the report forms registered with the launcher,
// and helpers that store a report's criteria and limit a run to the
// customers and vendors a test writes (numbers "T1" to "T9"), so the base
// books' customer and vendor stay out of the figures.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <utility>
#include <string>
#include <vector>

#include "../../../reporting/rules/report_rows.h"
#include "common/forms/notice_boxes.h"
#include "platform/core/currency.h"
#include "platform/print/page_model.h"
#include "platform/print/report_preview.h"
#include "platform/ui/message_service.h"
#include "reports/receivables/forms/receivables_reports.h"
#include "support/books_builder.h"
#include "support/fixture_company.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {

inline Currency ReportMoney(double Amount) { return Currency::FromDouble(Amount); }

// When NORVIK_PRINT_PNG_DIR names a folder, the preview window of the pages
// at each size is saved there as <Name>_<width>.png, to be looked at.
inline void SavePreviewShots(const TPageModel& Model, const std::string& Name,
                             const std::vector<std::pair<int, int>>& Sizes = {{1280, 800}}) {
  const char* folder = std::getenv("NORVIK_PRINT_PNG_DIR");
  if (folder == nullptr) return;
  for (const auto& [width, height] : Sizes) {
    TQRPreview preview(nullptr, Model, [] {});
    preview.SetBounds(0, 0, width, height);
    preview.Show();
    SaveScreenshot(&preview, std::string(folder) + "/" + Name + "_" + std::to_string(width) + ".png");
  }
}

class ReceivablesReportTest : public ::testing::Test {
 protected:
  ReceivablesReportTest() {
    EnsureTestApplication();
    upRegisterReceivablesReports();
  }

  // Only the parties numbered "T..." pass the criteria of Key; Field is the
  // master's number field (CUST_NO, VEND_NO, or customer.Cust_No in a query).
  static void OnlyTestParties(const std::string& Key, const std::string& Field,
                              const std::string& TableType = "TABLE") {
    TReportRow row;
    row.FormName = Key;
    row.TableType = TableType;
    row.FieldName = Field;
    row.FieldDesName = "Number";
    row.Operator = "<>";
    row.ParaMemo = "'T','TZ'";
    row.FieldDes = "Between 'T' and 'TZ'";
    AddReportRow(row);
  }
  static void StoreValue(const std::string& Key, const std::string& Name, const std::string& Value) {
    SetReportValue(Key, Name, Value);
  }

  // The work tables (tmp*) in the company's id folder.
  std::vector<std::string> IdFolderTmpFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(company_.CompanyFolder() + "ID")) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("tmp", 0) == 0) names.push_back(name);
    }
    return names;
  }

  TFixtureCompany company_;
  TBooksBuilder books_{company_};
  TNoticeBoxes notices_;
  TScriptedAnswerer answers_;
};

}  // namespace norvik::test
