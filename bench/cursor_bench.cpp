// Cursor reads against raw reads of the same files, over one table of
// NORVIK_BENCH_ROWS rows (default 1,000,000):
//
//   FullScan     First, then Next to the end, in record order and in the
//                order of each index, beside a sequential pread of the .DAT
//                in the chunk size the record cache reads
//   RangeScan    SetRange over 1% of an index's keys and a scan of it, beside
//                a sequential pread of as many bytes
//   Lookup       FindKey of random existing keys, beside one random 4096-byte
//                pread of the .IDX per level of the index's tree
//   AddIndex     building a further index over all rows (a unique one on an
//                integer, a non-unique one on a 40-byte string), beside a
//                sequential pread of the .DAT; the index is dropped again
//                untimed
//
// Every iteration does the engine's work and then the raw reads, each timed
// on its own; the engine's time is the benchmark's time, and the counters give
// both speeds and `ratio` = engine speed / raw speed (1 = as fast as reading
// the file). After the first pass both sides read from the operating
// system's cache, so the ratio is the engine's own cost per byte. Each case
// runs on a shared cursor (as the program opens its tables: it looks for
// other processes' changes before it reads) and on an exclusive one. A
// summary of the ratios is printed at the end.
//
// The table's files go through a counting file environment, which gives the
// record cache's read size and the file reads per key lookup (on a shared
// cursor these include the header reads of the change check).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/storage/data_cursor.h"
#include "engine/storage/data_session.h"
#include "engine/storage/data_table.h"
#include "engine/storage/engine_error_codes.h"
#include "engine/storage/field_types.h"
#include "engine/storage/file_layer.h"
#include "engine/storage/index_file.h"
#include "engine/storage/index_page_pin.h"
#include "engine/storage/os_env.h"

namespace norvik {
namespace {

constexpr std::int32_t kDefaultRows = 1000000;
constexpr const char* kTableName = "ROWS";
constexpr const char* kCodeIndexName = "ByCode";

constexpr std::uint16_t kIdField = 1;      // auto-increment: 1..N in record order
constexpr std::uint16_t kCodeField = 2;    // integer, 3 * i for i = 0..N-1, shuffled
constexpr std::uint16_t kNameField = 3;    // string(40)
constexpr std::uint16_t kGroupField = 4;   // smallint
constexpr std::uint16_t kAmountField = 5;  // float

constexpr int kLookupsPerIteration = 1000;
// Rows written between flushes while the table is filled, so that the
// record cache never holds the whole table dirty.
constexpr std::int32_t kRowsPerFlush = 8192;

// --- File reads, counted by kind of file ---

enum class TFileKind { Data, Index, Blob, Other };

struct TReadCount {
  std::int64_t Reads = 0;
  std::int64_t Bytes = 0;
  std::int64_t Largest = 0;
};

// Passes everything to the real environment and counts the reads per kind
// of table file.
class TCountingEnv : public OsEnv {
 public:
  const TReadCount& Count(TFileKind Kind) const { return counts_[static_cast<int>(Kind)]; }
  void ResetCounts() { counts_ = {}; }

  int Open(const std::string& Path, const OsOpenFlags& Flags, int& Descriptor) override {
    const int result = real_.Open(Path, Flags, Descriptor);
    if (result == 0) kinds_[Descriptor] = KindOf(Path);
    return result;
  }
  int Close(int Descriptor) override {
    kinds_.erase(Descriptor);
    return real_.Close(Descriptor);
  }
  ssize_t Read(int Descriptor, void* Buffer, std::size_t Count, std::int64_t Offset) override {
    const ssize_t result = real_.Read(Descriptor, Buffer, Count, Offset);
    const auto kind = kinds_.find(Descriptor);
    TReadCount& count =
        counts_[static_cast<int>(kind == kinds_.end() ? TFileKind::Other : kind->second)];
    ++count.Reads;
    if (result > 0) {
      count.Bytes += result;
      count.Largest = std::max<std::int64_t>(count.Largest, result);
    }
    return result;
  }
  ssize_t Write(int Descriptor, const void* Buffer, std::size_t Count,
                std::int64_t Offset) override {
    return real_.Write(Descriptor, Buffer, Count, Offset);
  }
  int Flush(int Descriptor) override { return real_.Flush(Descriptor); }
  int FlushDirectory(const std::string& Path) override { return real_.FlushDirectory(Path); }
  int Truncate(int Descriptor, std::int64_t Size) override {
    return real_.Truncate(Descriptor, Size);
  }
  int GetSize(int Descriptor, std::int64_t& Size) override {
    return real_.GetSize(Descriptor, Size);
  }
  int Lock(int Descriptor, std::int64_t Offset, std::int64_t Length, OsLockKind Kind) override {
    return real_.Lock(Descriptor, Offset, Length, Kind);
  }
  int Rename(const std::string& From, const std::string& To) override {
    return real_.Rename(From, To);
  }
  int Delete(const std::string& Path) override { return real_.Delete(Path); }
  int Exists(const std::string& Path) override { return real_.Exists(Path); }
  int CanWrite(const std::string& Path) override { return real_.CanWrite(Path); }
  int ListDirectory(const std::string& Path, std::vector<std::string>& Names) override {
    return real_.ListDirectory(Path, Names);
  }
  int RealPath(const std::string& Path, std::string& Resolved) override {
    return real_.RealPath(Path, Resolved);
  }

