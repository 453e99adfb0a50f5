// A join on text columns reads its inner table through an index range on the
// join column when the index's keys keep every match of the join's = (a
// case-insensitive index, an index under the statement's own language), and
// gives exactly the rows of the same join tested record by record.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/query/sql/select_fixture.h"
#include "engine/storage/locale_text.h"

namespace norvik::test {
namespace {

class SelectTextJoin : public SelectTest {
 protected:
  // OUTER (ID, K CHAR(8)) and inner tables (ID, K) with K indexed: INNER
  // case-sensitive, NOCASE case-insensitive, SHORT on a CHAR(3) column; and
  // their twins without an index on K, PLAIN and PLAINSHORT; all in
  // Language.
  void Build(std::uint16_t Language) {
    const std::vector<std::string> Texts = {"abc",  "ABC", "Abc", "ab",   "abc*", "ab*",
                                            "x y",  "abd", "e",   "\xE9", "E",    "abcdefg"};
    TIndexDef NoCase = KeyOn("ByK", {2});
    NoCase.CaseInsensitive = true;
    const struct {
      const char* Name;
      std::uint8_t Size;
      TIndexDef Index;
    } Tables[] = {{"OUTER", 8, KeyOn("", {1}, true)},
                  {"INNER", 8, KeyOn("ByK", {2})},
                  {"NOCASE", 8, NoCase},
                  {"SHORT", 3, KeyOn("ByK", {2})},
                  {"PLAIN", 8, KeyOn("", {1}, true)},
                  {"PLAINSHORT", 3, KeyOn("", {1}, true)}};
    for (const auto& Table : Tables) {
      std::vector<TFieldDescriptor> Fields = {Field("ID", kFieldInteger), Field("K", kFieldString, Table.Size)};
      Fields[0].FieldNo = 1;
      Fields[1].FieldNo = 2;
      std::vector<TIndexDef> Indexes = {Table.Index};
      if (!Table.Index.IndexName.empty()) Indexes.insert(Indexes.begin(), TIndexDef{});
      NewCursor(Table.Name, true)
          .CreateTable(Language, 0, 1, 0, false, "", "", 512, Fields, Indexes, true, false);
      std::vector<std::vector<TCell>> Rows;
      const bool Outer = std::string(Table.Name) == "OUTER";
      // The outer table is the smaller one, so that it drives the join.
      for (int Copy = 0; Copy < (Outer ? 1 : 3); ++Copy) {
        for (const std::string& Text : Texts) {
          Rows.push_back({static_cast<std::int32_t>(Rows.size() + 1), Text.substr(0, Table.Size - 1u)});
        }
        Rows.push_back({static_cast<std::int32_t>(Rows.size() + 1), std::nullopt});
      }
      Insert(Table.Name, Rows);
    }
  }

  // The cursor the last statement read Name with.
  TDataCursor& SourceCursor(const std::string& Name) {
    for (const auto& Table : statement->MainQuery->SourceTables) {
      if (Table->CorrelationName == Name) return *Table->Cursor;
    }
    throw std::runtime_error("no table " + Name + " in the statement");
  }

  void ExpectRangedAsFiltered() {
    const struct {
      const char* Indexed;
      const char* Plain;
    } Pairs[] = {{"INNER", "PLAIN"}, {"NOCASE", "PLAIN"}, {"SHORT", "PLAINSHORT"}};
    for (const auto& Pair : Pairs) {
      for (const char* Join : {"JOIN", "LEFT JOIN"}) {
        const auto Query = [&](const char* Inner) {
          return std::string("SELECT O.ID, I.ID FROM OUTER O ") + Join + " " + Inner +
                 " I ON O.K = I.K";
        };
        SCOPED_TRACE(Query(Pair.Indexed));
        const std::vector<std::string> Ranged = Select(Query(Pair.Indexed));
        // No join filter stood on the inner table: it was read through the index.
        EXPECT_EQ(SourceCursor("I").FilterCount(), 0);
        // The twin without the index is tested record by record: its records
        // are read once and each is tested with the join condition as the
        // table's filter would test it, so no join filter is set either.
        const std::vector<std::string> Filtered = Select(Query(Pair.Plain));
        EXPECT_EQ(SourceCursor("I").FilterCount(), 0);
        EXPECT_EQ(Ranged, Filtered);
        EXPECT_GT(Ranged.size(), 13u);
      }
    }
  }
};

TEST_F(SelectTextJoin, ByteOrderTablesGiveTheFilteredRows) {
  Build(0);
  ExpectRangedAsFiltered();
  // Case matters to =: "abc" finds its three copies in the case-insensitive
  // index's range and no "ABC"; "abc*" compares as a prefix of "abc", "abcdefg"
  // and itself; NULL equals NULL.
  EXPECT_EQ(Select("SELECT I.ID FROM OUTER O JOIN NOCASE I ON O.K = I.K WHERE O.ID = 1"),
            (std::vector<std::string>{"1", "14", "27"}));
  EXPECT_EQ(Select("SELECT COUNT(*) FROM OUTER O JOIN NOCASE I ON O.K = I.K WHERE O.ID = 5"),
            (std::vector<std::string>{"9"}));
  EXPECT_EQ(Select("SELECT COUNT(*) FROM OUTER O JOIN INNER I ON O.K = I.K WHERE O.K IS NULL"),
            (std::vector<std::string>{"3"}));
}

TEST_F(SelectTextJoin, LanguageTablesGiveTheFilteredRows) {
  // German: = ignores accents, as the index on the same language does.
  Build(MakeLangId(0x07, 1));
  ExpectRangedAsFiltered();
  EXPECT_EQ(Select("SELECT COUNT(*) FROM OUTER O JOIN INNER I ON O.K = I.K WHERE O.K = 'e'"),
            (std::vector<std::string>{"12"}));
}

}  // namespace
}  // namespace norvik::test
