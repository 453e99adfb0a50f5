// A purchase document saved with its payments while a write fails half-way:
// the document in memory stays as entered, so the save tried again stores
// the balance the payments leave and moves the vendor once.

#include <gtest/gtest.h>

#include <string>

#include "common/program_settings.h"
#include "common/text_helpers.h"
#include "documents/purchase_payments.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/core/exceptions.h"
#include "platform/data/field.h"
#include "support/fixture_company.h"

namespace norvik::test {
namespace {

Currency RetryAmount(const char* Text) { return StrToCurr(Text, DefaultFormatSettings()); }

// A money field of the row Key (primary index) of a company table.
Currency StoredMoney(const char* Table, const std::string& Key, const char* Name) {
  TCTable t(nullptr);
  t.SetDatabaseName("Norvikdbase");
  t.SetTableName(Table);
  t.Open();
  t.SetIndexName("");
  const Currency value = t.FindKey({Variant(Key)}) ? t.FieldByName(Name)->AsCurrency() : Currency(-1);
  t.Close();
  return value;
}

class FailedSaveRetryTest : public ::testing::Test {
 protected:
  FailedSaveRetryTest() {
    TProgramSettings& s = ProgramSettings();
    s.gUserId = "100001";
    s.gCountry = 24;
    s.gTaxMode = 1;
    s.gPurchaseTax = 0;
    s.gReceiveNo = "Sequential";
    payEnv.TypeList = ufPaymentTypeList("");
    payEnv.FirstPaidType = "Check";
    payEnv.Now = EncodeDate(2026, 3, 10);
    env.BeforeWrite = [this](const std::string& Table) {
      if (!failOn.empty() && SameText(Table, failOn)) throw Exception("disk full at " + Table);
    };
  }

  Currency VendorBalance() { return StoredMoney("VENDOR.DB", company.VendorId(), "CURR_BAL"); }

  // A receiving of Qty WIDGET at 100 for the fixture vendor.
  TPurchaseDocument NewReceiving(TPurchaseStore& Store, double Qty) {
    TPurchaseDocument doc;
    EXPECT_TRUE(Store.NewDocument(TPurchaseKind::Receiving, doc));
    doc.Header.Set("RECE_DATE", Variant::FromDate(EncodeDate(2026, 3, 10)));
    EXPECT_TRUE(Store.SelectVendor(doc, "Fixture Vendor"));
    TDocRow* line = nullptr;
    EXPECT_TRUE(Store.NewLine(doc, line));
    line->Set("PART_NO", fixture::kStockItem);
    line->Set("INVENT_ID", company.ItemId(fixture::kStockItem));
    line->Set("PART_TYPE", "I");
    line->Set("QTY", Qty);
    line->Set("UNIT_PRICE", 100.0);
    line->Set("WH_NO", fixture::kMainWarehouse);
    upRecalcPurchaseDocument(doc);
    return doc;
  }

  // A payment of Amount typed on Doc.
  void Pay(TPurchaseDocument& Doc, TPurchasePayments& Payments, const char* Amount) {
    TPurchasePaymentStore store(env);
    std::size_t index = 0;
    ASSERT_TRUE(store.NewPayment(Doc.Header, Payments, payEnv, index));
    upEnterPaymentAmount(ufPaidPurchase(Doc), Payments, index, RetryAmount(Amount));
  }

  TFixtureCompany company;
  TDocumentStoreEnv env;
  TPaymentEnv payEnv;
  std::string failOn;
};

TEST_F(FailedSaveRetryTest, ASaveFailingHalfWayLeavesTheDocumentSoTheRetryStoresTheRightBalance) {
  struct Case {
    const char* Name;
    bool Edit;           // the receiving is saved once before, paid 100
    const char* FailOn;  // the table whose write fails
    const char* Paid;    // typed on this save
    const char* Balance;
  };
  for (const Case& c : {Case{"new, header fails", false, "RECEHD.DB", "400", "600"},
                        Case{"new, line fails", false, "RECEDT.DB", "400", "600"},
                        Case{"new, vendor fails", false, "VENDOR.DB", "250", "750"},
                        Case{"edit, header fails", true, "RECEHD.DB", "300", "600"},
                        Case{"edit, audit fails", true, "AUDITLOG.DB", "300", "600"}}) {
    SCOPED_TRACE(c.Name);
    failOn.clear();
    TPurchaseStore store(env);
    TPurchaseDocument doc = NewReceiving(store, 10);
    TPurchasePayments payments;
    if (c.Edit) {
      Pay(doc, payments, "100");
      ASSERT_TRUE(ufSaveWithPayments(store, doc, payments));
    }
    const Currency vendor0 = VendorBalance();
    const Currency stored0 = c.Edit ? StoredMoney("RECEHD.DB", doc.Key(), "BALANCE") : Currency(0);
    Pay(doc, payments, c.Paid);
    const TDocRow entered = doc.Header;

    failOn = c.FailOn;
    const TStoreResult failed = ufSaveWithPayments(store, doc, payments);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.Message, std::string("disk full at ") + c.FailOn);
    // Nothing was written and the document is as it was entered.
    EXPECT_EQ(VendorBalance(), vendor0);
    if (c.Edit) {
      EXPECT_EQ(StoredMoney("RECEHD.DB", doc.Key(), "BALANCE"), stored0);
    }
    for (const char* field : {"APPL_AMT", "BALANCE", "TOTAL", "OLD_BAL"}) {
      EXPECT_EQ(doc.Header.Money(field), entered.Money(field)) << field;
    }
    EXPECT_EQ(doc.Header.Text("POST_FLAG"), entered.Text("POST_FLAG"));

    failOn.clear();
    ASSERT_TRUE(ufSaveWithPayments(store, doc, payments));
    EXPECT_EQ(StoredMoney("RECEHD.DB", doc.Key(), "BALANCE"), RetryAmount(c.Balance));
    EXPECT_EQ(StoredMoney("RECEHD.DB", doc.Key(), "APPL_AMT"), Currency(0));
    EXPECT_EQ(doc.Header.Money("BALANCE"), RetryAmount(c.Balance));
    // The vendor moves once, by what the receiving owes now less what it
    // owed before this save.
    EXPECT_EQ(VendorBalance(), vendor0 + RetryAmount(c.Balance) - stored0);
  }
}

}  // namespace
}  // namespace norvik::test
