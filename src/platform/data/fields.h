#pragma once

// The field classes per data type. Native forms in record buffers:
//   string      Size bytes of text and a terminating zero
//   smallint    int16; integer, autoinc int32; word uint16
//   boolean     int16, 0 or 1
//   float, currency  double
//   BCD         the dataset's BCD form (TDataSet::BCDToCurr / CurrToBCD), 34 bytes
//   date        int32 days of the time stamp (1 January 0001 is day 1)
//   time        int32 milliseconds since midnight
//   datetime    double milliseconds of the time stamp
//   bytes       Size bytes; varbytes a uint16 length and Size bytes
//   BLOBs       no native value: read and written through CreateBlobStream

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/core/streams.h"
#include "platform/data/field.h"

namespace norvik {

class TDateTextHook;

// Makes an unbound field of the class for a data type (TBlobField for BLOB
// types without their own class); nullptr for ftUnknown and ftCursor.
TField* CreateFieldOfType(TFieldType type, TComponent* owner);

class TStringField : public TField {
 public:
  explicit TStringField(TComponent* AOwner);
  int DataSize() const override { return Size() + 1; }
  // A longer text is cut at Size bytes, before any character of a multi-byte
  // code page that would not fit whole.
  std::string AsString() const override;
  void SetAsString(std::string_view value) override;
  // Reads "T", "t", "Y" or "y" at the start as true.
  bool AsBoolean() const override;
  void SetAsBoolean(bool value) override;
  int AsInteger() const override;
  void SetAsInteger(int value) override;
  double AsFloat() const override;
  void SetAsFloat(double value) override;
  Currency AsCurrency() const override;
  TDateTime AsDateTime() const override;
  void SetAsDateTime(TDateTime value) override;
  Variant AsVariant() const override;
  bool GetValue(std::string& value) const;
  // The text of the field's native value (GetData's bytes, of which Held
  // are the dataset's), as GetValue gives it.
  std::string_view TextOfData(const char* data, std::size_t held) const {
    return {data, strnlen(data, std::min(held, static_cast<std::size_t>(Size())))};
  }
  // Writes into Data (DataSize() zeroed bytes) the native value a set of
  // the text stores, as SetAsString does.
  void DataOfText(std::string_view value, char* data) const;

 protected:
  void SetVarValue(const Variant& value) override;
  int DefaultWidth() const override { return Size(); }
  std::string_view ClassTypeName() const override { return "String"; }
};

// Numeric fields share display and edit formats.
class TNumericField : public TField {
 public:
  const std::string& DisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(std::string_view value);
  const std::string& EditFormat() const { return editFormat_; }
  void SetEditFormat(std::string_view value);

 protected:
  TNumericField(TComponent* AOwner, TFieldType dataType) : TField(AOwner, dataType) {}
  // The format for display or editing (the display format when no edit format is set).
  const std::string& FormatFor(bool displayText) const;

 private:
  std::string displayFormat_;
  std::string editFormat_;
};

class TIntegerField : public TNumericField {
 public:
  explicit TIntegerField(TComponent* AOwner);
  int DataSize() const override { return 4; }
  // 0 and 0: no limits beyond the type's range.
  int MinValue() const { return minValue_; }
  void SetMinValue(int value) { minValue_ = value; }
  int MaxValue() const { return maxValue_; }
  void SetMaxValue(int value) { maxValue_ = value; }

  std::string AsString() const override;
  // Empty clears; other texts must be integers ("'%s' is not a valid whole number for '%s'").
  void SetAsString(std::string_view value) override;
  int AsInteger() const override;
  // Outside the limits: "%s is not a valid value for field '%s'. The allowed range is %s to %s".
  void SetAsInteger(int value) override;
  double AsFloat() const override;
  void SetAsFloat(double value) override;
  Variant AsVariant() const override;
  bool GetValue(int& value) const;

 protected:
  TIntegerField(TComponent* AOwner, TFieldType dataType, int minRange, int maxRange);
  void GetText(std::string& text, bool displayText) const override;
  void SetVarValue(const Variant& value) override;
  int DefaultWidth() const override { return 11; }
  std::string_view ClassTypeName() const override { return "Integer"; }

 private:
  int minRange_;
  int maxRange_;
  int minValue_ = 0;
  int maxValue_ = 0;
};

class TSmallintField : public TIntegerField {
 public:
  explicit TSmallintField(TComponent* AOwner);
  int DataSize() const override { return 2; }

