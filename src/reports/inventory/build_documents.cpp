/*
 * Builds the bill of material by running a joined query and folding its rows into assemblies, with
 * component descriptions and costs looked up in an item map read beforehand. It also supplies the
 * filter text that separates builds from unbuilds.
 */
#include "reports/inventory/build_documents.h"

#include <unordered_map>
#include <utility>

#include "engine/query/dataset/tessel_query.h"
#include "platform/data/field.h"
#include "reports/inventory/inventory_lists.h"

namespace norvik {

namespace {

// The Bill of Material's query as designed.
const std::vector<std::string> kBillOfMaterialSql = {
    "Select Inventor.Invent_ID as InvtInvent_Id,Inventor.Part_Desc,",
    "Inventor.Part_No as InvtPart_No,Inventor.ASSEMBLY,",
    "Inventor.Unit_Cost,",
    "Asmdt.Link_Id,Asmdt.Invent_Id as AsmInvent_Id,Asmdt.Part_No as AsmPart_No,",
    "Asmdt.Qty",
    "From Inventor,Asmdt",
    "Where ( Asmdt.Link_ID = Inventor.Invent_ID ) and ( Inventor.Part_Type = 'I' ) and  ( Inventor.Assembly = 'Y' )",
    "Order By Inventor.Part_No",
};

}  // namespace

std::vector<TBillAssembly> ufBillOfMaterial(std::string_view Key) {
  std::unordered_map<std::string, TListItem> items;
  // No type filter is given, unlike in the back-order code, so components are not limited to
  // Part_Type 'I'.
  for (TListItem& item : ufReadListItems("")) items.emplace(item.InventId, std::move(item));
  std::vector<TBillAssembly> bill;
  TListQuery q(kBillOfMaterialSql, Key);
  TField* id = q.Field("InvtInvent_Id");
  TField* partNo = q.Field("InvtPart_No");
  TField* partDesc = q.Field("Part_Desc");
  TField* componentId = q.Field("AsmInvent_Id");
  TField* componentNo = q.Field("AsmPart_No");
  TField* qty = q.Field("Qty");
  for ((*q).First(); !(*q).Eof(); (*q).Next()) {
    // The query orders by Part_No, so an assembly's rows are adjacent and a changed number means
    // the next assembly.
    if (bill.empty() || bill.back().PartNo != partNo->AsString()) {
      bill.push_back({id->AsString(), partNo->AsString(), partDesc->AsString(), {}, Currency()});
    }
    TBillAssembly& assembly = bill.back();
    TBillComponent c;
    c.PartNo = componentNo->AsString();
    c.Qty = qty->AsFloat();
    // The field's own text is kept for printing, while Qty serves the cost calculation.
    c.QtyText = qty->AsString();
    // A component without an item record is still listed, with Found false, and adds nothing to
    // the total.
    if (auto it = items.find(componentId->AsString()); it != items.end()) {
      c.Found = true;
      c.PartDesc = it->second.PartDesc;
      c.UnitCost = it->second.UnitCost;
      // Each product becomes Currency before it is added: 3 x 0.12344 = 0.37032 goes in as 0.3703.
      assembly.TotalCost += Currency::FromDouble(c.Qty * c.UnitCost);
    }
    assembly.Components.push_back(std::move(c));
  }
  return bill;
}

const char* ufBuildDocumentFilter(TBuildDocumentKind Kind) {
  return Kind == TBuildDocumentKind::PickList ? "Tran_Type = 'BUILD'" : "Tran_Type = 'UNBUILD'";
}

}  // namespace norvik
