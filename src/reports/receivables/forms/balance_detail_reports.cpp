/*
 * Prints a running-balance ledger by customer or vendor, from two work tables that follow a master
 * table. The constructor builds the bands, opens the master and creates the work tables.
 * InsertData then fills one with opening amounts and the other with period lines, and links both
 * to the master afterwards. In printing, the group header sets running_, detail lines move it and
 * add to party_, and the group footer rolls both into the report totals, so the events depend on
 * that order. kind_ decides table names, captions, the charges column and how zero totals print.
 */
#include "reports/receivables/forms/balance_detail_reports.h"

#include "common/forms/dictionary.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "reporting/code_tables.h"
#include "reporting/criteria_readers.h"
#include "reporting/criteria_store.h"
#include "reports/common/forms/print_rules.h"
#include "reports/receivables/forms/receivables_layout.h"

namespace norvik {

namespace {

// The six amount columns: work-table field, caption, left edge.
struct TDetailColumn {
  const char* Field;
  const char* Caption;
  int Left;
};
// Positions in this array carry meaning. Slot 0 is the charges column that vendors lack, and slots
// 3, 4 and 5 (Total, Discount, Payment) are read by number when the running balance moves. A
// column inserted or moved here needs those indexes and the size of TSums changed too.
constexpr std::array<TDetailColumn, 6> kDetailColumns = {{{"Charges_Amt", "Charges", 165},
                                                          {"Subtotal", "Subtotal", 255},
                                                          {"Tax", "Tax", 345},
                                                          {"Total", "Invoice Total", 435},
                                                          {"Discount", "Discount", 525},
                                                          {"Payment", "Apply Amount", 615}}};
// Columns start 90 units apart, so a width of 85 leaves a gap of 5 between neighbours.
constexpr int kDetailAmountWidth = 85;
constexpr int kTypeLeft = 705;
constexpr int kBalanceColumnLeft = 840;
constexpr int kBalanceColumnWidth = 90;
// Right edge of the printed line, 840 + 90 = 930; the heading box and the rules are sized from it.
constexpr int kDetailLineEnd = kBalanceColumnLeft + kBalanceColumnWidth;
// A document number of ten characters keeps its sort suffix.
constexpr int kSortNoSize = 11;

// Name of the party column in both work tables. The table definitions, the row writes and the
// index names all build on it, so they stay in step for either kind.
const char* KeyField(TPartyKind Kind) { return Kind == TPartyKind::Customer ? "Cust_ID" : "Vend_ID"; }

// Opening amounts, keyed by party. For a customer the index is "byCust_ID" on Cust_ID, the name
// that InsertData selects again before linking.
TWorkTableDef PreviousTableDef(TPartyKind Kind) {
  const std::string key = KeyField(Kind);
  return {{{key, ftString, 6}, {"PreviousBalance", ftCurrency, 0}, {"AccuPrePaid", ftCurrency, 0}},
          {{"by" + key, key}}};
}

// Period lines, with the amount fields taken from kDetailColumns so that table and bands share one
// list.
TWorkTableDef LineTableDef(TPartyKind Kind) {
  const std::string key = KeyField(Kind);
  TWorkTableDef def;
  def.Fields = {{key, ftString, 6},  {"Date", ftDate, 0},  {"Invo_No", ftString, kSortNoSize},
                {"RefNo", ftString, 10}, {"Type", ftString, 20}};
  for (const TDetailColumn& column : kDetailColumns) {
    // The vendor table has no Charges_Amt field at all, so code that reads, writes or prints the
    // columns has to make the same exception.
    if (Kind == TPartyKind::Vendor && std::string_view(column.Field) == "Charges_Amt") continue;
    def.Fields.push_back({column.Field, ftCurrency, 0});
  }
  // The party leads the index so that the master link can select on it. Within a party the lines
  // follow the sort number, then the date, which is the order in which the running balance is
  // built up.
  def.Indexes = {{"by" + key, key + ";Invo_No;Date"}};
  return def;
}

}  // namespace

TBalanceDetailReportForm::TBalanceDetailReportForm(TComponent* AOwner, std::string_view Caption,
                                                   TPartyKind Kind, std::string_view Title)
    : TReportForm(AOwner, Caption), kind_(Kind) {
  const TPartyTables& tables = ufPartyTables(Kind);
  dbtblMaster = new TCTable(this);
  dbtblMaster->SetName(Customer() ? "DbtblCustomer" : "dbtblVendor");
  dbtblMaster->SetDatabaseName(kCompanyDatabase);
  dbtblMaster->SetTableName(tables.Master);
  // Customers start in name-index order and vendors on the id field; only the vendor branch below
  // calls upApplyOrder.
  dbtblMaster->SetIndexName(Customer() ? tables.NameIndex : tables.IdField);
  dbsrcMaster = new TDataSource(this);
  dbsrcMaster->SetName(Customer() ? "dbsrcCustomer" : "dbsrcVendor");
  dbsrcMaster->SetDataSet(dbtblMaster);
  dbtblPrevious = new TCTable(this);
  dbtblPrevious->SetName("dbtblPrevious");
  dbtblPrevious->SetTableName(Customer() ? "prev.DB" : "vprev.DB");
  dbsrcPrevious = new TDataSource(this);
  dbsrcPrevious->SetName("dbsrcPrevious");
  dbsrcPrevious->SetDataSet(dbtblPrevious);
  dbtblLines = new TCTable(this);
  dbtblLines->SetName("dbtblLines");
  dbtblLines->SetTableName("ReDetail.DB");
  dbsrcLines = new TDataSource(this);
  dbsrcLines->SetName("dbsrcLines");
  dbsrcLines->SetDataSet(dbtblLines);
  qrpQuickReport->SetDataSource(dbsrcMaster);
  qrpQuickReport->SetReportTitle(Title);
  qrpQuickReport->Page().Orientation = poLandscape;
  // The bands bind to the data sources made above, so those must exist first. In turn, the
  // criteria lines further down need the qrpPageHeader that this call creates.
  BuildBands(Title);

  // Steps A.
  upTranslate();
  if (!Customer()) {
    upGetReportPeriod(Caption, FromDate, ToDate);
    upAddCriteriaLines(*qrpPageHeader, qrpPageHeader->Height());
    upApplyOrder();
  }
  // Criteria go onto the master before it is opened. Both fill loops walk this same table, so its
  // selection decides which parties get rows.
  upApplyCriteria(*dbtblMaster);
  upOpenData(*dbtblMaster);
  // Both work tables have to exist before InsertData appends to them.
  CreateTempTable(*dbtblPrevious, PreviousTableDef(Kind));
  CreateTempTable(*dbtblLines, LineTableDef(Kind));
  upLoadTranTypeCodes();
}

// Creates the bands and hooks up their events. The handlers read running_, party_ and report_ when
// they fire, so nothing computed during layout ends up in the printout.
void TBalanceDetailReportForm::BuildBands(std::string_view Title) {
  const TPartyTables& tables = ufPartyTables(kind_);
  qrpPageHeader = upAddTitleBand(Title);
  qrpPageHeader1 = AddBand(this, qrpQuickReport, "qrpPageHeader1", rbPageHeader, 20);
  AddLabel(this, qrpPageHeader1, "qrpLblCustNo", Customer() ? "Customer No." : "Vendor No.", 0, 2)->SetWidth(120);
  AddLabel(this, qrpPageHeader1, "qrpLblCustName", Customer() ? "Customer" : "Vendor", 125, 2)->SetWidth(300);
  qrpPageHeader2 = AddBand(this, qrpQuickReport, "qrpPageHeader2", rbPageHeader, 22);
  upAddHeadingBox(this, qrpPageHeader2, "qrpRecHeading", kDetailLineEnd);
  AddLabel(this, qrpPageHeader2, "qrpLblDate", "Date", 2, 3)->SetWidth(75);
  AddLabel(this, qrpPageHeader2, "qrpLblRefNo", "Ref. No.", 80, 3)->SetWidth(80);
  for (const TDetailColumn& column : kDetailColumns) {
    if (!Customer() && std::string_view(column.Field) == "Charges_Amt") continue;
    // Only the vendor caption changes; the field name, the position and the control name still
    // come from the Total column.
    const char* caption =
        !Customer() && std::string_view(column.Field) == "Total" ? "Receiving Total" : column.Caption;
    upAddAmountCaption(this, qrpPageHeader2, std::string("qrpLbl") + column.Field + "Title", caption, column.Left, 3,
                       kDetailAmountWidth);
  }
  AddLabel(this, qrpPageHeader2, "qrpLblType", "Type", kTypeLeft + 5, 3)->SetWidth(120);
  upAddAmountCaption(this, qrpPageHeader2, "qrpLblBalance", "Balance", kBalanceColumnLeft, 3,
                     kBalanceColumnWidth);

  // Group header: the party, its previous balance and its prepaid.
  qrpGroupHeader = AddBand(this, qrpQuickReport, "qrpGroupHeader", rbGroupHeader, 36);
  AddDBText(this, qrpGroupHeader, "qrpDBTxtCustNo", dbsrcMaster, tables.NoField, 0, 1)->SetWidth(120);
  AddDBText(this, qrpGroupHeader, "qrpDBTxtCustName", dbsrcMaster, tables.NameField, 125, 1)->SetWidth(300);
  AddLabel(this, qrpGroupHeader, "qrpLblPreviousBalance", "Balance from previous period", 525, 1)->SetWidth(300);
  TQRDBText* previous = upAddAmountText(this, qrpGroupHeader, "qrpDBTxtPreviousBalance", dbsrcPrevious,
                                        "PreviousBalance", kBalanceColumnLeft, 1, kBalanceColumnWidth);
  // A party may have no row here, because the vendor fill leaves out parties whose two amounts are
  // zero. The linked table then stands at its end, and the handler prints zero instead of reading
  // a field without a record.
  previous->OnPrint = [this, previous](TComponent*, std::string& Value) {
    TField* field = previous->Field();
    Value = ufNumberText(field != nullptr && !dbtblPrevious->Eof() ? field->AsCurrency() : Currency(), Formats());
  };
  AddLabel(this, qrpGroupHeader, "qrpLblAccuPrePaid", "Accumulated Prepaid", 525, 19)->SetWidth(300);
  TQRDBText* prepaid = upAddAmountText(this, qrpGroupHeader, "qrpDBTxtAccuPrePaid", dbsrcPrevious,
                                       "AccuPrePaid", kBalanceColumnLeft, 19, kBalanceColumnWidth);
  prepaid->OnPrint = [this, prepaid](TComponent*, std::string& Value) {
    TField* field = prepaid->Field();
    const Currency amount = field != nullptr && !dbtblPrevious->Eof() ? field->AsCurrency() : Currency();
    // The choice of formatter follows the one for the footer totals: customers use ufNumberText,
    // vendors ufLineAmountText.
    Value = Customer() ? ufNumberText(amount, Formats()) : ufLineAmountText(amount, Formats());
  };
  qrpGroupHeader->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) {
    qrpGroupHeaderBeforePrint(Sender, PrintBand);
  };
  qrpgroup = new TQRGroup(this, qrpQuickReport);
  qrpgroup->SetName("qrpgroup");
  // Grouping on the id rather than the name keeps two parties with the same name apart, even when
  // they are next to each other in name order.
  qrpgroup->SetDataField(tables.IdField);
  qrpgroup->SetHeaderBand(qrpGroupHeader);

