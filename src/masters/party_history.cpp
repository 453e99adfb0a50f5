/*
 * Builds a party's History figures from separate walks with upForPartyRows, each passing a lambda
 * that fills one shared THistoryFigures. The walks by date index meet the newest row first, so
 * they can take it and stop early, while the order lines are read to the end. The credit functions
 * are plain arithmetic on amounts the caller supplies.
 */
#include "masters/party_history.h"

#include "platform/data/field.h"

namespace norvik {

namespace {

// Adds Amount to the year's sum when Date is of Today's year, and to the
// month's when also of its month; false (stop) for an earlier year, since
// the rows come newest first.
bool upAddToPeriod(TDateTime Date, TDateTime Today, Currency Amount, Currency& Month, Currency& Year) {
  int year = 0, month = 0, day = 0, thisYear = 0, thisMonth = 0;
  DecodeDate(Date, year, month, day);
  DecodeDate(Today, thisYear, thisMonth, day);
  // With Today 15 March 2024, a row of 2 March adds to both sums, one of 10 February to the year
  // alone, and one of 2023 ends the walk. A row of 2025 adds nothing but lets the walk go on to
  // this year's rows behind it.
  if (year < thisYear) return false;
  if (year == thisYear) {
    Year += Amount;
    if (month == thisMonth) Month += Amount;
  }
  return true;
}

}  // namespace

double ufOpenOrderQty(TCTable& Line, const char* DoneField) {
  try {
    // 10 ordered, 4 gone and 1 cancelled leave 5. More gone than ordered gives a negative number,
    // which ufPartyHistory leaves out of its total.
    return Line.FieldByName("QTY")->AsFloat() - Line.FieldByName(DoneField)->AsFloat() -
           Line.FieldByName("QTY_CANCEL")->AsFloat();
  } catch (const std::exception&) {
    return 0;
  }
}

THistoryFigures ufPartyHistory(const TPartyTables& Side, const std::string& Id, TDateTime Today) {
  THistoryFigures figures;
  if (Id.empty()) return figures;
  bool first = true;
  upForPartyRows(Side.Documents, Side.DateIndex, Id, [&](TCTable& Doc) {
    const TDateTime date = Doc.FieldByName(Side.DocDateField)->AsDateTime();
    if (first) {
      // Taken before the period test, so a party whose newest document is from an earlier year
      // still shows it.
      first = false;
      figures.LastDocNo = Doc.FieldByName(Side.DocNoField)->AsString();
      figures.LastDocType = Doc.FieldByName("TRAN_TYPE")->AsString();
      figures.LastDocAmount = Doc.FieldByName("TOTAL")->AsCurrency();
      figures.LastDocDate = date;
    }
    return upAddToPeriod(date, Today, Doc.FieldByName("SUBTOTAL")->AsCurrency(), figures.SalesMTD, figures.SalesYTD);
  });
  upForPartyRows(Side.Payments, Side.DateIndex, Id, [&](TCTable& Payment) {
    figures.LastPaymentId = Payment.FieldByName(Side.PaymentIdField)->AsString();
    figures.LastPaymentNo = Payment.FieldByName("REF_NO")->AsString();
    figures.LastPaymentAmount = Payment.FieldByName("PAID_AMT")->AsCurrency();
    figures.LastPaymentDate = Payment.FieldByName("PAID_DATE")->AsDateTime();
    // One row is enough: the index puts the newest payment first.
    return false;
  });
  upForPartyRows(Side.OrderLines, Side.IdField, Id, [&](TCTable& Line) {
    const double open = ufOpenOrderQty(Line, Side.DoneQtyField);
    if (Line.FieldByName("TRAN_TYPE")->AsString() == Side.OrderType && open > 0) {
      figures.OrdersOpen += Currency::FromDouble(Line.FieldByName("UNIT_PRICE")->AsFloat() * open);
    }
    return true;
  });
  upForPartyRows(Side.OrderHeaders, Side.DateIndex, Id, [&](TCTable& Order) {
    // Headers of another type are passed over before their date is looked at, so an old one cannot
    // end the walk.
    if (Order.FieldByName("TRAN_TYPE")->AsString() != Side.OrderType) return true;
    return upAddToPeriod(Order.FieldByName(Side.OrderDateField)->AsDateTime(), Today,
                         Order.FieldByName("SUBTOTAL")->AsCurrency(), figures.OrdersMTD, figures.OrdersYTD);
  });
  return figures;
}

Currency ufCustomerCreditAvailable(Currency CreditLimit, Currency Balance, Currency OpenOrders) {
  return CreditLimit - Balance - OpenOrders;
}

std::optional<Currency> ufVendorCreditAvailable(Currency CreditLimit, Currency Balance) {
  // A limit of 500 and a balance of 700 give -200, not none.
  if (CreditLimit <= Currency()) return std::nullopt;
  return CreditLimit - Balance;
}

}  // namespace norvik
