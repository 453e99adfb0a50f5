// The table structure upgrade over every company of the list, all or nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <unistd.h>

#include "common/company_lock.h"
#include "engine/query/dataset/tessel_table.h"
#include "platform/data/field.h"
#include "seeded_root.h"
#include "shell/structure_upgrade_form.h"
#include "shell/company_rules.h"
#include "shell/company_work.h"
#include "shell/structure_upgrade_rules.h"
#include "support/forked_process.h"

namespace norvik::test {
namespace {

namespace fs = std::filesystem;

// Runs the table structure upgrade on a root with two companies, "00" and "01", and a pending
// dictionary in the temp folder that adds the field LOYALTY to the customer table. The constructor
// builds that state, and the helpers open a table, work on it and close it again, so that they
// hold nothing when the upgrade starts. Tests watch or break the run through the callbacks in its
// options: an exception stands for a failure, and leaving a forked process for a kill. Byte
// snapshots of the root show that nothing changed; customer rows show what was migrated.
class StructureUpgradeTest : public SeededRootTest {
 protected:
  // The company is copied before any customer is added, so the two get different rows: C1 and C2
  // in "00", C9 in "01".
  StructureUpgradeTest() {
    // A second company, a copy of the first, listed in COMPANY.DB.
    fs::copy(Company(), Root() / "01", fs::copy_options::recursive);
    WithTable(Root() / "SysData" / "COMPANY.DB", [](TTesselTable& Table) {
      Table.First();
      // Read before Append, because afterwards the field belongs to the new, still blank row.
      const int language = Table.FieldByName("LanguageIndex")->AsInteger();
      Table.Append();
      Table.FieldByName("CompanyId")->SetAsString("01");
      Table.FieldByName("CompanyName")->SetAsString("Second");
      Table.FieldByName("LanguageIndex")->SetAsInteger(language);
      Table.Post();
    });
    AddCustomer("00", "C1", "Acme");
    AddCustomer("00", "C2", "Bolt");
    AddCustomer("01", "C9", "Zeta");
    // The pending dictionary: the installed one with a new customer field.
    fs::create_directories(Root() / "temp");
    for (const fs::directory_entry& entry : fs::directory_iterator(Root() / "SysData")) {
      // The stem drops the extension, so the data and index files of a dictionary table are taken
      // along together.
      const std::string stem = entry.path().stem().string();
      // The tables' files; a journal file the engine keeps beside them is none.
      if ((stem == "TABLES" || stem == "FIELDS" || stem == "INDEXES") && entry.path().extension() != ".JNL") {
        fs::copy_file(entry.path(), Root() / "temp" / entry.path().filename());
      }
    }
    // LOYALTY is added to the pending copy alone. Finding it later in a customer table or in the
    // installed FIELDS.DB therefore proves that the upgrade put it there.
    WithTable(Root() / "temp" / "FIELDS.DB", [](TTesselTable& Table) {
      Table.Append();
      Table.FieldByName("TableName")->SetAsString("CUSTOMER.DB");
      Table.FieldByName("Seq")->SetAsInteger(999);
      Table.FieldByName("FieldName")->SetAsString("LOYALTY");
      Table.FieldByName("Type")->SetAsInteger(1);
      Table.FieldByName("TypeDesc")->SetAsString("String");
      Table.FieldByName("Size")->SetAsInteger(12);
      Table.Post();
    });
  }

  // Opens the table for exclusive use, so it must not be open elsewhere at that moment. A failed
  // ASSERT inside Do leaves just the lambda, so the table is still closed and the test goes on
  // with the failure recorded.
  template <class Work>
  static void WithTable(const fs::path& Path, Work&& Do) {
    TTesselTable table(nullptr);
    table.SetTableName(Path.string());
    table.SetExclusive(true);
    table.Open();
    Do(table);
    table.Close();
  }

