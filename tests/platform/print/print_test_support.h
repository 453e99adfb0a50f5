#pragma once

// Helpers of the report component tests: in-memory tables, the report printer
// reset after each test, printed texts and PDF contents. Bands and controls are
// placed with the builders of report_builders.h.

#include <string>
#include <vector>

#include "platform/core/variant.h"
#include "platform/data/data_link.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/printer_settings.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "support/memory_dataset.h"
#include "support/report_output_recorder.h"

namespace norvik::test {

struct FieldSpec {
  std::string name;
  TFieldType type;
  int size = 0;
};

// An open in-memory table owned by `owner`, holding `rows` (one value per field).
TMemoryDataSet* MakeTable(TComponent* owner, const std::string& name,
                          const std::vector<FieldSpec>& fields,
                          const std::vector<std::vector<Variant>>& rows);
TDataSource* MakeSource(TComponent* owner, const std::string& name, TDataSet* dataSet);

// Restores the program-wide report printer when the test ends.
class ScopedReportPrinter {
 public:
  ScopedReportPrinter() : saved_(QRPrinter()) {}
  ~ScopedReportPrinter() { QRPrinter() = saved_; }
  ScopedReportPrinter(const ScopedReportPrinter&) = delete;
  ScopedReportPrinter& operator=(const ScopedReportPrinter&) = delete;

 private:
  TQRPrinterSettings saved_;
};

// Format settings as a company load leaves them: no currency symbol.
TFormatSettings ReportFormats();

}  // namespace norvik::test