  // One line per document, application or discount.
  qrpSubDetail = AddBand(this, qrpQuickReport, "qrpSubDetail", rbSubDetail, 18);
  AddDBText(this, qrpSubDetail, "qrpDBTxtDate", dbsrcLines, "Date", 2, 1)->SetWidth(75);
  AddDBText(this, qrpSubDetail, "qrpDBTxtRefNo", dbsrcLines, "RefNo", 80, 1)->SetWidth(80);
  for (const TDetailColumn& column : kDetailColumns) {
    if (!Customer() && std::string_view(column.Field) == "Charges_Amt") continue;
    upPrintAsLineAmount(*upAddAmountText(this, qrpSubDetail, std::string("qrpDBTxt") + column.Field, dbsrcLines,
                                         column.Field, column.Left, 1, kDetailAmountWidth),
                        Formats());
  }
  TQRDBText* type = AddDBText(this, qrpSubDetail, "qrpDBTxtType", dbsrcLines, "Type", kTypeLeft + 5, 1);
  type->SetWidth(130);
  type->OnPrint = [](TComponent*, std::string& Value) { Value = ufTranslateText(Value); };
  // The band's BeforePrint has already applied this line's movement when the label prints, so the
  // figure is the balance after the line, not before it.
  upAddAmountLabel(this, qrpSubDetail, "qrpDBCalcBalance", kBalanceColumnLeft, 1, kBalanceColumnWidth)->OnPrint =
      [this](TComponent*, std::string& Value) { Value = ufNumberText(running_, Formats()); };
  qrpSubDetail->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) { qrpSubDetailBeforePrint(Sender, PrintBand); };
  qrpDetailLink = new TQRDetailLink(this, qrpQuickReport);
  qrpDetailLink->SetName("qrpDetailLink");
  qrpDetailLink->SetDataSource(dbsrcLines);
  qrpDetailLink->SetDetailBand(qrpSubDetail);
  // A party with an opening balance but no lines in the period must not produce an empty detail
  // line, so an exhausted table stops the band.
  qrpDetailLink->OnFilter = [this](bool& PrintRecord) { PrintRecord = dbtblLines->Active() && !dbtblLines->Eof(); };

  // Group footer and summary: the six totals and the balance.
  const TZeroTotal zero = Customer() ? TZeroTotal::Prints : TZeroTotal::Blank;
  qrpGroupFooter = AddBand(this, qrpQuickReport, "qrpGroupFooter", rbGroupFooter, 22);
  // The rule starts at the first amount column and runs to the line end: 930 - 165 = 765 units,
  // for vendors as well, although their first column is not printed.
  upAddRule(this, qrpGroupFooter, "qrpHrzGroupFooter", kDetailColumns[0].Left, 0,
            kDetailLineEnd - kDetailColumns[0].Left);
  qrpSummary = AddBand(this, qrpQuickReport, "qrpSummary", rbSummary, 26);
  upAddRule(this, qrpSummary, "qrpHrzSummary", 0, 1, kDetailLineEnd);
  AddLabel(this, qrpSummary, "qrpLblTotal", "Total", 80, 5);
  for (std::size_t i = 0; i < kDetailColumns.size(); ++i) {
    const TDetailColumn& column = kDetailColumns[i];
    if (!Customer() && std::string_view(column.Field) == "Charges_Amt") continue;
    // i and zero are captured by value because the handler runs long after this loop has ended.
    // party_ is still complete at that point, since the footer's AfterPrint clears it only once
    // the band is done.
    upAddAmountLabel(this, qrpGroupFooter, std::string("qrpDBCalc") + column.Field, column.Left, 3,
                     kDetailAmountWidth)
        ->OnPrint = [this, i, zero](TComponent*, std::string& Value) {
      const Currency amount = party_.Amounts[i];
      Value = zero == TZeroTotal::Prints ? ufNumberText(amount, Formats()) : ufLineAmountText(amount, Formats());
    };
    // report_ receives a party's sums when its group footer has finished, so it is complete by the
    // time the summary band prints.
    upAddAmountLabel(this, qrpSummary, std::string("qrpDBCalc") + column.Field + "Sfx", column.Left, 5,
                     kDetailAmountWidth)
        ->OnPrint = [this, i, zero](TComponent*, std::string& Value) {
      Value = ufTotalText(report_.Amounts[i], Formats(), zero);
    };
  }
  TQRLabel* number = AddLabel(this, qrpGroupFooter, "qrpLblCustNoSfx", "", kTypeLeft + 5, 3);
  number->SetWidth(130);
  // Uses the number saved by the group header, so the footer does not depend on which record the
  // master is on by then.
  number->OnPrint = [this](TComponent*, std::string& Value) { Value = "<< " + groupNumber_ + " >>"; };
  upAddAmountLabel(this, qrpGroupFooter, "qrpDBCalcBalanceSfx", kBalanceColumnLeft, 3, kBalanceColumnWidth)
      ->OnPrint = [this](TComponent*, std::string& Value) { Value = ufNumberText(running_, Formats()); };
  upAddAmountLabel(this, qrpSummary, "qrpLblReportBalance", kBalanceColumnLeft, 5, kBalanceColumnWidth)->OnPrint =
      [this, zero](TComponent*, std::string& Value) { Value = ufTotalText(reportBalance_, Formats(), zero); };
  qrpgroup->SetFooterBand(qrpGroupFooter);
  qrpGroupFooter->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) { qrpGroupFooterBeforePrint(Sender, PrintBand); };
  qrpGroupFooter->AfterPrint = [this](TQRBand* Sender, bool BandPrinted) { qrpGroupFooterAfterPrint(Sender, BandPrinted); };
}

