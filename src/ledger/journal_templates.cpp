/*
 * Keeps named copies of journals in a header table and a line table, both keyed by the JourHdId of
 * the journal they came from, so a journal has one template at a time. Reading and writing go
 * through OpenTables, which puts both tables back on their primary index before a key is looked
 * up. Saving and deleting check the user's right first, then run in one transaction, and a failure
 * closes the tables before it is passed on. Filling a journal from a template works in memory and
 * touches no table.
 */
#include "ledger/journal_templates.h"

#include "common/rights.h"
#include "common/table_utils.h"
#include "engine/query/dataset/database.h"
#include "engine/query/dataset/program_table.h"
#include "ledger/ledger_tables.h"
#include "platform/core/conversions.h"
#include "platform/data/component.h"
#include "platform/data/field.h"

namespace norvik {

// header_ and lines_ point into tables_, which therefore has to stay declared before them in the
// class: members are initialised in declaration order.
TJournalTemplates::TJournalTemplates()
    : tables_(std::make_unique<TLedgerTableSet>()),
      header_(tables_->Add("JOURTMHD.DB")),
      lines_(tables_->Add("JOURTMDT.DB")) {}

TJournalTemplates::~TJournalTemplates() = default;

// May be called repeatedly. The index reset matters because ufList sorts the headers by name,
// while FindKey and SetRange below pass a JourHd_Id.
void TJournalTemplates::OpenTables() {
  if (!header_->Active()) header_->Open();
  if (!lines_->Active()) lines_->Open();
  header_->SetIndexName("");
  lines_->SetIndexName("");
  header_->Refresh();
  lines_->Refresh();
}

void TJournalTemplates::CloseTables() { tables_->CloseAll(); }

namespace {

// Reads the row the cursor stands on, so the caller positions Header first. Lines stays empty;
// ufLoad fills it.
TJournalTemplate TemplateOfRow(TCTable& Header) {
  TJournalTemplate t;
  auto text = [&](const char* Field) { return Header.FieldByName(Field)->AsString(); };
  t.JourHdId = text("JourHd_Id");
  t.Name = text("Jour_Temp_Name");
  t.JourType = text("Jour_Type");
  t.JourTypeDesc = text("Jour_Type_Desc");
  t.Note = text("Note");
  t.PostCode = text("Post_Code");
  t.JourDate = Header.FieldByName("Jour_Date")->AsDateTime();
  t.TotalDebit = Header.FieldByName("Total_Debit_Amt")->AsCurrency();
  t.TotalCredit = Header.FieldByName("Total_Credit_Amt")->AsCurrency();
  return t;
}

// The key of a template line whose journal line has none yet.
std::string PlaceKey(int Number) {
  std::string key = std::to_string(Number);
  // Zeros pad to six digits so that text order follows number order: 2 gives "000002" and 10 gives
  // "000010", where plain "10" would sort before "2".
  return std::string(key.size() < 6 ? 6 - key.size() : 0, '0') + key;
}

}  // namespace

std::vector<TJournalTemplate> TJournalTemplates::ufList() {
  OpenTables();
  header_->SetIndexName("byJour_Temp_Name");
  std::vector<TJournalTemplate> list;
  for (header_->First(); !header_->Eof(); header_->Next()) list.push_back(TemplateOfRow(*header_));
  header_->SetIndexName("");
  return list;
}

// On success the header cursor stays on the found row, and ufLoad reads the template from there.
bool TJournalTemplates::ufExists(std::string_view JourHdId) {
  OpenTables();
  return !JourHdId.empty() && header_->FindKey({Variant(std::string(JourHdId))});
}

bool TJournalTemplates::ufAny() {
  OpenTables();
  header_->First();
  return !header_->Eof();
}

std::optional<TJournalTemplate> TJournalTemplates::ufLoad(std::string_view JourHdId) {
  if (!ufExists(JourHdId)) return std::nullopt;
  TJournalTemplate t = TemplateOfRow(*header_);
  const std::string key(JourHdId);
  // The same key at both ends limits the scan to this template's lines.
  lines_->SetRange({Variant(key)}, {Variant(key)});
  for (lines_->First(); !lines_->Eof(); lines_->Next()) {
    TEntryLine line = ufReadEntryLine(*lines_);
    // A template line's key is the source line's, not one of a new journal.
    line.JourDtId.clear();
    t.Lines.push_back(std::move(line));
  }
  // Without this, later work on lines_ would still see this template's lines alone.
  lines_->CancelRange();
  return t;
}

// Both names are trimmed and compared ignoring case, so " rent " is refused when "Rent" is stored.
std::string TJournalTemplates::ufNameRefusal(std::string_view Name) {
  const std::string name = Trim(Name);
  if (name.empty()) return std::string(kTemplateNameEmpty);
  for (const TJournalTemplate& t : ufList()) {
    if (SameText(Trim(t.Name), name)) return std::string(kTemplateNameTaken);
  }
  return {};
}

void TJournalTemplates::upSaveAsTemplate(const TJournalEntry& Entry, const std::string& Name, TDateTime Today) {
  const TRightAdd add = Entry.New ? TRightAdd::AlsoAdd : TRightAdd::ModifyOnly;
  if (!ufHasModifyRight(kJournalRightsName, add)) throw EJournalEntryRefused(std::string(kNoModifyRight));
  if (std::string refusal = ufNameRefusal(Name); !refusal.empty()) throw EJournalEntryRefused(refusal);
  OpenTables();
  try {
    upRunInTransaction(*header_->Database(), [&] {
      // Rows saved earlier from this journal go first, in the same transaction, so replacing a
      // template does not leave two sets under one key.
      upDeleteJournalRows(*header_, *lines_, Entry.JourHdId);
      header_->Append();
      auto text = [&](const char* Field, const std::string& Value) { header_->FieldByName(Field)->SetAsString(Value); };
      text("JourHd_Id", Entry.JourHdId);
      text("Jour_Temp_Name", Trim(Name));
      text("Jour_Type", Entry.JourType);
      text("Jour_Type_Desc", Entry.JourTypeDesc);
      text("Note", Entry.Note);
      text("Post_Code", Entry.PostCode);
      header_->FieldByName("Jour_Date")->SetAsDateTime(Today);
      // The totals are summed on a copy, since Entry is const and its own totals may lag behind
      // its lines.
      TJournalEntry totals = Entry;
      upRecomputeTotals(totals);
      header_->FieldByName("Total_Debit_Amt")->SetAsCurrency(totals.TotalDebit);
      header_->FieldByName("Total_Credit_Amt")->SetAsCurrency(totals.TotalCredit);
      header_->Post();
      // Counts just the lines without a key: a saved line followed by two new ones gives its own
      // key, then "000001" and "000002".
      int number = 0;
      for (const TEntryLine& line : Entry.Lines) {
        lines_->Append();
        auto lineText = [&](const char* Field, const std::string& Value) {
          lines_->FieldByName(Field)->SetAsString(Value);
        };
        lineText("JourHd_Id", Entry.JourHdId);
        // Lines not yet saved have no key; their place keeps them in order.
        lineText("JourDt_Id", line.JourDtId.empty() ? PlaceKey(++number) : line.JourDtId);
        lineText("Jour_Type", Entry.JourType);
        lineText("Jour_Type_Desc", Entry.JourTypeDesc);
        lineText("Glchart_Id", line.GlChartId);
        lineText("Acct_No", line.AcctNo);
        lineText("Acct_Name", line.AcctName);
        lineText("Jour_Desc", line.JourDesc);
        lineText("Job_No", line.JobNo);
        upSetOptionalAmount(*lines_->FieldByName("Debit_Amt"), line.Debit);
        upSetOptionalAmount(*lines_->FieldByName("Credit_Amt"), line.Credit);
        lines_->Post();
      }
    });
  } catch (...) {
    CloseTables();
    throw;
  }
}

void TJournalTemplates::upDelete(std::string_view JourHdId) {
  if (!ufHasDeleteRight(kJournalRightsName)) throw EJournalEntryRefused(std::string(kNoDeleteRight));
  OpenTables();
  try {
    upRunInTransaction(*header_->Database(),
                       [&] { upDeleteJournalRows(*header_, *lines_, std::string(JourHdId)); });
  } catch (...) {
    CloseTables();
    throw;
  }
}

// Lines are appended to those Entry already holds, while the type description and note are
// overwritten. The totals therefore cover old and new lines together.
void upCopyTemplate(const TJournalTemplate& Template, TJournalEntry& Entry) {
  Entry.JourTypeDesc = Template.JourTypeDesc;
  Entry.Note = Template.Note;
  for (const TEntryLine& line : Template.Lines) {
    TEntryLine copy = line;
    copy.JourDtId.clear();
    Entry.Lines.push_back(std::move(copy));
  }
  upRecomputeTotals(Entry);
}

}  // namespace norvik
