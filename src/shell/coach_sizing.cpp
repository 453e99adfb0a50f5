/*
 * Works out a tip's text area from its length and font, then the window's rectangle beside the
 * control, with integer arithmetic and no state kept between calls.
 */
#include "shell/coach_sizing.h"

namespace norvik {

TCoachTextArea ufCoachTextArea(int TextLength, int AvgCharWidth, int CharHeight,
                               const std::function<int(int Width)>& LinesAtWidth) {
  if (AvgCharWidth <= 0 || CharHeight <= 0) return {};
  if (TextLength > 200) return {40 * AvgCharWidth, 7 * CharHeight, true};
  if (TextLength <= 30) return {10 * AvgCharWidth, 3 * CharHeight, false};
  // The narrowest shape of at least three lines that is at most four times
  // as wide as high.
  int width = 0;
  // Each turn adds a line of height and so narrows the width. With 100 characters of 8 by 16
  // pixels, height 48 gives width 266, above 192; height 64 gives 200, within 256, and the loop
  // ends.
  for (int n = 0;; ++n) {
    const int height = CharHeight * (n + 3);
    width = AvgCharWidth * CharHeight * TextLength / height;
    if (width <= 4 * height) break;
  }
  const int lines = LinesAtWidth ? LinesAtWidth(width) : 1;
  return {width, CharHeight * lines, false};
}

TCoachRect ufPlaceCoach(const TCoachRect& Control, int Width, int Height, int ScreenWidth,
                        int ScreenHeight) {
  TCoachRect place;
  place.Left = Control.Left;
  if (ScreenWidth < place.Left + Width + 1) place.Left = ScreenWidth - Width - 1;
  place.Top = Control.Bottom + 1;
  // On a screen 768 high, a control from 700 to 720 and a window of 60 need 781, so Top becomes
  // 639.
  if (ScreenHeight < Control.Bottom + Height + 1) place.Top = Control.Top - Height - 1;
  place.Right = place.Left + Width;
  place.Bottom = place.Top + Height;
  return place;
}

}  // namespace norvik
