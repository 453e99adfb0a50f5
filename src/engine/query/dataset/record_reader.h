#pragma once

// TRecordReader: chosen fields of a dataset's current record read together,
// each typed as its field class gives it. A reader of many records (a load
// of a payment's lines or a party's open documents) takes each record once
// (Begin) and reads its fields straight from it: one state check a record
// instead of one a field, and no call through the field's class and the
// dataset per value. Where the dataset is not browsing (or has no row), and
// for fields that are not stored ones (calculated, lookup, BLOB), each read
// goes through the field's own class, as a read of the field would. A
// reader serves one opening of the dataset: after a close and an open its
// fields may be other objects, and a new reader is made.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/query/dataset/tessel_dataset.h"
#include "platform/data/fields.h"

namespace norvik {

class TRecordReader {
 public:
  // Fields of DataSet; a null entry reads as blank.
  TRecordReader(TTesselDataSet& DataSet, const std::vector<TField*>& Fields);

  // Takes the record reads see now; called again for each record.
  void Begin();

  TField* Field(std::size_t At) const { return columns_[At].Field; }
  // The value of a string, float (or currency) or date-time field at At, as
  // its GetValue gives it: false (and the value cleared) when it is null.
  bool Text(std::size_t At, std::string& Value) const;
  bool Number(std::size_t At, double& Value) const;
  bool Date(std::size_t At, TDateTime& Value) const;

 private:
  struct TColumn {
    TField* Field = nullptr;
    const TStringField* Text = nullptr;
    const TFloatField* Number = nullptr;
    const TDateTimeField* Date = nullptr;
    int FieldNo = 0;  // 0: read through the field's class
    // Of the cursor's field list the widths were taken from: the bytes of
    // the field's stored value, and how many of them its native form takes.
    std::size_t Width = 0;
    std::size_t Held = 0;
  };
  bool Direct(const TColumn& Column) const { return record_ != nullptr && Column.FieldNo > 0; }
  template <class TFieldClass, class TValue, class TConvert>
  bool ReadAs(const TFieldClass* Field, const TColumn& Column, TValue& Value, TConvert Convert) const;
  // The field's stored value into Out (room of the widest field); false when null.
  bool Read(const TColumn& Column, std::uint8_t* Out) const {
    bool isNull = true;
    fields_->GetField(Column.FieldNo, record_, isNull, Out);
    return !isNull;
  }

  TTesselDataSet& dataSet_;
  std::vector<TColumn> columns_;
  const std::uint8_t* record_ = nullptr;
  const TRecordFields* fields_ = nullptr;
  const TRecordFields* widthsOf_ = nullptr;  // the list the columns' widths are of
};

}  // namespace norvik
