// The order and lending report forms through their pages: the shipping
// totals in the home currency, a sales order's own fields on its first line,
// open and back orders, the borrowing status balances by warehouse, the
// return detail's period and quantities, the schedule's date groups, an
// unreadable criterion ending the run, and the PDFs.

#include "reports/orders/forms/order_report_forms.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "../../analysis/forms/analysis_report_fixture.h"
#include "platform/print/report_output.h"
#include "platform/print/print_controls.h"
#include "platform/print/report_painter.h"
#include "reporting/forms/print_launcher.h"
#include "reports/orders/forms/order_reports.h"
#include "support/forked_process.h"
#include "support/render_log.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

// Each test writes documents with the fixture's helpers, makes a report form, turns it into pages
// and compares the texts each control printed, from the top of the report down. A list of expected
// texts therefore also fixes the rows: an empty string is a row where that control printed
// nothing. Criteria and program settings have to be stored before the report runs. Two tests fork
// a second process that runs a report or saves a document beside the test's own report, and the
// last two go through the report keys by class name.
constexpr const char* kOrderNoDataMessage = "There is no data  to display";

// Each key is also the middle of its form's class name, as in TBorowReturnDetailRpt, so the
// spelling has to match the registered class exactly.
constexpr const char* kOrderReportKeys[] = {
    "QuotationSummaryReport", "SalesOrderSummary", "QuotationDetailReport", "SalesOrderDetail",
    "InvoiceSummary",         "ShippingReport",    "PartOnOrderReport",     "BackOrderbyCustomer",
    "BackOrderReport",        "BrowStatusDetail",  "LndingStatusDetail",    "BorowReturnDetail",
    "LendingRtnDetail",       "BorrowRtnSchedule", "LendReturnSchedule"};

// The company, row writer, answers and recorder come from the base class; this class adds the
// settings the order reports depend on and helpers that write order and borrow documents with
// their links.
class OrderReportFormsTest : public AnalysisReportTest {
 protected:
  OrderReportFormsTest() {
    upRegisterOrderReports();
    ProgramSettings().gHomeCurrency = "USD";
    ProgramSettings().gMultipleCurrency = false;
    // Whole quantities: "Decimal" 0; unit prices with two decimals.
    ProgramSettings().gDecimal = 0;
    ProgramSettings().gDecimalUP = 2;
  }
  // Program settings are shared by the whole test program, so the changed ones are put back.
  // gMultipleCurrency goes to false and not to a saved value, while the other three return to what
  // the members below kept.
  ~OrderReportFormsTest() override {
    ProgramSettings().gMultipleCurrency = false;
    ProgramSettings().gDecimal = decimal_;
    ProgramSettings().gDecimalUP = decimalUP_;
    ProgramSettings().FormatSettings.NegCurrFormat = negCurrFormat_;
  }
  // These initialisers run before the constructor's body, so they hold the values from before it
  // sets 0 and 2.
  int decimal_ = ProgramSettings().gDecimal;
  int decimalUP_ = ProgramSettings().gDecimalUP;
  int negCurrFormat_ = ProgramSettings().FormatSettings.NegCurrFormat;

  // With NORVIK_PRINT_PNG_DIR set: the preview windows, and every page as
  // <Name>_page<N>.png, to be looked at.
  static void SaveOrderPreviews(const TPageModel& Model, const std::string& Name) {
    SaveAnalysisPreviews(Model, Name);
    const char* folder = std::getenv("NORVIK_PRINT_PNG_DIR");
    if (folder == nullptr) return;
    for (int page = 1; page <= Model.PageCount(); ++page) {
      const std::string file = std::string(folder) + "/" + Name + "_page" + std::to_string(page) + ".png";
      RenderPageImage(Model.Page(page), 1.5).save(QString::fromStdString(file));
    }
  }

