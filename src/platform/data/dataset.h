#pragma once

// TDataSet: the dataset framework's base. It keeps the state machine
// (inactive, browse, edit, insert, key edit, ...), a window of record buffers
// around the current row (BufferCount rows, as many as the widest linked grid
// shows), the fields, the data sources that controls bind to, and the events
// of opening, editing and scrolling. A descendant supplies the records through
// the record-buffer protocol (the protected virtual operations below), which
// the base calls in a fixed order that descendants rely on.

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/format_settings.h"
#include "platform/core/streams.h"
#include "platform/core/variant.h"
#include "platform/data/component.h"
#include "platform/data/database_error.h"
#include "platform/data/date_text_hook.h"
#include "platform/data/db_types.h"
#include "platform/data/field.h"
#include "platform/data/field_defs.h"
#include "platform/data/index_defs.h"

namespace norvik {

class TDataLink;
class TDataSource;
class TStringList;

class TDataSet : public TComponent {
 public:
  explicit TDataSet(TComponent* AOwner);
  // Descendants that hold a cursor close the dataset in their own destructor:
  // the base's destructor can no longer reach their overrides.
  ~TDataSet() override;

  // ---- Opening and state -------------------------------------------------------------
  bool Active() const { return state_ != dsInactive; }
  void SetActive(bool value);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  TDataSetState State() const { return state_; }
  bool Modified() const { return modified_; }
  // Raise "Cannot perform this operation on a closed dataset" / "... on an open dataset".
  void CheckActive() const;
  void CheckInactive();
  // Posts a modified edit or cancels an unmodified one (after telling the
  // links to write their values); ends the key-edit state through Post.
  void CheckBrowseMode();
  bool CanModify() { return GetCanModify(); }
  bool IsEmpty() const { return activeRecord_ >= recordCount_; }
  bool Bof() const { return bof_; }
  bool Eof() const { return eof_; }
  bool Found() const { return found_; }

  // ---- Navigation --------------------------------------------------------------------
  void First();
  void Last();
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  // Moves the current row; returns the rows actually moved.
  int MoveBy(int distance);
  // -1 when the descendant cannot count.
  int RecordCount() { return GetRecordCount(); }
  int RecNo() { return GetRecNo(); }
  virtual void SetRecNo(int value) {}
  // Re-reads the records from the descendant's cursor, keeping the position.
  void Refresh();
  // Rebuilds the buffer window around the record the descendant's cursor
  // stands on (callers position the cursor first; UpdateCursorPos puts it on
  // the active row). rmExact raises "Record not found" when that record is
  // gone, else the next or prior record is taken; rmCenter puts it in the
  // middle of the window, otherwise it keeps its place in the window.
  void Resync(TResyncMode mode);

  // ---- Bookmarks ----------------------------------------------------------------------
  // Empty when the current row has no bookmark (empty dataset, new row).
  TBookmark GetBookmark();
  void GotoBookmark(const TBookmark& bookmark);
  void FreeBookmark(TBookmark& bookmark) { bookmark.clear(); }
  virtual bool BookmarkValid(const TBookmark& bookmark);
  // Both empty 0; first empty 1; second empty -1; else the descendant's order.
  virtual int CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2);
  int BookmarkSize() const { return bookmarkSize_; }

  // ---- Editing ----------------------------------------------------------------------------
  void Append();
  void Insert();
  void Edit();
  virtual void Post();
  virtual void Cancel();
  // The next row becomes current. In insert or key-edit state, cancels.
  void Delete();
  // Tells the links to write their pending values into the fields.
  void UpdateRecord();
  // Appends or inserts a row from values, one per field in order (Null skips).
  void AppendRecord(const std::vector<Variant>& values);
  void InsertRecord(const std::vector<Variant>& values);
  // Assigns values to the fields in order; Unassigned leaves a field as it is.
  void SetFields(const std::vector<Variant>& values);
  void ClearFields();

