#pragma once

// TCTable: the table class of the program's forms and routines. A
// TTesselTable that
// - opens tables whose names begin with "ID." or "TMP" (any case) in the id
//   database "dbaseID", whatever database it was given;
// - with CachedUpdates writes every change at once and logs the values from
//   before it in an in-memory undo table: CommitUpdates forgets the log,
//   CancelUpdates plays it back onto the table, oldest row first;
// - rewrites its filter text: an empty filter is always true, and date
//   constants written in the user's date format become "yyyy-mm-dd".

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/query/dataset/tessel_table.h"

namespace norvik {

// The database that "ID." and "TMP" tables live in.
inline constexpr std::string_view kIdDatabaseName = "dbaseID";

// The key field of a table for the undo log: the map's entry for its name up
// to the first "." (upper-cased), else the name followed by "_ID". A compound
// key is a ';'-separated list ("ACCT_NO;YEAR;MONTH" for BUDGET).
std::string ufGetKeyField(std::string_view TableName);

class TCTable : public TTesselTable {
 public:
  explicit TCTable(TComponent* AOwner);
  // Frees the undo table.
  ~TCTable() override;

  // --- Published ---
  bool CachedUpdates() const { return cachedUpdates_; }
  // Only stores the value.
  void SetCachedUpdates(bool Value) { cachedUpdates_ = Value; }

  // --- Public ---
  // A "TMP" table is made, deleted or emptied in "dbaseID".
  void CreateTable() override;
  void DeleteTable() override;
  void EmptyTable() override;
  // Posts unless the table is browsing.
  void PostIfEditing();
  // Keeps the changes: the undo log is emptied.
  void CommitUpdates();
  // Drops a pending edit, plays the undo log back onto the table and empties
  // it (also when the playback fails), then refreshes.
  void CancelUpdates();
  // The filter text after rewriting.
  void SetFilterText(std::string_view Value) override;
  // A logged insert whose post fails is taken out of the log again.
  void Post() override;

  // The undo log; null until the table is opened with CachedUpdates.
  TTesselTable* UndoTable() const { return undoTable_.get(); }

  // Where a diagnostic of the undo log goes; standard error when unset.
  std::function<void(const std::string& Text)> OnShowMessage;

 protected:
  void DoBeforeOpen() override;
  void DoAfterOpen() override;
  void DoBeforeEdit() override;
  void DoBeforePost() override;
  void DoAfterPost() override;
  void DoBeforeDelete() override;

 private:
  enum class TUndoMode { Edit, Insert, Delete };

  void RouteTemporaryTable();
  void upOpenUndoTable();
  void upLogChange(TUndoMode Mode);
  // Puts the undo table on the row of the current record; false when none.
  bool ufFindUndoRecord();
  // The logged insert once posted: its row takes the key values the record
  // was stored with (an auto-increment key gets its number only then).
  void CompleteInsertLog();
  void DropInsertLog();
  void ClearUndoTable();
  void upUndoChanges();
  void upUndoRecord();
  void ShowMessage(const std::string& Text) const;

  std::unique_ptr<TTesselTable> undoTable_;
  // The undo row of the insert being posted; empty when none.
  TBookmark pendingInsert_;
  bool cachedUpdates_ = false;
  bool replaying_ = false;
};

}  // namespace norvik
