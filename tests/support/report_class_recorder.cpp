/*
 * Stands in for report forms and writes what happens to them into one process-wide log.
 * TRecordingClasses registers a factory per class name; the form it makes logs its creation, each
 * print from the report's BeforePrint handler, and its destruction, with a copy of the report
 * printer each time. PrintedClasses and PrintedRows filter that log. TPrintRecording clears the
 * log at both ends, so a test must read it before the recording is destroyed.
 */
#include "support/report_class_recorder.h"

#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/exceptions.h"
#include "platform/data/field.h"
#include "platform/print/report_builders.h"

namespace norvik::test {

std::vector<TLaunchEvent>& LaunchLog() {
  // A local static is built on first use, so the log exists whichever source file calls first.
  static std::vector<TLaunchEvent> log;
  return log;
}

std::vector<std::string> PrintedClasses() {
  std::vector<std::string> classes;
  for (const TLaunchEvent& event : LaunchLog()) {
    if (event.What == "print") classes.push_back(event.Class);
  }
  return classes;
}

std::vector<std::vector<std::string>> PrintedRows() {
  std::vector<std::vector<std::string>> rows;
  for (const TLaunchEvent& event : LaunchLog()) {
    // A print without an open header table still adds an empty entry, so the entries line up with
    // PrintedClasses.
    if (event.What == "print") rows.push_back(event.Rows);
  }
  return rows;
}

TRecordingForm::TRecordingForm(TComponent* AOwner, std::string ClassName,
                               const TRecordingOptions& Options)
    : TForm(AOwner), class_(std::move(ClassName)), options_(Options) {
  SetCaption(class_);
  LaunchLog().push_back({class_, "create", QRPrinter(), {}, {}});
  qrpQuickReport = new TQuickReport(this);
  qrpQuickReport->SetName("qrpQuickReport");
  AddBand(this, qrpQuickReport, "qrpDetail", rbDetail, 20);
  if (!options_.TableComponent.empty()) {
    Header = new TCTable(this);
    Header->SetName(options_.TableComponent);
    Header->SetDatabaseName(options_.DatabaseName);
    Header->SetTableName(options_.TableName);
    Header->SetIndexName(options_.IndexName);
    // The count sheet's table gets its name from the launcher.
    if (!options_.TableName.empty()) Header->Open();
  }
  if (!options_.ExtraTable.empty()) {
    auto* extra = new TCTable(this);
    extra->SetName(options_.ExtraTable);
    extra->SetDatabaseName("Norvikdbase");
    extra->SetTableName("INVENTOR.DB");
  }
  // The rows are read when printing starts, not at creation, so a range set on the table in
  // between shows in them.
  qrpQuickReport->BeforePrint = [this](TComponent*, bool& PrintReport) {
    TLaunchEvent event{class_, "print", QRPrinter(), {}, {}};
    if (Header != nullptr && Header->Active()) {
      for (Header->First(); !Header->Eof(); Header->Next()) {
        event.Rows.push_back(Header->FieldByName(options_.IdField)->AsString());
      }
    }
    // Logged before the throw, so a print that fails still counts as a print in the log.
    LaunchLog().push_back(event);
    if (options_.FailPrint) throw Exception("The printer ran out of paper.");
    PrintReport = true;
  };
}

TRecordingForm::~TRecordingForm() {
  // Takes the table's index at this moment, which may differ from the one in the options.
  LaunchLog().push_back(
      {class_, "free", QRPrinter(), {}, Header != nullptr ? Header->IndexName() : ""});
}

void TRecordingClasses::Add(const std::string& ClassName, const TRecordingOptions& Options) {
  // The factory can run after Add has returned, so it captures copies of the name and the options.
  scopes_.push_back(std::make_unique<TReportClassScope>(
      ClassName, [ClassName, Options](TComponent* Owner) -> TForm* {
        return new TRecordingForm(Owner, ClassName, Options);
      }));
}

std::vector<std::string> TTestPrinters::PrinterEntries() {
  return {"Laser on LPT1:", "InvoiceJet on USB001", "ReceiveJet on USB002", "JournalJet on USB003",
          "TestPrinter"};
}

// The printer is saved in the initializer list because the body resets it.
TPrintRecording::TPrintRecording() : savedPrinter_(QRPrinter()) {
  // Drops events of forms that were freed after an earlier recording ended.
  LaunchLog().clear();
  QRPrinter() = TQRPrinterSettings();
  TProgramSettings& s = ProgramSettings();
  for (auto* printer : {&s.gInvoicePrinter, &s.gPQPrinter, &s.gPOPrinter, &s.gSOPrinter,
                        &s.gLendPrinter, &s.gRLendPrinter, &s.gBorrowPrinter, &s.gRBorrowPrinter,
                        &s.gReceivePrinter, &s.gJournalPrinter, &s.gCheckPrinter}) {
    *printer = "TestPrinter";
  }
  for (auto* size : {&s.gInvoicePageSize, &s.gPQPageSize, &s.gPOPageSize, &s.gSOPageSize,
                     &s.gLendPageSize, &s.gRLendPageSize, &s.gBorrowPageSize, &s.gRBorrowPageSize,
                     &s.gReceivePageSize, &s.gJournalPageSize, &s.gCheckPageSize}) {
    *size = "FULL-PAGE";
  }
  for (auto* copies : {&s.gInvoiceNumberOfCopy, &s.gPQNumberOfCopy, &s.gPONumberOfCopy,
                       &s.gSONumberOfCopy, &s.gLendNumberOfCopy, &s.gRLendNumberOfCopy,
                       &s.gBorrowNumberOfCopy, &s.gRBorrowNumberOfCopy, &s.gReceiveNumberOfCopy,
                       &s.gJournalNumberOfCopy, &s.gCheckNumberOfCopy}) {
    *copies = 1;
  }
}

TPrintRecording::~TPrintRecording() {
  QRPrinter() = savedPrinter_;
  LaunchLog().clear();
}

}  // namespace norvik::test
