// The list reports run by their keys through the launcher on a fresh
// company: the chart's indentation, the currency rates and the home-currency
// heading, the daily journal's repeated numbers and dates, the rows of the
// customer list by the address lines in use, and the no-data message.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../../reporting/rules/report_rows.h"
#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/field.h"
#include "platform/print/quick_report.h"
#include "platform/ui/message_service.h"
#include "reporting/forms/print_launcher.h"
#include "reports/lists/document_lists.h"
#include "reports/lists/list_reports.h"
#include "reports/lists/unshipped_orders.h"
#include "list_rows.h"
#include "support/company_tables.h"
#include "support/fixture_company.h"
#include "support/render_log.h"
#include "support/report_output_recorder.h"
#include "support/temp_dir.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

// The ListReportRules tests call rule functions with tables of inputs and expected answers, while
// the ListReportsTest tests write rows into a company's tables, open a report by its key and
// compare what its pages printed, control by control. Rows and program settings must be in place
// before Run, because the pages are made inside it. The fixture's recorder collects the outputs
// and its answerer collects the messages shown, so a test can tell a printed report from one that
// only gave a message. A test that runs a second report clears the recorder first, since Run
// expects exactly one output.
class ListReportsTest : public ::testing::Test {
 protected:
  ListReportsTest() {
    EnsureTestApplication();
    upRegisterListReports();
  }

  // Runs the key's preview; the pages it showed.
  const TPageModel& Run(const char* Key) {
    OpenReportByName(Key, true);
    // The checks are EXPECT and not ASSERT because gtest's ASSERT macros return without a value,
    // which a function returning a reference cannot do. The key is added so a failure names the
    // report.
    EXPECT_EQ(recorder_.Outputs.size(), 1u) << Key;
    EXPECT_TRUE(answers_.Texts().empty()) << Key;
    // The reference points into the recorder's last output, so it holds only until Outputs is
    // cleared; everything wanted from the first report has to be read before that.
    return recorder_.Outputs.back().Pages;
  }

  TFixtureCompany company_;
  TScriptedAnswerer answers_;
  TReportOutputRecorder recorder_;
};

TEST(ListReportRules, IndentationFollowsTheLevelAndOtherLevelsKeepThePrevious) {
  // Six spaces is a width that none of the levels produces, so the answers for levels 5 and 0 can
  // only have come from this argument.
  const std::string previous = "      ";
  const struct {
    int Level;
    // Levels 1 to 3 step by four spaces, but level 4 takes 13 and not the 12 that the step would
    // give, so the width cannot be worked out as a multiple of the level.
    std::string Indent;
  } cases[] = {{1, ""}, {2, "    "}, {3, "        "}, {4, std::string(13, ' ')}, {5, previous}, {0, previous}};
  for (const auto& c : cases) EXPECT_EQ(ufAccountIndent(c.Level, previous), c.Indent) << c.Level;
}

// The first two address lines have a fixed height of 36 and each further line in use adds 18,
// giving 54 and 72. With the third line empty and the fourth filled, the fourth moves up into
// Line3 and the row grows by one line, not two.
TEST(ListReportRules, AddressLinesSetTheRowHeight) {
  const struct {
    const char* Third;
    const char* Fourth;
    const char* Line3;
    const char* Line4;
    int Height;
  } cases[] = {{"", "", "", "", 36},
               {"Third", "", "Third", "", 54},
               {"Third", "Fourth", "Third", "Fourth", 72},
               {"", "Fourth", "Fourth", "", 54}};
  for (const auto& c : cases) {
    const TAddressRows rows = ufAddressRows(c.Third, c.Fourth);
    EXPECT_EQ(rows.Line3, c.Line3);
    EXPECT_EQ(rows.Line4, c.Line4);
    EXPECT_EQ(rows.Height, c.Height) << c.Third << "/" << c.Fourth;
  }
}

