/*
 * Prints receipts, journal vouchers and bank slips on bands and controls that the constructors
 * place by hand. A constructor creates the tables and sources, then the controls and event
 * handlers, and then translates, applies the stored criteria and opens the tables, the header
 * table before those that follow it. Receipts and bank slips put their whole content in the page
 * header and use an empty detail band to step through the records, with a new page asked for ahead
 * of each record after the first. The voucher prints its lines in a sub-detail band and keeps its
 * page numbers and totals per journal in fields that the footer reads later.
 */
#include "reports/documents/forms/slip_forms.h"

#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "reporting/criteria_filter.h"
#include "reports/common/forms/print_rules.h"
#include "reports/documents/forms/slip_layout.h"
#include "reports/documents/slip_rules.h"

namespace norvik {

namespace {

constexpr const char* kSlipDatabase = "Norvikdbase";

// The table belongs to Owner, which frees it; the pointers the forms keep are for access and need
// no delete.
TCTable* NewSlipTable(TComponent* Owner, const char* Name, const char* TableName) {
  auto* table = new TCTable(Owner);
  table->SetName(Name);
  table->SetDatabaseName(kSlipDatabase);
  table->SetTableName(TableName);
  return table;
}

TDataSource* NewSlipSource(TComponent* Owner, const char* Name, TDataSet* DataSet) {
  auto* source = new TDataSource(Owner);
  source->SetName(Name);
  source->SetDataSet(DataSet);
  return source;
}

// A lookup table that follows the header on one key field.
void upSlipFollowHeader(TCTable& Table, TDataSource& Header, const char* Field) {
  // One field name serves as the lookup's index and as the header's key, so the field has to be
  // called the same in both tables. When the header moves, the lookup moves to the matching
  // record.
  Table.SetIndexFieldNames(Field);
  Table.SetMasterFields(Field);
  Table.SetMasterSource(&Header);
}

// Gives the receipt rules a plain function they can be handed for translating their phrases.
std::string ufSlipPhrase(std::string_view English) { return ufTranslateText(English); }

// Gives zero when the field does not exist, holds null or the table stands at its end, so callers
// can print or compare the amount without testing first.
Currency ufSlipMoney(const TCTable& Table, const char* Name) {
  TField* field = Table.FindField(Name);
  return field == nullptr || field->IsNull() || Table.Eof() ? Currency() : field->AsCurrency();
}

// A caption followed by " : " when it prints.
void upSlipColon(TQRLabel* Label) {
  // The separator is added to the printed text and not to the caption, so the caption stays the
  // bare phrase for translation.
  Label->OnPrint = [](TComponent*, std::string& Value) { Value += " : "; };
}

// The width between the margins: a page of 816 with margins of 24 on both sides gives 768. The
// cast drops a fraction.
int ufSlipPrintWidth(const TQuickReport& Report) {
  return static_cast<int>(Report.PageWidth() - Report.Page().LeftMargin - Report.Page().RightMargin);
}

}  // namespace

// ---- Receipt -------------------------------------------------------------------------------

TReceiptRpt::TReceiptRpt(TComponent* AOwner) : TReportForm(AOwner, "Receipt") {
  SetName("ReceiptRpt");
  GenerationSteps.ReadPeriod = false;
  GenerationSteps.ApplyColumnLayout = false;
  dbtblArphd = NewSlipTable(this, "dbtblArphd", "ARPHD.DB");
  // The receipt table has no index on the customer's name; its customer
  // index keeps a customer's receipts together.
  dbtblArphd->SetIndexName("CUST_ID");
  dbsrcArphd = NewSlipSource(this, "dbsrcArphd", dbtblArphd);
  dbtblCustomer = NewSlipTable(this, "dbtblCustomer", "CUSTOMER.DB");
  // Needs dbsrcArphd, so the receipt table and its source are created first. The customer number,
  // name and address below then belong to the current receipt.
  upSlipFollowHeader(*dbtblCustomer, *dbsrcArphd, "CUST_ID");
  dbsrcCustomer = NewSlipSource(this, "dbsrcCustomer", dbtblCustomer);
  qrpQuickReport->SetDataSource(dbsrcArphd);
  qrpQuickReport->SetReportTitle("Official Receipt");

  const int width = ufSlipPrintWidth(*qrpQuickReport);
  qrpblnkPageHeader = AddBand(this, qrpQuickReport, "qrpblnkPageHeader", rbPageHeader, 0);
  // The whole receipt is laid out in this band, down to the signature rule at 312.
  qrpPageHeader = AddBand(this, qrpQuickReport, "qrpPageHeader", rbPageHeader, 330);
  TQRBand* band = qrpPageHeader;
  TQRLabel* company = upSlipLabel(this, band, "qrpLblCompanyName", "Company Name", 0, 0, width, taCenter);
  company->SetFont(ufSlipBoldFont(14));
  company->SetHeight(24);
  company->OnPrint = [this](TComponent* Sender, std::string& Value) { qrpLblCompanyNamePrint(Sender, Value); };
  TQRLabel* title = upSlipLabel(this, band, "qrpLblTitle", "Official Receipt", 0, 30, width, taCenter);
  title->SetFont(ufSlipBoldFont(12));
  title->SetHeight(20);

  upSlipLabel(this, band, "qrpLblCustNo", "Customer No.", 0, 66, 110);
  upSlipText(this, band, "qrpDBTxtCustNo", dbsrcCustomer, "CUST_NO", 110, 66, 200);
  upSlipLabel(this, band, "qrpLblReceiptNo", "Receipt No.", width - 260, 66, 100);
  upSlipText(this, band, "qrpDBTxtReceiptNo", dbsrcArphd, "ARPHD_ID", width - 160, 66, 160);
  upSlipLabel(this, band, "qrpLblDate", "Date", width - 260, 84, 100);
  upSlipText(this, band, "qrpDBTxtPaidDate", dbsrcArphd, "PAID_DATE", width - 160, 84, 160);
  upSlipLabel(this, band, "qrpLblReceivedFrom", "Received From", 0, 102, 110);
  upSlipText(this, band, "qrpDBTxtCustName", dbsrcCustomer, "CUST_NAME", 110, 102, 400);
  // Fills BILL_ADD1 to BILL_ADD3 at tops of 120, 136 and 152.
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i + 1);
    upSlipText(this, band, "qrpDBTxtBillAdd" + n, dbsrcCustomer, "BILL_ADD" + n, 110, 120 + 16 * i, 400);
  }

  qrpLblSum = upSlipLabel(this, band, "qrpLblSum", kReceiptSumCaption, 0, 186, 130);
  // The amount in words may need two lines, hence the wrapping and the height of 32. It ends at
  // width - 170, which leaves 20 before the box of the amount in figures.
  qrpLblMoneyString = upSlipLabel(this, band, "qrpLblMoneyString", "Money String", 130, 186, width - 300);
  qrpLblMoneyString->SetWordWrap(true);
  qrpLblMoneyString->SetHeight(32);
  qrpLblMoneyString->OnPrint = [this](TComponent* Sender, std::string& Value) { qrpLblMoneyStringPrint(Sender, Value); };
  upSlipBox(this, band, "qrpRecPaidAmt", width - 150, 182, 150, 22);
  upSlipText(this, band, "qrpDBTxtPaidAmt", dbsrcArphd, "PAID_AMT", width - 146, 186, 140, taRightJustify);
  qrpLblBeing = upSlipLabel(this, band, "qrpLblBeing", "Being Payment of", 0, 228, width);
  qrpLblBeing->OnPrint = [this](TComponent* Sender, std::string& Value) { qrpLblBeingPrint(Sender, Value); };
  qrpLblCheque = upSlipLabel(this, band, "qrpLblCheque", "Check No.", 0, 252, 90);
  // The left of 75 is a starting value; qrpPageHeaderBeforePrint moves the text to suit the
  // caption of each payment type.
  qrpDBTxtRefNo1 = upSlipText(this, band, "qrpDBTxtRefNo1", dbsrcArphd, "REF_NO", 75, 252, 160);
  upSlipLabel(this, band, "qrpLblComputer", "Computer Generated", 0, 300, 200);
  upSlipLabel(this, band, "qrpLblIssuedBy", "Issued by", width - 260, 300, 80);
  upSlipHorzRule(this, band, "qrpHrzIssuedBy", width - 180, 312, 180);
  // Has no height and no controls, but the report needs a detail band to step from receipt to
  // receipt.
  qrpDetail = AddBand(this, qrpQuickReport, "qrpDetail", rbDetail, 0);

  qrpQuickReport->BeforePrint = [this](TComponent* Sender, bool& PrintReport) {
    qrpQuickReportBeforePrint(Sender, PrintReport);
  };
  qrpQuickReport->BeforeDetail = [this](TComponent* Sender) { qrpQuickReportBeforeDetail(Sender); };
  qrpPageHeader->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) { qrpPageHeaderBeforePrint(Sender, PrintBand); };

  // Creation: translation, the stored criteria, the tables.
  upTranslate();
  // The criteria are set before the table opens, so the first record read is already a selected
  // one. The receipts open before the customers, which need a current receipt to follow.
  upApplyCriteria(*dbtblArphd);
  upOpenData(*dbtblArphd);
  upOpenData(*dbtblCustomer);
}

