#include "engine/storage/btree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <list>
#include <map>
#include <random>
#include <vector>

#include "engine/storage/btree_page.h"
#include "engine/storage/engine_error_probe.h"
#include "engine/storage/engine_heap.h"
#include "engine/storage/index_file.h"
#include "engine/storage/key_encoding.h"
#include "engine/storage/records_bitmap.h"
#include "engine/support/btree_checker.h"
#include "support/temp_dir.h"

namespace norvik {
namespace {

using test::CheckBTree;
using test::EngineErrorOf;
using test::TByteOrderCursor;
using test::TTreeEntry;
using Key = std::vector<std::uint8_t>;

// An index file with one index in slot 0 and a cursor on it.
class TreeFile {
 public:
  TreeFile(std::uint16_t KeyLength, bool Unique, bool Descending, std::uint8_t Compression)
      : cursor(0, Descending) {
    file.FileName = dir.file("TREE.IDX");
    file.CreateFile();
    TIndexDef def;
    def.KeyLength = KeyLength;
    def.Unique = Unique;
    def.Descending = Descending;
    def.Compression = Compression;
    def.IndexFieldCount = 1;
    def.FieldNumbers[0] = 1;
    file.SetIndexDescriptor(0, def);
  }

  void Reopen() {
    file.FlushPages(false);
    file.WriteHeader(false, false);
    file.Close();
    file.Open();
  }

  // Pages ever allocated: the tree's and the free list's together.
  int AllocatedPages() const {
    return (file.NextPagePosition() - kIndexHeaderSize) / kIndexPageSize;
  }

  TBTree Tree() { return TBTree(file, cursor); }

