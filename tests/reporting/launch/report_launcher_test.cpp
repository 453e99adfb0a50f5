// The report launcher by name: which entry a text starts, the class chosen
// by the paper style, the printer of a document entry around its print, and
// the form freed and the printer restored when the print fails.

#include <gtest/gtest.h>

#include "common/forms/system_helpers.h"
#include "common/program_settings.h"
#include "launch_fixture.h"
#include "platform/print/printer_settings.h"
#include "platform/ui/message_service.h"
#include "reporting/forms/print_launcher.h"
#include "reporting/report_launch_table.h"
#include "support/fixture_company.h"
#include "support/report_output_recorder.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

// Round trip over the whole table: looking up an entry's own key must give that entry's number.
// The lookup takes the first key contained in the text, so an entry whose key contains another
// entry's key has to stand before it. Entry numbers start at 1, not 0.
TEST(ReportLaunchTableTest, EveryKeyReachesItsOwnEntry) {
  for (int n = 1; n <= kReportEntryCount; ++n) {
    EXPECT_EQ(ufFindReportEntry(ReportEntry(n).Key), n) << ReportEntry(n).Key;
  }
  // Fixed numbers at both ends and in the middle pin the table's order, which the round trip above
  // cannot do: it would still pass if entries changed places together with their keys.
  EXPECT_EQ(ReportEntry(1).StandardClass, "TAccountsPayableDetailRpt");
  EXPECT_EQ(ReportEntry(149).StandardClass, "TUnpaidBillVendorRPT");
  EXPECT_EQ(ReportEntry(160).StandardClass, "TWdrawalListRpt");
  EXPECT_EQ(ReportEntry(132).StandardClass, "TBillOfMaterialReportRpt");
}

TEST_F(LaunchTest, TheFirstContainedKeyStartsItsClass) {
  struct Case {
    const char* name;
    std::vector<std::string> printed;
  };
  // Case counts for some keys and not for others: "trialbalance" starts its report, while
  // "unpaidbillvendor" starts nothing and "UnpaidBillVendor" does. A key may stand anywhere in the
  // text, as in "My TrialBalance_01 copy". An empty list means that no report starts.
  const std::vector<Case> cases = {
      {"trialbalance", {"TTrialBalanceRpt"}},
      {"unpaidbillvendor", {}},
      {"UnpaidBillVendor", {"TUnpaidBillVendorRPT"}},
      {"openinvoicecustomer", {}},
      {"My TrialBalance_01 copy", {"TTrialBalanceRpt"}},
      {"IncomeBudgetStatement", {"TIncomeBudgetStatementRpt"}},
      {"IncomeBudget", {"TIncomeBudgetRpt"}},
      {"ListCashReceiptJournal", {"TListCashReceiptJournalRpt"}},
      {"Receipt", {"TReceiptRpt"}},
      {"UnshippedPurchaseOrderVendor", {"TUnshippedPurchaseOrderVendorRpt"}},
      {"billofmaterialreport", {"TBillOfMaterialReportRpt"}},
      {"", {}},
      {"NoSuchReport", {}},
  };
  for (const Case& c : cases) {
    // The log and the outputs pile up over the launches, so both are emptied to compare each case
    // with its own run only.
    LaunchLog().clear();
    output_.Outputs.clear();
    OpenReportByName(c.name, true);
    EXPECT_EQ(PrintedClasses(), c.printed) << c.name;
    EXPECT_EQ(output_.Outputs.size(), c.printed.size()) << c.name;
  }
  // Both texts also contain a shorter name that starts a report of its own, "IncomeBudget" and
  // "Receipt". The numbers show that the longer name is not taken by the shorter entry.
  EXPECT_EQ(ufFindReportEntry("IncomeBudgetStatement"), 43);
  EXPECT_EQ(ufFindReportEntry("ListCashReceiptJournal"), 148);
  // A name that matches no entry is passed over without a message, unlike a matched entry whose
  // class is not registered.
  EXPECT_TRUE(answers_.Texts().empty());
}

TEST_F(LaunchTest, PreviewAndPrintGoWhereAsked) {
  OpenReportByName("TrialBalance", true);
  OpenReportByName("TrialBalance", false);
  ASSERT_EQ(output_.Outputs.size(), 2u);
  EXPECT_EQ(output_.Outputs[0].Kind, TRecordedOutputKind::Preview);
  EXPECT_EQ(output_.Outputs[1].Kind, TRecordedOutputKind::Print);
  // Each form is freed after its run.
  EXPECT_EQ(LaunchLog().back().What, "free");
  // Two runs with three events each: create, print, free. A preview is logged as "print" too.
  EXPECT_EQ(LaunchLog().size(), 6u);
}

TEST_F(LaunchTest, AClassNotRegisteredYetIsNamed) {
  // Drops the registrations made by the fixture's constructor. The table still finds the entry,
  // but there is no class to create, so the launcher shows one message with the report's name and
  // logs no event.
  classes_.Clear();
  OpenReportByName("GeneralLedger", true);
  EXPECT_TRUE(LaunchLog().empty());
  ASSERT_EQ(answers_.Texts().size(), 1u);
  EXPECT_NE(answers_.Texts()[0].find("GeneralLedger"), std::string::npos);
}

