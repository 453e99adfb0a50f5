// The criteria routines on a report form: the stored order on its table and
// group, the sort field in its query, the criteria lines on its header band,
// and a sample report run with its criteria, previewed and printed through
// the report output recorder.

#include "reporting/forms/report_form_criteria.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "../rules/report_rows.h"
#include "engine/query/dataset/tessel_query.h"
#include "platform/core/string_list.h"
#include "platform/print/page_model.h"
#include "platform/print/printer_settings.h"
#include "platform/print/report_builders.h"
#include "platform/print/report_preview.h"
#include "platform/ui/form.h"
#include "reporting/criteria_filter.h"
#include "reporting/criteria_store.h"
#include "support/fixture_company.h"
#include "support/report_output_recorder.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

class ReportFormCriteriaTest : public ::testing::Test {
 protected:
  ReportFormCriteriaTest() { EnsureTestApplication(); }

  // For a TABLE order, Field is an index name and Component names the table it applies to. For an
  // SQL order, Field is a sort field and Component stays empty.
  static TReportRow OrderRow(std::string Key, std::string TableType, std::string Field,
                             std::string Component = "") {
    TReportRow row;
    row.FormName = std::move(Key);
    row.CriteriaType = "Order";
    row.TableType = std::move(TableType);
    row.FieldName = std::move(Field);
    row.Name = std::move(Component);
    return row;
  }

  TFixtureCompany company_;
};

// The row is stored under CustomerList while the caption is CustomerList_1, so the lookup has to
// drop the instance suffix. The index byCUST_ID goes to the table as it stands, and the group gets
// it without the leading "by". The group named qrpGroup2 is left alone.
TEST_F(ReportFormCriteriaTest, ATableOrderSetsTheIndexAndTheGroupField) {
  AddReportRow(OrderRow("CustomerList", "TABLE", "byCUST_ID", "dbtblCustomer"));
  TForm form(nullptr);
  form.SetCaption("CustomerList_1");
  auto* table = new TCTable(&form);
  table->SetName("dbtblCustomer");
  auto* group = new TQRGroup(&form);
  group->SetName("qrpGroup");
  auto* other = new TQRGroup(&form);
  other->SetName("qrpGroup2");

  // Starting from a non-empty value proves that a TABLE order clears the sort field, so a caller
  // cannot go on with an old one.
  std::string field = "stale";
  upGetReportOrder(form, field);
  EXPECT_EQ(field, "");
  EXPECT_EQ(table->IndexName(), "byCUST_ID");
  EXPECT_EQ(group->DataField(), "CUST_ID");
  EXPECT_EQ(other->DataField(), "");
}

// The stored field goes ahead of the query's own sort field, because a group breaks correctly only
// when its rows arrive sorted by the group field first. The alias stays in the SQL but is cut for
// the group: a.CUST_ID becomes CUST_ID. The group is found although its name is in capitals.
TEST_F(ReportFormCriteriaTest, AnSqlOrderGoesFirstInTheQueryAndGroups) {
  AddReportRow(OrderRow("InvoiceList", "SQL", "a.CUST_ID"));
  TForm form(nullptr);
  form.SetCaption("InvoiceList");
  auto* group = new TQRGroup(&form);
  group->SetName("QRPGROUP");
  TTesselQuery query(nullptr);
  query.SQL().Add("select * from INVOHD a");
  query.SQL().Add("ORDER BY INVO_NO");
  upApplyReportOrderToQuery(form, query);
  EXPECT_EQ(query.SQL()[1], "ORDER BY a.CUST_ID, INVO_NO");
  EXPECT_EQ(group->DataField(), "CUST_ID");

  // A stored sort field that is not a field name changes nothing.
  AddReportRow(OrderRow("Crafted", "SQL", "1;x"));
  form.SetCaption("Crafted");
  // The group still holds CUST_ID from the first half. Emptying it makes the last check show that
  // the rejected field did not reach the group.
  group->SetDataField("");
  upApplyReportOrderToQuery(form, query);
  EXPECT_EQ(query.SQL().Count(), 2);
  EXPECT_EQ(group->DataField(), "");
}

