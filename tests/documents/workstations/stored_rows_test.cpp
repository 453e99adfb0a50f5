// What a document save keeps of the stored rows and what it refuses, for
// every document store of the fixture company: the posting run's fields of
// a document posted since it was loaded stay, a balance another
// workstation moved since the load refuses the save and writes nothing, and
// a document that moves the customer's balance stores APPL_AMT 0.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/program_settings.h"
#include "documents/bill_store.h"
#include "documents/purchase_store.h"
#include "documents/sales_receipts.h"
#include "documents/sales_store.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "support/document_rows.h"
#include "support/fixture_company.h"

namespace norvik::test {
namespace {

// Parses with fixed format settings, so amounts are compared as Currency values and not by how
// they happen to be written.
Currency Cur(const char* Text) { return StrToCurr(Text, DefaultFormatSettings()); }

// Every row of the tables a save of any kind may write.
std::string Snapshot() {
  // The result is one string, compared before and after a refused save. A table left out of this
  // list could be written to without the comparison noticing.
  return ufCompanySnapshot({"INVOHD.DB", "INVODT.DB", "RECEHD.DB", "RECEDT.DB", "EXPEDT.DB", "CUSTOMER.DB",
                            "VENDOR.DB", "WHDT.DB", "ARPDT.DB", "ARPHD.DB", "APPDT.DB", "APPHD.DB"});
}

class StoredRowsTest : public ::testing::Test {
 protected:
  // Receipts and payments are entered as of 12 March, two days after the date of the sales
  // documents.
  StoredRowsTest() {
    upDocumentTestSettings();
    receiptEnv = ufEnglishReceiptEnv(EncodeDate(2026, 3, 12));
    paymentEnv.TypeList = ufPaymentTypeList("");
    paymentEnv.FirstPaidType = "Check";
    paymentEnv.Now = EncodeDate(2026, 3, 12);
  }

  // A new sales document of Kind for the fixture customer dated 2026-03-10:
  // Qty of the stock item at 10.
  TSalesDocument NewSalesDocument(TSalesKind Kind, double Qty) {
    // The recalculation fills the totals before a save: 10 at 10 gives 100, and the credit memo
    // case passes -10 and gets -100.
    TSalesDocument doc = ufFixtureSalesDocument(sales, company, Kind, Qty);
    upRecalcSalesDocument(doc);
    return doc;
  }

  // A document of one store held in memory as a form holds it: made and
  // saved, loaded, changed and saved again.
  struct TKindCase {
    const char* Name;
    // Receivings and bills share RECEHD.DB, so the table name alone does not tell the kinds apart.
    const char* HeaderTable;
    std::function<std::string()> Create;  // saves a new one of 100; its key
    // Fills the fixture member of this kind, on which Lower and Save then work. The order is
    // therefore Create, Load, Lower, Save.
    std::function<void(const std::string& Key)> Load;
    std::function<void()> Lower;  // its amount 100 lowered to 70
    std::function<TStoreResult()> Save;
  };

  // The lambdas hold the fixture by pointer and the local date by copy, so the cases may outlive
  // this call but not the fixture.
  std::vector<TKindCase> Kinds() {
    const TDateTime date = ufDocumentTestDate();
    return {
        {"invoice", "INVOHD.DB",
         [this] {
           // Built in a local document, so that only the key leaves the lambda and the member is
           // filled by Load alone.
           TSalesDocument doc = NewSalesDocument(TSalesKind::Invoice, 10);
           // The ASSERT macros return void, so a lambda that returns a key has to use EXPECT. A
           // failed save is recorded and the key is still returned.
           EXPECT_TRUE(sales.Save(doc));
           return doc.Key();
         },
         [this](const std::string& Key) { ASSERT_TRUE(sales.Load(TSalesKind::Invoice, Key, invoice)); },
         [this] { invoice.Lines.at(0).Set("QTY", 7.0); }, [this] { return sales.Save(invoice); }},
        {"receiving", "RECEHD.DB",
         [=, this] {
           TPurchaseDocument doc = ufFixturePurchaseDocument(purchases, company);
           upAddPurchaseLine(purchases, doc, fixture::kStockItem, company.ItemId(fixture::kStockItem), 10, 10);
           EXPECT_TRUE(purchases.Save(doc));
           return doc.Key();
         },
         [this](const std::string& Key) { ASSERT_TRUE(purchases.Load(TPurchaseKind::Receiving, Key, receiving)); },
         [this] { receiving.Lines.at(0).Set("QTY", 7.0); }, [this] { return purchases.Save(receiving); }},
        {"bill", "RECEHD.DB",
         [=, this] {
           // A bill has no quantity to multiply. Its 100 is entered twice, as the amount due and
           // as the amount of one expense line.
           TBill b;
           EXPECT_TRUE(bills.NewBill(b));
           b.Header.Set("RECE_DATE", Variant::FromDate(date));
           EXPECT_TRUE(bills.SelectVendor(b, ufCompanyField("VENDOR.DB", company.VendorId(), "VEND_NAME")));
           EXPECT_EQ(ufSetBillDueAmount(b, Cur("100")), "");
           std::size_t i = 0;
           EXPECT_TRUE(bills.NewLine(b, i));
           TDocRow account;
           EXPECT_TRUE(bills.FindDetailAccount("6200", account));
           EXPECT_EQ(ufSetExpenseAccount(b, i, "6200", &account), "");
           EXPECT_EQ(ufSetExpenseAmount(b, i, Cur("100")), "");
           EXPECT_TRUE(bills.Save(b));
           return b.Key();
         },
         [this](const std::string& Key) { ASSERT_TRUE(bills.Load(Key, bill, paymentEnv)); },
         [this] {
           // Both amounts go down together, so the amount due and the expense line still agree at
           // 70.
           EXPECT_EQ(ufSetBillDueAmount(bill, Cur("70")), "");
           EXPECT_EQ(ufSetExpenseAmount(bill, 0, Cur("70")), "");
         },
         [this] { return bills.Save(bill); }},
    };
  }

