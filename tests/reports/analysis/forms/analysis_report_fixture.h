#pragma once

// The fixture of the analysis report tests: the fixture company with pinned
// print formats (2 amount decimals, "," thousands, no currency symbol), the
// analysis forms registered with the launcher, a document-rows writer,
// scripted message answers, and helpers that write sales and purchase
// headers and store report rows.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "../../../reporting/rules/report_rows.h"
#include "common/forms/notice_boxes.h"
#include "common/program_settings.h"
#include "platform/core/currency.h"
#include "platform/print/page_model.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_preview.h"
#include "platform/ui/message_service.h"
#include "reports/analysis/forms/analysis_reports.h"
#include "reports/common/forms/report_form.h"
#include "support/company_tables.h"
#include "support/document_rows_writer.h"
#include "support/fixture_company.h"
#include "support/report_output_recorder.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {

using Texts = std::vector<std::string>;

inline TDateTime AnalysisDay(int Month, int Day) { return EncodeDate(2026, Month, Day); }

class AnalysisReportTest : public ::testing::Test {
 protected:
  AnalysisReportTest() {
    EnsureTestApplication();
    upRegisterAnalysisReports();
    TProgramSettings& settings = ProgramSettings();
    settings.FormatSettings.ThousandSeparator = ',';
    settings.FormatSettings.DecimalSeparator = '.';
    settings.FormatSettings.CurrencyDecimals = 2;
    settings.FormatSettings.CurrencyString.clear();
    settings.FormatSettings.CurrencyFormat = 0;
    settings.FormatSettings.NegCurrFormat = 1;
    settings.gPrintDecimals = 2;
  }

  // A sales (or purchase) header of the party with its SubTotal.
  std::string Sale(const std::string& PartyId, const std::string& TranType, double Amount,
                   TDateTime Date = AnalysisDay(3, 10), const std::string& Region = "",
                   const std::string& SaleId = "") {
    TDocRowSet doc;
    doc.No = "S" + std::to_string(++documents_);
    doc.TranType = TranType;
    doc.Date = Date;
    doc.PartyId = PartyId;
    doc.Region = Region;
    doc.SaleId = SaleId;
    doc.SubTotal = Currency::FromDouble(Amount);
    return rows_.Document(TDocKind::Sales, doc);
  }
  std::string Receiving(const std::string& VendorId, const std::string& VendorName, const std::string& TranType,
                        double Amount) {
    TDocRowSet doc;
    doc.No = "R" + std::to_string(++documents_);
    doc.TranType = TranType;
    doc.Date = AnalysisDay(3, 12);
    doc.PartyId = VendorId;
    doc.PartyName = VendorName;
    doc.SubTotal = Currency::FromDouble(Amount);
    return rows_.Document(TDocKind::Purchase, doc);
  }
  // The company's own sales types after the delivered ones.
  static void AddArTranType(const std::string& Type) {
    upSetCompanyFields("SYSRSC.DB", "AR_TRAN_TYPE",
                       {{"RscMemo", Variant("INVOICE, CREDITMEMO, PAYMENT, " + Type)}});
  }
  // A criterion of Key in SQL syntax with a value.
  static void StoreCriterion(const std::string& Key, const std::string& Field, const std::string& Operator,
                             const std::string& Value, const std::string& Name) {
    TReportRow row;
    row.FormName = Key;
    row.FieldName = Field;
    row.FieldDesName = Field;
    row.Operator = Operator;
    row.ParaMemo = Value;
    row.FieldDes = Operator + " " + Value;
    row.Name = Name;
    AddReportRow(row);
  }
  // Sets the shared Order row of Key to an SQL sort field.
  static void StoreOrder(const std::string& Key, const std::string& Field) {
    TReportRow row;
    row.FormName = Key;
    row.CriteriaType = "Order";
    row.FieldName = Field;
    row.Name = "Order";
    TCTable table(nullptr);
    table.SetDatabaseName(kCompanyDatabase);
    table.SetTableName(kReportTable);
    table.Open();
    for (table.First(); !table.Eof();) {
      if (table.FieldByName("RscFormName")->AsString() == Key &&
          table.FieldByName("RscCriteriaType")->AsString() == "Order") {
        table.Delete();
      } else {
        table.Next();
      }
    }
    WriteReportRow(table, row);
  }
  // Previews the report into the recorder; its pages (empty: nothing shown).
  TPageModel Pages(TReportForm& Report) {
    const std::size_t before = recorder_.Outputs.size();
    Report.qrpQuickReport->Preview();
    return recorder_.Outputs.size() > before ? recorder_.Outputs.back().Pages : TPageModel();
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
  // With NORVIK_PRINT_PNG_DIR set, the preview window of the pages at each
  // size is saved there as <Name>_<width>.png, to be looked at.
  static void SaveAnalysisPreviews(const TPageModel& Model, const std::string& Name) {
    const char* folder = std::getenv("NORVIK_PRINT_PNG_DIR");
    if (folder == nullptr) return;
    for (const auto& [width, height] : {std::pair{1280, 800}, std::pair{1024, 768}}) {
      TQRPreview preview(nullptr, Model, [] {});
      preview.SetBounds(0, 0, width, height);
      preview.Show();
      SaveScreenshot(&preview, std::string(folder) + "/" + Name + "_" + std::to_string(width) + ".png");
    }
  }

  FixedClock clock_{2026, 4, 15};
  TFixtureCompany company_;
  TDocumentRowsWriter rows_;
  TNoticeBoxes notices_;
  TScriptedAnswerer answers_;
  TReportOutputRecorder recorder_;
  int documents_ = 0;
};

}  // namespace norvik::test
