#pragma once

// TfrmDate: the borderless pop-up calendar of the date edits and the grid's
// in-cell calendar, placed under (or above) the edit that opens it. A month
// list, a year list in the date format's era, spin buttons for month and
// year, OK and Cancel, and the month calendar itself with the format's day
// names as column headings.

#include <string>
#include <vector>

#include "common/locale.h"
#include "platform/core/date_time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/form.h"
#include "platform/ui/std_controls.h"

class QCalendarWidget;
class QLabel;

namespace norvik {

// ---- Rules of the pop-ups (no widgets) -----------------------------------------------

struct TPopupPlace {
  int Left = 0;
  int Top = 0;
  bool operator==(const TPopupPlace&) const = default;
};

// Where a pop-up of Width x Height goes for an edit at Rect (screen
// coordinates, Right and Bottom exclusive): under the edit from its left edge;
// flush with the right screen edge when it would pass it; above the edit when
// it would come within 30 pixels of the bottom.
TPopupPlace ufPlacePopup(const TRect& Rect, int Width, int Height, int ScreenWidth,
                         int ScreenHeight);

// Moves a pop-up form to its place for an edit at Rect on the primary screen,
// unless the form is centred on the screen.
void upPlacePopupForm(TForm* Form, const TRect& Rect);

// The calendar's year list: 21 era years from max(LocalYear - 10, 1).
std::vector<std::string> ufCalendarYearItems(int LocalYear);

// What a key pressed in the calendar does.
enum class TCalendarKey : std::uint8_t {
  Pass,  // to the calendar (arrows, Home, End, modifier keys, ...)
  NextYear,
  PriorYear,
  NextMonth,
  PriorMonth,
  Ok,
  Cancel,
  Swallow,  // every other key, Tab included
};
TCalendarKey ufCalendarKeyAction(Word Key, TShiftState Shift);

// The items of a comma list, trimmed.
std::vector<std::string> ufSplitCommaList(const std::string& Text);

// ---- Controls -----------------------------------------------------------------------

// A month calendar (weeks start on Sunday) under a row of day headings.
class TCalendar : public TWinControlT<QWidget> {
  Q_OBJECT
 public:
  explicit TCalendar(TComponent* AOwner);
  TDateTime CalendarDate() const;
  // Dates outside years 100..9999 are refused (false).
  bool SetCalendarDate(TDateTime value);
  // Seven headings, Sunday first.
  void SetDayHeadings(const std::vector<std::string>& names);
  std::vector<std::string> DayHeadings() const;
  QCalendarWidget* CalendarWidget() const { return calendar_; }

  // The date moved.
  TNotifyEvent OnChange;

 private:
  QCalendarWidget* calendar_;
  std::vector<QLabel*> headings_;
};

// Two small arrow buttons, up over down.
class TSpinButton : public TPanel {
  Q_OBJECT
 public:
  explicit TSpinButton(TComponent* AOwner);
  TSpeedButton* UpButton() const { return up_; }
  TSpeedButton* DownButton() const { return down_; }
  TNotifyEvent OnUpClick;
  TNotifyEvent OnDownClick;

 protected:
  void Resized() override;

 private:
  TSpeedButton* up_;
  TSpeedButton* down_;
};

// ---- The form -----------------------------------------------------------------------

class TfrmDate : public TForm {
  Q_OBJECT
 public:
  explicit TfrmDate(TComponent* AOwner);

  // Places the form at Rect, shows Date (today when Date <= 0) and runs it
  // modally; OK stores the calendar's date in Date and returns true.
  bool ufExecute(TDateTime& Date, const TRect& Rect);
  void upSetDate(TDateTime Date);
  TDateTime ufGetDate() const;

  // Set by the caller before showing: the format and its comma lists (empty:
  // the format's own).
  TDateFormat rDateFormat = dfAmerican;
  std::string rDayNames;
  std::string rMonthNames;
  std::string rYears;

  TPanel* pnlButtons;
  TComboBox* cbxMonths;
  TComboBox* cbxYears;
  TSpinButton* spnMonths;
  TSpinButton* spnYears;
  TBitBtn* okBtn;
  TBitBtn* cancelBtn;
  TPanel* Panel1;
  TCalendar* Calendar1;

  void FormShow(TComponent* Sender);
  void Calendar1Change(TComponent* Sender);
  void Calendar1KeyDown(TComponent* Sender, Word& Key, TShiftState Shift);
  void Calendar1DblClick(TComponent* Sender);
  void cbxMonthsChange(TComponent* Sender);
  void cbxMonthsKeyDown(TComponent* Sender, Word& Key, TShiftState Shift);
  void cbxYearsExit(TComponent* Sender);
  void cbxYearsKeyDown(TComponent* Sender, Word& Key, TShiftState Shift);
  void spnMonthsUpClick(TComponent* Sender);
  void spnMonthsDownClick(TComponent* Sender);
  void spnYearsUpClick(TComponent* Sender);
  void spnYearsDownClick(TComponent* Sender);

 private:
  // Selects the calendar's month and era year in the two lists.
  void SelectMonthAndYear();
  // Moves the calendar to the day of its date in another month or year.
  void ChangeMonthOrYear(TComponent* Sender);
  void MoveBy(int months);
};

}  // namespace norvik
