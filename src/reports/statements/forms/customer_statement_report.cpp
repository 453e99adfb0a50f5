/*
 * Prints the open-item statement in two passes: ParseTable first writes the lines of the selected
 * customers to a work table, then the report walks the customers again and prints the rows linked
 * to each. The constructor builds the bands before it opens the customers and creates the work
 * table, because later steps work on controls that must already exist. As lines print, sums_
 * gathers their amounts; the balance column and the aging boxes read it at print time. It is
 * emptied once a statement's closing footer has printed.
 */
#include "reports/statements/forms/customer_statement_report.h"

#include "common/date_text.h"
#include "common/forms/dictionary.h"
#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "reporting/code_tables.h"
#include "reporting/forms/document_form_setup.h"
#include "reports/common/forms/print_rules.h"

namespace norvik {

namespace {

constexpr int kCustStatHeaderHeight = 184;
constexpr int kCustStatFooterHeight = 96;

// Name becomes part of the control names, and BuildLines finds the texts by those names, so a
// rename has to be made in both places. The last column has no field because it prints the running
// balance; the stored Balance goes to sums_ instead. Neighbouring columns leave a gap of at least
// 5: Debit ends at 615 and Credit starts at 620.
constexpr TCustomerStatementColumn kCustStatColumns[] = {
    {"Date", "Date", "Date", 4, 80, false},
    {"RefNo", "Reference No.", "RefNo", 90, 110, false},
    {"TranType", "Description", "Tran_Type", 205, 190, false},
    {"InvoApply", "Apply", "Invo_Apply", 400, 100, false},
    {"Debit", "Debit", "Debit", 505, 110, true},
    {"Credit", "Credit", "Credit", 620, 110, true},
    {"AmtDue", "Amt Due", "AmtDue", 735, 110, true},
    {"Balance", "Balance", "", 850, 110, true},
};

TWorkTableDef CustStatTableDef() {
  TWorkTableDef def;
  def.Fields = {{"Cust_ID", ftString, 6},   {"Date", ftDate, 0},          {"RefNo", ftString, 10},
                {"Invo_No", ftString, 10},  {"Tran_Type", ftString, 20},  {"Invo_Apply", ftString, 10},
                {"Credit", ftCurrency, 0},  {"Debit", ftCurrency, 0},     {"AmtDue", ftCurrency, 0},
                {"Balance", ftCurrency, 0}};
  // The key starts with Cust_ID because the master link selects rows by it. Within a customer,
  // rows then print by invoice number and, inside one invoice, by date.
  def.Indexes = {{"byCust_ID", "Cust_ID;Invo_No;Date"}};
  return def;
}

// A null amount counts as zero, so callers need no null check of their own.
Currency CustStatMoney(TCTable* Table, const char* Field) {
  TField* field = Table->FieldByName(Field);
  return field->IsNull() ? Currency() : field->AsCurrency();
}

}  // namespace

TCustomerStatementRpt::TCustomerStatementRpt(TComponent* AOwner)
    : TStatementReportForm(AOwner, "CustomerStatement", "Statement ", poLandscape) {
  // The data source comes back through the last argument. BuildLines binds the line texts to it,
  // so this has to run first.
  dbtblCustStat = upAddWorkTable("CustStat", "custstat.DB", dbsrcCustStat);
  qrpQuickReport->BeforePrint = [this](TComponent* Sender, bool& PrintReport) {
    qrpQuickReportBeforePrint(Sender, PrintReport);
  };

  BuildPageHeader();
  BuildLines();
  BuildFooter();

  // Steps A.
  upTranslate();
  // Needs qrpPageHeader1, which BuildPageHeader has created by now.
  upAddCriteriaLines(*qrpPageHeader1, kCustStatHeaderHeight);
  upOpenCustomers();
  CreateTempTable();
  upLoadTranTypeCodes();
  for (TQRPrintable* line : billAddress_) billAddressTops_.push_back(line->Top());
}

// The qualified call is required: this parameterless method hides the base class's version of the
// same name.
void TCustomerStatementRpt::CreateTempTable() { TReportForm::CreateTempTable(*dbtblCustStat, CustStatTableDef()); }

void TCustomerStatementRpt::BuildPageHeader() {
  const int width = BodyWidth();
  // Creates the band that the captioned rows below are placed on, so it has to come before them.
  TQRBand* band = upAddStatementHeader(kCustStatHeaderHeight, "Statement ", 420);
  // Dates, page and number: captions and values in two columns at the right.
  const auto row = [&](const char* CaptionName, const char* Caption, const char* ValueName, int Top) {
    // The caption runs from width - 300 to width - 155 and the value from width - 150 to the right
    // margin, which leaves 5 between them.
    return upAddCaptionedValue(CaptionName, Caption, ValueName, width - 300, 145, taRightJustify, width - 150, 150,
                               Top);
  };
  // The values are worked out while the header prints, so the page number is the current one on
  // each page.
  row("qrpLblStatementDate", "Statement Date:", "qrpDBTxtStatementDate", 36)->OnPrint =
      [this](TComponent*, std::string& Value) { Value = ufDateToText(Formats().DateFormat, Date()); };
  row("qrpLblPeriodEnding", "Period Ending Date:", "qrpDBTxtPeriodEnding", 52)->OnPrint =
      [this](TComponent*, std::string& Value) { Value = ufDateToText(Formats().DateFormat, ToDate); };
  row("qrpLblPage", "Page:", "qrpDBTxtPage", 68)->OnPrint =
      [this](TComponent*, std::string& Value) { Value = std::to_string(StatementPage()); };
  TQRDBText* custNo = row("qrpLblCustNo", "Customer No.:", "qrpDBTxtCustNo", 104);
  custNo->SetDataSource(dbsrcCustomer);
  custNo->SetDataField("CUST_NO");

  // The customer: name and the bill address, empty lines closed up.
  TQRDBText* name = AddDBText(this, band, "qrpDBTxtCustName", dbsrcCustomer, "CUST_NAME", 40, 104);
  name->SetBounds(40, 104, 400, 15);
  TFont bold;
  bold.Style.Include(fsBold);
  name->SetFont(bold);
  for (int i = 0; i < 4; ++i) {
    // The tops are 120, 135, 150 and 165, below the name at 104. upStatementStarts moves these
    // lines again for each customer.
    const int top = 120 + 15 * i;
    TQRDBText* line = AddDBText(this, band, "qrpDBTxtBillAddr" + std::to_string(i + 1), dbsrcCustomer,
                                "BILL_ADD" + std::to_string(i + 1), 40, top);
    line->SetBounds(40, top, 400, 15);
    billAddress_.push_back(line);
  }
  qrpPageHeader2 = upAddColumnHeadings("qrpPageHeader2", kCustStatColumns);
}

void TCustomerStatementRpt::BuildLines() {
  qrpDetail = AddBand(this, qrpQuickReport, "qrpDetail", rbDetail, 0);
  // The filter stops the lines at the end of the linked rows. A customer without rows prints no
  // line but keeps the page that the empty detail band gives it.
  qrpSubDetail = upAddLines(dbsrcCustStat, kCustStatColumns,
                            [this] { return dbtblCustStat->Active() && !dbtblCustStat->Eof(); }, qrpDetailLink);
  // Relies on upAddLines having named each text "qrpDBTxt" plus the column's Name.
  const auto text = [this](const char* Name) { return dynamic_cast<TQRDBText*>(FindComponent(Name)); };
  text("qrpDBTxtTranType")->OnPrint = [](TComponent*, std::string& Value) { Value = ufTranslateText(Value); };
  upPrintAsLineAmount(*text("qrpDBTxtDebit"), Formats());
  upPrintAsLineAmount(*text("qrpDBTxtCredit"), Formats());
  text("qrpDBTxtAmtDue")->OnPrint = [this](TComponent*, std::string& Value) {
    // The amount is read from the row, not from Value, which is already text. The kind of line
    // then decides the formatter.
    const Currency due = CustStatMoney(dbtblCustStat, "AmtDue");
    Value = InvoiceLine() ? ufNumberText(due, Formats()) : ufLineAmountText(due, Formats());
  };
  // The running balance after the line, on invoice, credit memo and receipt lines.
  text("qrpDBTxtBalance")->OnPrint = [this](TComponent*, std::string& Value) {
    // Any other line that names an invoice in Invo_Apply leaves this column blank, although sums_
    // has taken it in like the rest.
    const bool own = InvoiceLine() || dbtblCustStat->FieldByName("Invo_Apply")->AsString().empty();
    Value = own ? ufNumberText(sums_.Running(), Formats()) : std::string();
  };
  // The band's event runs before those of its texts, so the current line is already in sums_ when
  // the balance text reads Running().
  qrpSubDetail->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) { qrpSubDetailBeforePrint(Sender, PrintBand); };
}

