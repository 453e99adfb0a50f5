#pragma once

// TMemoryDataSet: a dataset whose rows live in a vector, for tests of the
// dataset framework and of the forms and reports built on it. Define the
// fields with FieldDefs().Add (or persistent fields) and open it; rows are kept
// while it is closed. It has no indexes and no filter language: Filtered
// applies OnFilterRecord only. A string field set to the empty text is stored
// without a value, as the engine stores it.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/dataset.h"

namespace norvik::test {

class TMemoryDataSet : public TDataSet {
 public:
  explicit TMemoryDataSet(TComponent* AOwner = nullptr);
  ~TMemoryDataSet() override;

  // Rows stored, whatever the filter.
  int RowCount() const { return static_cast<int>(rows_.size()); }
  // Deletes every row; an open dataset shows the empty set.
  void EmptyDataSet();
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value) { readOnly_ = value; }

  // Called with "edit", "post" or "delete" before the cursor operation runs;
  // a test throws from it to make the operation fail.
  std::function<void(std::string_view operation)> BeforeCursorOperation;

  bool Locate(std::string_view keyFields, const Variant& keyValues,
              TLocateOptions options) override;
  Variant Lookup(std::string_view keyFields, const Variant& keyValues,
                 std::string_view resultFields) override;
  bool BookmarkValid(const TBookmark& bookmark) override;
  int CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2) override;
  std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode) override;
  bool GetCurrentRecord(TRecordBuffer buffer) override;
  bool GetFieldData(TField* field, void* buffer) override;
  void SetFieldData(TField* field, const void* buffer) override;
  void SetRecNo(int value) override;
  void SetFiltered(bool value) override;
  void SetOnFilterRecord(TFilterRecordEvent value) override;

 protected:
  TRecordBuffer AllocRecordBuffer() override;
  void FreeRecordBuffer(TRecordBuffer& buffer) override;
  TGetResult GetRecord(TRecordBuffer buffer, TGetMode getMode, bool doCheck) override;
  void InternalInitRecord(TRecordBuffer buffer) override;
  void ClearCalcFields(TRecordBuffer buffer) override;
  void GetBookmarkData(TRecordBuffer buffer, void* data) override;
  void SetBookmarkData(TRecordBuffer buffer, const void* data) override;
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) override;
  void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag value) override;
  void InternalGotoBookmark(const void* bookmark) override;
  void InternalSetToRecord(TRecordBuffer buffer) override;
  bool IsCursorOpen() const override { return open_; }
  void InternalOpen() override;
  void InternalClose() override;
  void InternalInitFieldDefs() override;
  void InternalFirst() override { cursor_ = -1; }
  void InternalLast() override { cursor_ = RowCount(); }
  void InternalAddRecord(TRecordBuffer buffer, bool append) override;
  void InternalDelete() override;
  void InternalPost() override;
  void InternalEdit() override;
  bool GetCanModify() override { return !readOnly_; }
  int GetRecordCount() override;
  int GetRecNo() override;
  bool IsSequenced() override { return !Filtered(); }
  bool FindRecord(const TFindRecordOptions& options) override;

 public:
  // One stored value: null, or the native bytes (a BLOB's whole contents).
  struct Value {
    bool null = true;
    std::string data;
    bool operator==(const Value&) const = default;
  };
  struct Row {
    std::int32_t id = 0;
    std::vector<Value> values;
  };

 private:
  struct RecordBuffer;
  class BlobStream;

  RecordBuffer& Buf(TRecordBuffer buffer) const;
  // The buffer that field access uses in the current state; nullptr for none.
  RecordBuffer* StateBuffer();
  int FindRow(std::int32_t id) const;
  void FillBuffer(const Row& row, RecordBuffer& buffer) const;
  // Runs action in the filter state with field reads seeing the stored row.
  void InRowState(int index, const std::function<void()>& action);
  bool Accepts(int index);
  // The first row after (forward) or before `from` that passes the filter; -1 or RowCount when
  // none.
  int Step(int from, bool forward, bool useFilter);
  bool Matches(int index, const std::vector<TField*>& fields, const Variant& keyValues,
               TLocateOptions options);
  int LocateRow(std::string_view keyFields, const Variant& keyValues, TLocateOptions options);
  void CheckWriteState(TField* field);

  std::vector<Row> rows_;
  std::int32_t nextId_ = 1;
  int cursor_ = -1;
  bool open_ = false;
  bool readOnly_ = false;
  bool forceFilter_ = false;
  RecordBuffer* filterBuffer_ = nullptr;
};

}  // namespace norvik::test
