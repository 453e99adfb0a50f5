/*
 * Builds and prints the four payment application reports from one shared form, with the
 * differences taken from the kind's TApplyDetailDef. The constructor lays out the bands, then
 * applies criteria and order to the header query, opens the data and creates the work table.
 * InsertData later fills that table from the headers and their lines, and the bands print from it
 * through dbsrcApplyDetail. Document numbers and types are not stored in the work table but looked
 * up while each line prints. The print handlers share the last printed name, reference number and
 * party number, which are cleared between groups and by ResetTotals.
 */
#include "reports/payments/forms/apply_detail_reports.h"

#include <vector>

#include "common/forms/dictionary.h"
#include "engine/query/dataset/program_table.h"
#include "engine/query/dataset/tessel_query.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "reporting/criteria_store.h"
#include "reports/payments/forms/payment_layout.h"

namespace norvik {

namespace {

// The columns of a line, left to right; the first is the party's name (by
// date) or the payment date (by party).
const TPayColumn kFirst{"", 0, 150};
// The numbers are the left edge and the width, so a column that is moved or widened means shifting
// those to its right. This one ends at 155 + 85 = 240 and the next starts at 245. The last column
// ends at 920 + 95 = 1015, which is also the length of the summary rule.
const TPayColumn kRefNo{"Ref. No.", 155, 85};
const TPayColumn kPayType{"Pay Type", 245, 85};
const TPayColumn kAmount{"Amount", 335, 95, true};
const TPayColumn kDiscount{"Discount", 435, 85, true};
const TPayColumn kApplyTo{"Apply To", 530, 90};
const TPayColumn kType{"Type", 625, 100};
const TPayColumn kApplyPay{"Apply Pay", 730, 95, true};
const TPayColumn kApplyDisc{"Apply Disc", 830, 85, true};
const TPayColumn kUnapply{"Unapply", 920, 95, true};

// One amount column as it appears three times: on the line, in the group footer and in the
// summary. Name is the part that the control names of all three share, and Field is the work table
// field that is printed and summed.
struct TAmountCell {
  const char* Name;
  const char* Field;
  const TPayColumn* Column;
};
// Column points at the constants above rather than at copies, because the constructor recognises
// the amount and discount columns by comparing these addresses.
const TAmountCell kAmountCells[] = {{"Amount", "Paid_Amt", &kAmount},
                                    {"Discount", "ADJ_AMT", &kDiscount},
                                    {"ApplAmt", "APPL_AMT", &kApplyPay},
                                    {"ApplDisc", "Appl_Disc", &kApplyDisc},
                                    {"Balance", "BALANCE", &kUnapply}};

}  // namespace

// Creates the datasets first, since the data source and the bands refer to them, then the bands,
// and opens the data last. The work table is still empty when the constructor ends; its rows come
// from InsertData.
TPaymentApplyDetailReport::TPaymentApplyDetailReport(TComponent* AOwner, std::string_view Caption,
                                                     TApplyDetailKind Kind, std::string_view Title)
    : TReportForm(AOwner, Caption), kind_(Kind) {
  const TApplyDetailDef& def = ufApplyDetailDef(Kind);
  const bool payableByDate = Kind == TApplyDetailKind::PayableByDate;
  const bool byVendor = Kind == TApplyDetailKind::PayableByVendor;
  const std::string party = def.Payable ? "Vendor" : "Customer";

  dbqryHeaders = new TTesselQuery(this);
  dbqryHeaders->SetName(def.Payable ? "DbqryApphd" : "DbqryArphd");
  dbqryHeaders->SetDatabaseName(kCompanyDatabase);
  for (const std::string& line : ufApplyDetailSQL(Kind)) dbqryHeaders->SQL().Add(line);
  dbtblLines = new TCTable(this);
  dbtblLines->SetName(def.Payable ? "dbtblAppdt" : "dbtblArpdt");
  dbtblLines->SetDatabaseName(kCompanyDatabase);
  dbtblLines->SetTableName(def.LineTable);
  // The fill limits this table to one payment at a time, which needs the index by payment id to be
  // the active one.
  dbtblLines->SetIndexName(def.LineIndex);
  dbtblApplyDetail = new TCTable(this);
  dbtblApplyDetail->SetName("dbtblApplyDetail");
  dbsrcApplyDetail = new TDataSource(this);
  dbsrcApplyDetail->SetName("dbsrcApplyDetail");
  dbsrcApplyDetail->SetDataSet(dbtblApplyDetail);
  dbtblDocuments = new TCTable(this);
  dbtblDocuments->SetName(def.Payable ? "dbtblRecehd" : "dbtblInvohd");
  dbtblDocuments->SetDatabaseName(kCompanyDatabase);
  dbtblDocuments->SetTableName(def.DocumentTable);

  qrpQuickReport->SetDataSource(dbsrcApplyDetail);
  qrpQuickReport->SetReportTitle(Title);
  qrpQuickReport->Page().Orientation = poLandscape;

  qrpPageHeader = upAddTitleBand(Title);
  qrpPageHeader2 = AddBand(this, qrpQuickReport, "qrpPageHeader2", rbPageHeader, 20);
  if (def.ByDate) {
    AddLabel(this, qrpPageHeader2, "qrpLblDate", "Date", 0, 2);
  } else {
    AddLabel(this, qrpPageHeader2, "qrpLblPartyNo", party + " No.", 0, 2)->SetWidth(150);
    AddLabel(this, qrpPageHeader2, "qrpLblParty", party, 155, 2)->SetWidth(300);
  }
  qrpPageHeader3 = AddBand(this, qrpQuickReport, "qrpPageHeader3", rbPageHeader, 22);
  // A copy, because the caption of the first column depends on the report while kFirst stays
  // shared.
  TPayColumn first = kFirst;
  first.Caption = def.ByDate ? (def.Payable ? "Vendor" : "Customer") : "Date";
  upAddPayCaptions(this, qrpPageHeader3,
                   {first, kRefNo, kPayType, kAmount, kDiscount, kApplyTo, kType, kApplyPay, kApplyDisc, kUnapply});

  // The group header: the date, or the party's number and name.
  qrpGroupHeader = AddBand(this, qrpQuickReport, "qrpGroupHeader", rbGroupHeader, 20);
  if (def.ByDate) {
    AddDBText(this, qrpGroupHeader, "qrpDBTxtGroupDate", dbsrcApplyDetail, "Paid_Date", 0, 2)->SetWidth(150);
  } else {
    AddDBText(this, qrpGroupHeader, "qrpDBTxtGroupNo", dbsrcApplyDetail, def.NoField, 0, 2)->SetWidth(150);
    AddDBText(this, qrpGroupHeader, "qrpDBTxtGroupName", dbsrcApplyDetail, def.NameField, 155, 2)->SetWidth(300);
    // Keeps the number of the party whose header has just printed, for the group footer to show.
    // The handler runs long after the constructor has returned, so it holds its own copy of def.
    qrpGroupHeader->AfterPrint = [this, def](TQRBand*, bool Printed) {
      if (Printed) groupNo_ = dbtblApplyDetail->FieldByName(def.NoField)->AsString();
    };
  }
  qrpGroup = new TQRGroup(this, qrpQuickReport);
  qrpGroup->SetName("qrpGroup");
  // The field comes from the definition and must match the order of the rows in the work table,
  // because a group ends as soon as this value changes from one row to the next.
  qrpGroup->SetDataField(def.GroupField);
  qrpGroup->SetHeaderBand(qrpGroupHeader);

  // The line.
  qrpDetail = AddBand(this, qrpQuickReport, "qrpDetail", rbDetail, 18);
  if (def.ByDate) {
    TQRDBText* name = upAddPayText(this, qrpDetail, def.Payable ? "qrpDBTxtVendorName" : "qrpDBTxtCustomerName",
                                   dbsrcApplyDetail, def.NameField, kFirst);
    // Only the payable report by date blanks repeated names and, below, repeated reference
    // numbers. The receivable report by date prints both on every line.
    if (payableByDate) {
      name->OnPrint = [this](TComponent* Sender, std::string& Value) { qrpDBTxtVendorNamePrint(Sender, Value); };
    }
  } else {
    upAddPayText(this, qrpDetail, "qrpDBTxtPaidDate", dbsrcApplyDetail, "PAID_DATE", kFirst);
  }
  TQRDBText* refNo = upAddPayText(this, qrpDetail, "qrpDBTxtRefNo", dbsrcApplyDetail, "REF_NO", kRefNo);
  if (payableByDate) {
    refNo->OnPrint = [this](TComponent* Sender, std::string& Value) { qrpDBTxtRefNoPrint(Sender, Value); };
  }
  upAddPayText(this, qrpDetail, "qrpDBTxtPaidType", dbsrcApplyDetail, "Paid_Type", kPayType);
  // The label has no text of its own: the handler finds the document by the key on the current
  // work row. A payment without applications has no document, so its cell stays blank.
  upAddPayLabel(this, qrpDetail, "qrpDBTxtInvoNo", "", kApplyTo)->OnPrint = [this, def](TComponent*,
                                                                                       std::string& Value) {
    Value = ufAppliedDocument(*dbtblDocuments, dbtblApplyDetail->FieldByName(def.DocumentKey)->AsString()).No;
  };
  upAddPayLabel(this, qrpDetail, "qrpDBTxtTranType", "", kType)->OnPrint = [this, def](TComponent*,
                                                                                      std::string& Value) {
    // This is a second lookup, independent of the one for the number, so neither handler relies on
    // the other having run first. An empty type is not sent through translation.
    const std::string type =
        ufAppliedDocument(*dbtblDocuments, dbtblApplyDetail->FieldByName(def.DocumentKey)->AsString()).Type;
    Value = type.empty() ? std::string() : ufTranslateText(type);
  };
  qrpGroupHeader->SetLinkBand(qrpDetail);

  qrpGroupFooter = AddBand(this, qrpQuickReport, "qrpGroupFooter", rbGroupFooter, 24);
  // The rule runs from the left edge of the amount to the right edge of the last column: 920 + 95
  // - 335 = 680.
  AddShape(this, qrpGroupFooter, "qrpHrzGroupFooter", qrsHorLine, kAmount.Left, 0,
           kUnapply.Left + kUnapply.Width - kAmount.Left, 1);
  // Data texts on a footer print the group's last row: its date.
  TQRDBText* footer = upAddPayText(this, qrpGroupFooter, "qrpLblGroupFooter", dbsrcApplyDetail,
                                   def.ByDate ? "Paid_Date" : def.NoField, kRefNo, 4);
  // The text may spread over the reference and pay type columns: 245 + 85 - 155 = 175.
  footer->SetWidth(kPayType.Left + kPayType.Width - kRefNo.Left);
  // By party the field's value is replaced by the number remembered from the header, so number
  // 1001 prints as "<< 1001  >>". By date the value of the field is kept and only put in brackets,
  // with inner spaces on the payable report alone.
  footer->OnPrint = [this, def, payableByDate](TComponent*, std::string& Value) {
    if (!def.ByDate) {
      Value = "<< " + groupNo_ + "  >>";
      return;
    }
    Value = payableByDate ? "< " + Value + "  >" : "<" + Value + ">";
  };
  qrpGroupFooter->AfterPrint = [this](TQRBand* Sender, bool Printed) { qrpGroupFooterAfterPrint(Sender, Printed); };
  qrpGroup->SetFooterBand(qrpGroupFooter);

  qrpSummary = AddBand(this, qrpQuickReport, "qrpSummary", rbSummary, 26);
  AddShape(this, qrpSummary, "qrpHrzSummary", qrsHorLine, 0, 1, kUnapply.Left + kUnapply.Width, 1);
  upAddPayLabel(this, qrpSummary, "qrpLblTotal", "Total", kRefNo, 5);
  // Adds the line amount, the group sum and the report sum of each column in one pass. The line
  // and the group sum share one format, and the report sum has its own. By vendor the amount uses
  // NumberCurrency on lines and Currency in the total. The discount total uses Currency, except by
  // vendor, where it is CurrencyNumber. The remaining columns use Number and CurrencyNumber.
  for (const TAmountCell& cell : kAmountCells) {
    const bool amount = cell.Column == &kAmount;
    const bool discount = cell.Column == &kDiscount;
    const TAmountForm line = byVendor && amount ? TAmountForm::NumberCurrency : TAmountForm::Number;
    TAmountForm total = TAmountForm::CurrencyNumber;
    if (amount && byVendor) total = TAmountForm::Currency;
    if (discount) total = byVendor ? TAmountForm::CurrencyNumber : TAmountForm::Currency;
    upPrintAmountAs(*upAddPayAmount(this, qrpDetail, std::string("qrpDBTxt") + cell.Name, dbsrcApplyDetail,
                                    cell.Field, *cell.Column),
                    line, Formats());
    // The group sum is tied to the footer band, while the report sum below gets nullptr and runs
    // over the whole report.
    upPrintAmountAs(*upAddPaySum(this, qrpGroupFooter, std::string("qrpDBCalc") + cell.Name, dbsrcApplyDetail,
                                 cell.Field, qrpGroupFooter, *cell.Column, 4),
                    line, Formats());
    upPrintAmountAs(*upAddPaySum(this, qrpSummary, std::string("qrpDBCalc") + cell.Name + "Sfx",
                                 dbsrcApplyDetail, cell.Field, nullptr, *cell.Column, 5),
                    total, Formats());
  }

  // Steps A.
  upTranslate();
  // Only the receivable report by date shows its criteria in the page header. They start at the
  // band's present height, below the "Date" label.
  if (Kind == TApplyDetailKind::ReceivableByDate) upAddCriteriaLines(*qrpPageHeader2, qrpPageHeader2->Height());
  // Criteria and order go into the header query before it is opened. That order also decides the
  // order of the work rows, since the fill follows the headers as they come.
  upApplyCriteria(*dbqryHeaders);
  upApplyOrder(*dbqryHeaders);
  upOpenData(*dbqryHeaders);
  upOpenData(*dbtblLines);
  CreateTempTable(*dbtblApplyDetail, ufApplyDetailWorkDef(Kind));
  upOpenData(*dbtblDocuments);
}

// Only appends, so the work table has to be empty beforehand or the rows of an earlier run would
// print again. The header query and the line table are already open from the constructor.
void TPaymentApplyDetailReport::InsertData() {
  upFillApplyDetail(kind_, *dbqryHeaders, *dbtblLines, *dbtblApplyDetail);
}

// Forgets what the last run printed. Otherwise a first line that happened to match the last line
// of the previous run would have its name or reference number blanked.
void TPaymentApplyDetailReport::ResetTotals() {
  lastRefNo_.clear();
  lastName_.clear();
  repeat_ = false;
  groupNo_.clear();
}

// Blanks a name equal to the one on the line before. The names A, A, B, A print as A, blank, B, A,
// because only the last name is remembered.
void TPaymentApplyDetailReport::qrpDBTxtVendorNamePrint(TComponent* /*Sender*/, std::string& Value) {
  repeat_ = Value == lastName_;
  if (!repeat_) lastName_ = Value;
  if (repeat_) Value.clear();
}

// Works like the vendor name: numbers 100, 100, 101 print as 100, blank, 101. The remembered
// number stays as it is when a repeat is blanked, so a third 100 in a row would be blanked too.
void TPaymentApplyDetailReport::qrpDBTxtRefNoPrint(TComponent* /*Sender*/, std::string& Value) {
  if (Value == lastRefNo_) {
    Value.clear();
    return;
  }
  lastRefNo_ = Value;
}

// Makes the first line of the next group print its name and reference number in full, even when
// they equal the last line of this one. The party number may be cleared only now, after the footer
// text that shows it has printed. On the customer report it stays until the next group header
// replaces it.
void TPaymentApplyDetailReport::qrpGroupFooterAfterPrint(TQRBand* /*Sender*/, bool /*BandPrinted*/) {
  lastRefNo_.clear();
  lastName_.clear();
  if (kind_ == TApplyDetailKind::PayableByVendor) groupNo_.clear();
}

// The four concrete reports add no behaviour; they only pass their caption, kind and title to the
// shared form.
TPaymentApplyDetailByDateRpt::TPaymentApplyDetailByDateRpt(TComponent* AOwner)
    : TPaymentApplyDetailReport(AOwner, "PaymentApplyDetailByDate", TApplyDetailKind::PayableByDate,
                                "Payable Payment Apply Detail By Date") {}

TRecPaymentApplyDetailByDateRpt::TRecPaymentApplyDetailByDateRpt(TComponent* AOwner)
    : TPaymentApplyDetailReport(AOwner, "RecPaymentApplyDetailByDate", TApplyDetailKind::ReceivableByDate,
                                "Receivable Payment Apply Detail By Date") {}

TPaymentApplyDetailByVendorRpt::TPaymentApplyDetailByVendorRpt(TComponent* AOwner)
    : TPaymentApplyDetailReport(AOwner, "PaymentApplyDetailByVendor", TApplyDetailKind::PayableByVendor,
                                "Payment Apply Detail By Vendor") {}

TReceivablePayApplyDetCustomerRpt::TReceivablePayApplyDetCustomerRpt(TComponent* AOwner)
    : TPaymentApplyDetailReport(AOwner, "ReceivablePayApplyDetCustomer", TApplyDetailKind::ReceivableByCustomer,
                                "Payment Apply Detail By Customer") {}

}  // namespace norvik
