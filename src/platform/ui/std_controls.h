#pragma once

// The standard controls of the forms: labels, edits, memos, buttons, check
// boxes, radio buttons and groups, combo and list boxes, panels, group boxes,
// bevels, progress bars, images and timers. Each keeps the class library's
// property names; text goes through the code-page edge.

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/control.h"

class QButtonGroup;
class QGridLayout;
class QTimer;

namespace norvik {

// An operation a control cannot carry out in its present set-up (duplicate
// data sources, a missing field, an unsuitable dataset).
class EInvalidOperation : public Exception {
 public:
  using Exception::Exception;
};

enum TAlignment : std::uint8_t { taLeftJustify, taRightJustify, taCenter };
enum TEditCharCase : std::uint8_t { ecNormal, ecUpperCase, ecLowerCase };
enum TCheckBoxState : std::uint8_t { cbUnchecked, cbChecked, cbGrayed };
enum TComboBoxStyle : std::uint8_t { csDropDown, csSimple, csDropDownList };
enum TBevelCut : std::uint8_t { bvNone, bvLowered, bvRaised };
enum TBevelShape : std::uint8_t {
  bsBox,
  bsFrame,
  bsTopLine,
  bsBottomLine,
  bsLeftLine,
  bsRightLine,
  bsSpacer
};
enum TBevelStyle : std::uint8_t { bsLowered, bsRaised };

// A list of strings shown by a control (combo and list box items, radio group
// items, memo lines); changes reach the widget at once.
class TItemList {
 public:
  virtual ~TItemList() = default;
  virtual int Count() const = 0;
  virtual std::string Strings(int index) const = 0;
  virtual void Put(int index, const std::string& value) = 0;
  virtual void Insert(int index, const std::string& value) = 0;
  virtual void Delete(int index) = 0;
  virtual void Clear() = 0;
  // Appends (or, in a sorted control, inserts in order); returns the index.
  virtual int Add(const std::string& value);
  // Case-insensitive, as the class library's lists; -1 when absent.
  int IndexOf(std::string_view value) const;
  void Assign(const std::vector<std::string>& values);
  std::vector<std::string> ToVector() const;
  std::string operator[](int index) const { return Strings(index); }
};

class TLabel : public TWinControlT<QLabel> {
  Q_OBJECT
 public:
  explicit TLabel(TComponent* AOwner);
  bool IsWinControl() const override { return false; }
  std::string Caption() const override;
  void SetCaption(const std::string& value) override;
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  bool WordWrap() const { return wordWrap(); }
  void SetWordWrap(bool value) { setWordWrap(value); }
  bool Transparent() const { return !autoFillBackground(); }
  void SetTransparent(bool value) { setAutoFillBackground(!value); }
  // The control an accelerator key in the caption focuses.
  void SetFocusControl(TControl* control);

 private:
  std::string caption_;
  bool autoSize_ = true;
  TAlignment alignment_ = taLeftJustify;
};

// The class library's edit masks: "mask;save literals;blank". In the mask,
// 0 is a digit, 9 a digit or blank, # a digit, sign or blank, L/l a letter,
// A/a a letter or digit, C/c any character (the capital letter requires one,
// the small one allows a blank); > < and <> switch the case, \ takes the
// next character literally, _ stands for a blank, ! trims leading instead of
// trailing blanks; anything else is a literal. A save flag of "0" leaves the
// literals out of the text; the blank character defaults to "_".
// The widget's input mask for an edit mask (empty for none).
std::string ufQtInputMask(std::string_view EditMask);
// The text a masked edit returns for what it shows (EditText: literals and
// blanks included): the literals are taken out, the trailing blanks dropped
// and the other blanks read as spaces; with the save flag the literals go
// back in, with a space for each position left empty.
std::string ufMaskedText(std::string_view EditMask, std::string_view EditText);
// What a masked edit shows once Text is assigned to it.
std::string ufMaskedEditText(std::string_view EditMask, std::string_view Text);

class TEdit : public TWinControlT<QLineEdit> {
  Q_OBJECT
 public:
  explicit TEdit(TComponent* AOwner);
  std::string Caption() const override;
  void SetCaption(const std::string& value) override;
  bool ReadOnly() const { return readOnly_; }
  virtual void SetReadOnly(bool value);
  // Longest text in bytes of the code page; 0 for no limit.
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int value) { maxLength_ = value; }
  char PasswordChar() const { return passwordChar_; }
  void SetPasswordChar(char value);
  TEditCharCase CharCase() const { return charCase_; }
  void SetCharCase(TEditCharCase value);
  bool AutoSelect() const { return autoSelect_; }
  void SetAutoSelect(bool value) { autoSelect_ = value; }
  bool Modified() const { return modified_; }
  void SetModified(bool value) { modified_ = value; }
  // Caret and selection in characters, as the widget counts them.
  int SelStart() const;
  void SetSelStart(int value);
  int SelLength() const;
  void SetSelLength(int value);
  std::string SelText() const;
  void SelectAll() { selectAll(); }
  void Clear() { SetCaption(""); }
  // The class library's edit mask (see ufQtInputMask); empty for a free edit.
  // Text then reads and writes as the class library's masked edit does.
  const std::string& EditMask() const { return editMask_; }
  void SetEditMask(const std::string& value);
  // What the edit shows, with the mask's literals and blanks.
  std::string EditText() const;

