#pragma once

// The settings rows of the label and 1099 layouts in FMLAYOUT.DB and the grid
// they give: label (or form) width and height in inches (Sections "1" and
// "3"), how many across ("4"), the gap between columns in tenths of an inch
// ("5") and the vertical gap in inches ("6"). Each value is the row's
// BandHeight; a row with an empty value reads as 0. The form name under
// which a kind keeps its rows is the first item of the settings list
// "frmFormCustom-FormName-" + kind.

#include <string>
#include <string_view>
#include <vector>

namespace norvik {

struct TLabelSettings {
  double Width = 0;
  double Height = 0;
  double Across = 0;
  double Gap = 0;
  double VerticalGap = 0;
};

// The Sections read, in order.
inline constexpr const char* kLabelSections[] = {"1", "3", "4", "5", "6"};

// The form name of a kind ("VLB", "CLB", "SLB", "SOSLB", "P1099FORM", "PCK").
std::string ufLabelFormName(std::string_view Kind);

// Reads the rows of FormName into Settings; returns the Sections without a
// row, in order. With StopAtFirst the reading ends at the first missing one.
std::vector<std::string> ufReadLabelSettings(const std::string& FormName, TLabelSettings& Settings,
                                             bool StopAtFirst);

// The message of a missing Section, each part translated.
std::string ufMissingSectionMessage(const std::string& Section,
                                    std::string (*Translate)(std::string_view English));

// The grid on the page, in report pixels (96 per inch).
struct TLabelGrid {
  int RecWidth = 0;    // the hidden rectangle that carries the label size
  int RecHeight = 0;
  int Columns = 1;
  double ColumnSpace = 0;  // the rounded gap in tenths of an inch, in pixels
  int BandHeight = 0;      // the vertical gap plus the label height
};
TLabelGrid ufLabelGrid(const TLabelSettings& Settings);

}  // namespace norvik
