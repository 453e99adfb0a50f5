/*
 * Writes and reads fixture rows in the company tables, so a test can put documents, money and
 * stock in place and then check what a recalculation made of them. Each helper opens the table it
 * needs, finds or appends a row, posts it and closes the table again, so no cursor is kept between
 * calls. Sales and purchase documents are stored as a header followed by detail rows that carry
 * the header's key, and each detail also moves the on-hand quantity. Receipts and payments take
 * the key returned by those document helpers, so the document has to be written first.
 */
#include "recalc_rows.h"

#include <functional>

#include "engine/query/dataset/program_table.h"
#include "platform/core/variant.h"
#include "platform/data/field.h"

namespace norvik::test {

namespace {

// A company table, open for one helper call.
struct TRowsTable {
  TCTable Table{nullptr};
  // The database and table names must be set before Open, which uses them to locate the table.
  explicit TRowsTable(const char* Name) {
    Table.SetDatabaseName("Norvikdbase");
    Table.SetTableName(Name);
    Table.Open();
  }
  // Closing here covers the early returns inside the search loops as well as the normal end of a
  // helper.
  ~TRowsTable() { Table.Close(); }
  // Scans from the first row and compares the key as text. On true the cursor stays on the first
  // matching row, and callers read or edit that row directly; on false it is at the end and there
  // is no row to use.
  bool Find(const char* KeyField, const std::string& Key) {
    for (Table.First(); !Table.Eof(); Table.Next()) {
      if (Table.FieldByName(KeyField)->AsString() == Key) return true;
    }
    return false;
  }
};

// Fill runs between Append and Post, so the fields it sets are stored together as one new row.
void Append(const char* Name, const std::function<void(TCTable&)>& Fill) {
  TRowsTable t(Name);
  t.Table.Append();
  Fill(t.Table);
  t.Table.Post();
}

void Set(TCTable& Row, const char* Field, const std::string& Value) { Row.FieldByName(Field)->SetAsString(Value); }

}  // namespace

// Keeps the warehouse rows and clears only their quantity; the documents that moved the stock stay
// on record.
void TRecalcRows::ZeroStock() {
  TRowsTable stock("WHDT.DB");
  for (stock.Table.First(); !stock.Table.Eof(); stock.Table.Next()) {
    stock.Table.Edit();
    stock.Table.FieldByName("QTY_ONHAND")->SetAsFloat(0);
    stock.Table.Post();
  }
}

// Delta is signed: with 10 on hand, -3 stores 7. The read finishes and closes the table before
// SetOnHand opens it again.
void TRecalcRows::MoveStock(const char* PartNo, const char* WhNo, double Delta) {
  SetOnHand(PartNo, WhNo, OnHand(PartNo, WhNo) + Delta);
}

double TRecalcRows::OnHand(const char* PartNo, const char* WhNo) {
  TRowsTable stock("WHDT.DB");
  for (stock.Table.First(); !stock.Table.Eof(); stock.Table.Next()) {
    if (stock.Table.FieldByName("PART_NO")->AsString() == PartNo && stock.Table.FieldByName("WH_NO")->AsString() == WhNo) {
      return stock.Table.FieldByName("QTY_ONHAND")->AsFloat();
    }
  }
  // Marks a missing row, since both 0 and a negative quantity such as -3 are valid stock levels.
  return -999999;
}

// Updates the first row matching both part and warehouse, or appends one, so Qty is the resulting
// level and not a change to it.
void TRecalcRows::SetOnHand(const char* PartNo, const char* WhNo, double Qty) {
  TRowsTable stock("WHDT.DB");
  for (stock.Table.First(); !stock.Table.Eof(); stock.Table.Next()) {
    if (stock.Table.FieldByName("PART_NO")->AsString() == PartNo && stock.Table.FieldByName("WH_NO")->AsString() == WhNo) {
      stock.Table.Edit();
      stock.Table.FieldByName("QTY_ONHAND")->SetAsFloat(Qty);
      stock.Table.Post();
      return;
    }
  }
  // The warehouse row a movement creates when it is missing.
  stock.Table.Append();
  // WH_NO and PART_NO are filled beside the ids because the lookups here match on those two texts;
  // without them the next call would append a second row.
  Set(stock.Table, "WHDT_ID", NextKey());
  Set(stock.Table, "INVENT_ID", company_.ItemId(PartNo));
  Set(stock.Table, "WHHD_ID", company_.WarehouseId(WhNo));
  Set(stock.Table, "WH_NO", WhNo);
  Set(stock.Table, "PART_NO", PartNo);
  Set(stock.Table, "PART_TYPE", "I");
  stock.Table.FieldByName("QTY_ONHAND")->SetAsFloat(Qty);
  stock.Table.Post();
}

// The document starts fully open: TOTAL, BALANCE and OLD_BAL all get Total, which is not checked
// against the lines. The customer's own balance is left alone, so a test sees it change only
// through a recalculation. Returns the header key for use in Receipt.
std::string TRecalcRows::SalesDoc(const std::string& No, const std::string& Type, Currency Total,
                                  const std::vector<TRecalcLine>& Lines) {
  const std::string key = NextKey();
  Append("INVOHD.DB", [&](TCTable& h) {
    Set(h, "INVOHD_ID", key);
    Set(h, "INVO_NO", No);
    Set(h, "TRAN_TYPE", Type);
    Set(h, "CUST_ID", company_.CustomerId());
    h.FieldByName("INVO_DATE")->SetAsDateTime(EncodeDate(2026, 3, 1));
    h.FieldByName("TOTAL")->SetAsCurrency(Total);
    h.FieldByName("BALANCE")->SetAsCurrency(Total);
    h.FieldByName("OLD_BAL")->SetAsCurrency(Total);
  });
  for (const TRecalcLine& line : Lines) {
    Append("INVODT.DB", [&](TCTable& l) {
      Set(l, "INVODT_ID", NextKey());
      Set(l, "INVOHD_ID", key);
      Set(l, "INVO_NO", No);
      Set(l, "TRAN_TYPE", Type);
      Set(l, "CUST_ID", company_.CustomerId());
      Set(l, "INVENT_ID", company_.ItemId(line.PartNo));
      Set(l, "PART_NO", line.PartNo);
      Set(l, "WHHD_ID", company_.WarehouseId(line.WhNo));
      l.FieldByName("INVO_DATE")->SetAsDateTime(EncodeDate(2026, 3, 1));
      l.FieldByName("QTY")->SetAsFloat(line.Qty);
    });
    // Stock falls by the line quantity whatever Type says, so a line of 3 takes 3 off and a
    // negative quantity adds stock.
    MoveStock(line.PartNo, line.WhNo, -line.Qty);
  }
  return key;
}

// Mirrors SalesDoc for the vendor side, dated a month earlier, and returns the header key that
// Payment expects.
std::string TRecalcRows::PurchaseDoc(const std::string& No, const std::string& Type, Currency Total,
                                     const std::vector<TRecalcLine>& Lines) {
  const std::string key = NextKey();
  Append("RECEHD.DB", [&](TCTable& h) {
    Set(h, "RECEHD_ID", key);
    Set(h, "RECE_NO", No);
    Set(h, "TRAN_TYPE", Type);
    Set(h, "VEND_ID", company_.VendorId());
    h.FieldByName("RECE_DATE")->SetAsDateTime(EncodeDate(2026, 2, 1));
    h.FieldByName("TOTAL")->SetAsCurrency(Total);
    h.FieldByName("BALANCE")->SetAsCurrency(Total);
    h.FieldByName("OLD_BAL")->SetAsCurrency(Total);
  });
  for (const TRecalcLine& line : Lines) {
    Append("RECEDT.DB", [&](TCTable& l) {
      Set(l, "RECEDT_ID", NextKey());
      Set(l, "RECEHD_ID", key);
      Set(l, "RECE_NO", No);
      Set(l, "TRAN_TYPE", Type);
      Set(l, "VEND_ID", company_.VendorId());
      Set(l, "INVENT_ID", company_.ItemId(line.PartNo));
      Set(l, "PART_NO", line.PartNo);
      Set(l, "WHHD_ID", company_.WarehouseId(line.WhNo));
      l.FieldByName("RECE_DATE")->SetAsDateTime(EncodeDate(2026, 2, 1));
      l.FieldByName("QTY")->SetAsFloat(line.Qty);
    });
    // The sign is opposite to a sale: a line of 5 raises on-hand by 5.
    MoveStock(line.PartNo, line.WhNo, line.Qty);
  }
  return key;
}

// The header's APPLIED includes the adjustment while the detail keeps the parts separate: 90
// applied with 10 adjusted gives 100 on the header, 90 and 10 on the detail. The invoice's BALANCE
// is not reduced here.
void TRecalcRows::Receipt(Currency Paid, const std::string& InvoHdId, Currency Applied, Currency Adjusted) {
  const std::string key = NextKey();
  Append("ARPHD.DB", [&](TCTable& h) {
    Set(h, "ARPHD_ID", key);
    Set(h, "CUST_ID", company_.CustomerId());
    h.FieldByName("PAID_AMT")->SetAsCurrency(Paid);
    h.FieldByName("APPLIED")->SetAsCurrency(Applied + Adjusted);
  });
  Append("ARPDT.DB", [&](TCTable& d) {
    Set(d, "ARPDT_ID", NextKey());
    Set(d, "ARPHD_ID", key);
    Set(d, "INVOHD_ID", InvoHdId);
    Set(d, "CUST_ID", company_.CustomerId());
    d.FieldByName("APPL_AMT")->SetAsCurrency(Applied);
    d.FieldByName("ADJ_AMT")->SetAsCurrency(Adjusted);
  });
}

// Has no adjustment part, so header and detail carry the same applied amount. The purchase
// document's BALANCE is left as it was.
void TRecalcRows::Payment(Currency Paid, const std::string& ReceHdId, Currency Applied) {
  const std::string key = NextKey();
  Append("APPHD.DB", [&](TCTable& h) {
    Set(h, "APPHD_ID", key);
    Set(h, "VEND_ID", company_.VendorId());
    h.FieldByName("PAID_AMT")->SetAsCurrency(Paid);
    h.FieldByName("APPLIED")->SetAsCurrency(Applied);
  });
  Append("APPDT.DB", [&](TCTable& d) {
    Set(d, "APPDT_ID", NextKey());
    Set(d, "APPHD_ID", key);
    Set(d, "RECEHD_ID", ReceHdId);
    Set(d, "VEND_ID", company_.VendorId());
    d.FieldByName("APPL_AMT")->SetAsCurrency(Applied);
  });
}

Currency TRecalcRows::Money(const char* Table, const char* KeyField, const std::string& Key, const char* Field) {
  TRowsTable t(Table);
  // A missing row gives -999999, which a test can tell from a real zero balance.
  if (!t.Find(KeyField, Key)) return Currency::FromDouble(-999999);
  return t.Table.FieldByName(Field)->AsCurrency();
}

void TRecalcRows::SetMoney(const char* Table, const char* KeyField, const std::string& Key, const char* Field,
                           Currency Value) {
  TRowsTable t(Table);
  // An unknown key leaves the table unchanged and reports nothing, so a mistyped key shows up only
  // in a later check.
  if (!t.Find(KeyField, Key)) return;
  t.Table.Edit();
  t.Table.FieldByName(Field)->SetAsCurrency(Value);
  t.Table.Post();
}

std::string TRecalcRows::Text(const char* Table, const char* KeyField, const std::string& Key, const char* Field) {
  TRowsTable t(Table);
  // A missing row reads as "(none)", distinct from a row whose field is empty.
  return t.Find(KeyField, Key) ? t.Table.FieldByName(Field)->AsString() : "(none)";
}

void TRecalcRows::SetText(const char* Table, const char* KeyField, const std::string& Key, const char* Field,
                          const std::string& Value) {
  TRowsTable t(Table);
  if (!t.Find(KeyField, Key)) return;
  t.Table.Edit();
  t.Table.FieldByName(Field)->SetAsString(Value);
  t.Table.Post();
}

}  // namespace norvik::test
