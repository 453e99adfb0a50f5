#include "engine/storage/table_journal.h"

#include <algorithm>
#include <cerrno>
#include <set>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "engine/storage/directory_journal.h"
#include "engine/storage/engine_error_codes.h"
#include "engine/storage/engine_errors.h"
#include "engine/storage/little_endian.h"
#include "engine/storage/text_utils.h"

namespace norvik {

namespace {

// CRC-32 (reflected, polynomial 0xEDB88320) without its final inversion:
// Crc is the running remainder, ~0 at the start.
constexpr std::uint32_t kCrcPolynomial = 0xEDB88320u;

// Eight bytes a step: table k holds the remainder of a byte followed by k
// zero bytes.
std::uint32_t CrcBytes(std::uint32_t Crc, const std::uint8_t* Data, std::size_t Length) {
  static const auto tables = [] {
    std::array<std::array<std::uint32_t, 256>, 8> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? kCrcPolynomial ^ (c >> 1) : c >> 1;
      t[0][n] = c;
    }
    for (std::size_t k = 1; k < 8; ++k) {
      for (std::size_t n = 0; n < 256; ++n) {
        t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
      }
    }
    return t;
  }();
  std::size_t i = 0;
  for (; i + 8 <= Length; i += 8) {
    const std::uint32_t low = GetLittleEndian<std::uint32_t>(Data + i) ^ Crc;
    const std::uint32_t high = GetLittleEndian<std::uint32_t>(Data + i + 4);
    Crc = tables[7][low & 0xFF] ^ tables[6][(low >> 8) & 0xFF] ^ tables[5][(low >> 16) & 0xFF] ^
          tables[4][low >> 24] ^ tables[3][high & 0xFF] ^ tables[2][(high >> 8) & 0xFF] ^
          tables[1][(high >> 16) & 0xFF] ^ tables[0][high >> 24];
  }
  for (; i < Length; ++i) Crc = tables[0][(Crc ^ Data[i]) & 0xFF] ^ (Crc >> 8);
  return Crc;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Where the processor multiplies without carries, 64 bytes a step are folded
// into four 128-bit remainders, then reduced to 32 bits (Barrett); the same
// remainder as CrcBytes, several times faster on before-images of pages.
// Length is a multiple of 16, at least 64.
__attribute__((target("pclmul,sse4.1"))) __m128i CrcFoldStep(__m128i Value, __m128i Constants,
                                                             __m128i Next) {
  const __m128i low = _mm_clmulepi64_si128(Value, Constants, 0x00);
  const __m128i high = _mm_clmulepi64_si128(Value, Constants, 0x11);
  return _mm_xor_si128(_mm_xor_si128(high, low), Next);
}

__attribute__((target("pclmul,sse4.1"))) std::uint32_t CrcFolded(std::uint32_t Crc,
                                                                 const std::uint8_t* Data,
                                                                 std::size_t Length) {
  const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
  const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
  const __m128i k5 = _mm_set_epi64x(0, 0x0163cd6124);
  const __m128i polynomial = _mm_set_epi64x(0x01f7011641, 0x01db710641);
  const auto load = [](const std::uint8_t* At) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(At));
  };
  const auto fold = [](__m128i Value, __m128i Constants, __m128i Next) {
    return CrcFoldStep(Value, Constants, Next);
  };
  __m128i x1 = _mm_xor_si128(load(Data), _mm_cvtsi32_si128(static_cast<int>(Crc)));
  __m128i x2 = load(Data + 16);
  __m128i x3 = load(Data + 32);
  __m128i x4 = load(Data + 48);
  Data += 64;
  Length -= 64;
  for (; Length >= 64; Data += 64, Length -= 64) {
    x1 = fold(x1, k1k2, load(Data));
    x2 = fold(x2, k1k2, load(Data + 16));
    x3 = fold(x3, k1k2, load(Data + 32));
    x4 = fold(x4, k1k2, load(Data + 48));
  }
  x1 = fold(x1, k3k4, x2);
  x1 = fold(x1, k3k4, x3);
  x1 = fold(x1, k3k4, x4);
  for (; Length >= 16; Data += 16, Length -= 16) x1 = fold(x1, k3k4, load(Data));
  // 128 bits to 64, then to 32 by Barrett reduction.
  const __m128i mask32 = _mm_setr_epi32(~0, 0, ~0, 0);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, k3k4, 0x10));
  x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, mask32), k5, 0x00),
                     _mm_srli_si128(x1, 4));
  __m128i x2r = _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), polynomial, 0x10);
  x2r = _mm_clmulepi64_si128(_mm_and_si128(x2r, mask32), polynomial, 0x00);
  return static_cast<std::uint32_t>(_mm_extract_epi32(_mm_xor_si128(x1, x2r), 1));
}

bool CrcFolds() {
  static const bool folds = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  }();
  return folds;
}
#endif

std::uint32_t CrcUpdate(std::uint32_t Crc, const std::uint8_t* Data, std::size_t Length) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  if (Length >= 64 && CrcFolds()) {
    const std::size_t folded = Length & ~std::size_t{15};
    Crc = CrcFolded(Crc, Data, folded);
    Data += folded;
    Length -= folded;
  }
#endif
  return CrcBytes(Crc, Data, Length);
}

// A times B modulo the polynomial, both as reflected polynomials.
std::uint32_t CrcMultiply(std::uint32_t A, std::uint32_t B) {
  std::uint32_t product = 0;
  for (std::uint32_t bit = 1u << 31; bit != 0; bit >>= 1) {
    if (A & bit) product ^= B;
    B = (B & 1) ? (B >> 1) ^ kCrcPolynomial : B >> 1;
  }
  return product;
}

