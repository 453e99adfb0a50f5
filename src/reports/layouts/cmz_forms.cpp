/*
 * Builds a document form from a TCmzFormDef and prints it. The constructor makes the tables, then
 * the bands with a control per field definition, then notes the address positions; each step needs
 * the results of the one before. During a run FieldText works out the computed texts as their
 * controls print. Header amounts and the customer name are copied at each document break, so the
 * page footer does not depend on where the header table stands. The line band grows for assembly
 * components and is put back after each line.
 */
#include "reports/layouts/cmz_forms.h"

#include <algorithm>
#include <utility>

#include "common/forms/dictionary.h"
#include "common/money.h"
#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/date_time.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/printer_settings.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "reporting/criteria_filter.h"
#include "reporting/forms/form_layout.h"
#include "reports/documents/forms/invoice_form.h"
#include "reports/documents/forms/purchase_forms.h"
#include "reports/documents/forms/sales_forms.h"

namespace norvik {

namespace {

// The design grid: a text row of the stationery is 16 pixels (a sixth of an
// inch); fields sit on whole rows and tenths of an inch.
constexpr int kCmzRow = 16;
// One pixel less than a row, so texts stacked on neighbouring rows do not touch.
constexpr int kCmzTextHeight = 15;
constexpr int kCmzHeaderColumns[] = {10, 403};
constexpr int kCmzTotalsLeft = 557;
// Line fields start at 2 and are 15 high, so they end at 17, inside the band.
constexpr int kCmzLineHeight = 20;

// A column the table doesn't have counts as empty, like a null or an empty text. Nothing is
// trimmed here.
bool FieldEmpty(const TCTable* Table, const std::string& Field) {
  const TField* field = Table->FindField(Field);
  return field == nullptr || field->IsNull() || field->AsString().empty();
}

// A missing column or a null reads as 0, so the quantity sums need no checks of their own.
double FloatOf(const TCTable* Table, const std::string& Field) {
  const TField* field = Table->FindField(Field);
  return field == nullptr || field->IsNull() ? 0 : field->AsFloat();
}

std::string TextOf(const TCTable* Table, const std::string& Field) {
  const TField* field = Table->FindField(Field);
  return field == nullptr || field->IsNull() ? std::string() : field->AsString();
}

bool TotalOnRight(const TCmzFieldDef& Field) {
  return Field.Text == TCmzText::Total;
}

}  // namespace

// The base class is built first and reads the key from Def; only afterwards is Def moved into
// def_.
TDocumentCMZFormRpt::TDocumentCMZFormRpt(TComponent* AOwner, TCmzFormDef Def)
    : TReportForm(AOwner, Def.CriteriaKey.empty() ? Def.LayoutName : Def.CriteriaKey), def_(std::move(Def)) {
  GenerationSteps.ReadPeriod = false;
  GenerationSteps.ApplyColumnLayout = false;
  upBuildData();
  upBuildBands();
  qrpQuickReport->BeforePrint = [this](TComponent* Sender, bool& PrintReport) {
    qrpQuickReportBeforePrint(Sender, PrintReport);
  };
  qrpQuickReport->BeforeDetail = [this](TComponent* Sender) { qrpQuickReportBeforeDetail(Sender); };
  qrpQuickReport->AfterDetail = [this](TComponent* Sender) { qrpQuickReportAfterDetail(Sender); };
  qrpSubdetail->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) { qrpSubdetailBeforePrint(Sender, PrintBand); };
  qrpSubdetail->AfterPrint = [this](TQRBand* Sender, bool BandPrinted) { qrpSubdetailAfterPrint(Sender, BandPrinted); };
  qrpPageFooter->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) {
    qrpPageFooterBeforePrint(Sender, PrintBand);
  };

  // Creation: translated; under the criteria key the stored order and
  // criteria, joined to the design filter; then the layout form name as the
  // caption (the key of the layout rows) and the tables opened.
  upTranslate();
  // Both parts are bracketed when joined, so an "or" inside the stored criteria can't let in
  // records that the design filter excludes.
  std::string filter = def_.Twin.HeaderFilter;
  if (!def_.CriteriaKey.empty()) {
    upApplyOrder();
    std::string criteria;
    upGetReportCriteria(Caption(), criteria);
    if (!criteria.empty()) filter = "(" + filter + ") and (" + criteria + ")";
  }
  header_->SetFilter(filter);
  header_->SetFiltered(true);
  // Must stay after the criteria are read: Caption() is still the criteria key up to here, and
  // changing it sooner would look them up under the layout name.
  SetCaption(def_.LayoutName);
  qrpblnkPageHeader->SetHeight(0);
  upOpenData(*header_);
  upOpenData(*lines_);
  for (const TDocumentTableDef& lookup : def_.Twin.Lookups) upOpenData(*tables_.at(lookup.Name));
  settings_ = new TCTable(this);
  settings_->SetDatabaseName("Norvikdbase");
  settings_->SetTableName("SYSRSC.DB");
  // Reads the Top of finished controls, so the bands must exist by now.
  upNoteCloseUp();
}

