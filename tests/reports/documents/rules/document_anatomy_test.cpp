// The printed documents' shared rules: paper styles, letterhead space,
// closing up empty lines, the page counter with last-page totals over
// several documents, and the texts of quantities, tax, currency word,
// amount in words and assembly components.

#include "reports/documents/document_anatomy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvik::test {
namespace {

TReportFormats PinnedFormats(int QtyDecimals) {
  TReportFormats formats;
  formats.Locale.ThousandSeparator = ',';
  formats.Locale.DecimalSeparator = '.';
  formats.Locale.CurrencyString.clear();
  formats.Locale.CurrencyFormat = 0;
  formats.Locale.NegCurrFormat = 1;
  formats.Locale.CurrencyDecimals = 2;
  formats.CurrencyDecimals = 2;
  formats.QtyDecimals = QtyDecimals;
  formats.PriceDecimals = 2;
  return formats;
}

TEST(DocumentPaperStyle, EachSettingPrintsItsStyleAndAnyOtherValueTheDesign) {
  struct Case {
    const char* paper;
    TPaperStyle style;
    std::string separator;
    TCompanyBlock company;
    TColumnSetup setup;
    bool letterHead;
  };
  const Case cases[] = {
      {"Preprint", TPaperStyle::Preprint, "", TCompanyBlock::ShownWithImprint, TColumnSetup::PrePrinted, false},
      {"PREPRINT", TPaperStyle::Preprint, "", TCompanyBlock::ShownWithImprint, TColumnSetup::PrePrinted, false},
      {"blank", TPaperStyle::Blank, " :  ", TCompanyBlock::Shown, TColumnSetup::Plain, false},
      {"LetterHead", TPaperStyle::LetterHead, " :  ", TCompanyBlock::Hidden, TColumnSetup::Plain, true},
      {"letterhead", TPaperStyle::LetterHead, " :  ", TCompanyBlock::Hidden, TColumnSetup::Plain, true},
      {"Letter", TPaperStyle::Other, "", TCompanyBlock::Shown, TColumnSetup::None, false},
      {"", TPaperStyle::Other, "", TCompanyBlock::Shown, TColumnSetup::None, false},
      {"Custom", TPaperStyle::Other, "", TCompanyBlock::Shown, TColumnSetup::None, false},
      {" Blank", TPaperStyle::Other, "", TCompanyBlock::Shown, TColumnSetup::None, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paper);
    const TPaperStyleRule& rule = ufPaperStyleRule(c.paper);
    EXPECT_EQ(rule.Style, c.style);
    EXPECT_EQ(std::string(rule.Separator), c.separator);
    EXPECT_EQ(rule.CompanyBlock, c.company);
    EXPECT_EQ(rule.Setup, c.setup);
    EXPECT_EQ(rule.LetterHeadTop, c.letterHead);
  }
}

TEST(DocumentPaperStyle, LetterHeadHeightRoundsCentimetresToWholeInchesFirst) {
  struct Case {
    double height;
    const char* unit;
    int pixels;
  };
  const Case cases[] = {
      {3.5, "cm", 96},    // 1.378 in -> 1 in
      {3.5, "in", 336},   // 3.5 x 96
      {3.5, "", 336},     // no unit: inches
      {3.5, "mm", 336},   // any other unit: inches
      {1.27, "cm", 0},    // exactly half an inch: to the even 0
      {3.82, "cm", 192},  // 1.504 in -> 2
      {6.35, "cm", 192},  // just under 2.5 in -> 2
      {0, "cm", 0},
      {1.0 / 192, "in", 0},  // half a pixel: to the even 0
      {3.0 / 192, "in", 2},  // one and a half pixels: to the even 2
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ufLetterHeadHeight(c.height, c.unit), c.pixels) << c.height << " " << c.unit;
  }
}

TEST(DocumentCloseUp, EachEmptyLineMovesTheLinesBelowUpOnePlace) {
  // Bill-to lines 1 to 4 and the phone; only lines 1 to 3 are ever tested.
  const std::vector<int> design = {141, 156, 171, 186, 201};
  struct Case {
    const char* name;
    std::vector<bool> empty;
    std::vector<int> tops;
  };
  const Case cases[] = {
      {"none empty", {false, false, false}, {141, 156, 171, 186, 201}},
      {"line 2 empty", {false, true, false}, {141, 156, 156, 171, 186}},
      {"line 1 empty", {true, false, false}, {141, 141, 156, 171, 186}},
      {"lines 1 to 3 empty: line 4 under the name", {true, true, true}, {141, 141, 141, 141, 156}},
      {"lines 2 and 3 empty", {false, true, true}, {141, 156, 156, 156, 171}},
      {"line 3 empty", {false, false, true}, {141, 156, 171, 171, 186}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ufCloseUpTops(design, c.empty), c.tops) << c.name;
  }
}

