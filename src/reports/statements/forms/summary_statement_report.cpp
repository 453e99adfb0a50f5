/*
 * Computes the statements of the selected customers before printing, stores them in two work
 * tables and prints from there. The constructor makes the tables, bands and print handlers once.
 * Each run then reads the period, empties the tables, has ufSummaryStatement work out one customer
 * after another, and links both tables to the customer table. While a page prints, its third
 * header copies the balance row into shown_, and the footer takes its amounts from that copy. The
 * list kSummaryAmounts drives creating, filling, reading back and printing the amounts, so these
 * steps cannot drift apart.
 */
#include "reports/statements/forms/summary_statement_report.h"

#include "common/date_text.h"
#include "common/forms/dictionary.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "reporting/criteria_readers.h"
#include "reports/common/forms/print_rules.h"

namespace norvik {

namespace {

constexpr int kSummaryHeaderHeight = 170;
constexpr int kSummaryLineHeight = 18;
constexpr int kSummaryRowStep = 16;

// The balance row's amounts in field order, with the footer's caption of each
// and its place in the reconciliation (top down).
struct TSummaryAmount {
  const char* Field;
  // Pointer to the member of TSummaryBalance, which lets the same loop entry write the work table
  // field, read it back and print it.
  Currency TSummaryBalance::*Member;
  const char* Caption;
  // Counts from 0 and must be unique, or two amounts print on top of each other. It is independent
  // of the field order: AccuPrePaid is the second field but prints in row 7.
  int FooterRow;
};
constexpr TSummaryAmount kSummaryAmounts[] = {
    {"PreviousBalance", &TSummaryBalance::PreviousBalance, "Previous Balance", 0},
    {"AccuPrePaid", &TSummaryBalance::AccuPrePaid, "Pre Payment (-)", 7},
    {"Subtotal", &TSummaryBalance::Subtotal, "Sales Amount (+)", 3},
    {"Return", &TSummaryBalance::Return, "Return (+)", 4},
    {"Tax", &TSummaryBalance::Tax, "Tax (+)", 5},
    {"Discount", &TSummaryBalance::Discount, "Discount (-)", 6},
    {"ApplyAmt", &TSummaryBalance::ApplyAmt, "Applied Amount (-)", 1},
    {"PayDisc", &TSummaryBalance::PayDisc, "Payment Discount (-)", 2},
    {"Total", &TSummaryBalance::Total, "Total", 8},
};
// 48 + 16 * 9 + 8 = 200. The 9 is the number of entries in kSummaryAmounts, so another amount
// needs another row here.
constexpr int kSummaryFooterHeight = 48 + kSummaryRowStep * 9 + 8;

TWorkTableDef PrevBalTableDef() {
  TWorkTableDef def;
  def.Fields.push_back({"Cust_ID", ftString, 6});
  for (const TSummaryAmount& amount : kSummaryAmounts) def.Fields.push_back({amount.Field, ftCurrency, 0});
  // Cust_ID has to lead the index, because ParseTable links the table to the current customer
  // through it.
  def.Indexes = {{"byCust_ID", "Cust_ID;PreviousBalance"}};
  return def;
}

TWorkTableDef SummaryLineTableDef() {
  TWorkTableDef def;
  def.Fields = {{"Cust_ID", ftString, 6},    {"Date", ftDate, 0},      {"Cust_Name", ftString, 30},
                {"Type", ftString, 12},      {"Ref_No", ftString, 10}, {"SubTotal", ftCurrency, 0},
                {"Tax", ftCurrency, 0},      {"Discount", ftCurrency, 0}, {"Total", ftCurrency, 0}};
  // Within a customer the lines print by date and then by reference, whatever order WriteStatement
  // appended them in.
  def.Indexes = {{"byCust_ID", "Cust_ID;Date;Ref_no"}};
  return def;
}

// Shared by the headings and the lines, which keeps both in the same place. The first entry of
// each row also becomes part of a control name that BuildLines looks up, such as "qrpDBTxtRefNo",
// so renaming one means changing the lookup too. The last entry marks the amount columns.
constexpr TCustomerStatementColumn kSummaryColumns[] = {
    {"Date", "Date", "Date", 2, 75, false},
    {"RefNo", "Ref No.", "Ref_No", 80, 95, false},
    {"Customer", "Customer", "Cust_Name", 178, 170, false},
    {"SubTotal", "Subtotal", "SubTotal", 350, 100, true},
    {"Tax", "Tax", "Tax", 452, 100, true},
    {"Discount", "Discount", "Discount", 554, 100, true},
    {"Total", "Total", "Total", 656, 108, true},
};

}  // namespace

TSummaryCustStatementRpt::TSummaryCustStatementRpt(TComponent* AOwner)
    : TStatementReportForm(AOwner, "SummaryCustStatement", "Statement", poPortrait) {
  // The data source members are null until these two calls set them, and the builders below hand
  // them to the controls, so the work tables have to come first.
  dbtblPrevBal = upAddWorkTable("PrevBal", "prevbal.DB", dbsrcPrevBal);
  dbtblCustStat = upAddWorkTable("CustStat", "custstat.DB", dbsrcCustStat);
  qrpQuickReport->BeforePrint = [this](TComponent* Sender, bool& PrintReport) {
    qrpQuickReportBeforePrint(Sender, PrintReport);
  };
  // Every selected customer has a balance row, so every one gets a statement.
  qrpQuickReport->OnFilter = [this](bool& PrintRecord) {
    PrintRecord = HasLines() || (dbtblPrevBal->Active() && !dbtblPrevBal->Eof());
  };

  BuildPageHeader();
  BuildLines();
  BuildFooter();

  // Steps A.
  upTranslate();
  // Dereferences qrpPageHeader1, so the header band must exist by now.
  upAddCriteriaLines(*qrpPageHeader1, kSummaryHeaderHeight);
  upOpenCustomers();
  CreateTempTable();
}

// Runs once per form; later runs empty the tables and fill them again. This function hides the
// base class's function of the same name, hence the qualified calls.
void TSummaryCustStatementRpt::CreateTempTable() {
  TReportForm::CreateTempTable(*dbtblPrevBal, PrevBalTableDef());
  TReportForm::CreateTempTable(*dbtblCustStat, SummaryLineTableDef());
}

// The values at the right are set by OnPrint handlers, which run at print time. They therefore
// show the period, customer and page of the moment, although the controls are made before any
// period has been read.
void TSummaryCustStatementRpt::BuildPageHeader() {
  const int width = BodyWidth();
  TQRBand* band = upAddStatementHeader(kSummaryHeaderHeight, "Statement", 400);
  // Captions and their values at the right: date, period, page, phone.
  const auto row = [&](const char* CaptionName, const char* Caption, const char* ValueName, int Top) {
    return upAddCaptionedValue(CaptionName, Caption, ValueName, width - 290, 70, taLeftJustify, width - 220, 220,
                               Top);
  };
  row("qrpLblReportDate", "Date", "qrpDBTxtReportDate", 36)->OnPrint = [this](TComponent*, std::string& Value) {
    Value = ": " + ufDateToText(Formats().DateFormat, Date());
  };
  row("qrpLblPeriod", "Period", "qrpDBTxtPeriod", 52)->OnPrint = [this](TComponent*, std::string& Value) {
    Value = ": " + ufDateToText(Formats().DateFormat, FromDate) + " ~ " + ufDateToText(Formats().DateFormat, ToDate);
  };
  row("qrpLblPageNo", "Page No.", "qrpDBTxtPageNo", 68)->OnPrint = [this](TComponent*, std::string& Value) {
    // Without a current line the value is the bare colon, with no page number after it.
    Value = HasLines() ? ": " + std::to_string(StatementPage()) : std::string(": ");
  };
  row("qrpLblPhone", "Phone", "qrpDBTxtPhone", 96)->OnPrint = [this](TComponent*, std::string& Value) {
    Value = ": " + dbtblCustomer->FieldByName("CUST_PHON1")->AsString();
  };

  // The customer: name and bill address as stored.
  TQRDBText* name = AddDBText(this, band, "qrpDBTxtCustName", dbsrcCustomer, "CUST_NAME", 20, 96);
  name->SetBounds(20, 96, 380, 15);
  // The four address lines start at 112, 125, 138 and 151. The last one ends at 165, just inside
  // the header height of 170.
  for (int i = 0; i < 4; ++i) {
    const int top = 112 + 13 * i;
    AddDBText(this, band, "qrpDBTxtBillAddr" + std::to_string(i + 1), dbsrcCustomer, "BILL_ADD" + std::to_string(i + 1),
              20, top)
        ->SetBounds(20, top, 380, 14);
  }
  qrpPageHeader2 = upAddColumnHeadings("qrpPageHeader2", kSummaryColumns);

  qrpPageHeader3 = AddBand(this, qrpQuickReport, "qrpPageHeader3", rbPageHeader, 22);
  AddLabel(this, qrpPageHeader3, "qrpLblPrevBalance", "Balance from previous period", 80, 4)
      ->SetBounds(80, 4, 300, 15);
  TQRDBText* previous = AddDBText(this, qrpPageHeader3, "qrpDBTxtPrevBalance", dbsrcPrevBal, "PreviousBalance", 656, 4);
  // Same left edge and width as the Total column in kSummaryColumns, so the balance brought
  // forward stands in line with the totals below it.
  previous->SetBounds(656, 4, 108, 15);
  previous->SetAlignment(taRightJustify);
  // The balance row is copied once this band has printed, which frees the footer from depending on
  // where the table stands when the page ends.
  qrpPageHeader3->AfterPrint = [this](TQRBand* Sender, bool BandPrinted) { qrpPageHeader3AfterPrint(Sender, BandPrinted); };
}

void TSummaryCustStatementRpt::BuildLines() {
  // A customer without documents shows one empty line.
  qrpDetail = AddBand(this, qrpQuickReport, "qrpDetail", rbDetail, kSummaryLineHeight);
  // The opposite of the test given to upAddLines below, so a record prints either the empty line
  // or its documents, not both.
  qrpDetail->BeforePrint = [this](TQRBand*, bool& PrintBand) { PrintBand = !HasLines(); };
  qrpSubDetail = upAddLines(dbsrcCustStat, kSummaryColumns, [this] { return HasLines(); }, qrpDetailLink);
  for (const TCustomerStatementColumn& column : kSummaryColumns) {
    // FindComponent returns the controls by the names built from the column list. The result of
    // the cast is used unchecked, so upAddLines has to have created them before this loop.
    if (column.Right) upPrintAsLineAmount(*dynamic_cast<TQRDBText*>(FindComponent(std::string("qrpDBTxt") + column.Name)), Formats());
  }
  auto* reference = dynamic_cast<TQRDBText*>(FindComponent("qrpDBTxtRefNo"));
  reference->OnPrint = [this](TComponent*, std::string& Value) {
    // The prefix depends on the length of the translated type, so the same document can get
    // another prefix in another language.
    Value = ufSummaryRefPrefix(ufTranslateText(dbtblCustStat->FieldByName("Type")->AsString())) + Value;
  };
}

void TSummaryCustStatementRpt::BuildFooter() {
  const int width = BodyWidth();
  qrpPageFooter = AddBand(this, qrpQuickReport, "qrpPageFooter", rbPageFooter, kSummaryFooterHeight);
  TQRBand* band = qrpPageFooter;
  AddShape(this, band, "qrpHrzFooter", qrsHorLine, 0, 2, width, 1);
  upAddRemarks(band, 0, 10, width - 330);
  const int captionLeft = width - 320;
  const int amountLeft = width - 150;
  for (const TSummaryAmount& amount : kSummaryAmounts) {
    // Row 7 starts at 10 + 16 * 7 = 122 and ends at 137. The total in row 8 is moved down by 6 to
    // 144, which leaves room for the rule drawn at 140.
    const int top = 10 + kSummaryRowStep * amount.FooterRow + (amount.FooterRow == 8 ? 6 : 0);
    AddLabel(this, band, std::string("qrpLbl") + amount.Field, amount.Caption, captionLeft, top)
        ->SetBounds(captionLeft, top, 165, 15);
    TQRDBText* value = upAddValue(band, std::string("qrpDBTxtSum") + amount.Field, amountLeft, top, 150, taRightJustify);
    const Currency TSummaryBalance::*member = amount.Member;
    // Reads shown_ when the footer prints, not now; the member pointer is captured by value and
    // picks the amount.
    value->OnPrint = [this, member](TComponent*, std::string& Value) { Value = ufLineAmountText(shown_.*member, Formats()); };
    // Just the values are collected for upClosingPage to hide. The captions are not, so they print
    // on the earlier pages of a statement as well.
    amounts_.push_back(value);
  }
  AddShape(this, band, "qrpHrzTotal", qrsHorLine, amountLeft, 10 + kSummaryRowStep * 8 + 2, 150, 1);
  qrpPageFooter->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) { qrpPageFooterBeforePrint(Sender, PrintBand); };
  qrpPageFooter->AfterPrint = [this](TQRBand* Sender, bool BandPrinted) { qrpPageFooterAfterPrint(Sender, BandPrinted); };
}

