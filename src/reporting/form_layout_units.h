#pragma once

// The units of the customisable document layouts: a row stores lengths in
// inches or centimetres, left edges in tenths and top edges in sixths of the
// unit; forms are laid out in pixels at 96 per inch.

#include <string>

namespace norvik {

enum class TLayoutUnit { Inch, Cm };

// "cm" in any case (blanks around ignored) is centimetres; anything else,
// an empty value too, inches.
TLayoutUnit ufLayoutUnit(const std::string& Unit);

// A length in units as pixels, rounded.
int ufLayoutLengthToPixels(double Length, TLayoutUnit Unit);
// A Column (tenths) as a left edge in pixels, rounded.
int ufLayoutColumnToPixels(int Column, TLayoutUnit Unit);
// A Row (sixths) as a top edge in pixels, rounded.
int ufLayoutRowToPixels(int Row, TLayoutUnit Unit);

// The design values the default layout writes (always in inches).
double ufPixelsToInches(int Pixels);
int ufPixelsToColumn(int Left);
int ufPixelsToRow(int Top);

}  // namespace norvik
