// Company ids, creating and deleting company folders, backup and restore, on
// a data root seeded from the delivered data.

#include <zip.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>

#include "common/company_lock.h"
#include "engine/query/dataset/tessel_table.h"
#include "platform/zip/file_tree.h"
#include "seeded_root.h"
#include "support/forked_process.h"
#include "shell/backup_rules.h"
#include "shell/company_rules.h"
#include "shell/restore_rules.h"

namespace norvik::test {
namespace {

namespace fs = std::filesystem;


// A folder's files without the lock files that only say who holds it.
std::map<std::string, std::string> UnlockedTree(const fs::path& Folder) {
  std::map<std::string, std::string> files = test::FileTree(Folder);
  // Lock files can come and go with the opening of a table, which would make a before and after
  // comparison fail although no data changed.
  std::erase_if(files, [](const auto& File) { return ufIsLockFileName(File.first); });
  return files;
}

// The COMPANY.DB rows as "id|name|startup".
std::vector<std::string> CompanyRows(const fs::path& Root) {
  TTesselTable table(nullptr);
  table.SetTableName(ufResolveName((Root / "SysData" / "COMPANY.DB").string()));
  table.Open();
  std::vector<std::string> rows;
  for (table.First(); !table.Eof(); table.Next()) {
    rows.push_back(table.FieldByName("CompanyId")->AsString() + "|" + table.FieldByName("CompanyName")->AsString() +
                   "|" + (table.FieldByName("StartUp")->AsBoolean() ? "1" : "0"));
  }
  return rows;
}

// Adds the list row only and makes no folder, so a test can have a company that exists in the list
// alone.
void AddCompanyRow(const fs::path& Root, const std::string& Id, const std::string& Name) {
  TTesselTable table(nullptr);
  table.SetTableName(ufResolveName((Root / "SysData" / "COMPANY.DB").string()));
  table.Open();
  table.Append();
  table.FieldByName("CompanyId")->SetAsString(Id);
  table.FieldByName("CompanyName")->SetAsString(Name);
  table.FieldByName("StartUp")->SetAsBoolean(false);
  table.Post();
}

class CompanyRulesTest : public SeededRootTest {
 protected:
  std::string DataRoot() const { return Root().string() + "/"; }
  std::vector<std::string> Ids() const {
    std::vector<std::string> ids;
    // Everything before the first bar is the id, as CompanyRows puts it first.
    for (const std::string& row : CompanyRows(Root())) ids.push_back(row.substr(0, row.find('|')));
    return ids;
  }
};

TEST_F(CompanyRulesTest, NextIdIsTheHighestNumberPlusOneAndSkipsExistingFolders) {
  const struct {
    std::vector<std::string> ids;
    const char* next;
  } cases[] = {
      {{}, "00"},           {{"00"}, "01"},         {{"08"}, "09"},
      {{"09"}, "10"},       {{"99"}, "100"},        {{"10", "100", "11"}, "101"},
      {{"03", "ab", ""}, "04"},
  };
  // An empty root keeps existing folders out of the result, so the table tests the numbering
  // alone.
  const std::string empty = dir.file("empty") + "/";
  fs::create_directories(empty);
  // Ids are compared as numbers: 100 beats 11, which would be last in text order. Entries such as
  // "ab" and "" do not count, so "03" leads to "04". Results have at least two digits and grow to
  // three after 99.
  for (const auto& c : cases) EXPECT_EQ(ufNextCompanyId(c.ids, empty), c.next);
  // Folders that exist without a row are passed over.
  fs::create_directories(Root() / "01");
  fs::create_directories(Root() / "02");
  // The first candidate after 00 is 01; it and 02 exist as folders, which leaves 03.
  EXPECT_EQ(ufNextCompanyId({"00"}, DataRoot()), "03");
}

TEST_F(CompanyRulesTest, DeletingTheCurrentStartUpOrAnIdLessCompanyIsRefused) {
  const struct {
    TCompanyDeleteRequest request;
    const char* message;
  } cases[] = {
      {{"00", true, "01"}, kMsgCannotDeleteStartup},
      {{"01", false, "01"}, kMsgCannotDeleteCurrent},
      {{"", false, "00"}, kMsgInvalidCompanyId},
      {{"5", false, "00"}, kMsgInvalidCompanyId},
      {{"../00", false, "00"}, kMsgInvalidCompanyId},
      {{"01", false, "00"}, ""},
  };
  // A request holds the id to delete, whether it is the start-up company, and the id of the
  // current company. An empty message means that the deletion is allowed.
  for (const auto& c : cases) EXPECT_EQ(ufDeleteCompanyRefusal(c.request), c.message) << c.request.CompanyId;

  // The folder routine refuses on its own, whatever the caller checked: an
  // empty id would name the root itself.
  const auto before = UnlockedTree(Root());
  for (const char* id : {"", "5", "..", "0/../..", "ab"}) {
    EXPECT_THROW(upDeleteCompanyFolder(DataRoot(), id), ECompanyError) << id;
  }
  // A link in a company's place does not lead the deletion elsewhere.
  fs::create_directories(dir.path() / "elsewhere");
  std::ofstream(dir.path() / "elsewhere" / "keep.txt") << "keep";
  fs::create_directory_symlink(dir.path() / "elsewhere", Root() / "07");
  EXPECT_THROW(upDeleteCompanyFolder(DataRoot(), "07"), ECompanyError);
  EXPECT_TRUE(fs::exists(dir.path() / "elsewhere" / "keep.txt"));
  // Removes the link and not its target, so that the tree can be compared with the snapshot taken
  // before the link was made.
  fs::remove(Root() / "07");
  EXPECT_EQ(UnlockedTree(Root()), before);
}

TEST_F(CompanyRulesTest, ACompanyInUseElsewhereIsNeitherDeletedNorRestored) {
  // The archive has to exist before the table is held; otherwise the restore below could fail for
  // want of an archive instead of reporting InUse.
  upBackupCompany(DataRoot(), "00");
  const auto before = UnlockedTree(Company());
  {
    // Another workstation has the customers open.
    const std::string table = (Company() / "CUSTOMER.DB").string();
    // The child reports "open" once it holds the table and then blocks in Receive, so the hold
    // lasts until the parent sends "close". Without the first message the parent could run its
    // checks before the table is open.
    ForkedProcess other([&](StepChannel& channel) {
      TTesselTable held(nullptr);
      held.SetTableName(table);
      held.Open();
      channel.Send("open");
      channel.Receive();
    });
    ASSERT_EQ(other.Receive(), "open");
    EXPECT_TRUE(ufCompanyInUse(Company().string()));
    // Caught by hand because the text is checked as well as the type; ADD_FAILURE covers the case
    // where nothing is thrown.
    try {
      upDeleteCompanyFolder(DataRoot(), "00");
      ADD_FAILURE() << "a company in use was deleted";
    } catch (const ECompanyError& error) {
      EXPECT_STREQ(error.what(), kMsgCompanyInUse);
    }
    const TRestoreResult result = ufRestoreCompany(DataRoot(), "00", ufBackupArchiveName(DataRoot(), "00"));
    EXPECT_EQ(result.Outcome, TRestoreOutcome::InUse);
    other.Send("close");
    EXPECT_EQ(other.Wait(), 0);
  }
  EXPECT_EQ(UnlockedTree(Company()), before);
  // The hold ends with the other process, so the company counts as free again although its files
  // are unchanged.
  EXPECT_FALSE(ufCompanyInUse(Company().string()));
}

// A restore that fails after the folders were swapped (the company list
// cannot be written) puts the live company back as it was.
TEST_F(CompanyRulesTest, ARestoreThatFailsLateLeavesTheCompanyAsItWas) {
  upBackupCompany(DataRoot(), "00");
  // Makes the live folder differ from the archive. If the restored copy stayed in place after the
  // failure, this file would be missing from the final comparison.
  std::ofstream(Company() / "LATER.DB") << "written after the backup";
  const auto before = UnlockedTree(Root());
  const std::string list = (Root() / "SysData" / "COMPANY.DB").string();
  ForkedProcess other([&](StepChannel& channel) {
    TTesselTable held(nullptr);
    held.SetTableName(list);
    // Only the company list is held exclusively. The company's own tables are free, so the restore
    // is not turned away as InUse and gets as far as the list.
    held.SetExclusive(true);
    held.Open();
    channel.Send("open");
    channel.Receive();
  });
  ASSERT_EQ(other.Receive(), "open");
  const TRestoreResult result = ufRestoreCompany(DataRoot(), "00", ufBackupArchiveName(DataRoot(), "00"));
  other.Send("close");
  EXPECT_EQ(other.Wait(), 0);
  EXPECT_EQ(result.Outcome, TRestoreOutcome::Failed);
  EXPECT_EQ(UnlockedTree(Root()), before);
}

TEST_F(CompanyRulesTest, NewCompanyIsNeverBuiltIntoAFolderHoldingFiles) {
  fs::create_directories(Root() / "05");
  std::ofstream(Root() / "05" / "CUSTOMER.DB") << "live data";
  EXPECT_THROW(upCreateCompanyFolder(DataRoot(), "05", {}), ECompanyError);
  EXPECT_EQ(FileBytes(Root() / "05" / "CUSTOMER.DB"), "live data");
  EXPECT_THROW(upCreateCompanyFolder(DataRoot(), "00", {}), ECompanyError);
}

// A company created from DefData, backed up, deleted and restored comes back
// byte for byte, and its row returns to the list; the rest of SysData keeps
// what changed after the backup.
TEST_F(CompanyRulesTest, CreatedBackedUpDeletedAndRestoredCompanyComesBackIdentical) {
  // Relies on the seeded list and folders holding only 00; the audit note checked further down
  // spells out 01.
  const std::string id = ufNextCompanyId(Ids(), DataRoot());
  ASSERT_EQ(id, "01");
  std::vector<std::string> progress;
  upCreateCompanyFolder(DataRoot(), id, {.LanguageIndex = 2, .OnProgress = [&](const std::string& name) {
                                           progress.push_back(name);
                                         }});
  // The folder routine is given no company name, so the row is added here. It must be in the list
  // before the backup for the restore to bring it back.
  AddCompanyRow(Root(), id, "Second Company");
  EXPECT_TRUE(fs::exists(ufResolveName((Root() / id / "CUSTOMER.DAT").string())));
  EXPECT_TRUE(fs::exists(ufResolveName((Root() / id / "ID" / "AUDITLOG.DAT").string())));
  EXPECT_FALSE(progress.empty());
  // The default data lands as the first company got it.
  for (const auto& [name, bytes] : UnlockedTree(Company() / "ID")) {
    // With a start position of 0, rfind can match only at the beginning, so this picks the names
    // that start with "ID.". Their presence is compared, not their bytes.
    if (name.rfind("ID.", 0) == 0) {
      EXPECT_EQ(UnlockedTree(Root() / id / "ID").count(name), 1U) << name;
    }
  }

  upBackupCompany(DataRoot(), id);
  const std::string archive = ufBackupArchiveName(DataRoot(), id);
  // An independent tool tests the archive; exit code 0 means that it could read every entry
  // without error.
  EXPECT_EQ(std::system(("unzip -tq '" + archive + "' >/dev/null").c_str()), 0);
  const auto company = UnlockedTree(Root() / id);
  const auto rowsAtBackup = CompanyRows(Root());

  // After the backup another company joins the list; the restore keeps it.
  AddCompanyRow(Root(), "02", "Third Company");
  upDeleteCompanyFolder(DataRoot(), id);
  EXPECT_FALSE(fs::exists(Root() / id));
  {
    TTesselTable table(nullptr);
    table.SetTableName(ufResolveName((Root() / "SysData" / "COMPANY.DB").string()));
    table.Open();
    // Deleting the folder left the list row in place, so it is removed separately; otherwise the
    // restore would not have to put it back.
    for (table.First(); !table.Eof(); table.Next()) {
      if (table.FieldByName("CompanyId")->AsString() == id) {
        table.Delete();
        break;
      }
    }
  }

  const auto others = UnlockedTree(Company());
  const TRestoreResult result = ufRestoreCompany(DataRoot(), id, archive);
  ASSERT_TRUE(result.Succeeded()) << result.Message;
  EXPECT_EQ(UnlockedTree(Root() / id), company);
  EXPECT_EQ(UnlockedTree(Company()), others);
  auto rows = CompanyRows(Root());
  // The restored row may land at another position than before, so both lists are sorted and only
  // their content counts.
  std::sort(rows.begin(), rows.end());
  auto expected = rowsAtBackup;
  // The rows at backup time already include 01; company 02 joined later and must survive, which
  // shows that the list is merged and not replaced.
  expected.push_back("02|Third Company|0");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(ufRestoreAuditNote(id, result), "Company 01 restored");

  // Restoring over a present company swaps it whole: a file added since goes.
  std::ofstream(Root() / id / "STRAY.DB") << "x";
  ASSERT_TRUE(ufRestoreCompany(DataRoot(), id, archive).Succeeded());
  EXPECT_EQ(UnlockedTree(Root() / id), company);
  // No staging folder is left behind.
  for (const auto& entry : fs::directory_iterator(ufResolveName((Root() / "temp").string()))) {
    // The result npos means that the name does not begin with "restore-".
    EXPECT_EQ(entry.path().filename().string().rfind("restore-", 0), std::string::npos) << entry.path();
  }
}

TEST_F(CompanyRulesTest, ACraftedArchiveIsRefusedAndWritesNothing) {
  const std::string crafted = dir.file("crafted.zip");
  // Static because libzip reads the buffer only in zip_close, and the last argument 0 of
  // zip_source_buffer leaves its ownership here.
  static const char kBytes[] = "overwritten";
  // The names climb out of the root, are absolute, climb by way of SysData, enter another
  // company's folder, or climb with backslashes.
  for (const std::string& bad : {std::string("../escaped.txt"), dir.file("absolute.txt"),
                                 std::string("SysData/../../escaped.txt"), std::string("01/ID.DB"),
                                 std::string("SysData\\..\\..\\escaped.txt")}) {
    int error = 0;
    zip_t* archive = zip_open(crafted.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    // An acceptable entry comes first, so a restore that wrote entries while still checking the
    // rest would change CUSTOMER.DB and fail the tree comparison.
    for (const std::string& name : {std::string("00/CUSTOMER.DB"), bad}) {
      ASSERT_GE(zip_file_add(archive, name.c_str(), zip_source_buffer(archive, kBytes, sizeof kBytes - 1, 0),
                             ZIP_FL_ENC_RAW),
                0);
    }
    ASSERT_EQ(zip_close(archive), 0);

    // Covers the whole temporary folder and not just the data root, since the absolute name points
    // there.
    const auto before = UnlockedTree(dir.path());
    const TRestoreResult result = ufRestoreCompany(DataRoot(), "00", crafted);
    EXPECT_EQ(result.Outcome, TRestoreOutcome::Refused) << bad;
    EXPECT_EQ(result.Message, kMsgArchiveOutsideCompany);
    EXPECT_EQ(UnlockedTree(dir.path()), before) << bad;
    EXPECT_NE(ufRestoreAuditNote("00", result).find("not restored"), std::string::npos);
  }
  EXPECT_EQ(ufRestoreCompany(DataRoot(), "00", dir.file("none.zip")).Outcome, TRestoreOutcome::ArchiveMissing);
}

// A picked archive names its company by the one folder beside the system folder.
TEST_F(CompanyRulesTest, AnArchiveNamesItsCompanyByItsOnlyCompanyFolder) {
  const struct {
    std::vector<std::string> entries;
    const char* id;
  } cases[] = {
      {{"01/CUSTOMER.DB", "01/ID/ID.DB", "SysData/COMPANY.DB"}, "01"},
      {{"SysData/COMPANY.DB", "12/", "12/CUSTOMER.DB"}, "12"},
      {{"01/CUSTOMER.DB", "02/CUSTOMER.DB"}, ""},
      {{"SysData/COMPANY.DB"}, ""},
      {{"ab/CUSTOMER.DB"}, ""},
      {{"5/CUSTOMER.DB"}, ""},
  };
  const std::string archive = dir.file("picked.zip");
  for (const auto& c : cases) {
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(zip, nullptr);
    for (const std::string& name : c.entries) {
      ASSERT_GE(zip_file_add(zip, name.c_str(), zip_source_buffer(zip, "x", 1, 0), ZIP_FL_ENC_RAW), 0);
    }
    ASSERT_EQ(zip_close(zip), 0);
    // Exactly one two-digit folder beside SysData gives an id. Two of them, none, "ab" or "5" give
    // an empty string, and the bare entry "12/" does not count as a second company.
    EXPECT_EQ(ufArchiveCompanyId(archive), c.id) << c.entries.front();
  }
  // A file that cannot be opened throws, which keeps it apart from a readable archive that names
  // no single company.
  EXPECT_THROW(ufArchiveCompanyId(dir.file("none.zip")), zip::EZipError);
}

TEST_F(CompanyRulesTest, ABackupThatFailsHalfWayKeepsThePreviousArchive) {
  upBackupCompany(DataRoot(), "00");
  const std::string archive = ufBackupArchiveName(DataRoot(), "00");
  const std::string before = FileBytes(archive);
  std::ofstream(Company() / "LATER.DB") << "added after the first backup";
  int entries = 0;
  zip::TZipOptions failHalfWay;
  // Returns true for entries 1 to 4 and false at the fifth, which stops the backup with part of
  // the archive written.
  failHalfWay.OnEntry = [&](const std::string&) { return ++entries < 5; };
  EXPECT_THROW(upBackupCompany(DataRoot(), "00", failHalfWay), zip::EZipError);
  EXPECT_EQ(FileBytes(archive), before);
  // One item in the backup folder means that the broken run left no partial file beside the old
  // archive.
  EXPECT_EQ(std::distance(fs::directory_iterator(ufBackupFolder(DataRoot(), "00")), fs::directory_iterator()), 1);
  // A second run is complete, with no entry twice.
  upBackupCompany(DataRoot(), "00");
  auto names = zip::ufEntryNames(archive);
  EXPECT_NE(std::find(names.begin(), names.end(), "00/LATER.DB"), names.end());
  // Sorting brings equal names together, so adjacent_find reaches the end only if no entry occurs
  // twice.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

}  // namespace
}  // namespace norvik::test
