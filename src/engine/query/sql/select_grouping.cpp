// Aggregates, GROUP BY, HAVING, DISTINCT and ORDER BY of a canned SELECT.
// Each joined row is written into the result table with its aggregate
// columns holding that row's share (a COUNT 1 or 0, an AVG its value as a
// float beside a count of 1); the engine's external sort then folds each
// group into one row, drops repeated rows or orders them, all in the table.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "engine/query/sql/select_plan.h"
#include "engine/storage/bcd.h"
#include "engine/storage/data_cursor.h"
#include "engine/storage/field_types.h"
#include "engine/storage/expr/expression_values.h"
#include "platform/core/currency.h"

namespace norvik {

namespace {

constexpr std::size_t kMaxItems = 1024;

template <typename T>
T Load(const std::uint8_t* Bytes) {
  T Value;
  std::memcpy(&Value, Bytes, sizeof Value);
  return Value;
}

template <typename T>
void Store(std::uint8_t* Bytes, T Value) {
  std::memcpy(Bytes, &Value, sizeof Value);
}

std::uint8_t AggregateOf(const TExpToken& Node) {
  return Node.Kind == kTokenFunction ? AggregateKind(Node.Operator) : kAggregateNone;
}

// Reads a column of a result-table record.
class TResultReader : public TColumnReader {
 public:
  explicit TResultReader(const TDataQuery& Query) : query_(Query) {}
  void ReadColumn(const std::uint8_t* Record, TExpToken& Value) override {
    query_.ResultCursor->ReadColumn(Record, Value);
  }

 private:
  const TDataQuery& query_;
};

// Binds HAVING's column references to the result columns; the aggregates
// already bound to their columns stay as they are.
class THavingResolver : public TColumnResolver {
 public:
  explicit THavingResolver(const TDataQuery& Query) : query_(Query) {}
  bool ResolveColumn(TExpToken& Node) override {
    if (bound_.count(&Node) != 0) return true;
    const TResultField* Field = query_.FindResultField(true, Node.Name, Node.TableName);
    if (Field == nullptr) return false;
    Bind(Node, *Field);
    return true;
  }
  void Bind(TExpToken& Node, const TResultField& Field) {
    Node.Kind = kTokenColumn;
    Node.Operator = 0;
    Node.Name = Field.ResultName;
    Node.TableName.clear();
    Node.SourceTable = nullptr;
    Node.FieldNo = Field.ResultFieldNo;
    Node.DataType = Field.DataType;
    Node.SubType = Field.SubType;
    Node.SetDataSize(query_.ResultCursor->FieldSize(Field.ResultFieldNo));
    Node.Scale = Field.Scale;
    bound_.insert(&Node);
  }

