#pragma once

// A company of engine tables for the rules over the dataset components: the
// default session's databases "Norvikdbase" (the company folder) and
// "dbaseID" (its ID folder) on a fresh folder, and tables made there from the
// delivered definitions in data/, with their delivered rows when asked.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/query/dataset/database.h"
#include "engine/query/dataset/program_table.h"
#include "engine/query/dataset/session.h"
#include "platform/core/conversions.h"
#include "platform/data/component.h"
#include "platform/data/fields.h"
#include "seed/table_source.h"
#include "settings_fixture.h"
#include "support/temp_dir.h"

namespace norvik::test {

// The delivered sources, read once.
inline const seed::TDataSources& DeliveredData() {
  static const seed::TDataSources sources = seed::ReadDataSources(NORVIK_DATA_DIR);
  return sources;
}

// Makes Table (bound, closed) with the definition of the delivered table Name.
inline void CreateDeliveredTable(TTesselTable& Table, std::string_view Name) {
  const seed::TTableSource* definition = DeliveredData().Definition(Name);
  // Tables outside the dictionary (ID.DB) are defined by their default-data source.
  for (const auto& [folder, sources] : DeliveredData().DefData) {
    for (const seed::TTableSource& source : sources) {
      if (definition == nullptr && source.HasDefinition && seed::SameName(source.Name, Name)) {
        definition = &source;
      }
    }
  }
  if (definition == nullptr) throw std::logic_error("no delivered table " + std::string(Name));
  for (const seed::TFieldSource& field : definition->Fields) {
    const bool sized = field.Type == seed::TFieldTypeCode::String;
    Table.FieldDefs().Add(field.Name, static_cast<TFieldType>(field.Type), sized ? field.Size : 0);
  }
  for (const seed::TIndexSource& index : definition->Indexes) {
    TIndexOptions options;
    if (index.Options.Primary) options.Include(ixPrimary).Include(ixUnique);
    if (index.Options.Unique) options.Include(ixUnique);
    if (index.Options.CaseInsensitive) options.Include(ixCaseInsensitive);
    if (index.Options.Descending) options.Include(ixDescending);
    Table.IndexDefs().Add(index.Name, index.FieldsText, options);
  }
  Table.CreateTable();
}

// The delivered rows of Name in the default-data folder Folder ("Common", "Engl").
inline const std::vector<seed::TRowSource>& DeliveredRows(std::string_view Folder,
                                                          std::string_view Name) {
  for (const seed::TTableSource& source : DeliveredData().DefData.at(std::string(Folder))) {
    if (seed::SameName(source.Name, Name)) return source.Rows;
  }
  throw std::logic_error("no delivered rows for " + std::string(Name));
}

// Appends the rows to the open Table.
inline void AppendDeliveredRows(TTesselTable& Table, const std::vector<seed::TRowSource>& Rows) {
  for (const seed::TRowSource& row : Rows) {
    Table.Append();
    for (const seed::TRowValue& value : row.Values) {
      TField* field = Table.FieldByName(value.Field);
      if (field->DataType() == ftBoolean) {
        field->SetAsBoolean(value.Text == "True");
      } else if (!value.Text.empty()) {
        field->SetAsString(value.Text);
      }
    }
    Table.Post();
  }
}

class CompanyTest : public ProgramSettingsTest {
 protected:
  CompanyTest() {
    std::filesystem::create_directories(IdFolder());
    for (auto [name, folder] :
         {std::pair{"Norvikdbase", CompanyFolder()}, std::pair{"dbaseID", IdFolder()}}) {
      auto* database = new TTesselDatabase(owner_.get());
      database->SetDatabaseName(name);
      database->SetDirectory(folder.string());
    }
  }
  ~CompanyTest() override {
    tables_.clear();
    owner_.reset();
    DefaultSession().SetActive(false);
  }

  std::filesystem::path CompanyFolder() const { return dir.path() / "company"; }
  std::filesystem::path IdFolder() const { return dir.path() / "company" / "ID"; }

  // A closed table component on the company; freed with the fixture.
  TCTable& NewTable(std::string_view Name, std::string_view Database = "Norvikdbase") {
    tables_.push_back(std::make_unique<TCTable>(nullptr));
    TCTable& table = *tables_.back();
    table.SetDatabaseName(Database);
    table.SetTableName(Name);
    return table;
  }

  // Creates the delivered table Name (in the ID folder for "ID." names) with
  // the rows of the default-data folder RowsFrom, if given; returns a closed
  // component on it.
  TCTable& CreateTable(std::string_view Name, std::string_view RowsFrom = {}) {
    const bool idTable = Name.size() >= 3 && SameText(Name.substr(0, 3), "ID.");
    TCTable& table = NewTable(Name, idTable ? kIdDatabaseName : "Norvikdbase");
    CreateDeliveredTable(table, Name);
    if (!RowsFrom.empty()) {
      table.Open();
      AppendDeliveredRows(table, DeliveredRows(RowsFrom, Name));
      table.Close();
    }
    return table;
  }

  TempDir dir;

 private:
  std::unique_ptr<TComponent> owner_ = std::make_unique<TComponent>(nullptr);
  std::vector<std::unique_ptr<TCTable>> tables_;
};

}  // namespace norvik::test
