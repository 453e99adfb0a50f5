/*
 * Gives a plain and a field-bound number edit the same look, value and calculator button. The
 * template keeps value_ as the working number and leaves upExecute to the two subclasses. They
 * load value_ from the text or the field, pass it by reference to the modal calculator and store
 * the result only after OK. Each button press gets a calculator form of its own.
 */
#include "common/forms/calculator_edit.h"

#include "common/forms/date_edit.h"
#include "common/program_settings.h"
#include "common/text_helpers.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "platform/ui/message_service.h"

namespace norvik {

template <class Base>
TCalcEditT<Base>::TCalcEditT(TComponent* AOwner, const char* glyph, TLanguages language)
    : TButtonEditT<Base>(AOwner, glyph), rLanguage(language) {
  upApplyUnderLine(this, true);
  this->SetHeight(ufFlatEditHeight(this));
  // A press comes after construction, so the call reaches the subclass's upExecute although it is
  // pure virtual here.
  this->button_->OnPress = [this] { upExecute(); };
}

template <class Base>
void TCalcEditT<Base>::SetrValue(double value) {
  if (value == value_) return;
  value_ = value;
  if (OnDateChange) OnDateChange(this);
}

template <class Base>
void TCalcEditT<Base>::SetrUnderLine(bool value) {
  if (value == underLine_) return;
  underLine_ = value;
  upApplyUnderLine(this, value);
  this->SetHeight(ufFlatEditHeight(this));
  this->PlaceButton();
  this->update();
}

template <class Base>
TfrmCalculator* TCalcEditT<Base>::NewCalculator() {
  auto* form = new TfrmCalculator(this);
  form->SetPosition(poDesigned);
  return form;
}

template <class Base>
void TCalcEditT<Base>::paintEvent(QPaintEvent* event) {
  // The base paints only while the edit has the focus; the flat, masked text is painted over it in
  // either state.
  if (this->hasFocus()) Base::paintEvent(event);
  upPaintFlatEdit(this, ufMaskedText(this->Text(), this->PasswordChar()), this->Font().Color, true);
}

// The template's bodies are in this .cpp, so both bases are instantiated here for other units to
// link against.
template class TCalcEditT<TEdit>;
template class TCalcEditT<TDBEdit>;

// ---- TEditCalc -------------------------------------------------------------------------

TEditCalc::TEditCalc(TComponent* AOwner)
    : TCalcEditT(AOwner, "CALCEDIT", ProgramSettings().gLanguage) {}

void TEditCalc::upExecute() {
  TfrmCalculator* form = NewCalculator();
  TFormFreeGuard release(form);
  const TRect rect = ufScreenRect(this);
  if (Text().empty()) SetText("0.00");
  if (!TryStrToFloat(Text(), value_, ProgramSettings().FormatSettings)) {
    ShowMessage(" Invalid number format! ");
    return;
  }
  if (form->ufExecute(value_, rect)) SetText(ufFormatAmount(value_));
}

// ---- TDBEditCalc -----------------------------------------------------------------------

TDBEditCalc::TDBEditCalc(TComponent* AOwner) : TCalcEditT(AOwner, "DBCALCEDIT", English) {}

void TDBEditCalc::upExecute() {
  TfrmCalculator* form = NewCalculator();
  TFormFreeGuard release(form);
  const TRect rect = ufScreenRect(this);
  TField* field = Field();
  if (field != nullptr && !field->IsNull()) value_ = field->AsFloat();
  if (!form->ufExecute(value_, rect) || field == nullptr) return;
  // An unchanged number does not put the dataset into edit mode. A null field skips this test, so
  // accepting 0 there still stores 0.
  if (!field->IsNull() && field->AsFloat() == value_) return;
  // A field that cannot be edited keeps its value.
  if (dataLink_.Edit()) field->SetAsFloat(value_);
}

}  // namespace norvik
