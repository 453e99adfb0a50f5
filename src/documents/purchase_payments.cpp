#include "documents/purchase_payments.h"

#include <iterator>
#include <utility>

#include "common/program_settings.h"
#include "common/table_utils.h"
#include "common/text_helpers.h"
#include "documents/section_arranger.h"
#include "platform/core/conversions.h"

namespace norvik {

namespace {

const TPaymentTables kPaymentTables{"APPDT.DB", "APPHD.DB", "APPDT_ID", "APPHD_ID", "RECEHD_ID", "VEND_NAME",
                                    {"APPHD_ID", "PAID_DATE", "PAID_TYPE", "REF_NO", "VEND_ID", "TRAN_DATE",
                                     "TRAN_TYPE", "BANK_NO", "BANK_ACCT", "NOTE", "PAY_NAME"},
                                    {"TRAN_TYPE", "PAID_TYPE", "REF_NO", "PAID_DATE", "APPL_AMT", "NOTE", "BANK_NO",
                                     "BANK_ACCT", "PAY_NAME"}};

constexpr const char* kPayeeAddress[] = {"PAY_ADD1", "PAY_ADD2", "PAY_ADD3", "PAY_ADD4"};
constexpr const char* kVendorAddress[] = {"VEND_ADD1", "VEND_ADD2", "VEND_ADD3", "VEND_ADD4"};

TAppliedDocument AppliedPurchase(TPaidPurchase& Doc) {
  TDocRow& h = Doc.Header;
  std::function<void()> recalc = Doc.Recalc;
  if (!recalc) recalc = [&h] { h.Set("BALANCE", h.Money("TOTAL") - h.Money("APPL_AMT")); };
  return {h, std::move(recalc)};
}

}  // namespace

std::vector<std::string> ufPaymentTypeList(const std::string& Memo) {
  if (ProgramSettings().gCountry == 14) return {"Payment"};
  std::vector<std::string> list = ufListItems(Memo);
  if (list.empty()) list = {"Payment", "Credit Adjust", "Debit Adjust", "Discount", "Financial Charge"};
  return list;
}

std::size_t upNewPayment(const TDocRow& Document, TPurchasePayments& Payments, const TPaymentKeys& Keys,
                         const TPaymentEnv& Env, double RateFr, double RateTo) {
  TPaymentEntry e = ufNewEntry(Env.Now, Env.TypeList, Env.FirstPaidType, TCurrencyRates{RateFr, RateTo});
  TDocRow& l = e.Line;
  l.Set("APPDT_ID", Keys.AppdtId);
  l.Set("APPHD_ID", Keys.ApphdId);
  l.Set("VEND_ID", Document.Text("VEND_ID"));
  l.Set("CUR_ID", Document.Text("CUR_ID"));
  upCopyRowFields(e.Header, l, {"APPHD_ID", "PAID_DATE", "PAID_TYPE", "VEND_ID", "TRAN_DATE", "TRAN_TYPE", "CUR_ID",
                                "RATE_FR", "RATE_TO"});
  e.Header.Set("VEND_NAME", Document.Text("VEND_NAME"));
  upPayeeFollowsKind(Document, e);
  Payments.Entries.push_back(std::move(e));
  return Payments.Entries.size() - 1;
}

void upPayeeFollowsKind(const TDocRow& Document, TPaymentEntry& Entry) {
  TDocRow& h = Entry.Header;
  const bool payment = ufPaymentKindAt(Entry.TypeIndex) == TPaymentKind::Cash;
  const bool noPayee = ufTrimStr(h.Text("PAY_NAME")).empty();
  if (noPayee) h.Set("PAY_NAME", Document.Text("VEND_NAME"));
  for (std::size_t i = 0; i < std::size(kPayeeAddress); ++i) {
    if (!payment) {
      h.Set(kPayeeAddress[i], "");
    } else if (noPayee) {
      h.Set(kPayeeAddress[i], Document.Text(kVendorAddress[i]));
    }
  }
  Entry.Line.Set("PAY_NAME", h.Text("PAY_NAME"));
  if (!payment) {
    // An adjustment moves no money: no pay-by and no bank.
    for (const char* field : {"PAID_TYPE", "BANK_NO", "BANK_ACCT"}) {
      Entry.Line.Set(field, "");
      h.Set(field, "");
    }
  }
}

void upSetPaymentType(TPaidPurchase Document, TPurchasePayments& Payments, std::size_t Index, int TypeIndex,
                      const TPaymentEnv& Env) {
  TPaymentEntry& e = Payments.Entries.at(Index);
  if (!e.IsNew) return;  // the kind of a saved payment stays
  e.TypeIndex = TypeIndex;
  const bool inList = TypeIndex >= 0 && static_cast<std::size_t>(TypeIndex) < Env.TypeList.size();
  e.Line.Set("TRAN_TYPE", inList ? Env.TypeList[static_cast<std::size_t>(TypeIndex)] : std::string());
  e.Header.Set("TRAN_TYPE", e.Line.Text("TRAN_TYPE"));
  if (ufPaymentKindAt(TypeIndex) == TPaymentKind::Cash && ufTrimStr(e.Line.Text("PAID_TYPE")).empty()) {
    e.Line.Set("PAID_TYPE", Env.FirstPaidType);
    e.Header.Set("PAID_TYPE", Env.FirstPaidType);
  }
  upPayeeFollowsKind(Document.Header, e);
  upEnterPaymentAmount(Document, Payments, Index, e.Line.Money("APPL_AMT"));
}

void upEnterPaymentAmount(TPaidPurchase Document, TPurchasePayments& Payments, std::size_t Index, Currency Amount) {
  upEnterEntryAmount(AppliedPurchase(Document), Payments.Entries.at(Index), Amount, nullptr);
}

std::string ufPaymentEditRefusal(const TPurchasePayments& Payments, std::size_t Index,
                                 const std::function<std::string(const std::string&)>& Translate) {
  if (Index >= Payments.Entries.size() || !ufEntryFromOtherForm(Payments.Entries[Index])) return {};
  return ufEntryText(Translate, "Please go to Payment option to modify.");
}

std::string ufDeletePayment(TPaidPurchase Document, TPurchasePayments& Payments, std::size_t Index,
                            const std::function<std::string(const std::string&)>& Translate) {
  TPaymentEntry& e = Payments.Entries.at(Index);
  const int country = ProgramSettings().gCountry;
  if ((country == 14 || country == 8) && ufEntryFromOtherForm(e)) {
    return ufEntryText(Translate, "Please go to Payment option to delete.");
  }
  ufRemoveEntryAmount(AppliedPurchase(Document), e, nullptr);
  if (!e.IsNew) Payments.Deleted.push_back(e);
  Payments.Entries.erase(Payments.Entries.begin() + static_cast<std::ptrdiff_t>(Index));
  return {};
}

void upLoadPayments(const std::string& Key, TPurchasePayments& Payments, const TPaymentEnv& Env,
                    const std::function<TCTable&(std::string_view)>& Table) {
  Payments = TPurchasePayments{};
  upLoadEntries(kPaymentTables, Key, Env.TypeList, Env.Translate, Table, Payments.Entries);
}

TStoreResult ufWritePayments(const TDocRow& Document, TPaymentDocument Kind, const TSaveContext& Context,
                             const TPurchasePayments& Payments, std::vector<TPaymentEntry>& Written,
                             const std::function<std::string(const std::string&)>& Translate) {
  TEntryWriteHooks hooks;
  const bool bill = Kind == TPaymentDocument::Bill;
  hooks.LogDeletion = [&Document, bill](const std::string& JourHdId, const std::string& JourNo) {
    if (ufTrimStr(JourHdId).empty()) return;  // never posted: nothing to take out of the ledger
    if (bill) {
      upLogDeletion(JourHdId, JourNo, ProgramSettings().gUserId, Document.Text("IRS_NO"), "", "",
                    Document.Text("RECE_NO"), Document.Text("RECEHD_ID"));
    } else {
      upLogDeletion(JourHdId, JourNo, ProgramSettings().gUserId, "", "", "", "", "");
    }
  };
  if (Kind != TPaymentDocument::DebitMemo) {
    // A bill's payment goes again when its kind, amount or pay-by change; a
    // receiving's when its reference, amount, pay-by, date or bank do.
    hooks.Flags = [bill](TPaymentEntry& E, const TDocRow* Stored) {
      if (bill) {
        upRaiseEntryFlags(E, Stored, {"TRAN_TYPE", "APPL_AMT", "PAID_TYPE"});
      } else {
        upRaiseEntryFlags(E, Stored, {"REF_NO", "APPL_AMT", "PAID_TYPE", "PAID_DATE", "BANK_NO"});
      }
    };
  }
  // The form's caption: a bill's, or the purchase kind's.
  hooks.AuditForm = bill ? "Bill"
                         : ufPurchaseKind(Kind == TPaymentDocument::DebitMemo ? TPurchaseKind::DebitMemo
                                                                              : TPurchaseKind::Receiving)
                               .Caption;
  hooks.AuditParty = Document.Text("VEND_NAME");
  hooks.FromDocument = [&Document](TPaymentEntry& E) {
    TDocRow& l = E.Line;
    TDocRow& h = E.Header;
    h.Set("VEND_NAME", Document.Text("VEND_NAME"));
    h.Set("BAT", h.Text("BAT").empty() ? std::string(kEntryQuickBatch) : h.Text("BAT"));
    l.Set("RECEHD_ID", Document.Text("RECEHD_ID"));
    l.Set("VEND_ID", Document.Text("VEND_ID"));
    l.Set("INVO_NO", Document.Text("INVO_NO"));
  };
  return ufWriteEntries(kPaymentTables, Context, Payments.Entries, Payments.Deleted, hooks, Translate, Written);
}

void upPaymentsSaved(TPurchasePayments& Payments, std::vector<TPaymentEntry> Written) {
  Payments.Entries = std::move(Written);
  Payments.Deleted.clear();
}

TPaidPurchase ufPaidPurchase(TPurchaseDocument& Doc) {
  return {Doc.Header, [&Doc] { upRecalcPurchaseDocument(Doc); }};
}

TStoreResult ufSaveWithPayments(TPurchaseStore& Store, TPurchaseDocument& Doc, TPurchasePayments& Payments,
                                const std::function<std::string(const std::string&)>& Translate) {
  const TPaymentDocument kind =
      Doc.Kind == TPurchaseKind::Receiving ? TPaymentDocument::Receiving : TPaymentDocument::DebitMemo;
  std::vector<TPaymentEntry> written;
  TStoreResult result = Store.Save(Doc, [&](TPurchaseDocument& D, const TSaveContext& C) {
    written.clear();
    return ufWritePayments(D.Header, kind, C, Payments, written, Translate);
  });
  if (result) upPaymentsSaved(Payments, std::move(written));
  return result;
}

}  // namespace norvik
