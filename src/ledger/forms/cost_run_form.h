#pragma once

// TfrmCalCost: the periodic cost run's dialog (costing methods 2 and 3). The
// user calculates the costs of a period of the open fiscal year, may look at
// them, and updates the invoices and items with them. The form only collects
// the period and shows the figures: the run lives in ledger/cost_run.

#include <string>
#include <vector>

#include "ledger/cost_run.h"
#include "platform/ui/form.h"

namespace norvik {

class TButton;
class TEdit;
class TLabel;
class TProgressBar;
class TStringGrid;

class TfrmCalCost : public TForm {
 public:
  explicit TfrmCalCost(TComponent* AOwner);
  enum TColumn {
    colPartNo,
    colAvgCost,
    colEndCost,
    colEndQty,
    colBeginCost,
    colBeginQty,
    colInAmt,
    colIn,
    colOut,
    colAdjAmt,
    colAdj,
    colCount
  };

  void edtPeriodExit(TComponent* Sender);
  void btnCalculateClick(TComponent* Sender);
  void btnPreviewClick(TComponent* Sender);
  void btnUpdateClick(TComponent* Sender);
  void btnCancelClick(TComponent* Sender);
  void btnCloseClick(TComponent* Sender);
  void btnHelpClick(TComponent* Sender);
  // Period number -> its first and last day; false (days cleared) when the
  // text is no period 1..12.
  bool upSetupFromTo();

  const std::vector<TCostRow>& Rows() const { return rows_; }
  bool Updated() const { return updated_; }

  TLabel* lblPeriod;
  TEdit* edtPeriod;
  TLabel* lblFrom;
  TEdit* edtFrom;
  TLabel* lblTo;
  TEdit* edtTo;
  TProgressBar* tpbCosting;
  TButton* btnCalculate;
  TButton* btnPreview;
  TButton* btnUpdate;
  TButton* btnCancel;
  TButton* btnClose;
  TButton* btnHelp;
  TStringGrid* grdCosting;

 private:
  // The period typed, 0 when it is no number 1..12.
  int ufPeriod() const;
  void upShowGrid(bool Show);
  void upFillGrid();
  std::vector<TCostRow> rows_;
  TCostPeriod days_;
  int period_ = 0;
  bool updated_ = false;
};

}  // namespace norvik
