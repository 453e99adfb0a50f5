#pragma once

// The master-file rules under every card form (items, warehouses and the
// later customer, vendor, rep, job and account cards), free of Qt: the
// master table with its undo log and a second cursor for uniqueness tests,
// add mode, the number test (required, unique without regard to case) in
// every save path, New/Save/Cancel/Delete each inside one transaction of the
// company database, the rights tests (the delete right too), one audit row
// per change, the sort keys and the incremental search, the memo stamp, and
// the messages for a record another user changed or deleted.
//
// Questions and messages go through the environment's callbacks, translated
// by its translator; the forms plug in their message boxes.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/query/dataset/program_table.h"
#include "platform/core/date_time.h"

namespace norvik {

// What a subclass says about its master table.
struct TMasterDef {
  std::string FormName;    // "frmInventory"; the rights name is "mnu" + the rest
  std::string Caption;     // the audit rows' form name (translated)
  std::string TableName;   // "INVENTOR.DB"
  std::string IdField;     // record key, drawn from CounterKey
  std::string NoField;     // the number users see
  std::vector<std::string> NoteFields;  // joined with "," into the audit note
  std::string CounterKey;  // ID.DB counter of the record key
  // Base name of the sort-key settings rows (<name>Title, <name>Data) and
  // what a company without those rows gets.
  std::string SortKeyRscName;
  std::string DefaultSortTitles;
  std::string DefaultSortFields;
  std::string EmptyNoMessage;  // "Part No. can not be empty!"
  std::string DuplicateNoMessage = "Duplicated no., Please enter an unique no.!";
  bool UpperCaseNo = false;
  std::string Filter;          // rows the form never shows
  // The question before a delete; empty: none.
  std::string DeleteQuestion;
  // Text fields whose entries are refused beyond a size in bytes (the
  // message names the size), where the field would otherwise cut them.
  std::vector<std::pair<std::string, std::size_t>> TextLimits;
};

struct TMasterEnv {
  // Every text shown or stored passes through it; identity when unset.
  std::function<std::string(const std::string& English)> Translate;
  // Yes/No; true on Yes. Unset: Yes.
  std::function<bool(const std::string& Question)> Confirm;
  // An information box. Unset: nothing shown.
  std::function<void(const std::string& Message)> Inform;
  // One audit row (form name, type, table, record id, document number, note).
  std::function<void(const std::string& FormName, const std::string& Type, const std::string& TableName,
                     const std::string& RecordId, const std::string& DocNo, const std::string& Note)>
      Audit;
};

enum class TAuditKind { Add, Edit, Delete };
const char* ufAuditKindText(TAuditKind Kind);

class TMasterService {
 public:
  TMasterService(TMasterDef Def, TMasterEnv Env);
  virtual ~TMasterService();
  TMasterService(const TMasterService&) = delete;
  TMasterService& operator=(const TMasterService&) = delete;

  const TMasterDef& Def() const { return def_; }
  TCTable& Table() { return *table_; }
  // The second cursor on the same table, never moved with the form.
  TCTable& QueryTable() { return *query_; }
  const std::string& RightsMenuName() const { return rightsName_; }
  bool AddMode() const { return addMode_; }

  // Opens the tables on the first sort key: the last record, or a new one
  // when there is none.
  virtual void Open();
  virtual void Close();

  // The record holds unsaved changes.
  bool Modified() const;
  // "Do you want to save this record?": No cancels the changes (false).
  bool ufConfirmSave();

  // Starts a new record. FromUser: a refusal says why (else it is silent).
  // Pending changes are saved after the question first.
  virtual bool New(bool FromUser);
  // Validates and writes the record in one transaction; in add mode the next
  // new record starts. False when refused (the message was shown) or when a
  // pending-change question was answered No.
  virtual bool Save();
  // Undoes the unsaved changes of the record (and its detail tables).
  virtual void Cancel();
  // Tests the delete right, the subclass's guards and the question, then
  // deletes the record with what hangs on it in one transaction.
  bool Delete();

  // Delete on the memo page: with the delete right and after the question,
  // the record's note (Field) is emptied; the record stays in edit, to be
  // saved or cancelled. False when refused or answered No.
  bool ClearNote(const std::string& Field);

  // Moves; unsaved changes are saved after the question first. False when a
  // save was refused (the move does not happen).
  bool Prior();
  bool Next();
  bool First();
  bool Last();
  // Shows the record whose field holds Value (the key by default); false
  // when there is none or pending changes could not be saved.
  bool ShowRecord(const std::string& Value, const std::string& FieldName = {});
  bool Bof() const;
  bool Eof() const;
  // The table moved to another record through a control bound to it (the
  // navigator list): everything shown of the record follows it, as after
  // the moves above. Nothing happens while the record is being edited or
  // when the record shown is still the same.
  void TableScrolled();

  // Saves without asking (closing, deactivation); true when nothing is left unsaved.
  bool SaveWithoutQuestion();

