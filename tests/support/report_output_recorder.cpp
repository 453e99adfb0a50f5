/*
 * Keeps report output in memory instead of showing or printing it. Preview and Print both go
 * through Record, which copies the pages and the printer settings of that moment. ReportPdfText
 * runs a report under its own recorder, exports the last output to a temporary PDF and reads it
 * back with pdftotext.
 */
#include "support/report_output_recorder.h"

#include <cstdio>

#include "platform/print/printer_settings.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_output.h"
#include "support/temp_dir.h"

namespace norvik::test {

void TRecordedOutput::WritePdf(const std::string& FileName) const {
  ExportPagesToPdf(Pages, FileName);
}

TReportOutputRecorder::TReportOutputRecorder() : scope_(*this) {}

void TReportOutputRecorder::Preview(TQuickReport& Report, const TPageModel& Pages) {
  Record(TRecordedOutputKind::Preview, Report, Pages);
}

bool TReportOutputRecorder::Print(TQuickReport& Report, const TPageModel& Pages) {
  // Recorded before answering, so a refused print is in Outputs too.
  Record(TRecordedOutputKind::Print, Report, Pages);
  return PrintAccepted;
}

void TReportOutputRecorder::Record(TRecordedOutputKind Kind, TQuickReport& Report,
                                   const TPageModel& Pages) {
  const TQRPrinterSettings& printer = QRPrinter();
  Outputs.push_back({Kind, Pages, printer.PrinterName, printer.Copies, printer.PageFraction,
                     Report.DisplayPrintDialog(), Report.ReportTitle()});
}

std::string ReportPdfText(TQuickReport& Report, bool Preview) {
  TReportOutputRecorder recorder;
  if (Preview) {
    Report.Preview();
  } else {
    Report.Print();
  }
  if (recorder.Outputs.empty()) return {};
  // The folder outlives the pdftotext run and is removed on return.
  TempDir dir;
  const std::string file = dir.file("report.pdf");
  recorder.Outputs.back().WritePdf(file);
  return CommandOutput("pdftotext -layout '" + file + "' -");
}

}  // namespace norvik::test
