#pragma once

// Builders for report definitions: a band placed on a report, or a control
// placed on a band, named and positioned in one call. The owner (the report
// form, usually) frees what they create. Names are the component names the
// render log and ReportComponents show; geometry is in report pixels.

#include <string_view>

#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"

namespace norvik {

// A band of `type` after the report's other bands.
TQRBand* AddBand(TComponent* owner, TQuickReport* report, std::string_view name, TQRBandType type,
                 int height);
TQRLabel* AddLabel(TComponent* owner, TQRBand* band, std::string_view name,
                   std::string_view caption, int left = 0, int top = 0);
// A data text showing `field` of the source's dataset.
TQRDBText* AddDBText(TComponent* owner, TQRBand* band, std::string_view name, TDataSource* source,
                     std::string_view field, int left = 0, int top = 0);
// A sum of `field` that starts again after `resetBand` printed (nullptr: over
// the whole report).
TQRDBCalc* AddDBCalc(TComponent* owner, TQRBand* band, std::string_view name, TDataSource* source,
                     std::string_view field, TQRBand* resetBand, int left = 0, int top = 0);
// `text` followed by the report's value of `data` (page number, date, ...).
TQRSysData* AddSysData(TComponent* owner, TQRBand* band, std::string_view name, TQRSysDataType data,
                       std::string_view text, int left = 0, int top = 0);
TQRShape* AddShape(TComponent* owner, TQRBand* band, std::string_view name, TQRShapeType shape,
                   int left, int top, int width, int height);

}  // namespace norvik
