// The rules of the receipt, journal voucher, bank slips, government invoice
// and count sheet without their bands: captions and places chosen by
// country and pay type, the words of an amount, which journals print, the
// ten-line limit with its summary line, byte cuts that keep double-byte
// characters whole, date parts in the era year, tax marks and the count
// variance.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/code_page.h"
#include "platform/core/conversions.h"
#include "platform/core/date_time.h"
#include "reports/documents/gov_invoice_rules.h"
#include "reports/documents/slip_rules.h"

namespace norvik {
namespace {

// The raw value counts ten-thousandths of a unit, hence the factor 100: 123450 cents become raw
// 12345000, which prints as 1,234.50.
Currency SlipCents(std::int64_t Cents) { return Currency::FromRaw(Cents * 100); }

// Fixes the separators, sign pattern and decimal counts, so the expected texts do not follow the
// machine's locale.
TReportFormats SlipFormats() {
  TReportFormats formats;
  formats.Locale.ThousandSeparator = ',';
  formats.Locale.DecimalSeparator = '.';
  formats.Locale.CurrencyString.clear();
  formats.Locale.CurrencyFormat = 0;
  formats.Locale.NegCurrFormat = 0;  // (1.00)
  formats.Locale.CurrencyDecimals = 2;
  formats.CurrencyDecimals = 2;
  formats.QtyDecimals = 2;
  formats.PriceDecimals = 2;
  return formats;
}

// A translator that marks what it translated.
std::string SlipMarked(std::string_view English) { return "<" + std::string(English) + ">"; }

TEST(SlipRulesTest, TheReceiptsCaptionsFollowTheCountryAndThePayType) {
  // The missing angle brackets show that the Malaysian caption bypasses the translator. The common
  // caption goes through it, and a null translator leaves the English as it is.
  EXPECT_EQ(ufReceiptSumCaption(kCountryMalaysia, SlipMarked), "The sum of RINGGIT");
  EXPECT_EQ(ufReceiptSumCaption(0, SlipMarked), "<The sum of>");
  EXPECT_EQ(ufReceiptSumCaption(15, nullptr), "The sum of");

  struct Case {
    const char* paidType;
    const char* caption;
    int left;
  };
  // The pay type is matched exactly: both spellings of the cheque type count, but lower case or a
  // trailing space falls back to the reference caption. The left position changes with the
  // caption.
  const Case cases[] = {
      {"Cheque", "<Check No.>", 75}, {"Check", "<Check No.>", 75},         {"Cash", "<Reference No.>", 90},
      {"", "<Reference No.>", 90},   {"cheque", "<Reference No.>", 90},    {"Check ", "<Reference No.>", 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paidType);
    const TReceiptReference reference = ufReceiptReference(c.paidType, SlipMarked);
    EXPECT_EQ(reference.Caption, c.caption);
    EXPECT_EQ(reference.Left, c.left);
  }
  EXPECT_EQ(ufReceiptBeingText("Invoice 1001", SlipMarked), "<Being Payment of> Invoice 1001");
}

TEST(SlipRulesTest, TheReceiptSpellsTheAbsoluteAmountUpperCased) {
  const std::string words = ufReceiptAmountWords(SlipCents(123450), nullptr);
  EXPECT_EQ(words, UpperCaseText(ufAmountToWords(SlipCents(123450), nullptr)));
  // The two spaces after ONE are part of the expected wording, and the cents read as a fraction,
  // 50/100 for 1,234.50.
  EXPECT_NE(words.find("ONE  THOUSAND TWO HUNDRED THIRTY-FOUR"), std::string::npos) << words;
  EXPECT_NE(words.find("50/100"), std::string::npos) << words;
  EXPECT_EQ(ufReceiptAmountWords(SlipCents(-123450), nullptr), words) << "a refund reads as its amount";
}

TEST(SlipRulesTest, TheVoucherSkipsJournalsWithoutLinesAndZeroBeginningBalances) {
  struct Case {
    const char* name;
    TJournalFirstLine first;
    bool prints;
  };
  // Only two states suppress a voucher: no first line, or the exact name BEGBAL with debit and
  // credit both zero. The test is for non-zero, not positive, so a credit of minus one cent still
  // prints.
  const Case cases[] = {
      {"no lines", {false, "", Currency(), Currency()}, false},
      {"BEGBAL of zero", {true, "BEGBAL", Currency(), Currency()}, false},
      {"BEGBAL with a debit", {true, "BEGBAL", SlipCents(100), Currency()}, true},
      {"BEGBAL with a negative credit", {true, "BEGBAL", Currency(), SlipCents(-1)}, true},
      {"an ordinary journal of zero", {true, "GJ-0001", Currency(), Currency()}, true},
      {"begbal in other case", {true, "begbal", Currency(), Currency()}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(ufJournalVoucherPrints(c.first), c.prints) << c.name;
}

TEST(SlipRulesTest, ASlipAmountKeepsTheCurrencyPatternForEitherSign) {
  const TReportFormats formats = SlipFormats();
  EXPECT_EQ(ufSlipAmountText(SlipCents(123450), formats), "1,234.50");
  EXPECT_EQ(ufSlipAmountText(SlipCents(-15000), formats), "(150.00)");
  EXPECT_EQ(ufSlipAmountText(Currency(), formats), "0.00");
}

TEST(GovInvoiceRulesTest, TheDateSplitsIntoEraYearMonthAndDay) {
  const TDateTime march5 = EncodeDate(2001, 3, 5);
  struct Case {
    bool isNull;
    TDateTime date;
    TDateFormat format;
    TGovDateTexts expected;
  };
  // The Taiwan format counts years from 1911, so 2001 gives 90 and 2026 gives 115. Month and day
  // carry no leading zero. The null flag wins over a valid date, and a zero or far negative date
  // also yields three blanks.
  const Case cases[] = {
      {false, march5, dfTaiwan, {"90", "3", "5"}},
      {false, march5, dfAmerican, {"2001", "3", "5"}},
      {false, EncodeDate(2026, 12, 31), dfTaiwan, {"115", "12", "31"}},
      {true, march5, dfTaiwan, {"", "", ""}},
      {false, 0, dfTaiwan, {"", "", ""}},
      {false, -700000, dfTaiwan, {"", "", ""}},
  };
  for (const Case& c : cases) {
    const TGovDateTexts texts = ufGovInvoiceDateTexts(c.isNull, c.date, c.format);
    EXPECT_EQ(texts.Year + "/" + texts.Month + "/" + texts.Day,
              c.expected.Year + "/" + c.expected.Month + "/" + c.expected.Day);
  }
  EXPECT_EQ(ufGovDateLabelText(TPaperStyle::Blank, "90", "Year", "Year"), "90  Year");
  EXPECT_EQ(ufGovDateLabelText(TPaperStyle::Preprint, "90", "Year", "Year"), "90");
  // The two calls above pass the same word twice. Here the last two arguments differ, which shows
  // that these styles return the last one and ignore the year.
  EXPECT_EQ(ufGovDateLabelText(TPaperStyle::LetterHead, "90", "Year", "Caption"), "Caption");
  EXPECT_EQ(ufGovDateLabelText(TPaperStyle::Other, "90", "Year", "Caption"), "Caption");
}

TEST(GovInvoiceRulesTest, TwelveLinesPrintNineAndASummaryLineThatMakesUpTheSubtotal) {
  TGovInvoiceLineIn in;
  in.LineCount = 12;
  in.PartNo = "WIDGET";
  in.Description = "Widget";
  in.Qty = 4;
  in.ExtPrice = SlipCents(1000);
  in.InvoiceNo = "INV-77";
  in.Subtotal = SlipCents(12000);
  in.FirstNineAmount = SlipCents(9000);
  for (int n = 1; n <= 12; ++n) {
    SCOPED_TRACE(n);
    in.LineNo = n;
    const TGovInvoiceLine line = ufGovInvoiceLine(in, SlipMarked);
    if (n < 10) {
      EXPECT_TRUE(line.Prints);
      EXPECT_EQ(line.ItemCode, "WIDGET");
      EXPECT_EQ(line.Description, "Widget");
      EXPECT_EQ(line.Qty, 4);
      EXPECT_EQ(line.UnitPrice, 2.5);
      EXPECT_EQ(line.Amount, SlipCents(1000));
    } else if (n == 10) {
      EXPECT_TRUE(line.Prints);
      // The input still carries WIDGET and its quantity, so the blank code and the zeros show that
      // the summary line ignores them. Its two phrases are translated separately, the invoice
      // number not at all.
      EXPECT_EQ(line.ItemCode, "");
      EXPECT_EQ(line.Description, "<Other Items>(<Refer to> INV-77)");
      EXPECT_EQ(line.Qty, 0);
      EXPECT_EQ(line.UnitPrice, 0);
      EXPECT_EQ(line.Amount, SlipCents(3000)) << "subtotal less lines 1 to 9";
    } else {
      EXPECT_FALSE(line.Prints);
    }
  }
  // Exactly ten lines print all ten as they are.
  in.LineCount = 10;
  in.LineNo = 10;
  const TGovInvoiceLine tenth = ufGovInvoiceLine(in, SlipMarked);
  EXPECT_TRUE(tenth.Prints);
  EXPECT_EQ(tenth.ItemCode, "WIDGET");
  EXPECT_EQ(tenth.Amount, SlipCents(1000));
}

TEST(GovInvoiceRulesTest, ALineWithoutQuantityHasNoPriceAndDescriptionsAreCutOnCharacters) {
  TGovInvoiceLineIn in;
  in.LineNo = 1;
  in.LineCount = 1;
  in.Qty = 0;
  in.ExtPrice = SlipCents(500);
  // A zero quantity must not reach the division: the price becomes 0 and prints as blank text,
  // while the amount stays 5.00.
  EXPECT_EQ(ufGovInvoiceLine(in, nullptr).UnitPrice, 0);
  EXPECT_EQ(ufGovInvoiceLine(in, nullptr).Amount, SlipCents(500));
  EXPECT_EQ(ufPriceText(ufGovInvoiceLine(in, nullptr).UnitPrice, SlipFormats()), "");

  // The loop changes the current code page, so the one in force is kept here and put back
  // afterwards.
  const CodePageId before = CurrentCodePage();
  struct Case {
    CodePageId codePage;
    std::string description;
    std::size_t bytes;
  };
  const std::string ascii29(29, 'a');
  // The limit is 30 bytes, not characters. In Windows-1252 the two A4 bytes are separate
  // characters and may be parted; in Big5 they form one, so the cut falls back to 29. The letters
  // bc stand in their own literal because the hex escape would otherwise take them in as further
  // digits.
  const Case cases[] = {
      {kCodePageWindows1252, std::string(40, 'x'), 30},
      {kCodePageWindows1252, std::string(30, 'x'), 30},
      {kCodePageWindows1252, ascii29 + "\xA4\xA4", 30},
      {kCodePageBig5, ascii29 + "\xA4\xA4" + "bc", 29},  // the 30th byte starts a character
      {kCodePageBig5, std::string(28, 'a') + "\xA4\xA4" + "bc", 30},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(SetCurrentCodePage(c.codePage));
    in.Description = c.description;
    EXPECT_EQ(ufGovInvoiceLine(in, nullptr).Description, c.description.substr(0, c.bytes))
        << c.codePage << " " << c.description.size();
  }
  SetCurrentCodePage(before);
}

TEST(GovInvoiceRulesTest, TaxMarksTotalWordsAndTheCountVariance) {
  struct Mark {
    const char* type;
    const char* marks;  // under "1", "2", "3"
  };
  const Mark marks[] = {{" 2 ", "-X-"}, {"1", "X--"}, {"3", "--X"}, {"4", "---"}, {"", "---"}};
  for (const Mark& m : marks) {
    std::string seen;
    // Asks for each of the three boxes in turn and draws the answers: type 2 gives -X- even with
    // spaces around it, and an unknown type gives three dashes.
    for (const char* mark : {"1", "2", "3"}) seen += ufGovTaxMark(m.type, mark).empty() ? "-" : "X";
    EXPECT_EQ(seen, m.marks) << "'" << m.type << "'";
  }
  EXPECT_EQ(ufGovTotalWords(SlipCents(-15000), nullptr), ufAmountToWords(SlipCents(15000), nullptr));
  EXPECT_NE(ufGovTotalWords(SlipCents(-15000), nullptr).find("One Hundred Fifty"), std::string::npos);

  const TReportFormats formats = SlipFormats();
  // The result is the first number less the second. A shortage shows a minus sign, where a
  // negative slip amount has parentheses.
  EXPECT_EQ(ufCountVarianceText(8, 10, formats), "-2.00");
  EXPECT_EQ(ufCountVarianceText(0, 10, formats), "-10.00");
  EXPECT_EQ(ufCountVarianceText(10, 10, formats), "0.00");
  EXPECT_EQ(ufCountVarianceText(1234.5, 0, formats), "1,234.50");
}

}  // namespace
}  // namespace norvik
