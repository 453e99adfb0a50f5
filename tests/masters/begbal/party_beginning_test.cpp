// Customer and vendor beginning balances: rows of 100 and 50 make BEG_BAL and
// CURR_BAL 150 and, saved with the new party, two "BEGBAL" headers each with
// its line on the beginning-balance item, which is created when missing; a
// credit row gets its line too; the balance recalculation agrees; a failure
// while saving leaves neither the party nor its rows; the page is offered
// only to a party without balance or documents.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>

#include "engine/query/dataset/program_table.h"
#include "ledger/recalculation.h"
#include "platform/core/conversions.h"
#include "masters/customer_service.h"
#include "masters/party_beginning.h"
#include "masters/vendor_service.h"
#include "platform/data/field.h"
#include "support/fixture_company.h"

namespace norvik::test {
namespace {

// These tests save new customers and vendors with beginning-balance rows and then check what
// reached the company tables. SaveNewParty drives the service and TPartyBeginning in the order a
// save needs: new record, attached rows, sum applied to the master record, Save. The checks then
// read the tables through separate table objects, mostly by way of TRowsOf, so they see stored
// rows and not the service's own record. The saving tests also count the beginning-balance items,
// since saving may create one.
Currency M(double Value) { return Currency::FromDouble(Value); }

// The rows of a company table whose Field is Value.
struct TRowsOf {
  // Each row maps a field name to the field's text, so amounts go back through StrToCurr or
  // StrToFloat before they are compared.
  std::vector<std::map<std::string, std::string>> Rows;
  // Scans the whole table and compares the field as exact text. Without a match Rows stays empty,
  // which the failure test relies on; matches keep the order in which the table returns them.
  TRowsOf(const char* Table, const char* Field, const std::string& Value) {
    TCTable t(nullptr);
    t.SetDatabaseName("Norvikdbase");
    t.SetTableName(Table);
    t.Open();
    for (t.First(); !t.Eof(); t.Next()) {
      if (t.FieldByName(Field)->AsString() != Value) continue;
      std::map<std::string, std::string> row;
      for (int i = 0; i < t.FieldCount(); ++i) row[t.Fields()[i]->FieldName()] = t.Fields()[i]->AsString();
      Rows.push_back(row);
    }
    t.Close();
  }
};

class PartyBeginningTest : public ::testing::Test {
 protected:
  // The company member is constructed before this body runs, so the user id is set after the
  // fixture company has been built.
  PartyBeginningTest() { ProgramSettings().gUserId = "100001"; }

  // A new party of the service with its beginning balances, saved; its key.
  std::string SaveNewParty(TPartyService& Service, TPartyBeginning& Beginning, const char* NoField, const char* No,
                           const char* NameField, const std::vector<double>& Amounts) {
    // A caller may pass a service that is already open, as the page test does.
    if (!Service.Table().Active()) Service.Open();
    EXPECT_TRUE(Service.New(false));
    TCTable& table = Service.Table();
    table.FieldByName(NoField)->SetAsString(No);
    table.FieldByName(NameField)->SetAsString(std::string("Opening ") + No);
    Beginning.Attach(table);
    int n = 0;
    for (double amount : Amounts) {
      // The row is a reference into Beginning and is filled in before the next AddRow.
      TBegBalRow& row = Beginning.AddRow(EncodeDate(2025, 12, 1), "NET 30");
      // Numbers the documents from 1 within the party: C900 with two amounts gets C900-1 and
      // C900-2.
      row.DocNo = std::string(No) + "-" + std::to_string(++n);
      row.Balance = M(amount);
    }
    // Has to come before Save, so that the sum of the rows is stored with the party: 100 and 50
    // give 150 in both balance fields.
    Beginning.upApplyToMaster(table);
    // The key is already in the new record before Save. If Save throws, nothing is returned and
    // the caller's string keeps its old value.
    const std::string id = table.FieldByName(Beginning.Side().Party->IdField)->AsString();
    Service.Save();
    return id;
  }

