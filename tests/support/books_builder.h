#pragma once

// The books of the report tests, written into a TFixtureCompany through the
// engine: journals through the journal writer, other rows through table
// components, and the odd rows the writer refuses (a zero line) directly.
//
// Base ledger books, "today" 15 Apr 2026:
//   J1  1 Jan 2026 BEGBAL  Dr 1110 / Cr 3100   1,000.00
//   J2  1 Mar              Dr 1200 105.00 / Cr 4100 100.00, Cr 2200 5.00
//   J3  1 Mar              Dr 5100 / Cr 1300      60.00
//   J4 15 Mar              Dr 9100 / Cr 1110      10.00
//   J5 31 Mar              Dr 1110 / Cr 1200      60.00
//   J6  1 Apr              Dr 6200 / Cr 1110      40.00
//   a zero line on 6200 dated 10 Mar (in J4's journal)
// Beside them one row or more of every table the reports read: salesman,
// ship-to, job, budget, history lines of last year with
// "LastYearEndCloseDate", invoice (the document of J2) with its line, sales
// order, receiving, purchase order, the four lending pairs, an expense bill
// with its expense line, a receipt applying 60.00 to the invoice (J5), a
// vendor payment of the bill (J6), customer and vendor checks, a bank with
// its next check number, a deposit and a withdrawal, a reconciliation; the
// settings lists "AR_TRAN_TYPE" (four items) and "ReportCheckStatus" (eight).
// The locale is pinned: 2 currency decimals, "," thousands, "." decimals,
// no currency symbol.

#include <string>
#include <vector>

#include "platform/core/currency.h"
#include "platform/core/date_time.h"
#include "support/temp_dir.h"

namespace norvik::test {

class TFixtureCompany;

namespace books {
inline constexpr const char* kInvoiceNo = "INV-1";
// Codes 6 to 9 as the reports read them: a payment (which may carry a
// discount), a receivable adjustment, a payable adjustment, a discount.
inline constexpr const char* kArTranTypes = "Payment,AR Adjustment,AP Adjustment,Discount";
// Codes 0 to 7: 2 cashed, 3 and 5 customer checks outstanding, 7 vendor
// checks outstanding.
inline constexpr const char* kCheckStatuses =
    "Received,Deposited,Cashed,Outstanding,Returned,Redeposited,Voided,Issued";
inline constexpr const char* kNextCheckNo = "1001";
// Day number of the last year-end close: 31 Dec 2025.
TDateTime LastYearEndCloseDate();
}  // namespace books

class TBooksBuilder {
 public:
  // Writes the base books into Company and fixes "today" at 15 Apr 2026
  // for the builder's lifetime.
  explicit TBooksBuilder(TFixtureCompany& Company);

  // The journal keys of J1..J6, in order.
  const std::vector<std::string>& JournalIds() const { return journalIds_; }

 private:
  FixedClock clock_;
  std::vector<std::string> journalIds_;
};

// Every table the books fill, by file name (for a check that each holds rows).
const std::vector<std::string>& BooksTables();

// The number of rows of a company table (or of an id-database table).
int ufRowCount(const std::string& Table);

}  // namespace norvik::test

// ---- Receivable and payable documents of the report tests -------------------------------
// Rows written as the document and payment forms leave them, for the aging,
// open-item, detail and summary reports. Ids are the caller's (6 characters).

namespace norvik::test {

// A customer or vendor of its own; the sales rep is optional.
void upAddReportCustomer(const std::string& Id, const std::string& No, const std::string& Name,
                         const std::string& SaleId = "");
void upAddReportVendor(const std::string& Id, const std::string& No, const std::string& Name);

// An invoice-table row (INVOHD.DB) or a receiving-table row (RECEHD.DB). On
// the vendor side InvoNo is the vendor's invoice number and ReceNo the
// receiving number.
struct TReportDocument {
  std::string Id;
  std::string PartyId;
  std::string InvoNo;
  std::string ReceNo;
  std::string TranType = "INVOICE";
  std::string PartyName;
  TDateTime Date = 0;
  TDateTime DueDate = 0;
  Currency Total;
  Currency Balance;
  Currency Subtotal;
  Currency Discount;
  Currency Charges;
  Currency Tax;
};
void upAddReportInvoice(const TReportDocument& Document);
void upAddReportReceiving(const TReportDocument& Document);

// A receipt (ARPHD.DB) or a vendor payment (APPHD.DB).
struct TReportPayment {
  std::string Id;
  std::string PartyId;
  std::string RefNo;
  TDateTime Date = 0;
  Currency Paid;
  Currency Applied;
};
void upAddReportReceipt(const TReportPayment& Payment);
void upAddReportPayment(const TReportPayment& Payment);

// An application line (ARPDT.DB or APPDT.DB) of a payment against a document.
struct TReportApplication {
  std::string Id;
  std::string PaymentId;
  std::string DocumentId;
  std::string PartyId;
  std::string InvoNo;
  std::string RefNo;
  std::string TranType = "Payment";
  TDateTime TranDate = 0;
  TDateTime PaidDate = 0;
  Currency Applied;
  Currency Adjusted;
};
void upAddReportReceiptLine(const TReportApplication& Line);
void upAddReportPaymentLine(const TReportApplication& Line);

}  // namespace norvik::test

// ---- Any row of a company table ----------------------------------------------------------

#include <utility>

#include "platform/core/variant.h"

namespace norvik::test {

// Appends one row of field values to a company table (payments and checks
// with the fields the payment reports read).
void upAddReportRow(const std::string& Table, const std::vector<std::pair<std::string, Variant>>& Values);

}  // namespace norvik::test
