#include "engine/query/dataset/record_reader.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace norvik {

TRecordReader::TRecordReader(TTesselDataSet& DataSet, const std::vector<TField*>& Fields) : dataSet_(DataSet) {
  columns_.reserve(Fields.size());
  for (TField* field : Fields) {
    TColumn column;
    column.Field = field;
    if (field != nullptr) {
      column.Text = dynamic_cast<const TStringField*>(field);
      column.Number = dynamic_cast<const TFloatField*>(field);
      column.Date = dynamic_cast<const TDateTimeField*>(field);
      // Stored fields of this dataset are read from its record.
      if (field->DataSet() == &DataSet && field->FieldKind() == fkData && field->FieldNo() > 0 && !field->IsBlob()) {
        column.FieldNo = field->FieldNo();
      }
    }
    columns_.push_back(column);
  }
}

void TRecordReader::Begin() {
  record_ = dataSet_.BrowseRecord();
  fields_ = record_ != nullptr ? &dataSet_.Handle()->Fields() : nullptr;
  if (fields_ == nullptr || fields_ == widthsOf_) return;
  // The widths of the fields' stored values, taken once a field list.
  widthsOf_ = fields_;
  for (TColumn& column : columns_) {
    if (column.Field == nullptr || column.FieldNo <= 0) continue;
    if (static_cast<std::size_t>(column.FieldNo) > fields_->Fields().size()) {
      column.FieldNo = 0;
      continue;
    }
    column.Width = fields_->Fields()[static_cast<std::size_t>(column.FieldNo - 1)].PhysicalSize;
    column.Held = std::min(column.Width, static_cast<std::size_t>(column.Field->DataSize()));
  }
}

// Each read takes the field's stored width into room of the widest field,
// of which the native form holds what GetFieldData would give it (Held).

bool TRecordReader::Text(std::size_t At, std::string& Value) const {
  const TColumn& column = columns_[At];
  if (column.Text == nullptr) {
    Value.clear();
    return false;
  }
  if (!Direct(column)) return column.Text->GetValue(Value);
  std::array<std::uint8_t, kMaxFieldValueSize + 8> bytes;
  if (!Read(column, bytes.data())) {
    Value.clear();
    return false;
  }
  Value.assign(column.Text->TextOfData(reinterpret_cast<const char*>(bytes.data()), column.Held));
  return true;
}

bool TRecordReader::Number(std::size_t At, double& Value) const {
  const TColumn& column = columns_[At];
  Value = 0;
  if (column.Number == nullptr) return false;
  if (!Direct(column)) return column.Number->GetValue(Value);
  std::array<std::uint8_t, kMaxFieldValueSize + 8> bytes;
  if (!Read(column, bytes.data())) return false;
  std::memcpy(&Value, bytes.data(), column.Held);
  return true;
}

bool TRecordReader::Date(std::size_t At, TDateTime& Value) const {
  const TColumn& column = columns_[At];
  Value = 0;
  if (column.Date == nullptr) return false;
  if (!Direct(column)) return column.Date->GetValue(Value);
  std::array<std::uint8_t, kMaxFieldValueSize + 8> bytes;
  if (!Read(column, bytes.data())) return false;
  std::uint8_t native[8] = {};
  std::memcpy(native, bytes.data(), std::min(column.Held, sizeof native));
  Value = column.Date->ValueOfData(native);
  return true;
}

}  // namespace norvik
