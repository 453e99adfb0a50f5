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
#include <string>

#include "reporting/forms/criteria_setup_form.h"

namespace norvik {

class TGraphTables;
class TPanel;
class TRadioGroup;

// Shown when Preview is asked for a graph no computation is known for.
inline constexpr const char* kUnknownGraphMessage = "There is no graph computation for ";

class TfrmgphUS : public TCriteriaSetupForm {
 public:
  TfrmgphUS(TComponent* AOwner, std::string GraphKey, std::string CaptionText);
  ~TfrmgphUS() override;

  const std::string& GraphKey() const { return SetupKey(); }
  // The chart-type code the chosen "Graph Type" item stands for.
  int ChartType() const { return chartType_; }
  std::function<void(TfrmgphUS& Form)> OnSlotFree;

  TRadioGroup* RadioGroup1;
  TGroupBox* gboRange;
  TGroupBox* gboCriteria;
  TPanel* pnlButtons;
  TButton* btnDefault;
  TButton* btnScreen;
  TButton* btnPrinter;
  TButton* btnHelp;
  TButton* btnCancel;

  // --- Handlers ---
  void FormShow(TComponent* Sender);
  void RadioGroup1Click(TComponent* Sender);
  void cDEFromDateExit(TComponent* Sender);
  void cDEToDateExit(TComponent* Sender);
  void btnDefaultClick(TComponent* Sender);
  void btnScreenClick(TComponent* Sender);
  void btnHelpClick(TComponent* Sender);
  void btnCancelClick(TComponent* Sender);

  // --- Routines ---
  void upExecuteEdit() override;
  // Stores the two date texts, from-date first, in the graph's date-range row.
  void writeRscParaMemo();
  // False with the caption of the first "DEF_" row when that row is empty.
  bool ufCheckRequiredCriteria(std::string& FieldCaption);
  // True, after "No record in the graph", when the run's tables hold nothing.
  bool ufCheckEmptyGraphTable(const TGraphTables& Tables);
  void setRadioBtn();

 protected:
  TCriterionValues ufCurrentDefault() const override;
  void FreeSlot() override;

 private:
  void BuildControls();
  void OpenForm();
  void KeepValidDate(TcDateEdit* Edit);

  int chartType_ = 2;
  int defaultItem_ = 0;
  bool typeLocked_ = false;
};

}  // namespace norvik
