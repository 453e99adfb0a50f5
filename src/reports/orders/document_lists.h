#pragma once

// The rows of the quotation, sales-order and invoice lists, without Qt.
//   - Summaries: one row per quotation ("PQ") or sales order ("SO") of
//     SOHD; subtotal, discount, charges and tax print as stored, the amount
//     by the order-line currency rule; every sum adds home-currency amounts
//     whenever multiple currencies are on.
//   - Details: one row per document line, the document's own fields (date,
//     number, customer, currency) on its first line only; the amount and its
//     sum as in the summaries, by the order's rates.
//   - Invoice summary: one row per INVOICE or BEGBAL header of INVOHD,
//     unconverted; the tax of each row rounded to the amount decimals by its
//     decimal digits, half away from zero.
// Errors of the engine pass on: a table that cannot be read is a failed run,
// never an empty one.

#include <string>
#include <vector>

#include "platform/core/currency.h"
#include "platform/core/date_time.h"
#include "reports/orders/order_amounts.h"

namespace norvik {

enum class TOrderDocType { Quotation, SalesOrder };

struct TOrderHeaderFigures {
  Currency SubTotal;
  Currency Discount;
  Currency Charges;
  Currency Tax;
  Currency Amount;
};

struct TOrderSummaryRow {
  TDateTime Date = 0;
  std::string No;
  std::string Customer;
  double TaxRate = 0;
  std::string CurId;
  TOrderHeaderFigures Figures;  // as stored, but Amount as printed
};

struct TOrderSummary {
  std::vector<TOrderSummaryRow> Rows;
  TOrderHeaderFigures Sums;
};
TOrderSummary ufOrderSummary(TOrderDocType Type, TCurrencySwitches Switches,
                             const std::string& Criteria = {});

// The detail query's designed lines; the criteria and order splices work on
// them. The lines carry no rates: the order's rates convert them.
std::vector<std::string> ufOrderDetailSql(TOrderDocType Type);

struct TOrderDetailRow {
  bool FirstOfDocument = false;  // date, number, customer and currency print
  TDateTime Date = 0;
  std::string No;
  std::string Customer;
  std::string CurId;
  std::string PartNo;
  std::string PartDesc;
  double Qty = 0;
  double UnitPrice = 0;
  Currency Amount;  // printed
};
struct TOrderDetail {
  std::vector<TOrderDetailRow> Rows;
  Currency Sum;
};
TOrderDetail ufOrderDetail(TOrderDocType Type, TCurrencySwitches Switches,
                           const std::string& Criteria = {});

struct TInvoiceSummaryRow {
  std::string Customer;
  std::string InvoNo;
  TDateTime Date = 0;
  std::string TranType;
  std::string ChargesDesc;
  double TaxRate = 0;
  TOrderHeaderFigures Figures;
};
struct TInvoiceSummary {
  std::vector<TInvoiceSummaryRow> Rows;
  TOrderHeaderFigures Sums;
};
TInvoiceSummary ufInvoiceSummary(int AmountDecimals, const std::string& Criteria = {});

}  // namespace norvik
