// What a finished posting run tells: the documents it posted, the errors it
// logged, and the documents it passed by because they lie before the GL
// cut-off date (they carry no posting flag, so nothing else would say so).

#include <gtest/gtest.h>

#include "ledger/posting_summary.h"
#include "posting_fixture.h"

namespace norvik::test {
namespace {

class PostingSummaryTest : public PostingTest {};

TEST_F(PostingSummaryTest, OnlyUnflaggedPostedKindsBeforeTheCutOffAreCounted) {
  const TDateTime cutOff = Day();
  struct Case {
    TDocSpec Doc;
    const char* Flag;
    int DaysFromCutOff;
    bool Counted;
  };
  const Case cases[] = {
      {{"INVOICE", "I-OLD", "10", "0", "10"}, "", -1, true},
      {{"CREDITMEMO", "C-OLD", "-5", "0", "-5"}, "", -30, true},
      {{"RECEIVE", "R-OLD", "7", "0", "7"}, "", -1, true},
      {{"DEBITMEMO", "D-OLD", "-7", "0", "-7"}, "", -2, true},
      {{"AP EXPENSE", "B-OLD", "9", "0", "9"}, "", -3, true},
      {{"INVOICE", "I-ONDAY", "10", "0", "10"}, "", 0, false},     // on the cut-off: it posts
      {{"INVOICE", "I-FLAGGED", "10", "0", "10"}, "0", -1, false}, // flagged: the run takes it
      {{"INVOICE", "I-POSTED", "10", "0", "10"}, "1", -1, false},
      {{"BEGBAL", "OPENING", "10", "0", "10"}, "", -1, false},     // never posted, whatever its date
  };
  int expected = 0;
  for (const Case& c : cases) {
    const std::string key = AddDocument(c.Doc, {});
    const bool purchase = std::string(c.Doc.TranType) == "RECEIVE" || std::string(c.Doc.TranType) == "DEBITMEMO" ||
                          std::string(c.Doc.TranType) == "AP EXPENSE";
    const char* table = purchase ? "RECEHD.DB" : "INVOHD.DB";
    const char* keyField = purchase ? "RECEHD_ID" : "INVOHD_ID";
    Change(table, keyField, key, S("POST_FLAG", c.Flag));
    Change(table, keyField, key, D(purchase ? "RECE_DATE" : "INVO_DATE", cutOff + c.DaysFromCutOff));
    if (c.Counted) ++expected;
  }
  EXPECT_EQ(ufDocumentsBeforeCutOff(cutOff), expected);
  EXPECT_EQ(ufDocumentsBeforeCutOff(cutOff - 100), 0);
}

TEST_F(PostingSummaryTest, TheTextSaysWhatTheRunDidAndWhereTheCutOffIsMoved) {
  TPostingSummary summary;
  summary.Outcome.Posted = 3;
  summary.Outcome.ErrorsLogged = 2;
  EXPECT_EQ(ufPostingSummaryText(summary), "Posting is finished.\nDocuments posted: 3\nErrors logged: 2");
  summary.BeforeCutOff = 4;
  summary.CutOffText = "01/01/2026";
  const std::string text = ufPostingSummaryText(summary);
  EXPECT_EQ(text.rfind("Posting is finished.\nDocuments posted: 3\nErrors logged: 2\n\n", 0), 0u) << text;
  EXPECT_NE(text.find("dated before the GL cut-off date 01/01/2026: 4"), std::string::npos) << text;
  EXPECT_NE(text.find("Close Fiscal Year"), std::string::npos) << text;
  // Every word goes through the dictionary.
  const std::string marked = ufPostingSummaryText(summary, [](const std::string& English) { return "<" + English + ">"; });
  EXPECT_EQ(marked.rfind("<Posting is finished.>\n<Documents posted:> 3", 0), 0u) << marked;
}

TEST_F(PostingSummaryTest, ARunCountsTheErrorsItLogged) {
  AddDocument({"INVOICE", "I-1", "10", "0", "10"}, {{"WIDGET", 1, "10"}});
  const TPostingOutcome clean = Post();
  EXPECT_EQ(clean.Posted, 1);
  EXPECT_EQ(clean.ErrorsLogged, 0);
  EXPECT_FALSE(clean.Errors);
  ProgramSettings().gAcctCash = "";
  const TPostingOutcome refused = Post();
  EXPECT_FALSE(refused.Verified);
  EXPECT_GE(refused.ErrorsLogged, 1);
}

}  // namespace
}  // namespace norvik::test
