#pragma once

// Engine tables for the Qt tests of the shared forms: an engine session over
// a fresh folder, table components on it, and Dic.db made there from its
// delivered definition (data/system/DIC.txt) with the rows a test gives.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/forms/dictionary.h"
#include "engine/query/dataset/tessel_table.h"
#include "engine/storage/data_session.h"
#include "platform/data/fields.h"
#include "seed/table_source.h"
#include "support/temp_dir.h"

namespace norvik::test {

class EngineFolder {
 public:
  EngineFolder() : session_(std::make_unique<TDataSession>()) {
    session_->LockRetryCount = 1;
    session_->LockWaitTime = 1;
    directory_ = session_->OpenDirectory("DB", dir_.path().string());
  }
  ~EngineFolder() {
    tables_.clear();
    session_->CloseDirectory(directory_);
  }
  EngineFolder(const EngineFolder&) = delete;
  EngineFolder& operator=(const EngineFolder&) = delete;

  // A table component on the folder, closed; freed with the folder.
  TTesselTable& NewTable(const std::string& name) {
    tables_.push_back(std::make_unique<TTesselTable>(nullptr));
    TTesselTable& table = *tables_.back();
    table.SetDataDirectory(directory_);
    table.SetTableName(name);
    return table;
  }

  // Creates Dic.db as delivered and fills it with the rows (column to text).
  void CreateDicDb(const std::vector<TDictionaryRow>& rows) {
    const seed::TTableSource source = DicDefinition();
    TTesselTable& table = NewTable(source.Name);
    for (const seed::TFieldSource& field : source.Fields) {
      if (field.Type != seed::TFieldTypeCode::String) {
        throw std::logic_error("Dic.db fixture: only string fields are expected");
      }
      table.FieldDefs().Add(field.Name, ftString, field.Size);
    }
    for (const seed::TIndexSource& index : source.Indexes) {
      TIndexOptions options;
      if (index.Options.Primary) options.Include(ixPrimary).Include(ixUnique);
      if (index.Options.Unique) options.Include(ixUnique);
      if (index.Options.CaseInsensitive) options.Include(ixCaseInsensitive);
      if (index.Options.Descending) options.Include(ixDescending);
      table.IndexDefs().Add(index.Name, index.FieldsText, options);
    }
    table.CreateTable();
    table.Open();
    for (const TDictionaryRow& row : rows) {
      table.Append();
      for (const auto& [column, text] : row) table.FieldByName(column)->SetAsString(text);
      table.Post();
    }
    table.Close();
  }

  const std::filesystem::path& Path() const { return dir_.path(); }
  TDataDirectory* Directory() const { return directory_; }

 private:
  static seed::TTableSource DicDefinition() {
    const std::string file = std::string(NORVIK_DATA_DIR) + "/system/DIC.txt";
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    seed::TTableSource source = seed::ParseTableSource(text.str(), file);
    seed::ValidateDefinition(source);
    return source;
  }

  TempDir dir_;
  std::unique_ptr<TDataSession> session_;
  TDataDirectory* directory_ = nullptr;
  std::vector<std::unique_ptr<TTesselTable>> tables_;
};

}  // namespace norvik::test
