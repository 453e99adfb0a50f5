// Borrowing from a vendor against the fixture company: borrow 10, return 4
// through the return's take-over of the borrowing, a receiving takes the 6
// still open into stock; the borrowing is then closed, and neither the
// borrowing nor its return moves stock, the vendor's balance or the ledger.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/program_settings.h"
#include "common/text_helpers.h"
#include "documents/borrow_rules.h"
#include "engine/query/dataset/program_table.h"
#include "ledger/posting.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "support/document_rows.h"
#include "support/fixture_company.h"

namespace norvik::test {
namespace {

// Runs the borrowing rules straight on a TPurchaseStore, without forms, and checks stock, the
// vendor's balance and the source line after each save. NewDoc starts each of the three documents,
// and the return and the receiving then fill their lines from what OpenOrders lists. The key of
// the borrowing's line ties the steps together, as the later saves write their quantities back to
// that row. The list of open borrowings has to be read again after a save, since the copy in hand
// does not follow the tables.
class BorrowRulesTest : public ::testing::Test {
 protected:
  BorrowRulesTest() {
    upAllDocumentsTestSettings();
    itemId = company.ItemId(fixture::kStockItem);
    mainId = company.WarehouseId(fixture::kMainWarehouse);
    vendorId = company.VendorId();
    vendorName = ufTrimStr(ufCompanyFieldWhere("VENDOR.DB", "VEND_ID", vendorId, "VEND_NAME"));
  }

  double OnHand() { return ufStockOnHand(itemId, mainId); }
  // Uses EXPECT because an ASSERT cannot return from a function with a result, so the document
  // comes back even if a step failed. The date goes into the field that the kind's own definition
  // names, which lets one helper serve all kinds.
  TPurchaseDocument NewDoc(TPurchaseStore& Store, TPurchaseKind Kind) {
    TPurchaseDocument doc;
    EXPECT_TRUE(Store.NewDocument(Kind, doc));
    doc.Header.Set(doc.Def().DateField, Variant::FromDate(EncodeDate(2026, 3, 10)));
    EXPECT_TRUE(Store.SelectVendor(doc, vendorName));
    return doc;
  }

  TFixtureCompany company;
  std::string itemId, mainId, vendorId, vendorName;
};

TEST_F(BorrowRulesTest, BorrowTenReturnFourAndAReceivingTakesTheSixLeft) {
  TPurchaseStore store;
  const double stock0 = OnHand();
  // Kept as the field's text; the later comparisons hold only if the balance reads exactly the
  // same.
  const std::string balance0 = ufCompanyFieldWhere("VENDOR.DB", "VEND_ID", vendorId, "CURR_BAL");
  TPurchaseDocument borrowing = NewDoc(store, TPurchaseKind::Borrowing);
  TDocRow* line = nullptr;
  ASSERT_TRUE(store.NewLine(borrowing, line));
  line->Set("PART_NO", fixture::kStockItem);
  line->Set("INVENT_ID", itemId);
  line->Set("PART_TYPE", "I");
  line->Set("QTY", 10.0);
  line->Set("UNIT_PRICE", 5.0);
  line->Set("WH_NO", fixture::kMainWarehouse);
  ASSERT_TRUE(store.Save(borrowing));
  // Read after the save, then used to find this row in PODTLB.DB and to check the imported line
  // against it.
  const std::string borrowLine = borrowing.Lines[0].Text("PODT_ID");
  EXPECT_EQ(OnHand(), stock0);
  EXPECT_EQ(ufCompanyFieldWhere("VENDOR.DB", "VEND_ID", vendorId, "CURR_BAL"), balance0);

  // The return takes the borrowing's open lines; 4 go back.
  std::vector<TDocRow> open = store.OpenOrders(vendorId, true);
  ASSERT_EQ(open.size(), 1u);
  TPurchaseDocument back = NewDoc(store, TPurchaseKind::BorrowReturn);
  // Noted before the import, which copies from the borrowing, to show that the borrowing's number
  // does not replace the return's own.
  const std::string returnNo = back.Number();
  ASSERT_TRUE(upImportBorrowing(store, back, open[0]));
  ASSERT_EQ(back.Lines.size(), 1u);
  EXPECT_EQ(back.Lines[0].Text("PODT_ID"), borrowLine);
  EXPECT_EQ(back.Lines[0].Text("IMPORTED"), "BO");
  EXPECT_EQ(back.Lines[0].Number("QTY"), 10);
  EXPECT_EQ(back.Header.Text("TRAN_TYPE"), "RBORROW");
  EXPECT_EQ(back.Number(), returnNo) << "the return keeps its own number";
  // Lowers the 10 taken over to 4; the save then books these 4 as QTY_RECE on the borrowing's
  // line.
  back.Lines[0].Set("QTY", 4.0);
  ASSERT_TRUE(store.Save(back));
  EXPECT_EQ(ufCompanyFieldWhere("PODTLB.DB", "PODT_ID", borrowLine, "QTY_RECE"), "4");
  EXPECT_EQ(OnHand(), stock0);
  EXPECT_EQ(ufCompanyFieldWhere("VENDOR.DB", "VEND_ID", vendorId, "CURR_BAL"), balance0);

  // The receiving buys the rest: 6 into stock, the borrowing closed.
  open = store.OpenOrders(vendorId, true);
  // Still listed after the return, because 10 - 4 = 6 units are open.
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(store.OpenOrderLines(open[0].Text("POHD_ID"), true)[0].Number("QTY_UNRECE"), 6);
  TPurchaseDocument receiving = NewDoc(store, TPurchaseKind::Receiving);
  ASSERT_TRUE(store.ImportOrders(receiving, {open[0].Text("POHD_ID")}, true, "Imported from Borrow"));
  ASSERT_EQ(receiving.Lines.size(), 1u);
  EXPECT_EQ(receiving.Lines[0].Number("QTY"), 6);
  ASSERT_TRUE(store.Save(receiving));
  EXPECT_EQ(OnHand(), stock0 + 6);
  // 4 given back and 6 bought make up the 10 borrowed, so the borrowing drops out of the open
  // list.
  EXPECT_EQ(ufCompanyFieldWhere("PODTLB.DB", "PODT_ID", borrowLine, "QTY_INVO"), "6");
  EXPECT_TRUE(store.OpenOrders(vendorId, true).empty()) << "the borrowing is closed";
  EXPECT_TRUE(store.OpenOrders("", true).empty());

  // Only the receiving reaches the ledger.
  EXPECT_EQ(ufPostToGeneralLedger().Posted, 1);
  TCTable journals(nullptr);
  journals.SetDatabaseName("Norvikdbase");
  journals.SetTableName("JOURHD.DB");
  journals.Open();
  // Collects the code of each journal header, so the single "RC" also rules out an entry for the
  // borrowing or its return.
  std::vector<std::string> codes;
  for (journals.First(); !journals.Eof(); journals.Next()) codes.push_back(journals.FieldByName("Post_Code")->AsString());
  journals.Close();
  EXPECT_EQ(codes, std::vector<std::string>{"RC"});
}

}  // namespace
}  // namespace norvik::test
