#pragma once

// What the inventory list, stock level, valuation, bill of material and
// back-order tests share: the fixture company and rows written into it, with
// helpers for new items, their warehouse quantities, sales and purchase
// order lines, and bills of material.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/core/date_time.h"
#include "support/company_tables.h"
#include "support/document_rows_writer.h"
#include "support/fixture_company.h"

namespace norvik::test {

// A fixture company with a rows writer, for tests that own them.
struct TLevelsCompany {
  TFixtureCompany company;
  TDocumentRowsWriter writer;
};

inline TDateTime LevelsDay(int Month, int Day) { return EncodeDate(2026, Month, Day); }

// The company and the writer belong to the test; this adds to them.
class InventoryLevelsFixture {
 protected:
  InventoryLevelsFixture(TFixtureCompany& Company, TDocumentRowsWriter& Writer)
      : writer_(Writer),
        main_(Company.WarehouseId(fixture::kMainWarehouse)),
        east_(Company.WarehouseId(fixture::kSecondWarehouse)) {}

  // A new item; Fields add to or override the stock-item defaults.
  std::string Item(const std::string& PartNo, TExtraFields Fields = {}) {
    const std::string id = "T" + std::to_string(10000 + ++items_);
    TExtraFields values = {{"INVENT_ID", Variant(id)},       {"PART_NO", Variant(PartNo)},
                           {"PART_DESC", Variant(PartNo + " desc")}, {"PART_TYPE", Variant("I")},
                           {"ASSEMBLY", Variant("N")},       {"UNIT_MEAS", Variant("EA")},
                           {"CATAGORY", Variant("Parts")}};
    for (auto& field : Fields) {
      bool replaced = false;
      for (auto& value : values) {
        if (value.first == field.first) {
          value.second = field.second;
          replaced = true;
        }
      }
      if (!replaced) values.push_back(std::move(field));
    }
    TDocumentRowsWriter::Row("INVENTOR.DB", values);
    return id;
  }
  // A warehouse row of the item (MAIN unless East).
  void Stock(const std::string& InventId, const std::string& PartNo, double Qty, bool East = false) {
    TDocumentRowsWriter::Row("WHDT.DB", {{"WHDT_ID", Variant("W" + std::to_string(10000 + ++stock_))},
                                         {"INVENT_ID", Variant(InventId)},
                                         {"WHHD_ID", Variant(East ? east_ : main_)},
                                         {"WH_NO", Variant(East ? fixture::kSecondWarehouse : fixture::kMainWarehouse)},
                                         {"PART_NO", Variant(PartNo)},
                                         {"PART_TYPE", Variant("I")},
                                         {"QTY_ONHAND", Variant(Qty)}});
  }
  // A sales order ("SO", or "PQ") of one line in MAIN.
  std::string SalesOrder(const std::string& InventId, const std::string& PartNo, double Qty, double Shipped,
                         double Cancelled, TDateTime Date = LevelsDay(3, 10), const std::string& Customer = "Best Customer",
                         const std::string& Type = "SO") {
    TDocRowSet doc;
    doc.No = "SO" + std::to_string(++orders_);
    doc.TranType = Type;
    doc.Date = Date;
    doc.PartyName = Customer;
    doc.Extra = {{"EXPECT_DATE", Variant::FromDate(Date + 7)}};
    TDocLineRow line;
    line.InventId = InventId;
    line.PartNo = PartNo;
    line.Qty = Qty;
    line.WhhdId = main_;
    line.WhNo = fixture::kMainWarehouse;
    line.Extra = {{"QTY_SHIP", Variant(Shipped)}, {"QTY_CANCEL", Variant(Cancelled)}};
    doc.Lines = {line};
    return writer_.Document(TDocKind::SalesOrder, doc);
  }
  void PurchaseOrder(const std::string& InventId, const std::string& PartNo, double Qty, double Received,
                     TDateTime Date = LevelsDay(3, 10)) {
    TDocRowSet doc;
    doc.No = "PO" + std::to_string(++orders_);
    doc.TranType = "PO";
    doc.Date = Date;
    doc.PartyName = "Acme Supply";
    TDocLineRow line;
    line.InventId = InventId;
    line.PartNo = PartNo;
    line.Qty = Qty;
    line.WhhdId = main_;
    line.WhNo = fixture::kMainWarehouse;
    line.Extra = {{"QTY_RECE", Variant(Received)}};
    doc.Lines = {line};
    writer_.Document(TDocKind::PurchaseOrder, doc);
  }
  // A component line of an assembly's bill of material.
  void Component(const std::string& AssemblyId, const std::string& InventId, const std::string& PartNo, double Qty) {
    TDocumentRowsWriter::Row("ASMDT.DB", {{"ASMDT_ID", Variant("B" + std::to_string(10000 + ++stock_))},
                                          {"LINK_ID", Variant(AssemblyId)},
                                          {"INVENT_ID", Variant(InventId)},
                                          {"PART_NO", Variant(PartNo)},
                                          {"QTY", Variant(Qty)}});
  }

  TDocumentRowsWriter& writer_;
  std::string main_, east_;
  int items_ = 0, stock_ = 0, orders_ = 0;
};

}  // namespace norvik::test
