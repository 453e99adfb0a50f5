#pragma once

// The rollback journal that makes a commit reach a table's three files all or
// none. Before a commit touches the files, the bytes it will overwrite (the
// before-images) and the three original lengths are written to NAME.JNL
// beside the table and flushed. The commit is then applied and flushed, and
// the journal emptied: its header and its commit mark are overwritten with
// zeros and flushed. The file itself stays for the next commit, which writes
// over it: creating and deleting a file each commit costs folder flushes and
// block allocations that overwriting does not. A journal's end comes from its
// header and image lengths, not from the file's length (an earlier, longer
// journal may lie behind it). A journal with a sound header found later means
// a commit was cut short: replaying it puts the before-images back and
// restores the lengths. A journal without its final commit mark, or with a
// bad checksum, was never complete, so the files were never touched and it is
// simply deleted; one without a sound header is no journal at all.
//
// A commit over several tables (directory_journal.h) writes one such journal
// per table, each marked with the number of that commit, and applies them in
// steps (Write, Apply, Undo) under its own directory journal.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "engine/storage/file_layer.h"
#include "engine/storage/little_endian.h"
#include "engine/storage/os_env.h"

namespace norvik {

// The table's files in journal order: data, index, BLOB.
inline constexpr int kJournalFileCount = 3;

// One file's part in a commit: its handler (nullptr when the file takes no
// part) and what the commit holds for it.
struct TJournalFile {
  TFileHandler* File = nullptr;
  const TFileCapture* Capture = nullptr;
};
using TJournalFiles = std::array<TJournalFile, kJournalFileCount>;

// A table's files with the operations a commit holds for them (the captures
// own them until the commit is applied or dropped).
struct TCommitCaptures {
  std::array<TFileHandler*, kJournalFileCount> Files{};
  std::array<std::unique_ptr<TFileCapture>, kJournalFileCount> Captures;
  TJournalFiles Parts() const;
};

// CRC-32 (polynomial 0xEDB88320) of the bytes, as the journals use it.
std::uint32_t JournalChecksum(const std::uint8_t* Data, std::size_t Length);
// The checksum of some bytes followed by Data, from Checksum, that of the
// bytes before.
std::uint32_t JournalChecksumExtend(std::uint32_t Checksum, const std::uint8_t* Data,
                                    std::size_t Length);
// The checksum of two runs of bytes one after the other, from the checksum of
// each and the length of the second: a journal's whole checksum is kept while
// its parts are written, without reading them again.
std::uint32_t JournalChecksumJoin(std::uint32_t First, std::uint32_t Second,
                                  std::size_t SecondLength);

// A byte buffer that grows without zero-filling what it grows by: room for
// bytes that are read into it at once.
template <typename T>
struct TUninitialisedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = TUninitialisedAllocator<U>;
  };
  using std::allocator<T>::allocator;
  template <typename U>
  void construct(U* Place) noexcept {
    ::new (static_cast<void*>(Place)) U;
  }
  template <typename U, typename... TArgs>
  void construct(U* Place, TArgs&&... Args) {
    ::new (static_cast<void*>(Place)) U(std::forward<TArgs>(Args)...);
  }
};
using TJournalBytes = std::vector<std::uint8_t, TUninitialisedAllocator<std::uint8_t>>;

// Appends Value little-endian.
template <typename T, typename TBytes>
void AppendJournalInt(TBytes& Out, T Value) {
  std::uint8_t bytes[sizeof(T)];
  PutLittleEndian(bytes, Value);
  for (const std::uint8_t byte : bytes) Out.push_back(byte);
}

// Every journal ends with the commit mark, written last: "NVKCOMIT", the
// journal's entry count again, and the checksum of every byte before it.
inline constexpr std::size_t kCommitMarkSize = 16;
void AppendCommitMark(std::vector<std::uint8_t>& Out, std::uint32_t Count);
// The mark at Mark (kCommitMarkSize bytes), for bytes whose checksum is Whole.
void PutCommitMark(std::uint8_t* Mark, std::uint32_t Count, std::uint32_t Whole);
// Whether Bytes end with a sound mark giving Count.
bool CommitMarkSound(const std::vector<std::uint8_t>& Bytes, std::uint32_t Count);
// Whether a sound mark giving Count lies at Data + Body, vouching for the
// Body bytes before it.
bool CommitMarkSoundAt(const std::uint8_t* Data, std::size_t Body, std::uint32_t Count);

