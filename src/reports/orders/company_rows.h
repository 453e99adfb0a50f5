#pragma once

// Walking a company table for the order and lending reports: opened shared
// and read-only (a report never keeps entry forms of other workstations off
// the table), in an index when one is named, under a filter when one is
// given, from its first row.

#include <functional>
#include <optional>
#include <string>

#include "platform/core/date_time.h"

namespace norvik {

class TDataSet;

struct TCompanyWalk {
  std::string Table;  // "SODT.DB"
  std::string Index;  // empty: the table's own order
  std::string Filter;
};
void upForEachCompanyRow(const TCompanyWalk& Walk, const std::function<void(TDataSet&)>& Visit);

// A field as text; a float or a date that is null reads 0; a rate that is
// null has no value.
std::string ufRowText(TDataSet& Row, const char* Field);
double ufRowFloat(TDataSet& Row, const char* Field);
TDateTime ufRowDate(TDataSet& Row, const char* Field);
std::optional<double> ufRowRate(TDataSet& Row, const char* Field);

// The designed filter, combined with the criteria when there are any:
// "(" design ") and (" criteria ")".
std::string ufCombinedFilter(const std::string& Design, const std::string& Criteria);

}  // namespace norvik
