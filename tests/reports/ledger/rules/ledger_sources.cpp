/*
 * Opens the chart, the journal lines and the journal headers as a master-detail chain: moving the
 * chart narrows the lines to its account, and moving the lines narrows the headers to one entry.
 * Three work tables are created and opened after them, two of which follow the chart as well. The
 * free functions build dates and amounts and append single journal rows through a table object of
 * their own.
 */
#include "ledger_sources.h"

#include "ledger/journal.h"
#include "reporting/criteria_store.h"
#include "reports/ledger/general_ledger.h"
#include "reports/ledger/trial_balance.h"
#include "support/company_tables.h"

namespace norvik::test {

namespace {

void Bind(TCTable& Table, const char* Name, const char* Index) {
  Table.SetDatabaseName(kCompanyDatabase);
  Table.SetTableName(Name);
  Table.SetIndexName(Index);
}

}  // namespace

TLedgerSources::TLedgerSources() {
  Bind(Chart, "GLCHART.DB", "byACCT_NO");
  ChartSource.SetDataSet(&Chart);
  Chart.Open();
  Bind(Lines, "JOURDT.DB", "byACCT_NO");
  Lines.SetMasterFields("ACCT_NO");
  Lines.SetMasterSource(&ChartSource);
  Lines.Open();
  LinesSource.SetDataSet(&Lines);
  Headers.SetDatabaseName(kCompanyDatabase);
  Headers.SetTableName("JOURHD.DB");
  Headers.SetIndexFieldNames("JourHd_Id");
  Headers.SetMasterFields("JourHd_Id");
  Headers.SetMasterSource(&LinesSource);
  Headers.Open();
  // Work gets no master source, unlike the two tables below, so the chart's position does not
  // narrow it.
  Work.SetIndexName("byAcct_No");
  tables_.Create(Work, ufTrialBalanceTableDef());
  Work.Open();
  PreviousBal.SetIndexName("byAcct_No");
  PreviousBal.SetMasterFields("Acct_No");
  PreviousBal.SetMasterSource(&ChartSource);
  tables_.Create(PreviousBal, ufPreviousBalanceTableDef());
  PreviousBal.Open();
  Data.SetIndexName("byAcct_No");
  Data.SetMasterFields("ACCT_NO");
  Data.SetMasterSource(&ChartSource);
  tables_.Create(Data, ufLedgerLinesTableDef());
  Data.Open();
}

TDateTime Day(int Month, int DayOfMonth) { return EncodeDate(2026, Month, DayOfMonth); }

// Raw values count ten-thousandths, so Cents(150) gives raw 15000, which is 1.50.
Currency Cents(std::int64_t Value) { return Currency::FromRaw(Value * 100); }

void AppendLine(const std::string& JourHdId, const std::string& JourNo, const std::string& AcctNo,
                TDateTime Date, Currency Debit, Currency Credit, const std::string& Desc) {
  // The counter lasts as long as the process, so ids run on (X10001, X10002) across tests.
  static int next = 0;
  TCTable lines(nullptr);
  upOpenCompanyTable(lines, "JOURDT.DB");
  TJournalLineRow row;
  row.JourDtId = "X" + std::to_string(10000 + ++next);
  row.JourHdId = JourHdId;
  row.JourNo = JourNo;
  row.JourType = std::string(kJourTypeGeneral);
  row.JourDate = Date;
  row.TranDate = Date;
  row.AcctNo = AcctNo;
  row.HasDebit = Debit != Currency();
  row.Debit = Debit;
  row.HasCredit = Credit != Currency();
  row.Credit = Credit;
  row.JourDesc = Desc;
  upAppendJournalLine(lines, row);
  lines.Close();
}

}  // namespace norvik::test
