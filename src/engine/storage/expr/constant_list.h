#pragma once

// The values of a long IN list of constants, kept as values rather than as a
// token each. Criteria that users or imports make can list a hundred
// thousand values; a token per value (and another per converted value in a
// filter's working tree) made such a statement cost several hundred bytes a
// value. The parser gives a list of kCompactListFrom or more plain constants
// one node of kind kTokenConstantList that owns the list; every reader of an
// IN list's values goes through ForEachListValue, which hands it each value
// as a token again, exactly as the parser had made it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/storage/engine_heap.h"
#include "engine/storage/expr/exp_token.h"

namespace norvik {

// IN lists with fewer values keep a token per value.
inline constexpr std::size_t kCompactListFrom = 8;

// The set a filter tests an IN list's values with (compiled_condition.h).
class TInListSet;

class TConstantList : public TEngineObject {
 public:
  TConstantList() = default;
  // A copy shares the values (and the set made of them) with the original
  // until either is changed: a statement's tree is copied for each filter
  // made from it, and an IN list can hold a million values.
  TConstantList(const TConstantList&) = default;
  TConstantList& operator=(const TConstantList&) = default;

  std::size_t Count() const { return store_ != nullptr ? store_->Entries.size() : 0; }
  // Appends a constant's value: its type, null flag, value bytes and text.
  void Append(const TExpToken& Constant);
  // Replaces the Index-th value (a text converted to a date in place).
  void Replace(std::size_t Index, const TExpToken& Constant);
  // Makes Into the Index-th value: a reset token holding the constant as the
  // parser made it (kind, text, type, null flag and value bytes).
  void Load(std::size_t Index, TExpToken& Into) const;
  bool SameAs(const TConstantList& Other) const;

  // The Index-th value read in place: its type, null flag and value bytes.
  struct TValueView {
    std::uint8_t DataType;
    std::uint8_t IsNull;
    std::int32_t DataSize;
    const std::uint8_t* Data;  // DataSize bytes
  };
  TValueView View(std::size_t Index) const {
    const TEntry& Entry = store_->Entries[Index];
    return {Entry.DataType, Entry.IsNull, Entry.DataSize, store_->Bytes.data() + Entry.Offset};
  }

  // The set Make gives for these values under a collation: made the first
  // time it is asked for and kept with the values, so that the copies of a
  // statement's tree (each filter built from it) share one set. Make may
  // give none (the values do not fit a set); that answer is kept too.
  using TSetMaker = std::shared_ptr<const TInListSet> (*)(const TConstantList& List, std::uint16_t LanguageId,
                                                         std::uint16_t SortId);
  std::shared_ptr<const TInListSet> SharedSet(std::uint16_t LanguageId, std::uint16_t SortId,
                                              TSetMaker Make) const;

  // The type a list's values are converted to for a column: the column's
  // type, subtype, size and scale.
  struct TTargetType {
    std::uint8_t DataType = 0;
    std::uint8_t SubType = 0;
    std::uint8_t Scale = 0;
    std::int32_t DataSize = 0;
    bool operator==(const TTargetType&) const = default;
  };
  // The values converted to Target by Convert (which fills Into from this
  // list): converted the first time they are asked for and kept with the
  // values, as the set is, so that each filter made from a statement's tree
  // shares one conversion.
  using TConverter = void (*)(const TConstantList& List, const TTargetType& Target, TConstantList& Into);
  TConstantList SharedConversion(const TTargetType& Target, TConverter Convert) const;

  // Makes room for Count more values of Bytes bytes together, so that a list
  // whose size is known is written once rather than moved as it grows.
  void Reserve(std::size_t Count, std::size_t Bytes);
  // The bytes the values and their texts take.
  std::size_t ByteCount() const { return store_ != nullptr ? store_->Bytes.size() : 0; }

 private:
  // TextSize of a constant whose text is made again from its value: a text
  // constant's is its value without the zero that ends it (as the parser
  // makes every quoted text), a plainly written integer's is its digits.
  static constexpr std::uint32_t kTextIsValue = 0xFFFFFFFF;
  struct TEntry {
    std::uint32_t Offset;     // value bytes, then the text, in Bytes
    std::int32_t DataSize;
    std::uint32_t TextSize;
    std::uint8_t DataType;
    std::uint8_t SubType;
    std::uint8_t Scale;
    std::uint8_t IsNull;
  };
  // The values, shared by a list's copies; changed only through a list that
  // holds it alone.
  struct TStore : public TEngineObject {
    std::vector<TEntry, TEngineAllocator<TEntry>> Entries;
    std::vector<std::uint8_t, TEngineAllocator<std::uint8_t>> Bytes;
    // The set made of the values, and the collation it was made for.
    std::mutex SetLock;
    bool SetMade = false;
    std::uint16_t SetLanguageId = 0;
    std::uint16_t SetSortId = 0;
    std::shared_ptr<const TInListSet> Set;
    // The values converted to a column's type, and that type.
    bool ConversionMade = false;
    TTargetType ConversionTarget;
    std::shared_ptr<TStore> Conversion;
  };
  TEntry Store(TStore& Into, const TExpToken& Constant);
  // The store, made or copied first when it is shared; its set is dropped.
  TStore& Writable();

  std::shared_ptr<TStore> store_;
};

// True for a value the compact list holds exactly: a constant written in the
// text (a number, a string, NULL, TRUE or a date keyword), not a parameter,
// with no operands.
bool IsListableConstant(const TExpToken* Node);

// Calls Visit(const TExpToken& Value) for each value of the operand list hung
// from Owner->Right in order, the values of a compact list one by one through
// a scratch token; stops when Visit returns false and then returns false.
template <typename TVisit>
bool ForEachListValue(const TExpToken* Owner, TVisit&& Visit);

// As ForEachListValue for the values of one compact list.
template <typename TVisit>
bool ForEachCompactValue(const TConstantList& List, TVisit&& Visit) {
  TTokenHolder Scratch(AcquireToken());
  for (std::size_t I = 0; I < List.Count(); ++I) {
    List.Load(I, *Scratch.get());
    if (!Visit(*Scratch.get())) return false;
  }
  return true;
}

template <typename TVisit>
bool ForEachListValue(const TExpToken* Owner, TVisit&& Visit) {
  for (const TExpToken* Element = Owner->Right; Element != nullptr; Element = Element->Next) {
    if (Element->Kind == kTokenConstantList) {
      if (!ForEachCompactValue(*Element->List, Visit)) return false;
    } else if (!Visit(*Element)) {
      return false;
    }
  }
  return true;
}

// The number of values of the operand list hung from Owner->Right.
std::size_t ListValueCount(const TExpToken* Owner);

// A node of kind kTokenConstantList owning List.
TExpToken* MakeConstantListNode(TConstantList* List);

}  // namespace norvik
