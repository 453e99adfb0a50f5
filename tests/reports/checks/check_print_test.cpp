// The check form and the payment vouchers on the fixture company: numbers
// laid out once per payment and shown in the preview without a write; the
// payments and the bank written only when the pages went to PDF or a
// printer, all or nothing; re-prints that never lower the bank's number;
// the 16-line stub; the number dialog answered through its controls; the
// voucher of one payment through the launcher code "K".

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "../../reporting/rules/report_rows.h"
#include "../documents/forms/invoice_rows.h"
#include "common/program_settings.h"
#include "platform/print/page_model.h"
#include "platform/print/printer_settings.h"
#include "platform/print/quick_report.h"
#include "platform/ui/message_service.h"
#include "platform/ui/std_controls.h"
#include "reporting/forms/print_launcher.h"
#include "reports/checks/check_print.h"
#include "reports/checks/payment_voucher.h"
#include "support/forked_process.h"
#include "support/render_log.h"
#include "support/report_output_recorder.h"
#include "support/temp_dir.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

// How the number dialog is answered.
struct TDialogStep {
  // Done enters Text and clicks the Done button, Cancel clicks its button, and Close closes the
  // form without a button.
  enum TAction { Done, Cancel, Close } Action = Done;
  std::string Text;
};

// Holds a company whose bank B1 has 1001 as its next number and a report row that selects payments
// of that bank. The modal hook answers every number dialog from steps, so a test fills steps
// before it previews; the output then arrives in recorder and the messages in answers.
class CheckPrintTest : public ::testing::Test {
 protected:
  CheckPrintTest() {
    EnsureTestApplication();
    QRPrinter().PageFraction = 1.0;
    ProgramSettings().gCompanyName = "Norvik Test Co";
    // The settings are shared by the whole process, so a number left by an earlier test is cleared
    // here.
    ProgramSettings().gCheckNo.clear();
    upAppendCompanyRow("BANK.DB", {{"BANK_ID", Variant("BK0001")},
                                   {"BANK_NO", Variant("B1")},
                                   {"BANK_NAME", Variant("First Bank")},
                                   {"Check_No", Variant("1001")}});
    // The form takes its bank from this criterion and refuses to print without one, as
    // CriteriaWithoutABankPrintNothing shows.
    AddReportRow([] {
      TReportRow row;
      row.FormName = "PrintCheckCMZ";
      row.FieldName = "BANK_NO";
      row.Operator = "=";
      row.ParaMemo = "'B1'";
      row.FieldDes = "Equal to 'B1'";
      return row;
    }());
    // The hook captures this, so the destructor has to put the former one back before the fixture
    // is gone.
    previousHook_ = SetModalHook([this](TForm* Form) { AnswerDialog(Form); });
  }
  ~CheckPrintTest() override { SetModalHook(previousHook_); }

  void AnswerDialog(TForm* Form) {
    auto* dialog = dynamic_cast<TfrmGetBankCheckNo*>(Form);
    ASSERT_NE(dialog, nullptr);
    // Taken before the caption is overwritten below: this is the number the dialog proposed by
    // itself.
    shownNumbers.push_back(dialog->edtBCheckNo->Caption());
    // A dialog no step was planned for fails the test and is cancelled, so that the modal form
    // still ends.
    if (steps.empty()) {
      ADD_FAILURE() << "an unexpected number dialog";
      dialog->btnCancelClick(dialog->btnCancel);
      return;
    }
    // Copied, because pop_front destroys the element that front refers to.
    const TDialogStep step = steps.front();
    steps.pop_front();
    // With the folder set, the first dialog of each test is saved; the counter moves only when the
    // variable exists.
    if (const char* folder = std::getenv("NORVIK_SCREENSHOT_DIR"); folder != nullptr && screenshots_++ == 0) {
      std::filesystem::create_directories(folder);
      dialog->edtBCheckNo->SetCaption(step.Text);
      EXPECT_TRUE(SaveScreenshot(dialog->BoundsWidget()->window(), std::string(folder) + "/check-number.png"));
    }
    switch (step.Action) {
      case TDialogStep::Done:
        dialog->edtBCheckNo->SetCaption(step.Text);
        ClickControl(dialog->btnDone);
        break;
      case TDialogStep::Cancel:
        ClickControl(dialog->btnCancel);
        break;
      case TDialogStep::Close:
        dialog->Close();
        break;
    }
  }

