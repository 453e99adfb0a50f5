// Keys, ranges, filters, FindFirst and Locate/Lookup of the engine dataset.

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/query/dataset/dataset_fixture.h"
#include "platform/core/string_list.h"
#include "platform/data/db_messages.h"

namespace norvik::test {
namespace {

class TesselKeysTest : public DataSetTest {};

const std::vector<TCustomerRow> kCustomers = {
    {"Dahl", "Oslo"}, {"Berg", "Bergen"}, {"Adams", "Oslo"}, {"Cole", "Bergen"},
    {"Berge", "Oslo"}, {"", "Oslo"}};

TEST_F(TesselKeysTest, KeySearchesOnTheCurrentIndex) {
  TTesselTable& table = OpenCustomers(kCustomers);
  table.SetIndexName("ByCity");
  EXPECT_TRUE(table.FindKey({Variant("Oslo"), Variant("Berge")}));
  EXPECT_EQ(table.FieldByName("ID")->AsInteger(), 5);
  // Fewer values search the leading fields only.
  EXPECT_TRUE(table.FindKey({Variant("Bergen")}));
  EXPECT_EQ(table.FieldByName("NAME")->AsString(), "Berg");
  EXPECT_FALSE(table.FindKey({Variant("Paris")}));
  EXPECT_EQ(table.FieldByName("NAME")->AsString(), "Berg");
  table.FindNearest({Variant("Oslo"), Variant("B")});
  EXPECT_EQ(table.FieldByName("NAME")->AsString(), "Berge");

  // The key-edit state: only index fields take values; Cancel restores the key.
  table.SetKey();
  EXPECT_EQ(table.State(), dsSetKey);
  table.FieldByName("CITY")->SetAsString("Oslo");
  table.FieldByName("NAME")->SetAsString("Dahl");
  EXPECT_EQ(ErrorText([&] { table.FieldByName("AMOUNT")->SetAsInteger(1); }),
            "Field 'AMOUNT' is not indexed and cannot be modified");
  EXPECT_TRUE(table.GotoKey());
  EXPECT_EQ(table.State(), dsBrowse);
  EXPECT_EQ(table.FieldByName("ID")->AsInteger(), 1);
  table.EditKey();
  EXPECT_EQ(table.FieldByName("NAME")->AsString(), "Dahl");
  table.FieldByName("NAME")->SetAsString("Adams");
  table.Cancel();
  table.EditKey();
  EXPECT_EQ(table.FieldByName("NAME")->AsString(), "Dahl");
  table.SetKeyFieldCount(1);
  table.Post();
  EXPECT_TRUE(table.GotoKey());
  EXPECT_EQ(table.FieldByName("CITY")->AsString(), "Oslo");

  EXPECT_EQ(ErrorText([&] { table.FindKey({Variant("a"), Variant("b"), Variant("c")}); }),
            SFieldIndexError);
  EXPECT_EQ(ErrorText([&] { table.SetKeyFieldCount(1); }), SNotEditing);
}

// FindTextKey is FindKey of the text's variant: the same result, record,
// scroll events and key buffer afterwards, on a text index (exact and
// case-insensitive), the leading field of a two-field index, a text longer
// than its field, and the integer primary index, into which the text is
// converted (or fails to be, with the same error). A validation handler on
// the key field runs as it does for FindKey.
TEST_F(TesselKeysTest, TextKeySearchesMatchTheVariantSearch) {
  std::vector<TCustomerRow> rows = kCustomers;
  rows.push_back({"Twentycharacterslong", "Rome"});
  TTesselTable& byVariant = OpenCustomers(rows);
  TTesselTable& byText = NewTable("CUST");
  byText.Open();
  struct TCounts {
    int Before = 0, After = 0, Validated = 0;
  };
  TCounts variantCounts, textCounts;
  auto count = [](TTesselTable& table, TCounts& counts) {
    table.BeforeScroll = [&counts](TDataSet*) { ++counts.Before; };
    table.AfterScroll = [&counts](TDataSet*) { ++counts.After; };
  };
  count(byVariant, variantCounts);
  count(byText, textCounts);
  auto outcome = [](const std::function<bool()>& search) -> std::string {
    try {
      return search() ? "found" : "missing";
    } catch (const std::exception& e) {
      return std::string("error: ") + e.what();
    }
  };
  auto where = [](TTesselTable& table) {
    if (table.IsEmpty()) return std::string("none");
    return table.FieldByName("ID")->AsString() + " " + table.FieldByName("NAME")->AsString() + " " +
           table.FieldByName("CITY")->AsString() + " " + table.FieldByName("AMOUNT")->AsString();
  };
  auto keyBuffer = [](TTesselTable& table) {
    table.EditKey();
    std::string text = std::to_string(table.KeyFieldCount()) + (table.Modified() ? " modified:" : ":");
    for (int i = 0; i < table.IndexFieldCount(); ++i) {
      TField* field = table.IndexFields(i);
      text += " " + (field->IsNull() ? std::string("null") : "'" + field->AsString() + "'");
    }
    table.Cancel();
    return text;
  };

  struct TCase {
    const char* Index;
    std::string Key;
    bool Validate;
  };
  const TCase cases[] = {
      {"ByName", "Berg", false},     {"ByName", "Berge", false},
      {"ByName", "Paris", false},    {"ByName", "", false},
      {"ByNameCI", "adams", false},  {"ByCity", "Bergen", false},
      {"ByCity", "Rome", false},     {"ByName", "Twentycharacterslong and more", false},
      {"", "3", false},              {"", "9", false},
      {"", "x", false},              {"ByName", "Dahl", true},
      {"ByName", "Cole", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Index) + " '" + c.Key + "'");
    variantCounts = {};
    textCounts = {};
    for (TTesselTable* table : {&byVariant, &byText}) {
      TCounts& counts = table == &byVariant ? variantCounts : textCounts;
      table->SetIndexName(c.Index);
      table->First();
      table->FieldByName("NAME")->OnValidate = nullptr;
      if (c.Validate) table->FieldByName("NAME")->OnValidate = [&counts](TField*) { ++counts.Validated; };
    }
    variantCounts = {};
    textCounts = {};
    EXPECT_EQ(outcome([&] { return byText.FindTextKey(c.Key); }),
              outcome([&] { return byVariant.FindKey({Variant(c.Key)}); }));
    EXPECT_EQ(where(byText), where(byVariant));
    EXPECT_EQ(textCounts.Before, variantCounts.Before);
    EXPECT_EQ(textCounts.After, variantCounts.After);
    EXPECT_EQ(textCounts.Validated, variantCounts.Validated);
    EXPECT_EQ(textCounts.Validated, c.Validate ? 1 : 0);
    EXPECT_EQ(byText.State(), dsBrowse);
    // The key stays in the buffer for a later GotoKey.
    EXPECT_EQ(keyBuffer(byText), keyBuffer(byVariant));
    EXPECT_EQ(outcome([&] { return byText.GotoKey(); }), outcome([&] { return byVariant.GotoKey(); }));
    EXPECT_EQ(where(byText), where(byVariant));
  }
  byVariant.FieldByName("NAME")->OnValidate = nullptr;
  byText.FieldByName("NAME")->OnValidate = nullptr;

