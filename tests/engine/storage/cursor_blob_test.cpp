// BLOBs through the cursor: open buffers, reads and writes, posting them
// back to the BLOB file, the codes of bad handles and damaged chains, and
// record copies with private BLOBs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/storage/cursor_table_fixture.h"
#include "engine/storage/data_cursor.h"
#include "engine/storage/data_cursor_fixture.h"
#include "engine/storage/data_table.h"
#include "engine/storage/engine_error_codes.h"
#include "engine/storage/engine_error_probe.h"
#include "engine/storage/field_types.h"
#include "platform/core/code_page.h"

namespace norvik {
namespace {

using test::EngineErrorOf;
using TBytes = std::vector<std::uint8_t>;

// Table field numbers (also the places in the cursor's list).
constexpr int kIdField = 1;
constexpr int kNameField = 2;
constexpr int kNoteField = 3;  // memo
constexpr int kDataField = 4;  // binary

// FieldNo is numbered from 1 by place in this list, so the order of the fields must match the
// constants above: DATA, the fourth entry, gets 4, which is kDataField.
std::vector<TFieldDescriptor> BlobTableFields() {
  std::vector<TFieldDescriptor> fields = {
      test::Field("ID", kFieldInteger, 0, kSubTypeAutoInc), test::Field("NAME", kFieldString, 10),
      test::Field("NOTE", kFieldBlob, 0, 22), test::Field("DATA", kFieldBlob, 0, 23)};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    fields[i].FieldNo = static_cast<std::int16_t>(i + 1);
  }
  return fields;
}

// The same Size and Seed give the same bytes, as the output of mt19937 is fixed by the standard,
// so a test can call it again for the expected content and need not keep a copy. Each byte may
// have any value, zero included, so the content has to travel with its length and not as a
// terminated string.
std::string TextPattern(std::size_t Size, std::uint32_t Seed) {
  std::mt19937 random(Seed);
  std::string bytes(Size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

// A BLOB goes through these helpers in a circle: SetBlob fills an open buffer of the cursor and
// leaves its handle in the record bytes, Post writes buffer and record to the table, Stored
// fetches a fresh copy of the record, and ReadAll opens the BLOB from that copy. The block counts
// are read from the BLOB file itself, not asked of the cursor.
class CursorBlobTest : public test::CursorTest {
 protected:
  // Table "B" without indexes: records in record order.
  TDataCursor& OpenBlobTable(std::int32_t BlockSize = 512) {
    // Kept for StoredFreeBlocks and StoredBlocks, which divide the file into blocks themselves;
    // with another size than the table's their counts would be wrong.
    blockSize = BlockSize;
    NewCursor("B", true)
        .CreateTable(0, 0, 1, 0, false, "", "", BlockSize, BlobTableFields(), {}, true, false);
    return OpenCursor();
  }
  // Each call gives a further cursor on the same table, with open BLOB buffers of its own; handles
  // of one cursor mean nothing to another.
  TDataCursor& OpenCursor() {
    TDataCursor& cursor = NewCursor("B");
    cursor.Open();
    return cursor;
  }

  // With every byte zero the BLOB fields hold no reference, so opening one starts from an empty
  // BLOB.
  static TBytes Blank(TDataCursor& Cursor) {
    return TBytes(static_cast<std::size_t>(Cursor.GetRecordSize()), 0);
  }
  // The result points into Record and does not own it. Opening a BLOB replaces the reference in
  // these bytes by a handle, so Record has to stay alive, and after Record is assigned anew the
  // field must be made again.
  static TBlobField Note(TBytes& Record, int FieldNo = kNoteField) {
    return {.FieldNo = FieldNo, .Record = Record.data(), .Numbering = TFieldNumbering::Table};
  }

  // The whole BLOB becomes Content (opened for change when not open yet).
  static void SetBlob(TDataCursor& Cursor, TBlobField Field, const std::string& Content) {
    // A failed ASSERT leaves only this helper, not the test that called it; the test then goes on
    // with a BLOB that was not set.
    ASSERT_EQ(Cursor.OpenBlob(Field, TBlobOwner::Engine, TBlobMode::Change), 0);
    // A write alone keeps what lies behind it: 600 bytes written over a BLOB of 3000 would leave
    // its size at 3000. Cutting to zero first makes Content the whole BLOB.
    ASSERT_EQ(Cursor.TruncateBlob(Field, 0), 0);
    ASSERT_EQ(Cursor.WriteBlob(Field, static_cast<std::uint32_t>(Content.size()),
                               reinterpret_cast<const std::uint8_t*>(Content.data()), 0),
              0);
  }

  // The BLOB's content, opened and freed again; the code of a failed open
  // goes to Code.
  static std::string ReadAll(TDataCursor& Cursor, TBlobField Field, std::uint16_t* Code = nullptr) {
    // For a field that is already open this gives the existing buffer and makes the engine its
    // owner, so the free at the end closes it for the caller as well.
    const std::uint16_t open = Cursor.OpenBlob(Field, TBlobOwner::Engine, TBlobMode::Read);
    if (Code != nullptr) *Code = open;
    // A failed open returns the same empty string as an empty BLOB. Only Code tells them apart, so
    // a caller that passes none gets a test failure here.
    if (open != 0) {
      EXPECT_NE(Code, nullptr) << "open gave " << open;
      return {};
    }
    std::uint32_t size = 0;
    EXPECT_EQ(Cursor.GetBlobSize(Field, size), 0);
    std::string content(size, '\0');
    std::uint32_t count = 0;
    EXPECT_EQ(Cursor.ReadBlob(Field, count, size, reinterpret_cast<std::uint8_t*>(content.data()), 0),
              0);
    EXPECT_EQ(count, size);
    // The owner has to be the one of the open above: a free by the dataset would leave an
    // engine-owned buffer open.
    EXPECT_EQ(Cursor.FreeBlob(Field, TBlobOwner::Engine), 0);
    return content;
  }

  // Posts Record as record editing does after an insert (Slot 0) or an
  // update of Slot: BLOBs stamped and committed, references restored,
  // engine-owned buffers freed, then the record written under the table's
  // write lock. Record takes the stored prefix; returns the slot.
  static std::int32_t Post(TDataCursor& Cursor, TBytes& Record, std::int32_t Slot = 0) {
    TDataTable& table = *Cursor.Table();
    // Held until the function returns, so the BLOB blocks, the record that refers to them and the
    // flushed headers change under one lock.
    const TTableWriteLock lock(table);
    // Stamps come before the commit, which refuses changed BLOBs of a second record that was not
    // stamped along with this one.
    Cursor.StampChangedBlobs(Record.data(), TFieldNumbering::Table);
    const bool written = Cursor.CommitChangedBlobs();
    // While a BLOB is open its field holds a handle that means something only to this cursor. The
    // reference has to be back in Record before the bytes are copied to the stored record below,
    // or the handle would end up in the table.
    Cursor.RestoreBlobFields(Record.data(), TFieldNumbering::Table);
    // Buffers opened for the dataset stay open over the post; tests that use them free them on
    // their own afterwards.
    Cursor.FreeBlobBuffers(TBlobRelease::EngineOwned);
    TRecord* stored = nullptr;
    const bool insert = Slot == 0;
    if (insert) {
      EXPECT_TRUE(table.DataFile().NewRecord(&Cursor, stored));
      stored->Clear(true);
    } else {
      EXPECT_TRUE(table.DataFile().GetRecord(&Cursor, Slot, stored));
    }
    // The prefix is left out, as it belongs to the stored record: the Record of an insert has
    // nothing valid there yet, and an update must not overwrite it with an older image.
    std::memcpy(stored->Data() + kRecordPrefixSize, Record.data() + kRecordPrefixSize,
                Record.size() - kRecordPrefixSize);
    stored->MarkDirty();
    // An insert learns its slot only here; for an update the value stays the same. It is read
    // before the record is released.
    Slot = stored->RecordNo();
    if (insert) {
      test::DeletedSlotKey(Cursor, stored->Data(), Slot, true);
      Cursor.IncrementRecordCount();
    }
    // Gives the caller's buffer the prefix of the stored record. This has to come before
    // ReleaseRecord, after which the pointer may no longer be used.
    std::memcpy(Record.data(), stored->Data(), kRecordPrefixSize);
    table.DataFile().ReleaseRecord(stored);
    table.MarkHeadersChanged({.Data = true, .Index = insert, .Blob = written});
    // Several tests read the BLOB file directly, so the change has to be in the file, and not only
    // in the table's buffers, when Post returns.
    table.FlushBuffers({.Trim = true});
    return Slot;
  }

  // The record as the data file holds it.
  static TBytes Stored(TDataCursor& Cursor, std::int32_t Slot) {
    // The bytes are copied before the record is released, so the result is an image of this
    // moment: it does not follow later posts, and a test has to call Stored again to see them.
    TRecord* record = nullptr;
    EXPECT_TRUE(Cursor.Table()->DataFile().GetRecord(&Cursor, Slot, record));
    TBytes bytes(record->Data(), record->Data() + Cursor.GetRecordSize());
    Cursor.Table()->DataFile().ReleaseRecord(record);
    return bytes;
  }

  // A record with the given memo, inserted; returns its slot.
  std::int32_t InsertNote(TDataCursor& Cursor, const std::string& Content) {
    // The other fields stay blank. Empty Content is allowed and inserts a record whose memo has no
    // bytes.
    TBytes record = Blank(Cursor);
    SetBlob(Cursor, Note(record), Content);
    return Post(Cursor, record);
  }

  std::string BlobPath() const { return dir.file("B.BLB"); }
  std::int64_t BlobFileLength() const {
    return static_cast<std::int64_t>(std::filesystem::file_size(BlobPath()));
  }

  // Blocks on the free list of the stored BLOB file.
  std::int32_t StoredFreeBlocks() const {
    // Works on the file's bytes alone, so it checks the free list independently of the engine code
    // that maintains it. Only flushed changes show.
    const std::string bytes = test::FileBytes(BlobPath());
    auto le32 = [&](std::size_t At) {
      std::uint32_t value = 0;
      // Copied and not read through a pointer, since the positions need not be aligned; the first
      // one is byte 9.
      std::memcpy(&value, bytes.data() + At, sizeof value);
      return static_cast<std::int32_t>(value);
    };
    std::int32_t count = 0;
    // References are byte positions in the file. The header holds the first free block at byte 9,
    // each free block the next one at its byte 4, and 0 ends the list, as no block can start where
    // the header is.
    for (std::int32_t at = le32(9); at != 0; at = le32(static_cast<std::size_t>(at) + 4)) {
      // A list that runs in a circle or points outside the file ends here with -1. No count a test
      // expects is negative, so damage shows as a failure and not as an endless loop or a read
      // past the bytes.
      if (++count > 100000 || static_cast<std::size_t>(at) + blockSize > bytes.size()) return -1;
    }
    return count;
  }
  // Counts all blocks behind the header, free ones included, so live blocks plus StoredFreeBlocks
  // has to give this number.
  std::int32_t StoredBlocks() const {
    return static_cast<std::int32_t>((BlobFileLength() - kBlobHeaderSize) / blockSize);
  }

  std::int32_t blockSize = 512;
};

// --- Content and posting ---

TEST_F(CursorBlobTest, InsertUpdateLongerAndShorterAndDeleteReuseTheBlocks) {
  TDataCursor& cursor = OpenBlobTable();
  const std::string first = TextPattern(1500, 1);  // 494 data bytes a block: 4 blocks
  const std::int32_t slot = InsertNote(cursor, first);
  TBytes record = Stored(cursor, slot);
  EXPECT_EQ(ReadAll(cursor, Note(record)), first);
  // Three blocks hold 1482 bytes, so the last 18 of the 1500 need a fourth.
  EXPECT_EQ(StoredBlocks(), 4);
  const std::int32_t stamp = cursor.GetBlobStamp(kNoteField, record.data(), true);
  EXPECT_NE(stamp, 0);

  // Longer: the chain keeps its first block and grows.
  std::int32_t reference = 0;
  // The reference is the four bytes after the first byte of the field.
  std::memcpy(&reference, record.data() + cursor.GetTableFieldDesc(kNoteField).FieldOffset + 1, 4);
  const std::string longer = TextPattern(3000, 2);
  SetBlob(cursor, Note(record), longer);
  // 3000 bytes need seven blocks, as six hold 2964. The four old ones are used again and three are
  // appended, so nothing is left on the free list.
  Post(cursor, record, slot);
  record = Stored(cursor, slot);
  std::int32_t after = 0;
  std::memcpy(&after, record.data() + cursor.GetTableFieldDesc(kNoteField).FieldOffset + 1, 4);
  EXPECT_EQ(after, reference);
  // The reference stays the same over a rewrite, so the new stamp is what tells an older image of
  // the record from the current one.
  EXPECT_NE(cursor.GetBlobStamp(kNoteField, record.data(), true), stamp);
  EXPECT_EQ(ReadAll(cursor, Note(record)), longer);
  EXPECT_EQ(StoredBlocks(), cursor.BlobBlocksFor(3000));
  EXPECT_EQ(StoredFreeBlocks(), 0);

  // Shorter: the rest of the chain goes to the free list.
  const std::string shorter = TextPattern(600, 3);
  SetBlob(cursor, Note(record), shorter);
  Post(cursor, record, slot);
  record = Stored(cursor, slot);
  EXPECT_EQ(ReadAll(cursor, Note(record)), shorter);
  // 600 bytes fill one block and 106 bytes of a second, so five of the seven blocks become free.
  EXPECT_EQ(StoredFreeBlocks(), cursor.BlobBlocksFor(3000) - 2);

  // Deleting the record's BLOBs frees every block; a new BLOB takes them again.
  cursor.ReleaseBlobsOfRecord(record.data());
  Post(cursor, record, slot);
  EXPECT_EQ(StoredFreeBlocks(), StoredBlocks());
  const std::int64_t length = BlobFileLength();
  // The new BLOB needs seven blocks and exactly seven are free, so the file must not grow and the
  // free list has to end up empty.
  InsertNote(cursor, TextPattern(3000, 4));
  EXPECT_EQ(BlobFileLength(), length);
  EXPECT_EQ(StoredFreeBlocks(), 0);
}

// The 2000 bytes take five blocks, as four hold 1976. Cutting to zero and posting has to return
// all five, the first one too, and clear the reference in the stored record.
TEST_F(CursorBlobTest, TruncatedToZeroAndPostedFreesEveryBlockAndReadsAsNull) {
  TDataCursor& cursor = OpenBlobTable();
  const std::int32_t slot = InsertNote(cursor, TextPattern(2000, 5));
  TBytes record = Stored(cursor, slot);
  bool isNull = true;
  cursor.GetTableField(kNoteField, record.data(), isNull, nullptr);
  EXPECT_FALSE(isNull);

  // Opened for the dataset, so Post leaves the buffer open and the test frees it itself before it
  // looks at the stored record.
  ASSERT_EQ(cursor.OpenBlob(Note(record), TBlobOwner::Dataset, TBlobMode::Change), 0);
  ASSERT_EQ(cursor.TruncateBlob(Note(record), 0), 0);
  // An empty open BLOB already reads as null.
  cursor.GetTableField(kNoteField, record.data(), isNull, nullptr);
  EXPECT_TRUE(isNull);
  Post(cursor, record, slot);
  cursor.FreeBlobBuffers(TBlobRelease::All);

  EXPECT_EQ(StoredFreeBlocks(), cursor.BlobBlocksFor(2000));
  EXPECT_EQ(StoredFreeBlocks(), StoredBlocks());
  record = Stored(cursor, slot);
  // Starts at a value the field cannot give, so the 0 checked below must have been written by
  // GetTableField, which fills the target for a null BLOB too.
  std::int32_t reference = -1;
  cursor.GetTableField(kNoteField, record.data(), isNull,
                       reinterpret_cast<std::uint8_t*>(&reference));
  EXPECT_TRUE(isNull);
  EXPECT_EQ(reference, 0);
  EXPECT_EQ(ReadAll(cursor, Note(record)), "");
}

// One open buffer serves first for reads around its end, then for a write that is compared with
// the file before and after the post.
TEST_F(CursorBlobTest, PartialWritesAndReadsPastTheEnd) {
  TDataCursor& cursor = OpenBlobTable();
  const std::string hundred = TextPattern(100, 6);
  const std::int32_t slot = InsertNote(cursor, hundred);
  TBytes record = Stored(cursor, slot);
  const TBlobField note = Note(record);
  ASSERT_EQ(cursor.OpenBlob(note, TBlobOwner::Dataset, TBlobMode::Change), 0);

  struct TCase {
    std::uint32_t Length, Offset, Count;
    std::uint16_t Code;
  };
  // The BLOB has 100 bytes. Ten from 95 give the five that exist and the code for a BLOB ended
  // early, while ten from 90 fit exactly. Reading nothing at 100 is no error, but one byte there
  // is. The offset of 4000000000 does not fit a signed 32-bit number, so it would fail if the
  // check were made in one.
  const TCase cases[] = {{10, 95, 5, kBlobEndedEarly}, {2, 99, 1, kBlobEndedEarly},
                         {10, 90, 10, 0},              {0, 100, 0, 0},
                         {1, 100, 0, kBlobEndedEarly}, {4, 4000000000u, 0, kBlobEndedEarly}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Length) + " at " + std::to_string(c.Offset));
    std::uint8_t target[16] = {};
    // Preset to a count no case expects, so that ReadBlob has to set it even when it reads
    // nothing.
    std::uint32_t count = 99;
    EXPECT_EQ(cursor.ReadBlob(note, count, c.Length, target, c.Offset), c.Code);
    EXPECT_EQ(count, c.Count);
    EXPECT_EQ(std::memcmp(target, hundred.data() + std::min<std::uint32_t>(c.Offset, 100), count),
              0);
  }

  // Ten bytes over the start keep the size; the change reaches the file at the post.
  const std::string ten = "0123456789";
  ASSERT_EQ(cursor.WriteBlob(note, 10, reinterpret_cast<const std::uint8_t*>(ten.data()), 0), 0);
  std::uint32_t size = 0;
  ASSERT_EQ(cursor.GetBlobSize(note, size), 0);
  EXPECT_EQ(size, 100u);
  // This second image holds the stored reference and not the handle in record, so ReadAll opens a
  // buffer of its own from the file and finds the old content while the changed buffer is still
  // open.
  TBytes before = Stored(cursor, slot);
  EXPECT_EQ(ReadAll(cursor, Note(before)), hundred);
  Post(cursor, record, slot);
  cursor.FreeBlobBuffers(TBlobRelease::All);
  TBytes after = Stored(cursor, slot);
  EXPECT_EQ(ReadAll(cursor, Note(after)), ten + hundred.substr(10));
}

// Each cycle makes one random change to an open BLOB and the same change to a string in model,
// posts it and compares what the file gives back. The seed is fixed, so every run goes through the
// same cycles and the number printed on a failure can be reproduced.
TEST_F(CursorBlobTest, RewritesOfVaryingSizesKeepTheFileBoundedAndMatchAModel) {
  TDataCursor& cursor = OpenBlobTable();
  constexpr int kRecords = 3;
  // No change makes a BLOB longer than this, which bounds the file: 4000 bytes need nine blocks,
  // as eight hold 3952, so three records never need more than 27.
  constexpr std::uint32_t kLargest = 4000;
  std::mt19937 random(20261214);
  std::vector<std::string> model(kRecords);
  std::vector<std::int32_t> slots;
  for (int r = 0; r < kRecords; ++r) slots.push_back(InsertNote(cursor, ""));
  std::int64_t longest = 0;

  for (int cycle = 0; cycle < 1000; ++cycle) {
    const int r = static_cast<int>(random() % kRecords);
    std::string& content = model[static_cast<std::size_t>(r)];
    TBytes record = Stored(cursor, slots[static_cast<std::size_t>(r)]);
    const TBlobField note = Note(record);
    ASSERT_EQ(cursor.OpenBlob(note, TBlobOwner::Engine, TBlobMode::Change), 0);
    switch (random() % 4) {
      case 0: {  // whole rewrite
        content = TextPattern(random() % (kLargest + 1), static_cast<std::uint32_t>(cycle));
        ASSERT_EQ(cursor.TruncateBlob(note, 0), 0);
        ASSERT_EQ(cursor.WriteBlob(note, static_cast<std::uint32_t>(content.size()),
                                   reinterpret_cast<const std::uint8_t*>(content.data()), 0),
                  0);
        break;
      }
      case 1: {  // a piece somewhere, growing the BLOB when it runs past the end
        // Offset and piece are at most 1999 each, so the end is at most 3998 and stays below
        // kLargest.
        const std::uint32_t offset = random() % (kLargest / 2);
        const std::string piece = TextPattern(random() % (kLargest / 2), static_cast<std::uint32_t>(cycle));
        // A gap before the piece reads as zeros: 50 bytes at 500 in a BLOB of 100 give 550 bytes
        // with 400 zeros between. An empty piece behind the end stretches the model up to the
        // offset, and WriteBlob is held to the same.
        if (offset + piece.size() > content.size()) content.resize(offset + piece.size(), '\0');
        content.replace(offset, piece.size(), piece);
        ASSERT_EQ(cursor.WriteBlob(note, static_cast<std::uint32_t>(piece.size()),
                                   reinterpret_cast<const std::uint8_t*>(piece.data()), offset),
                  0);
        break;
      }
      case 2: {  // cut or stretched
        const std::uint32_t size = random() % (kLargest + 1);
        // Stretching adds zero bytes, which TruncateBlob has to do as well when size is beyond the
        // present end.
        content.resize(size, '\0');
        ASSERT_EQ(cursor.TruncateBlob(note, size), 0);
        break;
      }
      // A BLOB opened for change but not changed still goes through the post, which must keep its
      // content.
      default:  // opened and left as it was
        break;
    }
    Post(cursor, record, slots[static_cast<std::size_t>(r)]);
    longest = std::max<std::int64_t>(longest, static_cast<std::int64_t>(content.size()));

    TBytes stored = Stored(cursor, slots[static_cast<std::size_t>(r)]);
    ASSERT_EQ(ReadAll(cursor, Note(stored)), content) << "cycle " << cycle;
    // Only the blocks the live BLOBs may need at once are ever appended.
    ASSERT_LE(StoredBlocks(), kRecords * cursor.BlobBlocksFor(kLargest)) << "cycle " << cycle;
  }
  // Every block is either in a live chain or on the free list.
  std::int32_t live = 0;
  for (int r = 0; r < kRecords; ++r) {
    live += cursor.BlobBlocksFor(static_cast<std::int64_t>(model[static_cast<std::size_t>(r)].size()));
    TBytes stored = Stored(cursor, slots[static_cast<std::size_t>(r)]);
    EXPECT_EQ(ReadAll(cursor, Note(stored)), model[static_cast<std::size_t>(r)]);
  }
  // A smaller sum would mean blocks lost to both, a larger one a block that is in a chain and on
  // the free list at once.
  EXPECT_EQ(live + StoredFreeBlocks(), StoredBlocks());
  EXPECT_GT(longest, 0);
}

// Memo text is bytes in the installation's code page: every accepted code
// page's text comes back byte for byte, also when a block ends inside a
// character.
TEST_F(CursorBlobTest, MemoTextOfEveryCodePageRoundTripsAcrossBlockBoundaries) {
  struct TCase {
    CodePageId CodePage;
    const char* Utf8;
  };
  const TCase cases[] = {
      {kCodePageWindows1252, "Caf\u00e9 cr\u00e8me br\u00fbl\u00e9e \u20ac 12, na\u00efve \u00c6sir"},
      {kCodePageBig5, "\u7e41\u9ad4\u4e2d\u6587\u6e2c\u8a66\uff0c\u6703\u8a08\u5e33\u76ee"},
      {kCodePageGbk, "\u7b80\u4f53\u4e2d\u6587\u6d4b\u8bd5\uff0c\u4f1a\u8ba1\u8d26\u76ee"},
      {kCodePageShiftJis, "\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8\u3001\u4f1a\u8a08"},
      {kCodePageKorean, "\ud55c\uad6d\uc5b4 \ud14d\uc2a4\ud2b8, \ud68c\uacc4 \uc7a5\ubd80"},
      {kCodePageUtf8, "Gr\u00fc\u00dfe \u65e5\u672c \ud55c\uad6d \u20ac \U0001F600 \u0394"},
  };
  // Small blocks make these short texts run over several block boundaries.
  TDataCursor& writer = OpenBlobTable(64);  // 46 data bytes a block
  const std::int32_t dataSize = writer.GetBlobDataSize();
  ASSERT_EQ(dataSize, 46);
  // Filled in the order of cases; the reading loop below pairs the two by index.
  std::vector<std::pair<std::int32_t, std::string>> written;
  for (const TCase& c : cases) {
    SCOPED_TRACE(CodePageName(c.CodePage));
    const std::string encoded = Utf8ToCodePage(c.Utf8, c.CodePage);
    // The first character of more than one byte starts on the last byte of
    // the first block, so the block boundary falls inside it.
    std::size_t first = 0;
    while (first < encoded.size() && CharLength(encoded, first, c.CodePage) == 1) ++first;
    std::string text;
    if (first < encoded.size()) {
      // Keeps the count of padding bytes below from going under zero. In UTF-8 the text has two
      // single bytes before its first longer character, so 43 times 'a' put that character at byte
      // 45, the last of the first block.
      ASSERT_LT(first, static_cast<std::size_t>(dataSize));
      text.assign(static_cast<std::size_t>(dataSize) - 1 - first, 'a');
      text += encoded;
      ASSERT_GT(CharLength(text, static_cast<std::size_t>(dataSize) - 1, c.CodePage), 1u);
    } else {
      // For Windows-1252, where each character is one byte, no boundary can split one and no
      // padding is needed.
      text = encoded;
    }
    // Further copies carry the text over more boundaries, and the text ends with a whole copy,
    // which the check after reading decodes.
    for (int i = 0; i < 4; ++i) text += encoded;
    TBytes record = Blank(writer);
    ASSERT_EQ(writer.OpenBlob(Note(record), TBlobOwner::Dataset, TBlobMode::Change), 0);
    // Written in pieces of seven bytes, so pieces also split characters.
    for (std::size_t at = 0; at < text.size(); at += 7) {
      // Seven does not divide 46, so some pieces also run across a block boundary.
      const std::size_t length = std::min<std::size_t>(7, text.size() - at);
      ASSERT_EQ(writer.WriteBlob(Note(record), static_cast<std::uint32_t>(length),
                                 reinterpret_cast<const std::uint8_t*>(text.data() + at),
                                 static_cast<std::uint32_t>(at)),
                0);
    }
    written.emplace_back(Post(writer, record), text);
    writer.FreeBlobBuffers(TBlobRelease::All);
  }
  writer.Close(false);

  // A new cursor after the writer was closed has none of the writer's open buffers, so the text
  // has to come from what was posted.
  TDataCursor& reader = OpenCursor();
  for (std::size_t i = 0; i < written.size(); ++i) {
    const TCase& c = cases[i];
    SCOPED_TRACE(CodePageName(c.CodePage));
    TBytes record = Stored(reader, written[i].first);
    ASSERT_EQ(reader.OpenBlob(Note(record), TBlobOwner::Dataset, TBlobMode::Read), 0);
    std::string back;
    // Reads of five bytes cut the text at other places than the writes of seven and the blocks of
    // 46.
    std::uint8_t piece[5];
    std::uint32_t count = 0;
    for (std::uint32_t at = 0;; at += count) {
      const std::uint16_t code = reader.ReadBlob(Note(record), count, 5, piece, at);
      // Appended before the code is looked at, because the last short piece arrives together with
      // the code for the early end. If the length is a multiple of five, that code comes with a
      // count of zero.
      back.append(reinterpret_cast<const char*>(piece), count);
      if (code != 0) {
        EXPECT_EQ(code, kBlobEndedEarly);
        break;
      }
    }
    EXPECT_EQ(back, written[i].second);
    // Only the last copy of the text is decoded. It starts on a character boundary and leaves out
    // the padding.
    EXPECT_EQ(CodePageToUtf8(back.substr(back.size() - Utf8ToCodePage(c.Utf8, c.CodePage).size()),
                             c.CodePage),
              c.Utf8);
    EXPECT_EQ(reader.FreeBlob(Note(record), TBlobOwner::Dataset), 0);
  }
}

// --- Open buffers and handles ---

TEST_F(CursorBlobTest, OpeningTheSameFieldTwiceGivesOneBufferAndOwnershipDecidesTheFree) {
  TDataCursor& cursor = OpenBlobTable();
  const std::int32_t slot = InsertNote(cursor, "twice");
  TBytes record = Stored(cursor, slot);
  const TBlobField note = Note(record);
  const std::int32_t offset = cursor.GetTableFieldDesc(kNoteField).FieldOffset;
  std::int32_t reference = 0;
  std::memcpy(&reference, record.data() + offset + 1, 4);

  ASSERT_EQ(cursor.OpenBlob(note, TBlobOwner::Dataset, TBlobMode::Read), 0);
  std::int32_t handle = 0;
  std::memcpy(&handle, record.data() + offset + 1, 4);
  // Handles are negative and stored references are not, which is how an open field can be told
  // from one that holds its reference.
  EXPECT_LT(handle, 0);
  // A second open of the same record bytes finds the handle there and returns the same buffer, now
  // owned by the engine and open for change.
  ASSERT_EQ(cursor.OpenBlob(note, TBlobOwner::Engine, TBlobMode::Change), 0);
  std::int32_t again = 0;
  std::memcpy(&again, record.data() + offset + 1, 4);
  EXPECT_EQ(again, handle);

  // The engine took it over: the dataset's free leaves it open.
  EXPECT_EQ(cursor.FreeBlob(note, TBlobOwner::Dataset), 0);
  std::uint32_t size = 0;
  EXPECT_EQ(cursor.GetBlobSize(note, size), 0);
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(cursor.FreeBlob(note, TBlobOwner::Engine), 0);
  std::memcpy(&again, record.data() + offset + 1, 4);
  EXPECT_EQ(again, reference);
  // After the real free the field holds its reference again, and a reference is no handle, so the
  // call is refused.
  EXPECT_EQ(cursor.GetBlobSize(note, size), kInvalidBlobHandle);

  // 64 buffers may be open at once, each open of one of them is still one.
  std::vector<TBytes> copies(64, Stored(cursor, slot));
  // Every copy carries the stored reference in bytes of its own, so each open takes a new buffer,
  // although all are of the same BLOB.
  for (TBytes& copy : copies) {
    ASSERT_EQ(cursor.OpenBlob(Note(copy), TBlobOwner::Dataset, TBlobMode::Read), 0);
  }
  // All places are taken now, so these opens succeed only because they find their existing
  // buffers.
  for (TBytes& copy : copies) {
    ASSERT_EQ(cursor.OpenBlob(Note(copy), TBlobOwner::Dataset, TBlobMode::Read), 0);
  }
  TBytes last = Stored(cursor, slot);
  EXPECT_EQ(cursor.OpenBlob(Note(last), TBlobOwner::Dataset, TBlobMode::Read), kTooManyBlobsOpen);
  // One freed place is enough for the open refused just before.
  EXPECT_EQ(cursor.FreeBlob(Note(copies[10]), TBlobOwner::Dataset), 0);
  EXPECT_EQ(cursor.OpenBlob(Note(last), TBlobOwner::Dataset, TBlobMode::Read), 0);
  cursor.FreeBlobBuffers(TBlobRelease::All);
  EXPECT_EQ(cursor.GetBlobSize(Note(last), size), kInvalidBlobHandle);
}

TEST_F(CursorBlobTest, FieldsThatAreNoBlobsOrHoldNoOpenHandleGiveTheirCodes) {
  TDataCursor& cursor = OpenBlobTable();
  TDataCursor& other = OpenCursor();
  const std::int32_t slot = InsertNote(cursor, "handles");
  const TBytes stored = Stored(cursor, slot);

  // A handle that was freed stays dead even when later opens take the place.
  TBytes open = stored;
  ASSERT_EQ(cursor.OpenBlob(Note(open), TBlobOwner::Dataset, TBlobMode::Read), 0);
  // Copied while the BLOB is open, so it keeps the first handle after the free and the second open
  // below.
  TBytes stale = open;
  ASSERT_EQ(cursor.FreeBlob(Note(open), TBlobOwner::Dataset), 0);
  ASSERT_EQ(cursor.OpenBlob(Note(open), TBlobOwner::Dataset, TBlobMode::Read), 0);
  // Another cursor's handle, and a handle copied into the other BLOB field.
  TBytes foreign = stored;
  ASSERT_EQ(other.OpenBlob(Note(foreign), TBlobOwner::Dataset, TBlobMode::Read), 0);
  TBytes moved = open;
  const std::int32_t noteOffset = cursor.GetTableFieldDesc(kNoteField).FieldOffset;
  const std::int32_t dataOffset = cursor.GetTableFieldDesc(kDataField).FieldOffset;
  // Copies the whole field, the byte before the handle and the four after it included, so that the
  // handle belongs to this cursor and is open but stands in the wrong field.
  std::memcpy(moved.data() + dataOffset, moved.data() + noteOffset, 9);
  TBytes plain = stored;

  struct TCase {
    const char* Name;
    TBlobField Field;
    // OpenCode is what OpenBlob gives and OtherCode what the remaining calls give. An OpenCode of
    // 0 marks a field that can be opened.
    std::uint16_t OpenCode, OtherCode;
  };
  const TCase cases[] = {
      {"string field", Note(plain, kNameField), kInvalidBlobField, kInvalidBlobField},
      {"auto-increment field", Note(plain, kIdField), kInvalidBlobField, kInvalidBlobField},
      {"no such field", Note(plain, 9), kInvalidBlobField, kInvalidBlobField},
      {"list place 0", {0, plain.data(), TFieldNumbering::CursorList}, kInvalidBlobField,
       kInvalidBlobField},
      {"no record", {kNoteField, nullptr, TFieldNumbering::Table}, kInvalidBlobField,
       kInvalidBlobField},
      {"stored reference", Note(plain), 0, kInvalidBlobHandle},
      {"freed handle", Note(stale), kInvalidBlobOffset, kInvalidBlobHandle},
      {"other cursor's handle", Note(foreign), kInvalidBlobOffset, kInvalidBlobHandle},
      {"handle of another field", Note(moved, kDataField), kInvalidBlobOffset, kInvalidBlobHandle},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::uint8_t bytes[8] = {};
    std::uint32_t count = 0;
    std::uint32_t size = 0;
    EXPECT_EQ(cursor.ReadBlob(c.Field, count, 4, bytes, 0), c.OtherCode);
    EXPECT_EQ(cursor.WriteBlob(c.Field, 4, bytes, 0), c.OtherCode);
    EXPECT_EQ(cursor.TruncateBlob(c.Field, 1), c.OtherCode);
    EXPECT_EQ(cursor.GetBlobSize(c.Field, size), c.OtherCode);
    EXPECT_EQ(cursor.FreeBlob(c.Field, TBlobOwner::Dataset), c.OtherCode);
    // A stored reference would open and leave one more buffer behind, so only the refused opens
    // are tried.
    if (c.OpenCode != 0) {
      EXPECT_EQ(cursor.OpenBlob(c.Field, TBlobOwner::Dataset, TBlobMode::Read), c.OpenCode);
    }
  }
  // Nothing of the above touched the open buffers.
  EXPECT_EQ(ReadAll(cursor, Note(open)), "handles");
  EXPECT_EQ(ReadAll(other, Note(foreign)), "handles");
}

// The open memo of the first record and the binary data of the second are buffers of the same
// cursor. The post has to choose by the record it is given and not by all that is open.
TEST_F(CursorBlobTest, APostTakesOnlyTheBlobsItsRecordHolds) {
  TDataCursor& cursor = OpenBlobTable();
  const std::int32_t one = InsertNote(cursor, "kept open elsewhere");
  // The dataset still shows the first record's memo while a second record,
  // with binary data only, is posted.
  TBytes shown = Stored(cursor, one);
  // Opened for the dataset, so the post of the other record, which frees only engine-owned
  // buffers, leaves it open.
  ASSERT_EQ(cursor.OpenBlob(Note(shown), TBlobOwner::Dataset, TBlobMode::Read), 0);
  TBytes record = Blank(cursor);
  SetBlob(cursor, Note(record, kDataField), "bytes");
  const std::int32_t two = Post(cursor, record);

  TBytes stored = Stored(cursor, two);
  bool isNull = false;
  // The new record must not have received a reference to the memo that was open during its post.
  cursor.GetTableField(kNoteField, stored.data(), isNull, nullptr);
  EXPECT_TRUE(isNull);
  EXPECT_EQ(ReadAll(cursor, Note(stored)), "");
  EXPECT_EQ(ReadAll(cursor, Note(stored, kDataField)), "bytes");
  EXPECT_EQ(ReadAll(cursor, Note(shown)), "kept open elsewhere");
}

// --- The BLOB file changed under the cursor ---

TEST_F(CursorBlobTest, ABlobRewrittenByAnotherCursorSinceTheRecordWasReadGives8708) {
  TDataCursor& writer = OpenBlobTable();
  TDataCursor& reader = OpenCursor();
  const std::int32_t slot = InsertNote(writer, TextPattern(1200, 7));
  // This image keeps the stamp of the first content and is used again after the rewrite.
  TBytes seen = Stored(reader, slot);
  EXPECT_EQ(ReadAll(reader, Note(seen)), TextPattern(1200, 7));

  TBytes record = Stored(writer, slot);
  SetBlob(writer, Note(record), TextPattern(700, 8));
  // The rewritten chain keeps its first block, so the reference in seen still leads to a valid
  // BLOB; only its old stamp shows that the content is another.
  Post(writer, record, slot);

  std::uint16_t code = 0;
  ReadAll(reader, Note(seen), &code);
  EXPECT_EQ(code, kRecordChanged);
  // The failed open left nothing open and the field as it was.
  std::uint32_t size = 0;
  // Had the failed open left a handle in the field, this call would find a buffer and give 0.
  EXPECT_EQ(reader.GetBlobSize(Note(seen), size), kInvalidBlobHandle);
  // Deleting from the old image is refused alike.
  EXPECT_EQ(EngineErrorOf([&] { reader.ReleaseBlobsOfRecord(seen.data()); }), kRecordChanged);
  TBytes fresh = Stored(reader, slot);
  EXPECT_EQ(ReadAll(reader, Note(fresh)), TextPattern(700, 8));
}

// Every case changes one four-byte number in an otherwise intact file and expects the open itself
// to report it, before any content is read.
TEST_F(CursorBlobTest, DamagedChainsGiveTheirCodes) {
  TDataCursor& cursor = OpenBlobTable();
  const std::int32_t slot = InsertNote(cursor, TextPattern(1500, 9));  // four blocks
  const TBytes record = Stored(cursor, slot);
  std::int32_t head = 0;
  std::memcpy(&head, record.data() + cursor.GetTableFieldDesc(kNoteField).FieldOffset + 1, 4);
  cursor.Close(false);

  const std::string bytes = test::FileBytes(BlobPath());
  std::int32_t second = 0;
  std::memcpy(&second, bytes.data() + head + 4, 4);
  constexpr std::int32_t kNext = 4;
  constexpr std::int32_t kSize = 14;
  struct TCase {
    const char* Name;
    std::int32_t At;
    std::int32_t Value;
    std::uint16_t Code;
  };
  // The size of 1900 would still fit four blocks, which hold 1976 bytes, so the number of blocks
  // gives nothing away; what falls short is the 1500 bytes the chain carries. The case that leads
  // back to the first block would never end if the chain were followed without a check.
  const TCase cases[] = {
      {"next block in the header", head + kNext, 100, kBlobBuffersCorrupt},
      {"next block past the end", head + kNext, static_cast<std::int32_t>(bytes.size()) + 512,
       kBlobBuffersCorrupt},
      {"next block between blocks", head + kNext, second + 7, kBlobBuffersCorrupt},
      {"chain back to its first block", second + kNext, head, kBlobBuffersCorrupt},
      {"chain shorter than the size", head + kSize, 1900, kBlobEndedEarly},
      {"size beyond the file", head + kSize, 1 << 30, kBlobEndedEarly},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Puts the intact bytes back first, so each case has its own damage only and not that of the
    // case before.
    test::PatchFile(BlobPath(), 0, bytes);
    test::PatchFile(BlobPath(), c.At, test::Le32(static_cast<std::uint32_t>(c.Value)));
    TDataCursor& reader = OpenCursor();
    TBytes copy = record;
    std::uint16_t code = 0;
    ReadAll(reader, Note(copy), &code);
    EXPECT_EQ(code, c.Code);
    // A failed open has to leave the reference in the field and no handle in its place.
    EXPECT_EQ(copy, record);
    reader.Close(false);
  }
}

// Both records have a changed BLOB open in the same cursor, but only the first is stamped. The
// commit has to notice the other one before it writes the first.
TEST_F(CursorBlobTest, CommittingChangedBlobsOfTwoRecordsGives8963AndWritesNothing) {
  TDataCursor& cursor = OpenBlobTable();
  const std::int32_t one = InsertNote(cursor, "first record");
  const std::int32_t two = InsertNote(cursor, "second record");
  TBytes first = Stored(cursor, one);
  TBytes second = Stored(cursor, two);
  SetBlob(cursor, Note(first), TextPattern(900, 10));
  SetBlob(cursor, Note(second), TextPattern(900, 11));
  const std::int32_t length = cursor.GetBlobFileSize();
  {
    // The lock covers only this block, so it is given back before the records are read again
    // below.
    const TTableWriteLock lock(*cursor.Table());
    cursor.StampChangedBlobs(first.data(), TFieldNumbering::Table);
    EXPECT_EQ(EngineErrorOf([&] { cursor.CommitChangedBlobs(); }), kBlobBuffersCorrupt);
  }
  EXPECT_EQ(cursor.GetBlobFileSize(), length);
  // Drops both changed buffers without posting them, so the reads below can only show what the
  // file holds.
  cursor.FreeBlobBuffers(TBlobRelease::All);
  TBytes again = Stored(cursor, one);
  EXPECT_EQ(ReadAll(cursor, Note(again)), "first record");
  again = Stored(cursor, two);
  EXPECT_EQ(ReadAll(cursor, Note(again)), "second record");
}

// --- Record copies ---

TEST_F(CursorBlobTest, CopyRecordGivesTheCopyPrivateBlobs) {
  TDataCursor& cursor = OpenBlobTable();
  TBytes record = Blank(cursor);
  const std::string name = "Copied";
  cursor.PutTableField(kNameField, record.data(),
                       reinterpret_cast<const std::uint8_t*>((name + '\0').c_str()));
  SetBlob(cursor, Note(record), TextPattern(1000, 12));
  SetBlob(cursor, Note(record, kDataField), "binary");
  const std::int32_t slot = Post(cursor, record);

  TBytes copy = Blank(cursor);
  EXPECT_EQ(cursor.CopyRecord(copy.data()), kNoCurrentRecord);  // opened before the insert
  cursor.SwitchToIndexNo(kRecordOrderIndex);
  cursor.MoveToBOF();
  // The copy is taken from the cursor's current record, so stepping onto it is enough and no
  // buffer is needed.
  ASSERT_EQ(cursor.GetNextRecord(nullptr), 0);
  ASSERT_EQ(cursor.CopyRecord(copy.data()), 0);

  char text[11] = {};
  bool isNull = true;
  cursor.GetTableField(kNameField, copy.data(), isNull, reinterpret_cast<std::uint8_t*>(text));
  EXPECT_EQ(std::string(text), name);
  // The copy belongs to no slot yet, so posting it makes a new record.
  EXPECT_EQ(TDataCursor::GetRecordNumber(copy.data()), 0);
  // The copy's BLOBs are open buffers of their own.
  std::uint32_t size = 0;
  // Works without an OpenBlob before it: CopyRecord has already put handles into the copy's
  // fields.
  ASSERT_EQ(cursor.GetBlobSize(Note(copy), size), 0);
  EXPECT_EQ(size, 1000u);
  const std::string changed = TextPattern(300, 13);
  ASSERT_EQ(cursor.WriteBlob(Note(copy), 300,
                             reinterpret_cast<const std::uint8_t*>(changed.data()), 0),
            0);
  // The copied binary BLOB was not written to after the copy, but it too must get blocks of its
  // own in this post; the checks below read it back from the new record.
  const std::int32_t copied = Post(cursor, copy);

  TBytes original = Stored(cursor, slot);
  std::string expected = TextPattern(1000, 12);
  EXPECT_EQ(ReadAll(cursor, Note(original)), expected);
  TBytes stored = Stored(cursor, copied);
  expected.replace(0, 300, changed);
  EXPECT_EQ(ReadAll(cursor, Note(stored)), expected);
  EXPECT_EQ(ReadAll(cursor, Note(stored, kDataField)), "binary");
  EXPECT_NE(cursor.GetBlobStamp(kNoteField, stored.data(), true),
            cursor.GetBlobStamp(kNoteField, original.data(), true));

  // The auto-increment value goes along only when the cursor keeps given values.
  cursor.MoveToBOF();
  // Back on the first record, the one original was read from, so the values compared below come
  // from the same record.
  ASSERT_EQ(cursor.GetNextRecord(nullptr), 0);
  TBytes plain = Blank(cursor);
  ASSERT_EQ(cursor.CopyRecord(plain.data()), 0);
  EXPECT_EQ(TDataCursor::GetRecordAutoIncValue(plain.data()), 0);
  cursor.SetNoAutoInc(true);
  TBytes kept = Blank(cursor);
  ASSERT_EQ(cursor.CopyRecord(kept.data()), 0);
  EXPECT_EQ(TDataCursor::GetRecordAutoIncValue(kept.data()),
            TDataCursor::GetRecordAutoIncValue(original.data()));
  // Rules out that the two values above were equal only because both were 0.
  EXPECT_NE(TDataCursor::GetRecordAutoIncValue(kept.data()), 0);
  // The copies in plain and kept are never posted, so their BLOB buffers are still open here.
  cursor.FreeBlobBuffers(TBlobRelease::All);
}

}  // namespace
}  // namespace norvik
