// The receipt, the journal voucher and the bank slips on the fixture
// company, through their render logs: the receipt's captions by country and
// pay type and its amount in words; the voucher's pages, totals and
// signature lines on a journal's last page, the journals it leaves out and
// the Taiwanese signature lines; the slips' amount under cash or check and
// its negative form; each further record on a new page; printing by the
// launcher codes limited to the one record.

#include "reports/documents/forms/slip_forms.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "common/forms/notice_boxes.h"
#include "invoice_rows.h"
#include "platform/print/bands.h"
#include "platform/print/page_model.h"
#include "platform/print/print_controls.h"
#include "platform/print/printer_settings.h"
#include "platform/print/quick_report.h"
#include "platform/ui/message_service.h"
#include "reporting/forms/print_launcher.h"
#include "reports/documents/forms/document_forms.h"
#include "support/render_log.h"
#include "support/report_class_recorder.h"
#include "support/report_output_recorder.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

// Each test writes rows into the fixture company's tables, builds a real report form and reads
// what it printed. The Add helpers append the rows, so they must run before the form is prepared.
// Run prepares the form and keeps a copy of its page model, which the tests query by page number,
// band name and control name, counting pages from 1. The launcher test skips Run and reads the
// recorded printer output instead. Amounts are handed to the helpers in cents, so 123450 prints as
// 1,234.50.
class SlipFormsTest : public ::testing::Test {
 protected:
  // The members below are already constructed when this body runs, so the settings written here
  // come after whatever company_ sets up. Tests that need another country, language or currency
  // pattern change it in their own body, before they call Run.
  SlipFormsTest() {
    EnsureTestApplication();
    upPinDocumentLocale();
    QRPrinter().PageFraction = 1.0;
    ProgramSettings().gCompanyName = "Norvik Test Co";
  }

  // The pages of a new form of class F over every record, or over the one
  // record Id of its header table (limited as the print launcher limits it).
  template <class F>
  const TPageModel& Run(std::type_identity_t<TCTable* F::*> Header, const std::string& Id = "") {
    auto form = std::make_unique<F>(nullptr);
    if (!Id.empty()) {
      (form.get()->*Header)->SetIndexName("");
      (form.get()->*Header)->SetRange({Variant(Id)}, {Variant(Id)});
    }
    // This is EXPECT because ASSERT cannot be used in a function that returns a value. A failed
    // Prepare therefore still falls through to the copy below.
    EXPECT_TRUE(form->qrpQuickReport->Prepare());
    const TPageModel* pages = form->qrpQuickReport->PageModel();
    // A missing page model becomes an empty one, so the caller's page count check fails instead of
    // a null pointer being read. The model is copied because the form owns the original.
    pages_ = pages == nullptr ? TPageModel() : *pages;
    // Taking over the new form destroys the one from the previous run. The pages copied just above
    // do not depend on either.
    form_ = std::move(form);
    return pages_;
  }

  template <class F>
  F& Form() {
    return dynamic_cast<F&>(*form_);
  }

  // A control's left within its band on a page.
  static double LeftInBand(const TPageModel& Pages, int Page, const char* Band, const char* Control) {
    const TPrintedBand* band = Pages.Page(Page).Band(Band);
    const TPrintedControl* control = band == nullptr ? nullptr : band->Control(Control);
    EXPECT_NE(control, nullptr) << Control << " on page " << Page;
    return control == nullptr ? -1 : control->Rect.Left - band->Rect.Left;
  }

  void AddReceipt(const std::string& Id, const std::string& PaidType, const std::string& RefNo,
                  std::int64_t Amount) {
    upAppendCompanyRow("ARPHD.DB", {{"ARPHD_ID", Variant(Id)},
                                    {"CUST_ID", Variant(company_.CustomerId())},
                                    {"PAID_DATE", Variant::FromDate(EncodeDate(2026, 3, 12))},
                                    {"PAID_TYPE", Variant(PaidType)},
                                    {"REF_NO", Variant(RefNo)},
                                    {"NOTE", Variant("INV-1001")},
                                    {"PAID_AMT", Cents(Amount)}});
  }

