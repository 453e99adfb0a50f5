#pragma once

// A commit over several tables of one folder, all or none, also when a write
// fails part-way or the process dies. Each table keeps its own rollback
// journal (table_journal.h); a directory journal ties them together:
//
//  1. The caller holds every table's write lock for the whole commit, so no
//     reader or writer of any of the tables sees a step in between.
//  2. The directory journal XXXXXXXX.CJN (the commit number in hex; no table
//     file has that extension) lists the tables. It is created exclusively
//     and flushed, and held open under a lock until the commit ends.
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
//    simply done again.
//  - it is not: the commit had passed its commit point, or a recovery had
//    finished. The table journal is only deleted.
// A commit that has only one table with changes writes that table's journal
// alone, with commit number 0, as a commit outside a transaction does.

#include <array>
#include <cstdint>
#include <string>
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

// Writes the held operations of every table all or none, as above. Raises
// 9218 (write error) when the commit did not happen; the files then hold what
// they held before, or the journals stay for the next opener.
void CommitTables(OsEnv& Env, const std::string& Folder, const std::vector<TCommitTable>& Tables);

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
