#pragma once

// The ledger reports' tables as their forms hold them, without a form: the
// chart on "byACCT_NO" as the master of the journal lines (by ACCT_NO), the
// headers linked to the lines, and the work tables created in the id
// database and linked to the chart. For the fill tests of the rules.

#include <map>
#include <string>
#include <vector>

#include "engine/query/dataset/program_table.h"
#include "platform/core/currency.h"
#include "platform/core/date_time.h"
#include "platform/data/data_link.h"
#include "reports/common/work_tables.h"

namespace norvik::test {

class TLedgerSources {
 public:
  TLedgerSources();

  TCTable Chart{nullptr};
  TDataSource ChartSource{nullptr};
  TCTable Lines{nullptr};
  TDataSource LinesSource{nullptr};
  TCTable Headers{nullptr};
  TCTable Work{nullptr};
  TCTable PreviousBal{nullptr};
  TCTable Data{nullptr};

 private:
  TWorkTables tables_;
};

// A day of 2026.
TDateTime Day(int Month, int DayOfMonth);
// An amount in cents.
Currency Cents(std::int64_t Value);

// Appends a raw journal line (what no writer would keep) to JOURDT.
void AppendLine(const std::string& JourHdId, const std::string& JourNo, const std::string& AcctNo,
                TDateTime Date, Currency Debit, Currency Credit, const std::string& Desc);

}  // namespace norvik::test
