// Editing in TDataSet: insert, append, edit, post, cancel and delete with
// their events, error events and the check-browse-mode protocol.

#include "platform/data/data_link.h"
#include "platform/data/dataset.h"
#include "platform/data/db_messages.h"

namespace norvik {

namespace {

// Runs the operation, each time after place, until it succeeds or the error
// event fails (the default) or aborts it.
template <class Place, class Operation>
void RunChecked(TDataSet* dataSet, Place place, Operation operation,
                const TDataSetErrorEvent& errorEvent) {
  // A successful pass returns and daRetry comes round again, so a handler that keeps answering
  // daRetry keeps the loop running. Errors other than EDatabaseError pass straight through without
  // reaching the event.
  for (;;) {
    try {
      place();
      operation();
      return;
    } catch (EDatabaseError& e) {
      TDataAction action = daFail;
      if (errorEvent) errorEvent(dataSet, e, action);
      if (action == daFail) throw;
      if (action == daAbort) throw EAbort();
      // daRetry: run the operation again.
    }
  }
}

}  // namespace

template <class Operation>
void TDataSet::CheckOperation(Operation operation, const TDataSetErrorEvent& errorEvent) {
  RunChecked(this, [this] { UpdateCursorPos(); }, operation, errorEvent);
}

// Settles pending work before the current row changes. The links write first and modified_ is read
// afterwards, so a value still waiting in a control counts as a change.
void TDataSet::CheckBrowseMode() {
  CheckActive();
  DataEvent(deCheckBrowseMode, 0);
  switch (state_) {
    case dsEdit:
    case dsInsert:
      UpdateRecord();
      if (modified_) {
        Post();
      } else {
        Cancel();
      }
      break;
    case dsSetKey:
      Post();
      break;
    default:
      break;
  }
}

void TDataSet::UpdateRecord() {
  if (!dsWriteModes.Contains(state_)) DatabaseError(SNotEditing, this);
  DataEvent(deUpdateRecord, 0);
}

void TDataSet::InitRecord(TRecordBuffer buffer) {
  InternalInitRecord(buffer);
  ClearCalcFields(buffer);
  // Insert and Append overwrite this flag when the row has no neighbour to stand on: bfBOF in an
  // empty dataset, bfEOF for an appended row. SetCurrentRecord later uses the flag to place the
  // cursor.
  SetBookmarkFlag(buffer, bfInserted);
}

void TDataSet::BeginInsertAppend() {
  // A pending edit is posted or cancelled first. If that raises, the window has not been touched
  // yet.
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeInsert();
  DoBeforeScroll();
}

void TDataSet::EndInsertAppend() {
  SetState(dsInsert);
  try {
    DoOnNewRecord();
  } catch (...) {
    // The handler's error abandons the new row: the cursor goes where the row's flag or bookmark
    // points, and Resync rebuilds the window from there without the row.
    UpdateCursorPos();
    FreeFieldBuffers();
    SetState(dsBrowse);
    Resync({});
    throw;
  }
  // Values assigned by OnNewRecord do not count as changes, so CheckBrowseMode cancels a new row
  // nobody has touched instead of posting it.
  modified_ = false;
  DataEvent(deDataSetChange, 0);
  DoAfterInsert();
  DoAfterScroll();
}

void TDataSet::Insert() {
  BeginInsertAppend();
  // Taken before the buffers move, because afterwards ActiveBuffer is the new row.
  TBookmark oldCurrent = GetBookmark();
  // The spare buffer slides in at the active index. With rows A B C, spare x and active index 1,
  // the order becomes A x B C. If the window was already full, C is now the spare and recordCount_
  // stays as it is.
  MoveBuffer(recordCount_, activeRecord_);
  TRecordBuffer buffer = ActiveBuffer();
  InitRecord(buffer);
  if (recordCount_ == 0) {
    SetBookmarkFlag(buffer, bfBOF);
  } else if (!oldCurrent.empty()) {
    // The new row goes before the row that was current.
    SetBookmarkData(buffer, oldCurrent.data());
  }
  if (recordCount_ < bufferCount_) ++recordCount_;
  InternalInsert();
  EndInsertAppend();
}

void TDataSet::Append() {
  BeginInsertAppend();
  // The window is rebuilt from the end: the new row starts alone at index 0, and each earlier row
  // read by GetPriorRecords pushes it down. With four buffers and enough records it ends at index
  // 3.
  ClearBuffers();
  TRecordBuffer buffer = buffers_[0];
  InitRecord(buffer);
  SetBookmarkFlag(buffer, bfEOF);
  recordCount_ = 1;
  bof_ = false;
  GetPriorRecords();
  InternalInsert();
  EndInsertAppend();
}

void TDataSet::Edit() {
  if (state_ == dsEdit || state_ == dsInsert) return;
  if (recordCount_ == 0) {
    Insert();
    return;
  }
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeEdit();
  // The state changes only after InternalEdit succeeds, so a failure leaves the dataset browsing.
  CheckOperation([this] { InternalEdit(); }, OnEditError);
  GetCalcFields(ActiveBuffer());
  SetState(dsEdit);
  DataEvent(deRecordChange, 0);
  DoAfterEdit();
}

void TDataSet::Post() {
  UpdateRecord();
  // In key-edit state this base method only collects the links' values. Leaving that state is up
  // to an override.
  if (state_ != dsEdit && state_ != dsInsert) return;
  DataEvent(deCheckBrowseMode, 0);
  DoBeforePost();
  const auto post = [this] {
    // Checked inside the operation, so a missing value also reaches OnPostError and is checked
    // again on retry.
    CheckRequiredFields();
    InternalPost();
  };
  if (state_ == dsInsert && GetBookmarkFlag(ActiveBuffer()) == bfEOF) {
    // An appended row goes to the end wherever the cursor stands, as
    // AppendRecord adds one, so the cursor is not moved to the end first. The
    // post moves it: it stands on no buffered row until the Resync below.
    RunChecked(this, [this] { CursorPosChanged(); }, post, OnPostError);
  } else {
    CheckOperation(post, OnPostError);
  }
  // Reached only after success. A failed post keeps the state and the row's buffer, so the user
  // can correct the values and post again.
  FreeFieldBuffers();
  SetState(dsBrowse);
  Resync({});
  DoAfterPost();
}

void TDataSet::Cancel() {
  if (state_ != dsEdit && state_ != dsInsert) return;
  DataEvent(deCheckBrowseMode, 0);
  DoBeforeCancel();
  // Remembered now because SetState below changes state_. Dropping an inserted row makes another
  // row current, which is why only that case scrolls.
  bool scrollEvents = state_ == dsInsert;
  if (scrollEvents) DoBeforeScroll();
  UpdateCursorPos();
  InternalCancel();
  FreeFieldBuffers();
  SetState(dsBrowse);
  Resync({});
  DoAfterCancel();
  if (scrollEvents) DoAfterScroll();
}

void TDataSet::Delete() {
  CheckActive();
  if (state_ == dsInsert || state_ == dsSetKey) {
    Cancel();
    return;
  }
  if (recordCount_ == 0) DatabaseError(SDataSetEmpty, this);
  DataEvent(deCheckBrowseMode, 0);
  DoBeforeDelete();
  DoBeforeScroll();
  // An edit in progress on the row is not posted first; it goes with the row.
  CheckOperation([this] { InternalDelete(); }, OnDeleteError);
  FreeFieldBuffers();
  SetState(dsBrowse);
  Resync({});
  DoAfterDelete();
  DoAfterScroll();
}

void TDataSet::SetFields(const std::vector<Variant>& values) {
  if (!dsWriteModes.Contains(state_)) DatabaseError(SNotEditing, this);
  // Surplus values are ignored, and fields beyond the last value keep what they hold.
  int count = std::min(static_cast<int>(values.size()), fields_->Count());
  for (int i = 0; i < count; ++i) {
    if (!values[i].IsEmpty()) fields_->Fields(i)->SetAsVariant(values[i]);
  }
}

void TDataSet::ClearFields() {
  if (!dsWriteModes.Contains(state_)) DatabaseError(SNotEditing, this);
  DataEvent(deCheckBrowseMode, 0);
  FreeFieldBuffers();
  // InternalInitRecord rather than InitRecord: the latter would also reset the bookmark flag, by
  // which Post recognises an appended row.
  InternalInitRecord(ActiveBuffer());
  if (state_ != dsSetKey) GetCalcFields(ActiveBuffer());
  DataEvent(deRecordChange, 0);
}

void TDataSet::AppendRecord(const std::vector<Variant>& values) {
  InsertOrAppendRecord(values, true);
}

void TDataSet::InsertRecord(const std::vector<Variant>& values) {
  InsertOrAppendRecord(values, false);
}

void TDataSet::InsertOrAppendRecord(const std::vector<Variant>& values, bool append) {
  BeginInsertAppend();
  // Must come before the buffers move, while the active index still names the old current row.
  if (!append) UpdateCursorPos();
  TDisabledControls disabled(*this);
  // Borrows the spare buffer without raising recordCount_, so the opposite move in the outer
  // handler restores the window exactly.
  MoveBuffer(recordCount_, activeRecord_);
  try {
    TRecordBuffer buffer = ActiveBuffer();
    InitRecord(buffer);
    state_ = dsInsert;
    try {
      DoOnNewRecord();
      DoAfterInsert();
      SetFields(values);
      DoBeforePost();
      CheckRequiredFields();
      // Called directly, not through CheckOperation, so an error here goes to the caller without
      // raising OnPostError.
      InternalAddRecord(buffer, append);
    } catch (...) {
      FreeFieldBuffers();
      state_ = dsBrowse;
      modified_ = false;
      throw;
    }
    FreeFieldBuffers();
    state_ = dsBrowse;
    modified_ = false;
  } catch (...) {
    MoveBuffer(activeRecord_, recordCount_);
    throw;
  }
  Resync({});
  DoAfterPost();
}

}  // namespace norvik
