/*
 * Keeps hand-entered deposits and withdrawals, two kinds of row in one table that differ in type,
 * rights and which ledger side is the bank's. An open document holds the edited row beside the row
 * as stored, and that second copy is the baseline for closed-period checks and for noticing
 * changes by other workstations. Saving and deleting run their checks first, then read the row
 * again inside a transaction, compare it with the baseline and write the audit entry together with
 * the change. Helpers shared with reconciliation, such as reopening a table, are here too.
 */
#include "payments/bank_records.h"

#include <cmath>

#include "common/counters.h"
#include "common/date_text.h"
#include "common/program_settings.h"
#include "common/rights.h"
#include "common/table_utils.h"
#include "common/text_helpers.h"
#include "engine/query/dataset/program_table.h"
#include "payments/payment_records.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

// A deposit debits the bank's ledger account and a withdrawal credits it, so the bank and offset
// fields are swapped between the two definitions.
const TDepositKindDef kDepositDef{TDepositKind::Deposit, "D", "frmDeposit", "Make Deposit", "mnuDeposit", 'A',
                                  "DEBIT_ACCT", "CREDIT_ACCT"};
const TDepositKindDef kWithdrawalDef{TDepositKind::Withdrawal, "W", "frmWithdrawal", "Make Withdrawal",
                                     "mnuWithdrawal", 'W', "CREDIT_ACCT", "DEBIT_ACCT"};

std::string ClosingDateText() {
  return ufDateToText(ProgramSettings().gDateFormat, ProgramSettings().gGLClosingDate);
}

}  // namespace

// Compares the stored row with the loaded one field by field as text. Fields owned by posting are
// skipped, so a row posted while it was open does not count as changed by someone else. The loop
// runs over the stored row's fields.
bool ufDepositChangedSinceLoad(const TDocRow& Loaded, const TDocRow& Stored) {
  for (const auto& [field, value] : Stored.Values()) {
    bool posting = false;
    for (const char* owned : kPostingOwnedFields) posting = posting || SameText(field, owned);
    if (posting) continue;
    if (Loaded.Text(field) != Stored.Text(field)) return true;
  }
  return false;
}

// Closing and reopening makes later lookups work on the table's present contents. The index is
// cleared in between, so FindKey then searches by the primary key; the cursor position from before
// is lost.
TCTable& ufRereadTable(TCTable& Table) {
  Table.Close();
  Table.SetIndexName("");
  Table.Open();
  return Table;
}

// The type must match the kind, and rows made by an AR deposit are left out. ufKeys and
// ufFindNumber apply the same two tests directly to the table.
bool ufHandEnteredDeposit(const TDocRow& Row, TDepositKind Kind) {
  return Row.Text("TRAN_TYPE") == ufDepositKind(Kind).TranType && Row.Text("IsAR") != kARDepositKind;
}

const TDepositKindDef& ufDepositKind(TDepositKind Kind) {
  return Kind == TDepositKind::Deposit ? kDepositDef : kWithdrawalDef;
}

const std::vector<const char*>& ufDepositPostingFields() {
  static const std::vector<const char*> fields{"TRAN_NO", "DATE", "BANK_ID", "DEBIT_ACCT", "CREDIT_ACCT", "AMOUNT"};
  return fields;
}

// The date must lie after the closing date. With closing day 45000, a today of 45000.6 gives
// 45001, while a today of 45010.6 gives 45010.
TDateTime ufNewDepositDate(TDateTime Today, TDateTime ClosingDate) {
  return std::floor(Today) > std::floor(ClosingDate) ? std::floor(Today) : std::floor(ClosingDate) + 1;
}

// Stored is null for a row not yet in the table.
std::string ufDepositPostFlag(const TDocRow* Stored, const TDocRow& Row, TDateTime CutOff) {
  return ufPaymentPostFlag(Stored, Row, ufDepositPostingFields(), Row.Date("DATE"), CutOff);
}

std::string ufDepositAuditNote(const TDocRow& Row) {
  return Row.Text("TRAN_TYPE") + "," + Row.Text("STAFF") + "," + ToString(Row.Money("AMOUNT"));
}

