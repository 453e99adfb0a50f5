/*
 * Runs a report over the customer table with one statement per record, and offers the derived
 * forms helpers to build their bands. During printing, the detail event breaks the page between
 * customers and the footer events decide whether a page closes a statement. statementCust_ holds
 * the customer on the page, which differs from the table's current record during that break.
 * Closing footers queue customer keys in pendingStamps_, and the output event hands them over for
 * date stamping. Derived forms join in through upStatementStarts, upClosingPage and
 * upStatementEnded.
 */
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
constexpr int kStatementLineHeight = 18;
constexpr TColor kStatementShade = 0xE8E8E8;

TFont StatementBold(int Size) {
  TFont font;
  font.Size = Size;
  font.Style.Include(fsBold);
  return font;
}

}  // namespace

// The form owns the components created here and frees them. Only the detail and output events are
// attached; a derived form attaches the report's BeforePrint and the footer's two events itself,
// since its footer band does not exist yet.
TStatementReportForm::TStatementReportForm(TComponent* AOwner, std::string_view Caption,
                                           std::string_view Title, TQRPrinterOrientation Orientation)
    : TReportForm(AOwner, Caption) {
  dbtblCustomer = new TCTable(this);
  dbtblCustomer->SetName("dbtblCustomer");
  dbtblCustomer->SetDatabaseName(kCompanyDatabase);
  dbtblCustomer->SetTableName("CUSTOMER.DB");
  // The default order, which upOpenCustomers may replace with the stored one.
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

// The cast drops any fraction, so controls laid out to this width do not pass the right margin.
int TStatementReportForm::BodyWidth() const {
  return static_cast<int>(qrpQuickReport->PageWidth() - qrpQuickReport->Page().LeftMargin -
                          qrpQuickReport->Page().RightMargin);
}

// Sets qrpPageHeader1, which upAddCaptionedValue needs, so call it first. The title box takes the
// rightmost 300, and a CompanyWidth above the body width less 300 would run into it.
TQRBand* TStatementReportForm::upAddStatementHeader(int Height, std::string_view Title, int CompanyWidth) {
  const int width = BodyWidth();
  qrpPageHeader1 = AddBand(this, qrpQuickReport, "qrpPageHeader1", rbPageHeader, Height);
  TQRBand* band = qrpPageHeader1;
  TQRLabel* name = AddLabel(this, band, "qrpLblCompanyName", "Company Name", 0, 0);
  name->SetBounds(0, 0, CompanyWidth, 20);
  name->SetFont(StatementBold(12));
  name->OnPrint = [](TComponent*, std::string& Value) { Value = ProgramSettings().gCompanyName; };
  for (int i = 0; i < 4; ++i) {
    // A pointer to the settings member is kept instead of its text, so the address is read when
    // the page prints.
    std::string TProgramSettings::*member = i == 0   ? &TProgramSettings::gCompanyAdd1
                                            : i == 1 ? &TProgramSettings::gCompanyAdd2
                                            : i == 2 ? &TProgramSettings::gCompanyAdd3
                                                     : &TProgramSettings::gCompanyAdd4;
    // The tops are 22, 37, 52 and 67, so the block ends at 82.
    const int top = 22 + kStatementLineStep * i;
    TQRLabel* line = AddLabel(this, band, "qrpLblCompanyAdd" + std::to_string(i + 1), "", 0, top);
    line->SetBounds(0, top, CompanyWidth, kStatementTextHeight);
    line->OnPrint = [member](TComponent*, std::string& Value) { Value = ProgramSettings().*member; };
  }
  TQRLabel* title = AddLabel(this, band, "qrpLblTitle", Title, 0, 0);
  title->SetBounds(width - 300, 0, 300, 26);
  title->SetAlignment(taRightJustify);
  title->SetFont(StatementBold(16));
  return band;
}

// Returns the table and hands its data source back through Source.
TCTable* TStatementReportForm::upAddWorkTable(const std::string& Name, const std::string& Placeholder,
                                              TDataSource*& Source) {
  auto* table = new TCTable(this);
  table->SetName("dbtbl" + Name);
  table->SetTableName(Placeholder);
  Source = new TDataSource(this);
  Source->SetName("dbsrc" + Name);
  Source->SetDataSet(table);
  return table;
}

TQRDBText* TStatementReportForm::upAddCaptionedValue(const char* CaptionName, const char* Caption,
                                                     const char* ValueName, int CaptionLeft, int CaptionWidth,
                                                     TAlignment CaptionAlignment, int ValueLeft, int ValueWidth,
                                                     int Top) {
  TQRLabel* caption = AddLabel(this, qrpPageHeader1, CaptionName, Caption, CaptionLeft, Top);
  caption->SetBounds(CaptionLeft, Top, CaptionWidth, kStatementTextHeight);
  caption->SetAlignment(CaptionAlignment);
  return upAddValue(qrpPageHeader1, ValueName, ValueLeft, Top, ValueWidth);
}

TQRBand* TStatementReportForm::upAddColumnHeadings(const char* BandName, std::span<const TCustomerStatementColumn> Columns) {
  // Being a page header band, the headings repeat on every page.
  TQRBand* band = AddBand(this, qrpQuickReport, BandName, rbPageHeader, 22);
  TQRShape* box = AddShape(this, band, "qrpShpHeading", qrsRectangle, 0, 0, BodyWidth(), 22);
  box->Brush().Style = bsSolid;
  box->Brush().Color = kStatementShade;
  for (const TCustomerStatementColumn& column : Columns) {
    TQRLabel* heading =
        AddLabel(this, band, std::string("qrpLbl") + column.Name + "Title", column.Heading, column.Left, 4);
    heading->SetBounds(column.Left, 4, column.Width, kStatementTextHeight);
    heading->SetAlignment(column.Right ? taRightJustify : taLeftJustify);
  }
  return band;
}

TQRBand* TStatementReportForm::upAddLines(TDataSource* Source, std::span<const TCustomerStatementColumn> Columns,
                                          std::function<bool()> Printable, TQRDetailLink*& Link) {
  TQRBand* band = AddBand(this, qrpQuickReport, "qrpSubDetail", rbSubDetail, kStatementLineHeight);
  for (const TCustomerStatementColumn& column : Columns) {
    // A column without a field gets no data source either; its text comes from the OnPrint that
    // the form sets.
    const bool bound = *column.Field != '\0';
    TQRDBText* text = AddDBText(this, band, std::string("qrpDBTxt") + column.Name, bound ? Source : nullptr,
                                column.Field, column.Left, 2);
    text->SetBounds(column.Left, 2, column.Width, kStatementTextHeight);
    text->SetAlignment(column.Right ? taRightJustify : taLeftJustify);
  }
  Link = new TQRDetailLink(this, qrpQuickReport);
  Link->SetName("qrpDetailLink");
  Link->SetDataSource(Source);
  Link->SetDetailBand(band);
  // The filter is asked as the report runs, so Printable must capture only what lives as long as
  // the form.
  Link->OnFilter = [Printable = std::move(Printable)](bool& PrintRecord) { PrintRecord = Printable(); };
  return band;
}

void TStatementReportForm::upAddRemarks(TQRBand* Band, int Left, int Top, int Width) {
  for (int i = 0; i < 2; ++i) {
    const int top = Top + kStatementLineStep * i;
    TQRDBText* remark = upAddValue(Band, "qrpLblRemark" + std::to_string(i + 1), Left, top, Width);
    // The index is captured by value because the handler runs long after the loop has ended.
    remark->OnPrint = [i](TComponent*, std::string& Value) {
      const TProgramSettings& s = ProgramSettings();
      Value = i == 0 ? s.gStatementRemark1 : s.gStatementRemark2;
    };
  }
}

// The text has neither source nor field, so the caller must set OnPrint or bind it afterwards, as
// the customer number does.
TQRDBText* TStatementReportForm::upAddValue(TQRBand* Band, std::string_view Name, int Left, int Top,
                                            int Width, TAlignment Alignment) {
  TQRDBText* text = AddDBText(this, Band, Name, nullptr, "", Left, Top);
  text->SetBounds(Left, Top, Width, kStatementTextHeight);
  text->SetAlignment(Alignment);
  return text;
}

// Order and criteria are applied before the table opens, so its first record is already the first
// selected customer.
void TStatementReportForm::upOpenCustomers() {
  upApplyOrder();
  upApplyCriteria(*dbtblCustomer);
  upOpenData(*dbtblCustomer);
}

// Eof and Bof together mean an empty table, which gives an empty key. At Eof alone the cursor
// still stands on the last record, so its key is returned.
std::string TStatementReportForm::CustomerId() const {
  return dbtblCustomer->Eof() && dbtblCustomer->Bof() ? std::string()
                                                      : dbtblCustomer->FieldByName("CUST_ID")->AsString();
}

void TStatementReportForm::upStartStatements() {
  dbtblCustomer->First();
  // Eof right after First means that no customer was selected; the footer then queues no stamp.
  emptyAtStart_ = dbtblCustomer->Eof();
  pages_.Start();
  lastPage_ = false;
  statementCust_ = CustomerId();
  // Keys queued by an earlier layout that was never output are dropped, so they are not stamped
  // along with this one.
  pendingStamps_.clear();
}

// The table already stands on the new customer here. With customers A and B, the detail of B first
// forces the page break, whose footer closes and queues A; only then does B become the statement
// on the page.
void TStatementReportForm::qrpQuickReportBeforeDetail(TComponent* /*Sender*/) {
  // The footer of this break still belongs to the previous customer.
  if (pages_.NextDocument()) qrpQuickReport->NewPage();
  // Must stay after the page break, or the previous statement's footer would queue the new
  // customer's key.
  statementCust_ = CustomerId();
  upStatementStarts();
}

// Decides whether this footer closes a statement. The end of the customer table is passed in
// because no further page break follows the last customer.
void TStatementReportForm::qrpPageFooterBeforePrint(TQRBand* /*Sender*/, bool& /*PrintBand*/) {
  lastPage_ = pages_.PageFooter(dbtblCustomer->Eof());
  if (lastPage_ && !emptyAtStart_ && !statementCust_.empty()) pendingStamps_.push_back(statementCust_);
  // Called for middle pages as well, so that the form can hide its closing amounts there.
  upClosingPage(lastPage_);
}

// lastPage_ carries the decision over from the event before printing. The end is reported only now
// because the form's amounts had to last until the footer was printed.
void TStatementReportForm::qrpPageFooterAfterPrint(TQRBand* /*Sender*/, bool /*BandPrinted*/) {
  if (lastPage_) upStatementEnded();
  lastPage_ = false;
}

// The keys queued by the footers outlast the layout, so printing from an open preview still finds
// them here.
void TStatementReportForm::qrpQuickReportAfterOutput(TComponent* /*Sender*/) {
  // Once per statement: a second print of the same pages stamps nothing again.
  const std::vector<std::string> stamps = std::move(pendingStamps_);
  pendingStamps_.clear();
  for (std::size_t i = 0; i < ufStampStatementDates(stamps, Date(), StampRetry).size(); ++i) {
    ufInform(ufTranslateText("Table is busy"));
  }
}

}  // namespace norvik
