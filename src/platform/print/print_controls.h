#pragma once

// The controls a report places on its bands: labels, data texts, sums, system
// data and shapes. A control is a component: its Owner frees it (the report
// form, usually), its Parent is the band it prints on. Geometry is in report
// pixels relative to the band. Every text control has OnPrint, which receives
// the text the control would print and may replace it.

#include <string>

#include "platform/core/currency.h"
#include "platform/core/date_time.h"
#include "platform/core/format_settings.h"
#include "platform/data/component.h"
#include "platform/print/print_types.h"

namespace norvik {

class ReportGenerator;
class TDataSource;
class TField;
class TQRBand;

// What a text control needs to know to form its text.
struct TQRTextContext {
  const TFormatSettings* FormatSettings = nullptr;
  int PageNumber = 0;
  // The report's "now", fixed when the generation starts.
  TDateTime Now = 0;
  std::string ReportTitle;
  // Number of the main record being printed (1 for the first), 0 before it.
  int DetailNo = 0;
};

// Base of everything placed on a band.
class TQRPrintable : public TComponent {
 public:
  explicit TQRPrintable(TComponent* AOwner, TQRBand* AParent = nullptr);
  ~TQRPrintable() override;

  TQRBand* Parent() const { return parent_; }
  // Moves the control to the end of the band's controls (the paint order).
  void SetParent(TQRBand* value);

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int value) { left_ = value; }
  void SetTop(int value) { top_ = value; }
  void SetWidth(int value) { width_ = value; }
  void SetHeight(int value) { height_ = value; }
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);

  bool Visible() const { return visible_; }
  void SetVisible(bool value) { visible_ = value; }
  TQRFrame& Frame() { return frame_; }
  const TQRFrame& Frame() const { return frame_; }
  // Background, painted unless Transparent.
  TColor Color() const { return color_; }
  void SetColor(TColor value) { color_ = value; }
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value) { transparent_ = value; }

 private:
  friend class TQRBand;
  TQRBand* parent_ = nullptr;
  int left_ = 0;
  int top_ = 0;
  int width_ = 65;
  int height_ = 17;
  bool visible_ = true;
  TQRFrame frame_;
  TColor color_ = clWhite;
  bool transparent_ = true;
};

// A control that prints one text.
class TQRCustomLabel : public TQRPrintable {
 public:
  explicit TQRCustomLabel(TComponent* AOwner, TQRBand* AParent = nullptr);

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value) { alignment_ = value; }
  // Breaks the text at blanks to fit the width.
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool value) { wordWrap_ = value; }
  // A text of several lines makes the control, and its band, taller.
  bool AutoStretch() const { return autoStretch_; }
  void SetAutoStretch(bool value) { autoStretch_ = value; }
  TFont& Font() { return font_; }
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& value) { font_ = value; }

  // The text the control prints before OnPrint changes it.
  virtual std::string ValueText(const TQRTextContext& context) const = 0;

  // Receives the text about to print; may replace it.
  TQRPrintEvent OnPrint;

 private:
  TAlignment alignment_ = taLeftJustify;
  bool wordWrap_ = false;
  bool autoStretch_ = false;
  TFont font_;
};

class TQRLabel : public TQRCustomLabel {
 public:
  explicit TQRLabel(TComponent* AOwner, TQRBand* AParent = nullptr);

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string_view value) { caption_ = std::string(value); }

  std::string ValueText(const TQRTextContext& context) const override { return caption_; }

 private:
  std::string caption_;
};

// A control bound to a field of a data source's dataset.
class TQRDataControl : public TQRCustomLabel {
 public:
  explicit TQRDataControl(TComponent* AOwner, TQRBand* AParent = nullptr);
  ~TQRDataControl() override;

  TDataSource* DataSource() const { return dataSource_; }
  void SetDataSource(TDataSource* value);
  const std::string& DataField() const { return dataField_; }
  void SetDataField(std::string_view value) { dataField_ = std::string(value); }
  // The field, when the control names one and its source has an open
  // dataset; a name the dataset does not hold raises EDatabaseError.
  TField* Field() const;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TDataSource* dataSource_ = nullptr;
  std::string dataField_;
};

// Prints its field's value in the form the field's type gives: dates by the
// short date format (nothing for a null date or one of zero or less), money
// in the currency format, floats in general format, integers in digits,
// texts as stored. A field with its own OnGetText prints its display text.
class TQRDBText : public TQRDataControl {
 public:
  explicit TQRDBText(TComponent* AOwner, TQRBand* AParent = nullptr);
  std::string ValueText(const TQRTextContext& context) const override;
};

// A running sum of a field. It adds the field's value once for every record of
// its data source's dataset that the report walks (the report's own records,
// or the rows of a detail link), including records whose band was suppressed.
// The sum starts again after ResetBand has printed; without a ResetBand it runs
// over the whole report. A record counts on the page its band prints on: a band
// that a stretched text moves to the next page takes its record's value along.
// Money stays exact: the sum is a Currency.
class TQRDBCalc : public TQRDataControl {
 public:
  explicit TQRDBCalc(TComponent* AOwner, TQRBand* AParent = nullptr);
  ~TQRDBCalc() override;

  TQRCalcOperation Operation() const { return operation_; }
  void SetOperation(TQRCalcOperation value) { operation_ = value; }
  TQRBand* ResetBand() const { return resetBand_; }
  void SetResetBand(TQRBand* value);

  Currency Value() const { return sum_; }
  void Reset() { sum_ = Currency(); }
  // Adds the field's value of the dataset's current record (null adds nothing).
  void Accumulate();

  // The sum in the form of its field's type.
  std::string ValueText(const TQRTextContext& context) const override;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  // The generator takes a row back out of a sum when its band moves on.
  friend class ReportGenerator;
  TQRCalcOperation operation_ = qrcSUM;
  TQRBand* resetBand_ = nullptr;
  Currency sum_;
};

// Text followed by a value the report supplies: today's date, the time, the
// page number, the report title or the number of the record.
class TQRSysData : public TQRCustomLabel {
 public:
  explicit TQRSysData(TComponent* AOwner, TQRBand* AParent = nullptr);

  TQRSysDataType Data() const { return data_; }
  void SetData(TQRSysDataType value) { data_ = value; }
  const std::string& Text() const { return text_; }
  void SetText(std::string_view value) { text_ = std::string(value); }

  std::string ValueText(const TQRTextContext& context) const override;

 private:
  TQRSysDataType data_ = qrsDate;
  std::string text_;
};

// Boxes and rules.
class TQRShape : public TQRPrintable {
 public:
  explicit TQRShape(TComponent* AOwner, TQRBand* AParent = nullptr);

  TQRShapeType Shape() const { return shape_; }
  void SetShape(TQRShapeType value) { shape_ = value; }
  TQRPen& Pen() { return pen_; }
  const TQRPen& Pen() const { return pen_; }
  TQRBrush& Brush() { return brush_; }
  const TQRBrush& Brush() const { return brush_; }
  // When the band prints taller than its Height because a text stretched it,
  // the shape grows by the same amount (cell boxes and column rules).
  bool StretchWithBand() const { return stretchWithBand_; }
  void SetStretchWithBand(bool value) { stretchWithBand_ = value; }

 private:
  TQRShapeType shape_ = qrsRectangle;
  TQRPen pen_;
  TQRBrush brush_;
  bool stretchWithBand_ = false;
};

}  // namespace norvik
