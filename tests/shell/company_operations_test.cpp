// Backup, restore and company delete against other workstations and crashes:
// the company hold, archives that must not replace a working company, and
// the work folders a killed run leaves for the next start-up.

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>

#include "common/company_lock.h"
#include "engine/query/dataset/tessel_table.h"
#include "platform/zip/file_tree.h"
#include "seeded_root.h"
#include "shell/backup_rules.h"
#include "shell/company_rules.h"
#include "shell/company_work.h"
#include "shell/login_form.h"
#include "shell/restore_rules.h"
#include "shell/users_table.h"
#include "support/forked_process.h"
#include "common/forms/modal_script.h"

namespace norvik::test {
namespace {

namespace fs = std::filesystem;

// A folder's files by relative path, without the lock files that only mark
// who holds the folder.
std::map<std::string, std::string> CompanyFiles(const fs::path& Folder) {
  std::map<std::string, std::string> files = FileTree(Folder);
  std::erase_if(files, [](const auto& File) { return ufIsLockFileName(File.first); });
  return files;
}

int CustomerCount(const fs::path& Company) {
  TTesselTable table(nullptr);
  table.SetTableName(ufResolveName((Company / "CUSTOMER.DB").string()));
  table.SetReadOnly(true);
  table.Open();
  return table.RecordCount();
}

void AddCustomer(const fs::path& Company, const std::string& Id) {
  TTesselTable table(nullptr);
  table.SetTableName(ufResolveName((Company / "CUSTOMER.DB").string()));
  table.Open();
  table.Append();
  table.FieldByName("CUST_ID")->SetAsString(Id);
  table.FieldByName("CUST_NAME")->SetAsString("Customer " + Id);
  table.Post();
}

bool ListHasCompany(const fs::path& Root, const std::string& Id) {
  TTesselTable table(nullptr);
  table.SetTableName(ufResolveName((Root / "SysData" / "COMPANY.DB").string()));
  table.SetReadOnly(true);
  table.Open();
  for (table.First(); !table.Eof(); table.Next()) {
    if (table.FieldByName("CompanyId")->AsString() == Id) return true;
  }
  return false;
}

// The names of work folders left below the root.
std::vector<std::string> WorkFolders(const fs::path& Root) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(Root)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 5 && name.substr(name.size() - 5) == ".work") names.push_back(name);
  }
  return names;
}

