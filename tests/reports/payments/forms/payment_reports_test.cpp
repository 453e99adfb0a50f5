// The payment application details, payment summaries, payments by method
// and check reports through their pages ("today" is 15 Apr 2026). The base
// books' payments and checks are removed first, so each test's rows alone
// make the figures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../../../reporting/rules/report_rows.h"
#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "platform/print/page_model.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_preview.h"
#include "platform/ui/message_service.h"
#include "reporting/forms/print_launcher.h"
#include "reports/payments/forms/apply_detail_reports.h"
#include "reports/payments/forms/check_reports.h"
#include "reports/payments/forms/payment_reports.h"
#include "reports/payments/forms/payment_summary_reports.h"
#include "support/books_builder.h"
#include "support/company_tables.h"
#include "support/fixture_company.h"
#include "support/render_log.h"
#include "support/report_output_recorder.h"
#include "support/temp_dir.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

using Texts = std::vector<std::string>;

Currency Money(double Amount) { return Currency::FromDouble(Amount); }
// The year is fixed, so On(3, 10) is 10 March 2026, which the pages print as 3/10/2026.
Variant On(int Month, int Day) { return Variant::FromDate(EncodeDate(2026, Month, Day)); }

// Tests write rows straight into the company tables, run a report form through Pages and compare
// what its named controls printed, in page order. A list with one entry means the control printed
// once, and an empty list means it did not print at all. The members are built before the
// constructor body runs, so the company exists when its tables are emptied there.
class PaymentReportsTest : public ::testing::Test {
 protected:
  PaymentReportsTest() {
    EnsureTestApplication();
    upRegisterPaymentReports();
    // Payments, their applications and checks are emptied for both payables and receivables.
    // RECEHD.DB and INVOHD.DB are not, so documents a test adds there join those of the base
    // books.
    for (const char* table : {"APPHD.DB", "APPDT.DB", "ARPHD.DB", "ARPDT.DB", "APBATCH.DB", "ARBATCH.DB"}) {
      TCTable rows(nullptr);
      upOpenCompanyTable(rows, table);
      // Deleting moves the cursor to the following row, so the loop has no Next; adding one would
      // skip rows and leave some behind.
      rows.First();
      while (!rows.Eof()) rows.Delete();
      rows.Close();
    }
  }

  // Runs the preview and returns the pages it produced. The recorder has to exist before Preview
  // to catch the output. A report that puts out nothing gives an empty model with PageCount 0,
  // which the test without a period relies on.
  static TPageModel Pages(TReportForm& Report, const std::string& Shot = {}) {
    TReportOutputRecorder recorder;
    Report.qrpQuickReport->Preview();
    if (recorder.Outputs.empty()) return {};
    // The model is copied because the recorder and its outputs go away when this method returns.
    const TPageModel model = recorder.Outputs[0].Pages;
    if (!Shot.empty()) SaveShots(model, Shot);
    return model;
  }

  // When NORVIK_PRINT_PNG_DIR names a folder, the preview of the pages is
  // saved there at 1280x800 and 1024x768, to be looked at.
  static void SaveShots(const TPageModel& Model, const std::string& Name) {
    const char* folder = std::getenv("NORVIK_PRINT_PNG_DIR");
    if (folder == nullptr) return;
    // The file name carries the width but not the height, so a further size needs a width of its
    // own or it overwrites an earlier picture.
    for (const auto& [width, height] : {std::pair{1280, 800}, std::pair{1024, 768}}) {
      TQRPreview preview(nullptr, Model, [] {});
      preview.SetBounds(0, 0, width, height);
      preview.Show();
      SaveScreenshot(&preview, std::string(folder) + "/" + Name + "_" + std::to_string(width) + ".png");
    }
  }

  // Stores the date criterion of the report named by Key. Value holds the first and last day with
  // a comma between, as in "03/01/2026,03/31/2026", and must be written before the report runs.
  static void Period(const std::string& Key, const std::string& Value) {
    AddReportRow(ValueRow(Key, "Date", Value));
  }

