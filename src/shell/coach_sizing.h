#pragma once

// The size and place of the coach's tip window: the text area follows the
// length of the tip, the window goes below the control (above it near the
// bottom of the screen) and never past the screen's right edge.

#include <functional>

namespace norvik {

struct TCoachTextArea {
  int Width = 0;
  int Height = 0;
  bool ScrollBars = false;  // also a single border and the 3D look
};

// The text area of a tip of TextLength characters without a stored place, for
// a font of AvgCharWidth by CharHeight pixels. LinesAtWidth gives the number
// of lines the text wraps into at a width (for the middle sizes).
TCoachTextArea ufCoachTextArea(int TextLength, int AvgCharWidth, int CharHeight,
                               const std::function<int(int Width)>& LinesAtWidth);

struct TCoachRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// The window's left and top for a window of Width by Height beside the
// control rectangle Control (screen co-ordinates) on a screen of ScreenWidth
// by ScreenHeight.
TCoachRect ufPlaceCoach(const TCoachRect& Control, int Width, int Height, int ScreenWidth,
                        int ScreenHeight);

}  // namespace norvik