  // Counts the inventory items of part type "B"; each comparison adds 0 or 1.
  static int BeginningBalanceItems() {
    TCTable t(nullptr);
    t.SetDatabaseName("Norvikdbase");
    t.SetTableName("INVENTOR.DB");
    t.Open();
    int n = 0;
    for (t.First(); !t.Eof(); t.Next()) n += t.FieldByName("PART_TYPE")->AsString() == "B";
    t.Close();
    return n;
  }

  TFixtureCompany company;
};

TEST_F(PartyBeginningTest, RowsBecomeHeadersAndLinesSavedWithTheCustomer) {
  // Starting from zero is what makes the later count of 1 show that the save created the item.
  ASSERT_EQ(BeginningBalanceItems(), 0);
  TCustomerService customers({});
  TPartyBeginning beginning(kCustomerBegBal);
  const std::string id = SaveNewParty(customers, beginning, "CUST_NO", "C900", "CUST_NAME", {100, 50});
  EXPECT_FALSE(beginning.Pending());

  const TRowsOf customer("CUSTOMER.DB", "CUST_ID", id);
  ASSERT_EQ(customer.Rows.size(), 1u);
  EXPECT_EQ(StrToCurr(customer.Rows[0].at("BEG_BAL"), DefaultFormatSettings()), M(150));
  EXPECT_EQ(StrToCurr(customer.Rows[0].at("CURR_BAL"), DefaultFormatSettings()), M(150));
  const TRowsOf headers("INVOHD.DB", "CUST_ID", id);
  const TRowsOf lines("INVODT.DB", "CUST_ID", id);
  ASSERT_EQ(headers.Rows.size(), 2u);
  ASSERT_EQ(lines.Rows.size(), 2u);
  EXPECT_EQ(BeginningBalanceItems(), 1);
  // Pairs header and line by position, so both tables must return their rows in the order the
  // amounts were given; the INVOHD_ID check confirms each pair.
  for (std::size_t i = 0; i < 2; ++i) {
    const auto& h = headers.Rows[i];
    const auto& l = lines.Rows[i];
    const double amount = i == 0 ? 100 : 50;
    EXPECT_EQ(h.at("TRAN_TYPE"), "BEGBAL");
    EXPECT_EQ(h.at("INVO_NO"), "C900-" + std::to_string(i + 1));
    EXPECT_EQ(h.at("CUST_NAME"), "Opening C900");
    EXPECT_EQ(h.at("TERM"), "NET 30");
    // NET 30 counted from 1 December 2025 falls on 31 December.
    EXPECT_EQ(h.at("DUE_DATE"), DateToStr(EncodeDate(2025, 12, 31), DefaultFormatSettings()));
    for (const char* f : {"TOTAL", "BALANCE", "OLD_BAL", "SUBTOTAL"}) {
      EXPECT_EQ(StrToCurr(h.at(f), DefaultFormatSettings()), M(amount)) << f;
    }
    EXPECT_EQ(l.at("INVOHD_ID"), h.at("INVOHD_ID"));
    EXPECT_EQ(l.at("PART_TYPE"), "B");
    EXPECT_EQ(l.at("TRAN_TYPE"), "BEGBAL");
    // A quantity of 1 at the row's amount makes the line worth as much as its header.
    EXPECT_EQ(StrToFloat(l.at("QTY"), DefaultFormatSettings()), 1);
    EXPECT_EQ(StrToFloat(l.at("UNIT_PRICE"), DefaultFormatSettings()), amount);
  }

  // The balance recalculation reads the rows as documents: the same 150.
  ufRecalculateBalances();
  // The table is read again because the customer rows above are a copy taken before the
  // recalculation.
  EXPECT_EQ(StrToCurr(TRowsOf("CUSTOMER.DB", "CUST_ID", id).Rows[0].at("CURR_BAL"), DefaultFormatSettings()), M(150));
  // A second party takes the item already there.
  TCustomerService again({});
  TPartyBeginning more(kCustomerBegBal);
  SaveNewParty(again, more, "CUST_NO", "C901", "CUST_NAME", {10});
  EXPECT_EQ(BeginningBalanceItems(), 1);
}

// Every row gets its line, whatever its sign: a vendor with a credit row,
// and one with credit rows only.
TEST_F(PartyBeginningTest, CreditRowsGetTheirLinesToo) {
  // Sum is the expected balance: 100 less 20 is 80, and a lone credit leaves -20.
  const struct {
    const char* No;
    std::vector<double> Amounts;
    double Sum;
  } cases[] = {{"V900", {100, -20}, 80}, {"V901", {-20}, -20}};
  for (const auto& c : cases) {
    TVendorService vendors({});
    TPartyBeginning beginning(kVendorBegBal);
    const std::string id = SaveNewParty(vendors, beginning, "VEND_NO", c.No, "VEND_NAME", c.Amounts);
    const TRowsOf headers("RECEHD.DB", "VEND_ID", id);
    const TRowsOf lines("RECEDT.DB", "VEND_ID", id);
    ASSERT_EQ(headers.Rows.size(), c.Amounts.size()) << c.No;
    ASSERT_EQ(lines.Rows.size(), c.Amounts.size()) << c.No;
    for (std::size_t i = 0; i < c.Amounts.size(); ++i) {
      // A vendor header carries the document number in both fields.
      EXPECT_EQ(headers.Rows[i].at("RECE_NO"), headers.Rows[i].at("INVO_NO"));
      EXPECT_EQ(StrToCurr(lines.Rows[i].at("EXT_PRICE"), DefaultFormatSettings()), M(c.Amounts[i])) << c.No;
    }
    const auto vendor = TRowsOf("VENDOR.DB", "VEND_ID", id).Rows.at(0);
    EXPECT_EQ(StrToCurr(vendor.at("BEG_BAL"), DefaultFormatSettings()), M(c.Sum)) << c.No;
    EXPECT_EQ(StrToCurr(vendor.at("CURR_BAL"), DefaultFormatSettings()), M(c.Sum)) << c.No;
  }
  // Both vendors were saved in the same company, so they share one item.
  EXPECT_EQ(BeginningBalanceItems(), 1);
}

TEST_F(PartyBeginningTest, AFailureWhileSavingLeavesNeitherThePartyNorItsRows) {
  TCustomerService customers({});
  TPartyBeginning beginning(kCustomerBegBal);
  int written = 0;
  beginning.BeforeWrite = [&](const std::string& Table) {
    // The counter goes up only for INVODT.DB, because && stops at any other table. With rows of
    // 100 and 50 the first line passes and the second throws, in the middle of the save.
    if (Table == "INVODT.DB" && ++written == 2) throw std::runtime_error("disk full");
  };
  std::string id;
  EXPECT_THROW(id = SaveNewParty(customers, beginning, "CUST_NO", "C902", "CUST_NAME", {100, 50}), std::runtime_error);
  // The lookups go by customer number and transaction type, since id stays empty when the call
  // throws.
  EXPECT_EQ(TRowsOf("CUSTOMER.DB", "CUST_NO", "C902").Rows.size(), 0u);
  EXPECT_EQ(TRowsOf("INVOHD.DB", "TRAN_TYPE", "BEGBAL").Rows.size(), 0u);
  EXPECT_EQ(TRowsOf("INVODT.DB", "TRAN_TYPE", "BEGBAL").Rows.size(), 0u);
  // The item the rows need must not remain either.
  EXPECT_EQ(BeginningBalanceItems(), 0);
}

TEST_F(PartyBeginningTest, ThePageIsOfferedOnlyWithoutBalanceOrDocuments) {
  TCustomerService customers({});
  customers.Open();
  ASSERT_TRUE(customers.ShowRecord(company.CustomerId()));
  TCTable& table = customers.Table();
  EXPECT_TRUE(ufBegBalPageAllowed(kCustomerBegBal, table));
  TPartyBeginning beginning(kCustomerBegBal);
  // Reuses the open service; the saved party then has a balance of 25 as well as a document.
  SaveNewParty(customers, beginning, "CUST_NO", "C903", "CUST_NAME", {25});
  // Looks up the key by customer number and makes the saved party the current record before asking
  // again; at(0) throws if it was not stored.
  ASSERT_TRUE(customers.ShowRecord(TRowsOf("CUSTOMER.DB", "CUST_NO", "C903").Rows.at(0).at("CUST_ID")));
  EXPECT_FALSE(ufBegBalPageAllowed(kCustomerBegBal, customers.Table()));
}

}  // namespace
}  // namespace norvik::test
