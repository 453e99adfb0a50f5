#include "payments/payment_store.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>

#include "common/counters.h"
#include "common/program_settings.h"
#include "common/rights.h"
#include "common/settings_rows.h"
#include "common/table_utils.h"
#include "common/text_helpers.h"
#include "engine/query/dataset/program_table.h"
#include "payments/vendor_payment.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

constexpr const char* kNoUser = "100001";
constexpr const char* kDeletedMessage = "Record was deleted by another user.";
constexpr const char* kReopenMessage = "Nothing was saved. Please open the payment again.";

TStoreResult Changed(const std::string& What) {
  return {TStoreRefusal::Failed, What};
}

// The open documents a variant offers: the receipts form shows credit memos
// too where its language lists them; the batch and memo forms take invoices
// or bills above zero.
bool DocumentOffered(TPaymentVariant Variant, const TDocRow& Document, Currency Balance) {
  // The kind is looked up only by the variants that ask for it.
  const auto kindIs = [&](const char* Kind) { return SameText(ufTrimStr(Document.Text("TRAN_TYPE")), Kind); };
  switch (Variant) {
    case TPaymentVariant::Receipt: {
      const TLanguages language = ProgramSettings().gLanguage;
      const bool credits = language == English || language == Russian || language == Taiwanese;
      return credits ? Balance != Currency(0) : Balance > Currency(0);
    }
    case TPaymentVariant::ArBatch:
    case TPaymentVariant::CreditApplication:
      return Balance > Currency(0) && kindIs("INVOICE");
    case TPaymentVariant::DebitApplication:
      return Balance > Currency(0) && kindIs("RECEIVE");
    case TPaymentVariant::PayableSelection:
      if (ProgramSettings().gCountry == 14) return Balance != Currency(0) && kindIs("RECEIVE");
      return Balance > Currency(0);
    case TPaymentVariant::VendorPayment:
      return Balance != Currency(0);
  }
  return false;
}

// Memo applications move no money: the party's balance moves by their
// discounts only.
bool PaidMovesPartyBalance(TPaymentVariant Variant) {
  return Variant != TPaymentVariant::CreditApplication && Variant != TPaymentVariant::DebitApplication;
}

std::string UserId() {
  const std::string& user = ProgramSettings().gUserId;
  return user.empty() ? kNoUser : user;
}

bool SameValue(const TDocRow& A, const TDocRow& B, const std::string& Field) {
  return ufTrimStr(A.Text(Field)) == ufTrimStr(B.Text(Field));
}

// The fields of Row that differ from Stored (every field of Row when Stored
// lacks it).
std::vector<std::string> ChangedFields(const TDocRow& Row, const TDocRow& Stored) {
  std::vector<std::string> changed;
  for (const auto& [name, value] : Row.Values()) {
    if (!SameValue(Row, Stored, name)) changed.push_back(name);
  }
  return changed;
}

// Chosen fields of a table's current row, under the table's own field
// names (as upReadTableRow gives them); names the table lacks are skipped.
// The rows it reads share one list of those names.
class TFieldReader {
 public:
  TFieldReader(TCTable& Table, const std::vector<std::string>& Names) {
    std::vector<std::string> names;
    for (const std::string& name : Names) {
      TField* field = Table.FindField(name);
      if (field != nullptr && std::find(fields_.begin(), fields_.end(), field) == fields_.end()) {
        fields_.push_back(field);
        names.push_back(field->FieldName());
      }
    }
    list_ = std::make_shared<const TDocFields>(std::move(names));
  }
  // The row's fields, leaving out those that are blank (Null): a row gives
  // the same empty text, zero and no date for a field it lacks, and the
  // open documents of a large party then hold only the values they have.
  void ReadFilled(TDocRow& Row) const {
    Row = TDocRow(list_);
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      if (fields_[i]->IsNull()) continue;
      if (list_->Names().size() == fields_.size()) {
        Row.SetAt(i, fields_[i]->AsVariant());
      } else {
        Row.Set(fields_[i]->FieldName(), fields_[i]->AsVariant());
      }
    }
  }

 private:
  std::vector<TField*> fields_;
  std::shared_ptr<const TDocFields> list_;
};

// The fields of a line a save fills from the header, the document and the
// application, in the order TLineMaker gives their values.
std::vector<std::string> LineFields(const TPaymentSideDef& Def) {
  std::vector<std::string> fields{Def.LineKey,   Def.HeaderKey, "TRAN_TYPE", "PAID_TYPE",  "BANK_NO",
                                  "REF_NO",      "NOTE",        "PAID_DATE", "TRAN_DATE",  Def.DocumentKey,
                                  Def.PartyKey,  "INVO_NO",     "APPL_AMT",  "ADJ_AMT",    "OLD_APPL_AMT"};
  if (Def.Side == TPaymentSide::Receivable) {
    fields.insert(fields.end(), {"PAID_NO", "INVO_DATE", "DUE_DATE", "DISC_DATE", "INVO_AMT", "DUE_AMT"});
  } else {
    fields.push_back("BANK_ACCT");
  }
  return fields;
}
// Positions in LineFields.
enum TLineField : std::size_t { kLineKey = 0, kLineDocument = 9, kLineApplied = 12, kLineDiscount = 13 };

// A value's text as a row gives it, and trimmed as a save compares it.
std::string RawText(const Variant& Value) {
  return Value.IsNull() || Value.IsEmpty() ? std::string() : Value.AsString();
}
std::string ValueText(const Variant& Value) { return ufTrimStr(RawText(Value)); }
// True when a value's trimmed text is empty. Numbers, flags and dates of a
// day always have a text, so only texts and the zero date are looked at.
bool BlankValue(const Variant& Value) {
  if (Value.IsNull() || Value.IsEmpty()) return true;
  if (Value.IsStr() || (Value.VarType() == TVarType::Date && Value.AsFloat() == 0)) return ValueText(Value).empty();
  return false;
}

