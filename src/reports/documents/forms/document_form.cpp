/*
 * Turns a document definition into a printable form: the constructor makes the tables, then the
 * bands and controls bound to them, then hooks the report events, and finally sets order and
 * filter and opens the data. In a run the header table steps through the documents and the linked
 * line table supplies the rows. Much of the text is produced by print handlers that read settings,
 * fields or stored totals at that moment. Totals are copied from the header record after its
 * detail event, so page footers do not depend on where the header table stands. Heights and
 * positions changed for one line or document are worked out from saved design values.
 */
#include "reports/documents/forms/document_form.h"

#include <functional>
#include <utility>

#include "common/forms/dictionary.h"
#include "common/money.h"
#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/printer_settings.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "reporting/criteria_filter.h"
#include "reporting/forms/document_form_setup.h"
#include "reports/common/forms/print_rules.h"

namespace norvik {

namespace {

constexpr TColor kTitleGrey = 0xE8E8E8;  // RGB 232,232,232
// Placed labels and texts are kTextHeight + 2 = 15 high, exactly one line step, so stacked lines
// touch without overlapping. Change the two constants together.
constexpr int kLineHeight = 15;
constexpr int kTextHeight = 13;


TFont Bold(int Size) {
  TFont font;
  font.Size = Size;
  font.Style.Include(fsBold);
  return font;
}

// A box that is not grey keeps the brush AddShape gave it.
TQRShape* PlaceBox(TComponent* Owner, TQRBand* Band, const std::string& Name, int Left, int Top, int Width,
              int Height, bool Grey) {
  TQRShape* box = AddShape(Owner, Band, Name, qrsRectangle, Left, Top, Width, Height);
  if (Grey) {
    box->Brush().Color = kTitleGrey;
    box->Brush().Style = bsSolid;
  }
  return box;
}

// The bounds set here give one line of height; callers with a larger font or wrapped text raise it
// with SetHeight afterwards, since an earlier height would be overwritten.
TQRLabel* PlaceLabel(TComponent* Owner, TQRBand* Band, const std::string& Name, const std::string& Caption,
                int Left, int Top, int Width, TAlignment Alignment = taLeftJustify) {
  TQRLabel* label = AddLabel(Owner, Band, Name, Caption, Left, Top);
  label->SetBounds(Left, Top, Width, kTextHeight + 2);
  label->SetAlignment(Alignment);
  return label;
}

// Source may be null with an empty field, for controls whose text comes wholly from a print
// handler, such as the footer totals.
TQRDBText* PlaceText(TComponent* Owner, TQRBand* Band, const std::string& Name, TDataSource* Source,
                const std::string& Field, int Left, int Top, int Width, TAlignment Alignment = taLeftJustify) {
  TQRDBText* text = AddDBText(Owner, Band, Name, Source, Field, Left, Top);
  text->SetBounds(Left, Top, Width, kTextHeight + 2);
  text->SetAlignment(Alignment);
  return text;
}

// The emptiness test for address lines: a field the table lacks, a null and an empty string all
// let the line close up.
bool FieldNull(TCTable* Table, const std::string& Field) {
  TField* field = Table->FindField(Field);
  return field == nullptr || field->IsNull() || field->AsString().empty();
}

// Only data controls carry a field, so the label is cast first; a plain label, an unbound control
// or a null value counts as 0.
double FieldFloat(const TQRCustomLabel& Control) {
  const auto* data = dynamic_cast<const TQRDataControl*>(&Control);
  if (data == nullptr) return 0;
  TField* field = data->Field();
  return field == nullptr || field->IsNull() ? 0 : field->AsFloat();
}

// The paper setting of a settings group.
std::string GroupPaper(const TProgramSettings& S, const std::string& Group) {
  struct Row {
    const char* Group;
    const std::string TProgramSettings::*Paper;
  };
  // The rows hold member pointers, not values: the table is built once, yet each call reads the
  // present setting from S.
  static const Row rows[] = {
      {"Invoice", &TProgramSettings::gInvoicePaper}, {"SO", &TProgramSettings::gSOPaper},
      {"PQ", &TProgramSettings::gPQPaper},           {"PO", &TProgramSettings::gPOPaper},
      {"Receive", &TProgramSettings::gReceivePaper}, {"Lend", &TProgramSettings::gLendPaper},
      {"RLend", &TProgramSettings::gRLendPaper},     {"Borrow", &TProgramSettings::gBorrowPaper},
      {"RBorrow", &TProgramSettings::gRBorrowPaper}, {"Voucher", &TProgramSettings::gVoucherPaper},
      {"Journal", &TProgramSettings::gJournalPaper}, {"Check", &TProgramSettings::gCheckPaper},
      {"Statement", &TProgramSettings::gStatementPaper},
  };
  for (const Row& row : rows) {
    if (Group == row.Group) return S.*row.Paper;
  }
  // A group without a row, "DO" for one, has no paper setting and gives an empty string. The
  // comparison is exact, including case.
  return {};
}

}  // namespace

// One block whose lines close up: each line's controls, their design tops
// (taken when the block is made) and the test of each line's emptiness.
struct TDocumentFormRpt::TCloseUp {
  // Lines and Empty run in parallel by index, but Empty may be shorter. A line with no test, or
  // with a null one, counts as filled. Each line needs at least one control, as NoteDesign reads
  // the first.
  std::vector<std::vector<TQRPrintable*>> Lines;
  std::vector<std::function<bool()>> Empty;
  std::vector<int> DesignTops;

