/*
 * Gathers customer receipts into bank deposits, with the open deposit held in TOpenARDeposit
 * between calls. upOfferReceipts has to run before receipts with an empty FLAG1 can appear in a
 * list. NewDeposit or Load then fills the deposit, and Tick and the setters change it in memory,
 * where upFollowReceipts keeps the amount and accounts in step. Write and Delete read the stored
 * rows again inside a transaction and throw EStoreRefusal to leave it, which they turn back into a
 * TStoreResult.
 */
#include "payments/ar_deposits.h"

#include <cmath>

#include "common/counters.h"
#include "common/program_settings.h"
#include "common/rights.h"
#include "common/table_utils.h"
#include "common/text_helpers.h"
#include "engine/query/dataset/program_table.h"
#include "payments/bank_records.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

constexpr const char* kARReceiptTable = "ARPHD.DB";

// A blank B matches nothing. Without that test, each receipt that has no Deposit_No would count as
// belonging to a deposit without a number.
bool SameNumber(const std::string& A, const std::string& B) {
  return !ufTrimStr(B).empty() && ufTrimStr(A) == ufTrimStr(B);
}

// What the write leaves in a receipt of the deposit Number.
void upReceiptTarget(const TDepositReceipt& Receipt, const std::string& Number, TDocRow& Row) {
  // Starting from the loaded row keeps an edited NOTE and leaves a receipt that is neither ticked
  // nor this deposit's otherwise as it was. For deposit 57, a ticked receipt gets "T" and 57,
  // while an unticked one loaded with 57 goes back to "F" and loses the number.
  Row = Receipt.Row;
  if (Receipt.Ticked) {
    Row.Set("FLAG1", "T");
    Row.Set("Deposit_No", Number);
    Row.Set("Deposit", true);
  } else if (SameNumber(Receipt.Row.Text("Deposit_No"), Number)) {
    Row.Set("FLAG1", "F");
    Row.Set("Deposit_No", "");
    Row.Set("Deposit", false);
  }
}

bool SameRow(const TDocRow& A, const TDocRow& B) { return !ufDepositChangedSinceLoad(A, B); }

}  // namespace

Currency TOpenARDeposit::Total() const {
  Currency total;
  for (const TDepositReceipt& receipt : Receipts) {
    if (receipt.Ticked) total += receipt.Amount();
  }
  return total;
}

bool TOpenARDeposit::HasTicks() const {
  for (const TDepositReceipt& receipt : Receipts) {
    if (receipt.Ticked) return true;
  }
  return false;
}

// Without ticks no bank is needed, so a stored deposit can still be written after giving up its
// last receipt.
bool TOpenARDeposit::BankMissing() const { return HasTicks() && ufTrimStr(Row.Text("BANK_ID")).empty(); }

TARDepositStore::TARDepositStore(TDocumentStoreEnv Env) : TDocumentStore(std::move(Env), kDepositTable) {}

TStoreResult TARDepositStore::upOfferReceipts() {
  return Guarded([&] {
    TCTable& table = ufRereadTable(Table(kARReceiptTable));
    // Keys are collected first and edited in a second pass, so the scan does not run over rows
    // being changed, and no transaction is opened when there is nothing to mark.
    std::vector<std::string> blank;
    for (table.First(); !table.Eof(); table.Next()) {
      if (table.FieldByName("FLAG1")->AsString().empty()) blank.push_back(table.FieldByName("ARPHD_ID")->AsString());
    }
    if (blank.empty()) return TStoreResult{};
    InTransaction([&] {
      for (const std::string& key : blank) {
        // Looked up and tested again, since another workstation may have deleted the receipt or
        // given it a state after the scan.
        if (!table.FindKey({Variant(key)}) || !table.FieldByName("FLAG1")->AsString().empty()) continue;
        table.Edit();
        table.FieldByName("FLAG1")->SetAsString("F");
        BeforeWrite(kARReceiptTable);
        table.Post();
      }
    });
    return TStoreResult{};
  });
}

