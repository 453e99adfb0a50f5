/*
 * Lays out and runs a landscape stock count sheet in which the count table drives the report and
 * the item table follows it through a link on PART_NO. The constructor makes tables, bands and
 * cells, the cells from one column list, and leaves opening the tables to the caller. The text
 * cells show their fields directly, while the number cells work out their text as each row prints,
 * from the current records of both tables. Before a run, the row's rules are noted first and the
 * base form's preparation follows.
 */
#include "reports/documents/forms/count_sheet_form.h"

#include <vector>

#include "engine/query/dataset/program_table.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "reports/common/forms/print_rules.h"
#include "reports/documents/forms/slip_layout.h"
#include "reports/documents/gov_invoice_rules.h"

namespace norvik {

namespace {

// The cell boxes are made one unit higher and wider than the row and column, so neighbouring cells
// share a border line instead of showing two.
constexpr int kCountRowHeight = 20;
constexpr int kCountTitleHeight = 22;

// The sheet's columns: title, width, value text, field and its table
// (true: the count table, false: the item table).
struct TCountColumn {
  const char* Title;
  int Width;
  const char* Name;
  const char* Field;
  bool Counted;
};
// The order matters: the constructor treats the entries from index 3 on as numbers, so a text
// column must go before Book Qty and that index be moved with it. An empty field marks the
// computed variance. Each control name needs the eight-character prefix "qrpDBTxt", which is cut
// off to name its title.
constexpr TCountColumn kCountColumns[] = {
    {"Item No.", 140, "qrpDBTxtItemNo", "PART_NO", false},
    {"Description", 330, "qrpDBTxtDescription", "PART_DESC", false},
    {"Unit", 70, "qrpDBTxtUnit", "UNIT_MEAS", false},
    {"Book Qty", 120, "qrpDBTxtBookQty", "QTY_ONHAND", false},
    {"Actual Qty", 120, "qrpDBTxtActualQty", "QTY", true},
    {"Variance", 110, "qrpDBTxtVariance", "", true},
    {"Unit Cost", 118, "qrpDBTxtCostAmount", "COST", true},
};

// Reads a number without failing: a field the table lacks, a null value or a table standing past
// its last record gives 0. The variance can therefore be worked out when one side is blank.
double CountFloat(const TCTable& Table, const char* Name) {
  TField* field = Table.FindField(Name);
  return field == nullptr || field->IsNull() || Table.Eof() ? 0.0 : field->AsFloat();
}

}  // namespace

// Each object is made before the ones that refer to it: the count source before the item table's
// master link, the bands before their controls, the row band before the detail link. The count
// table gets no table name here and neither table is opened.
TPhyInvRecRPT::TPhyInvRecRPT(TComponent* AOwner) : TReportForm(AOwner, "PhyInvRec") {
  SetName("PhyInvRecRPT");
  GenerationSteps.ReadPeriod = false;
  GenerationSteps.ApplyColumnLayout = false;
  dbtblPhysCont = new TCTable(this);
  dbtblPhysCont->SetName("dbtblPhysCont");
  dbtblPhysCont->SetDatabaseName("Norvikdbase");
  dbsrcPhysCont = new TDataSource(this);
  dbsrcPhysCont->SetName("dbsrcPhysCont");
  dbsrcPhysCont->SetDataSet(dbtblPhysCont);
  dbtblInventor = new TCTable(this);
  dbtblInventor->SetName("dbtblInventor");
  dbtblInventor->SetDatabaseName("Norvikdbase");
  dbtblInventor->SetTableName("INVENTOR.DB");
  // The link matches the count's PART_NO against this index, so the item table shows only the rows
  // of the part on the current count record. Changing the index without the master field breaks
  // the match.
  dbtblInventor->SetIndexName("byPART_NO");
  dbtblInventor->SetMasterFields("PART_NO");
  dbtblInventor->SetMasterSource(dbsrcPhysCont);
  dbsrcInventor = new TDataSource(this);
  dbsrcInventor->SetName("dbsrcInventor");
  dbsrcInventor->SetDataSet(dbtblInventor);
  qrpQuickReport->SetDataSource(dbsrcPhysCont);
  qrpQuickReport->Page().Orientation = poLandscape;
  qrpQuickReport->SetReportTitle("Physical Inventory Reconciliation");

  // Space between the page margins; the page number is placed back from its right end, and the two
  // centred labels span it fully.
  const int width = static_cast<int>(qrpQuickReport->PageWidth() - qrpQuickReport->Page().LeftMargin -
                                     qrpQuickReport->Page().RightMargin);
  qrpblnkPageHeader = AddBand(this, qrpQuickReport, "qrpblnkPageHeader", rbPageHeader, 24);
  qrpPageHeader1 = AddBand(this, qrpQuickReport, "qrpPageHeader1", rbPageHeader, 64);
  AddSysData(this, qrpPageHeader1, "qrpSysDate", qrsDate, "Date:  ", 0, 2)->SetBounds(0, 2, 200, kSlipTextHeight);
  TQRSysData* page = AddSysData(this, qrpPageHeader1, "qrpSysPageNumber", qrsPageNumber, "Page:  ", width - 150, 2);
  page->SetBounds(width - 150, 2, 150, kSlipTextHeight);
  page->SetAlignment(taRightJustify);
  TQRLabel* title =
      upSlipLabel(this, qrpPageHeader1, "qrpLblTitle", "Physical Inventory Reconciliation", 0, 2, width, taCenter);
  title->SetFont(ufSlipBoldFont(14));
  title->SetHeight(24);
  TQRLabel* company = upSlipLabel(this, qrpPageHeader1, "qrpLblComanyName", "Company Name", 0, 32, width, taCenter);
  company->SetFont(ufSlipBoldFont(11));
  // The caption given above only holds the place; the handler receives Value by reference and can
  // put the printed name there.
  company->OnPrint = [this](TComponent* Sender, std::string& Value) { qrpLblCompanyNamePrint(Sender, Value); };

  qrpPageHeader2 = AddBand(this, qrpQuickReport, "qrpPageHeader2", rbPageHeader, kCountTitleHeight);
  std::vector<TSlipColumn> titles;
  std::vector<std::string> labels;
  for (const TCountColumn& column : kCountColumns) {
    titles.push_back({column.Title, column.Width});
    // Cuts the eight characters "qrpDBTxt" and keeps the rest, so "qrpDBTxtItemNo" gives the title
    // label "qrpLblItemNo".
    labels.push_back("qrpLbl" + std::string(column.Name).substr(8));
  }
  // The rows below take edges[i] as the left side of column i and the last entry as the right end
  // of the sheet, which keeps titles and cells in line.
  const std::vector<int> edges = upSlipTitleRow(this, qrpPageHeader2, titles, labels);

  // The count record's own band has no height; what is seen of a record is the sub-detail row
  // filled through the detail link.
  qrpDetail1 = AddBand(this, qrpQuickReport, "qrpDetail1", rbDetail, 0);
  qrpDetail = AddBand(this, qrpQuickReport, "qrpDetail", rbSubDetail, kCountRowHeight);
  std::vector<TQRShape*> boxes;
  const TReportFormats& formats = Formats();
  for (std::size_t i = 0; i < std::size(kCountColumns); ++i) {
    const TCountColumn& column = kCountColumns[i];
    // The first box has no number in its name: "qrpRecDetail", then "qrpRec1Detail",
    // "qrpRec2Detail" and so on.
    const std::string suffix = i == 0 ? std::string() : std::to_string(i);
    boxes.push_back(upSlipBox(this, qrpDetail, "qrpRec" + suffix + "Detail", edges[i], 0, column.Width + 1,
                              kCountRowHeight + 1));
    // Item No., Description and Unit at 0 to 2 are text and print their field as it is; from Book
    // Qty on, the cells are right-aligned and get a print handler.
    const bool number = i >= 3;
    TQRDBText* text = upSlipText(this, qrpDetail, column.Name, column.Counted ? dbsrcPhysCont : dbsrcInventor,
                                 column.Field, edges[i] + 3, 3, column.Width - 6,
                                 number ? taRightJustify : taLeftJustify);
    if (number) {
      const bool counted = column.Counted;
      const std::string field = column.Field;
      // The formats are captured by value, so the handler keeps the copy taken while the form was
      // built and later changes to the form's formats do not reach it.
      text->OnPrint = [this, counted, field, formats](TComponent*, std::string& Value) {
        // Only the variance column has no field. Its counted quantity goes in first and the book
        // quantity second; swapping them would turn the sign of the difference.
        if (field.empty()) {
          Value = ufCountVarianceText(CountFloat(*dbtblPhysCont, "QTY"), CountFloat(*dbtblInventor, "QTY_ONHAND"),
                                      formats);
        } else {
          Value = ufQtyText(CountFloat(counted ? *dbtblPhysCont : *dbtblInventor, field.c_str()), formats);
        }
      };
    }
  }
  // The two outer rules are kept apart from the cell boxes because TGrownBandRules takes the two
  // kinds as separate lists.
  std::vector<TQRShape*> rules = {upSlipVertRule(this, qrpDetail, "qrpbslVrtDetail", 0, kCountRowHeight),
                                  upSlipVertRule(this, qrpDetail, "qrpbslVrt1Detail", edges.back(), kCountRowHeight)};
  qrpDetailLink = new TQRDetailLink(this, qrpQuickReport);
  qrpDetailLink->SetName("qrpDetailLink");
  qrpDetailLink->SetDataSource(dbsrcInventor);
  qrpDetailLink->SetDetailBand(qrpDetail);
  // One row per item of the counted part number; a part the item table
  // does not know has none.
  qrpDetailLink->OnFilter = [this](bool& PrintRecord) { PrintRecord = !dbtblInventor->Eof(); };
  qrpblnkPageFooter = AddBand(this, qrpQuickReport, "qrpblnkPageFooter", rbPageFooter, 24);
  grownRow_ = std::make_unique<TGrownBandRules>(*qrpDetail, rules, boxes);

  // Routes the report's event to this class's method, so the row is noted before the base form's
  // own step runs.
  qrpQuickReport->BeforePrint = [this](TComponent* Sender, bool& PrintReport) {
    qrpQuickReportBeforePrint(Sender, PrintReport);
  };
  // Runs when all labels have been made, so that none is missed.
  upTranslate();
}

// Defined here because the header only forward-declares TGrownBandRules, and unique_ptr can delete
// it only where the type is complete.
TPhyInvRecRPT::~TPhyInvRecRPT() = default;

void TPhyInvRecRPT::qrpQuickReportBeforePrint(TComponent* Sender, bool& PrintReport) {
  // Comes before the base call, so the row is noted even if the base then clears PrintReport.
  grownRow_->Note();
  TReportForm::qrpQuickReportBeforePrint(Sender, PrintReport);
}

}  // namespace norvik
