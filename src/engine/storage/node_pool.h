#pragma once

// Nodes of one size handed out from blocks and taken back onto a free list,
// for trees whose nodes come and go with every entry (a cache's units, a
// file's held lock ranges): taking and giving back an entry, or holding a
// million in one load, costs no allocation of its own. Blocks grow with the
// tree to a bounded run; when every node is back, all blocks but the first
// go. A request of another size than the first is passed to the heap.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace norvik {

class TNodePool {
 public:
  TNodePool() = default;
  TNodePool(const TNodePool&) = delete;
  TNodePool& operator=(const TNodePool&) = delete;

  void* Take(std::size_t Size) {
    if (nodeSize_ == 0) nodeSize_ = RoundedSize(Size);
    if (RoundedSize(Size) != nodeSize_) return ::operator new(Size);
    ++live_;
    if (free_ != nullptr) {
      TFreeNode* Node = free_;
      free_ = Node->Next;
      return Node;
    }
    if (blocks_.empty() || used_ == blockNodes_) {
      blockNodes_ = blocks_.empty() ? kFirstBlockNodes : std::min(blockNodes_ * 2, kLargestBlockNodes);
      blocks_.push_back(std::unique_ptr<std::byte[]>(new std::byte[blockNodes_ * nodeSize_]));
      used_ = 0;
    }
    return blocks_.back().get() + nodeSize_ * used_++;
  }

  void Give(void* Node, std::size_t Size) {
    if (RoundedSize(Size) != nodeSize_) {
      ::operator delete(Node);
      return;
    }
    if (--live_ == 0 && blocks_.size() > 1) {
      // Every node is back: the blocks of a large load go, the first stays.
      blocks_.resize(1);
      blockNodes_ = kFirstBlockNodes;
      used_ = 0;
      free_ = nullptr;
      return;
    }
    free_ = ::new (Node) TFreeNode{free_};
  }

 private:
  struct TFreeNode {
    TFreeNode* Next;
  };
  static std::size_t RoundedSize(std::size_t Size) {
    constexpr std::size_t kAlign = alignof(std::max_align_t);
    return (std::max(Size, sizeof(TFreeNode)) + kAlign - 1) / kAlign * kAlign;
  }

  static constexpr std::size_t kFirstBlockNodes = 16;
  static constexpr std::size_t kLargestBlockNodes = 16384;
  std::size_t nodeSize_ = 0;
  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  std::size_t blockNodes_ = 0;
  // The next untouched node of the last block.
  std::size_t used_ = 0;
  TFreeNode* free_ = nullptr;
  std::size_t live_ = 0;
};

// A standard allocator over a TNodePool: single nodes from the pool,
// anything else from the heap.
template <typename T>
class TNodePoolAllocator {
 public:
  using value_type = T;
  static_assert(alignof(T) <= alignof(std::max_align_t));

  explicit TNodePoolAllocator(TNodePool* Pool) noexcept : pool_(Pool) {}
  template <typename U>
  TNodePoolAllocator(const TNodePoolAllocator<U>& Other) noexcept : pool_(Other.Pool()) {}

  T* allocate(std::size_t Count) {
    if (Count != 1) return static_cast<T*>(::operator new(Count * sizeof(T)));
    return static_cast<T*>(pool_->Take(sizeof(T)));
  }
  void deallocate(T* Node, std::size_t Count) noexcept {
    if (Count != 1) {
      ::operator delete(Node);
      return;
    }
    pool_->Give(Node, sizeof(T));
  }
  TNodePool* Pool() const noexcept { return pool_; }
  template <typename U>
  bool operator==(const TNodePoolAllocator<U>& Other) const noexcept {
    return pool_ == Other.Pool();
  }

 private:
  TNodePool* pool_;
};

}  // namespace norvik
