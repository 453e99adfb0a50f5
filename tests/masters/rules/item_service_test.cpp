// Items, warehouses and currencies on a company of delivered tables.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "masters/currency_service.h"
#include "masters/item_service.h"
#include "masters/warehouse_service.h"
#include "masters_fixture.h"
#include "platform/core/exceptions.h"
#include "platform/data/field.h"

namespace norvik::test {
namespace {

namespace fs = std::filesystem;

// Fixture for all the tests here. Googletest builds a new fixture object for each test, so the
// constructor makes the tables again before the test body runs and no test counts on rows left by
// another.
class ItemServiceTest : public MastersTest {
 protected:
  ItemServiceTest() {
    CreateTables({"INVENTOR.DB", "WHDT.DB", "ASMDT.DB", "INVODT.DB", "RECEDT.DB", "ADJUST.DB"});
    // GLCAT and WHHD come with rows that the tests lean on: a new item must get a non-empty GLCAT,
    // and warehouse 10001 is located although no test adds it.
    CreateTable("GLCAT.DB", "Engl");
    CreateTable("SYSRSC.DB", "Engl");
    CreateTable("WHHD.DB", "Engl");
  }

  // Hands the caller an opened service that the caller owns. Over an empty INVENTOR.DB it already
  // stands on a new item, so a test can fill in fields without calling New.
  std::unique_ptr<TItemService> Items() {
    auto service = std::make_unique<TItemService>(Env(), CompanyFolder().string());
    service->Open();
    return service;
  }

  // A new item saved through the service; its INVENT_ID.
  static std::string AddItem(TItemService& Service, const std::string& PartNo, const std::string& Type,
                             bool Assembly = false) {
    // A save leaves the service on the next new item, so New is called only if add mode is off.
    // Calls can follow one another, but the last leaves an unsaved item open, which callers drop
    // with Cancel or leave by showing another record.
    if (!Service.AddMode()) Service.New(true);
    TCTable& items = Service.Table();
    // The id is read before the save. Afterwards the table stands on the next new item, and the
    // same field would give that item's key.
    const std::string id = items.FieldByName("INVENT_ID")->AsString();
    Service.SetPartType(Type);
    items.FieldByName("PART_NO")->SetAsString(PartNo);
    // The line break is there on purpose: the defaults test checks that CR and LF each turn into a
    // space when PART_SPEC is made from the description.
    items.FieldByName("PART_DESC")->SetAsString("Desc of\r\n" + PartNo);
    if (Assembly) items.FieldByName("ASSEMBLY")->SetAsString("Y");
    // EXPECT and not ASSERT, because a fatal googletest assertion returns without a value and does
    // not compile in a function that returns a string. After a failed save the id is still
    // returned and the test goes on.
    EXPECT_TRUE(Service.Save()) << PartNo;
    return id;
  }

  static bool ShowItem(TItemService& Service, const std::string& Id) { return Service.ShowRecord(Id); }

  // Lists picture files directly in the company folder, without subfolders. Callers compare the
  // whole list, so a file too many fails a test just as a missing one does.
  std::vector<std::string> PictureFiles() {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(CompanyFolder())) {
      const std::string name = entry.path().filename().string();
      const std::string ext = entry.path().extension().string();
      // rfind with position 0 can match only at the start, so this is a prefix test. Names
      // starting with .picture- count too, so a leftover of that kind would break the exact lists.
      // Extensions are compared with case: .PNG would not be listed.
      if (ext == ".png" || ext == ".jpg" || name.rfind(".picture-", 0) == 0) files.push_back(name);
    }
    // A directory iterator gives names in no fixed order; without the sort the list comparisons
    // could fail at random.
    std::sort(files.begin(), files.end());
    return files;
  }

