#pragma once

// TDocumentFormRpt: the standard printed document, built from a definition.
// A definition names the document's tables, its title, the fields of its
// address blocks, the header strip, the item columns and the totals; the form
// lays them out on the same seven bands for every document and prints them
// the same way:
//   qrpblnkPageHeader  blank top margin, or the letterhead's space
//   qrpPageHeader1     company block, title, page number, date and number,
//                      bill-to and ship-to addresses
//   qrpPageHeader2/3   the header strip: titles over values
//   qrpPageHeader4     item titles, with the column rules running down to
//                      the page footer
//   qrpSubdetail       one document line (through qrpDetailLink)
//   qrpPageFooter      remarks, currency word and amount in words, totals
// Each run applies the paper style of the document's settings group, closes
// up empty company and address lines, starts every document after the first
// on a new page with its own page counter and prints the totals, the
// currency word and the amount in words on its last page only. Assembly
// lines list their components below the description; the text is built for
// the printed line only, so the stored line is never edited or locked.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/currency.h"
#include "platform/print/print_types.h"
#include "reports/common/forms/report_form.h"
#include "reports/documents/document_anatomy.h"

namespace norvik {

class TCTable;
class TDataSource;
class TGrownBandRules;
class TQRBand;
class TQRCustomLabel;
class TQRDBText;
class TQRDetailLink;
class TQRLabel;
class TQRPrintable;
class TQRShape;

// A table of the form: its component names, file and index, and the
// master it follows (empty MasterSource: none).
struct TDocumentTableDef {
  std::string Name;    // "dbtblInvodt"
  std::string Source;  // "dbsrcInvodt"
  std::string TableName;
  std::string IndexName;
  std::string IndexFieldNames;
  std::string MasterSource;
  std::string MasterFields;
};

// How a line column prints its value.
enum class TLineText {
  Plain, Qty, BackOrder, Price, Percent, Amount,
  QtyBlankZero,     // the quantity format, empty when zero
  AmountWithZero,   // the number format, zero included
};

// An item column: a title box on qrpPageHeader4 over a value box on the line band.
struct TDocumentColumnDef {
  std::string Name;   // the value text
  std::string Title;
  std::string Field;  // of the line table; empty: the form sets the text
  int Width = 50;
  TLineText Text = TLineText::Plain;
  // A data source of the form other than the lines' (the item's vendor part).
  std::string Source{};
};

// A column of the header strip: a grey title box over a value.
struct TDocumentStripDef {
  std::string Name;
  std::string Title;
  std::string Source;  // a data source of the form
  std::string Field;
  int Width = 100;
};

// An address block: a caption, a name and up to four lines, and an optional
// last line (the customer's phone). The first ClosedUpLines lines close up
// when their field is null; the last address line never does.
struct TDocumentAddressDef {
  std::string Caption;  // "SOLD TO:"
  std::string CaptionName;
  std::string NameControl;
  std::string NameSource;
  std::string NameField;
  std::vector<std::string> LineControls;
  std::vector<std::string> LineFields;  // of the header
  std::string PhoneControl;
  std::string PhoneSource;
  std::string PhoneField;
  int ClosedUpLines = 3;
};

// A total of the footer: its caption label and the amount copied from the
// header when a document starts.
struct TDocumentTotalDef {
  std::string CaptionName;
  std::string Caption;
  std::string Name;
  std::string Field;
  // Printed on the document's last page only.
  bool LastPageOnly = true;
  // Rounded to the printed currency decimals when copied (the tax).
  bool RoundToPrint = false;
  // The number format whatever the sign (else the currency format unless negative).
  bool NumberFormat = false;
};

// Design heights of the seven bands.
struct TDocumentBandHeights {
  int Blank = 48;
  int Header = 214;
  int StripTitles = 20;
  int StripValues = 20;
  int ItemTitles = 21;
  int Line = 20;
  int Footer = 150;
};

// How the company block is laid out.
enum class TCompanyRows {
  PhoneFaxOneRow,  // four address lines, phone and fax on one row
  FaxOwnRow,       // four address lines, phone, then fax on its own row
  TwoLinesCaptioned,  // two address lines, phone and fax rows of caption and value
};

// A labelled line of the party block: the caption and the separator
// followed by the field's text.
struct TDocumentPartyLineDef {
  std::string Name;  // the value text; its caption is "qrpLbl" + the rest
  std::string Caption;
  std::string Source;
  std::string Field;
};

struct TDocumentFormDef {
  std::string Caption;  // the report key
  std::string Title;    // "INVOICE"
  std::string NumberTitle;
  std::string DateField;
  std::string NumberField;
  // Settings group of the paper style, letterhead and remarks ("Invoice").
  std::string Group;
  TDocumentTableDef Header;
  std::string HeaderFilter;
  TDocumentTableDef Lines;
  // Further tables, opened in order after the header and the lines.
  std::vector<TDocumentTableDef> Lookups;
  TDocumentAddressDef BillTo;
  TDocumentAddressDef ShipTo;
  std::vector<TDocumentStripDef> Strip;
  std::vector<TDocumentColumnDef> Columns;
  std::vector<TDocumentTotalDef> Totals;
  // The total that is spelled out in words.
  std::string WordsTotal;
  // Settings row ("IVPrintAssemblyDetail") that lists assembly components;
  // empty: never listed.
  std::string AssemblySetting;
  std::string AssemblyTable;  // the form's component table ("dbtblAsmDt")
  std::string DescriptionColumn;
  // The back order is the ordered less the shipped quantity of the line.
  std::string OrderedField = "QTY_ORDER";
  std::string ShippedField = "QTY";

