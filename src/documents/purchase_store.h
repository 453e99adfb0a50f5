#pragma once

// The purchase document store: loads a purchase document into memory,
// saves, cancels and deletes it, and lists what the receiving imports. A
// save writes everything the document moves in one transaction of the
// company database: the payments a save-writer adds, the source order lines,
// the header, the lines, the warehouse stock (a missing warehouse row is
// created), the item costs (average cost and last purchase cost), the
// vendor's balance and the audit row; all of it moves by the difference
// between the saved version, read inside the transaction, and the new one.
// A document whose balance or total another workstation changed since it
// was loaded is refused (Changed) with nothing written; the posting run's
// fields are kept as the file holds them. A failure anywhere rolls every table back and is reported. Nothing is
// written before the save, so cancelling writes nothing; a new document's
// number goes back to its counter.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/document_store.h"
#include "documents/purchase_document.h"

namespace norvik {

// Rows written in a save's transaction before the order lines and the
// header (the payments entered on the document).
using TPurchaseSaveWriter = std::function<TStoreResult(TPurchaseDocument& Doc, const TSaveContext& Context)>;

// The tables and fields of a purchase kind.
TDocTables ufPurchaseTables(const TPurchaseKindDef& Def);

// A receiving line as the received-quantities dialog lists it.
struct TReceivedLine {
  std::string ReceNo;
  TDateTime ReceDate = 0;
  double Qty = 0;
  std::string WhNo;
  std::string PartDesc;
};

class TPurchaseStore : public TDocumentStore {
 public:
  explicit TPurchaseStore(TDocumentStoreEnv Env = {});

  // A new document of Kind: its key and number drawn from their counters,
  // the header defaults set. Refused without the add right.
  TStoreResult NewDocument(TPurchaseKind Kind, TPurchaseDocument& Doc);
  // A new line of Doc with its key drawn from the line counter, appended.
  TStoreResult NewLine(TPurchaseDocument& Doc, TDocRow*& Line);
  // The stored document Key of Kind (NotFound when there is none).
  TStoreResult Load(TPurchaseKind Kind, std::string_view Key, TPurchaseDocument& Doc);
  // Chooses the vendor whose VEND_NAME is Name (exact): copies its fields
  // and its currency's rates. NotFound clears them.
  TStoreResult SelectVendor(TPurchaseDocument& Doc, std::string_view Name);

  // Saves Doc: rights, closed period, warehouses and number checked, totals
  // recomputed, everything written in one transaction. On success Doc is the
  // saved version (IsNew false). AlsoWrite: further rows written in the
  // transaction.
  TStoreResult Save(TPurchaseDocument& Doc, const TPurchaseSaveWriter& AlsoWrite = {});
  // Gives up Doc's changes: a new document's number goes back to its
  // counter; a stored one is loaded again.
  TStoreResult Cancel(TPurchaseDocument& Doc);
  // Deletes the stored document with its lines, taking back its stock,
  // costs, order quantities and balance, with an audit row and, for posted
  // kinds, a deletion-history row. Refused when payments were applied.
  TStoreResult Delete(TPurchaseDocument& Doc);

  // Whether another document of Doc's kind carries Doc's number.
  bool ufDocumentNoExists(const TPurchaseDocument& Doc);

  // The purchase orders (Borrowing: borrowings) of VendId with an open
  // line, in number order: their header rows.
  std::vector<TDocRow> OpenOrders(const std::string& VendId, bool Borrowing);
  // The open lines of an order or borrowing, each with QTY_UNRECE, its open
  // quantity.
  std::vector<TDocRow> OpenOrderLines(const std::string& PohdId, bool Borrowing);
  // Replaces the lines of a new receiving by the open lines of the orders
  // (or borrowings) OrderKeys, each for its open quantity, takes the first
  // order's header fields and writes into NOTE where they came from. The
  // order quantities move when the receiving is saved.
  TStoreResult ImportOrders(TPurchaseDocument& Doc, const std::vector<std::string>& OrderKeys, bool Borrowing,
                            const std::string& NotePrefix);
  // The receiving lines of an item, every vendor's, newest first (then by
  // vendor name, number and price), each with VEND_NAME: the history
  // prices.
  std::vector<TDocRow> HistoryPrices(const std::string& InventId);
  // The receiving lines (Returns: the return lines) that point to an order
  // or borrowing line.
  std::vector<TReceivedLine> ReceivedLines(const std::string& PodtId, bool Returns);

 private:
  void MoveOrderLines(const TPurchaseKindDef& Def, const std::vector<TDocRow>& Lines, double Sign);
  // Moves stock and costs for lines taken out (Sign -1) or put in (+1).
  void MoveLines(const TPurchaseKindDef& Def, const TDocRow& Header, const std::vector<TDocRow>& Lines, double Sign,
                 const std::vector<std::pair<std::pair<std::string, std::string>, std::string>>& NewStockIds);
  double TotalOnHand(const std::string& InventId);
};

}  // namespace norvik
