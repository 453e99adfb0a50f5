/*
 * Tests a record bitmap whose records are numbered from 1, along with the pool that recycles such
 * bitmaps. Small helpers build bitmaps with known contents; table tests then check sizes, counts
 * and searches at word edges and at the bitmap's size. Larger tests compare the word-wise searches
 * and counts with expectations built one bit at a time. Several tests deliberately set bits
 * between the size and the capacity, because those bits must never show up in a count or a search.
 */
#include "engine/storage/records_bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <random>
#include <vector>

namespace norvik {
namespace {

// A bitmap of Size records with the given records set.
TRecordsBitmap Bitmap(std::int32_t Size, std::initializer_list<std::int32_t> Set) {
  TRecordsBitmap bitmap;
  // Sizing comes first, since the later calls work on the records it makes room for. Clearing
  // before setting means the result doesn't depend on what SetSize leaves in the buffer.
  bitmap.SetSize(Size);
  bitmap.ClearAll();
  for (std::int32_t r : Set) bitmap.SetBit(r);
  return bitmap;
}

TRecordsBitmap Full(std::int32_t Size) {
  TRecordsBitmap bitmap;
  bitmap.SetSize(Size);
  bitmap.SetAll();
  return bitmap;
}

TEST(RecordsBitmapTest, SizeCapacityAndBuffer) {
  struct Case {
    std::int32_t size, capacity, words, bufferBytes;
  };
  // Capacity is the size rounded up to whole 32-bit words, and in these rows the buffer is a
  // multiple of 1024 bytes. For 8193 records that is 257 words, or 1028 bytes, which needs 2048;
  // size 0 needs no buffer.
  for (const Case& c : {Case{33, 64, 2, 1024}, Case{32, 32, 1, 1024}, Case{1, 32, 1, 1024},
                        Case{8193, 8224, 257, 2048}, Case{0, 0, 0, 0}}) {
    TRecordsBitmap bitmap;
    bitmap.SetSize(c.size);
    EXPECT_EQ(bitmap.Capacity(), c.capacity) << c.size;
    EXPECT_EQ(bitmap.WordCount(), c.words) << c.size;
    EXPECT_EQ(bitmap.BufferSize(), c.bufferBytes) << c.size;
  }
  // Shrinking keeps the buffer and the bits that stay.
  TRecordsBitmap bitmap = Bitmap(9000, {1, 40, 8999});
  // Fifty records would fit in 1024 bytes, so the 2048 expected below shows that the buffer isn't
  // reduced. Record 8999 drops out of the count, leaving 1 and 40.
  bitmap.SetSize(50);
  EXPECT_EQ(bitmap.BufferSize(), 2048);
  EXPECT_TRUE(bitmap.GetBit(40));
  EXPECT_EQ(bitmap.CountSet(), 2);
}

TEST(RecordsBitmapTest, CountsStopAtSize) {
  struct Case {
    TRecordsBitmap bitmap;
    std::int32_t countSet;
    std::int32_t before;  // CountSetBefore(beforeN)
    std::int32_t beforeN;
  };
  // CountSetBefore excludes the record it is given: before 65, the records 1, 32, 33 and 64 count,
  // but 65 does not. An argument past the size counts the whole bitmap, as with 100 on a size of
  // 40.
  Case cases[] = {
      {Full(40), 40, 32, 33},
      {Full(40), 40, 0, 1},
      {Full(40), 40, 40, 100},
      {Full(64), 64, 63, 64},
      {Bitmap(100, {1, 32, 33, 64, 65, 100}), 6, 4, 65},
      {Bitmap(100, {1, 32, 33, 64, 65, 100}), 6, 1, 32},
      {Bitmap(100, {}), 0, 0, 101},
  };
  for (const Case& c : cases) {
    // beforeN differs in every row, so it is enough to tell which one failed.
    SCOPED_TRACE(c.beforeN);
    EXPECT_EQ(c.bitmap.CountSet(), c.countSet);
    EXPECT_EQ(c.bitmap.CountSetBefore(c.beforeN), c.before);
  }
}

// One search: it starts beside from, never on it, and looks for count set records. It should leave
// the record number at endsOn, having found that many; result is true only when the full count was
// reached. With nothing found, endsOn equals from, even where from lies past the size.
struct FindCase {
  const char* name;
  std::int32_t size;
  std::vector<std::int32_t> set;  // empty with full = true: all set
  bool full;
  std::int32_t from, count;
  bool result;
  std::int32_t endsOn, found;
};

TRecordsBitmap Make(const FindCase& c) {
  TRecordsBitmap bitmap;
  bitmap.SetSize(c.size);
  // full wins over set, so a row with both gets every record set.
  if (c.full) {
    bitmap.SetAll();
  } else {
    bitmap.ClearAll();
    for (std::int32_t r : c.set) bitmap.SetBit(r);
  }
  return bitmap;
}

TEST(RecordsBitmapTest, FindNext) {
  // In a full bitmap of 100, 40 from 70 can only take 71 to 100: 30 found, result false, and the
  // record number rests on 100, the last one found.
  const FindCase cases[] = {
      {"full, 40 from 5", 100, {}, true, 5, 40, true, 45, 40},
      {"full, 40 from 70", 100, {}, true, 70, 40, false, 100, 30},
      {"full, word-aligned 64 from 0", 100, {}, true, 0, 64, true, 64, 64},
      {"at size", 100, {}, true, 100, 1, false, 100, 0},
      {"beyond size", 100, {}, true, 150, 1, false, 150, 0},
      {"none set", 100, {}, false, 0, 1, false, 0, 0},
      {"across empty words", 200, {3, 130, 199}, false, 3, 2, true, 199, 2},
      {"word boundary 32/33", 64, {32, 33}, false, 31, 2, true, 33, 2},
      {"stops at size, not capacity", 40, {39}, true, 38, 5, false, 40, 2},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(c.name);
    TRecordsBitmap bitmap = Make(c);
    // The row is recognised by its text, so renaming it in the table would skip this block.
    if (std::string(c.name) == "stops at size, not capacity") {
      bitmap.ClearAll();
      bitmap.SetAll();  // bits 41..64 are set too, but lie past Size
    }
    // The counter starts at 7 to show that the search adds to it rather than overwriting it, and
    // found starts at -1 so that an unwritten result can't pass for 0.
    std::int32_t recordNo = c.from, counter = 7, found = -1;
    EXPECT_EQ(bitmap.FindNext(recordNo, c.count, counter, &found), c.result);
    EXPECT_EQ(recordNo, c.endsOn);
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(counter, 7 + c.found);
  }
}

TEST(RecordsBitmapTest, FindPrior) {
  // The mirror of FindNext: 40 before 100 takes 99 down to 60. A start past the size falls back to
  // the last record, so from 100 in a size of 40 the two found are 40 and 39.
  const FindCase cases[] = {
      {"from 1 finds nothing", 100, {}, true, 1, 1, false, 1, 0},
      {"full, 40 from 100", 100, {}, true, 100, 40, true, 60, 40},
      {"full, 40 from 30", 100, {}, true, 30, 40, false, 1, 29},
      {"full, word-aligned 32 from 65", 100, {}, true, 65, 32, true, 33, 32},
      {"from beyond size", 40, {}, true, 100, 2, true, 39, 2},
      {"across empty words", 200, {3, 130, 199}, false, 199, 2, true, 3, 2},
      {"word boundary 33/32", 64, {32, 33}, false, 34, 2, true, 32, 2},
      {"none set", 100, {}, false, 100, 1, false, 100, 0},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(c.name);
    TRecordsBitmap bitmap = Make(c);
    std::int32_t recordNo = c.from, counter = 100, found = -1;
    EXPECT_EQ(bitmap.FindPrior(recordNo, c.count, counter, &found), c.result);
    EXPECT_EQ(recordNo, c.endsOn);
    EXPECT_EQ(found, c.found);
    // Going backwards, the counter falls by the number found.
    EXPECT_EQ(counter, 100 - c.found);
  }
}

// The word-at-a-time paths against a bit-by-bit model on random bitmaps with
// long runs of zeros and ones, and stray bits past Size.
TEST(RecordsBitmapTest, SearchesAndCountsAgreeWithABitByBitModel) {
  // The fixed seed makes each run draw the same bitmaps, so a failure can be repeated.
  std::mt19937 random(20261213);
  for (int round = 0; round < 2000; ++round) {
    const std::int32_t size = 1 + static_cast<std::int32_t>(random() % 300);
    // Index 0 stays unused so that the model is indexed by record number.
    std::vector<bool> model(size + 1);
    TRecordsBitmap bitmap;
    bitmap.SetSize(size);
    bitmap.ClearAll();
    for (std::int32_t r = 1; r <= size;) {
      const bool value = random() % 2;
      // Runs of up to 70 records can cover a whole 32-bit word and reach into its neighbours.
      for (std::int32_t run = 1 + random() % 70; run > 0 && r <= size; --run, ++r) {
        model[r] = value;
        if (value) bitmap.SetBit(r);
      }
    }
    // These bits go into the bitmap but not the model, so a method that reads past the size will
    // disagree with it.
    for (std::int32_t r = size + 1; r <= bitmap.Capacity(); ++r) {
      if (random() % 2) bitmap.SetBit(r);
    }
    // Ranges from 0 to size + 1, so starts just outside both ends are drawn too.
    const std::int32_t from = static_cast<std::int32_t>(random() % (size + 2));
    const std::int32_t count = 1 + static_cast<std::int32_t>(random() % 80);

    std::int32_t expectNo = from, expectFound = 0;
    for (std::int32_t r = from + 1; r <= size && expectFound < count; ++r) {
      if (model[r]) expectNo = r, ++expectFound;
    }
    std::int32_t recordNo = from, counter = 0, found = 0;
    EXPECT_EQ(bitmap.FindNext(recordNo, count, counter, &found), expectFound == count);
    EXPECT_EQ(recordNo, expectNo);
    EXPECT_EQ(found, expectFound);

    expectNo = from, expectFound = 0;
    // The start is capped at size because from may be size + 1; with from at 0 or 1 the loop
    // doesn't run and nothing is expected.
    for (std::int32_t r = std::min(from - 1, size); r >= 1 && expectFound < count; --r) {
      if (model[r]) expectNo = r, ++expectFound;
    }
    recordNo = from, counter = 0;
    EXPECT_EQ(bitmap.FindPrior(recordNo, count, counter, &found), expectFound == count);
    EXPECT_EQ(recordNo, expectNo);
    EXPECT_EQ(counter, -expectFound);

    std::int32_t before = 0;
    for (std::int32_t r = 1; r < from && r <= size; ++r) before += model[r];
    EXPECT_EQ(bitmap.CountSetBefore(from), before);

    for (const bool forward : {true, false}) {
      std::int32_t expectRun = 0;
      // Unlike the searches, a run includes from itself. It ends at the first clear record, at
      // either end of the bitmap or after count records, so a from outside the bitmap gives 0.
      for (std::int32_t r = from; r >= 1 && r <= size && model[r] && expectRun < count;
           r += forward ? 1 : -1) {
        ++expectRun;
      }
      EXPECT_EQ(bitmap.CountRun(from, count, forward), expectRun)
          << "size " << size << " from " << from << " forward " << forward;
    }
  }
}

// Sparse long bitmaps (a table's record locks): the search passes long runs
// of empty words and finds the few bits at and beside word edges, never one
// past the size.
TEST(RecordsBitmapTest, FindNextOverSparseLongBitmapsFindsEveryBit) {
  // 8161 is 255 * 32 + 1, so its last word holds a single record; 8191 leaves one spare bit and
  // 8192 none.
  for (const std::int32_t size : {8192, 8191, 8161, 33}) {
    for (const std::vector<std::int32_t>& set :
         {std::vector<std::int32_t>{}, std::vector<std::int32_t>{1}, std::vector<std::int32_t>{32, 33},
          std::vector<std::int32_t>{64, 65, 4000, 8160, 8161}, std::vector<std::int32_t>{8191, 8192}}) {
      TRecordsBitmap bitmap;
      bitmap.SetSize(size);
      bitmap.ClearAll();
      std::vector<std::int32_t> expected;
      for (std::int32_t r : set) {
        if (r > size) continue;
        bitmap.SetBit(r);
        expected.push_back(r);
      }
      // Bits past the size are not records.
      for (std::int32_t r = size + 1; r <= bitmap.Capacity(); ++r) bitmap.SetBit(r);
      std::vector<std::int32_t> found;
      // Starting at 0 lets record 1 be found. Each hit becomes the next start, and as the search
      // begins after it, the loop moves on until a call fails.
      std::int32_t recordNo = 0, counter = 0;
      while (bitmap.FindNext(recordNo, 1, counter)) found.push_back(recordNo);
      EXPECT_EQ(found, expected) << "size " << size;
      EXPECT_EQ(counter, static_cast<std::int32_t>(expected.size()));
      // Several at once: the last of them, or all there are.
      recordNo = 0, counter = 0;
      std::int32_t got = 0;
      const bool all = bitmap.FindNext(recordNo, 2, counter, &got);
      EXPECT_EQ(all, expected.size() >= 2) << "size " << size;
      EXPECT_EQ(got, std::min<std::int32_t>(2, static_cast<std::int32_t>(expected.size())));
      // With fewer than two records the search ends early, and only the result and the number
      // found are checked.
      if (expected.size() >= 2) {
        EXPECT_EQ(recordNo, expected[1]);
      }
    }
  }
}

// Long bitmaps: counts cross the 64-bit steps and the register form's
// 31-word folds, on random, full and empty words, with and without the
// processor's own count.
TEST(RecordsBitmapTest, CountsOverLongBitmapsAreExact) {
  std::mt19937 random(1234);
  for (const std::int32_t size : {31 * 64 * 2 + 5, 4000, 64 * 64}) {
    for (const int fill : {0, 1, 2}) {  // random, all set, none set
      TRecordsBitmap bitmap;
      bitmap.SetSize(size);
      bitmap.ClearAll();
      // before[n] is the number of set records below n, which is why there are size + 2 entries:
      // the last one, at size + 1, is the total.
      std::vector<std::int32_t> before(static_cast<std::size_t>(size) + 2, 0);
      for (std::int32_t r = 1; r <= size; ++r) {
        const bool set = fill == 1 || (fill == 0 && random() % 3 != 0);
        if (set) bitmap.SetBit(r);
        before[static_cast<std::size_t>(r) + 1] = before[static_cast<std::size_t>(r)] + set;
      }
      for (std::int32_t n = 0; n <= size + 1; ++n) {
        // ASSERT stops at the first mismatch, as one wrong count would otherwise be reported again
        // for thousands of n.
        ASSERT_EQ(bitmap.CountSetBefore(n), before[static_cast<std::size_t>(std::max(n, 1))])
            << "size " << size << " fill " << fill << " n " << n;
      }
      EXPECT_EQ(bitmap.CountSet(), before[static_cast<std::size_t>(size) + 1]);
    }
  }
  std::vector<std::uint32_t> words(2 * 100);
  for (const int fill : {0, 1}) {
    for (std::uint32_t& w : words) w = fill == 1 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(random());
    std::int32_t expected = 0;
    // The check precedes the addition, so expected covers exactly the pairs counted so far,
    // starting with none. The guard below keeps the last pass from reading beyond the 200 words.
    for (std::int32_t pairs = 0; pairs <= 100; ++pairs) {
      EXPECT_EQ(CountWordPairsPortable(words.data(), pairs), expected) << "pairs " << pairs;
      if (pairs < 100) {
        expected += std::popcount(words[2 * static_cast<std::size_t>(pairs)]) +
                    std::popcount(words[2 * static_cast<std::size_t>(pairs) + 1]);
      }
    }
  }
}

TEST(RecordsBitmapTest, SetOperations) {
  TRecordsBitmap a = Bitmap(70, {1, 33, 70});
  TRecordsBitmap b = Bitmap(70, {33, 34});
  TRecordsBitmap c;
  c.Assign(a);
  c.AndWith(b);
  EXPECT_EQ(c.CountSet(), 1);
  EXPECT_TRUE(c.GetBit(33));
  // Assigning a again yields its three records, so the AndWith on c must have left a alone. The
  // union is then 1, 33, 34 and 70.
  c.Assign(a);
  c.OrWith(b);
  EXPECT_EQ(c.CountSet(), 4);
  // Only records within the size count after inverting: 70 - 4 = 66, although the capacity is 96.
  // Record 2 was clear and is now set, so clearing it next gives 65.
  c.Invert();
  EXPECT_EQ(c.CountSet(), 66);
  EXPECT_FALSE(c.GetBit(70));
  c.ClearBit(2);
  EXPECT_EQ(c.CountSet(), 65);
  EXPECT_EQ(c.Size(), 70);
}

TEST(RecordsBitmapStackTest, RecyclesClearedBitmaps) {
  TRecordsBitmapStack stack;
  std::unique_ptr<TRecordsBitmap> bitmap = stack.Acquire();
  bitmap->SetSize(10);
  bitmap->SetAll();
  TRecordsBitmap* address = bitmap.get();
  // Release takes the bitmap over and leaves the caller's pointer null. Releasing a null pointer
  // adds nothing to the pool, hence the count of 1 below.
  stack.Release(bitmap);
  EXPECT_EQ(bitmap, nullptr);
  std::unique_ptr<TRecordsBitmap> none;
  stack.Release(none);
  EXPECT_EQ(stack.PooledCount(), 1u);
  // The same object comes back with its ten set records cleared, and leaves the pool empty.
  std::unique_ptr<TRecordsBitmap> again = stack.Acquire();
  EXPECT_EQ(again.get(), address);
  EXPECT_EQ(again->CountSet(), 0);
  EXPECT_EQ(stack.PooledCount(), 0u);

  std::unique_ptr<TRecordsBitmap> pooled = AcquireRecordsBitmap();
  ReleaseRecordsBitmap(pooled);
  EXPECT_EQ(pooled, nullptr);
}

}  // namespace
}  // namespace norvik