  // ---- Fields ---------------------------------------------------------------------------
  TFields& Fields() { return *fields_; }
  const TFields& Fields() const { return *fields_; }
  int FieldCount() const { return fields_->Count(); }
  TFieldDefs& FieldDefs() { return *fieldDefs_; }
  TField* FieldByName(std::string_view fieldName) const { return fields_->FieldByName(fieldName); }
  TField* FindField(std::string_view fieldName) const { return fields_->FindField(fieldName); }
  TField* FieldByNumber(int fieldNo) const { return fields_->FieldByNumber(fieldNo); }
  // The fields of a ';'-separated list (each must exist).
  void GetFieldList(std::vector<TField*>& list, std::string_view fieldNames) const;
  // Field names (or, without field objects, the definitions' names).
  void GetFieldNames(TStringList& list);
  // One name: its value; several (';'): a variant array of their values.
  Variant FieldValues(std::string_view fieldNames) const;
  void SetFieldValues(std::string_view fieldNames, const Variant& value);
  bool DefaultFields() const { return defaultFields_; }
  bool AutoCalcFields() const { return autoCalcFields_; }
  void SetAutoCalcFields(bool value) { autoCalcFields_ = value; }
  int CalcFieldsSize() const { return calcFieldsSize_; }
  // Number formats for the fields' conversions; the library defaults unless set.
  const TFormatSettings& FormatSettings() const { return *formatSettings_; }
  void SetFormatSettings(const TFormatSettings* value);
  // Date fields show and take text through this hook when one is set (not owned).
  const TDateTextHook* DateTextHook() const { return dateTextHook_; }
  void SetDateTextHook(const TDateTextHook* value) { dateTextHook_ = value; }

  // ---- Filters and searches ----------------------------------------------------------------
  const std::string& Filter() const { return filterText_; }
  void SetFilter(std::string_view value) { SetFilterText(value); }
  bool Filtered() const { return filtered_; }
  TFilterOptions FilterOptions() const { return filterOptions_; }
  const TFilterRecordEvent& OnFilterRecord() const { return onFilterRecord_; }
  // Descendants turn these into their cursor's filters; the base stores them.
  virtual void SetFilterText(std::string_view value) { filterText_ = std::string(value); }
  virtual void SetFiltered(bool value) { filtered_ = value; }
  virtual void SetFilterOptions(TFilterOptions value) { filterOptions_ = value; }
  virtual void SetOnFilterRecord(TFilterRecordEvent value) { onFilterRecord_ = std::move(value); }
  // The descendant's FindRecord; it sets Found.
  bool FindFirst() { return FindRecord({.Restart = true, .GoForward = true}); }
  bool FindLast() { return FindRecord({.Restart = true, .GoForward = false}); }
  bool FindNext() { return FindRecord({.Restart = false, .GoForward = true}); }
  bool FindPrior() { return FindRecord({.Restart = false, .GoForward = false}); }
  // The descendant's searches; the base finds nothing.
  virtual bool Locate(std::string_view keyFields, const Variant& keyValues, TLocateOptions options);
  virtual Variant Lookup(std::string_view keyFields, const Variant& keyValues,
                         std::string_view resultFields);