  test::TempDir dir;
  TIndexFile file;
  TByteOrderCursor cursor;
};

Key IntegerKey(std::int32_t Value, std::int32_t Suffix) {
  Key key(9, 0);
  key[0] = 1;
  EncodeIntegerKey(Value, &key[1]);
  EncodeIntegerKey(Suffix, &key[5]);
  return key;
}

// The entry count of a page as the file holds it.
std::int32_t GetEntryCountOnDisk(TIndexFile& File, std::int32_t Position) {
  std::uint8_t count[2] = {};
  File.ReadAt(Position + 1, count, 2);
  return GetLittleEndian<std::uint16_t>(count);
}

// --- Capacities and the split point ---

TEST(BTreePageTest, CapacitiesFollowKeyLength) {
  struct Row {
    std::uint16_t KeyLength;
    std::uint8_t Type;
    std::uint8_t Compression;
    int Capacity;
  };
  const Row rows[] = {
      {9, kLeafPage, kCompressNone, 272},     {9, kInnerPage, kCompressNone, 214},
      {5, kRootLeafPage, kCompressNone, 371}, {5, kRootInnerPage, kCompressDupBytes, 272},
      {9, kLeafPage, kCompressFull, 0},       {528, kLeafPage, kCompressNone, 7},
  };
  TIndexFile file;
  for (const Row& row : rows) {
    TPage page(&file);
    page.Setup(0, row.KeyLength, false, true, row.Compression);
    page.PageType = row.Type;
    EXPECT_EQ(page.Capacity(), row.Capacity) << row.KeyLength << " type " << +row.Type;
  }
}

TEST(BTreeTest, FullLeafSplitsIntoHalvesUnderANewRoot) {
  TreeFile t(9, false, false, kCompressNone);
  TBTree tree = t.Tree();
  for (int i = 1; i <= 272; ++i) tree.InsertKey(IntegerKey(i, i).data(), i);
  EXPECT_EQ(t.AllocatedPages(), 1);
  tree.InsertKey(IntegerKey(273, 273).data(), 273);

  TPage* root = nullptr;
  ASSERT_TRUE(t.file.GetPage(t.cursor, t.file.RootPage(0), root));
  EXPECT_EQ(root->PageType, kRootInnerPage);
  ASSERT_EQ(root->EntryCount, 2);
  EXPECT_EQ(root->SubtreeCountAt(1), 137);
  EXPECT_EQ(root->SubtreeCountAt(2), 136);
  EXPECT_EQ(Key(root->KeyAt(2), root->KeyAt(2) + 9), IntegerKey(138, 138));
  t.file.ReleasePage(root);
  EXPECT_EQ(CheckBTree(t.file, t.cursor).Fault, "");
}

TEST(BTreeTest, CompressedLeafSplitMovesTheCutUntilBothHalvesFit) {
  // 20 keys that pack to 8 bytes and 20 that pack to 206: split by count, the
  // half with the long keys would not fit.
  for (const bool longFirst : {false, true}) {
    SCOPED_TRACE(longFirst ? "long keys first" : "long keys last");
    TreeFile t(200, true, false, kCompressTrailBytes);
    TBTree tree = t.Tree();
    for (int i = 0; i < 20; ++i) {
      Key small(200, 0);
      small[0] = 'B';
      small[1] = static_cast<std::uint8_t>(i + 1);
      tree.InsertKey(small.data(), i + 1);
    }
    for (int i = 0; i < 20; ++i) {
      Key big(200, 0xFF);
      big[0] = longFirst ? 'A' : 'C';
      big[1] = static_cast<std::uint8_t>(i + 1);
      tree.InsertKey(big.data(), 100 + i);
    }
    const auto report = CheckBTree(t.file, t.cursor);
    ASSERT_EQ(report.Fault, "");
    EXPECT_EQ(report.Entries.size(), 40u);
    TPage* root = nullptr;
    ASSERT_TRUE(t.file.GetPage(t.cursor, t.file.RootPage(0), root));
    ASSERT_EQ(root->EntryCount, 2);
    EXPECT_EQ(root->SubtreeCountAt(1), longFirst ? 19 : 21);
    EXPECT_EQ(root->SubtreeCountAt(2), longFirst ? 21 : 19);
    t.file.ReleasePage(root);
  }
}

// --- Page operations ---

TEST(BTreePageTest, OrdinalSeeksAndScansWithinALeaf) {
  TreeFile t(9, false, false, kCompressNone);
  TBTree tree = t.Tree();
  for (int i = 1; i <= 10; ++i) tree.InsertKey(IntegerKey(i * 10, i).data(), 100 + i);
  TPage* leaf = nullptr;
  ASSERT_TRUE(t.file.GetPage(t.cursor, t.file.RootPage(0), leaf));
  const Key k35 = IntegerKey(35, 0), k40 = IntegerKey(40, 4), k200 = IntegerKey(200, 0);

  std::int32_t ordinal = 0;
  EXPECT_FALSE(leaf->SeekFirstAtOrAbove(t.cursor, k35.data(), ordinal));
  EXPECT_EQ(leaf->ScanPosition, 4);
  EXPECT_EQ(ordinal, 3);
  ordinal = 0;
  EXPECT_FALSE(leaf->SeekLastAtOrBelow(t.cursor, k35.data(), ordinal));
  EXPECT_EQ(leaf->ScanPosition, 3);
  ordinal = 0;
  EXPECT_TRUE(leaf->SeekFirstAtOrAbove(t.cursor, k40.data(), ordinal));
  ordinal = 0;
  leaf->SeekFirstAtOrAbove(t.cursor, k200.data(), ordinal);  // all below: stays on the last
  EXPECT_EQ(leaf->ScanPosition, 10);

  ordinal = 0;
  EXPECT_TRUE(leaf->ScanToKey(t.cursor, k40.data(), k200.data(), false, ordinal));
  EXPECT_EQ(leaf->ScanPosition, 4);
  EXPECT_EQ(ordinal, leaf->CountBefore(4));
  ordinal = 0;
  EXPECT_FALSE(leaf->ScanToKey(t.cursor, k35.data(), k200.data(), false, ordinal));
  EXPECT_EQ(leaf->ScanPosition, 3);
  EXPECT_EQ(ordinal, 2);

  leaf->KeyPosition = 2;
  EXPECT_EQ(leaf->ConsecutiveRun(5, true), 5);
  EXPECT_EQ(leaf->ConsecutiveRun(5, false), 2);
  EXPECT_EQ(leaf->CountBefore(1), 0);
  EXPECT_EQ(leaf->TotalCount(), 10);

  TRecordsBitmap bitmap;
  bitmap.SetSize(200);
  bitmap.ClearAll();
  bitmap.SetBit(107);
  leaf->ScanPosition = 2;
  ordinal = 2;
  EXPECT_TRUE(leaf->SkipToMarked(bitmap, true, ordinal));
  EXPECT_EQ(leaf->ScanValue(), 107);
  EXPECT_EQ(ordinal, 7);
  leaf->ScanPosition = 8;
  EXPECT_FALSE(leaf->SkipToMarked(bitmap, true, ordinal));  // nothing marked after it

  bitmap.ClearAll();
  leaf->ScanPosition = 3;
  EXPECT_FALSE(leaf->MarkRange(t.cursor, bitmap, k40.data()));
  EXPECT_EQ(bitmap.CountSet(), 2);
  EXPECT_TRUE(bitmap.GetBit(103) && bitmap.GetBit(104));
  EXPECT_TRUE(leaf->MarkRange(t.cursor, bitmap, k200.data()));
  t.file.ReleasePage(leaf);
}

// Stored bytes of a leaf holding the given keys (record numbers 1, 2, ...).
std::vector<std::uint8_t> StoredLeaf(std::uint8_t Compression, bool Unique,
                                     const std::vector<Key>& Keys) {
  TIndexFile file;
  TByteOrderCursor cursor;
  TPage page(&file);
  page.Setup(0, static_cast<std::uint16_t>(Keys.front().size()), false, Unique, Compression);
  page.PageType = kRootLeafPage;
  page.KeyPosition = 0;
  for (std::size_t i = 0; i < Keys.size(); ++i) {
    page.InsertEntry(cursor, Keys[i].data(), 1, static_cast<std::int32_t>(i + 1));
  }
  std::vector<std::uint8_t> image(kIndexPageSize);
  page.Store(image.data());
  return image;
}

TEST(BTreePageTest, LeafCompressionStoresLeadAndTrailCounts) {
  // Two 310-byte unique keys sharing 300 leading bytes, both ending in zeros.
  Key a(310, 'A'), b(310, 'A');
  std::fill(a.begin() + 305, a.end(), 0);
  b[300] = 'B';
  std::fill(b.begin() + 303, b.end(), 0);
  const std::uint8_t* p = nullptr;

  auto full = StoredLeaf(kCompressFull, true, {a, b});
  p = full.data() + kPageHeaderSize;
  EXPECT_EQ(p[0], 0);  // the first entry stores no lead
  EXPECT_EQ(p[1], 5);
  p += 2 + 305 + 4;
  EXPECT_EQ(p[0], 255);  // 300 shared bytes, capped
  EXPECT_EQ(p[1], 7);
  EXPECT_EQ(GetLittleEndian<std::uint16_t>(full.data() + 11), (2 + 305 + 4) + (2 + 310 - 255 - 7 + 4));

  auto dup = StoredLeaf(kCompressDupBytes, true, {a, b});
  p = dup.data() + kPageHeaderSize;
  EXPECT_EQ(GetLittleEndian<std::uint16_t>(p), 0);
  p += 2 + 310 + 4;
  EXPECT_EQ(GetLittleEndian<std::uint16_t>(p), 300);

  // Non-unique: the zero run is counted before the 4-byte tail, which stays.
  Key c(12, 0);
  c[0] = 1;
  c[1] = 'X';
  EncodeIntegerKey(7, &c[8]);
  auto trail = StoredLeaf(kCompressTrailBytes, false, {c});
  p = trail.data() + kPageHeaderSize;
  EXPECT_EQ(GetLittleEndian<std::uint16_t>(p), 6);
  EXPECT_EQ(Key(p + 2, p + 4), Key(c.begin(), c.begin() + 2));
  EXPECT_EQ(Key(p + 4, p + 8), Key(c.begin() + 8, c.end()));
  EXPECT_EQ(GetLittleEndian<std::int32_t>(p + 8), 1);
}

TEST(BTreePageTest, CorruptPagesAreRefused) {
  TreeFile t(9, false, false, kCompressNone);
  t.Tree().InsertKey(IntegerKey(1, 1).data(), 1);
  const std::int32_t root = t.file.RootPage(0);
  t.Reopen();
  // An entry count far beyond what the payload holds.
  std::uint8_t count[2] = {0xFF, 0x7F};
  t.file.WriteAt(root + 1, count, 2);
  TPage* page = nullptr;
  EXPECT_EQ(EngineErrorOf([&] { t.file.GetPage(t.cursor, root, page); }), 8965);
  EXPECT_EQ(page, nullptr);
  EXPECT_EQ(t.file.CachedPageCount(0), 0);
  EXPECT_EQ(EngineErrorOf([&] { t.file.GetPage(t.cursor, 0, page); }), 8965);
  EXPECT_EQ(EngineErrorOf([&] { t.file.GetPage(t.cursor, root + 4096 * 5, page); }), 8965);
}

TEST(BTreePageTest, EntryCountTimesAHugeKeyLengthIsRefused) {
  // A damaged descriptor may give any key length: the entries' size must not
  // wrap around and pass for a page that fits.
  struct Row {
    std::uint8_t PageType;
    std::uint16_t EntryCount;
  };
  const Row rows[] = {{kRootLeafPage, 60000}, {kLeafPage, 65535}, {kInnerPage, 60000}};
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "type " << int{row.PageType} << " count " << row.EntryCount);
    TreeFile t(9, true, false, kCompressNone);
    t.Tree().InsertKey(IntegerKey(1, 1).data(), 1);
    const std::int32_t root = t.file.RootPage(0);
    t.Reopen();
    TIndexDef def = t.file.GetIndexDef(0);
    def.KeyLength = 40000;
    t.file.SetIndexDescriptor(0, def);
    std::uint8_t header[3] = {row.PageType};
    PutLittleEndian<std::uint16_t>(header + 1, row.EntryCount);
    t.file.WriteAt(root, header, 3);
    TPage* page = nullptr;
    EXPECT_EQ(EngineErrorOf([&] { t.file.GetPage(t.cursor, root, page); }), 8965);
    EXPECT_EQ(page, nullptr);
  }
}

