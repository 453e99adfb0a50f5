#pragma once

// The criteria readers: one stored row of a report (report.db) or graph
// (rpt_gph.db) turned into a typed value with a fixed default. A form's rows
// are found by its caption; only the order reader cuts an instance suffix
// (ufReportKey). Each reader reads the private copy of the key when one is
// registered (criteria_store.h), the shared rows otherwise.
//
// Dates are stored in the company date format (gDateFormat) and read through
// the system short date format; "today" is the program clock's.

#include <string>
#include <string_view>

#include "platform/core/date_time.h"

namespace norvik {

// ---- Single values (rows caption, "NONE", value name on byFormField) --------------

// ASOFDATE; today without a row or with an empty text. A text that is not a
// date raises EConvertError.
TDateTime ufGetAsOfDate(std::string_view Caption, std::string_view Table);
TDateTime ufGetReportAsOfDate(std::string_view Caption);
TDateTime ufGetGraphAsOfDate(std::string_view Caption);

// RANKING, else LEVEL: the text before the first comma; 0 for an empty text,
// 20 when neither row exists.
int ufGetRanking(std::string_view Caption, std::string_view Table);
int ufGetReportRanking(std::string_view Caption);
int ufGetGraphRanking(std::string_view Caption);

// MONTH, the whole text; 12 without a row; an empty text raises EConvertError.
int ufGetReportMonth(std::string_view Caption);

// YEAR: the stored year, an era year under dfJapan (+1988) and dfTaiwan
// (+1911); this year without a row or with an empty text.
int ufGetYear(std::string_view Caption, std::string_view Table);
int ufGetReportYear(std::string_view Caption);
int ufGetGraphYear(std::string_view Caption);

// DEPT; 0 without a row or with an empty text.
int ufGetReportDepartment(std::string_view Caption);

// BALANCE and CURRENCY: false only for the text "N" exactly.
bool ufIncludeZeroBalance(std::string_view Caption);
bool ufConvertCurrency(std::string_view Caption);

// Any value name: the text before the first comma; "0" without a row or with
// an empty text.
void upGetCriteriaValue(std::string_view Caption, std::string_view ValueName, std::string& Value);

// ---- Period ------------------------------------------------------------------------

// The first of the rows (caption, "NONE" | "SQL" | "TABLE", "Date") that
// exists: a text "from,to" sets both dates; no row or an empty text leaves
// them. A missing table or index shows "Can not open table or index doesn't
// exist in UsysRpt:ufGetDatePeriod"; a date that does not convert shows
// "Invalid date conversion in UsysRpt:ufGetDatePeriod"; both pass the error on.
void ufGetDatePeriod(std::string_view Caption, std::string_view Table, TDateTime& FromDate,
                     TDateTime& ToDate);
void upGetReportPeriod(std::string_view Caption, TDateTime& FromDate, TDateTime& ToDate);
void upGetGraphPeriod(std::string_view Caption, TDateTime& FromDate, TDateTime& ToDate);

// ---- Order ---------------------------------------------------------------------------

// The Order row of the key (caption less its instance suffix) on byNameType.
struct TReportOrderRow {
  bool Found = false;
  std::string TableType;  // "SQL", "TABLE"
  std::string FieldName;  // the sort field, or the index name
  std::string RscName;    // the table component a TABLE order applies to
  // An SQL order: the sort field goes into the query's ORDER BY.
  bool IsSQL() const;
  // A TABLE order: the group field its index name stands for (the name less
  // a leading "by", any case).
  std::string GroupField() const;
};
TReportOrderRow ufReadOrderRow(std::string_view Caption, std::string_view Table);

}  // namespace norvik
