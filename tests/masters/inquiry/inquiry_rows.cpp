/*
 * Writes rows straight into the company tables, so that the inquiry lists have documents, orders
 * and payments to find. The Sales flag picks the customer or vendor side, which changes the table
 * and most key, number and date columns, while shared columns such as TRAN_TYPE keep one name. A
 * row goes through AppendInquiryRow, which opens the table, lets a lambda fill the new row, posts
 * it and closes again. Keys come from one counter shared by all tables. An order has to be added
 * before its lines, because a line takes the key that AddPartyOrder returned.
 */
#include "inquiry_rows.h"

#include <functional>

#include "engine/query/dataset/program_table.h"
#include "platform/data/field.h"

namespace norvik::test {

namespace {

// Never reset, so keys stay unique across all tables and all tests run in one process.
int gInquiryRowKey = 0;

std::string NextInquiryKey() { return "Q" + std::to_string(++gInquiryRowKey); }

// The row is posted and the table closed before this returns, so a list or form opened afterwards
// can read it. Fill runs between Append and Post and should only set fields.
void AppendInquiryRow(const char* TableName, const std::function<void(TCTable&)>& Fill) {
  TCTable table(nullptr);
  table.SetDatabaseName("Norvikdbase");
  table.SetTableName(TableName);
  table.Open();
  table.Append();
  Fill(table);
  table.Post();
  table.Close();
}

void SetText(TCTable& Row, const char* Field, const std::string& Value) { Row.FieldByName(Field)->SetAsString(Value); }

}  // namespace

std::string AddPartyDoc(bool Sales, const std::string& PartyId, const TInquiryDoc& Doc) {
  const std::string key = NextInquiryKey();
  AppendInquiryRow(Sales ? "INVOHD.DB" : "RECEHD.DB", [&](TCTable& Row) {
    SetText(Row, Sales ? "INVOHD_ID" : "RECEHD_ID", key);
    SetText(Row, Sales ? "CUST_ID" : "VEND_ID", PartyId);
    SetText(Row, Sales ? "INVO_NO" : "RECE_NO", Doc.No);
    SetText(Row, "TRAN_TYPE", Doc.Type);
    SetText(Row, "POST_FLAG", "1");
    Row.FieldByName(Sales ? "INVO_DATE" : "RECE_DATE")->SetAsDateTime(Doc.Date);
    // A Due of 0 leaves DUE_DATE unset instead of storing day zero as a date.
    if (Doc.Due != 0) Row.FieldByName("DUE_DATE")->SetAsDateTime(Doc.Due);
    Row.FieldByName("SUBTOTAL")->SetAsCurrency(Doc.Subtotal);
    // TOTAL repeats the subtotal, so a header never carries an amount on top of it.
    Row.FieldByName("TOTAL")->SetAsCurrency(Doc.Subtotal);
    Row.FieldByName("BALANCE")->SetAsCurrency(Doc.Balance);
  });
  return key;
}

void AddItemLine(bool Sales, const std::string& InventId, const TInquiryLine& Line) {
  AppendInquiryRow(Sales ? "INVODT.DB" : "RECEDT.DB", [&](TCTable& Row) {
    // The header key is a fresh one that matches no header row: with the counter at 4, the line
    // gets header key Q5 and its own key Q6.
    SetText(Row, Sales ? "INVOHD_ID" : "RECEHD_ID", NextInquiryKey());
    SetText(Row, Sales ? "INVODT_ID" : "RECEDT_ID", NextInquiryKey());
    SetText(Row, Sales ? "INVO_NO" : "RECE_NO", Line.No);
    SetText(Row, "TRAN_TYPE", Line.Type);
    SetText(Row, "INVENT_ID", InventId);
    SetText(Row, "CUR_ID", Line.CurId);
    Row.FieldByName(Sales ? "INVO_DATE" : "RECE_DATE")->SetAsDateTime(Line.Date);
    Row.FieldByName("QTY")->SetAsFloat(Line.Qty);
    Row.FieldByName("EXT_PRICE")->SetAsFloat(Line.ExtPrice);
    Row.FieldByName("RATE_FR")->SetAsFloat(Line.RateFr);
    Row.FieldByName("RATE_TO")->SetAsFloat(Line.RateTo);
  });
}

std::string AddPartyOrder(bool Sales, const std::string& PartyId, const std::string& No, const std::string& Type,
                          TDateTime Date, Currency Subtotal) {
  const std::string key = NextInquiryKey();
  AppendInquiryRow(Sales ? "SOHD.DB" : "POHD.DB", [&](TCTable& Row) {
    SetText(Row, Sales ? "SOHD_ID" : "POHD_ID", key);
    SetText(Row, Sales ? "CUST_ID" : "VEND_ID", PartyId);
    SetText(Row, Sales ? "SO_NO" : "PO_NO", No);
    SetText(Row, "TRAN_TYPE", Type);
    Row.FieldByName(Sales ? "SO_DATE" : "PO_DATE")->SetAsDateTime(Date);
    Row.FieldByName("SUBTOTAL")->SetAsCurrency(Subtotal);
  });
  return key;
}

void AddOrderItemLine(bool Sales, const std::string& OrderKey, const std::string& PartyId, const std::string& No,
                      const std::string& Type, TDateTime Date, const std::string& InventId, const std::string& WhNo,
                      double Qty, double Done, double Cancelled) {
  AppendInquiryRow(Sales ? "SODT.DB" : "PODT.DB", [&](TCTable& Row) {
    // Only the key ties the line to its order. Number, type, date and party are stored again as
    // passed, so the caller must repeat the order's values.
    SetText(Row, Sales ? "SOHD_ID" : "POHD_ID", OrderKey);
    SetText(Row, Sales ? "SODT_ID" : "PODT_ID", NextInquiryKey());
    SetText(Row, Sales ? "CUST_ID" : "VEND_ID", PartyId);
    SetText(Row, Sales ? "SO_NO" : "PO_NO", No);
    SetText(Row, "TRAN_TYPE", Type);
    SetText(Row, "INVENT_ID", InventId);
    SetText(Row, "WH_NO", WhNo);
    Row.FieldByName(Sales ? "SO_DATE" : "PO_DATE")->SetAsDateTime(Date);
    Row.FieldByName("QTY")->SetAsFloat(Qty);
    // What stays open is Qty less Done less Cancelled: 10, 4 and 6 leave nothing.
    Row.FieldByName(Sales ? "QTY_SHIP" : "QTY_RECE")->SetAsFloat(Done);
    Row.FieldByName("QTY_CANCEL")->SetAsFloat(Cancelled);
    Row.FieldByName("UNIT_PRICE")->SetAsFloat(10);
  });
}

// Paid above Applied leaves an unapplied rest, so 50 paid and 20 applied leave 30. No document is
// linked to it.
void AddPartyPayment(bool Sales, const std::string& PartyId, const std::string& RefNo, TDateTime Date, Currency Paid,
                     Currency Applied) {
  AppendInquiryRow(Sales ? "ARPHD.DB" : "APPHD.DB", [&](TCTable& Row) {
    SetText(Row, Sales ? "ARPHD_ID" : "APPHD_ID", NextInquiryKey());
    SetText(Row, Sales ? "CUST_ID" : "VEND_ID", PartyId);
    SetText(Row, "REF_NO", RefNo);
    Row.FieldByName("PAID_DATE")->SetAsDateTime(Date);
    Row.FieldByName("PAID_AMT")->SetAsCurrency(Paid);
    Row.FieldByName("APPLIED")->SetAsCurrency(Applied);
  });
}

}  // namespace norvik::test
