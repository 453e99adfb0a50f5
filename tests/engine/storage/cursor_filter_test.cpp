// Filters of a cursor: generated filter expressions against record-by-record
// evaluation of the same tree, with and without fitting indexes; records
// entering and leaving a filtered view; the limits and errors.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/storage/cursor_filter_fixture.h"
#include "engine/storage/engine_error_probe.h"
#include "engine/storage/engine_heap.h"
#include "engine/storage/expr/expression_eval.h"
#include "engine/storage/expr/expression_values.h"
#include "engine/storage/filter.h"

namespace norvik::test {
namespace {

constexpr std::uint16_t kGermanFilterLanguage = 0x0407;

// ---- Generated filter expressions ----

class TFilterTextGenerator {
 public:
  // Keeps a reference to the caller's generator, which must outlive this object. Rows and
  // expressions then come from one sequence, and a seed repeats both. RowCount places the CODE
  // constants around the codes RandomFilterRows gives.
  TFilterTextGenerator(std::mt19937& Random, int RowCount) : random_(Random), rows_(RowCount) {}

  // Builds nested text recursively. Depth bounds the nesting, and at any level four draws in ten
  // end in a plain condition, so shallow expressions are common even with a large Depth.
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

  // A condition on Column with Count values in no order, a quarter of them
  // again: IN or NOT IN, sometimes with a NULL among them, or for the integer
  // columns a chain of = joined by OR.
  std::string LongCondition(const std::string& Column, int Count) {
    std::vector<std::string> values;
    for (int n = 0; n < Count; ++n) values.push_back(Constant(Column));
    // The repeats are copies of values already drawn: a Count of 300 gives 375 values, at least 75
    // of them duplicates.
    for (int n = 0; n < Count / 4; ++n) values.push_back(values[Pick(static_cast<unsigned>(Count))]);
    std::shuffle(values.begin(), values.end(), random_);
    const bool integers = Column == "CODE" || Column == "GRP";
    // Form 0 is IN, form 1 is NOT IN and form 2 is the chain of equalities, which columns other
    // than CODE and GRP never draw.
    const unsigned form = Pick(integers ? 3 : 2);
    std::string text;
    for (const std::string& value : values) {
      if (form == 2) {
        text += (text.empty() ? "" : " OR ") + Column + " = " + value;
      } else {
        text += (text.empty() ? "" : ", ") + value;
      }
    }
    // The chain returns before the NULL is added, because a bare NULL fits a list but not a row of
    // comparisons.
    if (form == 2) return text;
    if (Pick(3) == 0) text += ", NULL";
    return Column + (form == 1 ? " NOT IN (" : " IN (") + text + ")";
  }

 private:
  // Returns 0 to N - 1; N must not be zero.
  unsigned Pick(unsigned N) { return random_() % N; }

  std::string Condition() {
    // NAME stands here twice and once more inside UPPER, so a third of the conditions test text.
    static const char* const kColumns[] = {"CODE", "NAME", "NAME", "UPPER(NAME)", "GRP",
                                           "AMOUNT", "DAY", "RATE", "FLAG"};
    const std::string column = kColumns[Pick(std::size(kColumns))];
    // UPPER(NAME) is compared with the same constants as NAME, in whatever case they were drawn,
    // so some of them can never equal an upper-case value.
    const std::string base = column == "UPPER(NAME)" ? "NAME" : column;
    switch (Pick(12)) {
      case 0:
        return column + (Pick(2) ? " IS NULL" : " IS NOT NULL");
      case 1: {
        std::string list;
        // Lists hold one to four values, and the same value may be drawn twice.
        for (unsigned n = 0, count = 1 + Pick(4); n < count; ++n) {
          list += (n ? ", " : "") + Constant(base);
        }
        return column + (Pick(2) ? " NOT IN (" : " IN (") + list + ")";
      }
      // The two bounds are drawn independently, so the lower one may come second and the interval
      // may be empty.
      case 2:
        return column + (Pick(2) ? " NOT BETWEEN " : " BETWEEN ") + Constant(base) + " AND " +
               Constant(base);
      case 3:
        // Patterns suit text alone. For other columns this case, like the next one, leaves the
        // switch and becomes an ordinary comparison.
        if (base == "NAME") {
          // Three of the four entries are a plain percent sign, so most patterns are a prefix
          // search; the fourth also demands one more character.
          static const char* const kPatterns[] = {"%", "_%", "%", "%"};
          const std::string start = RandomName(random_, 3);
          return column + (Pick(3) ? " LIKE '" : " NOT LIKE '") + start +
                 kPatterns[Pick(std::size(kPatterns))] + "'";
        }
        break;
      case 4:
        if (base == "NAME") {
          // A closing asterisk asks for a prefix match: NAME = 'a*' keeps both a and ab.
          // RunDifferential turns that reading off for some filters through NoPartialCompare.
          return column + (Pick(3) ? " = '" : " <> '") + RandomName(random_, 8) + "*'";
        }
        break;
      default:
        break;
    }
    static const char* const kOperators[] = {"=", "<>", "<", ">", "<=", ">="};
    const std::string op = kOperators[Pick(std::size(kOperators))];
    // One comparison in four has its constant on the left, which the engine must turn round before
    // an index on the column can serve it.
    if (Pick(4) == 0) return Constant(base) + " " + op + " " + column;
    return column + " " + op + " " + Constant(base);
  }

  // Writes a literal for the column, mixing values the rows hold with values just outside them or
  // in the gaps between them.
  std::string Constant(const std::string& Column) {
    char text[64];
    if (Column == "CODE") {
      // For 500 rows the lowest code is -500 and the highest is 3 * 499 - 500 = 997, the same ends
      // RandomFilterRows produces.
      const int low = -rows_;
      const int high = 3 * (rows_ - 1) - rows_;
      const int extremes[] = {low - 1, low, high, high + 1, 2147483647, -2147483647};
      // One draw in four takes an extreme. The others run from two below the lowest code to four
      // above the highest, -502 to 1001 for 500 rows, and about two in three of them match no
      // code.
      const int value = Pick(4) == 0 ? extremes[Pick(std::size(extremes))]
                                     : low - 2 + static_cast<int>(Pick(3 * rows_ + 4));
      return std::to_string(value);
    }
    // Up to nine characters, while the column holds seven, so some constants are longer than any
    // stored name.
    if (Column == "NAME") return "'" + RandomName(random_, 9) + "'";
    if (Column == "GRP") {
      // Rows hold groups -2 to 3, so -3 and 4 lie just outside them, and the other two are the
      // ends of the 16-bit range.
      const int extremes[] = {32767, -32768, -3, 4};
      return std::to_string(Pick(4) == 0 ? extremes[Pick(4)] : static_cast<int>(Pick(8)) - 3);
    }
    if (Column == "AMOUNT") {
      // Runs from -12.00 to 12.00, a little past the -10.00 to 10.00 of the rows at both ends.
      const int cents = static_cast<int>(Pick(2401)) - 1200;
      if (Pick(5) == 0) {
        // Adds half a cent, as in 1.505 for 150 cents. No stored amount has three places, so
        // equality finds nothing while < and > must still split the rows correctly.
        std::snprintf(text, sizeof text, "%.3f", cents / 100.0 + 0.005);
      } else {
        std::snprintf(text, sizeof text, "%.2f", cents / 100.0);
      }
      return text;
    }
    if (Column == "DAY") {
      // Neither date is held by a row: the first lies before all of them, the second between two
      // of them.
      if (Pick(5) == 0) return Pick(2) ? "'1900-01-01'" : "'2005-05-05'";
      return "'" + FilterDates()[Pick(FilterDates().size())] + "'";
    }
    if (Column == "RATE") {
      // 0.3 falls between the stored 0.25 and 1.0, and -5 lies below the lowest rate.
      if (Pick(5) == 0) return Pick(2) ? "0.3" : "-5";
      // Seventeen significant digits bring a double back unchanged, so equality with a stored rate
      // can hold.
      std::snprintf(text, sizeof text, "%.17g", FilterRates()[Pick(FilterRates().size())]);
      return text;
    }
    // What is left is FLAG; a column name not handled above would get a boolean literal too.
    return Pick(2) ? "TRUE" : "FALSE";
  }

