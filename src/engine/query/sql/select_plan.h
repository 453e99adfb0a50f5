#pragma once

// The pieces a SELECT is prepared and run with: the reader and resolver that
// bind column references to the source tables' record buffers, the join tree
// and condition placement (select_conditions.cpp), the nested-loop row walk
// (select_joins.cpp) and the result table (select_result.cpp). UPDATE and
// DELETE use the same sources, conditions and row walk on their one table.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/query/sql/statement_model.h"
#include "engine/storage/expr/expression_eval.h"
#include "engine/storage/expr/expression_typing.h"
#include "engine/storage/language_settings.h"

namespace norvik {

// The operator of a comparison whose operands were exchanged.
inline std::uint8_t MirroredOperator(std::uint8_t Operator) {
  switch (Operator) {
    case kOpGreater:
      return kOpLess;
    case kOpLess:
      return kOpGreater;
    case kOpGreaterEqual:
      return kOpLessEqual;
    case kOpLessEqual:
      return kOpGreaterEqual;
    default:
      return Operator;
  }
}

// Reads a column reference from the record buffer of the source table it is
// bound to.
class TSourceTableReader : public TColumnReader {
 public:
  void ReadColumn(const std::uint8_t* Record, TExpToken& Value) override;
};

// Binds column references to the statement's source tables.
class TSourceColumnResolver : public TColumnResolver {
 public:
  explicit TSourceColumnResolver(const TDataQuery& Query) : query_(Query) {}
  bool ResolveColumn(TExpToken& Node) override;
  int SubSelectColumnCount(const TExpToken& Node) override;
  bool ResolveSubSelect(TExpToken& Node) override;

 private:
  const TDataQuery& query_;
};

// Answers IN (SELECT ...) from the nested query's result: its first
// column's values are read once per execution and compared with the
// evaluator's own equality.
class TSubSelectValues : public TSubSelectMatcher {
 public:
  explicit TSubSelectValues(const TEvaluationContext& Evaluation) : evaluation_(Evaluation) {}
  ~TSubSelectValues() override;
  TSubSelectValues(const TSubSelectValues&) = delete;
  TSubSelectValues& operator=(const TSubSelectValues&) = delete;
  bool SubSelectContains(const TExpToken& Operand, const TExpToken& Value) override;

 private:
  const TEvaluationContext& evaluation_;
  std::map<const void*, std::vector<TExpToken*>> values_;  // by nested query; tokens owned
};

// A condition made only of comparisons of a number column with a number
// constant, joined by AND, tested straight from the source tables' record
// buffers by the evaluator's rules for them (a null column equals nothing
// and differs from every value; a float on either side compares as floats,
// integers as integers), without a token per operand and row. Other
// conditions do not compile and are left to the evaluator.
class TCompiledTest {
 public:
  // False (and nothing to test) when Condition has any other part.
  bool Compile(const TExpToken* Condition);
  bool Compiled() const { return compiled_; }
  bool Holds() const;
  // A test of one term takes Constant as its constant (a join's outer value
  // for the next row), as compiling the condition with it would; false
  // (and the test as it was) when it has to be compiled instead.
  bool SetConstant(const TExpToken& Constant);

