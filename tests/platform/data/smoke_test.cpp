/*
 * Opens a small in-memory table, appends three rows and steps from the first to the second.
 */
#include <gtest/gtest.h>

#include "people_table.h"

namespace norvik::test {
TEST(Smoke, OpensAndAppends) {
  TMemoryDataSet ds;
  DefinePeople(ds);
  ds.Open();
  FillPeople(ds, 3);
  ds.First();
  EXPECT_EQ(CurrentId(ds), 1);
  ds.Next();
  EXPECT_EQ(CurrentId(ds), 2);
  EXPECT_EQ(ds.RecordCount(), 3);
}
}  // namespace norvik::test
