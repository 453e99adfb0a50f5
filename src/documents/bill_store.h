#pragma once

// The bill store: loads a bill (its RECEHD row, its EXPEDT lines and the
// payments entered on it) into memory, saves, cancels and deletes it. A save
// writes everything in one transaction of the company database: the
// payments, the header (APPL_AMT stored 0, BALANCE the open amount), the
// expense lines and the vendor's current balance, which moves by the
// bill's balance less the balance it last added (OLD_BAL). A bill whose
// balance or total another workstation changed since it was loaded is
// refused (Changed) with nothing written; the posting run's fields are kept
// as the file holds them. A failure
// anywhere rolls it all back and is reported; nothing is written before the
// save, so cancelling writes nothing but a new bill's number going back to
// its counter. The audit row goes to the id database, committed right
// after the company's transaction.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "documents/bill_document.h"
#include "documents/document_store.h"

namespace norvik {

class TCTable;

// The rights name of the bill form.
inline constexpr const char* kBillRightsName = "mnuBills";

class TBillStore : public TDocumentStore {
 public:
  explicit TBillStore(TDocumentStoreEnv Env = {});

  // A new bill: key and number from their counters ("Sequential" numbering
  // or date numbers by the company's "ReceiveNo"), the defaults set.
  // Refused without the add right.
  TStoreResult NewBill(TBill& Bill);
  // A new expense line with its key from the counter "RECEDT_ID"; Index
  // receives its position.
  TStoreResult NewLine(TBill& Bill, std::size_t& Index);
  // A new payment of the bill, its keys from "AppDT_ID" and "AppHD_ID", the
  // rates of the bill's currency; Index receives its position.
  TStoreResult NewPayment(TBill& Bill, const TPaymentEnv& Env, std::size_t& Index);
  // The stored bill Key with its lines and payments (NotFound when none).
  TStoreResult Load(std::string_view Key, TBill& Bill, const TPaymentEnv& Env);
  // Chooses the vendor whose VEND_NAME is Name: copies its fields and the
  // currency's rates. NotFound clears them.
  TStoreResult SelectVendor(TBill& Bill, std::string_view Name);
  // The detail account AcctNo of the chart into Account; false when the
  // chart has no such detail account.
  bool FindDetailAccount(const std::string& AcctNo, TDocRow& Account);
  // The job numbers and account numbers the line lookups offer.
  std::vector<std::vector<std::string>> ListRows(const std::string& Table, const std::string& Index,
                                                 const std::vector<std::string>& Fields);

  // Saves Bill: rights, closed period, number, due amount and spread
  // checked, then everything written in one transaction. On success Bill is
  // the saved version.
  TStoreResult Save(TBill& Bill);
  // Gives up the changes: a new bill's number goes back to the counter
  // "REF_NO"; a stored one is loaded again.
  TStoreResult Cancel(TBill& Bill, const TPaymentEnv& Env);
  // Deletes the stored bill with its lines, taking its balance off the
  // vendor, with an audit row and a deletion-history row. A bill with
  // payments is refused.
  TStoreResult Delete(TBill& Bill);

  // Whether another bill carries Bill's number (receivings and debit memos
  // may).
  bool ufBillNoExists(const TBill& Bill);
  // The stored bills: (number, key) in number order.
  std::vector<std::pair<std::string, std::string>> StoredBills();

 private:
  // The stored bill Key and its expense lines; false when there is none.
  bool ReadStoredBill(const std::string& Key, TDocRow& Header, std::vector<TDocRow>& Lines);

  // New payments draw their keys and rates as on every purchase document.
  TPurchasePaymentStore payments_;
};

}  // namespace norvik
