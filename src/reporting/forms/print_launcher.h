#pragma once

// The print launchers: entry forms print one business document by its
// one-letter code and internal id; the report selection form starts a report
// by its key. The printed form classes register themselves with the launcher
// at start-up, each under its class name ("TTrialBalanceRpt"), by a factory
// that creates the form owned by the given owner.
//
// A registered report form is a TForm that owns a TQuickReport named
// "qrpQuickReport"; a document form also owns the table component over its
// document header (a TTesselTable, "dbtblINVOHD" ...), whose primary index is
// on the header's id field. Creating the form prepares its data; the launcher
// previews or prints its report and frees the form, also when that fails.

#include <functional>
#include <string>

namespace norvik {

class TComponent;
class TForm;

// Starts one report (or document, label or check form) by its key, or any
// text that contains the key; previews it when Preview is true, prints it
// otherwise. An unknown key does nothing.
void OpenReportByName(const std::string& Name, bool Preview);

// The entry point of the entry forms: asks the country's questions before an
// invoice prints, then prints by the code (upper-cased first).
void upPrintDocument(char Code, const std::string& DocumentId);

// Prints one document by its code: the form class, the header table limited
// to the one document, the printer, paper size and copies of its group.
void PrintDocumentByCode(char Code, const std::string& DocumentId);

// ---- Class registry ----------------------------------------------------------------------

// Creates a report form of one class, owned by Owner.
using TReportFormFactory = std::function<TForm*(TComponent* Owner)>;

// Registers (or replaces) the factory of a form class. Class names compare
// exactly ("TUnpaidBillVendorRPT").
void RegisterReportClass(const std::string& ClassName, TReportFormFactory Factory);
void UnregisterReportClass(const std::string& ClassName);
bool ReportClassRegistered(const std::string& ClassName);
// A new form of the class, owned by Owner; nullptr when the class is not
// registered.
TForm* CreateReportForm(const std::string& ClassName, TComponent* Owner);

// A print dialog that a subsystem above the launcher provides (the Taiwan
// uniform-invoice dialog "TfrmPrintIRSInv"): shows itself modally for the
// code and the document id and prints through PrintDocumentByCode itself.
using TPrintDialogRunner = std::function<void(char Code, const std::string& DocumentId)>;
void RegisterPrintDialogClass(const std::string& ClassName, TPrintDialogRunner Runner);
void UnregisterPrintDialogClass(const std::string& ClassName);
// The runner registered under the name; empty when there is none.
TPrintDialogRunner FindPrintDialogClass(const std::string& ClassName);

// Registers a form class for its lifetime and puts back what was registered
// under that name before (tests register recording forms with it).
class TReportClassScope {
 public:
  TReportClassScope(std::string ClassName, TReportFormFactory Factory);
  ~TReportClassScope();
  TReportClassScope(const TReportClassScope&) = delete;
  TReportClassScope& operator=(const TReportClassScope&) = delete;

 private:
  std::string className_;
  TReportFormFactory previous_;
};

// The same for a print dialog.
class TPrintDialogClassScope {
 public:
  TPrintDialogClassScope(std::string ClassName, TPrintDialogRunner Runner);
  ~TPrintDialogClassScope();
  TPrintDialogClassScope(const TPrintDialogClassScope&) = delete;
  TPrintDialogClassScope& operator=(const TPrintDialogClassScope&) = delete;

 private:
  std::string className_;
  TPrintDialogRunner previous_;
};

}  // namespace norvik
