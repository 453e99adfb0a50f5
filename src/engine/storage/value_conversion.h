#pragma once

// Conversion of stored values between field types: used by table restructure,
// by SQL INSERT and UPDATE when a value goes into a column of another type, by
// CAST, and for the constants of filter comparisons.
//
// Text is read and written under the language settings passed in.

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/storage/language_settings.h"

namespace norvik {

// The size of the work buffer that callers conventionally use for one value.
inline constexpr std::size_t kValueBufferSize = 251;

// Converts the value in Buffer, in place, from its stored form as (SourceType,
// SourceSize, SourceScale) to the stored form of (TargetType, TargetSize,
// TargetScale). Sizes are stored sizes (a string's counts its terminating
// zero). Buffer must hold at least max(SourceSize, TargetSize) bytes; a text
// target that would not fit the buffer is cut to it.
//
// Returns true when the value was converted. On false the buffer holds zero
// bytes, except that a text that is no date or timestamp gives day 693594 (at
// midnight). A number that does not fit its target type fails rather than
// wrapping. A DECIMAL value converted to DECIMAL moves to the target's scale
// (rounded half away from zero), so every value of a field keeps its scale.
// Whenever the buffer is rewritten, every byte after the target value is zero.
// Never raises.
bool ConvertFieldValue(std::uint8_t SourceType, std::uint16_t SourceSize, std::uint8_t SourceScale,
                       std::uint8_t TargetType, std::uint16_t TargetSize, std::uint8_t TargetScale,
                       std::span<std::uint8_t> Buffer, const TLanguageSettings& Settings);

// Converts a filter constant (Source, in the stored form of SourceType) to the
// type of the column it is compared with, writing the target's stored form to
// the start of Result. Handled pairs: timestamp -> date; date -> timestamp;
// two different number types (smallint, integer, word, float, BCD).
// Returns false, leaving Result unchanged, for any other pair and for a value
// that does not fit the target type. Never raises.
bool ConvertConstantValue(std::uint8_t SourceType, std::span<const std::uint8_t> Source,
                          std::uint8_t TargetType, std::uint8_t TargetScale,
                          std::span<std::uint8_t> Result);

}  // namespace norvik
