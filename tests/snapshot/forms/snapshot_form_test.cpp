// The financial snapshot window over the fixture company with the clock on
// 15 March 2026, offscreen, opened from its command and driven through its
// controls: the figures, the timer and its interval, the refusals while an
// update runs, the day, month and year drill-downs with the shared tables'
// state given back, and the printout. With NORVIK_SCREENSHOT_DIR set, the
// main panel, a detail list and a year list are painted at the screen's size.

#include <gtest/gtest.h>

#include <QApplication>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/date_text.h"
#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "common/forms/db_grid_cell.h"
#include "common/forms/underlined_edit.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "platform/ui/message_service.h"
#include "platform/ui/std_controls.h"
#include "shell/data_module.h"
#include "shell/main_window.h"
#include "shell/shell_fixture.h"
#include "shell/shell_services.h"
#include "snapshot/forms/snapshot_controls.h"
#include "snapshot/forms/snapshot_form.h"
#include "snapshot/forms/snapshot_report.h"
#include "support/company_tables.h"
#include "support/fixture_company.h"
#include "support/main_window_driver.h"
#include "support/report_output_recorder.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

using TSnapRow = std::vector<std::pair<const char*, Variant>>;

// Appends one row through a table object of its own, so the data module's shared tables keep their
// cursor, index and filter. Post must come before Close for the row to be written.
void AddSnapRow(const char* Table, const TSnapRow& Values) {
  TCTable table(nullptr);
  upOpenCompanyTable(table, Table);
  table.Append();
  for (const auto& [field, value] : Values) table.FieldByName(field)->SetAsVariant(value);
  table.Post();
  table.Close();
}

// Shared by invoices and receipts and not reset between tests, so keys stay unique within a run
// but depend on which tests ran before: a fresh process gives F1, F2, F3 and R4. No test may rely
// on a given key.
int snapKeys = 0;

// The year is fixed to match the fixture's clock. A first key F1 gives the number NF1.
void AddSnapInvoice(int Month, int Day, double Total) {
  const std::string key = "F" + std::to_string(++snapKeys);
  AddSnapRow("INVOHD.DB", {{"INVOHD_ID", Variant(key)}, {"INVO_NO", Variant("N" + key)}, {"TRAN_TYPE", Variant("I")},
                           {"INVO_DATE", Variant::FromDate(EncodeDate(2026, Month, Day))},
                           {"TOTAL", Variant(Currency::FromDouble(Total))}});
}

void AddSnapReceipt(int Month, int Day, double Paid) {
  const std::string key = "R" + std::to_string(++snapKeys);
  AddSnapRow("ARPHD.DB", {{"ARPHD_ID", Variant(key)}, {"PAID_NO", Variant("P" + key)},
                          {"PAID_DATE", Variant::FromDate(EncodeDate(2026, Month, Day))},
                          {"PAID_AMT", Variant(Currency::FromDouble(Paid))}});
}

// Opens the snapshot window from a main window over a fixture company, with the date held at 15
// March 2026. The constructor seeds three invoices and one receipt, which fixes the AR figures:
// 105 for the day, 105 + 210 = 315 for March, 315 + 52.50 = 367.50 for the year, and 267.50 once
// the 100 received is taken off. Tests get the window from Open, start an update and reach the
// figures by name through Text and Enter.
class SnapshotFormTest : public ::testing::Test {
 protected:
  SnapshotFormTest() : clock(2026, 3, 15) {
    EnsureShellApplication();
    upRegisterSnapshotForms(services);
    // Looks at the hook at each call, so a test can set OnBankTotal after the window is open and
    // run code in the middle of an update.
    services.GetTotalBankBalance = [this] {
      if (OnBankTotal) OnBankTotal();
      return 1234.5;
    };
    ProgramSettings().gUserId = "100001";
    ProgramSettings().gUserName = "Manager";
    AddSnapInvoice(3, 15, 105);
    AddSnapInvoice(3, 2, 210);
    AddSnapInvoice(1, 10, 52.5);
    AddSnapReceipt(3, 15, 100);
  }
  // The window goes first, while the company, services and answers still exist; members are
  // destroyed after this body. Pending events are run for deletions put off to the event loop.
  ~SnapshotFormTest() override {
    upFreeTestMainWindow(main_);
    ProcessEvents();
  }
  TfrmMain& Main() { return ufTestMainWindow(main_, company.DataModule(), services); }
  // A missing form is reported here but the null is still returned, so each test asserts on it
  // before use.
  TfrmSnapShot* Open() {
    auto* form = ufOpenFromMenu<TfrmSnapShot>(Main(), "mnuSnapshot", "frmSnapShot");
    EXPECT_NE(form, nullptr);
    return form;
  }
  static std::string Text(TfrmSnapShot* Form, const char* Figure) { return Form->Figure(Figure)->Text(); }
  // Calls the figure's key handler directly, so no focus is needed. An exception from the
  // drill-down passes through to the test.
  static void Enter(TfrmSnapShot* Form, const char* Figure) {
    char key = '\r';
    Form->Figure(Figure)->OnKeyPress(Form->Figure(Figure), key);
    ProcessEvents();
  }
  TTesselTable& Settings() { return *company.DataModule().tblSysRsc; }

