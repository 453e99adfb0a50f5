#include "documents/payment_entries.h"

#include <cmath>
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

Currency AbsAmount(Currency Value) { return Value < Currency(0) ? -Value : Value; }
Currency Signed(Currency Value, int Sign) { return Sign < 0 ? -Value : Value; }

// The line's change moved into its header's APPLIED, then BALANCE.
void PostIntoHeader(TPaymentEntry& E) {
  const Currency applied = E.Line.Money("APPL_AMT");
  E.Header.Set("APPLIED", E.Header.Money("APPLIED") - E.Line.Money(kEntryInHeader) + applied);
  E.Header.Set("BALANCE", E.Header.Money("PAID_AMT") - E.Header.Money("APPLIED"));
  E.Line.Set(kEntryInHeader, applied);
}

// The header follows a changed amount A of its line, whose amount before
// the change was Old; Sign is the document's (-1: "more" is further below
// zero).
void AdjustEntryHeader(TPaymentEntry& E, Currency A, Currency Old, int Sign) {
  TDocRow& h = E.Header;
  const bool cash = ufPaymentKindAt(E.TypeIndex) == TPaymentKind::Cash;
  if (AbsAmount(h.Money("PAID_AMT")) == AbsAmount(Old)) {
    // The header paid only this line.
    if (cash) {
      h.Set("PAID_AMT", E.Line.Money("APPL_AMT"));
      h.Set("BALANCE", h.Money("PAID_AMT") - h.Money("APPLIED"));
    } else {
      upClearEntryHeader(h, false);
    }
  } else if (Signed(A, Sign) > Signed(h.Money("BALANCE") + Old, Sign)) {
    const Currency others = h.Money("APPLIED") - Old;
    if (cash) {
      h.Set("PAID_AMT", A + others);
      h.Set("BALANCE", h.Money("PAID_AMT") - h.Money("APPLIED"));
    } else {
      upClearEntryHeader(h, true);
    }
  }
}

void MoveDocumentApplied(TAppliedDocument& Doc, Currency Delta) {
  Doc.Header.Set("APPL_AMT", Doc.Header.Money("APPL_AMT") + Delta);
  if (Doc.Recalc) Doc.Recalc();
}

// The amounts of an entry's line and header that other workstations move.
constexpr std::initializer_list<const char*> kEntryLineAmounts = {"APPL_AMT", "ADJ_AMT"};
constexpr std::initializer_list<const char*> kEntryHeaderAmounts = {"PAID_AMT", "APPLIED"};

// Row Key of Table (primary index) into Row; false when it is not stored.
bool ReadRow(TCTable& Table, const std::string& Key, TDocRow& Row) {
  if (!Table.FindKey({Variant(Key)})) return false;
  upReadTableRow(Table, Row);
  return true;
}

// Whether another workstation changed, since they were loaded, a stored
// line or header that the save writes or deletes.
bool EntriesChangedElsewhere(const TPaymentTables& Tables, TCTable& Lines, TCTable& Headers,
                             const std::vector<TPaymentEntry>& Entries, const std::vector<TPaymentEntry>& Deleted) {
  for (const auto* list : {&Entries, &Deleted}) {
    for (const TPaymentEntry& e : *list) {
      TDocRow stored;
      if (ReadRow(Lines, e.Line.Text(Tables.LineKey), stored) && ufChangedSinceLoad(e.Line, stored)) return true;
      TDocRow storedHeader;
      if (ReadRow(Headers, e.Line.Text(Tables.HeaderKey), storedHeader) && ufChangedSinceLoad(e.Header, storedHeader)) {
        return true;
      }
    }
  }
  return false;
}

