// The join tree of a SELECT and where each part of its condition goes: join
// conditions onto the edges of the tree, conditions over several tables into
// the joined-row residual, single-table conditions onto their table's cursor
// as filters (index-answered ones first) or into the row residual.

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "engine/query/sql/select_plan.h"
#include "engine/storage/data_cursor.h"
#include "platform/core/conversions.h"

namespace norvik {

namespace {

bool IsComparison(const TExpToken* Node) {
  return Node->Kind == kTokenBinary && Node->Operator >= kOpEqual &&
         Node->Operator <= kOpLessEqual;
}
bool IsAndOr(const TExpToken* Node) {
  return Node->Kind == kTokenBinary && (Node->Operator == kOpAnd || Node->Operator == kOpOr);
}
bool IsNot(const TExpToken* Node) { return Node->Kind == kTokenUnary && Node->Operator == kOpNot; }

void TurnRound(TExpToken* Node) {
  std::swap(Node->Left, Node->Right);
  Node->Operator = MirroredOperator(Node->Operator);
}

// An OR, or a NOT over something that is not one.
bool IsDisjunction(const TExpToken* Node) {
  if (Node->Kind == kTokenBinary && Node->Operator == kOpOr) return true;
  return IsNot(Node) && !IsDisjunction(Node->Left);
}

TExpToken* NewBoolean(std::uint8_t Operator, TExpToken* Left, TExpToken* Right) {
  TExpToken* Node = AcquireToken();
  Node->Kind = kTokenBinary;
  Node->Operator = Operator;
  Node->Text = Operator == kOpOr ? "OR" : "AND";
  Node->Left = Left;
  Node->Right = Right;
  Left->Parent = Node;
  Right->Parent = Node;
  return Node;
}

// Joins Tree into Holder under a new node with the operator of Tree's former
// parent (AND or OR), or AND.
void AddTo(TTokenHolder& Holder, TExpToken* Tree, std::uint8_t Operator) {
  if (Holder.get() == nullptr) {
    Holder.reset(Tree);
    Tree->Parent = nullptr;
    return;
  }
  Holder.reset(NewBoolean(Operator == kOpOr ? kOpOr : kOpAnd, Holder.release(), Tree));
}

bool HasActiveJoinTo(const TSourceTable* From, const TSourceTable* To) {
  return std::any_of(From->Joins.begin(), From->Joins.end(), [&](const auto& Join) {
    return Join->Target == To && Join->JoinKind != kJoinCross;
  });
}

bool IsActiveTarget(const TDataQuery& Query, const TSourceTable* Table) {
  return std::any_of(Query.SourceTables.begin(), Query.SourceTables.end(),
                     [&](const auto& Source) { return HasActiveJoinTo(Source.get(), Table); });
}

void AddJoinCondition(TTableJoin& Join, std::uint8_t Kind, TExpToken* Condition) {
  if (Condition == nullptr) return;
  if (Join.JoinKind != kJoinCross) {
    const TExpToken* Parent = Condition->Parent;
    const std::uint8_t Operator = Parent != nullptr && IsAndOr(Parent) ? Parent->Operator : kOpAnd;
    Join.Condition.reset(NewBoolean(Operator, Join.Condition.release(), Condition));
    return;
  }
  Join.JoinKind = Kind;
  Join.Condition.reset(Condition);
}

void AddJoin(TSourceTable& Source, std::uint8_t Kind, TExpToken* Condition, TSourceTable* Target) {
  for (auto& Join : Source.Joins) {
    if (Join->Target == Target && (Join->JoinKind == kJoinCross || Join->JoinKind == Kind)) {
      AddJoinCondition(*Join, Kind, Condition);
      return;
    }
  }
  Source.Joins.push_back(std::make_unique<TTableJoin>(&Source, Target, Condition, Kind));
}

// What the placement of a condition asks of each of its nodes, worked out
// once per node, bottom-up, without recursion: the tables it reads, whether
// it holds a join condition, whether it belongs to an outer join's ON
// clause. Asked afresh at every AND or OR, each would walk the chain below
// it again, so that a chain of n terms took n * n steps. The placement
// changes the tree only below nodes it has asked about already.
class TNodeFacts {
 public:
  explicit TNodeFacts(const TDataQuery& Query) : query_(Query) {
    listed_.reserve(kListedNodes + 1);
    pending_.reserve(kListedNodes);
  }

