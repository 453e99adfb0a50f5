// Index maintenance through the cursor: the key operations of record
// editing, defining and building indexes from the records, deleting them,
// and recovery after the index file was lost.

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#include "engine/storage/btree.h"
#include "engine/storage/cursor_scopes.h"
#include "engine/storage/data_cursor.h"
#include "engine/storage/data_table.h"
#include "engine/storage/engine_error_codes.h"
#include "engine/storage/engine_errors.h"
#include "engine/storage/field_types.h"
#include "engine/storage/text_utils.h"
#include "platform/core/conversions.h"

namespace norvik {

namespace {

// An index build's page cache holds more pages (4 MB), so that the pages it
// writes go out in long runs and inserts of later batches find theirs
// cached; it returns to its normal size when the build ends.
class TPageReserve {
 public:
  static constexpr int kBuildPages = 1024;
  TPageReserve(TIndexFile& File, std::uint8_t Slot) : file_(File) {
    file_.ReservePages(Slot, kBuildPages);
  }
  ~TPageReserve() {
    try {
      file_.TrimPages(false);
    } catch (...) {
    }
  }
  TPageReserve(const TPageReserve&) = delete;
  TPageReserve& operator=(const TPageReserve&) = delete;

 private:
  TIndexFile& file_;
};

// Key bytes an index build sorts at a time (the keys of 1,000,000 records of
// a short key fit many times over; very long keys go in several batches).
constexpr std::size_t kBuildBatchBytes = std::size_t{64} << 20;

// The keys of an index build, with their record numbers, packed one after
// the other, and their order once sorted.
class TKeyBatch {
 public:
  explicit TKeyBatch(std::size_t KeyLength)
      : keyLength_(KeyLength),
        stride_(KeyLength + sizeof(std::int32_t)),
        limit_(std::max<std::size_t>(kBuildBatchBytes / stride_, 1)) {}

  // Room for Keys keys at once (no more than one batch), so that filling
  // does not reallocate.
  void Reserve(std::size_t Keys) {
    bytes_.resize(std::max(bytes_.size(), std::min(Keys, limit_) * stride_));
  }
  // Room for the next key, which Add then files under RecordNo.
  std::uint8_t* NextKey() {
    if ((count_ + 1) * stride_ > bytes_.size()) {
      // Doubling, but never beyond one batch.
      const std::size_t grown = std::max(bytes_.size() * 2, (count_ + 1) * stride_);
      bytes_.resize(std::min(grown, limit_ * stride_));
    }
    return bytes_.data() + count_ * stride_;
  }
  void Add(std::int32_t RecordNo) {
    std::memcpy(bytes_.data() + count_ * stride_ + keyLength_, &RecordNo, sizeof RecordNo);
    ++count_;
  }
  bool Full() const { return count_ >= limit_; }
  bool Empty() const { return count_ == 0; }
  void Clear() {
    count_ = 0;
    order_.clear();
  }

  // Key order by Compare, equal keys by record number (the order in which
  // inserts in slot order would have put them). Keys that compare as bytes
  // (Prefix not None) are first told apart by their first eight bytes, taken
  // as one number, so that most comparisons need no call.
  enum class TPrefix { None, Ascending, Descending };
  template <typename TCompare>
  void Sort(TCompare&& Compare, TPrefix Prefix) {
    struct TItem {
      std::uint64_t Prefix;
      std::uint32_t Entry;
    };
    std::vector<TItem> items(count_);
    for (std::size_t i = 0; i < count_; ++i) {
      std::uint64_t prefix = 0;
      if (Prefix != TPrefix::None) {
        const std::uint8_t* key = Key(static_cast<std::uint32_t>(i));
        for (std::size_t b = 0; b < 8; ++b) {
          prefix = prefix << 8 | (b < keyLength_ ? key[b] : 0u);
        }
        if (Prefix == TPrefix::Descending) prefix = ~prefix;
      }
      items[i] = {prefix, static_cast<std::uint32_t>(i)};
    }
    std::sort(items.begin(), items.end(), [&](const TItem& A, const TItem& B) {
      if (A.Prefix != B.Prefix) return A.Prefix < B.Prefix;
      const int order = Compare(Key(A.Entry), Key(B.Entry));
      return order != 0 ? order < 0 : RecordNo(A.Entry) < RecordNo(B.Entry);
    });
    order_.resize(count_);
    for (std::size_t i = 0; i < count_; ++i) order_[i] = items[i].Entry;
  }
  std::size_t Count() const { return count_; }
  // The I-th entry in sorted order.
  const std::uint8_t* SortedKey(std::size_t I) const { return Key(order_[I]); }
  std::int32_t SortedRecordNo(std::size_t I) const { return RecordNo(order_[I]); }
  TSortedEntries Sorted() const { return {bytes_.data(), stride_, order_}; }

