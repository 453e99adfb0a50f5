#pragma once

// What the layout editors share: the rows of one stored layout held in
// memory while the user edits them, listed in a grid of caption, section,
// show, row, column and field width; the number edits of the band heights
// and settings values; and the question before edits are thrown away.
//
// Edits stay pending in the rows until a save writes them all in one
// transaction (layout_store.h): a failed save writes nothing and keeps them.

#include <string>
#include <vector>

#include "reporting/forms/layout_store.h"

namespace norvik {

class TControl;
class TEdit;
class TForm;
class TStringGrid;

// The editor's two red notes at its top left, "This form is designed
// primarily for a consultant" / "to adjust your preprint form !", and the
// grid's units "6 Rows / Inch" and "10 Columns / Inch" at (UnitsLeft,
// UnitsTop), on Parent (the editor itself when none is given).
void upAddLayoutEditorNotes(TForm& Editor, int UnitsLeft, int UnitsTop, TControl* Parent = nullptr);

class TLayoutRowsGrid {
 public:
  // Sets up the grid's columns; the titles come from the settings list
  // "frmFormCustom-grdLayout-Displays" when it names all six.
  explicit TLayoutRowsGrid(TStringGrid& Grid);

  // Loads the stored rows of FormName ("" loads none). The grid lists the
  // field rows that have a caption and a Section above LastSettingsSection:
  // band and settings rows are edited elsewhere or not at all.
  void Load(const std::string& FormName, const std::string& LastSettingsSection);
  // Forgets the rows and their pending edits.
  void Drop();

  const std::string& FormName() const { return formName_; }
  bool Empty() const { return rows_.empty(); }
  // The first row of a Section, or nullptr.
  TFormLayoutRow* SectionRow(const std::string& Section);
  // The grid line that lists a caption; -1 when none does.
  int LineOf(const std::string& Caption) const;

  // Takes the grid's edits into the rows and writes every row in one
  // transaction; a failure is passed on and the edits stay pending.
  void Save(const TLayoutSaveOptions& Options = {});

 private:
  void ShowRows();
  void TakeGrid();

  TStringGrid& grid_;
  std::string formName_;
  std::vector<TFormLayoutRow> rows_;
  std::vector<std::size_t> listed_;  // the rows the grid lists, by grid line
};

// Text as a number into Value; false, and Value alone, when it is none.
bool ufLayoutNumber(const std::string& Text, double& Value);
// The edit's text as a number into Value. A text that does not convert
// shows "'" + text + "'" + " is not a valid floating number!", puts the
// focus back into the edit and leaves Value alone.
bool ufTakeLayoutNumber(TEdit& Edit, double& Value);
// A value in fixed notation with that many decimals.
std::string ufLayoutNumberText(double Value, int Decimals);
// Asks "Do you want to exit without save?"; true for Yes.
bool ufExitLayoutWithoutSave();

}  // namespace norvik
