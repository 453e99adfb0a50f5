#pragma once

// The fixture of the posting tests: the fixture company with rows of every
// kind the posting reads written straight into their tables (documents and
// their lines, stock movements, builds, receipts and payments with their
// application lines, deposits, deletion history), the run, and what it wrote
// read back journal by journal.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/counters.h"
#include "common/table_utils.h"
#include "ledger/account_verifier.h"
#include "ledger/posting.h"
#include "ledger/rules/ledger_company.h"
#include "shell/data_module.h"

namespace norvik::test {

// One field of a fixture row.
struct TCell {
  const char* Field;
  enum { Text, Money, Float, Date } Kind;
  std::string Value;
  double Number = 0;
};
inline TCell S(const char* Field, std::string Value) { return {Field, TCell::Text, std::move(Value)}; }
inline TCell M(const char* Field, const char* Value) { return {Field, TCell::Money, Value}; }
inline TCell F(const char* Field, double Value) { return {Field, TCell::Float, "", Value}; }
inline TCell D(const char* Field, TDateTime Value) { return {Field, TCell::Date, "", Value}; }

// A sales or purchase document as the posting reads it.
struct TDocSpec {
  const char* TranType;
  const char* No;
  const char* Subtotal;
  const char* Tax;
  const char* Total;
  const char* LineTax = "0";
  const char* Retention = "0";
  const char* CurId = fixture::kHomeCurrency;
  double RateFr = 1;
  double RateTo = 1;
};

struct TLineSpec {
  const char* PartNo;
  double Qty;
  const char* ExtPrice;
  const char* UnitCost = "0";
};

// A customer receipt (ARPHD.DB) or vendor payment (APPHD.DB).
struct TPaymentSpec {
  const char* RefNo;
  const char* Paid;
  const char* Applied;
  const char* Adjusted = "0";
  const char* Cash = "0";
  const char* Check = "0";
  const char* AcctNo = "";
  const char* CurId = fixture::kHomeCurrency;
  double RateFr = 1;
  double RateTo = 1;
};

// One application line of a receipt or payment: the document's key, the
// amount applied and the line's kind.
struct TApplicationSpec {
  std::string DocumentKey;
  const char* Applied;
  const char* Kind = "Payment";
};

// "Dr 1200 105" or "Cr 4100 100": one journal line as the tables compare it.
inline std::string Shown(const TLineSeen& l) {
  return l.Debit.empty() ? "Cr " + l.AcctNo + " " + l.Credit : "Dr " + l.AcctNo + " " + l.Debit;
}

using Journal = std::vector<std::string>;

class PostingTest : public LedgerCompanyTest {
 protected:
  static TDateTime Day() { return EncodeDate(2026, 3, 10); }

  void Write(const char* Table, const std::vector<TCell>& Cells) {
    TCTable& t = NewTable(Table);
    t.Open();
    t.Append();
    for (const TCell& c : Cells) Set(*t.FieldByName(c.Field), c);
    t.Post();
    t.Close();
  }

  // Sets Field of the rows of Table whose KeyField is Key.
  void Change(const char* Table, const char* KeyField, const std::string& Key, const TCell& Cell) {
    TCTable& t = NewTable(Table);
    t.Open();
    for (t.First(); !t.Eof(); t.Next()) {
      if (t.FieldByName(KeyField)->AsString() != Key) continue;
      t.Edit();
      Set(*t.FieldByName(Cell.Field), Cell);
      t.Post();
    }
    t.Close();
  }

  // Deletes the rows of Table whose KeyField is Key.
  void Remove(const char* Table, const char* KeyField, const std::string& Key) {
    TCTable& t = NewTable(Table);
    t.Open();
    t.First();
    while (!t.Eof()) {
      if (t.FieldByName(KeyField)->AsString() == Key) {
        t.Delete();
      } else {
        t.Next();
      }
    }
    t.Close();
  }

  std::string Field(const char* Table, const char* KeyField, const std::string& Key, const char* Name) {
    TCTable& t = NewTable(Table);
    t.Open();
    std::string value = "(none)";
    for (t.First(); !t.Eof(); t.Next()) {
      if (t.FieldByName(KeyField)->AsString() == Key) value = t.FieldByName(Name)->AsString();
    }
    t.Close();
    return value;
  }

  std::string NextKey() { return std::to_string(++lastKey_); }