// The trimmed texts of dates and amounts, each made once: a payment's lines
// repeat the header's dates and mostly a few document dates and amounts, and
// making a date's or an amount's text is the dear part of comparing a line.
// Kept for one load or save (the format settings stay put meanwhile).
class TValueTexts {
 public:
  const std::string& Of(const Variant& Value) {
    const TVarType type = Value.VarType();
    if (type != TVarType::Date && type != TVarType::Currency && type != TVarType::Double) {
      scratch_ = ValueText(Value);
      return scratch_;
    }
    std::uint64_t bits = 0;
    if (type == TVarType::Currency) {
      bits = static_cast<std::uint64_t>(Value.AsCurrency().Raw());
    } else {
      const double number = Value.AsFloat();
      std::memcpy(&bits, &number, sizeof bits);
    }
    auto [at, added] = texts_.try_emplace({static_cast<int>(type), bits});
    if (added) at->second = ValueText(Value);
    return at->second;
  }

 private:
  std::map<std::pair<int, std::uint64_t>, std::string> texts_;
  std::string scratch_;
};

std::string LineTexts(const std::vector<Variant>& Values, TValueTexts& Texts) {
  std::string out;
  for (const Variant& value : Values) {
    const std::string& text = Texts.Of(value);
    out += std::to_string(text.size());
    out += ':';
    out += text;
  }
  return out;
}

// True when Texts is what LineTexts makes of Values; compared piece by
// piece, without making the whole text (an unchanged save compares every
// line of the payment).
bool SameLineTexts(const std::vector<Variant>& Values, std::string_view Texts, TValueTexts& Cache) {
  std::size_t at = 0;
  for (const Variant& value : Values) {
    const std::string& text = Cache.Of(value);
    std::size_t length = 0;
    const std::size_t digits = at;
    while (at < Texts.size() && Texts[at] >= '0' && Texts[at] <= '9') length = length * 10 + (Texts[at++] - '0');
    if (at == digits || at >= Texts.size() || Texts[at] != ':') return false;
    ++at;
    if (length != text.size() || Texts.substr(at, length) != text) return false;
    at += length;
  }
  return at == Texts.size();
}

std::vector<std::string> SplitLineTexts(const std::string& Texts, std::size_t Count) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (out.size() < Count && at < Texts.size()) {
    const std::size_t colon = Texts.find(':', at);
    if (colon == std::string::npos) break;
    const std::size_t length = std::stoul(Texts.substr(at, colon - at));
    out.push_back(Texts.substr(colon + 1, length));
    at = colon + 1 + length;
  }
  out.resize(Count);
  return out;
}

Currency MoneyOf(const Variant& Value) {
  return Value.IsNull() || Value.IsEmpty() ? Currency(0) : Value.AsCurrency();
}

// A stored line as the payment keeps it, from its values in LineFields order.
TStoredLine StoredLineOf(const std::vector<Variant>& Values, TValueTexts& Texts) {
  return TStoredLine{RawText(Values[kLineKey]), RawText(Values[kLineDocument]), MoneyOf(Values[kLineApplied]),
                     MoneyOf(Values[kLineDiscount]), LineTexts(Values, Texts)};
}

// The values of the lines a save writes, in LineFields order: the header's
// part worked out once, each row's part from its document and application.
class TLineMaker {
 public:
  TLineMaker(const TPaymentSideDef& Def, const TDocRow& Header, TDateTime Today, std::string PaymentKind,
             std::string AdjustmentKind)
      : def_(Def), today_(Today), paymentKind_(std::move(PaymentKind)), adjustmentKind_(std::move(AdjustmentKind)) {
    headerKey_ = Header.Text(Def.HeaderKey);
    paidType_ = Header.Text("PAID_TYPE");
    bankNo_ = Header.Text("BANK_NO");
    refNo_ = Header.Text("REF_NO");
    note_ = Header.Text("NOTE");
    paidDate_ = DateOr(Header, "PAID_DATE");
    tranDate_ = DateOr(Header, "TRAN_DATE");
    paidNo_ = Header.Text("PAID_NO");
    bankAcct_ = Header.Text("BANK_ACCT");
  }

  void Fill(const TApplyRow& Row, std::vector<Variant>& Values) const {
    const TDocRow& doc = Row.Document;
    const bool payment = Row.BalanceBefore > Currency(0);
    Values.clear();
    Values.emplace_back(Row.LineId);
    Values.emplace_back(headerKey_);
    Values.emplace_back(payment ? paymentKind_ : adjustmentKind_);
    Values.emplace_back(payment ? paidType_ : std::string());
    Values.emplace_back(bankNo_);
    Values.emplace_back(refNo_);
    Values.emplace_back(note_);
    Values.push_back(paidDate_);
    Values.push_back(tranDate_);
    Values.emplace_back(Row.Id);
    Values.emplace_back(doc.Text(def_.PartyKey));
    Values.emplace_back(doc.Text("INVO_NO"));
    Values.emplace_back(Row.Applied);
    Values.emplace_back(Row.Discount);
    Values.emplace_back(Row.Applied);
    if (def_.Side == TPaymentSide::Receivable) {
      Values.emplace_back(paidNo_);
      Values.push_back(DateOr(doc, "INVO_DATE"));
      Values.push_back(DateOr(doc, "DUE_DATE"));
      Values.push_back(DateOr(doc, "DISC_DATE"));
      Values.emplace_back(doc.Money("TOTAL"));
      Values.emplace_back(Row.BalanceBefore);
    } else {
      Values.emplace_back(bankAcct_);
    }
  }

 private:
  // A date of From, or today where it is blank.
  Variant DateOr(const TDocRow& From, const char* Field) const {
    const Variant* v = From.Find(Field);
    return v == nullptr || v->IsNull() || v->IsEmpty() || v->AsDateTime() == 0 ? Variant::FromDate(today_) : *v;
  }

  const TPaymentSideDef& def_;
  TDateTime today_;
  std::string paymentKind_, adjustmentKind_;
  std::string headerKey_, paidType_, bankNo_, refNo_, note_, paidNo_, bankAcct_;
  Variant paidDate_, tranDate_;
};

