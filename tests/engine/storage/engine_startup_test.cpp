#include "engine/storage/engine_startup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/storage/engine_exception.h"

namespace norvik {
namespace {

// Sessions are opaque here: the factory hands out distinct addresses and
// counts what was made and freed.
struct SessionLog {
  static inline int Created = 0;
  static inline int Freed = 0;
  static inline char Slots[8];
  static inline TDataSession* Last = nullptr;

  static TDataSession* Create() {
    Last = reinterpret_cast<TDataSession*>(&Slots[Created++ % 8]);
    return Last;
  }
  static void Free(TDataSession* session) {
    ++Freed;
    if (session == Last) Last = nullptr;
  }
};

class EngineStartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FinalizeEngine();
    SessionLog::Created = 0;
    SessionLog::Freed = 0;
    SetSessionFactory({&SessionLog::Create, &SessionLog::Free});
  }
  void TearDown() override {
    FinalizeEngine();
    SetSessionFactory({});
  }
};

TEST_F(EngineStartupTest, CurrentSessionNeedsAStartedEngine) {
  try {
    GetCurrentSession();
    FAIL() << "no exception";
  } catch (const ETesselEngineError& e) {
    EXPECT_EQ(e.ErrorCode(), 10758);
    EXPECT_EQ(e.Message, "Tessel Engine Error # 10758 Engine not initialized");
  }
}

TEST_F(EngineStartupTest, StartMakesOneSessionAndStopFreesIt) {
  InitializeEngine();
  TDataSession* first = GetCurrentSession();
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(SessionLog::Created, 1);

  // A second start creates nothing and keeps the current session.
  TDataSession* other = CreateSession();
  SetCurrentSession(other);
  InitializeEngine();
  EXPECT_EQ(SessionLog::Created, 2);
  EXPECT_EQ(GetCurrentSession(), other);

  SetCurrentSession(first);
  FreeSession(other);
  FreeSession(nullptr);
  EXPECT_EQ(SessionLog::Freed, 1);

  FinalizeEngine();
  EXPECT_EQ(SessionLog::Freed, 2);
  EXPECT_THROW(GetCurrentSession(), ETesselEngineError);
  FinalizeEngine();  // not started: nothing happens
  EXPECT_EQ(SessionLog::Freed, 2);

  // The engine can be started again.
  InitializeEngine();
  EXPECT_NE(GetCurrentSession(), nullptr);
  EXPECT_EQ(SessionLog::Created, 3);
}

TEST_F(EngineStartupTest, WithoutSessionCodeTheEngineStartsWithNoSession) {
  SetSessionFactory({});
  InitializeEngine();
  EXPECT_EQ(GetCurrentSession(), nullptr);
  EXPECT_EQ(CreateSession(), nullptr);
}

// The lock is reentrant, and a nested release keeps it held: another thread
// gets it only after the outermost release.
TEST(FormatSettingsLockTest, NestedReleaseKeepsOtherThreadsOut) {
  std::atomic<bool> released{false};
  bool otherSawRelease = false;
  std::thread other;
  {
    TFormatSettingsLock outer;
    LockFormatSettings();
    UnlockFormatSettings();
    other = std::thread([&] {
      TFormatSettingsLock mine;
      otherSawRelease = released.load();
    });
    // Every chance for the other thread to get in too early.
    for (int i = 0; i < 1000; ++i) std::this_thread::yield();
    released = true;
  }
  other.join();
  EXPECT_TRUE(otherSawRelease);
}

}  // namespace
}  // namespace norvik
