#pragma once

// The posting run's inside, shared by the units of its steps: the run with
// the context every step uses (the tables, the detail chart, the error log,
// the journal writer) and the routines that post one row of any kind. Only
// the posting units include it; callers use ledger/posting.h.

#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/query/dataset/field_slots.h"
#include "ledger/account_verifier.h"
#include "ledger/journal.h"
#include "ledger/journal_writer.h"
#include "ledger/posting.h"

namespace norvik {

class TCTable;
class TComponent;
class TField;

namespace posting {

// The numbers of fields posting reads and writes by position.
inline constexpr std::size_t kDocFieldCount = 22;
inline constexpr std::size_t kLineFieldCount = 4;
inline constexpr std::size_t kMarkFieldCount = 5;

// What every posted row carries: its key, the number the progress text and
// the hook show, and the journal it was posted to before.
struct TPostingRow {
  std::string Key;
  std::string No;
  std::string PostFlag;
  std::string JourHdId;
  std::string JourNo;
};

struct TDocKind;
struct TDocHead;
struct TDocLine;
struct TPaymentSide;
struct TAdjustKind;

// Field values of the current record; a null number or amount reads 0.
std::string Text(TCTable& Table, std::string_view Field);
Currency Money(const TField* Field);
Currency Money(TCTable& Table, std::string_view Field);
double Number(TCTable& Table, std::string_view Field);
// A currency rate; null reads 1.
double Rate(const TField* Field);
double Rate(TCTable& Table, std::string_view Field);
// A unit amount times a quantity, kept to the four decimals of money.
Currency Times(double Unit, double Qty);
// The row's journal: its old key and number when it was posted before and
// changed since ("2"); otherwise new ones, drawn only when it is written.
void ChooseJournal(const TPostingRow& Row, TJournal& Journal);
// A journal in home currency for Row, written today by the user: its key
// and number chosen, its source key the row's.
TJournal NewJournal(const TPostingRow& Row, std::string_view JourType, std::string_view PostCode, std::string Note,
                    TDateTime JourDate);
inline constexpr TJournalSide Opposite(TJournalSide Side) {
  return Side == TJournalSide::Debit ? TJournalSide::Credit : TJournalSide::Debit;
}
// Adds a line of Amount unless it is zero.
void AddJournalLine(TJournal& Journal, const std::string& Acct, TJournalSide Side, Currency Amount,
                    bool Party = false);

class TPostingRun {
 public:
  explicit TPostingRun(const TPostingHooks& Hooks);
  ~TPostingRun();
  TPostingRun(const TPostingRun&) = delete;
  TPostingRun& operator=(const TPostingRun&) = delete;

  TPostingOutcome Run();

 private:
  void OpenMasters();
  // ---- The steps, in the order the run takes them ----
  void PostDeletedJournals();
  void PostDocuments(const TDocKind& Kind);
  // The adjustments, receipts and issues of ADJUST.DB, one variant each.
  void PostInventoryAdjustments();
  void PostStockMovements(const TAdjustKind& Kind);
  void PostCashReceipts();
  void PostCashDisbursements();
  void PostPayments(const TPaymentSide& Side);
  void PostBankTransactions();
  void PostBuilds();
  // The adjustment lines of customer receipts, then of vendor payments.
  void PostPaymentAdjustments();
  void PostAdjustmentLines(const TPaymentSide& Side);

  // ---- Sales and purchase documents ----
  // The header fields of the document Table is on.
  TDocHead ReadDocHead(const TDocKind& Kind, TCTable& Table);
  // Whether the document Table is on is of Kind (kinds share a table).
  bool IsKindToPost(const TDocKind& Kind, TCTable& Table);
  std::vector<TDocHead> DocumentsToPost(const TDocKind& Kind);
  // The document Key as its header table holds it now, when it is still
  // there and waits for posting; the table is left on it.
  std::optional<TDocHead> DocumentAsStored(const TDocKind& Kind, const std::string& Key);
  TCTable& DocumentLines(const TDocKind& Kind, const TDocHead& Doc);
  // Puts Lines, on an index that begins with the header key, on the first
  // line of the document Key.
  static void ToDocumentLines(TCTable& Lines, const std::string& Key);
  // The document's lines, read once for its checks and its journal.
  std::vector<TDocLine> ReadLines(const TDocKind& Kind, const TDocHead& Doc);
  // The checks of a document's lines; each problem is added to Problems.
  void CheckDocumentItems(const TDocKind& Kind, const TDocHead& Doc, const std::vector<TDocLine>& Lines,
                          std::vector<TPostingError>& Problems);
  void CheckExpenseAccounts(const TDocHead& Doc, const std::vector<TDocLine>& Lines,
                            std::vector<TPostingError>& Problems);
  bool SkippedForGovernmentNo(const TDocKind& Kind, const TDocHead& Doc);
  TJournal BuildJournal(const TDocKind& Kind, const TDocHead& Doc, const std::vector<TDocLine>& Lines);
  // Posts the document Listed names, as its header table holds it once its
  // transaction has begun.
  void PostDocument(const TDocKind& Kind, const TDocHead& Listed);

