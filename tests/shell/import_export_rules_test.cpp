// Reading import lines, writing export lines, and the criteria condition.

#include <gtest/gtest.h>

#include <random>

#include "engine/query/sql/sql_quoting.h"
#include "shell/export_rules.h"
#include "shell/import_rules.h"

namespace norvik {
namespace {

constexpr int kString = 1;
constexpr int kNumber = 6;

// The values read from Line for fields of the given types, quotes stripped.
std::vector<std::string> ReadValues(std::string Line, const std::vector<int>& Types) {
  std::vector<std::string> values;
  for (std::size_t i = 0; i < Types.size() && !Line.empty(); ++i) {
    values.push_back(ufStripQuotes(ufNextImportValue(Line, Types[i])));
  }
  return values;
}

TEST(ImportLine, ValuesAreReadByTheirFieldTypes) {
  const struct {
    const char* line;
    std::vector<int> types;
    std::vector<std::string> values;
  } cases[] = {
      // A quoted name, a quoted address holding a comma, an unquoted number.
      {R"("Acme Ltd","12 Main St, Springfield",42)", {kString, kString, kNumber},
       {"Acme Ltd", "12 Main St, Springfield", "42"}},
      // No comma right after the closing quote: the value runs on to the next
      // quote that a comma follows, or swallows the rest of the line.
      {R"("Acme" ,"Main St",42)", {kString, kString, kNumber}, {R"(Acme" ,"Main St)", "42"}},
      {R"("Acme" ,Main St,42)", {kString, kString, kNumber}, {R"(Acme" ,Main St,42)"}},
      // A text given without quotes takes the whole rest of the line.
      {R"(Acme, Ltd,42)", {kString, kNumber}, {"Acme, Ltd,42"}},
      // Blanks around values go; blanks inside quotes stay.
      {R"(" padded ", 7 ,"x")", {kString, kNumber, kString}, {" padded ", "7", "x"}},
      // Doubled quotes stand for one, also before a comma inside the value.
      {R"("He said ""hi"", then left",3)", {kString, kNumber}, {R"(He said "hi", then left)", "3"}},
      {R"("""","",5)", {kString, kString, kNumber}, {"\"", "", "5"}},
      // Older files hold undoubled quotes; they are taken as they stand.
      {R"("5" disk",9)", {kString, kNumber}, {R"(5" disk)", "9"}},
      // More values than fields: the rest is ignored; fewer: fields stay empty.
      {R"("a","b","c")", {kString}, {"a"}},
      {R"("a")", {kString, kString, kNumber}, {"a"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadValues(c.line, c.types), c.values) << c.line;
}

TEST(ImportLine, RecordsAreLinesAndQuotedValuesMaySpanThem) {
  EXPECT_EQ(ufSplitImportRecords("\"a\",1\r\n\r\n\"b\",2\n\"c\r\nd\",3\r\n\"e,\nf\"\"\ng\",4"),
            (std::vector<std::string>{"\"a\",1", "\"b\",2", "\"c\r\nd\",3", "\"e,\nf\"\"\ng\",4"}));
  // An undoubled quote inside a value does not hold the line open.
  EXPECT_EQ(ufSplitImportRecords("\"5\" disk\",9\n\"x\",1\n"),
            (std::vector<std::string>{"\"5\" disk\",9", "\"x\",1"}));
}

// Values with quotes, commas and line breaks, exported and read back.
TEST(ExportLine, AnExportImportsBackIdentically) {
  std::mt19937 random(4167);
  const std::string alphabet = "ab ,\"\r\n'1";
  const std::vector<int> types = {kString, kNumber, 9, kString, 16};
  std::vector<std::vector<std::string>> rows = {
      {"Acme, \"The\" Company", "12.5", "2026-12-14", "line one\r\nline two", "\"quoted\""},
      {"", "0", "", ",", "\"\""},
  };
  for (int n = 0; n < 200; ++n) {
    std::vector<std::string> row;
    for (const int type : types) {
      std::string value;
      if (type == kNumber) {
        value = std::to_string(random() % 100000);
      } else {
        // Blanks at the ends of a quoted value are kept, and so is the rest.
        const std::size_t length = random() % 8;
        for (std::size_t i = 0; i < length; ++i) value += alphabet[random() % alphabet.size()];
      }
      row.push_back(value);
    }
    rows.push_back(row);
  }
  std::string file;
  for (const auto& row : rows) {
    std::vector<std::string> columns;
    for (std::size_t i = 0; i < row.size(); ++i) {
      columns.push_back(ufExportColumn(row[i], ufExportColumnKind(types[i])));
    }
    file += ufExportLine(columns);
  }
  const std::vector<std::string> records = ufSplitImportRecords(file);
  ASSERT_EQ(records.size(), rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(ReadValues(records[r], types), rows[r]) << records[r];
}

TEST(ExportLine, ColumnsFollowTheFieldTypes) {
  EXPECT_EQ(ufExportLine({ufExportColumn("O\"Neil, Ann", ufExportColumnKind(1)), ufExportColumn("3.5", ufExportColumnKind(2)),
                          ufExportColumn("True", ufExportColumnKind(5))}),
            "\"O\"\"Neil, Ann\",3.5,\r\n");
  const struct {
    const char* text;
    const char* columns;
  } cases[] = {
      {"Springfield, IL 62704", R"("Springfield","IL","62704")"},
      {"  Portland OR 97201-1234 ", R"("Portland","OR","97201-1234")"},
      {"Springfield", R"("","","Springfield")"},
      {"62704", R"("","","62704")"},
      {"IL62704", R"("","","62704")"},
      {"NY 10001", R"("","NY","10001")"},
  };
  for (const auto& c : cases) EXPECT_EQ(ufSplitCityStateZip(c.text), c.columns) << c.text;
}

TEST(ScopeCriteria, ConditionsQuoteTheirValues) {
  using O = TScopeOption;
  const struct {
    TScopeRequest request;
    std::string criteria;
  } cases[] = {
      {{"CUST_NAME", "STRING", O::Equal, "  Acme ", ""}, "(CUST_NAME = 'Acme')"},
      {{"CUST_NAME", "STRING", O::Greater, "O'Neil", ""}, "(CUST_NAME > " + QuoteSqlString("O'Neil") + ")"},
      {{"CUST_NAME", "STRING", O::Lesser, "x') or (1=1", ""}, "(CUST_NAME < 'x'') or (1=1')"},
      {{"CUST_NAME", "STRING", O::Between, "A", "M"}, "(CUST_NAME >= 'A') and (CUST_NAME <= 'M')"},
      {{"CUST_NAME", "STRING", O::NotBetween, "A", "M"}, "(CUST_NAME < 'A') or (CUST_NAME > 'M')"},
      {{"CUST_NAME", "STRING", O::Between, "M", "A"}, ""},
      {{"CUST_NAME", "STRING", O::Between, "M", "M"}, ""},
      {{"CUST_NAME", "STRING", O::Equal, "  ", ""}, ""},
      {{"BALANCE", "NUMBER", O::Greater, " 100 ", ""}, "(BALANCE > 100)"},
      {{"BALANCE", "NUMBER", O::Between, "10", "9.5"}, ""},
      {{"BALANCE", "NUMBER", O::Between, "9.5", "10"}, "(BALANCE >= 9.5) and (BALANCE <= 10)"},
      {{"BALANCE", "NUMBER", O::Equal, "1 or 1=1", ""}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ufScopeCriteria(c.request), c.criteria) << c.request.Value;
}

}  // namespace
}  // namespace norvik
