// Index B-tree against SQLite on the same keys: bulk insert, point lookup and
// an ordered scan of 100,000 unique integer keys with a record number each.
//
// Both sides work without syncing to disk and inside one transaction for the
// insert (the engine keeps every page cached until the flush at the end, as
// a transaction does; SQLite runs with synchronous=OFF). The SQLite table is
// a WITHOUT ROWID table keyed by the integer, the closest match to a unique
// index whose leaves carry record numbers; its reads run inside one read
// transaction, as the engine's descents take no lock of their own. The
// engine reads through its own page cache of 15 pages per index; SQLite keeps
// its default cache. Compare the times of each Engine/Sqlite pair: their
// ratio is the figure of interest.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "engine/storage/btree.h"
#include "engine/storage/btree_page.h"
#include "engine/storage/index_file.h"
#include "engine/storage/key_encoding.h"
#include "engine/storage/table_file_owner.h"

namespace norvik {
namespace {

constexpr int kKeyCount = 100000;
constexpr std::uint16_t kKeyLength = 5;  // has-value byte + 32-bit integer

class ByteOrder : public TIndexCursor {
 public:
  int IndexSlot() const override { return 0; }
  int CompareKeys(const std::uint8_t* A, const std::uint8_t* B, std::size_t Length) const override {
    return CompareBytes(A, B, Length, false);
  }
};

struct Transaction : TTableFileOwner {
  bool InTransaction() const override { return true; }
};

// The same keys in a fixed random order for every run.
const std::vector<std::int32_t>& Keys() {
  static const std::vector<std::int32_t> keys = [] {
    std::vector<std::int32_t> k(kKeyCount);
    std::iota(k.begin(), k.end(), 1);
    std::shuffle(k.begin(), k.end(), std::mt19937(42));
    for (auto& v : k) v *= 3;  // gaps, so lookups of absent keys are possible
    return k;
  }();
  return keys;
}

void EncodeKey(std::int32_t Value, std::uint8_t* Key) {
  Key[0] = 1;
  EncodeIntegerKey(Value, Key + 1);
}

// A folder of this run, removed at exit.
struct TBenchFolder {
  TBenchFolder()
      : Path((std::filesystem::temp_directory_path() /
              ("norvik_btree_bench_" + std::to_string(::getpid())))
                 .string()) {
    std::filesystem::create_directories(Path);
  }
  ~TBenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(Path, ignored);
  }
  std::string Path;
};

std::string BenchFolder() {
  static const TBenchFolder folder;
  return folder.Path;
}

// An index file holding the keys, created on first use.
class EngineTree {
 public:
  explicit EngineTree(const std::string& Name) {
    const std::string path = BenchFolder() + "/" + Name;
    std::filesystem::remove(path);
    file.FileName = path;
    file.CreateFile();
    TIndexDef def;
    def.KeyLength = kKeyLength;
    def.Unique = true;
    def.IndexFieldCount = 1;
    def.FieldNumbers[0] = 1;
    file.SetIndexDescriptor(0, def);
  }

  void Fill() {
    TBTree tree(file, cursor);
    std::uint8_t key[kKeyLength];
    std::int32_t record = 0;
    for (std::int32_t value : Keys()) {
      EncodeKey(value, key);
      tree.InsertKey(key, ++record);
    }
    file.FlushPages(false);
    file.WriteHeader(false, false);
    file.TrimPages(false);
  }

  Transaction owner;
  TIndexFile file{&owner};
  ByteOrder cursor;
};

EngineTree& FilledEngineTree() {
  static EngineTree* tree = [] {
    auto* t = new EngineTree("lookup.idx");
    t->Fill();
    return t;
  }();
  return *tree;
}

sqlite3* OpenSqlite(const std::string& Name) {
  const std::string path = BenchFolder() + "/" + Name;
  std::filesystem::remove(path);
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db,
               "PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY;"
               "CREATE TABLE t(k INTEGER PRIMARY KEY, r INTEGER) WITHOUT ROWID;",
               nullptr, nullptr, nullptr);
  return db;
}

