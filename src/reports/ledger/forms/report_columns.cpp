/*
 * Creates the tables, data sources and column cells of the ledger report forms. The column helpers
 * build a control with the matching report builder, then pass it through one template that sets
 * its bounds and justification, so a heading, a data text and a sum given the same column line up.
 * Tables and sources are only configured here; opening them is left to the caller.
 */
#include "reports/ledger/forms/report_columns.h"

#include "engine/query/dataset/program_table.h"
#include "platform/data/data_link.h"
#include "platform/print/bands.h"
#include "platform/print/report_builders.h"
#include "reporting/criteria_store.h"

namespace norvik {

namespace {

constexpr int kTextHeight = 17;

// Hands back the control's own type, so no cast is needed. The builders take a left edge but no
// width, which is set here.
template <typename TControl>
TControl* Place(TControl* Control, TReportColumn Column, int Top) {
  Control->SetBounds(Column.Left, Top, Column.Width, kTextHeight);
  Control->SetAlignment(Column.Alignment);
  return Control;
}

}  // namespace

TCTable* ufLedgerTable(TComponent* Owner, const char* Name, const char* TableName, const char* Index) {
  auto* table = new TCTable(Owner);
  table->SetName(Name);
  table->SetDatabaseName(kCompanyDatabase);
  table->SetTableName(TableName);
  // Index may be empty but not null, since its first character is read.
  if (*Index != '\0') table->SetIndexName(Index);
  return table;
}

TDataSource* ufLedgerSource(TComponent* Owner, const char* Name, TDataSet* DataSet) {
  auto* source = new TDataSource(Owner);
  source->SetName(Name);
  source->SetDataSet(DataSet);
  return source;
}

// Takes the first exact name match; a match of another control type also gives nullptr.
TQRCustomLabel* ufBandLabel(TQRBand* Band, const std::string& Name) {
  for (int i = 0; i < Band->ControlCount(); ++i) {
    if (Band->Controls(i)->Name() == Name) return dynamic_cast<TQRCustomLabel*>(Band->Controls(i));
  }
  return nullptr;
}

TQRLabel* AddColumnLabel(TComponent* Owner, TQRBand* Band, std::string_view Name, std::string_view Caption,
                         TReportColumn Column, int Top) {
  return Place(AddLabel(Owner, Band, Name, Caption, Column.Left, Top), Column, Top);
}

TQRDBText* AddColumnText(TComponent* Owner, TQRBand* Band, std::string_view Name, TDataSource* Source,
                         std::string_view Field, TReportColumn Column, int Top) {
  return Place(AddDBText(Owner, Band, Name, Source, Field, Column.Left, Top), Column, Top);
}

TQRDBCalc* AddColumnSum(TComponent* Owner, TQRBand* Band, std::string_view Name, TDataSource* Source,
                        std::string_view Field, TQRBand* ResetBand, TReportColumn Column, int Top) {
  return Place(AddDBCalc(Owner, Band, Name, Source, Field, ResetBand, Column.Left, Top), Column, Top);
}

}  // namespace norvik
