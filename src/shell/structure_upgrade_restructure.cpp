/*
 * Gives a table another one's structure in three stages. The model's definition is read into the
 * options, its fields and index entries are renumbered to match the old table's fields by name,
 * and the engine then restructures the table with exclusive access requested.
 */
#include "shell/structure_upgrade_restructure.h"

#include <algorithm>
#include <vector>

#include "engine/storage/data_cursor.h"
#include "engine/storage/data_table.h"
#include "engine/storage/index_file.h"
#include "platform/core/conversions.h"

namespace norvik {

namespace {

TTableDefinition ReadDefinition(TDataCursor& Cursor) {
  TTableDefinition definition;
  definition.LanguageId = Cursor.GetLanguageId();
  definition.SortId = Cursor.GetSortId();
  definition.Fields = Cursor.Fields().Fields();
  TIndexFile& index = Cursor.Table()->IndexFile();
  // Slot 0 is filled even without a primary index, so that secondary index n stays at position n.
  definition.Indexes.push_back(index.NoPrimaryIndex() ? TIndexDef{} : index.GetIndexDef(0));
  for (int slot = 1; slot <= index.SecondaryIndexCount(); ++slot) {
    definition.Indexes.push_back(index.GetIndexDef(slot));
  }
  definition.BlobBlockSize = Cursor.GetBlobBlockSize();
  definition.Description = Cursor.GetDescription();
  definition.UserMajorVersion = Cursor.GetUserMajorVersion();
  definition.UserMinorVersion = Cursor.GetUserMinorVersion();
  return definition;
}

}  // namespace

void upRestructureLike(TDataDirectory* Folder, const std::string& TableName, TDataDirectory* Model,
                       const std::string& ModelName) {
  TRestructureOptions options;
  {
    TDataCursor model(Model);
    model.SetTableName(ModelName);
    model.Open();
    options.Definition = ReadDefinition(model);
    model.Close(false);
  }
  TDataCursor cursor(Folder);
  cursor.SetTableName(TableName);
  cursor.Open();
  const std::vector<TFieldDescriptor> oldFields = cursor.Fields().Fields();
  cursor.Close(false);

  std::int16_t nextNumber = 0;
  // New fields are numbered above the highest old number, so none takes the number of a dropped
  // field. Old A=1, B=2, C=3 and model fields C, A, D give 3, 1, 4.
  for (const TFieldDescriptor& field : oldFields) nextNumber = std::max(nextNumber, field.FieldNo);
  std::vector<std::uint16_t> numberAt;  // by the model's field number - 1
  for (TFieldDescriptor& field : options.Definition.Fields) {
    const auto old = std::find_if(oldFields.begin(), oldFields.end(), [&](const TFieldDescriptor& Old) {
      return SameText(Old.FieldName, field.FieldName);
    });
    field.FieldNo = old != oldFields.end() ? old->FieldNo : ++nextNumber;
    numberAt.push_back(static_cast<std::uint16_t>(field.FieldNo));
  }
  for (TIndexDef& index : options.Definition.Indexes) {
    for (std::size_t k = 0; k < index.IndexFieldCount; ++k) {
      // Index definitions still hold the model's numbers, counted from 1. In that example an index
      // on D goes from 3 to numberAt[2], which is 4; a number beyond the field list raises.
      index.FieldNumbers[k] = numberAt.at(static_cast<std::size_t>(index.FieldNumbers[k]) - 1);
    }
  }
  cursor.SetExclusive(true);
  cursor.RestructureTable(std::move(options));
}

}  // namespace norvik
