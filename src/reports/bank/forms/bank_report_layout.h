#pragma once

// Layout helpers of the bank report forms: a company table bound by name and
// index, and a column placed at its left edge and width as a heading on one
// band and a data text on another.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/print/print_controls.h"
#include "reports/bank/bank_sources.h"
#include "reports/common/report_formats.h"

namespace norvik {

class TCTable;
class TComponent;
class TDataSet;
class TDataSource;
class TQRBand;
class TQRCustomLabel;
class TQRDBText;

struct TBankColumn {
  const char* Name;
  const char* Heading;
  const char* Field;
  int Left;
  int Width;
  TAlignment Alignment;
};

// A table of the form over a company table.
TCTable* ufBankSourceTable(TComponent* Owner, const char* Name, const char* Table, const char* Index = "");

// A work table of the form ("reg.DB", ...) with its data source; with a
// Master it follows the bank the master stands on through "BANK_ID".
struct TBankWorkTable {
  TCTable* Table = nullptr;
  TDataSource* Source = nullptr;
};
TBankWorkTable ufBankWorkTable(TComponent* Owner, const char* Name, const char* SourceName, const char* TableName,
                               const char* Index = "", TDataSource* Master = nullptr);

// Unlinks a work table from its master while it is filled and links it
// again afterwards, so that the rows added for every bank show under their
// bank once the report walks the banks.
class TUnlinkedFill {
 public:
  explicit TUnlinkedFill(TCTable& Table);
  ~TUnlinkedFill();
  TUnlinkedFill(const TUnlinkedFill&) = delete;
  TUnlinkedFill& operator=(const TUnlinkedFill&) = delete;

 private:
  TCTable& table_;
  TDataSource* master_;
};

// The banking tables the registers and forecasts read: the banks in name
// order ("dbtblBankAcct"), DEPOSIT.DB, the two check batch tables and the
// journals written for the batches.
struct TBankBookTables {
  TCTable* Banks = nullptr;
  TCTable* Deposits = nullptr;
  TCTable* CustomerBatches = nullptr;
  TCTable* VendorBatches = nullptr;
  TCTable* JournalHeaders = nullptr;
  TCTable* JournalLines = nullptr;

  std::vector<TCTable*> All() const;
  // With ChecksOnly only batches of TRAN_TYPE "C".
  TBankBooks Read(bool ChecksOnly) const;
};
TBankBookTables ufBankBookTables(TComponent* Owner);

// A money field of the current record; zero when empty.
Currency ufFieldMoney(const TDataSet& Data, const char* Field);

// The text prints the date field in the company date format, nothing when empty.
void upPrintAsDate(TQRCustomLabel& Text, const TDataSet& Data, std::string Field, const TReportFormats& Formats);

// The title band's period label prints Text instead of the period.
void upSetPeriodText(TComponent* Form, std::function<std::string()> Text);

// "qrpLbl" + Name on HeadingBand at HeadingTop and "qrpDBTxt" + Name on
// LineBand; the data text is returned.
TQRDBText* AddBankColumn(TComponent* Owner, TQRBand* HeadingBand, int HeadingTop, TQRBand* LineBand,
                         TDataSource* Source, const TBankColumn& Column);

// A label placed in a column's box.
TQRLabel* AddBankLabel(TComponent* Owner, TQRBand* Band, std::string_view Name, std::string_view Caption, int Left,
                       int Top, int Width, TAlignment Alignment = taLeftJustify);

}  // namespace norvik