  // Writes the file to dir itself and not to CompanyFolder(), so a source may bear the same name
  // as a stored picture without overwriting it. The content is plain text, so LoadPicture has to
  // accept it by its extension.
  fs::path Source(const std::string& Name) {
    const fs::path path = dir.path() / Name;
    // The stream is a temporary, destroyed at the end of the statement. The file is therefore
    // flushed and closed before its path is handed to LoadPicture.
    std::ofstream(path) << "picture " << Name;
    return path;
  }
};

TEST_F(ItemServiceTest, StockServiceAndAssemblyItemsAreCreatedWithTheirDefaults) {
  auto items = Items();
  ASSERT_TRUE(items->AddMode()) << "an empty item table starts a new item";
  const std::string stock = AddItem(*items, "bolt-1", "I");
  const std::string service = AddItem(*items, "Fit", "S");
  const std::string assembly = AddItem(*items, "kit", "I", true);
  // Drops the fourth new item, which the third save opened, so that the table can move to the
  // saved ones.
  items->Cancel();

  // Typed keeps the case as entered because the two results differ: PART_NO is stored in upper
  // case, while PART_SPEC keeps the letters of the description.
  struct Expected {
    std::string Id, Typed, PartNo, Type, TaxCode, Assembly;
  };
  const Expected expected[] = {{stock, "bolt-1", "BOLT-1", "I", "Y", "N"},
                               {service, "Fit", "FIT", "S", "N", "N"},
                               {assembly, "kit", "KIT", "I", "Y", "Y"}};
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.PartNo);
    ASSERT_TRUE(items->Table().Locate("INVENT_ID", Variant(e.Id), {}));
    TCTable& t = items->Table();
    EXPECT_EQ(t.FieldByName("PART_NO")->AsString(), e.PartNo) << "upper-cased";
    EXPECT_EQ(t.FieldByName("PART_TYPE")->AsString(), e.Type);
    EXPECT_EQ(t.FieldByName("TAX_CODE")->AsString(), e.TaxCode);
    EXPECT_EQ(t.FieldByName("ASSEMBLY")->AsString(), e.Assembly);
    EXPECT_FALSE(t.FieldByName("GLCAT")->AsString().empty()) << "the first GL category";
    // For "Fit" the description "Desc of", CR, LF, "Fit" must give "Desc of", two spaces, "Fit".
    EXPECT_EQ(t.FieldByName("PART_SPEC")->AsString(), "Desc of  " + e.Typed) << "from the description";
    EXPECT_EQ(t.FieldByName("USER_ID")->AsString(), "100001");
  }
  // The part number is unique without regard to case.
  items->New(true);
  // "Bolt-1" differs from both the typed "bolt-1" and the stored "BOLT-1", so a comparison that
  // minds case would let it through.
  items->Table().FieldByName("PART_NO")->SetAsString("Bolt-1");
  messages.clear();
  EXPECT_FALSE(items->Save());
  EXPECT_EQ(messages, std::vector<std::string>{"Duplicated no., Please enter an unique no.!"});
  // Three saves went through and the fourth was refused, so three rows also prove that a refused
  // save leaves no audit row.
  ASSERT_EQ(audit.size(), 3u);
  EXPECT_EQ(audit[0].Form, "Inventory");
  EXPECT_EQ(audit[0].Table, "INVENTOR.DB");
  EXPECT_EQ(audit[0].DocNo, "BOLT-1");

  // A beginning-balance item is never shown.
  AddRow("INVENTOR.DB", {{"INVENT_ID", "99999"}, {"PART_NO", "BEGBAL"}, {"PART_TYPE", "B"}});
  items->Cancel();
  // The row was added past the service. Setting the sort key reopens the table, so a failed Locate
  // then means the item is kept out, not that the table had yet to see it.
  items->SetSortKey(0);
  EXPECT_FALSE(items->Table().Locate("INVENT_ID", Variant(std::string("99999")), {}));
}