  std::mt19937& random_;
  int rows_;
};

// ---- The differential test ----

struct TTableSetup {
  std::string Name;
  std::uint16_t Language = 0;
  // When there are any, the first must be the index on CODE: RunDifferential reads its direction
  // to order the ends of a range.
  std::vector<TIndexDef> Indexes;
};

// Covers every column the generator names. GRP is served by the leading part of a two-column
// index, and NAME has one index that ignores case and one that does not.
std::vector<TIndexDef> AscendingIndexes() {
  return {IndexOn("ByCode", {kFCode}, true),        IndexOn("ByGroupCode", {kFGroup, kFCode}, false),
          IndexOn("ByNameCi", {kFName}, false, false, true), IndexOn("ByName", {kFName}, false),
          IndexOn("ByAmount", {kFAmount}, false),   IndexOn("ByDay", {kFDay}, false),
          IndexOn("ByRate", {kFRate}, false),       IndexOn("ByFlag", {kFFlag}, false)};
}

// Has no index on FLAG, so conditions on that column must be evaluated from the records in these
// setups.
std::vector<TIndexDef> DescendingIndexes() {
  return {IndexOn("ByCode", {kFCode}, true, true),
          IndexOn("ByName", {kFName}, false, true),
          IndexOn("ByNameCi", {kFName}, false, true, true),
          IndexOn("ByGroup", {kFGroup}, false, true),
          IndexOn("ByAmount", {kFAmount}, false, true),
          IndexOn("ByDay", {kFDay}, false, true),
          IndexOn("ByRate", {kFRate}, false, true)};
}

// Creates the generated tables and supplies the reference result: ReadRecords copies the live
// records and Evaluated runs a filter's tree over the copies, without using an index or a bitmap.
class CursorFilterTest : public CursorTableTest {
 protected:
  // One cursor creates the table and a second one opens it. Rows receives the slots and the
  // cleared Live marks, so it must be the vector the test later compares with.
  TDataCursor& OpenFilterTable(const TTableSetup& Setup, std::vector<TFilterRow>& Rows,
                               bool DeleteSome = true) {
    NewCursor(Setup.Name, true)
        .CreateTable(Setup.Language, 0, 1, 0, false, "", "", 1024, FilterTableFields(), {}, true,
                     false);
    TDataCursor& cursor = NewCursor(Setup.Name, true);
    cursor.Open();
    AppendFilterRows(cursor, Rows);
    // Deletes rows 3, 12, 21 and so on, 56 of 500, leaving holes among the record numbers that no
    // view may show.
    for (std::size_t i = 3; DeleteSome && i < Rows.size(); i += 9) DeleteFilterRow(cursor, Rows[i]);
    // The indexes come last and are built from the finished records. AppendFilterRows inserts no
    // keys for them, so adding them earlier would leave them without these rows.
    for (const TIndexDef& index : Setup.Indexes) cursor.AddIndex(index);
    return cursor;
  }

  // Copies of the live records by record number.
  static std::map<std::int32_t, std::vector<std::uint8_t>> ReadRecords(
      TDataCursor& Cursor, const std::vector<TFilterRow>& Rows) {
    std::map<std::int32_t, std::vector<std::uint8_t>> records;
    TDataFile& file = Cursor.Table()->DataFile();
    for (const TFilterRow& row : Rows) {
      // A deleted row keeps its old slot, which no longer belongs to a live record.
      if (!row.Live) continue;
      TRecord* record = nullptr;
      EXPECT_TRUE(file.GetRecord(&Cursor, row.Slot, record));
      // The bytes are copied before the release, as the record's buffer may be used only while the
      // record is held.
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
    // Text must compare under the cursor's own language and sort order; with other settings the
    // reference would order accented names differently from the view.
    context.LanguageId = Cursor.LanguageId();
    context.SortId = Cursor.SortId();
    context.ErrorCode = kFilterError;
    std::set<std::int32_t> selected;
    for (const auto& [slot, record] : Records) {
      TTokenHolder result(EvaluateExpression(Tree, record.data(), context));
      // A condition that comes out null does not select its record, just as one that comes out
      // false.
      if (result->IsNull == 0 && IsTrueValue(result.get())) selected.insert(slot);
    }
    return selected;
  }

  // A zeroed record with CODE alone filled in. That is enough for a key of the code index or a
  // filter on CODE; other columns carry no meaningful value.
  static std::vector<std::uint8_t> CodeRecord(TDataCursor& Cursor, std::int32_t Code) {
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(Cursor.GetRecordSize()), 0);
    Cursor.PutTableField(kFCode, buffer.data(), reinterpret_cast<const std::uint8_t*>(&Code));
    return buffer;
  }

