// The SQL conformance cases of the shared test data, run through the engine:
// each setup's tables are built with the engine's own SQL (a setup that
// builds on a base starts from a copy of the base's folder), each case's
// query runs there, and its result is compared with the expected rows as
// canonical values. Pass rates are printed per file and per feature tag.
//
// The cases are read where they live; NORVIK_SQL_CONFORMANCE_DIR names
// another folder. NORVIK_SQL_CONFORMANCE_SAMPLE=n runs only every n-th case
// (the setups are always built whole); the test run takes every 4th case to
// stay short under the sanitizers, and =1 runs them all.
// NORVIK_SQL_CONFORMANCE_ONLY=text runs only the cases whose id holds the
// text, and builds only the setups they need.
//
// A case fails the test unless its id stands in conformance_known_failures.txt
// beside this file, with the reason why the engine's answer holds; a listed
// case that passes fails the test too, so the list only shrinks.
// NORVIK_SQL_CONFORMANCE_LIST=1 prints every failing case as a line of that
// file. Without the corpus the test is skipped, except under CI=true, where
// it fails.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/query/sql/conformance_json.h"
#include "engine/query/sql/sql_model_dump.h"
#include "engine/query/sql/sql_run_fixture.h"
#include "engine/query/sql/statement_model.h"
#include "engine/storage/data_cursor.h"
#include "engine/storage/field_types.h"
#include "engine/storage/language_settings.h"
#include "engine/storage/value_conversion.h"
#include "support/temp_dir.h"

#ifndef NORVIK_SOURCE_ROOT
#define NORVIK_SOURCE_ROOT "."
#endif

namespace norvik {
namespace {

namespace fs = std::filesystem;
using sql_test::TJsonValue;
using sql_test::TSqlRunner;

// The list of known failures: one case id per line, then the name of its
// reason (the file's comments explain each reason); '#' starts a comment.
fs::path KnownFailuresFile() {
  return fs::path(NORVIK_SOURCE_ROOT) / "tests" / "engine" / "query" / "sql" /
         "conformance_known_failures.txt";
}

// Case id -> reason; false when the file cannot be read.
bool ReadKnownFailures(const fs::path& File, std::map<std::string, std::string>& Known) {
  std::ifstream In(File);
  if (!In) return false;
  std::string Line;
  while (std::getline(In, Line)) {
    Line = Line.substr(0, Line.find('#'));
    const std::size_t IdStart = Line.find_first_not_of(" \t\r");
    if (IdStart == std::string::npos) continue;
    const std::size_t IdEnd = Line.find_first_of(" \t\r", IdStart);
    const std::string Id = Line.substr(IdStart, IdEnd - IdStart);
    std::string Reason;
    if (IdEnd != std::string::npos) {
      const std::size_t ReasonStart = Line.find_first_not_of(" \t\r", IdEnd);
      if (ReasonStart != std::string::npos) {
        Reason = Line.substr(ReasonStart, Line.find_last_not_of(" \t\r") + 1 - ReasonStart);
      }
    }
    Known[Id] = Reason;
  }
  return true;
}

const char* const kCaseFiles[] = {"slt_select.jsonl", "slt_index.jsonl", "slt_random.jsonl",
                                  "slt_evidence.jsonl"};

// The corpus is "../shared/testdata/sql-conformance" from the project's root;
// a checkout elsewhere (a work tree beside the main one) finds it further up.
fs::path CorpusFolder() {
  if (const char* Override = std::getenv("NORVIK_SQL_CONFORMANCE_DIR")) return Override;
  std::error_code Error;
  fs::path Root = fs::weakly_canonical(NORVIK_SOURCE_ROOT, Error);
  for (fs::path At = Root.parent_path(); !At.empty(); At = At.parent_path()) {
    const fs::path Candidate = At / "shared" / "testdata" / "sql-conformance";
    if (fs::exists(Candidate / "setups.jsonl")) return Candidate;
    if (At == At.parent_path()) break;
  }
  return Root.parent_path() / "shared" / "testdata" / "sql-conformance";
}

// A canonical value: NULL, a number (integral or rounded to 4 decimals) or text.
struct TCell {
  enum class TKind { Null, Number, Text };
  TKind Kind = TKind::Null;
  double Number = 0;
  std::string Text;