  // A payment of the fixture vendor from bank B1 with Lines lines of 10.00.
  void AddPayment(const std::string& Id, std::int64_t AmountCents, int Lines, const std::string& Printed = "",
                  const std::string& RefNo = "") {
    // PAID_AMT is stored as given and is not derived from the lines: one test puts twelve lines of
    // 10.00 under a payment of 30.00.
    upAppendCompanyRow("APPHD.DB", {{"APPHD_ID", Variant(Id)},
                                    {"VEND_ID", Variant(company.VendorId())},
                                    {"VEND_NAME", Variant("Fixture Vendor")},
                                    {"PAY_NAME", Variant("Fixture Vendor")},
                                    {"PAID_DATE", Variant::FromDate(EncodeDate(2026, 4, 2))},
                                    {"PAID_AMT", Cents(AmountCents)},
                                    {"BANK_NO", Variant("B1")},
                                    {"PRINTED", Variant(Printed)},
                                    {"REF_NO", Variant(RefNo)}});
    for (int i = 0; i < Lines; ++i) {
      const std::string line = Id.substr(4) + (i < 10 ? "0" : "") + std::to_string(i);
      upAppendCompanyRow("RECEHD.DB", {{"RECEHD_ID", Variant("R" + line)},
                                       {"RECE_NO", Variant("RC" + line)},
                                       {"VEND_ID", Variant(company.VendorId())},
                                       {"RECE_DATE", Variant::FromDate(EncodeDate(2026, 3, 1))},
                                       {"TOTAL", Cents(1000)},
                                       {"BALANCE", Cents(0)}});
      upAppendCompanyRow("APPDT.DB", {{"APPDT_ID", Variant("D" + line)},
                                      {"APPHD_ID", Variant(Id)},
                                      {"RECEHD_ID", Variant("R" + line)},
                                      {"APPL_AMT", Cents(1000)}});
    }
  }

  // A new check form previewed through the recorder: its pages.
  const TPageModel& Preview() {
    // The form stays in the fixture after the preview, since ExportPdf writes the pages this very
    // form has laid out.
    form = std::make_unique<TPrintCheckCMZRpt>(nullptr);
    form->qrpQuickReport->Preview();
    // The result refers into recorder.Outputs and holds only as long as that output stays there. A
    // run that was cancelled or refused yields empty_, provided no earlier output is left.
    return recorder.Outputs.empty() ? empty_ : recorder.Outputs.back().Pages;
  }

  // The form's last pages written to PDF (the output that records the run);
  // the PDF's text.
  std::string ExportPdf() {
    TempDir dir;
    const std::string file = dir.file("checks.pdf");
    // The export counts as successful even when recording the run fails; such a failure shows in
    // the messages and the tables instead.
    EXPECT_TRUE(form->qrpQuickReport->ExportToPdf(file));
    // With NORVIK_SCREENSHOT_DIR set, the pages are kept there to be looked at.
    if (const char* folder = std::getenv("NORVIK_SCREENSHOT_DIR"); folder != nullptr) {
      std::filesystem::create_directories(folder);
      std::filesystem::copy_file(file, std::string(folder) + "/checks.pdf",
                                 std::filesystem::copy_options::overwrite_existing);
    }
    std::string text;
    // The pages are joined without a separator, and the text is read before dir goes out of scope
    // with the file.
    for (const std::string& page : PdfPageTexts(file)) text += page;
    return text;
  }

  // These three read what is stored in the tables, as opposed to the numbers laid out on the
  // pages.
  static std::string RefNo(const std::string& Id) { return ufCompanyField("APPHD.DB", Id, "REF_NO"); }
  static std::string Printed(const std::string& Id) { return ufCompanyField("APPHD.DB", Id, "PRINTED"); }
  static std::string BankNext() { return ufCompanyField("BANK.DB", "BK0001", "Check_No"); }

  TFixtureCompany company;
  TScriptedAnswerer answers;
  TReportOutputRecorder recorder;
  std::deque<TDialogStep> steps;
  // Grows over all previews of a test and is not reset between them, so a second run appends to
  // the numbers of the first.
  std::vector<std::string> shownNumbers;
  std::unique_ptr<TPrintCheckCMZRpt> form;

 private:
  TModalHook previousHook_;
  TPageModel empty_;
  int screenshots_ = 0;
};

