/*
 * Prints invoices with their commission, grouped by sales rep, from a work table that is filled
 * anew in each run. The constructor links the source tables, builds the bands, opens the sources
 * and creates the work table. For a run, InsertData reads the period and the conversion rule and
 * fills the work table; printing then walks its rows. qrpDetailBeforePrint computes line_ for the
 * current row and adds it to both sums, and the computed cells read these members when they print.
 * That makes the handlers' order essential: compute before the detail prints, clear the rep's sum
 * after its footer.
 */
#include "reports/analysis/forms/commission_report_form.h"

#include "common/forms/dictionary.h"
#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "reporting/criteria_readers.h"
#include "reporting/criteria_store.h"

namespace norvik {

namespace {

constexpr const char* kCommissionKey = "CommissionReport";

// Built on the first call and shared from then on. Each index leads with one of the three rep
// number columns, so a rep's rows stay together in every order and only the second key differs:
// invoice number, invoice date or customer name.
const TWorkTableDef& CommissionWorkTableDef() {
  static const TWorkTableDef def{{{"SALE_ID", ftString, 6},
                                  {"SALE_NO", ftString, 6},
                                  {"SALE_NO1", ftString, 6},
                                  {"SALE_NO2", ftString, 6},
                                  {"SALE_NAME", ftString, 50},
                                  {"INVO_NO", ftString, 10},
                                  {"INVO_DATE", ftDate},
                                  {"CUST_NAME", ftString, 50},
                                  {"SUBTOTAL", ftCurrency},
                                  {"DISC_AMT", ftCurrency},
                                  {"CUR_ID", ftString, 6},
                                  {"COMM_RATE", ftFloat},
                                  {"RATE_FR", ftFloat},
                                  {"RATE_TO", ftFloat}},
                                 {{"bySALE_NO", "SALE_NO;INVO_NO", false},
                                  {"bySALE_NO1", "SALE_NO1;INVO_DATE", false},
                                  {"bySALE_NO2", "SALE_NO2;CUST_NAME", false}}};
  return def;
}

// A source table of the report: Name over TableName, a detail of Master on
// LinkField when given.
TCTable* CommissionSourceTable(TComponent* Owner, const char* Name, const char* TableName, TDataSource* Master = nullptr,
                     const char* LinkField = "") {
  auto* table = new TCTable(Owner);
  table->SetName(Name);
  table->SetDatabaseName(kCompanyDatabase);
  table->SetTableName(TableName);
  if (Master != nullptr) {
    // The same column name is used on both sides of the link, as the detail's index field and as
    // the master's field, so both tables must have it. A caller that passes Master has to pass
    // LinkField too.
    table->SetIndexFieldNames(LinkField);
    table->SetMasterFields(LinkField);
    table->SetMasterSource(Master);
  }
  return table;
}

}  // namespace

// The header table and its data source come first because the other two source tables are linked
// to that source: moving to another invoice also moves them to its lines and its sales rep.
TCommissionReportRpt::TCommissionReportRpt(TComponent* AOwner)
    : TGrossProfitReportForm(AOwner, kCommissionKey, "Commission Report") {
  dbtblInvohd = CommissionSourceTable(this, "dbtblInvohd", "INVOHD.DB");
  dbtblInvohd->SetFilter("Tran_Type = 'INVOICE'");
  dbtblInvohd->SetFiltered(true);
  dbtblInvohd->SetIndexName("cpSaleDate");
  dbsrcInvohd = new TDataSource(this);
  dbsrcInvohd->SetName("dbsrcInvohd");
  dbsrcInvohd->SetDataSet(dbtblInvohd);
  dbtblInvodt = CommissionSourceTable(this, "dbtblInvodt", "INVODT.DB", dbsrcInvohd, "INVOHD_ID");
  dbtblSalesman = CommissionSourceTable(this, "dbtblSalesman", "SALESMAN.DB", dbsrcInvohd, "SALE_ID");
  dbtblCommission = upAddWorkTable("dbtblCommission", "dbsrcCommission", dbsrcCommission);
  qrpQuickReport->SetDataSource(dbsrcCommission);
  // The period is read with the fill, afresh in every run.
  GenerationSteps.ReadPeriod = false;
  // Has to be set before BuildBands, which uses it to show or hide the currency column. The rule's
  // other part, Convert, is read in each run by InsertData.
  rule_.MultipleCurrency = ProgramSettings().gMultipleCurrency;
  BuildBands();

  // Runs after BuildBands, when the labels to translate exist.
  upTranslate();
  for (TCTable* table : {dbtblSalesman, dbtblInvohd, dbtblInvodt}) upOpenData(*table);
  CreateTempTable();
}

void TCommissionReportRpt::CreateTempTable() {
  // The qualified name is needed because this class's own CreateTempTable, without parameters,
  // hides the inherited one.
  TReportForm::CreateTempTable(*dbtblCommission, CommissionWorkTableDef());
  // Gives the table a starting order before the stored one is applied. qrpGroup must already exist
  // by then, so BuildBands comes before this method.
  dbtblCommission->SetIndexName("bySALE_NO");
  // The stored order picks one of the three indexes and the group's field.
  upApplyOrder();
  // The criteria filter the work table, so they act on the rows that the fill has written and not
  // on the source tables.
  upApplyCriteria(*dbtblCommission);
}

void TCommissionReportRpt::BuildBands() {
  // No new labels here: the two members point to the title band's own labels, which are renamed to
  // this report's names.
  qrpLblCompanyName = qrpLblComanyName;
  qrpLblCompanyName->SetName("qrpLblCompanyName");
  qrpLblInvoDate = qrpLblPeriod;
  qrpLblInvoDate->SetName("qrpLblInvoDate");
  // Replaces the handler set by the title band. The dates are read at print time, so the line
  // shows the period of the current run.
  qrpLblInvoDate->OnPrint = [this](TComponent*, std::string& Value) {
    Value = ufPeriodText(ufTranslateText("Invoice date :") + " ", FromDate, ToDate, Formats());
  };

  // The widths add up to 660, giving lefts of 0, 80, 160, 330, 430, 500 and 560 and a right edge
  // of 660. The rep's two columns fill the same width as 120 and 540, so changing a width here
  // keeps both rows aligned.
  const std::vector<int> widths = {80, 80, 170, 100, 70, 60, 100};
  const std::vector<int> lefts = ufColumnLefts(widths);
  const int right = lefts.back();
  const std::vector<int> repWidths = {120, right - 120};
  const std::vector<int> repLefts = ufColumnLefts(repWidths);
  upAddColumnTitles({"SalesRepNo", "SalesRepName"}, {"Sales Rep. No.", "Sales Rep."}, repWidths);
  qrpPageHeader3 = AddBand(this, qrpQuickReport, "qrpPageHeader3", rbPageHeader, kLineBandHeight + 4);
  // Both arrays are read by the index of widths, so a new column needs an entry in all three.
  const char* words[] = {"InvoiceNo", "InvoiceDate", "Customer", "CommissionableSales", "CommRates", "Curr", "CommAmt"};
  const char* captions[] = {"Invoice No.", "Date", "Customer", "Sales", "Rate", "Curr", "Comm Amt"};
  for (std::size_t i = 0; i < widths.size(); ++i) {
    upAddLabelCell(qrpPageHeader3, std::string("qrpLbl") + words[i], captions[i], lefts[i], widths[i], true)
        ->SetAlignment(taCenter);
  }

  qrpGroupHeader = upAddLineBand("qrpGroupHeader", rbGroupHeader, right);
  upAddTextCell(qrpGroupHeader, "qrpDBTxtSalesRepNo", dbsrcCommission, "SALE_NO", repLefts[0], repWidths[0]);
  upAddTextCell(qrpGroupHeader, "qrpDBTxtSalesRepName", dbsrcCommission, "SALE_NAME", repLefts[1], repWidths[1]);

  qrpDetail = upAddLineBand("qrpDetail", rbDetail, right);
  upAddTextCell(qrpDetail, "qrpDBTxtInvoiceNo", dbsrcCommission, "INVO_NO", lefts[0], widths[0]);
  upAddTextCell(qrpDetail, "qrpDBTxtInvoiceDate", dbsrcCommission, "INVO_DATE", lefts[1], widths[1]);
  upAddTextCell(qrpDetail, "qrpDBTxtCustomer", dbsrcCommission, "CUST_NAME", lefts[2], widths[2]);
  // Sales and commission come from line_, not from a field, and are right only because
  // qrpDetailBeforePrint has run for this row.
  upAddComputedCell(qrpDetail, "qrpDBTxtCommissionableSales", lefts[3], widths[3], false,
                    [this] { return ufValueText(TValueFormat::Amount, line_.Sales, Formats()); });
  upAddValueCell(qrpDetail, "qrpDBTxtCommRates", dbsrcCommission, "COMM_RATE", TValueFormat::Quantity, lefts[4],
                 widths[4]);
  qrpDBTxtCurr = upAddTextCell(qrpDetail, "qrpDBTxtCurr", dbsrcCommission, "CUR_ID", lefts[5], widths[5]);
  // The line's currency shows only when several currencies are in use.
  qrpDBTxtCurr->SetVisible(rule_.MultipleCurrency);
  upAddComputedCell(qrpDetail, "qrpDBTxtCommAmt", lefts[6], widths[6], false,
                    [this] { return ufValueText(TValueFormat::Amount, line_.Printed, Formats()); });
  qrpDetail->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) { qrpDetailBeforePrint(Sender, PrintBand); };

