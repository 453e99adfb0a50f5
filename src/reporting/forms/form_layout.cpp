#include "reporting/forms/form_layout.h"

#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/ui/form.h"
#include "reporting/form_layout_units.h"

namespace norvik {

namespace {

constexpr const char* kLayoutTable = "FMLAYOUT.DB";
// The table object the apply leaves with the form.
constexpr const char* kLayoutComponent = "tblFormLayout";

TCTable* NewLayoutTable(TForm& Form, const char* Name) {
  auto* table = new TCTable(&Form);
  if (Name != nullptr) table->SetName(Name);
  table->SetDatabaseName("Norvikdbase");
  table->SetTableName(kLayoutTable);
  return table;
}

bool Empty(const TField* Field) {
  return Field->IsNull() || Trim(Field->AsString()).empty();
}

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

// The section of a field by its band's name; empty for other bands.
std::string FieldSection(const TQRPrintable& Control) {
  if (Control.Parent() == nullptr) return {};
  const std::string band = UpperCase(Control.Parent()->Name());
  if (band == "QRPPAGEHEADER1") return "A";
  if (band == "QRPSUBDETAIL") return "B";
  if (band == "QRPPAGEFOOTER") return "C";
  return {};
}

std::string BandSection(const TQRBand& Band) {
  switch (Band.BandType()) {
    case rbPageHeader:
      return "1";
    case rbSubDetail:
      return "2";
    case rbPageFooter:
      return "3";
    default:
      return {};
  }
}

void WriteFieldRow(TCTable& Rows, const TQRPrintable& Control, bool DataText) {
  Rows.FieldByName("Top")->SetAsInteger(Control.Top());
  Rows.FieldByName("Left")->SetAsInteger(Control.Left());
  Rows.FieldByName("Width")->SetAsInteger(Control.Width());
  Rows.FieldByName("FieldWidth")->SetAsFloat(ufPixelsToInches(Control.Width()));
  Rows.FieldByName("Column")->SetAsInteger(ufPixelsToColumn(Control.Left()));
  const std::string section = FieldSection(Control);
  if (!section.empty()) Rows.FieldByName("Section")->SetAsString(section);
  if (section == "A" || section == "C")
    Rows.FieldByName("Row")->SetAsInteger(ufPixelsToRow(Control.Top()));
  if (DataText) Rows.FieldByName("Visible")->SetAsBoolean(true);
}

void WriteBandRow(TCTable& Rows, const TQRBand& Band) {
  Rows.FieldByName("Caption")->SetAsString("");
  const std::string section = BandSection(Band);
  if (!section.empty()) Rows.FieldByName("Section")->SetAsString(section);
  Rows.FieldByName("Height")->SetAsInteger(Band.Height());
  Rows.FieldByName("BandHeight")->SetAsFloat(ufPixelsToInches(Band.Height()));
  Rows.FieldByName("Visible")->SetAsBoolean(true);
}

}  // namespace

void upApplyFormLayout(TForm& Form) {
  auto* rows = dynamic_cast<TCTable*>(Form.FindComponent(kLayoutComponent));
  if (rows == nullptr) rows = NewLayoutTable(Form, kLayoutComponent);
  rows->Close();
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

bool ufLayoutVisible(TForm& Form, const std::string& ComponentName) {
  auto* rows = dynamic_cast<TCTable*>(Form.FindComponent(kLayoutComponent));
  if (rows == nullptr || !rows->Active()) return false;
  if (!rows->FindKey({Variant(Form.Caption()), Variant(ComponentName)})) return false;
  return rows->FieldByName("Visible")->AsBoolean();
}

void upCreateDefaultFormLayout(TForm& Form) {
  TCTable* rows = NewLayoutTable(Form, nullptr);
  struct TFree {
    TCTable* Table;
    ~TFree() { delete Table; }
  } release{rows};
  rows->SetIndexName("byFormComponent");
  rows->Open();
  for (int i = 1; i < Form.ComponentCount(); ++i) {
    TComponent* component = Form.Components(i);
    auto* band = dynamic_cast<TQRBand*>(component);
    auto* label = dynamic_cast<TQRLabel*>(component);
    auto* data = dynamic_cast<TQRDataControl*>(component);
    if (band == nullptr && label == nullptr && data == nullptr) continue;
    if (rows->FindKey({Variant(Form.Caption()), Variant(component->Name())})) {
      rows->Edit();
    } else {
      rows->Append();
    }
    rows->FieldByName("FormName")->SetAsString(Form.Caption());
    rows->FieldByName("ComponentName")->SetAsString(component->Name());
    rows->FieldByName("Unit")->SetAsString("inch");
    if (band != nullptr) {
      WriteBandRow(*rows, *band);
    } else {
      WriteFieldRow(*rows, *static_cast<TQRPrintable*>(component), data != nullptr);
    }
    rows->Post();
  }
}

}  // namespace norvik
