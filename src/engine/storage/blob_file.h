#pragma once

// The BLOB file (.BLB) of a table: a 512-byte header, then blocks of B bytes
// at positions 512, 512 + B, 512 + 2B, ... (0 means "no block").
//
// A BLOB value is a chain of blocks linked both ways; every block of a chain
// carries the 32-bit stamp that the record's BLOB field holds, and the first
// block carries the BLOB's total size. A changed BLOB is rewritten over its
// old chain with a new stamp, so a reader holding an older record image sees
// the difference. Freed blocks form a list through their NextBlock and are
// reused before the file grows. The block size B comes from the data file's
// header; the .BLB file does not store it. All integers are little-endian;
// docs/file-formats.md has the byte layout.
//
// TBlobFile owns the open file: its header, a cache of blocks with a pool of
// spare ones, and the free list. TBlobBuffer is the in-memory content of one
// BLOB, loaded from and saved to its chain.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/storage/engine_heap.h"
#include "engine/storage/file_layer.h"
#include "engine/storage/lock_layout.h"
#include "engine/storage/table_file_owner.h"
#include "engine/storage/write_back_cache.h"

namespace norvik {

class TBlobFile;

inline constexpr std::int32_t kBlobHeaderSize = 512;
inline constexpr std::int32_t kBlockHeaderSize = 18;
inline constexpr std::uint8_t kBlobFileVersion = 4;
inline constexpr std::int32_t kMinBlobBlockSize = 64;
// UsedBytes is 16 bits wide, so a block's data part stays below 65536 bytes.
inline constexpr std::int32_t kMaxBlobBlockSize = 65535;
// Blocks are only appended while their position is at most this.
inline constexpr std::int64_t kMaxBlockPosition = 2000000000;

// What the BLOB file asks of the cursor that reads through it.
class TBlobCursor {
 public:
  virtual ~TBlobCursor() = default;
  // Before a block is read from the file: looks for changes by other
  // processes; true when it found some (it then dropped the caches and will
  // resynchronise itself).
  virtual bool CheckForChanges() { return false; }
};

// The 512-byte header, field by field; the reserved bytes are written as zero.
//   0  ChangeCount (4)        8  FileVersion (1)      9  FreeBlockHead (4)
//   13 NextBlockPosition (4)  17 BlobHeaderChanged (1)
struct TBlobFileHeader {
  std::int32_t ChangeCount = 0;
  std::uint8_t FileVersion = 0;
  std::int32_t FreeBlockHead = 0;
  std::int32_t NextBlockPosition = 0;
  std::uint8_t BlobHeaderChanged = 0;

  void StoreTo(std::uint8_t* Image) const;
  static TBlobFileHeader LoadFrom(const std::uint8_t* Image);
};

// One block in memory: the 18-byte block header unpacked, and the data part.
//   0 PrevBlock (4)  4 NextBlock (4)  8 UsedBytes (2)  10 BlobStamp (4)
//   14 BlobSize (4, first block only)  18 data (B - 18)
class TBlock : public TEngineObject {
 public:
  explicit TBlock(TBlobFile* Owner);

  // Copies min(Count, UsedBytes) bytes from Offset of the data part and
  // returns that number. 10029 when the transfer would pass the data part.
  std::int32_t ReadData(std::int32_t Offset, std::int32_t Count, std::uint8_t* Target) const;
  // Copies Count bytes to Offset; UsedBytes := Offset + Count; dirty. 10029
  // when the transfer would pass the data part.
  void WriteData(std::int32_t Offset, std::int32_t Count, const std::uint8_t* Source);

  std::int32_t Position() const { return position_; }
  std::int32_t PrevBlock() const { return prev_; }
  std::int32_t NextBlock() const { return next_; }
  std::uint16_t UsedBytes() const { return used_; }
  std::int32_t BlobStamp() const { return stamp_; }
  std::uint32_t BlobSize() const { return size_; }
  // Each marks the block dirty only when the value changes.
  void SetPrevBlock(std::int32_t Position);
  void SetNextBlock(std::int32_t Position);
  void SetBlobStamp(std::int32_t Stamp);
  void SetBlobSize(std::uint32_t Size);

  // Header and data all zero; dirty.
  void Clear();
  // Takes the B bytes at Source (unscrambled in place first when the table is
  // scrambled).
  void Load(std::uint8_t* Source);
  // Puts the B bytes at Target, scrambled when the table is scrambled.
  void Store(std::uint8_t* Target) const;

