/*
 * Runs a multi-record statement inside a transaction that commits in steps. The constructor fixes
 * ownership and interval, RecordWritten counts and commits at each full step, and Finish makes the
 * last commit; without Finish, the destructor rolls back the statement's own uncommitted work.
 */
#include "engine/query/sql/modification_transaction.h"

#include <algorithm>
#include <string>

#include "engine/query/sql/statement_model.h"
#include "engine/storage/data_cursor.h"
#include "engine/storage/data_session.h"

namespace norvik {

namespace {

// Keeps one step's changes near 256 KB of records, never above 8191 records.
constexpr std::int32_t kCommitStepBytes = 262140;
constexpr std::int32_t kMaxCommitInterval = 8191;

}  // namespace

TStatementTransaction::TStatementTransaction(TDataQuery& Query, TDataCursor& Target)
    : query_(Query), target_(Target), directory_(*Target.Directory()) {
  if (Query.CommitIntervalGiven && Query.CommitInterval <= 0) {
    RaiseSqlError("COMMIT INTERVAL specified (" + std::to_string(Query.CommitInterval) +
                  ") is invalid, it must be greater than 0");
  }
  own_ = !directory_.InTransaction();
  if (own_) {
    directory_.StartTransaction();
    if (!Query.CommitIntervalGiven) {
      const std::int32_t RecordSize = std::max(Target.GetRecordSize(), 1);
      // A 100-byte record gives 2621 records a step, a 20-byte one 8191 instead of 13107, and a
      // record above 262140 bytes still gives 1.
      Query.CommitInterval = std::clamp(kCommitStepBytes / RecordSize, 1, kMaxCommitInterval);
    }
  }
  interval_ = Query.CommitInterval;
}

TStatementTransaction::~TStatementTransaction() {
  if (!own_ || finished_) return;
  try {
    directory_.Rollback();
  } catch (...) {  // the statement's own failure is the one reported
  }
}

void TStatementTransaction::IntermediateCommit() {
  directory_.Commit(false);
  target_.StoreChangeCounts();
}

void TStatementTransaction::RecordWritten() {
  ++count_;
  const bool AtStep = interval_ > 0 && count_ % interval_ == 0;
  // In its own transaction RowCount moves only with commits: with interval 1000, a failure after
  // 2500 records leaves 2000 committed and reported.
  if (own_) {
    if (AtStep) {
      IntermediateCommit();
      query_.RowCount = count_;
    }
    return;
  }
  query_.RowCount = count_;
  if (query_.CommitIntervalGiven && AtStep) IntermediateCommit();
}

void TStatementTransaction::Finish() {
  if (own_ && !finished_) directory_.Commit(true);
  finished_ = true;
  query_.RowCount = count_;
}

}  // namespace norvik