  const TExpressionTables& Tables(TExpToken* Node) { return Of(Node).Tables; }
  // A comparison between columns of several tables, or AND, OR and NOT over one.
  bool JoinCondition(TExpToken* Node) { return Node != nullptr && Of(Node).Join; }
  bool InOuterJoinCondition(TExpToken* Node) { return Node != nullptr && Of(Node).Outer; }

 private:
  struct TFacts {
    TExpressionTables Tables;
    bool Join = false;
    bool Outer = false;
  };

  const TFacts& Of(TExpToken* Root);
  TFacts Compute(TExpToken* Node) const;
  const TFacts& Known(const TExpToken* Node) const {
    static const TFacts kNone;
    if (Node == nullptr) return kNone;
    const TFacts* Found = Find(Node);
    if (Found == nullptr) throw std::logic_error("Condition node without its facts");
    return *Found;
  }
  // The facts of Node when worked out already, else null.
  const TFacts* Find(const TExpToken* Node) const;
  void Add(const TExpToken* Node, TFacts Facts);

  // Most conditions are a few nodes, placed once per execution: they are
  // found in a short list; past kListedNodes a hash index takes over. The
  // facts themselves stay where they were stored, since callers keep
  // references to them while more are added.
  static constexpr std::size_t kListedNodes = 32;
  const TDataQuery& query_;
  std::deque<TFacts> store_;
  std::vector<std::pair<const TExpToken*, const TFacts*>> listed_;
  std::unordered_map<const TExpToken*, const TFacts*> index_;
  // The walk's pending nodes, kept between calls.
  std::vector<std::pair<TExpToken*, bool>> pending_;
};

const TNodeFacts::TFacts* TNodeFacts::Find(const TExpToken* Node) const {
  if (listed_.size() <= kListedNodes) {
    for (const auto& [Listed, Facts] : listed_) {
      if (Listed == Node) return Facts;
    }
    return nullptr;
  }
  const auto Found = index_.find(Node);
  return Found != index_.end() ? Found->second : nullptr;
}

void TNodeFacts::Add(const TExpToken* Node, TFacts Facts) {
  const TFacts* Stored = &store_.emplace_back(std::move(Facts));
  listed_.emplace_back(Node, Stored);
  if (listed_.size() == kListedNodes + 1) {
    index_.reserve(2 * listed_.size());
    for (const auto& [Listed, Known] : listed_) index_.emplace(Listed, Known);
  } else if (listed_.size() > kListedNodes + 1) {
    index_.emplace(Node, Stored);
  }
}

const TNodeFacts::TFacts& TNodeFacts::Of(TExpToken* Root) {
  if (const TFacts* Found = Find(Root)) return *Found;
  // Operands before the node that reads them.
  std::vector<std::pair<TExpToken*, bool>>& Pending = pending_;
  Pending.clear();
  Pending.emplace_back(Root, false);
  while (!Pending.empty()) {
    auto& [Node, Expanded] = Pending.back();
    if (Find(Node) != nullptr) {
      Pending.pop_back();
    } else if (!Expanded) {
      Expanded = true;
      TExpToken* const Current = Node;
      for (TExpToken* Operand : {Current->Right, Current->Left}) {
        if (Operand != nullptr && Find(Operand) == nullptr) Pending.emplace_back(Operand, false);
      }
    } else {
      TExpToken* const Current = Node;
      Pending.pop_back();
      Add(Current, Compute(Current));
    }
  }
  return Known(Root);
}

// As TDataQuery::ExpressionTable, TDataQuery::IsJoinCondition and the
// outer-join test read a node, from its operands' facts.
TNodeFacts::TFacts TNodeFacts::Compute(TExpToken* Node) const {
  const TFacts& Left = Known(Node->Left);
  const TFacts& Right = Known(Node->Right);
  TFacts Facts;
  switch (Node->Kind) {
    case kTokenBinary:
      Facts.Tables = CombineTables(Left.Tables, Right.Tables);
      break;
    case kTokenOperatorChain:
      Facts.Tables = CombineTables(Left.Tables, query_.ChainTermTables(*Node));
      break;
    case kTokenUnary:
    case kTokenFunction:
    case kTokenPredicate:
      Facts.Tables = Left.Tables;
      break;
    default:
      Facts.Tables = query_.ExpressionTable(Node);
      break;
  }
  if (IsNot(Node)) {
    Facts.Join = Left.Join;
  } else if (IsAndOr(Node)) {
    Facts.Join = Left.Join || Right.Join;
  } else {
    Facts.Join = IsColumnComparison(Node) && Facts.Tables.Multiple;
  }
  if (Node->InJoinCondition) {
    Facts.Outer = IsComparison(Node)
                      ? Node->JoinKind == kJoinLeftOuter || Node->JoinKind == kJoinRightOuter
                      : Left.Outer || Right.Outer;
  }
  return Facts;
}

// What became of a node of the condition.
enum class TPlace { Stay, Taken, Residual };

class TJoinExtractor {
 public:
  explicit TJoinExtractor(TDataQuery& Query) : query_(Query), facts_(Query) {}