  // Must run before the first Apply, which needs a top for each line, and while the controls still
  // stand at their design places; the form's constructor does both.
  void NoteDesign() {
    DesignTops.clear();
    for (const auto& line : Lines) DesignTops.push_back(line.front()->Top());
  }
  void Apply() const {
    std::vector<bool> empty(Lines.size(), false);
    for (std::size_t i = 0; i < Empty.size() && i < Lines.size(); ++i) empty[i] = Empty[i] && Empty[i]();
    // Worked out from the design tops and not from the present ones, so applying the block again
    // for each document does not add one shift to another, and a line that is filled again returns
    // to its place.
    const std::vector<int> tops = ufCloseUpTops(DesignTops, empty);
    for (std::size_t i = 0; i < Lines.size(); ++i) {
      // A line's controls get the same top, so a caption and its value, or phone and fax on one
      // row, move together.
      for (TQRPrintable* control : Lines[i]) control->SetTop(tops[i]);
    }
  }
};

// Gathers the paper, letterhead and remark settings of one group, read afresh on each call. A
// group named in none of the branches still gets its paper, if it has one, and three blank
// remarks.
TDocumentGroupPrint ufDocumentGroupPrint(const std::string& Group) {
  const TProgramSettings& s = ProgramSettings();
  TDocumentGroupPrint print;
  print.Paper = GroupPaper(s, Group);
  if (Group == "Invoice") {
    print.LetterHeadHeight = s.gInvoiceLetterHeadHeight;
    print.LetterHeadUnit = s.gInvoiceLetterHeadHeightUnit;
    print.Remarks = {s.gInvoiceRemark1, s.gInvoiceRemark2, s.gInvoiceRemark3};
  } else if (Group == "SO") {
    print.LetterHeadHeight = s.gSOLetterHeadHeight;
    print.LetterHeadUnit = s.gSOLetterHeadHeightUnit;
    print.Remarks = {s.gSORemark1, s.gSORemark2, s.gSORemark3};
  } else if (Group == "PQ") {
    print.LetterHeadHeight = s.gPQLetterHeadHeight;
    print.LetterHeadUnit = s.gPQLetterHeadHeightUnit;
    print.Remarks = {s.gPQRemark1, s.gPQRemark2, s.gPQRemark3};
  } else if (Group == "PO") {
    print.LetterHeadHeight = s.gPOLetterHeadHeight;
    print.LetterHeadUnit = s.gPOLetterHeadHeightUnit;
    print.Remarks = {s.gPORemark1, s.gPORemark2, s.gPORemark3};
  } else if (Group == "DO") {
    // From this group on only the remarks are filled; the letterhead values stay as the struct
    // sets them.
    print.Remarks = {s.gDORemark1, s.gDORemark2, s.gDORemark3};
  } else if (Group == "Lend") {
    print.Remarks = {s.gLendRemark1, s.gLendRemark2, s.gLendRemark3};
  } else if (Group == "RLend") {
    print.Remarks = {s.gRLendRemark1, s.gRLendRemark2, s.gRLendRemark3};
  } else if (Group == "Borrow") {
    print.Remarks = {s.gBorrowRemark1, s.gBorrowRemark2, s.gBorrowRemark3};
  } else if (Group == "RBorrow") {
    print.Remarks = {s.gRBorrowRemark1, s.gRBorrowRemark2, s.gRBorrowRemark3};
  }
  // Guarantees three entries for groups without remarks, such as "Receive", because the footer
  // reads entries 0 to 2 without checking.
  print.Remarks.resize(3);
  return print;
}

// The base class is initialised before def_, so Def.Caption is still intact when it is read and
// the definition is moved only afterwards.
TDocumentFormRpt::TDocumentFormRpt(TComponent* AOwner, TDocumentFormDef Def)
    : TReportForm(AOwner, Def.Caption), def_(std::move(Def)) {
  GenerationSteps.ReadPeriod = false;
  GenerationSteps.ApplyColumnLayout = false;
  // The data comes first because the builders look their sources up by name, and Source() gives
  // null for one not made yet.
  upBuildData();
  upBuildPageHeader();
  upBuildStrip();
  upBuildItems();
  upBuildFooter();

  qrpQuickReport->BeforePrint = [this](TComponent* Sender, bool& PrintReport) {
    qrpQuickReportBeforePrint(Sender, PrintReport);
  };
  qrpQuickReport->BeforeDetail = [this](TComponent* Sender) { qrpQuickReportBeforeDetail(Sender); };
  qrpQuickReport->AfterDetail = [this](TComponent* Sender) { qrpQuickReportAfterDetail(Sender); };
  qrpSubdetail->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) {
    qrpSubdetailBeforePrint(Sender, PrintBand);
  };
  qrpSubdetail->AfterPrint = [this](TQRBand* Sender, bool BandPrinted) {
    qrpSubdetailAfterPrint(Sender, BandPrinted);
  };
  qrpPageFooter->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) {
    qrpPageFooterBeforePrint(Sender, PrintBand);
  };
  std::vector<TQRShape*> bevels, boxes;
  // Sorts the shapes already on the line band: rectangles are the cell boxes, the others the end
  // rules. It has to follow upBuildItems, which places them.
  for (int i = 0; i < qrpSubdetail->ControlCount(); ++i) {
    auto* shape = dynamic_cast<TQRShape*>(qrpSubdetail->Controls(i));
    if (shape == nullptr) continue;
    (shape->Shape() == qrsRectangle ? boxes : bevels).push_back(shape);
  }
  // Installed after the line band's own handlers, so it sees the grown height.
  grownLine_ = std::make_unique<TGrownBandRules>(*qrpSubdetail, bevels, boxes);

  // Steps A: translation, the stored order, the stored criteria joined to
  // the form's own filter, the tables opened, the design tops noted.
  upTranslate();
  // Order and filter are both set while the header table has not yet been opened by this form.
  upApplyOrder();
  std::string criteria;
  upGetReportCriteria(Caption(), criteria);
  // Both parts are put in brackets so an "or" inside one cannot reach into the other: a form
  // filter "A=1" and criteria "B=2 or C=3" give "(A=1) and (B=2 or C=3)". If only one is present
  // it is used alone.
  std::string filter = def_.HeaderFilter;
  if (!criteria.empty()) filter = filter.empty() ? criteria : "(" + filter + ") and (" + criteria + ")";
  header_->SetFilter(filter);
  // Filtering is switched on only when there is an expression, so an empty one leaves the full
  // table.
  header_->SetFiltered(!filter.empty());
  // The header is opened ahead of the lines and lookups, since these may be linked to it as their
  // master.
  upOpenData(*header_);
  upOpenData(*lines_);
  for (const TDocumentTableDef& lookup : def_.Lookups) upOpenData(*tables_.at(lookup.Name));
  // Taken last, when the controls stand at their design places; later moves start from these tops.
  for (auto& block : addressCloseUp_) block->NoteDesign();
  for (auto& block : companyCloseUp_) block->NoteDesign();
  // Only named here; qrpSubdetailBeforePrint hands it to ufGetRsc when it looks up the assembly
  // setting.
  settings_ = new TCTable(this);
  settings_->SetDatabaseName("Norvikdbase");
  settings_->SetTableName("SYSRSC.DB");
}

// TCloseUp is complete only in this source file, so the destructor that frees the blocks has to be
// defined here.
TDocumentFormRpt::~TDocumentFormRpt() = default;

// An unknown name gives null, which upAddAssemblyLines relies on to tell that a document has no
// component table.
TCTable* TDocumentFormRpt::Table(const std::string& Name) const {
  const auto found = tables_.find(Name);
  return found == tables_.end() ? nullptr : found->second;
}

