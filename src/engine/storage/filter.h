#pragma once

// One filter of a cursor: a boolean expression tree (from a filter text, an
// SQL condition or a copy of another cursor's filter) or a record callback,
// together with the bitmap of the records that satisfy it. The cursor adds,
// applies and combines filters (cursor_filters.cpp); this is the object itself.

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/storage/engine_heap.h"
#include "engine/storage/expr/exp_token.h"
#include "engine/storage/records_bitmap.h"

namespace norvik {

class TDataCursor;

// Keeps the record when it answers true.
using TFilterCallback =
    std::function<bool(void* UserData, const std::uint8_t* Record, std::int32_t RecordNo)>;

struct TFilterFlags {
  // A large key range may be collected as the complement of what lies outside it.
  bool MayUseComplement = false;
  // Placed after the other filters and started from the records they kept.
  bool OrderedLast = false;
  // The filter frees its tree.
  bool OwnsTree = false;
};

class TFilter : public TEngineObject {
 public:
  // With a callback a callback filter (no tree, level 0); otherwise the tree
  // is evaluated and its level asked of the cursor. Created inactive.
  TFilter(TDataCursor& Cursor, TFilterCallback Callback, void* UserData, TFilterFlags Flags,
          TExpToken* Tree);
  // Frees the tree when the filter owns it and gives the bitmap back to the pool.
  ~TFilter();
  TFilter(const TFilter&) = delete;
  TFilter& operator=(const TFilter&) = delete;

  void Activate() { active_ = true; }
  void Deactivate() { active_ = false; }

  // Fills the bitmap from the records it holds on entry. True when the index
  // or the records changed under the walk: the caller starts again.
  bool Evaluate();
  // For one inserted or changed record: its bit is set (the bitmap grown to
  // it first) and cleared again when the record fails.
  void EvaluateRecord(std::int32_t RecordNo, const std::uint8_t* Record);
  // After a delete.
  void RemoveRecord(std::int32_t RecordNo);
  // Frees the old tree (whoever owned it), takes the new one and answers its level.
  std::uint8_t ReplaceTree(TExpToken* NewTree);

  TDataCursor& Cursor() const { return cursor_; }
  TExpToken* Tree() const { return tree_; }
  bool OwnsTree() const { return flags_.OwnsTree; }
  bool Active() const { return active_; }
  bool IsCallback() const { return isCallback_; }
  std::uint8_t Level() const { return level_; }
  bool OrderedLast() const { return flags_.OrderedLast; }
  bool MayUseComplement() const { return flags_.MayUseComplement; }
  const TFilterFlags& Flags() const { return flags_; }
  const TFilterCallback& Callback() const { return callback_; }
  void* UserData() const { return userData_; }
  TRecordsBitmap& Bitmap() { return *bitmap_; }
  const TRecordsBitmap& Bitmap() const { return *bitmap_; }

 private:
  void FreeTree();

  TDataCursor& cursor_;
  TFilterFlags flags_;
  TExpToken* tree_ = nullptr;
  void* userData_ = nullptr;
  TFilterCallback callback_;
  std::unique_ptr<TRecordsBitmap> bitmap_;
  bool active_ = false;
  bool isCallback_ = false;
  std::uint8_t level_ = 0;
};

}  // namespace norvik
