#pragma once

// The rules of the government invoice and the physical count sheet, apart
// from their bands:
//   - the government invoice date split into era year, month and day, and
//     the texts of its three date labels by paper style;
//   - at most ten lines, the tenth standing for itself and every later line
//     when there are more, its amount making the printed lines add up to
//     the subtotal; descriptions cut to 30 bytes on a character boundary;
//     a line without quantity has no unit price;
//   - the tax-type marks and the total in words;
//   - the count sheet's quantities and variance.

#include <string>
#include <string_view>

#include "common/amount_words.h"
#include "common/locale.h"
#include "platform/core/currency.h"
#include "platform/core/date_time.h"
#include "reports/common/report_formats.h"
#include "reports/documents/document_anatomy.h"

namespace norvik {

// ---- Date --------------------------------------------------------------------------------

struct TGovDateTexts {
  std::string Year, Month, Day;
};
// The date's year in the era of the date format, its month and its day as
// decimal texts without leading zeros; all three empty when there is no
// date (null, zero or before) or it cannot be split.
TGovDateTexts ufGovInvoiceDateTexts(bool IsNull, TDateTime Date, TDateFormat Format);

// A date label's text: "Preprint" the part alone; "Blank" the part, two
// blanks and the translated word ("Year"); any other style the label's
// caption unchanged.
std::string ufGovDateLabelText(TPaperStyle Style, std::string_view Part, std::string_view Word,
                               std::string_view Caption);

// ---- Lines -------------------------------------------------------------------------------

inline constexpr int kGovInvoiceMaxLines = 10;
inline constexpr int kGovInvoiceDescriptionBytes = 30;

// One stored line of the document and what the form knows when it prints.
struct TGovInvoiceLineIn {
  int LineNo = 0;     // from 1
  int LineCount = 0;  // of the whole document, counted when its header is reached
  std::string PartNo;
  std::string Description;
  double Qty = 0;
  Currency ExtPrice;
  std::string InvoiceNo;
  Currency Subtotal;
  // The amounts of lines 1 to 9 of the document.
  Currency FirstNineAmount;
};

struct TGovInvoiceLine {
  bool Prints = true;
  std::string ItemCode;
  std::string Description;
  double Qty = 0;
  double UnitPrice = 0;  // 0 prints empty
  Currency Amount;
};

// What a line prints. With more than ten lines, the tenth is the summary
// line ("Other Items(Refer to <number>)", no item code, quantity or price,
// the subtotal less lines 1 to 9) and later lines do not print. Translate
// turns "Other Items" and "Refer to" into the program's language.
TGovInvoiceLine ufGovInvoiceLine(const TGovInvoiceLineIn& In, const TPhraseTranslator& Translate);

// ---- Footer ------------------------------------------------------------------------------

// "X" when the trimmed tax type equals Mark without regard to case, else "".
std::string ufGovTaxMark(std::string_view TaxType, std::string_view Mark);

// The total in words of its absolute value, in every language, as the words
// routine gives them (not upper-cased).
std::string ufGovTotalWords(Currency Total, const TPhraseTranslator& Translate);

// ---- Physical count sheet -----------------------------------------------------------------

// The counted less the book quantity in the quantity number format, zero included.
std::string ufCountVarianceText(double Counted, double Book, const TReportFormats& Formats);

}  // namespace norvik
