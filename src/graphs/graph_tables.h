#pragma once

// The graph tables a computation fills and a display reads. Every run makes
// its own: a work table with a generated name (never a fixed name in the
// shared company folder), so two workstations previewing the same graph do
// not meet, and a run that fails part-way leaves nothing that blocks the next
// one. TGraphTables owns the tables of one run and deletes them when it goes,
// on every path out of the Preview.

#include <string>
#include <vector>

namespace norvik {

class TCTable;

// The formats: the display number names the table it reads (display 2 reads
// two tables of format 1; display 7's legends are 20 bytes).
struct TGraphTableFormat {
  int ValueCount;   // GraphValue, GraphValue2, GraphValue3
  int LegendSize;   // bytes of Legend
};
TGraphTableFormat ufGraphTableFormat(int Display);
// How many tables a display reads: 2 for display 2, else 1.
int ufGraphTableCount(int Display);

// The order of the "byValue" index a computation asks for.
enum class TGraphOrder {
  ValueDescending,      // GraphValue, descending (most graphs)
  ValueLegendAscending, // GraphValue;Legend, ascending (bottom sales)
  AppendOrder,          // IND;GraphValue, ascending (yearly receiving)
};

class TGraphTables {
 public:
  // Makes and creates the tables of the display; raises when no name can be
  // made; engine errors pass on (nothing is left behind).
  TGraphTables(int Display, TGraphOrder Order);
  ~TGraphTables();
  TGraphTables(const TGraphTables&) = delete;
  TGraphTables& operator=(const TGraphTables&) = delete;

  int Display() const { return display_; }
  // The work-table names, first the display's main table.
  const std::vector<std::string>& Names() const { return names_; }
  const std::string& Name(std::size_t Index = 0) const { return names_.at(Index); }
  // A closed table object on one of the tables ("byValue" or the primary
  // index by IndexName); the caller opens it.
  void Bind(TCTable& Table, std::size_t Index = 0, const std::string& IndexName = "") const;
  // The rows of one table.
  int RecordCount(std::size_t Index = 0) const;
  // True when the display has nothing to show: its one table is empty, or
  // for display 2 both tables are.
  bool Empty() const;
  // Deletes the tables now (also done on destruction); safe to repeat.
  void Drop() noexcept;

 private:
  int display_;
  std::vector<std::string> names_;
};

// Appends one row: legend (cut to the table's legend size) and the values.
void upAppendGraphRow(TCTable& Table, const std::string& Legend, const std::vector<double>& Values);

}  // namespace norvik
