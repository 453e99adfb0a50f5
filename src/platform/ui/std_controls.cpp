/*
 * Implements the basic form controls on top of Qt widgets, from labels, edits and buttons to
 * lists, bevels and timers. Text goes to a widget through ToQString and comes back through
 * FromQString, so callers deal in code-page bytes. User input arrives as Qt signals, which lambdas
 * pass through RunGuarded to Click, Change or a handler such as OnTimer. List-like controls expose
 * their lines through TItemList adapters, which hold no items themselves but read and write the
 * owning control. Where an update from code could come back as a signal, the setter compares first
 * or a flag such as adjusting_ stops it.
 */
#include "platform/ui/std_controls.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QImageReader>
#include <QPainter>
#include <QTimer>
#include <algorithm>

#include "platform/core/code_page.h"
#include "platform/core/conversions.h"
#include "platform/ui/event_guard.h"
#include "platform/ui/form.h"
#include "platform/ui/qt_text.h"

namespace norvik {

namespace {

// The label's shown text: "&x" marks an accelerator and is not shown, "&&"
// shows one "&".
QString LabelText(const std::string& caption) {
  // Stepping over a '&' takes the character after it as plain text, so "Save && &Exit" gives "Save
  // & Exit". A '&' at the very end has nothing to mark and is shown.
  std::string shown;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    shown += caption[i];
  }
  return ToQString(shown);
}

// Cuts text to at most maxBytes bytes without splitting a character.
std::string CutToBytes(const std::string& text, size_t maxBytes) {
  size_t pos = 0;
  while (pos < text.size()) {
    // At least one byte is taken each time, so the loop moves on even if CharLength gives 0. With
    // a limit of 3 and two characters of two bytes each, the second would end at 4, so the result
    // is the first one's 2 bytes.
    const size_t len = std::max<size_t>(CharLength(text, pos), 1);
    if (pos + len > maxBytes) break;
    pos += len;
  }
  return text.substr(0, pos);
}

// Where value goes in a list kept in order (case-insensitive, as the class
// library's sorted lists compare).
int SortedPosition(const TItemList& list, const std::string& value) {
  // The scan passes entries equal to the value, so a duplicate lands after those already there:
  // "BEE" goes to position 2 in a list of "Ant" and "bee". The list must already be in order, or
  // the first larger entry stops the search too early.
  int pos = 0;
  while (pos < list.Count() && CompareText(list.Strings(pos), value) <= 0) ++pos;
  return pos;
}

}  // namespace

QString MnemonicText(const std::string& caption) {
  // Qt's buttons and group boxes read "&x" and "&&" the same way as the captions do, so the marks
  // are passed on untouched, unlike in LabelText.
  return ToQString(caption);
}