void FillSqlite(sqlite3* Db) {
  sqlite3_exec(Db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(Db, "INSERT INTO t VALUES (?, ?)", -1, &insert, nullptr);
  std::int32_t record = 0;
  for (std::int32_t value : Keys()) {
    sqlite3_bind_int(insert, 1, value);
    sqlite3_bind_int(insert, 2, ++record);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(Db, "COMMIT", nullptr, nullptr, nullptr);
}

sqlite3* FilledSqlite() {
  static sqlite3* db = [] {
    sqlite3* d = OpenSqlite("lookup.db");
    FillSqlite(d);
    return d;
  }();
  return db;
}

void BM_EngineInsert(benchmark::State& State) {
  for (auto _ : State) {
    EngineTree tree("insert.idx");
    tree.Fill();
  }
  State.SetItemsProcessed(State.iterations() * kKeyCount);
}
BENCHMARK(BM_EngineInsert)->Unit(benchmark::kMillisecond);

void BM_SqliteInsert(benchmark::State& State) {
  for (auto _ : State) {
    sqlite3* db = OpenSqlite("insert.db");
    FillSqlite(db);
    sqlite3_close(db);
  }
  State.SetItemsProcessed(State.iterations() * kKeyCount);
}
BENCHMARK(BM_SqliteInsert)->Unit(benchmark::kMillisecond);

void BM_EngineLookup(benchmark::State& State) {
  EngineTree& tree = FilledEngineTree();
  TBTree reader(tree.file, tree.cursor);
  std::uint8_t key[kKeyLength];
  std::size_t i = 0;
  std::int64_t found = 0;
  for (auto _ : State) {
    const std::int32_t absent = static_cast<std::int32_t>(i % 2);  // every second key
    EncodeKey(Keys()[i++ % kKeyCount] + absent, key);
    found += reader.KeyExists(key);
  }
  benchmark::DoNotOptimize(found);
  State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_EngineLookup);

// CacheKiB 0 keeps SQLite's default cache; otherwise a second connection to
// the same file reads with a cache of that size (60 KiB = the engine's 15
// pages per index).
void BM_SqliteLookup(benchmark::State& State) {
  sqlite3* db = FilledSqlite();
  const auto cacheKiB = State.range(0);
  if (cacheKiB != 0) {
    sqlite3_open((BenchFolder() + "/lookup.db").c_str(), &db);
    const std::string pragma = "PRAGMA cache_size=-" + std::to_string(cacheKiB);
    sqlite3_exec(db, pragma.c_str(), nullptr, nullptr, nullptr);
  }
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, "SELECT r FROM t WHERE k = ?", -1, &select, nullptr);
  // One read transaction, so that no statement takes and drops the file lock.
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  std::size_t i = 0;
  std::int64_t found = 0;
  for (auto _ : State) {
    const std::int32_t absent = static_cast<std::int32_t>(i % 2);
    sqlite3_bind_int(select, 1, Keys()[i++ % kKeyCount] + absent);
    found += sqlite3_step(select) == SQLITE_ROW;
    sqlite3_reset(select);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_finalize(select);
  if (cacheKiB != 0) sqlite3_close(db);
  benchmark::DoNotOptimize(found);
  State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_SqliteLookup)->Arg(0)->Arg(60);

void BM_EngineScan(benchmark::State& State) {
  EngineTree& tree = FilledEngineTree();
  for (auto _ : State) {
    // Down the left edge, then along the leaf chain.
    std::int64_t sum = 0;
    TPage* page = nullptr;
    tree.file.GetPage(tree.cursor, tree.file.RootPage(0), page);
    while (!page->IsLeaf()) {
      const std::int32_t child = page->ValueAt(1);
      tree.file.ReleasePage(page);
      tree.file.GetPage(tree.cursor, child, page);
    }
    for (;;) {
      for (int e = 1; e <= page->EntryCount; ++e) sum += page->ValueAt(e);
      const std::int32_t next = page->Next;
      tree.file.ReleasePage(page);
      if (next == 0) break;
      tree.file.GetPage(tree.cursor, next, page);
    }
    benchmark::DoNotOptimize(sum);
  }
  State.SetItemsProcessed(State.iterations() * kKeyCount);
}
BENCHMARK(BM_EngineScan)->Unit(benchmark::kMillisecond);

void BM_SqliteScan(benchmark::State& State) {
  sqlite3* db = FilledSqlite();
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, "SELECT k, r FROM t ORDER BY k", -1, &select, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  for (auto _ : State) {
    std::int64_t sum = 0;
    while (sqlite3_step(select) == SQLITE_ROW) sum += sqlite3_column_int(select, 1);
    sqlite3_reset(select);
    benchmark::DoNotOptimize(sum);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_finalize(select);
  State.SetItemsProcessed(State.iterations() * kKeyCount);
}
BENCHMARK(BM_SqliteScan)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace norvik