bool ufDepositReconciled(const TDocRow& Row) { return Row.Text("FLAG") == "T"; }
bool ufDepositGenerated(const TDocRow& Row) { return Row.Text("IsCash") == "C"; }

bool ufDepositTypeByCountry(TCountry Country) { return Country == kCountryTaiwan || Country == kCountryUSA; }

// The account a new deposit is credited to by default; empty for countries where
// ufDepositTypeByCountry is false.
std::string ufReceivablesOffset(TCountry Country) {
  if (Country == kCountryTaiwan) return ProgramSettings().gAcctCash;
  if (Country == kCountryUSA) return ProgramSettings().gAcctUnDepositedFunds;
  return {};
}

// Returns the first problem found and names its field in Field, which is empty when the row
// passes. The offset field depends on the kind: CREDIT_ACCT for a deposit, DEBIT_ACCT for a
// withdrawal.
std::string ufDepositFieldRefusal(TDepositKind Kind, const TDocRow& Row, std::string& Field) {
  const TDepositKindDef& def = ufDepositKind(Kind);
  Field.clear();
  auto blank = [&](const char* Name) { return ufTrimStr(Row.Text(Name)).empty(); };
  // A reconciled row is let through without a bank or offset account; amount and staff are still
  // required.
  if (!ufDepositReconciled(Row)) {
    if (blank("BANK_ID")) {
      Field = "BANK_ID";
      return "Please input bank!";
    }
    if (blank(def.OffsetField)) {
      Field = def.OffsetField;
      return "Please input offset account!";
    }
  }
  const Variant amount = Row.Get("AMOUNT");
  // Tests for a missing amount, so a typed 0 is accepted.
  if (amount.IsEmpty() || amount.IsNull()) {
    Field = "AMOUNT";
    return "Please input total!";
  }
  if (blank("STAFF")) {
    Field = "STAFF";
    return "Please input Staff!";
  }
  return {};
}

// ---- The store ----

TDepositStore::TDepositStore(TDocumentStoreEnv Env) : TDocumentStore(std::move(Env), kDepositTable) {}

// Prepares a row in memory and adds nothing to the deposit table. The key and the transaction
// number are drawn at once, so a document that is given up has to go through Cancel for its
// transaction number to be salvaged.
TStoreResult TDepositStore::NewDeposit(TDepositKind Kind, TOpenDeposit& Deposit) {
  const TDepositKindDef& def = ufDepositKind(Kind);
  if (TStoreResult refused = CheckModifyRight(def.RightsName, true); !refused) return refused;
  return Guarded([&] {
    TOpenDeposit open;
    open.Kind = Kind;
    open.Row.Set("DEPOSIT_ID", NextId(kDepositIdCounter));
    open.Row.Set("DATE", Variant::FromDate(ufNewDepositDate(Date(), ProgramSettings().gGLClosingDate)));
    open.Row.Set("TRAN_NO", DrawNumber(kTranNoCounter, &TProgramSettings::gDepositNo));
    open.Row.Set("TRAN_TYPE", def.TranType);
    open.Row.Set("FLAG", "F");
    if (Kind == TDepositKind::Deposit) {
      const TCountry country = ProgramSettings().gCountry;
      const bool receivables = ufDepositTypeByCountry(country);
      open.Row.Set("IsAR", receivables ? "T" : "F");
      if (receivables) open.Row.Set("CREDIT_ACCT", ufReceivablesOffset(country));
      open.Row.Set("IsCash", "T");
    }
    Deposit = std::move(open);
    return TStoreResult{};
  });
}

// Row is replaced when the key is found and left untouched otherwise. An empty key counts as not
// found.
bool TDepositStore::ReadRow(const std::string& Key, TDocRow& Row) {
  TCTable& table = ufRereadTable(Table(kDepositTable));
  if (Key.empty() || !table.FindKey({Variant(Key)})) return false;
  Row = TDocRow{};
  upReadTableRow(table, Row);
  return true;
}

