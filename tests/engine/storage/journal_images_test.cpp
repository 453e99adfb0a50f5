// What a table journal keeps of a commit: the before-images of the bytes the
// commit changes (not of whole rewritten pages), replayed to the state before
// the commit after a crash at any step of applying it; and the checksums
// joined while the journal is written.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/storage/file_layer.h"
#include "engine/storage/little_endian.h"
#include "engine/storage/table_journal.h"
#include "support/temp_dir.h"

namespace norvik {
namespace {

std::uint32_t BitwiseCrc(const std::uint8_t* Data, std::size_t Length) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < Length; ++i) {
    crc ^= Data[i];
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  return ~crc;
}

// Long runs take the folding path where the processor has one: the same
// CRC-32 at every length and alignment, and checksums of parts joined give
// that of the whole.
TEST(JournalChecksumPartsTest, LongRunsAndJoinedPartsGiveTheWholeChecksum) {
  std::mt19937 random(20261215);
  std::vector<std::uint8_t> bytes(5000);
  for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
  for (std::size_t offset = 0; offset < 16; ++offset) {
    for (std::size_t length = 0; length + offset <= bytes.size();
         length += length < 300 ? 1 : 37) {
      ASSERT_EQ(JournalChecksum(bytes.data() + offset, length),
                BitwiseCrc(bytes.data() + offset, length))
          << "offset " << offset << ", length " << length;
    }
  }
  for (int trial = 0; trial < 200; ++trial) {
    const std::size_t length = random() % bytes.size();
    const std::size_t split = length == 0 ? 0 : random() % (length + 1);
    const std::uint32_t whole = JournalChecksum(bytes.data(), length);
    const std::uint32_t first = JournalChecksum(bytes.data(), split);
    const std::uint32_t second = JournalChecksum(bytes.data() + split, length - split);
    ASSERT_EQ(JournalChecksumJoin(first, second, length - split), whole) << length << " " << split;
    ASSERT_EQ(JournalChecksumExtend(first, bytes.data() + split, length - split), whole);
  }
}

constexpr std::size_t kPage = 4096;

// One file of a table with a commit held for it.
class JournalImagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir.file("T.DAT");
    original.resize(3 * kPage);
    std::mt19937 random(5);
    for (std::uint8_t& b : original) b = static_cast<std::uint8_t>(random() % 4);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(original.data()),
               static_cast<std::streamsize>(original.size()));
    file = std::make_unique<TFileHandler>(&registry);
    file->FileName = path;
    file->Open();
  }

  std::vector<std::uint8_t> FileContent() {
    const std::int64_t size = file->GetSize();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (size > 0) file->ReadAt(0, bytes.data(), static_cast<std::int32_t>(size));
    return bytes;
  }

  void Put(const TFileCapture::TOperation& Operation) {
    if (Operation.Cut) {
      file->WriteAt(Operation.Offset, nullptr, 0);
    } else {
      file->WriteAt(Operation.Offset, Operation.Bytes.data(),
                    static_cast<std::int32_t>(Operation.Bytes.size()));
    }
  }

  test::TempDir dir;
  TFileList registry;
  std::string path;
  std::vector<std::uint8_t> original;
  std::unique_ptr<TFileHandler> file;
};

