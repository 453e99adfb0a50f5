// Statements and filters that users or imported criteria can make very long:
// IN lists, arithmetic and || chains, AND/OR chains in SQL and in table
// filters, and REPLACE results, each at 10,000, 100,000 and 1,000,000 terms
// over a 400-row table. Each run is a child process of its own on a fresh
// folder, so that its peak resident growth is its statement's alone (the
// statement's text is made before the measure starts). The summary gives
// time and peak memory per term and checks the marks: 100,000 terms under
// 0.5 s, and the time per term at 1,000,000 within 1.5x of that at 10,000.
// Beside it, the price of fresh memory on the machine at the run's end: the
// shapes' times follow their peak memory.
//
// NORVIK_BENCH_SHAPES_ONLY runs the shapes whose names contain its text;
// NORVIK_BENCH_SHAPES_TERMS replaces the term counts (comma-separated);
// NORVIK_BENCH_SHAPES_LIMIT is the seconds a run may take (default 60);
// NORVIK_BENCH_SHAPES_RUNS is how many runs each shape and size gets (default
// 3): the fastest counts, since a run's time on a shared machine only ever
// grows with what else runs there; a failed run counts over any time.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/query/sql/statement_model.h"
#include "engine/storage/data_cursor.h"
#include "engine/storage/data_session.h"
#include "engine/storage/engine_errors.h"

