// The yearly reports through their forms: the printed block of an item, the
// customer bands and their order, the vendor bands, the year label in the
// era formats, and the PDF.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis_lines_fixture.h"
#include "reports/analysis/forms/yearly_report_forms.h"

namespace norvik::test {
namespace {

using Texts = std::vector<std::string>;

// Each test writes sales documents through the helpers here, stores the YEAR criterion, then
// builds the form and compares its printed texts by control name. The criterion has to be stored
// before the form is constructed, because the constructor already reads it: a year that is no
// number makes the constructor itself throw.
class YearlyReportsTest : public AnalysisLinesTest {
 protected:
  // The date format is program-wide state and the era test changes it. Resetting it in the
  // destructor also covers a test that ends early on an exception, so later tests don't inherit an
  // era format.
  ~YearlyReportsTest() override { ProgramSettings().gDateFormat = dfAmerican; }

  // Writes one document with one line. UnitCost is per unit, so the line's profit is Amount less
  // Qty times UnitCost; the header's TotalCost is left unset because the item block takes its cost
  // from the line.
  void YsLine(const std::string& TranType, int Month, const std::string& PartNo, double Qty, double Amount,
              double UnitCost) {
    TDocRowSet doc;
    doc.No = "Y" + std::to_string(++documents_);
    doc.TranType = TranType;
    doc.Date = EncodeDate(2026, static_cast<unsigned short>(Month), 5);
    doc.PartyId = company_.CustomerId();
    TDocLineRow line;
    line.PartNo = PartNo;
    line.InventId = company_.ItemId(PartNo);
    line.PartDesc = PartNo + " desc";
    line.Qty = Qty;
    line.ExtPrice = Currency::FromDouble(Amount);
    line.UnitCost = UnitCost;
    doc.SubTotal = line.ExtPrice;
    doc.Lines = {line};
    rows_.Document(TDocKind::Sales, doc);
  }
  // Writes a document without lines for the customer report, which works from headers. TotalCost
  // is the cost of the whole document here, not a unit cost.
  void YsHeader(const std::string& Cust, int Month, double SubTotal, double TotalCost) {
    TDocRowSet doc;
    doc.No = "H" + std::to_string(++documents_);
    doc.Date = EncodeDate(2026, static_cast<unsigned short>(Month), 5);
    doc.PartyId = Cust;
    doc.SubTotal = Currency::FromDouble(SubTotal);
    doc.TotalCost = TotalCost;
    rows_.Document(TDocKind::Sales, doc);
  }
};

TEST_F(YearlyReportsTest, ProductBlockPrintsMonthsHalvesAndTotalsAndThePdfHoldsThem) {
  SetReportValue("YSProduct", "YEAR", "2026");
  YsLine("INVOICE", 3, fixture::kStockItem, 2, 100, 30.5);
  YsLine("INVOICE", 10, fixture::kStockItem, 1, 60, 20);
  {
    // A March document of the year before. Its 999 must stay out of the March column, which is
    // expected to hold 100.00 alone.
    TDocRowSet old;
    old.No = "OLD";
    old.Date = EncodeDate(2025, 3, 5);
    old.PartyId = company_.CustomerId();
    old.SubTotal = Currency(999);
    TDocLineRow line;
    line.PartNo = fixture::kStockItem;
    line.Qty = 1;
    line.ExtPrice = Currency(999);
    old.Lines = {line};
    rows_.Document(TDocKind::Sales, old);
  }
  TYSProductRpt report;
  const TPageModel model = Pages(report);
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtPartNo"), Texts{fixture::kStockItem});
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtMarchAmt"), Texts{"100.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtMarchQty"), Texts{"2.00"});
  // 100 less 2 x 30.5 leaves 39.00; taking the unit cost once would give 69.50.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtMarchGP"), Texts{"39.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtOctoberAmt"), Texts{"60.00"});
  // A month without rows prints an empty text, not 0.00.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtJanAmt"), Texts{""});
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtFirstHalfAmt"), Texts{"100.00"});
  // October is the only month with rows in the second half: 60 less 1 x 20 is 40.00.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtSecondHalfGP"), Texts{"40.00"});
  // The DBCalc controls sum over all printed blocks. With a single item they must equal that
  // item's own figures.
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcFirstHalfAmt"), Texts{"100.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcMarchGP"), Texts{"39.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcSecondHalfAmt"), Texts{"60.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpLblPeriod"), Texts{"Year : 2026"});
  SaveAnalysisPreviews(model, "ysproduct");
}

TEST_F(YearlyReportsTest, ThePdfHoldsTheAmountAndTheLineProfit) {
  SetReportValue("YSProduct", "YEAR", "2026");
  YsLine("INVOICE", 3, fixture::kStockItem, 2, 100, 30.5);
  TYSProductRpt report;
  Pages(report);
  const std::string text = PdfText("ysproduct.pdf");
  // The search covers the whole text of the PDF, so it proves that the figure is there but not in
  // which column it stands.
  EXPECT_NE(text.find("100.00"), std::string::npos) << text;
  EXPECT_NE(text.find("39.00"), std::string::npos) << text;
}

TEST_F(YearlyReportsTest, TheYearFollowsTheEraFormatAndABadYearStopsTheReport) {
  YsHeader(company_.CustomerId(), 1, 500, 320);
  // Both stored years mean 2026: 115 + 1911 and 38 + 1988. The labels differ, since the Taiwan
  // format prints the era year as stored while the Japan format prints the calendar year.
  const struct {
    TDateFormat Format;
    const char* Stored;
    const char* Label;
  } cases[] = {{dfTaiwan, "115", "Year : 115"}, {dfJapan, "38", "Year : 2026"}};
  for (const auto& c : cases) {
    ProgramSettings().gDateFormat = c.Format;
    SetReportValue("YSCustomer", "YEAR", c.Stored);
    TYSCustomerRpt report;
    EXPECT_EQ(report.ReportYear(), 2026) << c.Stored;
    const TPageModel model = Pages(report);
    EXPECT_EQ(PrintedTexts(model, "qrpLblPeriod"), Texts{c.Label}) << c.Stored;
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtJanAmt"), Texts{"500.00"}) << c.Stored;
  }
  // Back to a plain format, so that the failure below comes from the text "twenty" and not from an
  // era conversion.
  ProgramSettings().gDateFormat = dfAmerican;
  SetReportValue("YSCustomer", "YEAR", "twenty");
  EXPECT_ANY_THROW(TYSCustomerRpt report);
}

TEST_F(YearlyReportsTest, CustomerBandsSumPerCustomerAndFollowTheStoredIndex) {
  SetReportValue("YSCustomer", "YEAR", "2026");
  rows_.Customer("C00002", "C002", "alpha stores");
  rows_.Customer("C00003", "C003", "Beta Stores");
  YsHeader(company_.CustomerId(), 1, 500, 320);
  YsHeader(company_.CustomerId(), 7, 200, 50);
  YsHeader("C00002", 2, 10, 4);
  YsHeader("C00003", 2, 20, 5);
  YsHeader("C00009", 2, 99, 0);  // not in the customer master
  // This stored row selects the index that orders the bands. It has to be written before the form
  // is built, like the year.
  TReportRow order;
  order.FormName = "YSCustomer";
  order.CriteriaType = "Order";
  order.TableType = "TABLE";
  order.FieldName = "byCust_Name";
  order.Name = "dbtblYSCust";
  AddReportRow(order);
  TYSCustomerRpt report;
  const TPageModel model = Pages(report);
  // The order by name ignores case: a plain byte order would put the lower-case "alpha stores"
  // last.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtCustName"), (Texts{"alpha stores", "Beta Stores", "Fixture Customer"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtJanAmt"), (Texts{"", "", "500.00"}));
  // Profit comes from the header: 500 less a TotalCost of 320 is 180.00.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtJanGP"), (Texts{"", "", "180.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtJulyAmt"), (Texts{"", "", "200.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtSecondHalfGP"), (Texts{"", "", "150.00"}));
  // 10 + 20 from the two known customers. The 99 of the customer without a master row would make
  // it 129.00.
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcFebAmt"), Texts{"30.00"});
  // 500 in January plus 30 in February; the 200 of July belongs to the second half.
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcFirstHalfAmt"), Texts{"530.00"});
}

TEST_F(YearlyReportsTest, VendorBandsCountDebitMemosAndKeepAVendorWithoutAmounts) {
  SetReportValue("YPVendor", "YEAR", "2026");
  rows_.Vendor("V00002", "V002", "Quiet Vendor");
  Receiving(company_.VendorId(), "Fixture Vendor", "RECEIVE", 80);
  Receiving(company_.VendorId(), "Fixture Vendor", "DEBITMEMO", -30);
  Receiving(company_.VendorId(), "Fixture Vendor", "BEGBAL", 900);
  Receiving(company_.VendorId(), "Fixture Vendor", "AP EXPENSE", 10);
  // The only receipt of this vendor is for zero, so its band has nothing to add but must still be
  // printed.
  Receiving("V00002", "Quiet Vendor", "RECEIVE", 0);
  TYPVendorRpt report;
  const TPageModel model = Pages(report);
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtVend_Name").size(), 2U);
  // 80 less the debit memo of 30, which is stored negative and simply added. The BEGBAL of 900 and
  // the AP EXPENSE of 10 don't count.
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcMarchAmt"), Texts{"50.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcFirstHalfAmt"), Texts{"50.00"});
  SaveAnalysisPreviews(model, "ypvendor");
}

TEST_F(YearlyReportsTest, EveryYearlyReportRunsAndAYearWithoutRowsShowsNothing) {
  for (const TYearlyReportDef& def : ufYearlyReportDefs()) {
    SetReportValue(def.Key, "YEAR", "2026");
    // The form is created by class name, as the definition table lists it, so a definition whose
    // class can't be created fails here.
    std::unique_ptr<TForm> form(CreateReportForm(def.ClassName, nullptr));
    auto* report = dynamic_cast<TReportForm*>(form.get());
    // An assertion rather than an expectation, because the next line dereferences the pointer.
    ASSERT_NE(report, nullptr) << def.Key;
    EXPECT_EQ(Pages(*report).PageCount(), 0) << def.Key;
  }
}

}  // namespace
}  // namespace norvik::test