// ---- Steps B ------------------------------------------------------------------------------

void TBalanceDetailReportForm::CalculatePreviousBalance() {
  // Walks the whole master and stores one opening row per party. It expects dbtblPrevious to be
  // unlinked, which InsertData sees to before calling it.
  const TPartyTables& tables = ufPartyTables(kind_);
  TPartyBooks books(kind_);
  const TBalancePeriod period{FromDate, ToDate};
  for (dbtblMaster->First(); !dbtblMaster->Eof(); dbtblMaster->Next()) {
    const std::string id = dbtblMaster->FieldByName(tables.IdField)->AsString();
    const TPreviousBalance balance = ufPreviousBalance(books, id, period);
    // The payable side writes a row only for a balance.
    if (!Customer() && balance.PreviousBalance == Currency() && balance.AccuPrePaid == Currency()) continue;
    dbtblPrevious->Append();
    dbtblPrevious->FieldByName(KeyField(kind_))->SetAsString(id);
    dbtblPrevious->FieldByName("PreviousBalance")->SetAsCurrency(balance.PreviousBalance);
    dbtblPrevious->FieldByName("AccuPrePaid")->SetAsCurrency(balance.AccuPrePaid);
    dbtblPrevious->Post();
  }
}

// Fills both work tables in two passes over the master, then restores index and link. The second
// pass begins with First() because the first one leaves the master at its end.
void TBalanceDetailReportForm::InsertData() {
  // Rows are written unlinked; the links to the master follow the fill.
  for (TCTable* table : {dbtblPrevious, dbtblLines}) {
    // A linked detail table follows the master's current record, and the fill loops move the
    // master. Clearing the link and the index also undoes what an earlier run of this method set
    // at its end.
    table->SetMasterSource(nullptr);
    table->SetIndexName("");
  }
  CalculatePreviousBalance();
  const TPartyTables& tables = ufPartyTables(kind_);
  TPartyBooks books(kind_);
  const TBalancePeriod period{FromDate, ToDate};
  for (dbtblMaster->First(); !dbtblMaster->Eof(); dbtblMaster->Next()) {
    const std::string id = dbtblMaster->FieldByName(tables.IdField)->AsString();
    WriteLines(id, ufPeriodLines(books, id, period));
  }
  // Must match the index name from the table definitions, for example "byVend_ID". The index is
  // selected before the link, which needs the party as leading index field.
  const std::string index = "by" + std::string(KeyField(kind_));
  for (TCTable* table : {dbtblPrevious, dbtblLines}) {
    table->SetIndexName(index);
    upLinkDetail(*table, *dbsrcMaster, tables.IdField);
  }
}