std::vector<std::string> TARDepositStore::ufKeys() {
  std::vector<std::string> keys;
  TCTable& table = ufRereadTable(Table(kDepositTable));
  for (table.First(); !table.Eof(); table.Next()) {
    if (table.FieldByName("FLAG")->AsString() == "F" && table.FieldByName("IsAR")->AsString() == kARDepositKind) {
      keys.push_back(table.FieldByName("DEPOSIT_ID")->AsString());
    }
  }
  return keys;
}

// Scans with the same filter as ufKeys, so a number that belongs to another kind of deposit is not
// found. The first match in table order wins.
std::string TARDepositStore::ufFindNumber(const std::string& TranNo) {
  TCTable& table = ufRereadTable(Table(kDepositTable));
  for (table.First(); !table.Eof(); table.Next()) {
    if (table.FieldByName("FLAG")->AsString() == "F" && table.FieldByName("IsAR")->AsString() == kARDepositKind &&
        SameNumber(table.FieldByName("TRAN_NO")->AsString(), TranNo)) {
      return table.FieldByName("DEPOSIT_ID")->AsString();
    }
  }
  return {};
}

// Rereads the table on each call, so that Write and Delete compare against what is stored now. Row
// is left untouched when the key is not found.
bool TARDepositStore::ReadDeposit(const std::string& Key, TDocRow& Row) {
  TCTable& table = ufRereadTable(Table(kDepositTable));
  if (Key.empty() || !table.FindKey({Variant(Key)})) return false;
  Row = TDocRow{};
  upReadTableRow(table, Row);
  return true;
}

// Does not reread the table; Write does that once before its loop. On success the cursor stays on
// the receipt found, and Write edits it there.
bool TARDepositStore::ReadReceipt(const std::string& Key, TDocRow& Row) {
  TCTable& table = Table(kARReceiptTable);
  table.SetIndexName("");
  if (Key.empty() || !table.FindKey({Variant(Key)})) return false;
  Row = TDocRow{};
  upReadTableRow(table, Row);
  return true;
}

std::vector<TDepositReceipt> TARDepositStore::ReadReceipts(const std::string& Number) {
  std::vector<TDepositReceipt> receipts;
  TCTable& table = ufRereadTable(Table(kARReceiptTable));
  for (table.First(); !table.Eof(); table.Next()) {
    const bool ours = SameNumber(table.FieldByName("Deposit_No")->AsString(), Number);
    // For deposit 120, a receipt numbered 120 is listed and ticked whatever its FLAG1, a waiting
    // "F" receipt is listed unticked, and a "T" receipt of deposit 119 is left out.
    if (!ours && table.FieldByName("FLAG1")->AsString() != "F") continue;
    TDepositReceipt receipt;
    upReadTableRow(table, receipt.Row);
    receipt.Ticked = ours;
    receipts.push_back(std::move(receipt));
  }
  return receipts;
}

std::string TARDepositStore::ufBankAccountNo(const std::string& BankId) {
  TCTable& banks = Table(kBankTable);
  banks.SetIndexName("");
  // Picks up a ledger account changed elsewhere since the bank table was last read.
  banks.Refresh();
  if (ufTrimStr(BankId).empty() || !banks.FindKey({Variant(BankId)})) return {};
  return ufTrimStr(banks.FieldByName("ACCT_NO")->AsString());
}

// Must run after each change to the ticks or the bank, because Write stores AMOUNT and both
// accounts as they stand in Row and does not work them out again. Ticked receipts of 100.00 and
// 250.50 give an AMOUNT of 350.50; with none ticked it is 0 and both accounts are cleared.
void TARDepositStore::upFollowReceipts(TOpenARDeposit& Deposit) {
  TDocRow& row = Deposit.Row;
  row.Set("AMOUNT", Variant(Deposit.Total()));
  if (Deposit.HasTicks()) {
    row.Set("DEBIT_ACCT", ufBankAccountNo(row.Text("BANK_ID")));
    row.Set("CREDIT_ACCT", ProgramSettings().gAcctUnDepositedFunds);
  } else {
    row.Set("DEBIT_ACCT", "");
    row.Set("CREDIT_ACCT", "");
  }
}

