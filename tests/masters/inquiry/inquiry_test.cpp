// The inquiry lists on the fixture company: the rules that fill them (year
// to date by month, aging buckets, open orders of an item's warehouse, the
// month's documents, what Details opens) and the forms, opened by double
// clicks on the customer and item cards' figures from the menu, with
// Details opening the next list or the document's form. With
// NORVIK_SCREENSHOT_DIR set the lists are painted into PNG files there.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "common/date_text.h"
#include "common/program_settings.h"
#include "documents/forms/sale_form.h"
#include "inquiry_rows.h"
#include "inventory/forms/inventory_forms.h"
#include "inventory/forms/item_pages.h"
#include "masters/aging.h"
#include "masters/forms/customer_form.h"
#include "masters/forms/inquiry_forms.h"
#include "masters/forms/inventory_form.h"
#include "masters/forms/master_forms.h"
#include "masters/inquiry_lists.h"
#include "masters/party_tables.h"
#include "platform/ui/application.h"
#include "platform/ui/std_controls.h"
#include "platform/ui/string_grid.h"
#include "shell/main_window.h"
#include "shell/shell_fixture.h"
#include "support/fixture_company.h"
#include "support/main_window_driver.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

Currency Money(double Value) { return Currency::FromDouble(Value); }

// Gives each test its own company, services and main window. The forms are registered in the
// constructor, so they are known before a test body first asks for the main window.
class InquiryTest : public ShellTest {
 protected:
  InquiryTest() {
    upRegisterMasterForms(services);
    upRegisterInventoryForms(services);
    upRegisterSaleForms(services);
  }
  // The destructor body runs before the members are destroyed, so the window goes while the
  // company and the services it was given still exist.
  ~InquiryTest() override { upFreeTestMainWindow(main_); }
  TfrmMain& Main() { return ufTestMainWindow(main_, company.DataModule(), services); }

  // Builds a request of the kind the customer card sends. Day range, year, month and the date and
  // amount fields stay unset, and a test adds those its list needs.
  TInquiryRequest CustomerRequest(const char* Kind, const char* Table) {
    TInquiryRequest r;
    r.Caller = "Customer";
    r.Kind = Kind;
    r.Id = company.CustomerId();
    r.Table = Table;
    r.Index = "cpCustDate";
    r.Name = "Customer";
    r.Number = fixture::kCustomerNo;
    return r;
  }
  // Keeps the order of the list, so a comparison with a vector also checks the sorting.
  static std::vector<std::string> DocNos(const TInquiryList& List) {
    std::vector<std::string> nos;
    for (const TInquiryRow& row : List.Rows) nos.push_back(row.DocNo);
    return nos;
  }

  // Declared first, so it is set before the company is built and outlasts it. The tests that call
  // Date() rely on 15 June 2026, for instance when they expect twelve months of 2026.
  FixedClock clock{2026, 6, 15};
  TFixtureCompany company;
  TShellServices services;
  TfrmMain* main_ = nullptr;
};

// ---- Rules ------------------------------------------------------------------------------

TEST_F(InquiryTest, ARequestIsReadOnceByItsOwnListOnly) {
  // The request travels as one text. Writing it for the aging list and offering it first to
  // another list shows that the kind is part of that text.
  TInquiryRequest request = CustomerRequest("BAL", "INVOHD");
  request.FromDays = "91";
  std::string drillDown = ufInquiryRequestText(TInquiryKind::Aging, request);
  const std::string sent = drillDown;
  TInquiryRequest read;
  EXPECT_FALSE(ufTakeInquiryRequest(drillDown, TInquiryKind::Outstanding, read));
  EXPECT_EQ(drillDown, sent) << "a request for another list stays for it";
  ASSERT_TRUE(ufTakeInquiryRequest(drillDown, TInquiryKind::Aging, read));
  // A successful read empties the text, so the same request cannot open a second list with old
  // values.
  EXPECT_TRUE(drillDown.empty());
  EXPECT_EQ(read.Id, request.Id);
  EXPECT_EQ(read.FromDays, "91");
  // A limit that was never set comes back as an empty text, which the aging list takes as no limit
  // on that side.
  EXPECT_EQ(read.ToDays, "");
  EXPECT_EQ(read.Number, fixture::kCustomerNo);

  // Unlike a request meant for another list, one with an unknown caller is removed although the
  // read fails, so it does not stay behind for a later form.
  request.Caller = "Job";
  drillDown = ufInquiryRequestText(TInquiryKind::Aging, request);
  EXPECT_FALSE(ufTakeInquiryRequest(drillDown, TInquiryKind::Aging, read)) << "an unknown caller is ignored";
  EXPECT_TRUE(drillDown.empty());
}