 private:
  static TFileKind KindOf(const std::string& Path) {
    std::string extension = std::filesystem::path(Path).extension().string();
    for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (extension == ".DAT") return TFileKind::Data;
    if (extension == ".IDX") return TFileKind::Index;
    if (extension == ".BLB") return TFileKind::Blob;
    return TFileKind::Other;
  }

  OsEnv& real_ = OsEnv::Default();
  std::map<int, TFileKind> kinds_;
  std::array<TReadCount, 4> counts_{};
};

// --- Raw reads of a file ---

// A file opened read-only for the raw side, closed at the end of the scope.
class TRawFile {
 public:
  explicit TRawFile(const std::string& Path) : descriptor_(::open(Path.c_str(), O_RDONLY)) {
    if (descriptor_ < 0) throw std::runtime_error("cannot open " + Path);
    size_ = static_cast<std::int64_t>(std::filesystem::file_size(Path));
  }
  ~TRawFile() { ::close(descriptor_); }
  TRawFile(const TRawFile&) = delete;
  TRawFile& operator=(const TRawFile&) = delete;

  std::int64_t Size() const { return size_; }

  // Reads Bytes from Offset on in reads of Chunk bytes; false on a short read.
  bool ReadSequential(std::int64_t Offset, std::int64_t Bytes, std::int64_t Chunk) {
    buffer_.resize(static_cast<std::size_t>(Chunk));
    for (std::int64_t done = 0; done < Bytes;) {
      const std::size_t want = static_cast<std::size_t>(std::min(Chunk, Bytes - done));
      if (::pread(descriptor_, buffer_.data(), want, Offset + done) != static_cast<ssize_t>(want)) {
        return false;
      }
      done += static_cast<std::int64_t>(want);
    }
    benchmark::DoNotOptimize(buffer_.data());
    return true;
  }

  // Reads Count whole pages of PageSize bytes at random page boundaries.
  bool ReadRandomPages(int Count, std::int64_t PageSize, std::mt19937_64& Random) {
    buffer_.resize(static_cast<std::size_t>(PageSize));
    std::uniform_int_distribution<std::int64_t> page(0, size_ / PageSize - 1);
    for (int i = 0; i < Count; ++i) {
      if (::pread(descriptor_, buffer_.data(), static_cast<std::size_t>(PageSize),
                  page(Random) * PageSize) != PageSize) {
        return false;
      }
    }
    benchmark::DoNotOptimize(buffer_.data());
    return true;
  }