  void Run() {
    TExpToken* Root = query_.Condition.release();
    TPlace Place = TPlace::Stay;
    try {
      Place = Walk(Root);
    } catch (...) {
      query_.Condition.reset(Root);  // what was not taken out yet
      throw;
    }
    if (Place == TPlace::Residual) {
      query_.HasJoinResidual = 1;
      AddTo(query_.JoinResidual, Root, kOpAnd);
      Root = nullptr;
    }
    query_.Condition.reset(Root);
    if (Root == nullptr) query_.HasCondition = 0;
  }

 private:
  // One node on the way down: the link that holds it, and for an AND or OR
  // which side is being walked.
  struct TStep {
    TExpToken** Link;
    TExpToken* Parent;
    int Nots;
    bool Entered = false;
    int Side = 0;  // 0 left, 1 right, 2 both done
    bool ResidualBelow = false;
  };

  // The condition walked from the top, with a list of steps instead of
  // recursion: a chain of AND or OR may have tens of thousands of terms.
  TPlace Walk(TExpToken*& Root);
  // A node met on the way down: its place when it is settled at once.
  std::optional<TPlace> Enter(TStep& Step);
  // Back at a node from one of its operands, whose place is Below.
  std::optional<TPlace> Resume(TStep& Step, TPlace Below);
  // An AND or OR whose sides have been walked.
  TPlace Settle(TStep& Step);
  TPlace Comparison(TExpToken* Node);

