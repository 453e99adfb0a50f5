/*
 * Turns the grid's list texts and its dataset's fields into five parallel lists of column data,
 * and computes pixel widths for the columns. The set-up routine settles the field list first and
 * then checks each other list against the number of fields left, since entry i of each list must
 * describe the same column. A list that does not fit is replaced and reported as a message rather
 * than raised as an error. No state is kept between calls; results go into the containers the
 * caller passes.
 */
#include "common/forms/grid_setup.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "platform/core/conversions.h"

namespace norvik {

namespace {

// Indexed by the numeric value of TFieldType, so the order here must match the order of that enum.
constexpr const char* kTypeNames[] = {
    "ftUnknown", "ftString",   "ftSmallint", "ftInteger",    "ftWord",     "ftBoolean",
    "ftFloat",   "ftCurrency", "ftBCD",      "ftDate",       "ftTime",     "ftDateTime",
    "ftBytes",   "ftVarBytes", "ftAutoInc",  "ftBlob",       "ftMemo",     "ftGraphic",
    "ftFmtMemo", "ftParadoxOle", "ftDBaseOle", "ftTypedBinary"};
constexpr int kTypeNameCount = static_cast<int>(std::size(kTypeNames));

constexpr const char* kDefault = "DEFAULT";

// A whole decimal number, the whole text.
bool ParseSize(const std::string& text, int& value) {
  // std::from_chars takes a minus sign but no plus, so a leading plus is skipped by hand. "+12"
  // gives 12, while "12a" and an empty text return false.
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, value);
  return error == std::errc() && end == last && first != last;
}

// Counts bytes of the caption, and gives 0 when the display list has no entry i.
int CaptionLength(const TGridColumnLists& lists, size_t i) {
  return i < lists.Displays.size() ? static_cast<int>(lists.Displays[i].size()) : 0;
}

std::vector<std::string> Repeat(const char* text, size_t count) {
  return std::vector<std::string>(count, text);
}

}  // namespace

std::vector<std::string> ufSplitGridList(std::string_view Text, char Separator) {
  std::vector<std::string> items;
  size_t start = 0;
  // The bound includes Text.size() so that the piece after the last separator is taken too. Since
  // empty pieces are dropped, "A,,C" gives two items and C moves to position 1; an empty place
  // cannot stand for a column.
  while (start <= Text.size()) {
    size_t end = Text.find(Separator, start);
    if (end == std::string_view::npos) end = Text.size();
    std::string item = Trim(Text.substr(start, end - start));
    if (!item.empty()) items.push_back(std::move(item));
    start = end + 1;
  }
  return items;
}

std::string ufGridName(std::string_view Name) {
  return UpperCase(Trim(Name));
}

int ufGridListIndex(const std::vector<std::string>& Items, std::string_view Name) {
  const std::string wanted = ufGridName(Name);
  for (size_t i = 0; i < Items.size(); ++i) {
    if (ufGridName(Items[i]) == wanted) return static_cast<int>(i);
  }
  return -1;
}

bool ufInGridList(const std::vector<std::string>& Items, std::string_view Name) {
  return ufGridListIndex(Items, Name) >= 0;
}

std::string ufFieldTypeText(TFieldType Type) {
  const int index = static_cast<int>(Type);
  return index < kTypeNameCount ? kTypeNames[index] : kTypeNames[0];
}

TFieldType ufFieldTypeOfText(std::string_view Text) {
  for (int i = 0; i < kTypeNameCount; ++i) {
    if (Text == kTypeNames[i]) return static_cast<TFieldType>(i);
  }
  return ftUnknown;
}

bool ufHasGridAttr(std::string_view AttrText, std::string_view Word) {
  // Only the text is upper-cased, so Word has to be given in upper case. It also matches inside a
  // longer word.
  return UpperCase(AttrText).find(Word) != std::string::npos;
}

void TGridColumnLists::Clear() {
  Fields.clear();
  Displays.clear();
  Types.clear();
  Sizes.clear();
  Attrs.clear();
}

