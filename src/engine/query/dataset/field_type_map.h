#pragma once

// Engine field types as the dataset framework's field types and back.

#include <cstdint>

#include "platform/data/db_types.h"

namespace norvik {

// The framework type of an engine type and subtype; ftUnknown when the field
// has none (extended reals and invalid codes), and then no definition.
TFieldType FrameworkFieldType(std::uint8_t engineType, std::uint8_t subType);

struct TEngineFieldType {
  std::uint8_t Type = 0;
  std::uint8_t SubType = 0;
};
// The engine type and subtype that stand for a framework type.
TEngineFieldType EngineFieldType(TFieldType type);

}  // namespace norvik
