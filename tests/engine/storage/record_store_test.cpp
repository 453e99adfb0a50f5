#include "engine/storage/record_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include <sanitizer/asan_interface.h>

#include "engine/storage/data_file.h"
#include "engine/storage/data_file_fixture.h"
#include "engine/storage/engine_error_probe.h"
#include "engine/storage/faulty_env.h"
#include "engine/storage/little_endian.h"
#include "engine/storage/write_fault_cases.h"
#include "support/temp_dir.h"

namespace norvik {
namespace {

using test::CreateAndWrite;
using test::EngineErrorOf;
using test::Field;
using test::Layout;
using test::Le32;
using test::PatchFile;

// An owner whose table state the test sets.
class TestOwner : public TTableFileOwner {
 public:
  bool InTransaction() const override { return inTransaction; }
  bool HasPrimaryIndex() const override { return primaryIndex; }
  bool inTransaction = false;
  bool primaryIndex = true;
};

// N bytes fields of 250 bytes: 26113-byte records for N = 104, so the cache
// holds 5 records and a read-ahead takes 2.
std::vector<TFieldDescriptor> WideFields(int N) {
  std::vector<TFieldDescriptor> fields;
  for (int i = 0; i < N; ++i) fields.push_back(Field("F" + std::to_string(i), kFieldBytes, 250));
  return Layout(fields);
}

// A small record: ID auto-increment and one integer.
std::vector<TFieldDescriptor> SmallFields() {
  return Layout({Field("ID", kFieldInteger, 0, kSubTypeAutoInc), Field("N", kFieldInteger)});
}

// Fills the field bytes with a pattern of Value.
void Fill(TRecord& Record, std::uint32_t Value) {
  std::vector<std::uint8_t> image(Record.Size());
  for (std::size_t i = kRecordPrefixSize; i < image.size(); ++i) {
    image[i] = static_cast<std::uint8_t>(Value * 31 + i);
  }
  Record.CopyFieldData(image.data());
}

bool Holds(const TRecord& Record, std::uint32_t Value) {
  for (std::size_t i = kRecordPrefixSize; i < Record.Size(); ++i) {
    if (Record.Data()[i] != static_cast<std::uint8_t>(Value * 31 + i)) return false;
  }
  return true;
}

class RecordStoreTest : public ::testing::Test {
 protected:
  std::unique_ptr<TDataFile> NewTable(const std::vector<TFieldDescriptor>& Fields,
                                      TFileList* Registry = nullptr) {
    auto file = std::make_unique<TDataFile>(&owner, Registry ? Registry : &registry);
    file->FileName = dir.file("R.DAT");
    CreateAndWrite(*file, Fields);
    return file;
  }

  // Inserts a record holding Value; its number.
  std::int32_t Insert(TDataFile& File, std::uint32_t Value) {
    TRecord* record = nullptr;
    EXPECT_TRUE(File.NewRecord(nullptr, record));
    record->Clear(true);
    Fill(*record, Value);
    const std::int32_t number = record->RecordNo();
    File.ReleaseRecord(record);
    return number;
  }

  void Delete(TDataFile& File, std::int32_t RecordNo) {
    TRecord* record = nullptr;
    File.GetRecord(nullptr, RecordNo, record);
    File.DeleteRecord(record);
    File.ReleaseRecord(record);
  }

  // What the owner does at the end of a write.
  void FlushTable(TDataFile& File) {
    File.FlushRecords(false);
    File.WriteHeader(false, false);
    File.WriteFieldDescriptors();
    File.TrimCache();
  }

