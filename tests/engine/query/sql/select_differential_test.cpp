// SELECT against SQLite on the same rows. Conditions are generated as small
// trees and written out twice: in the engine's dialect, and in SQLite with
// the dialect's documented NULL rules spelled out (two-valued comparisons,
// NULL = NULL, NULL <> x, NULL as '' in string order) and with its one
// join deviation (a WHERE test on the inner table of a LEFT JOIN filters
// that table before the join). The documented differences themselves are
// listed and checked apart.

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/query/sql/select_fixture.h"
#include "platform/core/date_time.h"

namespace norvik {
namespace {

using Rows = std::vector<std::string>;

// ---- SQLite side ---------------------------------------------------------------------

class TSqliteDb {
 public:
  // The in-memory database belongs to this one connection and goes away when it closes, so a
  // fixture that owns a TSqliteDb starts with no tables.
  TSqliteDb() { sqlite3_open(":memory:", &db_); }
  ~TSqliteDb() { sqlite3_close(db_); }
  // The destructor closes the handle, so a copy would close the same connection a second time.
  TSqliteDb(const TSqliteDb&) = delete;
  TSqliteDb& operator=(const TSqliteDb&) = delete;

  // Runs statements that return no rows. A failure is recorded against the running test together
  // with the SQL text, and the test goes on. SQLite allocates the message, so it goes back through
  // sqlite3_free, which accepts null.
  void Exec(const std::string& Sql) {
    char* Error = nullptr;
    if (sqlite3_exec(db_, Sql.c_str(), nullptr, nullptr, &Error) != SQLITE_OK) {
      ADD_FAILURE() << Sql << ": " << (Error != nullptr ? Error : "");
      sqlite3_free(Error);
    }
  }

  // Rows in the engine test's text form, sorted unless InOrder, or
  // "error <message>".
  Rows Select(const std::string& Sql, bool InOrder = false) {
    // When the prepare fails, Statement stays null and there is nothing to finalize. The message
    // comes back as a single row, so a test can list a refusal by SQLite as an expected result, as
    // DocumentedDifferences does for the ambiguous column ID.
    sqlite3_stmt* Statement = nullptr;
    if (sqlite3_prepare_v2(db_, Sql.c_str(), -1, &Statement, nullptr) != SQLITE_OK) {
      return {std::string("error ") + sqlite3_errmsg(db_)};
    }
    Rows Result;
    while (sqlite3_step(Statement) == SQLITE_ROW) {
      std::string Row;
      for (int I = 0; I < sqlite3_column_count(Statement); ++I) {
        if (I > 0) Row += "|";
        // The storage class of the value decides the text, not a declared column type: Load
        // creates the SQLite columns without types, so a value keeps the class its literal had. 5
        // prints as 5, while 5.00 prints as 5.0000.
        switch (sqlite3_column_type(Statement, I)) {
          case SQLITE_NULL:
            Row += "NULL";
            break;
          case SQLITE_INTEGER:
            Row += std::to_string(sqlite3_column_int64(Statement, I));
            break;
          // Four decimals hide differences in the last bits of a double, such as those left by
          // summing money values in another order.
          case SQLITE_FLOAT: {
            char Text[64];
            std::snprintf(Text, sizeof Text, "%.4f", sqlite3_column_double(Statement, I));
            Row += Text;
            break;
          }
          default:
            // Text lands here. An empty string adds nothing between the separators and so stays
            // distinct from NULL, which DocumentedDifferences relies on for the '' cases.
            Row += reinterpret_cast<const char*>(sqlite3_column_text(Statement, I));
        }
      }
      Result.push_back(Row);
    }
    sqlite3_finalize(Statement);
    // Rows are sorted as whole strings, so "10|1" comes before "2|1". That is no numeric order,
    // but it makes two result sets comparable when the query fixes no order.
    if (!InOrder) std::sort(Result.begin(), Result.end());
    return Result;
  }

