#pragma once

// Invoices written straight into the fixture company for the document form
// tests, the locale the prints are compared under, and the bytes of a
// company file (to show that printing leaves it as it was).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/core/currency.h"
#include "platform/core/variant.h"
#include "platform/data/field.h"
#include "support/company_tables.h"
#include "support/fixture_company.h"
#include "support/temp_dir.h"

namespace norvik::test {

using TFieldValues = std::vector<std::pair<std::string, Variant>>;

inline Variant Cents(std::int64_t Value) { return Variant(Currency::FromRaw(Value * 100)); }

struct TInvoiceLineRow {
  std::string PartNo;
  std::string Description;
  double Ordered = 0;
  double Shipped = 0;
  double Price = 0;
  std::int64_t AmountCents = 0;
  std::string Assembly;  // "Y" for an assembly item
  std::string InventId;
};

inline void upAppendCompanyRow(const char* Table, const TFieldValues& Values) {
  TCTable table(nullptr);
  upOpenCompanyTable(table, Table);
  table.Append();
  for (const auto& [field, value] : Values) table.FieldByName(field)->SetAsVariant(value);
  table.Post();
  table.Close();
}

// An invoice of the fixture customer (header Id, number No) with its lines;
// Header holds further header fields (totals, addresses).
inline void upAddInvoice(const TFixtureCompany& Company, const std::string& Id, const std::string& No,
                         const TFieldValues& Header, const std::vector<TInvoiceLineRow>& Lines) {
  TFieldValues header = {{"INVOHD_ID", Variant(Id)},        {"TRAN_TYPE", Variant("INVOICE")},
                         {"INVO_NO", Variant(No)},          {"CUST_ID", Variant(Company.CustomerId())},
                         {"CUST_NAME", Variant("Fixture Customer")},
                         {"INVO_DATE", Variant::FromDate(EncodeDate(2026, 3, 10))}};
  header.insert(header.end(), Header.begin(), Header.end());
  upAppendCompanyRow("INVOHD.DB", header);
  int n = 0;
  for (const TInvoiceLineRow& line : Lines) {
    ++n;
    const std::string lineId = Id.substr(0, 4) + (n < 10 ? "0" : "") + std::to_string(n);
    const std::string inventId = line.InventId.empty() ? Company.ItemId(line.PartNo) : line.InventId;
    upAppendCompanyRow("INVODT.DB", {{"INVOHD_ID", Variant(Id)},
                                     {"INVODT_ID", Variant(lineId)},
                                     {"INVO_NO", Variant(No)},
                                     {"INVENT_ID", Variant(inventId)},
                                     {"PART_NO", Variant(line.PartNo)},
                                     {"PART_DESC", Variant(line.Description)},
                                     {"ASSEMBLY", Variant(line.Assembly)},
                                     {"UNIT_MEAS", Variant("EA")},
                                     {"QTY_ORDER", Variant(line.Ordered)},
                                     {"QTY", Variant(line.Shipped)},
                                     {"UNIT_PRICE", Variant(line.Price)},
                                     {"EXT_PRICE", Cents(line.AmountCents)}});
  }
}

// The totals of the sample invoice: subtotal 120.00, tax 6.00 at 5 %, total 126.00.
inline TFieldValues ufInvoiceTotals(std::int64_t TotalCents = 12600) {
  return {{"SUBTOTAL", Cents(12000)}, {"TAX_TOTAL", Cents(600)},       {"TAX_RATE", Variant(5.0)},
          {"TOTAL", Cents(TotalCents)}, {"TAX_ABLE", Cents(12000)}, {"TERM", Variant("NET 30")}};
}

inline void upSetSetting(const char* Name, const char* Field, const std::string& Value) {
  TCTable rsc(nullptr);
  upOpenCompanyTable(rsc, "SYSRSC.DB");
  upSetRsc(rsc, Name, Field, Value);
  rsc.Close();
}

// Two decimals of money and prices, whole quantities, "," and "." and no
// currency symbol, English, default paper.
inline void upPinDocumentLocale() {
  TProgramSettings& s = ProgramSettings();
  s.FormatSettings.ThousandSeparator = ',';
  s.FormatSettings.DecimalSeparator = '.';
  s.FormatSettings.CurrencyDecimals = 2;
  s.FormatSettings.CurrencyString.clear();
  s.FormatSettings.CurrencyFormat = 0;
  s.FormatSettings.NegCurrFormat = 1;
  s.gPrintDecimals = 2;
  s.gDecimal = 0;
  s.gDecimalUP = 2;
  s.gLanguage = English;
  s.gInvoicePaper = "Letter";
}

// The bytes of a company table's files (data, index, blobs), by the stem
// of their names ("INVODT"), matched without regard to case.
inline std::string ufCompanyTableBytes(const TFixtureCompany& Company, const std::string& Stem) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(Company.CompanyFolder())) {
    if (SameText(entry.path().stem().string(), Stem)) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  EXPECT_FALSE(files.empty()) << "no files of " << Stem;
  std::string bytes;
  for (const auto& file : files) {
    bytes += file.filename().string() + ":" + FileBytes(file);
  }
  return bytes;
}

}  // namespace norvik::test
