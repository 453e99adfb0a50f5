// A sales document as the document form sees it, on the fixture company:
// typed values priced and totalled, saved, browsed in number order, and a
// document dated on or before the GL closing date refusing every change
// without a message.

#include "documents/sales_trans_document.h"

#include <gtest/gtest.h>

#include "common/program_settings.h"
#include "platform/core/conversions.h"
#include "support/fixture_company.h"

namespace norvik::test {
namespace {

class SalesTransDocumentTest : public ::testing::Test {
 protected:
  SalesTransDocumentTest() {
    TProgramSettings& s = ProgramSettings();
    s.gUserId = "100001";
    s.gInvoiceNo = "Sequential";
  }
  // A new invoice for the fixture customer dated Day with Qty of the stock item.
  static void Enter(TSalesTransDocument& Doc, int Day, const char* Qty) {
    ASSERT_EQ(Doc.New(), "");
    ASSERT_EQ(Doc.SetHeaderText("INVO_DATE", DateToStr(EncodeDate(2026, 3, Day), ProgramSettings().FormatSettings)),
              "");
    ASSERT_EQ(Doc.SetHeaderText("CUST_NAME", "Fixture Customer"), "");
    EXPECT_FALSE(Doc.SetLineText(0, "PART_NO", fixture::kStockItem).Refused);
    EXPECT_FALSE(Doc.SetLineText(0, "QTY", Qty).Refused);
  }
  TFixtureCompany company;
};

TEST_F(SalesTransDocumentTest, DocumentsAreEnteredBrowsedAndLockedByTheClosingDate) {
  TSalesTransDocument doc(TSalesKind::Invoice);
  Enter(doc, 10, "3");
  EXPECT_EQ(doc.LineText(0, "EXT_PRICE"), "30.00");
  EXPECT_EQ(doc.HeaderText("SUBTOTAL"), "30.00");
  EXPECT_EQ(doc.LineText(0, "QTY_ORDER"), "3.00");
  const TLineEditResult refused = doc.SetLineText(0, "QTY", "three");
  EXPECT_TRUE(refused.Refused);
  EXPECT_EQ(refused.Message, "Invalid number.");
  EXPECT_TRUE(doc.SetLineText(0, "PART_NO", "NOSUCH").NotFound);
  EXPECT_EQ(doc.LineText(0, "PART_NO"), fixture::kStockItem);
  ASSERT_EQ(doc.Save(), "");
  const std::string first = doc.HeaderText("INVO_NO");
  Enter(doc, 20, "1");
  ASSERT_EQ(doc.Save(), "");
  const std::string second = doc.HeaderText("INVO_NO");

  bool atEnd = false, atOtherEnd = false;
  ASSERT_TRUE(doc.Move(TTransMove::Prior, atEnd, atOtherEnd));
  EXPECT_EQ(doc.HeaderText("INVO_NO"), first);
  EXPECT_TRUE(atEnd);
  EXPECT_FALSE(atOtherEnd);
  EXPECT_FALSE(doc.Move(TTransMove::Prior, atEnd, atOtherEnd));
  ASSERT_TRUE(doc.Move(TTransMove::Next, atEnd, atOtherEnd));
  EXPECT_EQ(doc.HeaderText("INVO_NO"), second);
  EXPECT_TRUE(atEnd);

  // Closed through the 15th: the first is locked, the second is not.
  ProgramSettings().gGLClosingDate = EncodeDate(2026, 3, 15);
  ASSERT_TRUE(doc.LocateNumber(first));
  EXPECT_TRUE(doc.ReadOnly());
  const TLineEditResult locked = doc.SetLineText(0, "QTY", "5");
  EXPECT_TRUE(locked.Refused);
  EXPECT_EQ(locked.Message, "");
  EXPECT_EQ(doc.SetHeaderText("CHAR_AMT", "9"), "");
  doc.DeleteLine(0);
  EXPECT_EQ(doc.LineCount(), 1u);
  EXPECT_EQ(doc.LineText(0, "QTY"), "3.00");
  EXPECT_EQ(doc.HeaderText("CHAR_AMT"), "0.00");
  ASSERT_TRUE(doc.LocateNumber(second));
  EXPECT_FALSE(doc.ReadOnly());
  EXPECT_FALSE(doc.SetLineText(0, "QTY", "2").Refused);
  EXPECT_FALSE(doc.LocateNumber("NOSUCH"));
}

}  // namespace
}  // namespace norvik::test
