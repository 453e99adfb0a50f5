/*
 * Stateless wording and print rules for slips, each worked out from its arguments alone, with
 * fixed English phrases passed through one shared translation helper.
 */
#include "reports/documents/slip_rules.h"

#include "platform/core/code_page.h"
#include "platform/core/conversions.h"

namespace norvik {

namespace {

std::string Translated(const TPhraseTranslator& Translate, std::string_view English) {
  // An unset translator gives the English text back unchanged.
  return Translate ? Translate(English) : std::string(English);
}

}  // namespace

std::string ufReceiptSumCaption(TCountry Country, const TPhraseTranslator& Translate) {
  // The designed caption bypasses the translator, so it prints the same in every language.
  return Country == kCountryMalaysia ? std::string(kReceiptSumCaption) : Translated(Translate, "The sum of");
}

TReceiptReference ufReceiptReference(std::string_view PaidType, const TPhraseTranslator& Translate) {
  // The match is exact and case-sensitive: "CHECK" falls through to the reference caption at 90.
  if (PaidType == "Check" || PaidType == "Cheque") return {Translated(Translate, "Check No."), 75};
  return {Translated(Translate, "Reference No."), 90};
}

std::string ufReceiptAmountWords(Currency PaidAmount, const TPhraseTranslator& Translate) {
  // Abs comes first, so -12.50 reads like 12.50. Upper-casing comes last, so that it also covers
  // translated words.
  return UpperCaseText(ufAmountToWords(Abs(PaidAmount), Translate));
}

std::string ufReceiptBeingText(std::string_view Note, const TPhraseTranslator& Translate) {
  return Translated(Translate, "Being Payment of") + " " + std::string(Note);
}

bool ufJournalVoucherPrints(const TJournalFirstLine& FirstLine) {
  if (!FirstLine.Exists) return false;
  if (FirstLine.JourNo != "BEGBAL") return true;
  return FirstLine.Debit != Currency() || FirstLine.Credit != Currency();
}

std::string ufSlipAmountText(Currency Amount, const TReportFormats& Formats) {
  return ufCurrencyText(Amount, Formats);
}

}  // namespace norvik
