// The import and export loops over a company table.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "engine/query/dataset/program_table.h"
#include "platform/core/code_page.h"
#include "platform/data/field.h"
#include "seeded_root.h"
#include "shell/export_table.h"
#include "shell/import_table.h"
#include "support/forked_process.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

namespace fs = std::filesystem;

class ImportExportTableTest : public SeededRootTest {
 protected:
  ImportExportTableTest() {
    customers.SetTableName((Company() / "CUSTOMER.DB").string());
    customers.SetCachedUpdates(true);
    customers.Open();
  }
  ~ImportExportTableTest() override { customers.Close(); }

  void Add(const std::string& Id, const std::string& Name, const std::string& Address, const std::string& Limit) {
    customers.Append();
    customers.FieldByName("CUST_ID")->SetAsString(Id);
    customers.FieldByName("CUST_NAME")->SetAsString(Name);
    customers.FieldByName("BILL_ADD1")->SetAsString(Address);
    customers.FieldByName("CRED_LIMI")->SetAsString(Limit);
    customers.Post();
  }

  // Each row as "name|address|limit", in key order.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (customers.First(); !customers.Eof(); customers.Next()) {
      rows.push_back(customers.FieldByName("CUST_NAME")->AsString() + "|" +
                     customers.FieldByName("BILL_ADD1")->AsString() + "|" +
                     customers.FieldByName("CRED_LIMI")->AsString());
    }
    return rows;
  }

  void EmptyCustomers() {
    for (customers.First(); !customers.Eof();) customers.Delete();
    customers.CommitUpdates();
  }

  std::string File(const std::string& Name) const { return (dir.path() / Name).string(); }

  TImportEvents Events() {
    TImportEvents events;
    events.NextKey = [this](const std::string& Counter) {
      EXPECT_EQ(Counter, "CUST_ID");
      return "K" + std::to_string(++keys);
    };
    events.OnMismatch = [this](const std::string& Message) { mismatches.push_back(Message); };
    return events;
  }

  TCTable customers{nullptr};
  int keys = 0;
  std::vector<std::string> mismatches;
  const std::vector<std::string> names = {"CUST_NAME", "BILL_ADD1", "CRED_LIMI"};
};

TEST_F(ImportExportTableTest, AnExportImportsBackIdentically) {
  EmptyCustomers();
  Add("A1", R"(He said "hi", then left)", "12 Main St, Springfield", "1500.25");
  Add("A2", "\"", "first line\r\nsecond, \"quoted\" line", "0");
  Add("A3", "plain", "", "-3");
  Add("A4", "ends in a quote\"", "\"\",\"", "7");
  customers.CommitUpdates();
  const std::vector<std::string> before = Rows();

  ASSERT_EQ(upExportTextFile(customers, names, File("out.txt"), {}), 4);
  EmptyCustomers();
  EXPECT_EQ(upImportTextFile(customers, names, File("out.txt"), Events()), 4);
  customers.CommitUpdates();
  EXPECT_EQ(Rows(), before);
  EXPECT_TRUE(mismatches.empty());
  // Every row got a new key from the counter.
  customers.First();
  EXPECT_EQ(customers.FieldByName("CUST_ID")->AsString(), "K1");
}

TEST_F(ImportExportTableTest, AFailingImportLeavesNoRowAndAnEmptySelectionWritesNothing) {
  EmptyCustomers();
  std::ofstream(File("in.txt")) << "\"a\",\"x\",1\n\n\"b\",\"y\",2\n\"c\",\"z\",3\n";
  // The third row's key repeats the first: the table refuses it.
  TImportEvents events = Events();
  events.NextKey = [&](const std::string&) { return ++keys == 3 ? std::string("K1") : "K" + std::to_string(keys); };
  EXPECT_ANY_THROW(upImportTextFile(customers, names, File("in.txt"), events));
  EXPECT_TRUE(Rows().empty());

  EXPECT_ANY_THROW(upImportTextFile(customers, {}, File("in.txt"), Events()));
  EXPECT_TRUE(Rows().empty());

  // A value its field refuses is reported; the row keeps its other values.
  std::ofstream(File("bad.txt")) << "\"a\",\"x\",lots\n";
  EXPECT_EQ(upImportTextFile(customers, names, File("bad.txt"), Events()), 1);
  EXPECT_EQ(mismatches, (std::vector<std::string>{"Please check for the data type mismatch, lots"}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"a|x|"}));
  // Cancel undoes the rows of the import.
  customers.CancelUpdates();
  EXPECT_TRUE(Rows().empty());
}

// A folder or a missing file named as the import file is an error that says
// so, before any row is written.
TEST_F(ImportExportTableTest, AFolderOrAMissingFileIsRefusedWithItsReason) {
  EmptyCustomers();
  fs::create_directories(File("folder.txt"));
  const struct {
    std::string file;
    const char* reason;
  } cases[] = {
      {File("folder.txt"), "Is a directory"},
      {File("missing.txt"), "No such file or directory"},
  };
  for (const auto& c : cases) {
    try {
      upImportTextFile(customers, names, c.file, Events());
      ADD_FAILURE() << c.file << " was imported";
    } catch (const std::exception& error) {
      EXPECT_EQ(std::string(error.what()), "Cannot open file \"" + c.file + "\": " + c.reason + ".");
    }
    EXPECT_TRUE(Rows().empty());
  }
}

