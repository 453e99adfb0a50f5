// The address list box over the fixture customer: its lines by language and
// address type, the balance line, the held balance moved and saved onto
// what another workstation stored meanwhile, and the fitting that stops at
// the smallest font.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "engine/storage/data_session.h"
#include "payments/forms/address_list_box.h"
#include "platform/data/field.h"
#include "platform/ui/message_service.h"
#include "support/company_tables.h"
#include "support/fixture_company.h"
#include "support/forked_process.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

Currency StoredBalance(const std::string& CustId) {
  TCTable table(nullptr);
  upOpenCompanyTable(table, "CUSTOMER.DB");
  table.Locate("CUST_ID", Variant(CustId), {});
  const Currency value = table.FieldByName("CURR_BAL")->AsCurrency();
  table.Close();
  return value;
}

class AddressBoxTest : public ::testing::Test {
 protected:
  AddressBoxTest() {
    EnsureTestApplication();
    ProgramSettings().gLanguage = English;
    customerId = company.CustomerId();
    upSetCompanyFields("CUSTOMER.DB", customerId,
                       {{"BILL_ADD1", Variant(std::string("1 Main Street"))},
                        {"BILL_ADD2", Variant(std::string("Springfield"))},
                        {"BILL_ADD3", Variant(std::string(""))},
                        {"BILL_ADD4", Variant(std::string(""))},
                        {"CURR_BAL", Variant(Currency(100))}});
    upOpenCompanyTable(customers, "CUSTOMER.DB");
    EXPECT_TRUE(customers.Locate("CUST_ID", Variant(customerId), {}));
  }
  ~AddressBoxTest() override {
    delete box;
    customers.Close();
    ProgramSettings().gLanguage = English;
  }
  TDBAddress& Box() {
    box = new TDBAddress(nullptr);
    box->SetrDataset(&customers);
    return *box;
  }
  std::vector<std::string> Lines() const { return box->Items().ToVector(); }

  FixedClock clock{2026, 3, 15};
  TFixtureCompany company;
  std::string customerId;
  TCTable customers{nullptr};
  TDBAddress* box = nullptr;
  TScriptedAnswerer answers;
};

TEST_F(AddressBoxTest, LinesByLanguageWithOneEmptyLineAndTheBalance) {
  Box().upRefresh();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"1 Main Street", "Springfield", "", "Current balance is: 100.00  "}));
  EXPECT_EQ(box->Balance(), Currency(100));
  EXPECT_LE(box->Height(), box->MaxHeight());

  // Taiwanese reads only the first two fields.
  upSetCompanyFields("CUSTOMER.DB", customerId, {{"BILL_ADD3", Variant(std::string("Third line"))}});
  customers.Refresh();
  box->SetrLanguage(Taiwanese);
  EXPECT_EQ(box->rNumLines(), 2);
  box->upRefresh();
  EXPECT_EQ(Lines().size(), 4u);
  EXPECT_EQ(Lines()[2], "");
  box->SetrLanguage(Vietnamese);
  EXPECT_EQ(box->rNumLines(), 3);
  box->upRefresh();
  EXPECT_EQ(Lines()[2], "Third line");
  // The invoice address is the Taiwanese pair of fields 3 and 4.
  box->SetrAddressType(atInvoice);
  EXPECT_EQ(box->rLanguage(), Taiwanese);
  box->upRefresh();
  EXPECT_EQ(Lines()[0], "Third line");

  // Without a data set: the message, nothing read.
  box->SetrDataset(nullptr);
  box->upRefresh();
  EXPECT_EQ(answers.Texts().back(), "Dataset value is empty... Please assign table for it");
}

TEST_F(AddressBoxTest, HeldBalanceIsSavedOntoWhatAnotherWorkstationStored) {
  Box().upRefresh();
  box->upChangeBalance(25);
  EXPECT_EQ(box->Balance(), Currency(75));
  EXPECT_EQ(Lines().back(), "Current balance is: 75.00  ");

  // Another workstation raises the stored balance to 110 meanwhile.
  const std::string folder = company.CompanyFolder();
  const std::string id = customerId;
  ForkedProcess other([&](StepChannel& Channel) {
    // Its own registry: the engine's shared one came with the fork, with the
    // parent's open files, whose descriptions (and locks) it would share.
    TFileList registry;
    TDataSession session(&registry);
    session.LockRetryCount = 50;
    session.LockWaitTime = 5;
    TDataDirectory* files = session.OpenDirectory("Company", folder);
    {
      TCTable table(nullptr);
      table.SetDataDirectory(files);
      table.SetTableName("CUSTOMER.DB");
      table.Open();
      table.Locate("CUST_ID", Variant(id), {});
      table.Edit();
      table.FieldByName("CURR_BAL")->SetAsCurrency(Currency(110));
      table.Post();
      table.Close();
    }
    session.CloseDirectory(files);
    Channel.Send("done");
  });
  ASSERT_EQ(other.Receive(), "done");
  ASSERT_EQ(other.Wait(), 0);

  box->upSaveBalance();
  EXPECT_EQ(StoredBalance(customerId), Currency(85));
  // Saved again without a change: nothing more moves.
  box->upSaveBalance();
  EXPECT_EQ(StoredBalance(customerId), Currency(85));

  // Hidden balance line: the held balance still moves.
  box->SetrShowBalance(false);
  box->upRefresh();
  box->upChangeBalance(-5);
  EXPECT_EQ(box->Balance(), Currency(90));
  EXPECT_EQ(Lines().size(), 3u);
}

TEST_F(AddressBoxTest, FittingStopsAtTheSmallestFont) {
  Box();
  box->SetrNumLines(4);
  for (int i = 0; i < 40; ++i) box->Items().Add("line");
  TFont font = box->Font();
  font.Size = 30;
  box->SetFont(font);
  box->upFitHeight();
  EXPECT_EQ(box->Font().Size, TDBAddress::kMinFontSize);
  EXPECT_EQ(box->Height(), box->MaxHeight());
}

}  // namespace
}  // namespace norvik::test
