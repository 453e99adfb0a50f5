// Several fields of the current record read together: each value as the
// field's own read gives it, on stored records and, through the fields'
// classes, in the states where the record being read is another buffer.

#include "engine/query/dataset/record_reader.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/query/dataset/dataset_fixture.h"
#include "platform/core/date_time.h"

namespace norvik::test {
namespace {

// One record of the READS table; an empty optional is a null field.
struct TReadRow {
  std::optional<std::string> Short, Full, Long;
  std::optional<double> Price, Total;
  std::optional<TDateTime> Day, Stamp, Clock;
};

const std::vector<std::string> kTexts = {"SHORT", "FULL", "LONG"};
const std::vector<std::string> kNumbers = {"PRICE", "TOTAL"};
const std::vector<std::string> kDates = {"DAY", "STAMP", "CLOCK"};

class RecordReaderTest : public DataSetTest {
 protected:
  TTesselTable& OpenReads(const std::vector<TReadRow>& Rows, const std::string& Name = "READS") {
    TTesselTable& create = NewTable(Name);
    create.FieldDefs().Add("ID", ftAutoInc);
    create.FieldDefs().Add("SHORT", ftString, 4);
    create.FieldDefs().Add("FULL", ftString, 10);
    create.FieldDefs().Add("LONG", ftString, 60);
    create.FieldDefs().Add("PRICE", ftFloat);
    create.FieldDefs().Add("TOTAL", ftCurrency);
    create.FieldDefs().Add("DAY", ftDate);
    create.FieldDefs().Add("STAMP", ftDateTime);
    create.FieldDefs().Add("CLOCK", ftTime);
    create.FieldDefs().Add("NOTE", ftMemo);
    create.IndexDefs().Add("", "ID", {ixPrimary, ixUnique});
    create.CreateTable();
    TTesselTable& table = NewTable(Name);
    table.Open();
    for (const TReadRow& row : Rows) {
      table.Append();
      if (row.Short) table.FieldByName("SHORT")->SetAsString(*row.Short);
      if (row.Full) table.FieldByName("FULL")->SetAsString(*row.Full);
      if (row.Long) table.FieldByName("LONG")->SetAsString(*row.Long);
      if (row.Price) table.FieldByName("PRICE")->SetAsFloat(*row.Price);
      if (row.Total) table.FieldByName("TOTAL")->SetAsFloat(*row.Total);
      if (row.Day) table.FieldByName("DAY")->SetAsDateTime(*row.Day);
      if (row.Stamp) table.FieldByName("STAMP")->SetAsDateTime(*row.Stamp);
      if (row.Clock) table.FieldByName("CLOCK")->SetAsDateTime(*row.Clock);
      table.Post();
    }
    table.First();
    return table;
  }

  // The reader over the texts, numbers and dates in that order.
  static std::vector<TField*> ReadFields(TTesselTable& Table) {
    std::vector<TField*> fields;
    for (const auto* names : {&kTexts, &kNumbers, &kDates}) {
      for (const std::string& name : *names) fields.push_back(Table.FieldByName(name));
    }
    return fields;
  }

