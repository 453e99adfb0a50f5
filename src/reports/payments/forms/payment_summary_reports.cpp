/*
 * Builds two kinds of payment report, each in a payable and a receivable variant chosen by the
 * Payable flag. The constructors create the query, bands, cells and groups, then apply criteria
 * and order and open the data. The summary prints no payments: its detail handler feeds each
 * record to sums_, the footer cells read the sums while printing, and the AfterPrint handlers
 * carry them on or clear them. That makes the order of detail, party footer and date footer
 * essential. The by-method list prints its records directly, leaves the totals to sum controls and
 * takes the bank's name from a linked table.
 */
#include "reports/payments/forms/payment_summary_reports.h"

#include <array>
#include <vector>

#include "engine/query/dataset/program_table.h"
#include "engine/query/dataset/tessel_query.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "reporting/code_tables.h"
#include "reporting/criteria_store.h"
#include "reports/payments/forms/payment_layout.h"

namespace norvik {

namespace {

// The summary's columns.
const TPayColumn kSumPayDate{"Pay Date", 0, 80};
// The caption stays blank here because it depends on the side; the constructor fills in a copy and
// leaves this constant for the cells' position.
const TPayColumn kSumParty{"", 85, 175};
// The entries follow the order of TPaymentSumColumn, since the constructor uses one index for the
// position, the name and the sum. Reordering one list alone would print sums under the wrong
// captions.
const std::array<TPayColumn, psColumnCount> kSumColumns = {{{"Cash Amt", 265, 85, true},
                                                            {"Check Amt", 355, 85, true},
                                                            {"Discount", 445, 80, true},
                                                            {"Others", 530, 80, true},
                                                            {"Total", 615, 90, true}}};
const char* const kSumNames[psColumnCount] = {"Cash", "Check", "Discount", "Others", "Total"};

// The by-method list's columns.
const TPayColumn kMethodDate{"Pay Date", 0, 80};
// The party, voucher and bank captions differ between payable and receivable and are set on copies
// in the constructor.
const TPayColumn kMethodParty{"", 85, 190};
const TPayColumn kMethodRef{"Ref No.", 280, 90};
const TPayColumn kMethodVoucher{"", 375, 90};
const TPayColumn kMethodAmount{"Amount", 470, 100, true};
const TPayColumn kMethodBank{"", 580, 180};
const TPayColumn kMethodNote{"Note", 765, 250};

// A null amount counts as zero, so a payment with, say, only a cash amount filled in can still be
// added up.
Currency FieldAmountSum(TDataSet& DataSet, const char* Field) {
  TField* field = DataSet.FieldByName(Field);
  return field->IsNull() ? Currency() : field->AsCurrency();
}

}  // namespace

// The order of the steps matters: the cells and handlers are in place before the query is opened
// at the end. sums_ takes the opposite of Payable because its flag asks for the receivable rule on
// adjustments.
TPaymentSummaryReport::TPaymentSummaryReport(TComponent* AOwner, std::string_view Caption, bool Payable,
                                             std::string_view Title)
    : TReportForm(AOwner, Caption), sums_(!Payable) {
  GenerationSteps.MoveToFirst = true;
  dbqryPayments = new TTesselQuery(this);
  dbqryPayments->SetName(Payable ? "dbqryApphd" : "dbqryArphd");
  dbqryPayments->SetDatabaseName(kCompanyDatabase);
  for (const std::string& line : ufPaymentSummarySQL(Payable)) dbqryPayments->SQL().Add(line);
  dbsrcPayments = new TDataSource(this);
  dbsrcPayments->SetName(Payable ? "dbsrcApphd" : "dbsrcArphd");
  dbsrcPayments->SetDataSet(dbqryPayments);
  qrpQuickReport->SetDataSource(dbsrcPayments);
  qrpQuickReport->SetReportTitle(Title);

  qrpPageHeader = upAddTitleBand(Title);
  qrpPageHeader2 = AddBand(this, qrpQuickReport, "qrpPageHeader2", rbPageHeader, 22);
  TPayColumn party = kSumParty;
  party.Caption = Payable ? "Vendor" : "Customer";
  std::vector<TPayColumn> captions = {kSumPayDate, party};
  captions.insert(captions.end(), kSumColumns.begin(), kSumColumns.end());
  upAddPayCaptions(this, qrpPageHeader2, captions);

  // The band has no height and its handler refuses to print it. It is there to have
  // qrpblnkDetailBeforePrint called for the payments, which is where the sums are gathered.
  qrpblnkDetail = AddBand(this, qrpQuickReport, "qrpblnkDetail", rbDetail, 0);
  qrpblnkDetail->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) { qrpblnkDetailBeforePrint(Sender, PrintBand); };

