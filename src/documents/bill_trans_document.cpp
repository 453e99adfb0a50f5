/*
 * Turns text typed into a bill form into changes of one in-memory TBill, and its values back into
 * text. Header, line and payment edits pass through ReadOnly first, then go to the bill functions
 * or to the store, which looks up vendors and accounts and does the reading and writing. Stored
 * bills are browsed by fetching the store's list of numbers and keys afresh and loading the chosen
 * key over bill_. Most editing calls answer with a message, where an empty string means there is
 * nothing to tell the user.
 */
#include "documents/bill_trans_document.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "common/money.h"
#include "common/program_settings.h"
#include "common/rights.h"
#include "common/text_helpers.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

// The configured decimals are held between 0 and 4: with 2, 1234.5 becomes "1234.50", and a
// setting of 6 is treated as 4.
std::string AmountText(Currency Value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", std::clamp(ufMoneyDecimals(TMoneyKind::Amount), 0, 4),
                Value.ToDouble());
  return buffer;
}

}  // namespace

// Members are initialised in the order they are declared, so storeEnv_ has its copy before Env is
// moved into store_. Declaring store_ ahead of storeEnv_ would break this.
TBillTransDocument::TBillTransDocument(TDocumentStoreEnv Env) : storeEnv_(Env), store_(std::move(Env)) {
  env_.Translate = storeEnv_.Translate;
  env_.TypeList = ufPaymentTypeList("");
}

TBillTransDocument::~TBillTransDocument() = default;

std::string TBillTransDocument::T(const std::string& English) const {
  // Translate may be unset; calling an empty function object would throw, so the English text is
  // used as it is.
  return storeEnv_.Translate ? storeEnv_.Translate(English) : English;
}

void TBillTransDocument::SetPaymentLists(const std::string& KindsMemo, const std::vector<std::string>& PayBy) {
  env_.TypeList = ufPaymentTypeList(KindsMemo);
  env_.FirstPaidType = PayBy.empty() ? std::string() : PayBy.front();
}

bool TBillTransDocument::ReadOnly() const {
  // A new bill is always editable here; the right to add is checked by the store. For a stored
  // bill the modify right and an open period are both needed.
  if (bill_.IsNew) return false;
  return !ufHasModifyRight(kBillRightsName, TRightAdd::ModifyOnly) || ufInClosedPeriod(bill_.Header.Date("RECE_DATE"));
}

std::string TBillTransDocument::HeaderText(std::string_view Field) const {
  const TDocRow& h = bill_.Header;
  if (SameText(Field, "RECE_DATE") || SameText(Field, "DUE_DATE")) {
    const TDateTime date = h.Date(Field);
    // A date of 0 stands for no date and is shown as empty text.
    return date == 0 ? std::string() : DateToStr(date, ProgramSettings().FormatSettings);
  }
  for (const char* amount : {"TOTAL", "SUBTOTAL", "BALANCE", "APPL_AMT"}) {
    if (SameText(Field, amount)) return AmountText(h.Money(Field));
  }
  return h.Text(Field);
}

