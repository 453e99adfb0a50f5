// Preparation and execution of a SELECT: the sources are opened and the join
// tree planned once; each execution resolves and distributes the conditions
// anew, walks the joined rows and fills the result table.

#include <algorithm>
#include <set>
#include <vector>

#include "engine/query/sql/select_plan.h"
#include "engine/query/sql/statement_execution.h"
#include "engine/storage/data_cursor.h"
#include "engine/storage/data_table.h"
#include "engine/storage/field_types.h"
#include "engine/storage/index_file.h"

namespace norvik {

namespace {


// A long read lock on every source cursor for the fill, given back after it.
class TSourceReadLocks {
 public:
  explicit TSourceReadLocks(TDataQuery& Query) : query_(Query) {
    if (!Query.WithLocks) return;
    for (const auto& Table : Query.SourceTables) {
      Table->Cursor->HoldReadLock();
      ++held_;
    }
  }
  ~TSourceReadLocks() {
    for (std::size_t I = 0; I < held_; ++I) {
      try {
        query_.SourceTables[I]->Cursor->ReleaseReadLock();
      } catch (...) {
      }
    }
  }
  TSourceReadLocks(const TSourceReadLocks&) = delete;
  TSourceReadLocks& operator=(const TSourceReadLocks&) = delete;

