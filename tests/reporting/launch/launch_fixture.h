#pragma once

// The company, printers and recording classes the launcher tests share.

#include <gtest/gtest.h>

#include "common/forms/system_helpers.h"
#include "common/program_settings.h"
#include "platform/print/printer_settings.h"
#include "platform/ui/message_service.h"
#include "recording_forms.h"
#include "reporting/report_launch_table.h"
#include "support/fixture_company.h"
#include "support/report_output_recorder.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {

// The installed printers of the tests.
class LaunchPrinters : public TPrinterSystem {
 public:
  LaunchPrinters() : scope_(*this) {}
  std::vector<std::string> PrinterEntries() override {
    return {"Laser on LPT1:", "InvoiceJet on USB001", "ReceiveJet on USB002", "JournalJet on USB003"};
  }
  std::string DefaultPrinter() override { return "Laser"; }
  TAddFormResult AddForm(const std::string&, const std::string&, int, int) override {
    return TAddFormResult::Added;
  }

 private:
  TPrinterSystemScope scope_;
};

// A company with the printer groups set, every class of the launcher's table
// registered as a recording form, and a recorder in place of the printer.
class LaunchTest : public ::testing::Test {
 protected:
  LaunchTest() : savedPrinter_(QRPrinter()) {
    EnsureTestApplication();
    LaunchLog().clear();
    QRPrinter() = TQRPrinterSettings();
    TProgramSettings& s = ProgramSettings();
    s.gInvoicePrinter = "InvoiceJet";
    s.gInvoicePageSize = "HALF-PAGE";
    s.gInvoiceNumberOfCopy = 2;
    s.gInvoicePaper = "Blank";
    s.gReceivePrinter = "ReceiveJet";
    s.gReceivePageSize = "3/4-PAGE";
    s.gReceiveNumberOfCopy = 3;
    s.gLendPrinter = "InvoiceJet";
    s.gLendPageSize = "1/4-PAGE";
    s.gLendNumberOfCopy = 1;
    for (int n = 1; n <= kReportEntryCount; ++n) {
      const TReportEntry& entry = ReportEntry(n);
      classes_.Add(entry.StandardClass);
      if (!entry.CustomClass.empty()) classes_.Add(entry.CustomClass);
    }
  }
  ~LaunchTest() override { QRPrinter() = savedPrinter_; }

  TFixtureCompany company_;
  LaunchPrinters printers_;
  TReportOutputRecorder output_;
  TScriptedAnswerer answers_;
  TRecordingClasses classes_;

 private:
  TQRPrinterSettings savedPrinter_;
};

}  // namespace norvik::test
