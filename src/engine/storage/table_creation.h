#pragma once

// Checks of a table definition, run before anything of a new or restructured
// table is written. Each check raises its engine error with the table name
// (and the field or index name where the message has one); the checks run in
// a fixed order, so a definition with several faults always reports the same
// one. The descriptors are corrected in place: names trimmed and cut, sizes,
// scales, physical sizes, record offsets and key lengths filled in.
//
// The table-level operations of a cursor that use these checks (create,
// delete, rename, backups, emptying, physical sort) are members of
// TDataCursor (data_cursor.h), implemented in table_creation.cpp.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/storage/blob_file.h"
#include "engine/storage/data_file.h"
#include "engine/storage/index_file.h"

namespace norvik {

// Limits of a table definition.
inline constexpr std::size_t kMaxFieldNameLength = 30;
inline constexpr std::size_t kMaxTablePasswordLength = 15;
inline constexpr std::uint8_t kMaxSizedFieldSize = 250;  // strings, bytes, varbytes
inline constexpr std::int32_t kMaxIndexKeyLength = 524;

// The whole definition: the password (when Encrypted), the language, the
// number of fields and indexes, the BLOB block size, then the fields and the
// indexes. Indexes[0] is the primary index, the others secondary indexes; a
// primary index without key fields is accepted when AllowEmptyPrimary (the
// table then has none). ResultSetMode keeps the fields' computed flags.
void ValidateTableDefinition(std::string_view TableName, std::uint16_t LanguageId,
                             std::uint16_t SortId, bool Encrypted, std::string_view Password,
                             std::int32_t BlobBlockSize, std::int32_t LastAutoInc,
                             std::vector<TFieldDescriptor>& Fields, std::vector<TIndexDef>& Indexes,
                             bool AllowEmptyPrimary, bool ResultSetMode = false);

// The field checks: names, numbers, types, sizes, value texts under the
// language's formats; physical sizes, and with AssignOffsets the record
// offsets (the auto-increment field at 5, the others from 9 on).
void ValidateFieldDefinitions(std::string_view TableName, std::uint16_t LanguageId,
                              std::uint16_t SortId, bool AssignOffsets,
                              std::vector<TFieldDescriptor>& Fields, bool ResultSetMode = false);

// The index checks: secondary names, key fields, key lengths. Each index's
// field count and key length are set (4 more for a non-unique index, whose
// keys end in the record's auto-increment value); the primary index loses its
// name and becomes unique.
void ValidateIndexDefinitions(std::string_view TableName, std::vector<TIndexDef>& Indexes,
                              const std::vector<TFieldDescriptor>& Fields, bool AllowEmptyPrimary);

// False only when number, type, sub-type, physical size and scale, required
// flag and character case are equal and the default, minimum and maximum
// texts are equal without regard to case.
bool FieldDefinitionsDiffer(const TFieldDescriptor& Old, const TFieldDescriptor& New);

// Whether an index must be rebuilt: its layout flags or key fields differ,
// or one of its key fields changed (FieldDefinitionsDiffer). The new fields
// are found by number (9985 when a key field is missing from them).
bool IndexDefinitionDiffers(std::string_view TableName, const TIndexDef& Old, const TIndexDef& New,
                            const std::vector<TFieldDescriptor>& OldFields,
                            const std::vector<TFieldDescriptor>& NewFields);

}  // namespace norvik