  // The amounts are stored as given and not checked against each other, so the caller keeps Paid
  // equal to Cash plus Check. Adj is a discount beside the paid amount and Balance is the part not
  // yet applied. Several reports print from these columns separately, so a wrong split changes
  // their figures.
  static void VendorPayment(const char* Id, const char* Vendor, const char* Name, const char* Ref, Variant Date,
                            double Paid, double Cash, double Check, double Adj, double Balance,
                            const char* TranType = "Payment", const char* PaidType = "Check",
                            const char* BankNo = "") {
    upAddReportRow("APPHD.DB", {{"APPHD_ID", Id}, {"VEND_ID", Vendor}, {"VEND_NAME", Name}, {"REF_NO", Ref},
                                {"PAID_TYPE", PaidType}, {"TRAN_TYPE", TranType}, {"PAID_DATE", Date},
                                {"PAID_AMT", Money(Paid)}, {"CASH_AMT", Money(Cash)}, {"CHECK_AMT", Money(Check)},
                                {"ADJ_AMT", Money(Adj)}, {"BALANCE", Money(Balance)}, {"BANK_NO", BankNo}});
  }
  // The receivable counterpart of VendorPayment. It stores no balance, and the paid type defaults
  // to "Cash" where the vendor side defaults to "Check", so a receipt by check has to name its
  // type.
  static void CustomerReceipt(const char* Id, const char* Customer, const char* Name, const char* Ref,
                              Variant Date, double Paid, double Cash, double Check, double Adj,
                              const char* TranType = "Payment", const char* PaidType = "Cash",
                              const char* BankNo = "") {
    upAddReportRow("ARPHD.DB", {{"ARPHD_ID", Id}, {"CUST_ID", Customer}, {"CUST_NAME", Name}, {"REF_NO", Ref},
                                {"PAID_TYPE", PaidType}, {"TRAN_TYPE", TranType}, {"PAID_DATE", Date},
                                {"PAID_AMT", Money(Paid)}, {"CASH_AMT", Money(Cash)}, {"CHECK_AMT", Money(Check)},
                                {"ADJ_AMT", Money(Adj)}, {"BANK_NO", BankNo}});
  }
  // Links a payment to a document with the amount and discount applied. Table decides the field
  // names: "APPDT.DB" gets the payable ones and any other name the receivable ones. Ref repeats
  // the payment's reference, and Document need not exist, which is how a deleted document is set
  // up.
  static void Application(const char* Table, const char* Id, const char* Payment, const char* Document,
                          const char* Ref, double Applied, double Discount) {
    // Wrapped in std::string so that the text is compared; two char pointers would compare
    // addresses.
    const bool payable = std::string(Table) == "APPDT.DB";
    upAddReportRow(Table, {{payable ? "APPDT_ID" : "ARPDT_ID", Id}, {payable ? "APPHD_ID" : "ARPHD_ID", Payment},
                           {payable ? "RECEHD_ID" : "INVOHD_ID", Document}, {"REF_NO", Ref},
                           {"TRAN_TYPE", "Payment"}, {"APPL_AMT", Money(Applied)}, {"ADJ_AMT", Money(Discount)}});
  }

  // A vendor payment of 500.00 (discount 10.00, unapplied 20.00) applied to
  // three receivings, the third since deleted; a payment without
  // applications on the same day; a payment of the next day.
  static void WriteVendorPayments() {
    upAddReportRow("RECEHD.DB", {{"RECEHD_ID", "R10001"}, {"INVO_NO", "VI-1"}, {"TRAN_TYPE", "RECEIVE"}});
    upAddReportRow("RECEHD.DB", {{"RECEHD_ID", "R10002"}, {"INVO_NO", "VI-2"}, {"TRAN_TYPE", "RECEIVE"}});
    // The figures tie up with the applications below: 300 + 150 + 30 = 480 applied, plus 20
    // unapplied, makes 500, and the discounts 6 + 4 make 10.
    VendorPayment("P10001", "W00001", "Alpha", "CK-500", On(3, 10), 500, 0, 500, 10, 20);
    Application("APPDT.DB", "L10001", "P10001", "R10001", "CK-500", 300, 6);
    Application("APPDT.DB", "L10002", "P10001", "R10002", "CK-500", 150, 4);
    // R19999 is not among the receivings written above, so the application outlives its document
    // while its 30.00 still counts.
    Application("APPDT.DB", "L10003", "P10001", "R19999", "CK-500", 30, 0);
    VendorPayment("P10002", "W00001", "Alpha", "CASH-1", On(3, 10), 75, 75, 0, 0, 75, "Payment", "Cash");
    // The second payment against R10001, so one receiving appears under two dates and two
    // references.
    VendorPayment("P10003", "W00001", "Alpha", "CK-600", On(3, 11), 60, 0, 60, 0, 0);
    Application("APPDT.DB", "L10004", "P10003", "R10001", "CK-600", 60, 0);
  }