// The vertical part is always centred; a caller that wants another one has to mask it out, as
// TLabel::SetAlignment does.
Qt::Alignment ToQtAlignment(TAlignment alignment) {
  switch (alignment) {
    case taRightJustify:
      return Qt::AlignRight | Qt::AlignVCenter;
    case taCenter:
      return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
      return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

// --- TItemList ---

int TItemList::Add(const std::string& value) {
  // The default for lists without an order of their own. The combo and list box adapters override
  // it to honour sorting, so the place of the new entry is known only from the returned index.
  Insert(Count(), value);
  return Count() - 1;
}

int TItemList::IndexOf(std::string_view value) const {
  for (int i = 0; i < Count(); ++i) {
    // The comparison ignores case and the first match wins, so of two entries differing only in
    // case the later one is never found by its text.
    if (SameText(Strings(i), value)) return i;
  }
  return -1;
}

void TItemList::Assign(const std::vector<std::string>& values) {
  Clear();
  // Going through the virtual Add lets a sorted list place each value, so the final order may
  // differ from that of the vector.
  for (const auto& v : values) Add(v);
}

std::vector<std::string> TItemList::ToVector() const {
  std::vector<std::string> out;
  for (int i = 0; i < Count(); ++i) out.push_back(Strings(i));
  return out;
}

// --- TLabel ---

TLabel::TLabel(TComponent* AOwner) : TWinControlT<QLabel>(AOwner) {
  setFocusPolicy(Qt::NoFocus);
  setAlignment(ToQtAlignment(taLeftJustify) | Qt::AlignTop);
}

std::string TLabel::Caption() const {
  return caption_;
}

void TLabel::SetCaption(const std::string& value) {
  // The caption is kept apart from the widget because the text shown has lost its '&' marks and
  // could not be turned back.
  caption_ = value;
  setText(LabelText(value));
  if (autoSize_) adjustSize();
}

void TLabel::SetAutoSize(bool value) {
  autoSize_ = value;
  if (value) adjustSize();
}

void TLabel::SetAlignment(TAlignment value) {
  alignment_ = value;
  // Only the horizontal half of the alignment is used, since a label's text starts at the top and
  // not in the middle.
  setAlignment((ToQtAlignment(value) & Qt::AlignHorizontal_Mask) | Qt::AlignTop);
}

void TLabel::SetFocusControl(TControl* control) {
  setBuddy(control != nullptr ? control->Widget() : nullptr);
  // A QLabel treats '&' as an accelerator mark only while it has a buddy. With one it gets the raw
  // caption and underlines the letter itself; without one the marks would show, so they are taken
  // out first.
  setText(control != nullptr ? ToQString(caption_) : LabelText(caption_));
}

// --- Edit masks ---

namespace {

// One position of a parsed edit mask: a literal or a character to be typed.
struct TMaskPosition {
  bool Literal = false;
  QChar Char;      // the literal, or the class library's mask character
  QString QtMask;  // the widget's mask for the position ("\\." for a literal)
};

struct TParsedMask {
  std::vector<TMaskPosition> Positions;
  // Decides whether the program's text includes the literals, as in "12/34", or just the typed
  // characters, as in "1234".
  bool SaveLiterals = true;
  bool Reverse = false;  // "!": leading blanks trimmed, text aligned right
  QChar Blank = QLatin1Char('_');
  QString QtCase;        // case switches in front of the next position
};

// Splits "mask;save;blank" into positions and options. "!99/00;1;_" gives five positions, with '/'
// as the one literal, and sets Reverse, SaveLiterals and '_' as the blank. Both fields after the
// mask may be left out: the literals are then saved and the blank is '_'.
TParsedMask ParseMask(std::string_view EditMask) {
  const QString mask = ToQString(EditMask);
  TParsedMask parsed;
  int i = 0;
  auto add = [&](bool literal, QChar c, const QString& qt) {
    // Case switches take up no position of their own. They are collected in QtCase and put in
    // front of the next position's widget mask, which keeps Positions in step with the characters
    // shown.
    parsed.Positions.push_back({literal, c, parsed.QtCase + qt});
    parsed.QtCase.clear();
  };
  for (; i < mask.size() && mask[i] != QLatin1Char(';'); ++i) {
    const QChar c = mask[i];
    // A character outside Latin-1 becomes 0 here, matches none of the mask characters and ends up
    // as a literal.
    const char a = c.toLatin1();
    if (a == '\\' && i + 1 < mask.size()) {
      // The escaped character is consumed at once, so "\;" is a literal semicolon and doesn't end
      // the mask, and "\0" is a literal zero and not a digit position.
      ++i;
      add(true, mask[i], QStringLiteral("\\") + mask[i]);
      continue;
    }
    if (a == '!') {
      // The mark counts only in front of the first position; further on it is dropped without
      // effect.
      if (parsed.Positions.empty()) parsed.Reverse = true;
      continue;
    }
    if (a == '<' && i + 1 < mask.size() && mask[i + 1] == QLatin1Char('>')) {
      ++i;
      // "<>" ends case conversion, which the widget writes as '!'. It has to be tested before the
      // single '<', or it would be read as two switches.
      parsed.QtCase += QLatin1Char('!');
      continue;
    }
    if (a == '>' || a == '<') {
      parsed.QtCase += c;
      continue;
    }
    // The class library's characters and the widget's for the same input.
    static constexpr std::string_view kOurs = "Ll" "Aa" "Cc" "09#";
    // The two strings run in parallel, so an entry's place in one is its place in the other. The
    // digits cross over: '0', a required digit, is the widget's '9', and '9', an optional one, is
    // the widget's '0'.
    static constexpr std::string_view kQts = "Aa" "Nn" "Xx" "90#";
    const std::size_t k = a == 0 ? std::string_view::npos : kOurs.find(a);
    if (k != std::string_view::npos) {
      add(false, c, QString(QLatin1Char(kQts[k])));
      continue;
    }
    // An unescaped '_' in the mask stands for a space.
    const QChar literal = a == '_' ? QLatin1Char(' ') : c;
    // Characters the widget reads as mask characters are escaped.
    static const QString kQtSpecial = QStringLiteral("AaNnXx90Dd#HhBb><!\\[]{}");
    add(true, literal, kQtSpecial.contains(literal) ? QStringLiteral("\\") + literal : QString(literal));
  }
  if (i < mask.size()) {
    const int second = mask.indexOf(QLatin1Char(';'), i + 1);
    // Without a second semicolon the field runs to the end of the mask. Only an exact "0" turns
    // SaveLiterals off; an empty field leaves it on.
    const QString save = mask.mid(i + 1, second < 0 ? -1 : second - i - 1);
    parsed.SaveLiterals = save != QStringLiteral("0");
    if (second >= 0 && second + 1 < mask.size()) parsed.Blank = mask[second + 1];
  }
  return parsed;
}

bool IsMasked(const TParsedMask& Mask) { return !Mask.Positions.empty(); }

int MaskedPositions(const TParsedMask& Mask) {
  return static_cast<int>(std::count_if(Mask.Positions.begin(), Mask.Positions.end(),
                                        [](const TMaskPosition& p) { return !p.Literal; }));
}

// The literals around Value, which fills the positions from the left (from
// the right with "!"); positions left over get Empty.
QString FillPositions(const TParsedMask& Mask, const QString& Value, QChar Empty) {
  // With "!99/99" there are four open positions, so the value "123" leaves one to skip and comes
  // out as " 1/23"; without the "!" it is "12/3 ". Characters beyond the open positions are
  // dropped.
  const int open = MaskedPositions(Mask);
  // Right alignment: the first positions stay empty.
  int skip = Mask.Reverse ? std::max(0, open - static_cast<int>(Value.size())) : 0;
  int next = 0;
  QString result;
  for (const TMaskPosition& p : Mask.Positions) {
    if (p.Literal) {
      result += p.Char;
    } else if (skip > 0) {
      --skip;
      result += Empty;
    } else {
      result += next < Value.size() ? Value[next++] : Empty;
    }
  }
  return result;
}

}  // namespace

std::string ufQtInputMask(std::string_view EditMask) {
  const TParsedMask mask = ParseMask(EditMask);
  // A mask without positions, such as a lone "!", counts as no mask. The three public mask
  // functions share this test, so they agree on when text passes through unchanged.
  if (!IsMasked(mask)) return {};
  QString qt;
  for (const TMaskPosition& p : mask.Positions) qt += p.QtMask;
  // The blank goes along as the widget's own blank character, because ufMaskedText later
  // recognises unfilled positions by it. "99/00;1;_" becomes "00/99;_".
  return FromQString(qt + QLatin1Char(';') + mask.Blank);
}

// Turns what the widget shows into the program's text. For "99/99;1;_" a shown "12/3_" is picked
// apart to "123_", trimmed to "123" and set back among the literals as "12/3 "; with a save field
// of "0" the result is "123".
std::string ufMaskedText(std::string_view EditMask, std::string_view EditText) {
  const TParsedMask mask = ParseMask(EditMask);
  if (!IsMasked(mask)) return std::string(EditText);
  const QString shown = ToQString(EditText);
  QString value;
  for (std::size_t i = 0; i < mask.Positions.size(); ++i) {
    if (mask.Positions[i].Literal) continue;
    // Position i of the mask is character i of the shown text, so EditText must still contain its
    // blanks. Text that is too short is filled up with blanks.
    value += static_cast<qsizetype>(i) < shown.size() ? shown[static_cast<qsizetype>(i)] : mask.Blank;
  }
  if (mask.Reverse) {
    qsizetype lead = 0;
    while (lead < value.size() && value[lead] == mask.Blank) ++lead;
    // With "!" the unused positions are in front, so blanks are trimmed there and trailing ones
    // are kept.
    value.remove(0, lead);
  } else {
    while (!value.isEmpty() && value.back() == mask.Blank) value.chop(1);
  }
  // Blanks left between typed characters become spaces. This comes before FillPositions adds the
  // literals, so a literal that happens to equal the blank character is left as it is.
  value.replace(mask.Blank, QLatin1Char(' '));
  return FromQString(mask.SaveLiterals ? FillPositions(mask, value, QLatin1Char(' ')) : value);
}

// The way back from ufMaskedText: makes the full text to show, with a blank in each open position
// that has no character. With SaveLiterals off, "123" under "99/99" becomes "12/3_".
std::string ufMaskedEditText(std::string_view EditMask, std::string_view Text) {
  const TParsedMask mask = ParseMask(EditMask);
  if (!IsMasked(mask)) return std::string(Text);
  QString value = ToQString(Text);
  value.replace(QLatin1Char(' '), mask.Blank);
  if (!mask.SaveLiterals) return FromQString(FillPositions(mask, value, mask.Blank));
  // The text holds the literals: each one in its place is passed over, a
  // missing one is put in.
  QString result;
  qsizetype next = 0;
  for (const TMaskPosition& p : mask.Positions) {
    if (p.Literal) {
      result += p.Char;
      // Both "12/34" and "1234" give "12/34" under "99/99", because the '/' is stepped over only
      // if the text has it. Spaces in the value were turned into blanks above, so a space literal
      // has to be compared with the blank.
      if (next < value.size() && value[next] == (p.Char == QLatin1Char(' ') ? mask.Blank : p.Char)) ++next;
    } else {
      result += next < value.size() ? value[next++] : mask.Blank;
    }
  }
  return FromQString(result);
}

// --- TEdit ---

TEdit::TEdit(TComponent* AOwner) : TWinControlT<QLineEdit>(AOwner) {
  // textChanged also fires when code sets the text, while textEdited fires only for the user's
  // typing, so a SetCaption doesn't set modified_.
  connect(this, &QLineEdit::textChanged, this, [this] { TextChanged(); });
  connect(this, &QLineEdit::textEdited, this, [this] { modified_ = true; });
}

std::string TEdit::Caption() const {
  if (!editMask_.empty()) return ufMaskedText(editMask_, EditText());
  return FromQString(text());
}

void TEdit::SetCaption(const std::string& value) {
  if (!editMask_.empty()) {
    // The comparison is with displayText, because a masked widget's text() leaves out the blanks
    // and would differ from the filled-in string while positions are open.
    const QString shown = ToQString(ufMaskedEditText(editMask_, value));
    if (shown != displayText()) setText(shown);
    return;
  }
  // Setting the same text again would move the caret.
  const QString text = ToQString(value);
  if (text != this->text()) setText(text);
}

void TEdit::SetEditMask(const std::string& value) {
  // The text has to be read while the old mask still applies, since Caption uses editMask_ to tell
  // literals and blanks from typed characters. It is then fitted into the new mask at the end.
  const std::string text = Caption();
  editMask_ = value;
  setInputMask(ToQString(ufQtInputMask(value)));
  // A mask that yields no positions is forgotten, so that the other methods, which test editMask_,
  // treat the edit as a plain one.
  if (inputMask().isEmpty()) editMask_.clear();
  SetCaption(text);
}

std::string TEdit::EditText() const {
  // The widget's own text() drops the blanks; what it shows keeps them.
  return FromQString(inputMask().isEmpty() ? text() : displayText());
}

void TEdit::SetReadOnly(bool value) {
  readOnly_ = value;
  setReadOnly(value);
}

void TEdit::SetPasswordChar(char value) {
  passwordChar_ = value;
  setEchoMode(value != 0 ? QLineEdit::Password : QLineEdit::Normal);
}

void TEdit::SetCharCase(TEditCharCase value) {
  charCase_ = value;
  // Applies the new case rule to the text already in the edit, not just to later typing.
  TextChanged();
}

int TEdit::SelStart() const {
  // Positions and lengths of a selection count Qt's UTF-16 units, whereas maxLength_ counts
  // code-page bytes; the two differ as soon as a character takes more than one byte.
  return hasSelectedText() ? selectionStart() : cursorPosition();
}
void TEdit::SetSelStart(int value) {
  setCursorPosition(value);
}
int TEdit::SelLength() const {
  return static_cast<int>(selectedText().size());
}
void TEdit::SetSelLength(int value) {
  // The selection starts at the current SelStart, so a caller sets SelStart first and SelLength
  // second. The other way round, moving the cursor drops the selection.
  setSelection(SelStart(), value);
}
std::string TEdit::SelText() const {
  return FromQString(selectedText());
}

void TEdit::TextChanged() {
  // The setText further down raises textChanged again while this method is still running. The flag
  // ends that inner call at once, so one edit gives one Change.
  if (adjusting_) return;
  // A mask fixes the length and the case itself.
  if (!editMask_.empty()) {
    RunGuarded(this, [this] { Change(); });
    return;
  }
  // Case and length rules apply to the code-page bytes.
  std::string value = Caption();
  std::string adjusted = value;
  // Case comes before length, so the limit is measured on the bytes that will really be stored.
  if (charCase_ == ecUpperCase) adjusted = UpperCaseText(adjusted);
  if (charCase_ == ecLowerCase) adjusted = LowerCaseText(adjusted);
  if (maxLength_ > 0 && adjusted.size() > static_cast<size_t>(maxLength_)) {
    adjusted = CutToBytes(adjusted, static_cast<size_t>(maxLength_));
  }
  if (adjusted != value) {
    // setText moves the caret to the end, which would throw the user out of the middle of the
    // text. The old place is put back, held to the new length in case the text was cut.
    const int pos = cursorPosition();
    adjusting_ = true;
    setText(ToQString(adjusted));
    setCursorPosition(std::min(pos, static_cast<int>(text().size())));
    adjusting_ = false;
  }
  RunGuarded(this, [this] { Change(); });
}

void TEdit::Change() {
  if (OnChange) OnChange(this);
}

void TEdit::DoEnter() {
  // The text is selected before the base class acts, so whatever that runs already finds the
  // selection in place.
  if (autoSelect_) selectAll();
  TControl::DoEnter();
}

// --- TMemo ---

class MemoLines : public TItemList {
 public:
  // The adapter keeps no lines. Every call splits the memo's caption anew, and a change writes the
  // whole text back, so reading n lines through Strings in a loop splits the text n times.
  explicit MemoLines(TMemo* memo) : memo_(memo) {}
  int Count() const override { return static_cast<int>(Lines().size()); }
  std::string Strings(int index) const override { return Lines().at(index); }
  void Put(int index, const std::string& value) override {
    auto lines = Lines();
    lines.at(index) = value;
    Set(lines);
  }
  void Insert(int index, const std::string& value) override {
    auto lines = Lines();
    // An index outside the list is moved to the nearer end, whereas Strings and Put throw for one,
    // through at().
    index = std::clamp(index, 0, static_cast<int>(lines.size()));
    lines.insert(lines.begin() + index, value);
    Set(lines);
  }
  void Delete(int index) override {
    auto lines = Lines();
    lines.erase(lines.begin() + index);
    Set(lines);
  }
  void Clear() override { memo_->SetCaption(""); }

 private:
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    const std::string text = memo_->Caption();
    if (text.empty()) return lines;
    size_t start = 0;
    while (start <= text.size()) {
      size_t end = text.find("\r\n", start);
      if (end == std::string::npos) {
        // A line break at the end closes the last line and doesn't open another: "a\r\nb\r\n" is
        // two lines. Breaks in the middle do count, so "a\r\n\r\nb" has an empty second line.
        if (start < text.size()) lines.push_back(text.substr(start));
        break;
      }
      lines.push_back(text.substr(start, end - start));
      start = end + 2;
    }
    return lines;
  }
  void Set(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) text += "\r\n";
      text += lines[i];
    }
    // Goes through SetCaption, so a change made to the lines is reported through OnChange like any
    // other change of the text.
    memo_->SetCaption(text);
  }
  TMemo* memo_;
};