// The settings row listing the columns of a side's payment grid.
const char* GridFieldsSetting(TPaymentSide Side) {
  return Side == TPaymentSide::Receivable ? "grdInvohd-Grid-Fields" : "grdRecehd-Grid-Fields";
}

void WriteFields(TCTable& Table, const TDocRow& Row, const std::vector<std::string>& Fields) {
  for (const std::string& name : Fields) {
    TField* field = Table.FindField(name);
    if (field == nullptr) continue;
    const Variant value = Row.Get(name);
    if (value.IsNull() || value.IsEmpty()) {
      field->Clear();
    } else {
      field->SetAsVariant(value);
    }
  }
}

}  // namespace

TPaymentSide ufVariantSide(TPaymentVariant Variant) {
  switch (Variant) {
    case TPaymentVariant::Receipt:
    case TPaymentVariant::ArBatch:
    case TPaymentVariant::CreditApplication:
      return TPaymentSide::Receivable;
    default:
      return TPaymentSide::Payable;
  }
}

const char* ufVariantKind(TPaymentVariant Variant) {
  switch (Variant) {
    case TPaymentVariant::ArBatch: return payment_kind::kCheckBatch;
    case TPaymentVariant::CreditApplication: return payment_kind::kCredit;
    case TPaymentVariant::DebitApplication: return payment_kind::kDebit;
    default: return payment_kind::kEntered;
  }
}

TPaymentStore::TPaymentStore(TDocumentStoreEnv Env) : TDocumentStore(std::move(Env), "ARPHD.DB") {}

void TPaymentStore::ReadStoredLines(const TPaymentSideDef& Def, const std::string& Key,
                                    std::vector<TStoredLine>& Lines) {
  Lines.clear();
  TCTable& lines = Table(Def.LineTable);
  lines.SetIndexName(Def.LineIndex);
  if (!lines.FindKey({Variant(Key)})) return;
  std::vector<const TField*> fields;
  for (const std::string& name : LineFields(Def)) fields.push_back(lines.FindField(name));
  const TField* header = lines.FieldByName(Def.HeaderKey);
  std::vector<Variant> values(fields.size());
  TValueTexts texts;
  for (; !lines.Eof() && header->AsString() == Key; lines.Next()) {
    for (std::size_t i = 0; i < fields.size(); ++i) values[i] = fields[i] ? fields[i]->AsVariant() : Variant();
    Lines.push_back(StoredLineOf(values, texts));
  }
}

std::vector<std::string> TPaymentStore::DocumentFields(const TPaymentSideDef& Def) {
  std::vector<std::string> fields{Def.PartyKey, Def.DocumentNumber, "INVO_NO",  "TRAN_TYPE", "TOTAL",
                                  "INVO_DATE",  "RECE_DATE",        "DUE_DATE", "DISC_DATE"};
  // A grid set up to show more of the document finds those fields too.
  TCTable& settings = Table("SYSRSC.DB");
  for (std::string& field : CommaListItems(ufGetRsc(settings, GridFieldsSetting(Def.Side), "RscMemo"))) {
    fields.push_back(std::move(field));
  }
  return fields;
}

void TPaymentStore::ReadDocuments(TOpenPayment& Payment, const std::string& PartyId) {
  const TPaymentSideDef& def = Payment.Def();
  TPaymentApplication& app = Payment.Application;
  const TPaymentVariant variant = app.Policy().Variant;
  // The stored lines by the document they apply to; the first line of a
  // document is its application.
  std::map<std::string, const TStoredLine*> lineOf;
  for (const TStoredLine& line : Payment.StoredLines) lineOf.emplace(line.Document, &line);
  app.Rows().clear();
  const std::vector<std::string> fields = DocumentFields(def);
  TCTable& documents = Table(def.DocumentTable);
  documents.SetIndexName(def.DocumentIndex);
  if (!PartyId.empty() && documents.FindKey({Variant(PartyId)})) {
    const TFieldReader reader(documents, fields);
    const TField* party = documents.FieldByName(def.PartyKey);
    const TField* key = documents.FieldByName(def.DocumentKey);
    const TField* balance = documents.FieldByName("BALANCE");
    for (; !documents.Eof() && party->AsString() == PartyId; documents.Next()) {
      TApplyRow row;
      reader.ReadFilled(row.Document);
      row.Id = key->AsString();
      row.Number = row.Document.Text(def.DocumentNumber);
      row.StoredBalance = balance->IsNull() ? Currency() : balance->AsCurrency();
      row.BalanceBefore = row.StoredBalance;
      auto line = lineOf.find(row.Id);
      if (line != lineOf.end()) {
        row.Applied = line->second->Applied;
        row.Discount = line->second->Discount;
        row.LineId = line->second->Key;
        row.BalanceBefore += row.Applied + row.Discount;
      } else if (!DocumentOffered(variant, row.Document, row.BalanceBefore)) {
        continue;
      }
      app.Rows().push_back(std::move(row));
    }
  }
  SettleApplication(Payment);
}

void TPaymentStore::SettleApplication(TOpenPayment& Payment) {
  const TPaymentSideDef& def = Payment.Def();
  TPaymentApplication& app = Payment.Application;
  // A line whose document is gone still counts in the totals.
  Currency applied = 0, adj = 0;
  for (const TStoredLine& line : Payment.StoredLines) {
    applied += line.Applied;
    adj += line.Discount;
  }
  app.ResetTouched();
  for (std::size_t i = 0; i < app.Rows().size(); ++i) {
    app.upSetCredTag(i);
    if (!app.Rows()[i].LineId.empty()) app.Touch(i);
  }
  app.SetTotals(Payment.Header.Money("PAID_AMT"), applied, adj);
  app.SetPaidFollowsApplied(Payment.Header.Money("PAID_AMT") == Currency(0));
  app.SetModified(false);
  Payment.PartyBalance = 0;
  const std::string partyId = Payment.Header.Text(def.PartyKey);
  TCTable& parties = Table(def.PartyTable);
  parties.SetIndexName("");
  if (!partyId.empty() && parties.FindKey({Variant(partyId)})) Payment.PartyBalance = ufRowMoney(parties, "CURR_BAL");
}