  // A text variant in the variant search takes the same way.
  byVariant.SetIndexName("ByName");
  EXPECT_TRUE(byVariant.FindKey({Variant(std::string("Cole"))}));
  EXPECT_EQ(byVariant.FieldByName("ID")->AsInteger(), 4);
  EXPECT_EQ(keyBuffer(byVariant), "1 modified: 'Cole'");

  // The record a search lands on is the one stored now: a change posted
  // through the other table between two searches shows in the second.
  byText.SetIndexName("ByName");
  ASSERT_TRUE(byText.FindTextKey("Cole"));
  EXPECT_EQ(byText.FieldByName("CITY")->AsString(), "Bergen");
  byVariant.Edit();
  byVariant.FieldByName("CITY")->SetAsString("Rome");
  byVariant.FieldByName("AMOUNT")->SetAsCurrency(Currency::FromRaw(12345));
  byVariant.Post();
  ASSERT_TRUE(byText.FindTextKey("Dahl"));
  EXPECT_EQ(byText.FieldByName("CITY")->AsString(), "Oslo");
  ASSERT_TRUE(byText.FindTextKey("Cole"));
  EXPECT_EQ(where(byText), where(byVariant));
  EXPECT_EQ(byText.FieldByName("CITY")->AsString(), "Rome");
}

TEST_F(TesselKeysTest, KeysNeedAnIndex) {
  CreateCustomers();
  TTesselTable& table = NewTable("CUST");
  table.Open();
  table.Close();
  table.DeleteIndex("ByName");
  table.DeleteIndex("ByNameCI");
  table.DeleteIndex("ByCity");
  TStringList names;
  table.GetIndexNames(names);
  EXPECT_EQ(names.Count(), 0);
  table.Open();
  EXPECT_EQ(table.IndexFieldCount(), 1);  // the primary index has no name
}

TEST_F(TesselKeysTest, RangesOnTheCurrentIndex) {
  TTesselTable& table = OpenCustomers(kCustomers);
  table.SetIndexName("ByCity");
  table.SetRange({Variant("Oslo")}, {Variant("Oslo")});
  EXPECT_EQ(Column(table, "NAME"), (std::vector<std::string>{"", "Adams", "Berge", "Dahl"}));
  EXPECT_EQ(table.RecordCount(), 4);
  // The same range again does not move the table.
  table.First();
  table.Next();
  table.SetRange({Variant("Oslo")}, {Variant("Oslo")});
  EXPECT_EQ(table.FieldByName("NAME")->AsString(), "Adams");

  // Start only, entered field by field.
  table.SetRangeStart();
  table.FieldByName("CITY")->SetAsString("Oslo");
  table.FieldByName("NAME")->SetAsString("B");
  table.Post();
  table.SetRangeEnd();
  table.Post();
  table.ApplyRange();
  EXPECT_EQ(Column(table, "NAME"), (std::vector<std::string>{"Berge", "Dahl"}));

  table.Next();
  table.CancelRange();
  EXPECT_EQ(table.FieldByName("NAME")->AsString(), "Dahl");
  EXPECT_EQ(table.RecordCount(), 6);
  // An index switch removes the range.
  table.SetRange({Variant("Bergen")}, {Variant("Bergen")});
  EXPECT_EQ(table.RecordCount(), 2);
  table.SetIndexName("");
  EXPECT_EQ(table.RecordCount(), 6);
}

TEST_F(TesselKeysTest, FiltersByTextAndEvent) {
  TTesselTable& table = OpenCustomers(kCustomers);
  table.SetFilter("CITY = 'Bergen'");
  EXPECT_EQ(table.RecordCount(), 6);
  // FindFirst honours the filter while Filtered is off.
  EXPECT_TRUE(table.FindFirst());
  EXPECT_EQ(table.FieldByName("NAME")->AsString(), "Berg");
  EXPECT_TRUE(table.FindNext());
  EXPECT_EQ(table.FieldByName("NAME")->AsString(), "Cole");
  EXPECT_FALSE(table.FindNext());
  EXPECT_TRUE(table.FindLast());
  EXPECT_EQ(table.FieldByName("NAME")->AsString(), "Cole");

  table.SetFiltered(true);
  EXPECT_EQ(Column(table, "NAME"), (std::vector<std::string>{"Berg", "Cole"}));
  // Setting the same value still moves to the first record.
  table.Last();
  table.SetFiltered(true);
  EXPECT_EQ(table.FieldByName("NAME")->AsString(), "Berg");

  table.SetOnFilterRecord([](TDataSet* dataSet, bool& accept) {
    accept = dataSet->FieldByName("NAME")->AsString().size() == 4;
  });
  EXPECT_EQ(Column(table, "NAME"), (std::vector<std::string>{"Berg", "Cole"}));
  table.SetFilter("CITY = 'Oslo'");
  EXPECT_EQ(Column(table, "NAME"), (std::vector<std::string>{"Dahl"}));
  table.SetFilterOptions({foCaseInsensitive});
  table.SetFilter("CITY = 'OSLO'");
  EXPECT_EQ(Column(table, "NAME"), (std::vector<std::string>{"Dahl"}));
  // An error inside the event does not stop the filter; the answer so far stands.
  table.SetOnFilterRecord([](TDataSet* dataSet, bool& accept) {
    accept = dataSet->FieldByName("NAME")->AsString() != "Dahl";
    if (!accept) throw EDatabaseError("bad record");
  });
  EXPECT_EQ(Column(table, "NAME"), (std::vector<std::string>{"Adams", "Berge", ""}));
  table.SetOnFilterRecord(nullptr);
  EXPECT_EQ(Column(table, "NAME"), (std::vector<std::string>{"Dahl", "Adams", "Berge", ""}));
  table.SetOnFilterRecord([](TDataSet* dataSet, bool& accept) {
    accept = dataSet->FieldByName("NAME")->AsString().size() == 4;
  });

  table.SetFiltered(false);
  EXPECT_EQ(table.RecordCount(), 6);

  // Filters are made again when the table opens.
  table.Close();
  table.SetFiltered(true);
  table.Open();
  EXPECT_EQ(Column(table, "NAME"), (std::vector<std::string>{"Dahl"}));
  EXPECT_NE(EngineCode([&] { table.SetFilter("CITY = = 'x'"); }), 0);
}

// A model of Locate: the first matching row in primary-key order.
std::optional<int> ModelLocate(const std::vector<TCustomerRow>& rows, const std::string& key,
                               bool caseInsensitive, bool partial) {
  auto fold = [&](std::string text) {
    if (caseInsensitive) {
      for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string& name = rows[i].Name;
    const bool match = key.empty() ? name.empty()
                       : partial   ? !name.empty() && fold(name).rfind(fold(key), 0) == 0
                                   : fold(name) == fold(key);
    if (match) return static_cast<int>(i) + 1;
  }
  return std::nullopt;
}

TEST_F(TesselKeysTest, LocateThroughAnIndexAndThroughAFilterAgreeWithTheModel) {
  std::mt19937 random(2107);
  const std::string letters = "abAB";
  std::vector<TCustomerRow> rows;
  for (int i = 0; i < 60; ++i) {
    std::string name;
    const int length = static_cast<int>(random() % 4);
    for (int k = 0; k < length; ++k) name += letters[random() % letters.size()];
    rows.push_back({name, name});
  }
  TTesselTable& table = OpenCustomers(rows);
  table.SetFilter("ID > 0");  // a filter that keeps every record
  std::vector<std::string> probes = {"", "a", "A", "ab", "AB", "b", "ba", "bbb", "abab", "c"};
  int indexHits = 0;
  for (const std::string& probe : probes) {
    for (TLocateOptions options :
         {TLocateOptions{}, TLocateOptions{loCaseInsensitive}, TLocateOptions{loPartialKey},
          TLocateOptions{loCaseInsensitive, loPartialKey}}) {
      const bool ci = options.Contains(loCaseInsensitive);
      const bool partial = options.Contains(loPartialKey);
      const std::optional<int> expected = ModelLocate(rows, probe, ci, partial);
      const Variant key = probe.empty() ? Variant::Null() : Variant(probe);
      SCOPED_TRACE("probe '" + probe + "' ci " + std::to_string(ci) + " partial " +
                   std::to_string(partial));
      // NAME: through an index (the current one or the second cursor).
      for (const char* index : {"", "ByName", "ByNameCI"}) {
        table.SetIndexName(index);
        table.First();
        const bool found = table.Locate("NAME", key, options);
        ASSERT_EQ(found, expected.has_value()) << "index '" << index << "'";
        if (!found) continue;
        ++indexHits;
        const std::string name = table.FieldByName("NAME")->AsString();
        EXPECT_EQ(ModelLocate({{name, ""}}, probe, ci, partial).has_value(), true);
        if (!partial) {
          EXPECT_EQ(table.FieldByName("ID")->AsInteger(), *expected);
        }
      }
      // CITY in primary order with a range applied: no index serves it, so
      // the temporary filter searches, in primary-key order.
      table.SetIndexName("");
      table.SetRange({Variant(0)}, {Variant(1000)});
      const bool found = table.Locate("CITY", key, options);
      ASSERT_EQ(found, expected.has_value()) << "filter path";
      if (found) {
        EXPECT_EQ(table.FieldByName("ID")->AsInteger(), *expected);
      }
      table.CancelRange();
    }
  }
  EXPECT_GT(indexHits, 20);
}

TEST_F(TesselKeysTest, LocateDetailsOfTheTwoPaths) {
  TTesselTable& table = OpenCustomers(kCustomers);
  // A trailing '*' is a wildcard on the filter path only.
  table.SetRange({Variant(0)}, {Variant(1000)});
  EXPECT_TRUE(table.Locate("NAME", Variant("Ber*"), {loPartialKey}));
  EXPECT_EQ(table.FieldByName("NAME")->AsString(), "Berg");
  // An empty text is a null key there.
  EXPECT_TRUE(table.Locate("NAME", Variant(""), {}));
  EXPECT_EQ(table.FieldByName("ID")->AsInteger(), 6);
  table.CancelRange();
  table.SetIndexName("ByName");
  EXPECT_FALSE(table.Locate("NAME", Variant("Ber*"), {loPartialKey}));
  // Several key fields.
  EXPECT_TRUE(table.Locate("CITY;NAME", VarArrayOf({Variant("Oslo"), Variant("Adams")}), {}));
  EXPECT_EQ(table.FieldByName("ID")->AsInteger(), 3);
  EXPECT_TRUE(table.Locate("NAME;CITY", VarArrayOf({Variant("Cole"), Variant("Bergen")}), {}));
  EXPECT_EQ(table.FieldByName("ID")->AsInteger(), 4);
  EXPECT_FALSE(table.Locate("NAME;CITY", VarArrayOf({Variant("Cole"), Variant("Oslo")}), {}));
}

TEST_F(TesselKeysTest, LookupDoesNotMoveTheDataSet) {
  TTesselTable& table = OpenCustomers(kCustomers);
  table.Next();
  int scrolls = 0;
  table.AfterScroll = [&](TDataSet*) { ++scrolls; };
  EXPECT_EQ(table.Lookup("NAME", Variant("Cole"), "CITY").AsString(), "Bergen");
  const Variant both = table.Lookup("CITY;NAME", VarArrayOf({Variant("Oslo"), Variant("Dahl")}),
                                    "ID;NAME");
  EXPECT_EQ(both[0].AsInteger(), 1);
  EXPECT_EQ(both[1].AsString(), "Dahl");
  EXPECT_TRUE(table.Lookup("NAME", Variant("Zed"), "CITY").IsNull());
  EXPECT_EQ(table.FieldByName("NAME")->AsString(), "Berg");
  EXPECT_EQ(scrolls, 0);
  table.Next();
  EXPECT_EQ(table.FieldByName("NAME")->AsString(), "Adams");
}

}  // namespace
}  // namespace norvik::test
