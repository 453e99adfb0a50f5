/*
 * Wraps the general control builders with the widths, alignment and colours of these reports. Each
 * helper puts a new control on the given band and returns it, so the caller can attach a print
 * handler or a format; upUseAsOfLabel instead takes over a label the form already has.
 */
#include "reports/receivables/forms/receivables_layout.h"

#include "common/date_text.h"
#include "common/forms/dictionary.h"
#include "platform/print/report_builders.h"

namespace norvik {

namespace {
// The three colour bytes are equal, so the shade is a neutral grey.
constexpr TColor kHeadingShade = 0xE8E8E8;
}  // namespace

TQRShape* upAddHeadingBox(TComponent* Owner, TQRBand* Band, std::string_view Name, int Width) {
  // The height is read once, so the band must have its final height before the box is added.
  TQRShape* box = AddShape(Owner, Band, Name, qrsRectangle, 0, 0, Width, Band->Height());
  box->Brush().Style = bsSolid;
  box->Brush().Color = kHeadingShade;
  // With the pen in the fill colour the box shows no border.
  box->Pen().Color = kHeadingShade;
  return box;
}

TQRShape* upAddRule(TComponent* Owner, TQRBand* Band, std::string_view Name, int Left, int Top,
                    int Width) {
  return AddShape(Owner, Band, Name, qrsHorLine, Left, Top, Width, 1);
}

TQRLabel* upAddAmountCaption(TComponent* Owner, TQRBand* Band, std::string_view Name,
                             std::string_view Caption, int Left, int Top, int Width) {
  TQRLabel* label = AddLabel(Owner, Band, Name, Caption, Left, Top);
  label->SetWidth(Width);
  label->SetAlignment(taRightJustify);
  return label;
}

TQRDBText* upAddAmountText(TComponent* Owner, TQRBand* Band, std::string_view Name,
                           TDataSource* Source, std::string_view Field, int Left, int Top, int Width) {
  TQRDBText* text = AddDBText(Owner, Band, Name, Source, Field, Left, Top);
  text->SetWidth(Width);
  text->SetAlignment(taRightJustify);
  return text;
}

TQRLabel* upAddAmountLabel(TComponent* Owner, TQRBand* Band, std::string_view Name, int Left,
                           int Top, int Width) {
  // The caption stays empty because the text comes from the OnPrint handler the caller sets.
  return upAddAmountCaption(Owner, Band, Name, "", Left, Top, Width);
}

std::string ufAsOfDateText(TDateTime AsOfDate, const TReportFormats& Formats) {
  return ufTranslateText("As of Date") + " : " + ufDateToText(Formats.DateFormat, AsOfDate);
}

TQRLabel* upUseAsOfLabel(TComponent& Form, std::function<void(TComponent*, std::string&)> OnPrint) {
  // The label is looked up by its old name, so this runs after the title band is built and once
  // for a form: after the rename the lookup no longer matches.
  auto* label = dynamic_cast<TQRLabel*>(Form.FindComponent("qrpLblPeriod"));
  label->SetName("qrpLblAsofDate");
  label->SetCaption("As of Date");
  label->OnPrint = std::move(OnPrint);
  return label;
}

}  // namespace norvik
