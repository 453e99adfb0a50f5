// The report form skeleton through a sample report on the base books: its
// work table, the no-data test, criteria lines, the period label, preview
// then print, two processes at once, and the runs that must stop.

#include "reports/common/forms/report_form.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "../../../reporting/rules/report_rows.h"
#include "common/forms/notice_boxes.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/exceptions.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_preview.h"
#include "platform/ui/message_service.h"
#include "sample_report.h"
#include "support/books_builder.h"
#include "support/fixture_company.h"
#include "support/forked_process.h"
#include "support/render_log.h"
#include "support/report_output_recorder.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

class ReportFormTest : public ::testing::Test {
 protected:
  // The body runs after the members are constructed, so the application is there before a test
  // builds a form, but company_ and books_ cannot count on it.
  ReportFormTest() { EnsureTestApplication(); }

  // The work tables (tmp*) in the company's id folder.
  std::vector<std::string> IdFolderTmpFiles() const {
    // The folder name is appended without a separator, so CompanyFolder() has to end in one. The
    // iterator throws if the ID folder does not exist.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(company_.CompanyFolder() + "ID")) {
      const std::string name = entry.path().filename().string();
      // rfind with position 0 can match only at the start, so this is a prefix test: "tmp7.DB" is
      // taken, "Xtmp.DB" is not.
      if (name.rfind("tmp", 0) == 0) names.push_back(name);
    }
    return names;
  }

  // Both dates travel in one value, separated by a comma and written month first:
  // "03/01/2026,03/31/2026" is 1 to 31 March 2026.
  static void StorePeriod(const std::string& Key, const std::string& Period) {
    AddReportRow(ValueRow(Key, "Date", Period));
  }

  // books_ is built from company_, so company_ has to be declared first; it is then also destroyed
  // after books_.
  TFixtureCompany company_;
  TBooksBuilder books_{company_};
  TNoticeBoxes notices_;
  TScriptedAnswerer answers_;
};

TEST_F(ReportFormTest, TheWorkTableLivesInTheIdFolderIsEmptiedPerRunAndGoesWithTheForm) {
  StorePeriod(kSampleKey, "03/01/2026,03/31/2026");
  auto report = std::make_unique<TSampleJournalRpt>();
  // The name is made at run time, so the test asks the form for it. It replaces the "act.DB" that
  // the report's constructor sets first.
  const std::string name = report->WorkTables().NameOf(*report->dbtblLines);
  ASSERT_EQ(name.rfind("tmp", 0), 0u) << name;
  EXPECT_EQ(report->dbtblLines->TableName(), name);
  // Without this check an empty folder would let the loop below pass without comparing a single
  // file.
  ASSERT_FALSE(IdFolderTmpFiles().empty());
  for (const std::string& file : IdFolderTmpFiles()) EXPECT_EQ(file.rfind(name, 0), 0u) << file;

  // Two generations: the second starts from an empty table, so nothing doubles.
  for (int run = 1; run <= 2; ++run) {
    ASSERT_TRUE(report->qrpQuickReport->Prepare()) << run;
    // The count is what reveals leftover rows: a second fill on top of the first would give 20
    // lines, while the total would still be 0.00 because debits and credits cancel out.
    EXPECT_EQ(report->dbtblLines->RecordCount(), 10) << run;  // J2..J5 lines and the zero line
    const TPageModel& model = *report->qrpQuickReport->PageModel();
    EXPECT_EQ(PrintedTexts(model, "qrpDBCalcAMOUNTSfx"), std::vector<std::string>{"0.00"}) << run;
  }
  EXPECT_EQ(report->Fills, 2);
  // The files go when the form is destroyed, so the report has to be released before the folder is
  // checked.
  report.reset();
  EXPECT_TRUE(IdFolderTmpFiles().empty());
  EXPECT_TRUE(answers_.Texts().empty());
}

