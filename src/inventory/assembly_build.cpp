/*
 * Turns components into assemblies and back, moving the stock of one warehouse and recording a
 * build document. The steps run from the bill of material through on-hand quantities to
 * requirements, and Record repeats them itself before it writes. They share the store's tables and
 * their current rows: FindItem and FindWarehouse position them, later reads and MoveStock rely on
 * that position, and CloseAll drops it. Code that follows a loading step must therefore find its
 * rows again.
 */
#include "inventory/assembly_build.h"

#include <exception>

#include "common/date_text.h"
#include "common/program_settings.h"
#include "common/rights.h"
#include "common/table_utils.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

constexpr const char* kBuildCaption = "Build/UnBuild Assembly";

}  // namespace

TAssemblyBuild::TAssemblyBuild(TInventoryEnv Env) : TInventoryStore(std::move(Env)) {}

// Returns an empty list for an unknown part, for an item that is no assembly and for an assembly
// without bill lines, so a caller that must tell these apart has to check the item itself.
std::vector<TBuildComponent> TAssemblyBuild::ufLoadComponents(const std::string& AssemblyPartNo) {
  std::vector<TBuildComponent> components;
  if (!FindItem(AssemblyPartNo) || ufFieldText(Table("INVENTOR.DB"), "ASSEMBLY") != "Y") {
    CloseAll();
    return components;
  }
  const std::string assemblyId = ufFieldText(Table("INVENTOR.DB"), "INVENT_ID");
  TCTable& bill = Table("ASMDT.DB");
  bill.SetIndexName("LINK_ID");
  // The same ID as lower and upper bound limits the loop to the bill lines of this assembly.
  bill.SetRange({Variant(assemblyId)}, {Variant(assemblyId)});
  const int method = ProgramSettings().gCostingMethod;
  for (bill.First(); !bill.Eof(); bill.Next()) {
    TBuildComponent c;
    c.InventId = ufFieldText(bill, "INVENT_ID");
    c.PartNo = ufFieldText(bill, "PART_NO");
    c.Qty = ufFieldFloat(bill, "QTY");
    // A bill line whose part is not in the inventory still joins the list, but without
    // description, unit or costs from the item.
    if (FindItem(c.PartNo, false)) {
      TCTable& items = Table("INVENTOR.DB");
      c.PartDesc = ufFieldText(items, "PART_DESC");
      c.UnitMeas = ufFieldText(items, "UNIT_MEAS");
      c.UnitCost = ufFieldFloat(items, "UNIT_COST");
      const double endQty = ufFieldFloat(items, "END_QTY");
      // The costing method picks the cost: 0 the unit cost, 1 the standard cost, otherwise the
      // average of the ending stock. END_COST 50 over END_QTY 20 gives 2.5; a zero quantity gives
      // 0 instead of a division by zero.
      c.PartCost = method == 0   ? c.UnitCost
                   : method == 1 ? ufFieldFloat(items, "STANDARD_COST")
                                 : (endQty != 0 ? ufFieldFloat(items, "END_COST") / endQty : 0);
    }
    components.push_back(c);
  }
  CloseAll();
  return components;
}

// Returns the assembly's own quantity on hand, which Record needs for an unbuild, and fills in the
// components' quantities and locations for the same warehouse.
double TAssemblyBuild::upFillOnHand(const std::string& AssemblyPartNo, const std::string& WhNo,
                                    std::vector<TBuildComponent>& Components) {
  const double assembly = OnHand(WhNo, AssemblyPartNo);
  for (TBuildComponent& c : Components) {
    // Cleared first, so a component without a stock row here shows 0 and no figure from an earlier
    // warehouse remains.
    c.QtyOnHand = 0;
    c.Location.clear();
    if (!FindItem(c.PartNo, false) || !FindWarehouse(WhNo)) continue;
    TCTable& stock = Table("WHDT.DB");
    stock.SetIndexName("cpWH_PART_ID");
    // The key values go in the order item, then warehouse.
    if (stock.FindKey({Variant(ufFieldText(Table("INVENTOR.DB"), "INVENT_ID")),
                       Variant(ufFieldText(Table("WHHD.DB"), "WHHD_ID"))})) {
      c.QtyOnHand = ufFieldFloat(stock, "QTY_ONHAND");
      c.Location = ufFieldText(stock, "LOCATION");
    }
  }
  CloseAll();
  return assembly;
}

