#include "reports/bank/forms/bank_report_layout.h"

#include <string>

#include "engine/query/dataset/program_table.h"
#include "platform/print/report_builders.h"
#include "reporting/criteria_store.h"

namespace norvik {

namespace {
constexpr int kTextHeight = 17;
}  // namespace

TCTable* ufBankSourceTable(TComponent* Owner, const char* Name, const char* Table, const char* Index) {
  auto* table = new TCTable(Owner);
  table->SetName(Name);
  table->SetDatabaseName(kCompanyDatabase);
  table->SetTableName(Table);
  if (*Index != '\0') table->SetIndexName(Index);
  return table;
}

TQRDBText* AddBankColumn(TComponent* Owner, TQRBand* HeadingBand, int HeadingTop, TQRBand* LineBand,
                         TDataSource* Source, const TBankColumn& Column) {
  const std::string name = Column.Name;
  AddBankLabel(Owner, HeadingBand, "qrpLbl" + name, Column.Heading, Column.Left, HeadingTop, Column.Width,
               Column.Alignment);
  TQRDBText* text = AddDBText(Owner, LineBand, "qrpDBTxt" + name, Source, Column.Field, Column.Left, 1);
  text->SetBounds(Column.Left, 1, Column.Width, kTextHeight);
  text->SetAlignment(Column.Alignment);
  return text;
}

TQRLabel* AddBankLabel(TComponent* Owner, TQRBand* Band, std::string_view Name, std::string_view Caption, int Left,
                       int Top, int Width, TAlignment Alignment) {
  TQRLabel* label = AddLabel(Owner, Band, Name, Caption, Left, Top);
  label->SetBounds(Left, Top, Width, kTextHeight);
  label->SetAlignment(Alignment);
  return label;
}

}  // namespace norvik