TEST(BTreeTest, AnUnknownCompressionLosesNoCachedPage) {
  // A damaged compression byte is refused on every page read; the cache
  // entry taken for the read must go back to the pool, not be lost.
  for (const std::uint8_t compression : {kCompressNone, std::uint8_t{4}, std::uint8_t{255}}) {
    SCOPED_TRACE(int{compression});
    const auto before = GetEngineHeapCounters();
    {
      TreeFile t(9, false, false, kCompressNone);
      for (int i = 1; i <= 2000; ++i) t.Tree().InsertKey(IntegerKey(i, i).data(), i);
      const std::int32_t root = t.file.RootPage(0);
      t.Reopen();
      TIndexDef def = t.file.GetIndexDef(0);
      def.Compression = compression;
      t.file.SetIndexDescriptor(0, def);
      t.file.SetRootPage(0, root);
      for (int i = 0; i < 40; ++i) {
        TPage* page = nullptr;
        const int code = EngineErrorOf([&] {
          t.file.GetPage(t.cursor, root + 4096 * (i % 8), page);
          t.file.ReleasePage(page);
        });
        EXPECT_EQ(code, compression > kCompressFull ? 8965 : 0);
      }
    }
    EXPECT_EQ(GetEngineHeapCounters().LiveBlocks, before.LiveBlocks);
  }
}

TEST(BTreeTest, DamagedSubtreeCountsDoNotOverflowTheirSums) {
  // Counts near the 32-bit limits add up past it: the arithmetic must stay
  // defined (it wraps), whatever the answers from such a tree are.
  for (const std::int32_t count : {INT32_MAX, INT32_MIN, INT32_MAX - 1, -1}) {
    SCOPED_TRACE(count);
    TreeFile t(9, false, false, kCompressNone);
    for (int i = 1; i <= 2000; ++i) t.Tree().InsertKey(IntegerKey(i, i).data(), i);
    const std::int32_t root = t.file.RootPage(0);
    t.Reopen();
    const std::int32_t entries = GetEntryCountOnDisk(t.file, root);
    std::uint8_t bytes[4];
    PutLittleEndian<std::int32_t>(bytes, count);
    for (std::int32_t i = 0; i < entries; ++i) {
      t.file.WriteAt(root + kPageHeaderSize + i * (9 + 8) + 9 + 4, bytes, 4);
    }
    TBTree tree = t.Tree();
    const Key probe = IntegerKey(1500, 1500);
    std::int32_t record = 0;
    // Each descent either answers or refuses the damaged page; nothing else.
    const std::function<void()> descents[] = {
        [&] { tree.CountBelow(probe.data()); },
        [&] { tree.CountNotAbove(probe.data()); },
        [&] { tree.OrdinalOf(probe.data(), 1500); },
        [&] { tree.EntryAt(1999, record); },
        [&] { tree.EntryAt(INT32_MAX, record); },
        [&] { tree.InsertKey(IntegerKey(5000, 5000).data(), 5000); },
        [&] { tree.DeleteKey(probe.data(), 1500); },
        [&] { tree.TotalCount(); },
    };
    for (const auto& descent : descents) {
      const int code = EngineErrorOf(descent);
      EXPECT_TRUE(code == 0 || code == 8965) << code;
    }
  }
}

