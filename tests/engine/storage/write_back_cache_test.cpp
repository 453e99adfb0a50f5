#include "engine/storage/write_back_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <map>
#include <random>
#include <stdexcept>
#include <vector>

#include "engine/storage/btree.h"
#include "engine/storage/engine_error_probe.h"
#include "engine/storage/faulty_env.h"
#include "engine/storage/field_types.h"
#include "engine/storage/index_file.h"
#include "engine/storage/key_encoding.h"
#include "engine/storage/write_fault_cases.h"
#include "engine/support/btree_checker.h"
#include "support/temp_dir.h"

namespace norvik {
namespace {

using test::EngineErrorOf;

struct TUnit {
  std::int64_t Key = 0;
  bool Dirty = false;
  int PinCount = 0;
  std::uint8_t Value = 0;
  TUnit* Older = nullptr;
  TUnit* Newer = nullptr;
};

using TCache = TWriteBackCache<TUnit, TUnitMemberTraits<TUnit, &TUnit::Key>>;

std::unique_ptr<TUnit> NewUnit(std::int64_t Key) {
  auto unit = std::make_unique<TUnit>();
  unit->Key = Key;
  return unit;
}

// Keys from the most to the least recently used; checks the links both ways.
std::vector<std::int64_t> ChainOrder(const TCache& Cache) {
  std::vector<std::int64_t> keys;
  const TUnit* previous = nullptr;
  for (const TUnit* unit = Cache.Newest(); unit; unit = unit->Older) {
    EXPECT_EQ(unit->Newer, previous);
    keys.push_back(unit->Key);
    previous = unit;
  }
  EXPECT_EQ(Cache.Oldest(), previous);
  return keys;
}

std::vector<std::int64_t> SortedKeys(const TCache& Cache) {
  std::vector<std::int64_t> keys;
  Cache.ForEach([&](const TUnit& Unit) { keys.push_back(Unit.Key); });
  return keys;
}

// The file the units are written to, one byte a unit; write number FailAt
// (counted from 0) and, when FailFinish, the flush after the writes fail.
struct TUnitFile {
  std::map<std::int64_t, std::uint8_t> Bytes;
  std::vector<std::pair<std::int64_t, std::size_t>> Writes;  // first key, units
  int FailAt = -1;
  bool FailFinish = false;
  int Attempts = 0;
  int Finishes = 0;

  bool WriteBack(const std::vector<TUnit*>& Pending, std::size_t MaxRun = 0) {
    return TCache::WriteBack(
        Pending, {.KeyStep = 1, .UnitBytes = 1, .MaxRunUnits = MaxRun}, buffer,
        [](TUnit& Unit, std::uint8_t* Target) { *Target = Unit.Value; },
        [&](std::int64_t First, const std::uint8_t* Data, std::size_t Length) {
          if (Attempts++ == FailAt) throw std::runtime_error("write");
          for (std::size_t i = 0; i < Length; ++i) Bytes[First + std::int64_t(i)] = Data[i];
          Writes.emplace_back(First, Length);
        },
        [&] {
          if (FailFinish) throw std::runtime_error("flush");
          ++Finishes;
        });
  }

  // Writes back every dirty, unpinned unit of the cache.
  bool Flush(const TCache& Cache) {
    std::vector<TUnit*> pending;
    Cache.CollectDirty(pending);
    return WriteBack(pending);
  }