  // Whether Text prints on one line in the report's text control.
  static bool FitsOnOneLine(TReportForm& Report, const std::string& Control, const std::string& Text) {
    // A control that is missing or of another class gives a null pointer and so counts as not
    // fitting.
    auto* text = dynamic_cast<TQRDBText*>(Report.FindComponent(Control));
    return text != nullptr && ReportTextWidth(Text, text->Font()) <= text->Width();
  }

  // Gives the forms one function type, so a table of cases can hold a pointer per report and make
  // the form only when its turn comes.
  template <class TReport>
  static std::unique_ptr<TReportForm> MakeReport() {
    return std::make_unique<TReport>();
  }

  TDocLineRow Item(double Qty, double Amount, TExtraFields Extra = {}) {
    TDocLineRow line;
    line.InventId = company_.ItemId(fixture::kStockItem);
    line.PartNo = fixture::kStockItem;
    line.PartDesc = "Widget";
    line.Qty = Qty;
    // The price is derived, so a line's amount and price agree: 12.5 over 5 gives 2.5. A zero
    // quantity gives price 0 instead of a division by zero.
    line.UnitPrice = Qty != 0 ? Amount / Qty : 0;
    line.ExtPrice = Currency::FromDouble(Amount);
    line.Extra = std::move(Extra);
    return line;
  }

  // A quotation ("PQ") or sales order ("SO") of Acme in EUR dated 2 March,
  // one line per amount; at 30 to 1, or with an empty rate.
  void Order(const std::string& No, const char* Type, const std::vector<double>& Amounts, bool WithRate,
             double Tax = 0) {
    TDocRowSet doc;
    doc.No = No;
    doc.TranType = Type;
    doc.Date = AnalysisDay(3, 2);
    doc.PartyId = company_.CustomerId();
    doc.PartyName = "Acme";
    doc.Extra = {{"CUR_ID", Variant("EUR")}, {"RATE_TO", Variant(1.0)}, {"TAX_TOTAL", Variant(Currency::FromDouble(Tax))}};
    // Without a rate the header field is left out altogether and the lines get 0; the reports then
    // count the amount as it stands, 7.00 as 7.00.
    if (WithRate) doc.Extra.push_back({"RATE_FR", Variant(30.0)});
    for (double amount : Amounts) {
      TDocLineRow line = Item(1, amount);
      line.CurId = "EUR";
      line.RateFr = WithRate ? 30 : 0;
      line.RateTo = 1;
      doc.Lines.push_back(line);
      // Summing here keeps the header equal to its lines, 50 + 30 + 20 = 100.
      doc.SubTotal += Currency::FromDouble(amount);
    }
    rows_.Document(TDocKind::SalesOrder, doc);
  }

  // A borrow line at a warehouse of the fixture company.
  TDocLineRow BorrowLine(const char* WhNo, double Qty, TExtraFields Extra = {}) {
    TDocLineRow line = Item(Qty, 0, std::move(Extra));
    line.WhhdId = company_.WarehouseId(WhNo);
    line.WhNo = WhNo;
    return line;
  }
  std::string Borrow(const char* No, TDateTime Date, const char* WhNo, double Qty, TExtraFields Extra = {},
                     TExtraFields Header = {}) {
    TDocRowSet doc;
    doc.No = No;
    doc.TranType = "BORROW";
    doc.Date = Date;
    doc.PartyId = company_.VendorId();
    doc.PartyName = "First Vendor";
    doc.Lines.push_back(BorrowLine(WhNo, Qty, std::move(Extra)));
    doc.Extra = std::move(Header);
    rows_.Document(TDocKind::Borrow, doc);
    // The id is read back after the document is written, and GiveBack needs it to say which borrow
    // line comes back.
    return doc.Lines[0].Id;
  }
  void GiveBack(const std::string& PodtId, TDateTime Date, const char* WhNo, double Qty) {
    TDocRowSet doc;
    doc.No = "RB";
    doc.TranType = "RBORROW";
    doc.Date = Date;
    doc.PartyId = company_.VendorId();
    doc.PartyName = "First Vendor";
    // PODT_ID ties the return to its borrow line; with an empty one the status report counts the
    // quantity nowhere.
    doc.Lines.push_back(BorrowLine(WhNo, Qty, {{"PODT_ID", Variant(PodtId)}, {"IMPORTED", Variant("BO")}}));
    rows_.Document(TDocKind::BorrowReturn, doc);
  }
  // Saves a borrow document of 7 at MAIN: "saved", or why it failed.
  std::string SaveBorrow(const char* No, TDateTime Date) {
    // The caller may be a forked process, from which an exception cannot reach the test, so the
    // outcome travels as text.
    try {
      Borrow(No, Date, "MAIN", 7);
      return "saved";
    } catch (const std::exception& e) {
      return std::string("failed: ") + e.what();
    }
  }
  // The two dates are the ends of the period, joined by a comma with the month first.
  static void StoreMarch(const char* Key) { SetReportValue(Key, "Date", "03/01/2026,03/31/2026"); }