  // Runs generated filters over the table and compares each view with the
  // evaluation of the filter's own tree record by record.
  void RunDifferential(const TTableSetup& Setup, unsigned Seed, int RowCount, int Expressions) {
    // This one generator makes the rows, the expressions, the options and the ranges, so an added
    // or removed draw changes everything that follows it.
    std::mt19937 random(Seed);
    std::vector<TFilterRow> rows = RandomFilterRows(random, RowCount);
    TDataCursor& cursor = OpenFilterTable(Setup, rows);
    const bool indexed = !Setup.Indexes.empty();
    // The ranges below are given as CODE values, so the code index must be the current one when
    // SetRange is called.
    if (indexed) cursor.SwitchToIndex("ByCode");
    const auto records = ReadRecords(cursor, rows);
    std::map<std::int32_t, std::int32_t> codeOf;
    // Slots are unique, so a record number found by the evaluation leads back to the code the
    // range is checked against.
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
        // Nothing has been activated or limited yet at this point, so skipping the text leaves no
        // state behind for the next round.
        continue;  // a generated text the typing refuses
      }
      ++accepted;
      // A range on the code index for every third filter.
      std::int32_t low = INT32_MIN;
      std::int32_t high = INT32_MAX;
      // Ranges need an index to run on, so the setup without indexes always views the whole table.
      const bool ranged = indexed && n % 3 == 0;
      if (ranged) {
        // For 500 rows the lower end lies between -500 and 999 and the upper end up to 1499 above
        // it, so a range can hold nearly all rows or none.
        low = static_cast<std::int32_t>(random() % (3 * RowCount)) - RowCount;
        high = low + static_cast<std::int32_t>(random() % (3 * RowCount));
        // A descending index meets the high code first, so the ends change places; in the other
        // order the range would start after it ends.
        const std::vector<std::uint8_t> from = CodeRecord(cursor, Setup.Indexes[0].Descending ? high : low);
        const std::vector<std::uint8_t> to = CodeRecord(cursor, Setup.Indexes[0].Descending ? low : high);
        cursor.SetRange(TKeySource::Record, {from.data(), 0}, {to.data(), 0});
      }
      cursor.ActivateFilter(filter);
      // Level 2 means indexes answer the whole filter, level 1 that they answer part of it, and
      // level 0 that the records must be evaluated.
      if (filter->Level() > 0) ++answered;
      std::set<std::int32_t> expected;
      // The tree knows nothing of the range, so the range is applied here by hand with both ends
      // included. What a text means is pinned by the spelled-out tables of CursorFilterCaseTest;
      // this comparison checks how the tree is answered.
      for (std::int32_t slot : Evaluated(cursor, filter->Tree(), records)) {
        if (codeOf[slot] >= low && codeOf[slot] <= high) expected.insert(slot);
      }
      const std::set<std::int32_t> visible = VisibleSet(cursor);
      ASSERT_EQ(visible, expected) << Setup.Name << ": " << text << " (level "
                                   << int(filter->Level()) << ", case-insensitive "
                                   << options.CaseInsensitive << ", no partial "
                                   << options.NoPartialCompare << ", range " << low << ".."
                                   << high << ")";
      // The count must agree with the bitmap the set was read from.
      ASSERT_EQ(cursor.GetRecordCount(), static_cast<std::int32_t>(expected.size())) << text;
      // The filter and the range are both taken away again, or the next round would show an
      // intersection with this one.
      cursor.DropFilter(filter);
      if (ranged) cursor.CancelRange();
    }
    // Guards against an empty run: if typing refused most texts, or indexes answered few filters,
    // the comparisons above would pass without testing much.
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
      {"LANGASC", kGermanFilterLanguage, AscendingIndexes()},
      {"LANGDESC", kGermanFilterLanguage, DescendingIndexes()},
  };
  // The setups use seeds 1501 to 1505, so each has rows of its own and still repeats from run to
  // run.
  unsigned seed = 1500;
  for (const TTableSetup& setup : setups) {
    SCOPED_TRACE(setup.Name);
    RunDifferential(setup, ++seed, 500, 400);
    // A failed ASSERT leaves RunDifferential but not this test, so the loop has to be stopped
    // here.
    if (HasFatalFailure()) return;
  }
}


// Lists of hundreds of values in no order, with repeats, values no key holds
// and NULLs, as imported criteria make them: the view is what record-by-record
// evaluation selects, under ascending and descending indexes and a language.
TEST_F(CursorFilterTest, LongUnorderedListsShowWhatRecordByRecordEvaluationSelects) {
  const TTableSetup setups[] = {
      {"LISTASC", 0, AscendingIndexes()},
      {"LISTDESC", 0, DescendingIndexes()},
      {"LISTLANG", kGermanFilterLanguage, AscendingIndexes()},
  };
  unsigned seed = 2600;
  for (const TTableSetup& setup : setups) {
    SCOPED_TRACE(setup.Name);
    std::mt19937 random(++seed);
    std::vector<TFilterRow> rows = RandomFilterRows(random, 500);
    TDataCursor& cursor = OpenFilterTable(setup, rows);
    const auto records = ReadRecords(cursor, rows);
    TFilterTextGenerator generator(random, 500);
    int answered = 0;
    // Seven columns with six rounds each give 42 filters per setup.
    for (const char* column : {"CODE", "NAME", "GRP", "AMOUNT", "DAY", "RATE", "FLAG"}) {
      for (int round = 0; round < 6; ++round) {
        // A list has 375 values after the repeats, and a NULL may follow them.
        const std::string text = generator.LongCondition(column, 300);
        TAddFilterOptions options;
        options.Expression = text;
        // Even rounds permit answering through the complement and odd rounds do not, so both ways
        // are tried on every column.
        options.Flags.MayUseComplement = round % 2 == 0;
        TFilter* filter = nullptr;
        try {
          filter = cursor.AddFilter(options);
        } catch (const ETesselEngineError&) {
          continue;  // a number written with the other decimal separator than the language's
        }
        cursor.ActivateFilter(filter);
        // Counts the lists answered wholly from indexes; partial answers do not count here.
        if (filter->Level() == 2) ++answered;
        ASSERT_EQ(VisibleSet(cursor), Evaluated(cursor, filter->Tree(), records))
            << text.substr(0, 60) << " (level " << int(filter->Level()) << ")";
        cursor.DropFilter(filter);
      }
    }
    // More than a third of the 42 lists must be answered by indexes alone, counting the refused
    // ones as misses.
    EXPECT_GT(answered, 14);
  }
}

