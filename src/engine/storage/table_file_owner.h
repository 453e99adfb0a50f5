#pragma once

// What the data, index and BLOB files of a table need of the table that owns
// them (TDataTable). The defaults describe a table outside any transaction
// with neutral session settings, so the files can be used on their own.

#include <cstdint>

namespace norvik {

// A file header's change counter after one more change. Other processes only
// compare it for equality, so past its largest value it wraps.
inline std::int32_t RaisedChangeCount(std::int32_t Count) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(Count) + 1u);
}

class TTableFileOwner {
 public:
  virtual ~TTableFileOwner() = default;
  // The table takes part in a transaction: dirty records, pages and blocks
  // stay cached until it commits.
  virtual bool InTransaction() const { return false; }
  // The session's force-buffer-flush setting: every write is flushed to disk.
  virtual bool ForceBufferFlush() const { return false; }
  // The session's strict change detection: changes are looked for at the
  // start of each cursor operation, not before each read.
  virtual bool StrictChangeDetection() const { return false; }
  // The session's budget of cached pages per index; 0 for the file's own
  // default.
  virtual std::int32_t IndexPageCacheSize() const { return 0; }
  // False when the index file says the table has no primary index.
  virtual bool HasPrimaryIndex() const { return true; }
  // The table is scrambled: index pages, BLOB blocks and their headers are
  // scrambled on disk (the data file knows this from its own header).
  virtual bool Encrypted() const { return false; }
  // Something was written to the table's files since it was opened.
  virtual bool DataWritten() const { return written_; }
  virtual void SetDataWritten() { written_ = true; }
  // Inside a transaction the writes to the files are held back in memory
  // until its commit: a full cache may write dirty units there (they stay
  // part of the transaction) instead of growing.
  virtual bool TransactionWritesHeld() const { return false; }
  // A full cache inside a transaction may write its dirty units back.
  bool MayFlushInTransaction() const { return !InTransaction() || TransactionWritesHeld(); }
  // One of the files is about to change on disk.
  virtual void BeforeFileChange() {}

 private:
  bool written_ = false;
};

}  // namespace norvik