TEST_F(ListReportsTest, ChartListIndentsByLevelAndLevelFiveKeepsTheRowAbove) {
  // 9911 has level 5, which has no indentation of its own, so it takes the eight spaces of 9910
  // above it. 9920 then goes back to four, which shows that the kept width is that of the row
  // before and lasts only until a level sets another.
  const struct {
    const char* No;
    int Level;
  } accounts[] = {{"9900", 1}, {"9910", 3}, {"9911", 5}, {"9920", 2}};
  for (const auto& a : accounts) {
    AppendRow("GLCHART.DB", [&](TCTable& t) {
      t.FieldByName("GLCHART_ID")->SetAsString(a.No);
      t.FieldByName("ACCT_NO")->SetAsString(a.No);
      t.FieldByName("ACCT_NAME")->SetAsString(std::string("Name ") + a.No);
      t.FieldByName("Acct_Leve")->SetAsInteger(a.Level);
    });
  }
  const TPageModel& pages = Run("GLList");
  const std::vector<std::string> numbers = PrintedTexts(pages, "qrpDBTxtAcct_No");
  const std::vector<std::string> names = PrintedTexts(pages, "qrpDBTxtAcct_Name");
  const std::vector<std::string> expected = {"9900", "        9910", "        9911", "    9920"};
  // The chart is not emptied first, so accounts of the fixture company may print ahead of these
  // four and only the last four are compared. The size has to be asserted, because end() - 4 on a
  // shorter list would be out of range.
  ASSERT_GE(numbers.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(numbers.end() - 4, numbers.end()), expected);
  EXPECT_EQ(names.back(), "    Name 9920");
}

TEST_F(ListReportsTest, CurrencyListPrintsRatesWithPriceDecimalsAndTheHomeCurrencyHeading) {
  ProgramSettings().gDecimalUP = 2;
  ProgramSettings().gHomeCurrency = "USD";
  EmptyRows("CUR.DB");
  AppendRow("CUR.DB", [](TCTable& t) {
    t.FieldByName("CUR_ID")->SetAsString("QQA");
    t.FieldByName("CUR_DESC")->SetAsString("Euro");
    t.FieldByName("RATE_FR")->SetAsFloat(1);
    t.FieldByName("RATE_TO")->SetAsFloat(0.5);
  });
  AppendRow("CUR.DB", [](TCTable& t) {
    t.FieldByName("CUR_ID")->SetAsString("QQZ");
    // A zero rate prints as an empty cell and not as 0.00, while the other rate of the same row
    // still prints.
    t.FieldByName("RATE_FR")->SetAsFloat(0);
    t.FieldByName("RATE_TO")->SetAsFloat(2);
  });
  const TPageModel& pages = Run("CurrencyList");
  const std::vector<std::string> ids = PrintedTexts(pages, "qrpDBTxtCUR_ID");
  const std::vector<std::string> from = PrintedTexts(pages, "qrpDBTxtRATE_FR");
  const std::vector<std::string> to = PrintedTexts(pages, "qrpDBTxtRATE_TO");
  ASSERT_EQ(ids.size(), 2u);
  ASSERT_EQ(ids[0], "QQA");
  ASSERT_EQ(ids[1], "QQZ");
  EXPECT_EQ(from[0] + " " + PrintedTexts(pages, "qrpDBTxtEqual")[0] + " " + to[0], "1.00 = 0.50");
  EXPECT_EQ(from[1], "");
  EXPECT_EQ(to[1], "2.00");
  EXPECT_EQ(PrintedText(pages, 1, "qrpColumnHeader", "qrpLblRATE_TO"), "USD");
}

