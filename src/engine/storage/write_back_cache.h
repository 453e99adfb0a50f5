#pragma once

// The write-back cache of a table file: the records of the data file, the
// blocks of the BLOB file and the pages of the index file all live in one.
//
// Units are kept in a tree by key (record number or file position) for
// lookup and for ordered write-back, so that taking a unit in or out costs
// the same however full the cache is, and on a most-recently-used chain for
// eviction.
// A dirty unit holds changes the file has not got yet; a pinned unit has
// holders. Neither is ever reused for another key or trimmed away, a pinned
// unit is never written back, and a write-back that fails leaves every unit
// it took dirty, so that nothing is lost and the next flush writes it again.
//
// Traits describe a unit to the cache:
//   static std::int64_t Key(const Unit&);
//   static bool Dirty(const Unit&);
//   static void SetDirty(Unit&, bool);
//   static bool Pinned(const Unit&);
//   static Unit*& Older(Unit&);   the chain's links, kept in the unit
//   static Unit*& Newer(Unit&);
// TUnitMemberTraits serves units that keep these as public members. The
// cache owns the units it holds; spare units are the caller's pool.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "engine/storage/node_pool.h"

namespace norvik {

// What a full cache may do to make room for one more unit when no clean,
// unpinned unit can be reused.
struct TRoomRules {
  // Write the dirty units back and look again.
  bool MayFlush = true;
  // Grow by the cache's growth step.
  bool MayGrow = false;
};

// How units lie in their file, for write-back in runs.
struct TRunLayout {
  // Key distance of two units that are neighbours in the file.
  std::int64_t KeyStep = 1;
  // Bytes of one unit in the file.
  std::size_t UnitBytes = 0;
  // Units written with one write at most; 0 for no limit.
  std::size_t MaxRunUnits = 0;
};

// The span of a file that a read is distributing into a cache: write-back
// leaves the units inside it alone until the read is done.
class TReadWindow {
 public:
  class TScope {
   public:
    explicit TScope(TReadWindow& Window) : window_(Window) {}
    ~TScope() { window_.start_ = window_.length_ = 0; }
    TScope(const TScope&) = delete;
    TScope& operator=(const TScope&) = delete;

   private:
    TReadWindow& window_;
  };

  // Open until the returned scope ends.
  [[nodiscard]] TScope Open(std::int64_t Start, std::int64_t Length) {
    start_ = Start;
    length_ = Length;
    return TScope(*this);
  }
  bool Overlaps(std::int64_t Position, std::int64_t Length) const {
    return length_ > 0 && Position + Length > start_ && Position < start_ + length_;
  }

 private:
  std::int64_t start_ = 0;
  std::int64_t length_ = 0;
};

// Traits of a unit with public members Dirty, PinCount, Older and Newer;
// KeyOf reads its key (a data member or an accessor).
template <typename Unit, auto KeyOf>
struct TUnitMemberTraits {
  static std::int64_t Key(const Unit& Item) { return std::invoke(KeyOf, Item); }
  static bool Dirty(const Unit& Item) { return Item.Dirty; }
  static void SetDirty(Unit& Item, bool Flag) { Item.Dirty = Flag; }
  static bool Pinned(const Unit& Item) { return Item.PinCount > 0; }
  static Unit*& Older(Unit& Item) { return Item.Older; }
  static Unit*& Newer(Unit& Item) { return Item.Newer; }
};

template <typename Unit, typename Traits>
class TWriteBackCache {
 public:
  using TKey = std::int64_t;

  struct TOptions {
    // Units at the head of the chain looked at before the binary search.
    int RecentLookups = 0;
    // Units the capacity grows by when rules let it grow.
    std::int32_t Growth = 0;
    // Units held before a new one needs room made for it.
    std::int32_t Capacity = 0;
  };

  explicit TWriteBackCache(const TOptions& Options)
      : options_(Options), capacity_(Options.Capacity), units_(TUnitAllocator(&nodes_)) {}
  TWriteBackCache(const TWriteBackCache&) = delete;
  TWriteBackCache& operator=(const TWriteBackCache&) = delete;

  std::int32_t Count() const { return static_cast<std::int32_t>(units_.size()); }
  std::int32_t Capacity() const { return capacity_; }
  void SetCapacity(std::int32_t N) { capacity_ = N; }
  // Ends of the chain: the most and the least recently used unit.
  Unit* Newest() const { return newest_; }
  Unit* Oldest() const { return oldest_; }
  // Raised whenever a unit comes into or goes out of the cache: while it
  // stays, the set of cached keys is the same.
  std::uint64_t Changes() const { return changes_; }

