// Unpacking stored index pages and summing their subtree counts, for every
// key length whose entries the unpacking moves by different widths.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "engine/storage/btree_page.h"
#include "engine/storage/index_file.h"
#include "engine/storage/key_encoding.h"
#include "engine/storage/little_endian.h"

namespace norvik {
namespace {

// An uncompressed page image of Type with Count entries of random keys,
// values and (on inner pages) subtree counts, as the file holds it.
std::vector<std::uint8_t> RandomPageImage(std::uint8_t Type, int KeyLength, int Count,
                                          std::mt19937& Random) {
  const bool leaf = Type == kLeafPage || Type == kRootLeafPage;
  const int stored = KeyLength + (leaf ? 4 : 8);
  std::vector<std::uint8_t> image(kIndexPageSize, 0);
  image[0] = Type;
  PutLittleEndian<std::uint16_t>(image.data() + 1, static_cast<std::uint16_t>(Count));
  PutLittleEndian<std::int32_t>(image.data() + 3, leaf ? 7 : 0);
  PutLittleEndian<std::int32_t>(image.data() + 7, leaf ? 11 : 0);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int i = 0; i < Count * stored; ++i) {
    image[kPageHeaderSize + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(byte(Random));
  }
  return image;
}

TEST(PageEntriesTest, UncompressedPagesUnpackEntryByEntryAndStoreByteForByte) {
  std::mt19937 random(42);
  TIndexFile file;
  // Key lengths around each width the unpacking moves entries by: stored
  // sizes below 8, 8 to 15, 16 to 32 and above.
  for (int keyLength = 1; keyLength <= 60; ++keyLength) {
    for (const std::uint8_t type : {kLeafPage, kRootLeafPage, kInnerPage, kRootInnerPage}) {
      SCOPED_TRACE(testing::Message() << "key length " << keyLength << " type " << +type);
      const bool leaf = type == kLeafPage || type == kRootLeafPage;
      const int stored = keyLength + (leaf ? 4 : 8);
      TPage page(&file);
      page.Setup(0, static_cast<std::uint16_t>(keyLength), false, true, kCompressNone);
      const int most = kPagePayloadSize / stored;
      for (const int count : {0, 1, 2, 3, most / 2, most}) {
        std::vector<std::uint8_t> image = RandomPageImage(type, keyLength, count, random);
        const std::vector<std::uint8_t> original = image;
        page.Load(image.data(), false);
        ASSERT_EQ(page.EntryCount, count);
        for (int i = 1; i <= count; ++i) {
          const std::uint8_t* at = original.data() + kPageHeaderSize + (i - 1) * stored;
          ASSERT_EQ(std::memcmp(page.KeyAt(i), at, static_cast<std::size_t>(keyLength)), 0) << i;
          ASSERT_EQ(page.ValueAt(i), GetLittleEndian<std::int32_t>(at + keyLength)) << i;
          if (!leaf) {
            ASSERT_EQ(page.SubtreeCountAt(i), GetLittleEndian<std::int32_t>(at + keyLength + 4)) << i;
          }
        }
        std::vector<std::uint8_t> again(kIndexPageSize, 0xEE);
        page.Store(again.data());
        ASSERT_EQ(again, original) << count << " entries";
      }
    }
  }
}

TEST(PageEntriesTest, CountBeforeSumsTheSubtreeCountsWithWrapping) {
  std::mt19937 random(7);
  TIndexFile file;
  for (const int keyLength : {4, 9, 23}) {
    for (const bool huge : {false, true}) {
      SCOPED_TRACE(testing::Message() << "key length " << keyLength << (huge ? " huge" : ""));
      const int stored = keyLength + 8;
      for (const int count : {1, 2, 5, 6, kPagePayloadSize / stored}) {
        std::vector<std::uint8_t> image = RandomPageImage(kInnerPage, keyLength, count, random);
        // Small counts as a tree has, or any 32-bit value as a damaged file may hold.
        std::uniform_int_distribution<std::int32_t> small(0, 5000);
        std::uniform_int_distribution<std::int32_t> any(INT32_MIN, INT32_MAX);
        std::vector<std::int32_t> counts;
        for (int i = 0; i < count; ++i) {
          counts.push_back(huge ? any(random) : small(random));
          PutLittleEndian<std::int32_t>(image.data() + kPageHeaderSize + i * stored + keyLength + 4,
                                        counts.back());
        }
        TPage page(&file);
        page.Setup(0, static_cast<std::uint16_t>(keyLength), false, true, kCompressNone);
        page.Load(image.data(), false);
        std::uint32_t expected = 0;
        for (int position = -1; position <= count + 2; ++position) {
          if (position >= 2 && position - 1 <= count) {
            expected += static_cast<std::uint32_t>(counts[static_cast<std::size_t>(position - 2)]);
          }
          ASSERT_EQ(page.CountBefore(position), static_cast<std::int32_t>(expected))
              << "position " << position << " of " << count;
        }
        EXPECT_EQ(page.TotalCount(), static_cast<std::int32_t>(expected));
      }
    }
  }
}

// Compares bytes as a language-free cursor does; ByteOrder tells the page
// so, or (0) leaves every comparison to CompareKeys.
class TBytesCursor : public TIndexCursor {
 public:
  TBytesCursor(bool Descending, int ByteOrder) : descending_(Descending), byteOrder_(ByteOrder) {}
  int IndexSlot() const override { return 0; }
  int CompareKeys(const std::uint8_t* A, const std::uint8_t* B, std::size_t Length) const override {
    ++calls;
    return CompareBytes(A, B, Length, descending_);
  }
  int KeyByteOrder() const override { return byteOrder_; }
  mutable int calls = 0;