// Several filters at once, some placed last, one a record callback: the view
// is what every one of them keeps.
TEST_F(CursorFilterTest, SeveralActiveFiltersShowWhatEveryOneKeeps) {
  std::mt19937 random(77);
  std::vector<TFilterRow> rows = RandomFilterRows(random, 800);
  TDataCursor& cursor = OpenFilterTable({"MULTI", 0, AscendingIndexes()}, rows);
  const auto records = ReadRecords(cursor, rows);
  TFilterTextGenerator generator(random, 800);
  // The callback keeps records with an even code and counts its calls.
  int calls = 0;
  for (int round = 0; round < 40; ++round) {
    std::vector<TFilter*> filters;
    std::vector<std::set<std::int32_t>> kept;
    // Two to four filters, fewer when typing refuses a text.
    const int count = 2 + static_cast<int>(random() % 3);
    for (int n = 0; n < count; ++n) {
      TAddFilterOptions options;
      options.Flags.OrderedLast = random() % 2 == 0;
      options.Flags.MayUseComplement = random() % 2 == 0;
      // Declared outside the branch so the text still exists when AddFilter reads the options.
      std::string text;
      // The first filter of every even round is the callback, which makes twenty in all, and it is
      // never lost to a refused text.
      if (n == 0 && round % 2 == 0) {
        options.UserData = &calls;
        options.Callback = [&cursor, &calls](void* UserData, const std::uint8_t* Record,
                                             std::int32_t) {
          ++calls;
          // The pointer given in the options must reach the callback unchanged.
          EXPECT_EQ(UserData, &calls);
          bool isNull = true;
          std::int32_t code = 0;
          cursor.GetTableField(kFCode, Record, isNull, reinterpret_cast<std::uint8_t*>(&code));
          // The remainder of a negative odd code is -1 in C++, so the test is against 0 and not
          // against 1.
          return code % 2 == 0;
        };
      } else {
        text = generator.Expression(static_cast<int>(random() % 3));
        options.Expression = text;
      }
      TFilter* filter = nullptr;
      try {
        filter = cursor.AddFilter(options);
      } catch (const ETesselEngineError&) {
        continue;
      }
      filters.push_back(filter);
      if (filter->IsCallback()) {
        // A callback cannot be answered from an index and has no expression, hence level 0 and no
        // tree.
        EXPECT_EQ(filter->Level(), 0);
        EXPECT_EQ(filter->Tree(), nullptr);
        std::set<std::int32_t> selected;
        // The expected set comes from the rows and not from calling the callback, so calls counts
        // the engine's calls alone.
        for (const TFilterRow& row : rows) {
          if (row.Live && row.Code % 2 == 0) selected.insert(row.Slot);
        }
        kept.push_back(selected);
      } else {
        kept.push_back(Evaluated(cursor, filter->Tree(), records));
      }
    }
    // Activated in random order; every step shows the intersection so far.
    std::vector<std::size_t> order(filters.size());
    // The filters are activated by position in this list, so kept stays paired with filters while
    // the order is shuffled.
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), random);
    std::set<std::int32_t> expected;
    // Before any filter is active every live record is shown.
    for (const auto& [slot, record] : records) expected.insert(slot);
    for (std::size_t i : order) {
      cursor.ActivateFilter(filters[i]);
      std::set<std::int32_t> both;
      for (std::int32_t slot : expected) {
        if (kept[i].count(slot)) both.insert(slot);
      }
      expected = both;
      // Checked after every activation and not just at the end, so a wrong step is not hidden by a
      // later filter that removes the same records.
      ASSERT_EQ(VisibleSet(cursor), expected) << "round " << round;
    }
    // Filters placed last come after all the others in the list.
    bool last = false;
    for (int n = 0; n < cursor.FilterCount(); ++n) {
      // Once a filter placed last has been met, the flag stays set and any ordinary filter after
      // it fails.
      if (cursor.FilterAt(n)->OrderedLast()) last = true;
      EXPECT_TRUE(!last || cursor.FilterAt(n)->OrderedLast());
    }
    // A null filter means all of them. Deactivating brings back every live record while the
    // filters stay in the list; dropping then empties the list.
    cursor.DeactivateFilter(nullptr);
    EXPECT_EQ(cursor.GetRecordCount(), static_cast<std::int32_t>(records.size()));
    cursor.DropFilter(nullptr);
    EXPECT_EQ(cursor.FilterCount(), 0);
  }
  // Shows that the callback really took part.
  EXPECT_GT(calls, 0);
}


// Record numbers in the order navigation visits them.
std::vector<std::int32_t> Walk(TDataCursor& Cursor) {
  // Starts before the first record and steps until GetNextRecord returns something other than 0,
  // taking the record number out of the buffer it filled. The current index decides the order.
  std::vector<std::int32_t> visited;
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(Cursor.GetRecordSize()), 0);
  Cursor.MoveToBOF();
  while (Cursor.GetNextRecord(buffer.data()) == 0) {
    visited.push_back(TDataCursor::GetRecordNumber(buffer.data()));
  }
  return visited;
}

// Records appended, changed and deleted behind a filtered view enter and
// leave it through the bitmaps that follow written records.
TEST_F(CursorFilterTest, RecordsEnterAndLeaveAFilteredView) {
  std::mt19937 random(5);
  TDataCursor& cursor = OpenModelTable();
  std::vector<TModelRow> rows = RandomRows(random, 300);
  AppendRows(cursor, rows);
  cursor.AddIndex(IndexOn("ByName", {kNameField}, false));
  // Repeats both filters in C++. A null name counts as empty text, which sorts below b and so
  // fails.
  const auto passes = [](const TModelRow& Row) {
    return Row.Live && Row.Group == 1 && Row.Name.value_or("") >= "b";
  };
  TAddFilterOptions byGroup;
  byGroup.Expression = "GRP = 1";
  TAddFilterOptions byName;
  byName.Expression = "NAME >= 'b'";
  TFilter* group = cursor.AddFilter(byGroup);
  TFilter* name = cursor.AddFilter(byName);
  cursor.ActivateFilter(group);
  cursor.ActivateFilter(name);
  // Only NAME has an index here, so the view combines a bitmap made by reading records with one
  // made from keys.
  EXPECT_EQ(group->Level(), 0);
  EXPECT_EQ(name->Level(), 2);
  const auto check = [&](const std::string& Step) {
    std::vector<std::int32_t> expected;
    for (const TModelRow& row : rows) {
      if (passes(row)) expected.push_back(row.Slot);
    }
    // With no index selected navigation follows record numbers, so the expected slots are sorted
    // before the comparison with the walk.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(cursor.GetRecordCount(), static_cast<std::int32_t>(expected.size())) << Step;
    EXPECT_EQ(Walk(cursor), expected) << Step;
  };
  check("start");

  // New records: one that passes, one that fails each filter.
  std::vector<TModelRow> added(3);
  // In order: a row both filters keep, one the group filter rejects, and one the name filter
  // rejects.
  added[0].Code = 10001, added[0].Name = "bb", added[0].Group = 1;
  added[1].Code = 10002, added[1].Name = "bb", added[1].Group = 2;
  added[2].Code = 10003, added[2].Name = "a", added[2].Group = 1;
  AppendRows(cursor, added);
  {
    // Their keys go into the name index, as record editing would put them.
    const TTableWriteLock lock(*cursor.Table());
    const std::uint8_t saved = cursor.IndexNo();
    // BuildKey and InsertKey work on the current index, so the name index is selected for the
    // moment. The old number is put back afterwards, or the walk in check would follow names and
    // not record numbers.
    cursor.SetIndexNo(1);
    for (const TModelRow& row : added) {
      std::vector<std::uint8_t> key(kRangeKeySize, 0);
      cursor.BuildKey(RecordOf(cursor, row).data(), key.data());
      cursor.InsertKey(key.data(), row.Slot);
    }
    cursor.SetIndexNo(saved);
  }
  for (const TModelRow& row : added) {
    const std::int32_t before = cursor.GetRecordCount();
    // Takes the record's bytes and updates the active filters' bitmaps for this one record. The
    // count may rise by one for a row that passes and must stay the same otherwise.
    cursor.UpdateBitmapsForRecord(row.Slot, RecordOf(cursor, row).data());
    EXPECT_EQ(cursor.GetRecordCount(), before + (passes(row) ? 1 : 0)) << row.Code;
    // Added after its own check, so the step check below expects exactly the rows whose bitmaps
    // have been updated.
    rows.push_back(row);
  }
  check("appended");

  // Changed in place: the failing record now passes, a passing one fails.
  TDataFile& file = cursor.Table()->DataFile();
  // Changes the expected row and the stored record together. GRP is in no index, so no key has to
  // be moved.
  const auto change = [&](TModelRow& Row, std::int16_t Group) {
    Row.Group = Group;
    TRecord* record = nullptr;
    ASSERT_TRUE(file.GetRecord(&cursor, Row.Slot, record));
    cursor.PutTableField(kGroupField, record->Data(), reinterpret_cast<const std::uint8_t*>(&Group));
    record->MarkDirty();
    // The update below runs after the record is released, so it works on a copy.
    const std::vector<std::uint8_t> copy(record->Data(), record->Data() + record->Size());
    file.ReleaseRecord(record);
    cursor.UpdateBitmapsForRecord(Row.Slot, copy.data());
  };
  // With three rows added at the end, size - 2 is the one with group 2, which now passes, and size
  // - 3 is the one that passed until now.
  change(rows[rows.size() - 2], 1);
  change(rows[rows.size() - 3], 0);
  check("changed");

  // Deleted: a shown record leaves.
  for (TModelRow& row : rows) {
    if (passes(row)) {
      // Deleting the record and clearing its bits are separate calls here; without the second the
      // bitmaps would still hold the deleted slot. One row is enough, so the loop stops.
      DeleteRow(cursor, row);
      cursor.RemoveRecordFromBitmaps(row.Slot);
      break;
    }
  }
  check("deleted");

  // A refresh rebuilds the filters from the table as it is.
  cursor.RefreshRange();
  check("refreshed");
}

