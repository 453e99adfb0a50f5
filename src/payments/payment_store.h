#pragma once

// Loading, saving and deleting a payment with its application lines, the
// balances of the documents it applies to, the party's balance, the audit
// row and the posting flag.
//
// An open payment keeps its working values in memory (payment_application.h);
// the stored documents keep their values at rest until the save. The save
// runs in one transaction: it re-reads the header and every document it
// touches, refuses (writing nothing) when another user changed one since the
// payment was loaded, writes header, lines and balances, and moves the
// party's CURR_BAL by what this payment changed. A failed save leaves the
// payment in memory as it was, so it can be saved again.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "documents/document_store.h"
#include "payments/payment_application.h"
#include "payments/payment_records.h"

namespace norvik {

// One compared field of a stored line, typed as the table held it: blank
// (Null), a text (trimmed, kept in the line's Texts), a number (a money
// field's stored double), an amount, or a date. A field of another type is
// kept as its trimmed text.
struct TStoredValue {
  enum class TKind : std::uint8_t { Blank, Text, Number, Money, Date };
  TKind Kind = TKind::Blank;
  std::uint32_t At = 0, Size = 0;  // Text: its place in the line's Texts
  double Number = 0;               // Number, Date
  Currency Money = 0;              // Money
};

// A stored line of a payment as the open payment keeps it: its key, the
// document it applies to, its applied amount and discount, and what a save
// compares of the rest (the fields a save fills, typed, in the order it
// fills them; two values are the same when their trimmed texts are).
struct TStoredLine {
  std::string Key;
  std::string Document;
  Currency Applied = 0;
  Currency Discount = 0;
  std::vector<TStoredValue> Values;
  std::string Texts;  // the text values, one after another
  // The trimmed text of the value at Position.
  std::string TextAt(std::size_t Position) const;
  // Every compared value's trimmed text after its length.
  std::string CompareText() const;
};

struct TOpenPayment {
  TPaymentSide Side = TPaymentSide::Receivable;
  TPaymentApplication Application;
  // The header as it will be saved (its totals follow the application at
  // save); the stored header as loaded or saved, and the stored lines (one
  // per line, in key order) with their key, document, applied amount and
  // discount, and what a save compares of the rest.
  TDocRow Header;
  bool IsNew = true;
  TDocRow StoredHeader;
  std::vector<TStoredLine> StoredLines;
  // The payment's checks (ARBATCH / APBATCH rows) as they will be saved, and
  // as stored when loaded.
  std::vector<TDocRow> Checks;
  std::vector<TDocRow> StoredChecks;
  // CURR_BAL of the party when the payment was loaded.
  Currency PartyBalance = 0;

  const TPaymentSideDef& Def() const { return ufPaymentSide(Side); }
  std::string Key() const { return Header.Text(Def().HeaderKey); }
};

// The side, payment kind (BAT) and documents of a variant.
TPaymentSide ufVariantSide(TPaymentVariant Variant);
const char* ufVariantKind(TPaymentVariant Variant);

class TPaymentStore : public TDocumentStore {
 public:
  explicit TPaymentStore(TDocumentStoreEnv Env = {});
  virtual ~TPaymentStore() = default;

  // A new payment of the variant to the party PartyId: the header's key and
  // defaults, the party's open documents, nothing applied.
  TStoreResult NewPayment(TPaymentVariant Variant, const std::string& PartyId, TOpenPayment& Payment);
  // The stored payment PaymentId with its applications: each document it
  // applies to shows its balance before the payment.
  TStoreResult Load(TPaymentVariant Variant, const std::string& PaymentId, TOpenPayment& Payment);
  // Writes the payment in one transaction; the payment then holds what was
  // written as its stored state (header, checks and the party's balance read
  // again), as a new load would show it. A save that changes nothing writes
  // nothing.
  TStoreResult Save(TOpenPayment& Payment);
  // Deletes the stored payment with its lines (and its checks when it has a
  // check amount), giving the documents and the party their amounts back.
  TStoreResult Delete(TOpenPayment& Payment);

  // A new check row of the payment: its key drawn, the received check's
  // defaults, dated as the payment.
  TStoreResult NewCheck(const TOpenPayment& Payment, TDocRow& Check);

  // The keys of the side's stored payments of the kinds Kinds, in key order.
  std::vector<std::string> PaymentKeys(TPaymentSide Side, const std::vector<std::string>& Kinds);
  // Every row of a company table (a small master table: banks, currencies,
  // customers), in primary key order.
  std::vector<TDocRow> TableRows(const char* TableName);
  // The first row of TableName whose Field is Value; false when none.
  bool FindRow(const char* TableName, const char* Field, const std::string& Value, TDocRow& Row);

  // The first payment (in key order) of the party among the kinds Kinds
  // with an unapplied balance; empty when there is none.
  std::string ufFindOpenPayment(TPaymentSide Side, const std::string& PartyId, const std::vector<std::string>& Kinds);
  // The faults of every stored payment of the side (payment_records.h).
  std::vector<std::string> InvariantFaults(TPaymentSide Side);

 protected:
  // Rows a variant writes besides the payment, inside the transaction of its
  // save (after checks and lines) or of its delete (before the checks go).
  virtual void WriteBesides(const TOpenPayment& /*Payment*/, bool /*Deleting*/) {}

 private:
  // The party's open documents (in key order) and the applications of the
  // stored lines, into Payment.
  void ReadDocuments(TOpenPayment& Payment, const std::string& PartyId);
  // The application's totals, tags and last touched row from its rows and
  // the stored lines; the party's balance as stored.
  void SettleApplication(TOpenPayment& Payment);
  // The header at the header table's current row as the payment's header
  // and stored header, and its checks as stored.
  void ReadStoredHeader(TOpenPayment& Payment);
  // The fields of a line a save writes, of each stored line of the payment.
  void ReadStoredLines(const TPaymentSideDef& Def, const std::string& Key, std::vector<TStoredLine>& Lines);
  // The document fields the rows carry: those the application and the lines
  // use, and the columns the side's payment grid setting lists.
  std::vector<std::string> DocumentFields(const TPaymentSideDef& Def);
  // What a save writes, worked out in memory against the payment as loaded.
  // A line's values are made again from its row when it is written.
  struct TPlannedLine {
    std::size_t Row = 0;               // the application's row
    const TStoredLine* Stored = nullptr;  // the stored line; null: a new line
  };
  struct TPlannedCheck {
    TDocRow Check;
    std::vector<std::string> Changes;
    bool Stored = false;
  };
  struct TWritePlan {
    TDocRow Header;  // with its posting flag
    std::vector<std::string> HeaderChanges;
    std::vector<TPlannedLine> Lines;
    std::vector<std::string> Deleted;     // line keys
    std::vector<const TApplyRow*> Moved;  // documents whose balance moves
    std::vector<TPlannedCheck> Checks;
    std::vector<std::string> DeletedChecks;  // check keys
    Currency PartyDelta = 0;
  };
  TWritePlan Plan(const TOpenPayment& Payment) const;
  // After a committed write: the payment takes what was written as its
  // stored state. Written: the stored forms of the lines the write wrote.
  void TakeWritten(TOpenPayment& Payment, const TWritePlan& Plan, std::vector<TStoredLine> Written);
  // Checks the header and the documents against what was loaded, then
  // writes the plan; inside the save's transaction. Written gets the stored
  // form of each planned line as written, in the plan's order.
  void Write(const TOpenPayment& Payment, const TWritePlan& Plan, const std::string& LogId,
             std::vector<TStoredLine>& Written);
};

}  // namespace norvik