TMemo::TMemo(TComponent* AOwner)
    : TWinControlT<QPlainTextEdit>(AOwner), lines_(std::make_unique<MemoLines>(this)) {
  // In a scrolling widget the mouse events go to the viewport and not to the widget itself, so the
  // viewport has to be watched as well.
  WatchSubWidget(viewport());
  // Tab moves on to the next control instead of putting a tab character into the text.
  setTabChangesFocus(true);
  connect(this, &QPlainTextEdit::textChanged, this,
          [this] { RunGuarded(this, [this] { Change(); }); });
}

TMemo::~TMemo() = default;

std::string TMemo::Caption() const {
  std::string text = FromQString(toPlainText());
  std::string out;
  for (char c : text) {
    // The widget separates lines with "\n" alone, while the program's text uses "\r\n". SetCaption
    // takes the '\r' out again, so text with "\r\n" breaks comes back unchanged.
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

void TMemo::SetCaption(const std::string& value) {
  std::string text;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\r' && i + 1 < value.size() && value[i + 1] == '\n') continue;
    text += value[i];
  }
  const QString shown = ToQString(text);
  // setPlainText resets the caret and the undo history, so it is skipped when the text is already
  // the same.
  if (shown != toPlainText()) setPlainText(shown);
}

void TMemo::SetReadOnly(bool value) {
  readOnly_ = value;
  setReadOnly(value);
}

void TMemo::SetWordWrap(bool value) {
  setLineWrapMode(value ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TMemo::Change() {
  if (OnChange) OnChange(this);
}

// --- TButton, TBitBtn, TSpeedButton ---

TButton::TButton(TComponent* AOwner) : TWinControlT<QPushButton>(AOwner) {
  // In a dialog Qt makes push buttons auto-default, so the one with the focus would take over
  // Enter. With this off, SetDefault alone decides which button is the default.
  setAutoDefault(false);
  connect(this, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { Click(); }); });
}

std::string TButton::Caption() const {
  return FromQString(text());
}
void TButton::SetCaption(const std::string& value) {
  setText(MnemonicText(value));
}

void TButton::SetDefault(bool value) {
  default_ = value;
  setDefault(value);
}

void TButton::Click() {
  // The form gets its modal result before the base Click, so code run from there finds it already
  // set. A button with mrNone leaves the form's result alone.
  if (modalResult_ != mrNone) {
    if (TForm* form = ParentForm()) form->SetModalResult(modalResult_);
  }
  TControl::Click();
}

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner) {}