// Types units and categories at and just over the limit. "EACH" fills the 4 bytes of UNIT_MEAS and
// "BOXES" is one over; for CATAGORY the pair is 16 and 17 characters.
TEST_F(ItemServiceTest, AUnitOrCategoryLongerThanItsFieldIsRefusedNotCut) {
  auto items = Items();
  AddItem(*items, "bolt", "I");
  items->Cancel();  // off the next new item, onto the saved one
  struct Case {
    const char* Field;
    std::string Text;
    std::string Message;  // empty: taken
  };
  const Case cases[] = {
      {"UNIT_MEAS", "BOX", ""},
      {"UNIT_MEAS", "EACH", ""},
      {"UNIT_MEAS", "BOXES", "Maximum size is 4 bytes."},
      {"CATAGORY", std::string(16, 'c'), ""},
      {"CATAGORY", std::string(17, 'c'), "Maximum size is 16 bytes."},
  };
  // The first round uses the fields as Items() opened them, the second those made by the
  // reopening. A size check attached just once, at the first open, would pass round 0 and fail
  // round 1.
  for (int reopened = 0; reopened < 2; ++reopened) {
    // The fields are made anew when the sort key reopens the table.
    if (reopened == 1) items->SetSortKey(1);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.Field) + " " + c.Text);
      items->Table().Edit();
      // Looked up afresh for each case, since a pointer kept from before SetSortKey would point to
      // a field that no longer exists.
      TField* field = items->Table().FieldByName(c.Field);
      // For "BOXES" this is "EACH", left by the case before it. A cut value would read "BOXE" and
      // fail the comparison below.
      const std::string before = field->AsString();
      messages.clear();
      if (c.Message.empty()) {
        field->SetText(c.Text);
        EXPECT_EQ(field->AsString(), c.Text);
        EXPECT_TRUE(messages.empty());
      } else {
        // A refusal shows its message first and then throws EAbort, so both are checked.
        EXPECT_THROW(field->SetText(c.Text), EAbort);
        EXPECT_EQ(messages, std::vector<std::string>{c.Message});
        EXPECT_EQ(field->AsString(), before) << "the field keeps its value";
        EXPECT_EQ(items->Table().State(), dsEdit) << "the record stays in edit";
      }
      // Runs after refused cases too: with the old value still in the field, the record must be
      // fit to save.
      ASSERT_TRUE(items->Save());
    }
  }
}

// Gives each item a different reason to be kept, tries to delete them all and compares the exact
// message. A5 is the counter-example, with an adjustment that does not hold it back.
TEST_F(ItemServiceTest, ItemsWithStockOrDocumentLinesAreNotDeleted) {
  auto items = Items();
  const std::string onHand = AddItem(*items, "A1", "I");
  const std::string sold = AddItem(*items, "A2", "I");
  const std::string received = AddItem(*items, "A3", "I");
  const std::string adjusted = AddItem(*items, "A4", "I");
  const std::string posted = AddItem(*items, "A5", "I");
  const std::string component = AddItem(*items, "A6", "I");
  const std::string assembly = AddItem(*items, "K1", "I", true);
  items->Cancel();
  // The quantity is negative to show that the rule is "not 0" and not "above 0".
  AddRow("WHDT.DB", {{"WHDT_ID", "1"}, {"INVENT_ID", onHand}, {"WHHD_ID", "10001"}, {"QTY_ONHAND", "-1"}});
  AddRow("INVODT.DB", {{"INVOHD_ID", "1"}, {"INVODT_ID", "1"}, {"INVENT_ID", sold}});
  AddRow("RECEDT.DB", {{"RECEHD_ID", "1"}, {"RECEDT_ID", "1"}, {"INVENT_ID", received}});
  // The two adjustments differ in POST_FLAG: 2 counts as a pending transaction and blocks the
  // delete, 1 counts as posted and does not.
  AddRow("ADJUST.DB", {{"ADJ_ID", "1"}, {"INVENT_ID", adjusted}, {"POST_FLAG", "2"}});
  AddRow("ADJUST.DB", {{"ADJ_ID", "2"}, {"INVENT_ID", posted}, {"POST_FLAG", "1"}});
  ASSERT_TRUE(ShowItem(*items, assembly));
  // Found by "a6" although the part number is stored as "A6". The save that follows stores the
  // component row, which is what blocks deleting A6.
  ASSERT_TRUE(items->AddComponent("a6", 2));
  ASSERT_TRUE(items->Save());

  const std::pair<std::string, const char*> refused[] = {
      {onHand, "Can not delete, because On Hand Qty not equal to 0"},
      {sold, "Cannot delete this record, because pending transaction exist"},
      {received, "Cannot delete this record, because pending transaction exist"},
      {adjusted, "Cannot delete this record, because pending transaction exist"},
      {component, "Cannot delete this record, because it is an item of assembly"},
  };
  for (const auto& [id, message] : refused) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(ShowItem(*items, id));
    messages.clear();
    EXPECT_FALSE(items->Delete());
    EXPECT_EQ(messages, std::vector<std::string>{message});
  }
  // Only posted adjustments: deletable.
  ASSERT_TRUE(ShowItem(*items, posted));
  EXPECT_TRUE(items->Delete());
  // Seven items were added and only A5 went, so the five refusals removed nothing.
  EXPECT_EQ(RowCount("INVENTOR.DB"), 6);
}

