#pragma once

// The bank account master's rules (BANK.DB): a required bank number unique
// without regard to case, a ledger account that is a detail account of the
// chart, today's date as a new account's BAL_ASOF, and the delete guards: an
// account whose ending balance is not 0, or that a deposit or withdrawal
// row, a payment or a receipt still names, is not deleted.

#include <string>

#include "masters/master_service.h"
#include "platform/core/currency.h"

namespace norvik {

class TBankAccountService : public TMasterService {
 public:
  explicit TBankAccountService(TMasterEnv Env);

  // The ending balance of the account shown, as the bank form computes it
  // (bank_balance.h, the form's variant).
  Currency ufEndingBalance();
  // The delete guards for the account shown: the message, or empty.
  std::string ufBankDeleteRefusal();
  // The rows that still name the account (BANK_ID of DEPOSIT.DB, BANK_NO of
  // APPHD.DB and ARPHD.DB).
  bool ufBankInUse(const std::string& BankId, const std::string& BankNo);
  // Why the ledger account cannot serve a bank account (empty, or not a
  // detail account of the chart); empty when it can.
  std::string ufGLAccountRefusal(const std::string& AcctNo);

 protected:
  void InitNewRecord() override;
  bool ufRecordValid() override;
  std::string ufDeleteRefusal() override;
};

}  // namespace norvik
