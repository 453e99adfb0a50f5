#pragma once

// The customisable (CMZ) document forms: documents printed on the company's
// pre-printed stationery, every band and field placed by the rows stored
// under the form's layout name in FMLAYOUT.DB. They print no company block,
// boxes or column titles of their own. Each one reads the tables, the
// quantities and the totals of its standard twin's definition and runs its
// documents as the twin does: every document after the first on a new page,
// pages counted per document, totals captured per document and printed on
// its last page only.

#include <map>
#include <string>
#include <vector>

#include "platform/core/currency.h"
#include "reports/common/forms/report_form.h"
#include "reports/documents/document_anatomy.h"
#include "reports/documents/forms/document_form.h"

namespace norvik {

class TCTable;
class TDataSource;
class TQRBand;
class TQRCustomLabel;
class TQRDetailLink;

// What a CMZ field prints.
enum class TCmzText {
  Data,            // its data field as stored
  Label,           // its caption
  Remark,          // the remark setting of Index (1 to 3)
  PageNo,          // prefix and the document's page counter
  ShipToName,      // the ship-to's description, else the customer's name
  Price,           // UNIT_PRICE, blank when zero
  Percent,         // DISC_PCT, blank when zero
  Amount,          // EXT_PRICE, blank when zero
  Qty,             // QTY, blank when zero
  Ordered,         // the twin's ordered quantity, "0" when zero
  Shipped,         // the twin's shipped quantity, "0" when zero
  BackOrder,       // ordered less shipped (less cancelled)
  Total,           // the captured header amount of Field
  CurrencyWord,    // the currency word (EnglishUK)
  AmountInWords,   // the captured total in words (EnglishUK)
  CustomerName,    // the captured customer name of the page's document
  Year, Month, Day  // of the document date (Field)
};

struct TCmzFieldDef {
  std::string Name;
  TCmzText Text = TCmzText::Data;
  std::string Field{};   // of the band's table unless Source names another
  std::string Source{};  // a data source of the form
  std::string Caption{};
  int Width = 96;
  int Index = 0;
};

struct TCmzFormDef {
  std::string ClassName;    // "TInvoiceCMZFormRpt"
  std::string LayoutName;   // the caption after creation: its layout rows' FormName
  std::string CriteriaKey;  // the caption the stored order and criteria are read under; empty: none
  // The standard twin: tables, header filter, quantities, assembly setting.
  TDocumentFormDef Twin;
  std::string RemarkGroup;  // settings group of the remarks; empty: none
  std::string LineBand = "qrpSubdetail";
  std::vector<TCmzFieldDef> Header;
  std::vector<TCmzFieldDef> Lines;
  std::vector<TCmzFieldDef> Footer;
  // Shown on a document's last page only.
  std::vector<std::string> LastPageOnly;
  // On the last page those follow their layout rows (no row: hidden);
  // false: always shown there.
  bool LastPageByLayout = true;
  std::string PagePrefix = " ";
  // Empty bill-to and ship-to lines close up from the design tops (the
  // sales order); the layout does not move those fields.
  bool CloseUpAddresses = false;
};

class TDocumentCMZFormRpt : public TReportForm {
 public:
  TDocumentCMZFormRpt(TComponent* AOwner, TCmzFormDef Def);
  ~TDocumentCMZFormRpt() override;

  const TCmzFormDef& Def() const { return def_; }
  TCTable* HeaderTable() const { return header_; }
  TCTable* Table(const std::string& Name) const;

  TQRBand* qrpblnkPageHeader = nullptr;
  TQRBand* qrpPageHeader1 = nullptr;
  TQRBand* qrpSubdetail = nullptr;
  TQRBand* qrpPageFooter = nullptr;
  TQRDetailLink* qrpDetailLink = nullptr;

  void qrpQuickReportBeforePrint(TComponent* Sender, bool& PrintReport);
  void qrpQuickReportBeforeDetail(TComponent* Sender);
  void qrpQuickReportAfterDetail(TComponent* Sender);
  void qrpSubdetailBeforePrint(TQRBand* Sender, bool& PrintBand);
  void qrpSubdetailAfterPrint(TQRBand* Sender, bool BandPrinted);
  void qrpPageFooterBeforePrint(TQRBand* Sender, bool& PrintBand);

 private:
  struct TCloseUpBlock {
    std::vector<TQRCustomLabel*> Lines;
    std::vector<std::string> EmptyFields;  // of the header, for the first lines
    std::vector<int> DesignTops;
  };
  void upBuildData();
  void upBuildBands();
  TQRCustomLabel* upAddField(TQRBand* Band, const TCmzFieldDef& Field, int Left, int Top,
                             TDataSource* BandSource);
  std::string FieldText(const TCmzFieldDef& Field) const;
  double LineQty(const std::string& Field) const;
  void upNoteCloseUp();
  std::string AssemblyLines(int& Count) const;

  TCmzFormDef def_;
  TCTable* header_ = nullptr;
  TCTable* lines_ = nullptr;
  TCTable* settings_ = nullptr;
  std::map<std::string, TCTable*> tables_;
  std::map<std::string, TDataSource*> sources_;
  TDocumentPages pages_;
  std::map<std::string, Currency> totals_;
  std::string customerName_;
  std::vector<TCloseUpBlock> closeUp_;
  TQRCustomLabel* description_ = nullptr;
  std::string componentLines_;
  int lineHeight_ = 0;
  int descriptionHeight_ = 0;
};

// The seven forms, by class name.
TCmzFormDef ufInvoiceCMZFormDef();
TCmzFormDef ufCreditMemoCMZFormDef();
TCmzFormDef ufDeliveryOrderCMZFormDef();
TCmzFormDef ufPurchaseOrderCMZDef();
TCmzFormDef ufQuotationOrderCMZDef();
TCmzFormDef ufSaleOrderCMZFormDef();
TCmzFormDef ufIRSInvoiceCMZFormDef();
// All seven definitions, in the order above.
std::vector<TCmzFormDef> ufCmzFormDefs();

// The CMZ form of a layout form name ("InvoiceCMZForm"); nullptr for any
// other name. The caller owns it.
TDocumentCMZFormRpt* ufCreateCmzForm(const std::string& LayoutName, TComponent* Owner);

}  // namespace norvik
