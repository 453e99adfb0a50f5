// The company run lock: one run at a time per company, across processes; a
// second run is refused with a message naming the run that holds the lock,
// and the lock goes with a holder that dies.

#include <gtest/gtest.h>

#include <signal.h>

#include <memory>
#include <optional>
#include <string>

#include "common/company_lock.h"
#include "support/forked_process.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

// The refusal a run meets, or "" when it takes the lock (and lets it go).
std::string RunRefusal(const std::string& Folder, const std::string& Run) {
  try {
    TCompanyRunLock lock(Folder, Run);
  } catch (const ECompanyRunLocked& refusal) {
    return refusal.what();
  }
  return "";
}

std::string HeldBy(const std::string& Run) {
  return std::string(kMsgRunInProgress) + Run + ".\n" + kMsgTryAgainLater;
}

TEST(CompanyRunLock, SecondRunInThisProcessIsRefusedUntilTheFirstEnds) {
  TempDir dir;
  const std::string folder = dir.path().string();
  {
    TCompanyRunLock posting(folder, kRunPostToGL);
    EXPECT_EQ(RunRefusal(folder, kRunRecalculateBalance), HeldBy(kRunPostToGL));
    // Another spelling of the same folder meets the same lock.
    EXPECT_EQ(RunRefusal(folder + "/./", kRunYearEndClose), HeldBy(kRunPostToGL));
  }
  EXPECT_EQ(RunRefusal(folder, kRunRecalculateBalance), "");
  // A run of another company is no concern of this one.
  TempDir other;
  TCompanyRunLock posting(folder, kRunPostToGL);
  EXPECT_EQ(RunRefusal(other.path().string(), kRunPostToGL), "");
}

// The channel carries lines: a message's line break travels as " / ".
std::string OneLine(std::string Text) {
  for (std::size_t at = Text.find('\n'); at != std::string::npos; at = Text.find('\n', at)) Text.replace(at, 1, " / ");
  return Text;
}

// A child holds the lock for a run until told "release" or "die".
std::unique_ptr<ForkedProcess> HolderProcess(const std::string& Folder, const std::string& Run) {
  return std::make_unique<ForkedProcess>([Folder, Run](StepChannel& Channel) {
    std::optional<TCompanyRunLock> lock;
    try {
      lock.emplace(Folder, Run);
    } catch (const std::exception& refusal) {
      Channel.Send("refused: " + OneLine(refusal.what()));
      return;
    }
    Channel.Send("locked");
    const std::string order = Channel.Receive();
    if (order == "die") ::raise(SIGKILL);  // no destructor runs
    lock.reset();
    Channel.Send("released");
  });
}

TEST(CompanyRunLock, AnotherProcessIsRefusedWhileTheHolderRunsAndServedOnceItEnds) {
  TempDir dir;
  const std::string folder = dir.path().string();
  auto holder = HolderProcess(folder, kRunCalculateCost);
  ASSERT_EQ(holder->Receive(), "locked");
  EXPECT_EQ(RunRefusal(folder, kRunPostToGL), HeldBy(kRunCalculateCost));
  EXPECT_EQ(RunRefusal(folder, kRunCalculateCost), HeldBy(kRunCalculateCost));
  EXPECT_EQ(holder->Ask("release"), "released");
  EXPECT_EQ(RunRefusal(folder, kRunPostToGL), "");
  EXPECT_EQ(holder->Wait(), 0);

  // The other way round: this process holds, a child is refused.
  TCompanyRunLock posting(folder, kRunPostToGL);
  auto second = HolderProcess(folder, kRunRecalculateBalance);
  EXPECT_EQ(second->Receive(), "refused: " + OneLine(HeldBy(kRunPostToGL)));
  EXPECT_EQ(second->Wait(), 0);
}

TEST(CompanyRunLock, TheLockGoesWithAHolderThatDies) {
  TempDir dir;
  const std::string folder = dir.path().string();
  auto holder = HolderProcess(folder, kRunYearEndClose);
  ASSERT_EQ(holder->Receive(), "locked");
  EXPECT_EQ(RunRefusal(folder, kRunPostToGL), HeldBy(kRunYearEndClose));
  holder->Send("die");
  EXPECT_EQ(holder->Wait(), -1);  // killed, not exited
  // The dead holder's name is not reported by anyone later either.
  TCompanyRunLock posting(folder, kRunPostToGL);
  EXPECT_EQ(RunRefusal(folder, kRunRecalculateOnHand), HeldBy(kRunPostToGL));
}

}  // namespace
}  // namespace norvik::test
