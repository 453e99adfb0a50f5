// The query component end to end: named parameters scanned from the text
// (repeated names, colons inside quotes, "::"), compiled, bound and run over
// the customer table; the result as a dataset (fields, filters, Locate); a
// master data source feeding unbound parameters; statements without a
// result; and the errors a caller sees.

#include <memory>
#include <string>
#include <vector>

#include "engine/query/dataset/dataset_fixture.h"
#include "engine/query/dataset/tessel_query.h"
#include "platform/data/data_link.h"

namespace norvik::test {
namespace {

// Runs the query component over a table of five customers, from a text with named markers to the
// rows that come back. NewQuery points a query at the fixture's folder and sets its text, and
// setting the text scans the markers into parameters. A test then gives the parameters values and
// either opens the query for its rows or executes it for its effect. QueryMasterTest adds a table
// of orders and lets the customer table feed the parameters of a detail query, so that moving in
// one changes the rows of the other.
class TesselQueryTest : public DataSetTest {
 protected:
  // The queries have no owner, so the list alone deletes them. The text is already scanned on
  // return: a switch that affects scanning has to be set before a second SetSQL.
  TTesselQuery& NewQuery(const std::string& text) {
    queries.push_back(std::make_unique<TTesselQuery>(nullptr));
    TTesselQuery& query = *queries.back();
    query.SetDataDirectory(directory);
    query.SetSQL(text);
    return query;
  }

  // Expected rows in the tests follow this order. Dag's city looks like a time so that a quoted
  // constant with a colon has a row to match.
  void SetUp() override {
    customers = &OpenCustomers({{"Ann", "Oslo"},
                   {"Bob", "Bergen"},
                   {"Cid", "Oslo"},
                   {"Dag", "10:30"},
                   {"Eve", "Bergen"}});
  }

  // Lets the queries go before the members of the base fixture are destroyed.
  void TearDown() override { queries.clear(); }

