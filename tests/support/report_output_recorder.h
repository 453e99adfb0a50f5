#pragma once

// Report output for tests: a recorder that takes the place of the preview
// window and the printer while it lives, keeping what each Preview and Print
// would have shown or printed; and the text of a report's pages as pdftotext
// reads them from the PDF the program writes.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/print/page_model.h"
#include "platform/print/report_output_system.h"
#include "support/render_log.h"

namespace norvik {
class TQuickReport;
}

namespace norvik::test {

enum class TRecordedOutputKind : std::uint8_t { Preview, Print };

// One output as the report sent it.
struct TRecordedOutput {
  TRecordedOutputKind Kind = TRecordedOutputKind::Preview;
  TPageModel Pages;
  // The report printer at that moment.
  std::string PrinterName;
  int Copies = 1;
  double PageFraction = 1.0;
  // The report's print-dialog switch.
  bool DisplayPrintDialog = true;
  std::string ReportTitle;

  // Writes the pages as the program's PDF export does.
  void WritePdf(const std::string& FileName) const;
};

// Installs itself for its lifetime.
class TReportOutputRecorder : public TReportOutputSystem {
 public:
  TReportOutputRecorder();

  void Preview(TQuickReport& Report, const TPageModel& Pages) override;
  bool Print(TQuickReport& Report, const TPageModel& Pages) override;

  std::vector<TRecordedOutput> Outputs;
  // What Print answers: false as when the user cancels the print dialog.
  bool PrintAccepted = true;

 private:
  void Record(TRecordedOutputKind Kind, TQuickReport& Report, const TPageModel& Pages);
  TReportOutputScope scope_;
};

// Runs the report's Preview (or Print) through a recorder and returns the
// pdftotext text of the pages it output; empty when nothing was output.
std::string ReportPdfText(TQuickReport& Report, bool Preview = true);

}  // namespace norvik::test
