/*
 * Exercises SortRecords, which reorders a table file's records in place and can drop duplicates or
 * fold rows into groups. The fixture builds a table whose layout is kept in a shared member,
 * inserts rows, sorts them and reads them back as plain structs for comparison. Expected values
 * come from a small model (a stable sort followed by the output rule) or are written out by hand.
 * Whether rows are still cached at the time of the sort decides the path taken: cached rows are
 * sorted in memory, while flushed and dropped rows go through run files. A file environment that
 * counts and refuses operations shows which path ran and provokes failures in the middle of a
 * sort.
 */
#include "engine/storage/record_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <tuple>

#include "engine/storage/data_file_fixture.h"
#include "engine/storage/engine_error_probe.h"
#include "engine/storage/faulty_env.h"
#include "engine/storage/index_file.h"
#include "engine/storage/little_endian.h"
#include "engine/storage/locale_text.h"
#include "support/temp_dir.h"

namespace norvik {
namespace {

using test::EngineErrorOf;
using test::Field;
using test::Layout;

// Counts the temporary files created and can refuse to create more.
class SortEnv : public test::FaultyEnv {
 public:
  // The count is a running total for the life of the environment, so a test takes a difference or
  // resets it. With FailTempCreateAfter = 2 the first two creations pass and the third returns
  // ENOSPC without reaching the base class; a negative limit refuses nothing.
  int Open(const std::string& Path, const OsOpenFlags& Flags, int& Descriptor) override {
    if (Flags.MustCreate && Path.ends_with(".TMP")) {
      if (FailTempCreateAfter >= 0 && TempCreates >= FailTempCreateAfter) return ENOSPC;
      ++TempCreates;
    }
    return FaultyEnv::Open(Path, Flags, Descriptor);
  }
  int TempCreates = 0;
  int FailTempCreateAfter = -1;
};

// One record of the test table: K integer (null when !HasK), NAME string
// (null when empty), V and CNT integers, and the auto-increment value.
struct Row {
  bool HasK = true;
  std::int32_t K = 0;
  std::string Name;
  std::int32_t V = 0;
  std::int32_t Cnt = 0;
  std::int32_t AutoInc = 0;

  // Compares the auto-increment value too, so two rows with equal fields still differ. This is how
  // a wrong choice among equal keys is noticed.
  bool operator==(const Row&) const = default;
};

// GoogleTest finds this operator when it prints a mismatch, so failing rows appear as values and
// not as raw bytes.
std::ostream& operator<<(std::ostream& Out, const Row& R) {
  return Out << "{" << (R.HasK ? std::to_string(R.K) : "null") << ",'" << R.Name << "'," << R.V
             << "," << R.Cnt << ",#" << R.AutoInc << "}";
}

// Field positions of the test table: K, NAME, V, CNT, then FillFields bytes
// fields of 250 that only make the records large.
constexpr std::size_t kK = 0, kName = 1, kV = 2, kCnt = 3;

std::vector<TFieldDescriptor> TableFields(int FillFields) {
  std::vector<TFieldDescriptor> fields = {Field("K", kFieldInteger),
                                          Field("NAME", kFieldString, 20),
                                          Field("V", kFieldInteger), Field("CNT", kFieldInteger)};
  for (int i = 0; i < FillFields; ++i) {
    fields.push_back(Field("FILL" + std::to_string(i), kFieldBytes, 250));
  }
  return Layout(fields);
}

// Skips the flag byte in front of the value and does not look at it. A null integer therefore
// reads as 0, which is what PutInt stores for it.
std::int32_t GetInt(const std::uint8_t* Image, const TFieldDescriptor& F) {
  return GetLittleEndian<std::int32_t>(Image + F.FieldOffset + 1);
}
void PutInt(std::uint8_t* Image, const TFieldDescriptor& F, std::int32_t Value, bool Has = true) {
  Image[F.FieldOffset] = Has ? 1 : 0;
  PutLittleEndian<std::int32_t>(Image + F.FieldOffset + 1, Has ? Value : 0);
}

// The query side of a GROUP BY over the test table: CNT counts the rows of a
// group and V sums them; finishing multiplies V by 10; groups of exactly two
// rows fail the HAVING test.
struct GroupQuery {
  std::vector<TFieldDescriptor> Fields;
  int Accumulated = 0;
  int FailAfter = -1;  // AccumulateRow throws on this call

