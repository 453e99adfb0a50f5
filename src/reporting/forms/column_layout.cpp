/*
 * Rebuilds the column geometry of a report's bands from stored layout rows. upApplyColumnLayout
 * reads the rows once, splits them into band names per section and new captions, and hands each
 * band it finds on the form to ReLayBand together with that section's fields by position.
 * ReLayBand first groups the band's components into columns and measures them, then places the
 * shown ones from left to right. The design geometry is read from the controls themselves and
 * overwritten in place, so measuring has to be finished before the first control moves.
 */
#include "reporting/forms/column_layout.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/ui/form.h"
#include "reporting/criteria_store.h"

namespace norvik {

namespace {

constexpr int kMaxSequence = 50;
constexpr std::size_t kMaxLayoutComponents = 100;
constexpr int kTextInset = 3;

// One layoutTb.db row of the key.
struct TLayoutRow {
  std::string ComponentType;
  int Section = 0;
  std::string ComponentName;
  std::string FieldName;
  std::string CaptionNew;
  bool Show = false;
  int Sequence = 0;
};

std::vector<TLayoutRow> ReadLayoutRows(const std::string& Key) {
  auto table = CriteriaTable(kLayoutTable, Key, "byForm");
  table->Open();
  table->SetRange({Variant(Key)}, {Variant(Key)});
  std::vector<TLayoutRow> rows;
  for (table->First(); !table->Eof(); table->Next()) {
    TLayoutRow row;
    row.ComponentType = table->FieldByName("ComponentType")->AsString();
    row.Section = table->FieldByName("Section")->AsInteger();
    row.ComponentName = table->FieldByName("ComponentName")->AsString();
    row.FieldName = table->FieldByName("FieldName")->AsString();
    row.CaptionNew = table->FieldByName("CaptionNew")->AsString();
    row.Show = table->FieldByName("Show")->AsBoolean();
    row.Sequence = table->FieldByName("Sequence")->AsInteger();
    rows.push_back(std::move(row));
  }
  return rows;
}

bool Holds(const std::string& Upper, std::string_view Part) {
  return Upper.find(Part) != std::string::npos;
}

// One layout component of a band. Box implies IsShape; a horizontal line has IsShape alone, so it
// follows a box and begins a column only as the band's leftmost item.
struct TItem {
  TQRPrintable* Control = nullptr;
  std::string Upper;      // the name upper-cased
  std::string FieldName;  // labels, data texts and sums
  bool Box = false;       // a rectangle
  bool IsShape = false;
  int Column = 0;
};

// The field a text control prints under: its name less the prefix of its
// kind, cut before "SFX".
std::string ComponentFieldName(const TQRPrintable& Control, const std::string& Upper) {
  std::size_t prefix = 0;
  if (dynamic_cast<const TQRLabel*>(&Control) != nullptr) {
    prefix = 6;
  } else if (dynamic_cast<const TQRDBCalc*>(&Control) != nullptr) {
    prefix = 9;
  } else if (dynamic_cast<const TQRDBText*>(&Control) != nullptr) {
    prefix = 8;
  } else {
    return {};
  }
  // For example, a TQRDBText whose upper-cased name is QRDBTEXTCITYSFX2 loses 8 characters and
  // then the tail from SFX on, which leaves CITY. A name no longer than its prefix gives an empty
  // field name.
  std::string name = Upper.size() > prefix ? Upper.substr(prefix) : std::string();
  const std::size_t sfx = name.find("SFX");
  if (sfx != std::string::npos) name.erase(sfx);
  return name;
}

std::vector<TItem> LayoutItems(const TQRBand& Band) {
  std::vector<TItem> items;
  // The limit counts the components kept, so controls skipped below do not use it up.
  for (int i = 0; i < Band.ControlCount() && items.size() < kMaxLayoutComponents; ++i) {
    TQRPrintable* control = Band.Controls(i);
    TItem item;
    item.Control = control;
    item.Upper = UpperCase(control->Name());
    if (const auto* shape = dynamic_cast<const TQRShape*>(control)) {
      const bool box = shape->Shape() == qrsRectangle;
      if ((!box && shape->Shape() != qrsHorLine) || Holds(item.Upper, "BSL")) continue;
      item.Box = box;
      item.IsShape = true;
    } else if (dynamic_cast<const TQRLabel*>(control) == nullptr &&
               dynamic_cast<const TQRDBText*>(control) == nullptr &&
               dynamic_cast<const TQRDBCalc*>(control) == nullptr) {
      continue;
    } else {
      item.FieldName = ComponentFieldName(*control, item.Upper);
    }
    items.push_back(std::move(item));
  }
  // By Left; at one Left the box first, so it begins its column.
  std::stable_sort(items.begin(), items.end(), [](const TItem& a, const TItem& b) {
    if (a.Control->Left() != b.Control->Left()) return a.Control->Left() < b.Control->Left();
    return a.Box && !b.Box;
  });
  return items;
}

// A run of neighbours in the sorted items. Width keeps the design width of the first item, because
// the control's own width is overwritten during placing.
struct TColumn {
  std::size_t First = 0;  // index of its first item (its box)
  std::size_t End = 0;    // one past its last item
  int Width = 0;
};

// Positions is indexed by sequence number with entry 0 unused, and its field names are upper-cased
// to match TItem; Captions is keyed by the upper-cased component name.
void ReLayBand(TQRBand& Band, const std::vector<std::vector<std::string>>& Positions,
               const std::map<std::string, std::string>& Captions) {
  std::vector<TItem> items = LayoutItems(Band);
  if (items.empty()) return;

  // The design's right edge: that of the boxes, or of every item of a band
  // without boxes.
  const bool boxed = std::any_of(items.begin(), items.end(), [](const TItem& i) { return i.Box; });
  int right = 0;
  for (TItem& item : items) {
    item.Control->SetVisible(false);
    if (item.Box || !boxed) right = std::max(right, item.Control->Left() + item.Control->Width() - 1);
  }

  std::vector<TColumn> columns;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The first item opens a column whatever its kind; after that only a box at a new Left does,
    // so two boxes at one Left share a column. Sorted as box 0, text 3, box 99, text 102, the
    // items form two columns with First and End of 0, 2 and 2, 4.
    const bool starts = columns.empty() ||
                        (items[i].Box && items[i].Control->Left() !=
                                             items[columns.back().First].Control->Left());
    if (starts) columns.push_back({i, i, items[i].Control->Width()});
    columns.back().End = i + 1;
    items[i].Column = static_cast<int>(columns.size()) - 1;
  }
  int designWidth = 0;
  for (const TColumn& column : columns) designWidth += column.Width;
  const int count = static_cast<int>(columns.size());