  // Writes a document and its lines; returns its key.
  std::string AddDocument(const TDocSpec& Doc, const std::vector<TLineSpec>& Lines) {
    const bool purchase = std::string(Doc.TranType) == "RECEIVE" || std::string(Doc.TranType) == "DEBITMEMO" ||
                          std::string(Doc.TranType) == "AP EXPENSE";
    const std::string key = NextKey();
    const char* hd = purchase ? "RECEHD.DB" : "INVOHD.DB";
    Write(hd, {S(purchase ? "RECEHD_ID" : "INVOHD_ID", key), S(purchase ? "RECE_NO" : "INVO_NO", Doc.No),
               S("TRAN_TYPE", Doc.TranType),
               S(purchase ? "VEND_ID" : "CUST_ID", purchase ? company.VendorId() : company.CustomerId()),
               S(purchase ? "VEND_NAME" : "CUST_NAME", purchase ? "Vendor One" : "Customer One"),
               S("CUR_ID", Doc.CurId), F("RATE_FR", Doc.RateFr), F("RATE_TO", Doc.RateTo), M("SUBTOTAL", Doc.Subtotal),
               M("TAX_TOTAL", Doc.Tax), M("Li_Tax_Total", Doc.LineTax), M("TAX_TOTAL_RET", Doc.Retention),
               M("CHAR_AMT", "0"), M("DISC_AMT", "0"), M("TOTAL", Doc.Total), S("POST_FLAG", "0"),
               D(purchase ? "RECE_DATE" : "INVO_DATE", Day())});
    int n = 0;
    for (const TLineSpec& l : Lines) {
      if (std::string(Doc.TranType) == "AP EXPENSE") {
        Write("EXPEDT.DB", {S("EXPEDT_ID", key + std::to_string(++n)), S("RECEHD_ID", key), S("ACCT_NO", l.PartNo),
                            S("ACCT_DESC", std::string("Expense ") + l.PartNo), M("AMOUNT", l.ExtPrice)});
        continue;
      }
      std::vector<TCell> line = {S(purchase ? "RECEHD_ID" : "INVOHD_ID", key),
                                 S(purchase ? "RECEDT_ID" : "INVODT_ID", key + std::to_string(++n)),
                                 S("PART_NO", l.PartNo),
                                 S("INVENT_ID", company.ItemId(l.PartNo)),
                                 F("QTY", l.Qty),
                                 M("EXT_PRICE", l.ExtPrice)};
      if (!purchase) line.push_back(M("UNIT_COST", l.UnitCost));
      Write(purchase ? "RECEDT.DB" : "INVODT.DB", line);
    }
    return key;
  }

  // A stock movement of ADJUST.DB: TranType "ADJUST", "RECEIPT", "ISSUE" or
  // "TRANSFER"; a negative cost leaves PART_COST empty.
  std::string AddMovement(const char* TranType, const char* PartNo, double Qty, double PartCost,
                          double UnitPrice = 0) {
    const std::string key = NextKey();
    std::vector<TCell> row = {S("ADJ_ID", key),         D("ADJ_DATE", Day()),      S("TRAN_TYPE", TranType),
                              S("PART_NO", PartNo),     S("INVENT_ID", company.ItemId(PartNo)),
                              S("WH_NO", fixture::kMainWarehouse), F("QTY_ADJ", Qty),
                              F("UNIT_PRICE", UnitPrice), S("POST_FLAG", "0")};
    if (PartCost >= 0) row.push_back(F("PART_COST", PartCost));
    Write("ADJUST.DB", row);
    return key;
  }

  // A build ("BUILD") or unbuild of QtyBuild assemblies at PartCost, with its
  // components (part number, cost, quantity).
  struct TComponentSpec {
    const char* PartNo;
    double PartCost;
    double QtyReq;
  };
  std::string AddBuild(const char* TranType, const char* RefNo, const char* PartNo, double QtyBuild, double PartCost,
                       const std::vector<TComponentSpec>& Components) {
    const std::string key = NextKey();
    Write("BUILDHD.DB", {S("BUILDHD_ID", key), D("DATE", Day()), S("REF_NO", RefNo), S("TRAN_TYPE", TranType),
                         S("INVENT_ID", company.ItemId(PartNo)), S("PART_NO", PartNo), F("QTY_BUILD", QtyBuild),
                         F("PART_COST", PartCost), S("POST_FLAG", "0")});
    for (const TComponentSpec& c : Components) {
      Write("BUILDDT.DB", {S("BUILDDT_ID", NextKey()), S("BUILDHD_ID", key), S("REF_NO", RefNo),
                           S("PART_NO", c.PartNo), S("INVENT_ID", company.ItemId(c.PartNo)),
                           F("PART_COST", c.PartCost), F("QTY_REQ", c.QtyReq)});
    }
    return key;
  }