 private:
  sqlite3* db_ = nullptr;
};

// ---- Tables --------------------------------------------------------------------------

enum class TKind { Integer, Money, Text, Date };

// One column of a test table. Kind selects the field type in the engine, the range RandomValue
// draws from and the way SqliteLiteral writes a constant.
struct TColumn {
  const char* Name;
  TKind Kind;
};

// A table known to both databases. The first column has to be the ID: Load fills column 0 with the
// running row number and never with null.
struct TTable {
  const char* Name;
  std::vector<TColumn> Columns;
};

// Header, lines and master file, as reports join them.
const TTable kTables[] = {
    {"H", {{"ID", TKind::Integer}, {"CUST", TKind::Integer}, {"DAY", TKind::Date},
           {"AMT", TKind::Money}, {"TAG", TKind::Text}}},
    {"L", {{"ID", TKind::Integer}, {"HID", TKind::Integer}, {"QTY", TKind::Integer},
           {"PRICE", TKind::Money}, {"ITEM", TKind::Text}}},
    {"M", {{"ID", TKind::Integer}, {"CUST", TKind::Integer}, {"NAME", TKind::Text},
           {"RATE", TKind::Money}}},
};

// Turns a zero-based day of 2024 into the engine's stored date number: the days since 1899-12-30,
// shifted by kDateDelta. Day 0 gives 45292 + kDateDelta and day 31, the first of February, gives
// 45323 + kDateDelta. It must name the same day as DateText, since one value is stored through
// this number and compared through that text.
std::int32_t DayNumber(int DayOfYear) {
  using namespace std::chrono;
  const sys_days Base = sys_days(year{2024} / January / 1) + days(DayOfYear);
  return static_cast<std::int32_t>((Base - sys_days(year{1899} / December / 30)).count()) +
         kDateDelta;
}

// The same zero-based day as ISO text, so 31 gives 2024-02-01 and 59 gives 2024-02-29. The fixed
// width with leading zeros matters on the SQLite side, where dates are plain strings: only so does
// string order equal date order for <, > and BETWEEN.
std::string DateText(int DayOfYear) {
  using namespace std::chrono;
  const year_month_day Date{sys_days(year{2024} / January / 1) + days(DayOfYear)};
  char Text[16];
  std::snprintf(Text, sizeof Text, "%04d-%02u-%02u", static_cast<int>(Date.year()),
                static_cast<unsigned>(Date.month()), static_cast<unsigned>(Date.day()));
  return Text;
}

// A random value of a column: small ranges so that joins and conditions
// meet; about one in seven null (never the ID).
struct TValue {
  // A default-constructed value is null, which is what RandomValue returns when it draws no value.
  // Number and Text mean something only once Null is false, and the column's kind tells which of
  // the two is used.
  bool Null = true;
  std::int64_t Number = 0;  // integer, cents, day of the year
  std::string Text;
};

// No word is empty, because the engine reads '' as NULL and SQLite does not, so an empty one would
// make the generated comparisons fail. None holds a quote either, so SqliteLiteral can wrap them
// without escaping, and the longest has three characters, well inside the six of the text columns.
const char* const kSelectWords[] = {"a", "ab", "abc", "b", "ba", "bca", "c", "cab", "cc", "acb"};

// Draws one value for a column. An ID takes the given number without touching the generator. The
// other kinds first draw whether they are null, then the value: integers 0 to 11, money -3.00 to
// 16.99, dates from January 1 to February 29, 2024.
TValue RandomValue(TKind Kind, bool IsId, std::int64_t Id, std::mt19937& Random) {
  TValue Value;
  if (IsId) {
    Value.Null = false;
    Value.Number = Id;
    return Value;
  }
  if (Random() % 7 == 0) return Value;
  Value.Null = false;
  switch (Kind) {
    case TKind::Integer:
      Value.Number = static_cast<std::int64_t>(Random() % 12);
      break;
    case TKind::Money:
      // The cast comes before the subtraction because the generator's results are unsigned: a draw
      // of 100 must become -200 cents and not wrap to a huge positive number.
      Value.Number = static_cast<std::int64_t>(Random() % 2000) - 300;
      break;
    case TKind::Date:
      Value.Number = static_cast<std::int64_t>(Random() % 60);
      break;
    case TKind::Text:
      Value.Text = kSelectWords[Random() % std::size(kSelectWords)];
      break;
  }
  return Value;
}

// Writes a value as an SQL constant. Despite its name it serves both sides: EngineText uses it for
// the engine's conditions too, so a constant reads the same in both statements.
std::string SqliteLiteral(TKind Kind, const TValue& Value) {
  if (Value.Null) return "NULL";
  switch (Kind) {
    case TKind::Integer:
      return std::to_string(Value.Number);
    case TKind::Money: {
      char Text[32];
      // Cents become a number with two decimals, so -250 is written as -2.50 and 500 as 5.00. The
      // decimal point makes SQLite store a real, and Select then prints it in the four-decimal
      // form.
      std::snprintf(Text, sizeof Text, "%.2f", static_cast<double>(Value.Number) / 100.0);
      return Text;
    }
    case TKind::Date:
      return "'" + DateText(static_cast<int>(Value.Number)) + "'";
    case TKind::Text:
      return "'" + Value.Text + "'";
  }
  return "NULL";
}

// ---- Conditions ----------------------------------------------------------------------

struct TCondition;
using TConditionPtr = std::shared_ptr<TCondition>;

// A node of a condition tree. Compare reads Operator and Values[0]; Between reads Values[0] as the
// low and Values[1] as the high bound; In reads the whole list; Like reads Pattern. Not has only
// Left, And and Or have both sides. Nodes are shared, so a tree derived from another may point
// into it and a finished node must not be changed.
struct TCondition {
  enum Type { Compare, Between, In, Like, IsNull, IsNotNull, Not, And, Or } Kind;
  std::string Table;
  // The empty name matters for Not, And and Or, which never set a column: the writers call
  // Qualified on them too before they look at the kind, and a null name could not be appended to a
  // string.
  TColumn Column{"", TKind::Integer};
  std::string Operator;
  std::vector<TValue> Values;
  std::string Pattern;
  TConditionPtr Left, Right;
};

// Collects the tables a condition names. A leaf names exactly one; And and Or give the union of
// their sides. CollectFilters uses the count to tell conditions on a single table from those that
// span a join.
std::set<std::string> TablesOf(const TConditionPtr& Node) {
  if (Node->Kind == TCondition::Not) return TablesOf(Node->Left);
  if (Node->Kind == TCondition::And || Node->Kind == TCondition::Or) {
    std::set<std::string> Tables = TablesOf(Node->Left);
    for (const std::string& Table : TablesOf(Node->Right)) Tables.insert(Table);
    return Tables;
  }
  return {Node->Table};
}

std::string Qualified(const TCondition& Node) { return Node.Table + "." + Node.Column.Name; }

// NOT, AND or OR over its parts, each written by Part.
std::string Connective(const TCondition& C, std::string (*Part)(const TConditionPtr&)) {
  if (C.Kind == TCondition::Not) return "NOT (" + Part(C.Left) + ")";
  const char* Word = C.Kind == TCondition::And ? " AND " : " OR ";
  return "(" + Part(C.Left) + Word + Part(C.Right) + ")";
}

// Writes a condition in the engine's dialect, with the NULL rules left to the engine. Connectives
// recurse through Connective, whose parentheses keep the tree's shape whatever the precedence of
// NOT, AND and OR.
std::string EngineText(const TConditionPtr& Node) {
  const TCondition& C = *Node;
  const std::string Column = Qualified(C);
  switch (C.Kind) {
    case TCondition::Compare:
      return Column + " " + C.Operator + " " + SqliteLiteral(C.Column.Kind, C.Values[0]);
    case TCondition::Between:
      return Column + " BETWEEN " + SqliteLiteral(C.Column.Kind, C.Values[0]) + " AND " +
             SqliteLiteral(C.Column.Kind, C.Values[1]);
    case TCondition::In: {
      std::string Text = Column + " IN (";
      for (std::size_t I = 0; I < C.Values.size(); ++I) {
        Text += (I > 0 ? ", " : "") + SqliteLiteral(C.Column.Kind, C.Values[I]);
      }
      return Text + ")";
    }
    case TCondition::Like:
      return Column + " LIKE '" + C.Pattern + "'";
    case TCondition::IsNull:
      return Column + " IS NULL";
    case TCondition::IsNotNull:
      return Column + " IS NOT NULL";
    case TCondition::Not:
    case TCondition::And:
    case TCondition::Or:
      return Connective(C, EngineText);
  }
  return "";
}

// The same condition with the dialect's two-valued NULL rules written out.
std::string SqliteText(const TConditionPtr& Node) {
  const TCondition& C = *Node;
  const std::string Column = Qualified(C);
  // Null tests, LIKE and the connectives carry no values, so the first one may be read only when
  // the list is not empty.
  const std::string Value = C.Values.empty() ? "" : SqliteLiteral(C.Column.Kind, C.Values[0]);
  switch (C.Kind) {
    case TCondition::Compare:
      // IS and IS NOT give true or false even for a null column. With a null H.CUST, H.CUST IS 5
      // is false and H.CUST IS NOT 5 is true, where = and <> would both give NULL.
      if (C.Operator == "=") return "(" + Column + " IS " + Value + ")";
      if (C.Operator == "<>") return "(" + Column + " IS NOT " + Value + ")";
      if (C.Column.Kind == TKind::Text) {
        // In string order a null counts as the empty string, so a null H.TAG satisfies H.TAG < 'b'
        // and fails H.TAG > 'b'.
        return "(IFNULL(" + Column + ", '') " + C.Operator + " " + Value + ")";
      }
      // The unknown result has to become 0 here and not be left to WHERE: under a NOT, NULL would
      // stay NULL and drop the row, while 0 turns into true, as in the engine's two-valued logic.
      return "IFNULL(" + Column + " " + C.Operator + " " + Value + ", 0)";
    case TCondition::Between:
    case TCondition::In:
    case TCondition::Like:
      // A null column makes each of these tests false, for text as well; the '' rule of the
      // ordering operators above is not applied to BETWEEN.
      return "IFNULL(" + EngineText(Node) + ", 0)";
    case TCondition::IsNull:
    case TCondition::IsNotNull:
      return EngineText(Node);
    case TCondition::Not:
    case TCondition::And:
    case TCondition::Or:
      return Connective(C, SqliteText);
  }
  return "";
}

// What the engine keeps of a condition as a table's filter: the IS [NOT]
// NULL tests removed, an AND or OR standing for its remaining side.
TConditionPtr WithoutNullTests(const TConditionPtr& Node) {
  switch (Node->Kind) {
    case TCondition::IsNull:
    case TCondition::IsNotNull:
      return nullptr;
    // A NOT over nothing but null tests disappears with them. Otherwise the node is copied before
    // its child is replaced, because the original tree is still needed whole for the WHERE clause.
    case TCondition::Not: {
      TConditionPtr Inner = WithoutNullTests(Node->Left);
      if (!Inner) return nullptr;
      auto Copy = std::make_shared<TCondition>(*Node);
      Copy->Left = Inner;
      return Copy;
    }
    case TCondition::And:
    case TCondition::Or: {
      TConditionPtr Left = WithoutNullTests(Node->Left);
      TConditionPtr Right = WithoutNullTests(Node->Right);
      // When one side vanishes, the other stands alone, also under OR. L.QTY IS NULL OR L.QTY = 3
      // becomes L.QTY = 3, a stricter test than the original: lines with a null QTY are kept out
      // of the join, though the full WHERE would accept them. When both sides vanish, the returned
      // side is null as well.
      if (!Left) return Right;
      if (!Right) return Left;
      auto Copy = std::make_shared<TCondition>(*Node);
      Copy->Left = Left;
      Copy->Right = Right;
      return Copy;
    }
    default:
      return Node;
  }
}

// The filter the engine gives the inner table of a LEFT JOIN: its
// single-table parts reached through ANDs, without their IS [NOT] NULL tests.
void CollectFilters(const TConditionPtr& Node, const std::string& Table, std::string& Filter) {
  // A subtree on one table is taken or skipped as a whole, whatever connectives it holds. A
  // subtree that spans tables is opened only at AND, since a single side of an OR or NOT need not
  // hold for the whole condition. Filter grows across calls, so the conjuncts of one query add up
  // in it.
  const std::set<std::string> Tables = TablesOf(Node);
  if (Tables.size() == 1) {
    if (*Tables.begin() != Table) return;
    if (TConditionPtr Kept = WithoutNullTests(Node)) {
      Filter += (Filter.empty() ? "" : " AND ") + SqliteText(Kept);
    }
  } else if (Node->Kind == TCondition::And) {
    CollectFilters(Node->Left, Table, Filter);
    CollectFilters(Node->Right, Table, Filter);
  }
}

class TGenerator {
 public:
  // The generator holds a reference to the random engine, so the engine must outlive it. A test
  // hands the same engine to Load first, which makes the queries depend on the table sizes as well
  // as on the seed.
  explicit TGenerator(std::mt19937& Random) : random_(Random) {}

