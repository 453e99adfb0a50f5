#pragma once

// TTesselDataSet: the dataset through which every table and query is read and
// written. It answers the dataset framework's record-buffer protocol with
// operations of one engine cursor; subclasses only supply the cursor
// (CreateCursor). Keys, ranges, filters and Locate/Lookup are the second half
// of the class (tessel_dataset_keys.cpp).
//
// A record buffer: the engine record (RecordSize bytes), the calculated
// fields, the record info (record number, bookmark flag), the bookmark.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/query/dataset/engine_cursor.h"
#include "platform/data/dataset.h"

namespace norvik {

class TDataDirectory;
class TFilter;

class TTesselDataSet : public TDataSet {
 public:
  explicit TTesselDataSet(TComponent* AOwner);
  ~TTesselDataSet() override;

  // The engine directory the dataset's cursors are made on, given directly
  // (a database found by name overrides GetDirectory).
  void SetDataDirectory(TDataDirectory* directory) { directory_ = directory; }
  TDataDirectory* DataDirectory() const { return directory_; }

  // The engine cursor; nullptr while closed.
  TEngineCursor* Handle() const { return handle_.get(); }

  bool AutoDisplayLabels() const { return autoDisplayLabels_; }
  void SetAutoDisplayLabels(bool value);
  // A new record starts as a copy of the record the cursor stands on.
  bool CopyOnAppend() const { return copyOnAppend_; }
  void SetCopyOnAppend(bool value) { copyOnAppend_ = value; }

  // True when the table may have changed since this dataset's cursor last
  // read it: another process committed, or a sibling cursor of this process
  // wrote. The cursor takes the changes in; the record buffers stay as they
  // are. A table held exclusively always answers true: its sibling cursors'
  // writes are not counted. Lets a caller keep rows it read until then.
  bool TableChanged();

  // Record order: the cursor walks the records in the order they are stored,
  // in long reads that leave the record cache as it is, for a walk that needs
  // no order. Filters and the range still hold, deleted records are passed,
  // and writes of this process not yet committed are seen. The index stays
  // the one keys and ranges are made on and comes back, with the range then
  // in force, when record order ends or another index is chosen. Only on an
  // open dataset in browse state; closing ends it. Key searches need index
  // order. A table without a primary index is in record order already.
  void SetRecordOrder(bool value);
  bool RecordOrder() const { return handle_ && handle_->WalkingRecordOrder(); }

  // The fields of the current index.
  int IndexFieldCount() const { return indexFieldCount_; }
  // Raises "Field index out of range" / "Cannot access index field '%s'".
  TField* IndexFields(int index) const;
  void SetIndexFields(int index, TField* value);
  // Leading index fields a key being edited uses (key-edit state only).
  void SetKeyFieldCount(int value);
  int KeyFieldCount() const;

  // The record a read of several fields takes at once (TRecordReader): the
  // active row while browsing; nullptr in any other state or on no row,
  // where each field reads through its own class.
  const std::uint8_t* BrowseRecord() const {
    return State() == dsBrowse && !IsEmpty() ? ActiveBuffer() : nullptr;
  }
  // Reads data field FieldNo (neither BLOB nor calculated) of Record as
  // GetFieldData does: false for a null field, leaving Buffer alone;
  // otherwise Buffer (Size bytes of room) gets the stored value, of which
  // Held bytes are the field's (the stored width, cut to Size). A null
  // Buffer asks only whether there is a value.
  static bool ReadDataField(const TRecordFields& Fields, const std::uint8_t* Record, int FieldNo,
                            void* Buffer, std::size_t Size, std::size_t& Held);