// The base class goes first and may cancel the run, in which case nothing is prepared. The caption
// is set here and not in the constructor, so it follows the country setting at the time of the
// run. Resetting first_ lets a second run of the same form start without an extra page.
void TReceiptRpt::qrpQuickReportBeforePrint(TComponent* Sender, bool& PrintReport) {
  TReportForm::qrpQuickReportBeforePrint(Sender, PrintReport);
  if (!PrintReport) return;
  qrpLblSum->SetCaption(ufReceiptSumCaption(ProgramSettings().gCountry, ufSlipPhrase));
  first_ = true;
}

// Each receipt fills the page header, so a further receipt asks for its new
// page before its detail band starts that page.
void TReceiptRpt::qrpQuickReportBeforeDetail(TComponent* /*Sender*/) {
  // The first receipt uses the page the report has already started. Three receipts therefore lead
  // to two calls, before the second and before the third.
  if (!first_) qrpQuickReport->NewPage();
  first_ = false;
}

// Runs as a receipt's page starts, when the table already stands on that receipt. Caption and
// position are both set on each call, so nothing is left from a receipt of another payment type.
void TReceiptRpt::qrpPageHeaderBeforePrint(TQRBand* /*Sender*/, bool& /*PrintBand*/) {
  const TReceiptReference reference =
      ufReceiptReference(dbtblArphd->FieldByName("PAID_TYPE")->AsString(), ufSlipPhrase);
  qrpLblCheque->SetCaption(reference.Caption);
  qrpDBTxtRefNo1->SetLeft(reference.Left);
}

