/*
 * Relays a dataset's events to the links that listen to it. The dataset calls the source's
 * DataEvent; the source refreshes its cached state or passes the event to its links, then fires
 * its own handlers. Each link derives its active and editing flags from the source's state and
 * keeps a window, starting at firstRecord_, over the dataset's record buffers. Attaching a link
 * recounts those buffers before the link activates, because its window is fitted to that count.
 */
#include "platform/data/data_link.h"

#include <algorithm>

#include "platform/data/database_error.h"
#include "platform/data/dataset.h"
#include "platform/data/db_messages.h"
#include "platform/data/saved_value.h"

namespace norvik {

// ---- TDataSource -------------------------------------------------------------------------

TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner) {}

TDataSource::~TDataSource() {
  // Marking destruction first keeps SetState from firing OnStateChange and OnDataChange during
  // teardown; the links still hear that the source went inactive.
  Destroying();
  SetDataSet(nullptr);
  while (!dataLinks_.empty()) RemoveDataLink(dataLinks_.back());
}

// Walks from a dataset to its master source and on to that source's dataset. If detail D takes its
// master from this source, D leads back here at once, and attaching D would close a loop. A chain
// that ends in null is not linked.
bool TDataSource::IsLinkedTo(TDataSet* dataSet) const {
  while (dataSet != nullptr) {
    TDataSource* source = dataSet->GetDataSource();
    if (source == nullptr) break;
    if (source == this) return true;
    dataSet = source->DataSet();
  }
  return false;
}

void TDataSource::SetDataSet(TDataSet* value) {
  if (value == dataSet_) return;
  // Checked before the old dataset is let go, so a refused assignment leaves the source as it was.
  // dataSet_ itself is written by AddDataSource and RemoveDataSource.
  if (IsLinkedTo(value)) DatabaseError(SCircularDataLink, this);
  if (dataSet_ != nullptr) {
    RemoveFreeNotification(dataSet_);
    dataSet_->RemoveDataSource(this);
  }
  if (value != nullptr) {
    value->AddDataSource(this);
    FreeNotification(value);
  }
}

void TDataSource::SetEnabled(bool value) {
  enabled_ = value;
  UpdateState();
}

void TDataSource::Edit() {
  if (autoEdit_ && state_ == dsBrowse) dataSet_->Edit();
}

void TDataSource::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == dataSet_) SetDataSet(nullptr);
}

void TDataSource::UpdateState() {
  SetState(enabled_ && dataSet_ != nullptr ? dataSet_->State() : dsInactive);
}

void TDataSource::SetState(TDataSetState value) {
  if (state_ == value) return;
  TDataSetState prior = state_;
  state_ = value;
  // state_ already holds the new value here, so links that read State() during the notice see it;
  // the old state travels as info.
  NotifyDataLinks(deUpdateState, prior);
  if (ComponentState().Contains(csDestroying)) return;
  if (OnStateChange) OnStateChange(this);
  if (prior == dsInactive && OnDataChange) OnDataChange(this, nullptr);
}

void TDataSource::NotifyDataLinks(TDataEvent event, std::intptr_t info) {
  // Details (non-visual links) hear first, then the controls; each group from
  // the last link added to the first.
  for (bool visual : {false, true}) {
    // A handler may attach or detach links, so the walk uses a copy. It is taken again for the
    // second group, so a control attached while the first group was told still hears the event.
    std::vector<TDataLink*> links = dataLinks_;
    for (auto it = links.rbegin(); it != links.rend(); ++it) {
      TDataLink* link = *it;
      if (link->visualControl_ == visual &&
          std::find(dataLinks_.begin(), dataLinks_.end(), link) != dataLinks_.end()) {
        link->DataEvent(event, info);
      }
    }
  }
}

void TDataSource::DataEvent(TDataEvent event, std::intptr_t info) {
  if (event == deUpdateState) {
    UpdateState();
    return;
  }
  if (state_ == dsInactive) return;
  NotifyDataLinks(event, info);
  switch (event) {
    case deFieldChange:
      if (OnDataChange) OnDataChange(this, reinterpret_cast<TField*>(info));
      break;
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
      if (OnDataChange) OnDataChange(this, nullptr);
      break;
    case deUpdateRecord:
      if (OnUpdateData) OnUpdateData(this);
      break;
    default:
      break;
  }
}

void TDataSource::AddDataLink(TDataLink* link) {
  dataLinks_.push_back(link);
  link->dataSource_ = this;
  if (dataSet_ != nullptr) dataSet_->UpdateBufferCount();
  link->UpdateState();
}

void TDataSource::RemoveDataLink(TDataLink* link) {
  // Clearing the back pointer first makes UpdateState see no source and switch the link off. The
  // link must be in the list: erasing the end iterator is undefined.
  link->dataSource_ = nullptr;
  dataLinks_.erase(std::find(dataLinks_.begin(), dataLinks_.end(), link));
  link->UpdateState();
  if (dataSet_ != nullptr) dataSet_->UpdateBufferCount();
}

// ---- TDataLink ---------------------------------------------------------------------------

TDataLink::TDataLink() = default;

TDataLink::~TDataLink() {
  // The overrides are gone: the link only detaches itself.
  if (dataSource_ != nullptr) {
    TDataSource* source = dataSource_;
    dataSource_ = nullptr;
    active_ = false;
    editing_ = false;
    source->dataLinks_.erase(std::find(source->dataLinks_.begin(), source->dataLinks_.end(), this));
    if (source->dataSet_ != nullptr) source->dataSet_->UpdateBufferCount();
  }
}