// Small tables whose rows the tests spell out.
class CursorFilterCaseTest : public CursorFilterTest {
 protected:
  TDataCursor& Table(const std::string& Name, std::vector<TIndexDef> Indexes) {
    // A test may build several tables, and the rows describe the latest one; Codes would mismatch
    // a cursor of an earlier table.
    rows.clear();
    // The position is the row's code, so code 3 is the accented letter and code 7 the null name.
    const char* const names[] = {"a", "A", "b", "\xE9", "ab", "Ab", "B", ""};
    for (int i = 0; i < 8; ++i) {
      TFilterRow row;
      row.Code = i;
      if (*names[i] != '\0') row.Name = names[i];
      row.Cents = 100 * (i + 1);  // 1.00 .. 8.00
      // Group 0 holds codes 0, 3 and 6, group 1 holds 1, 4 and 7, and group 2 holds 2 and 5.
      row.Group = static_cast<std::int16_t>(i % 3);
      rows.push_back(row);
    }
    // Passing false keeps all eight rows, which the expected sets in the tests rely on.
    return OpenFilterTable({Name, 0, std::move(Indexes)}, rows, false);
  }

  TFilter* Add(TDataCursor& Cursor, const std::string& Text, bool CaseInsensitive = false) {
    texts.push_back(Text);
    TAddFilterOptions options;
    // The option refers to the stored text and not to the argument, so the characters stay in
    // place as long as the fixture lives.
    options.Expression = texts.back();
    options.CaseInsensitive = CaseInsensitive;
    return Cursor.AddFilter(options);
  }

  // Codes of the rows a cursor shows.
  std::set<std::int32_t> Codes(const TDataCursor& Cursor) const {
    std::set<std::int32_t> codes;
    // Turns record numbers into codes, so the tests can state their results without knowing slots.
    for (std::int32_t slot : VisibleSet(Cursor)) {
      for (const TFilterRow& row : rows) {
        if (row.Slot == slot) codes.insert(row.Code);
      }
    }
    return codes;
  }

  std::vector<TFilterRow> rows;
  // A deque does not move its elements when one is added at the end, so texts given to earlier
  // filters stay where they are.
  std::deque<std::string> texts;
};

TEST_F(CursorFilterCaseTest, AConstantOnTheLeftIsTurnedRound) {
  // Both rounds run within one test, so the tables carry different names.
  for (bool indexed : {false, true}) {
    std::vector<TIndexDef> indexes;
    if (indexed) indexes.push_back(IndexOn("ByAmount", {kFAmount}, false));
    TDataCursor& cursor = Table(indexed ? "TURNI" : "TURN", indexes);
    // Amounts are the code plus one, so 1.00 to 4.00 pass, which are codes 0 to 3; code 4 has
    // exactly 5.00 and must stay out.
    TFilter* turned = Add(cursor, "5 > AMOUNT");
    cursor.ActivateFilter(turned);
    // Level 2 shows that the turned condition reached the index on AMOUNT. The right rows alone
    // would not prove it.
    EXPECT_EQ(turned->Level(), indexed ? 2 : 0);
    EXPECT_EQ(Codes(cursor), (std::set<std::int32_t>{0, 1, 2, 3})) << indexed;
    cursor.DropFilter(turned);
    TFilter* plain = Add(cursor, "AMOUNT < 5");
    cursor.ActivateFilter(plain);
    EXPECT_EQ(Codes(cursor), (std::set<std::int32_t>{0, 1, 2, 3})) << indexed;
  }
}

TEST_F(CursorFilterCaseTest, AnIndexAnswersWithoutReadingRecords) {
  for (bool indexed : {false, true}) {
    std::vector<TIndexDef> indexes;
    if (indexed) indexes.push_back(IndexOn("ByCode", {kFCode}, true));
    TDataCursor& cursor = Table(indexed ? "READI" : "READ", indexes);
    // Leaves seven live rows, and takes out one that would pass, so an index answer must not bring
    // it back.
    DeleteFilterRow(cursor, rows[3]);
    // Reads are compared as a difference, since the counter may already have moved.
    const std::int64_t before = cursor.FilterRecordReads();
    cursor.ActivateFilter(Add(cursor, "CODE >= 2"));
    // Every live record once, or none.
    EXPECT_EQ(cursor.FilterRecordReads() - before, indexed ? 0 : 7) << indexed;
    EXPECT_EQ(Codes(cursor), (std::set<std::int32_t>{2, 4, 5, 6, 7})) << indexed;
  }
}

