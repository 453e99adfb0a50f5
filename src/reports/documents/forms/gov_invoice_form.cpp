/*
 * Prints invoices on the government layout, one document per header record with its lines from a
 * linked table. The constructor builds the bands, binds the run handlers and opens the tables.
 * During a run, the handler at each new header copies that invoice's totals and line count into
 * members, and the line handler then works out one printed line at a time. Most controls on the
 * line and footer bands take their text from those members when they print, not from a field, so
 * the members must be filled before their band prints. The page header's plain texts are bound to
 * the header table directly.
 */
#include "reports/documents/forms/gov_invoice_form.h"

#include "common/forms/dictionary.h"
#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/printer_settings.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "reporting/forms/document_form_setup.h"
#include "reports/common/forms/print_rules.h"
#include "reports/documents/forms/slip_layout.h"

namespace norvik {

namespace {

constexpr int kGovLineHeight = 20;
constexpr int kGovTitleHeight = 21;

// Gives the translation a plain one-argument form, so it can be handed as a callback to the
// functions that compose the line and the amount in words.
std::string GovPhrase(std::string_view English) { return ufTranslateText(English); }

// Returns zero for a missing field, a null value or a table at its end, so sums and totals need no
// checks of their own. The pointer is tested first because FindField may give none.
Currency GovMoney(const TCTable& Table, const char* Name) {
  TField* field = Table.FindField(Name);
  return field == nullptr || field->IsNull() || Table.Eof() ? Currency() : field->AsCurrency();
}

// The line columns: title, width, value text, line field.
struct TGovColumn {
  const char* Title;
  int Width;
  // Has to begin with the eight characters "qrpDBTxt", which upAddLineColumns cuts off to name the
  // title label.
  const char* Name;
  const char* Field;
};
// The order matters: upAddLineColumns picks the text and the alignment by position. The widths add
// up to 768, with columns starting at 0, 110, 408, 508 and 628.
constexpr TGovColumn kGovColumns[] = {
    {"Items", 110, "qrpDBTxtItemCode", "PART_NO"},        {"Description", 298, "qrpDBTxtDescription", "PART_DESC"},
    {"Qty", 100, "qrpDBTxtQty", "QTY"},                   {"Price", 120, "qrpDBTxtPriceEach", "UNIT_PRICE"},
    {"Amount", 140, "qrpDBTxtAmount", "EXT_PRICE"},
};

}  // namespace

TIRSInvoiceRpt::TIRSInvoiceRpt(TComponent* AOwner) : TReportForm(AOwner, "IRSInvoice") {
  SetName("IRSInvoiceRpt");
  GenerationSteps.ReadPeriod = false;
  GenerationSteps.ApplyColumnLayout = false;
  dbTblInvohd = new TCTable(this);
  dbTblInvohd->SetName("dbTblInvohd");
  dbTblInvohd->SetDatabaseName("Norvikdbase");
  dbTblInvohd->SetTableName("Invohd.DB");
  dbTblInvohd->SetIndexName("byCUST_NAME");
  dbsrcInvohd = new TDataSource(this);
  dbsrcInvohd->SetName("dbsrcInvohd");
  dbsrcInvohd->SetDataSet(dbTblInvohd);
  TblInvodt = new TCTable(this);
  TblInvodt->SetName("TblInvodt");
  TblInvodt->SetDatabaseName("Norvikdbase");
  TblInvodt->SetTableName("invodt.DB");
  // Linked on INVOHD_ID, the line table shows just the rows of the current header record. The line
  // count and the detail band both rely on this.
  TblInvodt->SetIndexFieldNames("INVOHD_ID");
  TblInvodt->SetMasterFields("INVOHD_ID");
  TblInvodt->SetMasterSource(dbsrcInvohd);
  dbsrcInvodt = new TDataSource(this);
  dbsrcInvodt->SetName("dbsrcInvodt");
  dbsrcInvodt->SetDataSet(TblInvodt);
  qrpQuickReport->SetDataSource(dbsrcInvohd);
  qrpQuickReport->SetReportTitle("IRS Invoice");
  // Needs the data sources above, which the controls are bound to, and must come before the
  // handlers below, which are attached to the bands it creates.
  upBuildBands();

  qrpQuickReport->BeforePrint = [this](TComponent* Sender, bool& PrintReport) {
    qrpQuickReportBeforePrint(Sender, PrintReport);
  };
  qrpQuickReport->AfterDetail = [this](TComponent* Sender) { qrpQuickReportAfterDetail(Sender); };
  qrpPageHeader1->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) {
    qrpPageHeader1BeforePrint(Sender, PrintBand);
  };
  qrpSubDetail->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) { qrpSubDetailBeforePrint(Sender, PrintBand); };
  qrpPageFooter->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) {
    qrpPageFooterBeforePrint(Sender, PrintBand);
  };

  // Creation: translation, the invoices only, the tables; no stored order
  // or criteria.
  upTranslate();
  // Set before opening, so the first record read is already an invoice. The header is then opened
  // ahead of the lines that follow it.
  dbTblInvohd->SetFilter("Tran_Type = 'INVOICE'");
  dbTblInvohd->SetFiltered(true);
  upOpenData(*dbTblInvohd);
  upOpenData(*TblInvodt);
}

