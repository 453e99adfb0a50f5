/*
 * Ties a database component to a session, an engine directory and the datasets using it. Open
 * settles the session first, then borrows the directory of a connected database sharing its handle
 * and name, or has the engine session open one. A dataset's link attaches with its first flag and
 * detaches with its last, after which the session is told through CloseDatabase. Close works the
 * other way: it makes the datasets let go before it gives the directory back. Transactions run on
 * the directory, under the session lock.
 */
#include "engine/query/dataset/database.h"

#include <algorithm>

#include "engine/storage/data_session.h"
#include "engine/storage/engine_exception.h"
#include "platform/core/code_page.h"
#include "platform/core/conversions.h"
#include "platform/data/database_error.h"

namespace norvik {

namespace {

constexpr const char* SDatabaseClosed = "Cannot perform this operation on a closed database.";
constexpr const char* SDatabaseNameMissing = "Database name is missing.";
constexpr const char* SInvalidDatabaseName = "Database name %s is not valid.";
constexpr const char* SDuplicateDatabaseName = "Database name %s already exists.";
constexpr const char* SNoActiveTransaction = "Database %s has no active transaction.";
constexpr const char* SActiveTransaction = "Database %s already has an active transaction.";

// Whether the name holds a drive or folder separator; the byte after a lead
// byte belongs to its character and is not looked at.
bool ContainsPathCharacter(std::string_view Name) {
  for (std::size_t i = 0; i < Name.size();) {
    const char c = Name[i];
    if (c == ':' || c == '\\' || c == '/') return true;
    // Advances at least one byte, so the loop ends even when the character length comes back as 0.
    i += std::max<std::size_t>(1, CharLength(Name, i));
  }
  return false;
}

// The name must not be empty, since its first byte is read; the caller tests that. "_Sales"
// passes, "1Sales" does not.
bool IsValidDatabaseName(std::string_view Name) {
  if (ContainsPathCharacter(Name)) return false;
  const auto first = static_cast<unsigned char>(Name.front());
  return (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z') || first == '_' ||
         (first >= 129 && first <= 254);
}

}  // namespace

// ---------------------------------------------------------------------------
// TTesselDatabase

TTesselDatabase::TTesselDatabase(TComponent* AOwner) : TComponent(AOwner) {
  // The owner decides the session: itself if it is one, else the auto-named session found for it,
  // else the default session.
  TTesselSession* session = dynamic_cast<TTesselSession*>(AOwner);
  if (session == nullptr) session = AutoNamedSessionOf(AOwner);
  if (session == nullptr) session = &DefaultSession();
  sessionName_ = session->SessionName();
  JoinSession(session);
}

TTesselDatabase::~TTesselDatabase() {
  Destroying();
  try {
    // An error while closing must not leave the destructor, and the session must still drop its
    // pointer to this object below.
    Close();
  } catch (...) {
  }
  LeaveSession();
}

void TTesselDatabase::JoinSession(TTesselSession* Session) {
  session_ = Session;
  Session->AddDatabase(this);
}

void TTesselDatabase::LeaveSession() {
  if (session_ == nullptr) return;
  TTesselSession* session = session_;
  // Cleared before the session is called, so a nested call finds nothing left to do.
  session_ = nullptr;
  session->RemoveDatabase(this);
}

bool TTesselDatabase::NameIsPath() const {
  // Only a temporary database may have a folder as its name; SetDatabaseName refuses separators
  // for the others.
  return temporary_ && ContainsPathCharacter(databaseName_);
}

std::string TTesselDatabase::Directory() const {
  return NameIsPath() ? databaseName_ : directoryPath_;
}

void TTesselDatabase::CheckActive() const {
  if (!Connected()) DatabaseError(SDatabaseClosed);
}

void TTesselDatabase::CheckInactive() const {
  if (Connected()) DatabaseError(SDatabaseOpen);
}

void TTesselDatabase::SetDirectory(std::string_view Value) {
  if (ComponentState().Contains(csLoading)) {
    directoryPath_ = std::string(Value);
    return;
  }
  CheckInactive();
  directoryPath_ = std::string(Value);
}

void TTesselDatabase::SetHandleShared(bool Value) {
  if (Value == handleShared_) return;
  CheckInactive();
  handleShared_ = Value;
}

void TTesselDatabase::SetKeepConnection(bool Value) {
  keepConnection_ = Value;
  // Switching this off closes a connection that was kept open with no references; one in use stays
  // open.
  if (!Value && Connected() && refCount_ == 0) Close();
}

void TTesselDatabase::SetConnected(bool Value) {
  if (ComponentState().Contains(csLoading)) {
    // While properties are being loaded the wish is only noted. Loaded acts on it once the names
    // and the directory are all set, whatever order they arrived in.
    streamedConnected_ = Value;
    return;
  }
  if (Value) {
    Open();
  } else {
    Close();
  }
}

void TTesselDatabase::Loaded() {
  TComponent::Loaded();
  if (streamedConnected_) {
    Open();
  } else {
    CheckSessionName(false);
  }
}

// --- Names ---

void TTesselDatabase::SetDatabaseName(std::string_view Value) {
  if (ComponentState().Contains(csLoading)) {
    databaseName_ = std::string(Value);
    return;
  }
  // Compared with case, so a change of case alone goes on to the checks; CheckDatabaseName skips
  // this database itself.
  if (Value == databaseName_) return;
  CheckInactive();
  if (!Value.empty() && !temporary_ && !IsValidDatabaseName(Value)) {
    DatabaseErrorFmt(SInvalidDatabaseName, {Value});
  }
  if (!Value.empty()) CheckDatabaseName(Value);
  databaseName_ = std::string(Value);
}

// Makes a name free within the session, ignoring case. Two databases that both share their handle
// may have the same name. A temporary one without references gives way and is deleted; any other
// holder of the name raises the duplicate error.
void TTesselDatabase::CheckDatabaseName(std::string_view Name) {
  if (session_ == nullptr || Name.empty()) return;
  // A copy, because deleting a database takes it out of the session's own list during the loop.
  const std::vector<TTesselDatabase*> others = session_->databases_;
  for (TTesselDatabase* other : others) {
    if (other == this || !SameText(other->databaseName_, Name)) continue;
    if (handleShared_ && other->handleShared_) continue;
    if (!other->temporary_ || other->refCount_ > 0) DatabaseErrorFmt(SDuplicateDatabaseName, {Name});
    delete other;
  }
}

void TTesselDatabase::SetSessionName(std::string_view Value) {
  if (ComponentState().Contains(csLoading)) {
    sessionName_ = std::string(Value);
    return;
  }
  // Comes before the comparison, so an open database refuses even its present name.
  CheckInactive();
  if (Value == sessionName_) return;
  sessionName_ = std::string(Value);
  CheckSessionName(false);
}

void TTesselDatabase::TakeSessionName(std::string_view Name) {
  sessionName_ = std::string(Name);
  // A connected database only records the name and stays in its session; the next Open moves it.
  if (!Connected()) CheckSessionName(false);
}

// Moves the database to the session its name stands for. When the session is required it is
// fetched with GetSession and made active; otherwise an unknown name leaves the database in its
// present session, or in the default one if it has none.
void TTesselDatabase::CheckSessionName(bool Required) {
  TTesselSession* session =
      Required ? &Sessions().GetSession(sessionName_) : Sessions().FindSession(sessionName_);
  if (session == nullptr) session = session_;
  if (session == nullptr) session = &DefaultSession();
  if (session != session_) {
    LeaveSession();
    JoinSession(session);
    try {
      // The name was checked against the old session only. If it clashes in the new one, the
      // database stays there without a name and the error goes on to the caller.
      CheckDatabaseName(databaseName_);
    } catch (...) {
      databaseName_.clear();
      throw;
    }
  }
  if (Required) session->SetActive(true);
}

// --- Open and close ---

TTesselDatabase* TTesselDatabase::SharedPartner() const {
  // Needs a session, which Open makes sure of before it calls this. Only connected databases
  // qualify, as a closed one has no directory to lend.
  for (TTesselDatabase* other : session_->databases_) {
    if (other != this && other->handleShared_ && other->Connected() &&
        SameText(other->databaseName_, databaseName_)) {
      return other;
    }
  }
  return nullptr;
}

void TTesselDatabase::Open() {
  if (Connected()) return;
  if (BeforeConnect) BeforeConnect(*this);
  if (databaseName_.empty() && !temporary_) DatabaseError(SDatabaseNameMissing);
  // Comes before the lock because it can change session_, and the lock must be on the session that
  // will open the directory.
  CheckSessionName(true);
  TSessionLock lock(*session_);
  if (handleShared_) {
    if (TTesselDatabase* partner = SharedPartner()) {
      // The borrowed directory carries a reference of its own, so that it
      // stays valid when the lender closes first.
      directory_ = partner->directory_;
      directory_->AddReference();
      handleBorrowed_ = true;
      return;
    }
  }
  // A temporary database named by a folder opens with an empty engine name and that folder as
  // directory; others pass their name and the directory set for them.
  const std::string engineName = NameIsPath() ? std::string() : databaseName_;
  directory_ = session_->engineSession_->OpenDirectory(engineName, Directory());
  session_->DBNotify(TDBNotifyKind::Opened, *this);
}

void TTesselDatabase::Close() {
  // Datasets letting go below can lead back here through the session, so a nested call returns at
  // once.
  if (!Connected() || closing_) return;
  closing_ = true;
  struct TClosing {
    bool& Flag;
    // Resets the flag on an exception too, or the database could not be closed afterwards.
    ~TClosing() { Flag = false; }
  } closing{closing_};
  if (session_ != nullptr) session_->DBNotify(TDBNotifyKind::Closed, *this);
  while (!dataSets_.empty()) {
    // Taken from the back until the list is empty, not by index, because a disconnecting dataset
    // removes its link from the list.
    TDataSetDatabaseLink* link = dataSets_.back();
    if (link->disconnect_) link->disconnect_();
    // A dataset that did not let go is cut loose.
    if (!dataSets_.empty() && dataSets_.back() == link) {
      dataSets_.pop_back();
      link->database_ = nullptr;
      link->flags_ = 0;
    }
  }
  TDataDirectory* directory = directory_;
  // The fields are reset before the engine is called, so the database counts as closed even when
  // closing the directory raises an error.
  directory_ = nullptr;
  handleBorrowed_ = false;
  refCount_ = 0;
  if (session_ != nullptr && session_->engineSession_ != nullptr) {
    TSessionLock lock(*session_);
    // A borrowed directory is given back in the same way, which matches the reference added in
    // Open.
    CheckEngineResult(session_->engineSession_->CloseDirectory(directory));
  }
}

TTesselDBDataSet* TTesselDatabase::DataSets(int Index) const {
  // An index outside the list raises std::out_of_range.
  return dataSets_.at(Index)->DataSet();
}

// --- Transactions ---

void TTesselDatabase::StartTransaction() {
  CheckActive();
  // Databases sharing a directory also share its transaction: one started through the lender is
  // refused here for the borrower.
  if (InTransaction()) DatabaseErrorFmt(SActiveTransaction, {databaseName_});
  TSessionLock lock(*session_);
  directory_->StartTransaction();
}

void TTesselDatabase::Commit() {
  CheckActive();
  if (!InTransaction()) DatabaseErrorFmt(SNoActiveTransaction, {databaseName_});
  TSessionLock lock(*session_);
  directory_->Commit(true);
}

void TTesselDatabase::Rollback() {
  CheckActive();
  if (!InTransaction()) DatabaseErrorFmt(SNoActiveTransaction, {databaseName_});
  TSessionLock lock(*session_);
  directory_->Rollback();
}

bool TTesselDatabase::InTransaction() const {
  return directory_ != nullptr && directory_->InTransaction();
}

TDatabaseTransaction::~TDatabaseTransaction() {
  // Leaving the scope without a successful commit rolls back. An error from that is swallowed, as
  // the destructor may be running because of another exception.
  if (ended_) return;
  try {
    database_.Rollback();
  } catch (...) {
  }
}

void TDatabaseTransaction::Commit() {
  database_.Commit();
  // Set only after the commit has returned, so a failed commit is followed by a rollback attempt.
  ended_ = true;
}

// ---------------------------------------------------------------------------
// TDataSetDatabaseLink

TDataSetDatabaseLink::TDataSetDatabaseLink(TTesselDBDataSet* DataSet, TComponent* DataSetOwner,
                                           std::function<void()> Disconnect)
    : dataSet_(DataSet), owner_(DataSetOwner), disconnect_(std::move(Disconnect)) {}

TDataSetDatabaseLink::~TDataSetDatabaseLink() {
  try {
    // Detaches the link, so that the database keeps no pointer to it.
    ClearFlags();
  } catch (...) {
  }
}

// The flags count as users of the database. Setting a first flag opens and attaches it, and a
// second only adds its bit; clearing one of the two changes nothing else, and clearing the other
// detaches.
void TDataSetDatabaseLink::SetDBFlag(TDBFlag Flag, bool Value) {
  if (Value == HasFlag(Flag)) return;
  if (!Value) {
    flags_ &= static_cast<std::uint16_t>(~Bit(Flag));
    if (flags_ == 0) ClearFlags();
    return;
  }
  if (flags_ == 0) {
    // A database declared in the default session for a session that has
    // none of that name moves to the named session.
    if (!DatabaseName.empty() && !SessionName.empty()) {
      TTesselSession* named = Sessions().FindSession(SessionName);
      if (named != nullptr && named->FindDatabase(DatabaseName) == nullptr) {
        if (TTesselDatabase* declared = DefaultSession().FindDatabase(DatabaseName)) {
          declared->CheckSessionName(true);
        }
      }
    }
    TTesselDatabase& database =
        Sessions().GetSession(SessionName).OpenDatabase(DatabaseName, owner_);
    database_ = &database;
    // Reached only when opening succeeded; after an error the link has no flags and no database,
    // and setting a flag tries again.
    database.dataSets_.push_back(this);
  }
  flags_ |= Bit(Flag);
}

void TDataSetDatabaseLink::ClearFlags() {
  flags_ = 0;
  TTesselDatabase* database = database_;
  if (database == nullptr) return;
  // The link is taken apart on both sides before the session hears of it, so a nested call finds
  // no database and returns.
  database_ = nullptr;
  std::erase(database->dataSets_, this);
  if (database->session_ != nullptr) database->session_->CloseDatabase(*database);
}

}  // namespace norvik
