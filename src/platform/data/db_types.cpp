/*
 * Helpers over the field types and field-name lists; the first two depend on the declaration order
 * of TFieldType.
 */
#include "platform/data/db_types.h"

#include "platform/core/conversions.h"

namespace norvik {

const char* FieldTypeName(TFieldType type) {
  // Indexed by the enum's number without a range check, so a new type needs its name at the same
  // position.
  static const char* const kNames[] = {
      "Unknown", "String",     "SmallInt", "Integer",     "Word",  "Boolean",
      "Float",   "Currency",   "BCD",      "Date",        "Time",  "DateTime",
      "Bytes",   "VarBytes",   "AutoInc",  "Blob",        "Memo",  "Graphic",
      "FmtMemo", "ParadoxOle", "DBaseOle", "TypedBinary", "Cursor"};
  return kNames[type];
}

bool IsBlobType(TFieldType type) {
  // Works because the BLOB types are declared consecutively; ftCursor follows them and is
  // excluded.
  return type >= ftBlob && type <= ftTypedBinary;
}

std::vector<std::string> SplitFieldNames(std::string_view names) {
  std::vector<std::string> result;
  std::size_t start = 0;
  // "A; B;;" gives "A" and "B".
  while (start <= names.size()) {
    std::size_t end = names.find(';', start);
    if (end == std::string_view::npos) end = names.size();
    std::string name = Trim(names.substr(start, end - start));
    if (!name.empty()) result.push_back(std::move(name));
    start = end + 1;
  }
  return result;
}

}  // namespace norvik
