#pragma once

// Rows of the banking tables written into the fixture company, and the
// preview screenshots the bank report tests take when asked.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "common/settings_rows.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/field.h"
#include "platform/print/report_preview.h"
#include "platform/ui/message_service.h"
#include "reporting/forms/print_launcher.h"
#include "reports/bank/forms/bank_reconciliation_report.h"
#include "support/company_tables.h"
#include "support/fixture_company.h"
#include "support/report_output_recorder.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {

using TTexts = std::vector<std::pair<const char*, std::string>>;
using TMoney = std::vector<std::pair<const char*, int>>;
using TDates = std::vector<std::pair<const char*, TDateTime>>;

inline void AddBankRow(const char* Table, const TTexts& Texts, const TMoney& Money = {}, const TDates& Dates = {}) {
  TCTable table(nullptr);
  upOpenCompanyTable(table, Table);
  table.Append();
  for (const auto& [field, value] : Texts) table.FieldByName(field)->SetAsString(value);
  for (const auto& [field, value] : Money) table.FieldByName(field)->SetAsCurrency(Currency(value));
  for (const auto& [field, value] : Dates) table.FieldByName(field)->SetAsDateTime(value);
  table.Post();
  table.Close();
}

inline TDateTime Day(int Year, int Month, int DayOfMonth) { return EncodeDate(Year, Month, DayOfMonth); }

// Screenshots of the preview at 1280x800 and 1024x768, when a folder is named.
inline void SavePreviewScreens(const TPageModel& Model, const std::string& Name) {
  const char* folder = std::getenv("NORVIK_PRINT_PNG_DIR");
  if (folder == nullptr) return;
  for (const auto& [width, height] : {std::pair{1280, 800}, std::pair{1024, 768}}) {
    TQRPreview preview(nullptr, Model, [] {});
    preview.SetBounds(0, 0, width, height);
    preview.Show();
    SaveScreenshot(&preview, std::string(folder) + "/" + Name + "_" + std::to_string(width) + ".png");
  }
}

// The check statuses by code: 2 cashed, 3 and 5 outstanding customer
// checks, 7 an outstanding vendor check.
inline void SetCheckStatuses() {
  TCTable rsc(nullptr);
  upOpenCompanyTable(rsc, "SYSRSC.DB");
  upSetRsc(rsc, "ReportCheckStatus", "RscMemo",
           "Received,Deposited,Cashed,Pending,Returned,Redeposit,Voided,Issued");
}

// A bank report run by its key through the launcher, previewed offscreen.
class BankReportTest : public ::testing::Test {
 protected:
  BankReportTest() {
    EnsureTestApplication();
    upRegisterBankReports();
    SetCheckStatuses();
  }

  const TPageModel& Run(const char* Key) {
    const std::size_t before = recorder_.Outputs.size();
    OpenReportByName(Key, true);
    EXPECT_EQ(recorder_.Outputs.size(), before + 1) << Key;
    EXPECT_TRUE(answers_.Texts().empty()) << Key;
    return recorder_.Outputs.back().Pages;
  }

  TFixtureCompany company_;
  TScriptedAnswerer answers_;
  TReportOutputRecorder recorder_;
};

}  // namespace norvik::test