TFieldListsResult upBuildFieldLists(TGridColumnLists& Lists, const TGridListTexts& Texts,
                                    const std::vector<TGridFieldInfo>& DataSetFields,
                                    std::vector<std::string>& Messages) {
  // Gives a pointer into DataSetFields, or null for an unknown name. Once the loop below has
  // removed unknown fields, the later steps use the result without a null check.
  auto fieldOf = [&](const std::string& name) -> const TGridFieldInfo* {
    for (const auto& info : DataSetFields) {
      if (SameText(info.Name, Trim(name))) return &info;
    }
    return nullptr;
  };

  // Without any list every field shows in the grid's default columns.
  if (Lists.Fields.empty() && Trim(Texts.Fields).empty()) {
    // The other four lists may hold entries even though the field list is empty, so all are
    // cleared before filling.
    Lists.Clear();
    for (const auto& info : DataSetFields) {
      Lists.Fields.push_back(info.Name);
      Lists.Displays.push_back(info.Name);
      Lists.Types.push_back(ufFieldTypeText(info.Type));
      Lists.Sizes.push_back(std::to_string(info.Size));
      Lists.Attrs.push_back(kDefault);
    }
    return TFieldListsResult::DefaultColumns;
  }
  // Entries already in a list win over the form's text; the text is split only for an empty list.
  // The same holds for the four other lists.
  if (Lists.Fields.empty()) Lists.Fields = ufSplitGridList(Texts.Fields);

  // Fields the dataset lacks leave every list that holds entries.
  for (size_t i = 0; i < Lists.Fields.size();) {
    if (fieldOf(Lists.Fields[i]) != nullptr) {
      ++i;
      continue;
    }
    Messages.push_back("For developer only: " + Lists.Fields[i] + " is not existing in table..." +
                       "\r\r" + "Remove it from the column list...");
    // The same position leaves each list, so the remaining entries still line up; a list too short
    // to have it is left alone. The index does not advance, because the next field has moved into
    // this place.
    for (auto* list : {&Lists.Fields, &Lists.Displays, &Lists.Attrs, &Lists.Types, &Lists.Sizes}) {
      if (i < list->size()) list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  const size_t count = Lists.Fields.size();
  auto typesOfFields = [&] {
    std::vector<std::string> types;
    for (const auto& name : Lists.Fields) types.push_back(ufFieldTypeText(fieldOf(name)->Type));
    return types;
  };
  auto sizesOfFields = [&] {
    std::vector<std::string> sizes;
    for (const auto& name : Lists.Fields) sizes.push_back(std::to_string(fieldOf(name)->Size));
    return sizes;
  };

  if (Lists.Displays.empty()) {
    // The text is split after unknown fields have gone, so it must match the reduced count. With
    // fields "A,X,B" and X unknown, count is 2; captions "a,x,b" make 3 and are replaced by the
    // field names.
    Lists.Displays = Trim(Texts.Displays).empty() ? Lists.Fields : ufSplitGridList(Texts.Displays);
  }
  if (Lists.Displays.size() != count) {
    Messages.push_back("For developer only: Incorrect display list specified... Use default.");
    Lists.Displays = Lists.Fields;
  }

  if (Lists.Attrs.empty() && Trim(Texts.Attrs).empty()) {
    Lists.Attrs = Repeat(kDefault, count);
  } else {
    if (Lists.Attrs.empty()) Lists.Attrs = ufSplitGridList(Texts.Attrs);
    if (Lists.Attrs.size() != count) {
      Lists.Attrs = Repeat(kDefault, count);
      Messages.push_back("For developer only: Incorrect Attribute list specified... Use default.");
    }
  }

  if (Lists.Types.empty() && Trim(Texts.Types).empty()) {
    Lists.Types = typesOfFields();
  } else {
    if (Lists.Types.empty()) Lists.Types = ufSplitGridList(Texts.Types);
    if (Lists.Types.size() == count) {
      for (size_t i = 0; i < count; ++i) {
        // Only the word DEFAULT is replaced by the field's own type; other texts are kept
        // unchecked.
        if (ufGridName(Lists.Types[i]) == kDefault) {
          Lists.Types[i] = ufFieldTypeText(fieldOf(Lists.Fields[i])->Type);
        }
      }
    } else {
      Lists.Types = typesOfFields();
      Messages.push_back("For developer only: Incorrect field type list specified... Use default.");
    }
  }

  if (Lists.Sizes.empty() && Trim(Texts.Sizes).empty()) {
    Lists.Sizes = sizesOfFields();
  } else {
    if (Lists.Sizes.empty()) Lists.Sizes = ufSplitGridList(Texts.Sizes);
    if (Lists.Sizes.size() == count) {
      for (size_t i = 0; i < count; ++i) {
        int number = 0;
        if (ufGridName(Lists.Sizes[i]) == kDefault) {
          Lists.Sizes[i] = std::to_string(fieldOf(Lists.Fields[i])->Size);
        } else if (!ParseSize(Trim(Lists.Sizes[i]), number)) {
          // A text that is no number starts at the caption's length, so the width check below
          // leaves it there: "abc" under the caption "Name" becomes 4.
          Lists.Sizes[i] = std::to_string(CaptionLength(Lists, i));
        }
      }
    } else {
      Lists.Sizes = sizesOfFields();
      Messages.push_back("For developer only: Incorrect field size list specified... Use default.");
    }
  }
  // No column narrower than its caption; short ones get the default size.
  for (size_t i = 0; i < count; ++i) {
    int size = 0;
    ParseSize(Trim(Lists.Sizes[i]), size);
    const int caption = CaptionLength(Lists, i);
    if (size < caption) {
      // With a DefaultSize of 10, size 3 under a 6-letter caption becomes 10, and under a
      // 14-letter caption 14. Size 6 under the 6-letter caption stays 6.
      Lists.Sizes[i] = std::to_string(caption > Texts.DefaultSize ? caption : Texts.DefaultSize);
    } else {
      Lists.Sizes[i] = std::to_string(size);
    }
  }
  return TFieldListsResult::Columns;
}

double ufCharWidth(double Scale) {
  constexpr double kBase = 8.5;
  // Scales below 1 do not shrink the character. The steps are not continuous: 2 gives 17, but 3
  // gives 8.5 * 3 * 0.6 = 15.3.
  if (Scale <= 1) return kBase;
  if (Scale <= 2) return kBase * Scale;
  return kBase * Scale * 0.6;
}

int ufRoundHalfEven(double Value) {
  // std::nearbyint follows the current rounding mode; in the default mode 2.5 gives 2 and 3.5
  // gives 4.
  return static_cast<int>(std::nearbyint(Value));
}

void upStretchWidths(std::vector<TStretchColumn>& Columns, std::string_view Field, int FreeWidth,
                     double CharWidth) {
  if (Columns.empty()) return;
  // Pixels left over once each column and its line are taken off; negative when they overflow. A
  // FreeWidth of 300 with widths 100 and 120 leaves 300 - 101 - 121 = 78.
  auto remaining = [&] {
    int r = FreeWidth;
    for (const auto& c : Columns) r -= c.Width + 1;
    return r;
  };
  size_t s = 0;
  for (size_t i = 0; i < Columns.size(); ++i) {
    if (ufGridName(Columns[i].FieldName) == ufGridName(Field)) {
      s = i;
      break;
    }
  }
  auto captionPixels = [&](const TStretchColumn& c) {
    return ufRoundHalfEven(CharWidth * c.CaptionLength);
  };
  int r = remaining();
  // When the overflow is more than twice the stretched column's width, nothing is changed at all.
  // For a width of 40, r = -90 returns here, while r = -70 goes on.
  if (r < 0 && 2 * Columns[s].Width < -r) return;
  Columns[s].Width += r;
  if (r < 0 && Columns[s].Width < captionPixels(Columns[s])) {
    // An eighth of the average overflow per column, at least 1 so that each pass can make
    // progress. For r = -100 and two columns, 50 / 8 gives 6. The column count is cast to int to
    // keep the division signed.
    const int step = std::max(1, static_cast<int>((-r / static_cast<int>(Columns.size())) / 8));
    bool narrow = true;
    // Each pass takes one step from the columns that stay wider than their caption after it. The
    // room gained this way goes to the stretched column after the loop.
    for (int pass = 0; pass < 11; ++pass) {
      for (auto& c : Columns) {
        if (captionPixels(c) < c.Width - step) c.Width -= step;
      }
      r = remaining();
      narrow = Columns[s].Width < captionPixels(Columns[s]);
      if (r > 0 && !narrow) break;
    }
    Columns[s].Width += r;
  }
  // Adding a negative r can take a width below zero: 40 with r = -60 gives -20, which ends as 0.
  for (auto& c : Columns) c.Width = std::max(c.Width, 0);
}

}  // namespace norvik
