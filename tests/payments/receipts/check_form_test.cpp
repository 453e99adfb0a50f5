// The check details dialog offscreen over a payment's check rows: the rows
// it opens with, the running total, a zero row removed on close, a missing
// check number that keeps it open, a deposited check that stays read-only,
// and Cancel going back to the checks as last saved.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "payments/forms/check_form.h"
#include "platform/ui/message_service.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

TDocRow CheckRow(Currency Amount, const std::string& Number, const std::string& Status = "Received") {
  TDocRow row;
  row.Set("BAT_ID", "B" + Number);
  row.Set("CHECK_AMT", Amount);
  row.Set("CHECK_NO", Number);
  row.Set("STATUS", Status);
  return row;
}

class CheckFormTest : public ::testing::Test {
 protected:
  CheckFormTest() { EnsureTestApplication(); }
  ~CheckFormTest() override {
    if (dialog) dialog->Free();
  }
  // The dialog over checks, opened as the caller opens it.
  TfrmCheckAR& Open(Currency PaymentCheckAmt) {
    dialog = new TfrmCheckAR(nullptr);
    dialog->Checks = &checks;
    dialog->SavedChecks = checks;
    dialog->NewRow = [] { return CheckRow(0, ""); };
    dialog->PaymentCheckAmt = PaymentCheckAmt;
    dialog->FormShow(nullptr);
    return *dialog;
  }
  bool Close() {
    bool can = true;
    dialog->FormCloseQuery(nullptr, can);
    if (can) {
      TCloseAction action = caHide;
      dialog->FormClose(nullptr, action);
    }
    return can;
  }
  std::vector<Currency> Amounts() const {
    std::vector<Currency> out;
    for (const TDocRow& row : checks) out.push_back(row.Money("CHECK_AMT"));
    return out;
  }
  std::vector<TDocRow> checks;
  TfrmCheckAR* dialog = nullptr;
  TScriptedAnswerer answers;
};

TEST_F(CheckFormTest, OpeningRowsFollowThePaymentsCheckAmount) {
  {
    SCOPED_TRACE("no check: one row of 500");
    Open(500);
    EXPECT_EQ(Amounts(), (std::vector<Currency>{500}));
    EXPECT_EQ(dialog->CheckTotal, Currency(500));
    EXPECT_EQ(dialog->lblCheckAmt->Caption(), "Total:  500.00  ");
    dialog->Free();
    dialog = nullptr;
  }
  {
    SCOPED_TRACE("one of 300 raised to 500");
    checks = {CheckRow(300, "11")};
    Open(500);
    EXPECT_EQ(Amounts(), (std::vector<Currency>{500}));
    EXPECT_EQ(dialog->CheckTotal, Currency(500));
    dialog->Free();
    dialog = nullptr;
  }
  {
    SCOPED_TRACE("one of 600 stays");
    checks = {CheckRow(600, "12")};
    Open(500);
    EXPECT_EQ(Amounts(), (std::vector<Currency>{600}));
    EXPECT_EQ(dialog->CheckTotal, Currency(600));
    dialog->Free();
    dialog = nullptr;
  }
  {
    SCOPED_TRACE("two of 100.25");
    checks = {CheckRow(Currency::FromDouble(100.25), "13"), CheckRow(Currency::FromDouble(100.25), "14")};
    Open(500);
    EXPECT_EQ(dialog->CheckTotal, Currency::FromDouble(200.50));
    EXPECT_TRUE(Close());
    EXPECT_EQ(dialog->CheckTotal, Currency::FromDouble(200.50));
  }
  EXPECT_TRUE(answers.Texts().empty());
}

TEST_F(CheckFormTest, RunningTotalZeroRowsAndAMissingNumber) {
  checks = {CheckRow(100, "21"), CheckRow(40, "22")};
  Open(140);
  dialog->upSetCell(1, "Check_Amt", "0");
  EXPECT_EQ(dialog->CheckTotal, Currency(100));
  EXPECT_EQ(dialog->lblCheckAmt->Caption(), "Total:  100.00  ");
  // A negative amount is put back.
  dialog->upSetCell(0, "Check_Amt", "-5");
  EXPECT_EQ(checks[0].Money("CHECK_AMT"), Currency(100));
  EXPECT_EQ(answers.Texts().back(), "Negative Check Amount is not allowed.");

  // A third check of 50 without a number: the dialog stays open.
  checks.push_back(CheckRow(0, ""));
  dialog->upSetCell(2, "Check_Amt", "50");
  EXPECT_TRUE(dialog->BlockClose);
  EXPECT_FALSE(Close());
  EXPECT_EQ(answers.Texts().back(), "Please enter check no.");
  EXPECT_EQ(checks.size(), 3u);

  dialog->upSetCell(2, "Check_No", "23");
  EXPECT_TRUE(Close());
  // The zero row went on close; the total is what remains.
  EXPECT_EQ(Amounts(), (std::vector<Currency>{100, 50}));
  EXPECT_EQ(dialog->CheckTotal, Currency(150));
}

TEST_F(CheckFormTest, DepositedCheckIsReadOnlyAndCancelGoesBackToTheSavedChecks) {
  checks = {CheckRow(300, "31", "Deposited"), CheckRow(200, "32")};
  Open(500);
  EXPECT_TRUE(answers.Texts().empty());  // not while showing
  dialog->SetCurrentRow(0);
  EXPECT_FALSE(dialog->RowEditable());
  EXPECT_FALSE(dialog->btnDelete->Enabled());
  EXPECT_EQ(answers.Texts().back(),
            "This check has been posted. If you want to change it, please use Check Management to revert it.");
  dialog->upSetCell(0, "Check_Amt", "10");
  EXPECT_EQ(checks[0].Money("CHECK_AMT"), Currency(300));
  dialog->btnDeleteClick(nullptr);
  EXPECT_EQ(checks.size(), 2u);

  // The second check is deleted (Yes), then Cancel (Yes) brings it back.
  dialog->SetCurrentRow(1);
  ASSERT_TRUE(dialog->RowEditable());
  answers.Answer(mrYes);
  dialog->btnDeleteClick(nullptr);
  EXPECT_EQ(Amounts(), (std::vector<Currency>{300}));
  EXPECT_EQ(dialog->CheckTotal, Currency(300));
  answers.Answer(mrYes);
  dialog->btnCancelClick(nullptr);
  EXPECT_EQ(Amounts(), (std::vector<Currency>{300, 200}));
  EXPECT_EQ(dialog->CheckTotal, Currency(500));
  EXPECT_FALSE(dialog->Modified);
}

}  // namespace
}  // namespace norvik::test