// x to the power 8 * Bytes modulo the polynomial: what Bytes zero bytes do
// to a remainder.
std::uint32_t CrcShift(std::size_t Bytes) {
  // powers[k] is x^(2^k).
  static const auto powers = [] {
    std::array<std::uint32_t, 64> p{};
    p[0] = 1u << 30;
    for (std::size_t k = 1; k < p.size(); ++k) p[k] = CrcMultiply(p[k - 1], p[k - 1]);
    return p;
  }();
  // Images of whole pages come in a few lengths: the last shifts are kept.
  struct TKnownShift {
    std::size_t Bytes = 0;
    std::uint32_t Shift = 1u << 31;
  };
  thread_local std::array<TKnownShift, 64> known{};
  TKnownShift& slot = known[Bytes % known.size()];
  if (slot.Bytes == Bytes) return slot.Shift;
  std::uint32_t result = 1u << 31;
  std::size_t k = 3;
  for (std::uint64_t n = Bytes; n != 0; n >>= 1, ++k) {
    if (n & 1) result = CrcMultiply(powers[k], result);
  }
  slot = {Bytes, result};
  return result;
}

}  // namespace

std::uint32_t JournalChecksum(const std::uint8_t* Data, std::size_t Length) {
  return ~CrcUpdate(0xFFFFFFFFu, Data, Length);
}

std::uint32_t JournalChecksumExtend(std::uint32_t Checksum, const std::uint8_t* Data,
                                    std::size_t Length) {
  return ~CrcUpdate(~Checksum, Data, Length);
}

std::uint32_t JournalChecksumJoin(std::uint32_t First, std::uint32_t Second,
                                  std::size_t SecondLength) {
  return CrcMultiply(CrcShift(SecondLength), First) ^ Second;
}

namespace {
constexpr char kCommitMark[8] = {'N', 'V', 'K', 'C', 'O', 'M', 'I', 'T'};
}  // namespace

void AppendCommitMark(std::vector<std::uint8_t>& Out, std::uint32_t Count) {
  const std::uint32_t whole = JournalChecksum(Out.data(), Out.size());
  const std::size_t at = Out.size();
  Out.resize(at + kCommitMarkSize);
  PutCommitMark(Out.data() + at, Count, whole);
}

void PutCommitMark(std::uint8_t* Mark, std::uint32_t Count, std::uint32_t Whole) {
  std::memcpy(Mark, kCommitMark, sizeof kCommitMark);
  PutLittleEndian(Mark + 8, Count);
  PutLittleEndian(Mark + 12, Whole);
}

bool CommitMarkSound(const std::vector<std::uint8_t>& Bytes, std::uint32_t Count) {
  if (Bytes.size() < kCommitMarkSize) return false;
  return CommitMarkSoundAt(Bytes.data(), Bytes.size() - kCommitMarkSize, Count);
}

bool CommitMarkSoundAt(const std::uint8_t* Data, std::size_t Body, std::uint32_t Count) {
  const std::uint8_t* mark = Data + Body;
  return std::memcmp(mark, kCommitMark, sizeof kCommitMark) == 0 &&
         GetLittleEndian<std::uint32_t>(mark + 8) == Count &&
         GetLittleEndian<std::uint32_t>(mark + 12) == JournalChecksum(Data, Body);
}

bool TSettledFiles::Settled(const std::string& Path, const OsFolderStamp& Stamp) {
  std::lock_guard guard(lock_);
  const auto found = files_.find(Path);
  return found != files_.end() && found->second == Stamp;
}

void TSettledFiles::Remember(const std::string& Path, const OsFolderStamp& Stamp) {
  const bool settled = Stamp.NowNs - Stamp.ModifiedNs >= kSettledNs;
  std::lock_guard guard(lock_);
  if (settled) {
    files_[Path] = Stamp;
  } else {
    files_.erase(Path);
  }
}

void TSettledFiles::Forget(const std::string& Path) {
  std::lock_guard guard(lock_);
  files_.erase(Path);
}

namespace {

// Layout (docs/file-formats.md): a 48-byte header, the before-images, then
// the 16-byte commit mark.
constexpr char kJournalMagic[8] = {'N', 'V', 'K', 'J', 'R', 'N', 'L', '1'};
constexpr std::uint32_t kJournalVersion = 1;
constexpr std::size_t kHeaderSize = 48;
constexpr std::size_t kImageHeaderSize = 16;
constexpr std::size_t kChecksumSize = 4;
// Table files never grow past 2 GB; a length or offset beyond this is damage.
constexpr std::int64_t kLengthLimit = std::int64_t{1} << 40;
// Before-images of one file this close together are read in one call (the
// bytes between them read and passed over), up to this much at a time.
constexpr std::int64_t kReadTogetherGap = 4096;
constexpr std::int64_t kReadTogetherLimit = std::int64_t{1} << 20;
// A journal up to this size stays as a file for the next commit to write
// over; a larger one (a bulk change's) is deleted rather than zeroed.
constexpr std::size_t kEmptiedJournalLimit = std::size_t{256} * 1024;

void Append(TJournalBytes& Out, const void* Data, std::size_t Length) {
  const auto* bytes = static_cast<const std::uint8_t*>(Data);
  if (Length > 0) Out.insert(Out.end(), bytes, bytes + Length);
}

// Appends the checksum of Out's bytes from From on, and answers it.
std::uint32_t AppendChecksum(TJournalBytes& Out, std::size_t From) {
  const std::uint32_t checksum = JournalChecksum(Out.data() + From, Out.size() - From);
  AppendJournalInt(Out, checksum);
  return checksum;
}

// Whether a journal's first bytes are a sound header: an emptied journal's
// are zeros.
bool HeaderSound(const std::uint8_t* Header) {
  return std::memcmp(Header, kJournalMagic, sizeof kJournalMagic) == 0 &&
         GetLittleEndian<std::uint32_t>(Header + 44) == JournalChecksum(Header, 44);
}

// The journals that hold no commit as last seen (by path, with their stamps).
TSettledFiles& EmptyJournals() {
  static TSettledFiles journals;
  return journals;
}

// The journal files (path and file identity) whose folder entries this
// process made durable: a commit writing over one needs no folder flush.
class TFlushedEntries {
 public:
  bool Contains(const std::string& Path, std::uint64_t Inode) {
    std::lock_guard guard(lock_);
    return entries_.count({Path, Inode}) != 0;
  }
  void Add(const std::string& Path, std::uint64_t Inode) {
    std::lock_guard guard(lock_);
    entries_.insert({Path, Inode});
  }

