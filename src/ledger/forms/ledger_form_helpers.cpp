/*
 * Gives the ledger's forms their common controls, messages and amount conversions. MakeButtonPanel
 * and AddSideButton build the column of buttons, MakeLineGrid an editable grid, and
 * ufReadAmountCell and ufAmountCellText turn cell text into an amount and back. The helpers that
 * need the main window look it up at each call and do nothing when there is none.
 */
#include "ledger/forms/ledger_form_helpers.h"

#include <QMdiArea>
#include <algorithm>

#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/program_settings.h"
#include "platform/core/conversions.h"
#include "platform/ui/application.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/form.h"
#include "platform/ui/std_controls.h"
#include "platform/ui/string_grid.h"
#include "shell/data_module.h"
#include "shell/main_window.h"

namespace norvik {

namespace {
constexpr int kButtonWidth = 130;
constexpr int kButtonHeight = 25;
constexpr int kButtonGap = 3;
}  // namespace

void upTellTranslated(const std::string& English) { ufInform(ufTranslateText(English)); }

bool ufAskTranslated(const std::string& English) { return ufConfirm(ufTranslateText(English)); }

// Commas are taken out before parsing, so " 1,234.50 " is read as "1234.50"; a text of blanks and
// commas alone counts as empty. When the result is false, Amount keeps its former value.
bool ufReadAmountCell(const std::string& Text, std::optional<Currency>& Amount) {
  std::string text = Trim(Text);
  std::erase(text, ',');
  if (text.empty()) {
    Amount.reset();
    return true;
  }
  Currency value;
  if (!TryStrToCurr(text, value, DefaultFormatSettings())) return false;
  Amount = value;
  return true;
}

// Only a missing amount gives an empty text; an amount of zero is still formatted as a number.
std::string ufAmountCellText(const std::optional<Currency>& Amount) {
  if (!Amount) return {};
  return CurrToStrF(*Amount, TFloatFormat::ffNumber, ProgramSettings().gPrintDecimals, DefaultFormatSettings());
}

TPanel* MakeButtonPanel(TForm* Form) {
  auto* panel = MakeControl<TPanel>(Form, Form, "pnlButtons", 0, 0, kButtonWidth + 16, 400);
  panel->SetAlign(alRight);
  return panel;
}

TButton* AddSideButton(TForm* Form, TPanel* Panel, const std::string& Name, const std::string& Caption,
                       TNotifyEvent OnClick) {
  // The row is the count of buttons already on Panel, so the order of the calls is the order from
  // top to bottom. With height 25 and gap 3 the buttons start at 8, 36, 64 and so on.
  int row = 0;
  for (int i = 0; i < Form->ComponentCount(); ++i) {
    auto* button = dynamic_cast<TButton*>(Form->Components(i));
    if (button != nullptr && button->Parent() == Panel) ++row;
  }
  auto* button = MakeControl<TButton>(Form, Panel, Name, 8, 8 + row * (kButtonHeight + kButtonGap), kButtonWidth,
                                      kButtonHeight, std::move(OnClick));
  button->SetCaption(Caption);
  return button;
}

TStringGrid* MakeLineGrid(TForm* Form, TControl* Parent, const std::string& Name,
                          const std::vector<std::pair<std::string, int>>& Columns) {
  auto* grid = MakeControl<TStringGrid>(Form, Parent, Name, 0, 0, 600, 300);
  grid->SetAlign(alClient);
  grid->SetFixedCols(0);
  grid->SetFixedRows(1);
  grid->SetColCount(static_cast<int>(Columns.size()));
  // The title row and one blank row to type into.
  grid->SetRowCount(2);
  grid->SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goEditing, goTabs,
                    goAlwaysShowEditor, goColSizing});
  for (int col = 0; col < static_cast<int>(Columns.size()); ++col) {
    grid->SetCells(col, 0, ufTranslateText(Columns[static_cast<std::size_t>(col)].first));
    grid->SetColWidths(col, Columns[static_cast<std::size_t>(col)].second);
  }
  return grid;
}

void upFillWorkArea(TForm* Form) {
  TfrmMain* main = ufMainWindow();
  QMdiArea* area = main == nullptr ? nullptr : main->MDIArea();
  if (area == nullptr || Form->FormStyle() != fsMDIChild) return;
  // Each side is at least 200: a work area of 1000 by 150 gives a form of 996 by 200.
  Form->SetBounds(0, 0, std::max(area->width() - 4, 200), std::max(area->height() - 4, 200));
}

// Only Kind is translated; the other texts go into the row as the caller passes them.
void upLogAudit(const std::string& FormCaption, const std::string& Kind, const std::string& Table,
                const std::string& RecordId, const std::string& DocNo, const std::string& Note) {
  if (TfrmMain* main = ufMainWindow()) {
    main->DataModule().LogAuditEntry(FormCaption, ufTranslateText(Kind), Table, RecordId, DocNo, Note);
  }
}

}  // namespace norvik