TEST_F(CheckPrintTest, ThePreviewShowsTheNumbersAndOnlyThePdfWritesThem) {
  AddPayment("P00001", 123456, 1);
  AddPayment("P00002", 5000, 1);
  AddPayment("P00003", 7000, 1);
  // One answer serves the whole run: the dialog asks for the first number, and the payments after
  // it count on from there.
  steps = {{TDialogStep::Done, "1001"}};
  const TPageModel& pages = Preview();
  EXPECT_EQ(shownNumbers, std::vector<std::string>{"1001"});
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtRefNo"), (std::vector<std::string>{"1001", "1002", "1003"}));
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtPaidAmt"),
            (std::vector<std::string>{"**1,234.56**", "**50.00**", "**70.00**"}));
  EXPECT_EQ(pages.PageCount(), 3);
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{"Printing Check No 1001", "Printing Check No 1002",
                                                        "Printing Check No 1003"}));
  // The preview wrote nothing.
  for (const char* id : {"P00001", "P00002", "P00003"}) {
    EXPECT_EQ(RefNo(id), "");
    EXPECT_EQ(Printed(id), "");
  }
  EXPECT_EQ(BankNext(), "1001");

  const std::string pdf = ExportPdf();
  EXPECT_NE(pdf.find("1001"), std::string::npos);
  EXPECT_NE(pdf.find("One Thousand Two Hundred Thirty-Four and 56/100"), std::string::npos) << pdf;
  EXPECT_EQ(RefNo("P00001"), "1001");
  EXPECT_EQ(RefNo("P00002"), "1002");
  EXPECT_EQ(RefNo("P00003"), "1003");
  for (const char* id : {"P00001", "P00002", "P00003"}) EXPECT_EQ(Printed(id), "Y");
  // One past the last check of the run: 1001 + 3 checks = 1004.
  EXPECT_EQ(BankNext(), "1004");
  // The same pages written again record nothing a second time.
  ExportPdf();
  EXPECT_EQ(BankNext(), "1004");
}

TEST_F(CheckPrintTest, APrintedPaymentIsSkippedOrReprintedWithoutLoweringTheBank) {
  // Already printed as 777, which makes the form ask whether to print it again.
  AddPayment("P00001", 1000, 1, "Y", "777");
  AddPayment("P00002", 2000, 1);
  AddPayment("P00003", 3000, 1);
  AddPayment("P00004", 4000, 1);

  // No: the printed payment prints nothing; the others take 1001 to 1003.
  steps = {{TDialogStep::Done, "1001"}};
  answers.Answer(mrNo);
  const TPageModel& skipped = Preview();
  EXPECT_EQ(PrintedTexts(skipped, "qrpDBTxtRefNo"), (std::vector<std::string>{"1001", "1002", "1003"}));
  EXPECT_EQ(RefNo("P00001"), "777");

  // Yes with 900: the re-print takes 900, the others keep the run's own
  // numbers, and the bank ends past the run, not at 901.
  answers.Clear();
  // The first answer starts the run, the second gives the re-print its number. The run begins at
  // 1001 again because the earlier preview was not exported and left the bank as it was.
  steps = {{TDialogStep::Done, "1001"}, {TDialogStep::Done, "900"}};
  answers.Answer(mrYes);
  const TPageModel& again = Preview();
  // The first 1001 comes from the skipped run; the re-print's dialog proposes the payment's own
  // number, 777.
  EXPECT_EQ(shownNumbers, (std::vector<std::string>{"1001", "1001", "777"}));
  EXPECT_EQ(PrintedTexts(again, "qrpDBTxtRefNo"), (std::vector<std::string>{"900", "1001", "1002", "1003"}));
  ExportPdf();
  EXPECT_EQ(RefNo("P00001"), "900");
  EXPECT_EQ(RefNo("P00002"), "1001");
  EXPECT_EQ(RefNo("P00004"), "1003");
  EXPECT_EQ(BankNext(), "1004");
}

TEST_F(CheckPrintTest, EnteredNumberWithLeadingZerosContinuesTheBank) {
  AddPayment("P00001", 1000, 1);
  AddPayment("P00002", 2000, 1);
  AddPayment("P00003", 3000, 1);
  // The entry is taken as a number, so the zeros are gone both on the checks and in REF_NO.
  steps = {{TDialogStep::Done, "001001"}};
  EXPECT_EQ(PrintedTexts(Preview(), "qrpDBTxtRefNo"), (std::vector<std::string>{"1001", "1002", "1003"}));
  ExportPdf();
  EXPECT_EQ(RefNo("P00001"), "1001");
  EXPECT_EQ(BankNext(), "1004");
}

