#pragma once

// Receipts entered on a sales document: each entry is a receipt line
// (ARPDT.DB) applied to the document with its own receipt header (ARPHD.DB,
// BAT "Q"; on a credit memo a refund header in REFUND.DB). Entries are
// edited in memory next to the document, per document, and written in the
// document's save transaction (ufSaveWithReceipts), so a failed save leaves
// no receipt behind.
//
// A credit memo's amounts are stored negative, so are its refunds: what a
// receipt does to an invoice's balance, a refund does mirrored to a credit
// memo's (a refund typed 30 on a balance of -100 applies -30).
//
// Receipt kinds are positions in the company's list "AR_TRAN_TYPE": 0 is a
// cash receipt, 2 and 4 are negative kinds (stored negative, they raise the
// document's balance), the others positive non-cash kinds. TRAN_TYPE stores
// the company list's own word, never the user's translation of it, and a
// stored word is recognised in either form; the posting run compares the
// same stored word (in English or through its translation), so the form and
// the posting agree whatever the user's language.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/payment_entries.h"
#include "documents/sales_document.h"
#include "documents/sales_store.h"

namespace norvik {

class TCTable;

// The kinds and entries are those of every document's money entries
// (payment_entries.h); a receipt entry's line is an ARPDT row, its header
// an ARPHD row.
using TReceiptKind = TPaymentKind;
inline TReceiptKind ufReceiptKindAt(int Index) { return ufPaymentKindAt(Index); }
inline int ufReceiptTypeIndex(std::string_view TranType, const std::vector<std::string>& List,
                              const std::function<std::string(const std::string&)>& Translate) {
  return ufPaymentTypeIndex(TranType, List, Translate);
}
using TReceiptEntry = TPaymentEntry;

// The receipts of one document, with the state the receipts page keeps per
// document (never shared between open documents).
struct TSalesReceipts {
  std::vector<TReceiptEntry> Entries;
  // Stored entries deleted since the last save, deleted by the next one.
  std::vector<TReceiptEntry> Deleted;
  // The receipt headers' balance left over: set to 0 when an amount is cut
  // to the document's balance, lowered when a line of a shared receipt goes.
  Currency ExcessAmount;
};

// The keys a new receipt draws from the counters "ARPDT_ID", "ARPHD_ID",
// "PAID_NO".
struct TReceiptKeys {
  std::string ArpdtId, ArphdId, PaidNo;
};

struct TReceiptEnv {
  std::function<std::string(const std::string&)> Translate;
  std::vector<std::string> TypeList;  // "AR_TRAN_TYPE" as stored
  std::string FirstPaidType;          // the first item of the pay-by list
  TDateTime Now = 0;
};

// The receipt kinds and pay-by kinds a company's lists offer: TypeRow and
// PayByRow are the items of "AR_TRAN_TYPE" and "ArPaidType". In country 14
// every receipt on a document is a cash payment: the kinds are only
// "Payment" and the pay-by kinds only "Cash".
void upReceiptLists(TReceiptEnv& Env, int Country, std::vector<std::string> TypeRow,
                    std::vector<std::string> PayByRow);

// The table of the receipt headers of a document of Kind: "REFUND.DB" for
// credit memos, "ARPHD.DB" otherwise.
const char* ufReceiptHeaderTable(TSalesKind Kind);

// The rates of the document's currency as the currency table Currencies
// (CUR.DB) holds them; none for a document in the home currency or a
// currency the table lacks (the receipt's rates then stay empty).
std::optional<TCurrencyRates> ufReceiptRates(const TSalesDocument& Doc, TCTable& Currencies);

// A new entry of Doc: the line's defaults from the document (amounts, dates,
// currency and the rates given, empty without), TRAN_TYPE the first type;
// its header copies the line, BAT "Q", PAID_AMT, APPLIED and BALANCE 0.
// Returns its index.
std::size_t upNewReceipt(const TSalesDocument& Doc, TSalesReceipts& Receipts, const TReceiptKeys& Keys,
                         const TReceiptEnv& Env, std::optional<TCurrencyRates> Rates);

// Why the entry at Index may not be changed here: a receipt entered in the
// receipts form (BAT not "Q") is changed there. Empty when it may.
std::string ufReceiptEditRefusal(const TSalesReceipts& Receipts, std::size_t Index,
                                 const std::function<std::string(const std::string&)>& Translate = {});

// Changes the type of the entry at Index (a new entry only): TRAN_TYPE the
// list's word, PAID_TYPE cleared for a non-cash kind; the amount is taken
// again so its sign and the header follow the type.
void upSetReceiptType(TSalesDocument& Doc, TSalesReceipts& Receipts, std::size_t Index, int TypeIndex,
                      const TReceiptEnv& Env);

// The amount typed into the entry at Index: signed by the kind, cut to the
// document's balance (plus what the entry already applied), the receipt
// header's paid amount following it for a cash receipt; the document's
// applied amount and balance move by the difference. Returns the refusal of
// ufReceiptEditRefusal (nothing changed), empty when taken.
std::string upEnterReceiptAmount(TSalesDocument& Doc, TSalesReceipts& Receipts, std::size_t Index, Currency Amount,
                                 const std::function<std::string(const std::string&)>& Translate = {});

// Deletes the entry at Index. In countries 8 and 14 a receipt entered in the
// receipts form (BAT not "Q") is refused with the message returned. The
// document's applied amount drops by what the line applied; a shared
// receipt's header keeps its other lines and lowers APPLIED.
std::string ufDeleteReceipt(TSalesDocument& Doc, TSalesReceipts& Receipts, std::size_t Index,
                            const std::function<std::string(const std::string&)>& Translate = {});

// The stored receipt entries of the document Doc (its ARPDT rows and their
// headers). Table opens a company table.
void upLoadReceipts(const TSalesDocument& Doc, TSalesReceipts& Receipts, const TReceiptEnv& Env,
                    const std::function<TCTable&(std::string_view)>& Table);

// Saves Doc with its receipts in one transaction: the deleted lines and
// their headers (a shared receipt keeps its header with APPLIED lowered),
// then every entry's line and header (APPLIED moved by the line's change
// since its last save, BALANCE = PAID_AMT - APPLIED, the bank's GL account,
// the posting flags on invoices; a header with PAID_AMT 0 is not kept).
// Each new, changed or deleted line and each header that took money gets
// an audit row. In country 14 a receipt counts as cash (CASH_AMT =
// PAID_AMT, CHECK_AMT 0); elsewhere a bank without a GL account refuses the
// save. A document or receipt another workstation changed since it was
// loaded refuses the save (Changed); what the receipts add is cut to the
// balance the file holds. On success Receipts holds what was written.
TStoreResult ufSaveWithReceipts(TSalesStore& Store, TSalesDocument& Doc, TSalesReceipts& Receipts,
                                const std::function<std::string(const std::string&)>& Translate = {});

}  // namespace norvik
