#include "engine/storage/expr/constant_list.h"

#include <cstring>
#include <limits>
#include <memory>

#include "engine/storage/expr/expression_values.h"

namespace norvik {

void FreeConstantList(TConstantList*& List) {
  delete List;
  List = nullptr;
}

TConstantList::TEntry TConstantList::Store(const TExpToken& Constant) {
  const std::size_t DataBytes = Constant.DataSize > 0 && Constant.Data != nullptr
                                    ? static_cast<std::size_t>(
                                          std::min(Constant.DataSize, Constant.DataCapacity))
                                    : 0;
  const std::size_t Offset = bytes_.size();
  if (Offset + DataBytes + Constant.Text.size() > std::numeric_limits<std::uint32_t>::max()) {
    throw std::length_error("IN list too long");
  }
  TEntry Entry{};
  Entry.Offset = static_cast<std::uint32_t>(Offset);
  Entry.DataSize = Constant.DataSize;
  Entry.TextSize = static_cast<std::uint32_t>(Constant.Text.size());
  Entry.DataType = Constant.DataType;
  Entry.SubType = Constant.SubType;
  Entry.Scale = Constant.Scale;
  Entry.IsNull = Constant.IsNull;
  bytes_.insert(bytes_.end(), Constant.Data, Constant.Data + DataBytes);
  bytes_.insert(bytes_.end(), Constant.Text.begin(), Constant.Text.end());
  return Entry;
}

void TConstantList::Append(const TExpToken& Constant) {
  entries_.push_back(Store(Constant));
}

void TConstantList::Replace(std::size_t Index, const TExpToken& Constant) {
  // The old bytes stay unused: a value is replaced at most once, by typing.
  entries_[Index] = Store(Constant);
}

void TConstantList::Load(std::size_t Index, TExpToken& Into) const {
  const TEntry& Entry = entries_[Index];
  Into.Reset();
  Into.Kind = kTokenConstant;
  Into.DataType = Entry.DataType;
  Into.SubType = Entry.SubType;
  Into.Scale = Entry.Scale;
  Into.IsNull = Entry.IsNull;
  const std::uint8_t* Bytes = bytes_.data() + Entry.Offset;
  const std::size_t DataBytes = Entry.DataSize > 0 ? static_cast<std::size_t>(Entry.DataSize) : 0;
  Into.SetDataSize(Entry.DataSize);
  if (DataBytes > 0) std::memcpy(Into.Data, Bytes, DataBytes);
  Into.Text.assign(reinterpret_cast<const char*>(Bytes + DataBytes), Entry.TextSize);
}

bool TConstantList::SameAs(const TConstantList& Other) const {
  if (Count() != Other.Count()) return false;
  for (std::size_t I = 0; I < Count(); ++I) {
    const TEntry& A = entries_[I];
    const TEntry& B = Other.entries_[I];
    if (A.DataType != B.DataType || A.SubType != B.SubType || A.Scale != B.Scale ||
        A.IsNull != B.IsNull || A.DataSize != B.DataSize) {
      return false;
    }
    if (A.DataSize > 0 && std::memcmp(bytes_.data() + A.Offset, Other.bytes_.data() + B.Offset,
                                      static_cast<std::size_t>(A.DataSize)) != 0) {
      return false;
    }
  }
  return true;
}

bool IsListableConstant(const TExpToken* Node) {
  return Node != nullptr && Node->Kind == kTokenConstant && !Node->IsParameter &&
         Node->Left == nullptr && Node->Right == nullptr && Node->Third == nullptr &&
         Node->Next == nullptr && Node->Name.empty() && Node->TableName.empty() &&
         Node->SubQuery == nullptr && Node->SourceTable == nullptr && Node->NameFromString == 0 &&
         Node->Optimization == 0 && Node->PartialLength == 0 && Node->CaseInsensitive == 0 &&
         Node->Operator == 0 && Node->FieldNo == 0 && Node->DataSize <= Node->DataCapacity;
}

std::size_t ListValueCount(const TExpToken* Owner) {
  std::size_t Count = 0;
  for (const TExpToken* Element = Owner->Right; Element != nullptr; Element = Element->Next) {
    Count += Element->Kind == kTokenConstantList ? Element->List->Count() : 1;
  }
  return Count;
}

TExpToken* MakeConstantListNode(TConstantList* List) {
  std::unique_ptr<TConstantList> Owned(List);
  TExpToken* Node = AcquireToken();
  Node->Kind = kTokenConstantList;
  Node->List = Owned.release();
  return Node;
}

}  // namespace norvik