TStoreResult TARDepositStore::NewDeposit(TOpenARDeposit& Deposit) {
  // Checked before the counters are touched, so a refused user does not use up a key or a number.
  if (TStoreResult refused = CheckModifyRight(kARDepositRights, true); !refused) return refused;
  return Guarded([&] {
    // Built apart and moved over at the end, so a failure on the way leaves the caller's deposit
    // as it was.
    TOpenARDeposit open;
    open.Row.Set("DEPOSIT_ID", NextId(kDepositIdCounter));
    open.Row.Set("TRAN_NO", NextId(kTranNoCounter));
    open.Row.Set("DATE", Variant::FromDate(std::floor(Date())));
    open.Row.Set("TRAN_TYPE", "D");
    open.Row.Set("IsAR", kARDepositKind);
    open.Row.Set("FLAG", "F");
    open.Row.Set("CLEAR", false);
    open.Receipts = ReadReceipts("");
    Deposit = std::move(open);
    return TStoreResult{};
  });
}

TStoreResult TARDepositStore::Load(const std::string& Key, TOpenARDeposit& Deposit) {
  return Guarded([&] {
    TOpenARDeposit open;
    // A key of another kind of deposit is treated as not found, so it cannot be opened and
    // rewritten as an AR deposit.
    if (!ReadDeposit(Key, open.Row) || open.Row.Text("IsAR") != kARDepositKind) {
      return TStoreResult{TStoreRefusal::NotFound, T("Record was deleted by another user.")};
    }
    open.IsNew = false;
    // This copy is what Write and Delete compare with the table to notice a change from another
    // workstation. The setters must leave it alone.
    open.Stored = open.Row;
    open.Receipts = ReadReceipts(open.Number());
    Deposit = std::move(open);
    return TStoreResult{};
  });
}

TStoreResult TARDepositStore::CheckEdit(const TOpenARDeposit& Deposit) {
  if (!ufHasModifyRight(kARDepositRights, Deposit.IsNew ? TRightAdd::AlsoAdd : TRightAdd::ModifyOnly)) {
    return {TStoreRefusal::NoRight, ""};
  }
  return {};
}

TStoreResult TARDepositStore::Tick(TOpenARDeposit& Deposit, std::size_t Row, bool Ticked) {
  if (TStoreResult refused = CheckEdit(Deposit); !refused) return refused;
  if (Row >= Deposit.Receipts.size()) return {TStoreRefusal::NotFound, ""};
  return Guarded([&] {
    // Ticking a receipt that is already ticked does not mark the deposit as changed, though the
    // amount and accounts are still refreshed.
    if (Deposit.Receipts[Row].Ticked != Ticked) {
      Deposit.Receipts[Row].Ticked = Ticked;
      Deposit.Changed = true;
    }
    upFollowReceipts(Deposit);
    return TStoreResult{};
  });
}

TStoreResult TARDepositStore::SetBank(TOpenARDeposit& Deposit, const std::string& BankId) {
  if (TStoreResult refused = CheckEdit(Deposit); !refused) return refused;
  return Guarded([&] {
    if (Deposit.Row.Text("BANK_ID") != BankId) Deposit.Changed = true;
    Deposit.Row.Set("BANK_ID", BankId);
    upFollowReceipts(Deposit);
    return TStoreResult{};
  });
}

TStoreResult TARDepositStore::SetStaff(TOpenARDeposit& Deposit, const std::string& Staff) {
  if (TStoreResult refused = CheckEdit(Deposit); !refused) return refused;
  if (Deposit.Row.Text("STAFF") != Staff) Deposit.Changed = true;
  Deposit.Row.Set("STAFF", Staff);
  return {};
}

TStoreResult TARDepositStore::SetDate(TOpenARDeposit& Deposit, TDateTime Day) {
  if (TStoreResult refused = CheckEdit(Deposit); !refused) return refused;
  // Only the day counts: 45000.75 becomes 45000. Day 0 is kept as a null date, which Write
  // replaces.
  const TDateTime day = std::floor(Day);
  if (Deposit.Row.Date("DATE") != day) Deposit.Changed = true;
  Deposit.Row.Set("DATE", day == 0 ? Variant::Null() : Variant::FromDate(day));
  return {};
}

