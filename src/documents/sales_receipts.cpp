/*
 * Keeps the receipts entered on a sales document in step with its balance in memory, then stores
 * both together. A new receipt starts from the header's values, and typing an amount, changing its
 * type or deleting it runs through the shared entry functions, which recalculate the document
 * through a callback. Deleted entries that were already stored wait in a list until the next save.
 * Saving passes a writer to the store, which runs it inside its own transaction, and the in-memory
 * lists change only when that save succeeds.
 */
#include "documents/sales_receipts.h"

#include <memory>
#include <utility>

#include "common/money.h"
#include "common/program_settings.h"
#include "common/table_utils.h"
#include "common/text_helpers.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

// The receipt lines with their headers; a credit memo's refunds keep their
// headers in the refund table.
TPaymentTables ReceiptTables(TSalesKind Kind) {
  // The values meet the members of TPaymentTables by position, so their order must follow that
  // type. Only the header table depends on Kind; refund lines share ARPDT.DB with the receipts.
  return {"ARPDT.DB",
          ufReceiptHeaderTable(Kind),
          "ARPDT_ID",
          "ARPHD_ID",
          "INVOHD_ID",
          "CUST_NAME",
          {"ARPHD_ID", "PAID_NO", "PAID_TYPE", "REF_NO", "PAID_DATE", "CUST_ID", "TRAN_DATE", "TRAN_TYPE", "NOTE",
           "BANK_NO"},
          {"REF_NO", "APPL_AMT", "PAID_TYPE", "PAID_DATE", "BANK_NO"}};
}

// A credit memo's amounts run negative, its refunds mirrored.
TAppliedDocument AppliedSales(TSalesDocument& Doc) {
  // The callback holds Doc by reference, so the result may be used only while that document lives;
  // callers here build it for a single call.
  return {Doc.Header, [&Doc] { upRecalcSalesDocument(Doc); }, Doc.Kind == TSalesKind::CreditMemo ? -1 : 1};
}

}  // namespace

void upReceiptLists(TReceiptEnv& Env, int Country, std::vector<std::string> TypeRow,
                    std::vector<std::string> PayByRow) {
  // The company's own rows are dropped before anything is stored in Env, so FirstPaidType follows
  // the replaced list too.
  if (Country == 14) {
    TypeRow = {"Payment"};
    PayByRow = {"Cash"};
  }
  Env.TypeList = std::move(TypeRow);
  Env.FirstPaidType = PayByRow.empty() ? std::string() : PayByRow.front();
}

const char* ufReceiptHeaderTable(TSalesKind Kind) {
  return Kind == TSalesKind::CreditMemo ? "REFUND.DB" : "ARPHD.DB";
}

std::optional<TCurrencyRates> ufReceiptRates(const TSalesDocument& Doc, TCTable& Currencies) {
  return ufCurrencyRates(Doc.Header.Text("CUR_ID"), Currencies);
}

// The keys must be drawn beforehand. Nothing is applied to the document here: DUE_AMT is the
// balance at this moment, and the amount comes later through upEnterReceiptAmount.
std::size_t upNewReceipt(const TSalesDocument& Doc, TSalesReceipts& Receipts, const TReceiptKeys& Keys,
                         const TReceiptEnv& Env, std::optional<TCurrencyRates> Rates) {
  const TSalesRow& d = Doc.Header;
  TReceiptEntry e = ufNewEntry(Env.Now, Env.TypeList, Env.FirstPaidType, Rates);
  TSalesRow& l = e.Line;
  l.Set("ARPDT_ID", Keys.ArpdtId);
  l.Set("ARPHD_ID", Keys.ArphdId);
  l.Set("PAID_NO", Keys.PaidNo);
  l.Set("CUST_ID", d.Text("CUST_ID"));
  l.Set("INVO_AMT", d.Money("TOTAL"));
  l.Set("DUE_AMT", d.Money("BALANCE"));
  l.Set("INVO_DATE", Variant::FromDate(Doc.DocDate()));
  upCopyRowFields(l, d, {"DUE_DATE", "DISC_DATE", "CUR_ID"});
  TSalesRow& h = e.Header;
  // Copied only after the line is filled, since the header takes its key, number and customer from
  // it; copied earlier, they would be missing.
  upCopyRowFields(h, l, {"ARPHD_ID", "PAID_NO", "PAID_TYPE", "REF_NO", "PAID_DATE", "CUST_ID", "TRAN_DATE",
                         "TRAN_TYPE", "CUR_ID", "RATE_FR", "RATE_TO"});
  upCopyRowFields(h, d, {"CUST_NAME", "SALE_ID"});
  Receipts.Entries.push_back(std::move(e));
  // The index stays right only until an entry before it is deleted, as ufDeleteReceipt closes the
  // gap.
  return Receipts.Entries.size() - 1;
}

