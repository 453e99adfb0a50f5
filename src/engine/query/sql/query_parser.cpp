/*
 * Turns the text of an SQL statement into the clause flags and lists of a TDataQuery. Parse resets
 * the query, prepares the statement's parser and runs a TStatementReader, whose Read picks the
 * statement kind from the leading keywords and calls the reader for that kind. The readers share
 * the parser's current token: a clause reader consumes its clause and leaves the token after it
 * for the next, so clauses are accepted only in the order in which they are tried. The nested
 * SELECT of an INSERT runs through the same parser in the middle of the outer statement.
 */
#include <algorithm>
#include <limits>
#include <type_traits>

#include "engine/query/sql/statement_parser.h"
#include "engine/storage/data_session.h"
#include "engine/storage/engine_errors.h"
#include "engine/storage/expr/expression_values.h"
#include "engine/storage/field_types.h"
#include "engine/storage/language_settings.h"
#include "engine/storage/languages.h"

namespace norvik {

namespace {

// Context flags of the clauses.
constexpr std::uint8_t kResultColumnFlags = kAllowAggregates | kAllowAllColumns |
                                            kAllowExtendedPredicates;
// Only WHERE admits subselects. Parameters may stand in WHERE, in join conditions and in values,
// but the flags of result columns and HAVING leave them out.
constexpr std::uint8_t kWhereFlags = kAllowExtendedPredicates | kAllowParameters |
                                     kAllowSubSelects;
constexpr std::uint8_t kJoinFlags = kAllowExtendedPredicates | kAllowParameters;
constexpr std::uint8_t kHavingFlags = kAllowAggregates;
constexpr std::uint8_t kValueFlags = kAllowParameters;

// Words that end a table written without a correlation name: the join
// keywords and clauses that may follow it.
constexpr std::string_view kTableEnds[] = {
    "LEFT", "RIGHT", "INNER", "JOIN",     "FULL",      "WHERE",         "ORDER",
    "GROUP", "HAVING", "WITH", "LANGUAGE", "ENCRYPTED", "NOJOINOPTIMIZE"};
// The SELECT of INSERT ... SELECT is followed by the INSERT's own clauses.
constexpr std::string_view kInsertSelectTableEnds[] = {
    "LEFT",   "RIGHT", "INNER",    "JOIN",      "FULL",           "WHERE",     "ORDER", "GROUP",
    "HAVING", "WITH",  "LANGUAGE", "ENCRYPTED", "NOJOINOPTIMIZE", "NOAUTOINC", "COMMIT"};
// A joined table must be followed by ON, so a word other than ON right after its name is taken as
// the correlation name.
constexpr std::string_view kJoinTableEnds[] = {"ON"};
constexpr std::string_view kUpdateTableEnds[] = {"SET"};
constexpr std::string_view kDeleteTableEnds[] = {"WHERE", "NOJOINOPTIMIZE", "COMMIT"};

// Parameters and NULL are left out because the caller reads the value while parsing, when it must
// already be a number in the text.
bool IsIntegerConstant(const TExpToken* Node) {
  return Node != nullptr && Node->Kind == kTokenConstant && !Node->IsParameter &&
         !Node->IsNull && Node->DataType == kFieldInteger;
}

}  // namespace

// ---- TDataQuery::Parse -----------------------------------------------------------

void TDataQuery::Parse(TQueryNesting Nesting) {
  // A query that has been executed keeps the clauses it was run with; parsing it again does
  // nothing.
  if (Executed) return;
  // The readers append to the column, value and table lists and set flags only for clauses they
  // meet, so parsing has to start from cleared ones.
  ResetClauses();
  // EndOfStatement relies on this flag to leave the rest of the text to the enclosing statement.
  Nested = Nesting != TQueryNesting::TopLevel ? 1 : 0;
  TExpressionParser& Parser = Statement->Parser;
  Parser.ErrorCode = kSqlError;
  Parser.ErrorTableName.clear();
  // Real numbers in the text use the decimal separator of the session's language.
  std::uint16_t Language = 0;
  std::uint16_t Sort = 0;
  if (Statement->Directory != nullptr && Statement->Directory->Session() != nullptr) {
    Language = Statement->Directory->Session()->LanguageID;
    Sort = Statement->Directory->Session()->SortID;
  }
  Parser.SetLanguageSettings(Statement->LanguageSettings(Language, Sort));
  TStatementReader(*this, Nesting).Read();
}

// ---- Tokens ------------------------------------------------------------------------

TStatementReader::TStatementReader(TDataQuery& Query, TQueryNesting Nesting)
    : Query(Query), Statement(*Query.Statement), Parser(Query.Statement->Parser),
      Nesting(Nesting) {}

bool TStatementReader::IsAny(std::span<const std::string_view> Words) const {
  for (std::string_view Word : Words) {
    if (Is(Word)) return true;
  }
  return false;
}

bool TStatementReader::IsWordOrString() const {
  return Parser.TokenKind == kTokenWord || Parser.TokenKind == kTokenString;
}

// Column names and result names may also be written in brackets; table and correlation names are
// tested with IsWordOrString, which refuses that form.
bool TStatementReader::IsName() const {
  return IsWordOrString() || Parser.TokenKind == kTokenBracketName;
}

// Does not return: the message, which by convention ends in "instead found ", is completed with
// the current token in quotes and raised as an SQL error. Callers therefore go on as if their
// check had succeeded.
void TStatementReader::Expected(const std::string& Message) const {
  RaiseSqlError(Message + "'" + Parser.TokenText() + "'");
}

// Checks the current token before advancing, so that the error names the offending token and not
// the one after it.
void TStatementReader::Require(std::string_view Word, const std::string& Message) {
  if (!Is(Word)) Expected(Message);
  Next();
}

void TStatementReader::RequireSymbol(char Symbol, const std::string& Message) {
  if (!IsSymbol(Symbol)) Expected(Message);
  Next();
}

// A nested SELECT ends wherever its clauses end, since the outer INSERT may still have NOAUTOINC
// or COMMIT INTERVAL to read. At top level a semicolon is consumed and parsing stops there,
// leaving the text behind it unread; otherwise the text must be at its end.
void TStatementReader::EndOfStatement(const char* Kind) {
  if (Query.Nested) return;
  if (IsSymbol(';')) {
    Next();
    return;
  }
  if (!Parser.IsToken(kTokenEnd)) {
    Expected(std::string("End of ") + Kind + " statement expected, instead found ");
  }
}

// ---- Kind selection -----------------------------------------------------------------

void TStatementReader::Read() {
  // SELECT, INSERT, UPDATE and DELETE are still the current token when their readers start, and
  // those readers skip it themselves. For CREATE, ALTER and DROP the first word is consumed here
  // and the reader starts on the second.
  if (Is("SELECT")) {
    Query.StatementKind = kStatementSelect;
    ParseSelect();
  } else if (Is("INSERT")) {
    Query.StatementKind = kStatementInsert;
    ParseInsert();
  } else if (Is("UPDATE")) {
    Query.StatementKind = kStatementUpdate;
    ParseUpdate();
  } else if (Is("DELETE")) {
    Query.StatementKind = kStatementDelete;
    ParseDelete();
  } else if (Is("CREATE")) {
    Next();
    if (Is("TABLE")) {
      Query.StatementKind = kStatementCreateTable;
      ParseCreateTable();
    } else if (IsAny({"INDEX", "UNIQUE", "ASC", "ASCENDING", "DESC", "DESCENDING", "NOCASE"})) {
      // The word stays unread: options such as UNIQUE or DESC stand before INDEX, and the index
      // reader has to see them.
      Query.StatementKind = kStatementCreateIndex;
      ParseCreateIndex();
    } else {
      Expected("TABLE or INDEX keyword expected, instead found ");
    }
  } else if (Is("ALTER")) {
    Next();
    if (!Is("TABLE")) Expected("TABLE keyword expected, instead found ");
    Query.StatementKind = kStatementAlterTable;
    ParseAlterTable();
  } else if (Is("DROP")) {
    Next();
    if (Is("TABLE")) {
      Query.StatementKind = kStatementDropTable;
      ParseDropTable();
    } else if (Is("INDEX")) {
      Query.StatementKind = kStatementDropIndex;
      ParseDropIndex();
    } else {
      Expected("TABLE or INDEX keyword expected, instead found ");
    }
  } else {
    Expected(
        "SELECT, INSERT, UPDATE, DELETE, CREATE, ALTER, or DROP keyword expected, instead found ");
  }
}

// ---- Clause readers ------------------------------------------------------------------

void TStatementReader::ParseResultColumn(TResultField& Field) {
  {
    TClauseContext Context(Parser, "source column expression");
    // The mark is set before the expression is read so that MarkedText can give its source text to
    // ClassifyResultField.
    Parser.MarkTokenStart();
    Field.Expression.reset(Parser.ParseExpression(kResultColumnFlags));
  }
  Query.ClassifyResultField(Field, Parser.MarkedText());
}

void TStatementReader::ParseCondition(std::uint8_t JoinKind) {
  TExpToken* Tree;
  {
    TClauseContext Context(Parser, "WHERE or JOIN clause");
    // kJoinCross stands for the WHERE clause here; the other kinds come from an ON condition,
    // where subselects are not admitted.
    Tree = Parser.ParseExpression(JoinKind == kJoinCross ? kWhereFlags : kJoinFlags);
  }
  Query.AddCondition(Tree, JoinKind);
  Query.HasCondition = 1;
}

void TStatementReader::ParseWhere() {
  if (!Is("WHERE")) return;
  Next();
  ParseCondition(kJoinCross);
}

void TStatementReader::ParseHaving() {
  TClauseContext Context(Parser, "HAVING clause");
  Query.HavingCondition.reset(Parser.ParseExpression(kHavingFlags));
}

// Adds the column to the list before its text is parsed, so the order of TargetColumns is the
// order written, which is how values are matched to columns.
void TStatementReader::ParseInsertColumn() {
  auto& Field = Query.TargetColumns.emplace_back(std::make_unique<TUpdateField>(&Query));
  TClauseContext Context(Parser, "table column");
  Parser.MarkTokenStart();
  Field->SetColumn(Parser.ParseExpression(0));
}

void TStatementReader::ParseUpdateColumn() {
  auto& Field = Query.TargetColumns.emplace_back(std::make_unique<TUpdateField>(&Query));
  TClauseContext Context(Parser, "table column");
  Parser.MarkTokenStart();
  // Reads a primary only: a full expression would take the "=" of "Price = 5" as a comparison and
  // swallow the value along with the column.
  Field->SetColumn(Parser.ParsePrimary(0));
}

void TStatementReader::ParseValue() {
  auto& Value = Query.Values.emplace_back(std::make_unique<TUpdateValue>(&Query));
  TClauseContext Context(Parser, "value expression");
  Parser.MarkTokenStart();
  Value->Expression.reset(Parser.ParseExpression(kValueFlags));
  // The source text is kept beside the tree because type mismatch errors during execution quote
  // it.
  Value->Text = Parser.MarkedText();
}

// Reads an integer constant with at most one unary operator before it: "5" and "+5" give 5, "-5"
// gives -5. Other expressions, a parameter or a string among them, give 0 without an error, so a
// caller for which 0 is not valid has to refuse it.
std::int32_t TStatementReader::ParseInteger(const char* ContextText) {
  TClauseContext Context(Parser, ContextText);
  Parser.MarkTokenStart();
  TTokenHolder Node(Parser.ParseUnary(0));
  const TExpToken* Tree = Node.get();
  if (IsIntegerConstant(Tree)) return ReadValue<std::int32_t>(Tree);
  if (Tree->Kind == kTokenUnary && IsIntegerConstant(Tree->Left)) {
    const std::int32_t Value = ReadValue<std::int32_t>(Tree->Left);
    // A 32-bit integer constant is never the lowest 32-bit value, so negating
    // it cannot overflow.
    return Tree->Operator == kOpNegate ? -Value : Value;
  }
  return 0;
}

// Accepts the signed and the unsigned 16-bit range together, -32768 to 65535. Negative values are
// stored by their bit pattern: -1 becomes 65535, while 65536 and -32769 are refused.
std::uint16_t TStatementReader::ParseShortInteger(const char* ContextText) {
  const std::int32_t Value = ParseInteger(ContextText);
  if (Value < std::numeric_limits<std::int16_t>::min() ||
      Value > std::numeric_limits<std::uint16_t>::max()) {
    RaiseSqlError("Integer value " + std::to_string(Value) + " is out of range in " +
                  ContextText);
  }
  return static_cast<std::uint16_t>(Value);
}

// ---- SELECT ------------------------------------------------------------------------------

void TStatementReader::ParseSelect() {
  Next();
  // ALL is the default and leaves no trace in the query.
  if (Is("ALL")) Next();
  if (Is("DISTINCT")) {
    Query.Distinct = 1;
    Next();
  }
  for (;;) {
    auto& Field = Query.ResultFields.emplace_back(std::make_unique<TResultField>(&Query));
    ParseResultColumn(*Field);
    bool Named = false;
    if (Is("AS")) {
      Next();
      if (!IsName()) Expected("Symbol or string expected after AS keyword, instead found ");
      Named = true;
    } else if (IsName() && !Is("INTO") && !Is("FROM")) {
      // The AS keyword is optional, so a word, string or bracket name straight after the
      // expression is the result name, unless it is INTO or FROM, which end the column list.
      Named = true;
    }
    if (Named) {
      std::string Name = Parser.TokenText();
      Next();
      if (IsSymbol('.')) {
        Next();
        if (!IsName()) {
          Expected("Symbol or string expected after table correlation name, instead found ");
        }
        // A qualified result name keeps only its last part: "AS a.Total" names the column Total.
        Name = Parser.TokenText();
        Next();
      }
      Field->ResultName = ShortString(Name);
      // Marks the name as written by the user rather than derived from the expression.
      Field->DefaultName = 0;
    }
    if (!IsSymbol(',')) break;
    Next();
  }

  if (Is("INTO")) {
    Next();
    const char* Missing = "Result table name expected in INTO clause, instead found ";
    if (Is("MEMORY")) {
      Query.IntoMemory = 1;
      Missing = "Result table name expected in INTO MEMORY clause, instead found ";
      Next();
    }
    if (!IsWordOrString()) Expected(Missing);
    Query.TargetName = ShortString(Parser.TokenText());
    // Rows that go into a named table cannot also be a live view of the source, so the request for
    // a live result is withdrawn.
    Query.RequestLive = 0;
    Next();
  }

  Require("FROM", "FROM keyword expected, instead found ");
  ParseSources();

  ParseWhere();
  if (Is("GROUP")) {
    Next();
    Require("BY", "BY keyword expected after GROUP keyword, instead found ");
    Query.HasGroupBy = 1;
    ParseColumnItems(Query.GroupByFields,
                     "Column name or column number expected in GROUP BY clause, instead found ");
  }
  if (Is("HAVING")) {
    Next();
    ParseHaving();
    Query.HasHaving = 1;
  }
  if (Is("ORDER")) {
    Next();
    Require("BY", "BY keyword expected after ORDER keyword, instead found ");
    Query.HasOrderBy = 1;
    ParseColumnItems(Query.OrderByFields,
                     "Column name or column number expected in ORDER BY clause, instead found ");
    if (Is("NOCASE")) {
      Query.OrderByNoCase = 1;
      Next();
    }
  }
  if (Is("WITH")) {
    Next();
    Require("LOCKS", "LOCKS keyword expected after WITH keyword, instead found ");
    Query.WithLocks = 1;
  }
  ParseLanguage();
  ParseEncryption();
  if (Is("NOJOINOPTIMIZE")) {
    Query.NoJoinOptimize = 1;
    Next();
  }
  EndOfStatement("SELECT");
}

// Reads the comma-separated items of GROUP BY or ORDER BY, by name, by qualified name or by
// number. In an item, ColumnName is filled for a name and ColumnNo for a number.
template <typename TItem>
void TStatementReader::ParseColumnItems(TOwnedList<TItem>& Items, const std::string& Missing) {
  for (;;) {
    auto& Item = Items.emplace_back(std::make_unique<TItem>(&Query));
    if (IsName()) {
      Item->ColumnName = ShortString(Parser.TokenText());
      Next();
      if (IsSymbol('.')) {
        Next();
        // The first word turns out to be the correlation name only once the dot is seen, so it is
        // moved over before ColumnName takes the second word.
        Item->CorrelationName = Item->ColumnName;
        Item->ColumnName = ShortString(Parser.TokenText());
        Next();
      }
    } else if (Parser.IsToken(kTokenInteger)) {
      // A number beyond any column's stays beyond them rather than wrapping.
      std::uint32_t Number = 0;
      // Capped after every digit, so the sum never exceeds 655359 and fits 32 bits however long
      // the number is: 70000 runs through 7, 70, 700 and 7000 and ends at 65535.
      for (const char Digit : Parser.TokenText()) {
        Number = std::min<std::uint32_t>(Number * 10 + static_cast<std::uint32_t>(Digit - '0'),
                                         std::numeric_limits<std::uint16_t>::max());
      }
      Item->ColumnNo = static_cast<std::uint16_t>(Number);
      Next();
    } else {
      Expected(Missing);
    }
    // Sort direction exists only for ORDER BY items; ascending is the default and needs no flag.
    if constexpr (std::is_same_v<TItem, TOrderByField>) {
      if (IsAny({"ASC", "ASCENDING"})) {
        Next();
      } else if (IsAny({"DESC", "DESCENDING"})) {
        Item->Descending = 1;
        Next();
      }
    }
    if (!IsSymbol(',')) return;
    Next();
  }
}

// Reads the FROM list, in which a comma starts a new table and join clauses extend the current
// one. Positions count through both forms: in "FROM a, b LEFT JOIN c ON ..." the tables a, b and c
// get 1, 2 and 3, and HasJoins is set from b onwards.
void TStatementReader::ParseSources() {
  std::uint16_t Position = 0;
  for (;;) {
    {
      auto Table = ParseSourceTable("Table name expected after FROM keyword, instead found ");
      Table->Position = ++Position;
      // Inside INSERT ... SELECT, NOAUTOINC and COMMIT must also end the table, or they would be
      // read as its correlation name and lost to the INSERT.
      ParseCorrelationName(*Table, Nesting == TQueryNesting::InsertSelect
                                       ? std::span<const std::string_view>(kInsertSelectTableEnds)
                                       : std::span<const std::string_view>(kTableEnds));
      Query.AddSourceTable(std::move(Table), false);
    }
    if (Position > 1) Query.HasJoins = 1;
    while (IsAny({"JOIN", "INNER", "LEFT", "RIGHT", "FULL"})) {
      std::uint8_t Kind = kJoinInner;
      if (Is("FULL")) {
        RaiseSqlError(
            "Full outer joins are currently not supported in Tessel SQL SELECT statements");
      } else if (Is("INNER")) {
        Next();
        Require("JOIN", "JOIN keyword expected after INNER keyword, instead found ");
      } else if (Is("JOIN")) {
        Next();
      } else {
        const bool Left = Is("LEFT");
        Kind = Left ? kJoinLeftOuter : kJoinRightOuter;
        Next();
        if (Is("OUTER")) Next();
        Require("JOIN", Left ? "JOIN keyword expected after LEFT or OUTER keyword, instead found "
                             : "JOIN keyword expected after RIGHT or OUTER keyword, instead found ");
      }
      auto Table = ParseSourceTable("Table name expected after JOIN keyword, instead found ");
      Table->Position = ++Position;
      ParseCorrelationName(*Table, kJoinTableEnds);
      // The table is added before its ON condition is parsed; a right outer join is the one case
      // that passes true here.
      Query.AddSourceTable(std::move(Table), Kind == kJoinRightOuter);
      Query.HasJoins = 1;
      Require("ON", "ON keyword expected in JOIN clause, instead found ");
      ParseCondition(Kind);
    }
    if (!IsSymbol(',')) return;
    Next();
  }
}

// Returns the table without a position and not yet in the query; ParseSources numbers it, reads
// its correlation name and only then adds it.
std::unique_ptr<TSourceTable> TStatementReader::ParseSourceTable(const std::string& MissingName) {
  auto Table = std::make_unique<TSourceTable>(&Query);
  if (Is("MEMORY")) {
    Table->InMemory = 1;
    Next();
  }
  if (!IsWordOrString()) Expected(MissingName);
  Table->SetTableName(Parser.TokenText());
  Next();
  return Table;
}

// After AS any word or string is the name, even one of Stops. Without AS a stop word means that no
// name was written, and it is left for the clause that follows.
void TStatementReader::ParseCorrelationName(TSourceTable& Table,
                                            std::span<const std::string_view> Stops) {
  if (Is("AS")) {
    Next();
    if (!IsWordOrString()) Expected("Symbol or string expected after AS keyword, instead found ");
  } else if (!IsWordOrString() || IsAny(Stops)) {
    return;
  }
  Table.SetCorrelationName(Parser.TokenText());
  Next();
}

// ---- INSERT, UPDATE, DELETE ---------------------------------------------------------------

TSourceTable& TStatementReader::ParseTargetTable(const std::string& BeforeMemory,
                                                 const std::string& AfterMemory) {
  // The single table of INSERT, UPDATE or DELETE goes straight into SourceTables, at whose front
  // execution looks for its target. The list owns it, and the reference returned lets the caller
  // add a correlation name.
  auto Table = std::make_unique<TSourceTable>(&Query);
  const std::string* Missing = &BeforeMemory;
  if (Is("MEMORY")) {
    Table->InMemory = 1;
    Missing = &AfterMemory;
    Next();
  }
  if (!IsWordOrString()) Expected(*Missing);
  Table->SetTableName(Parser.TokenText());
  Table->Position = 1;
  Next();
  Query.SourceTables.push_back(std::move(Table));
  return *Query.SourceTables.back();
}

void TStatementReader::ParseCommitInterval() {
  if (!Is("COMMIT")) return;
  Next();
  Require("INTERVAL", "INTERVAL keyword expected after COMMIT keyword, instead found ");
  const std::int32_t Interval = ParseInteger("commit interval");
  // This also catches an interval that is not an integer constant, because ParseInteger gives 0
  // for it. The error then reports 0 rather than the text written.
  if (Interval <= 0) {
    RaiseSqlError("COMMIT INTERVAL specified (" + std::to_string(Interval) +
                  ") is invalid, it must be greater than 0");
  }
  Query.CommitInterval = Interval;
  Query.CommitIntervalGiven = 1;
}

void TStatementReader::ParseInsert() {
  Query.RequestLive = 1;
  Next();
  Require("INTO", "INTO keyword expected, instead found ");
  TSourceTable& Table = ParseTargetTable("Table name expected after INTO clause, instead found ",
                                         "Table name expected after INTO keyword, instead found ");
  // The correlation name of an INSERT target takes no AS; VALUES and SELECT are excluded because
  // they may follow the table directly.
  if (IsWordOrString() && !IsAny({"VALUES", "SELECT"})) {
    Table.SetCorrelationName(Parser.TokenText());
    Next();
  }
  if (IsSymbol('(')) {
    Next();
    for (;;) {
      ParseInsertColumn();
      if (!IsSymbol(',')) break;
      Next();
    }
    RequireSymbol(')', "Right parentheses expected after list of table columns, instead found ");
  } else {
    // A single "*" stands in for the missing column list; it is expanded to the table's fields
    // when the statement is prepared and the table is open.
    auto& All = Query.TargetColumns.emplace_back(std::make_unique<TUpdateField>(&Query));
    All->ColumnName = "*";
  }
  if (Is("VALUES")) {
    Next();
    RequireSymbol('(', "Left parentheses expected after VALUES keyword, instead found ");
    for (;;) {
      ParseValue();
      if (!IsSymbol(',')) break;
      Next();
    }
    RequireSymbol(')', "Right parentheses expected after list of values, instead found ");
  } else if (Is("SELECT")) {
    Query.InsertFromSelect = 1;
    // The SELECT becomes a further query of the same statement, which preparation finds at index 1
    // behind the INSERT. It parses on from the current token and stops at the first one that is
    // not its own.
    TDataQuery* Select = Statement.AddQuery(std::make_unique<TDataQuery>(&Statement));
    Select->RequestLive = 1;
    Select->Parse(TQueryNesting::InsertSelect);
  } else {
    Expected("VALUES or SELECT  keyword expected, instead found ");
  }
  // Read after the values or the nested SELECT, whose table stop words let this keyword through.
  if (Is("NOAUTOINC")) {
    Query.NoAutoInc = 1;
    Next();
  }
  ParseCommitInterval();
  EndOfStatement("INSERT");
}

void TStatementReader::ParseUpdate() {
  Query.RequestLive = 1;
  Next();
  const std::string Missing = "Table name expected, instead found ";
  TSourceTable& Table = ParseTargetTable(Missing, Missing);
  ParseCorrelationName(Table, kUpdateTableEnds);
  Require("SET", "SET keyword expected, instead found ");
  // Every pass adds one column and one value, so the two lists stay equal in length and the entry
  // at an index in one belongs to the entry at that index in the other.
  for (;;) {
    ParseUpdateColumn();
    RequireSymbol('=', "Assignment (=) operator expected after column name, instead found ");
    ParseValue();
    if (!IsSymbol(',')) break;
    Next();
  }
  ParseWhere();
  if (Is("NOAUTOINC")) {
    Query.NoAutoInc = 1;
    Next();
  }
  ParseCommitInterval();
  EndOfStatement("UPDATE");
}

void TStatementReader::ParseDelete() {
  Query.RequestLive = 1;
  Next();
  Require("FROM", "FROM keyword expected, instead found ");
  const std::string Missing = "Table name expected, instead found ";
  TSourceTable& Table = ParseTargetTable(Missing, Missing);
  ParseCorrelationName(Table, kDeleteTableEnds);
  // WHERE is optional: without it HasCondition is not set here, and the statement applies to all
  // records of the table.
  ParseWhere();
  ParseCommitInterval();
  EndOfStatement("DELETE");
}

// ---- Clauses shared with the table definitions ---------------------------------------------

void TStatementReader::ParseLanguage() {
  if (!Is("LANGUAGE")) return;
  Next();
  const std::string Language = Parser.TokenText();
  if (!IsLanguageName(Language)) {
    RaiseSqlError("Invalid language constant '" + Language +
                  "' specified after LANGUAGE keyword");
  }
  Query.LanguageId = LanguageIdFromName(Language);
  Query.LanguageGiven = 1;
  Next();
  if (!Is("SORT")) return;
  Next();
  const std::string Sort = Parser.TokenText();
  // The valid sort names depend on the language, so LanguageId must be set before this check. SORT
  // is looked for only after LANGUAGE and cannot stand alone.
  if (!IsSortOrderName(Query.LanguageId, Sort)) {
    RaiseSqlError("Invalid sort constant '" + Sort + "' specified after SORT keyword");
  }
  Query.SortId = SortIdFromName(Query.LanguageId, Sort);
  Query.SortGiven = 1;
  Next();
}

void TStatementReader::ParseEncryption() {
  if (!Is("ENCRYPTED")) return;
  Next();
  Require("WITH", "WITH keyword expected after ENCRYPTED keyword, instead found ");
  Query.Password = ShortString(Parser.TokenText());
  // EncryptionGiven records that the clause was written, Encrypted whether it asks for encryption:
  // an empty password sets the first and leaves the second 0.
  Query.Encrypted = Query.Password.empty() ? 0 : 1;
  Query.EncryptionGiven = 1;
  Next();
}

}  // namespace norvik