// Copies the computed lines of one party into the work table. The order of Lines does not matter
// for printing, because the index sorts them later.
void TBalanceDetailReportForm::WriteLines(const std::string& PartyId, const std::vector<TBalanceLine>& Lines) {
  const std::string discount = ufTranslateText("Discount");
  for (const TBalanceLine& line : Lines) {
    dbtblLines->Append();
    dbtblLines->FieldByName(KeyField(kind_))->SetAsString(PartyId);
    dbtblLines->FieldByName("Date")->SetAsDateTime(line.Date);
    // Invo_No holds the sort number with its suffix character, not a number to print; RefNo is
    // what the reader sees. The detail event reads that suffix to recognise a document line.
    dbtblLines->FieldByName("Invo_No")->SetAsString(line.SortNo);
    dbtblLines->FieldByName("RefNo")->SetAsString(line.RefNo);
    // A discount line gets the translated caption whatever its own Type holds.
    dbtblLines->FieldByName("Type")->SetAsString(line.Kind == TBalanceLine::Discount ? discount : line.Type);
    if (Customer()) dbtblLines->FieldByName("Charges_Amt")->SetAsCurrency(line.Charges);
    dbtblLines->FieldByName("Subtotal")->SetAsCurrency(line.Subtotal);
    dbtblLines->FieldByName("Discount")->SetAsCurrency(line.DiscountAmt);
    dbtblLines->FieldByName("Tax")->SetAsCurrency(line.Tax);
    dbtblLines->FieldByName("Total")->SetAsCurrency(line.Total);
    dbtblLines->FieldByName("Payment")->SetAsCurrency(line.Payment);
    dbtblLines->Post();
  }
}

