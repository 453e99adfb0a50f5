#pragma once

// Layout pieces the payment and check reports share: a row of column
// captions, right-aligned amount cells that print in one of the amount
// forms, and a report form whose pages start with the title band.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "reports/payments/payment_formats.h"

namespace norvik {

class TComponent;
class TDataSource;
class TQRBand;
class TQRCustomLabel;
class TQRDBCalc;
class TQRDBText;
class TQRLabel;

// One column: its caption and its left edge and width.
struct TPayColumn {
  const char* Caption;
  int Left;
  int Width;
  bool Amount = false;
};

// The captions of Columns on Band, named "qrpLbl" + the name each gives
// (captions without blanks and dots); amounts right-aligned. A shaded box
// spans the row.
void upAddPayCaptions(TComponent* Owner, TQRBand* Band, const std::vector<TPayColumn>& Columns);

// The cell prints its amount (its field's, or a sum's exact value) in Form.
void upPrintAmountAs(TQRCustomLabel& Control, TAmountForm Form, const TReportFormats& Formats,
                     bool BlankWhenZero = true);

TQRDBText* upAddPayText(TComponent* Owner, TQRBand* Band, std::string_view Name, TDataSource* Source,
                        std::string_view Field, const TPayColumn& Column, int Top = 1);
TQRDBText* upAddPayAmount(TComponent* Owner, TQRBand* Band, std::string_view Name, TDataSource* Source,
                          std::string_view Field, const TPayColumn& Column, int Top = 1);
TQRDBCalc* upAddPaySum(TComponent* Owner, TQRBand* Band, std::string_view Name, TDataSource* Source,
                       std::string_view Field, TQRBand* ResetBand, const TPayColumn& Column, int Top = 3);
TQRLabel* upAddPayLabel(TComponent* Owner, TQRBand* Band, std::string_view Name, std::string_view Caption,
                        const TPayColumn& Column, int Top = 1, bool Right = false);

}  // namespace norvik
