#include "engine/storage/directory_journal.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <utility>

#include "engine/storage/engine_error_codes.h"
#include "engine/storage/engine_errors.h"
#include "engine/storage/little_endian.h"
#include "engine/storage/text_utils.h"
#include "platform/core/conversions.h"

namespace norvik {
namespace {

// Layout (docs/file-formats.md): magic, version, commit number, table count,
// each table's name (2-byte length, bytes), then the mark with the count again
// and the checksum of every byte before it.
constexpr char kDirectoryMagic[8] = {'N', 'V', 'K', 'D', 'I', 'R', 'J', '1'};
constexpr std::uint32_t kDirectoryVersion = 1;
constexpr std::size_t kHeaderSize = 20;
constexpr std::size_t kMaxNameLength = 4096;
// Tries for a commit number whose directory journal is not there yet.
constexpr int kNumberTries = 16;

std::vector<std::uint8_t> Encode(std::uint32_t Number, const std::vector<std::string>& Names) {
  std::vector<std::uint8_t> out(kDirectoryMagic, kDirectoryMagic + sizeof kDirectoryMagic);
  AppendJournalInt(out, kDirectoryVersion);
  AppendJournalInt(out, Number);
  AppendJournalInt(out, static_cast<std::uint32_t>(Names.size()));
  for (const std::string& name : Names) {
    AppendJournalInt(out, static_cast<std::uint16_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
  }
  AppendCommitMark(out, static_cast<std::uint32_t>(Names.size()));
  return out;
}

// A listed name leads to a table file inside the folder: relative, without
// ".." and without control bytes.
bool SoundName(const std::string& Name) {
  if (Name.empty() || Name.size() > kMaxNameLength || Name.front() == '/') return false;
  for (char c : Name) {
    if (static_cast<unsigned char>(c) < 0x20) return false;
  }
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = Name.find('/', start);
    if (Name.substr(start, slash - start) == "..") return false;
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}

// False when the bytes are not a complete, sound directory journal of Number.
bool Decode(const std::vector<std::uint8_t>& Bytes, std::uint32_t Number,
            std::vector<std::string>& Names) {
  const std::size_t size = Bytes.size();
  if (size < kHeaderSize + kCommitMarkSize) return false;
  const std::uint8_t* p = Bytes.data();
  const std::size_t body = size - kCommitMarkSize;
  const std::uint32_t count = GetLittleEndian<std::uint32_t>(p + 16);
  if (std::memcmp(p, kDirectoryMagic, sizeof kDirectoryMagic) != 0 ||
      !CommitMarkSound(Bytes, count) ||
      GetLittleEndian<std::uint32_t>(p + 8) != kDirectoryVersion ||
      GetLittleEndian<std::uint32_t>(p + 12) != Number) {
    return false;
  }
  std::size_t at = kHeaderSize;
  Names.clear();
  for (std::uint32_t n = 0; n < count; ++n) {
    if (body - at < 2) return false;
    const std::size_t length = GetLittleEndian<std::uint16_t>(p + at);
    at += 2;
    if (body - at < length) return false;
    Names.emplace_back(reinterpret_cast<const char*>(p + at), length);
    if (!SoundName(Names.back())) return false;
    at += length;
  }
  return at == body;
}

[[noreturn]] void RaiseWriteError(const TJournalFiles& Files) {
  for (const TJournalFile& file : Files) {
    if (file.File) RaiseEngineError(kWriteError, file.File->FileName);
  }
  RaiseEngineError(kWriteError, std::string());
}

bool HoldsChanges(const TJournalFiles& Files) {
  for (const TJournalFile& file : Files) {
    if (file.File && file.Capture && !file.Capture->Empty()) return true;
  }
  return false;
}

// Where a directory journal is locked: exclusively by its commit while it
// runs, shared by whoever looks whether it may go.
constexpr std::int64_t kDirectoryJournalLock = kOpenMarkerPosition;

// Creates an empty directory journal under a fresh commit number and takes
// its lock: 0 or an errno value. Someone looking at the empty file may hold
// it, or may have taken it away before the lock was had: another number then.
int CreateHeldFile(OsEnv& Env, const std::string& Folder, std::uint32_t& Number, std::string& Path,
                   int& Descriptor) {
  std::random_device device;
  std::uniform_int_distribution<std::uint32_t> draw(1, 0xFFFFFFFFu);
  int error = EEXIST;
  for (int tries = 0; tries < kNumberTries; ++tries) {
    Number = draw(device);
    Path = DirectoryJournalPath(Folder, Number);
    error = CreateJournalFile(Env, Path, Descriptor);
    if (error == 0) {
      if (Env.Lock(Descriptor, kDirectoryJournalLock, 1, OsLockKind::Exclusive) == 0 &&
          Env.Exists(Path) == 0) {
        return 0;
      }
      Env.Delete(Path);
      Env.Close(Descriptor);
      Descriptor = -1;
      error = EAGAIN;
    }
    if (error != EEXIST && error != EAGAIN) break;
  }
  return error;
}

// The directory journal of a running commit, under a fresh commit number: the
// one prepared by the commit before (whose name is durable already), else a
// new one. It stays open with its lock held until the commit ends, so that a
// directory journal whose lock can be had belongs to no live commit.
class THeldDirectoryJournal {
 public:
  THeldDirectoryJournal(OsEnv& Env, const std::string& Folder,
                        const std::vector<std::string>& Names, const TJournalFiles& First,
                        TDirectoryCommitState* State)
      : env_(Env) {
    if (State) {
      descriptor_ = State->TakeNext(Env, Folder, number_, path_);
      // Still there under its name (nothing of this engine deletes one held).
      if (descriptor_ >= 0 && Fill(Names) == 0 && Env.Exists(path_) == 0) {
        prepared_ = true;
        return;
      }
      if (descriptor_ >= 0) Drop();
    }
    if (CreateHeldFile(Env, Folder, number_, path_, descriptor_) == 0 && Fill(Names) == 0) return;
    RaiseWriteError(First);
  }
  ~THeldDirectoryJournal() {
    if (descriptor_ >= 0) env_.Close(descriptor_);
  }
  THeldDirectoryJournal(const THeldDirectoryJournal&) = delete;
  THeldDirectoryJournal& operator=(const THeldDirectoryJournal&) = delete;

  std::uint32_t Number() const { return number_; }
  const std::string& Path() const { return path_; }
  // Made by the commit before, its name made durable by that commit's flush.
  bool Prepared() const { return prepared_; }

 private:
  // Writes the list; its name is made durable with the table journals'
  // (CommitTables) unless it was prepared. The file goes when that fails.
  // The list is flushed only when a table lies outside the folder: a crash
  // that loses it leaves the file's name, and the tables of its commit are
  // then the ones whose journals in the folder carry its number (each
  // journal is flushed before any table file is touched).
  int Fill(const std::vector<std::string>& Names) {
    const std::vector<std::uint8_t> bytes = Encode(number_, Names);
    const bool flush = std::any_of(Names.begin(), Names.end(), [](const std::string& Name) {
      return Name.find('/') != std::string::npos;
    });
    int error = 0;
    if (flush) {
      error = PutJournalBytes(env_, descriptor_, path_, bytes, TFolderFlush::ByCaller);
    } else {
      const ssize_t put = env_.Write(descriptor_, bytes.data(), bytes.size(), 0);
      if (put < 0) {
        error = static_cast<int>(-put);
      } else if (static_cast<std::size_t>(put) != bytes.size()) {
        error = EIO;
      }
    }
    if (error != 0) Drop();
    return error;
  }
  void Drop() {
    env_.Delete(path_);
    env_.Close(descriptor_);
    descriptor_ = -1;
  }

  OsEnv& env_;
  std::uint32_t number_ = 0;
  std::string path_;
  int descriptor_ = -1;
  bool prepared_ = false;
};

// The table journals among a folder's entries, as paths.
std::vector<std::string> TableJournalsAmong(const std::string& Folder,
                                            const std::vector<std::string>& Entries) {
  std::vector<std::string> journals;
  for (const std::string& entry : Entries) {
    if (entry.size() > 4 && SameText(entry.substr(entry.size() - 4), ".JNL")) {
      journals.push_back(AddTrailingBackslash(Folder) + entry);
    }
  }
  return journals;
}

// The tables (.DAT names within Folder) whose journals carry the commit
// number: the tables of a commit whose list a crash lost or damaged.
bool TablesJournaledFor(OsEnv& Env, const std::string& Folder, std::uint32_t CommitNumber,
                        std::vector<std::string>& Names) {
  std::vector<std::string> entries;
  if (Env.ListDirectory(Folder, entries) != 0) return false;
  Names.clear();
  for (const std::string& journal : TableJournalsAmong(Folder, entries)) {
    if (TTableJournal(Env, journal).CommitNumber() != CommitNumber) continue;
    const std::string file = journal.substr(journal.find_last_of('/') + 1);
    Names.push_back(ForceFileExtension(file, ".DAT"));
  }
  return true;
}

// Another listed table's files, opened and under its write lock for the
// recovery: the semaphore of the .DAT, the write ranges of the .IDX and .BLB.
class TLockedTable {
 public:
  TLockedTable(TFileList& Registry, const std::string& DataPath) : dataPath_(DataPath) {
    const char* const extensions[] = {".DAT", ".IDX", ".BLB"};
    for (std::size_t i = 0; i < files_.size(); ++i) {
      const std::string path = ForceFileExtension(DataPath, extensions[i]);
      if (!Registry.FileExists(path, false)) continue;
      files_[i] = std::make_unique<TFileHandler>(&Registry);
      files_[i]->FileName = path;
      files_[i]->Open();
    }
  }
  // Raises 10249 when a lock is not obtained; what was taken is given back
  // when the object goes.
  void Lock(const TLockAttempts& Attempts) {
    const auto fail = [&] { RaiseEngineError(kGeneralLockFailure, ExtractBareTableName(dataPath_)); };
    if (!LockSemaphoreByte(*files_[0], Attempts)) fail();
    semaphore_ = true;
    for (std::size_t i = 1; i < files_.size(); ++i) {
      if (!files_[i]) continue;
      if (!LockWriteRange(*files_[i], Attempts)) fail();
      writeRange_[i] = true;
    }
  }
  ~TLockedTable() {
    for (std::size_t i = files_.size(); i-- > 0;) {
      if (writeRange_[i]) UnlockWriteRange(*files_[i]);
      if (i == 0 && semaphore_) UnlockSemaphoreByte(*files_[0]);
      try {
        if (files_[i]) files_[i]->Close();
      } catch (...) {
      }
    }
  }
  TLockedTable(const TLockedTable&) = delete;
  TLockedTable& operator=(const TLockedTable&) = delete;

  // Without its data file the table is gone: there is nothing to roll back.
  bool Exists() const { return files_[0] != nullptr; }
  std::array<TFileHandler*, kJournalFileCount> Files() const {
    return {files_[0].get(), files_[1].get(), files_[2].get()};
  }

 private:
  std::string dataPath_;
  std::array<std::unique_ptr<TFileHandler>, kJournalFileCount> files_;
  std::array<bool, kJournalFileCount> writeRange_{};
  bool semaphore_ = false;
};

}  // namespace

std::string DirectoryJournalPath(const std::string& Folder, std::uint32_t CommitNumber) {
  char name[16];
  std::snprintf(name, sizeof name, "%08X.CJN", CommitNumber);
  return AddTrailingBackslash(Folder) + name;
}

TDirectoryCommitState::~TDirectoryCommitState() {
  DropNext();
}

void TDirectoryCommitState::PrepareNext(OsEnv& Env, const std::string& Folder) {
  if (descriptor_ >= 0) return;
  int descriptor = -1;
  if (CreateHeldFile(Env, Folder, number_, path_, descriptor) != 0) return;
  env_ = &Env;
  folder_ = Folder;
  descriptor_ = descriptor;
}

int TDirectoryCommitState::TakeNext(OsEnv& Env, const std::string& Folder, std::uint32_t& Number,
                                    std::string& Path) {
  if (descriptor_ < 0 || env_ != &Env || folder_ != Folder) return -1;
  Number = number_;
  Path = path_;
  const int descriptor = descriptor_;
  descriptor_ = -1;
  return descriptor;
}

void TDirectoryCommitState::DropNext() {
  if (descriptor_ < 0) return;
  // No folder flush: one that a crash brings back is empty and held by no
  // one, and goes with the abandoned directory journals.
  env_->Delete(path_);
  env_->Close(descriptor_);
  descriptor_ = -1;
}

bool TDirectoryCommitState::EntryDurable(OsEnv& Env, const std::string& Path) const {
  OsFolderStamp stamp;
  if (Env.StampFolder(Path, stamp) != 0) return false;
  return std::find(durable_.begin(), durable_.end(), std::make_pair(Path, stamp.Inode)) !=
         durable_.end();
}

void TDirectoryCommitState::NoteEntriesDurable(OsEnv& Env, const std::vector<std::string>& Paths) {
  for (const std::string& path : Paths) {
    OsFolderStamp stamp;
    if (Env.StampFolder(path, stamp) != 0) continue;
    std::erase_if(durable_, [&](const auto& Entry) { return Entry.first == path; });
    durable_.emplace_back(path, stamp.Inode);
  }
}

void CommitTables(OsEnv& Env, const std::string& Folder, const std::vector<TCommitTable>& Tables,
                  TDirectoryCommitState* State) {
  std::vector<const TCommitTable*> parts;
  for (const TCommitTable& table : Tables) {
    if (HoldsChanges(table.Files)) parts.push_back(&table);
  }
  if (parts.empty()) return;
  if (parts.size() == 1) {
    TTableJournal(Env, parts.front()->JournalPath).Commit(parts.front()->Files);
    return;
  }
  std::vector<std::string> names;
  std::vector<std::string> journalPaths;
  // The table journals whose names are durable already: looked at before
  // they are written, under every table's write lock, so no one else
  // creates or deletes them in between.
  std::vector<bool> entryDurable;
  for (const TCommitTable* part : parts) {
    names.push_back(part->Name);
    journalPaths.push_back(part->JournalPath);
    entryDurable.push_back(State != nullptr && State->EntryDurable(Env, part->JournalPath));
  }
  const TJournalFiles& first = parts.front()->Files;
  const THeldDirectoryJournal directoryJournal(Env, Folder, names, first, State);
  const std::uint32_t number = directoryJournal.Number();
  const std::string& path = directoryJournal.Path();

  std::vector<std::unique_ptr<TTableJournal>> journals;
  // The journals go before the directory journal: a table journal whose
  // directory journal is gone is taken as committed.
  const auto removeJournals = [&] {
    bool removed = true;
    for (const auto& journal : journals) removed = journal->Remove() == 0 && removed;
    if (removed) RemoveJournalFile(Env, path);
  };
  try {
    // Each journal is flushed as it is written; their names (and the
    // directory journal's) are made durable by one flush of the folder,
    // unless every one of them is durable already. Until then no table file
    // is touched, so a crash before it leaves nothing to undo: whatever
    // journals survive are replayed onto files that still hold their
    // before-images, or taken as committed and deleted.
    for (const TCommitTable* part : parts) {
      journals.push_back(std::make_unique<TTableJournal>(Env, part->JournalPath));
      journals.back()->Write(part->Files, number, TFolderFlush::ByCaller);
    }
    std::vector<std::string> folders;
    const auto needFlush = [&](const std::string& Name) {
      if (std::find(folders.begin(), folders.end(), Name) == folders.end()) folders.push_back(Name);
    };
    if (!directoryJournal.Prepared()) needFlush(FolderOf(path));
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (!entryDurable[i]) needFlush(FolderOf(parts[i]->JournalPath));
    }
    for (const std::string& folder : folders) {
      if (Env.FlushDirectory(folder) != 0) RaiseWriteError(first);
    }
    if (State && !folders.empty()) State->NoteEntriesDurable(Env, journalPaths);
  } catch (...) {
    // No table file was touched yet.
    removeJournals();
    throw;
  }
  try {
    std::vector<TTableJournal*> applied;
    for (const auto& journal : journals) applied.push_back(journal.get());
    TTableJournal::ApplyTogether(applied);
    // The commit point: the directory journal deleted and its folder flushed.
    // The next commit's directory journal is created before that flush, so
    // that the same flush makes its name durable.
    if (RemoveJournalFile(Env, path, TFolderFlush::ByCaller) != 0) RaiseWriteError(first);
    if (State) State->PrepareNext(Env, Folder);
    if (Env.FlushDirectory(FolderOf(path)) != 0) {
      if (State) State->DropNext();
      RaiseWriteError(first);
    }
  } catch (...) {
    // Every table back to its before-images at once; what cannot be put back
    // stays, with all the journals, for the next opener to roll back.
    bool restored = true;
    for (const auto& journal : journals) {
      try {
        journal->Undo();
      } catch (...) {
        restored = false;
      }
    }
    if (restored) removeJournals();
    throw;
  }
  // Past the commit point: a journal that stays, or comes back after a crash
  // because its emptying was not flushed, belongs to a directory journal that
  // is gone for good, so the next opener deletes it without replaying it.
  for (const auto& journal : journals) journal->Empty(TFolderFlush::ByCaller);
}

namespace {

// The folders whose last look found no directory journal left: while a
// folder's stamp stays the same, no entry was created in it since, so no new
// directory journal can be there and the next look is skipped.
TSettledFiles& CleanFolders() {
  static TSettledFiles folders;
  return folders;
}

}  // namespace

void RemoveAbandonedDirectoryJournals(TFileList& Registry, const std::string& Folder) {
  OsEnv& env = Registry.Env();
  const std::string folder = Folder.empty() ? std::string(".") : Folder;
  // The stamp is taken before the look, so a change during it shows later.
  OsFolderStamp stamp;
  const bool stamped = env.StampFolder(folder, stamp) == 0;
  if (stamped && CleanFolders().Settled(folder, stamp)) return;
  CleanFolders().Forget(folder);
  std::vector<std::string> entries;
  if (env.ListDirectory(folder, entries) != 0) return;
  std::vector<std::pair<std::string, std::uint32_t>> found;
  for (const std::string& entry : entries) {
    if (entry.size() != 12 || !SameText(entry.substr(8), ".CJN")) continue;
    std::uint32_t number = 0;
    bool hex = true;
    for (std::size_t i = 0; i < 8 && hex; ++i) {
      const char c = entry[i];
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                               : -1;
      hex = digit >= 0;
      number = number << 4 | static_cast<std::uint32_t>(std::max(digit, 0));
    }
    if (hex && number != 0) found.emplace_back(AddTrailingBackslash(folder) + entry, number);
  }
  if (found.empty()) {
    if (stamped) CleanFolders().Remember(folder, stamp);
    return;
  }
  // The table journals of the folder, by the commit they belong to.
  const std::vector<std::string> tableJournals = TableJournalsAmong(folder, entries);
  const auto referenced = [&](std::uint32_t Number, const std::vector<std::string>& Journals) {
    for (const std::string& journal : Journals) {
      if (TTableJournal(env, journal).CommitNumber() == Number) return true;
    }
    return false;
  };
  bool removed = false;
  for (const auto& [path, number] : found) {
    int descriptor = -1;
    if (env.Open(path, OsOpenFlags{.NoFollow = true}, descriptor) != 0) continue;
    // Held by its commit: that commit is still running.
    if (env.Lock(descriptor, kDirectoryJournalLock, 1, OsLockKind::Shared) == 0) {
      // No live commit can write a table journal of this number any more:
      // one that is there is the recovery's, else nothing is left to replay.
      std::vector<std::string> journals = tableJournals;
      std::vector<std::uint8_t> bytes;
      std::vector<std::string> names;
      if (ReadJournalFile(env, path, bytes) == 0 && Decode(bytes, number, names)) {
        for (const std::string& name : names) {
          journals.push_back(ForceFileExtension(
              ResolveFileName(env, AddTrailingBackslash(folder) + name), ".JNL"));
        }
      }
      if (!referenced(number, journals) && env.Delete(path) == 0) removed = true;
    }
    env.Close(descriptor);
  }
  if (removed) env.FlushDirectory(folder);
}

TJournalRecovery RecoverCommit(TFileList& Registry, const std::string& Folder,
                               std::uint32_t CommitNumber, const TRecoveringTable& Table,
                               const TLockAttempts& Attempts) {
  OsEnv& env = Registry.Env();
  TTableJournal own(env, Table.JournalPath);
  const auto raiseWriteError = [&] {
    TJournalFiles files;
    for (std::size_t i = 0; i < files.size(); ++i) files[i].File = Table.Files[i];
    RaiseWriteError(files);
  };
  const std::string path = DirectoryJournalPath(Folder, CommitNumber);
  std::vector<std::uint8_t> bytes;
  const int error = ReadJournalFile(env, path, bytes);
  if (error == ENOENT) {
    // Past the commit point, or a recovery had finished.
    if (own.Remove() != 0) raiseWriteError();
    return TJournalRecovery::Discarded;
  }
  if (error) raiseWriteError();
  std::vector<std::string> names;
  if (!Decode(bytes, CommitNumber, names) &&
      !TablesJournaledFor(env, Folder, CommitNumber, names)) {
    // Neither the list nor the folder can be read: this table goes back
    // alone, the directory journal stays for the others.
    return own.Recover(Table.Files);
  }

  // Each named table's data file and journal, as they are found now.
  std::vector<std::pair<std::string, std::string>> tables;
  const std::string ownJournal = ResolveFileName(env, Table.JournalPath);
  bool listed = false;
  for (const std::string& name : names) {
    const std::string data = ResolveFileName(env, AddTrailingBackslash(Folder) + name);
    tables.emplace_back(data, ResolveFileName(env, ForceFileExtension(data, ".JNL")));
    listed = listed || SameText(tables.back().second, ownJournal);
  }
  // Renamed since: the table goes back alone, the others when they are reached.
  if (!listed) return own.Recover(Table.Files);

  std::vector<std::string> otherJournals;
  std::vector<std::unique_ptr<TLockedTable>> others;
  for (const auto& [data, journal] : tables) {
    // A table without a journal was put back already, or never touched.
    if (SameText(journal, ownJournal) || !TTableJournal::ExistsAt(env, journal)) continue;
    auto locked = std::make_unique<TLockedTable>(Registry, data);
    if (!locked->Exists()) continue;
    others.push_back(std::move(locked));
    others.back()->Lock(Attempts);
    otherJournals.push_back(journal);
  }
  for (std::size_t i = 0; i < others.size(); ++i) {
    TTableJournal(env, otherJournals[i]).Recover(others[i]->Files());
  }
  const TJournalRecovery result = own.Recover(Table.Files);
  if (RemoveJournalFile(env, path) != 0) raiseWriteError();
  return result;
}

}  // namespace norvik
