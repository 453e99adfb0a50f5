/*
 * Checks and saves batches of stock movements and fills in the defaults of a picked line. Save
 * walks the batch twice: the first pass checks lines and looks up their keys, the second hands
 * each line that is not blank to ApplyMovement or ApplyTransfer inside one transaction. Both work
 * through the cursors of the base class: FindItem and FindWarehouse set the current rows that
 * MoveStock and the field reads then use, so the order of these calls matters. Audit rows are
 * gathered along the way and written after the transaction has ended.
 */
#include "inventory/inventory_transactions.h"

#include <exception>

#include "common/date_helpers.h"
#include "common/date_text.h"
#include "common/program_settings.h"
#include "common/rights.h"
#include "common/table_utils.h"
#include "common/text_helpers.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

constexpr const char* kInvTranCaption = "Inventory Transactions";

// Text of spaces alone counts as empty.
bool Empty(const std::string& Text) { return Trim(Text).empty(); }


}  // namespace

// The text is stored in TRAN_TYPE and starts the audit note, so a changed word changes stored
// data. ApplyTransfer writes its own literal "TRANSFER", which has to stay equal to the one here.
const char* ufInvTranTypeText(TInvTranType Type) {
  switch (Type) {
    case TInvTranType::Receipt: return "RECEIPT";
    case TInvTranType::Issue: return "ISSUE";
    case TInvTranType::Adjust: return "ADJUST";
    case TInvTranType::Transfer: return "TRANSFER";
  }
  return "";
}

// The numbers are tested for presence, not for value: a line holding just a typed quantity of 0 is
// not blank and goes on to the checks. PartDesc and InventId are left out because upLineDefaults
// fills them.
bool ufInvTranLineBlank(const TInvTranLine& Line) {
  return Empty(Line.PartNo) && Empty(Line.WhNo) && Empty(Line.ToWhNo) && Line.AdjDate <= 0 &&
         !Line.QtyAdj && !Line.UnitPrice && !Line.PartCost;
}

// Reads no table, so it can run on a line at any time; whether item and warehouse exist is tested
// in Save.
TInventoryResult ufInvTranLineCheck(TInvTranType Type, const TInvTranLine& Line, int Index,
                                    const TTranslate& Translate) {
  const auto t = [&](const std::string& English) { return Translate ? Translate(English) : English; };
  if (ufInvTranLineBlank(Line)) return {};
  const bool transfer = Type == TInvTranType::Transfer;
  if (Empty(Line.PartNo)) return TInventoryResult::Refused(Index, "PART_NO", t("Please input Part No!"));
  if (Empty(Line.WhNo)) {
    return TInventoryResult::Refused(
        Index, "WH_NO", t(transfer ? "Please input From Warehouse No!" : "Please input Warehouse No!"));
  }
  if (Line.AdjDate <= 0) return TInventoryResult::Refused(Index, "ADJ_DATE", t("Please input Date!"));
  if (transfer && Empty(Line.ToWhNo)) {
    return TInventoryResult::Refused(Index, "TO_WH_NO", t("Please input To Warehouse No!"));
  }
  if (!Line.QtyAdj) return TInventoryResult::Refused(Index, "QTY_ADJ", t("Please input Quantity!"));
  // These are the values the type works with: ApplyMovement averages a receipt at its unit price
  // and an adjustment at its cost. An issue may come without a cost, and a transfer needs neither.
  if ((Type == TInvTranType::Receipt || Type == TInvTranType::Issue) && !Line.UnitPrice) {
    return TInventoryResult::Refused(Index, "UNIT_PRICE", t("Please input Unit Price!"));
  }
  if (Type == TInvTranType::Adjust && !Line.PartCost) {
    return TInventoryResult::Refused(Index, "PART_COST", t("Please input Unit Cost!"));
  }
  return ufClosedDateCheck(Line.AdjDate, Index, "ADJ_DATE", Translate);
}

TInvTranService::TInvTranService(TInventoryEnv Env) : TInventoryStore(std::move(Env)) {}

