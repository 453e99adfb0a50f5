/*
 * Checks where the lock bytes of a table file lie and that the locks placed there exclude each
 * other as intended. The position test is plain arithmetic; the others take real locks on one file
 * through two handlers, and the last also from a forked process. A reader locks a single slot byte
 * and a writer the range covering every slot, so readers coexist while a reader and a writer
 * refuse each other.
 */
#include "engine/storage/lock_layout.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/forked_process.h"
#include "support/temp_dir.h"

namespace norvik {
namespace {

using test::ForkedProcess;
using test::StepChannel;

// Four attempts per lock; the draw counter in the slot test below confirms that number.
constexpr TLockAttempts kFewTries{4, 0};

TEST(LockLayoutTest, Positions) {
  // Record positions count down from 2147483646: record 1 gives 2147483645 and record 100000000
  // gives 2047483646.
  EXPECT_EQ(RecordLockPosition(1), 2147483645);
  EXPECT_EQ(RecordLockPosition(100000000), 2047483646);
  EXPECT_EQ(ReaderSlotPosition(1), 2147483646);
  EXPECT_EQ(ReaderSlotPosition(kMaxReaderSlot), kWriteRangePosition + 1);
  // Every reader slot lies inside the write range; record bytes stay below
  // the semaphore.
  EXPECT_GE(ReaderSlotPosition(kMaxReaderSlot), kWriteRangePosition);
  // Slot positions fall as slot numbers rise, so slot 1 is the highest one and bounds the range
  // from above.
  EXPECT_LE(ReaderSlotPosition(1), kWriteRangePosition + kWriteRangeLength - 1);
  EXPECT_LT(RecordLockPosition(1), kSemaphorePosition);
  EXPECT_LT(kSemaphorePosition, kOpenMarkerPosition);
}

class LockLayoutFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The file stays empty: the bytes locked lie far past its end.
    std::ofstream(dir.file("T.IDX")) << "";
    first.FileName = second.FileName = dir.file("T.IDX");
    first.Open();
    second.Open();
  }

  // Members are destroyed in reverse order, so the handlers go before the registry they point to
  // and the directory holding their file.
  test::TempDir dir;
  TFileList registry;
  TFileHandler first{&registry};
  TFileHandler second{&registry};
};

TEST_F(LockLayoutFileTest, ReadersAndWritersExcludeEachOtherInOneProcess) {
  std::uint16_t slot = 0;
  ASSERT_TRUE(LockReaderSlot(first, slot, kFewTries));
  EXPECT_GE(slot, 1);
  EXPECT_FALSE(LockWriteRange(second, kFewTries));
  std::uint16_t other = 0;
  EXPECT_TRUE(LockReaderSlot(second, other, kFewTries));
  EXPECT_NE(other, slot);
  EXPECT_TRUE(UnlockReaderSlot(first, slot));
  EXPECT_TRUE(UnlockReaderSlot(second, other));
  // The slot was released one line earlier, so a second unlock reports false.
  EXPECT_FALSE(UnlockReaderSlot(second, other));

  ASSERT_TRUE(LockWriteRange(first, kFewTries));
  EXPECT_FALSE(LockReaderSlot(second, other, kFewTries));
  EXPECT_FALSE(LockWriteRange(second, kFewTries));
  EXPECT_TRUE(UnlockWriteRange(first));

  EXPECT_TRUE(LockSemaphoreByte(first, kFewTries));
  EXPECT_FALSE(LockSemaphoreByte(second, kFewTries));
  EXPECT_TRUE(UnlockSemaphoreByte(first));
  EXPECT_TRUE(LockRecordByte(first, 7));
  EXPECT_FALSE(LockRecordByte(second, 7));
  EXPECT_TRUE(LockRecordByte(second, 8));
  EXPECT_TRUE(UnlockRecordByte(first, 7));
  EXPECT_FALSE(UnlockRecordByte(first, 7));
}

TEST_F(LockLayoutFileTest, AReaderThatDrawsATakenSlotDrawsAgain) {
  std::uint16_t slot = 0;
  ASSERT_TRUE(LockReaderSlot(first, slot, kFewTries, [] { return std::uint16_t{0}; }));
  EXPECT_EQ(slot, 1);  // 0 counts as 1
  std::vector<std::uint16_t> draws = {1, 1, 5};
  std::size_t next = 0;
  std::uint16_t other = 0;
  // The first handler still holds slot 1, so draws 1 and 1 fail and the third, 5, succeeds.
  EXPECT_TRUE(LockReaderSlot(second, other, kFewTries, [&] { return draws[next++]; }));
  EXPECT_EQ(other, 5);
  EXPECT_EQ(next, 3u);
  // After the allowed attempts it gives up.
  next = 0;
  // Five draws for four attempts: a fifth attempt would show as a count of 5.
  draws = {1, 1, 1, 1, 1};
  EXPECT_FALSE(LockReaderSlot(second, other, kFewTries, [&] { return draws[next++]; }));
  EXPECT_EQ(next, 4u);
}

TEST_F(LockLayoutFileTest, AnotherProcessHoldingTheWriteRangeKeepsReadersOut) {
  const std::string path = dir.file("T.IDX");
  ForkedProcess writer([&](StepChannel& channel) {
    // The child opens the file through its own registry, so the parent's handlers can learn of its
    // lock only through the file.
    TFileList own;
    TFileHandler file(&own);
    file.FileName = path;
    file.Open();
    channel.Send(LockWriteRange(file, kFewTries) ? "locked" : "refused");
    channel.Receive();
    channel.Send(UnlockWriteRange(file) ? "unlocked" : "stuck");
    // Keeps the child alive with its file open, so the parent's next lock succeeds because of the
    // unlock, not because the process ended.
    channel.Receive();
  });
  ASSERT_EQ(writer.Receive(), "locked");
  std::uint16_t slot = 0;
  EXPECT_FALSE(LockReaderSlot(first, slot, kFewTries));
  EXPECT_EQ(writer.Ask("release"), "unlocked");
  EXPECT_TRUE(LockReaderSlot(first, slot, kFewTries));
  writer.Send("done");
  EXPECT_EQ(writer.Wait(), 0);
}

}  // namespace
}  // namespace norvik