// Each band is created before the helper that fills it. upAddLineColumns needs two of them, as it
// puts the titles on qrpPageHeader4 and the values on qrpSubDetail.
void TIRSInvoiceRpt::upBuildBands() {
  qrpblnkPageHeader = AddBand(this, qrpQuickReport, "qrpblnkPageHeader", rbPageHeader, 48);
  qrpPageHeader1 = AddBand(this, qrpQuickReport, "qrpPageHeader1", rbPageHeader, 112);
  upAddHeaderFields();
  qrpPageHeader4 = AddBand(this, qrpQuickReport, "qrpPageHeader4", rbPageHeader, kGovTitleHeight);
  qrpSubDetail = AddBand(this, qrpQuickReport, "qrpSubDetail", rbSubDetail, kGovLineHeight);
  upAddLineColumns();
  qrpDetailLink = new TQRDetailLink(this, qrpQuickReport);
  qrpDetailLink->SetName("qrpDetailLink");
  qrpDetailLink->SetDataSource(dbsrcInvodt);
  qrpDetailLink->SetDetailBand(qrpSubDetail);
  qrpPageFooter = AddBand(this, qrpQuickReport, "qrpPageFooter", rbPageFooter, 120);
  upAddFooter();
}

void TIRSInvoiceRpt::upAddHeaderFields() {
  TQRBand* band = qrpPageHeader1;
  struct Field {
    const char* LabelName;
    const char* Caption;
    const char* TextName;
    const char* DataField;
    int Left, Top;
  };
  const Field fields[] = {
      {"qrpLblInvoiceNo", "Invoice No.", "qrpDBTxtInvoiceNo", "INVO_NO", 0, 0},
      {"qrpLblCustName", "Customer Name", "qrpDBTxtCustName", "CUST_NAME", 0, 20},
      {"qrpLblBillAddress", "Bill To Address", "qrpDBTxtBillAddress", "BILL_ADD1", 0, 40},
      {"qrpLblInspNo", "Inspect No.", "qrpDBTxtInspNo", "INSPECT_NO", 430, 0},
      {"qrpLblIRSNo", "IRS No.", "qrpDBTxtIRSNo", "IRS_NO", 430, 20},
      {"qrpLblBuyerTaxNo", "Buyer Tax No.", "qrpdbtxtBuyerTaxNo", "TAX_NO", 430, 40},
  };
  for (const Field& field : fields) {
    upSlipLabel(this, band, field.LabelName, field.Caption, field.Left, field.Top, 110);
    // The value starts where its 110-wide label ends. Left-hand values run from 110 to 410, clear
    // of the second column at 430; right-hand ones run from 540 to 768, the right edge of the item
    // columns.
    upSlipText(this, band, field.TextName, dbsrcInvohd, field.DataField, field.Left + 110, field.Top,
               field.Left == 0 ? 300 : 228);
  }
  // Era year, month and day of the government invoice date.
  struct DatePart {
    const char* Name;
    const char* Caption;
    std::string TGovDateTexts::*Part;
    int Left;
  };
  const DatePart parts[] = {{"qrplblYear", "Year", &TGovDateTexts::Year, 430},
                            {"qrplblMonth", "Month", &TGovDateTexts::Month, 540},
                            {"qrplblDay", "Day", &TGovDateTexts::Day, 650}};
  for (const DatePart& part : parts) {
    TQRLabel* label = upSlipLabel(this, band, part.Name, part.Caption, part.Left, 72, 100);
    const std::string word = part.Caption;
    // The pointer to member selects the year, month or day, but date_ itself is read when the
    // label prints. The text therefore follows the date set by qrpPageHeader1BeforePrint for that
    // page.
    std::string TGovDateTexts::*member = part.Part;
    label->OnPrint = [this, label, word, member](TComponent*, std::string& Value) {
      Value = ufGovDateLabelText(style_, date_.*member, GovPhrase(word), label->Caption());
    };
    // Labels in this list are made visible again after the paper set-up of each run.
    alwaysShown_.push_back(label);
  }
}