  // A receipt of the fixture customer (Vendor false) or a payment to the
  // fixture vendor, with its application lines; returns the header's key.
  std::string AddPayment(bool Vendor, const TPaymentSpec& P, const std::vector<TApplicationSpec>& Lines = {}) {
    const std::string key = NextKey();
    Write(Vendor ? "APPHD.DB" : "ARPHD.DB",
          {S(Vendor ? "APPHD_ID" : "ARPHD_ID", key), S("REF_NO", P.RefNo), D("PAID_DATE", Day()),
           S(Vendor ? "VEND_ID" : "CUST_ID", Vendor ? company.VendorId() : company.CustomerId()),
           S(Vendor ? "VEND_NAME" : "CUST_NAME", Vendor ? "Vendor One" : "Customer One"), M("PAID_AMT", P.Paid),
           M("CASH_AMT", P.Cash), M("CHECK_AMT", P.Check), M("ADJ_AMT", P.Adjusted), M("APPLIED", P.Applied),
           S("ACCT_NO", P.AcctNo), S("CUR_ID", P.CurId), F("RATE_FR", P.RateFr), F("RATE_TO", P.RateTo),
           S("TRAN_TYPE", "Payment"), S("POST_FLAG", "0")});
    for (const TApplicationSpec& l : Lines) AddApplication(Vendor, key, P, l);
    return key;
  }

  // An application line of the receipt or payment Header; returns its key.
  std::string AddApplication(bool Vendor, const std::string& Header, const TPaymentSpec& P,
                             const TApplicationSpec& L, const char* PostFlag = "0") {
    const std::string key = NextKey();
    Write(Vendor ? "APPDT.DB" : "ARPDT.DB",
          {S(Vendor ? "APPDT_ID" : "ARPDT_ID", key), S(Vendor ? "APPHD_ID" : "ARPHD_ID", Header),
           S(Vendor ? "RECEHD_ID" : "INVOHD_ID", L.DocumentKey),
           S(Vendor ? "VEND_ID" : "CUST_ID", Vendor ? company.VendorId() : company.CustomerId()),
           S("TRAN_TYPE", L.Kind), S("REF_NO", P.RefNo), D("PAID_DATE", Day()), M("APPL_AMT", L.Applied),
           S("CUR_ID", P.CurId), F("RATE_FR", P.RateFr), F("RATE_TO", P.RateTo), S("POST_FLAG", PostFlag)});
    return key;
  }

  // A deposit ("D") or withdrawal ("W") of the bank "First Bank".
  std::string AddBankRow(const char* TranType, const char* Amount, const char* DebitAcct, const char* CreditAcct) {
    if (Field("BANK.DB", "BANK_ID", "B00001", "BANK_ID") == "(none)") {
      Write("BANK.DB", {S("BANK_ID", "B00001"), S("BANK_NO", "FB"), S("BANK_NAME", "First Bank "),
                        S("ACCT_NO", fixture::kPostingAccounts[0].No)});
    }
    const std::string key = NextKey();
    Write("DEPOSIT.DB", {S("DEPOSIT_ID", key), S("TRAN_NO", "T" + key), D("DATE", Day()), S("TRAN_TYPE", TranType),
                         S("BANK_ID", "B00001"), S("DEBIT_ACCT", DebitAcct), S("CREDIT_ACCT", CreditAcct),
                         M("AMOUNT", Amount), S("POST_FLAG", "0")});
    return key;
  }

  // What deleting the posted row Key of Table records: its journal in the
  // deletion history, as the forms do through upLogDeletion.
  void DeletePosted(const char* Table, const char* KeyField, const std::string& Key) {
    upLogDeletion(Field(Table, KeyField, Key, "JOURHD_ID"), Field(Table, KeyField, Key, "JOUR_NO"), "100001", "",
                  "", "", "", "");
    Remove(Table, KeyField, Key);
  }

  // The journal lines of the source Key of the posting code.
  Journal JournalOf(const std::string& Key, const char* PostCode) {
    TCTable& hd = NewTable("JOURHD.DB");
    hd.Open();
    Journal shown;
    for (hd.First(); !hd.Eof(); hd.Next()) {
      if (hd.FieldByName("Header_ID")->AsString() != Key || hd.FieldByName("Post_Code")->AsString() != PostCode) {
        continue;
      }
      for (const TLineSeen& l : Lines(hd.FieldByName("JourHd_Id")->AsString())) shown.push_back(Shown(l));
    }
    hd.Close();
    return shown;
  }