// Replaces the placeholder caption. A null PAID_AMT reaches the wording as zero.
void TReceiptRpt::qrpLblMoneyStringPrint(TComponent* /*Sender*/, std::string& Value) {
  Value = ufReceiptAmountWords(ufSlipMoney(*dbtblArphd, "PAID_AMT"), ufSlipPhrase);
}

void TReceiptRpt::qrpLblBeingPrint(TComponent* /*Sender*/, std::string& Value) {
  Value = ufReceiptBeingText(dbtblArphd->FieldByName("NOTE")->AsString(), ufSlipPhrase);
}

// ---- Journal voucher ----------------------------------------------------------------------

namespace {

// Columns of the voucher's body (768 px between the margins).
const std::vector<TSlipColumn> kVoucherColumns = {
    {"Account No.", 100}, {"Account Name", 190}, {"Journal Description", 238}, {" Debit", 120}, {" Credit", 120}};

// Signature lines: caption name, caption, line name, caption left, caption
// width, line left, line width; the Taiwanese line geometry.
struct TSignature {
  const char* LabelName;
  const char* Caption;
  const char* LineName;
  int LabelLeft, LabelWidth, LineLeft, LineWidth;
  int TaiwanLeft, TaiwanWidth;
};
// The order is relied on twice: upBuildBands assigns the rules to their members by position, and
// the constructor walks this array beside the same four members. Rules end 6 before the next
// caption: the first runs from 70 to 150 and "Accounting" starts at 156; the last ends at 608 and
// "Staff:" starts at 614.
constexpr TSignature kSignatures[] = {
    {"qrpLblApprove", "Approve", "qrpHrzApprove", 0, 70, 70, 80, 37, 104},
    {"qrpLblAccounting", "Accounting", "qrpHrzAccounting", 156, 90, 246, 70, 197, 98},
    {"qrpLblConfirm", "Confirm", "qrpHrzConfirm", 322, 70, 392, 70, 332, 108},
    {"qrpLblCashier", "Cashier", "qrpHrzCashier", 468, 70, 538, 70, 480, 105},
};

}  // namespace