TStoreResult TARDepositStore::SetReceiptNote(TOpenARDeposit& Deposit, std::size_t Row, const std::string& Note) {
  if (TStoreResult refused = CheckEdit(Deposit); !refused) return refused;
  if (Row >= Deposit.Receipts.size()) return {TStoreRefusal::NotFound, ""};
  TDocRow& receipt = Deposit.Receipts[Row].Row;
  if (receipt.Text("NOTE") != Note) Deposit.Changed = true;
  // The note lives in the receipt's own row, and the transaction in Write stores it even if the
  // receipt is not ticked.
  receipt.Set("NOTE", Note);
  return {};
}

// Checks the right first, then the deposit in memory, and only then opens the transaction. A
// refusal thrown inside it abandons receipts and deposit together, and Deposit keeps the user's
// edits for another try.
TStoreResult TARDepositStore::Write(TOpenARDeposit& Deposit) {
  if (TStoreResult refused = CheckModifyRight(kARDepositRights, Deposit.IsNew); !refused) return refused;
  // A new deposit that takes no receipt is not kept.
  if (Deposit.IsNew && !Deposit.HasTicks()) {
    // Reported as success although no row is stored; IsNew stays true.
    Deposit.Changed = false;
    return {};
  }
  if (Deposit.BankMissing()) return {TStoreRefusal::Failed, kBankMissingMessage};
  try {
    const std::string number = Deposit.Number();
    InTransaction([&] {
      // The receipts first: each one written must be as it was loaded.
      TCTable& receipts = ufRereadTable(Table(kARReceiptTable));
      for (const TDepositReceipt& receipt : Deposit.Receipts) {
        TDocRow target;
        upReceiptTarget(receipt, number, target);
        TDocRow stored;
        const bool exists = ReadReceipt(receipt.Key(), stored);
        // A receipt that already holds its target values is skipped, so the waiting receipts
        // nobody touched are not rewritten.
        if (exists && SameRow(target, stored)) continue;
        if (!exists) throw EStoreRefusal({TStoreRefusal::NotFound, T("Record was deleted by another user.")});
        // These fields decide whether the receipt can still be taken and for how much. If another
        // deposit took it meanwhile, its stored FLAG1 is "T" against the loaded "F", and the whole
        // write is refused.
        if (stored.Text("FLAG1") != receipt.Row.Text("FLAG1") ||
            stored.Text("Deposit_No") != receipt.Row.Text("Deposit_No") ||
            stored.Money("PAID_AMT") != receipt.Row.Money("PAID_AMT") ||
            stored.Text("RECON_ID") != receipt.Row.Text("RECON_ID")) {
          throw EStoreRefusal(ufChangedRefusal(env_.Translate, "Receipt", receipt.Row.Text("PAID_NO")));
        }
        // Relies on ReadReceipt having left the table on this receipt; nothing may move the cursor
        // in between.
        receipts.Edit();
        receipts.FieldByName("FLAG1")->SetAsString(target.Text("FLAG1"));
        receipts.FieldByName("Deposit_No")->SetAsString(target.Text("Deposit_No"));
        receipts.FieldByName("Deposit")->SetAsBoolean(target.Flag("Deposit"));
        receipts.FieldByName("NOTE")->SetAsString(target.Text("NOTE"));
        BeforeWrite(kARReceiptTable);
        receipts.Post();
      }

      TDocRow row = Deposit.Row;
      TDocRow stored;
      const bool exists = ReadDeposit(Deposit.Key(), stored);
      if (!Deposit.IsNew) {
        if (!exists) throw EStoreRefusal({TStoreRefusal::NotFound, T("Record was deleted by another user.")});
        // Compares the row as loaded, not the edited one; otherwise the user's own changes would
        // look like somebody else's.
        if (ufDepositChangedSinceLoad(Deposit.Stored, stored)) {
          throw EStoreRefusal(ufChangedRefusal(env_.Translate, kARDepositCaption, Deposit.Number()));
        }
        upKeepPostingFields(row, stored);
      }
      // Covers a date cleared through SetDate.
      if (row.Get("DATE").IsNull() || row.Get("DATE").IsEmpty() || row.Date("DATE") == 0) {
        row.Set("DATE", Variant::FromDate(Now()));
      }
      row.Set("TRAN_TYPE", "D");
      row.Set("IsAR", kARDepositKind);
      // Comes after the defaults above, so the flag is worked out from the row as it will be
      // stored.
      row.Set("POST_FLAG", ufDepositPostFlag(exists ? &stored : nullptr, row, ProgramSettings().gGLCutOffDate));
      TCTable& table = Table(kDepositTable);
      table.SetIndexName("");
      if (exists) {
        table.FindKey({Variant(Deposit.Key())});
        table.Edit();
      } else {
        table.Append();
      }
      upWriteTableRow(table, row);
      BeforeWrite(kDepositTable);
      table.Post();
    });
    // Reloading makes a new deposit a stored one: IsNew and Changed become false, and Stored holds
    // the row just written, ready for the next comparison.
    return Load(Deposit.Key(), Deposit);
  } catch (const EStoreRefusal& refusal) {
    return refusal.result;
  } catch (const std::exception& error) {
    return Failure(error);
  }
}

