#pragma once

// What a finished Post To GL run tells the user: how many documents it
// posted, how many errors it logged, and the documents it could not post
// because they are dated before the GL cut-off date (they never get a
// posting flag, so the run passes them by without a word).

#include <functional>
#include <string>

#include "ledger/posting.h"
#include "platform/core/date_time.h"

namespace norvik {

// Sales and purchase documents of the kinds the run posts (invoices, credit
// memos, receivings, debit memos, bills) that carry no posting flag and are
// dated before CutOff, in the open company.
int ufDocumentsBeforeCutOff(TDateTime CutOff);

struct TPostingSummary {
  TPostingOutcome Outcome;
  int BeforeCutOff = 0;
  std::string CutOffText;  // the cut-off date as the company writes dates
};

// "Posting is finished." with the counts, and the documents before the
// cut-off with the date and the command that moves it. Translate gives the
// user's words for an English text (unset: English).
std::string ufPostingSummaryText(const TPostingSummary& Summary,
                                 const std::function<std::string(const std::string&)>& Translate = {});

}  // namespace norvik
