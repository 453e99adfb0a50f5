#pragma once

// The books of the customer statement tests, period 1 to 31 March 2026, on
// top of the base books (customers numbered "T..." of their own).
//
// Customer T1 ("Statement One"), the open-item statement:
//   RC-1  receipt  5 Mar, 40.00 fully applied            no line
//   RC-2  receipt 10 Mar, 50.00 with 20.00 applied       credit 30.00
//   CM-1  credit memo  8 Mar, balance -25.00             credit 25.00
//   CM-2  credit memo  9 Mar, balance 0                  no line
//   IN-1  invoice 10 Feb, 100.00 paid 20 Feb             not listed
//   IN-2  invoice 25 Feb, 200.00 paid 20 Mar             Amt Due 0.00, then the application
//   IN-3  invoice  2 Mar, 150.00, 50.00 applied 2 Apr    open 150.00, no application line
//   IN-4  invoice 15 Mar, 300.00; "Payment" 100.00 + adj 5.00 on 16 Mar, and
//         "Payment" 0 + adj 5.00 on 17 Mar              open 190.00; 100.00, Discount 5.00, Discount 5.00
//   IN-5  invoice 12 Mar, total -30.00 open              Credit 30.00, Amt Due -30.00
//   IN-6  invoice  1 Mar, 80.00 open                     Overdue
//   BB-1  beginning balance 1 Jan, 500.00 open           no line
// Current 255.00 (lines after 1 Mar), Overdue 80.00, Total 335.00.

#include <string>

#include "engine/query/dataset/program_table.h"
#include "platform/core/currency.h"
#include "platform/core/date_time.h"
#include "platform/core/variant.h"
#include "platform/data/field.h"
#include "reporting/criteria_store.h"
#include "support/books_builder.h"

