#pragma once

// The column helpers of the list reports: a heading band and a detail band
// built from one table of columns (a heading label "qrpLbl" + name over a
// data text "qrpDBTxt" + name), and small readers of the listed rows.

#include <initializer_list>

#include "platform/core/currency.h"
#include "platform/print/print_controls.h"

namespace norvik {

class TCTable;
class TComponent;
class TDataSet;
class TDataSource;
class TQRBand;
class TQuickReport;

struct TListColumn {
  const char* Name;
  const char* Caption;
  const char* Field;  // nullptr: a label in place of a data text
  int Left = 0;
  int Width = 0;
  TAlignment Alignment = taLeftJustify;
};

// A company table component, not yet opened.
TCTable* NewListTable(TComponent* Owner, const char* Name, const char* TableName);
TDataSource* NewListSource(TComponent* Owner, const char* Name, TDataSet* DataSet);

// Adds "qrpColumnHeader" with the headings and returns the new "qrpDetail"
// band with the texts (a column without a field gets a label "qrpDBTxt" + name).
TQRBand* AddListColumns(TComponent* Owner, TQuickReport* Report, TDataSource* Source,
                        std::initializer_list<TListColumn> Columns, int DetailHeight = 18);

// A list without a period prints an empty period label.
void upClearPeriodLabel(TComponent& Form);

// A money field of the current row; zero when null.
Currency ufListMoney(const TDataSet& DataSet, const char* Field);

}  // namespace norvik