TEST_F(ReportFormTest, LinesPrintTheirAmountsBlankWhenZeroAndThePdfHoldsTheFigures) {
  StorePeriod(kSampleKey, "03/01/2026,04/15/2026");
  // The lambda is called on the spot and only builds the row. The row is stored under kSampleKey,
  // the caption the report is constructed with, and narrows the fill to account 6200 on top of the
  // period.
  AddReportRow([] {
    TReportRow row;
    row.FormName = kSampleKey;
    row.FieldName = "ACCT_NO";
    row.FieldDesName = "Account";
    row.Operator = "=";
    row.ParaMemo = "'6200'";
    row.FieldDes = "Equal to '6200'";
    return row;
  }());
  TSampleJournalRpt report;
  TReportOutputRecorder recorder;
  report.qrpQuickReport->Preview();
  ASSERT_EQ(recorder.Outputs.size(), 1u);
  const TPageModel& model = recorder.Outputs[0].Pages;
  // 6200: the zero line of 10 Mar, then 40.00 on 1 Apr.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtAMOUNT"), (std::vector<std::string>{"", "40.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtACCT_NO"), (std::vector<std::string>{"6200", "6200"}));
  // The zero line adds nothing to the total, so 0.00 + 40.00 gives 40.00.
  EXPECT_EQ(PrintedText(model, 1, "qrpSummary", "qrpDBCalcAMOUNTSfx"), "40.00");
  EXPECT_EQ(PrintedText(model, 1, "qrpPageHeader", "qrpLblCompanyName"),
            ProgramSettings().gCompanyName);
  EXPECT_EQ(PrintedText(model, 1, "qrpPageHeader", "qrpLblPeriod"),
            "Period : 3/1/2026 ~ 4/15/2026");
  EXPECT_EQ(BandPages(model, "qrpSummary"), std::vector<int>{1});

  TempDir dir;
  recorder.Outputs[0].WritePdf(dir.file("sample.pdf"));
  const std::vector<std::string> pages = PdfPageTexts(dir.file("sample.pdf"));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NE(pages[0].find("Sample Journal"), std::string::npos) << pages[0];
  EXPECT_NE(pages[0].find("40.00"), std::string::npos) << pages[0];
  EXPECT_NE(pages[0].find("Criteria: Account '6200'"), std::string::npos) << pages[0];
  // The screenshot is optional and nothing is asserted on it. The preview gets an empty print
  // callback because its button is not used here.
  if (const char* folder = std::getenv("NORVIK_PRINT_PNG_DIR")) {
    TQRPreview preview(nullptr, model, [] {});
    preview.SetBounds(0, 0, 1280, 800);
    preview.Show();
    SaveScreenshot(&preview, std::string(folder) + "/sample_journal_preview.png");
  }
}

TEST_F(ReportFormTest, NoRecordShowsTheNoDataMessageAndNoPreview) {
  // The books have no lines in January 2025, so the fill leaves the work table empty. Preview()
  // and Print() each report this once, hence two messages, and the texts must match down to the
  // double space.
  StorePeriod(kSampleKey, "01/01/2025,01/31/2025");
  TSampleJournalRpt report;
  TReportOutputRecorder recorder;
  report.qrpQuickReport->Preview();
  report.qrpQuickReport->Print();
  EXPECT_TRUE(recorder.Outputs.empty());
  EXPECT_EQ(answers_.Texts(), (std::vector<std::string>{"There is no data  to display",
                                                        "There is no data  to display"}));
}