TEST_F(InquiryTest, TheYearToDateListHasTwelveMonthsNewestFirstAndEarlierYearsOnRequest) {
  const std::string cust = company.CustomerId();
  // The values are number, type, date, due date, subtotal and balance. Subtotals and balances
  // differ on purpose: the list sums the SUBTOTAL field, so the settled I-3 still counts and June
  // gives 100 + 50 = 150.
  AddPartyDoc(true, cust, {"I-4", "INVOICE", EncodeDate(2026, 6, 10), 0, Money(100), Money(100)});
  AddPartyDoc(true, cust, {"I-3", "INVOICE", EncodeDate(2026, 6, 1), 0, Money(50), Money(0)});
  AddPartyDoc(true, cust, {"I-2", "CREDITMEMO", EncodeDate(2026, 3, 15), 0, Money(-30), Money(0)});
  // The only document of an earlier year. It must stay out of the current year's list and decides
  // how far back the longer list goes.
  AddPartyDoc(true, cust, {"I-1", "INVOICE", EncodeDate(2025, 11, 20), 0, Money(999), Money(0)});
  TInquiryRequest request = CustomerRequest("YTD", "INVOHD");
  request.DateField = "INVO_DATE";
  request.AmountField = "SUBTOTAL";

  const std::vector<TYearMonthRow> year = ufYearToDateRows(request, Date(), false);
  ASSERT_EQ(year.size(), 12u);
  // Row i holds month 12 - i, so June is at index 6, March at 9 and May at 7. The checks below use
  // these positions.
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(year[i].Year, 2026);
    EXPECT_EQ(year[i].Month, 12 - i) << "December first";
  }
  EXPECT_EQ(year[6].Amount, Money(150)) << "June";
  EXPECT_EQ(year[9].Amount, Money(-30)) << "March";
  EXPECT_EQ(year[0].Amount, Currency()) << "empty months are listed too";

  const std::vector<TYearMonthRow> all = ufYearToDateRows(request, Date(), true);
  // Twelve months of 2026 plus December and November 2025 make 14 rows. The list ends at the month
  // of the oldest document, not at the start of its year.
  ASSERT_EQ(all.size(), 14u) << "back to November of last year, once";
  EXPECT_EQ(all[12].Year, 2025);
  EXPECT_EQ(all[12].Month, 12);
  EXPECT_EQ(all[13].Month, 11);
  EXPECT_EQ(all[13].Amount, Money(999));

  // An item's lines count in the home currency, with their quantities.
  const std::string widget = company.ItemId(fixture::kStockItem);
  // The values are number, date, quantity, price, currency and the two rates. The price converts
  // as 10 * 30 / 1 = 300. The next line leaves out the currency and rates and so keeps USD at 1 to
  // 1, which adds 7.
  AddItemLine(true, widget, {"I-5", EncodeDate(2026, 5, 2), 2, 10, "EUR", 30, 1});
  AddItemLine(true, widget, {"I-6", EncodeDate(2026, 5, 9), 1, 7});
  TInquiryRequest item;
  item.Caller = "Inventory";
  item.Id = widget;
  item.Table = "INVODT";
  item.Index = "cpInveDate";
  item.DateField = "INVO_DATE";
  item.AmountField = "EXT_PRICE";
  const std::vector<TYearMonthRow> itemYear = ufYearToDateRows(item, Date(), false);
  ASSERT_EQ(itemYear.size(), 12u);
  EXPECT_EQ(itemYear[7].Amount, Money(307)) << "10 EUR at 30 and 7 USD";
  // Quantities are added as they are, 2 + 1 = 3, since the rates apply to amounts only.
  EXPECT_DOUBLE_EQ(itemYear[7].Qty, 3);
}