  // Key is cached; the order of use stays as it is.
  bool Contains(TKey Key) const { return units_.find(Key) != units_.end(); }

  // The unit with Key, its place in the order of use unchanged; nullptr
  // when not cached.
  const Unit* Peek(TKey Key) const {
    auto it = units_.find(Key);
    return it == units_.end() ? nullptr : it->second.get();
  }

  // The unit with Key, now the most recently used; nullptr when not cached.
  Unit* Find(TKey Key) {
    Unit* hit = nullptr;
    Unit* recent = newest_;
    for (int i = 0; i < options_.RecentLookups && recent; ++i, recent = Traits::Older(*recent)) {
      if (Traits::Key(*recent) == Key) {
        hit = recent;
        break;
      }
    }
    if (!hit) {
      auto it = units_.lower_bound(Key);
      if (it == units_.end() || it->first != Key) return nullptr;
      hit = it->second.get();
    }
    if (hit != newest_) {
      Unlink(hit);
      LinkAtHead(hit);
    }
    return hit;
  }

  // Takes the unit in at its key's place, as the most recently used.
  void Insert(std::unique_ptr<Unit> Item) { Take(std::move(Item), false); }

  // Takes the unit in at its key's place as the least recently used: the
  // next unit to go when room is needed (a read ahead that may not be used).
  void InsertOldest(std::unique_ptr<Unit> Item) { Take(std::move(Item), true); }

  // Takes the unit out of the cache; nullptr when it is not held.
  std::unique_ptr<Unit> Remove(Unit* Item) {
    auto [it, end] = units_.equal_range(Traits::Key(*Item));
    while (it != end && it->second.get() != Item) ++it;
    if (it == end) return nullptr;
    std::unique_ptr<Unit> owned = std::move(it->second);
    units_.erase(it);
    Unlink(Item);
    ++changes_;
    return owned;
  }

  // A unit to fill for a new key, not yet in the cache: New() while below
  // capacity, else the least recently used clean, unpinned unit taken out.
  // With none, Flush() when the rules allow (it answers whether it wrote
  // anything) and a second look; then New() after growing when the rules
  // allow. nullptr when there is no room.
  // The first flush made here writes only the older half of the chain (see
  // CollectDirty; a whole flush follows when that gave no room): the units
  // used since are likely to change again, and writing them at every flush
  // wrote a long change's hot units over and over for the room of the few
  // cold ones.
  // A cache that may grow looks at a bounded number of the oldest units
  // (kVictimScan, or the growth step when larger) and moves those it passed
  // to the newest end: a transaction's cache is mostly dirty, and walking
  // all of it for each new unit would make a long transaction quadratic.
  // Before a flush the passed units stay where they are, so that the flush
  // takes the oldest.
  template <typename FlushFn, typename NewFn>
  std::unique_ptr<Unit> Obtain(const TRoomRules& Rules, FlushFn&& Flush, NewFn&& New) {
    if (Count() < capacity_) return New();
    const std::int32_t scan =
        Rules.MayGrow ? std::max(kVictimScan, options_.Growth) : std::numeric_limits<std::int32_t>::max();
    if (std::unique_ptr<Unit> victim = TakeVictim(scan, !Rules.MayFlush)) return victim;
    if (Rules.MayFlush) {
      bool wrote = false;
      {
        const TColdFlush cold(*this);
        wrote = Flush();
      }
      if (wrote) {
        if (std::unique_ptr<Unit> victim = TakeVictim(scan, false)) return victim;
      }
      // The older half held nothing to write (pinned units, say): all of it.
      if (Flush()) {
        if (std::unique_ptr<Unit> victim = TakeVictim(scan, true)) return victim;
      }
    }
    if (!Rules.MayGrow) return nullptr;
    capacity_ += options_.Growth;
    return New();
  }