// Returns the message to show, or an empty string. Edits that are not allowed, such as those on a
// read-only bill, are dropped without a message.
std::string TBillTransDocument::SetHeaderText(std::string_view Field, const std::string& Text) {
  if (ReadOnly()) return {};
  TDocRow& h = bill_.Header;
  if (SameText(Field, "VEND_NAME")) {
    if (!bill_.IsNew) return {};  // a saved bill keeps its vendor
    const TStoreResult found = store_.SelectVendor(bill_, ufTrimStr(Text));
    // Clearing the name also makes SelectVendor report NotFound, but that is no mistake of the
    // user, so only a name that was typed and not found gives a message.
    return found || ufTrimStr(Text).empty() ? std::string() : found.Message;
  }
  if (SameText(Field, "RECE_DATE") || SameText(Field, "DUE_DATE")) {
    TDateTime date = 0;
    if (!TryStrToDate(ufTrimStr(Text), date, ProgramSettings().FormatSettings)) return T("Invalid date.");
    if (SameText(Field, "RECE_DATE") && ufInClosedPeriod(date)) {
      return T("Transaction date must be after GL closing date.");
    }
    // The bill's date moves its due date by the terms; a typed due date stands.
    if (SameText(Field, "RECE_DATE")) {
      upSetBillDate(bill_, date);
    } else {
      h.Set(Field, Variant::FromDate(date));
    }
    return {};
  }
  if (SameText(Field, "TERM")) {
    upSetBillTerm(bill_, Text);
    return {};
  }
  if (SameText(Field, "TOTAL")) {
    const std::optional<Currency> amount = ufTypedAmount(Text);
    if (!amount) return T("Invalid number.");
    return ufSetBillDueAmount(bill_, ufRoundMoney(*amount), storeEnv_.Translate);
  }
  // Typing into these amounts is ignored without a message; of the amounts, only TOTAL is taken
  // from the user.
  if (SameText(Field, "SUBTOTAL") || SameText(Field, "BALANCE") || SameText(Field, "APPL_AMT")) return {};
  // The remaining fields are stored unchecked. A duplicate RECE_NO is therefore noticed only when
  // the store saves.
  h.Set(Field, Text);
  return {};
}

std::vector<std::string> TBillTransDocument::PartyNames() {
  std::vector<std::string> names;
  // front() is valid because ListRows gives one cell for each field asked for, here exactly one.
  for (const auto& row : store_.ListRows("VENDOR.DB", "byVEND_NAME", {"VEND_NAME"})) names.push_back(row.front());
  return names;
}

std::string TBillTransDocument::LineText(std::size_t Line, std::string_view Field) const {
  // The grid's blank row lies one past the last line, so an index beyond the lines reads as empty.
  if (Line >= bill_.Lines.size()) return {};
  const TDocRow& line = bill_.Lines[Line];
  if (SameText(Field, "AMOUNT")) return AmountText(line.Money(Field));
  return line.Text(Field);
}

// Line may equal the line count, meaning the blank row below the last line. With two lines, text
// typed at 2 creates a line, blank text there does nothing, and 3 is refused.
TLineEditResult TBillTransDocument::SetLineText(std::size_t Line, std::string_view Field, const std::string& Text) {
  TLineEditResult result;
  if (Line > bill_.Lines.size() || ReadOnly()) return {true, false, false, {}};
  if (Line == bill_.Lines.size()) {
    if (ufTrimStr(Text).empty()) return result;
    // The lines already present must pass before another is added.
    if (std::string refusal = ufExpenseLinesRefusal(bill_, storeEnv_.Translate); !refusal.empty()) {
      return {true, false, false, refusal};
    }
    std::size_t index = 0;
    // NewLine appends at the end, so the new position equals Line and the code below can go on
    // using Line.
    const TStoreResult made = store_.NewLine(bill_, index);
    if (!made) return {true, false, false, made.Message};
  }
  if (SameText(Field, "ACCT_NO")) {
    TDocRow account;
    const bool found = store_.FindDetailAccount(Text, account);
    // An account that is unknown or not a detail account is passed as null, leaving
    // ufSetExpenseAccount to decide and word the refusal.
    result.Message = ufSetExpenseAccount(bill_, Line, ufTrimStr(Text), found ? &account : nullptr, storeEnv_.Translate);
    result.Refused = !result.Message.empty();
    return result;
  }
  if (SameText(Field, "AMOUNT")) {
    const std::optional<Currency> amount = ufTypedAmount(Text);
    if (!amount) return {true, false, false, T("Invalid number.")};
    result.Message = ufSetExpenseAmount(bill_, Line, ufRoundMoney(*amount), storeEnv_.Translate);
    result.Refused = !result.Message.empty();
    return result;
  }
  if (SameText(Field, "JOB_NO")) {
    upSetExpenseJob(bill_, Line, Text);
    return result;
  }
  if (SameText(Field, "ACCT_DESC")) bill_.Lines[Line].Set(Field, Text);
  return result;
}

