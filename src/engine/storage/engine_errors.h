#pragma once

// Engine error codes, their message texts and the error context.
//
// Every failure of the table engine is a 16-bit code. RaiseEngineError stores the
// code with up to four names (table, field, index, free detail text) in the
// error context and raises ETesselEngineError, whose text GetEngineErrorText
// builds from that context. The context is kept per thread, so two threads that
// raise at the same time each read back their own names.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/storage/engine_error_codes.h"

namespace norvik {

// Records the code and the names, then raises ETesselEngineError for the code.
// Callers pass empty strings for what does not apply; the file layer passes the
// file name as the table name.
[[noreturn]] void RaiseEngineError(std::uint16_t Code, std::string_view TableName = {},
                                   std::string_view FieldName = {}, std::string_view IndexName = {},
                                   std::string_view DetailText = {});

// Code 0 and all four names empty.
void ClearErrorContext();

// Stores the code and the four names (each cut to 255 characters).
void SetErrorContext(std::uint16_t Code, std::string_view TableName, std::string_view FieldName,
                     std::string_view IndexName, std::string_view DetailText);

// The code last stored by this thread.
std::uint16_t GetLastEngineErrorCode();

// Kind 0 the field name, 1 the table name, 2 the index name; any other kind "".
inline constexpr int kErrorContextField = 0;
inline constexpr int kErrorContextTable = 1;
inline constexpr int kErrorContextIndex = 2;
std::string GetErrorContextName(int Kind);

// The message of a code, filled from the stored context, at most
// kMaxEngineErrorTextLength characters.
std::string GetEngineErrorText(std::uint16_t Code);
inline constexpr std::size_t kMaxEngineErrorTextLength = 254;

// Bracket several context calls that must see one consistent state.
void LockErrorContext();
void UnlockErrorContext();

}  // namespace norvik