  TNotifyEvent OnChange;

 protected:
  // The text changed (typed or set).
  virtual void Change();
  void DoEnter() override;
  // The widget's own read-only state (data-aware edits switch it with editing).
  void SetWidgetReadOnly(bool value) { setReadOnly(value); }

 private:
  void TextChanged();
  bool readOnly_ = false;
  bool adjusting_ = false;
  bool modified_ = false;
  bool autoSelect_ = true;
  int maxLength_ = 0;
  char passwordChar_ = 0;
  TEditCharCase charCase_ = ecNormal;
  std::string editMask_;
};

class TMemo : public TWinControlT<QPlainTextEdit> {
  Q_OBJECT
 public:
  explicit TMemo(TComponent* AOwner);
  ~TMemo() override;
  // Lines are joined with CR LF.
  std::string Caption() const override;
  void SetCaption(const std::string& value) override;
  TItemList& Lines() { return *lines_; }
  bool ReadOnly() const { return readOnly_; }
  virtual void SetReadOnly(bool value);
  bool WordWrap() const { return lineWrapMode() != QPlainTextEdit::NoWrap; }
  void SetWordWrap(bool value);
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int value) { maxLength_ = value; }
  void SelectAll() { selectAll(); }
  void Clear() { SetCaption(""); }

  TNotifyEvent OnChange;

 protected:
  virtual void Change();
  void SetWidgetReadOnly(bool value) { setReadOnly(value); }

 private:
  std::unique_ptr<TItemList> lines_;
  bool readOnly_ = false;
  int maxLength_ = 0;
};

class TButton : public TWinControlT<QPushButton> {
  Q_OBJECT
 public:
  explicit TButton(TComponent* AOwner);
  std::string Caption() const override;
  void SetCaption(const std::string& value) override;
  // Set on the form before OnClick runs.
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult value) { modalResult_ = value; }
  // Enter on the form clicks the default button, Esc the cancel button.
  bool Default() const { return default_; }
  void SetDefault(bool value);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool value) { cancel_ = value; }
  void Click() override;

 protected:
  bool ClicksOnMouseUp() const override { return false; }

 private:
  TModalResult modalResult_ = mrNone;
  bool default_ = false;
  bool cancel_ = false;
};

enum TBitBtnKind : std::uint8_t {
  bkCustom,
  bkOK,
  bkCancel,
  bkHelp,
  bkYes,
  bkNo,
  bkClose,
  bkAbort,
  bkRetry,
  bkIgnore,
  bkAll
};

// A button with a picture; Kind gives the standard caption and modal result.
class TBitBtn : public TButton {
  Q_OBJECT
 public:
  explicit TBitBtn(TComponent* AOwner);
  TBitBtnKind Kind() const { return kind_; }
  void SetKind(TBitBtnKind value);
  // Loads the picture from a file (code-page name); missing files show none.
  void LoadGlyph(const std::string& FileName);
  void Click() override;

 private:
  TBitBtnKind kind_ = bkCustom;
};

