/*
 * Reads and writes form layout rows, with optional values standing for empty database fields. Two
 * writers share RunOverRows, which opens the table and handles the rows in one transaction, but
 * they differ in what an empty value means. Saving an edited layout clears the field and never
 * adds rows, while writing a default layout leaves the stored value alone and appends rows that
 * are missing. Both find a row by form name and component name. ufDefaultFormLayout only computes
 * rows and touches no table.
 */
#include "reporting/forms/layout_store.h"

#include <utility>

#include "common/table_utils.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "reporting/form_layout_units.h"

namespace norvik {

namespace {


// The index is chosen before opening; a caller that wants a filter sets it before this call.
void OpenLayoutTable(TCTable& Table, const char* Index) {
  Table.SetDatabaseName("Norvikdbase");
  Table.SetTableName(kFormLayoutTable);
  Table.SetIndexName(Index);
  Table.Open();
}

// Passing the accessor as a member pointer lets one routine serve every type. A null field gives
// no value, so it stays distinct from a stored 0 or false.
template <typename T>
std::optional<T> Read(const TField* Field, T (TField::*As)() const) {
  if (Field->IsNull()) return std::nullopt;
  return (Field->*As)();
}

std::optional<std::string> ReadText(const TField* Field) {
  if (Field->IsNull()) return std::nullopt;
  return Field->AsString();
}

// The two names are trimmed because they become the search key of a later save. Section, Caption
// and Unit keep their blanks, so code that compares a Section trims it first.
TFormLayoutRow ReadRow(const TCTable& Table) {
  TFormLayoutRow row;
  row.FormName = Trim(Table.FieldByName("FormName")->AsString());
  row.ComponentName = Trim(Table.FieldByName("ComponentName")->AsString());
  row.Section = ReadText(Table.FieldByName("Section"));
  row.Caption = ReadText(Table.FieldByName("Caption"));
  row.Top = Read<int>(Table.FieldByName("Top"), &TField::AsInteger);
  row.Left = Read<int>(Table.FieldByName("Left"), &TField::AsInteger);
  row.Width = Read<int>(Table.FieldByName("Width"), &TField::AsInteger);
  row.Height = Read<int>(Table.FieldByName("Height"), &TField::AsInteger);
  row.FieldWidth = Read<double>(Table.FieldByName("FieldWidth"), &TField::AsFloat);
  row.Column = Read<int>(Table.FieldByName("Column"), &TField::AsInteger);
  row.Row = Read<int>(Table.FieldByName("Row"), &TField::AsInteger);
  row.BandHeight = Read<double>(Table.FieldByName("BandHeight"), &TField::AsFloat);
  row.Visible = Read<bool>(Table.FieldByName("Visible"), &TField::AsBoolean);
  row.Unit = ReadText(Table.FieldByName("Unit"));
  return row;
}

// Each Write* sets the field to the value, or empties it.
void WriteInt(TCTable& Table, const char* Name, const std::optional<int>& Value) {
  TField* field = Table.FieldByName(Name);
  Value ? field->SetAsInteger(*Value) : field->Clear();
}
void WriteFloat(TCTable& Table, const char* Name, const std::optional<double>& Value) {
  TField* field = Table.FieldByName(Name);
  Value ? field->SetAsFloat(*Value) : field->Clear();
}
void WriteBool(TCTable& Table, const char* Name, const std::optional<bool>& Value) {
  TField* field = Table.FieldByName(Name);
  Value ? field->SetAsBoolean(*Value) : field->Clear();
}
void WriteText(TCTable& Table, const char* Name, const std::optional<std::string>& Value) {
  TField* field = Table.FieldByName(Name);
  Value ? field->SetAsString(*Value) : field->Clear();
}

// Only the fields the row holds; the others keep their stored values.
template <typename T, typename W>
void WriteHeld(TCTable& Table, const char* Name, const std::optional<T>& Value, W Write) {
  // The test comes before Write because the Write* routines would clear the field for an empty
  // value.
  if (Value) Write(Table, Name, Value);
}

// The values must follow the key order of the "byFormComponent" index, which RunOverRows selects.
bool FindRow(TCTable& Table, const TFormLayoutRow& Row) {
  return Table.FindKey({Variant(Row.FormName), Variant(Row.ComponentName)});
}

// Runs Work over the rows inside one transaction on the layout table.
template <typename Work>
void RunOverRows(const std::vector<TFormLayoutRow>& Rows, const TLayoutSaveOptions& Options,
                 Work&& WriteOne) {
  // The table is opened first because the transaction needs its database. An exception from a row
  // or from the callback leaves the loop at once, so no later row is attempted.
  TCTable table(nullptr);
  OpenLayoutTable(table, "byFormComponent");
  upRunInTransaction(*table.Database(), [&] {
    for (std::size_t i = 0; i < Rows.size(); ++i) {
      WriteOne(table, Rows[i]);
      // The callback gets the index in Rows and also runs for a row that upSaveFormLayout skipped
      // as not found.
      if (Options.AfterRowWritten) Options.AfterRowWritten(i);
    }
  });
}

// The band name is compared without regard to case. A field on another band gets "", and its
// default row then has no Section.
std::string FieldSection(const std::string& ParentBand) {
  const std::string band = UpperCase(ParentBand);
  if (band == "QRPPAGEHEADER1") return "A";
  if (band == "QRPSUBDETAIL") return "B";
  if (band == "QRPPAGEFOOTER") return "C";
  return {};
}

// A band of another kind has no Section, so writing its default row leaves a stored Section as it
// is.
std::optional<std::string> BandSection(TLayoutBandKind Kind) {
  switch (Kind) {
    case TLayoutBandKind::PageHeader:
      return "1";
    case TLayoutBandKind::SubDetail:
      return "2";
    case TLayoutBandKind::PageFooter:
      return "3";
    case TLayoutBandKind::Other:
      break;
  }
  return std::nullopt;
}

}  // namespace

std::vector<TFormLayoutRow> ufLoadFormLayout(const std::string& FormName) {
  TCTable table(nullptr);
  // The filter is in place before the table opens, so the loop meets only this form's rows,
  // whatever the case of the name. QuotedStr keeps a quote inside the name from ending the filter
  // text.
  table.SetFilterOptions({foCaseInsensitive});
  table.SetFilterText("(FormName = " + QuotedStr(FormName) + ")");
  table.SetFiltered(true);
  OpenLayoutTable(table, "byFormCaption");
  std::vector<TFormLayoutRow> rows;
  // Read under the table's transaction hold, so the rows are those of one save.
  upRunInTransaction(*table.Database(), [&] {
    for (table.First(); !table.Eof(); table.Next()) rows.push_back(ReadRow(table));
  });
  return rows;
}

// The result points into Rows and is valid only while that vector is unchanged. If several rows
// share a Section, the first is returned.
const TFormLayoutRow* ufLayoutSectionRow(const std::vector<TFormLayoutRow>& Rows, const std::string& Section) {
  for (const TFormLayoutRow& row : Rows) {
    if (row.Section && Trim(*row.Section) == Section) return &row;
  }
  return nullptr;
}

// Only the five editable fields are written, and a row without a stored counterpart is skipped. An
// emptied value is an edit too: a Column the user blanked is cleared in the table.
void upSaveFormLayout(const std::vector<TFormLayoutRow>& Rows, const TLayoutSaveOptions& Options) {
  RunOverRows(Rows, Options, [](TCTable& Table, const TFormLayoutRow& Row) {
    if (!FindRow(Table, Row)) return;
    Table.Edit();
    WriteBool(Table, "Visible", Row.Visible);
    WriteInt(Table, "Row", Row.Row);
    WriteInt(Table, "Column", Row.Column);
    WriteFloat(Table, "FieldWidth", Row.FieldWidth);
    WriteFloat(Table, "BandHeight", Row.BandHeight);
    Table.Post();
  });
}

std::vector<TFormLayoutRow> ufDefaultFormLayout(const std::string& FormName,
                                                const std::vector<TLayoutComponent>& Components) {
  std::vector<TFormLayoutRow> rows;
  // Index 0 is passed over without a row, so the caller decides by its order which component that
  // is.
  for (std::size_t i = 1; i < Components.size(); ++i) {
    const TLayoutComponent& component = Components[i];
    if (component.Kind == TLayoutComponentKind::Other) continue;
    TFormLayoutRow row;
    row.FormName = FormName;
    row.ComponentName = component.Name;
    // The measurements below are converted to match this unit, which ApplyRow in form_layout.cpp
    // passes to its conversions back to pixels.
    row.Unit = "inch";
    if (component.Kind == TLayoutComponentKind::Band) {
      // An empty string is a held value, unlike no value, so writing the default overwrites a
      // band's stored caption.
      row.Caption = "";
      row.Section = BandSection(component.BandKind);
      row.Height = component.Height;
      row.BandHeight = ufPixelsToInches(component.Height);
      row.Visible = true;
    } else {
      row.Top = component.Top;
      row.Left = component.Left;
      row.Width = component.Width;
      row.FieldWidth = ufPixelsToInches(component.Width);
      row.Column = ufPixelsToColumn(component.Left);
      const std::string section = FieldSection(component.ParentBand);
      // Without a known band the Section stays unheld, and a stored one survives the write.
      if (!section.empty()) row.Section = section;
      // Row is given only where applying uses it: in section "B" the row position is ignored, and
      // a field on an unknown band gets none.
      if (section == "A" || section == "C") row.Row = ufPixelsToRow(component.Top);
      // A new label row stays hidden until the user ticks it.
      if (component.Kind == TLayoutComponentKind::DataText) row.Visible = true;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// Running this over an existing layout resets positions but keeps what the row does not hold. A
// default label row holds neither Caption nor Visible, so a label the user had captioned and
// ticked stays that way.
void upWriteFormLayout(const std::vector<TFormLayoutRow>& Rows, const TLayoutSaveOptions& Options) {
  RunOverRows(Rows, Options, [](TCTable& Table, const TFormLayoutRow& Row) {
    if (FindRow(Table, Row)) {
      Table.Edit();
    } else {
      // The key fields are set only for a new row; an existing one was found by them.
      Table.Append();
      Table.FieldByName("FormName")->SetAsString(Row.FormName);
      Table.FieldByName("ComponentName")->SetAsString(Row.ComponentName);
    }
    WriteHeld(Table, "Section", Row.Section, WriteText);
    WriteHeld(Table, "Caption", Row.Caption, WriteText);
    WriteHeld(Table, "Top", Row.Top, WriteInt);
    WriteHeld(Table, "Left", Row.Left, WriteInt);
    WriteHeld(Table, "Width", Row.Width, WriteInt);
    WriteHeld(Table, "Height", Row.Height, WriteInt);
    WriteHeld(Table, "FieldWidth", Row.FieldWidth, WriteFloat);
    WriteHeld(Table, "Column", Row.Column, WriteInt);
    WriteHeld(Table, "Row", Row.Row, WriteInt);
    WriteHeld(Table, "BandHeight", Row.BandHeight, WriteFloat);
    WriteHeld(Table, "Visible", Row.Visible, WriteBool);
    WriteHeld(Table, "Unit", Row.Unit, WriteText);
    Table.Post();
  });
}

}  // namespace norvik