TEST_F(ItemServiceTest, DeletingAnAssemblyRemovesItsBillOfMaterialAndWarehouseRows) {
  auto items = Items();
  AddItem(*items, "C1", "I");
  AddItem(*items, "C2", "I");
  const std::string assembly = AddItem(*items, "K1", "I", true);
  // No Cancel comes first: showing a record must also get the service off the untouched new item
  // that the last AddItem left open.
  ASSERT_TRUE(ShowItem(*items, assembly));
  EXPECT_FALSE(items->AddComponent("K1", 1)) << "not itself";
  EXPECT_FALSE(items->AddComponent("NONE", 1));
  ASSERT_TRUE(items->AddComponent("c1", 1));
  ASSERT_TRUE(items->AddComponent("C2", 3));
  ASSERT_TRUE(items->Save());
  AddRow("WHDT.DB", {{"WHDT_ID", "1"}, {"INVENT_ID", assembly}, {"WHHD_ID", "10001"}, {"QTY_ONHAND", "0"}});
  AddRow("WHDT.DB", {{"WHDT_ID", "2"}, {"INVENT_ID", assembly}, {"WHHD_ID", "10002"}, {"QTY_ONHAND", "0"}});
  // A row linked to another assembly. Without it, a delete that emptied the whole of ASMDT would
  // look right.
  AddRow("ASMDT.DB", {{"ASMDT_ID", "X"}, {"LINK_ID", "OTHER"}, {"INVENT_ID", "OTHER"}});
  // Two component rows from the service and the foreign one. The refused K1 and NONE must have
  // left nothing.
  ASSERT_EQ(RowCount("ASMDT.DB"), 3);

  ASSERT_TRUE(ShowItem(*items, assembly));
  answers = {true};
  ASSERT_TRUE(items->Delete());
  EXPECT_EQ(questions.back(), "Are you sure you want to delete this Record?");
  EXPECT_EQ(RowCount("ASMDT.DB"), 1) << "another assembly's row stays";
  EXPECT_EQ(RowCount("WHDT.DB"), 0);
  // C1 and C2 stay: deleting an assembly takes its component rows but not the component items.
  EXPECT_EQ(RowCount("INVENTOR.DB"), 2);
  EXPECT_EQ(audit.back().Type, "Delete");

  // Answered No: nothing goes.
  items->First();
  answers = {false};
  EXPECT_FALSE(items->Delete());
  EXPECT_EQ(RowCount("INVENTOR.DB"), 2);
}

