// Name resolution of a statement's columns and tables, shared by the units
// that prepare and run the statement kinds.

#include "engine/query/sql/statement_model.h"
#include "engine/storage/data_cursor.h"
#include "engine/storage/expr/constant_list.h"
#include "engine/storage/expr/expression_eval.h"
#include "engine/storage/expr/operator_chain.h"
#include "engine/storage/field_types.h"
#include "platform/core/conversions.h"

namespace norvik {

namespace {

// As the resolver reads a string constant: a column's name unless empty or
// "*" (which names every column, never one).
bool NamesColumn(const TExpToken* Node) {
  return Node->Kind == kTokenConstant && Node->DataType == kFieldString && !Node->IsParameter &&
         !Node->IsNull && !Node->AsText().empty() && Node->AsText() != "*";
}

}  // namespace

// A closed table answers 0 for every name, so FindSourceTable passes over it when it looks for a
// named column.
std::uint16_t TSourceTable::FindField(std::string_view Name) const {
  if (Cursor == nullptr || !Cursor->IsOpen()) return 0;
  return static_cast<std::uint16_t>(Cursor->FieldNumber(Name));
}

// Works like a union in which "no table" changes nothing and Multiple swallows everything: a with
// a stays a, a with b gives Multiple. Multiple carries an empty correlation, so test it before
// reading Correlation.
TExpressionTables CombineTables(TExpressionTables Left, const TExpressionTables& Right) {
  if (Left.Multiple || Right.Multiple) return {true, {}};
  if (Left.Correlation.empty()) return Right;
  if (Right.Correlation.empty() || SameText(Left.Correlation, Right.Correlation)) return Left;
  return {true, {}};
}

TColumnSource TDataQuery::FindSourceTable(std::string_view Correlation,
                                          std::string_view Column) const {
  const bool AnyField = Column.empty() || Column == "*";
  for (const auto& Table : SourceTables) {
    if (!Correlation.empty() && !SameText(Table->CorrelationName, Correlation)) continue;
    if (AnyField && !Correlation.empty()) return {Table.get(), 0};
    // Reached only inside the loop, so front() is not called on an empty list.
    if (AnyField) return {SourceTables.front().get(), 0};
    if (const std::uint16_t FieldNo = Table->FindField(Column); FieldNo != 0) {
      return {Table.get(), FieldNo};
    }
  }
  // Callers must test Table, not FieldNo: a field number of 0 is also the answer for "*" or an
  // empty column name.
  return {};
}

TSourceTable* TDataQuery::FindSourceTable(std::string_view Correlation) const {
  if (SourceTables.empty()) return nullptr;
  if (Correlation.empty()) return SourceTables.front().get();
  for (const auto& Table : SourceTables) {
    if (SameText(Table->CorrelationName, Correlation)) return Table.get();
  }
  return nullptr;
}

TResultField* TDataQuery::FindResultField(bool IncludeAggregates, std::string_view Column,
                                          std::string_view Correlation) const {
  for (const auto& Field : ResultFields) {
    const bool ByColumn = (IncludeAggregates || Field->Aggregate == kAggregateNone) &&
                          SameText(Field->ColumnName, Column);
    // A qualified name is compared with column names only. An unqualified one may also match the
    // result name, even of an aggregate while IncludeAggregates is false: SUM(x) AS Total is still
    // found as Total.
    if (!Correlation.empty()) {
      if (ByColumn && SameText(Field->CorrelationName, Correlation)) return Field.get();
    } else if (ByColumn || SameText(Field->ResultName, Column)) {
      return Field.get();
    }
  }
  return nullptr;
}

TExpressionTables TDataQuery::ExpressionTable(TExpToken* Node) const {
  // Down the left side of chains (a AND b AND ...) in a loop, the right
  // operands by recursion.
  TExpressionTables Result;
  for (; Node != nullptr; Node = Node->Left) {
    switch (Node->Kind) {
      case kTokenColumn: {
        const TColumnSource Source = FindSourceTable(Node->TableName, Node->Name);
        // An unresolved column raises nothing here; it adds no table, so on its own it looks like
        // a constant to the caller.
        if (Source.Table == nullptr) return Result;
        Node->SourceTable = Source.Table;
        Node->FieldNo = Source.FieldNo;
        return CombineTables(Result, {false, Source.Table->CorrelationName});
      }
      case kTokenConstant: {
        if (!NamesColumn(Node)) return Result;
        // Unlike a column reference, the constant node stays unbound; only its table counts.
        const TColumnSource Source = FindSourceTable({}, Node->AsText());
        if (Source.Table == nullptr) return Result;
        return CombineTables(Result, {false, Source.Table->CorrelationName});
      }
      case kTokenBinary:
        // For a.x = b.y the right side gives b, the loop then moves left to a.x, and combining b
        // with a gives Multiple.
        Result = CombineTables(Result, ExpressionTable(Node->Right));
        // Further tables cannot change the answer, so the walk stops; columns further left are not
        // bound by this call.
        if (Result.Multiple) return Result;
        break;
      case kTokenOperatorChain:
        Result = CombineTables(Result, ChainTermTables(*Node));
        if (Result.Multiple) return Result;
        break;
      // Only the left operand of these kinds is followed.
      case kTokenUnary:
      case kTokenFunction:
      case kTokenPredicate:
        break;
      default:
        return Result;
    }
  }
  return Result;
}

TExpressionTables TDataQuery::ChainTermTables(const TExpToken& Chain) const {
  // The columns of its operand list, and the constants that name a column,
  // as each step's right operand counts in its link.
  TExpressionTables Result;
  for (TExpToken* Operand = Chain.Right; Operand != nullptr; Operand = Operand->Next) {
    Result = CombineTables(Result, ExpressionTable(Operand));
    if (Result.Multiple) return Result;
  }
  const TConstantList& Constants = Chain.Chain->Constants();
  // One token is refilled for each string constant, so that ExpressionTable can read it like a
  // parsed one.
  TTokenHolder Constant(AcquireToken());
  std::string Asked;
  for (std::size_t I = 0; I < Constants.Count(); ++I) {
    const TConstantList::TValueView Value = Constants.View(I);
    if (Value.DataType != kFieldString) continue;
    Constants.Load(I, *Constant.get());
    // Only the text looked up last is remembered: x, x, y, x costs three lookups. Skipping a
    // repeat is harmless, as combining the same table again changes nothing.
    if (!NamesColumn(Constant.get()) || Constant->AsText() == Asked) continue;
    // Chains repeat their constants: a text is looked up once in a row.
    Asked = std::string(Constant->AsText());
    Result = CombineTables(Result, ExpressionTable(Constant.get()));
    if (Result.Multiple) return Result;
  }
  return Result;
}

// One joining comparison anywhere under AND, OR and NOT is enough. In a.x = b.y AND a.z = 5 the
// right side fails, then the left one reads two tables and gives true.
bool TDataQuery::IsJoinCondition(TExpToken* Node) const {
  while (Node != nullptr) {
    if (Node->Kind == kTokenUnary && Node->Operator == kOpNot) {
      Node = Node->Left;
    } else if (Node->Kind == kTokenBinary &&
               (Node->Operator == kOpAnd || Node->Operator == kOpOr)) {
      if (IsJoinCondition(Node->Right)) return true;
      Node = Node->Left;
    } else {
      // The order matters: ExpressionTable binds columns as it goes, and here it runs only for
      // column comparisons. a.x = a.y reads one table and gives false.
      return IsColumnComparison(Node) && ExpressionTable(Node).Multiple;
    }
  }
  return false;
}

}  // namespace norvik