TStoreResult TDepositStore::Load(TDepositKind Kind, const std::string& DepositId, TOpenDeposit& Deposit) {
  return Guarded([&] {
    TOpenDeposit open;
    open.Kind = Kind;
    // A row of the other kind or of an AR deposit is reported as not found, just like a missing
    // key.
    if (!ReadRow(DepositId, open.Row) || !ufHandEnteredDeposit(open.Row, Kind)) {
      return TStoreResult{TStoreRefusal::NotFound, T("Cannot drill down to selected number.")};
    }
    open.IsNew = false;
    // The untouched copy that Save and Delete later compare with the table.
    open.Stored = open.Row;
    Deposit = std::move(open);
    return TStoreResult{};
  });
}

// A new document passes its transaction number to ufSalvageLastNo and is emptied, keeping its
// kind. An existing one is loaded again, which drops the edits; if it has been deleted meanwhile,
// Load's refusal is returned and Deposit stays as it was.
TStoreResult TDepositStore::Cancel(TOpenDeposit& Deposit) {
  return Guarded([&] {
    if (Deposit.IsNew) {
      if (!Deposit.Number().empty()) {
        ufSalvageLastNo("Set", Table("ID.DB", true), kTranNoCounter, Deposit.Number());
      }
      const TDepositKind kind = Deposit.Kind;
      Deposit = TOpenDeposit{};
      Deposit.Kind = kind;
      return TStoreResult{};
    }
    return Load(Deposit.Kind, Deposit.Key(), Deposit);
  });
}

std::vector<std::string> TDepositStore::ufKeys(TDepositKind Kind) {
  std::vector<std::string> keys;
  TCTable& table = ufRereadTable(Table(kDepositTable));
  const std::string type = ufDepositKind(Kind).TranType;
  for (table.First(); !table.Eof(); table.Next()) {
    if (table.FieldByName("TRAN_TYPE")->AsString() == type &&
        table.FieldByName("IsAR")->AsString() != kARDepositKind) {
      keys.push_back(table.FieldByName("DEPOSIT_ID")->AsString());
    }
  }
  return keys;
}

// Scans the table and returns the key of the first row whose trimmed number matches; empty when
// there is none. The kind is tested as well, so a withdrawal's number is not found among deposits.
std::string TDepositStore::ufFindNumber(TDepositKind Kind, const std::string& TranNo) {
  TCTable& table = ufRereadTable(Table(kDepositTable));
  const std::string type = ufDepositKind(Kind).TranType;
  const std::string wanted = ufTrimStr(TranNo);
  for (table.First(); !table.Eof(); table.Next()) {
    if (table.FieldByName("TRAN_TYPE")->AsString() == type &&
        table.FieldByName("IsAR")->AsString() != kARDepositKind &&
        ufTrimStr(table.FieldByName("TRAN_NO")->AsString()) == wanted) {
      return table.FieldByName("DEPOSIT_ID")->AsString();
    }
  }
  return {};
}

// A bank account may be used when its ACCT_NO exists in the chart of accounts with ACCT_FLAG "D".
std::string TDepositStore::ufBankAccountRefusal(const std::string& BankId) {
  TCTable& banks = Table(kBankTable);
  banks.SetIndexName("");
  banks.Refresh();
  // An empty or unknown bank gives no refusal here; a blank bank is dealt with by
  // ufDepositFieldRefusal.
  if (BankId.empty() || !banks.FindKey({Variant(BankId)})) return {};
  const std::string acctNo = ufTrimStr(banks.FieldByName("ACCT_NO")->AsString());
  if (acctNo.empty()) {
    return T("This Bank Account did not setup GL Account No, ") + T("please select other bank account with ") +
           T("GL Account No already setup!");
  }
  TCTable& chart = Table("GLCHART.DB");
  chart.SetIndexName("byACCT_NO");
  chart.Refresh();
  // Stays false when the account is not in the chart, so a missing account and one with another
  // flag get the same message.
  bool detail = false;
  if (chart.FindKey({Variant(acctNo)})) detail = chart.FieldByName("ACCT_FLAG")->AsString() == "D";
  if (!detail) {
    return T("This Bank Account has an invalid GL Account setup, ") +
           T("please go to bank account form to correct it!");
  }
  return {};
}