TCashReceiptJournalRpt::TCashReceiptJournalRpt(TComponent* AOwner) : TReportForm(AOwner, "CashReceiptJournal") {
  SetName("CashReceiptJournalRpt");
  GenerationSteps.ReadPeriod = false;
  GenerationSteps.ApplyColumnLayout = false;
  dbtblJourhd = NewSlipTable(this, "dbtblJourhd", "JOURHD.DB");
  dbtblJourhd->SetIndexName("Jour_No");
  dbsrcJourhd = NewSlipSource(this, "dbsrcJourhd", dbtblJourhd);
  dbtblJourdt = NewSlipTable(this, "dbtblJourdt", "JOURDT.DB");
  // The journal id ties the lines to their header, and JourDt_Id after it keeps the lines of one
  // journal in the order of their own key.
  dbtblJourdt->SetIndexFieldNames("JourHd_Id;JourDt_Id");
  dbtblJourdt->SetMasterFields("JourHd_Id");
  dbtblJourdt->SetMasterSource(dbsrcJourhd);
  dbsrcJourdt = NewSlipSource(this, "dbsrcJourdt", dbtblJourdt);
  qrpQuickReport->SetDataSource(dbsrcJourhd);
  qrpQuickReport->SetReportTitle("Journal Voucher");
  // Comes after the sources, which the text controls are bound to, and before the handlers and the
  // Taiwanese adjustment, which use the footer band and the rules created in it.
  upBuildBands();

  qrpQuickReport->BeforePrint = [this](TComponent* Sender, bool& PrintReport) {
    qrpQuickReportBeforePrint(Sender, PrintReport);
  };
  qrpQuickReport->OnFilter = [this](bool& PrintRecord) { qrpQuickReportFilter(PrintRecord); };
  qrpQuickReport->AfterDetail = [this](TComponent* Sender) { qrpQuickReportAfterDetail(Sender); };
  qrpPageFooter->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) { qrpPageFooterBeforePrint(Sender, PrintBand); };

  // Creation: translation, the Taiwanese signature lines, the stored order
  // and criteria (always on: none selects every journal), the tables.
  upTranslate();
  if (ProgramSettings().gLanguage == Taiwanese) {
    qrpHrzAttach->SetLeft(30);
    qrpHrzAttach->SetWidth(50);
    const TSignature* signature = kSignatures;
    // The list has to stay in the order of kSignatures, since the pointer advances by one entry
    // per rule. The accounting rule, for example, goes from left 246 and width 70 to left 197 and
    // width 98. The captions and the staff rule stay where they are.
    for (TQRShape* line : {qrpHrzApprove, qrpHrzAccounting, qrpHrzConfirm, qrpHrzCashier}) {
      line->SetLeft(signature->TaiwanLeft);
      line->SetWidth(signature->TaiwanWidth);
      ++signature;
    }
  }
  // Order and criteria are in place before the journals open, and the journals are open before the
  // lines that follow them.
  upApplyOrder();
  upApplyCriteria(*dbtblJourhd);
  upOpenData(*dbtblJourhd);
  upOpenData(*dbtblJourdt);
}