  static TCell OfNumber(double Value) {
    TCell Cell;
    Cell.Kind = TKind::Number;
    Cell.Number = std::nearbyint(Value) == Value ? Value : std::round(Value * 10000.0) / 10000.0;
    return Cell;
  }
  static TCell OfText(std::string Value) {
    TCell Cell;
    Cell.Kind = TKind::Text;
    Cell.Text = std::move(Value);
    return Cell;
  }
  std::string Show() const {
    if (Kind == TKind::Null) return "null";
    if (Kind == TKind::Text) return "\"" + Text + "\"";
    char Buffer[64];
    std::snprintf(Buffer, sizeof Buffer, "%.4f", Number);
    return Buffer;
  }
};

bool SameCell(const TCell& A, const TCell& B) {
  if (A.Kind != B.Kind) return false;
  if (A.Kind == TCell::TKind::Text) return A.Text == B.Text;
  if (A.Kind == TCell::TKind::Number) {
    return std::fabs(A.Number - B.Number) <= 0.00005 + 1e-12 * std::fabs(A.Number);
  }
  return true;
}

// NULL first, then numbers, then strings.
int CompareCells(const TCell& A, const TCell& B) {
  if (A.Kind != B.Kind) return A.Kind < B.Kind ? -1 : 1;
  if (A.Kind == TCell::TKind::Number && !SameCell(A, B)) return A.Number < B.Number ? -1 : 1;
  if (A.Kind == TCell::TKind::Text) return A.Text.compare(B.Text) < 0 ? -1 : A.Text == B.Text ? 0 : 1;
  return 0;
}

using TRow = std::vector<TCell>;

bool RowLess(const TRow& A, const TRow& B) {
  for (std::size_t I = 0; I < std::min(A.size(), B.size()); ++I) {
    if (const int Order = CompareCells(A[I], B[I]); Order != 0) return Order < 0;
  }
  return A.size() < B.size();
}

TCell CellOfJson(const TJsonValue& Value) {
  switch (Value.Kind) {
    case TJsonValue::TKind::Integer:
      return TCell::OfNumber(static_cast<double>(Value.Integer));
    case TJsonValue::TKind::Real:
      return TCell::OfNumber(Value.Real);
    case TJsonValue::TKind::String:
      return TCell::OfText(Value.String);
    case TJsonValue::TKind::Boolean:
      return TCell::OfNumber(Value.Boolean ? 1 : 0);
    default:
      return {};
  }
}

struct TCase {
  std::string Id;
  std::string File;
  std::string Setup;
  std::string Query;
  std::size_t Columns = 0;
  std::vector<std::pair<std::size_t, bool>> OrderKeys;  // column, descending
  std::vector<TRow> Expected;
  std::vector<std::string> Features;
};

struct TSetup {
  std::string Base;
  std::vector<std::string> Statements;
  std::vector<std::string> Children;
};

template <typename TAction>
void ForEachLine(const fs::path& File, TAction&& Action) {
  std::ifstream In(File);
  std::string Line;
  while (std::getline(In, Line)) {
    if (!Line.empty()) Action(sql_test::ParseJson(Line));
  }
}

// The result cursor's rows as canonical values.
std::vector<TRow> ResultRows(TDataCursor& Cursor) {
  const TLanguageSettings Settings = BuildLanguageSettings(0, 0);
  std::vector<TRow> Rows;
  std::vector<std::uint8_t> Record(static_cast<std::size_t>(Cursor.GetRecordSize()) + 16, 0);
  Cursor.MoveToBOF();
  while (Cursor.GetNextRecord(Record.data()) == 0) {
    TRow Row;
    for (int I = 1; I <= Cursor.GetFieldCount(); ++I) {
      const TFieldDescriptor& Field = Cursor.GetFieldDesc(I);
      // Hidden columns (an average's count) are no result columns.
      if (Field.HiddenColumn != 0) continue;
      std::array<std::uint8_t, 512> Value{};
      bool IsNull = false;
      Cursor.GetField(I, Record.data(), IsNull, Value.data());
      if (IsNull) {
        Row.emplace_back();
        continue;
      }
      const std::uint8_t Type = Field.FieldType;
      const bool Numeric = Type == kFieldSmallInt || Type == kFieldInteger ||
                           Type == kFieldWord || Type == kFieldFloat || Type == kFieldBcd ||
                           Type == kFieldBoolean;
      if (Numeric) {
        // Every numeric type converts to a float.
        ConvertFieldValue(Type, Field.PhysicalSize, Field.PhysicalScale, kFieldFloat, 8, 0, Value,
                          Settings);
        double Number = 0;
        std::memcpy(&Number, Value.data(), sizeof Number);
        Row.push_back(TCell::OfNumber(Number));
      } else {
        ConvertFieldValue(Type, Field.PhysicalSize, Field.PhysicalScale, kFieldString,
                          kValueBufferSize, 0, Value, Settings);
        Row.push_back(TCell::OfText(reinterpret_cast<const char*>(Value.data())));
      }
    }
    Rows.push_back(std::move(Row));
  }
  return Rows;
}

// "" when the rows match, else what differs.
std::string CompareResult(const TCase& Case, std::vector<TRow> Rows) {
  for (const TRow& Row : Rows) {
    if (Row.size() != Case.Columns) return "column count " + std::to_string(Row.size());
  }
  if (!Case.OrderKeys.empty()) {
    for (std::size_t I = 1; I < Rows.size(); ++I) {
      for (const auto& [Column, Descending] : Case.OrderKeys) {
        const int Order = CompareCells(Rows[I - 1][Column], Rows[I][Column]);
        if (Order == 0) continue;
        if ((Order > 0) != Descending) return "row " + std::to_string(I) + " out of order";
        break;
      }
    }
  }
  // Ties of an ordered result may come in any order: both sides are compared sorted.
  std::vector<TRow> Expected = Case.Expected;
  std::sort(Rows.begin(), Rows.end(), RowLess);
  std::sort(Expected.begin(), Expected.end(), RowLess);
  if (Rows.size() != Expected.size()) {
    return std::to_string(Rows.size()) + " rows instead of " + std::to_string(Expected.size());
  }
  for (std::size_t R = 0; R < Rows.size(); ++R) {
    for (std::size_t C = 0; C < Rows[R].size(); ++C) {
      if (!SameCell(Rows[R][C], Expected[R][C])) {
        return "row " + std::to_string(R) + " column " + std::to_string(C) + ": " +
               Rows[R][C].Show() + " instead of " + Expected[R][C].Show();
      }
    }
  }
  return {};
}

struct TTally {
  int Cases = 0;
  int Passed = 0;
  int Known = 0;
};

class TConformanceRun {
 public:
  TConformanceRun(fs::path Corpus, std::map<std::string, std::string> Known)
      : corpus_(std::move(Corpus)), known_(std::move(Known)) {}

