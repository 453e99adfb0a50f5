/*
 * Lays out the two open-item lists in code as one landscape form, with the party kind choosing the
 * fields and captions. The constructor creates the query, places the bands and puts the stored
 * order and criteria into the SQL before it opens the data. InsertData then fixes the as-of date.
 * ApplyRunFilters and both print handlers read that date, so it has to be set before them; the
 * title line, the filter and the ages then all speak of the same day.
 */
#include "reports/receivables/forms/open_item_reports.h"

#include "common/program_settings.h"
#include "engine/query/dataset/tessel_query.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "reporting/criteria_readers.h"
#include "reporting/criteria_store.h"
#include "reports/common/forms/print_rules.h"
#include "reports/receivables/forms/receivables_layout.h"

namespace norvik {

namespace {

// The columns are placed by hand and must not overlap: the amount runs from 450 to 560, the due
// date from 570 to 660, the aging from 665 to 720 and the balance from 730 to 840. When one moves,
// check its width against the next left edge.
constexpr int kAmountLeft = 450;
constexpr int kDueDateLeft = 570;
constexpr int kAgingLeft = 665;
constexpr int kBalanceLeft = 730;
constexpr int kOpenAmountWidth = 110;
constexpr int kTermsLeft = 290;
// The right edge of the last column.
constexpr int kLineEnd = kBalanceLeft + kOpenAmountWidth;

// Asked again for each printed line, so the Aging column follows the country setting in force
// while the report prints.
bool ufAgedFromDocumentDate() { return ProgramSettings().gCountry == kCountryAustralia; }

}  // namespace

// Kind decides the table, the field names and the captions together. A field bound below has to be
// in the select list that ufOpenItemsSQL returns for the same kind.
TOpenItemReportForm::TOpenItemReportForm(TComponent* AOwner, std::string_view Caption,
                                         TPartyKind Kind, std::string_view Title)
    : TReportForm(AOwner, Caption), kind_(Kind) {
  // The list stands as of a single day, so no from-date and to-date are read; InsertData supplies
  // the day instead.
  GenerationSteps.ReadPeriod = false;
  const bool customer = Kind == TPartyKind::Customer;
  const char* date = customer ? "Invo_Date" : "Rece_Date";
  dbqryDocuments = new TTesselQuery(this);
  dbqryDocuments->SetName(customer ? "dbqryInvohd" : "dbqryRecehd");
  dbqryDocuments->SetDatabaseName(kCompanyDatabase);
  // The items stay separate SQL lines, because the criteria and the sort field added further down
  // go into the WHERE and ORDER BY lines.
  for (const std::string& line : ufOpenItemsSQL(Kind)) dbqryDocuments->SQL().Add(line);
  dbsrcDocuments = new TDataSource(this);
  dbsrcDocuments->SetName(customer ? "dbsrcInvohd" : "dbsrcRecehd");
  dbsrcDocuments->SetDataSet(dbqryDocuments);
  qrpQuickReport->SetDataSource(dbsrcDocuments);
  qrpQuickReport->SetReportTitle(Title);
  qrpQuickReport->Page().Orientation = poLandscape;

  qrpPageHeader = upAddTitleBand(Title);
  // Has to follow upAddTitleBand, since it takes over the period label of that band.
  upUseAsOfLabel(*this, [this](TComponent* Sender, std::string& Value) { qrpLblAsofDatePrint(Sender, Value); });
  qrpPageHeader1 = AddBand(this, qrpQuickReport, "qrpPageHeader1", rbPageHeader, 20);
  AddLabel(this, qrpPageHeader1, "qrpLblGroupName", customer ? "Customer" : "Vendor", 0, 2)->SetWidth(300);
  AddLabel(this, qrpPageHeader1, "qrpLblGroupNo", customer ? "Customer No." : "Vendor No.", 310, 2)->SetWidth(150);
  qrpPageHeader2 = AddBand(this, qrpQuickReport, "qrpPageHeader2", rbPageHeader, 22);
  upAddHeadingBox(this, qrpPageHeader2, "qrpRecHeading", kLineEnd);
  AddLabel(this, qrpPageHeader2, "qrpLblDate", "Date", 2, 3);
  AddLabel(this, qrpPageHeader2, "qrpLblNo", customer ? "Invoice No." : "Receiving No. / Invoice No.", 85, 3)
      ->SetWidth(200);
  AddLabel(this, qrpPageHeader2, "qrpLblTerms", "Terms", kTermsLeft, 3);
  // Only the invoice query selects Po_No, so the vendor list has neither this caption nor the
  // field below it.
  if (customer) AddLabel(this, qrpPageHeader2, "qrpLblPoNo", "PO No.", 370, 3);
  upAddAmountCaption(this, qrpPageHeader2, "qrpLblAmount", "Amount", kAmountLeft, 3, kOpenAmountWidth);
  AddLabel(this, qrpPageHeader2, "qrpLblDueDate", "Due Date", kDueDateLeft, 3)->SetWidth(90);
  upAddAmountCaption(this, qrpPageHeader2, "qrpLblAgingTitle", "Aging", kAgingLeft, 3, 55);
  upAddAmountCaption(this, qrpPageHeader2, "qrpLblBalance", "Balance", kBalanceLeft, 3, kOpenAmountWidth);

  // The group header: the party's name and number, kept with its first line.
  qrpGroupHeader = AddBand(this, qrpQuickReport, "qrpGroupHeader", rbGroupHeader, 20);
  AddDBText(this, qrpGroupHeader, "qrpDBTxtName", dbsrcDocuments, customer ? "Cust_Name" : "Vend_Name", 0, 2)
      ->SetWidth(300);
  AddDBText(this, qrpGroupHeader, "qrpDBTxtGroupNo", dbsrcDocuments, customer ? "Cust_No" : "Vend_No", 310, 2)
      ->SetWidth(150);
  qrpGroup = new TQRGroup(this, qrpQuickReport);
  qrpGroup->SetName("qrpGroup");
  // The group breaks when the id changes from one row to the next, so the query's order must keep
  // the rows of one party together.
  qrpGroup->SetDataField(ufOpenItemsGroupField(Kind));
  qrpGroup->SetHeaderBand(qrpGroupHeader);

  qrpDetail = AddBand(this, qrpQuickReport, "qrpDetail", rbDetail, 18);
  AddDBText(this, qrpDetail, "qrpDBTxtDate", dbsrcDocuments, date, 2, 1)->SetWidth(80);
  if (customer) {
    AddDBText(this, qrpDetail, "qrpDBTxtNo", dbsrcDocuments, "Invo_No", 85, 1)->SetWidth(100);
    AddDBText(this, qrpDetail, "qrpDBTxtPoNo", dbsrcDocuments, "Po_No", 370, 1)->SetWidth(75);
  } else {
    TQRDBText* number = AddDBText(this, qrpDetail, "qrpDBTxtNo", dbsrcDocuments, "Rece_No", 85, 1);
    number->SetWidth(200);
    // Value arrives holding the receiving number, and the vendor's invoice number of the same row
    // is added: "1001" and "A77" print as "1001 / A77".
    number->OnPrint = [this](TComponent*, std::string& Value) {
      Value += " / " + dbqryDocuments->FieldByName("Invo_No")->AsString();
    };
  }
  AddDBText(this, qrpDetail, "qrpDBTxtTerm", dbsrcDocuments, "Term", kTermsLeft, 1)->SetWidth(75);
  upPrintAsLineAmount(*upAddAmountText(this, qrpDetail, "qrpDBTxtAmount", dbsrcDocuments, "Total",
                                       kAmountLeft, 1, kOpenAmountWidth),
                      Formats());
  AddDBText(this, qrpDetail, "qrpDBTxtDueDate", dbsrcDocuments, "Due_Date", kDueDateLeft, 1)->SetWidth(90);
  // The age is not a field of the query, so a label works it out for each line as it prints.
  upAddAmountLabel(this, qrpDetail, "qrpLblAging", kAgingLeft, 1, 55)->OnPrint =
      [this](TComponent* Sender, std::string& Value) { qrpLblAgingPrint(Sender, Value); };
  upPrintAsLineAmount(*upAddAmountText(this, qrpDetail, "qrpDBTxtBalance", dbsrcDocuments, "Balance",
                                       kBalanceLeft, 1, kOpenAmountWidth),
                      Formats());
  qrpGroupHeader->SetLinkBand(qrpDetail);

  qrpGroupFooter = AddBand(this, qrpQuickReport, "qrpGroupFooter", rbGroupFooter, 22);
  upAddRule(this, qrpGroupFooter, "qrpHrzGroupFooter", kAmountLeft, 0, kLineEnd - kAmountLeft);
  TQRDBText* number = AddDBText(this, qrpGroupFooter, "qrpDBTxtNoSfx", dbsrcDocuments,
                                customer ? "Cust_No" : "Vend_No", kTermsLeft, 3);
  number->SetWidth(150);
  // Marks the party number as the caption of the subtotal: "C100" prints as "<< C100 >>".
  number->OnPrint = [](TComponent*, std::string& Value) { Value = "<< " + Value + " >>"; };
  // The band passed here makes the sum start again with each group. The two report totals below
  // pass nullptr and run on to the end.
  TQRDBCalc* groupAmount = AddDBCalc(this, qrpGroupFooter, "qrpDBCalcAmount", dbsrcDocuments, "Total",
                                     qrpGroupFooter, kAmountLeft, 3);
  TQRDBCalc* groupBalance = AddDBCalc(this, qrpGroupFooter, "qrpDBCalcBalance", dbsrcDocuments, "Balance",
                                      qrpGroupFooter, kBalanceLeft, 3);
  qrpGroup->SetFooterBand(qrpGroupFooter);
  // Together with the link from the footer to the summary, this keeps a subtotal on the page of
  // its last line and the report total on the page of the last subtotal.
  qrpDetail->SetLinkBand(qrpGroupFooter);

  qrpSummary = AddBand(this, qrpQuickReport, "qrpSummary", rbSummary, 26);
  upAddRule(this, qrpSummary, "qrpHrzSummary", 0, 1, kLineEnd);
  AddLabel(this, qrpSummary, "qrpLblTotal", "Total", kTermsLeft, 5);
  TQRDBCalc* totalAmount = AddDBCalc(this, qrpSummary, "qrpDBCalcAmountSfx", dbsrcDocuments, "Total",
                                     nullptr, kAmountLeft, 5);
  TQRDBCalc* totalBalance = AddDBCalc(this, qrpSummary, "qrpDBCalcBalanceSfx", dbsrcDocuments, "Balance",
                                      nullptr, kBalanceLeft, 5);
  qrpGroupFooter->SetLinkBand(qrpSummary);
  // AddDBCalc takes no width, so the four sums get the width and alignment of the amount columns
  // here and end on the same right edge as the figures above them.
  for (TQRDBCalc* calc : {groupAmount, groupBalance, totalAmount, totalBalance}) {
    calc->SetWidth(kOpenAmountWidth);
    calc->SetAlignment(taRightJustify);
  }
  upPrintAsLineAmount(*groupAmount, Formats());
  upPrintAsLineAmount(*groupBalance, Formats());
  // Unlike the group sums, which print like line amounts, a report total of zero is left blank.
  upPrintAsTotal(*totalAmount, Formats(), TZeroTotal::Blank);
  upPrintAsTotal(*totalBalance, Formats(), TZeroTotal::Blank);

  // Steps A.
  upTranslate();
  // The current height of the band is passed as the starting point, so the criteria lines come
  // below the name and number captions.
  upAddCriteriaLines(*qrpPageHeader1, qrpPageHeader1->Height());
  // The order and the criteria change the SQL text, so both must be applied before the query
  // opens.
  upApplyOrder(*dbqryDocuments);
  upApplyCriteria(*dbqryDocuments);
  upOpenData(*dbqryDocuments);
}

// Date() carries no time of day. The value is taken once, so a run that goes on past midnight
// keeps one as-of date.
void TOpenItemReportForm::InsertData() { AsOfDate = Date(); }

// Narrows the query opened in the constructor through its filter and leaves the SQL alone.
// ufIncludeZeroBalance only reads the report's Y/N answer here; zero balances are already kept out
// by the query.
void TOpenItemReportForm::ApplyRunFilters() {
  // In Australia the list holds only what is due by today, unless the
  // report's Y/N criterion says "N".
  const bool dueByToday = ProgramSettings().gCountry == kCountryAustralia && ufIncludeZeroBalance(Caption());
  // Switched off first, so a form that is generated again does not keep the filter of its previous
  // run when none is wanted now.
  dbqryDocuments->SetFiltered(false);
  if (!dueByToday) return;
  dbqryDocuments->SetFilter(ufDueByTodayFilter(AsOfDate));
  dbqryDocuments->SetFiltered(true);
}

void TOpenItemReportForm::qrpLblAsofDatePrint(TComponent* /*Sender*/, std::string& Value) {
  Value = ufAsOfDateText(AsOfDate, Formats());
}

void TOpenItemReportForm::qrpLblAgingPrint(TComponent* /*Sender*/, std::string& Value) {
  // An empty date becomes 0, the value by which ufOpenItemAge knows a missing due date and goes
  // back to the document date.
  const auto date = [this](const char* Field) {
    TField* field = dbqryDocuments->FieldByName(Field);
    return field->IsNull() ? TDateTime(0) : field->AsDateTime();
  };
  const TDateTime document = date(kind_ == TPartyKind::Customer ? "Invo_Date" : "Rece_Date");
  Value = std::to_string(ufOpenItemAge(AsOfDate, document, date("Due_Date"), ufAgedFromDocumentDate()));
}

// The first string becomes the caption, by which ApplyRunFilters asks for the Y/N criterion; the
// last one is the printed title.
TOpenInvoiceCustomerRpt::TOpenInvoiceCustomerRpt(TComponent* AOwner)
    : TOpenItemReportForm(AOwner, "OpenInvoiceCustomer", TPartyKind::Customer, "Open Invoice By Customer") {}

TUnpaidBillVendorRPT::TUnpaidBillVendorRPT(TComponent* AOwner)
    : TOpenItemReportForm(AOwner, "UnpaidBillVendor", TPartyKind::Vendor, "Unpaid Bill By Vendor ") {}

}  // namespace norvik