TDocumentCMZFormRpt::~TDocumentCMZFormRpt() = default;

// Gives nullptr for an unknown name, which callers use to test for optional tables; the at()
// lookups elsewhere throw instead.
TCTable* TDocumentCMZFormRpt::Table(const std::string& Name) const {
  const auto found = tables_.find(Name);
  return found == tables_.end() ? nullptr : found->second;
}

// Makes the tables and sources first and links them in a second pass, because a link looks up its
// master source by name and at() would throw if that source did not exist yet.
void TDocumentCMZFormRpt::upBuildData() {
  const auto make = [this](const TDocumentTableDef& def) {
    TCTable* table = upMakeDocumentTable(this, def, sources_[def.Source]);
    tables_[def.Name] = table;
    return table;
  };
  header_ = make(def_.Twin.Header);
  lines_ = make(def_.Twin.Lines);
  for (const TDocumentTableDef& lookup : def_.Twin.Lookups) make(lookup);
  const auto link = [this](const TDocumentTableDef& def) {
    // A table without a master source stays unlinked and is read on its own.
    if (def.MasterSource.empty()) return;
    tables_.at(def.Name)->SetMasterFields(def.MasterFields);
    tables_.at(def.Name)->SetMasterSource(sources_.at(def.MasterSource));
  };
  link(def_.Twin.Lines);
  for (const TDocumentTableDef& lookup : def_.Twin.Lookups) link(lookup);
  qrpQuickReport->SetDataSource(sources_.at(def_.Twin.Header.Source));
}

TQRCustomLabel* TDocumentCMZFormRpt::upAddField(TQRBand* Band, const TCmzFieldDef& Field, int Left, int Top,
                                                TDataSource* BandSource) {
  TQRCustomLabel* control = nullptr;
  // These kinds have no field to bind and become plain labels. Other computed kinds become data
  // texts without a source, and PageNo becomes a label only under the name qrpLblNo.
  if (Field.Text == TCmzText::Label || Field.Text == TCmzText::Remark || Field.Text == TCmzText::CurrencyWord ||
      Field.Text == TCmzText::AmountInWords || Field.Text == TCmzText::Year || Field.Text == TCmzText::Month ||
      Field.Text == TCmzText::Day || (Field.Text == TCmzText::PageNo && Field.Name == "qrpLblNo")) {
    control = AddLabel(this, Band, Field.Name, Field.Caption, Left, Top);
  } else {
    TDataSource* source = Field.Source.empty() ? BandSource : sources_.at(Field.Source);
    const bool stored = Field.Text == TCmzText::Data;
    control = AddDBText(this, Band, Field.Name, stored ? source : nullptr, stored ? Field.Field : "", Left, Top);
  }
  control->SetBounds(Left, Top, Field.Width, kCmzTextHeight);
  if (TotalOnRight(Field)) control->SetAlignment(taRightJustify);
  // Data and fixed labels print what they hold; the other kinds have their text replaced at print
  // time. The handler keeps its own copy of the definition, so it does not rely on the caller's
  // reference after this returns.
  if (Field.Text != TCmzText::Data && Field.Text != TCmzText::Label) {
    const TCmzFieldDef field = Field;
    control->OnPrint = [this, field](TComponent*, std::string& Value) { Value = FieldText(field); };
  }
  return control;
}

