#pragma once

// What every standard printed document (invoice, orders, memos, lending
// forms, slips) does the same way, apart from its bands:
//   - the paper style of its settings group and what each style prints;
//   - the space a letterhead takes at the top of the page;
//   - empty address lines closed up, each line below moving up one place;
//   - documents after the first on a new page, pages counted per document,
//     the totals on the document's last page only;
//   - the texts of quantities, the tax caption, the currency word, the amount
//     in words and the component lines of an assembly.

#include <string>
#include <string_view>
#include <vector>

#include "common/amount_words.h"
#include "common/locale.h"
#include "platform/core/currency.h"
#include "reports/common/report_formats.h"

namespace norvik {

// ---- Paper styles ------------------------------------------------------------------------

enum class TPaperStyle { Preprint, Blank, LetterHead, Other };

// What the company block (name, addresses, phone and fax) does.
enum class TCompanyBlock { Shown, Hidden, ShownWithImprint };
// How the column set-up of the document is called.
enum class TColumnSetup { None, PrePrinted, Plain };

struct TPaperStyleRule {
  TPaperStyle Style = TPaperStyle::Other;
  // Placed between a caption and its value ("Phone :  555").
  const char* Separator = "";
  TCompanyBlock CompanyBlock = TCompanyBlock::Shown;
  TColumnSetup Setup = TColumnSetup::None;
  // The blank top band takes the letterhead's height instead of its own.
  bool LetterHeadTop = false;
};

// The rule of a group's paper setting ("Preprint", "Blank", "LetterHead",
// compared without case); any other value, an empty one included, prints
// the design unchanged.
const TPaperStyleRule& ufPaperStyleRule(std::string_view Paper);

// Letterhead space in report pixels: with the unit "cm" the height is first
// rounded to whole inches, otherwise it is in inches; halves round to even.
int ufLetterHeadHeight(double Height, std::string_view Unit);

// ---- Closing up empty lines ---------------------------------------------------------------

// Lines of a block in top-down order with their design tops; Empty marks the
// lines whose value is missing (lines that are never tested stay false).
// Each empty line, in order, moves every line below it up one place: each
// takes the current top of the line above it. Returns the tops to print at.
std::vector<int> ufCloseUpTops(const std::vector<int>& DesignTops, const std::vector<bool>& Empty);

// ---- Documents, pages and totals ------------------------------------------------------------

// The page state of a run over several documents: a document after the first
// asks for a new page; a page footer that ends a document (the break asked
// for it, or the last document is done) is that document's last page and
// carries its totals, and the next page is page 1 again.
class TDocumentPages {
 public:
  // At the start of every run.
  void Start();
  // A document's lines are about to print: true when it needs a new page
  // (every document but the first).
  bool NextDocument();
  // A page footer prints; AtEnd: the last document is done. True when this
  // page is the document's last page (its totals print on it).
  bool PageFooter(bool AtEnd);
  // The counter the page's number label prints.
  int Page() const { return page_; }

 private:
  bool first_ = true;
  bool documentEnd_ = false;
  int page_ = 1;
};

// The page number label's text: the separator and the counter, or the
// separator alone when the header table is at its end.
std::string ufDocumentPageText(std::string_view Separator, int Page, bool AtEnd);

// ---- Control texts ------------------------------------------------------------------------

// A quantity on a document line: "0" when zero, else the quantity format.
std::string ufDocumentQtyText(double Qty, const TReportFormats& Formats);
// The tax caption: the translated "Tax ", " @ ", the rate with 2 decimals, "%".
std::string ufTaxCaptionText(std::string_view TaxWord, double Rate, const TReportFormats& Formats);
// The currency word (EnglishUK only).
std::string ufCurrencyWordText(TLanguages Language, std::string_view CurrencyWord);
// The amount in words of the total's absolute value, upper-cased (EnglishUK
// only; empty in any other language); Translate turns the English phrases
// into the program's language.
std::string ufAmountInWordsText(TLanguages Language, Currency Total,
                                const TPhraseTranslator& Translate);

// One component of an assembly item.
struct TAssemblyComponent {
  std::string PartNo;
  double Qty = 0;
};
// The lines printed under an assembly line's description: per component
// its part number, " @", its quantity per assembly, " x ", the line's
// quantity and a line break; quantities in general float form (15
// significant digits, no thousand separators).
std::string ufAssemblyLinesText(const std::vector<TAssemblyComponent>& Components, double LineQty,
                                const TFormatSettings& Locale);
// The description with the component lines below it.
std::string ufAssemblyDescription(std::string_view Description, std::string_view Lines);
// Pixels a line band grows by per component line.
inline constexpr int kAssemblyLineHeight = 15;

// ---- Paper styles of the other documents ----------------------------------------------------

// How a document form's paper setting differs from the invoice's styles.
struct TPaperOptions {
  // Only "Preprint" counts; every other value prints like "Blank" (no letterhead).
  bool PreprintOrOther = false;
  // On "Preprint" the company block follows the imprint switch; false: always hidden.
  bool Imprint = true;
  // The separator in every style (nullptr: the style's own).
  const char* FixedSeparator = nullptr;
  // The separator on "LetterHead" (nullptr: the style's own).
  const char* LetterHeadSeparator = nullptr;
};

// The rule of a paper setting under a document form's options.
TPaperStyleRule ufDocumentPaperRule(std::string_view Paper, const TPaperOptions& Options);

// ---- Tax computed by the form -------------------------------------------------------------------

// (Subtotal - Discount) x Rate x 0.01, held as money (four decimals, halves
// to the even neighbour), then rounded to the printed decimals.
Currency ufFormTax(Currency Subtotal, Currency Discount, double Rate, int Decimals);

// A tax rate read as money: at most four decimals, halves to the even neighbour.
double ufRateAsMoney(double Rate);

}  // namespace norvik
