/*
 * Creates the tables, labels and print handlers from which the bank report forms are assembled.
 * Source tables read the company database, while a work table gets its own data source and may
 * follow a master table's bank. TUnlinkedFill suspends that link for as long as it is in scope, so
 * a form can add rows for several banks and then print them bank by bank. The text helpers install
 * handlers that read their data at print time, so they can be set up before there are records.
 */
#include "reports/bank/forms/bank_report_layout.h"

#include <string>

#include "common/date_text.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/print/report_builders.h"
#include "reporting/criteria_store.h"
#include "reports/bank/bank_tables.h"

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

// Unlike a source table, no database name is set here. With a null Master the table stays unlinked
// and shows its rows for all banks at once.
TBankWorkTable ufBankWorkTable(TComponent* Owner, const char* Name, const char* SourceName, const char* TableName,
                               const char* Index, TDataSource* Master) {
  TBankWorkTable work;
  work.Table = new TCTable(Owner);
  work.Table->SetName(Name);
  work.Table->SetTableName(TableName);
  if (*Index != '\0') work.Table->SetIndexName(Index);
  if (Master != nullptr) {
    work.Table->SetMasterFields("BANK_ID");
    work.Table->SetMasterSource(Master);
  }
  work.Source = new TDataSource(Owner);
  work.Source->SetName(SourceName);
  work.Source->SetDataSet(work.Table);
  return work;
}

// The current master is saved before it is detached. A table without a master saves null and gets
// null back.
TUnlinkedFill::TUnlinkedFill(TCTable& Table) : table_(Table), master_(Table.MasterSource()) {
  table_.SetMasterSource(nullptr);
}

// Relinking comes before First, so the cursor lands on the first row of the master's current bank,
// not of the whole table. As a destructor it also runs when filling throws.
TUnlinkedFill::~TUnlinkedFill() {
  table_.SetMasterSource(master_);
  table_.First();
}

TBankBookTables ufBankBookTables(TComponent* Owner) {
  TBankBookTables tables;
  tables.Banks = ufBankSourceTable(Owner, "dbtblBankAcct", "BANK.DB", "byBANK_NAME");
  tables.Deposits = ufBankSourceTable(Owner, "dbtblDeposit", "DEPOSIT.DB");
  tables.CustomerBatches = ufBankSourceTable(Owner, "dbtblARBatch", "ARBATCH.DB");
  tables.VendorBatches = ufBankSourceTable(Owner, "dbtblAPBatch", "APBATCH.DB");
  tables.JournalHeaders = ufBankSourceTable(Owner, "dbtblJourHd", "JOURHD.DB");
  tables.JournalLines = ufBankSourceTable(Owner, "dbtblJourDt", "JOURDT.DB");
  return tables;
}

std::vector<TCTable*> TBankBookTables::All() const {
  return {Banks, Deposits, CustomerBatches, VendorBatches, JournalHeaders, JournalLines};
}

// Banks is not passed on, as callers walk that table themselves.
TBankBooks TBankBookTables::Read(bool ChecksOnly) const {
  return ufReadBankBooks({*Deposits, *CustomerBatches, *VendorBatches, *JournalHeaders, *JournalLines}, ChecksOnly);
}

Currency ufFieldMoney(const TDataSet& Data, const char* Field) {
  const TField* field = Data.FieldByName(Field);
  return Data.Eof() || field->IsNull() ? Currency() : field->AsCurrency();
}

// The handler keeps references to Data and Formats, so both must outlive the label. Field is held
// by value.
void upPrintAsDate(TQRCustomLabel& Text, const TDataSet& Data, std::string Field, const TReportFormats& Formats) {
  Text.OnPrint = [&Data, Field = std::move(Field), &Formats](TComponent*, std::string& Value) {
    const TField* date = Data.FieldByName(Field);
    Value = Data.Eof() || date->IsNull() ? std::string() : ufFormatDate(Formats.DateFormat, date->AsDateTime());
  };
}

// The label is looked up by name, so the title band must be placed first; without the label
// nothing happens.
void upSetPeriodText(TComponent* Form, std::function<std::string()> Text) {
  if (auto* period = dynamic_cast<TQRLabel*>(Form->FindComponent("qrpLblPeriod"))) {
    period->OnPrint = [Text = std::move(Text)](TComponent*, std::string& Value) { Value = Text(); };
  }
}

TQRDBText* AddBankColumn(TComponent* Owner, TQRBand* HeadingBand, int HeadingTop, TQRBand* LineBand,
                         TDataSource* Source, const TBankColumn& Column) {
  const std::string name = Column.Name;
  AddBankLabel(Owner, HeadingBand, "qrpLbl" + name, Column.Heading, Column.Left, HeadingTop, Column.Width,
               Column.Alignment);
  // The text is created at the column's left edge, then resized so that heading and data share one
  // width and alignment.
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
