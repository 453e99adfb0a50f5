// Counters drawn through a table the caller holds open: the table stays on the
// row of its last draw, and the next draw of that counter locks it there. A
// change another writer made to the row in between must be seen, whichever
// counter the table sat on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/counters.h"
#include "common/text_helpers.h"
#include "company_fixture.h"
#include "platform/data/database_error.h"

namespace norvik::test {
namespace {

class HeldCounterTableTest : public CompanyTest {
 protected:
  TCTable& held = CreateTable("ID.DB", "Common");
  TCTable& other = NewTable("ID.DB", "dbaseID");

  // Writes Value (and SalvageNo with Salvage on, when given) through the
  // second component, as another part of the program would.
  void Change(const std::string& Name, const std::string& Value, const std::string& Released = "") {
    other.Open();
    other.SetIndexName("");
    ASSERT_TRUE(other.FindKey({Variant(Name)})) << Name;
    other.Edit();
    other.FieldByName("Value")->SetAsString(Value);
    other.FieldByName("Salvage")->SetAsBoolean(!Released.empty());
    other.FieldByName("SalvageNo")->SetAsString(Released);
    other.Post();
    other.Close();
  }
  std::string StoredValue(const std::string& Name) {
    other.Open();
    other.SetIndexName("");
    EXPECT_TRUE(other.FindKey({Variant(Name)})) << Name;
    std::string value = other.FieldByName("Value")->AsString();
    other.Close();
    return value;
  }
  void Remove(const std::string& Name) {
    other.Open();
    other.SetIndexName("");
    ASSERT_TRUE(other.FindKey({Variant(Name)})) << Name;
    other.Delete();
    other.Close();
  }
};

TEST_F(HeldCounterTableTest, ADrawSeesWhatWasWrittenToItsRowSinceTheLastDraw) {
  held.Open();
  EXPECT_EQ(ufGetNextNo(held, "CUST_ID"), "10001");
  EXPECT_EQ(ufGetNextNo(held, "CUST_ID"), "10002");

  struct Case {
    const char* Value;
    const char* Released;
    std::vector<std::string> Drawn;
  };
  const Case cases[] = {
      {"500", "", {"500", "501"}},             // the value moved on
      {"700", "41, 42", {"41", "42", "700"}},  // numbers released
      {"900", "", {"900"}},                    // the list emptied again
  };
  for (const Case& c : cases) {
    Change("CUST_ID", c.Value, c.Released);
    std::vector<std::string> drawn;
    for (std::size_t i = 0; i < c.Drawn.size(); ++i) drawn.push_back(ufGetNextNo(held, "CUST_ID"));
    EXPECT_EQ(drawn, c.Drawn) << c.Value;
  }
  EXPECT_TRUE(held.Active());
  EXPECT_EQ(held.State(), dsBrowse);
  held.Close();
  EXPECT_EQ(StoredValue("CUST_ID"), "901");
}

TEST_F(HeldCounterTableTest, DrawsAlternatingBetweenCountersKeepEachCountersSequence) {
  held.Open();
  std::vector<std::string> customers, vendors;
  for (int i = 0; i < 3; ++i) {
    customers.push_back(ufGetNextNo(held, "CUST_ID"));
    vendors.push_back(ufGetNextNos(held, "VEND_ID", 2).back());
  }
  EXPECT_EQ(customers, (std::vector<std::string>{"10001", "10002", "10003"}));
  EXPECT_EQ(vendors, (std::vector<std::string>{"10002", "10004", "10006"}));
  // The row the table sits on goes away: the draw says so instead of writing.
  Remove("VEND_ID");
  EXPECT_THROW(ufGetNextNo(held, "VEND_ID"), EDatabaseError);
  EXPECT_EQ(ufGetNextNo(held, "CUST_ID"), "10004");
  held.Close();
}

}  // namespace
}  // namespace norvik::test
