/*
 * Helpers for datasets and tables: opening, transactions, indexes, record edits, the deletion
 * history, and copying or emptying whole tables. Many of them turn a failure into a false result
 * or a notice, so callers must look at the result where there is one. upCheckIndexes derives the
 * fields of a missing index from its name and builds it through ufAddIndex, which needs the
 * exclusive access that ufOpenExclusive obtains. ufUpdateFields and upSetPostFlag leave the record
 * in edit state, and posting it is up to the caller.
 */
#include "common/table_utils.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>

#include "common/counters.h"
#include "common/notices.h"
#include "common/program_settings.h"
#include "engine/query/dataset/database.h"
#include "engine/query/dataset/tessel_table.h"
#include "engine/storage/engine_error_codes.h"
#include "engine/storage/engine_exception.h"
#include "platform/core/conversions.h"
#include "platform/core/date_time.h"
#include "platform/core/exceptions.h"
#include "platform/core/string_list.h"
#include "platform/data/data_link.h"
#include "platform/data/database_error.h"
#include "platform/data/field.h"
#include "platform/data/field_defs.h"
#include "platform/data/index_defs.h"

namespace norvik {

namespace {

// Limits both the edit attempts in ufUpdateFields and the key attempts in upLogDeletion.
constexpr int kUpdateAttempts = 10;

bool StartsWithText(std::string_view Text, std::string_view Prefix) {
  return Text.size() >= Prefix.size() && SameText(Text.substr(0, Prefix.size()), Prefix);
}

// Keys of deletion rows without a journal id: "~" sorts after every counter value.
constexpr char kOwnKeyMark = '~';

// The next free key of the deletion rows that have no journal id.
std::string NextOwnDeletionKey(TTesselTable& History) {
  // Starts at the first key at or after "~" and reads on until a key lacks the mark. The greatest
  // key is found by comparing the strings here, not by trusting the last row read.
  std::string last;
  History.FindNearest({Variant(std::string(1, kOwnKeyMark))});
  while (!History.Eof()) {
    const std::string key = History.FieldByName("JOURHD_ID")->AsString();
    if (key.empty() || key.front() != kOwnKeyMark) break;
    if (key > last) last = key;
    History.Next();
  }
  // The mark is cut off before counting up and put back afterwards, so only the counter part
  // changes. With no such row yet, the key is "~00001".
  return std::string(1, kOwnKeyMark) + (last.empty() ? "00001" : ufIncBase62(last.substr(1)));
}

// Sets the fields of the deletion row being edited or inserted.
void FillDeletionRow(TTesselTable& History, std::string_view JourNo, std::string_view UserId,
                     std::string_view IrsNo, std::string_view InvoNo, std::string_view InvoHdId,
                     std::string_view ReceNo, std::string_view ReceHdId) {
  auto set = [&](const char* name, std::string_view value) {
    History.FieldByName(name)->SetAsString(std::string(value));
  };
  set("JOUR_NO", JourNo);
  History.FieldByName("DEL_DATE")->SetAsDateTime(Date());
  set("USER_ID", UserId);
  set("UPDATED", "N");
  set("IRS_NO", IrsNo);
  set("INVO_NO", InvoNo);
  set("INVOHD_ID", InvoHdId);
  set("RECE_NO", ReceNo);
  set("RECEHD_ID", ReceHdId);
}

// Without a data root the folder is "temp" below the current directory.
std::filesystem::path TempFolder() {
  const std::string& root = ProgramSettings().gExeDir;
  return (root.empty() ? std::filesystem::path(".") : std::filesystem::path(root)) / "temp";
}

}  // namespace

// ---- Open, close and transactions ----

bool ufOpenDataSet(TDataSet& DataSet) {
  try {
    // A dataset that is already open counts as success and is not opened again.
    if (!DataSet.Active()) DataSet.Open();
    return DataSet.Active();
  } catch (...) {
    return false;
  }
}

bool ufCloseDataSet(TDataSet& DataSet) {
  try {
    // False means either that there was nothing to close or that closing failed.
    if (!DataSet.Active()) return false;
    DataSet.Close();
    return true;
  } catch (...) {
    return false;
  }
}

void upStartTransaction(TTesselDatabase& Database) {
  // Joins a transaction that is already running. The caller gets no sign of which case applied, so
  // it must know who is to commit.
  if (!Database.InTransaction()) Database.StartTransaction();
}

void upRunInTransaction(TTesselDatabase& Database, const std::function<void()>& Work) {
  // Inside an outer transaction nothing is committed here: the changes made by Work stand or fall
  // with the outer one.
  if (Database.InTransaction()) {
    Work();
    return;
  }
  TDatabaseTransaction transaction(Database);
  Work();
  // Reached only when Work returns normally; an exception from Work skips the commit and goes on
  // to the caller.
  transaction.Commit();
}

bool ufOpenExclusive(TTesselTable& Table, const TRetryQuestion& AskRetry) {
  const bool wasActive = Table.Active();
  for (;;) {
    try {
      // On success the table stays exclusive, and the caller has to switch that off again, as
      // ufAddIndex does.
      Table.SetExclusive(true);
      Table.Open();
      return true;
    } catch (const EDatabaseError&) {
      const std::string question = "Could not open table exclusively: " + Table.Name() +
                                   "\r\n" + "  - OK to retry" + "\r\n" + "  - Cancel to abort";
      // An empty AskRetry counts as Cancel, so a caller without a user to ask gets false at the
      // first refusal instead of looping.
      if (AskRetry && AskRetry(question)) continue;
      // Giving up goes back to shared mode and reopens the table only if it was open on entry.
      Table.SetExclusive(false);
      if (wasActive) Table.Open();
      return false;
    }
  }
}

// ---- Indexes ----

bool ufIndexExists(TTesselTable& Table, std::string_view IndexName) {
  TStringList names;
  Table.GetIndexNames(names);
  for (int i = 0; i < names.Count(); ++i) {
    if (SameText(names[i], IndexName)) return true;
  }
  return false;
}

std::string ufIndexToFields(std::string_view IndexName) {
  // "byCustNo" gives "CustNo". A name starting with "cp" gives an empty text, which tells
  // upCheckIndexes that no field can be derived. Any other name is taken as the field name itself.
  if (StartsWithText(IndexName, "by")) return std::string(IndexName.substr(2));
  if (StartsWithText(IndexName, "cp")) return {};
  return std::string(IndexName);
}

bool ufAddIndex(TTesselTable& Table, std::string_view IndexName, std::string_view Fields,
                const TRetryQuestion& AskRetry) {
  const bool wasActive = Table.Active();
  const bool wasReadOnly = Table.ReadOnly();
  // The table is closed before its mode is changed, so the new read-only and exclusive settings
  // apply to the next open.
  Table.Close();
  Table.SetReadOnly(false);
  bool added = false;
  // The table is closed at this point, so a refused exclusive open leaves it closed; the old state
  // is restored further down.
  if (ufOpenExclusive(Table, AskRetry)) {
    try {
      Table.AddIndex(IndexName, Fields, {ixCaseInsensitive});
      added = true;
    } catch (const EDatabaseError&) {
      ShowNotice(TNoticeKind::Message, "AddIndex error...");
    }
  }
  // These steps follow success, refusal and an AddIndex error alike. Both modes are put back
  // before the table is reopened, so other users are not shut out.
  Table.Close();
  Table.SetExclusive(false);
  Table.SetReadOnly(wasReadOnly);
  if (wasActive) Table.Open();
  return added;
}

void upCheckIndexes(TTesselTable& Table, TStringList& IndexNames, TStringList& Labels,
                    TStringList& Added, const TRetryQuestion& AskRetry) {
  Added.Clear();
  // The index advances in the body only, because deleting a name must leave the position where it
  // is.
  for (int i = 0; i < IndexNames.Count();) {
    const std::string name = IndexNames[i];
    if (ufIndexExists(Table, name)) {
      ++i;
      continue;
    }
    const std::string fields = ufIndexToFields(name);
    if (fields.empty()) {
      // The next name moves into this position.
      IndexNames.Delete(i);
      // Labels runs parallel to IndexNames and loses the same position; it may be the shorter
      // list, hence the test.
      if (i < Labels.Count()) Labels.Delete(i);
      continue;
    }
    // A name whose index could not be built stays in IndexNames; only Added tells which ones were
    // created.
    if (ufAddIndex(Table, name, fields, AskRetry)) Added.Add(name);
    ++i;
  }
}

void upSetMasterDetail(TDataSource* MasterSource, TTesselTable& Table, std::string_view IndexName,
                       std::string_view MasterFields) {
  Table.SetIndexName(IndexName);
  Table.SetMasterFields(MasterFields);
  // The master source is set last, when the index and the linking fields it works with are already
  // in place.
  Table.SetMasterSource(MasterSource);
}

// ---- Records and fields ----

bool ufUpdateFields(TDataSet& DataSet, const std::vector<std::string>& FieldNames,
                    const std::vector<Variant>& Values) {
  // Lists of unequal length are refused before the record is touched. The message appears in
  // developer mode only; otherwise the false result is the only sign.
  if (FieldNames.size() != Values.size()) {
    if (ProgramSettings().gDeveloperMode) {
      ShowNotice(TNoticeKind::Message, "Array of Fields and array of values must be same size.");
    }
    return false;
  }
  // Attempts follow each other without a pause. Each one sets the fields again from the first, so
  // values left by a partly finished attempt are overwritten.
  for (int attempt = 0; attempt < kUpdateAttempts; ++attempt) {
    try {
      if (!DataSet.Active()) DataSet.Open();
      DataSet.Edit();
      for (std::size_t k = 0; k < FieldNames.size(); ++k) {
        DataSet.FieldByName(FieldNames[k])->SetAsVariant(Values[k]);
      }
      return true;
    } catch (...) {
      // Most often the record lock of another user: try again.
    }
  }
  return false;
}

void upSetPostFlag(TDataSet& Table) {
  // A record already being edited or inserted keeps its pending changes; calling Edit is needed
  // only in the other states.
  if (Table.State() != dsEdit && Table.State() != dsInsert) Table.Edit();
  TField* flag = Table.FieldByName("Post_Flag");
  const std::string value = flag->AsString();
  const std::string raised = ufRaisedPostFlag(value);
  // The field is written only when the flag really changes.
  if (raised != value) flag->SetAsString(raised);
}

std::string ufRaisedPostFlag(std::string_view Flag) {
  // An empty flag becomes "0" and "1" becomes "2". Any other value, "0" and "2" included, comes
  // back as it is, so raising a flag twice gives the same result as raising it once.
  if (Flag.empty()) return "0";
  if (Flag == "1") return "2";
  return std::string(Flag);
}

bool ufTakesPostFlag(TDateTime Date, TDateTime CutOffDate) {
  // Times of day are dropped on both sides, so the cut-off day itself qualifies: a date of
  // 45000.25 and a cut-off of 45000.5 both become 45000.
  return std::floor(Date) >= std::floor(CutOffDate);
}

bool ufTakesPostFlag(TDateTime Date) {
  return ufTakesPostFlag(Date, ProgramSettings().gGLCutOffDate);
}

bool upSetPostFlag(TDataSet& Table, TDateTime Date) {
  // Before the cut-off date the record is not even put into edit state.
  if (!ufTakesPostFlag(Date)) return false;
  upSetPostFlag(Table);
  return true;
}

bool ufFieldsChanged(TDataSet& DataSet, const std::vector<std::string>& FieldNames) {
  // A record being inserted counts as changed without a look at its fields.
  if (DataSet.State() == dsInsert) return true;
  for (const std::string& name : FieldNames) {
    try {
      TField* field = DataSet.FieldByName(name);
      if (!VarSameValue(field->AsVariant(), field->OldValue())) return true;
    } catch (...) {
      // An unknown field or a failed comparison counts as a change, so a caller never skips work
      // because of an error.
      return true;
    }
  }
  return false;
}

void upCopyFieldValues(TDataSet& Source, TDataSet& Destination) {
  // Fields are matched by name, and those without a counterpart are skipped. Destination must
  // already be in edit or insert state, since this routine neither starts nor posts the change.
  for (TField* field : Source.Fields()) {
    if (TField* target = Destination.FindField(field->FieldName())) {
      target->SetAsVariant(field->AsVariant());
    }
  }
}

bool ufDeleteRecord(TDataSet& Table) {
  try {
    if (!Table.Active()) Table.Open();
    // Bof and Eof together mean an empty dataset; having nothing to delete counts as success.
    if (Table.Bof() && Table.Eof()) return true;
    Table.Refresh();
    Table.Delete();
    return true;
  } catch (const EAbort&) {
    // EAbort is the silent exception of a deliberate stop and is not reported as a failure, so
    // true does not prove that the row is gone.
    return true;
  } catch (...) {
    return false;
  }
}

void upLogDeletion(std::string_view JourHdId, std::string_view JourNo, std::string_view UserId,
                   std::string_view IrsNo, std::string_view InvoNo, std::string_view InvoHdId,
                   std::string_view ReceNo, std::string_view ReceHdId) {
  // A deletion with neither a journal id nor an IrsNo leaves no history row.
  if (JourHdId.empty() && IrsNo.empty()) return;
  TTesselTable history(nullptr);
  history.SetDatabaseName("Norvikdbase");
  history.SetTableName("DELHIST.DB");
  history.Open();
  auto post = [&](bool existing, const std::string& key) {
    // An existing row keeps its key and has its other fields overwritten; only a new row receives
    // JOURHD_ID.
    if (existing) {
      history.Edit();
    } else {
      history.Append();
      history.FieldByName("JOURHD_ID")->SetAsString(key);
    }
    try {
      FillDeletionRow(history, JourNo, UserId, IrsNo, InvoNo, InvoHdId, ReceNo, ReceHdId);
      history.Post();
    } catch (...) {
      // Cancel drops the unfinished row, so the retry loop below can append again on the same open
      // table.
      history.Cancel();
      throw;
    }
  };
  if (!JourHdId.empty()) {
    const std::string key(JourHdId);
    // FindKey also moves to the row it finds, which post then edits. Logging the same journal id
    // twice therefore updates one row.
    post(history.FindKey({Variant(key)}), key);
    return;
  }
  // Another workstation may take the same key first: then the next one is tried.
  for (int attempt = 1;; ++attempt) {
    try {
      // The key is worked out anew on each attempt, so a row posted by another workstation in the
      // meantime is taken into account.
      post(false, NextOwnDeletionKey(history));
      return;
    } catch (const ETesselEngineError& error) {
      // Only a duplicate key is worth another attempt; other engine errors, and the tenth
      // duplicate, go to the caller.
      if (error.ErrorCode() != kDuplicateKey || attempt >= kUpdateAttempts) throw;
    }
  }
}

std::string ufRowText(const TDataSet& DataSet, std::string_view FieldName) {
  return DataSet.FieldByName(FieldName)->AsString();
}

double ufRowNumber(const TDataSet& DataSet, std::string_view FieldName) {
  const TField* field = DataSet.FieldByName(FieldName);
  return field->IsNull() ? 0.0 : field->AsFloat();
}

Currency ufRowMoney(const TDataSet& DataSet, std::string_view FieldName) {
  const TField* field = DataSet.FieldByName(FieldName);
  // Null gives zero, as in ufRowNumber, but the value is taken as Currency and not as a double.
  return field->IsNull() ? Currency() : field->AsCurrency();
}

Currency ufSumField(std::string_view FieldName, TDataSet* DataSet) {
  if (DataSet == nullptr || FieldName.empty()) return Currency(0);
  // Moving through the rows would leave the record being edited, so it is posted first. Asking for
  // a sum can thus write to the table, and a failing post goes to the caller.
  if (DataSet->State() == dsEdit || DataSet->State() == dsInsert) DataSet->Post();
  TDataSet::TDisabledControls disabled(*DataSet);
  // Taken after the post, so that it marks the row to return to once the loop has moved away.
  const TBookmark bookmark = DataSet->GetBookmark();
  TField* field = DataSet->FieldByName(FieldName);
  Currency total(0);
  for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) total += field->AsCurrency();
  if (!bookmark.empty()) DataSet->GotoBookmark(bookmark);
  return total;
}

