/*
 * Builds the caption rows and the text, amount, sum and label cells of the payment reports. Each
 * cell takes its left edge and width from a TPayColumn, so a caption and the cells under it line
 * up as long as they are given the same column. An amount cell is a text cell with right
 * alignment; upPrintAmountAs then replaces what it prints, working from the control's numeric
 * value and not from its text.
 */
#include "reports/payments/forms/payment_layout.h"

#include "platform/data/field.h"
#include "platform/print/report_builders.h"

namespace norvik {

namespace {

constexpr TColor kCaptionShade = 0xE8E8E8;

// A sum control answers with its own value and a data-bound control with its field's. A missing
// field, a null one or a control of another kind counts as zero, which prints blank when
// BlankWhenZero is on.
Currency CellAmount(const TQRCustomLabel& Control) {
  if (const auto* calc = dynamic_cast<const TQRDBCalc*>(&Control)) return calc->Value();
  if (const auto* data = dynamic_cast<const TQRDataControl*>(&Control)) {
    if (TField* field = data->Field(); field != nullptr && !field->IsNull()) return field->AsCurrency();
  }
  return Currency();
}

// Blanks and dots are dropped, so "Ref No." gives "qrpLblRefNo". Captions that differ only in
// those characters would share one name.
std::string CaptionName(const char* Caption) {
  std::string name = "qrpLbl";
  for (const char* c = Caption; *c != '\0'; ++c) {
    if (*c != ' ' && *c != '.') name += *c;
  }
  return name;
}

}  // namespace

void upAddPayCaptions(TComponent* Owner, TQRBand* Band, const std::vector<TPayColumn>& Columns) {
  int right = 0;
  // The box reaches 2 past the furthest right edge: a last column at 615 with width 90 gives a box
  // 707 wide.
  for (const TPayColumn& column : Columns) right = std::max(right, column.Left + column.Width);
  TQRShape* box = AddShape(Owner, Band, std::string(Band->Name()) + "Box", qrsRectangle, 0, 0, right + 2,
                           Band->Height());
  box->Brush().Style = bsSolid;
  box->Brush().Color = kCaptionShade;
  box->Pen().Color = kCaptionShade;
  for (const TPayColumn& column : Columns) {
    upAddPayLabel(Owner, Band, CaptionName(column.Caption), column.Caption, column, 3, column.Amount);
  }
}

void upPrintAmountAs(TQRCustomLabel& Control, TAmountForm Form, const TReportFormats& Formats,
                     bool BlankWhenZero) {
  TQRCustomLabel* control = &Control;
  // Formats is copied into the handler, so later changes to the caller's formats don't reach this
  // cell. The amount is read afresh at each print.
  Control.OnPrint = [control, Form, Formats, BlankWhenZero](TComponent*, std::string& Value) {
    Value = ufAmountFormText(CellAmount(*control), Form, Formats, BlankWhenZero);
  };
}

TQRDBText* upAddPayText(TComponent* Owner, TQRBand* Band, std::string_view Name, TDataSource* Source,
                        std::string_view Field, const TPayColumn& Column, int Top) {
  TQRDBText* text = AddDBText(Owner, Band, Name, Source, Field, Column.Left, Top);
  text->SetWidth(Column.Width);
  return text;
}

TQRDBText* upAddPayAmount(TComponent* Owner, TQRBand* Band, std::string_view Name, TDataSource* Source,
                          std::string_view Field, const TPayColumn& Column, int Top) {
  TQRDBText* text = upAddPayText(Owner, Band, Name, Source, Field, Column, Top);
  text->SetAlignment(taRightJustify);
  return text;
}

TQRDBCalc* upAddPaySum(TComponent* Owner, TQRBand* Band, std::string_view Name, TDataSource* Source,
                       std::string_view Field, TQRBand* ResetBand, const TPayColumn& Column, int Top) {
  TQRDBCalc* calc = AddDBCalc(Owner, Band, Name, Source, Field, ResetBand, Column.Left, Top);
  calc->SetWidth(Column.Width);
  calc->SetAlignment(taRightJustify);
  return calc;
}

TQRLabel* upAddPayLabel(TComponent* Owner, TQRBand* Band, std::string_view Name, std::string_view Caption,
                        const TPayColumn& Column, int Top, bool Right) {
  TQRLabel* label = AddLabel(Owner, Band, Name, Caption, Column.Left, Top);
  label->SetWidth(Column.Width);
  if (Right) label->SetAlignment(taRightJustify);
  return label;
}

}  // namespace norvik
