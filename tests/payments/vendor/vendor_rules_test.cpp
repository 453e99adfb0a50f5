// The vendor payment rules apart from the form: money texts and typed
// numbers, the transfer checks offered and accepted, the reconciliation
// mark, and against the fixture company the customer check taken at the
// save (refused when another workstation took it first), released by the
// delete, and a voucher number given back for the next payment.

#include "payments/vendor_payment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "engine/storage/data_session.h"
#include "platform/data/field.h"
#include "support/company_tables.h"
#include "support/fixture_company.h"
#include "support/forked_process.h"

namespace norvik::test {
namespace {

// Builds an in-memory check row, with no table behind it, so the rules below run without the
// fixture company. The amount may stay 0 because the filter and status cases below turn on the
// status, vendor and flag.
TDocRow Check(const char* BatId, const char* Status, const char* VendId, const char* PostFlag, Currency Amount = 0) {
  TDocRow row;
  row.Set("BAT_ID", BatId);
  row.Set("STATUS", Status);
  row.Set("VEND_ID", VendId);
  row.Set("POST_FLAG", PostFlag);
  row.Set("CHECK_AMT", Amount);
  return row;
}

// Keeps the order of the rows, so comparing the result also checks the order in which a filter
// returns them.
std::vector<std::string> BatIds(const std::vector<TDocRow>& Rows) {
  std::vector<std::string> ids;
  for (const TDocRow& row : Rows) ids.push_back(row.Text("BAT_ID"));
  return ids;
}

// Raw currency values count ten-thousandths: 12345000 is 1234.50. The text rounds to two decimals
// and ends in two spaces; -12355 is -1.2355 and gives -1.24, while -49 rounds to zero and must
// lose its minus sign.
TEST(VendorRulesTest, MoneyTextsAndTypedNumbers) {
  const std::vector<std::pair<Currency, std::string>> money = {
      {Currency(0), "0.00  "},          {Currency(-5), "-5.00  "},
      {Currency::FromRaw(12345000), "1234.50  "},  {Currency::FromRaw(12345), "1.23  "},
      {Currency::FromRaw(-49), "0.00  "}, {Currency::FromRaw(-12355), "-1.24  "},
  };
  for (const auto& [value, text] : money) EXPECT_EQ(ufMoneyText(value), text) << value.Raw();

  struct Case {
    const char* Text;
    Currency Value;
    const char* Message;
  };
  // Blank text counts as zero without a message, and outer spaces are ignored. 0.00015 is one and
  // a half raw units and yields 1, so the half is not rounded up. Rejected text yields 0 and a
  // message naming the offending character, then the whole text; in 1.2.3 that is a dot.
  const std::vector<Case> numbers = {
      {"", 0, ""},
      {"  12.5  ", Currency::FromRaw(125000), ""},
      {"-3", Currency(-3), ""},
      {"0.00015", Currency::FromRaw(1), ""},
      {"12a", 0, "For Developer only, Error at: a / 12a"},
      {"1.2.3", 0, "For Developer only, Error at: . / 1.2.3"},
      {"-", 0, "For Developer only, Error at: - / -"},
  };
  for (const Case& c : numbers) {
    // Starts non-empty so that the cases expecting no message prove that a successful conversion
    // clears what an earlier call left there.
    std::string message = "stale";
    EXPECT_EQ(ufTextToNumber(c.Text, &message), c.Value) << c.Text;
    EXPECT_EQ(message, c.Message) << c.Text;
  }
}

// B1 is flagged 9, B3 belongs to another vendor and B4 has another status, so a new payment is
// offered B2 and B5. A flag of 1 therefore does not keep a check off the list.
TEST(VendorRulesTest, TransferChecksOfferedAndAccepted) {
  const std::vector<TDocRow> checks = {
      Check("B1", "Transfer", "V1", "9"),  Check("B2", "Transfer", "V1", ""), Check("B3", "Transfer", "V2", ""),
      Check("B4", "Received", "V1", ""),   Check("B5", "Transfer", "V1", "1"),
  };
  // A new payment: the vendor's transfer checks no other payment took.
  EXPECT_EQ(BatIds(ufFilterTransferChecks(checks, "", true, "V1", "", "Transfer")),
            (std::vector<std::string>{"B2", "B5"}));
  // A chosen check, and a saved payment's own check.
  EXPECT_EQ(BatIds(ufFilterTransferChecks(checks, "B1", true, "V1", "", "Transfer")), std::vector<std::string>{"B1"});
  // A saved payment gets its own check by number alone: B3 is returned although the vendor passed
  // is V1. With no check of its own it is offered nothing, not the free ones.
  EXPECT_EQ(BatIds(ufFilterTransferChecks(checks, "", false, "V1", "B3", "Transfer")), std::vector<std::string>{"B3"});
  EXPECT_TRUE(ufFilterTransferChecks(checks, "", false, "V1", "", "Transfer").empty());

  EXPECT_TRUE(ufTransferCheckAccepted(500, 600, 100));
  EXPECT_EQ(ufTransferCheckAccepted(-1, 600, 0).Message, "Check amount error...  It must be positive number.");
  // Both leading amounts are 50 here, less than the 100 already applied, so the check cannot cover
  // the payment.
  EXPECT_EQ(ufTransferCheckAccepted(50, 50, 100).Message,
            "Check amount error...  It must be bigger than or equal to current Applied Amount.");

  // A blank status does not count as moved; one row with a different status, such as Cashed, is
  // enough.
  EXPECT_FALSE(ufVendorCheckStatusMoved({Check("B1", "Issued", "V1", ""), Check("B2", "", "V1", "")}, "Issued"));
  EXPECT_TRUE(ufVendorCheckStatusMoved({Check("B1", "Issued", "V1", ""), Check("B2", "Cashed", "V1", "")}, "Issued"));
}

// The mark F needs both a bank found in the list and a filled account number. B2 stands second in
// the list, so the search must go past the first row; the unknown B9, a blank account and a blank
// bank each leave the flag empty.
TEST(VendorRulesTest, ReconciliationMarkFollowsTheHeadersOwnBank) {
  TDocRow bank1, bank2;
  bank1.Set("BANK_NO", "B1");
  bank2.Set("BANK_NO", "B2");
  struct Case {
    const char* BankNo;
    const char* AcctNo;
    const char* Flag;
  };
  for (const Case& c : {Case{"B2", "1010", "F"}, Case{"B9", "1010", ""}, Case{"B1", "", ""}, Case{"", "1010", ""}}) {
    TDocRow header;
    header.Set("BANK_NO", c.BankNo);
    header.Set("ACCT_NO", c.AcctNo);
    header.Set("FLAG", "");
    upSetReconciliationFlag(header, {bank1, bank2});
    EXPECT_EQ(header.Text("FLAG"), c.Flag) << c.BankNo << "/" << c.AcctNo;
  }
}

// Gives each test a fresh company holding one unclaimed transfer check of 500, number 700001.
// Members are built in declaration order, so the clock is fixed before the company is created and
// outlives it, and both exist when the constructor body adds the row.
class VendorStoreTest : public ::testing::Test {
 protected:
  VendorStoreTest() {
    ProgramSettings().gUserId = "100001";
    ProgramSettings().gPasswordRequired = false;
    vendorId = company.VendorId();
    upAddCompanyRow("ARBATCH.DB", {{"BAT_ID", "700001"}, {"CHECK_NO", "T1"}, {"STATUS", "Transfer"},
                                   {"VEND_ID", vendorId}, {"CHECK_AMT", "500"}, {"POST_FLAG", ""}});
  }
  // Reads the mark from the stored check row, not from a payment in memory, so it shows what a
  // save or delete really wrote.
  std::string Flag() { return ufCompanyField("ARBATCH.DB", "700001", "POST_FLAG"); }
  // A new payment of the vendor paid with the transfer check.
  static TStoreResult PayWithTransfer(TVendorPaymentStore& Store, const std::string& Vendor, TOpenPayment& Payment) {
    TStoreResult r = Store.NewPayment(TPaymentVariant::VendorPayment, Vendor, Payment);
    if (!r) return r;
    Payment.Header.Set("BAT_ID", "700001");
    Payment.Header.Set("CHECK_AMT", Currency(500));
    Payment.Application.SetPaidTotal(500);
    return {};
  }