  TDataQuery& query_;
  TNodeFacts facts_;
};

TPlace TJoinExtractor::Comparison(TExpToken* Node) {
  const bool LeftColumn = ExpressionUsesField(Node->Left);
  const bool RightColumn = ExpressionUsesField(Node->Right);
  if (!(LeftColumn && RightColumn) || query_.SourceTables.size() == 1) {
    if (!LeftColumn && RightColumn) TurnRound(Node);
    return TPlace::Stay;
  }
  const TExpressionTables Left = query_.ExpressionTable(Node->Left);
  const TExpressionTables Right = query_.ExpressionTable(Node->Right);
  if (Left.Multiple || Right.Multiple) {
    RaiseSqlError(
        "The join condition cannot contain multiple table correlation names in either the left "
        "or right operand in WHERE or JOIN clause");
  }
  if (Left.None() || Right.None() || SameText(Left.Correlation, Right.Correlation)) {
    return TPlace::Stay;
  }
  TSourceTable* Q = query_.FindSourceTable(Left.Correlation);
  TSourceTable* R = query_.FindSourceTable(Right.Correlation);
  if (Q == nullptr || R == nullptr) {
    RaiseSqlError(
        "Internal join error attempting to validate table correlation names involved in join");
  }
  std::uint8_t Kind = Node->JoinKind;
  if (Kind == kJoinCross) Kind = kJoinInner;
  if (Kind == kJoinRightOuter) Kind = kJoinLeftOuter;
  bool Turn = false;
  if (HasActiveJoinTo(Q, R)) {
    R->JoinLevel = std::max<std::uint16_t>(R->JoinLevel, Q->JoinLevel + 1);
  } else if (HasActiveJoinTo(R, Q)) {
    Q->JoinLevel = std::max<std::uint16_t>(Q->JoinLevel, R->JoinLevel + 1);
    Turn = true;
  } else if (R->JoinLevel < Q->JoinLevel) {
    if (Kind == kJoinInner && IsActiveTarget(query_, Q)) {
      R->JoinLevel = Q->JoinLevel + 1;
    } else {
      Turn = true;
    }
  } else if (IsActiveTarget(query_, R) && Kind == kJoinInner && !IsActiveTarget(query_, Q)) {
    Q->JoinLevel = R->JoinLevel + 1;
    Turn = true;
  }
  if (Turn) {
    TurnRound(Node);
    std::swap(Q, R);
  }
  AddJoin(*Q, Kind, Node, R);
  return TPlace::Taken;
}

TPlace TJoinExtractor::Walk(TExpToken*& Root) {
  std::vector<TStep> Steps = {{&Root, nullptr, 0}};
  TPlace Below = TPlace::Stay;
  for (;;) {
    TStep& Step = Steps.back();
    const std::optional<TPlace> Place = Step.Entered ? Resume(Step, Below) : Enter(Step);
    if (!Place) {
      // Down into the operand the step names next.
      TExpToken* Node = *Step.Link;
      TExpToken** Operand = Step.Side == 0 ? &Node->Left : &Node->Right;
      const int Nots = Step.Nots + (IsNot(Node) ? 1 : 0);
      Steps.push_back({Operand, Node, Nots});
      continue;
    }
    Steps.pop_back();
    if (Steps.empty()) return *Place;
    Below = *Place;
  }
}

std::optional<TPlace> TJoinExtractor::Enter(TStep& Step) {
  Step.Entered = true;
  TExpToken* Node = *Step.Link;
  Node->Parent = Step.Parent;
  if (IsComparison(Node)) {
    const TPlace Place = Comparison(Node);
    if (Place == TPlace::Taken) *Step.Link = nullptr;
    return Place;
  }
  const bool Multiple = facts_.Tables(Node).Multiple;
  if (IsAndOr(Node)) {
    if (!(facts_.InOuterJoinCondition(Node) || !Multiple || !IsDisjunction(Node))) {
      return Multiple ? TPlace::Residual : TPlace::Stay;
    }
    Step.Side = Node->Left != nullptr ? 0 : Node->Right != nullptr ? 1 : 2;
    if (Step.Side == 2) return Settle(Step);
    return std::nullopt;
  }
  if (IsNot(Node)) {
    if (!(Step.Nots > 0 || facts_.InOuterJoinCondition(Node) || !Multiple || !IsDisjunction(Node))) {
      return Multiple ? TPlace::Residual : TPlace::Stay;
    }
    Step.Side = 0;
    return std::nullopt;
  }
  if (Node->Kind == kTokenPredicate && Multiple) return TPlace::Residual;
  return TPlace::Stay;
}

std::optional<TPlace> TJoinExtractor::Resume(TStep& Step, TPlace Below) {
  TExpToken* Node = *Step.Link;
  if (IsNot(Node)) {
    if (Node->Left == nullptr) {
      ReleaseToken(Node);
      *Step.Link = nullptr;
      return TPlace::Taken;
    }
    return Below == TPlace::Residual ? TPlace::Residual : TPlace::Stay;
  }
  TExpToken** Side = Step.Side == 0 ? &Node->Left : &Node->Right;
  if (Below == TPlace::Residual) {
    if (Step.Nots > 0) {
      Step.ResidualBelow = true;  // under a NOT the negation must stay with it
    } else {
      query_.HasJoinResidual = 1;
      TExpToken* Moved = *Side;
      *Side = nullptr;
      AddTo(query_.JoinResidual, Moved, Node->Operator);
    }
  }
  Step.Side = Step.Side == 0 && Node->Right != nullptr ? 1 : 2;
  if (Step.Side == 2) return Settle(Step);
  return std::nullopt;
}

TPlace TJoinExtractor::Settle(TStep& Step) {
  TExpToken* Node = *Step.Link;
  if (Node->Left == nullptr && Node->Right == nullptr) {
    ReleaseToken(Node);
    *Step.Link = nullptr;
    return TPlace::Taken;
  }
  if (Node->Left == nullptr || Node->Right == nullptr) {
    TExpToken* Other = Node->Left != nullptr ? Node->Left : Node->Right;
    Other->Parent = Step.Parent;
    Node->Left = Node->Right = nullptr;
    ReleaseToken(Node);
    *Step.Link = Other;
    return TPlace::Stay;
  }
  return Step.ResidualBelow ? TPlace::Residual : TPlace::Stay;
}

// --- Distribution ---

class TConditionDistributor {
 public:
  TConditionDistributor(TSelectContext& Context, int Pass, TInstalledConditions& Installed)
      : context_(Context), query_(Context.Query), pass_(Pass), installed_(Installed), facts_(Context.Query) {}

