#pragma once

// The print launchers: entry forms print one business document by its
// one-letter code and internal id; the report selection form starts a report
// by its key. The printed form classes register themselves with the launcher
// at start-up.

#include <string>

namespace norvik {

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

}  // namespace norvik
