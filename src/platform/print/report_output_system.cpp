/*
 * Routes a report's preview and print requests to the installed output system, or to a built-in
 * default when none is installed. One static pointer holds the installed system, and scopes swap
 * it and put it back.
 */
#include "platform/print/report_output_system.h"

#include "platform/print/printer_settings.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_output.h"
#include "platform/print/report_preview.h"

namespace norvik {

namespace {

class TDefaultReportOutput : public TReportOutputSystem {
 public:
  void Preview(TQuickReport& Report, const TPageModel& Pages) override {
    const bool dialog = Report.DisplayPrintDialog();
    // The callback holds references to the report and its pages, which works because ShowModal
    // returns before this call's arguments go away.
    TQRPreview preview(nullptr, Pages, [&Report, &Pages, dialog] {
      if (PrintReportPages(Pages, QRPrinter(), dialog)) Report.PagesOutput();
    });
    if (!Report.ReportTitle().empty()) preview.SetCaption(Report.ReportTitle());
    preview.ShowModal();
  }

  bool Print(TQuickReport& Report, const TPageModel& Pages) override {
    return PrintReportPages(Pages, QRPrinter(), Report.DisplayPrintDialog());
  }
};

TReportOutputSystem*& Installed() {
  static TReportOutputSystem* installed = nullptr;
  return installed;
}

}  // namespace

TReportOutputSystem& ReportOutputSystem() {
  static TDefaultReportOutput defaultSystem;
  TReportOutputSystem* installed = Installed();
  return installed != nullptr ? *installed : defaultSystem;
}

// Remembers the system found here, so nested scopes must end in reverse order.
TReportOutputScope::TReportOutputScope(TReportOutputSystem& System) : previous_(Installed()) {
  Installed() = &System;
}

TReportOutputScope::~TReportOutputScope() {
  Installed() = previous_;
}

}  // namespace norvik