void TBitBtn::SetKind(TBitBtnKind value) {
  struct KindInfo {
    const char* caption;
    TModalResult result;
  };
  // Indexed by the kind's value, so the rows must stay in the order of TBitBtnKind. The close
  // button has no modal result because Click closes its form directly.
  static const KindInfo kKinds[] = {{"", mrNone},          {"OK", mrOk},       {"Cancel", mrCancel},
                                    {"&Help", mrNone},     {"&Yes", mrYes},    {"&No", mrNo},
                                    {"&Close", mrNone},    {"Abort", mrAbort}, {"&Retry", mrRetry},
                                    {"&Ignore", mrIgnore}, {"&All", mrAll}};
  kind_ = value;
  // A custom button keeps the caption and modal result it has; the empty first row is there only
  // to keep the index in step.
  if (value == bkCustom) return;
  SetCaption(kKinds[value].caption);
  SetModalResult(kKinds[value].result);
  if (value == bkOK || value == bkYes) SetDefault(true);
  if (value == bkCancel || value == bkNo) SetCancel(true);
}

void TBitBtn::LoadGlyph(const std::string& FileName) {
  setIcon(QIcon(ToQString(FileName)));
}

void TBitBtn::Click() {
  // A close button closes its form.
  TButton::Click();
  if (kind_ == bkClose) {
    if (TForm* form = ParentForm()) form->Close();
  }
}

TSpeedButton::TSpeedButton(TComponent* AOwner) : TWinControlT<QToolButton>(AOwner) {
  setFocusPolicy(Qt::NoFocus);
  setAutoRaise(true);
  setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  connect(this, &QToolButton::clicked, this, [this] { RunGuarded(this, [this] { Click(); }); });
}

