#pragma once

// TTickGrid: a read-only list of rows whose first column is a tick. Space
// or a double click on a row flips it: OnTick is told which row (0 for the
// first row below the captions) and what it becomes; the form keeps the
// ticks and fills the cells again.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/string_grid.h"

namespace norvik {

class TForm;

using TTickEvent = std::function<void(int Row, bool Ticked)>;

class TTickGrid : public TStringGrid {
 public:
  explicit TTickGrid(TComponent* AOwner);

  // One row of Cells per entry after the tick, which shows as "X".
  void upFill(const std::vector<std::pair<bool, std::vector<std::string>>>& Rows);
  // The row the cursor is on (0 for the first row), -1 for none.
  int ufCurrentRow() const;
  // Flips the current row as Space does.
  void upFlipCurrent();

  TTickEvent OnTick;
};

// A tick grid of Columns (caption, width) over Parent, aligned to its
// client area.
TTickGrid* MakeTickGrid(TForm* Form, TControl* Parent, const std::string& Name,
                        const std::vector<std::pair<std::string, int>>& Columns);

}  // namespace norvik