  // ---- Controls -----------------------------------------------------------------------------
  // Links are not told about changes between these; the last EnableControls
  // sends one dataset-change (or layout-change) notice.
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return disableCount_ != 0; }
  // Controls disabled for the guard's lifetime, enabled again on every exit.
  // The notice that enabling sends may raise: on a normal exit the error
  // reaches the caller; while an error unwinds, that first error is kept.
  class TDisabledControls {
   public:
    explicit TDisabledControls(TDataSet& dataSet)
        : dataSet_(dataSet), uncaughtOnEntry_(std::uncaught_exceptions()) {
      dataSet_.DisableControls();
    }
    ~TDisabledControls() noexcept(false);
    TDisabledControls(const TDisabledControls&) = delete;
    TDisabledControls& operator=(const TDisabledControls&) = delete;

   private:
    TDataSet& dataSet_;
    int uncaughtOnEntry_;
  };
  // Sends a data event to the fields and every linked data source.
  virtual void DataEvent(TDataEvent event, std::intptr_t info);
  // The data source this dataset itself follows (a detail's master), or nullptr.
  virtual TDataSource* GetDataSource() const { return nullptr; }
  // Whether following dataSource leads back to this dataset.
  bool IsLinkedTo(TDataSource* dataSource) const;
  virtual std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode);
  // Reads the current row into buffer; false without one.
  virtual bool GetCurrentRecord(TRecordBuffer buffer);

  // ---- Buffer window (read by data links and grids) ---------------------------------------------
  int BufferCount() const { return bufferCount_; }
  int ActiveRecord() const { return activeRecord_; }
  int BufferedRecordCount() const { return recordCount_; }

  // ---- Field data (the descendant's; fields call these) -----------------------------------------
  // Native value of a field in the buffer that the state selects; false when null.
  virtual bool GetFieldData(TField* field, void* buffer);
  // Writes a native value (nullptr: null) into the buffer the state selects.
  virtual void SetFieldData(TField* field, const void* buffer);
  // Converts between the descendant's BCD form and Currency; the base's form
  // is the raw 64-bit Currency value in the first eight bytes.
  virtual bool BCDToCurr(const void* bcd, Currency& value);
  virtual bool CurrToBCD(Currency value, void* bcd, int precision, int decimals);
  virtual bool GetIsIndexField(TField* field) { return false; }
  // Code-page conversion of text between the cursor and the fields; the base
  // copies src to dest unchanged (dest must hold it and its zero byte).
  virtual int Translate(const char* src, char* dest, bool toOem);
  // Releases a BLOB written in the current record (after post or cancel).
  virtual void CloseBlob(TField* field) {}
  // Refreshes the field definitions (opening the cursor for information when closed).
  virtual void InitFieldDefs();
  // Refreshes index definitions (descendants with indexes override).
  virtual void UpdateIndexDefs() {}
  // Field access in a temporary state; descendants route old and new values.
  virtual Variant GetStateFieldValue(TDataSetState state, TField* field);
  virtual void SetStateFieldValue(TDataSetState state, TField* field, const Variant& value);

  // ---- Events ---------------------------------------------------------------------------------
  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
  TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
  TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
  TDataSetNotifyEvent OnNewRecord, OnCalcFields;
  TDataSetErrorEvent OnPostError, OnDeleteError, OnEditError;

  void Loaded() override;

 protected:
  // ---- Record-buffer protocol: buffers and records ------------------------------------------
  virtual TRecordBuffer AllocRecordBuffer() = 0;
  virtual void FreeRecordBuffer(TRecordBuffer& buffer) = 0;
  virtual TGetResult GetRecord(TRecordBuffer buffer, TGetMode getMode, bool doCheck) = 0;
  virtual int GetRecordSize() { return 0; }
  virtual void InternalInitRecord(TRecordBuffer buffer) = 0;
  virtual void InitRecord(TRecordBuffer buffer);
  virtual void ClearCalcFields(TRecordBuffer buffer) {}
  // ---- Bookmarks ----
  virtual void GetBookmarkData(TRecordBuffer buffer, void* data) = 0;
  virtual void SetBookmarkData(TRecordBuffer buffer, const void* data) = 0;
  virtual TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) = 0;
  virtual void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag value) = 0;
  virtual void InternalGotoBookmark(const void* bookmark) = 0;
  virtual void InternalSetToRecord(TRecordBuffer buffer) = 0;
  // ---- Cursor ----
  virtual bool IsCursorOpen() const = 0;
  virtual void OpenCursor(bool infoQuery);
  virtual void CloseCursor();
  virtual void InternalOpen() = 0;
  virtual void InternalClose() = 0;
  virtual void InternalInitFieldDefs() = 0;
  virtual void InternalFirst() = 0;
  virtual void InternalLast() = 0;
  virtual void InternalHandleException();
  // ---- Editing ----
  virtual void InternalAddRecord(TRecordBuffer buffer, bool append) = 0;
  virtual void InternalDelete() = 0;
  virtual void InternalPost() = 0;
  virtual void InternalCancel() {}
  virtual void InternalEdit() {}
  virtual void InternalInsert() {}
  virtual void InternalRefresh() {}
  virtual bool GetCanModify() { return true; }
  // Raises "Field '%s' must have a value" for a required, writable data field without one.
  virtual void CheckRequiredFields();
  // ---- Positions ----
  virtual int GetRecordCount() { return -1; }
  virtual int GetRecNo() { return -1; }
  virtual bool IsSequenced() { return true; }
  // ---- Filters and finds ----
  virtual bool FindRecord(const TFindRecordOptions& options) { return false; }
  // ---- Field objects ----
  virtual void CreateFields();
  virtual void DestroyFields();
  // Binds fields to the definitions (field numbers, calculated-field offsets).
  virtual void BindFields(bool binding);
  // ---- Calculated fields ----
  // Computes the calculated and lookup fields of buffer in the dsCalcFields state.
  void GetCalcFields(TRecordBuffer buffer);
  virtual void CalculateFields(TRecordBuffer buffer);
  // ---- Event dispatchers ----
  virtual void DoBeforeOpen();
  virtual void DoAfterOpen();
  virtual void DoBeforeClose();
  virtual void DoAfterClose();
  virtual void DoBeforeInsert();
  virtual void DoAfterInsert();
  virtual void DoBeforeEdit();
  virtual void DoAfterEdit();
  virtual void DoBeforePost();
  virtual void DoAfterPost();
  virtual void DoBeforeCancel();
  virtual void DoAfterCancel();
  virtual void DoBeforeDelete();
  virtual void DoAfterDelete();
  virtual void DoBeforeScroll();
  virtual void DoAfterScroll();
  virtual void DoOnCalcFields();
  virtual void DoOnNewRecord();

  // ---- Helpers the descendants call ----
  // Inline: every field read asks for it.
  TRecordBuffer ActiveBuffer() const {
    return buffers_.empty() ? nullptr : buffers_[activeRecord_];
  }
  TRecordBuffer TempBuffer() const;
  TRecordBuffer CalcBuffer() const { return calcBuffer_; }
  void SetState(TDataSetState value);
  // Enters a state without telling anyone; returns the previous one.
  TDataSetState SetTempState(TDataSetState value);
  void RestoreState(TDataSetState value);
  // SetTempState for the guard's lifetime; the previous state (and its
  // modified flag) comes back on every exit.
  class TTempState {
   public:
    TTempState(TDataSet& dataSet, TDataSetState state)
        : dataSet_(dataSet), saved_(dataSet.SetTempState(state)) {}
    ~TTempState() { dataSet_.RestoreState(saved_); }
    TTempState(const TTempState&) = delete;
    TTempState& operator=(const TTempState&) = delete;

   private:
    TDataSet& dataSet_;
    TDataSetState saved_;
  };
  void SetModified(bool value) { modified_ = value; }
  void SetBookmarkSize(int value) { bookmarkSize_ = value; }
  // Rebuilds the pool of record buffers with `value` entries (0 frees them).
  void SetBufListSize(int value);
  // Places the descendant's cursor on the active row.
  void UpdateCursorPos();
  // Marks the cursor as no longer on any buffered row.
  void CursorPosChanged() { currentRecord_ = -1; }
  void ClearBuffers();
  void SetFound(bool value) { found_ = value; }
  void CheckCanModify();
  // Frees field buffers (BLOBs being written) after post or cancel.
  void FreeFieldBuffers();
  void SetDefaultFields(bool value) { defaultFields_ = value; }

 private:
  friend class TDataLink;
  friend class TDataSource;
  friend class TField;
  friend class TFields;

  // Opening and closing.
  void OpenNow();
  void CloseNow();
  // Window management.
  void SetBufferCount(int value);
  void UpdateBufferCount();
  void SetCurrentRecord(int index);
  bool GetNextRecord();
  bool GetPriorRecord();
  int GetNextRecords();
  int GetPriorRecords();
  void ActivateBuffers();
  void MoveBuffer(int curIndex, int newIndex);
  bool BookmarkAvailable();
  // Editing.
  void BeginInsertAppend();
  void EndInsertAppend();
  template <class Operation>
  void CheckOperation(Operation operation, const TDataSetErrorEvent& errorEvent);
  void InsertOrAppendRecord(const std::vector<Variant>& values, bool append);
  // Links.
  void AddDataSource(TDataSource* dataSource);
  void RemoveDataSource(TDataSource* dataSource);
  void AdjustFirstRecords(int delta);

  TDataSetState state_ = dsInactive;
  bool modified_ = false;
  bool bof_ = true;
  bool eof_ = true;
  bool found_ = false;
  bool streamedActive_ = false;
  bool defaultFields_ = false;
  bool autoCalcFields_ = true;
  bool internalOpenComplete_ = false;
  int calcFieldsSize_ = 0;
  int bookmarkSize_ = 0;
  int disableCount_ = 0;
  TDataSetState disableState_ = dsInactive;
  TDataEvent enableEvent_ = deDataSetChange;
  std::vector<bool> savedModified_;

  std::vector<TRecordBuffer> buffers_;
  int bufferCount_ = 0;
  int recordCount_ = 0;
  int activeRecord_ = 0;
  int currentRecord_ = -1;
  TRecordBuffer calcBuffer_ = nullptr;

  std::unique_ptr<TFields> fields_;
  std::unique_ptr<TFieldDefs> fieldDefs_;
  std::vector<TDataSource*> dataSources_;
  const TFormatSettings* formatSettings_;
  const TDateTextHook* dateTextHook_ = nullptr;

  std::string filterText_;
  bool filtered_ = false;
  TFilterOptions filterOptions_;
  TFilterRecordEvent onFilterRecord_;
};

}  // namespace norvik