std::string TSpeedButton::Caption() const {
  return FromQString(text());
}
void TSpeedButton::SetCaption(const std::string& value) {
  setText(MnemonicText(value));
}

void TSpeedButton::SetDown(bool value) {
  // Buttons with the same non-zero group index on the same parent exclude each other. Index 0
  // means no group, and putting a button up never touches the others.
  if (value && groupIndex_ != 0 && Parent() != nullptr) {
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
      auto* other = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
      if (other != nullptr && other != this && other->groupIndex_ == groupIndex_) {
        // The neighbour's field and look are changed directly, and no Click runs for it: only the
        // button that was pressed reports.
        other->down_ = false;
        other->setDown(false);
      }
    }
  }
  down_ = value;
  setDown(value);
}

void TSpeedButton::SetLayout(TButtonLayout value) {
  layout_ = value;
  // Qt can put the icon above the text or beside it, so the two vertical layouts share one style
  // and the horizontal ones the other.
  setToolButtonStyle(value == blGlyphTop || value == blGlyphBottom ? Qt::ToolButtonTextUnderIcon
                                                                   : Qt::ToolButtonTextBesideIcon);
}

void TSpeedButton::LoadGlyph(const std::string& FileName) {
  setIcon(QIcon(ToQString(FileName)));
}

void TSpeedButton::Click() {
  // The group's state is settled before the base Click, so code run from there sees the new one. A
  // button that is already down is put up only with allowAllUp_; otherwise the group always keeps
  // one down.
  if (groupIndex_ != 0) {
    if (!down_) {
      SetDown(true);
    } else if (allowAllUp_) {
      SetDown(false);
    }
  }
  TControl::Click();
}

// --- TCheckBox, TRadioButton ---

TCheckBox::TCheckBox(TComponent* AOwner) : TWinControlT<QCheckBox>(AOwner) {
  // stateChanged comes from code as well as from the user, so a SetState that really changes the
  // state also runs Click.
  connect(this, &QCheckBox::stateChanged, this,
          [this] { RunGuarded(this, [this] { StateChanged(); }); });
}

std::string TCheckBox::Caption() const {
  return FromQString(text());
}
void TCheckBox::SetCaption(const std::string& value) {
  setText(MnemonicText(value));
}

TCheckBoxState TCheckBox::State() const {
  switch (checkState()) {
    case Qt::Checked:
      return cbChecked;
    case Qt::PartiallyChecked:
      return cbGrayed;
    default:
      return cbUnchecked;
  }
}

void TCheckBox::SetState(TCheckBoxState value) {
  if (value == cbGrayed) setTristate(true);
  setCheckState(value == cbChecked  ? Qt::Checked
                : value == cbGrayed ? Qt::PartiallyChecked
                                    : Qt::Unchecked);
}

void TCheckBox::StateChanged() {
  Click();
}

void TCheckBox::SetAllowGrayed(bool value) {
  allowGrayed_ = value;
  // A box that is gray at the moment stays tristate when the option is turned off, so that it can
  // go on showing its third state. nextCheckState is what keeps the user from reaching gray again.
  setTristate(value || State() == cbGrayed);
}

void TCheckBox::nextCheckState() {
  // Qt calls this for a click by the user, before the state changes. The answer starts as false,
  // so the box stays as it is if CanToggle doesn't get as far as giving one.
  bool allowed = false;
  RunGuarded(this, [&] { allowed = CanToggle(); });
  if (!allowed) return;
  // Grayed only comes round when AllowGrayed is on.
  const TCheckBoxState next = State() == cbUnchecked                  ? cbChecked
                              : State() == cbChecked && AllowGrayed() ? cbGrayed
                                                                      : cbUnchecked;
  SetState(next);
}

TRadioButton::TRadioButton(TComponent* AOwner) : TWinControlT<QRadioButton>(AOwner) {
  connect(this, &QRadioButton::toggled, this, [this](bool on) {
    // Choosing a button also toggles the one that loses its check. Reacting to "on" alone gives
    // one Click per choice.
    if (on) RunGuarded(this, [this] { Click(); });
  });
}

std::string TRadioButton::Caption() const {
  return FromQString(text());
}
void TRadioButton::SetCaption(const std::string& value) {
  setText(MnemonicText(value));
}

// --- TRadioGroup ---

class RadioGroupItems : public TItemList {
 public:
  // Works directly on the group's texts_. Each change ends in Rebuild, which makes all the buttons
  // anew, so a QRadioButton pointer taken from Button() doesn't outlive a change to the items.
  explicit RadioGroupItems(TRadioGroup* group) : group_(group) {}
  int Count() const override { return static_cast<int>(group_->texts_.size()); }
  std::string Strings(int index) const override { return group_->texts_.at(index); }
  void Put(int index, const std::string& value) override {
    group_->texts_.at(index) = value;
    group_->Rebuild();
  }
  void Insert(int index, const std::string& value) override {
    index = std::clamp(index, 0, Count());
    group_->texts_.insert(group_->texts_.begin() + index, value);
    group_->Rebuild();
  }
  void Delete(int index) override {
    group_->texts_.erase(group_->texts_.begin() + index);
    group_->Rebuild();
  }
  void Clear() override {
    group_->texts_.clear();
    group_->Rebuild();
  }

 private:
  TRadioGroup* group_;
};

TRadioGroup::TRadioGroup(TComponent* AOwner)
    : TWinControlT<QGroupBox>(AOwner),
      items_(std::make_unique<RadioGroupItems>(this)),
      group_(new QButtonGroup(this)),
      layout_(new QGridLayout(this)) {
  // As the class library lays a radio group out: the buttons share the room
  // below the caption evenly, with no margins of their own, so a group as
  // high as its form made it shows every button.
  layout_->setContentsMargins(6, 0, 6, 0);
  layout_->setHorizontalSpacing(8);
  layout_->setVerticalSpacing(0);
  group_->setExclusive(true);
  connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
    RunGuarded(this, [&] {
      // idClicked is sent for clicks and not for setChecked, and by then Qt has already moved the
      // check. A refused change therefore has to be undone here, while itemIndex_ still holds the
      // old choice.
      if (!CanModify()) {
        // Put the check back where it was.
        if (itemIndex_ >= 0) {
          buttons_[itemIndex_]->setChecked(true);
        } else {
          // An exclusive group won't let its checked button be unchecked, so the rule is lifted
          // for that one step and then set again.
          group_->setExclusive(false);
          buttons_[id]->setChecked(false);
          group_->setExclusive(true);
        }
        return;
      }
      SetItemIndex(id);
    });
  });
}

