#pragma once

// Where the customer and vendor figures come from: the same rules read the
// sales side for customers and the purchase side for vendors, so each side is
// described once by its tables and field names.

#include <functional>
#include <string>
#include <string_view>

#include "engine/query/dataset/program_table.h"

namespace norvik {

struct TPartyTables {
  const char* Master;          // "CUSTOMER.DB"
  const char* IdField;         // "CUST_ID", also the link field of every table below
  const char* Documents;       // "INVOHD.DB"
  const char* DocIdField;      // "INVOHD_ID"
  const char* DocNoField;      // "INVO_NO"
  const char* DocDateField;    // "INVO_DATE"
  const char* Payments;        // "ARPHD.DB"
  const char* PaymentIdField;  // "ARPHD_ID"
  const char* Batches;         // "ARBATCH.DB"
  const char* OrderLines;      // "SODT.DB"
  const char* DoneQtyField;    // "QTY_SHIP": what left an order line
  const char* OrderHeaders;    // "SOHD.DB"
  const char* OrderDateField;  // "SO_DATE"
  const char* OrderType;       // "SO": the TRAN_TYPE counted as an open order
  const char* DateIndex;       // "cpCustDate": party, then date, newest first
};

inline constexpr TPartyTables kCustomerTables = {
    "CUSTOMER.DB", "CUST_ID", "INVOHD.DB", "INVOHD_ID", "INVO_NO", "INVO_DATE", "ARPHD.DB", "ARPHD_ID",
    "ARBATCH.DB",  "SODT.DB", "QTY_SHIP",  "SOHD.DB",   "SO_DATE", "SO",        "cpCustDate"};

inline constexpr TPartyTables kVendorTables = {
    "VENDOR.DB", "VEND_ID", "RECEHD.DB", "RECEHD_ID", "RECE_NO", "RECE_DATE", "APPHD.DB", "APPHD_ID",
    "APBATCH.DB", "PODT.DB", "QTY_RECE", "POHD.DB",   "PO_DATE", "PO",        "cpVendDate"};

// Walks the rows of the company table TableName that belong to the party Id,
// in the order of Index (whose first field is the party's id): a range, so
// only its rows are read. Body returns false to stop. A missing table has
// no rows.
void upForPartyRows(std::string_view TableName, std::string_view Index, const std::string& Id,
                    const std::function<bool(TCTable& Row)>& Body);

}  // namespace norvik
