/*
 * Keeps the records that pass one condition as a bitmap in which bit n stands for record n. The
 * condition is a callback or an expression tree; the cursor does the testing, while the filter
 * holds the tree, its level and the bitmap. Single records can be updated without evaluating the
 * whole filter again.
 */
#include "engine/storage/filter.h"

#include "engine/storage/data_cursor.h"

namespace norvik {

TFilter::TFilter(TDataCursor& Cursor, TFilterCallback Callback, void* UserData, TFilterFlags Flags,
                 TExpToken* Tree)
    : cursor_(Cursor), flags_(Flags), bitmap_(AcquireRecordsBitmap()) {
  if (Callback) {
    isCallback_ = true;
    callback_ = std::move(Callback);
    userData_ = UserData;
    flags_.OwnsTree = false;
    return;
  }
  tree_ = Tree;
  try {
    level_ = tree_ != nullptr ? cursor_.GetConditionOptimization(0, tree_, false) : 0;
  } catch (...) {
    // A constructor that throws never reaches the destructor, so the tree and the bitmap are given
    // back here.
    FreeTree();
    ReleaseRecordsBitmap(bitmap_);
    throw;
  }
}

TFilter::~TFilter() {
  FreeTree();
  ReleaseRecordsBitmap(bitmap_);
}

void TFilter::FreeTree() {
  if (flags_.OwnsTree) FreeExpressionTree(tree_);
  tree_ = nullptr;
  active_ = false;
  level_ = 0;
}

bool TFilter::Evaluate() {
  if (isCallback_) level_ = 0;
  return cursor_.EvaluateFilter(*this);
}

void TFilter::EvaluateRecord(std::int32_t RecordNo, const std::uint8_t* Record) {
  // With 10 bits and record 14, bits 11 to 13 are cleared and bit 14 is set afterwards.
  if (bitmap_->Size() < RecordNo) {
    const std::int32_t old = bitmap_->Size();
    bitmap_->SetSize(RecordNo);
    // Grown bits are undefined until written.
    for (std::int32_t n = old + 1; n < RecordNo; ++n) bitmap_->ClearBit(n);
  }
  bitmap_->SetBit(RecordNo);
  cursor_.EvaluateRecord(*this, tree_, Record, RecordNo, *bitmap_);
}

void TFilter::RemoveRecord(std::int32_t RecordNo) {
  if (RecordNo >= 1 && RecordNo <= bitmap_->Size()) bitmap_->ClearBit(RecordNo);
}

std::uint8_t TFilter::ReplaceTree(TExpToken* NewTree) {
  FreeExpressionTree(tree_);
  tree_ = NewTree;
  level_ = tree_ != nullptr ? cursor_.GetConditionOptimization(0, tree_, false) : 0;
  return level_;
}

}  // namespace norvik