TRadioGroup::~TRadioGroup() = default;

std::string TRadioGroup::Caption() const {
  return FromQString(title());
}
void TRadioGroup::SetCaption(const std::string& value) {
  setTitle(MnemonicText(value));
}

void TRadioGroup::SetColumns(int value) {
  columns_ = std::max(1, value);
  Rebuild();
}

QRadioButton* TRadioGroup::Button(int index) const {
  return index >= 0 && index < static_cast<int>(buttons_.size()) ? buttons_[index] : nullptr;
}

void TRadioGroup::Rebuild() {
  for (QRadioButton* b : buttons_) {
    group_->removeButton(b);
    delete b;
  }
  buttons_.clear();
  const int count = static_cast<int>(texts_.size());
  // Rounded up and filled column by column: five items in two columns need (5 + 1) / 2 = 3 rows,
  // and item 3 goes to row 0 of column 1.
  const int rows = (count + columns_ - 1) / columns_;
  for (int i = 0; i < count; ++i) {
    auto* button = new QRadioButton(MnemonicText(texts_[i]), this);
    // Rows split the height even when it is short of the buttons' own.
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    WatchSubWidget(button);
    // The button's id is its index in texts_, which is what lets the idClicked handler pass the id
    // straight to SetItemIndex.
    group_->addButton(button, i);
    layout_->addWidget(button, rows > 0 ? i % rows : 0, rows > 0 ? i / rows : 0);
    buttons_.push_back(button);
  }
  // Columns as wide and rows as high as each other.
  for (int c = 0; c < layout_->columnCount(); ++c) layout_->setColumnStretch(c, c < columns_ ? 1 : 0);
  // A grid layout keeps its rows and columns after their buttons are gone. Those beyond the
  // present count get stretch 0, or they would go on taking a share of the room.
  for (int r = 0; r < layout_->rowCount(); ++r) layout_->setRowStretch(r, r < rows ? 1 : 0);
  // The choice is held as an index and outlives the old buttons; if that index no longer exists,
  // nothing is chosen. Setting the check here sends no idClicked, so a rebuild doesn't run Click.
  if (itemIndex_ >= count) itemIndex_ = -1;
  if (itemIndex_ >= 0) buttons_[itemIndex_]->setChecked(true);
}

void TRadioGroup::SetItemIndex(int value) {
  // An index out of range means no choice. Asking for the current choice again does nothing, so
  // Click runs only on a real change, whether it comes from code or from the user.
  if (value < -1 || value >= static_cast<int>(buttons_.size())) value = -1;
  if (value == itemIndex_) return;
  itemIndex_ = value;
  if (value >= 0) {
    buttons_[value]->setChecked(true);
  } else if (QAbstractButton* checked = group_->checkedButton()) {
    // With -1 the checked button must go off without another coming on, which an exclusive group
    // allows only while the rule is lifted.
    group_->setExclusive(false);
    checked->setChecked(false);
    group_->setExclusive(true);
  }
  Click();
}

// --- TComboBox ---

class ComboItems : public TItemList {
 public:
  explicit ComboItems(TComboBox* combo) : combo_(combo) {}
  int Count() const override { return combo_->count(); }
  std::string Strings(int index) const override {
    if (index < 0 || index >= Count())
      throw Exception("List index out of bounds (" + IntToStr(index) + ")");
    return FromQString(combo_->itemText(index));
  }
  void Put(int index, const std::string& value) override {
    combo_->setItemText(index, ToQString(value));
  }
  void Insert(int index, const std::string& value) override {
    // The first item put into an empty combo box becomes the current one and would overwrite what
    // the edit field shows, so the text is saved and put back.
    const QString text = combo_->currentText();
    combo_->insertItem(index, ToQString(value));
    if (combo_->isEditable()) combo_->setEditText(text);
  }
  int Add(const std::string& value) override {
    // Sorting applies to Add alone; Insert puts the value exactly where it is told to, even in a
    // sorted list.
    const int index = combo_->sorted_ ? SortedPosition(*this, value) : Count();
    Insert(index, value);
    return index;
  }
  void Delete(int index) override { combo_->removeItem(index); }
  void Clear() override {
    // Clearing the items empties the edit field too. Through the item list only the items should
    // go, so the text is put back; TComboBox::Clear is the call that empties both.
    const QString text = combo_->currentText();
    combo_->clear();
    if (combo_->isEditable()) combo_->setEditText(text);
  }

 private:
  TComboBox* combo_;
};

TComboBox::TComboBox(TComponent* AOwner)
    : TWinControlT<QComboBox>(AOwner), items_(std::make_unique<ComboItems>(this)) {
  SetStyle(csDropDown);
  setInsertPolicy(QComboBox::NoInsert);
  // activated is sent when the user picks an item and not when code sets the index, so
  // SetItemIndex runs neither Click nor Change.
  connect(this, QOverload<int>::of(&QComboBox::activated), this,
          [this](int index) { RunGuarded(this, [&] { Select(index); }); });
}

TComboBox::~TComboBox() = default;

std::string TComboBox::Caption() const {
  return FromQString(currentText());
}

void TComboBox::SetCaption(const std::string& value) {
  if (isEditable()) {
    const QString text = ToQString(value);
    if (text != currentText()) setEditText(text);
  } else {
    // The whole text has to match, without regard to case. If no item does, findText gives -1 and
    // the box is left with nothing chosen.
    setCurrentIndex(findText(ToQString(value), Qt::MatchFixedString));
  }
}

