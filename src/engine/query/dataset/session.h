#pragma once

// Session components and the process-wide list of them.
//
// A TTesselSession wraps one engine session (TDataSession): its lock and
// language settings, private directory and table passwords, and the database
// components that work through it. The list always holds the session
// "Default", which serves every database and dataset whose SessionName is
// empty; activating it starts the engine, deactivating it stops the engine.
//
// Every operation that reaches the engine's session-level state runs between
// Lock and Unlock: one process-wide critical section, re-entrant per session,
// which also makes the caller's engine session the current one.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/data_session.h"
#include "platform/data/component.h"

namespace norvik {

class TDataSession;
class TPasswordPrompt;
class TTesselDatabase;
class TTesselSession;

// What a session tells about its databases.
enum class TDBNotifyKind : std::uint8_t { Opened = 0, Closed = 1, Added = 2, Removed = 3 };

using TSessionNotifyEvent = std::function<void(TTesselSession& Sender)>;
// Continue := True asks for the session's passwords to be tried again.
using TTesselPasswordEvent = std::function<void(TTesselSession& Sender, bool& Continue)>;
using TDBNotifyEvent = std::function<void(TDBNotifyKind Kind, TTesselDatabase& Database)>;

// A component that carries a session name (databases and the datasets bound
// to them): an automatically named session renames them.
class TSessionNameHolder {
 public:
  virtual const std::string& SessionNameOf() const = 0;
  virtual void TakeSessionName(std::string_view Name) = 0;

 protected:
  ~TSessionNameHolder() = default;
};

// The engine's version as the components publish it.
inline constexpr std::string_view kComponentEngineVersion = "2.12";

class TTesselSessionList {
 public:
  // The one list of the process, made with the session "Default" on first use.
  static TTesselSessionList& Instance();

  ~TTesselSessionList();
  TTesselSessionList(const TTesselSessionList&) = delete;
  TTesselSessionList& operator=(const TTesselSessionList&) = delete;

  // Appends; the first session ever added starts and stops the engine.
  void AddSession(TTesselSession* Session);
  void RemoveSession(TTesselSession* Session);
  // Frees every session, the last first.
  void FreeSessions();
  // Empty: the default session; otherwise a case-insensitive match or null.
  TTesselSession* FindSession(std::string_view Name) const;
  // The same, but an unknown name raises "Session name %s is not valid.".
  TTesselSession& GetSession(std::string_view Name) const;
  TTesselSession& DefaultSession() const;
  int Count() const;
  TTesselSession* Sessions(int Index) const;

  // The lowest number no automatic session name uses, now taken; and back.
  int TakeSessionNumber();
  void ReleaseSessionNumber(int Number);

  // The critical section that serialises every session's use of the engine.
  std::recursive_mutex& SessionLock() { return sessionLock_; }

 private:
  TTesselSessionList();

  mutable std::recursive_mutex listLock_;
  std::recursive_mutex sessionLock_;
  std::vector<TTesselSession*> sessions_;
  std::vector<bool> sessionNumbers_;
  TTesselSession* firstSession_ = nullptr;
};

// Shorthands for the list's sessions.
TTesselSessionList& Sessions();
TTesselSession& DefaultSession();

// The session with an automatic name among Owner's components, or null: a
// database or dataset made on that owner joins it.
TTesselSession* AutoNamedSessionOf(const TComponent* Owner);

class TTesselSession : public TComponent {
 public:
  // Joins the process-wide list. Raises when the owner already holds a
  // session with an automatic name.
  explicit TTesselSession(TComponent* AOwner);
  // Deactivates and leaves the list.
  ~TTesselSession() override;

  // --- Published ---
  std::string_view EngineVersion() const { return kComponentEngineVersion; }
  bool Active() const { return engineSession_ != nullptr; }
  void SetActive(bool Value);
  bool AutoSessionName() const { return autoSessionName_; }
  void SetAutoSessionName(bool Value);
  bool ForceBufferFlush() const { return forceBufferFlush_; }
  void SetForceBufferFlush(bool Value);
  bool KeepConnections() const { return keepConnections_; }
  void SetKeepConnections(bool Value) { keepConnections_ = Value; }
  std::uint8_t LockRetryCount() const { return lockRetryCount_; }
  void SetLockRetryCount(std::uint8_t Value);
  std::uint16_t LockWaitTime() const { return lockWaitTime_; }
  void SetLockWaitTime(std::uint16_t Value);
  const std::string& PrivateDir() const { return privateDir_; }
  void SetPrivateDir(std::string_view Value);
  const std::string& SessionName() const { return sessionName_; }
  void SetSessionName(std::string_view Value);
  bool StrictChangeDetection() const { return strictChangeDetection_; }
  void SetStrictChangeDetection(bool Value);
  // Index pages each open table keeps cached per index (4096 bytes each).
  std::int32_t IndexPageCacheSize() const { return indexPageCacheSize_; }
  void SetIndexPageCacheSize(std::int32_t Value);
  std::uint16_t LanguageID() const { return languageID_; }
  void SetLanguageID(std::uint16_t Value);
  // Kept also while inactive and passed on at activation.
  std::uint16_t SortID() const { return sortID_; }
  void SetSortID(std::uint16_t Value);
  TTesselPasswordEvent OnPassword;
  TSessionNotifyEvent OnStartup;