TDataSet* TDataLink::DataSet() const {
  return dataSource_ != nullptr ? dataSource_->DataSet() : nullptr;
}

void TDataLink::SetDataSource(TDataSource* value) {
  if (value == dataSource_) return;
  if (dataSourceFixed_) DatabaseError(SDataSourceChange);
  if (dataSource_ != nullptr) dataSource_->RemoveDataLink(this);
  if (value != nullptr) value->AddDataLink(this);
}

void TDataLink::SetReadOnly(bool value) {
  if (readOnly_ == value) return;
  readOnly_ = value;
  UpdateState();
}

void TDataLink::SetBufferCount(int value) {
  if (bufferCount_ == value) return;
  bufferCount_ = value;
  if (active_) {
    // Fitted twice: first to the new size within the present buffers, then again because the
    // dataset may have changed its buffer count in between.
    UpdateRange();
    DataSet()->UpdateBufferCount();
    UpdateRange();
  }
}

int TDataLink::ActiveRecord() const {
  if (dataSource_->State() == dsSetKey) return 0;
  // With activeRecord_ 7 and firstRecord_ 5 the link's row is 2. A source with a dataset is
  // required.
  return DataSet()->activeRecord_ - firstRecord_;
}

void TDataLink::SetActiveRecord(int value) {
  if (dataSource_->State() != dsSetKey) DataSet()->activeRecord_ = value + firstRecord_;
}

int TDataLink::RecordCount() const {
  if (dataSource_->State() == dsSetKey) return 1;
  return std::min(DataSet()->recordCount_, bufferCount_);
}

bool TDataLink::Edit() {
  if (!readOnly_ && dataSource_ != nullptr) dataSource_->Edit();
  return editing_;
}

void TDataLink::UpdateRecord() {
  // While updating_ is set, DataEvent holds back RecordChanged, so field changes the link causes
  // by writing its value do not come back to it.
  TSavedValue<bool> updating(updating_, true);
  UpdateData();
}

void TDataLink::DataSetChanged() {
  // DataSetScrolled and LayoutChanged fall back to DataSetChanged, so a link that overrides only
  // RecordChanged hears all three, with a null field.
  RecordChanged(nullptr);
}

void TDataLink::DataSetScrolled(int) {
  DataSetChanged();
}

void TDataLink::LayoutChanged() {
  DataSetChanged();
}

void TDataLink::UpdateState() {
  SetActive(dataSource_ != nullptr && dataSource_->State() != dsInactive);
  SetEditing(dataSource_ != nullptr && dsEditModes.Contains(dataSource_->State()) && !readOnly_);
}

void TDataLink::SetActive(bool value) {
  if (active_ == value) return;
  active_ = value;
  if (value) {
    UpdateRange();
  } else {
    // No UpdateRange here: the dataset may already be gone.
    firstRecord_ = 0;
  }
  ActiveChanged();
}

void TDataLink::SetEditing(bool value) {
  if (editing_ == value) return;
  editing_ = value;
  EditingChanged();
}

void TDataLink::UpdateRange() {
  TDataSet* dataSet = DataSet();
  // Limits between which the window still shows the active row. With 5 link rows, 10 buffers and
  // active row 7, the start must lie in 3 to 5: a start of 0 becomes 3, one of 6 becomes 5.
  int minFirst = std::max(0, dataSet->activeRecord_ - bufferCount_ + 1);
  int maxFirst = std::max(0, dataSet->bufferCount_ - bufferCount_);
  maxFirst = std::min(maxFirst, dataSet->activeRecord_);
  if (firstRecord_ < minFirst) firstRecord_ = minFirst;
  if (firstRecord_ > maxFirst) firstRecord_ = maxFirst;
  if (firstRecord_ != 0 && dataSet->activeRecord_ < firstRecord_) firstRecord_ = 0;
}

void TDataLink::DataEvent(TDataEvent event, std::intptr_t info) {
  if (event == deUpdateState) {
    UpdateState();
    return;
  }
  if (!active_) return;
  switch (event) {
    case deFieldChange:
    case deRecordChange:
      if (!updating_) RecordChanged(reinterpret_cast<TField*>(info));
      break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange: {
      // Keep the active row inside the link's window; the distance the window
      // moved is what a grid scrolls by.
      int count = 0;
      if (dataSource_->State() != dsSetKey) {
        int active = DataSet()->activeRecord_;
        // For instance firstRecord_ 2, 5 rows, info 0 and active row 8: last is 6, count is 2 and
        // the window then starts at 4. An active row already in view gives count 0.
        int first = firstRecord_ + static_cast<int>(info);
        int last = first + bufferCount_ - 1;
        if (active > last) {
          count = active - last;
        } else if (active < first) {
          count = active - first;
        }
        firstRecord_ = first + count;
      }
      if (event == deDataSetChange) {
        DataSetChanged();
      } else if (event == deDataSetScroll) {
        DataSetScrolled(count);
      } else {
        LayoutChanged();
      }
      break;
    }
    case deUpdateRecord:
      UpdateRecord();
      break;
    case deCheckBrowseMode:
      CheckBrowseMode();
      break;
    case deFocusControl:
      FocusControl(reinterpret_cast<TFieldRef>(info));
      break;
    default:
      break;
  }
}

}  // namespace norvik
