#pragma once

// A company folder with the master tables made from the delivered
// definitions, the counters of the delivered ID.DB, and an environment that
// answers the services' questions from a script and records what they said
// and which audit rows they wrote.

#include <deque>
#include <string>
#include <vector>

#include "common/rules/company_fixture.h"
#include "masters/master_service.h"

namespace norvik::test {

struct TAuditRecord {
  std::string Form, Type, Table, RecordId, DocNo, Note;
};

class MastersTest : public CompanyTest {
 protected:
  MastersTest() {
    Settings().gPasswordRequired = false;
    Settings().gUserId = "100001";
    CreateTable("ID.DB", "Common");
  }

  // Creates the delivered company tables Names (closed, empty).
  void CreateTables(std::initializer_list<const char*> Names) {
    for (const char* name : Names) CreateTable(name);
  }

  TMasterEnv Env() {
    TMasterEnv env;
    env.Confirm = [this](const std::string& Question) {
      questions.push_back(Question);
      if (answers.empty()) return true;
      const bool answer = answers.front();
      answers.pop_front();
      return answer;
    };
    env.Inform = [this](const std::string& Message) { messages.push_back(Message); };
    env.Audit = [this](const std::string& Form, const std::string& Type, const std::string& Table,
                       const std::string& RecordId, const std::string& DocNo, const std::string& Note) {
      audit.push_back({Form, Type, Table, RecordId, DocNo, Note});
    };
    return env;
  }

  // A user who logs in with these rights lists.
  void UserRights(std::vector<std::string> Access, std::vector<std::string> Modify,
                  std::vector<std::string> Delete, std::vector<std::string> Add) {
    Settings().gPasswordRequired = true;
    auto fill = [](TStringList& List, const std::vector<std::string>& Items) {
      List.Clear();
      for (const std::string& item : Items) List.Add(item);
    };
    fill(Settings().gAccessRights, Access);
    fill(Settings().gModifyRights, Modify);
    fill(Settings().gDeleteRights, Delete);
    fill(Settings().gAddRights, Add);
  }

  // Appends a row to a company table: field, value pairs.
  void AddRow(std::string_view Table, std::vector<std::pair<std::string, std::string>> Values) {
    TCTable table(nullptr);
    table.SetDatabaseName("Norvikdbase");
    table.SetTableName(Table);
    table.Open();
    table.Append();
    for (const auto& [field, value] : Values) table.FieldByName(field)->SetAsString(value);
    table.Post();
    table.Close();
  }

  int RowCount(std::string_view Table) {
    TCTable table(nullptr);
    table.SetDatabaseName("Norvikdbase");
    table.SetTableName(Table);
    table.Open();
    const int count = table.RecordCount();
    table.Close();
    return count;
  }

  std::deque<bool> answers;
  std::vector<std::string> questions;
  std::vector<std::string> messages;
  std::vector<TAuditRecord> audit;
};

}  // namespace norvik::test
