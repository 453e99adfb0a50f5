/*
 * Builds the voucher forms in code: the constructor creates four linked tables, lays out the
 * bands, installs the print handlers and opens the data. The current APPHD record drives
 * everything else, since APPDT and VENDOR follow it and RECEHD follows the current APPDT line.
 * When a generation starts, BeforePrint decides whether there is anything to print; after that the
 * OnPrint handlers supply the texts that are not plain fields. The second form reuses all of this
 * and adds page breaks and the paper style, while the base constructor gives it its filter and
 * index.
 */
#include "reports/checks/payment_voucher.h"

#include "common/amount_words.h"
#include "common/forms/dictionary.h"
#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "reporting/criteria_filter.h"
#include "reporting/forms/document_form_setup.h"
#include "reporting/forms/print_launcher.h"
#include "reports/checks/check_print.h"
#include "reports/common/forms/print_rules.h"
#include "reports/documents/document_anatomy.h"
#include "reports/documents/forms/slip_layout.h"

namespace norvik {

namespace {

// Columns of the voucher's lines.
const std::vector<TSlipColumn> kVoucherColumns = {
    {"Receive/DM No.", 190}, {"Receive/DM Date", 190}, {"Receive/DM Amount", 194}, {"Amount Paid", 194}};

}  // namespace

// Sets properties only and does not open the table, because the caller still has to set the index,
// the master link and perhaps a filter before upOpenData runs.
TCTable* NewVoucherTable(TComponent* Owner, const char* Name, const char* TableName) {
  auto* table = new TCTable(Owner);
  table->SetName(Name);
  table->SetDatabaseName("Norvikdbase");
  table->SetTableName(TableName);
  return table;
}

TDataSource* NewVoucherSource(TComponent* Owner, const char* Name, TDataSet* DataSet) {
  auto* source = new TDataSource(Owner);
  source->SetName(Name);
  source->SetDataSet(DataSet);
  return source;
}

// The criteria are wrapped in their own parentheses so that an "or" inside them cannot escape the
// bank condition: "A=1 or B=2" becomes "(BANK_NO<>'') and (A=1 or B=2)". Criteria made of blanks
// count as none, which avoids an empty "and ()".
std::string ufBankPaymentFilter(const std::string& Criteria) {
  if (Trim(Criteria).empty()) return "(BANK_NO<>'')";
  return "(BANK_NO<>'') and (" + Criteria + ")";
}

// Any style other than the two tested falls through both conditions and leaves the form untouched.
// bandColor exists just to be passed on; its value is not used afterwards.
void upApplyCheckPaper(TForm& Form) {
  const TPaperStyle style = ufPaperStyleRule(ProgramSettings().gCheckPaper).Style;
  TColor bandColor = clWhite;
  if (style == TPaperStyle::Preprint) upSetupDocumentForm(Form, true, bandColor);
  if (style == TPaperStyle::Blank) upSetupDocumentForm(Form, false, bandColor);
}

TPrintCheckRpt::TPrintCheckRpt(TComponent* AOwner) : TPrintCheckRpt(AOwner, "PrintCheck", false) {}

// The order matters here: tables and sources come first because the bands bind to them,
// translation follows once the labels exist, and the tables open last with links and filter
// already in place.
TPrintCheckRpt::TPrintCheckRpt(TComponent* AOwner, std::string_view Caption, bool OnePerPage)
    : TReportForm(AOwner, Caption), onePerPage_(OnePerPage) {
  SetName(std::string(Caption) + "Rpt");
  // With these two steps off, the base BeforePrint neither reads a report period nor applies a
  // column layout; the voucher has no period line and its columns are fixed.
  GenerationSteps.ReadPeriod = false;
  GenerationSteps.ApplyColumnLayout = false;
  dbtblApphd = NewVoucherTable(this, "dbtblApphd", "APPHD.DB");
  dbsrcApphd = NewVoucherSource(this, "dbsrcApphd", dbtblApphd);
  dbtblAppdt = NewVoucherTable(this, "dbtblAppdt", "APPDT.DB");
  // The index starts with the linking field, as a master link needs, and APPDT_ID then gives the
  // lines of one payment a stable order.
  dbtblAppdt->SetIndexFieldNames("APPHD_ID;APPDT_ID");
  dbtblAppdt->SetMasterFields("APPHD_ID");
  dbtblAppdt->SetMasterSource(dbsrcApphd);
  dbsrcAppdt = NewVoucherSource(this, "dbsrcAppdt", dbtblAppdt);
  dbtblRecehd = NewVoucherTable(this, "dbtblRecehd", "RECEHD.DB");
  dbtblRecehd->SetIndexFieldNames("RECEHD_ID");
  dbtblRecehd->SetMasterFields("RECEHD_ID");
  // The receiving hangs on the payment line, not on the payment, so each step of the sub-detail
  // band through APPDT also moves RECEHD to the document that line pays.
  dbtblRecehd->SetMasterSource(dbsrcAppdt);
  dbsrcRecehd = NewVoucherSource(this, "dbsrcRecehd", dbtblRecehd);
  dbtblVendor = NewVoucherTable(this, "dbtblVendor", "VENDOR.DB");
  dbtblVendor->SetIndexFieldNames("VEND_ID");
  dbtblVendor->SetMasterFields("VEND_ID");
  dbtblVendor->SetMasterSource(dbsrcApphd);
  dbsrcVendor = NewVoucherSource(this, "dbsrcVendor", dbtblVendor);
  qrpQuickReport->SetDataSource(dbsrcApphd);
  qrpQuickReport->SetReportTitle("Payment Voucher");
  upBuildBands();

  // Replaces the handler the TReportForm constructor installed; the method it calls runs the base
  // step itself, so nothing of the base sequence is lost.
  qrpQuickReport->BeforePrint = [this](TComponent* Sender, bool& PrintReport) {
    qrpQuickReportBeforePrint(Sender, PrintReport);
  };
  qrpQuickReport->AfterDetail = [this](TComponent* Sender) { qrpQuickReportAfterDetail(Sender); };

  upTranslate();
  if (onePerPage_) {
    // Only payments made from a bank, narrowed by the stored criteria.
    dbtblApphd->SetIndexName("byVEND_NAME");
    std::string criteria;
    // The criteria are read once, while the form is constructed, so a form that already exists
    // keeps the filter it was created with.
    upGetReportCriteria(Caption, criteria);
    dbtblApphd->SetFilter(ufBankPaymentFilter(criteria));
    // Filtering can be switched on unconditionally because the expression always contains at least
    // the bank condition.
    dbtblApphd->SetFiltered(true);
  }
  // The header table is opened first, so the tables linked to it, directly or through APPDT, find
  // their master open.
  for (TCTable* table : {dbtblApphd, dbtblAppdt, dbtblRecehd, dbtblVendor}) upOpenData(*table);
}

void TPrintCheckRpt::upBuildBands() {
  // The usable width between the margins; positions below are relative to a band, so the centred
  // and right-hand controls are all derived from it.
  const int width = static_cast<int>(qrpQuickReport->PageWidth() - qrpQuickReport->Page().LeftMargin -
                                     qrpQuickReport->Page().RightMargin);
  qrpPageHeader2 = AddBand(this, qrpQuickReport, "qrpPageHeader2", rbPageHeader, 200);
  TQRBand* band = qrpPageHeader2;
  TQRLabel* company = upSlipLabel(this, band, "qrpLblComanyName", "Company Name", 0, 0, width, taCenter);
  company->SetFont(ufSlipBoldFont(14));
  company->SetHeight(24);
  company->OnPrint = [this](TComponent* Sender, std::string& Value) { qrpLblCompanyNamePrint(Sender, Value); };
  for (int i = 1; i <= 4; ++i) {
    // The lines step by 15 from 26, giving tops of 26, 41, 56 and 71, which leaves the last one
    // clear of the title at 90.
    TQRLabel* line = upSlipLabel(this, band, "qrpLblAddr" + std::to_string(i), "", 0, 26 + 15 * (i - 1), width,
                                 taCenter);
    // i is captured by value because the handler runs long after the loop has ended. The settings
    // are read at print time, so the address is the one in force then.
    line->OnPrint = [i](TComponent*, std::string& Value) {
      const TProgramSettings& settings = ProgramSettings();
      const std::string* lines[] = {&settings.gCompanyAdd1, &settings.gCompanyAdd2, &settings.gCompanyAdd3,
                                    &settings.gCompanyAdd4};
      Value = *lines[i - 1];
    };
  }
  TQRLabel* title = upSlipLabel(this, band, "qrpLblTitle", "Payment Voucher", 0, 90, width, taCenter);
  title->SetFont(ufSlipBoldFont(12));
  title->SetHeight(20);
  upSlipLabel(this, band, "qrpLblVoucherNo", "Voucher No.", width - 260, 116, 100);
  upSlipText(this, band, "qrpDBTxtVoucherNo", dbsrcApphd, "APPHD_ID", width - 160, 116, 160);
  upSlipLabel(this, band, "qrpLblDate", "Date", width - 260, 132, 100);
  upSlipText(this, band, "qrpDBTxtDate", dbsrcApphd, "PAID_DATE", width - 160, 132, 160);
  upSlipLabel(this, band, "qrpLblVendNo", "Vendor No.", 0, 116, 100);
  upSlipText(this, band, "qrpDBTxtVendNo", dbsrcVendor, "VEND_NO", 100, 116, 200);
  upSlipLabel(this, band, "qrpLblPay", "PAY", 0, 132, 100);
  upSlipText(this, band, "qrpDBTxtPayName", dbsrcApphd, "PAY_NAME", 100, 132, 400);
  upSlipLabel(this, band, "qrpLblPaySfx", "The Sum of", 0, 150, 100);
  qrpLblPaidAmount = upSlipLabel(this, band, "qrpLblPaidAmount", "", 100, 150, width - 100);
  qrpLblPaidAmount->OnPrint = [this](TComponent* Sender, std::string& Value) { qrpLblPaidAmountPrint(Sender, Value); };
  upSlipLabel(this, band, "qrpLblNote", "Note:", 0, 170, 100);
  upSlipText(this, band, "qrpDBTxtNote", dbsrcApphd, "NOTE", 100, 170, width - 100);

  qrpPageHeader3 = AddBand(this, qrpQuickReport, "qrpPageHeader3", rbPageHeader, 22);
  // The title row returns the column boundaries, and the line and footer cells are placed from
  // them, so changing a width in kVoucherColumns moves headings, lines and total together. Four
  // columns need five edges, as edges[4] closes the last one.
  const std::vector<int> edges = upSlipTitleRow(
      this, qrpPageHeader3, kVoucherColumns,
      {"qrpLblReceiveNo", "qrpLblReceiveDate", "qrpLblReceiveAmount", "qrpLblAmountPaid"});

  qrpSubDetail = AddBand(this, qrpQuickReport, "qrpSubDetail", rbSubDetail, 18);
  // Each cell starts 4 inside its left edge and is 8 narrower than its column, leaving 4 free on
  // both sides: a gap of 190 gives a text 182 wide.
  upSlipText(this, qrpSubDetail, "qrpDBTxtInvoiceNo", dbsrcRecehd, "RECE_NO", edges[0] + 4, 2,
             edges[1] - edges[0] - 8);
  upSlipText(this, qrpSubDetail, "qrpDBTxtInvoiceDate", dbsrcRecehd, "RECE_DATE", edges[1] + 4, 2,
             edges[2] - edges[1] - 8);
  TQRDBText* total = upSlipText(this, qrpSubDetail, "qrpDBTxtInvoiceAmount", dbsrcRecehd, "TOTAL", edges[2] + 4, 2,
                                edges[3] - edges[2] - 8, taRightJustify);
  upPrintAsLineAmount(*total, Formats());
  TQRDBText* paid = upSlipText(this, qrpSubDetail, "qrpDBTxtAmountPaid", dbsrcAppdt, "APPL_AMT", edges[3] + 4, 2,
                               edges[4] - edges[3] - 8, taRightJustify);
  upPrintAsLineAmount(*paid, Formats());
  qrpDetailLink = new TQRDetailLink(this, qrpQuickReport);
  qrpDetailLink->SetName("qrpDetailLink");
  qrpDetailLink->SetDataSource(dbsrcAppdt);
  qrpDetailLink->SetDetailBand(qrpSubDetail);

  qrpPageFooter = AddBand(this, qrpQuickReport, "qrpPageFooter", rbPageFooter, 100);
  band = qrpPageFooter;
  upSlipHorzRule(this, band, "qrpHrzPageFooter", 0, 0, width);
  upSlipLabel(this, band, "qrpLblAppliedTotal", "Applied Total", edges[2], 6, edges[3] - edges[2] - 8,
              taRightJustify);
  qrpDBCalcAmountPaid = AddDBCalc(this, band, "qrpDBCalcAmountPaid", dbsrcAppdt, "APPL_AMT", qrpPageFooter,
                                  edges[3] + 4, 6);
  // The same left edge and width as the Amount Paid cell of the lines, so the right-aligned total
  // stands exactly under the amounts it adds up.
  qrpDBCalcAmountPaid->SetBounds(edges[3] + 4, 6, edges[4] - edges[3] - 8, kSlipTextHeight);
  qrpDBCalcAmountPaid->SetAlignment(taRightJustify);
  // The total follows a different rule from the lines: a zero line amount prints blank, while a
  // zero total is still printed.
  upPrintAsTotal(*qrpDBCalcAmountPaid, Formats());
  upSlipLabel(this, band, "qrpLblCheckNo", "Check No.", 0, 6, 90);
  // No data source is bound, because the text has to outlive the payment's record; the OnPrint
  // handler supplies it.
  qrpDBTxtRefNo = upSlipText(this, band, "qrpDBTxtRefNo", nullptr, "", 90, 6, 200);
  qrpDBTxtRefNo->OnPrint = [this](TComponent* Sender, std::string& Value) { qrpDBTxtRefNoPrint(Sender, Value); };
  const char* signatures[][2] = {
      {"qrpLblPrepared", "Prepared by"}, {"qrpLblAuthorized", "Authorized by"}, {"qrpLblReceived", "Received by"}};
  for (int i = 0; i < 3; ++i) {
    const int left = i * (width / 3);
    upSlipLabel(this, band, signatures[i][0], signatures[i][1], left, 56, 100);
    // Adding 6 to the name skips its "qrpLbl" prefix, so "qrpLblPrepared" yields "qrpHrzPrepared".
    // With a width of 768 each block is 256 wide: the caption takes 100, the rule 136, and 20
    // remain before the next block.
    upSlipHorzRule(this, band, std::string("qrpHrz") + (signatures[i][0] + 6), left + 100, 68, width / 3 - 120);
  }
}

void TPrintCheckRpt::qrpQuickReportBeforePrint(TComponent* Sender, bool& PrintReport) {
  TReportForm::qrpQuickReportBeforePrint(Sender, PrintReport);
  if (!PrintReport) return;
  // Clears the number left by an earlier generation of the same form, such as a preview followed
  // by a print.
  refNo_.clear();
}

// The footer that ends the report no longer sees the payment: it shows the
// check number captured after the payment's record.
void TPrintCheckRpt::qrpQuickReportAfterDetail(TComponent* /*Sender*/) {
  refNo_ = dbtblApphd->FieldByName("REF_NO")->AsString();
}

void TPrintCheckRpt::qrpLblPaidAmountPrint(TComponent* /*Sender*/, std::string& Value) {
  Value = ufCheckAmountWords(*dbtblApphd);
}

void TPrintCheckRpt::qrpDBTxtRefNoPrint(TComponent* /*Sender*/, std::string& Value) {
  // While a record is current its own field is read, since refNo_ stays empty until the first
  // payment's detail has ended.
  Value = dbtblApphd->Eof() ? refNo_ : dbtblApphd->FieldByName("REF_NO")->AsString();
}

// Passing true makes the base constructor choose the index and the filter; the page breaks
// themselves are made by the handler below.
TPaymentVoucherRpt::TPaymentVoucherRpt(TComponent* AOwner) : TPrintCheckRpt(AOwner, "PaymentVoucher", true) {
  qrpQuickReport->BeforeDetail = [this](TComponent*) {
    // The first payment already has the page the report opened, so breaking there as well would
    // put an empty page in front. Payments 2, 3 and so on each ask for a new one.
    if (qrpQuickReport->RecordNumber() > 1) qrpQuickReport->NewPage();
  };
  qrpQuickReport->BeforePrint = [this](TComponent* Sender, bool& PrintReport) {
    qrpQuickReportBeforePrint(Sender, PrintReport);
  };
}

void TPaymentVoucherRpt::qrpQuickReportBeforePrint(TComponent* Sender, bool& PrintReport) {
  TPrintCheckRpt::qrpQuickReportBeforePrint(Sender, PrintReport);
  if (!PrintReport) return;
  // Reached only when the base found data and let the report run, so a cancelled generation leaves
  // the form's controls as they were.
  upApplyCheckPaper(*this);
}

// The factories run when a form is requested, so the constructor's work, including reading the
// stored criteria, happens then and not at registration.
void upRegisterCheckForms() {
  RegisterReportClass("TPrintCheckRpt", [](TComponent* Owner) -> TForm* { return new TPrintCheckRpt(Owner); });
  RegisterReportClass("TPaymentVoucherRpt",
                      [](TComponent* Owner) -> TForm* { return new TPaymentVoucherRpt(Owner); });
  RegisterReportClass("TPrintCheckCMZRpt",
                      [](TComponent* Owner) -> TForm* { return new TPrintCheckCMZRpt(Owner); });
}

}  // namespace norvik