// Each commit is journaled, then its operations are carried out up to a
// crash after every one of them in turn: the journal left brings back the
// file as it was. The journal holds no more bytes than the commit changes.
TEST_F(JournalImagesTest, ACrashAtAnyStepIsUndoneFromImagesOfTheChangedBytesAlone) {
  struct TCase {
    const char* What;
    std::function<void(TFileCapture&, const std::vector<std::uint8_t>&)> Change;
    // The journal's most bytes: header and mark are 64, an image 20 more
    // than its bytes.
    std::size_t MostJournalBytes;
  };
  const auto page = [](const std::vector<std::uint8_t>& Bytes, std::size_t Number) {
    return std::vector<std::uint8_t>(Bytes.begin() + std::ptrdiff_t(Number * kPage),
                                     Bytes.begin() + std::ptrdiff_t((Number + 1) * kPage));
  };
  const TCase cases[] = {
      {"a page written whole with three bytes changed apart",
       [&](TFileCapture& Capture, const std::vector<std::uint8_t>& Before) {
         std::vector<std::uint8_t> bytes = page(Before, 1);
         bytes[10] ^= 0xFF;
         bytes[11] ^= 0xFF;
         bytes[3000] ^= 0xFF;
         Capture.Write(kPage, bytes.data(), kPage);
       },
       64 + 2 * 20 + 3},
      {"two pages written whole, one unchanged, one with its last byte changed",
       [&](TFileCapture& Capture, const std::vector<std::uint8_t>& Before) {
         std::vector<std::uint8_t> bytes = page(Before, 0);
         Capture.Write(0, bytes.data(), kPage);
         bytes = page(Before, 2);
         bytes.back() ^= 1;
         Capture.Write(2 * kPage, bytes.data(), kPage);
       },
       64 + 20 + 1},
      {"a key inserted into a page, the rest of it moving up",
       [&](TFileCapture& Capture, const std::vector<std::uint8_t>& Before) {
         std::vector<std::uint8_t> bytes = page(Before, 1);
         bytes.insert(bytes.begin() + 2000, {9, 9, 9, 9, 9});
         bytes.resize(kPage);
         Capture.Write(kPage, bytes.data(), kPage);
       },
       64 + 20 + kPage - 2000},
      {"the file cut inside its second page and written again as it was, then grown",
       [&](TFileCapture& Capture, const std::vector<std::uint8_t>& Before) {
         Capture.Cut(kPage + 100);
         std::vector<std::uint8_t> bytes(Before.begin() + kPage + 100, Before.end());
         bytes.push_back(7);
         Capture.Write(kPage + 100, bytes.data(), static_cast<std::int32_t>(bytes.size()));
       },
       64 + 20 + 2 * kPage - 100},
      {"the file cut shorter, its tail zeroed, with a write before the cut",
       [&](TFileCapture& Capture, const std::vector<std::uint8_t>& Before) {
         std::vector<std::uint8_t> bytes = page(Before, 0);
         bytes[5] ^= 1;
         Capture.Write(0, bytes.data(), kPage);
         Capture.Cut(2 * kPage);
         Capture.Cut(2 * kPage + 10);
       },
       64 + 2 * 20 + 1 + kPage},
      {"nothing changed by a page written again",
       [&](TFileCapture& Capture, const std::vector<std::uint8_t>& Before) {
         Capture.Write(kPage, page(Before, 1).data(), kPage);
       },
       64},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TFileCapture capture(file->GetSize());
    c.Change(capture, original);
    const std::vector<TFileCapture::TOperation> operations = capture.Operations();
    for (std::size_t done = 0; done <= operations.size(); ++done) {
      SCOPED_TRACE("crash after " + std::to_string(done) + " operations");
      TTableJournal journal(registry.Env(), path);
      TJournalFiles parts{};
      parts[0] = {file.get(), &capture};
      ASSERT_TRUE(journal.Write(parts, 0));
      EXPECT_LE(test::FileBytes(journal.Path()).size(), c.MostJournalBytes);
      for (std::size_t i = 0; i < done; ++i) Put(operations[i]);
      if (done == operations.size()) {
        // The whole commit reached the file.
        std::vector<std::uint8_t> expected = original;
        expected.resize(static_cast<std::size_t>(capture.Size()));
        capture.Overlay(0, expected.data(), static_cast<std::int32_t>(expected.size()),
                        static_cast<std::int32_t>(original.size()));
        ASSERT_EQ(FileContent(), expected);
      }
      TTableJournal found(registry.Env(), path);
      ASSERT_TRUE(found.Exists());
      EXPECT_EQ(found.Recover({file.get(), nullptr, nullptr}), TJournalRecovery::Replayed);
      ASSERT_EQ(FileContent(), original);
      EXPECT_FALSE(std::filesystem::exists(journal.Path()));
    }
  }
}

