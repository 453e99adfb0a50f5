#include "engine/storage/file_layer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "engine/storage/engine_error_probe.h"
#include "engine/storage/faulty_env.h"
#include "engine/storage/spill_budget_scope.h"
#include "support/forked_process.h"
#include "support/temp_dir.h"

namespace norvik {
namespace {

using test::EngineErrorOf;
using test::ForkedProcess;
using test::StepChannel;

void WriteAll(const std::string& Path, const std::string& Bytes) {
  std::ofstream out(Path, std::ios::binary);
  out << Bytes;
}

class FileLayerTest : public ::testing::Test {
 protected:
  // A handler on this test's own registry.
  std::unique_ptr<TFileHandler> Handler(const std::string& Name, bool InMemory = false,
                                        bool Exclusive = false) {
    auto handler = std::make_unique<TFileHandler>(&registry);
    handler->FileName = Name;
    handler->InMemory = InMemory;
    handler->Exclusive = Exclusive;
    return handler;
  }

  test::TempDir dir;
  TFileList registry;
};

TEST_F(FileLayerTest, SharedOpensShareOneFileObjectAndExclusiveIsRefused) {
  WriteAll(dir.file("A.DAT"), "0123456789");
  auto first = Handler(dir.file("A.DAT"));
  auto second = Handler(dir.file("a.dat"));
  first->Open();
  second->Open();
  EXPECT_EQ(first->Handle(), 1);
  EXPECT_EQ(second->Handle(), 2);
  EXPECT_EQ(first->FileObject(), second->FileObject());
  EXPECT_EQ(first->FileObject()->HandleCount(), 2);

  auto third = Handler(dir.file("A.DAT"), false, true);
  EXPECT_EQ(EngineErrorOf([&] { third->Open(); }), 11013);

  second->Close();
  first->Close();
  EXPECT_EQ(registry.RegisteredCount(), 0u);
  third->Open();
  auto fourth = Handler(dir.file("A.DAT"));
  EXPECT_EQ(EngineErrorOf([&] { fourth->Open(); }), 11013);
}

TEST_F(FileLayerTest, NamesResolveWithoutRegardToCase) {
  std::filesystem::create_directory(dir.file("Company"));
  WriteAll(dir.file("Company/Customer.DAT"), "abc");
  auto handler = Handler(dir.file("COMPANY/customer.dat"));
  EXPECT_TRUE(handler->Exists());
  handler->Open();
  char buffer[3];
  EXPECT_EQ(handler->Read(buffer, 3), 3);
  EXPECT_EQ(std::string(buffer, 3), "abc");
  handler->Close();

  // A new file in a folder written in another case lands in that folder.
  auto created = Handler(dir.file("company/NEW.DAT"));
  created->CreateFile();
  created->Close();
  EXPECT_TRUE(std::filesystem::exists(dir.file("Company/NEW.DAT")));
  EXPECT_EQ(ResolveFileName(OsEnv::Default(), dir.file("COMPANY/new.dat")),
            dir.file("Company/NEW.DAT"));
  const struct {
    const char* Asked;
    const char* Found;
  } cases[] = {{"Company/CUSTOMER.dat", "Company/Customer.DAT"},
               {"Company/Missing.DAT", "Company/Missing.DAT"},
               {"COMPANY/Missing.DAT", "Company/Missing.DAT"},
               {"Company/Customer.DAT", "Company/Customer.DAT"}};
  for (const auto& c : cases) {
    EXPECT_EQ(ResolveFileName(OsEnv::Default(), dir.file(c.Asked)), dir.file(c.Found)) << c.Asked;
  }
}

TEST_F(FileLayerTest, HandlerTransfersAndTheirFailures) {
  for (bool inMemory : {false, true}) {
    SCOPED_TRACE(inMemory ? "memory" : "disk");
    auto handler = Handler(inMemory ? "MEM.DAT" : dir.file("T.DAT"), inMemory);
    handler->CreateFile();
    std::string bytes(100, 'x');
    handler->WriteAt(0, bytes.data(), 100);
    EXPECT_EQ(handler->GetSize(), 100);

    // A write of 0 bytes cuts the file at the position.
    handler->Seek(10, kSeekFromStart);
    handler->Write(nullptr, 0);
    EXPECT_EQ(handler->GetSize(), 10);

    char buffer[20];
    EXPECT_EQ(EngineErrorOf([&] { handler->ReadAt(0, buffer, 20); }), 9217);
    EXPECT_EQ(handler->ReadAt(0, buffer, 20, true), 10);

    // Writing beyond the end leaves zeros in the gap, also over cut bytes.
    handler->WriteAt(15, "y", 1);
    EXPECT_EQ(handler->ReadAt(0, buffer, 16), 16);
    EXPECT_EQ(std::string(buffer + 10, 6), std::string(5, '\0') + "y");
    // So does cutting the file beyond its end.
    handler->Seek(5, kSeekFromStart);
    handler->Write(nullptr, 0);
    handler->Seek(12, kSeekFromStart);
    handler->Write(nullptr, 0);
    EXPECT_EQ(handler->ReadAt(0, buffer, 12), 12);
    EXPECT_EQ(std::string(buffer + 5, 7), std::string(7, '\0'));
    handler->Close();
    EXPECT_EQ(EngineErrorOf([&] { handler->Read(buffer, 1); }), 9217);
    EXPECT_EQ(EngineErrorOf([&] { handler->Write(buffer, 1); }), 9218);
  }
}

TEST_F(FileLayerTest, MemoryTablesLiveUntilDeleted) {
  auto handler = Handler("WORK.DAT", true);
  handler->CreateFile();
  handler->WriteAt(0, "keep", 4);
  handler->Close();

  auto again = Handler("work.dat", true);
  again->Open();
  char buffer[4];
  again->ReadAt(0, buffer, 4);
  EXPECT_EQ(std::string(buffer, 4), "keep");
  EXPECT_EQ(EngineErrorOf([&] { again->DeleteFile(); }), 11013);
  again->Close();
  again->DeleteFile();
  EXPECT_EQ(EngineErrorOf([&] { again->Open(); }), 11010);
  // A memory file and a disk file of one name are different files.
  EXPECT_FALSE(EngineFileExists("WORK.DAT", true, &registry));
}

// A memory file grows into the blocks of memory files that went before it:
// it must read its own bytes and zeros where it grew, never a former file's.
TEST_F(FileLayerTest, MemoryFilesGrowingIntoKeptBlocksReadOnlyTheirOwnBytes) {
  constexpr std::int32_t kPiece = 32768;
  const std::string former(kPiece, '\xAB');
  for (int round = 0; round < 3; ++round) {
    // A former result of about 1 MB, written a piece at a time, then gone.
    auto gone = Handler("GONE" + std::to_string(round) + ".DAT", true);
    gone->CreateFile();
    for (std::int64_t at = 0; at < 32 * kPiece; at += kPiece) gone->WriteAt(at, former.data(), kPiece);
    gone->Close();
    gone->DeleteFile();

    // A new file: pieces of its own, a gap, and a cut that it grows past again.
    auto file = Handler("NEW.DAT", true);
    file->CreateFile();
    std::string expected;
    for (int piece = 0; piece < 20; ++piece) {
      const std::string bytes(kPiece, static_cast<char>('a' + piece));
      file->WriteAt(static_cast<std::int64_t>(expected.size()), bytes.data(), kPiece);
      expected += bytes;
    }
    const std::int64_t gapEnd = 40 * kPiece;
    file->WriteAt(gapEnd, "end", 3);
    expected.resize(static_cast<std::size_t>(gapEnd), '\0');
    expected += "end";
    std::string read(expected.size(), 'x');
    file->ReadAt(0, read.data(), static_cast<std::int32_t>(read.size()));
    EXPECT_TRUE(read == expected) << "round " << round;

    file->Seek(kPiece, kSeekFromStart);
    file->Write(nullptr, 0);
    file->WriteAt(3 * kPiece, "z", 1);
    std::string grown(3 * kPiece + 1, 'x');
    file->ReadAt(0, grown.data(), static_cast<std::int32_t>(grown.size()));
    EXPECT_TRUE(grown == std::string(kPiece, 'a') + std::string(2 * kPiece, '\0') + "z") << "round " << round;
    file->Close();
    file->DeleteFile();
  }
}

// The kept blocks: the smallest that fits is lent; small, too many or too
// large blocks are not kept.
TEST(MemoryBlocksTest, KeepsTheLargestBlocksWithinItsLimits) {
  const auto block = [](std::size_t Capacity) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(Capacity);
    bytes.resize(Capacity / 2, 7);
    return bytes;
  };
  constexpr std::size_t kSmallest = TMemoryBlocks::kSmallest;
  TMemoryBlocks blocks;
  blocks.Give(block(kSmallest / 2));
  blocks.Give(block(TMemoryBlocks::kMostBytes + 1));
  EXPECT_EQ(blocks.KeptBytes(), 0u);
  EXPECT_EQ(blocks.Take(1).capacity(), 0u);