  // The text of the PDF the report's last output writes.
  std::string PdfText(const char* Name) {
    TempDir dir;
    // A report must have run before, as the file is written from the recorder's last output.
    recorder_.Outputs.back().WritePdf(dir.file(Name));
    std::string text;
    for (const std::string& page : PdfPageTexts(dir.file(Name))) text += page;
    return text;
  }
};

TEST_F(OrderReportFormsTest, ShippingTotalsAddHomeAmountsAndTheInvoiceNumberPrintsOnce) {
  ProgramSettings().gMultipleCurrency = true;
  TDocLineRow usd = Item(2, 50);
  usd.CurId = "USD";
  usd.RateFr = 1;
  usd.RateTo = 1;
  TDocLineRow eur = Item(1, 10);
  eur.CurId = "EUR";
  eur.RateFr = 30;
  eur.RateTo = 1;
  TDocRowSet doc;
  doc.No = "I-1";
  doc.Date = AnalysisDay(3, 3);
  doc.PartyId = company_.CustomerId();
  doc.PartyName = "C001";
  // The third line has no amount and no currency: it still gets a row, with an empty amount cell.
  doc.Lines = {usd, eur, Item(1, 0)};
  rows_.Document(TDocKind::Sales, doc);

  TShippingReportRpt report;
  const TPageModel model = Pages(report);
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtInvoiceNo"), (Texts{"C001", "I-1", "", "", "", ""}));
  // In home currency 50 at 1 to 1 plus 10 at 30 to 1 is 350.00. The lines keep their own amounts,
  // and the total appears twice, for the customer and for the report.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtAmount"), (Texts{"", "50.00", "10.00", "", "350.00", "350.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtDescription")[4], "<< C001 >>");
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtUnitPrice").back(), "USD");
  EXPECT_NE(PdfText("shipping.pdf").find("350.00"), std::string::npos);
  SaveOrderPreviews(model, "ShippingReport");
}