 private:
  int descriptor_;
  std::int64_t size_ = 0;
  std::vector<std::uint8_t> buffer_;
};

template <typename Work>
double Seconds(Work&& W) {
  const auto start = std::chrono::steady_clock::now();
  W();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// --- The table ---

enum class TShare { Shared, Exclusive };

// The order a case reads in: record order or one of the two indexes.
enum class TOrder { Records, Primary, Code };

const char* OrderName(TOrder Order) {
  switch (Order) {
    case TOrder::Records:
      return "RecordOrder";
    case TOrder::Primary:
      return "PrimaryIndex";
    case TOrder::Code:
      return "CodeIndex";
  }
  return "";
}

const char* ShareName(TShare Share) {
  return Share == TShare::Shared ? "Shared" : "Exclusive";
}

std::vector<TFieldDescriptor> BenchFields() {
  const auto field = [](const char* Name, std::uint8_t Type, std::uint8_t Size,
                        std::uint8_t SubType) {
    TFieldDescriptor descriptor;
    descriptor.FieldName = Name;
    descriptor.FieldType = Type;
    descriptor.FieldSize = Size;
    descriptor.SubType = SubType;
    return descriptor;
  };
  std::vector<TFieldDescriptor> fields = {
      field("ID", kFieldInteger, 0, kSubTypeAutoInc), field("CODE", kFieldInteger, 0, 0),
      field("NAME", kFieldString, 40, 0), field("GRP", kFieldSmallInt, 0, 0),
      field("AMOUNT", kFieldFloat, 0, 0)};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    fields[i].FieldNo = static_cast<std::int16_t>(i + 1);
  }
  return fields;
}

TIndexDef IndexOn(const char* Name, std::uint16_t FieldNo) {
  TIndexDef index;
  index.IndexName = Name;
  index.Unique = true;
  index.FieldNumbers[0] = FieldNo;
  return index;
}

// A fresh folder of this run, made with a name no one else holds, removed
// with the table at exit.
class TBenchFolder {
 public:
  TBenchFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "norvik_cursor_bench_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
    path_ = pattern;
  }
  ~TBenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TBenchFolder(const TBenchFolder&) = delete;
  TBenchFolder& operator=(const TBenchFolder&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The table of the run: Rows records written through the data file as
// record editing writes them, then a primary index on ID and a unique index
// on CODE.
class TBenchTable {
 public:
  explicit TBenchTable(std::int32_t Rows) : rows_(Rows) {
    session_ = std::make_unique<TDataSession>(&registry_);
    directory_ = session_->OpenDirectory("BENCH", folder_.Path());
    {
      TDataCursor creator(directory_);
      creator.SetTableName(kTableName);
      creator.SetExclusive(true);
      creator.CreateTable(0, 0, 1, 0, false, "", "", 1024, BenchFields(), {}, true, false);
    }
    auto cursor = OpenCursor(TShare::Exclusive);
    fillSeconds_ = Seconds([&] { Fill(*cursor); });
    primarySeconds_ = Seconds([&] { cursor->AddPrimaryIndex(IndexOn("", kIdField)); });
    secondarySeconds_ = Seconds([&] { cursor->AddIndex(IndexOn(kCodeIndexName, kCodeField)); });
    recordSize_ = cursor->GetRecordSize();
    cursor.reset();
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Path())) {
      std::string extension = entry.path().extension().string();
      for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (extension == ".DAT") dataPath_ = entry.path().string();
      if (extension == ".IDX") indexPath_ = entry.path().string();
    }
    // The records fill the end of the data file, behind header and descriptors.
    recordsOffset_ = static_cast<std::int64_t>(std::filesystem::file_size(dataPath_)) -
                     static_cast<std::int64_t>(rows_) * recordSize_;
    MeasureChunk();
  }
  ~TBenchTable() { session_->CloseDirectory(directory_); }
  TBenchTable(const TBenchTable&) = delete;
  TBenchTable& operator=(const TBenchTable&) = delete;

  std::unique_ptr<TDataCursor> OpenCursor(TShare Share) {
    auto cursor = std::make_unique<TDataCursor>(directory_);
    cursor->SetTableName(kTableName);
    cursor->SetExclusive(Share == TShare::Exclusive);
    cursor->Open();
    return cursor;
  }

  std::int32_t Rows() const { return rows_; }
  std::int32_t RecordSize() const { return recordSize_; }
  std::int64_t RecordsOffset() const { return recordsOffset_; }
  std::int64_t RecordBytes() const { return static_cast<std::int64_t>(rows_) * recordSize_; }
  // The largest read of the data file in a record-order scan.
  std::int64_t ChunkBytes() const { return chunkBytes_; }
  double FillSeconds() const { return fillSeconds_; }
  double PrimarySeconds() const { return primarySeconds_; }
  double SecondarySeconds() const { return secondarySeconds_; }
  const std::string& DataPath() const { return dataPath_; }
  const std::string& IndexPath() const { return indexPath_; }
  TCountingEnv& Env() { return env_; }

