/*
 * Holds one lookup function for each caller kind and uses it to turn a slot number into the
 * criteria table of the form in that slot. A dialog therefore needs no pointer to the form that
 * opened it.
 */
#include "reporting/forms/scope_callers.h"

#include <map>
#include <utility>

namespace norvik {

namespace {

// Filled by the catalogs while they are open; only the main thread uses it.
std::map<std::string, TScopeSlotLookup, std::less<>>& Callers() {
  static std::map<std::string, TScopeSlotLookup, std::less<>> callers;
  return callers;
}

TScopeSlotLookup Registered(std::string_view Kind) {
  const auto found = Callers().find(Kind);
  return found == Callers().end() ? TScopeSlotLookup() : found->second;
}

}  // namespace

void RegisterScopeCaller(std::string_view Kind, TScopeSlotLookup Lookup) {
  if (Lookup) {
    Callers()[std::string(Kind)] = std::move(Lookup);
  } else if (const auto found = Callers().find(Kind); found != Callers().end()) {
    Callers().erase(found);
  }
}

TDataSet* ufScopeTarget(std::string_view Kind, int Slot) {
  // The lookup runs from a copy, so it stays valid even if the registration changes during the
  // call.
  const TScopeSlotLookup lookup = Registered(Kind);
  return lookup ? lookup(Slot) : nullptr;
}

TScopeCallerScope::TScopeCallerScope(std::string Kind, TScopeSlotLookup Lookup)
    : kind_(std::move(Kind)), previous_(Registered(kind_)) {
  RegisterScopeCaller(kind_, std::move(Lookup));
}

// An empty previous_ removes the kind, which restores the state in which nothing was registered.
TScopeCallerScope::~TScopeCallerScope() { RegisterScopeCaller(kind_, std::move(previous_)); }

}  // namespace norvik