 private:
  std::mutex lock_;
  std::set<std::pair<std::string, std::uint64_t>> entries_;
};

TFlushedEntries& FlushedEntries() {
  static TFlushedEntries entries;
  return entries;
}

// The identity of the file at Path now (0 when it cannot be had).
std::uint64_t InodeOf(OsEnv& Env, const std::string& Path) {
  OsFolderStamp stamp;
  return Env.StampFolder(Path, stamp) == 0 ? stamp.Inode : 0;
}

// The first position from From on (before To) where Before and After differ,
// To when none: long equal stretches are passed over a block at a time.
std::size_t FirstDifference(const std::uint8_t* Before, const std::uint8_t* After, std::size_t From,
                            std::size_t To) {
  constexpr std::size_t kBlock = 256;
  while (From + kBlock <= To && std::memcmp(Before + From, After + From, kBlock) == 0) {
    From += kBlock;
  }
  for (; From + 8 <= To; From += 8) {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    std::memcpy(&a, Before + From, 8);
    std::memcpy(&b, After + From, 8);
    if (a != b) break;
  }
  for (; From < To; ++From) {
    if (Before[From] != After[From]) return From;
  }
  return To;
}

// Runs of changed bytes closer than an image's own header and checksum are
// written as one image.
constexpr std::size_t kJoinedGap = kImageHeaderSize + kChecksumSize;

// Where a run of changed bytes that goes on at From ends (one past its last
// changed byte): before kJoinedGap equal bytes, or at To.
std::size_t EndOfChange(const std::uint8_t* Before, const std::uint8_t* After, std::size_t From,
                        std::size_t To) {
  std::size_t end = From;
  std::size_t at = From;
  while (at < To) {
    if (at + 8 <= To) {
      std::uint64_t a = 0;
      std::uint64_t b = 0;
      std::memcpy(&a, Before + at, 8);
      std::memcpy(&b, After + at, 8);
      if (const std::uint64_t differ = a ^ b) {
        // The last changed byte of the eight (little-endian order).
        end = at + static_cast<std::size_t>(63 - __builtin_clzll(differ)) / 8 + 1;
      }
      at += 8;
    } else {
      if (Before[at] != After[at]) end = at + 1;
      ++at;
    }
    if (at - end >= kJoinedGap) break;
  }
  return end;
}

// Adds to Runs (ordered, each beyond the last) the runs in which the Length
// bytes of Before and After differ, as positions from Base on; runs closer
// than kJoinedGap are one.
void AddChangedRuns(const std::uint8_t* Before, const std::uint8_t* After, std::size_t Length,
                    std::size_t Base, std::vector<TJournalRun>& Runs) {
  std::size_t at = FirstDifference(Before, After, 0, Length);
  while (at < Length) {
    const std::size_t end = EndOfChange(Before, After, at + 1, Length);
    TJournalRun run{Base + at, Base + end};
    if (!Runs.empty() && run.First - Runs.back().Last < kJoinedGap) {
      Runs.back().Last = run.Last;
    } else {
      Runs.push_back(run);
    }
    at = FirstDifference(Before, After, end, Length);
  }
}

// The count and joined checksum of the images appended after a journal's
// header, each with its own checksum. The checksums of images from this size
// on are joined; below it taking the bytes again costs less.
constexpr std::size_t kJoinedImageSize = 512;
struct TImagesChecksum {
  std::uint32_t Count = 0;
  std::uint32_t Checksum = 0;
  // Adds the image whose header starts at Start of Journal (its bytes follow).
  void Add(TJournalBytes& Journal, std::size_t Start) {
    const std::uint32_t own = JournalChecksum(Journal.data() + Start, Journal.size() - Start);
    const std::size_t end = Journal.size();
    Journal.resize(end + kChecksumSize);
    PutLittleEndian(Journal.data() + end, own);
    const std::size_t part = Journal.size() - Start;
    if (part <= kJoinedImageSize) {
      // A small image is taken again while it is at hand: cheaper than a join.
      Checksum = JournalChecksumExtend(Checksum, Journal.data() + Start, part);
    } else {
      const std::uint32_t partChecksum = JournalChecksumExtend(
          own, Journal.data() + Journal.size() - kChecksumSize, kChecksumSize);
      Checksum = JournalChecksumJoin(Checksum, partChecksum, part);
    }
    ++Count;
  }
};

// Raises the write error of the first file taking part.
[[noreturn]] void RaiseWriteError(const std::array<TFileHandler*, kJournalFileCount>& Files) {
  for (TFileHandler* file : Files) {
    if (file) RaiseEngineError(kWriteError, file->FileName);
  }
  RaiseEngineError(kWriteError, std::string());
}

}  // namespace

TTableJournal::TTableJournal(OsEnv& Env, const std::string& DataFilePath)
    : env_(Env), path_(ForceFileExtension(DataFilePath, ".JNL")) {}

bool TTableJournal::Exists() const {
  return ExistsAt(env_, path_);
}

namespace {

// Descriptors kept open by path, each with the identity (device and inode)
// of the file it was opened on; on the real file system only: a test's
// environment may go while these outlive it. An open descriptor keeps its
// file's identity from being reused, so while the path's identity is the
// descriptor's, the descriptor reaches the file the path names; a journal
// deleted or replaced since shows a different identity and is opened again.
class TKeptDescriptors {
 public:
  // Closes the descriptor kept for Path (its file is being deleted, or has gone).
  void Forget(OsEnv& Env, const std::string& Path) {
    if (&Env != &OsEnv::Default()) return;
    std::lock_guard guard(lock_);
    const auto found = kept_.find(Path);
    if (found == kept_.end()) return;
    Env.Close(found->second.Descriptor);
    kept_.erase(found);
  }