  blocks.Give(block(kSmallest));
  blocks.Give(block(4 * kSmallest));
  blocks.Give(block(2 * kSmallest));
  // At most kMostBlocks: the smallest went.
  ASSERT_EQ(TMemoryBlocks::kMostBlocks, 2u);
  EXPECT_EQ(blocks.KeptBytes(), 6 * kSmallest);
  const std::vector<std::uint8_t> lent = blocks.Take(kSmallest + 1);
  EXPECT_EQ(lent.capacity(), 2 * kSmallest);
  EXPECT_TRUE(lent.empty());
  EXPECT_EQ(blocks.Take(5 * kSmallest).capacity(), 0u);
  EXPECT_EQ(blocks.Take(4 * kSmallest).capacity(), 4 * kSmallest);
  EXPECT_EQ(blocks.KeptBytes(), 0u);
}

TEST_F(FileLayerTest, RegistryRefusals) {
  struct Case {
    const char* name;
    std::int32_t expected;
  };
  for (const Case& c :
       {Case{"", -11010}, Case{"/tmp/", -11010}, Case{".DAT", -11010}, Case{"  .IDX", -11010}}) {
    TAbstractFile* file = nullptr;
    EXPECT_EQ(registry.CreateFile(c.name, false, {}, file), c.expected) << c.name;
  }
  TAbstractFile* file = nullptr;
  bool readOnly = false;
  EXPECT_EQ(registry.OpenFile("NONE.DAT", true, false, false, readOnly, file), -11010);
  EXPECT_EQ(registry.CloseFile(reinterpret_cast<TAbstractFile*>(&registry), true, 1), -11010);
  EXPECT_EQ(registry.DeleteFile(dir.file("NONE.DAT"), false), -11010);
  EXPECT_EQ(registry.RenameFile("NONE.DAT", true, "X.DAT"), -11010);
  auto missing = Handler(dir.file("MISSING.DAT"));
  EXPECT_EQ(EngineErrorOf([&] { missing->Open(); }), 11010);
}

TEST_F(FileLayerTest, MemoryLockRangesFollowTheInProcessTable) {
  auto handler = Handler("LOCKS.DAT", true);
  handler->CreateFile();
  struct Step {
    std::int64_t offset, length;
    bool acquire, expected;
  };
  const Step steps[] = {
      {100, 10, true, true}, {105, 10, true, false}, {95, 10, true, false},
      {110, 10, true, true}, {100, 5, false, false}, {100, 10, false, true},
      {100, 10, true, true}, {100, 10, false, true}, {100, 10, false, false},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(handler->LockRange(s.offset, s.length, s.acquire), s.expected)
        << s.offset << "," << s.length << (s.acquire ? " lock" : " unlock");
  }
}

// Many held ranges (a transaction keeps one per changed record): the table
// answers as a brute-force list of held ranges does, for locks and unlocks
// of neighbouring, overlapping and mismatched ranges.
TEST_F(FileLayerTest, ManyLockRangesAnswerAsAListOfHeldRanges) {
  auto handler = Handler("MANY.DAT", true);
  handler->CreateFile();
  struct THeld {
    std::int64_t first, length;
  };
  std::vector<THeld> model;
  std::mt19937 random(4711);
  std::uniform_int_distribution<std::int64_t> start(0, 600);
  std::uniform_int_distribution<std::int64_t> size(1, 4);
  for (int step = 0; step < 20000; ++step) {
    const std::int64_t offset = start(random);
    const std::int64_t length = size(random);
    const bool acquire = random() % 3 != 0;
    bool expected = false;
    if (acquire) {
      expected = std::none_of(model.begin(), model.end(), [&](const THeld& held) {
        return held.first <= offset + length - 1 && offset <= held.first + held.length - 1;
      });
      if (expected) model.push_back({offset, length});
    } else {
      const auto held = std::find_if(model.begin(), model.end(), [&](const THeld& h) {
        return h.first == offset && h.length == length;
      });
      expected = held != model.end();
      if (expected) model.erase(held);
    }
    ASSERT_EQ(handler->LockRange(offset, length, acquire), expected)
        << "step " << step << ": " << offset << "," << length << (acquire ? " lock" : " unlock");
  }
  EXPECT_GT(model.size(), 50u);
}

TEST_F(FileLayerTest, OverlappingDiskLocksFailInsideOneProcess) {
  WriteAll(dir.file("L.DAT"), "");
  auto first = Handler(dir.file("L.DAT"));
  auto second = Handler(dir.file("L.DAT"));
  first->Open();
  second->Open();
  EXPECT_TRUE(first->LockRange(2147483647, 1, true));
  EXPECT_FALSE(first->LockRange(2147483647, 1, true));
  EXPECT_FALSE(second->LockRange(2147483600, 65535, true));
  EXPECT_TRUE(second->LockRange(2147483646, 1, true));

  // A second registry reaches the file through another descriptor.
  TFileList other;
  TFileHandler outsider(&other);
  outsider.FileName = dir.file("L.DAT");
  outsider.Open();
  EXPECT_FALSE(outsider.LockRange(2147483647, 1, true));
  EXPECT_TRUE(first->LockRange(2147483647, 1, false));
  EXPECT_TRUE(outsider.LockRange(2147483647, 1, true));
}

// Runs in a child: opens the file through its own registry and answers each
// request with "yes" or "no" until the parent says "quit".
void LockProbe(StepChannel& Channel, const std::string& Path, bool Exclusive) {
  TFileList registry;
  TFileHandler handler(&registry);
  handler.FileName = Path;
  handler.Exclusive = Exclusive;
  const int opened = EngineErrorOf([&] { handler.Open(); });
  Channel.Send(std::to_string(opened));
  for (std::string line = Channel.Receive(); !line.empty() && line != "quit";
       line = Channel.Receive()) {
    std::int64_t offset = 0, length = 0;
    char verb[16] = {};
    std::sscanf(line.c_str(), "%15s %ld %ld", verb, &offset, &length);
    const bool ok = handler.LockRange(offset, length, std::strcmp(verb, "lock") == 0);
    Channel.Send(ok ? "yes" : "no");
  }
}

TEST_F(FileLayerTest, LocksExcludeOtherProcessesAndSurviveUnrelatedCloses) {
  const std::string path = dir.file("P.DAT");
  WriteAll(path, "data");
  ForkedProcess child([&](StepChannel& channel) { LockProbe(channel, path, false); });
  ASSERT_EQ(child.Receive(), "0");

  auto handler = Handler(path);
  handler->Open();
  ASSERT_TRUE(handler->LockRange(2147483645, 1, true));
  EXPECT_EQ(child.Ask("lock 2147483645 1"), "no");
  EXPECT_EQ(child.Ask("lock 2147418112 65535"), "no");
  EXPECT_EQ(child.Ask("lock 2147483644 1"), "yes");
  EXPECT_FALSE(handler->LockRange(2147483644, 1, true));

  // Another descriptor of the same file, opened and closed in this process,
  // takes no lock with it.
  const int fd = ::open(path.c_str(), O_RDWR);
  ::close(fd);
  {
    TFileList other;
    TFileHandler transient(&other);
    transient.FileName = path;
    transient.Open();
    transient.Close();
  }
  EXPECT_EQ(child.Ask("lock 2147483645 1"), "no");

  ASSERT_TRUE(handler->LockRange(2147483645, 1, false));
  EXPECT_EQ(child.Ask("lock 2147483645 1"), "yes");
  child.Send("quit");
  EXPECT_EQ(child.Wait(), 0);
}

// A lock holder can tell whether anyone may be waiting for it: a request of
// this process its ranges refused, or another description of the file open
// (another registry here, another process).
TEST_F(FileLayerTest, AHolderSeesRefusedRequestsAndOpensElsewhere) {
  const std::string path = dir.file("W.DAT");
  WriteAll(path, "");
  auto first = Handler(path);
  auto second = Handler(path);
  first->Open();
  second->Open();
  TAbstractFile& file = *first->FileObject();
  EXPECT_FALSE(file.OpenElsewhere());
  ASSERT_TRUE(first->LockRange(100, 10, true));
  EXPECT_EQ(file.Refusals(), 0u);
  EXPECT_FALSE(second->LockRange(105, 1, true));
  EXPECT_FALSE(second->ReserveByte(109));
  EXPECT_TRUE(second->LockRange(110, 1, true));
  EXPECT_EQ(file.Refusals(), 2u);
  {
    TFileList other;
    TFileHandler outsider(&other);
    outsider.FileName = path;
    outsider.Open();
    EXPECT_TRUE(file.OpenElsewhere());
  }
  EXPECT_FALSE(file.OpenElsewhere());
  {
    ForkedProcess child([&](StepChannel& channel) { LockProbe(channel, path, false); });
    ASSERT_EQ(child.Receive(), "0");
    EXPECT_TRUE(file.OpenElsewhere());
    child.Send("quit");
    EXPECT_EQ(child.Wait(), 0);
  }
  EXPECT_FALSE(file.OpenElsewhere());
  auto memory = Handler("M.DAT", true);
  memory->CreateFile();
  EXPECT_FALSE(memory->FileObject()->OpenElsewhere());
}

// A run of one-byte locks goes in one release; a run with a byte not held
// (another handler's, or none) releases nothing.
TEST_F(FileLayerTest, AByteRunIsReleasedAtOnceOnlyWhenEveryByteIsHeld) {
  const std::string path = dir.file("R.DAT");
  WriteAll(path, "data");
  ForkedProcess child([&](StepChannel& channel) { LockProbe(channel, path, false); });
  ASSERT_EQ(child.Receive(), "0");
  auto handler = Handler(path);
  handler->Open();
  for (std::int64_t offset = 1000; offset < 1010; ++offset) {
    ASSERT_TRUE(handler->LockRange(offset, 1, true));
  }
  ASSERT_TRUE(handler->LockRange(1011, 1, true));
  // 1010 is not held: the run 1005 .. 1011 stays as it was.
  EXPECT_FALSE(handler->UnlockByteRun(1005, 7));
  EXPECT_EQ(child.Ask("lock 1005 1"), "no");
  EXPECT_FALSE(handler->LockRange(1005, 1, true));
  // A range held as one lock of two bytes is not a run of one-byte locks.
  ASSERT_TRUE(handler->LockRange(1020, 2, true));
  EXPECT_FALSE(handler->UnlockByteRun(1020, 2));

  EXPECT_TRUE(handler->UnlockByteRun(1002, 6));
  for (std::int64_t offset = 1000; offset < 1012; ++offset) {
    const bool released = offset >= 1002 && offset < 1008;
    const bool free = released || offset == 1010;
    EXPECT_EQ(child.Ask("lock " + std::to_string(offset) + " 1"), free ? "yes" : "no") << offset;
    if (free) {
      EXPECT_EQ(child.Ask("unlock " + std::to_string(offset) + " 1"), "yes");
    }
    // The in-process table lets go of exactly the released bytes.
    EXPECT_EQ(handler->LockRange(offset, 1, true), free) << offset;
  }
  child.Send("quit");
  EXPECT_EQ(child.Wait(), 0);

  auto memory = Handler("RUN.DAT", true);
  memory->CreateFile();
  for (std::int64_t offset = 5; offset < 9; ++offset) ASSERT_TRUE(memory->LockRange(offset, 1, true));
  EXPECT_FALSE(memory->UnlockByteRun(5, 5));
  EXPECT_TRUE(memory->UnlockByteRun(5, 4));
  EXPECT_TRUE(memory->LockRange(5, 4, true));
}

// The in-process table of held ranges against a model that keeps every
// range apart: neighbouring one-byte locks (a long change's records) are
// kept together, and every lock, release, reservation and take answers as
// the model does, whatever order they come in.
TEST_F(FileLayerTest, HeldRangesAnswerAsOneEntryPerRangeWould) {
  struct TModelRange {
    std::int64_t Length = 1;
    bool Reserved = false;
  };
  std::mt19937 random(5);
  for (const bool inMemory : {true, false}) {
    SCOPED_TRACE(inMemory);
    auto handler = Handler(dir.file(inMemory ? "M.DAT" : "P.DAT"), inMemory);
    handler->CreateFile();
    std::map<std::int64_t, TModelRange> model;
    const auto overlaps = [&](std::int64_t Offset, std::int64_t Length) {
      for (const auto& [first, range] : model) {
        if (first < Offset + Length && Offset < first + range.Length) return true;
      }
      return false;
    };
    const auto bytesHeld = [&](std::int64_t Offset, std::int64_t Count) {
      for (std::int64_t at = Offset; at < Offset + Count; ++at) {
        const auto found = model.find(at);
        if (found == model.end() || found->second.Length != 1) return false;
      }
      return Count > 0;
    };
    for (int step = 0; step < 4000; ++step) {
      SCOPED_TRACE(step);
      const std::int64_t offset = 100 + random() % 60;
      const std::int64_t count = 1 + random() % 6;
      switch (random() % 6) {
        case 0:
        case 1: {
          const std::int64_t length = random() % 4 == 0 ? count : 1;
          const bool free = !overlaps(offset, length);
          ASSERT_EQ(handler->LockRange(offset, length, true), free);
          if (free) model[offset] = TModelRange{length, false};
          break;
        }
        case 2: {
          const std::int64_t length = random() % 4 == 0 ? count : 1;
          const auto found = model.find(offset);
          const bool held = found != model.end() && found->second.Length == length;
          ASSERT_EQ(handler->LockRange(offset, length, false), held);
          if (held) model.erase(found);
          break;
        }
        case 3: {
          const bool free = !overlaps(offset, 1);
          ASSERT_EQ(handler->ReserveByte(offset), free);
          if (free) model[offset] = TModelRange{1, true};
          break;
        }
        case 4: {
          const bool held = bytesHeld(offset, count);
          ASSERT_EQ(handler->TakeByteRun(offset, count), held);
          for (std::int64_t at = offset; held && at < offset + count; ++at) model[at].Reserved = false;
          break;
        }
        default: {
          const bool held = bytesHeld(offset, count);
          ASSERT_EQ(handler->UnlockByteRun(offset, count), held);
          for (std::int64_t at = offset; held && at < offset + count; ++at) model.erase(at);
          break;
        }
      }
    }
    // Everything still held is released range by range.
    for (const auto& [first, range] : model) {
      EXPECT_TRUE(handler->LockRange(first, range.Length, false)) << first;
    }
    EXPECT_TRUE(handler->LockRange(100, 70, true));
    handler->Close();
  }
}

TEST_F(FileLayerTest, ExclusiveOpenFailsWhileAnotherProcessHasTheFileOpen) {
  const std::string path = dir.file("E.DAT");
  WriteAll(path, "data");
  for (bool childExclusive : {false, true}) {
    SCOPED_TRACE(childExclusive ? "child exclusive" : "child shared");
    ForkedProcess child([&](StepChannel& channel) { LockProbe(channel, path, childExclusive); });
    ASSERT_EQ(child.Receive(), "0");
    auto exclusive = Handler(path, false, true);
    EXPECT_EQ(EngineErrorOf([&] { exclusive->Open(); }), 11013);
    auto shared = Handler(path);
    EXPECT_EQ(EngineErrorOf([&] { shared->Open(); }), childExclusive ? 11013 : 0);
    shared->Close();
    child.Send("quit");
    EXPECT_EQ(child.Wait(), 0);
  }
  // The reverse: the child cannot open while this process holds it exclusively.
  auto exclusive = Handler(path, false, true);
  exclusive->Open();
  for (bool childExclusive : {false, true}) {
    ForkedProcess child([&](StepChannel& channel) { LockProbe(channel, path, childExclusive); });
    EXPECT_EQ(child.Receive(), "11013");
    child.Send("quit");
  }
}

TEST_F(FileLayerTest, DeleteRenameAndCreateOfAFileOpenElsewhereFail) {
  const std::string path = dir.file("O.DAT");
  WriteAll(path, "precious");
  ForkedProcess child([&](StepChannel& channel) { LockProbe(channel, path, false); });
  ASSERT_EQ(child.Receive(), "0");

  EXPECT_EQ(registry.DeleteFile(path, false), -11013);
  EXPECT_EQ(registry.RenameFile(path, false, dir.file("MOVED.DAT")), -11013);
  auto creator = Handler(dir.file("o.dat"));
  EXPECT_EQ(EngineErrorOf([&] { creator->CreateFile(); }), 11013);
  EXPECT_EQ(test::FileBytes(path), "precious");
  EXPECT_FALSE(std::filesystem::exists(dir.file("MOVED.DAT")));

  child.Send("quit");
  ASSERT_EQ(child.Wait(), 0);
  EXPECT_EQ(registry.RenameFile(path, false, dir.file("MOVED.DAT")), 0);
  EXPECT_EQ(test::FileBytes(dir.file("MOVED.DAT")), "precious");
  EXPECT_EQ(registry.DeleteFile(dir.file("moved.dat"), false), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.file("MOVED.DAT")));
}