void TIRSInvoiceRpt::upAddLineColumns() {
  int left = 0;
  int n = 0;
  for (const TGovColumn& column : kGovColumns) {
    // The first column has no number in its control names: qrpRecPageHeader4, then
    // qrpRec1PageHeader4 and so on. The rules start one column later, so column 1 gets
    // qrpVrtPageHeader4 and column 2 gets qrpVrt1PageHeader4.
    const std::string suffix = n == 0 ? std::string() : std::to_string(n);
    // One unit wider than the column, so neighbouring boxes share a border: the first covers 0 to
    // 110 and the second starts at 110.
    upSlipBox(this, qrpPageHeader4, "qrpRec" + suffix + "PageHeader4", left, 0, column.Width + 1, kGovTitleHeight + 1,
              true);
    // For example, qrpDBTxtItemCode gives qrpLblItemCodeTitle.
    upSlipLabel(this, qrpPageHeader4, "qrpLbl" + std::string(column.Name).substr(8) + "Title", column.Title, left + 2, 4,
                column.Width - 4, taCenter);
    if (n > 0) {
      const std::string rule = n == 1 ? "qrpVrtPageHeader4" : "qrpVrt" + std::to_string(n - 1) + "PageHeader4";
      columnRules_.push_back(upSlipVertRule(this, qrpPageHeader4, rule, left, kGovTitleHeight));
    }
    const bool number = n >= 2;
    TQRDBText* value = upSlipText(this, qrpSubDetail, column.Name, dbsrcInvodt, column.Field, left + 3, 3,
                                  column.Width - 6, number ? taRightJustify : taLeftJustify);
    const TReportFormats& formats = Formats();
    // The printed text comes from line_, not from the bound field, because a printed line can
    // stand for several records. The number columns hold their own copy of the formats, taken
    // here; the footer totals ask for them at print time.
    switch (n) {
      case 0:
        value->OnPrint = [this](TComponent*, std::string& Value) { Value = line_.ItemCode; };
        break;
      case 1:
        value->OnPrint = [this](TComponent*, std::string& Value) { Value = line_.Description; };
        break;
      case 2:
        value->OnPrint = [this, formats](TComponent*, std::string& Value) { Value = ufQtyText(line_.Qty, formats); };
        break;
      case 3:
        value->OnPrint = [this, formats](TComponent*, std::string& Value) {
          Value = ufPriceText(line_.UnitPrice, formats);
        };
        break;
      default:
        value->OnPrint = [this, formats](TComponent*, std::string& Value) {
          Value = ufLineAmountText(line_.Amount, formats);
        };
        break;
    }
    left += column.Width;
    ++n;
  }
  // The two outer edges, at 0 and at 768, join the inner rules in the list that is stretched down
  // to the footer at each run.
  columnRules_.push_back(upSlipVertRule(this, qrpPageHeader4, "qrpbslVrtPageHeader4", 0, kGovTitleHeight));
  columnRules_.push_back(upSlipVertRule(this, qrpPageHeader4, "qrpbslVrt1PageHeader4", left, kGovTitleHeight));
  upSlipHorzRule(this, qrpSubDetail, "qrpHrzSubDetail", 0, kGovLineHeight - 1, left);
}