 protected:
  // More journals than tables a process keeps open at once are rare.
  static constexpr std::size_t kKeptLimit = 256;
  struct TKept {
    int Descriptor = -1;
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    bool Names(const OsFolderStamp& Stamp) const {
      return Device == Stamp.Device && Inode == Stamp.Inode;
    }
  };
  std::mutex lock_;
  std::map<std::string, TKept> kept_;
};

// The journals readers look at, each kept open between looks, so that a
// look costs a stat and a read instead of an open, a read and a close.
class TWatchedJournals : public TKeptDescriptors {
 public:
  // The header of the journal at Path, whose stat gave Stamp, read into
  // Header: the byte count read, or a negated errno value.
  ssize_t ReadHeader(OsEnv& Env, const std::string& Path, const OsFolderStamp& Stamp,
                     std::uint8_t* Header) {
    if (&Env != &OsEnv::Default() || Stamp.Inode == 0) return ReadOnce(Env, Path, Header);
    std::lock_guard guard(lock_);
    auto found = kept_.find(Path);
    if (found != kept_.end() && !found->second.Names(Stamp)) {
      Env.Close(found->second.Descriptor);
      kept_.erase(found);
      found = kept_.end();
    }
    if (found == kept_.end()) {
      int descriptor = -1;
      if (int error = Env.Open(Path, OsOpenFlags{.NoFollow = true}, descriptor)) return -error;
      // Past the limit the first by path is closed: a reader uses its
      // descriptor only under this lock.
      if (kept_.size() >= kKeptLimit) {
        Env.Close(kept_.begin()->second.Descriptor);
        kept_.erase(kept_.begin());
      }
      found = kept_.emplace(Path, TKept{descriptor, Stamp.Device, Stamp.Inode}).first;
    }
    const ssize_t got = Env.Read(found->second.Descriptor, Header, kHeaderSize, 0);
    if (got < 0) {
      Env.Close(found->second.Descriptor);
      kept_.erase(found);
    }
    return got;
  }

  static ssize_t ReadOnce(OsEnv& Env, const std::string& Path, std::uint8_t* Header) {
    int descriptor = -1;
    if (int error = Env.Open(Path, OsOpenFlags{.NoFollow = true}, descriptor)) return -error;
    const ssize_t got = Env.Read(descriptor, Header, kHeaderSize, 0);
    Env.Close(descriptor);
    return got;
  }
};

TWatchedJournals& WatchedJournals() {
  static TWatchedJournals journals;
  return journals;
}

// The journals this process writes, each kept open for writing from one
// commit to the next, so that a commit writes and empties its journal
// without opening and closing it each time. The commit's stat of the path,
// which it takes anyway, gives the identity to compare.
class TWrittenJournals : public TKeptDescriptors {
 public:
  // A descriptor for writing the file at Path whose identity Stamp gives:
  // the one kept, else one opened now (and kept when it can be). Kept says
  // whether it stays open; the caller closes it otherwise. 0 or an errno.
  int Open(OsEnv& Env, const std::string& Path, const OsFolderStamp& Stamp, int& Descriptor,
           bool& Kept) {
    Kept = false;
    if (&Env == &OsEnv::Default() && Stamp.Inode != 0) {
      std::lock_guard guard(lock_);
      const auto found = kept_.find(Path);
      if (found != kept_.end()) {
        if (found->second.Names(Stamp)) {
          Descriptor = found->second.Descriptor;
          Kept = true;
          return 0;
        }
        Env.Close(found->second.Descriptor);
        kept_.erase(found);
      }
    }
    if (int error = Env.Open(Path, OsOpenFlags{.Write = true, .NoFollow = true}, Descriptor)) {
      return error;
    }
    Kept = Keep(Env, Path, Descriptor, Stamp);
    return 0;
  }
  // Keeps Descriptor, open on the file at Path with Stamp's identity, for
  // the next commits; false when it is not kept (the caller closes it).
  bool Keep(OsEnv& Env, const std::string& Path, int Descriptor, const OsFolderStamp& Stamp) {
    if (&Env != &OsEnv::Default() || Stamp.Inode == 0) return false;
    std::lock_guard guard(lock_);
    const auto found = kept_.find(Path);
    if (found != kept_.end()) {
      Env.Close(found->second.Descriptor);
      kept_.erase(found);
    }
    // Past the limit nothing more is kept: a kept descriptor is closed only
    // for its own path, whose table's write lock its user holds, never
    // under another thread's commit.
    if (kept_.size() >= kKeptLimit) return false;
    kept_.emplace(Path, TKept{Descriptor, Stamp.Device, Stamp.Inode});
    return true;
  }
};

TWrittenJournals& WrittenJournals() {
  static TWrittenJournals journals;
  return journals;
}

// A journal's descriptor for one step: closed at the end unless kept.
class TJournalDescriptor {
 public:
  explicit TJournalDescriptor(OsEnv& Env) : env_(Env) {}
  ~TJournalDescriptor() {
    if (descriptor_ >= 0 && !kept_) env_.Close(descriptor_);
  }
  TJournalDescriptor(const TJournalDescriptor&) = delete;
  TJournalDescriptor& operator=(const TJournalDescriptor&) = delete;
  int Open(const std::string& Path, const OsFolderStamp& Stamp) {
    return WrittenJournals().Open(env_, Path, Stamp, descriptor_, kept_);
  }
  int Get() const { return descriptor_; }

 private:
  OsEnv& env_;
  int descriptor_ = -1;
  bool kept_ = false;
};

}  // namespace

