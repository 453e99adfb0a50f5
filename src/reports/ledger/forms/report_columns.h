#pragma once

// Column helpers of the ledger reports: a heading label, a data text and a
// sum placed in one call at a column's left edge and width, amounts and
// counts right-justified.

#include <string_view>

#include "platform/print/print_controls.h"

namespace norvik {

class TComponent;
class TDataSource;
class TQRBand;
class TQRDBCalc;
class TQRDBText;
class TQRLabel;

struct TReportColumn {
  int Left = 0;
  int Width = 0;
  TAlignment Alignment = taLeftJustify;
};

TQRLabel* AddColumnLabel(TComponent* Owner, TQRBand* Band, std::string_view Name, std::string_view Caption,
                         TReportColumn Column, int Top);
TQRDBText* AddColumnText(TComponent* Owner, TQRBand* Band, std::string_view Name, TDataSource* Source,
                         std::string_view Field, TReportColumn Column, int Top);
TQRDBCalc* AddColumnSum(TComponent* Owner, TQRBand* Band, std::string_view Name, TDataSource* Source,
                        std::string_view Field, TQRBand* ResetBand, TReportColumn Column, int Top);

}  // namespace norvik
