/*
 * Builds the rows and running sums behind the quotation, sales-order and invoice lists. The two
 * summaries walk a header table through upForEachCompanyRow, while the order detail joins headers
 * and lines in a query assembled here. Order amounts pass through AddOrderAmount, which takes the
 * printed and the counted amount from one conversion, so a row can show one currency while its sum
 * adds another. Invoice figures skip that step and are added as they print.
 */
#include "reports/orders/document_lists.h"

#include "engine/query/dataset/tessel_query.h"
#include "platform/data/field.h"
#include "reporting/criteria_store.h"
#include "reports/orders/company_rows.h"

namespace norvik {

namespace {

const char* OrderTranType(TOrderDocType Type) {
  // A type other than Quotation reads as a sales order, so a new enum value needs its own case
  // here.
  return Type == TOrderDocType::Quotation ? "PQ" : "SO";
}

Currency ListMoney(TDataSet& Row, const char* Field) {
  return Row.FieldByName(Field)->AsCurrency();
}

// A document amount: printed by the criterion, added to the sums at home.
Currency AddOrderAmount(Currency Amount, TDataSet& Row, TCurrencySwitches Switches, Currency& Sum) {
  // RATE_FR goes in as an optional, so a null rate stays distinct from 0; a null RATE_TO reads 0.
  const TOrderLineAmount amount =
      ufOrderLineAmount(Amount, ufRowRate(Row, "RATE_FR"), ufRowFloat(Row, "RATE_TO"), Switches);
  Sum += amount.Counted;
  return amount.Printed;
}

}  // namespace

TOrderSummary ufOrderSummary(TOrderDocType Type, TCurrencySwitches Switches,
                             const std::string& Criteria) {
  TOrderSummary summary;
  const std::string design = std::string("Tran_Type = '") + OrderTranType(Type) + "'";
  upForEachCompanyRow({"SOHD.DB", "SO_NO", ufCombinedFilter(design, Criteria)}, [&](TDataSet& Row) {
    TOrderSummaryRow row;
    row.Date = ufRowDate(Row, "SO_DATE");
    row.No = ufRowText(Row, "SO_NO");
    row.Customer = ufRowText(Row, "CUST_NAME");
    row.TaxRate = ufRowFloat(Row, "TAX_RATE");
    row.CurId = ufRowText(Row, "CUR_ID");
    // The document's own amounts print as stored; every sum is at home.
    const TCurrencySwitches counted{Switches.MultipleCurrency, false};
    row.Figures.SubTotal =
        AddOrderAmount(ListMoney(Row, "SUBTOTAL"), Row, counted, summary.Sums.SubTotal);
    row.Figures.Discount =
        AddOrderAmount(ListMoney(Row, "DISC_AMT"), Row, counted, summary.Sums.Discount);
    row.Figures.Charges =
        AddOrderAmount(ListMoney(Row, "CHAR_AMT"), Row, counted, summary.Sums.Charges);
    row.Figures.Tax = AddOrderAmount(ListMoney(Row, "TAX_TOTAL"), Row, counted, summary.Sums.Tax);
    // The total takes the caller's switches, unlike the four figures above, so it is the one
    // printed figure here that the currency criterion can convert.
    row.Figures.Amount =
        AddOrderAmount(ListMoney(Row, "TOTAL"), Row, Switches, summary.Sums.Amount);
    summary.Rows.push_back(std::move(row));
  });
  return summary;
}

std::vector<std::string> ufOrderDetailSql(TOrderDocType Type) {
  return {"Select sohd.So_Date, sohd.So_No,sohd.Cust_Name,",
          "sodt.Part_No,sodt.Part_Desc,sodt.Qty,sodt.Cur_ID,",
          "sodt.Unit_Price,sodt.Ext_Price,sohd.Rate_To, sohd.Rate_Fr",
          "From Sohd, Sodt",
          std::string("Where ( sohd.sohd_ID = sodt.sohd_ID  ) and ( sohd.Tran_Type = '") +
              OrderTranType(Type) + "' )",
          "Order by sohd.So_No",
          "",
          "",
          ""};
}

TOrderDetail ufOrderDetail(TOrderDocType Type, TCurrencySwitches Switches,
                           const std::string& Criteria) {
  TTesselQuery query(nullptr);
  query.SetDatabaseName(kCompanyDatabase);
  std::vector<std::string> lines = ufOrderDetailSql(Type);
  if (!Criteria.empty()) lines[4] += " and " + Criteria;
  for (const std::string& line : lines) query.SQL().Add(line);
  query.Open();
  TOrderDetail detail;
  std::string lastNo;
  bool first = true;
  for (query.First(); !query.Eof(); query.Next()) {
    TOrderDetailRow row;
    row.No = ufRowText(query, "So_No");
    // The flag "first" covers an opening document whose number is empty, which would otherwise
    // equal the initial lastNo. Numbers A, A, B give true, false, true.
    row.FirstOfDocument = first || row.No != lastNo;
    first = false;
    lastNo = row.No;
    row.Date = ufRowDate(query, "So_Date");
    row.Customer = ufRowText(query, "Cust_Name");
    row.CurId = ufRowText(query, "Cur_ID");
    row.PartNo = ufRowText(query, "Part_No");
    row.PartDesc = ufRowText(query, "Part_Desc");
    row.Qty = ufRowFloat(query, "Qty");
    row.UnitPrice = ufRowFloat(query, "Unit_Price");
    row.Amount = AddOrderAmount(ListMoney(query, "Ext_Price"), query, Switches, detail.Sum);
    detail.Rows.push_back(std::move(row));
  }
  return detail;
}

TInvoiceSummary ufInvoiceSummary(int AmountDecimals, const std::string& Criteria) {
  TInvoiceSummary summary;
  // The design holds an "or"; ufCombinedFilter brackets it before adding criteria, so these apply
  // to both transaction types.
  const std::string design = "( Tran_Type = 'INVOICE' ) or  ( Tran_Type = 'BEGBAL' ) ";
  upForEachCompanyRow({"INVOHD.DB", "byCUST_NAME", ufCombinedFilter(design, Criteria)},
                      [&](TDataSet& Row) {
                        TInvoiceSummaryRow row;
                        row.Customer = ufRowText(Row, "CUST_NAME");
                        row.InvoNo = ufRowText(Row, "INVO_NO");
                        row.Date = ufRowDate(Row, "INVO_DATE");
                        row.TranType = ufRowText(Row, "TRAN_TYPE");
                        row.ChargesDesc = ufRowText(Row, "CHAR_DESC");
                        row.TaxRate = ufRowFloat(Row, "TAX_RATE");
                        // The values follow the member order of TOrderHeaderFigures. The tax is
                        // rounded before it is summed, so the total agrees with the printed
                        // column: two rows of 0.125 at two decimals print 0.13 each and add up to
                        // 0.26, not 0.25. The amount is the stored TOTAL and is not recomputed
                        // from the rounded tax.
                        row.Figures = {ListMoney(Row, "SUBTOTAL"), ListMoney(Row, "DISC_AMT"),
                                       ListMoney(Row, "CHAR_AMT"),
                                       RoundCurrency(ListMoney(Row, "TAX_TOTAL"), AmountDecimals,
                                                     TRoundingMode::HalfAwayFromZero),
                                       ListMoney(Row, "TOTAL")};
                        summary.Sums.SubTotal += row.Figures.SubTotal;
                        summary.Sums.Discount += row.Figures.Discount;
                        summary.Sums.Charges += row.Figures.Charges;
                        summary.Sums.Tax += row.Figures.Tax;
                        summary.Sums.Amount += row.Figures.Amount;
                        summary.Rows.push_back(std::move(row));
                      });
  return summary;
}

}  // namespace norvik
