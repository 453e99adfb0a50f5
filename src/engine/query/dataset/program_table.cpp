#include "engine/query/dataset/program_table.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <utility>
#include <vector>

#include "platform/core/conversions.h"
#include "platform/core/date_time.h"
#include "platform/data/fields.h"

namespace norvik {

namespace {

constexpr const char* kModeField = "__Mode";
constexpr const char* kKeyFieldField = "__KeyField";
// The copies of the table's fields follow the two bookkeeping fields.
constexpr int kCopyOffset = 2;
// The least width of the key field column; upOpenUndoTable widens it for a longer key list.
constexpr int kKeyFieldSize = 20;

// Key fields of the tables the program changes with cached updates.
constexpr std::pair<std::string_view, std::string_view> kKeyFields[] = {
    {"ADJUST", "ADJ_ID"},       {"APBATCH", "BAT_ID"},      {"ARBATCH", "BAT_ID"},
    {"AUDITLOG", "LOG_ID"},     {"BALANCE", "INVENT_ID"},   {"BUDGET", "ACCT_NO;YEAR;MONTH"},
    {"CLAYOUT", "ID"},          {"CUSTOMER", "CUST_ID"},    {"DELHIST", "JOURHD_ID"},
    {"GLCHARTS", "GLCHART_ID"}, {"INVENTOR", "INVENT_ID"},  {"JOURHIDT", "JOURDT_ID"},
    {"JOURHIHD", "JOURHD_ID"},  {"JOURTMDT", "JOURDT_ID"},  {"JOURTMHD", "JOURHD_ID"},
    {"REFUND", "ARPHD_ID"},     {"SALESMAN", "SALE_ID"},    {"SYSRSC", "RSCNAME"},
    {"UPDATE", "UPDATE"},       {"VENDOR", "VEND_ID"},      {"SODTLB", "SODT_ID"},
    {"SOHDLB", "SOHD_ID"},      {"INVODTLB", "INVODT_ID"},  {"INVOHDLB", "INVOHD_ID"},
    {"PODTLB", "PODT_ID"},      {"POHDLB", "POHD_ID"},      {"RECEDTLB", "RECEDT_ID"},
    {"RECEHDLB", "RECEHD_ID"},  {"LAYOUT", "RSCID"},
};

// Each undo table of the process gets a number of its own, so that two
// tables with cached updates never share a log.
std::atomic<unsigned> gNextUndoTableNumber{0};

// The length test comes first, so "ID" does not match the prefix "ID.".
bool StartsWithText(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

// The key values of the current record of a dataset: the value of a single
// field, an array of the values of several.
Variant KeyValuesOf(const TDataSet& dataSet, const std::vector<std::string>& names) {
  if (names.size() == 1) return dataSet.FieldByName(names.front())->AsVariant();
  std::vector<Variant> values;
  for (const std::string& name : names) values.push_back(dataSet.FieldByName(name)->AsVariant());
  return VarArrayOf(std::move(values));
}

// ---- Filter rewriting ---------------------------------------------------------------------------

enum class TTokenKind { Word, String, Other };

struct TFilterToken {
  TTokenKind Kind = TTokenKind::Other;
  std::string Text;   // as written; for a string its value without quotes
  char Quote = '\'';  // the quote a string was written with
};

bool IsLetter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}
// Bytes 129 to 254 belong to names written in the code page's own letters.
bool IsWordStart(unsigned char c) {
  return IsLetter(c) || c == '_' || (c >= 129 && c <= 254);
}
bool IsWordPart(unsigned char c) {
  return IsWordStart(c) || IsDigit(c);
}
bool IsNumberPart(unsigned char c) {
  return IsDigit(c) || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e';
}

// The next token from Pos; false at the end of the text. Strings run to the
// next quote of their own kind that is not doubled (or to the end).
bool upNextFilterToken(std::string_view text, std::size_t& pos, TFilterToken& token) {
  // Plain char may be signed; the cast lets bytes above 127 compare as 128 to 255.
  auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  while (pos < text.size() && at(pos) >= 1 && at(pos) <= 32) ++pos;
  if (pos >= text.size()) return false;
  const std::size_t start = pos;
  const unsigned char c = at(pos);
  token = TFilterToken{};
  if (IsWordStart(c)) {
    while (pos < text.size() && IsWordPart(at(pos))) ++pos;
    token.Kind = TTokenKind::Word;
  } else if (c == '\'' || c == '"') {
    token.Kind = TTokenKind::String;
    token.Quote = static_cast<char>(c);
    ++pos;
    while (pos < text.size()) {
      if (text[pos] == token.Quote) {
        // A doubled quote stands for one quote within the string: 'it''s' gives the value it's.
        if (pos + 1 < text.size() && text[pos + 1] == token.Quote) {
          token.Text += token.Quote;
          pos += 2;
          continue;
        }
        ++pos;
        break;
      }
      token.Text += text[pos++];
    }
    // Returns here because Text already holds the unquoted value; the assignment at the end would
    // put the raw text in its place.
    return true;
  } else if (c == '-' || IsDigit(c)) {
    // Signs count as number parts, so "10-5" is one token, and so is a lone "-".
    ++pos;
    while (pos < text.size() && IsNumberPart(at(pos))) ++pos;
  } else if (c == '[') {
    // A bracketed name is one token, spaces included; without a closing bracket it runs to the end
    // of the text.
    const std::size_t close = text.find(']', pos);
    pos = close == std::string_view::npos ? text.size() : close + 1;
  } else if (c == '<') {
    ++pos;
    if (pos < text.size() && (text[pos] == '=' || text[pos] == '>')) ++pos;
  } else if (c == '>') {
    ++pos;
    if (pos < text.size() && text[pos] == '=') ++pos;
  } else {
    ++pos;
  }
  token.Text = std::string(text.substr(start, pos - start));
  return true;
}

std::string TwoDigits(int value) {
  return (value < 10 ? "0" : "") + std::to_string(value);
}

// A date in the user's short date format as "yyyy-mm-dd"; a value already in
// that form or not a date stays as it is.
std::string ufFilterDate(const std::string& value, const TFormatSettings& fs) {
  if (value.size() >= 5 && value[4] == '-') return value;
  TDateTime date{};
  if (!TryStrToDate(value, date, fs)) return value;
  int year = 0;
  int month = 0;
  int day = 0;
  DecodeDate(date, year, month, day);
  return std::to_string(year) + "-" + TwoDigits(month) + "-" + TwoDigits(day);
}

// The reverse of the tokenizer's unquoting: it's with a single quote becomes 'it''s', so the
// rewritten filter reads back as the same value.
std::string QuotedWith(std::string_view value, char quote) {
  std::string result(1, quote);
  for (char c : value) {
    result += c;
    if (c == quote) result += quote;
  }
  result += quote;
  return result;
}

// With month-first dates and "/" as separator, INV_DATE='3/15/2024' becomes " INV_DATE =
// '2024-03-15'": the word sets dateFlag, the "=" leaves it alone, and the string is converted.
std::string RewriteFilter(std::string_view text, const TFormatSettings& fs) {
  if (text.empty()) return " 1= 1 ";
  // With "-" as the user's separator the text goes through untouched, without the added spaces.
  if (fs.DateSeparator == '-') return std::string(text);
  std::string result;
  bool dateFlag = false;
  std::size_t pos = 0;
  TFilterToken token;
  while (upNextFilterToken(text, pos, token)) {
    if (token.Kind == TTokenKind::Word) {
      const bool endsText = pos >= text.size();
      const bool calls = !endsText && (text[pos] == '(' || text[pos] == '[');
      // The flag follows the latest word that is neither the last thing in the text nor directly
      // followed by "(" or "[". A function name therefore leaves the flag of the field before it
      // standing.
      if (!endsText && !calls) dateFlag = UpperCase(token.Text).find("DATE") != std::string::npos;
      result += ' ' + token.Text;
    } else if (token.Kind == TTokenKind::String) {
      const std::string value = dateFlag ? ufFilterDate(token.Text, fs) : token.Text;
      result += ' ' + QuotedWith(value, token.Quote);
    } else {
      result += ' ' + token.Text;
    }
  }
  return result;
}

}  // namespace

// "customer.dat" is looked up as CUSTOMER and gives CUST_ID; "orders" is not in the map and gives
// ORDERS_ID. A name that starts with "." is used whole.
std::string ufGetKeyField(std::string_view TableName) {
  const std::size_t point = TableName.find('.');
  const std::string name =
      UpperCase(point != std::string_view::npos && point >= 1 ? TableName.substr(0, point)
                                                               : TableName);
  for (const auto& [table, keyField] : kKeyFields) {
    if (name == table) return std::string(keyField);
  }
  return name + "_ID";
}

// ---- Table -----------------------------------------------------------------------------------------

TCTable::TCTable(TComponent* AOwner) : TTesselTable(AOwner) {}

TCTable::~TCTable() {
  undoTable_.reset();
}

void TCTable::ShowMessage(const std::string& Text) const {
  if (OnShowMessage) {
    OnShowMessage(Text);
  } else {
    std::fprintf(stderr, "%s\n", Text.c_str());
  }
}

// ---- Database routing ----

void TCTable::DoBeforeOpen() {
  if (StartsWithText(TableName(), "ID.") || StartsWithText(TableName(), "TMP")) {
    SetDatabaseName(kIdDatabaseName);
  }
  TTesselTable::DoBeforeOpen();
}

// Shared by making, deleting and emptying a table. It tests for "TMP" alone, while opening also
// routes "ID." names.
void TCTable::RouteTemporaryTable() {
  if (StartsWithText(TableName(), "TMP")) SetDatabaseName(kIdDatabaseName);
}

void TCTable::CreateTable() {
  RouteTemporaryTable();
  TTesselTable::CreateTable();
}

void TCTable::DeleteTable() {
  RouteTemporaryTable();
  TTesselTable::DeleteTable();
}

void TCTable::EmptyTable() {
  RouteTemporaryTable();
  TTesselTable::EmptyTable();
}

void TCTable::PostIfEditing() {
  if (State() != dsBrowse) Post();
}

void TCTable::SetFilterText(std::string_view Value) {
  TTesselTable::SetFilterText(RewriteFilter(Value, FormatSettings()));
}

// ---- Cached updates ----

void TCTable::DoAfterOpen() {
  upOpenUndoTable();
  TTesselTable::DoAfterOpen();
}

// Logged before the edit begins, while the fields still hold the stored values.
void TCTable::DoBeforeEdit() {
  upLogChange(TUndoMode::Edit);
  TTesselTable::DoBeforeEdit();
}

void TCTable::DoBeforePost() {
  // A bookmark left from an earlier post must not be taken for the row of this one.
  pendingInsert_.clear();
  // An edited record was already logged by DoBeforeEdit, so just inserts are logged at this point.
  if (State() == dsInsert) upLogChange(TUndoMode::Insert);
  TTesselTable::DoBeforePost();
}

void TCTable::DoAfterPost() {
  if (!pendingInsert_.empty()) CompleteInsertLog();
  TTesselTable::DoAfterPost();
}

void TCTable::Post() {
  try {
    TTesselTable::Post();
  } catch (...) {
    // Left in the log, the insert that never happened would delete the
    // record that holds its key (a duplicate) when the log is played back.
    DropInsertLog();
    throw;
  }
}

void TCTable::CompleteInsertLog() {
  TTesselTable& undo = *undoTable_;
  undo.GotoBookmark(pendingInsert_);
  // Forgotten before the copying starts: the record is stored by now, so a failure below must not
  // let DropInsertLog delete its row.
  pendingInsert_.clear();
  const std::vector<std::string> names = SplitFieldNames(undo.FieldByName(kKeyFieldField)->AsString());
  bool editing = false;
  for (const std::string& name : names) {
    TField* copy = undo.FieldByName(name);
    TField* field = FieldByName(name);
    // The undo row is put into edit mode at the first key value that differs. For a key numbered
    // at the post, the row holds null and the record perhaps 57, so 57 is copied; with equal keys
    // nothing is written.
    if (copy->AsVariant() == field->AsVariant()) continue;
    if (!editing) undo.Edit();
    editing = true;
    copy->SetAsVariant(field->AsVariant());
  }
  if (editing) undo.Post();
}

// Does nothing when no insert is pending, so a failed post of an edit keeps its log row.
void TCTable::DropInsertLog() {
  if (pendingInsert_.empty()) return;
  try {
    undoTable_->GotoBookmark(pendingInsert_);
    undoTable_->Delete();
  } catch (...) {
    // The post's own failure is the one to report.
  }
  pendingInsert_.clear();
}

// The record is still current here, so its values can be copied before it goes.
void TCTable::DoBeforeDelete() {
  upLogChange(TUndoMode::Delete);
  TTesselTable::DoBeforeDelete();
}

void TCTable::upOpenUndoTable() {
  // An existing log is kept, so reopening the table does not lose it.
  if (!cachedUpdates_ || undoTable_) return;
  // Without a component owner, the unique_ptr alone decides when the table is freed.
  auto undo = std::make_unique<TTesselTable>(nullptr);
  undo->SetSessionName(SessionName());
  undo->SetInMemory(true);
  undo->SetExclusive(true);
  undo->SetTableName(std::to_string(gNextUndoTableNumber++) + TableName());
  TFieldDefs& defs = undo->FieldDefs();
  defs.Clear();
  defs.Add(kModeField, ftString, 1);
  const int keySize = std::max<int>(kKeyFieldSize, static_cast<int>(ufGetKeyField(TableName()).size()));
  defs.Add(kKeyFieldField, ftString, keySize);
  // The columns are added in field order, so field i of the table is column i + kCopyOffset of the
  // log. Logging and playback both rely on this.
  for (TField* field : Fields()) {
    // The log keeps the numbers an auto-increment field had.
    const TFieldType type = field->DataType() == ftAutoInc ? ftInteger : field->DataType();
    defs.Add(field->FieldName(), type, field->Size(), false);
  }
  undo->CreateTable();
  undo->Open();
  // Stored once it has been created and opened; after a failure undoTable_ stays null and the next
  // change tries again.
  undoTable_ = std::move(undo);
}

// Scans the log from its first row and compares the key values there with those of the current
// record. On success the log stays on the matching row, which upLogChange then reads and may edit.
bool TCTable::ufFindUndoRecord() {
  TTesselTable& undo = *undoTable_;
  undo.First();
  while (!undo.Eof()) {
    const std::vector<std::string> names = SplitFieldNames(undo.FieldByName(kKeyFieldField)->AsString());
    // Every field of a compound key must match; for BUDGET these are the account, the year and the
    // month.
    const bool same = std::all_of(names.begin(), names.end(), [&](const std::string& name) {
      return undo.FieldByName(name)->AsVariant() == FieldByName(name)->AsVariant();
    });
    if (same) return true;
    undo.Next();
  }
  return false;
}

void TCTable::upLogChange(TUndoMode Mode) {
  // Playback edits, appends and deletes through the same hooks; without the replaying_ test it
  // would add rows to the log it is reading.
  if (!cachedUpdates_ || replaying_) return;
  // Needed when CachedUpdates was turned on after the table was opened.
  upOpenUndoTable();
  TTesselTable& undo = *undoTable_;
  if (Mode != TUndoMode::Insert && ufFindUndoRecord()) {
    // The log keeps each record's oldest values; a record inserted under
    // the log stays logged as inserted.
    if (Mode == TUndoMode::Delete && undo.FieldByName(kModeField)->AsString() == "E") {
      undo.Edit();
      undo.FieldByName(kModeField)->SetAsString("D");
      undo.Post();
    }
    return;
  }
  undo.Append();
  const char* mode = Mode == TUndoMode::Edit ? "E" : Mode == TUndoMode::Insert ? "I" : "D";
  undo.FieldByName(kModeField)->SetAsString(mode);
  undo.FieldByName(kKeyFieldField)->SetAsString(ufGetKeyField(TableName()));
  for (int i = 0; i < FieldCount(); ++i) {
    TField* field = Fields()[i];
    // Nulls are left unset in the new row; playback turns them back into Clear.
    if (field->IsNull()) continue;
    TField* copy = undo.Fields()[i + kCopyOffset];
    try {
      copy->SetAsVariant(field->AsVariant());
    } catch (const std::exception&) {
      std::string text;
      // Reading the value as text may fail too; the message then shows it empty.
      try {
        text = field->AsString();
      } catch (const std::exception&) {
      }
      ShowMessage("Self   =>" + std::to_string(i) + " Value=" + text + " Name=" +
                  field->FieldName() + "  InMeory=>" + std::to_string(i) + " Name=" +
                  copy->FieldName());
    }
  }
  undo.Post();
  // Taken after the post, when the row is stored; CompleteInsertLog or DropInsertLog uses it to
  // find the row again.
  if (Mode == TUndoMode::Insert) pendingInsert_ = undo.GetBookmark();
}

// Needs an existing undo table; its callers see to that.
void TCTable::ClearUndoTable() {
  if (undoTable_->Active()) undoTable_->EmptyTable();
}

// The changes are already in the table, so keeping them means just forgetting the old values.
void TCTable::CommitUpdates() {
  if (undoTable_) ClearUndoTable();
}

void TCTable::CancelUpdates() {
  // The pending edit goes first, because playback moves through the table and starts edits of its
  // own.
  Cancel();
  if (undoTable_) upUndoChanges();
  Refresh();
}

void TCTable::upUndoChanges() {
  TTesselTable& undo = *undoTable_;
  // Runs on success and on failure alike, so that logging resumes and the rows are not played back
  // a second time.
  auto finish = [&] {
    replaying_ = false;
    ClearUndoTable();
  };
  replaying_ = true;
  try {
    undo.First();
    while (!undo.Eof()) {
      upUndoRecord();
      undo.Next();
    }
  } catch (...) {
    try {
      finish();
    } catch (...) {
      // The playback's own failure is the one to report.
    }
    throw;
  }
  finish();
}

void TCTable::upUndoRecord() {
  TTesselTable& undo = *undoTable_;
  const std::string keyFields = undo.FieldByName(kKeyFieldField)->AsString();
  const std::string mode = undo.FieldByName(kModeField)->AsString();
  auto restoreFields = [&] {
    for (int i = 0; i < FieldCount(); ++i) {
      TField* copy = undo.Fields()[i + kCopyOffset];
      // A field that was null may hold a value now, so it is cleared explicitly.
      if (copy->IsNull()) {
        Fields()[i]->Clear();
      } else {
        Fields()[i]->SetAsVariant(copy->AsVariant());
      }
    }
  };
  if (mode == "D") {
    Append();
    restoreFields();
    Post();
    return;
  }
  // No such record means there is nothing to reverse, as after an insert that was deleted again.
  if (!Locate(keyFields, KeyValuesOf(undo, SplitFieldNames(keyFields)), {})) return;
  if (mode == "I") {
    Delete();
    return;
  }
  Edit();
  restoreFields();
  Post();
}

}  // namespace norvik
