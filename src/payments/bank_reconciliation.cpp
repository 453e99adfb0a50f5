/*
 * Matches one bank account against its statement: it loads the open rows into memory, lets the
 * user tick them and type entries, and writes the result in a single transaction. Opening fills a
 * working object that ticking and typing change without touching the tables, and the totals are
 * worked out afresh from it whenever asked for. Saving trusts none of the loaded rows: it reads
 * each ticked one again and compares it before stamping it. One table of definitions, indexed by
 * list, supplies the table, key, amount and flag names to both loading and saving. The statement
 * balance saved becomes the next opening balance.
 */
#include "payments/bank_reconciliation.h"

#include <cmath>

#include "common/program_settings.h"
#include "common/rights.h"
#include "common/text_helpers.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "payments/bank_records.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

constexpr const char* kReconPaymentTable = "APPHD.DB";
constexpr const char* kReconReceiptTable = "ARPHD.DB";
constexpr const char* kReconTable = "RECON.DB";
constexpr const char* kReconIdCounter = "RECON_ID";

struct TListDef {
  const char* Table;
  const char* Key;
  const char* Ref;
  const char* Amount;
  const char* Flag;  // the reconciled flag
  const char* Caption;
};
// The order must follow TReconList, because Def and the loops index this array by the enum's
// value. The first two lists share a table and are told apart by TRAN_TYPE in Belongs. Receipts
// carry their reconciled mark in FLAG1, not FLAG.
constexpr TListDef kLists[kReconLists] = {
    {kDepositTable, "DEPOSIT_ID", "TRAN_NO", "AMOUNT", "FLAG", "Deposit"},
    {kDepositTable, "DEPOSIT_ID", "TRAN_NO", "AMOUNT", "FLAG", "Withdrawal"},
    {kReconPaymentTable, "APPHD_ID", "REF_NO", "PAID_AMT", "FLAG", "Payment"},
    {kReconReceiptTable, "ARPHD_ID", "REF_NO", "PAID_AMT", "FLAG1", "Receipt"},
};
const TListDef& Def(TReconList List) { return kLists[static_cast<std::size_t>(List)]; }

// Indexed by TReconEntryKind, so the order must match that enum.
constexpr const char* kEntryNotes[kReconEntries] = {"Service charge from bank reconciliation",
                                                    "Interest earned from bank reconciliation",
                                                    "Adjustment made from bank reconciliation"};

Currency EntryAmount(const TOpenReconciliation& Recon, TReconEntryKind Kind) {
  return Recon.Entry(Kind).Amount.value_or(Currency());
}

// Decides whether a row is part of a list of this account. Open uses it to build the lists and
// Save to check that a stored row still belongs. Deposits match on BANK_ID exactly, while payments
// and receipts match on BANK_NO, trimmed and without regard to case; Recon.BankNo was already
// trimmed by Open.
bool Belongs(TReconList List, const TDocRow& Row, const TOpenReconciliation& Recon) {
  switch (List) {
    case TReconList::Deposits:
    case TReconList::Withdrawals:
      return Row.Text("BANK_ID") == Recon.BankId &&
             Row.Text("TRAN_TYPE") == (List == TReconList::Deposits ? "D" : "W");
    case TReconList::Payments:
    case TReconList::Receipts:
      return SameText(ufTrimStr(Row.Text("BANK_NO")), Recon.BankNo);
  }
  return false;
}

}  // namespace

Currency ufReconAmount(TReconList List, const TDocRow& Row) { return Row.Money(Def(List).Amount); }
const char* ufReconKeyField(TReconList List) { return Def(List).Key; }
const char* ufReconRefField(TReconList List) { return Def(List).Ref; }

bool TOpenReconciliation::HasWork() const {
  for (const auto& list : Lists) {
    for (const TReconRow& row : list) {
      if (row.Ticked) return true;
    }
  }
  for (const TReconEntry& entry : Entries) {
    // A typed 0 counts as work too, since the test is whether an amount was entered, not its size.
    if (entry.Amount) return true;
  }
  // A fixed opening balance came from the account itself, so it is not something the user would
  // lose.
  return StatementEnd.has_value() || (!OpeningFixed && Opening.has_value());
}