TEST_F(FileLayerTest, RenameNeverReplacesAndFallsBackToCopyAcrossDevices) {
  WriteAll(dir.file("A.DAT"), "a");
  WriteAll(dir.file("B.DAT"), "b");
  EXPECT_EQ(registry.RenameFile(dir.file("A.DAT"), false, dir.file("b.dat")), -11047);
  EXPECT_EQ(test::FileBytes(dir.file("B.DAT")), "b");
  // Into a folder written in another case; a change of case only is allowed.
  std::filesystem::create_directory(dir.file("Backup"));
  EXPECT_EQ(registry.RenameFile(dir.file("b.dat"), false, dir.file("BACKUP/B.DBK")), 0);
  EXPECT_EQ(test::FileBytes(dir.file("Backup/B.DBK")), "b");
  EXPECT_EQ(registry.RenameFile(dir.file("Backup/B.DBK"), false, dir.file("Backup/b.dbk")), 0);
  EXPECT_TRUE(std::filesystem::exists(dir.file("Backup/b.dbk")));

  test::FaultyEnv env;
  env.RenameCrossesDevices = true;
  TFileList faulty(env);
  EXPECT_EQ(faulty.RenameFile(dir.file("A.DAT"), false, dir.file("C.DAT")), 0);
  EXPECT_EQ(test::FileBytes(dir.file("C.DAT")), "a");
  EXPECT_FALSE(std::filesystem::exists(dir.file("A.DAT")));
}

