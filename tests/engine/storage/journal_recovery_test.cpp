// Recovery of journals built byte by byte as the file format describes them,
// with sound checksums: only a complete journal whose images and lengths fit
// the files is applied.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/storage/file_layer.h"
#include "engine/storage/little_endian.h"
#include "engine/storage/table_journal.h"
#include "support/temp_dir.h"

namespace norvik {
namespace {

// CRC-32 worked out bit by bit with the reflected polynomial 0xEDB88320. From skips what precedes
// an image record, whose checksum covers that record alone.
std::uint32_t Crc(const std::string& Bytes, std::size_t From = 0) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = From; i < Bytes.size(); ++i) {
    crc ^= static_cast<std::uint8_t>(Bytes[i]);
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  return ~crc;
}

// The width written is that of T, so callers spell the type out, as in std::uint32_t{1}; a bare
// size_t of 8 bytes would shift whatever follows it.
template <typename T>
void Put(std::string& Out, T Value) {
  char bytes[sizeof(T)];
  PutLittleEndian(reinterpret_cast<std::uint8_t*>(bytes), Value);
  Out.append(bytes, sizeof bytes);
}

// An image is old content to be put back at Offset. File counts in the order of kNames, as the
// lengths do: 0 data, 1 index, 2 BLOB.
struct TImageSpec {
  std::uint8_t File = 0;
  std::int64_t Offset = 0;
  std::string Bytes;
};

// A journal with sound checksums and commit mark.
std::string Journal(const std::array<std::int64_t, 3>& Lengths,
                    const std::vector<TImageSpec>& Images) {
  std::string out("NVKJRNL1", 8);
  Put(out, std::uint32_t{1});
  Put(out, static_cast<std::uint32_t>(Images.size()));
  for (std::int64_t length : Lengths) Put(out, length);
  Put(out, std::uint32_t{0});
  // The header so far is 8 + 4 + 4 + 3 * 8 + 4 = 44 bytes. Its checksum is computed before Put
  // appends to out, and brings it to 48.
  Put(out, Crc(out));
  for (const TImageSpec& image : Images) {
    // Marks where this record begins, so that its checksum leaves out the header and earlier
    // images. The image "456" takes 16 bytes of head, 3 of content and 4 of checksum.
    const std::size_t start = out.size();
    out.push_back(static_cast<char>(image.File));
    out.append(3, '\0');
    Put(out, image.Offset);
    Put(out, static_cast<std::uint32_t>(image.Bytes.size()));
    out += image.Bytes;
    Put(out, Crc(out, start));
  }
  // Taken before the commit mark goes on: it covers the header and the images with their
  // checksums, but not the 16 bytes of the trailer.
  const std::uint32_t whole = Crc(out);
  out.append("NVKCOMIT", 8);
  Put(out, static_cast<std::uint32_t>(Images.size()));
  Put(out, whole);
  return out;
}

void Write(const std::string& Path, const std::string& Bytes) {
  std::ofstream(Path, std::ios::binary | std::ios::trunc) << Bytes;
}

class JournalRecoveryTest : public ::testing::Test {
 protected:
  static constexpr const char* kNames[] = {"T.DAT", "T.IDX", "T.BLB"};
  const std::array<std::string, 3> kContents = {"0123456789abcdef", "index bytes", ""};

  void SetUp() override {
    for (std::size_t i = 0; i < 3; ++i) Write(dir.file(kNames[i]), kContents[i]);
    for (std::size_t i = 0; i < 3; ++i) {
      files[i] = std::make_unique<TFileHandler>(&registry);
      files[i]->FileName = dir.file(kNames[i]);
      files[i]->Open();
    }
  }
  void TearDown() override {
    for (auto& file : files) file->Close();
  }

