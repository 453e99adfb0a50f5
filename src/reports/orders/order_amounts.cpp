/*
 * Holds the arithmetic and query text behind the order reports, without reading a table itself.
 * Currency and float amounts pass through one template rule, which returns a printed and a counted
 * figure; shipped lines and back orders are special uses of it. Open quantities, back-order marks
 * and back-order figures start from the same subtraction of shipped and cancelled from ordered.
 */
#include "reports/orders/order_amounts.h"

#include <cmath>

#include "reports/analysis/analysis_conversions.h"

namespace norvik {

namespace {

// The null test comes first because the later ones read the value. RateTo is the divisor, and a
// RateFr of 0 would turn every amount into 0.
bool OrderRatesConvert(TRateFr RateFr, double RateTo) {
  return RateFr.has_value() && *RateFr != 0 && RateTo != 0 && std::isfinite(*RateFr) &&
         std::isfinite(RateTo);
}

Currency OrderHome(Currency Amount, double RateFr, double RateTo) {
  return ufHomeAmount(Amount, RateFr, RateTo);
}
// Multiplies by RateFr and divides by RateTo: 10 at rates 3 and 2 becomes 15. If the product
// overflows, the amount is returned unconverted.
double OrderHome(double Amount, double RateFr, double RateTo) {
  const double converted = RateFr * Amount / RateTo;
  return std::isfinite(converted) ? converted : Amount;
}

// Printed follows the criterion, Counted the multiple-currency switch alone.
template <typename TResult, typename TValue>
TResult OrderLineRule(TValue Amount, TRateFr RateFr, double RateTo, TCurrencySwitches Switches) {
  // Both figures start as the amount itself, so the early return leaves them equal and
  // unconverted.
  TResult result{Amount, Amount};
  if (!Switches.MultipleCurrency || !OrderRatesConvert(RateFr, RateTo)) return result;
  result.Counted = OrderHome(Amount, *RateFr, RateTo);
  // With rates 3 and 2, an amount of 10 counts as 15 and prints as 15 when conversion is asked,
  // else as 10.
  if (Switches.Convert) result.Printed = result.Counted;
  return result;
}

}  // namespace

TOrderLineAmount ufOrderLineAmount(Currency Amount, TRateFr RateFr, double RateTo,
                                   TCurrencySwitches Switches) {
  return OrderLineRule<TOrderLineAmount>(Amount, RateFr, RateTo, Switches);
}

TOrderLineValue ufOrderLineValue(double Amount, TRateFr RateFr, double RateTo,
                                 TCurrencySwitches Switches) {
  return OrderLineRule<TOrderLineValue>(Amount, RateFr, RateTo, Switches);
}

TOrderLineAmount ufShippingLineAmount(Currency ExtPrice, TRateFr RateFr, double RateTo,
                                      bool MultipleCurrency) {
  // A shipped line always prints its own amount: the rule without conversion asked.
  return ufOrderLineAmount(ExtPrice, RateFr, RateTo, {MultipleCurrency, false});
}

// 10 ordered and 12 shipped gives 0, not -2.
double ufOpenQuantity(double Qty, double QtyShip, double QtyCancel) {
  const double open = Qty - QtyShip - QtyCancel;
  return open > 0 ? open : 0;
}

// 10 ordered with 4 shipped is marked; with nothing shipped, or with the other 6 cancelled, it is
// not.
std::string ufBackOrderMark(double Qty, double QtyShip, double QtyCancel) {
  return QtyShip > 0 && ufOpenQuantity(Qty, QtyShip, QtyCancel) > 0 ? "B" : "";
}

// The quantity is not held at 0 as in ufOpenQuantity; the back-order queries select lines with
// more than 0 open. 10 less 4 shipped and 1 cancelled is 5, which at 2.50 makes 12.50 before
// conversion.
TBackOrder ufBackOrder(double Qty, double QtyShip, double QtyCancel, double UnitPrice,
                       TRateFr RateFr, double RateTo, TCurrencySwitches Switches) {
  TBackOrder result;
  result.Quantity = Qty - QtyShip - QtyCancel;
  result.Amount = ufOrderLineValue(UnitPrice * result.Quantity, RateFr, RateTo, Switches);
  return result;
}

const std::vector<std::string>& ufBackOrderSql(TBackOrderGrouping Grouping) {
  // Order lines carry no rates of their own: the order's rates convert them.
  // The customer is joined by its id: two customers of one name would
  // otherwise list every order twice, and a renamed one would lose its orders.
  static const std::vector<std::string> byCustomer = {
      "Select Sodt.SO_NO,Sohd.CUST_NAME,Sodt.PART_NO,Sodt.PART_DESC,",
      "Sodt.UNIT_MEAS,Sohd.SO_DATE,Sohd.EXPECT_DATE,Sodt.QTY,Sodt.QTY_SHIP,",
      "Sodt.QTY_CANCEL,Sodt.CUR_ID,Sohd.RATE_FR,Sohd.RATE_TO,",
      "Sodt.UNIT_PRICE, Customer.CUST_NO",
      "From Sohd, Sodt,Customer",
      "Where  (Sohd.SOHD_ID=Sodt.SOHD_ID) and (Sodt.QTY_SHIP > 0)",
      "and ((Sodt.QTY-Sodt.QTY_SHIP-Sodt.QTY_CANCEL) > 0) and (Sohd.CUST_ID=Customer.CUST_ID)",
      "Order by Sohd.CUST_NAME, Customer.CUST_NO"};
  // Customer is not joined here, so an order whose customer has no row there is still listed.
  static const std::vector<std::string> byOrderNo = {
      "Select Sodt.SO_NO,Sohd.CUST_NAME,Sodt.PART_NO,Sodt.PART_DESC,",
      "Sodt.UNIT_MEAS,Sohd.EXPECT_DATE,Sodt.QTY,Sodt.QTY_SHIP,",
      "Sodt.QTY_CANCEL,Sodt.CUR_ID,Sohd.RATE_FR,Sohd.RATE_TO,",
      "Sodt.UNIT_PRICE",
      "From Sohd, Sodt",
      "Where  (Sohd.SOHD_ID=Sodt.SOHD_ID) and (Sodt.QTY_SHIP > 0)",
      "and ((Sodt.QTY-Sodt.QTY_SHIP-Sodt.QTY_CANCEL) > 0)",
      "Order by Sodt.SO_NO"};
  return Grouping == TBackOrderGrouping::ByCustomer ? byCustomer : byOrderNo;
}

}  // namespace norvik