// The files (folders or journals) whose last look found nothing to do, each
// with its stamp at that look: while a file's stamp stays the same nothing
// was written to it (or, for a folder, created in it) since, and the next look
// can be skipped. A stamp is only kept when the file had last changed a while
// before the look: file systems that keep coarse times would give a change
// right after the look the same time, while one a while later moves it.
class TSettledFiles {
 public:
  static constexpr std::int64_t kSettledNs = std::int64_t{2} * 1000 * 1000 * 1000;
  bool Settled(const std::string& Path, const OsFolderStamp& Stamp);
  void Remember(const std::string& Path, const OsFolderStamp& Stamp);
  void Forget(const std::string& Path);

 private:
  std::mutex lock_;
  std::map<std::string, OsFolderStamp> files_;
};

// Whether writing or deleting a journal file also flushes its folder (so the
// file's name is there, or gone, after a crash), or leaves that to the caller:
// a commit over several tables writes all its journals and then flushes their
// folder once, before any table file is touched.
enum class TFolderFlush { WithFile, ByCaller };

// A journal file's whole content: created exclusively (never through a
// symbolic link) and flushed with its folder, deleted again when that fails;
// read; deleted with its folder flushed (one not there counts as deleted).
// 0 or an errno value.
int WriteJournalFile(OsEnv& Env, const std::string& Path, const std::vector<std::uint8_t>& Bytes,
                     TFolderFlush Folder = TFolderFlush::WithFile);
int WriteJournalFile(OsEnv& Env, const std::string& Path, const std::uint8_t* Bytes,
                     std::size_t Length, TFolderFlush Folder);
// The steps of WriteJournalFile for a caller that keeps the file open:
// created as above (Descriptor -1 on failure); the bytes written and flushed
// (with the folder unless the caller flushes it).
int CreateJournalFile(OsEnv& Env, const std::string& Path, int& Descriptor);
int PutJournalBytes(OsEnv& Env, int Descriptor, const std::string& Path,
                    const std::vector<std::uint8_t>& Bytes,
                    TFolderFlush Folder = TFolderFlush::WithFile);
int PutJournalBytes(OsEnv& Env, int Descriptor, const std::string& Path,
                    const std::uint8_t* Bytes, std::size_t Length, TFolderFlush Folder);
int ReadJournalFile(OsEnv& Env, const std::string& Path, std::vector<std::uint8_t>& Bytes);
int RemoveJournalFile(OsEnv& Env, const std::string& Path,
                      TFolderFlush Folder = TFolderFlush::WithFile);

// A run of bytes First .. Last - 1 that a commit changes.
struct TJournalRun {
  std::size_t First = 0;
  std::size_t Last = 0;
};

// What a journal found on disk came to.
enum class TJournalRecovery { None, Replayed, Discarded };

class TTableJournal {
 public:
  // The journal beside the table file DataFilePath (its extension becomes .JNL).
  TTableJournal(OsEnv& Env, const std::string& DataFilePath);

  const std::string& Path() const { return path_; }
  // Whether a journal of a commit is there (a file with a sound header): an
  // emptied journal file, or one shorter than a header, is none.
  bool Exists() const;
  // The same for a journal path made before (Path()), without making it again.
  static bool ExistsAt(OsEnv& Env, const std::string& JournalPath);
  // Deletes the journal file (and flushes its folder unless the caller does):
  // 0 or an errno value; a journal that is not there counts as deleted.
  int Remove(TFolderFlush Folder = TFolderFlush::WithFile);
  // Empties the journal Write wrote (its header and commit mark overwritten
  // with zeros), flushed unless the caller lets a crash bring it back: a
  // commit's end. 0 or an errno value.
  int Empty(TFolderFlush Flush = TFolderFlush::WithFile);
  // Records that the journal file's folder entry was made durable by the
  // caller's flush of its folder (after a Write with TFolderFlush::ByCaller).
  void NoteEntryFlushed();