  test::TempDir dir;
  TFileList registry;
  TestOwner owner;
};

// Random inserts, deletes, changes and reads against a model, through a cache
// of five records, with flushes in between; then close, reopen and compare.
// The table is exclusive, so written records may stay cached until evicted.
TEST_F(RecordStoreTest, RandomWorkAgainstAModelSurvivesReopening) {
  auto file = std::make_unique<TDataFile>(&owner, &registry);
  file->FileName = dir.file("R.DAT");
  file->Exclusive = true;
  CreateAndWrite(*file, WideFields(104));
  ASSERT_EQ(file->CacheCapacity(), 5);
  ASSERT_EQ(file->RecordsPerRead(), 2);

  std::mt19937 random(20261213);
  std::map<std::int32_t, std::uint32_t> live;
  std::vector<std::int32_t> freeSlots;  // the slot deleted last is reused first
  std::int32_t slots = 0;
  std::uint32_t nextValue = 1;
  int inserts = 0;
  for (int step = 0; step < 700; ++step) {
    const unsigned action = random() % 10;
    if (action < 4 || live.empty()) {
      const std::int32_t expected = freeSlots.empty() ? slots + 1 : freeSlots.back();
      const std::int32_t number = Insert(*file, nextValue);
      ASSERT_EQ(number, expected) << "step " << step;
      if (freeSlots.empty()) {
        ++slots;
      } else {
        freeSlots.pop_back();
      }
      live[number] = nextValue++;
      ++inserts;
    } else {
      auto it = live.begin();
      std::advance(it, random() % live.size());
      TRecord* record = nullptr;
      ASSERT_TRUE(
          file->GetRecord(nullptr, it->first, record, TReadDirection::Forward, random() % 2 == 0));
      ASSERT_EQ(record->RecordNo(), it->first);
      ASSERT_FALSE(record->Deleted());
      ASSERT_TRUE(Holds(*record, it->second)) << "record " << it->first << " step " << step;
      if (action < 6) {
        file->DeleteRecord(record);
        freeSlots.push_back(it->first);
        live.erase(it);
      } else if (action < 8) {
        it->second = nextValue++;
        Fill(*record, it->second);
      }
      file->ReleaseRecord(record);
    }
    if (step % 50 == 49) FlushTable(*file);
    ASSERT_LE(file->CachedRecordCount(), file->CacheCapacity());
  }
  FlushTable(*file);
  EXPECT_LT(slots, inserts);  // deleted slots were reused
  file->Close();

  auto reopened = std::make_unique<TDataFile>(&owner, &registry);
  reopened->FileName = dir.file("R.DAT");
  reopened->Open();
  ASSERT_EQ(EngineErrorOf([&] { reopened->ValidateHeader(); }), 0);
  EXPECT_EQ(reopened->RecordCount(), slots);
  for (std::int32_t n = 1; n <= slots; ++n) {
    TRecord* record = nullptr;
    ASSERT_TRUE(reopened->GetRecord(nullptr, n, record, TReadDirection::Backward, true));
    auto it = live.find(n);
    EXPECT_EQ(record->Deleted(), it == live.end()) << n;
    if (it != live.end()) {
      EXPECT_TRUE(Holds(*record, it->second)) << n;
    }
    reopened->ReleaseRecord(record);
  }
  // The stored free list is the model's, most recent deletion first.
  std::vector<std::int32_t> chain;
  for (std::int32_t n = reopened->FreeListHead(); n != 0 && chain.size() <= freeSlots.size();) {
    chain.push_back(n);
    TRecord* record = nullptr;
    reopened->GetRecord(nullptr, n, record);
    n = record->NextFree();
    reopened->ReleaseRecord(record);
  }
  EXPECT_EQ(chain, std::vector<std::int32_t>(freeSlots.rbegin(), freeSlots.rend()));
}

// Record memory comes back to the thread that gives it up: a spare block
// serves the next request of its size class, is poisoned while it waits
// (under the address sanitizer), and blocks of other sizes, of every size
// and of ended threads come and go through the heap.
TEST(RecordBlocksTest, SpareBlocksAreReusedByClassAndPoisonedWhileSpare) {
  void* First = TakeRecordBlock(100);
  std::memset(First, 0xAB, 100);
  GiveRecordBlock(First, 100);
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_TRUE(__asan_address_is_poisoned(First));
#endif
  // 97..112 bytes share a class.
  void* Again = TakeRecordBlock(110);
  EXPECT_EQ(Again, First);
  std::memset(Again, 0, 110);
  void* Other = TakeRecordBlock(300);
  EXPECT_NE(Other, First);
  void* Large = TakeRecordBlock(70000);
  std::memset(Large, 1, 70000);
  GiveRecordBlock(Large, 70000);
  GiveRecordBlock(Other, 300);
  GiveRecordBlock(Again, 110);
  GiveRecordBlock(nullptr, 10);
  // More than the spares may hold, and blocks given up on another thread.
  std::vector<void*> Many;
  for (int I = 0; I < 5000; ++I) Many.push_back(TakeRecordBlock(512));
  std::thread Other2([&Many] {
    for (void* Block : Many) GiveRecordBlock(Block, 512);
  });
  Other2.join();
}

TEST_F(RecordStoreTest, FreeListReusesTheLastDeletedSlotFirst) {
  for (bool primaryIndex : {true, false}) {
    SCOPED_TRACE(primaryIndex ? "with primary index" : "without primary index");
    owner.primaryIndex = primaryIndex;
    auto file = NewTable(SmallFields());
    for (std::uint32_t v = 1; v <= 10; ++v) Insert(*file, v);
    Delete(*file, 5);
    Delete(*file, 9);
    EXPECT_EQ(file->FreeListHead(), 9);
    TRecord* record = nullptr;
    file->GetRecord(nullptr, 9, record);
    EXPECT_EQ(record->NextFree(), primaryIndex ? 5 : 0);
    file->ReleaseRecord(record);
    if (primaryIndex) {
      EXPECT_EQ(Insert(*file, 11), 9);
      EXPECT_EQ(Insert(*file, 12), 5);
      EXPECT_EQ(Insert(*file, 13), 11);
    } else {
      EXPECT_EQ(Insert(*file, 11), 11);
      EXPECT_EQ(Insert(*file, 12), 12);
    }
    file->Close();
    std::filesystem::remove(dir.file("R.DAT"));
  }
}

TEST_F(RecordStoreTest, PinnedAndDirtyRecordsAreNeverLostByEviction) {
  auto file = NewTable(WideFields(104));
  for (std::uint32_t v = 1; v <= 8; ++v) Insert(*file, v);
  FlushTable(*file);

  // A pinned dirty record is neither written nor evicted.
  TRecord* held = nullptr;
  file->GetRecord(nullptr, 2, held);
  Fill(*held, 200);
  EXPECT_FALSE(file->FlushRecords(false));
  for (std::int32_t n = 3; n <= 8; ++n) {
    TRecord* record = nullptr;
    file->GetRecord(nullptr, n, record);
    file->ReleaseRecord(record);
  }
  TRecord* again = nullptr;
  file->GetRecord(nullptr, 2, again);
  EXPECT_EQ(again, held);
  EXPECT_TRUE(Holds(*again, 200));
  file->ReleaseRecord(again);
  file->ReleaseRecord(held);

  // Reading ahead over a cached dirty record keeps its changed bytes.
  file->DropRecords();
  TRecord* record = nullptr;
  file->GetRecord(nullptr, 4, record);
  Fill(*record, 400);
  file->ReleaseRecord(record);
  file->GetRecord(nullptr, 3, record, TReadDirection::Forward, true);
  file->ReleaseRecord(record);
  file->GetRecord(nullptr, 4, record);
  EXPECT_TRUE(Holds(*record, 400));
  file->ReleaseRecord(record);

  // A cache full of dirty records flushes them and goes on.
  file->DropRecords();
  for (std::int32_t n = 1; n <= 5; ++n) {
    file->GetRecord(nullptr, n, record);
    Fill(*record, 1000 + n);
    file->ReleaseRecord(record);
  }
  file->GetRecord(nullptr, 6, record);
  file->ReleaseRecord(record);
  EXPECT_EQ(file->CachedRecordCount(), 5);
  file->DropRecords();
  file->GetRecord(nullptr, 1, record);
  EXPECT_TRUE(Holds(*record, 1001));
  file->ReleaseRecord(record);

  // Full of pinned records outside a transaction there is nothing to evict.
  file->DropRecords();
  std::vector<TRecord*> pinned(5);
  for (std::int32_t n = 1; n <= 5; ++n) file->GetRecord(nullptr, n, pinned[n - 1]);
  EXPECT_EQ(EngineErrorOf([&] { file->GetRecord(nullptr, 6, record); }), 8962);
  for (TRecord* p : pinned) file->ReleaseRecord(p);
}

// A record appended at the end comes clear (live, numbered, no auto-increment
// value, no field bytes, not dirty) whatever its memory held before: a new
// record, a clean record evicted from a full cache, or a pooled one.
TEST_F(RecordStoreTest, AnAppendedRecordComesClearWhateverItsMemoryHeld) {
  enum class TSource { New, Evicted, Pooled };
  const struct {
    const char* Name;
    TSource Source;
  } cases[] = {{"new", TSource::New}, {"evicted", TSource::Evicted}, {"pooled", TSource::Pooled}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto file = NewTable(WideFields(104));
    for (std::uint32_t v = 1; v <= 8; ++v) Insert(*file, v);
    FlushTable(*file);
    file->DropRecords();
    if (c.Source != TSource::New) {
      // Five clean records of written values fill the cache.
      for (std::int32_t n = 1; n <= 5; ++n) {
        TRecord* record = nullptr;
        ASSERT_TRUE(file->GetRecord(nullptr, n, record));
        ASSERT_TRUE(Holds(*record, static_cast<std::uint32_t>(n)));
        file->ReleaseRecord(record);
      }
      if (c.Source == TSource::Pooled) file->DropRecords();
    }
    TRecord* appended = nullptr;
    ASSERT_TRUE(file->NewRecord(nullptr, appended));
    EXPECT_EQ(appended->RecordNo(), 9);
    EXPECT_FALSE(appended->Deleted());
    EXPECT_FALSE(appended->Dirty());
    EXPECT_EQ(appended->PinCount(), 1);
    EXPECT_EQ(GetLittleEndian<std::int32_t>(appended->Data() + 1), 9);
    EXPECT_EQ(appended->AutoIncValue(), 0);
    const std::uint8_t* fields = appended->Data() + kRecordPrefixSize;
    const std::uint8_t* end = appended->Data() + appended->Size();
    EXPECT_TRUE(std::all_of(fields, end, [](std::uint8_t B) { return B == 0; }));
    file->ReleaseRecord(appended);
    // The records read before are still what was written.
    for (std::int32_t n = 1; n <= 8; ++n) {
      TRecord* record = nullptr;
      ASSERT_TRUE(file->GetRecord(nullptr, n, record));
      EXPECT_TRUE(Holds(*record, static_cast<std::uint32_t>(n))) << n;
      EXPECT_EQ(GetLittleEndian<std::int32_t>(record->Data() + 1), n);
      file->ReleaseRecord(record);
    }
    file->Close();
    std::filesystem::remove(dir.file("R.DAT"));
  }
}

TEST_F(RecordStoreTest, InsideATransactionTheCacheGrowsInsteadOfWriting) {
  auto file = NewTable(WideFields(104));
  for (std::uint32_t v = 1; v <= 6; ++v) Insert(*file, v);
  FlushTable(*file);
  const std::int64_t size = file->GetSize();
  owner.inTransaction = true;
  for (std::uint32_t v = 7; v <= 12; ++v) Insert(*file, v);
  EXPECT_EQ(file->CacheCapacity(), 5 + 255);
  EXPECT_EQ(file->GetSize(), size);
  owner.inTransaction = false;
  FlushTable(*file);
  EXPECT_EQ(file->CacheCapacity(), 5);
  EXPECT_LE(file->CachedRecordCount(), 5);
  EXPECT_EQ(file->GetSize(), size + 6 * 26113);
}

TEST_F(RecordStoreTest, ShortReadsAreAcceptedOnlyForUnwrittenAppends) {
  for (bool exclusive : {true, false}) {
    SCOPED_TRACE(exclusive ? "exclusive" : "shared");
    TestOwner tableOwner;
    TDataFile file(&tableOwner, &registry);
    file.FileName = dir.file(exclusive ? "X.DAT" : "S.DAT");
    file.Exclusive = exclusive;
    CreateAndWrite(file, SmallFields());
    for (std::uint32_t v = 1; v <= 4; ++v) Insert(file, v);
    FlushTable(file);
    file.DropRecords();
    // Records 5 and 6 exist only in the cache.
    Insert(file, 5);
    Insert(file, 6);
    TRecord* record = nullptr;
    const int code =
        EngineErrorOf([&] { file.GetRecord(nullptr, 1, record, TReadDirection::Forward, true); });
    EXPECT_EQ(code, exclusive ? 0 : 9217);
    if (code == 0) {
      EXPECT_TRUE(Holds(*record, 1));
      file.ReleaseRecord(record);
      file.GetRecord(nullptr, 6, record);
      EXPECT_TRUE(Holds(*record, 6));
      file.ReleaseRecord(record);
    }
    file.Close();
  }
}

TEST_F(RecordStoreTest, AppendLimits) {
  struct Case {
    std::int32_t nextRecordNo;
    std::vector<TFieldDescriptor> fields;
    int code;
  };
  std::vector<TFieldDescriptor> thousand = WideFields(3);  // 9 + 3 * 251 = 762 bytes
  thousand.push_back(Field("PAD", kFieldBytes, 237));
  thousand = Layout(thousand);
  const Case cases[] = {
      {99999999, SmallFields(), 0},
      {100000000, SmallFields(), 9479},
      {2000000, thousand, 0},
      {2000001, thousand, 9479},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nextRecordNo);
    {
      auto file = NewTable(c.fields);
      ASSERT_TRUE(c.fields.size() < 3 || file->RecordSize() == 1000);
      file->Close();
    }
    PatchFile(dir.file("R.DAT"), 13, Le32(c.nextRecordNo));
    TDataFile file(&owner, &registry);
    file.FileName = dir.file("R.DAT");
    file.Open();
    TRecord* record = nullptr;
    EXPECT_EQ(EngineErrorOf([&] { file.GetRecord(nullptr, c.nextRecordNo, record); }), c.code);
    EXPECT_EQ(file.NextRecordNo(), c.nextRecordNo + (c.code ? 0 : 1));
    EXPECT_EQ(EngineErrorOf([&] { file.GetRecord(nullptr, 0, record); }), 8962);
    file.Close();
    std::filesystem::remove(dir.file("R.DAT"));
  }
}

TEST_F(RecordStoreTest, AChangeFoundBeforeAReadEndsTheRequest) {
  struct ChangedCursor : TRecordCursor {
    bool CheckForChanges() override { return ++checks, true; }
    std::int32_t ReadAheadCount(TReadDirection) override { return 3; }
    int checks = 0;
  } cursor;
  auto file = NewTable(SmallFields());
  for (std::uint32_t v = 1; v <= 3; ++v) Insert(*file, v);
  FlushTable(*file);
  file->DropRecords();
  TRecord* record = reinterpret_cast<TRecord*>(1);
  EXPECT_FALSE(file->GetRecord(&cursor, 2, record));
  EXPECT_EQ(record, nullptr);
  EXPECT_EQ(cursor.checks, 1);
}

TEST_F(RecordStoreTest, WriteFaultsKeepRecordsDirtyAndLostWritesAreDetected) {
  test::FaultyEnv env;
  TFileList faulty(env);
  auto file = NewTable(SmallFields(), &faulty);
  for (std::uint32_t v = 1; v <= 3; ++v) Insert(*file, v);
  env.FailWritesAfter = env.Writes;
  EXPECT_EQ(EngineErrorOf([&] { file->FlushRecords(false); }), 9218);
  env.FailWritesAfter = -1;
  EXPECT_TRUE(file->FlushRecords(false));
  FlushTable(*file);
  file->Close();
  file->Open();
  EXPECT_EQ(EngineErrorOf([&] { file->ValidateHeader(); }), 0);
  EXPECT_EQ(file->RecordCount(), 3);

  // Appends whose bytes never reached the disk show at the next open.
  for (std::uint32_t v = 4; v <= 5; ++v) Insert(*file, v);
  env.LoseWrites = true;
  file->FlushRecords(false);
  env.LoseWrites = false;
  FlushTable(*file);
  file->Close();
  file->Open();
  EXPECT_EQ(EngineErrorOf([&] { file->ValidateHeader(); }), 8961);
}

// A write-back that fails at its first write, at a later one or at the flush
// after them keeps every changed record to be written: none is evicted and
// the next flush writes them all.
TEST_F(RecordStoreTest, AFailedWriteBackKeepsEveryRecordDirty) {
  for (const test::WriteFault& fault : test::kWriteFaults) {
    SCOPED_TRACE(fault.Name);
    test::FaultyEnv env;
    TFileList faulty(env);
    auto file = NewTable(WideFields(104), &faulty);  // a cache of five records
    for (std::uint32_t v = 1; v <= 8; ++v) Insert(*file, v);
    FlushTable(*file);
    const std::vector<std::int32_t> changed = {2, 3, 6, 8};  // three runs
    for (std::int32_t n : changed) {
      TRecord* record = nullptr;
      file->GetRecord(nullptr, n, record);
      Fill(*record, 100 + n);
      file->ReleaseRecord(record);
    }
    {
      const test::ArmedWriteFault armed(env, fault);
      EXPECT_EQ(EngineErrorOf([&] { file->FlushRecords(true); }), 9218);
    }
    for (std::int32_t n : changed) {
      TRecord* record = nullptr;
      file->GetRecord(nullptr, n, record);
      EXPECT_TRUE(record->Dirty()) << n;
      file->ReleaseRecord(record);
    }
    // Reading every record through the full cache loses none of the changes.
    for (std::int32_t n = 1; n <= 8; ++n) {
      TRecord* record = nullptr;
      file->GetRecord(nullptr, n, record, TReadDirection::Forward, true);
      file->ReleaseRecord(record);
    }
    file->FlushRecords(false);
    EXPECT_FALSE(file->FlushRecords(false));
    file->DropRecords();
    for (std::int32_t n = 1; n <= 8; ++n) {
      TRecord* record = nullptr;
      file->GetRecord(nullptr, n, record);
      const bool wasChanged = std::find(changed.begin(), changed.end(), n) != changed.end();
      EXPECT_TRUE(Holds(*record, wasChanged ? 100 + n : n)) << n;
      file->ReleaseRecord(record);
    }
    file->Close();
    std::filesystem::remove(dir.file("R.DAT"));
  }
}

// A header write that fails leaves the change counter as the file holds it, so
// the table's own unwritten header is not taken for another process's change
// and thrown away at the next check; the next flush writes it. A flush that
// fails after the write keeps the counter the file now holds.
TEST_F(RecordStoreTest, AFailedHeaderWriteKeepsTheHeaderToBeWritten) {
  struct Case {
    const char* Name;
    bool FailWrite;  // else the flush after the write fails
    std::int32_t Raised;
  };
  const Case cases[] = {{"write fails", true, 0}, {"flush fails", false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    test::FaultyEnv env;
    TFileList faulty(env);
    auto file = NewTable(SmallFields(), &faulty);
    for (std::uint32_t v = 1; v <= 3; ++v) Insert(*file, v);
    ASSERT_TRUE(file->FlushRecords(false));
    const std::int32_t count = file->ChangeCount();
    if (c.FailWrite) env.FailWritesAfter = env.Writes;
    env.FailFlush = !c.FailWrite;
    EXPECT_EQ(EngineErrorOf([&] { file->WriteHeader(false, true); }), 9218);
    env.FailWritesAfter = -1;
    env.FailFlush = false;
    EXPECT_EQ(file->ChangeCount(), count + c.Raised);
    EXPECT_FALSE(file->ReadHeaderIfChanged());
    EXPECT_EQ(file->NextRecordNo(), 4);
    FlushTable(*file);
    file->Close();
    file->Open();
    EXPECT_EQ(EngineErrorOf([&] { file->ValidateHeader(); }), 0);
    EXPECT_EQ(file->RecordCount(), 3);
    file->Close();
  }
}

TEST_F(RecordStoreTest, DirtyNeighboursAreWrittenInOneWrite) {
  test::FaultyEnv env;
  TFileList counted(env);
  auto file = NewTable(SmallFields(), &counted);
  for (std::uint32_t v = 1; v <= 8; ++v) Insert(*file, v);
  FlushTable(*file);
  for (std::int32_t n : {2, 3, 4, 5, 8, 6}) {
    TRecord* record = nullptr;
    file->GetRecord(nullptr, n, record);
    Fill(*record, 100 + n);
    file->ReleaseRecord(record);
  }
  const int before = env.Writes;
  EXPECT_TRUE(file->FlushRecords(false));
  EXPECT_EQ(env.Writes - before, 2);  // records 2..6 and record 8
  EXPECT_FALSE(file->FlushRecords(false));
  file->DropRecords();
  TRecord* record = nullptr;
  file->GetRecord(nullptr, 6, record, TReadDirection::Backward, true);
  EXPECT_TRUE(Holds(*record, 106));
  file->ReleaseRecord(record);
  file->GetRecord(nullptr, 2, record);
  EXPECT_TRUE(Holds(*record, 102));
  file->ReleaseRecord(record);
}

TEST(RecordTest, PrefixAndFlags) {
  TDataFile file;
  TRecordStack stack(&file);
  std::unique_ptr<TRecord> record = stack.Acquire();
  record->SetSize(20);
  record->SetRecordNo(7);
  record->Clear(false);
  EXPECT_EQ(record->Data()[1], 7);
  EXPECT_FALSE(record->Dirty());
  record->SetAutoIncValue(42);
  EXPECT_TRUE(record->Dirty());
  EXPECT_EQ(record->AutoIncValue(), 42);
  EXPECT_EQ(record->NextFree(), 0);
  record->SetDeleted(true);
  record->SetNextFree(3);
  EXPECT_EQ(record->NextFree(), 3);
  record->SetRecordNo(8);  // a deleted record keeps its free-list link
  EXPECT_EQ(record->NextFree(), 3);

  std::uint8_t image[20] = {1, 3, 0, 0, 0};
  record->StoreTo(image);
  EXPECT_FALSE(record->Dirty());
  EXPECT_TRUE(record->SameData(image));
  image[0] = 0;
  record->LoadFrom(image);  // a live image gets the record's own number
  EXPECT_EQ(record->Data()[1], 8);

  record->Pin();
  record->Pin();
  record->Unpin();
  EXPECT_EQ(record->PinCount(), 1);
  record->ResetPins();
  record->Unpin();
  EXPECT_EQ(record->PinCount(), 0);
  record->SetKeySize(200);
  EXPECT_EQ(record->KeySize(), 200);

  stack.Release(record);
  EXPECT_EQ(record, nullptr);
  stack.Release(record);
  EXPECT_EQ(stack.PooledCount(), 1u);
}

}  // namespace
}  // namespace norvik
