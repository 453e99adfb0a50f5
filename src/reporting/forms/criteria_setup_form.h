#pragma once

// TCriteriaSetupForm: what the report selection window and the graph setup
// window have in common: the date-range box (a named range or two typed
// dates), the criteria grid over a private copy of the definition's rows
// (criteria_store.h), the defaults of the criteria, the "All" box, Edit with
// its scope dialog, and the period row the readers take the dates from.
//
// A derived window lays out its own frame around the two boxes, opens the
// copy, and says how a criterion gets its default and which scope dialog
// edits it.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/form.h"
#include "reporting/scope_values.h"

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
class TScopeDialog;
class TcDateEdit;

class TCriteriaSetupForm : public TForm {
 public:
  ~TCriteriaSetupForm() override;

  TComboBox* cboRange = nullptr;
  TCheckBox* chkTag = nullptr;
  TLabel* lblFrom = nullptr;
  TLabel* lblTo = nullptr;
  TcDateEdit* cDEFromDate = nullptr;
  TcDateEdit* cDEToDate = nullptr;
  TDBGridCell* DbgrdCriteria = nullptr;
  TButton* btnEdit = nullptr;
  // On the private copy: the Criteria rows, and the period and order rows;
  // the settings rows of the company.
  TCTable* tblCriteria = nullptr;
  TCTable* tblRpt = nullptr;
  TCTable* Table1 = nullptr;
  TDataSource* dsCriteria = nullptr;

  // --- Handlers ---
  void FormActivate(TComponent* Sender);
  void FormClose(TComponent* Sender, TCloseAction& Action);
  void chkTagClick(TComponent* Sender);
  void cboRangeChange(TComponent* Sender);
  void DbgrdCriteriaTagChange(TDBGridCell* Sender, bool Value);
  void btnEditClick(TComponent* Sender);

  // --- Routines ---
  // Appends the 22 translated range names to the range box.
  void upSetDateRange();
  // Computes the selected range, shows it in the date edits and stores it.
  void getDate();
  // Resets the current Criteria row to the default of its kind.
  void upsetDefault();
  // Opens the scope dialog of the current Criteria row and waits for it.
  virtual void upExecuteEdit() = 0;

 protected:
  // Where the boxes' controls stand inside their group boxes.
  struct TRangeBoxLayout {
    int ComboTop;
    int ComboWidth;
    int CheckLeft;
    int CheckWidth;
    int DatesTop;
  };

  TCriteriaSetupForm(TComponent* AOwner, std::string Key, std::string CaptionText);

  // The range box's controls inside Box.
  void upBuildRangeBox(TGroupBox* Box, const TRangeBoxLayout& Layout);
  // The criteria tables, their data source and the grid (Width x Height)
  // inside Box; FieldWidth is the width of the criterion's name column.
  void upBuildCriteriaGrid(TGroupBox* Box, int Width, int Height, int FieldWidth);
  // Makes the private copy of Table's rows of the key and opens the
  // criteria tables on it and the settings rows.
  void upOpenCriteriaTables(std::string_view Table);
  // The range box at its start (names from the settings, default range, no
  // period stored), every criterion at its default, the caption the caller
  // made.
  void upResetCriteria();
  // Both date edits empty, in the company's date format.
  void upClearDateEdits();
  // Stores the typed dates in the period row (not once closing began).
  void upStoreTypedPeriod();
  // The scope dialog's common set-up: the caller, this window's slot, the
  // criterion's kind when given, the label; then shown modally.
  void upShowScopeDialog(TScopeDialog& Dialog, std::string_view Caller, const std::optional<std::string>& FieldKind,
                         const std::string& Label);
  // The current Criteria row's field as text.
  std::string ufCriteriaText(std::string_view Field) const;

  // The default of the current Criteria row.
  virtual TCriterionValues ufCurrentDefault() const = 0;
  // The value the parameter takes once "All" is ticked again (none: kept).
  virtual std::optional<std::string> ufAllParameter(std::string_view) const { return std::nullopt; }
  // Gives the slot back to the catalog.
  virtual void FreeSlot() = 0;

  const std::string& SetupKey() const { return key_; }
  TCriteriaCopy& CriteriaCopy() const { return *criteriaCopy_; }

 private:
  void ApplyPeriodState();
  void CriterionNowUnchecked();
  void StorePeriod(const std::string& Value);

  std::string key_;
  std::string captionText_;
  TGroupBox* rangeBox_ = nullptr;
  bool closing_ = false;
  bool periodEnabled_ = false;
  std::unique_ptr<TCriteriaCopy> criteriaCopy_;
};

}  // namespace norvik
