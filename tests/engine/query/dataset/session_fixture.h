#pragma once

// The process-wide default session over a fresh folder for tests of the
// session and database components. The engine sessions the components make
// use a file registry of the test's own, over an OS interface that can fail
// writes; short lock waits keep multi-process cases quick. The default
// session is deactivated at the end, which stops the engine.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/query/dataset/database.h"
#include "engine/query/dataset/session.h"
#include "engine/storage/data_session.h"
#include "engine/storage/engine_startup.h"
#include "engine/storage/faulty_env.h"
#include "engine/storage/file_layer.h"
#include "platform/data/database_error.h"
#include "support/temp_dir.h"

namespace norvik::test {

class SessionTest : public ::testing::Test {
 protected:
  SessionTest() {
    registry_ = std::make_unique<TFileList>(env);
    testRegistry = registry_.get();
    SetSessionFactory({&NewTestSession, &FreeTestSession});
    TTesselSession& session = DefaultSession();
    session.SetLockRetryCount(2);
    session.SetLockWaitTime(1);
    session.SetKeepConnections(false);
  }
  ~SessionTest() override {
    DefaultSession().SetActive(false);
    // Every component a test left behind goes with the engine.
    InstallSessionFactory();
    testRegistry = nullptr;
  }

  // The active default session's engine session, with short protocol waits.
  TDataSession& EngineSession() {
    TDataSession& session = *DefaultSession().GetEngineSession();
    session.ProtocolLockAttempts = TLockAttempts{3, 1};
    return session;
  }

  // The message of the EDatabaseError that Action raises ("" when none).
  template <class F>
  static std::string ErrorOf(F&& Action) {
    try {
      Action();
    } catch (const EDatabaseError& error) {
      return error.Message;
    }
    return "";
  }

  FaultyEnv env;
  TempDir dir;

 private:
  static TDataSession* NewTestSession() { return new TDataSession(testRegistry); }
  static void FreeTestSession(TDataSession* Session) { delete Session; }

  inline static TFileList* testRegistry = nullptr;
  std::unique_ptr<TFileList> registry_;
};

}  // namespace norvik::test
