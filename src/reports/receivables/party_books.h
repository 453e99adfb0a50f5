#pragma once

// What the receivable and payable reports read of one customer or vendor:
// its documents (invoices, credit memos and beginning balances; receivings,
// debit memos, bills and beginning balances), its receipts or payments, and
// the application lines that settle documents with them. The two sides keep
// the same shape in different tables, so every report of both sides reads
// them through one reader.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/currency.h"
#include "platform/core/date_time.h"

namespace norvik {

class TCTable;

enum class TPartyKind : std::uint8_t { Customer, Vendor };

// The tables and fields of one side.
struct TPartyTables {
  const char* Master;        // CUSTOMER.DB
  const char* IdField;       // CUST_ID
  const char* NoField;       // CUST_NO
  const char* NameField;     // CUST_NAME
  const char* PhoneField;    // CUST_PHON1
  const char* ContactField;  // CUST_CONT1
  const char* NameIndex;     // byCust_Name
  const char* Documents;     // INVOHD.DB
  const char* DocIdField;    // INVOHD_ID
  const char* DocDateField;  // INVO_DATE
  const char* Payments;      // ARPHD.DB
  const char* PayIdField;    // ARPHD_ID
  const char* Applications;  // ARPDT.DB
};
const TPartyTables& ufPartyTables(TPartyKind Kind);

struct TPartyDocument {
  std::string Id;
  // The document's INVO_NO: the invoice number, or on the vendor side the
  // vendor's own invoice number.
  std::string InvoNo;
  std::string TranType;
  // The name the document was written for (CUST_NAME, VEND_NAME).
  std::string PartyName;
  TDateTime Date = 0;
  Currency Total;
  Currency Subtotal;
  Currency Discount;
  Currency Charges;  // customer side only
  Currency Tax;
  Currency Balance;  // the open amount as stored
};

struct TPartyPayment {
  std::string Id;
  std::string RefNo;
  std::string TranType;
  TDateTime Date = 0;
  Currency Paid;
  Currency Applied;  // as stored now, whatever the dates of its applications
};

struct TPartyApplication {
  std::string DocumentId;
  std::string PaymentId;
  std::string InvoNo;
  std::string RefNo;
  std::string TranType;
  TDateTime TranDate = 0;
  TDateTime PaidDate = 0;
  Currency Applied;
  Currency Adjusted;
};

// Reads one side's tables; opens them once and serves every party of a run.
// Rows come in the order of the index that selects them. Engine errors pass on.
class TPartyBooks {
 public:
  explicit TPartyBooks(TPartyKind Kind);
  ~TPartyBooks();
  TPartyBooks(const TPartyBooks&) = delete;
  TPartyBooks& operator=(const TPartyBooks&) = delete;

  TPartyKind Kind() const { return kind_; }
  std::vector<TPartyDocument> Documents(std::string_view PartyId);
  std::vector<TPartyPayment> Payments(std::string_view PartyId);
  // The party's application lines.
  std::vector<TPartyApplication> Applications(std::string_view PartyId);
  // The lines that settle one document, or that one payment made.
  std::vector<TPartyApplication> ApplicationsOfDocument(std::string_view DocumentId);
  std::vector<TPartyApplication> ApplicationsOfPayment(std::string_view PaymentId);

 private:
  TPartyKind kind_;
  std::unique_ptr<TCTable> documents_;
  std::unique_ptr<TCTable> payments_;
  std::unique_ptr<TCTable> applications_;
};

// The whole day of a date that may carry a time.
TDateTime ufWholeDay(TDateTime Date);

}  // namespace norvik
