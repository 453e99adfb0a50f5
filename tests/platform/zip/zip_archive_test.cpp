/*
 * Checks packing folders into an archive, listing it and extracting it, with much of the weight on
 * refusals: aborted runs, unsafe names, damaged files and exceeded limits must raise the right
 * code and leave existing files as they were. Each fixture test starts with a new temporary folder
 * holding a small source tree under root. Archives and extraction targets lie beside root, so
 * comparing or counting the temporary folder's contents also reveals leftovers. Archives with
 * names chosen by the test are written through libzip directly, bypassing the packing code.
 */
#include "platform/zip/zip_archive.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>

#include "platform/zip/file_tree.h"
#include "support/temp_dir.h"

namespace norvik::zip {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

using test::FileTree;


// Creates the parent folders first, because a stream does not. Binary mode keeps the bytes
// unchanged, and the unnamed stream closes at the end of its statement, so the file is complete on
// return.
void WriteFile(const fs::path& Path, const std::string& Bytes) {
  fs::create_directories(Path.parent_path());
  std::ofstream(Path, std::ios::binary) << Bytes;
}

// An archive written with libzip itself, holding exactly the names given.
void WriteRawArchive(const std::string& ArchiveName, const std::vector<std::string>& Names) {
  int error = 0;
  // Truncating discards the entries of an earlier archive of the same name, which matters where
  // one path is reused in a loop.
  zip_t* archive = zip_open(ArchiveName.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(archive, nullptr);
  static const char kBytes[] = "payload";
  for (const std::string& name : Names) {
    // libzip reads the buffer only when the archive is closed, so the bytes are static and the
    // final 0 tells it not to free them. The - 1 leaves out the terminating zero.
    zip_source_t* source = zip_source_buffer(archive, kBytes, sizeof kBytes - 1, 0);
    ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_RAW), 0) << name;
  }
  // The file is written only here, so a failure to write also shows up at this point.
  ASSERT_EQ(zip_close(archive), 0);
}

class ZipArchiveTest : public ::testing::Test {
 protected:
  ZipArchiveTest() {
    // Random bytes (seeded) so that deflate has real work, plus a stored type.
    std::mt19937 random(43);
    std::string bytes(70000, '\0');
    // Only seven different byte values occur, so the data compresses, yet 70000 bytes are enough
    // for progress to be seen part-way.
    for (char& c : bytes) c = static_cast<char>(random() % 7);
    WriteFile(root() / "00" / "CUSTOMER.DB", bytes);
    WriteFile(root() / "00" / "ID" / "ID.DB", "counters");
    WriteFile(root() / "00" / "old.zip", "already packed");
    // The leading zero bytes would cut the content to nothing if it were handled as a C string on
    // the way.
    WriteFile(root() / "SysData" / "COMPANY.DB", std::string(3, '\0') + "rows");
    // No test asks for this folder, so it shows up if packing takes more than the folders named.
    WriteFile(root() / "01" / "OTHER.DB", "another company");
  }
  fs::path root() const { return dir.path() / "root"; }
  std::string archive() const { return dir.file("00.zip"); }

  TempDir dir;
};

TEST_F(ZipArchiveTest, FoldersRoundTripAndUnzipAcceptsTheArchive) {
  upZipFolders(archive(), root().string(), {"00", "SysData"});
  EXPECT_EQ(ufEntryNames(archive()),
            (std::vector<std::string>{"00/CUSTOMER.DB", "00/ID/ID.DB", "00/old.zip", "SysData/COMPANY.DB"}));
  // A separate program tests the archive's entries, so agreement does not rest on this library
  // reading its own output. Exit status 0 means no errors.
  EXPECT_EQ(std::system(("unzip -tq '" + archive() + "' >/dev/null").c_str()), 0);

  // With the target added, the temporary folder should hold three entries: root, 00.zip and out.
  upExtractAll(archive(), dir.file("out"));
  auto expected = FileTree(root());
  expected.erase("01/OTHER.DB");
  EXPECT_EQ(FileTree(dir.path() / "out"), expected);
  // Nothing but the archive is left beside it: the temporary name is gone.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);
}

