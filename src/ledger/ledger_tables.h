#pragma once

// Small table helpers the ledger's editors share: nullable amounts, the
// deletion of a journal's rows, and the settings rows of the ledger's dates.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/currency.h"
#include "platform/core/date_time.h"

namespace norvik {

class TCTable;
class TComponent;
class TDataSet;
class TField;
struct TEntryLine;

// The company tables of one rules object: created closed, each closed (an
// edit still pending cancelled) when the set goes or is closed.
class TLedgerTableSet {
 public:
  TLedgerTableSet();
  ~TLedgerTableSet();
  TLedgerTableSet(const TLedgerTableSet&) = delete;
  TLedgerTableSet& operator=(const TLedgerTableSet&) = delete;
  // A table of the company database ("Norvikdbase") or of Database.
  TCTable* Add(std::string_view Name, std::string_view Database = "Norvikdbase");
  void CloseAll();

 private:
  std::unique_ptr<TComponent> owner_;
  std::vector<TCTable*> tables_;
};

// The line the dataset stands on (JOURDT.DB or JOURTMDT.DB): key, account,
// texts and the amounts, a null side staying empty.
TEntryLine ufReadEntryLine(TDataSet& Lines);

// The amount of a money field; nullopt when the field is null.
std::optional<Currency> ufOptionalAmount(const TField& Field);
// Stores Value into Field, or null for nullopt.
void upSetOptionalAmount(TField& Field, const std::optional<Currency>& Value);

// Deletes the lines (JOURDT.DB on its primary index) and the header
// (JOURHD.DB on its primary index) of the journal JourHdId.
void upDeleteJournalRows(TCTable& JourHd, TCTable& JourDt, const std::string& JourHdId);

// The fiscal year's first day from the settings row "LastYearEndCloseDate"
// (a date serial in RscData); 0 when the row is empty or unreadable.
TDateTime ufLastYearEndCloseDate();
// The settings row RscName's field of the company database, read once.
std::string ufCompanySetting(std::string_view RscName, std::string_view FieldName);
// Writes the field of the settings row RscName of the company database.
void upSetCompanySetting(std::string_view RscName, std::string_view FieldName, std::string_view Value);
// Date in the company's date format (gDateFormat), as messages show it.
std::string ufCompanyDateText(TDateTime Date);

}  // namespace norvik
