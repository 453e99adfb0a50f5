/*
 * Holds one SQL statement as a main query plus its sub-selects and takes it through parsing,
 * parameter values, preparation and execution. Parsing fills the clause lists, condition trees and
 * source tables of a TDataQuery; the statement kind then picks the unit that prepares and runs it.
 * Sub-selects join Queries while the text is read, and both later passes walk that list backwards,
 * so inner queries come before outer ones. Params points into the expression trees, so its entries
 * last no longer than those trees.
 */
#include "engine/query/sql/statement_model.h"

#include <chrono>
#include <cstring>

#include "engine/query/sql/statement_execution.h"
#include "engine/query/sql/statement_parser.h"
#include "engine/storage/data_cursor.h"
#include "engine/storage/data_session.h"
#include "engine/storage/engine_errors.h"
#include "engine/storage/expr/expression_eval.h"
#include "engine/storage/field_types.h"
#include "engine/storage/text_utils.h"
#include "platform/core/conversions.h"

namespace norvik {

namespace {

void ReleaseDirectory(TDataDirectory*& Directory) {
  if (Directory == nullptr) return;
  if (TDataSession* Session = Directory->Session()) Session->CloseDirectory(Directory);
  Directory = nullptr;
}

// Marks the nodes of an ON condition: every node reached through NOT, AND and
// OR is in a join condition, and a comparison between columns carries the
// join's kind.
void MarkJoinCondition(std::uint8_t JoinKind, TExpToken* Node) {
  // For a.id = b.id AND a.qty > 5 the AND and both comparisons are marked, but only the first has
  // columns on both sides and takes JoinKind. Operands of a comparison stay unmarked.
  while (Node != nullptr) {
    Node->InJoinCondition = 1;
    if (Node->Kind == kTokenUnary && Node->Operator == kOpNot) {
      Node = Node->Left;
    } else if (Node->Kind == kTokenBinary &&
               (Node->Operator == kOpAnd || Node->Operator == kOpOr)) {
      MarkJoinCondition(JoinKind, Node->Right);
      Node = Node->Left;  // a long chain of ANDs goes down its left side
    } else {
      if (IsColumnComparison(Node)) Node->JoinKind = JoinKind;
      return;
    }
  }
}


// The argument of "SUM(a * b)" as written: the text between the first "("
// and the last ")".
std::string ArgumentText(const std::string& Text) {
  // Searching from both ends keeps inner parentheses: SUM((a + b) * c) gives (a + b) * c. Text
  // without a proper pair comes back unchanged.
  const std::size_t Open = Text.find('(');
  const std::size_t Close = Text.rfind(')');
  if (Open == std::string::npos || Close == std::string::npos || Close <= Open) return Text;
  std::string Inner = Text.substr(Open + 1, Close - Open - 1);
  TrimChar(Inner, ' ');
  return Inner;
}

// The unit that prepares and runs a statement kind.
enum class TStatementUnit { None, Select, Modification, Definition };

// The range tests rely on how the kinds are numbered: a new kind placed inside either range goes
// to that unit without a change here.
TStatementUnit UnitOf(std::uint8_t Kind) {
  if (Kind == kStatementSelect) return TStatementUnit::Select;
  if (Kind >= kStatementInsert && Kind <= kStatementDelete) return TStatementUnit::Modification;
  if (Kind >= kStatementCreateTable && Kind <= kStatementDropIndex) {
    return TStatementUnit::Definition;
  }
  return TStatementUnit::None;  // nothing was read
}

template <typename T>
void FreeFirstToLast(TOwnedList<T>& List) {
  for (auto& Item : List) Item.reset();
  List.clear();
}

}  // namespace

// Code after a call counts on it not returning: SetParamValues indexes Params right after its
// range check.
void RaiseSqlError(const std::string& Message) {
  RaiseEngineError(kSqlError, {}, {}, {}, Message);
}

// Relies on the comparison operators being numbered together. The two sides may name the same
// table, so a.x = a.y counts too.
bool IsColumnComparison(const TExpToken* Node) {
  return Node->Kind == kTokenBinary && Node->Operator >= kOpEqual &&
         Node->Operator <= kOpLessEqual && ExpressionUsesField(Node->Left) &&
         ExpressionUsesField(Node->Right);
}

std::string ShortString(std::string_view Text) {
  return std::string(Text.substr(0, kMaxShortString));
}

// ---- TTableJoin, TSourceTable ------------------------------------------------

TTableJoin::TTableJoin(TSourceTable* Source, TSourceTable* Target, TExpToken* Condition,
                       std::uint8_t JoinKind)
    : Source(Source), JoinKind(JoinKind), Target(Target), Condition(Condition) {}

TTableJoin::~TTableJoin() = default;

TSourceTable::TSourceTable(TDataQuery* Query) : Query(Query) {}

// Joins and the record buffer go while the cursor still exists, and the cursor goes before its
// directory is closed.
TSourceTable::~TSourceTable() {
  Joins.clear();
  RecordBuffer.clear();
  if (Cursor != nullptr) {
    delete Cursor;  // closes it first
    Cursor = nullptr;
  }
  ReleaseDirectory(Directory);
}

void TSourceTable::SetTableName(std::string_view Name) {
  // An open cursor pins the name. Repeating the last name also changes nothing, so InMemory has to
  // be set before the name is given.
  if ((Cursor != nullptr && Cursor->IsOpen()) || Name == writtenName_) return;
  writtenName_ = ShortString(Name);
  std::string_view Written = writtenName_;
  const std::size_t Separator = Written.find_last_of(":\\/");
  const std::string_view FileName =
      Separator == std::string_view::npos ? Written : Written.substr(Separator + 1);
  if (InMemory) {
    DatabaseName = std::string(kMemoryDatabaseName);
    TableName = std::string(FileName);
  } else if (Separator != std::string_view::npos) {
    DatabaseName = std::string(Written.substr(0, Separator + 1));
    TableName = std::string(FileName);
  } else {
    TDataDirectory* Home = Query != nullptr && Query->Statement != nullptr
                               ? Query->Statement->Directory
                               : nullptr;
    DatabaseName = Home != nullptr ? Home->Path() : std::string();
    TableName = std::string(Written);
  }
  // Only an empty correlation name is filled in, so an alias given earlier survives.
  if (CorrelationName.empty()) CorrelationName = ExtractBareTableName(Written);
}

void TSourceTable::SetCorrelationName(std::string_view Name) {
  if (Cursor != nullptr && Cursor->IsOpen()) return;
  if (Name != CorrelationName) CorrelationName = ShortString(Name);
}

// ---- Clause objects ------------------------------------------------------------

void TResultField::SetColumnName(std::string_view Name) {
  if (Name == ColumnName) return;
  ColumnName = ShortString(Name);
  if (ResultName.empty() && Name != "*") ResultName = ColumnName;
}

void TUpdateField::SetColumn(TExpToken* Node) {
  Column.reset(Node);
  if (Node == nullptr) return;
  // A column written as a string literal, such as 'Total', becomes a column node named Total. The
  // literal's type is saved first. Parameters, NULL and empty strings stay constants.
  if (Node->Kind == kTokenConstant && Node->DataType == kFieldString && !Node->IsParameter &&
      !Node->IsNull && !Node->AsText().empty()) {
    Node->SavedType = Node->DataType;
    Node->SavedSubType = Node->SubType;
    Node->SavedSize = Node->DataSize;
    Node->SavedScale = Node->Scale;
    Node->NameFromString = 1;
    Node->Kind = kTokenColumn;
    Node->Name = std::string(Node->AsText());
  }
  ColumnName = ShortString(Node->Name);
  CorrelationName = ShortString(Node->TableName);
}

void TCreateField::ApplyTypeToken(std::uint16_t Number) {
  const TExpToken* Token = TypeToken.get();
  if (Token == nullptr) return;
  Name = ShortString(Token->Name);
  FieldNo = Number;
  DataType = Token->DataType;
  SubType = Token->SubType;
  if (DataType == kFieldString) {
    // A string's DataSize counts the closing zero byte, so 21 gives a Size of 20. The test keeps 0
    // - 1 from wrapping to 65535.
    Size = static_cast<std::uint16_t>(Token->DataSize > 0 ? Token->DataSize - 1 : 0);
  } else if (DataType == kFieldBcd) {
    Scale = Token->Scale;
  } else if (DataType == kFieldBytes || DataType == kFieldVarBytes) {
    Size = static_cast<std::uint16_t>(Token->DataSize);
  }
  // With a left child the token carries the new name and the child the existing one, so Name is
  // copied before it is overwritten.
  if (Token->Left != nullptr) {
    NewName = Name;
    Name = ShortString(Token->Left->Name);
  }
}

TCreateIndex::~TCreateIndex() {
  for (TExpToken*& Column : Columns) FreeExpressionTree(Column);
}

void TCreateIndex::AddColumn(TExpToken* Column) {
  // push_back may throw while growing; until it succeeds the holder owns the tree, afterwards the
  // destructor frees it.
  TTokenHolder Held(Column);
  Columns.push_back(Column);
  Held.release();
}

// Rebuilds the list from nothing and keeps FieldNames[i] matched to Columns[i]. A quoted column's
// name is its text.
void TCreateIndex::CollectFieldNames() {
  FieldNames.clear();
  for (const TExpToken* Column : Columns) {
    const bool Quoted =
        Column->Kind == kTokenConstant && Column->DataType == kFieldString && !Column->IsParameter;
    FieldNames.push_back(Quoted ? std::string(Column->AsText()) : Column->Name);
  }
}

// ---- TDataQuery ------------------------------------------------------------------

TDataQuery::TDataQuery(TQueryStatement* Statement) : Statement(Statement) {}

// Source tables go first, closing their cursors before the result's directory is released. A live
// result cursor is not deleted here.
TDataQuery::~TDataQuery() {
  FreeFirstToLast(SourceTables);
  DrivingTable = nullptr;
  if (ResultCursor != nullptr && !IsLive) delete ResultCursor;
  ResultCursor = nullptr;
  ReleaseDirectory(ResultDirectory);
  ClearClauses();
}

void TDataQuery::ClearClauses() {
  FreeFirstToLast(ResultFields);
  FreeFirstToLast(TargetColumns);
  FreeFirstToLast(Values);
  FreeFirstToLast(ColumnDefinitions);
  FreeFirstToLast(IndexDefinitions);
  FreeFirstToLast(OrderByFields);
  FreeFirstToLast(GroupByFields);
  Condition.reset(nullptr);
  HavingCondition.reset(nullptr);
  JoinResidual.reset(nullptr);
  RowResidual.reset(nullptr);
}

// Sets flags and options to their defaults but frees nothing; ClearClauses does that. RequestLive,
// MaxRowCount and the handlers are left alone, so values set before the text is read survive.
void TDataQuery::ResetClauses() {
  Distinct = HasAverage = HasExpressionColumns = HasBlobExpression = 0;
  AverageCountColumns = 0;
  HasJoinResidual = HasRowResidual = HasJoins = NoJoinOptimize = 0;
  HasCondition = HasHaving = HasOrderBy = OrderByIndexFound = 0;
  LiveIndexNo = kRecordOrderIndex;
  OrderByHasExpression = OrderByNoCase = HasGroupBy = OrderBySatisfied = 0;
  AggregateOnly = FastCount = IsLive = IntoMemory = InsertFromSelect = 0;
  TargetName.clear();
  IndexName.clear();
  HasBlobColumns = WithLocks = 0;
  SourceFilter = SubSelectFilter = 0;
  Encrypted = 0;
  Password.clear();
  LanguageId = SortId = 0;
  BlobBlockSize = 512;
  Description.clear();
  UserMajorVersion = 1;
  UserMinorVersion = 0;
  LastAutoInc = -1;
  NoAutoInc = NoBackup = 0;
  CommitInterval = 0;
  EncryptionGiven = LanguageGiven = SortGiven = BlobBlockSizeGiven = 0;
  DescriptionGiven = UserMajorGiven = UserMinorGiven = CommitIntervalGiven = 0;
  StatementKind = 0;
}

// Sorts a SELECT column by the top of its tree: plain column, aggregate or other expression. SUM(a
// * b) is an aggregate whose ExpressionText is a * b; SUM(a) + 1 is refused because its aggregate
// is not at the top.
void TDataQuery::ClassifyResultField(TResultField& Field, const std::string& Text) {
  const TExpToken* Tree = Field.Expression.get();
  if (Tree == nullptr) return;
  if (Tree->Kind == kTokenColumn) {
    Field.IsExpression = 0;
    Field.CorrelationName = ShortString(Tree->TableName);
    Field.SetColumnName(Tree->Name);
    return;
  }
  const std::uint8_t Aggregate =
      Tree->Kind == kTokenFunction ? AggregateKind(Tree->Operator) : kAggregateNone;
  if (Aggregate != kAggregateNone) {
    const TExpToken* Argument = Tree->Left;
    if (ExpressionHasAggregate(Argument)) RaiseSqlError("Aggregate functions cannot be nested");
    Field.Aggregate = Aggregate;
    if (Aggregate == kAggregateAvg) HasAverage = 1;
    if (Argument != nullptr && Argument->Kind == kTokenColumn) {
      Field.CorrelationName = ShortString(Argument->TableName);
      Field.SetColumnName(Argument->Name);
      // SetColumnName may just have made the argument's name the result name, and SUM(amount) must
      // not be called amount. A name set before this call is dropped as well.
      Field.ResultName.clear();
      if (Aggregate == kAggregateCount && Argument->Name == "*") Field.CountAll = 1;
    } else {
      Field.IsExpression = 1;
      Field.ExpressionText = ShortString(ArgumentText(Text));
      HasExpressionColumns = 1;
    }
    return;
  }
  if (ExpressionHasAggregate(Tree)) {
    RaiseSqlError("Aggregate functions cannot be used within expressions");
  }
  Field.IsExpression = 1;
  Field.ExpressionText = ShortString(Text);
  HasExpressionColumns = 1;
}

// Takes ownership of Tree. Calls with A, B and C build (A AND B) AND C. Only the new tree is
// marked, so earlier parts keep their join kind; with kJoinCross it is added unmarked.
void TDataQuery::AddCondition(TExpToken* Tree, std::uint8_t JoinKind) {
  if (Tree == nullptr) return;
  TTokenHolder Held(Tree);
  if (JoinKind != kJoinCross) MarkJoinCondition(JoinKind, Tree);
  if (Condition.get() == nullptr) {
    Condition.reset(Held.release());
    return;
  }
  // The token is acquired while Condition and Held still own both trees, so a throw here leaks
  // neither.
  TExpToken* And = AcquireToken();
  And->Kind = kTokenBinary;
  And->Operator = kOpAnd;
  And->DataType = kFieldBoolean;
  And->SetDataSize(2);
  And->Text = "AND";
  And->Left = Condition.release();
  And->Right = Held.release();
  Condition.reset(And);
}

// CorrelationName has to be settled before this call, since it is compared here. Using one table
// twice needs two names, as in orders a, orders b.
void TDataQuery::AddSourceTable(std::unique_ptr<TSourceTable> Table, bool First) {
  for (const auto& Other : SourceTables) {
    if (SameText(Other->CorrelationName, Table->CorrelationName)) {
      RaiseSqlError("Duplicate table correlation name '" + Table->CorrelationName +
                    "' found in source tables");
    }
  }
  if (First) {
    SourceTables.insert(SourceTables.begin(), std::move(Table));
  } else {
    SourceTables.push_back(std::move(Table));
  }
}

void TDataQuery::Prepare() {
  switch (UnitOf(StatementKind)) {
    case TStatementUnit::Select:
      // Grouping already yields distinct rows.
      if (!GroupByFields.empty()) Distinct = 0;
      if (HasHaving && GroupByFields.empty()) {
        RaiseSqlError("A GROUP BY clause must exist in order to use the HAVING clause");
      }
      PrepareSelect(*this);
      break;
    case TStatementUnit::Modification:
      PrepareModification(*this);
      break;
    case TStatementUnit::Definition:
      PrepareDefinition(*this);
      break;
    case TStatementUnit::None:
      break;
  }
}

void TDataQuery::Execute(TDataCursor*& Cursor) {
  Cursor = nullptr;
  using TClock = std::chrono::steady_clock;
  const TClock::time_point Start = TClock::now();
  switch (UnitOf(StatementKind)) {
    case TStatementUnit::Select:
      ExecuteSelect(*this, Cursor);
      break;
    case TStatementUnit::Modification:
      ExecuteModification(*this);
      break;
    case TStatementUnit::Definition:
      ExecuteDefinition(*this);
      break;
    case TStatementUnit::None:
      break;
  }
  const auto Ticks =
      std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - Start).count();
  // Whole milliseconds become seconds: 1250 gives 1.25, and a run below one millisecond gives 0.
  ExecutionTime = Ticks > 0 ? static_cast<double>(Ticks) / 1000.0 : 0.0;
}

