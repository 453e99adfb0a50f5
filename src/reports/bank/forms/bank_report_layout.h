#pragma once

// Layout helpers of the bank report forms: a company table bound by name and
// index, and a column placed at its left edge and width as a heading on one
// band and a data text on another.

#include <string_view>

#include "platform/print/print_controls.h"

namespace norvik {

class TCTable;
class TComponent;
class TDataSource;
class TQRBand;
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

// "qrpLbl" + Name on HeadingBand at HeadingTop and "qrpDBTxt" + Name on
// LineBand; the data text is returned.
TQRDBText* AddBankColumn(TComponent* Owner, TQRBand* HeadingBand, int HeadingTop, TQRBand* LineBand,
                         TDataSource* Source, const TBankColumn& Column);

// A label placed in a column's box.
TQRLabel* AddBankLabel(TComponent* Owner, TQRBand* Band, std::string_view Name, std::string_view Caption, int Left,
                       int Top, int Width, TAlignment Alignment = taLeftJustify);

}  // namespace norvik