namespace norvik::bench {
namespace {

constexpr int kRows = 400;

// What a shape runs: a statement, or a filter on table T.
enum class TShapeKind { Sql, Filter };

struct TShape {
  const char* Name;
  TShapeKind Kind;
  // The statement or filter text of Terms terms.
  std::function<std::string(int Terms)> Text;
  // The rows the statement gives (its row count) or the filter lets through.
  std::int32_t Rows;
};

// Prefix, then Terms terms Term(0) ... Term(Terms - 1) separated by Between,
// then Suffix.
std::string Joined(const std::string& Prefix, int Terms, const std::string& Between,
                   const std::function<std::string(int)>& Term, const std::string& Suffix) {
  std::string Text = Prefix;
  for (int I = 0; I < Terms; ++I) {
    if (I > 0) Text += Between;
    Text += Term(I);
  }
  return Text + Suffix;
}

std::string Number(int I) {
  return std::to_string(I);
}

std::vector<TShape> Shapes() {
  const auto Ints = [](int Terms) { return Joined("(", Terms, ", ", Number, ")"); };
  return {
      {"select-list sum", TShapeKind::Sql,
       [](int Terms) { return Joined("SELECT ", Terms, " + ", [](int I) { return I == 0 ? std::string("ID") : "1"; }, " AS S FROM T"); },
       kRows},
      {"IN integers", TShapeKind::Sql, [=](int Terms) { return "SELECT * FROM T WHERE ID IN " + Ints(Terms); },
       kRows},
      {"NOT IN integers", TShapeKind::Sql,
       [=](int Terms) { return "SELECT * FROM T WHERE ID NOT IN " + Ints(Terms); }, 0},
      {"IN strings", TShapeKind::Sql,
       [](int Terms) {
         return Joined("SELECT * FROM T WHERE NAME IN (", Terms, ", ", [](int I) { return "'N" + Number(I) + "'"; }, ")");
       },
       kRows},
      {"IN floats, integer column", TShapeKind::Sql,
       [](int Terms) {
         // Odd values carry a fraction and match no ID.
         return Joined("SELECT * FROM T WHERE ID IN (", Terms, ", ",
                       [](int I) { return Number(I / 2) + (I % 2 == 0 ? ".0" : ".5"); }, ")");
       },
       kRows},
      {"IN inside a sub-select", TShapeKind::Sql,
       [=](int Terms) { return "SELECT * FROM T WHERE ID IN (SELECT ID FROM T WHERE ID IN " + Ints(Terms) + ")"; },
       kRows},
      {"UPDATE ... IN", TShapeKind::Sql,
       [=](int Terms) { return "UPDATE T SET NAME = 'U' WHERE ID IN " + Ints(Terms); }, kRows},
      {"DELETE ... IN", TShapeKind::Sql, [=](int Terms) { return "DELETE FROM T WHERE ID IN " + Ints(Terms); },
       kRows},
      {"|| chain", TShapeKind::Sql,
       [](int Terms) {
         return Joined("SELECT ID FROM ONE WHERE ", Terms, " || ",
                       [](int I) { return I == 0 ? std::string("NAME") : "'ab'"; }, " <> 'x'");
       },
       1},
      {"AND chain", TShapeKind::Sql,
       [](int Terms) {
         return Joined("SELECT * FROM T WHERE ", Terms, " AND ",
                       [](int I) { return I == 0 ? std::string("ID > 0") : "ID <> -" + Number(I); }, "");
       },
       kRows},
      {"OR chain", TShapeKind::Sql,
       [](int Terms) { return Joined("SELECT * FROM T WHERE ", Terms, " OR ", [](int I) { return "ID = " + Number(I); }, ""); },
       kRows},
      {"REPLACE result", TShapeKind::Sql,
       [](int Terms) {
         // Each of Terms characters becomes 15: 15 MB at a million terms.
         return "SELECT ID FROM ONE WHERE REPLACE('a' WITH '0123456789abcde' IN '" +
                std::string(static_cast<std::size_t>(Terms), 'a') + "') <> 'x'";
       },
       1},
      {"filter AND chain", TShapeKind::Filter,
       [](int Terms) {
         return Joined("", Terms, " AND ", [](int I) { return I == 0 ? std::string("ID > 0") : "ID <> -" + Number(I); }, "");
       },
       kRows},
      {"filter OR chain", TShapeKind::Filter,
       [](int Terms) { return Joined("", Terms, " OR ", [](int I) { return "ID = " + Number(I); }, ""); }, kRows},
  };
}

// A field of /proc/self/status in kB.
long StatusKb(const char* Field) {
  std::ifstream Status("/proc/self/status");
  std::string Line;
  const std::size_t Length = std::strlen(Field);
  while (std::getline(Status, Line)) {
    if (Line.compare(0, Length, Field) == 0) return std::atol(Line.c_str() + Length + 1);
  }
  return 0;
}

double CpuSeconds() {
  timespec Now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Now);
  return static_cast<double>(Now.tv_sec) + static_cast<double>(Now.tv_nsec) * 1e-9;
}

void RunSql(TDataDirectory* Directory, const std::string& Text, std::int32_t* Rows) {
  TQueryStatement Statement(Directory);
  std::int32_t Position = 0;
  Statement.Parse(Text, Position);
  TDataCursor* Result = nullptr;
  Statement.Execute(Result);
  if (Rows != nullptr) *Rows = Statement.GetRowCount();
}

std::int32_t RunFilter(TDataDirectory* Directory, const std::string& Text) {
  TDataCursor Cursor(Directory);
  Cursor.SetTableName("T");
  Cursor.Open();
  TAddFilterOptions Options;
  Options.Expression = Text;
  Cursor.ActivateFilter(Cursor.AddFilter(Options));
  std::vector<std::uint8_t> Record(static_cast<std::size_t>(Cursor.GetRecordSize()));
  std::int32_t Rows = 0;
  Cursor.MoveToBOF();
  while (Cursor.GetNextRecord(Record.data()) == 0) ++Rows;
  Cursor.Close(true);
  return Rows;
}

struct TOutcome {
  double Seconds = 0;
  // The process's CPU time (user and system) over the run: on a machine that
  // other work loads, the wall time also counts the waits for a core.
  double CpuSeconds = 0;
  long PeakKb = 0;
  std::int32_t Rows = -1;
  char Error[200] = {};
};

// The child's side: the tables on Folder, the text, then the measured run.
TOutcome Measure(const TShape& Shape, int Terms, const std::string& Folder) {
  TOutcome Outcome;
  try {
    TDataSession Session;
    Session.SetPrivateDir(Folder);
    TDataDirectory* Directory = Session.OpenDirectory("SHAPES", Folder);
    RunSql(Directory, "CREATE TABLE T (ID INTEGER, NAME VARCHAR(12), PRIMARY KEY (ID))", nullptr);
    RunSql(Directory, "CREATE TABLE ONE (ID INTEGER, NAME VARCHAR(12), PRIMARY KEY (ID))", nullptr);
    RunSql(Directory, "INSERT INTO ONE (ID, NAME) VALUES (1, 'N1')", nullptr);
    for (int Id = 1; Id <= kRows; ++Id) {
      RunSql(Directory, "INSERT INTO T (ID, NAME) VALUES (" + Number(Id) + ", 'N" + Number(Id) + "')", nullptr);
    }
    const std::string Text = Shape.Text(Terms);
    // Resets the peak resident size to the present one.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long Before = StatusKb("VmRSS:");
    const auto Start = std::chrono::steady_clock::now();
    const double CpuStart = CpuSeconds();
    if (Shape.Kind == TShapeKind::Sql) {
      RunSql(Directory, Text, &Outcome.Rows);
    } else {
      Outcome.Rows = RunFilter(Directory, Text);
    }
    Outcome.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    Outcome.CpuSeconds = CpuSeconds() - CpuStart;
    Outcome.PeakKb = StatusKb("VmHWM:") - Before;
    Session.CloseDirectory(Directory);
  } catch (const std::exception& Error) {
    std::snprintf(Outcome.Error, sizeof Outcome.Error, "%s", Error.what());
  }
  return Outcome;
}

// One run in a child process that may take LimitSeconds.
TOutcome RunInChild(const TShape& Shape, int Terms, int LimitSeconds) {
  TOutcome Outcome;
  std::string Pattern = (std::filesystem::temp_directory_path() / "norvik_shapes_XXXXXX").string();
  if (::mkdtemp(Pattern.data()) == nullptr) {
    std::snprintf(Outcome.Error, sizeof Outcome.Error, "no temporary folder");
    return Outcome;
  }
  int Pipe[2];
  if (::pipe(Pipe) != 0) return Outcome;
  std::fflush(stdout);
  const pid_t Child = ::fork();
  if (Child == 0) {
    ::close(Pipe[0]);
    ::alarm(static_cast<unsigned>(LimitSeconds));
    const TOutcome Measured = Measure(Shape, Terms, Pattern);
    const ssize_t Written = ::write(Pipe[1], &Measured, sizeof Measured);
    ::_exit(Written == static_cast<ssize_t>(sizeof Measured) ? 0 : 1);
  }
  ::close(Pipe[1]);
  const ssize_t Read = ::read(Pipe[0], &Outcome, sizeof Outcome);
  ::close(Pipe[0]);
  int Status = 0;
  ::waitpid(Child, &Status, 0);
  if (Read != static_cast<ssize_t>(sizeof Outcome)) {
    Outcome = TOutcome{};
    std::snprintf(Outcome.Error, sizeof Outcome.Error, "%s",
                  WIFSIGNALED(Status) && WTERMSIG(Status) == SIGALRM
                      ? ("over " + Number(LimitSeconds) + " s").c_str()
                      : "the run ended without a result");
  }
  std::error_code Ignored;
  std::filesystem::remove_all(Pattern, Ignored);
  return Outcome;
}

std::vector<int> TermCounts() {
  std::vector<int> Counts;
  if (const char* Given = std::getenv("NORVIK_BENCH_SHAPES_TERMS")) {
    std::stringstream In(Given);
    std::string Item;
    while (std::getline(In, Item, ',')) Counts.push_back(std::atoi(Item.c_str()));
  }
  if (Counts.empty()) Counts = {10'000, 100'000, 1'000'000};
  return Counts;
}

}  // namespace
}  // namespace norvik::bench

