/*
 * Looks up single criteria rows by caption, table type and value name, and converts their stored
 * text to dates, numbers and flags. ReadValue gets the right table from CriteriaTable and lets
 * FindValue search it; the public readers then decide what a missing row or an empty text means
 * and convert the rest. The period reader keeps one table open over several searches, and the
 * order reader searches another index under the shortened key. The Report and Graph variants only
 * choose the table.
 */
#include "reporting/criteria_readers.h"

#include <memory>

#include "common/date_text.h"
#include "common/notices.h"
#include "common/program_settings.h"
#include "common/text_helpers.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/core/exceptions.h"
#include "reporting/criteria_store.h"

namespace norvik {

namespace {

constexpr int kDefaultRanking = 20;
constexpr int kDefaultMonth = 12;

// The stored text of the row (caption, TableType, ValueName) on byFormField.
struct TStoredValue {
  // Kept apart from Text because a missing row and a row with an empty text can lead to different
  // results, as in ufGetRanking.
  bool Found = false;
  std::string Text;
};

TStoredValue FindValue(TCTable& Table, std::string_view Caption, std::string_view TableType,
                       std::string_view ValueName) {
  // ReadValue hands over a closed table, while ufGetDatePeriod passes one it has already opened
  // and searches it up to three times.
  if (!Table.Active()) Table.Open();
  if (!Table.FindKey({Variant(std::string(Caption)), Variant(std::string(TableType)),
                      Variant(std::string(ValueName))})) {
    return {};
  }
  return {true, Table.FieldByName("RscParaMemo")->AsString()};
}

TStoredValue ReadValue(std::string_view Caption, std::string_view Table,
                       std::string_view ValueName) {
  auto table = CriteriaTable(Table, Caption, "byFormField");
  return FindValue(*table, Caption, "NONE", ValueName);
}

// A date text in the company date format as a date; raises EConvertError.
TDateTime StoredDate(std::string_view Text) {
  // The stored text is in the company format, so it has to be rewritten to the system format
  // before StrToDate can read it with FormatSettings.
  const TProgramSettings& settings = ProgramSettings();
  return StrToDate(ufFormatToSysDate(Text, settings.gDateFormat), settings.FormatSettings);
}

std::string FirstItem(std::string_view Text) {
  std::string rest(Text);
  return ufGetToken(rest, ',');
}

}  // namespace

// ---- Single values ----

TDateTime ufGetAsOfDate(std::string_view Caption, std::string_view Table) {
  const TStoredValue value = ReadValue(Caption, Table, "ASOFDATE");
  if (!value.Found || value.Text.empty()) return Date();
  return StoredDate(value.Text);
}
TDateTime ufGetReportAsOfDate(std::string_view Caption) {
  return ufGetAsOfDate(Caption, kReportTable);
}
TDateTime ufGetGraphAsOfDate(std::string_view Caption) {
  return ufGetAsOfDate(Caption, kGraphTable);
}

int ufGetRanking(std::string_view Caption, std::string_view Table) {
  TStoredValue value = ReadValue(Caption, Table, "RANKING");
  // LEVEL is tried only when the RANKING row is missing. A RANKING row with an empty text still
  // wins and gives 0, not the default.
  if (!value.Found) value = ReadValue(Caption, Table, "LEVEL");
  if (!value.Found) return kDefaultRanking;
  if (value.Text.empty()) return 0;
  return StrToInt(FirstItem(value.Text));
}
int ufGetReportRanking(std::string_view Caption) {
  return ufGetRanking(Caption, kReportTable);
}
int ufGetGraphRanking(std::string_view Caption) {
  return ufGetRanking(Caption, kGraphTable);
}

int ufGetReportMonth(std::string_view Caption) {
  const TStoredValue value = ReadValue(Caption, kReportTable, "MONTH");
  if (!value.Found) return kDefaultMonth;
  // The whole text is converted, with no cut at a comma as in ufGetRanking, so "3,4" raises an
  // error and does not read as 3.
  return StrToInt(value.Text);
}

int ufGetYear(std::string_view Caption, std::string_view Table) {
  const TStoredValue value = ReadValue(Caption, Table, "YEAR");
  if (!value.Found || value.Text.empty()) return YearOf(Date());
  int year = StrToInt(value.Text);
  // The offsets apply to a stored year only; today's year has already been returned above. A
  // stored 6 under dfJapan and a stored 83 under dfTaiwan both give 1994.
  switch (ProgramSettings().gDateFormat) {
    case dfJapan:
      year += 1988;
      break;
    case dfTaiwan:
      year += 1911;
      break;
    default:
      break;
  }
  return year;
}
int ufGetReportYear(std::string_view Caption) {
  return ufGetYear(Caption, kReportTable);
}
int ufGetGraphYear(std::string_view Caption) {
  return ufGetYear(Caption, kGraphTable);
}

int ufGetReportDepartment(std::string_view Caption) {
  const TStoredValue value = ReadValue(Caption, kReportTable, "DEPT");
  if (!value.Found || value.Text.empty()) return 0;
  return StrToInt(value.Text);
}

bool ufIncludeZeroBalance(std::string_view Caption) {
  // A missing row leaves Text empty, which differs from "N", so the answer without a row is true.
  return ReadValue(Caption, kReportTable, "BALANCE").Text != "N";
}

bool ufConvertCurrency(std::string_view Caption) {
  return ReadValue(Caption, kReportTable, "CURRENCY").Text != "N";
}

void upGetCriteriaValue(std::string_view Caption, std::string_view ValueName, std::string& Value) {
  const TStoredValue value = ReadValue(Caption, kReportTable, ValueName);
  Value = value.Text.empty() ? std::string("0") : FirstItem(value.Text);
}

// ---- Period ----

void ufGetDatePeriod(std::string_view Caption, std::string_view Table, TDateTime& FromDate,
                     TDateTime& ToDate) {
  auto table = CriteriaTable(Table, Caption, "byFormField");
  try {
    table->Open();
  } catch (const Exception&) {
    ShowNotice(TNoticeKind::Warning,
               "Can not open table or index doesn't exist in UsysRpt:ufGetDatePeriod");
    throw;
  }
  TStoredValue value;
  // The first type that has a row ends the search, even if its text is empty; the later types are
  // then not tried.
  for (std::string_view type : {"NONE", "SQL", "TABLE"}) {
    value = FindValue(*table, Caption, type, "Date");
    if (value.Found) break;
  }
  // The caller's dates stay untouched here, so they should hold usable values before the call.
  if (!value.Found || value.Text.empty()) return;
  std::string rest = value.Text;
  const std::string from = ufGetToken(rest, ',');
  const std::string to = ufGetToken(rest, ',');
  try {
    FromDate = StoredDate(from);
    ToDate = StoredDate(to);
  } catch (const EConvertError&) {
    ShowNotice(TNoticeKind::Warning, "Invalid date conversion in UsysRpt:ufGetDatePeriod");
    throw;
  }
}
void upGetReportPeriod(std::string_view Caption, TDateTime& FromDate, TDateTime& ToDate) {
  ufGetDatePeriod(Caption, kReportTable, FromDate, ToDate);
}
void upGetGraphPeriod(std::string_view Caption, TDateTime& FromDate, TDateTime& ToDate) {
  ufGetDatePeriod(Caption, kGraphTable, FromDate, ToDate);
}

// ---- Order ----

bool TReportOrderRow::IsSQL() const {
  return Found && UpperCase(TableType) == "SQL";
}

std::string TReportOrderRow::GroupField() const {
  // The upper-case copy serves the test only; the rest of the name keeps its stored case, so
  // byCust_Id gives Cust_Id.
  if (UpperCase(FieldName).starts_with("BY")) return FieldName.substr(2);
  return FieldName;
}

TReportOrderRow ufReadOrderRow(std::string_view Caption, std::string_view Table) {
  const std::string key = ufReportKey(Caption);
  auto table = CriteriaTable(Table, key, "byNameType");
  table->Open();
  TReportOrderRow row;
  if (!table->FindKey({Variant(key), Variant(std::string("Order"))})) return row;
  // The fields are copied into plain strings, so the result stays usable after the table is
  // destroyed on return.
  row.Found = true;
  row.TableType = table->FieldByName("RscTableType")->AsString();
  row.FieldName = table->FieldByName("RscFieldName")->AsString();
  row.RscName = table->FieldByName("RscName")->AsString();
  return row;
}

}  // namespace norvik