  TFixtureCompany company;
  FixedClock clock;
  TShellServices services;
  TScriptedAnswerer answers;
  std::function<void()> OnBankTotal;
  TfrmMain* main_ = nullptr;
};

TEST_F(SnapshotFormTest, OpensFromItsCommandOnceAndShowsTheFigures) {
  EXPECT_TRUE(Main().MenuItem("mnuSnapshot")->Visible());
  TfrmSnapShot* form = Open();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Caption(), "Financial Snapshot");
  EXPECT_TRUE(form->pnlMain->Visible());
  EXPECT_FALSE(form->pnlDetail->Visible());
  // Only the Today figures offer their button.
  EXPECT_TRUE(form->Figure("edtSO_D")->rShowButton());
  EXPECT_FALSE(form->Figure("edtSO_M")->rShowButton());
  EXPECT_FALSE(form->Figure("edtSO_Y")->rShowButton());
  EXPECT_FALSE(form->Figure("edtTotalBankBalance")->rShowButton());

  form->btnReUpdate->Click();
  // The two blanks at the end are part of the shown text, so a comparison without them fails;
  // edtOpen_SO_Y has none.
  EXPECT_EQ(Text(form, "edtInvoiced_AR_D"), "105.00  ");
  EXPECT_EQ(Text(form, "edtInvoiced_AR_M"), "315.00  ");
  EXPECT_EQ(Text(form, "edtInvoiced_AR_Y"), "367.50  ");
  EXPECT_EQ(Text(form, "edtPayment_AR_D"), "100.00  ");
  EXPECT_EQ(Text(form, "edtTotal_AR_Y"), "267.50  ");
  EXPECT_EQ(Text(form, "edtInvoiced_D"), "0.00  ");
  EXPECT_EQ(Text(form, "edtOpen_SO_Y"), "0.00");
  EXPECT_EQ(Text(form, "edtTotalBankBalance"), "1234.50  ");
  EXPECT_FALSE(form->pnlProgress->Visible());
  EXPECT_TRUE(form->btnSetup->Enabled());

  // The toolbar button brings the same window back.
  Main().upButtonClick(Main().spbSnapShot);
  ProcessEvents();
  EXPECT_EQ(Main().ChildForm("frmSnapShot"), form);
  upScreenshotForm(form, "snapshot-main");
}

TEST_F(SnapshotFormTest, TimerUpdatesOneSecondAfterOpeningThenEveryStoredInterval) {
  // A text that is no number falls back to 1200 seconds.
  upSetRsc(Settings(), kSnapIntervalSetting, "RSCDATA", "abc");
  TfrmSnapShot* form = Open();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Interval(), 1200);
  EXPECT_TRUE(form->tmrAutoUpDate->Enabled());
  EXPECT_EQ(form->tmrAutoUpDate->Interval(), 1000);
  // Opening computes nothing: the figures stay empty until the timer's first tick, which is 1000
  // ms away. The test calls the handler itself instead of waiting.
  EXPECT_EQ(Text(form, "edtInvoiced_AR_M"), "");
  form->tmrAutoUpDate->OnTimer(form->tmrAutoUpDate);
  EXPECT_EQ(Text(form, "edtInvoiced_AR_M"), "315.00  ");
  EXPECT_EQ(form->tmrAutoUpDate->Interval(), 1200 * 1000);

  // Setup shows the interval; 0 minutes 0 seconds stores "0" and stops it.
  form->btnSetup->Click();
  EXPECT_TRUE(form->pnlInterval->Visible());
  EXPECT_FALSE(form->tmrAutoUpDate->Enabled());
  // 1200 seconds are split into 20 minutes and 0 seconds, so setting the minutes to 0 makes the
  // whole interval 0.
  EXPECT_EQ(form->sedtMinutes->Value(), 20);
  EXPECT_EQ(form->sedtSeconds->Value(), 0);
  form->sedtMinutes->SetValue(0);
  form->btnOK->Click();
  EXPECT_FALSE(form->pnlInterval->Visible());
  EXPECT_EQ(ufGetRsc(Settings(), kSnapIntervalSetting, "RSCDATA"), "0");
  EXPECT_FALSE(form->tmrAutoUpDate->Enabled());
  // Update still works.
  AddSnapInvoice(3, 20, 10);
  form->btnReUpdate->Click();
  EXPECT_EQ(Text(form, "edtInvoiced_AR_M"), "325.00  ");
  // Cancel keeps the interval; the timer stays off at 0.
  form->btnSetup->Click();
  form->sedtMinutes->SetValue(5);
  form->btnCancel->Click();
  // The 5 minutes would have made it 300.
  EXPECT_EQ(form->Interval(), 0);
  EXPECT_FALSE(form->tmrAutoUpDate->Enabled());
}