std::string ufReceiptEditRefusal(const TSalesReceipts& Receipts, std::size_t Index,
                                 const std::function<std::string(const std::string&)>& Translate) {
  if (!ufEntryFromOtherForm(Receipts.Entries.at(Index))) return {};
  return ufEntryText(Translate, "Please go to Receipts option to modify.");
}

void upSetReceiptType(TSalesDocument& Doc, TSalesReceipts& Receipts, std::size_t Index, int TypeIndex,
                      const TReceiptEnv& Env) {
  TReceiptEntry& e = Receipts.Entries.at(Index);
  if (!e.IsNew) return;  // the type of a saved receipt stays
  e.TypeIndex = TypeIndex;
  const bool inList = TypeIndex >= 0 && static_cast<std::size_t>(TypeIndex) < Env.TypeList.size();
  // An index outside the list stores an empty word, though TypeIndex keeps the number given.
  e.Line.Set("TRAN_TYPE", inList ? Env.TypeList[static_cast<std::size_t>(TypeIndex)] : std::string());
  e.Header.Set("TRAN_TYPE", e.Line.Text("TRAN_TYPE"));
  if (ufReceiptKindAt(TypeIndex) != TReceiptKind::Cash) {
    e.Line.Set("PAID_TYPE", "");
    e.Header.Set("PAID_TYPE", "");
  }
  // The amount already on the line goes through entry again under the new kind, so 50 on an
  // invoice becomes -50 when the type changes to kind 2, and the document's balance follows.
  upEnterReceiptAmount(Doc, Receipts, Index, e.Line.Money("APPL_AMT"));
}

std::string upEnterReceiptAmount(TSalesDocument& Doc, TSalesReceipts& Receipts, std::size_t Index, Currency Amount,
                                 const std::function<std::string(const std::string&)>& Translate) {
  // Checked before the document is touched, so a refusal leaves both the entry and the balance
  // unchanged.
  if (std::string refusal = ufReceiptEditRefusal(Receipts, Index, Translate); !refusal.empty()) return refusal;
  upEnterEntryAmount(AppliedSales(Doc), Receipts.Entries.at(Index), Amount, &Receipts.ExcessAmount);
  return {};
}

std::string ufDeleteReceipt(TSalesDocument& Doc, TSalesReceipts& Receipts, std::size_t Index,
                            const std::function<std::string(const std::string&)>& Translate) {
  TReceiptEntry& e = Receipts.Entries.at(Index);
  const int country = ProgramSettings().gCountry;
  // In other countries a receipt from the receipts form can be deleted here as well.
  if ((country == 14 || country == 8) && ufEntryFromOtherForm(e)) {
    return ufEntryText(Translate, "Please go to Receipts option to delete.");
  }
  // The amount comes off while the entry still exists, and the entry is copied to Deleted before
  // the erase, which ends the reference e. An entry that was never saved has no rows to delete, so
  // it is not remembered.
  ufRemoveEntryAmount(AppliedSales(Doc), e, &Receipts.ExcessAmount);
  if (!e.IsNew) Receipts.Deleted.push_back(e);
  Receipts.Entries.erase(Receipts.Entries.begin() + static_cast<std::ptrdiff_t>(Index));
  return {};
}

