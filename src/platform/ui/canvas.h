#pragma once

// TCanvas: the drawing surface that owner-draw events (a grid's OnDrawCell,
// OnDrawColumnCell) paint on, over a QPainter that is valid during the event.
// Brush, pen and font are kept as the class library's values.

#include <string>

#include "platform/ui/ui_types.h"

class QPainter;

namespace norvik {

struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const TRect&) const = default;
};

struct TBrush {
  TColor Color = clWindow;
};

struct TPen {
  TColor Color = clBlack;
  int Width = 1;
};

class TCanvas {
 public:
  TBrush Brush;
  TPen Pen;
  TFont Font;

  // Paints on painter until the next call (nullptr: painting ends).
  void Attach(QPainter* painter) { painter_ = painter; }
  QPainter* Painter() const { return painter_; }
  bool Painting() const { return painter_ != nullptr; }

  void FillRect(const TRect& rect);
  void Rectangle(int X1, int Y1, int X2, int Y2);
  void MoveTo(int X, int Y);
  void LineTo(int X, int Y);
  void TextOut(int X, int Y, const std::string& Text);
  // Text clipped to Rect, starting at (X, Y).
  void TextRect(const TRect& Rect, int X, int Y, const std::string& Text);
  int TextWidth(const std::string& Text) const;
  int TextHeight(const std::string& Text) const;

 private:
  void ApplyFont() const;
  QPainter* painter_ = nullptr;
  int penX_ = 0;
  int penY_ = 0;
};

}  // namespace norvik
