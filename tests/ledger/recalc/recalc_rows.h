#pragma once

// Rows the recalculation tests write beyond the fixture company: sales and
// purchase documents with their lines, receipts and payments with their
// applications, written straight into the company tables (the purchase store
// is not there yet), each moving the warehouse quantity as its form would.

#include <string>
#include <vector>

#include "platform/core/currency.h"
#include "platform/core/date_time.h"
#include "support/fixture_company.h"

namespace norvik::test {

struct TRecalcLine {
  const char* PartNo;
  const char* WhNo;
  double Qty;
};

class TRecalcRows {
 public:
  explicit TRecalcRows(TFixtureCompany& Company) : company_(Company) {}

  // Every warehouse row at quantity 0: the company starts without stock.
  void ZeroStock();
  // A sales document (INVOHD/INVODT) of the fixture customer; its key.
  std::string SalesDoc(const std::string& No, const std::string& Type, Currency Total,
                       const std::vector<TRecalcLine>& Lines);
  // A purchase document (RECEHD/RECEDT) of the fixture vendor; its key.
  std::string PurchaseDoc(const std::string& No, const std::string& Type, Currency Total,
                          const std::vector<TRecalcLine>& Lines);
  // A receipt (ARPHD) of Paid with one application (ARPDT) to the document.
  void Receipt(Currency Paid, const std::string& InvoHdId, Currency Applied, Currency Adjusted);
  // A payment (APPHD) of Paid with one application (APPDT) to the document.
  void Payment(Currency Paid, const std::string& ReceHdId, Currency Applied);

  // A field of a row found by its key field.
  Currency Money(const char* Table, const char* KeyField, const std::string& Key, const char* Field);
  void SetMoney(const char* Table, const char* KeyField, const std::string& Key, const char* Field, Currency Value);
  std::string Text(const char* Table, const char* KeyField, const std::string& Key, const char* Field);
  void SetText(const char* Table, const char* KeyField, const std::string& Key, const char* Field,
               const std::string& Value);
  // QTY_ONHAND of the item in the warehouse.
  double OnHand(const char* PartNo, const char* WhNo);
  void SetOnHand(const char* PartNo, const char* WhNo, double Qty);

 private:
  std::string NextKey() { return "R" + std::to_string(++key_); }
  void MoveStock(const char* PartNo, const char* WhNo, double Delta);
  TFixtureCompany& company_;
  int key_ = 0;
};

}  // namespace norvik::test
