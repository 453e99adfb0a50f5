#pragma once

// What the order and borrowing tests share: the settings they run under and
// the readers of stock.

#include <string>

#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/field.h"

namespace norvik::test {

// A company of country 24 in tax mode 1 without taxes, several warehouses
// and sequential numbers for every document kind.
inline void upOrderTestSettings() {
  TProgramSettings& s = ProgramSettings();
  s.gUserId = "100001";
  s.gCountry = 24;
  s.gTaxMode = 1;
  s.gSaleTax = 0;
  s.gPurchaseTax = 0;
  s.gMultipleWarehouse = true;
  for (std::string* numbering : {&s.gInvoiceNo, &s.gSONo, &s.gPQNo, &s.gLendNo, &s.gRLendNo, &s.gReceiveNo,
                                 &s.gBorrowNo, &s.gRBorrowNo}) {
    *numbering = "Sequential";
  }
}

// QTY_ONHAND of an item in a warehouse; -9999 without a row.
inline double ufStockOnHand(const std::string& InventId, const std::string& WhhdId) {
  TCTable stock(nullptr);
  stock.SetDatabaseName("Norvikdbase");
  stock.SetTableName("WHDT.DB");
  stock.SetIndexName("cpWH_PART_ID");
  stock.Open();
  const double qty =
      stock.FindKey({Variant(InventId), Variant(WhhdId)}) ? stock.FieldByName("QTY_ONHAND")->AsFloat() : -9999;
  stock.Close();
  return qty;
}

}  // namespace norvik::test