  void AddCustomer(const std::string& CompanyId, const std::string& Id, const std::string& Name) {
    WithTable(Root() / CompanyId / "CUSTOMER.DB", [&](TTesselTable& Table) {
      Table.Append();
      Table.FieldByName("CUST_ID")->SetAsString(Id);
      Table.FieldByName("CUST_NAME")->SetAsString(Name);
      Table.FieldByName("CRED_LIMI")->SetAsString("1500");
      Table.Post();
    });
  }

  // Each customer as "id name credit-limit [loyalty]".
  std::vector<std::string> Customers(const std::string& CompanyId) {
    std::vector<std::string> rows;
    WithTable(Root() / CompanyId / "CUSTOMER.DB", [&](TTesselTable& Table) {
      // Null before the upgrade. The row text thus tells the two structures apart: "C1 Acme 1500"
      // without the field, "C1 Acme 1500 []" with the field present but empty.
      const TField* loyalty = Table.FindField("LOYALTY");
      for (Table.First(); !Table.Eof(); Table.Next()) {
        std::string row = Table.FieldByName("CUST_ID")->AsString() + " " +
                          Table.FieldByName("CUST_NAME")->AsString() + " " +
                          Table.FieldByName("CRED_LIMI")->AsString();
        if (loyalty != nullptr) row += " [" + loyalty->AsString() + "]";
        rows.push_back(row);
      }
    });
    return rows;
  }

  // Every file below the data root with its bytes.
  std::map<std::string, std::string> Files() const {
    // Keyed by the path relative to the root, so that two snapshots can be compared name by name.
    // Folders are not recorded, so an empty one left behind goes unnoticed here.
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Root())) {
      // Lock files only say who holds a company.
      if (!entry.is_regular_file() || ufIsLockFileName(entry.path().string())) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      files[fs::relative(entry.path(), Root()).string()] = bytes.str();
    }
    return files;
  }

  void SetRsc(const std::string& CompanyId, const std::string& Name, const std::string& Field,
              const std::string& Value) {
    WithTable(Root() / CompanyId / "SYSRSC.DB", [&](TTesselTable& Table) {
      // Only changes an existing row; a name that is not in the table fails the test instead of
      // adding one.
      ASSERT_TRUE(Table.Locate("RscName", Variant(Name), {})) << Name;
      Table.Edit();
      Table.FieldByName(Field)->SetAsString(Value);
      Table.Post();
    });
  }

  std::string Rsc(const std::string& CompanyId, const std::string& Name, const std::string& Field) {
    // Tells an absent row from a row whose field is empty.
    std::string value = "<missing>";
    WithTable(Root() / CompanyId / "SYSRSC.DB", [&](TTesselTable& Table) {
      if (Table.Locate("RscName", Variant(Name), {})) value = Table.FieldByName(Field)->AsString();
    });
    return value;
  }

  TStructureUpgradeOptions Options() const {
    TStructureUpgradeOptions options;
    // With the final separator, the same form that gExeDir has after a start.
    options.DataRoot = Root().string() + "/";
    return options;
  }
};

TEST_F(StructureUpgradeTest, AnAddedFieldMigratesTheRowsOfEveryListedCompany) {
  // Guards the fixture: without a pending dictionary the checks below would say nothing about
  // migration.
  ASSERT_TRUE(ufUpgradePending(Options().DataRoot));
  std::vector<std::string> steps;
  TStructureUpgradeOptions options = Options();
  options.OnProgress = [&](const std::string& Text) { steps.push_back(Text); };
  EXPECT_TRUE(ufUpgradeTables(options));

  // The old values, the credit limit included, survive, and the new field is empty in each row.
  EXPECT_EQ(Customers("00"), (std::vector<std::string>{"C1 Acme 1500 []", "C2 Bolt 1500 []"}));
  EXPECT_EQ(Customers("01"), (std::vector<std::string>{"C9 Zeta 1500 []"}));
  EXPECT_NE(std::find(steps.begin(), steps.end(), "Updating Table: CUSTOMER.DB"), steps.end());
  // The new dictionary is installed and the pending one is gone; no work
  // folder is left behind.
  EXPECT_FALSE(ufUpgradePending(Options().DataRoot));
  EXPECT_FALSE(fs::exists(Root() / "upgrade.work"));
  bool installed = false;
  WithTable(Root() / "SysData" / "FIELDS.DB",
            [&](TTesselTable& Table) { installed = Table.Locate("FieldName", Variant("LOYALTY"), {}); });
  EXPECT_TRUE(installed);
  // A second run finds nothing pending and nothing changed.
  EXPECT_FALSE(ufUpgradeTables(Options()));
}