bool TTableJournal::ExistsAt(OsEnv& Env, const std::string& JournalPath) {
  // Every read lock looks: a journal file that held no commit at the last
  // look and has not changed since is passed with one stat.
  OsFolderStamp stamp;
  if (Env.StampFolder(JournalPath, stamp) != 0) {
    WatchedJournals().Forget(Env, JournalPath);
    return false;
  }
  if (EmptyJournals().Settled(JournalPath, stamp)) return false;
  std::uint8_t header[kHeaderSize];
  const ssize_t got = WatchedJournals().ReadHeader(Env, JournalPath, stamp, header);
  if (got == -ENOENT) return false;
  // One that cannot be read is left to the recovery, which reports it.
  if (got < 0) return true;
  // A journal is flushed whole before any file is touched, header first: one
  // without a sound header never got that far.
  if (static_cast<std::size_t>(got) == sizeof header && HeaderSound(header)) {
    EmptyJournals().Forget(JournalPath);
    return true;
  }
  EmptyJournals().Remember(JournalPath, stamp);
  return false;
}

void TTableJournal::AppendHeader(TJournalBytes& Out, const TContent& Content,
                                 std::uint32_t ImageCount) {
  Append(Out, kJournalMagic, sizeof kJournalMagic);
  AppendJournalInt(Out, kJournalVersion);
  AppendJournalInt(Out, ImageCount);
  for (std::int64_t length : Content.Lengths) AppendJournalInt(Out, length);
  AppendJournalInt(Out, Content.CommitNumber);
  AppendChecksum(Out, 0);
}

std::size_t TTableJournal::AppendImageRoom(TJournalBytes& Out, int File, std::int64_t Offset,
                                           std::size_t Length) {
  // The image's header (file, three zero bytes, offset, length) and the room
  // after it in one step; the room is left as it is: the before-image is
  // copied into it whole.
  static_assert(kImageHeaderSize == 16);
  const std::size_t head = Out.size();
  Out.resize(head + kImageHeaderSize + Length);
  std::uint8_t* p = Out.data() + head;
  p[0] = static_cast<std::uint8_t>(File);
  p[1] = p[2] = p[3] = 0;
  PutLittleEndian(p + 4, Offset);
  PutLittleEndian(p + 12, static_cast<std::uint32_t>(Length));
  return head + kImageHeaderSize;
}

bool TTableJournal::Decode(const std::uint8_t* Bytes, std::size_t Size, TContent& Content) {
  const std::size_t size = Size;
  if (size < kHeaderSize + kCommitMarkSize) return false;
  const std::uint8_t* p = Bytes;
  if (std::memcmp(p, kJournalMagic, sizeof kJournalMagic) != 0) return false;
  if (GetLittleEndian<std::uint32_t>(p + 44) != JournalChecksum(p, 44)) return false;
  if (GetLittleEndian<std::uint32_t>(p + 8) != kJournalVersion) return false;
  const std::uint32_t count = GetLittleEndian<std::uint32_t>(p + 12);
  for (int i = 0; i < kJournalFileCount; ++i) {
    const auto length = GetLittleEndian<std::int64_t>(p + 16 + 8 * i);
    if (length < -1 || length > kLengthLimit) return false;
    Content.Lengths[static_cast<std::size_t>(i)] = length;
  }
  Content.CommitNumber = GetLittleEndian<std::uint32_t>(p + 40);
  // The journal ends where its images do, with the mark; the file may hold
  // an earlier, longer journal's bytes behind it.
  const std::size_t body = size - kCommitMarkSize;

  std::size_t at = kHeaderSize;
  Content.Images.clear();
  for (std::uint32_t n = 0; n < count; ++n) {
    if (body - at < kImageHeaderSize + kChecksumSize) return false;
    TImage image;
    image.File = p[at];
    image.Offset = GetLittleEndian<std::int64_t>(p + at + 4);
    const std::uint32_t length = GetLittleEndian<std::uint32_t>(p + at + 12);
    if (image.File >= kJournalFileCount || length == 0 ||
        length > body - at - kImageHeaderSize - kChecksumSize) {
      return false;
    }
    const std::int64_t fileLength = Content.Lengths[static_cast<std::size_t>(image.File)];
    // A before-image lies within the file's original length.
    if (image.Offset < 0 || fileLength < 0 || image.Offset > fileLength - std::int64_t{length}) {
      return false;
    }
    const std::size_t end = at + kImageHeaderSize + length;
    if (GetLittleEndian<std::uint32_t>(p + end) != JournalChecksum(p + at, end - at)) return false;
    image.Bytes.assign(p + at + kImageHeaderSize, p + end);
    Content.Images.push_back(std::move(image));
    at = end + kChecksumSize;
  }
  // The mark closes the journal and vouches for every byte before it.
  return at <= body && CommitMarkSoundAt(p, at, count);
}

int CreateJournalFile(OsEnv& Env, const std::string& Path, int& Descriptor) {
  // Created exclusively and never through a symbolic link: a journal that is
  // already there belongs to a commit that must be replayed first.
  const int error = Env.Open(
      Path, OsOpenFlags{.Write = true, .Create = true, .MustCreate = true, .NoFollow = true},
      Descriptor);
  if (error) Descriptor = -1;
  return error;
}

int PutJournalBytes(OsEnv& Env, int Descriptor, const std::string& Path,
                    const std::vector<std::uint8_t>& Bytes, TFolderFlush Folder) {
  return PutJournalBytes(Env, Descriptor, Path, Bytes.data(), Bytes.size(), Folder);
}

int PutJournalBytes(OsEnv& Env, int Descriptor, const std::string& Path,
                    const std::uint8_t* Bytes, std::size_t Length, TFolderFlush Folder) {
  const ssize_t put = Env.Write(Descriptor, Bytes, Length, 0);
  if (put < 0) return static_cast<int>(-put);
  if (static_cast<std::size_t>(put) != Length) return EIO;
  if (int error = Env.Flush(Descriptor)) return error;
  return Folder == TFolderFlush::WithFile ? Env.FlushDirectory(FolderOf(Path)) : 0;
}