TEST_F(CursorFilterCaseTest, TheCaseInsensitiveOptionPicksTheCaseInsensitiveIndex) {
  // The one index treats a and A as the same key.
  TDataCursor& cursor = Table("CASE", {IndexOn("ByNameCi", {kFName}, false, false, true)});
  std::int64_t before = cursor.FilterRecordReads();
  TFilter* exact = Add(cursor, "NAME = 'a'");
  cursor.ActivateFilter(exact);
  // An exact comparison cannot be settled by keys that do not tell the cases apart, so the filter
  // reads the records and finds code 0 alone.
  EXPECT_EQ(exact->Level(), 0);
  EXPECT_GT(cursor.FilterRecordReads(), before);
  EXPECT_EQ(Codes(cursor), (std::set<std::int32_t>{0}));
  cursor.DropFilter(exact);

  before = cursor.FilterRecordReads();
  TFilter* blind = Add(cursor, "NAME = 'a'", true);
  cursor.ActivateFilter(blind);
  EXPECT_EQ(blind->Level(), 2);
  // The option changes the tree itself: its root is now a string comparison token, which lets the
  // index serve it without reading a record.
  EXPECT_EQ(blind->Tree()->Kind, kTokenStringCompare);
  EXPECT_EQ(cursor.FilterRecordReads(), before);
  EXPECT_EQ(Codes(cursor), (std::set<std::int32_t>{0, 1}));
  cursor.DropFilter(blind);

  // UPPER(column) is answered from the same index, its constant as written.
  TFilter* upper = Add(cursor, "UPPER(NAME) = 'AB'");
  cursor.ActivateFilter(upper);
  EXPECT_EQ(upper->Level(), 2);
  // Codes 4 and 5 hold ab and Ab, which are both AB in upper case.
  EXPECT_EQ(Codes(cursor), (std::set<std::int32_t>{4, 5}));
}

TEST_F(CursorFilterCaseTest, ConditionsBeyondTheEndsOfTheKeysSelectNothing) {
  TDataCursor& cursor = Table("ENDS", {IndexOn("ByCode", {kFCode}, true),
                                       IndexOn("ByGroup", {kFGroup}, false, true),
                                       IndexOn("ByName", {kFName}, false)});
  // Each text must be answered by its index alone, including values past the highest or lowest key
  // and past the range of the type. The name cases show byte order, where capitals come before
  // small letters: B is below b, so NAME < 'b' keeps code 6, and the accented letter is above
  // both. The ten-character constant is longer than the column, yet it still sorts after ab and
  // before b.
  const std::pair<const char*, std::set<std::int32_t>> cases[] = {
      {"CODE > 2147483647", {}},       {"CODE < -2147483647", {}},
      {"CODE > 7", {}},                {"CODE < 0", {}},
      {"CODE >= 7", {7}},              {"CODE <= 0", {0}},
      {"GRP > 32767", {}},             {"GRP < -32768", {}},
      {"GRP > 1", {2, 5}},             {"GRP <> 1", {0, 2, 3, 5, 6}},
      {"CODE IN (1, 3, 99)", {1, 3}},  {"CODE NOT BETWEEN 1 AND 6", {0, 7}},
      {"NOT (CODE > 3) AND GRP = 0", {0, 3}},
      // A null string orders as empty text, from the index as record by record.
      {"NAME < 'b'", {0, 1, 4, 5, 6, 7}}, {"NAME <= 'B'", {1, 5, 6, 7}},
      {"NAME >= ''", {0, 1, 2, 3, 4, 5, 6, 7}}, {"NAME = ''", {7}},
      {"NAME IS NOT NULL", {0, 1, 2, 3, 4, 5, 6}}, {"NAME > '\xE9'", {}},
      {"NAME = 'a*'", {0, 4}}, {"NAME > 'abcdefghij'", {2, 3}},
      {"NAME = 'abcdefghij'", {}},
  };
  for (const auto& [text, codes] : cases) {
    TFilter* filter = Add(cursor, text);
    cursor.ActivateFilter(filter);
    EXPECT_EQ(filter->Level(), 2) << text;
    EXPECT_EQ(Codes(cursor), codes) << text;
    // Dropped before the next case, whose result would otherwise be intersected with this one.
    cursor.DropFilter(filter);
  }
}

TEST_F(CursorFilterCaseTest, LevelsOfCombinedConditions) {
  TDataCursor& cursor = Table("LEVELS", {IndexOn("ByCode", {kFCode}, true)});
  // CODE has an index and GRP has none. Under AND the indexed side can narrow the records to be
  // read, which gives level 1.
  TFilter* both = Add(cursor, "GRP = 1 AND CODE > 2");
  EXPECT_EQ(both->Level(), 1);
  // The side the index answers goes first.
  EXPECT_EQ(both->Tree()->Left->Optimization, 2);
  cursor.ActivateFilter(both);
  // Codes 1, 4 and 7 have group 1, and the last two are above 2.
  EXPECT_EQ(Codes(cursor), (std::set<std::int32_t>{4, 7}));
  // Under OR a record may pass through GRP alone, so the keys of CODE cannot leave any record out
  // and the level falls to 0.
  EXPECT_EQ(Add(cursor, "GRP = 1 OR CODE > 2")->Level(), 0);
  EXPECT_EQ(Add(cursor, "CODE = 1 OR CODE > 2")->Level(), 2);
  EXPECT_EQ(Add(cursor, "NOT (CODE = 1)")->Level(), 2);
  // The index holds CODE itself and not the result of a sum, even when adding zero changes
  // nothing.
  EXPECT_EQ(Add(cursor, "CODE + 0 = 1")->Level(), 0);

  // Counting (the SQL executor's question): a condition below another that
  // covers more than nine tenths of the records is not worth the index.
  TTokenHolder wide(CopyExpression(Add(cursor, "CODE >= 0")->Tree()));
  EXPECT_EQ(cursor.GetConditionOptimization(kOpAnd, wide.get(), true), 0);
  // With no operator above it the same condition is worth the index again.
  EXPECT_EQ(cursor.GetConditionOptimization(0, wide.get(), true), 2);
  // Codes 5, 6 and 7 are three of eight records, well under nine tenths.
  TTokenHolder narrow(CopyExpression(Add(cursor, "CODE >= 5")->Tree()));
  EXPECT_EQ(cursor.GetConditionOptimization(kOpAnd, narrow.get(), true), 2);
}

TEST_F(CursorFilterCaseTest, LimitsAndErrors) {
  TDataCursor& cursor = Table("LIMITS", {});
  TAddFilterOptions callback;
  callback.Callback = [](void*, const std::uint8_t*, std::int32_t) { return true; };
  // Sixty-four filters fit one cursor even while none is active; the next one must be refused.
  for (int n = 0; n < 64; ++n) cursor.AddFilter(callback);
  EXPECT_EQ(EngineErrorOf([&] { cursor.AddFilter(callback); }), kTooManyFilters);
  cursor.DropFilter(nullptr);

  // The first cursor stays open beside this one, so a filter of another cursor can be offered to
  // it.
  TDataCursor& other = Table("OTHER", {});
  TFilter* foreign = other.AddFilter(callback);
  EXPECT_EQ(EngineErrorOf([&] { cursor.DropFilter(foreign); }), kInvalidFilterHandle);
  EXPECT_EQ(EngineErrorOf([&] { cursor.ActivateFilter(foreign); }), kInvalidFilterHandle);
  EXPECT_EQ(EngineErrorOf([&] { cursor.DeactivateFilter(foreign); }), kInvalidFilterHandle);
  // The filter belongs to the cursor but was never activated, and replacing a tree demands an
  // active one.
  TFilter* inactive = Add(cursor, "CODE = 1");
  TTokenHolder tree(CopyExpression(inactive->Tree()));
  EXPECT_EQ(EngineErrorOf([&] { cursor.ReplaceFilterTree(tree.get(), inactive); }),
            kInvalidFilterHandle);

  // In order: nothing, blanks, a missing operand, a number where a condition is needed, an unknown
  // column, and a leftover token after a complete condition.
  for (const char* text : {"", "  ", "CODE =", "CODE + 1", "NOSUCH = 1", "CODE = 1 2"}) {
    EXPECT_EQ(EngineErrorOf([&] { Add(cursor, text); }), kFilterError) << text;
  }
  try {
    Add(cursor, "CODE + 1");
    // Reached only when Add throws nothing, which would otherwise let the test pass without
    // looking at the message.
    ADD_FAILURE();
  } catch (const ETesselEngineError& error) {
    EXPECT_NE(std::string(error.what()).find("filter expression must be a boolean expression"),
              std::string::npos)
        << error.what();
  }
  // The one filter left is the inactive one, so refused texts leave no entry in the list.
  EXPECT_EQ(cursor.FilterCount(), 1);
}

