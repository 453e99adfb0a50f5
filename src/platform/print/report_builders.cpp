/*
 * Constructs report parts and fills in their starting properties, so that a report definition
 * reads as a list of calls. The control builders share one template for the name and the position,
 * and then set what is particular to their kind. A band has to exist before the controls placed on
 * it, and a reset band before the sum that refers to it.
 */
#include "platform/print/report_builders.h"

namespace norvik {

namespace {

// Creates a control of kind T on the band, named and placed at its top left.
template <class T>
T* PlaceControl(TComponent* owner, TQRBand* band, std::string_view name, int left, int top) {
  // The size stays as the constructor left it; a builder that needs another one, such as the one
  // for shapes, sets it afterwards.
  auto* control = new T(owner, band);
  control->SetName(name);
  control->SetLeft(left);
  control->SetTop(top);
  return control;
}

}  // namespace

TQRBand* AddBand(TComponent* owner, TQuickReport* report, std::string_view name, TQRBandType type,
                 int height) {
  auto* band = new TQRBand(owner, report, type);
  band->SetName(name);
  band->SetHeight(height);
  return band;
}

TQRLabel* AddLabel(TComponent* owner, TQRBand* band, std::string_view name,
                   std::string_view caption, int left, int top) {
  auto* label = PlaceControl<TQRLabel>(owner, band, name, left, top);
  label->SetCaption(caption);
  return label;
}

TQRDBText* AddDBText(TComponent* owner, TQRBand* band, std::string_view name, TDataSource* source,
                     std::string_view field, int left, int top) {
  auto* text = PlaceControl<TQRDBText>(owner, band, name, left, top);
  text->SetDataSource(source);
  text->SetDataField(field);
  return text;
}

TQRDBCalc* AddDBCalc(TComponent* owner, TQRBand* band, std::string_view name, TDataSource* source,
                     std::string_view field, TQRBand* resetBand, int left, int top) {
  auto* calc = PlaceControl<TQRDBCalc>(owner, band, name, left, top);
  calc->SetDataSource(source);
  calc->SetDataField(field);
  // The generator compares this pointer with each band it has just placed. A null one matches no
  // band, so the sum is cleared only when a generation starts.
  calc->SetResetBand(resetBand);
  return calc;
}

TQRSysData* AddSysData(TComponent* owner, TQRBand* band, std::string_view name, TQRSysDataType data,
                       std::string_view text, int left, int top) {
  auto* sysData = PlaceControl<TQRSysData>(owner, band, name, left, top);
  sysData->SetData(data);
  sysData->SetText(text);
  return sysData;
}

TQRShape* AddShape(TComponent* owner, TQRBand* band, std::string_view name, TQRShapeType shape,
                   int left, int top, int width, int height) {
  auto* control = PlaceControl<TQRShape>(owner, band, name, left, top);
  control->SetShape(shape);
  control->SetWidth(width);
  control->SetHeight(height);
  return control;
}

}  // namespace norvik