void TDataQuery::ReportProgress(std::int32_t Count, std::int32_t Percent, bool& Abort) {
  if (ProgressHandler) ProgressHandler(Count, Percent, Abort);
}

// ---- TQueryStatement ---------------------------------------------------------------

TQueryStatement::TQueryStatement(TDataDirectory* Directory)
    : Directory(Directory), Parser(this) {
  // The main query takes index 0 from the start and MainQuery borrows it; Execute relies on that
  // position.
  auto Main = std::make_unique<TDataQuery>(this);
  MainQuery = Main.get();
  Queries.push_back(std::move(Main));
}

TQueryStatement::~TQueryStatement() {
  FreeQueries();
  Params.clear();
}

void TQueryStatement::FreeQueries() {
  while (!Queries.empty()) Queries.pop_back();
  MainQuery = nullptr;
}

// The returned pointer stays valid as Queries grows, since the list moves owning pointers and not
// the queries.
TDataQuery* TQueryStatement::AddQuery(std::unique_ptr<TDataQuery> Query) {
  Queries.push_back(std::move(Query));
  return Queries.back().get();
}

void TQueryStatement::ParseStatement(std::string_view Text, std::int32_t& Position) {
  // The tokenizer stops at a NUL byte: a statement holding one would run
  // without what follows it (a DELETE without its WHERE). It is refused
  // before anything of the statement changes.
  if (Text.find('\0') != std::string_view::npos) {
    RaiseSqlError("SQL statement text cannot contain a NUL character");
  }
  // A statement object holds one statement: what an earlier parse left goes,
  // unless it has run (an executed statement is not read again).
  if (!MainQuery->Executed) {
    while (Queries.size() > 1) Queries.pop_back();
    // The main query is emptied rather than replaced, so the live request, row limit and handlers
    // set on it survive. Params goes too because its tokens belonged to the freed trees.
    MainQuery->ClearClauses();
    MainQuery->SourceTables.clear();
    MainQuery->DrivingTable = nullptr;
    Params.clear();
  }
  Parser.ErrorCode = kSqlError;
  Parser.ErrorTableName.clear();
  Parser.Context = kStatementContext;
  try {
    Parser.SetText(Text);
    Parser.NextToken();
    MainQuery->Parse(TQueryNesting::TopLevel);
  } catch (...) {
    // Parameters of a failed parse may have gone back to the token pool with
    // the half-built trees that held them: none may be given a value.
    Params.clear();
    throw;
  }
  // Reached only on success, so after a failed parse Position still has the value the caller
  // passed.
  Position += Parser.TokenOffset();
}

