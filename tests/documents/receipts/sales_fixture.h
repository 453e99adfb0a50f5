#pragma once

// The fixture of the sales rule tests: the fixture company with a store,
// the receipt lists of an English company, and helpers that read and write
// company rows and build a new invoice of the fixture customer.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/program_settings.h"
#include "documents/sales_receipts.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "support/document_rows.h"
#include "support/fixture_company.h"

namespace norvik::test {

inline Currency Amount(const char* Text) { return StrToCurr(Text, DefaultFormatSettings()); }

class SalesFixture : public ::testing::Test {
 protected:
  SalesFixture() {
    upDocumentTestSettings();
    env = ufEnglishReceiptEnv(ufDocumentTestDate());
    customerId = company.CustomerId();
  }
  ~SalesFixture() override {
    for (TCTable* t : open) {
      t->Close();
      delete t;
    }
  }

  // A table of the company ("dbaseID" | Name for the id database), open.
  TCTable& Open(std::string_view Name) {
    for (TCTable* t : open) {
      if (t->TableName() == Name) return *t;
    }
    auto* t = new TCTable(nullptr);
    upOpenCompanyTable(*t, Name);
    open.push_back(t);
    return *t;
  }

  // A field of the row Key of a company table (primary index), as text.
  std::string Field(const char* Table, const std::string& Key, const char* Name) {
    TCTable& t = Open(Table);
    t.SetIndexName("");
    t.Refresh();
    if (!t.FindKey({Variant(Key)})) return "(none)";
    return ufFieldText(*t.FieldByName(Name));
  }
  Currency CustomerBalance() { return Amount(Field("CUSTOMER.DB", customerId, "CURR_BAL").c_str()); }

  void Write(const char* Table, const std::vector<std::pair<const char*, Variant>>& Values,
             const std::string& Key = {}) {
    TCTable& t = Open(Table);
    t.SetIndexName("");
    if (!Key.empty() && t.FindKey({Variant(Key)})) {
      t.Edit();
    } else {
      t.Append();
    }
    for (const auto& [name, value] : Values) t.FieldByName(name)->SetAsVariant(value);
    t.Post();
  }

  // A new document of Kind for the fixture customer: Qty of the stock item
  // at 10 (an invoice of 10 is 100).
  TSalesDocument NewDocument(TSalesKind Kind, double Qty) {
    TSalesDocument doc = ufFixtureSalesDocument(store, company, Kind, Qty);
    upRecalcSalesDocument(doc);
    return doc;
  }
  TSalesDocument NewInvoice() { return NewDocument(TSalesKind::Invoice, 10); }

  // A receipt entry of type index Type with the amount typed.
  std::size_t AddReceipt(TSalesDocument& Doc, TSalesReceipts& R, int Type, const char* Typed,
                         std::optional<TCurrencyRates> Rates = TCurrencyRates{}) {
    const std::string n = std::to_string(++keys);
    const std::size_t i = upNewReceipt(Doc, R, {"D" + n, "H" + n, "P" + n}, env, Rates);
    R.Entries[i].Line.Set("REF_NO", "R" + n);
    if (Type != 0) upSetReceiptType(Doc, R, i, Type, env);
    upEnterReceiptAmount(Doc, R, i, Amount(Typed));
    return i;
  }

  TSalesReceipts Reload(TSalesDocument& Doc) {
    TSalesReceipts r;
    EXPECT_TRUE(store.Load(Doc.Kind, Doc.Key(), Doc));
    upLoadReceipts(Doc, r, env, [this](std::string_view Name) -> TCTable& {
      TCTable& t = Open(Name);
      t.Refresh();
      return t;
    });
    return r;
  }

  TFixtureCompany company;
  TSalesStore store;
  TReceiptEnv env;
  std::string customerId;
  std::vector<TCTable*> open;
  int keys = 0;
};

}  // namespace norvik::test
