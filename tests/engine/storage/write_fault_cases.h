#pragma once

// The ways a write-back can fail, for tests that a failed one loses nothing:
// at its first write, at a later write, or at the flush after the writes.

#include "engine/storage/faulty_env.h"

namespace norvik::test {

struct WriteFault {
  const char* Name;
  int WritesBeforeFailure;  // -1: the writes succeed and the flush fails
};

inline constexpr WriteFault kWriteFaults[] = {
    {"first run fails", 0}, {"a later run fails", 1}, {"flush fails", -1}};

// The fault is armed on the environment while the guard lives.
class ArmedWriteFault {
 public:
  ArmedWriteFault(FaultyEnv& Env, const WriteFault& Fault) : env_(Env) {
    if (Fault.WritesBeforeFailure >= 0) {
      env_.FailWritesAfter = env_.Writes + Fault.WritesBeforeFailure;
    } else {
      env_.FailFlush = true;
    }
  }
  ~ArmedWriteFault() {
    env_.FailWritesAfter = -1;
    env_.FailFlush = false;
  }
  ArmedWriteFault(const ArmedWriteFault&) = delete;
  ArmedWriteFault& operator=(const ArmedWriteFault&) = delete;

 private:
  FaultyEnv& env_;
};

}  // namespace norvik::test
