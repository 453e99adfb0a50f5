#pragma once

// TUsrSelect, "Print Form Setup": the window in which the user prepares one
// report before previewing or printing it: the sort order, the period (a
// named date range or two typed dates) and the criteria. The report catalog
// creates one per chosen report, in one of its ten slots, and sets the slot
// number as the form's Tag.
//
// The form works on a private copy of its report's rows of report.db and
// layoutTb.db (criteria_store.h): the defaults, the choices and the period
// are written there, the criteria readers of the report read them there
// while the form is open, and closing the form drops the copy. The shared
// rows stay the definitions; no other workstation sees these choices.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/form.h"

namespace norvik {

class TButton;
class TCTable;
class TCheckBox;
class TComboBox;
class TCriteriaCopy;
class TDataSource;
class TDBGridCell;
class TGroupBox;
class TLabel;
class TPageControl;
class TPanel;
class TTabSheet;
class TcDateEdit;

// The label layout editor of the label, check and 1099 forms: shows itself
// modally for a form kind ("CLB", "PCK" ...). The subsystem that builds it
// registers it; an empty one removes it.
using TLabelLayoutEditor = std::function<void(const std::string& FormKind)>;
void RegisterLabelLayoutEditor(TLabelLayoutEditor Editor);

// What "&Setup" says while no label layout editor is registered.
inline constexpr const char* kNoLabelEditorMessage = "The label layout editor is not available.";

class TUsrSelect : public TForm {
 public:
  // Opens the form for the report key with the caption the catalog made
  // (category, " - ", report name): the private copies are made and every
  // criterion gets its default.
  TUsrSelect(TComponent* AOwner, std::string ReportKey, std::string CaptionText);
  ~TUsrSelect() override;

  const std::string& ReportKey() const { return reportKey_; }
  // Told once when the form goes, so the catalog takes the slot back.
  std::function<void(TUsrSelect& Form)> OnSlotFree;

  TPageControl* pgcSelect;
  TTabSheet* tstFilter;
  TTabSheet* tstLayout;
  TPanel* pnlButtons;
  TGroupBox* gbxOrder;
  TComboBox* cboOrder;
  TGroupBox* gbxRange;
  TComboBox* cboRange;
  TCheckBox* chkTag;
  TLabel* lblFrom;
  TLabel* lblTo;
  TcDateEdit* cDEFromDate;
  TcDateEdit* cDEToDate;
  TGroupBox* gbxCriteria;
  TDBGridCell* DbgrdCriteria;
  TButton* btnEdit;
  TButton* btnSetup;
  TButton* btnScreen;
  TButton* btnPrinter;
  TButton* btnHelp;
  TButton* btnCancel;
  // On the private copies: the Criteria rows, the Order and period rows, the
  // layout rows; the settings rows of the company.
  TCTable* tblCriteria;
  TCTable* tblRpt;
  TCTable* tblReport;
  TCTable* Table1;
  TDataSource* dsCriteria;

  // --- Handlers ---
  void FormShow(TComponent* Sender);
  void FormActivate(TComponent* Sender);
  void FormClose(TComponent* Sender, TCloseAction& Action);
  void chkTagClick(TComponent* Sender);
  void cboOrderChange(TComponent* Sender);
  void cboRangeChange(TComponent* Sender);
  void DbgrdCriteriaTagChange(TDBGridCell* Sender, bool Value);
  void btnEditClick(TComponent* Sender);
  void btnSetupClick(TComponent* Sender);
  void btnScreenClick(TComponent* Sender);
  void btnPrinterClick(TComponent* Sender);
  void btnHelpClick(TComponent* Sender);
  void btnCancelClick(TComponent* Sender);

  // --- Routines ---
  // Appends the 22 translated range names to the range box.
  void upSetDateRange();
  // Computes the selected range, shows it in the date edits and stores it.
  void getDate();
  // Resets the current Criteria row to the default of its kind.
  void upsetDefault();
  // Opens the scope dialog of the current Criteria row and waits for it.
  void upExecuteEdit();
  // Stores the typed dates in the period row (not once closing began).
  void upUpdateDateRange();
  // The sort field of each entry of the order box.
  const std::vector<std::string>& SortFields() const { return sortFields_; }

 private:
  void BuildControls();
  void OpenForm();
  void ApplyPeriodState();
  void CriterionNowUnchecked();
  void StorePeriod(const std::string& Value);
  void ResetLayoutRows();
  void FreeSlot();

  std::string reportKey_;
  std::string captionText_;
  std::vector<std::string> sortFields_;
  std::string labelFormKind_;
  bool closing_ = false;
  bool periodEnabled_ = false;
  std::unique_ptr<TCriteriaCopy> criteriaCopy_;
  std::unique_ptr<TCriteriaCopy> layoutCopy_;
};

}  // namespace norvik
