#pragma once

// What the document tests of the fixture company share: the settings they
// run under, the receipt lists of an English company, and new sales and
// purchase documents of the fixture parties with a line of the stock item.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/program_settings.h"
#include "common/text_helpers.h"
#include "documents/purchase_store.h"
#include "documents/sales_receipts.h"
#include "documents/sales_store.h"
#include "platform/core/conversions.h"
#include "support/company_tables.h"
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

// The same with sequential numbers for every kind of sales and purchase
// document.
inline TProgramSettings& upAllDocumentsTestSettings() {
  TProgramSettings& s = upDocumentTestSettings();
  for (std::string* numbering : {&s.gSONo, &s.gPQNo, &s.gLendNo, &s.gRLendNo, &s.gPONo, &s.gBorrowNo, &s.gRBorrowNo}) {
    *numbering = "Sequential";
  }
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
