/*
 * Translates program texts by finding the row that holds a text in one language column and reading
 * another column of that row. Both translators ask for the current dictionary, which a loader
 * creates at first need, and hand back the given text when the dictionary, the row or the cell is
 * missing. Dictionary and loader sit in one program-wide state, which a scope object swaps out and
 * later restores.
 */
#include "common/forms/dictionary.h"

#include <array>
#include <utility>

#include "common/program_settings.h"
#include "common/text_helpers.h"
#include "platform/core/code_page.h"
#include "platform/ui/message_service.h"

namespace norvik {

namespace {

// DictionaryColumn searches this list, so a language added here needs a column named exactly as
// LanguageName returns it.
constexpr std::array kColumnLanguages{
    English,
    Chinese,
    EnglishUK,
    French,
    German,
    Greek,
    Japanese,
    Korean,
    Portuguese,
    Russian,
    Taiwanese,
    Vietnamese,
    CastellanoArgentina,
    CastellanoChile,
    CastellanoColumbia,
    EspanolCostaRica,
    EspanolMexico,
    EspanolGuatemala,
    EspanolPanama,
    EnglishAustralia,
};

struct DictionaryState {
  std::unique_ptr<TDictionary> dictionary;
  TDictionaryLoader loader;
};

// The local static is built at the first call, so code that runs during start-up can already use
// it.
DictionaryState& State() {
  static DictionaryState state;
  return state;
}

// Counts characters, not bytes: one for which CharLength gives 2 counts once. The step of at least
// 1 lets the loop end even if CharLength gives 0.
std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); ++count) {
    pos += std::max<std::size_t>(CharLength(text, pos), 1);
  }
  return count;
}

// Recording happens only in developer mode, from the lookups that know the text is English.
void RecordInDeveloperMode(TDictionary& dictionary, std::string_view text) {
  if (!ProgramSettings().gDeveloperMode) return;
  RecordUnknownText(dictionary, std::string(text),
                    "For developer only\rThe following message is greater than 60 characters.\r\n");
}

}  // namespace

std::string DictionaryColumn(TLanguages Language) {
  for (TLanguages language : kColumnLanguages) {
    if (language == Language) return LanguageName(language);
  }
  return "English";
}

// A row without the column gives the same empty string as an empty cell, so callers need only test
// for empty.
std::string ufGetLanguageText(TLanguages Language, const TDictionaryRow& Row) {
  auto cell = Row.find(DictionaryColumn(Language));
  return cell == Row.end() ? std::string() : cell->second;
}

std::optional<TDictionaryRow> TMemoryDictionary::Find(std::string_view Column,
                                                      std::string_view Text) {
  for (const TDictionaryRow& row : rows_) {
    auto cell = row.find(Column);
    if (cell != row.end() && cell->second == Text) return row;
  }
  return std::nullopt;
}

// The emptiness test comes first because back() must not be called on an empty vector.
void TMemoryDictionary::AddEnglish(const std::string& Text) {
  if (rows_.empty() || !ufGetLanguageText(English, rows_.back()).empty()) rows_.emplace_back();
  rows_.back()["English"] = Text;
}

// A dictionary already loaded stays in use; the new loader counts only while there is none.
void SetDictionaryLoader(TDictionaryLoader Loader) {
  State().loader = std::move(Loader);
}

// The state keeps ownership of the result. If the loader throws or returns null, nothing is stored
// and the next call tries again.
TDictionary* CurrentDictionary() {
  DictionaryState& state = State();
  if (!state.dictionary && state.loader) state.dictionary = state.loader();
  return state.dictionary.get();
}

// The old pair is moved out before the new one goes in. Clearing the loader keeps
// CurrentDictionary from loading a dictionary when the scope was given null. Nested scopes must
// end in reverse order.
TDictionaryScope::TDictionaryScope(std::unique_ptr<TDictionary> Dictionary)
    : previous_(std::move(State().dictionary)), previousLoader_(std::move(State().loader)) {
  State().dictionary = std::move(Dictionary);
  State().loader = nullptr;
}

TDictionaryScope::~TDictionaryScope() {
  State().dictionary = std::move(previous_);
  State().loader = std::move(previousLoader_);
}

// The trimmed copy serves only the two tests; the text is recorded or reported as given.
void RecordUnknownText(TDictionary& Dictionary, const std::string& Text, std::string_view Notice) {
  const std::string trimmed = ufTrimStr(Text);
  if (trimmed.empty()) return;
  if (CharacterCount(trimmed) > static_cast<std::size_t>(kMaxRecordedTextLength)) {
    ShowMessage(std::string(Notice) + Text);
    return;
  }
  Dictionary.AddEnglish(Text);
}

std::string ufTranslateText(std::string_view Text) {
  const TLanguages language = ProgramSettings().gLanguage;
  // English and empty texts return before CurrentDictionary is called, so they never cause a load.
  if (language == English) return std::string(Text);
  if (Text.empty()) return {};
  TDictionary* dictionary = CurrentDictionary();
  if (dictionary == nullptr) return std::string(Text);
  if (auto row = dictionary->Find("English", Text)) {
    std::string translated = ufGetLanguageText(language, *row);
    return translated.empty() ? std::string(Text) : translated;
  }
  RecordInDeveloperMode(*dictionary, Text);
  return std::string(Text);
}

std::string ufTranslateTextBetween(TLanguages From, TLanguages To, std::string_view Text) {
  if (Text.empty() || From == To) return std::string(Text);
  TDictionary* dictionary = CurrentDictionary();
  if (dictionary == nullptr) return std::string(Text);
  if (auto row = dictionary->Find(DictionaryColumn(From), Text)) {
    std::string translated = ufGetLanguageText(To, *row);
    if (To != English && DictionaryColumn(To) == "English") translated = ufTrimStr(translated);
    return translated.empty() ? std::string(Text) : translated;
  }
  // AddEnglish fills the English cell, so an unknown text of another language is not recorded.
  if (From == English) RecordInDeveloperMode(*dictionary, Text);
  return std::string(Text);
}

}  // namespace norvik
