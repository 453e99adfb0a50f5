/*
 * Shows a modal month calendar near an edit and returns the day picked. The selected date of
 * TCalendar is what everything else follows: ufExecute sets it before showing the form and reads
 * it back after OK, and FormShow fills the year list around it. The month and year lists, the spin
 * buttons and the paging keys each work out a new date and hand it to SetCalendarDate; the
 * calendar's change event then runs SelectMonthAndYear, which brings the two lists back in step.
 */
#include "common/forms/date_form.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

#include "common/date_text.h"
#include "common/forms/dictionary.h"
#include "common/program_settings.h"
#include "platform/core/conversions.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/event_guard.h"
#include "platform/ui/message_service.h"
#include "platform/ui/qt_text.h"

namespace norvik {

// ---- Rules of the pop-ups ------------------------------------------------------------

TPopupPlace ufPlacePopup(const TRect& Rect, int Width, int Height, int ScreenWidth,
                         int ScreenHeight) {
  // For an edit with Left 900, Top 500 and Bottom 520, a pop-up of 232 x 224 and a screen of 1024
  // x 768: 900 + 232 + 1 passes 1024, so Left becomes 792; 520 + 224 + 1 = 745 passes 738, so Top
  // becomes 500 - 224 - 1 = 275.
  TPopupPlace place{Rect.Left, Rect.Bottom + 1};
  if (Rect.Left + Width + 1 > ScreenWidth) place.Left = ScreenWidth - Width;
  if (Rect.Bottom + Height + 1 > ScreenHeight - 30) place.Top = Rect.Top - Height - 1;
  return place;
}

void upPlacePopupForm(TForm* Form, const TRect& Rect) {
  if (Form->Position() == poScreenCenter) return;
  const QRect screen = QApplication::primaryScreen()->geometry();
  const TPopupPlace place =
      ufPlacePopup(Rect, Form->width(), Form->height(), screen.width(), screen.height());
  Form->move(place.Left, place.Top);
}

std::vector<std::string> ufCalendarYearItems(int LocalYear) {
  std::vector<std::string> items;
  // Year 2024 gives 2014 to 2034; era year 6 would start at -4 and so gives 1 to 21.
  const int first = std::max(LocalYear - 10, 1);
  for (int year = first; year < first + 21; ++year) items.push_back(IntToStr(year));
  return items;
}

TCalendarKey ufCalendarKeyAction(Word Key, TShiftState Shift) {
  constexpr Word kMouseButtons[] = {0x01, 0x02, 0x04, 0x05, 0x06};
  constexpr Word VK_CLEAR = 0x0C, VK_CAPITAL = 0x14, VK_EXECUTE = 0x2B, VK_HELP = 0x2F;
  switch (Key) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
    case VK_INSERT:
    case VK_SHIFT:
    case VK_MENU:
    case VK_PAUSE:
    case VK_CAPITAL:
    case VK_CLEAR:
    case VK_EXECUTE:
    case VK_HELP: return TCalendarKey::Pass;
    default: break;
  }
  if (std::find(std::begin(kMouseButtons), std::end(kMouseButtons), Key) != std::end(kMouseButtons)) {
    return TCalendarKey::Pass;
  }
  const bool ctrl = Shift.Contains(ssCtrl);
  // Page Up goes forward in time and Page Down back; Ctrl turns the month step into a year step.
  if (Key == VK_PRIOR) return ctrl ? TCalendarKey::NextYear : TCalendarKey::NextMonth;
  if (Key == VK_NEXT) return ctrl ? TCalendarKey::PriorYear : TCalendarKey::PriorMonth;
  if (Key == VK_RETURN) return TCalendarKey::Ok;
  if (Key == VK_ESCAPE) return TCalendarKey::Cancel;
  return TCalendarKey::Swallow;
}