  // Every value the reader gives for the current record, next to what each
  // field's own read gives: "name=value" or "name=null".
  static std::pair<std::string, std::string> BothReads(TRecordReader& Reader) {
    Reader.Begin();
    std::string read, own;
    auto add = [](std::string& Out, const std::string& Name, bool Has, const std::string& Value) {
      Out += Name + "=" + (Has ? Value : std::string("null")) + ";";
    };
    std::size_t at = 0;
    for (const std::string& name : kTexts) {
      std::string a = "stale", b = "stale";
      add(own, name, static_cast<TStringField*>(Reader.Field(at))->GetValue(b), b);
      add(read, name, Reader.Text(at++, a), a);
    }
    for (const std::string& name : kNumbers) {
      double a = 7, b = 7;
      add(own, name, static_cast<TFloatField*>(Reader.Field(at))->GetValue(b), std::to_string(b));
      add(read, name, Reader.Number(at++, a), std::to_string(a));
    }
    for (const std::string& name : kDates) {
      TDateTime a = 7, b = 7;
      add(own, name, static_cast<TDateTimeField*>(Reader.Field(at))->GetValue(b), std::to_string(b));
      add(read, name, Reader.Date(at++, a), std::to_string(a));
    }
    return {read, own};
  }
};

TEST_F(RecordReaderTest, ReadsEachStoredValueAsItsFieldDoes) {
  const TDateTime day = EncodeDate(2026, 3, 10);
  const TDateTime noon = EncodeTime(12, 30, 15, 250);
  const std::vector<TReadRow> rows = {
      // Texts filling their fields, a long text, fractions, a date and time.
      {"ABCD", "0123456789", std::string(60, 'x'), 1234.5678, -0.25, day, day + noon, noon},
      // Every field null.
      {},
      // Empty texts are null; zeros and the zero date are values.
      {"", "", "", 0.0, 0.0, 0.0, 0.0, 0.0},
      // Short texts with blanks kept; a large amount; an early date.
      {"a b", " lead", "trail  ", 1e15, 99999999.9999, EncodeDate(1, 1, 2), EncodeDate(9999, 12, 31), std::nullopt},
  };
  TTesselTable& table = OpenReads(rows);
  TRecordReader reader(table, ReadFields(table));
  int records = 0;
  for (; !table.Eof(); table.Next(), ++records) {
    const auto [read, own] = BothReads(reader);
    EXPECT_EQ(read, own) << "record " << records;
  }
  EXPECT_EQ(records, static_cast<int>(rows.size()));

  // The values themselves, on the first record.
  table.First();
  reader.Begin();
  std::string text;
  double number = 0;
  TDateTime date = 0;
  ASSERT_TRUE(reader.Text(0, text));
  EXPECT_EQ(text, "ABCD");
  ASSERT_TRUE(reader.Text(1, text));
  EXPECT_EQ(text, "0123456789");
  ASSERT_TRUE(reader.Text(2, text));
  EXPECT_EQ(text, std::string(60, 'x'));
  ASSERT_TRUE(reader.Number(3, number));
  EXPECT_EQ(number, 1234.5678);
  ASSERT_TRUE(reader.Number(4, number));
  EXPECT_EQ(number, -0.25);
  ASSERT_TRUE(reader.Date(5, date));
  EXPECT_EQ(date, day);
  ASSERT_TRUE(reader.Date(6, date));
  EXPECT_NEAR(date, day + noon, 1e-8);
  ASSERT_TRUE(reader.Date(7, date));
  EXPECT_NEAR(date, noon, 1e-8);
  // A null value clears what the caller held.
  table.Next();
  reader.Begin();
  text = "stale";
  EXPECT_FALSE(reader.Text(0, text));
  EXPECT_EQ(text, "");
}

TEST_F(RecordReaderTest, OutsideBrowsingReadsWhatTheFieldsRead) {
  TTesselTable& table = OpenReads({{"ABCD", "first", "one", 1.5, 2.5, 100.0, 100.5, 0.25}});
  // A field of another dataset, and a BLOB field, are read through their classes.
  TTesselTable& other = OpenReads({}, "OTHER");
  std::vector<TField*> fields = ReadFields(table);
  fields[1] = other.FieldByName("FULL");
  TRecordReader reader(table, fields);

  // The edit buffer, with its changed values, as the fields read it.
  table.Edit();
  table.FieldByName("SHORT")->SetAsString("EDIT");
  table.FieldByName("PRICE")->Clear();
  table.FieldByName("DAY")->SetAsDateTime(200);
  auto [read, own] = BothReads(reader);
  EXPECT_EQ(read, own);
  EXPECT_NE(read.find("SHORT=EDIT;"), std::string::npos) << read;
  EXPECT_NE(read.find("PRICE=null;"), std::string::npos) << read;
  // The other dataset has no row: its field reads null.
  EXPECT_NE(read.find("FULL=null;"), std::string::npos) << read;
  table.Cancel();
  std::tie(read, own) = BothReads(reader);
  EXPECT_EQ(read, own);
  EXPECT_NE(read.find("SHORT=ABCD;"), std::string::npos) << read;

  // A new row being inserted: its blank values.
  table.Append();
  std::tie(read, own) = BothReads(reader);
  EXPECT_EQ(read, own);
  EXPECT_NE(read.find("SHORT=null;"), std::string::npos) << read;
  table.Cancel();

  // On no row at all every field is null.
  TRecordReader empty(other, ReadFields(other));
  std::tie(read, own) = BothReads(empty);
  EXPECT_EQ(read, own);
  EXPECT_EQ(read.find("=0"), std::string::npos) << read;
}

}  // namespace
}  // namespace norvik::test
