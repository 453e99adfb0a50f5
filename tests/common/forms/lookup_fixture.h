#pragma once

// Engine tables for the tests of the lookup controls: a chart of accounts
// (ACCT_NO, ACCT_NAME with the indexes byACCT_NO and byACCT_NAME) and a
// customer/contact pair where contacts follow their customer. The tables are
// program tables that count the records they read, so a test can show that
// a search reads a window of rows, not the table.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/query/dataset/program_table.h"
#include "engine/storage/data_session.h"
#include "forms_fixture.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/ui/form.h"
#include "support/temp_dir.h"

namespace norvik::test {

// A program table counting the records it reads from its cursor.
class TCountingTable : public TCTable {
 public:
  using TCTable::TCTable;
  ~TCountingTable() override { Close(); }
  int Reads = 0;

 protected:
  TGetResult GetRecord(TRecordBuffer buffer, TGetMode getMode, bool doCheck) override {
    ++Reads;
    return TCTable::GetRecord(buffer, getMode, doCheck);
  }
};

class LookupTest : public FormsTest {
 protected:
  LookupTest() : session_(std::make_unique<TDataSession>()) {
    session_->LockRetryCount = 1;
    session_->LockWaitTime = 1;
    directory_ = session_->OpenDirectory("DB", dir_.path().string());
    form = new TForm(nullptr);
    form->SetName("frmLookup");
    form->resize(400, 300);
  }
  ~LookupTest() override {
    form->Free();
    ProcessEvents();
    tables_.clear();
    session_->CloseDirectory(directory_);
  }

  TCountingTable& NewTable(const std::string& name) {
    tables_.push_back(std::make_unique<TCountingTable>(nullptr));
    TCountingTable& table = *tables_.back();
    table.SetDataDirectory(directory_);
    table.SetTableName(name);
    return table;
  }

  // GLCHART with the accounts given as (number, name), open on byACCT_NO.
  TCountingTable& Accounts(const std::vector<std::pair<std::string, std::string>>& rows) {
    TCountingTable& table = NewTable("GLCHART");
    table.FieldDefs().Add("ACCT_NO", ftString, 10);
    table.FieldDefs().Add("ACCT_NAME", ftString, 30);
    table.IndexDefs().Add("", "ACCT_NO", {ixPrimary, ixUnique});
    table.IndexDefs().Add("byACCT_NO", "ACCT_NO");
    table.IndexDefs().Add("byACCT_NAME", "ACCT_NAME", {ixCaseInsensitive});
    table.CreateTable();
    table.Open();
    // One transaction writes the rows at once.
    directory_->StartTransaction();
    for (const auto& [number, name] : rows) table.AppendRecord({Variant(number), Variant(name)});
    directory_->Commit(true);
    table.SetIndexName("byACCT_NO");
    table.First();
    return table;
  }

  // SYSRSC.DB with the rows given as (RscName, RscMemo), open.
  TCountingTable& SettingsRows(const std::vector<std::pair<std::string, std::string>>& rows) {
    TCountingTable& table = NewTable("SYSRSC.DB");
    table.FieldDefs().Add("RscName", ftString, 60);
    table.FieldDefs().Add("RscType", ftString, 20);
    table.FieldDefs().Add("RscData", ftString, 100);
    table.FieldDefs().Add("RscMemo", ftMemo, 10);
    table.FieldDefs().Add("RscBinary", ftBlob, 10);
    table.IndexDefs().Add("", "RscName", {ixPrimary, ixUnique});
    table.IndexDefs().Add("byRscName", "RscName", {ixCaseInsensitive});
    table.CreateTable();
    table.Open();
    for (const auto& [name, memo] : rows) {
      table.Append();
      table.FieldByName("RscName")->SetAsString(name);
      table.FieldByName("RscMemo")->SetAsString(memo);
      table.Post();
    }
    return table;
  }

  TDataSource* SourceOf(TDataSet& dataSet) {
    auto* source = new TDataSource(form);
    source->SetDataSet(&dataSet);
    return source;
  }

  TForm* form = nullptr;

 private:
  TempDir dir_;
  std::unique_ptr<TDataSession> session_;
  TDataDirectory* directory_ = nullptr;
  std::vector<std::unique_ptr<TCountingTable>> tables_;
};

}  // namespace norvik::test