  // The party line.
  qrpGroupFooter1 = AddBand(this, qrpQuickReport, "qrpGroupFooter1", rbGroupFooter, 18);
  // The date cell sits on each party line, and the handler empties it on all but the first of a
  // date.
  upAddPayText(this, qrpGroupFooter1, "qrpDBTxtPayDate", dbsrcPayments, "Paid_Date", kSumPayDate)->OnPrint =
      [this](TComponent* Sender, std::string& Value) { qrpDBTxtPayDatePrint(Sender, Value); };
  upAddPayText(this, qrpGroupFooter1, "qrpDBTxtName", dbsrcPayments, Payable ? "Vend_Name" : "Cust_Name", kSumParty);
  // The date line.
  qrpGroupFooter = AddBand(this, qrpQuickReport, "qrpGroupFooter", rbGroupFooter, 24);
  // The rule spans the amount columns only: from 265 to 615 + 90 = 705, so it is 440 wide.
  AddShape(this, qrpGroupFooter, "qrpHrzGroupFooter", qrsHorLine, kSumColumns[0].Left, 0,
           kSumColumns[psTotal].Left + kSumColumns[psTotal].Width - kSumColumns[0].Left, 1);
  upAddPayText(this, qrpGroupFooter, "qrpDBTxtDateSfx", dbsrcPayments, "Paid_Date", kSumParty, 4)->OnPrint =
      [](TComponent*, std::string& Value) { Value = "<< " + Value + " >>"; };
  // The sum labels have no caption or field of their own. Their handlers read sums_ at print time,
  // so the sums must not be cleared before the footer has printed. Zero sums print blank, since
  // BlankWhenZero is left at its default.
  for (int column = 0; column < psColumnCount; ++column) {
    const auto sum = static_cast<TPaymentSumColumn>(column);
    upAddPayLabel(this, qrpGroupFooter1, std::string("qrpLblParty") + kSumNames[column], "", kSumColumns[column],
                  1, true)
        ->OnPrint = [this, sum](TComponent*, std::string& Value) {
      Value = ufAmountFormText(sums_.Party(sum), TAmountForm::Number, Formats());
    };
    upAddPayLabel(this, qrpGroupFooter, std::string("qrpLblDate") + kSumNames[column], "", kSumColumns[column], 4,
                  true)
        ->OnPrint = [this, sum](TComponent*, std::string& Value) {
      // By its sign, a date sum of zero or more would take the currency form and a negative one
      // the number form; party sums use the number form throughout.
      Value = ufAmountFormText(sums_.Date(sum), TAmountForm::CurrencyNumber, Formats());
    };
  }
  // Clearing waits for AfterPrint because the labels of the same band still need the sums while it
  // prints.
  qrpGroupFooter1->AfterPrint = [this](TQRBand* Sender, bool Printed) { qrpGroupFooter1AfterPrint(Sender, Printed); };
  qrpGroupFooter->AfterPrint = [this](TQRBand* Sender, bool Printed) { qrpGroupFooterAfterPrint(Sender, Printed); };