  // A journal with Lines lines of 10.00 each side (debit and credit alternate).
  void AddJournal(const std::string& Id, const std::string& No, int Lines, std::int64_t FirstCents = 1000) {
    // The header totals are half of the sum of all lines. Sixty lines give 1000 + 1000 * 59 =
    // 60000 cents, so 300.00 on each side. A journal without lines gets zero, as the formula would
    // otherwise start from FirstCents - 1000.
    const std::int64_t total = Lines == 0 ? 0 : FirstCents + 1000 * (Lines - 1);
    upAppendCompanyRow("JOURHD.DB", {{"JourHd_Id", Variant(Id)},
                                     {"Jour_No", Variant(No)},
                                     {"Jour_Date", Variant::FromDate(EncodeDate(2026, 3, 12))},
                                     {"Jour_Type_Desc", Variant("General Journal")},
                                     {"Note", Variant("Month end")},
                                     {"Total_Debit_Amt", Cents(total / 2)},
                                     {"Total_Credit_Amt", Cents(total / 2)}});
    // Even indexes are debits to 1110 and odd ones credits to 4100, and each row fills only its
    // own amount field. The voucher test relies on this when it expects a blank credit on a debit
    // line.
    for (int i = 0; i < Lines; ++i) {
      const std::string lineId = Id.substr(0, 3) + std::to_string(100 + i);
      const std::int64_t amount = i == 0 ? FirstCents : 1000;
      upAppendCompanyRow("JOURDT.DB", {{"JourDt_Id", Variant(lineId)},
                                       {"JourHd_Id", Variant(Id)},
                                       {"Jour_No", Variant(No)},
                                       {"Acct_No", Variant(i % 2 == 0 ? "1110" : "4100")},
                                       {"Acct_Name", Variant(i % 2 == 0 ? "Cash on Hand" : "Sales")},
                                       {"Jour_Desc", Variant("Line " + std::to_string(i + 1))},
                                       {i % 2 == 0 ? "Debit_Amt" : "Credit_Amt", Cents(amount)}});
    }
  }

  // Deposits and withdrawals share this table and differ in TRAN_TYPE, D or W. IsCash, T or F,
  // picks the column for a deposit's amount. BANK_ID is fixed to the row that AddBank writes, so a
  // test that checks the bank's name or account must call both.
  void AddBankSlip(const std::string& Id, const char* Type, const char* IsCash, std::int64_t Amount) {
    upAppendCompanyRow("DEPOSIT.DB", {{"DEPOSIT_ID", Variant(Id)},
                                      {"TRAN_TYPE", Variant(Type)},
                                      {"TRAN_NO", Variant("T-" + Id)},
                                      {"DATE", Variant::FromDate(EncodeDate(2026, 3, 12))},
                                      {"BANK_ID", Variant("B00001")},
                                      {"IsCash", Variant(IsCash)},
                                      {"AMOUNT", Cents(Amount)}});
  }

  void AddBank() {
    upAppendCompanyRow("BANK.DB", {{"BANK_ID", Variant("B00001")},
                                   {"BANK_NO", Variant("B1")},
                                   {"BANK_NAME", Variant("Harbour Bank")},
                                   {"BANK_ACCT_NO", Variant("001-22-333")}});
  }

  // Members are destroyed in reverse order, so form_ goes before the fixture company whose tables
  // it was opened on. Keep company_ first.
  TFixtureCompany company_;
  TNoticeBoxes notices_;
  TScriptedAnswerer answers_;
  std::unique_ptr<TForm> form_;
  TPageModel pages_;
};

TEST_F(SlipFormsTest, AReceiptShowsItsReferenceByPayTypeItsSumCaptionByCountryAndItsAmountInWords) {
  AddReceipt("R00001", "Cheque", "CHQ-881", 123450);
  AddReceipt("R00002", "Cash", "TILL-7", 123450);
  struct Case {
    TCountry country;
    const char* sum;
  };
  // The same two receipts are printed once for each country. Only the sum caption may change, so
  // all other expectations hold in both rounds.
  for (const Case& c : {Case{0, "The sum of"}, Case{kCountryMalaysia, "The sum of RINGGIT"}}) {
    SCOPED_TRACE(c.sum);
    ProgramSettings().gCountry = c.country;
    const TPageModel& pages = Run<TReceiptRpt>(&TReceiptRpt::dbtblArphd);
    ASSERT_EQ(pages.PageCount(), 2) << "each receipt on its own page";
    EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtReceiptNo"), (std::vector<std::string>{"R00001", "R00002"}));
    EXPECT_EQ(PrintedTexts(pages, "qrpLblCheque"), (std::vector<std::string>{"Check No.", "Reference No."}));
    EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtRefNo1"), (std::vector<std::string>{"CHQ-881", "TILL-7"}));
    // The reference number starts further right on the second receipt, 90 against 75, where the
    // longer caption "Reference No." replaces "Check No.". The position has to be set per record,
    // not once per run.
    EXPECT_EQ(LeftInBand(pages, 1, "qrpPageHeader", "qrpDBTxtRefNo1"), 75);
    EXPECT_EQ(LeftInBand(pages, 2, "qrpPageHeader", "qrpDBTxtRefNo1"), 90);
    EXPECT_EQ(PrintedTexts(pages, "qrpLblSum"), (std::vector<std::string>{c.sum, c.sum}));
    const std::string words = PrintedText(pages, 1, "qrpPageHeader", "qrpLblMoneyString");
    // Only the whole amount is searched for, with the two spaces after ONE, so the currency and
    // cents wording around it is left open.
    EXPECT_NE(words.find("ONE  THOUSAND TWO HUNDRED THIRTY-FOUR"), std::string::npos) << words;
    EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader", "qrpDBTxtPaidAmt"), "1,234.50");
    EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader", "qrpLblBeing"), "Being Payment of INV-1001");
    EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader", "qrpDBTxtCustNo"), fixture::kCustomerNo);
    EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader", "qrpLblCompanyName"), "Norvik Test Co");
  }
  // No message box may have appeared in either round.
  EXPECT_TRUE(answers_.Texts().empty());
}