TEST(BTreeTest, DamagedInnerPagesAreRefusedByEveryDescent) {
  // A stored inner page without entries, or one whose child is the page itself,
  // must end a descent with 8965 instead of reading past its entries or
  // descending for ever.
  struct Damage {
    const char* Name;
    void (*Apply)(TIndexFile& File, std::int32_t Root);
  };
  const Damage damages[] = {
      {"no entries",
       [](TIndexFile& File, std::int32_t Root) {
         const std::uint8_t zero[2] = {0, 0};
         File.WriteAt(Root + 1, zero, 2);
       }},
      {"child is the page itself",
       [](TIndexFile& File, std::int32_t Root) {
         std::uint8_t self[4];
         PutLittleEndian<std::int32_t>(self, Root);
         const std::int32_t entrySize = 9 + 8;
         const std::int32_t count = GetEntryCountOnDisk(File, Root);
         for (std::int32_t i = 0; i < count; ++i) {
           File.WriteAt(Root + kPageHeaderSize + i * entrySize + 9, self, 4);
         }
       }},
  };
  struct Operation {
    const char* Name;
    void (*Run)(TBTree& Tree);
  };
  const Key probe = IntegerKey(1000, 1000);
  static const Key* probeKey = nullptr;
  static std::int32_t damagedRoot = 0;
  probeKey = &probe;
  const Operation operations[] = {
      {"KeyExists", [](TBTree& Tree) { Tree.KeyExists(probeKey->data()); }},
      {"InsertKey", [](TBTree& Tree) { Tree.InsertKey(probeKey->data(), 5000); }},
      {"DeleteKey", [](TBTree& Tree) { Tree.DeleteKey(probeKey->data(), 1000); }},
      {"CountBelow", [](TBTree& Tree) { Tree.CountBelow(probeKey->data()); }},
      {"CountNotAbove", [](TBTree& Tree) { Tree.CountNotAbove(probeKey->data()); }},
      {"EntryAt",
       [](TBTree& Tree) {
         std::int32_t record = 0;
         Tree.EntryAt(1, record);
       }},
      {"FreeIndexPages", [](TBTree& Tree) { Tree.FreeIndexPages(damagedRoot); }},
  };
  for (const Damage& damage : damages) {
    for (const Operation& operation : operations) {
      SCOPED_TRACE(std::string(damage.Name) + " / " + operation.Name);
      TreeFile t(9, false, false, kCompressNone);
      for (int i = 1; i <= 2000; ++i) t.Tree().InsertKey(IntegerKey(i, i).data(), i);
      const std::int32_t root = t.file.RootPage(0);
      damagedRoot = root;
      t.Reopen();
      damage.Apply(t.file, root);
      TBTree tree = t.Tree();
      EXPECT_EQ(EngineErrorOf([&] { operation.Run(tree); }), 8965);
    }
  }
}

TEST(BTreeTest, ReadsStopWhenTheCursorFindsChangesByOthers) {
  struct Watching : TByteOrderCursor {
    bool CheckForChanges() override { return changed; }
    bool changed = false;
  };
  TreeFile t(9, false, false, kCompressNone);
  for (int i = 1; i <= 2000; ++i) t.Tree().InsertKey(IntegerKey(i, i).data(), i);
  t.Reopen();
  Watching cursor;
  TPage* page = nullptr;
  bool changed = false;
  ASSERT_TRUE(t.file.GetRootPage(cursor, true, changed, page));
  t.file.ReleasePage(page);
  cursor.changed = true;
  // The cached root is served; a page that must be read is not.
  ASSERT_TRUE(t.file.GetRootPage(cursor, true, changed, page));
  const std::int32_t child = page->ValueAt(2);
  t.file.ReleasePage(page);
  EXPECT_FALSE(t.file.GetPage(cursor, child, page));
  EXPECT_EQ(page, nullptr);
  TBTree tree(t.file, cursor);
  EXPECT_EQ(tree.CountBelow(IntegerKey(1000, 1000).data()), 0);
  EXPECT_TRUE(tree.Changed());
  cursor.changed = false;
  EXPECT_EQ(tree.CountBelow(IntegerKey(1000, 1000).data()), 999);
  EXPECT_FALSE(tree.Changed());
}

TEST(BTreeTest, NoPageBeyondTheFileSizeLimit) {
  TreeFile t(9, false, false, kCompressNone);
  t.Reopen();
  // A file whose next page would start past 2,000,000,000.
  std::uint8_t next[4];
  PutLittleEndian<std::int32_t>(next, 4096 * 488282);
  t.file.WriteAt(9, next, 4);
  t.file.Close();
  t.file.Open();
  EXPECT_EQ(EngineErrorOf([&] { t.Tree().InsertKey(IntegerKey(1, 1).data(), 1); }), 9479);
}

// Sets the file's next page position, as a file that has grown that far holds it.
void SetNextPagePosition(TreeFile& T, std::int32_t Position) {
  T.Reopen();
  std::uint8_t next[4];
  PutLittleEndian<std::int32_t>(next, Position);
  T.file.WriteAt(9, next, 4);
  T.file.Close();
  T.file.Open();
}