// An unknown name gives null and no error, so a misspelt source in a definition leaves its
// controls without data.
TDataSource* TDocumentFormRpt::Source(const std::string& Name) const {
  const auto found = sources_.find(Name);
  return found == sources_.end() ? nullptr : found->second;
}

// ---- Building -----------------------------------------------------------------------------------

TCTable* upMakeDocumentTable(TComponent* Owner, const TDocumentTableDef& Def, TDataSource*& Source) {
  // Makes a closed table and its data source, handing the source back through the reference
  // parameter. The index settings are touched only when the definition gives them.
  auto* table = new TCTable(Owner);
  table->SetName(Def.Name);
  table->SetDatabaseName("Norvikdbase");
  table->SetTableName(Def.TableName);
  if (!Def.IndexName.empty()) table->SetIndexName(Def.IndexName);
  if (!Def.IndexFieldNames.empty()) table->SetIndexFieldNames(Def.IndexFieldNames);
  Source = new TDataSource(Owner);
  Source->SetName(Def.Source);
  Source->SetDataSet(table);
  return table;
}

void TDocumentFormRpt::upBuildData() {
  const auto make = [this](const TDocumentTableDef& def) {
    // Indexing sources_ creates the entry, and the call fills it through the reference, so the map
    // holds the new source as soon as the table is made.
    TCTable* table = upMakeDocumentTable(this, def, sources_[def.Source]);
    tables_[def.Name] = table;
    return table;
  };
  header_ = make(def_.Header);
  lines_ = make(def_.Lines);
  for (const TDocumentTableDef& lookup : def_.Lookups) make(lookup);
  // Masters are linked once every source exists.
  const auto link = [this](const TDocumentTableDef& def) {
    // A table with no master source stands alone and is not limited to the current document.
    if (def.MasterSource.empty()) return;
    tables_.at(def.Name)->SetMasterFields(def.MasterFields);
    tables_.at(def.Name)->SetMasterSource(Source(def.MasterSource));
  };
  link(def_.Lines);
  for (const TDocumentTableDef& lookup : def_.Lookups) link(lookup);
  // The header table drives the report: one header record is one document.
  qrpQuickReport->SetDataSource(Source(def_.Header.Source));
  qrpQuickReport->SetReportTitle(def_.Title);
}

TQRBand* TDocumentFormRpt::Band(const char* Name, TQRBandType Type, int Height) {
  return AddBand(this, qrpQuickReport, Name, Type, Height);
}

// Width between the margins, cut down to a whole number; the builders measure their right-hand
// blocks back from it.
int TDocumentFormRpt::BodyWidth() const {
  return static_cast<int>(qrpQuickReport->PageWidth() - qrpQuickReport->Page().LeftMargin -
                          qrpQuickReport->Page().RightMargin);
}

// Zero for a name with no stored amount, as before the first document's totals are loaded.
Currency TDocumentFormRpt::TotalOf(const std::string& Name) const {
  const auto found = totals_.find(Name);
  return found == totals_.end() ? Currency() : found->second;
}

void TDocumentFormRpt::upBuildPageHeader() {
  qrpblnkPageHeader = Band("qrpblnkPageHeader", rbPageHeader, def_.Heights.Blank);
  qrpPageHeader1 = Band("qrpPageHeader1", rbPageHeader, def_.Heights.Header);
  const int width = BodyWidth();
  upBuildCompanyBlock(width);
  upBuildNumberBlock(width);
  // The two addresses share the width with a gap of 20: at a width of 700 the first covers 0 to
  // 330 and the second 350 to 700.
  upAddAddress(def_.BillTo, 0, width / 2 - 20);
  upAddAddress(def_.ShipTo, width / 2, width / 2);
  upBuildPartyLines(width);
}

// Places the company's name, address, phone and fax in one of three row layouts. Each control also
// goes into companyBlock_, which the run shows or hides as a whole. The address and phone rows go
// into a close-up block too; the name does not, so it keeps its place.
void TDocumentFormRpt::upBuildCompanyBlock(int /*Width*/) {
  TQRBand* band = qrpPageHeader1;
  const bool twoLines = def_.CompanyRows == TCompanyRows::TwoLinesCaptioned;
  TQRLabel* name = PlaceLabel(this, band, "qrpLblCompanyName", "Company Name", 0, 2, 400);
  name->SetFont(Bold(12));
  name->SetHeight(20);
  name->OnPrint = [](TComponent*, std::string& Value) { Value = ProgramSettings().gCompanyName; };
  companyBlock_.push_back(name);
  auto block = std::make_unique<TCloseUp>();
  const int addressLines = twoLines ? 2 : 4;
  for (int i = 0; i < addressLines; ++i) {
    // The two-line block names its first line as the design does.
    const std::string lineName = twoLines && i == 0 ? "qrpLblAddrr1" : "qrpLblAddr" + std::to_string(i + 1);
    TQRLabel* line = PlaceLabel(this, band, lineName, "Address " + std::to_string(i + 1), 0, 26 + kLineHeight * i, 380);
    // A member pointer picks the setting for this line, so both the printed text and the emptiness
    // test read the current value and not the one at building time.
    std::string TProgramSettings::*member = i == 0   ? &TProgramSettings::gCompanyAdd1
                                            : i == 1 ? &TProgramSettings::gCompanyAdd2
                                            : i == 2 ? &TProgramSettings::gCompanyAdd3
                                                     : &TProgramSettings::gCompanyAdd4;
    line->OnPrint = [member](TComponent*, std::string& Value) { Value = ProgramSettings().*member; };
    companyBlock_.push_back(line);
    block->Lines.push_back({line});
    block->Empty.push_back([member] { return (ProgramSettings().*member).empty(); });
  }
  // The first row under the address: 26 + 15 * 4 = 86 with four address lines, 26 + 15 * 2 = 56
  // with two.
  const int phoneTop = 26 + kLineHeight * addressLines;
  const auto phoneEmpty = [] { return ProgramSettings().gCompanyPhone.empty(); };
  if (twoLines) {
    // Rows of a caption and its value; the value prints its separator also
    // when the number is empty, the phone caption only with a number.
    TQRLabel* phone = PlaceLabel(this, band, "qrpLblCompanyPhone", "Phone", 0, phoneTop, 60);
    TQRLabel* phoneNo = PlaceLabel(this, band, "qrpLblPhone", "", 60, phoneTop, 200);
    TQRLabel* fax = PlaceLabel(this, band, "qrpLblFax", "Fax", 0, phoneTop + kLineHeight, 60);
    TQRLabel* faxNo = PlaceLabel(this, band, "qrpLblFaxNo", "", 60, phoneTop + kLineHeight, 200);
    phone->OnPrint = [](TComponent*, std::string& Value) {
      if (ProgramSettings().gCompanyPhone.empty()) Value.clear();
    };
    phoneNo->OnPrint = [this](TComponent*, std::string& Value) { Value = separator_ + ProgramSettings().gCompanyPhone; };
    faxNo->OnPrint = [this](TComponent*, std::string& Value) { Value = separator_ + ProgramSettings().gCompanyFax; };
    companyBlock_.insert(companyBlock_.end(), {phone, phoneNo, fax, faxNo});
    block->Lines.push_back({phone, phoneNo});
    block->Lines.push_back({fax, faxNo});
    // Tests exist for the address lines and the phone. The fax row, the last one, has none: it can
    // move up but is never closed itself.
    block->Empty.push_back(phoneEmpty);
    companyCloseUp_.push_back(std::move(block));
    return;
  }
  const bool faxOwnRow = def_.CompanyRows == TCompanyRows::FaxOwnRow;
  TQRLabel* phone = PlaceLabel(this, band, "qrpLblCompanyPhone", "Phone", 0, phoneTop, 180);
  // On its own row the fax sits one line below the phone; otherwise it stands beside it, at 190,
  // clear of the phone's 180.
  TQRLabel* fax = faxOwnRow ? PlaceLabel(this, band, "qrpLblFax", "Fax", 0, phoneTop + kLineHeight, 180)
                            : PlaceLabel(this, band, "qrpLblFax", "Fax", 190, phoneTop, 180);
  // The caption is translated with the form; the number follows it.
  const auto captioned = [this](TQRLabel* Control, std::string TProgramSettings::*Member) {
    Control->OnPrint = [this, Control, Member](TComponent*, std::string& Value) {
      const std::string& number = ProgramSettings().*Member;
      // An empty number blanks the caption too, so no bare "Phone" is left. With a separator of ":
      // " and the number 123 it prints "Phone: 123".
      Value = number.empty() ? std::string() : Control->Caption() + separator_ + number;
    };
  };
  captioned(phone, &TProgramSettings::gCompanyPhone);
  captioned(fax, &TProgramSettings::gCompanyFax);
  companyBlock_.push_back(phone);
  companyBlock_.push_back(fax);
  if (faxOwnRow) {
    // An empty phone moves the fax up into its row.
    block->Lines.push_back({phone});
    block->Lines.push_back({fax});
    // Only the phone gets a test; the fax line after it counts as filled.
    block->Empty.push_back(phoneEmpty);
  } else {
    // Phone and fax share the last row: an empty phone moves the fax to the
    // phone's top, which is the row they are on.
    block->Lines.push_back({phone, fax});
  }
  companyCloseUp_.push_back(std::move(block));
}