  // ---- Master rows of the documents ----
  // What posting reads of an item and of a category; Found false when the
  // lookup found no row.
  struct TItemRow {
    bool Found = false;
    double StandardCost = 0;
    std::string GlCat;
  };
  struct TCategoryRow {
    bool Found = false;
    std::string Inventory, Revenue, COGS, SalesReturn;
  };
  // A run posts many documents of the same items, categories and parties:
  // their rows are read once and kept while their tables stay unchanged.
  // Before each document the kept rows of a table that changed since (a
  // commit of another workstation, a write of this one) are dropped, so a
  // document reads the rows as they are when it is posted.
  void DropChangedMasterRows();
  const TItemRow& ItemById(const std::string& InventId);
  const TItemRow& ItemByNo(const std::string& PartNo);
  const TCategoryRow& Category(const std::string& GlCat);
  // PartyAccount through the kept rows.
  std::string KeptPartyAccount(bool Vendor, const std::string& PartyId);

  // ---- Receipts and payments ----
  // The amount the lines of the receipt or payment Key applied to documents,
  // each converted at its document's own rates; false when no line joins a
  // document with a rate.
  bool AppliedAtDocumentRates(const TPaymentSide& Side, const std::string& Key, Currency& Applied);

  // ---- Shared routines ----
  TCTable* NewTable(const char* Name);
  // A component on the company table Name, made on first use; Role tells
  // apart two components on one table.
  TCTable& Table(const std::string& Name, const std::string& Role = "");
  // The party's own receivable (customer) or payable (vendor) account, the
  // default of the settings when it has none.
  std::string PartyAccount(bool Vendor, const std::string& PartyId);
  // The party's own account, trimmed; empty when it has none or is not found.
  std::string OwnPartyAccount(bool Vendor, const std::string& PartyId);
  std::string PartyName(bool Vendor, const std::string& PartyId);
  // True when Acct is a detail account; otherwise an error row (empty or
  // invalid) with Refusal's module, field name and transaction number.
  bool CheckAccount(const std::string& Acct, const TPostingError& Refusal);
  // Reads the rows of Table whose posting flag is "0" or "2", in the order
  // of Index, through Visit; leaves Table open on its primary index. Tables
  // stay open from their first step to the run's end.
  static void ForEachRowToPost(TCTable& Table, std::string_view Index, const std::function<void(TCTable&)>& Visit);
  static TPostingRow ReadPostingRow(TCTable& Table, std::string_view KeyField, std::string No);
  // Posts one row of Table in one transaction: its journal (an old one
  // replaced), the hook, the references marked into the row and its flag
  // "1". A journal the writer refuses (an account that is not a detail
  // account, lines that do not balance) leaves the row as it was and an
  // error row with Refusal's texts and the writer's message. True when posted.
  bool PostRow(TCTable& Table, const TPostingRow& Row, const TJournal& Journal, const TPostingError& Refusal);
  // Writes the journal's references, the posting dates and the flag "1"
  // into the row Row of Table.
  void MarkDocumentPosted(TCTable& Table, const TPostingRow& Row, const TWrittenJournal& Written);
  // English is compared as it is and as the translator gives it.
  bool SameWord(const std::string& Value, const char* English) const;
  void Progress(const std::string& Text, int Position, int Max) {
    if (hooks_.Progress) hooks_.Progress(Text, Position, Max);
  }

  const TPostingHooks& hooks_;
  TPostingOutcome outcome_;
  TDetailChart chart_;
  TPostingErrorLog log_;
  TJournalWriter writer_;
  std::unique_ptr<TComponent> owner_;
  std::vector<TCTable*> tables_;
  std::map<std::string, TCTable*> named_;
  TCTable *invoHd_, *invoDt_, *receHd_, *receDt_, *expeDt_, *items_, *itemsByNo_, *categories_,
      *customers_, *vendors_;
  std::map<std::string, TItemRow> itemsById_, itemRowsByNo_;
  std::map<std::string, TCategoryRow> categoryRows_;
  // The own accounts of customers [0] and vendors [1].
  std::map<std::string, std::string> partyAccounts_[2];
  // The fields of sales [0] and purchase [1] headers and lines, and of a
  // posted row's mark.
  TFieldSlots<kDocFieldCount> docFields_[2];
  TFieldSlots<kLineFieldCount> lineFields_[2];
  TFieldSlots<1> unitCostField_;
  TFieldSlots<kMarkFieldCount> markFields_;
};

}  // namespace posting
}  // namespace norvik