  // Must stay ahead of books_, which is constructed from it; members are built in the order they
  // are declared.
  TFixtureCompany company_;
  TBooksBuilder books_{company_};
  // Holds the texts of the messages a report shows. Tests compare them, or expect none when a
  // report has to print without asking anything.
  TScriptedAnswerer answers_;
};

TEST_F(PaymentReportsTest, PayableApplyDetailByDatePrintsThePaymentOnceAndItsApplicationsBelow) {
  // Five lines result: one for the payment without applications, three for CK-500 and one for
  // CK-600. The lists below have one entry for each of these lines, so entries at the same
  // position belong together.
  WriteVendorPayments();
  TPaymentApplyDetailByDateRpt report;
  const TPageModel model = Pages(report, "payment_apply_detail_by_date");
  ASSERT_EQ(model.PageCount(), 1);
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtGroupDate"), (Texts{"3/10/2026", "3/11/2026"}));
  // In the order of date, name and reference: the vendor's name once per
  // date, the reference once per payment.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtVendorName"), (Texts{"Alpha", "", "", "", "Alpha"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtRefNo"), (Texts{"CASH-1", "CK-500", "", "", "CK-600"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtPaidType"), (Texts{"Cash", "Check", "", "", "Check"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtAmount"), (Texts{"75.00", "500.00", "", "", "60.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtDiscount"), (Texts{"", "10.00", "", "", ""}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtBalance"), (Texts{"75.00", "20.00", "", "", ""}));
  // A deleted document and a payment without applications leave Apply To and Type blank.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtInvoNo"), (Texts{"", "VI-1", "VI-2", "", "VI-1"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtTranType"), (Texts{"", "RECEIVE", "RECEIVE", "", "RECEIVE"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtApplAmt"), (Texts{"", "300.00", "150.00", "30.00", "60.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtApplDisc"), (Texts{"", "6.00", "4.00", "", ""}));
  // Group and report sums count each payment once.
  EXPECT_EQ(PrintedTexts(model, "qrpLblGroupFooter"), (Texts{"< 3/10/2026  >", "< 3/11/2026  >"}));
  // The first day is 75 + 500 = 575. Adding the amount again on each application line of CK-500
  // would give 75 + 3 * 500 = 1575.
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcAmount"), (Texts{"575.00", "60.00"}));
  // Applied amounts differ from line to line and are all added: 300 + 150 + 30 = 480 for the first
  // day.
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcApplAmt"), (Texts{"480.00", "60.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcAmountSfx"), Texts{"635.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcApplDiscSfx"), Texts{"10.00"});
  // 75 + 20 + 0 = 95: the payment without applications is still open in full, CK-500 by 20 and
  // CK-600 by nothing.
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcBalanceSfx"), Texts{"95.00"});

  TempDir dir;
  const std::string file = dir.file("apply.pdf");
  ASSERT_TRUE(report.qrpQuickReport->ExportToPdf(file));
  // The final "-" sends the extracted text to standard output, and the quotes keep a path with
  // spaces in one argument. The check needs the pdftotext tool on the machine that runs the tests.
  const std::string text = CommandOutput("pdftotext -layout '" + file + "' -");
  for (const char* expected : {"500.00", "300.00", "150.00", "30.00", "Payable Payment Apply Detail By Date"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
}

TEST_F(PaymentReportsTest, ReceivableApplyDetailByDatePrintsTheNameOnEveryLine) {
  upAddReportRow("INVOHD.DB", {{"INVOHD_ID", "I10001"}, {"INVO_NO", "IN-1"}, {"TRAN_TYPE", "INVOICE"}});
  CustomerReceipt("A10001", "T00001", "Beta", "RC-1", On(3, 5), 100, 100, 0, 0);
  Application("ARPDT.DB", "M10001", "A10001", "I10001", "RC-1", 100, 0);
  // This receipt has no application, yet it gets a line of its own and its 40.00 is in the report
  // total of 100 + 40 = 140.
  CustomerReceipt("A10002", "T00001", "Beta", "RC-2", On(3, 5), 40, 40, 0, 0);
  TRecPaymentApplyDetailByDateRpt report;
  const TPageModel model = Pages(report, "rec_payment_apply_detail_by_date");
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtCustomerName"), (Texts{"Beta", "Beta"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtRefNo"), (Texts{"RC-1", "RC-2"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtInvoNo"), (Texts{"IN-1", ""}));
  EXPECT_EQ(PrintedTexts(model, "qrpLblGroupFooter"), Texts{"<3/5/2026>"});
  // Unlike the payable report, which prints the vendor's name once per date, this one repeats the
  // customer's name for both receipts of the day.
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcAmountSfx"), Texts{"140.00"});
}

TEST_F(PaymentReportsTest, TwoVendorsOfOneNameFormTwoGroupsByVendor) {
  // The same name under two ids and numbers. Grouping by name would merge them into one group of
  // 10 + 20 - 5 = 25.
  upAddReportVendor("W10001", "T1", "Same Vendor");
  upAddReportVendor("W10002", "T2", "Same Vendor");
  VendorPayment("P20001", "W10001", "Same Vendor", "A-1", On(3, 1), 10, 0, 10, 0, 0);
  VendorPayment("P20002", "W10002", "Same Vendor", "B-1", On(3, 2), 20, 0, 20, 0, 0);
  // A negative payment on a later date, written after the other vendor's. It has to join T1, whose
  // sum becomes 10 - 5 = 5.
  VendorPayment("P20003", "W10001", "Same Vendor", "A-2", On(3, 3), -5, 0, -5, 0, 0);
  TPaymentApplyDetailByVendorRpt report;
  const TPageModel model = Pages(report, "payment_apply_detail_by_vendor");
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtGroupNo"), (Texts{"T1", "T2"}));
  EXPECT_EQ(PrintedTexts(model, "qrpLblGroupFooter"), (Texts{"<< T1  >>", "<< T2  >>"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcAmount"), (Texts{"5.00", "20.00"}));
  // The vendor comes before the date in the order, so 3/3 for T1 prints ahead of 3/2 for T2.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtPaidDate"), (Texts{"3/1/2026", "3/3/2026", "3/2/2026"}));
}

TEST_F(PaymentReportsTest, SummaryByVendorAddsOneDaysPaymentsIntoOnePartyLine) {
  // Three payments of one vendor on one day fold into a single line: checks 100 + 50 = 150, cash
  // 30, total 180.
  VendorPayment("P30001", "W00001", "Alpha", "C-1", On(3, 10), 100, 0, 100, 0, 0);
  VendorPayment("P30002", "W00001", "Alpha", "C-2", On(3, 10), 50, 0, 50, 0, 0);
  VendorPayment("P30003", "W00001", "Alpha", "K-1", On(3, 10), 30, 30, 0, 0, 0);
  // The negative adjustment is taken into the payable total, 20 - 5 = 15. The receivable summary
  // treats it differently.
  VendorPayment("P30004", "W00002", "Gamma", "K-2", On(3, 10), 20, 20, 0, -5, 0);
  // A transaction type of this name puts the paid amount under Others beside the cash column, so
  // the line totals 7 + 7 = 14.
  VendorPayment("P30005", "W00002", "Gamma", "K-3", On(3, 12), 7, 7, 0, 0, 0, "Unknown type");
  TPaymentSummarybyVendorRpt report;
  const TPageModel model = Pages(report, "payment_summary_by_vendor");
  // Gamma prints twice because a line stands for one party on one date, and its payments are on
  // 3/10 and 3/12.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtName"), (Texts{"Alpha", "Gamma", "Gamma"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtPayDate"), (Texts{"3/10/2026", "", "3/12/2026"}));
  EXPECT_EQ(PrintedTexts(model, "qrpLblPartyCash"), (Texts{"30.00", "20.00", "7.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpLblPartyCheck"), (Texts{"150.00", "", ""}));
  EXPECT_EQ(PrintedTexts(model, "qrpLblPartyDiscount"), (Texts{"", "-5.00", ""}));
  EXPECT_EQ(PrintedTexts(model, "qrpLblPartyOthers"), (Texts{"", "", "7.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpLblPartyTotal"), (Texts{"180.00", "15.00", "14.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtDateSfx"), (Texts{"<< 3/10/2026 >>", "<< 3/12/2026 >>"}));
  // The total of a date adds its party lines: 180 + 15 = 195 for the first, and 14 alone for the
  // second.
  EXPECT_EQ(PrintedTexts(model, "qrpLblDateTotal"), (Texts{"195.00", "14.00"}));
}

TEST_F(PaymentReportsTest, ReceivableSummaryIgnoresANegativeAdjustmentAndKeepsNamesakesApart) {
  // The same -5 that lowers a vendor's total leaves this one at 20.00: receivables drop a negative
  // adjustment instead of subtracting it.
  CustomerReceipt("A30001", "T00001", "Same", "R-1", On(3, 10), 20, 20, 0, -5);
  // Another customer id under the same name and date. Adding up by name would give one line of
  // 50.00 in place of 20.00 and 30.00.
  CustomerReceipt("A30002", "T00002", "Same", "R-2", On(3, 10), 30, 30, 0, 0);
  TPaymentReceiptSumCustomerRpt report;
  const TPageModel model = Pages(report, "payment_receipt_sum_customer");
  EXPECT_EQ(PrintedTexts(model, "qrpLblPartyDiscount"), (Texts{"", ""}));
  EXPECT_EQ(PrintedTexts(model, "qrpLblPartyTotal"), (Texts{"20.00", "30.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtPayDate"), (Texts{"3/10/2026", ""}));
}

TEST_F(PaymentReportsTest, PaymentsByMethodListThePeriodWithBothEndsAndTheBanks) {
  // Payments on the first and last day of the period test that both ends are included, while the
  // one of 1 April falls just outside. Its 500.00 would show at once in the sums.
  VendorPayment("P40001", "W00001", "Alpha", "F-1", On(3, 1), 100, 0, 100, 0, 0, "Payment", "Check", "B1");
  VendorPayment("P40002", "W00001", "Alpha", "L-1", On(3, 31), 30, 0, 30, 0, 0, "Payment", "Check", "ZZ");
  VendorPayment("P40003", "W00001", "Alpha", "O-1", On(4, 1), 500, 0, 500, 0, 0, "Payment", "Check", "B1");
  VendorPayment("P40004", "W00001", "Alpha", "N-1", On(3, 15), -20, -20, 0, 0, 0, "Payment", "Cash");
  Period("APPaymentMethod", "03/01/2026,03/31/2026");
  TAPPaymentMethodRpt report;
  const TPageModel model = Pages(report, "ap_payment_method");
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtPaidType"), (Texts{"Cash", "Check"}));
  // The paid type comes first in the order, so N-1 of 15 March prints in the Cash group ahead of
  // F-1 of 1 March in the Check group.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtRefNo"), (Texts{"N-1", "F-1", "L-1"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtBankName"), (Texts{"", "First Bank", ""}));
  // Cash holds the single negative payment of -20, checks make 100 + 30 = 130, and the report
  // total is their sum, 110.
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcPaidAmt"), (Texts{"-20.00", "130.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcPaidAmtSfx"), Texts{"110.00"});
}

TEST_F(PaymentReportsTest, PaymentsByMethodWithoutAPeriodShowTheNoDataMessage) {
  // A receipt is on file, so it is the missing period, and not a lack of rows, that leaves the
  // report with nothing to print.
  CustomerReceipt("A40001", "T00001", "Beta", "R-1", On(3, 1), 10, 10, 0, 0);
  TARPaymentMethodRpt report;
  EXPECT_EQ(Pages(report).PageCount(), 0);
  // The whole text is compared, including the two spaces before "to".
  EXPECT_EQ(answers_.Texts(), Texts{"There is no data  to display"});
}

// The right edge of the furthest control on the first page.
double RightEdge(const TPageModel& Model) {
  // Reads page 1 alone, so the report must have printed a page. The start value 0 is also the
  // result for a page without controls.
  double right = 0;
  for (const TPrintedBand& band : Model.Page(1).Bands) {
    for (const TPrintedControl& control : band.Controls) right = std::max(right, control.Rect.Right());
  }
  return right;
}

// Stores the sort field in the report's Order row, as the selection form
// does when a sort choice is made: the delivered row when there is one.
void StoreOrder(const std::string& Key, const std::string& Field) {
  TCTable table(nullptr);
  table.SetDatabaseName(kCompanyDatabase);
  table.SetTableName(kReportTable);
  // FindKey compares its values with the fields of the current index in their order, here the
  // report key and then the row name, so the index is chosen before the search.
  table.SetIndexName("byNameType");
  table.Open();
  if (table.FindKey({Variant(Key), Variant(std::string("Order"))})) {
    table.Edit();
    // Just the field name changes; the other columns of a delivered row keep their values.
    table.FieldByName("RscFieldName")->SetAsString(Field);
    table.Post();
    return;
  }
  // No row to edit, so a new one is written with the report key and "Order" as its name, the pair
  // the search above looks for.
  TReportRow order;
  order.FormName = Key;
  order.Name = "Order";
  order.CriteriaType = "Order";
  order.FieldName = Field;
  WriteReportRow(table, order);
}

// Stores one cashed check of March 2026. Id serves as the check number too, and Day as both check
// and cash date. "APBATCH.DB" selects the vendor fields, any other table the customer fields.
// Tran_Type "C" is what makes the row count as a check: the check detail test adds a "B" row that
// has to stay out.
void AddCheck(const char* Table, const char* Id, const char* Party, const char* Name, double Amount, int Day) {
  const bool payable = std::string(Table) == "APBATCH.DB";
  upAddReportRow(Table, {{"BAT_ID", Id}, {"Tran_Type", "C"}, {"Check_No", Id}, {"Status", "Cashed"},
                         {payable ? "Vend_ID" : "Cust_ID", Party}, {payable ? "Vend_Name" : "Cust_Name", Name},
                         {"Check_Amt", Money(Amount)}, {"Check_Date", On(3, Day)}, {"Cash_Date", On(3, Day)}});
}

TEST_F(PaymentReportsTest, CheckAnalysisCountsSumsAndAveragesEachPartysChecks) {
  AddCheck("ARBATCH.DB", "C10001", "T00001", "Lee", 100, 1);
  AddCheck("ARBATCH.DB", "C10002", "T00001", "Lee", 50, 2);
  // A check of 0 still counts: Lee has 3 checks and an average of 150 / 3 = 50, where leaving it
  // out would give 75.
  AddCheck("ARBATCH.DB", "C10003", "T00001", "Lee", 0, 3);
  AddCheck("ARBATCH.DB", "C10004", "T00002", "Wu", 10, 4);
  TARCheckAnalysisRpt report;
  const TPageModel model = Pages(report, "ar_check_analysis");
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtName"), (Texts{"Lee", "Wu"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtNoCheck"), (Texts{"3", "1"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtCheckAmt"), (Texts{"150.00", "10.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtAverageAmt"), (Texts{"50.00", "10.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpLblNoCheck"), Texts{"4"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcCheckAmt"), Texts{"160.00"});
  // The total sums the printed averages.
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcAverageAmt"), Texts{"60.00"});

  // The receivable detail lists the same checks without a bank column.
  TARCheckDetailRpt detail;
  const TPageModel lines = Pages(detail, "ar_check_detail");
  EXPECT_EQ(PrintedTexts(lines, "qrpDBTxtName"), (Texts{"Lee", "Lee", "Lee", "Wu"}));
  EXPECT_EQ(PrintedTexts(lines, "qrpDBTxtCheckAmt"), (Texts{"100.00", "50.00", "", "10.00"}));
  // An empty list, not a list of blanks: the control is not on the page at all.
  EXPECT_TRUE(PrintedTexts(lines, "qrpDBTxtBankName").empty());
  EXPECT_EQ(PrintedTexts(lines, "qrpLblCount"), Texts{"4"});
  EXPECT_EQ(PrintedTexts(lines, "qrpDBCalcCheckAmt"), Texts{"160.00"});
  // The receivable detail is printed upright, while the payable detail is wider than high. In
  // both, the furthest control must end before the right margin.
  EXPECT_LT(lines.Page(1).Width, lines.Page(1).Height);
  EXPECT_LE(RightEdge(lines), lines.Page(1).Width - detail.qrpQuickReport->Page().RightMargin);
}

TEST_F(PaymentReportsTest, CheckAnalysisUnderAStoredDateOrderGivesOneLinePerRun) {
  AddCheck("APBATCH.DB", "V10001", "W00001", "Acme", 10, 1);
  AddCheck("APBATCH.DB", "V10002", "W00002", "Bolt", 20, 2);
  AddCheck("APBATCH.DB", "V10003", "W00001", "Acme", 30, 3);
  // Has to be stored before the report runs, since the order decides which checks stand next to
  // each other and so where a line ends.
  StoreOrder("APCheckAnalysis", "Check_Date");
  TAPCheckAnalysisRpt report;
  const TPageModel model = Pages(report, "ap_check_analysis");
  // Acme's checks of 3/1 and 3/3 are parted by Bolt's of 3/2, so Acme gets two lines. Ordered by
  // party it would get one, with 10 + 30 = 40.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtName"), (Texts{"Acme", "Bolt", "Acme"}));
  EXPECT_EQ(PrintedTexts(model, "qrpLblNoCheck"), Texts{"3"});
}

TEST_F(PaymentReportsTest, CheckDetailCountsTheChecksAndPrintsANegativeAmount) {
  // Negative amounts in the currency form print in parentheses here.
  ProgramSettings().FormatSettings.NegCurrFormat = 0;
  AddCheck("APBATCH.DB", "V20001", "W00001", "Acme", 100, 1);
  AddCheck("APBATCH.DB", "V20002", "W00001", "Acme", -40, 2);
  AddCheck("APBATCH.DB", "V20003", "W00001", "Acme", -100, 3);
  // Not a check by its Tran_Type. Were it included, the count would be 4 and the sum 959.
  upAddReportRow("APBATCH.DB", {{"BAT_ID", "V20009"}, {"Tran_Type", "B"}, {"Check_Amt", Money(999)}});
  TAPCheckDetailRpt report;
  const TPageModel model = Pages(report, "ap_check_detail");
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtCheckNo"), (Texts{"V20001", "V20002", "V20003"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtStatus"), (Texts{"Cashed", "Cashed", "Cashed"}));
  // A line: the currency form when negative; the total: the number form when negative.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtCheckAmt"), (Texts{"100.00", "(40.00)", "(100.00)"}));
  EXPECT_EQ(PrintedTexts(model, "qrpLblCount"), Texts{"3"});
  // 100 - 40 - 100 = -40, printed with a minus sign although the second line shows the same amount
  // in parentheses.
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcCheckAmt"), Texts{"-40.00"});
  EXPECT_GT(model.Page(1).Width, model.Page(1).Height);
  EXPECT_LE(RightEdge(model), model.Page(1).Width - report.qrpQuickReport->Page().RightMargin);
}

TEST_F(PaymentReportsTest, CheckReportsWithoutChecksPrintOneEmptyLineAndAnEmptyTotal) {
  // Shot names the pictures to save, if any. Make builds the form when its case is reached, and
  // the loop takes ownership of it. TotalCount and TotalAmounts name the controls of the total
  // band, which differ between the detail and the analysis reports.
  struct TCase {
    const char* Shot;
    std::function<TReportForm*()> Make;
    const char* TotalCount;
    Texts TotalAmounts;
  };
  const TCase cases[] = {
      {"ar_check_detail_empty", [] { return new TARCheckDetailRpt; }, "qrpLblCount", {"qrpDBCalcCheckAmt"}},
      {"", [] { return new TAPCheckDetailRpt; }, "qrpLblCount", {"qrpDBCalcCheckAmt"}},
      {"", [] { return new TARCheckAnalysisRpt; }, "qrpLblNoCheck", {"qrpDBCalcCheckAmt", "qrpDBCalcAverageAmt"}},
      {"ap_check_analysis_empty", [] { return new TAPCheckAnalysisRpt; }, "qrpLblNoCheck",
       {"qrpDBCalcCheckAmt", "qrpDBCalcAverageAmt"}},
  };
  for (const TCase& c : cases) {
    std::unique_ptr<TReportForm> report(c.Make());
    const TPageModel model = Pages(*report, c.Shot);
    // Here a report without rows still prints a page, unlike the payments by method without a
    // period, which give a message and no page.
    ASSERT_EQ(model.PageCount(), 1) << report->Caption();
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtName"), Texts{""}) << report->Caption();
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtCheckAmt"), Texts{""}) << report->Caption();
    EXPECT_EQ(PrintedTexts(model, "qrpLblTotal"), Texts{"Total"}) << report->Caption();
    EXPECT_EQ(PrintedTexts(model, c.TotalCount), Texts{""}) << report->Caption();
    for (const std::string& sum : c.TotalAmounts) {
      EXPECT_EQ(PrintedTexts(model, sum), Texts{""}) << report->Caption() << " " << sum;
    }
  }
  // One check after the loop covers all the cases, as messages from each of them would gather in
  // the same list.
  EXPECT_TRUE(answers_.Texts().empty());
}

TEST_F(PaymentReportsTest, TheTwelveReportsRunByKeyAndLeaveNoWorkTables) {
  // Rows are set up for both sides and for checks, and the two reports by method also get their
  // period; without it they would show a message instead of pages.
  WriteVendorPayments();
  CustomerReceipt("A50001", "T00001", "Beta", "R-1", On(3, 10), 10, 10, 0, 0);
  upAddReportCustomer("T00001", "T1", "Beta");
  upAddReportVendor("W00001", "T1", "Alpha");
  AddCheck("ARBATCH.DB", "C50001", "T00001", "Beta", 10, 1);
  AddCheck("APBATCH.DB", "V50001", "W00001", "Alpha", 10, 1);
  Period("APPaymentMethod", "03/01/2026,03/31/2026");
  Period("ARPaymentMethod", "03/01/2026,03/31/2026");
  // One recorder serves the whole loop, so each report must add exactly one output to those
  // already there.
  TReportOutputRecorder recorder;
  const char* keys[] = {"PaymentApplyDetailByDate", "RecPaymentApplyDetailByDate", "PaymentApplyDetailByVendor",
                        "ReceivablePayApplyDetCustomer", "PaymentSummarybyVendor", "PaymentReceiptSumCustomer",
                        "APPaymentMethod", "ARPaymentMethod", "APCheckDetail", "ARCheckDetail",
                        "APCheckAnalysis", "ARCheckAnalysis"};
  for (const char* key : keys) {
    const std::size_t before = recorder.Outputs.size();
    // Goes through the registered key and not through a form class, so it also tests the
    // registration done in the constructor.
    OpenReportByName(key, true);
    // Stops the test here when nothing was put out, since the next line would otherwise look at
    // the previous report's pages.
    ASSERT_EQ(recorder.Outputs.size(), before + 1) << key;
    EXPECT_FALSE(recorder.Outputs.back().Pages.Pages.empty()) << key;
  }
  EXPECT_TRUE(answers_.Texts().empty());
  for (const auto& entry : std::filesystem::directory_iterator(company_.CompanyFolder() + "ID")) {
    // rfind with position 0 tries the start of the name alone, so it returns 0 for a name
    // beginning with "tmp" and npos for others, even if "tmp" comes later in the name.
    EXPECT_NE(entry.path().filename().string().rfind("tmp", 0), 0u) << entry.path();
  }
}

}  // namespace
}  // namespace norvik::test