enum TButtonLayout : std::uint8_t { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// A flat button that never takes the focus; buttons of one GroupIndex on one
// parent stay down one at a time.
class TSpeedButton : public TWinControlT<QToolButton> {
  Q_OBJECT
 public:
  explicit TSpeedButton(TComponent* AOwner);
  bool IsWinControl() const override { return false; }
  std::string Caption() const override;
  void SetCaption(const std::string& value) override;
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int value) { groupIndex_ = value; }
  bool Down() const { return down_; }
  void SetDown(bool value);
  bool AllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool value) { allowAllUp_ = value; }
  bool Flat() const { return autoRaise(); }
  void SetFlat(bool value) { setAutoRaise(value); }
  TButtonLayout Layout() const { return layout_; }
  void SetLayout(TButtonLayout value);
  void LoadGlyph(const std::string& FileName);
  void Click() override;

 protected:
  bool ClicksOnMouseUp() const override { return false; }

 private:
  int groupIndex_ = 0;
  bool down_ = false;
  bool allowAllUp_ = false;
  TButtonLayout layout_ = blGlyphLeft;
};

class TCheckBox : public TWinControlT<QCheckBox> {
  Q_OBJECT
 public:
  explicit TCheckBox(TComponent* AOwner);
  std::string Caption() const override;
  void SetCaption(const std::string& value) override;
  bool Checked() const { return State() == cbChecked; }
  void SetChecked(bool value) { SetState(value ? cbChecked : cbUnchecked); }
  TCheckBoxState State() const;
  void SetState(TCheckBoxState value);
  // Whether a click brings the grayed state round (it can always be set in code).
  bool AllowGrayed() const { return allowGrayed_; }
  void SetAllowGrayed(bool value);

 protected:
  bool ClicksOnMouseUp() const override { return false; }
  // The user asks to change the state; returns false to refuse.
  virtual bool CanToggle() { return true; }
  // The state changed (by the user or in code): runs Click.
  virtual void StateChanged();
  void nextCheckState() override;

 private:
  bool allowGrayed_ = false;
};

class TRadioButton : public TWinControlT<QRadioButton> {
  Q_OBJECT
 public:
  explicit TRadioButton(TComponent* AOwner);
  std::string Caption() const override;
  void SetCaption(const std::string& value) override;
  bool Checked() const { return isChecked(); }
  void SetChecked(bool value) { setChecked(value); }

 protected:
  bool ClicksOnMouseUp() const override { return false; }
};

// A group box of radio buttons, one per item, in Columns columns.
class TRadioGroup : public TWinControlT<QGroupBox> {
  Q_OBJECT
 public:
  explicit TRadioGroup(TComponent* AOwner);
  ~TRadioGroup() override;
  std::string Caption() const override;
  void SetCaption(const std::string& value) override;
  TItemList& Items() { return *items_; }
  int ItemIndex() const { return itemIndex_; }
  // Checks that item (-1: none) and runs Click when it changed.
  void SetItemIndex(int value);
  int Columns() const { return columns_; }
  void SetColumns(int value);
  QRadioButton* Button(int index) const;

 protected:
  bool ClicksOnMouseUp() const override { return false; }
  // The user picks an item; returns false to refuse.
  virtual bool CanModify() { return true; }

 private:
  friend class RadioGroupItems;
  void Rebuild();
  std::unique_ptr<TItemList> items_;
  std::vector<std::string> texts_;
  std::vector<QRadioButton*> buttons_;
  QButtonGroup* group_;
  QGridLayout* layout_;
  int itemIndex_ = -1;
  int columns_ = 1;
};

class TComboBox : public TWinControlT<QComboBox> {
  Q_OBJECT
 public:
  explicit TComboBox(TComponent* AOwner);
  ~TComboBox() override;
  std::string Caption() const override;
  // In a drop-down list, selects the item with that text (or none).
  void SetCaption(const std::string& value) override;
  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle value);
  TItemList& Items() { return *items_; }
  int ItemIndex() const { return currentIndex(); }
  void SetItemIndex(int value);
  bool Sorted() const { return sorted_; }
  void SetSorted(bool value);
  int DropDownCount() const { return maxVisibleItems(); }
  void SetDropDownCount(int value) { setMaxVisibleItems(value); }
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int value) { maxLength_ = value; }
  bool DroppedDown() const { return droppedDown_; }
  void SetDroppedDown(bool value);
  int SelStart() const;
  void SetSelStart(int value);
  int SelLength() const;
  void SetSelLength(int value);
  void SelectAll();
  void Clear();

  // The text changed by the user (typing or choosing an item).
  TNotifyEvent OnChange;
  TNotifyEvent OnDropDown;
  TNotifyEvent OnCloseUp;

  void showPopup() override;
  void hidePopup() override;

 protected:
  bool ClicksOnMouseUp() const override { return false; }
  virtual void Change();
  // The user chose item Index from the list.
  virtual void Select(int Index);

 private:
  friend class ComboItems;
  std::unique_ptr<TItemList> items_;
  TComboBoxStyle style_ = csDropDown;
  bool sorted_ = false;
  bool droppedDown_ = false;
  int maxLength_ = 0;
};