// Replaces description, item key and date even when the line already has them, but keeps a
// warehouse that was entered. Tables are closed on both ways out, so the fields have to be copied
// before that.
TInventoryResult TInvTranService::upLineDefaults(TInvTranType Type, TInvTranLine& Line, int Index) {
  if (!FindItem(Line.PartNo)) {
    CloseAll();
    return TInventoryResult::Refused(Index, "PART_NO", T("Invalid item number."));
  }
  TCTable& items = Table("INVENTOR.DB");
  // FindItem ignores case, so the line takes over the part number as the table spells it.
  Line.PartNo = ufFieldText(items, "PART_NO");
  Line.PartDesc = Trim(ufFieldText(items, "PART_DESC"));
  Line.InventId = ufFieldText(items, "INVENT_ID");
  Line.AdjDate = ufDefaultDocumentDate();
  if (Trim(Line.WhNo).empty()) {
    TCTable& warehouses = Table("WHHD.DB");
    // FindKey searches by the index in force, so the index is set first. If the default warehouse
    // is not found, WhNo stays empty and ufInvTranLineCheck asks for it later.
    warehouses.SetIndexName("");
    if (warehouses.FindKey({Variant(ProgramSettings().gDefaultWarehouse)})) {
      Line.WhNo = Trim(ufFieldText(warehouses, "WH_NO"));
    }
  }
  const int method = ProgramSettings().gCostingMethod;
  // Cost per unit from the END_ columns: END_COST 500 over END_QTY 40 gives 12.5. The test for 0
  // avoids the division. Used just for receipts under a costing method other than 0 and 1.
  const double periodicCost = ufFieldFloat(items, "END_QTY") != 0
                                  ? ufFieldFloat(items, "END_COST") / ufFieldFloat(items, "END_QTY")
                                  : 0;
  switch (Type) {
    case TInvTranType::Receipt:
      Line.UnitPrice = method == 0   ? ufFieldFloat(items, "PURC_COST")
                       : method == 1 ? ufFieldFloat(items, "STANDARD_COST")
                                     : periodicCost;
      break;
    case TInvTranType::Issue:
      Line.UnitPrice = ufFieldFloat(items, "UNIT_PRICE");
      // Under other methods PartCost keeps what the line had; ApplyMovement writes no cost for an
      // issue under methods 2 and 3.
      if (method == 0) Line.PartCost = ufFieldFloat(items, "UNIT_COST");
      if (method == 1) Line.PartCost = ufFieldFloat(items, "STANDARD_COST");
      break;
    case TInvTranType::Adjust:
      Line.PartCost = ufFieldFloat(items, "UNIT_COST");
      break;
    case TInvTranType::Transfer:
      break;
  }
  CloseAll();
  return {};
}

TInventoryResult TInvTranService::Save(TInvTranType Type, const std::vector<TInvTranLine>& Lines) {
  try {
    // The files as they are now, not what earlier reads kept.
    CloseAll();
    // Every line is checked before anything is written: a line that cannot
    // be saved refuses the batch and says which one it is.
    for (std::size_t i = 0; i < Lines.size(); ++i) {
      const TInvTranLine& line = Lines[i];
      const int row = static_cast<int>(i);
      if (ufInvTranLineBlank(line)) continue;
      // Has to pass before the write pass, which dereferences QtyAdj without testing it.
      if (TInventoryResult checked = ufInvTranLineCheck(Type, line, row, env_.Translate); !checked) {
        return checked;
      }
      // Countable keeps its default here, so items of type "B" and "S" are refused as well.
      if (!FindItem(line.PartNo)) {
        return TInventoryResult::Refused(row, "PART_NO", T("Invalid item number."));
      }
      if (!FindWarehouse(line.WhNo)) {
        return TInventoryResult::Refused(row, "WH_NO", T("Invalid warehouse number."));
      }
      if (Type == TInvTranType::Transfer && !FindWarehouse(line.ToWhNo)) {
        return TInventoryResult::Refused(row, "TO_WH_NO", T("Invalid warehouse number."));
      }
    }
    // Each entry holds table, record id, document number and note, in the order WriteAudit takes
    // them.
    std::vector<std::vector<std::string>> audits;
    InTransaction([&] {
      // Lines are applied in batch order: of two receipts of one item, the second averages from
      // the UNIT_COST the first has posted.
      for (const TInvTranLine& line : Lines) {
        if (ufInvTranLineBlank(line)) continue;
        if (Type == TInvTranType::Transfer) {
          ApplyTransfer(line, audits);
        } else {
          ApplyMovement(Type, line, audits);
        }
      }
    });
    CloseAll();
    // Audit rows only for what was committed.
    for (const auto& a : audits) WriteAudit(T(kInvTranCaption), true, a[0], a[1], a[2], a[3]);
    return {};
  } catch (const std::exception& error) {
    CloseAll();
    return Failure(error);
  }
}

