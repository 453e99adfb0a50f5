#include "reporting/forms/print_launcher.h"

#include <cctype>
#include <exception>
#include <optional>
#include <string>

#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/forms/system_helpers.h"
#include "common/locale.h"
#include "common/program_settings.h"
#include "engine/query/dataset/tessel_table.h"
#include "platform/print/quick_report.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "reporting/forms/print_dialogs.h"
#include "reporting/report_launch_table.h"

namespace norvik {

namespace {

constexpr const char* kFullPage = "FULL-PAGE";

// Sets the group's printer, page size and copies up for a print and, when
// that succeeded, puts the printer back on full pages and one copy when the
// print ends, also when it fails. A failed set-up has already reported
// itself and left the default printer on full pages.
class TGroupPrinter {
 public:
  explicit TGroupPrinter(const TGroupSettings& Group)
      : printer_(Group.Printer),
        ready_(ufSetupPrinter(Group.Printer, Group.PageSize, Group.Copies)) {}
  ~TGroupPrinter() {
    if (!ready_) return;
    try {
      ufSetupPrinter(printer_, kFullPage, 1);
    } catch (...) {
      // The print's own error, if any, is the one the caller sees.
    }
  }
  TGroupPrinter(const TGroupPrinter&) = delete;
  TGroupPrinter& operator=(const TGroupPrinter&) = delete;

  bool Ready() const { return ready_; }

 private:
  std::string printer_;
  bool ready_;
};

// Switches a report's print dialog for one print and back on afterwards.
class TPrintDialogOff {
 public:
  explicit TPrintDialogOff(TQuickReport& Report) : report_(Report) {
    report_.SetDisplayPrintDialog(false);
  }
  ~TPrintDialogOff() { report_.SetDisplayPrintDialog(true); }
  TPrintDialogOff(const TPrintDialogOff&) = delete;
  TPrintDialogOff& operator=(const TPrintDialogOff&) = delete;

 private:
  TQuickReport& report_;
};

// Gives a header table its index back when the print ends.
class TIndexRestore {
 public:
  explicit TIndexRestore(TTesselTable& Table) : table_(Table), indexName_(Table.IndexName()) {}
  ~TIndexRestore() {
    try {
      table_.SetIndexName(indexName_);
    } catch (...) {
      // A table the print left unusable keeps what it has.
    }
  }
  TIndexRestore(const TIndexRestore&) = delete;
  TIndexRestore& operator=(const TIndexRestore&) = delete;

 private:
  TTesselTable& table_;
  std::string indexName_;
};

TQuickReport& FormReport(TForm& Form, const std::string& ClassName) {
  auto* report = dynamic_cast<TQuickReport*>(Form.FindComponent("qrpQuickReport"));
  if (report == nullptr) throw Exception(ClassName + " has no qrpQuickReport.");
  return *report;
}

TTesselTable& FormTable(TForm& Form, const std::string& ClassName, const std::string& TableName) {
  auto* table = dynamic_cast<TTesselTable*>(Form.FindComponent(TableName));
  if (table == nullptr) throw Exception(ClassName + " has no table " + TableName + ".");
  return *table;
}

// A known entry whose form class no library has registered.
void upTellNotRegistered(const std::string& What) {
  ufInform(ufTranslateText("This report is not available yet.") + "\r" + What);
}

TComponent* FormOwner() {
  return Application;
}

void upPrintPhysicalCount(const std::string& ClassName, const std::string& CountTable) {
  TForm* form = CreateReportForm(ClassName, FormOwner());
  TFormRelease release(form);
  TTesselTable& counts = FormTable(*form, ClassName, "dbtblPhysCont");
  counts.Close();
  counts.SetTableName(CountTable);
  counts.Open();
  FormTable(*form, ClassName, "dbtblInventor").Open();
  FormReport(*form, ClassName).Print();
  counts.Close();
}

}  // namespace

void OpenReportByName(const std::string& Name, bool Preview) {
  const int number = ufFindReportEntry(Name);
  if (number == 0) return;
  const TReportEntry& entry = ReportEntry(number);
  const std::string className = ufReportEntryClass(entry, ProgramSettings());
  if (!ReportClassRegistered(className)) {
    upTellNotRegistered(entry.Key);
    return;
  }
  const bool document = !entry.Group.empty();
  TGroupSettings group;
  if (document) {
    group = ufGroupSettings(ProgramSettings(), entry.Group);
    group.Copies = 1;
  }
  std::optional<TGroupPrinter> printer;
  if (document && entry.SetupBeforeCreate) printer.emplace(group);
  TForm* form = CreateReportForm(className, FormOwner());
  TFormRelease release(form);
  if (document && !printer) printer.emplace(group);
  TQuickReport& report = FormReport(*form, className);
  if (Preview) {
    report.Preview();
  } else {
    report.Print();
  }
}

void upPrintDocument(char Code, const std::string& DocumentId) {
  const char code = static_cast<char>(std::toupper(static_cast<unsigned char>(Code)));
  if (code != 'I') {
    PrintDocumentByCode(code, DocumentId);
    return;
  }
  const TProgramSettings& settings = ProgramSettings();
  if (settings.gLanguage == CastellanoChile) {
    upRunChileInvoicePrint(DocumentId);
  } else if (settings.gLanguage == Taiwanese) {
    const TPrintDialogRunner dialog = FindPrintDialogClass("TfrmPrintIRSInv");
    if (dialog) {
      dialog(code, DocumentId);
    } else {
      upTellNotRegistered("TfrmPrintIRSInv");
    }
  } else {
    upRunInvoiceOrDeliveryPrint(DocumentId);
  }
}

void PrintDocumentByCode(char Code, const std::string& DocumentId) {
  const TDocumentCodeEntry* entry = ufFindDocumentCode(Code);
  if (entry == nullptr) return;
  const std::string className = ufDocumentClass(*entry, ProgramSettings());
  if (!ReportClassRegistered(className)) {
    upTellNotRegistered(className);
    return;
  }
  if (entry->Code == 'Z') {
    upPrintPhysicalCount(className, DocumentId);
    return;
  }
  TForm* form = CreateReportForm(className, FormOwner());
  TFormRelease release(form);
  TQuickReport& report = FormReport(*form, className);
  TTesselTable& header = FormTable(*form, className, entry->HeaderTable);
  // The index goes back before the form is freed, so whatever the form does
  // with its table on the way out sees it as it was.
  TIndexRestore index(header);
  header.SetIndexName("");
  if (!header.Active()) header.Open();
  header.SetRange({Variant(DocumentId)}, {Variant(DocumentId)});
  if (entry->Group.empty()) {
    report.Print();
    return;
  }
  TGroupPrinter printer(ufGroupSettings(ProgramSettings(), entry->Group));
  if (printer.Ready() && !entry->KeepDialog) {
    TPrintDialogOff dialogOff(report);
    report.Print();
  } else {
    report.Print();
  }
}

}  // namespace norvik