void TQueryStatement::Parse(std::string_view Text, std::int32_t& Position) {
  std::int32_t After = 0;
  ParseStatement(Text, After);
  // With main, sub-select and nested sub-select at 0, 1 and 2 the order is 2, 1, 0. A failure here
  // leaves Position unmoved.
  for (std::size_t I = Queries.size(); I-- > 0;) Queries[I]->Prepare();
  Position += After;
}

void TQueryStatement::Execute(TDataCursor*& Cursor) {
  Cursor = nullptr;
  // Stops after index 1, leaving the main query for last; it alone hands a cursor to the caller.
  for (std::size_t I = Queries.size(); I-- > 1;) {
    TDataCursor* Ignored = nullptr;
    Queries[I]->Execute(Ignored);
  }
  MainQuery->Execute(Cursor);
}

// Values are matched to parameters by position. Too few leave the remaining parameters as they
// were; too many raise an error after the earlier ones are set.
void TQueryStatement::SetParamValues(std::span<const TParamValue> ParamValues) {
  for (std::size_t I = 0; I < ParamValues.size(); ++I) {
    if (I >= Params.size()) RaiseSqlError("Internal parameter error");
    const TParamValue& Value = ParamValues[I];
    TExpToken* Token = Params[I];
    Token->DataType = Value.DataType;
    Token->SubType = Value.SubType;
    Token->Scale = Value.DataType == kFieldBlob ? 0 : Value.Scale;
    Token->IsNull = Value.IsNull ? 1 : 0;
    // Strings are stored with a closing zero byte: abc takes a size of 4, abc with its own zero
    // also 4, and an empty string 1.
    const bool NeedsZero = Value.DataType == kFieldString &&
                           (Value.Bytes.empty() || Value.Bytes.back() != '\0');
    const std::size_t Size = Value.Bytes.size() + (NeedsZero ? 1 : 0);
    Token->SetDataSize(static_cast<std::int32_t>(Size));
    if (!Value.Bytes.empty()) std::memcpy(Token->Data, Value.Bytes.data(), Value.Bytes.size());
    if (NeedsZero) Token->Data[Value.Bytes.size()] = 0;
  }
}

