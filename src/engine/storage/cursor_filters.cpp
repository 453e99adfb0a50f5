// Filters of a cursor: adding, switching and applying them, their evaluation
// into bitmaps (conditions on an indexed first field straight from the index
// leaves, the rest record by record), and the bitmaps that follow each
// written record.

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/storage/cursor_scopes.h"
#include "engine/storage/data_cursor.h"
#include "engine/storage/data_table.h"
#include "engine/storage/engine_error_codes.h"
#include "engine/storage/engine_errors.h"
#include "engine/storage/expr/compiled_condition.h"
#include "engine/storage/expr/constant_list.h"
#include "engine/storage/expr/expression_parser.h"
#include "engine/storage/expr/expression_values.h"
#include "engine/storage/field_types.h"
#include "engine/storage/index_page_pin.h"
#include "engine/storage/language_settings.h"
#include "engine/storage/locale_text.h"
#include "engine/storage/radix_sort.h"

namespace norvik {

namespace {

using TReadBracket = TReadBracketOf<TDataCursor>;

// AddFilter refuses another filter once the cursor already holds this many, active or not.
constexpr std::size_t kMaxFilters = 64;
// Levels are given to the nodes of a tree down to this depth only.
constexpr int kMaxOptimizedDepth = 200;
// The links the planning may test apart carry their part of a compiled chain.
static_assert(kMaxOptimizedDepth + 1 < static_cast<int>(kCompiledChainLinks));

// Sets a flag for its lifetime.
class TFlagScope {
 public:
  // The destructor clears the flag even when an exception leaves the scope, so a failed evaluation
  // does not block later ones. It sets false rather than restoring the earlier value, so the flag
  // must not be set already when a scope starts; the callers test it first.
  explicit TFlagScope(bool& Flag) : flag_(Flag) { flag_ = true; }
  ~TFlagScope() { flag_ = false; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  bool& flag_;
};

// The range test relies on the comparison operator codes lying next to each other, from kOpEqual
// to kOpLessEqual.
bool IsComparison(std::uint8_t Operator) {
  return Operator >= kOpEqual && Operator <= kOpLessEqual;
}

bool IsRangePredicate(std::uint8_t Operator) {
  return Operator == kOpInList || Operator == kOpNotInList || Operator == kOpBetween ||
         Operator == kOpNotBetween;
}

// The column a condition tests: the operand itself, or the column under
// UPPER (Upper set).
const TExpToken* ConditionColumn(const TExpToken* Operand, bool& Upper) {
  Upper = false;
  if (Operand == nullptr) return nullptr;
  if (Operand->Kind == kTokenColumn) return Operand;
  if (IsUpperOfColumn(Operand)) {
    Upper = true;
    return Operand->Left;
  }
  return nullptr;
}

// True for a plain column, UPPER of a column, or an expression that uses a field somewhere inside
// it. NormalizeComparison uses it to tell the column side of a comparison from the constant side.
bool HasColumn(const TExpToken* Node) {
  bool upper = false;
  return ConditionColumn(Node, upper) != nullptr || ExpressionUsesField(Node);
}

// The types whose conditions may be answered from index keys. FindConditionIndex turns down a
// field of another type, and its condition is then evaluated record by record.
bool KeyableType(std::uint8_t Type) {
  switch (Type) {
    case kFieldString:
    case kFieldDate:
    case kFieldTime:
    case kFieldTimeStamp:
    case kFieldInteger:
    case kFieldSmallInt:
    case kFieldWord:
    case kFieldBoolean:
    case kFieldFloat:
    case kFieldBcd:
      return true;
    default:
      return false;
  }
}

// A true, non-null answer.
bool Holds(const TExpToken* Result) {
  // A missing result and a null result both count as false, so a condition that comes out null
  // does not keep the record.
  return Result != nullptr && Result->IsNull == 0 && IsTrueValue(Result);
}

}  // namespace

// --- Adding and switching filters ---

TFilter* TDataCursor::AddFilter(const TAddFilterOptions& Options) {
  // An owned tree is the filter's from the call on: it is freed should adding
  // fail, so the caller never frees it.
  TTokenHolder given(Options.Flags.OwnsTree && !Options.Expression ? Options.Tree : nullptr);
  // Both this check and the next can raise while the holder above still owns the tree.
  RequireOpen();
  if (filters_.size() >= kMaxFilters) Raise(kTooManyFilters);
  TFilterFlags flags = Options.Flags;
  TExpToken* tree = Options.Tree;
  // Text takes precedence over a given tree, and a tree over a callback. The parsed tree must be
  // resolved before it is normalized and built, because those steps look at columns and types that
  // ResolveFilter fills in.
  if (Options.Expression) {
    TTokenHolder parsed(ParseFilter(*Options.Expression));
    ResolveFilter(parsed.get());
    NormalizeComparison(parsed.get());
    tree = BuildFilterTreeFrom(parsed.release(), FilterContext(), Options.NoPartialCompare,
                               Options.CaseInsensitive);
    // The tree built here has no other owner, so the caller's flag is overridden.
    flags.OwnsTree = true;
  } else if (tree == nullptr && !Options.Callback) {
    RaiseEngineError(kFilterError, ErrorName(), {}, {}, "filter expression is empty");
  }
  // The filter takes the tree; it frees an owned one should it fail.
  given.release();
  auto filter = std::make_unique<TFilter>(*this, tree != nullptr ? TFilterCallback{} : Options.Callback,
                                          Options.UserData, flags, tree);
  // Filters ordered last stay behind the others, and within each group the order of adding is
  // kept. With A and a last-placed B present, adding an ordinary C gives A, C, B. ApplyPass
  // depends on this order when it narrows a filter by those before it.
  auto place = filters_.end();
  if (!flags.OrderedLast) {
    place = std::find_if(filters_.begin(), filters_.end(),
                         [](const std::unique_ptr<TFilter>& F) { return F->OrderedLast(); });
  }
  // The list owns the filter. The returned pointer serves as its handle until DropFilter removes
  // it.
  return filters_.insert(place, std::move(filter))->get();
}

// Looks the handle up by address alone and never dereferences it, so a null or stale pointer
// raises kInvalidFilterHandle instead of being read.
std::size_t TDataCursor::FilterPlace(const TFilter* Filter) const {
  for (std::size_t i = 0; i < filters_.size(); ++i) {
    if (filters_[i].get() == Filter) return i;
  }
  Raise(kInvalidFilterHandle);
}

// A null Filter drops the whole list. Dropping destroys the filter, so its handle must not be used
// afterwards.
void TDataCursor::DropFilter(TFilter* Filter) {
  RequireOpen();
  TReadBracket bracket(*this);
  if (Filter == nullptr) {
    filters_.clear();
    UpdateFilterFlag();
  } else {
    const std::size_t place = FilterPlace(Filter);
    filters_.erase(filters_.begin() + static_cast<std::ptrdiff_t>(place));
    UpdateFilterFlag();
    // After the erase, the filter that followed now stands at this same place, so the walk starts
    // here and not one further on.
    ReapplyLaterFilters(place);
  }
  ComputeVisible();
  Resync();
}

void TDataCursor::ActivateFilter(TFilter* Filter) {
  RequireOpen();
  TReadBracket bracket(*this);
  // Called for its check alone: an unknown handle raises before the next line dereferences it.
  FilterPlace(Filter);
  Filter->Activate();
  // The flag comes before the evaluation because ApplyFilter may hand over to ApplyAllFilters,
  // which does nothing unless bitmapMode_ is set.
  UpdateFilterFlag();
  ApplyFilter(*Filter);
  ReapplyLaterFilters(FilterPlace(Filter) + 1);
  ComputeVisible();
  Resync();
}

// A null Filter switches off the whole list but keeps the filters for later activation. The
// remaining bitmaps are then combined anew; only last-placed filters behind the changed one need
// evaluating again, as they had started from its result.
void TDataCursor::DeactivateFilter(TFilter* Filter) {
  RequireOpen();
  TReadBracket bracket(*this);
  if (Filter == nullptr) {
    for (const std::unique_ptr<TFilter>& filter : filters_) filter->Deactivate();
    UpdateFilterFlag();
  } else {
    const std::size_t place = FilterPlace(Filter);
    filters_[place]->Deactivate();
    UpdateFilterFlag();
    ReapplyLaterFilters(place + 1);
  }
  ComputeVisible();
  Resync();
}

void TDataCursor::ReplaceFilterTree(TExpToken* NewTree, TFilter* Filter) {
  RequireOpen();
  TReadBracket bracket(*this);
  // The handle and the active state are checked before the filter is touched, so a refused call
  // leaves its present tree in place.
  if (!filters_[FilterPlace(Filter)]->Active()) Raise(kInvalidFilterHandle);
  Filter->ReplaceTree(NewTree);
  ApplyFilter(*Filter);
  ReapplyLaterFilters(FilterPlace(Filter) + 1);
  ComputeVisible();
  Resync();
}

// --- Parsing ---

TExpToken* TDataCursor::ParseFilter(std::string_view Text) {
  // Blank text is refused here with its own message, before the parser sees it.
  if (Text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    RaiseEngineError(kFilterError, ErrorName(), {}, {}, "filter expression is empty");
  }
  TExpressionParser parser;
  parser.ErrorCode = kFilterError;
  parser.ErrorTableName = ErrorName();
  parser.Context = "filter expression";
  parser.SetLanguageSettings(BuildLanguageSettings(fields_.LanguageId(), fields_.SortId()));
  parser.SetText(Text);
  parser.NextToken();
  TTokenHolder tree(parser.ParseExpression(kFilterParseFlags));
  // Parsing stops at the end of the first complete expression, so anything left over is an error.
  // In \"A = 1 B\" the B is reported, and the holder frees the tree already built.
  if (!parser.IsToken(kTokenEnd)) {
    parser.RaiseSyntaxError("Unknown or unexpected symbol '" + parser.TokenText() + "' found");
  }
  return tree.release();
}

// Copies the field's number, type, size and scale into the node, so that later steps work by field
// number and not by name. A name the cursor does not have returns false and leaves the node
// unchanged.
bool TDataCursor::TFilterColumnResolver::ResolveColumn(TExpToken& Node) {
  TFieldDescriptor field;
  if (!cursor_.GetFieldDescByName(Node.Name, field)) return false;
  Node.FieldNo = static_cast<std::uint16_t>(field.FieldNo);
  Node.DataType = field.FieldType;
  Node.SubType = field.SubType;
  Node.SetDataSize(field.PhysicalSize);
  Node.Scale = field.PhysicalScale;
  Node.TableName.clear();
  return true;
}

// Types the tree in place, with this cursor's fields as the only source of columns given here. The
// root must come out boolean; an expression such as A + 1 is refused.
void TDataCursor::ResolveFilter(TExpToken* Tree) {
  const TLanguageSettings settings = BuildLanguageSettings(fields_.LanguageId(), fields_.SortId());
  TFilterColumnResolver resolver(*this);
  TTypingContext context;
  context.ErrorCode = kFilterError;
  context.TableName = ErrorName();
  context.ContextText = "filter expression";
  context.Resolver = &resolver;
  context.Settings = &settings;
  ResolveExpression(context, true, nullptr, Tree);
  if (Tree->DataType != kFieldBoolean) {
    RaiseEngineError(kFilterError, ErrorName(), {}, {},
                     "filter expression must be a boolean expression");
  }
}

// Puts the column on the left, since FindConditionIndex looks for the column there and for the
// constant on the right. 5 < A becomes A > 5, while = and <> only swap sides. It looks through
// leading unary operators but does not go down into AND or OR.
void TDataCursor::NormalizeComparison(TExpToken* Node) {
  while (Node != nullptr && Node->Kind == kTokenUnary) Node = Node->Left;
  if (Node == nullptr || Node->Kind != kTokenBinary || !IsComparison(Node->Operator)) return;
  if (HasColumn(Node->Left) || !HasColumn(Node->Right)) return;
  std::swap(Node->Left, Node->Right);
  switch (Node->Operator) {
    case kOpGreater:
      Node->Operator = kOpLess;
      break;
    case kOpLess:
      Node->Operator = kOpGreater;
      break;
    case kOpGreaterEqual:
      Node->Operator = kOpLessEqual;
      break;
    case kOpLessEqual:
      Node->Operator = kOpGreaterEqual;
      break;
    default:
      break;
  }
}

// --- Applying ---

void TDataCursor::UpdateFilterFlag() {
  // Bitmaps are needed while some filter is active or the cursor is in record order.
  const bool any = std::any_of(filters_.begin(), filters_.end(),
                               [](const std::unique_ptr<TFilter>& F) { return F->Active(); });
  const bool was = bitmapMode_;
  bitmapMode_ = any || IsRecordOrder();
  // Emptying the bitmaps on leaving the mode marks them as not built. When a filter is applied
  // later, ApplyFilter sees the zero size and evaluates the whole list rather than trusting old
  // bits.
  if (was && !bitmapMode_) {
    visibleRecords_->SetSize(0);
    rangeRecords_->SetSize(0);
    liveRecords_->SetSize(0);
  }
}

// Refreshes and returns one shared context, so a change of the cursor's language reaches the next
// evaluation. The table name is filled in only once.
const TEvaluationContext& TDataCursor::FilterContext() {
  filterContext_.Reader = &filterReader_;
  filterContext_.LanguageId = fields_.LanguageId();
  filterContext_.SortId = fields_.SortId();
  filterContext_.ErrorCode = kFilterError;
  if (filterContext_.TableName.empty()) filterContext_.TableName = ErrorName();
  return filterContext_;
}

void TDataCursor::ApplyFilter(TFilter& Filter) {
  // Evaluation can read records through the cursor, so a call arriving while filters are being
  // applied or refreshed is ignored.
  if (applying_ || refreshing_ || !Filter.Active()) return;
  if (visibleRecords_->Size() == 0) {
    // This must run before applying_ is set below, or ApplyAllFilters would return at once.
    ApplyAllFilters();
    return;
  }
  TFlagScope applying(applying_);
  // A pass returns true when the table changed during its walk. The next pass then takes the new
  // slot count and starting bitmap, so no half-built result is kept.
  while (ApplyPass(Filter)) {
  }
}

void TDataCursor::ReapplyLaterFilters(std::size_t From) {
  // A filter placed last started from the records the filters before it
  // kept; when one of those changes, it must start again from their new
  // result, or records they now keep would stay hidden.
  for (std::size_t i = From; i < filters_.size(); ++i) {
    TFilter& filter = *filters_[i];
    // A level 2 filter is left out because ApplyPass does not narrow it by the earlier filters, so
    // their changes do not alter its bitmap.
    if (filter.Active() && filter.OrderedLast() && filter.Level() != 2) ApplyFilter(filter);
  }
}

void TDataCursor::ApplyAllFilters() {
  if (applying_ || refreshing_ || !bitmapMode_) return;
  TFlagScope applying(applying_);
  for (bool restart = true; restart;) {
    restart = false;
    for (const std::unique_ptr<TFilter>& filter : filters_) {
      if (filter->Active() && ApplyPass(*filter)) {
        // One interrupted pass starts the whole list again, since the bitmaps finished before it
        // describe the table as it was before the change.
        restart = true;
        break;
      }
    }
  }
}

// Evaluates one filter from a fresh starting bitmap: live records, cut down to the active range
// and, for a last-placed filter, to what the earlier filters kept. Returns true when the walk was
// interrupted and must be repeated.
bool TDataCursor::ApplyPass(TFilter& Filter) {
  const std::int32_t slots = table_->RecordSlotCount();
  visibleRecords_->SetSize(slots);
  if (slots == 0) {
    rangeRecords_->SetSize(0);
    liveRecords_->SetSize(0);
    Filter.Bitmap().SetSize(0);
    return false;
  }
  BuildRangeBitmap();
  BuildLiveBitmap();
  TRecordsBitmap& bitmap = Filter.Bitmap();
  bitmap.Assign(*liveRecords_);
  if (rangeRecords_->Size() > 0) bitmap.AndWith(*rangeRecords_);
  // This saves record reads: a last-placed filter that needs records visits only those the earlier
  // filters kept. At level 2 the index gives the whole answer, so narrowing the start would gain
  // nothing.
  if (Filter.Level() != 2 && Filter.OrderedLast()) {
    for (const std::unique_ptr<TFilter>& earlier : filters_) {
      if (earlier.get() == &Filter) break;
      // An earlier filter whose bitmap is shorter than the current slot count has not been
      // evaluated for this size yet, so it is left out.
      if (earlier->Active() && earlier->Bitmap().Size() >= bitmap.Size()) {
        bitmap.AndWith(earlier->Bitmap());
      }
    }
  }
  return Filter.Evaluate();
}

// --- Evaluation ---

bool TDataCursor::EvaluateFilter(TFilter& Filter) {
  // The root counts as a part of an AND: only records whose bits are set in the starting bitmap
  // need a test.
  return EvaluateNode(Filter, Filter.Tree(), Filter.Bitmap(), kOpAnd);
}

// Evaluates a tree by the levels stored in its nodes: level 0 parts are read record by record,
// single conditions come from an index, and NOT, AND and OR combine the bitmaps of their operands.
// Returns true when a walk was interrupted; Bitmap then holds no usable result and the pass must
// be repeated.
bool TDataCursor::EvaluateNode(TFilter& Filter, const TExpToken* Node, TRecordsBitmap& Bitmap,
                               std::uint8_t ParentOp) {
  if (Filter.IsCallback() || Node == nullptr || Node->Optimization == 0) {
    return EvaluateOverRecords(Filter, Bitmap, Node, ParentOp);
  }
  if (Node->Kind == kTokenUnary) {
    if (Node->Operator != kOpNot) return EvaluateNode(Filter, Node->Left, Bitmap, ParentOp);
    TScratchBitmap copy(Bitmap);
    // kOpNot makes a record walk below cover all slots. A slot left out with its bit clear would
    // otherwise turn into a match when the result is inverted.
    if (EvaluateNode(Filter, Node->Left, *copy, kOpNot)) return true;
    Bitmap.Assign(*copy);
    Bitmap.Invert();
    return false;
  }
  if (Node->Kind == kTokenBinary && Node->Operator == kOpAnd) {
    TScratchBitmap left(Bitmap);
    if (EvaluateNode(Filter, Node->Left, *left, kOpAnd)) return true;
    // The right side starts from the left side's result, so if it needs a record walk it reads
    // only the records the left side kept. OptimizationLevel puts the better answered side on the
    // left for this reason.
    TScratchBitmap right(*left);
    if (EvaluateNode(Filter, Node->Right, *right, kOpAnd)) return true;
    Bitmap.Assign(*left);
    Bitmap.AndWith(*right);
    return false;
  }
  if (Node->Kind == kTokenBinary && Node->Operator == kOpOr) {
    TScratchBitmap left(Bitmap);
    if (EvaluateNode(Filter, Node->Left, *left, kOpOr)) return true;
    // The right side must not start from the left's result: a record the left side rejects may
    // still match on the right.
    TScratchBitmap right(Bitmap);
    right->SetAll();
    if (EvaluateNode(Filter, Node->Right, *right, kOpOr)) return true;
    Bitmap.Assign(*left);
    Bitmap.OrWith(*right);
    return false;
  }
  // What reaches this point is a single condition of level 2. The index answer replaces the bitmap
  // and ignores the bits it came in with.
  CollectCondition(Filter, Node, Bitmap);
  return false;
}

bool TDataCursor::EvaluateOverRecords(TFilter& Filter, TRecordsBitmap& Bitmap,
                                      const TExpToken* Node, std::uint8_t ParentOp) {
  TDataFile& file = table_->DataFile();
  // The record is copied here and released at once, so none is held while the expression or a
  // callback runs.
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(GetRecordSize()), 0);
  // Reads record N into the buffer; false when the table changed under the walk.
  const auto read = [&](std::int32_t N, bool& Deleted) {
    TRecord* record = nullptr;
    if (!file.GetRecord(this, N, record, TReadDirection::Forward, true)) return false;
    ++filterRecordReads_;
    Deleted = record->Deleted();
    std::memcpy(buffer.data(), record->Data(), std::min<std::size_t>(record->Size(), buffer.size()));
    file.ReleaseRecord(record);
    return true;
  };
  bool deleted = false;
  // Under AND a clear bit can never become a match, so only set bits are visited. If 40 of 10000
  // bits are set, 40 records are read.
  if (ParentOp == kOpAnd) {
    std::int32_t recordNo = 0;
    std::int32_t counter = 0;
    while (Bitmap.FindNext(recordNo, 1, counter)) {
      if (!read(recordNo, deleted)) return true;
      if (deleted) {
        // A set bit may belong to a deleted record, because an index answer from the left side of
        // an AND replaces the starting bits.
        Bitmap.ClearBit(recordNo);
      } else {
        EvaluateRecord(Filter, Node, buffer.data(), recordNo, Bitmap);
      }
    }
    return false;
  }
  // Under other operators the incoming bits are no limit, so the walk starts with all bits set and
  // tests every slot. EvaluateRecord can only clear bits, so they have to be set beforehand.
  Bitmap.SetAll();
  for (std::int32_t recordNo = 1; recordNo <= Bitmap.Size(); ++recordNo) {
    if (!read(recordNo, deleted)) return true;
    if (!deleted) EvaluateRecord(Filter, Node, buffer.data(), recordNo, Bitmap);
  }
  return false;
}

// Only ever clears the record's bit; the caller must have set it. Without a callback or a node the
// record is kept.
void TDataCursor::EvaluateRecord(TFilter& Filter, const TExpToken* Node,
                                 const std::uint8_t* Buffer, std::int32_t RecordNo,
                                 TRecordsBitmap& Bitmap) {
  bool keep = true;
  if (Filter.IsCallback()) {
    keep = Filter.Callback()(Filter.UserData(), Buffer, RecordNo);
  } else if (Node != nullptr) {
    TTokenHolder result(EvaluateExpression(Node, Buffer, FilterContext()));
    keep = Holds(result.get());
  }
  if (!keep) Bitmap.ClearBit(RecordNo);
}

// Supplies a column's value to the evaluator. The node's buffer is sized first and zeroed before
// the read, so no bytes of the previous record's value remain in it.
void TDataCursor::ReadFilterField(const std::uint8_t* Buffer, TExpToken& Node) {
  const TFieldDescriptor& field = fields_.GetTableFieldDesc(Node.FieldNo);
  bool isNull = true;
  if (field.FieldType != kFieldBlob) {
    Node.SetDataSize(field.PhysicalSize);
    std::memset(Node.Data, 0, static_cast<std::size_t>(Node.DataCapacity));
    GetTableField(Node.FieldNo, Buffer, isNull, Node.Data);
    Node.IsNull = isNull ? 1 : 0;
    return;
  }
  std::int32_t reference = 0;
  // The reference is read only to learn whether the blob is null; the contents come from the blob
  // calls below.
  GetTableField(Node.FieldNo, Buffer, isNull, reinterpret_cast<std::uint8_t*>(&reference));
  Node.IsNull = isNull ? 1 : 0;
  // A null blob still gets a one-byte zero value, so the buffer reads as empty text.
  Node.SetDataSize(1);
  Node.Data[0] = 0;
  if (isNull) return;
  // Opened engine-owned on the record being evaluated, read whole and freed.
  const TBlobField blob{Node.FieldNo, const_cast<std::uint8_t*>(Buffer), TFieldNumbering::Table};
  if (const std::uint16_t code = OpenBlob(blob, TBlobOwner::Engine, TBlobMode::Read)) Raise(code);
  try {
    std::uint32_t size = 0;
    if (const std::uint16_t code = GetBlobSize(blob, size)) Raise(code);
    // One byte more than the blob holds, zeroed below, so the contents always end in a zero byte.
    // A blob of 10 bytes takes 11.
    Node.SetDataSize(static_cast<std::int32_t>(size) + 1);
    std::memset(Node.Data, 0, size + 1u);
    std::uint32_t count = 0;
    if (size > 0) {
      if (const std::uint16_t code = ReadBlob(blob, count, size, Node.Data, 0)) Raise(code);
    }
  } catch (...) {
    // The blob was opened for this one read, so it must be freed on a failure too. The result of
    // freeing is ignored here so that the first error is the one that gets out.
    FreeBlob(blob, TBlobOwner::Engine);
    throw;
  }
  if (const std::uint16_t code = FreeBlob(blob, TBlobOwner::Engine)) Raise(code);
}

// --- Optimisation levels ---

std::uint8_t TDataCursor::GetConditionOptimization(std::uint8_t ParentOp, TExpToken* Node,
                                                   bool Counting) {
  return OptimizationLevel(ParentOp, Node, Counting, 0);
}

// Gives a node 2 when indexes answer it fully, 1 when they answer part of an AND, and 0 when
// records must be read. The level is stored in the node, where EvaluateNode finds it. With
// Counting set, conditions that match nearly everything are put back to 0.
std::uint8_t TDataCursor::OptimizationLevel(std::uint8_t ParentOp, TExpToken* Node, bool Counting,
                                            int Depth) {
  if (Node == nullptr) return 0;
  const auto child = [&](std::uint8_t Op, TExpToken* Child) {
    return OptimizationLevel(Op, Child, Counting, Depth + 1);
  };
  std::uint8_t level = 0;
  bool condition = false;
  if ((resultSetMode_ && !sourceTableMode_) || Depth > kMaxOptimizedDepth) {
    // Deeper parts of very long chains are left to the evaluator, which
    // walks them without recursing.
    level = 0;
  } else if (Node->Kind == kTokenUnary) {
    if (Node->Operator == kOpNot || Node->Operator == kOpNegate ||
        Node->Operator == kOpPlusSign) {
      level = child(Node->Operator, Node->Left);
    }
  } else if (Node->Kind == kTokenBinary && Node->Operator == kOpAnd) {
    const std::uint8_t left = child(kOpAnd, Node->Left);
    const std::uint8_t right = child(kOpAnd, Node->Right);
    if (left == 2 && right == 2) {
      level = 2;
    } else if (left > 0 || right > 0) {
      level = 1;
      // The better answered side goes first.
      if (left < right) std::swap(Node->Left, Node->Right);
    }
  } else if (Node->Kind == kTokenBinary && Node->Operator == kOpOr) {
    const std::uint8_t left = child(kOpOr, Node->Left);
    const std::uint8_t right = child(kOpOr, Node->Right);
    // An OR gains nothing from one indexed side: the records that side rejects would still have to
    // be read for the other.
    level = left == 2 && right == 2 ? 2 : 0;
  } else if ((Node->Kind == kTokenBinary && IsComparison(Node->Operator)) ||
             Node->Kind == kTokenStringCompare ||
             (Node->Kind == kTokenPredicate && IsRangePredicate(Node->Operator))) {
    condition = true;
    level = ConditionLevel(Node);
  }
  // An index walk that yields nearly all records saves little over testing them directly. The test
  // is left out when ParentOp is 0.
  if (condition && level == 2 && Counting && ParentOp != 0 && table_ != nullptr) {
    TCursorIndexScope index(*this);
    FindConditionIndex(Node);
    TConditionPlan plan;
    BuildConditionKeyRange(Node, plan);
    std::int64_t count = 0;
    ForEachPlanRange(plan, [&](const TKeyRange& range) { count += CountKeysBetween(range); });
    const std::int64_t records = table_->RecordCount();
    // A negated plan holds the keys that do not match. With 1000 records and 50 keys in a NOT IN
    // list, 950 match.
    if (plan.Negate) count = records - count;
    // With 1000 records the limit is 900: a count of 900 keeps level 2, while 901 falls back to 0.
    if (count > records * 9 / 10) level = 0;
  }
  Node->Optimization = level;
  return level;
}

std::uint8_t TDataCursor::ConditionLevel(const TExpToken* Node) {
  if (table_ == nullptr) return 0;
  // A successful search changes the cursor's current index, so the scope has to surround it.
  TCursorIndexScope index(*this);
  return FindConditionIndex(Node) ? 2 : 0;
}

namespace {

// Whether an index key of Field can hold the constant exactly, so that key
// order answers the comparison as the evaluator would.
bool ConstantFits(const TFieldDescriptor& Field, const TExpToken* Constant, bool Language) {
  if (Constant == nullptr || Constant->Kind != kTokenConstant || Constant->IsParameter) return false;
  // A null needs no exact place among the keys; BuildConditionKeyRange treats it separately.
  if (Constant->IsNull) return true;
  if (Field.FieldType == kFieldString) {
    // With a language a cut constant has no exact place among the keys.
    return Constant->DataType == kFieldString &&
           (!Language || Constant->AsText().size() < Field.PhysicalSize);
  }
  return Constant->DataType == Field.FieldType &&
         (Field.FieldType != kFieldBcd || Constant->Scale == Field.PhysicalScale);
}

}  // namespace

// Decides whether an index can answer the condition and, if so, makes that index current. Callers
// hold a TCursorIndexScope around it, and BuildConditionKeyRange relies on the key layout it
// leaves behind.
bool TDataCursor::FindConditionIndex(const TExpToken* Node) {
  bool upper = false;
  const TExpToken* column = ConditionColumn(Node->Left, upper);
  if (column == nullptr || column->FieldNo == 0 || column->FieldNo > table_->FieldCount()) {
    return false;
  }
  const TFieldDescriptor& field = fields_.GetTableFieldDesc(column->FieldNo);
  if (!KeyableType(field.FieldType)) return false;
  const bool isString = field.FieldType == kFieldString;
  const bool language = fields_.LanguageId() != 0;
  if (upper && !isString) return false;
  // UPPER(Name) = 'ABC' needs an index that ignores case, while Name = 'ABC' needs one that keeps
  // it. Case has no bearing on other field types or on a comparison with null, so anyCase then
  // accepts either kind.
  bool caseInsensitive = upper;
  bool anyCase = !isString;
  if (Node->Kind == kTokenStringCompare) {
    if (!isString || !ConstantFits(field, Node->Right, language)) return false;
    if (Node->Right->IsNull) {
      anyCase = true;
    } else {
      caseInsensitive = upper || Node->CaseInsensitive != 0;
      // Under a collation the keys that start with a prefix are not one
      // stretch of the key order: evaluated record by record.
      if (language && Node->PartialLength > 0) return false;
    }
  } else if (Node->Kind == kTokenBinary) {
    if (!ConstantFits(field, Node->Right, language)) return false;
    if (Node->Right->IsNull) anyCase = true;
  } else {
    if (Node->Right == nullptr) return false;
    // A single element that does not fit turns down the whole list, as the index could then answer
    // only part of it.
    const bool fits = ForEachListValue(Node, [&](const TExpToken& element) {
      return ConstantFits(field, &element, language);
    });
    if (!fits) return false;
  }
  return FindIndexForField(column->FieldNo, caseInsensitive, anyCase);
}

// Takes the first index that leads with the field; slot 0 is the primary index and is passed over
// when there is none. Fields after the first do not matter, because the ranges leave them open. On
// success that index becomes current.
bool TDataCursor::FindIndexForField(std::uint16_t FieldNo, bool CaseInsensitive, bool AnyCase) {
  TIndexFile& file = table_->IndexFile();
  const bool isString = fields_.GetTableFieldDesc(FieldNo).FieldType == kFieldString;
  for (int slot = NoPrimaryIndex() ? 1 : 0; slot <= file.SecondaryIndexCount(); ++slot) {
    const TIndexDef def = file.GetIndexDef(slot);
    if (def.IndexFieldCount == 0 || def.FieldNumbers[0] != FieldNo) continue;
    // A first field ordered against its index keeps inverted keys: not used.
    if (def.FieldDescending[0] && !def.Descending) continue;
    if (isString && !AnyCase && def.CaseInsensitive != CaseInsensitive) continue;
    SetIndexNo(static_cast<std::uint8_t>(slot));
    return true;
  }
  return false;
}

// --- Conditions answered from an index ---

void TDataCursor::CollectCondition(const TFilter& Filter, const TExpToken* Node,
                                   TRecordsBitmap& Bitmap) {
  // The plan's keys are laid out for the index found below, so the scope must last until the final
  // range has been collected.
  TCursorIndexScope index(*this);
  // The level was set earlier, when a fitting index existed. Should none be found now, this raises
  // rather than giving a wrong answer.
  if (!FindConditionIndex(Node)) RaiseEngineError(kFilterError, ErrorName());
  TConditionPlan plan;
  BuildConditionKeyRange(Node, plan);
  // A complement, or a range whose count failed, is collected aside (the
  // first straight into Bitmap) and added.
  std::optional<TScratchBitmap> scratch;
  const auto part = [&]() -> TRecordsBitmap& {
    if (!scratch) {
      scratch.emplace();
      (*scratch)->SetSize(Bitmap.Size());
    }
    return **scratch;
  };
  const bool complement = Filter.MayUseComplement() && fields_.LanguageId() == 0;
  // Other ranges only add records: their entries are marked straight into
  // Bitmap, so that a list of many keys costs a walk per key rather than a
  // pass over the whole bitmap. A walk the tree changed under may have marked
  // stale entries: then all the ranges are collected again.
  const auto collect = [&] {
    Bitmap.ClearAll();
    bool first = true;
    bool walked = true;
    ForEachPlanRange(plan, [&](const TKeyRange& range) {
      // ForEachPlanRange cannot be stopped from here, so after an interrupted walk the remaining
      // ranges are passed over quickly.
      if (!walked) return;
      // The range's counts serve both the choice and the walk, unless the
      // tree changed between them.
      std::int32_t below = 0;
      std::int32_t last = 0;
      const bool counted = CountKeyRange(range, below, last);
      // Collecting what lies outside is shorter when a range covers more than half the records.
      // With 1000 records, below 100 and last 800, the 700 entries inside exceed 500, so the other
      // 300 are walked instead.
      if (counted && !(complement && last - below > table_->RecordCount() / 2)) {
        walked = MarkEntries(below, last, Bitmap);
      } else {
        TRecordsBitmap& target = first ? Bitmap : part();
        if (counted) {
          CollectComplement(range, target);
        } else {
          CollectKeyRange(range, target);
        }
        // The first range was collected straight into Bitmap; a later one went to the scratch
        // bitmap and has to be merged in.
        if (!first) Bitmap.OrWith(target);
      }
      first = false;
    });
    return walked;
  };
  while (!collect()) {
  }
  if (plan.Negate) Bitmap.Invert();
  // The ranges hold keys with a value only; inverting took in the null keys.
  if (plan.NullsMatch != plan.Negate) {
    TKeyRange nulls;
    // The first byte of a key part is 0 for a null and 1 for a value, so one byte is enough to
    // enclose the null keys.
    nulls.Low[0] = nulls.High[0] = 0;
    PadKeyLow(nulls.Low.data(), 1);
    PadKeyHigh(nulls.High.data(), 1);
    if (descending_) std::swap(nulls.Low, nulls.High);
    CollectKeyRange(nulls, part());
    if (plan.NullsMatch) {
      Bitmap.OrWith(part());
    } else {
      part().Invert();
      Bitmap.AndWith(part());
    }
  }
}

namespace {

// Sorts the keys of Size bytes each laid end to end in Keys by their bytes
// and drops repeats. An IN list can give a million keys: keys already in
// order are only checked, and keys that differ in at most eight of their
// bytes (a number's, a date's, a short text's) are sorted as 64-bit numbers
// of those bytes in linear time; others by comparing their bytes.
void SortUniqueKeys(std::vector<std::uint8_t>& Keys, std::size_t Size) {
  const std::size_t count = Size == 0 ? 0 : Keys.size() / Size;
  // Fewer than two keys are already sorted and unique; this also covers a key size of 0.
  if (count < 2) return;
  const auto at = [&](std::size_t i) { return Keys.data() + i * Size; };
  // Drops the repeats of sorted keys in place.
  const auto unique = [&] {
    std::size_t kept = 1;
    for (std::size_t i = 1; i < count; ++i) {
      // The keys must be in order here, since only the last one kept is compared. The first copy
      // of a key stays and later ones are overwritten.
      if (std::memcmp(at(kept - 1), at(i), Size) == 0) continue;
      if (kept != i) std::memcpy(at(kept), at(i), Size);
      ++kept;
    }
    Keys.resize(kept * Size);
  };
  // In order, or in reverse order (a list written from the top down).
  bool sorted = true;
  bool reversed = true;
  for (std::size_t i = 1; i < count && (sorted || reversed); ++i) {
    const int order = std::memcmp(at(i - 1), at(i), Size);
    sorted = sorted && order <= 0;
    reversed = reversed && order >= 0;
  }
  if (sorted) return unique();
  if (reversed) {
    // Swaps from both ends towards the middle, which turns a descending list into an ascending one
    // without sorting.
    for (std::size_t i = 0, j = count - 1; i < j; ++i, --j) std::swap_ranges(at(i), at(i) + Size, at(j));
    return unique();
  }
  // The bytes in which some key differs from the first.
  std::vector<std::uint8_t> differs(Size, 0);
  for (std::size_t i = 1; i < count; ++i) {
    const std::uint8_t* key = at(i);
    // The exclusive or is zero where two bytes are equal, so a place stays zero only if all keys
    // agree there with the first key.
    for (std::size_t b = 0; b < Size; ++b) differs[b] |= key[b] ^ Keys[b];
  }
  std::vector<std::size_t> places;
  for (std::size_t b = 0; b < Size; ++b) {
    if (differs[b] != 0) places.push_back(b);
  }
  // The differing bytes in order as a number (of four bytes when they fit,
  // halving the memory): the other bytes are the first key's in every key,
  // so the numbers order as the keys do.
  const auto sortAsNumbers = [&](auto Zero) {
    using TNumber = decltype(Zero);
    std::vector<TNumber> numbers(count);
    for (std::size_t i = 0; i < count; ++i) {
      TNumber number = 0;
      // The earliest differing byte ends up highest, which keeps the byte order of the keys.
      // Differing bytes 1 and 2 give 1 * 256 + 2 = 258.
      for (const std::size_t b : places) number = static_cast<TNumber>(number << 8 | at(i)[b]);
      numbers[i] = number;
    }
    SortByKey(numbers.data(), count, [](TNumber Number) { return std::uint64_t{Number}; });
    for (std::size_t i = 0; i < count; ++i) {
      std::uint8_t* key = at(i);
      TNumber number = numbers[i];
      // Unpacks from the last place to the first, as the lowest byte of the number belongs to the
      // last place. The other bytes of the slot are the same in all keys and need no change.
      for (std::size_t p = places.size(); p-- > 0;) {
        key[places[p]] = static_cast<std::uint8_t>(number & 0xFF);
        number = static_cast<TNumber>(number >> 8);
      }
    }
    unique();
  };
  if (places.size() <= 4) return sortAsNumbers(std::uint32_t{0});
  if (places.size() <= 8) return sortAsNumbers(std::uint64_t{0});
  std::vector<std::uint32_t> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = static_cast<std::uint32_t>(i);
  // Sorts 32-bit positions instead of the keys, so that long keys are copied only once, into
  // sortedKeys.
  std::sort(order.begin(), order.end(),
            [&](std::uint32_t a, std::uint32_t b) { return std::memcmp(at(a), at(b), Size) < 0; });
  std::vector<std::uint8_t> sortedKeys(Keys.size());
  for (std::size_t i = 0; i < count; ++i) std::memcpy(sortedKeys.data() + i * Size, at(order[i]), Size);
  Keys.swap(sortedKeys);
  unique();
}

}  // namespace

// Turns two bounds on the first field into full keys for the current index. A given bound must
// have keyLength_ readable bytes, of which the first LowLength or HighLength count; the rest is
// padded. A null pointer leaves that side open.
TDataCursor::TKeyRange TDataCursor::KeyRangeOf(const std::uint8_t* Low, std::size_t LowLength,
                                               bool LowExcluded, const std::uint8_t* High,
                                               std::size_t HighLength, bool HighExcluded) const {
  TKeyRange range;
  if (Low != nullptr) {
    std::memcpy(range.Low.data(), Low, keyLength_);
  } else {
    // An open low end starts at the value marker 1 and not at 0, which keeps the null keys out of
    // the range.
    range.Low[0] = 1;
    LowLength = 1;
  }
  if (High != nullptr) {
    std::memcpy(range.High.data(), High, keyLength_);
  } else {
    range.High[0] = 1;
    HighLength = 1;
  }
  // Padding decides on which side of the bound the keys with an equal first field fall. In an
  // index on A, B, the condition A > 5 pads 5 high and so passes over 5 with any B, while A >= 5
  // pads low and takes them in.
  if (LowExcluded) {
    PadKeyHigh(range.Low.data(), LowLength);
  } else {
    PadKeyLow(range.Low.data(), LowLength);
  }
  if (HighExcluded) {
    PadKeyLow(range.High.data(), HighLength);
  } else {
    PadKeyHigh(range.High.data(), HighLength);
  }
  range.LowExcluded = LowExcluded;
  range.HighExcluded = HighExcluded;
  // In a descending index the larger value comes first, so the ends change places together with
  // their excluded flags.
  if (descending_) {
    std::swap(range.Low, range.High);
    std::swap(range.LowExcluded, range.HighExcluded);
  }
  return range;
}

template <typename TVisit>
void TDataCursor::ForEachPlanRange(const TConditionPlan& Plan, TVisit Visit) const {
  for (const TKeyRange& range : Plan.Ranges) Visit(range);
  const std::size_t size = keyLength_;
  // EqualKeys is cut by the current key length, so the plan must be visited while the index it was
  // built for is current. The test of size keeps a zero length from looping forever.
  for (std::size_t at = 0; size > 0 && at + size <= Plan.EqualKeys.size(); at += size) {
    const std::uint8_t* key = Plan.EqualKeys.data() + at;
    Visit(KeyRangeOf(key, Plan.EqualLength, false, key, Plan.EqualLength, false));
  }
}

void TDataCursor::BuildConditionKeyRange(const TExpToken* Node, TConditionPlan& Plan) {
  Plan = TConditionPlan{};
  // Records whose field is null all answer alike: ask the evaluator.
  {
    const std::vector<std::uint8_t> empty(static_cast<std::size_t>(GetRecordSize()), 0);
    TTokenHolder result(EvaluateExpression(Node, empty.data(), FilterContext()));
    Plan.NullsMatch = Holds(result.get());
  }
  const KeyFieldDesc& field = keyLayout_.Fields[0];
  const bool isString = field.FieldType == kFieldString;
  // One marker byte in front of the field's bytes.
  const std::size_t length = field.PhysicalSize + 1u;
  // Encodes a constant as the first key part; false when a string constant
  // is longer than the field holds (the key then holds its cut prefix, which
  // lies below the constant with no stored value in between).
  const auto encode = [&](const TExpToken* Constant, bool Fold, std::uint8_t* Key) {
    // The whole buffer is cleared, so bytes behind a short text, and those of later key fields,
    // are zero. Equal values therefore give identical keys, as SortUniqueKeys needs to find
    // repeats.
    std::memset(Key, 0, kRangeKeySize);
    Key[0] = 1;
    if (!isString) {
      EncodeKeyField(field, Constant->Data, Key, fields_.SortId(), fields_.LanguageId(), false,
                     false);
      return true;
    }
    std::string text(Constant->AsText());
    if (Fold) text = UpperCaseLocale(fields_.LanguageId(), fields_.SortId(), text);
    // The field's last byte is not used for text. With a PhysicalSize of 6, five bytes fit:
    // 'ABCDEFG' is encoded as 'ABCDE' and reported as cut.
    const std::size_t room = field.PhysicalSize - 1u;
    std::memcpy(Key + 1, text.data(), std::min(room, text.size()));
    return text.size() <= room;
  };
  const auto add = [&](const std::uint8_t* Low, std::size_t LowLength, bool LowExcluded,
                       const std::uint8_t* High, std::size_t HighLength, bool HighExcluded) {
    Plan.Ranges.push_back(KeyRangeOf(Low, LowLength, LowExcluded, High, HighLength, HighExcluded));
  };
  // A null without a type has no order; a null string compares as ''.
  const auto NullBound = [](const TExpToken* Constant) {
    return Constant->IsNull && Constant->DataType != kFieldString;
  };
  std::array<std::uint8_t, kRangeKeySize> key{};
  std::array<std::uint8_t, kRangeKeySize> key2{};
  const bool fold = Node->Kind == kTokenStringCompare && Node->CaseInsensitive != 0;

  if (Node->Kind == kTokenPredicate) {
    Plan.Negate = Node->Operator == kOpNotInList || Node->Operator == kOpNotBetween;
    if (Node->Operator == kOpInList || Node->Operator == kOpNotInList) {
      std::vector<std::uint8_t>& keys = Plan.EqualKeys;
      keys.reserve(ListValueCount(Node) * keyLength_);
      ForEachListValue(Node, [&](const TExpToken& element) {
        // Nulls and texts too long for the field equal no stored value, so they add no key.
        if (element.IsNull || !encode(&element, false, key.data())) return true;
        keys.insert(keys.end(), key.begin(), key.begin() + keyLength_);
        return true;
      });
      Plan.EqualLength = length;
      SortUniqueKeys(keys, keyLength_);
      return;
    }
    const TExpToken* lower = Node->Right;
    const TExpToken* upper = lower->Next;
    if (upper == nullptr || NullBound(lower) || NullBound(upper)) return;
    const bool lowerFits = encode(lower, false, key.data());
    encode(upper, false, key2.data());
    // If the lower constant was cut, its prefix lies below it and must be excluded. A cut upper
    // constant needs no such care: its prefix also lies below it and rightly belongs to the range.
    add(key.data(), length, !lowerFits, key2.data(), length, false);
    return;
  }

  const TExpToken* constant = Node->Right;
  std::uint8_t op = Node->Operator;
  if (op == kOpNotEqual) {
    // <> is planned as = and inverted by CollectCondition, which takes a single range instead of
    // one on either side.
    Plan.Negate = true;
    op = kOpEqual;
  }
  // Nothing with a value equals a null; a null string orders as empty text.
  if (constant->IsNull && (op == kOpEqual || NullBound(constant))) return;
  if (Node->Kind == kTokenStringCompare && Node->PartialLength > 0) {
    const auto partial = static_cast<std::size_t>(Node->PartialLength);
    if (!encode(constant, fold, key.data()) || partial >= field.PhysicalSize) return;
    // Only the marker and the prefix count, and the rest is padded low and high. For a prefix of 2
    // in 'AB', three bytes are fixed and the range runs over the keys that begin with AB.
    add(key.data(), partial + 1, false, key.data(), partial + 1, false);
    return;
  }
  const bool fits = encode(constant, fold, key.data());
  switch (op) {
    case kOpEqual:
      if (fits) add(key.data(), length, false, key.data(), length, false);
      return;
    case kOpLess:
    case kOpLessEqual:
      // A cut constant turns < into <=. For < 'ABCDEFG' in a field of five letters, the stored
      // value 'ABCDE' is smaller and must be included.
      add(nullptr, 1, false, key.data(), length, fits && op == kOpLess);
      return;
    default:  // > and >=
      // The reverse holds here: 'ABCDE' is not above 'ABCDEFG', so a cut constant excludes its
      // prefix even for >=.
      add(key.data(), length, !fits || op == kOpGreater, nullptr, 1, false);
      return;
  }
}

// --- Bitmaps that follow written records ---

void TDataCursor::UpdateBitmapsForRecord(std::int32_t RecordNo, const std::uint8_t* Record) {
  if (!bitmapMode_) return;
  const std::int32_t slots = table_->RecordSlotCount();
  // A new record may have added a slot, so the bitmaps grow before its bit is touched.
  visibleRecords_->SetSize(slots);
  if (slots == 0) {
    rangeRecords_->SetSize(0);
    liveRecords_->SetSize(0);
    return;
  }
  if (RecordNo < 1 || RecordNo > slots) return;
  if (rangeActive_ && RangesServed()) {
    TCursorIndexScope index(*this);
    // In record order the range belongs to the index in orderIndexNo_, so the key has to be built
    // with that index's layout.
    if (WalkingRecordOrder()) index.Switch(orderIndexNo_);
    rangeRecords_->SetSize(slots);
    std::vector<std::uint8_t> key(kRangeKeySize, 0);
    BuildKey(Record, key.data());
    if (KeyBelowRange(key.data()) || KeyAboveRange(key.data())) {
      rangeRecords_->ClearBit(RecordNo);
    } else {
      rangeRecords_->SetBit(RecordNo);
    }
  }
  liveRecords_->SetSize(slots);
  liveRecords_->SetBit(RecordNo);
  for (const std::unique_ptr<TFilter>& filter : filters_) {
    if (filter->Active()) filter->EvaluateRecord(RecordNo, Record);
  }
  ComputeVisible();
}

// The counterpart for a deleted record: its bit is cleared in the range, live and active filter
// bitmaps, and the visible records are combined again. A visible bitmap of size 0 has not been
// built, so there is nothing to clear.
void TDataCursor::RemoveRecordFromBitmaps(std::int32_t RecordNo) {
  if (!bitmapMode_ || visibleRecords_->Size() == 0) return;
  const auto clear = [RecordNo](TRecordsBitmap& Bitmap) {
    // The bitmaps can differ in size, so the number is checked against the one being changed.
    if (RecordNo >= 1 && RecordNo <= Bitmap.Size()) Bitmap.ClearBit(RecordNo);
  };
  if (rangeActive_) clear(*rangeRecords_);
  clear(*liveRecords_);
  for (const std::unique_ptr<TFilter>& filter : filters_) {
    if (filter->Active()) filter->RemoveRecord(RecordNo);
  }
  ComputeVisible();
}

}  // namespace norvik