// The aging figures and the aging lists come from two functions, ufPartyAging and ufAgingList. The
// test puts documents on the edges of the buckets and checks that both functions sort them alike.
TEST_F(InquiryTest, EachAgingBucketListsTheDocumentsItsFigureSums) {
  const std::string cust = company.CustomerId();
  const TDateTime today = Date();
  // Age counts from the due date, not the document date: this one is ten days old but due in five
  // days, so it belongs to the current bucket.
  AddPartyDoc(true, cust, {"A-NOTDUE", "INVOICE", today - 10, today + 5, Money(10), Money(10)});
  AddPartyDoc(true, cust, {"A-1DAY", "INVOICE", today - 31, today - 1, Money(20), Money(20)});
  AddPartyDoc(true, cust, {"A-90", "INVOICE", today - 120, today - 90, Money(50), Money(50)});
  AddPartyDoc(true, cust, {"A-91", "INVOICE", today - 121, today - 91, Money(40), Money(40)});
  AddPartyDoc(true, cust, {"A-OLD", "INVOICE", today - 800, today - 700, Money(80), Money(80)});
  // As old as A-OLD but without a balance, so it would turn up in the last bucket if a list looked
  // at age alone.
  AddPartyDoc(true, cust, {"A-PAID", "INVOICE", today - 800, today - 700, Money(70), Money(0)});
  AddPartyPayment(true, cust, "R-1", today - 3, Money(100), Money(100));
  // 50 less 20 leaves 30 unapplied, while R-1 is fully applied. Only R-2 may appear in the list of
  // unapplied receipts.
  AddPartyPayment(true, cust, "R-2", today - 2, Money(50), Money(20));

  // The open balance by document number. A-PAID is left out, so at() would throw if a list
  // returned it.
  const std::map<std::string, Currency> balances = {
      {"A-NOTDUE", Money(10)}, {"A-1DAY", Money(20)}, {"A-90", Money(50)}, {"A-91", Money(40)}, {"A-OLD", Money(80)}};
  const TAgingFigures figures = ufPartyAging(kCustomerTables, cust, today, ProgramSettings().gCountry);
  struct TCase {
    const char* From;
    const char* To;
    std::vector<std::string> Nos;
    Currency Figure;
  };
  // An empty limit is open on that side. The others include both ends: 90 days late falls in 61 to
  // 90, and 91 days late in the last bucket. The 31 to 60 bucket stays empty to check that an
  // empty list goes with a zero figure.
  const TCase cases[] = {{"", "0", {"A-NOTDUE"}, figures.Current},
                         {"1", "30", {"A-1DAY"}, figures.Days1To30},
                         {"31", "60", {}, figures.Days31To60},
                         {"61", "90", {"A-90"}, figures.Days61To90},
                         {"91", "", {"A-91", "A-OLD"}, figures.Over90}};
  for (const TCase& c : cases) {
    TInquiryRequest request = CustomerRequest("BAL", "INVOHD");
    request.FromDays = c.From;
    request.ToDays = c.To;
    const TInquiryList list = ufAgingList(request, today, ProgramSettings().gCountry);
    std::vector<std::string> nos = DocNos(list);
    // Sorted because this test checks which documents are listed, not their order.
    std::sort(nos.begin(), nos.end());
    EXPECT_EQ(nos, c.Nos) << c.From << ".." << c.To;
    Currency sum;
    for (const std::string& no : nos) sum += balances.at(no);
    EXPECT_EQ(sum, c.Figure) << "the list holds what the figure sums, " << c.From << ".." << c.To;
  }

  // With the ARPHD table the aging list shows receipts that still have an unapplied amount. No day
  // range is set.
  TInquiryRequest unapplied = CustomerRequest("AGE", "ARPHD");
  const TInquiryList payments = ufAgingList(unapplied, today, ProgramSettings().gCountry);
  ASSERT_EQ(payments.Rows.size(), 1u);
  EXPECT_EQ(payments.Rows[0].DocNo, "R-2");

  // Six documents were added and only A-PAID has no balance, which leaves five. No age limit
  // applies here.
  const TInquiryList outstanding = ufOutstandingList(CustomerRequest("BAL", "INVOHD"));
  EXPECT_EQ(outstanding.Rows.size(), 5u) << "every document with a balance, the paid one not";
}

