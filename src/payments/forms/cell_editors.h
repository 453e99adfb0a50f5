#pragma once

// In-cell editors for the columns of a string grid: a date column is edited
// in a date edit whose button opens the calendar, an amount column in a
// number edit whose button opens the calculator. A value picked there is
// written into the cell at once (the grid's OnSetEditText runs); a value
// typed is written when the editor closes, as in any cell. The grid keeps
// its own drawing; its caption rows get no editor.

namespace norvik {

class TStringGrid;

enum class TCellEditorKind { Date, Amount };

void upSetCellEditor(TStringGrid* Grid, int Column, TCellEditorKind Kind);

}  // namespace norvik