void TCustomerStatementRpt::BuildFooter() {
  const int width = BodyWidth();
  qrpPageFooter = AddBand(this, qrpQuickReport, "qrpPageFooter", rbPageFooter, kCustStatFooterHeight);
  TQRBand* band = qrpPageFooter;
  // Controls put in agingFooter_ are hidden on middle pages. The remarks are not added to it and
  // so print on every page.
  agingFooter_.push_back(AddShape(this, band, "qrpHrzFooter", qrsHorLine, 0, 2, width, 1));
  upAddRemarks(band, 0, 10, width - 420);
  // Three boxes: a caption over an amount each.
  struct TBox {
    const char* Name;
    const char* Caption;
  };
  const TBox boxes[] = {{"Current", "Current"}, {"Overdue", "Overdue"}, {"Total", "Total"}};
  // Three boxes of 130 end flush with the right margin, at lefts width - 390, width - 260 and
  // width - 130. The remarks stop at width - 420, 30 before the first box.
  int left = width - 390;
  for (const TBox& box : boxes) {
    agingFooter_.push_back(AddShape(this, band, std::string("qrpShp") + box.Name, qrsRectangle, left, 10, 130, 46));
    agingFooter_.push_back(AddShape(this, band, std::string("qrpHrz") + box.Name, qrsHorLine, left, 30, 130, 1));
    TQRLabel* caption = AddLabel(this, band, std::string("qrpLbl") + box.Name, box.Caption, left, 13);
    caption->SetBounds(left + 2, 13, 126, 15);
    caption->SetAlignment(taCenter);
    agingFooter_.push_back(caption);
    TQRDBText* amount = upAddValue(band, std::string("qrpDBTxt") + box.Name + "Amt", left + 4, 36, 120, taRightJustify);
    agingFooter_.push_back(amount);
    left += 130;
  }
  const auto amount = [this](const char* Name) { return dynamic_cast<TQRDBText*>(FindComponent(Name)); };
  // The three amounts are read from sums_ while the footer prints, so sums_ must stay filled until
  // the band is done.
  amount("qrpDBTxtCurrentAmt")->OnPrint = [this](TComponent*, std::string& Value) {
    Value = ufTotalText(sums_.Current(), Formats());
  };
  amount("qrpDBTxtOverdueAmt")->OnPrint = [this](TComponent*, std::string& Value) {
    Value = ufTotalText(sums_.Overdue(), Formats());
  };
  amount("qrpDBTxtTotalAmt")->OnPrint = [this](TComponent*, std::string& Value) {
    Value = ufTotalText(sums_.Running(), Formats(), TZeroTotal::Blank);
  };
  // The base class has both handlers but does not attach them. Without these two lines no page
  // would be recognised as a statement's last, the sums would run on into the next customer and no
  // statement would be queued for its date stamp.
  qrpPageFooter->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) { qrpPageFooterBeforePrint(Sender, PrintBand); };
  qrpPageFooter->AfterPrint = [this](TQRBand* Sender, bool BandPrinted) { qrpPageFooterAfterPrint(Sender, BandPrinted); };
}