 protected:
  int DefaultWidth() const override { return 6; }
  std::string_view ClassTypeName() const override { return "Smallint"; }
};

class TWordField : public TIntegerField {
 public:
  explicit TWordField(TComponent* AOwner);
  int DataSize() const override { return 2; }

 protected:
  int DefaultWidth() const override { return 5; }
  std::string_view ClassTypeName() const override { return "Word"; }
};

class TAutoIncField : public TIntegerField {
 public:
  explicit TAutoIncField(TComponent* AOwner);

 protected:
  std::string_view ClassTypeName() const override { return "AutoInc"; }
};

class TFloatField : public TNumericField {
 public:
  explicit TFloatField(TComponent* AOwner);
  int DataSize() const override { return 8; }
  // Shown with the currency format of the format settings.
  bool IsCurrency() const { return currency_; }
  void SetCurrency(bool value) { currency_ = value; }
  // Significant digits of the general format (2..15, default 15).
  int Precision() const { return precision_; }
  void SetPrecision(int value);
  double MinValue() const { return minValue_; }
  void SetMinValue(double value) { minValue_ = value; }
  double MaxValue() const { return maxValue_; }
  void SetMaxValue(double value) { maxValue_ = value; }

  std::string AsString() const override;
  // Empty clears; "'%s' is not a valid number for '%s'".
  void SetAsString(std::string_view value) override;
  int AsInteger() const override;
  void SetAsInteger(int value) override;
  double AsFloat() const override;
  void SetAsFloat(double value) override;
  Variant AsVariant() const override;
  bool GetValue(double& value) const;

 protected:
  TFloatField(TComponent* AOwner, TFieldType dataType);
  void GetText(std::string& text, bool displayText) const override;
  void SetVarValue(const Variant& value) override;
  std::string_view ClassTypeName() const override { return "Float"; }

 private:
  bool currency_ = false;
  int precision_ = 15;
  double minValue_ = 0;
  double maxValue_ = 0;
};

class TCurrencyField : public TFloatField {
 public:
  explicit TCurrencyField(TComponent* AOwner);

 protected:
  std::string_view ClassTypeName() const override { return "Currency"; }
};

class TBCDField : public TNumericField {
 public:
  explicit TBCDField(TComponent* AOwner);
  int DataSize() const override { return 34; }
  bool IsCurrency() const { return currency_; }
  void SetCurrency(bool value) { currency_ = value; }
  // Total digits (the engine's BCD fields have 20); Size is the scale.
  int Precision() const { return precision_; }
  void SetPrecision(int value) { precision_ = value; }
  Currency MinValue() const { return minValue_; }
  void SetMinValue(Currency value) { minValue_ = value; }
  Currency MaxValue() const { return maxValue_; }
  void SetMaxValue(Currency value) { maxValue_ = value; }

  std::string AsString() const override;
  void SetAsString(std::string_view value) override;
  int AsInteger() const override;
  void SetAsInteger(int value) override;
  double AsFloat() const override;
  void SetAsFloat(double value) override;
  Currency AsCurrency() const override;
  void SetAsCurrency(Currency value) override;
  Variant AsVariant() const override;
  bool GetValue(Currency& value) const;

 protected:
  void GetText(std::string& text, bool displayText) const override;
  void SetVarValue(const Variant& value) override;
  std::string_view ClassTypeName() const override { return "BCD"; }

 private:
  bool currency_ = false;
  int precision_ = 0;
  Currency minValue_;
  Currency maxValue_;
};

class TBooleanField : public TField {
 public:
  explicit TBooleanField(TComponent* AOwner);
  int DataSize() const override { return 2; }
  // "True;False" style texts for true and false.
  const std::string& DisplayValues() const { return displayValues_; }
  void SetDisplayValues(std::string_view value);

  bool AsBoolean() const override;
  void SetAsBoolean(bool value) override;
  std::string AsString() const override;
  // Any leading part of the true or false text, ignoring case; empty clears.
  // Else "'%s' is not a valid boolean value for field '%s'".
  void SetAsString(std::string_view value) override;
  Variant AsVariant() const override;
  bool GetValue(bool& value) const;

 protected:
  void SetVarValue(const Variant& value) override;
  int DefaultWidth() const override;
  std::string_view ClassTypeName() const override { return "Boolean"; }

