#pragma once

// TTesselTable: the dataset component of one engine table. It names the
// table, chooses the index by name or by field names, searches keys and sets
// ranges on that index, follows a master dataset through MasterSource and
// MasterFields, creates, deletes and empties tables and adds and deletes
// indexes. Locate uses its second cursor when the current index does not fit.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/query/dataset/tessel_db_dataset.h"
#include "platform/data/data_link.h"
#include "platform/data/index_defs.h"

namespace norvik {

class TStringList;
class TTesselTable;

// The link through which a detail table follows its master.
class TTesselMasterDataLink : public TDataLink {
 public:
  explicit TTesselMasterDataLink(TTesselTable* detailTable) : detailTable_(detailTable) {}

  TTesselTable* DetailTable() const { return detailTable_; }
  const std::string& FieldNames() const { return fieldNames_; }
  // A changed list is resolved again at once.
  void SetFieldNames(std::string_view value);
  // The master's fields of FieldNames (while the link is active).
  const std::vector<TField*>& Fields() const { return fields_; }

  std::function<void()> OnMasterChange;
  std::function<void()> OnMasterDisable;

 protected:
  void ActiveChanged() override;
  void CheckBrowseMode() override;
  void LayoutChanged() override;
  void RecordChanged(TField* field) override;

 private:
  TTesselTable* detailTable_;
  std::string fieldNames_;
  std::vector<TField*> fields_;
};

using TIndexProgressEvent = std::function<void(TDataSet* Sender, int CurrentRecord, int PercentDone)>;

class TTesselTable : public TTesselDBDataSet {
 public:
  explicit TTesselTable(TComponent* AOwner);
  ~TTesselTable() override;

  // The engine's version; writing it changes nothing.
  std::string EngineVersion() const { return "2.12"; }
  const std::string& TableName() const { return tableName_; }
  // A name with a folder in it gives the folder to DatabaseName (unless the
  // table is in memory) and keeps the file name.
  void SetTableName(std::string_view value);
  bool Exclusive() const { return exclusive_; }
  void SetExclusive(bool value);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value);
  bool InMemory() const { return inMemory_; }
  // An in-memory table lives in the database "Memory".
  void SetInMemory(bool value);
  std::string IndexName() const { return indexByFieldNames_ ? std::string() : indexText_; }
  void SetIndexName(std::string_view value);
  std::string IndexFieldNames() const { return indexByFieldNames_ ? indexText_ : std::string(); }
  void SetIndexFieldNames(std::string_view value);
  TIndexDefs& IndexDefs() { return indexDefs_; }

  TDataSource* MasterSource() const { return masterLink_.DataSource(); }
  // Raises "Circular datalinks are not allowed" for a source that leads back here.
  void SetMasterSource(TDataSource* value);
  const std::string& MasterFields() const { return masterLink_.FieldNames(); }
  void SetMasterFields(std::string_view value) { masterLink_.SetFieldNames(value); }

  TIndexProgressEvent OnIndexProgress;

  // ---- Keys ----
  void SetKey();
  void EditKey();
  bool GotoKey();
  void GotoNearest();
  bool FindKey(const std::vector<Variant>& keyValues);
  // FindKey({Variant(std::string(keyValue))}): the same search, states and
  // events, the text put into a text key field without a variant.
  bool FindTextKey(std::string_view keyValue);
  void FindNearest(const std::vector<Variant>& keyValues);
  // ---- Ranges ----
  void SetRangeStart();
  void SetRangeEnd();
  void SetRange(const std::vector<Variant>& startValues, const std::vector<Variant>& endValues);
  void ApplyRange();
  void CancelRange();
  // Moves to the record another table of the same name stands on.
  void GotoCurrent(TTesselTable& table);

  // ---- Definitions and table operations ----
  void GetIndexNames(TStringList& list);
  void AddIndex(std::string_view name, std::string_view fields, TIndexOptions options);
  void DeleteIndex(std::string_view name);
  virtual void CreateTable();
  virtual void DeleteTable();
  virtual void EmptyTable();
  bool Exists();

  void DataEvent(TDataEvent event, std::intptr_t info) override;
  TDataSource* GetDataSource() const override { return masterLink_.DataSource(); }
  void InitFieldDefs() override;
  void UpdateIndexDefs() override;

 protected:
  std::unique_ptr<TEngineCursor> CreateCursor() override;
  void DestroyCursor() override;
  void DestroyLookupCursor() override;
  TEngineCursor* GetLookupCursor(std::string_view keyFields, bool caseInsensitive) override;
  void PrepareCursor() override;
  bool GetCanModify() override { return TTesselDBDataSet::GetCanModify() && !readOnly_; }
  bool IsInMemory() const override { return inMemory_; }
  void DoOnNewRecord() override;

 private:
  friend class TTesselMasterDataLink;

  // A cursor for work on a closed table; opened when asked.
  std::unique_ptr<TEngineCursor> TemporaryCursor(bool exclusive, bool open);
  void FillIndexDefs(TEngineCursor& cursor);
  // The index name the index text stands for.
  std::string ResolveIndexName();
  void SetIndex(std::string_view value, bool byFieldNames);
  void ApplyMasterRange();
  void MasterChanged();
  void MasterDisabled();
  void GotoKeyBuffer(bool nearest);

  TIndexDefs indexDefs_;
  TTesselMasterDataLink masterLink_;
  bool exclusive_ = false;
  bool readOnly_ = false;
  bool inMemory_ = false;
  bool indexByFieldNames_ = false;
  std::string tableName_;
  std::string indexText_;
  std::unique_ptr<TEngineCursor> lookupCursor_;
  std::string lookupKeyFields_;
  bool lookupCaseIns_ = false;
  bool lookupCached_ = false;
};

}  // namespace norvik
