#pragma once

// The named parameters of a query's SQL text. A TTesselParam carries a typed
// value that the program sets through its typed setters or that is copied
// from a master dataset's field; when the query opens every value goes to the
// engine in its binary form. A TTesselParams collection keeps one parameter
// per marker of the text; a name written twice stands for one value, the
// first parameter's. The collection stores itself as a small binary block
// ("Data") so values given with a stored form come back when it is loaded.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/currency.h"
#include "platform/core/date_time.h"
#include "platform/core/variant.h"
#include "platform/data/db_types.h"

namespace norvik {

class TField;
class TStream;
class TTesselParams;

// The largest binary value a stored parameter block holds.
inline constexpr int kMaxStoredParamSize = 2048;

class TTesselParam {
 public:
  // A free-standing parameter; TTesselParams::CreateParam makes owned ones.
  explicit TTesselParam(TFieldType DataType = ftUnknown);
  TTesselParam(const TTesselParam&) = delete;
  TTesselParam& operator=(const TTesselParam&) = delete;

  TTesselParams* ParamList() const { return paramList_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string_view Value) { name_ = std::string(Value); }
  TFieldType DataType() const { return dataType_; }
  // Value 0 and the type stored.
  void SetDataType(TFieldType Value);
  bool IsNull() const { return isNull_; }
  // Set explicitly: a bound parameter is not overwritten from a master dataset.
  bool Bound() const { return bound_; }
  void SetBound(bool Value) { bound_ = Value; }
  std::uint8_t ParamType() const { return paramType_; }
  void SetParamType(std::uint8_t Value) { paramType_ = Value; }
  const Variant& Value() const { return value_; }
  const std::string& Text() const { return text_; }

  // Each marks the parameter bound and not null and sets its data type.
  void SetAsBoolean(bool Value);
  void SetAsFloat(double Value);
  void SetAsCurrency(Currency Value);
  void SetAsBCD(Currency Value);
  void SetAsInteger(std::int32_t Value);
  void SetAsWord(std::uint16_t Value);
  void SetAsSmallInt(std::int16_t Value);
  void SetAsString(std::string_view Value);
  void SetAsDate(TDateTime Value);
  void SetAsTime(TDateTime Value);
  void SetAsDateTime(TDateTime Value);
  void SetAsMemo(std::string_view Value);
  // The bytes as a string.
  void SetAsBlob(std::string_view Value);

  // Null gives "" and 0 (a date-time of 0).
  std::string AsString() const;
  std::int32_t AsInteger() const;
  double AsFloat() const;
  Currency AsCurrency() const;
  bool AsBoolean() const;
  TDateTime AsDateTime() const;

  // Null, Value 0, Text empty.
  void Clear();
  // Type, null or value, Bound and Name of Source; its ParamType only while
  // this one's is 0.
  void Assign(const TTesselParam& Source);
  // The field's type (a memo over 255 characters as a string), its value or
  // null, Bound, and its name.
  void AssignField(const TField& Field);
  void AssignTo(TField& Field) const;
  bool operator==(const TTesselParam& Other) const;

  // Size of the binary form; raises for a type without one.
  int GetDataSize() const;
  // The value in the engine's binary form for its data type: strings and
  // memos with a terminating zero, BLOB types as their bytes. Raises
  // "Field '%s' is of unknown type" / "... of an unsupported type".
  std::string BinaryForm() const;
  // What is bound to the statement: the value's bytes for the types bound by
  // length and address (BLOBs and memos), else the binary form.
  std::string BoundForm() const;
  // The typed setter of Type given a value in binary form (the stored
  // block's reading). A size that does not fit the type raises.
  void SetFromBinary(TFieldType Type, std::string_view Bytes);

 private:
  friend class TTesselParams;
  void SetTyped(TFieldType Type, Variant Value);

  TTesselParams* paramList_ = nullptr;
  Variant value_ = Variant(0);
  std::string text_;
  std::string name_;
  TFieldType dataType_ = ftUnknown;
  bool isNull_ = false;
  bool bound_ = false;
  std::uint8_t paramType_ = 0;
};

class TTesselParams {
 public:
  TTesselParams() = default;
  // Frees every parameter, last first.
  ~TTesselParams();
  TTesselParams(const TTesselParams&) = delete;
  TTesselParams& operator=(const TTesselParams&) = delete;

  TTesselParam& CreateParam(TFieldType DataType, std::string_view Name, std::uint8_t Kind);
  // The first parameter of that name, ignoring case; nullptr when none.
  TTesselParam* FindParam(std::string_view Name) const;
  // Raises "Parameter '%s' not found".
  TTesselParam& ParamByName(std::string_view Name) const;
  // Each own parameter takes the value of the first one of Other with the
  // same name (case-sensitive); the others keep theirs.
  void AssignValues(const TTesselParams& Other);
  // A copy of each of Other's parameters, in order, in place of the own ones.
  void Assign(const TTesselParams& Other);
  int Count() const { return static_cast<int>(items_.size()); }
  // The first parameter whose name equals the name at that position: a
  // repeated name always gives the first parameter of that name.
  TTesselParam& Items(int Index) const;
  // Frees all, last first.
  void Clear();
  bool operator==(const TTesselParams& Other) const;

  // The stored block: written version 1; versions 1 and 2 read. A value
  // over 2048 bytes raises "Parameter '%s', cannot save data larger than %d
  // bytes"; a block that cannot be read raises "Unable to load bind parameters".
  void WriteData(TStream& Stream) const;
  void ReadData(TStream& Stream);
  // Whether the block is written: it differs from Ancestor's, or without an
  // ancestor, it holds a parameter.
  bool ShouldStore(const TTesselParams* Ancestor) const;

 private:
  friend class TTesselParam;
  std::vector<std::unique_ptr<TTesselParam>> items_;
};

// Replaces every parameter marker of Text (a ':' and a name outside quotes)
// by '?', turns "::" outside quotes into one ':', and adds a parameter of
// unknown type per marker to Params (when given), repeated names included, in
// text order.
void ReplaceParamMarkers(std::string& Text, TTesselParams* Params);

}  // namespace norvik