  // Draws one test on a random column of the table, with constants from the same ranges as the
  // stored rows so that conditions often match something.
  TConditionPtr Atom(const std::string& Table) {
    const TTable& Definition = Find(Table);
    auto Node = std::make_shared<TCondition>();
    Node->Table = Table;
    Node->Column = Definition.Columns[Pick(Definition.Columns.size())];
    const TKind Kind = Node->Column.Kind;
    const auto Constant = [&] {
      TValue Value;
      // Constants are drawn again until one is not null: the dialects treat a literal NULL
      // differently, and SqliteText's rewriting covers null columns, not null constants in BETWEEN
      // or IN.
      do {
        Value = RandomValue(Kind, false, 0, random_);
      } while (Value.Null);
      return Value;
    };
    // The sixth choice, LIKE, exists for text columns only; other kinds draw from the first five
    // and never reach the default branch.
    const int Choice = static_cast<int>(Pick(Kind == TKind::Text ? 6 : 5));
    static const char* const kOperators[] = {"=", "<>", "<", ">", "<=", ">="};
    switch (Choice) {
      case 0:
        Node->Kind = TCondition::Compare;
        Node->Operator = kOperators[Pick(std::size(kOperators))];
        Node->Values = {Constant()};
        break;
      case 1: {
        Node->Kind = TCondition::Between;
        TValue Low = Constant(), High = Constant();
        // Bounds in the wrong order would make a range that matches nothing. Text is compared as
        // strings and the other kinds by Number, so 7 and 3 become BETWEEN 3 AND 7.
        if (Kind == TKind::Text ? High.Text < Low.Text : High.Number < Low.Number) {
          std::swap(Low, High);
        }
        Node->Values = {Low, High};
        break;
      }
      case 2:
        Node->Kind = TCondition::In;
        // The length, one to four, is drawn once in the loop's initialiser. Values may repeat
        // within the list.
        for (std::size_t I = 0, N = 1 + Pick(4); I < N; ++I) Node->Values.push_back(Constant());
        break;
      case 3:
        Node->Kind = TCondition::IsNull;
        break;
      case 4:
        Node->Kind = TCondition::IsNotNull;
        break;
      default: {
        static const char* const kPatterns[] = {"a%", "%b", "_b%", "%c%", "a_", "%", "b_a"};
        Node->Kind = TCondition::Like;
        Node->Pattern = kPatterns[Pick(std::size(kPatterns))];
      }
    }
    return Node;
  }

