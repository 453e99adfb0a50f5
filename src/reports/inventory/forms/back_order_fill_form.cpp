/*
 * Lays out the back-order report and loads its work table from the computed rows. The constructor
 * builds an item header, a line band and a footer, tied together by a group on the item number.
 * Fill then flattens the nested result into one record per back order, repeating the item's totals
 * on each. The field names in the table definition, the columns and Fill must agree, since they
 * are matched as text.
 */
#include "reports/inventory/forms/back_order_fill_form.h"

#include "engine/query/dataset/program_table.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/quick_report.h"

namespace norvik {

namespace {

// The 40 and 30 character sizes are the lengths to which Fill cuts the description and the
// customer name.
const TWorkTableDef& BackOrderDef() {
  static const TWorkTableDef def{{{"PART_NO", ftString, 16},
                                  {"INVENT_ID", ftString, 6},
                                  {"PART_DESC", ftString, 40},
                                  {"SO_NO", ftString, 10},
                                  {"Cust_Name", ftString, 30},
                                  {"So_Date", ftDate},
                                  {"Expect_Date", ftDate},
                                  {"BO_Qty", ftFloat},
                                  {"Available", ftFloat},
                                  {"On_Hand", ftFloat},
                                  {"On_Order", ftFloat},
                                  {"Final_Available", ftFloat}},
                                 {}};
  return def;
}

// Date 0 stands for null here, so an empty Variant is stored instead of a real date.
Variant ufDateOrNull(TDateTime Date) { return Date != 0 ? Variant::FromDate(Date) : Variant(); }

}  // namespace

TBackOrderFillReportRpt::TBackOrderFillReportRpt(TComponent* AOwner)
    : TInventoryWorkReportForm(AOwner, "BackOrderFillReport", "Back Order Fill Report", "dbtblTemp", "dbsrcTemp",
                               BackOrderDef()) {
  upNoPeriod();
  const std::vector<TInventoryColumn> item = {
      ufInvText("ItemNo", "Item No.", "PART_NO", 120), ufInvText("Description", "Description", "PART_DESC", 328),
      ufInvValue("OnHand", "On Hand", "On_Hand", TValueFormat::Quantity, 140),
      ufInvValue("OnOrder", "Total On Back Orders", "On_Order", TValueFormat::Quantity, 180)};
  const std::vector<int> itemLefts = ufColumnLefts(ufWidths(item));
  // The item widths 120 + 328 + 140 + 180 and the line widths below both add up to 768, so the two
  // rows end at the same edge. Change one set and the other must follow.
  const int right = itemLefts.back();
  const std::vector<TInventoryColumn> line = {
      ufInvText("SONo", "SO No.", "SO_NO", 100), ufInvText("Customer", "Customer", "Cust_Name", 228),
      ufInvText("SODate", "SO Date", "So_Date", 100), ufInvText("ReqDate", "Req Date", "Expect_Date", 100),
      ufInvValue("OrderQty", "B.O. Qty", "BO_Qty", TValueFormat::Quantity, 120),
      ufInvValue("AvailbQty", "Available", "Available", TValueFormat::Quantity, 120)};
  const std::vector<int> lefts = ufColumnLefts(ufWidths(line));
  std::tie(qrpGroupHeader, qrpSubdetail) = upAddItemLineBands(item, itemLefts, line, lefts, right);
  qrpGroupFooter = upAddLineBand("qrpGroupFooter", rbGroupFooter, right);
  // The label sits under "B.O. Qty" and the figure under "Available", so the item's last running
  // balance is repeated beneath its column.
  upAddLabelCell(qrpGroupFooter, "qrpLblTotal", "Total", lefts[4], line[4].Width, true);
  upAddKeptCell(qrpGroupFooter, "qrpDBTxtFinalAvailable", "Final_Available", TValueFormat::Quantity, lefts[5],
                line[5].Width);
  // The footer cell prints a kept value, taken as the item's header prints. The item's first
  // record will do for this, because Final_Available is the same on all its records.
  qrpGroupHeader->BeforePrint = [this](TQRBand*, bool&) { upKeepValues(); };
  // The group breaks when PART_NO changes, so the records must arrive sorted by it, as
  // ufBackOrderFill leaves them.
  qrpGroup = upAddGroup("PART_NO", qrpGroupHeader, qrpGroupFooter);
  upAddPageFooter(right);
  upTranslate();
}

// The criteria text is applied to the finished rows, so it can name row fields such as BO_Qty that
// are calculated and not stored.
void TBackOrderFillReportRpt::Fill() {
  for (const TBackOrderItem& item : ufBackOrderFill(ufBackOrderRows(), ufCriteriaText())) {
    for (const TBackOrderRow& r : item.Rows) {
      upAppendRow({{"PART_NO", Variant(r.PartNo)},
                   {"INVENT_ID", Variant(r.InventId)},
                   {"PART_DESC", Variant(ufInvCut(r.PartDesc, 40))},
                   {"SO_NO", Variant(r.SoNo)},
                   {"Cust_Name", Variant(ufInvCut(r.CustName, 30))},
                   {"So_Date", ufDateOrNull(r.SoDate)},
                   {"Expect_Date", ufDateOrNull(r.ExpectDate)},
                   {"BO_Qty", Variant(r.BoQty)},
                   {"Available", Variant(r.Available)},
                   {"On_Hand", Variant(item.OnHand)},
                   {"On_Order", Variant(item.OnOrder)},
                   {"Final_Available", Variant(item.FinalAvailable)}});
    }
  }
}

}  // namespace norvik
