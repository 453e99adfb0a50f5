/*
 * Builds two kinds of printed form. The bill of material loads computed assemblies into a work
 * table and prints them as groups with a cost footer. The build document reads live tables
 * instead: a filtered header drives the report, its lines follow the header, and the item and
 * warehouse tables follow the current line and header. Pick list and bin ticket share that one
 * constructor, which chooses captions and filter by kind. The tables are opened last, once links,
 * bands and print handlers are in place.
 */
#include "reports/inventory/forms/build_documents_forms.h"

#include "engine/query/dataset/program_table.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"

namespace norvik {

namespace {

// Qty is a string column because it takes the query field's own text, not a number to be formatted
// again.
const TWorkTableDef& BillOfMaterialDef() {
  static const TWorkTableDef def{{{"InvtPart_No", ftString, 16},
                                  {"Part_Desc", ftString, 60},
                                  {"AsmPart_No", ftString, 16},
                                  {"COMP_DESC", ftString, 60},
                                  {"Qty", ftString, 20},
                                  {"UNIT_COST", ftFloat},
                                  {"TOTAL_COST", ftCurrency}},
                                 {}};
  return def;
}

// A table of the build document over its data source, owned by the form.
TCTable* ufAddBuildTable(TComponent* Owner, const char* Name, const char* TableName, const char* SourceName,
                         TDataSource*& Source) {
  // The table comes back as the result and its data source through the reference parameter. The
  // table is left closed, so that the caller can still set its filter, index and master link.
  auto* table = new TCTable(Owner);
  table->SetName(Name);
  table->SetDatabaseName("Norvikdbase");
  table->SetTableName(TableName);
  Source = new TDataSource(Owner);
  Source->SetName(SourceName);
  Source->SetDataSet(table);
  return table;
}

}  // namespace

// ---- Bill of Material -----------------------------------------------------------------------

TBillOfMaterialReportRpt::TBillOfMaterialReportRpt(TComponent* AOwner)
    : TInventoryWorkReportForm(AOwner, "BillOfMaterialReport", "Bill Of Material", "dbtblBillofMaterial",
                               "dbsrcBillofMaterial", BillOfMaterialDef()) {
  upNoPeriod();
  GenerationSteps.ApplyColumnLayout = false;
  const std::vector<TInventoryColumn> assembly = {ufInvText("AssemblyItem", "Assembly Item", "InvtPart_No", 150),
                                                  ufInvText("Description", "Description", "Part_Desc", 618)};
  // Both column sets add up to 768 (150 + 618 and 150 + 348 + 120 + 150), which keeps the item
  // row, the lines and the footer equally wide.
  const std::vector<int> asmLefts = ufColumnLefts(ufWidths(assembly));
  const int right = asmLefts.back();
  const std::vector<TInventoryColumn> line = {
      ufInvText("PartNo", "Part No", "AsmPart_No", 150), ufInvText("PartDesc", "Part Description", "COMP_DESC", 348),
      ufInvText("QtyRequired", "Qty Required", "Qty", 120),
      ufInvValue("AverageCost", "Average Cost", "UNIT_COST", TValueFormat::UnitPrice, 150)};
  const std::vector<int> lefts = ufColumnLefts(ufWidths(line));
  std::tie(qrpGroupHeader, qrpSubdetail) = upAddItemLineBands(assembly, asmLefts, line, lefts, right);
  qrpGroupFooter = upAddLineBand("qrpGroupFooter", rbGroupFooter, right);
  upAddItemMarkCell(qrpGroupFooter, "qrpDBTxtItemNoSfx", dbsrcWork, "InvtPart_No", lefts[0], line[0].Width);
  upAddLabelCell(qrpGroupFooter, "qrpLblTotalCost", "Total Cost", lefts[2], line[2].Width, true);
  upAddKeptCell(qrpGroupFooter, "qrpDBCalcActualCostSfx2", "TOTAL_COST", TValueFormat::Currency, lefts[3],
                line[3].Width);
  // The total in the footer is a kept value, taken when the assembly's header prints. Fill writes
  // the same TOTAL_COST on each of the assembly's records, so the first one already holds the full
  // sum.
  qrpGroupHeader->BeforePrint = [this](TQRBand*, bool&) { upKeepValues(); };
  // Relies on the records of one assembly being adjacent, which the order of the query provides.
  qrpGroup = upAddGroup("InvtPart_No", qrpGroupHeader, qrpGroupFooter);
  upAddPageFooter(right);
  upTranslate();
}

void TBillOfMaterialReportRpt::Fill() {
  // The form's caption is the key under which the report's criteria are found, so changing the
  // caption also changes which criteria apply.
  for (const TBillAssembly& a : ufBillOfMaterial(Caption())) {
    for (const TBillComponent& c : a.Components) {
      // An assembly's data is repeated for each component.
      upAppendRow({{"InvtPart_No", Variant(a.PartNo)},
                   {"Part_Desc", Variant(ufInvCut(a.PartDesc, 60))},
                   {"AsmPart_No", Variant(c.PartNo)},
                   {"COMP_DESC", Variant(ufInvCut(c.PartDesc, 60))},
                   {"Qty", Variant(c.QtyText)},
                   {"UNIT_COST", c.Found ? Variant(c.UnitCost) : Variant()},
                   {"TOTAL_COST", Variant(a.TotalCost)}});
    }
  }
}

// ---- Build documents ------------------------------------------------------------------------

TBuildDocumentRpt::TBuildDocumentRpt(TComponent* AOwner, TBuildDocumentKind Kind)
    : TAnalysisReportForm(AOwner, Kind == TBuildDocumentKind::PickList ? "PickList" : "BinTicket",
                          Kind == TBuildDocumentKind::PickList ? "Pick List" : "Bin Ticket", "qrpLblReportTitle") {
  const bool pick = Kind == TBuildDocumentKind::PickList;
  GenerationSteps.ReadPeriod = false;
  GenerationSteps.ApplyColumnLayout = false;
  qrpLblPeriod->SetVisible(false);

  dbtblBuildHD = ufAddBuildTable(this, "dbtblBuildHD", "BuildHD.DB", "dbsrcBuildHD", dbsrcBuildHD);
  // Keeps builds or unbuilds only, according to the kind. The report runs over this table, so the
  // filter decides which documents print.
  dbtblBuildHD->SetFilter(ufBuildDocumentFilter(Kind));
  dbtblBuildHD->SetFiltered(true);
  dbtblBuildDT = ufAddBuildTable(this, "dbtblBuildDT", "BuildDT.DB", pick ? "dbsrcBuildDT" : "dbsrcBuilddt",
                                 dbsrcBuildDT);
  // The link narrows the lines to those of the current header, matched on BUILDHD_ID through the
  // index of the same name.
  dbtblBuildDT->SetIndexName("BUILDHD_ID");
  dbtblBuildDT->SetMasterFields("BUILDHD_ID");
  dbtblBuildDT->SetMasterSource(dbsrcBuildHD);
  dbtblInventory = ufAddBuildTable(this, "dbtblInventory", "Inventor.DB", "dbsrcInventory", dbsrcInventory);
  dbtblInventory->SetIndexName("INVENT_ID");
  dbtblInventory->SetMasterFields("INVENT_ID");
  // The master here is the line source and not the header: the item record moves with each
  // component line, which is what gives every line its own unit of measure.
  dbtblInventory->SetMasterSource(dbsrcBuildDT);
  dbtblWhHD = ufAddBuildTable(this, "dbtblWhHD", "WhHD.DB", "dbsrcWhHD", dbsrcWhHD);
  dbtblWhHD->SetMasterFields("WHHD_ID");
  // The warehouse follows the header, so its description belongs to the build being printed.
  dbtblWhHD->SetMasterSource(dbsrcBuildHD);
  qrpQuickReport->SetDataSource(dbsrcBuildHD);

  // The title band shows the build on every page.
  const int top = kTitleBandHeight + 8;
  // Room for the three text rows placed below at top, top + 18 and top + 36.
  qrpPageHeader1->SetHeight(qrpPageHeader1->Height() + 60);
  AddLabel(this, qrpPageHeader1, "qrpLblAssemblyItem", "Assembly Item:", 0, top)->SetWidth(130);
  TQRDBText* assembly = AddDBText(this, qrpPageHeader1, "qrpDBTxtAssemblyItem", dbsrcBuildHD, "PART_NO", 135, top);
  assembly->SetWidth(600);
  // The cell is bound to PART_NO only, so the handler replaces its text with number and
  // description, read from the header record current at print time.
  assembly->OnPrint = [this](TComponent*, std::string& Value) {
    Value = dbtblBuildHD->FieldByName("PART_NO")->AsString() + " " + dbtblBuildHD->FieldByName("PART_DESC")->AsString();
  };
  AddLabel(this, qrpPageHeader1, "qrpLblWarehouse", "Warehouse:", 0, top + 18)->SetWidth(130);
  TQRDBText* warehouse = AddDBText(this, qrpPageHeader1, "qrpDBTxtWarehouse", dbsrcBuildHD, "WH_NO", 135, top + 18);
  warehouse->SetWidth(600);
  warehouse->OnPrint = [this](TComponent*, std::string& Value) {
    // The number comes from the header and the description from the linked warehouse table. If no
    // warehouse record matches, the number is still taken from the build.
    Value = dbtblBuildHD->FieldByName("WH_NO")->AsString() + " " + dbtblWhHD->FieldByName("WH_DESC")->AsString();
  };
  AddLabel(this, qrpPageHeader1, "qrpLblQtyBuild", pick ? "Quantity to Build:" : "Quantity to Unbuild:", 0, top + 36)
      ->SetWidth(130);
  AddDBText(this, qrpPageHeader1, "qrpDBTxtQtyBuild", dbsrcBuildHD, "QTY_BUILD", 135, top + 36)->SetWidth(200);

  // Six columns, 768 wide in all. The first five hold data and the last is a blank box, so the
  // widths and the titles have one entry more than the field list.
  const std::vector<int> widths = {130, 258, 60, 100, 110, 110};
  const std::vector<int> lefts = ufColumnLefts(widths);
  upAddColumnTitles({"PartNo", "Description", "UM", "Location", pick ? "QtytoPull" : "QtytoReturn",
                     pick ? "QtyPulled" : "QtyReturned"},
                    {"Part No.", "Description", "U/M", "Location", pick ? "Qty to Pull" : "Qty to Return",
                     pick ? "Qty Pulled" : "Qty Returned"},
                    widths);
  qrpSubDetail = upAddLineBand("qrpSubDetail", rbSubDetail, lefts.back());
  // The empty third entry only holds the place of the unit of measure, which the loop takes from
  // the item table.
  const char* fields[] = {"PART_NO", "PART_DESC", "", "LOCATION", "QTY_REQ"};
  const char* names[] = {"qrpDBTxtPartNo", "qrpDBTxtPartDesc", "qrpDBTxtUnitMeas", "qrpDBTxtLocation", "qrpDBTxtQtyReq"};
  for (int i = 0; i < 5; ++i) {
    TQRDBText* cell = upAddDataCell(qrpSubDetail, names[i], i == 2 ? "UNIT_MEAS" : fields[i], lefts[i], widths[i]);
    // Column 2 reads UNIT_MEAS from the item linked to the line; the other four read the build
    // line itself.
    cell->SetDataSource(i == 2 ? dbsrcInventory : dbsrcBuildDT);
  }
  // No field is bound here: the column for the quantity pulled or returned stays empty on paper.
  upAddCellBox(qrpSubDetail, lefts[5], widths[5], false);
  qrpDetailLink = new TQRDetailLink(this, qrpQuickReport);
  qrpDetailLink->SetName("qrpDetailLink");
  // Ties the line band to the detail source, so that it prints once for each component line of the
  // current build.
  qrpDetailLink->SetDataSource(dbsrcBuildDT);
  qrpDetailLink->SetDetailBand(qrpSubDetail);
  qrpQuickReport->AfterDetail = [this](TComponent*) { qrpQuickReportAfterDetail(); };
  upAddPageFooter(lefts.back());
  upTranslate();

  // Masters open before the tables that depend on them: header, then lines, then the item of the
  // line. The warehouse needs only the header.
  upOpenData(*dbtblBuildHD);
  upOpenData(*dbtblBuildDT);
  upOpenData(*dbtblInventory);
  upOpenData(*dbtblWhHD);
}

void TBuildDocumentRpt::qrpQuickReportAfterDetail() {
  // Every build after the first begins on a page of its own.
  if (!firstDocument_) qrpQuickReport->NewPage();
  // Stays false until ResetTotals sets it again.
  firstDocument_ = false;
}

}  // namespace norvik