  // Takes every Sample-th case. The setups that build on nothing else are
  // dealt out to Shards shards, heaviest first to the lightest shard (by
  // cases and statements), and only shard Shard's are built and run: every
  // setup is built by one shard, and the shards take about as long.
  void Load(int Sample, int Shard = 0, int Shards = 1) {
    ForEachLine(corpus_ / "setups.jsonl", [&](const TJsonValue& Line) {
      TSetup& Setup = setups_[Line["id"].String];
      Setup.Base = Line["base"].String;
      for (const TJsonValue& Statement : Line["statements"].Items) {
        Setup.Statements.push_back(Statement.String);
      }
    });
    for (auto& [Id, Setup] : setups_) {
      if (!Setup.Base.empty() && setups_.count(Setup.Base)) {
        setups_[Setup.Base].Children.push_back(Id);
      } else {
        roots_.push_back(Id);
      }
    }
    int Index = 0;
    for (const char* File : kCaseFiles) {
      ForEachLine(corpus_ / File, [&](const TJsonValue& Line) {
        if (Index++ % Sample != 0) return;
        TCase Case;
        Case.Id = Line["id"].String;
        corpusIds_.insert(Case.Id);
        if (!only_.empty() && Case.Id.find(only_) == std::string::npos) return;
        Case.File = File;
        Case.Setup = Line["setup"].String;
        Case.Query = Line["query"].String;
        Case.Columns = static_cast<std::size_t>(Line["columns"].Integer);
        if (Line["order"].String == "by-keys") {
          for (const TJsonValue& Key : Line["order_keys"].Items) {
            Case.OrderKeys.emplace_back(static_cast<std::size_t>(Key.Items.at(0).Integer),
                                        Key.Items.at(1).String == "desc");
          }
        }
        for (const TJsonValue& Row : Line["expected"].Items) {
          TRow Cells;
          for (const TJsonValue& Value : Row.Items) Cells.push_back(CellOfJson(Value));
          Case.Expected.push_back(std::move(Cells));
        }
        for (const TJsonValue& Tag : Line["features"].Items) Case.Features.push_back(Tag.String);
        casesBySetup_[Case.Setup].push_back(std::move(Case));
      });
    }
    KeepShard(Shard, Shards);
  }

