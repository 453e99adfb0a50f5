#pragma once

// Where a scope dialog writes: the dialogs are given a caller kind and a slot
// number, never the row itself. Each caller kind registers how a slot number
// leads to the criteria table whose current row the dialog edits: the report
// catalog as "frmReport" (the selection form in that slot), the graph catalog
// as "frmGraph" (the graph setup form in that slot).

#include <functional>
#include <string>
#include <string_view>

namespace norvik {

class TDataSet;

inline constexpr std::string_view kReportCaller = "frmReport";
inline constexpr std::string_view kGraphCaller = "frmGraph";

// The criteria table of the form in a slot, or nullptr when the slot is free.
using TScopeSlotLookup = std::function<TDataSet*(int Slot)>;

// Registers (or, with an empty lookup, removes) the slot table of a kind;
// kinds compare exactly.
void RegisterScopeCaller(std::string_view Kind, TScopeSlotLookup Lookup);
// The criteria table of the caller in the slot; nullptr for an unknown kind
// or a free slot.
TDataSet* ufScopeTarget(std::string_view Kind, int Slot);

// Registers a kind's slot table for its lifetime and puts back what was
// registered before.
class TScopeCallerScope {
 public:
  TScopeCallerScope(std::string Kind, TScopeSlotLookup Lookup);
  ~TScopeCallerScope();
  TScopeCallerScope(const TScopeCallerScope&) = delete;
  TScopeCallerScope& operator=(const TScopeCallerScope&) = delete;

 private:
  std::string kind_;
  TScopeSlotLookup previous_;
};

}  // namespace norvik