  for (TItem& item : items) {
    auto* label = dynamic_cast<TQRLabel*>(item.Control);
    if (label == nullptr) continue;
    auto caption = Captions.find(item.Upper);
    if (caption != Captions.end()) label->SetCaption(caption->second);
  }

  auto position = [&](int p) -> const std::vector<std::string>& {
    static const std::vector<std::string> none;
    return p < static_cast<int>(Positions.size()) ? Positions[p] : none;
  };

  int visibleWidth = 0;
  for (int p = 1; p <= count; ++p) {
    const auto& names = position(p);
    if (names.empty()) continue;
    for (const TItem& item : items) {
      const bool named = std::any_of(names.begin(), names.end(),
                                     [&](const std::string& n) { return Holds(item.Upper, n); });
      if (named) {
        visibleWidth += columns[item.Column].Width;
        break;
      }
    }
  }
  // Three columns of 100 with two of them shown give 300 / 200 = 1.5. With nothing shown the
  // factor is 0 and the division is avoided.
  const double factor =
      visibleWidth == 0 ? 0.0 : static_cast<double>(designWidth) / static_cast<double>(visibleWidth);

  int next = 0;
  // Positions above the number of columns are not visited. With boxes at 0, 99 and 198, each 100
  // wide, right is 297. Two shown at factor 1.5 become 150 wide: the first moves next to 149, the
  // second starts there and takes next to 298, past 297, so it is cut to 297 - 149 = 148.
  for (int p = 1; p <= count; ++p) {
    bool placed = false;
    for (const std::string& name : position(p)) {
      for (TItem& item : items) {
        if (item.IsShape || item.FieldName != name) continue;
        item.Control->SetVisible(true);
        const TColumn& column = columns[item.Column];
        TQRPrintable* box = items[column.First].Control;
        if (!placed) {
          placed = true;
          // Left is read before SetLeft below changes it: the test is for a box that stood at the
          // left edge in the design and now lands further right.
          if (auto* shape = dynamic_cast<TQRShape*>(box); shape && box->Left() == 0 && next != 0) {
            shape->Pen().Color = clGray;
            shape->Pen().Width = 0;
          }
          box->SetVisible(true);
          box->SetWidth(static_cast<int>(std::lround(factor * column.Width)));
          box->SetLeft(next);
          next += box->Width() - 1;
          if (next > right) box->SetWidth(right - box->Left());
          // The column's other shapes take the box's new edges. Its texts are passed over here and
          // show only if their own field name is listed.
          for (std::size_t k = column.First + 1; k < column.End; ++k) {
            if (!items[k].IsShape) continue;
            items[k].Control->SetVisible(true);
            items[k].Control->SetLeft(box->Left());
            items[k].Control->SetWidth(box->Width());
          }
        }
        // A text that is its column's first item has been placed as the box.
        if (box == item.Control) continue;
        // The inset applies on both sides: a box at 149 with width 148 gives a text at 152 with
        // width 142.
        item.Control->SetLeft(box->Left() + kTextInset);
        item.Control->SetWidth(box->Width() - 2 * kTextInset);
      }
    }
  }
}

}  // namespace

