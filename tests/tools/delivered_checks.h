#pragma once

// Checks of the delivered rows that hold both for the text sources and for the
// tables the seed tool writes from them. Rows are given as field name to text,
// names compared without regard to case.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "seed/table_source.h"

namespace norvik::seed::checks {

struct TNameLess {
  bool operator()(const std::string& A, const std::string& B) const {
    return std::lexicographical_compare(A.begin(), A.end(), B.begin(), B.end(), [](char x, char y) {
      return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
  }
};
using TRowTexts = std::map<std::string, std::string, TNameLess>;
using TTableRows = std::vector<TRowTexts>;

// A copy of the data folder in Folder/data whose dictionary source of WHHD.DB
// (defined by the dictionary, delivered with rows by the default data) has the
// field "WH_EMAIL string 40" after its last field; returns the copy's path.
inline std::filesystem::path CopyWithAddedWarehouseField(const std::filesystem::path& Data,
                                                         const std::filesystem::path& Folder) {
  const std::filesystem::path copy = Folder / "data";
  std::filesystem::copy(Data, copy, std::filesystem::copy_options::recursive);
  const std::filesystem::path source = copy / "dictionary" / "WHHD.txt";
  std::vector<std::string> lines;
  {
    std::ifstream in(source);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  std::size_t lastField = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("field ", 0) == 0) lastField = i;
  }
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastField) + 1, "field WH_EMAIL string 40");
  {
    std::ofstream out(source, std::ios::trunc);
    for (const std::string& line : lines) out << line << "\n";
  }
  return copy;
}

inline std::string Value(const TRowTexts& Row, const std::string& Field) {
  const auto it = Row.find(Field);
  return it == Row.end() ? std::string() : it->second;
}

inline TTableRows RowsOf(const TTableSource& Table) {
  TTableRows rows;
  for (const TRowSource& row : Table.Rows) {
    TRowTexts texts;
    for (const TRowValue& value : row.Values) texts[value.Field] = value.Text;
    rows.push_back(std::move(texts));
  }
  return rows;
}

// Every record-id and document-number counter the program names has one row,
// upper case, in a company's ID.DB.
inline void ExpectEveryCounter(const TTableRows& Ids, const std::string& Where) {
  const char* const counters[] = {
      "APPDT_ID",    "APPHD_ID",   "ARPDT_ID",    "ARPHD_ID",  "ASMDT_ID",  "BANK_ID",     "BAT_ID",
      "BAT_NO",      "BORROW_NO",  "BUILDDT_ID",  "BUILDHD_ID", "CHKHIST_ID", "CREDIT_NO",  "CUST_ID",
      "DEBIT_NO",    "DEPOSIT_ID", "GLCAT_ID",    "GLCHART_ID", "INVENT_ID", "INVODT_ID",   "INVOHD_ID",
      "INVO_NO",     "IRSDT_ID",   "IRSHD_ID",    "JOB_ID",    "JOURDT_ID", "JOURHD_ID",   "JOUR_NO",
      "LEND_NO",     "LOG_ID",     "PAID_NO",     "PODTLB_ID", "PODT_ID",   "POHDLB_ID",   "POHD_ID",
      "PO_NO",       "PQDT_ID",    "PQHD_ID",     "PQ_NO",     "RBORROW_NO", "RECEDTLB_ID", "RECEDT_ID",
      "RECEHDLB_ID", "RECEHD_ID",  "RECE_NO",     "RECON_ID",  "REF_NO",    "RLEND_NO",    "SALE_ID",
      "SHIPTO_ID",   "SODT_ID",    "SO_NO",       "TRAN_NO",   "VEND_ID",   "WHDT_ID",     "WHHD_ID",
      "VOUCHER_NO",
  };
  std::set<std::string> names;
  for (const TRowTexts& row : Ids) {
    const std::string name = Value(row, "ID_NAME");
    EXPECT_TRUE(names.insert(name).second) << Where << ": counter " << name << " twice";
    EXPECT_EQ(name.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos)
        << Where << ": " << name << " is looked up upper-cased";
  }
  for (const char* counter : counters) EXPECT_TRUE(names.count(counter)) << Where << ": no counter row " << counter;
}

