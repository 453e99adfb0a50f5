#pragma once

// Journal templates: a journal stored under a name in JOURTMHD.DB and
// JOURTMDT.DB (type, note, lines with their amounts), and a new journal
// filled from one. A side a line had no amount on stays empty in the
// template and in the journal filled from it. Deleting a template needs the
// journal form's delete right.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/journal_entry.h"

namespace norvik {

class TCTable;
class TLedgerTableSet;

inline constexpr std::string_view kTemplateNameEmpty = "Please Enter Template Name!";
inline constexpr std::string_view kTemplateNameTaken = "Template Name Already Exist!";
inline constexpr std::string_view kTemplateReplace =
    "This record has already been saved as a template, do you want to replace it?";
inline constexpr std::string_view kTemplateDeleteQuestion = "Are you sure you want to Delete this Template?";
inline constexpr std::string_view kTemplateCopyFailed = "Can not copy from template!";

struct TJournalTemplate {
  std::string JourHdId;  // the journal it was saved from
  std::string Name;
  std::string JourType, JourTypeDesc, Note, PostCode;
  TDateTime JourDate = 0;  // the day it was saved
  Currency TotalDebit, TotalCredit;
  std::vector<TEntryLine> Lines;
};

class TJournalTemplates {
 public:
  TJournalTemplates();
  ~TJournalTemplates();
  TJournalTemplates(const TJournalTemplates&) = delete;
  TJournalTemplates& operator=(const TJournalTemplates&) = delete;

  // Every template (without lines) in name order.
  std::vector<TJournalTemplate> ufList();
  // The template saved from the journal JourHdId, with its lines.
  std::optional<TJournalTemplate> ufLoad(std::string_view JourHdId);
  bool ufExists(std::string_view JourHdId);
  bool ufAny();

  // The refusal of Name for a new template: empty, or carried by a template
  // (the one being replaced included); empty when it may be used.
  std::string ufNameRefusal(std::string_view Name);
  // Stores Entry as the template Name, replacing the one saved from the same
  // journal, in one transaction. Needs the journal form's modify right (the
  // add right for a journal not yet saved).
  void upSaveAsTemplate(const TJournalEntry& Entry, const std::string& Name, TDateTime Today);
  // Deletes the template and its lines in one transaction; needs the
  // journal form's delete right (EJournalEntryRefused otherwise).
  void upDelete(std::string_view JourHdId);

 private:
  void OpenTables();
  void CloseTables();
  std::unique_ptr<TLedgerTableSet> tables_;
  TCTable* header_;
  TCTable* lines_;
};

// Fills the new journal Entry from Template: type description, note and
// lines (fresh, without line keys), amounts as the template holds them; the
// journal type is left to the caller (it follows the position of the
// description in the type list). Totals follow the lines.
void upCopyTemplate(const TJournalTemplate& Template, TJournalEntry& Entry);

}  // namespace norvik