TEST_F(SnapshotFormTest, StoredZeroGivesOneUpdateAfterOpeningAndNoneAfter) {
  upSetRsc(Settings(), kSnapIntervalSetting, "RSCDATA", "0");
  TfrmSnapShot* form = Open();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Interval(), 0);
  // A stored 0 is a valid interval, unlike the text abc, and stops only the repetition: the first
  // tick is still due.
  EXPECT_TRUE(form->tmrAutoUpDate->Enabled());
  form->tmrAutoUpDate->OnTimer(form->tmrAutoUpDate);
  EXPECT_EQ(Text(form, "edtInvoiced_AR_M"), "315.00  ");
  EXPECT_FALSE(form->tmrAutoUpDate->Enabled());
}

TEST_F(SnapshotFormTest, ASecondUpdateOrADrillDownWhileOneRunsIsRefused) {
  TfrmSnapShot* form = Open();
  ASSERT_NE(form, nullptr);
  // A full update runs before the hook is set, so the drill-downs have figures to open and it is
  // the running update that refuses them.
  form->btnReUpdate->Click();
  // Counts the calls for the bank total. If the second update were let in, it would come here
  // again; the early return would keep it from nesting without end, and the count would no longer
  // be 1.
  int nested = 0;
  OnBankTotal = [&] {
    // The bank total is the last figure: the update is still running.
    if (nested++ > 0) return;
    EXPECT_TRUE(TfrmSnapShot::ufUpdateRunning());
    EXPECT_FALSE(form->btnReUpdate->Enabled());
    // The handler is called directly, so the disabled button cannot be what stops the second
    // update.
    form->btnReUpdateClick(form->btnReUpdate);
    Enter(form, "edtInvoiced_AR_M");
    Enter(form, "edtInvoiced_AR_Y");
    EXPECT_FALSE(form->pnlDetail->Visible());
    EXPECT_FALSE(form->pnlYTD->Visible());
  };
  form->btnReUpdate->Click();
  EXPECT_EQ(nested, 1);
  EXPECT_TRUE(answers.Texts().empty());
  EXPECT_FALSE(TfrmSnapShot::ufUpdateRunning());
  EXPECT_TRUE(form->btnReUpdate->Enabled());
}

TEST_F(SnapshotFormTest, DayAndMonthDrillDownsListTheDocumentsAndGiveTheTableBack) {
  TfrmSnapShot* form = Open();
  ASSERT_NE(form, nullptr);
  form->btnReUpdate->Click();
  // The list works on this shared table itself, so its state is noted here and compared after
  // closing.
  TCTable& invoices = *company.DataModule().tblInvoHd;
  if (!invoices.Active()) invoices.Open();
  const std::string index = invoices.IndexName();
  const bool filtered = invoices.Filtered();
  const std::string filter = invoices.Filter();

  // A zero figure has nothing to list: one message, and the main panel stays.
  Enter(form, "edtInvoiced_D");
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"There is no detail record for this option."});
  EXPECT_TRUE(form->pnlMain->Visible());
  EXPECT_FALSE(form->pnlDetail->Visible());

  Enter(form, "edtInvoiced_AR_M");
  ASSERT_TRUE(form->pnlDetail->Visible());
  EXPECT_EQ(form->lblDetailTitle->Caption(), "AR Invoiced MTD");
  EXPECT_FALSE(form->btnSetup->Enabled());
  ASSERT_EQ(form->srcDetail->DataSet(), &invoices);
  std::vector<std::string> dates;
  // Counts what the list lets through: the invoices of 2 and 15 March, not the one of 10 January.
  for (invoices.First(); !invoices.Eof(); invoices.Next()) dates.push_back(ToString(invoices.FieldByName("TOTAL")->AsCurrency()));
  EXPECT_EQ(dates.size(), 2u);
  EXPECT_EQ(form->grdDetailInfo->r_Fields, "Invo_Date, Invo_No, Term, SubTotal, Total");
  std::vector<std::string> columns;
  for (int i = 0; i < form->grdDetailInfo->Columns().Count(); ++i) {
    columns.push_back(form->grdDetailInfo->Columns()[i]->Title().Caption);
  }
  EXPECT_EQ(columns, (std::vector<std::string>{"Date", "Number", "Terms", "SubTotal", "Total"}));
  upScreenshotForm(form, "snapshot-detail");
  form->btnCloseDetail->Click();
  EXPECT_TRUE(form->pnlMain->Visible());
  EXPECT_TRUE(form->btnSetup->Enabled());
  EXPECT_EQ(invoices.IndexName(), index);
  EXPECT_EQ(invoices.Filtered(), filtered);
  EXPECT_EQ(invoices.Filter(), filter);
  EXPECT_TRUE(invoices.Active());
  EXPECT_EQ(invoices.MasterFields(), "CUST_ID");
  EXPECT_EQ(form->srcDetail->DataSet(), nullptr);
}

