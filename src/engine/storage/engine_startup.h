#pragma once

// The engine's one-time start and stop, the current session and the
// format-settings lock.
//
// The default session component starts the engine and takes the session that
// start-up created; other session components create and free their own
// sessions. Stopping frees the current session.

namespace norvik {

class TDataSession;

// Starts the engine and makes a new session current; does nothing when the
// engine is already started.
void InitializeEngine();

// Frees the current session and stops the engine; does nothing when it is not
// started.
void FinalizeEngine();

// The current session; engine error 10758 when the engine is not started.
TDataSession* GetCurrentSession();

// Makes a session the current one (the session components call it, under their
// own lock, each time they act on the engine).
void SetCurrentSession(TDataSession* Session);

// A new, independent session.
TDataSession* CreateSession();

// Frees a session; null is ignored.
void FreeSession(TDataSession* Session);

// Held for the whole time in which the number and date format settings are
// swapped for a table's language and restored, so that two threads never swap
// them at once. Reentrant.
void LockFormatSettings();
void UnlockFormatSettings();

class TFormatSettingsLock {
 public:
  TFormatSettingsLock() { LockFormatSettings(); }
  ~TFormatSettingsLock() { UnlockFormatSettings(); }
  TFormatSettingsLock(const TFormatSettingsLock&) = delete;
  TFormatSettingsLock& operator=(const TFormatSettingsLock&) = delete;
};

// How sessions are made and freed. The session code installs its factory
// once; until then the engine starts without a session and CreateSession gives
// null.
struct TSessionFactory {
  TDataSession* (*Create)() = nullptr;
  void (*Free)(TDataSession* Session) = nullptr;
};
void SetSessionFactory(const TSessionFactory& Factory);

}  // namespace norvik