void upLoadReceipts(const TSalesDocument& Doc, TSalesReceipts& Receipts, const TReceiptEnv& Env,
                    const std::function<TCTable&(std::string_view)>& Table) {
  // Cleared before the check for a new document, so entries, pending deletions and excess of the
  // document held before never carry over.
  Receipts = TSalesReceipts{};
  if (Doc.IsNew) return;
  upLoadEntries(ReceiptTables(Doc.Kind), Doc.Key(), Env.TypeList, Env.Translate, Table, Receipts.Entries);
}

namespace {

// Writes the receipts of Doc in the save's transaction; Written receives the
// entries as stored.
TStoreResult WriteReceipts(TSalesDocument& Doc, const TSaveContext& C, const TSalesReceipts& Receipts,
                           std::vector<TReceiptEntry>& Written,
                           const std::function<std::string(const std::string&)>& Translate) {
  TEntryWriteHooks hooks;
  if (Doc.Def().LogsDeletion) {
    // Only the journal key and number are logged for a receipt; the document fields that
    // TSalesStore::Delete passes stay empty.
    hooks.LogDeletion = [](const std::string& JourHdId, const std::string& JourNo) {
      upLogDeletion(JourHdId, JourNo, ProgramSettings().gUserId, "", "", "", "", "");
    };
  }
  // Changed receipts of an invoice dated in the open year go to the next posting.
  if (Doc.Kind == TSalesKind::Invoice) {
    hooks.Flags = [](TReceiptEntry& E, const TSalesRow* Stored) {
      upRaiseEntryFlags(E, Stored, {"REF_NO", "APPL_AMT", "PAID_TYPE", "PAID_DATE", "BANK_NO"});
    };
  }
  // Refreshes the line at save time, because customer, total or dates may have changed since the
  // receipt was entered. It also fills INVOHD_ID and INVO_NO, which upNewReceipt leaves out.
  hooks.FromDocument = [&Doc](TReceiptEntry& E) {
    const TSalesRow& d = Doc.Header;
    TSalesRow& l = E.Line;
    E.Header.Set("CUST_NAME", d.Text("CUST_NAME"));
    l.Set("INVOHD_ID", Doc.Key());
    l.Set("CUST_ID", d.Text("CUST_ID"));
    l.Set("INVO_NO", Doc.Number());
    l.Set("INVO_AMT", d.Money("TOTAL"));
    l.Set("DUE_AMT", d.Money("BALANCE"));
    l.Set("INVO_DATE", Variant::FromDate(Doc.DocDate()));
    upCopyRowFields(l, d, {"DUE_DATE", "DISC_DATE"});
  };
  hooks.AuditForm = Doc.Def().Caption;
  hooks.AuditParty = Doc.Header.Text("CUST_NAME");
  return ufWriteEntries(ReceiptTables(Doc.Kind), C, Receipts.Entries, Receipts.Deleted, hooks, Translate, Written);
}

}  // namespace

TStoreResult ufSaveWithReceipts(TSalesStore& Store, TSalesDocument& Doc, TSalesReceipts& Receipts,
                                const std::function<std::string(const std::string&)>& Translate) {
  std::vector<TReceiptEntry> written;
  TStoreResult result = Store.Save(Doc, [&](TSalesDocument& D, const TSaveContext& C) {
    // The writer fills a separate list and starts it empty on each run, so Receipts stays as
    // edited until the outcome is known.
    written.clear();
    return WriteReceipts(D, C, Receipts, written, Translate);
  });
  // After a failed save the entries and the pending deletions remain, ready for another attempt.
  if (result) {
    Receipts.Entries = std::move(written);
    Receipts.Deleted.clear();
  }
  return result;
}

}  // namespace norvik
