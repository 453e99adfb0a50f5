#pragma once

// Sessions and directories of the engine.
//
// A TDataSession is the engine side of one session component: its lock and
// language settings, its private directory (where temporary tables go), the
// table passwords its user entered, and the directories it has open. A
// TDataDirectory is one open database: a folder on disk (or the in-memory
// store, the database "MEMORY") with the TDataTable objects open in it, shared
// by every cursor of the session there, and the directory-wide transaction.
// Two database names that lead to one folder, also by different paths, share
// one directory: folders are matched by their canonical path.
//
// Paths end in '/'. Results are 0 or a negated engine code; failures inside a
// table's own work raise.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/engine_heap.h"
#include "engine/storage/lock_layout.h"
#include "engine/storage/system_list.h"

namespace norvik {

class TDataDirectory;
class TDataTable;
class TDirectoryCommitState;
class TTableWriteLock;
class TFileList;
struct TTableDefinition;

// The name of the in-memory store (compared without regard to case).
inline constexpr std::string_view kMemoryDatabaseName = "MEMORY";

// How a cursor opens a table of a directory.
struct TOpenTableOptions {
  // No other cursor may use the table while this one has it open.
  bool Exclusive = false;
  // Share a table that this session's cursors already use, exclusive or not.
  bool JoinExclusive = false;
  // The table lives in the in-memory store.
  bool InMemory = false;
  // A temporary table: closing it may discard its cached changes.
  bool Temporary = false;
};

// What kind of table a cursor creates.
struct TCreateTableOptions {
  bool InMemory = false;
  bool Temporary = false;
};

// Where a table's files go when it is renamed.
struct TRenameTableOptions {
  // The files keep their name and take the backup extensions .DBK, .IBK, .BBK.
  bool ToBackup = false;
  bool InMemory = false;
};

// Index pages cached per open table by default, shared by its indexes: 1 MB,
// enough for the upper levels of large indexes and the working set of a
// batch of inserts.
inline constexpr std::int32_t kDefaultIndexPageCacheSize = 256;

// The bytes of records and BLOBs a statement's temporary result may hold in
// memory by default before it moves to a table on disk: 4 MB.
inline constexpr std::int64_t kDefaultResultMemoryLimit = std::int64_t{4} << 20;

class TDataSession : public TEngineObject {
 public:
  // A session on the given file registry (the process-wide one when nullptr).
  // StartDir is the process's current directory at this moment.
  explicit TDataSession(TFileList* Registry = nullptr);
  // Frees every directory (each rolls back and frees its tables), then wipes
  // and frees every password.
  virtual ~TDataSession();
  TDataSession(const TDataSession&) = delete;
  TDataSession& operator=(const TDataSession&) = delete;

  // PrivateDir when set, else StartDir. Temporary tables are created there.
  std::string GetPrivateDir() const;
  // An empty argument changes nothing; otherwise the directory, trimmed and
  // with a trailing '/', becomes the private directory.
  void SetPrivateDir(std::string_view Dir);
  const std::string& StartDir() const { return startDir_; }

  // Table passwords, compared exactly (case included).
  // Ignored when empty or already present.
  void AddPassword(std::string_view Password);
  // Removes (and wipes) the first equal entry, if any.
  void RemovePassword(std::string_view Password);
  void RemoveAllPasswords();
  bool PasswordExists(std::string_view Password) const;
  int PasswordCount() const { return passwords_.Count(); }

  // The directory for a database: an open one with the same canonical path
  // gets one more reference (its DatabaseName stays), otherwise a new one is
  // made. An empty Directory means StartDir. Always succeeds.
  TDataDirectory* OpenDirectory(std::string_view DatabaseName, std::string_view Directory);
  // One more reference to a directory of this session, as OpenDirectory
  // with its own names would give (without resolving its folder again);
  // nullptr when the directory is not this session's.
  TDataDirectory* ReferenceDirectory(TDataDirectory* Directory);
  // -11013 when the directory is not this session's or holds no reference;
  // otherwise one reference less, and at none the directory is freed.
  std::int32_t CloseDirectory(TDataDirectory* Directory);
  int DirectoryCount() const { return directories_.Count(); }
  TDataDirectory* GetDirectory(int Index) const;

  TFileList& Registry() const { return *registry_; }

  // Settings the session component copies in.
  bool ForceBufferFlush = false;
  bool StrictChangeDetection = false;
  std::uint8_t LockRetryCount = 15;
  std::uint16_t LockWaitTime = 100;  // milliseconds
  // Index pages each open table keeps cached (4096 bytes each), shared by its
  // indexes, each of which may always keep the file's own 15: a memory
  // budget only, files and results are the same at any size.
  std::int32_t IndexPageCacheSize = kDefaultIndexPageCacheSize;
  // A statement's temporary result is kept as a table in memory while its
  // records and BLOBs take at most this many bytes, and moves to a table in
  // the private directory when they grow past it: a memory budget only, the
  // rows are the same either way.
  std::int64_t ResultMemoryLimit = kDefaultResultMemoryLimit;
  // The user's default language; 0 under a multi-byte code page.
  std::uint16_t LanguageID = 0;
  std::uint16_t SortID = 0;
  // How often the tables' semaphore, write ranges and reader slots are tried
  // (8193 times 3 ms apart); tests shorten it.
  TLockAttempts ProtocolLockAttempts = kProtocolLockAttempts;

