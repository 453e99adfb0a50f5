#pragma once

// The company, printers and recording classes the launcher tests share.

#include <gtest/gtest.h>

#include "common/forms/system_helpers.h"
#include "common/program_settings.h"
#include "platform/print/printer_settings.h"
#include "platform/ui/message_service.h"
#include "reporting/report_launch_table.h"
#include "support/fixture_company.h"
#include "support/report_class_recorder.h"
#include "support/report_output_recorder.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {

// A company with the printer groups set, every class of the launcher's table
// registered as a recording form, and a recorder in place of the printer.
class LaunchTest : public ::testing::Test {
 protected:
  LaunchTest() : output_(recording_.Output), classes_(recording_.Classes) {
    EnsureTestApplication();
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

  TFixtureCompany company_;
  TPrintRecording recording_;
  TReportOutputRecorder& output_;
  TRecordingClasses& classes_;
  TScriptedAnswerer answers_;
};

}  // namespace norvik::test