TEST_F(StructureUpgradeTest, TheCompanysSettingsStayAndOnlyProgramOwnedRowsAreReplaced) {
  // AcctCash and DateFormat belong to the company and must keep these values. ReportCategory
  // belongs to the program, so "Mine" must be overwritten.
  SetRsc("00", "AcctCash", "RscData", "1999");
  SetRsc("00", "DateFormat", "RscData", "yyyy-mm-dd");
  SetRsc("00", "ReportCategory", "RscMemo", "Mine");
  WithTable(Root() / "00" / "SYSRSC.DB", [](TTesselTable& Table) {
    // A deleted settings row must come back with the upgrade.
    ASSERT_TRUE(Table.Locate("RscName", Variant("BANK_ACCT"), {}));
    Table.Delete();
  });
  // Company "01" was not edited, so its text is the one the program supplies. It is read before
  // the upgrade, so the expected value does not depend on the result.
  const std::string defaultCategories = Rsc("01", "ReportCategory", "RscMemo");

  ASSERT_TRUE(ufUpgradeTables(Options()));
  EXPECT_EQ(Rsc("00", "AcctCash", "RscData"), "1999");
  EXPECT_EQ(Rsc("00", "DateFormat", "RscData"), "yyyy-mm-dd");
  EXPECT_EQ(Rsc("00", "ReportCategory", "RscMemo"), defaultCategories);
  // Reads the row's own name, so this checks that the row exists, whatever its value.
  EXPECT_NE(Rsc("00", "BANK_ACCT", "RscName"), "<missing>");
}

TEST_F(StructureUpgradeTest, AFailureInTheSecondCompanyLeavesEverythingAsItWas) {
  // Taken once for both failures: the second case also shows that the first left a root from which
  // the upgrade can be tried again.
  const auto before = Files();
  const struct {
    const char* Company;
    const char* Table;
  } failures[] = {{"01", "CUSTOMER.DB"}, {"01", "SYSRSC.DB"}};
  for (const auto& failure : failures) {
    TStructureUpgradeOptions options = Options();
    options.BeforeTable = [&](const std::string& CompanyId, const std::string& TableName) {
      // Thrown at a table of the second company, so the run has to leave the first one untouched
      // too. The exception must reach the caller with its type intact.
      if (CompanyId == failure.Company && TableName == failure.Table) throw std::runtime_error("disk full");
    };
    EXPECT_THROW(ufUpgradeTables(options), std::runtime_error) << failure.Table;
    const auto after = Files();
    // Equal counts, together with each old name being found below, mean that no file was added or
    // lost.
    EXPECT_EQ(after.size(), before.size()) << failure.Table;
    for (const auto& [name, bytes] : before) {
      const auto now = after.find(name);
      ASSERT_NE(now, after.end()) << name;
      // A plain comparison, so a mismatch reports the file name and not the whole contents.
      EXPECT_TRUE(now->second == bytes) << name << " changed after a failure at " << failure.Table;
    }
    EXPECT_TRUE(ufUpgradePending(Options().DataRoot));
  }
  // No brackets, so the customer table still has its old structure.
  EXPECT_EQ(Customers("00"), (std::vector<std::string>{"C1 Acme 1500", "C2 Bolt 1500"}));
  // The pending upgrade can be run again and succeeds.
  EXPECT_TRUE(ufUpgradeTables(Options()));
  EXPECT_EQ(Customers("01"), (std::vector<std::string>{"C9 Zeta 1500 []"}));
}

