/*
 * Keeps one layout's rows in memory and lets a string grid edit some of them. Load fills the rows
 * and an index list of those to show, ShowRows writes them as text, and TakeGrid parses that text
 * back by the same index list. Typed text reaches the rows only when Save calls TakeGrid, just
 * before writing. Rows that are not listed can be changed through SectionRow and are saved along
 * with the rest.
 */
#include "reporting/forms/layout_rows_grid.h"

#include <optional>

#include "common/forms/dictionary.h"
#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/form.h"
#include "platform/ui/message_service.h"
#include "platform/ui/std_controls.h"
#include "platform/ui/string_grid.h"

namespace norvik {

namespace {

// Grid columns: the caption and section are shown, the others edited.
enum TLayoutColumn { colCaption, colSection, colShow, colRow, colColumn, colFieldWidth, colCount };
constexpr const char* kColumnTitles[colCount] = {"Caption", "Section", "Show", "Row", "Column", "Field Width"};
constexpr int kColumnWidths[colCount] = {240, 60, 60, 80, 80, 100};

// The settings list replaces the built-in titles only as a whole: a list of five or seven names is
// ignored, so each column has a title to index.
std::vector<std::string> ColumnTitles() {
  TCTable rsc(nullptr);
  rsc.SetDatabaseName("Norvikdbase");
  rsc.SetTableName("SYSRSC.DB");
  rsc.Open();
  std::vector<std::string> titles = CommaListItems(ufGetRsc(rsc, "frmFormCustom-grdLayout-Displays", "RscMemo"));
  if (titles.size() == colCount) return titles;
  return {std::begin(kColumnTitles), std::end(kColumnTitles)};
}

std::string IntText(const std::optional<int>& Value) { return Value ? std::to_string(*Value) : std::string(); }

// A typed whole number or number; empty text empties the field, text that
// is no number keeps the old value.
template <typename T>
std::optional<T> Parsed(const std::string& Text, std::optional<T> Old) {
  const std::string text = Trim(Text);
  if (text.empty()) return std::nullopt;
  double value = 0;
  if (!TryStrToFloat(text, value, ProgramSettings().FormatSettings)) return Old;
  // For whole numbers the cast drops the fraction. With 12 as the old value, empty text gives no
  // value, "abc" gives 12, and a typed 7.9 gives 7.
  return static_cast<T>(value);
}

// A row without a Section yields "", which is never above LastSettingsSection, so Load does not
// list it.
std::string SectionOf(const TFormLayoutRow& Row) { return Row.Section ? Trim(*Row.Section) : std::string(); }

}  // namespace

void upAddLayoutEditorNotes(TForm& Editor, int UnitsLeft, int UnitsTop, TControl* Parent) {
  TControl* parent = Parent != nullptr ? Parent : &Editor;
  auto* note1 = MakeControl<TLabel>(&Editor, parent, "lblNote1", 16, 8, 420, 17);
  note1->SetCaption("This form is designed primarily for a consultant");
  auto* note2 = MakeControl<TLabel>(&Editor, parent, "lblNote2", 16, 26, 420, 17);
  note2->SetCaption("to adjust your preprint form !");
  for (TLabel* note : {note1, note2}) {
    TFont font = note->Font();
    font.Color = clRed;
    note->SetFont(font);
  }
  MakeControl<TLabel>(&Editor, parent, "lblRows", UnitsLeft, UnitsTop, 180, 17)->SetCaption("6 Rows / Inch");
  MakeControl<TLabel>(&Editor, parent, "lblColumns", UnitsLeft, UnitsTop + 18, 180, 17)
      ->SetCaption("10 Columns / Inch");
}

// The grid is held by reference and must outlive this object. One fixed title row needs at least
// one ordinary row below it, hence the row count of 2.
TLayoutRowsGrid::TLayoutRowsGrid(TStringGrid& Grid) : grid_(Grid) {
  grid_.SetColCount(colCount);
  grid_.SetRowCount(2);
  grid_.SetFixedCols(0);
  grid_.SetFixedRows(1);
  // goEditing opens every cell below the titles to typing, but TakeGrid ignores what is typed into
  // caption and section.
  grid_.SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goEditing, goColSizing});
  const std::vector<std::string> titles = ColumnTitles();
  for (int c = 0; c < colCount; ++c) {
    grid_.SetCells(c, 0, ufTranslateText(titles[static_cast<std::size_t>(c)]));
    grid_.SetColWidths(c, kColumnWidths[c]);
  }
}

