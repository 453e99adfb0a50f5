#pragma once

// Report forms that stand in for the printed classes: each records what the
// launchers did with it (created, printed, the header rows it was limited
// to, the printer at each moment, freed), and can fail while it prints.

#include <memory>
#include <string>
#include <vector>

#include "platform/print/printer_settings.h"
#include "platform/ui/form.h"
#include "reporting/forms/print_launcher.h"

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

struct TRecordingSpec {
  // The header table component and the company table it reads; empty: none.
  std::string TableComponent;
  std::string TableName;
  std::string IdField;
  // The index the form's table is created with.
  std::string IndexName;
  // The report raises while it prints.
  bool FailPrint = false;
  // A second table component the form opens ("dbtblInventor").
  std::string ExtraTable;
};

class TRecordingForm : public TForm {
 public:
  TRecordingForm(TComponent* AOwner, std::string ClassName, const TRecordingSpec& Spec);
  ~TRecordingForm() override;

  TQuickReport* qrpQuickReport;
  TCTable* Header = nullptr;

 private:
  std::string class_;
  TRecordingSpec spec_;
};

// Registers a recording form under each class for its lifetime.
class TRecordingClasses {
 public:
  void Add(const std::string& ClassName, const TRecordingSpec& Spec = {});
  void Clear() { scopes_.clear(); }

 private:
  std::vector<std::unique_ptr<TReportClassScope>> scopes_;
};

}  // namespace norvik::test
