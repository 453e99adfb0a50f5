#pragma once

// The rules of the one-record documents printed from the receipt, journal and
// bank entry forms, apart from their bands:
//   - the receipt's "The sum of" caption, its reference caption and place by
//     the pay-by name, and its amount in words;
//   - which journals the journal voucher prints;
//   - the amount of a deposit or withdrawal slip.

#include <string>
#include <string_view>

#include "common/amount_words.h"
#include "common/locale.h"
#include "platform/core/currency.h"
#include "reports/common/report_formats.h"

namespace norvik {

// ---- Receipt ------------------------------------------------------------------------------

// The designed caption of the sum, which country 8 keeps.
inline constexpr const char* kReceiptSumCaption = "The sum of RINGGIT";

// The sum's caption: the designed one for country 8, else the translated
// "The sum of".
std::string ufReceiptSumCaption(TCountry Country, const TPhraseTranslator& Translate);

// Where the receipt's reference prints: a check ("Check" or "Cheque") shows
// "Check No." with the reference at Left 75, anything else "Reference No."
// at Left 90. The caption is translated.
struct TReceiptReference {
  std::string Caption;
  int Left = 0;
};
TReceiptReference ufReceiptReference(std::string_view PaidType, const TPhraseTranslator& Translate);

// The amount in words of the absolute paid amount, upper-cased, in every language.
std::string ufReceiptAmountWords(Currency PaidAmount, const TPhraseTranslator& Translate);

// "Being Payment of" translated, a blank and the note.
std::string ufReceiptBeingText(std::string_view Note, const TPhraseTranslator& Translate);

// ---- Journal voucher ----------------------------------------------------------------------

// The first line of a journal as the voucher's record filter sees it.
struct TJournalFirstLine {
  bool Exists = false;
  std::string JourNo;
  Currency Debit;
  Currency Credit;
};
// A journal without lines is skipped; one whose first line's journal number
// is "BEGBAL" prints only when that line has a debit or a credit; any
// other journal prints.
bool ufJournalVoucherPrints(const TJournalFirstLine& FirstLine);

// ---- Deposit and withdrawal slips -----------------------------------------------------------

// The slip's amount: the currency format whatever its sign, so a negative
// amount keeps the pattern's negative form.
std::string ufSlipAmountText(Currency Amount, const TReportFormats& Formats);

}  // namespace norvik
