#pragma once

// The tables behind the two print launchers: the 170 report keys in the
// order the report launcher tests them, with the form class each starts and
// the settings group of the document entries; and the document codes with
// their form classes, header table and settings group. Which class a key or
// code prints follows the group's paper style from the program settings.

#include <string>

namespace norvik {

struct TProgramSettings;

// One entry of the report launcher's table.
struct TReportEntry {
  int Number = 0;  // 1..170
  std::string Key;
  std::string StandardClass;
  // The customisable twin chosen by the paper style "Custom"; empty: none.
  std::string CustomClass;
  // Settings group of a document entry ("Invoice", "Receive" ...); empty:
  // the entry leaves the printer alone.
  std::string Group;
  // The key's letters must match in case.
  bool CaseSensitive = false;
  // The printer is set up before the form is created (the others: after).
  bool SetupBeforeCreate = false;
};

inline constexpr int kReportEntryCount = 170;

// The number of the first entry whose key the name contains (ASCII letters
// compared upper-cased, except for the case-sensitive entries); 0 for none.
int ufFindReportEntry(const std::string& Name);
const TReportEntry& ReportEntry(int Number);

// The printer settings of a document group, from the program-wide copies of
// its settings rows.
struct TGroupSettings {
  std::string Printer;
  std::string PageSize;
  int Copies = 0;
  std::string Paper;
};
TGroupSettings ufGroupSettings(const TProgramSettings& Settings, const std::string& Group);

// "Custom" in any case, blanks around ignored.
bool ufCustomPaper(const std::string& Paper);

// The class an entry starts: its customisable twin under "Custom" paper when
// it has one, otherwise its standard form (also for the lending and
// borrowing documents, which have no customisable form).
std::string ufReportEntryClass(const TReportEntry& Entry, const TProgramSettings& Settings);

// One code of the document print launcher.
struct TDocumentCodeEntry {
  char Code = 0;
  std::string StandardClass;
  std::string CustomClass;
  // The form's table component over the document header.
  std::string HeaderTable;
  // Settings group; empty: printed with the form's own settings.
  std::string Group;
  // "J" and "K": printed with the form's own print-dialog setting.
  bool KeepDialog = false;
};

// The entry of an exact code ("I", "1" ...); nullptr for any other.
const TDocumentCodeEntry* ufFindDocumentCode(char Code);
std::string ufDocumentClass(const TDocumentCodeEntry& Entry, const TProgramSettings& Settings);

}  // namespace norvik