// Four orders for one item, each differing from the wanted one in a single respect: SO-2 in its
// warehouse, SO-3 in having nothing open, PQ-1 in its type.
TEST_F(InquiryTest, AnItemsOpenOrdersAreThoseOfItsWarehouse) {
  const std::string widget = company.ItemId(fixture::kStockItem);
  const std::string cust = company.CustomerId();
  const std::string so1 = AddPartyOrder(true, cust, "SO-1", "SO", EncodeDate(2026, 6, 1), Money(50));
  const std::string so2 = AddPartyOrder(true, cust, "SO-2", "SO", EncodeDate(2026, 6, 5), Money(50));
  const std::string so3 = AddPartyOrder(true, cust, "SO-3", "SO", EncodeDate(2026, 6, 7), Money(50));
  const std::string pq = AddPartyOrder(true, cust, "PQ-1", "PQ", EncodeDate(2026, 6, 8), Money(50));
  // The last three values are ordered, shipped and cancelled: 5 - 1 - 0 leaves 4 open, so a partly
  // shipped line still counts.
  AddOrderItemLine(true, so1, cust, "SO-1", "SO", EncodeDate(2026, 6, 1), widget, "MAIN", 5, 1, 0);
  AddOrderItemLine(true, so2, cust, "SO-2", "SO", EncodeDate(2026, 6, 5), widget, "EAST", 5, 0, 0);
  // 10 - 4 - 6 leaves 0. Nothing is open although not everything was shipped.
  AddOrderItemLine(true, so3, cust, "SO-3", "SO", EncodeDate(2026, 6, 7), widget, "MAIN", 10, 4, 6);
  // Fully open and in the right warehouse, so only its type can keep it out.
  AddOrderItemLine(true, pq, cust, "PQ-1", "PQ", EncodeDate(2026, 6, 8), widget, "MAIN", 3, 0, 0);

  TInquiryRequest request;
  request.Caller = "Inventory";
  request.Kind = "ORD";
  request.Id = widget;
  request.Table = "SODT";
  // For an item's orders Name carries the warehouse and Number the item, so changing Name alone
  // below switches to the other warehouse.
  request.Name = "MAIN";
  request.Number = fixture::kStockItem;
  const TInquiryList main = ufOpenOrderList(request);
  EXPECT_EQ(DocNos(main), std::vector<std::string>{"SO-1"}) << "not EAST's, not a closed line, not a quotation";
  request.Name = "EAST";
  EXPECT_EQ(DocNos(ufOpenOrderList(request)), std::vector<std::string>{"SO-2"});

  // The customer's orders with an open line, newest first.
  TInquiryRequest party = CustomerRequest("MTD", "SOHD");
  // A customer's request is not limited to a warehouse, so MAIN and EAST both count. SO-3 has no
  // open line and PQ-1 is no order.
  EXPECT_EQ(DocNos(ufOpenOrderList(party)), (std::vector<std::string>{"SO-2", "SO-1"}));
}

TEST_F(InquiryTest, TheMonthToDateListFollowsItsRange) {
  const std::string cust = company.CustomerId();
  // Dated after the clock's 15 June, and M-MAY falls on the last day of its month. The list must
  // follow the requested month to its end and not stop at today.
  AddPartyDoc(true, cust, {"M-JUN", "INVOICE", EncodeDate(2026, 6, 30), 0, Money(1), Money(0)});
  AddPartyDoc(true, cust, {"M-MAY", "INVOICE", EncodeDate(2026, 5, 31), 0, Money(1), Money(0)});
  AddPartyDoc(true, cust, {"M-OLD", "INVOICE", EncodeDate(2025, 6, 1), 0, Money(1), Money(0)});
  TInquiryRequest request = CustomerRequest("MTD", "INVOHD");
  request.Year = "2026";
  request.Month = "6";
  EXPECT_EQ(DocNos(ufMonthToDateList(request, TInquiryRange::Month)), std::vector<std::string>{"M-JUN"});
  EXPECT_EQ(DocNos(ufMonthToDateList(request, TInquiryRange::Year)), (std::vector<std::string>{"M-JUN", "M-MAY"}));
  // The range stays Month, but zero for year and month lifts the date limit. The result runs from
  // the newest document to the oldest.
  request.Year = request.Month = "0";
  EXPECT_EQ(DocNos(ufMonthToDateList(request, TInquiryRange::Month)),
            (std::vector<std::string>{"M-JUN", "M-MAY", "M-OLD"}))
      << "month 0 lists every date";
}