TEST_F(SnapshotFormTest, DrillDownWhoseFillFailsGivesTheTableBack) {
  TfrmSnapShot* form = Open();
  ASSERT_NE(form, nullptr);
  form->btnReUpdate->Click();
  TCTable& receipts = *company.DataModule().tblArpHd;
  if (!receipts.Active()) receipts.Open();
  // Sets a filter beforehand, so that giving back the old state can be told from merely clearing
  // it.
  receipts.SetFilter("PAID_AMT > 1");
  receipts.SetFiltered(true);
  const std::string filter = receipts.Filter();
  const std::string index = receipts.IndexName();
  // The list's source fails as it takes the filtered table.
  form->srcDetail->OnDataChange = [](TDataSource*, TField*) { throw std::runtime_error("fill failed"); };
  EXPECT_THROW(Enter(form, "edtPayment_AR_D"), std::runtime_error);
  form->srcDetail->OnDataChange = nullptr;
  EXPECT_TRUE(form->pnlMain->Visible());
  EXPECT_FALSE(form->pnlDetail->Visible());
  EXPECT_TRUE(form->btnSetup->Enabled());
  // The exception reaches the caller, and by then index, filter and source must be as before; a
  // half-changed table would carry over into the next drill-down.
  EXPECT_TRUE(receipts.Active());
  EXPECT_TRUE(receipts.Filtered());
  EXPECT_EQ(receipts.Filter(), filter);
  EXPECT_EQ(receipts.IndexName(), index);
  EXPECT_EQ(form->srcDetail->DataSet(), nullptr);
  // The next drill-down works.
  Enter(form, "edtPayment_AR_D");
  EXPECT_TRUE(form->pnlDetail->Visible());
  // The one receipt of 15 March; closing then brings the earlier filter back.
  EXPECT_EQ(receipts.RecordCount(), 1);
  form->btnCloseDetail->Click();
  EXPECT_EQ(receipts.Filter(), filter);
}

TEST_F(SnapshotFormTest, YearListRunsDecemberToJanuaryAndOpensAMonthsDetail) {
  TfrmSnapShot* form = Open();
  ASSERT_NE(form, nullptr);
  form->btnReUpdate->Click();
  TCTable& invoices = *company.DataModule().tblInvoHd;
  // The table is not opened here, so if the year list has to open it, it also has to close it.
  const bool wasOpen = invoices.Active();
  const std::string filter = invoices.Filter();
  Enter(form, "edtInvoiced_AR_Y");
  ASSERT_TRUE(form->pnlYTD->Visible());
  EXPECT_EQ(form->lblYTDTitle->Caption(), "AR Invoiced YTD");
  TListView* list = form->lsvDetails;
  // Rows run backwards from December, so a month stands in row 12 - month: March in row 9, January
  // in row 11. The columns are year, month and total.
  ASSERT_EQ(list->RowCount(), 12);
  EXPECT_EQ(list->ColumnTitle(0), "Year");
  EXPECT_EQ(list->Cell(0, 0), "2026");
  EXPECT_EQ(list->Cell(0, 1), "12");
  EXPECT_EQ(list->Cell(11, 1), "1");
  EXPECT_EQ(list->Cell(9, 2), "315.00");
  EXPECT_EQ(list->Cell(11, 2), "52.50");
  EXPECT_EQ(list->Cell(0, 2), "0.00");
  EXPECT_EQ(list->Selected(), 0);
  upScreenshotForm(form, "snapshot-year");

  // December has nothing; March opens its detail.
  form->lsvDetailsDblClick(list);
  EXPECT_EQ(answers.Texts().back(), "There is no detail record for this option.");
  EXPECT_FALSE(form->pnlDetail->Visible());
  list->SetSelected(9);
  Word enter = VK_RETURN;
  form->lsvDetailsKeyDown(list, enter, {});
  ASSERT_TRUE(form->pnlDetail->Visible());
  EXPECT_EQ(form->lblDetailTitle->Caption(), "AR Invoiced MTD");
  EXPECT_EQ(invoices.RecordCount(), 2);
  form->btnCloseDetail->Click();
  // Closing the detail goes back one step, to the year list it was opened from. The setup button
  // stays off until that list is closed as well.
  EXPECT_TRUE(form->pnlYTD->Visible());
  EXPECT_FALSE(form->btnSetup->Enabled());
  Word escape = VK_ESCAPE;
  form->lsvDetailsKeyDown(list, escape, {});
  EXPECT_TRUE(form->pnlMain->Visible());
  EXPECT_TRUE(form->btnSetup->Enabled());
  EXPECT_EQ(invoices.Active(), wasOpen);
  EXPECT_EQ(invoices.Filter(), filter);
  EXPECT_EQ(invoices.MasterFields(), "CUST_ID");
}