namespace norvik::bench {
namespace {

// Milliseconds this machine takes now to first touch a megabyte of fresh
// memory, in a child of its own. The shapes' times follow their peak memory,
// and on a shared virtual machine the price of a fresh page moves with the
// load, so each run prints it beside its table.
double FreshMemoryMsPerMb() {
  constexpr std::size_t kBytes = std::size_t{64} << 20;
  int Pipe[2];
  if (::pipe(Pipe) != 0) return -1;
  const pid_t Child = ::fork();
  if (Child == 0) {
    ::close(Pipe[0]);
    auto* Block = static_cast<volatile char*>(std::malloc(kBytes));
    const auto Start = std::chrono::steady_clock::now();
    for (std::size_t I = 0; Block != nullptr && I < kBytes; I += 4096) Block[I] = 1;
    const double Ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
    const double PerMb = Block != nullptr ? Ms / 64 : -1;
    if (::write(Pipe[1], &PerMb, sizeof PerMb) < 0) ::_exit(1);
    ::_exit(0);
  }
  ::close(Pipe[1]);
  double PerMb = -1;
  if (Child < 0 || ::read(Pipe[0], &PerMb, sizeof PerMb) != static_cast<ssize_t>(sizeof PerMb)) PerMb = -1;
  ::close(Pipe[0]);
  if (Child > 0) ::waitpid(Child, nullptr, 0);
  return PerMb;
}

}  // namespace
}  // namespace norvik::bench

