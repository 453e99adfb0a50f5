// The criteria routines on a report form: the stored order on its table and
// group, the sort field in its query, the criteria lines on its header band,
// and a sample report run with its criteria, previewed and printed through
// the report output recorder.

#include "reporting/forms/report_form_criteria.h"

#include <gtest/gtest.h>

#include "../rules/report_rows.h"
#include "engine/query/dataset/tessel_query.h"
#include "platform/core/string_list.h"
#include "platform/print/page_model.h"
#include "platform/print/printer_settings.h"
#include "platform/print/report_builders.h"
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

  std::string field = "stale";
  upGetReportOrder(form, field);
  EXPECT_EQ(field, "");
  EXPECT_EQ(table->IndexName(), "byCUST_ID");
  EXPECT_EQ(group->DataField(), "CUST_ID");
  EXPECT_EQ(other->DataField(), "");
}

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
  group->SetDataField("");
  upApplyReportOrderToQuery(form, query);
  EXPECT_EQ(query.SQL().Count(), 2);
  EXPECT_EQ(group->DataField(), "");
}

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

// A customer list over a query, with the report's criteria spliced in and
// its criteria lines on the first page header.
class SampleCustomerReport {
 public:
  SampleCustomerReport() : form(nullptr) {
    form.SetCaption("SampleCustomers");
    query = new TTesselQuery(&form);
    query->SetName("dbqryCustomer");
    query->SetDatabaseName(kCompanyDatabase);
    query->SQL().Add("select CUST_NO, CUST_NAME from CUSTOMER");
    query->SQL().Add("order by CUST_NO");
    upApplyReportCriteriaToQuery(form.Caption(), *query);
    query->Open();
    auto* source = new TDataSource(&form);
    source->SetDataSet(query);
    report = new TQuickReport(&form);
    report->SetReportTitle("Sample customers");
    report->SetDataSource(source);
    TQRBand* header = AddBand(&form, report, "qrpPageHeader1", rbPageHeader, 40);
    AddLabel(&form, header, "qrpLblTitle", "Customer list", 10, 5)->SetWidth(300);
    upPrintCriteriaDesc(form, *header, *getCriteriaDesc(form.Caption()), 30);
    TQRBand* detail = AddBand(&form, report, "qrpDetail", rbDetail, 20);
    AddDBText(&form, detail, "qrpDBTxtCUST_NO", source, "CUST_NO", 10, 2);
    AddDBText(&form, detail, "qrpDBTxtCUST_NAME", source, "CUST_NAME", 120, 2)->SetWidth(300);
  }

  TForm form;
  TTesselQuery* query;
  TQuickReport* report;
};

TEST_F(ReportFormCriteriaTest, ASampleReportPreviewsAndPrintsThroughTheRecorder) {
  {
    TCTable customers(nullptr);
    customers.SetDatabaseName(kCompanyDatabase);
    customers.SetTableName("CUSTOMER.DB");
    customers.Open();
    customers.First();
    customers.Edit();
    customers.FieldByName("CUST_NAME")->SetAsString("O'Brien Supplies");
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

  const TQRPrinterSettings saved = QRPrinter();
  TReportOutputRecorder recorder;
  SampleCustomerReport sample;
  QRPrinter() = {"Office Laser", 2, 0.5};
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
}

}  // namespace
}  // namespace norvik::test