// Example: opening 1000, service charge 10, interest 5, ticked deposits 300 and ticked payments
// 200 give a cleared balance of 1000 - 10 + 5 + 300 - 200 = 1095. A statement balance of 1100 then
// leaves a discrepancy of 5.
TReconTotals TOpenReconciliation::Totals() const {
  TReconTotals totals;
  auto add = [&](TReconList Which, Currency& Sum, int& Count) {
    for (const TReconRow& row : List(Which)) {
      if (!row.Ticked) continue;
      Sum += ufReconAmount(Which, row.Row);
      ++Count;
    }
  };
  add(TReconList::Deposits, totals.Deposits, totals.DepositCount);
  // Receipts are money in, so they go into the same sum and count as deposits.
  add(TReconList::Receipts, totals.Deposits, totals.DepositCount);
  add(TReconList::Withdrawals, totals.Withdrawals, totals.WithdrawalCount);
  add(TReconList::Payments, totals.Payments, totals.PaymentCount);
  totals.ClearedBalance = Opening.value_or(Currency()) - EntryAmount(*this, TReconEntryKind::ServiceCharge) +
                          EntryAmount(*this, TReconEntryKind::Interest) +
                          EntryAmount(*this, TReconEntryKind::Adjustment) + totals.Deposits - totals.Withdrawals -
                          totals.Payments;
  if (StatementEnd) totals.Discrepancy = *StatementEnd - totals.ClearedBalance;
  return totals;
}

// A negative adjustment passes, because its sign tells which way the money moves.
std::string ufReconEntryRefusal(TReconEntryKind Kind, Currency Amount) {
  if (Amount >= Currency()) return {};
  if (Kind == TReconEntryKind::ServiceCharge) return "Negative Service charge is not allowed!";
  if (Kind == TReconEntryKind::Interest) return "Negative Interest Earned is not allowed!";
  return {};
}

const char* ufReconAccountMissing(TReconEntryKind Kind) {
  return Kind == TReconEntryKind::ServiceCharge ? "Please select an Account to Reconsile."
                                                : "Please select an Account to Reconcile.";
}

TDocRow ufReconEntryRow(TReconEntryKind Kind, const TReconEntry& Entry, const std::string& BankAcctNo) {
  const Currency amount = Entry.Amount.value_or(Currency());
  // Money into the account is a deposit debiting the bank's ledger account,
  // money out a withdrawal crediting it: the bank balance, the ledger and the
  // cleared balance move alike.
  const bool into = Kind == TReconEntryKind::Interest || (Kind == TReconEntryKind::Adjustment && amount > Currency());
  TDocRow row;
  row.Set("TRAN_TYPE", into ? "D" : "W");
  row.Set("DEBIT_ACCT", into ? BankAcctNo : Entry.Account);
  row.Set("CREDIT_ACCT", into ? Entry.Account : BankAcctNo);
  // TRAN_TYPE carries the direction, so the amount is stored without a sign: an adjustment of -25
  // becomes a "W" row of 25 that credits the bank's ledger account.
  row.Set("AMOUNT", Variant(amount < Currency() ? Currency() - amount : amount));
  row.Set("NOTE", kEntryNotes[static_cast<std::size_t>(Kind)]);
  return row;
}

TReconciliationStore::TReconciliationStore(TDocumentStoreEnv Env) : TDocumentStore(std::move(Env), kDepositTable) {}

// Everything is gathered in a local object and moved into Recon at the end, so a refusal leaves
// the caller's reconciliation as it was. The first bank row whose trimmed number matches is taken.
TStoreResult TReconciliationStore::Open(const std::string& BankNo, TCountry Country, TOpenReconciliation& Recon) {
  return Guarded([&] {
    TOpenReconciliation open;
    TCTable& banks = ufRereadTable(Table(kBankTable));
    for (banks.First(); !banks.Eof(); banks.Next()) {
      if (!SameText(ufTrimStr(banks.FieldByName("BANK_NO")->AsString()), ufTrimStr(BankNo))) continue;
      open.BankId = banks.FieldByName("BANK_ID")->AsString();
      open.BankNo = ufTrimStr(banks.FieldByName("BANK_NO")->AsString());
      open.BankAcctNo = ufTrimStr(banks.FieldByName("ACCT_NO")->AsString());
      open.LastBal = banks.FieldByName("LAST_BAL")->AsCurrency();
      break;
    }
    // BankId is still empty when no bank row matched, or when the matching row has no id.
    if (open.BankId.empty()) return TStoreResult{TStoreRefusal::NotFound, T("Please select the Account to Reconcile First")};
    // A LAST_BAL of 0 leaves the opening balance empty for the user to type; any other value is
    // used as it stands.
    open.OpeningFixed = open.LastBal != Currency();
    if (open.OpeningFixed) open.Opening = open.LastBal;
    for (TReconEntry& entry : open.Entries) entry.Date = std::floor(Date());
    for (std::size_t l = 0; l < kReconLists; ++l) {
      const auto which = static_cast<TReconList>(l);
      // The receipts list stays empty for the USA, so totals and saving pass over it without a
      // further test.
      if (which == TReconList::Receipts && Country == kCountryUSA) continue;
      const TListDef& def = kLists[l];
      TCTable& table = ufRereadTable(Table(def.Table));
      for (table.First(); !table.Eof(); table.Next()) {
        // Any flag other than "T", an empty one included, means the row is still open.
        if (table.FieldByName(def.Flag)->AsString() == "T") continue;
        TReconRow row;
        upReadTableRow(table, row.Row);
        if (Belongs(which, row.Row, open)) open.Lists[l].push_back(std::move(row));
      }
    }
    Recon = std::move(open);
    return TStoreResult{};
  });
}

