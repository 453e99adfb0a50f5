/*
 * Keeps the process's list of sessions and ties each one to an engine session, its databases and
 * its passwords. The list creates the default session first; that one starts and stops the engine,
 * and the others activate it before creating engine sessions of their own. Work on the engine goes
 * through Lock, which holds the list's session lock and makes this session's engine session the
 * current one, activating it if needed. Settings made while inactive are stored and applied on
 * activation. Databases are opened by name and counted, and those made on demand are deleted when
 * their last user closes them.
 */
#include "engine/query/dataset/session.h"

#include <unicode/uloc.h>

#include <algorithm>

#include "engine/query/dataset/database.h"
#include "engine/query/dataset/password.h"
#include "engine/storage/data_session.h"
#include "engine/storage/engine_startup.h"
#include "engine/storage/file_layer.h"
#include "platform/core/code_page.h"
#include "platform/core/conversions.h"
#include "platform/data/database_error.h"

namespace norvik {

namespace {

constexpr const char* SInvalidSessionName = "Session name %s is not valid.";
constexpr const char* SSessionNameMissing = "Session name is missing.";
constexpr const char* SDuplicateSessionName = "Session name %s already exists.";
constexpr const char* SSessionActive = "Cannot perform this operation on an active session.";
constexpr const char* SAutoSessionActive =
    "Cannot modify SessionName while AutoSessionName is enabled";
constexpr const char* SAutoSessionExclusive =
    "Cannot enable AutoSessionName property with more than one session on a form or data-module";
constexpr const char* SAutoSessionExists =
    "Cannot add a session to the form or data-module while session '%s' has AutoSessionName "
    "enabled";

// The user's language as a Windows language identifier; none under a
// multi-byte code page.
std::uint16_t DefaultLanguageId() {
  if (IsMultiByteCodePage()) return 0;
  // The low 16 bits of a Windows locale identifier are the language; "en_US" gives 0x0409. The
  // bits above them select a sort order.
  return static_cast<std::uint16_t>(uloc_getLCID(uloc_getDefault()) & 0xFFFF);
}

// The sessions that sit on the same owner as Session (Session excluded).
std::vector<TTesselSession*> SessionsBeside(const TTesselSession& Session) {
  std::vector<TTesselSession*> found;
  if (Session.Owner() == nullptr) return found;
  for (int i = 0; i < Session.Owner()->ComponentCount(); ++i) {
    auto* other = dynamic_cast<TTesselSession*>(Session.Owner()->Components(i));
    if (other != nullptr && other != &Session) found.push_back(other);
  }
  return found;
}

}  // namespace

// ---------------------------------------------------------------------------
// TTesselSessionList

TTesselSessionList& TTesselSessionList::Instance() {
  // The file registry is made first, so it outlives the sessions' tables
  // when the process ends.
  static TFileList& registry = EngineFileList();
  (void)registry;
  static TTesselSessionList list;
  return list;
}

TTesselSessionList::TTesselSessionList() {
  // The list passes itself in: Sessions() would enter Instance again while its static list is
  // still being constructed. The session has no owner, so FreeSessions deletes it.
  auto* defaultSession = new TTesselSession(nullptr, *this);
  defaultSession->SetSessionName("Default");
}

TTesselSessionList::~TTesselSessionList() {
  FreeSessions();
}

// Called at the end of a session's constructor. The session added while there is no first one
// becomes the first, and with that the one that starts and stops the engine.
void TTesselSessionList::AddSession(TTesselSession* Session) {
  std::lock_guard guard(listLock_);
  if (firstSession_ == nullptr) {
    firstSession_ = Session;
    Session->isFirstSession_ = true;
  }
  sessions_.push_back(Session);
}

void TTesselSessionList::RemoveSession(TTesselSession* Session) {
  std::lock_guard guard(listLock_);
  std::erase(sessions_, Session);
  // No other session moves up; an empty name finds nothing until another session is added.
  if (firstSession_ == Session) firstSession_ = nullptr;
}

// Deletes from the back, so the session added earliest goes last and the engine is still running
// while the others close.
void TTesselSessionList::FreeSessions() {
  for (;;) {
    TTesselSession* last = nullptr;
    {
      std::lock_guard guard(listLock_);
      if (sessions_.empty()) return;
      last = sessions_.back();
    }
    // Done outside the lock, because the destructor takes listLock_ itself through RemoveSession.
    // That call also shortens the list, which ends the loop.
    delete last;
  }
}

// An empty name means the first session, whatever it is called; other names are compared without
// regard to case. Null when there is none.
TTesselSession* TTesselSessionList::FindSession(std::string_view Name) const {
  std::lock_guard guard(listLock_);
  if (Name.empty()) return firstSession_;
  for (TTesselSession* session : sessions_) {
    if (SameText(session->SessionName(), Name)) return session;
  }
  return nullptr;
}

TTesselSession& TTesselSessionList::GetSession(std::string_view Name) const {
  TTesselSession* session = FindSession(Name);
  if (session == nullptr) DatabaseErrorFmt(SInvalidSessionName, {Name});
  return *session;
}

TTesselSession& TTesselSessionList::DefaultSession() const {
  return GetSession("");
}

int TTesselSessionList::Count() const {
  std::lock_guard guard(listLock_);
  return static_cast<int>(sessions_.size());
}

TTesselSession* TTesselSessionList::Sessions(int Index) const {
  std::lock_guard guard(listLock_);
  // An index out of range raises std::out_of_range.
  return sessions_.at(Index);
}

// Gives the lowest free number: with 0, 1 and 2 taken and 1 released, the next call returns 1.
// With none free the vector grows by one.
int TTesselSessionList::TakeSessionNumber() {
  std::lock_guard guard(sessionLock_);
  auto it = std::find(sessionNumbers_.begin(), sessionNumbers_.end(), false);
  const int number = static_cast<int>(it - sessionNumbers_.begin());
  if (it == sessionNumbers_.end()) {
    sessionNumbers_.push_back(true);
  } else {
    *it = true;
  }
  return number;
}

void TTesselSessionList::ReleaseSessionNumber(int Number) {
  std::lock_guard guard(sessionLock_);
  // A session without a number passes -1, which is ignored.
  if (Number >= 0 && Number < static_cast<int>(sessionNumbers_.size())) {
    sessionNumbers_[Number] = false;
  }
}

TTesselSessionList& Sessions() {
  return TTesselSessionList::Instance();
}

TTesselSession& DefaultSession() {
  return Sessions().DefaultSession();
}

TTesselSession* AutoNamedSessionOf(const TComponent* Owner) {
  if (Owner == nullptr) return nullptr;
  for (int i = 0; i < Owner->ComponentCount(); ++i) {
    auto* session = dynamic_cast<TTesselSession*>(Owner->Components(i));
    if (session != nullptr && session->AutoSessionName()) return session;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// TTesselSession

TTesselSession::TTesselSession(TComponent* AOwner) : TTesselSession(AOwner, Sessions()) {}

TTesselSession::TTesselSession(TComponent* AOwner, TTesselSessionList& List)
    : TComponent(AOwner), list_(&List), languageID_(DefaultLanguageId()) {
  // A session may not join an owner that has an auto-named one.
  if (TTesselSession* other = AutoNamedSessionOf(AOwner); other != nullptr && other != this) {
    const std::string name = other->Name();
    // The owner must not keep a pointer to an object whose construction fails.
    AOwner->RemoveComponent(this);
    DatabaseErrorFmt(SAutoSessionExists, {name});
  }
  // Comes last, so a session refused above does not enter the list.
  List.AddSession(this);
}

// Closes the session first, then cuts its links to databases, number and list. An error while
// closing is dropped, since a destructor must not throw.
TTesselSession::~TTesselSession() {
  Destroying();
  try {
    SetActive(false);
  } catch (...) {
  }
  // Databases of other owners forget this session.
  for (TTesselDatabase* database : databases_) {
    if (database->Owner() != this) database->session_ = nullptr;
  }
  databases_.clear();
  if (sessionNumber_ >= 0) list_->ReleaseSessionNumber(sessionNumber_);
  list_->RemoveSession(this);
}

void TTesselSession::SetActive(bool Value) {
  // While a form is loading, the other properties may not be set yet; the value waits for Loaded.
  if (ComponentState().Contains(csLoading)) {
    streamedActive_ = Value;
    return;
  }
  if (Value == Active()) return;
  if (Value) {
    // Lock may already hold this lock when it gets here through MakeCurrent, and activating a
    // further session comes here again for the default one. The lock must therefore be recursive.
    std::lock_guard guard(list_->SessionLock());
    Activate();
  } else {
    Deactivate();
  }
}

void TTesselSession::Activate() {
  // Runs before the name is checked, so a handler can still supply one.
  if (OnStartup) OnStartup(*this);
  if (sessionName_.empty()) DatabaseError(SSessionNameMissing);
  // The default session has to be active first, because it is the one that initializes the engine.
  if (!isFirstSession_) list_->DefaultSession().SetActive(true);
  if (isFirstSession_) {
    InitializeEngine();
    engineSession_ = GetCurrentSession();
  } else {
    engineSession_ = CreateSession();
    SetCurrentSession(engineSession_);
  }
  try {
    ApplySettings();
  } catch (...) {
    // Undoes the activation, so a setting the engine refuses does not leave a half-configured
    // session active.
    Deactivate();
    throw;
  }
}

// Hands over the values stored while the session was inactive; later changes go through
// ChangeSetting or SetPrivateDir.
void TTesselSession::ApplySettings() {
  TDataSession& session = *engineSession_;
  session.SetPrivateDir(privateDir_);
  session.StrictChangeDetection = strictChangeDetection_;
  session.ForceBufferFlush = forceBufferFlush_;
  session.LockRetryCount = lockRetryCount_;
  session.LockWaitTime = lockWaitTime_;
  session.IndexPageCacheSize = indexPageCacheSize_;
  session.LanguageID = languageID_;
  session.SortID = sortID_;
}

void TTesselSession::Deactivate() {
  if (engineSession_ == nullptr) return;
  // The databases below must be closed within their own engine session.
  MakeCurrent();
  for (int i = static_cast<int>(databases_.size()) - 1; i >= 0; --i) {
    // Closing or deleting one database can take others off the list, so the index is checked again
    // on each turn.
    if (i >= static_cast<int>(databases_.size())) continue;
    TTesselDatabase* database = databases_[i];
    // Temporary databases were made by OpenDatabase and are deleted; the rest belong to someone
    // else and are just closed.
    if (database->Temporary()) {
      delete database;
    } else {
      database->Close();
    }
  }
  if (isFirstSession_) {
    FinalizeEngine();
  } else {
    FreeSession(engineSession_);
    // FindSession is used because it returns null where GetSession would raise; the first session
    // may be gone already. If it is active, its engine session becomes current in place of the
    // freed one.
    TTesselSession* first = list_->FindSession("");
    if (first != nullptr && first->engineSession_ != nullptr) {
      SetCurrentSession(first->engineSession_);
    }
  }
  engineSession_ = nullptr;
}

void TTesselSession::MakeCurrent() {
  if (engineSession_ != nullptr) {
    SetCurrentSession(engineSession_);
  } else {
    SetActive(true);
  }
}

void TTesselSession::Lock() {
  // A nested call just counts. The outermost one takes the lock and makes the session current.
  if (lockCount_ > 0) {
    ++lockCount_;
    return;
  }
  list_->SessionLock().lock();
  // Counted before MakeCurrent, so that Unlock in the handler below finds a count of 1 and
  // releases the lock.
  ++lockCount_;
  try {
    MakeCurrent();
  } catch (...) {
    Unlock();
    throw;
  }
}

void TTesselSession::Unlock() {
  // An Unlock without a matching Lock is ignored.
  if (lockCount_ <= 0) return;
  if (--lockCount_ == 0) list_->SessionLock().unlock();
}

// Activates the session if needed. The pointer is valid until the session is deactivated.
TDataSession* TTesselSession::GetEngineSession() {
  MakeCurrent();
  return engineSession_;
}

void TTesselSession::Loaded() {
  TComponent::Loaded();
  // The name comes before the activation, because an active session refuses a new name.
  if (autoSessionName_) UpdateSessionName();
  if (streamedActive_) SetActive(true);
}

// --- Settings ---

template <class T>
void TTesselSession::ChangeSetting(T& Field, T Value, void (*Apply)(TDataSession&, T)) {
  if (!Active()) {
    Field = Value;
    return;
  }
  TSessionLock lock(*this);
  if (Field == Value) return;
  Field = Value;
  Apply(*engineSession_, Value);
}

void TTesselSession::SetForceBufferFlush(bool Value) {
  // The type is written out because a lambda converts to the Apply function pointer once T is
  // known, but cannot be used to deduce it.
  ChangeSetting<bool>(forceBufferFlush_, Value,
                      [](TDataSession& s, bool v) { s.ForceBufferFlush = v; });
}

void TTesselSession::SetStrictChangeDetection(bool Value) {
  ChangeSetting<bool>(strictChangeDetection_, Value,
                      [](TDataSession& s, bool v) { s.StrictChangeDetection = v; });
}

void TTesselSession::SetLockRetryCount(std::uint8_t Value) {
  ChangeSetting<std::uint8_t>(lockRetryCount_, Value,
                              [](TDataSession& s, std::uint8_t v) { s.LockRetryCount = v; });
}

void TTesselSession::SetLockWaitTime(std::uint16_t Value) {
  ChangeSetting<std::uint16_t>(lockWaitTime_, Value,
                               [](TDataSession& s, std::uint16_t v) { s.LockWaitTime = v; });
}

void TTesselSession::SetIndexPageCacheSize(std::int32_t Value) {
  ChangeSetting<std::int32_t>(indexPageCacheSize_, Value,
                              [](TDataSession& s, std::int32_t v) { s.IndexPageCacheSize = v; });
}

void TTesselSession::SetLanguageID(std::uint16_t Value) {
  ChangeSetting<std::uint16_t>(languageID_, Value,
                               [](TDataSession& s, std::uint16_t v) { s.LanguageID = v; });
}

void TTesselSession::SetSortID(std::uint16_t Value) {
  ChangeSetting<std::uint16_t>(sortID_, Value,
                               [](TDataSession& s, std::uint16_t v) { s.SortID = v; });
}

// Follows the same pattern as ChangeSetting, but the engine takes the directory through a method
// call.
void TTesselSession::SetPrivateDir(std::string_view Value) {
  if (!Active()) {
    privateDir_ = std::string(Value);
    return;
  }
  TSessionLock lock(*this);
  if (privateDir_ == Value) return;
  privateDir_ = std::string(Value);
  engineSession_->SetPrivateDir(privateDir_);
}

// --- Names ---

void TTesselSession::SetSessionName(std::string_view Value) {
  // updatingName_ lets UpdateSessionName through while users of the property are refused.
  if (autoSessionName_ && !updatingName_) DatabaseError(SAutoSessionActive);
  if (Active()) DatabaseError(SSessionActive);
  // An empty name is accepted and not checked for duplicates; Activate refuses it later. Setting a
  // session's own name again is allowed.
  if (!Value.empty()) {
    TTesselSession* other = list_->FindSession(Value);
    if (other != nullptr && other != this) DatabaseErrorFmt(SDuplicateSessionName, {Value});
  }
  sessionName_ = std::string(Value);
}

// Turning it on takes a number and builds the name from it. Turning it off gives the number back
// but leaves the last name in place.
void TTesselSession::SetAutoSessionName(bool Value) {
  if (Value == autoSessionName_) return;
  if (Value) {
    if (Active()) DatabaseError(SSessionActive);
    if (!SessionsBeside(*this).empty()) DatabaseError(SAutoSessionExclusive);
    sessionNumber_ = list_->TakeSessionNumber();
    autoSessionName_ = true;
    UpdateSessionName();
  } else {
    list_->ReleaseSessionNumber(sessionNumber_);
    sessionNumber_ = -1;
    autoSessionName_ = false;
  }
}

void TTesselSession::SetName(std::string_view Value) {
  TComponent::SetName(Value);
  if (autoSessionName_) UpdateSessionName();
}

void TTesselSession::UpdateSessionName() {
  updatingName_ = true;
  try {
    // A component named "Data" with number 0 becomes "Data_1".
    SetSessionName(Name() + "_" + std::to_string(sessionNumber_ + 1));
  } catch (...) {
    updatingName_ = false;
    throw;
  }
  updatingName_ = false;
  if (Owner() == nullptr) return;
  // Components on the same owner that hold a session name are switched to the new one, whatever
  // name they had before.
  for (int i = 0; i < Owner()->ComponentCount(); ++i) {
    auto* holder = dynamic_cast<TSessionNameHolder*>(Owner()->Components(i));
    if (holder != nullptr && !SameText(holder->SessionNameOf(), sessionName_)) {
      holder->TakeSessionName(sessionName_);
    }
  }
}

// --- Databases ---

TTesselDatabase* TTesselSession::FindDatabase(std::string_view DatabaseName) const {
  for (TTesselDatabase* database : databases_) {
    // A database without a name matches just an empty request, and then only if it is temporary.
    if (database->DatabaseName().empty() ? database->Temporary() && DatabaseName.empty()
                                         : SameText(database->DatabaseName(), DatabaseName)) {
      return database;
    }
  }
  return nullptr;
}

// Looks first for a shared database of AOwner, then for one of that name in the session, and
// otherwise makes a temporary one. Each success must be matched by a CloseDatabase: after two
// opens the first close leaves a count of 1 and the database open.
TTesselDatabase& TTesselSession::OpenDatabase(std::string_view DatabaseName, TComponent* AOwner) {
  TSessionLock lock(*this);
  TTesselDatabase* database = nullptr;
  if (AOwner != nullptr) {
    for (TTesselDatabase* candidate : databases_) {
      if (candidate->Owner() == AOwner && candidate->HandleShared() &&
          SameText(candidate->DatabaseName(), DatabaseName)) {
        database = candidate;
        break;
      }
    }
  }
  if (database == nullptr) database = FindDatabase(DatabaseName);
  bool made = false;
  if (database == nullptr) {
    database = new TTesselDatabase(this);
    made = true;
    try {
      database->temporary_ = true;
      database->SetDatabaseName(DatabaseName);
      database->SetKeepConnection(keepConnections_);
    } catch (...) {
      delete database;
      throw;
    }
  }
  try {
    database->Open();
  } catch (...) {
    // A database that was found stays as it was; one made for this call would have no user.
    if (made) delete database;
    throw;
  }
  // Counted after the open succeeded, so a failed call needs no close.
  ++database->refCount_;
  return *database;
}

// When the count reaches 0, a lasting database is closed and a temporary one deleted, after which
// the caller's reference is invalid. KeepConnection holds either of them open.
void TTesselSession::CloseDatabase(TTesselDatabase& Database) {
  TSessionLock lock(*this);
  if (Database.refCount_ > 0) --Database.refCount_;
  // A database that is closing releases its directory itself.
  if (Database.refCount_ != 0 || Database.keepConnection_ || Database.closing_) return;
  if (!Database.Temporary()) {
    Database.Close();
  } else if (!Database.ComponentState().Contains(csDestroying)) {
    delete &Database;
  }
}

void TTesselSession::AddDatabase(TTesselDatabase* Database) {
  databases_.push_back(Database);
  DBNotify(TDBNotifyKind::Added, *Database);
}

void TTesselSession::RemoveDatabase(TTesselDatabase* Database) {
  auto it = std::find(databases_.begin(), databases_.end(), Database);
  if (it == databases_.end()) return;
  // Removed before the notification, so a handler no longer finds it in the list.
  databases_.erase(it);
  DBNotify(TDBNotifyKind::Removed, *Database);
}

void TTesselSession::DBNotify(TDBNotifyKind Kind, TTesselDatabase& Database) {
  if (OnDBNotify) OnDBNotify(Kind, Database);
}

// --- Passwords ---

void TTesselSession::AddPassword(std::string_view Password) {
  // The lock also activates an inactive session, so engineSession_ is set on the next line.
  TSessionLock lock(*this);
  engineSession_->AddPassword(Password);
}

void TTesselSession::RemovePassword(std::string_view Password) {
  TSessionLock lock(*this);
  engineSession_->RemovePassword(Password);
}

void TTesselSession::RemoveAllPasswords() {
  TSessionLock lock(*this);
  engineSession_->RemoveAllPasswords();
}

// An OnPassword handler takes the place of the prompt. True asks for another try; without a
// handler and a prompt the answer is false.
bool TTesselSession::AskPassword() {
  if (OnPassword) {
    bool again = false;
    OnPassword(*this, again);
    return again;
  }
  return PasswordPrompt != nullptr && PasswordPrompt->Execute(*this);
}

std::function<bool(bool)> TTesselSession::PasswordHandler() {
  // The function keeps a bare pointer to this session and must not be called after the session is
  // gone; its argument is not used.
  return [this](bool) { return AskPassword(); };
}

}  // namespace norvik
