/*
 * Holds the layout, paging, text and tax rules that printed documents share. Most are functions
 * that work from their arguments alone; a paper setting is looked up in a fixed table and then
 * adjusted by the form's options. Only TDocumentPages keeps state: it needs Start at the beginning
 * of a run, NextDocument before each document's lines and PageFooter at each page's footer.
 */
#include "reports/documents/document_anatomy.h"

#include <array>
#include <cmath>

#include "common/money.h"
#include "platform/core/code_page.h"
#include "platform/core/conversions.h"

namespace norvik {

namespace {

constexpr const char* kCaptionSeparator = " :  ";
constexpr double kInchesPerCm = 0.3937007874;

// The styles a group's paper setting names, with what each prints.
constexpr std::array<std::pair<const char*, TPaperStyleRule>, 3> kPaperStyles = {{
    {"Preprint", {TPaperStyle::Preprint, "", TCompanyBlock::ShownWithImprint, TColumnSetup::PrePrinted, false}},
    {"Blank", {TPaperStyle::Blank, kCaptionSeparator, TCompanyBlock::Shown, TColumnSetup::Plain, false}},
    {"LetterHead", {TPaperStyle::LetterHead, kCaptionSeparator, TCompanyBlock::Hidden, TColumnSetup::Plain, true}},
}};
constexpr TPaperStyleRule kOtherPaper{TPaperStyle::Other, "", TCompanyBlock::Shown, TColumnSetup::None, false};

// Round as the library did: to the nearest integer, halves to the even one.
int RoundHalfEven(double Value) { return static_cast<int>(std::nearbyint(Value)); }

}  // namespace

const TPaperStyleRule& ufPaperStyleRule(std::string_view Paper) {
  for (const auto& [name, rule] : kPaperStyles) {
    if (SameText(Paper, name)) return rule;
  }
  return kOtherPaper;
}

int ufLetterHeadHeight(double Height, std::string_view Unit) {
  const double pixelsPerInch = 96;
  // Rounding comes before the scaling: 5 cm is 1.97 inches, so 2 inches and 192 pixels, while 1 cm
  // rounds to 0. In inches, 1.25 gives 120 pixels directly.
  if (Unit == "cm") return RoundHalfEven(Height * kInchesPerCm) * static_cast<int>(pixelsPerInch);
  return RoundHalfEven(Height * pixelsPerInch);
}

std::vector<int> ufCloseUpTops(const std::vector<int>& DesignTops, const std::vector<bool>& Empty) {
  std::vector<int> tops = DesignTops;
  for (std::size_t line = 0; line < tops.size() && line < Empty.size(); ++line) {
    // Shifts add up, since each works on the tops already moved. With tops 10, 25, 40, 55 and the
    // second and third lines empty, the first shift gives 10, 25, 25, 40 and the next 10, 25, 25,
    // 25, so the last line prints at 25. Lines beyond the end of Empty count as filled.
    if (!Empty[line]) continue;
    // Bottom-up, so each line takes the top its upper neighbour had.
    for (std::size_t below = tops.size() - 1; below > line; --below) tops[below] = tops[below - 1];
  }
  return tops;
}

void TDocumentPages::Start() {
  first_ = true;
  documentEnd_ = false;
  page_ = 1;
}

bool TDocumentPages::NextDocument() {
  const bool newPage = !first_;
  // The flag is meant for the footer of the page now being closed, which still belongs to the
  // previous document.
  if (newPage) documentEnd_ = true;
  first_ = false;
  return newPage;
}

bool TDocumentPages::PageFooter(bool AtEnd) {
  // For a two-page document followed by another, the first footer returns false and moves the
  // counter to 2; NextDocument then sets the flag, and the second footer returns true and resets
  // the counter to 1. After the call, Page() already belongs to the next page.
  if (documentEnd_ || AtEnd) {
    page_ = 1;
    documentEnd_ = false;
    return true;
  }
  ++page_;
  return false;
}

std::string ufDocumentPageText(std::string_view Separator, int Page, bool AtEnd) {
  std::string text(Separator);
  if (!AtEnd) text += IntToStr(Page);
  return text;
}

std::string ufDocumentQtyText(double Qty, const TReportFormats& Formats) {
  // ufQtyText would leave a zero blank, so zero is caught first.
  return Qty == 0 ? std::string("0") : ufQtyText(Qty, Formats);
}

std::string ufTaxCaptionText(std::string_view TaxWord, double Rate, const TReportFormats& Formats) {
  return std::string(TaxWord) + " @ " + FloatToStrF(Rate, TFloatFormat::ffNumber, 15, 2, Formats.Locale) + "%";
}

std::string ufCurrencyWordText(TLanguages Language, std::string_view CurrencyWord) {
  return Language == EnglishUK ? std::string(CurrencyWord) : std::string();
}

std::string ufAmountInWordsText(TLanguages Language, Currency Total, const TPhraseTranslator& Translate) {
  if (Language != EnglishUK) return {};
  return UpperCaseText(ufAmountToWords(Abs(Total), Translate));
}

std::string ufAssemblyLinesText(const std::vector<TAssemblyComponent>& Components, double LineQty,
                                const TFormatSettings& Locale) {
  std::string text;
  for (const TAssemblyComponent& component : Components) {
    // The quantities are printed side by side, not multiplied: part "AB1" with 2 per assembly on a
    // line of 3 gives "AB1 @2 x 3".
    text += component.PartNo + " @" + FloatToStr(component.Qty, Locale) + " x " + FloatToStr(LineQty, Locale) +
            "\r\n";
  }
  return text;
}

std::string ufAssemblyDescription(std::string_view Description, std::string_view Lines) {
  return std::string(Description) + "\r\n" + std::string(Lines);
}

TPaperStyleRule ufDocumentPaperRule(std::string_view Paper, const TPaperOptions& Options) {
  TPaperStyleRule rule = ufPaperStyleRule(Paper);
  // Done before the tests below, so a "LetterHead" setting replaced here no longer takes
  // LetterHeadSeparator.
  if (Options.PreprintOrOther && rule.Style != TPaperStyle::Preprint) {
    rule = ufPaperStyleRule("Blank");
  }
  if (rule.Style == TPaperStyle::Preprint && !Options.Imprint) rule.CompanyBlock = TCompanyBlock::Hidden;
  if (rule.Style == TPaperStyle::LetterHead && Options.LetterHeadSeparator != nullptr) {
    rule.Separator = Options.LetterHeadSeparator;
  }
  // Comes last, so it overrides the letterhead separator as well.
  if (Options.FixedSeparator != nullptr) rule.Separator = Options.FixedSeparator;
  return rule;
}

Currency ufFormTax(Currency Subtotal, Currency Discount, double Rate, int Decimals) {
  // Two roundings follow each other: 89.99 at 7.25 gives 6.524275, held as 6.5243, then 6.52 with
  // 2 decimals.
  const Currency tax = Currency::FromDouble((Subtotal - Discount).ToDouble() * Rate * 0.01);
  return ufRoundTo(Decimals, tax);
}

double ufRateAsMoney(double Rate) { return Currency::FromDouble(Rate).ToDouble(); }

}  // namespace norvik
