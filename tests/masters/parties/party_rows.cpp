/*
 * Writes single rows straight into the company tables and reads some of them back, each call with
 * a table object of its own. The Add functions go through AppendRow, which opens the table, lets a
 * callback fill the new row, posts it and closes again. AddDoc and AddPay hold the columns that
 * the customer and vendor tables share and take the differing names as arguments. New keys come
 * from one counter shared by the whole test program, while SetMoney, MasterText and ShipToCount
 * work on rows already there.
 */
#include "party_rows.h"

#include <functional>

#include "engine/query/dataset/program_table.h"
#include "platform/core/variant.h"
#include "platform/data/field.h"

namespace norvik::test {

namespace {

// Is not reset between tests, so the key a row gets depends on what ran before. Tests must not
// expect a fixed key.
int gPartyRowKey = 0;

// Counts up before use, so the first key is T1 and the next T2.
std::string NextRowKey() { return "T" + std::to_string(++gPartyRowKey); }

// Appends one row of a company table, filled by Fill.
void AppendRow(const char* TableName, const std::function<void(TCTable&)>& Fill) {
  TCTable table(nullptr);
  table.SetDatabaseName("Norvikdbase");
  table.SetTableName(TableName);
  table.Open();
  table.Append();
  // Runs between Append and Post, while the new row is still open for writing; whatever Fill
  // leaves alone stays unset.
  Fill(table);
  table.Post();
  table.Close();
}

void Text(TCTable& Row, const char* Field, const std::string& Value) { Row.FieldByName(Field)->SetAsString(Value); }

void AddDoc(const char* Table, const char* KeyField, const char* IdField, const char* NoField,
            const char* DateField, const std::string& PartyId, const TDocRow& Doc) {
  AppendRow(Table, [&](TCTable& Row) {
    Text(Row, KeyField, NextRowKey());
    Text(Row, IdField, PartyId);
    Text(Row, NoField, Doc.No);
    Text(Row, "TRAN_TYPE", Doc.Type);
    Text(Row, "POST_FLAG", Doc.PostFlag);
    Row.FieldByName(DateField)->SetAsDateTime(Doc.Date);
    // Zero means no due date, so the field stays unset instead of holding date zero.
    if (Doc.Due != 0) Row.FieldByName("DUE_DATE")->SetAsDateTime(Doc.Due);
    Row.FieldByName("TOTAL")->SetAsCurrency(Doc.Total);
    // Takes the total as well: a document of 100 has a subtotal of 100, with nothing added between
    // the two.
    Row.FieldByName("SUBTOTAL")->SetAsCurrency(Doc.Total);
    Row.FieldByName("BALANCE")->SetAsCurrency(Doc.Balance);
  });
}

void AddPay(const char* Table, const char* KeyField, const char* IdField, const std::string& PartyId,
            const TPaymentRow& Payment) {
  AppendRow(Table, [&](TCTable& Row) {
    Text(Row, KeyField, NextRowKey());
    Text(Row, IdField, PartyId);
    Text(Row, "REF_NO", Payment.RefNo);
    Text(Row, "POST_FLAG", Payment.PostFlag);
    Row.FieldByName("PAID_DATE")->SetAsDateTime(Payment.Date);
    // Paid and applied are stored apart because the aging page shows their difference: 100 paid
    // and 30 applied leaves 70.
    Row.FieldByName("PAID_AMT")->SetAsCurrency(Payment.Paid);
    Row.FieldByName("APPLIED")->SetAsCurrency(Payment.Applied);
  });
}

}  // namespace

void AddCustomerDoc(const std::string& CustId, const TDocRow& Doc) {
  AddDoc("INVOHD.DB", "INVOHD_ID", "CUST_ID", "INVO_NO", "INVO_DATE", CustId, Doc);
}

void AddVendorDoc(const std::string& VendId, const TDocRow& Doc) {
  AddDoc("RECEHD.DB", "RECEHD_ID", "VEND_ID", "RECE_NO", "RECE_DATE", VendId, Doc);
}

void AddReceipt(const std::string& CustId, const TPaymentRow& Payment) {
  AddPay("ARPHD.DB", "ARPHD_ID", "CUST_ID", CustId, Payment);
}

void AddPayment(const std::string& VendId, const TPaymentRow& Payment) {
  AddPay("APPHD.DB", "APPHD_ID", "VEND_ID", VendId, Payment);
}

// Fills only the key, the party and the flag, which is what the delete tests need. The caller
// names the table, as both batch tables use BAT_ID.
void AddBatch(const char* Table, const char* IdField, const std::string& Id, const std::string& PostFlag) {
  AppendRow(Table, [&](TCTable& Row) {
    Text(Row, "BAT_ID", NextRowKey());
    Text(Row, IdField, Id);
    Text(Row, "POST_FLAG", PostFlag);
  });
}

void AddOrderLine(bool Sales, const std::string& PartyId, const std::string& Type, double Qty, double Done,
                  double Cancelled, double UnitPrice) {
  AppendRow(Sales ? "SODT.DB" : "PODT.DB", [&](TCTable& Row) {
    Text(Row, Sales ? "SODT_ID" : "PODT_ID", NextRowKey());
    // A fresh header key that matches no header written by AddOrder, so lines and headers are
    // independent test data.
    Text(Row, Sales ? "SOHD_ID" : "POHD_ID", NextRowKey());
    Text(Row, Sales ? "CUST_ID" : "VEND_ID", PartyId);
    Text(Row, "TRAN_TYPE", Type);
    Row.FieldByName("QTY")->SetAsFloat(Qty);
    Row.FieldByName(Sales ? "QTY_SHIP" : "QTY_RECE")->SetAsFloat(Done);
    Row.FieldByName("QTY_CANCEL")->SetAsFloat(Cancelled);
    Row.FieldByName("UNIT_PRICE")->SetAsFloat(UnitPrice);
  });
}

void AddOrder(bool Sales, const std::string& PartyId, const std::string& Type, TDateTime Date, Currency Subtotal) {
  AppendRow(Sales ? "SOHD.DB" : "POHD.DB", [&](TCTable& Row) {
    Text(Row, Sales ? "SOHD_ID" : "POHD_ID", NextRowKey());
    Text(Row, Sales ? "CUST_ID" : "VEND_ID", PartyId);
    Text(Row, "TRAN_TYPE", Type);
    Row.FieldByName(Sales ? "SO_DATE" : "PO_DATE")->SetAsDateTime(Date);
    Row.FieldByName("SUBTOTAL")->SetAsCurrency(Subtotal);
  });
}

std::string AddShipTo(const std::string& CustId, const std::string& No, const std::string& Desc) {
  // Drawn before the append, since the same key is written to the row and returned.
  const std::string key = NextRowKey();
  AppendRow("SHIPTO.DB", [&](TCTable& Row) {
    Text(Row, "SHIPTO_ID", key);
    Text(Row, "CUST_ID", CustId);
    Text(Row, "SHIPTO_NO", No);
    Text(Row, "SHIPTO_DESC", Desc);
  });
  return key;
}

int ShipToCount(const std::string& CustId) {
  TCTable table(nullptr);
  table.SetDatabaseName("Norvikdbase");
  table.SetTableName("SHIPTO.DB");
  table.Open();
  int count = 0;
  // Walks the whole table; each match adds 1, and the comparison is exact, including case.
  for (table.First(); !table.Eof(); table.Next()) count += table.FieldByName("CUST_ID")->AsString() == CustId;
  table.Close();
  return count;
}

void SetMoney(const char* Table, const char* IdField, const std::string& Id, const char* Field, Currency Value) {
  TCTable table(nullptr);
  table.SetDatabaseName("Norvikdbase");
  table.SetTableName(Table);
  table.Open();
  // An Id without a row leaves the table untouched and reports nothing, so callers must pass a key
  // that exists.
  if (table.Locate(IdField, Variant(Id), {})) {
    table.Edit();
    table.FieldByName(Field)->SetAsCurrency(Value);
    table.Post();
  }
  table.Close();
}

std::string MasterText(const char* Table, const char* IdField, const std::string& Id, const char* Field) {
  TCTable table(nullptr);
  table.SetDatabaseName("Norvikdbase");
  table.SetTableName(Table);
  table.Open();
  std::string text;
  // An empty result can also mean that the row exists and its field is empty.
  if (table.Locate(IdField, Variant(Id), {})) text = table.FieldByName(Field)->AsString();
  table.Close();
  return text;
}

}  // namespace norvik::test