TEST(BTreeTest, AnInsertRefusedAtTheFileSizeLimitLeavesTheTreeAsItWas) {
  // The last page the file may take starts at 488281 x 4096. A split that
  // finds no page must refuse the insert before anything changes: no key left
  // over a page's capacity, no subtree count raised.
  struct Case {
    int PagesLeft;
    std::uint8_t Compression;
  };
  const Case cases[] = {{1, kCompressNone}, {2, kCompressNone}, {4, kCompressNone},
                        {4, kCompressFull}, {9, kCompressDupBytes}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.PagesLeft << " pages, compression " << +c.Compression);
    TreeFile t(9, false, false, c.Compression);
    SetNextPagePosition(t, 4096 * (488282 - c.PagesLeft));
    TBTree tree = t.Tree();
    // Fills the tree with ascending keys from First on until the file is full;
    // answers how many went in.
    const auto fill = [&](std::int32_t First) {
      std::int32_t i = First;
      int code = 0;
      for (; i < First + 100000; ++i) {
        code = EngineErrorOf([&] { tree.InsertKey(IntegerKey(i, i).data(), i); });
        if (code != 0) break;
      }
      EXPECT_EQ(code, 9479);
      const auto report = CheckBTree(t.file, t.cursor);
      EXPECT_EQ(report.Fault, "");
      EXPECT_EQ(report.Entries.size(), static_cast<std::size_t>(i - First));
      EXPECT_EQ(tree.TotalCount(), i - First);
      for (std::int32_t k = First; k < i; ++k) {
        if (!tree.EntryExists(IntegerKey(k, k).data(), k)) {
          ADD_FAILURE() << "key " << k << " lost";
          break;
        }
      }
      EXPECT_FALSE(tree.KeyExists(IntegerKey(i, i).data()));
      return i - First;
    };
    const int filled = fill(1);
    if (c.PagesLeft >= 3) {
      // A leaf with room below the full one still takes keys.
      const Key low = IntegerKey(-1, 0);
      EXPECT_EQ(EngineErrorOf([&] { tree.InsertKey(low.data(), 100001); }), 0);
      tree.DeleteKey(low.data(), 100001);
    }
    // Emptied, the pages wait on the free list; the same keys fit again.
    for (std::int32_t k = 1; k <= filled; ++k) tree.DeleteKey(IntegerKey(k, k).data(), k);
    EXPECT_EQ(t.file.RootPage(0), 0);
    EXPECT_EQ(fill(1), filled);
  }
}

