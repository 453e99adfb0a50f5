#pragma once

// What the document tests of the fixture company share: the settings they
// run under, readers of the company's rows as the files hold them, and new
// sales and purchase documents of the fixture parties with a line of the
// stock item.

#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/program_settings.h"
#include "common/text_helpers.h"
#include "documents/purchase_store.h"
#include "documents/sales_receipts.h"
#include "documents/sales_store.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "support/fixture_company.h"

namespace norvik::test {

// The day the document tests date their documents.
inline TDateTime ufDocumentTestDate() { return EncodeDate(2026, 3, 10); }

// A company of country 24 in tax mode 1 without sales or purchase tax,
// several warehouses and sequential invoice and receiving numbers. Gives
// the settings for a test to change further.
inline TProgramSettings& upDocumentTestSettings() {
  TProgramSettings& s = ProgramSettings();
  s.gUserId = "100001";
  s.gCountry = 24;
  s.gTaxMode = 1;
  s.gSaleTax = 0;
  s.gPurchaseTax = 0;
  s.gMultipleWarehouse = true;
  s.gInvoiceNo = "Sequential";
  s.gReceiveNo = "Sequential";
  return s;
}

// The receipt types of an English company.
inline const std::vector<std::string> kEnglishReceiptTypes{"Payment", "Credit Adjust", "Debit Adjust", "Discount",
                                                           "Financial Charge"};

// The receipt lists of an English company, "today" being Now.
inline TReceiptEnv ufEnglishReceiptEnv(TDateTime Now) {
  TReceiptEnv env;
  env.TypeList = kEnglishReceiptTypes;
  env.FirstPaidType = "Cash";
  env.Now = Now;
  return env;
}

// Whether a table lives in the id database rather than the company's.
inline bool ufIsIdTable(std::string_view Name) { return Name == "AUDITLOG.DB" || Name == "ID.DB"; }

// Opens Name of the company (or of the id database) in Table.
inline void upOpenCompanyTable(TCTable& Table, std::string_view Name) {
  Table.SetDatabaseName(ufIsIdTable(Name) ? kIdDatabaseName : std::string_view("Norvikdbase"));
  Table.SetTableName(std::string(Name));
  Table.Open();
}

// A field as text: money without trailing zeros ("70"), else as stored.
inline std::string ufFieldText(TField& Field) {
  return Field.DataType() == ftCurrency ? ToString(Field.AsCurrency()) : Field.AsString();
}

// A field of the row Key (primary index) of a company table, read afresh
// from the files; "(none)" when there is no such row.
inline std::string ufCompanyField(const char* Table, const std::string& Key, const char* Name) {
  TCTable table(nullptr);
  upOpenCompanyTable(table, Table);
  std::string value = "(none)";
  if (table.FindKey({Variant(Key)})) value = ufFieldText(*table.FieldByName(Name));
  table.Close();
  return value;
}

// QTY_ONHAND of an item in a warehouse; -9999 without a row.
inline double ufStockOnHand(const std::string& InventId, const std::string& WhhdId) {
  TCTable stock(nullptr);
  stock.SetIndexName("cpWH_PART_ID");
  upOpenCompanyTable(stock, "WHDT.DB");
  const double qty =
      stock.FindKey({Variant(InventId), Variant(WhhdId)}) ? stock.FieldByName("QTY_ONHAND")->AsFloat() : -9999;
  stock.Close();
  return qty;
}

// Every row of the tables named, field by field: what a test compares
// before and after a save that must write nothing.
inline std::string ufCompanySnapshot(std::initializer_list<const char*> Tables) {
  std::ostringstream out;
  for (const char* name : Tables) {
    TCTable table(nullptr);
    upOpenCompanyTable(table, name);
    out << name << ":\n";
    for (table.First(); !table.Eof(); table.Next()) {
      for (int i = 0; i < table.Fields().Count(); ++i) out << table.Fields()[i]->AsString() << '|';
      out << '\n';
    }
    table.Close();
  }
  return out.str();
}

// A new sales document of Kind for the fixture customer, dated on the test
// day, with one line: Qty of the stock item at 10 from warehouse WhNo. Its
// totals are left for the caller (or the save) to compute.
inline TSalesDocument ufFixtureSalesDocument(TSalesStore& Store, const TFixtureCompany& Company, TSalesKind Kind,
                                             double Qty, const char* WhNo = fixture::kMainWarehouse) {
  const TDateTime date = ufDocumentTestDate();
  TSalesDocument doc;
  EXPECT_TRUE(Store.NewDocument(Kind, doc));
  doc.Header.Set(doc.Def().DateField, Variant::FromDate(date));
  EXPECT_TRUE(Store.SelectCustomer(doc, ufCompanyField("CUSTOMER.DB", Company.CustomerId(), "CUST_NAME")));
  TSalesRow line = ufNewSalesLine(doc, date);
  line.Set("PART_NO", fixture::kStockItem);
  line.Set("INVENT_ID", Company.ItemId(fixture::kStockItem));
  line.Set("PART_TYPE", "I");
  line.Set("QTY", Qty);
  line.Set("UNIT_PRICE", 10.0);
  line.Set("WH_NO", WhNo);
  doc.Lines.push_back(line);
  return doc;
}

// A new purchase document of Kind for the fixture vendor, dated on the test
// day, without lines.
inline TPurchaseDocument ufFixturePurchaseDocument(TPurchaseStore& Store, const TFixtureCompany& Company,
                                                   TPurchaseKind Kind = TPurchaseKind::Receiving) {
  TPurchaseDocument doc;
  EXPECT_TRUE(Store.NewDocument(Kind, doc));
  doc.Header.Set(doc.Def().DateField, Variant::FromDate(ufDocumentTestDate()));
  EXPECT_TRUE(Store.SelectVendor(doc, ufTrimStr(ufCompanyField("VENDOR.DB", Company.VendorId(), "VEND_NAME"))));
  return doc;
}

// Appends a line of the item PartNo (key InventId) to Doc: Qty at Price
// into warehouse WhNo.
inline void upAddPurchaseLine(TPurchaseStore& Store, TPurchaseDocument& Doc, const char* PartNo,
                              const std::string& InventId, double Qty, double Price,
                              const char* WhNo = fixture::kMainWarehouse) {
  TDocRow* line = nullptr;
  ASSERT_TRUE(Store.NewLine(Doc, line));
  line->Set("PART_NO", PartNo);
  line->Set("INVENT_ID", InventId);
  line->Set("PART_TYPE", "I");
  line->Set("QTY", Qty);
  line->Set("UNIT_PRICE", Price);
  line->Set("WH_NO", WhNo);
}

}  // namespace norvik::test