TEST_F(StructureUpgradeTest, TheBankAccountListBecomesBankRowsAndNumbersThePayments) {
  // Split at the commas, trimmed, and with empty parts dropped, this yields two accounts, Main and
  // Payroll.
  SetRsc("01", "BANK_ACCT", "RscMemo", " Main , Payroll,, ");
  const auto addPayment = [&](const char* Table, const char* Key, const char* Id, const char* Account,
                              const char* BankNo) {
    WithTable(Root() / "01" / Table, [&](TTesselTable& Payments) {
      Payments.Append();
      Payments.FieldByName(Key)->SetAsString(Id);
      Payments.FieldByName("BANK_ACCT")->SetAsString(Account);
      Payments.FieldByName("BANK_NO")->SetAsString(BankNo);
      Payments.Post();
    });
  };
  // H1 and H2 share an account and must get the same number. H3 already has one and keeps B7, H4
  // names an account that is not in the list and stays empty, and D1 shows that the detail table
  // is numbered too.
  addPayment("APPHD.DB", "APPHD_ID", "H1", "Main", "");
  addPayment("APPHD.DB", "APPHD_ID", "H2", "Main", "");
  addPayment("APPHD.DB", "APPHD_ID", "H3", "Payroll", "B7");
  addPayment("APPHD.DB", "APPHD_ID", "H4", "Other", "");
  addPayment("APPDT.DB", "APPDT_ID", "D1", "Payroll", "");
  const auto rows = [&](const std::string& CompanyId, const char* Table, const char* Key,
                        std::initializer_list<const char*> Fields) {
    std::vector<std::string> out;
    WithTable(Root() / CompanyId / Table, [&](TTesselTable& Rows) {
      for (Rows.First(); !Rows.Eof(); Rows.Next()) {
        std::string row = Rows.FieldByName(Key)->AsString();
        for (const char* field : Fields) row += " " + Rows.FieldByName(field)->AsString();
        out.push_back(row);
      }
    });
    return out;
  };
  // Copies the installed dictionary back to the temp folder. copy_file throws when the target
  // exists, so this works only after an upgrade has removed the pending files.
  const auto pendingAgain = [&] {
    for (const fs::directory_entry& entry : fs::directory_iterator(Root() / "SysData")) {
      const std::string stem = entry.path().stem().string();
      // The tables' files; a journal file the engine keeps beside them is none.
      if ((stem == "TABLES" || stem == "FIELDS" || stem == "INDEXES") && entry.path().extension() != ".JNL") {
        fs::copy_file(entry.path(), Root() / "temp" / entry.path().filename());
      }
    }
  };

  ASSERT_TRUE(ufUpgradeTables(Options()));
  // Two accounts with consecutive counter values as id and number; each
  // payment naming one receives its number unless it already has one.
  const std::vector<std::string> banks = rows("01", "BANK.DB", "BANK_ID", {"BANK_NO", "BANK_ACCT_NAME"});
  ASSERT_EQ(banks.size(), 2u);
  // The id is the text before the first blank. It is taken from the result because the counter's
  // value is not fixed; the checks below compare the rest with it.
  const std::string main = banks[0].substr(0, banks[0].find(' '));
  const std::string payroll = banks[1].substr(0, banks[1].find(' '));
  EXPECT_EQ(banks[0], main + " " + main + " Main");
  EXPECT_EQ(banks[1], payroll + " " + payroll + " Payroll");
  // Compared as numbers: Payroll takes the counter value right after Main.
  EXPECT_EQ(std::stoi(payroll), std::stoi(main) + 1);
  // "H4 " ends in a blank because the empty number is still joined on after one.
  EXPECT_EQ(rows("01", "APPHD.DB", "APPHD_ID", {"BANK_NO"}),
            (std::vector<std::string>{"H1 " + main, "H2 " + main, "H3 B7", "H4 "}));
  EXPECT_EQ(rows("01", "APPDT.DB", "APPDT_ID", {"BANK_NO"}), (std::vector<std::string>{"D1 " + payroll}));
  // The company with an empty list gets no bank rows.
  EXPECT_TRUE(rows("00", "BANK.DB", "BANK_ID", {}).empty());

  // A later upgrade adds no second row for an account BANK already holds.
  pendingAgain();
  ASSERT_TRUE(ufUpgradePending(Options().DataRoot));
  // Pending, yet false: the copied dictionary is the installed one, so it asks for no change of
  // structure.
  EXPECT_FALSE(ufUpgradeTables(Options()));
  EXPECT_EQ(rows("01", "BANK.DB", "BANK_ID", {"BANK_NO", "BANK_ACCT_NAME"}), banks);
}

