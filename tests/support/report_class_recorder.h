#pragma once

// Report forms that stand in for the printed classes of the print
// launchers: each records what the launchers did with it (created, printed,
// the header rows it was limited to, the printer at each moment, freed), and
// can fail while it prints. TPrintRecording puts them, a fixed printer list
// and the output recorder in place for a test.

#include <memory>
#include <string>
#include <vector>

#include "common/forms/system_helpers.h"
#include "platform/print/printer_settings.h"
#include "platform/ui/form.h"
#include "reporting/forms/print_launcher.h"
#include "support/report_output_recorder.h"

namespace norvik {
class TCTable;
class TQuickReport;
}  // namespace norvik

namespace norvik::test {

struct TLaunchEvent {
  std::string Class;
  std::string What;  // "create", "print", "free"
  TQRPrinterSettings Printer;
  // print: the ids of the header table's rows (its range); free: its index.
  std::vector<std::string> Rows;
  std::string IndexName;
};

// Every event of every recording form, in order.
std::vector<TLaunchEvent>& LaunchLog();
// The classes that printed (or previewed), in order.
std::vector<std::string> PrintedClasses();
// The header rows each print saw, one entry per print.
std::vector<std::vector<std::string>> PrintedRows();

struct TRecordingOptions {
  // The header table component and the company table it reads; empty: none.
  std::string TableComponent;
  std::string TableName;
  std::string IdField;
  // The index the form's table is created with.
  std::string IndexName{};
  // The report raises while it prints.
  bool FailPrint = false;
  // A second table component the form opens ("dbtblInventor").
  std::string ExtraTable{};
  // The database of the header table.
  std::string DatabaseName = "Norvikdbase";
};

class TRecordingForm : public TForm {
 public:
  TRecordingForm(TComponent* AOwner, std::string ClassName, const TRecordingOptions& Options);
  ~TRecordingForm() override;

  TQuickReport* qrpQuickReport;
  TCTable* Header = nullptr;

 private:
  std::string class_;
  TRecordingOptions options_;
};

// Registers a recording form under each class for its lifetime.
class TRecordingClasses {
 public:
  void Add(const std::string& ClassName, const TRecordingOptions& Options = {});
  void Clear() { scopes_.clear(); }

 private:
  std::vector<std::unique_ptr<TReportClassScope>> scopes_;
};

// The printers "Laser" (the default), "InvoiceJet", "ReceiveJet",
// "JournalJet" and "TestPrinter"; paper forms are always added.
class TTestPrinters : public TPrinterSystem {
 public:
  TTestPrinters() : scope_(*this) {}
  std::vector<std::string> PrinterEntries() override;
  std::string DefaultPrinter() override { return "Laser"; }
  TAddFormResult AddForm(const std::string&, const std::string&, int, int) override {
    return TAddFormResult::Added;
  }

 private:
  TPrinterSystemScope scope_;
};

// For a test that prints through the launchers: the printers above, every
// settings group on "TestPrinter" with full pages and one copy, the output
// recorder, an empty launch log; the report printer is put back at the end.
class TPrintRecording {
 public:
  TPrintRecording();
  ~TPrintRecording();
  TPrintRecording(const TPrintRecording&) = delete;
  TPrintRecording& operator=(const TPrintRecording&) = delete;

  TTestPrinters Printers;
  TReportOutputRecorder Output;
  TRecordingClasses Classes;

 private:
  TQRPrinterSettings savedPrinter_;
};

}  // namespace norvik::test
