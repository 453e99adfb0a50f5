#pragma once

// Placing the controls of the one-record documents (receipt, journal voucher,
// slips, government invoice, count sheet): a label, a data text, a box, a
// rule and a row of boxed column titles, each named and placed in one call.
// Geometry is in report pixels relative to the band; texts are 13 px high.

#include <string>
#include <vector>

#include "platform/print/print_controls.h"
#include "platform/ui/ui_types.h"

namespace norvik {

class TComponent;
class TDataSource;
class TQRBand;
class TQRDBText;
class TQRLabel;
class TQRShape;

inline constexpr int kSlipTextHeight = 15;

TFont ufSlipBoldFont(int Size);

TQRLabel* upSlipLabel(TComponent* Owner, TQRBand* Band, const std::string& Name, const std::string& Caption, int Left,
                      int Top, int Width, TAlignment Alignment = taLeftJustify);
// A data text; Source may be null for a text its OnPrint forms.
TQRDBText* upSlipText(TComponent* Owner, TQRBand* Band, const std::string& Name, TDataSource* Source,
                      const std::string& Field, int Left, int Top, int Width,
                      TAlignment Alignment = taLeftJustify);
TQRShape* upSlipBox(TComponent* Owner, TQRBand* Band, const std::string& Name, int Left, int Top, int Width,
                    int Height, bool Grey = false);
TQRShape* upSlipVertRule(TComponent* Owner, TQRBand* Band, const std::string& Name, int Left, int Height);
TQRShape* upSlipHorzRule(TComponent* Owner, TQRBand* Band, const std::string& Name, int Left, int Top, int Width);

// A column of a boxed title row (and of the value row under it).
struct TSlipColumn {
  std::string Title;
  int Width = 0;
};
// The title boxes of Columns on Band, named BoxPrefix + n + BandName ("qrpRec",
// "qrpRec1" ...), with their centred labels named by LabelNames; returns the
// left edges of the columns and, last, the right edge of the row.
std::vector<int> upSlipTitleRow(TComponent* Owner, TQRBand* Band, const std::vector<TSlipColumn>& Columns,
                                const std::vector<std::string>& LabelNames);

}  // namespace norvik
