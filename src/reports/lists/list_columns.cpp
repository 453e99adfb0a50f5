/*
 * Sets up the parts that list reports share: company tables, data sources, and a heading band over
 * a detail band. A report makes the table, then a source on it, then the columns on that source,
 * and later finds single texts by the names built here to hook its print events. No table is
 * opened here.
 */
#include "reports/lists/list_columns.h"

#include <string>

#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "reporting/criteria_store.h"

namespace norvik {

TCTable* NewListTable(TComponent* Owner, const char* Name, const char* TableName) {
  auto* table = new TCTable(Owner);
  table->SetName(Name);
  table->SetDatabaseName(kCompanyDatabase);
  table->SetTableName(TableName);
  return table;
}

TDataSource* NewListSource(TComponent* Owner, const char* Name, TDataSet* DataSet) {
  auto* source = new TDataSource(Owner);
  source->SetName(Name);
  source->SetDataSet(DataSet);
  return source;
}

TQRBand* AddListColumns(TComponent* Owner, TQuickReport* Report, TDataSource* Source,
                        std::initializer_list<TListColumn> Columns, int DetailHeight) {
  TQRBand* heading = AddBand(Owner, Report, "qrpColumnHeader", rbColumnHeader, 22);
  heading->Frame().DrawBottom = true;
  TQRBand* detail = AddBand(Owner, Report, "qrpDetail", rbDetail, DetailHeight);
  for (const TListColumn& column : Columns) {
    const std::string name = column.Name;
    TQRLabel* label = AddLabel(Owner, heading, "qrpLbl" + name, column.Caption, column.Left, 4);
    label->SetWidth(column.Width);
    label->SetAlignment(column.Alignment);
    TQRCustomLabel* text = nullptr;
    // The text is a TQRDBText with a field and a TQRLabel without one, so a cast after
    // FindComponent must match the column table.
    if (column.Field != nullptr) {
      text = AddDBText(Owner, detail, "qrpDBTxt" + name, Source, column.Field, column.Left, 2);
    } else {
      text = AddLabel(Owner, detail, "qrpDBTxt" + name, "", column.Left, 2);
    }
    text->SetWidth(column.Width);
    text->SetAlignment(column.Alignment);
  }
  return detail;
}

void upClearPeriodLabel(TComponent& Form) {
  // The label is looked up now, so it must already exist when this is called; without it nothing
  // happens.
  if (auto* period = dynamic_cast<TQRLabel*>(Form.FindComponent("qrpLblPeriod"))) {
    period->OnPrint = [](TComponent*, std::string& Value) { Value.clear(); };
  }
}

Currency ufListMoney(const TDataSet& DataSet, const char* Field) {
  const TField* field = DataSet.FieldByName(Field);
  // Past the last row there is no current value, so the result is zero there too.
  return DataSet.Eof() || field->IsNull() ? Currency() : field->AsCurrency();
}

}  // namespace norvik