void TCashReceiptJournalRpt::upBuildBands() {
  const int width = ufSlipPrintWidth(*qrpQuickReport);
  qrpblnkPageHeader = AddBand(this, qrpQuickReport, "qrpblnkPageHeader", rbPageHeader, 24);

  qrpPageHeader1 = AddBand(this, qrpQuickReport, "qrpPageHeader1", rbPageHeader, 96);
  TQRBand* band = qrpPageHeader1;
  TQRLabel* company = upSlipLabel(this, band, "qrpLblCompanyName", "Company Name", 0, 0, width, taCenter);
  company->SetFont(ufSlipBoldFont(14));
  company->SetHeight(24);
  company->OnPrint = [this](TComponent* Sender, std::string& Value) { qrpLblCompanyNamePrint(Sender, Value); };
  TQRDBText* type = upSlipText(this, band, "qrpDBTxtJour_Type_Desc", dbsrcJourhd, "Jour_Type_Desc", 0, 26, width, taCenter);
  type->SetFont(ufSlipBoldFont(11));
  type->SetHeight(20);
  upSlipLabel(this, band, "qrpLblJour_No", "Journal No.", 0, 52, 90);
  upSlipText(this, band, "qrpDBTxtJour_No", dbsrcJourhd, "Jour_No", 90, 52, 150);
  upSlipLabel(this, band, "qrpLblJour_Date", "Journal Date", 250, 52, 90);
  upSlipText(this, band, "qrpDBTxtJour_Date", dbsrcJourhd, "Jour_Date", 340, 52, 120);
  AddSysData(this, band, "qrpSysDate", qrsDate, "", width - 200, 52)->SetBounds(width - 200, 52, 200, kSlipTextHeight);
  upSlipLabel(this, band, "qrpLblNote", "Journal Note", 0, 72, 90);
  upSlipText(this, band, "qrpDBTxtNote", dbsrcJourhd, "Note", 90, 72, width - 310);
  upSlipLabel(this, band, "qrpLblPageNo", "Page No.", width - 200, 72, 70);
  TQRLabel* page = upSlipLabel(this, band, "qrpLblPage", "", width - 130, 72, 130);
  // The number comes from pages_, which is told about each new journal and each footer, and not
  // from the report's own page count.
  page->OnPrint = [this](TComponent*, std::string& Value) { Value = std::to_string(pages_.Page()); };

  qrpPageHeader2 = AddBand(this, qrpQuickReport, "qrpPageHeader2", rbPageHeader, 22);
  // The edges are the six boundaries of the five columns, and column i runs from edges[i] to
  // edges[i + 1]. From a left of 0 the widths give 0, 100, 290, 528, 648 and 768. The lines and
  // totals below are placed by the same values, so a changed column width moves them too.
  const std::vector<int> edges = upSlipTitleRow(
      this, qrpPageHeader2, kVoucherColumns,
      {"qrpLblAcct_No", "qrpLblAcct_Name", "qrpLblJour_Desc", "qrpLblDebit_Amt", "qrpLblCredit_Amt"});
  // The column rules run from the titles down to the page footer.
  columnRules_.push_back(upSlipVertRule(this, qrpPageHeader2, "qrpbslVrtPageHeader2", edges.front(), 22));
  columnRules_.push_back(upSlipVertRule(this, qrpPageHeader2, "qrpbslVrt1PageHeader2", edges.back(), 22));
  // Adds the four inner rules at edges[1] to edges[4]; the outer two are already in the list. The
  // height of 22 is provisional, as qrpQuickReportBeforePrint stretches the collected rules.
  for (int i = 0; i < 4; ++i) {
    const std::string name = i == 0 ? "qrpVrtPageHeader2" : "qrpVrt" + std::to_string(i) + "PageHeader2";
    columnRules_.push_back(upSlipVertRule(this, qrpPageHeader2, name, edges[i + 1], 22));
  }

  qrpSubDetail = AddBand(this, qrpQuickReport, "qrpSubDetail", rbSubDetail, 18);
  // Fields and names run parallel to kVoucherColumns. Entries 3 and 4 are the amounts, which are
  // aligned right and formatted as amounts.
  const char* fields[] = {"ACCT_NO", "Acct_Name", "Jour_Desc", "Debit_Amt", "Credit_Amt"};
  const char* names[] = {"qrpDBTxtAcct_No", "qrpDBTxtAcct_Name", "qrpDBTxtJour_Desc", "qrpDBTxtDebit_Amt",
                         "qrpDBTxtCredit_Amt"};
  for (int i = 0; i < 5; ++i) {
    const bool amount = i >= 3;
    // The text is inset by 4 on both sides to keep clear of the rules: the account name column
    // from 100 to 290 holds a text at 104 that is 182 wide.
    TQRDBText* text = upSlipText(this, qrpSubDetail, names[i], dbsrcJourdt, fields[i], edges[i] + 4, 2,
                                 edges[i + 1] - edges[i] - 8, amount ? taRightJustify : taLeftJustify);
    if (amount) upPrintAsLineAmount(*text, Formats());
  }
  // Ties the sub-detail band to the journal lines, so the lines of the current journal print under
  // it.
  qrpDetailLink = new TQRDetailLink(this, qrpQuickReport);
  qrpDetailLink->SetName("qrpDetailLink");
  qrpDetailLink->SetDataSource(dbsrcJourdt);
  qrpDetailLink->SetDetailBand(qrpSubDetail);

  qrpPageFooter = AddBand(this, qrpQuickReport, "qrpPageFooter", rbPageFooter, 112);
  band = qrpPageFooter;
  upSlipHorzRule(this, band, "qrpHrzPageFooter", 0, 0, width);
  TQRLabel* total = upSlipLabel(this, band, "qrpLblTotal", "Total", edges[2], 6, edges[3] - edges[2] - 8, taRightJustify);
  // Both totals are controls without a source. They print the amounts saved by
  // qrpQuickReportAfterDetail, because the journal table may have moved on by the time the footer
  // prints.
  TQRDBText* debit = upSlipText(this, band, "qrpDBTxtTotal_Debit_Amt", nullptr, "", edges[3] + 4, 6,
                                edges[4] - edges[3] - 8, taRightJustify);
  debit->OnPrint = [this](TComponent*, std::string& Value) { Value = ufTotalText(totalDebit_, Formats()); };
  TQRDBText* credit = upSlipText(this, band, "qrpDBTxtTotal_Credit_Amt", nullptr, "", edges[4] + 4, 6,
                                 edges[5] - edges[4] - 8, taRightJustify);
  credit->OnPrint = [this](TComponent*, std::string& Value) { Value = ufTotalText(totalCredit_, Formats()); };
  upSlipHorzRule(this, band, "qrpHrzTotal", edges[3], 24, edges[5] - edges[3]);

  upSlipLabel(this, band, "qrpLblAttach", "Attach", 0, 40, 50);
  qrpHrzAttach = upSlipHorzRule(this, band, "qrpHrzAttach", 50, 52, 50);
  upSlipLabel(this, band, "qrpLblDocument", "Document(s)", 104, 40, 90);
  const int signTop = 80;
  std::vector<TQRShape*> lines;
  for (const TSignature& signature : kSignatures) {
    upSlipColon(upSlipLabel(this, band, signature.LabelName, signature.Caption, signature.LabelLeft, signTop,
                            signature.LabelWidth));
    lines.push_back(
        upSlipHorzRule(this, band, signature.LineName, signature.LineLeft, signTop + 12, signature.LineWidth));
  }
  // Positions follow kSignatures; the members let the constructor and the last-page list address
  // the rules by name.
  qrpHrzApprove = lines[0];
  qrpHrzAccounting = lines[1];
  qrpHrzConfirm = lines[2];
  qrpHrzCashier = lines[3];
  upSlipLabel(this, band, "qrpLblStaff", "Staff:", 614, signTop, 44);
  // Takes what is left of the row, 110 when the width is 768.
  qrpHrzStaff = upSlipHorzRule(this, band, "qrpHrzStaff", 658, signTop + 12, width - 658);
  // qrpPageFooterBeforePrint shows or hides exactly these controls. The signature captions are not
  // among them and stay as they are.
  lastPageOnly_ = {total, debit, credit, qrpHrzAttach, qrpHrzApprove, qrpHrzAccounting,
                   qrpHrzConfirm, qrpHrzCashier, qrpHrzStaff};
}