TEST_F(LaunchTest, CustomInvoicePaperPrintsTheCustomisableFormOnTheInvoicePrinter) {
  // Replaces the fixture's "Blank". The paper is read at launch, so the same entry now picks
  // TInvoiceCMZFormRpt.
  ProgramSettings().gInvoicePaper = "Custom";
  OpenReportByName("InvoiceForm", false);
  ASSERT_EQ(PrintedClasses(), std::vector<std::string>{"TInvoiceCMZFormRpt"});
  ASSERT_EQ(output_.Outputs.size(), 1u);
  EXPECT_EQ(output_.Outputs[0].PrinterName, "InvoiceJet");
  // The fixture's "HALF-PAGE" arrives at the printer as the fraction 0.5.
  EXPECT_DOUBLE_EQ(output_.Outputs[0].PageFraction, 0.5);
  EXPECT_EQ(output_.Outputs[0].Copies, 1);
  // Set up after the form was created, full pages again afterwards.
  EXPECT_DOUBLE_EQ(LaunchLog().front().Printer.PageFraction, 1.0);
  // Only the page fraction goes back to full; the printer name set for the document stays in place
  // after the run.
  EXPECT_EQ(QRPrinter().PrinterName, "InvoiceJet");
  EXPECT_DOUBLE_EQ(QRPrinter().PageFraction, 1.0);
  EXPECT_EQ(QRPrinter().Copies, 1);
}

TEST_F(LaunchTest, TheReceivingFormFindsItsPrinterSetWhenCreated) {
  OpenReportByName("ReceivingForm", true);
  // The order differs from the invoice form above: here the create event already carries
  // ReceiveJet and 0.75, from "3/4-PAGE", so a form that reads the printer while it is built finds
  // the document's values.
  ASSERT_EQ(LaunchLog().front().What, "create");
  EXPECT_EQ(LaunchLog().front().Printer.PrinterName, "ReceiveJet");
  EXPECT_DOUBLE_EQ(LaunchLog().front().Printer.PageFraction, 0.75);
  EXPECT_DOUBLE_EQ(QRPrinter().PageFraction, 1.0);
}

TEST_F(LaunchTest, LendingFormsPrintTheirStandardFormOnCustomPaper) {
  for (const char* key : {"LendForm", "ReturnLendingForm", "BorrowForm", "ReturnBorrowingForm"}) {
    // The four settings spell the word in different cases, one with blanks around it, and still
    // each entry prints its standard class, "T" + key + "Rpt". The paper style that switches the
    // invoice form has no effect on these entries.
    ProgramSettings().gLendPaper = "custom";
    ProgramSettings().gRLendPaper = "CUSTOM";
    ProgramSettings().gBorrowPaper = "Custom";
    ProgramSettings().gRBorrowPaper = " custom ";
    LaunchLog().clear();
    OpenReportByName(key, false);
    EXPECT_EQ(PrintedClasses(), std::vector<std::string>{"T" + std::string(key) + "Rpt"}) << key;
  }
}

TEST_F(LaunchTest, AFormFailingWhileItPrintsIsFreedAndThePrinterRestored) {
  classes_.Clear();
  // The fifth member, FailPrint, is true and the empty texts leave the form without a header
  // table. The registrations are cleared first so that this failing one is the only one for the
  // class.
  classes_.Add("TInvoiceFormRpt", {"", "", "", "", true, ""});
  EXPECT_THROW(OpenReportByName("InvoiceForm", false), Exception);
  // Create, print, free: the print event is logged before the form raises, so entry 1 shows the
  // printer as it was set for the document. The exception still reaches the caller after the form
  // is freed.
  ASSERT_EQ(LaunchLog().size(), 3u);
  EXPECT_EQ(LaunchLog()[1].Printer.PrinterName, "InvoiceJet");
  EXPECT_DOUBLE_EQ(LaunchLog()[1].Printer.PageFraction, 0.5);
  EXPECT_EQ(LaunchLog()[2].What, "free");
  EXPECT_DOUBLE_EQ(QRPrinter().PageFraction, 1.0);
}

TEST_F(LaunchTest, NonDocumentEntriesLeaveThePrinterAlone) {
  // Neither value is a default or a fixture setting, so a launch that set up or restored the
  // printer would show: the fraction would end at 1.0 instead of 0.25.
  QRPrinter().PrinterName = "Laser";
  QRPrinter().PageFraction = 0.25;
  OpenReportByName("CustomerLabelCMZ", false);
  EXPECT_EQ(PrintedClasses(), std::vector<std::string>{"TCustomerLabelCMZRpt"});
  EXPECT_DOUBLE_EQ(QRPrinter().PageFraction, 0.25);
  EXPECT_EQ(QRPrinter().PrinterName, "Laser");
}

}  // namespace
}  // namespace norvik::test
