// Filters of a cursor: generated filter expressions against record-by-record
// evaluation of the same tree, with and without fitting indexes; records
// entering and leaving a filtered view; the limits and errors.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/storage/cursor_filter_fixture.h"
#include "engine/storage/engine_error_probe.h"
#include "engine/storage/expr/expression_eval.h"
#include "engine/storage/expr/expression_values.h"
#include "engine/storage/filter.h"

namespace norvik::test {
namespace {

constexpr std::uint16_t kGerman = 0x0407;

// ---- Generated filter expressions ----

class TFilterTextGenerator {
 public:
  TFilterTextGenerator(std::mt19937& Random, int RowCount) : random_(Random), rows_(RowCount) {}

  std::string Expression(int Depth) {
    if (Depth == 0 || Pick(10) < 4) return Condition();
    switch (Pick(3)) {
      case 0:
        return "(" + Expression(Depth - 1) + ") AND (" + Expression(Depth - 1) + ")";
      case 1:
        return "(" + Expression(Depth - 1) + ") OR (" + Expression(Depth - 1) + ")";
      default:
        return "NOT (" + Expression(Depth - 1) + ")";
    }
  }

 private:
  unsigned Pick(unsigned N) { return random_() % N; }

  std::string Condition() {
    static const char* const kColumns[] = {"CODE", "NAME", "NAME", "UPPER(NAME)", "GRP",
                                           "AMOUNT", "DAY", "RATE", "FLAG"};
    const std::string column = kColumns[Pick(std::size(kColumns))];
    const std::string base = column == "UPPER(NAME)" ? "NAME" : column;
    switch (Pick(12)) {
      case 0:
        return column + (Pick(2) ? " IS NULL" : " IS NOT NULL");
      case 1: {
        std::string list;
        for (unsigned n = 0, count = 1 + Pick(4); n < count; ++n) {
          list += (n ? ", " : "") + Constant(base);
        }
        return column + (Pick(2) ? " NOT IN (" : " IN (") + list + ")";
      }
      case 2:
        return column + (Pick(2) ? " NOT BETWEEN " : " BETWEEN ") + Constant(base) + " AND " +
               Constant(base);
      case 3:
        if (base == "NAME") {
          static const char* const kPatterns[] = {"%", "_%", "%", "%"};
          const std::string start = RandomName(random_, 3);
          return column + (Pick(3) ? " LIKE '" : " NOT LIKE '") + start +
                 kPatterns[Pick(std::size(kPatterns))] + "'";
        }
        break;
      case 4:
        if (base == "NAME") {
          return column + (Pick(3) ? " = '" : " <> '") + RandomName(random_, 8) + "*'";
        }
        break;
      default:
        break;
    }
    static const char* const kOperators[] = {"=", "<>", "<", ">", "<=", ">="};
    const std::string op = kOperators[Pick(std::size(kOperators))];
    if (Pick(4) == 0) return Constant(base) + " " + op + " " + column;
    return column + " " + op + " " + Constant(base);
  }

  std::string Constant(const std::string& Column) {
    char text[64];
    if (Column == "CODE") {
      const int low = -rows_;
      const int high = 3 * (rows_ - 1) - rows_;
      const int extremes[] = {low - 1, low, high, high + 1, 2147483647, -2147483647};
      const int value = Pick(4) == 0 ? extremes[Pick(std::size(extremes))]
                                     : low - 2 + static_cast<int>(Pick(3 * rows_ + 4));
      return std::to_string(value);
    }
    if (Column == "NAME") return "'" + RandomName(random_, 9) + "'";
    if (Column == "GRP") {
      const int extremes[] = {32767, -32768, -3, 4};
      return std::to_string(Pick(4) == 0 ? extremes[Pick(4)] : static_cast<int>(Pick(8)) - 3);
    }
    if (Column == "AMOUNT") {
      const int cents = static_cast<int>(Pick(2401)) - 1200;
      if (Pick(5) == 0) {
        std::snprintf(text, sizeof text, "%.3f", cents / 100.0 + 0.005);
      } else {
        std::snprintf(text, sizeof text, "%.2f", cents / 100.0);
      }
      return text;
    }
    if (Column == "DAY") {
      if (Pick(5) == 0) return Pick(2) ? "'1900-01-01'" : "'2005-05-05'";
      return "'" + FilterDates()[Pick(FilterDates().size())] + "'";
    }
    if (Column == "RATE") {
      if (Pick(5) == 0) return Pick(2) ? "0.3" : "-5";
      std::snprintf(text, sizeof text, "%.17g", FilterRates()[Pick(FilterRates().size())]);
      return text;
    }
    return Pick(2) ? "TRUE" : "FALSE";
  }