TEST_F(CursorFilterCaseTest, FilterObjects) {
  TDataCursor& cursor = Table("OBJECTS", {IndexOn("ByCode", {kFCode}, true)});
  // A tree the filter does not own outlives it.
  TFilter* owner = Add(cursor, "CODE < 3");
  TTokenHolder kept(CopyExpression(owner->Tree()));
  TAddFilterOptions borrowed;
  // Giving a tree in place of a text makes the filter borrow it; the holder must stay alive while
  // the filter exists.
  borrowed.Tree = kept.get();
  TFilter* borrower = cursor.AddFilter(borrowed);
  EXPECT_FALSE(borrower->OwnsTree());
  EXPECT_EQ(borrower->Level(), 2);
  cursor.DropFilter(borrower);
  // Reading the tree after the drop shows that the filter did not free it.
  EXPECT_EQ(kept->Kind, kTokenBinary);

  // One record evaluated beyond the bitmap's end grows it first.
  const std::vector<std::uint8_t> record = CodeRecord(cursor, 1);
  // The table has eight records, so number 20 lies past the bitmap. It grows to exactly 20, and
  // the bits gained on the way, such as 19, stay clear.
  owner->EvaluateRecord(20, record.data());
  EXPECT_EQ(owner->Bitmap().Size(), 20);
  EXPECT_TRUE(owner->Bitmap().GetBit(20));
  EXPECT_FALSE(owner->Bitmap().GetBit(19));
  // Code 5 fails CODE < 3, so evaluating it must leave its bit clear even though its number is
  // new.
  const std::vector<std::uint8_t> failing = CodeRecord(cursor, 5);
  owner->EvaluateRecord(21, failing.data());
  EXPECT_FALSE(owner->Bitmap().GetBit(21));
  owner->RemoveRecord(20);
  EXPECT_FALSE(owner->Bitmap().GetBit(20));

  // A new tree for an active filter is applied at once.
  cursor.ActivateFilter(owner);
  EXPECT_EQ(Codes(cursor), (std::set<std::int32_t>{0, 1, 2}));
  TFilter* source = Add(cursor, "GRP = 2");
  // The new condition is on GRP, which has no index, so the level drops from 2 to 0 and the view
  // changes without another activation.
  cursor.ReplaceFilterTree(CopyExpression(source->Tree()), owner);
  EXPECT_EQ(owner->Level(), 0);
  EXPECT_EQ(Codes(cursor), (std::set<std::int32_t>{2, 5}));

  // A clone carries the filters, active as they were, and shows the same.
  cursor.DeactivateFilter(owner);
  cursor.ActivateFilter(owner);
  TAddFilterOptions callback;
  int calls = 0;
  callback.UserData = &calls;
  callback.Callback = [](void* UserData, const std::uint8_t*, std::int32_t) {
    ++*static_cast<int*>(UserData);
    return true;
  };
  // This callback keeps every record, so the view stays at codes 2 and 5 while the clone gets a
  // filter of each kind to carry.
  cursor.ActivateFilter(cursor.AddFilter(callback));
  std::unique_ptr<TDataCursor> clone = cursor.Clone();
  // An ASSERT, because the loop below uses one position for both lists.
  ASSERT_EQ(clone->FilterCount(), cursor.FilterCount());
  for (int n = 0; n < cursor.FilterCount(); ++n) {
    EXPECT_EQ(clone->FilterAt(n)->Active(), cursor.FilterAt(n)->Active());
    EXPECT_EQ(clone->FilterAt(n)->IsCallback(), cursor.FilterAt(n)->IsCallback());
    // Trees are copied, not shared.
    if (!cursor.FilterAt(n)->IsCallback()) {
      EXPECT_NE(clone->FilterAt(n)->Tree(), cursor.FilterAt(n)->Tree());
      // Different addresses with equal contents: either cursor can drop its filters without
      // touching the other's trees.
      EXPECT_TRUE(ExpressionsEqual(clone->FilterAt(n)->Tree(), cursor.FilterAt(n)->Tree()));
    }
  }
  EXPECT_EQ(VisibleSet(*clone), VisibleSet(cursor));
  EXPECT_EQ(clone->GetRecordCount(), 2);
  EXPECT_GT(calls, 0);
  clone->Close(true);
  // Closing the clone takes its filters with it.
  EXPECT_EQ(clone->FilterCount(), 0);
}


TEST_F(CursorFilterCaseTest, AVeryLongChainOfConditionsIsAnsweredWithoutDeepRecursion) {
  TDataCursor& cursor = Table("CHAIN", {IndexOn("ByCode", {kFCode}, true)});
  std::string text = "CODE >= 1";
  // Makes 4001 terms. Even steps add a condition without an index that every row meets, odd steps
  // one the index answers, so the chain mixes both kinds and ends at level 1.
  for (int n = 0; n < 4000; ++n) text += n % 2 ? " AND CODE <= 6" : " AND GRP <> 5";
  TFilter* filter = Add(cursor, text);
  cursor.ActivateFilter(filter);
  EXPECT_EQ(filter->Level(), 1);
  // CODE >= 1 removes code 0 and CODE <= 6 removes code 7.
  EXPECT_EQ(Codes(cursor), (std::set<std::int32_t>{1, 2, 3, 4, 5, 6}));
  // Cloning copies the whole tree, so the copy must cope with the same depth as the evaluation.
  std::unique_ptr<TDataCursor> clone = cursor.Clone();
  EXPECT_EQ(clone->GetRecordCount(), 6);
}


