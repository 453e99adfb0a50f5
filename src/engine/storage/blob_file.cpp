/*
 * Stores variable-length contents as chains of equal-sized blocks in one file and serves those
 * blocks from a cache. TBlobBuffer walks a chain to load or save its content; GetBlock hands it
 * pinned blocks, from the cache, from disk through ReadBlocks, or appended at the end of the file.
 * NewBlock takes blocks from the free list before it extends the file, and FreeBlobChain gives
 * them back. Changes to blocks and header stay in memory until FlushBlocks and WriteHeader run,
 * and Close calls neither. The block size has to be set before Open or CreateFile, which check it
 * and size the cache by it.
 */
#include "engine/storage/blob_file.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "engine/storage/engine_error_codes.h"
#include "engine/storage/engine_errors.h"
#include "engine/storage/little_endian.h"
#include "engine/storage/scramble.h"
#include "engine/storage/text_utils.h"

namespace norvik {
namespace {

constexpr std::int32_t kCacheBytes = 131070;
constexpr std::int32_t kLargestCacheCapacity = 32767;
constexpr std::int32_t kReadBytes = 65535;
constexpr std::size_t kSpareBlocks = 4095;

// Blocks needed for Bytes bytes at DataSize bytes a block.
std::int32_t BlocksFor(std::uint64_t Bytes, std::int32_t DataSize) {
  // Rounds up: at 494 data bytes a block, 1000 bytes need 3 blocks, 988 need 2 and 0 need none.
  // The sum is taken in 64 bits so that sizes near the 32-bit limit do not wrap.
  return static_cast<std::int32_t>((Bytes + static_cast<std::uint64_t>(DataSize) - 1) /
                                   static_cast<std::uint64_t>(DataSize));
}

// A pinned block that is released when the holder goes out of scope, so that
// no failure leaves a block pinned in the cache.
class TBlockHold {
 public:
  explicit TBlockHold(TBlobFile& File) : file_(File) {}
  // ReleaseBlock ignores null, so an empty holder needs no test here or in Reset.
  ~TBlockHold() { file_.ReleaseBlock(block_); }
  TBlockHold(const TBlockHold&) = delete;
  TBlockHold& operator=(const TBlockHold&) = delete;

  TBlock* operator->() const { return block_; }
  TBlock* Get() const { return block_; }
  // Releases the block held and holds Block instead.
  void Reset(TBlock* Block) {
    // The new block is already pinned by the caller at this point, so walking a chain never leaves
    // a moment without a pin.
    file_.ReleaseBlock(block_);
    block_ = Block;
  }
  // Hands the block, still pinned, to the caller.
  TBlock* Take() {
    TBlock* block = block_;
    // With the pointer cleared the destructor releases nothing; the caller now owes the
    // ReleaseBlock.
    block_ = nullptr;
    return block;
  }

 private:
  TBlobFile& file_;
  TBlock* block_ = nullptr;
};

// The positions of one chain met so far: a link to one of them means the
// chain runs into itself.
class TChainWalk {
 public:
  explicit TChainWalk(const TBlobFile& File) : file_(File) {}
  // 8963 unless Position is a block of the file not met before.
  void Enter(std::int32_t Position) {
    file_.CheckBlockLink(Position);
    if (!seen_.insert(Position).second) file_.RaiseBlockError();
  }
  // Has to be called before a chain is walked again from its head, or the first block would count
  // as a loop.
  void Restart() { seen_.clear(); }

