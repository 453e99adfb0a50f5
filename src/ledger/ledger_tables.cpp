/*
 * Gives the ledger's editors their shared table work: a set that opens no table itself but closes
 * all it handed out, conversions between nullable money fields and optional amounts, deletion of a
 * journal's rows, and single settings values. Each settings call builds its own short-lived table
 * on SYSRSC.DB, so nothing stays open between calls. Nothing here starts a transaction; callers
 * that need several changes to stand or fall together must run one.
 */
#include "ledger/ledger_tables.h"

#include "common/date_text.h"
#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "engine/query/dataset/program_table.h"
#include "ledger/journal.h"
#include "ledger/journal_entry.h"
#include "platform/data/component.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

// A settings table of the company database for one read or write.
struct TSettingsTable {
  TCTable Table{nullptr};
  TSettingsTable() {
    Table.SetDatabaseName("Norvikdbase");
    Table.SetTableName("SYSRSC.DB");
  }
  ~TSettingsTable() {
    try {
      Table.Close();
    } catch (...) {
      // A destructor reports nothing.
    }
  }
};

}  // namespace

TLedgerTableSet::TLedgerTableSet() : owner_(std::make_unique<TComponent>(nullptr)) {}

// The body runs before the members are destroyed, so owner_ still holds the tables while they are
// closed.
TLedgerTableSet::~TLedgerTableSet() {
  try {
    CloseAll();
  } catch (...) {
    // A destructor reports nothing.
  }
}

TCTable* TLedgerTableSet::Add(std::string_view Name, std::string_view Database) {
  tables_.push_back(NewLedgerTable(owner_.get(), Database, Name));
  return tables_.back();
}

void TLedgerTableSet::CloseAll() {
  for (TCTable* table : tables_) {
    // A pending edit or insert is dropped here, so closing the set never saves a half-filled row.
    if (table->State() == dsEdit || table->State() == dsInsert) table->Cancel();
    table->Close();
  }
}

TEntryLine ufReadEntryLine(TDataSet& Lines) {
  TEntryLine line;
  auto text = [&](const char* Field) { return Lines.FieldByName(Field)->AsString(); };
  line.JourDtId = text("JourDt_Id");
  line.GlChartId = text("Glchart_Id");
  line.AcctNo = text("Acct_No");
  line.AcctName = text("Acct_Name");
  line.JourDesc = text("Jour_Desc");
  line.JobNo = text("Job_No");
  line.Debit = ufOptionalAmount(*Lines.FieldByName("Debit_Amt"));
  line.Credit = ufOptionalAmount(*Lines.FieldByName("Credit_Amt"));
  return line;
}

// Null and zero stay distinct: a stored 0 comes back as an amount of 0, not as nullopt.
std::optional<Currency> ufOptionalAmount(const TField& Field) {
  if (Field.IsNull()) return std::nullopt;
  return Field.AsCurrency();
}

void upSetOptionalAmount(TField& Field, const std::optional<Currency>& Value) {
  if (Value) {
    Field.SetAsCurrency(*Value);
  } else {
    Field.Clear();
  }
}

// Each deletion is followed by a fresh search, until no row has the key; a key without rows
// deletes nothing.
void upDeleteJournalRows(TCTable& JourHd, TCTable& JourDt, const std::string& JourHdId) {
  while (JourDt.FindKey({Variant(JourHdId)})) JourDt.Delete();
  while (JourHd.FindKey({Variant(JourHdId)})) JourHd.Delete();
}

std::string ufCompanySetting(std::string_view RscName, std::string_view FieldName) {
  TSettingsTable settings;
  return ufGetRsc(settings.Table, RscName, FieldName);
}

void upSetCompanySetting(std::string_view RscName, std::string_view FieldName, std::string_view Value) {
  TSettingsTable settings;
  ufGetRsc(settings.Table, RscName, FieldName);  // opens it on byRscName
  upSetRsc(settings.Table, RscName, FieldName, Value);
}

TDateTime ufLastYearEndCloseDate() {
  const std::string text = Trim(ufCompanySetting("LastYearEndCloseDate", "RscData"));
  int serial = 0;
  // Text "45000" gives the serial 45000; blank text, "abc", "0" and "-5" all give 0.
  if (text.empty() || !TryStrToInt(text, serial) || serial <= 0) return 0;
  return serial;
}

std::string ufCompanyDateText(TDateTime Date) { return ufDateToText(ProgramSettings().gDateFormat, Date); }

}  // namespace norvik
