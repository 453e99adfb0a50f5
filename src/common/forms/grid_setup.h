#pragma once

// Rules of the program's data grid that need no widget: the column lists
// (fields, captions, type names, sizes, attribute words) and how the grid
// checks them against its dataset, the pixel width of a character, the
// stretched column. The switch word's rules live with the base grid.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/db_types.h"

namespace norvik {

// ---- Lists ------------------------------------------------------------------------------

// Items of a list text cut at Separator, each trimmed of blanks; empty items
// are dropped.
std::vector<std::string> ufSplitGridList(std::string_view Text, char Separator = ',');
// Whether Name is among Items, ignoring case and surrounding blanks.
bool ufInGridList(const std::vector<std::string>& Items, std::string_view Name);
// Position of Name among Items ignoring case and blanks; -1 when absent.
int ufGridListIndex(const std::vector<std::string>& Items, std::string_view Name);
// Upper-cased and trimmed, for comparing names.
std::string ufGridName(std::string_view Name);

// "ftUnknown" .. "ftTypedBinary"; a type past ftTypedBinary reads as "ftUnknown".
std::string ufFieldTypeText(TFieldType Type);
// The type a name stands for (exact case); any other text is ftUnknown.
TFieldType ufFieldTypeOfText(std::string_view Text);

// Attribute words, tested as upper-cased substrings of an attribute text.
bool ufHasGridAttr(std::string_view AttrText, std::string_view Word);

// ---- Column lists ------------------------------------------------------------------------

// What the grid knows about one field of its dataset.
struct TGridFieldInfo {
  std::string Name;
  TFieldType Type = ftUnknown;
  int Size = 0;
};

// The five lists of the grid: entry i of each describes column i.
struct TGridColumnLists {
  std::vector<std::string> Fields;
  std::vector<std::string> Displays;
  std::vector<std::string> Types;
  std::vector<std::string> Sizes;
  std::vector<std::string> Attrs;
  void Clear();
};

// The list texts the form gave the grid.
struct TGridListTexts {
  std::string Fields{};
  std::string Displays{};
  std::string Types{};
  std::string Sizes{};
  std::string Attrs{};
  int DefaultSize = 10;
};

enum class TFieldListsResult : std::uint8_t {
  DefaultColumns,  // every field of the dataset; the grid keeps its default columns
  Columns,         // build the columns from the lists
};

// Fills the lists from the texts and the dataset's fields (the set-up's
// field-list step): unknown fields are dropped, lists whose count differs from
// the field list's fall back to defaults, sizes become character counts at
// least as long as the caption. Messages go to Messages in the order shown.
TFieldListsResult upBuildFieldLists(TGridColumnLists& Lists, const TGridListTexts& Texts,
                                    const std::vector<TGridFieldInfo>& DataSetFields,
                                    std::vector<std::string>& Messages);

// ---- Widths ---------------------------------------------------------------------------------

// Pixel width of one character at scale factor Scale.
double ufCharWidth(double Scale);
// To the nearest integer, halves to even.
int ufRoundHalfEven(double Value);

// One column as the stretch rule sees it.
struct TStretchColumn {
  std::string FieldName;
  int Width = 0;
  int CaptionLength = 0;
};

// Widens or narrows the column of Field (the first when none is of it) so that
// the columns, each with one line of 1 pixel, fill FreeWidth; when even the
// stretched column cannot give enough room, every column is narrowed towards
// its caption's width. No width goes below 0.
void upStretchWidths(std::vector<TStretchColumn>& Columns, std::string_view Field, int FreeWidth,
                     double CharWidth);

}  // namespace norvik
