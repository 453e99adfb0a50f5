/*
 * Prints purchase order lines with a quantity still to come, once under their order headers and
 * once sorted by part. The base class builds the columns and decides line by line what prints; the
 * derived classes supply the data, one from a header table with a linked line table, the other
 * from a joined query. A derived constructor creates its sources first, then calls BuildLines,
 * then applies criteria and order and opens the data. For each line qrpSubDetailBeforePrint
 * computes outstanding_, which decides whether the band prints and fills the last column.
 */
#include "reports/lists/unshipped_orders.h"

#include <string>
#include <vector>

#include "engine/query/dataset/program_table.h"
#include "engine/query/dataset/tessel_query.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "reporting/criteria_store.h"
#include "reporting/forms/print_launcher.h"
#include "reports/common/forms/print_rules.h"
#include "reports/lists/list_columns.h"

namespace norvik {

namespace {

// Each entry becomes its own line of the statement, so the line breaks separate the clauses. The
// conditions let through a line with a quantity but no part number; ufUnshippedQty then drops it
// at print time.
constexpr const char* kProductSQL[] = {
    "Select podt.qty, podt.qty_rece, podt.Po_No, podt.Part_Desc, podt.Part_No,",
    "pohd.Vend_Name, pohd.Po_Date, pohd.Expect_Date",
    "From podt, pohd",
    "Where ( podt.POHD_ID = pohd.POHD_ID ) and ( ( podt.Part_No <> '' ) or ( Podt.QTY <> 0 ) )",
    "and ( Podt.QTY > Podt.QTY_RECE )",
    "Order By podt.Part_No",
};

// A cell: its name, heading, field, and whether the field is the header's.
struct TOrderCell {
  const char* Name;
  const char* Caption;
  const char* Field;
  bool Header;
  int Width;
};

// Both lists hold the same six cells in a different order, and the widths add up to 716 either
// way, so the quantity columns start at the same place in both reports.
const std::vector<TOrderCell> kVendorCells = {
    {"Vend_Name", "Vendor", "VEND_NAME", true, 170},   {"Po_No", "PO No.", "PO_NO", false, 90},
    {"Po_Date", "PO Date", "PO_DATE", true, 76},       {"Expect_Date", "Expect Ship Date", "EXPECT_DATE", true, 90},
    {"Part_No", "Item", "PART_NO", false, 110},        {"Part_Desc", "Part Description", "PART_DESC", false, 180},
};
const std::vector<TOrderCell> kProductCells = {
    {"Part_No", "Item", "PART_NO", false, 110},        {"Part_Desc", "Part Description", "PART_DESC", false, 180},
    {"Vend_Name", "Vendor", "VEND_NAME", true, 170},   {"Po_No", "PO No.", "PO_NO", false, 90},
    {"Po_Date", "PO Date", "PO_DATE", true, 76},       {"Expect_Date", "Expect Ship Date", "EXPECT_DATE", true, 90},
};
constexpr int kQtyWidth = 90;

// Reads null as zero, so a line with 10 ordered and a null received quantity counts as 10
// outstanding.
double FloatOf(const TDataSet& DataSet, const char* Field) {
  const TField* field = DataSet.FieldByName(Field);
  return field->IsNull() ? 0.0 : field->AsFloat();
}

}  // namespace

// Ordered 10 and received 4 gives 6; ordered 5 and received 8 gives 0 rather than -3; a line
// without a part number gives 0 whatever its quantities. A result of zero makes the band skip the
// line.
double ufUnshippedQty(double Qty, double QtyRece, const std::string& PartNo) {
  const double outstanding = Qty - QtyRece;
  return outstanding > 0 && !PartNo.empty() ? outstanding : 0.0;
}

TUnshippedPurchaseOrderRpt::TUnshippedPurchaseOrderRpt(TComponent* AOwner, const char* Caption, const char* Title)
    : TReportForm(AOwner, Caption) {
  qrpQuickReport->Page().Orientation = poLandscape;
  qrpQuickReport->SetReportTitle(Title);
}

void TUnshippedPurchaseOrderRpt::BuildLines(TQRBand* Band, TDataSource* Header, TDataSource* Lines,
                                            bool ItemFirst) {
  // The data set is taken from the source here, so Lines must already be connected to it when
  // BuildLines is called.
  lines_ = Lines->DataSet();
  qrpSubDetail = Band;
  qrpPageHeader2 = AddBand(this, qrpQuickReport, "qrpPageHeader2", rbPageHeader, 22);
  qrpPageHeader2->Frame().DrawBottom = true;
  int left = 0;
  for (const TOrderCell& cell : ItemFirst ? kProductCells : kVendorCells) {
    const std::string name = cell.Name;
    AddLabel(this, qrpPageHeader2, "qrpLbl" + name, cell.Caption, left, 4)->SetWidth(cell.Width);
    AddDBText(this, Band, "qrpDBTxt" + name, cell.Header ? Header : Lines, cell.Field, left, 2)
        ->SetWidth(cell.Width);
    // Four units of space follow each column: the six cells bring left to 740, and the quantities
    // then start at 740, 834 and 928.
    left += cell.Width + 4;
  }
  const struct {
    const char* Name;
    const char* Caption;
    const char* Field;
  } quantities[] = {{"Qty", "Qty Ordered", "QTY"}, {"Qty_Rece", "Qty Received", "QTY_RECE"},
                    {"Qty_Unshipped", "Qty Unshipped", nullptr}};
  for (const auto& qty : quantities) {
    const std::string name = qty.Name;
    TQRLabel* heading = AddLabel(this, qrpPageHeader2, "qrpLbl" + name, qty.Caption, left, 4);
    heading->SetWidth(kQtyWidth);
    heading->SetAlignment(taRightJustify);
    // The unshipped quantity has no field, so it gets a plain label whose text comes from
    // outstanding_. The suffix "Value" keeps its name apart from the heading, which is already
    // called qrpLblQty_Unshipped.
    TQRCustomLabel* text = qty.Field ? static_cast<TQRCustomLabel*>(
                                           AddDBText(this, Band, "qrpDBTxt" + name, Lines, qty.Field, left, 2))
                                     : AddLabel(this, Band, "qrpLbl" + name + "Value", "", left, 2);
    text->SetWidth(kQtyWidth);
    text->SetAlignment(taRightJustify);
    if (qty.Field) {
      upPrintAsQty(*text, Formats());
    } else {
      text->OnPrint = [this](TComponent*, std::string& Value) { Value = ufQtyText(outstanding_, Formats()); };
    }
    left += kQtyWidth + 4;
  }
  Band->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) { qrpSubDetailBeforePrint(Sender, PrintBand); };
}