 private:
  void Fill(TDataCursor& Cursor) {
    std::mt19937 random(20240611);
    std::vector<std::int32_t> codes(static_cast<std::size_t>(rows_));
    for (std::int32_t i = 0; i < rows_; ++i) codes[static_cast<std::size_t>(i)] = 3 * i;
    std::shuffle(codes.begin(), codes.end(), random);
    TDataTable& table = *Cursor.Table();
    TDataFile& file = table.DataFile();
    TTableWriteLock write(table);
    std::string name;
    for (std::int32_t i = 0; i < rows_; ++i) {
      TRecord* record = nullptr;
      if (!file.NewRecord(&Cursor, record)) throw std::runtime_error("no new record");
      record->Clear(true);
      std::uint8_t* data = record->Data();
      const std::int32_t code = codes[static_cast<std::size_t>(i)];
      Cursor.PutTableField(kCodeField, data, reinterpret_cast<const std::uint8_t*>(&code));
      name.assign(8 + random() % 33, 'a');
      for (char& c : name) c = static_cast<char>('a' + random() % 26);
      Cursor.PutTableField(kNameField, data, reinterpret_cast<const std::uint8_t*>(name.c_str()));
      const auto group = static_cast<std::int16_t>(random() % 12);
      Cursor.PutTableField(kGroupField, data, reinterpret_cast<const std::uint8_t*>(&group));
      const double amount = static_cast<double>(random() % 1000000) / 100.0;
      Cursor.PutTableField(kAmountField, data, reinterpret_cast<const std::uint8_t*>(&amount));
      record->MarkDirty();
      // The deleted-slots index holds a key of every record.
      std::uint8_t slotKey[5];
      TDataCursor::BuildDeletedSlotKey(data, slotKey);
      Cursor.SetIndexNo(kDeletedSlotsIndex);
      Cursor.InsertKey(slotKey, record->RecordNo());
      Cursor.SetIndexNo(0);
      file.ReleaseRecord(record);
      Cursor.IncrementRecordCount();
      if ((i + 1) % kRowsPerFlush == 0) table.FlushBuffers({.Trim = true});
    }
    table.MarkHeadersChanged({.Data = true, .Index = true});
    table.FlushBuffers({.Trim = true, .ForceHeaders = {.Data = true, .Index = true}});
  }

  void MeasureChunk() {
    auto cursor = OpenCursor(TShare::Exclusive);
    cursor->SwitchToIndexNo(kRecordOrderIndex);
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(recordSize_));
    env_.ResetCounts();
    cursor->MoveToBOF();
    while (cursor->GetNextRecord(buffer.data()) == 0) {
    }
    chunkBytes_ = std::max<std::int64_t>(env_.Count(TFileKind::Data).Largest, recordSize_);
  }

  // Declared in the order of construction: the registry reads through the
  // environment, the session through the registry.
  TBenchFolder folder_;
  TCountingEnv env_;
  TFileList registry_{env_};
  std::unique_ptr<TDataSession> session_;
  TDataDirectory* directory_ = nullptr;
  std::int32_t rows_;
  std::int32_t recordSize_ = 0;
  std::int64_t recordsOffset_ = 0;
  std::int64_t chunkBytes_ = 0;
  double fillSeconds_ = 0;
  double primarySeconds_ = 0;
  double secondarySeconds_ = 0;
  std::string dataPath_;
  std::string indexPath_;
};

// Puts the cursor in the order.
void EnterOrder(TDataCursor& Cursor, TOrder Order) {
  switch (Order) {
    case TOrder::Records:
      Cursor.SwitchToIndexNo(kRecordOrderIndex);
      break;
    case TOrder::Primary:
      Cursor.SwitchToIndex("");
      break;
    case TOrder::Code:
      Cursor.SwitchToIndex(kCodeIndexName);
      break;
  }
}

// Sets the key field of the order to the value of row Ordinal (0-based) in
// a cleared record buffer.
void PutKeyOf(TDataCursor& Cursor, TOrder Order, std::int32_t Ordinal, std::uint8_t* Buffer) {
  std::memset(Buffer, 0, static_cast<std::size_t>(Cursor.GetRecordSize()));
  if (Order == TOrder::Primary) {
    TDataCursor::SetRecordAutoIncValue(Buffer, Ordinal + 1);
  } else {
    const std::int32_t code = 3 * Ordinal;
    Cursor.PutTableField(kCodeField, Buffer, reinterpret_cast<const std::uint8_t*>(&code));
  }
}