 private:
  TFileList* registry_;
  std::string startDir_;
  std::string privateDir_;
  TSystemList passwords_;    // 256-byte blocks, each a short string
  TSystemList directories_;  // TDataDirectory*
};

class TDataDirectory : public TEngineObject {
 public:
  TDataDirectory(TDataSession* Session, std::string_view DatabaseName, std::string_view Path,
                 std::string_view UNCPath);
  // Rolls back, then frees every remaining table.
  virtual ~TDataDirectory();
  TDataDirectory(const TDataDirectory&) = delete;
  TDataDirectory& operator=(const TDataDirectory&) = delete;

  TDataSession* Session() const { return session_; }
  const std::string& DatabaseName() const { return databaseName_; }
  // The folder with a trailing '/'; empty for the in-memory store.
  const std::string& Path() const { return path_; }
  // The canonical form of Path, or Path when there is none.
  const std::string& UNCPath() const { return uncPath_; }
  std::int32_t RefCount() const { return refCount_; }
  void AddReference() { ++refCount_; }
  void ReleaseReference() { --refCount_; }
  bool InTransaction() const { return inTransaction_; }

  int TableCount() const { return tables_.Count(); }
  TDataTable* GetTable(int Index) const;
  // The listed table of that name (".DAT" forced) and kind, nullptr when none.
  TDataTable* FindTable(std::string_view Name, bool InMemory) const;

  // Creates the table's three files from the definition: -11010 when the
  // name has no file part, -11013 when a cursor has a table of that name and
  // kind open or it is kept for the transaction. The table object stays
  // listed, open once and exclusive; the creating cursor closes it, which
  // writes the new headers. Table receives it.
  std::int32_t CreateTable(std::string_view Name, const TTableDefinition& Definition,
                           const TCreateTableOptions& Options, TDataTable*& Table);
  // The shared open table for a cursor: a listed idle one is reopened, a used
  // one shared (-11013 when either side wants it exclusively, unless
  // JoinExclusive; also for an exclusive reopen of one kept open shared for the
  // transaction), else a new one is opened and listed. Tables join a running
  // transaction. Open failures raise.
  std::int32_t OpenTable(std::string_view Name, TDataTable*& Table,
                         const TOpenTableOptions& Options = {});
  // The cursor's side of closing: -11010 when the table is not listed.
  // Freed when no cursor uses it and it is not in a transaction.
  std::int32_t CloseTable(TDataTable* Table, bool DiscardTemporary);
  // -11013 when a cursor has the table open or the transaction has changed it;
  // otherwise its files take the new name (or the backup extensions).
  std::int32_t RenameTable(std::string_view Name, std::string_view NewName,
                           const TRenameTableOptions& Options = {});
  // -11013 when a cursor has the table open; otherwise its files are deleted.
  std::int32_t DeleteTable(std::string_view Name, bool InMemory);
  // Listed, or its .DAT exists.
  bool TableExists(std::string_view Name, bool InMemory) const;
  // A fresh table name (without folder) "<5 digits of the thread id><n>.DAT"
  // whose .DAT was created exclusively in this directory, so no other thread
  // or process takes the same name; empty when none is left.
  std::string GetTempTableName(bool InMemory);

  // Takes every listed table into a transaction. When one fails, all roll
  // back, the directory stays outside a transaction and the error is raised.
  void StartTransaction();
  // Writes every table's cached changes, all tables or none, also across a
  // crash (directory_journal.h), under every table's write lock. Final ends
  // the transaction; an intermediate commit keeps it (and the semaphores) in
  // force. When it fails, no table has changed and the transaction stays for
  // the rollback.
  void Commit(bool Final);
  // Drops every table's cached changes and ends the transaction.
  void Rollback();

 private:
  // Closes and frees listed tables that no cursor uses and that are out of
  // any transaction, last to first.
  void FreeIdleTables();
  void RemoveTable(TDataTable* Table);
  // The disk tables of the transaction, committed all or none.
  void CommitTogether(const std::vector<TDataTable*>& Tables, bool Final);
  // Every table's write lock for the whole commit, so that no other process
  // reads or writes any of them between the first write and the last.
  std::vector<std::unique_ptr<TTableWriteLock>> LockAll(
      const std::vector<TDataTable*>& Tables) const;
  // Runs Action on a transient table object of that name, unless a cursor
  // has the table open (-11013).
  std::int32_t ForClosedTable(std::string_view Name, bool InMemory,
                              const std::function<void(TDataTable&)>& Action);

  TDataSession* session_;
  std::string databaseName_;
  std::string path_;
  std::string uncPath_;
  TSystemList tables_;  // TDataTable*
  std::int32_t refCount_ = 0;
  bool inTransaction_ = false;
  // What this directory's commits over several tables keep for the next.
  std::unique_ptr<TDirectoryCommitState> commitState_;
};

// Installs the factory that makes InitializeEngine and CreateSession build
// TDataSession objects. Idempotent.
void InstallSessionFactory();

}  // namespace norvik
