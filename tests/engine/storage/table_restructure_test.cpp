// Table restructure: the way chosen for each kind of change and what each
// leaves on disk, the problems reported for single records, and the old table
// left as it was after an abandoned or failed restructure.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/storage/engine_error_codes.h"
#include "engine/storage/restructure_fixture.h"

namespace norvik::test {
namespace {

// The fields of the sample table R in place order. Code that edits a definition counts Fields from
// 0, while KeyOn takes field numbers from 1, so AMOUNT is Fields[4] in one and {5} in the other.
const std::vector<std::string> kAllFields = {"ID", "NAME", "CODE", "NOTE", "AMOUNT"};
// Where the first record starts in R.DAT: after the header and one descriptor per field. The 5 is
// R's field count and has to follow kAllFields.
constexpr std::size_t kRecordsOffset = kDataHeaderSize + 5 * kFieldDescriptorSize;

// The bytes of a file from Offset on.
std::string Tail(const std::string& Bytes, std::size_t Offset) {
  // An offset past the end yields an empty string, where substr alone would throw
  // std::out_of_range.
  return Bytes.size() <= Offset ? std::string() : Bytes.substr(Offset);
}

// Keeps the order of the snapshot, so two results compare equal only when the same names come in
// the same order.
std::vector<std::string> Names(const std::vector<std::pair<std::string, std::string>>& Files) {
  std::vector<std::string> names;
  for (const auto& file : Files) names.push_back(file.first);
  return names;
}

class TableRestructureTest : public RestructureTest {};

TEST_F(TableRestructureTest, RenamingFieldsAndIndexesRewritesOnlyTheDescriptors) {
  CreateR();
  const auto before = Folder();
  const auto rows = Rows("R", kAllFields);
  // Every test starts from the table's present definition and edits only what it is about, so
  // whatever is left alone counts as unchanged for the restructure.
  TRestructureOptions options = DefinitionOf("R");
  options.Definition.Fields[1].FieldName = "FULLNAME";
  options.Definition.Indexes[1].IndexName = "ByFullName";
  options.Definition.Description = "renamed";
  options.Definition.UserMajorVersion = 4;
  Restructure("R", options);

  // Records, index pages and BLOB blocks are untouched; no other file appears.
  const auto after = Folder();
  // This has to be an ASSERT: the loop below uses one index for both snapshots, which holds only
  // while they list the same files.
  ASSERT_EQ(Names(after), Names(before));
  for (std::size_t i = 0; i < before.size(); ++i) {
    const std::string& name = before[i].first;
    // Picks how much of each file may differ. The .DAT may change in its header and field
    // descriptors and the .IDX in its header; any other file, such as the .BLB, is compared from
    // its first byte.
    const std::size_t from = name.ends_with(".DAT")   ? kRecordsOffset
                             : name.ends_with(".IDX") ? kIndexHeaderSize
                                                      : 0;
    EXPECT_EQ(before[i].second.size(), after[i].second.size()) << name;
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole binary files; the file
    // name is enough to find it.
    EXPECT_TRUE(Tail(before[i].second, from) == Tail(after[i].second, from)) << name;
  }
  // The same values must come back under the new field name, which shows that the record layout
  // was not moved.
  EXPECT_EQ(Rows("R", {"ID", "FULLNAME", "CODE", "NOTE", "AMOUNT"}), rows);
  auto cursor = NewCursor("R");
  cursor->Open();
  EXPECT_EQ(cursor->GetDescription(), "renamed");
  EXPECT_EQ(cursor->GetUserMajorVersion(), 4);
  EXPECT_NO_THROW(cursor->SwitchToIndex("ByFullName"));
  // The old index name must be gone, not kept beside the new one.
  EXPECT_EQ(test::EngineErrorOf([&] { cursor->SwitchToIndex("ByName"); }), kInvalidIndexName);
}

TEST_F(TableRestructureTest, AddingAnIndexBuildsOnlyThatIndex) {
  CreateR();
  const std::string data = FileBytes(dir.file("R.DAT"));
  const std::string index = FileBytes(dir.file("R.IDX"));
  TRestructureOptions options = DefinitionOf("R");
  // Field number 5 is AMOUNT. The definition goes to the end of the list, so the existing indexes
  // keep their numbers.
  options.Definition.Indexes.push_back(KeyOn("ByAmount", {5}));
  Restructure("R", options);

  EXPECT_EQ(Tail(FileBytes(dir.file("R.DAT")), kRecordsOffset), Tail(data, kRecordsOffset));
  // The pages of the existing indexes stay where they were, as they were;
  // the new index's pages come after them.
  const std::string rebuilt = FileBytes(dir.file("R.IDX"));
  // Makes sure the file has grown before the old page range is cut out of it; that range is then
  // present in full.
  ASSERT_GT(rebuilt.size(), index.size());
  EXPECT_TRUE(rebuilt.substr(kIndexHeaderSize, index.size() - kIndexHeaderSize) ==
              index.substr(kIndexHeaderSize));
  EXPECT_EQ(CheckR(), "");
  // The index file is kept as a backup on this path too, although the records were not rebuilt.
  EXPECT_TRUE(std::filesystem::exists(dir.file("R.IBK")));

  auto cursor = NewCursor("R");
  cursor->Open();
  cursor->SwitchToIndex("ByAmount");
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(cursor->GetRecordSize()));
  std::vector<std::string> order;
  cursor->MoveToBOF();
  while (cursor->GetNextRecord(buffer.data()) == 0) {
    order.push_back(FieldText(*cursor, buffer.data(), 2));
  }
  // delta has no amount and sorts before every value; the others follow by amount: 10, 20, 30, 50.
  EXPECT_EQ(order, (std::vector<std::string>{"delta", "alpha", "bravo", "charlie", "echo"}));
}

TEST_F(TableRestructureTest, ATypeChangeRebuildsTheTableAndReportsValuesThatDoNotConvert) {
  CreateR();
  TRestructureOptions options = DefinitionOf("R");
  options.Definition.Fields[2].FieldType = kFieldInteger;  // CODE: string(20) -> integer
  // The size of 20 belonged to the string type, so it is reset together with the type.
  options.Definition.Fields[2].FieldSize = 0;
  std::vector<TProblem> problems;
  Restructure("R", options, {.Problems = &problems});

  // One report for five records: "12", "300" and "-4" convert, delta's null stays null without a
  // report, and only bravo's "n/a" fails.
  EXPECT_EQ(problems, (std::vector<TProblem>{{TRestructureProblem::ConversionFailed, "CODE"}}));
  const std::vector<TRowText> rows = Rows("R", {"ID", "NAME", "CODE", "AMOUNT"});
  // A value that does not convert becomes 0 and its record is kept, so bravo reads "0" while
  // delta, null from the start, reads "-".
  EXPECT_EQ(rows, (std::vector<TRowText>{{"1", "alpha", "12", "10"},
                                         {"2", "bravo", "0", "20"},
                                         {"3", "charlie", "300", "30"},
                                         {"4", "delta", "-", "-"},
                                         {"5", "echo", "-4", "50"}}));
  const std::vector<TRowText> notes = Rows("R", {"NOTE"});
  for (std::size_t i = 0; i < notes.size(); ++i) {
    // Compares by position with the rows R was filled from; a record without a note reads as "-".
    EXPECT_EQ(notes[i][0], SampleRRows()[i].Note.value_or("-"));
  }
  EXPECT_EQ(CheckR(), "");
  // The auto-increment counter goes on where it was.
  auto cursor = NewCursor("R");
  cursor->Open();
  // Five records were numbered 1 to 5. A rebuild that lost the counter would hand out a used ID,
  // so the insert below must get 6.
  EXPECT_EQ(cursor->GetLastAutoInc(), 5);
  Insert(*cursor, {"foxtrot", std::nullopt, std::nullopt, 60});
  cursor->Close(false);
  EXPECT_EQ(Rows("R", {"ID"}).back(), TRowText{"6"});
}

TEST_F(TableRestructureTest, WithoutAProblemHandlerAValueThatDoesNotConvertFailsTheRestructure) {
  CreateR();
  const auto before = Folder();
  TRestructureOptions options = DefinitionOf("R");
  options.Definition.Fields[2].FieldType = kFieldInteger;
  options.Definition.Fields[2].FieldSize = 0;
  // The same change as in the test before, but with no handler to accept bravo's "n/a" the
  // restructure raises an error, and the folder must match its snapshot exactly.
  EXPECT_EQ(test::EngineErrorOf([&] { Restructure("R", options); }), kInvalidFieldDefinition);
  EXPECT_EQ(FolderChanges(before), "");
}

TEST_F(TableRestructureTest, ADroppedFieldIsReportedForEveryRecordUntilReportsStop) {
  struct Case {
    const char* Name;
    int StopAfter;
    std::size_t Reports;
  };
  // -1 lets the reports run through all five records. With 2 the handler ends the reports after
  // the second one, yet the restructure itself still completes, as the check on the rows shows.
  for (const Case& c : {Case{"every record", -1, 5}, Case{"stopped after two", 2, 2}}) {
    SCOPED_TRACE(c.Name);
    CreateR();
    TRestructureOptions options = DefinitionOf("R");
    options.Definition.Fields.erase(options.Definition.Fields.begin() + 4);  // AMOUNT
    std::vector<TProblem> problems;
    Restructure("R", options, {.Problems = &problems, .StopAfter = c.StopAfter});
    EXPECT_EQ(problems.size(), c.Reports);
    for (const TProblem& problem : problems) {
      EXPECT_EQ(problem, (TProblem{TRestructureProblem::FieldDropped, "AMOUNT"}));
    }
    // "no field" is what the row reader gives for a name the table no longer has, as distinct from
    // "-" for a null value.
    EXPECT_EQ(Rows("R", {"NAME", "AMOUNT"}).front(), (TRowText{"alpha", "no field"}));
    // Each case creates R under the same file names, so the folder is emptied before the next one.
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directories(dir.path());
  }
}

TEST_F(TableRestructureTest, FieldsKeepTheirValuesByNumberWhenTheyMoveAndAreRenumbered) {
  CreateR();
  TRestructureOptions options = DefinitionOf("R");
  // AMOUNT moves to the front under a new name and becomes a small integer;
  // CODE is dropped; a new field comes last with a default.
  std::vector<TFieldDescriptor> fields = {
      options.Definition.Fields[4], options.Definition.Fields[0], options.Definition.Fields[1],
      options.Definition.Fields[3]};
  // The copied descriptor still carries field number 5, and that number, not the name or the
  // place, ties QTY to the old AMOUNT values.
  fields[0].FieldName = "QTY";
  fields[0].FieldType = kFieldSmallInt;
  TFieldDescriptor added = Field("FLAG", kFieldString, 3);
  // The old table has the numbers 1 to 5 only, so 9 marks a field without old values; each
  // existing record gets its default.
  added.FieldNo = 9;
  added.DefaultValue = "new";
  fields.push_back(added);
  options.Definition.Fields = fields;
  // Indexes in the definition refer to fields by the numbers they have there, so 5 means QTY even
  // though it now stands first.
  options.Definition.Indexes.push_back(KeyOn("ByQty", {5}));
  std::vector<TProblem> problems;
  Restructure("R", options, {.Problems = &problems});

  EXPECT_EQ(problems.size(), 5u);  // CODE dropped, once per record
  EXPECT_EQ(Rows("R", {"QTY", "ID", "NAME", "FLAG"}),
            (std::vector<TRowText>{{"10", "1", "alpha", "new"},
                                   {"20", "2", "bravo", "new"},
                                   {"30", "3", "charlie", "new"},
                                   {"-", "4", "delta", "new"},
                                   {"50", "5", "echo", "new"}}));
  auto cursor = NewCursor("R");
  cursor->Open();
  // Places count from 1. The requested numbers 5, 1, 2, 4, 9 come out as 1, 2, 3, 4, 5 in the new
  // table.
  for (int place = 1; place <= cursor->GetFieldCount(); ++place) {
    EXPECT_EQ(cursor->GetFieldDesc(place).FieldNo, place);
  }
  // Index 2 is ByQty, after the primary index and ByName. Its key was given as field 5 and must
  // now name field 1, or it would sort by FLAG.
  EXPECT_EQ(cursor->GetIndexFields(2), (std::vector<std::uint16_t>{1}));
  cursor->Close(false);
  EXPECT_EQ(CheckR(), "");
}

TEST_F(TableRestructureTest, AbandoningLeavesTheFilesAsTheyWereAndNoTemporaryTable) {
  struct Case {
    const char* Name;
    void (*Change)(TRestructureOptions&);
  };
  const Case cases[] = {
      {"full rebuild",
       [](TRestructureOptions& Options) {
         Options.Definition.Fields[2].FieldType = kFieldInteger;
         Options.Definition.Fields[2].FieldSize = 0;
       }},
      {"index rebuild",
       [](TRestructureOptions& Options) {
         // ByCode has no duplicate to report, as it is not unique; the problem comes from
         // UniqueAmount alone.
         Options.Definition.Indexes.push_back(KeyOn("ByCode", {3}));
         Options.Definition.Indexes.push_back(KeyOn("UniqueAmount", {5}, true));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Two rows without an amount break the unique index.
    std::vector<TRRow> rows = SampleRRows();
    // golf's code "1" converts, so the full rebuild still meets just bravo's "n/a". For the index
    // rebuild, golf and delta both have a null amount, and two nulls count as the same key in a
    // unique index.
    rows.push_back({"golf", "1", std::nullopt, std::nullopt});
    CreateR("R", rows);
    const auto before = Folder();
    TRestructureOptions options = DefinitionOf("R");
    c.Change(options);
    std::vector<TProblem> problems;
    // AbandonAt 0 gives up at the first problem, so one report is expected in both cases.
    Restructure("R", options, {.Problems = &problems, .AbandonAt = 0});
    EXPECT_EQ(problems.size(), 1u);
    EXPECT_EQ(FolderChanges(before), "");
    EXPECT_EQ(CheckR(), "");
    EXPECT_EQ(Rows("R", kAllFields).size(), rows.size());
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directories(dir.path());
  }
}

TEST_F(TableRestructureTest, TheOldFilesAreKeptAsBackupsUnlessNoBackup) {
  for (const bool noBackup : {false, true}) {
    SCOPED_TRACE(noBackup ? "NoBackup" : "backups kept");
    CreateR();
    const std::string data = FileBytes(dir.file("R.DAT"));
    const std::string index = FileBytes(dir.file("R.IDX"));
    const std::string blob = FileBytes(dir.file("R.BLB"));
    TRestructureOptions options = DefinitionOf("R");
    // All amounts fit a small integer, so no handler is needed, and the type change forces a full
    // rebuild that replaces all three files.
    options.Definition.Fields[4].FieldType = kFieldSmallInt;
    options.NoBackup = noBackup;
    Restructure("R", options);

    // Both lists are in name order, as the folder snapshot is. With backups each old file stays
    // under its own extension: .DAT as .DBK, .IDX as .IBK, .BLB as .BBK.
    const std::vector<std::string> expected =
        noBackup ? std::vector<std::string>{"R.BLB", "R.DAT", "R.IDX"}
                 : std::vector<std::string>{"R.BBK", "R.BLB", "R.DAT", "R.DBK", "R.IBK", "R.IDX"};
    EXPECT_EQ(Names(Folder()), expected);
    if (!noBackup) {
      // The backups must equal the old files byte for byte, not merely hold the same rows.
      EXPECT_TRUE(FileBytes(dir.file("R.DBK")) == data);
      EXPECT_TRUE(FileBytes(dir.file("R.IBK")) == index);
      EXPECT_TRUE(FileBytes(dir.file("R.BBK")) == blob);
    }
    EXPECT_EQ(Rows("R", {"NAME", "AMOUNT"})[4], (TRowText{"echo", "50"}));
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directories(dir.path());
  }
}

TEST_F(TableRestructureTest, AUniqueIndexOverDuplicatesNamesTheIndexAndRemovesTheRecord) {
  std::vector<TRRow> rows = SampleRRows();
  // The sixth record repeats the name bravo but differs in code and note, so the checks below can
  // tell which of the two was kept.
  rows.push_back({"bravo", "99", "a second bravo", 70});
  CreateR("R", rows);
  const auto before = Folder();
  TRestructureOptions options = DefinitionOf("R");
  options.Definition.Indexes.push_back(KeyOn("UniqueName", {2}, true));

  // Without a handler the restructure fails with the duplicate key.
  EXPECT_EQ(test::EngineErrorOf([&] { Restructure("R", options); }), kDuplicateKey);
  // The failed run must leave nothing behind, since the run with a handler below works on the same
  // table.
  EXPECT_EQ(FolderChanges(before), "");

  std::vector<TProblem> problems;
  Restructure("R", options, {.Problems = &problems});
  EXPECT_EQ(problems, (std::vector<TProblem>{{TRestructureProblem::DuplicateKey, "UniqueName"}}));
  // bravo still has the code "n/a", so the earlier record stays and the later one, with code "99",
  // is removed.
  EXPECT_EQ(
      Rows("R", {"NAME", "CODE"}),
      (std::vector<TRowText>{
          {"alpha", "12"}, {"bravo", "n/a"}, {"charlie", "300"}, {"delta", "-"}, {"echo", "-4"}}));
  EXPECT_EQ(CheckR(), "");
  auto cursor = NewCursor("R");
  cursor->Open();
  EXPECT_EQ(cursor->GetTableRecordCount(), 5);
  // The removed record's slot and BLOB blocks are reused.
  const std::int64_t blobSize = std::filesystem::file_size(dir.file("R.BLB"));
  // The note is the same text as that of the removed record, so it fits the freed blocks exactly
  // and the BLOB file must keep its size.
  Insert(*cursor, {"hotel", "1", "a second bravo", 1});
  cursor->Close(false);
  EXPECT_EQ(std::filesystem::file_size(dir.file("R.BLB")), blobSize);
  EXPECT_EQ(CheckR(), "");
}

TEST_F(TableRestructureTest, ADuplicateInTheNewTableIsReportedAndTheRecordLeftOut) {
  std::vector<TRRow> rows = SampleRRows();
  rows.push_back({"bravo", "99", std::nullopt, 70});
  CreateR("R", rows);
  TRestructureOptions options = DefinitionOf("R");
  // The type change forces a full rebuild. The duplicate is therefore met while records go into a
  // new table, not while an index is added to the old one as in the test above.
  options.Definition.Fields[4].FieldType = kFieldSmallInt;
  options.Definition.Indexes[1].Unique = true;  // ByName
  std::vector<TProblem> problems;
  Restructure("R", options, {.Problems = &problems});
  EXPECT_EQ(problems, (std::vector<TProblem>{{TRestructureProblem::DuplicateKey, "ByName"}}));
  // Six records went in; the second bravo is the one missing.
  EXPECT_EQ(Rows("R", {"NAME"}).size(), 5u);
  EXPECT_EQ(CheckR(), "");
}

TEST_F(TableRestructureTest, ARecordThatBreaksANewFieldRuleIsReportedWithTheField) {
  CreateR();
  TRestructureOptions options = DefinitionOf("R");
  options.Definition.Fields[4].Required = 1;  // delta has no amount
  std::vector<TProblem> problems;
  Restructure("R", options, {.Problems = &problems});
  EXPECT_EQ(problems, (std::vector<TProblem>{{TRestructureProblem::FieldRule, "AMOUNT"}}));
  // A record that breaks the rule is left out, so delta goes and four of the five remain. A value
  // that does not convert, by contrast, keeps its record.
  EXPECT_EQ(Rows("R", {"NAME"}).size(), 4u);
}

// Every write (or rename) of a restructure is made to fail in turn: until
// the restructure gets through, each failure leaves the old table as it was
// (once opened again) and no other file behind.
TEST_F(TableRestructureTest, AFailureAtAnyWriteOrRenameLeavesTheOldTableIntact) {
  struct Case {
    const char* Name;
    void (*Change)(TRestructureOptions&);
    // Chooses what is made to fail: a rename when true, writes when false.
    bool Renames;
  };
  const Case cases[] = {
      {"full rebuild, writes",
       [](TRestructureOptions& Options) {
         Options.Definition.Fields[4].FieldType = kFieldSmallInt;
       },
       false},
      {"full rebuild, renames",
       [](TRestructureOptions& Options) {
         Options.Definition.Fields[4].FieldType = kFieldSmallInt;
       },
       true},
      {"full rebuild without backups, renames",
       [](TRestructureOptions& Options) {
         Options.Definition.Fields[4].FieldType = kFieldSmallInt;
         Options.NoBackup = true;
       },
       true},
      {"index rebuild, writes",
       [](TRestructureOptions& Options) {
         Options.Definition.Indexes.push_back(KeyOn("ByCode", {3}));
       },
       false},
      {"descriptors, writes",
       [](TRestructureOptions& Options) { Options.Definition.Fields[1].FieldName = "LABEL"; },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    bool succeeded = false;
    // Every early step, then ever wider apart, so the run stays short.
    for (int failAt = 0; failAt < 2000 && !succeeded; failAt += 1 + failAt / 4) {
      // The failing step runs 0, 1, 2, 3, 4, 6, 8, 11, 14, 18 and so on, the gap growing by a
      // quarter of the position. The folder and the table are made anew each time, so a failure
      // never builds on an earlier one.
      SCOPED_TRACE(failAt);
      std::filesystem::remove_all(dir.path());
      std::filesystem::create_directories(dir.path());
      CreateR();
      const auto before = Folder();
      const auto rows = Rows("R", kAllFields);
      TRestructureOptions options = DefinitionOf("R");
      c.Change(options);
      // The counters already include what creating and reading R cost. Adding failAt to their
      // present values counts the failure from the start of the restructure.
      if (c.Renames) {
        env.FailOneRename = env.Renames + failAt;
      } else {
        env.FailWritesAfter = env.Writes + failAt;
      }
      const int error = test::EngineErrorOf([&] { Restructure("R", options); });
      // Failures are switched off before the table is opened again; otherwise the recovery done by
      // that open would fail as well.
      env.Heal();
      // No failure reached the restructure, so it has completed and the new table is checked
      // instead of the old one. Setting succeeded ends the loop.
      if (error == 0) {
        succeeded = true;
        EXPECT_EQ(CheckR(), "");
        continue;
      }
      // The next open replays what a write cut short (the journal's work).
      ASSERT_EQ(Rows("R", kAllFields), rows);
      // The folder is compared only after Rows has opened the table, because that open is what
      // puts back files cut short in the middle of a write.
      ASSERT_EQ(FolderChanges(before), "");
      ASSERT_EQ(CheckR(), "");
    }
    // Without this, a case in which the restructure failed at every tried step up to the limit
    // would pass unnoticed.
    EXPECT_TRUE(succeeded);
  }
}

TEST_F(TableRestructureTest, ThePrivateDirectoryPlaysNoPartAndRenamesAcrossDevicesCopy) {
  CreateR();
  // A private folder that cannot hold a table: the new table is built beside the old one.
  session->SetPrivateDir(dir.file("no such folder"));
  // Makes every move of the finished files meet the condition in which a plain rename between
  // devices is refused.
  env.RenameCrossesDevices = true;
  TRestructureOptions options = DefinitionOf("R");
  options.Definition.Fields[4].FieldType = kFieldSmallInt;
  Restructure("R", options);
  EXPECT_EQ(Rows("R", {"NAME", "AMOUNT"}).back(), (TRowText{"echo", "50"}));
  // The same six names as after an ordinary rebuild with backups: copying instead of renaming must
  // leave no temporary file over.
  EXPECT_EQ(Names(Folder()),
            (std::vector<std::string>{"R.BBK", "R.BLB", "R.DAT", "R.DBK", "R.IBK", "R.IDX"}));
}

TEST_F(TableRestructureTest, TheCursorMustBeClosedExclusiveAndWritable) {
  CreateR();
  TRestructureOptions options = DefinitionOf("R");
  // This cursor and the read-only one are never opened; their settings alone are enough for the
  // refusal.
  auto shared = NewCursor("R", false);
  EXPECT_EQ(test::EngineErrorOf([&] { shared->RestructureTable(options); }), kMustBeExclusive);
  auto readOnly = NewCursor("R");
  readOnly->SetReadOnly(true);
  EXPECT_EQ(test::EngineErrorOf([&] { readOnly->RestructureTable(options); }), kAccessDenied);
  auto open = NewCursor("R");
  open->Open();
  EXPECT_EQ(test::EngineErrorOf([&] { open->RestructureTable(options); }), kTableInUse);
  // The exclusive cursor has to let go of the table before the next one is tried.
  open->Close(false);
  // The definition is spoiled last, so the refusals above can come only from the state of the
  // cursor and not from the block size.
  options.Definition.BlobBlockSize = 32;
  auto cursor = NewCursor("R");
  EXPECT_EQ(test::EngineErrorOf([&] { cursor->RestructureTable(options); }), kBlobLimits);
  EXPECT_FALSE(cursor->IsOpen());
}

TEST_F(TableRestructureTest, ProgressIsToldForEveryRecordSlot) {
  CreateR();
  TRestructureOptions options = DefinitionOf("R");
  options.Definition.Fields[4].FieldType = kFieldSmallInt;
  auto cursor = NewCursor("R");
  std::vector<std::pair<std::int32_t, int>> steps;
  cursor->SetRestructureProgressHandler(
      [&](std::int32_t RecordNo, int Percent) { steps.emplace_back(RecordNo, Percent); });
  cursor->RestructureTable(options);
  // The percentage is the record number over the five slots: 1 of 5 is 20, 5 of 5 is 100. The
  // handler is called once per slot, in order.
  EXPECT_EQ(steps, (std::vector<std::pair<std::int32_t, int>>{
                       {1, 20}, {2, 40}, {3, 60}, {4, 80}, {5, 100}}));
}

TEST_F(TableRestructureTest, AnInMemoryTableIsRestructuredAmongTheInMemoryTables) {
  auto creator = NewCursor("M");
  creator->SetInMemory(true);
  creator->CreateTable(0, 0, 1, 0, false, "", "", 512, RFields(), {KeyOn("", {1})}, true, false);
  auto cursor = NewCursor("M");
  // The second cursor must be marked too, before it opens, to look for M among the in-memory
  // tables and not on disk.
  cursor->SetInMemory(true);
  cursor->Open();
  for (const TRRow& row : SampleRRows()) Insert(*cursor, row);
  TRestructureOptions options;
  // The definition is read from the open cursor, here and for the index below, so both copies must
  // be taken before Close.
  options.Definition.Fields = cursor->Fields().Fields();
  options.Definition.Fields[2].FieldType = kFieldInteger;
  options.Definition.Fields[2].FieldSize = 0;
  options.Definition.Indexes = {cursor->Table()->IndexFile().GetIndexDef(0)};
  cursor->Close(false);
  std::vector<TProblem> problems;
  // The handler leaves both flags as they come in, which lets the restructure go on: bravo's "n/a"
  // is reported once and all five records stay.
  cursor->SetRestructureProblemHandler(
      [&](TRestructureProblem Kind, std::string_view Name, bool&, bool&) {
        problems.push_back({Kind, std::string(Name)});
      });
  cursor->RestructureTable(options);
  EXPECT_EQ(problems.size(), 1u);
  cursor->Open();
  EXPECT_EQ(cursor->GetTableRecordCount(), 5);
  EXPECT_EQ(cursor->GetFieldDesc(3).FieldType, kFieldInteger);
  cursor->Close(false);
  // Neither the table, nor the rebuild, nor a backup may have written a file.
  EXPECT_TRUE(Folder().empty());
}

}  // namespace
}  // namespace norvik::test

namespace norvik::test {
namespace {

// A model of a table whose fields come and go, change names, places and
// types: every restructure must leave the rows the model holds.
struct TModelField {
  // The number the field has in the table as it stands before the next restructure; a new field
  // gets one the table does not use.
  std::int16_t FieldNo = 0;
  std::string Name;
  std::uint8_t Type = kFieldInteger;  // integer, small integer or string(12)
  std::string Default;
};

// Carries the field number along so that the restructure finds the old values. It does not carry
// the auto-increment subtype, so callers set that on ID each time they build the list.
TFieldDescriptor DescriptorOf(const TModelField& Model) {
  TFieldDescriptor field = Field(Model.Name, Model.Type, Model.Type == kFieldString ? 12 : 0);
  field.FieldNo = Model.FieldNo;
  field.DefaultValue = Model.Default;
  return field;
}

using TModelRows = std::vector<std::map<std::int16_t, std::optional<int>>>;

// Each of three runs fills a table with 20 rows and restructures it ten times. One change at a
// time is made to the model and to the definition, then the model is renumbered as the table is,
// and both must agree. A model row maps field numbers to values, with nullopt for null.
TEST_F(TableRestructureTest, RandomChangesKeepEveryValueAsAModelHoldsIt) {
  for (const unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directories(dir.path());
    std::vector<TModelField> fields = {{1, "ID", kFieldInteger, ""},
                                       {2, "F2", kFieldInteger, ""},
                                       {3, "F3", kFieldString, ""},
                                       {4, "F4", kFieldSmallInt, ""}};
    // The lowest number not in use; an added field takes it so that it is not mistaken for an old
    // one.
    std::int16_t nextNo = 5;
    std::vector<TFieldDescriptor> descriptors;
    for (const TModelField& field : fields) descriptors.push_back(DescriptorOf(field));
    descriptors[0].SubType = kSubTypeAutoInc;
    NewCursor("M")->CreateTable(0, 0, 1, 0, false, "", "", 512, descriptors, {KeyOn("", {1})}, true,
                                false);
    TModelRows rows(20);
    {
      auto cursor = NewCursor("M");
      cursor->Open();
      std::vector<std::uint8_t> buffer(static_cast<std::size_t>(cursor->GetRecordSize()));
      for (std::size_t r = 0; r < rows.size(); ++r) {
        cursor->InitRecord(buffer.data());
        // ID is not written to the buffer: the model expects what the auto-increment gives, 1 for
        // the first record up to 20 for the last.
        rows[r][1] = static_cast<int>(r + 1);
        for (std::int16_t no = 2; no <= 4; ++no) {
          std::optional<int> value;
          // About one value in five stays null. The others lie between -999 and 999, which fits a
          // small integer and a string of 12, so no later type change can fail to convert.
          if (random() % 5 != 0) value = static_cast<int>(random() % 1999) - 999;
          rows[r][no] = value;
          // The numbers still equal the places here, so field 2 is at index 1.
          const TModelField& field = fields[static_cast<std::size_t>(no - 1)];
          std::string text = value ? std::to_string(*value) : std::string();
          const std::int32_t number = value.value_or(0);
          const auto small = static_cast<std::int16_t>(number);
          // A null pointer stores null. Otherwise it points into text, small or number, which
          // therefore have to live until PutTableField has run.
          const std::uint8_t* bytes =
              !value                         ? nullptr
              : field.Type == kFieldString   ? reinterpret_cast<const std::uint8_t*>(text.c_str())
              : field.Type == kFieldSmallInt ? reinterpret_cast<const std::uint8_t*>(&small)
                                             : reinterpret_cast<const std::uint8_t*>(&number);
          cursor->PutTableField(no, buffer.data(), bytes);
        }
        cursor->InsertRecord(buffer.data());
      }
    }
    int secondaries = 0;
    for (int step = 0; step < 10; ++step) {
      SCOPED_TRACE(step);
      TRestructureOptions options = DefinitionOf("M");
      // With four fields this gives 1, 2 or 3. It needs at least two fields, which the check in
      // the dropping case preserves.
      const std::size_t pick = 1 + random() % (fields.size() - 1);  // never ID
      switch (random() % 6) {
        case 0:
          // The step number keeps the name unique, and cutting the old name to 10 characters stops
          // it from growing with each rename.
          fields[pick].Name = "N" + std::to_string(step) + "_" + fields[pick].Name.substr(0, 10);
          break;
        case 1:
          if (fields.size() <= 2) break;
          // The values go first: once the field is erased, pick refers to its neighbour or to
          // nothing.
          for (auto& row : rows) row.erase(fields[pick].FieldNo);
          fields.erase(fields.begin() + static_cast<long>(pick));
          break;
        case 2: {
          const bool withDefault = random() % 2 == 0;
          fields.push_back(
              {nextNo, "A" + std::to_string(nextNo), kFieldInteger, withDefault ? "7" : ""});
          // Rows that already exist take the default too: 7 where there is one, null where there
          // is none.
          for (auto& row : rows) row[nextNo] = withDefault ? std::optional<int>(7) : std::nullopt;
          ++nextNo;
          break;
        }
        case 3: {
          const std::uint8_t types[] = {kFieldInteger, kFieldSmallInt, kFieldString};
          // The type drawn may be the present one, which makes the step a restructure without a
          // change.
          fields[pick].Type = types[random() % 3];
          break;
        }
        case 4:
          // ID stays in front because its subtype is set by position and pick leaves out index 0.
          // The order std::shuffle gives depends on the standard library, so one seed can run
          // differently elsewhere.
          std::shuffle(fields.begin() + 1, fields.end(), random);
          break;
        default:
          if (secondaries < 3) {
            options.Definition.Indexes.push_back(KeyOn(
                "I" + std::to_string(step), {static_cast<std::uint16_t>(fields[pick].FieldNo)}));
            ++secondaries;
          }
          break;
      }
      options.Definition.Fields.clear();
      for (const TModelField& field : fields)
        options.Definition.Fields.push_back(DescriptorOf(field));
      options.Definition.Fields[0].SubType = kSubTypeAutoInc;
      // Indexes on fields that are gone go with them.
      std::erase_if(options.Definition.Indexes, [&](const TIndexDef& Index) {
        // Looking at the first key field is enough, since every index here has just one. The
        // primary index stays because ID is never dropped.
        return std::none_of(fields.begin(), fields.end(), [&](const TModelField& Field) {
          return Field.FieldNo == Index.FieldNumbers[0];
        });
      });
      // Counted again without the primary index, since a dropped field may have taken indexes with
      // it.
      secondaries = static_cast<int>(options.Definition.Indexes.size()) - 1;
      // No problem handler is given, so a value that failed to convert would end the test with an
      // error.
      Restructure("M", options);
      // The new table numbers its fields by place.
      for (auto& row : rows) {
        // Built in a separate map because old and new numbers overlap: with the order 1, 3, 2,
        // place 2 takes the value of 3 and place 3 that of 2, and writing in place would lose one.
        std::map<std::int16_t, std::optional<int>> renumbered;
        for (std::size_t i = 0; i < fields.size(); ++i) {
          renumbered[static_cast<std::int16_t>(i + 1)] = row[fields[i].FieldNo];
        }
        row = std::move(renumbered);
      }
      for (std::size_t i = 0; i < fields.size(); ++i) {
        // Done only after all rows are renumbered, as that loop still looks values up by the old
        // numbers.
        fields[i].FieldNo = static_cast<std::int16_t>(i + 1);
      }
      // Keeps the next number above every place in use.
      nextNo = static_cast<std::int16_t>(std::max<std::size_t>(nextNo, fields.size() + 1));
      std::vector<std::string> names;
      std::vector<TRowText> expected;
      for (const TModelField& field : fields) names.push_back(field.Name);
      for (auto& row : rows) {
        TRowText text;
        for (const TModelField& field : fields) {
          const std::optional<int> value = row[field.FieldNo];
          text.push_back(value ? std::to_string(*value) : "-");
        }
        expected.push_back(text);
      }
      // Rows are compared by position, so this also checks that no restructure changes the record
      // order.
      ASSERT_EQ(Rows("M", names), expected);
      ASSERT_EQ(CheckR("M"), "");
    }
  }
}

}  // namespace
}  // namespace norvik::test

namespace norvik::test {
namespace {

TEST_F(TableRestructureTest, DiscardBuffersDropsWhatTheExclusiveTableHasNotWritten) {
  CreateR();
  auto cursor = NewCursor("R");
  cursor->Open();
  // Unwritten changes of the exclusive table are dropped and the headers read again.
  Insert(*cursor, {"foxtrot", "1", std::nullopt, 60});
  // The cursor counts its own insert before anything is written, which makes the drop back to 5
  // below the effect of the discard.
  EXPECT_EQ(cursor->GetTableRecordCount(), 6);
  cursor->DiscardBuffers(true);
  EXPECT_EQ(cursor->GetTableRecordCount(), 5);
  // The primary index marked away clears its descriptor; the count of
  // secondary indexes is the header's.
  cursor->SetNoPrimaryIndex(true);
  EXPECT_TRUE(cursor->NoPrimaryIndex());
  TIndexDescriptorImage primary;
  cursor->GetIndexDesc(0, primary);
  EXPECT_EQ(primary, TIndexDescriptorImage{});
  cursor->SetIndexCount(0);
  EXPECT_EQ(cursor->GetIndexCount(), 0);
  // Both marks must be dropped before the close, which does not discard. Reading the headers again
  // brings back the primary index and the one secondary index, ByName.
  cursor->DiscardBuffers(true);
  EXPECT_FALSE(cursor->NoPrimaryIndex());
  EXPECT_EQ(cursor->GetIndexCount(), 1);
  cursor->Close(false);
  EXPECT_EQ(CheckR(), "");
}

}  // namespace
}  // namespace norvik::test
