#pragma once

// The graph keys: for each of the 27 graphs its computation, the three chart
// titles before translation and the display form (1..7) that shows it.

#include <array>
#include <string_view>

namespace norvik {

struct TGraphDispatchRow {
  std::string_view Key;
  std::string_view Computation;  // the computation's class name
  std::string_view TopTitle;
  std::string_view BottomTitle;
  std::string_view LeftTitle;
  int Display;
};

inline constexpr int kGraphCount = 27;
const std::array<TGraphDispatchRow, kGraphCount>& GraphDispatchTable();

// The row of a graph key, compared exactly; nullptr for a key no graph has.
// (A key that only contains another graph's key is not that graph.)
const TGraphDispatchRow* ufFindGraph(std::string_view Key);

}  // namespace norvik