// Lays out from the right edge of the printable width: captions end at width - 150, and the amount
// boxes fill the last 140 units. Rows fall at 6, 26 and 46, which leaves the space from 72 down
// for the amount in words.
void TIRSInvoiceRpt::upAddFooter() {
  TQRBand* band = qrpPageFooter;
  const int width = static_cast<int>(qrpQuickReport->PageWidth() - qrpQuickReport->Page().LeftMargin -
                                     qrpQuickReport->Page().RightMargin);
  upSlipHorzRule(this, band, "qrpHrzPageFooter", 0, 0, width);
  struct Total {
    const char* LabelName;
    const char* Caption;
    const char* Name;
    Currency TIRSInvoiceRpt::*Amount;
  };
  const Total totals[] = {{"qrpLblSubtotal", "Subtotal", "qrpDBTxtSubtotal", &TIRSInvoiceRpt::subtotal_},
                          {"qrpLblTax", "Tax ", "qrpDBTxtTax", &TIRSInvoiceRpt::tax_},
                          {"qrpLblTotal", "Total", "qrpDBTxtTotal", &TIRSInvoiceRpt::total_}};
  int top = 6;
  for (const Total& total : totals) {
    upSlipLabel(this, band, total.LabelName, total.Caption, width - 260, top, 110, taRightJustify);
    upSlipBox(this, band, std::string(total.Name) + "Box", width - 140, top - 2, 140, 19);
    // Has no data source or field; OnPrint supplies the whole text from the member chosen by the
    // pointer, read at print time.
    TQRDBText* amount = upSlipText(this, band, total.Name, nullptr, "", width - 136, top, 132, taRightJustify);
    Currency TIRSInvoiceRpt::*member = total.Amount;
    amount->OnPrint = [this, member](TComponent*, std::string& Value) { Value = ufTotalText(this->*member, Formats()); };
    // Just the amount is switched by the footer handler. Its caption and box are not in the list.
    lastPageOnly_.push_back(amount);
    top += 20;
  }
  struct Mark {
    const char* LabelName;
    const char* Caption;
    const char* Name;
    const char* Type;
    int Left;
  };
  const Mark marks[] = {{"qrpLblTaxable", "Is Taxable", "qrpdbtxtTaxable", "1", 0},
                        {"qrpLblZeroTax", "Zero Tax", "qrpdbtxtZeroTax", "2", 130},
                        {"qrpLblExempt", "Exempt", "qrpdbtxtExempt", "3", 260}};
  for (const Mark& mark : marks) {
    upSlipLabel(this, band, mark.LabelName, mark.Caption, mark.Left, 6, 80);
    upSlipBox(this, band, std::string(mark.Name) + "Box", mark.Left + 82, 4, 22, 19);
    TQRDBText* text = upSlipText(this, band, mark.Name, nullptr, "", mark.Left + 84, 6, 18, taCenter);
    const std::string type = mark.Type;
    // Each box passes its own code along with the invoice's tax type: the box at 0 asks about "1",
    // the next about "2" and the last about "3".
    text->OnPrint = [this, type](TComponent*, std::string& Value) { Value = ufGovTaxMark(taxType_, type); };
  }
  // The caption is a placeholder that OnPrint replaces with total_ in words. This label is not in
  // lastPageOnly_, so the footer handler leaves its visibility alone.
  TQRLabel* words = upSlipLabel(this, band, "qrplblMoneyString", "Money String", 0, 72, width - 160);
  words->SetWordWrap(true);
  words->SetHeight(40);
  words->OnPrint = [this](TComponent*, std::string& Value) { Value = ufGovTotalWords(total_, GovPhrase); };
  alwaysShown_.push_back(words);
}

// Counts by walking the lines of the current invoice, giving 0 when there are none. It ends on the
// first record again, so the detail band starts from the top; calling it while lines are printing
// would lose the position.
int TIRSInvoiceRpt::ufDocumentLineCount() {
  int count = 0;
  for (TblInvodt->First(); !TblInvodt->Eof(); TblInvodt->Next()) ++count;
  TblInvodt->First();
  return count;
}