void TDocumentCMZFormRpt::upBuildBands() {
  qrpblnkPageHeader = AddBand(this, qrpQuickReport, "qrpblnkPageHeader", rbPageHeader, 0);
  // Rounded up, so an odd count gives the left column one more: 13 fields make 7 rows, and the
  // band is 16 * (7 + 2) = 144 high.
  const int headerRows = static_cast<int>((def_.Header.size() + 1) / 2);
  qrpPageHeader1 = AddBand(this, qrpQuickReport, "qrpPageHeader1", rbPageHeader, kCmzRow * (headerRows + 2));
  // Down the left column, then down the right one.
  for (int i = 0; i < static_cast<int>(def_.Header.size()); ++i) {
    const bool right = i >= headerRows;
    // The right column starts again at the top: with 7 rows, field 7 stands at 16, level with
    // field 0.
    const int top = kCmzRow * ((right ? i - headerRows : i) + 1);
    upAddField(qrpPageHeader1, def_.Header[static_cast<std::size_t>(i)], kCmzHeaderColumns[right ? 1 : 0], top,
               sources_.at(def_.Twin.Header.Source));
  }
  qrpSubdetail = AddBand(this, qrpQuickReport, def_.LineBand, rbSubDetail, kCmzLineHeight);
  qrpDetailLink = new TQRDetailLink(this, qrpQuickReport);
  qrpDetailLink->SetName("qrpDetailLink");
  qrpDetailLink->SetDataSource(sources_.at(def_.Twin.Lines.Source));
  qrpDetailLink->SetDetailBand(qrpSubdetail);
  qrpDetailLink->SetPrintBefore(false);
  int left = 10;
  for (const TCmzFieldDef& field : def_.Lines) {
    TQRCustomLabel* control = upAddField(qrpSubdetail, field, left, 2, sources_.at(def_.Twin.Lines.Source));
    // Kept because this control grows with the component list. It stays null if the lines have no
    // PART_DESC, which the line handlers check for.
    if (field.Field == "PART_DESC") description_ = control;
    left += field.Width + 4;
  }
  // The footer: remarks and the other texts down the left, the totals down the right.
  const auto rightCount = std::count_if(def_.Footer.begin(), def_.Footer.end(), TotalOnRight);
  const auto leftCount = static_cast<std::ptrdiff_t>(def_.Footer.size()) - rightCount;
  int leftRow = static_cast<int>(std::max(leftCount, rightCount));
  int rightRow = 0;
  qrpPageFooter =
      AddBand(this, qrpQuickReport, "qrpPageFooter", rbPageFooter, kCmzRow * (leftRow + 2));
  leftRow = 0;
  for (const TCmzFieldDef& field : def_.Footer) {
    const bool right = TotalOnRight(field);
    int& row = right ? rightRow : leftRow;
    // No band source is passed, so a Data field placed in the footer would have to name its own
    // Source.
    upAddField(qrpPageFooter, field, right ? kCmzTotalsLeft : 10, kCmzRow * (row + 1), nullptr);
    ++row;
  }
}

// Records the controls of the bill-to and ship-to blocks from top to bottom, with the columns that
// decide which lines are empty.
void TDocumentCMZFormRpt::upNoteCloseUp() {
  if (!def_.CloseUpAddresses) return;
  const auto control = [this](const std::string& Name) { return dynamic_cast<TQRCustomLabel*>(FindComponent(Name)); };
  TCloseUpBlock bill;
  TCloseUpBlock ship;
  for (int i = 1; i <= 4; ++i) {
    bill.Lines.push_back(control("qrpDBTxtBillAddr" + std::to_string(i)));
    ship.Lines.push_back(control("qrpDBTxtShipAddr" + std::to_string(i)));
  }
  // The phone is a fifth line without an entry in EmptyFields, like the fourth address line: both
  // can be moved, but neither is ever marked empty.
  bill.Lines.push_back(control("qrpDBTxtPhone"));
  bill.EmptyFields = {"BILL_ADD1", "BILL_ADD2", "BILL_ADD3"};
  ship.EmptyFields = {"SHIP_ADD1", "SHIP_ADD2", "SHIP_ADD3"};
  for (TCloseUpBlock* block : {&bill, &ship}) {
    // The starting tops are kept so that each document is laid out from the same positions, not
    // from where the previous one left them.
    for (TQRCustomLabel* line : block->Lines) block->DesignTops.push_back(line->Top());
    closeUp_.push_back(std::move(*block));
  }
}

// ---- Texts --------------------------------------------------------------------------------------

double TDocumentCMZFormRpt::LineQty(const std::string& Field) const {
  // A Twin may leave a quantity column unnamed; it then counts as 0 and drops out of the back
  // order sum.
  return Field.empty() ? 0 : FloatOf(lines_, Field);
}