  // A condition over the given tables, Depth levels of AND, OR and NOT.
  TConditionPtr Tree(const std::vector<std::string>& Tables, int Depth) {
    // Depth falls by one per level and ends the recursion at 0; above that, one draw in three
    // stops early. A depth of 2 therefore gives at most four leaves.
    if (Depth == 0 || Pick(3) == 0) return Atom(Tables[Pick(Tables.size())]);
    auto Node = std::make_shared<TCondition>();
    const std::size_t Choice = Pick(5);
    if (Choice == 0) {
      Node->Kind = TCondition::Not;
      Node->Left = Tree(Tables, Depth - 1);
      return Node;
    }
    // Of five choices, 0 has become NOT above, 1 and 2 give AND, 3 and 4 give OR.
    Node->Kind = Choice <= 2 ? TCondition::And : TCondition::Or;
    Node->Left = Tree(Tables, Depth - 1);
    Node->Right = Tree(Tables, Depth - 1);
    return Node;
  }

  // A number from 0 to N - 1; N must not be 0. The plain remainder is used on purpose-built small
  // ranges: mt19937's sequence is fixed by the C++ standard, so a seed gives the same picks with
  // any standard library, which the standard distributions do not promise.
  std::size_t Pick(std::size_t N) { return static_cast<std::size_t>(random_() % N); }

  // Looks a table up by name and falls back to the first one, H, for an unknown name.
  static const TTable& Find(const std::string& Name) {
    for (const TTable& Table : kTables) {
      if (Name == Table.Name) return Table;
    }
    return kTables[0];
  }