// How the bytes of a file are read: the encoding found, byte-order mark and
// line ends, and what refuses the whole file, line by line.
TEST_F(ImportExportTableTest, TheFileIsReadAsTextAndRefusedWithTheLinesThatAreNot) {
  const std::string longName(51, 'n');
  const struct {
    std::string bytes;
    std::vector<std::string> rows;  // stored, in key order
    std::string refusal;            // the message when the file is refused
  } cases[] = {
      // A byte-order mark is no part of the first value.
      {"\xEF\xBB\xBF\"Acme\",\"x\",1\r\n", {"Acme|x|1"}, ""},
      // A CR alone ends a record too.
      {"\"a\",\"x\",1\r\"b\",\"y\",2\r", {"a|x|1", "b|y|2"}, ""},
      // UTF-8 is stored in the code page; a windows-1252 file as it is.
      {"\"M\xC3\xBCller\",\"Stra\xC3\x9F" "e\",3\n", {"M\xFCller|Stra\xDF" "e|3"}, ""},
      {"\"M\xFCller\",\"x\",4\n", {"M\xFCller|x|4"}, ""},
      // A marked UTF-8 file with a line that is not UTF-8.
      {"\xEF\xBB\xBF\"a\",\"x\",1\n\"M\xFCller\",\"y\",2\n", {},
       "The file was not imported:\r\nLine 2: the text is not valid UTF-8 text."},
      // A character the code page has no byte for.
      {"\"a\"\r\n\"b\"\r\n\"\xE4\xB8\xAD\"\r\n", {},
       "The file was not imported:\r\nLine 3: the text holds characters that windows-1252 cannot store."},
      // A value longer than its field is reported, not cut; lines are counted
      // with the empty ones, and a value spanning lines counts them.
      {"\"a\"\n\n\"" + longName + "\",\"x\",1\n\"c\",\"1\r\n2\",1\n\"" + longName + "\"\n", {},
       "The file was not imported:\r\nLine 3: the value for CUST_NAME is 51 bytes long, more than the field's 50."
       "\r\nLine 6: the value for CUST_NAME is 51 bytes long, more than the field's 50."},
      // A quoted value never closed would swallow the rest of the file.
      {"\"a\",\"x\",1\n\"b,y\n\"c,z\n", {},
       "The file was not imported:\r\nLine 2: a quoted value is not closed before the end of the file."},
  };
  for (const auto& c : cases) {
    EmptyCustomers();
    std::ofstream(File("in.txt"), std::ios::binary) << c.bytes;
    try {
      upImportTextFile(customers, names, File("in.txt"), Events());
      EXPECT_EQ(c.refusal, "") << c.bytes;
    } catch (const EImportError& error) {
      EXPECT_EQ(error.what(), c.refusal) << c.bytes;
    }
    customers.CommitUpdates();
    std::vector<std::string> rows = Rows();
    EXPECT_EQ(rows, c.rows) << c.bytes;
  }
  // A file whose reading fails is an error with its reason, not an empty file.
  try {
    upImportTextFile(customers, names, "/proc/self/mem", Events());
    ADD_FAILURE() << "an unreadable file was imported";
  } catch (const std::exception& error) {
    EXPECT_EQ(std::string(error.what()), "Cannot read file \"/proc/self/mem\": Input/output error.");
  }
  EXPECT_TRUE(mismatches.empty());
}

// Text of a UTF-8 file is stored in the code page the tables hold and shows as
// it was written; the export writes it as the table holds it, so it imports
// back the same, and with UTF-8 as the installation's code page the export is
// the file itself.
TEST_F(ImportExportTableTest, AccentedTextRoundTripsThroughImportAndExport) {
  struct TRestoreCodePage {
    ~TRestoreCodePage() { SetCurrentCodePage(kCodePageWindows1252); }
  } restore;
  const std::string utf8 = "\"M\xC3\xBCller\",\"Stra\xC3\x9F" "e 1\",5\r\n";
  const struct {
    CodePageId page;
    std::string stored;
    std::string exported;
  } cases[] = {
      {kCodePageWindows1252, "M\xFCller", "\"M\xFCller\",\"Stra\xDF" "e 1\",5\r\n"},
      {kCodePageUtf8, "M\xC3\xBCller", utf8},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(SetCurrentCodePage(c.page));
    EmptyCustomers();
    std::ofstream(File("in.txt"), std::ios::binary) << utf8;
    ASSERT_EQ(upImportTextFile(customers, names, File("in.txt"), Events()), 1);
    customers.CommitUpdates();
    customers.First();
    const std::string name = customers.FieldByName("CUST_NAME")->AsString();
    EXPECT_EQ(name, c.stored);
    EXPECT_EQ(CodePageToUtf8(name), "M\xC3\xBCller");  // as the screen shows it
    const std::vector<std::string> before = Rows();

    ASSERT_EQ(upExportTextFile(customers, names, File("out.txt"), {}), 1);
    EXPECT_EQ(FileBytes(File("out.txt")), c.exported);
    EXPECT_EQ(CodePageToUtf8(FileBytes(File("out.txt"))), utf8);
    EmptyCustomers();
    ASSERT_EQ(upImportTextFile(customers, names, File("out.txt"), Events()), 1);
    customers.CommitUpdates();
    EXPECT_EQ(Rows(), before) << c.page;
  }
}

