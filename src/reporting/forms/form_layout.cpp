/*
 * Moves positions between a form's components and its stored layout rows, in both directions.
 * Applying opens a table filtered to the form's caption, finds each row's component by name and
 * converts the row's units to pixels. That table is left open as a named component of the form,
 * and ufLayoutVisible depends on it, so the apply has to run first. Creating a default goes the
 * other way: components are described in plain structures, and layout_store turns them into rows
 * and writes them.
 */
#include "reporting/forms/form_layout.h"

#include <utility>
#include <vector>

#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/ui/form.h"
#include "reporting/form_layout_units.h"
#include "reporting/forms/layout_store.h"

namespace norvik {

namespace {

// The table object the apply leaves with the form.
constexpr const char* kLayoutComponent = "tblFormLayout";

// The form owns the table, so it is freed with the form. The name is what lets FindComponent
// return it later.
TCTable* NewLayoutTable(TForm& Form, const char* Name) {
  auto* table = new TCTable(&Form);
  if (Name != nullptr) table->SetName(Name);
  table->SetDatabaseName("Norvikdbase");
  table->SetTableName(kFormLayoutTable);
  return table;
}

// A field of blanks counts as empty, so the design value is kept.
bool Empty(const TField* Field) {
  return Field->IsNull() || Trim(Field->AsString()).empty();
}

// Section decides how a row is used: "1" and "3" can only set a band height, "2" changes nothing,
// and the remaining values treat the component as a printed control. Empty measurements leave that
// property as designed.
void ApplyRow(TCTable& Rows, TComponent& Component) {
  const std::string section = Trim(Rows.FieldByName("Section")->AsString());
  const TLayoutUnit unit = ufLayoutUnit(Rows.FieldByName("Unit")->AsString());
  if (section == "1" || section == "3") {
    TField* height = Rows.FieldByName("BandHeight");
    if (auto* band = dynamic_cast<TQRBand*>(&Component); band != nullptr && !Empty(height)) {
      band->SetHeight(ufLayoutLengthToPixels(height->AsFloat(), unit));
    }
    return;
  }
  if (section == "2") return;
  auto* control = dynamic_cast<TQRPrintable*>(&Component);
  if (control == nullptr) return;
  // Unlike the measurements below, visibility is set without a check for an empty field.
  control->SetVisible(Rows.FieldByName("Visible")->AsBoolean());
  if (TField* column = Rows.FieldByName("Column"); !Empty(column)) {
    control->SetLeft(ufLayoutColumnToPixels(column->AsInteger(), unit));
  }
  // Sub-detail fields keep their design top: every item line repeats it.
  if (TField* row = Rows.FieldByName("Row"); !Empty(row) && section != "B") {
    control->SetTop(ufLayoutRowToPixels(row->AsInteger(), unit));
  }
  if (TField* width = Rows.FieldByName("FieldWidth"); !Empty(width)) {
    control->SetWidth(ufLayoutLengthToPixels(width->AsFloat(), unit));
  }
}

// A component as the default layout sees it.
TLayoutComponent Describe(TComponent& Component) {
  TLayoutComponent described;
  described.Name = Component.Name();
  if (auto* band = dynamic_cast<TQRBand*>(&Component)) {
    described.Kind = TLayoutComponentKind::Band;
    switch (band->BandType()) {
      case rbPageHeader:
        described.BandKind = TLayoutBandKind::PageHeader;
        break;
      case rbSubDetail:
        described.BandKind = TLayoutBandKind::SubDetail;
        break;
      case rbPageFooter:
        described.BandKind = TLayoutBandKind::PageFooter;
        break;
      default:
        break;
    }
    described.Height = band->Height();
    return described;
  }
  const bool label = dynamic_cast<TQRLabel*>(&Component) != nullptr;
  const bool data = dynamic_cast<TQRDataControl*>(&Component) != nullptr;
  // Anything that is neither a band, a label nor a data control goes back without a Kind being
  // set.
  if (!label && !data) return described;
  const auto& control = static_cast<const TQRPrintable&>(Component);
  // A control that is both a label and a data control counts as data text, which makes its default
  // row visible.
  described.Kind = data ? TLayoutComponentKind::DataText : TLayoutComponentKind::Label;
  // The parent's name later selects section "A", "B" or "C" for the default row.
  if (control.Parent() != nullptr) described.ParentBand = control.Parent()->Name();
  described.Top = control.Top();
  described.Left = control.Left();
  described.Width = control.Width();
  described.Height = control.Height();
  return described;
}

}  // namespace

void upApplyFormLayout(TForm& Form) {
  auto* rows = dynamic_cast<TCTable*>(Form.FindComponent(kLayoutComponent));
  if (rows == nullptr) rows = NewLayoutTable(Form, kLayoutComponent);
  // The table may still be open from an earlier apply, so it is closed before its index and filter
  // change.
  rows->Close();
  // ufLayoutVisible passes caption and component name to FindKey, which needs this index.
  rows->SetIndexName("byFormComponent");
  rows->SetFilterOptions({foCaseInsensitive});
  rows->SetFilterText("(FormName = " + QuotedStr(Form.Caption()) + ")");
  rows->SetFiltered(true);
  rows->Open();
  for (rows->First(); !rows->Eof(); rows->Next()) {
    TComponent* component =
        Form.FindComponent(Trim(rows->FieldByName("ComponentName")->AsString()));
    if (component != nullptr) ApplyRow(*rows, *component);
  }
}

// The lookup moves the cursor of the shared table, so it must not be called from inside a loop
// over its rows.
bool ufLayoutVisible(TForm& Form, const std::string& ComponentName) {
  auto* rows = dynamic_cast<TCTable*>(Form.FindComponent(kLayoutComponent));
  if (rows == nullptr || !rows->Active()) return false;
  if (!rows->FindKey({Variant(Form.Caption()), Variant(ComponentName)})) return false;
  return rows->FieldByName("Visible")->AsBoolean();
}

void upCreateDefaultFormLayout(TForm& Form, const TLayoutSaveOptions& Options) {
  // The report component comes before the bands here: the first of the
  // printed components (the blank top band) is the one left without a row.
  std::vector<TLayoutComponent> components;
  for (int i = 0; i < Form.ComponentCount(); ++i) {
    TLayoutComponent described = Describe(*Form.Components(i));
    // Other components are dropped here because ufDefaultFormLayout skips index 0; with them in
    // the list, the skipped entry could be one that does not print.
    if (described.Kind != TLayoutComponentKind::Other) components.push_back(std::move(described));
  }
  upWriteFormLayout(ufDefaultFormLayout(Form.Caption(), components), Options);
}

}  // namespace norvik