TEST_F(FileLayerTest, InjectedFaultsReachTheCaller) {
  test::FaultyEnv env;
  TFileList faulty(env);
  TFileHandler handler(&faulty);
  handler.FileName = dir.file("F.DAT");
  handler.CreateFile();
  env.FailWritesAfter = 0;
  EXPECT_EQ(EngineErrorOf([&] { handler.WriteAt(0, "x", 1); }), 9218);
  env.FailWritesAfter = -1;
  env.FailFlush = true;
  EXPECT_EQ(EngineErrorOf([&] { handler.Flush(); }), 9218);
  handler.Close();

  // A file this process may not write opens for reading and says so.
  env.ReadOnlyFiles = true;
  handler.Open();
  EXPECT_TRUE(handler.ReadOnly());
  EXPECT_FALSE(handler.LockRange(2147483647, 1, true));
}

TEST_F(FileLayerTest, CopiesMakeTheTargetEqualToTheSource) {
  auto source = Handler(dir.file("S.DAT"));
  source->CreateFile();
  std::string bytes(150000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  source->WriteAt(0, bytes.data(), static_cast<std::int32_t>(bytes.size()));
  source->CopyToFile(dir.file("S.IBK"));
  EXPECT_EQ(test::FileBytes(dir.file("S.IBK")), bytes);

  // Copying a shorter file back leaves nothing of the longer one behind.
  WriteAll(dir.file("SHORT.IBK"), "short");
  source->CopyFromFile(dir.file("SHORT.IBK"));
  EXPECT_EQ(source->GetSize(), 5);
  source->Close();
  EXPECT_EQ(test::FileBytes(dir.file("S.DAT")), "short");

  auto memory = Handler("M.DAT", true);
  memory->CreateFile();
  memory->WriteAt(0, "memory", 6);
  memory->CopyToFile("M.IBK");
  auto copy = Handler("m.ibk", true);
  copy->Open();
  EXPECT_EQ(copy->GetSize(), 6);
}

TEST_F(FileLayerTest, DeleteOnCloseFilesGoWithTheirLastHandle) {
  auto handler = Handler(dir.file("RUN.TMP"));
  handler->DeleteOnClose = true;
  handler->CreateFile();
  handler->WriteAt(0, "run", 3);
  handler->Close();
  EXPECT_FALSE(std::filesystem::exists(dir.file("RUN.TMP")));
}

TEST_F(FileLayerTest, ATemporaryFileThatCannotBeRemovedIsReported) {
  test::FaultyEnv env;
  TFileList faulty(env);
  TFileHandler handler(&faulty);
  handler.FileName = dir.file("RUN.TMP");
  handler.DeleteOnClose = true;
  handler.CreateFile();
  env.FailDeletes = true;
  EXPECT_EQ(EngineErrorOf([&] { handler.Close(); }), 11013);
  EXPECT_FALSE(handler.IsOpen());
  EXPECT_TRUE(std::filesystem::exists(dir.file("RUN.TMP")));
}

// Counts the cuts to nothing.
class CutCounter : public test::FaultyEnv {
 public:
  int CutsToNothing = 0;
  int Truncate(int Descriptor, std::int64_t Size) override {
    if (Size == 0) ++CutsToNothing;
    return FaultyEnv::Truncate(Descriptor, Size);
  }
};

TEST_F(FileLayerTest, CreatingCutsOnlyAFileThatHoldsBytesAndDeleteOnCloseMayBeSetWhileOpen) {
  CutCounter env;
  TFileList counted(env);
  // A new or empty file is not cut (a cut to nothing makes some file
  // systems write the file back at its close); one with bytes is emptied.
  WriteAll(dir.file("EMPTY.DAT"), "");
  WriteAll(dir.file("FULL.DAT"), "old bytes");
  const struct {
    const char* Name;
    int Cuts;
  } cases[] = {{"NEW.DAT", 0}, {"EMPTY.DAT", 0}, {"FULL.DAT", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    env.CutsToNothing = 0;
    TFileHandler handler(&counted);
    handler.FileName = dir.file(c.Name);
    handler.CreateFile();
    EXPECT_EQ(env.CutsToNothing, c.Cuts);
    EXPECT_EQ(handler.GetSize(), 0);
    handler.WriteAt(0, "new", 3);
    // Made to go with its close after its creation kept it.
    handler.SetDeleteOnClose(true);
    handler.Close();
    EXPECT_FALSE(std::filesystem::exists(dir.file(c.Name)));
  }
  TFileHandler kept(&counted);
  kept.FileName = dir.file("KEPT.DAT");
  kept.DeleteOnClose = true;
  kept.CreateFile();
  kept.SetDeleteOnClose(false);
  kept.Close();
  EXPECT_TRUE(std::filesystem::exists(dir.file("KEPT.DAT")));
}

// Counts the folder flushes.
class FolderFlushCounter : public test::FaultyEnv {
 public:
  std::multiset<std::string> Folders;
  int FlushDirectory(const std::string& Path) override {
    Folders.insert(std::filesystem::path(Path).filename().string());
    return FaultyEnv::FlushDirectory(Path);
  }
};

TEST_F(FileLayerTest, CreatesAndRenamesFlushTheirFolders) {
  FolderFlushCounter env;
  TFileList counted(env);
  std::filesystem::create_directory(dir.file("Backup"));
  TFileHandler handler(&counted);
  handler.FileName = dir.file("Backup/T.DAT");
  handler.CreateFile();
  handler.Close();
  EXPECT_EQ(env.Folders, (std::multiset<std::string>{"Backup"}));
  env.Folders.clear();
  // A move between folders flushes both.
  EXPECT_EQ(counted.RenameFile(dir.file("Backup/T.DAT"), false, dir.file("T.DAT")), 0);
  EXPECT_EQ(env.Folders.count("Backup"), 1u);
  EXPECT_EQ(env.Folders.size(), 2u);
}

// Writes and cuts held by a capturing handler against a string holding what
// the file should hold: reads see the model, the file keeps its bytes until
// the capture is applied, and the changed ranges cover every changed byte.
// The same with memory budgets so small that the held bytes beyond the
// original length spill into a scratch file at once or now and then.
TEST_F(FileLayerTest, CapturedWritesMatchAModelAndReachTheFileOnlyWhenApplied) {
  for (const std::size_t budget :
       {TFileCapture::SpillBudget(), std::size_t{0}, std::size_t{1500}}) {
    SCOPED_TRACE(budget);
    test::TSpillBudgetScope spill(budget);
    std::mt19937 random(11);
    std::size_t spilled = 0;
    for (int round = 0; round < 40; ++round) {
      SCOPED_TRACE(round);
      const std::string original(random() % 3000, static_cast<char>('a' + round % 26));
      WriteAll(dir.file("C.DAT"), original);
      auto handler = Handler(dir.file("C.DAT"));
      handler->Open();
      std::string model = original;
      handler->BeginCapture();
      for (int step = 0; step < 12; ++step) {
        const std::int64_t offset = random() % 4000;
        if (random() % 5 == 0) {
          handler->WriteAt(offset, nullptr, 0);
          model.resize(static_cast<std::size_t>(offset), '\0');
        } else {
          const std::string bytes(1 + random() % 700, static_cast<char>('A' + step));
          handler->WriteAt(offset, bytes.data(), static_cast<std::int32_t>(bytes.size()));
          if (model.size() < offset + bytes.size()) model.resize(offset + bytes.size(), '\0');
          model.replace(static_cast<std::size_t>(offset), bytes.size(), bytes);
        }
        ASSERT_EQ(handler->GetSize(), static_cast<std::int64_t>(model.size()));
        // Memory holds the budget, the last write and the changed original bytes at most.
        EXPECT_LE(handler->Capture()->MemoryBytes(), budget + 700 + original.size());
        const std::int64_t at = random() % 4500;
        std::string seen(600, '?');
        const std::int32_t got = handler->ReadAt(at, seen.data(), 600, true);
        seen.resize(static_cast<std::size_t>(got));
        EXPECT_EQ(seen, at < static_cast<std::int64_t>(model.size()) ? model.substr(at, 600) : "");
      }
      const std::unique_ptr<TFileCapture> capture = handler->EndCapture();
      EXPECT_EQ(test::FileBytes(dir.file("C.DAT")), original) << "nothing reaches the file while held";
      if (capture->Spilled()) ++spilled;
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                              std::filesystem::directory_iterator()),
                1)
          << "a scratch file is never seen in the folder";
      std::string restored = model;
      restored.resize(original.size(), '\0');
      for (const TFileCapture::TRange& range : capture->ChangedRanges()) {
        restored.replace(range.First, range.Last - range.First,
                         original.substr(range.First, range.Last - range.First));
      }
      EXPECT_EQ(restored, original) << "the changed ranges miss a changed byte";
      handler->ApplyCapture(*capture);
      EXPECT_EQ(test::FileBytes(dir.file("C.DAT")), model);
    }
    if (budget < 4096) {
      EXPECT_GT(spilled, 10u);
    }
  }
}

