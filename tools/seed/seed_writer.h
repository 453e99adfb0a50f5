#pragma once

// Writes the delivered data's text sources as engine tables into a data root:
//   SysData/          the system tables and the dictionary (TABLES.DB,
//                     FIELDS.DB, INDEXES.DB filled from data/dictionary)
//   DefData/<folder>/ the default data of new companies, tables of the
//                     dictionary built by the dictionary's own rows; a
//                     folder with sample charts (GLCHARTS.DB) and no chart
//                     of its own gets GLCHART.DB, the minimal chart: the
//                     samples marked Default "Y"
//   <CompanyId>/      every company of COMPANY.DB: its tables created from the
//                     dictionary, the default data of Common and of its
//                     language copied in, files beginning "ID." to its ID folder;
//                     a blank "GLCutOffDate" set to the first day of the fiscal
//                     year that holds the day of seeding, so the company posts
// Every table is written by the table builder, so a definition in the data
// reaches the disk the same way a new company's tables are made.

#include <string>
#include <vector>

#include "seed/table_source.h"
#include "shell/table_builder.h"

namespace norvik {
class TDataDirectory;
class TTesselTable;
}  // namespace norvik

namespace norvik::seed {

enum class TSeedOutcome { Seeded, AlreadySeeded };

// Seeds Root (created when missing) unless it already holds SysData, in which
// case nothing is touched. The tables are written below Root's temp folder
// first and moved into place folder by folder, SysData last, so an
// interrupted run leaves a root that the next run completes; a folder already
// in the root is kept.
TSeedOutcome SeedDataRoot(const TDataSources& Sources, const std::string& Root);

// The table as a source defines it, in the dictionary's terms.
TDictionaryTable DictionaryTableOf(const TTableSource& Source);

// The rows FIELDS.DB and INDEXES.DB hold for the dictionary's tables, and
// the names TABLES.DB lists.
struct TDictionaryRows {
  std::vector<std::string> Tables;
  std::vector<std::vector<std::string>> Fields;   // TableName, Seq, FieldName, Type, TypeDesc, Size
  std::vector<std::vector<std::string>> Indexes;  // TableName, Seq, IndexName, IndexFields, IndexOptions
};
TDictionaryRows DictionaryRowsOf(const std::vector<TTableSource>& Dictionary);

// Appends the rows to the open table, each value converted from its source
// text for the field's type; a field a row does not name stays empty.
void AppendRows(TTesselTable& Table, const std::vector<TRowSource>& Rows);

// The four-letter folder of a language list index below DefData ("Engl" for
// 2); empty outside the list.
std::string LanguageFolder(int LanguageIndex);

}  // namespace norvik::seed
