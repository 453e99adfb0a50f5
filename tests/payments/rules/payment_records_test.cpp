/*
 * Checks when a payment's POST_FLAG moves as its row is saved. A new row dated from the cut-off on
 * gets 0, and a stored 1 becomes 2 if a posting field of its side differs; earlier dates and other
 * edits leave the flag alone. The first test varies the edit and the dates, the second the field
 * and the side.
 */
#include "payments/payment_records.h"

#include <gtest/gtest.h>

#include <string>

namespace norvik {
namespace {

TEST(PaymentRecordsTest, PostingFlagMovesForNewOrChangedRowsDatedFromTheCutOff) {
  const TDateTime cutOff = EncodeDate(2026, 1, 1);
  enum class TEdit { New, Changed, Unchanged };
  // The cut-off day itself counts as reached: the day before leaves 1 on a changed row, the day
  // itself gives 2.
  struct TCase {
    TEdit Edit;
    TDateTime Date;
    TDateTime CutOff;
    const char* Expected;
  } cases[] = {
      {TEdit::New, cutOff - 1, cutOff, ""},        {TEdit::New, cutOff, cutOff, "0"},
      {TEdit::New, cutOff + 40, cutOff, "0"},      {TEdit::Changed, cutOff - 1, cutOff, "1"},
      {TEdit::Changed, cutOff, cutOff, "2"},       {TEdit::Changed, cutOff + 40, cutOff, "2"},
      {TEdit::Unchanged, cutOff - 1, cutOff, "1"}, {TEdit::Unchanged, cutOff, cutOff, "1"},
      {TEdit::Unchanged, cutOff + 40, cutOff, "1"},
      // A blank cut-off stands for 30 December 2099.
      {TEdit::New, cutOff + 40, 0, ""},            {TEdit::Changed, cutOff + 40, 0, "1"},
      {TEdit::Changed, kBlankCutOffDay, 0, "2"},   {TEdit::New, kBlankCutOffDay, 0, "0"},
  };
  const TPaymentSideDef& receipts = ufPaymentSide(TPaymentSide::Receivable);
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.Edit)) + " on day " + std::to_string(c.Date) + ", cut-off " +
                 std::to_string(c.CutOff));
    TDocRow stored;
    stored.Set("POST_FLAG", "1");
    stored.Set("PAID_AMT", Currency(100));
    stored.Set("NOTE", "old");
    TDocRow row = stored;
    row.Set("NOTE", "a note counts for nothing");
    if (c.Edit == TEdit::Changed) row.Set("PAID_AMT", Currency(90));
    // A new row has no stored row to compare with, so null is passed below and the flag starts
    // empty.
    if (c.Edit == TEdit::New) row.Set("POST_FLAG", "");
    EXPECT_EQ(ufPaymentPostFlag(c.Edit == TEdit::New ? nullptr : &stored, row, receipts.PostingFields, c.Date,
                                c.CutOff),
              c.Expected);
  }
}

TEST(PaymentRecordsTest, EachSideNamesItsOwnPostingFields) {
  const TDateTime date = EncodeDate(2026, 3, 1), cutOff = EncodeDate(2026, 1, 1);
  struct TCase {
    TPaymentSide Side;
    const char* Field;
    const char* Expected;
  } cases[] = {
      {TPaymentSide::Receivable, "CASH_AMT", "2"},  {TPaymentSide::Receivable, "CHECK_AMT", "2"},
      {TPaymentSide::Receivable, "ADJ_AMT", "2"},   {TPaymentSide::Receivable, "BANK_NO", "1"},
      {TPaymentSide::Receivable, "APPLIED", "1"},   {TPaymentSide::Payable, "BANK_NO", "2"},
      {TPaymentSide::Payable, "PAID_AMT", "2"},     {TPaymentSide::Payable, "REF_NO", "1"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Field);
    TDocRow stored;
    // BANK_NO counts on the payable side only. The date lies after the cut-off, so the field alone
    // decides between 1 and 2.
    stored.Set("POST_FLAG", "1");
    stored.Set(c.Field, "A");
    TDocRow row = stored;
    row.Set(c.Field, "B");
    EXPECT_EQ(ufPaymentPostFlag(&stored, row, ufPaymentSide(c.Side).PostingFields, date, cutOff), c.Expected);
  }
}

}  // namespace
}  // namespace norvik
