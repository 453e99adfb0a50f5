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
// of which the native form holds what GetFieldData would give it (Held);
// Convert turns those bytes into the value. A field read other than straight
// from the record goes through the field's own class.
template <class TFieldClass, class TValue, class TConvert>
bool TRecordReader::ReadAs(const TFieldClass* Field, const TColumn& Column, TValue& Value,
                           TConvert Convert) const {
  if (Field == nullptr) return false;
  if (!Direct(Column)) return Field->GetValue(Value);
  std::array<std::uint8_t, kMaxFieldValueSize + 8> bytes;
  if (!Read(Column, bytes.data())) return false;
  Convert(bytes.data());
  return true;
}

bool TRecordReader::Text(std::size_t At, std::string& Value) const {
  const TColumn& column = columns_[At];
  if (ReadAs(column.Text, column, Value, [&](const std::uint8_t* Bytes) {
        Value.assign(column.Text->TextOfData(reinterpret_cast<const char*>(Bytes), column.Held));
      })) {
    return true;
  }
  Value.clear();
  return false;
}

bool TRecordReader::Number(std::size_t At, double& Value) const {
  const TColumn& column = columns_[At];
  Value = 0;
  return ReadAs(column.Number, column, Value,
                [&](const std::uint8_t* Bytes) { std::memcpy(&Value, Bytes, column.Held); });
}

bool TRecordReader::Date(std::size_t At, TDateTime& Value) const {
  const TColumn& column = columns_[At];
  Value = 0;
  return ReadAs(column.Date, column, Value, [&](const std::uint8_t* Bytes) {
    std::uint8_t native[8] = {};
    std::memcpy(native, Bytes, std::min(column.Held, sizeof native));
    Value = column.Date->ValueOfData(native);
  });
}

}  // namespace norvik
