#pragma once

// Helpers of the ledger report forms: a company table and a data source by
// their component names; a heading label, a data text and a sum placed in
// one call at a column's left edge and width, amounts and counts
// right-justified; a band's label found by name.

#include <string>
#include <string_view>

#include "platform/print/print_controls.h"

namespace norvik {

class TCTable;
class TComponent;
class TDataSet;
class TDataSource;
class TQRBand;
class TQRCustomLabel;
class TQRDBCalc;
class TQRDBText;
class TQRLabel;

struct TReportColumn {
  int Left = 0;
  int Width = 0;
  TAlignment Alignment = taLeftJustify;
};

// A table of the form over a company table, in Index order when one is named.
TCTable* ufLedgerTable(TComponent* Owner, const char* Name, const char* TableName, const char* Index = "");
// A data source of the form over DataSet.
TDataSource* ufLedgerSource(TComponent* Owner, const char* Name, TDataSet* DataSet);
// The label or data text Name placed on Band; nullptr when there is none.
TQRCustomLabel* ufBandLabel(TQRBand* Band, const std::string& Name);

TQRLabel* AddColumnLabel(TComponent* Owner, TQRBand* Band, std::string_view Name, std::string_view Caption,
                         TReportColumn Column, int Top);
TQRDBText* AddColumnText(TComponent* Owner, TQRBand* Band, std::string_view Name, TDataSource* Source,
                         std::string_view Field, TReportColumn Column, int Top);
TQRDBCalc* AddColumnSum(TComponent* Owner, TQRBand* Band, std::string_view Name, TDataSource* Source,
                        std::string_view Field, TQRBand* ResetBand, TReportColumn Column, int Top);

}  // namespace norvik