  // Appends, in key order, every dirty, unpinned unit whose key Take accepts;
  // during a flush that Obtain makes, only those of the older half of the
  // chain (the least recently used).
  template <typename TakeFn>
  void CollectDirty(std::vector<Unit*>& Pending, TakeFn&& Take) const {
    if (coldOnly_) {
      const std::size_t first = Pending.size();
      std::int32_t left = Count() - Count() / 2;
      for (Unit* unit = oldest_; unit && left > 0; unit = Traits::Newer(*unit), --left) {
        if (Traits::Dirty(*unit) && !Traits::Pinned(*unit) && Take(Traits::Key(*unit))) {
          Pending.push_back(unit);
        }
      }
      // Appended units come along the chain in key order already.
      const auto byKey = [](const Unit* A, const Unit* B) { return Traits::Key(*A) < Traits::Key(*B); };
      const auto from = Pending.begin() + static_cast<std::ptrdiff_t>(first);
      if (!std::is_sorted(from, Pending.end(), byKey)) std::sort(from, Pending.end(), byKey);
      return;
    }
    for (const auto& [key, unit] : units_) {
      if (Traits::Dirty(*unit) && !Traits::Pinned(*unit) && Take(key)) {
        Pending.push_back(unit.get());
      }
    }
  }
  void CollectDirty(std::vector<Unit*>& Pending) const {
    CollectDirty(Pending, [](TKey) { return true; });
  }

  // Hands every unit to Release, written or not, and empties the cache.
  template <typename ReleaseFn>
  void DropAll(ReleaseFn&& Release) {
    TUnits units = std::move(units_);
    units_.clear();
    newest_ = oldest_ = nullptr;
    ++changes_;
    for (auto& [key, unit] : units) {
      Traits::Older(*unit) = Traits::Newer(*unit) = nullptr;
      Release(std::move(unit));
    }
  }

  // Hands clean, unpinned units to Release from the highest key down until
  // Normal units are left; the capacity returns to Normal, or to what is left
  // when dirty or pinned units keep more.
  template <typename ReleaseFn>
  void Trim(std::int32_t Normal, ReleaseFn&& Release) {
    std::int32_t excess = Count() - Normal;
    for (auto it = units_.end(); it != units_.begin() && excess > 0;) {
      --it;
      std::unique_ptr<Unit>& unit = it->second;
      if (Traits::Dirty(*unit) || Traits::Pinned(*unit)) continue;
      Unlink(unit.get());
      Release(std::move(unit));
      it = units_.erase(it);
      ++changes_;
      --excess;
    }
    capacity_ = std::max(Normal, Count());
  }

  // Gives up one clean, unpinned unit and one unit of capacity, for another
  // cache that needs room: the least recently used among as many of the
  // oldest as Obtain would look at, with the same rotation, so that a cache
  // full of a transaction's changes costs a bounded look, not a walk of
  // every unit. The capacity ends at what is held; true when a unit went.
  template <typename ReleaseFn>
  bool ShedOne(ReleaseFn&& Release) {
    std::unique_ptr<Unit> victim = TakeVictim(std::max(kVictimScan, options_.Growth), true);
    capacity_ = Count();
    if (!victim) return false;
    Release(std::move(victim));
    return true;
  }

  // Calls Visit with the key of every unit from First to Last, in key order.
  template <typename VisitFn>
  void ForEachKeyIn(TKey First, TKey Last, VisitFn&& Visit) const {
    for (auto it = units_.lower_bound(First); it != units_.end() && it->first <= Last; ++it) {
      Visit(it->first);
    }
  }

  // Calls Visit on every unit in key order.
  template <typename VisitFn>
  void ForEach(VisitFn&& Visit) const {
    for (const auto& [key, unit] : units_) Visit(*unit);
  }

  // Writes Pending (dirty units in key order) in runs of neighbours: each run
  // is packed with Store(unit, target) and handed to Write(first key, bytes,
  // length), then Finish() runs once (the flush to disk). True when anything
  // was written. Units are clean only when all of it succeeded; a failure
  // leaves every pending unit dirty for the next flush.
  template <typename StoreFn, typename WriteFn, typename FinishFn>
  static bool WriteBack(std::span<Unit* const> Pending, const TRunLayout& Layout,
                        std::vector<std::uint8_t>& Buffer, StoreFn&& Store, WriteFn&& Write,
                        FinishFn&& Finish) {
    if (Pending.empty()) return false;
    try {
      for (std::size_t begin = 0; begin < Pending.size();) {
        std::size_t end = begin + 1;
        while (end < Pending.size() &&
               (Layout.MaxRunUnits == 0 || end - begin < Layout.MaxRunUnits) &&
               Traits::Key(*Pending[end]) == Traits::Key(*Pending[end - 1]) + Layout.KeyStep) {
          ++end;
        }
        const std::size_t bytes = (end - begin) * Layout.UnitBytes;
        if (Buffer.size() < bytes) Buffer.resize(bytes);
        for (std::size_t i = begin; i < end; ++i) {
          Store(*Pending[i], Buffer.data() + (i - begin) * Layout.UnitBytes);
        }
        Write(Traits::Key(*Pending[begin]), Buffer.data(), bytes);
        begin = end;
      }
      Finish();
    } catch (...) {
      for (Unit* unit : Pending) Traits::SetDirty(*unit, true);
      throw;
    }
    for (Unit* unit : Pending) Traits::SetDirty(*unit, false);
    return true;
  }

