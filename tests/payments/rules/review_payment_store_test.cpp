// The payment store saving a payment already stored: a write failing at any
// table leaves the open payment as it was (no line key kept for an
// application not stored), so the retry writes each line once; a change of
// the header reaches every line while a save without a change writes nothing.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "engine/storage/data_session.h"
#include "payments/payment_store.h"
#include "platform/data/field.h"
#include "support/fixture_company.h"

namespace norvik::test {
namespace {

// The rows of a table whose Field is Value (the audit log: every row).
std::vector<TDocRow> ReviewRows(const char* Table, const char* Field = nullptr, const std::string& Value = {}) {
  TCTable table(nullptr);
  const bool id = Table == std::string("AUDITLOG.DB");
  table.SetDatabaseName(id ? kIdDatabaseName : std::string_view("Norvikdbase"));
  table.SetTableName(Table);
  table.Open();
  std::vector<TDocRow> rows;
  for (table.First(); !table.Eof(); table.Next()) {
    if (Field != nullptr && table.FieldByName(Field)->AsString() != Value) continue;
    rows.emplace_back();
    upReadTableRow(table, rows.back());
  }
  table.Close();
  return rows;
}

class ReviewPaymentStoreTest : public ::testing::Test {
 protected:
  ReviewPaymentStoreTest() {
    ProgramSettings().gUserId = "100001";
    ProgramSettings().gLanguage = English;
    customerId = company.CustomerId();
    TCTable t(nullptr);
    t.SetDatabaseName("Norvikdbase");
    t.SetTableName("INVOHD.DB");
    t.Open();
    for (const std::string& key : invoices) {
      t.Append();
      t.FieldByName("INVOHD_ID")->SetAsString(key);
      t.FieldByName("INVO_NO")->SetAsString("N" + key);
      t.FieldByName("TRAN_TYPE")->SetAsString("INVOICE");
      t.FieldByName("CUST_ID")->SetAsString(customerId);
      t.FieldByName("INVO_DATE")->SetAsDateTime(EncodeDate(2026, 3, 1));
      for (const char* money : {"TOTAL", "BALANCE", "OLD_BAL"}) t.FieldByName(money)->SetAsCurrency(Currency(50));
      t.Post();
    }
    t.Close();
  }

  std::vector<Currency> InvoiceBalances() {
    std::vector<Currency> out;
    for (const TDocRow& row : ReviewRows("INVOHD.DB", "CUST_ID", customerId)) out.push_back(row.Money("BALANCE"));
    return out;
  }