TEST_F(SlipFormsTest, AJournalVoucherPrintsItsTotalsAndSignaturesOnItsLastPageAndSkipsEmptyJournals) {
  // The journals are added in a different order from the one they print in. Pages follow the
  // journal number, so J00005 with BEGBAL comes first, then two pages of GJ-0001 and one of
  // GJ-0004. J00002 and J00003 print nothing, which leaves four pages.
  AddJournal("J00001", "GJ-0001", 60);
  AddJournal("J00002", "BEGBAL", 2, 0);  // a beginning balance whose first line is zero
  AddJournal("J00003", "GJ-0003", 0);    // no lines
  AddJournal("J00004", "GJ-0004", 2);
  AddJournal("J00005", "BEGBAL", 2, 500);
  const TPageModel& pages = Run<TCashReceiptJournalRpt>(&TCashReceiptJournalRpt::dbtblJourhd);
  ASSERT_EQ(pages.PageCount(), 4);
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtJour_No"),
            (std::vector<std::string>{"BEGBAL", "GJ-0001", "GJ-0001", "GJ-0004"}));
  // The printed page number restarts with each journal, so GJ-0001 shows 1 and 2 on pages 2 and 3
  // of the run.
  EXPECT_EQ(PrintedTexts(pages, "qrpLblPage"), (std::vector<std::string>{"1", "1", "2", "1"}));
  // The two-page journal: lines on both pages, totals and signature lines on page 3 only.
  EXPECT_EQ(pages.Page(2).BandCount("qrpSubDetail") + pages.Page(3).BandCount("qrpSubDetail"), 60);
  // Where the 60 lines split is left open, but the last page must carry some of them and not just
  // the totals.
  EXPECT_GT(pages.Page(3).BandCount("qrpSubDetail"), 0);
  for (const char* control : {"qrpLblTotal", "qrpDBTxtTotal_Debit_Amt", "qrpHrzApprove", "qrpHrzStaff"}) {
    EXPECT_EQ(PrintedText(pages, 2, "qrpPageFooter", control), "<none>") << control;
  }
  EXPECT_EQ(PrintedText(pages, 3, "qrpPageFooter", "qrpDBTxtTotal_Debit_Amt"), "300.00");
  EXPECT_EQ(PrintedText(pages, 3, "qrpPageFooter", "qrpDBTxtTotal_Credit_Amt"), "300.00");
  const TPrintedBand& last = *pages.Page(3).Band("qrpPageFooter");
  for (const char* line : {"qrpHrzAttach", "qrpHrzApprove", "qrpHrzAccounting", "qrpHrzConfirm", "qrpHrzCashier",
                           "qrpHrzStaff"}) {
    EXPECT_NE(last.Control(line), nullptr) << line;
  }
  EXPECT_EQ(PrintedText(pages, 3, "qrpPageFooter", "qrpLblApprove"), "Approve : ");
  // GJ-0004 has one debit and one credit line of 10.00, so its total shows that nothing carries
  // over from the 300.00 of the journal before it.
  EXPECT_EQ(PrintedText(pages, 4, "qrpPageFooter", "qrpDBTxtTotal_Debit_Amt"), "10.00");
  // Amounts of the lines: blank when zero.
  EXPECT_EQ(PrintedText(pages, 2, "qrpSubDetail", "qrpDBTxtDebit_Amt"), "10.00");
  EXPECT_EQ(PrintedText(pages, 2, "qrpSubDetail", "qrpDBTxtCredit_Amt"), "");
  // The column rules run from the titles down to the page footer.
  const TPrintedBand& titles = *pages.Page(2).Band("qrpPageHeader2");
  const TPrintedBand& footer = *pages.Page(2).Band("qrpPageFooter");
  // The rules belong to the title band but reach far below it. Both sides of the comparison are
  // page coordinates, so no band offset is subtracted here.
  for (const char* rule : {"qrpbslVrtPageHeader2", "qrpVrt3PageHeader2", "qrpbslVrt1PageHeader2"}) {
    ASSERT_NE(titles.Control(rule), nullptr) << rule;
    EXPECT_EQ(titles.Control(rule)->Rect.Bottom(), footer.Rect.Top) << rule;
  }
}