bool ufCopyRecords(TDataSet& Source, TDataSet& Destination) {
  try {
    Source.Open();
    Destination.Open();
    Source.First();
    Destination.First();
    while (!Source.Eof()) {
      Destination.Insert();
      try {
        for (int k = 0; k < Source.FieldCount(); ++k) {
          const std::string text = Source.Fields()[k]->AsString();
          // Fields are paired by position, not by name, so both tables need the same field order.
          // Empty texts are skipped, which leaves the field as Insert set it.
          if (!text.empty()) Destination.Fields()[k]->SetAsString(text);
        }
        Destination.Post();
      } catch (...) {
        // Only the failing row is dropped; rows posted before it stay in Destination.
        Destination.Cancel();
        throw;
      }
      Source.Next();
    }
    return true;
  } catch (const EAbort&) {
    // A deliberate stop is passed on without a notice, while other errors end in the message and
    // false.
    throw;
  } catch (...) {
    ShowNotice(TNoticeKind::Message, "Update records error...");
    return false;
  }
}

void upCopyStructure(std::string_view DatabaseName, std::string_view TableName,
                     TTesselTable& Source) {
  try {
    TTesselTable copy(nullptr);
    copy.SetDatabaseName(DatabaseName);
    copy.SetTableName(TableName);
    Source.FieldDefs().Update();
    for (int i = 0; i < Source.FieldDefs().Count(); ++i) {
      const TFieldDef& field = Source.FieldDefs()[i];
      copy.FieldDefs().Add(field.Name(), field.DataType(), field.Size(), field.Required());
    }
    Source.UpdateIndexDefs();
    for (int i = 0; i < Source.IndexDefs().Count(); ++i) {
      const TIndexDef& index = Source.IndexDefs()[i];
      copy.IndexDefs().Add(index.Name(), index.Fields(), index.Options());
    }
    // The table is created only after all field and index definitions are collected; no records
    // are copied.
    copy.CreateTable();
  } catch (const EAbort&) {
    throw;
  } catch (...) {
    ShowNotice(TNoticeKind::Message, "upCopyStructure error!");
  }
}

