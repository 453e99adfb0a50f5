#pragma once

// Money entered on a document: the receipts of a sales document (ARPDT/
// ARPHD) and the payments of a purchase document or bill (APPDT/APPHD)
// follow one set of rules, kept here. Each entry is an application line
// with a header of its own (BAT "Q"); entries are edited in memory next to
// the document and written in the document's save transaction.
//
// Kinds are positions in the company's list of transaction types: 0 takes
// money (a cash receipt, a payment), 2 and 4 are stored negative (they
// raise the document's balance), the others are positive adjustments.
// TRAN_TYPE stores the list's own word, never the user's translation, and a
// stored word is recognised in either form; the posting run compares the
// same stored word, so the form and the posting agree.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/document_row.h"
#include "documents/document_store.h"

namespace norvik {

class TCTable;

enum class TPaymentKind { Cash, Positive, Negative };

// The kind of the type at Index of the list (an unknown type, -1, counts as
// a positive adjustment).
TPaymentKind ufPaymentKindAt(int Index);
// The position of the stored word TranType in List, compared as stored or
// as Translate gives the list's word; -1 when it is not in the list.
int ufPaymentTypeIndex(std::string_view TranType, const std::vector<std::string>& List,
                       const std::function<std::string(const std::string&)>& Translate);

struct TPaymentEntry {
  TDocRow Line;    // the application line
  TDocRow Header;  // its header
  int TypeIndex = 0;
  bool IsNew = true;
};

// The batch mark of a header made on a document.
inline constexpr const char* kEntryQuickBatch = "Q";

// The part of the header's APPLIED that is the line's, kept in the line row
// in memory only (no table has this field).
inline constexpr const char* kEntryInHeader = "~IN_HEADER";

// The document an entry applies to: its header row, how its balance
// follows a changed APPL_AMT, and the sign its amounts run by: -1 on a
// document stored negative (a credit memo), whose entries are mirrored (an
// amount typed 30 on a balance of -100 applies -30; "more" is further
// below zero).
struct TAppliedDocument {
  TDocRow& Header;
  std::function<void()> Recalc;
  int Sign = 1;
};

// The rates of the currency CurId as the currency table Currencies (CUR.DB)
// holds them; none for the home currency (CurId empty) or a currency the
// table lacks.
std::optional<TCurrencyRates> ufCurrencyRates(const std::string& CurId, TCTable& Currencies);

// A new entry's defaults on either side: dated Now (PAID_DATE its day), the
// first kind and pay-by, the user, the rates (empty without), no amounts;
// its header BAT "Q", no amounts, the user. The caller adds the keys and
// the party.
TPaymentEntry ufNewEntry(TDateTime Now, const std::vector<std::string>& TypeList, const std::string& FirstPaidType,
                         const std::optional<TCurrencyRates>& Rates);

// The amount typed into an entry: signed by the kind, cut to the document's
// balance (plus what the entry already applied), the header's paid amount
// following it for a money kind; the document's applied amount and balance
// move by the difference. Excess (may be null) is set to 0 when the amount
// is cut.
void upEnterEntryAmount(TAppliedDocument Doc, TPaymentEntry& Entry, Currency Amount, Currency* Excess);
// Takes an entry's amount off its header (a shared header keeps its other
// lines: APPLIED lowered) and off the document; returns the amount removed
// (APPL_AMT + ADJ_AMT). Excess (may be null) drops by the header's balance.
Currency ufRemoveEntryAmount(TAppliedDocument Doc, TPaymentEntry& Entry, Currency* Excess);
// Whether an entry was made in the receipts or payments forms rather than
// on a document (its header's BAT is not "Q").
bool ufEntryFromOtherForm(const TPaymentEntry& Entry);
// English through Translate (identity when unset).
std::string ufEntryText(const std::function<std::string(const std::string&)>& Translate, const std::string& English);
// Fields of From copied into To where From has them.
void upCopyRowFields(TDocRow& To, const TDocRow& From, std::initializer_list<const char*> Fields);
// PAID_AMT, APPLIED and BALANCE of a header set to 0 (and CASH_AMT and
// CHECK_AMT with AlsoCashCheck).
void upClearEntryHeader(TDocRow& Header, bool AlsoCashCheck);

// The tables of one side: receipts or payments.
struct TPaymentTables {
  const char* LineTable;    // "ARPDT.DB"
  const char* HeaderTable;  // "ARPHD.DB"
  const char* LineKey;      // "ARPDT_ID"
  const char* HeaderKey;    // "ARPHD_ID"
  const char* DocumentKey;  // the document's key in the line: "INVOHD_ID"
  const char* PartyName;    // "CUST_NAME"
  // The fields the header takes from its line at save.
  std::vector<const char*> HeaderFromLine;
  // The fields the page edits: a stored line with none of them changed (as
  // the line table holds them) is written again without an audit row.
  std::vector<const char*> EditedFields;
};

// The stored entries of the document Key (its lines and their headers),
// each remembering its amounts as loaded. Table opens a company table.
void upLoadEntries(const TPaymentTables& Tables, const std::string& Key, const std::vector<std::string>& TypeList,
                   const std::function<std::string(const std::string&)>& Translate,
                   const std::function<TCTable&(std::string_view)>& Table, std::vector<TPaymentEntry>& Entries);

// Sends a changed entry dated on or after the GL cut-off to the next
// posting: new (Stored null) or with one of Fields changed, its header's
// flag is raised, and its line's too unless it is a money kind (a payment
// or cash receipt is journalled through its header only).
void upRaiseEntryFlags(TPaymentEntry& Entry, const TDocRow* Stored, std::initializer_list<const char*> Fields);

// What differs between the sides when entries are written.
struct TEntryWriteHooks {
  // A deleted line's or header's journal into the deletion history; unset:
  // none is written.
  std::function<void(const std::string& JourHdId, const std::string& JourNo)> LogDeletion;
  // Raises the posting flags of an entry; Stored is the line as the table
  // holds it (null for a new one).
  std::function<void(TPaymentEntry& Entry, const TDocRow* Stored)> Flags;
  // The line and header take the document's fields.
  std::function<void(TPaymentEntry& Entry)> FromDocument;
  // The audit rows' form name (the form's caption, in English) and the
  // party's name their notes begin with.
  std::string AuditForm;
  std::string AuditParty;
};

// Writes the entries in the save's transaction. A stored line or header
// that another workstation changed since it was loaded (what upLoadEntries
// or the last write left in it) refuses the save first (Context.Changed).
// With Context.Document set, what this save's entries add is cut to the
// document's balance as the file holds it. Then the deleted lines and their
// headers (a shared header keeps its other lines with APPLIED lowered), then
// every entry's line and header, keeping the posting run's fields of the
// stored rows (APPLIED moved by the line's change since
// its last save over what the file holds, BALANCE = PAID_AMT - APPLIED, the
// bank's GL account; a header with PAID_AMT 0 is not kept). Each new,
// changed or deleted line, and its header when that took money, gets an
// audit row through Context.Audit (note: the party's name, 30 characters,
// ", " and the amount). In country 14 an entry on a document is cash
// (CASH_AMT = PAID_AMT, CHECK_AMT 0); elsewhere a bank without a GL account
// refuses the save. Written receives the entries as stored.
TStoreResult ufWriteEntries(const TPaymentTables& Tables, const TSaveContext& Context,
                            const std::vector<TPaymentEntry>& Entries, const std::vector<TPaymentEntry>& Deleted,
                            const TEntryWriteHooks& Hooks,
                            const std::function<std::string(const std::string&)>& Translate,
                            std::vector<TPaymentEntry>& Written);

}  // namespace norvik