void TQueryStatement::SetRequestLive(bool Value) {
  MainQuery->RequestLive = Value ? 1 : 0;
}

void TQueryStatement::SetMaxRowCount(std::int32_t Value) {
  MainQuery->MaxRowCount = Value;
}

void TQueryStatement::SetPasswordHandler(TPasswordHandler Handler) {
  MainQuery->PasswordHandler = std::move(Handler);
}

const TLanguageSettings& TQueryStatement::LanguageSettings(std::uint16_t LanguageId,
                                                           std::uint16_t SortId) {
  // Language 0's settings are fixed, whatever the sort: one copy serves
  // every statement.
  if (LanguageId == 0) {
    static const TLanguageSettings Fixed = BuildLanguageSettings(0, 0);
    return Fixed;
  }
  // Settings are built once for each pair of language and sort. They sit behind a unique_ptr, so
  // references handed out earlier stay valid when languages_ grows.
  for (const TLanguageEntry& Entry : languages_) {
    if (Entry.LanguageId == LanguageId && Entry.SortId == SortId) return *Entry.Settings;
  }
  languages_.push_back(
      {LanguageId, SortId, std::make_unique<TLanguageSettings>(BuildLanguageSettings(LanguageId, SortId))});
  return *languages_.back().Settings;
}

void TQueryStatement::SetProgressHandler(TQueryProgressHandler Handler) {
  MainQuery->ProgressHandler = std::move(Handler);
}