  // On the first row of a group only CNT is set: V is not touched, so the group image must already
  // hold a copy of that row. Later rows add their V. For V values 3, 4 and 5 the group ends with
  // CNT 3 and V 12.
  void Accumulate(bool First, std::uint8_t* Row, std::uint8_t* Group) {
    // Compares the number of calls already completed, so FailAfter counts from zero: with 20,
    // twenty calls succeed and the twenty-first throws before it changes anything.
    if (FailAfter >= 0 && Accumulated == FailAfter) throw std::runtime_error("query failed");
    ++Accumulated;
    if (First) {
      PutInt(Group, Fields[kCnt], 1);
    } else {
      PutInt(Group, Fields[kCnt], GetInt(Group, Fields[kCnt]) + 1);
      PutInt(Group, Fields[kV], GetInt(Group, Fields[kV]) + GetInt(Row, Fields[kV]));
    }
  }
  void Finish(std::uint8_t* Output) { PutInt(Output, Fields[kV], GetInt(Output, Fields[kV]) * 10); }
  // Tests CNT, which Finish does not change, so the verdict is the same whether it runs before or
  // after Finish.
  bool Having(std::uint8_t* Output) { return GetInt(Output, Fields[kCnt]) != 2; }
};

enum class Mode { Plain, Distinct, Grouping };

class RecordSortTest : public ::testing::Test {
 protected:
  // Run files get a directory of their own, apart from RESULT.DAT, so whatever is found in it
  // after a sort is a leftover.
  RecordSortTest() { std::filesystem::create_directory(privateDir()); }

  std::string privateDir() const { return dir.file("temp"); }

  // Also replaces the fixture's field layout, which Insert, ReadAll, SortFields and Sort rely on.
  // Call it before any of them, and do not go on using an older table whose layout differs.
  std::unique_ptr<TDataFile> NewTable(int FillFields, bool InMemory = false,
                                      std::uint16_t LanguageId = 0, bool Encrypted = false) {
    fields = TableFields(FillFields);
    auto file = std::make_unique<TDataFile>(nullptr, &registry);
    file->FileName = dir.file("RESULT.DAT");
    file->InMemory = InMemory;
    file->Exclusive = true;
    file->CreateTable(LanguageId, 0, static_cast<std::uint16_t>(fields.size()), fields, 0, "",
                      Encrypted, Encrypted ? "secret" : "", 1, 0);
    file->WriteHeader(false, false);
    file->WriteFieldDescriptors();
    return file;
  }

  // Takes the row by reference because the auto-increment value the table assigns is written back
  // into it; without that, rows read later would not compare equal. The name must fit the 20
  // characters of its field, as the copy has no length check.
  void Insert(TDataFile& File, Row& R) {
    TRecord* record = nullptr;
    ASSERT_TRUE(File.NewRecord(nullptr, record));
    record->Clear(true);
    std::uint8_t* image = record->Data();
    PutInt(image, fields[kK], R.K, R.HasK);
    const TFieldDescriptor& name = fields[kName];
    image[name.FieldOffset] = R.Name.empty() ? 0 : 1;
    // Copies no terminator. ReadAll reads the name up to a zero byte, so it depends on Clear
    // having run before the fields are filled.
    std::memcpy(image + name.FieldOffset + 1, R.Name.data(), R.Name.size());
    PutInt(image, fields[kV], R.V);
    PutInt(image, fields[kCnt], R.Cnt);
    // The fields were written straight through the Data() pointer, so the record has to be told
    // that it changed.
    record->MarkDirty();
    // Read before the release, while the record is still pinned and cannot be evicted.
    R.AutoInc = record->AutoIncValue();
    File.ReleaseRecord(record);
  }