int WriteJournalFile(OsEnv& Env, const std::string& Path, const std::vector<std::uint8_t>& Bytes,
                     TFolderFlush Folder) {
  return WriteJournalFile(Env, Path, Bytes.data(), Bytes.size(), Folder);
}

int WriteJournalFile(OsEnv& Env, const std::string& Path, const std::uint8_t* Bytes,
                     std::size_t Length, TFolderFlush Folder) {
  int descriptor = -1;
  if (int error = CreateJournalFile(Env, Path, descriptor)) return error;
  const int error = PutJournalBytes(Env, descriptor, Path, Bytes, Length, Folder);
  Env.Close(descriptor);
  if (error) Env.Delete(Path);
  return error;
}

int ReadJournalFile(OsEnv& Env, const std::string& Path, std::vector<std::uint8_t>& Bytes) {
  int descriptor = -1;
  if (int error = Env.Open(Path, OsOpenFlags{.NoFollow = true}, descriptor)) return error;
  std::int64_t size = 0;
  int error = Env.GetSize(descriptor, size);
  if (!error && (size < 0 || size > kLengthLimit)) error = EFBIG;
  if (!error) {
    Bytes.resize(static_cast<std::size_t>(size));
    const ssize_t got = Env.Read(descriptor, Bytes.data(), Bytes.size(), 0);
    if (got < 0) {
      error = static_cast<int>(-got);
    } else {
      Bytes.resize(static_cast<std::size_t>(got));
    }
  }
  Env.Close(descriptor);
  return error;
}

int RemoveJournalFile(OsEnv& Env, const std::string& Path, TFolderFlush Folder) {
  // A reader's or writer's descriptor would keep the deleted file's blocks.
  WatchedJournals().Forget(Env, Path);
  WrittenJournals().Forget(Env, Path);
  if (int error = Env.Delete(Path)) return error == ENOENT ? 0 : error;
  return Folder == TFolderFlush::WithFile ? Env.FlushDirectory(FolderOf(Path)) : 0;
}

int TTableJournal::WriteFile(const TJournalBytes& Bytes, TFolderFlush Folder) {
  written_ = OsFolderStamp{};
  OsFolderStamp stamp;
  const int looked = env_.StampFolder(path_, stamp);
  if (looked == ENOENT) {
    WrittenJournals().Forget(env_, path_);
    int descriptor = -1;
    if (int error = CreateJournalFile(env_, path_, descriptor)) return error;
    const int error = PutJournalBytes(env_, descriptor, path_, Bytes.data(), Bytes.size(), Folder);
    if (error != 0 || env_.StampFolder(path_, written_) != 0) {
      env_.Close(descriptor);
      env_.Delete(path_);
      written_ = OsFolderStamp{};
      return error != 0 ? error : EIO;
    }
    if (Folder == TFolderFlush::WithFile) FlushedEntries().Add(path_, written_.Inode);
    if (!WrittenJournals().Keep(env_, path_, descriptor, written_)) env_.Close(descriptor);
    return 0;
  }
  if (looked) return looked;
  TJournalDescriptor descriptor(env_);
  if (int error = descriptor.Open(path_, stamp)) return error;
  // A sound header is a commit that must be replayed first.
  std::uint8_t header[kHeaderSize];
  const ssize_t got = env_.Read(descriptor.Get(), header, sizeof header, 0);
  int error = got < 0 ? static_cast<int>(-got)
              : static_cast<std::size_t>(got) == sizeof header && HeaderSound(header) ? EEXIST
                                                                                      : 0;
  if (!error) {
    // The file's name must survive a crash before any table file is touched:
    // a file this process did not create and flush may not have been.
    const bool entryFlushed = FlushedEntries().Contains(path_, stamp.Inode);
    error = PutJournalBytes(env_, descriptor.Get(), path_, Bytes.data(), Bytes.size(),
                            entryFlushed ? TFolderFlush::ByCaller : Folder);
    if (!error && !entryFlushed && Folder == TFolderFlush::WithFile) {
      FlushedEntries().Add(path_, stamp.Inode);
    }
  }
  // What is left of a journal that failed is deleted, as a created one is.
  if (error && error != EEXIST) {
    WrittenJournals().Forget(env_, path_);
    env_.Delete(path_);
  }
  if (!error) written_ = stamp;
  return error;
}

void TTableJournal::NoteEntryFlushed() {
  if (const std::uint64_t inode = InodeOf(env_, path_)) FlushedEntries().Add(path_, inode);
}

int TTableJournal::Empty(TFolderFlush Flush) {
  // A large journal goes as a file; a small one is overwritten with zeros in
  // one write, which either happens or not: the header and the mark both go,
  // so a later journal torn while it is written over this one never finds
  // this one's mark sound behind a header that happens to read the same.
  if (journal_.size() < kHeaderSize + kCommitMarkSize || journal_.size() > kEmptiedJournalLimit) {
    return Remove(Flush);
  }
  // The file Write wrote, under the write lock since: no one else has
  // replaced it, so its descriptor kept from then serves without a look.
  TJournalDescriptor descriptor(env_);
  if (written_.Inode == 0) {
    OsFolderStamp stamp;
    if (int error = env_.StampFolder(path_, stamp)) return error;
    if (int error = descriptor.Open(path_, stamp)) return error;
  } else if (int error = descriptor.Open(path_, written_)) {
    return error;
  }
  // Zeros enough for any journal kept as a file, made once.
  static const std::vector<std::uint8_t> zeros(kEmptiedJournalLimit);
  const ssize_t put = env_.Write(descriptor.Get(), zeros.data(), journal_.size(), 0);
  int error = put < 0 ? static_cast<int>(-put) : static_cast<std::size_t>(put) != journal_.size() ? EIO : 0;
  if (!error && Flush == TFolderFlush::WithFile) error = env_.Flush(descriptor.Get());
  return error;
}