TEST_F(CheckPrintTest, TheStubPrintsSixteenLinesAndTheNoteOnlyBeyond) {
  // One line over the limit, against exactly sixteen in the next payment, to test both sides of
  // the boundary.
  AddPayment("P00001", 17000, 17);
  AddPayment("P00002", 16000, 16);
  steps = {{TDialogStep::Done, "1001"}};
  const TPageModel& pages = Preview();
  ASSERT_EQ(pages.PageCount(), 2);
  const std::string note = "(Only limited entries are printed here. Please see the payer for more detail.)";
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageFooter", "qrpDBTxtTooMany"), note);
  EXPECT_EQ(PrintedText(pages, 2, "qrpPageFooter", "qrpDBTxtTooMany"), "");
  // Sixteen lines from each stub: the seventeenth of the first payment is left out.
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtInvoiceNo").size(), 32u);
  // The stub's total is the check amount.
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageFooter", "qrpDBCalcAmountPaid"), "170.00");
}

TEST_F(CheckPrintTest, AStubOverTwoPagesTakesOneNumberAndOneQuestion) {
  AddPayment("P00001", 12000, 12, "Y", "500");
  AddPayment("P00002", 3000, 12);
  steps = {{TDialogStep::Done, "1001"}, {TDialogStep::Done, "501"}};
  answers.Answer(mrYes);
  // Built here and not through Preview(), because the paper has to be changed between construction
  // and preview.
  form = std::make_unique<TPrintCheckCMZRpt>(nullptr);
  // A short check page: twelve lines do not fit under the check.
  form->qrpQuickReport->Page().PaperSize = qrpsCustom;
  form->qrpQuickReport->Page().PaperHeight = 480;
  form->qrpQuickReport->Preview();
  ASSERT_EQ(recorder.Outputs.size(), 1u);
  const TPageModel& pages = recorder.Outputs.back().Pages;
  // Two payments with a stub of two pages each.
  EXPECT_EQ(pages.PageCount(), 4);
  // A check's number repeats on its second page, and the next payment continues without a gap.
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtRefNo"), (std::vector<std::string>{"501", "501", "1001", "1001"}));
  int questions = 0;
  // A match adds 1 and any other message 0.
  for (const std::string& text : answers.Texts()) questions += text.find("re-print") != std::string::npos;
  EXPECT_EQ(questions, 1);
  // One dialog for the start of the run and one for the re-print, none for the continuation pages.
  EXPECT_EQ(shownNumbers.size(), 2u);
  ExportPdf();
  EXPECT_EQ(RefNo("P00001"), "501");
  EXPECT_EQ(RefNo("P00002"), "1001");
  // The run used 1001 alone; the re-print's 501 does not move the bank's number.
  EXPECT_EQ(BankNext(), "1002");
}

TEST_F(CheckPrintTest, AFailureOrAnotherWorkstationsRunWritesNothing) {
  AddPayment("P00001", 1000, 1);
  AddPayment("P00002", 2000, 1);
  steps = {{TDialogStep::Done, "1001"}};
  Preview();
  // A write that fails half-way through the run.
  int writes = 0;
  form->RecordEnv.BeforeWrite = [&writes](const std::string&) {
    // Two writes go through before the third throws, so the empty REF_NO and the unchanged bank
    // below prove that the earlier writes were undone.
    if (++writes == 3) throw std::runtime_error("disk full");
  };
  ExportPdf();
  EXPECT_EQ(answers.Texts().back(), "disk full");
  EXPECT_EQ(RefNo("P00001"), "");
  EXPECT_EQ(BankNext(), "1001");

  // Another workstation prints checks of this bank meanwhile.
  form->RecordEnv.BeforeWrite = nullptr;
  // A separate process with its own table moves the bank to 1003, as if it had used 1001 and 1002,
  // the very numbers on the pages still held by form.
  ForkedProcess other([](StepChannel& Channel) {
    TCTable bank(nullptr);
    upOpenCompanyTable(bank, "BANK.DB");
    bank.First();
    bank.Edit();
    bank.FieldByName("Check_No")->SetAsString("1003");
    bank.Post();
    Channel.Send("printed");
  });
  // Waiting for the message makes sure the other process has posted before the export starts.
  EXPECT_EQ(other.Receive(), "printed");
  EXPECT_EQ(other.Wait(), 0);
  ExportPdf();
  EXPECT_EQ(answers.Texts().back(), kCheckNumbersUsedMessage);
  EXPECT_EQ(RefNo("P00001"), "");
  EXPECT_EQ(RefNo("P00002"), "");
  // The refused run leaves the other workstation's number in place.
  EXPECT_EQ(BankNext(), "1003");
}

