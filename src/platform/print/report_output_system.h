#pragma once

// Where a report's Preview and Print send the pages they generated. The
// program uses the default system: Preview opens the modal preview window
// (whose print button prints the same pages), Print prints on the report
// printer (QRPrinter()), after the print dialog when the report asks for it.
// A test installs another system for a scope, which sees each output with
// the report, its pages and the report printer as they were at that moment.

#include "platform/print/page_model.h"

namespace norvik {

class TQuickReport;

class TReportOutputSystem {
 public:
  virtual ~TReportOutputSystem() = default;
  // Shows the pages of a generation of the report.
  virtual void Preview(TQuickReport& Report, const TPageModel& Pages) = 0;
  // Prints them; false when the user cancelled the print dialog.
  virtual bool Print(TQuickReport& Report, const TPageModel& Pages) = 0;
};

// The system in use: the default, unless a scope installed another.
TReportOutputSystem& ReportOutputSystem();

// Installs a system for its lifetime and puts the previous one back.
class TReportOutputScope {
 public:
  explicit TReportOutputScope(TReportOutputSystem& System);
  ~TReportOutputScope();
  TReportOutputScope(const TReportOutputScope&) = delete;
  TReportOutputScope& operator=(const TReportOutputScope&) = delete;

 private:
  TReportOutputSystem* previous_;
};

}  // namespace norvik
