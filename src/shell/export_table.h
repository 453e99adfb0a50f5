#pragma once

// The table export over a table: one comma-separated line per record of the
// table in its current order and filter, with the fields the user picked;
// for the chart of accounts each line ends with the account's balance from
// the journal lines. Text is written as the table holds it, in the
// installation's code page, as the import reads it back. Free of Qt.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/currency.h"

namespace norvik {

class TDataSet;
class TTesselTable;

// The ten tables the export offers, by the combo's item index.
struct TExportTarget {
  std::string_view Text;
  std::string_view TableName;
};
const std::vector<TExportTarget>& ExportTargets();

// The chart balance: GlChart on its index "byACCT_NO", JourDt on "byACCT_NO"
// (both open).
class TChartBalance {
 public:
  TChartBalance(TTesselTable& GlChart, TTesselTable& JourDt) : glChart_(GlChart), jourDt_(JourDt) {}

  // The last account a summary account covers: the account before the next
  // one of the same or a higher level (a lower or equal ACCT_LEVE), else the
  // last of the chart; a detail account itself. The chart stays on it.
  std::string ufSummaryRangeEnd(const std::string& AcctNo);
  // "D": the account's own lines; "S": every account from it to its range
  // end; any other flag: every line.
  Currency ufAccountBalance(const std::string& AcctNo, const std::string& AcctFlag);

 private:
  // Debit less credit for a debit account of the chart row the chart stands
  // on, else credit less debit, over the lines from First to Last (empty:
  // unbounded).
  Currency ufSumJournalLines(const std::string& First, const std::string& Last, bool All);

  TTesselTable& glChart_;
  TTesselTable& jourDt_;
};

struct TExportOptions {
  // gCountry: 15 splits "ADD3" fields into city, state and ZIP.
  int Country = 0;
  // gDecimal: decimals of the balance column.
  int Decimals = 2;
  // The balance column for the chart of accounts; null: none.
  TChartBalance* Balance = nullptr;
};

// One record's line (ended by CR LF) from the fields Names of Table.
std::string ufExportRecordLine(TDataSet& Table, const std::vector<std::string>& Names,
                               const TExportOptions& Options);

// Writes every record of Table (opened when closed, from its first record)
// into FileName, which is created new (empty for a table without records).
// Returns the number of lines. Raises when the file cannot be written.
int upExportTextFile(TDataSet& Table, const std::vector<std::string>& Names, const std::string& FileName,
                     const TExportOptions& Options);

}  // namespace norvik