 private:
  bool descending_;
  int byteOrder_;
};

TEST(PageEntriesTest, SearchesComparingBytesInPlaceFindWhatTheCursorsComparisonFinds) {
  std::mt19937 random(11);
  TIndexFile file;
  std::uniform_int_distribution<int> small(0, 3);  // few byte values: many equal keys and prefixes
  for (const int keyLength : {1, 5, 13}) {
    for (const bool descending : {false, true}) {
      for (const int count : {0, 1, 2, 7, 40}) {
        SCOPED_TRACE(testing::Message() << "key length " << keyLength << (descending ? " descending" : "")
                                        << ", " << count << " entries");
        std::vector<std::vector<std::uint8_t>> keys(static_cast<std::size_t>(count));
        for (auto& key : keys) {
          key.resize(static_cast<std::size_t>(keyLength));
          for (auto& byte : key) byte = static_cast<std::uint8_t>(small(random) * 80);
        }
        std::sort(keys.begin(), keys.end(), [&](const auto& A, const auto& B) {
          return descending ? A > B : A < B;
        });
        const int stored = keyLength + 4;
        std::vector<std::uint8_t> image(kIndexPageSize, 0);
        image[0] = kRootLeafPage;
        PutLittleEndian<std::uint16_t>(image.data() + 1, static_cast<std::uint16_t>(count));
        for (int i = 0; i < count; ++i) {
          std::memcpy(image.data() + kPageHeaderSize + i * stored, keys[static_cast<std::size_t>(i)].data(),
                      static_cast<std::size_t>(keyLength));
          PutLittleEndian<std::int32_t>(image.data() + kPageHeaderSize + i * stored + keyLength, i + 1);
        }
        TPage page(&file);
        page.Setup(0, static_cast<std::uint16_t>(keyLength), descending, false, kCompressNone);
        page.Load(image.data(), false);
        const TBytesCursor general(descending, 0);
        const TBytesCursor bytes(descending, descending ? -1 : 1);
        for (int probe = 0; probe < 60; ++probe) {
          std::vector<std::uint8_t> key(static_cast<std::size_t>(keyLength));
          for (auto& byte : key) byte = static_cast<std::uint8_t>(small(random) * 80 + (probe % 3 == 0 ? 1 : 0));
          // Entries before the key in the index's order, counted one by one.
          int below = 0, notAbove = 0;
          for (const auto& entry : keys) {
            const int c = CompareBytes(entry.data(), key.data(), key.size(), descending);
            below += c < 0;
            notAbove += c <= 0;
          }
          for (const bool orEqual : {false, true}) {
            EXPECT_EQ(page.CountEntriesBelow(bytes, key.data(), orEqual), orEqual ? notAbove : below);
            EXPECT_EQ(page.CountEntriesBelow(general, key.data(), orEqual), orEqual ? notAbove : below);
          }
          page.FindInsertPosition(bytes, key.data());
          EXPECT_EQ(page.KeyPosition, notAbove);
          page.FindInsertPosition(general, key.data());
          EXPECT_EQ(page.KeyPosition, notAbove);
          EXPECT_EQ(page.FindExact(bytes, key.data()), page.FindExact(general, key.data()));
        }
        // The in-place comparison never calls the cursor's.
        EXPECT_EQ(bytes.calls, 0);
      }
    }
  }
}

TEST(PageEntriesTest, StoredPagesDoNotDependOnTheBufferTheyAreStoredInto) {
  // A page is stored into a reused write buffer: every byte it leaves, the
  // room after the entries too, must come from the page, for compressed
  // leaves (whose packed size varies) as for the others.
  std::mt19937 random(11);
  TIndexFile file;
  for (const std::uint8_t compression :
       {kCompressNone, kCompressDupBytes, kCompressTrailBytes, kCompressFull}) {
    for (const bool unique : {true, false}) {
      for (const int keyLength : {6, 13, 24, 40}) {
        for (const int count : {0, 1, 7, 500}) {
          SCOPED_TRACE(testing::Message() << "compression " << +compression << (unique ? " unique" : "")
                                          << " key length " << keyLength << " entries " << count);
          TPage page(&file);
          page.Setup(0, static_cast<std::uint16_t>(keyLength), false, unique, compression);
          page.PageType = kLeafPage;
          // Ascending keys sharing a prefix and ending in zero bytes, as the
          // compressions take them apart.
          std::vector<std::uint8_t> key(static_cast<std::size_t>(keyLength), 0);
          std::uniform_int_distribution<int> byte(1, 255);
          for (int i = 0; i < count; ++i) {
            key[0] = static_cast<std::uint8_t>(i / 256 + 1);
            key[1] = static_cast<std::uint8_t>(i % 256);
            for (int b = 2; b < keyLength / 2; ++b) {
              key[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(byte(random));
            }
            // An uncompressed page takes what its capacity says; a compressed
            // leaf refuses the entry that would not fit.
            if (compression == kCompressNone && page.EntryCount >= page.Capacity()) break;
            if (!page.AppendEntry(key.data(), 1000 + i, 1, kPagePayloadSize)) break;
          }
          std::vector<std::uint8_t> clean(kIndexPageSize, 0);
          std::vector<std::uint8_t> dirty(kIndexPageSize, 0xEE);
          page.Store(clean.data());
          page.Store(dirty.data());
          ASSERT_EQ(dirty, clean);
          // And it reads back as it was stored.
          TPage again(&file);
          again.Setup(0, static_cast<std::uint16_t>(keyLength), false, unique, compression);
          std::vector<std::uint8_t> image = clean;
          again.Load(image.data(), false);
          ASSERT_EQ(again.EntryCount, page.EntryCount);
          std::vector<std::uint8_t> restored(kIndexPageSize, 0x5A);
          again.Store(restored.data());
          ASSERT_EQ(restored, clean);
        }
      }
    }
  }
}

}  // namespace
}  // namespace norvik