TEST_F(StructureUpgradeTest, AFailureAfterTheBankAccountsMovedPutsThemBack) {
  SetRsc("00", "BANK_ACCT", "RscMemo", "Main");
  // Taken after the account list was set, so the list itself has to be back in place after the
  // failure as well.
  const auto before = Files();
  TStructureUpgradeOptions options = Options();
  options.BeforeTable = [&](const std::string& CompanyId, const std::string& TableName) {
    // Company "00" has an account to move, and the failure comes at the bank table of "01". That
    // makes the run give up after work on the first company that must not remain.
    if (CompanyId == "01" && TableName == "BANK.DB") throw std::runtime_error("disk full");
  };
  EXPECT_THROW(ufUpgradeTables(options), std::runtime_error);
  const auto after = Files();
  EXPECT_EQ(after.size(), before.size());
  for (const auto& [name, bytes] : before) {
    const auto now = after.find(name);
    ASSERT_NE(now, after.end()) << name;
    EXPECT_TRUE(now->second == bytes) << name << " changed after a failure";
  }
}

// Another workstation with a company open (through the program, or with a
// table of it open) keeps the upgrade away from every company: nothing is
// written, and the upgrade stays pending.
TEST_F(StructureUpgradeTest, AnUpgradeNeverTouchesACompanyOpenElsewhere) {
  const auto before = Files();
  // Two ways of holding a company: the program's own mark, and an open table without that mark.
  // The objects are static so that they live on after the lambda returns, until the child process
  // ends; the parent never creates them.
  const std::function<void()> holders[] = {
      [&] {
        static TComponent owner(nullptr);
        upMarkCompanyOpen(owner, (Root() / "01").string());
      },
      [&] {
        static TTesselTable table(nullptr);
        table.SetTableName((Root() / "01" / "CUSTOMER.DB").string());
        table.Open();
      },
  };
  for (const auto& hold : holders) {
    // The child reports "open" once it holds the company and then waits for a message. The upgrade
    // is thus tried while the company is certainly held, without relying on timing.
    ForkedProcess other([&](StepChannel& channel) {
      hold();
      channel.Send("open");
      channel.Receive();
    });
    ASSERT_EQ(other.Receive(), "open");
    // Only "01" is held, but the snapshot below covers "00" as well, so the refusal must come
    // before anything is written for either company.
    EXPECT_THROW(ufUpgradeTables(Options()), ECompanyError);
    other.Send("end");
    // The child must be gone before the next round, since the hold ends with its process.
    EXPECT_EQ(other.Wait(), 0);
    EXPECT_EQ(Files(), before);
    EXPECT_TRUE(ufUpgradePending(Options().DataRoot));
  }
  // With both holders gone the same upgrade goes through, so a finished process leaves no lasting
  // block.
  EXPECT_TRUE(ufUpgradeTables(Options()));
}

