#pragma once

// Stored document rows for tests, read afresh from the company's files or
// added as other writers leave them; the user's rights for a test; and a
// second workstation: a data session of its own on the same folders, as
// another program on the network has. Header only; the tests that use it
// link the documents library already.

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/program_settings.h"
#include "common/rights.h"
#include "documents/document_row.h"
#include "documents/document_store.h"
#include "engine/query/dataset/program_table.h"
#include "engine/storage/data_session.h"
#include "platform/core/currency.h"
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
inline std::vector<TDocRow> ufCompanyRowsWhere(const char* Table, const char* Field,
                                               const std::string& Value) {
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

// Field values of a row to add, each set as its field takes it.
using TTableRowValues = std::vector<std::pair<const char*, Variant>>;

// Appends a row to a company table.
inline void upAddTableRow(const char* Table, const TTableRowValues& Values) {
  TCTable table(nullptr);
  upOpenCompanyTable(table, Table);
  table.Append();
  for (const auto& [field, value] : Values) table.FieldByName(field)->SetAsVariant(value);
  table.Post();
  table.Close();
}

// Base with the values of More: a field named in both takes More's value.
inline TTableRowValues ufWithValues(TTableRowValues Base, const TTableRowValues& More) {
  for (const auto& value : More) {
    bool replaced = false;
    for (auto& existing : Base) {
      if (std::string(existing.first) == value.first) {
        existing.second = value.second;
        replaced = true;
      }
    }
    if (!replaced) Base.push_back(value);
  }
  return Base;
}

// A sales document of the customer at rest: an invoice above 0 or a credit
// memo below 0.
inline void upAddSalesDocument(const std::string& CustId, const std::string& Key, const char* Kind,
                               Currency Balance) {
  upAddTableRow("INVOHD.DB", {{"INVOHD_ID", Variant(Key)},
                              {"INVO_NO", Variant("N" + Key)},
                              {"TRAN_TYPE", Variant(Kind)},
                              {"CUST_ID", Variant(CustId)},
                              {"INVO_DATE", Variant::FromDate(EncodeDate(2026, 3, 1))},
                              {"TOTAL", Variant(Balance)},
                              {"BALANCE", Variant(Balance)},
                              {"OLD_BAL", Variant(Balance)},
                              {"CRED_TAG", Variant(false)}});
}

// A store environment whose writes to Table fail, as on a full disk,
// while Fail is set.
inline TDocumentStoreEnv ufFailingWriteEnv(const bool& Fail, std::string Table) {
  TDocumentStoreEnv env;
  env.BeforeWrite = [&Fail, Table = std::move(Table)](const std::string& Name) {
    if (Fail && Name == Table) throw std::runtime_error("disk full");
  };
  return env;
}

// The user signs in with rights of each list for the commands given.
inline void upSetTestRights(std::initializer_list<const char*> Access,
                            std::initializer_list<const char*> Modify,
                            std::initializer_list<const char*> Delete) {
  ProgramSettings().gPasswordRequired = true;
  TUserRights rights;
  for (const char* r : Access) rights.Access.Add(r);
  for (const char* r : Modify) rights.Modify.Add(r);
  for (const char* r : Delete) rights.Delete.Add(r);
  upSetProgramRights(rights);
}

// No sign-in, and every right of the manager.
inline void upSetAllTestRights() {
  ProgramSettings().gPasswordRequired = false;
  TUserRights rights;
  for (std::string_view r : ManagerRights()) {
    for (TStringList* list : {&rights.Access, &rights.Modify, &rights.Delete, &rights.Add})
      list->Add(std::string(r));
  }
  upSetProgramRights(rights);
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
  // The BALANCE of the rows Keys of a company table as this workstation
  // reads them, each as ToString writes it and followed by ";" (a key
  // without a row is left out).
  std::string Balances(const char* Table, const std::vector<std::string>& Keys) {
    TCTable table(nullptr);
    table.SetDataDirectory(company_);
    table.SetTableName(Table);
    table.Open();
    std::string seen;
    for (const std::string& k : Keys) {
      if (table.FindKey({Variant(k)})) seen += ToString(table.FieldByName("BALANCE")->AsCurrency()) + ";";
    }
    table.Close();
    return seen;
  }

 private:
  TDataSession session_;
  TDataDirectory* company_ = nullptr;
  TDataDirectory* ids_ = nullptr;
};

}  // namespace norvik::test