TEST(BTreeTest, ALoadRefusedAtTheFileSizeLimitLeavesTheIndexEmpty) {
  // 2000 keys need 9 leaves and a root; the file has room for 5 pages.
  TreeFile t(9, false, false, kCompressNone);
  SetNextPagePosition(t, 4096 * (488282 - 5));
  const std::size_t stride = 13;
  std::vector<std::uint8_t> bytes(2000 * stride);
  std::vector<std::uint32_t> order(2000);
  for (std::int32_t i = 0; i < 2000; ++i) {
    const Key key = IntegerKey(i, i + 1);
    std::memcpy(&bytes[static_cast<std::size_t>(i) * stride], key.data(), 9);
    std::memcpy(&bytes[static_cast<std::size_t>(i) * stride + 9], &i, 4);
    order[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(i);
  }
  EXPECT_EQ(EngineErrorOf([&] { t.Tree().LoadSorted({bytes.data(), stride, order}); }), 9479);
  EXPECT_EQ(t.file.RootPage(0), 0);
  // The pages taken went to the free list, where the next inserts find them.
  const auto report = CheckBTree(t.file, t.cursor);
  EXPECT_EQ(report.Fault, "");
  EXPECT_EQ(report.FreePages, 5);
  TBTree tree = t.Tree();
  for (std::int32_t i = 0; i < 500; ++i) tree.InsertKey(IntegerKey(i, i + 1).data(), i);
  EXPECT_EQ(CheckBTree(t.file, t.cursor).Entries.size(), 500u);
}

TEST(BTreeTest, ARaiseWhileKeepingSeparatorsLeavesNoPagePinned) {
  // A new first key climbs from the leaf into the parents. A parent that does
  // not point back at its child ends the climb with 8965; every page pinned
  // on the way must be released.
  TreeFile t(200, true, false, kCompressNone);
  TBTree tree = t.Tree();
  const auto wide = [](std::int32_t Value) {
    Key key(200, 0);
    key[0] = 1;
    EncodeIntegerKey(Value, &key[1]);
    return key;
  };
  for (int i = 1; i <= 600; ++i) tree.InsertKey(wide(i).data(), i);
  ASSERT_EQ(CheckBTree(t.file, t.cursor).Depth, 3);
  const auto pin = [&](std::int32_t Position) {
    TPage* page = nullptr;
    EXPECT_TRUE(t.file.GetPage(t.cursor, Position, page));
    return TPagePin(t.file, page);
  };
  const TPagePin root = pin(t.file.RootPage(0));
  const TPagePin inner = pin(root->ValueAt(1));
  const TPagePin leaf = pin(inner->ValueAt(1));
  leaf->Parent = inner->PagePosition;
  leaf->KeyPosition = 0;
  inner->Parent = root->PagePosition;
  inner->KeyPosition = 1;
  root->KeyPosition = 2;  // the entry of another child
  EXPECT_EQ(EngineErrorOf([&] { leaf->InsertEntry(t.cursor, wide(0).data(), 1, 9999); }), 8965);
  for (const TPagePin* page : {&root, &inner, &leaf}) {
    EXPECT_EQ((*page)->PinCount, 1) << "page " << (*page)->PagePosition;
  }
}

// --- Tree upkeep ---

TEST(BTreeTest, EmptiedIndexFreesItsPagesAndReusesThem) {
  TreeFile t(9, false, false, kCompressNone);
  TBTree tree = t.Tree();
  const Key k = IntegerKey(5, 1);
  tree.InsertKey(k.data(), 1);
  const std::int32_t first = t.file.RootPage(0);
  tree.DeleteKey(k.data(), 1);
  EXPECT_EQ(t.file.RootPage(0), 0);
  EXPECT_EQ(t.file.FreePageHead(0), first);
  t.Reopen();
  TPage* page = nullptr;
  ASSERT_TRUE(t.file.GetPage(t.cursor, first, page));
  EXPECT_EQ(page->EntryCount, 0);  // stored without entries
  t.file.ReleasePage(page);
  tree.InsertKey(k.data(), 1);
  EXPECT_EQ(t.file.RootPage(0), first);
  EXPECT_EQ(t.file.FreePageHead(0), 0);
  EXPECT_EQ(t.AllocatedPages(), 1);
  EXPECT_TRUE(tree.KeyExists(k.data()));
}

TEST(BTreeTest, DeletesTheEntryOfTheGivenRecordAmongEqualKeys) {
  // Repeated auto-increment values give equal keys; each belongs to its record.
  TreeFile t(9, false, false, kCompressNone);
  TBTree tree = t.Tree();
  const Key same = IntegerKey(7, 3);
  for (int record = 1; record <= 600; ++record) {
    tree.InsertKey(record % 2 ? same.data() : IntegerKey(record, record).data(), record);
  }
  EXPECT_EQ(EngineErrorOf([&] { tree.DeleteKey(same.data(), 2); }), 8965);
  EXPECT_TRUE(tree.EntryExists(same.data(), 451));
  tree.DeleteKey(same.data(), 451);
  EXPECT_FALSE(tree.EntryExists(same.data(), 451));
  EXPECT_TRUE(tree.EntryExists(same.data(), 449));
  EXPECT_TRUE(tree.EntryExists(same.data(), 453));
  const auto report = CheckBTree(t.file, t.cursor);
  ASSERT_EQ(report.Fault, "");
  std::vector<std::int32_t> equal;
  for (const TTreeEntry& e : report.Entries) {
    if (e.Key == same) equal.push_back(e.RecordNo);
  }
  ASSERT_EQ(equal.size(), 299u);
  EXPECT_TRUE(std::is_sorted(equal.begin(), equal.end()));  // insertion order kept
  EXPECT_EQ(std::count(equal.begin(), equal.end(), 451), 0);
}

TEST(BTreeTest, EncryptedTablesStoreScrambledPages) {
  struct Scrambled : TTableFileOwner {
    bool Encrypted() const override { return true; }
  } owner;
  test::TempDir dir;
  TByteOrderCursor cursor;
  TIndexFile file(&owner);
  file.FileName = dir.file("S.IDX");
  file.CreateFile();
  TIndexDef def;
  def.KeyLength = 9;
  file.SetIndexDescriptor(0, def);
  TBTree tree(file, cursor);
  for (int i = 1; i <= 500; ++i) tree.InsertKey(IntegerKey(i, i).data(), i);
  file.FlushPages(false);
  file.WriteHeader(false, false);
  std::uint8_t version = 0;
  file.ReadAt(8, &version, 1);
  EXPECT_NE(version, kIndexFileVersion);
  file.Close();
  file.Open();
  EXPECT_EQ(file.FileVersion(), kIndexFileVersion);
  const auto report = CheckBTree(file, cursor);
  EXPECT_EQ(report.Fault, "");
  EXPECT_EQ(report.Entries.size(), 500u);
}

// --- The checker ---

TEST(BTreeCheckerTest, EachCheckFindsItsDamage) {
  // A two-level tree of 15 leaves with some pages freed; each damage is done
  // to the cached pages (or, where the cache would not hold it, to the file)
  // and must be named by the checker.
  struct Damage {
    const char* Name;
    const char* Fault;  // part of the fault text
    std::function<void(TreeFile&, TPage& Root, TPage& Leaf)> Apply;
  };
  const auto pageAt = [](TreeFile& T, std::int32_t Position) {
    TPage* page = nullptr;
    EXPECT_TRUE(T.file.GetPage(T.cursor, Position, page));
    return TPagePin(T.file, page);
  };
  const Damage damages[] = {
      {"keys out of order", "out of order",
       [](TreeFile&, TPage&, TPage& Leaf) {
         const Key fifth(Leaf.KeyAt(5), Leaf.KeyAt(5) + 9);
         Leaf.KeyPosition = 5;
         Leaf.SetKeyAtKeyPosition(Leaf.KeyAt(6));
         Leaf.KeyPosition = 6;
         Leaf.SetKeyAtKeyPosition(fifth.data());
         Leaf.KeyPosition = 5;
         Leaf.SetKeyAtKeyPosition(IntegerKey(999999, 0).data());
       }},
      {"subtree count", "its parent says",
       [](TreeFile&, TPage& Root, TPage&) { Root.SetSubtreeCountAt(2, Root.SubtreeCountAt(2) + 1); }},
      {"separator", "differs from its first key",
       [](TreeFile&, TPage& Root, TPage& Leaf) {
         Root.KeyPosition = 2;
         Root.SetKeyAtKeyPosition(Leaf.KeyAt(2));
       }},
      {"level chain", "is linked to", [](TreeFile&, TPage&, TPage& Leaf) { Leaf.Next = 0; }},
      {"page type", "has type", [](TreeFile&, TPage&, TPage& Leaf) { Leaf.PageType = kRootLeafPage; }},
      {"free page in the tree", "marked free", [](TreeFile&, TPage&, TPage& Leaf) { Leaf.Free = true; }},
      {"minimum fill", "holds 10 of 272", [](TreeFile&, TPage&, TPage& Leaf) { Leaf.EntryCount = 10; }},
      {"free list into the tree", "is in use",
       [](TreeFile& T, TPage&, TPage& Leaf) { T.file.SetFreePageHead(0, Leaf.PagePosition); }},
      {"free list cycle", "cycle",
       [&](TreeFile& T, TPage&, TPage&) {
         const TPagePin free = pageAt(T, T.file.FreePageHead(0));
         free->Next = free->PagePosition;
       }},
      {"free page with entries", "holds entries",
       [&](TreeFile& T, TPage&, TPage&) { pageAt(T, T.file.FreePageHead(0))->EntryCount = 3; }},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.Name);
    TreeFile t(9, false, false, kCompressNone);
    TBTree tree = t.Tree();
    for (int i = 1; i <= 2400; ++i) tree.InsertKey(IntegerKey(i, i).data(), i);
    for (int i = 1900; i <= 2400; ++i) tree.DeleteKey(IntegerKey(i, i).data(), i);
    const auto before = CheckBTree(t.file, t.cursor);
    ASSERT_EQ(before.Fault, "");
    ASSERT_EQ(before.Depth, 2);
    ASSERT_GT(before.FreePages, 1);
    {
      const TPagePin root = pageAt(t, t.file.RootPage(0));
      const TPagePin leaf = pageAt(t, root->ValueAt(3));
      damage.Apply(t, *root, *leaf);
    }
    const std::string fault = CheckBTree(t.file, t.cursor).Fault;
    EXPECT_NE(fault.find(damage.Fault), std::string::npos) << fault;
  }
}

