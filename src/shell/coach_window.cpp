#include "shell/coach_window.h"

#include <QFontMetrics>

#include "engine/query/dataset/tessel_table.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/qt_text.h"

namespace norvik {

namespace {

constexpr int kPictureLeft = 10;
constexpr int kPictureSize = 39;

}  // namespace

bool ufCoachApplies(const TCoachFocus& Focus) {
  return Focus.CoachOn && !Focus.ControlIsForm && !Focus.CoachOwnForm && !Focus.FormName.empty() &&
         !Focus.ControlName.empty() && UpperCase(Focus.FormName.substr(0, 3)) == "FRM" &&
         !Focus.ControlIsPanel;
}

std::string ufCoachKey(std::string_view FormName, std::string_view ControlName) {
  return std::string(FormName) + " " + std::string(ControlName);
}

TCoachTip ufFindCoachTip(TTesselTable& Coach, std::string_view Key) {
  TCoachTip tip;
  if (!Coach.Active()) Coach.Open();
  if (!Coach.Locate("Comp_Name", Variant(std::string(Key)), {loCaseInsensitive})) return tip;
  tip.Found = true;
  tip.Text = Coach.FieldByName("Coach_Text")->AsString();
  tip.PosTag = Coach.FieldByName("Pos_Tag")->AsBoolean();
  if (tip.PosTag) {
    const int left = Coach.FieldByName("Pos_Left")->AsInteger();
    const int top = Coach.FieldByName("Pos_Top")->AsInteger();
    tip.Place = {left, top, left + Coach.FieldByName("Pos_Width")->AsInteger(),
                 top + Coach.FieldByName("Pos_Height")->AsInteger()};
  }
  return tip;
}

void upSaveCoachPosition(TTesselTable& Coach, std::string_view Key, const TCoachRect& Place) {
  if (!Coach.Active()) Coach.Open();
  if (!Coach.Locate("Comp_Name", Variant(std::string(Key)), {loCaseInsensitive})) return;
  Coach.Edit();
  Coach.FieldByName("Pos_Tag")->SetAsBoolean(true);
  Coach.FieldByName("Pos_Top")->SetAsInteger(Place.Top);
  Coach.FieldByName("Pos_Left")->SetAsInteger(Place.Left);
  Coach.FieldByName("Pos_Width")->SetAsInteger(Place.Right - Place.Left);
  Coach.FieldByName("Pos_Height")->SetAsInteger(Place.Bottom - Place.Top);
  Coach.Post();
}

TfrmCoachMemo::TfrmCoachMemo(TComponent* AOwner) : TForm(AOwner, fsStayOnTop) {
  SetName("frmCoachMemo");
  SetBorderStyle(bsNone);
  SetKeyPreview(true);
  pnlCoach = MakeControl<TPanel>(this, this, "pnlCoach", 0, 0, 200, 60);
  pnlCoach->SetAlign(alClient);
  pnlCoach->SetColor(clWhite);
  imgCoach = MakeControl<TImage>(this, pnlCoach, "imgCoach", kPictureLeft, kPictureLeft,
                                 kPictureSize, kPictureSize);
  dbmmoCoach = MakeControl<TMemo>(this, pnlCoach, "dbmmoCoach", 2 * kPictureLeft + kPictureSize,
                                  kPictureLeft, 100, 40);
  dbmmoCoach->SetReadOnly(true);
  dbmmoCoach->SetWordWrap(true);
  OnKeyDown = Handler(this, &TfrmCoachMemo::FormKeyDown);
}

void TfrmCoachMemo::upShowTip(const TCoachTip& Tip, const TCoachRect& Control, int ScreenWidth,
                              int ScreenHeight) {
  if (SkipOnce) {
    SkipOnce = false;
    return;
  }
  dbmmoCoach->SetCaption(Tip.Text);
  TCoachRect place;
  if (Tip.PosTag) {
    place = Tip.Place;
  } else {
    const QFontMetrics metrics(dbmmoCoach->Widget()->font());
    const QString text = ToQString(Tip.Text);
    const TCoachTextArea area = ufCoachTextArea(
        static_cast<int>(text.size()), metrics.averageCharWidth(), metrics.height(),
        [&](int width) {
          const QRect wrapped = metrics.boundingRect(QRect(0, 0, width, 1 << 20),
                                                     Qt::TextWordWrap, text);
          return std::max(1, wrapped.height() / std::max(1, metrics.height()));
        });
    const int width = kPictureSize + 2 * kPictureLeft + area.Width + 10;
    const int height = std::max(kPictureSize, area.Height) + 20;
    place = ufPlaceCoach(Control, width, height, ScreenWidth, ScreenHeight);
  }
  SetBounds(place.Left, place.Top, place.Right - place.Left, place.Bottom - place.Top);
  dbmmoCoach->SetBounds(2 * kPictureLeft + kPictureSize, kPictureLeft,
                        std::max(1, place.Right - place.Left - kPictureSize - 2 * kPictureLeft - 10),
                        std::max(1, place.Bottom - place.Top - 20));
  if (!Visible()) Show();
}

void TfrmCoachMemo::FormKeyDown(TComponent*, Word& Key, TShiftState) {
  if (Key != VK_ESCAPE) return;
  SkipOnce = true;
  Key = 0;
  Hide();
}

}  // namespace norvik
