#include "engine/storage/expr/exp_token.h"

#include <cstring>

#include "engine/storage/engine_heap.h"
#include "engine/storage/expr/constant_list.h"
#include "engine/storage/expr/operator_chain.h"
#include "engine/storage/field_types.h"
#include "engine/storage/locale_text.h"

namespace norvik {

namespace {

// glibc's memset, called: the compiler expands a memset of a token buffer
// inline as a string instruction whose start-up cost dominates for buffers
// this small.
void* (*volatile ZeroFill)(void*, int, std::size_t) = std::memset;

bool SameNameIgnoringCase(const std::string& A, const std::string& B) {
  if (A.size() != B.size()) return false;
  return CompareStrLocale(0, 0, A, true, 0, B) == 0;
}

}  // namespace

TExpToken::TExpToken() {
  EnsureCapacity(1);
}

TExpToken::~TExpToken() {
  FreeCompiledCondition(Compiled);
  FreeConstantList(List);
  EnsureCapacity(0);
}

void TExpToken::EnsureCapacity(std::int32_t Need) {
  // Capacities are the inline size or whole steps, so a buffer at least Need
  // long already holds Need rounded up.
  if (Need >= 1 && Need <= DataCapacity) return;
  const bool Inline = Data == InlineData;
  if (Need < 1) {
    if (!Inline && Data != nullptr) EngineFreeMem(Data);
    Data = nullptr;
    DataCapacity = 0;
    return;
  }
  if (Need <= kTokenInlineSize) {
    // Only an empty token gets here (any buffer holds the inline size).
    Data = InlineData;
    ZeroFill(InlineData, 0, sizeof InlineData);
    DataCapacity = kTokenInlineSize;
    return;
  }
  if (Inline) {
    std::uint8_t* Grown = nullptr;
    std::size_t Capacity = 0;
    EnsureBufferSize(static_cast<std::size_t>(Need), kTokenBufferStep, Grown, Capacity);
    std::memcpy(Grown, InlineData, sizeof InlineData);
    Data = Grown;
    DataCapacity = static_cast<std::int32_t>(Capacity);
    return;
  }
  std::size_t Capacity = static_cast<std::size_t>(DataCapacity);
  EnsureBufferSize(static_cast<std::size_t>(Need), kTokenBufferStep, Data, Capacity);
  DataCapacity = static_cast<std::int32_t>(Capacity);
}

void TExpToken::SetDataSize(std::int32_t Size) {
  // A size already recorded may lack its room (SetTypedSize, or a copy of
  // such a node): then the room is made.
  if (Size == DataSize && (Size < 1 || Size <= DataCapacity)) return;
  EnsureCapacity(Size);
  DataSize = Size;
}

void TExpToken::SetTypedSize(std::int32_t Size) {
  DataSize = Size;
}

void TExpToken::ClearData() {
  if (DataCapacity > 0) ZeroFill(Data, 0, static_cast<std::size_t>(DataCapacity));
}

void TExpToken::Reset() {
  Text.clear();
  Kind = Operator = Optimization = JoinKind = InJoinCondition = 0;
  Name.clear();
  FieldNo = 0;
  TableName.clear();
  SourceTable = nullptr;
  SubQuery = nullptr;
  IsNull = IsParameter = 0;
  PartialLength = 0;
  CaseInsensitive = 0;
  DataType = SubType = 0;
  DataSize = 0;
  Scale = 0;
  NameFromString = SavedType = SavedSubType = 0;
  SavedSize = 0;
  SavedScale = 0;
  Parent = Left = Right = Third = Next = nullptr;
  FreeCompiledCondition(Compiled);
  FreeConstantList(List);
  Chain.reset();
  // A buffer grown beyond one step is given back (the token's own bytes take
  // over); the token's own bytes or one step of heap are only cleared, so
  // that evaluating texts over many records reuses them.
  if (DataCapacity > kTokenBufferStep) {
    EnsureCapacity(0);
    EnsureCapacity(1);
  } else {
    ClearData();
  }
}

void TExpToken::Assign(const TExpToken& Source) {
  if (&Source == this) return;
  Text = Source.Text;
  Name = Source.Name;
  TableName = Source.TableName;
  AssignFields(Source);
}

void TExpToken::AssignValue(const TExpToken& Source) {
  if (&Source == this) return;
  Text.clear();
  Name.clear();
  TableName.clear();
  AssignFields(Source);
}

void TExpToken::AssignFields(const TExpToken& Source) {
  Kind = Source.Kind;
  Operator = Source.Operator;
  Optimization = Source.Optimization;
  JoinKind = Source.JoinKind;
  InJoinCondition = Source.InJoinCondition;
  FieldNo = Source.FieldNo;
  SourceTable = Source.SourceTable;
  SubQuery = Source.SubQuery;
  IsNull = Source.IsNull;
  IsParameter = Source.IsParameter;
  PartialLength = Source.PartialLength;
  CaseInsensitive = Source.CaseInsensitive;
  DataType = Source.DataType;
  SubType = Source.SubType;
  DataSize = Source.DataSize;
  Scale = Source.Scale;
  NameFromString = Source.NameFromString;
  SavedType = Source.SavedType;
  SavedSubType = Source.SavedSubType;
  SavedSize = Source.SavedSize;
  SavedScale = Source.SavedScale;
  Parent = Source.Parent;
  Left = Source.Left;
  Right = Source.Right;
  Third = Source.Third;
  Next = Source.Next;
  if (List != nullptr || Source.List != nullptr) {
    FreeConstantList(List);
    if (Source.List != nullptr) List = new TConstantList(*Source.List);
  }
  Chain = Source.Chain;
  EnsureCapacity(Source.DataCapacity);
  if (Source.DataCapacity > 0) {
    std::memcpy(Data, Source.Data, static_cast<std::size_t>(Source.DataCapacity));
  }
  // Bytes beyond the source's capacity would keep an older, longer value.
  if (DataCapacity > Source.DataCapacity) {
    ZeroFill(Data + Source.DataCapacity, 0, static_cast<std::size_t>(DataCapacity - Source.DataCapacity));
  }
}

bool TExpToken::SameAs(const TExpToken& Other) const {
  if (Kind != Other.Kind || Operator != Other.Operator || IsParameter != Other.IsParameter ||
      PartialLength != Other.PartialLength || CaseInsensitive != Other.CaseInsensitive ||
      DataType != Other.DataType || SubType != Other.SubType || DataSize != Other.DataSize ||
      Scale != Other.Scale) {
    return false;
  }
  if (!SameNameIgnoringCase(Name, Other.Name) ||
      !SameNameIgnoringCase(TableName, Other.TableName)) {
    return false;
  }
  if (Kind == kTokenConstantList) {
    return List != nullptr && Other.List != nullptr && List->SameAs(*Other.List);
  }
  if (Kind == kTokenOperatorChain) {
    return Chain != nullptr && Other.Chain != nullptr &&
           (Chain == Other.Chain || Chain->SameAs(*Other.Chain));
  }
  if (Kind == kTokenConstant) {
    if (IsNull != Other.IsNull) return false;
    if (DataSize > 0 && (DataSize > DataCapacity || DataSize > Other.DataCapacity ||
                         std::memcmp(Data, Other.Data, static_cast<std::size_t>(DataSize)) != 0)) {
      return false;
    }
  }
  return true;
}

std::string_view TExpToken::AsText() const {
  if (Data == nullptr || DataSize <= 0) return {};
  const auto Limit = static_cast<std::size_t>(DataSize < DataCapacity ? DataSize : DataCapacity);
  const auto* Begin = reinterpret_cast<const char*>(Data);
  const void* Zero = std::memchr(Begin, 0, Limit);
  return std::string_view(Begin, Zero ? static_cast<const char*>(Zero) - Begin : Limit);
}

namespace {

// Spare tokens of the calling thread, in front of the shared pool: an
// evaluation takes and gives back a token for nearly every operand of every
// row, and the pool's lock would cost more than the copy. They go to the
// shared pool when the thread ends, and are counted and cleared with it.
class TThreadTokens {
 public:
  static constexpr std::size_t kCapacity = 64;

