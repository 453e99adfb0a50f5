// The table definition statements: CREATE TABLE, CREATE INDEX, ALTER TABLE,
// DROP TABLE and DROP INDEX.

#include "engine/query/sql/statement_parser.h"
#include "engine/storage/expr/sql_functions.h"
#include "engine/storage/field_types.h"

namespace norvik {

namespace {

// ParsePrimary gives a name in quotes back as a string constant, so that is the form tested for. A
// parameter is excluded because its text is a value and not a name.
bool IsQuotedName(const TExpToken* Node) {
  return Node->Kind == kTokenConstant && Node->DataType == kFieldString && !Node->IsParameter;
}

}  // namespace

// Enter with the current token still on the keyword before the name (TABLE, or ON in CREATE
// INDEX): the first step skips it. BeforeMemory is the message for a missing name right after that
// keyword; once MEMORY has been read, a general message takes its place.
void TStatementReader::ParseDefinitionTarget(const std::string& BeforeMemory) {
  Next();
  const char* AfterMemory = "Table name expected, instead found ";
  const bool Memory = Is("MEMORY");
  if (Memory) {
    Query.IntoMemory = 1;
    Next();
  }
  if (!IsWordOrString()) Expected(Memory ? AfterMemory : BeforeMemory);
  Query.TargetName = ShortString(Parser.TokenText());
  Next();
}

// Reads a name and the type behind it into one node, which the caller owns. With TypeRequired
// false the type may be left out, as for REDEFINE and DROP.
TExpToken* TStatementReader::ParseColumnDefinition(bool TypeRequired) {
  TClauseContext Context(Parser, "table column");
  Parser.MarkTokenStart();
  TTokenHolder Node(Parser.ParsePrimary(0));
  // A quoted name carries its text as the constant's value. Copying it to Name lets later code
  // look in one place for either spelling.
  if (IsQuotedName(Node.get())) Node->Name = std::string(Node->AsText());
  // The node's own type, as a constant, is no column type.
  Node->DataType = 0;
  Node->SubType = 0;
  Node->Scale = 0;
  Parser.ParseDataType(Node.get(), 0, !TypeRequired);
  // Zero here means that no type was written, so there is no size to resolve. TargetName goes into
  // the typing context, so ParseDefinitionTarget has to run before any column is read.
  if (Node->DataType != 0) {
    TTypingContext Typing;
    Typing.ErrorCode = kSqlError;
    Typing.TableName = Query.TargetName;
    Typing.ContextText = "table column";
    ResolveCastSize(Typing, Node.get());
  }
  return Node.release();
}

// Each attribute is optional, but the order is fixed. In DEFAULT 5 NOT NULL the NOT test has
// already passed when DEFAULT is read, so NOT stays unread and the caller rejects it. The Given
// flags tell RedefineColumn which attributes to overwrite; the others keep the table's values.
void TStatementReader::ParseColumnAttributes(TCreateField& Field) {
  const auto Text = [this] {
    std::string Value = ShortString(Parser.TokenText());
    Next();
    return Value;
  };
  if (Is("DESCRIPTION")) {
    Next();
    Field.Description = Text();
    Field.DescriptionGiven = 1;
  }
  if (Is("NOT")) {
    Next();
    Require("NULL", "NULL keyword expected after NOT keyword, instead found ");
    Field.Required = 1;
    Field.RequiredGiven = 1;
  }
  if (Is("DEFAULT")) {
    Next();
    Field.DefaultValue = Text();
    Field.DefaultGiven = 1;
  }
  if (IsAny({"MIN", "MINIMUM"})) {
    Next();
    Field.MinValue = Text();
    Field.MinGiven = 1;
  }
  if (IsAny({"MAX", "MAXIMUM"})) {
    Next();
    Field.MaxValue = Text();
    Field.MaxGiven = 1;
  }
  if (Is("CHARCASE")) {
    Next();
    if (Is("UPPER")) {
      Field.CharCase = kCharCaseUpper;
    } else if (Is("LOWER")) {
      Field.CharCase = kCharCaseLower;
    } else if (Is("NOCHANGE")) {
      Field.CharCase = kCharCaseNoChange;
    } else {
      Expected(
          "UPPER, LOWER, or NOCHANGE keyword expected after CHARCASE keyword, instead found ");
    }
    Field.CharCaseGiven = 1;
    Next();
  }
}

// The option words are listed because ParsePrimaryKey accepts UNIQUE, a direction and NOCASE
// before PRIMARY. CREATE TABLE also ends its column list at any of these words.
bool TStatementReader::AtPrimaryKeyClause() const {
  return IsAny({"CONSTRAINT", "PRIMARY", "UNIQUE", "ASC", "ASCENDING", "DESC", "DESCENDING",
                "NOCASE"});
}

// Reads at least one column and stops at the first token that is no comma, leaving the closing
// parenthesis to the caller.
void TStatementReader::ParseIndexColumns(TCreateIndex& Index) {
  for (;;) {
    {
      TClauseContext Context(Parser, "index column");
      Parser.MarkTokenStart();
      Index.AddColumn(Parser.ParsePrimary(0));
    }
    if (!IsSymbol(',')) break;
    Next();
  }
  // IndexDescriptor collects the names again at execution, so the call has to bear being repeated.
  Index.CollectFieldNames();
}

void TStatementReader::ParseCompression(TCreateIndex& Index) {
  if (!Is("COMPRESS")) return;
  Next();
  if (Is("FULL")) {
    Index.Compression = kCompressFull;
  } else if (Is("DUPBYTE")) {
    Index.Compression = kCompressDupBytes;
  } else if (Is("TRAILBYTE")) {
    Index.Compression = kCompressTrailBytes;
  } else if (Is("NONE")) {
    Index.Compression = kCompressNone;
  } else {
    Expected(
        "FULL, DUPBYTE, TRAILBYTE, or NONE keyword expected after COMPRESS keyword, instead "
        "found ");
  }
  Next();
}

// The order is fixed: UNIQUE, direction, NOCASE. After NOCASE UNIQUE the word UNIQUE is still
// unread, and the caller's demand for INDEX or PRIMARY fails on it.
void TStatementReader::ParseIndexOptions(TCreateIndex& Index) {
  if (Is("UNIQUE")) {
    Index.Unique = 1;
    Next();
  }
  // Ascending is what an unset Descending means, so the word is only skipped.
  if (IsAny({"ASC", "ASCENDING"})) {
    Next();
  } else if (IsAny({"DESC", "DESCENDING"})) {
    Index.Descending = 1;
    Next();
  }
  if (Is("NOCASE")) {
    Index.NoCase = 1;
    Next();
  }
}

// Set DropPrimary before the call: it decides whether a column list has to follow KEY.
void TStatementReader::ParsePrimaryKey(TCreateIndex& Index) {
  if (Is("CONSTRAINT")) {
    Next();
    Next();  // the constraint's name is not kept
  }
  ParseIndexOptions(Index);
  Require("PRIMARY", "PRIMARY keyword expected, instead found ");
  Require("KEY", "KEY keyword expected after PRIMARY keyword, instead found ");
  if (Index.DropPrimary) return;
  RequireSymbol('(', "Left parentheses expected after KEY keyword, instead found ");
  ParseIndexColumns(Index);
  RequireSymbol(')', "Right parentheses expected after primary key clause, instead found ");
  ParseCompression(Index);
}

// The options come in this fixed order. Those left out keep their Given flag unset, and
// TakeTableOptions then fills them from the existing table for ALTER TABLE.
void TStatementReader::ParseTableOptions() {
  if (Is("DESCRIPTION")) {
    Next();
    Query.Description = ShortString(Parser.TokenText());
    Query.DescriptionGiven = 1;
    Next();
  }
  if (Is("BLOB")) {
    Next();
    Require("BLOCK", "BLOCK keyword expected after BLOB keyword, instead found ");
    Require("SIZE", "SIZE keyword expected after BLOCK keyword, instead found ");
    Query.BlobBlockSize = ParseShortInteger("BLOB block size");
    Query.BlobBlockSizeGiven = 1;
  }
  ParseLanguage();
  ParseEncryption();
  if (Is("USER")) {
    Next();
    Require("MAJOR", "MAJOR keyword expected after USER keyword, instead found ");
    Require("VERSION", "VERSION keyword expected after MAJOR keyword, instead found ");
    Query.UserMajorVersion = ParseShortInteger("user version number");
    Query.UserMajorGiven = 1;
  }
  if (Is("USER")) {
    Next();
    Require("MINOR", "MINOR keyword expected after USER keyword, instead found ");
    Require("VERSION", "VERSION keyword expected after MINOR keyword, instead found ");
    Query.UserMinorVersion = ParseShortInteger("user version number");
    Query.UserMinorGiven = 1;
  }
}

void TStatementReader::ParseCreateTable() {
  ParseDefinitionTarget("Table name expected after CREATE TABLE keywords, instead found ");
  RequireSymbol('(', "Left parentheses expected before list of table columns, instead found ");
  while (!IsSymbol(')') && !AtPrimaryKeyClause() &&
         !IsAny({"DESCRIPTION", "BLOB", "LANGUAGE", "ENCRYPTED", "USER"})) {
    auto& Field = Query.ColumnDefinitions.emplace_back(std::make_unique<TCreateField>());
    Field->TypeToken.reset(ParseColumnDefinition(true));
    if (!IsSymbol(',')) ParseColumnAttributes(*Field);
    // The comma before a key clause is optional. In ID INTEGER, PRIMARY KEY (ID) the comma is
    // skipped and the loop condition stops at PRIMARY; without the comma the loop ends here.
    if (!IsSymbol(',')) break;
    Next();
  }
  if (AtPrimaryKeyClause()) {
    auto& Index = Query.IndexDefinitions.emplace_back(std::make_unique<TCreateIndex>());
    ParsePrimaryKey(*Index);
  }
  ParseTableOptions();
  // The table options stand inside the parentheses, so the closing one is required only after
  // them.
  RequireSymbol(')', "Right parentheses expected after CREATE TABLE statement, instead found ");
  EndOfStatement("CREATE TABLE");
}

void TStatementReader::ParseCreateIndex() {
  auto& Index = *Query.IndexDefinitions.emplace_back(std::make_unique<TCreateIndex>());
  ParseIndexOptions(Index);
  Require("INDEX", "INDEX keyword expected, instead found ");
  if (!IsWordOrString()) Expected("Index name expected after INDEX keyword, instead found ");
  Index.Name = ShortString(Parser.TokenText());
  Next();
  // ON is checked but not skipped, because ParseDefinitionTarget begins by moving past the current
  // token.
  if (!Is("ON")) Expected("ON keyword expected after index name, instead found ");
  ParseDefinitionTarget("Table name expected after ON keyword, instead found ");
  RequireSymbol('(', "Left parentheses expected before list of index columns, instead found ");
  ParseIndexColumns(Index);
  RequireSymbol(')', "Right parentheses expected after list of index columns, instead found ");
  ParseCompression(Index);
  EndOfStatement("CREATE INDEX");
}

void TStatementReader::ParseAlterTable() {
  ParseDefinitionTarget("Table name expected after ALTER TABLE keywords, instead found ");
  // The loop may run zero times, so a statement can change table options alone. Changes are kept
  // in written order, and BuildAlteredStructure applies the column changes in that order.
  while (IsAny({"ADD", "REDEFINE", "DROP"})) {
    // The keyword has to be remembered before Next moves past it. When neither flag is set, the
    // change is a REDEFINE.
    const bool Add = Is("ADD");
    const bool Drop = Is("DROP");
    Next();
    if (Drop) {
      if (IsAny({"CONSTRAINT", "PRIMARY"})) {
        auto& Index = Query.IndexDefinitions.emplace_back(std::make_unique<TCreateIndex>());
        Index->DropPrimary = 1;
        ParsePrimaryKey(*Index);
      } else {
        if (Is("COLUMN")) Next();
        auto& Field = Query.ColumnDefinitions.emplace_back(std::make_unique<TCreateField>());
        Field->DropColumn = 1;
        // A type written after the name is read and ignored.
        Field->TypeToken.reset(ParseColumnDefinition(false));
      }
    } else if (AtPrimaryKeyClause()) {
      auto& Index = Query.IndexDefinitions.emplace_back(std::make_unique<TCreateIndex>());
      (Add ? Index->AddPrimary : Index->RedefinePrimary) = 1;
      ParsePrimaryKey(*Index);
    } else {
      if (Is("COLUMN")) Next();
      auto& Field = *Query.ColumnDefinitions.emplace_back(std::make_unique<TCreateField>());
      (Add ? Field.AddColumn : Field.RedefineColumn) = 1;
      Field.TypeToken.reset(ParseColumnDefinition(Add));
      // A second name renames the column. Only a name can be one: the end of
      // the change, its attributes and the table options that may follow
      // are no new name.
      if (!Add && IsName() &&
          !IsAny({"AT", "DESCRIPTION", "NOT", "DEFAULT", "MIN", "MINIMUM", "MAX", "MAXIMUM",
                  "CHARCASE", "BLOB", "LANGUAGE", "ENCRYPTED", "USER", "LAST", "NOBACKUP"})) {
        TExpToken* NewName = ParseColumnDefinition(false);
        // The new name's node becomes the root and the old name hangs on its left. For REDEFINE
        // Qty Amount INTEGER the root holds Amount with the type and Left holds Qty. The old node
        // is released first, so that the reset below does not free it.
        NewName->Left = Field.TypeToken.release();
        Field.TypeToken.reset(NewName);
      }
      if (!IsSymbol(',')) {
        if (Is("AT")) {
          Next();
          // Positions count from 1, and 0 means none was given: ADD with AT 2 inserts at list
          // index 1, while without AT the column goes to the end.
          Field.Position = ParseShortInteger("column position");
        }
        ParseColumnAttributes(Field);
      }
    }
    if (!IsSymbol(',')) break;
    Next();
  }
  ParseTableOptions();
  if (Is("LAST")) {
    Next();
    Require("AUTOINC", "AUTOINC keyword expected after LAST keyword, instead found ");
    Query.LastAutoInc = ParseInteger("next auto-increment number");
  }
  if (Is("NOBACKUP")) {
    Query.NoBackup = 1;
    Next();
  }
  EndOfStatement("ALTER TABLE");
}

void TStatementReader::ParseDropTable() {
  ParseDefinitionTarget("Table name expected after TABLE keyword, instead found ");
  EndOfStatement("DROP TABLE");
}

void TStatementReader::ParseDropIndex() {
  Next();
  const bool Memory = Is("MEMORY");
  if (Memory) {
    Query.IntoMemory = 1;
    Next();
  }
  if (!IsWordOrString()) {
    Expected(Memory ? "Table name expected, instead found "
                    : "Table name expected after INDEX keyword, instead found ");
  }
  ParseIndexName();
  EndOfStatement("DROP INDEX");
}

// The table comes from the index name itself. A quoted name is taken whole as the index name and
// leaves TargetName untouched, as does a name without a table.
void TStatementReader::ParseIndexName() {
  TClauseContext Context(Parser, "index name expression");
  Parser.MarkTokenStart();
  TTokenHolder Node(Parser.ParsePrimary(0));
  if (IsQuotedName(Node.get())) {
    Query.IndexName = ShortString(Node->AsText());
    return;
  }
  Query.IndexName = ShortString(Node->Name);
  // table.index: the table as written, path included.
  if (Node->Kind == kTokenColumn && Node->Text.size() > Node->Name.size()) {
    // Cuts the index name and the dot before it off the full text: Orders.ByDate has 13 characters
    // and ByDate 6, so the first 13 - 6 - 1 = 6 remain, Orders. The size test above keeps this
    // length from going below zero.
    Query.TargetName = ShortString(
        std::string_view(Node->Text).substr(0, Node->Text.size() - Node->Name.size() - 1));
  }
}

}  // namespace norvik
