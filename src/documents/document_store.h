#pragma once

// What the sales and purchase document stores share: their tables bound to
// the company and id databases, the one transaction over both, reading a
// stored document, the number check, moving warehouse stock and a party's
// balance, the audit row, and the refusals they report.

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "documents/document_row.h"
#include "platform/core/currency.h"

namespace norvik {

class TCTable;
class TComponent;
struct TProgramSettings;

// Why an operation did not happen.
enum class TStoreRefusal {
  None,
  NoRight,            // the user lacks the add, modify or delete right
  ClosedPeriod,       // dated on or before the GL closing date
  NumberExists,       // another document of the kind has the number
  WarehouseRequired,  // a stocked line without a warehouse
  UnknownWarehouse,   // a warehouse number that is not in WHHD.DB
  HasPayments,        // payments applied (TOTAL differs from BALANCE)
  NotFound,           // the document is not (or no longer) stored
  Locked,             // a row another user holds
  NoBankAccount,      // a payment's bank has no GL account
  Changed,            // another workstation changed a row since it was loaded
  Failed,             // any other failure; Message carries it
};

struct TStoreResult {
  TStoreRefusal Refusal = TStoreRefusal::None;
  std::string Message;  // translated; empty on success
  explicit operator bool() const { return Refusal == TStoreRefusal::None; }
};

struct TDocumentStoreEnv {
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

// An audit row: what the form FormName did (Kind "Add", "Edit" or
// "Delete"; both in English, translated when written) to the record
// RecordId of Table ("ARPDT.DB"), with the document number and a note.
struct TStoreAuditRow {
  std::string FormName, Kind, Table, RecordId, DocNo, Note;
};

// Rows written for a document in its save's transaction, before its header
// (the payments entered on it). Table gives a company table of the store,
// BeforeWrite is called before each row written; a refusal returned rolls
// the save back and is reported.
struct TSaveContext {
  std::function<TCTable&(std::string_view Name)> Table;
  std::function<void(std::string_view TableName)> BeforeWrite;
  // Writes an audit row in the save's transaction (unset: none is written).
  std::function<void(const TStoreAuditRow& Row)> Audit;
  // The document's header being saved, and as the file holds it, read in
  // this transaction (null for a new document). With Document set, what the
  // payments apply is cut to the balance the file holds; APPL_AMT and
  // BALANCE of Document follow. Sign: -1 for a document stored negative.
  TDocRow* Document = nullptr;
  const TDocRow* Stored = nullptr;
  int Sign = 1;
  // What a save answers when a row it writes was changed by another
  // workstation since it was loaded (it names the document).
  TStoreResult Changed{TStoreRefusal::Changed, "This document was changed by another user. Please load it again."};
};

// Fields of a stored document or payment row that the posting run writes
// and a save never takes from memory: it keeps them as the file holds them.
inline constexpr const char* kPostingOwnedFields[] = {"POST_FLAG", "JOURHD_ID", "JOUR_NO", "LAST_POST",
                                                      "ORIG_POST"};

// Keeps, in Row only (no table has these fields), the amounts Fields as
// they are now: what was loaded, for a save to compare with the file.
void upRememberLoaded(TDocRow& Row, std::initializer_list<const char*> Fields);
// Whether Stored (a row as the file holds it) differs from what Row
// remembers of its load in one of the amounts remembered.
bool ufChangedSinceLoad(const TDocRow& Row, const TDocRow& Stored);
// Remembers TOTAL and BALANCE of a document header as loaded or saved:
// the amounts other workstations move.
void upRememberDocumentAmounts(TDocRow& Header);
// The posting run's fields of Stored into Row.
void upKeepPostingFields(TDocRow& Row, const TDocRow& Stored);
// The refusal of a save of the document Caption No. Number that another
// workstation changed since it was loaded.
TStoreResult ufChangedRefusal(const std::function<std::string(const std::string&)>& Translate, const char* Caption,
                              const std::string& Number);

// The tables and fields of one document kind.
struct TDocTables {
  const char* Caption;      // the audit rows' form name
  const char* TranType;     // TRAN_TYPE of its rows
  const char* HeaderTable;  // "INVOHD.DB"
  const char* LineTable;    // "INVODT.DB"
  const char* HeaderKey;    // "INVOHD_ID"
  const char* LineKey;      // "INVODT_ID"
  const char* NumberField;  // "INVO_NO"
  const char* NumberIndex;  // index of the header table on the number
  const char* PartyName;    // "CUST_NAME": the audit row's note
};

// The tables and fields of a document kind whose definition names them;
// PartyName: the party's name field.
template <class TKindDef>
TDocTables ufKindTables(const TKindDef& Def, const char* PartyName) {
  return {Def.Caption, Def.TranType, Def.HeaderTable, Def.LineTable, Def.HeaderKey,
          Def.LineKey, Def.NumberField, Def.NumberIndex, PartyName};
}

// The posting flag a saved document of a posted kind carries: a new one, or
// one whose amounts or lines changed, dated in the open year, is marked for
// the next posting ("" -> "0", "1" -> "2"); otherwise it keeps its flag.
// Stored: the saved header (null for a new document).
std::string ufPostFlagAfterSave(const TDocRow* Stored, const std::vector<TDocRow>& StoredLines, const TDocRow& Header,
                                const std::vector<TDocRow>& Lines, const char* LineKey, TDateTime DocDate);

// A refusal found inside a transaction: rolls it back, then is reported.
class EStoreRefusal : public std::exception {
 public:
  explicit EStoreRefusal(TStoreResult Result) : result(std::move(Result)) {}
  const char* what() const noexcept override { return result.Message.c_str(); }
  TStoreResult result;
};

class TDocumentStore {
 public:
  TDocumentStore(const TDocumentStore&) = delete;
  TDocumentStore& operator=(const TDocumentStore&) = delete;