TEST_F(SlipFormsTest, TaiwaneseSignatureLinesTakeTheirOwnPlaces) {
  // A journal of two lines fits on one page, so page 1 is also its last page, the one that carries
  // the signature lines.
  AddJournal("J00004", "GJ-0004", 2);
  ProgramSettings().gLanguage = Taiwanese;
  const TPageModel& pages = Run<TCashReceiptJournalRpt>(&TCashReceiptJournalRpt::dbtblJourhd);
  const TPrintedBand& footer = *pages.Page(1).Band("qrpPageFooter");
  struct Line {
    const char* name;
    int left, width;
  };
  const Line lines[] = {{"qrpHrzAttach", 30, 50},      {"qrpHrzApprove", 37, 104}, {"qrpHrzAccounting", 197, 98},
                        {"qrpHrzConfirm", 332, 108}, {"qrpHrzCashier", 480, 105}};
  for (const Line& line : lines) {
    const TPrintedControl* printed = footer.Control(line.name);
    ASSERT_NE(printed, nullptr) << line.name;
    // Lefts are taken relative to the footer band, so the expected numbers do not depend on the
    // page margin.
    EXPECT_EQ(printed->Rect.Left - footer.Rect.Left, line.left) << line.name;
    EXPECT_EQ(printed->Rect.Width, line.width) << line.name;
  }
}

TEST_F(SlipFormsTest, ASlipPrintsItsAmountUnderCashOrCheckAndKeepsTheNegativePattern) {
  AddBank();
  // The pattern must be set before the run, because the texts are formatted while the pages are
  // prepared. With it, -15000 cents print as (150.00).
  ProgramSettings().FormatSettings.NegCurrFormat = 0;  // (1.00)
  AddBankSlip("D00001", "D", "T", 123450);
  AddBankSlip("D00002", "D", "F", -15000);
  AddBankSlip("W00001", "W", "T", 5000);
  // The header table holds all three slips, and the form itself keeps to the deposits. D00001 is
  // cash and D00002 is not, so each fills one amount control and leaves the other unprinted.
  const TPageModel& deposits = Run<TDepositRpt>(&TDepositRpt::dbtblDeposit);
  ASSERT_EQ(deposits.PageCount(), 2) << "each deposit on its own page, no withdrawal";
  EXPECT_EQ(PrintedText(deposits, 1, "qrpPageHeader", "qrpDBTxtCashAmount"), "1,234.50");
  EXPECT_EQ(PrintedText(deposits, 1, "qrpPageHeader", "qrpDBTxtCashAmountSfx"), "<none>");
  EXPECT_EQ(PrintedText(deposits, 2, "qrpPageHeader", "qrpDBTxtCashAmount"), "<none>");
  EXPECT_EQ(PrintedText(deposits, 2, "qrpPageHeader", "qrpDBTxtCashAmountSfx"), "(150.00)");
  // Both captions print on the cash slip, although only one of the two amounts does.
  EXPECT_EQ(PrintedText(deposits, 1, "qrpPageHeader", "qrpLblCashAmount"), "Cash Amount");
  EXPECT_EQ(PrintedText(deposits, 1, "qrpPageHeader", "qrpLblCashAmountSfx"), "Check Amount");
  EXPECT_EQ(PrintedText(deposits, 1, "qrpPageHeader", "qrpLblTitle"), "Deposit Slip");
  EXPECT_EQ(PrintedText(deposits, 1, "qrpPageHeader", "qrpLblDate"), "Deposit Date : ");
  EXPECT_EQ(PrintedText(deposits, 1, "qrpPageHeader", "qrpLblBank"), "Deposit Bank : ");
  EXPECT_EQ(PrintedText(deposits, 1, "qrpPageHeader", "qrpDBTxtBankName"), "Harbour Bank");
  EXPECT_EQ(PrintedText(deposits, 1, "qrpPageHeader", "qrpDBTxtBankAcctNo"), "001-22-333");
  EXPECT_EQ(PrintedTexts(deposits, "qrpDBTxtTranNo"), (std::vector<std::string>{"T-D00001", "T-D00002"}));

  // This run overwrites pages_, and deposits refers to that same object. All checks on the
  // deposits therefore have to stand above this line.
  const TPageModel& withdrawals = Run<TWithdrawalRpt>(&TWithdrawalRpt::dbtblDeposit);
  ASSERT_EQ(withdrawals.PageCount(), 1);
  EXPECT_EQ(PrintedText(withdrawals, 1, "qrpPageHeader", "qrpLblTitle"), "Withdrawal Slip");
  EXPECT_EQ(PrintedText(withdrawals, 1, "qrpPageHeader", "qrpLblBank"), "Withdraw Bank : ");
  // A withdrawal has a single amount control, whether it is cash or check.
  EXPECT_EQ(PrintedText(withdrawals, 1, "qrpPageHeader", "qrpDBTxtAmount"), "50.00");
  EXPECT_EQ(PrintedText(withdrawals, 1, "qrpPageHeader", "qrpLblAmount"), "Amount");
}

