// The table component: master/detail, table and index definitions, and the
// component's own checks.

#include <string>
#include <vector>

#include "engine/query/dataset/dataset_fixture.h"
#include "platform/core/string_list.h"
#include "platform/data/data_link.h"
#include "platform/data/db_messages.h"

namespace norvik::test {
namespace {

// Runs the table component against tables created for each test and checks what a caller sees:
// rows, index definitions, labels, error texts and engine codes. OpenOrders creates and fills the
// detail table through two separate components, then returns a third one, linked to the master
// source it is given. Within a test the steps build on each other: later expectations rely on
// which components are still open and on the row each one stands on.
class TesselTableTest : public DataSetTest {
 protected:
  // Orders of customers 1 and 2 (none of 3), linked to the customer table.
  TTesselTable& OpenOrders(TDataSource& master) {
    TTesselTable& create = NewTable("ORDERS");
    create.FieldDefs().Add("ORDNO", ftAutoInc);
    create.FieldDefs().Add("CUSTID", ftInteger);
    create.FieldDefs().Add("ITEM", ftString, 10);
    create.IndexDefs().Add("", "ORDNO", {ixPrimary, ixUnique});
    // CUSTID comes first so that the link can select one customer's rows; ORDNO then keeps them in
    // order of entry. Customer 2 owns the rows entered first, third and fifth and so shows nails,
    // saw, drill.
    create.IndexDefs().Add("ByCust", "CUSTID;ORDNO");
    create.CreateTable();
    TTesselTable& orders = NewTable("ORDERS");
    orders.Open();
    for (auto [cust, item] : std::vector<std::pair<int, std::string>>{
             {2, "nails"}, {1, "glue"}, {2, "saw"}, {1, "tape"}, {2, "drill"}}) {
      // The empty Variant leaves ORDNO to the autoincrement field.
      orders.AppendRecord({Variant(), Variant(cust), Variant(item)});
    }
    orders.Close();
    orders.SetIndexName("ByCust");
    orders.SetMasterSource(&master);
    // ID is the master's field; its value is matched with CUSTID, the leading field of the current
    // index.
    orders.SetMasterFields("ID");
    orders.Open();
    return orders;
  }
};

TEST_F(TesselTableTest, DetailFollowsTheMaster) {
  TTesselTable& customers = OpenCustomers({{"Berg", ""}, {"Cole", ""}, {"Dahl", ""}});
  TDataSource source(nullptr);
  source.SetDataSet(&customers);
  TTesselTable& orders = OpenOrders(source);

  EXPECT_EQ(Column(orders, "ITEM"), (std::vector<std::string>{"glue", "tape"}));
  customers.Next();
  EXPECT_EQ(Column(orders, "ITEM"), (std::vector<std::string>{"nails", "saw", "drill"}));
  customers.Next();
  EXPECT_TRUE(orders.IsEmpty());

  // A new detail row starts with the link field.
  orders.Append();
  EXPECT_EQ(orders.FieldByName("CUSTID")->AsInteger(), 3);
  orders.FieldByName("ITEM")->SetAsString("file");
  orders.Post();
  // Moving off customer 3 and back selects the detail rows anew, so the new row must be found
  // through the link.
  customers.First();
  customers.Last();
  EXPECT_EQ(Column(orders, "ITEM"), (std::vector<std::string>{"file"}));

  // Closing the master disables the link: the detail shows everything.
  customers.Close();
  // The five rows of OpenOrders plus the appended one.
  EXPECT_EQ(orders.RecordCount(), 6);
  customers.Open();
  EXPECT_EQ(Column(orders, "ITEM"), (std::vector<std::string>{"glue", "tape"}));

  // A source that leads back to the detail is refused.
  TDataSource detailSource(nullptr);
  // The orders already follow customers, so making customers follow the orders would close a
  // circle.
  detailSource.SetDataSet(&orders);
  EXPECT_EQ(ErrorText([&] { customers.SetMasterSource(&detailSource); }), SCircularDataLink);
}

TEST_F(TesselTableTest, CreateTablePutsThePrimaryIndexFirst) {
  CreateCustomers();
  TTesselTable& table = NewTable("CUST");
  TStringList names;
  table.GetIndexNames(names);
  // The primary index has no name and is left out here, while IndexDefs counts it: ByNameCI is
  // names[1] but IndexDefs()[2].
  EXPECT_EQ(names.Count(), 3);
  EXPECT_EQ(names[0], "ByName");
  EXPECT_EQ(names[1], "ByNameCI");
  EXPECT_EQ(names[2], "ByCity");
  table.UpdateIndexDefs();
  ASSERT_EQ(table.IndexDefs().Count(), 4);
  EXPECT_EQ(table.IndexDefs()[0].Fields(), "ID");
  EXPECT_TRUE(table.IndexDefs()[0].Options().Contains(ixPrimary));
  EXPECT_TRUE(table.IndexDefs()[2].Options().Contains(ixCaseInsensitive));
  EXPECT_EQ(table.IndexDefs()[3].Fields(), "CITY;NAME");

  EXPECT_TRUE(table.Exists());
  // An existing table is not overwritten.
  TTesselTable& again = NewTable("CUST");
  again.FieldDefs().Add("X", ftInteger);
  EXPECT_EQ(EngineCode([&] { again.CreateTable(); }), 13060);
  table.DeleteTable();
  EXPECT_FALSE(table.Exists());
}

TEST_F(TesselTableTest, EmptyTableOpenAndClosed) {
  TTesselTable& table = OpenCustomers({{"Berg", ""}, {"Cole", ""}});
  table.Close();
  // Exclusive is set while the table is closed and stays set, so it covers both EmptyTable calls,
  // the open and the closed one.
  table.SetExclusive(true);
  table.Open();
  table.EmptyTable();
  EXPECT_TRUE(table.IsEmpty());
  table.AppendRecord({Variant(), Variant("Dahl")});
  table.Close();
  table.Open();
  EXPECT_EQ(Column(table, "NAME"), (std::vector<std::string>{"Dahl"}));
  table.Close();
  table.EmptyTable();
  table.Open();
  EXPECT_TRUE(table.IsEmpty());
}

TEST_F(TesselTableTest, ComponentChecks) {
  TTesselTable& table = NewTable("");
  EXPECT_EQ(ErrorText([&] { table.Open(); }), "Missing table name.");
  EXPECT_FALSE(table.Exists());
  table.SetTableName("NOSUCH");
  EXPECT_FALSE(table.Exists());
  // Any engine error will do here; the failed open must leave the table inactive.
  EXPECT_NE(EngineCode([&] { table.Open(); }), 0);
  EXPECT_FALSE(table.Active());

  TTesselTable& customers = OpenCustomers({{"Berg", ""}, {"Cole", ""}});
  EXPECT_EQ(ErrorText([&] { customers.SetTableName("OTHER"); }), SDataSetOpen);
  // GotoCurrent takes another component's record of the same table.
  TTesselTable& other = NewTable("CUST");
  other.Open();
  // Customers still stands on Berg, so finding Cole below proves that the position was taken over.
  other.Last();
  customers.GotoCurrent(other);
  EXPECT_EQ(customers.FieldByName("NAME")->AsString(), "Cole");
  TTesselTable& orders = NewTable("ORDERS");
  // ORDERS is never created in this test: the closed state is reported without the table being
  // needed.
  EXPECT_EQ(ErrorText([&] { orders.GotoCurrent(other); }), SDataSetClosed);
  // An exclusive open conflicts with another component's open.
  TTesselTable& exclusive = NewTable("CUST");
  exclusive.SetExclusive(true);
  // Both customers and other still hold CUST open at this point.
  EXPECT_EQ(EngineCode([&] { exclusive.Open(); }), 11013);
  EXPECT_FALSE(exclusive.Active());
  // A read-only table refuses edits.
  customers.Close();
  customers.SetReadOnly(true);
  customers.Open();
  EXPECT_FALSE(customers.CanModify());
}

TEST_F(TesselTableTest, DisplayLabelsFromFieldDescriptions) {
  TEngineCursor creator(directory);
  creator.SetTableName("LABELS");
  TFieldDescriptor code;
  code.FieldNo = 1;
  code.FieldName = "CODE";
  code.FieldDescription = "Customer code";
  code.FieldType = 1;
  code.FieldSize = 8;
  // The copy keeps type and size; only number, name and description are replaced.
  TFieldDescriptor note = code;
  note.FieldNo = 2;
  note.FieldName = "NOTE";
  note.FieldDescription = "";
  creator.CreateTable({code, note}, {TCursorIndexInfo{}}, {});
  TTesselTable& table = NewTable("LABELS");
  table.SetAutoDisplayLabels(true);
  table.Open();
  EXPECT_EQ(table.FieldByName("CODE")->DisplayLabel(), "Customer code");
  // With an empty description the label falls back to the field name.
  EXPECT_EQ(table.FieldByName("NOTE")->DisplayLabel(), "NOTE");
}

}  // namespace
}  // namespace norvik::test