TStoreResult TDepositStore::CheckEdit(const TOpenDeposit& Deposit) {
  const TDepositKindDef& def = Deposit.Def();
  if (!ufHasModifyRight(def.RightsName, Deposit.IsNew ? TRightAdd::AlsoAdd : TRightAdd::ModifyOnly)) {
    return {TStoreRefusal::NoRight, ""};
  }
  // Uses the stored date, not the edited one, so typing a later date does not open up a row that
  // lies in a closed period.
  if (!Deposit.IsNew && ufInClosedPeriod(std::floor(Deposit.Stored.Date("DATE")))) {
    return {TStoreRefusal::ClosedPeriod, ""};
  }
  if (Deposit.Kind == TDepositKind::Withdrawal && ufDepositGenerated(Deposit.IsNew ? Deposit.Row : Deposit.Stored)) {
    return {TStoreRefusal::Failed, T(kGeneratedRow)};
  }
  return {};
}

// The checks run from rights through the period and the fields to the bank account, and the first
// refusal ends the save. The writing happens in one transaction, and Deposit is updated after it
// has succeeded.
TStoreResult TDepositStore::Save(TOpenDeposit& Deposit) {
  const TDepositKindDef& def = Deposit.Def();
  if (TStoreResult refused = CheckModifyRight(def.RightsName, Deposit.IsNew); !refused) return refused;
  if (TStoreResult refused = CheckEdit(Deposit); !refused) {
    // CheckEdit gives this refusal without a text, so the message is supplied here.
    if (refused.Refusal == TStoreRefusal::ClosedPeriod) return ClosedPeriodRefusal("You cannot change this record.");
    return refused;
  }
  // The stored date has passed by now; this tests the date about to be written, so a row cannot be
  // moved into a closed period either.
  if (ufInClosedPeriod(std::floor(Deposit.Row.Date("DATE")))) {
    return {TStoreRefusal::ClosedPeriod,
            T("Transaction date must be after the GL closing date.") + " " + ClosingDateText()};
  }
  std::string field;
  if (std::string refusal = ufDepositFieldRefusal(Deposit.Kind, Deposit.Row, field); !refusal.empty()) {
    return {TStoreRefusal::Failed, T(refusal)};
  }
  try {
    const std::string bankId = Deposit.Row.Text("BANK_ID");
    if (std::string refusal = ufBankAccountRefusal(bankId); !refusal.empty()) {
      return {TStoreRefusal::NoBankAccount, refusal};
    }
    const std::string logId = ufGetNextNo(Table("ID.DB", true), "LOG_ID");
    // The changes below go into a copy, so after a failure Deposit.Row still holds what the user
    // entered.
    TDocRow row = Deposit.Row;
    InTransaction([&] {
      TDocRow stored;
      const bool exists = ReadRow(Deposit.Key(), stored);
      if (!Deposit.IsNew) {
        if (!exists) throw EStoreRefusal({TStoreRefusal::NotFound, T("Record was deleted by another user.")});
        if (ufDepositChangedSinceLoad(Deposit.Stored, stored)) {
          throw EStoreRefusal(ufChangedRefusal(env_.Translate, def.Caption, Deposit.Number()));
        }
        upKeepPostingFields(row, stored);
      }
      // The bank side follows the bank account's ledger account.
      TCTable& banks = Table(kBankTable);
      banks.SetIndexName("");
      if (!bankId.empty() && banks.FindKey({Variant(bankId)})) {
        row.Set(def.BankField, banks.FieldByName("ACCT_NO")->AsString());
      }
      // Has to follow the bank side above, because DEBIT_ACCT and CREDIT_ACCT are among the fields
      // that ufDepositPostingFields hands to the comparison.
      row.Set("POST_FLAG", ufDepositPostFlag(exists ? &stored : nullptr, row, ProgramSettings().gGLCutOffDate));
      WriteAudit({def.Caption, exists ? "Edit" : "Add", kDepositTable, row.Text("DEPOSIT_ID"), row.Text("TRAN_NO"),
                  ufDepositAuditNote(row)},
                 logId);
      TCTable& table = Table(kDepositTable);
      table.SetIndexName("");
      if (exists) {
        // The cursor is placed by key again right before the edit, so the write does not depend on
        // where ReadRow left it.
        table.FindKey({Variant(Deposit.Key())});
        table.Edit();
      } else {
        table.Append();
      }
      upWriteTableRow(table, row);
      BeforeWrite(kDepositTable);
      table.Post();
    });
    // Picks up the values set during the save, such as the bank's ledger account and the post
    // flag. Stored then matches the table, and a second save of the same document does not take
    // its own changes for someone else's.
    ReadRow(Deposit.Key(), Deposit.Row);
    Deposit.Stored = Deposit.Row;
    Deposit.IsNew = false;
    return {};
  } catch (const EStoreRefusal& refusal) {
    return refusal.result;
  } catch (const std::exception& error) {
    return Failure(error);
  }
}