// The table and the transaction type together choose the form: RECEHD leads to frmReceive or
// frmBills depending on the type.
TEST_F(InquiryTest, DetailsOpensTheDocumentsOwnForm) {
  struct TCase {
    const char* Table;
    const char* Type;
    const char* Form;
    const char* Number;
  };
  // Documents and orders are opened by their number, N1, but receipts and payments by the row's
  // key, K1. A BEGBAL row has no form, so both name and number must come back empty.
  const TCase cases[] = {{"INVOHD", "INVOICE", "frmInvoice", "N1"}, {"INVODT", "CREDITMEMO", "frmCrMemo", "N1"},
                         {"RECEHD", "RECEIVE", "frmReceive", "N1"}, {"RECEDT", "DEBITMEMO", "frmDbMemo", "N1"},
                         {"RECEHD", "AP EXPENSE", "frmBills", "N1"}, {"SOHD", "SO", "frmSO", "N1"},
                         {"PODT", "PO", "frmPO", "N1"},             {"ARPHD", "", "frmReceipts", "K1"},
                         {"APPHD", "", "frmApApply", "K1"},         {"INVOHD", "BEGBAL", "", ""}};
  for (const TCase& c : cases) {
    TInquiryRow row;
    row.Key = "K1";
    row.DocNo = "N1";
    row.TranType = c.Type;
    const TInquiryTarget target = ufInquiryTarget(c.Table, row);
    EXPECT_EQ(target.FormName, c.Form) << c.Table << " " << c.Type;
    EXPECT_EQ(target.Number, c.Number) << c.Table << " " << c.Type;
  }
}

// ---- Forms ------------------------------------------------------------------------------

TEST_F(InquiryTest, TheCustomerCardsFiguresOpenTheListsAndDetailsOpensTheInvoice) {
  const std::string cust = company.CustomerId();
  const TDateTime today = Date();
  // C-JUN is one day late and C-OLD 120 days, so a double click on the over 90 figure must list
  // C-OLD alone. C-JUN is also the only June document, which the month list needs further down.
  AddPartyDoc(true, cust, {"C-JUN", "INVOICE", EncodeDate(2026, 6, 2), today - 1, Money(120), Money(120)});
  AddPartyDoc(true, cust, {"C-OLD", "INVOICE", EncodeDate(2026, 1, 2), today - 120, Money(75), Money(75)});
  auto* card = ufOpenFromMenu<TfrmCustomer>(Main(), "mnuCustomer", "frmCustomer");
  ASSERT_NE(card, nullptr);

  card->pctCust->SetActivePage(card->tshAging);
  // The handler is called directly, so the page's work runs whether or not SetActivePage raises
  // the event.
  card->pctCust->OnChange(card->pctCust);
  card->edtAge91Plus->OnDblClick(card->edtAge91Plus);
  // Lets the requested form open before it is looked up. Each later step that opens a form does
  // the same.
  ProcessEvents();
  auto* aging = dynamic_cast<TfrmInquAge*>(Main().ChildForm("frmInquAge"));
  ASSERT_NE(aging, nullptr);
  EXPECT_EQ(aging->ListCount(), 1);
  // Cells takes the column first, then the row. Row 0 holds the headings, so this is the document
  // number of the first entry.
  EXPECT_EQ(aging->grdInquiry->Cells(1, 1), "C-OLD");
  EXPECT_EQ(aging->uedtNoDisplay->Text(), fixture::kCustomerNo);
  // An empty text shows that the list took its request, so the next form cannot pick it up by
  // mistake.
  EXPECT_TRUE(ProgramSettings().gDrillDownNo.empty());
  upScreenshotForm(aging, "inquiry-aging");

  card->edtHistSalesYTD->OnDblClick(card->edtHistSalesYTD);
  ProcessEvents();
  auto* year = dynamic_cast<TfrmInquYTD*>(Main().ChildForm("frmInquYTD"));
  ASSERT_NE(year, nullptr);
  ASSERT_EQ(year->ListCount(), 12);
  EXPECT_EQ(year->grdInquiry->Cells(1, 1), "12");
  upScreenshotForm(year, "inquiry-ytd");
  // December is row 1 below the headings, so June is row 13 - 6 = 7.
  year->grdInquiry->SetRow(7);  // June
  ClickControl(year->btnDetail);
  ProcessEvents();
  auto* month = dynamic_cast<TfrmInquMTD*>(Main().ChildForm("frmInquMTD"));
  ASSERT_NE(month, nullptr);
  // The month comes from the selected row. C-OLD is dated in January and so drops out of the list.
  EXPECT_EQ(month->Request().Month, "6");
  ASSERT_EQ(month->ListCount(), 1);
  EXPECT_EQ(month->grdInquiry->Cells(1, 1), "C-JUN");
  EXPECT_TRUE(month->cboDateRange->Enabled());
  upScreenshotForm(month, "inquiry-mtd");

  // Details opens the invoice form the way the Invoice command does.
  ClickControl(month->btnDetail);
  ProcessEvents();
  EXPECT_NE(Main().ChildForm("frmInvoice"), nullptr);
  EXPECT_TRUE(ProgramSettings().gDrillDownNo.empty()) << "the invoice form took the request";

  // A list whose form this program does not have yet says so.
  answers.Clear();
  // The request must not stay behind when no form opens, or the next form could take it.
  upOpenInquiryTarget({"frmSO", "SO-1"});
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"The form of this document is not available."});
  EXPECT_TRUE(ProgramSettings().gDrillDownNo.empty());
}