void TComboBox::SetStyle(TComboBoxStyle value) {
  style_ = value;
  const bool editable = value != csDropDownList;
  // An edit field that already exists has been watched and connected before; doing it again would
  // run Change twice for each key. Qt makes a new field whenever the box becomes editable, so the
  // hooks are set again then.
  if (editable == isEditable() && lineEdit() != nullptr) return;
  setEditable(editable);
  if (editable) {
    WatchSubWidget(lineEdit());
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
      if (maxLength_ > 0) {
        const std::string text = Caption();
        if (text.size() > static_cast<size_t>(maxLength_)) {
          // setEditText doesn't send textEdited, so the cut can't call this lambda again. It comes
          // before Change, so a handler sees text within the limit, which is counted in bytes.
          setEditText(ToQString(CutToBytes(text, static_cast<size_t>(maxLength_))));
        }
      }
      RunGuarded(this, [this] { Change(); });
    });
  }
}

void TComboBox::SetItemIndex(int value) {
  setCurrentIndex(value < count() ? value : -1);
}

void TComboBox::SetSorted(bool value) {
  sorted_ = value;
  // Turning sorting off leaves the items in the order they have.
  if (!value) return;
  auto items = items_->ToVector();
  std::stable_sort(items.begin(), items.end(), [](const std::string& a, const std::string& b) {
    return CompareText(a, b) < 0;
  });
  // clear() takes the current text with it. SetCaption puts it back, and in a list-only box finds
  // the same item at its new place.
  const std::string text = Caption();
  clear();
  for (const auto& s : items) addItem(ToQString(s));
  SetCaption(text);
}

void TComboBox::SetDroppedDown(bool value) {
  if (value) {
    showPopup();
  } else {
    hidePopup();
  }
}

int TComboBox::SelStart() const {
  // A list-only box has no edit field, so the selection reads as 0 and the setters do nothing.
  if (lineEdit() == nullptr) return 0;
  return lineEdit()->hasSelectedText() ? lineEdit()->selectionStart()
                                       : lineEdit()->cursorPosition();
}

void TComboBox::SetSelStart(int value) {
  if (lineEdit() != nullptr) lineEdit()->setCursorPosition(value);
}

int TComboBox::SelLength() const {
  return lineEdit() == nullptr ? 0 : static_cast<int>(lineEdit()->selectedText().size());
}

void TComboBox::SetSelLength(int value) {
  if (lineEdit() != nullptr) lineEdit()->setSelection(SelStart(), value);
}

void TComboBox::SelectAll() {
  if (lineEdit() != nullptr) lineEdit()->selectAll();
}

void TComboBox::Clear() {
  clear();
  if (isEditable()) setEditText(QString());
}

void TComboBox::showPopup() {
  // The handler runs before the list opens, so it can still fill or change the items that are
  // about to be shown.
  RunGuarded(this, [this] {
    if (OnDropDown) OnDropDown(this);
  });
  droppedDown_ = true;
  QComboBox::showPopup();
}

void TComboBox::hidePopup() {
  QComboBox::hidePopup();
  // Qt may call hidePopup on a list that isn't open. The flag gives one OnCloseUp per opening, and
  // is cleared first so that a handler closing the list again doesn't set off a second.
  if (!droppedDown_) return;
  droppedDown_ = false;
  RunGuarded(this, [this] {
    if (OnCloseUp) OnCloseUp(this);
  });
}

void TComboBox::Change() {
  if (OnChange) OnChange(this);
}

void TComboBox::Select(int Index) {
  // Click comes before Change, so OnChange runs after whatever the base Click does.
  Click();
  Change();
}

// --- TListBox ---

class ListItems : public TItemList {
 public:
  explicit ListItems(TListBox* list) : list_(list) {}
  int Count() const override { return list_->count(); }
  std::string Strings(int index) const override {
    QListWidgetItem* item = list_->item(index);
    if (item == nullptr) throw Exception("List index out of bounds (" + IntToStr(index) + ")");
    return FromQString(item->text());
  }
  void Put(int index, const std::string& value) override {
    if (QListWidgetItem* item = list_->item(index)) item->setText(ToQString(value));
  }
  void Insert(int index, const std::string& value) override {
    list_->insertItem(index, ToQString(value));
  }
  int Add(const std::string& value) override {
    const int index = list_->sorted_ ? SortedPosition(*this, value) : Count();
    Insert(index, value);
    return index;
  }
  // takeItem hands the item over to the caller, so it has to be deleted here. For an index without
  // an item it gives null, and deleting that does nothing.
  void Delete(int index) override { delete list_->takeItem(index); }
  void Clear() override { list_->clear(); }

 private:
  TListBox* list_;
};

TListBox::TListBox(TComponent* AOwner)
    : TWinControlT<QListWidget>(AOwner), items_(std::make_unique<ListItems>(this)) {
  WatchSubWidget(viewport());
}

TListBox::~TListBox() = default;

void TListBox::SetItemIndex(int value) {
  setCurrentRow(value);
}

void TListBox::SetMultiSelect(bool value) {
  setSelectionMode(value ? QAbstractItemView::ExtendedSelection
                         : QAbstractItemView::SingleSelection);
}

bool TListBox::Selected(int index) const {
  QListWidgetItem* it = item(index);
  return it != nullptr && it->isSelected();
}

void TListBox::SetSelected(int index, bool value) {
  // An index without an item is ignored here and reads as not selected in Selected, whereas
  // Strings throws for one.
  if (QListWidgetItem* it = item(index)) it->setSelected(value);
}

int TListBox::SelCount() const {
  return static_cast<int>(selectedItems().size());
}

void TListBox::SetSorted(bool value) {
  sorted_ = value;
  if (value) sortItems();
}

// --- TPanel, TGroupBox, TBevel ---

TPanel::TPanel(TComponent* AOwner) : TWinControlT<QFrame>(AOwner) {
  ApplyFrame();
}

void TPanel::SetCaption(const std::string& value) {
  caption_ = value;
  update();
}

void TPanel::SetBevelOuter(TBevelCut value) {
  bevelOuter_ = value;
  ApplyFrame();
}

void TPanel::SetBevelInner(TBevelCut value) {
  bevelInner_ = value;
  ApplyFrame();
}

void TPanel::SetAlignment(TAlignment value) {
  alignment_ = value;
  update();
}

void TPanel::ApplyFrame() {
  // The widget draws a single frame, so the outer bevel wins and the inner one shows only if the
  // outer is bvNone. A raised inner bevel inside a lowered outer one is drawn as lowered.
  const TBevelCut cut = bevelOuter_ != bvNone ? bevelOuter_ : bevelInner_;
  if (cut == bvNone) {
    setFrameStyle(QFrame::NoFrame);
  } else {
    setFrameStyle(QFrame::Panel | (cut == bvRaised ? QFrame::Raised : QFrame::Sunken));
  }
  setLineWidth(1);
}