// A memo is exported with its text, which imports back; an empty table gives
// an empty file, as the export writes no header line.
TEST_F(ImportExportTableTest, AMemoIsExportedWithItsText) {
  EmptyCustomers();
  const std::string note = "first line\r\nsecond, \"quoted\" line";
  Add("A1", "Acme", "", "1");
  customers.Edit();
  customers.FieldByName("NOTE")->SetAsString(note);
  customers.Post();
  customers.CommitUpdates();
  const std::vector<std::string> fields = {"CUST_NAME", "NOTE"};
  ASSERT_EQ(upExportTextFile(customers, fields, File("out.txt"), {}), 1);
  EXPECT_EQ(FileBytes(File("out.txt")), "\"Acme\",\"first line\r\nsecond, \"\"quoted\"\" line\"\r\n");
  EmptyCustomers();
  ASSERT_EQ(upImportTextFile(customers, fields, File("out.txt"), Events()), 1);
  customers.CommitUpdates();
  customers.First();
  EXPECT_EQ(customers.FieldByName("NOTE")->AsString(), note);

  EmptyCustomers();
  std::ofstream(File("empty.txt")) << "stale";
  EXPECT_EQ(upExportTextFile(customers, fields, File("empty.txt"), {}), 0);
  EXPECT_TRUE(fs::exists(File("empty.txt")));
  EXPECT_EQ(FileBytes(File("empty.txt")), "");
}

// The table's rows as "id|name", read by a table of its own.
std::vector<std::string> TableRows(const std::string& TableName) {
  TCTable table(nullptr);
  table.SetTableName(TableName);
  table.Open();
  std::vector<std::string> rows;
  for (table.First(); !table.Eof(); table.Next()) {
    rows.push_back(table.FieldByName("CUST_ID")->AsString() + "|" + table.FieldByName("CUST_NAME")->AsString());
  }
  table.Close();
  return rows;
}

// An import killed anywhere before its rows are saved leaves none of them:
// the next process to open the table finds it as it was, and can import.
class ImportCrashTest : public SeededRootTest {
 protected:
  std::string Table() const { return (Company() / "CUSTOMER.DB").string(); }
  std::string File() const { return (dir.path() / "in.txt").string(); }
  const std::vector<std::string> names = {"CUST_NAME", "BILL_ADD1", "CRED_LIMI"};
};

TEST_F(ImportCrashTest, AnImportKilledAnywhereLeavesNoneOfItsRows) {
  constexpr int kRows = 40;
  {
    std::ofstream out(File(), std::ios::binary);
    for (int i = 1; i <= kRows; ++i) out << "\"Imported " << i << "\",\"Street " << i << "\"," << i << "\r\n";
  }
  const std::vector<std::string> before = TableRows(Table());
  // Killed while the key of that row is drawn (0: after the last row, with
  // the rows waiting to be saved), in an import of its own or inside the
  // transaction the import window holds until Save.
  for (const bool held : {false, true}) {
    for (const int killAt : {1, 2, 17, kRows, 0}) {
      if (killAt == 0 && !held) continue;
      ForkedProcess child([&](StepChannel& channel) {
        TCTable customers(nullptr);
        customers.SetTableName(Table());
        customers.SetCachedUpdates(true);
        std::optional<TImportTransaction> window;
        if (held) window.emplace(customers);
        int drawn = 0;
        TImportEvents events;
        events.NextKey = [&](const std::string&) {
          if (++drawn == killAt) ::kill(::getpid(), SIGKILL);
          return "Z" + std::to_string(drawn);
        };
        upImportTextFile(customers, names, File(), events);
        channel.Send("imported " + std::to_string(customers.RecordCount()));
        channel.Receive();
        ::kill(::getpid(), SIGKILL);
      });
      if (killAt == 0) {
        EXPECT_EQ(child.Receive(), "imported " + std::to_string(before.size() + kRows));
        // Another workstation does not see the unsaved rows.
        EXPECT_EQ(TableRows(Table()), before);
        child.Send("die");
      }
      EXPECT_EQ(child.Wait(), -1) << killAt;
      EXPECT_EQ(TableRows(Table()), before) << "killed at " << killAt << (held ? " in the window" : "");
    }
  }
  // The table is sound and free: an import now keeps every row.
  TCTable customers(nullptr);
  customers.SetTableName(Table());
  int drawn = 0;
  TImportEvents events;
  events.NextKey = [&](const std::string&) { return "Z" + std::to_string(++drawn); };
  EXPECT_EQ(upImportTextFile(customers, names, File(), events), kRows);
  customers.Close();
  EXPECT_EQ(TableRows(Table()).size(), before.size() + kRows);
}

}  // namespace
}  // namespace norvik::test
