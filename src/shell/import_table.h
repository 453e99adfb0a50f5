#pragma once

// The master-data import over a table: the records of a comma-separated text
// file are appended to the table, each value assigned as text to the field
// the user chose for its column, the key drawn from the company counter of the
// key field's name. The rows of an import stay in one transaction until they
// are saved, so they can be undone all together. Free of Qt.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/date_time.h"
#include "platform/core/exceptions.h"
#include "shell/import_rules.h"

namespace norvik {

class TCTable;
class TTesselDatabase;
class TTesselTable;

// The six tables the import offers, by the combo's item index.
struct TImportTarget {
  std::string_view Text;      // the combo's item text
  std::string_view TableName;
  std::string_view KeyField;  // filled from the counter of the same name
};
const std::vector<TImportTarget>& ImportTargets();

// The key field of one of the six tables (without regard to case), '' for
// any other name.
std::string ufImportKeyField(std::string_view TableName);

// Messages of the import.
inline constexpr const char* kMsgDataTypeMismatch = "Please check for the data type mismatch";
inline constexpr const char* kMsgNoFieldSelected = "Please select an item in the List";

// An import file refused before anything was written: it cannot be read, or
// its lines hold what the table cannot take (bad text, a value longer than its
// field, a quoted value never closed). The message names each line; Problems
// are in line order.
class EImportError : public Exception {
 public:
  explicit EImportError(std::string Message);
  explicit EImportError(std::vector<TImportProblem> LineProblems);
  std::vector<TImportProblem> Problems;
};

struct TImportEvents {
  // The next key for the counter named like the key field (ufGetNextNo).
  std::function<std::string(const std::string& CounterName)> NextKey;
  // A value its field refuses: told "Please check for the data type
  // mismatch, <value>"; the row is still posted with its other values.
  std::function<void(const std::string& Message)> OnMismatch;
  // CREA_DATE of every table but the items.
  TDateTime Now = 0;
};

// Holds the rows of an import in one transaction of the table's database
// (the table is opened when closed) until they are kept: Commit writes them
// all, Rollback, or the end of the scope without Commit, drops them all, so
// an import cut short anywhere, also by the process dying, leaves none of its
// rows behind. A transaction already running on the database is joined, and
// its owner decides. A rollback also forgets the dropped rows in the table's
// undo log; after a commit the log still undoes them until it is cleared.
class TImportTransaction {
 public:
  explicit TImportTransaction(TCTable& Table);
  ~TImportTransaction();
  TImportTransaction(const TImportTransaction&) = delete;
  TImportTransaction& operator=(const TImportTransaction&) = delete;

  // When the commit fails, the transaction stays for the rollback.
  void Commit();
  void Rollback();

 private:
  TCTable& table_;
  TTesselDatabase* database_ = nullptr;
  bool owned_ = false;
  bool ended_ = false;
};

// Appends every non-empty record of FileName's text to Table (opened when
// closed) with the values of its columns in the fields Names, in order,
// inside one TImportTransaction committed at the end. Returns the number of
// rows appended. The text is read as ufDecodeImportText says and checked
// whole before anything is written: a line that is no text, holds characters
// the code page cannot store or a value longer than its field refuses the
// file with EImportError. Refuses an empty Names before reading anything.
// When the file cannot be read nothing is written; when a row cannot be
// posted the transaction is rolled back (one the caller runs is left to the
// caller) and the failure raised again: an import never leaves part of a
// file behind.
int upImportTextFile(TCTable& Table, const std::vector<std::string>& Names, const std::string& FileName,
                     const TImportEvents& Events);

// The text of a whole file; raises EImportError, with the reason, when it
// cannot be read (also for a folder).
std::string ufReadTextFile(const std::string& FileName);

}  // namespace norvik