 private:
  TDataQuery& query_;
  std::size_t held_ = 0;
};

// Every column the tree reads is one of the result columns.
bool ReadsOnlyResultColumns(const TDataQuery& Query, const TExpToken* Root) {
  return VisitEveryNode(Root, [&](const TExpToken& Node) {
    return Node.Kind != kTokenColumn ||
           std::any_of(Query.ResultFields.begin(), Query.ResultFields.end(),
                       [&](const auto& Field) { return Field->FieldNo == Node.FieldNo; });
  });
}

// The field numbers of the columns the tree reads.
void CollectColumns(const TExpToken* Root, std::set<std::uint16_t>& FieldNos) {
  VisitEveryNode(Root, [&](const TExpToken& Node) {
    if (Node.Kind == kTokenColumn) FieldNos.insert(Node.FieldNo);
    return true;
  });
}

// Every index that could answer the condition (one led by a column the
// condition reads) keys only result columns: a live cursor reads only the
// fields of its result list, also when it builds keys.
bool ConditionIndexesKeyOnlyResultColumns(const TDataQuery& Query) {
  std::set<std::uint16_t> Read;
  CollectColumns(Query.Condition.get(), Read);
  const auto IsResult = [&](std::uint16_t FieldNo) {
    return std::any_of(Query.ResultFields.begin(), Query.ResultFields.end(),
                       [&](const auto& Field) { return Field->FieldNo == FieldNo; });
  };
  TDataCursor& Cursor = *Query.SourceTables.front()->Cursor;
  for (int Slot = Cursor.NoPrimaryIndex() ? 1 : 0; Slot <= Cursor.GetIndexCount(); ++Slot) {
    const std::vector<std::uint16_t> Fields = Cursor.GetIndexFields(Slot);
    if (Fields.empty() || Read.count(Fields.front()) == 0) continue;
    if (!std::all_of(Fields.begin(), Fields.end(), IsResult)) return false;
  }
  return true;
}

// With a live request ordered by plain columns of its one table: the first
// index (primary first) whose fields are the ORDER BY columns in their
// order, ascending, with the same case rule when it holds a string; the
// live cursor then shows the rows in that order without a sort.
void FindOrderByIndex(TDataQuery& Query) {
  Query.OrderByIndexFound = 0;
  Query.LiveIndexNo = kRecordOrderIndex;
  if (!Query.RequestLive || Query.OrderByFields.empty() || Query.Distinct ||
      Query.SourceTables.size() != 1 || Query.HasGroupBy || Query.HasHaving ||
      !Query.TargetName.empty() || Query.OrderByFields.size() > kMaxKeyFields) {
    return;
  }
  std::vector<std::uint16_t> Wanted;
  for (const auto& Item : Query.OrderByFields) {
    const auto Column = std::find_if(Query.ResultFields.begin(), Query.ResultFields.end(),
                                     [&](const auto& Field) { return Field->ResultFieldNo == Item->ColumnNo; });
    if (Column == Query.ResultFields.end() || (*Column)->IsExpression ||
        (*Column)->Aggregate != kAggregateNone) {
      Query.OrderByHasExpression = 1;
      return;
    }
    // A descending item is left to the sort.
    if (Item->Descending) return;
    Wanted.push_back((*Column)->FieldNo);
  }
  TDataCursor& Cursor = *Query.SourceTables.front()->Cursor;
  const TIndexFile& Indexes = Cursor.Table()->IndexFile();
  for (int Slot = Cursor.NoPrimaryIndex() ? 1 : 0; Slot <= Cursor.GetIndexCount(); ++Slot) {
    const TIndexDef Index = Indexes.GetIndexDef(Slot);
    if (Index.IndexFieldCount != Wanted.size() || Index.Descending) continue;
    bool Matches = true;
    bool HasString = false;
    for (std::size_t K = 0; K < Wanted.size() && Matches; ++K) {
      Matches = Index.FieldNumbers[K] == Wanted[K] && !Index.FieldDescending[K];
      HasString = HasString || Cursor.FieldType(Wanted[K]) == kFieldString;
    }
    if (!Matches || (HasString && Index.CaseInsensitive != (Query.OrderByNoCase != 0))) continue;
    Query.OrderByIndexFound = 1;
    Query.LiveIndexNo = static_cast<std::uint8_t>(Slot);
    return;
  }
}

// The source table's own cursor can be the result: one table asked for
// live, each column one of its fields.
bool CanBeLive(const TDataQuery& Query) {
  if (!Query.RequestLive || !Query.TargetName.empty() || Query.Distinct ||
      Query.SourceTables.size() != 1 || Query.HasGroupBy || Query.HasHaving ||
      (!Query.OrderByFields.empty() && !Query.OrderByIndexFound) ||
      HasSubSelect(Query.Condition.get())) {
    return false;
  }
  if (!Query.Nested && Query.Statement->Queries.size() != 1) return false;
  // Computed columns are left to a canned result, and so is a condition on
  // a field that the result does not show: the cursor's filters read only
  // the fields of its result list.
  if (Query.HasCondition) Query.ExpressionTable(Query.Condition.get());
  return std::none_of(Query.ResultFields.begin(), Query.ResultFields.end(),
                      [](const auto& Field) { return Field->IsExpression != 0; }) &&
         ReadsOnlyResultColumns(Query, Query.Condition.get()) &&
         (!Query.HasCondition || ConditionIndexesKeyOnlyResultColumns(Query));
}

// The driving cursor shows the result columns: each column is its source
// field under its result name.
void DefineLiveResult(TDataQuery& Query) {
  TDataCursor& Cursor = *Query.DrivingTable->Cursor;
  std::vector<TFieldDescriptor> Fields;
  for (const auto& Field : Query.ResultFields) {
    TFieldDescriptor Descriptor = Cursor.GetTableFieldDesc(Field->FieldNo);
    Descriptor.FieldName = Field->ResultName.substr(0, 30);
    Fields.push_back(std::move(Descriptor));
  }
  Cursor.DefineResultFields(std::move(Fields));
}

}  // namespace

void PrepareSelect(TDataQuery& Query) {
  OpenSourceTables(Query);
  TSelectContext Context(Query);
  ResolveResultFields(Context);
  ResolveGrouping(Context);
  FindOrderByIndex(Query);
  if (CanBeLive(Query)) {
    Query.IsLive = 1;
    if (Query.HasCondition) ExtractJoinConditions(Query);
    SortByJoinLevel(Query);
    // Typed now, while the cursor still shows the table's own fields.
    if (Query.HasCondition) Context.Resolve(Query.Condition.get(), "WHERE or JOIN clause", true);
    Query.DrivingTable->Cursor->SetResultSetMode(true);
    DefineLiveResult(Query);
    Query.ResultCursor = Query.DrivingTable->Cursor;
    return;
  }
  // A canned result: every row is copied into a table of its own.
  Query.IsLive = 0;
  AllocateRecordBuffers(Query);
  ChainSourceTables(Query);
  if (Query.HasCondition) ExtractJoinConditions(Query);
  SortByJoinLevel(Query);
  RemoveSurplusJoins(Query);
  KeepJoinTree(Query);
  CreateResultTable(Query);
  ResolveHaving(Context);
}

void ExecuteSelect(TDataQuery& Query, TDataCursor*& Cursor) {
  Cursor = nullptr;
  if (Query.ResultCursor == nullptr || Query.DrivingTable == nullptr) {
    RaiseSqlError("The statement was not prepared");
  }
  TSelectContext Context(Query);
  DropSourceFilters(Query);
  Query.HasRowResidual = 0;
  Query.RowResidual.reset(nullptr);
  if (Query.HasCondition && !Query.IsLive) Context.Resolve(Query.Condition.get(), "WHERE or JOIN clause", true);
  if (Query.HasJoinResidual) {
    Context.Resolve(Query.JoinResidual.get(), "WHERE or JOIN clause", true);
  }
  for (const auto& Table : Query.SourceTables) {
    for (const auto& Join : Table->Joins) {
      if (Join->JoinKind != 0) Context.Resolve(Join->Condition.get(), "WHERE or JOIN clause", true);
    }
  }
  RefreshSourceTables(Query);
  if (Query.IsLive) {
    TDataCursor& Driving = *Query.DrivingTable->Cursor;
    Driving.SwitchToIndexNo(Query.LiveIndexNo);
    TInstalledConditions Installed;
    if (Query.HasCondition) DistributeCondition(Context, 2, Installed);
    Query.RowCount = Driving.GetRecordCount();
    Query.Executed = 1;
    Cursor = &Driving;
    return;
  }
  {
    TSourceReadLocks Locks(Query);
    // The preparation made the result table new, and so does a renewal; only
    // a fill that failed part way left rows in it.
    if (Query.Executed) {
      RenewResultTable(Query);
    } else if (Query.FillStarted) {
      Query.ResultCursor->DropFilter(nullptr);
      Query.ResultCursor->EmptyTable();
    }
    Query.FillStarted = 1;
    Query.ResultBytes = 0;
    TInstalledConditions Installed;
    if (Query.HasCondition) DistributeCondition(Context, 1, Installed);
    if (Query.HasJoins && !Query.NoJoinOptimize && JoinOrderCanImprove(Query)) {
      OptimizeJoinOrder(Query);
    }
    if (Query.HasCondition) DistributeCondition(Context, 2, Installed);
    if (Query.HasGroupBy && Query.AggregateOnly) {
      FillAggregateRow(Context);
    } else {
      FillResult(Context);
      SortResult(Context);
    }
    // The fill may have moved a large result from memory to disk.
    TDataCursor& Result = *Query.ResultCursor;
    Result.MoveToBOF();
    Result.RefreshIfChanged();
    Query.RowCount = Result.GetRecordCount();
  }
  Query.Executed = 1;
  Cursor = Query.ResultCursor;
}

}  // namespace norvik
