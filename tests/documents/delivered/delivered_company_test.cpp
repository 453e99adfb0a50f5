// The company a fresh data root starts on keeps books from its first day: its
// GL cut-off date is the first day of the fiscal year it was seeded in, so an
// invoice saved there is flagged for posting, a new journal entry takes
// today's date, and after Post To GL the account inquiry shows both.

#include <gtest/gtest.h>

#include <cmath>

#include "common/fiscal_year.h"
#include "common/program_settings.h"
#include "documents/sales_trans_document.h"
#include "engine/query/dataset/program_table.h"
#include "ledger/account_history.h"
#include "ledger/journal_entry.h"
#include "ledger/posting.h"
#include "ledger/posting_summary.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "shell/seeded_root.h"
#include "support/company_tables.h"

namespace norvik::test {
namespace {

// Adds one lookup helper to the seeded-root fixture. The test stores its own customer and item,
// saves one invoice and one journal entry, posts them, and finds each in the account inquiry by
// its journal number.
class DeliveredCompanyTest : public SeededRootTest {
 protected:
  // Journal number, debit and credit must all match on the same line, so a journal that is present
  // with another amount, or on the other side, does not count. An empty list gives false.
  static bool Shows(const std::vector<TInquiryLine>& Lines, const std::string& JourNo, Currency Debit, Currency Credit) {
    for (const TInquiryLine& line : Lines) {
      if (line.JourNo == JourNo && line.Debit == Debit && line.Credit == Credit) return true;
    }
    return false;
  }
};

TEST_F(DeliveredCompanyTest, AnInvoiceAndAJournalEntryPostAndShowInTheAccountHistory) {
  StartDataModule();
  const TProgramSettings& s = Settings();
  // Today is held without a fraction of a day, because it is compared for exact equality with the
  // cut-off date and with the journal's date below.
  const TDateTime today = std::floor(Date());
  ASSERT_EQ(s.gGLCutOffDate, ufFiscalYearStart(today, s.gFiscalYearStartingMonth))
      << "the delivered company posts from the first day of the fiscal year it was seeded in";

  // A customer and a service of its own, as the master forms would store them.
  upAddCompanyRow("CUSTOMER.DB", {{"CUST_ID", "900001"},
                                  {"CUST_NO", "C1"},
                                  {"CUST_NAME", "First Customer"},
                                  {"AcctAccountsReceivable", s.gAcctAccountsReceivable}});
  // The later amount rests on this price: two units at 40 make 80, and the receivable line is
  // expected at exactly 80.
  upAddCompanyRow("INVENTOR.DB", {{"INVENT_ID", "900001"},
                                  {"PART_NO", "SETUP"},
                                  {"PART_DESC", "Setup work"},
                                  {"PART_TYPE", "S"},
                                  {"GLCAT", "General"},
                                  {"TAX_CODE", "N"},
                                  {"UNIT_PRICE", "40"}});

  TSalesTransDocument invoice(TSalesKind::Invoice);
  ASSERT_EQ(invoice.New(), "");
  invoice.SetHeaderText("CUST_NAME", "First Customer");
  ASSERT_FALSE(invoice.SetLineText(0, "PART_NO", "SETUP").Refused);
  ASSERT_FALSE(invoice.SetLineText(0, "QTY", "2").Refused);
  // The number and the key are read while the document is open; the key finds the stored header
  // row again, before and after posting.
  const std::string invoiceNo = invoice.HeaderText(invoice.NumberField());
  const std::string invoiceKey = invoice.Key();
  ASSERT_EQ(invoice.Save(), "");
  EXPECT_EQ(ufCompanyFieldWhere("INVOHD.DB", "INVOHD_ID", invoiceKey, "POST_FLAG"), "0")
      << "saved today, after the cut-off";

  TJournalEntryService journals;
  const TJournalDates dates = TJournalDates::Current();
  const TEntryContext context = TEntryContext::Current();
  TJournalEntry entry = journals.upNewJournal(dates, context);
  EXPECT_EQ(entry.JourDate, today) << "a new journal entry is dated today";
  entry.JourType = "GE";
  entry.Note = "owner's investment";
  TEntryLine cash, equity;
  cash.AcctNo = s.gAcctCash;
  cash.Debit = Currency(250);
  equity.AcctNo = s.gAcctRetainedEarnings;
  equity.Credit = Currency(250);
  // The list copies both lines, so accounts and amounts must be set by now. The entry balances:
  // 250 debit on cash against 250 credit on equity.
  entry.Lines = {cash, equity};
  journals.upSave(entry, dates, context);

  EXPECT_EQ(ufDocumentsBeforeCutOff(s.gGLCutOffDate), 0);
  const TPostingOutcome outcome = ufPostToGeneralLedger();
  EXPECT_TRUE(outcome.Verified);
  // One posting is expected although an invoice and a journal entry were saved; that the entry
  // reached its account is checked through the cash inquiry at the end.
  EXPECT_EQ(outcome.Posted, 1);
  EXPECT_EQ(outcome.ErrorsLogged, 0);
  EXPECT_EQ(ufCompanyFieldWhere("INVOHD.DB", "INVOHD_ID", invoiceKey, "POST_FLAG"), "1");
  // Read only after posting, and trimmed so that blanks count as no number. It is the link from
  // the invoice to its ledger lines.
  const std::string invoiceJournal = Trim(ufCompanyFieldWhere("INVOHD.DB", "INVOHD_ID", invoiceKey, "JOUR_NO"));
  ASSERT_FALSE(invoiceJournal.empty());

  // The inquiry works by year and month; both documents are dated today, so today's month must
  // hold both.
  int year = 0, month = 0, day = 0;
  DecodeDate(today, year, month, day);
  const auto receivable = ufAccountInquiry(s.gAcctAccountsReceivable, year, month);
  EXPECT_TRUE(Shows(receivable, invoiceJournal, Currency(80), Currency()))
      << "invoice " << invoiceNo << " owes 80 on the receivable account";
  const auto cashLines = ufAccountInquiry(s.gAcctCash, year, month);
  EXPECT_TRUE(Shows(cashLines, entry.JourNo, Currency(250), Currency()));
}

}  // namespace
}  // namespace norvik::test