void TPanel::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  if (caption_.empty()) return;
  QPainter painter(this);
  // Drawn after the frame and two pixels in from either side, so text aligned left or right
  // doesn't touch the border.
  painter.drawText(contentsRect().adjusted(2, 0, -2, 0), ToQtAlignment(alignment_),
                   LabelText(caption_));
}

TGroupBox::TGroupBox(TComponent* AOwner) : TWinControlT<QGroupBox>(AOwner) {}
std::string TGroupBox::Caption() const {
  return FromQString(title());
}
void TGroupBox::SetCaption(const std::string& value) {
  setTitle(MnemonicText(value));
}

TBevel::TBevel(TComponent* AOwner) : TWinControlT<QFrame>(AOwner) {
  setFocusPolicy(Qt::NoFocus);
  // Mouse events pass through to whatever lies beneath, so a bevel drawn around controls doesn't
  // block clicks on them.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TBevel::SetShape(TBevelShape value) {
  shape_ = value;
  update();
}

void TBevel::SetStyle(TBevelStyle value) {
  style_ = value;
  update();
}

void TBevel::paintEvent(QPaintEvent*) {
  if (shape_ == bsSpacer) return;
  QPainter painter(this);
  const QColor dark = palette().color(QPalette::Dark);
  const QColor light = palette().color(QPalette::Light);
  // Light is taken to fall from the top left: a dark line there makes the shape look sunken and a
  // light one makes it look raised. Swapping the two colours is all that the style does.
  const QColor first = style_ == bsLowered ? dark : light;
  const QColor second = style_ == bsLowered ? light : dark;
  const QRect r = rect().adjusted(0, 0, -1, -1);
  auto line = [&](QPoint a, QPoint b, const QColor& c) {
    painter.setPen(c);
    painter.drawLine(a, b);
  };
  switch (shape_) {
    case bsBox:
      line(r.topLeft(), r.topRight(), first);
      line(r.topLeft(), r.bottomLeft(), first);
      line(r.bottomLeft(), r.bottomRight(), second);
      line(r.topRight(), r.bottomRight(), second);
      break;
    case bsFrame:
      painter.setPen(first);
      // drawRect covers one pixel more than the rectangle's width and height. In a 10 by 10 bevel
      // this frame runs from pixel 0 to 8 and the second from 1 to 9, so the pair looks like a
      // groove and stays inside the widget.
      painter.drawRect(r.adjusted(0, 0, -1, -1));
      painter.setPen(second);
      painter.drawRect(r.adjusted(1, 1, 0, 0));
      break;
    case bsTopLine:
      // The line shapes are two lines side by side, one in each colour, with the first colour
      // always above or to the left.
      line(r.topLeft(), r.topRight(), first);
      line(r.topLeft() + QPoint(0, 1), r.topRight() + QPoint(0, 1), second);
      break;
    case bsBottomLine:
      line(r.bottomLeft() - QPoint(0, 1), r.bottomRight() - QPoint(0, 1), first);
      line(r.bottomLeft(), r.bottomRight(), second);
      break;
    case bsLeftLine:
      line(r.topLeft(), r.bottomLeft(), first);
      line(r.topLeft() + QPoint(1, 0), r.bottomLeft() + QPoint(1, 0), second);
      break;
    case bsRightLine:
      line(r.topRight() - QPoint(1, 0), r.bottomRight() - QPoint(1, 0), first);
      line(r.topRight(), r.bottomRight(), second);
      break;
    default:
      break;
  }
}

// --- TProgressBar, TImage, TTimer ---

TProgressBar::TProgressBar(TComponent* AOwner) : TWinControlT<QProgressBar>(AOwner) {
  setRange(0, 100);
  setValue(0);
  setTextVisible(false);
}

void TProgressBar::SetPosition(int value) {
  // QProgressBar ignores a value outside its range, so the position is clamped to land on the
  // nearer end.
  setValue(std::clamp(value, minimum(), maximum()));
}

void TProgressBar::StepBy(int Delta) {
  int next = value() + Delta;
  // Passing the maximum starts again from the minimum: in the range 0 to 100, a step of 10 from 95
  // gives 0 + 5 - 1 = 4. Landing exactly on 100 stays there, and a step below the minimum is
  // clamped by SetPosition.
  if (next > maximum()) next = minimum() + (next - maximum()) - 1;
  SetPosition(next);
}

TImage::TImage(TComponent* AOwner) : TWinControlT<QLabel>(AOwner) {
  setFocusPolicy(Qt::NoFocus);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

bool TImage::LoadFromFile(const std::string& FileName) {
  QImageReader reader(ToQString(FileName));
  const QImage image = reader.read();
  if (image.isNull()) {
    // A file that can't be read also removes the picture shown before, so after a false result
    // Empty() is true.
    clear();
    return false;
  }
  setPixmap(QPixmap::fromImage(image));
  return true;
}

bool TImage::Empty() const {
  return pixmap().isNull();
}

void TImage::SetCenter(bool value) {
  center_ = value;
  setAlignment(value ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
}

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), timer_(new QTimer()) {
  // The timer is also the context of the connection, so the lambda, which holds this, goes away
  // together with it.
  QObject::connect(timer_, &QTimer::timeout, timer_, [this] {
    RunGuarded(this, [this] {
      if (OnTimer) OnTimer(this);
    });
  });
  Update();
}

TTimer::~TTimer() {
  // The timer was made without a parent, so nothing else deletes it.
  delete timer_;
}

void TTimer::SetEnabled(bool value) {
  enabled_ = value;
  Update();
}

void TTimer::SetInterval(int value) {
  interval_ = value;
  Update();
}

void TTimer::Update() {
  // Any change of interval or state starts the wait from the beginning. An interval of 0 or less
  // keeps the timer stopped, since a QTimer started with 0 would fire on every pass of the event
  // loop.
  timer_->stop();
  if (enabled_ && interval_ > 0) timer_->start(interval_);
}

}  // namespace norvik