 private:
  const TBlobFile& file_;
  std::unordered_set<std::int32_t> seen_;
};

}  // namespace

// ---------------------------------------------------------------------------
// TBlobFileHeader

void TBlobFileHeader::StoreTo(std::uint8_t* Image) const {
  // Bytes that no field covers, such as 4 to 7, are stored as zero.
  std::memset(Image, 0, kBlobHeaderSize);
  PutLittleEndian(Image + 0, ChangeCount);
  Image[8] = FileVersion;
  PutLittleEndian(Image + 9, FreeBlockHead);
  PutLittleEndian(Image + 13, NextBlockPosition);
  Image[17] = BlobHeaderChanged;
}

TBlobFileHeader TBlobFileHeader::LoadFrom(const std::uint8_t* Image) {
  TBlobFileHeader header;
  header.ChangeCount = GetLittleEndian<std::int32_t>(Image + 0);
  header.FileVersion = Image[8];
  header.FreeBlockHead = GetLittleEndian<std::int32_t>(Image + 9);
  header.NextBlockPosition = GetLittleEndian<std::int32_t>(Image + 13);
  header.BlobHeaderChanged = Image[17];
  return header;
}

// ---------------------------------------------------------------------------
// TBlock

TBlock::TBlock(TBlobFile* Owner) : owner_(Owner) {
  // The buffer gets the data size of the owner at this moment; TBlockStack::Acquire adjusts it
  // when the block is used again.
  data_.resize(static_cast<std::size_t>(Owner->BlockDataSize()));
}

std::int32_t TBlock::ReadData(std::int32_t Offset, std::int32_t Count, std::uint8_t* Target) const {
  if (Offset < 0 || Count < 0 || Offset + Count > owner_->BlockDataSize()) {
    RaiseEngineError(kInvalidBlobLength, owner_->TableName());
  }
  // Reads stop at the bytes in use: with 100 used, 50 bytes asked for at offset 80 give 20, and at
  // offset 120 give 0. A short count is no error here; TBlobBuffer::Load treats it as one.
  const std::int32_t n = std::clamp<std::int32_t>(used_ - Offset, 0, Count);
  if (n > 0) std::memcpy(Target, data_.data() + Offset, static_cast<std::size_t>(n));
  return n;
}

void TBlock::WriteData(std::int32_t Offset, std::int32_t Count, const std::uint8_t* Source) {
  if (Offset < 0 || Count < 0 || Offset + Count > owner_->BlockDataSize()) {
    RaiseEngineError(kInvalidBlobLength, owner_->TableName());
  }
  if (Count > 0) std::memcpy(data_.data() + Offset, Source, static_cast<std::size_t>(Count));
  // The end of this write becomes the used length even when the block held more before: 12 bytes
  // written at 0 over 494 leave 12. Save relies on this for the last block of a shortened chain.
  used_ = static_cast<std::uint16_t>(Offset + Count);
  Dirty = true;
}

void TBlock::SetPrevBlock(std::int32_t Position) {
  SetField(prev_, Position);
}

void TBlock::SetNextBlock(std::int32_t Position) {
  SetField(next_, Position);
}

void TBlock::SetBlobStamp(std::int32_t Stamp) {
  SetField(stamp_, Stamp);
}

void TBlock::SetBlobSize(std::uint32_t Size) {
  SetField(size_, Size);
}

// Resets the content and links but not the position or the pins. It marks the block dirty, so
// callers that want an unmodified block reset Dirty afterwards.
void TBlock::Clear() {
  prev_ = next_ = stamp_ = 0;
  used_ = 0;
  size_ = 0;
  std::fill(data_.begin(), data_.end(), 0);
  Dirty = true;
}

void TBlock::Load(std::uint8_t* Source) {
  const std::size_t dataSize = data_.size();
  if (owner_->Owner().Encrypted()) {
    // Unscrambling happens in the caller's buffer, so the same bytes cannot be loaded twice.
    // Header and data are separate runs, matching Store.
    UnscrambleTableData(Source, kBlockHeaderSize);
    UnscrambleTableData(Source + kBlockHeaderSize, static_cast<std::uint32_t>(dataSize));
  }
  prev_ = GetLittleEndian<std::int32_t>(Source + 0);
  next_ = GetLittleEndian<std::int32_t>(Source + 4);
  used_ = GetLittleEndian<std::uint16_t>(Source + 8);
  stamp_ = GetLittleEndian<std::int32_t>(Source + 10);
  size_ = GetLittleEndian<std::uint32_t>(Source + 14);
  std::memcpy(data_.data(), Source + kBlockHeaderSize, dataSize);
  Dirty = false;
}

void TBlock::Store(std::uint8_t* Target) const {
  const std::size_t dataSize = data_.size();
  PutLittleEndian(Target + 0, prev_);
  PutLittleEndian(Target + 4, next_);
  PutLittleEndian(Target + 8, used_);
  PutLittleEndian(Target + 10, stamp_);
  PutLittleEndian(Target + 14, size_);
  // The whole data part is written, not just the used bytes, so every block fills its full slot in
  // the file.
  std::memcpy(Target + kBlockHeaderSize, data_.data(), dataSize);
  if (owner_->Owner().Encrypted()) {
    // Header and data part are two runs of the key, as the stored files have them.
    ScrambleTableData(Target, kBlockHeaderSize);
    ScrambleTableData(Target + kBlockHeaderSize, static_cast<std::uint32_t>(dataSize));
  }
}

// ---------------------------------------------------------------------------
// TBlockStack

TBlockStack::TBlockStack(TBlobFile* Owner) : owner_(Owner) {
  free_.reserve(kSpareBlocks);
}

std::unique_ptr<TBlock> TBlockStack::Acquire() {
  std::unique_ptr<TBlock> block;
  if (free_.empty()) {
    block = std::make_unique<TBlock>(owner_);
  } else {
    block = std::move(free_.back());
    free_.pop_back();
    // The block size may have changed since this block was put back.
    block->data_.resize(static_cast<std::size_t>(owner_->BlockDataSize()));
  }
  block->Clear();
  // Clear has just marked the block dirty, and a spare block has nothing to write.
  block->Dirty = false;
  block->PinCount = 0;
  block->position_ = 0;
  block->Older = block->Newer = nullptr;
  return block;
}

void TBlockStack::Release(std::unique_ptr<TBlock>& Block) {
  if (!Block) return;
  free_.push_back(std::move(Block));
}

// ---------------------------------------------------------------------------
// TBlobFile: file and header

TBlobFile::TBlobFile(TTableFileOwner* Table, TFileList* Registry)
    : TFileHandler(Registry), owner_(Table ? Table : &defaultOwner_), pool_(this) {}

TBlobFile::~TBlobFile() {
  // Closing drops cached blocks without writing them; a flush has to come before destruction if
  // changes are to be kept.
  TBlobFile::Close();
}

std::string TBlobFile::TableName() const {
  return ExtractBareTableName(FileName);
}

void TBlobFile::RaiseBlockError() const {
  RaiseEngineError(kBlobBuffersCorrupt, TableName());
}

void TBlobFile::CheckBlockLink(std::int64_t Position) const {
  // Valid positions are whole block steps past the header and below the append position: with
  // 512-byte blocks, header size plus 512 can pass, plus 600 cannot. Zero, which ends a chain, is
  // refused as well, so callers test for it first.
  if (Position < kBlobHeaderSize || Position >= header_.NextBlockPosition ||
      (Position - kBlobHeaderSize) % blockSize_ != 0) {
    RaiseBlockError();
  }
}

void TBlobFile::SetBlockSize(std::int32_t BlockSize) {
  blockSize_ = BlockSize == 0 ? 512 : BlockSize;
}

void TBlobFile::CheckBlockSize() const {
  // The size comes from the data file's header, which nothing else checks.
  if (blockSize_ < kMinBlobBlockSize || blockSize_ > kMaxBlobBlockSize) {
    RaiseEngineError(kHeaderCorrupt, TableName());
  }
}

std::int32_t TBlobFile::NormalCacheCapacity() const {
  // Blocks of 512 bytes give 131070 / 512 = 255; the upper cap matters for very small blocks.
  return std::min(kCacheBytes / blockSize_, kLargestCacheCapacity);
}

void TBlobFile::SizeCache() {
  // DropBlocks moves the cached blocks to the pool, so the pool is cleared second; the other way
  // round would keep blocks of the old size.
  DropBlocks();
  pool_.Clear();
  cache_.SetCapacity(NormalCacheCapacity());
  // For 512-byte blocks this is 127. Blocks larger than the read limit are still read one at a
  // time.
  blocksPerRead_ = std::max(1, kReadBytes / blockSize_);
}

void TBlobFile::FlushIfForced(bool FlushToDisk) {
  if (FlushToDisk || owner_->ForceBufferFlush()) Flush();
}

void TBlobFile::CreateFile() {
  CheckBlockSize();
  TFileHandler::CreateFile();
  SizeCache();
  header_ = TBlobFileHeader{};
  header_.FileVersion = kBlobFileVersion;
  header_.NextBlockPosition = kBlobHeaderSize;
  // The new header exists in memory only; the mark makes the next WriteHeader store it.
  header_.BlobHeaderChanged = 1;
}

void TBlobFile::Open() {
  if (IsOpen()) return;
  CheckBlockSize();
  TFileHandler::Open();
  try {
    ReadHeader();
    SizeCache();
  } catch (...) {
    // Without this the file would count as open after a failed header read, and the next Open
    // would return at once with no valid header.
    TFileHandler::Close();
    throw;
  }
}

void TBlobFile::Close() {
  DropBlocks();
  if (IsOpen()) TFileHandler::Close();
}

void TBlobFile::ReadHeader() {
  std::uint8_t image[kBlobHeaderSize];
  ReadAt(0, image, kBlobHeaderSize);
  if (owner_->Encrypted()) UnscrambleTableData(image, kBlobHeaderSize);
  header_ = TBlobFileHeader::LoadFrom(image);
  // WriteHeader stores the image before it clears the mark, so the byte in the file is normally 1.
  // Taken over as it is, it would cause a needless write.
  header_.BlobHeaderChanged = 0;
}

bool TBlobFile::ReadHeaderIfChanged() {
  std::uint8_t image[kBlobHeaderSize];
  ReadAt(0, image, kBlobHeaderSize);
  if (owner_->Encrypted()) UnscrambleTableData(image, kBlobHeaderSize);
  TBlobFileHeader stored = TBlobFileHeader::LoadFrom(image);
  // The counter alone decides. On false the header in memory keeps its unwritten changes; on true
  // they are replaced by the stored ones. Cached blocks are left alone in both cases.
  if (stored.ChangeCount == header_.ChangeCount) return false;
  header_ = stored;
  header_.BlobHeaderChanged = 0;
  return true;
}

void TBlobFile::WriteHeader(bool Force, bool FlushToDisk) {
  // Without Force an unchanged header is neither written nor counted up.
  if (!Force && !header_.BlobHeaderChanged) return;
  const std::int32_t stored = header_.ChangeCount;
  header_.ChangeCount = RaisedChangeCount(stored);
  std::uint8_t image[kBlobHeaderSize];
  header_.StoreTo(image);
  if (owner_->Encrypted()) ScrambleTableData(image, kBlobHeaderSize);
  try {
    WriteAt(0, image, kBlobHeaderSize);
  } catch (...) {
    // The file keeps the old counter: a raised one in memory would make the
    // next change check take this header, still to be written, for another
    // process's change and reread it from the file.
    header_.ChangeCount = stored;
    throw;
  }
  FlushIfForced(FlushToDisk);
  owner_->SetDataWritten();
  // Cleared last, so that a failed write or flush leaves the header marked for another try.
  header_.BlobHeaderChanged = 0;
}

void TBlobFile::MarkHeaderChanged() {
  // The counter moves here at once, and WriteHeader raises it again when it stores the header.
  header_.ChangeCount = RaisedChangeCount(header_.ChangeCount);
  header_.BlobHeaderChanged = 1;
  if (owner_->InTransaction()) owner_->SetDataWritten();
}

void TBlobFile::Empty() {
  // Dirty blocks are discarded first; a later flush would otherwise write old content behind the
  // reset header.
  DropBlocks();
  WriteAt(kBlobHeaderSize, nullptr, 0);
  FlushIfForced(false);
  header_.FileVersion = kBlobFileVersion;
  header_.NextBlockPosition = kBlobHeaderSize;
  header_.FreeBlockHead = 0;
  header_.BlobHeaderChanged = 1;
}

void TBlobFile::ValidateHeader() {
  if (header_.FileVersion != kBlobFileVersion) RaiseEngineError(kWrongFileVersion, TableName());
  const std::int64_t next = header_.NextBlockPosition;
  const std::int64_t head = header_.FreeBlockHead;
  // Blocks are appended at NextBlockPosition: anywhere else would overwrite
  // the header or straddle two blocks.
  bool valid = next >= kBlobHeaderSize && (next - kBlobHeaderSize) % blockSize_ == 0;
  if (valid && next == kBlobHeaderSize) {
    // A file without blocks cannot have a free one.
    valid = head == 0;
  } else if (valid && head != 0) {
    // The last block starts one block size before the append position, so that is the highest head
    // allowed. With three 512-byte blocks the head may be 0, 512 or 1024 bytes past the header.
    valid = head >= kBlobHeaderSize && head <= next - blockSize_ &&
            (head - kBlobHeaderSize) % blockSize_ == 0;
  }
  if (!valid) RaiseEngineError(kHeaderCorrupt, TableName());
}

void TBlobFile::SetFreeBlockHead(std::int32_t Position) {
  // Setting the same head again does not mark the header for writing.
  if (header_.FreeBlockHead == Position) return;
  header_.FreeBlockHead = Position;
  header_.BlobHeaderChanged = 1;
}

// ---------------------------------------------------------------------------
// TBlobFile: the block cache

std::unique_ptr<TBlock> TBlobFile::ObtainCacheBlock(std::int32_t Position) {
  // Inside a transaction dirty blocks stay in the cache, which grows,
  // unless the transaction's writes are held back until its commit.
  const bool inTransaction = owner_->InTransaction();
  // FlushBlocks is passed as the means to clean dirty blocks, the pool as the source of new ones.
  // The block that comes back is not in the cache yet: the caller fills it and inserts it.
  std::unique_ptr<TBlock> block = cache_.Obtain(
      {.MayFlush = owner_->MayFlushInTransaction(), .MayGrow = inTransaction}, [&] { return FlushBlocks(false); },
      [&] { return pool_.Acquire(); });
  if (!block) RaiseBlockError();
  block->Clear();
  block->Dirty = false;
  block->position_ = Position;
  return block;
}

// Returns the block pinned once more, and the caller has to release it. False means that the
// cursor noticed a change before the block was read: nothing is pinned, Block is null, and
// positions taken from the chain so far must not be relied on. A Position equal to the append
// position creates a new block there.
bool TBlobFile::GetBlock(TBlobCursor* Cursor, std::int32_t Position, TBlock*& Block,
                         std::int32_t Count, bool ReadAhead) {
  Block = nullptr;
  const std::int32_t next = header_.NextBlockPosition;
  if (Position == next) {
    if (Position < kBlobHeaderSize || (Position - kBlobHeaderSize) % blockSize_ != 0) {
      RaiseBlockError();
    }
    if (Position > kMaxBlockPosition) RaiseEngineError(kTableFull, TableName());
    std::unique_ptr<TBlock> appended = ObtainCacheBlock(Position);
    // Dirty, so that the file grows to NextBlockPosition at the next flush.
    appended->Clear();
    appended->PinCount = 1;
    Block = appended.get();
    cache_.Insert(std::move(appended));
    // Moved after the block is in the cache, so that a failure up to here leaves the end of the
    // file as it was.
    header_.NextBlockPosition = next + blockSize_;
    header_.BlobHeaderChanged = 1;
    return true;
  }
  CheckBlockLink(Position);
  if (TBlock* hit = cache_.Find(Position)) {
    ++hit->PinCount;
    Block = hit;
    return true;
  }
  // The change check is made on a cache miss and not on a hit. It is skipped under strict change
  // detection and for callers without a cursor.
  if (!owner_->StrictChangeDetection() && Cursor && Cursor->CheckForChanges()) return false;

  std::int32_t count = 1;
  // The smallest limit wins: with 127 blocks a read, 10 wanted and 3 left before the append
  // position, 3 are read.
  if (ReadAhead) count = std::min({blocksPerRead_, Count, (next - Position) / blockSize_});
  ReadBlocks(Position, std::max(count, 1));

  TBlock* loaded = cache_.Find(Position);
  if (!loaded) RaiseBlockError();
  ++loaded->PinCount;
  Block = loaded;
  return true;
}

void TBlobFile::ReadBlocks(std::int32_t Position, std::int32_t Count) {
  const std::size_t length = static_cast<std::size_t>(Count) * blockSize_;
  // The buffer grows to the largest read so far and is kept for the next one.
  if (readBuffer_.size() < length) readBuffer_.resize(length);

  // While the window is open, FlushBlocks skips dirty blocks in this range. ObtainCacheBlock below
  // may flush to make room; a block written and evicted then would be loaded again from the older
  // bytes in the buffer.
  const TReadWindow::TScope window = readWindow_.Open(Position, static_cast<std::int64_t>(length));
  const std::int32_t got =
      ReadAt(Position, readBuffer_.data(), static_cast<std::int32_t>(length), true);
  // An incomplete block at the end is ignored: 1300 bytes at 512 a block count as 2.
  const std::int32_t whole = got / blockSize_;
  // The block asked for is not in the file: it was cut short.
  if (whole == 0) RaiseBlockError();

  // From the far end toward Position, so that Position ends at the chain's head.
  for (std::int32_t i = whole - 1; i >= 0; --i) {
    const std::int32_t position = Position + i * blockSize_;
    std::uint8_t* bytes = readBuffer_.data() + static_cast<std::size_t>(i) * blockSize_;
    if (TBlock* cached = cache_.Find(position)) {
      // A dirty block holds newer data than the file, and a pinned one is in use through a
      // pointer, so neither is overwritten.
      if (!cached->Dirty && cached->PinCount == 0) cached->Load(bytes);
      continue;
    }
    std::unique_ptr<TBlock> block = ObtainCacheBlock(position);
    block->Load(bytes);
    cache_.Insert(std::move(block));
  }
}

void TBlobFile::ReleaseBlock(TBlock* Block) {
  if (Block && Block->PinCount > 0) --Block->PinCount;
}

std::int32_t TBlobFile::FirstFreeBlock() const {
  // A head of 0 means an empty free list; the append position returned instead makes GetBlock
  // extend the file.
  return header_.FreeBlockHead != 0 ? header_.FreeBlockHead : header_.NextBlockPosition;
}

void TBlobFile::NewBlock(TBlobCursor* Cursor, TBlock*& Block) {
  Block = nullptr;
  const std::int32_t head = header_.FreeBlockHead;
  TBlock* block = nullptr;
  // A change noticed here is an error, not a reason to retry: the free list head just read may be
  // out of date.
  if (!GetBlock(Cursor, FirstFreeBlock(), block, 1, false)) RaiseBlockError();
  TBlockHold hold(*this);
  hold.Reset(block);
  if (head != 0) {
    // A block that someone holds, or a list that points back at its own
    // head, is no free block.
    const std::int32_t following = block->NextBlock();
    // GetBlock has added one pin itself, so a count above 1 means another holder.
    if (block->PinCount > 1 || following == head) RaiseBlockError();
    if (following != 0) CheckBlockLink(following);
    // The list moves on only after the next link has been checked, and before Clear wipes that
    // link from the block.
    SetFreeBlockHead(following);
  }
  block->Clear();
  Block = hold.Take();
}

void TBlobFile::FreeBlock(TBlock* Block) {
  // The block goes to the front of the list: freeing A and then B gives B, A, and the next
  // NewBlock takes B. Its data stays until then.
  Block->SetNextBlock(header_.FreeBlockHead);
  SetFreeBlockHead(Block->Position());
}

void TBlobFile::FreeBlobChain(TBlobCursor* Cursor, std::int32_t Stamp, std::int32_t& FirstBlock) {
  if (FirstBlock == 0) return;
  const std::int32_t dataSize = BlockDataSize();
  // First the whole chain is walked and checked, so that a damaged chain
  // leaves the free list untouched.
  std::vector<std::int32_t> chain;
  std::int32_t implied = 1;
  TChainWalk walk(*this);
  // A change noticed by GetBlock starts the walk again from the first block, with the positions
  // gathered so far thrown away.
  for (bool complete = false; !complete;) {
    chain.clear();
    walk.Restart();
    complete = true;
    for (std::int32_t position = FirstBlock; position != 0;) {
      walk.Enter(position);
      TBlock* block = nullptr;
      // The size in the first block tells how far to read ahead. 2000 bytes at 494 a block imply 5
      // blocks, so the second one is read with a count of 4. The first block is read alone because
      // its size is not known yet.
      const std::int32_t ahead = std::max(implied - static_cast<std::int32_t>(chain.size()), 1);
      if (!GetBlock(Cursor, position, block, ahead, !chain.empty())) {
        complete = false;
        break;
      }
      if (chain.empty()) implied = std::max(BlocksFor(block->BlobSize(), dataSize), 1);
      chain.push_back(position);
      // The link is read while the block is pinned; once released, the cache may reuse it.
      position = block->NextBlock();
      ReleaseBlock(block);
    }
  }
  for (std::size_t i = 0; i < chain.size(); ++i) {
    TBlockHold hold(*this);
    TBlock* block = nullptr;
    const auto left = static_cast<std::int32_t>(chain.size() - i);
    // The second pass goes by the gathered positions because FreeBlock overwrites each next link.
    // It cannot start over either, since part of the chain may already be on the free list.
    if (!GetBlock(Cursor, chain[i], block, left, true)) RaiseBlockError();
    hold.Reset(block);
    block->SetBlobStamp(Stamp);
    FreeBlock(block);
  }
  // The caller's link is cleared so that it no longer leads into the free list.
  FirstBlock = 0;
}

bool TBlobFile::FlushBlocks(bool FlushToDisk) {
  std::vector<TBlock*> pending;
  // Blocks inside a read in progress are left out and stay dirty for a later flush.
  cache_.CollectDirty(
      pending, [&](std::int64_t Position) { return !readWindow_.Overlaps(Position, blockSize_); });
  return TBlockCache::WriteBack(
      pending, {.KeyStep = blockSize_, .UnitBytes = static_cast<std::size_t>(blockSize_)},
      writeBuffer_, [](TBlock& Block, std::uint8_t* Target) { Block.Store(Target); },
      [&](std::int64_t First, const std::uint8_t* Bytes, std::size_t Length) {
        // The owner is told after each write that succeeded, so a failure halfway still leaves the
        // earlier writes reported.
        WriteAt(First, Bytes, static_cast<std::int32_t>(Length));
        owner_->SetDataWritten();
      },
      [&] { FlushIfForced(FlushToDisk); });
}

void TBlobFile::DropBlocks() {
  // Dirty blocks go too, and their changes are lost. The memory stays in the pool for reuse.
  cache_.DropAll([&](std::unique_ptr<TBlock> Block) { pool_.Release(Block); });
}

// Brings a cache that grew during a transaction back toward its normal capacity.
void TBlobFile::TrimBlocks() {
  // Highest positions first; blocks still to be written or held stay.
  cache_.Trim(NormalCacheCapacity(), [&](std::unique_ptr<TBlock> Block) { pool_.Release(Block); });
}

// ---------------------------------------------------------------------------
// TBlobFile: lock bytes

bool TBlobFile::LockWrite(const TLockAttempts& Tries) {
  return LockWriteRange(*this, Tries);
}

bool TBlobFile::UnlockWrite() {
  return UnlockWriteRange(*this);
}

bool TBlobFile::LockReaderSlot(std::uint16_t& Slot, const TLockAttempts& Tries) {
  // The qualifier is needed: inside the class the plain name finds this member, which hides the
  // namespace function.
  return norvik::LockReaderSlot(*this, Slot, Tries);
}

bool TBlobFile::UnlockReaderSlot(std::uint16_t Slot) {
  return norvik::UnlockReaderSlot(*this, Slot);
}

// ---------------------------------------------------------------------------
// TBlobBuffer

TBlobBuffer::TBlobBuffer(TBlobFile& File, TBlobCursor* Cursor) : Cursor(Cursor), file_(File) {}

void TBlobBuffer::SetSize(std::uint32_t N) {
  if (N == Size()) return;
  if (N == 0) {
    // Swapping with an empty container gives the memory back, which resizing to zero need not do.
    decltype(content_)().swap(content_);
  } else {
    content_.resize(N);
  }
  Changed = true;
}

// Replaces the content with the chain at FirstBlock, or does nothing when there is none. Every
// block must carry this buffer's stamp; another stamp means the blocks no longer belong to the
// record as the caller knows it. When GetBlock reports a change, reading begins again at the first
// block.
void TBlobBuffer::Load() {
  if (FirstBlock == 0) return;
  const std::int32_t dataSize = file_.BlockDataSize();
  TChainWalk walk(file_);
  for (;;) {
    walk.Restart();
    walk.Enter(FirstBlock);
    TBlockHold current(file_);
    TBlock* block = nullptr;
    if (!file_.GetBlock(Cursor, FirstBlock, block, 1, false)) continue;
    current.Reset(block);
    if (block->BlobStamp() != Stamp) RaiseEngineError(kRecordChanged, file_.TableName());
    const std::uint32_t size = block->BlobSize();
    // No chain of this file holds more; a larger size is never allocated.
    const std::uint64_t room =
        static_cast<std::uint64_t>(file_.NextBlockPosition() - kBlobHeaderSize) /
        file_.BlockSize() * static_cast<std::uint64_t>(dataSize);
    // For example, 10 blocks with 494 data bytes each leave room for 4940 bytes.
    if (size > room) RaiseEngineError(kBlobEndedEarly, file_.TableName());
    content_.resize(size);

    std::uint32_t done = 0;
    bool restart = false;
    while (done < size) {
      if (current->BlobStamp() != Stamp) RaiseEngineError(kRecordChanged, file_.TableName());
      const auto wanted = static_cast<std::int32_t>(std::min<std::uint32_t>(dataSize, size - done));
      const std::int32_t got = current->ReadData(0, wanted, content_.data() + done);
      done += static_cast<std::uint32_t>(got);
      // A short block, a full buffer or the end of the chain ends the walk; the test after the
      // loop tells success from a chain that was too short.
      if (got < wanted || done >= size || current->NextBlock() == 0) break;
      const std::int32_t position = current->NextBlock();
      walk.Enter(position);
      TBlock* following = nullptr;
      if (!file_.GetBlock(Cursor, position, following, BlocksFor(size - done, dataSize), true)) {
        restart = true;
        break;
      }
      // The next block is pinned before the current one is let go, and its link was read while it
      // was held.
      current.Reset(following);
    }
    // The flag carries the restart out of the inner loop, where a continue would merely repeat the
    // same block.
    if (restart) continue;
    // Cleared before the length check, so that partly read content does not count as changed by
    // the user of the buffer.
    Changed = false;
    if (done < size) RaiseEngineError(kBlobEndedEarly, file_.TableName());
    return;
  }
}

void TBlobBuffer::Save() {
  const std::uint32_t size = Size();
  // An empty content leaves an existing chain as it is; removing it takes a call to FreeChain.
  if (size == 0) return;
  const std::int32_t dataSize = file_.BlockDataSize();
  TChainWalk walk(file_);
  TBlockHold current(file_);
  TBlock* block = nullptr;
  std::uint32_t oldSize = 0;
  if (FirstBlock != 0) {
    walk.Enter(FirstBlock);
    if (!file_.GetBlock(Cursor, FirstBlock, block, 1, false)) file_.RaiseBlockError();
    current.Reset(block);
    // Read before SetBlobSize below replaces it.
    oldSize = block->BlobSize();
  } else {
    file_.NewBlock(Cursor, block);
    current.Reset(block);
    // Set as soon as the block exists, so that a failure later in the save does not lose track of
    // the chain.
    FirstBlock = block->Position();
    walk.Enter(FirstBlock);
  }
  block->SetBlobStamp(Stamp);
  // The first block carries the total size; the blocks after it get 0.
  block->SetBlobSize(size);

  // Used as a read-ahead hint, not as a limit: the walk itself follows the links.
  const std::int32_t oldBlocks = BlocksFor(oldSize, dataSize);
  std::int32_t written = 0;
  std::uint32_t done = 0;
  for (;;) {
    // With 494 data bytes a block, 1000 bytes are written as 494, 494 and 12, and the last write
    // sets the used length of its block to 12.
    const auto count = static_cast<std::int32_t>(std::min<std::uint32_t>(dataSize, size - done));
    current->WriteData(0, count, content_.data() + done);
    done += static_cast<std::uint32_t>(count);
    ++written;
    if (done >= size) break;
    TBlockHold following(file_);
    TBlock* next = nullptr;
    if (current->NextBlock() != 0) {
      // The old chain goes on: its next block is reused.
      const std::int32_t position = current->NextBlock();
      walk.Enter(position);
      // Unlike Load, this cannot start over when a change is noticed, because earlier blocks of
      // the chain have already been overwritten.
      if (!file_.GetBlock(Cursor, position, next, std::max(oldBlocks - written, 1), true)) {
        file_.RaiseBlockError();
      }
      following.Reset(next);
    } else {
      file_.NewBlock(Cursor, next);
      following.Reset(next);
      walk.Enter(next->Position());
      // Linked once the new block is known to be good. NewBlock has cleared its own next link, so
      // the chain ends there until another block is added.
      current->SetNextBlock(next->Position());
    }
    next->SetPrevBlock(current->Position());
    next->SetBlobStamp(Stamp);
    next->SetBlobSize(0);
    // Take passes the pin on, so the end of this scope does not release the block that is now
    // current.
    current.Reset(following.Take());
  }
  if (done < size) RaiseEngineError(kBlobEndedEarly, file_.TableName());
  if (current->NextBlock() != 0) {
    // The old chain was longer: its rest goes to the free list.
    std::int32_t rest = current->NextBlock();
    file_.FreeBlobChain(Cursor, Stamp, rest);
    // Without this cut the saved chain would run on into the free list. It comes after the
    // freeing, so that a damaged remainder that fails the check is still linked.
    current->SetNextBlock(0);
  }
  Changed = false;
}

void TBlobBuffer::FreeChain() {
  // FirstBlock is passed by reference and comes back as 0, so the next Save starts a new chain.
  file_.FreeBlobChain(Cursor, Stamp, FirstBlock);
}

}  // namespace norvik