// Sections compare as text, where digits sort before letters: with "3" as the limit, "A" is listed
// and "2" is not.
void TLayoutRowsGrid::Load(const std::string& FormName, const std::string& LastSettingsSection) {
  formName_ = FormName;
  rows_ = FormName.empty() ? std::vector<TFormLayoutRow>() : ufLoadFormLayout(FormName);
  listed_.clear();
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const TFormLayoutRow& row = rows_[i];
    if (SectionOf(row) > LastSettingsSection && row.Caption && !Trim(*row.Caption).empty()) listed_.push_back(i);
  }
  ShowRows();
}

// formName_ stays set, but Save does nothing while there are no rows.
void TLayoutRowsGrid::Drop() {
  rows_.clear();
  listed_.clear();
  ShowRows();
}

// The pointer leads into rows_, so it is valid only until the next Load. Changes made through it
// are pending edits like those of the grid.
TFormLayoutRow* TLayoutRowsGrid::SectionRow(const std::string& Section) {
  for (TFormLayoutRow& row : rows_) {
    if (SectionOf(row) == Section) return &row;
  }
  return nullptr;
}

// The match is exact, including case and blanks. The caption can be dereferenced because Load
// lists only rows that have one; the added 1 skips the title line.
int TLayoutRowsGrid::LineOf(const std::string& Caption) const {
  for (std::size_t line = 0; line < listed_.size(); ++line) {
    if (*rows_[listed_[line]].Caption == Caption) return static_cast<int>(line) + 1;
  }
  return -1;
}

void TLayoutRowsGrid::ShowRows() {
  const int lines = static_cast<int>(listed_.size());
  // No listed rows still give 2 grid rows; five give 6.
  grid_.SetRowCount(lines + 1 < 2 ? 2 : lines + 1);
  // With nothing listed the first line remains on screen, so its old text has to be cleared.
  for (int c = 0; c < colCount; ++c) grid_.SetCells(c, 1, "");
  for (std::size_t line = 0; line < listed_.size(); ++line) {
    const TFormLayoutRow& row = rows_[listed_[line]];
    const int r = static_cast<int>(line) + 1;
    grid_.SetCells(colCaption, r, *row.Caption);
    grid_.SetCells(colSection, r, row.Section.value_or(""));
    // A row with no stored visibility shows "No", and TakeGrid turns that into a definite false.
    grid_.SetCells(colShow, r, row.Visible.value_or(false) ? "Yes" : "No");
    grid_.SetCells(colRow, r, IntText(row.Row));
    grid_.SetCells(colColumn, r, IntText(row.Column));
    grid_.SetCells(colFieldWidth, r, row.FieldWidth ? ufLayoutNumberText(*row.FieldWidth, 2) : "");
  }
}

void TLayoutRowsGrid::TakeGrid() {
  for (std::size_t line = 0; line < listed_.size(); ++line) {
    TFormLayoutRow& row = rows_[listed_[line]];
    const int r = static_cast<int>(line) + 1;
    const std::string show = Trim(grid_.Cells(colShow, r));
    // Case does not matter for the words, and any other text, even an empty cell, means hidden.
    row.Visible = SameText(show, "Yes") || SameText(show, "True") || show == "1" || SameText(show, "X");
    row.Row = Parsed<int>(grid_.Cells(colRow, r), row.Row);
    row.Column = Parsed<int>(grid_.Cells(colColumn, r), row.Column);
    row.FieldWidth = Parsed<double>(grid_.Cells(colFieldWidth, r), row.FieldWidth);
  }
}

// TakeGrid must run first, or the text typed since the last load would not be in the rows.
void TLayoutRowsGrid::Save(const TLayoutSaveOptions& Options) {
  if (formName_.empty() || rows_.empty()) return;
  TakeGrid();
  upSaveFormLayout(rows_, Options);
}

bool ufLayoutNumber(const std::string& Text, double& Value) {
  // Converting into a local keeps the caller's number intact when the text does not parse.
  double value = 0;
  if (!TryStrToFloat(Trim(Text), value, ProgramSettings().FormatSettings)) return false;
  Value = value;
  return true;
}

// The false result lets a caller stop before it uses Value. The message quotes the text untrimmed,
// as the user typed it.
bool ufTakeLayoutNumber(TEdit& Edit, double& Value) {
  const std::string text = Edit.Text();
  if (ufLayoutNumber(text, Value)) return true;
  ShowMessage("'" + text + "'" + ufTranslateText(" is not a valid floating number!"));
  Edit.SetFocus();
  return false;
}

// With two decimals 1.5 gives a 1, the configured decimal separator and 50.
std::string ufLayoutNumberText(double Value, int Decimals) {
  return FloatToStrF(Value, TFloatFormat::ffFixed, 15, Decimals, ProgramSettings().FormatSettings);
}

bool ufExitLayoutWithoutSave() {
  return MessageDlg(ufTranslateText("Do you want to exit without save?"), mtConfirmation, {mbYes, mbNo}, 0) == mrYes;
}

}  // namespace norvik