int TTableJournal::ReadFile(std::vector<std::uint8_t>& Bytes) {
  return ReadJournalFile(env_, path_, Bytes);
}

int TTableJournal::Remove(TFolderFlush Folder) {
  return RemoveJournalFile(env_, path_, Folder);
}

void TTableJournal::Restore(const TContent& Content,
                            const std::array<TFileHandler*, kJournalFileCount>& Files) {
  for (const TImage& image : Content.Images) {
    TFileHandler* file = Files[static_cast<std::size_t>(image.File)];
    if (!file) RaiseWriteError(Files);
    file->WriteAt(image.Offset, image.Bytes.data(), static_cast<std::int32_t>(image.Bytes.size()));
  }
  for (int i = 0; i < kJournalFileCount; ++i) {
    const std::int64_t length = Content.Lengths[static_cast<std::size_t>(i)];
    TFileHandler* file = Files[static_cast<std::size_t>(i)];
    if (length < 0) continue;
    if (!file) RaiseWriteError(Files);
    if (file->GetSize() != length) file->WriteAt(length, nullptr, 0);
    file->Flush();
  }
}

TJournalFiles TCommitCaptures::Parts() const {
  TJournalFiles parts;
  for (std::size_t i = 0; i < parts.size(); ++i) parts[i] = {Files[i], Captures[i].get()};
  return parts;
}

bool TTableJournal::Write(const TJournalFiles& Files, std::uint32_t CommitNumber,
                          TFolderFlush Folder) {
  files_ = Files;
  handlers_ = {};
  journal_.clear();
  TContent content;
  content.CommitNumber = CommitNumber;
  struct TPlace {
    int File;
    TFileCapture::TRange Range;
  };
  std::vector<TPlace> places;
  std::size_t total = kHeaderSize + kCommitMarkSize;
  bool anything = false;
  for (int i = 0; i < kJournalFileCount; ++i) {
    const TJournalFile& part = Files[static_cast<std::size_t>(i)];
    content.Lengths[static_cast<std::size_t>(i)] = -1;
    if (!part.File || !part.Capture || part.Capture->Empty()) continue;
    anything = true;
    handlers_[static_cast<std::size_t>(i)] = part.File;
    content.Lengths[static_cast<std::size_t>(i)] = part.Capture->OriginalSize();
    for (const TFileCapture::TRange& range : part.Capture->ChangedRanges()) {
      // A long range is compared piece by piece, as short ones are: a few
      // fields changed in each of many neighbouring records make one range
      // of all of them, and only the bytes that change need before-images.
      for (std::int64_t from = range.First; from < range.Last; from += kReadTogetherLimit) {
        places.push_back({i, {from, std::min(range.Last, from + kReadTogetherLimit)}});
      }
      total += kImageHeaderSize + static_cast<std::size_t>(range.Last - range.First) + kChecksumSize;
    }
  }
  if (!anything) return false;
  // The checksum of the whole journal, which the commit mark holds, is joined
  // from those of its parts as they are appended: nothing is read twice.
  journal_.reserve(total);
  AppendHeader(journal_, content, 0);
  std::array<std::vector<TFileCapture::TOperation>, kJournalFileCount> operationsOf;
  std::array<std::size_t, kJournalFileCount> nextOperation{};
  for (std::size_t i = 0; i < operationsOf.size(); ++i) {
    if (handlers_[i]) operationsOf[i] = Files[i].Capture->Operations();
  }
  TImagesChecksum images;
  for (std::size_t next = 0; next < places.size();) {
    // Ranges of one file close together are read in one go.
    const TPlace& first = places[next];
    std::size_t last = next;
    while (last + 1 < places.size() && places[last + 1].File == first.File &&
           places[last + 1].Range.First - places[last].Range.Last <= kReadTogetherGap &&
           places[last + 1].Range.Last - first.Range.First <= kReadTogetherLimit) {
      ++last;
    }
    const TJournalFile& part = Files[static_cast<std::size_t>(first.File)];
    const std::int64_t spanFirst = first.Range.First;
    const std::int64_t spanLast = places[last].Range.Last;
    next = last + 1;
    const auto length = static_cast<std::size_t>(spanLast - spanFirst);
    span_.resize(length);
    part.File->ReadAt(spanFirst, span_.data(), static_cast<std::int32_t>(length));
    // Only the bytes the commit changes need their before-images: the
    // operations often write whole pages in which a few bytes change. From
    // the lowest cut on everything is kept, since the cut loses the bytes
    // before they are written again (and the file never ends before it).
    std::size_t keepAll = length;
    if (const std::int64_t cut = part.Capture->LowestCut(); cut >= 0 && cut < spanLast) {
      keepAll = static_cast<std::size_t>(std::max(cut, spanFirst) - spanFirst);
    }
    runs_.clear();
    const std::int64_t compared = spanFirst + static_cast<std::int64_t>(keepAll);
    const std::vector<TFileCapture::TOperation>& operations =
        operationsOf[static_cast<std::size_t>(first.File)];
    std::size_t& operation = nextOperation[static_cast<std::size_t>(first.File)];
    // The writes are in order of offset and never overlap; the spans too.
    for (; operation < operations.size(); ++operation) {
      const TFileCapture::TOperation& write = operations[operation];
      const std::int64_t end = write.Offset + static_cast<std::int64_t>(write.Bytes.size());
      if (write.Cut || end <= spanFirst) continue;
      if (write.Offset >= compared) break;
      const std::int64_t from = std::max(write.Offset, spanFirst);
      const std::int64_t to = std::min(end, compared);
      AddChangedRuns(span_.data() + (from - spanFirst), write.Bytes.data() + (from - write.Offset),
                     static_cast<std::size_t>(to - from), static_cast<std::size_t>(from - spanFirst),
                     runs_);
      // A write reaching past the span goes on into the next one.
      if (end > spanLast) break;
    }
    for (const TJournalRun& run : runs_) {
      const std::size_t start = journal_.size();
      const std::size_t at = AppendImageRoom(journal_, first.File,
                                             spanFirst + static_cast<std::int64_t>(run.First),
                                             run.Last - run.First);
      std::memcpy(journal_.data() + at, span_.data() + run.First, run.Last - run.First);
      images.Add(journal_, start);
    }
    if (keepAll < length) {
      const std::size_t start = journal_.size();
      const std::size_t at = AppendImageRoom(
          journal_, first.File, spanFirst + static_cast<std::int64_t>(keepAll), length - keepAll);
      std::memcpy(journal_.data() + at, span_.data() + keepAll, length - keepAll);
      images.Add(journal_, start);
    }
  }
  // The header gets its image count now, and its checksum again.
  PutLittleEndian(journal_.data() + 12, images.Count);
  PutLittleEndian(journal_.data() + 44, JournalChecksum(journal_.data(), 44));
  const std::uint32_t whole =
      JournalChecksumJoin(JournalChecksum(journal_.data(), kHeaderSize), images.Checksum,
                          journal_.size() - kHeaderSize);
  const std::size_t mark = journal_.size();
  journal_.resize(mark + kCommitMarkSize);
  PutCommitMark(journal_.data() + mark, images.Count, whole);
  // Until the journal is safe on disk nothing of the files is touched.
  if (WriteFile(journal_, Folder) != 0) RaiseWriteError(handlers_);
  return true;
}