  void Run(const fs::path& Work) {
    work_ = Work;
    for (const std::string& Root : roots_) Build(Root, nullptr);
  }

  void Report() const {
    std::printf("SQL conformance: %d setup statements run, %d not available yet:",
                statementsRun_, notAvailable_);
    for (const auto& [Kind, Count] : notAvailableByKind_) std::printf(" %s %d", Kind.c_str(), Count);
    std::printf("\n");
    PrintTable("file", byFile_);
    PrintTable("feature", byFeature_);
    for (const auto& [File, Lines] : failureSamples_) {
      for (const std::string& Line : Lines) std::printf("  %s: %s\n", File.c_str(), Line.c_str());
    }
  }

  const std::vector<std::string>& SetupFailures() const { return setupFailures_; }
  const std::vector<std::string>& PassingKnownDifferences() const { return passingKnown_; }
  // Failing cases that the list does not name: "<id>: <outcome> | <query>".
  const std::vector<std::string>& UnexpectedFailures() const { return unexpected_; }
  // Listed ids that are no case of the corpus (known after a whole run only).
  std::vector<std::string> UnknownListedIds() const {
    std::vector<std::string> Unknown;
    for (const auto& [Id, Reason] : known_) {
      if (corpusIds_.count(Id) == 0) Unknown.push_back(Id);
    }
    return Unknown;
  }

 private:
  static void PrintTable(const char* Title, const std::map<std::string, TTally>& Rows) {
    std::printf("%-28s %7s %7s %7s %7s\n", Title, "cases", "passed", "known", "rate");
    for (const auto& [Name, Tally] : Rows) {
      const double Rate = Tally.Cases > 0 ? 100.0 * Tally.Passed / Tally.Cases : 0.0;
      std::printf("%-28s %7d %7d %7d %6.1f%%\n", Name.c_str(), Tally.Cases, Tally.Passed,
                  Tally.Known, Rate);
    }
  }

  // A setup's work with those built on it: its cases, and its statements
  // at a tenth of a case each.
  double Weight(const std::string& Id) {
    double Total = static_cast<double>(casesBySetup_[Id].size()) +
                   static_cast<double>(setups_[Id].Statements.size()) / 10;
    for (const std::string& Child : setups_[Id].Children) Total += Weight(Child);
    return Total;
  }

  void KeepShard(int Shard, int Shards) {
    std::vector<std::pair<double, std::string>> Heaviest;
    for (const std::string& Root : roots_) Heaviest.emplace_back(Weight(Root), Root);
    std::sort(Heaviest.begin(), Heaviest.end(), [](const auto& A, const auto& B) {
      return A.first != B.first ? A.first > B.first : A.second < B.second;
    });
    std::vector<double> Load(static_cast<std::size_t>(Shards), 0.0);
    std::vector<std::string> Kept;
    for (const auto& [Work, Root] : Heaviest) {
      const auto Lightest = std::min_element(Load.begin(), Load.end());
      *Lightest += Work;
      if (Lightest - Load.begin() == Shard) Kept.push_back(Root);
    }
    roots_ = std::move(Kept);
  }

  // The setup or one built on it has cases to run.
  bool Needed(const std::string& Id) {
    if (!casesBySetup_[Id].empty()) return true;
    const auto& Children = setups_[Id].Children;
    return std::any_of(Children.begin(), Children.end(), [&](const std::string& Child) { return Needed(Child); });
  }