 protected:
  // CompanyTable: a table of the company database whose transaction the
  // store's work runs in.
  TDocumentStore(TDocumentStoreEnv Env, std::string CompanyTable);
  ~TDocumentStore();

  std::string T(const std::string& English) const;
  // A table of the store by name, open; "NAME|purpose" names a second cursor.
  TCTable& Table(std::string_view Name, bool IdDatabase = false);
  void CloseAll();
  void BeforeWrite(std::string_view TableName);
  // Runs Work in the transactions of both databases; rolls both back and
  // closes the tables when it raises.
  void InTransaction(const std::function<void()>& Work);
  TStoreResult Failure(const std::exception& Error);
  TSaveContext SaveContext();
  // The context of a document's save: its header Document, Stored as read
  // in the transaction (null: new), the sign its amounts run by and the
  // refusal naming it (Def's caption and its number).
  TSaveContext SaveContext(TDocRow& Document, const TDocRow* Stored, int Sign, const TDocTables& Def);
  // Inside a save's transaction: refuses (raises) the save of Header when
  // another workstation changed Stored since Header was loaded; else Header
  // takes the posting run's fields from Stored.
  void CheckStoredSinceLoad(const TDocTables& Def, TDocRow& Header, const TDocRow& Stored);

  // The stored header Key of the kind (positions the header table) and its
  // lines; false when there is none.
  bool ReadStored(const TDocTables& Def, const std::string& Key, TDocRow& Header, std::vector<TDocRow>& Lines);
  // Whether another document of the kind than Key carries Number.
  bool NumberExists(const TDocTables& Def, const std::string& Number, const std::string& Key);
  // Every stocked line has a warehouse number that WHHD.DB knows (with
  // multiple warehouses on); the lines take its key.
  TStoreResult CheckWarehouses(std::vector<TDocRow>& Lines);
  // A document number from Counter: the next value when Numbering is
  // "Sequential" (or empty), else a date number.
  std::string DrawNumber(const char* Counter, const std::string& Numbering);
  // The same, numbering as the program setting Numbering says.
  std::string DrawNumber(const char* Counter, std::string TProgramSettings::*Numbering);
  // The next key of Counter in ID.DB.
  std::string NextId(const char* Counter);

  // Runs Work; a failure it raises is reported.
  TStoreResult Guarded(const std::function<TStoreResult()>& Work);
  // Refused without the right of Rights to add (IsNew) or to modify.
  TStoreResult CheckModifyRight(const std::string& Rights, bool IsNew);
  // The refusal of a document dated on or before the GL closing date.
  TStoreResult ClosedPeriodRefusal(const char* Action);
  // What a save checks before anything else: the right, and a date in the
  // open period.
  TStoreResult CheckSave(const std::string& Rights, bool IsNew, TDateTime DocDate);
  // Gives lines without a key one from LineCounter, ties every line to the
  // header Key and draws the audit row's key, all before the transaction:
  // a failed save leaves them used, never handed out twice.
  std::string DrawSaveKeys(std::vector<TDocRow>& Lines, const char* LineKey, const char* LineCounter,
                           const char* HeaderKey, const std::string& Key);
  // Inside a save's transaction: reads the stored version of Key and raises
  // the refusals of a save (deleted by another user, stored in a closed
  // period, the number taken). Gives whether it is stored.
  bool ReadForSave(const TDocTables& Def, const char* DateField, bool IsNew, const std::string& Key,
                   const std::string& Number, TDocRow& Stored, std::vector<TDocRow>& StoredLines);
  // Moves the party balance by what a save changed: the whole balance from
  // the old party to the new one when the party changed, else the difference.
  void MoveBalanceAfterSave(const char* PartyTable, const char* PartyField, bool Exists, const TDocRow& Stored,
                            const TDocRow& Header, Currency OldBalance);
  // Deletes the stored document Key with its lines and an audit row, once
  // the right, the open period and the absence of payments (RoundTotal:
  // TOTAL rounded to money first) are checked; TakeBack undoes in the same
  // transaction what the stored document moved.
  TStoreResult DeleteStored(const TDocTables& Def, const std::string& Rights, const char* DateField, bool IsNew,
                            const std::string& Key, bool RoundTotal,
                            const std::function<void(const TDocRow& Stored, const std::vector<TDocRow>& Lines)>& TakeBack);

