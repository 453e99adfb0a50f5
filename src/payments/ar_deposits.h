#pragma once

// AR deposits: customer receipts that wait for the bank (ARPHD.DB FLAG1 "F")
// gathered into DEPOSIT.DB rows of IsAR "A".
//
// The deposit being made is held in memory with its list of receipts and
// their ticks; nothing is written while receipts are ticked, a deposit is
// shown or left. Writing it is one transaction: every receipt it takes gets
// FLAG1 "T" and the deposit's number, every receipt it gave up goes back to
// "F" without a number, and the deposit row is written from its ticked
// receipts as a whole (the bank's ledger account debited, the
// undeposited-funds account credited, the sum of their PAID_AMT, TRAN_TYPE
// "D" so that bank balances and reconciliations count it). Each row is read
// again inside the transaction; one another workstation changed since it
// was loaded refuses the write and nothing is written.
//
// A deposit's receipts are those whose Deposit_No is exactly its number.

#include <string>
#include <vector>

#include "documents/document_store.h"
#include "platform/core/currency.h"

namespace norvik {

inline constexpr const char* kARDepositRights = "mnuARDep";
inline constexpr const char* kARDepositCaption = "Make AR Deposits";
inline constexpr const char* kBankMissingMessage =
    "Please select the Bank Name to Process Transaction or click Cancel to Reprocess";
inline constexpr const char* kReconciledNoDelete = "This Record has been Reconciled, Could not Delete.";

// One receipt of the list: as loaded, and whether the deposit takes it.
struct TDepositReceipt {
  TDocRow Row;
  bool Ticked = false;
  std::string Key() const { return Row.Text("ARPHD_ID"); }
  Currency Amount() const { return Row.Money("PAID_AMT"); }
};

struct TOpenARDeposit {
  TDocRow Row;
  bool IsNew = true;
  // The row as loaded (empty for a new one).
  TDocRow Stored;
  // The receipts waiting for a deposit and those of this one.
  std::vector<TDepositReceipt> Receipts;
  // A receipt was ticked or unticked, or a field changed, since the deposit
  // was loaded or written.
  bool Changed = false;

  std::string Key() const { return Row.Text("DEPOSIT_ID"); }
  std::string Number() const { return Row.Text("TRAN_NO"); }
  // The sum of the ticked receipts' PAID_AMT.
  Currency Total() const;
  bool HasTicks() const;
  // Receipts are ticked and no bank is chosen.
  bool BankMissing() const;
};

class TARDepositStore : public TDocumentStore {
 public:
  explicit TARDepositStore(TDocumentStoreEnv Env = {});

  // Every receipt without a deposit state (FLAG1 empty) is offered: "F".
  TStoreResult upOfferReceipts();
  // The AR deposits that can be shown (FLAG "F", IsAR "A"), in key order.
  std::vector<std::string> ufKeys();
  // The key of such a deposit numbered TranNo; empty when none.
  std::string ufFindNumber(const std::string& TranNo);

  // A new deposit with its key and number drawn, dated today, over the
  // waiting receipts. Refused without the add right.
  TStoreResult NewDeposit(TOpenARDeposit& Deposit);
  // The stored deposit with its receipts ticked in the list; writes nothing.
  TStoreResult Load(const std::string& Key, TOpenARDeposit& Deposit);
  // Whether the user may change the deposit (the modify right; add for a
  // new one). Refusals carry no message.
  TStoreResult CheckEdit(const TOpenARDeposit& Deposit);
  // Ticks or unticks receipt Row of the list; the amount and the accounts
  // follow the ticked receipts.
  TStoreResult Tick(TOpenARDeposit& Deposit, std::size_t Row, bool Ticked);
  // The bank ("" none), the staff member, the date (0: none), the note of
  // receipt Row.
  TStoreResult SetBank(TOpenARDeposit& Deposit, const std::string& BankId);
  TStoreResult SetStaff(TOpenARDeposit& Deposit, const std::string& Staff);
  TStoreResult SetDate(TOpenARDeposit& Deposit, TDateTime Date);
  TStoreResult SetReceiptNote(TOpenARDeposit& Deposit, std::size_t Row, const std::string& Note);

  // Writes the deposit and its receipts in one transaction; then shows the
  // written deposit again (Load). Refused while BankMissing.
  TStoreResult Write(TOpenARDeposit& Deposit);
  // Gives a new deposit's number back to the counter and empties Deposit;
  // a stored one is loaded again. Nothing is written.
  TStoreResult Cancel(TOpenARDeposit& Deposit);
  // What refuses a delete before its question: the delete right, a new
  // deposit.
  TStoreResult CheckDelete(const TOpenARDeposit& Deposit);
  // Deletes the stored deposit (refused when reconciled) with its deletion
  // history and frees its receipts, in one transaction.
  TStoreResult Delete(TOpenARDeposit& Deposit);

  // The ledger account of the bank account BankId; empty when none.
  std::string ufBankAccountNo(const std::string& BankId);

  void SetBeforeWrite(std::function<void(const std::string& TableName)> Hook) { env_.BeforeWrite = std::move(Hook); }

 private:
  bool ReadDeposit(const std::string& Key, TDocRow& Row);
  bool ReadReceipt(const std::string& Key, TDocRow& Row);
  // The waiting receipts and those of deposit Number, in key order.
  std::vector<TDepositReceipt> ReadReceipts(const std::string& Number);
  // The deposit's amount and accounts from its ticked receipts.
  void upFollowReceipts(TOpenARDeposit& Deposit);
};

}  // namespace norvik
