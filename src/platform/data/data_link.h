#pragma once

// TDataSource connects data-aware controls to a dataset; TDataLink is what a
// control (or a detail dataset) holds to hear the dataset's data events:
// activation, dataset change, scroll with its distance, layout change, record
// and field change, writing pending values, editing on and off, the
// check-browse-mode notice and focus requests.

#include <functional>
#include <vector>

#include "platform/data/component.h"
#include "platform/data/db_types.h"

namespace norvik {

class TDataLink;
class TDataSource;

using TDataSourceNotifyEvent = std::function<void(TDataSource* Sender)>;
using TDataChangeEvent = std::function<void(TDataSource* Sender, TField* Field)>;

class TDataSource : public TComponent {
 public:
  explicit TDataSource(TComponent* AOwner);
  ~TDataSource() override;

  TDataSet* DataSet() const { return dataSet_; }
  // Raises "Circular datalinks are not allowed" when the dataset follows this source.
  void SetDataSet(TDataSet* value);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  bool AutoEdit() const { return autoEdit_; }
  void SetAutoEdit(bool value) { autoEdit_ = value; }
  // The dataset's state while enabled, else inactive.
  TDataSetState State() const { return state_; }
  // Puts the dataset in edit mode when AutoEdit is on and it is browsing.
  void Edit();
  // Whether dataSet, following its own data sources, leads back to this source.
  bool IsLinkedTo(TDataSet* dataSet) const;

  TDataSourceNotifyEvent OnStateChange;
  TDataChangeEvent OnDataChange;
  TDataSourceNotifyEvent OnUpdateData;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TDataSet;
  friend class TDataLink;

  void DataEvent(TDataEvent event, std::intptr_t info);
  void NotifyDataLinks(TDataEvent event, std::intptr_t info);
  void UpdateState();
  void SetState(TDataSetState value);
  void AddDataLink(TDataLink* link);
  void RemoveDataLink(TDataLink* link);

  TDataSet* dataSet_ = nullptr;
  bool enabled_ = true;
  bool autoEdit_ = true;
  TDataSetState state_ = dsInactive;
  std::vector<TDataLink*> dataLinks_;
};

class TDataLink {
 public:
  TDataLink();
  virtual ~TDataLink();
  TDataLink(const TDataLink&) = delete;
  TDataLink& operator=(const TDataLink&) = delete;

  TDataSource* DataSource() const { return dataSource_; }
  // Raises "DataSource cannot be changed" when the source is fixed.
  void SetDataSource(TDataSource* value);
  bool DataSourceFixed() const { return dataSourceFixed_; }
  void SetDataSourceFixed(bool value) { dataSourceFixed_ = value; }
  TDataSet* DataSet() const;
  // Active while the source's dataset is open and the source enabled.
  bool Active() const { return active_; }
  // Editing while the source's state is edit, insert or key edit.
  bool Editing() const { return editing_; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value);
  // A grid's rows: the link's window over the dataset's record buffers.
  int BufferCount() const { return bufferCount_; }
  void SetBufferCount(int value);
  // The current row within the link's window (0 in the key-edit state).
  int ActiveRecord() const;
  void SetActiveRecord(int value);
  // Rows of the window that hold records.
  int RecordCount() const;
  // Puts the dataset in edit mode through the source (AutoEdit); returns Editing.
  bool Edit();
  // Asks the link to write its pending value (UpdateData) unless it is already doing so.
  void UpdateRecord();
  // Controls say true for the order of notices: non-visual links hear first.
  bool VisualControl() const { return visualControl_; }
  void SetVisualControl(bool value) { visualControl_ = value; }

 protected:
  virtual void ActiveChanged() {}
  virtual void CheckBrowseMode() {}
  virtual void DataSetChanged();
  virtual void DataSetScrolled(int distance);
  virtual void EditingChanged() {}
  virtual void FocusControl(TFieldRef field) {}
  virtual void LayoutChanged();
  virtual void RecordChanged(TField* field) {}
  virtual void UpdateData() {}

 private:
  friend class TDataSource;
  friend class TDataSet;

  void DataEvent(TDataEvent event, std::intptr_t info);
  void UpdateState();
  void SetActive(bool value);
  void SetEditing(bool value);
  void UpdateRange();

  TDataSource* dataSource_ = nullptr;
  bool dataSourceFixed_ = false;
  bool active_ = false;
  bool editing_ = false;
  bool readOnly_ = false;
  bool updating_ = false;
  bool visualControl_ = false;
  int bufferCount_ = 1;
  int firstRecord_ = 0;
};

}  // namespace norvik