  // ---- Where the other documents differ from the invoice --------------------------------
  // Less the cancelled quantity too (empty: none).
  std::string CancelledField;
  // Settings groups of the paper setting and of the letterhead height (empty: Group).
  std::string PaperGroup;
  std::string LetterHeadGroup;
  TPaperOptions Paper;
  TDocumentBandHeights Heights;
  TCompanyRows CompanyRows = TCompanyRows::PhoneFaxOneRow;
  // The page number: its caption and control.
  std::string PageCaption = "Page ";
  std::string PageNoName = "qrpLblNo";
  std::string LineBandName = "qrpSubdetail";
  // Number, date and page as labelled lines beside a centred title instead
  // of boxes below a title at the right.
  bool LabelledNumber = false;
  std::string DateTitle = "Date";
  std::vector<TDocumentPartyLineDef> PartyLines;
  bool Remarks = true;
  // The currency word and the amount in words.
  bool AmountInWords = true;
  // The misc caption is the header's CHAR_DESC when not empty (else "Misc.").
  bool MiscCaptionFromHeader = true;
  // The word of the tax caption, translated.
  std::string TaxWord = "Tax ";
  // A caption with a signature rule below the totals, the rule on the last page only.
  std::string SignatureCaption;
  // The column set-up lays out the strip (false: no settings exist for it).
  bool StripSettings = true;
};

// A table of a document form with its data source, both owned by Owner and
// named by the definition; the master link is left to the caller.
TCTable* upMakeDocumentTable(TComponent* Owner, const TDocumentTableDef& Def, TDataSource*& Source);

// Paper, letterhead and remarks of a settings group.
struct TDocumentGroupPrint {
  std::string Paper;
  double LetterHeadHeight = 0;
  std::string LetterHeadUnit;
  std::vector<std::string> Remarks;
};
TDocumentGroupPrint ufDocumentGroupPrint(const std::string& Group);

class TDocumentFormRpt : public TReportForm {
 public:
  TDocumentFormRpt(TComponent* AOwner, TDocumentFormDef Def);
  ~TDocumentFormRpt() override;

  const TDocumentFormDef& Def() const { return def_; }