// Empty parts are kept, because a name's position decides which day or month it stands for: "a,,b"
// gives three items and "a," two. An empty text gives none.
std::vector<std::string> ufSplitCommaList(const std::string& Text) {
  std::vector<std::string> items;
  if (Text.empty()) return items;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = Text.find(',', start);
    // At the last part comma is npos, so the count is huge and substr stops at the end of the
    // text.
    items.push_back(Trim(std::string_view(Text).substr(start, comma - start)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return items;
}

// ---- TCalendar -------------------------------------------------------------------------

TCalendar::TCalendar(TComponent* AOwner) : TWinControlT<QWidget>(AOwner) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* row = new QHBoxLayout();
  row->setContentsMargins(0, 0, 0, 0);
  for (int i = 0; i < 7; ++i) {
    auto* label = new QLabel(this);
    label->setAlignment(Qt::AlignCenter);
    row->addWidget(label, 1);
    headings_.push_back(label);
  }
  column->addLayout(row);
  calendar_ = new QCalendarWidget(this);
  // The week order must match the headings row, which puts Sunday first, since the calendar's own
  // header is hidden.
  calendar_->setFirstDayOfWeek(Qt::Sunday);
  calendar_->setHorizontalHeaderFormat(QCalendarWidget::NoHorizontalHeader);
  calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  calendar_->setNavigationBarVisible(false);
  // The same limits as the year test in SetCalendarDate.
  calendar_->setDateRange(QDate(100, 1, 1), QDate(9999, 12, 31));
  column->addWidget(calendar_, 1);
  setFocusPolicy(Qt::StrongFocus);
  // Focus given to this control goes on to the calendar inside it.
  setFocusProxy(calendar_);
  // Keys reach the calendar's day grid; the control hears them there.
  if (auto* view = calendar_->findChild<QAbstractItemView*>()) WatchSubWidget(view);
  connect(calendar_, &QCalendarWidget::selectionChanged, this, [this] {
    // Qt calls this from a signal, and an exception must not pass through its event loop, hence
    // RunGuarded.
    if (OnChange) RunGuarded(this, [this] { OnChange(this); });
  });
  connect(calendar_, &QCalendarWidget::activated, this, [this] {
    if (OnDblClick) RunGuarded(this, [this] { OnDblClick(this); });
  });
}

TDateTime TCalendar::CalendarDate() const {
  const QDate date = calendar_->selectedDate();
  return EncodeDate(date.year(), date.month(), date.day());
}

bool TCalendar::SetCalendarDate(TDateTime value) {
  int year = 0, month = 0, day = 0;
  DecodeDate(value, year, month, day);
  // Refused before the calendar is touched, so the old selection stays.
  if (year < 100 || year > 9999) return false;
  calendar_->setSelectedDate(QDate(year, month, day));
  return true;
}

void TCalendar::SetDayHeadings(const std::vector<std::string>& names) {
  for (std::size_t i = 0; i < headings_.size(); ++i) {
    // Missing names clear their headings; surplus names are ignored.
    headings_[i]->setText(i < names.size() ? ToQString(names[i]) : QString());
  }
}

std::vector<std::string> TCalendar::DayHeadings() const {
  std::vector<std::string> names;
  for (const QLabel* label : headings_) names.push_back(FromQString(label->text()));
  return names;
}

// ---- TSpinButton ---------------------------------------------------------------------

TSpinButton::TSpinButton(TComponent* AOwner) : TPanel(AOwner) {
  SetBevelOuter(bvNone);
  up_ = new TSpeedButton(this);
  up_->setArrowType(Qt::UpArrow);
  up_->SetParent(this);
  up_->OnClick = [this](TComponent*) {
    if (OnUpClick) OnUpClick(this);
  };
  down_ = new TSpeedButton(this);
  down_->setArrowType(Qt::DownArrow);
  down_->SetParent(this);
  down_->OnClick = [this](TComponent*) {
    if (OnDownClick) OnDownClick(this);
  };
}

void TSpinButton::Resized() {
  TPanel::Resized();
  const int half = Height() / 2;
  up_->SetBounds(0, 0, Width(), half);
  // The lower button takes the odd pixel: a height of 23 gives 11 and 12.
  down_->SetBounds(0, half, Width(), Height() - half);
}

// ---- TfrmDate ------------------------------------------------------------------------

TfrmDate::TfrmDate(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmDate");
  SetCaption("Select a Date");
  SetBorderStyle(bsNone);
  TFont font = Font();
  font.Name = "Times New Roman";
  SetFont(font);
  SetClientWidth(232);
  SetClientHeight(224);

  pnlButtons = MakeControl<TPanel>(this, this, "pnlButtons", 0, 0, 232, 58);
  pnlButtons->SetAlign(alTop);
  cbxMonths = MakeControl<TComboBox>(this, pnlButtons, "cbxMonths", 6, 4, 110, 22);
  cbxMonths->SetStyle(csDropDownList);
  spnMonths = MakeControl<TSpinButton>(this, pnlButtons, "spnMonths", 118, 4, 16, 22);
  cbxYears = MakeControl<TComboBox>(this, pnlButtons, "cbxYears", 140, 4, 66, 22);
  cbxYears->SetSorted(true);
  spnYears = MakeControl<TSpinButton>(this, pnlButtons, "spnYears", 208, 4, 16, 22);
  okBtn = MakeControl<TBitBtn>(this, pnlButtons, "okBtn", 6, 30, 100, 24);
  okBtn->SetCaption("OK");
  okBtn->SetModalResult(mrOk);
  okBtn->SetDefault(true);
  cancelBtn = MakeControl<TBitBtn>(this, pnlButtons, "cancelBtn", 118, 30, 100, 24);
  cancelBtn->SetCaption("Cancel");
  cancelBtn->SetModalResult(mrCancel);
  cancelBtn->SetCancel(true);
  Panel1 = MakeControl<TPanel>(this, this, "Panel1", 0, 58, 232, 166);
  Panel1->SetAlign(alClient);
  Calendar1 = MakeControl<TCalendar>(this, Panel1, "Calendar1", 0, 0, 232, 166);
  Calendar1->SetAlign(alClient);

  // Handlers are attached once all controls exist, since they reach from one control to another.
  OnShow = Handler(this, &TfrmDate::FormShow);
  Calendar1->OnChange = Handler(this, &TfrmDate::Calendar1Change);
  Calendar1->OnKeyDown = Handler(this, &TfrmDate::Calendar1KeyDown);
  Calendar1->OnDblClick = Handler(this, &TfrmDate::Calendar1DblClick);
  cbxMonths->OnChange = Handler(this, &TfrmDate::cbxMonthsChange);
  cbxMonths->OnKeyDown = Handler(this, &TfrmDate::cbxMonthsKeyDown);
  cbxYears->OnExit = Handler(this, &TfrmDate::cbxYearsExit);
  cbxYears->OnKeyDown = Handler(this, &TfrmDate::cbxYearsKeyDown);
  spnMonths->OnUpClick = Handler(this, &TfrmDate::spnMonthsUpClick);
  spnMonths->OnDownClick = Handler(this, &TfrmDate::spnMonthsDownClick);
  spnYears->OnUpClick = Handler(this, &TfrmDate::spnYearsUpClick);
  spnYears->OnDownClick = Handler(this, &TfrmDate::spnYearsDownClick);
}

bool TfrmDate::ufExecute(TDateTime& Date, const TRect& Rect) {
  upPlacePopupForm(this, Rect);
  // The date is set before ShowModal because FormShow builds the year list from it. The parameter
  // hides the function of the same name, hence norvik::Date(). On Cancel the caller's Date is
  // unchanged.
  upSetDate(Date > 0 ? Date : norvik::Date());
  if (ShowModal() != mrOk) return false;
  Date = ufGetDate();
  return true;
}

void TfrmDate::upSetDate(TDateTime Date) {
  Calendar1->SetCalendarDate(Date);
}

TDateTime TfrmDate::ufGetDate() const {
  return Calendar1->CalendarDate();
}

void TfrmDate::FormShow(TComponent*) {
  TFont font = Font();
  font.Name = ufGetDateFormatFont(rDateFormat);
  SetFont(font);
  // Lists given by the caller win; the format's names fill just the empty ones.
  if (rDayNames.empty()) rDayNames = ufGetFormatDayNames(rDateFormat);
  if (rMonthNames.empty()) rMonthNames = ufGetFormatMonthNames(rDateFormat);
  // The day names become the short day names for the rest of the run.
  const std::vector<std::string> days = ufSplitCommaList(rDayNames);
  auto& shortDays = ProgramSettings().FormatSettings.ShortDayNames;
  // A short list leaves the remaining day names as they were.
  for (std::size_t i = 0; i < days.size() && i < shortDays.size(); ++i) shortDays[i] = days[i];
  Calendar1->SetDayHeadings({shortDays.begin(), shortDays.end()});
  cbxMonths->Items().Assign(ufSplitCommaList(rMonthNames));

  int year = 0, month = 0, day = 0;
  DecodeDate(ufGetDate(), year, month, day);
  // Assign replaces the items, so both lists are filled before SelectMonthAndYear picks from them.
  cbxYears->Items().Assign(ufCalendarYearItems(ufToLocalYear(year, rDateFormat)));
  SelectMonthAndYear();
  SetActiveControl(Calendar1);
}

void TfrmDate::SelectMonthAndYear() {
  int year = 0, month = 0, day = 0;
  DecodeDate(ufGetDate(), year, month, day);
  cbxMonths->SetItemIndex(month - 1);
  const std::string local = IntToStr(ufToLocalYear(year, rDateFormat));
  int index = cbxYears->Items().IndexOf(local);
  // A year that is not listed is added. Its index comes from Add, as a sorted list need not put it
  // last.
  if (index < 0) index = cbxYears->Items().Add(local);
  cbxYears->SetItemIndex(index);
}

void TfrmDate::Calendar1Change(TComponent*) {
  SelectMonthAndYear();
}

// Starts from the calendar's date and replaces just the part whose list sent the event. The day is
// kept, so going from 31 January to February fails in TryEncodeDate: the message shows and the
// lists return to the calendar's date. MoveBy differs, as it leaves the day to IncMonth.
void TfrmDate::ChangeMonthOrYear(TComponent* Sender) {
  int year = 0, month = 0, day = 0;
  DecodeDate(ufGetDate(), year, month, day);
  // No selection gives -1 + 1 = 0, which is no month and is refused below.
  if (Sender == cbxMonths) month = cbxMonths->ItemIndex() + 1;
  bool valid = true;
  if (Sender == cbxYears) {
    int typed = 0;
    valid = TryStrToInt(Trim(cbxYears->Text()), typed);
    year = ufToGregorianYear(typed, rDateFormat);
  }
  TDateTime date = 0;
  // The order matters: a text that is no number stops at valid, before the year made from it is
  // used, and SetCalendarDate moves the calendar as part of the test.
  if (!valid || !TryEncodeDate(year, month, day, date) || !Calendar1->SetCalendarDate(date)) {
    ShowMessage(ufTranslateText("Invalid date specified."));
    SelectMonthAndYear();
  }
}

void TfrmDate::cbxMonthsChange(TComponent* Sender) {
  ChangeMonthOrYear(Sender);
}

void TfrmDate::cbxYearsExit(TComponent* Sender) {
  // Runs on leaving the box, so a half-typed year is not tested.
  ChangeMonthOrYear(Sender);
}

void TfrmDate::MoveBy(int months) {
  // A result outside the calendar's range is refused and the date stays.
  Calendar1->SetCalendarDate(IncMonth(ufGetDate(), months));
}

void TfrmDate::spnMonthsUpClick(TComponent*) {
  MoveBy(1);
}
void TfrmDate::spnMonthsDownClick(TComponent*) {
  MoveBy(-1);
}
void TfrmDate::spnYearsUpClick(TComponent*) {
  MoveBy(12);
}
void TfrmDate::spnYearsDownClick(TComponent*) {
  MoveBy(-12);
}

void TfrmDate::Calendar1KeyDown(TComponent*, Word& Key, TShiftState Shift) {
  switch (ufCalendarKeyAction(Key, Shift)) {
    case TCalendarKey::Pass: return;
    case TCalendarKey::NextYear: MoveBy(12); break;
    case TCalendarKey::PriorYear: MoveBy(-12); break;
    case TCalendarKey::NextMonth: MoveBy(1); break;
    case TCalendarKey::PriorMonth: MoveBy(-1); break;
    case TCalendarKey::Ok: SetModalResult(mrOk); break;
    case TCalendarKey::Cancel: SetModalResult(mrCancel); break;
    case TCalendarKey::Swallow: break;
  }
  // A key that was acted on or swallowed is cleared here; Pass returned earlier with Key intact,
  // so the day grid gets it.
  Key = 0;
}

void TfrmDate::Calendar1DblClick(TComponent*) {
  SetModalResult(mrOk);
}

void TfrmDate::cbxMonthsKeyDown(TComponent*, Word& Key, TShiftState) {
  // The month list follows the mouse and the spin buttons only.
  if (Key == VK_RETURN || Key == VK_ESCAPE) cbxYears->SetFocus();
  // Cleared for every key, Tab and the arrows included.
  Key = 0;
}

void TfrmDate::cbxYearsKeyDown(TComponent*, Word& Key, TShiftState) {
  if (Key == VK_RETURN || Key == VK_ESCAPE) {
    // Leaving the box fires cbxYearsExit, so Escape too applies the typed year. Other keys pass,
    // as the year is typed here.
    Calendar1->SetFocus();
    Key = 0;
  }
}

}  // namespace norvik