TEST_F(CheckPrintTest, TheDialogRefusesWhatIsNoNumberAndClosingCancels) {
  AddPayment("P00001", 1000, 1);
  struct Case {
    std::vector<TDialogStep> steps;
    std::vector<std::string> messages;
  };
  const std::string invalid = kInvalidCheckNumberMessage;
  const std::string cancelled = "Printing is cancelled by the User and exits";
  const std::vector<Case> cases = {
      // Letters, then ten digits: the message, and the dialog stays until Cancel.
      {{{TDialogStep::Done, "abc"}}, {invalid, cancelled}},
      {{{TDialogStep::Done, "1234567890"}}, {invalid, cancelled}},
      {{{TDialogStep::Close, ""}}, {cancelled}},
      {{{TDialogStep::Cancel, ""}}, {cancelled}},
  };
  for (const Case& c : cases) {
    // Messages, outputs and steps are reset so that each case is judged by its own run.
    answers.Clear();
    recorder.Outputs.clear();
    ProgramSettings().gCheckNo = "4242";  // an earlier run's number is never reused
    steps.assign(c.steps.begin(), c.steps.end());
    // A refused entry leaves the dialog open: the hook comes back only once,
    // so the test closes it through Cancel on the same showing.
    form = std::make_unique<TPrintCheckCMZRpt>(nullptr);
    // Replaces the fixture's hook for one preview. A refused entry leaves ModalResult at mrNone,
    // which tells the hook to click Cancel; that is why the refused cases expect the invalid
    // message followed by the cancelled one.
    const TModalHook previous = SetModalHook([this](TForm* Form) {
      AnswerDialog(Form);
      if (auto* dialog = dynamic_cast<TfrmGetBankCheckNo*>(Form); dialog->ModalResult() == mrNone) {
        ClickControl(dialog->btnCancel);
      }
    });
    form->qrpQuickReport->Preview();
    // Put back within the loop, so that the next case again saves the fixture's hook and not a
    // lambda of this one.
    SetModalHook(previous);
    EXPECT_TRUE(recorder.Outputs.empty());
    EXPECT_EQ(answers.Texts(), c.messages);
    EXPECT_EQ(ProgramSettings().gCheckNo, "");
  }
  EXPECT_EQ(RefNo("P00001"), "");
}

TEST_F(CheckPrintTest, CriteriaWithoutABankPrintNothing) {
  {
    // Each pass deletes the row it finds until no criterion of the form is left. The inner block
    // ends the table's life before the form reads the criteria.
    TCTable rows(nullptr);
    upOpenCompanyTable(rows, kReportTable);
    while (rows.Locate("RscFormName", Variant("PrintCheckCMZ"), {})) rows.Delete();
  }
  AddPayment("P00001", 1000, 1);
  // No steps are set: a number dialog would fail the test in AnswerDialog, so the refusal has to
  // come before it.
  Preview();
  EXPECT_TRUE(recorder.Outputs.empty());
  EXPECT_EQ(answers.Texts(),
            std::vector<std::string>{"No Bank No. selection criterion  -->  No Action Taken !! "});
}

TEST_F(CheckPrintTest, TheVoucherOfOnePaymentThroughTheLauncher) {
  // The launcher knows the code "K" only after the check forms are registered.
  upRegisterCheckForms();
  AddPayment("P00001", 2000, 2, "Y", "1234");
  AddPayment("P00002", 5000, 1);
  PrintDocumentByCode('K', "P00001");
  ASSERT_EQ(recorder.Outputs.size(), 1u);
  const TPageModel& pages = recorder.Outputs[0].Pages;
  // Only the receipts of P00001 appear, although P00002 also has a line in the same tables.
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtInvoiceNo"), (std::vector<std::string>{"RC0100", "RC0101"}));
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtAmountPaid"), (std::vector<std::string>{"10.00", "10.00"}));
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageFooter", "qrpDBCalcAmountPaid"), "20.00");
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageFooter", "qrpDBTxtRefNo"), "1234");
  // The voucher puts a whole amount in words without a cents part and keeps two spaces ahead of
  // the closing stars.
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader2", "qrpLblPaidAmount"), "***Twenty  ***");
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader2", "qrpLblComanyName"), "Norvik Test Co");
}

}  // namespace
}  // namespace norvik::test