TStoreResult TPaymentStore::NewPayment(TPaymentVariant Which, const std::string& PartyId, TOpenPayment& Payment) {
  const TApplicationPolicy policy = ufApplicationPolicy(Which);
  if (TStoreResult refused = CheckModifyRight(policy.RightsName, true); !refused) return refused;
  return Guarded([&] {
    CloseAll();
    TOpenPayment open;
    open.Side = ufVariantSide(Which);
    open.Application = TPaymentApplication(policy);
    open.Application.SetTranslate(env_.Translate);
    const TPaymentSideDef& def = open.Def();
    TCTable& parties = Table(def.PartyTable);
    parties.SetIndexName("");
    if (!parties.FindKey({Variant(PartyId)})) {
      return TStoreResult{TStoreRefusal::NotFound, T("Invalid Customer... Cannot save.")};
    }
    TDocRow& h = open.Header;
    const TDateTime today = std::floor(Date());
    const TDateTime closing = std::floor(ProgramSettings().gGLClosingDate);
    h.Set(def.HeaderKey, NextId(def.HeaderCounter));
    h.Set("PAID_DATE", Variant::FromDate(today > closing ? today : closing + 1));
    h.Set("TRAN_DATE", Variant::FromDate(today));
    h.Set("USER_ID", UserId());
    h.Set("BAT", ufVariantKind(Which));
    h.Set("AUTO_APPLY", false);
    h.Set("POST_FLAG", "");
    for (const char* zero : {"PAID_AMT", "CASH_AMT", "CHECK_AMT", "ADJ_AMT", "APPLIED", "OLD_APPL", "BALANCE"}) {
      h.Set(zero, Currency(0));
    }
    h.Set(def.PartyKey, PartyId);
    if (open.Side == TPaymentSide::Receivable) {
      h.Set("CUST_NAME", ufRowText(parties, "CUST_NAME"));
      h.Set("TRAN_TYPE", T("Payment"));
    } else {
      const std::string name = ufRowText(parties, "VEND_NAME");
      h.Set("VEND_NAME", name);
      h.Set("PAY_NAME", name);
      for (int i = 1; i <= 4; ++i) {
        h.Set("PAY_ADD" + std::to_string(i), ufRowText(parties, "VEND_ADD" + std::to_string(i)));
      }
      const bool debit = Which == TPaymentVariant::DebitApplication;
      h.Set("TRAN_TYPE", T(debit ? "Debit Adjustment" : "Payment"));
      h.Set("PAID_TYPE", debit || ProgramSettings().gCountry == 14 ? std::string() : T("Check"));
    }
    ReadDocuments(open, PartyId);
    Payment = std::move(open);
    return TStoreResult{};
  });
}

TStoreResult TPaymentStore::Load(TPaymentVariant Which, const std::string& PaymentId, TOpenPayment& Payment) {
  return Guarded([&] {
    CloseAll();
    TOpenPayment open;
    open.Side = ufVariantSide(Which);
    open.Application = TPaymentApplication(ufApplicationPolicy(Which));
    open.Application.SetTranslate(env_.Translate);
    const TPaymentSideDef& def = open.Def();
    TCTable& headers = Table(def.HeaderTable);
    headers.SetIndexName("");
    if (!headers.FindKey({Variant(PaymentId)})) return TStoreResult{TStoreRefusal::NotFound, T(kDeletedMessage)};
    ReadStoredHeader(open);
    ReadStoredLines(def, PaymentId, open.StoredLines);
    ReadDocuments(open, open.Header.Text(def.PartyKey));
    Payment = std::move(open);
    return TStoreResult{};
  });
}

void TPaymentStore::ReadStoredHeader(TOpenPayment& Payment) {
  const TPaymentSideDef& def = Payment.Def();
  TCTable& headers = Table(def.HeaderTable);
  TDocRow header;
  upReadTableRow(headers, header);
  Payment.Header = header;
  Payment.StoredHeader = std::move(header);
  Payment.IsNew = false;
  const std::string key = Payment.Key();
  Payment.StoredChecks.clear();
  TCTable& checks = Table(def.CheckTable);
  checks.SetIndexName(def.CheckIndex);
  if (checks.FindKey({Variant(key)})) {
    for (; !checks.Eof() && checks.FieldByName(def.HeaderKey)->AsString() == key; checks.Next()) {
      Payment.StoredChecks.emplace_back();
      upReadTableRow(checks, Payment.StoredChecks.back());
    }
  }
  Payment.Checks = Payment.StoredChecks;
}

