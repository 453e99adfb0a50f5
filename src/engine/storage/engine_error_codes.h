/*
 * Names the engine's error numbers as typed compile-time constants; there is no state, function or
 * call order here. The values are distinct and rise from top to bottom, so a new code can be
 * checked for a clash by looking at its neighbours. Being inline constexpr, they can sit in a
 * header included by many sources and serve as case labels, where two equal values would not
 * compile.
 */
#pragma once

// The engine's error codes: one name for every code the engine raises, so a
// number is written once. The message texts live in engine_errors.cpp.

#include <cstdint>

namespace norvik {

// The numbers cluster by their high byte: 8705 is 34 * 256 + 1, and the codes down to 8711 share
// the 34. The next line's group starts again at 35 * 256 + 1 = 8961.
inline constexpr std::uint16_t kBeginningOfFile = 8705;
inline constexpr std::uint16_t kEndOfFile = 8706;
inline constexpr std::uint16_t kRecordChanged = 8708;
inline constexpr std::uint16_t kNoCurrentRecord = 8709;
inline constexpr std::uint16_t kRecordNotFound = 8710;
inline constexpr std::uint16_t kBlobEndedEarly = 8711;
inline constexpr std::uint16_t kHeaderCorrupt = 8961;
inline constexpr std::uint16_t kRecordBuffersCorrupt = 8962;
inline constexpr std::uint16_t kBlobBuffersCorrupt = 8963;
inline constexpr std::uint16_t kIndexPagesCorrupt = 8965;
inline constexpr std::uint16_t kReadError = 9217;
// Raised by CommitTables and by RecoverCommit, so the number alone does not tell whether the files
// were already put back or journals still wait for the next opener.
inline constexpr std::uint16_t kWriteError = 9218;
inline constexpr std::uint16_t kCannotDeleteTable = 9220;
inline constexpr std::uint16_t kHeaderAccessError = 9221;
inline constexpr std::uint16_t kRecordTooLarge = 9477;
inline constexpr std::uint16_t kTableFull = 9479;
inline constexpr std::uint16_t kTooManyFilters = 9482;
inline constexpr std::uint16_t kIndexLimits = 9487;
inline constexpr std::uint16_t kFieldLimits = 9492;
inline constexpr std::uint16_t kTooManyBlobsOpen = 9494;
inline constexpr std::uint16_t kBlobLimits = 9498;
inline constexpr std::uint16_t kDuplicateKey = 9729;
inline constexpr std::uint16_t kBelowMinimum = 9730;
inline constexpr std::uint16_t kAboveMaximum = 9731;
inline constexpr std::uint16_t kValueRequired = 9732;
inline constexpr std::uint16_t kInvalidFieldNumber = 9985;
inline constexpr std::uint16_t kPrimaryAlreadyDefined = 9993;
inline constexpr std::uint16_t kInvalidBlobOffset = 9998;
// Not the start of a group despite the round number: 10000 is 39 * 256 + 16, in the same run as
// 9985 and 10055.
inline constexpr std::uint16_t kInvalidFieldDefinition = 10000;
inline constexpr std::uint16_t kInvalidValueText = 10006;
inline constexpr std::uint16_t kIndexNameMissing = 10010;
inline constexpr std::uint16_t kInvalidPassword = 10015;
inline constexpr std::uint16_t kInvalidIndexName = 10022;
inline constexpr std::uint16_t kInvalidIndexField = 10023;
inline constexpr std::uint16_t kInvalidKeySize = 10026;
inline constexpr std::uint16_t kIndexExists = 10027;
inline constexpr std::uint16_t kInvalidBlobLength = 10029;
inline constexpr std::uint16_t kInvalidBlobHandle = 10030;
inline constexpr std::uint16_t kTableInUse = 10031;
inline constexpr std::uint16_t kInvalidFieldName = 10038;
inline constexpr std::uint16_t kInvalidFilterHandle = 10050;
inline constexpr std::uint16_t kFilterError = 10051;
inline constexpr std::uint16_t kPrimaryIndexRequired = 10055;
inline constexpr std::uint16_t kTableLocked = 10241;
inline constexpr std::uint16_t kUnlockFailed = 10242;
// RecoverCommit raises this when another listed table's write lock is not obtained; the journals
// stay, so the recovery can be tried again.
inline constexpr std::uint16_t kGeneralLockFailure = 10249;
inline constexpr std::uint16_t kMustBeExclusive = 10253;
inline constexpr std::uint16_t kRecordInUse = 10258;
// A change failed part-way inside a transaction (or, on a table held
// exclusively, since its last write-back): what it held is incomplete, so it
// cannot be committed and must be rolled back.
inline constexpr std::uint16_t kTransactionIncomplete = 10259;
inline constexpr std::uint16_t kPasswordRequired = 10498;
inline constexpr std::uint16_t kInvalidBlobField = 10753;
inline constexpr std::uint16_t kEngineNotInitialized = 10758;
inline constexpr std::uint16_t kInvalidPath = 11010;
inline constexpr std::uint16_t kTooManyFilesOpen = 11012;
inline constexpr std::uint16_t kAccessDenied = 11013;
inline constexpr std::uint16_t kInvalidFileHandle = 11014;
inline constexpr std::uint16_t kInsufficientMemory = 11016;
inline constexpr std::uint16_t kInvalidMemoryTableLength = 11017;
inline constexpr std::uint16_t kDeviceAccessDenied = 11023;
inline constexpr std::uint16_t kTableMoved = 11025;
inline constexpr std::uint16_t kUnknownOsError = 11047;
inline constexpr std::uint16_t kSqlError = 11949;
inline constexpr std::uint16_t kWrongFileVersion = 12035;
inline constexpr std::uint16_t kInvalidIndexFieldType = 12292;
inline constexpr std::uint16_t kTableExists = 13060;
// The largest value, well inside the 65535 that std::uint16_t can hold; a larger constant would
// need a wider type wherever codes are stored.
inline constexpr std::uint16_t kLanguageNotInstalled = 15878;

}  // namespace norvik