void upCopyTable(std::string_view DatabaseName, std::string_view TableName, TTesselTable& Source,
                 const std::vector<std::string>& FieldNames,
                 const std::vector<std::string>& IndexNames) {
  try {
    TTesselTable copy(nullptr);
    copy.SetDatabaseName(DatabaseName);
    copy.SetTableName(TableName);
    Source.FieldDefs().Update();
    for (const std::string& name : FieldNames) {
      const TFieldDef& field = Source.FieldDefs().Find(name);
      copy.FieldDefs().Add(field.Name(), field.DataType(), field.Size());
    }
    // The first name in FieldNames becomes the unique primary key, so the order of that list
    // matters.
    if (!FieldNames.empty()) copy.IndexDefs().Add(FieldNames[0], FieldNames[0], {ixPrimary, ixUnique});
    for (const std::string& name : IndexNames) {
      // No single field can be read from a "cp" name, so such an index is left out.
      if (StartsWithText(name, "cp")) continue;
      const std::string field = StartsWithText(name, "by") ? name.substr(2) : name;
      const bool listed = std::any_of(FieldNames.begin(), FieldNames.end(),
                                      [&](const std::string& f) { return SameText(f, field); });
      // "byCustNo" is copied only if CustNo is among the copied fields and exists in Source;
      // otherwise the index is dropped without a message.
      if (listed && Source.FieldDefs().IndexOf(field) >= 0) {
        copy.IndexDefs().Add(name, field, {ixCaseInsensitive});
      }
    }
    copy.CreateTable();
  } catch (const EAbort&) {
    throw;
  } catch (...) {
    ShowNotice(TNoticeKind::Message, "upCopyTable error!");
  }
}

