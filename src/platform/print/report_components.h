#pragma once

// Introspection of a report form's components: code that acts on report forms
// by name (layouts, translation, column set-up, stored orders) walks them in
// creation order and asks each one's kind and band.

#include <string>
#include <vector>

#include "platform/print/print_types.h"

namespace norvik {

class TComponent;
class TQRBand;

struct TQRComponentInfo {
  TComponent* Component = nullptr;
  std::string Name;
  TQRComponentKind Kind = TQRComponentKind::Other;
  // The band a control is placed on; nullptr for everything else.
  TQRBand* ParentBand = nullptr;
  // Position among the owner's components (0 for the first created).
  int CreationOrder = 0;
};

// The kind of a component: the report parts, datasets and data sources.
TQRComponentKind ComponentKind(const TComponent* component);

// Every component the owner (a report form, or a report that owns its parts)
// holds, in creation order. The owner's FindComponent finds one by name.
std::vector<TQRComponentInfo> ReportComponents(const TComponent& owner);

}  // namespace norvik