// Clears all state that the print events carry. report_ and reportBalance_ are reset nowhere else,
// so without this a repeated print would add to the totals of the one before.
void TBalanceDetailReportForm::ResetTotals() {
  groupPrinted_ = false;
  groupNumber_.clear();
  running_ = Currency();
  reportBalance_ = Currency();
  party_ = {};
  report_ = {};
}

// Reads the current line into the slots of kDetailColumns. For vendors slot 0 stays zero, because
// their table has no such field, and the other indexes keep their meaning.
TBalanceDetailReportForm::TSums TBalanceDetailReportForm::LineSums() const {
  TSums sums;
  for (std::size_t i = 0; i < kDetailColumns.size(); ++i) {
    if (!Customer() && i == 0) continue;
    sums.Amounts[i] = dbtblLines->FieldByName(kDetailColumns[i].Field)->AsCurrency();
  }
  return sums;
}

// ---- Print events ---------------------------------------------------------------------------

void TBalanceDetailReportForm::qrpGroupHeaderBeforePrint(TQRBand* Sender, bool& PrintBand) {
  const bool lines = dbtblLines->Active() && !dbtblLines->Eof();
  const bool row = dbtblPrevious->Active() && !dbtblPrevious->Eof();
  const Currency previous = row ? dbtblPrevious->FieldByName("PreviousBalance")->AsCurrency() : Currency();
  const Currency prepaid = row ? dbtblPrevious->FieldByName("AccuPrePaid")->AsCurrency() : Currency();
  // A party prints when it has lines or when either opening amount is not zero. An opening of 100
  // with a prepaid of 100 therefore still prints, although the two cancel out.
  groupPrinted_ = lines || previous != Currency() || prepaid != Currency();
  PrintBand = groupPrinted_;
  groupNumber_ = dbtblMaster->FieldByName(ufPartyTables(kind_).NoField)->AsString();
  if (!Customer()) {
    // The prepaid line shows only when there is an amount.
    Sender->SetHeight(prepaid != Currency() ? 36 : 18);
  }
  // Prepaid money lowers the opening balance: 500 brought forward with 120 prepaid starts the
  // lines at 380. A group that is not printed has both amounts at zero, so skipping this loses
  // nothing.
  if (PrintBand) running_ = previous - prepaid;
}

