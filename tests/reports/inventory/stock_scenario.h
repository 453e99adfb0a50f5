#pragma once

// The stock movements the stock card, stock status and register tests write
// into a fixture company: one-line documents, adjustments and transfers of
// WIDGET at MAIN (transfers to EAST), builds of KIT (4 BOLT each), and the
// scenario around March 2026 that the tests read back.

#include <string>
#include <utility>

#include "platform/core/date_time.h"
#include "support/document_rows_writer.h"
#include "support/fixture_company.h"

namespace norvik::test {

class TStockScenario {
 public:
  TStockScenario(TFixtureCompany& Company, TDocumentRowsWriter& Rows)
      : widget_(Company.ItemId(fixture::kStockItem)),
        kit_(Company.ItemId(fixture::kAssemblyItem)),
        bolt_(Company.ItemId(fixture::kComponentItem)),
        main_(Company.WarehouseId(fixture::kMainWarehouse)),
        east_(Company.WarehouseId(fixture::kSecondWarehouse)),
        stockRows_(Rows) {}

  static TDateTime StockDay(int Month, int Day) { return EncodeDate(2026, Month, Day); }

  // A document of one line of Item at MAIN.
  std::string Line(TDocKind Kind, const char* Type, const std::string& Item, const char* PartNo, TDateTime Date,
                   double Qty, double Price, double Cost = 0, const char* CurId = "", TExtraFields LineExtra = {}) {
    TDocRowSet doc;
    doc.No = std::string(Kind == TDocKind::Sales ? "I" : "R") + std::to_string(++docs_);
    doc.TranType = Type;
    doc.Date = Date;
    doc.PartyName = Kind == TDocKind::Sales ? "Best Customer" : "Acme Supply";
    TDocLineRow line;
    line.InventId = Item;
    line.PartNo = PartNo;
    line.Qty = Qty;
    line.UnitPrice = Price;
    line.UnitCost = Cost;
    line.WhhdId = main_;
    line.WhNo = fixture::kMainWarehouse;
    if (*CurId != 0) {
      line.CurId = CurId;
      line.RateFr = fixture::kForeignRateFr;
      line.RateTo = fixture::kForeignRateTo;
    }
    line.Extra = std::move(LineExtra);
    doc.Lines = {line};
    return stockRows_.Document(Kind, doc);
  }
  std::string Receive(const std::string& Item, const char* PartNo, TDateTime Date, double Qty, double Price) {
    return Line(TDocKind::Purchase, "RECEIVE", Item, PartNo, Date, Qty, Price);
  }
  void Receive(TDateTime Date, double Qty) { Receive(widget_, fixture::kStockItem, Date, Qty, 4); }
  // WIDGET sold at 9 with a cost of 4.
  void Invoice(TDateTime Date, double Qty, TExtraFields LineExtra = {}) {
    Line(TDocKind::Sales, "INVOICE", widget_, fixture::kStockItem, Date, Qty, 9, 4, "", std::move(LineExtra));
  }
  void Adjust(const char* Type, TDateTime Date, double Qty, double Cost = 4) {
    TAdjustmentRow t;
    t.TranType = Type;
    t.AdjDate = Date;
    t.InventId = widget_;
    t.PartNo = fixture::kStockItem;
    t.WhhdId = main_;
    t.WhNo = fixture::kMainWarehouse;
    if (std::string(Type) == "TRANSFER") {
      t.ToWhhdId = east_;
      t.ToWhNo = fixture::kSecondWarehouse;
    }
    t.Qty = Qty;
    t.PartCost = Cost;
    stockRows_.Adjustment(t);
  }
  // From MAIN to EAST.
  void Transfer(TDateTime Date, double Qty) { Adjust("TRANSFER", Date, Qty); }
  void Build(TDateTime Date, double Qty, const char* Type = "BUILD") {
    TBuildRow b;
    b.TranType = Type;
    b.Date = Date;
    b.InventId = kit_;
    b.PartNo = fixture::kAssemblyItem;
    b.WhhdId = main_;
    b.WhNo = fixture::kMainWarehouse;
    b.QtyBuild = Qty;
    b.PartCost = 16;
    stockRows_.Build(b);
  }

  // WIDGET around March: received 10 on 28 Feb, 2 moved MAIN to EAST on 15
  // Feb, received 5 on 1 Mar, 5 moved on 10 Mar, invoiced 3 on 31 Mar,
  // received 7 on 1 Apr.
  void WriteWidgetScenario() {
    Receive(StockDay(2, 28), 10);
    Transfer(StockDay(2, 15), 2);
    Receive(StockDay(3, 1), 5);
    Transfer(StockDay(3, 10), 5);
    Invoice(StockDay(3, 31), 3);
    Receive(StockDay(4, 1), 7);
  }
  // KIT of 4 BOLT: 40 BOLT received before the period, 3 KIT built on 20
  // Feb and 5 on 20 Mar.
  void WriteKitScenario() {
    Receive(bolt_, fixture::kComponentItem, StockDay(1, 10), 40, 1);
    Build(StockDay(2, 20), 3);
    Build(StockDay(3, 20), 5);
  }

  std::string widget_, kit_, bolt_, main_, east_;

 private:
  TDocumentRowsWriter& stockRows_;
  int docs_ = 0;
};

}  // namespace norvik::test