// What the entries apply, cut to the document's balance as the file holds
// it: when this save's entries would take the document below zero (beyond
// it, on a document stored negative), the amounts they added are cut, the
// last entry first, never below what the file holds for the line; the
// document's APPL_AMT and BALANCE follow.
void CutToStoredBalance(const TPaymentTables& Tables, const TSaveContext& C, TCTable& Lines,
                        std::vector<TPaymentEntry>& Entries, const std::vector<TPaymentEntry>& Deleted) {
  TDocRow& doc = *C.Document;
  const int sign = C.Sign < 0 ? -1 : 1;
  const auto storedAmount = [&](const TPaymentEntry& E, bool WithAdjustment) {
    TDocRow stored;
    if (!ReadRow(Lines, E.Line.Text(Tables.LineKey), stored)) return Currency(0);
    return stored.Money("APPL_AMT") + (WithAdjustment ? stored.Money("ADJ_AMT") : Currency(0));
  };
  // What the file says the document's payments applied, moved by this save.
  Currency applied = C.Stored ? C.Stored->Money("TOTAL") - C.Stored->Money("BALANCE") : Currency(0);
  std::vector<Currency> added;
  for (const TPaymentEntry& e : Entries) {
    added.push_back(e.Line.Money("APPL_AMT") - storedAmount(e, false));
    applied += added.back();
  }
  for (const TPaymentEntry& e : Deleted) applied -= storedAmount(e, true);
  Currency over = Signed(applied - doc.Money("TOTAL"), sign);
  if (over <= Currency(0)) return;

  TDocRow cut;
  cut.Set("APPL_AMT", Currency(0));
  TAppliedDocument cutDoc{cut, {}, sign};
  for (std::size_t i = Entries.size(); i-- > 0 && over > Currency(0);) {
    const Currency increase = Signed(added[i], sign);
    if (increase <= Currency(0)) continue;
    const Currency by = increase < over ? increase : over;
    TPaymentEntry& e = Entries[i];
    const Currency amount = e.Line.Money("APPL_AMT") - Signed(by, sign);
    // Entered again with nothing left above the new amount.
    cut.Set("BALANCE", amount - e.Line.Money("APPL_AMT"));
    upEnterEntryAmount(cutDoc, e, amount, nullptr);
    over -= by;
  }
  doc.Set("APPL_AMT", doc.Money("APPL_AMT") + cut.Money("APPL_AMT"));
  doc.Set("BALANCE", doc.Money("BALANCE") - cut.Money("APPL_AMT"));
}

}  // namespace

TPaymentKind ufPaymentKindAt(int Index) {
  if (Index == 0) return TPaymentKind::Cash;
  if (Index == 2 || Index == 4) return TPaymentKind::Negative;
  return TPaymentKind::Positive;
}