TPaymentStore::TWritePlan TPaymentStore::Plan(const TOpenPayment& Payment) const {
  const TPaymentSideDef& def = Payment.Def();
  TWritePlan plan;
  plan.Header = Payment.Header;
  TDocRow& h = plan.Header;
  const TDocRow* stored = Payment.IsNew ? nullptr : &Payment.StoredHeader;
  // A credit memo application moves no money: it is never posted.
  if (Payment.Application.Policy().Variant != TPaymentVariant::CreditApplication) {
    h.Set("POST_FLAG", ufPaymentPostFlag(stored, h, def.PostingFields, h.Date("PAID_DATE"),
                                         ProgramSettings().gGLCutOffDate));
  }
  plan.HeaderChanges = ChangedFields(h, Payment.StoredHeader);

  // A document with an application has its line, refilled from the header
  // and the document; one left with nothing loses its line.
  std::map<std::string, const TStoredLine*> storedLineOf;
  for (const TStoredLine& line : Payment.StoredLines) storedLineOf.emplace(line.Key, &line);
  const TLineMaker maker(def, h, std::floor(Date()), T(def.PaymentLineKind), T(def.AdjustmentLineKind));
  std::vector<Variant> values;
  TValueTexts texts;
  for (const TApplyRow& row : Payment.Application.Rows()) {
    if (row.BalanceBefore - row.Applied - row.Discount != row.StoredBalance) plan.Moved.push_back(&row);
    if (ufTrimStr(row.LineId).empty()) continue;
    auto found = storedLineOf.find(row.LineId);
    const TStoredLine* old = found == storedLineOf.end() ? nullptr : found->second;
    if (row.Applied == Currency(0) && row.Discount == Currency(0)) {
      if (old) plan.Deleted.push_back(row.LineId);
      continue;
    }
    maker.Fill(row, values);
    if (!old || !SameLineTexts(values, old->Texts, texts)) {
      plan.Lines.push_back({static_cast<std::size_t>(&row - Payment.Application.Rows().data()), old});
    }
  }

  // Checks: each takes the header's party and is dated when it changed; a
  // stored check the payment no longer has is deleted.
  std::map<std::string, const TDocRow*> storedCheckOf;
  for (const TDocRow& check : Payment.StoredChecks) storedCheckOf.emplace(check.Text("BAT_ID"), &check);
  for (const TDocRow& current : Payment.Checks) {
    TDocRow check = current;
    check.Set(def.HeaderKey, h.Text(def.HeaderKey));
    check.Set(def.PartyKey, h.Text(def.PartyKey));
    check.Set(def.PartyName, h.Text(def.PartyName));
    auto found = storedCheckOf.find(check.Text("BAT_ID"));
    const TDocRow* old = found == storedCheckOf.end() ? nullptr : found->second;
    if (old) storedCheckOf.erase(found);
    std::vector<std::string> changes = ChangedFields(check, old ? *old : TDocRow{});
    if (changes.empty()) continue;
    check.Set("LAST_UPDATE", Variant::FromDate(std::floor(Date())));
    changes = ChangedFields(check, old ? *old : TDocRow{});
    plan.Checks.push_back({std::move(check), std::move(changes), old != nullptr});
  }
  for (const auto& [key, old] : storedCheckOf) plan.DeletedChecks.push_back(key);

  // The party's balance moves by what this save changes: a payment or a
  // discount lowers what the party owes (or is owed).
  const Currency oldPaid = Payment.StoredHeader.Money("PAID_AMT");
  const Currency oldAdj = Payment.StoredHeader.Money("ADJ_AMT");
  plan.PartyDelta = -(h.Money("ADJ_AMT") - oldAdj);
  if (PaidMovesPartyBalance(Payment.Application.Policy().Variant)) plan.PartyDelta -= h.Money("PAID_AMT") - oldPaid;
  return plan;
}

namespace {

// The header as saved and the new lines' keys, put into the open payment for
// its write; unless kept, the payment gets its own header back and the rows
// lose the keys, so a failed save leaves the payment as it was.
class TPendingSave {
 public:
  TPendingSave(TOpenPayment& Payment, TDocRow Header) : payment_(Payment), other_(std::move(Header)) {
    std::swap(payment_.Header, other_);
  }
  ~TPendingSave() {
    if (kept_) return;
    std::swap(payment_.Header, other_);
    for (std::size_t row : keyed_) payment_.Application.Rows()[row].LineId.clear();
  }
  TPendingSave(const TPendingSave&) = delete;
  TPendingSave& operator=(const TPendingSave&) = delete;

  void GiveKey(std::size_t Row, std::string Key) {
    payment_.Application.Rows()[Row].LineId = std::move(Key);
    keyed_.push_back(Row);
  }
  void Keep() { kept_ = true; }

 private:
  TOpenPayment& payment_;
  TDocRow other_;
  std::vector<std::size_t> keyed_;
  bool kept_ = false;
};

}  // namespace

TStoreResult TPaymentStore::Save(TOpenPayment& Payment) {
  const TPaymentSideDef& def = Payment.Def();
  if (TStoreResult refused = CheckSave(Payment.Application.Policy().RightsName, Payment.IsNew,
                                       Payment.Header.Date("PAID_DATE"));
      !refused) {
    return refused;
  }
  TDocRow header = Payment.Header;
  upUpdateHeaderTotals(Payment.Application, header, false, env_.Translate);
  // The pay type follows the amounts on receipts in country 14 and on
  // vendor payments in the Taiwanese language.
  const bool derived = Payment.Side == TPaymentSide::Receivable ? ProgramSettings().gCountry == 14
                                                                : ProgramSettings().gLanguage == Taiwanese;
  header.Set("PAID_TYPE", ufGetPaidType(header, derived, env_.Translate));
  try {
    CloseAll();
    TPendingSave pending(Payment, std::move(header));
    if (!Payment.IsNew) {
      // Nothing changed: nothing is written, not even an audit row.
      const TWritePlan plan = Plan(Payment);
      if (plan.HeaderChanges.empty() && plan.Lines.empty() && plan.Deleted.empty() && plan.Moved.empty() &&
          plan.Checks.empty() && plan.DeletedChecks.empty() && plan.PartyDelta == Currency(0)) {
        Payment.Application.SetModified(false);
        return TStoreResult{};
      }
    }
    const bool drawPaidNo =
        Payment.IsNew && def.Side == TPaymentSide::Receivable && ufTrimStr(Payment.Header.Text("PAID_NO")).empty();
    std::vector<std::size_t> newLines;
    for (std::size_t i = 0; i < Payment.Application.Rows().size(); ++i) {
      const TApplyRow& row = Payment.Application.Rows()[i];
      const bool applied = row.Applied != Currency(0) || row.Discount != Currency(0);
      if (applied && ufTrimStr(row.LineId).empty()) newLines.push_back(i);
    }
    // The receipt number, the new lines' keys and the audit row's id in one
    // counter write, however many lines.
    std::vector<TCounterDraw> draws{{"LOG_ID", 1}};
    if (!newLines.empty()) draws.push_back({def.LineCounter, static_cast<int>(newLines.size())});
    if (drawPaidNo) draws.push_back({"PAID_NO", 1});
    std::vector<std::vector<std::string>> drawn = ufGetNextNosTogether(Table("ID.DB", true), draws);
    Table("ID.DB", true).Close();
    const std::string logId = drawn[0].front();
    if (!newLines.empty()) {
      for (std::size_t i = 0; i < newLines.size(); ++i) pending.GiveKey(newLines[i], std::move(drawn[1][i]));
    }
    if (drawPaidNo) Payment.Header.Set("PAID_NO", drawn.back().front());
    TWritePlan plan = Plan(Payment);
    InTransaction([&] { Write(Payment, plan, logId); });
    pending.Keep();
    TakeWritten(Payment, plan);
  } catch (const EStoreRefusal& refusal) {
    return refusal.result;
  } catch (const std::exception& error) {
    return Failure(error);
  }
  return {};
}

