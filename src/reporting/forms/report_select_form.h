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

#include "reporting/forms/criteria_setup_form.h"

namespace norvik {

class TPageControl;
class TPanel;
class TTabSheet;

// The label layout editor of the label, check and 1099 forms: shows itself
// modally for a form kind ("CLB", "PCK" ...). The subsystem that builds it
// registers it; an empty one removes it.
using TLabelLayoutEditor = std::function<void(const std::string& FormKind)>;
void RegisterLabelLayoutEditor(TLabelLayoutEditor Editor);

// What "&Setup" says while no label layout editor is registered.
inline constexpr const char* kNoLabelEditorMessage = "The label layout editor is not available.";

class TUsrSelect : public TCriteriaSetupForm {
 public:
  // Opens the form for the report key with the caption the catalog made
  // (category, " - ", report name): the private copies are made and every
  // criterion gets its default.
  TUsrSelect(TComponent* AOwner, std::string ReportKey, std::string CaptionText);
  ~TUsrSelect() override;

  const std::string& ReportKey() const { return SetupKey(); }
  // Told once when the form goes, so the catalog takes the slot back.
  std::function<void(TUsrSelect& Form)> OnSlotFree;

  TPageControl* pgcSelect;
  TTabSheet* tstFilter;
  TTabSheet* tstLayout;
  TPanel* pnlButtons;
  TGroupBox* gbxOrder;
  TComboBox* cboOrder;
  TGroupBox* gbxRange;
  TGroupBox* gbxCriteria;
  TButton* btnSetup;
  TButton* btnScreen;
  TButton* btnPrinter;
  TButton* btnHelp;
  TButton* btnCancel;
  // On the private copy of the layout rows.
  TCTable* tblReport;

  // --- Handlers ---
  void FormShow(TComponent* Sender);
  void cboOrderChange(TComponent* Sender);
  void btnSetupClick(TComponent* Sender);
  void btnScreenClick(TComponent* Sender);
  void btnPrinterClick(TComponent* Sender);
  void btnHelpClick(TComponent* Sender);
  void btnCancelClick(TComponent* Sender);

  // --- Routines ---
  void upExecuteEdit() override;
  // Stores the typed dates in the period row (not once closing began).
  void upUpdateDateRange();
  // The sort field of each entry of the order box.
  const std::vector<std::string>& SortFields() const { return sortFields_; }

 protected:
  TCriterionValues ufCurrentDefault() const override;
  std::optional<std::string> ufAllParameter(std::string_view FieldType) const override;
  void FreeSlot() override;

 private:
  void BuildControls();
  void OpenForm();
  void ResetLayoutRows();

  std::vector<std::string> sortFields_;
  std::string labelFormKind_;
  std::unique_ptr<TCriteriaCopy> layoutCopy_;
};

}  // namespace norvik
