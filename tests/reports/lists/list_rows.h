#pragma once

// Rows written straight into a company table for the list report tests.

#include <cstdlib>
#include <functional>
#include <string>

#include "engine/query/dataset/program_table.h"
#include "platform/print/report_preview.h"
#include "support/company_tables.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {

// Appends one row to a company table; Fill sets its fields.
inline void AppendRow(const char* Table, const std::function<void(TCTable&)>& Fill) {
  TCTable table(nullptr);
  upOpenCompanyTable(table, Table);
  table.Append();
  Fill(table);
  table.Post();
  table.Close();
}

// Empties a company table, so a report over it has nothing to print.
inline void EmptyRows(const char* Table) {
  TCTable table(nullptr);
  upOpenCompanyTable(table, Table);
  while (!table.Eof()) table.Delete();
  table.Close();
}

// A journal line of March 2026; its journal header id is its journal number.
inline void AddJournalLine(const char* JourNo, const char* Type, int Day, const char* Acct, int Debit, int Credit) {
  static int lineId = 0;
  // Zero-padded, so the lines of a journal keep the order they were written in.
  std::string id = std::to_string(++lineId);
  id.insert(0, 6 - id.size(), '0');
  AppendRow("JOURDT.DB", [&](TCTable& t) {
    t.FieldByName("JourHd_Id")->SetAsString(JourNo);
    t.FieldByName("JourDt_Id")->SetAsString(id);
    t.FieldByName("Jour_No")->SetAsString(JourNo);
    t.FieldByName("Jour_Type")->SetAsString(Type);
    t.FieldByName("Jour_Date")->SetAsDateTime(EncodeDate(2026, 3, Day));
    t.FieldByName("ACCT_NO")->SetAsString(Acct);
    t.FieldByName("Debit_Amt")->SetAsCurrency(Currency(Debit));
    t.FieldByName("Credit_Amt")->SetAsCurrency(Currency(Credit));
  });
}

// With NORVIK_PRINT_PNG_DIR set, the preview of Model as the user sees it at
// 1280x800 and at 1024x768, saved as <Name>_<width>.png.
inline void SaveListPreviews(const TPageModel& Model, const std::string& Name) {
  const char* folder = std::getenv("NORVIK_PRINT_PNG_DIR");
  if (folder == nullptr) return;
  for (const int width : {1280, 1024}) {
    TQRPreview preview(nullptr, Model, [] {});
    preview.SetBounds(0, 0, width, width == 1280 ? 800 : 768);
    preview.Show();
    SaveScreenshot(&preview, std::string(folder) + "/" + Name + "_" + std::to_string(width) + ".png");
  }
}

}  // namespace norvik::test