// An upgrade killed at any point: before its marker the start-up leaves
// everything as it was and the upgrade runs again; after it, the start-up
// finishes it. Never a company half upgraded.
TEST_F(StructureUpgradeTest, AnUpgradeKilledAnywhereIsUndoneOrFinishedAtStartUp) {
  const auto before = Files();
  // Index 0 is company "00", index 1 is company "01"; the brackets mark rows that have the new
  // field.
  const std::vector<std::string> oldRows[] = {{"C1 Acme 1500", "C2 Bolt 1500"}, {"C9 Zeta 1500"}};
  const std::vector<std::string> newRows[] = {{"C1 Acme 1500 []", "C2 Bolt 1500 []"}, {"C9 Zeta 1500 []"}};
  const struct {
    const char* step;  // a step of the swap, or "table:<id>:<name>" while building
    // Whether the start-up is expected to complete the upgrade (true) or to undo it (false).
    bool finished;
  } cases[] = {{"table:01:SYSRSC.DB", false}, {"swapped 00", true}};
  for (const auto& c : cases) {
    // Runs in a child, since _exit ends the process at once without unwinding or destructors, so
    // the upgrade gets no chance to tidy up. The code 9 shows that the wanted step was reached; a
    // run that went through would not return it.
    ForkedProcess run([&](StepChannel&) {
      TStructureUpgradeOptions options = Options();
      options.BeforeTable = [&](const std::string& Id, const std::string& Table) {
        if ("table:" + Id + ":" + Table == c.step) ::_exit(9);
      };
      options.OnStep = [&](const std::string& Step) {
        if (Step == c.step) ::_exit(9);
      };
      ufUpgradeTables(options);
    });
    ASSERT_EQ(run.Wait(), 9) << c.step;
    // Called directly in place of a whole start. It must clear the work folder whichever way the
    // case goes.
    upRecoverCompanyWork(Options().DataRoot);
    EXPECT_FALSE(fs::exists(Root() / "upgrade.work")) << c.step;
    // In the second case the child dies at the step "swapped 00", and both companies must still
    // end with the new rows. One new and one old would be the half upgraded state.
    EXPECT_EQ(Customers("00"), c.finished ? newRows[0] : oldRows[0]) << c.step;
    EXPECT_EQ(Customers("01"), c.finished ? newRows[1] : oldRows[1]) << c.step;
    EXPECT_EQ(ufUpgradePending(Options().DataRoot), !c.finished) << c.step;
    if (!c.finished) {
      EXPECT_EQ(Files(), before) << c.step;
      continue;
    }
    // Finished: back to the state before the upgrade for the next case.
    for (const auto& [name, bytes] : before) {
      // The upgrade removes the pending dictionary, so its files, and possibly their folder, have
      // to be made again.
      fs::create_directories((Root() / name).parent_path());
      std::ofstream(Root() / name, std::ios::binary | std::ios::trunc) << bytes;
    }
    // Files returns a finished map, so deleting while looping does not disturb a directory walk.
    // Lock files are in neither snapshot and stay.
    for (const auto& [name, bytes] : Files()) {
      if (before.count(name) == 0) fs::remove(Root() / name);
    }
  }
  // The run after the undone ones succeeds.
  EXPECT_TRUE(ufUpgradeTables(Options()));
  // This last run depends on the restoring above, as the finished case had used up the pending
  // dictionary.
  EXPECT_EQ(Customers("01"), newRows[1]);
}

// The program's start runs the pending upgrade while it opens its company.
TEST_F(StructureUpgradeTest, TheUpgradeRunsAsTheProgramOpensItsCompany) {
  // Set before the start, because the start is what calls it. The upgrade therefore runs while the
  // module itself is opening the company and must not be refused on that account.
  DataModule().OnUpgradeTables = [&](int) { return ufUpgradeTables(Options()); };
  StartDataModule();
  EXPECT_FALSE(ufUpgradePending(Options().DataRoot));
  // Frees the module first, because Customers opens the table exclusively.
  FreeDataModule();
  EXPECT_EQ(Customers("00"), (std::vector<std::string>{"C1 Acme 1500 []", "C2 Bolt 1500 []"}));
}

TEST_F(StructureUpgradeTest, TheHiddenFormRunsTheUpgradeForTheDataRoot) {
  // The form is given no root of its own, so the setting has to name it before the call.
  Settings().gExeDir = Options().DataRoot;
  std::unique_ptr<TfrmStruc> form(new TfrmStruc(nullptr));
  // The form is never shown; the method does its work without a visible window.
  EXPECT_TRUE(form->ufUpgradeTables(2));
  EXPECT_EQ(Customers("01"), (std::vector<std::string>{"C9 Zeta 1500 []"}));
  EXPECT_FALSE(ufUpgradePending(Options().DataRoot));
}

}  // namespace
}  // namespace norvik::test