// The first line goes at the given top of 30 and the next ones 15 lower each, at 45 and 60. The
// band ends up 45 taller than its design height of 40, which is 15 for each of the three lines, so
// the last label, ending at 73, fits within 85.
TEST_F(ReportFormCriteriaTest, CriteriaLinesBecomeLabelsOnTheBand) {
  TForm form(nullptr);
  auto* report = new TQuickReport(&form);
  TQRBand* band = AddBand(&form, report, "qrpPageHeader1", rbPageHeader, 40);
  TStringList lines;
  lines.Add("Criteria: Customer 'C001'");
  lines.Add("Criteria: Salesman 'S1'");
  lines.Add("DATERANGE: Date 01/01/2024,01/31/2024");
  upPrintCriteriaDesc(form, *band, lines, 30);
  EXPECT_EQ(band->Height(), 85);
  ASSERT_TRUE(report->Prepare());
  const TPrintedBand* printed = report->PageModel()->Page(1).Band("qrpPageHeader1");
  ASSERT_NE(printed, nullptr);
  // The printed band is checked as well as the designed one, because the new height has to be in
  // effect when the pages are laid out.
  EXPECT_EQ(printed->Rect.Height, 85);
  for (int i = 0; i < 3; ++i) {
    const TPrintedControl* label = printed->Control("qrpLblAdded" + std::to_string(i));
    ASSERT_NE(label, nullptr) << i;
    EXPECT_EQ(label->Text, lines[i]);
    EXPECT_EQ(label->Rect.Left - printed->Rect.Left, 10);
    EXPECT_EQ(label->Rect.Top - printed->Rect.Top, 30 + 15 * i);
    EXPECT_EQ(label->Rect.Height, 13);
  }
}

// A customer list over a query, with the report's criteria spliced in, its
// criteria lines on the first page header, and the balances summed at the end.
class SampleCustomerReport {
 public:
  // The caption is the key under which the criteria are stored, so their rows must be in the table
  // before this object is built. Rows added later change neither the open query nor the header
  // lines.
  explicit SampleCustomerReport(const std::string& Caption = "SampleCustomers") : form(nullptr) {
    form.SetCaption(Caption);
    query = new TTesselQuery(&form);
    query->SetName("dbqryCustomer");
    query->SetDatabaseName(kCompanyDatabase);
    query->SQL().Add("select CUST_NO, CUST_NAME, CURR_BAL from CUSTOMER");
    query->SQL().Add("order by CUST_NO");
    // The criteria change the SQL text, so they go in before Open. The caption is passed as the
    // key, the same one used below for the criteria lines.
    upApplyReportCriteriaToQuery(form.Caption(), *query);
    query->Open();
    auto* source = new TDataSource(&form);
    source->SetDataSet(query);
    report = new TQuickReport(&form);
    report->SetReportTitle("Sample customers");
    report->SetDataSource(source);
    TQRBand* header = AddBand(&form, report, "qrpPageHeader1", rbPageHeader, 40);
    AddLabel(&form, header, "qrpLblTitle", "Customer list", 10, 5)->SetWidth(300);
    // The lines start at 30, below the title at 5, and the header band grows to hold them. Without
    // criteria no label is added.
    upPrintCriteriaDesc(form, *header, *getCriteriaDesc(form.Caption()), 30);
    TQRBand* detail = AddBand(&form, report, "qrpDetail", rbDetail, 20);
    AddDBText(&form, detail, "qrpDBTxtCUST_NO", source, "CUST_NO", 10, 2);
    AddDBText(&form, detail, "qrpDBTxtCUST_NAME", source, "CUST_NAME", 120, 2)->SetWidth(300);
    TQRDBText* balance = AddDBText(&form, detail, "qrpDBTxtCURR_BAL", source, "CURR_BAL", 450, 2);
    balance->SetWidth(120);
    balance->SetAlignment(taRightJustify);
    TQRBand* summary = AddBand(&form, report, "qrpSummary", rbSummary, 24);
    AddLabel(&form, summary, "qrpLblTotal", "Total", 120, 4);
    // The total is calculated from the rows the report prints, so it follows the criteria without
    // a query of its own.
    TQRDBCalc* total = AddDBCalc(&form, summary, "qrpDBCalcCURR_BAL", source, "CURR_BAL", nullptr,
                                 450, 4);
    total->SetWidth(120);
    total->SetAlignment(taRightJustify);
  }

  // The query and the report are created with this form as owner, so they are held as plain
  // pointers and are valid only as long as the form is.
  TForm form;
  TTesselQuery* query;
  TQuickReport* report;
};

// The customer numbers of the detail bands and the printed total, in page order.
struct TPrintedCustomers {
  // Numbers and Balances are filled together from the same detail band, so equal positions belong
  // to the same customer.
  std::vector<std::string> Numbers;
  std::vector<std::string> Balances;
  std::string Total;
  int CriteriaLines = 0;
};

// The controls are read without a check, so the pages must come from a SampleCustomerReport, whose
// detail and summary bands carry these names.
TPrintedCustomers ReadPrinted(const TPageModel& Pages) {
  TPrintedCustomers printed;
  for (const TReportPage& page : Pages.Pages) {
    for (const TPrintedBand& band : page.Bands) {
      if (band.Name == "qrpDetail") {
        printed.Numbers.push_back(band.Control("qrpDBTxtCUST_NO")->Text);
        printed.Balances.push_back(band.Control("qrpDBTxtCURR_BAL")->Text);
      } else if (band.Name == "qrpSummary") {
        printed.Total = band.Control("qrpDBCalcCURR_BAL")->Text;
      } else if (band.Name == "qrpPageHeader1" && page.Number == 1) {
        // The count doubles as the number in the next name to look for: qrpLblAdded0, then
        // qrpLblAdded1, until one is missing. With two criteria the loop stops at 2. This relies
        // on the labels being numbered from 0 without a gap.
        while (band.Control("qrpLblAdded" + std::to_string(printed.CriteriaLines)) != nullptr) {
          ++printed.CriteriaLines;
        }
      }
    }
  }
  return printed;
}