// ---- Steps B -------------------------------------------------------------------------------

void TCustomerStatementRpt::qrpQuickReportBeforePrint(TComponent* Sender, bool& PrintReport) {
  // Drops what an earlier generation may have left, for instance one that stopped before its last
  // footer.
  sums_.Clear();
  TReportForm::qrpQuickReportBeforePrint(Sender, PrintReport);
  // When the report is called off, the paper setup and the page state stay as they were.
  if (!PrintReport) return;
  // Pre-printed stationery carries the captions and boxes; the aging boxes
  // still print on each last page.
  if (!SameText(Trim(ProgramSettings().gStatementPaper), "Blank")) {
    // Reached for any setting other than "Blank", an empty one included; case and surrounding
    // spaces do not matter.
    TColor bandColor = clWhite;
    upSetupDocumentForm(*this, true, bandColor);
  }
  // Has to follow the fill, which leaves the customer table at its end; this call rewinds it.
  upStartStatements();
}

void TCustomerStatementRpt::InsertData() { ParseTable(); }

// Walks the report's own filtered customer table and appends a row per statement line. A customer
// without lines adds no row.
void TCustomerStatementRpt::ParseTable() {
  // Rows are written unlinked; the link to the customers follows the fill.
  dbtblCustStat->SetMasterSource(nullptr);
  dbtblCustStat->SetIndexName("");
  TPartyBooks books(TPartyKind::Customer);
  const TStatementPeriod period{FromDate, ToDate};
  const std::string discount = ufTranslateText("Discount");
  for (dbtblCustomer->First(); !dbtblCustomer->Eof(); dbtblCustomer->Next()) {
    const std::string id = CustomerId();
    for (const TStatementLine& line : ufStatementLines(books, id, period, discount)) {
      dbtblCustStat->Append();
      // The key that the link below matches with the customer's CUST_ID.
      dbtblCustStat->FieldByName("Cust_ID")->SetAsString(id);
      dbtblCustStat->FieldByName("Date")->SetAsDateTime(line.Date);
      dbtblCustStat->FieldByName("RefNo")->SetAsString(line.RefNo);
      dbtblCustStat->FieldByName("Invo_No")->SetAsString(line.InvoNo);
      dbtblCustStat->FieldByName("Tran_Type")->SetAsString(line.TranType);
      dbtblCustStat->FieldByName("Invo_Apply")->SetAsString(line.InvoApply);
      dbtblCustStat->FieldByName("Credit")->SetAsCurrency(line.Credit);
      dbtblCustStat->FieldByName("Debit")->SetAsCurrency(line.Debit);
      dbtblCustStat->FieldByName("AmtDue")->SetAsCurrency(line.AmtDue);
      dbtblCustStat->FieldByName("Balance")->SetAsCurrency(line.Balance);
      dbtblCustStat->Post();
    }
  }
  // The index is set before the link because the link matches CUST_ID with the leading field of
  // the active index.
  dbtblCustStat->SetIndexName("byCust_ID");
  upLinkDetail(*dbtblCustStat, *dbsrcCustomer, "CUST_ID");
}