// Follows a picture through load, cancel, save, replacement and removal, checking after each stage
// which files the company folder holds. The second item's file is there to catch writes under a
// wrong name.
TEST_F(ItemServiceTest, APictureIsLoadedAsACopyAndStoredUnderTheItemsNameOnlyAtSave) {
  auto items = Items();
  const std::string first = AddItem(*items, "P1", "I");
  const std::string second = AddItem(*items, "P2", "I");
  items->Cancel();
  // Another item's stored picture, and a file called like it elsewhere.
  std::ofstream(CompanyFolder() / (second + ".png")) << "second's own";
  ASSERT_TRUE(ShowItem(*items, first));

  // Cancel leaves nothing behind.
  ASSERT_TRUE(items->LoadPicture(Source(second + ".png").string()));
  EXPECT_EQ(items->Table().FieldByName("IMG_NAME")->AsString(), first + ".png");
  EXPECT_EQ(PictureFiles().size(), 2u) << "the copy and the other item's file";
  items->Cancel();
  EXPECT_EQ(PictureFiles(), std::vector<std::string>{second + ".png"});
  EXPECT_EQ(items->Table().FieldByName("IMG_NAME")->AsString(), "");

  // Load, save: exactly one file for the item, the other item's untouched.
  ASSERT_TRUE(items->LoadPicture(Source(second + ".png").string()));
  ASSERT_TRUE(items->Save());
  // The list is sorted by name, so this order holds because the first item's key sorts before the
  // second's.
  EXPECT_EQ(PictureFiles(), (std::vector<std::string>{first + ".png", second + ".png"}));
  std::ifstream other(CompanyFolder() / (second + ".png"));
  std::string text;
  std::getline(other, text);
  EXPECT_EQ(text, "second's own");
  EXPECT_FALSE(items->PictureFile().empty());

  // Another kind replaces the item's file; no second file stays.
  ASSERT_TRUE(items->LoadPicture(Source("photo.JPEG").string()));
  ASSERT_TRUE(items->Save());
  EXPECT_EQ(PictureFiles(), (std::vector<std::string>{first + ".jpg", second + ".png"}));

  // Not a picture kind: refused, nothing changes.
  messages.clear();
  EXPECT_FALSE(items->LoadPicture(Source("drawing.wmf").string()));
  EXPECT_EQ(messages, std::vector<std::string>{"The picture must be a PNG, JPEG, BMP or ICO file."});

  // Deleting the picture and saving removes the file.
  items->DeletePicture();
  ASSERT_TRUE(items->Save());
  EXPECT_EQ(PictureFiles(), std::vector<std::string>{second + ".png"});
}

// Takes over the item fixture for its tables and helpers; it needs WHHD.DB and WHDT.DB from there.
class WarehouseServiceTest : public ItemServiceTest {};

TEST_F(WarehouseServiceTest, TheDefaultWarehouseAndOneWithStockAreNotDeleted) {
  Settings().gDefaultWarehouse = "10001";
  AddRow("WHHD.DB", {{"WHHD_ID", "20002"}, {"WH_NO", "WH1"}});
  AddRow("WHHD.DB", {{"WHHD_ID", "20003"}, {"WH_NO", "EMPTY"}});
  // Warehouse 20002 has one row with 0 and one with -1. A check that read just the first row, or
  // looked for quantities above 0, would wrongly allow the delete.
  AddRow("WHDT.DB", {{"WHDT_ID", "1"}, {"INVENT_ID", "A"}, {"WHHD_ID", "20002"}, {"QTY_ONHAND", "0"}});
  AddRow("WHDT.DB", {{"WHDT_ID", "2"}, {"INVENT_ID", "B"}, {"WHHD_ID", "20002"}, {"QTY_ONHAND", "-1"}});
  // 20003 holds a row too, but with quantity 0, so the mere existence of rows must not block it.
  AddRow("WHDT.DB", {{"WHDT_ID", "3"}, {"INVENT_ID", "A"}, {"WHHD_ID", "20003"}, {"QTY_ONHAND", "0"}});
  TWarehouseService warehouses(Env());
  warehouses.Open();
  const std::pair<const char*, const char*> refused[] = {
      {"10001", "Can not delete Default Warehouse!"},
      {"20002", "Can not delete this Warehouse, because it contains items with non-zero on hand Quantity"}};
  for (const auto& [id, message] : refused) {
    ASSERT_TRUE(warehouses.Table().Locate("WHHD_ID", Variant(std::string(id)), {}));
    messages.clear();
    EXPECT_FALSE(warehouses.Delete());
    EXPECT_EQ(messages, std::vector<std::string>{message});
  }
  ASSERT_TRUE(warehouses.Table().Locate("WHHD_ID", Variant(std::string("20003")), {}));
  EXPECT_TRUE(warehouses.Delete());
  EXPECT_EQ(questions.back(), "Are you sure you want to Delete this Record ?");
  // 10001, 20002 and 20003 less the one deleted.
  EXPECT_EQ(RowCount("WHHD.DB"), 2);
  EXPECT_EQ(RowCount("WHDT.DB"), 3) << "its zero rows stay";

  // "wh1" is a duplicate of "WH1"; a new one draws its key from the counter.
  ASSERT_TRUE(warehouses.New(true));
  EXPECT_EQ(warehouses.Table().FieldByName("WHHD_ID")->AsString(), "10002") << "the delivered counter";
  warehouses.Table().FieldByName("WH_NO")->SetAsString("wh1");
  messages.clear();
  EXPECT_FALSE(warehouses.Save());
  EXPECT_EQ(messages, std::vector<std::string>{"Duplicated no., Please enter an unique no.!"});
  // The refused save left the new record open, so the same record is tried again, now without a
  // number.
  warehouses.Table().FieldByName("WH_NO")->SetAsString("");
  messages.clear();
  EXPECT_FALSE(warehouses.Save());
  EXPECT_EQ(messages, std::vector<std::string>{"Warehouse No. can not be empty!"});
}