void TInvTranService::ApplyMovement(TInvTranType Type, const TInvTranLine& Line,
                                    std::vector<std::vector<std::string>>& Audits) {
  // The results are not tested, since Save has already found both rows. They are looked up again
  // because the check pass left the cursors on the last line.
  FindItem(Line.PartNo);
  FindWarehouse(Line.WhNo);
  TCTable& items = Table("INVENTOR.DB");
  TCTable& warehouses = Table("WHHD.DB");
  const std::string inventId = ufFieldText(items, "INVENT_ID");
  // Read before MoveStock: the moving average needs the total as it was without this movement.
  const double q = TotalOnHand(inventId);
  // An issue of 5 becomes -5. Other types keep the typed sign, so an adjustment of -3 lowers the
  // stock.
  const double d = Type == TInvTranType::Issue ? -*Line.QtyAdj : *Line.QtyAdj;
  const double old = MoveStock(d);

  // The fields copied below and the Edit at the end act on the item table's current row, so it is
  // set again after the stock move.
  FindItem(Line.PartNo);
  TCTable& adjust = Table("ADJUST.DB");
  // The same counter numbers the ADJUST.DB rows of ApplyTransfer and of the physical count.
  const std::string adjId = NextId("cust_id");
  adjust.Append();
  adjust.FieldByName("ADJ_ID")->SetAsString(adjId);
  adjust.FieldByName("INVENT_ID")->SetAsString(inventId);
  adjust.FieldByName("PART_DESC")->SetAsString(ufFieldText(items, "PART_DESC"));
  adjust.FieldByName("PART_TYPE")->SetAsString(ufFieldText(items, "PART_TYPE"));
  adjust.FieldByName("UNIT_MEAS")->SetAsString(ufFieldText(items, "UNIT_MEAS"));
  adjust.FieldByName("PART_NO")->SetAsString(ufFieldText(items, "PART_NO"));
  // Warehouse quantities are quantities: rounded to the quantity decimals.
  const double oldOnHand = ufRoundQty(old);
  adjust.FieldByName("OLD_ONHA")->SetAsFloat(oldOnHand);
  adjust.FieldByName("QTY_ADJ")->SetAsFloat(d);
  // With 12 on hand, an issue of 5 is stored as OLD_ONHA 12, QTY_ADJ -5 and NEW_ONHA 7.
  adjust.FieldByName("NEW_ONHA")->SetAsFloat(ufRoundQty(oldOnHand + d));
  const int method = ProgramSettings().gCostingMethod;
  // Under methods 2 and 3 an issue's row gets no PART_COST, even if the line carries one.
  if (Line.PartCost && !(Type == TInvTranType::Issue && (method == 2 || method == 3))) {
    adjust.FieldByName("PART_COST")->SetAsFloat(*Line.PartCost);
  }
  if (Line.UnitPrice) adjust.FieldByName("UNIT_PRICE")->SetAsFloat(*Line.UnitPrice);
  adjust.FieldByName("ADJ_DATE")->SetAsDateTime(Line.AdjDate);
  adjust.FieldByName("TRAN_DATE")->SetAsDateTime(Date());
  adjust.FieldByName("USER_ID")->SetAsString(ProgramSettings().gUserId);
  adjust.FieldByName("WHHD_ID")->SetAsString(ufFieldText(warehouses, "WHHD_ID"));
  adjust.FieldByName("WH_NO")->SetAsString(ufFieldText(warehouses, "WH_NO"));
  adjust.FieldByName("TRAN_TYPE")->SetAsString(ufInvTranTypeText(Type));
  upSetPostFlag(adjust, Line.AdjDate);
  BeforeWrite("ADJUST.DB");
  adjust.Post();
  Audits.push_back({"ADJUST.DB", adjId, adjId, ufQtyNote(ufInvTranTypeText(Type), d)});

  // An issue leaves the unit cost alone, so it writes no item row.
  if (Type == TInvTranType::Issue) return;
  // The moving average: receipts at their unit price, adjustments at their cost.
  const double price = Type == TInvTranType::Receipt ? Line.UnitPrice.value_or(0) : Line.PartCost.value_or(0);
  items.Edit();
  // Example: 40 on hand at 10 and a receipt of 10 at 15 give (10 x 40 + 15 x 10) / 50 = 11.
  items.FieldByName("UNIT_COST")->SetAsFloat(ufMovingAverageCost(ufFieldFloat(items, "UNIT_COST"), q, price, d));
  BeforeWrite("INVENTOR.DB");
  items.Post();
  Audits.push_back({"INVENTOR.DB", inventId, ufFieldText(items, "PART_NO"), ufFieldText(items, "PART_DESC")});
}