TEST(BTreeCheckerTest, PagesOverTheirCapacityAreFound) {
  // The file holds them (they even pack: the capacity keeps two bytes per
  // entry spare), so only the fill check tells.
  TreeFile t(9, false, false, kCompressNone);
  for (int i = 1; i <= 272; ++i) t.Tree().InsertKey(IntegerKey(i, i).data(), i);
  const std::int32_t root = t.file.RootPage(0);
  t.Reopen();
  std::uint8_t entry[13];
  const Key key = IntegerKey(273, 273);
  std::memcpy(entry, key.data(), 9);
  PutLittleEndian<std::int32_t>(entry + 9, 273);
  t.file.WriteAt(root + kPageHeaderSize + 272 * 13, entry, 13);
  std::uint8_t count[2];
  PutLittleEndian<std::uint16_t>(count, 273);
  t.file.WriteAt(root + 1, count, 2);
  EXPECT_EQ(CheckBTree(t.file, t.cursor).Fault,
            "page " + std::to_string(root) + " holds 273 entries, more than its capacity 272");

  TreeFile packed(9, true, false, kCompressFull);
  for (int i = 1; i <= 100; ++i) packed.Tree().InsertKey(IntegerKey(i, i).data(), i);
  TPage* leaf = nullptr;
  ASSERT_TRUE(packed.file.GetPage(packed.cursor, packed.file.RootPage(0), leaf));
  leaf->UsedBytes = kPagePayloadSize + 1;
  packed.file.ReleasePage(leaf);
  EXPECT_NE(CheckBTree(packed.file, packed.cursor).Fault.find("packs to 4084 bytes"),
            std::string::npos);
}

// --- The model-based test ---

struct Variant {
  const char* Name;
  std::uint8_t Compression;
  bool Unique;
  bool Descending;
};

// Orders keys as the index does; equal keys keep their records in insertion
// order.
struct KeyOrder {
  bool Descending;
  bool operator()(const Key& A, const Key& B) const {
    return CompareBytes(A.data(), B.data(), A.size(), Descending) < 0;
  }
};
using Model = std::map<Key, std::list<std::int32_t>, KeyOrder>;

class BTreeModelTest : public ::testing::TestWithParam<Variant> {
 protected:
  static constexpr std::uint16_t kKeyLength = 200;

  BTreeModelTest()
      : t(kKeyLength, GetParam().Unique, GetParam().Descending, GetParam().Compression),
        model(KeyOrder{GetParam().Descending}),
        random(20261213u + GetParam().Compression * 7u + (GetParam().Unique ? 1 : 0)) {}

  // A key of one field: a few letters from a small alphabet, then filler
  // bytes that follow from the letters, then zeros; for a non-unique index
  // the auto-increment suffix. Equal letters give equal field parts.
  Key NewKey() {
    Key key(kKeyLength, 0);
    const std::size_t fieldBytes = GetParam().Unique ? kKeyLength : kKeyLength - 4;
    if (random() % 50 != 0) {  // else a null value
      key[0] = 1;
      const std::size_t letters = 1 + random() % (GetParam().Unique ? 24 : 5);
      std::uint32_t hash = 2166136261u;
      for (std::size_t i = 1; i <= letters; ++i) {
        key[i] = static_cast<std::uint8_t>('A' + random() % 4);
        hash = (hash ^ key[i]) * 16777619u;
      }
      const std::size_t end = 40 + hash % 60;
      for (std::size_t i = letters + 1; i < end; ++i) {
        hash = hash * 1103515245u + 12345u;
        key[i] = static_cast<std::uint8_t>((hash >> 16) | 1);
      }
    }
    if (!GetParam().Unique) {
      // Now and then a repeated auto-increment value gives an equal key.
      if (!model.empty() && random() % 20 == 0) return RandomEntry().Key;
      EncodeIntegerKey(++autoInc, &key[fieldBytes]);
    }
    return key;
  }

  TTreeEntry RandomEntry() {
    auto it = model.begin();
    std::advance(it, static_cast<long>(random() % model.size()));
    auto records = it->second.begin();
    std::advance(records, static_cast<long>(random() % it->second.size()));
    return {it->first, *records};
  }

  void Insert() {
    const Key key = NewKey();
    if (GetParam().Unique && model.count(key)) return;
    const std::int32_t record = ++recordNo;
    tree().InsertKey(key.data(), record);
    model[key].push_back(record);
    ++size;
  }

  void Delete() {
    if (model.empty()) return;
    Delete(RandomEntry());
  }

  void Delete(const TTreeEntry& Entry) {
    tree().DeleteKey(Entry.Key.data(), Entry.RecordNo);
    auto it = model.find(Entry.Key);
    it->second.remove(Entry.RecordNo);
    if (it->second.empty()) model.erase(it);
    --size;
  }

  std::vector<TTreeEntry> Flat() const {
    std::vector<TTreeEntry> flat;
    for (const auto& [key, records] : model) {
      for (std::int32_t record : records) flat.push_back({key, record});
    }
    return flat;
  }

