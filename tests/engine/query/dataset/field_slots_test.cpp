// Fields looked up once and taken by position: they follow the dataset
// through a close and an open, and through a table made anew with other
// fields in other places.

#include "engine/query/dataset/field_slots.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/query/dataset/dataset_fixture.h"
#include "platform/core/conversions.h"

namespace norvik::test {
namespace {

class FieldSlotsTest : public DataSetTest {
 protected:
  // A table SLOTS with the fields Names (strings), holding one row whose
  // values are the fields' names in lower case.
  TTesselTable& MakeTable(const std::vector<std::string>& Names) {
    TTesselTable& create = NewTable("SLOTS");
    for (const std::string& name : Names) create.FieldDefs().Add(name, ftString, 10);
    create.CreateTable();
    TTesselTable& table = NewTable("SLOTS");
    table.Open();
    table.Append();
    for (const std::string& name : Names) table.FieldByName(name)->SetAsString(LowerCase(name));
    table.Post();
    table.First();
    return table;
  }

  static constexpr std::array<std::string_view, 2> kNames = {"CITY", "NAME"};
};

TEST_F(FieldSlotsTest, FollowTheDatasetThroughReopensAndNewFieldLists) {
  TTesselTable& table = MakeTable({"ID", "NAME", "CITY"});
  TFieldSlots<2> slots(kNames);
  auto read = [&](TTesselTable& Set) {
    const auto& f = slots.Of(Set);
    // Each slot is a field of the dataset as it is now, under its name.
    for (std::size_t i = 0; i < kNames.size(); ++i) EXPECT_EQ(f[i], Set.FieldByName(kNames[i]));
    return f[0]->AsString() + "/" + f[1]->AsString();
  };
  EXPECT_EQ(read(table), "city/name");
  EXPECT_EQ(read(table), "city/name");

  // Closed and opened: the fields are new objects.
  table.Close();
  table.Open();
  EXPECT_EQ(read(table), "city/name");

  // The table made anew with its fields in other places and one more; a
  // field of the old list may come back at an old field's address.
  table.Close();
  table.DeleteTable();
  TTesselTable& other = MakeTable({"CITY", "EXTRA", "ZIP", "NAME"});
  EXPECT_EQ(read(other), "city/name");
  other.Close();
  other.DeleteTable();
  TTesselTable& again = MakeTable({"NAME", "CITY"});
  EXPECT_EQ(read(again), "city/name");

  // A field that is gone is refused as FieldByName refuses it.
  again.Close();
  again.DeleteTable();
  TTesselTable& without = MakeTable({"NAME", "ZIP"});
  EXPECT_THROW(slots.Of(without), EDatabaseError);
}

}  // namespace
}  // namespace norvik::test
