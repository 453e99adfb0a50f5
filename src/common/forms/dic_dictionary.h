#pragma once

// The dictionary of translations read from the table Dic.db through the
// dataset layer: each lookup is one search on the index of the language's
// column ("by" + column name, e.g. "byEnglish"), and unknown English texts
// are recorded in the table. As everywhere in the table engine, strings are
// stored without trailing blanks, so a text and the same text with trailing
// blanks share their row. The table component belongs to the caller (the
// data module's tblDic); it is opened at the first lookup and stays open.

#include <optional>
#include <string>
#include <string_view>

#include "common/forms/dictionary.h"

namespace norvik {

class TTesselTable;

class TDicDictionary : public TDictionary {
 public:
  // Table names Dic.db in the system database; not owned.
  explicit TDicDictionary(TTesselTable& Table) : table_(Table) {}

  std::optional<TDictionaryRow> Find(std::string_view Column, std::string_view Text) override;
  // Goes to the last row: an empty English cell there is filled, otherwise a
  // row is appended. A text wider than the English column is not recorded.
  void AddEnglish(const std::string& Text) override;

 private:
  void OpenTable();

  TTesselTable& table_;
};

// The loader to give SetDictionaryLoader: the dictionary over Table.
TDictionaryLoader DicDbLoader(TTesselTable& Table);

}  // namespace norvik
