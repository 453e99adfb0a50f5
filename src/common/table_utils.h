#pragma once

// Helpers around the dataset components: opening and closing without
// exceptions, transactions, index names, guarded field updates with retries,
// the posting flag, change tests, deleting records, the deletion history,
// column totals, emptying and deleting tables, and unique work-table names.
// Table-level helpers show their failures as messages naming the routine;
// record helpers give false for the caller to report "Record locked by
// another user.".

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/currency.h"
#include "platform/core/date_time.h"
#include "platform/core/variant.h"

namespace norvik {

class TDataSet;
class TDataSource;
class TStringList;
class TTesselDatabase;
class TTesselTable;

// ---- Open, close and transactions ----

// Opens DataSet when closed; true when it is open afterwards. Never raises.
bool ufOpenDataSet(TDataSet& DataSet);
// True when DataSet was open and is closed now. Never raises.
bool ufCloseDataSet(TDataSet& DataSet);
// Starts a transaction unless one is active.
void upStartTransaction(TTesselDatabase& Database);
// Runs Work all or nothing: in a transaction of its own, committed when Work
// returns and rolled back when it raises; inside the caller's when one is
// active, which the caller then commits or rolls back.
void upRunInTransaction(TTesselDatabase& Database, const std::function<void()>& Work);

// Answers the question whether to try again (OK) or give up (Cancel); the
// forms pass one that shows an error box with OK and Cancel.
using TRetryQuestion = std::function<bool(const std::string& Text)>;

// Opens Table exclusively; a database error asks AskRetry "Could not open
// table exclusively: <name>\r\n  - OK to retry\r\n  - Cancel to abort".
// Cancel clears Exclusive, reopens the table when it had been open and gives
// false. The caller closes Table first.
bool ufOpenExclusive(TTesselTable& Table, const TRetryQuestion& AskRetry);

// ---- Indexes ----

// True when Table has an index of that name (ignoring case).
bool ufIndexExists(TTesselTable& Table, std::string_view IndexName);
// The fields an index name stands for: "byCust_No" gives "Cust_No", a name
// beginning "cp" gives an empty text, any other name itself.
std::string ufIndexToFields(std::string_view IndexName);
// Adds a case-insensitive secondary index, opening Table exclusively for it;
// afterwards Table is open, read-only and exclusive as before.
bool ufAddIndex(TTesselTable& Table, std::string_view IndexName, std::string_view Fields,
                const TRetryQuestion& AskRetry);
// Makes sure the indexes named in IndexNames exist. A missing index whose
// fields cannot be derived from its name is taken out of IndexNames and of the
// parallel Labels; one that is added goes into Added (cleared first).
void upCheckIndexes(TTesselTable& Table, TStringList& IndexNames, TStringList& Labels,
                    TStringList& Added, const TRetryQuestion& AskRetry);
// Sets IndexName, MasterFields and MasterSource in this order.
void upSetMasterDetail(TDataSource* MasterSource, TTesselTable& Table, std::string_view IndexName,
                       std::string_view MasterFields);

// ---- Records and fields ----

// Puts the current record in edit and assigns each value to its field, with
// up to ten attempts; does not post. False when the lists differ in length
// (reported in developer mode) or every attempt failed.
bool ufUpdateFields(TDataSet& DataSet, const std::vector<std::string>& FieldNames,
                    const std::vector<Variant>& Values);
// Edits the record unless it is being edited or inserted; Post_Flag empty
// becomes "0", "1" becomes "2", any other value stays. Does not post.
void upSetPostFlag(TDataSet& Table);
// The posting flag a saved row moves to: "" -> "0" (never posted), "1" -> "2"
// (changed after posting); "0", "2" and any other value stay.
std::string ufRaisedPostFlag(std::string_view Flag);
// True when a row dated Date takes a posting flag: on or after the GL cut-off
// date (the first day of the open fiscal year), compared as whole days. Rows
// dated before it belong to a closed year and stay out of the ledger.
bool ufTakesPostFlag(TDateTime Date, TDateTime CutOffDate);
// The same against the program-wide gGLCutOffDate.
bool ufTakesPostFlag(TDateTime Date);
// upSetPostFlag(Table) when Date takes a posting flag; true when it did.
bool upSetPostFlag(TDataSet& Table, TDateTime Date);
// True while inserting; else true when a named field differs from its value
// before the edit (or cannot be compared).
bool ufFieldsChanged(TDataSet& DataSet, const std::vector<std::string>& FieldNames);
// Copies every field of Source that Destination has by name; Destination is
// in edit or insert.
void upCopyFieldValues(TDataSet& Source, TDataSet& Destination);
// Deletes the current record; true for an empty table and for a cancelled
// delete, false when the delete failed.
bool ufDeleteRecord(TDataSet& Table);
// Writes one row of the deletion history (DELHIST.DB in the company database
// "Norvikdbase") unless both JourHdId and IrsNo are empty. A deletion without
// a journal id gets a key of its own ("~" and five base-62 digits), so no
// deleted government invoice number is overwritten by the next.
void upLogDeletion(std::string_view JourHdId, std::string_view JourNo, std::string_view UserId,
                   std::string_view IrsNo, std::string_view InvoNo, std::string_view InvoHdId,
                   std::string_view ReceNo, std::string_view ReceHdId);
// The total of the column over every record, exact to four decimals; zero
// without a dataset or field name. The position is kept.
Currency ufSumField(std::string_view FieldName, TDataSet* DataSet);

// A field of the data set's current row: its text, its number (a null reads
// 0) and its amount (a null reads 0).
std::string ufRowText(const TDataSet& DataSet, std::string_view FieldName);
double ufRowNumber(const TDataSet& DataSet, std::string_view FieldName);
Currency ufRowMoney(const TDataSet& DataSet, std::string_view FieldName);

// ---- Tables ----

// Copies every record of Source into Destination, field by field in order
// (as text, empty texts skipped). False, after "Update records error...",
// when a record cannot be copied.
bool ufCopyRecords(TDataSet& Source, TDataSet& Destination);
// Creates DatabaseName/TableName with Source's fields and indexes; failures are shown.
void upCopyStructure(std::string_view DatabaseName, std::string_view TableName,
                     TTesselTable& Source);
// Creates DatabaseName/TableName with the named fields of Source, a primary
// index on the first and a case-insensitive index for each name of
// IndexNames whose field is among them; failures are shown.
void upCopyTable(std::string_view DatabaseName, std::string_view TableName, TTesselTable& Source,
                 const std::vector<std::string>& FieldNames,
                 const std::vector<std::string>& IndexNames);
// Empties Table and restores whether it was open; failures are shown and give
// false, so that a caller about to fill the table can stop instead of adding
// to the old rows.
bool upEmptyTable(TTesselTable& Table);
// Binds Table to DatabaseName and TableName and deletes that table; failures are shown.
void upDeleteTable(std::string_view DatabaseName, std::string_view TableName, TTesselTable& Table);
// A work-table name unique for this run: "tmp" and hexadecimal digits, made
// unique through a file in the data root's "temp" folder. Empty when no
// name could be made.
std::string ufGetTempTableName();

}  // namespace norvik
