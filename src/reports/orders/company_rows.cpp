/*
 * Makes one forward pass over a company table, calling back for each record, and reads fields of
 * the current record with nulls turned into plain values. The callback receives the open table
 * itself, so it must copy what it keeps and leave the cursor where it is. An exception thrown by
 * the callback ends the walk and reaches the caller.
 */
#include "reports/orders/company_rows.h"

#include "engine/query/dataset/program_table.h"
#include "platform/data/field.h"
#include "reporting/criteria_store.h"

namespace norvik {

void upForEachCompanyRow(const TCompanyWalk& Walk, const std::function<void(TDataSet&)>& Visit) {
  TCTable table(nullptr);
  table.SetDatabaseName(kCompanyDatabase);
  table.SetTableName(Walk.Table);
  table.SetExclusive(false);
  table.SetReadOnly(true);
  if (!Walk.Index.empty()) table.SetIndexName(Walk.Index);
  if (!Walk.Filter.empty()) {
    table.SetFilterText(Walk.Filter);
    table.SetFiltered(true);
  }
  table.Open();
  for (table.First(); !table.Eof(); table.Next()) Visit(table);
  table.Close();
}

std::string ufRowText(TDataSet& Row, const char* Field) {
  return Row.FieldByName(Field)->AsString();
}

double ufRowFloat(TDataSet& Row, const char* Field) {
  const TField* field = Row.FieldByName(Field);
  return field->IsNull() ? 0 : field->AsFloat();
}

TDateTime ufRowDate(TDataSet& Row, const char* Field) {
  const TField* field = Row.FieldByName(Field);
  return field->IsNull() ? 0 : field->AsDateTime();
}

std::optional<double> ufRowRate(TDataSet& Row, const char* Field) {
  const TField* field = Row.FieldByName(Field);
  // No value, rather than 0, lets the caller tell an unset rate from a stored zero.
  return field->IsNull() ? std::optional<double>() : std::optional<double>(field->AsFloat());
}

std::string ufCombinedFilter(const std::string& Design, const std::string& Criteria) {
  // Without the brackets an "or" inside either part would bind wrongly around the joining "and".
  return Criteria.empty() ? Design : "(" + Design + ") and (" + Criteria + ")";
}

}  // namespace norvik