// ---- Steps B -------------------------------------------------------------------------------

void TSummaryCustStatementRpt::qrpQuickReportBeforePrint(TComponent* /*Sender*/, bool& PrintReport) {
  // The skeleton's steps without its no-data test.
  PrintReport = false;
  // Must come before InsertData, which selects documents by FromDate and ToDate.
  upGetReportPeriod(Caption(), FromDate, ToDate);
  // PrintReport is still false here, so work tables that cannot be emptied cancel the run instead
  // of mixing old rows with new ones.
  if (!WorkTables().EmptyAll()) return;
  InsertData();
  // Drops amounts left from an earlier run, which the footer would show if no balance row is read.
  shown_ = {};
  upStartStatements();
  PrintReport = true;
}

void TSummaryCustStatementRpt::InsertData() { ParseTable(); }

void TSummaryCustStatementRpt::ParseTable() {
  // An earlier run leaves both tables linked to the customer table. The link is taken off before
  // the customer loop moves that table and rows are appended.
  for (TCTable* table : {dbtblPrevBal, dbtblCustStat}) {
    table->SetMasterSource(nullptr);
    table->SetIndexName("");
  }
  TPartyBooks books(TPartyKind::Customer);
  const TStatementPeriod period{FromDate, ToDate};
  for (dbtblCustomer->First(); !dbtblCustomer->Eof(); dbtblCustomer->Next()) {
    const std::string id = CustomerId();
    // The currency's decimals are passed as the decimals to which tax is rounded.
    WriteStatement(id, ufSummaryStatement(books, id, period, Formats().CurrencyDecimals));
  }
  // The index goes in before the link, because the link matches CUST_ID against its first field.
  // From here on each table shows just the rows of the current customer.
  for (TCTable* table : {dbtblPrevBal, dbtblCustStat}) {
    table->SetIndexName("byCust_ID");
    upLinkDetail(*table, *dbsrcCustomer, "CUST_ID");
  }
}