  ~TThreadTokens() {
    if (count_ > 0) ExpTokenStack().ReturnThreadSpares();
  }
  TExpToken* Take() { return count_ > 0 ? items_[--count_] : nullptr; }
  bool Give(TExpToken* Token) {
    if (count_ == kCapacity) return false;
    items_[count_++] = Token;
    return true;
  }
  std::size_t Count() const { return count_; }

 private:
  TExpToken* items_[kCapacity] = {};
  std::size_t count_ = 0;
};

thread_local TThreadTokens ThreadTokens;

}  // namespace

TExpTokenStack::TExpTokenStack() {
  Items.reserve(1024);
}

TExpTokenStack::~TExpTokenStack() {
  // The threads' spares came back when their threads ended.
  FreeItems();
}

void TExpTokenStack::Clear() {
  // The calling thread's spares first, so that they are freed too.
  if (this == &ExpTokenStack()) ReturnThreadSpares();
  FreeItems();
}

void TExpTokenStack::FreeItems() {
  std::lock_guard<std::mutex> Guard(Lock);
  while (!Items.empty()) {
    delete Items.back();
    Items.pop_back();
  }
}

void TExpTokenStack::ReturnThreadSpares() {
  std::lock_guard<std::mutex> Guard(Lock);
  while (TExpToken* Token = ThreadTokens.Take()) Items.push_back(Token);
}

TExpToken* TExpTokenStack::Take(bool ResetToken) {
  TExpToken* Token = this == &ExpTokenStack() ? ThreadTokens.Take() : nullptr;
  if (Token == nullptr) {
    std::lock_guard<std::mutex> Guard(Lock);
    if (!Items.empty()) {
      Token = Items.back();
      Items.pop_back();
    }
  }
  if (Token == nullptr) return new TExpToken();
  if (ResetToken) Token->Reset();
  return Token;
}

TExpToken* TExpTokenStack::Pop() {
  return Take(true);
}

TExpToken* TExpTokenStack::PopCopy(const TExpToken& Source, bool Texts) {
  TExpToken* Token = Take(false);
  // A grown buffer goes back to the token's own bytes first; one step of
  // heap stays, so that evaluating texts over many records reuses it.
  if (Token->DataCapacity > kTokenBufferStep) Token->Reset();
  // Assign sets every field and every value byte, so the reset's clearing
  // is not needed.
  if (Texts) {
    Token->Assign(Source);
  } else {
    Token->AssignValue(Source);
  }
  Token->Left = Token->Right = Token->Third = Token->Next = nullptr;
  Token->Chain.reset();
  return Token;
}

void TExpTokenStack::Push(TExpToken*& Token) {
  if (Token == nullptr) return;
  // A token taken again as a copy is not reset: its compiled form goes now.
  if (Token->Compiled != nullptr) FreeCompiledCondition(Token->Compiled);
  if (Token->List != nullptr) FreeConstantList(Token->List);
  Token->Chain.reset();
  if (this != &ExpTokenStack() || !ThreadTokens.Give(Token)) {
    std::lock_guard<std::mutex> Guard(Lock);
    Items.push_back(Token);
  }
  Token = nullptr;
}

std::size_t TExpTokenStack::Count() {
  const std::size_t Spares = this == &ExpTokenStack() ? ThreadTokens.Count() : 0;
  std::lock_guard<std::mutex> Guard(Lock);
  return Items.size() + Spares;
}

TExpTokenStack& ExpTokenStack() {
  static TExpTokenStack Stack;
  return Stack;
}

TExpToken* AcquireToken() {
  return ExpTokenStack().Pop();
}

TExpToken* AcquireCopy(const TExpToken& Source) {
  return ExpTokenStack().PopCopy(Source);
}

TExpToken* AcquireValueCopy(const TExpToken& Source) {
  return ExpTokenStack().PopCopy(Source, false);
}

void ReleaseToken(TExpToken*& Token) {
  ExpTokenStack().Push(Token);
}

void FreeExpressionTree(TExpToken*& Token) {
  if (Token == nullptr) return;
  // Long chains (a + b + ... with thousands of terms) must not recurse: the
  // nodes still to free form a stack linked through Next, and a node goes back
  // to the pool once its operands have (left, third, then the list elements).
  TExpToken* Pending = Token;
  Token = nullptr;
  Pending->Next = nullptr;
  while (Pending != nullptr) {
    TExpToken* Node = Pending;
    if (Node->Left == nullptr && Node->Right == nullptr && Node->Third == nullptr) {
      Pending = Node->Next;
      ReleaseToken(Node);
      continue;
    }
    if (TExpToken* List = Node->Right) {
      TExpToken* Last = List;
      while (Last->Next != nullptr) Last = Last->Next;
      Last->Next = Pending;
      Pending = List;
    }
    for (TExpToken* Operand : {Node->Third, Node->Left}) {
      if (Operand == nullptr) continue;
      Operand->Next = Pending;
      Pending = Operand;
    }
    Node->Left = Node->Right = Node->Third = nullptr;
  }
}

bool IsUpperOfColumn(const TExpToken* Token) {
  return Token != nullptr && Token->Kind == kTokenFunction && Token->Operator == kOpUpper &&
         Token->Left != nullptr && Token->Left->Kind == kTokenColumn;
}

void AppendOperand(TExpToken* Owner, TExpToken* Element) {
  TExpToken** Slot = &Owner->Right;
  while (*Slot != nullptr) Slot = &(*Slot)->Next;
  *Slot = Element;
}

TOperandList::TOperandList(TExpToken* Owner) : Owner(Owner) {
  for (TExpToken* Element = Owner->Right; Element != nullptr; Element = Element->Next) {
    Tail = Element;
  }
}

void TOperandList::Append(TExpToken* Element) {
  if (Tail == nullptr) {
    Owner->Right = Element;
  } else {
    Tail->Next = Element;
  }
  Tail = Element;
}

TExpToken* OperandAt(const TExpToken* Owner, int Index) {
  TExpToken* Element = Owner ? Owner->Right : nullptr;
  while (Element != nullptr && Index-- > 0) Element = Element->Next;
  return Element;
}

bool IsStringConstant(const TExpToken* Node) {
  return Node != nullptr && Node->Kind == kTokenConstant && Node->DataType == kFieldString &&
         !Node->IsParameter;
}

}  // namespace norvik