namespace norvik::test {

inline TDateTime StatementDay(int Month, int Day) { return EncodeDate(2026, Month, Day); }
inline Currency StatementMoney(double Amount) { return Currency::FromDouble(Amount); }

// Sets one text field of the row whose KeyField is Key.
inline void upSetStatementRowText(const std::string& Table, const std::string& KeyField, const std::string& Key,
                                  const std::string& Field, const std::string& Value) {
  TCTable table(nullptr);
  table.SetDatabaseName(kCompanyDatabase);
  table.SetTableName(Table);
  table.Open();
  if (!table.Locate(KeyField, Variant(Key), {})) throw Exception("no row " + Key);
  table.Edit();
  table.FieldByName(Field)->SetAsString(Value);
  table.Post();
}

// The STAT_DATE of a customer; 0 when it is empty.
inline TDateTime StatementDateOf(const std::string& CustId) {
  TCTable table(nullptr);
  table.SetDatabaseName(kCompanyDatabase);
  table.SetTableName("CUSTOMER.DB");
  table.Open();
  if (!table.Locate("CUST_ID", Variant(CustId), {})) return -1;
  TField* field = table.FieldByName("STAT_DATE");
  return field->IsNull() ? 0 : field->AsDateTime();
}

inline void upAddStatementReceipt(const std::string& Id, const std::string& CustId, const std::string& RefNo,
                                  TDateTime Date, double Paid, double Applied) {
  upAddReportReceipt({Id, CustId, RefNo, Date, StatementMoney(Paid), StatementMoney(Applied)});
  upSetStatementRowText("ARPHD.DB", "ARPHD_ID", Id, "TRAN_TYPE", "Payment");
}

inline void upAddStatementDocument(const std::string& Id, const std::string& CustId, const std::string& No,
                                   const std::string& Type, TDateTime Date, double Total, double Balance) {
  TReportDocument document;
  document.Id = Id;
  document.PartyId = CustId;
  document.InvoNo = No;
  document.TranType = Type;
  document.Date = Date;
  document.Total = StatementMoney(Total);
  document.Balance = StatementMoney(Balance);
  upAddReportInvoice(document);
}

inline void upAddStatementApplication(const std::string& Id, const std::string& DocumentId, const std::string& CustId,
                                      const std::string& InvoNo, const std::string& RefNo, TDateTime Date,
                                      double Applied, double Adjusted = 0,
                                      const std::string& Type = "Payment") {
  TReportApplication line;
  line.Id = Id;
  line.PaymentId = "P" + Id.substr(1);
  line.DocumentId = DocumentId;
  line.PartyId = CustId;
  line.InvoNo = InvoNo;
  line.RefNo = RefNo;
  line.TranType = Type;
  line.TranDate = Date;
  line.Applied = StatementMoney(Applied);
  line.Adjusted = StatementMoney(Adjusted);
  upAddReportReceiptLine(line);
}

// Customer T1 of the comment above.
inline void upAddStatementCustomerOne() {
  const std::string c = "T00001";
  upAddReportCustomer(c, "T1", "Statement One");
  upAddStatementReceipt("R00001", c, "RC-1", StatementDay(3, 5), 40, 40);
  upAddStatementReceipt("R00002", c, "RC-2", StatementDay(3, 10), 50, 20);
  upAddStatementDocument("D00001", c, "CM-1", "CREDITMEMO", StatementDay(3, 8), -25, -25);
  upAddStatementDocument("D00002", c, "CM-2", "CREDITMEMO", StatementDay(3, 9), -10, 0);
  upAddStatementDocument("D00003", c, "IN-1", "INVOICE", StatementDay(2, 10), 100, 0);
  upAddStatementApplication("L00001", "D00003", c, "IN-1", "RC-0", StatementDay(2, 20), 100);
  upAddStatementDocument("D00004", c, "IN-2", "INVOICE", StatementDay(2, 25), 200, 0);
  upAddStatementApplication("L00002", "D00004", c, "IN-2", "RC-3", StatementDay(3, 20), 200);
  upAddStatementDocument("D00005", c, "IN-3", "INVOICE", StatementDay(3, 2), 150, 100);
  upAddStatementApplication("L00003", "D00005", c, "IN-3", "RC-4", StatementDay(4, 2), 50);
  upAddStatementDocument("D00006", c, "IN-4", "INVOICE", StatementDay(3, 15), 300, 190);
  upAddStatementApplication("L00004", "D00006", c, "IN-4", "RC-5", StatementDay(3, 16), 100, 5);
  upAddStatementApplication("L00005", "D00006", c, "IN-4", "RC-6", StatementDay(3, 17), 0, 5);
  upAddStatementDocument("D00007", c, "IN-5", "INVOICE", StatementDay(3, 12), -30, -30);
  upAddStatementDocument("D00008", c, "IN-6", "INVOICE", StatementDay(3, 1), 80, 80);
  upAddStatementDocument("D00009", c, "BB-1", "BEGBAL", StatementDay(1, 1), 500, 500);
}

// Customer T3 ("Summary Three") of the summary statement:
//   before March  document 33 of 100.00 less an application of 30.00   Previous Balance 70.00
//   RC-32         receipt of 50.00 with 20.00 applied                     Pre Payment 30.00
//   3 Mar         application of 20.00 with an adjustment of 1.00         Applied 20.00, Payment Discount 1.00
//   33            invoice: subtotal 200.00, tax 10.00, discount 5.00, charges 2.00
//   34            credit memo: subtotal -50.00, tax -2.50
//   35            beginning balance of the period, all zero
// Sales 200.00, Return -50.00, Tax 7.50, Discount 3.00, Total 173.50.
inline void upAddSummaryCustomerThree() {
  const std::string c = "T00003";
  upAddReportCustomer(c, "T3", "Summary Three");
  upAddStatementDocument("D00031", c, "IN-31", "INVOICE", StatementDay(2, 1), 100, 70);
  upAddStatementApplication("L00031", "D00031", c, "IN-31", "RC-31", StatementDay(2, 15), 30);
  upAddStatementReceipt("R00032", c, "RC-32", StatementDay(3, 3), 50, 20);
  upAddStatementApplication("L00032", "D00031", c, "IN-31", "RC-32", StatementDay(3, 3), 20, 1);
  TReportDocument invoice;
  invoice.Id = "D00033";
  invoice.PartyId = c;
  invoice.PartyName = "Summary Three";
  invoice.InvoNo = "33";
  invoice.Date = StatementDay(3, 10);
  invoice.Subtotal = StatementMoney(200);
  invoice.Tax = StatementMoney(10);
  invoice.Discount = StatementMoney(5);
  invoice.Charges = StatementMoney(2);
  invoice.Total = StatementMoney(207);
  upAddReportInvoice(invoice);
  TReportDocument memo = invoice;
  memo.Id = "D00034";
  memo.InvoNo = "34";
  memo.TranType = "CREDITMEMO";
  memo.Date = StatementDay(3, 12);
  memo.Subtotal = StatementMoney(-50);
  memo.Tax = StatementMoney(-2.5);
  memo.Discount = Currency();
  memo.Charges = Currency();
  memo.Total = StatementMoney(-52.5);
  upAddReportInvoice(memo);
  TReportDocument opening = memo;
  opening.Id = "D00035";
  opening.InvoNo = "35";
  opening.TranType = "BEGBAL";
  opening.Date = StatementDay(3, 14);
  opening.Subtotal = Currency();
  opening.Tax = Currency();
  opening.Total = Currency();
  upAddReportInvoice(opening);
}

}  // namespace norvik::test