void TPaymentStore::TakeWritten(TOpenPayment& Payment, const TWritePlan& Plan) {
  const TPaymentSideDef& def = Payment.Def();
  // The lines as written: the kept ones as they were, the written ones as
  // planned, in key order as a load reads them.
  std::map<std::string, TStoredLine> lines;
  for (TStoredLine& line : Payment.StoredLines) {
    std::string key = line.Key;
    lines.emplace(std::move(key), std::move(line));
  }
  for (const std::string& key : Plan.Deleted) lines.erase(key);
  const TLineMaker maker(def, Plan.Header, std::floor(Date()), T(def.PaymentLineKind), T(def.AdjustmentLineKind));
  std::vector<Variant> values;
  TValueTexts texts;
  for (const TPlannedLine& planned : Plan.Lines) {
    maker.Fill(Payment.Application.Rows()[planned.Row], values);
    lines.insert_or_assign(RawText(values[kLineKey]), StoredLineOf(values, texts));
  }
  Payment.StoredLines.clear();
  Payment.StoredLines.reserve(lines.size());
  for (auto& [key, line] : lines) Payment.StoredLines.push_back(std::move(line));

  // Each document now holds its balance after this payment; one left
  // without a line is shown only when the variant offers it.
  const TPaymentVariant variant = Payment.Application.Policy().Variant;
  TPaymentApplication application(Payment.Application.Policy());
  application.SetTranslate(env_.Translate);
  for (TApplyRow& row : Payment.Application.Rows()) {
    row.StoredBalance = row.BalanceBefore - row.Applied - row.Discount;
    if (row.Applied == Currency(0) && row.Discount == Currency(0)) row.LineId.clear();
    if (row.LineId.empty() && !DocumentOffered(variant, row.Document, row.BalanceBefore)) continue;
    application.Rows().push_back(std::move(row));
  }
  Payment.Application = std::move(application);

  // The header and checks as stored now: the table's own values, which the
  // next save compares with what it finds.
  TCTable& headers = Table(def.HeaderTable);
  headers.SetIndexName("");
  if (!headers.FindKey({Variant(Payment.Key())})) throw EStoreRefusal({TStoreRefusal::NotFound, T(kDeletedMessage)});
  ReadStoredHeader(Payment);
  SettleApplication(Payment);
}

