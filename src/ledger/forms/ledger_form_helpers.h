#pragma once

// What the ledger's forms share: translated messages, amounts in grid
// cells, the column of side buttons, and the main window.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/currency.h"
#include "platform/ui/ui_types.h"

namespace norvik {

class TButton;
class TControl;
class TForm;
class TPanel;
class TStringGrid;
class TfrmMain;

// An information box with the translated text.
void upTellTranslated(const std::string& English);
// A Yes/No question with the translated text; true on Yes.
bool ufAskTranslated(const std::string& English);

// The amount typed into a cell: nullopt for an empty text; false when the
// text is not a number.
bool ufReadAmountCell(const std::string& Text, std::optional<Currency>& Amount);
// An amount as a cell shows it (the currency decimals; empty for none).
std::string ufAmountCellText(const std::optional<Currency>& Amount);

// The panel of side buttons on the right of Form.
TPanel* MakeButtonPanel(TForm* Form);
// A button of the side panel, in the next row.
TButton* AddSideButton(TForm* Form, TPanel* Panel, const std::string& Name, const std::string& Caption,
                       TNotifyEvent OnClick);
// A read-only-capable grid of text cells with one caption row.
TStringGrid* MakeLineGrid(TForm* Form, TControl* Parent, const std::string& Name,
                          const std::vector<std::pair<std::string, int>>& Columns);

// Places a child form over the main window's work area (less 4 pixels each
// way), as the ledger's forms show themselves.
void upFillWorkArea(TForm* Form);
// Audit row through the main window's data module.
void upLogAudit(const std::string& FormCaption, const std::string& Kind, const std::string& Table,
                const std::string& RecordId, const std::string& DocNo, const std::string& Note);

}  // namespace norvik