// Writes a single row for both sides: WHHD_ID and WH_NO name the source, the TO_ columns the
// target. The item's unit cost is not touched, as its total stays the same.
void TInvTranService::ApplyTransfer(const TInvTranLine& Line, std::vector<std::vector<std::string>>& Audits) {
  FindItem(Line.PartNo);
  TCTable& items = Table("INVENTOR.DB");
  TCTable& warehouses = Table("WHHD.DB");
  const double q = *Line.QtyAdj;
  TCTable& adjust = Table("ADJUST.DB");
  const std::string adjId = NextId("cust_id");
  // One warehouse cursor serves both sides. The target's fields are copied first, then the cursor
  // goes to the source, where the row below and the first MoveStock need it.
  FindWarehouse(Line.ToWhNo);
  const std::string toId = ufFieldText(warehouses, "WHHD_ID");
  const std::string toNo = ufFieldText(warehouses, "WH_NO");
  FindWarehouse(Line.WhNo);
  adjust.Append();
  adjust.FieldByName("ADJ_ID")->SetAsString(adjId);
  adjust.FieldByName("INVENT_ID")->SetAsString(ufFieldText(items, "INVENT_ID"));
  adjust.FieldByName("PART_DESC")->SetAsString(ufFieldText(items, "PART_DESC"));
  adjust.FieldByName("PART_TYPE")->SetAsString(ufFieldText(items, "PART_TYPE"));
  adjust.FieldByName("UNIT_MEAS")->SetAsString(ufFieldText(items, "UNIT_MEAS"));
  adjust.FieldByName("PART_NO")->SetAsString(ufFieldText(items, "PART_NO"));
  adjust.FieldByName("QTY_ADJ")->SetAsFloat(q);
  adjust.FieldByName("ADJ_DATE")->SetAsDateTime(Line.AdjDate);
  adjust.FieldByName("TRAN_DATE")->SetAsDateTime(Date());
  adjust.FieldByName("USER_ID")->SetAsString(ProgramSettings().gUserId);
  adjust.FieldByName("WHHD_ID")->SetAsString(ufFieldText(warehouses, "WHHD_ID"));
  adjust.FieldByName("WH_NO")->SetAsString(ufFieldText(warehouses, "WH_NO"));
  adjust.FieldByName("TO_WHHD_ID")->SetAsString(toId);
  adjust.FieldByName("TO_WH_NO")->SetAsString(toNo);
  adjust.FieldByName("TRAN_TYPE")->SetAsString("TRANSFER");
  // A transfer changes no total and is never posted: no flag.
  BeforeWrite("ADJUST.DB");
  adjust.Post();
  Audits.push_back({"ADJUST.DB", adjId, adjId, ufQtyNote("TRANSFER", q)});
  // MoveStock acts on the current warehouse, still the source here, so the cursor must go to the
  // target between the two calls. For a quantity of 5 the source loses 5 and the target gains 5.
  MoveStock(-q);
  FindWarehouse(Line.ToWhNo);
  MoveStock(q);
}

}  // namespace norvik
