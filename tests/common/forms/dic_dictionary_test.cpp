// The dictionary read from a Dic.db engine table answers every lookup as the
// in-memory dictionary does over the same rows, records unknown English texts
// in the table, and serves the program-wide translation once loaded.

#include "common/forms/dic_dictionary.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "platform/core/code_page.h"
#include "forms_fixture.h"

namespace norvik::test {
namespace {

const std::string kLongEnglish(200, 'x');

std::vector<TDictionaryRow> SampleRows() {
  return {
      {{"English", "Customers"}, {"French", "Clients"}, {"German", "Kunden"}},
      {{"English", "Save"}, {"French", "Enregistrer"}},
      {{"English", " Balance "}, {"French", "Solde"}, {"German", "Saldo"}},
      {{"English", "Close"}},
      {{"English", "Notes"}, {"French", "Solde"}, {"German", "Notizen"}},
      {{"English", kLongEnglish}, {"French", "Long"}},
  };
}

// Every one of the twenty columns, empty where the row has no text.
TDictionaryRow AllColumns(const std::optional<TDictionaryRow>& row) {
  TDictionaryRow full;
  for (int language = 0; language < kLanguageCount; ++language) {
    const std::string column = DictionaryColumn(static_cast<TLanguages>(language));
    full[column] = row ? ufGetLanguageText(static_cast<TLanguages>(language), *row) : "";
  }
  return full;
}

class DicDictionaryTest : public FormsTest {
 protected:
  EngineFolder folder;
};

std::string WithoutTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The sample rows as the table stores them: strings lose trailing blanks.
std::vector<TDictionaryRow> StoredRows() {
  std::vector<TDictionaryRow> rows = SampleRows();
  for (TDictionaryRow& row : rows) {
    for (auto& [column, text] : row) text = WithoutTrailingBlanks(text);
  }
  return rows;
}

TEST_F(DicDictionaryTest, LookupsAgreeWithTheInMemoryDictionary) {
  folder.CreateDicDb(SampleRows());
  TTesselTable& table = folder.NewTable("Dic.db");
  TDicDictionary engine(table);
  // The model: the stored rows, searched with the text as a key is stored.
  TMemoryDictionary memory(StoredRows());

  std::vector<std::string> texts = {"Unknown", "Balance", " Balance", "customers", "CLOSE",
                                    "Save  ", kLongEnglish + "y", kLongEnglish + " ",
                                    kLongEnglish.substr(1)};
  for (const TDictionaryRow& row : SampleRows()) {
    for (const auto& [column, text] : row) texts.push_back(text);
  }
  for (const char* column : {"English", "French", "German", "Taiwanese"}) {
    for (const std::string& text : texts) {
      SCOPED_TRACE(std::string(column) + " '" + text.substr(0, 20) + "'");
      const std::optional<TDictionaryRow> expected =
          memory.Find(column, WithoutTrailingBlanks(text));
      const std::optional<TDictionaryRow> found = engine.Find(column, text);
      ASSERT_EQ(found.has_value(), expected.has_value());
      EXPECT_EQ(AllColumns(found), AllColumns(expected));
    }
  }
  EXPECT_TRUE(table.Active()) << "the table stays open after the first lookup";
}

TEST_F(DicDictionaryTest, UnknownEnglishTextsAreRecordedInTheTable) {
  folder.CreateDicDb(SampleRows());
  {
    TDicDictionary engine(folder.NewTable("Dic.db"));
    engine.AddEnglish("Zebra");
    engine.AddEnglish(" Apple ");
  }
  // A new component over the same file sees the rows.
  TTesselTable& reopened = folder.NewTable("Dic.db");
  TDicDictionary engine(reopened);
  for (const char* text : {"Zebra", " Apple ", "Save"}) {
    const std::optional<TDictionaryRow> row = engine.Find("English", text);
    ASSERT_TRUE(row.has_value()) << text;
    EXPECT_EQ(ufGetLanguageText(English, *row), WithoutTrailingBlanks(text));
    EXPECT_EQ(ufGetLanguageText(French, *row), std::string(text) == "Save" ? "Enregistrer" : "");
  }
  EXPECT_EQ(reopened.RecordCount(), static_cast<int>(SampleRows().size()) + 2);
}

TEST_F(DicDictionaryTest, ProgramWideTranslationLoadsTheTableAtTheFirstLookup) {
  folder.CreateDicDb(SampleRows());
  TDictionaryScope none(nullptr);
  TTesselTable& table = folder.NewTable("Dic.db");
  SetDictionaryLoader(DicDbLoader(table));
  Settings().gLanguage = English;
  EXPECT_EQ(ufTranslateText("Save"), "Save");
  EXPECT_FALSE(table.Active()) << "English looks nothing up";

  Settings().gLanguage = French;
  EXPECT_EQ(ufTranslateText("Save"), "Enregistrer");
  EXPECT_EQ(ufTranslateText("Close"), "Close");  // empty cell
  EXPECT_EQ(ufTranslateText("Unknown"), "Unknown");
  EXPECT_EQ(ufTranslateTextBetween(French, German, "Solde"), "Saldo");
  EXPECT_EQ(ufTranslateTextBetween(German, Italian, "Saldo"), "Balance");  // English, trimmed

  // In developer mode the unknown text lands in Dic.db.
  Settings().gDeveloperMode = true;
  EXPECT_EQ(ufTranslateText("Recorded"), "Recorded");
  TDicDictionary reader(folder.NewTable("Dic.db"));
  EXPECT_TRUE(reader.Find("English", "Recorded").has_value());
}

TEST_F(DicDictionaryTest, RecordingAddsExactlyOneRowPerNewText) {
  SetCurrentCodePage(kCodePageUtf8);
  folder.CreateDicDb(SampleRows());
  TDictionaryScope none(nullptr);
  TTesselTable& table = folder.NewTable("Dic.db");
  SetDictionaryLoader(DicDbLoader(table));
  Settings().gLanguage = German;
  Settings().gDeveloperMode = true;

  // Sixty characters of four bytes each: short enough to record, too wide for the column.
  std::string wide;
  for (int i = 0; i < 60; ++i) wide += "\xf0\x9f\x98\x80";
  const std::vector<std::string> newTexts = {"Posted", "Posted  ", " Posted", "posted", wide,
                                             std::string(60, 'w'), std::string(61, 'x')};
  for (int round = 0; round < 3; ++round) {
    for (const std::string& text : newTexts) EXPECT_EQ(ufTranslateText(text), text);
    EXPECT_EQ(ufTranslateText("Customers"), "Kunden");
    EXPECT_EQ(ufTranslateText("Close"), "Close") << "an empty cell gives the English text";
    EXPECT_EQ(ufTranslateTextBetween(English, French, "Save"), "Enregistrer");
  }
  // "Posted" and "Posted  " share a row; the wide text and the 61-character one get none.
  EXPECT_EQ(table.RecordCount(), static_cast<int>(SampleRows().size()) + 4);
  EXPECT_EQ(answers.Texts().size(), 3u) << "the 61-character text is reported each time";
}

TEST_F(DicDictionaryTest, AMissingTableFailsTheLookupThatNeedsIt) {
  TDictionaryScope none(nullptr);
  TTesselTable& table = folder.NewTable("Dic.db");
  SetDictionaryLoader(DicDbLoader(table));
  Settings().gLanguage = French;
  EXPECT_ANY_THROW(ufTranslateText("Save"));
  folder.CreateDicDb(SampleRows());
  EXPECT_EQ(ufTranslateText("Save"), "Enregistrer");
}

}  // namespace
}  // namespace norvik::test