// QtyTotal is the component stock after the operation. With 2 per assembly, 12 on hand and a Qty
// of 5, QtyReq is 10; a build leaves 2 and an unbuild 22.
void TAssemblyBuild::upRequirements(TBuildType Type, double Qty, std::vector<TBuildComponent>& Components) {
  for (TBuildComponent& c : Components) {
    c.QtyReq = c.Qty * Qty;
    c.QtyTotal = Type == TBuildType::Build ? c.QtyOnHand - c.QtyReq : c.QtyOnHand + c.QtyReq;
  }
}

// Checks come first and return a refusal naming the field concerned; stock and build rows are
// touched only inside the transaction. BuildHdId may be null and is set only on success.
TInventoryResult TAssemblyBuild::Record(const TBuildRequest& Request, std::string* BuildHdId) {
  const bool build = Request.Type == TBuildType::Build;
  try {
    CloseAll();
    if (Trim(Request.PartNo).empty()) return TInventoryResult::Refused(-1, "PART_NO", T("Please select a Part No!"));
    if (Trim(Request.WhNo).empty()) return TInventoryResult::Refused(-1, "WH_NO", T("Please select a Warehouse No!"));
    if (Trim(Request.RefNo).empty()) return TInventoryResult::Refused(-1, "REF_NO", T("Please enter Ref No!"));
    if (Request.Date <= 0) return TInventoryResult::Refused(-1, "DATE", T("Please enter Date!"));
    if (TInventoryResult closed = ufClosedDateCheck(Request.Date, -1, "DATE", env_.Translate); !closed) {
      return closed;
    }
    // Written as a negated comparison so that NaN is refused along with zero and negative numbers.
    if (!(Request.Qty > 0)) {
      return TInventoryResult::Refused(-1, "QTY", T("Qty To Build/UnBuild must be a positive number!"));
    }
    std::vector<TBuildComponent> components = ufLoadComponents(Request.PartNo);
    // Needed after loading for two reasons: an empty component list does not say whether the part
    // is an assembly, and ufLoadComponents has closed the tables.
    if (!FindItem(Request.PartNo) || ufFieldText(Table("INVENTOR.DB"), "ASSEMBLY") != "Y") {
      return TInventoryResult::Refused(-1, "PART_NO", T("Please select a Part No!"));
    }
    if (!FindWarehouse(Request.WhNo)) {
      return TInventoryResult::Refused(-1, "WH_NO", T("Please select a Warehouse No!"));
    }
    // Quantities and requirements are computed afresh from the tables, so the checks below do not
    // depend on figures a caller worked out earlier.
    const double assemblyOnHand = upFillOnHand(Request.PartNo, Request.WhNo, components);
    upRequirements(Request.Type, Request.Qty, components);
    if (build) {
      for (const TBuildComponent& c : components) {
        if (c.QtyOnHand < c.QtyReq) {
          return TInventoryResult::Refused(-1, "QTY", T("There are not enough components available") + " " +
                                                          T("to build the requested number of units."));
        }
      }
    } else if (assemblyOnHand < Request.Qty) {
      return TInventoryResult::Refused(-1, "QTY", T("You cannot unbuild more parts than you have on hand!"));
    }

    const double n = Request.Qty;
    // Signed change of the assembly's stock: 5 for a build of five, -5 for an unbuild. Components
    // move the opposite way.
    const double d = build ? n : -n;
    double s = 0;
    double u = 0;
    // Both sums are for one assembly: s at the costing method's cost, u at unit cost. Two parts at
    // 3 and one at 4 make 10, whatever the quantity built.
    for (const TBuildComponent& c : components) {
      s += c.PartCost * c.Qty;
      u += c.UnitCost * c.Qty;
    }
    const std::string headerId = NextId("BUILDHD_ID");
    std::vector<std::string> lineIds;
    // One ID per component in list order, so lineIds[i] belongs to components[i] in the loop
    // below.
    for (std::size_t i = 0; i < components.size(); ++i) lineIds.push_back(NextId("BUILDDT_ID"));
    const char* type = build ? "BUILD" : "UNBUILD";
    InTransaction([&] {
      // upFillOnHand ended by closing the tables, so both rows are found again before they are
      // edited and read.
      FindItem(Request.PartNo);
      FindWarehouse(Request.WhNo);
      TCTable& items = Table("INVENTOR.DB");
      TCTable& warehouses = Table("WHHD.DB");
      const std::string assemblyId = ufFieldText(items, "INVENT_ID");
      // Read before MoveStock, because the new average needs the quantity held before this build.
      const double q = TotalOnHand(assemblyId);
      items.Edit();
      // An unbuild re-averages at the components' cost as well.
      items.FieldByName("UNIT_COST")->SetAsFloat(ufMovingAverageCost(ufFieldFloat(items, "UNIT_COST"), q, u, d));
      // Under standard costing an assembly without a standard cost takes the component total; a
      // value other than zero is left alone.
      if (ProgramSettings().gCostingMethod == 1 &&
          (items.FieldByName("STANDARD_COST")->IsNull() || ufFieldFloat(items, "STANDARD_COST") == 0)) {
        items.FieldByName("STANDARD_COST")->SetAsFloat(s);
      }
      BeforeWrite("INVENTOR.DB");
      items.Post();
      std::string location;
      // Runs while the item row is still the assembly, and before the header is filled, which
      // stores the location passed here.
      MoveStock(d, &location);

      TCTable& header = Table("BUILDHD.DB");
      header.Append();
      header.FieldByName("BUILDHD_ID")->SetAsString(headerId);
      header.FieldByName("DATE")->SetAsDateTime(Request.Date);
      header.FieldByName("REF_NO")->SetAsString(Request.RefNo);
      header.FieldByName("TRAN_TYPE")->SetAsString(type);
      header.FieldByName("PART_COST")->SetAsFloat(s);
      header.FieldByName("INVENT_ID")->SetAsString(assemblyId);
      // The header reads the part from the current item row, so it must be written before the
      // component loop moves that row.
      header.FieldByName("PART_NO")->SetAsString(ufFieldText(items, "PART_NO"));
      header.FieldByName("PART_DESC")->SetAsString(ufFieldText(items, "PART_DESC"));
      header.FieldByName("WH_NO")->SetAsString(ufFieldText(warehouses, "WH_NO"));
      header.FieldByName("WHHD_ID")->SetAsString(ufFieldText(warehouses, "WHHD_ID"));
      header.FieldByName("LOCATION")->SetAsString(location);
      header.FieldByName("QTY_BUILD")->SetAsFloat(n);
      header.FieldByName("TRAN_DATE")->SetAsDateTime(Date());
      header.FieldByName("USER_ID")->SetAsString(ProgramSettings().gUserId);
      upSetPostFlag(header, Request.Date);
      BeforeWrite("BUILDHD.DB");
      header.Post();

      for (std::size_t i = 0; i < components.size(); ++i) {
        const TBuildComponent& c = components[i];
        TCTable& lines = Table("BUILDDT.DB");
        lines.Append();
        lines.FieldByName("BUILDDT_ID")->SetAsString(lineIds[i]);
        lines.FieldByName("BUILDHD_ID")->SetAsString(headerId);
        lines.FieldByName("DATE")->SetAsDateTime(Request.Date);
        lines.FieldByName("REF_NO")->SetAsString(Request.RefNo);
        lines.FieldByName("TRAN_TYPE")->SetAsString(type);
        lines.FieldByName("INVENT_ID")->SetAsString(c.InventId);
        lines.FieldByName("PART_NO")->SetAsString(c.PartNo);
        lines.FieldByName("PART_DESC")->SetAsString(c.PartDesc);
        lines.FieldByName("WH_NO")->SetAsString(ufFieldText(warehouses, "WH_NO"));
        lines.FieldByName("WHHD_ID")->SetAsString(ufFieldText(warehouses, "WHHD_ID"));
        lines.FieldByName("LOCATION")->SetAsString(c.Location);
        // Cost of one unit of the component; the quantity stands beside it in QTY_REQ.
        lines.FieldByName("PART_COST")->SetAsFloat(c.PartCost);
        lines.FieldByName("QTY_REQ")->SetAsFloat(c.QtyReq);
        lines.FieldByName("TRAN_DATE")->SetAsDateTime(Date());
        lines.FieldByName("USER_ID")->SetAsString(ProgramSettings().gUserId);
        BeforeWrite("BUILDDT.DB");
        lines.Post();
        // A component the warehouse has no row for gets one, so an unbuild
        // never loses what it returns.
        if (!FindItem(c.PartNo, false)) continue;
        // Building 5 with 2 per assembly takes 10 from the component's stock; unbuilding 5 puts 10
        // back.
        MoveStock(build ? -c.QtyReq : c.QtyReq);
      }
    });
    CloseAll();
    // Comes after the transaction, so an exception that leaves it skips this entry and reaches the
    // handler below.
    WriteAudit(T(kBuildCaption), true, "BUILDHD.DB", headerId, Request.RefNo, ufQtyNote(type, n));
    if (BuildHdId) *BuildHdId = headerId;
    return {};
  } catch (const std::exception& error) {
    CloseAll();
    return Failure(error);
  }
}

}  // namespace norvik
