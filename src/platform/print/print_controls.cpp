/*
 * Forms the texts that labels, data texts, sums and system data print, and keeps the links from
 * controls to bands, data sources and reset bands. ValueText is the common entry point: data
 * controls resolve their field through Field() on every call and pass it to the shared field
 * formatting, while system data reads the context. A sum must be fed by Accumulate before its
 * ValueText is asked for. Both data controls and sums drop a reference when Notification reports
 * that its target is being removed.
 */
#include "platform/print/print_controls.h"

#include "platform/core/conversions.h"
#include "platform/data/data_link.h"
#include "platform/data/dataset.h"
#include "platform/print/bands.h"
#include "platform/print/field_text.h"
#include "platform/print/part_references.h"

namespace norvik {

// ---- TQRPrintable ----------------------------------------------------------------------

TQRPrintable::TQRPrintable(TComponent* AOwner, TQRBand* AParent) : TComponent(AOwner) {
  SetParent(AParent);
}

TQRPrintable::~TQRPrintable() {
  // The band keeps a list of its controls, so a dying control has to leave it first.
  if (parent_ != nullptr) parent_->RemoveControl(this);
}

// parent_ is not assigned here; the band, a friend class, maintains it through AddControl and
// RemoveControl. Passing the current parent again therefore removes the control and adds it back.
void TQRPrintable::SetParent(TQRBand* value) {
  if (parent_ != nullptr) parent_->RemoveControl(this);
  if (value != nullptr) value->AddControl(this);
}

void TQRPrintable::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  left_ = ALeft;
  top_ = ATop;
  width_ = AWidth;
  height_ = AHeight;
}

// ---- Text controls ------------------------------------------------------------------------

TQRCustomLabel::TQRCustomLabel(TComponent* AOwner, TQRBand* AParent)
    : TQRPrintable(AOwner, AParent) {}

TQRLabel::TQRLabel(TComponent* AOwner, TQRBand* AParent) : TQRCustomLabel(AOwner, AParent) {}

TQRDataControl::TQRDataControl(TComponent* AOwner, TQRBand* AParent)
    : TQRCustomLabel(AOwner, AParent) {}

TQRDataControl::~TQRDataControl() {
  SetDataSource(nullptr);
}

void TQRDataControl::SetDataSource(TDataSource* value) {
  SetPartReference(this, dataSource_, value);
}

TField* TQRDataControl::Field() const {
  if (dataSource_ == nullptr || dataField_.empty()) return nullptr;
  TDataSet* dataSet = dataSource_->DataSet();
  // A closed dataset counts as no field, so FieldByName and its error for unknown names are
  // reached only with an open one.
  if (dataSet == nullptr || !dataSet->Active()) return nullptr;
  return dataSet->FieldByName(dataField_);
}

void TQRDataControl::Notification(TComponent* AComponent, TOperation Operation) {
  // Each class level clears just its own slot, so the inherited call must stay for the others to
  // be cleared too.
  TQRCustomLabel::Notification(AComponent, Operation);
  if (Operation == opRemove) ClearPartReference(dataSource_, AComponent);
}

TQRDBText::TQRDBText(TComponent* AOwner, TQRBand* AParent) : TQRDataControl(AOwner, AParent) {}

std::string TQRDBText::ValueText(const TQRTextContext& context) const {
  TField* field = Field();
  // An unbound control or a closed dataset prints empty text.
  if (field == nullptr) return {};
  return FieldPrintText(*field, *context.FormatSettings);
}

TQRDBCalc::TQRDBCalc(TComponent* AOwner, TQRBand* AParent) : TQRDataControl(AOwner, AParent) {}

TQRDBCalc::~TQRDBCalc() {
  SetResetBand(nullptr);
}

void TQRDBCalc::SetResetBand(TQRBand* value) {
  SetPartReference(this, resetBand_, value);
}

void TQRDBCalc::Accumulate() {
  TField* field = Field();
  // Without a field or with a null value the sum stays as it was, which is not the same as a
  // reset.
  if (field == nullptr || field->IsNull()) return;
  sum_ += field->AsCurrency();
}

std::string TQRDBCalc::ValueText(const TQRTextContext& context) const {
  // Field() may be null here, for instance once the dataset is closed; the accumulated sum still
  // prints, in general format.
  return SumPrintText(sum_, Field(), *context.FormatSettings);
}

void TQRDBCalc::Notification(TComponent* AComponent, TOperation Operation) {
  TQRDataControl::Notification(AComponent, Operation);
  if (Operation == opRemove) ClearPartReference(resetBand_, AComponent);
}

TQRSysData::TQRSysData(TComponent* AOwner, TQRBand* AParent) : TQRCustomLabel(AOwner, AParent) {}

std::string TQRSysData::ValueText(const TQRTextContext& context) const {
  const TFormatSettings& fs = *context.FormatSettings;
  switch (data_) {
    case qrsTime:
      return text_ + FormatDateTime(fs.LongTimeFormat, context.Now, fs);
    case qrsDate:
      return text_ + FormatDateTime(fs.ShortDateFormat, context.Now, fs);
    case qrsDateTime:
      return text_ + DateTimeToStr(context.Now, fs);
    case qrsPageNumber:
      // text_ is joined without a separator, so any blank must be part of it: "Page " with page
      // number 3 gives "Page 3".
      return text_ + IntToStr(context.PageNumber);
    case qrsReportTitle:
      return text_ + context.ReportTitle;
    case qrsDetailNo:
      return text_ + IntToStr(context.DetailNo);
  }
  return text_;
}

TQRShape::TQRShape(TComponent* AOwner, TQRBand* AParent) : TQRPrintable(AOwner, AParent) {}

}  // namespace norvik
