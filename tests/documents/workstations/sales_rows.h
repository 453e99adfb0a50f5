#pragma once

// A sales document of the fixture customer as the workstation tests make
// it: one line of the stock item at 10 from the main warehouse, dated
// 2026-03-10, its totals computed.

#include <gtest/gtest.h>

#include "documents/sales_store.h"
#include "platform/core/conversions.h"
#include "support/fixture_company.h"

namespace norvik::test {

inline TSalesDocument ufFixtureSalesDocument(TSalesStore& Store, const TFixtureCompany& Company,
                                             const std::string& CustomerName, TSalesKind Kind, double Qty) {
  const TDateTime date = EncodeDate(2026, 3, 10);
  TSalesDocument doc;
  EXPECT_TRUE(Store.NewDocument(Kind, doc));
  doc.Header.Set(doc.Def().DateField, Variant::FromDate(date));
  EXPECT_TRUE(Store.SelectCustomer(doc, CustomerName));
  TSalesRow line = ufNewSalesLine(doc, date);
  line.Set("PART_NO", fixture::kStockItem);
  line.Set("INVENT_ID", Company.ItemId(fixture::kStockItem));
  line.Set("PART_TYPE", "I");
  line.Set("QTY", Qty);
  line.Set("UNIT_PRICE", 10.0);
  line.Set("WH_NO", fixture::kMainWarehouse);
  doc.Lines.push_back(line);
  upRecalcSalesDocument(doc);
  return doc;
}

}  // namespace norvik::test
