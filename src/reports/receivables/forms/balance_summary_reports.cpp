/*
 * Prints one line of four amounts per customer or vendor, optionally grouped by sales rep. The
 * constructor picks a master, either a table or a joined query, builds the bands and creates a
 * summary work table. InsertData fills that table through ParseTable and links it to the master,
 * so that it follows the printed record. The detail event then decides whether a line prints and
 * adds its amounts to rep_ or report_. With groups, the footer event passes rep_ on to report_, so
 * the summary band reads the same totals in all cases.
 */
#include "reports/receivables/forms/balance_summary_reports.h"

#include "engine/query/dataset/program_table.h"
#include "engine/query/dataset/tessel_query.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "reporting/code_tables.h"
#include "reporting/criteria_readers.h"
#include "reporting/criteria_store.h"
#include "reports/receivables/forms/receivables_layout.h"

namespace norvik {

namespace {

// The four amounts of a line, in print order.
struct TSummaryColumn {
  const char* Field;  // "Current" stands for CurrentAR or CurrentAP
  const char* Caption;
  int Left;
};
// The order matters beyond the layout, because slot 3 is treated as the total balance when zeros
// are formatted. The captions serve as keys too: BuildBands compares two of them to swap in the
// payable wording, so changing a text here means changing it there.
constexpr std::array<TSummaryColumn, 4> kSummaryColumns = {{{"PreviousBalance", "Previous Balance", 255},
                                                            {"AccuPrePaid", "Accumulated Prepaid", 383},
                                                            {"Current", "A/R This Period", 511},
                                                            {"TotalBalance", "Total Balance", 639}}};
constexpr int kSummaryAmountWidth = 125;
// The last column ends here: 639 + 125 = 764.
constexpr int kSummaryLineEnd = 764;

// Yields one row per matching pair of rep and customer, so a customer whose Sale_ID matches no rep
// does not appear. Sorting by Sale_ID keeps the rows of a rep together, which the group band
// relies on to print one header and footer per rep.
const std::array<const char*, 5> kSalesRepSQL = {
    "Select Salesman.Sale_Name, Salesman.Sale_ID, Salesman.Sale_No, Customer.Cust_Name, ",
    "Customer.Cust_ID, Customer.Cust_No", "from Salesman, Customer",
    "Where (  Salesman.Sale_ID = Customer.Sale_ID )", "Order by Salesman.Sale_ID"};

}  // namespace

TBalanceSummaryReportForm::TBalanceSummaryReportForm(TComponent* AOwner, std::string_view Caption,
                                                     TBalanceSummaryKind Kind, std::string_view Title)
    : TReportForm(AOwner, Caption), kind_(Kind) {
  const TPartyTables& tables = ufPartyTables(PartyKind());
  dbsrcMaster = new TDataSource(this);
  // Exactly one of dbqrySalesman and dbtblMaster is created, and the other stays null. Master()
  // depends on this to tell which one to return.
  if (Kind == TBalanceSummaryKind::SalesRep) {
    dbqrySalesman = new TTesselQuery(this);
    dbqrySalesman->SetName("dbqrySalesman");
    dbqrySalesman->SetDatabaseName(kCompanyDatabase);
    for (const char* line : kSalesRepSQL) dbqrySalesman->SQL().Add(line);
    dbsrcMaster->SetName("dbsrcSalesman");
    dbsrcMaster->SetDataSet(dbqrySalesman);
  } else {
    dbtblMaster = new TCTable(this);
    dbtblMaster->SetName(Kind == TBalanceSummaryKind::Receivable ? "dbtblCustomer" : "dbtblVendor");
    dbtblMaster->SetDatabaseName(kCompanyDatabase);
    dbtblMaster->SetTableName(tables.Master);
    dbtblMaster->SetIndexName(tables.NameIndex);
    dbsrcMaster->SetName(Kind == TBalanceSummaryKind::Receivable ? "dbsrcCustomer" : "dbsrcVendor");
    dbsrcMaster->SetDataSet(dbtblMaster);
  }
  dbtblSummary = new TCTable(this);
  dbtblSummary->SetName("dbtblSummary");
  dbtblSummary->SetTableName("sum.DB");
  dbsrcSummary = new TDataSource(this);
  dbsrcSummary->SetName("dbsrcSummary");
  dbsrcSummary->SetDataSet(dbtblSummary);
  qrpQuickReport->SetDataSource(dbsrcMaster);
  qrpQuickReport->SetReportTitle(Title);
  // Needs the data sources from above, and creates the qrpPageHeader that the criteria lines are
  // added to.
  BuildBands(Title);

  // Steps A.
  upTranslate();
  if (Kind != TBalanceSummaryKind::Receivable) upGetReportPeriod(Caption, FromDate, ToDate);
  upAddCriteriaLines(*qrpPageHeader, qrpPageHeader->Height());
  // Query and table take their criteria and order through different calls, but in both branches
  // this is done before the master is opened.
  if (Kind == TBalanceSummaryKind::SalesRep) {
    upApplyCriteria(*dbqrySalesman);
    upApplyOrder(*dbqrySalesman);
  } else {
    upApplyOrder();
    upApplyCriteria(*dbtblMaster);
  }
  upOpenData(Master());
  // ParseTable builds the same key name again for its writes and for the index, so the two places
  // must agree.
  const std::string key = PartyKind() == TPartyKind::Customer ? "Cust_ID" : "Vend_ID";
  CreateTempTable(*dbtblSummary, {{{key, ftString, 6},
                                   {"AccuPrePaid", ftCurrency, 0},
                                   {MovementField(), ftCurrency, 0},
                                   {"TotalBalance", ftCurrency, 0},
                                   {"PreviousBalance", ftCurrency, 0}},
                                  {{"by" + key, key}}});
  upLoadTranTypeCodes();
}

// Gives the rest of the class one view of either master. The cast is needed because the two
// pointers have unrelated static types in the conditional; the table then converts to the common
// base reference.
TDataSet& TBalanceSummaryReportForm::Master() const {
  return dbqrySalesman != nullptr ? static_cast<TDataSet&>(*dbqrySalesman) : *dbtblMaster;
}

// The sales rep report lists customers, so it shares their tables and books; only the payable
// report works on vendors.
TPartyKind TBalanceSummaryReportForm::PartyKind() const {
  return kind_ == TBalanceSummaryKind::Payable ? TPartyKind::Vendor : TPartyKind::Customer;
}

// Real field name behind the "Current" placeholder. Table creation, fill, detail controls and
// totals all ask here, which keeps them on the same column.
const char* TBalanceSummaryReportForm::MovementField() const {
  return kind_ == TBalanceSummaryKind::Payable ? "CurrentAP" : "CurrentAR";
}

void TBalanceSummaryReportForm::BuildBands(std::string_view Title) {
  const TPartyTables& tables = ufPartyTables(PartyKind());
  const bool payable = kind_ == TBalanceSummaryKind::Payable;
  const bool salesRep = kind_ == TBalanceSummaryKind::SalesRep;
  qrpPageHeader = upAddTitleBand(Title);
  qrpPageHeader1 = AddBand(this, qrpQuickReport, "qrpPageHeader1", rbPageHeader, 22);
  upAddHeadingBox(this, qrpPageHeader1, "qrpRecHeading", kSummaryLineEnd);
  const char* numberCaption = payable ? "Vendor No." : (salesRep ? "Cust. No." : "Customer No.");
  const char* nameCaption = payable ? "Vendor " : (salesRep ? "Customer " : "Customer");
  AddLabel(this, qrpPageHeader1, "qrpLblCustNo", numberCaption, 2, 3)->SetWidth(95);
  AddLabel(this, qrpPageHeader1, "qrpLblCustName", nameCaption, 100, 3)->SetWidth(150);
  for (const TSummaryColumn& column : kSummaryColumns) {
    // A copy, so that the payable wording can replace it without touching the shared column list.
    std::string caption = column.Caption;
    if (payable && caption == "Previous Balance") caption = "Previous A/P";
    if (payable && caption == "A/R This Period") caption = "A/P This Period";
    upAddAmountCaption(this, qrpPageHeader1, std::string("qrpLbl") + column.Field, caption, column.Left, 3,
                       kSummaryAmountWidth);
  }

  // Only the sales rep report has groups. In the other two, qrpgroup and its bands stay null, and
  // later code must test the kind before using them.
  if (salesRep) {
    qrpGroupHeader = AddBand(this, qrpQuickReport, "qrpGroupHeader", rbGroupHeader, 20);
    AddLabel(this, qrpGroupHeader, "qrpLblSaleNo", "Sales Rep. No.", 2, 2)->SetWidth(90);
    AddDBText(this, qrpGroupHeader, "qrpDBTxtSaleNo", dbsrcMaster, "Sale_No", 95, 2)->SetWidth(80);
    AddLabel(this, qrpGroupHeader, "qrpLblSaleName", "Sales Rep.", 280, 2)->SetWidth(80);
    AddDBText(this, qrpGroupHeader, "qrpDBTxtSaleName", dbsrcMaster, "Sale_Name", 365, 2)->SetWidth(300);
    qrpgroup = new TQRGroup(this, qrpQuickReport);
    qrpgroup->SetName("qrpgroup");
    qrpgroup->SetDataField("Sale_ID");
    qrpgroup->SetHeaderBand(qrpGroupHeader);
  }

  qrpDetail = AddBand(this, qrpQuickReport, "qrpDetail", rbDetail, 18);
  // For the sales rep report the names must be those in the select list of kSalesRepSQL.
  AddDBText(this, qrpDetail, "qrpDBTxtCustNo", dbsrcMaster, salesRep ? "Cust_No" : tables.NoField, 2, 1)
      ->SetWidth(95);
  AddDBText(this, qrpDetail, "qrpDBTxtCustName", dbsrcMaster, salesRep ? "Cust_Name" : tables.NameField, 100, 1)
      ->SetWidth(150);
  for (const TSummaryColumn& column : kSummaryColumns) {
    const std::string field = std::string_view(column.Field) == "Current" ? MovementField() : column.Field;
    // Only the total balance of the receivable report goes through ufNumberText; the other amounts
    // use ufLineAmountText.
    const bool always = kind_ == TBalanceSummaryKind::Receivable && field == "TotalBalance";
    TQRDBText* text = upAddAmountText(this, qrpDetail, std::string("qrpDBTxt") + column.Field, dbsrcSummary,
                                      field, column.Left, 1, kSummaryAmountWidth);
    text->OnPrint = [this, text, always](TComponent*, std::string& Value) {
      TField* data = text->Field();
      // With no summary row for the current party the table is at its end, and the amount counts
      // as zero.
      const Currency amount =
          data != nullptr && !dbtblSummary->Eof() ? data->AsCurrency() : Currency();
      Value = always ? ufNumberText(amount, Formats()) : ufLineAmountText(amount, Formats());
    };
  }
  qrpDetail->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) { qrpDetailBeforePrint(Sender, PrintBand); };