// The form's caption leads to the key of the rows, so it must be final before this call.
void upApplyColumnLayout(TForm& Form) {
  const std::string key = ufReportKey(Form.Caption());
  const std::vector<TLayoutRow> rows = ReadLayoutRows(key);

  std::map<int, std::vector<std::string>> bands;
  std::map<std::string, std::string> captions;
  for (const TLayoutRow& row : rows) {
    if (SameText(row.ComponentType, "QRP")) {
      const std::string upper = UpperCase(row.ComponentName);
      if (Holds(upper, "BLNK") || Holds(upper, "PAGEHEADER1")) continue;
      auto& names = bands[row.Section];
      names.insert(names.begin(), row.ComponentName);
    } else if (SameText(row.ComponentType, "QRPLbl")) {
      // Captions are gathered across sections and whatever the row's Show says; emplace keeps the
      // first one when a component name occurs twice.
      captions.emplace(UpperCase(row.ComponentName), row.CaptionNew);
    }
  }

  // Only sections that list bands are visited: a stored section number is
  // not a count to loop up to.
  for (const auto& [section, names] : bands) {
    if (section < 1) continue;
    std::vector<std::vector<std::string>> positions(kMaxSequence + 1);
    for (const TLayoutRow& row : rows) {
      if (!SameText(row.ComponentType, "QRPLbl") || row.Section != section || !row.Show) continue;
      // Rows outside the range are dropped before they can index past positions. Rows sharing a
      // sequence number stay together in row order.
      if (row.Sequence < 1 || row.Sequence > kMaxSequence) continue;
      positions[row.Sequence].push_back(UpperCase(row.FieldName));
    }
    for (const std::string& name : names) {
      auto* band = dynamic_cast<TQRBand*>(Form.FindComponent(name));
      if (band == nullptr) continue;
      const std::string upper = UpperCase(name);
      if (Holds(upper, "HEADER") || Holds(upper, "DETAIL") || Holds(upper, "FOOTER") ||
          Holds(upper, "SUMMARY")) {
        ReLayBand(*band, positions, captions);
      }
    }
  }
}

}  // namespace norvik
