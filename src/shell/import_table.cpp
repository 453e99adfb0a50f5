#include "shell/import_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/query/dataset/database.h"
#include "engine/query/dataset/program_table.h"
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
    throw Exception(std::string(What) + " file \"" + FileName + "\": " + std::strerror(Error) + ".");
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

}  // namespace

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
  const std::vector<std::string> records = ufSplitImportRecords(ufReadTextFile(FileName));
  if (!Table.Active()) Table.Open();
  const std::string keyField = ufImportKeyField(BareName(Table.TableName()));
  const bool stamped = !SameText(BareName(Table.TableName()), "Inventor.db");
  // Every row of the file joins one transaction: a failure, or the process
  // dying, anywhere before the commit leaves none of them in the table.
  TImportTransaction transaction(Table);
  int appended = 0;
  for (const std::string& record : records) {
    Table.Append();
    if (!keyField.empty() && Events.NextKey) Table.FieldByName(keyField)->SetAsString(Events.NextKey(keyField));
    if (stamped) {
      if (TField* created = Table.FindField("CREA_DATE")) created->SetAsDateTime(Events.Now);
    }
    std::string line = record;
    for (std::size_t i = 0; i < Names.size() && !line.empty(); ++i) {
      TField* field = Table.FieldByName(Names[i]);
      const std::string value = ufStripQuotes(ufNextImportValue(line, static_cast<int>(field->DataType())));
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
