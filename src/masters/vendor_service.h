#pragma once

// The vendor master's rules (VENDOR.DB): as the customer's, on the purchase
// side (receivings, payments, payment batches), with the credit still
// available and the 1099 type of a new vendor.

#include <optional>
#include <string>
#include <vector>

#include "masters/party_service.h"

namespace norvik {

class TVendorService : public TPartyService {
 public:
  explicit TVendorService(TMasterEnv Env);

  // Credit limit less balance; none while no limit is set.
  std::optional<Currency> CreditAvailable();

 protected:
  std::vector<TListDefault> ListDefaults() const override;
  std::vector<std::pair<const char*, std::string>> DefaultAccounts() const override;
  std::string OpenBalanceMessage() const override { return "Can not delete this record, because of open balance"; }
  void InitNewRecord() override;
};

}  // namespace norvik
