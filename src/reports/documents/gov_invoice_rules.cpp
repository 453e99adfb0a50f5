/*
 * Works out what the government invoice and count sheet print, as plain values without touching
 * any band or table. Each function depends only on its arguments, so the caller must supply the
 * line count, subtotal and first-nine sum already complete. Wording passes through the caller's
 * translator.
 */
#include "reports/documents/gov_invoice_rules.h"

#include <exception>

#include "common/date_text.h"
#include "common/text_helpers.h"
#include "platform/core/conversions.h"

namespace norvik {

namespace {

// An empty translator yields the English text instead of being called.
std::string Phrase(const TPhraseTranslator& Translate, std::string_view English) {
  return Translate ? Translate(English) : std::string(English);
}

}  // namespace

TGovDateTexts ufGovInvoiceDateTexts(bool IsNull, TDateTime Date, TDateFormat Format) {
  if (IsNull || !(Date > 0)) return {};
  // The era conversion is inside the try as well, so its failure also blanks all three parts
  // rather than leaving a partial date.
  try {
    int year = 0, month = 0, day = 0;
    DecodeDate(Date, year, month, day);
    return {IntToStr(ufToLocalYear(year, Format)), IntToStr(month), IntToStr(day)};
  } catch (const std::exception&) {
    // A date that cannot be read prints no date at all.
    return {};
  }
}

std::string ufGovDateLabelText(TPaperStyle Style, std::string_view Part, std::string_view Word,
                               std::string_view Caption) {
  switch (Style) {
    case TPaperStyle::Preprint:
      return std::string(Part);
    case TPaperStyle::Blank:
      return std::string(Part) + "  " + std::string(Word);
    default:
      return std::string(Caption);
  }
}

TGovInvoiceLine ufGovInvoiceLine(const TGovInvoiceLineIn& In, const TPhraseTranslator& Translate) {
  TGovInvoiceLine line;
  // Exactly ten lines are not summarised; the tenth then prints as an ordinary line.
  const bool summarised = In.LineCount > kGovInvoiceMaxLines;
  if (summarised && In.LineNo > kGovInvoiceMaxLines) {
    line.Prints = false;
    return line;
  }
  if (summarised && In.LineNo == kGovInvoiceMaxLines) {
    // The quantity and unit price keep their zero defaults, and the item code stays empty.
    line.Description = Phrase(Translate, "Other Items") + "(" + Phrase(Translate, "Refer to") + " " + In.InvoiceNo + ")";
    // The printed lines add up to the subtotal.
    line.Amount = In.Subtotal - In.FirstNineAmount;
    return line;
  }
  line.ItemCode = In.PartNo;
  // Bytes of the code page, never splitting a double-byte character.
  line.Description = ufLeftStr(In.Description, kGovInvoiceDescriptionBytes);
  line.Qty = In.Qty;
  // A line without quantity has no unit price (instead of a division by zero).
  line.UnitPrice = In.Qty == 0 ? 0 : In.ExtPrice.ToDouble() / In.Qty;
  line.Amount = In.ExtPrice;
  return line;
}

std::string ufGovTaxMark(std::string_view TaxType, std::string_view Mark) {
  // Only the tax type is trimmed, so Mark must come without surrounding blanks.
  return SameText(Trim(TaxType), Mark) ? "X" : "";
}

std::string ufGovTotalWords(Currency Total, const TPhraseTranslator& Translate) {
  // The sign is dropped, so -250 reads the same as 250.
  return ufAmountToWords(Abs(Total), Translate);
}

std::string ufCountVarianceText(double Counted, double Book, const TReportFormats& Formats) {
  // A shortage is negative: 8 counted against 10 in the book gives -2. The 15 is the precision in
  // significant digits; the decimals come from Formats.
  return FloatToStrF(Counted - Book, TFloatFormat::ffNumber, 15, Formats.QtyDecimals, Formats.Locale);
}

}  // namespace norvik
