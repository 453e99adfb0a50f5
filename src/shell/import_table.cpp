#include "shell/import_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/query/dataset/database.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/code_page.h"
#include "platform/core/conversions.h"
#include "platform/core/exceptions.h"
#include "platform/data/field.h"
#include "shell/import_rules.h"

namespace norvik {

const std::vector<TImportTarget>& ImportTargets() {
  static const std::vector<TImportTarget> targets = {
      {"Customer", "Customer.DB", "CUST_ID"},         {"Inventory", "Inventor.DB", "INVENT_ID"},
      {"Vendor", "Vendor.DB", "VEND_ID"},             {"SalesMan", "SalesMan.DB", "Sale_ID"},
      {"Chart of Accounts", "GlChart.DB", "GlChart_ID"}, {"Ship To Address", "ShipTo.DB", "ShipTo_ID"},
  };
  return targets;
}

std::string ufImportKeyField(std::string_view TableName) {
  for (const TImportTarget& target : ImportTargets()) {
    if (SameText(target.TableName, TableName)) return std::string(target.KeyField);
  }
  return {};
}

std::string ufReadTextFile(const std::string& FileName) {
  // Read through the descriptor, so that a folder or a failing read is an
  // error with its reason instead of an empty text.
  const auto refuse = [&](const char* What, int Error) {
    throw EImportError(std::string(What) + " file \"" + FileName + "\": " + std::strerror(Error) + ".");
  };
  const int fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) refuse("Cannot open", errno);
  struct TCloseFile {
    int Fd;
    ~TCloseFile() { ::close(Fd); }
  } closeFile{fd};
  struct stat status {};
  if (::fstat(fd, &status) != 0) refuse("Cannot open", errno);
  if (S_ISDIR(status.st_mode)) refuse("Cannot open", EISDIR);
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) refuse("Cannot read", errno);
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

namespace {

// The table's name without its folder.
std::string BareName(const std::string& TableName) {
  const std::size_t slash = TableName.find_last_of('/');
  return slash == std::string::npos ? TableName : TableName.substr(slash + 1);
}

// One record's values with the fields they go to.
struct TImportRow {
  std::vector<std::pair<TField*, std::string>> Values;
};

// The values of every record for the fields Names; a text value longer than
// its field is added to the text's problems rather than cut.
std::vector<TImportRow> ReadRows(TCTable& Table, const std::vector<std::string>& Names, TImportText& Text) {
  std::vector<TImportRow> rows;
  for (const TImportRecord& record : Text.Records) {
    TImportRow row;
    std::string line = record.Text;
    for (std::size_t i = 0; i < Names.size() && !line.empty(); ++i) {
      TField* field = Table.FieldByName(Names[i]);
      std::string value = ufStripQuotes(ufNextImportValue(line, static_cast<int>(field->DataType())));
      if (field->DataType() == ftString && value.size() > static_cast<std::size_t>(field->Size())) {
        Text.Problems.push_back({record.Line, "the value for " + Names[i] + " is " + std::to_string(value.size()) +
                                                  " bytes long, more than the field's " +
                                                  std::to_string(field->Size())});
      }
      row.Values.emplace_back(field, std::move(value));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

EImportError::EImportError(std::string Message) : Exception(std::move(Message)) {}

EImportError::EImportError(std::vector<TImportProblem> LineProblems)
    : Exception({}), Problems(std::move(LineProblems)) {
  std::stable_sort(Problems.begin(), Problems.end(),
                   [](const TImportProblem& A, const TImportProblem& B) { return A.Line < B.Line; });
  Message = ufImportProblemsText(Problems);
}

TImportTransaction::TImportTransaction(TCTable& Table) : table_(Table) {
  if (!Table.Active()) Table.Open();
  database_ = Table.Database();
  if (database_ == nullptr) throw Exception("The table \"" + Table.TableName() + "\" has no database.");
  if (database_->InTransaction()) return;
  database_->StartTransaction();
  owned_ = true;
}

TImportTransaction::~TImportTransaction() {
  try {
    Rollback();
  } catch (...) {
    // The failure that ended the import is the one reported.
  }
}

void TImportTransaction::Commit() {
  if (ended_) return;
  if (owned_) database_->Commit();
  ended_ = true;
}

void TImportTransaction::Rollback() {
  if (ended_) return;
  ended_ = true;
  if (table_.State() == dsInsert || table_.State() == dsEdit) table_.Cancel();
  if (!owned_) return;
  database_->Rollback();
  // The rows the undo log remembers went with the transaction.
  if (table_.CachedUpdates()) table_.CommitUpdates();
  if (table_.Active()) table_.Refresh();
}

int upImportTextFile(TCTable& Table, const std::vector<std::string>& Names, const std::string& FileName,
                     const TImportEvents& Events) {
  // Without a field for the first value no row could be filled.
  if (Names.empty()) throw Exception(kMsgNoFieldSelected);
  TImportText text = ufDecodeImportText(ufReadTextFile(FileName), CurrentCodePage());
  if (!Table.Active()) Table.Open();
  const std::string keyField = ufImportKeyField(BareName(Table.TableName()));
  const bool stamped = !SameText(BareName(Table.TableName()), "Inventor.db");
  // Every value is read and checked before the first row is written: a file
  // with a line the table cannot take whole is refused as a whole.
  const std::vector<TImportRow> rows = ReadRows(Table, Names, text);
  if (!text.Problems.empty()) throw EImportError(std::move(text.Problems));
  // Every row of the file joins one transaction: a failure, or the process
  // dying, anywhere before the commit leaves none of them in the table.
  TImportTransaction transaction(Table);
  int appended = 0;
  for (const TImportRow& row : rows) {
    Table.Append();
    if (!keyField.empty() && Events.NextKey) Table.FieldByName(keyField)->SetAsString(Events.NextKey(keyField));
    if (stamped) {
      if (TField* created = Table.FindField("CREA_DATE")) created->SetAsDateTime(Events.Now);
    }
    for (const auto& [field, value] : row.Values) {
      try {
        field->SetAsString(value);
      } catch (const std::exception&) {
        if (Events.OnMismatch) Events.OnMismatch(std::string(kMsgDataTypeMismatch) + ", " + value);
      }
    }
    Table.Post();
    ++appended;
  }
  transaction.Commit();
  return appended;
}

}  // namespace norvik