void TCashReceiptJournalRpt::qrpQuickReportBeforePrint(TComponent* Sender, bool& PrintReport) {
  TReportForm::qrpQuickReportBeforePrint(Sender, PrintReport);
  if (!PrintReport) return;
  // Journals the record filter leaves out count as none: without one that
  // prints, the run says so instead of printing an empty voucher.
  bool any = false;
  // The filter writes its verdict straight into the loop's flag, so the scan ends at the first
  // journal that prints. The step to the next record still runs once after that, and the scan may
  // also have reached the end, so First() has to follow before the report starts reading.
  for (dbtblJourhd->First(); !any && !dbtblJourhd->Eof(); dbtblJourhd->Next()) qrpQuickReportFilter(any);
  dbtblJourhd->First();
  if (!any) {
    ufInform(ufTranslateText("There is no data  to display"));
    PrintReport = false;
    return;
  }
  // Done after the checks, so a cancelled run leaves the rules alone. The bands named here are the
  // ones that share the page's height with the rules.
  upColumnRulesToFooter(*qrpQuickReport, columnRules_, {qrpblnkPageHeader, qrpPageHeader1, qrpPageFooter});
  pages_.Start();
}

// Serves both as the report's record filter and as the test of the scan above. The line table
// follows the journal, so First() finds the first line of the current journal; a journal without
// lines passes a record with Exists false. The line table is left on that first line.
void TCashReceiptJournalRpt::qrpQuickReportFilter(bool& PrintRecord) {
  TJournalFirstLine line;
  dbtblJourdt->First();
  line.Exists = !dbtblJourdt->Eof();
  if (line.Exists) {
    line.JourNo = dbtblJourdt->FieldByName("Jour_No")->AsString();
    line.Debit = ufSlipMoney(*dbtblJourdt, "Debit_Amt");
    line.Credit = ufSlipMoney(*dbtblJourdt, "Credit_Amt");
  }
  PrintRecord = ufJournalVoucherPrints(line);
}

void TCashReceiptJournalRpt::qrpQuickReportAfterDetail(TComponent* /*Sender*/) {
  // The footer this break prints still shows the previous journal's totals.
  if (pages_.NextDocument()) qrpQuickReport->NewPage();
  // Loaded after the page break and not before it. With totals of 500 and then 80, the break for
  // the second journal prints a footer with 500, and the fields then hold 80 for the second
  // journal's own footer.
  totalDebit_ = ufSlipMoney(*dbtblJourhd, "Total_Debit_Amt");
  totalCredit_ = ufSlipMoney(*dbtblJourhd, "Total_Credit_Amt");
}

// The end of the journal table is passed on so that the final journal, which no further one
// follows, can also be recognised as complete. Visibility is set in both directions, so controls
// hidden on one page come back on a later one.
void TCashReceiptJournalRpt::qrpPageFooterBeforePrint(TQRBand* /*Sender*/, bool& /*PrintBand*/) {
  const bool last = pages_.PageFooter(dbtblJourhd->Eof());
  for (TQRPrintable* control : lastPageOnly_) control->SetVisible(last);
}

// ---- Deposit and withdrawal slips ---------------------------------------------------------------

