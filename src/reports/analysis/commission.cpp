/*
 * Prepares the commission figures in two independent steps. upFillCommission copies the period's
 * invoices into work rows with their amounts and rates unconverted, and ufCommission later turns
 * such values into a printed and a counted commission. Conversion into the home currency therefore
 * happens only in the second step.
 */
#include "reports/analysis/commission.h"

#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "reports/analysis/analysis_conversions.h"

namespace norvik {

namespace {

constexpr std::int64_t kCommissionPercent = 100;

// The field's text, or empty when the linked table has no row for the header.
std::string CommissionLinkedText(TDataSet& Table, const char* Field) {
  // Eof and Bof are both true only when the table has no rows; Eof alone can also mean that the
  // cursor has passed the last one.
  return Table.Eof() && Table.Bof() ? std::string() : Table.FieldByName(Field)->AsString();
}
double CommissionLinkedFloat(TDataSet& Table, const char* Field) {
  return Table.Eof() && Table.Bof() ? 0.0 : Table.FieldByName(Field)->AsFloat();
}

}  // namespace

// Subtotal 1000, discount 50 and rate 5 give Sales 950 and a commission of 47.5. With several
// currencies and rates 30 and 1, Counted becomes 1425, and Printed does too if Rule.Convert is
// set; otherwise it stays 47.5.
TCommission ufCommission(Currency SubTotal, Currency DiscAmt, double CommRate, double RateFr, double RateTo,
                         const TCommissionRule& Rule) {
  TCommission result;
  result.Sales = SubTotal - DiscAmt;
  // Four decimals: the product of money and a float rate rounded to a whole
  // ten-thousandth, ties to even.
  result.Printed = Currency::FromDouble(result.Sales.ToDouble() * CommRate / kCommissionPercent);
  result.Counted = result.Printed;
  if (Rule.MultipleCurrency && RateFr != 0) {
    const Currency home = ufHomeAmount(result.Printed, RateFr, RateTo);
    result.Counted = home;
    if (Rule.Convert) result.Printed = home;
  }
  return result;
}

void upFillCommission(TDataSet& Invoices, TDataSet& Lines, TDataSet& Reps, TDataSet& Work, TDateTime From,
                      TDateTime To) {
  for (Invoices.First(); !Invoices.Eof(); Invoices.Next()) {
    const TDateTime date = Invoices.FieldByName("Invo_Date")->AsDateTime();
    if (date < From || date > To) continue;
    // Lines and Reps must already follow the current header here. First only moves each to its
    // first linked row, the one all the values below are read from.
    Lines.First();
    Reps.First();
    const std::string saleNo = CommissionLinkedText(Reps, "Sale_No");
    // Rows are added to what Work already holds; nothing is emptied here.
    Work.Append();
    Work.FieldByName("SALE_ID")->SetAsString(CommissionLinkedText(Reps, "Sale_ID"));
    for (const char* field : {"SALE_NO", "SALE_NO1", "SALE_NO2"}) Work.FieldByName(field)->SetAsString(saleNo);
    Work.FieldByName("SALE_NAME")->SetAsString(CommissionLinkedText(Reps, "Sale_Name"));
    Work.FieldByName("INVO_NO")->SetAsString(Invoices.FieldByName("Invo_No")->AsString());
    Work.FieldByName("INVO_DATE")->SetAsDateTime(date);
    Work.FieldByName("CUST_NAME")->SetAsString(Invoices.FieldByName("Cust_Name")->AsString());
    Work.FieldByName("SUBTOTAL")->SetAsCurrency(Invoices.FieldByName("Subtotal")->AsCurrency());
    Work.FieldByName("DISC_AMT")->SetAsCurrency(Invoices.FieldByName("Disc_Amt")->AsCurrency());
    Work.FieldByName("COMM_RATE")->SetAsFloat(Invoices.FieldByName("Comm_Rate")->AsFloat());
    Work.FieldByName("CUR_ID")->SetAsString(CommissionLinkedText(Lines, "CUR_ID"));
    Work.FieldByName("RATE_FR")->SetAsFloat(CommissionLinkedFloat(Lines, "Rate_Fr"));
    Work.FieldByName("RATE_TO")->SetAsFloat(CommissionLinkedFloat(Lines, "Rate_To"));
    Work.Post();
  }
}

}  // namespace norvik