void TDocumentFormRpt::upBuildNumberBlock(int Width) {
  TQRBand* band = qrpPageHeader1;
  TDataSource* header = Source(def_.Header.Source);
  // The page number comes from pages_, which is told of each new document, and is asked for as the
  // label prints, together with whether the header table has reached its end.
  const auto pageText = [this](TComponent*, std::string& Value) {
    Value = ufDocumentPageText(separator_, pages_.Page(), HeaderAtEnd());
  };
  if (def_.LabelledNumber) {
    // A centred title; number, date and page as labelled lines at the right.
    TQRLabel* title = PlaceLabel(this, band, "qrpLblTitle", def_.Title, Width / 2 - 130, 2, 260, taCenter);
    title->SetFont(Bold(16));
    title->SetHeight(26);
    // The captions take 100 and the values 130, so the block of 230 ends exactly at the right
    // margin.
    const int captionLeft = Width - 230;
    // Puts the separator in front of the field's own text, since the caption is a separate label.
    // It is read at print time because the paper rule sets it at the start of a run.
    const auto separated = [this](TComponent*, std::string& Value) { Value = separator_ + Value; };
    PlaceLabel(this, band, "qrpLblNumber", def_.NumberTitle, captionLeft, 34, 100);
    PlaceText(this, band, "qrpDBTxtNo", header, def_.NumberField, captionLeft + 100, 34, 130)->OnPrint = separated;
    PlaceLabel(this, band, "qrpLblDate", def_.DateTitle, captionLeft, 34 + kLineHeight, 100);
    PlaceText(this, band, "qrpDBTxtDate", header, def_.DateField, captionLeft + 100, 34 + kLineHeight, 130)->OnPrint =
        separated;
    PlaceLabel(this, band, "qrpLblPage", def_.PageCaption, captionLeft, 34 + 2 * kLineHeight, 100);
    PlaceLabel(this, band, def_.PageNoName, "", captionLeft + 100, 34 + 2 * kLineHeight, 130)->OnPrint = pageText;
    return;
  }
  // Title, page number, date and number.
  TQRLabel* title = PlaceLabel(this, band, "qrpLblTitle", def_.Title, Width - 300, 2, 300, taRightJustify);
  title->SetFont(Bold(16));
  title->SetHeight(26);
  PlaceLabel(this, band, "qrpLblPage", def_.PageCaption, Width - 240, 34, 120, taRightJustify);
  PlaceLabel(this, band, def_.PageNoName, "", Width - 120, 34, 120)->OnPrint = pageText;
  // Two columns of 120 fill the last 240 of the width. The title boxes start at 54 and are 20
  // high, so the value boxes at 74 join on below them.
  const int boxLeft = Width - 240;
  PlaceBox(this, band, "qrpRecDateTitle", boxLeft, 54, 120, 20, true);
  PlaceBox(this, band, "qrpRecNoTitle", boxLeft + 120, 54, 120, 20, true);
  PlaceBox(this, band, "qrpRecDate", boxLeft, 74, 120, 20, false);
  PlaceBox(this, band, "qrpRecNo", boxLeft + 120, 74, 120, 20, false);
  PlaceLabel(this, band, "qrpLblDate", def_.DateTitle, boxLeft + 2, 57, 116, taCenter);
  PlaceLabel(this, band, "qrpLblNumber", def_.NumberTitle, boxLeft + 122, 57, 116, taCenter);
  PlaceText(this, band, "qrpDBTxtDate", header, def_.DateField, boxLeft + 2, 77, 116, taCenter);
  PlaceText(this, band, "qrpDBTxtNo", header, def_.NumberField, boxLeft + 122, 77, 116, taCenter);
}

