/*
 * Builds two families of printed document lists from a header table and its linked lines table.
 * The first four reports share a constructor driven by a TDocumentListDef and add up subtotals and
 * tax for a closing summary. The two customer reports share another, start each customer on a new
 * page and count pages per customer through TCustomerPages. Both constructors lay out the bands
 * and hook up handlers, then filter and open the tables, header first. The handlers run later,
 * while printing, and work on the tables' current records.
 */
#include "reports/lists/document_lists.h"

#include <string>

#include "common/forms/dictionary.h"
#include "common/money.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "reporting/criteria_filter.h"
#include "reporting/forms/print_launcher.h"
#include "reports/common/forms/print_rules.h"
#include "reports/lists/list_columns.h"

namespace norvik {

// What sets one of the four lists apart from the others; TDocumentListRpt takes its tables, fields
// and captions from here. The definitions below fill it by position, so a new field has to go in
// at the same place in all four.
struct TDocumentListDef {
  const char* Caption;
  const char* Title;
  const char* Header;        // INVOHD.DB or RECEHD.DB
  const char* HeaderComponent;
  const char* LinesTable;
  const char* LinesComponent;
  const char* Key;           // INVOHD_ID or RECEHD_ID
  const char* Index;         // INVO_NO or RECE_NO
  const char* Filter;
  const char* NoField;
  const char* DateField;
  const char* NameField;
  const char* NoCaption;
  const char* NameCaption;
  // True when the tax is read from the header's Tax_Total, false when it is worked out from the
  // rate.
  bool StoredTax;
};

namespace {

const TDocumentListDef kInvoiceDetail{"InvoiceDetail", "Invoice Detail", "INVOHD.DB", "dbtblInvohd", "INVODT.DB",
                                      "dbtblInvodt", "INVOHD_ID", "INVO_NO",
                                      "( tran_type = 'INVOICE') or ( Tran_Type = 'BEGBAL' )", "INVO_NO", "invo_date",
                                      "Cust_Name", "Invoice No.", "Customer", true};
const TDocumentListDef kCreditMemoDetail{"CreditMemoDetail", "Credit Memo Detail", "INVOHD.DB", "dbtblInvohd",
                                         "INVODT.DB", "dbtblInvodt", "INVOHD_ID", "INVO_NO",
                                         "(tran_type = 'CREDITMEMO' ) or ( tran_type = 'BEGBAL' )", "INVO_NO",
                                         "invo_date", "Cust_Name", "CM No.", "Customer", false};
const TDocumentListDef kDebitMemoDetail{"DebitMemoDetail", "Debit Memo Detail", "RECEHD.DB", "dbtblRecehd",
                                        "RECEDT.DB", "dbtblRecedt", "RECEHD_ID", "RECE_NO",
                                        " ( Tran_Type = 'DEBITMEMO') or ( Tran_Type = 'BEGBAL' ) ", "RECE_NO",
                                        "RECE_DATE", "VEND_NAME", "DM No.", "Vendor", false};
const TDocumentListDef kReceivingDetail{"ReceivingDetail", "Receiving Detail", "RECEHD.DB", "dbtblRecehd",
                                        "RECEDT.DB", "dbtblRecedt", "RECEHD_ID", "RECE_NO",
                                        " ( Tran_Type = 'RECEIVE') or ( Tran_Type = 'BEGBAL' ) ", "RECE_NO",
                                        "RECE_DATE", "VEND_NAME", "Receive No.", "Vendor", false};

// Shared by the amount column, the document subtotal and the summary, so that all of them end at
// the same right edge, 900 + 100 = 1000.
constexpr int kAmountLeft = 900;
constexpr int kAmountWidth = 100;

TQRLabel* AmountLabel(TComponent* Owner, TQRBand* Band, const std::string& Name, int Top) {
  TQRLabel* label = AddLabel(Owner, Band, Name, "", kAmountLeft, Top);
  label->SetWidth(kAmountWidth);
  label->SetAlignment(taRightJustify);
  return label;
}

// The form's filter of its documents, narrowed by the stored criteria
// (the date range among them) when there are any.
void upFilterDocuments(TCTable& Header, const std::string& Caption, const char* Filter) {
  std::string criteria;
  upGetReportCriteria(Caption, criteria);
  // The filters of the first four lists hold an or, so the filter is wrapped before the criteria
  // are added. Without the parentheses the and would bind to the last part only, and every
  // document of the first type would pass whatever the date range.
  Header.SetFilter(criteria.empty() ? std::string(Filter) : "(" + std::string(Filter) + ") and (" + criteria + ")");
  Header.SetFiltered(true);
}

}  // namespace

// The rate is a percentage of the subtotal less the discount; charges are not part of the base. A
// subtotal of 200.00 with a discount of 20.00 at a rate of 8.25 gives 180.00 * 8.25 / 100 = 14.85.
// The product is worked out with four decimals first and then rounded to money.
Currency ufWorkedOutTax(Currency Subtotal, Currency Discount, double TaxRate) {
  return ufRoundMoney(ufConvertMoney(Subtotal - Discount, TaxRate, 100, 4));
}

// Bands and handlers are set up once here; the handlers capture only this and copied values, and
// take period dates, totals and records at print time. The tables are filtered and opened last,
// when all that refers to them is in place.
TDocumentListRpt::TDocumentListRpt(TComponent* AOwner, const TDocumentListDef& Def)
    : TReportForm(AOwner, Def.Caption), def_(Def) {
  qrpQuickReport->Page().Orientation = poLandscape;
  qrpQuickReport->SetReportTitle(Def.Title);
  dbtblHeader = NewListTable(this, Def.HeaderComponent, Def.Header);
  dbtblHeader->SetIndexName(Def.Index);
  dbsrcHeader = NewListSource(this, "dbsrcHeader", dbtblHeader);
  dbtblLines = NewListTable(this, Def.LinesComponent, Def.LinesTable);
  dbtblLines->SetIndexFieldNames(Def.Key);
  dbtblLines->SetMasterFields(Def.Key);
  // Each move of the header narrows the lines to that document, which is what lets the handlers
  // below read Eof after First as "has no lines".
  dbtblLines->SetMasterSource(dbsrcHeader);
  dbsrcLines = NewListSource(this, "dbsrcLines", dbtblLines);
  qrpQuickReport->SetDataSource(dbsrcHeader);

  upAddTitleBand(Def.Title);
  if (auto* period = dynamic_cast<TQRLabel*>(FindComponent("qrpLblPeriod"))) {
    period->OnPrint = [this](TComponent*, std::string& Value) {
      Value = ufPeriodText("Period :", FromDate, ToDate, Formats());
    };
  }
  TQRBand* heading = AddBand(this, qrpQuickReport, "qrpColumnHeader", rbColumnHeader, 22);
  heading->Frame().DrawBottom = true;
  // A document without lines prints one line with its date, number and name.
  qrpDetail = AddBand(this, qrpQuickReport, "qrpDetail", rbDetail, 18);
  qrpSubDetail = AddBand(this, qrpQuickReport, "qrpSubDetail", rbSubDetail, 18);
  // Header marks the fields that belong to the document rather than to the line: it picks the data
  // source and, in the loop, whether the text is blanked on repeated lines.
  const struct {
    const char* Name;
    const char* Caption;
    const char* Field;
    bool Header;
    int Left, Width;
  } cells[] = {{"Date", "Date", Def.DateField, true, 0, 76},
               {"No", Def.NoCaption, Def.NoField, true, 80, 100},
               {"Name", Def.NameCaption, Def.NameField, true, 184, 170},
               {"Part_No", "Item No.", "PART_NO", false, 358, 110},
               {"Part_Desc", "Description", "PART_DESC", false, 472, 180},
               {"Qty", "Quantity", "QTY", false, 656, 76},
               {"Unit_Price", "Unit Price", "UNIT_PRICE", false, 736, 80},
               {"Disc_Pct", "Discount %", "DISC_PCT", false, 820, 76},
               {"Ext_Price", "Amount", "EXT_PRICE", false, kAmountLeft, kAmountWidth}};
  for (const auto& c : cells) {
    const std::string name = c.Name;
    TQRLabel* label = AddLabel(this, heading, "qrpLbl" + name, c.Caption, c.Left, 4);
    label->SetWidth(c.Width);
    TQRDBText* text =
        AddDBText(this, qrpSubDetail, "qrpDBTxt" + name, c.Header ? dbsrcHeader : dbsrcLines, c.Field, c.Left, 2);
    text->SetWidth(c.Width);
    if (c.Header) {
      text->OnPrint = [this](TComponent*, std::string& Value) {
        if (!firstLine_) Value.clear();
      };
      // The same field again on qrpDetail, the band for a document without lines, under a name of
      // its own so that the two can be told apart.
      AddDBText(this, qrpDetail, "qrpDBTxtDoc" + name, dbsrcHeader, c.Field, c.Left, 2)->SetWidth(c.Width);
    } else {
      label->SetAlignment(c.Left >= 656 ? taRightJustify : taLeftJustify);
      text->SetAlignment(label->Alignment());
    }
  }
  upPrintAsQty(*static_cast<TQRCustomLabel*>(FindComponent("qrpDBTxtQty")), Formats());
  upPrintAsPrice(*static_cast<TQRCustomLabel*>(FindComponent("qrpDBTxtUnit_Price")), Formats());
  upPrintAsPrice(*static_cast<TQRCustomLabel*>(FindComponent("qrpDBTxtDisc_Pct")), Formats());
  upPrintAsLineAmount(*static_cast<TQRCustomLabel*>(FindComponent("qrpDBTxtExt_Price")), Formats());
  // Runs ahead of a document's lines. It resets firstLine_ whether the band prints or not, and
  // lets the band through only when the link has no line to show.
  qrpDetail->BeforePrint = [this](TQRBand*, bool& PrintBand) {
    dbtblLines->First();
    PrintBand = dbtblLines->Eof();
    firstLine_ = true;
  };
  // Only a line that was really printed uses up the first-line mark; a suppressed one would
  // otherwise take the date, number and name with it.
  qrpSubDetail->AfterPrint = [this](TQRBand*, bool Printed) {
    if (Printed) firstLine_ = false;
  };

  qrpGroupFooter = AddBand(this, qrpQuickReport, "qrpGroupFooter", rbGroupFooter, 20);
  AddLabel(this, qrpGroupFooter, "qrpLblSubtotal", "Subtotal", 820, 2);
  TQRDBText* subtotal = AddDBText(this, qrpGroupFooter, "qrpDBTxtSubtotal", dbsrcHeader, "SUBTOTAL", kAmountLeft, 2);
  subtotal->SetWidth(kAmountWidth);
  subtotal->SetAlignment(taRightJustify);
  upPrintAsLineAmount(*subtotal, Formats());
  qrpDetailLink = new TQRDetailLink(this, qrpQuickReport);
  qrpDetailLink->SetName("qrpDetailLink");
  qrpDetailLink->SetDataSource(dbsrcLines);
  qrpDetailLink->SetDetailBand(qrpSubDetail);
  qrpDetailLink->SetFooterBand(qrpGroupFooter);
  qrpDetailLink->OnFilter = [this](bool& PrintRecord) { PrintRecord = !dbtblLines->Eof(); };
  qrpQuickReport->AfterDetail = [this](TComponent*) { qrpQuickReportAfterDetail(); };

  qrpSummary = AddBand(this, qrpQuickReport, "qrpSummary", rbSummary, 60);
  qrpSummary->Frame().DrawTop = true;
  const struct {
    const char* Caption;
    const char* Name;
    int Kind;  // 0 subtotals, 1 tax, 2 both
  } totals[] = {{"Subtotal", "qrpLblSumSubtotal", 0}, {"Total Tax", "qrpLblTotalTax", 1}, {"Total", "qrpLblTotal", 2}};
  int top = 3;
  for (const auto& t : totals) {
    AddLabel(this, qrpSummary, std::string(t.Name) + "Caption", t.Caption, 800, top);
    // Copied out because the handler runs when the list of totals is long gone.
    const int kind = t.Kind;
    AmountLabel(this, qrpSummary, t.Name, top)->OnPrint = [this, kind](TComponent*, std::string& Value) {
      const Currency amount = kind == 0 ? subtotal_ : kind == 1 ? tax_ : subtotal_ + tax_;
      Value = ufTotalText(amount, Formats(), TZeroTotal::Blank);
    };
    // The three rows land at 3, 22 and 41 and fit the band's height of 60; a fourth would start at
    // 60 and need a taller band.
    top += 19;
  }

  upTranslate();
  // Filter first, then header, then lines: the lines take their range from the header's current
  // record.
  upFilterDocuments(*dbtblHeader, Caption(), Def.Filter);
  upOpenData(*dbtblHeader);
  upOpenData(*dbtblLines);
}

// Puts the sums back to nothing; without this a second run of the same form would add on top of
// the first.
void TDocumentListRpt::ResetTotals() {
  firstLine_ = true;
  subtotal_ = Currency();
  tax_ = Currency();
}

// Adds the document under the header's cursor to the summary. Tax is rounded per document before
// it is summed, so the total agrees with the single documents and can differ from a tax worked out
// on the summed subtotals. A missing rate counts as 0 and gives no tax.
void TDocumentListRpt::qrpQuickReportAfterDetail() {
  const Currency subtotal = ufListMoney(*dbtblHeader, "SUBTOTAL");
  subtotal_ += subtotal;
  if (def_.StoredTax) {
    tax_ += ufRoundMoney(ufListMoney(*dbtblHeader, "Tax_Total"));
  } else {
    const TField* rate = dbtblHeader->FieldByName("Tax_Rate");
    tax_ += ufWorkedOutTax(subtotal, ufListMoney(*dbtblHeader, "DISC_AMT"), rate->IsNull() ? 0 : rate->AsFloat());
  }
}

// The four classes differ only in the definition they pass on and in their component name; the
// rest comes from TDocumentListRpt.
TInvoiceDetailRpt::TInvoiceDetailRpt(TComponent* AOwner) : TDocumentListRpt(AOwner, kInvoiceDetail) {
  SetName("InvoiceDetailRpt");
}
TCreditMemoDetailRpt::TCreditMemoDetailRpt(TComponent* AOwner) : TDocumentListRpt(AOwner, kCreditMemoDetail) {
  SetName("CreditMemoDetailRpt");
}
TDebitMemoDetailRpt::TDebitMemoDetailRpt(TComponent* AOwner) : TDocumentListRpt(AOwner, kDebitMemoDetail) {
  SetName("DebitMemoDetailRpt");
}
TReceivingDetailRpt::TReceivingDetailRpt(TComponent* AOwner) : TDocumentListRpt(AOwner, kReceivingDetail) {
  SetName("ReceivingDetailRpt");
}

// ---- Customer document lists ---------------------------------------------------------

struct TCustomerDocListDef {
  const char* Caption;
  const char* Title;
  const char* Filter;
  // Credit memos link their lines only when there are any, and keep a line on
  // the page of the document's footer.
  bool CreditMemo;
};

namespace {

// Unlike the lists above, the two customer lists leave out the BEGBAL documents.
const TCustomerDocListDef kCustomerInvoDetail{"CustomerInvoDetail", "Customer Invoice Detail",
                                              "Tran_Type = 'INVOICE'", false};
const TCustomerDocListDef kCustomerCredMemoDetail{"CustomerCredMemoDetail", "Customer Credit Memo Detail",
                                                  "Tran_Type = 'CREDITMEMO'", true};

// The column borders of the upright lists: nine rules around eight columns.
constexpr int kCustBorders[] = {0, 70, 160, 260, 450, 530, 610, 680, 767};
// Index of the amount column's left rule in kCustBorders; the next entry is its right rule. The
// cell between 680 and 767 is 81 wide once 3 is left free on each side.
constexpr int kCustAmountColumn = 7;

}  // namespace

// Has to be given the customer of the first document: NextDocument lets its first call pass
// without looking at the customer.
void TCustomerPages::Start(const std::string& FirstCustomer) {
  customer_ = FirstCustomer;
  passedFirst_ = false;
  pageBreak_ = false;
  page_ = 1;
}

// Returns true when the document needs a new page. For customers A, A, B the answers are false,
// false, true. The flag pageBreak_ then stays set until PageFooter closes the old customer's last
// page.
bool TCustomerPages::NextDocument(const std::string& Customer) {
  if (!passedFirst_) {
    passedFirst_ = true;
    return false;
  }
  if (Customer == customer_) return false;
  customer_ = Customer;
  pageBreak_ = true;
  return true;
}

// Works out the number of the page that follows. A customer with two pages is counted 1, 2; the
// footer of the second finds pageBreak_ set, and the next customer starts at 1 again. At the end
// of the data the count also goes back to 1.
void TCustomerPages::PageFooter(bool AtEnd) {
  if (pageBreak_ || AtEnd) {
    page_ = 1;
    pageBreak_ = false;
  } else {
    ++page_;
  }
}

// The lines table is linked to the header only at the end, since the two definitions link it in
// different ways; the bands can be bound to its data source before that.
TCustomerDocListRpt::TCustomerDocListRpt(TComponent* AOwner, const TCustomerDocListDef& Def)
    : TReportForm(AOwner, Def.Caption) {
  GenerationSteps.ApplyColumnLayout = false;
  qrpQuickReport->SetReportTitle(Def.Title);
  dbtblInvohd = NewListTable(this, "dbtblInvohd", "Invohd.DB");
  dbsrcInvohd = NewListSource(this, "dbsrcInvohd", dbtblInvohd);
  dbtblInvodt = NewListTable(this, "dbtblInvodt", "INVODT.DB");
  dbtblInvodt->SetIndexFieldNames("INVOHD_ID");
  dbsrcInvodt = NewListSource(this, "dbsrcInvodt", dbtblInvodt);
  qrpQuickReport->SetDataSource(dbsrcInvohd);

  // Page header: the title, the company, "Date :  ", the customer of the
  // page, the period and the page number counted per customer.
  qrpPageHeader = upAddTitleBand(Def.Title, 84);
  const int width = kCustBorders[8] + 1;
  // The built-in page number is hidden in favour of a label that asks pages_ for the count within
  // the customer.
  static_cast<TQRSysData*>(FindComponent("qrpSysPageNumber"))->SetVisible(false);
  TQRLabel* pageNo = AddLabel(this, qrpPageHeader, "qrpLblPageNo", "Page No.", width - 100, 2);
  pageNo->SetWidth(100);
  pageNo->SetAlignment(taRightJustify);
  pageNo->OnPrint = [this](TComponent*, std::string& Value) {
    Value = ufTranslateText("Page No.");
    if (!dbtblInvohd->Eof()) Value += ": " + std::to_string(pages_.Page());
  };
  static_cast<TQRLabel*>(FindComponent("qrpLblPeriod"))->OnPrint = [this](TComponent*, std::string& Value) {
    Value = ufPeriodText(ufTranslateText("Period :"), FromDate, ToDate, Formats());
  };
  TQRLabel* customer = AddLabel(this, qrpPageHeader, "qrpLblCustomerName", "Customer Name", 0, 64);
  customer->SetWidth(width);
  customer->OnPrint = [this, customer](TComponent*, std::string& Value) {
    Value = customer->Caption() + " : " + dbtblInvohd->FieldByName("CUST_NAME")->AsString();
  };

  // Column headings, with the rules that run down to the page footer.
  qrpPageHeader2 = AddBand(this, qrpQuickReport, "qrpPageHeader2", rbColumnHeader, 22);
  qrpPageHeader2->Frame().DrawTop = true;
  qrpPageHeader2->Frame().DrawBottom = true;
  const char* ruleNames[] = {"qrpbslVrtPageHeader2", "qrpVrtPageHeader2",  "qrpVrt1PageHeader2",
                             "qrpVrt2PageHeader2",   "qrpVrt3PageHeader2", "qrpVrt4PageHeader2",
                             "qrpVrt5PageHeader2",   "qrpVrt6PageHeader2", "qrpbslVrt1PageHeader2"};
  for (int i = 0; i < 9; ++i) {
    ColumnRules.push_back(AddShape(this, qrpPageHeader2, ruleNames[i], qrsVertLine, kCustBorders[i], 0, 1, 22));
  }
  qrpSubDetail = AddBand(this, qrpQuickReport, "qrpSubDetail", rbSubDetail, 18);
  const struct {
    const char* Name;
    const char* Caption;
    TDataSource* Source;
    const char* Field;
    TAlignment Alignment;
  } columns[] = {{"Invo_Date", "Date", dbsrcInvohd, "INVO_DATE", taLeftJustify},
                 {"Invo_No", "Invoice No.", dbsrcInvodt, "INVO_NO", taLeftJustify},
                 {"Part_No", "Item", dbsrcInvodt, "PART_NO", taLeftJustify},
                 {"Part_Desc", "Description", dbsrcInvodt, "PART_DESC", taLeftJustify},
                 {"Qty", "Quantity", dbsrcInvodt, "QTY", taRightJustify},
                 {"Unit_Price", "Unit Price", dbsrcInvodt, "UNIT_PRICE", taRightJustify},
                 {"Disc_Pct", "Discount %", dbsrcInvodt, "DISC_PCT", taRightJustify},
                 {"Ext_Price", "Amount", dbsrcInvodt, "EXT_PRICE", taRightJustify}};
  for (int i = 0; i < 8; ++i) {
    const auto& c = columns[i];
    const int left = kCustBorders[i] + 3;
    const int cellWidth = kCustBorders[i + 1] - kCustBorders[i] - 6;
    TQRLabel* heading = AddLabel(this, qrpPageHeader2, std::string("qrpLbl") + c.Name, c.Caption, left, 4);
    heading->SetWidth(cellWidth);
    heading->SetAlignment(c.Alignment);
    TQRDBText* text = AddDBText(this, qrpSubDetail, std::string("qrpDBTxt") + c.Name, c.Source, c.Field, left, 2);
    text->SetWidth(cellWidth);
    text->SetAlignment(c.Alignment);
  }
  // Unit prices and discounts with two decimals, whatever the price decimals.
  TReportFormats twoDecimals = Formats();
  twoDecimals.PriceDecimals = 2;
  upPrintAsQty(*static_cast<TQRCustomLabel*>(FindComponent("qrpDBTxtQty")), Formats());
  upPrintAsPrice(*static_cast<TQRCustomLabel*>(FindComponent("qrpDBTxtUnit_Price")), twoDecimals);
  upPrintAsPrice(*static_cast<TQRCustomLabel*>(FindComponent("qrpDBTxtDisc_Pct")), twoDecimals);
  upPrintAsLineAmount(*static_cast<TQRCustomLabel*>(FindComponent("qrpDBTxtExt_Price")), Formats());
  // The date and number print on a document's first line only.
  qrpSubDetail->AfterPrint = [this](TQRBand*, bool Printed) {
    // A line that was not printed must not hide them, or the document would show no date or number
    // at all.
    if (!Printed) return;
    static_cast<TQRCustomLabel*>(FindComponent("qrpDBTxtInvo_Date"))->SetVisible(false);
    static_cast<TQRCustomLabel*>(FindComponent("qrpDBTxtInvo_No"))->SetVisible(false);
  };

  // Document footer: subtotal, discount, charges, the worked-out tax, total.
  qrpGroupFooter = AddBand(this, qrpQuickReport, "qrpGroupFooter", rbGroupFooter, 92);
  qrpGroupFooter->Frame().DrawTop = true;
  const int amountLeft = kCustBorders[kCustAmountColumn] + 3;
  const int amountWidth = kCustBorders[kCustAmountColumn + 1] - kCustBorders[kCustAmountColumn] - 6;
  const struct {
    const char* Label;
    const char* Caption;
    const char* Amount;
    const char* Field;  // nullptr: the worked-out tax
  } footer[] = {{"qrpLblSubtotal", "Subtotal", "qrpDBTxtSubtotal", "SUBTOTAL"},
                {"qrpLblDiscount", "Discount", "qrpDBTxtDisc_Amt", "DISC_AMT"},
                {"qrpLblCharges", "Charges", "qrpDBTxtChar_Amt", "CHAR_AMT"},
                {"qrpLblTax", "Tax ", "qrpLblTaxAmt", nullptr},
                {"qrpLblTotal", "Total", "qrpDBTxtTotal", "TOTAL"}};
  int top = 3;
  for (const auto& f : footer) {
    // The captions span the unit price and discount columns, from 530 to 680: they start at 533
    // and are 144 wide.
    TQRLabel* label = AddLabel(this, qrpGroupFooter, f.Label, f.Caption, kCustBorders[5] + 3, top);
    label->SetWidth(kCustBorders[7] - kCustBorders[5] - 6);
    TQRCustomLabel* amount = nullptr;
    // Four rows print what the header stores, the total among them; only the tax is worked out
    // while printing.
    if (f.Field != nullptr) {
      amount = AddDBText(this, qrpGroupFooter, f.Amount, dbsrcInvohd, f.Field, amountLeft, top);
      upPrintAsLineAmount(*amount, Formats());
    } else {
      amount = AddLabel(this, qrpGroupFooter, f.Amount, "", amountLeft, top);
      amount->OnPrint = [this](TComponent*, std::string& Value) {
        const TField* rate = dbtblInvohd->FieldByName("TAX_RATE");
        Value = ufLineAmountText(ufWorkedOutTax(ufListMoney(*dbtblInvohd, "SUBTOTAL"),
                                                ufListMoney(*dbtblInvohd, "DISC_AMT"),
                                                rate->IsNull() ? 0 : rate->AsFloat()),
                                 Formats());
      };
    }
    amount->SetWidth(amountWidth);
    amount->SetAlignment(taRightJustify);
    top += 17;
  }
  if (Def.CreditMemo) qrpSubDetail->SetLinkBand(qrpGroupFooter);

  qrpPageFooter = AddBand(this, qrpQuickReport, "qrpPageFooter", rbPageFooter, 20);
  qrpPageFooter->Frame().DrawTop = true;
  qrpPageFooter->BeforePrint = [this](TQRBand*, bool&) { qrpPageFooterBeforePrint(); };

  qrpDetailLink = new TQRDetailLink(this, qrpQuickReport);
  qrpDetailLink->SetName("qrpDetailLink");
  qrpDetailLink->SetDataSource(dbsrcInvodt);
  qrpDetailLink->SetDetailBand(qrpSubDetail);
  qrpDetailLink->SetFooterBand(qrpGroupFooter);
  qrpDetailLink->OnFilter = [this](bool& PrintRecord) { qrpDetailLinkFilter(PrintRecord); };
  qrpQuickReport->BeforeDetail = [this](TComponent*) { qrpQuickReportBeforeDetail(); };

  upTranslate();
  static_cast<TQRSysData*>(FindComponent("qrpSysDate"))->SetText(ufTranslateText("Date :") + "  ");
  upApplyOrder();
  upFilterDocuments(*dbtblInvohd, Caption(), Def.Filter);
  upOpenData(*dbtblInvohd);
  if (Def.CreditMemo) {
    upLinkDetail(*dbtblInvodt, *dbsrcInvohd, "INVOHD_ID");
  } else {
    dbtblInvodt->SetMasterFields("INVOHD_ID");
    dbtblInvodt->SetMasterSource(dbsrcInvohd);
    upOpenData(*dbtblInvodt);
  }
}

// Prepares a run: the rules are stretched, then the header goes to its first document, whose
// customer seeds the page count. With no documents the count starts with an empty customer.
void TCustomerDocListRpt::ResetTotals() {
  upColumnRulesToFooter(*qrpQuickReport, ColumnRules, {qrpPageHeader, qrpPageFooter});
  dbtblInvohd->First();
  pages_.Start(dbtblInvohd->Eof() ? std::string() : dbtblInvohd->FieldByName("Cust_ID")->AsString());
}

// A line prints when it has a part number or a quantity. An empty PART_NO with a QTY of 2 stays,
// an empty one with a QTY of 0 is dropped. Eof is tested first, so the fields are read only when
// there is a current line.
void TCustomerDocListRpt::qrpDetailLinkFilter(bool& PrintRecord) {
  PrintRecord = !dbtblInvodt->Eof() && (!dbtblInvodt->FieldByName("PART_NO")->AsString().empty() ||
                                        dbtblInvodt->FieldByName("QTY")->AsFloat() != 0);
}

// NextDocument sets the page-break flag before NewPage ends the old page, so that the old page's
// footer can turn the count back to 1. Date and number, hidden after the previous document's first
// line, are then shown again.
void TCustomerDocListRpt::qrpQuickReportBeforeDetail() {
  // Every customer starts on a page of its own.
  if (pages_.NextDocument(dbtblInvohd->FieldByName("Cust_ID")->AsString())) qrpQuickReport->NewPage();
  static_cast<TQRCustomLabel*>(FindComponent("qrpDBTxtInvo_Date"))->SetVisible(true);
  static_cast<TQRCustomLabel*>(FindComponent("qrpDBTxtInvo_No"))->SetVisible(true);
}

void TCustomerDocListRpt::qrpPageFooterBeforePrint() { pages_.PageFooter(dbtblInvohd->Eof()); }

TCustomerInvoDetailRpt::TCustomerInvoDetailRpt(TComponent* AOwner)
    : TCustomerDocListRpt(AOwner, kCustomerInvoDetail) {
  SetName("CustomerInvoDetailRpt");
}
TCustomerCredMemoDetailRpt::TCustomerCredMemoDetailRpt(TComponent* AOwner)
    : TCustomerDocListRpt(AOwner, kCustomerCredMemoDetail) {
  SetName("CustomerCredMemoDetailRpt");
}

// Ties each class name, as a string, to a function that creates the form for a given owner. The
// names are plain text, so renaming a class does not change its key.
void upRegisterDocumentListReports() {
  RegisterReportClass("TInvoiceDetailRpt", [](TComponent* Owner) -> TForm* { return new TInvoiceDetailRpt(Owner); });
  RegisterReportClass("TCreditMemoDetailRpt",
                      [](TComponent* Owner) -> TForm* { return new TCreditMemoDetailRpt(Owner); });
  RegisterReportClass("TDebitMemoDetailRpt",
                      [](TComponent* Owner) -> TForm* { return new TDebitMemoDetailRpt(Owner); });
  RegisterReportClass("TReceivingDetailRpt",
                      [](TComponent* Owner) -> TForm* { return new TReceivingDetailRpt(Owner); });
  RegisterReportClass("TCustomerInvoDetailRpt",
                      [](TComponent* Owner) -> TForm* { return new TCustomerInvoDetailRpt(Owner); });
  RegisterReportClass("TCustomerCredMemoDetailRpt",
                      [](TComponent* Owner) -> TForm* { return new TCustomerCredMemoDetailRpt(Owner); });
}

}  // namespace norvik