TBankSlipRpt::TBankSlipRpt(TComponent* AOwner, const TBankSlipDef& Def) : TReportForm(AOwner, Def.Caption) {
  // The caption makes the component name as well, so "Deposit" gives "DepositRpt".
  SetName(std::string(Def.Caption) + "Rpt");
  GenerationSteps.ReadPeriod = false;
  GenerationSteps.ApplyColumnLayout = false;
  dbtblDeposit = NewSlipTable(this, "dbtblDeposit", "DEPOSIT.DB");
  dbsrcDeposit = NewSlipSource(this, "dbsrcDeposit", dbtblDeposit);
  dbtblBank = NewSlipTable(this, "dbtblBank", "BANK.DB");
  upSlipFollowHeader(*dbtblBank, *dbsrcDeposit, "BANK_ID");
  dbsrcBank = NewSlipSource(this, "dbsrcBank", dbtblBank);
  qrpQuickReport->SetDataSource(dbsrcDeposit);
  qrpQuickReport->SetReportTitle(Def.Title);

  const int width = ufSlipPrintWidth(*qrpQuickReport);
  qrpblnkPageHeader = AddBand(this, qrpQuickReport, "qrpblnkPageHeader", rbPageHeader, 24);
  qrpPageHeader = AddBand(this, qrpQuickReport, "qrpPageHeader", rbPageHeader, 260);
  TQRBand* band = qrpPageHeader;
  TQRLabel* title = upSlipLabel(this, band, "qrpLblTitle", Def.Title, 0, 0, width, taCenter);
  title->SetFont(ufSlipBoldFont(14));
  title->SetHeight(24);
  TQRLabel* company = upSlipLabel(this, band, "qrpLblCompanyName", "Company Name", 0, 30, width, taCenter);
  company->SetFont(ufSlipBoldFont(11));
  company->OnPrint = [this](TComponent* Sender, std::string& Value) { qrpLblCompanyNamePrint(Sender, Value); };
  std::string TProgramSettings::*const address[] = {&TProgramSettings::gCompanyAdd1, &TProgramSettings::gCompanyAdd2,
                                                     &TProgramSettings::gCompanyAdd3, &TProgramSettings::gCompanyAdd4};
  for (int i = 0; i < 4; ++i) {
    TQRLabel* line = upSlipLabel(this, band, "qrpLblAddr" + std::to_string(i + 1), "Address", 0, 48 + 16 * i, width,
                                 taCenter);
    // The handler captures this pointer to member by value, because the array is gone once the
    // constructor returns. The setting itself is read when the line prints.
    std::string TProgramSettings::*member = address[i];
    line->OnPrint = [member](TComponent*, std::string& Value) { Value = ProgramSettings().*member; };
  }
  upSlipLabel(this, band, "qrpLblTranNo", Def.NumberCaption, 0, 128, 110);
  upSlipText(this, band, "qrpDBTxtTranNo", dbsrcDeposit, "TRAN_NO", 110, 128, 200);
  upSlipColon(upSlipLabel(this, band, "qrpLblDate", Def.DateCaption, width - 300, 128, 120));
  upSlipText(this, band, "qrpDBTxtDate", dbsrcDeposit, "DATE", width - 180, 128, 180);
  upSlipColon(upSlipLabel(this, band, "qrpLblBank", Def.BankCaption, 0, 150, 110));
  upSlipText(this, band, "qrpDBTxtBankName", dbsrcBank, "BANK_NAME", 110, 150, 330);
  upSlipColon(upSlipLabel(this, band, "qrpLblBankAcct", "Bank Account", width - 300, 150, 120));
  upSlipText(this, band, "qrpDBTxtBankAcctNo", dbsrcBank, "BANK_ACCT_NO", width - 180, 150, 180);
  // The amount under its title: the deposit's cash and check columns, or
  // the withdrawal's one.
  const std::vector<std::pair<const char*, const char*>> columns =
      Def.CashAndCheck ? std::vector<std::pair<const char*, const char*>>{{"Cash Amount", "qrpDBTxtCashAmount"},
                                                                         {"Check Amount", "qrpDBTxtCashAmountSfx"}}
                       : std::vector<std::pair<const char*, const char*>>{{"Amount", "qrpDBTxtAmount"}};
  // Places the columns flush right at 200 apiece. With a width of 768 the deposit's two start at
  // 368 and 568, the withdrawal's one at 568.
  int left = width - 200 * static_cast<int>(columns.size());
  int n = 0;
  for (const auto& [caption, name] : columns) {
    // Keeps component names distinct: the first boxes are qrpRecAmountTitle and qrpRecAmount, the
    // second ones qrpRec1AmountTitle and qrpRec1Amount.
    const std::string suffix = n == 0 ? std::string() : std::to_string(n);
    // One unit wider than the step of 200, so neighbouring boxes share a border. In the same way
    // the title box ends at 212 and the amount box starts at 211.
    upSlipBox(this, band, "qrpRec" + suffix + "AmountTitle", left, 190, 201, 22, true);
    // Drops the eight characters of "qrpDBTxt" and puts "qrpLbl" in front, so qrpDBTxtCashAmount
    // has the title qrpLblCashAmount. A name in the column list has to start with that prefix.
    upSlipLabel(this, band, "qrpLbl" + std::string(name).substr(8), caption, left, 194, 200, taCenter);
    upSlipBox(this, band, "qrpRec" + suffix + "Amount", left, 211, 201, 26);
    // Both deposit columns read the same AMOUNT field; TDepositRpt decides for each slip which of
    // the two is visible.
    TQRDBText* amount = upSlipText(this, band, name, dbsrcDeposit, "AMOUNT", left + 4, 217, 192, taRightJustify);
    amount->OnPrint = [this](TComponent*, std::string& Value) {
      Value = ufSlipAmountText(ufSlipMoney(*dbtblDeposit, "AMOUNT"), Formats());
    };
    left += 200;
    ++n;
  }
  qrpDetail = AddBand(this, qrpQuickReport, "qrpDetail", rbDetail, 0);

  qrpQuickReport->BeforePrint = [this](TComponent* Sender, bool& PrintReport) {
    qrpQuickReportBeforePrint(Sender, PrintReport);
  };
  qrpQuickReport->BeforeDetail = [this](TComponent* Sender) { qrpQuickReportBeforeDetail(Sender); };

  // Creation: translation, the stored order, the slip's own type joined to
  // the stored criteria, the tables.
  upTranslate();
  upApplyOrder();
  std::string criteria;
  upGetReportCriteria(Caption(), criteria);
  const std::string own = std::string("TRAN_TYPE = '") + Def.TranType + "'";
  // The parentheses keep an "or" in the stored criteria from letting in slips of the other type:
  // (TRAN_TYPE = 'D') and (A or B). Without criteria the type stands alone, since an empty pair of
  // parentheses would not be a condition.
  dbtblDeposit->SetFilter(criteria.empty() ? own : "(" + own + ") and (" + criteria + ")");
  dbtblDeposit->SetFiltered(true);
  upOpenData(*dbtblDeposit);
  upOpenData(*dbtblBank);
}