  std::vector<Row> ReadAll(TDataFile& File) {
    std::vector<Row> rows;
    for (std::int32_t n = 1; n <= File.RecordCount(); ++n) {
      TRecord* record = nullptr;
      EXPECT_TRUE(File.GetRecord(nullptr, n, record));
      const std::uint8_t* image = record->Data();
      Row r;
      r.HasK = image[fields[kK].FieldOffset] != 0;
      r.K = GetInt(image, fields[kK]);
      r.Name = reinterpret_cast<const char*>(image + fields[kName].FieldOffset + 1);
      r.V = GetInt(image, fields[kV]);
      r.Cnt = GetInt(image, fields[kCnt]);
      r.AutoInc = record->AutoIncValue();
      rows.push_back(r);
      File.ReleaseRecord(record);
    }
    return rows;
  }

  // Sort fields: K ascending, then NAME in the given direction.
  std::vector<TFieldDescriptor> SortFields(bool NameDescending) const {
    std::vector<TFieldDescriptor> sort = {fields[kK], fields[kName]};
    // Reserved253 carries the direction of a sort field, 1 meaning descending. It is set on a
    // copy, so the table's own layout keeps its value.
    sort[1].Reserved253 = NameDescending ? 1 : 0;
    return sort;
  }

  // The callbacks capture nothing and get the query back through the void pointer. The HAVING and
  // finish flags stay true in every mode, although the model applies both rules only when
  // grouping: a sort that ran Finish on plain or distinct output would return V multiplied by 10
  // and fail the comparison.
  void Sort(TDataFile& File, Mode M, std::vector<TFieldDescriptor> SortBy,
            GroupQuery* Query = nullptr, bool CaseInsensitive = false,
            TIndexFile* Index = nullptr) {
    GroupQuery none;
    GroupQuery& query = Query ? *Query : none;
    query.Fields = fields;
    SortRecords(
        File, Index, privateDir(), SortBy,
        [](void* Q, std::uint8_t* Out) { return static_cast<GroupQuery*>(Q)->Having(Out); }, true,
        [](void* Q, std::uint8_t* Out) { static_cast<GroupQuery*>(Q)->Finish(Out); }, true,
        [](void* Q, bool First, std::uint8_t* Row, std::uint8_t* Group) {
          static_cast<GroupQuery*>(Q)->Accumulate(First, Row, Group);
        },
        M == Mode::Grouping, &query, M == Mode::Distinct, CaseInsensitive);
  }