 private:
  const TDataQuery& query_;
  std::set<const TExpToken*> bound_;
};

template <typename TItem>
const TResultField& ResolveItem(TDataQuery& Query, TItem& Item, const std::string& Clause,
                                bool Group) {
  const TResultField* Field = nullptr;
  if (Item.ColumnName.empty()) {
    const std::size_t Number = Item.ColumnNo;
    if (Number < 1 || Number > Query.ResultFields.size() ||
        (!Group && Query.ResultFields[Number - 1]->DataType == kFieldBlob)) {
      RaiseSqlError("Invalid column number '" + std::to_string(Number) + "'" + " specified in " +
                    Clause);
    }
    Field = Query.ResultFields[Number - 1].get();
  } else {
    Field = Query.FindResultField(false, Item.ColumnName, Item.CorrelationName);
    if (Field == nullptr) {
      RaiseSqlError("Invalid column name '" + Item.ColumnName + "'" +
                    " or table correlation name " + "'" + Item.CorrelationName + "'" +
                    " specified in " + Clause);
    }
  }
  if (Group && Field->DataType == kFieldBlob) {
    RaiseSqlError("Invalid BLOB column '" + Field->ColumnName + "'" + " specified in " + Clause);
  }
  Item.ColumnNo = Field->ResultFieldNo;
  return *Field;
}

template <typename TItem>
void ResolveItems(TDataQuery& Query, TOwnedList<TItem>& Items, const std::string& Clause,
                  bool Group) {
  if (Items.size() > kMaxItems) {
    RaiseSqlError("Maximum number of columns (" + std::to_string(kMaxItems) + ") in " + Clause +
                  " " + "exceeded");
  }
  for (auto& Item : Items) ResolveItem(Query, *Item, Clause, Group);
}

// The grouping or DISTINCT sort already leaves the rows in ORDER BY order.
bool OrderAlreadySatisfied(const TDataQuery& Query) {
  if (Query.OrderByNoCase) return false;
  const auto Ascending = [&](std::size_t I, std::uint16_t ColumnNo) {
    return Query.OrderByFields[I]->ColumnNo == ColumnNo && !Query.OrderByFields[I]->Descending;
  };
  if (!Query.GroupByFields.empty() && !Query.AggregateOnly) {
    if (Query.OrderByFields.size() != Query.GroupByFields.size()) return false;
    for (std::size_t I = 0; I < Query.OrderByFields.size(); ++I) {
      if (!Ascending(I, Query.GroupByFields[I]->ColumnNo)) return false;
    }
    return true;
  }
  if (Query.Distinct) {
    if (Query.OrderByFields.size() != Query.ResultFields.size()) return false;
    for (std::size_t I = 0; I < Query.OrderByFields.size(); ++I) {
      if (!Ascending(I, Query.ResultFields[I]->ResultFieldNo)) return false;
    }
    return true;
  }
  return false;
}

// --- Folding rows ---

// Adds Value into Sum as money is added: exactly, to four decimals (money
// values have no more, so rounding to the nearest unit loses nothing).
double AddMoney(double Sum, double Value) {
  const auto Units = [](double Amount) { return std::nearbyint(Amount * 10000.0); };
  return Currency::FromRaw(static_cast<std::int64_t>(Units(Sum) + Units(Value))).ToDouble();
}

// -1, 0 or 1: Row's value against Group's, by the column's type.
int CompareValues(std::uint8_t Type, const std::uint8_t* A, const std::uint8_t* B) {
  const auto Order = [](auto X, auto Y) { return X < Y ? -1 : (Y < X ? 1 : 0); };
  switch (Type) {
    case kFieldSmallInt:
      return Order(Load<std::int16_t>(A), Load<std::int16_t>(B));
    case kFieldWord:
      return Order(Load<std::uint16_t>(A), Load<std::uint16_t>(B));
    case kFieldFloat:
    case kFieldTimeStamp:
      return Order(Load<double>(A), Load<double>(B));
    case kFieldBcd:
      return Order(BcdCompToCurrency(Load<std::int64_t>(A)).Raw(),
                   BcdCompToCurrency(Load<std::int64_t>(B)).Raw());
    default:  // integer, date, time
      return Order(Load<std::int32_t>(A), Load<std::int32_t>(B));
  }
}

// Group's value and Value (Size bytes each) combined into Group's value.
void Combine(const TResultField& Field, std::uint8_t* Group, const std::uint8_t* Value,
             std::size_t Size) {
  const std::uint8_t Type = Field.DataType;
  switch (Field.Aggregate) {
    case kAggregateMin:
    case kAggregateMax: {
      const int Order = CompareValues(Type, Value, Group);
      if ((Field.Aggregate == kAggregateMin && Order < 0) ||
          (Field.Aggregate == kAggregateMax && Order > 0)) {
        std::memcpy(Group, Value, Size);
      }
      return;
    }
    default:  // SUM, AVG, COUNT
      switch (Type) {
        case kFieldFloat:
        case kFieldTimeStamp:
          Store(Group, Field.SubType == kSubTypeMoney
                           ? AddMoney(Load<double>(Group), Load<double>(Value))
                           : Load<double>(Group) + Load<double>(Value));
          return;
        case kFieldBcd: {
          const Currency Sum = Currency::FromRaw(BcdCompToCurrency(Load<std::int64_t>(Group)).Raw() +
                                                 BcdCompToCurrency(Load<std::int64_t>(Value)).Raw());
          Store(Group, CurrencyToBcdComp(Field.Scale, Sum));
          return;
        }
        case kFieldSmallInt:
          Store(Group, static_cast<std::int16_t>(static_cast<std::uint16_t>(
                           Load<std::uint16_t>(Group) + Load<std::uint16_t>(Value))));
          return;
        default:  // integer, date, time: 32-bit addition
          Store(Group, static_cast<std::int32_t>(static_cast<std::uint32_t>(Load<std::int32_t>(Group)) +
                                                 static_cast<std::uint32_t>(Load<std::int32_t>(Value))));
          return;
      }
  }
}

// Folds Row into Group: each aggregate combines the row's non-null share,
// an AVG's count column adds up, any other column takes the row's value
// when it is not null (so it ends with its group's last non-null value).
// Both are result-table records: a field is its has-value byte and value.
void AccumulateRow(TDataQuery& Query, const std::uint8_t* Row, std::uint8_t* Group) {
  const TDataCursor& Result = *Query.ResultCursor;
  const auto Fold = [&](const TResultField& Field, std::uint16_t FieldNo) {
    const TFieldDescriptor& Descriptor = Result.GetFieldDesc(FieldNo);
    const std::uint8_t* From = Row + Descriptor.FieldOffset;
    std::uint8_t* Into = Group + Descriptor.FieldOffset;
    if (From[0] == 0) return;
    const std::size_t Size = Descriptor.PhysicalSize;
    if (Into[0] == 0 || Field.Aggregate == kAggregateNone) {
      std::memcpy(Into, From, 1 + Size);
    } else {
      Combine(Field, Into + 1, From + 1, Size);
    }
  };
  for (const auto& Item : Query.ResultFields) {
    const TResultField& Field = *Item;
    if (Field.DataType == kFieldBlob) {
      // The group takes the row's BLOB reference (with its stamp), like any
      // other column's last non-null value.
      const std::uint8_t* From = Row + Result.GetFieldDesc(Field.ResultFieldNo).FieldOffset;
      if (Field.Aggregate != kAggregateNone || From[0] == 0) continue;
      Fold(Field, Field.ResultFieldNo);
      continue;
    }
    Fold(Field, Field.ResultFieldNo);
    if (Field.Aggregate == kAggregateAvg) {
      TResultField Count(&Query);
      Count.Aggregate = kAggregateCount;
      Count.DataType = kFieldInteger;
      Fold(Count, Field.CountFieldNo);
    }
  }
}

// Each AVG becomes its sum over its count; an average of no values is null,
// as is the sum of no values.
void FinishAverages(TDataQuery& Query, std::uint8_t* Group) {
  TDataCursor& Result = *Query.ResultCursor;
  for (const auto& Item : Query.ResultFields) {
    if (Item->Aggregate != kAggregateAvg) continue;
    std::uint8_t Sum[16] = {};
    std::uint8_t Count[16] = {};
    bool SumNull = true, CountNull = true;
    Result.GetField(Item->ResultFieldNo, Group, SumNull, Sum);
    Result.GetField(Item->CountFieldNo, Group, CountNull, Count);
    const std::int32_t Values = CountNull ? 0 : Load<std::int32_t>(Count);
    if (SumNull || Values == 0) {
      Result.PutField(Item->ResultFieldNo, Group, true, nullptr);
      continue;
    }
    Store(Sum, Load<double>(Sum) / Values);
    Result.PutField(Item->ResultFieldNo, Group, true, Sum);
  }
}

bool HavingHolds(TSelectContext& Context, const std::uint8_t* Group) {
  TResultReader Reader(Context.Query);
  TEvaluationContext Evaluation = Context.Evaluation;
  Evaluation.Reader = &Reader;
  TExpToken* Value = EvaluateExpression(Context.Query.HavingCondition.get(), Group, Evaluation);
  const bool Holds = IsTrueValue(Value);
  ReleaseToken(Value);
  return Holds;
}

std::vector<TFieldDescriptor> SortColumns(const TDataCursor& Result,
                                          const std::vector<std::pair<std::uint16_t, bool>>& Columns) {
  std::vector<TFieldDescriptor> Fields;
  for (const auto& [FieldNo, Descending] : Columns) {
    TFieldDescriptor Field = Result.GetFieldDesc(FieldNo);
    Field.Reserved253 = Descending ? 1 : 0;
    Fields.push_back(std::move(Field));
  }
  return Fields;
}

}  // namespace

TPartialGroups::TPartialGroups(TDataQuery& Query)
    : query_(Query),
      enabled_(Query.HasGroupBy && !Query.AggregateOnly && !Query.Distinct &&
               !Query.HasBlobColumns) {}

void TPartialGroups::Add(const std::uint8_t* Row) {
  TDataCursor& Result = *query_.ResultCursor;
  // The group's key: each GROUP BY column's has-value byte and value bytes
  // as the record holds them (a null's value bytes are zero).
  key_.clear();
  for (const auto& Item : query_.GroupByFields) {
    const TFieldDescriptor& Descriptor = Result.GetFieldDesc(Item->ColumnNo);
    key_.append(reinterpret_cast<const char*>(Row + Descriptor.FieldOffset),
                1 + static_cast<std::size_t>(Descriptor.PhysicalSize));
  }
  const auto Found = places_.find(key_);
  if (Found != places_.end()) {
    AccumulateRow(query_, Row, rows_[Found->second].data());
    return;
  }
  if (rows_.size() == kMaxPartials) Flush();
  places_.emplace(key_, rows_.size());
  // (a flush may have moved the result to another table of the same layout)
  rows_.emplace_back(Row, Row + query_.ResultCursor->GetRecordSize());
}

void TPartialGroups::Flush() {
  for (auto& Row : rows_) {
    KeepResultWithinMemoryLimit(query_);
    AppendResultRow(query_, Row.data(), false);
  }
  rows_.clear();
  places_.clear();
}

namespace {

// A number of the given field type as a float.
double NumberAsFloat(std::uint8_t Type, const std::uint8_t* Value) {
  switch (Type) {
    case kFieldSmallInt:
      return Load<std::int16_t>(Value);
    case kFieldWord:
      return Load<std::uint16_t>(Value);
    case kFieldFloat:
    case kFieldTimeStamp:
      return Load<double>(Value);
    case kFieldBcd:
      return BcdCompToFloat(Load<std::int64_t>(Value));
    default:
      return Load<std::int32_t>(Value);
  }
}

}  // namespace

namespace {

// Writes an aggregate's share of one row: a COUNT 1 or 0, an AVG its value
// as a float (and 1 or 0 into its count column), a SUM widened to its
// result type; Value is of the field type Type.
void WriteShare(TDataCursor& Result, const TResultField& Field, std::uint8_t* Row, bool IsNull,
                std::uint8_t Type, const std::uint8_t* Value) {
  const std::int32_t Present = IsNull ? 0 : 1;
  std::uint8_t Converted[8] = {};
  const std::uint8_t* Share = IsNull ? nullptr : Value;
  switch (Field.Aggregate) {
    case kAggregateCount:
      Share = reinterpret_cast<const std::uint8_t*>(&Present);
      break;
    case kAggregateAvg:
      Result.PutField(Field.CountFieldNo, Row, true, reinterpret_cast<const std::uint8_t*>(&Present));
      Store(Converted, NumberAsFloat(Type, Value));
      if (Share != nullptr) Share = Converted;
      break;
    case kAggregateSum:
      if (Field.DataType == kFieldInteger && Type != kFieldInteger) {
        Store(Converted, static_cast<std::int32_t>(NumberAsFloat(Type, Value)));
        if (Share != nullptr) Share = Converted;
      }
      break;
    default:
      break;
  }
  Result.PutField(Field.ResultFieldNo, Row, true, Share);
}

}  // namespace

bool HasSubSelect(const TExpToken* Node) {
  return !VisitEveryNode(Node, [](const TExpToken& Item) { return Item.Kind != kTokenSubSelect; });
}

void ResolveGrouping(TSelectContext& Context) {
  TDataQuery& Query = Context.Query;
  const auto Aggregates = std::count_if(Query.ResultFields.begin(), Query.ResultFields.end(),
                                        [](const auto& Field) { return Field->Aggregate != 0; });
  if (Query.GroupByFields.empty() && Aggregates > 0) {
    if (static_cast<std::size_t>(Aggregates) != Query.ResultFields.size()) {
      RaiseSqlError(
          "Invalid use of aggregate function(s), the necessary GROUP BY clause is missing");
    }
    Query.AggregateOnly = 1;
    Query.HasGroupBy = 1;
    Query.FastCount = Query.SourceTables.size() == 1 && Query.ResultFields.size() == 1 &&
                      Query.ResultFields.front()->CountAll && !HasSubSelect(Query.Condition.get());
  }
  if (Query.HasOrderBy) ResolveItems(Query, Query.OrderByFields, "ORDER BY clause", false);
  if (Query.HasGroupBy && !Query.AggregateOnly) {
    ResolveItems(Query, Query.GroupByFields, "GROUP BY clause", true);
  } else if (Query.Distinct) {
    for (const auto& Field : Query.ResultFields) {
      if (Field->DataType == kFieldBlob) {
        RaiseSqlError("Invalid BLOB column '" + Field->ColumnName + "'" +
                      " specified in DISTINCT clause");
      }
    }
  }
  Query.OrderBySatisfied = OrderAlreadySatisfied(Query) ? 1 : 0;
}

void ResolveHaving(TSelectContext& Context) {
  TDataQuery& Query = Context.Query;
  if (!Query.HasHaving || Query.HavingCondition.get() == nullptr) return;
  THavingResolver Resolver(Query);
  // Each aggregate becomes a reference to the result column that computes
  // the same aggregate over an equal argument.
  VisitEveryNode(Query.HavingCondition.get(), [&](TExpToken& Node) {
    const std::uint8_t Aggregate = AggregateOf(Node);
    if (Aggregate == kAggregateNone) return true;
    TTokenHolder Argument(Node.Left);
    Node.Left = nullptr;
    Context.Resolve(Argument.get(), "HAVING clause", false);
    const auto Found = std::find_if(
        Query.ResultFields.begin(), Query.ResultFields.end(), [&](const auto& Field) {
          return Field->Aggregate == Aggregate && Field->Expression.get() != nullptr &&
                 ExpressionsEqual(Field->Expression->Left, Argument.get());
        });
    if (Found == Query.ResultFields.end()) {
      RaiseSqlError("Expression in HAVING clause not found in source columns");
    }
    Resolver.Bind(Node, **Found);
    return true;
  });
  TTypingContext Typing;
  Typing.ErrorCode = kSqlError;
  Typing.ContextText = "HAVING clause";
  Typing.Resolver = &Resolver;
  Typing.Settings = &Context.Settings;
  ResolveExpression(Typing, true, nullptr, Query.HavingCondition.get());
  if (Query.HavingCondition->DataType != kFieldBoolean) {
    RaiseSqlError("HAVING clause must be a boolean expression");
  }
}

void PutAggregateShare(TSelectContext& Context, const TResultField& Field, std::uint8_t* Row) {
  TDataCursor& Result = *Context.Query.ResultCursor;
  if (Field.CountAll) {
    const std::int32_t One = 1;
    Result.PutField(Field.ResultFieldNo, Row, true, reinterpret_cast<const std::uint8_t*>(&One));
    return;
  }
  if (!Field.IsExpression) {
    // A plain column is read straight from its table's record.
    TSourceTable& Source = *Field.SourceTable;
    std::uint8_t Value[512];  // the read fills the field's bytes, zero when null
    bool IsNull = true;
    Source.Cursor->GetTableField(Field.FieldNo, Source.RecordBuffer.data(), IsNull, Value);
    WriteShare(Result, Field, Row, IsNull, Source.Cursor->FieldType(Field.FieldNo), Value);
    return;
  }
  TExpToken* Value = EvaluateExpression(Field.Expression->Left, nullptr, Context.Evaluation);
  TTokenHolder Held(Value);
  WriteShare(Result, Field, Row, Value->IsNull, Value->DataType, Value->Data);
}

void FillAggregateRow(TSelectContext& Context) {
  TDataQuery& Query = Context.Query;
  TDataCursor& Result = *Query.ResultCursor;
  const std::size_t Size = static_cast<std::size_t>(Result.GetRecordSize());
  std::vector<std::uint8_t> Group(Size, 0), Row(Size, 0);
  Result.InitRecord(Group.data());
  if (Query.FastCount) {
    // Every condition is a filter of the one table: its count is the answer.
    TDataCursor& Driving = *Query.DrivingTable->Cursor;
    const std::int32_t Count = Driving.GetRecordCount();
    Result.PutField(1, Group.data(), true, reinterpret_cast<const std::uint8_t*>(&Count));
    bool Abort = false;
    Query.ReportProgress(Count, 100, Abort);
    Result.InsertRecord(Group.data());
    return;
  }
  bool First = true;
  ForEachQualifyingRow(Context, [&] {
    BuildResultRow(Context, First ? Group.data() : Row.data());
    if (!First) AccumulateRow(Query, Row.data(), Group.data());
    First = false;
    return true;
  });
  // A COUNT of no rows is 0; the other aggregates of no rows stay null.
  const std::int32_t Zero = 0;
  for (const auto& Item : Query.ResultFields) {
    const std::uint16_t Counts[] = {
        Item->Aggregate == kAggregateCount ? Item->ResultFieldNo : std::uint16_t{0},
        Item->CountFieldNo};
    for (const std::uint16_t FieldNo : Counts) {
      if (FieldNo == 0) continue;
      bool IsNull = true;
      std::uint8_t Value[8];
      Result.GetField(FieldNo, Group.data(), IsNull, Value);
      if (IsNull) Result.PutField(FieldNo, Group.data(), true, reinterpret_cast<const std::uint8_t*>(&Zero));
    }
  }
  if (Query.HasAverage) FinishAverages(Query, Group.data());
  Result.InsertRecord(Group.data());
}

void SortResult(TSelectContext& Context) {
  TDataQuery& Query = Context.Query;
  TDataCursor& Result = *Query.ResultCursor;
  if (Result.GetRecordCount() == 0) return;
  std::vector<std::pair<std::uint16_t, bool>> Columns;
  if (Query.Distinct) {
    for (const auto& Field : Query.ResultFields) Columns.emplace_back(Field->ResultFieldNo, false);
    TDataCursor::TSortOptions Options;
    Options.Distinct = true;
    Result.SortTable(SortColumns(Result, Columns), Options);
  } else if (Query.HasGroupBy && !Query.AggregateOnly) {
    for (const auto& Item : Query.GroupByFields) Columns.emplace_back(Item->ColumnNo, false);
    TDataCursor::TSortOptions Options;
    Options.Grouping = true;
    Options.AccumulateRow = [&](void*, bool First, std::uint8_t* Row, std::uint8_t* Group) {
      if (!First) AccumulateRow(Query, Row, Group);
    };
    if (Query.HasAverage) {
      Options.FinishGroup = [&](void*, std::uint8_t* Group) { FinishAverages(Query, Group); };
    }
    if (Query.HasHaving) {
      Options.HavingTest = [&](void*, std::uint8_t* Group) { return HavingHolds(Context, Group); };
    }
    Result.SortTable(SortColumns(Result, Columns), Options);
  }
  if (Query.HasOrderBy && !Query.OrderBySatisfied) {
    Columns.clear();
    for (const auto& Item : Query.OrderByFields) {
      Columns.emplace_back(Item->ColumnNo, Item->Descending != 0);
    }
    TDataCursor::TSortOptions Options;
    Options.CaseInsensitive = Query.OrderByNoCase != 0;
    Result.SortTable(SortColumns(Result, Columns), Options);
  }
}

}  // namespace norvik