// Chains of fifty thousand conditions, as imported criteria make them, give
// the rows that term-by-term evaluation would, with and without an index
// on the column they test.
TEST_F(CursorFilterCaseTest, FiftyThousandTermChainsGiveTheirRows) {
  constexpr int kTerms = 50000;
  const auto chain = [](const std::string& Operator, const std::function<std::string(int)>& Term) {
    std::string text = Term(0);
    // The first term stands before the loop, so the text neither begins nor ends with an operator.
    for (int n = 1; n < kTerms; ++n) text += Operator + Term(n);
    return text;
  };
  struct TCase {
    bool Indexed;
    std::string Text;
    std::set<std::int32_t> Codes;
  };
  // The first chain names 0, 2, 4 up to 99998, of which the rows hold four. The second starts from
  // group 2, codes 2 and 5, and rules out 1, 3, 5 and so on, so term 3 removes code 5 and leaves
  // code 2.
  const std::vector<TCase> cases = {
      // Even codes, named among fifty thousand values.
      {true, chain(" OR ", [](int n) { return "CODE = " + std::to_string(2 * n); }), {0, 2, 4, 6}},
      // Two columns: group 2, or odd codes ruled out one by one.
      {false,
       chain(" AND ", [](int n) { return n == 0 ? std::string("GRP = 2") : "CODE <> " + std::to_string(2 * n - 1); }),
       {2}},
  };
  for (const TCase& c : cases) {
    std::vector<TIndexDef> indexes;
    if (c.Indexed) indexes.push_back(IndexOn("ByCode", {kFCode}, true));
    TDataCursor& cursor = Table(c.Indexed ? "LONGI" : "LONG", indexes);
    TFilter* filter = Add(cursor, c.Text);
    cursor.ActivateFilter(filter);
    // The message shows the first forty characters, as the whole text would fill the log.
    EXPECT_EQ(Codes(cursor), c.Codes) << c.Indexed << " " << c.Text.substr(0, 40);
  }
}

// A filter's working tree is built from its parsed tree's own tokens, link
// by link: from an empty token pool, a long chain's filter takes about the
// tokens of its parse (four or five a term here), not the parse and a copy beside it.
TEST_F(CursorFilterCaseTest, ALongFilterReusesItsParsedTokens) {
  constexpr int kTerms = 20000;
  std::string text = "CODE > 0";
  // Rules out the odd codes, then values no row has.
  for (int n = 1; n < kTerms; ++n) text += " AND CODE <> " + std::to_string(n < 5 ? 2 * n - 1 : -n);
  TDataCursor& cursor = Table("LONGT", {});
  // Tokens left from earlier work would be reused without touching the heap, and the measured
  // growth would then be too small to mean anything.
  ExpTokenStack().Clear();
  const auto before = GetEngineHeapCounters();
  TFilter* filter = Add(cursor, text);
  const auto after = GetEngineHeapCounters();
  // Six tokens a term leaves room above the four or five of one parse, but not for a second tree
  // of the same size.
  EXPECT_LT(after.AllocatedBytes - before.AllocatedBytes,
            std::int64_t{6} * kTerms * static_cast<std::int64_t>(sizeof(TExpToken)));
  // The rows are checked as well, since a tree built from reused tokens must still mean what the
  // text says.
  cursor.ActivateFilter(filter);
  EXPECT_EQ(Codes(cursor), (std::set<std::int32_t>{2, 4, 6}));
}

// A memo column is read whole for each record through the cursor's BLOB
// operations, and freed again.
TEST_F(CursorFilterTest, AMemoColumnIsReadWholeForEachRecord) {
  std::vector<TFieldDescriptor> fields = {Field("ID", kFieldInteger, 0, kSubTypeAutoInc),
                                          Field("NOTE", kFieldBlob, 0, kSubTypeMemo)};
  for (std::size_t i = 0; i < fields.size(); ++i) fields[i].FieldNo = static_cast<std::int16_t>(i + 1);
  NewCursor("MEMO", true).CreateTable(0, 0, 1, 0, false, "", "", 512, fields, {}, true, false);
  TDataCursor& cursor = NewCursor("MEMO", true);
  cursor.Open();
  // The second note is 2004 characters long and differs at its very end, so a filter that read
  // just the first part would miss it.
  const std::string notes[] = {"short", std::string(2000, 'x') + "tail", "", "short"};
  std::vector<std::int32_t> slots;
  for (const std::string& note : notes) {
    std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor.GetRecordSize()), 0);
    // Field 2 is NOTE. The BLOB calls work on this separate record buffer, and the stored record
    // is filled from it afterwards.
    const TBlobField field{2, record.data(), TFieldNumbering::Table};
    // An empty note opens no BLOB and leaves the column null, which the IS NULL case below
    // expects.
    if (!note.empty()) {
      ASSERT_EQ(cursor.OpenBlob(field, TBlobOwner::Engine, TBlobMode::Change), 0);
      ASSERT_EQ(cursor.WriteBlob(field, static_cast<std::uint32_t>(note.size()),
                                 reinterpret_cast<const std::uint8_t*>(note.data()), 0),
                0);
    }
    TDataTable& table = *cursor.Table();
    // Held from the stamping of the BLOBs to the flush, and let go at the end of each note.
    const TTableWriteLock lock(table);
    cursor.StampChangedBlobs(record.data(), TFieldNumbering::Table);
    // Tells whether BLOB data was written, which decides below whether the BLOB header is marked.
    const bool written = cursor.CommitChangedBlobs();
    // The buffer's BLOB fields must be back in stored form, and the engine's buffers freed, before
    // the bytes are copied into the new record.
    cursor.RestoreBlobFields(record.data(), TFieldNumbering::Table);
    cursor.FreeBlobBuffers(TBlobRelease::EngineOwned);
    TRecord* stored = nullptr;
    ASSERT_TRUE(table.DataFile().NewRecord(&cursor, stored));
    stored->Clear(true);
    // The prefix is left out, so the new record keeps its own and takes over the column data
    // alone.
    std::memcpy(stored->Data() + kRecordPrefixSize, record.data() + kRecordPrefixSize,
                record.size() - kRecordPrefixSize);
    stored->MarkDirty();
    // The slot is noted before the release and ties the expected sets below to the order of the
    // notes.
    slots.push_back(stored->RecordNo());
    DeletedSlotKey(cursor, stored->Data(), slots.back(), true);
    cursor.IncrementRecordCount();
    table.DataFile().ReleaseRecord(stored);
    table.MarkHeadersChanged({.Data = true, .Index = true, .Blob = written});
    table.FlushBuffers({.Trim = true});
  }
  // The records were written behind the cursor's back, so its view is rebuilt before it is
  // filtered.
  cursor.RefreshRange();
  const std::pair<const char*, std::set<std::int32_t>> cases[] = {
      {"NOTE = 'short'", {slots[0], slots[3]}},
      {"NOTE LIKE '%tail'", {slots[1]}},
      {"NOTE IS NULL", {slots[2]}},
  };
  // The three conditions need the whole text, its last characters and the null mark, in that
  // order.
  for (const auto& [text, expected] : cases) {
    TAddFilterOptions options;
    options.Expression = text;
    TFilter* filter = cursor.AddFilter(options);
    cursor.ActivateFilter(filter);
    EXPECT_EQ(VisibleSet(cursor), expected) << text;
    cursor.DropFilter(filter);
  }
}

}  // namespace
}  // namespace norvik::test
