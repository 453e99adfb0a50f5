#pragma once

// The check detail and analysis reports over the customer and vendor check
// tables (checks only: Tran_Type 'C'). The analysis gives one row per run of
// consecutive checks of one party id in the query's order, named after the
// run's first check: the number of checks, their sum and the average kept
// at four decimals. Under the designed order (by party id) each party gets
// one row; a stored order by another field can split a party into runs.

#include <string>
#include <vector>

#include "reports/common/work_tables.h"

namespace norvik {

class TDataSet;

std::vector<std::string> ufCheckDetailSQL(bool Payable);
std::vector<std::string> ufCheckAnalysisSQL(bool Payable);
// The analysis work table: the party's name, No_Check, Check_Amt and
// Average_Amt; the customer table adds the index byCust_Name.
TWorkTableDef ufCheckAnalysisWorkDef(bool Payable);

// Appends the analysis rows of Checks (from its first row, in its order).
void upFillCheckAnalysis(bool Payable, TDataSet& Checks, TDataSet& Work);

}  // namespace norvik