std::string TDocumentCMZFormRpt::FieldText(const TCmzFieldDef& Field) const {
  const TReportFormats& formats = Formats();
  const TProgramSettings& s = ProgramSettings();
  // An amount that was not kept reads as zero, as is the case before the first document break
  // fills totals_.
  const auto total = [this](const std::string& Name) {
    const auto found = totals_.find(Name);
    return found == totals_.end() ? Currency() : found->second;
  };
  switch (Field.Text) {
    case TCmzText::Data:
    case TCmzText::Label:
      return Field.Caption;
    case TCmzText::Remark: {
      if (def_.RemarkGroup.empty()) return {};
      // at() throws if Index is outside the group's remarks, so a definition must not ask for more
      // than the group holds.
      return ufDocumentGroupPrint(def_.RemarkGroup).Remarks.at(static_cast<std::size_t>(Field.Index - 1));
    }
    case TCmzText::PageNo:
      return ufDocumentPageText(def_.PagePrefix, pages_.Page(), header_->Eof());
    case TCmzText::ShipToName: {
      TCTable* shipTo = Table("dbtblShipTo");
      // The ship-to record is used only if the header names one and the lookup stands on a row;
      // otherwise the customer's own name is printed.
      if (!FieldEmpty(header_, "SHIPTO_ID") && shipTo != nullptr && !shipTo->Eof()) {
        return TextOf(shipTo, "SHIPTO_DESC");
      }
      return TextOf(header_, "CUST_NAME");
    }
    case TCmzText::Price:
      return ufPriceText(LineQty("UNIT_PRICE"), formats);
    case TCmzText::Percent:
      return ufPercentText(LineQty("DISC_PCT"), formats);
    case TCmzText::Amount: {
      const TField* amount = lines_->FindField("EXT_PRICE");
      return ufLineAmountText(amount == nullptr || amount->IsNull() ? Currency() : amount->AsCurrency(), formats);
    }
    case TCmzText::Qty:
      return ufQtyText(LineQty("QTY"), formats);
    case TCmzText::Ordered:
      return ufDocumentQtyText(LineQty(def_.Twin.OrderedField), formats);
    case TCmzText::Shipped:
      return ufDocumentQtyText(LineQty(def_.Twin.ShippedField), formats);
    case TCmzText::BackOrder:
      // For example, 10 ordered, 6 shipped and 1 cancelled leave 3 on back order.
      return ufDocumentQtyText(
          LineQty(def_.Twin.OrderedField) - LineQty(def_.Twin.ShippedField) - LineQty(def_.Twin.CancelledField),
          formats);
    case TCmzText::Total:
      // Read from the kept amounts and not from the header table, which may already stand on the
      // next document when the footer prints.
      return ufTotalText(total(Field.Field), formats);
    case TCmzText::CurrencyWord:
      return ufCurrencyWordText(s.gLanguage, s.gCurrencyWord);
    case TCmzText::AmountInWords:
      return ufAmountInWordsText(s.gLanguage, total("TOTAL"),
                                 [](std::string_view English) { return ufTranslateText(std::string(English)); });
    case TCmzText::CustomerName:
      return customerName_;
    case TCmzText::Year:
    case TCmzText::Month:
    case TCmzText::Day: {
      if (FieldEmpty(header_, Field.Field)) return {};
      int year = 0, month = 0, day = 0;
      DecodeDate(header_->FieldByName(Field.Field)->AsDateTime(), year, month, day);
      return std::to_string(Field.Text == TCmzText::Year ? year : Field.Text == TCmzText::Month ? month : day);
    }
  }
  return {};
}

// Count is set on each path, even without a component table, because the caller multiplies it into
// the band height.
std::string TDocumentCMZFormRpt::AssemblyLines(int& Count) const {
  Count = 0;
  TCTable* components = Table(def_.Twin.AssemblyTable);
  if (components == nullptr) return {};
  const std::string itemId = TextOf(lines_, "INVENT_ID");
  std::vector<TAssemblyComponent> found;
  // A read of the bill of material only: the document line stays untouched.
  if (components->FindKey({Variant(itemId)})) {
    for (; !components->Eof() && TextOf(components, "LINK_ID") == itemId; components->Next()) {
      found.push_back({TextOf(components, "PART_NO"), FloatOf(components, "QTY")});
    }
  }
  Count = static_cast<int>(found.size());
  return ufAssemblyLinesText(found, LineQty("QTY"), Formats().Locale);
}

// ---- Running ------------------------------------------------------------------------------------

void TDocumentCMZFormRpt::qrpQuickReportBeforePrint(TComponent* Sender, bool& PrintReport) {
  // The base form may cancel the run, in which case nothing below is touched.
  TReportForm::qrpQuickReportBeforePrint(Sender, PrintReport);
  if (!PrintReport) return;
  upApplyFormLayout(*this);
  // Taken after the layout is applied, so that the heights restored after each line are those of
  // the layout and not of the design.
  lineHeight_ = qrpSubdetail->Height();
  if (description_ != nullptr) descriptionHeight_ = description_->Height();
  // The blank header takes part only when PageFraction is 1 or more.
  qrpblnkPageHeader->SetEnabled(QRPrinter().PageFraction >= 1);
  pages_.Start();
}