// A commit of many neighbouring records, each held apart, reaches the file in
// a few writes with the same bytes; a write apart, a cut and the bytes that
// spilled into a scratch file keep their places among them. Through the real
// system the records go in gathered writes straight from the capture; through
// a stand-in environment they are joined first.
TEST_F(FileLayerTest, NeighbouringHeldWritesReachTheFileInAFewWrites) {
  for (const bool real : {false, true}) {
    for (const std::size_t budget : {TFileCapture::SpillBudget(), std::size_t{4096}}) {
      SCOPED_TRACE(budget);
      SCOPED_TRACE(real ? "real system" : "stand-in environment");
      test::TSpillBudgetScope spill(budget);
      test::FaultyEnv env;
      TFileList files(real ? OsEnv::Default() : static_cast<OsEnv&>(env));
      TFileHandler handler(&files);
      handler.FileName = dir.file("J.DAT");
      std::string model(50000, 'o');
      WriteAll(handler.FileName, model);
      handler.Open();
      handler.BeginCapture();
      const auto write = [&](std::size_t At, const std::string& Bytes) {
        handler.WriteAt(static_cast<std::int64_t>(At), Bytes.data(),
                        static_cast<std::int32_t>(Bytes.size()));
        if (model.size() < At + Bytes.size()) model.resize(At + Bytes.size(), '\0');
        model.replace(At, Bytes.size(), Bytes);
      };
      // 2,000 records of 100 bytes over the file's end, one by one.
      for (std::size_t r = 0; r < 2000; ++r)
        write(10000 + 100 * r, std::string(100, static_cast<char>('A' + r % 26)));
      write(5, "xyz");
      handler.WriteAt(205000, nullptr, 0);
      model.resize(205000);
      const std::unique_ptr<TFileCapture> capture = handler.EndCapture();
      EXPECT_EQ(capture->Spilled(), budget < 100000);
      EXPECT_EQ(test::FileBytes(handler.FileName), std::string(50000, 'o'));
      const int before = env.Writes;
      handler.ApplyCapture(*capture);
      EXPECT_EQ(test::FileBytes(handler.FileName), model);
      if (!real) {
        EXPECT_LE(env.Writes - before, 4);
      }
      // The handle goes on where the last operation, the cut, left it.
      EXPECT_EQ(handler.Seek(0, kSeekFromCurrent), 205000);
      handler.Close();
    }
  }
}