// The flag is reset when the run goes ahead, so a repeated run again starts its first slip on the
// page already begun.
void TBankSlipRpt::qrpQuickReportBeforePrint(TComponent* Sender, bool& PrintReport) {
  TReportForm::qrpQuickReportBeforePrint(Sender, PrintReport);
  if (PrintReport) first_ = true;
}

// The slip fills the page header: a further slip asks for its new page
// before its detail band starts that page.
void TBankSlipRpt::qrpQuickReportBeforeDetail(TComponent* /*Sender*/) {
  if (!first_) qrpQuickReport->NewPage();
  first_ = false;
}

namespace {

// The type letter becomes the TRAN_TYPE filter, which separates deposits from withdrawals in their
// common table. The final flag chooses between two amount columns and one.
constexpr TBankSlipDef kDepositSlip{"Deposit",      "D",             "Deposit Slip", "Deposit #",
                                    "Deposit Date", "Deposit Bank",  true};
constexpr TBankSlipDef kWithdrawalSlip{"Withdrawal",      "W",              "Withdrawal Slip", "Withdrawal #",
                                       "Withdrawal Date", "Withdraw Bank", false};

}  // namespace

// The base constructor has created the amount texts from its column list, so the names looked up
// here have to match that list.
TDepositRpt::TDepositRpt(TComponent* AOwner) : TBankSlipRpt(AOwner, kDepositSlip) {
  qrpDBTxtCashAmount = dynamic_cast<TQRDBText*>(FindComponent("qrpDBTxtCashAmount"));
  qrpDBTxtCashAmountSfx = dynamic_cast<TQRDBText*>(FindComponent("qrpDBTxtCashAmountSfx"));
  qrpPageHeader->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) { qrpPageHeaderBeforePrint(Sender, PrintBand); };
}

// A slip has one amount, shown under "Cash Amount" or "Check Amount" according to IsCash. Eof is
// tested first, so the field is not read without a record; in that case the check column is the
// visible one. The boxes and titles stay in place for both.
void TDepositRpt::qrpPageHeaderBeforePrint(TQRBand* /*Sender*/, bool& /*PrintBand*/) {
  const bool isCash = !dbtblDeposit->Eof() && dbtblDeposit->FieldByName("IsCash")->AsBoolean();
  qrpDBTxtCashAmount->SetVisible(isCash);
  qrpDBTxtCashAmountSfx->SetVisible(!isCash);
}

TWithdrawalRpt::TWithdrawalRpt(TComponent* AOwner) : TBankSlipRpt(AOwner, kWithdrawalSlip) {
  qrpDBTxtAmount = dynamic_cast<TQRDBText*>(FindComponent("qrpDBTxtAmount"));
}

}  // namespace norvik
