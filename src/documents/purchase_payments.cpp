/*
 * Keeps the payments of a purchase document in memory, edits them and writes them along with the
 * document's save. Each payment is a header row and a line row; amount changes pass the purchase's
 * header and its recalculation to the shared entry code. Stored payments that are removed wait in
 * Deleted until a save, and the written entries replace those in memory only once that save has
 * succeeded. The receiving class ties this to its document: for moving, locating and cancelling,
 * the base class acts first and the payments are then read again for the document it shows.
 */
#include "documents/purchase_payments.h"

#include <cstdlib>
#include <iterator>
#include <optional>
#include <utility>

#include "common/counters.h"
#include "common/money.h"
#include "common/program_settings.h"
#include "common/rights.h"
#include "common/table_utils.h"
#include "common/text_helpers.h"
#include "documents/section_arranger.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/core/currency.h"
#include "platform/core/date_time.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

// The initialisers are positional: tables, keys, the field linking to the purchase, the party
// name, then two field lists. Their order must follow the members of TPaymentTables.
const TPaymentTables kPaymentTables{"APPDT.DB", "APPHD.DB", "APPDT_ID", "APPHD_ID", "RECEHD_ID", "VEND_NAME",
                                    {"APPHD_ID", "PAID_DATE", "PAID_TYPE", "REF_NO", "VEND_ID", "TRAN_DATE",
                                     "TRAN_TYPE", "BANK_NO", "BANK_ACCT", "NOTE", "PAY_NAME"},
                                    {"TRAN_TYPE", "PAID_TYPE", "REF_NO", "PAID_DATE", "APPL_AMT", "NOTE", "BANK_NO",
                                     "BANK_ACCT", "PAY_NAME"}};

// Paired by index with the vendor fields below: upPayeeFollowsKind copies entry i to entry i, so
// both arrays need the same length and order.
constexpr const char* kPayeeAddress[] = {"PAY_ADD1", "PAY_ADD2", "PAY_ADD3", "PAY_ADD4"};
constexpr const char* kVendorAddress[] = {"VEND_ADD1", "VEND_ADD2", "VEND_ADD3", "VEND_ADD4"};

TAppliedDocument AppliedPurchase(TPaidPurchase& Doc) {
  TDocRow& h = Doc.Header;
  std::function<void()> recalc = Doc.Recalc;
  if (!recalc) recalc = [&h] { h.Set("BALANCE", h.Money("TOTAL") - h.Money("APPL_AMT")); };
  return {h, std::move(recalc)};
}

std::string PaymentText(const std::function<std::string(const std::string&)>& Translate, const char* English) {
  return Translate ? Translate(English) : std::string(English);
}

}  // namespace

// Blank text counts as zero, so clearing the cell clears the amount; nullopt is left for text that
// does not parse, which the caller reports.
std::optional<Currency> ufTypedAmount(const std::string& Text) {
  const std::string text = ufTrimStr(Text);
  if (text.empty()) return Currency(0);
  Currency value;
  if (!TryStrToCurr(text, value, DefaultFormatSettings())) return std::nullopt;
  return value;
}

// The position in this list matters, not the wording: TypeIndex points into it, and
// ufPaymentKindAt is given the index alone. Country 14 has the single kind whatever the memo says.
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
  // The copy comes after the line's keys, vendor and currency are set; made earlier, the header
  // would lack them. The payee is settled afterwards, on both rows.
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
  // Read before PAY_NAME is filled, because the loop below still has to know whether the payee was
  // missing. The vendor's address comes only together with the vendor's name; a payee already
  // entered keeps its own address on a cash payment.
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
  // An index outside the list leaves TRAN_TYPE blank instead of reading past the end of the list.
  e.Line.Set("TRAN_TYPE", inList ? Env.TypeList[static_cast<std::size_t>(TypeIndex)] : std::string());
  e.Header.Set("TRAN_TYPE", e.Line.Text("TRAN_TYPE"));
  // Turning a payment into an adjustment clears its pay-by, so a change back to cash finds it
  // blank and takes the first one again. A pay-by already chosen is kept.
  if (ufPaymentKindAt(TypeIndex) == TPaymentKind::Cash && ufTrimStr(e.Line.Text("PAID_TYPE")).empty()) {
    e.Line.Set("PAID_TYPE", Env.FirstPaidType);
    e.Header.Set("PAID_TYPE", Env.FirstPaidType);
  }
  upPayeeFollowsKind(Document.Header, e);
  // The amount is entered again unchanged so that the shared amount code and the recalculation run
  // with the new TypeIndex, which therefore has to be set before this call.
  upEnterPaymentAmount(Document, Payments, Index, e.Line.Money("APPL_AMT"));
}

