/*
 * Sets warehouse stock to counted quantities and records each difference as an adjustment. A line
 * is prepared by upPartDefaults and then upWarehouseDefaults; Save fills remaining defaults,
 * checks the lines, and only then writes them in one transaction. For each line it sets the stock,
 * updates the item's total and average cost, and adds an ADJUST.DB row. These steps share the base
 * class's cursors and use figures read before the stock changes, so their order matters.
 */
#include "inventory/physical_count.h"

#include <exception>

#include "common/date_helpers.h"
#include "common/date_text.h"
#include "common/program_settings.h"
#include "common/rights.h"
#include "common/table_utils.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

constexpr const char* kCountCaption = "Physical Count";

bool Blank(const std::string& Text) { return Trim(Text).empty(); }

}  // namespace

// A counted 0 is a value, so such a line is not blank.
bool ufCountLineBlank(const TCountLine& Line) {
  return Blank(Line.PartNo) && Blank(Line.WhNo) && !Line.Qty && Line.CountDate <= 0 && !Line.Cost;
}

// Insists on a date and a cost, unlike Save, which fills in both before it calls this.
TInventoryResult ufCountLineCheck(const TCountLine& Line, int Index,
                                  const TTranslate& Translate) {
  const auto t = [&](const std::string& English) { return Translate ? Translate(English) : English; };
  if (ufCountLineBlank(Line)) return {};
  if (Blank(Line.PartNo)) return TInventoryResult::Refused(Index, "PART_NO", t("Please input Part No!"));
  if (Blank(Line.WhNo)) return TInventoryResult::Refused(Index, "WH_NO", t("Please input Warehouse No!"));
  // Tests for a missing quantity only; 0 is a valid count of an empty shelf.
  if (!Line.Qty) return TInventoryResult::Refused(Index, "QTY", t("Please input Quantity!"));
  if (Line.CountDate <= 0) return TInventoryResult::Refused(Index, "COUNT_DATE", t("Please input Count Date!"));
  if (!Line.Cost) return TInventoryResult::Refused(Index, "COST", t("Please input Unit Cost!"));
  return ufClosedDateCheck(Line.CountDate, Index, "COUNT_DATE", Translate);
}

TPhysicalCount::TPhysicalCount(TInventoryEnv Env) : TInventoryStore(std::move(Env)) {}

TInventoryResult TPhysicalCount::upPartDefaults(TCountLine& Line, int Index) {
  if (!FindItem(Line.PartNo)) {
    CloseAll();
    return TInventoryResult::Refused(Index, "PART_NO", T("Invalid item number."));
  }
  TCTable& items = Table("INVENTOR.DB");
  Line.PartNo = ufFieldText(items, "PART_NO");
  Line.InventId = ufFieldText(items, "INVENT_ID");
  Line.PartSpec = ufFieldText(items, "PART_SPEC");
  Line.CountDate = ufDefaultDocumentDate();
  Line.Cost = ufFieldFloat(items, "UNIT_COST");
  // Warehouse and quantity belonged to the part chosen before, so both are emptied;
  // upWarehouseDefaults supplies the quantity once a warehouse is entered.
  Line.WhNo.clear();
  Line.Qty.reset();
  CloseAll();
  return {};
}

// Proposes the quantity on record as the count, 0 if the warehouse has no row for the item. Needs
// PartNo and WhNo to be set.
void TPhysicalCount::upWarehouseDefaults(TCountLine& Line) {
  Line.Qty = OnHand(Line.WhNo, Line.PartNo);
  CloseAll();
}