TEST_F(ReportFormTest, ThreeStoredCriteriaBecomeThreeLinesOnTheHeadingBand) {
  // The criteria exclude the value "~", which no journal line holds, so they add heading lines
  // without removing any rows.
  const char* fields[] = {"ACCT_NO", "JOUR_TYPE", "JOURDT_ID"};
  for (const char* field : fields) {
    TReportRow row;
    row.FormName = kSampleKey;
    row.FieldName = field;
    row.FieldDesName = field;
    row.Operator = "][";
    row.ParaMemo = "'~'";
    row.FieldDes = std::string("Not '~'");
    AddReportRow(row);
  }
  TSampleJournalRpt report;
  // Designed 30 px high, 15 px more per line.
  EXPECT_EQ(report.qrpPageHeader1->Height(), 75);
  TReportOutputRecorder recorder;
  report.qrpQuickReport->Preview();
  ASSERT_EQ(recorder.Outputs.size(), 1u);
  const TPrintedBand* band = recorder.Outputs[0].Pages.Page(1).Band("qrpPageHeader1");
  ASSERT_NE(band, nullptr);
  EXPECT_EQ(band->Rect.Height, 75);
  for (int i = 0; i < 3; ++i) {
    const TPrintedControl* label = band->Control("qrpLblAdded" + std::to_string(i));
    ASSERT_NE(label, nullptr) << i;
    // The first line starts at the designed band height and each further one 15 px lower: 30, 45
    // and 60.
    EXPECT_EQ(label->Rect.Top - band->Rect.Top, 30 + 15 * i) << i;
    EXPECT_EQ(label->Rect.Left - band->Rect.Left, 10) << i;
    EXPECT_EQ(label->Text, std::string("Criteria: ") + fields[i] + " '~'") << i;
  }
  // The labels are numbered from 0, so this name would belong to a fourth criteria line.
  EXPECT_EQ(band->Control("qrpLblAdded3"), nullptr);
  // The criteria select every line of the books.
  EXPECT_EQ(report.dbtblLines->RecordCount(), 14);
}

TEST_F(ReportFormTest, WithoutAStoredPeriodBothDatesAreDayZero) {
  TSampleJournalRpt report;
  TReportOutputRecorder recorder;
  report.qrpQuickReport->Preview();
  ASSERT_EQ(recorder.Outputs.size(), 1u);
  // Date value 0 is 30 December 1899. The report still reaches the preview because two zero dates
  // mean no date condition, not an empty period.
  EXPECT_EQ(PrintedText(recorder.Outputs[0].Pages, 1, "qrpPageHeader", "qrpLblPeriod"),
            "Period : 12/30/1899 ~ 12/30/1899");
}

// Emulates the preview window: its print button prints the pages it shows.
class TPreviewThenPrint : public TReportOutputSystem {
 public:
  // The scope installs this object as the output system, so a test must construct it before it
  // calls Preview().
  TPreviewThenPrint() : scope_(*this) {}
  void Preview(TQuickReport&, const TPageModel& Pages) override {
    Previewed = Pages.Dump();
    // The callback holds Pages by reference, which is valid because the preview window lives only
    // inside this call. The button is clicked twice to show that printing once does not use up the
    // pages.
    TQRPreview preview(nullptr, Pages, [this, &Pages] { Printed.push_back(Pages.Dump()); });
    ClickControl(preview.btnPrint);
    ClickControl(preview.btnPrint);
  }
  bool Print(TQuickReport&, const TPageModel&) override { return true; }
  std::string Previewed;
  std::vector<std::string> Printed;

 private:
  TReportOutputScope scope_;
};

TEST_F(ReportFormTest, PrintingFromThePreviewPrintsThePreviewedPagesWithoutAnEvent) {
  StorePeriod(kSampleKey, "03/01/2026,03/31/2026");
  TSampleJournalRpt report;
  TPreviewThenPrint output;
  report.qrpQuickReport->Preview();
  ASSERT_EQ(output.Printed.size(), 2u);
  EXPECT_EQ(output.Printed[0], output.Previewed);
  EXPECT_EQ(output.Printed[1], output.Previewed);
  // One preview and two prints share a single generation. If each print built the report anew,
  // there would be 3 fills and 30 detail events instead of 1 and 10.
  EXPECT_EQ(report.Fills, 1);
  EXPECT_EQ(report.DetailEvents, 10);
}

TEST_F(ReportFormTest, AnOpenFailureEndsTheRunWithItsMessageAndNoOutput) {
  StorePeriod(kSampleKey, "03/01/2026,03/31/2026");
  TReportOutputRecorder recorder;
  {
    // The constructor only keeps the table name, so the failure comes later, when InsertData opens
    // its query. The inner block destroys the report before the folder is checked.
    TSampleJournalRpt report(kSampleKey, "NOSUCHTABLE");
    EXPECT_THROW(report.qrpQuickReport->Preview(), EAbort);
  }
  EXPECT_TRUE(recorder.Outputs.empty());
  ASSERT_EQ(answers_.Texts().size(), 1u);
  EXPECT_NE(answers_.Texts()[0].find("NOSUCHTABLE"), std::string::npos) << answers_.Texts()[0];
  EXPECT_TRUE(IdFolderTmpFiles().empty());
}

