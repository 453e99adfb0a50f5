/*
 * Defines the columns of the order, invoice, shipping, back-order and lending reports and turns
 * their figures into printed lines. Each ufPrintLines gets its rows from the rules or from a query
 * of its own, then emits headings, lines and totals through ufLine, addressing cells by the words
 * in the matching definition. Where rows arrive flat from a query, TKeyRuns finds the group
 * boundaries; other reports receive groups ready made or loop over sorted rows. Line cells show
 * printed amounts while totals use the counted ones, so a total need not equal the column above
 * it.
 */
#include "reports/orders/forms/order_report_forms.h"

#include <algorithm>
#include <functional>
#include <map>

#include "common/forms/dictionary.h"
#include "common/program_settings.h"
#include "engine/query/dataset/tessel_query.h"
#include "reports/analysis/analysis_formats.h"
#include "reports/orders/company_rows.h"
#include "reports/orders/order_lists.h"
#include "reporting/criteria_store.h"

namespace norvik {

namespace {

using K = TOrderLineKind;

// Read from the settings at each call, so a run follows the switch as it stands when its lines are
// built.
bool MultipleCurrency() { return ProgramSettings().gMultipleCurrency; }

// A document's own figures as the summaries print them: the amounts in
// number format, the tax rate with two decimals.
TOrderLineBuilder& SetFigureCells(TOrderLineBuilder& Line, const TOrderHeaderFigures& Figures, double TaxRate,
                                  const TReportFormats& Formats) {
  // Needs a definition that has these six column words, since Set throws on an unknown one. It
  // changes the caller's builder and returns it, so the caller can finish with Line().
  return Line.Set("Subtotal", ufValueText(TValueFormat::Amount, Figures.SubTotal, Formats))
      .Set("Discount", ufValueText(TValueFormat::Amount, Figures.Discount, Formats))
      .Set("Charges", ufValueText(TValueFormat::Amount, Figures.Charges, Formats))
      .Set("TaxRate", ufValueText(TValueFormat::Number2, TaxRate, Formats))
      .Set("TaxAmt", ufValueText(TValueFormat::Amount, Figures.Tax, Formats))
      .Set("Amount", ufValueText(TValueFormat::Amount, Figures.Amount, Formats));
}

// The summaries' sums in currency format whatever their sign; the tax sum in
// TaxFormat.
TOrderLineBuilder& SetSumCells(TOrderLineBuilder& Line, const TOrderHeaderFigures& Sums, TValueFormat TaxFormat,
                               const TReportFormats& Formats) {
  // TaxRate is left unset, as adding up percentages would mean nothing. TaxFormat is a parameter
  // because the invoice summary formats its tax sum differently from the order summaries.
  return Line.Set("Subtotal", ufValueText(TValueFormat::Currency, Sums.SubTotal, Formats))
      .Set("Discount", ufValueText(TValueFormat::Currency, Sums.Discount, Formats))
      .Set("Charges", ufValueText(TValueFormat::Currency, Sums.Charges, Formats))
      .Set("TaxAmt", ufValueText(TaxFormat, Sums.Tax, Formats))
      .Set("Amount", ufValueText(TValueFormat::Currency, Sums.Amount, Formats));
}

// Runs of consecutive rows of one key. Starts(Key) tells whether Key begins
// a new run, closing the run before it first; Finish closes the last one.
class TKeyRuns {
 public:
  // Close receives the key of the run that has just ended. It usually captures the caller's lines
  // and sums by reference, so those must live as long as this object.
  explicit TKeyRuns(std::function<void(const std::string& Key)> Close) : close_(std::move(Close)) {}
  // Keys A, A, B return true, false, true, and the third call runs Close("A") before B is stored.
  // The open_ flag, not the key, marks the first run, so an empty key also starts one. Only
  // neighbours are compared: a key that comes back after another starts a second group, so the
  // rows must arrive sorted by it. Call it before adding the current row to any sum that Close
  // prints.
  bool Starts(const std::string& Key) {
    if (open_ && Key == key_) return false;
    Finish();
    key_ = Key;
    open_ = true;
    return true;
  }
  // Needed after the loop, because the last run has no following key to close it. With no rows, or
  // when called twice, it does nothing.
  void Finish() {
    if (open_) close_(key_);
    open_ = false;
  }

