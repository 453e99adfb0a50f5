#pragma once

// The transaction frame of the statements that write many records (INSERT ...
// SELECT, UPDATE, DELETE): the statement's own transaction when the target's
// directory is outside one, committed in steps of the commit interval; inside
// the caller's transaction, commits only when COMMIT INTERVAL was written, and
// those leave the caller's transaction open.

#include <cstdint>

namespace norvik {

class TDataCursor;
class TDataDirectory;
class TDataQuery;

class TStatementTransaction {
 public:
  // Refuses a commit interval below 1 before anything is written, then starts
  // the statement's own transaction when the target's directory has none.
  TStatementTransaction(TDataQuery& Query, TDataCursor& Target);
  // Rolls the statement's own transaction back unless Finish ran; the
  // caller's transaction is left as it is.
  ~TStatementTransaction();
  TStatementTransaction(const TStatementTransaction&) = delete;
  TStatementTransaction& operator=(const TStatementTransaction&) = delete;

  // One more record written: RowCount and the intermediate commits.
  void RecordWritten();
  // The final commit of the statement's own transaction; RowCount is the
  // number of records written.
  void Finish();

  bool OwnTransaction() const { return own_; }
  std::int32_t Interval() const { return interval_; }

 private:
  void IntermediateCommit();

  TDataQuery& query_;
  TDataCursor& target_;
  TDataDirectory& directory_;
  bool own_ = false;
  bool finished_ = false;
  std::int32_t interval_ = 0;
  std::int32_t count_ = 0;
};

}  // namespace norvik