void TBalanceDetailReportForm::qrpGroupFooterBeforePrint(TQRBand* /*Sender*/, bool& PrintBand) {
  // The footer follows the decision of the header, so a suppressed party leaves no stray total
  // line.
  PrintBand = groupPrinted_;
}

void TBalanceDetailReportForm::qrpGroupFooterAfterPrint(TQRBand* /*Sender*/, bool /*BandPrinted*/) {
  // Closing balances add up across parties: 380 and then 70 give 450. Adding must come before the
  // clearing below, or the next party would be counted wrongly.
  reportBalance_ += running_;
  running_ = Currency();
  report_.Add(party_);
  party_ = {};
  groupPrinted_ = false;
}

void TBalanceDetailReportForm::qrpSubDetailBeforePrint(TQRBand* /*Sender*/, bool& /*PrintBand*/) {
  const TSums line = LineSums();
  const std::string sortNo = dbtblLines->FieldByName("Invo_No")->AsString();
  // The empty test has to come first, since back() on an empty string is undefined. A line without
  // a sort number counts as not being a document.
  const bool document = !sortNo.empty() && sortNo.back() == TBalanceLine::Document;
  // Slots 3, 4 and 5 are Total, Discount and Payment; the document flag lets ufBalanceMove tell a
  // document from the other lines.
  running_ += ufBalanceMove(document, line.Amounts[3], line.Amounts[4], line.Amounts[5]);
  party_.Add(line);
}

TAccountsReceivableDetailRpt::TAccountsReceivableDetailRpt(TComponent* AOwner)
    : TBalanceDetailReportForm(AOwner, "AccountsReceivableDetail", TPartyKind::Customer,
                               "Accounts Receivable Detail") {}

// The caption given here is also the name under which the base constructor asks for the report
// period.
TAccountsPayableDetailRpt::TAccountsPayableDetailRpt(TComponent* AOwner)
    : TBalanceDetailReportForm(AOwner, "AccountsPayableDetail", TPartyKind::Vendor, "Accounts Payable Detail") {}

}  // namespace norvik