TEST_F(InquiryTest, TheItemCardsOpenOrderCellOpensTheWarehousesOrders) {
  const std::string widget = company.ItemId(fixture::kStockItem);
  const std::string cust = company.CustomerId();
  const std::string so1 = AddPartyOrder(true, cust, "SO-9", "SO", EncodeDate(2026, 6, 1), Money(50));
  // The same item in another warehouse. If the double click ignored the row's warehouse, the list
  // would show two orders instead of one.
  const std::string so2 = AddPartyOrder(true, cust, "SO-8", "SO", EncodeDate(2026, 6, 2), Money(50));
  AddOrderItemLine(true, so1, cust, "SO-9", "SO", EncodeDate(2026, 6, 1), widget, "MAIN", 5, 0, 0);
  AddOrderItemLine(true, so2, cust, "SO-8", "SO", EncodeDate(2026, 6, 2), widget, "EAST", 5, 0, 0);
  auto* card = ufOpenFromMenu<TfrmInventory>(Main(), "mnuInventory", "frmInventory");
  ASSERT_NE(card, nullptr);
  ASSERT_TRUE(card->Service().ShowRecord(widget));
  auto* pages = dynamic_cast<TItemPages*>(card->FindComponent("ItemPages"));
  ASSERT_NE(pages, nullptr);
  card->pctCust->SetActivePage(pages->tshQuantity);
  card->pctCust->OnChange(card->pctCust);
  // The row is searched by warehouse name, so the test does not depend on the order of the rows.
  // The search starts below the headings, and -1 remains if MAIN is missing, which stops the test.
  int mainRow = -1;
  for (int row = 1; row < pages->grdQuantity->RowCount(); ++row) {
    if (pages->grdQuantity->Cells(0, row) == "MAIN") mainRow = row;
  }
  ASSERT_GT(mainRow, 0);
  pages->grdQuantity->SetRow(mainRow);
  // The double click acts on the selected cell, so row and column are set first. Column 3 is the
  // one that opens the sales orders.
  pages->grdQuantity->SetCol(3);
  pages->grdQuantity->OnDblClick(pages->grdQuantity);
  ProcessEvents();
  auto* orders = dynamic_cast<TfrmInquOrd*>(Main().ChildForm("frmInquOrd"));
  ASSERT_NE(orders, nullptr);
  ASSERT_EQ(orders->ListCount(), 1);
  // In this list the document number is in column 0, not in column 1 as in the aging and month
  // lists.
  EXPECT_EQ(orders->grdInquiry->Cells(0, 1), "SO-9");
  EXPECT_EQ(orders->uedtNameDisplay->Text(), "MAIN");
  // The name box shows the warehouse for an item's orders, so its label has to change along with
  // it.
  EXPECT_EQ(orders->lblNameLabel->Caption(), "Warehouse No");
  upScreenshotForm(orders, "inquiry-orders");
}

}  // namespace
}  // namespace norvik::test