// The settings rows whose blank default does not suit a new company, and the
// lists the company row and the warehouse setting point into.
inline void ExpectSettingsRows(const TTableRows& Settings, const TRowTexts& Company, const TTableRows& Warehouses,
                               const std::string& Where) {
  std::map<std::string, const TRowTexts*> rows;
  for (const TRowTexts& row : Settings) {
    EXPECT_TRUE(rows.emplace(Value(row, "RscName"), &row).second) << Where << ": " << Value(row, "RscName") << " twice";
  }
  const auto field = [&](const char* Name, const char* Field) {
    const auto it = rows.find(Name);
    return it == rows.end() ? std::string("<no row>") : Value(*it->second, Field);
  };
  // Whole numbers the loader reads (a blank "Decimal" would give one decimal).
  for (const auto& [name, value] : std::vector<std::pair<const char*, const char*>>{
           {"Decimal", "2"}, {"DecimalUP", "2"}, {"FiscalYearStartingMonth", "1"}, {"DateFormat", "0"},
           {"CostingMethod", "0"}, {"InventoryMethod", "0"}}) {
    EXPECT_EQ(field(name, "RscData"), value) << Where << ": " << name;
  }
  // Lists that fill the forms' boxes; without rows they show empty.
  for (const char* list : {"Language", "Country", "DateFormatList", "CostingMethodList", "ReportCategory",
                           "SampleOwnershipType", "SampleBusinessType", "Price_Id", "Price_Desc", "LetterHeadHeightUnit",
                           "JournalType", "JournalTypeDesc", "ArTerm", "ApTerm", "ArPaidType", "ApPaidType"}) {
    EXPECT_FALSE(field(list, "RscMemo").empty()) << Where << ": " << list;
  }
  const auto item = [&](const char* List, const std::string& Index) {
    std::vector<std::string> items;
    std::string text = field(List, "RscMemo");
    for (std::size_t start = 0; start <= text.size();) {
      const std::size_t end = std::min(text.find(',', start), text.size());
      items.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    const std::size_t at = std::stoul(Index);
    std::string result = at < items.size() ? items[at] : "";
    result.erase(0, result.find_first_not_of(' '));
    return result;
  };
  EXPECT_EQ(item("Language", Value(Company, "LanguageIndex")), Value(Company, "Language")) << Where;
  EXPECT_EQ(item("Country", Value(Company, "CountryIndex")), Value(Company, "Country")) << Where;
  ASSERT_FALSE(Warehouses.empty()) << Where;
  EXPECT_EQ(field("DefaultWarehouse", "RscData"), Value(Warehouses.at(0), "WHHD_ID")) << Where;
}

// Every account setting ("Acct..." rows of SYSRSC.DB, 35 of them) and every
// account of an inventory category names a detail account of Chart: the
// account boxes and postings look them up there.
inline void ExpectEveryAccountInChart(const TTableRows& Settings, const TTableRows& Categories,
                                      const TTableRows& Chart, const std::string& Where) {
  std::set<std::string> detail;
  for (const TRowTexts& row : Chart) {
    if (Value(row, "ACCT_FLAG") == "D") detail.insert(Value(row, "ACCT_NO"));
  }
  ASSERT_FALSE(detail.empty()) << Where;
  std::set<std::string> names;
  for (const TRowTexts& row : Settings) {
    const std::string name = Value(row, "RscName");
    if (name.rfind("Acct", 0) != 0) continue;
    names.insert(name);
    EXPECT_TRUE(detail.count(Value(row, "RscData"))) << Where << ": " << name << " names " << Value(row, "RscData");
  }
  EXPECT_EQ(names.size(), 35u) << Where;
  for (const TRowTexts& row : Categories) {
    for (const char* field : {"AcctInventory", "AcctPurchaseReturn", "AcctSalesReturn", "AcctRevenue", "AcctCOGS"}) {
      EXPECT_TRUE(detail.count(Value(row, field))) << Where << ": " << Value(row, "GLCAT") << " " << field;
    }
  }
}

}  // namespace norvik::seed::checks
