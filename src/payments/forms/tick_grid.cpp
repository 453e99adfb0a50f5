/*
 * Turns a string grid into a tick list: upFill puts rows in, and Space or a double click comes
 * back out through OnTick. The grid reports the wanted state but leaves its own cell alone, so a
 * tick shows only once upFill runs again.
 */
#include "payments/forms/tick_grid.h"

#include <algorithm>

#include "common/forms/translator.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/form.h"

namespace norvik {

TTickGrid::TTickGrid(TComponent* AOwner) : TStringGrid(AOwner) {
  SetFixedCols(0);
  SetFixedRows(1);
  SetRowCount(1);
  SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRowSelect, goColSizing});
  OnKeyPress = [this](TComponent*, char& Key) {
    if (Key != ' ') return;
    // Zeroing the key consumes the space, so the grid gets no further use of it.
    Key = 0;
    upFlipCurrent();
  };
  OnDblClick = [this](TComponent*) { upFlipCurrent(); };
}

void TTickGrid::upFill(const std::vector<std::pair<bool, std::vector<std::string>>>& Rows) {
  const int current = Row();
  SetRowCount(static_cast<int>(Rows.size()) + 1);
  for (std::size_t r = 0; r < Rows.size(); ++r) {
    const int row = static_cast<int>(r) + 1;
    SetCells(0, row, Rows[r].first ? "X" : "");
    const std::vector<std::string>& cells = Rows[r].second;
    for (std::size_t c = 0; c < cells.size() && static_cast<int>(c) + 1 < ColCount(); ++c) {
      SetCells(static_cast<int>(c) + 1, row, cells[c]);
    }
  }
  // Keeps the cursor near its old place: on row 5 with 3 rows left it goes to 3. With no rows
  // there is no valid range to clamp to.
  if (!Rows.empty()) SetRow(std::clamp(current, 1, static_cast<int>(Rows.size())));
}

int TTickGrid::ufCurrentRow() const {
  const int row = Row() - 1;
  return row >= 0 && row < RowCount() - 1 ? row : -1;
}

void TTickGrid::upFlipCurrent() {
  const int row = ufCurrentRow();
  if (row < 0 || !OnTick || !Enabled()) return;
  // Asks for the opposite of what the cell shows; row + 1 skips the captions.
  OnTick(row, Cells(0, row + 1) != "X");
}

TTickGrid* MakeTickGrid(TForm* Form, TControl* Parent, const std::string& Name,
                        const std::vector<std::pair<std::string, int>>& Columns) {
  auto* grid = MakeControl<TTickGrid>(Form, Parent, Name, 0, 0, 600, 300);
  grid->SetAlign(alClient);
  grid->SetColCount(static_cast<int>(Columns.size()));
  for (int col = 0; col < static_cast<int>(Columns.size()); ++col) {
    grid->SetCells(col, 0, ufTranslateText(Columns[static_cast<std::size_t>(col)].first));
    grid->SetColWidths(col, Columns[static_cast<std::size_t>(col)].second);
  }
  return grid;
}

}  // namespace norvik