int ufPaymentTypeIndex(std::string_view TranType, const std::vector<std::string>& List,
                       const std::function<std::string(const std::string&)>& Translate) {
  const std::string value = ufTrimStr(std::string(TranType));
  for (std::size_t i = 0; i < List.size(); ++i) {
    const std::string word = ufTrimStr(List[i]);
    if (SameText(value, word) || (Translate && SameText(value, ufTrimStr(Translate(word))))) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

std::string ufEntryText(const std::function<std::string(const std::string&)>& Translate, const std::string& English) {
  return Translate ? Translate(English) : English;
}

void upCopyRowFields(TDocRow& To, const TDocRow& From, std::initializer_list<const char*> Fields) {
  for (const char* f : Fields) {
    if (From.Has(f)) To.Set(f, From.Get(f));
  }
}

void upClearEntryHeader(TDocRow& Header, bool AlsoCashCheck) {
  Header.Set("PAID_AMT", Currency(0));
  Header.Set("APPLIED", Currency(0));
  Header.Set("BALANCE", Currency(0));
  if (AlsoCashCheck) {
    Header.Set("CASH_AMT", Currency(0));
    Header.Set("CHECK_AMT", Currency(0));
  }
}

std::optional<TCurrencyRates> ufCurrencyRates(const std::string& CurId, TCTable& Currencies) {
  const std::string currency = ufTrimStr(CurId);
  if (currency.empty()) return std::nullopt;
  Currencies.SetIndexName("");
  if (!Currencies.FindKey({Variant(currency)})) return std::nullopt;
  return TCurrencyRates{Currencies.FieldByName("RATE_FR")->AsFloat(), Currencies.FieldByName("RATE_TO")->AsFloat()};
}

TPaymentEntry ufNewEntry(TDateTime Now, const std::vector<std::string>& TypeList, const std::string& FirstPaidType,
                         const std::optional<TCurrencyRates>& Rates) {
  TPaymentEntry e;
  TDocRow& l = e.Line;
  l.Set("TRAN_DATE", Variant::FromDate(Now));
  l.Set("PAID_DATE", Variant::FromDate(std::floor(Now)));
  l.Set("TRAN_TYPE", TypeList.empty() ? std::string() : TypeList.front());
  l.Set("PAID_TYPE", FirstPaidType);
  l.Set("USER_ID", ProgramSettings().gUserId);
  l.Set("RATE_FR", Rates ? Variant(Rates->RateFr) : Variant::Null());
  l.Set("RATE_TO", Rates ? Variant(Rates->RateTo) : Variant::Null());
  l.Set("APPL_AMT", Currency(0));
  l.Set("ADJ_AMT", Currency(0));
  l.Set("OLD_APPL_AMT", Currency(0));
  l.Set(kEntryInHeader, Currency(0));
  upClearEntryHeader(e.Header, false);
  e.Header.Set("USER_ID", ProgramSettings().gUserId);
  e.Header.Set("BAT", kEntryQuickBatch);
  e.TypeIndex = 0;
  return e;
}

void upEnterEntryAmount(TAppliedDocument Doc, TPaymentEntry& E, Currency Amount, Currency* Excess) {
  const TPaymentKind kind = ufPaymentKindAt(E.TypeIndex);
  const int sign = Doc.Sign;
  const Currency old = E.Line.Money("APPL_AMT");
  const Currency a = Signed(kind == TPaymentKind::Negative ? -AbsAmount(Amount) : AbsAmount(Amount), sign);
  E.Line.Set("APPL_AMT", a);
  const Currency limit = ufRoundMoney(Doc.Header.Money("BALANCE") + old);
  TDocRow& h = E.Header;
  if (Signed(a, sign) > Signed(limit, sign)) {
    if (Excess != nullptr) *Excess = Currency(0);
    AdjustEntryHeader(E, a, old, sign);
    E.Line.Set("APPL_AMT", limit);
    if (kind == TPaymentKind::Cash) {
      h.Set("PAID_AMT", limit);
      h.Set("BALANCE", h.Money("PAID_AMT") - h.Money("APPLIED"));
    }
  } else if (E.IsNew) {
    if (kind == TPaymentKind::Cash) {
      h.Set("PAID_AMT", a);
      h.Set("BALANCE", h.Money("PAID_AMT") - h.Money("APPLIED"));
    } else {
      upClearEntryHeader(h, false);
    }
  } else {
    AdjustEntryHeader(E, a, old, sign);
  }
  PostIntoHeader(E);
  MoveDocumentApplied(Doc, E.Line.Money("APPL_AMT") - old);
}

Currency ufRemoveEntryAmount(TAppliedDocument Doc, TPaymentEntry& E, Currency* Excess) {
  const Currency d = E.Line.Money("APPL_AMT") + E.Line.Money("ADJ_AMT");
  TDocRow& h = E.Header;
  if (h.Money("PAID_AMT") != d) {
    // A shared header: its other lines stay applied.
    if (Excess != nullptr) *Excess -= h.Money("BALANCE");
    h.Set("APPLIED", h.Money("APPLIED") - d);
    h.Set("BALANCE", h.Money("PAID_AMT") - h.Money("APPLIED"));
  }
  MoveDocumentApplied(Doc, -d);
  return d;
}

void upRaiseEntryFlags(TPaymentEntry& E, const TDocRow* Stored, std::initializer_list<const char*> Fields) {
  if (!ufTakesPostFlag(E.Line.Date("PAID_DATE"))) return;
  bool changed = Stored == nullptr;
  for (const char* field : Fields) {
    if (Stored != nullptr && Stored->Text(field) != E.Line.Text(field)) changed = true;
  }
  if (!changed) return;
  E.Header.Set("POST_FLAG", ufRaisedPostFlag(E.Header.Text("POST_FLAG")));
  if (ufPaymentKindAt(E.TypeIndex) != TPaymentKind::Cash) {
    E.Line.Set("POST_FLAG", ufRaisedPostFlag(E.Line.Text("POST_FLAG")));
  }
}

bool ufEntryFromOtherForm(const TPaymentEntry& Entry) {
  return !SameText(ufTrimStr(Entry.Header.Text("BAT")), kEntryQuickBatch);
}

void upLoadEntries(const TPaymentTables& Tables, const std::string& Key, const std::vector<std::string>& TypeList,
                   const std::function<std::string(const std::string&)>& Translate,
                   const std::function<TCTable&(std::string_view)>& Table, std::vector<TPaymentEntry>& Entries) {
  Entries.clear();
  TCTable& lines = Table(Tables.LineTable);
  lines.SetIndexName(Tables.DocumentKey);
  TCTable& headers = Table(Tables.HeaderTable);
  headers.SetIndexName("");
  if (Key.empty() || !lines.FindKey({Variant(Key)})) return;
  for (; !lines.Eof() && lines.FieldByName(Tables.DocumentKey)->AsString() == Key; lines.Next()) {
    TPaymentEntry e;
    e.IsNew = false;
    upReadTableRow(lines, e.Line);
    e.Line.Set(kEntryInHeader, e.Line.Money("APPL_AMT"));
    e.TypeIndex = ufPaymentTypeIndex(e.Line.Text("TRAN_TYPE"), TypeList, Translate);
    upRememberLoaded(e.Line, kEntryLineAmounts);
    if (headers.FindKey({Variant(e.Line.Text(Tables.HeaderKey))})) {
      upReadTableRow(headers, e.Header);
      upRememberLoaded(e.Header, kEntryHeaderAmounts);
    }
    Entries.push_back(std::move(e));
  }
}

TStoreResult ufWriteEntries(const TPaymentTables& Tables, const TSaveContext& C,
                            const std::vector<TPaymentEntry>& Entries, const std::vector<TPaymentEntry>& Deleted,
                            const TEntryWriteHooks& Hooks,
                            const std::function<std::string(const std::string&)>& Translate,
                            std::vector<TPaymentEntry>& Written) {
  TCTable& lines = C.Table(Tables.LineTable);
  lines.SetIndexName("");
  TCTable& headers = C.Table(Tables.HeaderTable);
  headers.SetIndexName("");
  // Rows another workstation changed since the load refuse the save before
  // anything is written.
  if (EntriesChangedElsewhere(Tables, lines, headers, Entries, Deleted)) return C.Changed;
  std::vector<TPaymentEntry> entries = Entries;
  if (C.Document != nullptr) CutToStoredBalance(Tables, C, lines, entries, Deleted);

  // An audit row of Kind for Row, a line or header of Table keyed by Key.
  const auto audit = [&](const char* Kind, const char* Table, const TDocRow& Row, const char* Key,
                         const char* AmountField) {
    if (!C.Audit) return;
    C.Audit({Hooks.AuditForm, Kind, Table, Row.Text(Key), Row.Text("REF_NO"),
             ufLeftStr(Hooks.AuditParty, 30) + ", " + ToString(Row.Money(AmountField))});
  };

  for (const TPaymentEntry& e : Deleted) {
    if (!lines.FindKey({Variant(e.Line.Text(Tables.LineKey))})) continue;  // gone already
    TDocRow stored;
    upReadTableRow(lines, stored);
    C.BeforeWrite(Tables.LineTable);
    lines.Delete();
    audit("Delete", Tables.LineTable, stored, Tables.LineKey, "APPL_AMT");
    // A posted line's journal goes to the deletion history, for the posting
    // to take it out of the ledger.
    if (Hooks.LogDeletion) {
      C.BeforeWrite("DELHIST.DB");
      Hooks.LogDeletion(stored.Text("JOURHD_ID"), stored.Text("JOUR_NO"));
    }
    if (!headers.FindKey({Variant(stored.Text(Tables.HeaderKey))})) continue;
    const Currency d = stored.Money("APPL_AMT") + stored.Money("ADJ_AMT");
    TField* paid = headers.FieldByName("PAID_AMT");
    C.BeforeWrite(Tables.HeaderTable);
    if (paid->AsCurrency() == d) {
      if (paid->AsCurrency() != Currency(0)) {
        TDocRow header;
        upReadTableRow(headers, header);
        audit("Delete", Tables.HeaderTable, header, Tables.HeaderKey, "PAID_AMT");
      }
      if (Hooks.LogDeletion && paid->AsCurrency() != Currency(0)) {
        Hooks.LogDeletion(headers.FieldByName("JOURHD_ID")->AsString(), headers.FieldByName("JOUR_NO")->AsString());
      }
      headers.Delete();
    } else {
      headers.Edit();
      TField* applied = headers.FieldByName("APPLIED");
      applied->SetAsCurrency(applied->AsCurrency() - d);
      headers.FieldByName("BALANCE")->SetAsCurrency(paid->AsCurrency() - applied->AsCurrency());
      headers.Post();
    }
  }

  const bool country14 = ProgramSettings().gCountry == 14;
  for (TPaymentEntry& e : entries) {
    TDocRow& l = e.Line;
    TDocRow& h = e.Header;
    TDocRow stored;
    const bool lineStored = ReadRow(lines, l.Text(Tables.LineKey), stored);
    // What the posting run wrote into the line and its header stays.
    if (lineStored) upKeepPostingFields(l, stored);
    TDocRow storedHeader;
    if (ReadRow(headers, l.Text(Tables.HeaderKey), storedHeader)) upKeepPostingFields(h, storedHeader);

    // The bank's GL account becomes the header's.
    const std::string bankNo = ufTrimStr(l.Text("BANK_NO"));
    if (!country14 && !bankNo.empty()) {
      TCTable& banks = C.Table("BANK.DB");
      banks.SetIndexName("byBANK_NO");
      const std::string account =
          banks.FindKey({Variant(bankNo)}) ? ufTrimStr(banks.FieldByName("ACCT_NO")->AsString()) : std::string();
      if (account.empty()) {
        return {TStoreRefusal::NoBankAccount,
                ufEntryText(Translate, "This Bank Account did not setup GL Account No,") + " " +
                    ufEntryText(Translate, "please select other bank account with") + " " +
                    ufEntryText(Translate, "GL Account No already setup!")};
      }
      h.Set("ACCT_NO", account);
    }
    // Money taken on a document counts as cash in country 14.
    if (country14) {
      h.Set("CHECK_AMT", Currency(0));
      h.Set("CASH_AMT", h.Money("PAID_AMT"));
    }
    bool changed = !lineStored;
    for (const char* field : Tables.EditedFields) {
      // A field the line table lacks is not stored, so never changes there.
      if (lineStored && stored.Has(field) && stored.Text(field) != l.Text(field)) changed = true;
    }

    if (Hooks.Flags) Hooks.Flags(e, lineStored ? &stored : nullptr);
    for (const char* field : Tables.HeaderFromLine) {
      if (l.Has(field)) h.Set(field, l.Get(field));
    }
    if (Hooks.FromDocument) Hooks.FromDocument(e);

    // The header's APPLIED moves by the line's change since it was stored,
    // over what the file holds now (other lines of a shared header may have
    // moved it meanwhile).
    const Currency before = lineStored ? stored.Money("APPL_AMT") : Currency(0);
    const bool headerStored = headers.FindKey({Variant(l.Text(Tables.HeaderKey))});
    const Currency storedApplied = headerStored ? headers.FieldByName("APPLIED")->AsCurrency() : Currency(0);
    h.Set("APPLIED", storedApplied - before + l.Money("APPL_AMT"));
    h.Set("BALANCE", h.Money("PAID_AMT") - h.Money("APPLIED"));
    l.Set("OLD_APPL_AMT", l.Money("APPL_AMT"));

    if (lineStored) {
      lines.Edit();
    } else {
      lines.Append();
    }
    upWriteTableRow(lines, l);
    C.BeforeWrite(Tables.LineTable);
    lines.Post();
    if (changed) {
      const char* kind = lineStored ? "Edit" : "Add";
      if (h.Money("PAID_AMT") != Currency(0)) audit(kind, Tables.HeaderTable, h, Tables.HeaderKey, "PAID_AMT");
      audit(kind, Tables.LineTable, l, Tables.LineKey, "APPL_AMT");
    }

    // A header that took no money (an adjustment) is not kept.
    if (h.Money("PAID_AMT") == Currency(0)) {
      if (headerStored && headers.FindKey({Variant(l.Text(Tables.HeaderKey))})) {
        C.BeforeWrite(Tables.HeaderTable);
        headers.Delete();
      }
    } else {
      if (headers.FindKey({Variant(l.Text(Tables.HeaderKey))})) {
        headers.Edit();
      } else {
        headers.Append();
      }
      upWriteTableRow(headers, h);
      C.BeforeWrite(Tables.HeaderTable);
      headers.Post();
    }
    e.IsNew = false;
    l.Set(kEntryInHeader, l.Money("APPL_AMT"));
  }
  // The entries as stored: a header shared by several of them holds what
  // the last one wrote. What they hold is what the next save compares.
  for (TPaymentEntry& e : entries) {
    upRememberLoaded(e.Line, kEntryLineAmounts);
    if (ReadRow(headers, e.Line.Text(Tables.HeaderKey), e.Header)) upRememberLoaded(e.Header, kEntryHeaderAmounts);
    Written.push_back(std::move(e));
  }
  return {};
}

}  // namespace norvik
