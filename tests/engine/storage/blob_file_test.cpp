/*
 * Exercises a file that keeps each BLOB as a chain of fixed-size blocks behind a 512-byte header.
 * Content goes through a TBlobBuffer into cached blocks of a TBlobFile, and reaches the disk when
 * the blocks and then the header are written. Most tests save, commit, reopen with an empty cache
 * and load again, or look at the raw bytes in between. Others make writes fail or patch the closed
 * file and expect a particular engine error code. The fixture's folder, file registry and owner
 * flags are shared by the file objects of one test.
 */
#include "engine/storage/blob_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <vector>

#include "engine/storage/data_file_fixture.h"
#include "engine/storage/engine_error_probe.h"
#include "engine/storage/faulty_env.h"
#include "engine/storage/little_endian.h"
#include "engine/storage/write_fault_cases.h"
#include "support/temp_dir.h"

namespace norvik {
namespace {

using test::EngineErrorOf;
using test::FileBytes;
using test::Le16;
using test::Le32;
using test::PatchFile;

// Stands in for the table that owns the BLOB file. Tests set the two flags directly, before or
// while a file object uses them.
class TestOwner : public TTableFileOwner {
 public:
  bool InTransaction() const override { return inTransaction; }
  bool Encrypted() const override { return encrypted; }
  bool inTransaction = false;
  bool encrypted = false;
};

// Reports changes by others a given number of times, as a cursor does when
// another process wrote the table.
class ChangingCursor : public TBlobCursor {
 public:
  // Counts every call, also those that answer false, so a test can tell how often a load asked.
  // With changesLeft at 1 the answers are true, then false from there on.
  bool CheckForChanges() override {
    ++checks;
    if (changesLeft == 0) return false;
    --changesLeft;
    return true;
  }
  int changesLeft = 0;
  int checks = 0;
};

// The same size and seed give the same bytes, so tests build the expected content anew instead of
// keeping it.
std::vector<std::uint8_t> Pattern(std::size_t Size, std::uint32_t Seed) {
  std::mt19937 random(Seed);
  std::vector<std::uint8_t> bytes(Size);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

// One block header as the file holds it (unscrambled tables only).
struct StoredBlock {
  // A link of 0 means there is no neighbour, which works because position 0 belongs to the file
  // header. In a chain just saved, Used counts the bytes of this block alone, while Size is the
  // length of the whole BLOB and stands only in the first block.
  std::int32_t Prev, Next;
  std::uint16_t Used;
  std::int32_t Stamp;
  std::uint32_t Size;
};

class BlobFileTest : public ::testing::Test {
 protected:
  std::string path() const { return dir.file("T.BLB"); }

  // The name and block size must be set before CreateFile, which is where a bad block size is
  // refused. A test that injects write errors passes its own registry; otherwise the fixture's is
  // used.
  std::unique_ptr<TBlobFile> NewFile(std::int32_t BlockSize = 512, TFileList* Registry = nullptr) {
    auto file = std::make_unique<TBlobFile>(&owner, Registry ? Registry : &registry);
    file->FileName = path();
    file->SetBlockSize(BlockSize);
    file->CreateFile();
    return file;
  }

  // Writes blocks and header of File (when given), closes it, and opens the
  // file again.
  std::unique_ptr<TBlobFile> Reopen(std::unique_ptr<TBlobFile> File = nullptr) {
    // Without a File the size falls back to 512, so a file with other blocks has to be handed in
    // here rather than closed by the caller.
    std::int32_t blockSize = 512;
    if (File) {
      blockSize = File->BlockSize();
      Commit(*File);
      File.reset();
    }
    auto file = std::make_unique<TBlobFile>(&owner, &registry);
    file->FileName = path();
    file->SetBlockSize(blockSize);
    file->Open();
    file->ValidateHeader();
    return file;
  }

  // Blocks go first, so the header on disk does not announce blocks that are still unwritten.
  // Writing the header also raises the change count by one, which is how other handlers notice the
  // commit.
  static void Commit(TBlobFile& File) {
    File.FlushBlocks(false);
    File.WriteHeader(false, false);
  }

  // Saves Content over the chain at First (a new chain when 0); the chain's
  // first block.
  std::int32_t Save(TBlobFile& File, const std::vector<std::uint8_t>& Content, std::int32_t Stamp,
                    std::int32_t First = 0) {
    TBlobBuffer buffer(File, nullptr);
    buffer.FirstBlock = First;
    buffer.Stamp = Stamp;
    // The size has to be set before the copy, because Data() must already have room for the
    // content.
    buffer.SetSize(static_cast<std::uint32_t>(Content.size()));
    if (!Content.empty()) std::copy(Content.begin(), Content.end(), buffer.Data());
    buffer.Save();
    EXPECT_FALSE(buffer.Changed);
    // Empty content takes no block, so the result is 0. When an existing chain is rewritten with
    // content, its first block stays and First comes back.
    return buffer.FirstBlock;
  }

  // Stamp must be the one the chain was last saved with, or the load raises 8708. The length comes
  // from the first block, not from the caller. A Cursor is needed only to have the load look for
  // changes by others.
  std::vector<std::uint8_t> Load(TBlobFile& File, std::int32_t First, std::int32_t Stamp,
                                 TBlobCursor* Cursor = nullptr) {
    TBlobBuffer buffer(File, Cursor);
    buffer.FirstBlock = First;
    buffer.Stamp = Stamp;
    buffer.Load();
    return std::vector<std::uint8_t>(buffer.Data(), buffer.Data() + buffer.Size());
  }

  // Reads the disk and not the cache, so the blocks must have been flushed before. The five fields
  // take 4, 4, 2, 4 and 4 bytes, which makes the 18-byte block header.
  StoredBlock Stored(std::int32_t Position) const {
    const std::string bytes = FileBytes(path());
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data()) + Position;
    return {GetLittleEndian<std::int32_t>(p), GetLittleEndian<std::int32_t>(p + 4),
            GetLittleEndian<std::uint16_t>(p + 8), GetLittleEndian<std::int32_t>(p + 10),
            GetLittleEndian<std::uint32_t>(p + 14)};
  }

  // Members are destroyed in reverse order, so the folder outlives the registry and the owner.
  test::TempDir dir;
  TFileList registry;
  TestOwner owner;
};

// ---------------------------------------------------------------------------
// Round trips

struct RoundTripCase {
  // Includes the 18-byte block header, so a block of 512 carries 494 bytes of content.
  std::int32_t BlockSize;
  std::uint32_t Size;
  bool Encrypted;
};

class BlobRoundTripTest : public BlobFileTest,
                          public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(BlobRoundTripTest, ContentSurvivesReopenAndTakesTheBlocksItNeeds) {
  const RoundTripCase c = GetParam();
  owner.encrypted = c.Encrypted;
  auto file = NewFile(c.BlockSize);
  const auto content = Pattern(c.Size, c.Size);
  const std::int32_t first = Save(*file, content, 77);

  const std::int32_t dataSize = c.BlockSize - kBlockHeaderSize;
  // Rounds up: 495 bytes give (495 + 493) / 494 = 2 blocks, and 0 bytes give 493 / 494 = 0.
  const std::int32_t blocks = static_cast<std::int32_t>((c.Size + dataSize - 1) / dataSize);
  EXPECT_EQ(file->NextBlockPosition(), kBlobHeaderSize + blocks * c.BlockSize);
  // A large BLOB passes through the cache without growing it.
  EXPECT_LE(file->CachedBlockCount(), file->CacheCapacity());
  if (c.Size == 0) {
    EXPECT_EQ(first, 0);
  }

  file = Reopen(std::move(file));
  // Blocks are written in full even when their last part is unused: 495 bytes make a file of 512 +
  // 2 * 512 = 1536 bytes.
  EXPECT_EQ(std::filesystem::file_size(path()),
            static_cast<std::uintmax_t>(file->NextBlockPosition()));
  EXPECT_EQ(Load(*file, first, 77), content);
}

// With blocks of 512, 494 bytes just fill one block and 495 spill a single byte into a second.
// 200000 bytes need 405 blocks, more than the 255 the cache normally holds. 64 is the smallest
// block size accepted.
INSTANTIATE_TEST_SUITE_P(
    Sizes, BlobRoundTripTest,
    ::testing::Values(RoundTripCase{512, 0, false}, RoundTripCase{512, 1, false},
                      RoundTripCase{512, 494, false}, RoundTripCase{512, 495, false},
                      RoundTripCase{512, 200000, false}, RoundTripCase{64, 5000, false},
                      RoundTripCase{512, 495, true}, RoundTripCase{1024, 70000, true}));

TEST_F(BlobFileTest, BlocksOfATwoBlockBlobCarryLinksSizeAndStamp) {
  auto file = NewFile();
  const std::int32_t first = Save(*file, Pattern(495, 1), 9);
  file = Reopen(std::move(file));
  const StoredBlock head = Stored(first);
  // In a new file the blocks of one BLOB lie next to each other, so the second starts one block
  // size after the first.
  const StoredBlock tail = Stored(first + 512);
  EXPECT_EQ(first, 512);
  EXPECT_EQ(head.Prev, 0);
  EXPECT_EQ(head.Next, 1024);
  EXPECT_EQ(head.Used, 494);
  EXPECT_EQ(head.Stamp, 9);
  EXPECT_EQ(head.Size, 495u);
  EXPECT_EQ(tail.Prev, 512);
  EXPECT_EQ(tail.Next, 0);
  EXPECT_EQ(tail.Used, 1);
  EXPECT_EQ(tail.Stamp, 9);
  EXPECT_EQ(tail.Size, 0u);
}

TEST_F(BlobFileTest, ScrambledTableHidesBlocksAndHeader) {
  owner.encrypted = true;
  auto file = NewFile();
  const std::vector<std::uint8_t> text(400, 'A');
  const std::int32_t first = Save(*file, text, 5);
  file = Reopen(std::move(file));
  const std::string bytes = FileBytes(path());
  // A run of 16 equal letters would show up if any longer part of the text were stored as it is.
  EXPECT_EQ(bytes.find(std::string(16, 'A')), std::string::npos);
  // Builds the plain header from the values the reopened file reports, so that only the scrambling
  // can make the stored bytes differ.
  TBlobFileHeader clear;
  clear.ChangeCount = file->ChangeCount();
  clear.FileVersion = kBlobFileVersion;
  clear.NextBlockPosition = file->NextBlockPosition();
  std::uint8_t image[kBlobHeaderSize];
  clear.StoreTo(image);
  EXPECT_NE(bytes.substr(0, kBlobHeaderSize),
            std::string(reinterpret_cast<char*>(image), kBlobHeaderSize));
  EXPECT_EQ(file->FileVersion(), kBlobFileVersion);
  EXPECT_EQ(Load(*file, first, 5), text);
}

// ---------------------------------------------------------------------------
// Rewriting and freeing

TEST_F(BlobFileTest, RewriteReusesTheChainAndFreesOrTakesBlocksInOrder) {
  auto file = NewFile();
  const std::int32_t first = Save(*file, Pattern(3 * 494, 1), 1);  // 512, 1024, 1536
  ASSERT_EQ(first, 512);

  // Shorter: the first block stays, the two others go to the free list with
  // the later one at the head.
  const auto shortContent = Pattern(100, 2);
  // Blocks are freed in chain order, each becoming the new head: first 1024, then 1536. That is
  // why 1536 links to 1024, and 1024 ends the list.
  EXPECT_EQ(Save(*file, shortContent, 2, first), first);
  EXPECT_EQ(file->FreeBlockHead(), 1536);
  file = Reopen(std::move(file));
  EXPECT_EQ(Stored(512).Next, 0);
  EXPECT_EQ(Stored(512).Size, 100u);
  EXPECT_EQ(Stored(1536).Next, 1024);
  EXPECT_EQ(Stored(1024).Next, 0);
  EXPECT_EQ(Stored(1536).Stamp, 2);  // freed blocks carry the new stamp
  EXPECT_EQ(Load(*file, first, 2), shortContent);
  // A reader that still holds the old stamp gets an error instead of the new content.
  EXPECT_EQ(EngineErrorOf([&] { Load(*file, first, 1); }), 8708);

  // Longer: the free blocks are taken head first before the file grows.
  const auto longContent = Pattern(4 * 494, 3);
  // Four blocks are needed. 512 stays, 1536 and 1024 come off the free list in that order, and
  // only the fourth is appended at 2048, so the chain no longer runs in file order.
  EXPECT_EQ(Save(*file, longContent, 3, first), first);
  EXPECT_EQ(file->FreeBlockHead(), 0);
  EXPECT_EQ(file->NextBlockPosition(), 512 + 4 * 512);
  file = Reopen(std::move(file));
  EXPECT_EQ(Stored(512).Next, 1536);
  EXPECT_EQ(Stored(1536).Next, 1024);
  EXPECT_EQ(Stored(1024).Next, 2048);
  EXPECT_EQ(Stored(2048).Prev, 1024);
  EXPECT_EQ(Load(*file, first, 3), longContent);
}

TEST_F(BlobFileTest, FreedChainIsReusedByTheNextBlob) {
  auto file = NewFile();
  std::int32_t first = Save(*file, Pattern(2 * 494, 1), 1);
  const std::int32_t end = file->NextBlockPosition();
  TBlobBuffer buffer(*file, nullptr);
  buffer.FirstBlock = first;
  // The chain was saved with stamp 1. Freeing follows the links and does not ask for the old
  // stamp.
  buffer.Stamp = 2;
  buffer.FreeChain();
  EXPECT_EQ(buffer.FirstBlock, 0);
  EXPECT_EQ(file->FreeBlockHead(), 1024);

  const auto content = Pattern(2 * 494, 4);
  first = Save(*file, content, 4);
  // The last block freed is the first one taken, so the new BLOB starts at 1024 and goes on at the
  // lower position 512.
  EXPECT_EQ(first, 1024);
  EXPECT_EQ(file->NextBlockPosition(), end);
  file = Reopen(std::move(file));
  EXPECT_EQ(Load(*file, first, 4), content);
}

TEST_F(BlobFileTest, EmptyCutsTheFileAndKeepsTheChangeCount) {
  auto file = NewFile();
  Save(*file, Pattern(2000, 1), 1);
  Save(*file, Pattern(300, 2), 2);
  Commit(*file);
  const std::int32_t count = file->ChangeCount();
  file->Empty();
  // A count that started over could equal one another handler remembers, and the emptied file
  // would then look unchanged to it. The commit within Reopen raises it by one as usual.
  EXPECT_EQ(file->ChangeCount(), count);
  EXPECT_EQ(file->NextBlockPosition(), 512);
  EXPECT_EQ(file->FreeBlockHead(), 0);
  EXPECT_EQ(file->CachedBlockCount(), 0);
  file = Reopen(std::move(file));
  EXPECT_EQ(std::filesystem::file_size(path()), 512u);
  EXPECT_EQ(file->ChangeCount(), count + 1);
}

// ---------------------------------------------------------------------------
// The cache

TEST_F(BlobFileTest, TransactionKeepsEveryBlockCachedUntilFlushed) {
  owner.inTransaction = true;
  auto file = NewFile();
  const std::int32_t normal = file->CacheCapacity();
  ASSERT_EQ(normal, 255);
  // 300 full blocks exceed the normal capacity of 255 by 45.
  const auto content = Pattern(300 * 494, 1);
  const std::int32_t first = Save(*file, content, 1);
  EXPECT_EQ(file->CachedBlockCount(), 300);
  EXPECT_GT(file->CacheCapacity(), normal);
  // Not even the file header has been written so far.
  EXPECT_EQ(std::filesystem::file_size(path()), 0u);

  Commit(*file);
  // Trimming comes after the commit, since a block dropped before it was written would lose its
  // content.
  file->TrimBlocks();
  EXPECT_EQ(file->CacheCapacity(), normal);
  EXPECT_EQ(file->CachedBlockCount(), normal);
  owner.inTransaction = false;
  file = Reopen(std::move(file));
  EXPECT_EQ(Load(*file, first, 1), content);
}

TEST_F(BlobFileTest, LoadStartsOverWhenAReadFindsChangesByOthers) {
  auto file = NewFile();
  const auto content = Pattern(5000, 1);
  const std::int32_t first = Save(*file, content, 1);
  // The reopened file has an empty cache, so the load has to read the 11 blocks from disk.
  file = Reopen(std::move(file));
  ChangingCursor cursor;
  cursor.changesLeft = 1;
  // The first check reports a change and the load begins again. The result must be the content
  // once, without the part read before the restart.
  EXPECT_EQ(Load(*file, first, 1, &cursor), content);
  EXPECT_GE(cursor.checks, 2);
}

TEST_F(BlobFileTest, HeaderWrittenByAnotherHandlerIsNoticed) {
  // Reopening commits the empty file first, so the second handler finds a header to read.
  auto file = Reopen(NewFile());
  TBlobFile other(&owner, &registry);
  other.FileName = path();
  other.Open();
  Save(*file, Pattern(10, 1), 1);
  Commit(*file);
  EXPECT_TRUE(other.ReadHeaderIfChanged());
  // The new BLOB took the one block at 512, which moves the end to 1024. The call after this one
  // finds the count already known and answers false.
  EXPECT_EQ(other.NextBlockPosition(), 1024);
  EXPECT_FALSE(other.ReadHeaderIfChanged());
}

// A write-back that fails at its first write, at a later one or at the flush
// after them keeps every changed block to be written; the next flush writes
// them all.
TEST_F(BlobFileTest, AFailedWriteBackKeepsEveryBlockDirty) {
  for (const test::WriteFault& fault : test::kWriteFaults) {
    SCOPED_TRACE(fault.Name);
    test::FaultyEnv env;
    // The environment is declared before the registry that refers to it, and both before the file,
    // so they outlast it.
    TFileList faulty(env);
    auto file = NewFile(512, &faulty);
    std::vector<std::int32_t> firsts;
    for (std::uint32_t stamp = 1; stamp <= 3; ++stamp) {
      // Each BLOB of 400 bytes takes one block, at 512, 1024 and 1536.
      firsts.push_back(Save(*file, Pattern(400, stamp), static_cast<std::int32_t>(stamp)));
    }
    // Leaves all three blocks clean, so that only the two changed next are waiting when the write
    // fails.
    Commit(*file);
    // The first and the last one-block BLOB change: two runs.
    Save(*file, Pattern(400, 11), 11, firsts[0]);
    Save(*file, Pattern(400, 13), 13, firsts[2]);
    {
      // The failure is armed for this scope only; the later flush must succeed.
      const test::ArmedWriteFault armed(env, fault);
      EXPECT_EQ(EngineErrorOf([&] { file->FlushBlocks(true); }), 9218);
    }
    for (std::int32_t position : {firsts[0], firsts[2]}) {
      TBlock* block = nullptr;
      ASSERT_TRUE(file->GetBlock(nullptr, position, block, 1, false));
      // Had the failed flush marked a block as written, its change would be lost without a further
      // error.
      EXPECT_TRUE(block->Dirty) << position;
      file->ReleaseBlock(block);
    }
    const int before = env.Writes;
    EXPECT_TRUE(file->FlushBlocks(false));
    // The unchanged block at 1024 separates the two dirty ones, so they cannot go out in one
    // write.
    EXPECT_EQ(env.Writes - before, 2);
    // False means there was nothing left to write.
    EXPECT_FALSE(file->FlushBlocks(false));
    file->WriteHeader(false, false);
    file.reset();
    // Opens through the fixture's registry, so the contents are checked without the failing
    // environment.
    file = Reopen();
    EXPECT_EQ(Load(*file, firsts[0], 11), Pattern(400, 11));
    EXPECT_EQ(Load(*file, firsts[1], 2), Pattern(400, 2));
    EXPECT_EQ(Load(*file, firsts[2], 13), Pattern(400, 13));
    file.reset();
    // The next round creates the file under the same path.
    std::filesystem::remove(path());
  }
}

// A header write that fails leaves the change counter as the file holds it, so
// the file's own unwritten header (the blocks it appended) is not taken for
// another process's change and thrown away at the next check; the next flush
// writes it. A flush that fails after the write keeps the counter the file
// now holds.
TEST_F(BlobFileTest, AFailedHeaderWriteKeepsTheHeaderToBeWritten) {
  struct Case {
    const char* Name;
    bool FailWrite;  // else the flush after the write fails
    // How far the change count has moved after the error: 0 when the header did not reach the
    // file, 1 when it did and only the flush failed.
    std::int32_t Raised;
  };
  const Case cases[] = {{"write fails", true, 0}, {"flush fails", false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    test::FaultyEnv env;
    TFileList faulty(env);
    auto file = NewFile(512, &faulty);
    const std::int32_t first = Save(*file, Pattern(100, 1), 1);
    Commit(*file);
    const std::int32_t second = Save(*file, Pattern(1000, 2), 2);
    // With the blocks already written, the header write is the only one left to fail.
    ASSERT_TRUE(file->FlushBlocks(false));
    const std::int32_t count = file->ChangeCount();
    const std::int32_t next = file->NextBlockPosition();
    // Taking the present number of writes as the limit makes the very next write fail; -1 further
    // down switches this off again.
    if (c.FailWrite) env.FailWritesAfter = env.Writes;
    env.FailFlush = !c.FailWrite;
    EXPECT_EQ(EngineErrorOf([&] { file->WriteHeader(false, true); }), 9218);
    env.FailWritesAfter = -1;
    env.FailFlush = false;
    EXPECT_EQ(file->ChangeCount(), count + c.Raised);
    EXPECT_FALSE(file->ReadHeaderIfChanged());
    // The first BLOB ends at 1024 and the second takes three blocks, so the end is 2560. Reading
    // the old header back from the file would reset it to 1024, and the third BLOB would overwrite
    // the second.
    EXPECT_EQ(file->NextBlockPosition(), next);
    // A third BLOB goes after the second, not over it.
    const std::int32_t third = Save(*file, Pattern(700, 3), 3);
    EXPECT_GE(third, next);
    Commit(*file);
    file.reset();
    file = Reopen();
    EXPECT_EQ(Load(*file, first, 1), Pattern(100, 1));
    EXPECT_EQ(Load(*file, second, 2), Pattern(1000, 2));
    EXPECT_EQ(Load(*file, third, 3), Pattern(700, 3));
    file.reset();
    std::filesystem::remove(path());
  }
}

// ---------------------------------------------------------------------------
// Damaged and foreign files

TEST_F(BlobFileTest, DamagedChainsRaiseTheirCodes) {
  struct Case {
    const char* Name;
    // Block starts plus a field of the block header: 4 is the next link, 8 the used bytes, 10 the
    // stamp and 14 the total size.
    std::int64_t Offset;  // within the file
    std::string Bytes;
    std::int32_t StampToLoad;
    int LoadError;
  };
  // A three-block chain at 512, 1024, 1536 with stamp 7.
  const Case cases[] = {
      {"other stamp", 0, "", 8, 8708},
      {"second block of another blob", 1024 + 10, Le32(99), 7, 8708},
      {"points back to the first block", 1024 + 4, Le32(512), 7, 8963},
      {"points at itself", 1024 + 4, Le32(1024), 7, 8963},
      {"link beyond the file", 512 + 4, Le32(4096), 7, 8963},
      {"link inside a block", 512 + 4, Le32(1000), 7, 8963},
      {"chain ends early", 1024 + 4, Le32(0), 7, 8711},
      {"size larger than the file", 512 + 14, Le32(0xFFFFFFFF), 7, 8711},
      {"block shorter than its place", 1024 + 8, Le16(10), 7, 8711},
  };
  // The code depends on what is wrong: 8708 for a stamp that does not match, 8963 for a link that
  // leads to no valid next block, 8711 for blocks that do not add up to the stored size. A link of
  // 1000 lies within the file but not on a block start, as those are multiples of 512 here.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto file = NewFile();
    const std::int32_t first = Save(*file, Pattern(3 * 494, 1), 7);
    Commit(*file);
    file.reset();
    // The file is patched while closed, so no cached block can hide the damage.
    if (!c.Bytes.empty()) PatchFile(path(), c.Offset, c.Bytes);
    file = Reopen();
    EXPECT_EQ(EngineErrorOf([&] { Load(*file, first, c.StampToLoad); }), c.LoadError);
    if (c.LoadError == 8963) {
      // Freeing a damaged chain refuses before anything reaches the free list.
      TBlobBuffer buffer(*file, nullptr);
      buffer.FirstBlock = first;
      buffer.Stamp = 7;
      EXPECT_EQ(EngineErrorOf([&] { buffer.FreeChain(); }), 8963);
      EXPECT_EQ(file->FreeBlockHead(), 0);
      // After the refusal the buffer still points at its chain, and no block is in both the chain
      // and the free list.
      EXPECT_EQ(buffer.FirstBlock, first);
    }
  }
}

TEST_F(BlobFileTest, ForeignOrTruncatedFilesRaiseTheirCodes) {
  struct Case {
    const char* Name;
    // Within the file header the version is the byte at 8, the free list head starts at 9 and the
    // end position at 13. The eight bytes written at 9 therefore set both: a free block at 512 in
    // a file that also ends at 512.
    std::int64_t Offset;
    std::string Bytes;
    std::uintmax_t CutTo;  // 0: not cut
    int OpenError;
    int ValidateError;
  };
  const Case cases[] = {
      {"wrong version", 8, std::string(1, '\3'), 0, 0, 12035},
      {"free head beyond the file", 9, Le32(4096), 0, 0, 8961},
      {"free head inside a block", 9, Le32(700), 0, 0, 8961},
      {"free head in an empty file", 9, Le32(512) + Le32(512), 0, 0, 8961},
      {"end inside a block", 13, Le32(1000), 0, 0, 8961},
      {"end inside the header", 13, Le32(100), 0, 0, 8961},
      {"header cut short", 0, "", 100, 9217, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto file = NewFile();
    Save(*file, Pattern(494, 1), 1);
    Commit(*file);
    file.reset();
    if (!c.Bytes.empty()) PatchFile(path(), c.Offset, c.Bytes);
    if (c.CutTo) std::filesystem::resize_file(path(), c.CutTo);
    TBlobFile reopened(&owner, &registry);
    reopened.FileName = path();
    // Damaged values do not stop Open and are found by ValidateHeader. Only a header that cannot
    // be read in full fails here; 0 stands for no error.
    EXPECT_EQ(EngineErrorOf([&] { reopened.Open(); }), c.OpenError);
    if (c.OpenError == 0) {
      EXPECT_EQ(EngineErrorOf([&] { reopened.ValidateHeader(); }), c.ValidateError);
    }
  }
}

TEST_F(BlobFileTest, BlocksMissingFromACutFileAreCorruptNotACrash) {
  auto file = NewFile();
  const std::int32_t first = Save(*file, Pattern(10 * 494, 1), 1);
  Commit(*file);
  file.reset();
  // Keeps three whole blocks and 100 bytes of the fourth. The header still gives the end as 5632,
  // so validation passes in Reopen and the loss shows only when the chain is followed.
  std::filesystem::resize_file(path(), 512 + 3 * 512 + 100);
  file = Reopen();
  EXPECT_EQ(EngineErrorOf([&] { Load(*file, first, 1); }), 8963);
}

TEST_F(BlobFileTest, BlockSizeOutsideItsRangeIsRefused) {
  // SetBlockSize takes these values without complaint; they are refused when the file is created.
  // 63 is just below the accepted 64.
  for (std::int32_t size : {10, 63, 65536}) {
    TBlobFile file(&owner, &registry);
    file.FileName = path();
    file.SetBlockSize(size);
    EXPECT_EQ(EngineErrorOf([&] { file.CreateFile(); }), 8961) << size;
  }
}

TEST_F(BlobFileTest, BlockTransfersPastTheDataPartAreRefused) {
  auto file = NewFile(64);
  TBlock* block = nullptr;
  file->NewBlock(nullptr, block);
  std::vector<std::uint8_t> bytes(64);
  // A block of 64 bytes has 46 for data. Writing 47 from the start and reading 7 from offset 40
  // both end one byte too far, while the two transfers below end exactly at 46.
  EXPECT_EQ(EngineErrorOf([&] { block->WriteData(0, 47, bytes.data()); }), 10029);
  EXPECT_EQ(EngineErrorOf([&] { block->ReadData(40, 7, bytes.data()); }), 10029);
  block->WriteData(0, 46, bytes.data());
  EXPECT_EQ(block->ReadData(10, 46 - 10, bytes.data()), 36);
  file->ReleaseBlock(block);
  // Position 0 holds the file header and is refused as a block position.
  EXPECT_EQ(EngineErrorOf([&] { file->GetBlock(nullptr, 0, block, 1, false); }), 8963);
}

TEST_F(BlobFileTest, FileGrowsUpToTheSizeLimit) {
  auto file = NewFile();
  Commit(*file);
  file.reset();
  // The last block allowed starts at 2,000,000,000; the next one is refused.
  PatchFile(path(), 13, Le32(2000000000));
  file = Reopen();
  TBlock* block = nullptr;
  file->NewBlock(nullptr, block);
  EXPECT_EQ(block->Position(), 2000000000);
  file->ReleaseBlock(block);
  EXPECT_EQ(EngineErrorOf([&] { file->NewBlock(nullptr, block); }), 9479);
  // Throws the new block away unwritten, so the test does not leave a file of two billion bytes.
  file->DropBlocks();
}

}  // namespace
}  // namespace norvik