  void Build(const std::string& Id, const fs::path* BaseFolder) {
    if (!only_.empty() && !Needed(Id)) return;
    const fs::path Folder = work_ / std::to_string(folders_++);
    if (BaseFolder != nullptr) {
      fs::copy(*BaseFolder, Folder, fs::copy_options::recursive);
    } else {
      fs::create_directories(Folder);
    }
    {
      TSqlRunner Sql(Folder.string() + "/");
      // Runs of INSERTs share one transaction, so the tables are written
      // once per run rather than once per row.
      TDataDirectory& Directory = Sql.Directory();
      for (const std::string& Statement : setups_[Id].Statements) {
        const bool Insert = Statement.compare(0, 7, "INSERT ") == 0;
        if (Insert && !Directory.InTransaction()) Directory.StartTransaction();
        if (!Insert && Directory.InTransaction()) Directory.Commit(true);
        RunSetupStatement(Sql, Id, Statement);
      }
      if (Directory.InTransaction()) Directory.Commit(true);
      for (const TCase& Case : casesBySetup_[Id]) RunCase(Sql, Case);
    }
    for (const std::string& Child : setups_[Id].Children) Build(Child, &Folder);
    fs::remove_all(Folder);
  }

  void RunSetupStatement(TSqlRunner& Sql, const std::string& Id, const std::string& Statement) {
    ++statementsRun_;
    const std::string Result = Sql.Run(Statement);
    if (Result == "ok") return;
    // Statements whose execution another unit still has to build are
    // counted, not failed.
    if (Result.find("statements are not available") != std::string::npos) {
      ++notAvailable_;
      std::string Kind = Statement.substr(0, Statement.find(' '));
      if (Kind == "INSERT" && Statement.find(" SELECT ") != std::string::npos) {
        Kind = "INSERT...SELECT";
      }
      ++notAvailableByKind_[Kind];
      return;
    }
    setupFailures_.push_back(Id + ": " + Statement.substr(0, 200) + " -> " + Result);
  }

  void RunCase(TSqlRunner& Sql, const TCase& Case) {
    std::string Outcome;
    const std::string Error = sql_test::EngineErrorOf([&] {
      TQueryStatement Statement(&Sql.Directory());
      std::int32_t Position = 0;
      Statement.Parse(Case.Query, Position);
      TDataCursor* Result = nullptr;
      Statement.Execute(Result);
      Outcome = Result != nullptr ? CompareResult(Case, ResultRows(*Result)) : "no result";
    });
    if (Error != "no error") Outcome = Error;
    const bool Passed = Outcome.empty();
    const bool Known = known_.count(Case.Id) != 0;
    if (Passed && Known) passingKnown_.push_back(Case.Id);
    if (!Passed && !Known) unexpected_.push_back(Case.Id + ": " + Outcome + " | " + Case.Query);
    if (!Passed && listFailing_) std::printf("LIST %s %s\n", Case.Id.c_str(), Outcome.c_str());
    std::vector<TTally*> Tallies = {&byFile_[Case.File], &byFile_["(all)"]};
    for (const std::string& Tag : Case.Features) Tallies.push_back(&byFeature_[Tag]);
    for (TTally* Tally : Tallies) {
      ++Tally->Cases;
      Tally->Passed += Passed ? 1 : 0;
      Tally->Known += !Passed && Known ? 1 : 0;
    }
    std::vector<std::string>& Samples = failureSamples_[Case.File];
    if (!Passed && !Known && Samples.size() < failureSampleCount_) {
      Samples.push_back(Case.Id + " " + Outcome + (failureSampleCount_ > 3 ? " | " + Case.Query : ""));
    }
  }