void TIRSInvoiceRpt::qrpQuickReportBeforePrint(TComponent* Sender, bool& PrintReport) {
  TReportForm::qrpQuickReportBeforePrint(Sender, PrintReport);
  // The base handler may cancel the run, in which case nothing below is touched.
  if (!PrintReport) return;
  lineNo_ = 0;
  // The blank top band takes room on full pages only; the column rules run
  // from the item titles down to the page footer.
  if (blankTopHeight_ == 0) blankTopHeight_ = qrpblnkPageHeader->Height();
  // Puts back the height kept from the first run, so a change made during one run doesn't carry
  // over into the next.
  qrpblnkPageHeader->SetHeight(blankTopHeight_);
  qrpblnkPageHeader->SetEnabled(QRPrinter().PageFraction >= 1);
  upColumnRulesToFooter(*qrpQuickReport, columnRules_, {qrpblnkPageHeader, qrpPageHeader1, qrpPageFooter});
  style_ = ufPaperStyleRule(ProgramSettings().gVoucherPaper).Style;
  TColor bandColor = clWhite;
  // Preprinted and blank paper differ in the flag passed to the set-up; with another style the
  // form keeps its built layout.
  if (style_ == TPaperStyle::Preprint) upSetupDocumentForm(*this, true, bandColor);
  if (style_ == TPaperStyle::Blank) upSetupDocumentForm(*this, false, bandColor);
  // Has to follow the set-up, so that its choice of visible labels doesn't decide over these.
  for (TQRCustomLabel* label : alwaysShown_) label->SetVisible(true);
  pages_.Start();
}

// Starts the invoice the header table now stands on, before its lines print. The page break must
// come first, since everything after it overwrites the members that the old footer reads.
void TIRSInvoiceRpt::qrpQuickReportAfterDetail(TComponent* /*Sender*/) {
  // The footer this break prints still shows the previous document's totals.
  if (pages_.NextDocument()) qrpQuickReport->NewPage();
  lineNo_ = 0;
  // Known before the tenth line prints, which stands for the rest.
  lineCount_ = ufDocumentLineCount();
  firstNine_ = Currency();
  // Copied because the header table has already moved to the next invoice, or to its end, when the
  // last footer of this one prints.
  subtotal_ = GovMoney(*dbTblInvohd, "SUBTOTAL");
  tax_ = GovMoney(*dbTblInvohd, "TAX_TOTAL");
  total_ = GovMoney(*dbTblInvohd, "TOTAL");
  taxType_ = Trim(dbTblInvohd->FieldByName("TAX_TYPE_ID")->AsString());
}

// Reads the table directly, unlike the footer: at a page break between invoices it already stands
// on the new one. Without a date, 0 is passed with the flag set, so a null field is not converted.
void TIRSInvoiceRpt::qrpPageHeader1BeforePrint(TQRBand* /*Sender*/, bool& /*PrintBand*/) {
  TField* date = dbTblInvohd->FieldByName("IRS_DATE");
  const bool none = dbTblInvohd->Eof() || date->IsNull();
  date_ = ufGovInvoiceDateTexts(none, none ? 0 : date->AsDateTime(), ProgramSettings().gDateFormat);
}

// Works out line_ before the band's controls print from it. Line numbers start at 1 and go up for
// each record, including those whose band is then suppressed.
void TIRSInvoiceRpt::qrpSubDetailBeforePrint(TQRBand* /*Sender*/, bool& PrintBand) {
  ++lineNo_;
  TGovInvoiceLineIn in;
  in.LineNo = lineNo_;
  in.LineCount = lineCount_;
  // With no current record the part, quantity and price keep their defaults, and the line is still
  // composed from the rest.
  if (!TblInvodt->Eof()) {
    in.PartNo = TblInvodt->FieldByName("PART_NO")->AsString();
    in.Description = TblInvodt->FieldByName("PART_DESC")->AsString();
    in.Qty = TblInvodt->FieldByName("QTY")->AsFloat();
    in.ExtPrice = GovMoney(*TblInvodt, "EXT_PRICE");
  }
  in.InvoiceNo = dbTblInvohd->FieldByName("INVO_NO")->AsString();
  in.Subtotal = subtotal_;
  in.FirstNineAmount = firstNine_;
  line_ = ufGovInvoiceLine(in, GovPhrase);
  // Added after the line is composed, so the tenth line receives the sum of the nine before it.
  // With twelve lines, a subtotal of 1000 and 900 in the first nine, it is given 1000 and 900,
  // which leaves 100 for lines ten to twelve.
  if (lineNo_ < kGovInvoiceMaxLines) firstNine_ += in.ExtPrice;
  PrintBand = line_.Prints;
}

void TIRSInvoiceRpt::qrpPageFooterBeforePrint(TQRBand* /*Sender*/, bool& /*PrintBand*/) {
  const bool last = pages_.PageFooter(dbTblInvohd->Eof());
  // Set both ways at each footer. An invoice of two pages hides its amounts on the first and shows
  // them on the second.
  for (TQRPrintable* control : lastPageOnly_) control->SetVisible(last);
}

}  // namespace norvik