void TSummaryCustStatementRpt::WriteStatement(const std::string& CustId, const TSummaryStatement& Statement) {
  // Written even when the customer has no documents: the report's filter lets such a customer
  // through because this row exists.
  dbtblPrevBal->Append();
  dbtblPrevBal->FieldByName("Cust_ID")->SetAsString(CustId);
  for (const TSummaryAmount& amount : kSummaryAmounts) {
    dbtblPrevBal->FieldByName(amount.Field)->SetAsCurrency(Statement.Balance.*amount.Member);
  }
  dbtblPrevBal->Post();
  for (const TSummaryLine& line : Statement.Lines) {
    dbtblCustStat->Append();
    dbtblCustStat->FieldByName("Cust_ID")->SetAsString(CustId);
    dbtblCustStat->FieldByName("Date")->SetAsDateTime(line.Date);
    dbtblCustStat->FieldByName("Cust_Name")->SetAsString(line.CustName);
    dbtblCustStat->FieldByName("Type")->SetAsString(line.Type);
    dbtblCustStat->FieldByName("Ref_No")->SetAsString(line.RefNo);
    dbtblCustStat->FieldByName("SubTotal")->SetAsCurrency(line.SubTotal);
    dbtblCustStat->FieldByName("Tax")->SetAsCurrency(line.Tax);
    dbtblCustStat->FieldByName("Discount")->SetAsCurrency(line.Discount);
    dbtblCustStat->FieldByName("Total")->SetAsCurrency(line.Total);
    dbtblCustStat->Post();
  }
}