  // The total lines name the home currency even when the currency of the detail lines is hidden.
  const auto homeCurrency = [] { return ProgramSettings().gHomeCurrency; };
  qrpGroupFooter = upAddLineBand("qrpGroupFooter", rbGroupFooter, right);
  upAddKeyMarkCell(qrpGroupFooter, "qrpDBTxtCustomerSfx", dbsrcCommission, "SALE_NO", 1, lefts[2], widths[2]);
  upAddLabelCell(qrpGroupFooter, "qrpLblCommRatesSfx", "Total", lefts[4], widths[4], false);
  upAddComputedCell(qrpGroupFooter, "qrpDBTxtCurrSfx", lefts[5], widths[5], false, homeCurrency);
  upAddComputedCell(qrpGroupFooter, "qrpDBTxtAmountSfx", lefts[6], widths[6], false,
                    [this] { return ufValueText(TValueFormat::Amount, repSum_, Formats()); });
  qrpGroupFooter->AfterPrint = [this](TQRBand* Sender, bool BandPrinted) {
    qrpGroupFooterAfterPrint(Sender, BandPrinted);
  };

  qrpSummary = upAddLineBand("qrpSummary", rbSummary, right);
  upAddLabelCell(qrpSummary, "qrpLblCommRatesSfx1", "Total", lefts[4], widths[4], true);
  upAddComputedCell(qrpSummary, "qrpDBTxtCurrSfx1", lefts[5], widths[5], true, homeCurrency);
  upAddComputedCell(qrpSummary, "qrpDBTxtAmountSfx1", lefts[6], widths[6], true,
                    [this] { return ufValueText(TValueFormat::Amount, grandSum_, Formats()); });
  // Shares the footer's handler, which clears only the rep's sum. The grand total stays available
  // after printing until ResetTotals.
  qrpSummary->AfterPrint = [this](TQRBand* Sender, bool BandPrinted) {
    qrpGroupFooterAfterPrint(Sender, BandPrinted);
  };

