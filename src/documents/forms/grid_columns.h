#pragma once

// Column widths of the document forms' text grids that follow what the
// columns show: a title or value wider than its column's width in
// characters widens the column, so the grid never cuts a caption or a
// listed value (a long payment term, a translated title, a larger font).

#include <string>
#include <utility>
#include <vector>

namespace norvik {

class TStringGrid;

// A dialog's read-only list: row selection, the titles (translated) in the
// first row, no fixed column, and each column Columns' width in characters
// or its widest text's, when wider (upKeepColumnsWide).
void upSetupListGrid(TStringGrid* Grid, const std::vector<std::pair<std::string, int>>& Columns);

// Widens each column of Grid to its widest text in rows FirstRow to
// LastRow (-1: the last row), as the grid's font draws it; a column never
// gets narrower. The title row alone: FirstRow 0, LastRow 0.
void upWidenColumnsToText(TStringGrid* Grid, int FirstRow = 0, int LastRow = -1);
// Widens Grid's columns now and again whenever its font changes (the
// desktop's font, a translation's): to their titles alone with TitlesOnly,
// else to all their texts.
void upKeepColumnsWide(TStringGrid* Grid, bool TitlesOnly);

}  // namespace norvik
