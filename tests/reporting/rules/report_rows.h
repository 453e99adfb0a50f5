#pragma once

// Rows of the criteria tables written straight into the fixture company, the
// way the delivered data and the selection form leave them.

#include <string>
#include <string_view>
#include <utility>

#include "engine/query/dataset/program_table.h"
#include "reporting/criteria_store.h"

namespace norvik::test {

// One report.db / rpt_gph.db row; FormName is the report key.
struct TReportRow {
  std::string FormName;
  std::string CriteriaType = "Criteria";
  std::string TableType = "SQL";
  std::string FieldName;
  std::string FieldType = "STRING";
  std::string Operator;
  std::string ParaMemo;
  std::string FieldDes;
  std::string FieldDesName;
  std::string Name;
  bool DateRange = false;
};

inline void WriteReportRow(TCTable& Table, const TReportRow& Row) {
  Table.Append();
  Table.FieldByName("RscFormName")->SetAsString(Row.FormName);
  Table.FieldByName("RscName")->SetAsString(Row.Name);
  Table.FieldByName("RscTableType")->SetAsString(Row.TableType);
  Table.FieldByName("RscCriteriaType")->SetAsString(Row.CriteriaType);
  Table.FieldByName("RscFieldName")->SetAsString(Row.FieldName);
  Table.FieldByName("RscFieldDesName")->SetAsString(Row.FieldDesName);
  Table.FieldByName("RscDateRange")->SetAsBoolean(Row.DateRange);
  Table.FieldByName("RscFieldType")->SetAsString(Row.FieldType);
  Table.FieldByName("RscParaMemo")->SetAsString(Row.ParaMemo);
  Table.FieldByName("RscFieldDes")->SetAsString(Row.FieldDes);
  Table.FieldByName("RscOperator")->SetAsString(Row.Operator);
  Table.Post();
}

// Appends the row to the shared table of the company.
inline void AddReportRow(const TReportRow& Row, std::string_view TableName = kReportTable) {
  TCTable table(nullptr);
  table.SetDatabaseName(kCompanyDatabase);
  table.SetTableName(TableName);
  table.Open();
  WriteReportRow(table, Row);
}

// A row of the key's criteria: its kind, table type, field, field type and
// caption.
inline TReportRow CriterionRow(std::string FormName, std::string CriteriaType, std::string TableType,
                               std::string FieldName, std::string FieldType, std::string FieldDesName) {
  TReportRow row;
  row.FormName = std::move(FormName);
  row.CriteriaType = std::move(CriteriaType);
  row.TableType = std::move(TableType);
  row.FieldName = std::move(FieldName);
  row.FieldType = std::move(FieldType);
  row.FieldDesName = std::move(FieldDesName);
  return row;
}

// Appends an entry to a catalog table (Category, ReportName, ProgramName,
// Desc) of the company.
inline void AddCatalogEntry(std::string_view TableName, const std::string& Category, const std::string& Name,
                            const std::string& Key, const std::string& Desc) {
  TCTable table(nullptr);
  table.SetDatabaseName(kCompanyDatabase);
  table.SetTableName(TableName);
  table.Open();
  table.Append();
  table.FieldByName("Category")->SetAsString(Category);
  table.FieldByName("ReportName")->SetAsString(Name);
  table.FieldByName("ProgramName")->SetAsString(Key);
  table.FieldByName("Desc")->SetAsString(Desc);
  table.Post();
}

// A parameter row (caption, "NONE", value name) holding Value.
inline TReportRow ValueRow(std::string FormName, std::string ValueName, std::string Value) {
  TReportRow row;
  row.FormName = std::move(FormName);
  row.TableType = "NONE";
  row.FieldName = "NONE";
  row.FieldType = std::move(ValueName);
  row.ParaMemo = std::move(Value);
  return row;
}

// Sets the key's parameter row (caption, "NONE", value name) to Value: the
// delivered row when the company has one, else a new row.
inline void SetReportValue(const std::string& FormName, const std::string& ValueName, const std::string& Value,
                           std::string_view TableName = kReportTable) {
  TCTable table(nullptr);
  table.SetDatabaseName(kCompanyDatabase);
  table.SetTableName(TableName);
  table.SetIndexName("byFormField");
  table.Open();
  if (!table.FindKey({Variant(FormName), Variant(std::string("NONE")), Variant(ValueName)})) {
    WriteReportRow(table, ValueRow(FormName, ValueName, Value));
    return;
  }
  table.Edit();
  table.FieldByName("RscParaMemo")->SetAsString(Value);
  table.Post();
}

// The RscParaMemo of the first row of (Table, key, value name) in the shared table.
inline std::string SharedValue(std::string_view FormName, std::string_view ValueName,
                               std::string_view TableName = kReportTable) {
  TCTable table(nullptr);
  table.SetDatabaseName(kCompanyDatabase);
  table.SetTableName(TableName);
  table.SetIndexName("byFormField");
  table.Open();
  if (!table.FindKey({Variant(std::string(FormName)), Variant(std::string("NONE")),
                      Variant(std::string(ValueName))})) {
    return "<no row>";
  }
  return table.FieldByName("RscParaMemo")->AsString();
}

}  // namespace norvik::test
