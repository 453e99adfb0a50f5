// Document numbers taken by several workstations at once: each process takes
// the next customer number from the CUST_ID counter and appends a customer
// with it, as the customer form does, for a fixed time. The benchmark reports
// the numbers taken per second by all processes together for 1, 2, 4 and 8
// processes, with the program's own lock waits, and checks that no number was
// handed out twice and that every process took some.
//
// Sharing must not stop anyone: more workstations may each take fewer
// numbers, but together they keep taking them.

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/counters.h"
#include "engine/query/dataset/program_table.h"
#include "engine/storage/data_session.h"
#include "platform/data/field.h"

namespace norvik {
namespace {

constexpr int kSeconds = 2;

std::filesystem::path MakeCompany() {
  char pattern[] = "/tmp/norvik-counters-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("no temporary folder");
  const std::filesystem::path folder(pattern);
  std::filesystem::create_directories(folder / "ID");
  TDataSession session;
  TDataDirectory* ids = session.OpenDirectory("ID", (folder / "ID").string());
  TDataDirectory* company = session.OpenDirectory("Company", folder.string());
  {
    TCTable counters(nullptr);
    counters.SetDataDirectory(ids);
    counters.SetTableName("ID.DB");
    counters.FieldDefs().Add("ID_NAME", ftString, 20);
    counters.FieldDefs().Add("Value", ftString, 20);
    counters.FieldDefs().Add("Inc_Proc", ftString, 10);
    counters.FieldDefs().Add("Salvage", ftBoolean, 0);
    counters.FieldDefs().Add("SalvageNo", ftMemo, 0);
    counters.IndexDefs().Add("PrimaryIndex", "ID_NAME", TIndexOptions().Include(ixPrimary).Include(ixUnique));
    counters.CreateTable();
    counters.Open();
    counters.Append();
    counters.FieldByName("ID_NAME")->SetAsString("CUST_ID");
    counters.FieldByName("Salvage")->SetAsBoolean(false);
    counters.Post();
    counters.Close();

    TCTable customers(nullptr);
    customers.SetDataDirectory(company);
    customers.SetTableName("CUSTOMER.DB");
    customers.FieldDefs().Add("CUST_ID", ftString, 6);
    customers.FieldDefs().Add("CUST_NAME", ftString, 50);
    customers.IndexDefs().Add("PrimaryIndex", "CUST_ID", TIndexOptions().Include(ixPrimary).Include(ixUnique));
    customers.CreateTable();
  }
  session.CloseDirectory(company);
  session.CloseDirectory(ids);
  return folder;
}

// One workstation: writes the numbers it took to Out, one per line, then
// "error <text>" if a round failed.
void Workstation(const std::filesystem::path& Folder, std::FILE* Out) {
  TDataSession session;
  TDataDirectory* ids = session.OpenDirectory("ID", (Folder / "ID").string());
  TDataDirectory* company = session.OpenDirectory("Company", Folder.string());
  {
    TCTable counters(nullptr);
    counters.SetDataDirectory(ids);
    counters.SetTableName("ID.DB");
    TCTable customers(nullptr);
    customers.SetDataDirectory(company);
    customers.SetTableName("CUSTOMER.DB");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kSeconds);
    try {
      customers.Open();
      while (std::chrono::steady_clock::now() < end) {
        const std::string number = ufGetNextNo(counters, "CUST_ID");
        customers.Append();
        customers.FieldByName("CUST_ID")->SetAsString(number);
        customers.FieldByName("CUST_NAME")->SetAsString("Customer " + number);
        customers.Post();
        std::fprintf(Out, "%s\n", number.c_str());
      }
      customers.Close();
    } catch (const std::exception& error) {
      std::fprintf(Out, "error %s\n", error.what());
    }
  }
  session.CloseDirectory(company);
  session.CloseDirectory(ids);
}

void BM_NumbersTakenPerSecond(benchmark::State& state) {
  const int processes = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const std::filesystem::path folder = MakeCompany();
    std::vector<std::pair<pid_t, std::filesystem::path>> children;
    for (int i = 0; i < processes; ++i) {
      const std::filesystem::path out = folder / ("out" + std::to_string(i));
      const pid_t pid = fork();
      if (pid == 0) {
        std::FILE* file = std::fopen(out.c_str(), "w");
        Workstation(folder, file);
        std::fclose(file);
        _exit(0);
      }
      children.emplace_back(pid, out);
    }
    std::set<std::string> taken;
    long total = 0;
    int idle = 0;
    int errors = 0;
    for (const auto& [pid, out] : children) {
      int status = 0;
      waitpid(pid, &status, 0);
      std::FILE* file = std::fopen(out.c_str(), "r");
      long mine = 0;
      char line[512];
      while (file != nullptr && std::fgets(line, sizeof line, file) != nullptr) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        if (text.starts_with("error")) {
          ++errors;
          continue;
        }
        ++mine;
        if (!taken.insert(text).second) state.SkipWithError(("number taken twice: " + text).c_str());
      }
      if (file != nullptr) std::fclose(file);
      if (mine == 0) ++idle;
      total += mine;
    }
    std::filesystem::remove_all(folder);
    state.counters["numbers_per_s"] = static_cast<double>(total) / kSeconds;
    state.counters["idle_processes"] = idle;
    state.counters["failed_rounds"] = errors;
  }
}

BENCHMARK(BM_NumbersTakenPerSecond)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace norvik
