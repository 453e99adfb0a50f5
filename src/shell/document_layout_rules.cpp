/*
 * Keeps the tab orders of the layout table and turns its rows into settings text. Both public
 * functions first copy a section's rows, sorted, through SectionRows and loop over that copy, so
 * moving the table cursor afterwards does not disturb them. They hold the layout table on its
 * primary index while they run, which the lookups by RscId depend on. upMoveTabOrder writes back
 * to the layout table, while upWriteLayoutSettings only reads it and stores its lists in the
 * second table through WriteRow.
 */
#include "shell/document_layout_rules.h"

#include <algorithm>
#include <vector>

#include "common/settings_rows.h"
#include "engine/query/dataset/tessel_table.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "shell/users_table.h"

namespace norvik {

namespace {

struct TLayoutRow {
  int RscId = 0;
  std::string RscName;
  bool Shown = false;
  std::string CompCaption, Caption, Component;
  int Order = 0;
};

std::string Text(TTesselTable& t, const char* field) { return t.FieldByName(field)->AsString(); }

// The rows of one form and section, in tab order.
std::vector<TLayoutRow> SectionRows(TTesselTable& Layout, std::string_view FormName,
                                    std::string_view Section) {
  std::vector<TLayoutRow> rows;
  for (Layout.First(); !Layout.Eof(); Layout.Next()) {
    if (Text(Layout, "RscType") != FormName || Text(Layout, "RscSection") != Section) continue;
    rows.push_back({Layout.FieldByName("RscId")->AsInteger(), Trim(Text(Layout, "RscName")),
                    Layout.FieldByName("RscOption")->AsBoolean(), Text(Layout, "CompCaption"),
                    Text(Layout, "Caption"), Text(Layout, "Component"),
                    Layout.FieldByName("RscOrder")->AsInteger()});
  }
  // Rows with equal RscOrder keep the order in which the table gave them, so ties do not shuffle
  // the lists built from them.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const TLayoutRow& a, const TLayoutRow& b) { return a.Order < b.Order; });
  return rows;
}

void WriteRow(TTesselTable& Rsc, std::string_view FormName, const std::string& Key,
              const std::string& Value) {
  if (!Rsc.Active()) Rsc.Open();
  Rsc.SetIndexName("byRscName");
  // FindKey searches the current index, so byRscName has to be set first. A new row is posted
  // before upSetRsc is asked to fill RscMemo for its key.
  if (!Rsc.FindKey({Variant(Key)})) {
    Rsc.Append();
    Rsc.FieldByName("RscName")->SetAsString(Key);
    Rsc.FieldByName("RscType")->SetAsString(FormName);
    Rsc.Post();
  }
  upSetRsc(Rsc, Key, "RscMemo", Value);
}

}  // namespace

std::string ufLayoutSection(int Section) { return "Section" + std::to_string(Section); }

int upMoveTabOrder(TTesselTable& Layout, int RscId, int NewOrder) {
  // The primary index: edits do not move rows while they are walked.
  TIndexGuard primary(Layout, "");
  if (!Layout.FindKey({Variant(RscId)})) return 0;
  const std::string form = Text(Layout, "RscType");
  const std::string section = Text(Layout, "RscSection");
  const int old = Layout.FieldByName("RscOrder")->AsInteger();
  // This walk leaves the cursor past the last row, so form, section and old order are read before
  // it and each row is looked up again below.
  const std::vector<TLayoutRow> rows = SectionRows(Layout, form, section);
  // With five rows a NewOrder of 9 becomes 5 and one of 0 becomes 1. The inner max keeps the upper
  // bound from falling below the lower one, which std::clamp does not allow.
  const int order = std::clamp(NewOrder, 1, std::max(1, static_cast<int>(rows.size())));
  if (order == old) return old;
  // Moving 5 to 2 raises the former 2, 3 and 4 to 3, 4 and 5. The comparisons use the copied
  // orders, so values already written do not affect them.
  for (const TLayoutRow& row : rows) {
    int changed = row.Order;
    if (row.RscId == RscId) {
      changed = order;
    } else if (order > old && row.Order > old && row.Order <= order) {
      changed = row.Order - 1;
    } else if (order < old && row.Order >= order && row.Order < old) {
      changed = row.Order + 1;
    }
    if (changed == row.Order || !Layout.FindKey({Variant(row.RscId)})) continue;
    Layout.Edit();
    Layout.FieldByName("RscOrder")->SetAsInteger(changed);
    Layout.Post();
  }
  return order;
}

void upWriteLayoutSettings(TTesselTable& Layout, TTesselTable& Rsc, std::string_view FormName) {
  TIndexGuard primary(Layout, "");
  for (int section = 1; section <= kLayoutSections; ++section) {
    const std::vector<TLayoutRow> rows = SectionRows(Layout, FormName, ufLayoutSection(section));
    if (rows.empty()) continue;
    // The first row in tab order names the settings rows of the whole section; the RscName of the
    // other rows is not used.
    const std::string& prefix = rows.front().RscName;
    std::string captionOn, captionOff, componentOn, componentOff, title, fieldList;
    for (const TLayoutRow& row : rows) {
      // A shown row adds its Caption and its CompCaption to captionOn as a pair, a hidden row adds
      // its Caption alone to captionOff.
      if (row.Shown) {
        captionOn += row.Caption + ", " + row.CompCaption + ", ";
        componentOn += row.Component + ", ";
        title += row.CompCaption + ", ";
        fieldList += row.Component + ", ";
      } else {
        captionOff += row.Caption + ", ";
        componentOff += row.Component + ", ";
      }
    }
    if (section <= 3) {
      WriteRow(Rsc, FormName, prefix + "CaptionOn", captionOn);
      WriteRow(Rsc, FormName, prefix + "CaptionOff", captionOff);
      WriteRow(Rsc, FormName, prefix + "ComponentOn", componentOn);
      WriteRow(Rsc, FormName, prefix + "ComponentOff", componentOff);
    } else {
      WriteRow(Rsc, FormName, prefix + "Title", title);
      WriteRow(Rsc, FormName, prefix + "FieldList", fieldList);
    }
  }
}

}  // namespace norvik