  // The invariants, the in-order entries against the model, and ordinal
  // seeks and counts at random places.
  void Verify(const char* Phase) {
    SCOPED_TRACE(Phase);
    const auto report = CheckBTree(t.file, t.cursor);
    ASSERT_EQ(report.Fault, "");
    const std::vector<TTreeEntry> flat = Flat();
    ASSERT_EQ(report.Entries.size(), flat.size());
    ASSERT_TRUE(report.Entries == flat);
    EXPECT_EQ(report.TreePages + report.FreePages, t.AllocatedPages());
    TBTree reader = tree();
    EXPECT_EQ(reader.TotalCount(), size);
    if (flat.empty()) return;
    Key key(kKeyLength);
    for (int i = 0; i < 60; ++i) {
      const std::size_t k = random() % flat.size();
      std::int32_t record = 0;
      ASSERT_TRUE(reader.EntryAt(static_cast<std::int32_t>(k + 1), record, key.data()));
      EXPECT_EQ(record, flat[k].RecordNo);
      EXPECT_EQ(key, flat[k].Key);
      EXPECT_EQ(reader.OrdinalOf(flat[k].Key.data(), record), static_cast<std::int32_t>(k + 1));
      const Key probe = Probe(flat[k].Key);
      const auto keyBelow = [&](const TTreeEntry& E, const Key& P) { return order(E.Key, P); };
      const auto keyAbove = [&](const Key& P, const TTreeEntry& E) { return order(P, E.Key); };
      EXPECT_EQ(reader.CountBelow(probe.data()),
                std::lower_bound(flat.begin(), flat.end(), probe, keyBelow) - flat.begin());
      EXPECT_EQ(reader.CountNotAbove(probe.data()),
                std::upper_bound(flat.begin(), flat.end(), probe, keyAbove) - flat.begin());
    }
    std::int32_t record = 0;
    EXPECT_FALSE(reader.EntryAt(size + 1, record));
    EXPECT_FALSE(reader.EntryAt(0, record));
  }

  // Half of the time an existing key, else one with a letter changed.
  Key Probe(const Key& Existing) {
    Key probe = Existing;
    if (random() % 2) probe[1 + random() % 3] ^= 0x01;
    return probe;
  }

  TBTree tree() { return TBTree(t.file, t.cursor); }

  TreeFile t;
  Model model;
  KeyOrder order{GetParam().Descending};
  std::mt19937 random;
  std::int32_t autoInc = 0;
  std::int32_t recordNo = 0;
  std::int32_t size = 0;
};

TEST_P(BTreeModelTest, MatchesAMapThroughInsertsDeletesAndReopening) {
  for (int i = 0; i < 3000; ++i) Insert();
  Verify("after inserting");
  for (int round = 0; round < 4; ++round) {
    for (int i = 0; i < 1000; ++i) random() % 2 ? Insert() : Delete();
    Verify("after mixed changes");
  }
  t.Reopen();
  Verify("after reopening");
  // A run of neighbouring entries empties whole leaves.
  const std::vector<TTreeEntry> flat = Flat();
  for (std::size_t i = flat.size() / 4; i < flat.size() * 3 / 4; ++i) Delete(flat[i]);
  Verify("after deleting a run");
  while (size > 40) Delete();
  Verify("after deleting most");

  // Emptied, every page is on the free list; new keys take freed pages.
  while (size > 0) Delete();
  Verify("after deleting all");
  EXPECT_EQ(t.file.RootPage(0), 0);
  const int allocated = t.AllocatedPages();
  for (int i = 0; i < 400; ++i) Insert();
  Verify("after refilling");
  EXPECT_EQ(t.AllocatedPages(), allocated);
  t.Reopen();
  Verify("after the last reopening");
}

// A tree loaded bottom-up holds the entries as inserts would, takes the
// pages of the index's free list first, and stays sound through the inserts
// and deletes that follow.
TEST_P(BTreeModelTest, BottomUpLoadMatchesAMapAndTakesLaterChanges) {
  // Pages of an emptied tree wait on the free list.
  for (int i = 0; i < 300; ++i) Insert();
  while (size > 0) Delete();
  const int freed = t.AllocatedPages();
  ASSERT_GT(freed, 3);

  for (int i = 0; i < 3000; ++i) {
    const Key key = NewKey();
    if (GetParam().Unique && model.count(key)) continue;
    model[key].push_back(++recordNo);
    ++size;
  }
  // The entries lie in the buffer in a shuffled order; Order puts them right.
  const std::vector<TTreeEntry> flat = Flat();
  const std::size_t stride = kKeyLength + 4;
  std::vector<std::uint32_t> place(flat.size());
  for (std::size_t i = 0; i < place.size(); ++i) place[i] = static_cast<std::uint32_t>(i);
  std::shuffle(place.begin(), place.end(), random);
  std::vector<std::uint8_t> bytes(flat.size() * stride);
  for (std::size_t i = 0; i < flat.size(); ++i) {
    std::uint8_t* entry = bytes.data() + place[i] * stride;
    std::memcpy(entry, flat[i].Key.data(), kKeyLength);
    std::memcpy(entry + kKeyLength, &flat[i].RecordNo, 4);
  }
  tree().LoadSorted({bytes.data(), stride, place});
  Verify("after loading");
  const auto report = CheckBTree(t.file, t.cursor);
  EXPECT_GE(report.Depth, 3);
  EXPECT_EQ(report.FreePages, 0);
  EXPECT_GT(t.AllocatedPages(), freed);

  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 1000; ++i) random() % 2 ? Insert() : Delete();
    Verify("after mixed changes");
  }
  t.Reopen();
  Verify("after reopening");
  // Only an empty index is loaded.
  EXPECT_EQ(EngineErrorOf([&] { tree().LoadSorted({bytes.data(), stride, place}); }), 8965);
}

const Variant kVariants[] = {
    {"PlainUnique", kCompressNone, true, false},
    {"PlainNonUnique", kCompressNone, false, false},
    {"PlainDescending", kCompressNone, false, true},
    {"DupBytesUnique", kCompressDupBytes, true, false},
    {"DupBytesNonUnique", kCompressDupBytes, false, false},
    {"DupBytesDescending", kCompressDupBytes, false, true},
    {"TrailBytesUnique", kCompressTrailBytes, true, false},
    {"TrailBytesNonUnique", kCompressTrailBytes, false, false},
    {"TrailBytesDescending", kCompressTrailBytes, false, true},
    {"FullUnique", kCompressFull, true, false},
    {"FullNonUnique", kCompressFull, false, false},
    {"FullDescending", kCompressFull, false, true},
};

INSTANTIATE_TEST_SUITE_P(LeafModes, BTreeModelTest, ::testing::ValuesIn(kVariants),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace norvik
