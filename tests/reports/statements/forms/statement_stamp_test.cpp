// The last-statement date: stamped with today for each statement once its
// pages go to a printer or a PDF file (also from the preview's print
// button), never by a preview alone or a cancelled print dialog; a row that
// another workstation holds gives "Table is busy" after the retries, leaves
// no pending edit and does not stop the other stamps. Both statements also
// run by their keys, and their PDF text holds each customer's name and total.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "engine/query/dataset/session.h"
#include "engine/storage/data_session.h"
#include "engine/storage/file_layer.h"
#include "reporting/forms/print_launcher.h"
#include "reports/statements/forms/customer_statement_report.h"
#include "reports/statements/forms/summary_statement_report.h"
#include "statement_report_fixture.h"
#include "support/forked_process.h"
#include "support/render_log.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

// An output system whose preview is closed with its print button pressed.
class TPrintFromPreview : public TReportOutputSystem {
 public:
  TPrintFromPreview() : scope_(*this) {}
  void Preview(TQuickReport& Report, const TPageModel& /*Pages*/) override { Report.PagesOutput(); }
  bool Print(TQuickReport& /*Report*/, const TPageModel& /*Pages*/) override { return true; }

 private:
  TReportOutputScope scope_;
};

// A second workstation with its own session on the company folder: it puts
// the customer's row into edit state (locking it), says "editing", and
// cancels its edit when told "release".
void HoldCustomerElsewhere(const std::string& Folder, const std::string& CustId, StepChannel& Channel) {
  TFileList files;
  TDataSession session(&files);
  TDataDirectory* company = session.OpenDirectory("Company", Folder);
  {
    TCTable customers(nullptr);
    customers.SetDataDirectory(company);
    customers.SetTableName("CUSTOMER.DB");
    customers.Open();
    try {
      if (!customers.Locate("CUST_ID", Variant(CustId), {})) throw std::runtime_error("no customer");
      customers.Edit();
      customers.FieldByName("CUST_PHON2")->SetAsString("held");
      Channel.Send("editing");
      if (Channel.Receive() == "release") {
        customers.Cancel();
        Channel.Send("released");
      }
    } catch (const std::exception& error) {
      Channel.Send(std::string("refused ") + error.what());
    }
    customers.Close();
  }
  session.CloseDirectory(company);
}

class StatementStampTest : public StatementReportTest {
 protected:
  StatementStampTest() {
    upAddReportCustomer("T00001", "T1", "Stamp One");
    upAddStatementDocument("D00011", "T00001", "IN-11", "INVOICE", StatementDay(3, 4), 12, 12);
    upAddReportCustomer("T00002", "T2", "Stamp Two");
    upAddStatementDocument("D00012", "T00002", "IN-12", "INVOICE", StatementDay(3, 5), 34, 34);
    upAddReportCustomer("T00003", "T3", "Stamp Three");
  }
  static const TDateTime kToday;
  static void ExpectStamped(TDateTime One, TDateTime Two, TDateTime Three) {
    EXPECT_EQ(StatementDateOf("T00001"), One);
    EXPECT_EQ(StatementDateOf("T00002"), Two);
    EXPECT_EQ(StatementDateOf("T00003"), Three);
  }
};
const TDateTime StatementStampTest::kToday = EncodeDate(2026, 4, 15);

TEST_F(StatementStampTest, OnlyOutputStampsEachStatementOnce) {
  for (const bool summary : {false, true}) {
    SCOPED_TRACE(summary);
    for (const char* id : {"T00001", "T00002", "T00003"}) upSetStatementRowText("CUSTOMER.DB", "CUST_ID", id, "STAT_DATE", "");
    std::unique_ptr<TStatementReportForm> report;
    if (summary) {
      report = std::make_unique<TSummaryCustStatementRpt>();
    } else {
      report = std::make_unique<TCustomerStatementRpt>();
    }
    TQuickReport& quick = *report->qrpQuickReport;
    {
      TReportOutputRecorder recorder;
      quick.Preview();
      ASSERT_EQ(recorder.Outputs.size(), 1u);
      ExpectStamped(0, 0, 0);
      recorder.PrintAccepted = false;  // the print dialog cancelled
      quick.Print();
      ExpectStamped(0, 0, 0);
      recorder.PrintAccepted = true;
      quick.Print();
      ExpectStamped(kToday, kToday, kToday);
      EXPECT_TRUE(report->PendingStamps().empty());
    }
    // The print button of the preview stamps too.
    for (const char* id : {"T00001", "T00002", "T00003"}) upSetStatementRowText("CUSTOMER.DB", "CUST_ID", id, "STAT_DATE", "");
    {
      TPrintFromPreview printed;
      quick.Preview();
      ExpectStamped(kToday, kToday, kToday);
    }
    // So does a PDF of the pages, once: a second file of the same pages stamps nothing again.
    for (const char* id : {"T00001", "T00002", "T00003"}) upSetStatementRowText("CUSTOMER.DB", "CUST_ID", id, "STAT_DATE", "");
    TempDir dir;
    ASSERT_TRUE(quick.Prepare());
    EXPECT_EQ(report->PendingStamps().size(), 3u);
    ASSERT_TRUE(quick.ExportToPdf(dir.file("statement.pdf")));
    ExpectStamped(kToday, kToday, kToday);
    upSetStatementRowText("CUSTOMER.DB", "CUST_ID", "T00002", "STAT_DATE", "");
    ASSERT_TRUE(quick.ExportToPdf(dir.file("again.pdf")));
    EXPECT_EQ(StatementDateOf("T00002"), 0);
    EXPECT_TRUE(answers_.Texts().empty());
  }
}

