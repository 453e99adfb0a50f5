#pragma once

// The fixture company (tests/support) with helpers that read back what the
// ledger's rules wrote: journal lines, header fields and row counts.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "support/fixture_company.h"

namespace norvik::test {

inline Currency Amt(const char* Text) { return StrToCurr(Text, DefaultFormatSettings()); }

// One JOURDT.DB row as the tests compare it.
struct TLineSeen {
  std::string AcctNo, AcctName, GlChartId;
  std::string Debit, Credit;  // "" when null
  bool operator==(const TLineSeen&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const TLineSeen& l) {
  return out << l.AcctNo << "|" << l.AcctName << "|" << l.GlChartId << "|" << l.Debit << "|"
             << l.Credit;
}

class LedgerCompanyTest : public ::testing::Test {
 protected:
  LedgerCompanyTest() { ProgramSettings().gUserId = "100001"; }

  // A closed component on a company table; freed with the fixture.
  TCTable& NewTable(const char* Name) {
    tables_.push_back(std::make_unique<TCTable>(nullptr));
    tables_.back()->SetDatabaseName("Norvikdbase");
    tables_.back()->SetTableName(Name);
    return *tables_.back();
  }

  // The lines of Table (JOURDT.DB, JOURHIDT.DB) whose Field has Value, in line-key order.
  std::vector<TLineSeen> LinesWhere(const char* Field, const std::string& Value,
                                    const char* Table = "JOURDT.DB") {
    TCTable& lines = NewTable(Table);
    lines.SetIndexName("JourDt_Id");
    lines.Open();
    std::vector<TLineSeen> seen;
    for (lines.First(); !lines.Eof(); lines.Next()) {
      if (lines.FieldByName(Field)->AsString() != Value) continue;
      auto money = [&](const char* Name) {
        TField* f = lines.FieldByName(Name);
        return f->IsNull() ? std::string() : ToString(f->AsCurrency());
      };
      seen.push_back({lines.FieldByName("Acct_No")->AsString(),
                      lines.FieldByName("Acct_Name")->AsString(),
                      lines.FieldByName("Glchart_Id")->AsString(), money("Debit_Amt"),
                      money("Credit_Amt")});
    }
    lines.Close();
    return seen;
  }
  std::vector<TLineSeen> Lines(const std::string& JourHdId) {
    return LinesWhere("JourHd_Id", JourHdId);
  }

  // Number of rows of Table (JOURHD.DB or JOURDT.DB) with the journal key.
  int RowsOf(const char* Table, const std::string& Key) {
    TCTable& table = NewTable(Table);
    table.Open();
    int rows = 0;
    for (table.First(); !table.Eof(); table.Next()) {
      if (table.FieldByName("JourHd_Id")->AsString() == Key) ++rows;
    }
    table.Close();
    return rows;
  }

  // A field of the header Key as text; "(none)" without such a header.
  std::string Header(const std::string& Key, const char* Field) {
    TCTable& table = NewTable("JOURHD.DB");
    table.Open();
    std::string value = "(none)";
    if (table.FindKey({Variant(Key)})) {
      TField* field = table.FieldByName(Field);
      value = field->DataType() == ftCurrency ? ToString(field->AsCurrency()) : field->AsString();
    }
    table.Close();
    return value;
  }

  TFixtureCompany company;

 private:
  std::vector<std::unique_ptr<TCTable>> tables_;
};

}  // namespace norvik::test