TEST_F(SnapshotFormTest, PrintsTheShownFiguresAndRefusesAnyOtherList) {
  TfrmSnapShot* form = Open();
  ASSERT_NE(form, nullptr);
  form->btnReUpdate->Click();
  TReportOutputRecorder recorder;
  form->btnPrint->Click();
  ProcessEvents();
  ASSERT_EQ(recorder.Outputs.size(), 1u);
  const TPageModel& pages = recorder.Outputs[0].Pages;
  EXPECT_EQ(recorder.Outputs[0].ReportTitle, "Financial Snapshot Report");
  // Printed without the two blanks that the window shows.
  EXPECT_EQ(PrintedTexts(pages, "qrlblARSale_M"), std::vector<std::string>{"315.00"});
  EXPECT_EQ(PrintedTexts(pages, "qrlblARSale_Y"), std::vector<std::string>{"367.50"});
  EXPECT_EQ(PrintedTexts(pages, "qrlblARTotal_Y"), std::vector<std::string>{"267.50"});
  EXPECT_EQ(PrintedTexts(pages, "qrlblOOS_Y"), std::vector<std::string>{"0.00"});
  EXPECT_EQ(PrintedTexts(pages, "qrlblTotalBankBalance"), std::vector<std::string>{"1234.50"});
  EXPECT_EQ(PrintedTexts(pages, "qrlblSubTitle"),
            std::vector<std::string>{"Date: " + ufDateToText(ProgramSettings().gDateFormat, EncodeDate(2026, 3, 15))});
  EXPECT_EQ(ufSnapShotReport(), nullptr) << "each print uses a new report form";
  TempDir dir;
  const std::string pdf = (dir.path() / "snapshot.pdf").string();
  recorder.Outputs[0].WritePdf(pdf);
  // Reads the text back from a written PDF, so the figures are checked as drawn and not just in
  // the page model.
  const std::vector<std::string> pdfPages = PdfPageTexts(pdf);
  ASSERT_EQ(pdfPages.size(), 1u);
  for (const char* figure : {"Financial Snapshot Report", "315.00", "367.50", "267.50", "1234.50", "Total A/R"}) {
    EXPECT_NE(pdfPages[0].find(figure), std::string::npos) << figure;
  }

  // 34 or 36 texts, or another print type, print nothing.
  std::vector<std::string> lines(34, "x");
  // 35 is the accepted count, so one text fewer and one text more are both refused.
  for (std::size_t count : {34u, 36u}) {
    lines.resize(count, "x");
    (new TfrmSnapShotReport(nullptr))->upPrintSnapshot("ptPreview", &lines);
    ProcessEvents();
    EXPECT_EQ(answers.Texts().back(), "There is no data to print!");
  }
  (new TfrmSnapShotReport(nullptr))->upPrintSnapshot("ptPreview", nullptr);
  ProcessEvents();
  EXPECT_EQ(answers.Texts().back(), "There is no data to print!");
  // With the right count the print type is the only thing wrong, so the other message shows.
  lines.resize(35, "x");
  (new TfrmSnapShotReport(nullptr))->upPrintSnapshot("ptFax", &lines);
  ProcessEvents();
  EXPECT_EQ(answers.Texts().back(), "Unknow print type!");
  EXPECT_EQ(recorder.Outputs.size(), 1u);
}

}  // namespace
}  // namespace norvik::test
