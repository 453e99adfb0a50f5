#pragma once

// What the customer and vendor masters share over the master-file rules: a
// party with documents, receipts or payments and payment batches on its
// side of the books. It is not deleted while it has an open balance or a
// document, payment or batch not yet posted (or changed since); its
// currency stays once such rows exist or while it has a balance; a new
// party takes the first items of its settings lists and the company's
// defaults; its History and Aging figures come from its side's tables.

#include <string>
#include <vector>

#include "masters/aging.h"
#include "masters/master_service.h"
#include "masters/party_history.h"
#include "masters/party_tables.h"

namespace norvik {

class TPartyService : public TMasterService {
 public:
  TPartyService(TMasterDef Def, const TPartyTables& Side, TMasterEnv Env);

  const TPartyTables& Side() const { return side_; }
  // The id of the party shown; empty for none.
  std::string ShownId();

  // A document, receipt (payment) or batch of the party not posted ("0") or
  // changed since it was posted ("2").
  bool ufHasPendingTransactions(const std::string& Id);
  // The party occurs in its documents, receipts (payments) or batches.
  bool ufHasTransactions(const std::string& Id);
  // The currency of the party shown may change: a new party, or one with
  // neither a balance nor documents, receipts or batches.
  bool ufCurrencyChangeAllowed();

  void Cancel() override;

  // The figures of the party shown, on Today.
  THistoryFigures History(TDateTime Today);
  TAgingFigures Aging(TDateTime Today, TCountry Country);

  // The Memo page's delete: "Are you sure to delete all the Note ?", then
  // the note is emptied (saved with the record). False when not done.
  bool ClearNote();

 protected:
  // A settings list whose first item a new party gets in Field.
  struct TListDefault {
    const char* Field;
    std::string RscName;
  };
  virtual std::vector<TListDefault> ListDefaults() const = 0;
  // The company's default accounts of a new party (field, account).
  virtual std::vector<std::pair<const char*, std::string>> DefaultAccounts() const = 0;
  // The refusal of a delete for a balance.
  virtual std::string OpenBalanceMessage() const = 0;

  void InitNewRecord() override;
  std::string ufDeleteRefusal() override;
  void upBeforePost() override;

  // The items of a settings list of the company (trimmed, empty ones left out).
  static std::vector<std::string> RscList(const std::string& RscName);

 private:
  void GuardCurrency();
  const TPartyTables& side_;
  bool undoing_ = false;
};

}  // namespace norvik