 private:
  std::function<void(const std::string&)> close_;
  std::string key_;
  bool open_ = false;
};

// ---- Definitions -----------------------------------------------------------------------------

TOrderReportDef OrderSummaryDef(TOrderDocType Type) {
  // The type changes the key, the title and the number caption; the column words stay the same, so
  // one ufPrintLines fills both reports. Those words must match the Set calls there and in
  // SetFigureCells and SetSumCells.
  const bool quote = Type == TOrderDocType::Quotation;
  return {.Key = quote ? "QuotationSummaryReport" : "SalesOrderSummary",
          .Title = quote ? "Quotation Summary Report" : "Sales Order Summary",
          .Columns = {{"Date", "Date", 75},
                      {"No", quote ? "Quote No." : "SO No.", 80},
                      {"Customer", "Customer", 190},
                      {"Subtotal", "Subtotal", 100, true},
                      {"Discount", "Discount", 90, true},
                      {"Charges", "Charges", 90, true},
                      {"TaxRate", "Tax Rate", 60, true},
                      {"TaxAmt", "Tax Amt", 90, true},
                      {"Curr", " Curr", 45},
                      {"Amount", "Amount", 110, true}}};
}

TOrderReportDef OrderDetailDef(TOrderDocType Type) {
  // Unlike the summary, this layout names another title control, and the stored criteria are
  // listed under the title for sales orders but not for quotations.
  const bool quote = Type == TOrderDocType::Quotation;
  return {.Key = quote ? "QuotationDetailReport" : "SalesOrderDetail",
          .Title = quote ? "Quotation Detail Report" : "Sales Order Detail",
          .TitleLabel = "qrpLblFormInventoryList",
          .CriteriaLines = !quote,
          .Columns = {{"Date", "Date", 75},
                      {"No", quote ? "Quote No." : "SO No.", 80},
                      {"Customer", "Customer", 160},
                      {"ItemNo", "Item No.", 100},
                      {"Description", "Description", 180},
                      {"Quantity", "Quantity", 75, true},
                      {"Curr", " Curr", 45},
                      {"UnitPrice", "Unit Price", 90, true},
                      {"Amount", "Amount", 110, true}}};
}

TOrderReportDef InvoiceSummaryDef() {
  // With Period off, the period is not read and its label is hidden, so the criteria alone narrow
  // the rows. There is no currency column, as these figures print unconverted.
  return {.Key = "InvoiceSummary",
          .Title = "Invoice Summary",
          .Period = false,
          .CriteriaLines = false,
          .Columns = {{"Customer", "Customer", 170},
                      {"InvoiceNo", "Invoice No.", 80},
                      {"Date", "Date", 75},
                      {"Subtotal", "Subtotal", 95, true},
                      {"Discount", "Discount", 85, true},
                      {"ChargesDesc", "Charges Description", 120},
                      {"Charges", "Charges", 85, true},
                      {"TaxRate", "Tax Rate", 55, true},
                      {"TaxAmt", "Tax Amt", 85, true},
                      {"Amount", "Amount", 100, true}}};
}

TOrderReportDef ShippingDef() {
  // There is no customer column: the customer of a group prints as a heading in the InvoiceNo
  // column and again in the total under Description.
  return {.Key = "ShippingReport",
          .Title = "Shipping Report",
          .Period = false,
          .CriteriaLines = false,
          .Columns = {{"InvoiceNo", "Invoice No.", 80},
                      {"ShipDate", "Ship Date", 75},
                      {"SoNo", "SO No.", 80},
                      {"ItemNo", "Item No.", 100},
                      {"Description", "Description", 190},
                      {"UM", "U/M", 45},
                      {"ShipQty", "Ship Qty", 75, true},
                      {"Curr", "Curr", 45},
                      {"UnitPrice", "Unit Price", 90, true},
                      {"Amount", "Amount", 110, true}}};
}

TOrderReportDef PartOnOrderDef() {
  // One layout carries two kinds of row: the first four columns are filled by the item heading,
  // the rest by the order lines below it. Mark has an empty caption and holds a short text at the
  // end of the line.
  return {.Key = "PartOnOrderReport",
          .Title = "Open Order by Items Report",
          .Period = false,
          .CriteriaLines = false,
          .Columns = {{"ItemNo", "Item No.", 85},
                      {"Description", "Description", 130},
                      {"OnHand", "On Hand", 60, true},
                      {"OnOrder", "On Order", 60, true},
                      {"SoNo", "SO No.", 65},
                      {"Customer", "Customer", 115},
                      {"OrderDate", "Order Date", 70},
                      {"ReqDate", "Req Date", 70},
                      {"OrderQty", "Order Qty", 65, true},
                      {"ShipQty", "Ship Qty", 60, true},
                      {"Price", "Price", 65, true},
                      {"Curr", "Curr", 40},
                      {"Amount", "Amount", 85, true},
                      {"Mark", "", 20}}};
}

TOrderReportDef BackOrderDef(TBackOrderGrouping Grouping) {
  // The two layouts differ in more than their order: this one has CustomerNo and OrderDate, the
  // other has UM. TBackOrderReportForm::ufPrintLines branches on the same grouping, and setting a
  // word of the wrong layout would throw.
  if (Grouping == TBackOrderGrouping::ByCustomer) {
    return {.Key = "BackOrderbyCustomer",
            .Title = "Back Order by Customer",
            .Period = false,
            .Columns = {{"CustomerNo", "Customer No.", 88},
                        {"Customer", "Customer", 125},
                        {"OrderNo", "Order No.", 70},
                        {"OrderDate", "Order Date", 70},
                        {"ReqDate", "Req Date", 70},
                        {"ItemNo", "Item No.", 90},
                        {"Description", "Description", 118},
                        {"OrderQty", "Order Qty", 65, true},
                        {"ShipQty", "Ship Qty", 60, true},
                        {"BOQty", "B.O. Qty", 60, true},
                        {"Curr", "Curr", 72},
                        {"BOAmount", "B.O. Amount", 95, true}}};
  }
  return {.Key = "BackOrderReport",
          .Title = "Back Order by Order Number",
          .Period = false,
          .Columns = {{"OrderNo", "Order No.", 80},
                      {"Customer", "Customer", 150},
                      {"ReqDate", "Req Date", 70},
                      {"ItemNo", "Item No.", 90},
                      {"Description", "Description", 148},
                      {"UM", "U/M", 45},
                      {"OrderQty", "Order Qty", 65, true},
                      {"ShipQty", "Ship Qty", 60, true},
                      {"BOQty", "B.O. Qty", 60, true},
                      {"Curr", "Curr", 72},
                      {"BOAmount", "B.O. Amount", 95, true}}};
}

// The borrowing and lending reports: the side picks the key, the title and
// the captions of the party and quantity columns.
struct TSideTexts {
  const char* Borrowing;
  const char* Lending;
  // Picks one of the two texts: kPartyCaption.For(TLendingSide::Borrowing) gives "Vendor", and the
  // other side gives "Customer".
  const char* For(TLendingSide Side) const { return Side == TLendingSide::Borrowing ? Borrowing : Lending; }
};
constexpr TSideTexts kPartyCaption{"Vendor", "Customer"};
constexpr TSideTexts kLentQtyCaption{"Qty Borrow", "Qty Lend"};

// Landscape, Period and CriteriaLines keep their defaults, so the lending reports read a period;
// their ufPrintLines rely on FromDate and ToDate.
TOrderReportDef LendingDef(TLendingSide Side, TSideTexts Key, TSideTexts Title, std::vector<TOrderColumn> Columns) {
  return {.Key = Key.For(Side), .Title = Title.For(Side), .Columns = std::move(Columns)};
}

TOrderReportDef LendingStatusDef(TLendingSide Side) {
  // Key and Name serve two heading levels, the item and the warehouse below it, which is why their
  // captions name both. The item heading also borrows the Date column for its unit of measure.
  return LendingDef(Side, {"BrowStatusDetail", "LndingStatusDetail"},
                    {"Borrow Status Detail by Item", "Lending Status Detail by Item"},
                    {{"Key", "Item / Wh No", 100},
                     {"Name", "Description / Wh Name", 140},
                     {"Date", "Date", 70},
                     {"DocNo", "Doc. No.", 70},
                     {"DocType", "Doc. Type", 125},
                     {"Party", kPartyCaption.For(Side), 105},
                     {"Qty", kLentQtyCaption.For(Side), 78, true},
                     {"QtyReturn", "Qty Return", 78, true},
                     {"QtyConvert", TSideTexts{"Qty Receive", "Qty Invoice"}.For(Side), 78, true},
                     {"QtyCancel", "Qty Cancel", 78, true},
                     {"QtyNotRtn", "Qty Not Rtn", 80, true}});
}

TOrderReportDef ReturnDetailDef(TLendingSide Side) {
  // The item, its description and its unit print in the heading row, so the lines below start at
  // the warehouse column. The same words serve both sides; the captions alone change.
  return LendingDef(Side, {"BorowReturnDetail", "LendingRtnDetail"},
                    {"Borrow Return Detail by Item", "Lending Return Detail by Item"},
                    {{"ItemNo", "Item No.", 100},
                     {"Description", "Description", 150},
                     {"Unit", "Unit", 45},
                     {"WhNo", "Warehouse No", 88},
                     {"Date", "Date", 70},
                     {"DocNo", "Doc. No.", 75},
                     {"Party", kPartyCaption.For(Side), 140},
                     {"Staff", "Staff", 110},
                     {"Qty", kLentQtyCaption.For(Side), 70, true},
                     {"QtyReturn", "Qty Return", 70, true},
                     {"QtyNotRtn", "Qty Not Rtn", 75, true}});
}

TOrderReportDef ReturnScheduleDef(TLendingSide Side) {
  // The expected date comes first because it is the outer group, with the item as the inner one.
  // There is a single quantity column, for what is still out.
  return LendingDef(Side, {"BorrowRtnSchedule", "LendReturnSchedule"},
                    {"Borrow Return Schedule", "Lending Return Schedule"},
                    {{"ExpectDate", "Expect Return Date", 115},
                     {"ItemNo", "Item No.", 100},
                     {"Description", "Description", 150},
                     {"Unit", "Unit", 45},
                     {"WhNo", "Warehouse No", 88},
                     {"DocNo", "Doc. No.", 75},
                     {"Date", "Date", 70},
                     {"Party", kPartyCaption.For(Side), 140},
                     {"Staff", "Staff", 105},
                     {"QtyRtn", "Qty Not Return", 90, true}});
}

// The key of a group footer: "<<" Key ">>" with the blanks inside the marks
// each report frames it with.
std::string KeyMark(const std::string& Key, int Blanks) { return ufKeyMarkText(Key, Blanks); }
// "<<  " Key " >>": the item footers of the return detail and schedule.
std::string ItemKeyMark(const std::string& Key) { return "<<  " + Key + " >>"; }

}  // namespace

// ---- Quotation and sales-order summaries -----------------------------------------------------

TOrderSummaryReportForm::TOrderSummaryReportForm(TComponent* AOwner, TOrderDocType Type)
    : TOrderVariantForm(AOwner, OrderSummaryDef(Type), Type) {}

// One line per document, then a total row when there is at least one line. An empty result returns
// no lines at all, so no row of zero sums is printed.
std::vector<TOrderPrintLine> TOrderSummaryReportForm::ufPrintLines() {
  const TOrderSummary summary = ufOrderSummary(variant_, ufSwitches(), ufCriteriaFilter());
  std::vector<TOrderPrintLine> lines;
  const bool multiple = MultipleCurrency();
  for (const TOrderSummaryRow& row : summary.Rows) {
    TOrderLineBuilder line = ufLine(K::Line);
    // The currency id shows when several currencies are in use; otherwise the cell is set to an
    // empty text.
    line.Set("Date", ufDate(row.Date))
        .Set("No", row.No)
        .Set("Customer", row.Customer)
        .Set("Curr", multiple ? row.CurId : std::string());
    lines.push_back(SetFigureCells(line, row.Figures, row.TaxRate, Formats()).Line());
  }
  if (!lines.empty()) {
    TOrderLineBuilder total = ufLine(K::Total);
    // The caption goes in the Customer column, directly left of the first summed column.
    total.Set("Customer", ufTotalInHome());
    lines.push_back(SetSumCells(total, summary.Sums, TValueFormat::Currency, Formats()).Line());
  }
  return lines;
}

// ---- Quotation and sales-order details --------------------------------------------------------

TOrderDetailReportForm::TOrderDetailReportForm(TComponent* AOwner, TOrderDocType Type)
    : TOrderVariantForm(AOwner, OrderDetailDef(Type), Type) {}

// One line per order line, with a closing total. The price prints as stored, while the amount may
// be converted, so quantity times unit price need not equal the amount shown.
std::vector<TOrderPrintLine> TOrderDetailReportForm::ufPrintLines() {
  const TOrderDetail detail = ufOrderDetail(variant_, ufSwitches(), ufCriteriaFilter());
  std::vector<TOrderPrintLine> lines;
  const bool multiple = MultipleCurrency();
  for (const TOrderDetailRow& row : detail.Rows) {
    TOrderLineBuilder line = ufLine(K::Line);
    // A document with three items prints its date, number, customer and currency on the first
    // line, and the other two leave those cells empty.
    if (row.FirstOfDocument) {
      line.Set("Date", ufDate(row.Date)).Set("No", row.No).Set("Customer", row.Customer);
      if (multiple) line.Set("Curr", row.CurId);
    }
    lines.push_back(line.Set("ItemNo", row.PartNo)
                        .Set("Description", row.PartDesc)
                        .Set("Quantity", ufQuantity(row.Qty))
                        .Set("UnitPrice", ufUnitPrice(row.UnitPrice))
                        .Set("Amount", ufAmount(row.Amount))
                        .Line());
  }
  if (!lines.empty()) {
    // The caption takes the UnitPrice cell, next to the sum. The quantity is not totalled, since
    // lines of different items may count in different units.
    lines.push_back(ufLine(K::Total)
                        .Set("UnitPrice", ufTotalInHome())
                        .Set("Amount", ufValueText(TValueFormat::Currency, detail.Sum, Formats()))
                        .Line());
  }
  return lines;
}

// ---- Invoice summary --------------------------------------------------------------------------

TInvoiceSummaryRpt::TInvoiceSummaryRpt(TComponent* AOwner) : TOrderReportForm(AOwner, InvoiceSummaryDef()) {}

std::vector<TOrderPrintLine> TInvoiceSummaryRpt::ufPrintLines() {
  // The same decimals that format the report also round each tax figure, so the tax sum is made of
  // amounts as they print.
  const TInvoiceSummary summary = ufInvoiceSummary(Formats().CurrencyDecimals, ufCriteriaFilter());
  std::vector<TOrderPrintLine> lines;
  for (const TInvoiceSummaryRow& row : summary.Rows) {
    TOrderLineBuilder line = ufLine(K::Line);
    line.Set("Customer", row.Customer)
        .Set("InvoiceNo", row.InvoNo)
        .Set("Date", ufDate(row.Date))
        .Set("ChargesDesc", row.ChargesDesc);
    lines.push_back(SetFigureCells(line, row.Figures, row.TaxRate, Formats()).Line());
  }
  if (!lines.empty()) {
    TOrderLineBuilder total = ufLine(K::Total);
    total.Set("Date", ufTranslateText("Total"));
    // The tax sum: currency format when positive, number format when negative.
    lines.push_back(SetSumCells(total, summary.Sums, TValueFormat::Total, Formats()).Line());
  }
  return lines;
}

// ---- Shipping ---------------------------------------------------------------------------------

TShippingReportRpt::TShippingReportRpt(TComponent* AOwner) : TOrderReportForm(AOwner, ShippingDef()) {}

// Per customer group: a heading, the shipped lines and a group total, then a grand total after the
// last group. The groups and both levels of total come from ufShippingReport; nothing is added up
// here.
std::vector<TOrderPrintLine> TShippingReportRpt::ufPrintLines() {
  const bool multiple = MultipleCurrency();
  const TShippingReport report = ufShippingReport(multiple, ufCriteriaFilter());
  std::vector<TOrderPrintLine> lines;
  for (const TShippingGroup& group : report.Groups) {
    lines.push_back(ufLine(K::Header).Set("InvoiceNo", group.Customer).Line());
    for (const TShippingLine& row : group.Lines) {
      lines.push_back(ufLine(K::Line)
                          .Set("InvoiceNo", row.InvoNo)
                          .Set("ShipDate", ufDate(row.ShipDate))
                          .Set("SoNo", row.SoNo)
                          .Set("ItemNo", row.PartNo)
                          .Set("Description", row.PartDesc)
                          .Set("UM", row.UnitMeas)
                          .Set("ShipQty", ufQuantity(row.Qty))
                          .Set("Curr", multiple ? row.CurId : std::string())
                          .Set("UnitPrice", ufUnitPrice(row.UnitPrice))
                          .Set("Amount", ufAmount(row.Amount.Printed))
                          .Line());
    }
    // The key mark repeats the customer name, so the total can be told apart on a page where the
    // heading is no longer in view. LastCurrency labels the sum when several currencies are in
    // use; otherwise that cell stays empty.
    lines.push_back(ufLine(K::Total)
                        .Set("Description", KeyMark(group.Customer, 1))
                        .Set("Curr", ufTranslateText("Total"))
                        .Set("UnitPrice", multiple ? group.LastCurrency : std::string())
                        .Set("Amount", ufAmount(group.Total))
                        .Line());
  }
  if (!lines.empty()) {
    // The home currency is named here even when multiple currencies are off, unlike the group
    // totals above. The test on lines suffices, because a group adds at least its heading and
    // total.
    lines.push_back(ufLine(K::Total)
                        .Set("ShipQty", ufTranslateText("Grand Total"))
                        .Set("UnitPrice", ProgramSettings().gHomeCurrency)
                        .Set("Amount", ufNumberText(report.GrandTotal, Formats()))
                        .Line());
  }
  return lines;
}

// ---- Open orders by item ----------------------------------------------------------------------

TPartOnOrderReportRpt::TPartOnOrderReportRpt(TComponent* AOwner) : TOrderReportForm(AOwner, PartOnOrderDef()) {}

// Per item: a heading with the stock figures, the open order lines and a total. There is no
// closing total over the items, and no items means an empty report.
std::vector<TOrderPrintLine> TPartOnOrderReportRpt::ufPrintLines() {
  std::vector<TOrderPrintLine> lines;
  for (const TOpenOrderItem& item : ufOpenOrdersByItem(ufSwitches(), ufCriteriaFilter())) {
    lines.push_back(ufLine(K::Header)
                        .Set("ItemNo", item.PartNo)
                        .Set("Description", item.PartDesc)
                        .Set("OnHand", ufQuantity(item.OnHand))
                        .Set("OnOrder", ufQuantity(item.OnOrder))
                        .Line());
    for (const TOpenOrderLine& row : item.Lines) {
      // The item number is left off the lines, as the heading above and the total below carry it.
      // Amount is the printed form, whereas item.Total is labelled with the home currency.
      lines.push_back(ufLine(K::Line)
                          .Set("SoNo", row.SoNo)
                          .Set("Customer", row.Customer)
                          .Set("OrderDate", ufDate(row.SoDate))
                          .Set("ReqDate", ufDate(row.ExpectDate))
                          .Set("OrderQty", ufQuantity(row.Qty))
                          .Set("ShipQty", ufQuantity(row.QtyShip))
                          .Set("Price", ufUnitPrice(row.UnitPrice))
                          .Set("Curr", row.CurId)
                          .Set("Amount", ufAmount(row.Amount.Printed))
                          .Set("Mark", row.Mark)
                          .Line());
    }
    lines.push_back(ufLine(K::Total)
                        .Set("Description", KeyMark(item.PartNo, 1))
                        .Set("Price", ufTotalInHome())
                        .Set("Amount", ufAmount(item.Total))
                        .Line());
  }
  return lines;
}

// ---- Back orders ------------------------------------------------------------------------------

TBackOrderReportForm::TBackOrderReportForm(TComponent* AOwner, TBackOrderGrouping Grouping)
    : TOrderVariantForm(AOwner, BackOrderDef(Grouping), Grouping) {}

// Runs the query itself and groups its flat rows while reading, so the SQL must deliver the rows
// of one customer or one order next to each other. A heading opens a group, its lines follow, and
// TKeyRuns adds the total when the key changes.
std::vector<TOrderPrintLine> TBackOrderReportForm::ufPrintLines() {
  const bool byCustomer = variant_ == TBackOrderGrouping::ByCustomer;
  TTesselQuery query(nullptr);
  query.SetDatabaseName(kCompanyDatabase);
  for (const std::string& line : ufBackOrderSql(variant_)) query.SQL().Add(line);
  // The criteria are applied to the SQL text, so this must come after the lines are added and
  // before the query opens.
  upApplyCriteria(query);
  upOpenData(query);

  const TCurrencySwitches switches = ufSwitches();
  const bool multiple = MultipleCurrency();
  std::vector<TOrderPrintLine> lines;
  double groupTotal = 0;
  // The callback prints the finished group and then clears groupTotal for the next one. Without
  // the reset, groups of 15 and 20 would print 15 and 35.
  TKeyRuns groups([&](const std::string& Key) {
    // The back-order amounts print with the amount decimals.
    lines.push_back(ufLine(K::Total)
                        .Set("Customer", KeyMark(Key, 2))
                        .Set("Curr", ufTotalInHome())
                        .Set("BOAmount", ufAmount(groupTotal))
                        .Line());
    groupTotal = 0;
  });
  for (query.First(); !query.Eof(); query.Next()) {
    // By customer the group is the customer's number: two customers of one
    // name keep their own groups.
    const std::string key = ufRowText(query, byCustomer ? "CUST_NO" : "SO_NO");
    // Starts comes before this row's amount is added. It prints the total of the previous group,
    // which must not yet include the row that opens the new one.
    if (groups.Starts(key)) {
      lines.push_back(ufLine(K::Header)
                          .Set(byCustomer ? "CustomerNo" : "OrderNo", key)
                          .Set("Customer", ufRowText(query, "CUST_NAME"))
                          .Line());
    }
    const double qty = ufRowFloat(query, "QTY");
    const double ship = ufRowFloat(query, "QTY_SHIP");
    // RATE_FR is read as an optional, so that an unset rate is not taken for 0. The result holds
    // the quantity still owed and its amount, both printed and counted.
    const TBackOrder backOrder = ufBackOrder(qty, ship, ufRowFloat(query, "QTY_CANCEL"),
                                             ufRowFloat(query, "UNIT_PRICE"), ufRowRate(query, "RATE_FR"),
                                             ufRowFloat(query, "RATE_TO"), switches);
    // The total adds the counted amount while the line prints the printed one. Adding the printed
    // amounts could mix currencies within one group.
    groupTotal += backOrder.Amount.Counted;
    TOrderLineBuilder line = ufLine(K::Line);
    // OrderDate exists in the customer layout alone and UM in the order layout alone, so the
    // branch follows BackOrderDef.
    if (byCustomer) {
      line.Set("OrderNo", ufRowText(query, "SO_NO")).Set("OrderDate", ufDate(ufRowDate(query, "SO_DATE")));
    } else {
      line.Set("UM", ufRowText(query, "UNIT_MEAS"));
    }
    lines.push_back(line.Set("ReqDate", ufDate(ufRowDate(query, "EXPECT_DATE")))
                        .Set("ItemNo", ufRowText(query, "PART_NO"))
                        .Set("Description", ufRowText(query, "PART_DESC"))
                        .Set("OrderQty", ufQuantity(qty))
                        .Set("ShipQty", ufQuantity(ship))
                        .Set("BOQty", ufQuantity(backOrder.Quantity))
                        .Set("Curr", multiple ? ufRowText(query, "CUR_ID") : std::string())
                        .Set("BOAmount", ufAmount(backOrder.Amount.Printed))
                        .Line());
  }
  // Prints the total of the last group, which no later key would close; with no rows it adds
  // nothing.
  groups.Finish();
  return lines;
}

// ---- Borrowing and lending status ------------------------------------------------------------

TLendingStatusReportForm::TLendingStatusReportForm(TComponent* AOwner, TLendingSide Side)
    : TOrderVariantForm(AOwner, LendingStatusDef(Side), Side) {}

namespace {

// The lent, returned, converted and cancelled quantities of a line or of a
// group's lines.
struct TLendingSums {
  // Starts at zero, so a newly declared value is an empty sum. The member order matters, because
  // the lines are built from a braced list in this order.
  double Qty = 0, Returned = 0, Converted = 0, Cancelled = 0;
  TLendingSums& operator+=(const TLendingSums& Other) {
    Qty += Other.Qty;
    Returned += Other.Returned;
    Converted += Other.Converted;
    Cancelled += Other.Cancelled;
    return *this;
  }
};

}  // namespace

// Three levels of output: an item heading, a heading per warehouse with the balance brought
// forward, then the movements, followed by a warehouse total and an item total. The balances come
// from the rules; the four movement quantities are added up here.
std::vector<TOrderPrintLine> TLendingStatusReportForm::ufPrintLines() {
  std::map<std::string, std::string> warehouseNames;
  // Loads the warehouse names once, keyed by id, rather than searching the table for each group.
  // An id that is not found later yields an empty name, because the map's [] inserts one.
  upForEachCompanyRow({"WHHD.DB", {}, {}}, [&](TDataSet& Row) {
    warehouseNames[ufRowText(Row, "WHHD_ID")] = ufRowText(Row, "WH_DESC");
  });
  std::vector<TOrderPrintLine> lines;
  // A line of Kind with the four quantity cells of Sums.
  const auto sumsLine = [this](TOrderLineKind Kind, const TLendingSums& Sums) {
    // Hands back the builder rather than a finished line, so lines and totals can add their own
    // cells to the shared four.
    TOrderLineBuilder line = ufLine(Kind);
    line.Set("Qty", ufQuantity(Sums.Qty))
        .Set("QtyReturn", ufQuantity(Sums.Returned))
        .Set("QtyConvert", ufQuantity(Sums.Converted))
        .Set("QtyCancel", ufQuantity(Sums.Cancelled));
    return line;
  };
  const TLendingStatus status = ufLendingStatus(variant_, FromDate, ToDate, ufCriteriaFilter());
  for (const TLendingItemGroup& item : ufLendingStatusGroups(status)) {
    // The unit of measure prints in the Date column, which a heading row does not need for a date.
    lines.push_back(ufLine(K::Header)
                        .Set("Key", item.PartNo)
                        .Set("Name", item.PartDesc)
                        .Set("Date", item.UnitMeas)
                        .Line());
    TLendingSums itemSums;
    for (const TLendingWarehouseGroup& warehouse : item.Warehouses) {
      // The balance before the period uses ufQuantity and is blank when zero, whereas the balances
      // of the lines and totals print "0".
      lines.push_back(ufLine(K::Header)
                          .Set("Key", warehouse.WhNo)
                          .Set("Name", warehouseNames[warehouse.WhhdId])
                          .Set("DocType", ufTranslateText("Previous Not Return"))
                          .Set("QtyNotRtn", ufQuantity(warehouse.Previous))
                          .Line());
      TLendingSums sums;
      for (const TLendingStatusRow& row : warehouse.Rows) {
        const TLendingStatusLine& l = row.Line;
        const TLendingSums line{l.Qty, l.Returned, l.Converted, l.Cancelled};
        // The same four values print on the line and enter the warehouse sum, so the total matches
        // the lines above it. Movements of 10 and 6 lent with 4 returned give 16 and 4.
        sums += line;
        lines.push_back(sumsLine(K::Line, line)
                            .Set("Date", ufDate(l.Date))
                            .Set("DocNo", l.DocNo)
                            .Set("DocType", ufTranslateText(ufLendingDocTypeName(l.DocType)))
                            .Set("Party", l.Party)
                            .Set("QtyNotRtn", ufQuantityOrZero(row.NotReturned))
                            .Line());
      }
      // QtyNotRtn is the closing balance and not a sum of the column, because each line already
      // shows a balance of its own. Adding those would count the same goods repeatedly.
      lines.push_back(sumsLine(K::Total, sums)
                          .Set("Key", KeyMark(warehouse.WhNo, 1))
                          .Set("QtyNotRtn", ufQuantityOrZero(warehouse.Closing))
                          .Line());
      // The item total is built from the finished warehouse sums, so this must stay after the loop
      // over the movements.
      itemSums += sums;
    }
    lines.push_back(sumsLine(K::Total, itemSums)
                        .Set("Key", KeyMark(item.PartNo, 1))
                        .Set("QtyNotRtn", ufQuantityOrZero(item.Closing))
                        .Line());
  }
  return lines;
}

// ---- Return detail ----------------------------------------------------------------------------

TReturnDetailReportForm::TReturnDetailReportForm(TComponent* AOwner, TLendingSide Side)
    : TOrderVariantForm(AOwner, ReturnDetailDef(Side), Side) {}

namespace {

// Reads the staff table once into a map from id to name, which saves a lookup in the table for
// every printed line. If an id occurs twice, the later record wins.
std::map<std::string, std::string> StaffNames() {
  std::map<std::string, std::string> names;
  upForEachCompanyRow({"SALESMAN.DB", {}, {}},
                      [&](TDataSet& Row) { names[ufRowText(Row, "SALE_ID")] = ufRowText(Row, "SALE_NAME"); });
  return names;
}

}  // namespace

// Reads document lines from a query, drops those outside the period and groups the rest by item.
// The side decides which field names are read: purchase fields for borrowing, sales fields for
// lending. The SQL must supply the matching set, since both come from variant_.
std::vector<TOrderPrintLine> TReturnDetailReportForm::ufPrintLines() {
  const bool borrow = variant_ == TLendingSide::Borrowing;
  TTesselQuery query(nullptr);
  query.SetDatabaseName(kCompanyDatabase);
  for (const std::string& line : ufReturnDetailSql(variant_)) query.SQL().Add(line);
  upApplyCriteria(query);
  // Criteria and order both work on the SQL text, so they come before the open. Grouping needs
  // equal item numbers next to each other: an order that scattered them would repeat the heading
  // and total of an item.
  upApplyOrder(query);
  upOpenData(query);
  // Not const, because looking up an unknown id with [] inserts and returns an empty name.
  std::map<std::string, std::string> staff = StaffNames();

  std::vector<TOrderPrintLine> lines;
  double qtySum = 0, returnedSum = 0, notReturnedSum = 0;
  TKeyRuns items([&](const std::string& Key) {
    // The key under the description, wide enough for a long item number.
    lines.push_back(ufLine(K::Total)
                        .Set("Description", ItemKeyMark(Key))
                        .Set("Qty", ufQuantityOrZero(qtySum))
                        .Set("QtyReturn", ufQuantityOrZero(returnedSum))
                        .Set("QtyNotRtn", ufQuantityOrZero(notReturnedSum))
                        .Line());
    // Clears the three sums together, so the next item starts from zero.
    qtySum = returnedSum = notReturnedSum = 0;
  });
  for (query.First(); !query.Eof(); query.Next()) {
    // The period is tested on each line's document date.
    const TDateTime date = ufRowDate(query, borrow ? "PO_DATE" : "SO_DATE");
    // Both ends of the period count as inside. The test must come before Starts, or an item with
    // no line in the period would still get a heading and a total of zeros. A null date reads 0
    // and so falls before any later FromDate.
    if (date < FromDate || date > ToDate) continue;
    const std::string partNo = ufRowText(query, "PART_NO");
    if (items.Starts(partNo)) {
      lines.push_back(ufLine(K::Header)
                          .Set("ItemNo", partNo)
                          .Set("Description", ufRowText(query, "PART_DESC"))
                          .Set("Unit", ufRowText(query, "UNIT_MEAS"))
                          .Line());
    }
    const double qty = ufRowFloat(query, "QTY");
    // The returned quantity lives in the receipt or shipment field of the line, depending on the
    // side.
    const double returned = ufRowFloat(query, borrow ? "QTY_RECE" : "QTY_SHIP");
    const double notReturned =
        ufNotReturned(qty, returned, ufRowFloat(query, "QTY_CANCEL"), ufRowFloat(query, "QTY_INVO"));
    // Added after Starts has closed the previous item, so these quantities belong to the current
    // one. Lines of 10 and 6 with 4 and 0 returned total 16 and 4.
    qtySum += qty;
    returnedSum += returned;
    notReturnedSum += notReturned;
    lines.push_back(ufLine(K::Line)
                        .Set("WhNo", ufRowText(query, "WH_NO"))
                        .Set("Date", ufDate(date))
                        .Set("DocNo", ufRowText(query, borrow ? "PO_NO" : "SO_NO"))
                        .Set("Party", ufRowText(query, borrow ? "VEND_NAME" : "CUST_NAME"))
                        .Set("Staff", staff[ufRowText(query, borrow ? "PURC_ID" : "SALE_ID")])
                        .Set("Qty", ufQuantityOrZero(qty))
                        .Set("QtyReturn", ufQuantityOrZero(returned))
                        .Set("QtyNotRtn", ufQuantityOrZero(notReturned))
                        .Line());
  }
  // Closes the last item; when the period filtered out every row, no run is open and the report
  // stays empty.
  items.Finish();
  return lines;
}

// ---- Return schedule --------------------------------------------------------------------------

TReturnScheduleReportForm::TReturnScheduleReportForm(TComponent* AOwner, TLendingSide Side)
    : TOrderVariantForm(AOwner, ReturnScheduleDef(Side), Side) {}

// Groups by expected date and, within a date, by item. The rows come as a list, so both levels are
// found by comparing neighbours, with one index shared by three nested loops.
std::vector<TOrderPrintLine> TReturnScheduleReportForm::ufPrintLines() {
  std::vector<TReturnScheduleRow> rows = ufReturnSchedule(variant_, FromDate, ToDate, ufCriteriaFilter());
  // By expected date, then by item as the rules list them.
  std::stable_sort(rows.begin(), rows.end(), [](const TReturnScheduleRow& A, const TReturnScheduleRow& B) {
    return A.ExpectDate < B.ExpectDate;
  });
  std::vector<TOrderPrintLine> lines;
  // The index has no step here because the innermost loop moves it. That loop takes its date and
  // item from the current row, so it consumes at least one row and the outer loops cannot stall.
  for (std::size_t i = 0; i < rows.size();) {
    const TDateTime date = rows[i].ExpectDate;
    lines.push_back(ufLine(K::Header).Set("ExpectDate", ufDate(date)).Line());
    while (i < rows.size() && rows[i].ExpectDate == date) {
      const std::string partNo = rows[i].PartNo;
      lines.push_back(ufLine(K::Header)
                          .Set("ItemNo", partNo)
                          .Set("Description", rows[i].PartDesc)
                          .Set("Unit", rows[i].UnitMeas)
                          .Line());
      double total = 0;
      // The date is tested again beside the item, since one item can end a date and begin the
      // next. Two rows of item A on one date and one on the following date give a total of the
      // first two, then a new date heading, item heading and total for the third.
      for (; i < rows.size() && rows[i].ExpectDate == date && rows[i].PartNo == partNo; ++i) {
        const TReturnScheduleRow& row = rows[i];
        total += row.QtyRtn;
        lines.push_back(ufLine(K::Line)
                            .Set("WhNo", row.WhNo)
                            .Set("DocNo", row.DocNo)
                            .Set("Date", ufDate(row.DocDate))
                            .Set("Party", row.Party)
                            .Set("Staff", row.Staff)
                            .Set("QtyRtn", ufQuantityOrZero(row.QtyRtn))
                            .Line());
      }
      // The total is printed as soon as the run of rows ends, so it needs no closing step after
      // the loops, and an empty list returns no lines.
      lines.push_back(ufLine(K::Total)
                          .Set("Description", ItemKeyMark(partNo))
                          .Set("QtyRtn", ufQuantityOrZero(total))
                          .Line());
    }
  }
  return lines;
}

}  // namespace norvik