  if (salesRep) {
    qrpGroupFooter = AddBand(this, qrpQuickReport, "qrpGroupFooter", rbGroupFooter, 22);
    upAddRule(this, qrpGroupFooter, "qrpHrzGroupFooter", kSummaryColumns[0].Left, 0,
              kSummaryLineEnd - kSummaryColumns[0].Left);
    AddDBText(this, qrpGroupFooter, "qrpDBTxtSaleNoSfx", dbsrcMaster, "Sale_No", 2, 3)->OnPrint =
        [](TComponent*, std::string& Value) { Value = "<< " + Value + ">>"; };
    for (std::size_t i = 0; i < kSummaryColumns.size(); ++i) {
      // Shows rep_ as gathered by the detail lines. The AfterPrint handler below empties it only
      // when the band has printed.
      upAddAmountLabel(this, qrpGroupFooter, std::string("qrpLblRep") + kSummaryColumns[i].Field,
                       kSummaryColumns[i].Left, 3, kSummaryAmountWidth)
          ->OnPrint = [this, i](TComponent*, std::string& Value) { Value = ufLineAmountText(rep_[i], Formats()); };
    }
    qrpgroup->SetFooterBand(qrpGroupFooter);
    qrpGroupFooter->AfterPrint = [this](TQRBand* Sender, bool BandPrinted) {
      qrpGroupFooterAfterPrint(Sender, BandPrinted);
    };
  }