void TDocumentCMZFormRpt::qrpQuickReportBeforeDetail(TComponent* /*Sender*/) {
  for (const TCloseUpBlock& block : closeUp_) {
    // Lines without an entry in EmptyFields keep false. An empty BILL_ADD3 alone gives false,
    // false, true, false, false for the bill-to block with its phone.
    std::vector<bool> empty(block.Lines.size(), false);
    for (std::size_t i = 0; i < block.EmptyFields.size(); ++i) empty[i] = FieldEmpty(header_, block.EmptyFields[i]);
    const std::vector<int> tops = ufCloseUpTops(block.DesignTops, empty);
    for (std::size_t i = 0; i < block.Lines.size(); ++i) block.Lines[i]->SetTop(tops[i]);
  }
}

void TDocumentCMZFormRpt::qrpQuickReportAfterDetail(TComponent* /*Sender*/) {
  // The footer this break prints still shows the previous document's totals.
  if (pages_.NextDocument()) qrpQuickReport->NewPage();
  totals_.clear();
  for (const TCmzFieldDef& field : def_.Footer) {
    if (field.Text != TCmzText::Total) continue;
    const TField* stored = header_->FindField(field.Field);
    Currency amount = stored == nullptr || stored->IsNull() ? Currency() : stored->AsCurrency();
    // The tax as it prints, so the total of the lines above it adds up.
    if (field.Field == "TAX_TOTAL") amount = ufRoundTo(Formats().CurrencyDecimals, amount);
    totals_[field.Field] = amount;
  }
  {
    const TField* stored = header_->FindField("TOTAL");
    // emplace adds the total only if the footer list had none, so the amount in words finds one
    // whichever amounts the form shows.
    totals_.emplace("TOTAL", stored == nullptr || stored->IsNull() ? Currency() : stored->AsCurrency());
  }
  customerName_ = TextOf(header_, "CUST_NAME");
}

void TDocumentCMZFormRpt::qrpSubdetailBeforePrint(TQRBand* /*Sender*/, bool& /*PrintBand*/) {
  componentLines_.clear();
  if (def_.Twin.AssemblySetting.empty() || lines_->Eof() || description_ == nullptr) return;
  // Two switches must both be "Y": the setting for the form and the ASSEMBLY mark on the line.
  if (ufGetRsc(*settings_, def_.Twin.AssemblySetting, "RscData") != "Y" || TextOf(lines_, "ASSEMBLY") != "Y") return;
  int count = 0;
  componentLines_ = AssemblyLines(count);
  // Adds to the current height, so it relies on qrpSubdetailAfterPrint having put back the plain
  // height after the line before. An item without components adds nothing.
  qrpSubdetail->SetHeight(qrpSubdetail->Height() + kAssemblyLineHeight * count);
  description_->SetHeight(descriptionHeight_ + kAssemblyLineHeight * count);
  // The longer description is printed text only; the stored line is never edited.
  description_->OnPrint = [this](TComponent*, std::string& Value) {
    if (!componentLines_.empty()) Value = ufAssemblyDescription(Value, componentLines_);
  };
}

// Undoes the growth for one line; without it, the following lines would keep the extra height and
// add their own to it.
void TDocumentCMZFormRpt::qrpSubdetailAfterPrint(TQRBand* /*Sender*/, bool /*BandPrinted*/) {
  qrpSubdetail->SetHeight(lineHeight_);
  if (description_ != nullptr) description_->SetHeight(descriptionHeight_);
  componentLines_.clear();
}

void TDocumentCMZFormRpt::qrpPageFooterBeforePrint(TQRBand* /*Sender*/, bool& /*PrintBand*/) {
  const bool last = pages_.PageFooter(header_->Eof());
  for (const std::string& name : def_.LastPageOnly) {
    // A name without a printable control is passed over, so one list can serve forms that lack
    // some of its fields.
    auto* control = dynamic_cast<TQRPrintable*>(FindComponent(name));
    if (control == nullptr) continue;
    // Set in both directions on each page, because a control hidden on one page has to return on
    // the last. With LastPageByLayout, a field that the layout hides stays hidden even there.
    control->SetVisible(last && (!def_.LastPageByLayout || ufLayoutVisible(*this, name)));
  }
}

}  // namespace norvik