 private:
  std::string displayValues_;
  std::string trueText_ = "True";
  std::string falseText_ = "False";
};

class TDateTimeField : public TField {
 public:
  explicit TDateTimeField(TComponent* AOwner);
  int DataSize() const override { return 8; }
  const std::string& DisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(std::string_view value);

  TDateTime AsDateTime() const override;
  // A value outside years 1..9999 raises "Invalid value for field '%s'".
  void SetAsDateTime(TDateTime value) override;
  double AsFloat() const override;
  void SetAsFloat(double value) override;
  std::string AsString() const override;
  // Empty clears; otherwise read as a date, a time or both by the field's type.
  // A date field of a dataset with a date text hook shows and takes its text
  // through the hook.
  void SetAsString(std::string_view value) override;
  Variant AsVariant() const override;
  bool GetValue(TDateTime& value) const;
  // The value of the field's native form (GetData's 8 bytes), as GetValue
  // gives it.
  TDateTime ValueOfData(const std::uint8_t* data) const;

 protected:
  TDateTimeField(TComponent* AOwner, TFieldType dataType);
  void GetText(std::string& text, bool displayText) const override;
  void SetVarValue(const Variant& value) override;
  int DefaultWidth() const override { return 18; }
  std::string_view ClassTypeName() const override { return "DateTime"; }

 private:
  const TDateTextHook* DateHook() const;
  std::string displayFormat_;
};

class TDateField : public TDateTimeField {
 public:
  explicit TDateField(TComponent* AOwner);
  int DataSize() const override { return 4; }

 protected:
  int DefaultWidth() const override { return 10; }
  std::string_view ClassTypeName() const override { return "Date"; }
};

class TTimeField : public TDateTimeField {
 public:
  explicit TTimeField(TComponent* AOwner);
  int DataSize() const override { return 4; }

 protected:
  int DefaultWidth() const override { return 10; }
  std::string_view ClassTypeName() const override { return "Time"; }
};

// Fixed and variable-length binary fields; the value as a string of bytes.
class TBinaryField : public TField {
 public:
  std::string AsString() const override;
  void SetAsString(std::string_view value) override;
  Variant AsVariant() const override;

 protected:
  TBinaryField(TComponent* AOwner, TFieldType dataType);
  void GetText(std::string& text, bool displayText) const override;
  void SetVarValue(const Variant& value) override;
};

class TBytesField : public TBinaryField {
 public:
  explicit TBytesField(TComponent* AOwner);
  int DataSize() const override { return Size(); }

 protected:
  std::string_view ClassTypeName() const override { return "Bytes"; }
};

class TVarBytesField : public TBinaryField {
 public:
  explicit TVarBytesField(TComponent* AOwner);
  int DataSize() const override { return Size() + 2; }

 protected:
  std::string_view ClassTypeName() const override { return "VarBytes"; }
};

class TBlobField : public TField {
 public:
  explicit TBlobField(TComponent* AOwner);
  bool IsBlob() const override { return true; }
  TFieldType BlobType() const { return DataType(); }
  void SetBlobType(TFieldType value);
  // The BLOB was written in the current record (set by its streams).
  bool Modified() const { return modified_; }
  void SetModified(bool value) { modified_ = value; }
  bool IsNull() const override;
  void Clear() override;
  // The whole BLOB as bytes.
  std::string AsString() const override;
  void SetAsString(std::string_view value) override;
  Variant AsVariant() const override;
  void LoadFromStream(TStream& stream);
  void SaveToStream(TStream& stream) const;

 protected:
  TBlobField(TComponent* AOwner, TFieldType dataType);
  // "(BLOB)", "(Memo)", ... as the library showed BLOBs in grids.
  void GetText(std::string& text, bool displayText) const override;
  void SetVarValue(const Variant& value) override;
  std::string_view ClassTypeName() const override { return "Blob"; }

 private:
  void FreeBuffers() override;
  bool modified_ = false;
};

class TMemoField : public TBlobField {
 public:
  explicit TMemoField(TComponent* AOwner);

 protected:
  std::string_view ClassTypeName() const override { return "Memo"; }
};

class TGraphicField : public TBlobField {
 public:
  explicit TGraphicField(TComponent* AOwner);

 protected:
  std::string_view ClassTypeName() const override { return "Graphic"; }
};

}  // namespace norvik
