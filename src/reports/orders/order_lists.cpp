/*
 * Builds the shipping report and the open orders by item by joining whole tables in memory. Each
 * function first loads the detail rows into maps by key, then walks one main table through a named
 * index, and that walk sets the order of the output. Amounts, open quantities and marks come from
 * the order_amounts functions, so the totals here just add what those return.
 */
#include "reports/orders/order_lists.h"

#include <map>

#include "platform/data/field.h"
#include "reports/orders/company_rows.h"

namespace norvik {

TShippingReport ufShippingReport(bool MultipleCurrency, const std::string& Criteria) {
  std::map<std::string, std::string> soNumbers;
  upForEachCompanyRow({"SODT.DB", {}, {}}, [&](TDataSet& Row) {
    soNumbers[ufRowText(Row, "SODT_ID")] = ufRowText(Row, "SO_NO");
  });
  std::map<std::string, std::vector<TShippingLine>> linesOf;
  // Lines are gathered by invoice id before any invoice is read, since the invoice walk below
  // decides their final order.
  upForEachCompanyRow({"INVODT.DB", {}, {}}, [&](TDataSet& Row) {
    TShippingLine line;
    const std::string sodtId = ufRowText(Row, "SODT_ID");
    // A blank id skips the lookup, so it cannot match an order line that was itself stored under a
    // blank id.
    const auto so = sodtId.empty() ? soNumbers.end() : soNumbers.find(sodtId);
    if (so != soNumbers.end()) line.SoNo = so->second;
    line.PartNo = ufRowText(Row, "PART_NO");
    line.PartDesc = ufRowText(Row, "PART_DESC");
    line.UnitMeas = ufRowText(Row, "UNIT_MEAS");
    line.Qty = ufRowFloat(Row, "QTY");
    line.CurId = ufRowText(Row, "CUR_ID");
    line.UnitPrice = ufRowFloat(Row, "UNIT_PRICE");
    line.Amount =
        ufShippingLineAmount(Row.FieldByName("EXT_PRICE")->AsCurrency(), ufRowRate(Row, "RATE_FR"),
                             ufRowFloat(Row, "RATE_TO"), MultipleCurrency);
    linesOf[ufRowText(Row, "INVOHD_ID")].push_back(std::move(line));
  });

  TShippingReport report;
  upForEachCompanyRow(
      {"INVOHD.DB", "byCUST_NAME", ufCombinedFilter("Tran_Type = 'INVOICE'", Criteria)},
      [&](TDataSet& Row) {
        const std::string customer = ufRowText(Row, "CUST_NAME");
        // Only the last group is compared, so invoices of one customer must arrive together, which
        // the index by customer name provides. The group is opened before the lines are looked up,
        // so a customer whose invoices have no lines still appears, with a total of 0.
        if (report.Groups.empty() || report.Groups.back().Customer != customer) {
          report.Groups.push_back({customer, {}, {}, {}});
        }
        TShippingGroup& group = report.Groups.back();
        const auto lines = linesOf.find(ufRowText(Row, "INVOHD_ID"));
        if (lines == linesOf.end()) return;
        bool first = true;
        for (TShippingLine line : lines->second) {
          if (first) line.InvoNo = ufRowText(Row, "INVO_NO");
          first = false;
          line.ShipDate = ufRowDate(Row, "INVO_DATE");
          // Both totals take the same counted amount in the same step, which keeps the grand total
          // equal to the sum of the groups.
          group.Total += line.Amount.Counted;
          report.GrandTotal += line.Amount.Counted;
          // Overwritten by each line, so the group ends with the currency of its last one; blank
          // when multiple currencies are off.
          group.LastCurrency = MultipleCurrency ? line.CurId : std::string();
          group.Lines.push_back(std::move(line));
        }
      });
  return report;
}

std::vector<TOpenOrderItem> ufOpenOrdersByItem(TCurrencySwitches Switches,
                                               const std::string& Criteria) {
  struct THeader {
    std::string Customer;
    TDateTime SoDate = 0;
    TDateTime ExpectDate = 0;
    TRateFr RateFr;
    double RateTo = 0;
  };
  std::map<std::string, THeader> headers;
  upForEachCompanyRow({"SOHD.DB", {}, {}}, [&](TDataSet& Row) {
    headers[ufRowText(Row, "SOHD_ID")] = {ufRowText(Row, "CUST_NAME"), ufRowDate(Row, "SO_DATE"),
                                          ufRowDate(Row, "EXPECT_DATE"), ufRowRate(Row, "RATE_FR"),
                                          ufRowFloat(Row, "RATE_TO")};
  });
  // A part held in several warehouses has several rows: 5 and 7 on hand add up to 12.
  std::map<std::string, double> onHand;
  upForEachCompanyRow({"WHDT.DB", {}, {}}, [&](TDataSet& Row) {
    onHand[ufRowText(Row, "PART_NO")] += ufRowFloat(Row, "QTY_ONHAND");
  });

  // Carries the open quantity beside the printed line, which has no field for it, until the item
  // walk needs it.
  struct TSourceLine {
    TOpenOrderLine Line;
    double Open = 0;
  };
  std::map<std::string, std::vector<TSourceLine>> linesOf;
  upForEachCompanyRow({"SODT.DB", {}, "(TRAN_TYPE = 'SO')"}, [&](TDataSet& Row) {
    TSourceLine source;
    TOpenOrderLine& line = source.Line;
    line.SoNo = ufRowText(Row, "SO_NO");
    line.Qty = ufRowFloat(Row, "QTY");
    line.QtyShip = ufRowFloat(Row, "QTY_SHIP");
    const double cancel = ufRowFloat(Row, "QTY_CANCEL");
    source.Open = ufOpenQuantity(line.Qty, line.QtyShip, cancel);
    line.Mark = ufBackOrderMark(line.Qty, line.QtyShip, cancel);
    line.UnitPrice = ufRowFloat(Row, "UNIT_PRICE");
    line.CurId = ufRowText(Row, "CUR_ID");
    const Currency extPrice = Row.FieldByName("EXT_PRICE")->AsCurrency();
    const auto header = headers.find(ufRowText(Row, "SOHD_ID"));
    if (header != headers.end()) {
      line.Customer = header->second.Customer;
      line.SoDate = header->second.SoDate;
      line.ExpectDate = header->second.ExpectDate;
      line.Amount =
          ufOrderLineAmount(extPrice, header->second.RateFr, header->second.RateTo, Switches);
    } else {
      // Without a header there are no rates, so the stored price serves as both the printed and
      // the counted amount, and customer and dates stay at their defaults.
      line.Amount = {extPrice, extPrice};
    }
    linesOf[ufRowText(Row, "PART_NO")].push_back(std::move(source));
  });

  std::vector<TOpenOrderItem> items;
  upForEachCompanyRow(
      {"INVENTOR.DB", "byPART_NO", ufCombinedFilter("( Part_Type = 'I' )", Criteria)},
      [&](TDataSet& Row) {
        TOpenOrderItem item;
        item.PartNo = ufRowText(Row, "PART_NO");
        const auto lines = linesOf.find(item.PartNo);
        if (lines == linesOf.end()) return;
        for (const TSourceLine& source : lines->second) {
          item.OnOrder += source.Open;
          // Closed and over-shipped lines have an open quantity of 0; they add nothing to OnOrder
          // and must not reach Total or the list.
          if (source.Open <= 0) continue;
          // The whole line's amount counts, not its open share: a line of 10 with 4 shipped adds
          // the price of all 10.
          item.Total += source.Line.Amount.Counted;
          // Copied rather than moved, so the map still holds the lines should another stock row
          // carry the same part number.
          item.Lines.push_back(source.Line);
        }
        // An item whose lines are all closed is left out.
        if (item.OnOrder <= 0) return;
        item.PartDesc = ufRowText(Row, "PART_DESC");
        const auto stock = onHand.find(item.PartNo);
        if (stock != onHand.end()) item.OnHand = stock->second;
        items.push_back(std::move(item));
      });
  return items;
}

}  // namespace norvik
