// The paper styles of the documents that differ from the invoice's, the tax
// the lending forms compute themselves and a tax rate read as money.

#include <gtest/gtest.h>

#include <string>

#include "reports/documents/document_anatomy.h"

namespace norvik::test {
namespace {

// Each document is described by a few changes to the default options, and the table shows what
// each change does to the resulting rule. Every option set is checked on at least one paper it
// affects.
TEST(DocumentPaperOptions, EachDocumentsStylesSeparatorsAndCompanyBlock) {
  TPaperOptions invoice;
  TPaperOptions orders;
  // Without the imprint, preprinted paper hides the company block, where the invoice shows it with
  // the imprint.
  orders.Imprint = false;
  // This copies orders as it stands now, so Imprint must already be false. Only letterhead paper
  // loses its separator, blank paper keeps " :  ".
  TPaperOptions delivery = orders;
  delivery.LetterHeadSeparator = "";
  TPaperOptions memo;
  // Every paper other than Preprint then counts as Blank, even LetterHead and the empty setting,
  // so no letterhead space is kept.
  memo.PreprintOrOther = true;
  memo.Imprint = false;
  TPaperOptions receive = memo;
  // The fixed separator replaces the one of the style, on preprinted and blank paper alike.
  receive.FixedSeparator = " : ";
  struct Case {
    const char* name;
    const TPaperOptions* options;
    const char* paper;
    TPaperStyle style;
    std::string separator;
    TCompanyBlock company;
    TColumnSetup setup;
    bool letterHead;
  };
  const Case cases[] = {
      {"invoice", &invoice, "preprint", TPaperStyle::Preprint, "", TCompanyBlock::ShownWithImprint,
       TColumnSetup::PrePrinted, false},
      {"order", &orders, "Preprint", TPaperStyle::Preprint, "", TCompanyBlock::Hidden, TColumnSetup::PrePrinted, false},
      {"order", &orders, "LetterHead", TPaperStyle::LetterHead, " :  ", TCompanyBlock::Hidden, TColumnSetup::Plain,
       true},
      {"order", &orders, "Letter", TPaperStyle::Other, "", TCompanyBlock::Shown, TColumnSetup::None, false},
      {"delivery", &delivery, "letterhead", TPaperStyle::LetterHead, "", TCompanyBlock::Hidden, TColumnSetup::Plain,
       true},
      {"delivery", &delivery, "Blank", TPaperStyle::Blank, " :  ", TCompanyBlock::Shown, TColumnSetup::Plain, false},
      {"memo", &memo, "LetterHead", TPaperStyle::Blank, " :  ", TCompanyBlock::Shown, TColumnSetup::Plain, false},
      {"memo", &memo, "", TPaperStyle::Blank, " :  ", TCompanyBlock::Shown, TColumnSetup::Plain, false},
      {"receive", &receive, "PREPRINT", TPaperStyle::Preprint, " : ", TCompanyBlock::Hidden,
       TColumnSetup::PrePrinted, false},
      {"receive", &receive, "Custom", TPaperStyle::Blank, " : ", TCompanyBlock::Shown, TColumnSetup::Plain, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " on '" + c.paper + "'");
    const TPaperStyleRule rule = ufDocumentPaperRule(c.paper, *c.options);
    EXPECT_EQ(rule.Style, c.style);
    // Both sides are strings, so the texts are compared and not pointers.
    EXPECT_EQ(std::string(rule.Separator), c.separator);
    EXPECT_EQ(rule.CompanyBlock, c.company);
    EXPECT_EQ(rule.Setup, c.setup);
    EXPECT_EQ(rule.LetterHeadTop, c.letterHead);
  }
}

TEST(DocumentPaperOptions, FormTaxIsSubtotalLessDiscountAtTheRateRoundedToThePrintedDecimals) {
  struct Case {
    std::int64_t subtotal, discount;  // ten-thousandths
    double rate;
    int decimals;
    std::int64_t tax;
  };
  // Raw amounts count ten-thousandths, so 1000000 is 100.00. The tax is first held to four
  // decimals and then rounded to the printed ones. In the third case 100.10 at 5 % gives 5.005,
  // and the half goes up to 5.01, not to the even 5.00.
  const Case cases[] = {
      {1000000, 100000, 5, 2, 45000},  // 100.00 less 10.00 at 5 % = 4.50
      {1000000, 0, 0, 2, 0},
      {1001000, 0, 5, 2, 50100},       // 5.005 held exactly, printed 5.01
      {-1000000, 0, 5, 2, -50000},
      {33333, 0, 7.5, 4, 2500},        // 0.2499975 held as 0.2500
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.subtotal) + " at " + std::to_string(c.rate));
    const Currency tax =
        ufFormTax(Currency::FromRaw(c.subtotal), Currency::FromRaw(c.discount), c.rate, c.decimals);
    EXPECT_EQ(tax.Raw(), c.tax);
  }
}

TEST(DocumentPaperOptions, ARateReadAsMoneyKeepsFourDecimals) {
  EXPECT_EQ(ufRateAsMoney(6), 6);
  // The comparison is exact, without a tolerance. 5.123456 rounds up in the fourth decimal, and
  // 0.00005, half of the last place, becomes 0.0001 and does not drop to zero.
  EXPECT_EQ(ufRateAsMoney(5.123456), 5.1235);
  EXPECT_EQ(ufRateAsMoney(0.00005), 0.0001);
}

}  // namespace
}  // namespace norvik::test
