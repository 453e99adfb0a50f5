#pragma once

// The warehouse master's rules (WHHD.DB): numbers unique without regard to
// case; the default warehouse and a warehouse holding stock (any WHDT row of
// it with a quantity other than 0, negative ones too) are not deleted. The
// zero rows of a deleted warehouse stay, as the item rows they are.

#include "masters/master_service.h"

namespace norvik {

class TWarehouseService : public TMasterService {
 public:
  explicit TWarehouseService(TMasterEnv Env);

  // The delete guard: the message, or empty.
  std::string ufWarehouseDeleteRefusal(const std::string& WhhdId);

 protected:
  std::string ufDeleteRefusal() override;
};

}  // namespace norvik
