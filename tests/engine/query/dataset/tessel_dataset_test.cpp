// The dataset over engine tables: field definitions, browse and edit round
// trips with the framework's event order, bookmarks across index switches,
// BLOB streams, and the errors a user can cause.

#include <string>
#include <vector>

#include "engine/query/dataset/blob_stream.h"
#include "engine/query/dataset/dataset_fixture.h"
#include "platform/data/db_messages.h"

namespace norvik::test {
namespace {

class TesselDataSetTest : public DataSetTest {};

TEST_F(TesselDataSetTest, OpensWithFieldsOfTheEngineTypes) {
  TTesselTable& table = OpenCustomers({});
  ASSERT_EQ(table.FieldCount(), 5);
  EXPECT_EQ(table.FieldByName("ID")->DataType(), ftAutoInc);
  EXPECT_EQ(table.FieldByName("NAME")->DataType(), ftString);
  EXPECT_EQ(table.FieldByName("NAME")->Size(), 20);
  EXPECT_EQ(table.FieldByName("AMOUNT")->DataType(), ftBCD);
  EXPECT_EQ(table.FieldByName("AMOUNT")->Size(), 2);
  EXPECT_EQ(table.FieldByName("NOTE")->DataType(), ftMemo);
  EXPECT_TRUE(table.IsEmpty());
  EXPECT_EQ(table.RecordCount(), 0);
  // The primary index came first although it was defined third.
  EXPECT_EQ(table.IndexFieldCount(), 1);
  EXPECT_EQ(table.IndexFields(0), table.FieldByName("ID"));
}

TEST_F(TesselDataSetTest, InsertEditAndDeleteRoundTripThroughTheTable) {
  TTesselTable& table = OpenCustomers({{"Berg", "Oslo"}, {"Adams", "Bergen"}});
  std::vector<std::string> log;
  auto logger = [&log](const char* name) { return [&log, name](TDataSet*) { log.push_back(name); }; };
  table.BeforeInsert = logger("BeforeInsert");
  table.OnNewRecord = logger("OnNewRecord");
  table.AfterInsert = logger("AfterInsert");
  table.BeforeEdit = logger("BeforeEdit");
  table.AfterEdit = logger("AfterEdit");
  table.BeforePost = logger("BeforePost");
  table.AfterPost = logger("AfterPost");
  table.BeforeDelete = logger("BeforeDelete");
  table.AfterDelete = logger("AfterDelete");
  table.BeforeScroll = logger("BeforeScroll");
  table.AfterScroll = logger("AfterScroll");

  table.Append();
  table.FieldByName("NAME")->SetAsString("Cole");
  table.FieldByName("AMOUNT")->SetAsCurrency(Currency::FromRaw(123456));
  table.Post();
  EXPECT_EQ(log, (std::vector<std::string>{"BeforeInsert", "BeforeScroll", "OnNewRecord",
                                           "AfterInsert", "AfterScroll", "BeforePost",
                                           "AfterPost"}));
  EXPECT_EQ(table.FieldByName("ID")->AsInteger(), 3);
  EXPECT_EQ(table.RecordCount(), 3);

  log.clear();
  table.First();
  table.Next();
  table.Edit();
  table.FieldByName("CITY")->SetAsString("Stavanger");
  table.Post();
  EXPECT_EQ(log, (std::vector<std::string>{"BeforeScroll", "AfterScroll", "BeforeScroll",
                                           "AfterScroll", "BeforeEdit", "AfterEdit",
                                           "BeforePost", "AfterPost"}));
  EXPECT_EQ(table.FieldByName("NAME")->AsString(), "Adams");

  log.clear();
  table.First();
  table.Delete();
  EXPECT_EQ(log, (std::vector<std::string>{"BeforeScroll", "AfterScroll", "BeforeDelete",
                                           "BeforeScroll", "AfterDelete", "AfterScroll"}));
  // The next row became current.
  EXPECT_EQ(table.FieldByName("NAME")->AsString(), "Adams");

  // A second component on the table reads what was written.
  TTesselTable& other = NewTable("CUST");
  other.Open();
  EXPECT_EQ(Column(other, "NAME"), (std::vector<std::string>{"Adams", "Cole"}));
  EXPECT_EQ(Column(other, "CITY"), (std::vector<std::string>{"Stavanger", ""}));
  other.Last();
  EXPECT_EQ(other.FieldByName("AMOUNT")->AsCurrency(), Currency::FromRaw(123500));
  EXPECT_TRUE(other.FieldByName("CITY")->IsNull());
}

TEST_F(TesselDataSetTest, CancelledInsertAndEditLeaveTheTableAsItWas) {
  TTesselTable& table = OpenCustomers({{"Berg", "Oslo"}});
  table.Insert();
  table.FieldByName("NAME")->SetAsString("Nobody");
  EXPECT_TRUE(table.FieldByName("NAME")->OldValue().IsNull());
  table.Cancel();
  table.Edit();
  table.FieldByName("NAME")->SetAsString("Changed");
  EXPECT_EQ(table.FieldByName("NAME")->OldValue().AsString(), "Berg");
  table.Cancel();
  EXPECT_EQ(Column(table, "NAME"), (std::vector<std::string>{"Berg"}));
  // The record lock of the cancelled edit was given back.
  TTesselTable& other = NewTable("CUST");
  other.Open();
  other.Edit();
  other.FieldByName("CITY")->SetAsString("Bodo");
  other.Post();
}

TEST_F(TesselDataSetTest, RecordNumbersAndPositions) {
  TTesselTable& table = OpenCustomers({{"A", ""}, {"B", ""}, {"C", ""}, {"D", ""}});
  EXPECT_EQ(table.RecNo(), 1);
  table.SetRecNo(3);
  EXPECT_EQ(table.FieldByName("NAME")->AsString(), "C");
  EXPECT_EQ(table.RecNo(), 3);
  table.Last();
  EXPECT_EQ(table.RecNo(), 4);
  EXPECT_EQ(table.MoveBy(-10), -3);
  EXPECT_TRUE(table.Bof());
}

TEST_F(TesselDataSetTest, BookmarksAcrossAnIndexSwitch) {
  TTesselTable& table = OpenCustomers({{"Dahl", ""}, {"Berg", ""}, {"Adams", ""}, {"Cole", ""}});
  table.Next();
  const TBookmark berg = table.GetBookmark();
  table.Last();
  table.GotoBookmark(berg);
  EXPECT_EQ(table.FieldByName("NAME")->AsString(), "Berg");
  EXPECT_TRUE(table.BookmarkValid(berg));

  // The switch keeps the current record; the new order shows around it.
  table.SetIndexName("ByName");
  EXPECT_EQ(table.FieldByName("NAME")->AsString(), "Berg");
  EXPECT_EQ(table.IndexFields(0), table.FieldByName("NAME"));
  EXPECT_EQ(Column(table, "NAME"), (std::vector<std::string>{"Adams", "Berg", "Cole", "Dahl"}));
  // A bookmark of the primary index has another size and names nothing now.
  EXPECT_NE(table.BookmarkSize(), static_cast<int>(berg.size()));
  EXPECT_FALSE(table.BookmarkValid(berg));
  EXPECT_EQ(ErrorText([&] { table.GotoBookmark(berg); }), SRecordNotFound);

  table.First();
  table.Next();
  table.Next();
  const TBookmark cole = table.GetBookmark();
  table.First();
  EXPECT_EQ(table.CompareBookmarks(table.GetBookmark(), cole), -1);
  EXPECT_EQ(table.CompareBookmarks(cole, table.GetBookmark()), 1);
  EXPECT_EQ(table.CompareBookmarks({}, cole), 1);
  EXPECT_EQ(table.CompareBookmarks(cole, {}), -1);
  table.GotoBookmark(cole);
  EXPECT_EQ(table.FieldByName("NAME")->AsString(), "Cole");

  // Field names select the same index; the empty text the primary one.
  table.SetIndexFieldNames("CITY");
  EXPECT_EQ(table.IndexName(), "");
  EXPECT_EQ(table.IndexFieldNames(), "CITY");
  EXPECT_EQ(table.IndexFields(1), table.FieldByName("NAME"));
  table.SetIndexFieldNames("");
  EXPECT_EQ(Column(table, "NAME"), (std::vector<std::string>{"Dahl", "Berg", "Adams", "Cole"}));
  EXPECT_NE(ErrorText([&] { table.SetIndexFieldNames("AMOUNT"); }).find(
                "has no index for fields 'AMOUNT'"),
            std::string::npos);
}

TEST_F(TesselDataSetTest, MemoStreamsReadWriteAndTruncate) {
  TTesselTable& table = OpenCustomers({{"Berg", ""}});
  TField* note = table.FieldByName("NOTE");
  EXPECT_TRUE(note->IsNull());
  table.Edit();
  {
    std::unique_ptr<TStream> stream = table.CreateBlobStream(note, bmWrite);
    stream->WriteBuffer("hello, world", 12);
  }
  table.Post();
  EXPECT_EQ(note->AsString(), "hello, world");
  {
    std::unique_ptr<TStream> stream = table.CreateBlobStream(note, bmRead);
    char buffer[32] = {};
    stream->Seek(7, TSeekOrigin::soBeginning);
    EXPECT_EQ(stream->Read(buffer, sizeof buffer), 5);
    EXPECT_EQ(std::string(buffer, 5), "world");
    // Past the end nothing is read and nothing fails.
    EXPECT_EQ(stream->Read(buffer, sizeof buffer), 0);
    EXPECT_EQ(stream->Seek(0, TSeekOrigin::soEnd), 12);
  }
  table.Edit();
  {
    auto stream = table.CreateBlobStream(note, bmReadWrite);
    auto* blob = static_cast<TTesselBlobStream*>(stream.get());
    blob->Seek(5, TSeekOrigin::soBeginning);
    blob->Truncate();
  }
  table.Post();
  EXPECT_EQ(note->AsString(), "hello");
  // Writing needs the edit state.
  EXPECT_EQ(ErrorText([&] { table.CreateBlobStream(note, bmWrite); }), SNotEditing);
}

TEST_F(TesselDataSetTest, HundredMemoEditsDoNotRunOutOfBlobSlots) {
  TTesselTable& table = OpenCustomers({{"Berg", ""}});
  for (int i = 0; i < 100; ++i) {
    table.Edit();
    table.FieldByName("NOTE")->SetAsString("note " + std::to_string(i));
    if (i % 10 == 9) {
      table.Cancel();
    } else {
      table.Post();
    }
  }
  EXPECT_EQ(table.FieldByName("NOTE")->AsString(), "note 98");
  table.Append();
  table.FieldByName("NOTE")->SetAsString("new");
  table.Post();
  TTesselTable& other = NewTable("CUST");
  other.Open();
  EXPECT_EQ(Column(other, "NOTE"), (std::vector<std::string>{"note 98", "new"}));
}

TEST_F(TesselDataSetTest, CopyOnAppendCopiesTheCurrentRecordBeforeOnNewRecord) {
  TTesselTable& table = OpenCustomers({{"Berg", "Oslo"}});
  table.Edit();
  table.FieldByName("NOTE")->SetAsString("memo");
  table.Post();
  table.SetCopyOnAppend(true);
  table.OnNewRecord = [](TDataSet* dataSet) {
    EXPECT_EQ(dataSet->FieldByName("CITY")->AsString(), "Oslo");
    dataSet->FieldByName("NAME")->SetAsString("Copy");
  };
  table.Append();
  table.Post();
  EXPECT_EQ(Column(table, "NAME"), (std::vector<std::string>{"Berg", "Copy"}));
  EXPECT_EQ(Column(table, "CITY"), (std::vector<std::string>{"Oslo", "Oslo"}));
  EXPECT_EQ(Column(table, "NOTE"), (std::vector<std::string>{"memo", "memo"}));
}

TEST_F(TesselDataSetTest, UserErrorsArriveAsEngineErrors) {
  TTesselTable& table = OpenCustomers({{"Berg", "Oslo"}, {"Cole", "Oslo"}});
  TTesselTable& other = NewTable("CUST");
  other.Open();

  // A record another component holds locked.
  other.Edit();
  EXPECT_EQ(EngineCode([&] { table.Edit(); }), 10258);
  EXPECT_EQ(table.State(), dsBrowse);
  // A record changed since it was read.
  other.FieldByName("CITY")->SetAsString("Bergen");
  other.Post();
  EXPECT_EQ(EngineCode([&] { table.Edit(); }), 8708);
  table.Refresh();
  table.Edit();
  table.Cancel();

  // A duplicate key of a unique index (added on the closed table).
  other.Close();
  table.Close();
  table.AddIndex("ByNameUnique", "NAME", {ixUnique});
  table.Open();
  table.Append();
  table.FieldByName("NAME")->SetAsString("Berg");
  EXPECT_EQ(EngineCode([&] { table.Post(); }), 9729);
  table.Cancel();
  EXPECT_EQ(table.RecordCount(), 2);
  table.Edit();
  EXPECT_NO_THROW(table.Post());
}

TEST_F(TesselDataSetTest, RequiredFieldLeftEmpty) {
  TTesselTable& create = NewTable("NEEDS");
  create.FieldDefs().Add("CODE", ftString, 5, true);
  create.FieldDefs().Add("TEXT", ftString, 5);
  create.CreateTable();
  TTesselTable& table = NewTable("NEEDS");
  table.Open();
  EXPECT_TRUE(table.FieldByName("CODE")->Required());
  table.Append();
  table.FieldByName("TEXT")->SetAsString("x");
  EXPECT_EQ(ErrorText([&] { table.Post(); }), "Field 'CODE' must have a value");
  // Without the field's own check the engine refuses the record.
  table.FieldByName("CODE")->SetRequired(false);
  EXPECT_EQ(EngineCode([&] { table.Post(); }), 9732);
  table.Cancel();
  EXPECT_TRUE(table.IsEmpty());
}

// A field read gives the stored value through a field narrower than the
// stored one (its first characters), as wide or wider (all of it), and null
// for a field without a value, whichever record the state reads: the browsed
// row over a range and behind a filter, the filter's record, a calculated
// field's record, and the edited or inserted row before and after its post.
TEST_F(TesselDataSetTest, FieldReadsGiveTheStoredValueThroughFieldsOfAnyWidthInEveryState) {
  std::vector<TCustomerRow> rows{{"Ashford-Lindqvist", "Trondheim", 123400},
                                 {"", "Oslo", std::nullopt},
                                 {"Bo", "", 0},
                                 {"Twenty characters!!!", "Bergen", -5000}};
  OpenCustomers(rows).Close();

  TTesselTable& table = NewTable("CUST");
  auto add = [&table]<class F>(F* field, const char* name, int size, TFieldKind kind) {
    if (size > 0) field->SetSize(size);
    field->SetFieldName(name);
    field->SetFieldKind(kind);
    field->SetDataSet(&table);
    return field;
  };
  auto* id = add(new TAutoIncField(&table), "ID", 0, fkData);
  auto* name = add(new TStringField(&table), "NAME", 5, fkData);  // stored: 20
  auto* city = add(new TStringField(&table), "CITY", 40, fkData);
  auto* amount = add(new TBCDField(&table), "AMOUNT", 2, fkData);
  auto* note = add(new TMemoField(&table), "NOTE", 0, fkData);
  // Read from the record being calculated.
  auto* label = add(new TStringField(&table), "LABEL", 50, fkCalculated);
  table.OnCalcFields = [&](TDataSet*) {
    label->SetAsString(name->IsNull() ? "-" : name->AsString() + "/" + city->AsString());
  };
  table.Open();

  // What the fields show against the row they should show (record ID).
  auto expect = [&](const TCustomerRow& row, int recordId, const std::string& where) {
    SCOPED_TRACE(where + ", record " + std::to_string(recordId));
    EXPECT_EQ(id->AsInteger(), recordId);
    EXPECT_EQ(name->IsNull(), row.Name.empty());
    EXPECT_EQ(name->AsString(), row.Name.substr(0, 5));
    EXPECT_EQ(city->IsNull(), row.City.empty());
    EXPECT_EQ(city->AsString(), row.City);
    EXPECT_EQ(city->AsVariant().IsNull(), row.City.empty());
    EXPECT_EQ(amount->IsNull(), !row.Amount.has_value());
    EXPECT_EQ(amount->AsCurrency(), Currency::FromRaw(row.Amount.value_or(0)));
    EXPECT_TRUE(note->IsNull());
    EXPECT_EQ(label->AsString(), row.Name.empty() ? "-" : row.Name.substr(0, 5) + "/" + row.City);
  };
  auto expectAll = [&](const std::vector<int>& recordIds, const std::string& where) {
    std::vector<int> seen;
    for (table.First(); !table.Eof(); table.Next()) {
      seen.push_back(id->AsInteger());
      if (seen.back() >= 1 && seen.back() <= static_cast<int>(rows.size())) {
        expect(rows[static_cast<std::size_t>(seen.back() - 1)], seen.back(), where);
      }
    }
    EXPECT_EQ(seen, recordIds) << where;
  };
  expectAll({1, 2, 3, 4}, "browsing");

  // A range over the cities from Bergen to Oslo (by city, then name).
  table.SetIndexName("ByCity");
  table.SetRange({Variant("Bergen")}, {Variant("Oslo")});
  expectAll({4, 2}, "a range");
  table.CancelRange();
  table.SetIndexName("");

  // A filter that reads the fields of the record it is given.
  std::vector<std::string> filtered;
  table.SetOnFilterRecord([&](TDataSet*, bool& accept) {
    filtered.push_back(name->AsString() + "|" + city->AsString());
    accept = !name->IsNull() && !city->IsNull();
  });
  table.SetFiltered(true);
  expectAll({1, 4}, "a filter");
  EXPECT_EQ(filtered.front(), "Ashfo|Trondheim");
  table.SetFiltered(false);
  table.SetOnFilterRecord(nullptr);

  // An edit: the edited buffer before the post, the row after it.
  table.First();
  table.MoveBy(1);
  table.Edit();
  expect(rows[1], 2, "editing");
  name->SetAsString("Nakamura");
  city->Clear();
  amount->SetAsCurrency(Currency::FromRaw(990000));
  rows[1] = {"Nakam", "", 990000};
  expect(rows[1], 2, "edited");
  table.Post();
  expect(rows[1], 2, "posted edit");

  // An insert: nothing but the key before values are set.
  table.Append();
  EXPECT_TRUE(name->IsNull());
  EXPECT_TRUE(city->IsNull());
  EXPECT_TRUE(amount->IsNull());
  city->SetAsString(std::string(20, 'c'));
  EXPECT_EQ(city->AsString(), std::string(20, 'c'));
  name->SetAsString("Lund");
  table.Post();
  rows.push_back({"Lund", std::string(20, 'c'), std::nullopt});
  expect(rows[4], 5, "posted insert");
  expectAll({1, 2, 3, 4, 5}, "browsing after the posts");

  // Another component with the table's own fields reads the same rows whole.
  TTesselTable& whole = NewTable("CUST");
  whole.Open();
  whole.Last();
  EXPECT_EQ(whole.FieldByName("NAME")->AsString(), "Lund");
  whole.First();
  EXPECT_EQ(whole.FieldByName("NAME")->AsString(), "Ashford-Lindqvist");
  EXPECT_EQ(whole.FieldByName("AMOUNT")->AsCurrency(), Currency::FromRaw(123400));
}

}  // namespace
}  // namespace norvik::test