// From before the first record to the end; the records read.
std::int64_t ScanToEnd(TDataCursor& Cursor, std::uint8_t* Buffer) {
  Cursor.MoveToBOF();
  std::int64_t rows = 0;
  while (Cursor.GetNextRecord(Buffer) == 0) ++rows;
  return rows;
}

// Levels of the current index's tree, root and leaves included.
int TreeLevels(TDataCursor& Cursor) {
  TIndexFile& file = Cursor.Table()->IndexFile();
  TIndexPagePin pin(file);
  int levels = 0;
  for (std::int32_t page = file.RootPage(Cursor.IndexNo()); page != 0;) {
    if (!pin.Fetch(Cursor, page)) return 0;
    ++levels;
    if (pin->IsLeaf()) break;
    page = pin->ValueAt(1);
  }
  return levels;
}

// Speeds of engine and raw side as counters, with their ratio.
void ReportSpeeds(benchmark::State& State, const char* Unit, double Work, double EngineSeconds,
                  double RawSeconds) {
  const double engine = EngineSeconds > 0 ? Work / EngineSeconds : 0;
  const double raw = RawSeconds > 0 ? Work / RawSeconds : 0;
  State.counters[std::string("engine_") + Unit] = engine;
  State.counters[std::string("raw_") + Unit] = raw;
  State.counters["ratio"] = raw > 0 ? engine / raw : 0;
}

// --- The cases ---

// A raw sequential read of every record in the record cache's read size; its
// time is added to Total. False on a short read.
bool ReadAllRecords(TRawFile& Raw, TBenchTable& Table, double& Total) {
  bool read = false;
  Total += Seconds([&] {
    read = Raw.ReadSequential(Table.RecordsOffset(), Table.RecordBytes(), Table.ChunkBytes());
  });
  return read;
}

void FullScan(benchmark::State& State, TBenchTable& Table, TOrder Order, TShare Share) {
  auto cursor = Table.OpenCursor(Share);
  EnterOrder(*cursor, Order);
  TRawFile raw(Table.DataPath());
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(Table.RecordSize()));
  double engineSeconds = 0;
  double rawSeconds = 0;
  for (auto _ : State) {
    std::int64_t rows = 0;
    const double engine = Seconds([&] { rows = ScanToEnd(*cursor, buffer.data()); });
    State.SetIterationTime(engine);
    engineSeconds += engine;
    if (rows != Table.Rows()) {
      State.SkipWithError("the scan missed rows");
      return;
    }
    if (!ReadAllRecords(raw, Table, rawSeconds)) {
      State.SkipWithError("short raw read");
      return;
    }
  }
  const double bytes = static_cast<double>(Table.RecordBytes()) * State.iterations();
  ReportSpeeds(State, "bytes_per_s", bytes, engineSeconds, rawSeconds);
  State.counters["chunk_bytes"] = static_cast<double>(Table.ChunkBytes());
  State.SetItemsProcessed(State.iterations() * Table.Rows());
}

void RangeScan(benchmark::State& State, TBenchTable& Table, TOrder Order, TShare Share) {
  auto cursor = Table.OpenCursor(Share);
  EnterOrder(*cursor, Order);
  TRawFile raw(Table.DataPath());
  const std::int32_t span = std::max(1, Table.Rows() / 100);
  const std::int64_t spanBytes = static_cast<std::int64_t>(span) * Table.RecordSize();
  std::vector<std::uint8_t> low(static_cast<std::size_t>(Table.RecordSize()));
  std::vector<std::uint8_t> high(low.size());
  std::vector<std::uint8_t> buffer(low.size());
  std::mt19937_64 random(7);
  std::uniform_int_distribution<std::int32_t> start(0, Table.Rows() - span);
  double engineSeconds = 0;
  double rawSeconds = 0;
  for (auto _ : State) {
    const std::int32_t first = start(random);
    PutKeyOf(*cursor, Order, first, low.data());
    PutKeyOf(*cursor, Order, first + span - 1, high.data());
    std::int64_t rows = 0;
    const double engine = Seconds([&] {
      cursor->SetRange(TKeySource::Record, {low.data(), 0}, {high.data(), 0});
      rows = ScanToEnd(*cursor, buffer.data());
    });
    State.SetIterationTime(engine);
    engineSeconds += engine;
    cursor->CancelRange();
    if (rows != span) {
      State.SkipWithError("the range held other rows");
      return;
    }
    const std::int64_t offset =
        Table.RecordsOffset() + static_cast<std::int64_t>(first) * Table.RecordSize();
    bool read = false;
    rawSeconds +=
        Seconds([&] { read = raw.ReadSequential(offset, spanBytes, Table.ChunkBytes()); });
    if (!read) {
      State.SkipWithError("short raw read");
      return;
    }
  }
  const double bytes = static_cast<double>(spanBytes) * State.iterations();
  ReportSpeeds(State, "bytes_per_s", bytes, engineSeconds, rawSeconds);
  State.counters["range_rows"] = span;
  State.SetItemsProcessed(State.iterations() * span);
}