  // The date is the outer group and the party the inner one. The party footer has to come before
  // the date footer, because only PartyDone moves a party's sums into the date's; the other way
  // round, the date line would miss its last party.
  qrpGroup = new TQRGroup(this, qrpQuickReport);
  qrpGroup->SetName("qrpGroup");
  qrpGroup->SetDataField("Paid_Date");
  qrpGroup->SetLevel(0);
  qrpGroup->SetFooterBand(qrpGroupFooter);
  qrpGroup1 = new TQRGroup(this, qrpQuickReport);
  qrpGroup1->SetName("qrpGroup1");
  qrpGroup1->SetDataField(ufPaymentSummaryPartyField(Payable));
  qrpGroup1->SetLevel(1);
  qrpGroup1->SetFooterBand(qrpGroupFooter1);

  // Steps A.
  upTranslate();
  // Only the payable summary adds the criteria lines, starting at the present height of the
  // caption band, below the captions.
  if (Payable) upAddCriteriaLines(*qrpPageHeader2, qrpPageHeader2->Height());
  upApplyCriteria(*dbqryPayments);
  upApplyOrder(*dbqryPayments);
  upOpenData(*dbqryPayments);
  // qrpblnkDetailBeforePrint looks up the code of each Tran_Type, and that code decides which
  // column a payment goes to, so this belongs before any printing.
  upLoadTranTypeCodes();
}

// Clears what an earlier run may have left in the sums, and makes the first party line show its
// date again.
void TPaymentSummaryReport::ResetTotals() {
  sums_.Reset();
  printPayDate_ = true;
}

// Adds the current record to the party's sums and keeps the band from printing. It must run once
// per payment: a second call on the same record would count the amounts twice.
void TPaymentSummaryReport::qrpblnkDetailBeforePrint(TQRBand* /*Sender*/, bool& PrintBand) {
  PrintBand = false;
  TPaymentAmounts payment;
  payment.Cash = FieldAmountSum(*dbqryPayments, "Cash_Amt");
  payment.Check = FieldAmountSum(*dbqryPayments, "Check_Amt");
  payment.Adjustment = FieldAmountSum(*dbqryPayments, "Adj_Amt");
  payment.Paid = FieldAmountSum(*dbqryPayments, "Paid_Amt");
  payment.TranTypeCode = ufTranTypeCode(dbqryPayments->FieldByName("Tran_Type")->AsString());
  sums_.Add(payment);
}

// Moves the printed party's sums into the date's, then hides the date on the party lines that
// follow, until a date footer has printed.
void TPaymentSummaryReport::qrpGroupFooter1AfterPrint(TQRBand* /*Sender*/, bool /*BandPrinted*/) {
  sums_.PartyDone();
  printPayDate_ = false;
}

// The date's sums start again at zero and the next party line, the first of a new date, shows its
// date.
void TPaymentSummaryReport::qrpGroupFooterAfterPrint(TQRBand* /*Sender*/, bool /*BandPrinted*/) {
  sums_.DateDone();
  printPayDate_ = true;
}

// With three vendors paid on one day, the first line keeps the date and the other two get an empty
// cell.
void TPaymentSummaryReport::qrpDBTxtPayDatePrint(TComponent* /*Sender*/, std::string& Value) {
  if (!printPayDate_) Value.clear();
}

TPaymentSummarybyVendorRpt::TPaymentSummarybyVendorRpt(TComponent* AOwner)
    : TPaymentSummaryReport(AOwner, "PaymentSummarybyVendor", true,
                            "Payment/Adjustment Summary By Date and Vendor") {}

TPaymentReceiptSumCustomerRpt::TPaymentReceiptSumCustomerRpt(TComponent* AOwner)
    : TPaymentSummaryReport(AOwner, "PaymentReceiptSumCustomer", false,
                            "Payment/Adjustment Summary By Date and Customer") {}