  // ---- Framework overrides (public slots) ----
  void Post() override;
  void Cancel() override;
  bool BookmarkValid(const TBookmark& bookmark) override;
  int CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2) override;
  std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode) override;
  bool GetCurrentRecord(TRecordBuffer buffer) override;
  bool GetFieldData(TField* field, void* buffer) override;
  void SetFieldData(TField* field, const void* buffer) override;
  bool BCDToCurr(const void* bcd, Currency& value) override;
  bool CurrToBCD(Currency value, void* bcd, int precision, int decimals) override;
  bool GetIsIndexField(TField* field) override;
  void CloseBlob(TField* field) override;
  void SetStateFieldValue(TDataSetState state, TField* field, const Variant& value) override;
  void SetRecNo(int value) override;
  void SetFilterText(std::string_view value) override;
  void SetFiltered(bool value) override;
  void SetFilterOptions(TFilterOptions value) override;
  void SetOnFilterRecord(TFilterRecordEvent value) override;
  bool Locate(std::string_view keyFields, const Variant& keyValues,
              TLocateOptions options) override;
  Variant Lookup(std::string_view keyFields, const Variant& keyValues,
                 std::string_view resultFields) override;

 protected:
  // One of the six key buffers: a header and an engine record.
  struct TKeyBuffer {
    bool Modified = false;
    int FieldCount = 0;
    std::vector<std::uint8_t> Record;
    bool operator==(const TKeyBuffer&) const = default;
  };
  enum TKeyIndex { kiLookup, kiRangeStart, kiRangeEnd, kiCurRangeStart, kiCurRangeEnd, kiSave };

  // ---- Cursor supply (subclasses) ----
  // The directory cursors are made on; nullptr when none is known.
  virtual TDataDirectory* GetDirectory() { return directory_; }
  // Asked for a scrambled table's password while a cursor opens; empty for none.
  virtual std::function<bool(bool)> PasswordHandler() { return {}; }
  virtual std::unique_ptr<TEngineCursor> CreateCursor() { return nullptr; }
  virtual void DestroyCursor();
  virtual void DestroyLookupCursor() {}
  // A second cursor whose current index begins with the key fields; nullptr
  // when none fits.
  virtual TEngineCursor* GetLookupCursor(std::string_view keyFields, bool caseInsensitive) {
    return nullptr;
  }
  virtual void PrepareCursor() {}
  // Takes a cursor the subclass made elsewhere (an SQL result).
  void SetHandle(std::unique_ptr<TEngineCursor> cursor) { handle_ = std::move(cursor); }

  // ---- Record-buffer protocol ----
  TRecordBuffer AllocRecordBuffer() override;
  void FreeRecordBuffer(TRecordBuffer& buffer) override;
  TGetResult GetRecord(TRecordBuffer buffer, TGetMode getMode, bool doCheck) override;
  int GetRecordSize() override { return recordSize_; }
  void InternalInitRecord(TRecordBuffer buffer) override;
  void InitRecord(TRecordBuffer buffer) override;
  void ClearCalcFields(TRecordBuffer buffer) override;
  void GetBookmarkData(TRecordBuffer buffer, void* data) override;
  void SetBookmarkData(TRecordBuffer buffer, const void* data) override;
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) override;
  void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag value) override;
  void InternalGotoBookmark(const void* bookmark) override;
  void InternalSetToRecord(TRecordBuffer buffer) override;
  bool IsCursorOpen() const override { return handle_ != nullptr; }
  void OpenCursor(bool infoQuery) override;
  void CloseCursor() override;
  void InternalOpen() override;
  void InternalClose() override;
  void InternalInitFieldDefs() override;
  void InternalFirst() override;
  void InternalLast() override;
  void InternalAddRecord(TRecordBuffer buffer, bool append) override;
  void InternalDelete() override;
  void InternalPost() override;
  void InternalCancel() override;
  void InternalEdit() override;
  void InternalRefresh() override;
  bool GetCanModify() override { return canModify_; }
  int GetRecordCount() override;
  int GetRecNo() override;
  bool IsSequenced() override { return !Filtered(); }
  bool FindRecord(const TFindRecordOptions& options) override;
  void DoOnNewRecord() override;

  // ---- Index ----
  // Reads the cursor's current index into the index field map.
  void ReadIndexInfo();
  // Removes any range, switches the cursor to the index and rebuilds the
  // record buffers for its bookmark size.
  void SwitchToIndex(std::string_view indexName);
  // The record buffers made again for the cursor's record and bookmark size.
  void RebuildRecordBuffers();
  bool CaseInsIndex() const { return caseInsIndex_; }

  // ---- Keys and ranges (tessel_dataset_keys.cpp) ----
  TKeyBuffer& KeyBuffers(TKeyIndex index) { return keyBuffers_[index]; }
  void ClearKeyBuffer(TKeyBuffer& buffer);
  void BeginKeyEdit(TKeyIndex index, bool clear);
  void EndKeyEdit(bool commit);
  void FillKeyBuffer(TKeyIndex index, const std::vector<Variant>& values);
  // FillKeyBuffer with one text value, without making its variant where the
  // first index field is a plain text field.
  void FillKeyText(TKeyIndex index, std::string_view value);
  // A key search that lands puts the record it loaded here; the Resync
  // right after it takes that record instead of reading it again.
  std::uint8_t* LandingBuffer();
  void ResyncOnLanded();
  bool ApplyCursorRange();
  bool ClearCursorRange();
  void SetLinkRange(const std::vector<TField*>& masterFields);
  bool IndexServesFields(const std::vector<TField*>& fields, bool caseInsensitive) const;
  bool LocateRecord(std::string_view keyFields, const Variant& keyValues, TLocateOptions options,
                    bool syncCursor);

 private:
  friend class TTesselBlobStream;

  // The record info: the record number (4 bytes), then the bookmark flag.
  std::int32_t RecordNumberOf(TRecordBuffer buffer) const;
  void SetRecordNumber(TRecordBuffer buffer, std::int32_t value) const;
  void ComputeOffsets();
  void AllocateKeyBuffers();
  // The buffer field access uses in the current state; nullptr for none.
  std::uint8_t* ActiveRecordBuffer();
  // Puts texts into a key buffer's plain text index fields straight (see
  // the .cpp); false, leaving the buffer as it was, where a field's own set
  // must run.
  bool PutKeyTexts(TKeyBuffer& buffer, const std::string_view* texts, std::size_t count);
  // Filters.
  TFilter* MakeExprFilter(std::string_view text, TFilterOptions options);
  TFilter* MakeCallbackFilter();
  void SetFiltersActive(bool active);
  void ReplaceFilter(TFilter*& slot, TFilter* replacement);
  // Stores the filter text and options; on an open dataset the expression
  // filter is made anew from them.
  void ChangeExprFilter(std::string_view text, TFilterOptions options);
  bool FilterRecordCallback(const std::uint8_t* record);
  // BLOBs the dataset's streams opened and the record still needs: the
  // handle per cursor field number.
  void RememberBlob(int fieldNo, std::int32_t handle) { openBlobs_[fieldNo] = handle; }
  void ForgetBlob(int fieldNo) { openBlobs_.erase(fieldNo); }
  std::int32_t RememberedBlob(int fieldNo) const;

  TDataDirectory* directory_ = nullptr;
  std::unique_ptr<TEngineCursor> handle_;
  TFilter* exprFilter_ = nullptr;
  TFilter* callbackFilter_ = nullptr;
  std::uint8_t* filterBuffer_ = nullptr;
  std::array<std::uint16_t, 16> indexFieldMap_{};
  bool caseInsIndex_ = false;
  bool canModify_ = false;
  std::uint16_t keySize_ = 0;
  std::vector<std::uint8_t> oldValueBuffer_;
  std::array<TKeyBuffer, 6> keyBuffers_;
  TKeyBuffer* keyBuffer_ = nullptr;
  int indexFieldCount_ = 0;
  int recordSize_ = 0;
  int bookmarkOffset_ = 0;
  int recInfoOffset_ = 0;
  int recordBufferSize_ = 0;
  bool autoDisplayLabels_ = false;
  bool copyOnAppend_ = false;
  std::map<int, std::int32_t> openBlobs_;
  std::vector<std::uint8_t> landedRecord_;
  bool landed_ = false;
};

// Record order for a scope: entered at its start, left at its end (also
// while an error passes) when the dataset is still open.
class TRecordOrderScope {
 public:
  explicit TRecordOrderScope(TTesselDataSet& DataSet);
  ~TRecordOrderScope();
  TRecordOrderScope(const TRecordOrderScope&) = delete;
  TRecordOrderScope& operator=(const TRecordOrderScope&) = delete;

 private:
  TTesselDataSet& dataSet_;
};

}  // namespace norvik
