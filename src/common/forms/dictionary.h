#pragma once

// The dictionary of translations: one row per English text, one text per
// language column ("English", "Chinese", ... "EnglishAustralia"); an empty
// cell means no translation. The program-wide service answers every lookup
// from start-up: until a dictionary is loaded, texts come back unchanged. The
// data module plugs in a loader that reads Dic.db; tests install a
// TMemoryDictionary.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/locale.h"

namespace norvik {

// One phrase: column name to text.
using TDictionaryRow = std::map<std::string, std::string, std::less<>>;

class TDictionary {
 public:
  virtual ~TDictionary() = default;
  // The row whose cell in Column equals Text exactly (not trimmed), or none.
  virtual std::optional<TDictionaryRow> Find(std::string_view Column, std::string_view Text) = 0;
  // Records an unknown English text: the last row is reused when its English
  // cell is empty, else a row is appended.
  virtual void AddEnglish(const std::string& Text) = 0;
};

// The column of a language: its own for the twenty languages with one,
// "English" for every other.
std::string DictionaryColumn(TLanguages Language);
// The row's text in the language's column (empty when the cell is).
std::string ufGetLanguageText(TLanguages Language, const TDictionaryRow& Row);

// A dictionary held in memory, rows in order.
class TMemoryDictionary : public TDictionary {
 public:
  TMemoryDictionary() = default;
  explicit TMemoryDictionary(std::vector<TDictionaryRow> rows) : rows_(std::move(rows)) {}
  std::optional<TDictionaryRow> Find(std::string_view Column, std::string_view Text) override;
  void AddEnglish(const std::string& Text) override;
  const std::vector<TDictionaryRow>& Rows() const { return rows_; }

 private:
  std::vector<TDictionaryRow> rows_;
};

using TDictionaryLoader = std::function<std::unique_ptr<TDictionary>()>;

// The loader the first lookup calls when no dictionary is loaded yet. What
// the loader raises passes to the caller of that lookup.
void SetDictionaryLoader(TDictionaryLoader Loader);
// The dictionary in use (loading it when a loader is set), or nullptr.
TDictionary* CurrentDictionary();

// Installs a dictionary for its lifetime and puts the previous one, and the
// loader, back afterwards.
class TDictionaryScope {
 public:
  explicit TDictionaryScope(std::unique_ptr<TDictionary> Dictionary);
  ~TDictionaryScope();
  TDictionaryScope(const TDictionaryScope&) = delete;
  TDictionaryScope& operator=(const TDictionaryScope&) = delete;

 private:
  std::unique_ptr<TDictionary> previous_;
  TDictionaryLoader previousLoader_;
};

// Texts longer than this are not recorded in developer mode.
inline constexpr int kMaxRecordedTextLength = 60;

// Text in the program-wide language; unchanged for English, for a text the
// dictionary lacks or leaves empty, and while no dictionary is loaded. In
// developer mode an unknown text is recorded.
std::string ufTranslateText(std::string_view Text);
// Text of language From in language To.
std::string ufTranslateTextBetween(TLanguages From, TLanguages To, std::string_view Text);

// Records Text in the dictionary in developer mode; a text too long is
// reported (Notice first) instead. Shared by both translators.
void RecordUnknownText(TDictionary& Dictionary, const std::string& Text, std::string_view Notice);

}  // namespace norvik
