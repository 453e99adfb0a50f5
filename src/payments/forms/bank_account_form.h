#pragma once

// TfrmBankAccount: the bank account card over the bank account service: the
// bank's name and number, the account at the bank with its ledger account,
// contact and address (composers by country), the notes, and the History
// page with the beginning balance and the ending balance as of today.

#include "common/forms/address_form.h"
#include "common/forms/name_form.h"
#include "masters/forms/master_file_form.h"
#include "payments/bank_accounts.h"

namespace norvik {

class TCTable;
class TDBDateEdit;

class TfrmBankAccount : public TfrmMasterFile {
  Q_OBJECT
 public:
  explicit TfrmBankAccount(TComponent* AOwner);
  ~TfrmBankAccount() override;

  TBankAccountService& Banks() { return *banks_; }

  // Computes the ending balance, shows it and today's date on the History
  // page and clears the recompute flag.
  void upShowEndingBalance();
  // The bank-number test: empty or another account's (any case).
  bool ufBankNoInvalid();
  void dbedtBegBalAsOfExit(TComponent* Sender);
  void btnDeleteBankClick(TComponent* Sender);
  // New shows the General page with the focus on the bank's name.
  void btnNewClick(TComponent* Sender) override;

  TDBEdit* dbedtBankName;
  TNameButton* btnBankName;
  TDBEdit* dbedtBankNo;
  TDBEdit* uebedtBankAcctName;
  TDBEdit* udbedtBankAcctNo;
  TDBLookupComboBox* dbPlusGLAcct;
  TDBEdit* udbedtGenPhone;
  TDBEdit* udbedtGenContact;
  TNameButton* btnGenNameContact;
  TDBEdit* dbedtAdd1;
  TDBEdit* dbedtAdd2;
  TDBEdit* dbedtAdd3;
  TDBEdit* dbedtAdd4;
  TAddressButton* btnAddress;
  TDBEdit* udbedtMemBankName;
  TDBEdit* udbedtBegBal;
  TDBDateEdit* dbedtBegBalAsOf;
  TLabel* lblEndBalDisplay;
  TLabel* lblEndBalAsOfDisplay;

 protected:
  void upShowHistory() override;
  void dbedtIDChange() override;

 private:
  void FormCreateBank(TComponent* Sender);
  TBankAccountService* banks_ = nullptr;
  TCTable* tblGlchart_ = nullptr;
  TDataSource* srcGlchart_ = nullptr;
  Currency endingBalance_;
  bool balanceStale_ = true;
};

}  // namespace norvik