// Writing reports the whole archive's progress; extracting, each entry's.
TEST_F(ZipArchiveTest, ProgressIsReportedAsAPercentage) {
  std::vector<int> written;
  TZipOptions writing;
  writing.OnStatus = [&](int Percent) { written.push_back(Percent); };
  upZipFolders(archive(), root().string(), {"00", "SysData"}, writing);
  ASSERT_FALSE(written.empty());
  EXPECT_TRUE(std::is_sorted(written.begin(), written.end()));
  EXPECT_GE(written.front(), 0);
  EXPECT_EQ(written.back(), 100);

  std::map<std::string, std::vector<int>> extracted;
  std::string current;
  TZipOptions extracting;
  extracting.OnEntry = [&](const std::string& Name) {
    // The percentages carry no name, so they are filed under the entry announced last. This needs
    // OnEntry to run before the first OnStatus of its entry.
    current = Name;
    return true;
  };
  extracting.OnStatus = [&](int Percent) { extracted[current].push_back(Percent); };
  upExtractAll(archive(), dir.file("out"), extracting);
  ASSERT_EQ(extracted.size(), 4u);
  for (const auto& [name, percents] : extracted) {
    // Even an entry of a few bytes must report both ends, 0 and 100.
    EXPECT_EQ(percents.front(), 0) << name;
    EXPECT_EQ(percents.back(), 100) << name;
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end())) << name;
  }
  // The large entry takes more than one read, so it is seen part-way.
  const std::vector<int>& large = extracted.at("00/CUSTOMER.DB");
  EXPECT_TRUE(std::any_of(large.begin(), large.end(), [](int p) { return p > 0 && p < 100; }));
}

TEST_F(ZipArchiveTest, AFailedRunKeepsThePreviousArchive) {
  upZipFolders(archive(), root().string(), {"00"});
  const std::string before = test::FileBytes(archive());

  int added = 0;
  TZipOptions abortHalfWay;
  // Returns true for the first entry (1 < 2) and false for the second, so the run stops when part
  // of the new archive has already been handled.
  abortHalfWay.OnEntry = [&](const std::string&) { return ++added < 2; };
  try {
    upZipFolders(archive(), root().string(), {"00", "SysData"}, abortHalfWay);
    FAIL() << "the run should have been aborted";
  } catch (const EZipError& error) {
    EXPECT_EQ(error.Code(), kZipAborted);
  }
  EXPECT_EQ(test::FileBytes(archive()), before);

  // A folder that cannot be read fails before the old archive is touched.
  EXPECT_THROW(upZipFolders(archive(), root().string(), {"00", "missing"}), EZipError);
  EXPECT_EQ(test::FileBytes(archive()), before);
  // Two entries, root and 00.zip. A temporary archive left behind by either failed run would make
  // it three.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST(ZipEntryNames, OnlyNamesThatStayInsideAreSafe) {
  const struct {
    const char* name;
    bool safe;
  } cases[] = {
      {"00/CUSTOMER.DB", true},   {"SysData/", true},          {"00/ID/ID.DB", true},
      {"a..b/c", true},           {"", false},                 {"/etc/passwd", false},
      {"../evil", false},         {"00/../../evil", false},    {"00/..", false},
      {"./00/x", false},          {"00//x", false},            {"..\\evil", false},
      {"00\\ID\\ID.DB", false},   {"C:/Windows/x", false},     {"c:evil", false},
      {"00/a:b", false},          {"00/x\n", false},           {"/", false},
  };
  // Two dots are refused only as a whole path part, so a..b/c passes and 00/.. does not. One
  // trailing slash is allowed for a folder, but empty parts, backslashes, colons and control
  // characters are refused wherever they stand.
  for (const auto& c : cases) EXPECT_EQ(ufIsSafeEntryName(c.name), c.safe) << '"' << c.name << '"';
}

TEST_F(ZipArchiveTest, ACraftedArchiveIsRefusedBeforeAnythingIsWritten) {
  const std::string crafted = dir.file("crafted.zip");
  // Each archive begins with a harmless entry, so an extractor that checked names one at a time
  // would have written FIRST.DB before it met the bad one.
  for (const std::vector<std::string>& names : std::vector<std::vector<std::string>>{
           {"00/FIRST.DB", "../escaped.txt"},
           {"00/FIRST.DB", dir.file("absolute.txt")},
           {"00/FIRST.DB", "00\\..\\..\\backslash.txt"}}) {
    WriteRawArchive(crafted, names);
    // Taken after the archive is written, so the crafted file itself is part of both sides of the
    // comparison.
    const auto before = FileTree(dir.path());
    try {
      upExtractAll(crafted, dir.file("target"));
      FAIL() << names.back();
    } catch (const EZipError& error) {
      EXPECT_EQ(error.Code(), kZipUnsafeEntry);
    }
    EXPECT_EQ(FileTree(dir.path()), before) << names.back();
    // FileTree lists regular files only, so an empty target folder would escape the comparison
    // above.
    EXPECT_FALSE(fs::exists(dir.path() / "target"));
  }
}

