/*
 * Lets the user type a date or pick one from a pop-up calendar, in an edit with its own date value
 * or one bound to a field. The button calls the virtual upShowCalendar, which builds the form,
 * parses the text for a start date, runs the form modally and writes the chosen date back as text.
 * Parsing, the exit test and display all go by dateFormat_, so a change of format affects the
 * three together.
 */
#include "common/forms/date_edit.h"

#include "common/date_helpers.h"
#include "common/date_text.h"
#include "common/program_settings.h"
#include "platform/core/conversions.h"
#include "platform/ui/message_service.h"

namespace norvik {

TRect ufScreenRect(const QWidget* widget) {
  const QPoint topLeft = widget->mapToGlobal(QPoint(0, 0));
  return {topLeft.x(), topLeft.y(), topLeft.x() + widget->width(),
          topLeft.y() + widget->height()};
}

// ---- TDateEditT ------------------------------------------------------------------------

template <class Base>
TDateEditT<Base>::TDateEditT(TComponent* AOwner, const char* glyph)
    : TButtonEditT<Base>(AOwner, glyph), dateFormat_(ProgramSettings().gDateFormat) {
  // UnderLineChanged is virtual and would not reach the derived class from here, so each derived
  // constructor calls it itself.
  upApplyUnderLine(this, true);
  this->button_->OnPress = [this] { upShowCalendar(); };
}

template <class Base>
void TDateEditT<Base>::SetrUnderLine(bool value) {
  underLine_ = value;
  upApplyUnderLine(this, value);
  // The derived class settles the height before the button is placed.
  UnderLineChanged();
  this->PlaceButton();
}

template <class Base>
TfrmDate* TDateEditT<Base>::NewCalendar() {
  auto* form = new TfrmDate(this);
  // The handler runs before the copies below, so calendar lists it sets still reach this form.
  if (OnGetProperty) OnGetProperty(this);
  form->rDateFormat = dateFormat_;
  form->rDayNames = rCalendarDays;
  form->rMonthNames = rCalendarMonths;
  form->rYears = rCalendarYears;
  return form;
}

template <class Base>
TRect TDateEditT<Base>::ScreenRect() const {
  return ufScreenRect(this);
}

template <class Base>
bool TDateEditT<Base>::ReadStartDate(TDateTime& value) const {
  const std::string text = this->Text();
  if (text.empty()) {
    value = Date();
    return true;
  }
  return TryStrToDate(ufFormatToSysDate(text, dateFormat_), value,
                      ProgramSettings().FormatSettings);
}

template <class Base>
void TDateEditT<Base>::RefuseExitUnlessValid() {
  if (ufIsValidDate(this->Text(), dateFormat_)) return;
  this->SelectAll();
  // A disabled edit lets the exit go on even with a bad text.
  if (this->Enabled()) throw EAbort();
}

// The template bodies live here, so a date edit on another base class needs its own line.
template class TDateEditT<TEdit>;
template class TDateEditT<TDBEdit>;

// ---- TcDateEdit ------------------------------------------------------------------------

TcDateEdit::TcDateEdit(TComponent* AOwner) : TDateEditT(AOwner, "CDATEEDIT"), date_(Now()) {
  UnderLineChanged();
}

void TcDateEdit::UnderLineChanged() {
  SetHeight(ufFlatEditHeight(this) - 2);
}

void TcDateEdit::SetrDateFormat(TDateFormat value) {
  if (value == dateFormat_) return;
  dateFormat_ = value;
  // A zero date_ means none: the present moment is then stored and shown.
  upSetDate(date_ != 0 ? date_ : Now());
}

void TcDateEdit::upSetDate(TDateTime Date) {
  date_ = Date;
  SetText(ufDateToText(dateFormat_, Date));
  rDateText = Text();
}

void TcDateEdit::upShowCalendar() {
  TfrmDate* form = NewCalendar();
  TFormFreeGuard release(form);
  const TRect rect = ScreenRect();
  TDateTime start = 0;
  if (!ReadStartDate(start)) {
    ShowMessage("Invalid date format! Display current date...");
    start = Date();
  }
  // date_ takes the start date even if the user then cancels; the text waits for OK.
  date_ = start;
  if (!form->ufExecute(date_, rect)) return;
  SetText(ufDateToText(dateFormat_, date_));
  rDateText = Text();
  // As if the user had left the edit: the test runs and OnExit fires.
  DoExit();
}

void TcDateEdit::DoExit() {
  RefuseExitUnlessValid();
  TEdit::DoExit();
}

void TcDateEdit::paintEvent(QPaintEvent* event) {
  // The native edit is drawn just while focused; the flat painting follows in both cases.
  if (hasFocus()) TEdit::paintEvent(event);
  upPaintFlatEdit(this, ufMaskedText(Text(), PasswordChar()), Font().Color, true);
}

// ---- TDBDateEdit -----------------------------------------------------------------------

TDBDateEdit::TDBDateEdit(TComponent* AOwner) : TDateEditT(AOwner, "DBDATEEDIT") {
  UnderLineChanged();
}

void TDBDateEdit::UnderLineChanged() {
  SetHeight(ufFlatEditHeight(this));
}

void TDBDateEdit::Resized() {
  TDateEditT::Resized();
  rDateText = Text().empty() ? DateToStr(Date(), ProgramSettings().FormatSettings) : Text();
}

void TDBDateEdit::upShowCalendar() {
  TfrmDate* form = NewCalendar();
  TFormFreeGuard release(form);
  const TRect rect = ScreenRect();
  TDateTime date = 0;
  if (!ReadStartDate(date)) {
    ShowMessage("Invalid date format! Please Check current DateFormat...");
    // Unlike TcDateEdit, a text that cannot be parsed opens no calendar and stays as it is.
    return;
  }
  if (!form->ufExecute(date, rect)) return;
  // A field that cannot be edited keeps its text.
  if (!dataLink_.Edit()) return;
  SetText(ufDateToText(dateFormat_, date));
}

void TDBDateEdit::DoExit() {
  RefuseExitUnlessValid();
  TDBEdit::DoExit();
}

void TDBDateEdit::paintEvent(QPaintEvent* event) {
  if (!underLine_ || hasFocus()) TDBEdit::paintEvent(event);
  if (underLine_) upPaintFlatEdit(this, ufMaskedText(Text(), PasswordChar()), Font().Color, true);
}

}  // namespace norvik
