#pragma once

// Check entry: TfrmCheckEntry on TfrmNewMaster, with TfrmCheckEntryAR
// (customer checks received) and TfrmCheckEntryAP (vendor checks issued).
// One check at a time is held in memory and written with its entry journal
// by the check entry store (payments/check_entry.h); a check the manager
// moved beyond its first status is locked here.

#include <string>
#include <vector>

#include "payments/check_entry.h"
#include "payments/forms/new_master_form.h"

namespace norvik {

class TcDateEdit;
class TComboBox;
class TEdit;
class TLabel;

class TfrmCheckEntry : public TfrmNewMaster {
 public:
  TfrmCheckEntry(TComponent* AOwner, TCheckSide Side);
  ~TfrmCheckEntry() override;

  void FormCreate(TComponent* Sender);
  void FormShow(TComponent* Sender);
  void btnNextClick(TComponent* Sender) override;
  void btnPriorClick(TComponent* Sender) override;
  void btnFindClick(TComponent* Sender) override;
  void btnNewClick(TComponent* Sender) override;
  void btnSaveClick(TComponent* Sender) override;
  void btnCancelClick(TComponent* Sender) override;
  void btnDeleteClick(TComponent* Sender) override;
  void btnHelpClick(TComponent* Sender) override;
  // A key released in an input of a locked check tells why nothing changes.
  void edtStatusKeyUp(TComponent* Sender, Word& Key, TShiftState Shift);

  // Shows the stored check BatId.
  void upShowCheck(const std::string& BatId);
  const TOpenCheck& Check() const { return open_; }
  bool Modified() const { return modified_; }
  bool Locked() const { return locked_; }
  TCheckEntryStore& Store() { return store_; }

  TLabel* lblCheckNo;
  TEdit* edtCheckNo;
  TLabel* lblCashDate;
  TcDateEdit* edtCashDate;
  TLabel* lblCheckType;
  TComboBox* cbxCheckType;
  TLabel* lblCustVend;
  TComboBox* cbxCustVend;
  TLabel* lblCheckAmt;
  TEdit* edtCheckAmt;
  TLabel* lblBankName;
  TComboBox* cbxBankName;
  TLabel* lblOffsetAcct;
  TComboBox* cbxOffsetAcct;
  TLabel* lblStatus;
  TEdit* edtStatus;

 private:
  // Saves a modified check before the form moves on; an incomplete new
  // check is given up after the question. False: stay on it.
  bool ufLeaveCheck();
  bool ufSave();
  void upStartNew();
  void upShowRow();
  void upReadControls();
  void upSetEditable();
  void upEnableNavButtons();
  void upControlChanged();
  std::vector<TControl*> Inputs() const;

  TCheckSide side_;
  TCheckEntryStore store_;
  TOpenCheck open_;
  bool modified_ = false;
  bool locked_ = false;
  bool showing_ = false;
  bool refused_ = false;
};

class TfrmCheckEntryAR : public TfrmCheckEntry {
 public:
  explicit TfrmCheckEntryAR(TComponent* AOwner);
};

class TfrmCheckEntryAP : public TfrmCheckEntry {
 public:
  explicit TfrmCheckEntryAP(TComponent* AOwner);
};

}  // namespace norvik