  // Writes the journal anew for each call, so calls do not depend on what an earlier one left. The
  // journal must be gone afterwards, whether it was replayed or discarded.
  TJournalRecovery Recover(const std::string& Bytes) {
    Write(dir.file("T.JNL"), Bytes);
    TTableJournal journal(registry.Env(), dir.file("T.DAT"));
    const TJournalRecovery result = journal.Recover({files[0].get(), files[1].get(), files[2].get()});
    EXPECT_FALSE(journal.Exists());
    return result;
  }
  std::array<std::string, 3> Contents() const {
    return {test::FileBytes(dir.file(kNames[0])), test::FileBytes(dir.file(kNames[1])),
            test::FileBytes(dir.file(kNames[2]))};
  }

  // Members are destroyed in reverse order: the handlers go before the registry they point to, and
  // the folder goes last.
  test::TempDir dir;
  TFileList registry;
  std::array<std::unique_ptr<TFileHandler>, 3> files;
};

TEST_F(JournalRecoveryTest, OnlyACompleteJournalIsReplayedWhereverItIsCut) {
  // The data file grew by 6 bytes and had 3 bytes changed; the index was cut;
  // the BLOB file took no part.
  Write(dir.file("T.DAT"), "0123XYZ789abcdefGROWTH");
  Write(dir.file("T.IDX"), "index");
  const std::array<std::string, 3> changed = Contents();
  // The lengths are the original ones: 16 and 11 bytes, and -1 for a file that took no part. The
  // images end at 4 + 3 = 7 and 5 + 6 = 11, within those lengths.
  const std::string journal =
      Journal({16, 11, -1}, {{0, 4, "456"}, {1, 5, " bytes"}});
  for (std::size_t cut = 0; cut < journal.size(); ++cut) {
    SCOPED_TRACE("cut after " + std::to_string(cut) + " bytes");
    EXPECT_EQ(Recover(journal.substr(0, cut)), TJournalRecovery::Discarded);
    // Stops at the first cut that touched a file, since later cuts would start from altered
    // content.
    ASSERT_EQ(Contents(), changed);
  }
  EXPECT_EQ(Recover(journal), TJournalRecovery::Replayed);
  EXPECT_EQ(Contents(), kContents);
  // A second replay, as after a crash during the first, changes nothing.
  EXPECT_EQ(Recover(journal), TJournalRecovery::Replayed);
  EXPECT_EQ(Contents(), kContents);
  // Only appends: no images, the lengths alone put the files back.
  Write(dir.file("T.DAT"), kContents[0] + "APPENDED");
  Write(dir.file("T.BLB"), std::string(512, 'b'));
  // The data file goes from 24 bytes back to 16 and the BLOB file from 512 to 0; the index, at -1,
  // is left as it is.
  EXPECT_EQ(Recover(Journal({16, -1, 0}, {})), TJournalRecovery::Replayed);
  EXPECT_EQ(Contents(), kContents);
}

TEST_F(JournalRecoveryTest, ImagesAndLengthsBeyondTheFilesAreNeverApplied) {
  // An image of 3 bytes at kMax - 1 ends beyond the range of the type, so a plain sum of offset
  // and size would overflow. At offset 14 it ends at 17, one past the original 16.
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const struct {
    const char* What;
    std::string Bytes;
  } cases[] = {
      {"offset at the top of the range", Journal({16, 11, -1}, {{0, kMax - 1, "456"}})},
      {"offset past the original length", Journal({16, 11, -1}, {{0, 14, "456"}})},
      {"negative offset", Journal({16, 11, -1}, {{0, -2, "456"}})},
      {"image for a file without a length", Journal({16, -1, -1}, {{1, 0, "x"}})},
      {"unknown file", Journal({16, 11, 0}, {{3, 0, "x"}})},
      {"empty image", Journal({16, 11, 0}, {{0, 0, ""}})},
      {"length beyond every table", Journal({kMax, 11, 0}, {})},
      {"length below -1", Journal({-2, 11, 0}, {})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(Recover(c.Bytes), TJournalRecovery::Discarded);
    EXPECT_EQ(Contents(), kContents);
  }
}

}  // namespace
}  // namespace norvik