void TBillTransDocument::DeleteLine(std::size_t Line) {
  if (!ReadOnly()) upDeleteExpenseLine(bill_, Line);
}

std::vector<std::vector<std::string>> TBillTransDocument::GridListRows(const TGridLookup& Lookup) {
  std::vector<std::string> fields;
  // The cells come back in the order of Lookup.Shown, so that order must match the columns
  // displayed.
  for (const TGridListColumn& column : Lookup.Shown) fields.push_back(column.Field);
  return store_.ListRows(Lookup.Table, Lookup.Index, fields);
}

std::string TBillTransDocument::New() {
  const TStoreResult result = store_.NewBill(bill_);
  return result ? std::string() : result.Message;
}

std::string TBillTransDocument::Save() {
  const TStoreResult result = store_.Save(bill_);
  return result ? std::string() : result.Message;
}

std::string TBillTransDocument::Cancel() {
  const TStoreResult result = store_.Cancel(bill_, env_);
  return result ? std::string() : result.Message;
}

std::string TBillTransDocument::Delete() {
  const TStoreResult result = store_.Delete(bill_);
  return result ? std::string() : result.Message;
}

// The current bill is found by key, not number. A new bill, or one deleted meanwhile, has no place
// in the list and counts as position -1; the second of three bills is position 1.
bool TBillTransDocument::Move(TTransMove Move, bool& AtEnd, bool& AtOtherEnd) {
  const auto keys = store_.StoredBills();
  const std::string current = bill_.IsNew ? std::string() : bill_.Key();
  auto at = std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return k.second == current; });
  const std::ptrdiff_t index =
      ufMoveIndex(keys.size(), at == keys.end() ? -1 : at - keys.begin(), Move, AtEnd, AtOtherEnd);
  // A negative index means there is nowhere to go; the test also keeps it from being cast to a
  // huge unsigned position.
  return index >= 0 && store_.Load(keys[static_cast<std::size_t>(index)].second, bill_, env_);
}

// Takes the first match in number order; false means either no match or a failed load.
bool TBillTransDocument::LocateNumber(const std::string& Number) {
  for (const auto& [number, key] : store_.StoredBills()) {
    if (SameText(ufTrimStr(number), ufTrimStr(Number))) return static_cast<bool>(store_.Load(key, bill_, env_));
  }
  return false;
}

bool TBillTransDocument::HasDocuments() { return !store_.StoredBills().empty(); }

// Callers must look at Refusal before using the result, because 0 is returned on refusal and is
// also the index of a first payment.
std::size_t TBillTransDocument::AddPayment(std::string& Refusal) {
  Refusal.clear();
  if (ReadOnly()) {
    Refusal = " ";  // refused silently
    return 0;
  }
  // env_ lives as long as the document, so the time is renewed for each payment.
  env_.Now = Now();
  std::size_t index = 0;
  const TStoreResult made = store_.NewPayment(bill_, env_, index);
  if (!made) Refusal = made.Message;
  return index;
}

std::string TBillTransDocument::SetPaymentText(std::size_t Index, std::string_view Field, const std::string& Text) {
  if (ReadOnly()) return {};
  return ufSetPaymentText(ufPaidBill(bill_), bill_.Payments, Index, Field, Text, env_);
}

std::string TBillTransDocument::DeletePayment(std::size_t Index) {
  // An index past the entries is ignored, and the empty answer then looks the same as a deletion
  // that went through.
  if (ReadOnly() || Index >= bill_.Payments.Entries.size()) return {};
  return ufDeletePayment(ufPaidBill(bill_), bill_.Payments, Index, storeEnv_.Translate);
}

}  // namespace norvik
