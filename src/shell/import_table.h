#pragma once

// The master-data import over a table: the records of a comma-separated text
// file are appended to the table, each value assigned as text to the field
// the user chose for its column, the key drawn from the company counter of the
// key field's name. The table runs with cached updates, so every row of an
// import can be undone until it is saved. Free of Qt.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/date_time.h"

namespace norvik {

class TCTable;
class TTesselTable;

// The six tables the import offers, by the combo's item index.
struct TImportTarget {
  std::string_view Text;      // the combo's item text
  std::string_view TableName;
  std::string_view KeyField;  // filled from the counter of the same name
};
const std::vector<TImportTarget>& ImportTargets();

// The key field of one of the six tables (without regard to case), '' for
// any other name.
std::string ufImportKeyField(std::string_view TableName);

// Messages of the import.
inline constexpr const char* kMsgDataTypeMismatch = "Please check for the data type mismatch";
inline constexpr const char* kMsgNoFieldSelected = "Please select an item in the List";

struct TImportEvents {
  // The next key for the counter named like the key field (ufGetNextNo).
  std::function<std::string(const std::string& CounterName)> NextKey;
  // A value its field refuses: told "Please check for the data type
  // mismatch, <value>"; the row is still posted with its other values.
  std::function<void(const std::string& Message)> OnMismatch;
  // CREA_DATE of every table but the items.
  TDateTime Now = 0;
};

// Appends every non-empty record of FileName's text to Table (opened when
// closed) with the values of its columns in the fields Names, in order.
// Returns the number of rows appended. Refuses an empty Names before reading
// anything. When a row cannot be posted or the file cannot be read, every
// row written since the last save is undone and the failure raised again:
// an import never leaves part of a file behind unnoticed.
int upImportTextFile(TCTable& Table, const std::vector<std::string>& Names, const std::string& FileName,
                     const TImportEvents& Events);

// The text of a whole file; raises when it cannot be read.
std::string ufReadTextFile(const std::string& FileName);

}  // namespace norvik
