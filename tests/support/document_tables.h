#pragma once

// Stored document rows for tests, read afresh from the company's files, and
// a second workstation: a data session of its own on the same folders, as
// another program on the network has. Header only; the tests that use it
// link the documents library already.

#include <stdexcept>
#include <string>
#include <vector>

#include "documents/document_row.h"
#include "documents/document_store.h"
#include "engine/query/dataset/program_table.h"
#include "engine/storage/data_session.h"
#include "platform/data/field.h"
#include "support/company_tables.h"

namespace norvik::test {

// One stored row by primary key (empty when there is none).
inline TDocRow ufCompanyRow(const char* Table, const std::string& Key) {
  TCTable table(nullptr);
  upOpenCompanyTable(table, Table);
  TDocRow row;
  if (table.FindKey({Variant(Key)})) upReadTableRow(table, row);
  table.Close();
  return row;
}

// The stored rows of Table whose Field is Value, in key order.
inline std::vector<TDocRow> ufCompanyRowsWhere(const char* Table, const char* Field, const std::string& Value) {
  TCTable table(nullptr);
  upOpenCompanyTable(table, Table);
  std::vector<TDocRow> rows;
  for (table.First(); !table.Eof(); table.Next()) {
    if (table.FieldByName(Field)->AsString() != Value) continue;
    rows.emplace_back();
    upReadTableRow(table, rows.back());
  }
  table.Close();
  return rows;
}

// A session of its own over the company's folders (company and ID), with
// short lock waits, as another workstation has.
class TOtherWorkstation {
 public:
  explicit TOtherWorkstation(const std::string& Folder) {
    session_.LockRetryCount = 50;
    session_.LockWaitTime = 5;
    company_ = session_.OpenDirectory("Company", Folder);
    ids_ = session_.OpenDirectory("ID", Folder + "ID");
  }
  ~TOtherWorkstation() {
    session_.CloseDirectory(ids_);
    session_.CloseDirectory(company_);
  }
  TOtherWorkstation(const TOtherWorkstation&) = delete;
  TOtherWorkstation& operator=(const TOtherWorkstation&) = delete;

  TDataDirectory* Files() const { return company_; }
  TDataDirectory* Ids() const { return ids_; }
  // A store environment whose tables open on this workstation's session.
  TDocumentStoreEnv Env() {
    TDocumentStoreEnv env;
    env.Bind = [this](TCTable& Table, bool Id) { Table.SetDataDirectory(Id ? ids_ : company_); };
    return env;
  }
  // Adds Delta to a money field of the row Key of a company table.
  void AddMoney(const char* Table, const std::string& Key, const char* Field, Currency Delta) {
    TCTable table(nullptr);
    table.SetDataDirectory(company_);
    table.SetTableName(Table);
    table.Open();
    if (!table.FindKey({Variant(Key)})) throw std::runtime_error("no row");
    table.Edit();
    TField* f = table.FieldByName(Field);
    f->SetAsCurrency(f->AsCurrency() + Delta);
    table.Post();
    table.Close();
  }

 private:
  TDataSession session_;
  TDataDirectory* company_ = nullptr;
  TDataDirectory* ids_ = nullptr;
};

}  // namespace norvik::test
