#pragma once

// A small company for the ledger's rules: counters, a chart of accounts of
// three levels and the journal tables, with multiple currencies on (home
// currency "NTD") and amounts of two decimals.

#include <string>
#include <vector>

#include "common/rules/company_fixture.h"
#include "platform/core/conversions.h"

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

class LedgerCompanyTest : public CompanyTest {
 protected:
  LedgerCompanyTest() {
    Settings().gMultipleCurrency = true;
    Settings().gHomeCurrency = "NTD";
    Settings().gDecimal = 2;
    Settings().gDecimalUP = 4;
    Settings().gJournalNo = "Sequential";
    Settings().gUserId = "100001";
    Settings().gAcctCurrentEarnings = "3200";
    Settings().gAcctRetainedEarnings = "3100";
    CreateTable("ID.DB", "Common");
    CreateTable("JOURHD.DB");
    CreateTable("JOURDT.DB");
    TCTable& chart = CreateTable("GLCHART.DB");
    chart.Open();
    struct {
      const char *Id, *No, *Name;
      int Level;
      const char *Flag, *Summ;
      bool Debit;
    } const accounts[] = {
        {"C01", "1000", "Assets", 1, "S", "", true},
        {"C02", "1100", "Cash and Receivables", 2, "S", "1000", true},
        {"C03", "1110", "Cash", 3, "D", "1100", true},
        {"C04", "1120", "Accounts Receivable", 3, "D", "1100", true},
        {"C05", "1200", "Inventories", 2, "S", "1000", true},
        {"C06", "1210", "Inventory", 3, "D", "1200", true},
        {"C07", "2000", "Liabilities", 1, "S", "", false},
        {"C08", "2300", "Sales Tax Payable", 2, "D", "2000", false},
        {"C09", "3000", "Equity", 1, "S", "", false},
        {"C10", "3100", "Retained Earnings", 2, "D", "3000", false},
        {"C11", "3200", "Current Earnings", 2, "D", "3000", false},
        {"C12", "4000", "Revenues", 1, "S", "", false},
        {"C13", "4100", "Sales", 2, "D", "4000", false},
        {"C14", "6000", "Expenses", 1, "S", "", true},
        {"C15", "6100", "Rent", 2, "D", "6000", true},
    };
    for (const auto& a : accounts) {
      chart.Append();
      chart.FieldByName("GLCHART_ID")->SetAsString(a.Id);
      chart.FieldByName("ACCT_NO")->SetAsString(a.No);
      chart.FieldByName("ACCT_NAME")->SetAsString(a.Name);
      chart.FieldByName("ACCT_LEVE")->SetAsInteger(a.Level);
      chart.FieldByName("ACCT_FLAG")->SetAsString(a.Flag);
      chart.FieldByName("SUMM_ACCT")->SetAsString(a.Summ);
      chart.FieldByName("DEBI_ACCT")->SetAsBoolean(a.Debit);
      chart.Post();
    }
    chart.Close();
  }

  // The lines of the journal Key in line-key order.
  std::vector<TLineSeen> Lines(const std::string& Key) {
    TCTable& lines = NewTable("JOURDT.DB");
    lines.Open();
    std::vector<TLineSeen> seen;
    for (lines.First(); !lines.Eof(); lines.Next()) {
      if (lines.FieldByName("JourHd_Id")->AsString() != Key) continue;
      auto money = [&](const char* Field) {
        TField* f = lines.FieldByName(Field);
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

  // A field of the header Key as text.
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
};

}  // namespace norvik::test
