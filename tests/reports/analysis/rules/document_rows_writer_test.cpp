// The document-rows writer of the report tests: every kind of row it writes
// lands in its table with its keys, links and values.

#include "support/document_rows_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "support/books_builder.h"
#include "support/company_tables.h"
#include "support/fixture_company.h"

namespace norvik::test {
namespace {

// company_ is declared before rows_, so the company's tables exist before the writer does and
// outlive it. The tests write through rows_ and read the tables back directly with the ufRowCount
// and ufCompanyField helpers.
class DocumentRowsWriterTest : public ::testing::Test {
 protected:
  TFixtureCompany company_;
  TDocumentRowsWriter rows_;
};

TEST_F(DocumentRowsWriterTest, EveryKindOfDocumentGetsItsHeaderAndLines) {
  const struct {
    TDocKind Kind;
    const char* Header;
    const char* Line;
    // The key name is used for both tables of a pair. The lending and borrowing tables keep the
    // key names of their ordinary counterparts, for example SOHD_ID in SOHDLB.DB.
    const char* LineHeaderKey;
  } kinds[] = {{TDocKind::Sales, "INVOHD.DB", "INVODT.DB", "INVOHD_ID"},
               {TDocKind::Purchase, "RECEHD.DB", "RECEDT.DB", "RECEHD_ID"},
               {TDocKind::SalesOrder, "SOHD.DB", "SODT.DB", "SOHD_ID"},
               {TDocKind::PurchaseOrder, "POHD.DB", "PODT.DB", "POHD_ID"},
               {TDocKind::Lend, "SOHDLB.DB", "SODTLB.DB", "SOHD_ID"},
               {TDocKind::LendReturn, "INVOHDLB.DB", "INVODTLB.DB", "INVOHD_ID"},
               {TDocKind::Borrow, "POHDLB.DB", "PODTLB.DB", "POHD_ID"},
               {TDocKind::BorrowReturn, "RECEHDLB.DB", "RECEDTLB.DB", "RECEHD_ID"}};
  for (const auto& kind : kinds) {
    // Counted before writing, so the checks look at the growth and hold whatever rows the company
    // already has.
    const int headers = ufRowCount(kind.Header);
    const int lines = ufRowCount(kind.Line);
    TDocRowSet doc;
    doc.No = "N1";
    doc.Date = EncodeDate(2026, 3, 1);
    doc.SubTotal = Currency(20);
    TDocLineRow line;
    line.PartNo = fixture::kStockItem;
    line.Qty = 2;
    line.ExtPrice = Currency(20);
    line.UnitCost = 4;
    line.CurId = fixture::kForeignCurrency;
    line.RateFr = 30;
    line.RateTo = 1;
    // Both lines are copies and start with the same Id. They can differ below only because
    // Document writes the ids it assigns back into doc.
    doc.Lines = {line, line};
    const std::string id = rows_.Document(kind.Kind, doc);
    EXPECT_EQ(ufRowCount(kind.Header), headers + 1) << kind.Header;
    EXPECT_EQ(ufRowCount(kind.Line), lines + 2) << kind.Line;
    EXPECT_NE(doc.Lines[0].Id, doc.Lines[1].Id);
    // The returned id is the header's key. Both lines have quantity 2, so it doesn't matter which
    // of them the lookup finds.
    EXPECT_EQ(ufCompanyFieldWhere(kind.Line, kind.LineHeaderKey, id, "QTY"), "2") << kind.Line;
    // The total follows SubTotal, not the lines, whose prices add up to 40.
    EXPECT_EQ(ufCompanyFieldWhere(kind.Header, kind.LineHeaderKey, id, "TOTAL"), "20") << kind.Header;
  }
}

TEST_F(DocumentRowsWriterTest, StockMovesJournalLinesBudgetsAndParties) {
  TAdjustmentRow transfer;
  transfer.TranType = "TRANSFER";
  transfer.AdjDate = EncodeDate(2026, 3, 2);
  transfer.PartNo = fixture::kStockItem;
  transfer.WhNo = fixture::kMainWarehouse;
  transfer.ToWhNo = fixture::kSecondWarehouse;
  transfer.Qty = 3;
  const std::string adj = rows_.Adjustment(transfer);
  EXPECT_EQ(ufCompanyFieldWhere("ADJUST.DB", "ADJ_ID", adj, "TO_WH_NO"), fixture::kSecondWarehouse);

  TBuildRow build;
  build.Date = EncodeDate(2026, 3, 3);
  build.PartNo = fixture::kAssemblyItem;
  build.QtyBuild = 2;
  // The required quantity is stored as given: 8 stays 8 and isn't multiplied by the 2 units built.
  build.Components = {{"", fixture::kComponentItem, 8}};
  const std::string buildId = rows_.Build(build);
  EXPECT_EQ(ufCompanyFieldWhere("BUILDDT.DB", "BUILDHD_ID", buildId, "QTY_REQ"), "8");

  // The journal line is checked by the row count alone, so the count has to be taken before the
  // line is written.
  const int journal = ufRowCount("JOURDT.DB");
  rows_.JournalLine("4100", EncodeDate(2026, 3, 4), Currency(), Currency(15));
  EXPECT_EQ(ufRowCount("JOURDT.DB"), journal + 1);
  rows_.Budget("4100", 2026, 3, Currency(500));
  EXPECT_EQ(ufCompanyFieldWhere("BUDGET.DB", "ACCT_NO", "4100", "BUDGET"), "500");

  // The trailing list sets columns that have no parameter of their own, here REGION.
  rows_.Customer("C00009", "C009", "Ninth Customer", {{"REGION", Variant("WEST")}});
  rows_.Vendor("V00009", "V009", "Ninth Vendor");
  rows_.SalesRep("S00009", "S9", "Ninth Rep", "WEST");
  EXPECT_EQ(ufCompanyField("CUSTOMER.DB", "C00009", "REGION"), "WEST");
  EXPECT_EQ(ufCompanyField("VENDOR.DB", "V00009", "VEND_NAME"), "Ninth Vendor");
  EXPECT_EQ(ufCompanyField("SALESMAN.DB", "S00009", "SALE_NAME"), "Ninth Rep");
}

}  // namespace
}  // namespace norvik::test
