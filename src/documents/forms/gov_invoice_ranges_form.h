#pragma once

// TfrmIrs: the government invoice number ranges, one period (year and month)
// at a time: the period's next number of each kind of form (read-only; the
// invoice printing moves them), and the ranges granted for it. A range is
// entered below the list and added with its checks; Save writes the period
// with its ranges in one transaction. Closing saves first and stays open
// when the save is refused.

#include <string>
#include <vector>

#include "documents/gov_invoice_numbers.h"
#include "platform/ui/form.h"

namespace norvik {

class TButton;
class TComboBox;
class TEdit;
class TGroupBox;
class TLabel;
class TPanel;
class TStringGrid;
struct TShellServices;

class TfrmIrs : public TForm {
 public:
  explicit TfrmIrs(TComponent* AOwner);

  void FormCreate(TComponent* Sender);
  void FormCloseQuery(TComponent* Sender, bool& CanClose);
  void btnNewClick(TComponent* Sender);
  void btnSaveClick(TComponent* Sender);
  void btnCancelClick(TComponent* Sender);
  void btnNextClick(TComponent* Sender);
  void btnPriorClick(TComponent* Sender);
  void btnAddRangeClick(TComponent* Sender);
  void btnDeleteClick(TComponent* Sender);
  void btnCloseClick(TComponent* Sender);
  void cboYearChange(TComponent* Sender);
  void cboMonthChange(TComponent* Sender);
  // Saves the period shown when it changed; false when the save was refused
  // (its message shown).
  bool ufSaveIfChanged();

  const TIrsPeriod& Period() const { return period_; }
  bool Changed() const { return changed_; }

  TLabel* lblYear;
  TComboBox* cboYear;
  TLabel* lblMonth;
  TComboBox* cboMonth;
  TGroupBox* grpNextNumber;
  TLabel* lblNextNum1;
  TLabel* lblNextNum2;
  TLabel* lblNextNum3;
  TEdit* udbedtNextNum1;
  TEdit* udbedtNextNum2;
  TEdit* udbedtNextNum3;
  TStringGrid* grdIrsdt;
  TLabel* lblIrsType;
  TComboBox* cboIrsType;
  TLabel* lblStartNum;
  TEdit* edtStartNum;
  TLabel* lblEndNum;
  TEdit* edtEndNum;
  TButton* btnAddRange;
  TPanel* pnlButtons;
  TButton* btnPrior;
  TButton* btnNext;
  TButton* btnNew;
  TButton* btnSave;
  TButton* btnCancel;
  TButton* btnDelete;
  TButton* btnClose;

 private:
  void upLoad(const std::string& IrshdId);
  void upShowPeriod();
  void upMarkChanged();
  int PeriodIndex() const;
  std::vector<std::string> types_;
  std::vector<TIrsPeriod> periods_;
  TIrsPeriod period_;
  std::vector<std::string> deleted_;
  bool changed_ = false;
  bool showing_ = false;
  int currentYear_ = 0;
};

void upRegisterGovInvoiceForms(TShellServices& Services);

}  // namespace norvik