// Four customers beside the fixture's C001 (balance set to 300.00 here).
struct TSampleCustomer {
  const char* No;
  const char* Name;
  // Whole cents, so the balances are exact: 125050 is 1,250.50 and -7525 is -75.25.
  std::int64_t Cents;
};
constexpr TSampleCustomer kSampleCustomers[] = {
    {"C002", "Alder Works", 125050},
    {"C003", "Birch Trading", 40000},
    {"C004", "Cedar Hall", -7525},
    {"C005", "Dogwood Ltd", 99},
};

void AddSampleCustomers() {
  TCTable customers(nullptr);
  customers.SetDatabaseName(kCompanyDatabase);
  customers.SetTableName("CUSTOMER.DB");
  customers.Open();
  // The first record is taken to be the fixture's own customer, so this has to run before others
  // are appended.
  customers.First();
  customers.Edit();
  customers.FieldByName("CURR_BAL")->SetAsCurrency(300);
  customers.Post();
  int id = 900;
  for (const TSampleCustomer& customer : kSampleCustomers) {
    customers.Append();
    customers.FieldByName("CUST_ID")->SetAsString(std::to_string(++id));
    customers.FieldByName("CUST_NO")->SetAsString(customer.No);
    customers.FieldByName("CUST_NAME")->SetAsString(customer.Name);
    // The raw currency value counts ten-thousandths, so cents are multiplied by 100: 99 cents
    // become 9900, which is 0.99.
    customers.FieldByName("CURR_BAL")->SetAsCurrency(Currency::FromRaw(customer.Cents * 100));
    customers.Post();
  }
}

TReportRow CustomerCriterion(std::string Key, std::string Field, std::string Type,
                             std::string Op, std::string Values) {
  TReportRow row;
  row.FormName = std::move(Key);
  row.FieldName = std::move(Field);
  // Field has been moved from by now, so the name is read back from the row.
  row.FieldDesName = row.FieldName;
  row.FieldType = std::move(Type);
  row.Operator = std::move(Op);
  row.ParaMemo = std::move(Values);
  row.FieldDes = "set";
  return row;
}

// The apostrophe inside the name is the hard part: the stored value is 'O'Brien Supplies' with the
// inner quote not doubled, and the query must still find exactly that customer. The same sample is
// then printed and previewed, and both outputs are compared.
TEST_F(ReportFormCriteriaTest, ASampleReportPreviewsAndPrintsThroughTheRecorder) {
  {
    TCTable customers(nullptr);
    customers.SetDatabaseName(kCompanyDatabase);
    customers.SetTableName("CUSTOMER.DB");
    customers.Open();
    customers.First();
    customers.Edit();
    customers.FieldByName("CUST_NAME")->SetAsString("O'Brien Supplies");
    // 421000 ten-thousandths are 42.10, the amount expected below both as the balance and as the
    // total.
    customers.FieldByName("CURR_BAL")->SetAsCurrency(Currency::FromRaw(421000));
    customers.Post();
  }
  TReportRow criterion;
  criterion.FormName = "SampleCustomers";
  criterion.FieldName = "CUST_NAME";
  criterion.FieldDesName = "Customer";
  criterion.Operator = "=";
  criterion.ParaMemo = "'O'Brien Supplies'";
  criterion.FieldDes = "Equal to 'O'Brien Supplies'";
  AddReportRow(criterion);

  // The printer settings are shared by the whole process, so they are kept here and put back as
  // soon as both outputs are made. That happens before the first ASSERT, which could leave the
  // test early and pass them on to other tests.
  const TQRPrinterSettings saved = QRPrinter();
  // The recorder has to exist before Print and Preview are called, since it collects what they put
  // out.
  TReportOutputRecorder recorder;
  SampleCustomerReport sample;
  QRPrinter() = {"Office Laser", 2, 0.5};
  // The flag is switched between the two calls, and each recorded output is expected to hold the
  // value it had at that moment.
  sample.report->SetDisplayPrintDialog(false);
  sample.report->Print();
  sample.report->SetDisplayPrintDialog(true);
  sample.report->Preview();
  QRPrinter() = saved;

  ASSERT_EQ(recorder.Outputs.size(), 2u);
  const TRecordedOutput& printed = recorder.Outputs[0];
  EXPECT_EQ(printed.Kind, TRecordedOutputKind::Print);
  EXPECT_EQ(printed.PrinterName, "Office Laser");
  EXPECT_EQ(printed.Copies, 2);
  EXPECT_EQ(printed.PageFraction, 0.5);
  EXPECT_FALSE(printed.DisplayPrintDialog);
  EXPECT_EQ(recorder.Outputs[1].Kind, TRecordedOutputKind::Preview);
  EXPECT_TRUE(recorder.Outputs[1].DisplayPrintDialog);

  const std::string text = ReportPdfText(*sample.report);
  EXPECT_NE(text.find("Customer list"), std::string::npos) << text;
  EXPECT_NE(text.find("Criteria: Customer 'O'Brien Supplies'"), std::string::npos) << text;
  EXPECT_NE(text.find(fixture::kCustomerNo), std::string::npos) << text;
  EXPECT_NE(text.find("O'Brien Supplies"), std::string::npos) << text;
  EXPECT_EQ(sample.query->RecordCount(), 1);

  // The one customer the criterion selects, and the total of its balance alone.
  const TPrintedCustomers onPaper = ReadPrinted(printed.Pages);
  EXPECT_EQ(onPaper.Numbers, std::vector<std::string>{fixture::kCustomerNo});
  EXPECT_EQ(onPaper.Balances, std::vector<std::string>{"$42.10"});
  EXPECT_EQ(onPaper.CriteriaLines, 1);
  EXPECT_EQ(onPaper.Total, "$42.10");
}