// ---- Print events --------------------------------------------------------------------------

bool TSummaryCustStatementRpt::HasLines() const {
  // Eof moves with printing, so this tells whether a line is left at the current position, not
  // whether the customer had one at all. An unlinked table would hold the lines of all customers,
  // so it counts as having none.
  return dbtblCustStat->Active() && !dbtblCustStat->Eof() && dbtblCustStat->MasterSource() != nullptr;
}

void TSummaryCustStatementRpt::qrpPageHeader3AfterPrint(TQRBand* /*Sender*/, bool /*BandPrinted*/) {
  // Leaves shown_ as it is when there is no balance row for the customer, or the table is not
  // linked yet.
  if (!dbtblPrevBal->Active() || dbtblPrevBal->Eof() || dbtblPrevBal->MasterSource() == nullptr) return;
  for (const TSummaryAmount& amount : kSummaryAmounts) {
    TField* field = dbtblPrevBal->FieldByName(amount.Field);
    shown_.*amount.Member = field->IsNull() ? Currency() : field->AsCurrency();
  }
}

void TSummaryCustStatementRpt::upClosingPage(bool LastPage) {
  // The amounts cover the whole statement, so they are shown on its last page and hidden on the
  // pages before it.
  for (TQRPrintable* amount : amounts_) amount->SetVisible(LastPage);
}

// Keeps one customer's amounts from reaching the footer of the next statement.
void TSummaryCustStatementRpt::upStatementEnded() { shown_ = {}; }

}  // namespace norvik
