#pragma once

// The date edits: TcDateEdit, a plain edit holding a date value, and
// TDBDateEdit, bound to a date field. Both carry a calendar button that opens
// TfrmDate under the edit, read and write their text in rDateFormat, and keep
// the focus while their text is not a date (the text is then selected).

#include <string>

#include "common/forms/date_form.h"
#include "common/forms/form_free_guard.h"
#include "common/forms/underlined_edit.h"
#include "common/locale.h"

namespace norvik {

using TDateButton = TPopButton;

// What both date edits publish and how they open the calendar.
template <class Base>
class TDateEditT : public TButtonEditT<Base> {
 public:
  TDateEditT(TComponent* AOwner, const char* glyph);

  TDateFormat rDateFormat() const { return dateFormat_; }
  // Scratch text of the last conversion.
  std::string rDateText;
  bool rUnderLine() const { return underLine_; }
  void SetrUnderLine(bool value);
  // Kept for the forms; the button never takes the focus.
  bool rButtonTabStop = false;
  // Comma lists for the calendar; empty: those of rDateFormat.
  std::string rCalendarDays;
  std::string rCalendarMonths;
  std::string rCalendarYears;
  std::string About;
  // Fired just before the calendar opens.
  TNotifyEvent OnGetProperty;

  // What the button runs.
  virtual void upShowCalendar() = 0;

 protected:
  bool ButtonInset() const override { return underLine_; }
  // A calendar for this edit with its format and lists (freed by the caller).
  TfrmDate* NewCalendar();
  // The edit in screen coordinates.
  TRect ScreenRect() const;
  // The date of the text in rDateFormat; today for an empty text; false
  // when the text is not a date.
  bool ReadStartDate(TDateTime& value) const;
  // Leaving with a text that is not a date: the text is selected and the
  // focus stays (raises a silent abort) while the edit is enabled.
  void RefuseExitUnlessValid();
  virtual void UnderLineChanged() {}

  TDateFormat dateFormat_;
  bool underLine_ = true;
};

class TcDateEdit : public TDateEditT<TEdit> {
  Q_OBJECT
 public:
  explicit TcDateEdit(TComponent* AOwner);
  // Re-writes the text of the date value in the new format.
  void SetrDateFormat(TDateFormat value);
  // The date value (now at creation; the zero date for none).
  TDateTime DateValue() const { return date_; }
  // Stores Date and shows it in rDateFormat (empty for the zero date).
  void upSetDate(TDateTime Date);
  void upShowCalendar() override;
  void DoExit() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void UnderLineChanged() override;

 private:
  TDateTime date_;
};

class TDBDateEdit : public TDateEditT<TDBEdit> {
  Q_OBJECT
 public:
  explicit TDBDateEdit(TComponent* AOwner);
  void SetrDateFormat(TDateFormat value) { dateFormat_ = value; }
  void upShowCalendar() override;
  void DoExit() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void Resized() override;
  void UnderLineChanged() override;
};

// The edit's rectangle in screen coordinates.
TRect ufScreenRect(const QWidget* widget);

}  // namespace norvik
