#pragma once

// The currency table's rules (CUR.DB), edited as one grid and saved or
// dropped as a whole: ids required and unique without regard to case, both
// rates greater than 0 (every conversion divides by one of them), the home
// currency's row made with rates 1 and 1 when missing and kept as it is, a
// currency a customer or vendor uses kept, one audit row per change.

#include <memory>
#include <string>

#include "masters/master_service.h"

namespace norvik {

class TCurrencyService {
 public:
  TCurrencyService(TMasterEnv Env, std::string HomeCurrency);
  ~TCurrencyService();
  TCurrencyService(const TCurrencyService&) = delete;
  TCurrencyService& operator=(const TCurrencyService&) = delete;

  TCTable& Table() { return *table_; }
  const std::string& HomeCurrency() const { return home_; }
  // The home currency's description (empty when it has none).
  const std::string& HomeDescription() const { return homeDescription_; }
  // "USD - US Dollar", or the id alone.
  std::string HomeCaption() const;
  static constexpr const char* kRightsName = "mnuCurrency";

  // Opens the table with cached updates; a missing home row is appended
  // with both rates 1 and saved at once.
  void Open();
  void Close();

  // The current row is the home currency's (by its stored id).
  bool IsHomeRow();
  // Appends a row (modify or add right, else the message).
  bool New();
  // The delete right, the home currency and the users of the currency
  // decide; then the question.
  bool Delete();
  // Posts and commits every change made since the form opened (or the
  // last save) in one transaction; a failure rolls back and raises.
  void Save();
  // Drops every change since the form opened or the last save.
  void CancelAll();

  // The refusal for a currency a customer or vendor uses ("... Customer
  // 'name'"), customers first; empty when none does.
  std::string ufCurrencyInUse(const std::string& CurId);
  // The row being edited: its message, or empty when it may be posted.
  std::string ufRowRefusal();

 private:
  void BeforePost(TDataSet*);
  void AfterPost(TDataSet*);
  void BeforeEdit(TDataSet*);
  std::string T(const std::string& English) const;

  TMasterEnv env_;
  std::string home_;
  std::string homeDescription_;
  std::unique_ptr<TComponent> owner_;
  TCTable* table_;
  TCTable* query_;
  bool inserting_ = false;
};

}  // namespace norvik