  std::mt19937& random_;
  int rows_;
};

// ---- The differential test ----

struct TTableSetup {
  std::string Name;
  std::uint16_t Language = 0;
  std::vector<TIndexDef> Indexes;
};

std::vector<TIndexDef> AscendingIndexes() {
  return {IndexOn("ByCode", {kFCode}, true),        IndexOn("ByGroupCode", {kFGroup, kFCode}, false),
          IndexOn("ByNameCi", {kFName}, false, false, true), IndexOn("ByName", {kFName}, false),
          IndexOn("ByAmount", {kFAmount}, false),   IndexOn("ByDay", {kFDay}, false),
          IndexOn("ByRate", {kFRate}, false),       IndexOn("ByFlag", {kFFlag}, false)};
}

std::vector<TIndexDef> DescendingIndexes() {
  return {IndexOn("ByCode", {kFCode}, true, true),
          IndexOn("ByName", {kFName}, false, true),
          IndexOn("ByNameCi", {kFName}, false, true, true),
          IndexOn("ByGroup", {kFGroup}, false, true),
          IndexOn("ByAmount", {kFAmount}, false, true),
          IndexOn("ByDay", {kFDay}, false, true),
          IndexOn("ByRate", {kFRate}, false, true)};
}

class CursorFilterTest : public CursorTableTest {
 protected:
  TDataCursor& OpenFilterTable(const TTableSetup& Setup, std::vector<TFilterRow>& Rows) {
    NewCursor(Setup.Name, true)
        .CreateTable(Setup.Language, 0, 1, 0, false, "", "", 1024, FilterTableFields(), {}, true,
                     false);
    TDataCursor& cursor = NewCursor(Setup.Name, true);
    cursor.Open();
    AppendFilterRows(cursor, Rows);
    for (std::size_t i = 3; i < Rows.size(); i += 9) DeleteFilterRow(cursor, Rows[i]);
    for (const TIndexDef& index : Setup.Indexes) cursor.AddIndex(index);
    return cursor;
  }

  // Copies of the live records by record number.
  static std::map<std::int32_t, std::vector<std::uint8_t>> ReadRecords(
      TDataCursor& Cursor, const std::vector<TFilterRow>& Rows) {
    std::map<std::int32_t, std::vector<std::uint8_t>> records;
    TDataFile& file = Cursor.Table()->DataFile();
    for (const TFilterRow& row : Rows) {
      if (!row.Live) continue;
      TRecord* record = nullptr;
      EXPECT_TRUE(file.GetRecord(&Cursor, row.Slot, record));
      records[row.Slot].assign(record->Data(), record->Data() + record->Size());
      file.ReleaseRecord(record);
    }
    return records;
  }

  // The records the tree selects, evaluated one by one.
  static std::set<std::int32_t> Evaluated(
      TDataCursor& Cursor, const TExpToken* Tree,
      const std::map<std::int32_t, std::vector<std::uint8_t>>& Records) {
    TEvaluationContext context;
    context.Reader = &Cursor;
    context.LanguageId = Cursor.LanguageId();
    context.SortId = Cursor.SortId();
    context.ErrorCode = kFilterError;
    std::set<std::int32_t> selected;
    for (const auto& [slot, record] : Records) {
      TTokenHolder result(EvaluateExpression(Tree, record.data(), context));
      if (result->IsNull == 0 && IsTrueValue(result.get())) selected.insert(slot);
    }
    return selected;
  }