TStoreResult TDepositStore::CheckDelete(const TOpenDeposit& Deposit) {
  if (!ufHasDeleteRight(Deposit.Def().RightsName)) {
    return {TStoreRefusal::NoRight, T("You do not have the access right to delete.")};
  }
  // A document that was never saved has no row to delete; Cancel is the way to drop it.
  if (Deposit.IsNew) return {TStoreRefusal::NotFound, ""};
  if (ufInClosedPeriod(std::floor(Deposit.Stored.Date("DATE")))) {
    return {TStoreRefusal::ClosedPeriod, T("You can not delete this record.") + "\n" +
                                             T("Trasaction date is prior to GL closing date.") + " " +
                                             ClosingDateText()};
  }
  return {};
}

TStoreResult TDepositStore::Delete(TOpenDeposit& Deposit) {
  const TDepositKindDef& def = Deposit.Def();
  if (TStoreResult refused = CheckDelete(Deposit); !refused) return refused;
  // Deleting thus needs the modify right as well as the delete right, and generated withdrawals
  // are refused here.
  if (TStoreResult refused = CheckEdit(Deposit); !refused) return refused;
  try {
    const std::string logId = ufGetNextNo(Table("ID.DB", true), "LOG_ID");
    InTransaction([&] {
      TDocRow stored;
      if (!ReadRow(Deposit.Key(), stored)) {
        throw EStoreRefusal({TStoreRefusal::NotFound, T("Record was deleted by another user.")});
      }
      if (ufDepositChangedSinceLoad(Deposit.Stored, stored)) {
        throw EStoreRefusal(ufChangedRefusal(env_.Translate, def.Caption, Deposit.Number()));
      }
      // Taken from the row just read, since the loaded copy may date from before a posting: the
      // comparison above ignores the fields posting owns.
      const std::string journal = ufTrimStr(stored.Text("JOURHD_ID"));
      const std::string journalNo = ufTrimStr(stored.Text("JOUR_NO"));
      // A row without a journal header has no journal to log, so DELHIST.DB is left alone.
      if (!journal.empty()) {
        BeforeWrite("DELHIST.DB");
        upLogDeletion(journal, journalNo, ProgramSettings().gUserId, "", "", "", "", "");
      }
      WriteAudit({def.Caption, "Delete", kDepositTable, stored.Text("DEPOSIT_ID"), stored.Text("TRAN_NO"),
                  ufDepositAuditNote(stored)},
                 logId);
      TCTable& table = Table(kDepositTable);
      table.SetIndexName("");
      table.FindKey({Variant(Deposit.Key())});
      BeforeWrite(kDepositTable);
      table.Delete();
    });
    // Saved first, because emptying the document would reset its kind, and the form goes on with
    // the same one.
    const TDepositKind kind = Deposit.Kind;
    Deposit = TOpenDeposit{};
    Deposit.Kind = kind;
    return {};
  } catch (const EStoreRefusal& refusal) {
    return refusal.result;
  } catch (const std::exception& error) {
    return Failure(error);
  }
}

}  // namespace norvik