TEST_F(ReportFormCriteriaTest, TheSampleReportListsAndTotalsTheRowsItsCriteriaSelect) {
  AddSampleCustomers();
  // Balances: C001 300.00, C002 1,250.50, C003 400.00, C004 -75.25, C005 0.99.
  struct Case {
    std::string key;
    // The cases show what the stored operators select: "[]" takes the listed values, "][" takes
    // everything but them, and "<>" with two values takes the range between them, not inequality.
    // Several criteria must all hold. In SampleBoth, C003 falls to the first and C004, with
    // -75.25, to the second, which leaves 300.00 + 1,250.50 + 0.99 = 1,551.49.
    std::vector<TReportRow> criteria;
    std::vector<std::string> numbers;
    std::string total;
  } const cases[] = {
      {"SampleList", {CustomerCriterion("SampleList", "CUST_NO", "STRING", "[]", "'C002','C004'")},
       {"C002", "C004"}, "$1,175.25"},
      {"SampleBetween", {CustomerCriterion("SampleBetween", "CURR_BAL", "FLOAT", "<>", "0,500")},
       {"C001", "C003", "C005"}, "$700.99"},
      {"SampleBoth",
       {CustomerCriterion("SampleBoth", "CUST_NO", "STRING", "][", "'C003'"),
        CustomerCriterion("SampleBoth", "CURR_BAL", "FLOAT", ">", "0")},
       {"C001", "C002", "C005"}, "$1,551.49"},
      {"SampleAll", {}, {"C001", "C002", "C003", "C004", "C005"}, "$1,876.24"},
  };
  for (const Case& c : cases) {
    // Each case stores its rows under its own key, so those of earlier cases remain in the table
    // without affecting it.
    for (const TReportRow& row : c.criteria) AddReportRow(row);
    // A new recorder for each case starts with no outputs, which is why exactly one is expected
    // after the preview.
    TReportOutputRecorder recorder;
    SampleCustomerReport sample(c.key);
    sample.report->Preview();
    ASSERT_EQ(recorder.Outputs.size(), 1u) << c.key;
    const TPrintedCustomers printed = ReadPrinted(recorder.Outputs[0].Pages);
    EXPECT_EQ(printed.Numbers, c.numbers) << c.key;
    EXPECT_EQ(printed.Total, c.total) << c.key;
    EXPECT_EQ(printed.CriteriaLines, static_cast<int>(c.criteria.size())) << c.key;

    const std::string text = ReportPdfText(*sample.report);
    EXPECT_NE(text.find(c.total), std::string::npos) << c.key << "\n" << text;
    // Files are written only when the environment names a folder, and for one case alone; an
    // ordinary run leaves nothing behind. The preview is built from the recorded pages, so the
    // picture shows the same pages the checks have read.
    if (const char* folder = std::getenv("NORVIK_PRINT_PNG_DIR"); folder && c.key == "SampleBoth") {
      recorder.Outputs[0].WritePdf(std::string(folder) + "/sample_customers.pdf");
      TQRPreview preview(nullptr, recorder.Outputs[0].Pages, [] {});
      preview.SetBounds(0, 0, 1366, 768);
      preview.Show();
      SaveScreenshot(&preview, std::string(folder) + "/sample_customers_preview.png");
    }
  }
}

}  // namespace
}  // namespace norvik::test