  std::vector<std::string> LeftoverRunFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(privateDir())) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  test::TempDir dir;
  // Must be declared before registry, which is constructed from it; members are built in
  // declaration order and destroyed in reverse.
  SortEnv env;
  TFileList registry{env};
  std::vector<TFieldDescriptor> fields;
};

// ---------------------------------------------------------------------------
// Against a model: a stable sort of the input, then the output rule

// K ascending (null first), then NAME (null first) ascending or descending,
// byte order.
bool FieldsBefore(const Row& A, const Row& B, bool NameDescending) {
  // false sorts before true, so putting the presence flag first in the tuple places nulls ahead of
  // every value, negative ones included.
  const auto k = [](const Row& R) { return std::make_tuple(R.HasK, R.K); };
  if (k(A) != k(B)) return k(A) < k(B);
  const auto name = [](const Row& R) { return std::make_tuple(!R.Name.empty(), R.Name); };
  // Descending swaps the operands, which reverses the place of nulls as well: ascending gives
  // null, AL, ALF, B, ZED, b and descending gives b, ZED, B, ALF, AL, null.
  return NameDescending ? name(B) < name(A) : name(A) < name(B);
}

std::vector<Row> Expected(std::vector<Row> Input, Mode M, bool NameDescending) {
  const auto before = [&](const Row& A, const Row& B) {
    return FieldsBefore(A, B, NameDescending);
  };
  std::stable_sort(Input.begin(), Input.end(), before);
  if (M == Mode::Plain) return Input;
  std::vector<Row> out;
  for (std::size_t i = 0; i < Input.size();) {
    // Input is sorted, so a later row is never before row i; if row i is not before it either, the
    // two keys are equal. The range from i to end is thus one whole group, and end starts at i + 1
    // so that the outer loop always advances.
    std::size_t end = i + 1;
    while (end < Input.size() && !before(Input[i], Input[end])) ++end;
    // The stable sort puts the row inserted first at the front of its group, so the result keeps
    // that row's K, NAME and auto-increment value.
    Row group = Input[i];
    if (M == Mode::Grouping) {
      group.Cnt = static_cast<std::int32_t>(end - i);
      for (std::size_t j = i + 1; j < end; ++j) group.V += Input[j].V;
      group.V *= 10;
      if (group.Cnt != 2) out.push_back(group);
    } else {
      out.push_back(group);
    }
    i = end;
  }
  return out;
}

struct DifferentialCase {
  const char* Name;
  int FillFields;  // 60 make records of about 15 KB: runs of 138 records
  int Rows;
  bool DropCache;  // else every record stays cached: sorted in memory
  bool Encrypted;
  int ExpectedRuns;
  int KeyRange;  // wide: more output than one run, so the output goes out in pieces
};

class RecordSortDifferentialTest : public RecordSortTest,
                                   public ::testing::WithParamInterface<DifferentialCase> {};

TEST_P(RecordSortDifferentialTest, OutputEqualsAStableSortUnderEachRule) {
  const DifferentialCase c = GetParam();
  // Each of the six combinations of mode and direction gets its own seed, and the trace prints it
  // before it is raised, so a failing combination can be reproduced.
  std::uint32_t seed = 20261213;
  for (Mode mode : {Mode::Plain, Mode::Distinct, Mode::Grouping}) {
    for (bool descending : {false, true}) {
      SCOPED_TRACE(testing::Message()
                   << "mode " << int(mode) << " descending " << descending << " seed " << seed);
      std::mt19937 random(seed++);
      auto file = NewTable(c.FillFields, false, 0, c.Encrypted);
      const char* names[] = {"", "AL", "ALF", "B", "b", "ZED"};
      std::vector<Row> input(static_cast<std::size_t>(c.Rows));
      for (std::size_t i = 0; i < input.size(); ++i) {
        Row& r = input[i];
        r.HasK = random() % 10 != 0;
        // K runs from -5 to KeyRange - 6, so negative integers are compared too. A null K is
        // stored as 0 because that is what ReadAll returns for it. With KeyRange 15 there are 16
        // possible K values including null and 6 names, at most 96 distinct keys, which is fewer
        // than the 138 records of one run.
        r.K = r.HasK ? static_cast<std::int32_t>(random() % c.KeyRange) - 5 : 0;
        r.Name = names[random() % 6];
        // The insertion index makes each row distinguishable, so equal keys that come out in the
        // wrong order are noticed.
        r.V = static_cast<std::int32_t>(i);
        Insert(*file, r);
      }
      // The flush puts the rows into the file before the cache is emptied, leaving the sort no
      // choice but to read them back.
      if (c.DropCache) {
        file->FlushRecords(false);
        file->DropRecords();
      }
      // Guards the setup: if some rows had been evicted, or some were still cached, the case would
      // test the other path without notice.
      ASSERT_EQ(file->CachedRecordCount() == c.Rows, !c.DropCache);
      const int createsBefore = env.TempCreates;

      GroupQuery query;
      Sort(*file, mode, SortFields(descending), &query);

      EXPECT_EQ(env.TempCreates - createsBefore, c.ExpectedRuns);
      EXPECT_TRUE(LeftoverRunFiles().empty());
      // With an empty cache, the ReadAll below gets what the sort wrote to the file and not
      // records left in memory.
      EXPECT_EQ(file->CachedRecordCount(), 0);
      const std::vector<Row> expected = Expected(input, mode, descending);
      // The next number is one past the output, so records beyond it no longer belong to the
      // table.
      ASSERT_EQ(file->NextRecordNo(), static_cast<std::int32_t>(expected.size()) + 1);
      EXPECT_EQ(ReadAll(*file), expected);
      // The file ends after the output, and each record holds its new number.
      file->WriteHeader(false, false);
      EXPECT_EQ(EngineErrorOf([&] { file->ValidateHeader(); }), 0);
    }
  }
}

// The run counts follow from 138 large records to a run: 330 rows make 138 + 138 + 54, three runs,
// and 200 rows make 138 + 62, two runs. 600 small records fit in one run, and cached rows need
// none.
INSTANTIATE_TEST_SUITE_P(
    Paths, RecordSortDifferentialTest,
    ::testing::Values(DifferentialCase{"cached", 0, 600, false, false, 0, 15},
                      DifferentialCase{"one run", 0, 600, true, false, 1, 15},
                      DifferentialCase{"several runs", 60, 330, true, false, 3, 120},
                      DifferentialCase{"several scrambled runs", 60, 200, true, true, 2, 15}),
    [](const auto& Info) {
      std::string name = Info.param.Name;
      // GoogleTest accepts only letters, digits and underscores in the name of a parameterized
      // test.
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

// ---------------------------------------------------------------------------
// Cases from the rules

TEST_F(RecordSortTest, DistinctKeepsTheFirstOfEachKeyAndCutsTheTable) {
  for (bool cached : {true, false}) {
    SCOPED_TRACE(cached ? "cached" : "through runs");
    auto file = NewTable(0);
    TIndexFile index(nullptr, &registry);
    index.FileName = dir.file("RESULT.IDX");
    index.CreateFile();
    // Insert does not touch the index, so its count is set by hand to the five rows; the sort must
    // bring it down to the two that remain.
    index.SetIndexRecordCount(5);
    std::vector<Row> rows(5);
    const char* keys[] = {"a", "a", "b", "a", "b"};
    for (int i = 0; i < 5; ++i) {
      rows[i].Name = keys[i];
      rows[i].V = i;
      Insert(*file, rows[i]);
    }
    if (!cached) {
      file->FlushRecords(false);
      file->DropRecords();
    }
    // NAME is the only sort field, so rows that differ in V still count as duplicates. The keys a,
    // a, b, a, b leave row 0 for a and row 2 for b.
    Sort(*file, Mode::Distinct, {fields[kName]}, nullptr, false, &index);
    EXPECT_EQ(file->NextRecordNo(), 3);
    EXPECT_EQ(index.IndexRecordCount(), 2);
    EXPECT_EQ(ReadAll(*file), (std::vector<Row>{rows[0], rows[2]}));
    file->WriteHeader(false, false);
    EXPECT_EQ(EngineErrorOf([&] { file->ValidateHeader(); }), 0);
    index.Close();
    file.reset();
    // The index and the table are closed first, and the second pass then starts without an index
    // file from the first.
    std::filesystem::remove(dir.file("RESULT.IDX"));
  }
}

TEST_F(RecordSortTest, HavingThatRejectsEveryGroupLeavesAnEmptyTable) {
  auto file = NewTable(0);
  // Two groups of exactly two rows, both of which fail the HAVING test.
  for (int k : {1, 1, 2, 2}) {
    Row r;
    r.K = k;
    Insert(*file, r);
  }
  GroupQuery query;
  Sort(*file, Mode::Grouping, {fields[kK]}, &query);
  EXPECT_EQ(file->NextRecordNo(), 1);
  // All four rows were still passed to the query: a rejected group is accumulated in full before
  // it is dropped.
  EXPECT_EQ(query.Accumulated, 4);
  file->WriteHeader(false, false);
  EXPECT_EQ(EngineErrorOf([&] { file->ValidateHeader(); }), 0);
}

TEST_F(RecordSortTest, OutputRecordsAreNumberedByTheirNewPosition) {
  auto file = NewTable(0);
  // The keys are the positions expected after sorting, so K must equal n below. The record with K
  // = 3 was inserted as number 1, and keeping its old number would show.
  for (int k : {3, 1, 2}) {
    Row r;
    r.K = k;
    Insert(*file, r);
  }
  Sort(*file, Mode::Plain, {fields[kK]});
  const std::string bytes = test::FileBytes(file->FileName);
  // Records start after the header and one descriptor per field; record n lies (n - 1) record
  // sizes further on, with its number stored from byte 1.
  const std::size_t first = kDataHeaderSize + kFieldDescriptorSize * fields.size();
  for (std::int32_t n = 1; n <= 3; ++n) {
    const auto* image =
        reinterpret_cast<const std::uint8_t*>(bytes.data()) + first + (n - 1) * file->RecordSize();
    EXPECT_EQ(GetLittleEndian<std::int32_t>(image + 1), n);
    EXPECT_EQ(GetInt(image, fields[kK]), n);
  }
}

TEST_F(RecordSortTest, CaseInsensitiveSortFoldsCaseAndKeepsInsertionOrder) {
  for (bool caseInsensitive : {false, true}) {
    auto file = NewTable(0);
    // When case is ignored, A ties with a, and b with B, so insertion order decides: A before a, b
    // before B. With case respected, byte order puts both capitals first.
    for (const char* name : {"b", "A", "a", "B"}) {
      Row r;
      r.Name = name;
      Insert(*file, r);
    }
    Sort(*file, Mode::Plain, {fields[kName]}, nullptr, caseInsensitive);
    std::vector<std::string> names;
    for (const Row& r : ReadAll(*file)) names.push_back(r.Name);
    const std::vector<std::string> expected = caseInsensitive
                                                  ? std::vector<std::string>{"A", "a", "b", "B"}
                                                  : std::vector<std::string>{"A", "B", "a", "b"};
    EXPECT_EQ(names, expected);
  }
}

TEST_F(RecordSortTest, DescendingStringUnderALanguageReversesTheLocaleOrder) {
  constexpr std::uint16_t kEnglish = 0x0409;
  ASSERT_TRUE(IsLocaleInstalled(kEnglish, 0))
      << "no collation for English: the ICU data is incomplete";
  // Cached rows and rows merged from runs must follow the same collation, so both paths are held
  // to one expected order. The empty name is null and comes last when descending.
  for (bool cached : {true, false}) {
    auto file = NewTable(0, false, kEnglish);
    for (const char* name : {"a", "c", "B", ""}) {
      Row r;
      r.Name = name;
      Insert(*file, r);
    }
    if (!cached) {
      file->FlushRecords(false);
      file->DropRecords();
    }
    std::vector<TFieldDescriptor> sort = {fields[kName]};
    sort[0].Reserved253 = 1;
    Sort(*file, Mode::Plain, sort);
    std::vector<std::string> names;
    for (const Row& r : ReadAll(*file)) names.push_back(r.Name);
    // Byte order reversed would be c, a, B.
    EXPECT_EQ(names, (std::vector<std::string>{"c", "B", "a", ""})) << (cached ? "cached" : "runs");
  }
}

TEST_F(RecordSortTest, SortFieldsOutsideTheRecordAreRefused) {
  auto file = NewTable(0);
  Row r;
  Insert(*file, r);
  TFieldDescriptor outside = fields[kCnt];
  // An integer field takes five bytes, the flag and four of value, but only two remain from this
  // offset. The start lies inside the record and the end does not, so a check of the offset alone
  // would miss it.
  outside.FieldOffset = static_cast<std::uint16_t>(file->RecordSize() - 2);
  EXPECT_EQ(EngineErrorOf([&] { Sort(*file, Mode::Plain, {outside}); }), 9985);
  // An empty list of sort fields is refused with an error code of its own.
  EXPECT_EQ(EngineErrorOf([&] { Sort(*file, Mode::Plain, {}); }), 9487);
}

// ---------------------------------------------------------------------------
// Run files and failures

TEST_F(RecordSortTest, InMemoryTableSortsThroughRunsHeldInMemory) {
  auto file = NewTable(60, true);
  std::vector<Row> input(300);
  for (std::size_t i = 0; i < input.size(); ++i) {
    // Keys cycle 6, 5, 4 down to 0, giving over forty rows per key spread across the runs, so the
    // merge must also keep equal keys in insertion order.
    input[i].K = static_cast<std::int32_t>(300 - i) % 7;
    input[i].V = static_cast<std::int32_t>(i);
    Insert(*file, input[i]);
  }
  file->FlushRecords(false);
  file->DropRecords();
  const std::size_t registered = registry.RegisteredCount();
  Sort(*file, Mode::Plain, {fields[kK]});
  // Together with the zero file count below, this shows that the runs neither reached the disk nor
  // stayed registered after the sort.
  EXPECT_EQ(registry.RegisteredCount(), registered);
  EXPECT_EQ(env.TempCreates, 0);
  EXPECT_TRUE(LeftoverRunFiles().empty());
  std::stable_sort(input.begin(), input.end(),
                   [](const Row& A, const Row& B) { return A.K < B.K; });
  EXPECT_EQ(ReadAll(*file), input);
}

// Failures before the merge leave the table as it was; a failure during the
// merge may leave it partly rewritten. No run file survives either.
TEST_F(RecordSortTest, NoRunFileIsLeftBehindAfterAFailure) {
  struct Case {
    const char* Name;
    int FailRunWriteAfter;    // run writes that succeed, -1: none fails
    int FailTempCreateAfter;  // run files created, -1: none refused
    int FailAccumulateAfter;  // rows accumulated, -1: never throws
    int Error;                // engine code, or -1 for the query's own exception
    bool TableIntact;
  };
  const Case cases[] = {
      {"second run write fails", 1, -1, -1, 9218, true},
      {"third run file cannot be created", -1, 2, -1, 11010, true},
      {"query fails during the merge", -1, -1, 150, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto file = NewTable(60);
    std::vector<Row> input(330);
    for (std::size_t i = 0; i < input.size(); ++i) {
      input[i].K = static_cast<std::int32_t>(i % 11);
      input[i].V = static_cast<std::int32_t>(i);
      Insert(*file, input[i]);
    }
    file->FlushRecords(false);
    file->DropRecords();
    // SortEnv compares its limit with the running total, so the count must restart for the limit
    // to apply to this sort alone.
    env.TempCreates = 0;
    env.FailTempCreateAfter = c.FailTempCreateAfter;
    // The sort writes the .DAT only after every run is written.
    env.FailWritesAfter = c.FailRunWriteAfter >= 0 ? env.Writes + c.FailRunWriteAfter : -1;
    GroupQuery query;
    query.FailAfter = c.FailAccumulateAfter;
    int error = 0;
    try {
      Sort(*file, Mode::Grouping, {fields[kK]}, &query);
    } catch (const ETesselEngineError& e) {
      error = e.ErrorCode();
    } catch (const std::runtime_error&) {
      error = -1;
    }
    // Disarmed before the checks, since the next case creates a new table through the same
    // environment.
    env.FailWritesAfter = -1;
    env.FailTempCreateAfter = -1;
    EXPECT_EQ(error, c.Error);
    // Shows that the sort really used run files, without which the leftover check would prove
    // nothing.
    EXPECT_GT(env.TempCreates, 0);
    EXPECT_TRUE(LeftoverRunFiles().empty());
    if (c.TableIntact) {
      EXPECT_EQ(ReadAll(*file), input);
    }
  }
}

TEST_F(RecordSortTest, FailingQueryLeavesACachedTableUntouched) {
  auto file = NewTable(0);
  std::vector<Row> input(50);
  for (std::size_t i = 0; i < input.size(); ++i) {
    input[i].K = static_cast<std::int32_t>(i % 4);
    Insert(*file, input[i]);
  }
  GroupQuery query;
  // The 50 rows form groups of 13, 13, 12 and 12, so the twenty-first call fails on the eighth row
  // of the second group, when one group is already complete.
  query.FailAfter = 20;
  EXPECT_THROW(Sort(*file, Mode::Grouping, {fields[kK]}, &query), std::runtime_error);
  // Neither the finished group nor the partial one may have been written over the cached records,
  // so the count, the order and the values must all be as inserted.
  EXPECT_EQ(file->CachedRecordCount(), 50);
  EXPECT_EQ(ReadAll(*file), input);
}

}  // namespace
}  // namespace norvik
