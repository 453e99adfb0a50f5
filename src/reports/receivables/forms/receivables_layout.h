#pragma once

// Small layout pieces the receivable and payable reports share: the shaded
// box behind a row of column captions, right-aligned amount columns and
// their captions, rules, and the as-of line of the title band.

#include <functional>
#include <string>
#include <string_view>

#include "platform/core/date_time.h"
#include "reports/common/report_formats.h"

namespace norvik {

class TComponent;
class TDataSource;
class TQRBand;
class TQRDBText;
class TQRLabel;
class TQRShape;

// A light grey box over the band's width, behind its captions.
TQRShape* upAddHeadingBox(TComponent* Owner, TQRBand* Band, std::string_view Name, int Width);
// A horizontal rule.
TQRShape* upAddRule(TComponent* Owner, TQRBand* Band, std::string_view Name, int Left, int Top,
                    int Width);
// Right-aligned caption, field text and label of an amount column.
TQRLabel* upAddAmountCaption(TComponent* Owner, TQRBand* Band, std::string_view Name,
                             std::string_view Caption, int Left, int Top, int Width);
TQRDBText* upAddAmountText(TComponent* Owner, TQRBand* Band, std::string_view Name,
                           TDataSource* Source, std::string_view Field, int Left, int Top, int Width);
TQRLabel* upAddAmountLabel(TComponent* Owner, TQRBand* Band, std::string_view Name, int Left,
                           int Top, int Width);

// "As of Date" translated, " : " and the date in the company date format.
std::string ufAsOfDateText(TDateTime AsOfDate, const TReportFormats& Formats);
// Turns the title band's period line into the as-of line: the label is
// renamed "qrpLblAsofDate" and prints what OnPrint gives.
TQRLabel* upUseAsOfLabel(TComponent& Form, std::function<void(TComponent*, std::string&)> OnPrint);

}  // namespace norvik