void TTableJournal::Apply() {
  ApplyTogether({this});
}

void TTableJournal::ApplyTogether(const std::vector<TTableJournal*>& Journals) {
  // Every file is written first and then all are flushed at once.
  std::vector<TFileHandler*> written;
  for (TTableJournal* journal : Journals) {
    try {
      for (std::size_t i = 0; i < journal->handlers_.size(); ++i) {
        if (!journal->handlers_[i]) continue;
        journal->handlers_[i]->WriteCapture(*journal->files_[i].Capture);
        written.push_back(journal->handlers_[i]);
      }
    } catch (...) {
      RaiseWriteError(journal->handlers_);
    }
  }
  FlushTogether(written);
}

void TTableJournal::Undo() {
  try {
    TContent content;
    if (!Decode(journal_.data(), journal_.size(), content)) RaiseWriteError(handlers_);
    Restore(content, handlers_);
  } catch (...) {
    RaiseWriteError(handlers_);
  }
}

void TTableJournal::Commit(const TJournalFiles& Files) {
  if (!Write(Files, 0)) return;
  try {
    Apply();
    // The commit point: the emptied journal flushed.
    if (Empty() != 0) RaiseWriteError(handlers_);
  } catch (...) {
    // Back to the before-images at once; when even that fails the journal
    // stays and the next writer or opener replays it.
    try {
      Undo();
      Remove();
    } catch (...) {
    }
    RaiseWriteError(handlers_);
  }
}

std::uint32_t TTableJournal::CommitNumber() {
  std::vector<std::uint8_t> bytes;
  if (ReadFile(bytes) != 0 || bytes.size() < kHeaderSize) return 0;
  const std::uint8_t* p = bytes.data();
  if (std::memcmp(p, kJournalMagic, sizeof kJournalMagic) != 0) return 0;
  if (GetLittleEndian<std::uint32_t>(p + 44) != JournalChecksum(p, 44)) return 0;
  return GetLittleEndian<std::uint32_t>(p + 40);
}

TJournalRecovery TTableJournal::Recover(const std::array<TFileHandler*, kJournalFileCount>& Files) {
  std::vector<std::uint8_t> bytes;
  const int error = ReadFile(bytes);
  if (error == ENOENT) return TJournalRecovery::None;
  TContent content;
  if (error == 0 && !Decode(bytes.data(), bytes.size(), content)) {
    // Torn or incomplete: the commit never touched the files.
    if (Remove() != 0) RaiseWriteError(Files);
    return TJournalRecovery::Discarded;
  }
  if (error) RaiseWriteError(Files);
  Restore(content, Files);
  if (Remove() != 0) RaiseWriteError(Files);
  return TJournalRecovery::Replayed;
}

bool TTableJournal::ShowBeforeImages(const std::array<TFileHandler*, kJournalFileCount>& Files,
                                     const std::string& Folder) {
  std::vector<std::uint8_t> bytes;
  const int error = ReadFile(bytes);
  if (error == ENOENT) return false;
  if (error) {
    for (TFileHandler* file : Files) {
      if (file) RaiseEngineError(kReadError, file->FileName);
    }
    RaiseEngineError(kReadError, std::string());
  }
  TContent content;
  // Torn: the commit never touched the files.
  if (!Decode(bytes.data(), bytes.size(), content)) return false;
  // Past its commit point the commit over several tables stands.
  if (content.CommitNumber != 0 &&
      env_.Exists(DirectoryJournalPath(Folder, content.CommitNumber)) != 0) {
    return false;
  }
  for (int i = 0; i < kJournalFileCount; ++i) {
    const std::int64_t length = content.Lengths[static_cast<std::size_t>(i)];
    TFileHandler* file = Files[static_cast<std::size_t>(i)];
    if (length < 0 || !file) continue;
    auto view = std::make_unique<TFileCapture>(file->GetSize());
    view->Cut(length);
    for (const TImage& image : content.Images) {
      if (image.File != i) continue;
      view->Write(image.Offset, image.Bytes.data(), static_cast<std::int32_t>(image.Bytes.size()));
    }
    file->ShowThrough(std::move(view));
  }
  return true;
}

}  // namespace norvik