  bool Dirty = false;
  std::uint16_t PinCount = 0;
  // Links of the cache's most-recently-used chain.
  TBlock* Older = nullptr;
  TBlock* Newer = nullptr;

 private:
  friend class TBlobFile;
  friend class TBlockStack;

  // A header field changed by a setter: dirty only when the value differs.
  template <typename T>
  void SetField(T& Field, T Value) {
    if (Field == Value) return;
    Field = Value;
    Dirty = true;
  }

  TBlobFile* owner_;
  std::int32_t position_ = 0;
  std::int32_t prev_ = 0;
  std::int32_t next_ = 0;
  std::uint16_t used_ = 0;
  std::int32_t stamp_ = 0;
  std::uint32_t size_ = 0;
  std::vector<std::uint8_t, TEngineAllocator<std::uint8_t>> data_;
};

// Blocks are cached by their position.
using TBlockCache = TWriteBackCache<TBlock, TUnitMemberTraits<TBlock, &TBlock::Position>>;

// Spare blocks of one BLOB file.
class TBlockStack {
 public:
  explicit TBlockStack(TBlobFile* Owner);

  // The last pooled block (cleared, unpinned) or a new one.
  std::unique_ptr<TBlock> Acquire();
  // Pools the block and empties the pointer; an empty pointer is ignored.
  void Release(std::unique_ptr<TBlock>& Block);
  void Clear() { free_.clear(); }
  std::size_t PooledCount() const { return free_.size(); }

 private:
  TBlobFile* owner_;
  std::vector<std::unique_ptr<TBlock>> free_;
};

class TBlobFile : public TFileHandler {
 public:
  // A BLOB file of the owner table (a neutral owner when nullptr) on the
  // given registry (the process-wide one when nullptr); no file is opened.
  explicit TBlobFile(TTableFileOwner* Table = nullptr, TFileList* Registry = nullptr);
  ~TBlobFile() override;

  // The block size from the data file's header (0 stands for 512); set it
  // before CreateFile or Open.
  void SetBlockSize(std::int32_t BlockSize);

  // Creates the file and a new header in memory (written by the next flush);
  // 8961 for a block size outside 64..65535.
  void CreateFile() override;
  // Opens, reads the header and sizes the cache (nothing when open); 8961 for
  // a block size outside 64..65535. ValidateHeader is a separate call.
  void Open() override;
  // Drops every cached block unwritten and closes.
  void Close() override;

  void ReadHeader();
  // Reads the stored header; copies it and answers true only when its
  // ChangeCount differs from the one in memory.
  bool ReadHeaderIfChanged();
  void WriteHeader(bool Force, bool FlushToDisk);
  void MarkHeaderChanged();
  // Cuts the file to its header, drops the cache and resets the free list;
  // ChangeCount is kept.
  void Empty();
  // 12035 for a wrong version; 8961 when NextBlockPosition is not a block
  // boundary or the free list's head is not a block inside the file.
  void ValidateHeader();

  // --- Blocks ---

  // The block at Position, cached and pinned once; release it with
  // ReleaseBlock. Position = NextBlockPosition appends a zeroed block (9479
  // past the size limit). With ReadAhead up to Count blocks are read forward
  // from Position in one read. False, Block nullptr, when the cursor found
  // changes by other processes before a read. 8963 for a position that is
  // no block of the file and for a block missing from it.
  bool GetBlock(TBlobCursor* Cursor, std::int32_t Position, TBlock*& Block, std::int32_t Count,
                bool ReadAhead);
  void ReleaseBlock(TBlock* Block);
  // The head of the free list, or the end of the file when the list is empty.
  std::int32_t FirstFreeBlock() const;
  // A block taken off the free list (or appended), cleared and pinned.
  void NewBlock(TBlobCursor* Cursor, TBlock*& Block);
  // Puts the block at the head of the free list; its other header fields
  // stay as they were.
  void FreeBlock(TBlock* Block);
  // Stamps every block of the chain from FirstBlock with Stamp and gives
  // them to FreeBlock in chain order; FirstBlock := 0. The whole chain is
  // checked before any block is freed: a link outside the file or a chain
  // that runs into itself raises 8963 and frees nothing.
  void FreeBlobChain(TBlobCursor* Cursor, std::int32_t Stamp, std::int32_t& FirstBlock);

  // Writes dirty, unpinned blocks in runs of adjacent positions; true when
  // anything was written.
  bool FlushBlocks(bool FlushToDisk);
  // Returns every cached block to the pool unwritten.
  void DropBlocks();
  // Cuts the cache back to its normal capacity, keeping the lowest positions.
  void TrimBlocks();
  std::int32_t CachedBlockCount() const { return cache_.Count(); }
  std::int32_t CacheCapacity() const { return cache_.Capacity(); }
  std::int32_t BlocksPerRead() const { return blocksPerRead_; }

