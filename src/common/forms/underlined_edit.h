#pragma once

// The flat edits of the entry and inquiry forms: no border, the parent's
// colour, the text with a single line under it. TuEdit and TuDBEdit are the
// plain and data-aware forms; TEdituBtn and TDBEdituBtn carry a small
// drill-down button inside at the right whose press reports the edit's text.
// The date and calculator edits share the button and the look (the helpers
// at the end).
//
// While the edit has the focus the line edit paints itself (caret and
// selection) with the line added; otherwise the text is painted from the
// top-left corner, password characters honoured.

#include <functional>
#include <string>

#include "platform/ui/db_controls.h"
#include "platform/ui/std_controls.h"

class QPaintEvent;

namespace norvik {

using TEditButtonClickEvent = std::function<void(TComponent* Sender, const std::string& pText)>;

// The bitmap button inside an edit; it never takes the focus.
class TPopButton : public TSpeedButton {
  Q_OBJECT
 public:
  explicit TPopButton(TComponent* AOwner);
  // The glyph's resource name ("VELEDIT", "CDATEEDIT", "CALCEDIT", ...).
  const std::string& GlyphName() const { return glyphName_; }
  void SetGlyphName(const std::string& value);
  // Runs before the button's own OnClick: the edit's part of a press.
  std::function<void()> OnPress;
  void Click() override;

 private:
  std::string glyphName_;
};

class TuEdit : public TEdit {
  Q_OBJECT
 public:
  explicit TuEdit(TComponent* AOwner);
  // Enabled, with window-text colour; disabled shows the text grey.
  bool rEnabled() const { return rEnabled_; }
  void SetrEnabled(bool value);
  // The text as painted: one password character per character when one is set.
  std::string ShownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool rEnabled_ = true;
};

class TuDBEdit : public TDBEdit {
  Q_OBJECT
 public:
  explicit TuDBEdit(TComponent* AOwner);
  std::string ShownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// An edit of kind Base with the button inside at its right.
template <class Base>
class TButtonEditT : public Base {
 public:
  TButtonEditT(TComponent* AOwner, const char* glyph);
  TPopButton* Button() const { return button_; }

 protected:
  // Flat edits place the button one pixel in from the top and right.
  virtual bool ButtonInset() const { return true; }
  void PlaceButton();
  void Resized() override {
    Base::Resized();
    PlaceButton();
  }

  TPopButton* button_;
};

// The drill-down edits. The press raises OnEditButtonClick with the edit and
// its text as shown, then the button's own OnClick.
template <class Base>
class TDrillDownEditT : public TButtonEditT<Base> {
 public:
  TDrillDownEditT(TComponent* AOwner, const char* glyph);
  bool rShowButton() const { return showButton_; }
  void SetrShowButton(bool value);
  TEditButtonClickEvent OnEditButtonClick;

 private:
  bool showButton_ = true;
};

class TEdituBtn : public TDrillDownEditT<TuEdit> {
 public:
  explicit TEdituBtn(TComponent* AOwner) : TDrillDownEditT(AOwner, "VELEDIT") {}
};

class TDBEdituBtn : public TDrillDownEditT<TuDBEdit> {
 public:
  explicit TDBEdituBtn(TComponent* AOwner) : TDrillDownEditT(AOwner, "VELDBEDIT") {}
};

// ---- Shared by the flat edits -----------------------------------------------------

// 4 x the system border height + the font's text height + the smaller of the
// font's and the screen font's text heights / 4.
int ufFlatEditHeight(const QWidget* edit);
// Text with every character replaced by PasswordChar (none: unchanged).
std::string ufMaskedText(const std::string& Text, char PasswordChar);
// The button square (edit height - 2); inset: at top 1 and one pixel in from
// the right, else at the top right corner.
void upPlaceEditButton(TControl* Edit, TControl* Button, bool Inset);
// Border and colour: underlined edits have no border and show the parent's
// colour; the others a single border and the window colour.
void upApplyUnderLine(QLineEdit* Edit, bool UnderLine);
// Paints a flat edit: the text (unless the edit has the focus, when the line
// edit has painted itself) and, with Line, the line along the bottom edge.
void upPaintFlatEdit(QLineEdit* Edit, const std::string& Text, TColor TextColor, bool Line);

// ---- Template members -------------------------------------------------------------

template <class Base>
TButtonEditT<Base>::TButtonEditT(TComponent* AOwner, const char* glyph) : Base(AOwner) {
  button_ = new TPopButton(this);
  button_->SetGlyphName(glyph);
  button_->SetParent(this);
  PlaceButton();
}

template <class Base>
void TButtonEditT<Base>::PlaceButton() {
  upPlaceEditButton(this, button_, ButtonInset());
  // Typed text stays clear of the button.
  this->setTextMargins(0, 0, button_->Visible() ? button_->Width() + 2 : 0, 0);
}

template <class Base>
TDrillDownEditT<Base>::TDrillDownEditT(TComponent* AOwner, const char* glyph)
    : TButtonEditT<Base>(AOwner, glyph) {
  this->SetHeight(22);
  this->button_->OnPress = [this] {
    if (OnEditButtonClick) OnEditButtonClick(this, this->Text());
  };
}

template <class Base>
void TDrillDownEditT<Base>::SetrShowButton(bool value) {
  showButton_ = value;
  this->button_->SetVisible(value);
  this->PlaceButton();
  this->Invalidate();
}

}  // namespace norvik
