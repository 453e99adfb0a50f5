#include "reports/statements/forms/statement_form.h"

#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "reporting/criteria_store.h"

namespace norvik {

namespace {

constexpr int kStatementTextHeight = 15;
constexpr int kStatementLineStep = 15;

TFont StatementBold(int Size) {
  TFont font;
  font.Size = Size;
  font.Style.Include(fsBold);
  return font;
}

}  // namespace

TStatementReportForm::TStatementReportForm(TComponent* AOwner, std::string_view Caption,
                                           std::string_view Title, TQRPrinterOrientation Orientation)
    : TReportForm(AOwner, Caption) {
  dbtblCustomer = new TCTable(this);
  dbtblCustomer->SetName("dbtblCustomer");
  dbtblCustomer->SetDatabaseName(kCompanyDatabase);
  dbtblCustomer->SetTableName("CUSTOMER.DB");
  dbtblCustomer->SetIndexName("byCust_Name");
  dbsrcCustomer = new TDataSource(this);
  dbsrcCustomer->SetName("dbsrcCustomer");
  dbsrcCustomer->SetDataSet(dbtblCustomer);
  qrpQuickReport->SetDataSource(dbsrcCustomer);
  qrpQuickReport->SetReportTitle(Title);
  qrpQuickReport->Page().Orientation = Orientation;
  qrpQuickReport->BeforeDetail = [this](TComponent* Sender) { qrpQuickReportBeforeDetail(Sender); };
  qrpQuickReport->AfterOutput = [this](TComponent* Sender) { qrpQuickReportAfterOutput(Sender); };
}

int TStatementReportForm::BodyWidth() const {
  return static_cast<int>(qrpQuickReport->PageWidth() - qrpQuickReport->Page().LeftMargin -
                          qrpQuickReport->Page().RightMargin);
}

void TStatementReportForm::upAddCompanyBlock(TQRBand* Band, int Left, int Top, int Width) {
  TQRLabel* name = AddLabel(this, Band, "qrpLblCompanyName", "Company Name", Left, Top);
  name->SetBounds(Left, Top, Width, 20);
  name->SetFont(StatementBold(12));
  name->OnPrint = [](TComponent*, std::string& Value) { Value = ProgramSettings().gCompanyName; };
  for (int i = 0; i < 4; ++i) {
    std::string TProgramSettings::*member = i == 0   ? &TProgramSettings::gCompanyAdd1
                                            : i == 1 ? &TProgramSettings::gCompanyAdd2
                                            : i == 2 ? &TProgramSettings::gCompanyAdd3
                                                     : &TProgramSettings::gCompanyAdd4;
    const int top = Top + 22 + kStatementLineStep * i;
    TQRLabel* line = AddLabel(this, Band, "qrpLblCompanyAdd" + std::to_string(i + 1), "", Left, top);
    line->SetBounds(Left, top, Width, kStatementTextHeight);
    line->OnPrint = [member](TComponent*, std::string& Value) { Value = ProgramSettings().*member; };
  }
}

void TStatementReportForm::upAddRemarks(TQRBand* Band, int Left, int Top, int Width) {
  for (int i = 0; i < 2; ++i) {
    const int top = Top + kStatementLineStep * i;
    TQRDBText* remark = upAddValue(Band, "qrpLblRemark" + std::to_string(i + 1), Left, top, Width);
    remark->OnPrint = [i](TComponent*, std::string& Value) {
      const TProgramSettings& s = ProgramSettings();
      Value = i == 0 ? s.gStatementRemark1 : s.gStatementRemark2;
    };
  }
}

TQRDBText* TStatementReportForm::upAddValue(TQRBand* Band, std::string_view Name, int Left, int Top,
                                            int Width, TAlignment Alignment) {
  TQRDBText* text = AddDBText(this, Band, Name, nullptr, "", Left, Top);
  text->SetBounds(Left, Top, Width, kStatementTextHeight);
  text->SetAlignment(Alignment);
  return text;
}

void TStatementReportForm::upOpenCustomers() {
  upApplyOrder();
  upApplyCriteria(*dbtblCustomer);
  upOpenData(*dbtblCustomer);
}

std::string TStatementReportForm::CustomerId() const {
  return dbtblCustomer->Eof() && dbtblCustomer->Bof() ? std::string()
                                                      : dbtblCustomer->FieldByName("CUST_ID")->AsString();
}

void TStatementReportForm::upStartStatements() {
  dbtblCustomer->First();
  emptyAtStart_ = dbtblCustomer->Eof();
  pages_.Start();
  lastPage_ = false;
  statementCust_ = CustomerId();
  pendingStamps_.clear();
}

void TStatementReportForm::qrpQuickReportBeforeDetail(TComponent* /*Sender*/) {
  // The footer of this break still belongs to the previous customer.
  if (pages_.NextDocument()) qrpQuickReport->NewPage();
  statementCust_ = CustomerId();
  upStatementStarts();
}

void TStatementReportForm::qrpPageFooterBeforePrint(TQRBand* /*Sender*/, bool& /*PrintBand*/) {
  lastPage_ = pages_.PageFooter(dbtblCustomer->Eof());
  if (lastPage_ && !emptyAtStart_ && !statementCust_.empty()) pendingStamps_.push_back(statementCust_);
  upClosingPage(lastPage_);
}

void TStatementReportForm::qrpPageFooterAfterPrint(TQRBand* /*Sender*/, bool /*BandPrinted*/) {
  if (lastPage_) upStatementEnded();
  lastPage_ = false;
}

void TStatementReportForm::qrpQuickReportAfterOutput(TComponent* /*Sender*/) {
  // Once per statement: a second print of the same pages stamps nothing again.
  const std::vector<std::string> stamps = std::move(pendingStamps_);
  pendingStamps_.clear();
  for (std::size_t i = 0; i < ufStampStatementDates(stamps, Date(), StampRetry).size(); ++i) {
    ufInform(ufTranslateText("Table is busy"));
  }
}

}  // namespace norvik
