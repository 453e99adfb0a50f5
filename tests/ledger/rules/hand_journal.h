#pragma once

// A hand journal of two lines in home currency, written through the journal
// writer: Amount debited to DebitAcct and credited to CreditAcct on Date.

#include <string>

#include "ledger/journal.h"
#include "ledger/journal_writer.h"
#include "support/fixture_company.h"

namespace norvik::test {

inline void upBookHandJournal(TDateTime Date, const char* DebitAcct, const char* CreditAcct, int Amount) {
  TJournal j;
  j.PostCode = std::string(kPostCodeHand);
  j.Note = "seed";
  j.JourDate = Date;
  j.TranDate = Date;
  j.CurId = fixture::kHomeCurrency;
  TJournalLine dr;
  dr.AcctNo = DebitAcct;
  dr.Amount = Amount;
  TJournalLine cr = dr;
  cr.AcctNo = CreditAcct;
  cr.Side = TJournalSide::Credit;
  j.Lines = {dr, cr};
  TJournalWriter().Write(j);
}

}  // namespace norvik::test