  // The condition from the top, with a list of pending nodes instead of
  // recursion: a chain of AND or OR may have tens of thousands of terms.
  void Walk(TExpToken* Root);
  void PushWhole(TExpToken* Node) { Push(Node, *query_.DrivingTable); }

 private:
  TSourceTable& TableOf(const std::string& Correlation) const;
  void Push(TExpToken* Tree, TSourceTable& Table);
  bool IsOuterTarget(const TSourceTable& Table) const;
  bool IsInnerTarget(const TSourceTable& Table) const;
  void AddRowResidual(const TExpToken* Tree);

  TSelectContext& context_;
  TDataQuery& query_;
  int pass_;
  TInstalledConditions& installed_;
  TNodeFacts facts_;
};

TSourceTable& TConditionDistributor::TableOf(const std::string& Correlation) const {
  if (Correlation.empty()) return *query_.DrivingTable;
  TSourceTable* Table = query_.FindSourceTable(Correlation);
  if (Table == nullptr) {
    RaiseSqlError("Table correlation name '" + Correlation + "'" +
                  " referenced in WHERE clause is not defined in the FROM clause");
  }
  return *Table;
}

void TConditionDistributor::Walk(TExpToken* Root) {
  std::vector<TExpToken*> Pending;
  if (Root != nullptr) Pending.push_back(Root);
  // Each node's left side before its right side, as they stand.
  const auto WalkBoth = [&](TExpToken* Node) {
    if (Node->Right != nullptr) Pending.push_back(Node->Right);
    if (Node->Left != nullptr) Pending.push_back(Node->Left);
  };
  while (!Pending.empty()) {
    TExpToken* Node = Pending.back();
    Pending.pop_back();
    const TExpressionTables& Tables = facts_.Tables(Node);
    if (Node->Kind == kTokenPredicate) {
      if (Tables.Multiple) RaiseSqlError("Internal table filter error");
      Push(Node, TableOf(Tables.Correlation));
    } else if (IsNot(Node)) {
      if (!Tables.Multiple && !facts_.JoinCondition(Node->Left)) {
        Push(Node, TableOf(Tables.Correlation));
      } else if (Node->Left != nullptr) {
        Pending.push_back(Node->Left);
      }
    } else if (IsAndOr(Node)) {
      if (!Tables.Multiple && !facts_.JoinCondition(Node)) {
        Push(Node, TableOf(Tables.Correlation));
      } else {
        WalkBoth(Node);
      }
    } else {
      if (Tables.Multiple) RaiseSqlError("Internal table filter error");
      // A comparison, or a function or constant: to its one table, else to the
      // driving table.
      Push(Node, TableOf(Tables.Correlation));
    }
  }
}

bool TConditionDistributor::IsOuterTarget(const TSourceTable& Table) const {
  for (const auto& Source : query_.SourceTables) {
    for (const auto& Join : Source->Joins) {
      if (Join->Target == &Table && Join->JoinKind == kJoinLeftOuter) return true;
    }
  }
  return false;
}

bool TConditionDistributor::IsInnerTarget(const TSourceTable& Table) const {
  for (const auto& Source : query_.SourceTables) {
    for (const auto& Join : Source->Joins) {
      if (Join->Target == &Table && Join->JoinKind == kJoinInner) return true;
    }
  }
  return false;
}

void TConditionDistributor::AddRowResidual(const TExpToken* Tree) {
  query_.HasRowResidual = 1;
  AddTo(query_.RowResidual, CopyExpression(Tree), kOpAnd);
}

void TConditionDistributor::Push(TExpToken* Tree, TSourceTable& Table) {
  if (installed_.count(Tree) != 0) return;
  // IN (SELECT ...) is answered by the statement, never by a cursor's filter.
  if (HasSubSelect(Tree)) {
    if (pass_ == 2) {
      AddRowResidual(Tree);
      installed_.insert(Tree);
    }
    return;
  }
  TTokenHolder Filter(BuildFilterTree(Tree, context_.Evaluation, false, false));
  TDataCursor& Cursor = *Table.Cursor;
  const auto Install = [&](bool MayUseComplement) {
    TAddFilterOptions Options;
    Options.Flags.MayUseComplement = MayUseComplement;
    Options.Flags.OwnsTree = true;
    // The cursor owns the tree from here on, also when adding fails.
    Options.Tree = Filter.release();
    TFilter* Added = Cursor.AddFilter(Options);
    Cursor.ActivateFilter(Added);
    installed_.insert(Tree);
  };
  if (query_.IsLive || query_.FastCount || Tree->InJoinCondition) {
    // An ON condition filters its table like a WHERE one, before the join.
    Install(false);
    return;
  }
  const std::uint8_t Level = Cursor.GetConditionOptimization(0, Filter.get(), false);
  if (pass_ == 1 && Level == 0) return;
  if (pass_ == 2 && Level == 0 && (query_.SourceTables.size() == 1 || IsInnerTarget(Table))) {
    AddRowResidual(Tree);
    installed_.insert(Tree);
    return;
  }
  if (IsOuterTarget(Table)) {
    AddRowResidual(Tree);
    TExpToken* Remaining = Filter.release();
    if (RemoveNullComparisons(Remaining)) {
      installed_.insert(Tree);
      return;
    }
    Filter.reset(Remaining);
  }
  Install(true);
}

TSourceTable* ParentThroughInnerJoin(const TDataQuery& Query, const TSourceTable* Table,
                                     TTableJoin** Edge) {
  for (const auto& Source : Query.SourceTables) {
    for (const auto& Join : Source->Joins) {
      if (Join->Target == Table && Join->JoinKind == kJoinInner) {
        if (Edge != nullptr) *Edge = Join.get();
        return Source.get();
      }
    }
  }
  return nullptr;
}

bool IsLeftOuterTarget(const TDataQuery& Query, const TSourceTable* Table) {
  for (const auto& Source : Query.SourceTables) {
    for (const auto& Join : Source->Joins) {
      if (Join->Target == Table && Join->JoinKind == kJoinLeftOuter) return true;
    }
  }
  return false;
}

// The inner-join target with the fewest filtered records, when it has fewer
// than the driving table.
TSourceTable* BestDriver(TDataQuery& Query) {
  TSourceTable* Best = nullptr;
  std::int32_t BestCount = 0;
  for (const auto& Table : Query.SourceTables) {
    TSourceTable* Parent = ParentThroughInnerJoin(Query, Table.get(), nullptr);
    if (Parent == nullptr || IsLeftOuterTarget(Query, Parent)) continue;
    // Only a table that inner joins lead to from the driving table can take
    // its place; one below a cross product would leave the walk without it.
    const TSourceTable* Root = Parent;
    for (std::size_t Step = 0; Step < Query.SourceTables.size(); ++Step) {
      const TSourceTable* Above = ParentThroughInnerJoin(Query, Root, nullptr);
      if (Above == nullptr) break;
      Root = Above;
    }
    if (Root != Query.DrivingTable) continue;
    const std::int32_t Count = Table->Cursor->GetRecordCount();
    if (Best == nullptr || Count < BestCount) {
      Best = Table.get();
      BestCount = Count;
    }
  }
  if (Best == nullptr || BestCount >= Query.DrivingTable->Cursor->GetRecordCount()) return nullptr;
  return Best;
}

void TurnOperands(TExpToken* Node) {
  if (Node == nullptr) return;
  if (IsNot(Node)) {
    TurnOperands(Node->Left);
  } else if (IsAndOr(Node)) {
    TurnOperands(Node->Left);
    TurnOperands(Node->Right);
  } else if (IsComparison(Node)) {
    TurnRound(Node);
  }
}

std::size_t PlaceOf(const TDataQuery& Query, const TSourceTable* Table) {
  for (std::size_t I = 0; I < Query.SourceTables.size(); ++I) {
    if (Query.SourceTables[I].get() == Table) return I;
  }
  RaiseSqlError("Internal join optimization error");
}

void MakeDriving(TDataQuery& Query, TSourceTable* Candidate) {
  TTableJoin* Edge = nullptr;
  TSourceTable* Parent = ParentThroughInnerJoin(Query, Candidate, &Edge);
  if (Parent == nullptr) return;  // the driving table already
  MakeDriving(Query, Parent);
  auto Found = std::find_if(Parent->Joins.begin(), Parent->Joins.end(),
                            [&](const auto& Join) { return Join.get() == Edge; });
  if (Found == Parent->Joins.end()) RaiseSqlError("Internal join optimization error");
  std::unique_ptr<TTableJoin> Moved = std::move(*Found);
  Parent->Joins.erase(Found);
  const bool ParentHadMore = !Parent->Joins.empty();
  Moved->Source = Candidate;
  Moved->Target = Parent;
  TurnOperands(Moved->Condition.get());
  Candidate->Joins.push_back(std::move(Moved));
  const std::size_t ParentPlace = PlaceOf(Query, Parent);
  const std::size_t CandidatePlace = PlaceOf(Query, Candidate);
  if (ParentHadMore) {
    auto Item = std::move(Query.SourceTables[CandidatePlace]);
    Query.SourceTables.erase(Query.SourceTables.begin() + static_cast<std::ptrdiff_t>(CandidatePlace));
    Query.SourceTables.insert(Query.SourceTables.begin() + static_cast<std::ptrdiff_t>(ParentPlace),
                              std::move(Item));
  } else {
    std::swap(Query.SourceTables[ParentPlace], Query.SourceTables[CandidatePlace]);
  }
}

[[noreturn]] void RaiseMultipleTargets(const TSourceTable& Target) {
  RaiseSqlError("Internal join error - table correlation name \"" + Target.CorrelationName +
                "\" is target of multiple " + "join conditions in WHERE or JOIN clause");
}

// Every table but the driving one is the target of exactly one join, and
// the joins lead from the driving table to every table.
bool IsJoinTree(const TDataQuery& Query) {
  std::map<const TSourceTable*, int> Parents;
  for (const auto& Table : Query.SourceTables) {
    for (const auto& Join : Table->Joins) ++Parents[Join->Target];
  }
  for (const auto& Table : Query.SourceTables) {
    if (Parents[Table.get()] != (Table.get() == Query.DrivingTable ? 0 : 1)) return false;
  }
  std::set<const TSourceTable*> Reached;
  std::vector<const TSourceTable*> Pending = {Query.DrivingTable};
  while (!Pending.empty()) {
    const TSourceTable* Table = Pending.back();
    Pending.pop_back();
    if (!Reached.insert(Table).second) return false;
    for (const auto& Join : Table->Joins) Pending.push_back(Join->Target);
  }
  return Reached.size() == Query.SourceTables.size();
}

}  // namespace

void ChainSourceTables(TDataQuery& Query) {
  for (std::size_t I = 0; I + 1 < Query.SourceTables.size(); ++I) {
    TSourceTable& Table = *Query.SourceTables[I];
    AddJoin(Table, kJoinCross, nullptr, Query.SourceTables[I + 1].get());
  }
}

void ExtractJoinConditions(TDataQuery& Query) {
  if (Query.Condition.get() != nullptr) TJoinExtractor(Query).Run();
  Query.HasJoins = 0;
  for (const auto& Table : Query.SourceTables) {
    for (const auto& Join : Table->Joins) {
      if (Join->JoinKind != kJoinCross) Query.HasJoins = 1;
    }
  }
}

void SortByJoinLevel(TDataQuery& Query) {
  std::stable_sort(Query.SourceTables.begin(), Query.SourceTables.end(),
                   [](const auto& A, const auto& B) { return A->JoinLevel < B->JoinLevel; });
  std::uint16_t Level = 0;
  for (auto& Table : Query.SourceTables) Table->JoinLevel = ++Level;
  Query.DrivingTable = Query.SourceTables.empty() ? nullptr : Query.SourceTables.front().get();
}

void RemoveSurplusJoins(TDataQuery& Query) {
  const auto ActiveTargets = [&](const TSourceTable* Target, const TTableJoin* Except) {
    int Count = 0;
    for (const auto& Table : Query.SourceTables) {
      for (const auto& Join : Table->Joins) {
        if (Join.get() != Except && Join->Target == Target && Join->JoinKind != kJoinCross) ++Count;
      }
    }
    return Count;
  };
  for (const auto& Table : Query.SourceTables) {
    for (std::size_t I = Table->Joins.size(); I-- > 0;) {
      TTableJoin& Join = *Table->Joins[I];
      bool Remove = false;
      if (ActiveTargets(Join.Target, &Join) > 0) {
        if (Join.JoinKind != kJoinCross) RaiseMultipleTargets(*Join.Target);
        Remove = true;
      } else if (Join.JoinKind == kJoinCross && Join.Target->JoinLevel == 1) {
        Remove = true;
      }
      if (Remove) Table->Joins.erase(Table->Joins.begin() + static_cast<std::ptrdiff_t>(I));
    }
  }
}

void KeepJoinTree(TDataQuery& Query) {
  if (Query.SourceTables.empty() || IsJoinTree(Query)) return;
  // Raising a table's level to make it a join's target leaves the joins it
  // is the source of behind, so that the joins can form a loop or leave
  // tables out of the walk. Inner joins can be read either way round: they
  // are laid out again from the driving table, each table reached once, and
  // tables no join reaches are cross products beside the others. The plan
  // is made first, so that a refusal leaves the statement as it was.
  std::vector<TTableJoin*> Edges;
  for (const auto& Table : Query.SourceTables) {
    for (const auto& Join : Table->Joins) {
      if (Join->JoinKind == kJoinLeftOuter) {
        RaiseSqlError("Internal error: the join tree of the statement is not a tree");
      }
      if (Join->JoinKind != kJoinCross) Edges.push_back(Join.get());
    }
  }
  struct TStep {
    TSourceTable* From;  // nullptr for the driving table
    TTableJoin* Edge;    // nullptr for a cross product
    TSourceTable* To;
  };
  std::vector<TStep> Steps;
  std::set<const TSourceTable*> Placed;
  std::set<const TTableJoin*> Used;
  for (const auto& Start : Query.SourceTables) {
    if (Placed.count(Start.get()) != 0) continue;
    Steps.push_back({Steps.empty() ? nullptr : Steps.front().To, nullptr, Start.get()});
    Placed.insert(Start.get());
    for (std::size_t Next = Steps.size() - 1; Next < Steps.size(); ++Next) {
      TSourceTable* From = Steps[Next].To;
      for (TTableJoin* Edge : Edges) {
        if (Used.count(Edge) != 0 || (Edge->Source != From && Edge->Target != From)) continue;
        TSourceTable* To = Edge->Source == From ? Edge->Target : Edge->Source;
        // A second join to a table already placed closes a loop.
        if (Placed.count(To) != 0) RaiseMultipleTargets(*To);
        Used.insert(Edge);
        Placed.insert(To);
        Steps.push_back({From, Edge, To});
      }
    }
  }
  // The joins move to their new sources, turned round where read the other way.
  std::map<const TTableJoin*, std::unique_ptr<TTableJoin>> Owned;
  for (const auto& Table : Query.SourceTables) {
    for (auto& Join : Table->Joins) Owned[Join.get()] = std::move(Join);
    Table->Joins.clear();
  }
  for (const TStep& Step : Steps) {
    if (Step.From == nullptr) continue;
    if (Step.Edge == nullptr) {
      AddJoin(*Step.From, kJoinCross, nullptr, Step.To);
      continue;
    }
    std::unique_ptr<TTableJoin> Join = std::move(Owned[Step.Edge]);
    if (Join->Source != Step.From) {
      Join->Source = Step.From;
      Join->Target = Step.To;
      TurnOperands(Join->Condition.get());
    }
    Step.From->Joins.push_back(std::move(Join));
  }
  TOwnedList<TSourceTable> Order;
  for (const TStep& Step : Steps) {
    for (auto& Table : Query.SourceTables) {
      if (Table.get() == Step.To) Order.push_back(std::move(Table));
    }
  }
  Query.SourceTables = std::move(Order);
  std::uint16_t Level = 0;
  for (auto& Table : Query.SourceTables) Table->JoinLevel = ++Level;
  Query.DrivingTable = Query.SourceTables.front().get();
}

void DistributeCondition(TSelectContext& Context, int Pass, TInstalledConditions& Installed) {
  TConditionDistributor Distributor(Context, Pass, Installed);
  TDataQuery& Query = Context.Query;
  // A live result has one table, whose cursor now shows the result's field
  // list: the condition, bound at preparation, becomes its filter whole.
  if (Query.IsLive) {
    if (Query.Condition.get() != nullptr) Distributor.PushWhole(Query.Condition.get());
    return;
  }
  Distributor.Walk(Query.Condition.get());
}

bool JoinOrderCanImprove(TDataQuery& Query) { return BestDriver(Query) != nullptr; }

void OptimizeJoinOrder(TDataQuery& Query) {
  if (TSourceTable* Candidate = BestDriver(Query)) MakeDriving(Query, Candidate);
  std::uint16_t Level = 0;
  for (auto& Table : Query.SourceTables) Table->JoinLevel = ++Level;
  Query.DrivingTable = Query.SourceTables.front().get();
}

}  // namespace norvik