  // Applies the held operations of Files all or none: journal written and
  // flushed, files written and flushed, journal deleted. Raises 9218 (write
  // error) for the first file when anything fails; the files are then as they
  // were, or the journal stays for the next opener to replay.
  void Commit(const TJournalFiles& Files);

  // A commit in steps. Write puts the before-images of Files' held operations
  // into the journal, marked with CommitNumber (0: a commit of this table
  // alone), and flushes it (its folder too unless the caller flushes that);
  // false when Files hold nothing, and then nothing is written. Apply writes
  // and flushes the files; Undo puts the before-images back. Each raises 9218
  // when it fails.
  bool Write(const TJournalFiles& Files, std::uint32_t CommitNumber,
             TFolderFlush Folder = TFolderFlush::WithFile);
  void Apply();
  void Undo();
  // Apply for the journals of several tables, their files flushed together.
  static void ApplyTogether(const std::vector<TTableJournal*>& Journals);

  // The commit number in the header of the journal on disk: 0 for a table's
  // own commit, also when there is no journal or its header is not sound.
  std::uint32_t CommitNumber();

  // Replays or discards a journal left behind. Files are the table's open
  // handlers (nullptr for one not open); the caller holds the write lock or
  // the table exclusively. Raises 9218 when a replay cannot be finished (the
  // journal then stays).
  TJournalRecovery Recover(const std::array<TFileHandler*, kJournalFileCount>& Files);

  // For a reader that may not write the files: when the journal would be
  // replayed (it is complete, and its commit over several tables, if any, had
  // not reached its commit point in Folder), Files show the state before the
  // commit through the before-images from now on, and the answer is true.
  // Raises 9217 when the journal cannot be read.
  bool ShowBeforeImages(const std::array<TFileHandler*, kJournalFileCount>& Files,
                        const std::string& Folder);

 private:
  struct TImage {
    int File = 0;
    std::int64_t Offset = 0;
    std::vector<std::uint8_t> Bytes;
  };
  struct TContent {
    std::array<std::int64_t, kJournalFileCount> Lengths{};
    std::uint32_t CommitNumber = 0;
    std::vector<TImage> Images;
  };

  // The header of a journal of ImageCount images, and an image's header with
  // room for its Length bytes after it (answers where they go).
  static void AppendHeader(TJournalBytes& Out, const TContent& Content, std::uint32_t ImageCount);
  static std::size_t AppendImageRoom(TJournalBytes& Out, int File, std::int64_t Offset,
                                     std::size_t Length);
  // False when the bytes are not a complete, sound journal.
  static bool Decode(const std::uint8_t* Bytes, std::size_t Size, TContent& Content);
  // Writes the journal over the file left by an earlier commit, or creates
  // it; the folder is flushed (unless the caller does) when the file's entry
  // is not known to be durable. 0, EEXIST when the file holds a journal with
  // a sound header, or an errno value.
  int WriteFile(const TJournalBytes& Bytes, TFolderFlush Folder);
  int ReadFile(std::vector<std::uint8_t>& Bytes);
  // Puts the before-images back, restores the lengths and flushes.
  static void Restore(const TContent& Content,
                      const std::array<TFileHandler*, kJournalFileCount>& Files);

  OsEnv& env_;
  std::string path_;
  // What Write put into the journal, for Apply and Undo: the journal's bytes.
  TJournalFiles files_{};
  std::array<TFileHandler*, kJournalFileCount> handlers_{};
  TJournalBytes journal_;
  // The identity of the journal file Write wrote (Inode 0 when none).
  OsFolderStamp written_;
  // Before-images of neighbouring ranges read in one go, and the runs of
  // them that the commit changes (offsets into the span).
  TJournalBytes span_;
  std::vector<TJournalRun> runs_;
};

}  // namespace norvik