TEST_F(FileLayerTest, TemporaryNamesAreTakenExclusively) {
  WriteAll(dir.file("123450.TMP"), "");
  WriteAll(dir.file("123451.TMP"), "");
  EXPECT_EQ(registry.ReserveTempFile(dir.path().string(), "12345", ".TMP", false),
            dir.file("123452.TMP"));
  EXPECT_TRUE(std::filesystem::exists(dir.file("123452.TMP")));
  for (int i = 3; i <= 9; ++i) WriteAll(dir.file("12345" + std::to_string(i) + ".TMP"), "");
  EXPECT_EQ(registry.ReserveTempFile(dir.path().string() + "/", "12345", ".TMP", false),
            dir.file("1234510.TMP"));
  EXPECT_EQ(registry.ReserveTempFile("", "12345", ".TMP", true), "123450.TMP");
  EXPECT_EQ(registry.ReserveTempFile("", "12345", ".TMP", true), "123451.TMP");

  // Two processes asking for names of one prefix at once never share one.
  const std::string folder = dir.file("runs");
  std::filesystem::create_directory(folder);
  ForkedProcess child([&](StepChannel& channel) {
    TFileList own;
    channel.Receive();
    std::string names;
    for (int i = 0; i < 40; ++i) names += own.ReserveTempFile(folder, "777", ".TMP", false) + ";";
    channel.Send(names);
  });
  child.Send("go");
  std::set<std::string> mine;
  for (int i = 0; i < 40; ++i) mine.insert(registry.ReserveTempFile(folder, "777", ".TMP", false));
  const std::string theirs = child.Receive();
  ASSERT_EQ(child.Wait(), 0);
  std::size_t start = 0;
  int count = 0;
  for (std::size_t end; (end = theirs.find(';', start)) != std::string::npos; start = end + 1) {
    EXPECT_EQ(mine.count(theirs.substr(start, end - start)), 0u);
    ++count;
  }
  EXPECT_EQ(count, 40);
  EXPECT_EQ(mine.size(), 40u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 80);

  const std::string name = MakeTempFileName(dir.path().string(), ".TMP", true, &registry);
  EXPECT_EQ(name.substr(name.size() - 4), ".TMP");
}