// A commit that changes a few bytes of each of many neighbouring records
// writes one long range of the file (the records in runs, as a write-back
// does): its journal still holds the changed bytes alone, not the range, and
// a crash part-way through applying it is undone.
TEST_F(JournalImagesTest, ALongRangeWithAFewBytesChangedPerRecordIsImagedByItsChanges) {
  constexpr std::size_t kRecord = 1000;
  constexpr std::size_t kRecords = 3000;  // 3 MB: longer than one read of before-images
  const std::string longPath = dir.file("L.DAT");
  std::vector<std::uint8_t> before(kRecords * kRecord);
  std::mt19937 random(17);
  for (std::uint8_t& b : before) b = static_cast<std::uint8_t>(random() % 4);
  std::ofstream(longPath, std::ios::binary)
      .write(reinterpret_cast<const char*>(before.data()), static_cast<std::streamsize>(before.size()));
  TFileHandler longFile(&registry);
  longFile.FileName = longPath;
  longFile.Open();
  const auto content = [&] {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(longFile.GetSize()));
    longFile.ReadAt(0, bytes.data(), static_cast<std::int32_t>(bytes.size()));
    return bytes;
  };
  // Two neighbouring bytes changed in every record (a balance), the whole
  // image written back in runs of 256 records.
  std::vector<std::uint8_t> after = before;
  for (std::size_t r = 0; r < kRecords; ++r) {
    after[r * kRecord + 500] ^= 0x10;
    after[r * kRecord + 501] ^= 0x20;
  }
  TFileCapture capture(longFile.GetSize());
  constexpr std::size_t kRun = 256 * kRecord;
  for (std::size_t at = 0; at < after.size(); at += kRun) {
    capture.Write(static_cast<std::int64_t>(at), after.data() + at,
                  static_cast<std::int32_t>(std::min(kRun, after.size() - at)));
  }
  const std::vector<TFileCapture::TOperation> operations = capture.Operations();
  for (const std::size_t done : {std::size_t{0}, operations.size() / 2, operations.size()}) {
    SCOPED_TRACE("crash after " + std::to_string(done) + " operations");
    TTableJournal journal(registry.Env(), longPath);
    TJournalFiles parts{};
    parts[0] = {&longFile, &capture};
    ASSERT_TRUE(journal.Write(parts, 0));
    // Header and mark 64 bytes, each image 20 more than its two bytes.
    EXPECT_LE(test::FileBytes(journal.Path()).size(), 64 + kRecords * (20 + 2));
    for (std::size_t i = 0; i < done; ++i) {
      longFile.WriteAt(operations[i].Offset, operations[i].Bytes.data(),
                       static_cast<std::int32_t>(operations[i].Bytes.size()));
    }
    if (done == operations.size()) {
      ASSERT_EQ(content(), after);
    }
    TTableJournal found(registry.Env(), longPath);
    ASSERT_TRUE(found.Exists());
    EXPECT_EQ(found.Recover({&longFile, nullptr, nullptr}), TJournalRecovery::Replayed);
    ASSERT_EQ(content(), before);
  }
}

// A journal laid out as earlier builds wrote theirs (whole pages imaged, the
// mark's checksum taken over the finished bytes) is still replayed.
TEST_F(JournalImagesTest, AJournalWithWholePagesImagedIsReplayed) {
  std::vector<std::uint8_t> bytes = {'N', 'V', 'K', 'J', 'R', 'N', 'L', '1'};
  AppendJournalInt(bytes, std::uint32_t{1});
  AppendJournalInt(bytes, std::uint32_t{2});
  AppendJournalInt(bytes, static_cast<std::int64_t>(original.size()));
  AppendJournalInt(bytes, std::int64_t{-1});
  AppendJournalInt(bytes, std::int64_t{-1});
  AppendJournalInt(bytes, std::uint32_t{0});
  AppendJournalInt(bytes, JournalChecksum(bytes.data(), bytes.size()));
  for (std::size_t number : {std::size_t{0}, std::size_t{2}}) {
    const std::size_t start = bytes.size();
    AppendJournalInt(bytes, std::uint32_t{0});
    AppendJournalInt(bytes, static_cast<std::int64_t>(number * kPage));
    AppendJournalInt(bytes, static_cast<std::uint32_t>(kPage));
    bytes.insert(bytes.end(), original.begin() + std::ptrdiff_t(number * kPage),
                 original.begin() + std::ptrdiff_t((number + 1) * kPage));
    AppendJournalInt(bytes, JournalChecksum(bytes.data() + start, bytes.size() - start));
  }
  AppendCommitMark(bytes, 2);
  // The commit had rewritten both pages and grown the file.
  const std::vector<std::uint8_t> other(2 * kPage + 50, 0xAB);
  file->WriteAt(2 * kPage, other.data(), static_cast<std::int32_t>(other.size()));
  file->WriteAt(0, other.data(), kPage);
  std::ofstream(dir.file("T.JNL"), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  TTableJournal journal(registry.Env(), path);
  EXPECT_EQ(journal.Recover({file.get(), nullptr, nullptr}), TJournalRecovery::Replayed);
  EXPECT_EQ(FileContent(), original);
}

}  // namespace
}  // namespace norvik
