// The open-item lists through their pages ("today" is 15 Apr 2026): ages,
// group and report sums, customers and vendors of one name, debit memos,
// and the Australian due-by-today filter under its Y/N criterion.

#include "reports/receivables/forms/open_item_reports.h"

#include <gtest/gtest.h>

#include "common/program_settings.h"
#include "platform/print/quick_report.h"
#include "receivables_report_fixture.h"
#include "support/render_log.h"
#include "support/report_output_recorder.h"

namespace norvik::test {
namespace {

using Texts = std::vector<std::string>;

TDateTime OpenDay(int Month, int Day) { return EncodeDate(2026, Month, Day); }

class OpenItemReportsTest : public ReceivablesReportTest {
 protected:
  // The base fixture and its members are built before this body runs, so the company and its books
  // are ready to take the parties. Since the names are equal, a report that grouped by name would
  // merge T1 and T2; the tests rely on that to show that groups follow the party.
  OpenItemReportsTest() {
    // Two customers of one name, and two vendors of one name.
    upAddReportCustomer("T00001", "T1", "Same Name");
    upAddReportCustomer("T00002", "T2", "Same Name");
    upAddReportVendor("W00001", "T1", "Same Vendor");
    upAddReportVendor("W00002", "T2", "Same Vendor");
    OnlyTestParties("OpenInvoiceCustomer", "customer.Cust_No", "SQL");
    OnlyTestParties("UnpaidBillVendor", "vendor.Vend_No", "SQL");
  }

  // Total and Balance are given separately because the report sums both, and the balance decides
  // whether the invoice is still open. A Due of 0 stands for no due date.
  static void Invoice(const std::string& Id, const std::string& Party, const std::string& No,
                      TDateTime Date, TDateTime Due, double Total, double Balance) {
    TReportDocument document;
    document.Id = Id;
    document.PartyId = Party;
    document.PartyName = "Same Name";
    document.InvoNo = No;
    document.Date = Date;
    document.DueDate = Due;
    document.Total = ReportMoney(Total);
    document.Balance = ReportMoney(Balance);
    upAddReportInvoice(document);
  }

  // The vendor's own number is made by putting "V" before No, so receipt RC-1 is expected on the
  // page as "RC-1 / VRC-1".
  static void Bill(const std::string& Id, const std::string& Party, const std::string& No,
                   const std::string& Type, TDateTime Date, TDateTime Due, double Total, double Balance) {
    TReportDocument document;
    document.Id = Id;
    document.PartyId = Party;
    document.PartyName = "Same Vendor";
    document.ReceNo = No;
    document.InvoNo = "V" + No;
    document.TranType = Type;
    document.Date = Date;
    document.DueDate = Due;
    document.Total = ReportMoney(Total);
    document.Balance = ReportMoney(Balance);
    upAddReportReceiving(document);
  }

  static TPageModel Pages(TReportForm& Report) {
    TReportOutputRecorder recorder;
    Report.qrpQuickReport->Preview();
    return recorder.Outputs.empty() ? TPageModel() : recorder.Outputs[0].Pages;
  }

