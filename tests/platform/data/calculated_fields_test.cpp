// Calculated and lookup fields, persistent fields and their binding.

#include <gtest/gtest.h>

#include <functional>

#include "platform/core/string_list.h"
#include "platform/data/fields.h"
#include "support/memory_dataset.h"

namespace norvik::test {
namespace {

// Creates a persistent field with ds as its owner, so callers must not delete the returned
// pointer. Size, name and kind are set before SetDataSet attaches the field. A size of 0 leaves
// the field type's own default.
template <class F>
F* AddField(TDataSet& ds, const char* name, TFieldKind kind = fkData, int size = 0) {
  auto* field = new F(&ds);
  if (size > 0) field->SetSize(size);
  field->SetFieldName(name);
  field->SetFieldKind(kind);
  field->SetDataSet(&ds);
  return field;
}

// Two tables joined by a lookup: orders has four data fields, a calculated TOTAL and a CUST_NAME
// fetched from customers. Order 1 belongs to customer 1; order 2 names customer 9, who is absent.
class CalculatedFieldsTest : public ::testing::Test {
 protected:
  CalculatedFieldsTest() {
    customers.FieldDefs().Add("ID", ftInteger);
    customers.FieldDefs().Add("NAME", ftString, 20);
    customers.Open();
    customers.AppendRecord({1, "Acme"});
    customers.AppendRecord({2, "Birch"});

    AddField<TIntegerField>(orders, "ID");
    AddField<TIntegerField>(orders, "CUST_ID");
    AddField<TIntegerField>(orders, "QTY");
    AddField<TBCDField>(orders, "PRICE", fkData, 2);
    total = AddField<TBCDField>(orders, "TOTAL", fkCalculated, 2);
    customer = AddField<TStringField>(orders, "CUST_NAME", fkLookup, 20);
    customer->SetLookupDataSet(&customers);
    customer->SetKeyFields("CUST_ID");
    customer->SetLookupKeyFields("ID");
    customer->SetLookupResultField("NAME");
    // The handler is installed before orders opens, so rows are calculated from the start. For the
    // first order it computes 2.5 * 3 = 7.5, which is 75000 raw units. The counter lets a test see
    // that a calculation ran.
    orders.OnCalcFields = [this](TDataSet* d) {
      ++calculations;
      total->SetAsCurrency(d->FieldByName("PRICE")->AsCurrency() *
                           static_cast<std::int64_t>(d->FieldByName("QTY")->AsInteger()));
    };
    orders.Open();
    orders.AppendRecord({1, 1, 3, Currency::FromRaw(25000)});
    orders.AppendRecord({2, 9, 2, Currency::FromRaw(10000)});
    orders.First();
  }

