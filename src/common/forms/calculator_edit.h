#pragma once

// The number edits with a calculator button: TEditCalc, a plain edit, and
// TDBEditCalc, bound to a numeric field. The button opens TfrmCalculator
// under the edit with the edit's number; OK writes the result back. Both
// paint their text with a line under it, whatever rUnderLine holds.

#include <string>

#include "common/forms/calculator_form.h"
#include "common/forms/underlined_edit.h"
#include "common/locale.h"

namespace norvik {

template <class Base>
class TCalcEditT : public TButtonEditT<Base> {
 public:
  TCalcEditT(TComponent* AOwner, const char* glyph, TLanguages language);

  double rValue() const { return value_; }
  // Fires OnDateChange when the value differs.
  void SetrValue(double value);
  // Stored only.
  TLanguages rLanguage;
  bool rUnderLine() const { return underLine_; }
  void SetrUnderLine(bool value);
  std::string About;
  TNotifyEvent OnDateChange;

  // What the button runs.
  virtual void upExecute() = 0;

 protected:
  bool ButtonInset() const override { return underLine_; }
  // A calculator placed at the edit (freed by the caller).
  TfrmCalculator* NewCalculator();
  void paintEvent(QPaintEvent* event) override;

  double value_ = 0;
  bool underLine_ = true;
};

class TEditCalc : public TCalcEditT<TEdit> {
  Q_OBJECT
 public:
  explicit TEditCalc(TComponent* AOwner);
  void upExecute() override;
};

class TDBEditCalc : public TCalcEditT<TDBEdit> {
  Q_OBJECT
 public:
  explicit TDBEditCalc(TComponent* AOwner);
  void upExecute() override;
};

}  // namespace norvik