  static std::vector<std::uint8_t> CodeRecord(TDataCursor& Cursor, std::int32_t Code) {
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(Cursor.GetRecordSize()), 0);
    Cursor.PutTableField(kFCode, buffer.data(), reinterpret_cast<const std::uint8_t*>(&Code));
    return buffer;
  }

  // Runs generated filters over the table and compares each view with the
  // evaluation of the filter's own tree record by record.
  void RunDifferential(const TTableSetup& Setup, unsigned Seed, int RowCount, int Expressions) {
    std::mt19937 random(Seed);
    std::vector<TFilterRow> rows = RandomFilterRows(random, RowCount);
    TDataCursor& cursor = OpenFilterTable(Setup, rows);
    const bool indexed = !Setup.Indexes.empty();
    if (indexed) cursor.SwitchToIndex("ByCode");
    const auto records = ReadRecords(cursor, rows);
    std::map<std::int32_t, std::int32_t> codeOf;
    for (const TFilterRow& row : rows) codeOf[row.Slot] = row.Code;
    TFilterTextGenerator generator(random, RowCount);
    int answered = 0;
    int accepted = 0;
    for (int n = 0; n < Expressions; ++n) {
      const std::string text = generator.Expression(static_cast<int>(random() % 3));
      TAddFilterOptions options;
      std::string expression = text;
      options.Expression = expression;
      options.CaseInsensitive = random() % 3 == 0;
      options.NoPartialCompare = random() % 5 == 0;
      options.Flags.MayUseComplement = random() % 2 == 0;
      TFilter* filter = nullptr;
      try {
        filter = cursor.AddFilter(options);
      } catch (const ETesselEngineError&) {
        continue;  // a generated text the typing refuses
      }
      ++accepted;
      // A range on the code index for every third filter.
      std::int32_t low = INT32_MIN;
      std::int32_t high = INT32_MAX;
      const bool ranged = indexed && n % 3 == 0;
      if (ranged) {
        low = static_cast<std::int32_t>(random() % (3 * RowCount)) - RowCount;
        high = low + static_cast<std::int32_t>(random() % (3 * RowCount));
        const std::vector<std::uint8_t> from = CodeRecord(cursor, Setup.Indexes[0].Descending ? high : low);
        const std::vector<std::uint8_t> to = CodeRecord(cursor, Setup.Indexes[0].Descending ? low : high);
        cursor.SetRange(TKeySource::Record, {from.data(), 0}, {to.data(), 0});
      }
      cursor.ActivateFilter(filter);
      if (filter->Level() > 0) ++answered;
      std::set<std::int32_t> expected;
      for (std::int32_t slot : Evaluated(cursor, filter->Tree(), records)) {
        if (codeOf[slot] >= low && codeOf[slot] <= high) expected.insert(slot);
      }
      const std::set<std::int32_t> visible = VisibleSet(cursor);
      ASSERT_EQ(visible, expected) << Setup.Name << ": " << text << " (level "
                                   << int(filter->Level()) << ", case-insensitive "
                                   << options.CaseInsensitive << ", no partial "
                                   << options.NoPartialCompare << ", range " << low << ".."
                                   << high << ")";
      ASSERT_EQ(cursor.GetRecordCount(), static_cast<std::int32_t>(expected.size())) << text;
      cursor.DropFilter(filter);
      if (ranged) cursor.CancelRange();
    }
    EXPECT_GT(accepted, Expressions / 2) << Setup.Name;
    if (indexed) {
      EXPECT_GT(answered, accepted / 4) << Setup.Name;
    }
  }
};

TEST_F(CursorFilterTest, GeneratedFiltersShowWhatRecordByRecordEvaluationSelects) {
  const TTableSetup setups[] = {
      {"PLAIN", 0, {}},
      {"ASC", 0, AscendingIndexes()},
      {"DESC", 0, DescendingIndexes()},
      {"LANGASC", kGerman, AscendingIndexes()},
      {"LANGDESC", kGerman, DescendingIndexes()},
  };
  unsigned seed = 1500;
  for (const TTableSetup& setup : setups) {
    SCOPED_TRACE(setup.Name);
    RunDifferential(setup, ++seed, 1200, 500);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace norvik::test