  // Declared before the stores, so the company is built first and torn down last.
  TFixtureCompany company;
  TSalesStore sales;
  TPurchaseStore purchases;
  TBillStore bills;
  TReceiptEnv receiptEnv;
  TPaymentEnv paymentEnv;
  // The documents that Kinds() loads, changes and saves, one member per kind.
  TSalesDocument invoice;
  TPurchaseDocument receiving;
  TBill bill;
};

// The document in memory still has the fields from before the posting. A save that wrote them all
// back would reset the flag to 0 and lose the journal link. The expected flag goes from 0 to 1 by
// the posting and to 2 by the save.
TEST_F(StoredRowsTest, ASaveAfterAPostingKeepsThePostingFieldsAndMarksTheDocumentAgain) {
  for (const TKindCase& c : Kinds()) {
    SCOPED_TRACE(c.Name);
    const std::string key = c.Create();
    ASSERT_EQ(ufCompanyField(c.HeaderTable, key, "POST_FLAG"), "0");
    // Has to come before the fields are changed below; a document loaded afterwards would already
    // know of the posting, and the test would prove nothing.
    c.Load(key);
    // Posted meanwhile on another workstation.
    const TDateTime posted = EncodeDate(2026, 3, 11);
    upSetCompanyFields(c.HeaderTable, key,
                   {{"POST_FLAG", Variant("1")}, {"JOURHD_ID", Variant("J00077")}, {"JOUR_NO", Variant("700077")},
                    {"LAST_POST", Variant::FromDate(posted)}, {"ORIG_POST", Variant::FromDate(posted)}});
    c.Lower();
    const TStoreResult saved = c.Save();
    ASSERT_TRUE(saved) << saved.Message;
    EXPECT_EQ(ufCompanyField(c.HeaderTable, key, "POST_FLAG"), "2");
    EXPECT_EQ(ufCompanyField(c.HeaderTable, key, "JOURHD_ID"), "J00077");
    EXPECT_EQ(ufCompanyField(c.HeaderTable, key, "JOUR_NO"), "700077");
    // Both fields were given the same date, so comparing them with each other avoids relying on
    // how a date is written as text. The next check rules out that both are merely empty.
    EXPECT_EQ(ufCompanyField(c.HeaderTable, key, "LAST_POST"), ufCompanyField(c.HeaderTable, key, "ORIG_POST"));
    EXPECT_NE(ufCompanyField(c.HeaderTable, key, "LAST_POST"), "");
    EXPECT_EQ(ufCompanyField(c.HeaderTable, key, "BALANCE"), "70");
  }
}

TEST_F(StoredRowsTest, ABalanceMovedElsewhereSinceTheLoadRefusesTheSaveAndWritesNothing) {
  struct TChange {
    const char* Name;
    const char* Field;
    const char* Value;
  };
  for (const TKindCase& c : Kinds()) {
    // Each change touches a single header field, so either one has to be enough to refuse the
    // save: BALANCE from 100 to 90, or TOTAL from 100 to 110.
    for (const TChange& change : {TChange{"a payment applied elsewhere", "BALANCE", "90"},
                                  TChange{"the lines changed elsewhere", "TOTAL", "110"}}) {
      SCOPED_TRACE(std::string(c.Name) + ": " + change.Name);
      const std::string key = c.Create();
      c.Load(key);
      upSetCompanyFields(c.HeaderTable, key, {{change.Field, Variant(Cur(change.Value))}});
      c.Lower();
      // Taken after the outside change, so that change belongs to the expected state and only a
      // write by the refused save can make a difference.
      const std::string before = Snapshot();
      const TStoreResult refused = c.Save();
      EXPECT_EQ(refused.Refusal, TStoreRefusal::Changed);
      EXPECT_NE(refused.Message.find(" No. "), std::string::npos) << refused.Message;
      EXPECT_NE(refused.Message.find("Please load it again."), std::string::npos) << refused.Message;
      EXPECT_EQ(Snapshot(), before);
      // Loaded again, the same change saves.
      c.Load(key);
      // The load replaced the document in memory, so the amount has to be lowered again before
      // this save.
      c.Lower();
      const TStoreResult saved = c.Save();
      EXPECT_TRUE(saved) << saved.Message;
    }
  }
}

// An invoice of 100 with a receipt of 30 keeps a balance of 70. For the credit memo of -100 the
// receipt is also entered as 30 but counts as -30, which leaves -70.
TEST_F(StoredRowsTest, AnInvoiceOrCreditMemoStoresAppliedZeroAndKeepsItsBalance) {
  struct TCase {
    TSalesKind Kind;
    double Qty;
    const char* Receipt;
    const char* Balance;
    const char* Applied;
  };
  for (const TCase& c : {TCase{TSalesKind::Invoice, 10, "30", "70", "30"},
                         TCase{TSalesKind::CreditMemo, -10, "30", "-70", "-30"}}) {
    SCOPED_TRACE(static_cast<int>(c.Kind));
    TSalesDocument doc = NewSalesDocument(c.Kind, c.Qty);
    // Both cases use the same customer, so the second starts from a balance the first has moved.
    // Only the difference from this value is compared.
    const Currency customer0 = Cur(ufCompanyField("CUSTOMER.DB", company.CustomerId(), "CURR_BAL").c_str());
    TSalesReceipts receipts;
    // The keys are built from the document's key, so the receipts of the two cases do not collide.
    const std::size_t i = upNewReceipt(doc, receipts, {"D" + doc.Key(), "H" + doc.Key(), "P" + doc.Key()},
                                       receiptEnv, {});
    upEnterReceiptAmount(doc, receipts, i, Cur(c.Receipt));
    ASSERT_TRUE(ufSaveWithReceipts(sales, doc, receipts));
    EXPECT_EQ(ufCompanyField("INVOHD.DB", doc.Key(), "APPL_AMT"), "0");
    EXPECT_EQ(ufCompanyField("INVOHD.DB", doc.Key(), "BALANCE"), c.Balance);
    EXPECT_EQ(ufCompanyField("INVOHD.DB", doc.Key(), "OLD_BAL"), c.Balance);
    EXPECT_EQ(Cur(ufCompanyField("CUSTOMER.DB", company.CustomerId(), "CURR_BAL").c_str()) - customer0, Cur(c.Balance));
    // In memory, and loaded again, what the receipts applied is TOTAL - BALANCE.
    EXPECT_EQ(doc.Header.Money("APPL_AMT"), Cur(c.Applied));
    TSalesDocument loaded;
    ASSERT_TRUE(sales.Load(c.Kind, doc.Key(), loaded));
    EXPECT_EQ(loaded.Header.Money("APPL_AMT"), Cur(c.Applied));
    // The recalculation has to arrive at 100 - 30 = 70 again. If it took the stored APPL_AMT of 0
    // for what was applied, the balance would come out at 100.
    upRecalcSalesDocument(loaded);
    EXPECT_EQ(loaded.Header.Money("BALANCE"), Cur(c.Balance));
    // Saved again unchanged, nothing moves.
    ASSERT_TRUE(sales.Save(loaded));
    EXPECT_EQ(ufCompanyField("INVOHD.DB", doc.Key(), "BALANCE"), c.Balance);
    // Still 70 and not 140: the second save must not add the invoice to the customer's balance
    // again.
    EXPECT_EQ(Cur(ufCompanyField("CUSTOMER.DB", company.CustomerId(), "CURR_BAL").c_str()) - customer0, Cur(c.Balance));
  }
}

TEST_F(StoredRowsTest, AReceiptPostedSinceTheLoadKeepsItsJournalLinkWhenChangedOnTheInvoice) {
  TSalesDocument doc = NewSalesDocument(TSalesKind::Invoice, 10);
  TSalesReceipts receipts;
  upNewReceipt(doc, receipts, {"D1", "H1", "P1"}, receiptEnv, {});
  upEnterReceiptAmount(doc, receipts, 0, Cur("30"));
  ASSERT_TRUE(ufSaveWithReceipts(sales, doc, receipts));
  ASSERT_EQ(ufCompanyField("ARPHD.DB", "H1", "POST_FLAG"), "0");

  // The receipt was posted elsewhere; here its amount goes to 40.
  upSetCompanyFields("ARPHD.DB", "H1",
                 {{"POST_FLAG", Variant("1")}, {"JOURHD_ID", Variant("J00088")}, {"JOUR_NO", Variant("700088")}});
  // The receipt is changed in the memory of the first save, without a load, so it does not yet
  // know of the journal fields set above.
  upEnterReceiptAmount(doc, receipts, 0, Cur("40"));
  const TStoreResult saved = ufSaveWithReceipts(sales, doc, receipts);
  ASSERT_TRUE(saved) << saved.Message;
  EXPECT_EQ(ufCompanyField("ARPHD.DB", "H1", "POST_FLAG"), "2");
  EXPECT_EQ(ufCompanyField("ARPHD.DB", "H1", "JOURHD_ID"), "J00088");
  EXPECT_EQ(ufCompanyField("ARPHD.DB", "H1", "JOUR_NO"), "700088");
  EXPECT_EQ(ufCompanyField("ARPHD.DB", "H1", "PAID_AMT"), "40");

  // A receipt line changed elsewhere since the load refuses the next save.
  upSetCompanyFields("ARPDT.DB", "D1", {{"APPL_AMT", Variant(Cur("35"))}});
  upEnterReceiptAmount(doc, receipts, 0, Cur("45"));
  const std::string before = Snapshot();
  EXPECT_EQ(ufSaveWithReceipts(sales, doc, receipts).Refusal, TStoreRefusal::Changed);
  EXPECT_EQ(Snapshot(), before);
}

// The receipt is entered while the invoice is 100, and the quantity changes afterwards. At 7 the
// invoice is 70, so the receipt is cut to 70 and nothing is left due; at 12 it is 120, so all 100
// is applied and 20 stays due.
TEST_F(StoredRowsTest, WhatReceiptsAddIsCutToTheBalanceAtTheSave) {
  struct TCase {
    const char* Name;
    double QtyAtSave;  // the invoice of 10 x 10 with a receipt of 100, then this quantity
    const char* Applied;
    const char* Balance;
  };
  for (const TCase& c : {TCase{"the invoice lowered to 70 after the receipt", 7, "70", "0"},
                         TCase{"the invoice left at 100", 10, "100", "0"},
                         TCase{"the invoice raised to 120", 12, "100", "20"}}) {
    SCOPED_TRACE(c.Name);
    const Currency customer0 = Cur(ufCompanyField("CUSTOMER.DB", company.CustomerId(), "CURR_BAL").c_str());
    TSalesDocument doc = NewSalesDocument(TSalesKind::Invoice, 10);
    TSalesReceipts receipts;
    const std::string k = doc.Key();
    upNewReceipt(doc, receipts, {"D" + k, "H" + k, "P" + k}, receiptEnv, {});
    upEnterReceiptAmount(doc, receipts, 0, Cur("100"));
    // No recalculation follows here, so it is the save that has to work out the new total and fit
    // the receipt to it.
    doc.Lines[0].Set("QTY", c.QtyAtSave);
    ASSERT_TRUE(ufSaveWithReceipts(sales, doc, receipts));
    EXPECT_EQ(ufCompanyField("ARPDT.DB", "D" + k, "APPL_AMT"), c.Applied);
    EXPECT_EQ(ufCompanyField("ARPHD.DB", "H" + k, "PAID_AMT"), c.Applied);
    // The receipt itself is reduced to what it applies; the excess, 30 in the first case, does not
    // stay on it as an open balance.
    EXPECT_EQ(ufCompanyField("ARPHD.DB", "H" + k, "BALANCE"), "0");
    EXPECT_EQ(ufCompanyField("INVOHD.DB", k, "BALANCE"), c.Balance);
    EXPECT_EQ(Cur(ufCompanyField("CUSTOMER.DB", company.CustomerId(), "CURR_BAL").c_str()) - customer0, Cur(c.Balance));
    EXPECT_EQ(doc.Header.Money("BALANCE"), Cur(c.Balance));
    // The entry in memory has to follow the cut as well, or it would differ from the line just
    // stored.
    EXPECT_EQ(receipts.Entries.at(0).Line.Money("APPL_AMT"), Cur(c.Applied));
  }
}

}  // namespace
}  // namespace norvik::test
