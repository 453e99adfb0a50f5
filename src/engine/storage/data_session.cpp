#include "engine/storage/data_session.h"

#include <unicode/uloc.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "engine/storage/data_table.h"
#include "engine/storage/directory_journal.h"
#include "engine/storage/engine_error_codes.h"
#include "engine/storage/engine_exception.h"
#include "engine/storage/engine_startup.h"
#include "engine/storage/file_layer.h"
#include "engine/storage/scramble.h"
#include "engine/storage/text_utils.h"
#include "platform/core/code_page.h"
#include "platform/core/conversions.h"

namespace norvik {

namespace {

constexpr std::int32_t kNotFound = -kInvalidPath;
constexpr std::int32_t kAccessDeniedResult = -kAccessDenied;
// A stored password is a short string: a length byte, then the characters.
constexpr std::size_t kPasswordBlockSize = 256;

// Whether Failure is a lock that another process held: worth another round.
bool LockBusy(const std::exception_ptr& Failure) {
  try {
    std::rethrow_exception(Failure);
  } catch (const ETesselEngineError& error) {
    return error.ErrorCode() == kGeneralLockFailure;
  } catch (...) {
    return false;
  }
}

std::string CurrentDirectory() {
  char buffer[4096];
  if (::getcwd(buffer, sizeof buffer) == nullptr) return std::string();
  return AddTrailingBackslash(buffer);
}

// The user's language as a Windows language identifier; none under a
// multi-byte code page, whose texts no language collates.
std::uint16_t DefaultLanguageId() {
  if (IsMultiByteCodePage()) return 0;
  return static_cast<std::uint16_t>(uloc_getLCID(uloc_getDefault()) & 0xFFFF);
}

std::string_view StoredPassword(const void* Block) {
  const auto* bytes = static_cast<const char*>(Block);
  return std::string_view(bytes + 1, static_cast<unsigned char>(bytes[0]));
}

bool IsMemoryDatabase(std::string_view DatabaseName) {
  return SameText(Trim(DatabaseName), kMemoryDatabaseName);
}

TDataSession* NewDataSession() {
  return new TDataSession();
}

void FreeDataSession(TDataSession* Session) {
  delete Session;
}

// The engine's start-up makes real sessions once this unit is linked.
const bool gFactoryInstalled = (InstallSessionFactory(), true);

}  // namespace

void InstallSessionFactory() {
  SetSessionFactory(TSessionFactory{&NewDataSession, &FreeDataSession});
}

// ---------------------------------------------------------------------------
// TDataSession

TDataSession::TDataSession(TFileList* Registry)
    : LanguageID(DefaultLanguageId()),
      registry_(Registry ? Registry : &EngineFileList()),
      startDir_(CurrentDirectory()) {
  (void)gFactoryInstalled;
}

TDataSession::~TDataSession() {
  for (int i = directories_.Count() - 1; i >= 0; --i) {
    delete static_cast<TDataDirectory*>(directories_[i]);
  }
  directories_.Clear();
  RemoveAllPasswords();
}

std::string TDataSession::GetPrivateDir() const {
  return privateDir_.empty() ? startDir_ : privateDir_;
}

void TDataSession::SetPrivateDir(std::string_view Dir) {
  if (Dir.empty()) return;
  privateDir_ = AddTrailingBackslash(Dir);
}

void TDataSession::AddPassword(std::string_view Password) {
  if (Password.empty() || PasswordExists(Password)) return;
  const std::size_t length = std::min(Password.size(), kPasswordBlockSize - 1);
  auto* block = static_cast<char*>(EngineGetMem(kPasswordBlockSize));
  block[0] = static_cast<char>(length);
  std::memcpy(block + 1, Password.data(), length);
  passwords_.Add(block);
}

void TDataSession::RemovePassword(std::string_view Password) {
  for (int i = 0; i < passwords_.Count(); ++i) {
    void* block = passwords_[i];
    if (!PasswordsEqual(StoredPassword(block), Password)) continue;
    SecureWipe(block, kPasswordBlockSize);
    EngineFreeMem(block);
    passwords_.Delete(i);
    return;
  }
}

void TDataSession::RemoveAllPasswords() {
  for (int i = passwords_.Count() - 1; i >= 0; --i) {
    void* block = passwords_[i];
    SecureWipe(block, kPasswordBlockSize);
    EngineFreeMem(block);
  }
  passwords_.Clear();
}

bool TDataSession::PasswordExists(std::string_view Password) const {
  bool found = false;
  // Every entry is compared, so the time taken does not tell which matched.
  for (int i = 0; i < passwords_.Count(); ++i) {
    found = PasswordsEqual(StoredPassword(passwords_[i]), Password) || found;
  }
  return found;
}

TDataDirectory* TDataSession::OpenDirectory(std::string_view DatabaseName,
                                            std::string_view Directory) {
  std::string path;
  std::string uncPath;
  if (!IsMemoryDatabase(DatabaseName)) {
    path = Trim(Directory).empty() ? startDir_ : AddTrailingBackslash(Directory);
    uncPath = GetUniversalName(path, Registry().Env());
    uncPath = uncPath.empty() ? path : AddTrailingBackslash(uncPath);
  }
  for (int i = 0; i < directories_.Count(); ++i) {
    auto* directory = static_cast<TDataDirectory*>(directories_[i]);
    if (SameText(Trim(directory->UNCPath()), Trim(uncPath))) {
      directory->AddReference();
      return directory;
    }
  }
  auto* directory = new TDataDirectory(this, Trim(DatabaseName), path, uncPath);
  directories_.Add(directory);
  directory->AddReference();
  return directory;
}

TDataDirectory* TDataSession::ReferenceDirectory(TDataDirectory* Directory) {
  if (Directory == nullptr || directories_.IndexOf(Directory) < 0) return nullptr;
  Directory->AddReference();
  return Directory;
}

std::int32_t TDataSession::CloseDirectory(TDataDirectory* Directory) {
  const int index = directories_.IndexOf(Directory);
  if (index < 0 || Directory->RefCount() <= 0) return kAccessDeniedResult;
  Directory->ReleaseReference();
  if (Directory->RefCount() == 0) {
    directories_.Delete(index);
    delete Directory;
  }
  return 0;
}

TDataDirectory* TDataSession::GetDirectory(int Index) const {
  return static_cast<TDataDirectory*>(directories_[Index]);
}

// ---------------------------------------------------------------------------
// TDataDirectory

TDataDirectory::TDataDirectory(TDataSession* Session, std::string_view DatabaseName,
                               std::string_view Path, std::string_view UNCPath)
    : session_(Session), databaseName_(DatabaseName), path_(Path), uncPath_(UNCPath) {}

TDataDirectory::~TDataDirectory() {
  try {
    Rollback();
  } catch (...) {
    // Freeing goes on; the tables drop their caches and locks as they close.
  }
  for (int i = tables_.Count() - 1; i >= 0; --i) delete static_cast<TDataTable*>(tables_[i]);
  tables_.Clear();
}

TDataTable* TDataDirectory::GetTable(int Index) const {
  return static_cast<TDataTable*>(tables_[Index]);
}

TDataTable* TDataDirectory::FindTable(std::string_view Name, bool InMemory) const {
  const std::string name = ForceFileExtension(Name, ".DAT");
  for (int i = 0; i < tables_.Count(); ++i) {
    TDataTable* table = GetTable(i);
    if (table->InMemory() == InMemory && SameText(Trim(table->TableName()), name)) return table;
  }
  return nullptr;
}

void TDataDirectory::RemoveTable(TDataTable* Table) {
  const int index = tables_.IndexOf(Table);
  if (index >= 0) tables_.Delete(index);
  delete Table;
}

std::int32_t TDataDirectory::CreateTable(std::string_view Name, const TTableDefinition& Definition,
                                         const TCreateTableOptions& Options, TDataTable*& Table) {
  Table = nullptr;
  if (Trim(ExtractBareTableName(Name)).empty()) return kNotFound;
  TDataTable* table = FindTable(Name, Options.InMemory);
  // A table kept for the transaction has its files open and its changes
  // cached: creating the files anew would fail and drop those changes.
  if (table && (table->OpenCount() > 0 || table->InTransaction())) return kAccessDeniedResult;
  if (!table) {
    table = new TDataTable(this);
    table->SetTableName(Name);
    tables_.Add(table);
  }
  table->SetExclusive(true);
  table->SetInMemory(Options.InMemory);
  table->SetTemporary(Options.Temporary);
  try {
    table->CreateFiles(Definition);
  } catch (...) {
    if (!table->InTransaction()) RemoveTable(table);
    throw;
  }
  Table = table;
  return 0;
}

std::int32_t TDataDirectory::OpenTable(std::string_view Name, TDataTable*& Table,
                                       const TOpenTableOptions& Options) {
  Table = nullptr;
  TDataTable* table = FindTable(Name, Options.InMemory);
  if (table && table->OpenCount() > 0) {
    if ((table->Exclusive() || Options.Exclusive) && !Options.JoinExclusive) {
      return kAccessDeniedResult;
    }
    table->AddReference();
    Table = table;
    return 0;
  }
  const bool listed = table != nullptr;
  // A table kept open shared for the transaction cannot turn exclusive: other
  // processes may have its files open.
  if (listed && table->IsOpen() && Options.Exclusive && !table->Exclusive()) {
    return kAccessDeniedResult;
  }
  if (!listed) {
    table = new TDataTable(this);
    table->SetTableName(Name);
  }
  table->SetExclusive(Options.Exclusive);
  table->SetInMemory(Options.InMemory);
  table->SetTemporary(Options.Temporary);
  try {
    table->Open();
    if (inTransaction_) table->StartTransaction();
  } catch (...) {
    if (!listed) {
      delete table;
    } else if (!table->InTransaction()) {
      RemoveTable(table);
    }
    throw;
  }
  if (!listed) tables_.Add(table);
  Table = table;
  return 0;
}

std::int32_t TDataDirectory::CloseTable(TDataTable* Table, bool DiscardTemporary) {
  if (tables_.IndexOf(Table) < 0) return kNotFound;
  if (Table->OpenCount() > 0) Table->Close(DiscardTemporary);
  if (Table->OpenCount() <= 0 && !Table->InTransaction()) RemoveTable(Table);
  return 0;
}

std::int32_t TDataDirectory::ForClosedTable(std::string_view Name, bool InMemory,
                                            const std::function<void(TDataTable&)>& Action) {
  if (TDataTable* listed = FindTable(Name, InMemory)) {
    if (listed->OpenCount() > 0) return kAccessDeniedResult;
    // An idle listed table holds its files open for a transaction: let go of
    // them first (its cached changes were not committed).
    RemoveTable(listed);
  }
  TDataTable table(this);
  table.SetTableName(Name);
  table.SetInMemory(InMemory);
  Action(table);
  return 0;
}

std::int32_t TDataDirectory::RenameTable(std::string_view Name, std::string_view NewName,
                                         const TRenameTableOptions& Options) {
  // The transaction's changes of the table would be lost with its files' name.
  const TDataTable* listed = FindTable(Name, Options.InMemory);
  if (listed && listed->InTransaction() && listed->Modified()) return kAccessDeniedResult;
  return ForClosedTable(Name, Options.InMemory,
                        [&](TDataTable& table) { table.RenameFiles(NewName, Options.ToBackup); });
}

std::int32_t TDataDirectory::DeleteTable(std::string_view Name, bool InMemory) {
  return ForClosedTable(Name, InMemory, [](TDataTable& table) { table.DeleteFiles(); });
}

bool TDataDirectory::TableExists(std::string_view Name, bool InMemory) const {
  if (FindTable(Name, InMemory)) return true;
  return EngineFileExists(uncPath_ + ForceFileExtension(Name, ".DAT"), InMemory,
                          &session_->Registry());
}

std::string TDataDirectory::GetTempTableName(bool InMemory) {
  const std::string reserved = MakeTempFileName(InMemory ? std::string() : uncPath_, ".DAT",
                                                InMemory, &session_->Registry());
  const std::size_t slash = reserved.find_last_of('/');
  return slash == std::string::npos ? reserved : reserved.substr(slash + 1);
}

void TDataDirectory::StartTransaction() {
  if (inTransaction_) return;
  // Every table's semaphore or none. A semaphore that is not free lets the
  // ones taken go again before the next round, as the commit's write locks
  // do: a transaction that held some tables while it waited for another
  // would wait in a circle with one of another process that holds that one
  // and joins one of these (a posting run and a document save take the same
  // tables in different orders), and both would fail after the whole wait.
  const TLockAttempts tries = session_->ProtocolLockAttempts;
  for (int round = 1;; ++round) {
    try {
      for (int i = 0; i < tables_.Count(); ++i) GetTable(i)->StartTransaction(TLockAttempts{1, 0});
      inTransaction_ = true;
      return;
    } catch (...) {
      // No half transaction: every table lets go, and the caller learns that
      // no transaction is in force.
      const std::exception_ptr failure = std::current_exception();
      for (int j = 0; j < tables_.Count(); ++j) {
        try {
          GetTable(j)->Rollback();
        } catch (...) {
        }
      }
      if (!LockBusy(failure) || round >= tries.Attempts) {
        FreeIdleTables();
        std::rethrow_exception(failure);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(tries.PauseMilliseconds));
  }
}

void TDataDirectory::Commit(bool Final) {
  // A table whose changes are incomplete refuses the commit before any table
  // writes anything.
  for (int i = 0; i < tables_.Count(); ++i) GetTable(i)->RequireCompleteChanges();
  std::vector<TDataTable*> journaled;
  std::vector<TDataTable*> untouched;
  std::vector<TDataTable*> others;
  for (int i = tables_.Count() - 1; i >= 0; --i) {
    TDataTable* table = GetTable(i);
    if (!table->InTransaction() || !table->Journaled()) {
      others.push_back(table);
    } else {
      (table->TransactionUntouched() ? untouched : journaled).push_back(table);
    }
  }
  CommitTogether(journaled, Final);
  // A table the transaction never changed has nothing to lock, journal or
  // flush: its transaction only ends (or goes on), once the others are
  // committed, so that a failed commit leaves every table in the transaction.
  std::exception_ptr failure;
  for (TDataTable* table : untouched) {
    try {
      table->CommitUntouched(Final);
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
  // In-memory tables vanish with the process: they need no journal and go last.
  for (TDataTable* table : others) table->Commit(Final);
  FreeIdleTables();
  // An intermediate commit leaves the transaction in force; a failed final
  // commit too, so that the caller can still roll it back.
  if (Final) inTransaction_ = false;
}

std::vector<std::unique_ptr<TTableWriteLock>> TDataDirectory::LockAll(
    const std::vector<TDataTable*>& Tables) const {
  // A lock that is not free lets the ones taken go again before the next
  // round, so that a reader that holds one of the tables while it waits for
  // another (an SQL statement's read locks) never waits for this in a circle.
  const TLockAttempts tries = session_->ProtocolLockAttempts;
  std::vector<std::unique_ptr<TTableWriteLock>> locks;
  for (int round = 1;; ++round) {
    try {
      for (TDataTable* table : Tables) {
        locks.push_back(std::make_unique<TTableWriteLock>(*table, TLockAttempts{1, 0}));
      }
      return locks;
    } catch (const ETesselEngineError& error) {
      locks.clear();
      if (error.ErrorCode() != kGeneralLockFailure || round >= tries.Attempts) throw;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(tries.PauseMilliseconds));
  }
}

void TDataDirectory::CommitTogether(const std::vector<TDataTable*>& Tables, bool Final) {
  if (Tables.empty()) return;
  const std::vector<std::unique_ptr<TTableWriteLock>> locks = LockAll(Tables);
  std::vector<TCommitCaptures> captures;
  std::vector<TCommitTable> parts;
  captures.reserve(Tables.size());
  for (TDataTable* table : Tables) {
    captures.push_back(table->CaptureCommit(Final));
    parts.push_back({table->TableName(), table->JournalPath(), captures.back().Parts()});
  }
  if (!commitState_) commitState_ = std::make_unique<TDirectoryCommitState>();
  CommitTables(session_->Registry().Env(), path_, parts, commitState_.get());
  // Committed: every table ends its part, also after one of them fails.
  std::exception_ptr failure;
  for (std::size_t i = 0; i < Tables.size(); ++i) {
    try {
      Tables[i]->CompleteCommit(Final, *locks[i]);
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

void TDataDirectory::Rollback() {
  std::exception_ptr failure;
  for (int i = tables_.Count() - 1; i >= 0; --i) {
    TDataTable* table = GetTable(i);
    try {
      table->Rollback();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
    if (table->OpenCount() <= 0 && !table->InTransaction()) CloseTable(table, true);
  }
  inTransaction_ = false;
  if (failure) std::rethrow_exception(failure);
}

void TDataDirectory::FreeIdleTables() {
  for (int i = tables_.Count() - 1; i >= 0; --i) {
    TDataTable* table = GetTable(i);
    if (table->OpenCount() <= 0 && !table->InTransaction()) RemoveTable(table);
  }
}

}  // namespace norvik
