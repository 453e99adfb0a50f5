#pragma once

// TIndexDef and TIndexDefs: the indexes of a table (name, ';'-separated field
// names, options), with the search for an index that serves given fields.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/db_types.h"

namespace norvik {

class TIndexDefs;

// The engine has an index definition of the same name; this one gets a link
// name of its own, so that a program with both never runs the other's code.
inline namespace dataset_framework {

class TIndexDef {
 public:
  TIndexDef(std::string name, std::string fields, TIndexOptions options)
      : name_(std::move(name)), fields_(std::move(fields)), options_(options) {}

  const std::string& Name() const { return name_; }
  void SetName(std::string value) { name_ = std::move(value); }
  const std::string& Fields() const { return fields_; }
  void SetFields(std::string value) { fields_ = std::move(value); }
  TIndexOptions Options() const { return options_; }
  void SetOptions(TIndexOptions value) { options_ = value; }
  const std::string& Expression() const { return expression_; }
  void SetExpression(std::string value) { expression_ = std::move(value); }

 private:
  std::string name_;
  std::string fields_;
  TIndexOptions options_;
  std::string expression_;
};

}  // namespace dataset_framework

class TIndexDefs {
 public:
  explicit TIndexDefs(TDataSet* dataSet) : dataSet_(dataSet) {}
  TIndexDefs(const TIndexDefs&) = delete;
  TIndexDefs& operator=(const TIndexDefs&) = delete;

  TDataSet* DataSet() const { return dataSet_; }
  int Count() const { return static_cast<int>(items_.size()); }
  TIndexDef& Items(int index) const;
  TIndexDef& operator[](int index) const { return Items(index); }

  // A name already present (ignoring case, empty names excepted) raises
  // "Duplicate index name '%s'".
  TIndexDef& Add(std::string_view name, std::string_view fields, TIndexOptions options = {});
  void Clear();
  void Delete(int index);
  // Case-insensitive; -1 when missing.
  int IndexOf(std::string_view name) const;
  // Raises "Index '%s' not found".
  TIndexDef& Find(std::string_view name) const;

  // The index that serves the ';'-separated field names: descending and
  // expression indexes are skipped; with caseInsensitive only
  // case-insensitive indexes count. An index whose field list equals the text
  // (ignoring case) wins; else the first whose list begins with the text
  // followed by ';' or its end. nullptr when none fits.
  TIndexDef* GetIndexForFields(std::string_view fields, bool caseInsensitive);
  // Same, raising "'%s' has no index for fields '%s'" with the dataset's name.
  TIndexDef& FindIndexForFields(std::string_view fields);

  bool Updated() const { return updated_; }
  void SetUpdated(bool value) { updated_ = value; }
  // Asks the dataset to refresh the definitions (TDataSet::UpdateIndexDefs).
  void Update();

 private:
  TDataSet* dataSet_;
  std::vector<std::unique_ptr<TIndexDef>> items_;
  bool updated_ = false;
};

}  // namespace norvik