// ---- Print events --------------------------------------------------------------------------

bool TCustomerStatementRpt::InvoiceLine() const {
  // Print handlers may ask when there is no current row; that counts as not an invoice line.
  if (!dbtblCustStat->Active() || dbtblCustStat->Eof()) return false;
  return ufInvoiceLine(dbtblCustStat->FieldByName("Tran_Type")->AsString(),
                       dbtblCustStat->FieldByName("Invo_Apply")->AsString());
}

// Adds the current row to the sums, so it must run exactly once for each printed line. A null date
// is passed as 0.
void TCustomerStatementRpt::qrpSubDetailBeforePrint(TQRBand* /*Sender*/, bool& /*PrintBand*/) {
  TField* date = dbtblCustStat->FieldByName("Date");
  sums_.Add(date->IsNull() ? 0 : date->AsDateTime(), CustStatMoney(dbtblCustStat, "AmtDue"),
            CustStatMoney(dbtblCustStat, "Balance"), {FromDate, ToDate});
}

// Closes up the bill address for the customer about to print. It starts from the tops saved by the
// constructor, not from the current ones, or the gaps closed for one customer would shift the next
// one's lines.
void TCustomerStatementRpt::upStatementStarts() {
  std::vector<bool> empty;
  for (int i = 0; i < 4; ++i) {
    TField* field = dbtblCustomer->FieldByName("BILL_ADD" + std::to_string(i + 1));
    // Null and empty text both count as an empty line.
    empty.push_back(field->IsNull() || field->AsString().empty());
  }
  const std::vector<int> tops = ufCloseUpTops(billAddressTops_, empty);
  for (std::size_t i = 0; i < billAddress_.size(); ++i) billAddress_[i]->SetTop(tops[i]);
}

// Called for every page footer with true or false, so boxes hidden on a middle page come back on
// the last one.
void TCustomerStatementRpt::upShowAgingFooter(bool Show) {
  for (TQRPrintable* control : agingFooter_) control->SetVisible(Show);
}

void TCustomerStatementRpt::upClosingPage(bool LastPage) { upShowAgingFooter(LastPage); }

// Runs after the closing footer has printed. Clearing earlier would lose the amounts in the boxes,
// and not clearing would carry this balance into the next customer's statement.
void TCustomerStatementRpt::upStatementEnded() { sums_.Clear(); }

}  // namespace norvik
