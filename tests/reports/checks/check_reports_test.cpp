// The check management lists over a check table as the manager filters it:
// nothing without a check, nothing for a kind that is not "AR" or "AP", and
// the listed checks printed without a print dialog, landscape, with their
// numbers, cash dates, parties and amounts.

#include <gtest/gtest.h>

#include <string>

#include "engine/query/dataset/program_table.h"
#include "payments/check_status.h"
#include "platform/data/field.h"
#include "platform/print/quick_report.h"
#include "platform/ui/message_service.h"
#include "reports/checks/check_management_report.h"
#include "support/company_tables.h"
#include "support/fixture_company.h"
#include "support/render_log.h"
#include "support/report_output_recorder.h"
#include "support/temp_dir.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

// Fills both batch tables first and then leaves checks open on the customer batches, standing in
// for the manager's table. A test narrows it with Filter before printing; reports go to recorder
// and messages to answers.
class CheckReportsTest : public ::testing::Test {
 protected:
  CheckReportsTest() {
    EnsureTestApplication();
    AddCheck("ARBATCH.DB", "CUST_NAME", "K00001", "CH-1001", "Lee Trading", 1000, EncodeDate(2026, 4, 10));
    AddCheck("ARBATCH.DB", "CUST_NAME", "K00002", "CH-1002", "Wu Imports", 2500, EncodeDate(2026, 5, 20));
    // Cashed in January 2027, just past the range of 2026 that the tests filter for.
    AddCheck("ARBATCH.DB", "CUST_NAME", "K00003", "CH-OUT", "Out Of Range", 77, EncodeDate(2027, 1, 5));
    AddCheck("APBATCH.DB", "VEND_NAME", "P00001", "VC-9", "Acme Supply", 300, EncodeDate(2026, 4, 2));
    checks.SetDatabaseName("Norvikdbase");
    checks.SetTableName("ARBATCH.DB");
    checks.Open();
  }
  static void AddCheck(const char* Table, const char* PartyField, const char* Id, const char* No, const char* Party,
                       int Amount, TDateTime CashDate) {
    TCTable table(nullptr);
    upOpenCompanyTable(table, Table);
    table.Append();
    table.FieldByName("BAT_ID")->SetAsString(Id);
    table.FieldByName("CHECK_NO")->SetAsString(No);
    // The party's column differs between the tables: CUST_NAME in the customer batches, VEND_NAME
    // in the vendor batches.
    table.FieldByName(PartyField)->SetAsString(Party);
    table.FieldByName("CHECK_AMT")->SetAsCurrency(Currency(Amount));
    table.FieldByName("STATUS")->SetAsString("Received");
    table.FieldByName("TRAN_TYPE")->SetAsString("C");
    table.FieldByName("CASH_DATE")->SetAsDateTime(CashDate);
    table.Post();
    table.Close();
  }
  void Filter(TDateTime From, TDateTime To) {
    // The text comes from the function that builds the manager's filter, so the lists are tested
    // under the real condition. A second call replaces the range of the first.
    checks.SetFilter(ufCheckListFilter(From, To, ""));
    checks.SetFiltered(true);
  }
  std::string PdfText() {
    // Without an output the text is empty; otherwise the last report is written to a temporary PDF
    // and read back. pdftotext must be installed, and its "-" sends the text to standard output.
    if (recorder.Outputs.empty()) return {};
    TempDir dir;
    const std::string file = dir.file("checks.pdf");
    recorder.Outputs.back().WritePdf(file);
    return CommandOutput("pdftotext -layout '" + file + "' -");
  }

  TFixtureCompany company;
  TScriptedAnswerer answers;
  TReportOutputRecorder recorder;
  TCTable checks{nullptr};
};

TEST_F(CheckReportsTest, AnEmptyListShowsTheNoDataMessageAndAnUnknownKindPrintsNothing) {
  // No check has a cash date in January 2020, so the filtered table is empty.
  Filter(EncodeDate(2020, 1, 1), EncodeDate(2020, 2, 1));
  upPrintCheckManagement(&checks, "AR");
  EXPECT_TRUE(recorder.Outputs.empty());
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{"There is no data  to display"}));

  answers.Clear();
  // The range now holds checks, so the silence below is due to the kind or the missing table and
  // not to an empty list.
  Filter(EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31));
  // The kind is compared with its case: "ar" is not "AR" and prints nothing, without a message.
  upPrintCheckManagement(&checks, "ar");
  upPrintCheckManagement(nullptr, "AR");
  EXPECT_TRUE(recorder.Outputs.empty());
  EXPECT_TRUE(answers.Texts().empty());
}

TEST_F(CheckReportsTest, TheFilteredChecksPrintLandscapeWithoutADialog) {
  Filter(EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31));
  upPrintCheckManagement(&checks, "AR");
  ASSERT_EQ(recorder.Outputs.size(), 1u);
  // Refers into recorder.Outputs, so it is used up before the vendor report adds another output.
  const TRecordedOutput& output = recorder.Outputs.back();
  EXPECT_EQ(output.Kind, TRecordedOutputKind::Print);
  EXPECT_FALSE(output.DisplayPrintDialog);
  EXPECT_EQ(output.ReportTitle, "AR Check Management");
  EXPECT_TRUE(answers.Texts().empty());
  const std::string text = PdfText();
  for (const char* expected : {"AR Check Management", "Customer", "Cash Date", "CH-1001", "Lee Trading", "1,000.00",
                               "4/10/2026", "CH-1002", "Wu Imports", "2,500.00", "5/20/2026"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
  // Checks outside the manager's filter are not listed.
  EXPECT_EQ(text.find("CH-OUT"), std::string::npos);
  EXPECT_EQ(text.find("Out Of Range"), std::string::npos);
  // Wider than high means landscape.
  EXPECT_GT(output.Pages.Page(1).Width, output.Pages.Page(1).Height);

  // Opened without a filter, since the one on checks belongs to that table object alone.
  TCTable vendorChecks(nullptr);
  upOpenCompanyTable(vendorChecks, "APBATCH.DB");
  upPrintCheckManagement(&vendorChecks, "AP");
  ASSERT_EQ(recorder.Outputs.size(), 2u);
  // PdfText reads the last output, which is now the vendor list.
  const std::string vendors = PdfText();
  for (const char* expected : {"AP Check Management", "Vendor", "VC-9", "Acme Supply", "300.00"}) {
    EXPECT_NE(vendors.find(expected), std::string::npos) << expected << "\n" << vendors;
  }
}

}  // namespace
}  // namespace norvik::test
