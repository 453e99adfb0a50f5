#include "documents/document_row.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace norvik {
namespace {

// What a row answers for a field, through every reader it offers.
std::string Answers(const TDocRow& Row, const std::string& Field) {
  return std::string(Row.Has(Field) ? "has " : "lacks ") + Row.Text(Field) + "|" + std::to_string(Row.Get(Field).IsEmpty()) +
         "|" + std::to_string(Row.Date(Field == "DUE_DATE" ? Field : "NO_SUCH_FIELD"));
}

// The same steps on a row by name and on a row over a shared field list must
// leave the two rows answering alike, whatever the step touches: a listed
// field in another case, a field outside the list, an Unassigned value (a
// field the row has, with nothing in it), Null, and an overwrite.
TEST(DocumentRow, ARowOverASharedFieldListAnswersAsARowByName) {
  const auto list = std::make_shared<const TDocFields>(
      std::vector<std::string>{"INVO_NO", "TOTAL", "DUE_DATE", "invo_no", "NOTE"});
  EXPECT_EQ(list->Names().size(), 4u);  // a name repeated in another case keeps its first place
  const std::vector<std::string> fields{"INVO_NO", "invo_no", "TOTAL", "DUE_DATE", "NOTE", "BANK_NO", "Bank_No"};

  TDocRow named, flat(list);
  auto both = [&](auto Step) {
    Step(named);
    Step(flat);
    for (const std::string& field : fields) EXPECT_EQ(Answers(flat, field), Answers(named, field)) << field;
  };
  both([](TDocRow&) {});  // nothing set: every field absent
  both([](TDocRow& Row) { Row.Set("invo_no", std::string("1000007")); });
  both([](TDocRow& Row) { Row.Set("TOTAL", Currency(125)); });
  both([](TDocRow& Row) { Row.Set("BANK_NO", std::string("B1")); });
  both([](TDocRow& Row) { Row.Set("Total", Currency(7)); });
  EXPECT_EQ(flat.Money("total"), named.Money("TOTAL"));
  both([](TDocRow& Row) { Row.Set("DUE_DATE", Variant::Null()); });
  both([](TDocRow& Row) { Row.Set("NOTE", Variant()); });
  both([](TDocRow& Row) { Row.Set("INVO_NO", std::string("1000008")); });

  // The map of every field holds the same names and values.
  ASSERT_EQ(flat.Values().size(), named.Values().size());
  for (const auto& [name, value] : named.Values()) {
    auto it = flat.Values().find(name);
    ASSERT_NE(it, flat.Values().end()) << name;
    EXPECT_TRUE(it->second.IsEmpty() ? value.IsEmpty() : it->second == value) << name;
  }
  // Setting after the map was asked for still reaches the map.
  flat.Set("TOTAL", Currency(9));
  EXPECT_EQ(flat.Values().at("TOTAL").AsCurrency(), Currency(9));
}

// Copies of a row over a shared list are rows of their own.
TEST(DocumentRow, CopiesOfARowOverASharedListAreIndependent) {
  const auto list = std::make_shared<const TDocFields>(std::vector<std::string>{"BALANCE"});
  TDocRow first(list);
  first.SetAt(0, Currency(50));
  TDocRow second = first;
  second.Set("BALANCE", Currency(20));
  EXPECT_EQ(first.Money("BALANCE"), Currency(50));
  EXPECT_EQ(second.Money("balance"), Currency(20));
  (void)first.Values();  // one folds into its map; the other is untouched
  second.Set("BALANCE", Currency(30));
  EXPECT_EQ(first.Money("BALANCE"), Currency(50));
  EXPECT_EQ(second.Money("BALANCE"), Currency(30));
}

}  // namespace
}  // namespace norvik
