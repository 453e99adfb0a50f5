#include "documents/forms/grid_columns.h"

#include <QEvent>
#include <QFontMetrics>
#include <algorithm>

#include "common/forms/dictionary.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/string_grid.h"

namespace norvik {

namespace {

// Room beside a cell's text: the cell painter's margins on both sides and
// a little air, so a text that just fits does not touch the grid line.
constexpr int kCellTextMargins = 12;
// A character of a width given in characters.
constexpr int kCharPixels = 9;

// Widens its grid's columns after each change of the grid's font.
class TColumnWidener : public QObject {
 public:
  TColumnWidener(TStringGrid* Grid, bool TitlesOnly) : QObject(Grid), grid_(Grid), titlesOnly_(TitlesOnly) {
    setObjectName(kName);
    Grid->installEventFilter(this);
  }
  static constexpr const char* kName = "columnWidener";

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Watched == grid_ && Event->type() == QEvent::FontChange) upWidenColumnsToText(grid_, 0, titlesOnly_ ? 0 : -1);
    return false;
  }

 private:
  TStringGrid* grid_;
  bool titlesOnly_;
};

}  // namespace

void upKeepColumnsWide(TStringGrid* Grid, bool TitlesOnly) {
  if (Grid->findChild<QObject*>(TColumnWidener::kName, Qt::FindDirectChildrenOnly) == nullptr) {
    new TColumnWidener(Grid, TitlesOnly);
  }
  upWidenColumnsToText(Grid, 0, TitlesOnly ? 0 : -1);
}

void upSetupListGrid(TStringGrid* Grid, const std::vector<std::pair<std::string, int>>& Columns) {
  Grid->SetFixedCols(0);
  Grid->SetFixedRows(1);
  Grid->SetRowCount(1);
  Grid->SetColCount(static_cast<int>(Columns.size()));
  Grid->SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRowSelect});
  for (std::size_t i = 0; i < Columns.size(); ++i) {
    Grid->SetCells(static_cast<int>(i), 0, ufTranslateText(Columns[i].first));
    Grid->SetColWidths(static_cast<int>(i), Columns[i].second * kCharPixels);
  }
  upKeepColumnsWide(Grid, false);
}

void upWidenColumnsToText(TStringGrid* Grid, int FirstRow, int LastRow) {
  const QFontMetrics metrics(Grid->font());
  const int last = LastRow < 0 ? Grid->RowCount() - 1 : std::min(LastRow, Grid->RowCount() - 1);
  for (int c = 0; c < Grid->ColCount(); ++c) {
    int widest = 0;
    for (int r = std::max(0, FirstRow); r <= last; ++r) {
      const std::string text = Grid->Cells(c, r);
      // A cell shows the first line of a text of several.
      widest = std::max(widest, metrics.horizontalAdvance(ToQString(text.substr(0, text.find_first_of("\r\n")))));
    }
    if (widest > 0 && widest + kCellTextMargins > Grid->ColWidths(c)) Grid->SetColWidths(c, widest + kCellTextMargins);
  }
}

}  // namespace norvik
