#pragma once

// TfrmgphUS, "Graph Setup": the window in which the user prepares one graph:
// the chart type, the date range (a named range or two typed dates) and the
// criteria. The graph catalog creates one per chosen graph, in one of its ten
// slots, and sets the slot number as the window's Tag. Preview computes the
// graph into this run's graph tables and shows its display form modally.
//
// The window works on a private copy of its graph's rows of Rpt_gph.db
// (criteria_store.h): the defaults, the choices and the date range are
// written there, the graph readers read them there, and closing the window
// drops the copy. The delivered rows are never written.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/form.h"

namespace norvik {

class TButton;
class TCTable;
class TCheckBox;
class TComboBox;
class TCriteriaCopy;
class TDataSource;
class TDBGridCell;
class TGraphTables;
class TGroupBox;
class TLabel;
class TPanel;
class TRadioGroup;
class TcDateEdit;

// Shown when Preview is asked for a graph no computation is known for.
inline constexpr const char* kUnknownGraphMessage = "There is no graph computation for ";

class TfrmgphUS : public TForm {
 public:
  TfrmgphUS(TComponent* AOwner, std::string GraphKey, std::string CaptionText);
  ~TfrmgphUS() override;

  const std::string& GraphKey() const { return graphKey_; }
  // The chart-type code the chosen "Graph Type" item stands for.
  int ChartType() const { return chartType_; }
  std::function<void(TfrmgphUS& Form)> OnSlotFree;

  TRadioGroup* RadioGroup1;
  TGroupBox* gboRange;
  TComboBox* cboRange;
  TCheckBox* chkTag;
  TLabel* lblFrom;
  TLabel* lblTo;
  TcDateEdit* cDEFromDate;
  TcDateEdit* cDEToDate;
  TGroupBox* gboCriteria;
  TDBGridCell* DbgrdCriteria;
  TPanel* pnlButtons;
  TButton* btnEdit;
  TButton* btnDefault;
  TButton* btnScreen;
  TButton* btnPrinter;
  TButton* btnHelp;
  TButton* btnCancel;
  TCTable* tblCriteria;
  TCTable* tblRpt;
  TCTable* Table1;
  TDataSource* dsCriteria;

  // --- Handlers ---
  void FormShow(TComponent* Sender);
  void FormActivate(TComponent* Sender);
  void FormClose(TComponent* Sender, TCloseAction& Action);
  void RadioGroup1Click(TComponent* Sender);
  void chkTagClick(TComponent* Sender);
  void cboRangeChange(TComponent* Sender);
  void cDEFromDateExit(TComponent* Sender);
  void cDEToDateExit(TComponent* Sender);
  void DbgrdCriteriaTagChange(TDBGridCell* Sender, bool Value);
  void btnEditClick(TComponent* Sender);
  void btnDefaultClick(TComponent* Sender);
  void btnScreenClick(TComponent* Sender);
  void btnHelpClick(TComponent* Sender);
  void btnCancelClick(TComponent* Sender);

  // --- Routines ---
  void upSetDateRange();
  void getDate();
  void upsetDefault();
  void upExecuteEdit();
  // Stores the two date texts, from-date first, in the graph's date-range row.
  void writeRscParaMemo();
  // False with the caption of the first "DEF_" row when that row is empty.
  bool ufCheckRequiredCriteria(std::string& FieldCaption);
  // True, after "No record in the graph", when the run's tables hold nothing.
  bool ufCheckEmptyGraphTable(const TGraphTables& Tables);
  void setRadioBtn();

 private:
  void BuildControls();
  void OpenForm();
  void ApplyPeriodState();
  void CriterionNowUnchecked();
  void StorePeriod(const std::string& Value);
  void FreeSlot();
  void KeepValidDate(TcDateEdit* Edit);

  std::string graphKey_;
  std::string captionText_;
  int chartType_ = 2;
  int defaultItem_ = 0;
  bool typeLocked_ = false;
  bool closing_ = false;
  bool periodEnabled_ = false;
  std::unique_ptr<TCriteriaCopy> criteriaCopy_;
};

}  // namespace norvik