// Unlike the summary, this list needs no running state of its own: the sum controls total PAID_AMT
// per pay type and for the whole report. The period isn't part of the query text; ApplyRunFilters
// sets it as a filter.
TPaymentMethodReport::TPaymentMethodReport(TComponent* AOwner, std::string_view Caption, bool Payable,
                                           std::string_view Title)
    : TReportForm(AOwner, Caption) {
  dbqryPayments = new TTesselQuery(this);
  dbqryPayments->SetName(Payable ? "dbqryApphd" : "dbqryArphd");
  dbqryPayments->SetDatabaseName(kCompanyDatabase);
  for (const std::string& line : ufPaymentMethodSQL(Payable)) dbqryPayments->SQL().Add(line);
  dbsrcPayments = new TDataSource(this);
  dbsrcPayments->SetName(Payable ? "dbsrcApphd" : "dbsrcArphd");
  dbsrcPayments->SetDataSet(dbqryPayments);
  dbtblBank = new TCTable(this);
  dbtblBank->SetName("dbtblBank");
  dbtblBank->SetDatabaseName(kCompanyDatabase);
  dbtblBank->SetTableName("BANK.DB");
  // The link on BANK_NO at the end of the constructor looks up banks by this index's key.
  dbtblBank->SetIndexName("byBANK_NO");
  dbsrcBank = new TDataSource(this);
  dbsrcBank->SetName("dbsrcBank");
  dbsrcBank->SetDataSet(dbtblBank);
  qrpQuickReport->SetDataSource(dbsrcPayments);
  qrpQuickReport->SetReportTitle(Title);
  // The columns run to 765 + 250 = 1015, against 705 in the summary, hence the wide page.
  qrpQuickReport->Page().Orientation = poLandscape;

  qrpPageHeader = upAddTitleBand(Title);
  qrpPageHeader2 = AddBand(this, qrpQuickReport, "qrpPageHeader2", rbPageHeader, 20);
  AddLabel(this, qrpPageHeader2, "qrpLblPayBy", "Pay by", 0, 2);
  qrpPageHeader3 = AddBand(this, qrpQuickReport, "qrpPageHeader3", rbPageHeader, 22);
  TPayColumn party = kMethodParty, voucher = kMethodVoucher, bank = kMethodBank;
  party.Caption = Payable ? "Vendor" : "Customer";
  voucher.Caption = Payable ? "Voucher No." : "Receipt No.";
  bank.Caption = Payable ? "Bank" : "Deposit to";
  upAddPayCaptions(this, qrpPageHeader3, {kMethodDate, party, kMethodRef, voucher, kMethodAmount, bank, kMethodNote});

  qrpGroupHeader = AddBand(this, qrpQuickReport, "qrpGroupHeader", rbGroupHeader, 20);
  AddDBText(this, qrpGroupHeader, "qrpDBTxtPaidType", dbsrcPayments, "PAID_TYPE", 0, 2)->SetWidth(300);
  qrpGroup = new TQRGroup(this, qrpQuickReport);
  qrpGroup->SetName("qrpGroup");
  qrpGroup->SetDataField("PAID_TYPE");
  qrpGroup->SetHeaderBand(qrpGroupHeader);

  qrpDetail = AddBand(this, qrpQuickReport, "qrpDetail", rbDetail, 18);
  upAddPayText(this, qrpDetail, "qrpDBTxtPaidDate", dbsrcPayments, "PAID_DATE", kMethodDate);
  upAddPayText(this, qrpDetail, "qrpDBTxtName", dbsrcPayments, Payable ? "Vend_Name" : "CUST_NAME", kMethodParty);
  upAddPayText(this, qrpDetail, "qrpDBTxtRefNo", dbsrcPayments, "REF_NO", kMethodRef);
  upAddPayText(this, qrpDetail, "qrpDBTxtVoucherNo", dbsrcPayments, Payable ? "Apphd_ID" : "ARPHD_ID",
               kMethodVoucher);
  // With blanking off, a payment of zero still shows a figure; a null amount prints as zero too.
  upPrintAmountAs(*upAddPayAmount(this, qrpDetail, "qrpDBTxtPaidAmt", dbsrcPayments, "PAID_AMT", kMethodAmount),
                  TAmountForm::Number, Formats(), false);
  // The name comes from the bank table, not from the payments, and so depends on the link that
  // keeps that table on the current payment's bank.
  upAddPayText(this, qrpDetail, "qrpDBTxtBankName", dbsrcBank, "BANK_NAME", kMethodBank);
  upAddPayText(this, qrpDetail, "qrpDBTxtNote", dbsrcPayments, "NOTE", kMethodNote);
  qrpGroupHeader->SetLinkBand(qrpDetail);

  qrpGroupFooter = AddBand(this, qrpQuickReport, "qrpGroupFooter", rbGroupFooter, 24);
  AddShape(this, qrpGroupFooter, "qrpHrzGroupFooter", qrsHorLine, kMethodAmount.Left, 0, kMethodAmount.Width, 1);
  upAddPayText(this, qrpGroupFooter, "qrpDBTxtPaidTypeSfx", dbsrcPayments, "PAID_TYPE", kMethodParty, 4)->OnPrint =
      [](TComponent*, std::string& Value) { Value = "<< " + Value + " >>"; };
  upAddPayLabel(this, qrpGroupFooter, "qrpLblGroupTotal", "Total", kMethodVoucher, 4);
  // The group footer is also the reset band, so the sum starts again for each pay type.
  upPrintAmountAs(*upAddPaySum(this, qrpGroupFooter, "qrpDBCalcPaidAmt", dbsrcPayments, "PAID_AMT", qrpGroupFooter,
                               kMethodAmount, 4),
                  TAmountForm::CurrencyNumber, Formats(), false);
  qrpGroup->SetFooterBand(qrpGroupFooter);

  qrpSummary = AddBand(this, qrpQuickReport, "qrpSummary", rbSummary, 26);
  AddShape(this, qrpSummary, "qrpHrzSummary", qrsHorLine, 0, 1, kMethodNote.Left + kMethodNote.Width, 1);
  upAddPayLabel(this, qrpSummary, "qrpLblTotal", "Total", kMethodVoucher, 5);
  // No reset band is given, so this sum runs on over all pay types.
  upPrintAmountAs(*upAddPaySum(this, qrpSummary, "qrpDBCalcPaidAmtSfx", dbsrcPayments, "PAID_AMT", nullptr,
                               kMethodAmount, 5),
                  TAmountForm::CurrencyNumber, Formats(), false);

  // Steps A: the order first, then the criteria.
  upTranslate();
  upApplyOrder(*dbqryPayments);
  upApplyCriteria(*dbqryPayments);
  upOpenData(*dbqryPayments);
  // Makes the bank table follow the payments by BANK_NO; without it the bank cell wouldn't change
  // with the payment.
  upLinkDetail(*dbtblBank, *dbsrcPayments, "BANK_NO");
}

// The filter is switched off while its text is replaced and then on again, so each run selects by
// its own FromDate and ToDate in place of the earlier period.
void TPaymentMethodReport::ApplyRunFilters() {
  dbqryPayments->SetFiltered(false);
  dbqryPayments->SetFilter(ufPaymentMethodFilter(FromDate, ToDate));
  dbqryPayments->SetFiltered(true);
}

TAPPaymentMethodRpt::TAPPaymentMethodRpt(TComponent* AOwner)
    : TPaymentMethodReport(AOwner, "APPaymentMethod", true, "AP Payment by Payment Method") {}

TARPaymentMethodRpt::TARPaymentMethodRpt(TComponent* AOwner)
    : TPaymentMethodReport(AOwner, "ARPaymentMethod", false, "AR Payment by Payment Method") {}

}  // namespace norvik
