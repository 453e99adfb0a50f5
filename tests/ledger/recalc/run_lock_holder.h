#pragma once

// Another workstation running on the company: a child process that holds the
// company run lock under a run's name from construction until Release (or
// destruction). Header only, for the tests of the runs that take the lock.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/company_lock.h"
#include "support/forked_process.h"

namespace norvik::test {

class TRunLockHolder {
 public:
  TRunLockHolder(const std::string& CompanyFolder, const char* RunName)
      : other_([CompanyFolder, RunName](StepChannel& Channel) {
          std::optional<TCompanyRunLock> lock;
          lock.emplace(CompanyFolder, RunName);
          Channel.Send("running");
          Channel.Receive();
        }) {
    EXPECT_EQ(other_.Receive(), "running");
  }
  ~TRunLockHolder() { Release(); }
  TRunLockHolder(const TRunLockHolder&) = delete;
  TRunLockHolder& operator=(const TRunLockHolder&) = delete;

  void Release() {
    if (released_) return;
    released_ = true;
    other_.Send("end");
    EXPECT_EQ(other_.Wait(), 0);
  }

 private:
  ForkedProcess other_;
  bool released_ = false;
};

}  // namespace norvik::test