void DamageFile(const fs::path& Path, std::size_t Offset, std::size_t Count, char Byte) {
  std::fstream file(Path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(static_cast<std::streamoff>(Offset));
  const std::string bytes(Count, Byte);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class CompanyOperationsTest : public SeededRootTest {
 protected:
  std::string DataRoot() const { return Root().string() + "/"; }
  std::string Archive() const { return ufBackupArchiveName(DataRoot(), "00"); }
  fs::path DataFile(const std::string& Name) const { return ufResolveName((Company() / Name).string()); }

  // An archive made from the real backup's files after Damage changed them.
  std::string DamagedArchive(const std::string& Name, const std::function<void(const fs::path&)>& Damage,
                             std::vector<std::string> Folders = {"00", "SysData"}) {
    const fs::path copy = dir.path() / ("copy-" + Name);
    zip::upExtractAll(Archive(), copy.string());
    Damage(copy);
    const std::string archive = dir.file(Name + ".zip");
    zip::upZipFolders(archive, copy.string(), Folders);
    return archive;
  }
};

// A backup damaged in any of these ways is refused before it touches the
// working company, which stays as it was, and says which table is wrong.
TEST_F(CompanyOperationsTest, ADamagedBackupNeverReplacesAWorkingCompany) {
  upBackupCompany(DataRoot(), "00");
  AddCustomer(Company(), "AFTER1");
  const std::string customers = fs::path(DataFile("CUSTOMER.DAT")).filename().string();
  const std::string index = fs::path(DataFile("CUSTOMER.IDX")).filename().string();
  const std::string settings = fs::path(DataFile("SYSRSC.DAT")).filename().string();
  const struct {
    const char* name;
    std::function<void(const fs::path&)> damage;
    std::vector<std::string> folders;
    const char* table;
  } cases[] = {
      {"overwritten",
       [&](const fs::path& Copy) {
         const fs::path file = Copy / "00" / customers;
         std::mt19937 random(7);
         std::string bytes(fs::file_size(file), '\0');
         for (char& c : bytes) c = static_cast<char>(random());
         std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
       },
       {"00", "SysData"},
       "CUSTOMER"},
      {"cut", [&](const fs::path& Copy) { fs::resize_file(Copy / "00" / customers, 10); }, {"00", "SysData"}, "CUSTOMER"},
      {"index-zeroed",
       [&](const fs::path& Copy) { DamageFile(Copy / "00" / index, 0, fs::file_size(Copy / "00" / index), '\0'); },
       {"00", "SysData"},
       "CUSTOMER"},
      {"settings-header", [&](const fs::path& Copy) { DamageFile(Copy / "00" / settings, 0, 48, '\xff'); },
       {"00", "SysData"}, "SYSRSC"},
      {"only-id", [](const fs::path&) {}, {"00/ID"}, ""},
  };
  const auto before = CompanyFiles(Company());
  for (const auto& c : cases) {
    const std::string archive = DamagedArchive(c.name, c.damage, c.folders);
    const TRestoreResult result = ufRestoreCompany(DataRoot(), "00", archive);
    EXPECT_EQ(result.Outcome, TRestoreOutcome::Refused) << c.name;
    EXPECT_NE(result.Message.find(kMsgArchiveDamaged), std::string::npos) << c.name << ": " << result.Message;
    EXPECT_NE(result.Message.find(c.table), std::string::npos) << c.name << ": " << result.Message;
    EXPECT_EQ(CompanyFiles(Company()), before) << c.name;
    EXPECT_TRUE(WorkFolders(Root()).empty()) << c.name;
    // Read back, such an archive never passes for a good backup either.
    EXPECT_THROW(upCheckBackupArchive(archive, DataRoot(), "00"), zip::EZipError) << c.name;
  }
  EXPECT_TRUE(ufDamagedTableMessage(Company().string(), (Root() / "SysData").string()).empty());
  // The real backup still restores, the row added since going with it.
  const int withLater = CustomerCount(Company());
  ASSERT_TRUE(ufRestoreCompany(DataRoot(), "00", Archive()).Succeeded());
  EXPECT_EQ(CustomerCount(Company()), withLater - 1);
}

// Another workstation with the company open keeps backup, restore and delete
// away; the company and the previous archive stay as they were.
TEST_F(CompanyOperationsTest, OperationsAreRefusedWhileAnotherWorkstationHasTheCompanyOpen) {
  upBackupCompany(DataRoot(), "00");
  const std::string archiveBytes = FileBytes(Archive());
  const auto before = CompanyFiles(Company());
  ForkedProcess other([&](StepChannel& channel) {
    TComponent owner(nullptr);
    upMarkCompanyOpen(owner, Company().string());
    channel.Send("open");
    // It posts while the others try.
    for (int i = 0; channel.Receive() == "post"; ++i) {
      AddCustomer(Company(), "W" + std::to_string(i));
      channel.Send("posted");
    }
  });
  ASSERT_EQ(other.Receive(), "open");
  ASSERT_EQ(other.Ask("post"), "posted");
  const auto afterPost = CompanyFiles(Company());
  try {
    upBackupCompany(DataRoot(), "00");
    ADD_FAILURE() << "backed up while open elsewhere";
  } catch (const ECompanyError& error) {
    EXPECT_STREQ(error.what(), kMsgCompanyOpenElsewhere);
  }
  EXPECT_EQ(FileBytes(Archive()), archiveBytes);
  const TRestoreResult restore = ufRestoreCompany(DataRoot(), "00", Archive());
  EXPECT_EQ(restore.Outcome, TRestoreOutcome::InUse);
  EXPECT_EQ(restore.Message, kMsgCompanyOpenElsewhere);
  EXPECT_THROW(upDeleteCompanyFolder(DataRoot(), "00"), ECompanyError);
  EXPECT_EQ(CompanyFiles(Company()), afterPost);
  EXPECT_TRUE(ListHasCompany(Root(), "00"));
  EXPECT_TRUE(WorkFolders(Root()).empty());
  ASSERT_EQ(other.Ask("post"), "posted");
  other.Send("end");
  EXPECT_EQ(other.Wait(), 0);
  EXPECT_NE(CompanyFiles(Company()), before);
  // Once it has gone, the backup runs and holds both of its rows.
  upBackupCompany(DataRoot(), "00");
  EXPECT_NE(FileBytes(Archive()), archiveBytes);
}

// While a restore runs, a workstation that opens the company is told that a
// restore holds it; nothing it could post is lost to the swap.
TEST_F(CompanyOperationsTest, OpeningTheCompanyDuringARestoreIsRefusedWithAClearMessage) {
  upBackupCompany(DataRoot(), "00");
  ForkedProcess other([&](StepChannel& channel) {
    while (channel.Receive() == "try") {
      TComponent owner(nullptr);
      try {
        upMarkCompanyOpen(owner, Company().string());
        AddCustomer(Company(), "LATE");
        channel.Send("opened");
      } catch (const ECompanyHeld& error) {
        std::string text = error.what();
        std::replace(text.begin(), text.end(), '\n', ' ');
        channel.Send(text);
      }
    }
  });
  std::string answer;
  TRestoreOptions options;
  options.Zip.OnEntry = [&](const std::string&) {
    if (answer.empty()) answer = other.Ask("try");
    return true;
  };
  const TRestoreResult result = ufRestoreCompany(DataRoot(), "00", Archive(), options);
  EXPECT_TRUE(result.Succeeded()) << result.Message;
  EXPECT_EQ(answer, std::string(kMsgCompanyHeldBy) + "Restore. " + kMsgTryAgainLater);
  // Afterwards the company opens again.
  EXPECT_EQ(other.Ask("try"), "opened");
  other.Send("end");
  EXPECT_EQ(other.Wait(), 0);

  // The program's own open path gives the same answer while a backup holds.
  ForkedProcess holder([&](StepChannel& channel) {
    TCompanyHold hold(Company().string(), "Backup");
    channel.Send("held");
    channel.Receive();
  });
  ASSERT_EQ(holder.Receive(), "held");
  try {
    StartDataModule();
    ADD_FAILURE() << "the company opened while held";
  } catch (const ECompanyHeld& error) {
    EXPECT_EQ(std::string(error.what()), std::string(kMsgCompanyHeldBy) + "Backup.\n" + kMsgTryAgainLater);
  }
  holder.Send("end");
  EXPECT_EQ(holder.Wait(), 0);
  FreeDataModule();
  // This program's own open company steps aside for its own backup.
  StartDataModule();
  EXPECT_THROW(upBackupCompany(DataRoot(), "00"), ECompanyError);  // its tables are open
}

// A restore killed at each of its steps leaves a company that the next
// start-up finds whole: the one before the restore or the restored one.
TEST_F(CompanyOperationsTest, ARestoreKilledAtAnyStepIsFinishedOrUndoneAtStartUp) {
  upBackupCompany(DataRoot(), "00");
  const auto backedUp = CompanyFiles(Company());
  AddCustomer(Company(), "AFTER1");
  const auto live = CompanyFiles(Company());
  const struct {
    const char* step;
    bool restored;
  } cases[] = {{"extracting", false}, {"marked", false}, {"swapped", true}, {"finished", true}};
  for (const auto& c : cases) {
    ForkedProcess run([&](StepChannel&) {
      TRestoreOptions options;
      int entries = 0;
      options.Zip.OnEntry = [&](const std::string&) {
        if (std::string(c.step) == "extracting" && ++entries == 3) ::_exit(9);
        return true;
      };
      options.OnStep = [&](const std::string& Step) {
        if (Step == c.step) ::_exit(9);
      };
      ufRestoreCompany(DataRoot(), "00", Archive(), options);
    });
    EXPECT_EQ(run.Wait(), 9) << c.step;
    upRecoverCompanyWork(DataRoot());
    EXPECT_EQ(CompanyFiles(Company()), c.restored ? backedUp : live) << c.step;
    EXPECT_TRUE(WorkFolders(Root()).empty()) << c.step;
    EXPECT_TRUE(ListHasCompany(Root(), "00"));
    if (c.restored) {
      // Back to the live state for the next case.
      fs::remove_all(Company());
      fs::create_directories(Company());
      for (const auto& [name, bytes] : live) {
        fs::create_directories((Company() / name).parent_path());
        std::ofstream(Company() / name, std::ios::binary) << bytes;
      }
    }
  }
}

// Where the file system has no exchange, a restore swaps with two renames;
// killed between them, the live folder sits in the work folder and the
// start-up puts it back.
TEST_F(CompanyOperationsTest, ARestoreCutBetweenTwoRenamesGetsItsCompanyBack) {
  const auto live = CompanyFiles(Company());
  const std::string work = ufWorkFolder(DataRoot(), "00");
  fs::create_directories(work + "stage");
  fs::copy(Company(), work + "stage/00", fs::copy_options::recursive);
  AddCustomer(work + "stage/00", "STAGED");
  fs::rename(Company(), work + "previous");
  std::ofstream(work + "MARKER") << kWorkRestore << "\ncompany=00\nstaged=" << ufFolderIdentity(work + "stage/00")
                                 << "\n";
  upRecoverCompanyWork(DataRoot());
  EXPECT_EQ(CompanyFiles(Company()), live);
  EXPECT_TRUE(WorkFolders(Root()).empty());
}

// A company delete killed before its folder left is undone; killed after,
// it is finished: folder and row go together.
TEST_F(CompanyOperationsTest, ADeleteKilledAtAnyStepLeavesAWholeCompanyOrNone) {
  upCreateCompanyFolder(DataRoot(), "01", {});
  {
    TTesselTable table(nullptr);
    table.SetTableName(ufResolveName((Root() / "SysData" / "COMPANY.DB").string()));
    table.Open();
    table.Append();
    table.FieldByName("CompanyId")->SetAsString("01");
    table.FieldByName("CompanyName")->SetAsString("Second");
    table.Post();
  }
  const fs::path second = Root() / "01";
  const auto files = CompanyFiles(second);
  for (const auto& [step, gone] : {std::pair{"marked", false}, std::pair{"moved", true}}) {
    ForkedProcess run([&, step = step](StepChannel&) {
      upDeleteCompanyFolder(DataRoot(), "01", [&](const std::string& Step) {
        if (Step == step) ::_exit(9);
      });
    });
    EXPECT_EQ(run.Wait(), 9) << step;
    upRecoverCompanyWork(DataRoot());
    EXPECT_TRUE(WorkFolders(Root()).empty()) << step;
    EXPECT_EQ(fs::exists(second), !gone) << step;
    EXPECT_EQ(ListHasCompany(Root(), "01"), !gone) << step;
    if (!gone) {
      EXPECT_EQ(CompanyFiles(second), files) << step;
    }
  }
}

// A restored company that requires passwords is logged into with the users'
// passwords as they stand: the users are the data root's, not the archive's.
TEST_F(CompanyOperationsTest, ARestoredCompanyThatRequiresPasswordsCanBeLoggedInto) {
  {
    TTesselTable rsc(nullptr);
    rsc.SetTableName(ufResolveName((Company() / "SYSRSC.DB").string()));
    rsc.Open();
    ASSERT_TRUE(rsc.Locate("RscName", Variant("PasswordRequired"), {}));
    rsc.Edit();
    rsc.FieldByName("RscBinary")->SetAsString("Yes");
    rsc.Post();
  }
  const auto addUser = [&](const std::string& Id, const std::string& Login, std::string Password) {
    TTesselTable users(nullptr);
    users.SetTableName(ufResolveName((Root() / "SysData" / "USERS.DB").string()));
    users.Open();
    users.Append();
    users.FieldByName("User_Id")->SetAsString(Id);
    users.FieldByName("Login_Name")->SetAsString(Login);
    users.FieldByName("User_Name")->SetAsString("Full " + Login);
    upStorePassword(users, Password);
    users.Post();
  };
  addUser("100002", "clerk", "Clerk-1");
  upBackupCompany(DataRoot(), "00");
  // A user added after the backup logs into the restored company too.
  addUser("100003", "later", "Later-1");
  ASSERT_TRUE(ufRestoreCompany(DataRoot(), "00", Archive()).Succeeded());

  StartDataModule();
  ASSERT_TRUE(Settings().gPasswordRequired);
  for (const auto& [login, password, id] : {std::tuple{"clerk", "Clerk-1", "100002"},
                                            std::tuple{"later", "Later-1", "100003"}}) {
    ModalScript<TfrmPassword> script([&, login = login, password = password](TfrmPassword* form) {
      form->edtLogin_Name->SetCaption(login);
      form->edtPassword->SetCaption(password);
      form->SetModalResult(mrOk);
    });
    int terminated = 0;
    EXPECT_TRUE(LoginUser({.Owner = nullptr, .Terminate = [&] { ++terminated; }})) << login;
    EXPECT_EQ(Settings().gUserId, id);
    EXPECT_EQ(terminated, 0);
  }
}

}  // namespace
}  // namespace norvik::test