void TPaymentStore::Write(const TOpenPayment& Payment, const TWritePlan& Plan, const std::string& LogId) {
  const TPaymentSideDef& def = Payment.Def();
  const TDocRow& h = Plan.Header;
  const std::string key = Payment.Key();
  const std::string reopen = T(kReopenMessage);
  const std::string changedPayment = T("This payment was changed by another user.") + "\r" + reopen;

  // The header as stored now must be the one loaded.
  TCTable& headers = Table(def.HeaderTable);
  headers.SetIndexName("");
  const bool exists = headers.FindKey({Variant(key)});
  if (!Payment.IsNew) {
    if (!exists) throw EStoreRefusal({TStoreRefusal::NotFound, T(kDeletedMessage)});
    TDocRow stored;
    upReadTableRow(headers, stored);
    if (!ChangedFields(Payment.StoredHeader, stored).empty()) throw EStoreRefusal(Changed(changedPayment));
    if (ufInClosedPeriod(stored.Date("PAID_DATE"))) {
      throw EStoreRefusal(ClosedPeriodRefusal("You cannot change this record."));
    }
  } else if (exists) {
    throw EStoreRefusal(Changed(changedPayment));
  }

  // Every document this save moves must still hold the balance it had when
  // the payment was loaded, or the applications were made against another
  // user's figures.
  TCTable& documents = Table(def.DocumentTable);
  documents.SetIndexName("");
  auto documentChanged = [&](const TApplyRow& Row) {
    return EStoreRefusal(Changed(T("Document") + " " + ufTrimStr(Row.Number) + " " +
                                 T("was changed by another user.") + "\r" + reopen));
  };
  // Document balances first, each under its record lock and checked there:
  // a refusal rolls the whole save back before anything else was written.
  TField* balanceField = documents.FieldByName("BALANCE");
  TField* oldBalanceField = documents.FieldByName("OLD_BAL");
  auto balanceNow = [&] { return balanceField->IsNull() ? Currency() : balanceField->AsCurrency(); };
  for (const TApplyRow* row : Plan.Moved) {
    if (!documents.FindKey({Variant(row->Id)})) throw EStoreRefusal({TStoreRefusal::NotFound, T(kDeletedMessage)});
    if (balanceNow() != row->StoredBalance) throw documentChanged(*row);
    documents.Edit();
    if (balanceNow() != row->StoredBalance) {
      documents.Cancel();
      throw documentChanged(*row);
    }
    const Currency balance = row->BalanceBefore - row->Applied - row->Discount;
    balanceField->SetAsCurrency(balance);
    oldBalanceField->SetAsCurrency(balance);
    BeforeWrite(def.DocumentTable);
    documents.Post();
  }

  if (Payment.IsNew) {
    headers.Append();
  } else if (!Plan.HeaderChanges.empty()) {
    headers.Edit();
  }
  if (Payment.IsNew || !Plan.HeaderChanges.empty()) {
    WriteFields(headers, h, Plan.HeaderChanges);
    BeforeWrite(def.HeaderTable);
    headers.Post();
  }

  // A customer check passed on to the vendor is taken with the payment.
  if (def.Side == TPaymentSide::Payable) {
    upMoveTransferCheck(Table("ARBATCH.DB"), Payment.StoredHeader.Text("BAT_ID"), h.Text("BAT_ID"),
                        [this] { BeforeWrite("ARBATCH.DB"); }, env_.Translate);
  }

  TCTable& lines = Table(def.LineTable);
  lines.SetIndexName("");
  for (const std::string& lineId : Plan.Deleted) {
    if (!lines.FindKey({Variant(lineId)})) continue;
    BeforeWrite(def.LineTable);
    lines.Delete();
  }
  // Each planned line is made again from its row and gets the fields whose
  // text differs from the stored line's (a new line: every field not blank).
  const std::vector<std::string> lineFieldNames = LineFields(def);
  std::vector<TField*> lineFields;
  for (const std::string& name : lineFieldNames) lineFields.push_back(lines.FindField(name));
  TField* userField = lines.FindField("USER_ID");
  const TLineMaker maker(def, h, std::floor(Date()), T(def.PaymentLineKind), T(def.AdjustmentLineKind));
  std::vector<Variant> values;
  TValueTexts texts;
  std::vector<std::string> storedTexts;
  for (const TPlannedLine& planned : Plan.Lines) {
    const TApplyRow& row = Payment.Application.Rows()[planned.Row];
    maker.Fill(row, values);
    if (planned.Stored && lines.FindKey({values[kLineKey]})) {
      lines.Edit();
    } else {
      lines.Append();
    }
    if (planned.Stored) {
      storedTexts = SplitLineTexts(planned.Stored->Texts, values.size());
    } else if (userField != nullptr) {
      userField->SetAsString(UserId());
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (lineFields[i] == nullptr) continue;
      if (planned.Stored ? texts.Of(values[i]) == storedTexts[i] : BlankValue(values[i])) continue;
      if (values[i].IsNull() || values[i].IsEmpty()) {
        lineFields[i]->Clear();
      } else {
        lineFields[i]->SetAsVariant(values[i]);
      }
    }
    BeforeWrite(def.LineTable);
    lines.Post();
  }

  TCTable& checks = Table(def.CheckTable);
  checks.SetIndexName("");
  for (const std::string& checkId : Plan.DeletedChecks) {
    if (!checks.FindKey({Variant(checkId)})) continue;
    BeforeWrite(def.CheckTable);
    checks.Delete();
  }
  for (const TPlannedCheck& planned : Plan.Checks) {
    if (planned.Stored && checks.FindKey({Variant(planned.Check.Text("BAT_ID"))})) {
      checks.Edit();
    } else {
      checks.Append();
    }
    WriteFields(checks, planned.Check, planned.Changes);
    BeforeWrite(def.CheckTable);
    checks.Post();
  }

  WriteBesides(Payment, false);
  MovePartyBalance(def.PartyTable, h.Text(def.PartyKey), Plan.PartyDelta);
  const std::string number = def.Side == TPaymentSide::Receivable ? h.Text("PAID_NO") : key;
  WriteAudit({def.Side == TPaymentSide::Receivable ? "Receipts" : "Payment", Payment.IsNew ? "Add" : "Edit",
              def.HeaderTable, key, number, ufLeftStr(h.Text(def.PartyName), 30) + ", " + ToString(h.Money("PAID_AMT"))},
             LogId);
}

TStoreResult TPaymentStore::Delete(TOpenPayment& Payment) {
  const TPaymentSideDef& def = Payment.Def();
  const TApplicationPolicy& policy = Payment.Application.Policy();
  if (!ufHasDeleteRight(policy.RightsName)) {
    return {TStoreRefusal::NoRight, T("You do not have the access right to delete.")};
  }
  if (Payment.IsNew) return {TStoreRefusal::NotFound, T("No delete allowed during adding mode...")};
  const std::string key = Payment.Key();
  try {
    CloseAll();
    const std::string logId = NextId("LOG_ID");
    Table("ID.DB", true).Close();
    InTransaction([&] {
      TCTable& headers = Table(def.HeaderTable);
      headers.SetIndexName("");
      if (!headers.FindKey({Variant(key)})) throw EStoreRefusal({TStoreRefusal::NotFound, T(kDeletedMessage)});
      TDocRow stored;
      upReadTableRow(headers, stored);
      if (ufInClosedPeriod(stored.Date("PAID_DATE"))) {
        throw EStoreRefusal(ClosedPeriodRefusal("You cannot delete this record."));
      }
      const std::string journal = ufTrimStr(stored.Text("JOURHD_ID"));
      const std::string journalNo = ufTrimStr(stored.Text("JOUR_NO"));
      if (!journal.empty() && !journalNo.empty()) upLogDeletion(journal, journalNo, UserId(), "", "", "", "", "");

      // The documents get back what the lines took from them.
      std::vector<TStoredLine> storedLines;
      ReadStoredLines(def, key, storedLines);
      TCTable& documents = Table(def.DocumentTable);
      documents.SetIndexName("");
      TCTable& lines = Table(def.LineTable);
      lines.SetIndexName("");
      for (const TStoredLine& line : storedLines) {
        const Currency back = line.Applied + line.Discount;
        if (back != Currency(0) && documents.FindKey({Variant(line.Document)})) {
          documents.Edit();
          const Currency balance = ufRowMoney(documents, "BALANCE") + back;
          documents.FieldByName("BALANCE")->SetAsCurrency(balance);
          documents.FieldByName("OLD_BAL")->SetAsCurrency(balance);
          BeforeWrite(def.DocumentTable);
          documents.Post();
        }
        if (lines.FindKey({Variant(line.Key)})) {
          BeforeWrite(def.LineTable);
          lines.Delete();
        }
      }
      WriteBesides(Payment, true);
      if (stored.Money("CHECK_AMT") > Currency(0)) {
        TCTable& checks = Table(def.CheckTable);
        checks.SetIndexName(def.CheckIndex);
        while (checks.FindKey({Variant(key)}) && checks.FieldByName(def.HeaderKey)->AsString() == key) {
          BeforeWrite(def.CheckTable);
          checks.Delete();
        }
      }
      // A customer check paid over to the vendor is released.
      const std::string batId = def.Side == TPaymentSide::Payable ? ufTrimStr(stored.Text("BAT_ID")) : std::string();
      if (!batId.empty()) {
        TCTable& customerChecks = Table("ARBATCH.DB");
        customerChecks.SetIndexName("");
        if (customerChecks.FindKey({Variant(batId)})) {
          customerChecks.Edit();
          customerChecks.FieldByName("POST_FLAG")->SetAsString("1");
          BeforeWrite("ARBATCH.DB");
          customerChecks.Post();
        }
      }
      Currency back = stored.Money("ADJ_AMT");
      if (PaidMovesPartyBalance(policy.Variant)) back += stored.Money("PAID_AMT");
      MovePartyBalance(def.PartyTable, stored.Text(def.PartyKey), back);
      WriteAudit({def.Side == TPaymentSide::Receivable ? "Receipts" : "Payment", "Delete", def.HeaderTable, key,
                  def.Side == TPaymentSide::Receivable ? stored.Text("PAID_NO") : key,
                  ufLeftStr(stored.Text(def.PartyName), 30) + ", " + ToString(stored.Money("PAID_AMT"))},
                 logId);
      if (!headers.FindKey({Variant(key)})) throw EStoreRefusal({TStoreRefusal::NotFound, T(kDeletedMessage)});
      BeforeWrite(def.HeaderTable);
      headers.Delete();
    });
  } catch (const EStoreRefusal& refusal) {
    return refusal.result;
  } catch (const std::exception& error) {
    return Failure(error);
  }
  Payment = TOpenPayment{};
  return {};
}