TEST_F(ListReportsTest, DailyJournalShowsNumberAndDateOnAJournalsFirstLine) {
  EmptyRows("JOURDT.DB");
  // AddJournalLine gives each line a growing id, so the rows print in the order written. G1
  // balances at 100 against 60 and 40, and G2 at 30 against 30 but over two dates.
  AddJournalLine("G1", "GL", 5, "1110", 100, 0);
  AddJournalLine("G1", "GL", 5, "1200", 0, 60);
  AddJournalLine("G1", "GL", 5, "1300", 0, 40);
  AddJournalLine("G1Z", "BB", 5, "1300", 0, 0);  // a zero beginning balance: skipped
  AddJournalLine("G2", "GL", 5, "1110", 30, 0);
  AddJournalLine("G2", "GL", 6, "1200", 0, 30);
  const TPageModel& pages = Run("GeneralJournal");
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtJour_No"), (std::vector<std::string>{"G1", "", "", "G2", ""}));
  // Number and date are blanked separately: the last line of G2 repeats the number but moves from
  // 5 to 6 March, so its number is empty and its date prints.
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtJour_Date"),
            (std::vector<std::string>{"3/5/2026", "", "", "3/5/2026", "3/6/2026"}));
  // The rule above a row follows the journal number and not the date, so the fifth row has none
  // although it prints a date.
  std::vector<bool> rules;
  for (const TReportPage& page : pages.Pages) {
    for (const TPrintedBand& band : page.Bands) {
      if (band.Name == "qrpDetail") rules.push_back(band.Frame.DrawTop);
    }
  }
  EXPECT_EQ(rules, (std::vector<bool>{true, false, false, true, false}));
  // One text means one total for the whole list: 100 + 30 debit and 60 + 40 + 30 credit.
  EXPECT_EQ(PrintedTexts(pages, "qrpDBCalcDebit_Amt"), (std::vector<std::string>{"130.00"}));
  EXPECT_EQ(PrintedTexts(pages, "qrpDBCalcCredit_Amt"), (std::vector<std::string>{"130.00"}));
}

TEST_F(ListReportsTest, CustomerListRowsFollowTheAddressLinesInUse) {
  const struct {
    const char* No;
    const char* Third;
    const char* Fourth;
    int Height;
    const char* Line3;
  } customers[] = {{"C1", "", "", 36, ""}, {"C2", "Street 3", "", 54, "Street 3"},
                   {"C3", "Street 3", "Town 4", 72, "Street 3"}, {"C4", "", "Town 4", 54, "Town 4"}};
  EmptyRows("Customer.DB");
  for (const auto& c : customers) {
    AppendRow("Customer.DB", [&](TCTable& t) {
      t.FieldByName("CUST_ID")->SetAsString(c.No);
      t.FieldByName("CUST_NO")->SetAsString(c.No);
      t.FieldByName("CUST_NAME")->SetAsString(std::string("Customer ") + c.No);
      t.FieldByName("BILL_ADD1")->SetAsString("Line 1");
      t.FieldByName("BILL_ADD2")->SetAsString("Line 2");
      t.FieldByName("BILL_ADD3")->SetAsString(c.Third);
      t.FieldByName("BILL_ADD4")->SetAsString(c.Fourth);
    });
  }
  const TPageModel& pages = Run("CustomerList");
  SaveListPreviews(pages, "customer_list");
  const std::vector<std::string> line3 = PrintedTexts(pages, "qrpDBTxtAddresssfx3");
  const std::vector<std::string> line4 = PrintedTexts(pages, "qrpDBTxtAddresssfx4");
  ASSERT_EQ(line3.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    // Pages count from 1 and bands of one name from 0, so this takes the rows of the first page,
    // where all four have to fit.
    const TPrintedBand* band = pages.Page(1).Band("qrpDetail", i);
    ASSERT_NE(band, nullptr);
    // Adding 0.5 before the cast rounds to the nearest whole number, as the cast alone would turn
    // 53.99 into 53.
    EXPECT_EQ(static_cast<int>(band->Rect.Height + 0.5), customers[i].Height) << customers[i].No;
    EXPECT_EQ(line3[i], customers[i].Line3) << customers[i].No;
  }
  // C4's fourth line is empty here because its text has moved up into line3; only C3, with both in
  // use, fills it.
  EXPECT_EQ(line4, (std::vector<std::string>{"", "", "Town 4", ""}));
}

TEST(ListReportRules, UnshippedQuantityIsWhatRemainsWithAnItemNumber) {
  // The remainder is held at zero when more came in than was ordered (5 against 6), and a line
  // without an item number counts as nothing even with 3 still open.
  const struct {
    double Qty, Rece;
    const char* PartNo;
    double Outstanding;
  } cases[] = {{10, 4, "A1", 6}, {5, 5, "A2", 0}, {5, 6, "A3", 0}, {3, 0, "", 0}, {2.5, 1, "A4", 1.5}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ufUnshippedQty(c.Qty, c.Rece, c.PartNo), c.Outstanding) << c.PartNo;
}

