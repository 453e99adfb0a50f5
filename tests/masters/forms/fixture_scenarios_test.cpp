// The master rules on the fixture company: its items, warehouses and
// currencies as the program made them, with their stock, bill of material,
// counters and settings.

#include <gtest/gtest.h>

#include "masters/currency_service.h"
#include "masters/item_service.h"
#include "masters/warehouse_service.h"
#include "platform/data/field.h"
#include "support/fixture_company.h"

namespace norvik::test {
namespace {

// Runs the item, warehouse and currency services on the fixture company with their dialogs
// replaced. Env() answers each question with yes and collects each notice in messages, so a
// refused delete comes from a rule and not from the answer. The tests compare those texts word for
// word.
class FixtureMastersTest : public ::testing::Test {
 protected:
  TMasterEnv Env() {
    TMasterEnv env;
    env.Confirm = [](const std::string&) { return true; };
    // Captures this: a service holding the environment must not outlive the fixture. The tests
    // keep their services as locals.
    env.Inform = [this](const std::string& Message) { messages.push_back(Message); };
    return env;
  }
  // The message a delete of the record with this id gives; empty when it went.
  std::string DeleteMessage(TMasterService& Service, const std::string& Id) {
    // Cleared so that only this delete's texts count. The result and the messages are then held to
    // each other: a refusal must say why, a success must say nothing.
    messages.clear();
    EXPECT_TRUE(Service.ShowRecord(Id)) << Id;
    const bool deleted = Service.Delete();
    EXPECT_EQ(deleted, messages.empty()) << Id;
    return messages.empty() ? "" : messages.front();
  }

  TFixtureCompany company;
  std::vector<std::string> messages;
};

TEST_F(FixtureMastersTest, ItemsWithStockOrInAnAssemblyStayAndTheServiceGoes) {
  TItemService items(Env(), company.CompanyFolder());
  items.Open();
  EXPECT_FALSE(items.AddMode());
  const std::string onHand = "Can not delete, because On Hand Qty not equal to 0";
  EXPECT_EQ(DeleteMessage(items, company.ItemId(fixture::kStockItem)), onHand);
  EXPECT_EQ(DeleteMessage(items, company.ItemId(fixture::kAssemblyItem)), onHand);
  EXPECT_EQ(DeleteMessage(items, company.ItemId(fixture::kComponentItem)), onHand);
  // The refused delete left the service on the component item, so this reads that item's quantity.
  EXPECT_EQ(items.QtyOnHand(), fixture::kComponentMainQty);
  EXPECT_EQ(DeleteMessage(items, company.ItemId(fixture::kServiceItem)), "");
  EXPECT_TRUE(company.ItemId(fixture::kServiceItem).empty());

  // A new item takes the next key of the company's counter and is unique by number.
  ASSERT_TRUE(items.New(true));
  // Typed in lower case on purpose: the clash with a number on file has to be found without regard
  // to case.
  items.Table().FieldByName("PART_NO")->SetAsString("widget");
  messages.clear();
  EXPECT_FALSE(items.Save());
  EXPECT_EQ(messages, std::vector<std::string>{"Duplicated no., Please enter an unique no.!"});
  // The refused save leaves the new record open, so changing the number is enough and no second
  // New is needed.
  items.Table().FieldByName("PART_NO")->SetAsString("gadget");
  EXPECT_TRUE(items.Save());
  EXPECT_FALSE(company.ItemId("GADGET").empty());
}

TEST_F(FixtureMastersTest, TheDefaultWarehouseAndOneWithStockStay) {
  TWarehouseService warehouses(Env());
  warehouses.Open();
  EXPECT_EQ(DeleteMessage(warehouses, company.WarehouseId(fixture::kMainWarehouse)), "Can not delete Default Warehouse!");
  EXPECT_EQ(DeleteMessage(warehouses, company.WarehouseId(fixture::kSecondWarehouse)),
            "Can not delete this Warehouse, because it contains items with non-zero on hand Quantity");
}

TEST_F(FixtureMastersTest, TheForeignCurrencyOfTheCustomerStays) {
  TCTable customer(nullptr);
  customer.SetDatabaseName("Norvikdbase");
  customer.SetTableName("CUSTOMER.DB");
  customer.Open();
  // Edits the row the table stands on after opening. It is posted before the currency service is
  // made, so the service finds the customer using the currency.
  customer.Edit();
  customer.FieldByName("CUR_ID")->SetAsString(fixture::kForeignCurrency);
  customer.Post();
  customer.Close();
  TCurrencyService currencies(Env(), fixture::kHomeCurrency);
  currencies.Open();
  // Delete acts on the current record, so the service's own table is moved to the currency first.
  // ASSERT stops the test here, or another currency could be deleted.
  ASSERT_TRUE(currencies.Table().Locate("CUR_ID", Variant(std::string(fixture::kForeignCurrency)), {}));
  EXPECT_FALSE(currencies.Delete());
  EXPECT_EQ(messages, std::vector<std::string>{"Can not delete, because it is used to setup Customer 'Fixture Customer'"});
  ASSERT_TRUE(currencies.Table().Locate("CUR_ID", Variant(std::string(fixture::kHomeCurrency)), {}));
  messages.clear();
  EXPECT_FALSE(currencies.Delete());
  EXPECT_EQ(messages, std::vector<std::string>{"Can not delete Home Currency!"});
}

}  // namespace
}  // namespace norvik::test
