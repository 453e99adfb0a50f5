#pragma once

// The customer master's rules (CUSTOMER.DB) with its delivery addresses
// (SHIPTO.DB). A ship-to row is added, saved, deleted and cancelled on its
// own, in its own transaction, and never touches the customer; deleting the
// customer deletes its ship-to rows in the same transaction. Taiwan and
// China keep a monthly closing date where other countries keep the carrier.

#include <string>
#include <vector>

#include "masters/party_service.h"

namespace norvik {

class TCustomerService : public TPartyService {
 public:
  explicit TCustomerService(TMasterEnv Env);

  TCTable& ShipTo() { return *shipto_; }

  // The field and settings list of the third combo of the country: the
  // closing date (CLOSE_DATE, "CustClosingDate") in China and Taiwan, the
  // carrier (SHIP_VIA, "ArShipVia") elsewhere.
  static bool ufUsesClosingDate(TCountry Country);

  // The customer's credit still available: limit less balance less open orders.
  Currency CreditAvailable(const THistoryFigures& Figures);

  // While a new customer is entered: an empty first ship-to line takes the
  // bill-to lines. True when copied.
  bool CopyBillToShip();

  // --- Ship-to rows of the customer shown ---
  // Appends a row for the customer (a saved one: a new customer is saved
  // first). False with a message when refused.
  bool ShipToNew();
  // Writes the pending row in one transaction; an audit row per change.
  bool ShipToSave();
  // After the question, deletes the row in one transaction.
  bool ShipToDelete();
  // Undoes the pending changes of the ship-to rows.
  void ShipToCancel();
  bool ShipToModified();

 protected:
  std::vector<TListDefault> ListDefaults() const override;
  std::vector<std::pair<const char*, std::string>> DefaultAccounts() const override;
  std::string OpenBalanceMessage() const override { return "Can not delete the record, because of open balance"; }
  void InitNewRecord() override;
  void upBeforePost() override;
  void upDeleteDependants() override;
  void upAfterDelete() override;
  void upRecordShown() override;

 private:
  void ShipToAudit(TAuditKind Kind);
  void ShipToBeforeEdit();
  // The rows of the customer shown, read afresh; on the row ShipToId when given.
  void ShowShipTo(const std::string& ShipToId);
  TCTable* shipto_;
  std::string shipToId_;
};

}  // namespace norvik