TEST(DocumentPages, DocumentsStartOnNewPagesAndCountTheirOwnPages) {
  // A run of a two-page document, a three-page one and a one-page one: what
  // each page footer decides and which counter the next page header prints.
  TDocumentPages pages;
  pages.Start();
  std::vector<std::string> log;
  const auto footer = [&](bool atEnd) {
    const int page = pages.Page();
    const bool last = pages.PageFooter(atEnd);
    log.push_back("page " + std::to_string(page) + (last ? " totals" : ""));
  };
  EXPECT_FALSE(pages.NextDocument()) << "the first document starts on the first page";
  footer(false);
  ASSERT_TRUE(pages.NextDocument()) << "the second document breaks the page";
  footer(false);  // the footer the break prints: the first document's last page
  footer(false);
  footer(false);
  ASSERT_TRUE(pages.NextDocument());
  footer(false);
  footer(true);  // the run's last footer sees the end of the headers
  EXPECT_EQ(log, (std::vector<std::string>{"page 1", "page 2 totals", "page 1", "page 2", "page 3 totals",
                                           "page 1 totals"}));
  // A new run starts over.
  pages.Start();
  EXPECT_EQ(pages.Page(), 1);
  EXPECT_FALSE(pages.NextDocument());
}

TEST(DocumentPages, ThePageLabelShowsTheSeparatorAndTheCounter) {
  EXPECT_EQ(ufDocumentPageText("", 1, false), "1");
  EXPECT_EQ(ufDocumentPageText(" :  ", 2, false), " :  2");
  EXPECT_EQ(ufDocumentPageText(" :  ", 2, true), " :  ");
}

TEST(DocumentTexts, QuantitiesPrintZeroAsZeroAndOthersInTheQuantityFormat) {
  struct Case {
    double qty;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {0, 2, "0"}, {0, 0, "0"}, {3, 0, "3"}, {3, 2, "3.00"}, {-1, 0, "-1"}, {1234.5, 2, "1,234.50"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ufDocumentQtyText(c.qty, PinnedFormats(c.decimals)), c.text) << c.qty;
  }
}

TEST(DocumentTexts, TaxCaptionCurrencyWordAndAmountInWordsFollowTheLanguage) {
  const TReportFormats formats = PinnedFormats(2);
  EXPECT_EQ(ufTaxCaptionText("Tax ", 5, formats), "Tax  @ 5.00%");
  EXPECT_EQ(ufTaxCaptionText("Tax ", 0, formats), "Tax  @ 0.00%");
  EXPECT_EQ(ufTaxCaptionText("Tax ", 12.345, formats), "Tax  @ 12.35%");

  EXPECT_EQ(ufCurrencyWordText(EnglishUK, "Ringgit"), "Ringgit");
  EXPECT_EQ(ufCurrencyWordText(English, "Ringgit"), "");
  EXPECT_EQ(ufCurrencyWordText(EnglishUK, ""), "");

  const TPhraseTranslator english;
  // Whole amounts end without cents, others with them, all upper-cased.
  EXPECT_EQ(ufAmountInWordsText(EnglishUK, Currency::FromInt64(126), english), "***ONE HUNDRED TWENTY-SIX  ***");
  EXPECT_EQ(ufAmountInWordsText(EnglishUK, Currency::FromRaw(1265000), english),
            "***ONE HUNDRED TWENTY-SIX  AND 50/100***");
  // A negative total is spelled as its absolute value.
  EXPECT_EQ(ufAmountInWordsText(EnglishUK, Currency::FromInt64(-150), english),
            ufAmountInWordsText(EnglishUK, Currency::FromInt64(150), english));
  EXPECT_NE(ufAmountInWordsText(EnglishUK, Currency::FromInt64(-150), english).find("ONE HUNDRED FIFTY"),
            std::string::npos);
  EXPECT_EQ(ufAmountInWordsText(English, Currency::FromInt64(126), english), "");
  EXPECT_EQ(ufAmountInWordsText(Taiwanese, Currency::FromInt64(126), english), "");
}

TEST(DocumentTexts, AssemblyComponentsListUnderTheDescription) {
  const TFormatSettings locale = PinnedFormats(2).Locale;
  EXPECT_EQ(ufAssemblyLinesText({{"BOLT", 4}}, 1, locale), "BOLT @4 x 1\r\n");
  EXPECT_EQ(ufAssemblyLinesText({{"BOLT", 4}, {"NUT", 2.5}, {"WASHER", 1234567}}, 3, locale),
            "BOLT @4 x 3\r\nNUT @2.5 x 3\r\nWASHER @1234567 x 3\r\n");
  EXPECT_EQ(ufAssemblyLinesText({}, 1, locale), "");
  EXPECT_EQ(ufAssemblyDescription("Kit", "BOLT @4 x 1\r\n"), "Kit\r\nBOLT @4 x 1\r\n");
  // Without components the description keeps a trailing line break.
  EXPECT_EQ(ufAssemblyDescription("Kit", ""), "Kit\r\n");
}

}  // namespace
}  // namespace norvik::test
