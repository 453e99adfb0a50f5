/*
 * Packs constants into one block of bytes with a small entry for each, and makes a token from an
 * entry again on demand. Store writes a value's bytes, then its text unless the value yields it,
 * and Load reads them back. Copies share one store, so changes go through Writable, which splits
 * off a private store or drops the kept results. SharedSet and SharedConversion keep their last
 * result in the store, under its lock.
 */
#include "engine/storage/expr/constant_list.h"

#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "engine/storage/expr/expression_values.h"
#include "engine/storage/field_types.h"

namespace norvik {

void FreeConstantList(TConstantList*& List) {
  delete List;
  List = nullptr;
}

namespace {

// An integer's text as the parser keeps it when written plainly: its digits
// after a minus for a negative value.
std::string IntegerText(const std::uint8_t* Data) {
  std::int32_t Value = 0;
  // Copied rather than cast, since a value may start at any offset in the block, aligned or not.
  std::memcpy(&Value, Data, sizeof Value);
  return std::to_string(Value);
}

// Whether a constant's text can be made again from its value bytes: a quoted
// text's text is its value without the closing zero, a plainly written
// integer's its digits. Such a text is not kept beside the value.
bool TextComesFromValue(const TExpToken& Constant, std::size_t DataBytes) {
  if (static_cast<std::size_t>(Constant.DataSize) != DataBytes || Constant.IsNull) return false;
  if (Constant.DataType == kFieldString) {
    // The text abc has the value bytes a, b, c and zero: 4 == 3 + 1, so no separate text is kept.
    return DataBytes == Constant.Text.size() + 1 && Constant.Data[Constant.Text.size()] == 0 &&
           std::memcmp(Constant.Data, Constant.Text.data(), Constant.Text.size()) == 0;
  }
  // An integer written 007 gives the digits 7, which differ, so its text is kept.
  return Constant.DataType == kFieldInteger && DataBytes == sizeof(std::int32_t) &&
         Constant.Text == IntegerText(Constant.Data);
}

}  // namespace

TConstantList::TEntry TConstantList::Store(TStore& Into, const TExpToken& Constant) {
  const std::size_t DataBytes = Constant.DataSize > 0 && Constant.Data != nullptr
                                    ? static_cast<std::size_t>(
                                          std::min(Constant.DataSize, Constant.DataCapacity))
                                    : 0;
  const std::size_t Offset = Into.Bytes.size();
  // Offsets are 32 bits wide. The test comes before the first insert, so a list that is too long
  // throws with its bytes unchanged.
  if (Offset + DataBytes + Constant.Text.size() > std::numeric_limits<std::uint32_t>::max()) {
    throw std::length_error("IN list too long");
  }
  const bool TextIsValue = TextComesFromValue(Constant, DataBytes);
  TEntry Entry{};
  Entry.Offset = static_cast<std::uint32_t>(Offset);
  Entry.DataSize = Constant.DataSize;
  Entry.TextSize = TextIsValue ? kTextIsValue : static_cast<std::uint32_t>(Constant.Text.size());
  Entry.DataType = Constant.DataType;
  Entry.SubType = Constant.SubType;
  Entry.Scale = Constant.Scale;
  Entry.IsNull = Constant.IsNull;
  Into.Bytes.insert(Into.Bytes.end(), Constant.Data, Constant.Data + DataBytes);
  if (!TextIsValue) Into.Bytes.insert(Into.Bytes.end(), Constant.Text.begin(), Constant.Text.end());
  return Entry;
}

TConstantList::TStore& TConstantList::Writable() {
  if (store_ == nullptr) {
    store_ = std::make_shared<TStore>();
  } else if (store_.use_count() > 1) {
    auto Copy = std::make_shared<TStore>();
    // Only the values are copied: the new store starts without a set or conversion, and the old
    // one keeps its own for its remaining holders.
    Copy->Entries = store_->Entries;
    Copy->Bytes = store_->Bytes;
    store_ = std::move(Copy);
  } else {
    // The values change: a set or conversion made of them no longer answers
    // for them.
    store_->SetMade = false;
    store_->Set.reset();
    store_->ConversionMade = false;
    store_->Conversion.reset();
  }
  return *store_;
}

void TConstantList::Reserve(std::size_t Count, std::size_t Bytes) {
  TStore& Into = Writable();
  Into.Entries.reserve(Into.Entries.size() + Count);
  Into.Bytes.reserve(Into.Bytes.size() + Bytes);
}

void TConstantList::Append(const TExpToken& Constant) {
  TStore& Into = Writable();
  Into.Entries.push_back(Store(Into, Constant));
}

// Index must be below Count(). The new bytes go to the block's end, so other entries' offsets stay
// valid.
void TConstantList::Replace(std::size_t Index, const TExpToken& Constant) {
  // The old bytes stay unused: a value is replaced at most once, by typing.
  TStore& Into = Writable();
  Into.Entries[Index] = Store(Into, Constant);
}

void TConstantList::Load(std::size_t Index, TExpToken& Into) const {
  const TEntry& Entry = store_->Entries[Index];
  Into.Reset();
  Into.Kind = kTokenConstant;
  Into.DataType = Entry.DataType;
  Into.SubType = Entry.SubType;
  Into.Scale = Entry.Scale;
  Into.IsNull = Entry.IsNull;
  const std::uint8_t* Bytes = store_->Bytes.data() + Entry.Offset;
  const std::size_t DataBytes = Entry.DataSize > 0 ? static_cast<std::size_t>(Entry.DataSize) : 0;
  Into.SetDataSize(Entry.DataSize);
  if (DataBytes > 0) std::memcpy(Into.Data, Bytes, DataBytes);
  if (Entry.TextSize == kTextIsValue && Entry.DataType == kFieldString) {
    // DataBytes is at least 1 here: Store marks a text this way only when a closing zero ends its
    // value.
    Into.Text.assign(reinterpret_cast<const char*>(Bytes), DataBytes - 1);
  } else if (Entry.TextSize == kTextIsValue) {
    Into.Text = IntegerText(Bytes);
  } else {
    Into.Text.assign(reinterpret_cast<const char*>(Bytes + DataBytes), Entry.TextSize);
  }
}

// Order counts, but texts are not compared: integers with equal bytes are the same however they
// were written.
bool TConstantList::SameAs(const TConstantList& Other) const {
  if (Count() != Other.Count()) return false;
  if (store_ == Other.store_) return true;
  for (std::size_t I = 0; I < Count(); ++I) {
    const TEntry& A = store_->Entries[I];
    const TEntry& B = Other.store_->Entries[I];
    if (A.DataType != B.DataType || A.SubType != B.SubType || A.Scale != B.Scale ||
        A.IsNull != B.IsNull || A.DataSize != B.DataSize) {
      return false;
    }
    if (A.DataSize > 0 && std::memcmp(store_->Bytes.data() + A.Offset, Other.store_->Bytes.data() + B.Offset,
                                      static_cast<std::size_t>(A.DataSize)) != 0) {
      return false;
    }
  }
  return true;
}

std::shared_ptr<const TInListSet> TConstantList::SharedSet(std::uint16_t LanguageId, std::uint16_t SortId,
                                                           TSetMaker Make) const {
  if (store_ == nullptr) return Make(*this, LanguageId, SortId);
  // Held while Make runs, so that a second caller waits and finds the set made. Make must not ask
  // this list for a shared result, as the lock is not recursive.
  std::lock_guard<std::mutex> Guard(store_->SetLock);
  if (!store_->SetMade || store_->SetLanguageId != LanguageId || store_->SetSortId != SortId) {
    store_->Set = Make(*this, LanguageId, SortId);
    // Marked only after Make returns: if it throws, an earlier set still stands beside its own
    // collation.
    store_->SetMade = true;
    store_->SetLanguageId = LanguageId;
    store_->SetSortId = SortId;
  }
  return store_->Set;
}

TConstantList TConstantList::SharedConversion(const TTargetType& Target, TConverter Convert) const {
  TConstantList Converted;
  if (store_ == nullptr) {
    Convert(*this, Target, Converted);
    return Converted;
  }
  std::lock_guard<std::mutex> Guard(store_->SetLock);
  if (!store_->ConversionMade || !(store_->ConversionTarget == Target)) {
    // If Convert copies this list into Converted and then replaces values there, Writable finds
    // the store shared and leaves this one as it was.
    Convert(*this, Target, Converted);
    // A list converted to itself (nothing to change) keeps no reference to itself.
    store_->Conversion = Converted.store_ != store_ ? Converted.store_ : nullptr;
    store_->ConversionMade = true;
    store_->ConversionTarget = Target;
    return Converted;
  }
  Converted.store_ = store_->Conversion != nullptr ? store_->Conversion : store_;
  return Converted;
}

// An entry has no room for the operands, names and other fields tested here, so Load could not
// give them back. DataSize must fit the capacity because Store copies at most the capacity but
// records DataSize, which Load copies in full.
bool IsListableConstant(const TExpToken* Node) {
  return Node != nullptr && Node->Kind == kTokenConstant && !Node->IsParameter &&
         Node->Left == nullptr && Node->Right == nullptr && Node->Third == nullptr &&
         Node->Next == nullptr && Node->Name.empty() && Node->TableName.empty() &&
         Node->SubQuery == nullptr && Node->SourceTable == nullptr && Node->NameFromString == 0 &&
         Node->Optimization == 0 && Node->PartialLength == 0 && Node->CaseInsensitive == 0 &&
         Node->Operator == 0 && Node->FieldNo == 0 && Node->DataSize <= Node->DataCapacity;
}

// Two plain constants and a compact node of ten values count as 12.
std::size_t ListValueCount(const TExpToken* Owner) {
  std::size_t Count = 0;
  for (const TExpToken* Element = Owner->Right; Element != nullptr; Element = Element->Next) {
    Count += Element->Kind == kTokenConstantList ? Element->List->Count() : 1;
  }
  return Count;
}

TExpToken* MakeConstantListNode(TConstantList* List) {
  // Owned first, so that the list is freed if AcquireToken throws; the node takes it over at
  // release.
  std::unique_ptr<TConstantList> Owned(List);
  TExpToken* Node = AcquireToken();
  Node->Kind = kTokenConstantList;
  Node->List = Owned.release();
  return Node;
}

}  // namespace norvik