double TQueryStatement::GetExecutionTime() const {
  return MainQuery != nullptr ? MainQuery->ExecutionTime : 0.0;
}

std::int32_t TQueryStatement::GetRowCount() const {
  return MainQuery != nullptr ? MainQuery->RowCount : 0;
}

// The order of calls decides which value SetParamValues gives to which token. The token is
// borrowed.
void TQueryStatement::AddParameter(TExpToken* Parameter) {
  Params.push_back(Parameter);
}

void* TQueryStatement::ParseSubSelect(TExpressionParser& Reader) {
  // The clause around the IN keeps its context phrase for what follows.
  const std::string Context = Reader.Context;
  // The query joins the list before it is parsed, so a sub-select nested in it gets a higher index
  // and runs first. The list keeps ownership of the returned query.
  TDataQuery* Query = AddQuery(std::make_unique<TDataQuery>(this));
  Query->RequestLive = 1;
  Query->Parse(TQueryNesting::SubSelect);
  Reader.Context = Context;
  return Query;
}

// The aggregate a function operator names (kAggregateNone for any other).
std::uint8_t AggregateKind(std::uint8_t Operator) {
  switch (Operator) {
    case kOpSum:
      return kAggregateSum;
    case kOpMin:
      return kAggregateMin;
    case kOpMax:
      return kAggregateMax;
    case kOpAvg:
      return kAggregateAvg;
    case kOpCount:
      return kAggregateCount;
    default:
      return kAggregateNone;
  }
}

}  // namespace norvik
