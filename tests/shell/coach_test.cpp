// The coach's tip window: the text area by the length of the tip, and its
// place beside the control within the screen.

#include "shell/coach_sizing.h"

#include <gtest/gtest.h>

namespace norvik::test {
namespace {

TEST(CoachTest, TheTextAreaFollowsTheLengthOfTheTip) {
  const int A = 7, H = 16;
  const auto oneLine = [](int) { return 1; };
  struct Case {
    int length;
    int width, height;
    bool scroll;
  } const cases[] = {
      {25, 10 * A, 3 * H, false},  {30, 10 * A, 3 * H, false},
      {250, 40 * A, 7 * H, true},  {201, 40 * A, 7 * H, true},
  };
  for (const Case& c : cases) {
    const TCoachTextArea area = ufCoachTextArea(c.length, A, H, oneLine);
    EXPECT_EQ(area.Width, c.width) << c.length;
    EXPECT_EQ(area.Height, c.height) << c.length;
    EXPECT_EQ(area.ScrollBars, c.scroll) << c.length;
  }
  // Between: the first height of 3, 4, ... lines at which the width is at
  // most four times the height; the height then follows the wrapped lines.
  int askedWidth = 0;
  const TCoachTextArea mid = ufCoachTextArea(200, A, H, [&](int width) {
    askedWidth = width;
    return 5;
  });
  EXPECT_EQ(mid.Width, A * H * 200 / (H * 5));  // 3 and 4 lines are too wide
  EXPECT_EQ(askedWidth, mid.Width);
  EXPECT_EQ(mid.Height, 5 * H);
  EXPECT_EQ(ufCoachTextArea(31, A, H, oneLine).Width, A * H * 31 / (3 * H));
  EXPECT_EQ(ufCoachTextArea(50, 0, 0, oneLine).Width, 0) << "no font, no area";
}

TEST(CoachTest, TheWindowStaysOnTheScreen) {
  const TCoachRect control{100, 200, 180, 221};
  struct Case {
    int width, height, screenW, screenH;
    int left, top;
  } const cases[] = {
      {120, 60, 1024, 768, 100, 222},   // below the control
      {120, 60, 200, 768, 79, 222},     // would pass the right edge: ends one pixel before it
      {120, 60, 1024, 250, 100, 139},   // would pass the bottom: above the control
  };
  for (const Case& c : cases) {
    const TCoachRect r = ufPlaceCoach(control, c.width, c.height, c.screenW, c.screenH);
    EXPECT_EQ(r.Left, c.left);
    EXPECT_EQ(r.Top, c.top);
    EXPECT_EQ(r.Right - r.Left, c.width);
  }
}

}  // namespace
}  // namespace norvik::test