void TDocumentFormRpt::upBuildPartyLines(int Width) {
  // Two columns of labelled lines below the company block; never moved.
  const int rows = static_cast<int>(def_.PartyLines.size() + 1) / 2;
  const int columnWidth = Width / 2;
  for (std::size_t i = 0; i < def_.PartyLines.size(); ++i) {
    const TDocumentPartyLineDef& line = def_.PartyLines[i];
    const int column = static_cast<int>(i) / rows;
    const int left = column * columnWidth;
    const int top = 100 + kLineHeight * (static_cast<int>(i) % rows);
    // The label takes the control's name with "qrpDBTxt" replaced by "qrpLbl", so definitions must
    // use names with that prefix; a name shorter than the prefix makes substr throw.
    PlaceLabel(this, qrpPageHeader1, "qrpLbl" + line.Name.substr(std::string("qrpDBTxt").size()), line.Caption, left,
               top, 110);
    TQRDBText* value =
        PlaceText(this, qrpPageHeader1, line.Name, Source(line.Source), line.Field, left + 110, top, columnWidth - 120);
    value->OnPrint = [this](TComponent*, std::string& Value) { Value = separator_ + Value; };
  }
}

// An empty name control means the document has no such address, and nothing is placed.
// LineControls and LineFields are read by the same index and must be equally long.
void TDocumentFormRpt::upAddAddress(const TDocumentAddressDef& Address, int Left, int Width) {
  if (Address.NameControl.empty()) return;
  TQRBand* band = qrpPageHeader1;
  const int top = 110;
  TQRLabel* caption = PlaceLabel(this, band, Address.CaptionName, Address.Caption, Left, top, Width);
  caption->SetFont(Bold(9));
  PlaceText(this, band, Address.NameControl, Source(Address.NameSource), Address.NameField, Left + 20,
       top + 16, Width - 20);
  auto block = std::make_unique<TCloseUp>();
  TDataSource* header = Source(def_.Header.Source);
  for (std::size_t i = 0; i < Address.LineControls.size(); ++i) {
    // The address lines come from the header record, while name and phone may have sources of
    // their own. With the caption at 110 the name stands at 126, the first line at 141 and the
    // second at 156.
    TQRDBText* line = PlaceText(this, band, Address.LineControls[i], header, Address.LineFields[i], Left + 20,
                           top + 16 + kLineHeight * static_cast<int>(i + 1), Width - 20);
    block->Lines.push_back({line});
    // Only the first ClosedUpLines lines may close up when empty; a later line keeps its row even
    // if blank.
    if (static_cast<int>(i) < Address.ClosedUpLines) {
      const std::string field = Address.LineFields[i];
      block->Empty.push_back([this, field] { return FieldNull(header_, field); });
    } else {
      // A null test keeps Empty in step with Lines; Apply reads it as a filled line.
      block->Empty.push_back(nullptr);
    }
  }
  if (!Address.PhoneControl.empty()) {
    TQRDBText* phone =
        PlaceText(this, band, Address.PhoneControl, Source(Address.PhoneSource), Address.PhoneField, Left + 20,
             top + 16 + kLineHeight * static_cast<int>(Address.LineControls.size() + 1), Width - 20);
    // The phone has no emptiness test: it follows the lines above when they close up but keeps its
    // own row.
    block->Lines.push_back({phone});
  }
  addressCloseUp_.push_back(std::move(block));
}

// Builds the strip as two bands, titles above values. Both use the same running left edge and
// widths, so a value always stands under its title.
void TDocumentFormRpt::upBuildStrip() {
  const int titleHeight = def_.Heights.StripTitles;
  const int valueHeight = def_.Heights.StripValues;
  qrpPageHeader2 = Band("qrpPageHeader2", rbPageHeader, titleHeight);
  qrpPageHeader3 = Band("qrpPageHeader3", rbPageHeader, valueHeight);
  int left = 0;
  int n = 0;
  for (const TDocumentStripDef& column : def_.Strip) {
    const std::string suffix = n == 0 ? std::string() : std::to_string(n);
    // One unit wider and higher than the cell, so the border falls on that of the next column and
    // of the band below.
    PlaceBox(this, qrpPageHeader2, "qrpRec" + suffix + "PageHeader2", left, 0, column.Width + 1, titleHeight + 1,
        true);
    PlaceLabel(this, qrpPageHeader2, "qrpLbl" + column.Name.substr(std::string("qrpDBTxt").size()) + "Title",
          column.Title, left + 2, 3, column.Width - 4, taCenter);
    PlaceBox(this, qrpPageHeader3, "qrpRec" + suffix + "PageHeader3", left, 0, column.Width + 1, valueHeight + 1,
        false);
    PlaceText(this, qrpPageHeader3, column.Name, Source(column.Source), column.Field, left + 2, 3, column.Width - 4,
         taCenter);
    left += column.Width;
    ++n;
  }
}

