/*
 * Applies the stored order and the criteria text to a report form by finding its components at run
 * time, by type or by name. An order row is applied in one of two ways: an index order changes the
 * form's table at once, while an SQL order only hands back a field for upApplyReportOrderToQuery
 * to splice into the query. Components that the form lacks are skipped without an error.
 */
#include "reporting/forms/report_form_criteria.h"

#include <algorithm>

#include "engine/query/dataset/tessel_query.h"
#include "engine/query/dataset/tessel_table.h"
#include "platform/core/conversions.h"
#include "platform/core/string_list.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/ui/form.h"
#include "reporting/criteria_filter.h"
#include "reporting/criteria_readers.h"
#include "reporting/criteria_store.h"

namespace norvik {

namespace {

constexpr int kCriteriaLineLeft = 10;
constexpr int kCriteriaLineHeight = 13;
constexpr int kCriteriaLineStep = 15;

}  // namespace

void upSetReportGroupField(TComponent& Form, std::string_view Field) {
  for (int i = 0; i < Form.ComponentCount(); ++i) {
    auto* group = dynamic_cast<TQRGroup*>(Form.Components(i));
    // The loop goes on after a match, so several groups of this name all get the field.
    if (group != nullptr && SameText(group->Name(), "qrpgroup")) group->SetDataField(Field);
  }
}

void upApplyOrderRow(TForm& Form, std::string_view Table, std::string& Field) {
  Field.clear();
  const TReportOrderRow row = ufReadOrderRow(Form.Caption(), Table);
  if (!row.Found) return;
  // An SQL order touches no component here; the caller has to use the field.
  if (row.IsSQL()) {
    Field = row.FieldName;
    return;
  }
  auto* table = dynamic_cast<TTesselTable*>(Form.FindComponent(row.RscName));
  // A form without the named table still gets its group field below.
  if (table != nullptr) table->SetIndexName(row.FieldName);
  upSetReportGroupField(Form, row.GroupField());
}

void upGetReportOrder(TForm& Form, std::string& Field) {
  upApplyOrderRow(Form, kReportTable, Field);
}

void upApplyReportOrderToQuery(TForm& Form, TTesselQuery& Query) {
  std::string field;
  upGetReportOrder(Form, field);
  const std::string group = upSpliceOrderBy(Query, field);
  // An empty result must not overwrite the group field that an index order may have set just
  // before.
  if (!group.empty()) upSetReportGroupField(Form, group);
}

void upPrintCriteriaDesc(TComponent& Form, TQRBand& Band, const TStringList& Lines, int Top) {
  // The lines run across the page, so the labels take the page's width.
  int width = 65;
  if (const TQuickReport* report = Band.Parent()) {
    const double room = report->PageWidth() - report->Page().LeftMargin -
                        report->Page().RightMargin - kCriteriaLineLeft;
    // A page 800 wide with margins of 40 gives 800 - 40 - 40 - 10 = 710; a very narrow page still
    // gets 65.
    width = std::max(width, static_cast<int>(room));
  }
  for (int i = 0; i < Lines.Count(); ++i) {
    auto* label = new TQRLabel(&Form, &Band);
    label->SetName("qrpLblAdded" + std::to_string(i));
    label->SetCaption(Lines[i]);
    // With Top 5 the third line (i = 2) lies at 5 + 15 x 2 = 35.
    label->SetBounds(kCriteriaLineLeft, Top + kCriteriaLineStep * i, width, kCriteriaLineHeight);
    label->SetVisible(true);
  }
  Band.SetHeight(Band.Height() + kCriteriaLineStep * Lines.Count());
}

}  // namespace norvik