// Adds the currency table and the two tables whose rows can hold a currency in use. The base
// constructor runs first, so the item tables exist as well.
class CurrencyServiceTest : public ItemServiceTest {
 protected:
  CurrencyServiceTest() { CreateTables({"CUR.DB", "CUSTOMER.DB", "VENDOR.DB"}); }

  // Posts the row, answering what it shows; the messages shown.
  std::vector<std::string> Post(TCurrencyService& Currencies) {
    messages.clear();
    try {
      Currencies.Table().Post();
    } catch (const EAbort&) {
    }
    return messages;
  }
};

TEST_F(CurrencyServiceTest, TheHomeCurrencyRowIsMadeWithRatesOneAndProtected) {
  {
    TCurrencyService currencies(Env(), "USD");
    currencies.Open();
    EXPECT_EQ(currencies.HomeCaption(), "USD");
  }
  TCTable& cur = NewTable("CUR.DB");
  cur.Open();
  ASSERT_EQ(cur.RecordCount(), 1) << "saved at once";
  EXPECT_EQ(cur.FieldByName("CUR_ID")->AsString(), "USD");
  EXPECT_EQ(cur.FieldByName("RATE_TO")->AsFloat(), 1);
  EXPECT_EQ(cur.FieldByName("RATE_FR")->AsFloat(), 1);
  cur.Close();

  // Opening a second time must find the home row and not add another; the count of 2 at the end,
  // USD and EUR, confirms it.
  TCurrencyService currencies(Env(), "USD");
  currencies.Open();
  TCTable& t = currencies.Table();
  ASSERT_TRUE(t.Locate("CUR_ID", Variant(std::string("USD")), {}));
  EXPECT_EQ(t.FieldByName("EqualSign")->AsString(), "=") << "shown between the two rates";
  t.Edit();
  t.FieldByName("RATE_FR")->SetAsFloat(2);
  EXPECT_EQ(Post(currencies), std::vector<std::string>{"Can not change the ID or the rates of the Home Currency!"});
  // The refused post leaves the changed row in edit. It is dropped so that the delete starts from
  // the stored row.
  t.Cancel();
  messages.clear();
  EXPECT_FALSE(currencies.Delete());
  EXPECT_EQ(messages, std::vector<std::string>{"Can not delete Home Currency!"});

  // Another row may not take the home id, in any case, nor a rate of 0.
  struct Case {
    const char* Id;
    double To, From;
    const char* Message;
  };
  // "usd" tests the home id without regard to case. The rates are tried at 0 on either side and at
  // -2, which a plain test for 0 would miss.
  const Case cases[] = {{"usd", 1, 1, "Duplicated ID, Please enter an unique ID!"},
                        {"", 1, 1, "Currency ID can not be empty!"},
                        {"EUR", 0, 1, "Both rates must be greater than 0!"},
                        {"EUR", 1, 0, "Both rates must be greater than 0!"},
                        {"EUR", -2, 1, "Both rates must be greater than 0!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Id);
    ASSERT_TRUE(currencies.New());
    t.FieldByName("CUR_ID")->SetAsString(c.Id);
    t.FieldByName("RATE_TO")->SetAsFloat(c.To);
    t.FieldByName("RATE_FR")->SetAsFloat(c.From);
    EXPECT_EQ(Post(currencies), std::vector<std::string>{c.Message});
    t.Cancel();
  }
  ASSERT_TRUE(currencies.New());
  t.FieldByName("CUR_ID")->SetAsString("EUR");
  t.FieldByName("RATE_TO")->SetAsFloat(1);
  t.FieldByName("RATE_FR")->SetAsFloat(1.1);
  EXPECT_TRUE(Post(currencies).empty());
  // The row is already posted; the audit row is looked for after this call.
  currencies.Save();
  EXPECT_EQ(audit.back().Type, "Add");
  EXPECT_EQ(audit.back().RecordId, "EUR");
  EXPECT_EQ(RowCount("CUR.DB"), 2);
}

TEST_F(CurrencyServiceTest, ACurrencyInUseIsNotDeletedAndTheMessageNamesTheCustomer) {
  AddRow("CUR.DB", {{"CUR_ID", "USD"}, {"RATE_TO", "1"}, {"RATE_FR", "1"}});
  AddRow("CUR.DB", {{"CUR_ID", "EUR"}, {"RATE_TO", "1"}, {"RATE_FR", "1.1"}});
  AddRow("CUR.DB", {{"CUR_ID", "JPY"}, {"RATE_TO", "100"}, {"RATE_FR", "1"}});
  // EUR is used by a vendor and a customer, and the vendor row is added first. The message must
  // still name the customer, so customers take precedence; JPY, with a vendor alone, gets the
  // vendor message.
  AddRow("VENDOR.DB", {{"VEND_ID", "1"}, {"VEND_NAME", "Vendor Co"}, {"CUR_ID", "EUR"}});
  AddRow("CUSTOMER.DB", {{"CUST_ID", "1"}, {"CUST_NAME", "Acme Ltd"}, {"CUR_ID", "EUR"}});
  AddRow("VENDOR.DB", {{"VEND_ID", "2"}, {"VEND_NAME", "Yen Supplier"}, {"CUR_ID", "JPY"}});
  TCurrencyService currencies(Env(), "USD");
  currencies.Open();
  const std::pair<const char*, const char*> cases[] = {
      {"EUR", "Can not delete, because it is used to setup Customer 'Acme Ltd'"},
      {"JPY", "Can not delete, because it is used to setup Vendor 'Yen Supplier'"}};
  for (const auto& [id, message] : cases) {
    ASSERT_TRUE(currencies.Table().Locate("CUR_ID", Variant(std::string(id)), {}));
    messages.clear();
    EXPECT_FALSE(currencies.Delete());
    EXPECT_EQ(messages, std::vector<std::string>{message});
  }
  // USD was there before the open, so no home row was added, and both refusals left the table as
  // it was.
  EXPECT_EQ(RowCount("CUR.DB"), 3);

  // Cancel drops every change since the form opened, deletions too.
  AddRow("CUR.DB", {{"CUR_ID", "GBP"}, {"RATE_TO", "1"}, {"RATE_FR", "1.3"}});
  // GBP was written past the opened service, so the table has to be refreshed before Locate can
  // find it.
  currencies.Table().Refresh();
  ASSERT_TRUE(currencies.Table().Locate("CUR_ID", Variant(std::string("GBP")), {}));
  EXPECT_TRUE(currencies.Delete());
  EXPECT_EQ(RowCount("CUR.DB"), 3);
  // Before this the delete had already reached the table, as the count of 3 shows. GBP was added
  // after the open but not by the service, and it comes back: the service undoes its own changes,
  // not those of others.
  currencies.CancelAll();
  EXPECT_EQ(RowCount("CUR.DB"), 4);
}

}  // namespace
}  // namespace norvik::test