  TQRBand* qrpblnkPageHeader = nullptr;
  TQRBand* qrpPageHeader1 = nullptr;
  TQRBand* qrpPageHeader2 = nullptr;
  TQRBand* qrpPageHeader3 = nullptr;
  TQRBand* qrpPageHeader4 = nullptr;
  TQRBand* qrpSubdetail = nullptr;
  TQRBand* qrpPageFooter = nullptr;
  TQRDetailLink* qrpDetailLink = nullptr;

  // The table or data source of that name.
  TCTable* Table(const std::string& Name) const;
  TDataSource* Source(const std::string& Name) const;
  TCTable* HeaderTable() const { return header_; }
  TCTable* LineTable() const { return lines_; }

  // Run handlers (bound to the report's events).
  void qrpQuickReportBeforePrint(TComponent* Sender, bool& PrintReport);
  void qrpQuickReportBeforeDetail(TComponent* Sender);
  void qrpQuickReportAfterDetail(TComponent* Sender);
  void qrpSubdetailBeforePrint(TQRBand* Sender, bool& PrintBand);
  void qrpSubdetailAfterPrint(TQRBand* Sender, bool BandPrinted);
  void qrpPageFooterBeforePrint(TQRBand* Sender, bool& PrintBand);

 protected:
  // Extra run start work of a document form, after the anatomy's.
  virtual void upStartRun() {}
  // The current document's header changed (after its totals were copied).
  virtual void upStartDocument() {}
  // A page footer is about to print, after the last-page controls were set.
  virtual void upEndPage(bool /*LastPage*/) {}
  std::string Separator() const { return separator_; }
  // The copied totals by control name, and the tax rate of the caption.
  Currency TotalOf(const std::string& Name) const;
  void SetTotal(const std::string& Name, Currency Amount) { totals_[Name] = Amount; }
  void SetTaxRate(double Rate) { taxRate_ = Rate; }
  // A control that prints on a document's last page only.
  void AddLastPageOnly(TQRPrintable* Control) { lastPageOnly_.push_back(Control); }
  // The printable width between the margins.
  int BodyWidth() const;

 private:
  struct TCloseUp;
  void upBuildData();
  void upBuildPageHeader();
  void upBuildStrip();
  void upBuildItems();
  void upBuildFooter();
  void upBuildAmountInWords(int Width);
  void upBuildCompanyBlock(int Width);
  void upBuildNumberBlock(int Width);
  void upBuildPartyLines(int Width);
  TQRBand* Band(const char* Name, TQRBandType Type, int Height);
  void upAddAddress(const TDocumentAddressDef& Address, int Left, int Width);
  void upSetupKeepingStrip(bool PrePrinted, TColor& BandColor);
  void upCloseUpCompanyBlock();
  void upCloseUpAddresses();
  void upAddAssemblyLines();
  bool HeaderAtEnd() const;

  TDocumentFormDef def_;
  TCTable* header_ = nullptr;
  TCTable* lines_ = nullptr;
  TCTable* settings_ = nullptr;
  std::map<std::string, TCTable*> tables_;
  std::map<std::string, TDataSource*> sources_;
  std::vector<TQRPrintable*> companyBlock_;
  std::vector<std::unique_ptr<TCloseUp>> companyCloseUp_;
  std::vector<std::unique_ptr<TCloseUp>> addressCloseUp_;
  std::vector<TQRShape*> columnRules_;
  std::vector<TQRPrintable*> lastPageOnly_;
  std::unique_ptr<TGrownBandRules> grownLine_;
  TQRDBText* description_ = nullptr;
  int descriptionHeight_ = 0;
  int blankTopHeight_ = 0;
  int lineHeight_ = 0;
  bool expandedLine_ = false;
  std::string componentLines_;
  std::string separator_;
  TDocumentPages pages_;
  std::map<std::string, Currency> totals_;
  double taxRate_ = 0;
  std::string miscCaption_;
  TQRLabel* qrpLblMisc_ = nullptr;
};

}  // namespace norvik