  // --- Sort keys and incremental search ---
  const std::vector<std::string>& SortTitles() const { return sortTitles_; }
  const std::vector<std::string>& SortFields() const { return sortFields_; }
  int SortKey() const { return sortKey_; }
  // Saves pending changes after the question, then orders by the key.
  void SetSortKey(int Index);
  const std::string& SearchText() const { return searchText_; }
  // One typed character (one or more bytes of the code page): appended and
  // searched. Tab, Enter and Esc do nothing.
  void SearchKey(std::string_view Character);
  // Removes the last character (all of its bytes); with nothing left to
  // remove, goes to the first record.
  void SearchBackspace();
  void ClearSearch() { searchText_.clear(); }

  // --- Memo stamp ---
  // The user may stamp the memo (modify right; the add right while inserting).
  bool ufStampAllowed() const;
  // The user may write the record being edited: the modify right, the add
  // right also while inserting.
  bool ufWriteAllowed() const;

  // The number test of the record being edited: empty or taken by another
  // record (without regard to case). Shows the message; true when invalid.
  bool ufNumberInvalid();

  // Whether Value is in a field (or ';'-list) of another table of the company
  // database; false for an empty value, a missing table or a failure. The
  // cursor lives for the call only.
  static bool ufTransactionExist(std::string_view TableName, std::string_view KeyFields,
                                 std::string_view Value);
  // Sum of QTY_ONHAND of the item's WHDT rows; 0 on failure.
  static double ufGetInvtQty(std::string_view InventId);

  // Runs Body inside one transaction of the company database: posts the
  // master and detail tables, commits and keeps the cached changes. Any
  // failure rolls back, undoes the cached changes and raises again.
  void upPostRecord(const std::function<void()>& Body = {});

  // The record that was shown was changed or deleted by another user: the
  // message, the changes cancelled and the record shown again.
  void upReportChangedRecord();

  // Called after the record shown changed (scroll, new, cancel).
  std::function<void()> OnRecordChanged;

  std::string T(const std::string& English) const;
  bool Ask(const std::string& English) const;
  void Tell(const std::string& English) const;

 protected:
  // Defaults of a new record; the base draws the key from the counter.
  virtual void InitNewRecord();
  // Last checks before the record is posted; false refuses (message shown).
  virtual bool ufRecordValid() { return true; }
  // The message that refuses a delete, or empty.
  virtual std::string ufDeleteRefusal() { return ""; }
  // Inside the delete's transaction, before the record goes.
  virtual void upDeleteDependants() {}
  // After the delete's transaction committed.
  virtual void upAfterDelete() {}
  // Before the record is posted (fields filled from others).
  virtual void upBeforePost() {}
  // The tables saved and cancelled with the master (cached updates on).
  virtual std::vector<TCTable*> DetailTables() { return {}; }
  // After the save's commit.
  virtual void upAfterSave() {}
  // Another record is shown (or the same one again after a save or cancel).
  virtual void upRecordShown() {}

  // A new company table component owned by the service.
  TCTable* MakeTable(std::string_view TableName, bool Cached);
  std::string NextKey(std::string_view CounterKey);
  void WriteAudit(TAuditKind Kind, const std::string& RecordId, const std::string& DocNo,
                  const std::string& Note);
  std::string AuditNote() const;
  void ChangeRecord();

  TMasterDef def_;
  TMasterEnv env_;

 private:
  // Saves or drops pending changes, leaves add mode, moves.
  bool MoveOutOfAddMode(void (TDataSet::*Move)());
  void LoadSortKeys();
  void ApplySortKey();
  void SearchNearest();
  void TableBeforeEdit(TDataSet* DataSet);
  void GuardTextLimits();

  std::unique_ptr<TComponent> owner_;
  TCTable* table_ = nullptr;
  TCTable* query_ = nullptr;
  std::string rightsName_;
  bool addMode_ = false;
  std::vector<std::string> sortTitles_;
  std::vector<std::string> sortFields_;
  int sortKey_ = 0;
  std::string searchText_;
  bool reporting_ = false;
  // The key of the record last shown.
  std::string shownKey_;
  bool changingRecord_ = false;
};

// The memo stamp: date text, a blank, time text, " (user)" when there is a
// user name, then CR LF.
std::string ufMemoStampText(std::string_view DateText, std::string_view TimeText, std::string_view UserName);

// The memo text search, without regard to case, within lines (a match does
// not span a line break). Down: the first occurrence at or after Caret (after
// it when the caret sits on the previous match, OnMatch); up: the last one
// that ends at or before Caret. The match's position, or npos: "No Match Found".
std::size_t ufFindMemoText(std::u16string_view Memo, std::u16string_view Text, std::size_t Caret, bool Down,
                           bool OnMatch);

// Text with its last character removed (all of its bytes, in the current
// code page).
std::string ufWithoutLastChar(std::string_view Text);

// A filter literal: the text in single quotes, quotes inside doubled.
std::string ufFilterQuote(std::string_view Text);

}  // namespace norvik