TEST_F(SlipFormsTest, TheLauncherCodesPrintTheOneRecordAndNothingWhenItIsFiltered) {
  // The forms are registered first, since the loop below reaches them only through their code
  // letters.
  upRegisterDocumentForms();
  AddBank();
  AddReceipt("R00001", "Cheque", "CHQ-881", 123450);
  AddReceipt("R00002", "Cash", "TILL-7", 500);
  AddJournal("J00001", "GJ-0001", 2);
  AddJournal("J00002", "BEGBAL", 2, 0);
  AddBankSlip("D00001", "D", "T", 123450);
  AddBankSlip("W00001", "W", "F", 5000);
  ProgramSettings().gJournalPrinter = "JournalJet";
  TTestPrinters printers;
  TReportOutputRecorder output;
  struct Case {
    char code;
    const char* id;
    const char* control;
    const char* text;  // nullptr: nothing printed
  };
  // B prints receipts, J journals, A deposits and W withdrawals. J00002 is left out as a BEGBAL
  // journal with a zero first line. W00001 under code A exists in the table but is a withdrawal,
  // so the deposit form finds no record.
  const Case cases[] = {
      {'B', "R00002", "qrpDBTxtReceiptNo", "R00002"}, {'J', "J00001", "qrpDBTxtJour_No", "GJ-0001"},
      {'J', "J00002", "", nullptr},                    {'A', "D00001", "qrpDBTxtTranNo", "T-D00001"},
      {'W', "W00001", "qrpDBTxtTranNo", "T-W00001"},  {'A', "W00001", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.code) + " " + c.id);
    // Both recorders live across the whole loop, so they are emptied before each case. Otherwise
    // an earlier printout or message would be counted again.
    output.Outputs.clear();
    answers_.Clear();
    PrintDocumentByCode(c.code, c.id);
    if (c.text == nullptr) {
      EXPECT_TRUE(output.Outputs.empty());
      // The text is compared exactly, including its two spaces before "to".
      EXPECT_EQ(answers_.Texts(), std::vector<std::string>{"There is no data  to display"});
      continue;
    }
    // ASSERT guards the Outputs[0] reads below. A failure leaves the whole test, so the remaining
    // cases do not run.
    ASSERT_EQ(output.Outputs.size(), 1u);
    EXPECT_EQ(PrintedTexts(output.Outputs[0].Pages, c.control), std::vector<std::string>{c.text});
    // Only vouchers are expected on the journal printer set above. The printer of the other
    // documents is not checked.
    if (c.code == 'J') {
      EXPECT_EQ(output.Outputs[0].PrinterName, "JournalJet");
    }
    // The PDFs are written only when the variable is set. Each code has one case that prints, so
    // no file overwrites another.
    if (const char* folder = std::getenv("NORVIK_SCREENSHOT_DIR")) {
      output.Outputs[0].WritePdf(std::string(folder) + "/slip-" + std::string(1, c.code) + ".pdf");
    }
    EXPECT_TRUE(answers_.Texts().empty());
  }
}

}  // namespace
}  // namespace norvik::test
