#pragma once

// The scope dialogs: each edits one criterion of a report or graph, checks
// what was typed and writes the value, its description and, for generic
// criteria, the comparison code into the current row of the caller's
// criteria table. The caller gives the caller kind ("frmReport",
// "frmGraph"), its slot number as the dialog's Tag, the criterion's kind
// upper-cased and the label text, then shows the dialog modally; the dialog
// finds the table through the caller kind's slot table (scope_callers.h).
// All are captioned "Scope"; Cancel closes without writing.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/variant.h"
#include "platform/ui/form.h"

namespace norvik {

// A key value of the report catalog's and criteria tables (text fields).
inline Variant KeyText(std::string_view Value) { return Variant(std::string(Value)); }

class TButton;
class TCheckBox;
class TComboBox;
class TDataSet;
class TEdit;
class TLabel;
class TPanel;
class TRadioButton;
class TcDateEdit;

// What every scope dialog has: the caller, the kind, the label, OK and Cancel.
class TScopeDialog : public TForm {
 public:
  TScopeDialog(TComponent* AOwner, const char* Name, int Width, int Height);

  std::string CallerKind;
  // The criterion's kind (RscFieldType), upper-cased by the caller.
  std::string FieldKind;
  // The caller's label above the dialog's edits.
  void SetLabelText(const std::string& Text);

  TLabel* lblCaption;
  TButton* btnOK;
  TButton* btnCancel;

 protected:
  // The caller's current row, or nullptr.
  TDataSet* Target() const;
  bool ReportOrGraphCaller() const;
  bool ReportCaller() const;
  // RscParaMemo of the current row; empty without one.
  std::string TargetValue() const;
  // Edit, the assignments of Assign, post: on the caller's current row.
  void WriteTarget(const std::function<void(TDataSet&)>& Assign);
  // Places OK and Cancel side by side at Top, right-aligned in Width.
  void PlaceButtons(int Top, int Width);
  virtual void btnOKClick(TComponent* Sender) = 0;
};

// The generic dialog for every kind the others do not take (STRING, INTEGER,
// FLOAT ...): seven operators, each with its edits.
class TfilterEditFrm : public TScopeDialog {
 public:
  explicit TfilterEditFrm(TComponent* AOwner);

  TRadioButton* EditEqualRbn;
  TRadioButton* EditGtrbn;
  TRadioButton* EditLtRbn;
  TRadioButton* EditBtwRbn;
  TRadioButton* EditNBtwRbn;
  TRadioButton* EditFlwRbn;
  TRadioButton* EditNflwRbn;
  TEdit* EditEqualEdit;
  TEdit* EditGtedit;
  TEdit* EditLtEdit;
  TEdit* EditBtwstartEdit;
  TEdit* EditBtwEndEdit;
  TEdit* EditNBtwStartEdit;
  TEdit* EditNBtwEndEdit;
  TEdit* EditFlwEdit;
  TEdit* EditNflwEdit;
  TLabel* lblNote;

  // The operator chosen (1 to 7, TScopeOperator).
  int CurrentOperator = 5;

  void FormShow(TComponent* Sender);
  // Greys, disables and empties the edits of an operator.
  void ButtonGrayOut(int Operator);
  // Enables the edits of an operator and focuses the first.
  void ButtonUnGray(int Operator);
  void OperatorClick(int Operator);
  bool ufErrTypeChecking(const std::string& Text, const std::string& Kind);
  void setCriteria();
  void btnOKClick(TComponent* Sender) override;

 private:
  struct TOperatorControls {
    int Operator;
    TRadioButton* Button;
    TEdit* First;
    TEdit* Second;
  };
  const TOperatorControls* Controls(int Operator) const;
  void EditKeyDown(int Operator, Word& Key);
  std::vector<TOperatorControls> operators_;
};

// The single-value dialog: YEAR, RANKING, MONTH, LEVEL, DAY and the 1099 boxes.
class TfrmFltBool : public TScopeDialog {
 public:
  explicit TfrmFltBool(TComponent* AOwner);
  TEdit* EditValue;
  void FormShow(TComponent* Sender);
  void btnOKClick(TComponent* Sender) override;
};

// The date dialog: DATE (from and to) and ASOFDATE (one date).
class Tfrmfilterdate : public TScopeDialog {
 public:
  explicit Tfrmfilterdate(TComponent* AOwner);
  TLabel* lblFrom;
  TLabel* lblTo;
  TcDateEdit* cDEFromDate;
  TcDateEdit* cDEToDate;
  void FormShow(TComponent* Sender);
  void upPassBackDate();
  void upPassBackAsOfDate();
  void btnOKClick(TComponent* Sender) override;
};

// The zero-balance dialog: BALANCE.
class TfilterYNFrm : public TScopeDialog {
 public:
  explicit TfilterYNFrm(TComponent* AOwner);
  TRadioButton* rbInclude;
  TRadioButton* rbExclude;
  void FormShow(TComponent* Sender);
  void upSetCriteria();
  void btnOKClick(TComponent* Sender) override;
};

// The currency dialog: CURRENCY; the check box carries the criterion's name.
class TfilterYN3Frm : public TScopeDialog {
 public:
  explicit TfilterYN3Frm(TComponent* AOwner);
  TCheckBox* chkValue;
  // The check box's caption (the criterion's display name).
  void SetCheckCaption(const std::string& Text);
  void FormShow(TComponent* Sender);
  void setCriteria();
  void btnOKClick(TComponent* Sender) override;
};

// The department dialog: DEPT, the numbers 1 to 9.
class TfrmFltNumber : public TScopeDialog {
 public:
  explicit TfrmFltNumber(TComponent* AOwner);
  TPanel* pnlLeft;
  TPanel* pnlRight;
  TComboBox* cboNumber;
  void FormShow(TComponent* Sender);
  void FormResize(TComponent* Sender);
  void upSetCriteria();
  void btnOKClick(TComponent* Sender) override;
};

}  // namespace norvik