  // Not owned here, and null until SetUp has run.
  TTesselTable* customers = nullptr;
  std::vector<std::unique_ptr<TTesselQuery>> queries;
};

// Names lists one entry for each marker in the order of the text, so a repeated name appears
// twice.
struct TMarkerCase {
  const char* Text;
  const char* Compiled;
  std::vector<std::string> Names;
};

TEST(ParamMarkersTest, MarkersBecomeQuestionMarksOutsideQuotesOnly) {
  // In "X ::: Y" the first two colons become one and the third starts a marker without a name,
  // which gives "X :? Y" and one nameless parameter. Once a name has begun, "::" belongs to it, as
  // in ":A::B". Quotes around a name are dropped, and a doubled quote as in 'it''s :no' does not
  // end the constant.
  const std::vector<TMarkerCase> cases = {
      {"SELECT * FROM T WHERE A = :A AND B = :Bee", "SELECT * FROM T WHERE A = ? AND B = ?",
       {"A", "Bee"}},
      {"WHERE A = :X OR B = :X", "WHERE A = ? OR B = ?", {"X", "X"}},
      {"WHERE T = '10:30' AND A=:A", "WHERE T = '10:30' AND A=?", {"A"}},
      {"WHERE T = \"x:y\" OR T = 'it''s :no'", "WHERE T = \"x:y\" OR T = 'it''s :no'", {}},
      {"SELECT [A::B] FROM T", "SELECT [A:B] FROM T", {}},
      {"VALUES (:A,:B);", "VALUES (?,?);", {"A", "B"}},
      {"WHERE A=:First\r\nAND B=:Second\n", "WHERE A=?\r\nAND B=?\n", {"First", "Second"}},
      {"WHERE A = :\"Long Name\" AND B = :'Q'", "WHERE A = ? AND B = ?", {"Long Name", "Q"}},
      {"WHERE A = :A::B", "WHERE A = ?", {"A::B"}},
      {"X ::: Y", "X :? Y", {""}},
  };
  for (const TMarkerCase& c : cases) {
    SCOPED_TRACE(c.Text);
    // The markers are replaced in the string itself, so each case works on a copy.
    std::string text = c.Text;
    TTesselParams params;
    ReplaceParamMarkers(text, &params);
    EXPECT_EQ(text, c.Compiled);
    std::vector<std::string> names;
    for (int i = 0; i < params.Count(); ++i) {
      // Looks each name up again, the way a caller would reach the parameter; for a repeated name
      // that is its first entry.
      TTesselParam* param = params.FindParam(params.Items(i).Name());
      names.push_back(param->Name());
    }
    EXPECT_EQ(names, c.Names);
  }
}

TEST_F(TesselQueryTest, ARepeatedNameIsOneValueBoundAtEachPlace) {
  TTesselQuery& query = NewQuery("SELECT NAME FROM CUST WHERE CITY = :Place OR NAME = :place");
  // There is one entry for each marker, though the names differ only in case. Both positions
  // resolve to the first entry, so a single assignment is enough.
  ASSERT_EQ(query.Params().Count(), 2);
  EXPECT_EQ(&query.Params().Items(1), &query.Params().Items(0));
  // The text is kept as lines, so it comes back with a line end that the caller did not write.
  EXPECT_EQ(query.SQLText(), "SELECT NAME FROM CUST WHERE CITY = ? OR NAME = ?\r\n");
  EXPECT_EQ(query.EngineVersion(), "2.12");

  // Both markers take the first parameter's value: "Bergen" matches no name.
  query.ParamByName("PLACE").SetAsString("Bergen");
  query.Open();
  EXPECT_EQ(Column(query, "NAME"), (std::vector<std::string>{"Bob", "Eve"}));
  EXPECT_EQ(query.RowCount(), 2);
  // The time varies from run to run, so only its lower bound can be checked.
  EXPECT_GE(query.ExecutionTime(), 0.0);
  query.Close();
  // The closed query runs again with a new value and unchanged text. "Ann" is no city, so the row
  // comes from the name alone.
  query.ParamByName("place").SetAsString("Ann");
  query.Open();
  EXPECT_EQ(Column(query, "NAME"), (std::vector<std::string>{"Ann"}));
}

TEST_F(TesselQueryTest, AColonInsideQuotesIsTextAndADoubledColonIsOne) {
  TTesselQuery& query = NewQuery("SELECT NAME FROM CUST WHERE CITY = '10:30' OR NAME = :Who");
  ASSERT_EQ(query.Params().Count(), 1);
  query.ParamByName("Who").SetAsString("Ann");
  query.Open();
  // Ann is found by the parameter and Dag by the quoted city, in the order of the table.
  EXPECT_EQ(Column(query, "NAME"), (std::vector<std::string>{"Ann", "Dag"}));

  // "::" outside quotes reaches the engine as one colon: here inside a
  // bracketed column alias, which names the result column.
  TTesselQuery& doubled = NewQuery("SELECT NAME AS [At::Time] FROM CUST WHERE CITY = :C");
  EXPECT_EQ(doubled.SQLText(), "SELECT NAME AS [At:Time] FROM CUST WHERE CITY = ?\r\n");
  ASSERT_EQ(doubled.Params().Count(), 1);
  doubled.ParamByName("C").SetAsString("Oslo");
  doubled.Open();
  EXPECT_EQ(Column(doubled, "At:Time"), (std::vector<std::string>{"Ann", "Cid"}));
}

TEST_F(TesselQueryTest, ValuesReachTheEngineOnlyAsParameters) {
  // A value that would end a quoted constant and add a condition is compared
  // whole, as a value.
  TTesselQuery& query = NewQuery("SELECT NAME FROM CUST WHERE NAME = :N");
  query.ParamByName("N").SetAsString("x' OR NAME <> 'x");
  query.Open();
  EXPECT_TRUE(query.IsEmpty());
  // The marker is still a question mark after the run: the value did not become part of the text.
  EXPECT_EQ(query.SQLText(), "SELECT NAME FROM CUST WHERE NAME = ?\r\n");
}

TEST_F(TesselQueryTest, TheResultIsADatasetWithFiltersAndLocate) {
  TTesselQuery& query = NewQuery("SELECT ID, NAME, CITY FROM CUST WHERE ID > :Low");
  query.ParamByName("Low").SetAsInteger(1);
  query.Open();
  // The condition leaves out the first of the five customers.
  EXPECT_EQ(query.RecordCount(), 4);
  ASSERT_TRUE(query.Locate("NAME", Variant("Cid"), {}));
  EXPECT_EQ(query.FieldByName("CITY")->AsString(), "Oslo");
  // Needs both options: one lets "berg" match "Bergen" despite the capital, the other lets it
  // match as a beginning. Bob is the first such row.
  EXPECT_TRUE(query.Locate("CITY", Variant("berg"), {loCaseInsensitive, loPartialKey}));
  EXPECT_EQ(query.FieldByName("NAME")->AsString(), "Bob");
  query.SetFilter("CITY = 'Bergen'");
  query.SetFiltered(true);
  EXPECT_EQ(Column(query, "NAME"), (std::vector<std::string>{"Bob", "Eve"}));
  query.SetFiltered(false);
  query.Last();
  EXPECT_EQ(query.FieldByName("NAME")->AsString(), "Eve");
}

TEST_F(TesselQueryTest, ParametersSurviveTextChangesByName) {
  TTesselQuery& query = NewQuery("SELECT NAME FROM CUST WHERE CITY = :City");
  query.ParamByName("City").SetAsString("Oslo");
  // Makes the edits count as one change. Scanned right after Clear, the text would have no marker
  // named City, and the value "Oslo" would have no parameter to pass to.
  query.SQL().BeginUpdate();
  query.SQL().Clear();
  query.SQL().Add("SELECT NAME FROM CUST");
  query.SQL().Add("WHERE CITY = :City AND NAME <> :Skip");
  query.SQL().EndUpdate();
  ASSERT_EQ(query.Params().Count(), 2);
  EXPECT_EQ(query.ParamByName("City").AsString(), "Oslo");
  // The Bound flag is carried over with the value, while Skip is new and has to be set before
  // Open.
  EXPECT_TRUE(query.ParamByName("City").Bound());
  EXPECT_FALSE(query.ParamByName("Skip").Bound());
  query.ParamByName("Skip").SetAsString("Ann");
  query.Open();
  // Oslo has Ann and Cid, and the second condition removes Ann.
  EXPECT_EQ(Column(query, "NAME"), (std::vector<std::string>{"Cid"}));

  // A changed text closes the open query.
  query.SQL().SetText("SELECT CITY FROM CUST WHERE NAME = :Skip");
  EXPECT_FALSE(query.Active());
  EXPECT_EQ(query.ParamByName("Skip").AsString(), "Ann");
}

TEST_F(TesselQueryTest, WithoutParamCheckTheTextKeepsItsMarkers) {
  // Starts with an empty text because NewQuery sets the text at once, and scanning has to be off
  // before the real one arrives.
  TTesselQuery& query = NewQuery("");
  query.SetParamCheck(false);
  query.SetSQL("SELECT NAME FROM CUST WHERE NAME = :N");
  EXPECT_EQ(query.Params().Count(), 0);
  EXPECT_EQ(query.SQLText(), "SELECT NAME FROM CUST WHERE NAME = :N\r\n");
  // The marker reaches the engine as written and the engine refuses it; the component itself
  // raises no objection to the text.
  EXPECT_EQ(EngineCode([&] { query.Open(); }), 11949);
  EXPECT_FALSE(query.Active());
}

TEST_F(TesselQueryTest, ErrorsNameTheirCause) {
  TTesselQuery& query = NewQuery("SELECT NAME FROM CUST WHERE NAME = :Known");
  EXPECT_EQ(ErrorText([&] { query.ParamByName("Unknown"); }), "Parameter 'Unknown' not found");
  // An unset parameter with no data source to fill it stops Open; it is not taken as null.
  EXPECT_EQ(ErrorText([&] { query.Open(); }), "No value for parameter 'Known'");
  EXPECT_FALSE(query.Active());
  // The failed Open must not leave a statement behind.
  EXPECT_FALSE(query.Prepared());

  TTesselQuery& empty = NewQuery("");
  EXPECT_EQ(ErrorText([&] { empty.Open(); }), "No SQL statement available");
  EXPECT_EQ(ErrorText([&] { empty.Prepare(); }), "No SQL statement available");

  // Preparing compiles the text; closing lets the statement go.
  query.Prepare();
  EXPECT_TRUE(query.Prepared());
  query.ParamByName("Known").SetAsString("Ann");
  query.Open();
  // The open result belongs to the statement: it cannot go while open.
  EXPECT_EQ(ErrorText([&] { query.UnPrepare(); }),
            "Cannot perform this operation on an open dataset");
  EXPECT_EQ(query.FieldByName("NAME")->AsString(), "Ann");
  query.Close();
  // Closing unprepares the query even when Prepare was called separately and not by Open.
  EXPECT_FALSE(query.Prepared());

  // Engine errors of parsing pass on unchanged; the query stays closed.
  TTesselQuery& wrong = NewQuery("SELECT NOPE FROM CUST");
  EXPECT_EQ(EngineCode([&] { wrong.Open(); }), 11949);
  EXPECT_FALSE(wrong.Prepared());

  // A statement without a result gives the dataset no cursor.
  TTesselQuery& insert = NewQuery("INSERT INTO CUST (NAME) VALUES ('Fay')");
  // Open needs a result to show; a statement like this one goes through ExecSQL.
  EXPECT_EQ(ErrorText([&] { insert.Open(); }), "Error creating table handle.");
  EXPECT_FALSE(insert.Active());
}

TEST_F(TesselQueryTest, ExecSQLRunsAStatementWithoutAResult) {
  TTesselQuery& insert = NewQuery("INSERT INTO CUST (NAME, CITY, NOTE) VALUES (:Name, :City, :Note)");
  // Values longer than a one-byte size bind whole.
  const std::string note(3000, 'n');
  const std::string longName(300, 'L');
  insert.ParamByName("Name").SetAsString("Fay");
  insert.ParamByName("City").SetAsString("Molde");
  insert.ParamByName("Note").SetAsMemo(note);
  insert.ExecSQL();
  EXPECT_EQ(insert.RowCount(), 1);
  EXPECT_FALSE(insert.Active());

  TTesselQuery& select = NewQuery("SELECT NAME, NOTE FROM CUST WHERE CITY = :City OR NAME = :Long");
  select.ParamByName("City").SetAsString("Molde");
  // No customer has this name, so it adds no row; it is there to send a long value through a
  // condition.
  select.ParamByName("Long").SetAsString(longName);
  select.Open();
  EXPECT_EQ(Column(select, "NAME"), (std::vector<std::string>{"Fay"}));
  EXPECT_EQ(select.FieldByName("NOTE")->AsString(), note);
  // An open query refuses ExecSQL and has to be closed first.
  EXPECT_EQ(ErrorText([&] { select.ExecSQL(); }),
            "Cannot perform this operation on an open dataset");
}

// Every typed setter's value reaches the engine in the form its column
// stores: inserted through parameters, read back through the table, and
// found again by a parameter of the same type.
TEST_F(TesselQueryTest, TypedParametersInsertAndFindTheirValues) {
  TTesselTable& table = NewTable("TYPES");
  // This one list drives the table's fields and the SQL, which keeps columns and markers in the
  // same order. Each parameter is named after its column, and a column added here needs a line in
  // setAll as well.
  const std::vector<std::pair<std::string, TFieldType>> columns = {
      {"I", ftInteger}, {"S", ftSmallint}, {"W", ftWord},     {"B", ftBoolean},
      {"F", ftFloat},   {"C", ftCurrency}, {"M", ftBCD},      {"D", ftDate},
      {"T", ftTime},    {"DT", ftDateTime}, {"STR", ftString}};
  std::string names;
  std::string markers;
  std::string conditions;
  for (const auto& [name, type] : columns) {
    // The string gets room for 10 characters. The 4 for the BCD field matches the four decimals of
    // a Currency, so no digit is lost on the way.
    table.FieldDefs().Add(name, type, type == ftString ? 10 : type == ftBCD ? 4 : 0);
    names += (names.empty() ? "" : ", ") + name;
    markers += (markers.empty() ? ":" : ", :") + name;
    conditions += (conditions.empty() ? "" : " AND ") + name + " = :" + name;
  }
  table.CreateTable();

  const TDateTime day = EncodeDate(2026, 12, 14);
  // Insert and select share these values, so the row is found again only if each type compares
  // equal to what it stored. 0.125 and the half day are exact in binary, which makes equality a
  // fair test for the floating-point columns.
  auto setAll = [&](TTesselQuery& query) {
    query.ParamByName("I").SetAsInteger(-123456);
    query.ParamByName("S").SetAsSmallInt(-12);
    query.ParamByName("W").SetAsWord(60000);
    query.ParamByName("B").SetAsBoolean(true);
    query.ParamByName("F").SetAsFloat(0.125);
    // Raw values count ten-thousandths: 12'345'678 is 1234.5678, and the -98'765 below is -9.8765.
    query.ParamByName("C").SetAsCurrency(Currency::FromRaw(12'345'678));
    query.ParamByName("M").SetAsBCD(Currency::FromRaw(-98'765));
    query.ParamByName("D").SetAsDate(day);
    query.ParamByName("T").SetAsTime(EncodeTime(13, 14, 15, 16));
    query.ParamByName("DT").SetAsDateTime(day + 0.5);
    query.ParamByName("STR").SetAsString("text");
  };
  TTesselQuery& insert = NewQuery("INSERT INTO TYPES (" + names + ") VALUES (" + markers + ")");
  setAll(insert);
  insert.ExecSQL();
  EXPECT_EQ(insert.RowCount(), 1);

  // Reading through the table checks what was stored without going through a query's parameters
  // again.
  table.Open();
  EXPECT_EQ(table.FieldByName("I")->AsInteger(), -123456);
  EXPECT_EQ(table.FieldByName("S")->AsInteger(), -12);
  EXPECT_EQ(table.FieldByName("W")->AsInteger(), 60000);
  EXPECT_TRUE(table.FieldByName("B")->AsBoolean());
  EXPECT_EQ(table.FieldByName("F")->AsFloat(), 0.125);
  EXPECT_EQ(table.FieldByName("C")->AsCurrency(), Currency::FromRaw(12'345'678));
  EXPECT_EQ(table.FieldByName("M")->AsCurrency(), Currency::FromRaw(-98'765));
  EXPECT_EQ(table.FieldByName("D")->AsDateTime(), day);
  EXPECT_EQ(table.FieldByName("T")->AsDateTime(), EncodeTime(13, 14, 15, 16));
  EXPECT_EQ(table.FieldByName("DT")->AsDateTime(), day + 0.5);
  EXPECT_EQ(table.FieldByName("STR")->AsString(), "text");
  table.Close();

  TTesselQuery& select = NewQuery("SELECT I FROM TYPES WHERE " + conditions);
  setAll(select);
  select.Open();
  // The eleven conditions are joined by AND, so one value that did not match would leave no row.
  EXPECT_EQ(select.RecordCount(), 1);
  select.Close();
  // A null parameter matches nothing.
  select.ParamByName("STR").Clear();
  select.Open();
  EXPECT_TRUE(select.IsEmpty());
}

TEST_F(TesselQueryTest, ALiveResultWritesThroughToTheTable) {
  TTesselQuery& query = NewQuery("SELECT * FROM CUST WHERE CITY = :C");
  // This is a request made before Open; whether the result can be written is told by CanModify
  // once it is open.
  query.SetRequestLive(true);
  EXPECT_TRUE(query.RequestLive());
  query.ParamByName("C").SetAsString("Bergen");
  query.Open();
  ASSERT_TRUE(query.CanModify());
  EXPECT_EQ(Column(query, "NAME"), (std::vector<std::string>{"Bob", "Eve"}));
  // Column has read through the rows, so the query goes back to Bob before the edit.
  query.First();
  query.Edit();
  query.FieldByName("NAME")->SetAsString("Bo");
  query.Post();
  query.Close();
  // The customer table was open all along and has to read its rows again to show the new name.
  customers->Refresh();
  EXPECT_EQ(Column(*customers, "NAME"),
            (std::vector<std::string>{"Ann", "Bo", "Cid", "Dag", "Eve"}));
}

TEST_F(TesselQueryTest, MaxRowCountLimitsTheResult) {
  TTesselQuery& query = NewQuery("SELECT NAME FROM CUST");
  query.SetMaxRowCount(2);
  query.Open();
  EXPECT_EQ(query.RecordCount(), 2);
  // RowCount reports the limited result as well, not the five rows of the table.
  EXPECT_EQ(query.RowCount(), 2);
  query.Close();
  // A limit of -1 lets all rows through again.
  query.SetMaxRowCount(-1);
  query.Open();
  EXPECT_EQ(query.RecordCount(), 5);
}

TEST_F(TesselQueryTest, ProgressCanStopTheQuery) {
  TTesselQuery& query = NewQuery("SELECT NAME FROM CUST WHERE CITY <> :X");
  // No customer lives in "none", so without a stop all five rows would come back.
  query.ParamByName("X").SetAsString("none");
  std::vector<int> counts;
  query.OnQueryProgress = [&](TTesselQuery* sender, int current, int percent, bool& abort) {
    EXPECT_EQ(sender, &query);
    EXPECT_LE(percent, 100);
    counts.push_back(current);
    // Asks to stop at the third report. Rows 1 and 2 are already in the result by then, and row 3
    // is not added.
    abort = current == 3;
  };
  query.Open();
  // The query stops before the row it was told about when stopped.
  EXPECT_EQ(Column(query, "NAME"), (std::vector<std::string>{"Ann", "Bob"}));
  // More reports may follow the request to stop, so just the first three are compared.
  ASSERT_GE(counts.size(), 3u);
  EXPECT_EQ((std::vector<int>(counts.begin(), counts.begin() + 3)), (std::vector<int>{1, 2, 3}));
  query.Close();
  // Left in place, the handler would stop the second run at the third row as well.
  query.OnQueryProgress = nullptr;
  query.Open();
  EXPECT_EQ(query.RecordCount(), 5);
}

// ---- Master data source ------------------------------------------------------------------------

class QueryMasterTest : public TesselQueryTest {
 protected:
  // The customers have to exist first, as the tests use them as master. The order cities repeat
  // customer cities: Oslo has two orders, Bergen one and "10:30" one.
  void SetUp() override {
    TesselQueryTest::SetUp();
    TTesselTable& orders = NewTable("ORDERS");
    orders.FieldDefs().Add("ORDNO", ftInteger);
    orders.FieldDefs().Add("CITY", ftString, 20);
    orders.FieldDefs().Add("ITEM", ftString, 20);
    orders.IndexDefs().Add("", "ORDNO", {ixPrimary, ixUnique});
    orders.CreateTable();
    orders.Open();
    int number = 0;
    for (auto [city, item] : std::vector<std::pair<std::string, std::string>>{
             {"Oslo", "apple"}, {"Bergen", "pear"}, {"Oslo", "plum"}, {"10:30", "fig"}}) {
      orders.AppendRecord({Variant(++number), Variant(city), Variant(item)});
    }
    // The orders are closed here; the detail query opens what it needs from its own text.
    orders.Close();
  }
};

TEST_F(QueryMasterTest, MovingTheMasterReopensTheDetailWithItsValue) {
  // Puts the master on a known row before the detail is linked to it.
  customers->First();  // Ann, Oslo
  TDataSource source(nullptr);
  source.SetDataSet(customers);

  TTesselQuery& items = NewQuery("SELECT ITEM FROM ORDERS WHERE CITY = :CITY");
  items.SetDataSource(&source);
  EXPECT_EQ(items.DataSource(), &source);
  // CITY has no value of its own, so Open takes it from the master's field of the same name.
  items.Open();
  EXPECT_EQ(Column(items, "ITEM"), (std::vector<std::string>{"apple", "plum"}));
  // A value taken from the master does not bind the parameter, which is why the next move may
  // replace it.
  EXPECT_FALSE(items.ParamByName("CITY").Bound());

  customers->Next();  // Bob, Bergen
  // The master's move alone brought the new rows; nothing was called on the detail in between.
  EXPECT_TRUE(items.Active());
  EXPECT_EQ(Column(items, "ITEM"), (std::vector<std::string>{"pear"}));
  ASSERT_TRUE(customers->Locate("NAME", Variant("Dag"), {}));
  EXPECT_EQ(Column(items, "ITEM"), (std::vector<std::string>{"fig"}));

  // A parameter set by the program keeps its value when the master moves.
  items.ParamByName("CITY").SetAsString("Oslo");
  items.Close();
  items.Open();
  customers->First();
  customers->Next();
  EXPECT_EQ(Column(items, "ITEM"), (std::vector<std::string>{"apple", "plum"}));

  // Closing the master leaves the detail's rows alone; a circular link is refused.
  customers->Close();
  EXPECT_TRUE(items.Active());
  // This source shows the detail itself, so linking to it would make the query its own master.
  TDataSource itemSource(nullptr);
  itemSource.SetDataSet(&items);
  EXPECT_EQ(ErrorText([&] { items.SetDataSource(&itemSource); }),
            "Circular datalinks are not allowed");
  items.Close();
  // The source is a local of this test while the query lives on until TearDown, so the link is cut
  // here.
  items.SetDataSource(nullptr);
}

TEST_F(QueryMasterTest, AParameterWithoutAMasterFieldFails) {
  TDataSource source(nullptr);
  source.SetDataSet(customers);
  TTesselQuery& items = NewQuery("SELECT ITEM FROM ORDERS WHERE ITEM = :NOFIELD");
  items.SetDataSource(&source);
  // With a data source set, an unset parameter is looked up as a field of the master, so the
  // message names the field and not a parameter without a value.
  EXPECT_EQ(ErrorText([&] { items.Open(); }), "Field 'NOFIELD' not found");
  EXPECT_FALSE(items.Active());
  items.SetDataSource(nullptr);
}

}  // namespace
}  // namespace norvik::test