  qrpSummary = AddBand(this, qrpQuickReport, "qrpSummary", rbSummary, 26);
  upAddRule(this, qrpSummary, "qrpHrzSummary", 0, 1, kSummaryLineEnd);
  AddLabel(this, qrpSummary, "qrpLblTotal", "Total", 100, 5);
  for (std::size_t i = 0; i < kSummaryColumns.size(); ++i) {
    // Slot 3 is TotalBalance, so the grand total treats a zero in the same way as the detail
    // column above it.
    const bool always = kind_ == TBalanceSummaryKind::Receivable && i == 3;
    upAddAmountLabel(this, qrpSummary, std::string("qrpLbl") + kSummaryColumns[i].Field + "Sfx",
                     kSummaryColumns[i].Left, 5, kSummaryAmountWidth)
        ->OnPrint = [this, i, always](TComponent*, std::string& Value) {
      Value = ufTotalText(report_[i], Formats(), always ? TZeroTotal::Prints : TZeroTotal::Blank);
    };
  }
}

// ---- Steps B ------------------------------------------------------------------------------

void TBalanceSummaryReportForm::InsertData() { ParseTable(); }

// Computes and stores one row for each master record. Link and index are taken off first, because
// the loop moves the master and a linked table would follow it.
void TBalanceSummaryReportForm::ParseTable() {
  dbtblSummary->SetMasterSource(nullptr);
  dbtblSummary->SetIndexName("");
  const TPartyTables& tables = ufPartyTables(PartyKind());
  const std::string key = PartyKind() == TPartyKind::Customer ? "Cust_ID" : "Vend_ID";
  TPartyBooks books(PartyKind());
  const TBalancePeriod period{FromDate, ToDate};
  // The loop works on the common base type, so the query and the tables share the same fill.
  TDataSet& master = Master();
  for (master.First(); !master.Eof(); master.Next()) {
    const std::string id = master.FieldByName(tables.IdField)->AsString();
    const TBalanceSummary row = ufBalanceSummary(books, id, period);
    dbtblSummary->Append();
    dbtblSummary->FieldByName(key)->SetAsString(id);
    dbtblSummary->FieldByName("AccuPrePaid")->SetAsCurrency(row.AccuPrePaid);
    dbtblSummary->FieldByName(MovementField())->SetAsCurrency(row.Current);
    dbtblSummary->FieldByName("TotalBalance")->SetAsCurrency(row.TotalBalance);
    dbtblSummary->FieldByName("PreviousBalance")->SetAsCurrency(row.PreviousBalance);
    dbtblSummary->Post();
  }
  // Index first, then link: the link selects on the party key that leads this index, for example
  // "byCust_ID". From here on the summary table moves with the master.
  dbtblSummary->SetIndexName("by" + key);
  upLinkDetail(*dbtblSummary, *dbsrcMaster, tables.IdField);
}