  // A new document of Kind in Doc with its key and number drawn; Defaults
  // sets the rest of its header. Refused without the add right.
  template <class TDoc, class TKind, class TDefaults>
  TStoreResult NewDocumentOf(TKind Kind, const std::string& Rights, TDoc& Doc, TDefaults Defaults) {
    if (TStoreResult refused = CheckModifyRight(Rights, true); !refused) return refused;
    return Guarded([&] {
      Doc = TDoc{};
      Doc.Kind = Kind;
      const auto& def = Doc.Def();
      Doc.Header.Set(def.HeaderKey, NextId(def.HeaderCounter));
      Doc.Header.Set(def.NumberField, DrawNumber(def.NumberCounter, def.NumberingSetting));
      Defaults(Doc);
      return TStoreResult{};
    });
  }
  // Appends the line MakeLine gives to Doc, with its key drawn; Line points
  // to it.
  template <class TDoc, class TMakeLine>
  TStoreResult NewLineOf(TDoc& Doc, TDocRow*& Line, TMakeLine MakeLine) {
    return Guarded([&] {
      TDocRow line = MakeLine();
      line.Set(Doc.Def().LineKey, NextId(Doc.Def().LineCounter));
      Doc.Lines.push_back(std::move(line));
      Line = &Doc.Lines.back();
      return TStoreResult{};
    });
  }
  // The stored document Key of Kind into Doc (NotFound when there is none);
  // Loaded completes it before it replaces Doc.
  template <class TDoc, class TKind, class TLoaded>
  TStoreResult LoadOf(const TDocTables& Def, TKind Kind, std::string_view Key, TDoc& Doc, TLoaded Loaded) {
    return Guarded([&] {
      TDoc loaded;
      loaded.Kind = Kind;
      if (!ReadStored(Def, std::string(Key), loaded.Header, loaded.Lines)) {
        return TStoreResult{TStoreRefusal::NotFound, T("Cannot drill down to seleted number.")};
      }
      loaded.IsNew = false;
      upRememberDocumentAmounts(loaded.Header);
      Loaded(loaded);
      Doc = std::move(loaded);
      return TStoreResult{};
    });
  }
  // Gives up Doc's changes: a new document's number goes back to its
  // counter; a stored one is loaded again by Load(Kind, Key, Doc).
  template <class TDoc, class TLoad>
  TStoreResult CancelOf(TDoc& Doc, TLoad Load) {
    const auto& def = Doc.Def();
    return Guarded([&] {
      if (Doc.IsNew) {
        ReturnNumber(def.NumberCounter, Doc.Number());
        Doc = TDoc{};
        Doc.Kind = def.Kind;
        return TStoreResult{};
      }
      return Load(def.Kind, Doc.Key(), Doc);
    });
  }
  // Moves on-hand of (item, warehouse) by Delta; creates the missing row of
  // an item that exists. WhdtId: a key drawn for such a row.
  // Gives the row's bin location (empty when nothing moved).
  std::string MoveStock(const std::string& InventId, const std::string& WhhdId, double Delta,
                        const std::string& WhdtId);
  // Moves CURR_BAL of the party row Id of PartyTable (primary key) by Delta.
  void MovePartyBalance(const char* PartyTable, const std::string& Id, Currency Delta);
  void WriteAudit(const TDocTables& Def, const TDocRow& Header, const char* Kind, const std::string& LogId);
  void WriteAudit(const TStoreAuditRow& Row, const std::string& LogId);
  // Writes Header into the header table (edited when Exists, else appended)
  // and then its lines, each taking the header's fields it shares; deletes
  // stored lines the document no longer has. Header becomes the written row.
  void WriteDocument(const TDocTables& Def, bool Exists, TDocRow& Header, std::vector<TDocRow>& Lines,
                     const std::vector<TDocRow>& StoredLines);
  // Deletes the stored lines and the header of Key.
  void DeleteDocument(const TDocTables& Def, const std::string& Key);

  TDocumentStoreEnv env_;

 private:
  TCTable& NewTable(std::string_view Name, bool IdDatabase);
  // Gives Number, the last drawn from Counter, back for the next document.
  void ReturnNumber(const char* Counter, const std::string& Number);
  std::unique_ptr<TComponent> owner_;
  std::vector<std::pair<std::string, TCTable*>> tables_;
  std::string companyTable_;
};

}  // namespace norvik