  // --- Lock bytes ---
  bool LockWrite(const TLockAttempts& Tries = kProtocolLockAttempts);
  bool UnlockWrite();
  bool LockReaderSlot(std::uint16_t& Slot, const TLockAttempts& Tries = kProtocolLockAttempts);
  bool UnlockReaderSlot(std::uint16_t Slot);

  // --- Header fields ---
  std::int32_t ChangeCount() const { return header_.ChangeCount; }
  std::uint8_t FileVersion() const { return header_.FileVersion; }
  std::int32_t FreeBlockHead() const { return header_.FreeBlockHead; }
  void SetFreeBlockHead(std::int32_t Position);
  std::int32_t NextBlockPosition() const { return header_.NextBlockPosition; }
  bool BlobHeaderChanged() const { return header_.BlobHeaderChanged != 0; }
  std::int32_t BlockSize() const { return blockSize_; }
  // B - 18: the data bytes of one block.
  std::int32_t BlockDataSize() const { return blockSize_ - kBlockHeaderSize; }

  TTableFileOwner& Owner() const { return *owner_; }
  // The table's name for error texts: the file name without folder and extension.
  std::string TableName() const;
  // 8963 for this table.
  [[noreturn]] void RaiseBlockError() const;
  // 8963 unless Position is a block of the file (not the end position).
  void CheckBlockLink(std::int64_t Position) const;

 protected:
  void BeforeFileChange() override { owner_->BeforeFileChange(); }

 private:
  void CheckBlockSize() const;
  void SizeCache();
  std::int32_t NormalCacheCapacity() const;
  void FlushIfForced(bool FlushToDisk);
  std::unique_ptr<TBlock> ObtainCacheBlock(std::int32_t Position);
  void ReadBlocks(std::int32_t Position, std::int32_t Count);

  TTableFileOwner defaultOwner_;
  TTableFileOwner* owner_;
  TBlobFileHeader header_;
  std::int32_t blockSize_ = 512;
  std::int32_t blocksPerRead_ = 1;

  // The block cache; inside a transaction it grows by 255 blocks at a time.
  TBlockCache cache_{{.Growth = 255}};
  TBlockStack pool_;
  std::vector<std::uint8_t> readBuffer_;
  std::vector<std::uint8_t> writeBuffer_;
  TReadWindow readWindow_;
};

// The content of one BLOB in memory, loaded from and saved to its chain of
// blocks in the BLOB file.
class TBlobBuffer : public TEngineObject {
 public:
  TBlobBuffer(TBlobFile& File, TBlobCursor* Cursor);

  // Resizes the content; new bytes are zero, and size 0 gives the memory
  // back. Marks the buffer changed when the size differs.
  void SetSize(std::uint32_t N);
  std::uint32_t Size() const { return static_cast<std::uint32_t>(content_.size()); }
  std::uint8_t* Data() { return content_.data(); }
  const std::uint8_t* Data() const { return content_.data(); }

  // Loads the chain from FirstBlock (nothing when it is 0); starts over when
  // a read finds changes by other processes. 8708 for a block with another
  // stamp, 8963 for a damaged chain, 8711 for a chain shorter than the size.
  void Load();
  // Writes the content over the chain from FirstBlock (a new chain when it
  // is 0), every block with the buffer's stamp; extra blocks of the old chain
  // are freed. Nothing when the size is 0.
  void Save();
  // Frees the chain (FreeBlobChain with the buffer's stamp).
  void FreeChain();

  TBlobCursor* Cursor;
  bool Changed = false;
  std::int32_t Stamp = 0;
  std::int32_t RecordNo = 0;
  // The chain's first block: the field's reference when the BLOB was
  // opened, after a commit the chain written.
  std::int32_t FirstBlock = 0;

  // Kept by the cursor that opened the buffer: the BLOB field (by table field
  // number), the negative handle the record buffer holds meanwhile, the open
  // mode (1 read, 2 change) and whether the engine's own code opened it.
  std::int32_t FieldNo = 0;
  std::int32_t Handle = 0;
  std::uint8_t OpenMode = 1;
  bool EngineOwned = false;

 private:
  TBlobFile& file_;
  std::vector<std::uint8_t, TEngineAllocator<std::uint8_t>> content_;
};

}  // namespace norvik
