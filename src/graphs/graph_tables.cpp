/*
 * Creates, opens and deletes the work tables of one graph run. The constructor takes the table
 * count and layout from the display number and the "byValue" index from the order. Computations
 * then bind to a table by position and append rows through upAppendGraphRow, and readers bind with
 * the index they want. names_ lists the tables this object has created; Drop works from it alone,
 * and after Drop no table can be bound.
 */
#include "graphs/graph_tables.h"

#include <stdexcept>

#include "common/table_utils.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/field.h"
#include "reporting/criteria_store.h"

namespace norvik {

namespace {

constexpr const char* kValueFields[] = {"GraphValue", "GraphValue2", "GraphValue3"};

void CreateGraphTable(const std::string& Name, const TGraphTableFormat& Format, TGraphOrder Order) {
  TCTable table(nullptr);
  table.SetDatabaseName(kCompanyDatabase);
  table.SetTableName(Name);
  table.FieldDefs().Add("IND", ftAutoInc, 0, true);
  table.FieldDefs().Add("Legend", ftString, Format.LegendSize, false);
  for (int i = 0; i < Format.ValueCount; ++i) table.FieldDefs().Add(kValueFields[i], ftFloat, 0, false);
  table.IndexDefs().Add("PrimaryIndex", "IND", {ixPrimary, ixUnique});
  switch (Order) {
    case TGraphOrder::ValueDescending:
      table.IndexDefs().Add("byValue", "GraphValue", {ixDescending});
      break;
    case TGraphOrder::ValueLegendAscending:
      // Legend settles equal values: 5 for A100 comes before 5 for B200.
      table.IndexDefs().Add("byValue", "GraphValue;Legend", {});
      break;
    case TGraphOrder::AppendOrder:
      // IND is unique, so the rows come in the order they were appended and GraphValue never
      // decides.
      table.IndexDefs().Add("byValue", "IND;GraphValue", {});
      break;
  }
  table.CreateTable();
}

}  // namespace

TGraphTableFormat ufGraphTableFormat(int Display) {
  switch (Display) {
    case 3:
    case 5: return {2, 16};
    case 4:
    case 6: return {3, 16};
    case 7: return {1, 20};
    default: return {1, 16};
  }
}

int ufGraphTableCount(int Display) { return Display == 2 ? 2 : 1; }

TGraphTables::TGraphTables(int Display, TGraphOrder Order) : display_(Display) {
  // A throwing constructor gets no destructor call, so a first table already made for display 2
  // has to be dropped here when the second fails.
  try {
    for (int i = 0; i < ufGraphTableCount(Display); ++i) {
      const std::string name = ufGetTempTableName();
      if (name.empty()) throw std::runtime_error("No name for a graph table could be made.");
      CreateGraphTable(name, ufGraphTableFormat(Display), Order);
      // Noted only after creation, so Drop does not try to delete a table that was not made.
      names_.push_back(name);
    }
  } catch (...) {
    Drop();
    throw;
  }
}

TGraphTables::~TGraphTables() { Drop(); }

void TGraphTables::Bind(TCTable& Table, std::size_t Index, const std::string& IndexName) const {
  Table.Close();
  Table.SetDatabaseName(kCompanyDatabase);
  Table.SetTableName(Name(Index));
  Table.SetIndexName(IndexName);
}

int TGraphTables::RecordCount(std::size_t Index) const {
  TCTable table(nullptr);
  Bind(table, Index);
  table.Open();
  return table.RecordCount();
}

bool TGraphTables::Empty() const {
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (RecordCount(i) > 0) return false;
  }
  return true;
}

void TGraphTables::Drop() noexcept {
  for (const std::string& name : names_) {
    try {
      TCTable table(nullptr);
      table.SetDatabaseName(kCompanyDatabase);
      table.SetTableName(name);
      table.DeleteTable();
    } catch (...) {
      // A table still held open elsewhere in this run is left for the
      // work-table clean-up; it has a name no other run uses.
    }
  }
  names_.clear();
}

void upAppendGraphRow(TCTable& Table, const std::string& Legend, const std::vector<double>& Values) {
  Table.Append();
  TField* legend = Table.FieldByName("Legend");
  const std::size_t size = static_cast<std::size_t>(legend->Size());
  legend->SetAsString(size > 0 && Legend.size() > size ? Legend.substr(0, size) : Legend);
  // Values must not outnumber the table's value fields; a fourth value and beyond are ignored.
  for (std::size_t i = 0; i < Values.size() && i < 3; ++i) Table.FieldByName(kValueFields[i])->SetAsFloat(Values[i]);
  Table.Post();
}

}  // namespace norvik