  FixedClock clock{2026, 3, 15};
  TFixtureCompany company;
  std::string vendorId;
};

// Follows the flag through the check's whole cycle: blank after loading, taken after the save,
// released after the delete.
TEST_F(VendorStoreTest, TransferCheckTakenAtTheSaveAndReleasedByTheDelete) {
  TVendorPaymentStore store;
  TOpenPayment payment;
  ASSERT_TRUE(PayWithTransfer(store, vendorId, payment));
  EXPECT_EQ(Flag(), "");  // nothing is taken before the save
  ASSERT_TRUE(store.Save(payment));
  EXPECT_EQ(Flag(), kTransferTaken);
  EXPECT_EQ(ufCompanyField("APPHD.DB", payment.Key(), "BAT_ID"), "700001");
  EXPECT_TRUE(store.InvariantFaults(TPaymentSide::Payable).empty());
  ASSERT_TRUE(store.Delete(payment));
  EXPECT_EQ(Flag(), kTransferReleased);
}

// Both processes load a payment while the check is still free; then the other one saves first. The
// local save must notice that the stored check has changed since loading, and refuse.
TEST_F(VendorStoreTest, SecondWorkstationTakingTheSameCheckIsRefused) {
  const std::string folder = company.CompanyFolder();
  const std::string vendor = vendorId;
  ForkedProcess other([&](StepChannel& Channel) {
    // Its own registry: the engine's shared one came with the fork, with the
    // parent's open files, whose descriptions (and locks) it would share.
    TFileList registry;
    TDataSession session(&registry);
    session.LockRetryCount = 50;
    session.LockWaitTime = 5;
    TDataDirectory* files = session.OpenDirectory("Company", folder);
    TDataDirectory* ids = session.OpenDirectory("ID", folder + "ID");
    {
      // The inner block destroys the store and payment before the directories their tables are
      // bound to are closed.
      TDocumentStoreEnv env;
      // Sends each table the store opens to this process's own session, with the ID tables going
      // to their separate folder.
      env.Bind = [&](TCTable& Table, bool Id) { Table.SetDataDirectory(Id ? ids : files); };
      TVendorPaymentStore store(env);
      TOpenPayment payment;
      TStoreResult r = PayWithTransfer(store, vendor, payment);
      // Outcomes travel as text because a failed assertion in the forked process would not be
      // recorded in the parent's test run.
      Channel.Send(r ? "loaded" : "error " + r.Message);
      if (Channel.Receive() == "save") {
        r = store.Save(payment);
        Channel.Send(r ? "saved " + payment.Key() : "error " + r.Message);
      }
    }
    session.CloseDirectory(ids);
    session.CloseDirectory(files);
  });
  ASSERT_EQ(other.Receive(), "loaded");
  TVendorPaymentStore store;
  TOpenPayment payment;
  ASSERT_TRUE(PayWithTransfer(store, vendorId, payment));
  const std::string saved = other.Ask("save");
  ASSERT_EQ(saved.substr(0, 6), "saved ") << saved;
  // Waiting for the exit means the other process has closed its directories before the local save
  // starts, so a refusal comes from the taken check and not from a lock still held.
  ASSERT_EQ(other.Wait(), 0);

  const std::string first = saved.substr(6);
  const TStoreResult refused = store.Save(payment);
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.Message,
            "This transfer check was used by another payment.\rNothing was saved. Please open the payment again.");
  // Only the first workstation's payment is stored, with its balance move.
  EXPECT_EQ(ufCompanySnapshot({"APPHD.DB"}).find(payment.Key() + "|"), std::string::npos);
  EXPECT_EQ(ufCompanyField("APPHD.DB", first, "BAT_ID"), "700001");
  // One payment of 500 moves the balance to -500; -1000 would mean the refused save had posted
  // too.
  EXPECT_EQ(ufCompanyField("VENDOR.DB", vendorId, "CURR_BAL"), "-500");
  EXPECT_EQ(Flag(), kTransferTaken);
  // The refused payment must still count as new, since the same object is saved again below.
  EXPECT_TRUE(payment.IsNew);
  // Without the check the payment saves.
  payment.Header.Set("BAT_ID", "");
  EXPECT_TRUE(store.Save(payment));
}

// The row is switched to reuse before any number is drawn. The second payment gets the number
// given back by the first, and the third must get another, so a returned number is handed out only
// once.
TEST_F(VendorStoreTest, ReleasedVoucherNumberIsDrawnAgain) {
  upSetCompanyFields("ID.DB", "APPHD_ID", {{"SALVAGE", Variant(true)}});
  TVendorPaymentStore store;
  TOpenPayment first, second, third;
  ASSERT_TRUE(store.NewPayment(TPaymentVariant::VendorPayment, vendorId, first));
  ASSERT_TRUE(store.ReleaseVoucherNo(first.Key()));
  ASSERT_TRUE(store.NewPayment(TPaymentVariant::VendorPayment, vendorId, second));
  EXPECT_EQ(second.Key(), first.Key());
  ASSERT_TRUE(store.NewPayment(TPaymentVariant::VendorPayment, vendorId, third));
  EXPECT_NE(third.Key(), first.Key());
}

}  // namespace
}  // namespace norvik::test