 private:
  std::mt19937& random_;
};

// ---- The fixture -----------------------------------------------------------------------

class SqlDifferential : public test::SelectTest {
 protected:
  // The three tables with Counts rows each, in both engines; the engine's
  // tables have indexes on their join and date columns.
  void Load(std::mt19937& Random, const std::vector<int>& Counts) {
    // The position in kTables links the parts together: Counts[T] is the row count of table T, so
    // {40, 90, 12} means 40 headers, 90 lines and 12 master records.
    for (std::size_t T = 0; T < std::size(kTables); ++T) {
      const TTable& Table = kTables[T];
      std::vector<TFieldDescriptor> Fields;
      std::string Create = std::string("CREATE TABLE ") + Table.Name + " (";
      for (const TColumn& Column : Table.Columns) {
        switch (Column.Kind) {
          case TKind::Integer:
            Fields.push_back(test::Field(Column.Name, kFieldInteger));
            break;
          case TKind::Money:
            Fields.push_back(test::Field(Column.Name, kFieldFloat, 0, kSubTypeMoney));
            break;
          case TKind::Date:
            Fields.push_back(test::Field(Column.Name, kFieldDate));
            break;
          case TKind::Text:
            Fields.push_back(test::Field(Column.Name, kFieldString, 6));
            break;
        }
        // The field was already added above, so a size of 1 means the first column, which takes no
        // comma. Leaving out the type keeps SQLite from converting what is inserted.
        Create += std::string(Fields.size() > 1 ? ", " : "") + Column.Name;
      }
      sqlite.Exec(Create + ")");
      // Field numbers count from 1. Field 2 is CUST in H and M and HID in L, the columns the joins
      // use; field 3 of H, the table at position 0, is DAY.
      std::vector<TIndexDef> Indexes = {test::KeyOn("", {1}, true), test::KeyOn("ByKey", {2})};
      if (T == 0) Indexes.push_back(test::KeyOn("ByDay", {3}));
      CreateTable(Table.Name, Fields, Indexes);
      std::vector<std::vector<test::TCell>> EngineRows;
      for (int Id = 1; Id <= Counts[T]; ++Id) {
        std::vector<test::TCell> Cells;
        // This string hides the fixture's Insert method inside the row loop; the call after the
        // loop reaches the method again.
        std::string Insert = std::string("INSERT INTO ") + Table.Name + " VALUES (";
        for (std::size_t C = 0; C < Table.Columns.size(); ++C) {
          const TKind Kind = Table.Columns[C].Kind;
          // One drawn value feeds both sides, as a literal for SQLite and as a cell for the
          // engine. Drawing it twice would give the two databases different rows.
          const TValue Value = RandomValue(Kind, C == 0, Id, Random);
          Insert += (C > 0 ? ", " : "") + SqliteLiteral(Kind, Value);
          if (Value.Null) {
            Cells.push_back(std::nullopt);
          } else if (Kind == TKind::Integer) {
            Cells.push_back(static_cast<std::int32_t>(Value.Number));
          } else if (Kind == TKind::Money) {
            Cells.push_back(static_cast<double>(Value.Number) / 100.0);
          } else if (Kind == TKind::Date) {
            Cells.push_back(DayNumber(static_cast<int>(Value.Number)));
          } else {
            Cells.push_back(Value.Text);
          }
        }
        sqlite.Exec(Insert + ")");
        EngineRows.push_back(std::move(Cells));
      }
      // Rows reach both databases in ID order. The ORDER BY queries with ties depend on that,
      // since they compare the engine's order with SQLite's rowid.
      Insert(Table.Name, EngineRows);
    }
  }

