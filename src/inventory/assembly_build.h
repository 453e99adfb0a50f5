#pragma once

// Assembly builds and unbuilds in one warehouse. A build takes each
// component's quantity per assembly times the number built out of the
// warehouse and puts the assemblies in; an unbuild does the reverse. Both
// are recorded in BUILDHD.DB (one header, flagged for posting in the open
// fiscal year) and BUILDDT.DB (one line per component) and re-average the
// assembly's unit cost at the components' cost. A build needs every
// component on hand; an unbuild needs the assemblies. Everything is written
// in one transaction; a component without a warehouse row gets one when an
// unbuild returns it.

#include <string>
#include <vector>

#include "inventory/inventory_store.h"

namespace norvik {

enum class TBuildType { Build, Unbuild };

// One component of the assembly chosen, with its figures in the warehouse.
struct TBuildComponent {
  std::string InventId;
  std::string PartNo;
  std::string PartDesc;
  std::string UnitMeas;
  std::string Location;
  double Qty = 0;        // per assembly
  double PartCost = 0;   // by the costing method
  double UnitCost = 0;   // the moving average
  double QtyOnHand = 0;  // in the warehouse
  double QtyReq = 0;     // Qty x the number built
  double QtyTotal = 0;   // on hand after the build
};

struct TBuildRequest {
  TBuildType Type = TBuildType::Build;
  std::string PartNo;  // the assembly
  std::string WhNo;
  std::string RefNo;
  TDateTime Date = 0;
  double Qty = 0;      // assemblies to build or unbuild
};

class TAssemblyBuild : public TInventoryStore {
 public:
  explicit TAssemblyBuild(TInventoryEnv Env = {});

  // The components of the assembly from its bill of material, in order,
  // with their costs; empty for an unknown part or one that is no assembly.
  std::vector<TBuildComponent> ufLoadComponents(const std::string& AssemblyPartNo);
  // The on-hand figures in the warehouse: the assembly's (returned) and each
  // component's with its location.
  double upFillOnHand(const std::string& AssemblyPartNo, const std::string& WhNo,
                      std::vector<TBuildComponent>& Components);
  // Required quantities and the on hand after the build.
  static void upRequirements(TBuildType Type, double Qty, std::vector<TBuildComponent>& Components);

  // Checks the request in the order the form asks (Field names the control:
  // PART_NO, WH_NO, REF_NO, DATE, QTY) and, when it may go, records it in
  // one transaction. On success BuildHdId is the header's key.
  TInventoryResult Record(const TBuildRequest& Request, std::string* BuildHdId = nullptr);
};

}  // namespace norvik
