#pragma once

// The general ledger's figures: per account the balance brought forward from
// before the period (work table "dbtblPreviousBal"), and every journal line
// of the period with the running balance after it (work table "dbtblData").
// Balances follow the account's nature: debit minus credit for an account
// whose Debi_Acct is true, credit minus debit for the others.
//
// The routines take the tables as the report form holds them: the chart
// (its criteria filter and order) as the master of the journal lines
// (linked by ACCT_NO on "byACCT_NO"), of the journal headers (linked to the
// lines by JourHd_Id) and of both work tables (linked by Acct_No); the work
// tables open and empty.

#include <string>

#include "common/locale.h"
#include "platform/core/currency.h"
#include "platform/core/date_time.h"
#include "reports/common/report_formats.h"
#include "reports/common/work_tables.h"

namespace norvik {

class TTesselTable;

// "dbtblPreviousBal": Acct_No, PreviousBalance; index "byAcct_No".
TWorkTableDef ufPreviousBalanceTableDef();
// "dbtblData": the lines; index "byAcct_No" on "Acct_No;Jour_Date", case-sensitive.
TWorkTableDef ufLedgerLinesTableDef();

struct TGeneralLedgerSources {
  TTesselTable& Chart;
  TTesselTable& Lines;
  TTesselTable& Headers;
  TTesselTable& PreviousBal;
  TTesselTable& Data;
};

// A balance moved by one line, by the account's nature.
Currency ufNextBalance(Currency Balance, bool DebitAccount, Currency Debit, Currency Credit);

// A balance row for every account whose lines dated before From sum to a
// non-zero balance.
void CalculatePreviousBalance(const TGeneralLedgerSources& Sources, TDateTime From);
// The lines dated From to To (whole days, both included), a "BEGBAL" line
// without an amount left out, an empty description taking the journal's
// Note; then each account's running balance from its balance brought forward.
void InsertData(const TGeneralLedgerSources& Sources, TDateTime From, TDateTime To);

// The lines table's filter when zero balances are included: a line whose
// debit, credit and running balance are all zero does not print.
std::string ufZeroLineFilter();

// A running or brought-forward balance as it prints: the number format, also
// for zero. In EnglishAustralia a credit balance carries "cr" (for a debit
// account a negative balance prints as its absolute value + "cr"; for
// another account a positive one + "cr") and any other balance two blanks.
std::string ufLedgerBalanceText(Currency Balance, bool DebitAccount, TLanguages Language,
                                const TReportFormats& Formats);

}  // namespace norvik