// Builds the column titles and the line band, and links the band to the line table. For each
// column the definition's text kind decides alignment and print handler.
void TDocumentFormRpt::upBuildItems() {
  const int itemTitleHeight = def_.Heights.ItemTitles;
  const int lineBandHeight = def_.Heights.Line;
  qrpPageHeader4 = Band("qrpPageHeader4", rbPageHeader, itemTitleHeight);
  qrpSubdetail = Band(def_.LineBandName.c_str(), rbSubDetail, lineBandHeight);
  // The design height for now; qrpQuickReportBeforePrint takes it again at the start of each run.
  lineHeight_ = lineBandHeight;
  qrpDetailLink = new TQRDetailLink(this, qrpQuickReport);
  qrpDetailLink->SetName("qrpDetailLink");
  qrpDetailLink->SetDataSource(Source(def_.Lines.Source));
  qrpDetailLink->SetDetailBand(qrpSubdetail);
  qrpDetailLink->SetPrintBefore(false);

  TDataSource* lines = Source(def_.Lines.Source);
  const TReportFormats& formats = Formats();
  int left = 0;
  int n = 0;
  int rule = 0;
  for (const TDocumentColumnDef& column : def_.Columns) {
    const std::string suffix = n == 0 ? std::string() : std::to_string(n);
    PlaceBox(this, qrpPageHeader4, "qrpRec" + suffix + "PageHeader4", left, 0, column.Width + 1, itemTitleHeight + 1,
        true);
    PlaceLabel(this, qrpPageHeader4, "qrpLbl" + column.Name.substr(std::string("qrpDBTxt").size()) + "Title",
          column.Title, left + 2, 4, column.Width - 4, taCenter);
    // The rules between the columns run down to the page footer.
    if (n > 0) {
      // The rules are numbered from the second one on: "qrpVrtPageHeader4", then
      // "qrpVrt1PageHeader4". The first column gets none, as the end bevel covers its left side.
      const std::string ruleName = rule == 0 ? "qrpVrtPageHeader4" : "qrpVrt" + std::to_string(rule) + "PageHeader4";
      columnRules_.push_back(AddShape(this, qrpPageHeader4, ruleName, qrsVertLine, left, 0, 1, itemTitleHeight));
      ++rule;
    }
    PlaceBox(this, qrpSubdetail, "qrpRec" + suffix + "Subdetail", left, 0, column.Width + 1, lineBandHeight + 1,
        false);
    // Any kind other than Plain is a number and is set to the right.
    const bool right = column.Text != TLineText::Plain;
    TDataSource* source = column.Source.empty() ? lines : Source(column.Source);
    // A column without a field is bound to no source, so its handler has to supply the text, as
    // the back order one does.
    TQRDBText* value = PlaceText(this, qrpSubdetail, column.Name, column.Field.empty() ? nullptr : source, column.Field,
                            left + 3, 3, column.Width - 6, right ? taRightJustify : taLeftJustify);
    switch (column.Text) {
      case TLineText::Plain:
        break;
      case TLineText::Qty:
        // The formats are copied into the handler when the form is built; the control is held by
        // pointer and its field is read for each line as it prints.
        value->OnPrint = [value, formats](TComponent*, std::string& Value) {
          Value = ufDocumentQtyText(FieldFloat(*value), formats);
        };
        break;
      case TLineText::BackOrder:
        value->OnPrint = [this, formats](TComponent*, std::string& Value) {
          // A missing or null field, or a line table past its end, counts as 0, so one absent
          // quantity does not stop the sum.
          const auto qty = [this](const std::string& Name) {
            TField* field = lines_->FindField(Name);
            return field == nullptr || field->IsNull() || lines_->Eof() ? 0.0 : field->AsFloat();
          };
          // Ordered less shipped, less cancelled where the document has such a field: 10 ordered,
          // 4 shipped and 1 cancelled leave 5. The result is not held at zero, so shipping more
          // than was ordered gives a negative figure.
          double backOrder = qty(def_.OrderedField) - qty(def_.ShippedField);
          if (!def_.CancelledField.empty()) backOrder -= qty(def_.CancelledField);
          Value = ufDocumentQtyText(backOrder, formats);
        };
        break;
      case TLineText::QtyBlankZero:
        upPrintAsQty(*value, formats);
        break;
      case TLineText::AmountWithZero:
        value->OnPrint = [value, formats](TComponent*, std::string& Value) {
          const auto* data = dynamic_cast<const TQRDataControl*>(value);
          TField* field = data == nullptr ? nullptr : data->Field();
          // A missing or null amount is formatted as zero and not left out.
          Value = ufNumberText(field == nullptr || field->IsNull() ? Currency() : field->AsCurrency(), formats);
        };
        break;
      case TLineText::Price:
        upPrintAsPrice(*value, formats);
        break;
      case TLineText::Percent:
        upPrintAsPercent(*value, formats);
        break;
      case TLineText::Amount:
        upPrintAsLineAmount(*value, formats);
        break;
    }
    // Comes after the switch because it replaces any handler set there. Only a line marked as
    // expanded gets the component text; other lines print the field as it is.
    if (column.Name == def_.DescriptionColumn) {
      description_ = value;
      value->SetWordWrap(true);
      value->OnPrint = [this](TComponent*, std::string& Value) {
        if (expandedLine_) Value = ufAssemblyDescription(Value, componentLines_);
      };
    }
    left += column.Width;
    ++n;
  }
  // Bevels at both ends of the title band and of the line band.
  columnRules_.push_back(AddShape(this, qrpPageHeader4, "qrpbslVrtPageHeader4", qrsVertLine, 0, 0, 1, itemTitleHeight));
  columnRules_.push_back(
      AddShape(this, qrpPageHeader4, "qrpbslVrt1PageHeader4", qrsVertLine, left, 0, 1, itemTitleHeight));
  AddShape(this, qrpSubdetail, "qrpbslVrtSubdetail", qrsVertLine, 0, 0, 1, lineBandHeight);
  AddShape(this, qrpSubdetail, "qrpbslVrt1Subdetail", qrsVertLine, left, 0, 1, lineBandHeight);
  // Kept so that qrpSubdetailAfterPrint can undo the growth. description_ stays null when no
  // column carries the definition's name, hence the checks where it is used.
  if (description_ != nullptr) descriptionHeight_ = description_->Height();
}

// Places remarks at the left, totals at the right and a signature line below them if the
// definition names one. Controls meant for a document's last page are collected in lastPageOnly_
// and switched by the footer's own event.
void TDocumentFormRpt::upBuildFooter() {
  qrpPageFooter = Band("qrpPageFooter", rbPageFooter, def_.Heights.Footer);
  const int width = BodyWidth();
  TQRBand* band = qrpPageFooter;
  for (int i = 0; i < (def_.Remarks ? 3 : 0); ++i) {
    TQRLabel* remark = PlaceLabel(this, band, "qrpLblRemark" + std::to_string(i + 1), "Remark " + std::to_string(i + 1),
                             0, 8 + kLineHeight * i, width - 300);
    remark->OnPrint = [this, i](TComponent*, std::string& Value) {
      // The settings are read again each time a remark prints. The index is valid because
      // ufDocumentGroupPrint always returns three remarks.
      Value = ufDocumentGroupPrint(def_.Group).Remarks[i];
    };
  }
  if (def_.AmountInWords) upBuildAmountInWords(width);

  const int captionLeft = width - 260;
  const int amountLeft = width - 130;
  int top = 2;
  const TReportFormats& formats = Formats();
  for (const TDocumentTotalDef& total : def_.Totals) {
    TQRLabel* caption = PlaceLabel(this, band, total.CaptionName, total.Caption, captionLeft, top, 120, taRightJustify);
    // Two captions are known by their control names: the tax caption is built with the current
    // document's rate, and the miscellaneous one is remembered so that a document can supply its
    // own wording. Renaming them in a definition loses this.
    if (total.CaptionName == "qrpLblTax") {
      caption->OnPrint = [this, formats](TComponent*, std::string& Value) {
        Value = ufTaxCaptionText(ufTranslateText(def_.TaxWord), taxRate_, formats);
      };
    } else if (total.CaptionName == "qrpLblMisc") {
      qrpLblMisc_ = caption;
    }
    PlaceBox(this, band, total.Name + "Box", amountLeft, top - 1, 130, 18, false);
    // Bound to no field on purpose: the header table may already stand on the next document when
    // the footer prints, so the amount comes from the stored totals by name.
    TQRDBText* amount = PlaceText(this, band, total.Name, nullptr, "", amountLeft + 2, top, 124, taRightJustify);
    const std::string name = total.Name;
    const bool number = total.NumberFormat;
    amount->OnPrint = [this, name, number, formats](TComponent*, std::string& Value) {
      const Currency value = TotalOf(name);
      Value = number ? ufNumberText(value, formats) : ufTotalText(value, formats);
    };
    if (total.LastPageOnly) lastPageOnly_.push_back(amount);
    // With five totals the rows stand at 2, 22, 42, 62 and 82, leaving top at 102; the signature
    // caption then goes to 114 and its rule to 126.
    top += 20;
  }
  if (!def_.SignatureCaption.empty()) {
    // Signed below the totals; the rule on the document's last page only.
    PlaceLabel(this, band, "qrpLblSignature", def_.SignatureCaption, captionLeft - 60, top + 12, 100);
    lastPageOnly_.push_back(
        AddShape(this, band, "qrpHrzPageFooter", qrsHorLine, captionLeft + 40, top + 24, width - captionLeft - 40, 1));
  }
}