  // --- Public ---
  TDBNotifyEvent OnDBNotify;
  // The dialog that asks for table passwords when OnPassword is not set
  // (not owned; none refuses every request).
  TPasswordPrompt* PasswordPrompt = nullptr;

  void Lock();
  void Unlock();
  int LockCount() const { return lockCount_; }
  // Makes this session current (activating it when needed) and returns it.
  TDataSession* GetEngineSession();
  bool IsFirstSession() const { return isFirstSession_; }
  int SessionNumber() const { return sessionNumber_; }

  // The database a dataset works through: a declared one of that name, or a
  // temporary one made for it; opened, and held once more.
  TTesselDatabase& OpenDatabase(std::string_view DatabaseName, TComponent* AOwner = nullptr);
  // One hold less; an unused database without KeepConnection is closed, or
  // freed when temporary.
  void CloseDatabase(TTesselDatabase& Database);
  // The first database of this session with that name (case-insensitive);
  // unnamed ones match only when temporary.
  TTesselDatabase* FindDatabase(std::string_view DatabaseName) const;
  int DatabaseCount() const { return static_cast<int>(databases_.size()); }
  TTesselDatabase* Databases(int Index) const { return databases_.at(Index); }

  void AddPassword(std::string_view Password);
  void RemovePassword(std::string_view Password);
  void RemoveAllPasswords();
  // What every cursor of the components is given: OnPassword when set,
  // otherwise the password dialog.
  // (The engine cursor's password callback; this header leaves the engine's
  // cursor header out, whose type names the dataset framework uses too.)
  std::function<bool(bool)> PasswordHandler();

  void Loaded() override;
  void SetName(std::string_view Value) override;

 private:
  friend class TTesselDatabase;
  friend class TTesselSessionList;

  // A session of List; the list makes its default session this way.
  TTesselSession(TComponent* AOwner, TTesselSessionList& List);

  void Activate();
  void Deactivate();
  void MakeCurrent();
  void ApplySettings();
  void UpdateSessionName();
  // Stores and, while active, hands a setting to the engine session.
  template <class T>
  void ChangeSetting(T& Field, T Value, void (*Apply)(TDataSession&, T));
  void AddDatabase(TTesselDatabase* Database);
  void RemoveDatabase(TTesselDatabase* Database);
  void DBNotify(TDBNotifyKind Kind, TTesselDatabase& Database);
  bool AskPassword();

  TTesselSessionList* list_;
  TDataSession* engineSession_ = nullptr;
  std::vector<TTesselDatabase*> databases_;
  bool streamedActive_ = false;
  bool keepConnections_ = false;
  bool isFirstSession_ = false;
  bool autoSessionName_ = false;
  bool updatingName_ = false;
  std::string sessionName_;
  int sessionNumber_ = -1;
  std::string privateDir_;
  int lockCount_ = 0;
  bool forceBufferFlush_ = false;
  bool strictChangeDetection_ = false;
  std::uint8_t lockRetryCount_ = 15;
  std::uint16_t lockWaitTime_ = 100;
  std::int32_t indexPageCacheSize_ = kDefaultIndexPageCacheSize;
  std::uint16_t languageID_ = 0;
  std::uint16_t sortID_ = 0;
};

// Lock and Unlock for a scope.
class TSessionLock {
 public:
  explicit TSessionLock(TTesselSession& Session) : session_(Session) { Session.Lock(); }
  ~TSessionLock() { session_.Unlock(); }
  TSessionLock(const TSessionLock&) = delete;
  TSessionLock& operator=(const TSessionLock&) = delete;

 private:
  TTesselSession& session_;
};

}  // namespace norvik
