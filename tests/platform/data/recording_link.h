#pragma once

// A data link that writes down every notice it hears, and a grid-like reader
// of the rows in a link's window.

#include <string>
#include <vector>

#include "platform/data/data_link.h"
#include "platform/data/dataset.h"

namespace norvik::test {

class RecordingLink : public TDataLink {
 public:
  void Note(std::string text) {
    log.push_back(std::move(text));
    if (order != nullptr) order->push_back(tag);
  }

  std::vector<std::string> log;
  // When set, UpdateData writes it into this field (as an edit control would).
  TField* editField = nullptr;
  std::string pendingText;
  // When set, every notice also appends `tag` here (to see the order across links).
  std::vector<std::string>* order = nullptr;
  std::string tag;

 protected:
  void ActiveChanged() override { Note(Active() ? "ActiveChanged(on)" : "ActiveChanged(off)"); }
  void CheckBrowseMode() override { Note("CheckBrowseMode"); }
  void DataSetChanged() override { Note("DataSetChanged"); }
  void DataSetScrolled(int distance) override {
    Note("DataSetScrolled(" + std::to_string(distance) + ")");
  }
  void EditingChanged() override { Note(Editing() ? "EditingChanged(on)" : "EditingChanged(off)"); }
  void FocusControl(TFieldRef field) override {
    Note("FocusControl(" + (*field)->FieldName() + ")");
  }
  void LayoutChanged() override { Note("LayoutChanged"); }
  void RecordChanged(TField* field) override {
    Note("RecordChanged(" + (field != nullptr ? field->FieldName() : std::string()) + ")");
  }
  void UpdateData() override {
    Note("UpdateData");
    if (editField != nullptr && !pendingText.empty()) editField->SetAsString(pendingText);
  }
};

// The IDs of the rows in a link's window, as a grid paints them.
inline std::vector<int> WindowIds(TDataLink& link, const char* field = "ID") {
  std::vector<int> ids;
  int active = link.ActiveRecord();
  for (int i = 0; i < link.RecordCount(); ++i) {
    link.SetActiveRecord(i);
    ids.push_back(link.DataSet()->FieldByName(field)->AsInteger());
  }
  link.SetActiveRecord(active);
  return ids;
}

}  // namespace norvik::test
