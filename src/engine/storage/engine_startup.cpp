#include "engine/storage/engine_startup.h"

#include <atomic>
#include <mutex>

#include "engine/storage/engine_errors.h"

namespace norvik {

namespace {

// Start and stop are rare; one lock keeps them and the factory consistent.
std::mutex& StartupLock() {
  static std::mutex lock;
  return lock;
}

std::atomic<bool> gEngineStarted{false};
std::atomic<TDataSession*> gCurrentSession{nullptr};
TSessionFactory gSessionFactory;

std::recursive_mutex& FormatSettingsLock() {
  static std::recursive_mutex lock;
  return lock;
}

TDataSession* NewSession(const TSessionFactory& factory) {
  return factory.Create != nullptr ? factory.Create() : nullptr;
}

void DeleteSession(const TSessionFactory& factory, TDataSession* session) {
  if (session != nullptr && factory.Free != nullptr) factory.Free(session);
}

}  // namespace

void InitializeEngine() {
  std::lock_guard guard(StartupLock());
  if (gEngineStarted) return;
  // The heap with its counters and the locks of this unit live for the whole
  // process, so only the first session is made here.
  gCurrentSession.store(NewSession(gSessionFactory));
  gEngineStarted.store(true);
}

void FinalizeEngine() {
  std::lock_guard guard(StartupLock());
  if (!gEngineStarted) return;
  DeleteSession(gSessionFactory, gCurrentSession.exchange(nullptr));
  gEngineStarted.store(false);
}

TDataSession* GetCurrentSession() {
  if (!gEngineStarted.load()) RaiseEngineError(kEngineNotInitialized);
  return gCurrentSession.load();
}

void SetCurrentSession(TDataSession* Session) {
  gCurrentSession.store(Session);
}

TDataSession* CreateSession() {
  TSessionFactory factory;
  {
    std::lock_guard guard(StartupLock());
    factory = gSessionFactory;
  }
  return NewSession(factory);
}

void FreeSession(TDataSession* Session) {
  TSessionFactory factory;
  {
    std::lock_guard guard(StartupLock());
    factory = gSessionFactory;
  }
  DeleteSession(factory, Session);
}

void LockFormatSettings() {
  FormatSettingsLock().lock();
}

void UnlockFormatSettings() {
  FormatSettingsLock().unlock();
}

void SetSessionFactory(const TSessionFactory& Factory) {
  std::lock_guard guard(StartupLock());
  gSessionFactory = Factory;
}

}  // namespace norvik