void Lookup(benchmark::State& State, TBenchTable& Table, TOrder Order, TShare Share) {
  auto cursor = Table.OpenCursor(Share);
  EnterOrder(*cursor, Order);
  const int levels = TreeLevels(*cursor);
  TRawFile raw(Table.IndexPath());
  std::vector<std::uint8_t> key(static_cast<std::size_t>(Table.RecordSize()));
  std::vector<std::uint8_t> found(key.size());
  std::mt19937_64 random(11);
  std::mt19937_64 rawRandom(13);
  std::uniform_int_distribution<std::int32_t> row(0, Table.Rows() - 1);
  std::vector<std::int32_t> batch(kLookupsPerIteration);
  double engineSeconds = 0;
  double rawSeconds = 0;
  std::int64_t fileReads = 0;
  std::int64_t indexReads = 0;
  for (auto _ : State) {
    for (std::int32_t& ordinal : batch) ordinal = row(random);
    Table.Env().ResetCounts();
    int hits = 0;
    const double engine = Seconds([&] {
      for (const std::int32_t ordinal : batch) {
        PutKeyOf(*cursor, Order, ordinal, key.data());
        hits += cursor->FindKey({.Source = TKeySource::Record, .Data = key.data()}, found.data());
      }
    });
    State.SetIterationTime(engine);
    engineSeconds += engine;
    const TCountingEnv& env = Table.Env();
    indexReads += env.Count(TFileKind::Index).Reads;
    fileReads += env.Count(TFileKind::Index).Reads + env.Count(TFileKind::Data).Reads +
                 env.Count(TFileKind::Blob).Reads;
    if (hits != kLookupsPerIteration) {
      State.SkipWithError("a key was not found");
      return;
    }
    bool read = false;
    rawSeconds += Seconds([&] {
      read = raw.ReadRandomPages(kLookupsPerIteration * levels, kIndexPageSize, rawRandom);
    });
    if (!read) {
      State.SkipWithError("short raw read");
      return;
    }
  }
  const double lookups = static_cast<double>(kLookupsPerIteration) * State.iterations();
  ReportSpeeds(State, "lookups_per_s", lookups, engineSeconds, rawSeconds);
  State.counters["levels"] = levels;
  State.counters["reads_per_lookup"] = static_cast<double>(fileReads) / lookups;
  State.counters["index_reads_per_lookup"] = static_cast<double>(indexReads) / lookups;
  State.SetItemsProcessed(static_cast<std::int64_t>(lookups));
}

// The further index an AddIndex case builds.
enum class TBuild { UniqueInteger, NonUniqueString };

TIndexDef BuildDefinition(TBuild Build) {
  if (Build == TBuild::UniqueInteger) return IndexOn("BuildCode", kCodeField);
  TIndexDef index = IndexOn("BuildName", kNameField);
  index.Unique = false;
  return index;
}

void AddIndex(benchmark::State& State, TBenchTable& Table, TBuild Build) {
  auto cursor = Table.OpenCursor(TShare::Exclusive);
  TRawFile raw(Table.DataPath());
  const TIndexDef definition = BuildDefinition(Build);
  double engineSeconds = 0;
  double rawSeconds = 0;
  for (auto _ : State) {
    const double engine = Seconds([&] { cursor->AddIndex(definition); });
    State.SetIterationTime(engine);
    engineSeconds += engine;
    cursor->DeleteIndex(definition.IndexName);
    if (!ReadAllRecords(raw, Table, rawSeconds)) {
      State.SkipWithError("short raw read");
      return;
    }
  }
  const double rows = static_cast<double>(Table.Rows()) * State.iterations();
  ReportSpeeds(State, "rows_per_s", rows, engineSeconds, rawSeconds);
  State.SetItemsProcessed(State.iterations() * Table.Rows());
}