class TListBox : public TWinControlT<QListWidget> {
  Q_OBJECT
 public:
  explicit TListBox(TComponent* AOwner);
  ~TListBox() override;
  TItemList& Items() { return *items_; }
  int ItemIndex() const { return currentRow(); }
  void SetItemIndex(int value);
  bool MultiSelect() const { return selectionMode() == QAbstractItemView::ExtendedSelection; }
  void SetMultiSelect(bool value);
  bool Selected(int index) const;
  void SetSelected(int index, bool value);
  int SelCount() const;
  bool Sorted() const { return sorted_; }
  void SetSorted(bool value);
  void Clear() { items_->Clear(); }

 private:
  friend class ListItems;
  std::unique_ptr<TItemList> items_;
  bool sorted_ = false;
};

// A container with a raised or lowered edge and a centred caption.
class TPanel : public TWinControlT<QFrame> {
  Q_OBJECT
 public:
  explicit TPanel(TComponent* AOwner);
  std::string Caption() const override { return caption_; }
  void SetCaption(const std::string& value) override;
  TBevelCut BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TBevelCut value);
  TBevelCut BevelInner() const { return bevelInner_; }
  void SetBevelInner(TBevelCut value);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void ApplyFrame();
  std::string caption_;
  TBevelCut bevelOuter_ = bvRaised;
  TBevelCut bevelInner_ = bvNone;
  TAlignment alignment_ = taCenter;
};

class TGroupBox : public TWinControlT<QGroupBox> {
  Q_OBJECT
 public:
  explicit TGroupBox(TComponent* AOwner);
  std::string Caption() const override;
  void SetCaption(const std::string& value) override;
};

class TBevel : public TWinControlT<QFrame> {
  Q_OBJECT
 public:
  explicit TBevel(TComponent* AOwner);
  bool IsWinControl() const override { return false; }
  TBevelShape Shape() const { return shape_; }
  void SetShape(TBevelShape value);
  TBevelStyle Style() const { return style_; }
  void SetStyle(TBevelStyle value);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TBevelShape shape_ = bsBox;
  TBevelStyle style_ = bsLowered;
};

class TProgressBar : public TWinControlT<QProgressBar> {
  Q_OBJECT
 public:
  explicit TProgressBar(TComponent* AOwner);
  int Min() const { return minimum(); }
  void SetMin(int value) { setMinimum(value); }
  int Max() const { return maximum(); }
  void SetMax(int value) { setMaximum(value); }
  int Position() const { return value(); }
  void SetPosition(int value);
  int Step() const { return step_; }
  void SetStep(int value) { step_ = value; }
  // Moves the position by Step (by Delta), wrapping to Min past Max as the
  // class library's bar does.
  void StepIt() { StepBy(step_); }
  void StepBy(int Delta);

 private:
  int step_ = 10;
};

// A picture from a file.
class TImage : public TWinControlT<QLabel> {
  Q_OBJECT
 public:
  explicit TImage(TComponent* AOwner);
  bool IsWinControl() const override { return false; }
  // Loads a picture file (code-page name); false, and no picture, when it cannot.
  bool LoadFromFile(const std::string& FileName);
  bool Empty() const;
  bool Stretch() const { return hasScaledContents(); }
  void SetStretch(bool value) { setScaledContents(value); }
  bool Center() const { return center_; }
  void SetCenter(bool value);

 private:
  bool center_ = false;
};

class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  // Milliseconds.
  int Interval() const { return interval_; }
  void SetInterval(int value);
  // OnTimer runs every Interval while enabled.
  TNotifyEvent OnTimer;

 private:
  void Update();
  QTimer* timer_;
  bool enabled_ = true;
  int interval_ = 1000;
};

// A code-page text's Qt form with the class library's "&&" for a literal "&".
QString MnemonicText(const std::string& caption);
// The alignment, vertically centred.
Qt::Alignment ToQtAlignment(TAlignment alignment);

}  // namespace norvik
