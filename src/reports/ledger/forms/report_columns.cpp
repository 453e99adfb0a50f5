#include "reports/ledger/forms/report_columns.h"

#include "platform/print/report_builders.h"

namespace norvik {

namespace {

constexpr int kTextHeight = 17;

template <typename TControl>
TControl* Place(TControl* Control, TReportColumn Column, int Top) {
  Control->SetBounds(Column.Left, Top, Column.Width, kTextHeight);
  Control->SetAlignment(Column.Alignment);
  return Control;
}

}  // namespace

TQRLabel* AddColumnLabel(TComponent* Owner, TQRBand* Band, std::string_view Name, std::string_view Caption,
                         TReportColumn Column, int Top) {
  return Place(AddLabel(Owner, Band, Name, Caption, Column.Left, Top), Column, Top);
}

TQRDBText* AddColumnText(TComponent* Owner, TQRBand* Band, std::string_view Name, TDataSource* Source,
                         std::string_view Field, TReportColumn Column, int Top) {
  return Place(AddDBText(Owner, Band, Name, Source, Field, Column.Left, Top), Column, Top);
}

TQRDBCalc* AddColumnSum(TComponent* Owner, TQRBand* Band, std::string_view Name, TDataSource* Source,
                        std::string_view Field, TQRBand* ResetBand, TReportColumn Column, int Top) {
  return Place(AddDBCalc(Owner, Band, Name, Source, Field, ResetBand, Column.Left, Top), Column, Top);
}

}  // namespace norvik