// An index past the last entry throws from at(); ufSetPaymentText checks the index before it comes
// here.
void upEnterPaymentAmount(TPaidPurchase Document, TPurchasePayments& Payments, std::size_t Index, Currency Amount) {
  upEnterEntryAmount(AppliedPurchase(Document), Payments.Entries.at(Index), Amount, nullptr);
}

// Routes the text by field name: the amount and the kind go through their own methods because they
// touch the document's totals, the other fields go straight into the rows. A returned text is a
// refusal to show. An empty one means taken, but also ignored, as with an index past the end or a
// payee address on an adjustment.
std::string ufSetPaymentText(TPaidPurchase Document, TPurchasePayments& Payments, std::size_t Index,
                             std::string_view Field, const std::string& Text, const TPaymentEnv& Env) {
  if (Index >= Payments.Entries.size()) return {};
  if (std::string refusal = ufPaymentEditRefusal(Payments, Index, Env.Translate); !refusal.empty()) return refusal;
  TPaymentEntry& e = Payments.Entries[Index];
  if (SameText(Field, "APPL_AMT")) {
    const std::optional<Currency> amount = ufTypedAmount(Text);
    if (!amount) return PaymentText(Env.Translate, "Invalid number.");
    // An amount whose totals money cannot hold is refused like any text that
    // is no number, the document and the entry as they were.
    const TDocRow header = Document.Header;
    // Full copies, since the exception can come when the header or the entry has already been
    // changed; the catch puts both back.
    const TPaymentEntry entry = e;
    try {
      upEnterPaymentAmount(Document, Payments, Index, ufRoundMoney(*amount));
    } catch (const EMathError&) {
      Document.Header = header;
      Payments.Entries[Index] = entry;
      return PaymentText(Env.Translate, "Invalid number.");
    }
    return {};
  }
  if (SameText(Field, "TRAN_TYPE")) {
    // The kind arrives as its list index in text form, "2" for the third kind; atoi turns text
    // without a leading number into 0, the first kind.
    upSetPaymentType(Document, Payments, Index, std::atoi(Text.c_str()), Env);
    return {};
  }
  if (SameText(Field, "PAID_DATE")) {
    TDateTime date = 0;
    if (!TryStrToDate(ufTrimStr(Text), date, ProgramSettings().FormatSettings)) {
      return PaymentText(Env.Translate, "Invalid date.");
    }
    e.Line.Set(Field, Variant::FromDate(date));
    return {};
  }
  const bool payment = ufPaymentKindAt(e.TypeIndex) == TPaymentKind::Cash;
  // Both rows take the name: upPayeeFollowsKind reads it from the header and copies it over the
  // line's, so a name set on the line alone would be lost at the next change of kind.
  if (SameText(Field, "PAY_NAME")) {
    e.Header.Set(Field, Text);
    e.Line.Set(Field, Text);
    return {};
  }
  for (const char* address : kPayeeAddress) {
    if (!SameText(Field, address)) continue;
    if (payment) e.Header.Set(address, Text);  // an adjustment pays nobody
    return {};
  }
  // An adjustment had its pay-by and bank cleared when its kind was set, and this keeps them from
  // being typed back in. What passes is trimmed and goes to the line row only.
  if (!payment && (SameText(Field, "PAID_TYPE") || SameText(Field, "BANK_NO"))) return {};
  e.Line.Set(Field, ufTrimStr(Text));
  return {};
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
  // Only countries 14 and 8 refuse to delete an entry made in another form. Elsewhere it can be
  // deleted here, although ufPaymentEditRefusal still blocks changing it.
  if ((country == 14 || country == 8) && ufEntryFromOtherForm(e)) {
    return ufEntryText(Translate, "Please go to Payment option to delete.");
  }
  // The amount comes off the document while the entry still exists; the erase below ends the life
  // of the reference e. Only a stored entry is kept in Deleted, because a new one has no rows in
  // the tables to remove.
  ufRemoveEntryAmount(AppliedPurchase(Document), e, nullptr);
  if (!e.IsNew) Payments.Deleted.push_back(e);
  Payments.Entries.erase(Payments.Entries.begin() + static_cast<std::ptrdiff_t>(Index));
  return {};
}