void RegisterCases(TBenchTable& Table) {
  using TCase = void (*)(benchmark::State&, TBenchTable&, TOrder, TShare);
  const auto add = [&Table](const char* Kind, TCase Case, TOrder Order, TShare Share) {
    const std::string name = std::string(Kind) + "/" + OrderName(Order) + "/" + ShareName(Share);
    benchmark::RegisterBenchmark(name.c_str(), Case, std::ref(Table), Order, Share)
        ->UseManualTime()
        ->Unit(Case == &Lookup ? benchmark::kMicrosecond : benchmark::kMillisecond);
  };
  for (const TShare share : {TShare::Shared, TShare::Exclusive}) {
    for (const TOrder order : {TOrder::Records, TOrder::Primary, TOrder::Code}) {
      add("FullScan", &FullScan, order, share);
    }
    for (const TOrder order : {TOrder::Primary, TOrder::Code}) {
      add("RangeScan", &RangeScan, order, share);
    }
    for (const TOrder order : {TOrder::Primary, TOrder::Code}) add("Lookup", &Lookup, order, share);
  }
  for (const TBuild build : {TBuild::UniqueInteger, TBuild::NonUniqueString}) {
    const std::string name = std::string("AddIndex/") +
                             (build == TBuild::UniqueInteger ? "UniqueInteger" : "NonUniqueString");
    benchmark::RegisterBenchmark(name.c_str(), &AddIndex, std::ref(Table), build)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
}

// The console report, followed by a summary of every case's ratio.
class TSummaryReporter : public benchmark::ConsoleReporter {
 public:
  explicit TSummaryReporter(std::int32_t Rows) : rows_(Rows) {}

  void ReportRuns(const std::vector<Run>& Reports) override {
    ConsoleReporter::ReportRuns(Reports);
    for (const Run& run : Reports) {
      if (run.error_occurred) continue;
      const auto ratio = run.counters.find("ratio");
      if (ratio == run.counters.end()) continue;
      std::string name = run.benchmark_name();
      const std::string suffix = "/manual_time";
      if (name.ends_with(suffix)) name.resize(name.size() - suffix.size());
      std::string line = name + ": " + Format(ratio->second.value) + " of raw";
      const auto levels = run.counters.find("levels");
      const auto reads = run.counters.find("reads_per_lookup");
      if (levels != run.counters.end() && reads != run.counters.end()) {
        line += ", " + Format(reads->second.value) + " file reads per lookup over " +
                Format(levels->second.value) + " levels";
      }
      lines_.push_back(line);
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::ostream& out = GetOutputStream();
    out << "\nSummary over " << rows_ << " rows (engine speed / raw pread speed):\n";
    for (const std::string& line : lines_) out << "  " << line << "\n";
    out << "Goals: record-order full scan at 0.5 or more; lookups within a small constant of one "
           "page read per level.\n";
  }

 private:
  static std::string Format(double Value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", Value);
    return text;
  }

  std::int32_t rows_;
  std::vector<std::string> lines_;
};

std::int32_t RowsFromEnvironment() {
  const char* text = std::getenv("NORVIK_BENCH_ROWS");
  if (text == nullptr || *text == '\0') return kDefaultRows;
  char* end = nullptr;
  const long rows = std::strtol(text, &end, 10);
  if (*end != '\0' || rows < 100 || rows > 100000000) {
    std::fprintf(stderr, "NORVIK_BENCH_ROWS must be a number from 100 to 100000000\n");
    std::exit(2);
  }
  return static_cast<std::int32_t>(rows);
}

}  // namespace
}  // namespace norvik

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const std::int32_t rows = norvik::RowsFromEnvironment();
  std::fprintf(stderr, "Building a table of %d rows...\n", rows);
  std::unique_ptr<norvik::TBenchTable> table;
  const double setup =
      norvik::Seconds([&] { table = std::make_unique<norvik::TBenchTable>(rows); });
  std::fprintf(
      stderr,
      "Built in %.1f s: records of %d bytes, the record cache reads %lld bytes at a time.\n", setup,
      table->RecordSize(), static_cast<long long>(table->ChunkBytes()));
  std::fprintf(stderr, "Rows written in %.2f s, primary index built in %.2f s, index on CODE in %.2f s.\n",
               table->FillSeconds(), table->PrimarySeconds(), table->SecondarySeconds());
  norvik::RegisterCases(*table);
  norvik::TSummaryReporter reporter(rows);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