  // customers is declared first so that it is destroyed last, after orders and the lookup field
  // that points at it.
  TMemoryDataSet customers;
  TMemoryDataSet orders;
  // Both pointers refer to fields owned by orders and stay valid while it is closed.
  TBCDField* total;
  TStringField* customer;
  int calculations = 0;
};

TEST_F(CalculatedFieldsTest, ComputedForEveryRowRead) {
  // A calculated field has no column in the stored record, hence no positive field number.
  EXPECT_LE(total->FieldNo(), 0);
  EXPECT_EQ(total->AsCurrency(), Currency::FromRaw(75000));
  EXPECT_EQ(customer->AsString(), "Acme");
  orders.Next();
  EXPECT_EQ(total->AsString(), "2");
  EXPECT_TRUE(customer->IsNull());  // customer 9 does not exist
}

// A calculation that raises inside a temporary state, or while the controls
// are disabled, leaves the dataset in the state it had: not stuck in the
// calculation state, the controls enabled, no row added.
TEST_F(CalculatedFieldsTest, RaisingCalculationLeavesTheDatasetAsItWas) {
  bool raise = false;
  // The fixture's handler is copied before it is replaced, so the new one can still call it when
  // it is not told to raise.
  const TDataSetNotifyEvent calculate = orders.OnCalcFields;
  orders.OnCalcFields = [&](TDataSet* d) {
    if (raise) throw EDatabaseError("no total");
    calculate(d);
  };
  struct Case {
    const char* Name;
    std::function<void()> Action;
  };
  const Case cases[] = {
      {"lookup", [&] { orders.Lookup("ID", 2, "TOTAL"); }},
      {"scroll", [&] { orders.Next(); }},
      {"append record", [&] { orders.AppendRecord({3, 1, 1, Currency::FromRaw(10000)}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The flag is raised just around the action, so that the checks and the return to the first
    // row below can calculate normally.
    raise = true;
    EXPECT_THROW(c.Action(), EDatabaseError);
    raise = false;
    EXPECT_EQ(orders.State(), dsBrowse);
    EXPECT_FALSE(orders.ControlsDisabled());
    EXPECT_EQ(orders.RecordCount(), 2);
    // Returns to row 1 so that the next case starts from the same place, and shows that
    // calculation works again after the failure.
    orders.First();
    EXPECT_EQ(total->AsString(), "7.5");
  }
}

// Changing a field recalculates at once, before Post: 2.5 * 4 = 10. Changing the key likewise
// repeats the lookup, and Cancel brings back the results of the stored values.
TEST_F(CalculatedFieldsTest, RecomputedWhileEditing) {
  orders.Edit();
  orders.FieldByName("QTY")->SetAsInteger(4);
  EXPECT_EQ(total->AsString(), "10");
  orders.FieldByName("CUST_ID")->SetAsInteger(2);
  EXPECT_EQ(customer->AsString(), "Birch");
  orders.Cancel();
  EXPECT_EQ(total->AsString(), "7.5");
  EXPECT_EQ(customer->AsString(), "Acme");
}

// With automatic calculation off, the edit leaves the old 7.5 in place, and the new total of 10
// appears after Post.
TEST_F(CalculatedFieldsTest, WithoutAutoCalcFieldsOnlyRereadRowsAreComputed) {
  orders.SetAutoCalcFields(false);
  orders.Edit();
  orders.FieldByName("QTY")->SetAsInteger(4);
  EXPECT_EQ(total->AsString(), "7.5");
  orders.Post();
  EXPECT_EQ(total->AsString(), "10");
}

TEST_F(CalculatedFieldsTest, CalculatedFieldsAreWrittenOnlyByTheCalculation) {
  // The same setter works inside the handler; it is refused here because no calculation is
  // running.
  EXPECT_THROW(total->SetAsCurrency(Currency(1)), EDatabaseError);
  int before = calculations;
  orders.Next();
  EXPECT_GT(calculations, before);
}

TEST_F(CalculatedFieldsTest, LookupFollowsItsDatasetAndItsKey) {
  customers.First();
  customers.Edit();
  customers.FieldByName("NAME")->SetAsString("Acme Ltd");
  customers.Post();
  // The edit was made in the other table, so orders is refreshed to run the lookup again.
  orders.Refresh();
  EXPECT_EQ(customer->AsString(), "Acme Ltd");
  customers.Close();
  orders.Refresh();
  EXPECT_TRUE(customer->IsNull());  // a closed lookup dataset gives no value
}

// The lookup settings are checked when the dataset opens, not when they are set. A refused open
// must leave the dataset closed.
TEST_F(CalculatedFieldsTest, IncompleteLookupIsRefusedAtOpen) {
  orders.Close();
  customer->SetLookupResultField("");
  try {
    orders.Open();
    FAIL() << "opened";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message, "Lookup information for field 'CUST_NAME' is incomplete");
  }
  EXPECT_FALSE(orders.Active());
}

// The six fields made by hand survive closing, and their presence turns DefaultFields off.
// customers was given none, so it builds its two fields on opening and drops them on closing.
TEST_F(CalculatedFieldsTest, PersistentFieldsOutliveClose) {
  orders.Close();
  EXPECT_EQ(orders.FieldCount(), 6);
  EXPECT_FALSE(orders.DefaultFields());
  orders.Open();
  EXPECT_EQ(orders.RecordCount(), 2);
  // Default fields come and go with the dataset.
  customers.Close();
  EXPECT_EQ(customers.FieldCount(), 0);
  customers.Open();
  EXPECT_TRUE(customers.DefaultFields());
  EXPECT_EQ(customers.FieldCount(), 2);
}

// The lookup dataset has no owner, so the test deletes it itself. The field must hear of that and
// drop its pointer, or it would be left dangling.
TEST_F(CalculatedFieldsTest, FreeingTheLookupDatasetClearsTheReference) {
  auto* other = new TMemoryDataSet(nullptr);
  orders.Close();
  customer->SetLookupDataSet(other);
  delete other;
  EXPECT_EQ(customer->LookupDataSet(), nullptr);
}

TEST(FieldBinding, PersistentFieldMustMatchItsDefinition) {
  TMemoryDataSet ds;
  ds.SetName("tbl");
  ds.FieldDefs().Add("A", ftString, 5);
  auto* wrong = new TIntegerField(&ds);
  wrong->SetFieldName("A");
  wrong->SetDataSet(&ds);
  try {
    ds.Open();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message, "tbl: Type mismatch for field 'A', expecting: Integer actual: String");
  }
  // The same field under a name without a definition now fails on the missing name instead of the
  // type.
  wrong->SetFieldName("B");
  try {
    ds.Open();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message, "tbl: Field 'B' not found");
  }
}

TEST(FieldBinding, FieldValuesAndFieldNames) {
  TMemoryDataSet ds;
  ds.FieldDefs().Add("A", ftInteger);
  ds.FieldDefs().Add("B", ftString, 5);
  ds.Open();
  ds.Append();
  // Several names separated by semicolons take an array, matched by position. Case does not
  // matter, nor does the space after the semicolon below, and a single name gives a plain value
  // instead of an array.
  ds.SetFieldValues("a;b", VarArrayOf({1, "x"}));
  Variant both = ds.FieldValues("A; B");
  EXPECT_EQ(both[0].AsInteger(), 1);
  EXPECT_EQ(both[1].AsString(), "x");
  EXPECT_EQ(ds.FieldValues("b").AsString(), "x");
  TStringList names;
  ds.GetFieldNames(names);
  EXPECT_EQ(names.CommaText(), "A,B");
  std::vector<TField*> list;
  // One unknown name makes the whole list fail, even though A exists.
  EXPECT_THROW(ds.GetFieldList(list, "A;C"), EDatabaseError);
}

TEST(FieldBinding, ClosedDatasetNamesComeFromItsDefinitions) {
  TMemoryDataSet ds;
  ds.FieldDefs().Add("FIRST", ftInteger);
  ds.FieldDefs().Add("SECOND", ftString, 4);
  EXPECT_FALSE(ds.FieldDefs().Updated());
  TStringList names;
  ds.GetFieldNames(names);  // refreshes the definitions through an information-only open
  EXPECT_EQ(names.CommaText(), "FIRST,SECOND");
  EXPECT_TRUE(ds.FieldDefs().Updated());
  EXPECT_FALSE(ds.Active());
  EXPECT_EQ(ds.FieldCount(), 0);
}

}  // namespace
}  // namespace norvik::test
