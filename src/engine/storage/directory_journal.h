#pragma once

// A commit over several tables of one folder, all or none, also when a write
// fails part-way or the process dies. Each table keeps its own rollback
// journal (table_journal.h); a directory journal ties them together:
//
//  1. The caller holds every table's write lock for the whole commit, so no
//     reader or writer of any of the tables sees a step in between.
//  2. The directory journal XXXXXXXX.CJN (the commit number in hex; no table
//     file has that extension) lists the tables. It is created exclusively
//     and held open under a lock until the commit ends. The list is flushed
//     only when a table lies outside the folder: what a crash needs is the
//     file's name (step 3), since the tables of the commit are also the
//     ones whose journals in the folder carry its number.
//  3. Each table's journal NAME.JNL is written (over the file an earlier
//     commit emptied, or created) and flushed, its header carrying the commit
//     number; then the folder is flushed once for all of them and the
//     directory journal. Until then no table file is touched.
//  4. The tables' files are written and flushed.
//  5. The directory journal is deleted and the folder flushed: the commit
//     point.
//  6. The table journals are emptied, without a flush: one that a crash
//     brings back is taken as committed (below).
//
// A failure in steps 2 to 5 puts every table back from the before-images at
// once and deletes the journals, the directory journal last; what cannot be
// put back stays for the next opener.
//
// Whoever next finds a table journal carrying a commit number (on opening the
// table, or taking its read lock, write lock or transaction semaphore) holds
// that table's write lock and recovers:
//  - the directory journal is there: the commit did not reach its commit
//    point. Every listed table that still has a journal is rolled back from
//    it under that table's write lock (a write lock held by a live process is
//    waited for, and failing that the recovery raises and changes nothing),
//    and the directory journal is deleted last, so a recovery cut short is
//    simply done again. A list that a crash lost or tore (or that is not
//    sound) is replaced by the tables of the folder whose journals carry the
//    commit number.
//  - it is not: the commit had passed its commit point, or a recovery had
//    finished. The table journal is only deleted.
// A commit that has only one table with changes writes that table's journal
// alone, with commit number 0, as a commit outside a transaction does.
//
// Commits in a row of one directory keep what makes the next one cheaper
// (TDirectoryCommitState): the next commit's directory journal is created
// empty, under its number and lock, just before the folder flush of step 5,
// so that flush makes its name durable too; and the table journals whose
// names a flush of this process made durable are remembered. A commit whose
// directory journal was made so and whose table journals were all there
// already needs no folder flush in step 3. An empty directory journal is
// no list: one that no table journal in the folder (or of its list) points
// to, left by a process that died, goes with the abandoned ones.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/storage/file_layer.h"
#include "engine/storage/lock_layout.h"
#include "engine/storage/table_journal.h"

namespace norvik {

// One table of a commit: its .DAT name relative to the folder, the path of
// its journal, and its files with the operations held for them.
struct TCommitTable {
  std::string Name;
  std::string JournalPath;
  TJournalFiles Files{};
};

// What one directory's commits keep from one to the next (above). Freeing it
// deletes the directory journal made for a next commit.
class TDirectoryCommitState {
 public:
  TDirectoryCommitState() = default;
  ~TDirectoryCommitState();
  TDirectoryCommitState(const TDirectoryCommitState&) = delete;
  TDirectoryCommitState& operator=(const TDirectoryCommitState&) = delete;

  // Creates the empty directory journal of a next commit in Folder, under a
  // fresh number and its lock; none when that fails.
  void PrepareNext(OsEnv& Env, const std::string& Folder);
  // Hands the directory journal prepared in Folder (through Env) over to a
  // commit: its descriptor, or -1 when none was prepared there.
  int TakeNext(OsEnv& Env, const std::string& Folder, std::uint32_t& Number, std::string& Path);
  // Deletes the prepared directory journal, if any.
  void DropNext();
  // Whether the journal file at Path is the one whose name a folder flush of
  // this process made durable (the file's identity is compared).
  bool EntryDurable(OsEnv& Env, const std::string& Path) const;
  void NoteEntriesDurable(OsEnv& Env, const std::vector<std::string>& Paths);

 private:
  OsEnv* env_ = nullptr;
  std::string folder_;
  std::string path_;
  std::uint32_t number_ = 0;
  int descriptor_ = -1;
  std::vector<std::pair<std::string, std::uint64_t>> durable_;
};

// Writes the held operations of every table all or none, as above. Raises
// 9218 (write error) when the commit did not happen; the files then hold what
// they held before, or the journals stay for the next opener. State, when
// given, carries what commits in a row of the same directory keep.
void CommitTables(OsEnv& Env, const std::string& Folder, const std::vector<TCommitTable>& Tables,
                  TDirectoryCommitState* State = nullptr);

// The table whose journal a recovery found: its journal path and its open
// files (nullptr for one not open). The caller holds its write lock or has
// the table exclusively.
struct TRecoveringTable {
  std::string JournalPath;
  std::array<TFileHandler*, kJournalFileCount> Files{};
};

// Recovers the commit CommitNumber that the table's journal belongs to, as
// above. The other listed tables are opened on Registry and locked with
// Attempts. Replayed when the table's own files were rolled back. Raises 9218
// when a replay cannot be finished and 10249 when another table's write lock
// is not obtained; the journals then stay.
TJournalRecovery RecoverCommit(TFileList& Registry, const std::string& Folder,
                               std::uint32_t CommitNumber, const TRecoveringTable& Table,
                               const TLockAttempts& Attempts);

// Deletes the directory journals in Folder that no live commit holds and no
// table journal points to: their commits died before their first table
// journal was written, so nothing is left to replay. Failures are ignored.
// The folder is listed only when its entries changed since a listing of
// this process found none left there (a look at the folder's stamp).
void RemoveAbandonedDirectoryJournals(TFileList& Registry, const std::string& Folder);

// The directory journal's path for a commit number.
std::string DirectoryJournalPath(const std::string& Folder, std::uint32_t CommitNumber);

}  // namespace norvik
