/*
 * Converts stored layout measures to pixels and design pixels back to inches, columns and rows.
 * Each conversion to pixels multiplies by the size of one step and the unit's factor, then rounds
 * once at the end.
 */
#include "reporting/form_layout_units.h"

#include <cctype>
#include <cmath>

namespace norvik {

namespace {

constexpr double kPixelsPerInch = 96.0;
constexpr double kPixelsPerColumn = 9.6;
constexpr double kPixelsPerRow = 16.0;
// A centimetre as the stored layouts count it; one factor for every
// conversion, so a "cm" layout scales all positions alike.
constexpr double kInchesPerCm = 0.3937;

double Scale(TLayoutUnit Unit) {
  return Unit == TLayoutUnit::Cm ? kInchesPerCm : 1.0;
}

// lround takes halves away from zero. Ten columns in centimetres are 10 * 9.6 * 0.3937 = 37.8, so
// 38 pixels.
int Rounded(double Pixels) {
  return static_cast<int>(std::lround(Pixels));
}

}  // namespace

TLayoutUnit ufLayoutUnit(const std::string& Unit) {
  std::string text;
  for (char c : Unit) {
    if (c != ' ') text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return text == "cm" ? TLayoutUnit::Cm : TLayoutUnit::Inch;
}

int ufLayoutLengthToPixels(double Length, TLayoutUnit Unit) {
  return Rounded(Length * kPixelsPerInch * Scale(Unit));
}

int ufLayoutColumnToPixels(int Column, TLayoutUnit Unit) {
  return Rounded(Column * kPixelsPerColumn * Scale(Unit));
}

int ufLayoutRowToPixels(int Row, TLayoutUnit Unit) {
  return Rounded(Row * kPixelsPerRow * Scale(Unit));
}

double ufPixelsToInches(int Pixels) {
  return Pixels / kPixelsPerInch;
}

int ufPixelsToColumn(int Left) {
  // Column 7 is stored as 67 pixels (67.2), and 67 / 9.6 = 6.98 rounds back to 7.
  return Rounded(Left / kPixelsPerColumn);
}

int ufPixelsToRow(int Top) {
  return Rounded(Top / kPixelsPerRow);
}

}  // namespace norvik