// Order P1 of Alpha with one line of every kind; order P2 of Beta received in full.
void AddOpenOrders() {
  for (const char* table : {"POHD.DB", "PODT.DB"}) EmptyRows(table);
  const struct {
    const char* Id;
    const char* Vendor;
  } orders[] = {{"P1", "Alpha"}, {"P2", "Beta"}};
  for (const auto& o : orders) {
    AppendRow("POHD.DB", [&](TCTable& t) {
      t.FieldByName("POHD_ID")->SetAsString(o.Id);
      t.FieldByName("PO_NO")->SetAsString(std::string("PO-") + o.Id);
      t.FieldByName("VEND_NAME")->SetAsString(o.Vendor);
      t.FieldByName("PO_DATE")->SetAsDateTime(EncodeDate(2026, 3, 2));
    });
  }
  // The lines of P1 repeat the quantities of the rule test, so 6, 0, 0, 0 and 1.5 remain and only
  // A1 and A4 may print. P2 has 7 of 7, so Beta drops out.
  const struct {
    const char* Order;
    const char* Line;
    const char* PartNo;
    double Qty, Rece;
  } lines[] = {{"P1", "1", "A1", 10, 4}, {"P1", "2", "A2", 5, 5}, {"P1", "3", "A3", 5, 6},
               {"P1", "4", "", 3, 0},    {"P1", "5", "A4", 2.5, 1}, {"P2", "6", "B1", 7, 7}};
  for (const auto& l : lines) {
    AppendRow("PODT.DB", [&](TCTable& t) {
      t.FieldByName("POHD_ID")->SetAsString(l.Order);
      t.FieldByName("PODT_ID")->SetAsString(l.Line);
      t.FieldByName("PO_NO")->SetAsString(std::string("PO-") + l.Order);
      t.FieldByName("PART_NO")->SetAsString(l.PartNo);
      t.FieldByName("QTY")->SetAsFloat(l.Qty);
      t.FieldByName("QTY_RECE")->SetAsFloat(l.Rece);
    });
  }
}