 private:
  struct TTerm {
    const TSourceTable* Table = nullptr;
    std::uint16_t FieldNo = 0;
    std::uint8_t FieldType = 0;
    std::uint8_t Operator = 0;
    bool AsFloat = false;  // either side a float
    std::int64_t Integer = 0;
    double Float = 0;
  };
  bool AddTerm(const TExpToken& Node);
  static bool PlainConstant(const TExpToken& Constant);
  static void TakeConstant(TTerm& Term, const TExpToken& Constant);
  std::vector<TTerm> terms_;
  bool compiled_ = false;
};

// A join whose target is read through an index range on its join column:
// per outer row the range holds the records whose key equals the outer
// value, so the inner loop reads only those (the bound condition is still
// tested on each of them).
struct TJoinRange {
  bool Usable = false;
  bool Text = false;              // a string column: tested as the join filter would
  // The index is unique on the join column alone: a non-null outer value
  // finds its one record by key, without a range (Single for this row).
  bool Unique = false;
  bool Single = false;
  // Without a filter on the target, a non-null outer value of an exact key
  // type finds its first record by a key search and the walk steps on
  // through the index until a key differs (Seek for this row): no range is
  // set, whose bounds would be counted through the tree for every outer row.
  bool Seek = false;
  bool RangeSet = false;          // a range is set on the target's cursor
  std::int8_t ByIndex = -1;       // read through the index, not kept (-1 undecided)
  std::uint8_t IndexNo = 0;       // the target's index led by the join column
  std::uint8_t FormerIndexNo = 0; // the index the target's cursor stood on
  std::uint16_t FieldNo = 0;      // the join column of the target
  std::vector<std::uint8_t> Key;  // a target record holding the key value
  TTokenHolder Check;             // the condition for the current outer row
  TCompiledTest CompiledCheck;    // Check without the evaluator, when it compiles
  // The last key search of a Single row: its key, the record it gave (none
  // when Found is false) and the target table's change counts after it. A
  // sibling join that moves on re-opens this one with the same outer value;
  // while the statement holds the table's read lock and the counts stand,
  // the search would find the same record, so it is not made again.
  struct TLastSingle {
    bool Valid = false;
    bool Found = false;
    std::vector<std::uint8_t> Key;
    std::vector<std::uint8_t> Record;
    std::int32_t DataChanges = 0;
    std::int32_t IndexChanges = 0;
    std::int32_t Records = 0;
  } LastSingle;
};

// The records of a join's target that pass its own filters, read once per
// execution and kept in the order the cursor gave them: every outer row then
// walks these instead of setting a filter on the target and evaluating it
// over all its records. An equality of a target column with the outer side
// in the join condition's AND chain (numbers, dates or times) sorts them
// into buckets by value, so an outer row takes only the bucket of its value;
// each record taken is still tested with the join condition bound to the
// outer row, as the filter would test it. Kept while the statement holds the
// target's read lock (or no other process can write it) and its change
// counts stand; otherwise a row reads the cursor directly. Where no outer
// join leads to the target, the residual's tests on the target alone leave
// out the records no joined row could keep.
struct TJoinRows {
  bool Decided = false;
  bool Usable = false;        // the target may be kept
  bool Built = false;
  bool Active = false;        // the current outer row reads these records
  bool Direct = false;        // ... through the cursor: the kept ones may be stale
  std::size_t RecordSize = 0;
  std::size_t Count = 0;
  std::vector<std::uint8_t> Records;  // Count records of RecordSize bytes
  std::int32_t DataChanges = 0;
  std::int32_t IndexChanges = 0;
  std::int32_t TableRecords = 0;
  // The hashed equality: the outer expression and the target column.
  const TExpToken* KeyOuter = nullptr;
  const TExpToken* KeyColumn = nullptr;
  bool KeyDateTime = false;   // compared as whole numbers (date or time), else as floats
  bool KeyIsCondition = false;  // the equality is the whole join condition
  TTokenHolder KeyValue;      // the outer value of the current row
  bool Hashed = false;        // Buckets hold every kept record
  std::unordered_map<double, std::vector<std::uint32_t>> Buckets;
  std::vector<std::uint32_t> NullRecords;
  // The records the current outer row walks: every kept one (Candidates
  // null) or a bucket; Next is the place of the next one.
  const std::vector<std::uint32_t>* Candidates = nullptr;
  bool All = false;
  std::size_t Next = 0;
  // The join condition for the current outer row, evaluated as the
  // target's filter would evaluate it.
  TEvaluationContext Evaluation;
  TTokenHolder Check;
  TCompiledTest CompiledCheck;
  // The joined rows' residual tests on the target alone, when no outer
  // join leads to it: records failing them are not kept.
  TTokenHolder Pretest;
  TCompiledTest CompiledPretest;
};

// What every step of one SELECT reads its values with.
struct TSelectContext {
  explicit TSelectContext(TDataQuery& Query);
  // Cursors read through a join range go back to their own index.
  ~TSelectContext();
  TSelectContext(const TSelectContext&) = delete;
  TSelectContext& operator=(const TSelectContext&) = delete;
  TDataQuery& Query;
  // The statement's settings for the query's language (it keeps them for its
  // life): a copy would copy every month and day name for each context.
  const TLanguageSettings& Settings;
  TSourceTableReader Reader;
  TSourceColumnResolver Resolver;
  TEvaluationContext Evaluation;
  TSubSelectValues SubSelects{Evaluation};
  // The filter each join keeps on its target's cursor during this execution.
  std::map<const TTableJoin*, TFilter*> JoinFilters;
  // The joins read through an index range, by target table (each table is
  // the target of one join at most); decided at a join's first use.
  std::map<const TSourceTable*, TJoinRange> JoinRanges;
  // The join targets read from their kept records, by target table.
  std::map<const TSourceTable*, TJoinRows> JoinRows;
  // How many joins deep the walk of the joined rows stands now.
  int JoinDepth = 0;
  // The residuals as they are tested: working copies made once per
  // execution the way the table filters are made, so that a condition
  // means the same (NAME = 'Ba*' a prefix match) whether a cursor's filter
  // or the joined row tests it.
  bool ResidualTestsBuilt = false;
  TTokenHolder JoinResidualTest;
  TTokenHolder RowResidualTest;
  TCompiledTest CompiledJoinResidual;
  TCompiledTest CompiledRowResidual;
  // Scratch space for one column value.
  std::vector<std::uint8_t> Value;
  // Resolves Node in place for Context ("WHERE or JOIN clause", ...).
  void Resolve(TExpToken* Node, const char* ContextText, bool Boolean);
  // A residual or join condition holds for the current joined row.
  bool Holds(const TExpToken* Condition);
};

// Visits every node of a tree, through the operands and the links of
// operand lists, with a list of pending nodes instead of recursion: an IN
// list may hold hundreds of thousands of values, a chain of AND or OR as
// many terms. Stops at the first node for which Visit answers false.
template <typename TNode, typename TVisit>
bool VisitEveryNode(TNode* Root, const TVisit& Visit) {
  std::vector<TNode*> Pending;
  if (Root != nullptr) Pending.push_back(Root);
  while (!Pending.empty()) {
    TNode* Node = Pending.back();
    Pending.pop_back();
    if (!Visit(*Node)) return false;
    for (TNode* Link : {Node->Next, Node->Third, Node->Right, Node->Left}) {
      if (Link != nullptr) Pending.push_back(Link);
    }
  }
  return true;
}

// --- Sources (select_joins.cpp) ---
void OpenSourceTables(TDataQuery& Query);
void AllocateRecordBuffers(TDataQuery& Query);
void RefreshSourceTables(TDataQuery& Query);
void DropSourceFilters(TDataQuery& Query);

// --- Join tree and conditions (select_conditions.cpp) ---
void ChainSourceTables(TDataQuery& Query);
void ExtractJoinConditions(TDataQuery& Query);
void SortByJoinLevel(TDataQuery& Query);
void RemoveSurplusJoins(TDataQuery& Query);
// Lays the joins out again when they do not form one tree from the driving
// table (only inner joins are laid out anew; 11949 otherwise).
void KeepJoinTree(TDataQuery& Query);
// Index-answered single-table conditions installed by pass 1, so that pass
// 2 leaves them alone.
using TInstalledConditions = std::set<const TExpToken*>;
void DistributeCondition(TSelectContext& Context, int Pass, TInstalledConditions& Installed);
bool JoinOrderCanImprove(TDataQuery& Query);
void OptimizeJoinOrder(TDataQuery& Query);

// --- Row walk (select_joins.cpp) ---
bool FirstJoinedRow(TSelectContext& Context);
bool NextJoinedRow(TSelectContext& Context);
// Every residual that is set holds for the current joined row.
bool ResidualsHold(TSelectContext& Context);

// --- Result (select_result.cpp) ---
// Binds the result columns (with * expanded), names and types them.
void ResolveResultFields(TSelectContext& Context);
// The result table in the private directory, created and opened.
void CreateResultTable(TDataQuery& Query);
// A new, empty result table in place of the one an earlier run filled.
void RenewResultTable(TDataQuery& Query);
// The result is a temporary table held in memory.
bool ResultHeldInMemory(const TDataQuery& Query);
// Moves a temporary result held in memory to a temporary table in the
// private directory: the same columns and records in the same order, each
// BLOB copied; the cursor is a new one. On failure the result stays as it was.
void SpillResultTable(TDataQuery& Query);
// The result holds more than the session's ResultMemoryLimit bytes in memory.
bool ResultOverMemoryLimit(const TDataQuery& Query);
// Spills the result when it holds more than the session's ResultMemoryLimit
// bytes in memory; called before a row is built for it.
void KeepResultWithinMemoryLimit(TDataQuery& Query);
// Appends Row to the result table (not following it) and counts its bytes.
void AppendResultRow(TDataQuery& Query, std::uint8_t* Row, bool DeferLiveKey);
// Calls OnRow for every joined row for which the residuals hold, reporting
// progress per driving record; OnRow returning false ends the walk.
void ForEachQualifyingRow(TSelectContext& Context, const std::function<bool()>& OnRow);
// One result row per qualifying joined row.
void FillResult(TSelectContext& Context);
// Writes the result columns of the current joined row into Row (an
// aggregate column gets this row's share of its aggregate).
void BuildResultRow(TSelectContext& Context, std::uint8_t* Row);

// --- Grouping, aggregates, DISTINCT and ORDER BY (select_grouping.cpp) ---
// Folds the rows of each group as they come, in a bounded number of partial
// groups, so that the grouping sort merges a few partial rows per group
// instead of every joined row. A full set of partials is written out, in
// the order the partials began; a group's later rows start a new partial,
// which the sort folds after the earlier one, as it would the rows.
class TPartialGroups {
 public:
  explicit TPartialGroups(TDataQuery& Query);
  // Grouping without BLOB columns folds rows here; otherwise every row is
  // written as it is.
  bool Enabled() const { return enabled_; }
  void Add(const std::uint8_t* Row);
  // Writes every partial group into the result table.
  void Flush();

 private:
  static constexpr std::size_t kMaxPartials = 4096;
  TDataQuery& query_;
  bool enabled_ = false;
  std::unordered_map<std::string, std::size_t> places_;  // group key -> index in rows_
  std::vector<std::vector<std::uint8_t>> rows_;
  std::string key_;
};

// After the result columns: aggregate-only and fast-count queries, HAVING,
// ORDER BY, GROUP BY and DISTINCT resolved against the result columns.
void ResolveGrouping(TSelectContext& Context);
// Typed HAVING tree bound to the result columns (after the result table
// exists, each execution anew).
void ResolveHaving(TSelectContext& Context);
// An aggregate column's share of one joined row, written into Row.
void PutAggregateShare(TSelectContext& Context, const TResultField& Field, std::uint8_t* Row);
// The one row of an aggregate-only query.
void FillAggregateRow(TSelectContext& Context);
// Groups, removes duplicates and orders the filled result table.
void SortResult(TSelectContext& Context);
// The tree holds an IN (SELECT ...) operand.
bool HasSubSelect(const TExpToken* Node);

}  // namespace norvik