void TDocumentFormRpt::upBuildAmountInWords(int Width) {
  TQRBand* band = qrpPageFooter;
  TQRLabel* ringgit = PlaceLabel(this, band, "qrpLblRinggit", "Ringgit", 0, 60, 80);
  ringgit->OnPrint = [](TComponent*, std::string& Value) {
    Value = ufCurrencyWordText(ProgramSettings().gLanguage, ProgramSettings().gCurrencyWord);
  };
  // Starts at 80 and ends at Width - 300, which leaves 40 before the captions of the totals. Three
  // lines of height hold a long amount, wrapped.
  TQRLabel* words = PlaceLabel(this, band, "qrpLblMoneyString", "Money String", 80, 60, Width - 380);
  words->SetWordWrap(true);
  words->SetHeight(45);
  words->OnPrint = [this](TComponent*, std::string& Value) {
    // Spells out the stored total that WordsTotal names, the same figure the totals column uses;
    // if none is stored, zero is spelled out.
    const auto found = totals_.find(def_.WordsTotal);
    const Currency total = found == totals_.end() ? Currency() : found->second;
    Value = ufAmountInWordsText(ProgramSettings().gLanguage, total,
                                [](std::string_view English) { return ufTranslateText(std::string(English)); });
  };
  lastPageOnly_.push_back(ringgit);
  lastPageOnly_.push_back(words);
}

// ---- Running ------------------------------------------------------------------------------------

bool TDocumentFormRpt::HeaderAtEnd() const { return header_->Eof(); }

void TDocumentFormRpt::upSetupKeepingStrip(bool PrePrinted, TColor& BandColor) {
  // The column set-up has no settings for this document, which would hide
  // every strip column: the strip keeps its design, blanked only where the
  // stationery prints its labels and boxes.
  struct TPlace {
    TQRPrintable* Control;
    int Left;
    int Width;
    bool Visible;
  };
  // Place, width and visibility are saved before the set-up call, since afterwards the design
  // values would be gone.
  std::vector<TPlace> strip;
  for (TQRBand* band : {qrpPageHeader2, qrpPageHeader3}) {
    for (int i = 0; i < band->ControlCount(); ++i) {
      TQRPrintable* control = band->Controls(i);
      strip.push_back({control, control->Left(), control->Width(), control->Visible()});
    }
  }
  upSetupDocumentForm(*this, PrePrinted, BandColor);
  for (const TPlace& place : strip) {
    place.Control->SetLeft(place.Left);
    place.Control->SetWidth(place.Width);
    // Field texts stay visible on pre-printed stationery, while labels and boxes go. A control
    // that was hidden beforehand is not brought back.
    const bool data = dynamic_cast<TQRDBText*>(place.Control) != nullptr;
    place.Control->SetVisible(place.Visible && (data || !PrePrinted));
  }
}

// Depends only on the program settings, so once at the start of a run is enough.
void TDocumentFormRpt::upCloseUpCompanyBlock() {
  for (auto& block : companyCloseUp_) block->Apply();
}

// Depends on the current header record, so it is applied at the start of the run and again before
// each document.
void TDocumentFormRpt::upCloseUpAddresses() {
  for (auto& block : addressCloseUp_) block->Apply();
}

// Prepares one run in a fixed order: heights are noted, the paper rule is chosen, columns and
// company block are set, the top band gets its height, and only then are the column rules drawn to
// the footer and the page count started.
void TDocumentFormRpt::qrpQuickReportBeforePrint(TComponent* Sender, bool& PrintReport) {
  TReportForm::qrpQuickReportBeforePrint(Sender, PrintReport);
  // If the base form has cancelled the run, the layout is left untouched.
  if (!PrintReport) return;
  const TProgramSettings& s = ProgramSettings();
  // Read before any line has grown; qrpSubdetailAfterPrint returns the band to this height after
  // each line.
  lineHeight_ = qrpSubdetail->Height();
  grownLine_->Note();

  // Paper style.
  const TDocumentGroupPrint group = ufDocumentGroupPrint(def_.PaperGroup.empty() ? def_.Group : def_.PaperGroup);
  // The letterhead may follow another group than the paper. Without one it uses the paper's group,
  // which itself falls back to the document's own.
  const TDocumentGroupPrint letterHead =
      def_.LetterHeadGroup.empty() ? group : ufDocumentGroupPrint(def_.LetterHeadGroup);
  const TPaperStyleRule rule = ufDocumentPaperRule(group.Paper, def_.Paper);
  // Set before anything prints, because the phone, page, number and party line handlers put it in
  // front of their values.
  separator_ = rule.Separator;
  TColor bandColor = clWhite;
  // With TColumnSetup::None the columns keep their design and no set-up is run.
  if (rule.Setup != TColumnSetup::None) {
    const bool prePrinted = rule.Setup == TColumnSetup::PrePrinted;
    if (def_.StripSettings) {
      upSetupDocumentForm(*this, prePrinted, bandColor);
    } else {
      upSetupKeepingStrip(prePrinted, bandColor);
    }
  }
  // ShownWithImprint leaves the decision to the gImprint setting; any value other than the two
  // named here hides the block.
  const bool companyShown = rule.CompanyBlock == TCompanyBlock::Shown ||
                            (rule.CompanyBlock == TCompanyBlock::ShownWithImprint && s.gImprint);
  for (TQRPrintable* control : companyBlock_) control->SetVisible(companyShown);
  // The design height is taken on the first run only, zero meaning not yet taken. The next
  // statement overwrites the band's height, so reading it again later could pick up a letterhead
  // height instead.
  if (blankTopHeight_ == 0) blankTopHeight_ = qrpblnkPageHeader->Height();
  qrpblnkPageHeader->SetHeight(rule.LetterHeadTop ? ufLetterHeadHeight(letterHead.LetterHeadHeight, letterHead.LetterHeadUnit)
                                                  : blankTopHeight_);
  // The top band takes room on full pages only.
  qrpblnkPageHeader->SetEnabled(QRPrinter().PageFraction >= 1);
  // Has to follow the changes to the top band, which is one of the bands handed over here.
  upColumnRulesToFooter(*qrpQuickReport, columnRules_,
                        {qrpblnkPageHeader, qrpPageHeader1, qrpPageHeader2, qrpPageHeader3, qrpPageFooter});

  pages_.Start();
  upCloseUpCompanyBlock();
  upCloseUpAddresses();
  upStartRun();
}