TStoreResult TReconciliationStore::CheckEdit() const {
  if (!ufHasModifyRight(kReconRights, TRightAdd::ModifyOnly)) return {TStoreRefusal::NoRight, ""};
  return {};
}

TStoreResult TReconciliationStore::Tick(TOpenReconciliation& Recon, TReconList List, std::size_t Row, bool Ticked) {
  if (TStoreResult refused = CheckEdit(); !refused) return refused;
  std::vector<TReconRow>& rows = Recon.List(List);
  // Row is a position in the list as loaded, so a position past its end is refused and nothing
  // changes.
  if (Row >= rows.size()) return {TStoreRefusal::NotFound, ""};
  rows[Row].Ticked = Ticked;
  return {};
}

TStoreResult TReconciliationStore::MarkAll(TOpenReconciliation& Recon, TReconList List, bool Ticked) {
  if (TStoreResult refused = CheckEdit(); !refused) return refused;
  for (TReconRow& row : Recon.List(List)) row.Ticked = Ticked;
  return {};
}

// The order decides which message the user sees. The statement balance comes first because without
// it there is no discrepancy to test.
std::string TReconciliationStore::ufSaveRefusal(const TOpenReconciliation& Recon) const {
  if (!Recon.StatementEnd) return T(kStatementRequired);
  for (std::size_t e = 0; e < kReconEntries; ++e) {
    const TReconEntry& entry = Recon.Entries[e];
    if (entry.Amount && *entry.Amount != Currency() && ufTrimStr(entry.Account).empty()) {
      return T(ufReconAccountMissing(static_cast<TReconEntryKind>(e)));
    }
  }
  const TReconTotals totals = Recon.Totals();
  // The comparison is exact: a difference of 0.0001 already blocks the save.
  if (!totals.Discrepancy || *totals.Discrepancy != Currency()) return T(kDiscrepancyNotZero);
  return {};
}

// On success the table's cursor is left on the row found, and Save relies on this to edit that row
// straight away. The empty index name makes FindKey search by the primary key.
bool TReconciliationStore::ReadRow(TReconList List, const std::string& Key, TDocRow& Row) {
  TCTable& table = Table(Def(List).Table);
  table.SetIndexName("");
  if (Key.empty() || !table.FindKey({Variant(Key)})) return false;
  Row = TDocRow{};
  upReadTableRow(table, Row);
  return true;
}