  TSqliteDb sqlite;
};

// One generated query: its FROM in both forms and the tables its WHERE may name.
struct TShape {
  const char* Select;
  const char* EngineFrom;
  const char* SqliteFrom;  // {B}: the inner table of the left join, pre-filtered
  std::vector<std::string> Tables;
  const char* OuterInner;  // the inner table of a LEFT JOIN, or ""
};

// The SQLite joins use IS where the engine has =, because in the engine two nulls join: a header
// without a customer meets the master records without one.
const TShape kShapes[] = {
    {"H.ID, H.TAG", "H", "H", {"H"}, ""},
    {"L.ID, L.ITEM, L.PRICE", "L", "L", {"L"}, ""},
    {"H.ID, L.ID", "H JOIN L ON H.ID = L.HID", "H JOIN L ON H.ID IS L.HID", {"H", "L"}, ""},
    {"H.ID, L.ID, M.ID", "H, L, M", "H, L, M", {"H", "L", "M"}, ""},
    {"H.ID, L.ID", "H LEFT OUTER JOIN L ON H.ID = L.HID",
     "H LEFT JOIN {B} L ON H.ID IS L.HID", {"H", "L"}, "L"},
    {"H.ID, M.ID, M.NAME", "H LEFT JOIN M ON H.CUST = M.CUST",
     "H LEFT JOIN {B} M ON H.CUST IS M.CUST", {"H", "M"}, "M"},
    {"L.ID, H.ID, M.ID", "L JOIN H ON L.HID = H.ID LEFT JOIN M ON H.CUST = M.CUST",
     "L JOIN H ON L.HID IS H.ID LEFT JOIN {B} M ON H.CUST IS M.CUST", {"H", "L", "M"}, "M"},
};

// Each query makes its own result table, which costs about as much as the
// query itself under the sanitizers: the count keeps the case near 25 s.
constexpr int kRounds = 1000;

TEST_F(SqlDifferential, GeneratedSelectsGiveSQLitesRows) {
  std::mt19937 Random(20261214);
  Load(Random, {40, 90, 12});
  TGenerator Generator(Random);
  int Compared = 0;
  for (int Round = 0; Round < kRounds; ++Round) {
    const TShape& Shape = kShapes[Generator.Pick(std::size(kShapes))];
    std::vector<TConditionPtr> Conjuncts;
    for (std::size_t I = 0, N = 1 + Generator.Pick(3); I < N; ++I) {
      Conjuncts.push_back(Generator.Tree(Shape.Tables, 2));
    }
    // EngineWhere and SqliteWhere hold the same conditions in two notations. Prefilter collects
    // what must restrict the inner table of a left join before the join takes place.
    std::string EngineWhere, SqliteWhere, Prefilter;
    // A three-table cross product is joined through WHERE.
    const bool Comma = std::string(Shape.EngineFrom) == "H, L, M";
    if (Comma) {
      EngineWhere = "H.ID = L.HID AND H.CUST = M.CUST";
      SqliteWhere = "H.ID IS L.HID AND H.CUST IS M.CUST";
    }
    for (const TConditionPtr& Conjunct : Conjuncts) {
      EngineWhere += (EngineWhere.empty() ? "" : " AND ") + EngineText(Conjunct);
      SqliteWhere += (SqliteWhere.empty() ? "" : " AND ") + SqliteText(Conjunct);
      // The filter is added to the WHERE and does not replace it. Take L.QTY <> 3 and a header
      // whose only line has QTY 3: the filter removes the line, the join then yields the header
      // with a null line, and the WHERE accepts that null. Without the filter SQLite would return
      // no row for this header.
      if (*Shape.OuterInner != 0) CollectFilters(Conjunct, Shape.OuterInner, Prefilter);
    }
    std::string SqliteFrom = Shape.SqliteFrom;
    // The four characters replaced include the space after the marker, and the table name that
    // follows becomes the alias. With a filter on QTY = 3 the text reads H LEFT JOIN (SELECT *
    // FROM L AS L WHERE (L.QTY IS 3)) AS L ON ..., and without any filter H LEFT JOIN L AS L ON
    // .... The inner alias lets the filter keep its qualified column names.
    if (const std::size_t At = SqliteFrom.find("{B} "); At != std::string::npos) {
      const std::string Inner = Shape.OuterInner;
      std::string Source = Inner;
      if (!Prefilter.empty()) {
        Source = "(SELECT * FROM " + Inner + " AS " + Inner + " WHERE " + Prefilter + ")";
      }
      SqliteFrom.replace(At, 4, Source + " AS ");
    }
    const std::string EngineSql =
        std::string("SELECT ") + Shape.Select + " FROM " + Shape.EngineFrom + " WHERE " + EngineWhere;
    const std::string SqliteSql =
        std::string("SELECT ") + Shape.Select + " FROM " + SqliteFrom + " WHERE " + SqliteWhere;
    const Rows Expected = sqlite.Select(SqliteSql);
    const Rows Actual = Select(EngineSql);
    // The first difference ends the test and prints both statements, which can then be run by hand
    // on the same rows.
    ASSERT_EQ(Actual, Expected) << "engine: " << EngineSql << "\nsqlite: " << SqliteSql;
    ++Compared;
  }
  EXPECT_EQ(Compared, kRounds);
}

// ---- Grouping, aggregates, DISTINCT and ORDER BY ------------------------------------

// A table or join to group, with the columns its groups and aggregates use.
struct TGroupShape {
  const char* EngineFrom;
  const char* SqliteFrom;
  std::vector<std::string> Tables;
  std::vector<const char*> Keys;     // integer and text columns to group by or order by
  std::vector<const char*> Numbers;  // integer columns
  std::vector<const char*> Money;    // money columns
};

const TGroupShape kGroupShapes[] = {
    {"H", "H", {"H"}, {"H.CUST", "H.TAG"}, {"H.ID", "H.CUST"}, {"H.AMT"}},
    {"L", "L", {"L"}, {"L.HID", "L.QTY", "L.ITEM"}, {"L.QTY", "L.ID"}, {"L.PRICE"}},
    {"H JOIN L ON H.ID = L.HID", "H JOIN L ON H.ID IS L.HID", {"H", "L"},
     {"H.CUST", "H.TAG", "L.ITEM"}, {"L.QTY", "H.CUST"}, {"H.AMT", "L.PRICE"}},
};

// Draws the grouping parts of a query from the columns its shape lists, using the same generator
// as the conditions so that one seed fixes the whole query.
class TGroupQueries {
 public:
  TGroupQueries(TGenerator& Generator) : generator_(Generator) {}

  // An aggregate over the shape's columns, the same text in both dialects.
  // AVG only over integers: both sides then divide the same exact sum.
  std::string Aggregate(const TGroupShape& Shape) {
    const auto Any = [&](const std::vector<const char*>& Columns) {
      return std::string(Columns[generator_.Pick(Columns.size())]);
    };
    switch (generator_.Pick(7)) {
      case 0:
        return "COUNT(*)";
      case 1:
        return "COUNT(" + Any(Shape.Keys) + ")";
      case 2:
        return "SUM(" + Any(Shape.Numbers) + ")";
      case 3:
        return "SUM(" + Any(Shape.Money) + ")";
      case 4:
        return "MIN(" + Any(generator_.Pick(2) ? Shape.Money : Shape.Numbers) + ")";
      case 5:
        return "MAX(" + Any(generator_.Pick(2) ? Shape.Money : Shape.Numbers) + ")";
      default:
        return "AVG(" + Any(Shape.Numbers) + ")";
    }
  }

