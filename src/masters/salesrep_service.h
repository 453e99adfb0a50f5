#pragma once

// The sales rep master's rules (SALESMAN.DB): the rep number ("ID") is
// required and unique without regard to case in every save path; a new rep
// takes the first region of the list, the creation date and user; the
// commission rate is kept to 2 decimals; a region is at most 6 bytes.
// The rep's figures: sales and returns from INVOHD by SALE_ID, purchases and
// returns from RECEHD by PURC_ID, month and year to date, in the home
// currency. Every document of the rep is read, whatever order the table
// keeps, and those dated in this year (this month) count.

#include <string>
#include <string_view>
#include <vector>

#include "masters/master_service.h"
#include "platform/core/currency.h"

namespace norvik {

struct TRepPeriod {
  Currency Sales;
  Currency SalesReturn;
  Currency Purchase;
  Currency PurchaseReturn;
  bool operator==(const TRepPeriod&) const = default;
};

struct TRepFigures {
  TRepPeriod Mtd;
  TRepPeriod Ytd;
};

// The figures of rep SaleId as of Today, from the company database (a
// missing table counts nothing). A document's subtotal counts at
// RATE_FR / RATE_TO, or at 1 when that division fails; a positive subtotal
// is a sale (purchase), zero or negative a return.
TRepFigures ufRepFigures(std::string_view SaleId, TDateTime Today);

class TSalesRepService : public TMasterService {
 public:
  explicit TSalesRepService(TMasterEnv Env);

  // The regions of the list "SalesManRegion", trimmed, in order.
  static std::vector<std::string> ufRegions();
  // The figures of the rep shown (zeros in add mode or without a record).
  TRepFigures Figures(TDateTime Today);

 protected:
  void InitNewRecord() override;
  void upBeforePost() override;
};

}  // namespace norvik
