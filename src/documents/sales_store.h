#pragma once

// The sales document store: loads a document into memory, saves, cancels and
// deletes it. A save writes everything the document moves in one transaction
// of the company database: the header, the lines (each carrying the header's
// fields), the source order lines, the warehouse stock, the customer's
// balance and the audit row; stock, order quantities and balance move by the
// difference between the saved version, read inside the transaction, and the
// new one. A failure anywhere rolls every table back and is reported. Since
// nothing is written before the save, cancelling writes nothing; a new
// document's number goes back to its counter.
//
// The audit table lives in the id database; its row is written in a
// transaction there that is committed right after the company's.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "documents/sales_document.h"

namespace norvik {

class TCTable;
class TComponent;
class TDataDirectory;

// Why an operation did not happen.
enum class TStoreRefusal {
  None,
  NoRight,            // the user lacks the add, modify or delete right
  ClosedPeriod,       // dated on or before the GL closing date
  NumberExists,       // another document of the kind has the number
  WarehouseRequired,  // a stocked line without a warehouse
  UnknownWarehouse,   // a warehouse number that is not in WHHD.DB
  HasPayments,        // receipts applied (TOTAL differs from BALANCE)
  NotFound,           // the document is not (or no longer) stored
  Locked,             // a row another user holds
  NoBankAccount,      // a receipt's bank has no GL account
  Failed,             // any other failure; Message carries it
};

struct TStoreResult {
  TStoreRefusal Refusal = TStoreRefusal::None;
  std::string Message;  // translated; empty on success
  explicit operator bool() const { return Refusal == TStoreRefusal::None; }
};

struct TSalesStoreEnv {
  // Every message passes through it; identity when unset.
  std::function<std::string(const std::string& English)> Translate;
  // Binds a table of the store to its database: IdDatabase for ID.DB and
  // AUDITLOG.DB, the company database otherwise. Unset: by name, the
  // company database "Norvikdbase" and the id database "dbaseID".
  std::function<void(TCTable& Table, bool IdDatabase)> Bind;
  // Called before each row the save or delete writes, with the table's name;
  // what it raises fails the operation (tests inject failures with it).
  std::function<void(const std::string& TableName)> BeforeWrite;
};

// Rows written for a document in its save's transaction, before its header
// (the receipts entered on it). Table gives a company table of the store,
// BeforeWrite is called before each row written; a refusal returned rolls
// the save back and is reported.
struct TSaveContext {
  std::function<TCTable&(std::string_view Name)> Table;
  std::function<void(std::string_view TableName)> BeforeWrite;
};
// A table's current row into Row, and Row's values into the table's fields
// (a Null value clears the field; fields Row lacks are left alone).
void upReadTableRow(TCTable& Table, TSalesRow& Row);
void upWriteTableRow(TCTable& Table, const TSalesRow& Row);

using TSaveWriter = std::function<TStoreResult(TSalesDocument& Doc, const TSaveContext& Context)>;

class TSalesStore {
 public:
  explicit TSalesStore(TSalesStoreEnv Env = {});
  ~TSalesStore();
  TSalesStore(const TSalesStore&) = delete;
  TSalesStore& operator=(const TSalesStore&) = delete;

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
  // saved version (IsNew false, OldLines the saved lines).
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
  struct TTables;
  std::string T(const std::string& English) const;
  TCTable& NewTable(std::string_view Name, bool IdDatabase);
  TCTable& Table(std::string_view Name, bool IdDatabase = false);
  void CloseAll();
  void ReadRow(TCTable& Table, TSalesRow& Row);
  void WriteRow(TCTable& Table, const TSalesRow& Row);
  void BeforeWrite(std::string_view TableName);
  // The stored header (positions the header table) and its lines.
  bool ReadStored(const TSalesKindDef& Def, const std::string& Key, TSalesRow& Header,
                  std::vector<TSalesRow>& Lines);
  TStoreResult CheckWarehouses(TSalesDocument& Doc);
  // Moves on-hand of (item, warehouse) by Delta; creates the missing row of
  // a stocked item. WhdtId: a key drawn for such a row.
  // Gives the row's bin location (empty when nothing moved).
  std::string MoveStock(const std::string& InventId, const std::string& WhhdId, double Delta,
                        const std::string& WhdtId);
  void MoveOrderLines(const TSalesKindDef& Def, const std::vector<TSalesRow>& Lines, double Sign);
  void MoveCustomerBalance(const std::string& CustId, Currency Delta);
  void WriteAudit(const TSalesKindDef& Def, const TSalesRow& Header, const char* Kind,
                  const std::string& LogId);
  // Runs Work in the transactions of both databases; rolls both back and
  // closes the tables when it raises.
  void InTransaction(const std::function<void()>& Work);
  TStoreResult Failure(const std::exception& Error);

  TSalesStoreEnv env_;
  std::unique_ptr<TComponent> owner_;
  std::vector<std::pair<std::string, TCTable*>> tables_;
};

}  // namespace norvik