  FixedClock clock{2026, 3, 15};
  TFixtureCompany company;
  std::string customerId;
  const std::vector<std::string> invoices{"910001", "910002", "910003"};
};

TEST_F(ReviewPaymentStoreTest, ASavedPaymentWhoseSaveFailsKeepsNoNewLineKeyAndTheRetryWritesEachLineOnce) {
  for (const char* failing : {"ARPHD.DB", "ARPDT.DB", "INVOHD.DB", "CUSTOMER.DB"}) {
    SCOPED_TRACE(failing);
    // Each case starts from invoices of 50 at rest.
    for (const std::string& key : invoices) {
      TCTable t(nullptr);
      t.SetDatabaseName("Norvikdbase");
      t.SetTableName("INVOHD.DB");
      t.Open();
      ASSERT_TRUE(t.FindKey({Variant(key)}));
      t.Edit();
      for (const char* money : {"BALANCE", "OLD_BAL"}) t.FieldByName(money)->SetAsCurrency(Currency(50));
      t.Post();
      t.Close();
    }
    bool fail = false;
    TDocumentStoreEnv env;
    env.BeforeWrite = [&](const std::string& Table) {
      if (fail && Table == failing) throw std::runtime_error("disk full");
    };
    TPaymentStore store(env);
    TOpenPayment receipt;
    ASSERT_TRUE(store.NewPayment(TPaymentVariant::Receipt, customerId, receipt));
    receipt.Application.SetPaidTotal(50);
    receipt.Application.TagChange(0, true);
    ASSERT_TRUE(store.Save(receipt));
    const std::string key = receipt.Key();

    // Paid more, applied to a second invoice.
    receipt.Application.SetPaidTotal(100);
    receipt.Application.TagChange(1, true);
    ASSERT_TRUE(receipt.Application.Rows()[1].LineId.empty());
    const std::size_t audit = ReviewRows("AUDITLOG.DB").size();
    fail = true;
    const TStoreResult failed = store.Save(receipt);
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.Message, "disk full");
    EXPECT_TRUE(receipt.Application.Rows()[1].LineId.empty()) << "a key of a line not stored";
    EXPECT_FALSE(receipt.Application.Rows()[0].LineId.empty());
    EXPECT_EQ(receipt.Application.AppliedTotal(), Currency(100));
    EXPECT_EQ(ReviewRows("ARPDT.DB", "ARPHD_ID", key).size(), 1u);
    EXPECT_EQ(ReviewRows("AUDITLOG.DB").size(), audit);
    EXPECT_EQ(InvoiceBalances(), (std::vector<Currency>{0, 50, 50}));

    fail = false;
    ASSERT_TRUE(store.Save(receipt));
    const std::vector<TDocRow> lines = ReviewRows("ARPDT.DB", "ARPHD_ID", key);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].Text("ARPDT_ID"), lines[1].Text("ARPDT_ID"));
    EXPECT_EQ(InvoiceBalances(), (std::vector<Currency>{0, 0, 50}));
    EXPECT_EQ(ReviewRows("ARPHD.DB", "ARPHD_ID", key).at(0).Money("APPLIED"), Currency(100));
    for (const std::string& fault : store.InvariantFaults(TPaymentSide::Receivable)) ADD_FAILURE() << fault;
    ASSERT_TRUE(store.Delete(receipt));
  }
}

TEST_F(ReviewPaymentStoreTest, AHeaderChangeReachesEveryLineAndASaveWithoutOneWritesNothing) {
  TPaymentStore store;
  TOpenPayment receipt;
  ASSERT_TRUE(store.NewPayment(TPaymentVariant::Receipt, customerId, receipt));
  receipt.Application.SetPaidTotal(150);
  ASSERT_TRUE(receipt.Application.upAutoApply(true));
  ASSERT_TRUE(store.Save(receipt));
  const std::string key = receipt.Key();
  ASSERT_EQ(ReviewRows("ARPDT.DB", "ARPHD_ID", key).size(), 3u);

  // Loaded again and saved as it is: not even an audit row.
  ASSERT_TRUE(store.Load(TPaymentVariant::Receipt, key, receipt));
  const std::size_t audit = ReviewRows("AUDITLOG.DB").size();
  ASSERT_TRUE(store.Save(receipt));
  EXPECT_EQ(ReviewRows("AUDITLOG.DB").size(), audit);

  // The reference typed on the header goes to every line; trailing blanks
  // typed after it change nothing more; another one of the same length
  // replaces it.
  const struct {
    const char* Typed;
    const char* Stored;
  } typings[] = {{"CHK-1", "CHK-1"}, {"CHK-1   ", "CHK-1"}, {"CHK-2", "CHK-2"}};
  for (const auto& typing : typings) {
    SCOPED_TRACE(typing.Typed);
    receipt.Header.Set("REF_NO", std::string(typing.Typed));
    ASSERT_TRUE(store.Save(receipt));
    for (const TDocRow& line : ReviewRows("ARPDT.DB", "ARPHD_ID", key)) {
      EXPECT_EQ(line.Text("REF_NO"), typing.Stored);
    }
  }
  EXPECT_EQ(ReviewRows("AUDITLOG.DB").size(), audit + 2);
  EXPECT_EQ(InvoiceBalances(), (std::vector<Currency>{0, 0, 0}));
}

}  // namespace
}  // namespace norvik::test
