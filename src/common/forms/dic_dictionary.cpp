#include "common/forms/dic_dictionary.h"

#include <memory>

#include "engine/query/dataset/tessel_table.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

constexpr std::string_view kEnglishColumn = "English";

std::string_view WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

void TDicDictionary::OpenTable() {
  if (!table_.Active()) table_.Open();
}

std::optional<TDictionaryRow> TDicDictionary::Find(std::string_view Column,
                                                   std::string_view Text) {
  OpenTable();
  const std::string index = "by" + std::string(Column);
  if (!SameText(table_.IndexName(), index)) table_.SetIndexName(index);
  if (!table_.FindKey({Variant(Text)})) return std::nullopt;
  // Stored strings lose their trailing blanks, and a key is cut to the
  // column's size: a longer text must not take the row of its first bytes.
  if (table_.FieldByName(Column)->AsString() != WithoutTrailingBlanks(Text)) return std::nullopt;
  TDictionaryRow row;
  for (int i = 0; i < table_.FieldCount(); ++i) {
    const TField* field = table_.Fields()[i];
    row[field->FieldName()] = field->AsString();
  }
  return row;
}

void TDicDictionary::AddEnglish(const std::string& Text) {
  OpenTable();
  TField* english = table_.FieldByName(kEnglishColumn);
  // A text wider than the column would be stored cut and never found again,
  // so every later lookup would record it once more.
  if (static_cast<int>(WithoutTrailingBlanks(Text).size()) > english->Size()) return;
  table_.Last();
  if (!table_.IsEmpty() && english->AsString().empty()) {
    table_.Edit();
  } else {
    table_.Append();
  }
  try {
    english->SetAsString(Text);
    table_.Post();
  } catch (...) {
    table_.Cancel();
    throw;
  }
}

TDictionaryLoader DicDbLoader(TTesselTable& Table) {
  return [&Table]() -> std::unique_ptr<TDictionary> {
    return std::make_unique<TDicDictionary>(Table);
  };
}

}  // namespace norvik