// ---- Tables ----

bool upEmptyTable(TTesselTable& Table) {
  const bool wasActive = Table.Active();
  const std::string database = Table.DatabaseName();
  const std::string name = Table.TableName();
  if (database.empty() || name.empty()) {
    ShowNotice(TNoticeKind::Message, "upEmptyTable error! Please check table parameters");
    return false;
  }
  try {
    if (Table.Active()) Table.Close();
    Table.SetDatabaseName(database);
    Table.SetTableName(name);
    Table.EmptyTable();
    // Reopens the table only if it was open on entry.
    Table.SetActive(wasActive);
  } catch (...) {
    ShowNotice(TNoticeKind::Message, "upEmptyTable error!");
    return false;
  }
  return true;
}

void upDeleteTable(std::string_view DatabaseName, std::string_view TableName, TTesselTable& Table) {
  try {
    if (Table.Active()) Table.Close();
    // Table serves as the tool for the deletion: it is pointed at the named table and keeps those
    // names afterwards.
    Table.SetDatabaseName(DatabaseName);
    Table.SetTableName(TableName);
    Table.DeleteTable();
  } catch (...) {
    ShowNotice(TNoticeKind::Message, "upDeleteTable error!");
  }
}

std::string ufGetTempTableName() {
  std::error_code error;
  std::filesystem::path folder = TempFolder();
  std::filesystem::create_directories(folder, error);
  // This test decides, not the result of create_directories, so a folder that already exists is
  // fine.
  if (!std::filesystem::is_directory(folder, error)) return {};
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char digits[16];
    // Padded to eight hex digits, so names have a fixed length of 11: the number 0x1a2b gives
    // "tmp00001a2b".
    std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(random()));
    const std::string name = std::string("tmp") + digits;
    // The file claims the name among every process using this data root.
    const std::filesystem::path claim = folder / (name + ".tmp");
    // O_CREAT with O_EXCL fails when the file already exists, which sends the loop on to another
    // random name.
    const int fd = ::open(claim.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
    if (fd < 0) continue;
    ::close(fd);
    std::filesystem::remove(claim, error);
    return name;
  }
  // An empty name after 100 failed attempts, as for a folder that cannot be made; callers must
  // test for it.
  return {};
}

}  // namespace norvik