int main() {
  using namespace norvik::bench;
  const char* Only = std::getenv("NORVIK_BENCH_SHAPES_ONLY");
  const char* Limit = std::getenv("NORVIK_BENCH_SHAPES_LIMIT");
  const int LimitSeconds = Limit != nullptr ? std::atoi(Limit) : 60;
  const char* RunsText = std::getenv("NORVIK_BENCH_SHAPES_RUNS");
  const int Runs = std::max(1, RunsText != nullptr ? std::atoi(RunsText) : 3);
  const std::vector<int> Counts = TermCounts();
  std::printf("Long statements and filters over a %d-row table, one child process per run, the fastest of %d runs:\n"
              "seconds (wall and CPU), microseconds and peak resident growth (bytes) per term.\n\n",
              kRows, Runs);
  std::printf("| shape | terms | s | cpu s | us/term | peak MB | bytes/term | rows |\n|---|---:|---:|---:|---:|---:|---:|---|\n");
  int Missed = 0, Run = 0;
  double Slowest = 0, WorstGrowth = 0;
  std::vector<std::string> Verdicts;
  for (const TShape& Shape : Shapes()) {
    if (Only != nullptr && std::strstr(Shape.Name, Only) == nullptr) continue;
    double FirstPerTerm = 0, LastPerTerm = 0, At100k = -1;
    bool Failed = false;
    for (int Terms : Counts) {
      TOutcome Outcome = RunInChild(Shape, Terms, LimitSeconds);
      for (int Again = 1; Again < Runs && Outcome.Error[0] == 0 && Outcome.Rows == Shape.Rows; ++Again) {
        const TOutcome Next = RunInChild(Shape, Terms, LimitSeconds);
        const bool NextFailed = Next.Error[0] != 0 || Next.Rows != Shape.Rows;
        if (NextFailed || Next.Seconds < Outcome.Seconds) Outcome = Next;
      }
      if (Outcome.Error[0] != 0 || Outcome.Rows != Shape.Rows) {
        std::printf("| %s | %d | failed | | | | | %s |\n", Shape.Name, Terms,
                    Outcome.Error[0] != 0 ? Outcome.Error
                                          : ("rows " + std::to_string(Outcome.Rows) + ", expected " +
                                             std::to_string(Shape.Rows))
                                                .c_str());
        Failed = true;
        // A shape that fails before its 100,000 terms counts as over the limit there.
        if (Terms <= 100'000) At100k = LimitSeconds;
        std::fflush(stdout);
        break;
      }
      const double PerTerm = Outcome.Seconds * 1e6 / Terms;
      if (Terms == Counts.front()) FirstPerTerm = PerTerm;
      LastPerTerm = PerTerm;
      if (Terms == 100'000) At100k = Outcome.Seconds;
      std::printf("| %s | %d | %.3f | %.3f | %.3f | %.1f | %.0f | %d |\n", Shape.Name, Terms, Outcome.Seconds,
                  Outcome.CpuSeconds, PerTerm,
                  Outcome.PeakKb / 1024.0, Outcome.PeakKb * 1024.0 / Terms, Outcome.Rows);
      std::fflush(stdout);
    }
    // A shape that failed on the way has no growth to show: it counts as missed.
    const double Growth = Failed ? 99.0 : FirstPerTerm > 0 ? LastPerTerm / FirstPerTerm : 0;
    const bool Met = !Failed && (At100k < 0 || At100k < 0.5) && Growth <= 1.5;
    ++Run;
    if (!Met) ++Missed;
    if (At100k > Slowest) Slowest = At100k;
    if (Growth > WorstGrowth) WorstGrowth = Growth;
    char Line[200];
    std::snprintf(Line, sizeof Line, "%s: %s; 100,000 terms %s s, per-term growth to the most terms %.2f", Shape.Name,
                  Met ? "met" : "MISSED", At100k < 0 ? "-" : std::to_string(At100k).substr(0, 5).c_str(), Growth);
    Verdicts.push_back(Line);
  }
  std::printf("\nFresh memory on this machine at the end of the run: %.1f ms a megabyte (64 MB first touched).\n",
              FreshMemoryMsPerMb());
  std::printf("\nMarks: 100,000 terms under 0.5 s; time per term at the most terms within 1.5x of the fewest.\n");
  for (const std::string& Verdict : Verdicts) std::printf("%s\n", Verdict.c_str());
  std::printf("statement shapes missed = %d of %d; slowest at 100,000 terms = %.3f s; worst per-term growth = %.2f\n",
              Missed, Run, Slowest, WorstGrowth);
  return 0;
}