TStoreResult TPaymentStore::NewCheck(const TOpenPayment& Payment, TDocRow& Check) {
  return Guarded([&] {
    const TPaymentSideDef& def = Payment.Def();
    const TDocRow& h = Payment.Header;
    TDocRow row;
    row.Set("BAT_ID", NextId("BAT_ID"));
    row.Set("USER_ID", UserId());
    row.Set("CHECK_NO", "");
    row.Set("CHECK_TYPE", T("Check"));
    row.Set("BANK_NAME", T("Taiwan Bank"));
    row.Set("STATUS", T(def.Side == TPaymentSide::Receivable ? "Received" : "Issued"));
    row.Set("CLEAR", false);
    row.Set("CHECK_DATE", h.Get("PAID_DATE"));
    row.Set("CASH_DATE", h.Get("PAID_DATE"));
    row.Set("TRAN_DATE", Variant::FromDate(std::floor(Date())));
    row.Set("TRAN_TYPE", "C");
    row.Set("CHECK_AMT", Currency(0));
    row.Set(def.HeaderKey, h.Text(def.HeaderKey));
    row.Set(def.PartyKey, h.Text(def.PartyKey));
    row.Set(def.PartyName, h.Text(def.PartyName));
    Check = std::move(row);
    return TStoreResult{};
  });
}

std::vector<std::string> TPaymentStore::PaymentKeys(TPaymentSide Side, const std::vector<std::string>& Kinds) {
  const TPaymentSideDef& def = ufPaymentSide(Side);
  CloseAll();
  TCTable& headers = Table(def.HeaderTable);
  headers.SetIndexName("");
  std::vector<std::string> keys;
  for (headers.First(); !headers.Eof(); headers.Next()) {
    const std::string kind = ufTrimStr(ufRowText(headers, "BAT"));
    if (std::find(Kinds.begin(), Kinds.end(), kind) == Kinds.end()) continue;
    keys.push_back(ufRowText(headers, def.HeaderKey));
  }
  return keys;
}

std::vector<TDocRow> TPaymentStore::TableRows(const char* TableName) {
  CloseAll();
  TCTable& table = Table(TableName);
  table.SetIndexName("");
  std::vector<TDocRow> rows;
  for (table.First(); !table.Eof(); table.Next()) {
    rows.emplace_back();
    upReadTableRow(table, rows.back());
  }
  return rows;
}

bool TPaymentStore::FindRow(const char* TableName, const char* Field, const std::string& Value, TDocRow& Row) {
  for (TDocRow& row : TableRows(TableName)) {
    if (ufTrimStr(row.Text(Field)) != ufTrimStr(Value)) continue;
    Row = std::move(row);
    return true;
  }
  return false;
}

std::string TPaymentStore::ufFindOpenPayment(TPaymentSide Side, const std::string& PartyId,
                                             const std::vector<std::string>& Kinds) {
  const TPaymentSideDef& def = ufPaymentSide(Side);
  TCTable& headers = Table(std::string(def.HeaderTable) + "|open");
  headers.SetIndexName(def.PartyIndex);
  std::string found;
  if (!headers.FindKey({Variant(PartyId)})) return found;
  for (; !headers.Eof() && headers.FieldByName(def.PartyKey)->AsString() == PartyId; headers.Next()) {
    const std::string kind = ufTrimStr(ufRowText(headers, "BAT"));
    if (std::find(Kinds.begin(), Kinds.end(), kind) == Kinds.end()) continue;
    if (ufRowMoney(headers, "BALANCE") == Currency(0)) continue;
    const std::string id = ufRowText(headers, def.HeaderKey);
    if (found.empty() || id < found) found = id;
  }
  return found;
}

std::vector<std::string> TPaymentStore::InvariantFaults(TPaymentSide Side) {
  CloseAll();
  return ufAllPaymentInvariantFaults(Side, [this](std::string_view Name) -> TCTable& { return Table(Name); });
}

}  // namespace norvik