 private:
  const std::uint8_t* Key(std::uint32_t Entry) const { return bytes_.data() + Entry * stride_; }
  std::int32_t RecordNo(std::uint32_t Entry) const {
    std::int32_t number;
    std::memcpy(&number, Key(Entry) + keyLength_, sizeof number);
    return number;
  }

  std::size_t keyLength_;
  std::size_t stride_;
  std::size_t limit_;
  std::size_t count_ = 0;
  std::vector<std::uint8_t> bytes_;
  std::vector<std::uint32_t> order_;
};

}  // namespace

// --- Keys ---

bool TDataCursor::KeyExists(const std::uint8_t* Key) {
  return TBTree::KeyExistsSettled(table_->IndexFile(), *this, Key);
}

bool TDataCursor::IsDuplicateKey(const std::uint8_t* Key) {
  return unique_ && KeyExists(Key);
}

void TDataCursor::RaiseDuplicateKey() const {
  // The index whose key is duplicate, which an edit checks without making it current.
  RaiseEngineError(kDuplicateKey, ErrorName(), {},
                   table_->IndexFile().GetIndexDef(indexNo_).IndexName);
}

void TDataCursor::InsertKey(const std::uint8_t* Key, std::int32_t RecordNo) {
  TBTree(table_->IndexFile(), *this).InsertKey(Key, RecordNo);
}

void TDataCursor::WriteDeferredLiveKeys() {
  if (deferredLiveKeys_.empty()) return;
  std::vector<std::uint8_t> entries;
  entries.swap(deferredLiveKeys_);
  TCursorIndexScope index(*this);
  index.Switch(static_cast<std::uint8_t>(kDeletedSlotsIndex));
  const std::size_t count = entries.size() / kDeferredEntrySize;
  const auto entry = [&](std::size_t I) { return entries.data() + I * kDeferredEntrySize; };
  std::size_t written = 0;
  try {
    if (table_->IndexFile().RootPage(kDeletedSlotsIndex) == 0) {
      // Equal keys keep the order they were appended in, as inserts leave them.
      std::vector<std::uint32_t> order(count);
      std::iota(order.begin(), order.end(), 0u);
      // The keys mostly arrive in order already (records appended one after
      // the other): one pass tells, and the sort is left out.
      const auto before = [&](std::uint32_t A, std::uint32_t B) {
        return CompareKeys(entry(A), entry(B), kDeferredKeySize) < 0;
      };
      if (!std::is_sorted(order.begin(), order.end(), before)) {
        std::stable_sort(order.begin(), order.end(), before);
      }
      TBTree(table_->IndexFile(), *this)
          .LoadSorted({.Entries = entries.data(), .Stride = kDeferredEntrySize, .Order = order});
      written = count;
    } else {
      for (; written < count; ++written) {
        std::int32_t number = 0;
        std::memcpy(&number, entry(written) + kDeferredKeySize, sizeof number);
        InsertKey(entry(written), number);
      }
    }
  } catch (...) {
    // What was not written stays aside for the next use of the index.
    deferredLiveKeys_.assign(entries.begin() + static_cast<std::ptrdiff_t>(written * kDeferredEntrySize),
                             entries.end());
    throw;
  }
}

void TDataCursor::DeleteKey(const std::uint8_t* Key, std::int32_t RecordNo) {
  TIndexFile& file = table_->IndexFile();
  if (file.RootPage(indexNo_) == 0) {
    RaiseEngineError(kIndexPagesCorrupt, ErrorName(), {}, indexName_);
  }
  TBTree tree(file, *this);
  if (RecordNo == 0) {
    // The first entry of the key.
    std::vector<std::uint8_t> found(keyLength_, 0);
    const std::int32_t ordinal = tree.CountBelow(Key) + 1;
    if (!tree.EntryAt(ordinal, RecordNo, found.data()) ||
        CompareKeys(found.data(), Key, keyLength_) != 0) {
      RaiseEngineError(kIndexPagesCorrupt, ErrorName(), {}, indexName_);
    }
  }
  tree.DeleteKey(Key, RecordNo);
}

void TDataCursor::DeleteKeyChecked(const std::uint8_t* Key, std::int32_t RecordNo) {
  if (!KeyExists(Key)) RaiseEngineError(kIndexPagesCorrupt, ErrorName(), {}, indexName_);
  DeleteKey(Key, RecordNo);
}

void TDataCursor::ReplaceKey(const std::uint8_t* OldKey, const std::uint8_t* NewKey,
                             std::int32_t RecordNo) {
  if (!KeyExists(OldKey)) RaiseEngineError(kIndexPagesCorrupt, ErrorName(), {}, indexName_);
  DeleteKey(OldKey, RecordNo);
  InsertKey(NewKey, RecordNo);
}

void TDataCursor::IncrementRecordCount() {
  table_->IndexFile().IncIndexRecordCount();
}

void TDataCursor::DecrementRecordCount() {
  table_->IndexFile().DecIndexRecordCount();
}

// --- Definitions ---

int TDataCursor::GetIndexCount() const {
  RequireOpen();
  return table_->SecondaryIndexCount();
}

void TDataCursor::CheckIndexKeyLength(TIndexDef& Descriptor, std::string_view Name) {
  std::size_t length = 0;
  std::uint8_t count = 0;
  for (std::size_t k = 0; k < kMaxKeyFields && Descriptor.FieldNumbers[k] != 0; ++k) {
    const TFieldDescriptor& field = fields_.GetTableFieldDesc(Descriptor.FieldNumbers[k]);
    Descriptor.FieldTypes[k] = field.FieldType;
    length += field.PhysicalSize + 1u;
    ++count;
  }
  if (length > kMaxKeyFieldsLength) RaiseEngineError(kInvalidKeySize, ErrorName(), {}, Name);
  Descriptor.IndexFieldCount = count;
  Descriptor.KeyLength = static_cast<std::uint16_t>(
      length + (Descriptor.Unique || length == 0 ? 0 : kKeySuffixLength));
}

void TDataCursor::AddPrimaryIndex(TIndexDef Descriptor) {
  RequireOpen();
  CheckExclusive();
  CheckWritable();
  Descriptor.Unique = true;
  CheckIndexKeyLength(Descriptor, "Primary");
  table_->IndexFile().DefinePrimaryIndex(Descriptor);
  table_->MarkHeadersChanged({.Index = true});
  if (!table_->IndexFile().NoPrimaryIndex() && table_->RecordSlotCount() > 0) BuildIndex(0);
  if (indexNo_ == 0) EnterIndex(0, "");
  MoveToBOF();
}

void TDataCursor::AddIndex(TIndexDef Descriptor) {
  RequireOpen();
  CheckExclusive();
  CheckWritable();
  CheckIndexKeyLength(Descriptor, Descriptor.IndexName);
  if (Descriptor.KeyLength == 0) {
    RaiseEngineError(kInvalidKeySize, ErrorName(), {}, Descriptor.IndexName);
  }
  table_->IndexFile().AddSecondaryIndex(Descriptor);
  table_->MarkHeadersChanged({.Index = true});
  if (table_->RecordSlotCount() > 0) BuildIndex(static_cast<std::uint8_t>(GetIndexCount()));
  MoveToBOF();
}

void TDataCursor::BuildIndex(std::uint8_t IndexNo) {
  // The keys are read in slot order, sorted, and the tree is filled
  // bottom-up from them; keys beyond the first batch are inserted in key
  // order into the tree built so far.
  try {
    TCursorIndexScope restore(*this);
    TPageReserve reserve(table_->IndexFile(), IndexNo);
    SetIndexNo(IndexNo);
    TDataFile& file = table_->DataFile();
    TKeyBatch batch(keyLength_);
    batch.Reserve(static_cast<std::size_t>(std::max(table_->RecordCount(), 0)));
    const auto settle = [&] {
      if (batch.Empty()) return;
      // Without a language keys compare as bytes (reversed for a descending index).
      const auto prefix = fields_.LanguageId() != 0 ? TKeyBatch::TPrefix::None
                          : keyLayout_.Descending   ? TKeyBatch::TPrefix::Descending
                                                    : TKeyBatch::TPrefix::Ascending;
      batch.Sort(
          [&](const std::uint8_t* A, const std::uint8_t* B) {
            return CompareKeys(A, B, keyLength_);
          },
          prefix);
      // A unique index over duplicate keys is refused: the records stay.
      for (std::size_t i = 1; unique_ && i < batch.Count(); ++i) {
        if (CompareKeys(batch.SortedKey(i - 1), batch.SortedKey(i), keyLength_) == 0) {
          RaiseDuplicateKey();
        }
      }
      if (table_->IndexFile().RootPage(IndexNo) == 0) {
        TBTree(table_->IndexFile(), *this).LoadSorted(batch.Sorted());
      } else {
        for (std::size_t i = 0; i < batch.Count(); ++i) {
          if (IsDuplicateKey(batch.SortedKey(i))) RaiseDuplicateKey();
          InsertKey(batch.SortedKey(i), batch.SortedRecordNo(i));
        }
      }
      batch.Clear();
    };
    // The records are copied in runs of whole reads, past the record cache.
    // A build holds the table exclusively or under its write lock, so no
    // other process can change it: the runs need no change check.
    std::vector<std::uint8_t> record(static_cast<std::size_t>(file.RecordSize()));
    for (std::int32_t n = 1; n <= file.RecordCount(); ++n) {
      file.CopyRecordStepping(nullptr, n, TReadDirection::Forward, record.data(), record.size());
      if (record[0] == 0) {
        BuildKey(record.data(), batch.NextKey());
        batch.Add(n);
      }
      if (batch.Full()) settle();
      if (indexProgressHandler_) {
        const auto percent = static_cast<int>(std::int64_t{n} * 100 / file.RecordCount());
        indexProgressHandler_(n, percent);
      }
    }
    settle();
  } catch (...) {
    RemoveFailedIndex(IndexNo);
    throw;
  }
  table_->MarkHeadersChanged({.Index = true});
}

void TDataCursor::RemoveFailedIndex(std::uint8_t IndexNo) {
  try {
    DeleteIndexNo(IndexNo, TIndexRemoval::RemoveDefinition);
  } catch (...) {
    // The build's own failure is the one to report.
  }
}

void TDataCursor::DeleteIndex(std::string_view Name) {
  RequireOpen();
  CheckExclusive();
  CheckWritable();
  TIndexFile& file = table_->IndexFile();
  const std::string wanted = Trim(Name);
  int found = -1;
  for (int slot = 0; slot <= file.SecondaryIndexCount() && found < 0; ++slot) {
    if (SameText(wanted, Trim(file.GetIndexDef(slot).IndexName))) found = slot;
  }
  if (found < 0) RaiseEngineError(kInvalidIndexName, ErrorName(), {}, Name);
  DeleteIndexNo(found, TIndexRemoval::RemoveDefinition);
  // The index the cursor stood on may be gone or renumbered: it goes to the
  // primary index, or to record order without one.
  EnterIndex(0, "");
  MoveToBOF();
}

void TDataCursor::DeleteIndexNo(int IndexNo, TIndexRemoval Removal) {
  RequireOpen();
  TIndexFile& file = table_->IndexFile();
  const std::int32_t root = file.RootPage(IndexNo);
  if (root != 0) {
    TCursorIndexScope restore(*this);
    SetIndexNo(static_cast<std::uint8_t>(IndexNo));
    FreeIndexPages(root);
    file.SetRootPage(IndexNo, 0);
  }
  if (Removal == TIndexRemoval::RemoveDefinition) {
    if (IndexNo == 0) {
      // Cleared as well, so that a primary index can be defined again.
      file.SetIndexDescriptor(0, TIndexDef{});
      file.SetNoPrimaryIndex(true);
    } else {
      file.RemoveIndex(IndexNo, true);
    }
  }
  table_->MarkHeadersChanged({.Index = true});
}

void TDataCursor::FreeIndexPages(std::int32_t Page) {
  TBTree(table_->IndexFile(), *this).FreeIndexPages(Page);
}

void TDataCursor::WriteIndexDescriptor(int IndexNo, const TIndexDef& Descriptor) {
  RequireOpen();
  TIndexDef def = Descriptor;
  def.RootPage = 0;
  table_->IndexFile().SetIndexDescriptor(IndexNo, def);
  table_->IndexFile().SetRootPage(IndexNo, 0);
  if (IndexNo == indexNo_) LoadIndexInfo();
}

void TDataCursor::WriteIndexFields(int IndexNo, const TIndexDef& Descriptor) {
  RequireOpen();
  table_->IndexFile().RenameIndex(IndexNo, Descriptor);
  if (IndexNo == indexNo_) LoadIndexInfo();
}

// --- Recovery ---

void TDataCursor::RebuildIndexes(std::span<const TIndexDef> Definitions) {
  RequireOpen();
  CheckWritable();
  TIndexFile& index = table_->IndexFile();
  TDataFile& data = table_->DataFile();
  {
    TTableWriteLock lock(*table_);
    try {
      TCursorIndexScope restore(*this);
      index.SetNoPrimaryIndex(true);
      SetIndexNo(static_cast<std::uint8_t>(kDeletedSlotsIndex));
      // Whatever the deleted-slots index held is made anew from the records.
      if (index.RootPage(kDeletedSlotsIndex) != 0) {
        FreeIndexPages(index.RootPage(kDeletedSlotsIndex));
        index.SetRootPage(kDeletedSlotsIndex, 0);
      }
      index.SetIndexRecordCount(0);
      std::uint8_t key[5];
      for (std::int32_t n = 1; n <= data.RecordCount(); ++n) {
        TRecordPin record(data);
        while (!data.GetRecord(this, n, record.Slot(), TReadDirection::Forward,
                               /*ReadAhead=*/true)) {
        }
        if (!record->Deleted()) index.IncIndexRecordCount();
        BuildDeletedSlotKey(record->Data(), key);
        InsertKey(key, n);
      }
      for (std::size_t i = 0; i < Definitions.size(); ++i) {
        TIndexDef def = Definitions[i];
        if (i == 0 && def.IndexName.empty()) {
          def.Unique = true;
          CheckIndexKeyLength(def, "Primary");
          index.DefinePrimaryIndex(def);
          if (!index.NoPrimaryIndex()) BuildIndex(0);
        } else {
          CheckIndexKeyLength(def, def.IndexName);
          index.AddSecondaryIndex(def);
          BuildIndex(static_cast<std::uint8_t>(index.SecondaryIndexCount()));
        }
      }
    } catch (...) {
      table_->FlushBuffers({.ForceHeaders = {.Data = true, .Index = true}});
      throw;
    }
    table_->MarkHeadersChanged({.Data = true, .Index = true});
    table_->FlushBuffers({.ForceHeaders = {.Data = true, .Index = true}});
  }
  LoadIndexInfo();
  RefreshRange();
}

}  // namespace norvik