TEST_F(ListReportsTest, UnshippedOrdersPrintOnlyOpenLinesWithAnItem) {
  AddOpenOrders();
  ProgramSettings().gDecimal = 2;
  const TPageModel& byVendor = Run("UnshippedPurchaseOrderVendor");
  EXPECT_EQ(PrintedTexts(byVendor, "qrpDBTxtVend_Name"), (std::vector<std::string>{"Alpha", "Alpha"}));
  EXPECT_EQ(PrintedTexts(byVendor, "qrpDBTxtPart_No"), (std::vector<std::string>{"A1", "A4"}));
  EXPECT_EQ(PrintedTexts(byVendor, "qrpLblQty_UnshippedValue"), (std::vector<std::string>{"6.00", "1.50"}));
  EXPECT_EQ(PrintedTexts(byVendor, "qrpDBTxtQty"), (std::vector<std::string>{"10.00", "2.50"}));

  // Clearing destroys the pages byVendor refers to, so its checks must all come before this line.
  // The second run uses one decimal to show that quantities follow gDecimal: 6.00 becomes 6.0.
  recorder_.Outputs.clear();
  ProgramSettings().gDecimal = 1;
  const TPageModel& byItem = Run("UnshippedPurchaseOrderProduct");
  EXPECT_EQ(PrintedTexts(byItem, "qrpDBTxtPart_No"), (std::vector<std::string>{"A1", "A4"}));
  EXPECT_EQ(PrintedTexts(byItem, "qrpDBTxtPo_No"), (std::vector<std::string>{"PO-P1", "PO-P1"}));
  EXPECT_EQ(PrintedTexts(byItem, "qrpLblQty_UnshippedValue"), (std::vector<std::string>{"6.0", "1.5"}));

  TempDir dir;
  const std::string file = dir.file("unshipped.pdf");
  recorder_.Outputs.back().WritePdf(file);
  // The final dash makes pdftotext write to standard output, which is read back here, so the check
  // covers the file's text and not only the page model.
  const std::string text = CommandOutput("pdftotext -layout '" + file + "' -");
  for (const char* expected : {"PO-P1", "A1", "A4", "6.0", "1.5"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
}

TEST_F(ListReportsTest, AuditLogRunsByDateUserActivityAndScreenWithTheUsersName) {
  EmptyRows("AUDITLOG.DB");
  // The ids run against the expected order: L3 comes first by date, then L4 and L2, both Add and
  // split by form name, then L1 as Modify.
  const struct {
    const char* Id;
    const char* User;
    int Day;
    const char* Type;
    const char* Form;
  } rows[] = {{"L1", "100001", 2, "Modify", "Invoice"},
              {"L2", "100001", 2, "Add", "Invoice"},
              {"L3", "999999", 1, "Delete", "Customer"},
              {"L4", "100001", 2, "Add", "Customer"}};
  for (const auto& r : rows) {
    AppendRow("AUDITLOG.DB", [&](TCTable& t) {
      t.FieldByName("LOG_ID")->SetAsString(r.Id);
      t.FieldByName("user_id")->SetAsString(r.User);
      t.FieldByName("log_date")->SetAsDateTime(EncodeDate(2026, 3, r.Day));
      t.FieldByName("type")->SetAsString(r.Type);
      t.FieldByName("form_name")->SetAsString(r.Form);
    });
  }
  const TPageModel& pages = Run("AuditLog");
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtUser_ID"), (std::vector<std::string>{"999999", "100001", "100001", "100001"}));
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtType"), (std::vector<std::string>{"Delete", "Add", "Add", "Modify"}));
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtForm_Name"),
            (std::vector<std::string>{"Customer", "Customer", "Invoice", "Invoice"}));
  // User 999999 has no name to show; the row still prints with an empty cell instead of being
  // dropped.
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtUser_Name"), (std::vector<std::string>{"", "Manager", "Manager", "Manager"}));
}

TEST(ListReportRules, WorkedOutTaxIsOnTheDiscountedSubtotal) {
  ProgramSettings().gDecimal = 2;
  EXPECT_EQ(ufWorkedOutTax(Currency(100), Currency(10), 5), Currency::FromDouble(4.5));
  EXPECT_EQ(ufWorkedOutTax(Currency(10), Currency(), 0.125), Currency::FromDouble(0.01));
  EXPECT_EQ(ufWorkedOutTax(Currency(), Currency(), 5), Currency());
}

// A sales document of the given type with its lines (item, quantity, amount).
void AddSalesDocument(const char* Id, const char* Type, const char* Name, int Subtotal, double Tax, int Discount,
                      double Rate, std::vector<std::pair<const char*, int>> Lines) {
  AppendRow("INVOHD.DB", [&](TCTable& t) {
    t.FieldByName("INVOHD_ID")->SetAsString(Id);
    t.FieldByName("INVO_NO")->SetAsString(Id);
    t.FieldByName("TRAN_TYPE")->SetAsString(Type);
    t.FieldByName("INVO_DATE")->SetAsDateTime(EncodeDate(2026, 3, 9));
    t.FieldByName("CUST_NAME")->SetAsString(Name);
    t.FieldByName("SUBTOTAL")->SetAsCurrency(Currency(Subtotal));
    t.FieldByName("TAX_TOTAL")->SetAsCurrency(Currency::FromDouble(Tax));
    t.FieldByName("DISC_AMT")->SetAsCurrency(Currency(Discount));
    t.FieldByName("TAX_RATE")->SetAsFloat(Rate);
  });
  int n = 0;
  for (const auto& [part, amount] : Lines) {
    // Structured bindings cannot be captured by name in a C++17 lambda, so part and amount are
    // copied through init captures.
    AppendRow("INVODT.DB", [&, part = part, amount = amount](TCTable& t) {
      t.FieldByName("INVOHD_ID")->SetAsString(Id);
      t.FieldByName("INVODT_ID")->SetAsString(std::string(Id) + std::to_string(++n));
      t.FieldByName("PART_NO")->SetAsString(part);
      t.FieldByName("QTY")->SetAsFloat(1);
      t.FieldByName("EXT_PRICE")->SetAsCurrency(Currency(amount));
    });
  }
}

TEST_F(ListReportsTest, DocumentListsShowTheHeaderOnTheFirstLineAndTotalTheTax) {
  for (const char* table : {"INVOHD.DB", "INVODT.DB"}) EmptyRows(table);
  ProgramSettings().gDecimal = 2;
  AddSalesDocument("I1", "INVOICE", "Lee Trading", 60, 3.004, 0, 0, {{"A", 10}, {"B", 20}, {"C", 30}});
  AddSalesDocument("I2", "INVOICE", "Wu Imports", 40, 2.0, 0, 0, {});
  AddSalesDocument("M1", "CREDITMEMO", "Lee Trading", 100, 0, 10, 5, {{"A", 100}});
  const TPageModel& invoices = Run("InvoiceDetail");
  SaveListPreviews(invoices, "invoice_detail");
  EXPECT_EQ(PrintedTexts(invoices, "qrpDBTxtNo"), (std::vector<std::string>{"I1", "", ""}));
  EXPECT_EQ(PrintedTexts(invoices, "qrpDBTxtName"), (std::vector<std::string>{"Lee Trading", "", ""}));
  EXPECT_EQ(PrintedTexts(invoices, "qrpDBTxtDate"), (std::vector<std::string>{"3/9/2026", "", ""}));
  EXPECT_EQ(PrintedTexts(invoices, "qrpDBTxtPart_No"), (std::vector<std::string>{"A", "B", "C"}));
  // The document without lines prints its own line.
  EXPECT_EQ(PrintedTexts(invoices, "qrpDBTxtDocNo"), (std::vector<std::string>{"I2"}));
  EXPECT_EQ(PrintedTexts(invoices, "qrpDBTxtDocName"), (std::vector<std::string>{"Wu Imports"}));
  // I2 counts in the totals though it has no lines: 60 + 40 is 100.00, and 3.004 + 2.00 prints as
  // 5.00.
  EXPECT_EQ(PrintedTexts(invoices, "qrpLblSumSubtotal"), (std::vector<std::string>{"100.00"}));
  EXPECT_EQ(PrintedTexts(invoices, "qrpLblTotalTax"), (std::vector<std::string>{"5.00"}));
  EXPECT_EQ(PrintedTexts(invoices, "qrpLblTotal"), (std::vector<std::string>{"105.00"}));

  recorder_.Outputs.clear();
  const TPageModel& memos = Run("CreditMemoDetail");
  EXPECT_EQ(PrintedTexts(memos, "qrpDBTxtNo"), (std::vector<std::string>{"M1"}));
  // M1 stores no tax, so it is worked out from its rate: (100 - 10) at 5 percent is 4.50. The
  // total is 100.00 plus that tax; the discount lowers the tax but is not taken off the total.
  EXPECT_EQ(PrintedTexts(memos, "qrpLblTotalTax"), (std::vector<std::string>{"4.50"}));
  EXPECT_EQ(PrintedTexts(memos, "qrpLblTotal"), (std::vector<std::string>{"104.50"}));
}

TEST(ListReportRules, CustomerPagesCountFromOneForEachCustomer) {
  TCustomerPages pages;
  pages.Start("C1");
  // Each step: a document of a customer (or "" for a page footer), then what
  // the step answers (a new page is due) and the page number after it.
  const struct {
    const char* Customer;
    bool AtEnd;
    bool NewPage;
    int Page;
  } steps[] = {{"C1", false, false, 1}, {"", false, false, 2},  {"C1", false, false, 2}, {"", false, false, 3},
               {"C2", false, true, 3},  {"", false, false, 1},  {"C2", false, false, 1}, {"", false, false, 2},
               {"C1", false, true, 2},  {"", false, false, 1},  {"", true, false, 1}};
  int step = 0;
  // A change of customer only announces a new page; the number restarts in the footer that
  // follows. At step 5 C2 is due a new page while the number is still 3, and the footer of step 6
  // sets it to 1. The last step is a footer at the end, which leaves the number as it is.
  for (const auto& s : steps) {
    ++step;
    if (*s.Customer != 0) {
      EXPECT_EQ(pages.NextDocument(s.Customer), s.NewPage) << step;
    } else {
      pages.PageFooter(s.AtEnd);
    }
    EXPECT_EQ(pages.Page(), s.Page) << step;
  }
}

// An invoice or credit memo (an id of two characters) of a customer with
// Lines lines of one unit at 1.50, the first of them without item and
// quantity when Blank.
void AddCustomerDocument(const char* Id, const char* Type, const char* CustId, int Day, int Lines,
                         bool Blank = false) {
  AppendRow("INVOHD.DB", [&](TCTable& t) {
    t.FieldByName("INVOHD_ID")->SetAsString(Id);
    t.FieldByName("INVO_NO")->SetAsString(Id);
    t.FieldByName("TRAN_TYPE")->SetAsString(Type);
    t.FieldByName("INVO_DATE")->SetAsDateTime(EncodeDate(2026, 3, Day));
    t.FieldByName("CUST_ID")->SetAsString(CustId);
    t.FieldByName("CUST_NAME")->SetAsString(std::string("Customer ") + CustId);
    t.FieldByName("SUBTOTAL")->SetAsCurrency(Currency(100));
    t.FieldByName("DISC_AMT")->SetAsCurrency(Currency(10));
    t.FieldByName("CHAR_AMT")->SetAsCurrency(Currency(2));
    t.FieldByName("TAX_RATE")->SetAsFloat(5);
    // The header amounts agree with each other, 100 - 10 + 2 + 4.50 tax = 96.50, and do not depend
    // on Lines.
    t.FieldByName("TOTAL")->SetAsCurrency(Currency::FromDouble(96.5));
  });
  for (int n = 1; n <= Lines; ++n) {
    AppendRow("INVODT.DB", [&](TCTable& t) {
      std::string line = std::to_string(n);
      // Padding makes the text order of the ids equal the line order, 070 after 009. Lines must
      // stay below 1000, because 3 - size is unsigned and would wrap.
      line.insert(0, 3 - line.size(), '0');
      t.FieldByName("INVOHD_ID")->SetAsString(Id);
      t.FieldByName("INVODT_ID")->SetAsString(std::string(Id).substr(0, 2) + line);
      t.FieldByName("INVO_NO")->SetAsString(Id);
      const bool blank = Blank && n == 1;
      t.FieldByName("PART_NO")->SetAsString(blank ? "" : "P" + line);
      t.FieldByName("PART_DESC")->SetAsString(blank ? "Note" : "Item " + line);
      t.FieldByName("QTY")->SetAsFloat(blank ? 0 : 1);
      t.FieldByName("UNIT_PRICE")->SetAsFloat(blank ? 0 : 1.5);
      t.FieldByName("EXT_PRICE")->SetAsCurrency(blank ? Currency() : Currency::FromDouble(1.5));
    });
  }
}

TEST_F(ListReportsTest, CustomerInvoiceListNumbersEachCustomersPagesFromOne) {
  for (const char* table : {"INVOHD.DB", "INVODT.DB"}) EmptyRows(table);
  ProgramSettings().gDecimal = 2;
  // Customer A: two invoices filling three pages, the first opening with a
  // note line; then B's invoice without lines; a credit memo of A.
  AddCustomerDocument("A1", "INVOICE", "A", 2, 70, true);
  AddCustomerDocument("A2", "INVOICE", "A", 3, 60);
  AddCustomerDocument("B1", "INVOICE", "B", 4, 0);
  AddCustomerDocument("M1", "CREDITMEMO", "A", 5, 1);
  const TPageModel& pages = Run("CustomerInvoDetail");
  SaveListPreviews(pages, "customer_invoice_detail");
  ASSERT_EQ(pages.PageCount(), 4);
  EXPECT_EQ(PrintedTexts(pages, "qrpLblPageNo"),
            (std::vector<std::string>{"Page No.: 1", "Page No.: 2", "Page No.: 3", "Page No.: 1"}));
  EXPECT_EQ(PrintedTexts(pages, "qrpLblCustomerName"),
            (std::vector<std::string>{"Customer Name : Customer A", "Customer Name : Customer A",
                                      "Customer Name : Customer A", "Customer Name : Customer B"}));
  // The note line is left out; date and number print on each document's first line.
  const std::vector<std::string> items = PrintedTexts(pages, "qrpDBTxtPart_No");
  // A1 prints 69 of its 70 lines without the note and A2 all 60, which makes 129; the credit
  // memo's line is not among them.
  ASSERT_EQ(items.size(), 129u);
  EXPECT_EQ(items.front(), "P002");
  // Numbers sit on line rows, so B1, which has no line, shows none here although its footer
  // prints.
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtInvo_No"), (std::vector<std::string>{"A1", "A2"}));
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtInvo_Date"), (std::vector<std::string>{"3/2/2026", "3/3/2026"}));
  EXPECT_EQ(PrintedText(pages, 1, "qrpSubDetail", "qrpDBTxtUnit_Price"), "1.50");
  // Every invoice has its footer, B's on its own page without a line.
  EXPECT_EQ(BandPages(pages, "qrpGroupFooter"), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(pages.Page(4).BandCount("qrpSubDetail"), 0);
  EXPECT_EQ(PrintedTexts(pages, "qrpLblTaxAmt"), (std::vector<std::string>{"4.50", "4.50", "4.50"}));
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtChar_Amt"), (std::vector<std::string>{"2.00", "2.00", "2.00"}));
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtTotal"), (std::vector<std::string>{"96.50", "96.50", "96.50"}));
}

TEST_F(ListReportsTest, CustomerCreditMemoListPrintsFootersAlsoWithoutAnyLine) {
  for (const char* table : {"INVOHD.DB", "INVODT.DB"}) EmptyRows(table);
  ProgramSettings().gDecimal = 2;
  AddCustomerDocument("M1", "CREDITMEMO", "A", 2, 0);
  AddCustomerDocument("M2", "CREDITMEMO", "B", 3, 0);
  // This invoice must stay out of the memo list, so A and B get one page each.
  AddCustomerDocument("I1", "INVOICE", "A", 3, 0);
  // No line at all: the lines stay unlinked and each memo prints its footer.
  const TPageModel& pages = Run("CustomerCredMemoDetail");
  EXPECT_EQ(PrintedTexts(pages, "qrpLblCustomerName"),
            (std::vector<std::string>{"Customer Name : Customer A", "Customer Name : Customer B"}));
  EXPECT_EQ(PrintedTexts(pages, "qrpLblPageNo"), (std::vector<std::string>{"Page No.: 1", "Page No.: 1"}));
  EXPECT_EQ(PrintedTexts(pages, "qrpLblTaxAmt"), (std::vector<std::string>{"4.50", "4.50"}));
  EXPECT_TRUE(PrintedTexts(pages, "qrpDBTxtPart_No").empty());
}

TEST_F(ListReportsTest, NoRecordShowsTheNoDataMessageAndNoOutput) {
  for (const char* table : {"Customer.DB", "VENDOR.DB", "JOURHD.DB", "JOURDT.DB", "CUR.DB", "POHD.DB", "PODT.DB",
                            "AUDITLOG.DB", "INVOHD.DB", "RECEHD.DB"}) {
    EmptyRows(table);
  }
  for (const char* key : {"CustomerList", "VendorList", "GeneralJournal", "CashJournal", "ListCashReceiptJournal",
                          "CurrencyList", "UnshippedPurchaseOrderVendor", "UnshippedPurchaseOrderProduct", "AuditLog",
                          "InvoiceDetail", "CreditMemoDetail", "DebitMemoDetail", "ReceivingDetail",
                          "CustomerInvoDetail", "CustomerCredMemoDetail"}) {
    // Messages add up from key to key, so they are cleared to let the comparison prove exactly one
    // message per report. Run is not used, as it expects an output.
    answers_.Clear();
    OpenReportByName(key, true);
    EXPECT_TRUE(recorder_.Outputs.empty()) << key;
    // The two spaces before "to" are part of the text compared.
    EXPECT_EQ(answers_.Texts(), (std::vector<std::string>{"There is no data  to display"})) << key;
  }
}

}  // namespace
}  // namespace norvik::test
