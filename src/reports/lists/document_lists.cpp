#include "reports/lists/document_lists.h"

#include <string>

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

constexpr int kAmountLeft = 900;
constexpr int kAmountWidth = 100;

TQRLabel* AmountLabel(TComponent* Owner, TQRBand* Band, const std::string& Name, int Top) {
  TQRLabel* label = AddLabel(Owner, Band, Name, "", kAmountLeft, Top);
  label->SetWidth(kAmountWidth);
  label->SetAlignment(taRightJustify);
  return label;
}

}  // namespace

Currency ufWorkedOutTax(Currency Subtotal, Currency Discount, double TaxRate) {
  return ufRoundMoney(ufConvertMoney(Subtotal - Discount, TaxRate, 100, 4));
}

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
  qrpDetail->BeforePrint = [this](TQRBand*, bool& PrintBand) {
    dbtblLines->First();
    PrintBand = dbtblLines->Eof();
    firstLine_ = true;
  };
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
    const int kind = t.Kind;
    AmountLabel(this, qrpSummary, t.Name, top)->OnPrint = [this, kind](TComponent*, std::string& Value) {
      const Currency amount = kind == 0 ? subtotal_ : kind == 1 ? tax_ : subtotal_ + tax_;
      Value = ufTotalText(amount, Formats(), TZeroTotal::Blank);
    };
    top += 19;
  }

  upTranslate();
  std::string criteria;
  upGetReportCriteria(Caption(), criteria);
  dbtblHeader->SetFilter(criteria.empty() ? std::string(Def.Filter)
                                          : "(" + std::string(Def.Filter) + ") and (" + criteria + ")");
  dbtblHeader->SetFiltered(true);
  upOpenData(*dbtblHeader);
  upOpenData(*dbtblLines);
}

void TDocumentListRpt::ResetTotals() {
  firstLine_ = true;
  subtotal_ = Currency();
  tax_ = Currency();
}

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

void upRegisterDocumentListReports() {
  RegisterReportClass("TInvoiceDetailRpt", [](TComponent* Owner) -> TForm* { return new TInvoiceDetailRpt(Owner); });
  RegisterReportClass("TCreditMemoDetailRpt",
                      [](TComponent* Owner) -> TForm* { return new TCreditMemoDetailRpt(Owner); });
  RegisterReportClass("TDebitMemoDetailRpt",
                      [](TComponent* Owner) -> TForm* { return new TDebitMemoDetailRpt(Owner); });
  RegisterReportClass("TReceivingDetailRpt",
                      [](TComponent* Owner) -> TForm* { return new TReceivingDetailRpt(Owner); });
}

}  // namespace norvik