// The quotation and sales-order lists over the same documents: a quotation
// and a sales order of each type, one in EUR at 30 to 1 (total 100.00 over
// three lines, tax -2.00) and one with an empty rate (7.00).
TEST_F(OrderReportFormsTest, OrderListsPrintTheDocumentsFieldsOnceAndSumAtHome) {
  ProgramSettings().gMultipleCurrency = true;
  // Negative sums in currency format print in brackets, in number format with a minus.
  ProgramSettings().FormatSettings.NegCurrFormat = 0;
  // Both types are written as the same kind of document with equal figures, so each list also has
  // to leave out the other type's documents.
  for (const char* type : {"PQ", "SO"}) {
    Order(std::string(type) + "-1", type, {50, 30, 20}, true, -2);
    Order(std::string(type) + "-2", type, {7}, false);
  }
  const struct {
    const char* Key;
    // With "N" the rows show document amounts and with "Y" home amounts, 50.00 or 1,500.00; the
    // totals are in home currency either way, 100 x 30 + 7 = 3,007.00.
    const char* Currency;  // the CURRENCY criterion
    std::unique_ptr<TReportForm> (*Make)();
    std::vector<std::pair<const char*, Texts>> Printed;  // control: texts top down
  } cases[] = {
      {"SalesOrderDetail",
       "N",
       &MakeReport<TSalesOrderDetailRpt>,
       {{"qrpDBTxtNo", {"SO-1", "", "", "SO-2", ""}},
        {"qrpDBTxtCustomer", {"Acme", "", "", "Acme", ""}},
        {"qrpDBTxtCurr", {"EUR", "", "", "EUR", ""}},
        {"qrpDBTxtAmount", {"50.00", "30.00", "20.00", "7.00", "3,007.00"}},
        {"qrpDBTxtUnitPrice", {"50.00", "30.00", "20.00", "7.00", "Total USD"}}}},
      {"QuotationDetailReport",
       "Y",
       &MakeReport<TQuotationDetailReportRpt>,
       {{"qrpDBTxtNo", {"PQ-1", "", "", "PQ-2", ""}},
        {"qrpDBTxtAmount", {"1,500.00", "900.00", "600.00", "7.00", "3,007.00"}}}},
      {"SalesOrderSummary",
       "N",
       &MakeReport<TSalesOrderSummaryRpt>,
       {{"qrpDBTxtNo", {"SO-1", "SO-2", ""}},
        {"qrpDBTxtCustomer", {"Acme", "Acme", "Total USD"}},
        {"qrpDBTxtCurr", {"EUR", "EUR", ""}},
        {"qrpDBTxtSubtotal", {"100.00", "7.00", "3,007.00"}},
        {"qrpDBTxtTaxAmt", {"-2.00", "", "(60.00)"}},
        {"qrpDBTxtAmount", {"100.00", "7.00", "3,007.00"}}}},
      // Converted by the criterion: the amount; the other cells keep the document's own amounts.
      {"QuotationSummaryReport",
       "Y",
       &MakeReport<TQuotationSummaryReportRpt>,
       {{"qrpDBTxtNo", {"PQ-1", "PQ-2", ""}},
        {"qrpDBTxtSubtotal", {"100.00", "7.00", "3,007.00"}},
        {"qrpDBTxtTaxAmt", {"-2.00", "", "(60.00)"}},
        {"qrpDBTxtAmount", {"3,000.00", "7.00", "3,007.00"}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Key);
    StoreMarch(c.Key);
    SetReportValue(c.Key, "CURRENCY", c.Currency);
    const std::unique_ptr<TReportForm> report = c.Make();
    const TPageModel model = Pages(*report);
    for (const auto& [control, texts] : c.Printed) EXPECT_EQ(PrintedTexts(model, control), texts) << control;
    SaveOrderPreviews(model, c.Key);
  }
}

// Invoices and opening balances, no credit memo; the tax rounded per row.
TEST_F(OrderReportFormsTest, InvoiceSummaryListsInvoicesAndOpeningRowsWithANegativeTaxSumAsANumber) {
  ProgramSettings().FormatSettings.NegCurrFormat = 0;
  // The credit memo must leave no trace in rows or sums: 10 - 30 gives the -20 that prints as
  // (20.00).
  const struct {
    const char* Customer;
    const char* No;
    const char* Type;
    double SubTotal;
    double Tax;
  } docs[] = {{"Acme", "I-1", "INVOICE", 10, 1.005}, {"Baker", "B-1", "BEGBAL", -30, -3},
              {"Acme", "C-1", "CREDIT MEMO", 5, 9}};
  for (const auto& d : docs) {
    TDocRowSet doc;
    doc.No = d.No;
    doc.TranType = d.Type;
    doc.Date = AnalysisDay(3, 2);
    doc.PartyId = company_.CustomerId();
    doc.PartyName = d.Customer;
    doc.SubTotal = Currency::FromDouble(d.SubTotal);
    doc.Extra = {{"TAX_TOTAL", Variant(Currency::FromDouble(d.Tax))}, {"TAX_RATE", Variant(7.5)}};
    rows_.Document(TDocKind::Sales, doc);
  }
  TInvoiceSummaryRpt report;
  const TPageModel model = Pages(report);
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtInvoiceNo"), (Texts{"I-1", "B-1", ""}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtDate"), (Texts{"3/2/2026", "3/2/2026", "Total"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtTaxRate"), (Texts{"7.50", "7.50", ""}));
  // The sums in currency format whatever their sign, but the tax sum below zero as a number.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtSubtotal"), (Texts{"10.00", "-30.00", "(20.00)"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtAmount"), (Texts{"10.00", "-30.00", "(20.00)"}));
  // The tax sum adds rounded rows: 1.005 prints as 1.01, and 1.01 - 3.00 is -1.99, where the
  // unrounded values would come to -1.995.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtTaxAmt"), (Texts{"1.01", "-3.00", "-1.99"}));
  SaveOrderPreviews(model, "InvoiceSummary");
}

TEST_F(OrderReportFormsTest, OpenOrdersCountOpenQuantitiesAndLeaveOverShippedLinesOut) {
  TDocRowSet order;
  order.No = "SO-1";
  order.TranType = "SO";
  order.PartyId = company_.CustomerId();
  order.PartyName = "Acme";
  const auto line = [&](double Qty, double Ship) {
    return Item(Qty, 10, {{"QTY_SHIP", Variant(Ship)}, {"QTY_CANCEL", Variant(0.0)}});
  };
  // Open are 10 - 3 = 7 and 4 - 0 = 4, together 11. The second line, shipped beyond its order, is
  // dropped and does not take its -2 off the sum.
  order.Lines = {line(10, 3), line(5, 7), line(4, 0)};
  rows_.Document(TDocKind::SalesOrder, order);

  TPartOnOrderReportRpt report;
  const TPageModel model = Pages(report);
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtOnOrder"), (Texts{"11", "", "", ""}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtOrderQty"), (Texts{"", "10", "4", ""}));
  // The mark goes to the partly shipped line only; the line of 4 with nothing shipped has none.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtMark"), (Texts{"", "B", "", ""}));
  SaveOrderPreviews(model, "PartOnOrderReport");
}

// "Decimal" is 0 in the fixture: the amounts keep the amount decimals.
// Lines without rates count unconverted under "Total USD".
TEST_F(OrderReportFormsTest, BackOrderAmountPrintsWithTheAmountDecimals) {
  ProgramSettings().gMultipleCurrency = true;
  TDocRowSet order;
  order.No = "SO-1";
  order.TranType = "SO";
  order.Date = AnalysisDay(3, 2);
  order.PartyId = company_.CustomerId();
  order.PartyName = "Acme";
  // 5 - 2 leaves 3 at the derived price of 2.50, hence 7.50. The quantity prints as 3 under
  // gDecimal 0, yet the amount keeps two decimals.
  TDocLineRow shipped = Item(5, 12.5, {{"QTY_SHIP", Variant(2.0)}, {"QTY_CANCEL", Variant(0.0)}});
  TDocLineRow unshipped = Item(4, 10, {{"QTY_SHIP", Variant(0.0)}, {"QTY_CANCEL", Variant(0.0)}});
  order.Lines = {shipped, unshipped};
  rows_.Document(TDocKind::SalesOrder, order);

  for (bool byCustomer : {true, false}) {
    SCOPED_TRACE(byCustomer);
    std::unique_ptr<TReportForm> report;
    if (byCustomer) {
      report = std::make_unique<TBackOrderbyCustomerRpt>();
    } else {
      report = std::make_unique<TBackOrderReportRpt>();
    }
    const TPageModel model = Pages(*report);
    // The line not shipped at all is no back order.
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtBOQty"), (Texts{"", "3", ""}));
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtBOAmount"), (Texts{"", "7.50", "7.50"}));
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtCurr"), (Texts{"", "", "Total USD"}));
    // The total's text stands in the currency column, so that column cannot be narrowed to the
    // width of a currency code.
    EXPECT_TRUE(FitsOnOneLine(*report, "qrpDBTxtCurr", "Total USD"));
    SaveOrderPreviews(model, byCustomer ? "BackOrderbyCustomer" : "BackOrderReport");
  }
}

TEST_F(OrderReportFormsTest, BorrowingStatusCarriesEachWarehousesBalance) {
  StoreMarch("BrowStatusDetail");
  // Before March MAIN stands at 10 - 1 cancelled - 4 returned = 5 and EAST at 3. The March returns
  // of 2 and 1 bring them to 3 and 2, and the item to 5.
  const std::string main = Borrow("B-1", AnalysisDay(2, 20), "MAIN", 10, {{"QTY_CANCEL", Variant(1.0)}});
  GiveBack(main, AnalysisDay(2, 25), "MAIN", 4);
  const std::string east = Borrow("B-2", AnalysisDay(2, 22), "EAST", 3);
  GiveBack(main, AnalysisDay(3, 5), "MAIN", 2);
  GiveBack(east, AnalysisDay(3, 6), "EAST", 1);
  GiveBack("", AnalysisDay(3, 7), "MAIN", 5);  // names no borrow line: counts nowhere

  TBrowStatusDetailRpt report;
  const TPageModel model = Pages(report);
  // Item header; EAST: previous, line, footer; MAIN: previous, line, footer; item footer.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtKey"),
            (Texts{fixture::kStockItem, "EAST", "", "<< EAST >>", "MAIN", "", "<< MAIN >>",
                   std::string("<< ") + fixture::kStockItem + " >>"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtQtyNotRtn"), (Texts{"", "3", "2", "2", "5", "3", "3", "5"}));
  const std::string pdf = PdfText("status.pdf");
  // The last figure of each footer line of the PDF: the closing balances.
  const auto closing = [&pdf](const std::string& Key) {
    // The brackets tell the footer from the plain warehouse heading. From there the line is cut at
    // its end, and the text after the last space is the figure.
    const std::size_t at = pdf.find("<< " + Key + " >>");
    if (at == std::string::npos) return std::string("<none>");
    const std::string line = pdf.substr(at, pdf.find('\n', at) - at);
    return line.substr(line.find_last_of(' ') + 1);
  };
  EXPECT_EQ(closing("EAST"), "2");
  EXPECT_EQ(closing("MAIN"), "3");
  EXPECT_EQ(closing(fixture::kStockItem), "5");
  EXPECT_NE(pdf.find("Previous Not Return"), std::string::npos);
  SaveOrderPreviews(model, "BrowStatusDetail");
}

TEST_F(OrderReportFormsTest, BorrowingStatusRunsBesideAnEntryThatSavesBorrowDocuments) {
  StoreMarch("BrowStatusDetail");
  const std::string main = Borrow("B-1", AnalysisDay(2, 20), "MAIN", 10);
  GiveBack(main, AnalysisDay(3, 5), "MAIN", 2);
  ForkedProcess entry([&](StepChannel& Channel) {
    TCTable lines(nullptr);
    // The second process holds the borrow lines open before the report starts and says so; the
    // test waits for that word before it makes the form.
    upOpenCompanyTable(lines, "PODTLB.DB");
    Channel.Send("open");
    Channel.Receive();
    Channel.Send(SaveBorrow("B-9", AnalysisDay(3, 20)));
    // This wait keeps the process and its open table alive until the test sends the end word.
    Channel.Receive();
  });
  ASSERT_EQ(entry.Receive(), "open");
  {
    TBrowStatusDetailRpt report;
    const TPageModel model = Pages(report);
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtQtyNotRtn").back(), "8");
    // While the report's form exists the other workstation saves a borrow document.
    EXPECT_EQ(entry.Ask("save"), "saved");
  }
  entry.Send("end");
  EXPECT_EQ(entry.Wait(), 0);
}

TEST_F(OrderReportFormsTest, TwoProcessesRunningTheScheduleAtOnceGetEqualPages) {
  StoreMarch("BorrowRtnSchedule");
  const auto due = [](TDateTime Date) { return TExtraFields{{"EXPECT_DATE", Variant::FromDate(Date)}}; };
  Borrow("B-1", AnalysisDay(2, 2), "MAIN", 4, {{"QTY_RECE", Variant(1.0)}}, due(AnalysisDay(3, 31)));
  Borrow("B-2", AnalysisDay(2, 4), "EAST", 6, {}, due(AnalysisDay(3, 12)));
  // Runs in both processes and flattens four columns into one string, so that the other process
  // can send its result as one text. The bar after each text keeps empty cells and cell borders in
  // the comparison.
  const auto pageTexts = [this] {
    TBorrowRtnScheduleRpt report;
    const TPageModel model = Pages(report);
    std::string texts;
    for (const char* control : {"qrpDBTxtExpectDate", "qrpDBTxtItemNo", "qrpDBTxtDocNo", "qrpDBTxtQtyRtn"}) {
      for (const std::string& text : PrintedTexts(model, control)) texts += text + "|";
    }
    return texts;
  };
  ForkedProcess other([&](StepChannel& Channel) {
    Channel.Receive();
    Channel.Send(pageTexts());
    Channel.Receive();
  });
  // The word goes out before this process starts its own run, so the two runs can overlap instead
  // of following each other.
  other.Send("run");
  const std::string mine = pageTexts();
  const std::string theirs = other.Receive();
  other.Send("end");
  EXPECT_EQ(other.Wait(), 0);
  EXPECT_EQ(theirs, mine);
  // Two empty results would also be equal; this shows that rows were printed.
  EXPECT_NE(mine.find("B-2"), std::string::npos);
}

TEST_F(OrderReportFormsTest, ReturnDetailTestsThePeriodPerLineAndCountsWhatIsNotBack) {
  StoreMarch("BorowReturnDetail");
  // 10 - 3 returned - 2 cancelled leaves 5. B-0 has the same item but lies a day before March, so
  // it must be left out although the item's group prints.
  Borrow("B-1", AnalysisDay(3, 4), "MAIN", 10, {{"QTY_RECE", Variant(3.0)}, {"QTY_CANCEL", Variant(2.0)}});
  Borrow("B-0", AnalysisDay(2, 28), "MAIN", 7);

  TBorowReturnDetailRpt report;
  const TPageModel model = Pages(report);
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtDocNo"), (Texts{"", "B-1", ""}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtQtyNotRtn"), (Texts{"", "5", "5"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtQtyReturn"), (Texts{"", "3", "3"}));
  // This report puts two spaces after the opening brackets, where the status report puts one.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtDescription"),
            (Texts{"Widget", "", std::string("<<  ") + fixture::kStockItem + " >>"}));
  SaveOrderPreviews(model, "BorowReturnDetail");
}

TEST_F(OrderReportFormsTest, ScheduleGroupsOpenQuantitiesByExpectedDate) {
  StoreMarch("BorrowRtnSchedule");
  const auto due = [](TDateTime Date) { return TExtraFields{{"EXPECT_DATE", Variant::FromDate(Date)}}; };
  // 10 - 3 - 2 - 5 leaves nothing open, so the document and its date, 10 March, do not appear.
  Borrow("B-1", AnalysisDay(2, 1), "MAIN", 10,
         {{"QTY_RECE", Variant(3.0)}, {"QTY_CANCEL", Variant(2.0)}, {"QTY_INVO", Variant(5.0)}},
         due(AnalysisDay(3, 10)));
  // The period tests the expected date, as the documents themselves are of February, and its last
  // day counts. B-2 was written before B-4 but prints after it, by date.
  Borrow("B-2", AnalysisDay(2, 2), "MAIN", 4, {{"QTY_RECE", Variant(1.0)}}, due(AnalysisDay(3, 31)));
  Borrow("B-4", AnalysisDay(2, 4), "EAST", 6, {}, due(AnalysisDay(3, 12)));

  TBorrowRtnScheduleRpt report;
  const TPageModel model = Pages(report);
  // Each date takes four rows: the date, the item, the line and the footer.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtExpectDate"), (Texts{"3/12/2026", "", "", "", "3/31/2026", "", "", ""}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtDocNo"), (Texts{"", "", "B-4", "", "", "", "B-2", ""}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtQtyRtn"), (Texts{"", "", "6", "6", "", "", "3", "3"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtDescription")[3], std::string("<<  ") + fixture::kStockItem + " >>");
  SaveOrderPreviews(model, "BorrowRtnSchedule");
}

TEST_F(OrderReportFormsTest, ACriterionTheTablesCannotTakeEndsTheRunWithItsError) {
  TDocRowSet doc;
  doc.No = "I-1";
  doc.PartyId = company_.CustomerId();
  doc.PartyName = "C001";
  doc.Lines = {Item(1, 10)};
  rows_.Document(TDocKind::Sales, doc);
  // The criterion names a field the tables do not have, so the run fails on the query and not for
  // want of rows.
  StoreCriterion("ShippingReport", "No_Such_Field", "=", "'X'", "Criteria1");
  TShippingReportRpt report;
  // EAbort is the VCL's silent exception and may leave Preview once the message was shown; the
  // test accepts a normal return as well.
  try {
    report.qrpQuickReport->Preview();
  } catch (const EAbort&) {
    // The run ended after its message.
  }
  EXPECT_TRUE(recorder_.Outputs.empty());
  ASSERT_EQ(answers_.Texts().size(), 1U);
  // An error taken for an empty result would show the no-data text, so that text is excluded.
  EXPECT_NE(answers_.Texts()[0], kOrderNoDataMessage);
}

TEST_F(OrderReportFormsTest, EveryKeyLaunchesItsOwnFormFromTheDeliveredCatalog) {
  for (const char* key : kOrderReportKeys) {
    EXPECT_TRUE(ReportClassRegistered(std::string("T") + key + "Rpt")) << key;
  }
  // Through the launcher, with the delivered criteria rows: an invoice is shipped.
  TDocRowSet doc;
  doc.No = "I-1";
  doc.PartyId = company_.CustomerId();
  doc.PartyName = "C001";
  doc.Lines = {Item(2, 40)};
  rows_.Document(TDocKind::Sales, doc);
  OpenReportByName("ShippingReport", true);
  ASSERT_EQ(recorder_.Outputs.size(), 1U);
  // Four rows: the customer's heading, the line, the customer's total and the report's total.
  EXPECT_EQ(PrintedTexts(recorder_.Outputs.back().Pages, "qrpDBTxtAmount"), (Texts{"", "40.00", "40.00", "40.00"}));
}

// Every column title fits its cell, and the columns span the page between
// its margins, their right frame under the right end of the title band.
TEST_F(OrderReportFormsTest, EveryColumnTitleFitsAndTheColumnsSpanThePage) {
  for (const char* key : kOrderReportKeys) {
    SCOPED_TRACE(key);
    const std::unique_ptr<TForm> form(CreateReportForm(std::string("T") + key + "Rpt", nullptr));
    auto* report = dynamic_cast<TOrderReportForm*>(form.get());
    ASSERT_NE(report, nullptr);
    int right = 0;
    for (const TOrderColumn& column : report->Def().Columns) {
      auto* title = dynamic_cast<TQRLabel*>(report->FindComponent("qrpLbl" + column.Word));
      ASSERT_NE(title, nullptr) << column.Word;
      EXPECT_LE(ReportTextWidth(title->Caption(), title->Font()), title->Width()) << column.Caption;
      // Overwritten for each column, so after the loop it is the right end of the last one; this
      // relies on Columns running from left to right.
      right = title->Left() + title->Width();
    }
    const TQRLabel* band = report->qrpLblTitle;
    auto* frame = dynamic_cast<TQRShape*>(report->FindComponent("qrpbslVrt1Detail"));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Left(), band->Left() + band->Width());
    EXPECT_LE(right, frame->Left());
  }
}

}  // namespace
}  // namespace norvik::test
