#pragma once

// TfrmGraph, "Graphs": the graph catalog. It lists the graph categories of
// the settings row "GraphCategory" that the user may see, the graphs of the
// chosen category (Cate_gph.db) with their descriptions, and opens one graph
// setup window per chosen graph in one of ten slots. The scope dialogs find a
// setup window through the catalog's slots (caller kind "frmGraph"). The
// main window opens it from the Graphs command.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/form.h"

namespace norvik {

class TButton;
class TCTable;
class TDataSource;
class TDBGrid;
class TDBMemo;
class TLabel;
class TListBox;
class TScopeCallerScope;
class TfrmgphUS;
struct TShellServices;

inline constexpr int kGraphSlotCount = 10;
inline constexpr std::string_view kGraphCatalogTable = "Cate_gph.db";

class TfrmGraph : public TForm {
 public:
  explicit TfrmGraph(TComponent* AOwner);
  ~TfrmGraph() override;

  TLabel* lblCategories;
  TListBox* lbxCategory;
  TLabel* lblGraphs;
  TDBGrid* dbgrdReportName;
  TLabel* lblDescription;
  TDBMemo* dbmmoDescription;
  TButton* BitBtn1;  // "&OK"
  TButton* BitBtn2;  // "&Close"
  TCTable* tblCategory;
  TCTable* tblSysRsc;
  TDataSource* dsCategory;

  // --- Handlers ---
  void FormShow(TComponent* Sender);
  void FormClose(TComponent* Sender, TCloseAction& Action);
  void lbxCategoryClick(TComponent* Sender);
  void btnOkClick(TComponent* Sender);
  void btnExitClick(TComponent* Sender);

  // Opens the graph of the grid's current row: shown for a double click and
  // Enter, modal for OK.
  void upOpenGraph(bool Modal);
  // Brings the open setup window of the graph key to the front.
  void upInstanceSetFocus(const std::string& Key);

  // --- State ---
  const std::string& FreeSlots() const { return freeSlots_; }
  const std::string& UsedSlots() const { return usedSlots_; }
  const std::vector<std::string>& OpenGraphs() const { return openGraphs_; }
  TfrmgphUS* SlotForm(int Slot) const;
  const std::string& ChosenKey() const { return chosenKey_; }
  const std::string& ChosenCaption() const { return chosenCaption_; }

 private:
  void FilterCategory(const std::string& Category);
  void SlotFreed(int Slot, const std::string& Key);
  void CloseSetupWindows();

  std::array<TfrmgphUS*, kGraphSlotCount> slots_{};
  std::string freeSlots_;
  std::string usedSlots_;
  std::vector<std::string> openGraphs_;
  std::string chosenKey_;
  std::string chosenCaption_;
  std::unique_ptr<TScopeCallerScope> callers_;
};

// Registers the catalog as the form "frmGraph" of the main window.
void upRegisterGraphForms(TShellServices& Services);

}  // namespace norvik
