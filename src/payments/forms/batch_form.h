#pragma once

// TfrmBatch: a customer's checks entered on tab "Check Entry" and their
// total applied to the customer's open invoices on tab "Payment Apply". The
// batch is a receipt header of kind "Y" whose checks are batch rows "B"; it
// records what it received as checks (CASH_AMT 0) and lowers the customer's
// balance as a receipt does.

#include <string>
#include <vector>

#include "payments/forms/ar_master_form.h"

namespace norvik {

class TfrmBatch : public TfrmARMaster {
  Q_OBJECT
 public:
  explicit TfrmBatch(TComponent* AOwner);
  ~TfrmBatch() override;

  void dblkpCust_NameExit(TComponent* Sender);
  // A value typed into a cell of the check grid; Row 0 is the first check,
  // the row after the last one starts a new check.
  void upSetCheckCell(int Row, const std::string& Field, const std::string& Text);
  // Deletes check Row, asking first when the applications still need it.
  void upDeleteCheck(int Row);
  // A bank name not yet in the column's pick list joins it and is stored
  // in the settings row "frmBatch-Bank_Name".
  void grdDetailsUpdatePickList(const std::vector<std::string>& List, const std::string& Field);
  const std::vector<std::string>& BankNames() const { return bankNames_; }

 protected:
  void upPrepareTables() override;
  void upSetupDetailGrid() override;
  void FillDetails() override;
  void upPrepareCommit() override;
  void upDeleteDetail(int Row) override;
  std::string DetailDeleteQuestion() const override { return "Do you want to delete this current check record?"; }
  std::string TabQuestion() const override { return "Do you want to apply check? "; }
  int HelpContext(int Tab) const override { return Tab == 0 ? 501 : 502; }

 private:
  void StartBatch(bool Prepayment);
  std::vector<std::string> checkFields_;
  std::vector<TDocRow> banks_;
  std::vector<std::string> bankNames_;
};

}  // namespace norvik