  // Failures shown per file; NORVIK_SQL_CONFORMANCE_FAILURES=n shows n, with their queries.
  std::size_t failureSampleCount_ =
      std::getenv("NORVIK_SQL_CONFORMANCE_FAILURES") != nullptr
          ? static_cast<std::size_t>(std::atoi(std::getenv("NORVIK_SQL_CONFORMANCE_FAILURES")))
          : 3;
  bool listFailing_ = std::getenv("NORVIK_SQL_CONFORMANCE_LIST") != nullptr;
  std::string only_ = std::getenv("NORVIK_SQL_CONFORMANCE_ONLY") != nullptr
                          ? std::getenv("NORVIK_SQL_CONFORMANCE_ONLY")
                          : "";
  fs::path corpus_;
  std::map<std::string, std::string> known_;
  std::set<std::string> corpusIds_;
  std::vector<std::string> unexpected_;
  fs::path work_;
  int folders_ = 0;
  std::map<std::string, TSetup> setups_;
  std::vector<std::string> roots_;
  std::map<std::string, std::vector<TCase>> casesBySetup_;
  int statementsRun_ = 0;
  int notAvailable_ = 0;
  std::map<std::string, int> notAvailableByKind_;
  std::vector<std::string> setupFailures_;
  std::vector<std::string> passingKnown_;
  std::map<std::string, TTally> byFile_;
  std::map<std::string, TTally> byFeature_;
  std::map<std::string, std::vector<std::string>> failureSamples_;
};

// The sampled cases run in kConformanceShards shards, each a test suite of its
// own, so that the run is spread over the machine's cores.
constexpr int kConformanceShards = 4;

void RunConformanceShard(int Shard) {
  const fs::path Corpus = CorpusFolder();
  if (!fs::exists(Corpus / "setups.jsonl")) {
    // A CI run that cannot see the cases would pass without checking anything.
    const char* Ci = std::getenv("CI");
    if (Ci != nullptr && std::string(Ci) == "true") {
      FAIL() << "no SQL conformance cases at " << Corpus << " (CI=true: the corpus must be there)";
    }
    GTEST_SKIP() << "no SQL conformance cases at " << Corpus;
  }
  std::map<std::string, std::string> Known;
  ASSERT_TRUE(ReadKnownFailures(KnownFailuresFile(), Known)) << "cannot read " << KnownFailuresFile();
  int Sample = 4;
  if (const char* Text = std::getenv("NORVIK_SQL_CONFORMANCE_SAMPLE")) {
    Sample = std::max(1, std::atoi(Text));
  }
  const bool Whole = Sample == 1 && std::getenv("NORVIK_SQL_CONFORMANCE_ONLY") == nullptr;
  const auto Start = std::chrono::steady_clock::now();
  TConformanceRun Run(Corpus, std::move(Known));
  Run.Load(Sample, Shard, kConformanceShards);
  test::TempDir Work;
  Run.Run(Work.path());
  Run.Report();
  std::printf("SQL conformance took %.1f s\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count());

  // Every setup statement of the dialect builds its tables.
  const auto& Failures = Run.SetupFailures();
  for (std::size_t I = 0; I < std::min<std::size_t>(Failures.size(), 20); ++I) {
    ADD_FAILURE() << Failures[I];
  }
  EXPECT_TRUE(Failures.empty()) << Failures.size() << " setup statements failed";
  // Every case passes or is listed with its reason.
  const auto& Unexpected = Run.UnexpectedFailures();
  for (std::size_t I = 0; I < std::min<std::size_t>(Unexpected.size(), 20); ++I) {
    ADD_FAILURE() << Unexpected[I];
  }
  EXPECT_TRUE(Unexpected.empty()) << Unexpected.size() << " cases failed that "
                                  << KnownFailuresFile() << " does not list";
  // A known failure that the engine now answers as expected leaves the list.
  EXPECT_TRUE(Run.PassingKnownDifferences().empty())
      << Run.PassingKnownDifferences().front() << " passes: remove it from " << KnownFailuresFile();
  if (Whole) {
    const std::vector<std::string> Unknown = Run.UnknownListedIds();
    EXPECT_TRUE(Unknown.empty()) << Unknown.front() << " is listed but is no case of the corpus";
  }
}

#define NORVIK_CONFORMANCE_SHARD(Shard) \
  TEST(SqlConformanceShard##Shard, CorpusRunsThroughTheEngine) { RunConformanceShard(Shard); }
NORVIK_CONFORMANCE_SHARD(0)
NORVIK_CONFORMANCE_SHARD(1)
NORVIK_CONFORMANCE_SHARD(2)
NORVIK_CONFORMANCE_SHARD(3)
static_assert(kConformanceShards == 4, "one test per shard");

}  // namespace
}  // namespace norvik