void TUnshippedPurchaseOrderRpt::qrpSubDetailBeforePrint(TQRBand* /*Sender*/, bool& PrintBand) {
  outstanding_ = ufUnshippedQty(FloatOf(*lines_, "QTY"), FloatOf(*lines_, "QTY_RECE"),
                                lines_->FieldByName("PART_NO")->AsString());
  PrintBand = outstanding_ > 0;
}

TUnshippedPurchaseOrderVendorRpt::TUnshippedPurchaseOrderVendorRpt(TComponent* AOwner)
    : TUnshippedPurchaseOrderRpt(AOwner, "UnshippedPurchaseOrderVendor", "Unshipped Purchase Orders By Vendor") {
  SetName("UnshippedPurchaseOrderVendorRpt");
  dbtblPohd = NewListTable(this, "dbtblPohd", "POHD.DB");
  dbtblPohd->SetIndexName("byVEND_NAME");
  dbsrcPohd = NewListSource(this, "dbsrcPohd", dbtblPohd);
  dbtblPodt = NewListTable(this, "dbtblPodt", "PODT.DB");
  // The line table follows the current header through POHD_ID and shows just that order's lines,
  // which is why the header table is opened first below.
  dbtblPodt->SetIndexFieldNames("POHD_ID");
  dbtblPodt->SetMasterFields("POHD_ID");
  dbtblPodt->SetMasterSource(dbsrcPohd);
  dbtblPodt->SetFilter("( Part_No <> '' ) or ( QTY <> 0 )");
  dbtblPodt->SetFiltered(true);
  dbsrcPodt = NewListSource(this, "dbsrcPodt", dbtblPodt);
  qrpQuickReport->SetDataSource(dbsrcPohd);

  upAddTitleBand("Unshipped Purchase Orders By Vendor");
  // The headers only carry their lines; nothing prints for a header itself.
  qrpDetail = AddBand(this, qrpQuickReport, "qrpDetail", rbDetail, 0);
  TQRBand* lines = AddBand(this, qrpQuickReport, "qrpSubDetail", rbSubDetail, 18);
  BuildLines(lines, dbsrcPohd, dbsrcPodt, false);
  qrpDetailLink = new TQRDetailLink(this, qrpQuickReport);
  qrpDetailLink->SetName("qrpDetailLink");
  // The link runs the lines band over dbsrcPodt for each header, and the master link on dbtblPodt
  // has already narrowed those rows to the current order.
  qrpDetailLink->SetDataSource(dbsrcPodt);
  qrpDetailLink->SetDetailBand(lines);

  upTranslate();
  upApplyOrder();
  upApplyCriteria(*dbtblPohd);
  upOpenData(*dbtblPohd);
  upOpenData(*dbtblPodt);
}

TUnshippedPurchaseOrderProductRpt::TUnshippedPurchaseOrderProductRpt(TComponent* AOwner)
    : TUnshippedPurchaseOrderRpt(AOwner, "UnshippedPurchaseOrderProduct", "Unshipped Purchase Orders By Product") {
  SetName("UnshippedPurchaseOrderProductRpt");
  dbqryPodt = new TTesselQuery(this);
  dbqryPodt->SetName("dbqryPodt");
  dbqryPodt->SetDatabaseName(kCompanyDatabase);
  for (const char* line : kProductSQL) dbqryPodt->SQL().Add(line);
  dbsrcPodt = NewListSource(this, "dbsrcPodt", dbqryPodt);
  qrpQuickReport->SetDataSource(dbsrcPodt);

  TQRBand* title = upAddTitleBand("Unshipped Purchase Orders By Product");
  upAddCriteriaLines(*title, 30);
  // Here the lines are the report's own rows, so this is a detail band, though it keeps the name
  // qrpSubDetail used in the vendor report.
  TQRBand* lines = AddBand(this, qrpQuickReport, "qrpSubDetail", rbDetail, 18);
  // One source serves as both header and lines because the joined query returns the header fields
  // in each row.
  BuildLines(lines, dbsrcPodt, dbsrcPodt, true);

  upTranslate();
  upApplyCriteria(*dbqryPodt);
  upApplyOrder(*dbqryPodt);
  upOpenData(*dbqryPodt);
}

// Called from upRegisterListReports, so both classes are registered along with the other lists.
void upRegisterUnshippedOrderReports() {
  RegisterReportClass("TUnshippedPurchaseOrderVendorRpt",
                      [](TComponent* Owner) -> TForm* { return new TUnshippedPurchaseOrderVendorRpt(Owner); });
  RegisterReportClass("TUnshippedPurchaseOrderProductRpt",
                      [](TComponent* Owner) -> TForm* { return new TUnshippedPurchaseOrderProductRpt(Owner); });
}

}  // namespace norvik