  // Journal headers written for the source Key.
  int JournalsOf(const std::string& Key) {
    TCTable& hd = NewTable("JOURHD.DB");
    hd.Open();
    int count = 0;
    for (hd.First(); !hd.Eof(); hd.Next()) count += hd.FieldByName("Header_ID")->AsString() == Key;
    hd.Close();
    return count;
  }

  // A field of the journal header of the source Key.
  std::string HeaderOf(const std::string& Key, const char* Name) {
    TCTable& hd = NewTable("JOURHD.DB");
    hd.Open();
    std::string value = "(none)";
    for (hd.First(); !hd.Eof(); hd.Next()) {
      if (hd.FieldByName("Header_ID")->AsString() != Key) continue;
      TField* f = hd.FieldByName(Name);
      value = f->DataType() == ftCurrency ? ToString(f->AsCurrency()) : f->AsString();
    }
    hd.Close();
    return value;
  }

  // The values of one counter of ID.DB.
  std::string Counter(const char* Name) {
    TCTable& ids = NewTable("ID.DB");
    ids.SetDatabaseName(std::string(kIdDatabaseName));
    ids.Open();
    std::string value;
    for (ids.First(); !ids.Eof(); ids.Next()) {
      if (SameText(ids.FieldByName("ID_NAME")->AsString(), Name)) value = ids.FieldByName("Value")->AsString();
    }
    ids.Close();
    return value;
  }

  // Sum of debits minus credits over every journal line, and per journal:
  // its lines net to zero and its header's totals are their sums.
  void ExpectTrialBalanceNetsToZero() {
    TCTable& dt = NewTable("JOURDT.DB");
    dt.Open();
    Currency net;
    std::map<std::string, Currency> perJournal, debits;
    for (dt.First(); !dt.Eof(); dt.Next()) {
      const Currency debit = dt.FieldByName("Debit_Amt")->AsCurrency();
      const Currency amount = debit - dt.FieldByName("Credit_Amt")->AsCurrency();
      net += amount;
      perJournal[dt.FieldByName("JourHd_Id")->AsString()] += amount;
      debits[dt.FieldByName("JourHd_Id")->AsString()] += debit;
    }
    dt.Close();
    EXPECT_EQ(net, Currency(0));
    for (const auto& [key, sum] : perJournal) {
      EXPECT_EQ(sum, Currency(0)) << "journal " << key;
      EXPECT_EQ(Header(key, "Total_Debit_Amt"), ToString(debits[key])) << "journal " << key;
      EXPECT_EQ(Header(key, "Total_Credit_Amt"), ToString(debits[key])) << "journal " << key;
    }
  }

  int AuditPostRows() {
    TCTable& t = NewTable("AUDITLOG.DB");
    t.SetDatabaseName(std::string(kIdDatabaseName));  // the audit log lies with the counters
    t.Open();
    int count = 0;
    for (t.First(); !t.Eof(); t.Next()) count += t.FieldByName("type")->AsString() == "Post";
    t.Close();
    return count;
  }

  std::vector<TPostingError> ErrorRows() {
    TPostingErrorLog log;
    return log.Rows();
  }

  bool HasErrorRow(const TPostingError& Row) {
    const std::vector<TPostingError> rows = ErrorRows();
    return std::find(rows.begin(), rows.end(), Row) != rows.end();
  }

  TPostingOutcome Post(std::function<void(const std::string&)> AfterJournal = nullptr,
                       std::function<std::string(const std::string&)> Translate = nullptr) {
    TPostingHooks hooks;
    hooks.WriteAudit = [&] { company.DataModule().LogAuditEntry("Post To General Ledger", "Post", "", "", "", ""); };
    hooks.AfterJournal = std::move(AfterJournal);
    hooks.Translate = std::move(Translate);
    return ufPostToGeneralLedger(hooks);
  }

  int lastKey_ = 90000;  // keys of five digits, line keys of six

 private:
  static void Set(TField& f, const TCell& c) {
    switch (c.Kind) {
      case TCell::Text: f.SetAsString(c.Value); break;
      case TCell::Money: f.SetAsCurrency(Amt(c.Value.c_str())); break;
      case TCell::Float: f.SetAsFloat(c.Number); break;
      case TCell::Date: f.SetAsDateTime(c.Number); break;
    }
  }
};

}  // namespace norvik::test