TStoreResult TARDepositStore::Cancel(TOpenARDeposit& Deposit) {
  return Guarded([&] {
    if (Deposit.IsNew) {
      if (!Deposit.Number().empty()) {
        // Has to come before Deposit is emptied, because Number() reads from its row.
        ufSalvageLastNo("Set", Table("ID.DB", true), kTranNoCounter, Deposit.Number());
      }
      Deposit = TOpenARDeposit{};
      return TStoreResult{};
    }
    return Load(Deposit.Key(), Deposit);
  });
}

TStoreResult TARDepositStore::CheckDelete(const TOpenARDeposit& Deposit) {
  if (!ufHasDeleteRight(kARDepositRights)) {
    return {TStoreRefusal::NoRight, T("You do not have the access right to delete.")};
  }
  // A new deposit has no stored row to delete; Cancel is the way to drop it.
  if (Deposit.IsNew) return {TStoreRefusal::NotFound, ""};
  return {};
}

TStoreResult TARDepositStore::Delete(TOpenARDeposit& Deposit) {
  if (TStoreResult refused = CheckDelete(Deposit); !refused) return refused;
  try {
    InTransaction([&] {
      TDocRow stored;
      if (!ReadDeposit(Deposit.Key(), stored)) {
        throw EStoreRefusal({TStoreRefusal::NotFound, T("Record was deleted by another user.")});
      }
      // Tested on the stored row and ahead of the change check, so a deposit reconciled since it
      // was loaded is refused for that reason and not merely as changed.
      if (ufDepositReconciled(stored)) throw EStoreRefusal({TStoreRefusal::Failed, kReconciledNoDelete});
      if (ufDepositChangedSinceLoad(Deposit.Stored, stored)) {
        throw EStoreRefusal(ufChangedRefusal(env_.Translate, kARDepositCaption, Deposit.Number()));
      }
      BeforeWrite("DELHIST.DB");
      // Logged in the same transaction as the delete, from the stored row.
      upLogDeletion(ufTrimStr(stored.Text("JOURHD_ID")), ufTrimStr(stored.Text("JOUR_NO")),
                    ProgramSettings().gUserId, "", "", "", "", "");
      TCTable& table = Table(kDepositTable);
      table.SetIndexName("");
      table.FindKey({Variant(Deposit.Key())});
      BeforeWrite(kDepositTable);
      table.Delete();
      // Its receipts wait for a deposit again.
      TCTable& receipts = ufRereadTable(Table(kARReceiptTable));
      // Goes through the table and not Deposit.Receipts, so ticks changed but not written have no
      // effect: what is freed is what the table holds under this number.
      for (receipts.First(); !receipts.Eof(); receipts.Next()) {
        if (!SameNumber(receipts.FieldByName("Deposit_No")->AsString(), Deposit.Number())) continue;
        receipts.Edit();
        receipts.FieldByName("Deposit")->SetAsBoolean(false);
        receipts.FieldByName("FLAG1")->SetAsString("F");
        receipts.FieldByName("Deposit_No")->SetAsString("");
        BeforeWrite(kARReceiptTable);
        receipts.Post();
      }
    });
    // Emptied only after the transaction, since the key and number are needed until its end and a
    // refused delete must leave the deposit open.
    Deposit = TOpenARDeposit{};
    return {};
  } catch (const EStoreRefusal& refusal) {
    return refusal.result;
  } catch (const std::exception& error) {
    return Failure(error);
  }
}

}  // namespace norvik
