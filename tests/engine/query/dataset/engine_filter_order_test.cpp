// The engine's callback filter, placed after the expression filters, against
// a change of those filters (seen through the dataset layer's cursor).

#include <vector>

#include "engine/query/dataset/dataset_fixture.h"

namespace norvik::test {
namespace {

class EngineFilterOrderTest : public DataSetTest {};

// A callback filter placed after the expression filters starts from the
// records they keep: when they change, it starts again from their new result.
TEST_F(EngineFilterOrderTest, CallbackFilterFollowsAReplacedExpressionFilter) {
  OpenCustomers({{"Dahl", "Oslo"}, {"Berg", "Bergen"}});
  TEngineCursor cursor(directory);
  cursor.SetTableName("CUST");
  cursor.Open();
  TFilter* bergen = cursor.AddExpressionFilter("CITY = 'Bergen'", false, false);
  cursor.ActivateFilter(bergen);
  TFilter* everything =
      cursor.AddCallbackFilter([](void*, const std::uint8_t*, std::int32_t) { return true; }, nullptr);
  cursor.ActivateFilter(everything);
  cursor.DropFilter(bergen);
  TFilter* oslo = cursor.AddExpressionFilter("CITY = 'Oslo'", false, false);
  cursor.ActivateFilter(oslo);
  std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor.GetRecordSize()));
  cursor.MoveToBOF();
  int count = 0;
  while (cursor.GetNextRecord(record.data()) == 0) ++count;
  EXPECT_EQ(count, 1);
  cursor.Close(false);
}

}  // namespace
}  // namespace norvik::test
