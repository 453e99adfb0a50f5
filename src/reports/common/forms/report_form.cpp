/*
 * Provides the frame of a report form: it owns the report object, the formats and the work tables,
 * and runs the fixed sequence that prepares each generation. That sequence starts in the report's
 * BeforePrint and goes from the period through emptying and refilling the work tables to the
 * filters, and only then is it decided whether anything prints. Derived forms plug into it through
 * InsertData, ResetTotals and ApplyRunFilters, and switch single steps off in GenerationSteps. The
 * title band's handlers read their values at print time, after that sequence has run.
 */
#include "reports/common/forms/report_form.h"

#include <memory>

#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "engine/query/dataset/tessel_query.h"
#include "engine/query/dataset/tessel_table.h"
#include "platform/core/string_list.h"
#include "platform/data/data_link.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "reporting/criteria_filter.h"
#include "reporting/criteria_readers.h"
#include "reporting/forms/column_layout.h"
#include "reporting/forms/report_form_criteria.h"
#include "reports/common/report_data.h"

namespace norvik {

// The formats are fetched once and their locale is also given to the report, so texts formatted by
// the form and by the report agree.
TReportForm::TReportForm(TComponent* AOwner, std::string_view Caption)
    : TForm(AOwner), formats_(ufReportFormats()) {
  SetCaption(std::string(Caption));
  qrpQuickReport = new TQuickReport(this);
  qrpQuickReport->SetName("qrpQuickReport");
  qrpQuickReport->SetFormatSettings(formats_.Locale);
  qrpQuickReport->BeforePrint = [this](TComponent* Sender, bool& PrintReport) {
    qrpQuickReportBeforePrint(Sender, PrintReport);
  };
}

// Work tables last as long as the form: each generation empties them, and they are dropped only
// here.
TReportForm::~TReportForm() { workTables_.DropAll(); }

void TReportForm::upTranslate() { upTranslateForm(this); }

void TReportForm::upAddCriteriaLines(TQRBand& Band, int Top) {
  const std::unique_ptr<TStringList> lines = getCriteriaDesc(Caption());
  upPrintCriteriaDesc(*this, Band, *lines, Top);
}

void TReportForm::upApplyCriteria(TTesselTable& Table) {
  std::string filter;
  upGetReportCriteria(Caption(), filter);
  Table.SetFilter(filter);
  Table.SetFiltered(true);
}

void TReportForm::upApplyCriteria(TTesselQuery& Query) {
  upApplyReportCriteriaToQuery(Caption(), Query);
}

void TReportForm::upApplyOrder() {
  // The field name is received but not used further; the call works on the form passed to it.
  std::string field;
  upGetReportOrder(*this, field);
}

void TReportForm::upApplyOrder(TTesselQuery& Query) { upApplyReportOrderToQuery(*this, Query); }

void TReportForm::upOpenData(TDataSet& DataSet) { upOpenReportData(DataSet); }

void TReportForm::upLinkDetail(TTesselTable& Detail, TDataSource& Master,
                               std::string_view MasterFields) {
  upOpenData(Detail);
  // The emptiness test comes before linking, because a linked detail would only show the rows of
  // the current master. An empty table is left open and unlinked.
  Detail.First();
  if (Detail.Eof()) return;
  Detail.SetMasterFields(MasterFields);
  Detail.SetMasterSource(&Master);
}

void TReportForm::CreateTempTable(TCTable& Table, const TWorkTableDef& Def) {
  // Creating the table through workTables_ is what lets EmptyAll clear it before each generation
  // and DropAll remove it at the end.
  workTables_.Create(Table, Def);
  upOpenData(Table);
}

void TReportForm::qrpQuickReportBeforePrint(TComponent* /*Sender*/, bool& PrintReport) {
  // Starts from refusal, so each early return below cancels the report without further code.
  PrintReport = false;
  if (GenerationSteps.ReadPeriod) upGetReportPeriod(Caption(), FromDate, ToDate);
  // Old rows must go before InsertData adds new ones, or a second generation would print them
  // twice; if emptying fails, nothing is inserted.
  if (!workTables_.EmptyAll()) return;
  InsertData();
  ResetTotals();
  ApplyRunFilters();
  // The check follows the filters, so a report whose rows are all filtered out is cancelled too.
  // The null test comes first because ufNoData needs a source.
  if (qrpQuickReport->DataSource() == nullptr || ufNoData(qrpQuickReport->DataSource())) return;
  PrintReport = true;
  if (GenerationSteps.ApplyColumnLayout) upApplyColumnLayout(*this);
  // Filling and checking the data may have moved the cursor, so it is set back to the first record
  // last of all.
  if (GenerationSteps.MoveToFirst) qrpQuickReport->DataSet()->First();
}

TQRBand* TReportForm::upAddTitleBand(std::string_view Title, int Height) {
  TQRBand* band = AddBand(this, qrpQuickReport, "qrpPageHeader", rbPageHeader, Height);
  const int width = static_cast<int>(qrpQuickReport->PageWidth() - qrpQuickReport->Page().LeftMargin -
                                     qrpQuickReport->Page().RightMargin);
  AddSysData(this, band, "qrpSysDate", qrsDate, "Date : ", 0, 2)->SetWidth(160);
  TQRSysData* page = AddSysData(this, band, "qrpSysPageNumber", qrsPageNumber, "Page : ",
                                width - 100, 2);
  page->SetWidth(100);
  page->SetAlignment(taRightJustify);
  TQRLabel* title = AddLabel(this, band, "qrpLblTitle", Title, 0, 2);
  // The title fills the space between the date and the page number: with a width of 768, the date
  // ends at 160, the title runs from 160 to 668 and the page number takes the last 100.
  title->SetBounds(160, 2, width - 260, 20);
  title->SetAlignment(taCenter);
  TQRLabel* company = AddLabel(this, band, "qrpLblCompanyName", "Company Name", 0, 24);
  company->SetBounds(0, 24, width, 17);
  company->SetAlignment(taCenter);
  company->OnPrint = [this](TComponent* Sender, std::string& Value) {
    qrpLblCompanyNamePrint(Sender, Value);
  };
  TQRLabel* period = AddLabel(this, band, "qrpLblPeriod", "Period :", 0, 44);
  period->SetBounds(0, 44, width, 17);
  period->SetAlignment(taCenter);
  period->OnPrint = [this](TComponent* Sender, std::string& Value) {
    qrpLblPeriodPrint(Sender, Value);
  };
  return band;
}

void TReportForm::qrpLblCompanyNamePrint(TComponent* /*Sender*/, std::string& Value) {
  Value = ProgramSettings().gCompanyName;
}

void TReportForm::qrpLblPeriodPrint(TComponent* /*Sender*/, std::string& Value) {
  // With ReadPeriod off the base does not set FromDate and ToDate, so the line shows whatever the
  // form put there.
  Value = ufPeriodText(ufTranslateText("Period : "), FromDate, ToDate, formats_);
}

}  // namespace norvik
