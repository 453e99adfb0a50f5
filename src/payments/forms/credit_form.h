#pragma once

// TfrmCredit: a customer's open credit memos ticked on tab "Credit Memo
// Select" make up a total that tab "Credit Memo Apply" applies to the
// customer's open invoices, without money changing hands. The application
// is a receipt header of kind "C" with one batch row "I" per memo taken.
// While it is open the memos' balances and ticks live in the form; the save
// writes them with the header, lines and invoice balances in one transaction.

#include <string>

#include "payments/forms/ar_master_form.h"

namespace norvik {

class TfrmCredit : public TfrmARMaster {
  Q_OBJECT
 public:
  explicit TfrmCredit(TComponent* AOwner);
  ~TfrmCredit() override;

  void dblkpCust_NameExit(TComponent* Sender);
  // The tick of memo Row (0 first) switched in the grid.
  void grdDetailsTagChange(int Row, bool Tagged);
  // Clears memo Row's tick, asking first when the applications need it.
  void upClearCredit(int Row);
  // The customer's memos with the balances they had before this
  // application, as the form shows them.
  void upRestoreCreditBalances();
  TCreditSelection& Credits() { return credits_; }

 protected:
  void upSetupDetailGrid() override;
  void FillDetails() override;
  void upPrepareCommit() override;
  void upAfterLoad() override { upRestoreCreditBalances(); }
  void upDeleteDetail(int Row) override { upClearCredit(Row); }
  void upBeforeDeleteAll() override { credits_.upUntagAllCredits(); }
  std::string DetailDeleteQuestion() const override { return "Do you want to clear credit apply of current record?"; }
  std::string TabQuestion() const override { return "Do you want to apply credit memo?"; }
  int HelpContext(int Tab) const override { return Tab == 0 ? 801 : 802; }

 private:
  TCreditSelection credits_;
  std::vector<std::string> creditFields_;
};

}  // namespace norvik