// Threads of one process opening, locking, reading and closing one file
// through one registry: every lock byte is held by one thread at a time.
TEST_F(FileLayerTest, ThreadsShareTheRegistrySafely) {
  const std::string path = dir.file("SHARED.DAT");
  WriteAll(path, std::string(4096, 'z'));
  std::atomic<int> holders[4] = {};
  std::atomic<bool> overlap{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 150; ++i) {
        TFileHandler handler(&registry);
        handler.FileName = path;
        handler.Open();
        const int slot = (i + t) % 4;
        if (handler.LockRange(2147483000 + slot, 1, true)) {
          if (++holders[slot] > 1) overlap = true;
          char buffer[64];
          handler.ReadAt(64 * slot, buffer, sizeof buffer);
          --holders[slot];
          handler.LockRange(2147483000 + slot, 1, false);
        }
        handler.Close();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_FALSE(overlap);
  EXPECT_EQ(registry.RegisteredCount(), 0u);
}

TEST(MapOSErrorTest, MapsErrnoValuesToEngineCodes) {
  const std::pair<int, std::uint16_t> cases[] = {
      {ENOENT, 11010}, {ENOTDIR, 11010}, {EMFILE, 11012}, {ENFILE, 11012}, {EACCES, 11013},
      {EPERM, 11013},  {EROFS, 11013},   {EBUSY, 11013},  {EAGAIN, 11013}, {EBADF, 11014},
      {ENOMEM, 11016}, {ENODEV, 11023},  {ENXIO, 11023},  {EXDEV, 11025},  {EIO, 11047},
  };
  for (const auto& [error, code] : cases) EXPECT_EQ(MapOSError(error), code) << error;
}

TEST(GetUniversalNameTest, OneFolderUnderTwoNamesGivesOneName) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.file("a"));
  EXPECT_EQ(GetUniversalName(dir.file("a/../a")), GetUniversalName(dir.file("a")));
  EXPECT_EQ(GetUniversalName(dir.file("missing")), "");
}

}  // namespace
}  // namespace norvik