  std::string Key(const TGroupShape& Shape) {
    return Shape.Keys[generator_.Pick(Shape.Keys.size())];
  }

 private:
  TGenerator& generator_;
};

TEST_F(SqlDifferential, GeneratedGroupingGivesSQLitesRows) {
  std::mt19937 Random(20261215);
  Load(Random, {40, 90, 12});
  TGenerator Generator(Random);
  TGroupQueries Queries(Generator);
  for (int Round = 0; Round < 300; ++Round) {
    const TGroupShape& Shape = kGroupShapes[Generator.Pick(std::size(kGroupShapes))];
    std::string EngineWhere, SqliteWhere;
    if (Generator.Pick(2) == 0) {
      const TConditionPtr Condition = Generator.Tree(Shape.Tables, 1);
      EngineWhere = " WHERE " + EngineText(Condition);
      SqliteWhere = " WHERE " + SqliteText(Condition);
    }
    // The two tails differ only for ORDER BY with ties; the other branches give both sides the
    // same text.
    std::string Columns, Tail, SqliteTail;
    bool InOrder = false;
    const std::string Key = Queries.Key(Shape);
    switch (Generator.Pick(4)) {
      case 0: {  // groups, maybe filtered by HAVING, maybe ordered by the key
        const std::string First = Queries.Aggregate(Shape);
        Columns = Key + ", " + First + ", " + Queries.Aggregate(Shape);
        Tail = " GROUP BY " + Key;
        // HAVING takes no * (a documented difference), so not COUNT(*).
        if (Generator.Pick(3) == 0 && First != "COUNT(*)") Tail += " HAVING " + First + " > 2";
        if (Generator.Pick(2) == 0) {
          Tail += Generator.Pick(2) ? " ORDER BY 1 DESC" : " ORDER BY 1";
          // Each group has its own key, so ordering by the key leaves no ties and the rows can be
          // compared in sequence.
          InOrder = true;
        }
        SqliteTail = Tail;
        break;
      }
      case 1:  // one row of aggregates, also over no rows
        Columns = Queries.Aggregate(Shape) + ", " + Queries.Aggregate(Shape);
        break;
      case 2: {  // DISTINCT, ordered by every column or not at all
        const std::string Other = Queries.Key(Shape);
        Columns = "DISTINCT " + Key + ", " + Other;
        if (Generator.Pick(2) == 0) {
          // With both result columns in the ORDER BY, distinct rows cannot tie, so the sequence is
          // fully determined.
          Tail = SqliteTail = " ORDER BY 2 DESC, 1";
          InOrder = true;
        }
        break;
      }
      default:  // ORDER BY with ties, which keep the order of insertion
        // A join has no single insertion order to fall back on, so these rounds are skipped and
        // compare nothing; the continue goes on with the round loop, not the switch.
        if (Shape.Tables.size() != 1) continue;
        Columns = Shape.Tables[0] + ".ID, " + Key;
        Tail = std::string(" ORDER BY 2") + (Generator.Pick(2) ? " DESC" : "");
        // SQLite promises no order among equal keys, so the rowid is added as a last key. DESC
        // applies to column 2 alone: the rowid still ascends, and ties stay in insertion order in
        // both directions.
        SqliteTail = Tail + ", " + Shape.Tables[0] + ".rowid";
        InOrder = true;
    }
    const std::string EngineSql = "SELECT " + Columns + " FROM " + Shape.EngineFrom + EngineWhere + Tail;
    const std::string SqliteSql = "SELECT " + Columns + " FROM " + Shape.SqliteFrom + SqliteWhere + SqliteTail;
    const Rows Expected = sqlite.Select(SqliteSql, InOrder);
    const Rows Actual = InOrder ? SelectInOrder(EngineSql) : Select(EngineSql);
    ASSERT_EQ(Actual, Expected) << "engine: " << EngineSql << "\nsqlite: " << SqliteSql;
  }
}

// A report's query (a date range of headers, their lines and their
// customers) is answered from indexes: no table is read record by record,
// so no inner table is rescanned per outer row.
TEST_F(SqlDifferential, ReportJoinsUseIndexes) {
  std::mt19937 Random(7);
  Load(Random, {200, 600, 30});
  const std::string Sql =
      "SELECT H.ID, L.ID, M.NAME FROM H JOIN L ON H.ID = L.HID JOIN M ON H.CUST = M.CUST "
      "WHERE H.DAY BETWEEN '2024-01-01' AND '2024-01-15'";
  // The date test needs no IFNULL here: it stands directly in the WHERE, where NULL and false both
  // drop the row. The joins still need IS for null keys.
  const Rows Expected = sqlite.Select(
      "SELECT H.ID, L.ID, M.NAME FROM H JOIN L ON H.ID IS L.HID JOIN M ON H.CUST IS M.CUST "
      "WHERE H.DAY BETWEEN '2024-01-01' AND '2024-01-15'");
  // Guards the index checks below against passing on an almost empty result.
  ASSERT_GT(Expected.size(), 10u);
  EXPECT_EQ(Select(Sql), Expected);
  // The counters belong to the query just run. They have to be read before the next Select, after
  // which statement describes that query instead.
  for (const auto& Table : statement->MainQuery->SourceTables) {
    EXPECT_EQ(Table->Cursor->FilterRecordReads(), 0) << Table->CorrelationName;
  }

  // Without an index on the join column, the inner table is read once for
  // the statement, not filtered again per outer row.
  EXPECT_EQ(Select("SELECT H.ID, L.ID FROM H JOIN L ON H.ID = L.QTY "
                   "WHERE H.DAY BETWEEN '2024-01-01' AND '2024-01-15'"),
            sqlite.Select("SELECT H.ID, L.ID FROM H JOIN L ON H.ID IS L.QTY "
                          "WHERE H.DAY BETWEEN '2024-01-01' AND '2024-01-15'"));
  // L comes last in the FROM clause, so its source table is the last one; the name check makes
  // sure of that before its counter is trusted.
  const auto& Lines = *statement->MainQuery->SourceTables.back();
  ASSERT_EQ(Lines.CorrelationName, "L");
  EXPECT_EQ(Lines.Cursor->FilterRecordReads(), 0);
}

// The dialect's documented differences from SQLite, each shown on both.
TEST_F(SqlDifferential, DocumentedDifferences) {
  CreateTable("P", {test::Field("ID", kFieldInteger), test::Field("K", kFieldInteger),
                    test::Field("S", kFieldString, 6)});
  CreateTable("Q", {test::Field("ID", kFieldInteger), test::Field("K", kFieldInteger)});
  // Row 2 holds real nulls, while row 3 holds an empty string that the engine treats as NULL and
  // SQLite keeps as ''. The two rows together show where the dialects part. Null K in both P and Q
  // gives the join of null keys its row 2|10.
  Insert("P", {{1, 5, std::string("b")}, {2, std::nullopt, std::nullopt}, {3, 7, std::string("")}});
  Insert("Q", {{10, std::nullopt}, {11, 5}});
  sqlite.Exec("CREATE TABLE P (ID, K, S)");
  sqlite.Exec("CREATE TABLE Q (ID, K)");
  sqlite.Exec("INSERT INTO P VALUES (1, 5, 'b'), (2, NULL, NULL), (3, 7, '')");
  sqlite.Exec("INSERT INTO Q VALUES (10, NULL), (11, 5)");
  // One rule with the same SQL text for both sides and the rows each must give. The lists are in
  // sorted string order, because Select sorts: digits come before NULL, and NULL before b.
  struct Case {
    const char* Rule;
    const char* Sql;
    Rows Engine;
    Rows Sqlite;
  };
  const Case Cases[] = {
      {"NULL = NULL joins", "SELECT P.ID, Q.ID FROM P, Q WHERE P.K = Q.K",
       {"1|11", "2|10"}, {"1|11"}},
      {"x <> 5 holds for a null x", "SELECT ID FROM P WHERE K <> 5", {"2", "3"}, {"3"}},
      {"NOT (x = 5) holds for a null x", "SELECT ID FROM P WHERE NOT (K = 5)", {"2", "3"}, {"3"}},
      {"'' is NULL", "SELECT ID FROM P WHERE S IS NULL", {"2", "3"}, {"2"}},
      {"NULL counts as '' in string order", "SELECT ID FROM P WHERE S < 'a'", {"2", "3"}, {"3"}},
      {"x NOT IN (...) holds for a null x", "SELECT ID FROM P WHERE K NOT IN (5)", {"2", "3"},
       {"3"}},
      {"an unqualified column of two tables is the first table's",
       "SELECT ID FROM P, Q WHERE P.K = Q.K AND ID = 1", {"1"},
       {"error ambiguous column name: ID"}},
      {"a column neither grouped nor aggregated takes its group's last non-null value",
       "SELECT K, S FROM P GROUP BY K", {"5|b", "7|NULL", "NULL|NULL"}, {"5|b", "7|", "NULL|NULL"}},
      {"every grouped column is a result column", "SELECT COUNT(*) FROM P GROUP BY K",
       {"error 11949: SQL error - Invalid column name 'K' or table correlation name '' specified in "
        "GROUP BY clause"},
       {"1", "1", "1"}},
      {"a GROUP BY is needed beside a column that is no aggregate",
       "SELECT K, COUNT(*) FROM P",
       {"error 11949: SQL error - Invalid use of aggregate function(s), the necessary GROUP BY clause "
        "is missing"},
       {"5|3"}},
      {"groups and DISTINCT treat '' as NULL", "SELECT DISTINCT S FROM P", {"NULL", "b"},
       {"", "NULL", "b"}},
      {"HAVING takes no *", "SELECT K, COUNT(*) FROM P GROUP BY K HAVING COUNT(*) > 0",
       {"error 11949: SQL error - * (all columns) symbol is not allowed in HAVING clause"},
       {"5|1", "7|1", "NULL|1"}},
      {"ORDER BY names result columns only", "SELECT ID FROM P ORDER BY K",
       {"error 11949: SQL error - Invalid column name 'K' or table correlation name '' specified in "
        "ORDER BY clause"},
       {"1", "2", "3"}},
  };
  // Both sides are checked, so a change in either dialect shows up, and a failed rule does not
  // keep the later ones from running.
  for (const Case& Item : Cases) {
    EXPECT_EQ(Select(Item.Sql), Item.Engine) << Item.Rule;
    EXPECT_EQ(sqlite.Select(Item.Sql), Item.Sqlite) << Item.Rule;
  }
}

}  // namespace
}  // namespace norvik
