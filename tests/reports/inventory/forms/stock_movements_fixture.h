#pragma once

// The fixture of the stock report form tests: the analysis report fixture
// with the stock reports registered and writers of the movements the stock
// card, the stock status summaries and the register read (receivings,
// invoices, transfers and builds of the fixture's items in March 2026).

#include <string>

#include "engine/query/dataset/program_table.h"

#include "../../analysis/forms/analysis_report_fixture.h"
#include "reports/inventory/forms/stock_reports.h"

namespace norvik::test {

class StockReportTest : public AnalysisReportTest {
 protected:
  StockReportTest()
      : widget_(company_.ItemId(fixture::kStockItem)),
        kit_(company_.ItemId(fixture::kAssemblyItem)),
        bolt_(company_.ItemId(fixture::kComponentItem)),
        main_(company_.WarehouseId(fixture::kMainWarehouse)),
        east_(company_.WarehouseId(fixture::kSecondWarehouse)) {
    upRegisterStockReports();
  }
  void UseMarch(const char* Key) { SetReportValue(Key, "Date", "03/01/2026,03/31/2026"); }
  // The item-number criterion of Key, in table-filter syntax, "in" the
  // quoted Values; it replaces the one stored before.
  static void StoreItemCriterion(const char* Key, const std::string& Values) {
    TCTable table(nullptr);
    table.SetDatabaseName(kCompanyDatabase);
    table.SetTableName(kReportTable);
    table.Open();
    for (table.First(); !table.Eof();) {
      if (table.FieldByName("RscFormName")->AsString() == Key &&
          table.FieldByName("RscName")->AsString() == "Criteria9") {
        table.Delete();
      } else {
        table.Next();
      }
    }
    TReportRow row;
    row.FormName = Key;
    row.TableType = "TABLE";
    row.FieldName = "PART_NO";
    row.Operator = "[]";
    row.ParaMemo = Values;
    row.FieldDes = "[] " + Values;
    row.FieldDesName = "Item No.";
    row.Name = "Criteria9";
    WriteReportRow(table, row);
  }

  // A document of one line of Item at MAIN.
  std::string Line(TDocKind Kind, const char* Type, const std::string& Item, const char* PartNo, TDateTime Date,
                   double Qty, double Price, double Cost = 0, const char* CurId = "") {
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
    doc.Lines = {line};
    return rows_.Document(Kind, doc);
  }
  void Receive(TDateTime Date, double Qty) {
    Line(TDocKind::Purchase, "RECEIVE", widget_, fixture::kStockItem, Date, Qty, 4);
  }
  void Invoice(TDateTime Date, double Qty) {
    Line(TDocKind::Sales, "INVOICE", widget_, fixture::kStockItem, Date, Qty, 9, 4);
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
    rows_.Adjustment(t);
  }
  void Transfer(TDateTime Date, double Qty) { Adjust("TRANSFER", Date, Qty); }
  void Build(TDateTime Date, double Qty) {
    TBuildRow b;
    b.Date = Date;
    b.InventId = kit_;
    b.PartNo = fixture::kAssemblyItem;
    b.WhhdId = main_;
    b.WhNo = fixture::kMainWarehouse;
    b.QtyBuild = Qty;
    b.PartCost = 16;
    rows_.Build(b);
  }

  // WIDGET around March: received 10 on 28 Feb, 2 moved MAIN to EAST on 15
  // Feb, received 5 on 1 Mar, 5 moved on 10 Mar, invoiced 3 on 31 Mar,
  // received 7 on 1 Apr.
  void WriteWidgetScenario() {
    Receive(AnalysisDay(2, 28), 10);
    Transfer(AnalysisDay(2, 15), 2);
    Receive(AnalysisDay(3, 1), 5);
    Transfer(AnalysisDay(3, 10), 5);
    Invoice(AnalysisDay(3, 31), 3);
    Receive(AnalysisDay(4, 1), 7);
  }
  // KIT of 4 BOLT: 40 BOLT received before the period, 3 KIT built on 20
  // Feb and 5 on 20 Mar.
  void WriteKitScenario() {
    Line(TDocKind::Purchase, "RECEIVE", bolt_, fixture::kComponentItem, AnalysisDay(1, 10), 40, 1);
    Build(AnalysisDay(2, 20), 3);
    Build(AnalysisDay(3, 20), 5);
  }

  std::string widget_, kit_, bolt_, main_, east_;
  int docs_ = 0;
};

}  // namespace norvik::test