 private:
  std::vector<std::uint8_t> buffer;
};

constexpr TRoomRules kNoFlushNoGrowth{.MayFlush = false, .MayGrow = false};

// The tree's nodes come from the cache's pool: a node given back is the next
// one handed out, nodes in use never overlap, and other sizes pass through.
TEST(WriteBackCacheTest, TheNodePoolReusesGivenBackNodesAndKeepsLiveOnesApart) {
  TNodePool Pool;
  constexpr std::size_t kSize = 48;
  std::vector<std::uint8_t*> Live;
  for (int I = 0; I < 300; ++I) {
    auto* Node = static_cast<std::uint8_t*>(Pool.Take(kSize));
    std::fill(Node, Node + kSize, static_cast<std::uint8_t>(I));
    Live.push_back(Node);
  }
  for (std::size_t I = 0; I < Live.size(); ++I) {
    ASSERT_EQ(Live[I][0], static_cast<std::uint8_t>(I));
    ASSERT_EQ(Live[I][kSize - 1], static_cast<std::uint8_t>(I));
  }
  std::uint8_t* Given = Live[123];
  Pool.Give(Given, kSize);
  EXPECT_EQ(Pool.Take(kSize), Given);
  void* Other = Pool.Take(kSize * 3);
  Pool.Give(Other, kSize * 3);
}

TEST(WriteBackCacheTest, EvictionTakesTheLeastRecentlyUsedCleanUnpinnedUnit) {
  TCache cache({.RecentLookups = 2, .Growth = 3, .Capacity = 4});
  for (std::int64_t key : {40, 10, 30, 20}) cache.Insert(NewUnit(key));
  EXPECT_EQ(SortedKeys(cache), (std::vector<std::int64_t>{10, 20, 30, 40}));
  EXPECT_EQ(ChainOrder(cache), (std::vector<std::int64_t>{20, 30, 10, 40}));
  // Found through the recent units and through the binary search alike.
  EXPECT_EQ(cache.Find(30)->Key, 30);
  EXPECT_EQ(cache.Find(40)->Key, 40);
  EXPECT_EQ(cache.Find(25), nullptr);
  EXPECT_EQ(ChainOrder(cache), (std::vector<std::int64_t>{40, 30, 20, 10}));

  cache.Find(10)->Dirty = true;
  cache.Find(20)->PinCount = 1;
  int created = 0;
  auto obtain = [&](const TRoomRules& Rules, bool FlushCleans = false) {
    return cache.Obtain(
        Rules,
        [&] {
          if (!FlushCleans) return false;
          cache.Find(10)->Dirty = false;
          return true;
        },
        [&] { return ++created, NewUnit(0); });
  };
  // Chain now 20, 10, 40, 30: the oldest clean, unpinned unit is 30.
  auto reuse = [&](std::unique_ptr<TUnit> Unit, std::int64_t Key, int Pins) {
    EXPECT_EQ(Unit->Older, nullptr);
    EXPECT_EQ(Unit->Newer, nullptr);
    Unit->Key = Key;
    Unit->PinCount = Pins;
    cache.Insert(std::move(Unit));
  };
  std::unique_ptr<TUnit> victim = obtain(kNoFlushNoGrowth);
  ASSERT_NE(victim, nullptr);
  EXPECT_EQ(victim->Key, 30);
  reuse(std::move(victim), 50, 0);  // chain 50, 20, 10, 40
  EXPECT_EQ(SortedKeys(cache), (std::vector<std::int64_t>{10, 20, 40, 50}));
  victim = obtain(kNoFlushNoGrowth);
  EXPECT_EQ(victim->Key, 40);
  reuse(std::move(victim), 60, 1);  // chain 60, 50, 20, 10
  victim = obtain(kNoFlushNoGrowth);
  EXPECT_EQ(victim->Key, 50);  // 10 is dirty, 20 pinned
  reuse(std::move(victim), 70, 1);
  EXPECT_EQ(created, 0);

  // Only dirty and pinned units are left: nothing is taken without a flush
  // that writes, and nothing at all when the flush wrote nothing.
  EXPECT_EQ(obtain(kNoFlushNoGrowth), nullptr);
  EXPECT_EQ(obtain({.MayFlush = true}), nullptr);
  EXPECT_EQ(cache.Count(), 4);
  victim = obtain({.MayFlush = true}, true);
  EXPECT_EQ(victim->Key, 10);
  reuse(std::move(victim), 80, 1);
  // Growing makes a new unit.
  EXPECT_EQ(obtain({.MayFlush = false, .MayGrow = true})->Key, 0);
  EXPECT_EQ(created, 1);
  EXPECT_EQ(cache.Capacity(), 7);
  EXPECT_EQ(SortedKeys(cache), (std::vector<std::int64_t>{20, 60, 70, 80}));
}

TEST(WriteBackCacheTest, FailedWriteBackKeepsEveryUnitDirtyAndARetryWritesThem) {
  struct Case {
    const char* Name;
    int FailAt;
    bool FailFinish;
  };
  const Case cases[] = {{"first run fails", 0, false},
                        {"a later run fails", 2, false},
                        {"the last run fails", 3, false},
                        {"the flush after the writes fails", -1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TCache cache({.Capacity = 20});
    for (std::int64_t key = 1; key <= 10; ++key) cache.Insert(NewUnit(key));
    for (std::int64_t key : {1, 2, 3, 4, 6, 7, 10}) {
      TUnit* unit = cache.Find(key);
      unit->Dirty = true;
      unit->Value = static_cast<std::uint8_t>(100 + key);
    }
    cache.Find(4)->PinCount = 1;
    TUnitFile file;
    file.FailAt = c.FailAt;
    file.FailFinish = c.FailFinish;
    std::vector<TUnit*> pending;
    cache.CollectDirty(pending);
    ASSERT_EQ(pending.size(), 6u);
    EXPECT_THROW(file.WriteBack(pending, 2), std::runtime_error);
    for (std::int64_t key = 1; key <= 10; ++key) {
      const bool changed = key <= 4 || key == 6 || key == 7 || key == 10;
      EXPECT_EQ(cache.Find(key)->Dirty, changed) << key;
    }

    file.FailAt = -1;
    file.FailFinish = false;
    file.Writes.clear();
    EXPECT_TRUE(file.WriteBack(pending, 2));
    // Runs of neighbours, two units at the most; the pinned unit 4 waits.
    EXPECT_EQ(file.Writes,
              (std::vector<std::pair<std::int64_t, std::size_t>>{{1, 2}, {3, 1}, {6, 2}, {10, 1}}));
    EXPECT_EQ(file.Finishes, 1);
    for (std::int64_t key : {1, 2, 3, 6, 7, 10}) {
      EXPECT_EQ(file.Bytes[key], 100 + key) << key;
      EXPECT_FALSE(cache.Find(key)->Dirty) << key;
    }
    EXPECT_TRUE(cache.Find(4)->Dirty);
    EXPECT_FALSE(file.Bytes.contains(4));
    EXPECT_FALSE(file.Flush(cache));
  }
}

TEST(WriteBackCacheTest, TrimKeepsDirtyAndPinnedUnitsAndDropKeepsNothing) {
  struct Case {
    std::int32_t Normal;
    std::vector<std::int64_t> Left;
    std::int32_t Capacity;
  };
  const Case cases[] = {
      {4, {1, 2, 9, 10}, 4},
      {2, {2, 9, 10}, 3},  // held units keep the cache above its normal size
      {12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Normal);
    TCache cache({.Capacity = 10});
    for (std::int64_t key = 10; key >= 1; --key) cache.Insert(NewUnit(key));
    cache.Find(2)->Dirty = true;
    cache.Find(9)->Dirty = true;
    cache.Find(10)->PinCount = 1;
    std::vector<std::int64_t> released;
    cache.Trim(c.Normal, [&](std::unique_ptr<TUnit> Unit) {
      EXPECT_EQ(Unit->Older, nullptr);
      EXPECT_EQ(Unit->Newer, nullptr);
      released.push_back(Unit->Key);
    });
    EXPECT_EQ(SortedKeys(cache), c.Left);
    EXPECT_EQ(cache.Capacity(), c.Capacity);
    std::vector<std::int64_t> chain = ChainOrder(cache);
    std::sort(chain.begin(), chain.end());
    EXPECT_EQ(chain, c.Left);
    EXPECT_EQ(released.size() + c.Left.size(), 10u);

    // Dropping hands back every unit, written or not.
    std::size_t dropped = 0;
    cache.DropAll([&](std::unique_ptr<TUnit> Unit) {
      EXPECT_EQ(Unit->Older, nullptr);
      ++dropped;
    });
    EXPECT_EQ(dropped, c.Left.size());
    EXPECT_EQ(cache.Count(), 0);
    EXPECT_EQ(cache.Newest(), nullptr);
    EXPECT_EQ(cache.Oldest(), nullptr);
    EXPECT_EQ(cache.Capacity(), c.Capacity);
  }
}

// Random work against a model of the cache: the chain order, the eviction
// choices and the capacity must match it, and every clean unit must hold what
// the file holds, also across write-backs that fail part-way.
// A cache that may grow (a transaction's) looks at a bounded number of its
// oldest units: when they are all dirty it grows, and moves them to the
// newest end, so that the next look reaches the clean units behind them and
// a long run of dirty units is not walked again for every new unit.
TEST(WriteBackCacheTest, AGrowingCachePassesALongDirtyTailOnce) {
  constexpr std::int64_t kDirty = 100;
  constexpr std::int64_t kClean = 5;
  TCache cache({.RecentLookups = 2, .Growth = 3, .Capacity = kDirty + kClean});
  // Inserted oldest first: keys 1..100 dirty, then 101..105 clean.
  for (std::int64_t key = 1; key <= kDirty + kClean; ++key) {
    std::unique_ptr<TUnit> unit = NewUnit(key);
    unit->Dirty = key <= kDirty;
    cache.Insert(std::move(unit));
  }
  int created = 0;
  const auto obtain = [&](const TRoomRules& Rules) {
    return cache.Obtain(Rules, [] { return false; }, [&] { return ++created, NewUnit(0); });
  };
  const TRoomRules grow{.MayFlush = false, .MayGrow = true};
  // The oldest units are dirty: the first look gives up and the cache grows.
  std::unique_ptr<TUnit> fresh = obtain(grow);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->Key, 0);
  EXPECT_EQ(created, 1);
  fresh->Key = 1000;
  cache.Insert(std::move(fresh));
  const std::vector<std::int64_t> chain = ChainOrder(cache);
  ASSERT_EQ(chain.size(), static_cast<std::size_t>(kDirty + kClean + 1));
  // The passed units (the 64 oldest) are now the newest, in their order.
  EXPECT_EQ(chain.back(), 65);
  EXPECT_EQ(chain[1], 64);
  EXPECT_EQ(chain[64], 1);
  // Fill up to the grown capacity, then the clean units are reused, oldest first.
  while (cache.Count() < cache.Capacity()) cache.Insert(NewUnit(2000 + cache.Count()));
  for (std::int64_t expected = kDirty + 1; expected <= kDirty + kClean; ++expected) {
    std::unique_ptr<TUnit> victim = obtain(grow);
    ASSERT_NE(victim, nullptr);
    EXPECT_EQ(victim->Key, expected) << "the remaining dirty units are passed in one look";
    victim->Key = 3000 + expected;
    cache.Insert(std::move(victim));
  }
  EXPECT_EQ(created, 1);
  // Nothing is lost on the way: every dirty unit is still held.
  std::vector<TUnit*> dirty;
  cache.CollectDirty(dirty);
  EXPECT_EQ(dirty.size(), static_cast<std::size_t>(kDirty));
}

TEST(WriteBackCacheTest, ACacheThatMayNotGrowLooksAtEveryUnit) {
  constexpr std::int64_t kUnits = 200;
  TCache cache({.RecentLookups = 2, .Growth = 3, .Capacity = kUnits});
  // Only the newest unit is clean.
  for (std::int64_t key = 1; key <= kUnits; ++key) {
    std::unique_ptr<TUnit> unit = NewUnit(key);
    unit->Dirty = key < kUnits;
    cache.Insert(std::move(unit));
  }
  std::unique_ptr<TUnit> victim =
      cache.Obtain(kNoFlushNoGrowth, [] { return false; }, [] { return NewUnit(0); });
  ASSERT_NE(victim, nullptr);
  EXPECT_EQ(victim->Key, kUnits);
  EXPECT_EQ(cache.Capacity(), kUnits);
}

TEST(WriteBackCacheTest, AFullCacheWritesItsOlderHalfAndKeepsTheRecentChanges) {
  // Eight dirty units, 1 the least recently used; 8 is pinned, so the whole
  // flush that follows a fruitless one has something left to skip.
  struct TCase {
    const char* Name;
    std::vector<std::int64_t> PinnedOld;  // pinned units of the older half
    std::int64_t Victim;
    std::vector<std::int64_t> Written;    // keys written, in order
  };
  const std::vector<TCase> cases = {
      {"older half written", {}, 1, {1, 2, 3, 4}},
      {"older half pinned: all of it", {1, 2, 3, 4}, 5, {5, 6, 7}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TCache cache({.RecentLookups = 2, .Growth = 3, .Capacity = 8});
    TUnitFile file;
    for (std::int64_t key = 1; key <= 8; ++key) {
      std::unique_ptr<TUnit> unit = NewUnit(key);
      unit->Dirty = true;
      unit->Value = static_cast<std::uint8_t>(key * 10);
      unit->PinCount = key == 8 || std::count(c.PinnedOld.begin(), c.PinnedOld.end(), key) ? 1 : 0;
      cache.Insert(std::move(unit));
    }
    std::unique_ptr<TUnit> victim = cache.Obtain({.MayFlush = true, .MayGrow = true},
                                                 [&] { return file.Flush(cache); },
                                                 [] { return NewUnit(0); });
    ASSERT_NE(victim, nullptr);
    EXPECT_EQ(victim->Key, c.Victim);
    EXPECT_EQ(cache.Capacity(), 8);
    std::vector<std::int64_t> written;
    for (const auto& [key, value] : file.Bytes) {
      written.push_back(key);
      EXPECT_EQ(value, key * 10);
    }
    EXPECT_EQ(written, c.Written);
    // What was not written is still dirty in the cache, nothing is lost.
    cache.ForEach([&](const TUnit& Unit) {
      EXPECT_EQ(Unit.Dirty, !file.Bytes.contains(Unit.Key)) << Unit.Key;
    });
  }
}

TEST(WriteBackCacheTest, RandomWorkAgainstAModel) {
  struct TModelUnit {
    bool Dirty = false;
    int Pins = 0;
  };
  constexpr std::int32_t kCapacity = 8;
  constexpr std::int32_t kGrowth = 3;
  std::mt19937 random(20260311);
  TCache cache({.RecentLookups = 3, .Growth = kGrowth, .Capacity = kCapacity});
  TUnitFile file;
  std::map<std::int64_t, TModelUnit> model;
  std::list<std::int64_t> chain;  // most recent first
  std::int32_t capacity = kCapacity;

  auto touch = [&](std::int64_t Key) {
    chain.remove(Key);
    chain.push_front(Key);
  };
  auto modelVictim = [&]() -> std::int64_t {
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      if (!model[*it].Dirty && model[*it].Pins == 0) return *it;
    }
    return 0;
  };
  auto modelFlushed = [&] {
    bool wrote = false;
    for (auto& [key, unit] : model) {
      if (unit.Dirty && unit.Pins == 0) unit.Dirty = false, wrote = true;
    }
    return wrote;
  };
  // The flush a full cache makes first: the older half of the chain only.
  auto modelFlushedOlderHalf = [&] {
    bool wrote = false;
    std::size_t left = chain.size() - chain.size() / 2;
    for (auto it = chain.rbegin(); it != chain.rend() && left > 0; ++it, --left) {
      TModelUnit& unit = model[*it];
      if (unit.Dirty && unit.Pins == 0) unit.Dirty = false, wrote = true;
    }
    return wrote;
  };

  for (int step = 0; step < 6000; ++step) {
    const std::int64_t key = 1 + static_cast<std::int64_t>(random() % 40);
    const unsigned action = random() % 20;
    file.FailAt = -1;
    if (action < 8) {
      TUnit* unit = cache.Find(key);
      ASSERT_EQ(unit != nullptr, model.contains(key)) << "step " << step;
      if (!unit) {
        // A miss: the unit is read into the cache.
        const TRoomRules rules{.MayFlush = random() % 2 == 0, .MayGrow = random() % 4 == 0};
        std::int64_t expected = 0;
        bool fresh = static_cast<std::int32_t>(model.size()) < capacity;
        if (!fresh) {
          expected = modelVictim();
          if (expected == 0 && rules.MayFlush && modelFlushedOlderHalf()) expected = modelVictim();
          if (expected == 0 && rules.MayFlush && modelFlushed()) expected = modelVictim();
          if (expected == 0 && rules.MayGrow) capacity += kGrowth, fresh = true;
        }
        std::unique_ptr<TUnit> obtained = cache.Obtain(
            rules, [&] { return file.Flush(cache); }, [] { return NewUnit(0); });
        if (!fresh && expected == 0) {
          ASSERT_EQ(obtained, nullptr) << "step " << step;
          continue;
        }
        ASSERT_NE(obtained, nullptr) << "step " << step;
        if (!fresh) {
          ASSERT_EQ(obtained->Key, expected) << "step " << step;
          model.erase(expected);
          chain.remove(expected);
        }
        *obtained = TUnit{.Key = key, .Value = file.Bytes[key]};
        cache.Insert(std::move(obtained));
        model[key] = {};
      }
      touch(key);
      if (action < 3) {
        TUnit* found = cache.Find(key);
        found->Value = static_cast<std::uint8_t>(random());
        found->Dirty = model[key].Dirty = true;
      } else if (action < 5) {
        ++cache.Find(key)->PinCount;
        ++model[key].Pins;
      }
    } else if (action < 12 && model.contains(key) && model[key].Pins > 0) {
      --cache.Find(key)->PinCount;
      --model[key].Pins;
      touch(key);
    } else if (action < 16) {
      // A write-back that may fail at any of its writes or at the flush.
      std::vector<TUnit*> pending;
      cache.CollectDirty(pending);
      file.FailAt = static_cast<int>(random() % 4) - 1;
      file.Attempts = 0;
      file.FailFinish = random() % 8 == 0;
      bool failed = false;
      try {
        file.WriteBack(pending, 1 + random() % 3);
      } catch (const std::runtime_error&) {
        failed = true;
      }
      file.FailFinish = false;
      if (!failed) modelFlushed();
    } else if (action < 19) {
      const std::int32_t normal = 2 + static_cast<std::int32_t>(random() % kCapacity);
      cache.Trim(normal, [](std::unique_ptr<TUnit>) {});
      std::int32_t excess = static_cast<std::int32_t>(model.size()) - normal;
      for (auto it = model.rbegin(); it != model.rend() && excess > 0;) {
        if (it->second.Dirty || it->second.Pins > 0) {
          ++it;
          continue;
        }
        chain.remove(it->first);
        it = decltype(it)(model.erase(std::next(it).base()));
        --excess;
      }
      capacity = std::max(normal, static_cast<std::int32_t>(model.size()));
    } else if (random() % 4 == 0) {
      cache.DropAll([](std::unique_ptr<TUnit>) {});
      model.clear();
      chain.clear();
    }

    ASSERT_EQ(ChainOrder(cache), std::vector<std::int64_t>(chain.begin(), chain.end()))
        << "step " << step;
    std::vector<std::int64_t> keys;
    for (const auto& [k, unit] : model) keys.push_back(k);
    ASSERT_EQ(SortedKeys(cache), keys) << "step " << step;
    ASSERT_EQ(cache.Capacity(), capacity) << "step " << step;
    ASSERT_LE(cache.Count(), cache.Capacity());
    bool consistent = true;
    cache.ForEach([&](const TUnit& Unit) {
      consistent = consistent && Unit.Dirty == model[Unit.Key].Dirty &&
                   Unit.PinCount == model[Unit.Key].Pins &&
                   (Unit.Dirty || Unit.Value == file.Bytes[Unit.Key]);
    });
    ASSERT_TRUE(consistent) << "step " << step;
  }
}

// ---------------------------------------------------------------------------
// The index file's page cache

std::vector<std::uint8_t> PrimaryKey(std::int32_t Value) {
  std::vector<std::uint8_t> key(5, 0);
  key[0] = 1;
  EncodeIntegerKey(Value, &key[1]);
  return key;
}

TEST(PageCacheWriteBackTest, AFailedWriteBackKeepsEveryPageToBeWritten) {
  for (const test::WriteFault& fault : test::kWriteFaults) {
    SCOPED_TRACE(fault.Name);
    test::TempDir dir;
    test::FaultyEnv env;
    TFileList faulty(env);
    TIndexFile file(nullptr, &faulty);
    file.FileName = dir.file("CUST.IDX");
    file.CreateFile();
    TIndexDef primary;
    primary.Unique = true;
    primary.IndexFieldCount = 1;
    primary.FieldNumbers[0] = 1;
    primary.FieldTypes[0] = kFieldInteger;
    primary.KeyLength = 5;
    file.DefinePrimaryIndex(primary);
    test::TByteOrderCursor cursor(0);
    TBTree tree(file, cursor);
    // Even keys in a scattered order, so that neighbouring leaves do not lie
    // side by side in the file.
    for (int i = 0; i < 3000; ++i) tree.InsertKey(PrimaryKey(i * 7919 % 3000 * 2).data(), i + 1);
    file.FlushPages(false);
    file.WriteHeader(false, false);

    // Odd keys far apart change leaves that lie apart.
    const std::vector<std::int32_t> added = {1, 1001, 2001, 3001, 4001, 5001};
    for (std::int32_t value : added) tree.InsertKey(PrimaryKey(value).data(), 10000 + value);
    {
      const test::ArmedWriteFault armed(env, fault);
      EXPECT_EQ(EngineErrorOf([&] { file.FlushPages(true); }), 9218);
    }

    const int before = env.Writes;
    EXPECT_TRUE(file.FlushPages(false));
    EXPECT_GE(env.Writes - before, 2);  // the changed leaves took runs of their own
    EXPECT_FALSE(file.FlushPages(false));
    file.WriteHeader(false, false);
    file.Close();
    file.Open();
    const test::TBTreeReport report = test::CheckBTree(file, cursor);
    EXPECT_EQ(report.Fault, "");
    EXPECT_EQ(report.Entries.size(), 3000u + added.size());
    for (std::int32_t value : added) EXPECT_TRUE(tree.KeyExists(PrimaryKey(value).data())) << value;
  }
}

}  // namespace
}  // namespace norvik