TEST_F(ReportFormTest, AWorkTableThatCannotBeEmptiedStopsTheRun) {
  StorePeriod(kSampleKey, "03/01/2026,03/31/2026");
  TReportOutputRecorder recorder;
  {
    TSampleJournalRpt report;
    // A first good run brings Fills to 1, so the check below can tell whether the failed run
    // reached InsertData.
    ASSERT_TRUE(report.qrpQuickReport->Prepare());
    // Another holder keeps the work table open exclusively: emptying fails.
    report.dbtblLines->Close();
    const std::string name = report.WorkTables().NameOf(*report.dbtblLines);
    TCTable other(nullptr);
    other.SetDatabaseName(kIdDatabaseName);
    other.SetTableName(name);
    other.SetExclusive(true);
    other.Open();
    // Unlike the failed open, this run ends with a message and no exception. Fills stays at 1
    // because the table is emptied before InsertData is called.
    report.qrpQuickReport->Preview();
    EXPECT_EQ(report.Fills, 1);
    // Released before the block ends, where the report is destroyed and its table file has to go.
    other.Close();
  }
  EXPECT_TRUE(recorder.Outputs.empty());
  EXPECT_EQ(answers_.Texts(), std::vector<std::string>{"upEmptyTable error!"});
  EXPECT_TRUE(IdFolderTmpFiles().empty());
}

TEST_F(ReportFormTest, TwoProcessesRunTheReportAtOnceWithoutMeeting) {
  StorePeriod(kSampleKey, "03/01/2026,03/31/2026");
  // Each child process runs this loop and answers every known step with one message. The steps
  // have an order: "create" must come first, since "run" and "free" use the report it makes. An
  // empty step ends the loop just as "end" does.
  const auto body = [](StepChannel& channel) {
    std::unique_ptr<TSampleJournalRpt> report;
    for (std::string step = channel.Receive(); !step.empty() && step != "end";
         step = channel.Receive()) {
      if (step == "create") {
        report = std::make_unique<TSampleJournalRpt>();
        channel.Send(report->WorkTables().NameOf(*report->dbtblLines));
      } else if (step == "run") {
        const bool printed = report->qrpQuickReport->Prepare();
        // The reply joins the Prepare() result, the row count and the printed total, so a good run
        // reads "1 10 0.00".
        channel.Send(std::to_string(printed) + " " + std::to_string(report->dbtblLines->RecordCount()) +
                     " " + PrintedTexts(*report->qrpQuickReport->PageModel(), "qrpDBCalcAMOUNTSfx").at(0));
      } else if (step == "free") {
        report.reset();
        channel.Send("freed");
      }
    }
  };
  // Both children start after the period row is stored, so they read the same company folder and
  // the same stored period.
  ForkedProcess first(body);
  ForkedProcess second(body);
  const std::string firstName = first.Ask("create");
  const std::string secondName = second.Ask("create");
  EXPECT_EQ(firstName.rfind("tmp", 0), 0u) << firstName;
  EXPECT_EQ(secondName.rfind("tmp", 0), 0u) << secondName;
  EXPECT_NE(firstName, secondName);
  EXPECT_EQ(first.Ask("run"), "1 10 0.00");
  EXPECT_EQ(second.Ask("run"), "1 10 0.00");
  // The runs alternate so that each process fills its table while the other's still exists. The
  // second runs once more after the first has freed its report, which shows that freeing removes
  // only the process's own table.
  EXPECT_EQ(first.Ask("run"), "1 10 0.00");
  EXPECT_EQ(first.Ask("free"), "freed");
  EXPECT_EQ(second.Ask("run"), "1 10 0.00");
  EXPECT_EQ(second.Ask("free"), "freed");
  // "end" gets no reply, so it is sent with Send; Ask would wait for an answer.
  first.Send("end");
  second.Send("end");
  EXPECT_EQ(first.Wait(), 0);
  EXPECT_EQ(second.Wait(), 0);
  EXPECT_TRUE(IdFolderTmpFiles().empty());
}

}  // namespace
}  // namespace norvik::test
