#pragma once

// The sales document store: loads a document into memory, saves, cancels and
// deletes it. A save writes everything the document moves in one transaction
// of the company database: the header, the lines (each carrying the header's
// fields), the source order lines, the warehouse stock, the customer's
// balance and the audit row; stock, order quantities and balance move by the
// difference between the saved version, read inside the transaction, and the
// new one. Inside the transaction the stored header is read again: a
// document whose balance or total another workstation changed since it was
// loaded is refused (Changed, naming it) and nothing is written; what the
// posting run wrote (POST_FLAG, JOURHD_ID, JOUR_NO, LAST_POST, ORIG_POST)
// is kept from the file, never from memory. A failure anywhere rolls every
// table back and is reported. Since
// nothing is written before the save, cancelling writes nothing; a new
// document's number goes back to its counter.
//
// The audit table lives in the id database; its row is written in a
// transaction there that is committed right after the company's.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/document_store.h"
#include "documents/sales_document.h"

namespace norvik {

// The sales store's environment: translation, table binding, injected
// failures (document_store.h).
using TSalesStoreEnv = TDocumentStoreEnv;

// The tables and fields of a sales kind.
TDocTables ufSalesTables(const TSalesKindDef& Def);

using TSaveWriter = std::function<TStoreResult(TSalesDocument& Doc, const TSaveContext& Context)>;

class TSalesStore : public TDocumentStore {
 public:
  explicit TSalesStore(TSalesStoreEnv Env = {});

  // A new document of Kind: its key and number drawn from their counters,
  // the header defaults set. Refused without the add right.
  TStoreResult NewDocument(TSalesKind Kind, TSalesDocument& Doc);
  // A new line of Doc with its key drawn from the line counter, appended.
  TStoreResult NewLine(TSalesDocument& Doc, TSalesRow*& Line);
  // The stored document Key of Kind (NotFound when there is none).
  TStoreResult Load(TSalesKind Kind, std::string_view Key, TSalesDocument& Doc);
  // Chooses the customer whose CUST_NAME is Name (exact): copies its fields,
  // the sales rep's commission and the currency's rates. NotFound clears them.
  TStoreResult SelectCustomer(TSalesDocument& Doc, std::string_view Name);

  // Saves Doc: rights, closed period, warehouses and number checked, totals
  // recomputed, everything written in one transaction. On success Doc is the
  // saved version (IsNew false, OldLines the saved lines); an invoice or
  // credit memo stores APPL_AMT 0 and keeps TOTAL - BALANCE in memory. A
  // refused or failed save leaves Doc's header as it was.
  // AlsoWrite: further rows written in the transaction.
  TStoreResult Save(TSalesDocument& Doc, const TSaveWriter& AlsoWrite = {});
  // Gives up Doc's changes: a new document's number goes back to its counter;
  // a stored one is loaded again.
  TStoreResult Cancel(TSalesDocument& Doc);
  // Deletes the stored document with its lines, taking back its stock, order
  // quantities and balance, with an audit row and, for posted kinds, a
  // deletion-history row. Refusals say their own cause.
  TStoreResult Delete(TSalesDocument& Doc);

  // Whether another document of Doc's kind carries Doc's number.
  bool ufDocumentNoExists(const TSalesDocument& Doc);

 private:
  void MoveOrderLines(const TSalesKindDef& Def, const std::vector<TSalesRow>& Lines, double Sign);
};

}  // namespace norvik