// Each header record may leave different address lines empty, so the lines are placed anew before
// its page header is needed.
void TDocumentFormRpt::qrpQuickReportBeforeDetail(TComponent* /*Sender*/) { upCloseUpAddresses(); }

// Closes the page of the previous document where pages_ asks for it, then loads the figures of the
// current header record. Loading before the page break would print the new totals under the old
// document.
void TDocumentFormRpt::qrpQuickReportAfterDetail(TComponent* /*Sender*/) {
  // The footer this break prints still shows the previous document's totals.
  if (pages_.NextDocument()) qrpQuickReport->NewPage();
  // Emptied first so no amount of the previous document survives; a total without a field is
  // skipped below and reads as zero until something stores it.
  totals_.clear();
  for (const TDocumentTotalDef& total : def_.Totals) {
    if (total.Field.empty()) continue;
    TField* field = header_->FindField(total.Field);
    Currency amount = field == nullptr || field->IsNull() ? Currency() : field->AsCurrency();
    // Rounded before it is stored, so whatever reads the total gets the printed figure: with two
    // decimals 12.3467 is kept as 12.35.
    if (total.RoundToPrint) amount = ufRoundTo(Formats().CurrencyDecimals, amount);
    totals_[total.Name] = amount;
  }
  // A header table without this field, or with a null in it, gives a rate of 0.
  TField* rate = header_->FindField("TAX_RATE");
  taxRate_ = rate == nullptr || rate->IsNull() ? 0 : rate->AsFloat();
  TField* misc = def_.MiscCaptionFromHeader ? header_->FindField("CHAR_DESC") : nullptr;
  miscCaption_ = misc == nullptr ? std::string() : misc->AsString();
  // Set for each document, also when it has no wording of its own, so the caption of the one
  // before does not linger.
  if (qrpLblMisc_ != nullptr) qrpLblMisc_->SetCaption(miscCaption_.empty() ? "Misc." : miscCaption_);
  // Called last, when totals, tax rate and caption already belong to the new document.
  upStartDocument();
}

// Collects the components of the current line's item, turns them into text for the description,
// and makes the band and description higher to fit. It leaves the line table where it stands.
void TDocumentFormRpt::upAddAssemblyLines() {
  // Cleared before the early return, so a document without a component table cannot print an
  // earlier line's text.
  componentLines_.clear();
  TCTable* components = Table(def_.AssemblyTable);
  if (components == nullptr) return;
  // FieldByName is used where the field must exist, unlike the FindField calls elsewhere that
  // allow for its absence.
  const std::string itemId = lines_->FieldByName("INVENT_ID")->AsString();
  const double lineQty = lines_->FieldByName("QTY")->AsFloat();
  std::vector<TAssemblyComponent> found;
  // A read of the bill of material only: the document line stays untouched.
  if (components->FindKey({Variant(itemId)})) {
    // Starts at the record the key search found and stops at the first with another LINK_ID, which
    // relies on the table's order keeping an item's components together.
    for (; !components->Eof() && components->FieldByName("LINK_ID")->AsString() == itemId; components->Next()) {
      found.push_back({components->FieldByName("PART_NO")->AsString(), components->FieldByName("QTY")->AsFloat()});
    }
  }
  componentLines_ = ufAssemblyLinesText(found, lineQty, Formats().Locale);
  // Adds to the present height, so the band must be back at its normal height first;
  // qrpSubdetailAfterPrint sees to that. Three components add three times kAssemblyLineHeight.
  qrpSubdetail->SetHeight(qrpSubdetail->Height() + kAssemblyLineHeight * static_cast<int>(found.size()));
  if (description_ != nullptr) {
    // Counted from the saved height and by the same amount as the band, so the text keeps its
    // distance from the lower edge.
    description_->SetHeight(descriptionHeight_ + kAssemblyLineHeight * static_cast<int>(found.size()));
  }
}

// Decides whether the coming line is expanded, and does so before the band prints because its
// height must already be right by then.
void TDocumentFormRpt::qrpSubdetailBeforePrint(TQRBand* /*Sender*/, bool& /*PrintBand*/) {
  // Reset first, so each early return below leaves a plain line.
  expandedLine_ = false;
  if (def_.AssemblySetting.empty() || lines_->Eof()) return;
  // Read for every line, as the setting may change while the pages are made.
  const std::string wanted = ufGetRsc(*settings_, def_.AssemblySetting, "RscData");
  // Both must be exactly "Y": the stored setting and the line's own ASSEMBLY field. A line table
  // without that field is never expanded.
  TField* assembly = lines_->FindField("ASSEMBLY");
  if (wanted != "Y" || assembly == nullptr || assembly->AsString() != "Y") return;
  upAddAssemblyLines();
  expandedLine_ = true;
}

// Undoes what an expanded line changed, so the next one starts from the normal heights and its
// growth does not add to this one.
void TDocumentFormRpt::qrpSubdetailAfterPrint(TQRBand* /*Sender*/, bool /*BandPrinted*/) {
  if (qrpSubdetail->Height() != lineHeight_) qrpSubdetail->SetHeight(lineHeight_);
  if (description_ != nullptr) description_->SetHeight(descriptionHeight_);
  expandedLine_ = false;
}

// Asks pages_ whether this footer ends a document; the answer governs the totals shown here and is
// passed on to upEndPage.
void TDocumentFormRpt::qrpPageFooterBeforePrint(TQRBand* /*Sender*/, bool& /*PrintBand*/) {
  const bool last = pages_.PageFooter(HeaderAtEnd());
  // Set both ways on each footer, so totals hidden on a document's earlier pages come back on its
  // last one.
  for (TQRPrintable* control : lastPageOnly_) control->SetVisible(last);
  upEndPage(last);
}

}  // namespace norvik