 private:
  using TUnitAllocator = TNodePoolAllocator<std::pair<const TKey, std::unique_ptr<Unit>>>;
  using TUnits = std::multimap<TKey, std::unique_ptr<Unit>, std::less<TKey>, TUnitAllocator>;

  void LinkAtHead(Unit* Item) {
    Traits::Older(*Item) = newest_;
    Traits::Newer(*Item) = nullptr;
    if (newest_) Traits::Newer(*newest_) = Item;
    newest_ = Item;
    if (!oldest_) oldest_ = Item;
  }

  void Take(std::unique_ptr<Unit> Item, bool Oldest) {
    Unit* item = Item.get();
    const TKey key = Traits::Key(*item);
    // A key past every cached one (an appended record) goes in at the end
    // without a search.
    const bool last = units_.empty() || std::prev(units_.end())->first < key;
    units_.emplace_hint(last ? units_.end() : units_.lower_bound(key), key, std::move(Item));
    if (Oldest) {
      LinkAtTail(item);
    } else {
      LinkAtHead(item);
    }
    ++changes_;
  }

  void LinkAtTail(Unit* Item) {
    Traits::Newer(*Item) = oldest_;
    Traits::Older(*Item) = nullptr;
    if (oldest_) Traits::Older(*oldest_) = Item;
    oldest_ = Item;
    if (!newest_) newest_ = Item;
  }

  void Unlink(Unit* Item) {
    Unit* older = Traits::Older(*Item);
    Unit* newer = Traits::Newer(*Item);
    (newer ? Traits::Older(*newer) : newest_) = older;
    (older ? Traits::Newer(*older) : oldest_) = newer;
    Traits::Older(*Item) = Traits::Newer(*Item) = nullptr;
  }

  // Marks the cache's units for a flush of the older half only while it lives.
  class TColdFlush {
   public:
    explicit TColdFlush(TWriteBackCache& Cache) : cache_(Cache) { cache_.coldOnly_ = true; }
    ~TColdFlush() { cache_.coldOnly_ = false; }
    TColdFlush(const TColdFlush&) = delete;
    TColdFlush& operator=(const TColdFlush&) = delete;

   private:
    TWriteBackCache& cache_;
  };

  // The least recently used clean, unpinned unit among the Scan oldest, taken
  // out. When Scan units were passed, more are left and Rotate is set, the
  // passed ones move to the newest end, so that the next look starts with
  // others.
  std::unique_ptr<Unit> TakeVictim(std::int32_t Scan, bool Rotate) {
    Unit* last = nullptr;
    std::int32_t seen = 0;
    for (Unit* unit = oldest_; unit && seen < Scan; unit = Traits::Newer(*unit), ++seen) {
      if (!Traits::Dirty(*unit) && !Traits::Pinned(*unit)) return Remove(unit);
      last = unit;
    }
    if (Rotate && last != nullptr && seen == Scan && Traits::Newer(*last) != nullptr) {
      Unit* first = oldest_;
      Unit* rest = Traits::Newer(*last);
      Traits::Older(*rest) = nullptr;
      oldest_ = rest;
      Traits::Newer(*last) = nullptr;
      Traits::Older(*first) = newest_;
      Traits::Newer(*newest_) = first;
      newest_ = last;
    }
    return nullptr;
  }

  static constexpr std::int32_t kVictimScan = 64;

  TOptions options_;
  std::int32_t capacity_;
  // Before the tree: its nodes go back to the pool before the pool goes.
  TNodePool nodes_;
  TUnits units_;
  Unit* newest_ = nullptr;
  Unit* oldest_ = nullptr;
  std::uint64_t changes_ = 0;
  // Set while Obtain's flush runs: CollectDirty offers the older half only.
  bool coldOnly_ = false;
};

}  // namespace norvik
