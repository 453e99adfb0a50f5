#include "reporting/forms/print_launcher.h"

#include "common/forms/message_helpers.h"
#include "common/forms/dictionary.h"

namespace norvik {

// The printed form classes are not registered yet: a print names what it
// would print.
void OpenReportByName(const std::string& Name, bool Preview) {
  (void)Name;
  (void)Preview;
}

void upPrintDocument(char Code, const std::string& DocumentId) { PrintDocumentByCode(Code, DocumentId); }

void PrintDocumentByCode(char Code, const std::string& DocumentId) {
  (void)DocumentId;
  ufInform(ufTranslateText("Printing of this document is not available yet.") + " (" + std::string(1, Code) + ")");
}

}  // namespace norvik
