// The source tables of a SELECT and the nested-loop walk over its join tree:
// each inner table is re-filtered per outer row with the outer values as
// constants, so an index on its join column answers the inner loop.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/query/sql/select_plan.h"
#include "engine/query/sql/statement_target.h"
#include "engine/storage/data_cursor.h"
#include "engine/storage/data_session.h"
#include "engine/storage/data_table.h"
#include "engine/storage/engine_errors.h"
#include "engine/storage/field_types.h"
#include "engine/storage/index_file.h"
#include "engine/storage/expr/expression_values.h"

namespace norvik {

// ---- Reading and binding columns ------------------------------------------------

void TSourceTableReader::ReadColumn(const std::uint8_t*, TExpToken& Value) {
  auto* Table = static_cast<TSourceTable*>(Value.SourceTable);
  // An IN (SELECT ...) operand has no value of its own: the matcher answers.
  if (Value.Kind == kTokenSubSelect || Table == nullptr) {
    Value.IsNull = true;
    return;
  }
  TDataCursor& Cursor = *Table->Cursor;
  Cursor.ReadColumn(Table->RecordBuffer.data(), Value);
  if (Value.IsNull || Cursor.FieldType(Value.FieldNo) != kFieldBlob) return;
  // A BLOB takes part in an expression by its content, not its reference.
  const TBlobField Blob{Value.FieldNo, Table->RecordBuffer.data(), TFieldNumbering::Table};
  std::uint16_t Code = Cursor.OpenBlob(Blob, TBlobOwner::Engine, TBlobMode::Read);
  if (Code != 0) RaiseEngineError(Code, Table->TableName);
  std::uint32_t Size = 0;
  Code = Cursor.GetBlobSize(Blob, Size);
  if (Code == 0) {
    Value.SetDataSize(static_cast<std::int32_t>(Size) + 1);
    std::memset(Value.Data, 0, Size + 1u);
    std::uint32_t Count = 0;
    if (Size > 0) Code = Cursor.ReadBlob(Blob, Count, Size, Value.Data, 0);
  }
  const std::uint16_t Freed = Cursor.FreeBlob(Blob, TBlobOwner::Engine);
  if (Code == 0) Code = Freed;
  if (Code != 0) RaiseEngineError(Code, Table->TableName);
}

bool TSourceColumnResolver::ResolveColumn(TExpToken& Node) {
  const TColumnSource Source = query_.FindSourceTable(Node.TableName, Node.Name);
  if (Source.Table == nullptr || Source.FieldNo == 0) return false;
  const TDataCursor& Cursor = *Source.Table->Cursor;
  Node.SourceTable = Source.Table;
  Node.FieldNo = Source.FieldNo;
  Node.TableName = Source.Table->CorrelationName;
  Node.DataType = Cursor.FieldType(Source.FieldNo);
  Node.SubType = Cursor.FieldSubType(Source.FieldNo);
  Node.SetDataSize(Cursor.FieldSize(Source.FieldNo));
  Node.Scale = Cursor.FieldScale(Source.FieldNo);
  return true;
}

int TSourceColumnResolver::SubSelectColumnCount(const TExpToken& Node) {
  const auto* Nested = static_cast<const TDataQuery*>(Node.SubQuery);
  return Nested != nullptr ? static_cast<int>(Nested->ResultFields.size()) : 1;
}

// The operand takes the type of the nested query's one column.
bool TSourceColumnResolver::ResolveSubSelect(TExpToken& Node) {
  const auto* Nested = static_cast<const TDataQuery*>(Node.SubQuery);
  if (Nested == nullptr || Nested->ResultFields.empty()) return false;
  const TResultField& Column = *Nested->ResultFields.front();
  Node.SourceTable = nullptr;
  Node.FieldNo = Column.ResultFieldNo;
  Node.DataType = Column.DataType;
  Node.SubType = Column.SubType;
  Node.SetDataSize(Column.DataSize);
  Node.Scale = Column.Scale;
  return true;
}

TSubSelectValues::~TSubSelectValues() {
  for (auto& [Query, Values] : values_) {
    for (TExpToken*& Value : Values) ReleaseToken(Value);
  }
}

namespace {

// Equal as the dialect's = sees it: NULL equals NULL, text compares as
// stored, numbers, dates and times by value.
bool SameValue(const TExpToken& A, const TExpToken& B) {
  if (A.IsNull || B.IsNull) return A.IsNull && B.IsNull;
  const bool TextA = IsTextValue(&A), TextB = IsTextValue(&B);
  if (TextA || TextB) {
    return TextA && TextB &&
           std::strcmp(reinterpret_cast<const char*>(A.Data), reinterpret_cast<const char*>(B.Data)) == 0;
  }
  if (A.DataType == kFieldBoolean || B.DataType == kFieldBoolean) {
    return IsTrueValue(&A) == IsTrueValue(&B);
  }
  return FloatValue(&A) == FloatValue(&B);
}

}  // namespace

bool TSubSelectValues::SubSelectContains(const TExpToken& Operand, const TExpToken& Value) {
  auto* Nested = static_cast<TDataQuery*>(Operand.SubQuery);
  if (Nested == nullptr || Nested->ResultCursor == nullptr) return false;
  auto [Place, Added] = values_.try_emplace(Nested);
  if (Added) {
    // The nested result is read once per execution of the outer query.
    TDataCursor& Cursor = *Nested->ResultCursor;
    std::vector<std::uint8_t> Record(static_cast<std::size_t>(Cursor.GetRecordSize()) + 16, 0);
    Cursor.MoveToBOF();
    while (Cursor.GetNextRecord(Record.data()) == 0) {
      TExpToken* Item = AcquireToken();
      Item->Kind = kTokenConstant;
      Item->DataType = Cursor.FieldType(1);
      Item->SubType = Cursor.FieldSubType(1);
      Item->SetDataSize(Cursor.FieldSize(1) + 1);
      Item->Scale = Cursor.FieldScale(1);
      bool IsNull = false;
      Cursor.GetField(1, Record.data(), IsNull, Item->Data);
      Item->IsNull = IsNull;
      Place->second.push_back(Item);
    }
  }
  return std::any_of(Place->second.begin(), Place->second.end(),
                     [&](const TExpToken* Item) { return SameValue(*Item, Value); });
}

TSelectContext::TSelectContext(TDataQuery& Query)
    : Query(Query), Settings(Query.Statement->LanguageSettings(Query.LanguageId, Query.SortId)),
      Resolver(Query) {
  Evaluation.Reader = &Reader;
  Evaluation.LanguageId = Query.LanguageId;
  Evaluation.SortId = Query.SortId;
  Evaluation.Settings = &Settings;
  Evaluation.ErrorCode = kSqlError;
  Evaluation.SubSelects = &SubSelects;
}

TSelectContext::~TSelectContext() {
  for (auto& [Table, Range] : JoinRanges) {
    if (!Range.Usable || Table->Cursor == nullptr || !Table->Cursor->IsOpen()) continue;
    try {
      Table->Cursor->CancelRange();
      Table->Cursor->SwitchToIndexNo(Range.FormerIndexNo);
    } catch (...) {
    }
  }
}

void TSelectContext::Resolve(TExpToken* Node, const char* ContextText, bool Boolean) {
  if (Node == nullptr) return;
  TTypingContext Typing;
  Typing.ErrorCode = kSqlError;
  Typing.ContextText = ContextText;
  Typing.Resolver = &Resolver;
  Typing.Settings = &Settings;
  ResolveExpression(Typing, Boolean, nullptr, Node);
  if (Boolean && Node->DataType != kFieldBoolean) {
    RaiseSqlError(std::string(ContextText) + " must be a boolean expression");
  }
}

bool TSelectContext::Holds(const TExpToken* Condition) {
  TExpToken* Value = EvaluateExpression(Condition, nullptr, Evaluation);
  const bool Result = IsTrueValue(Value);
  ReleaseToken(Value);
  return Result;
}

// ---- Sources ------------------------------------------------------------------------

void OpenSourceTables(TDataQuery& Query) {
  TDataDirectory* Home = Query.Statement->Directory;
  if (Home == nullptr || Home->Session() == nullptr) {
    RaiseSqlError("Internal error: the statement has no database");
  }
  std::uint16_t Level = 0;
  for (const auto& Table : Query.SourceTables) {
    Table->JoinLevel = ++Level;
    if (Table->Cursor != nullptr && Table->Cursor->IsOpen()) continue;
    if (Table->Directory == nullptr) {
      Table->Directory = OpenTargetDirectory(Query, Table->DatabaseName, Table->InMemory != 0);
    }
    delete Table->Cursor;
    Table->Cursor = new TDataCursor(Table->Directory);
    TDataCursor& Cursor = *Table->Cursor;
    Cursor.SetTableName(Table->TableName);
    Cursor.SetReadOnly(!Query.RequestLive);
    Cursor.SetExclusive(false);
    Cursor.SetInMemory(Table->InMemory != 0);
    Cursor.SetSourceTableMode(true);
    Cursor.SetPasswordHandler(Query.PasswordHandler);
    try {
      Cursor.Open();
    } catch (...) {
      Cursor.SetPasswordHandler({});
      throw;
    }
    Cursor.SetPasswordHandler({});
    Table->RecordBuffer.clear();
  }
  if (!Query.SourceTables.empty()) {
    TDataCursor& First = *Query.SourceTables.front()->Cursor;
    if (!Query.LanguageGiven) Query.LanguageId = First.GetLanguageId();
    if (!Query.SortGiven) Query.SortId = First.GetSortId();
  }
}

void AllocateRecordBuffers(TDataQuery& Query) {
  for (const auto& Table : Query.SourceTables) {
    Table->RecordSize = static_cast<std::uint16_t>(Table->Cursor->GetRecordSize());
    Table->RecordBuffer.assign(Table->RecordSize, 0);
  }
}

void RefreshSourceTables(TDataQuery& Query) {
  for (const auto& Table : Query.SourceTables) Table->Cursor->RefreshIfChanged();
}

namespace {

bool IsChainStep(const TExpToken* Node) {
  return (Node->Kind == kTokenBinary && (Node->Operator == kOpAnd || Node->Operator == kOpOr)) ||
         (Node->Kind == kTokenUnary && Node->Operator == kOpNot);
}

// A copy of Node alone, without its links.
TExpToken* CopyNodeAlone(const TExpToken* Node) {
  TExpToken* Copy = AcquireToken();
  Copy->Assign(*Node);
  Copy->Left = Copy->Right = Copy->Third = Copy->Next = Copy->Parent = nullptr;
  return Copy;
}

// A part of a join condition below its AND, OR and NOT steps, seen from the
// target: a comparison turned round, with the outer side's value for the
// current outer row as a constant; anything else copied.
TExpToken* TargetTerm(const TExpToken* Node, TSelectContext& Context) {
  const bool Comparison = Node->Kind == kTokenBinary && Node->Operator >= kOpEqual &&
                          Node->Operator <= kOpLessEqual;
  if (!Comparison) return CopyExpression(Node);
  TTokenHolder Copy(CopyNodeAlone(Node));
  Copy->Operator = MirroredOperator(Node->Operator);
  Copy->Left = CopyExpression(Node->Right);
  TExpToken* Value = EvaluateExpression(Node->Left, nullptr, Context.Evaluation);
  Value->Kind = kTokenConstant;
  Value->Left = Value->Right = Value->Third = Value->Next = Value->Parent = nullptr;
  Copy->Right = Value;
  return Copy.release();
}

// The join condition seen from the target: every comparison turned round
// (TargetTerm). A long AND or OR chain is a left spine as deep as the chain
// is long, so the spine is walked with a list instead of the stack; only
// the right operands recurse, as deep as the condition's parentheses.
TExpToken* TargetCondition(const TExpToken* Node, TSelectContext& Context) {
  std::vector<const TExpToken*> Spine;
  for (; IsChainStep(Node); Node = Node->Left) Spine.push_back(Node);
  TTokenHolder Result(TargetTerm(Node, Context));
  for (auto Step = Spine.rbegin(); Step != Spine.rend(); ++Step) {
    TTokenHolder Copy(CopyNodeAlone(*Step));
    Copy->Left = Result.release();
    if ((*Step)->Kind == kTokenBinary) Copy->Right = TargetCondition((*Step)->Right, Context);
    Result.reset(Copy.release());
  }
  return Result.release();
}

void BindFilter(TTableJoin& Join, TSelectContext& Context) {
  TTokenHolder Plain(TargetCondition(Join.Condition.get(), Context));
  TExpToken* Tree = BuildFilterTree(Plain.get(), Context.Evaluation, false, false);
  TDataCursor& Cursor = *Join.Target->Cursor;
  TFilter*& Existing = Context.JoinFilters[&Join];
  if (Existing != nullptr) {
    Cursor.ReplaceFilterTree(Tree, Existing);
    return;
  }
  TAddFilterOptions Options;
  Options.UserData = &Join;
  Options.Tree = Tree;
  Options.Flags.OrderedLast = true;
  Options.Flags.OwnsTree = true;
  // The cursor owns the tree from here on, also when adding fails.
  TFilter* Added = Cursor.AddFilter(Options);
  Cursor.ActivateFilter(Added);
  Existing = Added;
  Join.FilterHandle = 1;
}

// Column types whose index keys are equal exactly when the values are.
bool ExactKeyType(std::uint8_t Type) {
  switch (Type) {
    case kFieldInteger:
    case kFieldSmallInt:
    case kFieldWord:
    case kFieldDate:
    case kFieldTime:
      return true;
    default:
      return false;
  }
}

// A string index may read the join's target when every record the
// statement's = takes as equal has the outer value's key: bytes compare the
// same under any index (a case-insensitive one upper-cases both sides), and
// a language's collation only under an index of that same collation.
bool TextKeysSound(const TSelectContext& Context, TDataCursor& Cursor) {
  const TDataQuery& Query = Context.Query;
  if (Query.LanguageId == 0) return true;
  return Cursor.GetLanguageId() == Query.LanguageId && Cursor.GetSortId() == Query.SortId;
}

// Decides whether Join's target can be read through an index range: the
// condition is one equality of an outer value with a plain column of the
// target of the same type, which is an exact-key type or text under a
// collation that the index keeps, and an index of the target leads with
// that column.
TJoinRange& JoinRangeOf(TTableJoin& Join, TSelectContext& Context) {
  auto [Place, Added] = Context.JoinRanges.try_emplace(Join.Target);
  TJoinRange& Range = Place->second;
  if (!Added) return Range;
  const TExpToken* Node = Join.Condition.get();
  if (Join.JoinKind == kJoinCross || Node == nullptr || Node->Kind != kTokenBinary ||
      Node->Operator != kOpEqual || Node->Left == nullptr || Node->Right == nullptr) {
    return Range;
  }
  const TExpToken* Inner = Node->Right;
  TDataCursor& Cursor = *Join.Target->Cursor;
  if (Inner->Kind != kTokenColumn || Inner->SourceTable != Join.Target || Inner->FieldNo == 0 ||
      Node->Left->DataType != Cursor.FieldType(Inner->FieldNo)) {
    return Range;
  }
  const std::uint8_t Type = Cursor.FieldType(Inner->FieldNo);
  const bool Text = Type == kFieldString && TextKeysSound(Context, Cursor);
  if (!ExactKeyType(Type) && !Text) return Range;
  for (int Slot = Cursor.NoPrimaryIndex() ? 1 : 0; Slot <= Cursor.GetIndexCount(); ++Slot) {
    const std::vector<std::uint16_t> Fields = Cursor.GetIndexFields(Slot);
    if (Fields.empty() || Fields.front() != Inner->FieldNo) continue;
    Range.Usable = true;
    Range.Text = Text;
    Range.Unique = !Text && Fields.size() == 1 && Cursor.Table()->IndexFile().GetIndexDef(Slot).Unique;
    Range.IndexNo = static_cast<std::uint8_t>(Slot);
    Range.FormerIndexNo = Cursor.IndexNo();
    Range.FieldNo = Inner->FieldNo;
    Range.Key.assign(static_cast<std::size_t>(Cursor.GetRecordSize()), 0);
    Cursor.SwitchToIndexNo(Range.IndexNo);
    break;
  }
  return Range;
}

// The outer text value selects its records by key: not a prefix pattern
// (a value ending in '*' compares as one) and not cut short by the target
// column's size.
bool TextValueKeyed(const TExpToken& Value, std::int32_t FieldSize) {
  if (Value.IsNull) return true;
  const std::string_view Text = Value.AsText();
  if (!Text.empty() && Text.back() == '*') return false;
  return static_cast<std::int32_t>(Text.size()) < FieldSize;
}

// The condition of a range on a column other than text, for the current
// outer row: copied from the join's condition for the first row; later rows
// only put their outer value into its constant, the condition's one
// comparison being "target column = outer value".
const TExpToken* BindOuterValue(TTableJoin& Join, TJoinRange& Range, TSelectContext& Context) {
  if (Range.Check.get() == nullptr) {
    Range.Check.reset(TargetCondition(Join.Condition.get(), Context));
    return Range.Check->Right;
  }
  TExpToken* Constant = Range.Check->Right;
  const TExpToken* Outer = Join.Condition->Left;
  // An outer column is read into the constant that was evaluated from it,
  // as evaluating it would read it, without a token per outer row.
  if (Outer->Kind == kTokenColumn && Outer->SourceTable != nullptr && Constant->SourceTable == Outer->SourceTable &&
      Constant->FieldNo == Outer->FieldNo && Constant->DataType == Outer->DataType) {
    Context.Reader.ReadColumn(nullptr, *Constant);
    return Constant;
  }
  TTokenHolder Value(EvaluateExpression(Outer, nullptr, Context.Evaluation));
  // The value's links are not its own (as in TargetCondition).
  Value->Left = Value->Right = Value->Third = Value->Next = Value->Parent = nullptr;
  Constant->Assign(*Value.get());
  Constant->Kind = kTokenConstant;
  Constant->Left = Constant->Right = Constant->Third = Constant->Next = Constant->Parent = nullptr;
  return Constant;
}

// Limits the target to the records whose join column equals the outer
// value of the current outer row, and binds the condition each of them is
// tested with. Text is tested as the join's filter would test it.
void BindRange(TTableJoin& Join, TJoinRange& Range, TSelectContext& Context) {
  TDataCursor& Cursor = *Join.Target->Cursor;
  TTokenHolder Check;
  const TExpToken* Value = nullptr;
  Range.Single = Range.Seek = false;
  if (Range.Text) {
    Check.reset(TargetCondition(Join.Condition.get(), Context));
    Value = Check->Right;
    const bool Keyed = TextValueKeyed(*Value, Cursor.FieldSize(Range.FieldNo));
    Range.Check.reset(BuildFilterTree(Check.get(), Context.Evaluation, false, false));
    if (!Keyed) {
      Cursor.CancelRange();
      Range.RangeSet = false;
      return;
    }
  } else {
    Value = BindOuterValue(Join, Range, Context);
  }
  // The condition's one comparison keeps its column and operator from one
  // outer row to the next: a compiled test only takes the new value.
  if (Range.Text || !Range.CompiledCheck.SetConstant(*Value)) {
    Range.CompiledCheck.Compile(Range.Check.get());
  }
  Cursor.InitRecord(Range.Key.data());
  Cursor.PutTableField(Range.FieldNo, Range.Key.data(), Value->IsNull ? nullptr : Value->Data);
  // Null keys may repeat even in a unique index, and a filter on the target
  // is honoured by its range only.
  if (!Range.Text && !Value->IsNull && Cursor.FilterCount() == 0) {
    if (Range.RangeSet) Cursor.CancelRange();
    Range.RangeSet = false;
    (Range.Unique ? Range.Single : Range.Seek) = true;
    return;
  }
  const TRangeBound Bound{Range.Key.data(), 1};
  Cursor.SetRange(TKeySource::Record, Bound, Bound);
  Range.RangeSet = true;
}

bool RangeCheckHolds(const TJoinRange& Range, TSelectContext& Context) {
  return Range.CompiledCheck.Compiled() ? Range.CompiledCheck.Holds() : Context.Holds(Range.Check.get());
}

// The target's table as it stands for this process: no other process can
// commit while the statement holds its read lock, and every write of this
// one raises the change counts.
bool SameTableState(const TDataCursor& Cursor, const TJoinRange::TLastSingle& Last) {
  const TDataTable& Data = *Cursor.Table();
  return Data.HeldReadLock() && Last.DataChanges == Data.DataChangeCount() &&
         Last.IndexChanges == Data.IndexChangeCount() && Last.Records == Data.RecordCount();
}

// The last search of Range, when it was made for the same key on the table
// as it still is.
bool RepeatsLastSingle(const TDataCursor& Cursor, const TJoinRange& Range) {
  const TJoinRange::TLastSingle& Last = Range.LastSingle;
  return Last.Valid && Last.Key == Range.Key && SameTableState(Cursor, Last);
}

void RememberSingle(const TDataCursor& Cursor, TJoinRange& Range, const TSourceTable& Table, bool Found) {
  TJoinRange::TLastSingle& Last = Range.LastSingle;
  const TDataTable& Data = *Cursor.Table();
  Last.Valid = Data.HeldReadLock();
  if (!Last.Valid) return;
  Last.Found = Found;
  Last.Key = Range.Key;
  if (Found) Last.Record.assign(Table.RecordBuffer.begin(), Table.RecordBuffer.end());
  Last.DataChanges = Data.DataChangeCount();
  Last.IndexChanges = Data.IndexChangeCount();
  Last.Records = Data.RecordCount();
}

// The one record of a unique key, read by a key search instead of a range:
// one descent of the index against a range's two counts and its walk. The
// same key again (a sibling join moved on) takes the record found last.
bool StepSingle(TSourceTable& Table, bool First, TJoinRange& Range, TSelectContext& Context) {
  TDataCursor& Cursor = *Table.Cursor;
  bool Found = false;
  if (First && RepeatsLastSingle(Cursor, Range)) {
    if (Range.LastSingle.Found) {
      std::copy(Range.LastSingle.Record.begin(), Range.LastSingle.Record.end(), Table.RecordBuffer.begin());
    }
    Found = Range.LastSingle.Found && RangeCheckHolds(Range, Context);
  } else if (First) {
    // A key found leaves the cursor on its record, which the search read.
    Found = Cursor.FindKey({.Source = TKeySource::Record, .Data = Range.Key.data()}, Table.RecordBuffer.data()) &&
            RangeCheckHolds(Range, Context);
    RememberSingle(Cursor, Range, Table, Found);
  }
  Table.AtEnd = Found ? 0 : 1;
  if (!Found) Cursor.ClearRecordBuffer(Table.RecordBuffer.data());
  return Found;
}

// The records of an exact key in index order: the first by a key search on
// the join column, the next ones by stepping until the key differs. Equal
// keys of these types are equal values, so the step stops at the first entry
// of another key without reading its record.
bool StepSeek(TSourceTable& Table, bool First, TJoinRange& Range, TSelectContext& Context) {
  TDataCursor& Cursor = *Table.Cursor;
  if (Table.AtEnd && !First) return false;
  const bool Found =
      (First ? Cursor.FindKey({.Source = TKeySource::Record, .Data = Range.Key.data(), .FieldCount = 1},
                              Table.RecordBuffer.data())
             : Cursor.GetNextRecordOfLead(Table.RecordBuffer.data(), 1)) &&
      RangeCheckHolds(Range, Context);
  Table.AtEnd = Found ? 0 : 1;
  if (!Found) Cursor.ClearRecordBuffer(Table.RecordBuffer.data());
  return Found;
}

// ---- Kept records of a join's target ----------------------------------------------

// The most bytes of records kept for one target: past it the target is
// filtered per outer row as before.
constexpr std::size_t kKeptRecordsLimit = std::size_t{4} << 20;
// A target with an index on its join column is kept when its filters leave
// it at most this many records, or four times the driving table's.
constexpr std::int64_t kKeptByIndexCount = 1024;

// Number types whose equal values have equal float values: = compares them
// as integers, or as floats when either is one.
bool FloatKeyType(std::uint8_t Type) {
  return Type == kFieldSmallInt || Type == kFieldInteger || Type == kFieldWord || Type == kFieldFloat;
}

// The first equality of a target column with the outer side in the join
// condition's chain of ANDs whose values can be put in buckets: every
// record the condition takes then has the outer value's bucket.
void FindKeyTerm(const TTableJoin& Join, TJoinRows& Rows) {
  std::vector<const TExpToken*> Pending = {Join.Condition.get()};
  while (!Pending.empty()) {
    const TExpToken* Node = Pending.back();
    Pending.pop_back();
    if (Node == nullptr || Node->Kind != kTokenBinary) continue;
    if (Node->Operator == kOpAnd) {
      Pending.push_back(Node->Right);
      Pending.push_back(Node->Left);
      continue;
    }
    if (Node->Operator != kOpEqual || Node->Left == nullptr || Node->Right == nullptr) continue;
    const TExpToken* Column = Node->Right;
    if (Column->Kind != kTokenColumn || Column->SourceTable != Join.Target || Column->FieldNo == 0) continue;
    const std::uint8_t Type = Column->DataType, Outer = Node->Left->DataType;
    const bool DateTime = Type == Outer && (Type == kFieldDate || Type == kFieldTime);
    if (!DateTime && !(FloatKeyType(Type) && FloatKeyType(Outer))) continue;
    Rows.KeyOuter = Node->Left;
    Rows.KeyColumn = Column;
    Rows.KeyIsCondition = Node == Join.Condition.get();
    Rows.KeyDateTime = DateTime;
    return;
  }
}

// The bucket of a value of the key's types: a day or millisecond number,
// or the float value (0 and -0 in one bucket).
double BucketOf(const TExpToken& Value, bool DateTime) {
  if (DateTime) return static_cast<double>(IntegerValue(&Value));
  const double Key = FloatValue(&Value);
  return Key == 0 ? 0.0 : Key;
}

// No outer join stands between the driving table and Target: a joined row
// holds a real record of every table on the way, so a record of Target that
// fails a test of the joined rows' residual on Target alone is in no
// joined row that passes it.
bool ReachedByInnerJoins(const TDataQuery& Query, const TSourceTable* Target) {
  for (std::size_t Step = 0; Target != Query.DrivingTable; ++Step) {
    const TTableJoin* Parent = nullptr;
    for (const auto& Source : Query.SourceTables) {
      for (const auto& Join : Source->Joins) {
        if (Join->Target == Target) Parent = Join.get();
      }
    }
    if (Parent == nullptr || Parent->JoinKind == kJoinLeftOuter || Step > Query.SourceTables.size()) return false;
    Target = Parent->Source;
  }
  return true;
}

// The terms of the joined rows' residual (a chain of ANDs) that read only
// Target's columns, joined by AND; null when there are none. Each is still
// tested on the joined rows; testing it on the kept records as well leaves
// out the records no joined row could keep.
TExpToken* TargetResidualTerms(const TDataQuery& Query, const TSourceTable* Target) {
  if (!Query.HasRowResidual || Query.RowResidual.get() == nullptr) return nullptr;
  TTokenHolder Terms;
  std::vector<const TExpToken*> Pending = {Query.RowResidual.get()};
  while (!Pending.empty()) {
    const TExpToken* Node = Pending.back();
    Pending.pop_back();
    if (Node->Kind == kTokenBinary && Node->Operator == kOpAnd && Node->Left != nullptr && Node->Right != nullptr) {
      Pending.push_back(Node->Right);
      Pending.push_back(Node->Left);
      continue;
    }
    bool Read = false;
    const bool Alone = VisitEveryNode(Node, [&](const TExpToken& Item) {
      if (Item.Kind == kTokenSubSelect) return false;
      if (Item.Kind != kTokenColumn) return true;
      Read = true;
      return Item.SourceTable == Target;
    });
    if (!Alone || !Read) continue;
    TExpToken* Copy = CopyExpression(Node);
    if (Terms.get() == nullptr) {
      Terms.reset(Copy);
      continue;
    }
    TExpToken* And = AcquireToken();
    And->Kind = kTokenBinary;
    And->Operator = kOpAnd;
    And->Text = "AND";
    And->DataType = kFieldBoolean;
    And->Left = Terms.release();
    And->Right = Copy;
    And->Left->Parent = And;
    Copy->Parent = And;
    Terms.reset(And);
  }
  return Terms.release();
}

// Decides at the first use of Target in this execution whether its records
// may be kept: not for a live result, nor for a table with BLOB columns
// (their values are read through the cursor).
TJoinRows& JoinRowsOf(TSourceTable& Target, const TTableJoin& Join, TSelectContext& Context) {
  auto [Place, Added] = Context.JoinRows.try_emplace(&Target);
  TJoinRows& Rows = Place->second;
  if (!Added) return Rows;
  TDataCursor& Cursor = *Target.Cursor;
  Rows.Usable = !Context.Query.IsLive && Cursor.Table() != nullptr;
  for (int FieldNo = 1; Rows.Usable && FieldNo <= Cursor.FieldCount(); ++FieldNo) {
    if (Cursor.FieldType(FieldNo) == kFieldBlob) Rows.Usable = false;
  }
  Rows.RecordSize = Target.RecordBuffer.size();
  // As the target's filter evaluates its condition.
  Rows.Evaluation = Context.Evaluation;
  Rows.Evaluation.LanguageId = Cursor.LanguageId();
  Rows.Evaluation.SortId = Cursor.SortId();
  Rows.Evaluation.Settings = nullptr;
  Rows.Evaluation.SubSelects = nullptr;
  Rows.Evaluation.ErrorCode = kFilterError;
  Rows.Evaluation.TableName = Target.TableName;
  if (Join.JoinKind != kJoinCross) FindKeyTerm(Join, Rows);
  if (Rows.Usable && ReachedByInnerJoins(Context.Query, &Target)) {
    TTokenHolder Terms(TargetResidualTerms(Context.Query, &Target));
    if (Terms.get() != nullptr) {
      // Tested as the residual is tested.
      Rows.Pretest.reset(BuildFilterTree(Terms.get(), Context.Evaluation, false, false));
      Rows.CompiledPretest.Compile(Rows.Pretest.get());
    }
  }
  return Rows;
}

// No other process can write the target now: the statement holds its read
// lock, or the table is this process's alone.
bool TargetHeld(const TDataCursor& Cursor) {
  return Cursor.Table()->HeldReadLock() || Cursor.Exclusive() || Cursor.InMemory();
}

// The kept records are the target's filtered records as they stand.
bool KeptRecordsCurrent(const TDataCursor& Cursor, const TJoinRows& Rows) {
  const TDataTable& Data = *Cursor.Table();
  return Rows.Built && TargetHeld(Cursor) && Rows.DataChanges == Data.DataChangeCount() &&
         Rows.IndexChanges == Data.IndexChangeCount() && Rows.TableRecords == Data.RecordCount();
}

// Puts every kept record into the bucket of its key value; a float key
// that is not a number leaves the records unbucketed (= orders it against
// every value).
void BucketKeptRecords(const TDataCursor& Cursor, TJoinRows& Rows) {
  Rows.Hashed = false;
  Rows.Buckets.clear();
  Rows.NullRecords.clear();
  if (Rows.KeyColumn == nullptr) return;
  TTokenHolder Value(AcquireToken());
  for (std::size_t I = 0; I < Rows.Count; ++I) {
    Value->Assign(*Rows.KeyColumn);
    Value->Left = Value->Right = Value->Third = Value->Next = Value->Parent = nullptr;
    const_cast<TDataCursor&>(Cursor).ReadColumn(Rows.Records.data() + I * Rows.RecordSize, *Value.get());
    const auto Place = static_cast<std::uint32_t>(I);
    if (Value->IsNull) {
      Rows.NullRecords.push_back(Place);
      continue;
    }
    const double Key = BucketOf(*Value.get(), Rows.KeyDateTime);
    if (std::isnan(Key)) {
      Rows.Buckets.clear();
      Rows.NullRecords.clear();
      return;
    }
    Rows.Buckets[Key].push_back(Place);
  }
  Rows.Hashed = true;
}

// Reads the target's filtered records (its own filters only: no join
// filter is set while its records are kept) and notes the table's state.
// False, and the target is no longer kept, when they pass the limit.
bool KeepRecords(TSourceTable& Table, TJoinRows& Rows, TSelectContext& Context) {
  TDataCursor& Cursor = *Table.Cursor;
  Rows.Built = false;
  Rows.Records.clear();
  Rows.Count = 0;
  Cursor.MoveToBOF();
  while (Cursor.GetNextRecord(Table.RecordBuffer.data()) == 0) {
    if (Rows.Pretest.get() != nullptr &&
        !(Rows.CompiledPretest.Compiled() ? Rows.CompiledPretest.Holds() : Context.Holds(Rows.Pretest.get()))) {
      continue;
    }
    if (Rows.Records.size() + Rows.RecordSize > kKeptRecordsLimit) {
      Rows.Usable = false;
      std::vector<std::uint8_t>().swap(Rows.Records);
      Rows.Count = 0;
      return false;
    }
    Rows.Records.insert(Rows.Records.end(), Table.RecordBuffer.begin(), Table.RecordBuffer.end());
    ++Rows.Count;
  }
  const TDataTable& Data = *Cursor.Table();
  Rows.DataChanges = Data.DataChangeCount();
  Rows.IndexChanges = Data.IndexChangeCount();
  Rows.TableRecords = Data.RecordCount();
  BucketKeptRecords(Cursor, Rows);
  Rows.Built = true;
  return true;
}

// The kept records whose key value the current outer row has: its bucket
// (perhaps empty); null when the outer value cannot be bucketed (of another
// type, or a float that is not a number), and every kept record is a
// candidate.
const std::vector<std::uint32_t>* OuterBucket(TJoinRows& Rows, TSelectContext& Context) {
  // A column is read into a token kept for the statement.
  if (Rows.KeyOuter->Kind == kTokenColumn) {
    if (Rows.KeyValue.get() == nullptr) {
      Rows.KeyValue.reset(AcquireToken());
      Rows.KeyValue->Assign(*Rows.KeyOuter);
      Rows.KeyValue->Left = Rows.KeyValue->Right = Rows.KeyValue->Third = Rows.KeyValue->Next =
          Rows.KeyValue->Parent = nullptr;
    }
    Context.Reader.ReadColumn(nullptr, *Rows.KeyValue.get());
  } else {
    Rows.KeyValue.reset(EvaluateExpression(Rows.KeyOuter, nullptr, Context.Evaluation));
  }
  const TExpToken& Value = *Rows.KeyValue.get();
  if (Rows.KeyDateTime ? Value.DataType != Rows.KeyColumn->DataType : !FloatKeyType(Value.DataType)) {
    return nullptr;
  }
  static const std::vector<std::uint32_t> kNone;
  if (Value.IsNull) return &Rows.NullRecords;
  const double Key = BucketOf(Value, Rows.KeyDateTime);
  if (std::isnan(Key)) return nullptr;
  const auto Found = Rows.Buckets.find(Key);
  return Found != Rows.Buckets.end() ? &Found->second : &kNone;
}

// Prepares the walk of the target's records for the current outer row: the
// records it takes from (the bucket of its key value when there is one) and
// the join condition bound to it. A bucket of a condition that is the key's
// equality alone holds exactly the records the condition takes (equal
// buckets of these types are equal values), and needs no test. False when
// the target's records are not kept (the join filters it as before).
bool BindKeptRecords(TTableJoin& Join, TSelectContext& Context) {
  TSourceTable& Table = *Join.Target;
  TJoinRows& Rows = JoinRowsOf(Table, Join, Context);
  Rows.Active = false;
  if (!Rows.Usable) return false;
  TDataCursor& Cursor = *Table.Cursor;
  if (!KeptRecordsCurrent(Cursor, Rows) && TargetHeld(Cursor) && !KeepRecords(Table, Rows, Context)) return false;
  Rows.Active = true;
  Rows.Direct = !KeptRecordsCurrent(Cursor, Rows);
  Rows.Candidates = nullptr;
  Rows.All = true;
  Rows.Next = 0;
  Rows.Check.reset(nullptr);
  if (!Rows.Direct && Rows.Hashed) {
    Rows.Candidates = OuterBucket(Rows, Context);
    Rows.All = Rows.Candidates == nullptr;
    if (!Rows.All && (Rows.Candidates->empty() || Rows.KeyIsCondition)) return true;
  }
  if (Join.JoinKind != kJoinCross) {
    TTokenHolder Plain(TargetCondition(Join.Condition.get(), Context));
    Rows.Check.reset(BuildFilterTree(Plain.get(), Rows.Evaluation, false, false));
    Rows.CompiledCheck.Compile(Rows.Check.get());
  }
  return true;
}

bool KeptCheckHolds(const TJoinRows& Rows) {
  if (Rows.Check.get() == nullptr) return true;
  if (Rows.CompiledCheck.Compiled()) return Rows.CompiledCheck.Holds();
  TTokenHolder Result(EvaluateExpression(Rows.Check.get(), nullptr, Rows.Evaluation));
  return IsTrueValue(Result.get());
}

// The next record of the target for the current outer row: from the kept
// records, or from the cursor when they may be stale.
bool StepKept(TSourceTable& Table, bool First, TJoinRows& Rows) {
  TDataCursor& Cursor = *Table.Cursor;
  if (Rows.Direct) {
    if (First) Cursor.MoveToBOF();
    while (Cursor.GetNextRecord(Table.RecordBuffer.data()) == 0) {
      if (KeptCheckHolds(Rows)) {
        Table.AtEnd = 0;
        return true;
      }
    }
  } else {
    if (First) Rows.Next = 0;
    const std::size_t Size = Rows.All ? Rows.Count : Rows.Candidates->size();
    while (Rows.Next < Size) {
      const std::size_t Place = Rows.All ? Rows.Next : (*Rows.Candidates)[Rows.Next];
      ++Rows.Next;
      std::memcpy(Table.RecordBuffer.data(), Rows.Records.data() + Place * Rows.RecordSize, Rows.RecordSize);
      if (KeptCheckHolds(Rows)) {
        Table.AtEnd = 0;
        return true;
      }
    }
  }
  Table.AtEnd = 1;
  Cursor.ClearRecordBuffer(Table.RecordBuffer.data());
  return false;
}

bool Step(TSourceTable& Table, bool First, TSelectContext& Context) {
  if (const auto Kept = Context.JoinRows.find(&Table); Kept != Context.JoinRows.end() && Kept->second.Active) {
    return StepKept(Table, First, Kept->second);
  }
  const auto Found = Context.JoinRanges.find(&Table);
  TJoinRange* Range = Found != Context.JoinRanges.end() && Found->second.Usable ? &Found->second : nullptr;
  if (Range != nullptr && Range->Single) return StepSingle(Table, First, *Range, Context);
  if (Range != nullptr && Range->Seek) return StepSeek(Table, First, *Range, Context);
  if (First) Table.Cursor->MoveToBOF();
  for (;;) {
    const std::uint16_t Code = Table.Cursor->GetNextRecord(Table.RecordBuffer.data());
    Table.AtEnd = Code != 0 ? 1 : 0;
    if (Table.AtEnd || Range == nullptr || RangeCheckHolds(*Range, Context)) break;
  }
  if (Table.AtEnd) Table.Cursor->ClearRecordBuffer(Table.RecordBuffer.data());
  return !Table.AtEnd;
}

bool OpenRows(TSourceTable& Table, std::uint8_t Kind, TSelectContext& Context);
bool NextRow(TSourceTable& Table, TSelectContext& Context);

bool PositionTarget(TTableJoin& Join, TSelectContext& Context) {
  // Each join of the tree is one level of this walk: a tree deeper than the
  // statement has tables is not a tree, and is refused before the stack ends.
  if (Context.JoinDepth > static_cast<int>(Context.Query.SourceTables.size())) {
    RaiseSqlError("Internal error: the join tree of the statement is not a tree");
  }
  ++Context.JoinDepth;
  struct TDepthScope {
    int& Depth;
    ~TDepthScope() { --Depth; }
  } Scope{Context.JoinDepth};
  if (Join.JoinKind == kJoinCross) {
    BindKeptRecords(Join, Context);
  } else {
    TJoinRange& Range = JoinRangeOf(Join, Context);
    // A key search per outer row (no filter on the target, an exact key)
    // and a text key's range read the index; so does a range under a filter
    // that leaves the target many more records than the driving table has
    // (a few outer rows would pay for reading them all); otherwise the kept
    // records. Decided once per execution: a range set on the cursor would
    // limit the records kept.
    if (Range.Usable && Range.ByIndex < 0) {
      const std::int64_t Left = Join.Target->Cursor->GetRecordCount();
      const std::int64_t Driving = Context.Query.DrivingTable->Cursor->GetRecordCount();
      Range.ByIndex = Range.Text || Join.Target->Cursor->FilterCount() == 0 ||
                      Left > std::max<std::int64_t>(kKeptByIndexCount, 4 * Driving);
    }
    const bool ByIndex = Range.Usable && Range.ByIndex > 0;
    if (ByIndex) {
      BindRange(Join, Range, Context);
    } else if (!BindKeptRecords(Join, Context)) {
      if (Range.Usable) {
        BindRange(Join, Range, Context);
      } else {
        BindFilter(Join, Context);
      }
    }
  }
  const bool Found = OpenRows(*Join.Target, Join.JoinKind, Context);
  return Found || Join.JoinKind == kJoinLeftOuter;
}

// The inner join's target has no record for the current outer row, known
// from its kept records' buckets without positioning it: the outer value's
// bucket is empty.
bool KnownWithoutMatch(const TTableJoin& Join, TSelectContext& Context) {
  if (Join.JoinKind != kJoinInner) return false;
  const auto Found = Context.JoinRows.find(Join.Target);
  if (Found == Context.JoinRows.end()) return false;
  TJoinRows& Rows = Found->second;
  if (!Rows.Usable || !Rows.Hashed || !KeptRecordsCurrent(*Join.Target->Cursor, Rows)) return false;
  const std::vector<std::uint32_t>* Bucket = OuterBucket(Rows, Context);
  return Bucket != nullptr && Bucket->empty();
}

bool PositionAll(TSourceTable& Table, TSelectContext& Context) {
  // A later inner join that finds nothing for this row fails it whatever
  // the joins before it find: asked first, it spares walking them.
  for (std::size_t I = 1; I < Table.Joins.size(); ++I) {
    if (KnownWithoutMatch(*Table.Joins[I], Context)) return false;
  }
  for (auto& Join : Table.Joins) {
    if (!PositionTarget(*Join, Context)) return false;
  }
  return true;
}

// At the end of a left outer table: its inner tables stand on their null rows.
void PositionNullRows(TSourceTable& Table, std::uint8_t Kind, TSelectContext& Context) {
  if (Kind != kJoinLeftOuter) return;
  for (auto& Join : Table.Joins) PositionTarget(*Join, Context);
}

bool OpenRows(TSourceTable& Table, std::uint8_t Kind, TSelectContext& Context) {
  if (!Step(Table, true, Context)) {
    PositionNullRows(Table, Kind, Context);
    return false;
  }
  if (Table.Joins.empty()) return true;
  for (;;) {
    if (PositionAll(Table, Context)) return true;
    if (!Step(Table, false, Context)) {
      PositionNullRows(Table, Kind, Context);
      return false;
    }
  }
}

bool AdvanceJoins(TSourceTable& Table, int I, TSelectContext& Context) {
  if (I < 0) return false;
  TTableJoin& Join = *Table.Joins[static_cast<std::size_t>(I)];
  if (NextRow(*Join.Target, Context)) return true;
  // An earlier join moves on; this one starts over beside it.
  while (AdvanceJoins(Table, I - 1, Context)) {
    if (OpenRows(*Join.Target, Join.JoinKind, Context) || Join.JoinKind == kJoinLeftOuter) {
      return true;
    }
  }
  return false;
}

bool NextRow(TSourceTable& Table, TSelectContext& Context) {
  if (Table.AtEnd) return false;
  if (Table.Joins.empty()) return Step(Table, false, Context);
  if (AdvanceJoins(Table, static_cast<int>(Table.Joins.size()) - 1, Context)) return true;
  for (;;) {
    if (!Step(Table, false, Context)) return false;
    if (PositionAll(Table, Context)) return true;
  }
}

}  // namespace

void DropSourceFilters(TDataQuery& Query) {
  for (const auto& Table : Query.SourceTables) {
    for (auto& Join : Table->Joins) Join->FilterHandle = 0;
  }
  for (const auto& Table : Query.SourceTables) {
    if (Table->Cursor != nullptr && Table->Cursor->IsOpen()) Table->Cursor->DropFilter(nullptr);
  }
  Query.SubSelectFilter = 0;
}

bool FirstJoinedRow(TSelectContext& Context) {
  return OpenRows(*Context.Query.DrivingTable, kJoinCross, Context);
}

bool NextJoinedRow(TSelectContext& Context) {
  return NextRow(*Context.Query.DrivingTable, Context);
}

bool ResidualsHold(TSelectContext& Context) {
  TDataQuery& Query = Context.Query;
  if (!Context.ResidualTestsBuilt) {
    // The residuals are complete once the conditions are distributed, before
    // the first joined row is tested.
    if (Query.HasJoinResidual) {
      Context.JoinResidualTest.reset(BuildFilterTree(Query.JoinResidual.get(), Context.Evaluation, false, false));
      Context.CompiledJoinResidual.Compile(Context.JoinResidualTest.get());
    }
    if (Query.HasRowResidual) {
      Context.RowResidualTest.reset(BuildFilterTree(Query.RowResidual.get(), Context.Evaluation, false, false));
      Context.CompiledRowResidual.Compile(Context.RowResidualTest.get());
    }
    Context.ResidualTestsBuilt = true;
  }
  const auto Holds = [&](const TCompiledTest& Compiled, const TTokenHolder& Test) {
    if (Test.get() == nullptr) return true;
    return Compiled.Compiled() ? Compiled.Holds() : Context.Holds(Test.get());
  };
  return Holds(Context.CompiledJoinResidual, Context.JoinResidualTest) &&
         Holds(Context.CompiledRowResidual, Context.RowResidualTest);
}

}  // namespace norvik