// Lines is not const because the defaults for date and cost are written into the caller's rows.
TInventoryResult TPhysicalCount::Save(std::vector<TCountLine>& Lines) {
  try {
    CloseAll();
    // An empty date or cost is a default, not a missing value, at save.
    for (TCountLine& line : Lines) {
      // Must come before the defaults: a date put into a blank line would make it count as filled,
      // and the check would then ask for its part number.
      if (ufCountLineBlank(line)) continue;
      if (line.CountDate <= 0) line.CountDate = ufDefaultDocumentDate();
      if (!line.Cost) line.Cost = 0.0;
    }
    for (std::size_t i = 0; i < Lines.size(); ++i) {
      const TCountLine& line = Lines[i];
      const int row = static_cast<int>(i);
      if (ufCountLineBlank(line)) continue;
      if (TInventoryResult checked = ufCountLineCheck(line, row, env_.Translate); !checked) return checked;
      if (!FindItem(line.PartNo)) return TInventoryResult::Refused(row, "PART_NO", T("Invalid item number."));
      if (!FindWarehouse(line.WhNo)) {
        return TInventoryResult::Refused(row, "WH_NO", T("Invalid warehouse number."));
      }
    }
    std::vector<std::vector<std::string>> audits;
    InTransaction([&] {
      for (const TCountLine& line : Lines) {
        if (ufCountLineBlank(line)) continue;
        // The check pass left the cursors on its last line, so item and warehouse are positioned
        // again for each line.
        FindItem(line.PartNo);
        FindWarehouse(line.WhNo);
        TCTable& items = Table("INVENTOR.DB");
        TCTable& warehouses = Table("WHHD.DB");
        const std::string inventId = ufFieldText(items, "INVENT_ID");
        const double qty = *line.Qty;
        const double cost = *line.Cost;
        // Has to be read before SetStock, so that b is the total without this count.
        const double b = TotalOnHand(inventId);
        const double f = SetStock(qty);
        // Example used below: 50 in total, 20 of them here, and 30 counted give f = 20, diff = 10
        // and a new total of 60.
        const double diff = qty - f;

        // SetStock and the field reads lie between the first lookup and the edit, so the item row
        // is set again. The first-count test has to stay ahead of the Edit, which overwrites the
        // COUNT_DATE it looks at.
        FindItem(line.PartNo);
        // The item never counted before: this row sets its opening quantity.
        const bool firstCount = items.FieldByName("COUNT_DATE")->IsNull() ||
                                items.FieldByName("COUNT_DATE")->AsDateTime() <= 0;
        const double newTotal = b + diff;
        items.Edit();
        // This is the total over all warehouses, 60 in the example, not the 30 counted here.
        items.FieldByName("QTY_COUNT")->SetAsFloat(ufRoundQty(newTotal));
        items.FieldByName("COUNT_DATE")->SetAsDateTime(line.CountDate);
        // Read before it is overwritten. With an old cost of 10 and an entered cost of 12, the 30
        // elsewhere and the 30 counted give (10 x 30 + 12 x 30) / 60 = 11. The cost can therefore
        // change even when diff is 0.
        const double unitCost = ufFieldFloat(items, "UNIT_COST");
        // The counted stock at the entered cost, the other warehouses' at the old.
        items.FieldByName("UNIT_COST")->SetAsFloat(ufMovingAverageCost(unitCost, b - f, cost, qty) );
        items.FieldByName("TRAN_DATE")->SetAsDateTime(Now());
        items.FieldByName("USER_ID")->SetAsString(ProgramSettings().gUserId);
        BeforeWrite("INVENTOR.DB");
        items.Post();
        audits.push_back({"INVENTOR.DB", inventId, ufFieldText(items, "PART_NO"), ufFieldText(items, "PART_DESC")});

        TCTable& adjust = Table("ADJUST.DB");
        const std::string adjId = NextId("cust_id");
        adjust.Append();
        adjust.FieldByName("ADJ_ID")->SetAsString(adjId);
        adjust.FieldByName("INVENT_ID")->SetAsString(inventId);
        adjust.FieldByName("PART_DESC")->SetAsString(ufFieldText(items, "PART_DESC"));
        adjust.FieldByName("PART_TYPE")->SetAsString(ufFieldText(items, "PART_TYPE"));
        adjust.FieldByName("UNIT_MEAS")->SetAsString(ufFieldText(items, "UNIT_MEAS"));
        adjust.FieldByName("UNIT_PRICE")->SetAsFloat(ufFieldFloat(items, "UNIT_PRICE"));
        adjust.FieldByName("PART_NO")->SetAsString(ufFieldText(items, "PART_NO"));
        // Unlike QTY_COUNT, these three columns concern the counted warehouse alone: 20, 10 and 30
        // in the example.
        adjust.FieldByName("OLD_ONHA")->SetAsFloat(ufRoundQty(f));
        adjust.FieldByName("QTY_ADJ")->SetAsFloat(ufRoundQty(diff));
        adjust.FieldByName("NEW_ONHA")->SetAsFloat(qty);
        adjust.FieldByName("PART_COST")->SetAsFloat(cost);
        adjust.FieldByName("ADJ_DATE")->SetAsDateTime(line.CountDate);
        adjust.FieldByName("TRAN_DATE")->SetAsDateTime(Now());
        adjust.FieldByName("USER_ID")->SetAsString(ProgramSettings().gUserId);
        adjust.FieldByName("WHHD_ID")->SetAsString(ufFieldText(warehouses, "WHHD_ID"));
        adjust.FieldByName("WH_NO")->SetAsString(ufFieldText(warehouses, "WH_NO"));
        // The same text as ufInvTranTypeText gives for an adjustment, so counts and typed
        // adjustments share one TRAN_TYPE.
        adjust.FieldByName("TRAN_TYPE")->SetAsString("ADJUST");
        upSetPostFlag(adjust, line.CountDate);
        // Comes after upSetPostFlag so that a first count ends up with "1" whatever the date led
        // to.
        if (firstCount) adjust.FieldByName("POST_FLAG")->SetAsString("1");
        BeforeWrite("ADJUST.DB");
        adjust.Post();
        audits.push_back({"ADJUST.DB", adjId, adjId, ufQtyNote("ADJUST", ufRoundQty(diff))});
      }
    });
    CloseAll();
    // Reached only when the transaction has gone through, so a count that was rolled back leaves
    // no audit rows.
    for (const auto& a : audits) WriteAudit(T(kCountCaption), true, a[0], a[1], a[2], a[3]);
    return {};
  } catch (const std::exception& error) {
    CloseAll();
    return Failure(error);
  }
}

}  // namespace norvik