// Checks come first, then the numbers are drawn and the entry rows prepared, and finally
// everything is written in one transaction. Refusals inside the transaction are thrown, so they
// leave it as exceptions and are turned back into results below.
TStoreResult TReconciliationStore::Save(TOpenReconciliation& Recon, std::string* Number) {
  if (TStoreResult refused = CheckModifyRight(kReconRights, false); !refused) return refused;
  if (!Recon.Chosen()) return {TStoreRefusal::NotFound, T("Please select the Account to Reconcile First")};
  if (std::string refusal = ufSaveRefusal(Recon); !refusal.empty()) return {TStoreRefusal::Failed, refusal};
  try {
    // Numbers are drawn before the transaction: a failed save leaves them
    // used, never handed out twice.
    const std::string reconId = NextId(kReconIdCounter);
    // Handed out before anything is written, so the caller has the number even when the save then
    // fails.
    if (Number != nullptr) *Number = reconId;
    std::vector<std::pair<TReconEntryKind, TDocRow>> entries;
    for (std::size_t e = 0; e < kReconEntries; ++e) {
      const auto kind = static_cast<TReconEntryKind>(e);
      const TReconEntry& entry = Recon.Entries[e];
      if (!entry.Amount || *entry.Amount == Currency() || ufTrimStr(entry.Account).empty()) continue;
      TDocRow row = ufReconEntryRow(kind, entry, Recon.BankAcctNo);
      // ufReconEntryRow gives the English text; it is translated here, just before storing.
      row.Set("NOTE", T(row.Text("NOTE")));
      row.Set("DEPOSIT_ID", NextId(kDepositIdCounter));
      row.Set("TRAN_NO", NextId(kTranNoCounter));
      // An entry without a date gets today's.
      row.Set("DATE", Variant::FromDate(std::floor(entry.Date == 0 ? Date() : entry.Date)));
      row.Set("BANK_ID", Recon.BankId);
      row.Set("CLEAR", true);
      row.Set("POST_FLAG", "0");
      // Marks the entry as reconciled from the start, so the next Open does not list it.
      row.Set("FLAG", "T");
      row.Set("RECON_ID", reconId);
      entries.emplace_back(kind, std::move(row));
    }
    InTransaction([&] {
      TCTable& banks = ufRereadTable(Table(kBankTable));
      if (!banks.FindKey({Variant(Recon.BankId)})) {
        throw EStoreRefusal({TStoreRefusal::NotFound, T("Record was deleted by another user.")});
      }
      // Read before the loops and compared with the loaded balance after the ticked rows, so a
      // changed row is reported by its own reference before the account as a whole is.
      const Currency lastBal = banks.FieldByName("LAST_BAL")->AsCurrency();
      bool wrote = false;
      for (std::size_t l = 0; l < kReconLists; ++l) {
        const auto which = static_cast<TReconList>(l);
        const TListDef& def = kLists[l];
        // Reopened once per list, so the lookups below see what other workstations have saved.
        ufRereadTable(Table(def.Table));
        for (const TReconRow& row : Recon.Lists[l]) {
          if (!row.Ticked) continue;
          const std::string key = row.Row.Text(def.Key);
          TDocRow stored;
          // The row must still exist, be unreconciled, belong to this account and list, and have
          // the amount that was ticked. A payment ticked at 200 and since changed to 250 is
          // refused, because the zero discrepancy was worked out with 200.
          if (!ReadRow(which, key, stored) || stored.Text(def.Flag) == "T" || !Belongs(which, stored, Recon) ||
              ufReconAmount(which, stored) != ufReconAmount(which, row.Row)) {
            throw EStoreRefusal(ufChangedRefusal(env_.Translate, def.Caption, row.Row.Text(def.Ref)));
          }
          TCTable& table = Table(def.Table);
          table.Edit();
          table.FieldByName(def.Flag)->SetAsString("T");
          table.FieldByName("CLEAR")->SetAsBoolean(true);
          table.FieldByName("RECON_ID")->SetAsString(reconId);
          BeforeWrite(def.Table);
          table.Post();
          wrote = true;
        }
      }
      // Another reconciliation of the account saved since this one opened:
      // its opening balance is no longer the account's.
      if (lastBal != Recon.LastBal) throw EStoreRefusal(ufChangedRefusal(env_.Translate, kReconCaption, Recon.BankNo));
      TCTable& deposits = Table(kDepositTable);
      for (const auto& [kind, row] : entries) {
        deposits.Append();
        upWriteTableRow(deposits, row);
        BeforeWrite(kDepositTable);
        deposits.Post();
        wrote = true;
      }
      // With nothing ticked and no entry to write, the account and RECON.DB are left alone.
      if (!wrote) return;
      banks.FindKey({Variant(Recon.BankId)});
      banks.Edit();
      // The next Open finds this value as LAST_BAL and, unless it is 0, fixes the opening balance
      // to it.
      banks.FieldByName("LAST_BAL")->SetAsCurrency(*Recon.StatementEnd);
      BeforeWrite(kBankTable);
      banks.Post();
      TCTable& recons = Table(kReconTable);
      recons.Append();
      recons.FieldByName("RECON_ID")->SetAsString(reconId);
      recons.FieldByName("BANK_ID")->SetAsString(Recon.BankId);
      recons.FieldByName("TRAN_DATE")->SetAsDateTime(Now());
      if (Recon.Opening) recons.FieldByName("OPEN_BALA")->SetAsCurrency(*Recon.Opening);
      recons.FieldByName("END_BALA")->SetAsCurrency(*Recon.StatementEnd);
      // ufSaveRefusal has let through just a discrepancy of 0, so the value is present here and 0
      // is stored.
      recons.FieldByName("DIFFERENCE")->SetAsCurrency(*Recon.Totals().Discrepancy);
      BeforeWrite(kReconTable);
      recons.Post();
    });
    // Emptied after the transaction succeeded; on a refusal or failure the ticks and entries stay
    // for another try.
    Recon = TOpenReconciliation{};
    return {};
  } catch (const EStoreRefusal& refusal) {
    return refusal.result;
  } catch (const std::exception& error) {
    return Failure(error);
  }
}

}  // namespace norvik
