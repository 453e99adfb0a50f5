#pragma once

// An engine session on a fresh folder and TTesselTable components on it: a
// customer table (ID auto-increment primary key; NAME, CITY strings; AMOUNT
// BCD(2); NOTE memo) with indexes on NAME, on NAME without regard to case,
// and on CITY;NAME, created through the component itself.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/query/dataset/tessel_table.h"
#include "engine/storage/data_session.h"
#include "engine/storage/engine_exception.h"
#include "platform/data/fields.h"
#include "support/temp_dir.h"

namespace norvik::test {

struct TCustomerRow {
  std::string Name;  // empty: null
  std::string City;
  std::optional<std::int64_t> Amount = std::nullopt;  // raw Currency; none: null
};

class DataSetTest : public ::testing::Test {
 protected:
  DataSetTest() {
    session = std::make_unique<TDataSession>();
    session->LockRetryCount = 1;
    session->LockWaitTime = 1;
    directory = session->OpenDirectory("DB", dir.path().string());
  }
  ~DataSetTest() override {
    tables.clear();
    session->CloseDirectory(directory);
  }

  TTesselTable& NewTable(const std::string& name) {
    tables.push_back(std::make_unique<TTesselTable>(nullptr));
    TTesselTable& table = *tables.back();
    table.SetDataDirectory(directory);
    table.SetTableName(name);
    return table;
  }

  void CreateCustomers(const std::string& name = "CUST") {
    TTesselTable& table = NewTable(name);
    table.FieldDefs().Add("ID", ftAutoInc);
    table.FieldDefs().Add("NAME", ftString, 20);
    table.FieldDefs().Add("CITY", ftString, 20);
    table.FieldDefs().Add("AMOUNT", ftBCD, 2);
    table.FieldDefs().Add("NOTE", ftMemo);
    table.IndexDefs().Add("ByName", "NAME");
    table.IndexDefs().Add("ByNameCI", "NAME", {ixCaseInsensitive});
    table.IndexDefs().Add("", "ID", {ixPrimary, ixUnique});
    table.IndexDefs().Add("ByCity", "CITY;NAME");
    table.CreateTable();
  }

  // A customer table holding the rows, opened in primary-key order.
  TTesselTable& OpenCustomers(const std::vector<TCustomerRow>& rows) {
    CreateCustomers();
    TTesselTable& table = NewTable("CUST");
    table.Open();
    for (const TCustomerRow& row : rows) {
      table.Append();
      table.FieldByName("NAME")->SetAsString(row.Name);
      table.FieldByName("CITY")->SetAsString(row.City);
      if (row.Amount) table.FieldByName("AMOUNT")->SetAsCurrency(Currency::FromRaw(*row.Amount));
      table.Post();
    }
    table.First();
    return table;
  }

  // The values of one field over the records the dataset shows, in order.
  static std::vector<std::string> Column(TDataSet& table, const std::string& field) {
    std::vector<std::string> values;
    table.First();
    while (!table.Eof()) {
      values.push_back(table.FieldByName(field)->AsString());
      table.Next();
    }
    return values;
  }

  // The message of the dataset error the action raises; empty when none.
  static std::string ErrorText(const std::function<void()>& action) {
    try {
      action();
    } catch (const EDatabaseError& e) {
      return e.what();
    }
    return {};
  }

  static int EngineCode(const std::function<void()>& action) {
    try {
      action();
    } catch (const ETesselEngineError& e) {
      return e.ErrorCode();
    }
    return 0;
  }

  TempDir dir;
  std::unique_ptr<TDataSession> session;
  TDataDirectory* directory = nullptr;
  std::vector<std::unique_ptr<TTesselTable>> tables;
};

}  // namespace norvik::test