void TBalanceSummaryReportForm::ResetTotals() {
  // rep_ is also cleared after each rep's footer, but report_ only here, so a repeated print
  // depends on this call to start from zero.
  rep_ = {};
  report_ = {};
}

// ---- Print events ---------------------------------------------------------------------------

void TBalanceSummaryReportForm::qrpDetailBeforePrint(TQRBand* /*Sender*/, bool& PrintBand) {
  // Starts at zero, so a party without a summary row is handled like one whose amounts are all
  // zero.
  TAmounts line{};
  if (dbtblSummary->Active() && !dbtblSummary->Eof()) {
    for (std::size_t i = 0; i < kSummaryColumns.size(); ++i) {
      const std::string field =
          std::string_view(kSummaryColumns[i].Field) == "Current" ? MovementField() : kSummaryColumns[i].Field;
      line[i] = dbtblSummary->FieldByName(field)->AsCurrency();
    }
  }
  // All four amounts must be zero, not just their sum. With a previous balance of 100, a prepaid
  // of 100 and a total of 0, the line still prints.
  const bool allZero = line == TAmounts{};
  // The sales-rep report prints every customer, zero or not.
  PrintBand = kind_ == TBalanceSummaryKind::SalesRep || !allZero;
  if (!PrintBand) return;
  // Sales rep lines go to rep_ alone and reach report_ through the group footer. Adding them to
  // both here would count them twice in the grand total.
  for (std::size_t i = 0; i < line.size(); ++i) {
    (kind_ == TBalanceSummaryKind::SalesRep ? rep_ : report_)[i] += line[i];
  }
}

void TBalanceSummaryReportForm::qrpGroupFooterAfterPrint(TQRBand* /*Sender*/, bool /*BandPrinted*/) {
  // Rolls the finished rep into the report: reps with 300 and 200 give 500. Clearing rep_
  // afterwards lets the next rep start from zero and keeps this one from being added again.
  for (std::size_t i = 0; i < rep_.size(); ++i) report_[i] += rep_[i];
  rep_ = {};
}

TAccountsReceivableSummaryRpt::TAccountsReceivableSummaryRpt(TComponent* AOwner)
    : TBalanceSummaryReportForm(AOwner, "AccountsReceivableSummary", TBalanceSummaryKind::Receivable,
                                "Accounts Receivable Summary") {}

// Selecting Payable switches the books to vendors, the movement field to CurrentAP and two
// captions to their A/P wording.
TAccountsPayableSummaryRpt::TAccountsPayableSummaryRpt(TComponent* AOwner)
    : TBalanceSummaryReportForm(AOwner, "AccountsPayableSummary", TBalanceSummaryKind::Payable,
                                "Accounts Payable Summary") {}

// Selecting SalesRep replaces the master table with the joined query and adds the group bands;
// customers with all amounts at zero are listed as well.
TAcctsReceivableSumSalesRepRpt::TAcctsReceivableSumSalesRepRpt(TComponent* AOwner)
    : TBalanceSummaryReportForm(AOwner, "AcctsReceivableSumSalesRep", TBalanceSummaryKind::SalesRep,
                                "Accounts Receivable Summary by Sales Rep") {}

}  // namespace norvik
