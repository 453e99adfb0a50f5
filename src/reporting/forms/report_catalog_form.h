#pragma once

// TfrmReport, "Reports": the report catalog. It lists the report categories
// of the settings row "ReportCategory" that the user may see, the reports of
// the chosen category (CATEGORY.DB) with their descriptions, and opens one
// selection form per chosen report in one of ten slots. The scope dialogs
// find a selection form through the catalog's slots (caller kind
// "frmReport"). The main window opens it from the Reports command.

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
class TUsrSelect;
struct TShellServices;

inline constexpr int kReportSlotCount = 10;
inline constexpr const char* kTooManyReportsMessage = "You can only open 10 reports at one time.";

class TfrmReport : public TForm {
 public:
  explicit TfrmReport(TComponent* AOwner);
  ~TfrmReport() override;

  TLabel* lblCategories;
  TListBox* lbxCategory;
  TLabel* lblReports;
  TDBGrid* dbgrdReportName;
  TLabel* lblDescription;
  TDBMemo* dbmmoDescription;
  TButton* btnOK;
  TButton* btnClose;
  TCTable* tblCategory;
  TCTable* tblSysRsc;
  TDataSource* dsCategory;

  // --- Handlers ---
  void FormShow(TComponent* Sender);
  void FormClose(TComponent* Sender, TCloseAction& Action);
  void lbxCategoryClick(TComponent* Sender);
  void btnOKClick(TComponent* Sender);
  void btnCloseClick(TComponent* Sender);

  // Brings the open selection form of the report key to the front.
  void upInstanceSetFocus(const std::string& Key);
  // Opens the report of the grid's current row (OK, a double click, Enter).
  void upOpenReport();

  // --- State ---
  // The free slots as a comma list, taken from the front and given back at
  // the end; the used slots, each followed by a comma.
  const std::string& FreeSlots() const { return freeSlots_; }
  const std::string& UsedSlots() const { return usedSlots_; }
  const std::vector<std::string>& OpenReports() const { return openReports_; }
  // The selection form in a slot, or nullptr.
  TUsrSelect* SlotForm(int Slot) const;
  // The chosen report: its key and the caption text its form takes.
  const std::string& ChosenKey() const { return chosenKey_; }
  const std::string& ChosenCaption() const { return chosenCaption_; }

 private:
  void FilterCategory(const std::string& Category);
  void SlotFreed(int Slot, const std::string& Key);
  void CloseSelectionForms();

  std::array<TUsrSelect*, kReportSlotCount> slots_{};
  std::string freeSlots_;
  std::string usedSlots_;
  std::vector<std::string> openReports_;
  std::string chosenKey_;
  std::string chosenCaption_;
  std::unique_ptr<TScopeCallerScope> callers_;
};

// Registers the catalog as the form "frmReport" of the main window.
void upRegisterReportForms(TShellServices& Services);

}  // namespace norvik
