#pragma once

// TfrmGraph, "Graphs": the graph catalog. It lists the graph categories of
// the settings row "GraphCategory" that the user may see, the graphs of the
// chosen category (Cate_gph.db) with their descriptions, and opens one graph
// setup window per chosen graph in one of ten slots. The scope dialogs find a
// setup window through the catalog's slots (caller kind "frmGraph"). The
// main window opens it from the Graphs command.

#include <string>
#include <vector>

#include "reporting/forms/catalog_form.h"

namespace norvik {

class TButton;
class TLabel;
class TfrmgphUS;
struct TShellServices;

inline constexpr int kGraphSlotCount = kCatalogSlotCount;
inline constexpr std::string_view kGraphCatalogTable = "Cate_gph.db";

class TfrmGraph : public TCatalogForm {
 public:
  explicit TfrmGraph(TComponent* AOwner);
  ~TfrmGraph() override;

  TLabel* const lblGraphs{lblEntries};
  TButton* const BitBtn1{btnOK};   // "&OK"
  TButton* const BitBtn2{btnClose};  // "&Close"

  void btnOkClick(TComponent*) { upOpenGraph(true); }
  void btnExitClick(TComponent*) { Close(); }
  // Opens the graph of the grid's current row: shown for a double click and
  // Enter, modal for OK.
  void upOpenGraph(bool Modal) { OpenChosen(Modal); }

  const std::vector<std::string>& OpenGraphs() const { return OpenKeys(); }
  TfrmgphUS* SlotForm(int Slot) const;

 protected:
  TForm* NewSlotWindow(const std::string& Key, const std::string& Caption, std::function<void()> OnFree) override;
  const std::string& SlotKey(const TForm& Window) const override;
  TDataSet* SlotCriteria(TForm& Window) const override;
  TCloseAction CloseSlotWindow(TForm& Window) override;
};

// Registers the catalog as the form "frmGraph" of the main window.
void upRegisterGraphForms(TShellServices& Services);

}  // namespace norvik