void upLoadPayments(const std::string& Key, TPurchasePayments& Payments, const TPaymentEnv& Env,
                    const std::function<TCTable&(std::string_view)>& Table) {
  // Emptied first, so that deletions pending for the document shown before cannot be written with
  // this one.
  Payments = TPurchasePayments{};
  upLoadEntries(kPaymentTables, Key, Env.TypeList, Env.Translate, Table, Payments.Entries);
}

TStoreResult ufWritePayments(const TDocRow& Document, TPaymentDocument Kind, const TSaveContext& Context,
                             const TPurchasePayments& Payments, std::vector<TPaymentEntry>& Written,
                             const std::function<std::string(const std::string&)>& Translate) {
  // The hooks hold what differs between a bill, a receiving and a debit memo, and ufWriteEntries
  // does the writing. They refer to Document, so they are good only for the length of this call.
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
  // A debit memo gets no Flags hook, so its changes are not compared with the stored row by this
  // code.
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
  // Links the entry to the purchase at write time: upNewPayment sets neither RECEHD_ID nor
  // INVO_NO. A batch already on the header stays, and a blank one becomes the quick batch.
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

// Deleted has to be emptied along with the swap, or the next save would be handed the same
// deletions again.
void upPaymentsSaved(TPurchasePayments& Payments, std::vector<TPaymentEntry> Written) {
  Payments.Entries = std::move(Written);
  Payments.Deleted.clear();
}

// The result refers to Doc through its header and its recalculation, so it must not be kept longer
// than the document. With this recalculation the line amounts and all header totals are renewed,
// not just BALANCE.
TPaidPurchase ufPaidPurchase(TPurchaseDocument& Doc) {
  return {Doc.Header, [&Doc] { upRecalcPurchaseDocument(Doc); }};
}

TPurchaseSaveWriter ufPaymentsWriter(TPurchaseKind Kind, const TPurchasePayments& Payments,
                                     std::vector<TPaymentEntry>& Written,
                                     const std::function<std::string(const std::string&)>& Translate) {
  // Kinds other than Receiving are written as a debit memo, with that kind's audit caption and
  // without flags.
  const TPaymentDocument kind =
      Kind == TPurchaseKind::Receiving ? TPaymentDocument::Receiving : TPaymentDocument::DebitMemo;
  // Payments and Written are captured by reference and must live until the save has run; the kind
  // and the translator are copies. Written is cleared at the start so that a repeated run does not
  // add to the results of the one before.
  return [kind, &Payments, &Written, Translate](TPurchaseDocument& D, const TSaveContext& C) {
    Written.clear();
    return ufWritePayments(D.Header, kind, C, Payments, Written, Translate);
  };
}

TStoreResult ufSaveWithPayments(TPurchaseStore& Store, TPurchaseDocument& Doc, TPurchasePayments& Payments,
                                const std::function<std::string(const std::string&)>& Translate) {
  std::vector<TPaymentEntry> written;
  TStoreResult result = Store.Save(Doc, ufPaymentsWriter(Doc.Kind, Payments, written, Translate));
  // On a failed save Payments is left alone, its Deleted list included, so the same changes can be
  // saved again.
  if (result) upPaymentsSaved(Payments, std::move(written));
  return result;
}

// ---- The payment tables outside a save --------------------------------------------------------

TPurchasePaymentStore::TPurchasePaymentStore(TDocumentStoreEnv Env) : TDocumentStore(std::move(Env), "APPHD.DB") {}

TStoreResult TPurchasePaymentStore::NewPayment(const TDocRow& Document, TPurchasePayments& Payments,
                                               const TPaymentEnv& Env, std::size_t& Index) {
  try {
    TCTable& ids = Table("ID.DB", true);
    // Braced initialisers are evaluated left to right, so the line's key is drawn before the
    // header's.
    const TPaymentKeys keys{ufGetNextNo(ids, "APPDT_ID"), ufGetNextNo(ids, "APPHD_ID")};
    // The currency's rates, the document's own when the currency table lacks them.
    const TCurrencyRates rates =
        ufCurrencyRates(Document.Text("CUR_ID"), Table("CUR.DB"))
            .value_or(TCurrencyRates{Document.Number("RATE_FR"), Document.Number("RATE_TO")});
    // Comes after the counters and the rate lookup, which can throw: a failure there adds no entry
    // and leaves Index as it was.
    Index = upNewPayment(Document, Payments, keys, Env, rates.RateFr, rates.RateTo);
    return {};
  } catch (const std::exception& error) {
    return Failure(error);
  }
}

TStoreResult TPurchasePaymentStore::Load(const std::string& Key, TPurchasePayments& Payments,
                                         const TPaymentEnv& Env) {
  try {
    // Another workstation may have changed them since the last read.
    CloseAll();
    // Read into a separate set and moved over at the end, so an exception midway leaves the
    // caller's payments whole. A blank key gives an empty set.
    TPurchasePayments loaded;
    if (!ufTrimStr(Key).empty()) {
      upLoadPayments(Key, loaded, Env, [this](std::string_view Name) -> TCTable& { return Table(Name); });
    }
    Payments = std::move(loaded);
    return {};
  } catch (const std::exception& error) {
    return Failure(error);
  }
}

std::string TPurchasePaymentStore::ufBankWithoutAccount(const std::string& BankNo) {
  const std::string bank = ufTrimStr(BankNo);
  if (ProgramSettings().gCountry == 14 || bank.empty()) return {};
  TCTable& banks = Table("BANK.DB");
  banks.Refresh();
  // FindKey searches by the current index, so the bank-number index must be selected first. A bank
  // that is not found gets the same message as one with a blank ACCT_NO.
  banks.SetIndexName("byBANK_NO");
  if (banks.FindKey({Variant(bank)}) && !ufTrimStr(banks.FieldByName("ACCT_NO")->AsString()).empty()) return {};
  return T("This Bank Account did not setup GL Account No,") + " " + T("please select other bank account with") +
         " " + T("GL Account No already setup!");
}

// ---- A receiving with its payments ------------------------------------------------------------

TReceivingTransDocument::TReceivingTransDocument(TDocumentStoreEnv Env)
    : TPurchaseTransDocument(TPurchaseKind::Receiving, Env), translate_(Env.Translate), paymentStore_(Env) {
  env_.Translate = translate_;
  // An empty memo yields the built-in kinds, so payments can be added before SetPaymentLists is
  // called.
  env_.TypeList = ufPaymentTypeList("");
}

void TReceivingTransDocument::SetPaymentLists(const std::string& KindsMemo, const std::vector<std::string>& PayBy) {
  env_.TypeList = ufPaymentTypeList(KindsMemo);
  // front() on an empty vector is undefined, hence the test; without pay-bys the proposal is
  // blank.
  env_.FirstPaidType = PayBy.empty() ? std::string() : PayBy.front();
}

// A new document has no stored payments to read. When loading fails the list is emptied as well,
// so the payments of the previous document do not stay under this one.
void TReceivingTransDocument::ReloadPayments() {
  if (Document().IsNew) {
    payments_ = TPurchasePayments{};
    return;
  }
  if (!paymentStore_.Load(Document().Key(), payments_, env_)) payments_ = TPurchasePayments{};
}

std::string TReceivingTransDocument::SetHeaderText(std::string_view Field, const std::string& Text) {
  // A receiving with payments keeps the vendor they were made to.
  if (SameText(Field, "VEND_NAME") && !payments_.Entries.empty()) return {};
  return TPurchaseTransDocument::SetHeaderText(Field, Text);
}

std::string TReceivingTransDocument::New() {
  std::string failure = TPurchaseTransDocument::New();
  payments_ = TPurchasePayments{};
  return failure;
}

std::string TReceivingTransDocument::Save() {
  std::vector<TPaymentEntry> written;
  SetSaveWriter(ufPaymentsWriter(TPurchaseKind::Receiving, payments_, written, translate_));
  // A failed save wrote nothing, and the store leaves the receiving's header
  // as it was: the receiving and its payments stay as entered.
  const std::string failure = TPurchaseTransDocument::Save();
  // The writer refers to the local vector above, so it is taken off before this method returns; a
  // later save would otherwise write into a vector that is gone.
  SetSaveWriter({});
  if (failure.empty()) upPaymentsSaved(payments_, std::move(written));
  return failure;
}

std::string TReceivingTransDocument::Cancel() {
  std::string failure = TPurchaseTransDocument::Cancel();
  // Runs after the base Cancel because it reads the key and IsNew of the document now shown.
  // Unsaved entries vanish and payments removed since the last save come back, as removals reach
  // the tables only at a save.
  ReloadPayments();
  return failure;
}

std::string TReceivingTransDocument::Delete() {
  std::string failure = TPurchaseTransDocument::Delete();
  // A refused deletion leaves the document in place, so its payments stay too.
  if (failure.empty()) payments_ = TPurchasePayments{};
  return failure;
}

bool TReceivingTransDocument::Move(TTransMove Move, bool& AtEnd, bool& AtOtherEnd) {
  const bool moved = TPurchaseTransDocument::Move(Move, AtEnd, AtOtherEnd);
  // Without a move the same document is still shown, and reloading would throw away its unsaved
  // payment edits. LocateNumber keeps to the same rule.
  if (moved) ReloadPayments();
  return moved;
}

bool TReceivingTransDocument::LocateNumber(const std::string& Number) {
  const bool found = TPurchaseTransDocument::LocateNumber(Number);
  if (found) ReloadPayments();
  return found;
}

// The returned index means something only while Refusal is empty, since 0 is also the index of a
// first payment. A single space marks a refusal that has no message of its own.
std::size_t TReceivingTransDocument::AddPayment(std::string& Refusal) {
  Refusal.clear();
  TPurchaseDocument& doc = Document();
  // Without the right, or in a closed period, no payment is started.
  const TRightAdd right = doc.IsNew ? TRightAdd::AlsoAdd : TRightAdd::ModifyOnly;
  if (ReadOnly() || !ufHasModifyRight(doc.Def().RightsName, right) || ufInClosedPeriod(doc.DocDate())) {
    Refusal = " ";
    return 0;
  }
  // Set anew for each payment, because env_ lives as long as the document and would otherwise hand
  // on the time of the previous one.
  env_.Now = Now();
  std::size_t index = 0;
  const TStoreResult made = paymentStore_.NewPayment(doc.Header, payments_, env_, index);
  if (!made) Refusal = made.Message;
  return index;
}

std::string TReceivingTransDocument::SetPaymentText(std::size_t Index, std::string_view Field,
                                                    const std::string& Text) {
  if (ReadOnly()) return {};
  return ufSetPaymentText(ufPaidPurchase(Document()), payments_, Index, Field, Text, env_);
}

std::string TReceivingTransDocument::DeletePayment(std::size_t Index) {
  // The index is tested here because ufDeletePayment reaches the entry through at(), which throws
  // when it is out of range.
  if (ReadOnly() || Index >= payments_.Entries.size()) return {};
  return ufDeletePayment(ufPaidPurchase(Document()), payments_, Index, translate_);
}

}  // namespace norvik