  // Covers a due date ahead, one of today, a missing one, a negative amount and a settled invoice.
  // IN-6 has a total of 60 and a balance of 0, so it would show up in the amount sums if it were
  // listed by mistake.
  void WriteInvoices() {
    Invoice("I10001", "T00001", "IN-1", OpenDay(3, 26), OpenDay(4, 25), 100, 100);  // due in ten days
    Invoice("I10002", "T00001", "IN-2", OpenDay(3, 27), OpenDay(4, 15), 80, 30);    // due today
    Invoice("I10003", "T00001", "IN-3", OpenDay(3, 16), 0, 20, 20);                 // no due date
    Invoice("I10004", "T00001", "CM-1", OpenDay(3, 28), OpenDay(3, 28), -50, -50);  // credit memo
    Invoice("I10005", "T00002", "IN-5", OpenDay(3, 1), OpenDay(3, 31), 40, 40);
    Invoice("I10006", "T00002", "IN-6", OpenDay(3, 2), OpenDay(4, 1), 60, 0);       // paid
  }
};

// Ages run from the due date to 15 April: IN-1 is due on the 25th and gives -10, CM-1 was due on
// 28 March and gives 18. IN-3 has no due date and counts from its own date, 16 March, which gives
// 30.
TEST_F(OpenItemReportsTest, CustomersOfOneNameKeepTheirOwnGroupsWithAgesAndSums) {
  WriteInvoices();
  TOpenInvoiceCustomerRpt report;
  const TPageModel model = Pages(report);
  ASSERT_EQ(model.PageCount(), 1);
  SavePreviewShots(model, "open_invoice_customer");
  EXPECT_EQ(PrintedText(model, 1, "qrpPageHeader", "qrpLblAsofDate"), "As of Date : 4/15/2026");
  // Within a customer the lines follow the document date, so IN-3 of 16 March comes before IN-1 of
  // 26 March. IN-5 is older still but belongs to the second group.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtNo"), (Texts{"IN-3", "IN-1", "IN-2", "CM-1", "IN-5"}));
  EXPECT_EQ(PrintedTexts(model, "qrpLblAging"), (Texts{"30", "-10", "0", "18", "15"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtBalance"), (Texts{"20.00", "100.00", "30.00", "-50.00", "40.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtGroupNo"), (Texts{"T1", "T2"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtNoSfx"), (Texts{"<< T1 >>", "<< T2 >>"}));
  // The first group adds 20 + 100 + 80 - 50 = 150 for the totals, and 20 + 100 + 30 - 50 = 100 for
  // the balances below. The credit memo lowers both.
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcAmount"), (Texts{"150.00", "40.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcBalance"), (Texts{"100.00", "40.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcAmountSfx"), Texts{"190.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcBalanceSfx"), Texts{"140.00"});
}

// The debit memo of -20 must be missing from the sums as well as from the lines: with it, the
// first group would come to 50 and the report to 80.
TEST_F(OpenItemReportsTest, VendorsOfOneNameKeepTheirGroupsAndDebitMemosNeverList) {
  Bill("B10001", "W00001", "RC-1", "RECEIVE", OpenDay(3, 20), OpenDay(4, 19), 70, 70);
  Bill("B10002", "W00001", "DM-1", "DEBITMEMO", OpenDay(3, 21), OpenDay(3, 21), -20, -20);
  Bill("B10003", "W00002", "RC-2", "RECEIVE", OpenDay(3, 5), 0, 30, 30);
  TUnpaidBillVendorRPT report;
  const TPageModel model = Pages(report);
  SavePreviewShots(model, "unpaid_bill_vendor");
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtNo"), (Texts{"RC-1 / VRC-1", "RC-2 / VRC-2"}));
  // RC-1 is due on 19 April, four days ahead. RC-2 has no due date and counts from 5 March, which
  // is 41 days.
  EXPECT_EQ(PrintedTexts(model, "qrpLblAging"), (Texts{"-4", "41"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtNoSfx"), (Texts{"<< T1 >>", "<< T2 >>"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcBalance"), (Texts{"70.00", "30.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcBalanceSfx"), Texts{"100.00"});
}

// IN-1, due on 25 April, is the invoice that tells the two cases apart. IN-3 stays in both lists,
// so a missing due date counts as due.
TEST_F(OpenItemReportsTest, InAustraliaTheYesNoCriterionChoosesDocumentsDueByToday) {
  WriteInvoices();
  ProgramSettings().gCountry = kCountryAustralia;
  struct {
    const char* Criterion;
    Texts Numbers;
  } const cases[] = {
      // Without the criterion, or with "Y": due by today only.
      {nullptr, {"IN-3", "IN-2", "CM-1", "IN-5"}},
      {"N", {"IN-3", "IN-1", "IN-2", "CM-1", "IN-5"}},
  };
  for (const auto& c : cases) {
    // The case without a criterion has to come first: a stored value stays in the books for the
    // rest of the test.
    if (c.Criterion != nullptr) StoreValue("OpenInvoiceCustomer", "BALANCE", c.Criterion);
    // A new form per case, so that no state of the previous run carries over into the next list.
    TOpenInvoiceCustomerRpt report;
    const TPageModel model = Pages(report);
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtNo"), c.Numbers) << (c.Criterion ? c.Criterion : "none");
    if (c.Criterion != nullptr) {
      // Aged from the document date.
      EXPECT_EQ(PrintedTexts(model, "qrpLblAging"), (Texts{"30", "20", "19", "18", "45"}));
    }
  }
}

// The two vendors have no bills, and the criteria keep the base books' vendor out, so the query
// finds nothing.
TEST_F(OpenItemReportsTest, NoOpenDocumentShowsTheNoDataMessage) {
  TUnpaidBillVendorRPT report;
  // Nothing reaches the recorder, so Pages returns its empty model, which has no pages.
  EXPECT_EQ(Pages(report).PageCount(), 0);
  // The text is compared exactly, including the two spaces before "to".
  EXPECT_EQ(answers_.Texts(), Texts{"There is no data  to display"});
}

}  // namespace
}  // namespace norvik::test