TEST_F(StatementStampTest, AHeldRowIsBusyWhileTheOthersAreStamped) {
  TTesselSession& session = DefaultSession();
  const auto retries = session.LockRetryCount();
  const auto wait = session.LockWaitTime();
  session.SetLockRetryCount(1);
  session.SetLockWaitTime(1);
  const std::string folder = company_.CompanyFolder();
  ForkedProcess other([folder](StepChannel& Channel) { HoldCustomerElsewhere(folder, "T00002", Channel); });
  ASSERT_EQ(other.Receive(), "editing");

  TCustomerStatementRpt report;
  report.StampRetry = {4, 1, 4, 1000};
  answers_.Answer(mrOk);
  TReportOutputRecorder recorder;
  report.qrpQuickReport->Print();
  ASSERT_EQ(recorder.Outputs.size(), 1u);
  EXPECT_EQ(answers_.Texts(), StatementTexts{"Table is busy"});
  ExpectStamped(kToday, 0, kToday);

  EXPECT_EQ(other.Ask("release"), "released");
  EXPECT_EQ(other.Wait(), 0);
  session.SetLockRetryCount(retries);
  session.SetLockWaitTime(wait);
  // No edit of ours was left pending on the row: it can be stamped now.
  EXPECT_TRUE(ufStampStatementDates({"T00002"}, kToday, {1, 1, 1, 100}).empty());
  EXPECT_EQ(StatementDateOf("T00002"), kToday);
}

TEST_F(StatementStampTest, BothRunByKeyAndTheirPdfHoldsEachCustomer) {
  ProgramSettings().gStatementPaper = "Blank";
  ProgramSettings().gStatementRemark1 = "Thank you for your business.";
  upSetStatementRowText("CUSTOMER.DB", "CUST_ID", "T00001", "BILL_ADD1", "12 Harbour Road");
  upSetStatementRowText("CUSTOMER.DB", "CUST_ID", "T00001", "BILL_ADD3", "Portsmouth");
  {
    TReportOutputRecorder recorder;
    OpenReportByName("CustomerStatement", true);
    OpenReportByName("SummaryCustStatement", true);
    ASSERT_EQ(recorder.Outputs.size(), 2u);
    EXPECT_EQ(recorder.Outputs[0].Pages.PageCount(), 3);
    EXPECT_EQ(recorder.Outputs[1].Pages.PageCount(), 3);
    EXPECT_EQ(recorder.Outputs[0].ReportTitle, "Statement ");
    SaveStatementShots(recorder.Outputs[0].Pages, "customer_statement");
    SaveStatementShots(recorder.Outputs[1].Pages, "summary_statement");
    ExpectStamped(0, 0, 0);
  }
  TCustomerStatementRpt open;
  const std::string text = ReportPdfText(*open.qrpQuickReport, false);
  for (const char* expected : {"Stamp One", "Stamp Two", "Stamp Three", "12.00", "34.00"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected;
  }
  TSummaryCustStatementRpt summary;
  const std::string summaryText = ReportPdfText(*summary.qrpQuickReport, false);
  for (const char* expected : {"Stamp One", "Stamp Two", "Stamp Three", "ININ-12A", "34.00"}) {
    EXPECT_NE(summaryText.find(expected), std::string::npos) << expected;
  }
  ExpectStamped(kToday, kToday, kToday);
}

}  // namespace
}  // namespace norvik::test
