/*
 * Appends one row at a time to the layout table of the company database, taking the values from a
 * plain struct that callers fill in member order.
 */
#pragma once

// layoutTb.db rows of the fixture company, as the delivered data gives them.

#include <string>

#include "engine/query/dataset/program_table.h"
#include "reporting/criteria_store.h"

namespace norvik::test {

struct TLayoutRow {
  std::string FormName;
  std::string ComponentType;  // "QRP" or "QRPLbl"
  int Section = 1;
  std::string ComponentName;
  std::string FieldName;
  std::string CaptionNew;
  bool Show = true;
  int Sequence = 0;
};

// The company database must exist before the call. Caption and CaptionNew get the same text, so a
// test of a renamed heading edits CaptionNew afterwards.
inline void AddLayoutRow(const TLayoutRow& Row) {
  TCTable table(nullptr);
  table.SetDatabaseName(kCompanyDatabase);
  table.SetTableName(kLayoutTable);
  table.Open();
  table.Append();
  table.FieldByName("FormName")->SetAsString(Row.FormName);
  table.FieldByName("ComponentType")->SetAsString(Row.ComponentType);
  table.FieldByName("Section")->SetAsInteger(Row.Section);
  // The name is derived from the number, so section 1 is stored as "Section 1".
  table.FieldByName("SectionName")->SetAsString("Section " + std::to_string(Row.Section));
  table.FieldByName("ComponentName")->SetAsString(Row.ComponentName);
  table.FieldByName("FieldName")->SetAsString(Row.FieldName);
  table.FieldByName("Caption")->SetAsString(Row.CaptionNew);
  table.FieldByName("CaptionNew")->SetAsString(Row.CaptionNew);
  table.FieldByName("Show")->SetAsBoolean(Row.Show);
  table.FieldByName("choose")->SetAsString("True");
  table.FieldByName("Sequence")->SetAsInteger(Row.Sequence);
  table.Post();
}

}  // namespace norvik::test