  // Starts out grouping by SALE_NO; the stored order, applied later in CreateTempTable, may choose
  // another field. The group field has to match the leading column of the active index, or one rep
  // would be split over several groups.
  qrpGroup = new TQRGroup(this, qrpQuickReport);
  qrpGroup->SetName("qrpGroup");
  qrpGroup->SetDataField("SALE_NO");
  qrpGroup->SetHeaderBand(qrpGroupHeader);
  qrpGroup->SetFooterBand(qrpGroupFooter);
  upAddPageFooter(right);
}

void TCommissionReportRpt::InsertData() {
  // Cleared first because a missing stored period leaves the dates as they are, and those of an
  // earlier run would be used again.
  FromDate = 0;
  ToDate = 0;
  upGetReportPeriod(Caption(), FromDate, ToDate);
  // Read in each run, before any detail prints, because qrpDetailBeforePrint passes rule_ on for
  // every row.
  rule_.Convert = ufConvertCurrency(Caption());
  ParseTable();
}

void TCommissionReportRpt::ParseTable() {
  upFillCommission(*dbtblInvohd, *dbtblInvodt, *dbtblSalesman, *dbtblCommission, FromDate, ToDate);
  // Filling moves the table's position, so it returns to the first row for printing.
  dbtblCommission->First();
}

// Nothing else clears grandSum_, so without this a second run of the same form would add to the
// first run's total.
void TCommissionReportRpt::ResetTotals() {
  line_ = TCommission();
  repSum_ = Currency();
  grandSum_ = Currency();
}

// Both sums take Counted, while the commission cell shows Printed. If rep A's rows count 10 and 15
// and rep B's row 5, the footers show 25 and 5 and the summary 30.
void TCommissionReportRpt::qrpDetailBeforePrint(TQRBand* /*Sender*/, bool& /*PrintBand*/) {
  TDataSet& row = *dbtblCommission;
  line_ = ufCommission(row.FieldByName("SUBTOTAL")->AsCurrency(), row.FieldByName("DISC_AMT")->AsCurrency(),
                       row.FieldByName("COMM_RATE")->AsFloat(), row.FieldByName("RATE_FR")->AsFloat(),
                       row.FieldByName("RATE_TO")->AsFloat(), rule_);
  repSum_ += line_.Counted;
  grandSum_ += line_.Counted;
}

void TCommissionReportRpt::qrpGroupFooterAfterPrint(TQRBand* /*Sender*/, bool /*BandPrinted*/) {
  // Cleared after the footer, whose cell still needs the sum while printing. This happens whether
  // or not the band was printed, so the next rep starts from zero in either case.
  repSum_ = Currency();
}

}  // namespace norvik