TEST_F(ZipArchiveTest, MissingAndDamagedArchivesRaiseTheirCodes) {
  try {
    ufEntryNames(dir.file("none.zip"));
    FAIL();
  } catch (const EZipError& error) {
    EXPECT_EQ(error.Code(), kZipArchiveMissing);
  }
  // The file exists but is not an archive, which must give a different code from the missing one
  // above.
  WriteFile(dir.path() / "bad.zip", "this is not an archive");
  try {
    upExtractAll(dir.file("bad.zip"), dir.file("target"));
    FAIL();
  } catch (const EZipError& error) {
    EXPECT_EQ(error.Code(), kZipArchiveCorrupted);
  }
  EXPECT_FALSE(fs::exists(dir.path() / "target"));
}

// An archive that expands far beyond its size, beyond the limit, or beyond
// the room of the disk it would land on is refused before anything is
// written; within the limits it extracts.
TEST_F(ZipArchiveTest, ExtractionKeepsToItsSizeLimitsAndTheDisksRoom) {
  const std::string zeros(4 << 20, '\0');
  WriteFile(root() / "bomb" / "00" / "CUSTOMER.DAT", zeros);
  const std::string bomb = dir.file("bomb.zip");
  upZipFolders(bomb, (root() / "bomb").string(), {"00"});
  // The 4194304 zero bytes must pack into fewer than 41943, so the expansion is above the factor
  // of 100 that the ratio case allows.
  ASSERT_LT(fs::file_size(bomb), zeros.size() / 100);
  const struct {
    const char* name;
    std::function<void(TZipOptions&)> limit;
    int code;
  } cases[] = {
      {"ratio", [](TZipOptions& o) { o.RatioFloor = 1 << 20, o.MaxRatio = 100; }, kZipArchiveCorrupted},
      {"size", [](TZipOptions& o) { o.MaxExtractedSize = 1 << 20; }, kZipArchiveCorrupted},
      {"disk", [](TZipOptions& o) { o.DiskReserve = std::uint64_t{1} << 62; }, kZipDiskFull},
  };
  for (const auto& c : cases) {
    // Each case starts from the defaults, so its refusal comes from its own limits. The size case
    // allows 1 << 20 bytes, a quarter of the content.
    TZipOptions options;
    c.limit(options);
    const std::string target = dir.file(std::string("target-") + c.name);
    try {
      upExtractAll(bomb, target, options);
      // Records the failure without leaving the test, so the remaining limits are still tried.
      ADD_FAILURE() << c.name << " extracted";
    } catch (const EZipError& error) {
      EXPECT_EQ(error.Code(), c.code) << c.name;
    }
    EXPECT_FALSE(fs::exists(target)) << c.name;
  }
  // The same archive extracts under the default options, which shows that the limits caused the
  // refusals and not the archive.
  upExtractAll(bomb, dir.file("target"));
  EXPECT_EQ(test::FileBytes(dir.path() / "target" / "00" / "CUSTOMER.DAT"), zeros);
}

// Links inside a folder are neither followed nor stored, so no file from
// outside the folder reaches an archive; skipped names stay out too.
TEST_F(ZipArchiveTest, AnArchiveNeverFollowsLinksOutOfItsFolders) {
  WriteFile(dir.path() / "outside" / "secret.txt", "not the company's");
  fs::create_symlink(dir.path() / "outside" / "secret.txt", root() / "00" / "LINKED.DB");
  // A linked folder is tried besides the linked file, since a walk could skip the one and still
  // descend into the other.
  fs::create_directory_symlink(dir.path() / "outside", root() / "00" / "linked");
  WriteFile(root() / "00" / "COMPANY.LCK", "Backup");
  TZipOptions options;
  // The callback is given the entry name, with the folder and forward slashes, and not a path on
  // disk.
  options.Skip = [](const std::string& Name) { return Name == "00/COMPANY.LCK"; };
  upZipFolders(archive(), root().string(), {"00"}, options);
  auto names = ufEntryNames(archive());
  // Sorted because only the set of names matters here, not the order of the entries.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"00/CUSTOMER.DB", "00/ID/ID.DB", "00/old.zip"}));
}

}  // namespace
}  // namespace norvik::zip
