/*
 * Supplies the bank account rules that the general master service calls while a record is created,
 * checked and deleted. BankAccountDef describes the table and its texts to that base class, and
 * the overrides work on the record the base's Table() currently shows. Questions about other
 * tables, such as the chart of accounts or the payments, open a separate table on the same
 * database and close it again.
 */
#include "payments/bank_accounts.h"

#include <cmath>

#include "common/text_helpers.h"
#include "engine/query/dataset/program_table.h"
#include "payments/bank_balance.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

TMasterDef BankAccountDef() {
  TMasterDef def;
  def.FormName = "frmBankAccount";
  def.Caption = "Bank Account";
  def.TableName = "BANK.DB";
  def.IdField = "BANK_ID";
  def.NoField = "BANK_NO";
  def.NoteFields = {"BANK_NAME", "BANK_ACCT_NO"};
  def.CounterKey = "BANK_ID";
  def.SortKeyRscName = "BankAccSortKey";
  def.DefaultSortTitles = "Bank No, Bank Name";
  def.DefaultSortFields = "BANK_NO, BANK_NAME";
  def.EmptyNoMessage = "Bank No. can not be empty!";
  def.DeleteQuestion = "Are you sure you want to Delete this Record ?";
  return def;
}

// Whether some row of the company table has Value in Field.
bool AnyRowWith(const std::string& Database, const char* TableName, const char* Field, const std::string& Value) {
  // A blank value names no bank; without this, rows that leave the field blank would make an
  // account without a number look used.
  if (Value.empty()) return false;
  TCTable table(nullptr);
  table.SetDatabaseName(Database);
  table.SetTableName(TableName);
  // A table that does not exist holds no reference, so it does not block a delete.
  if (!table.Exists()) return false;
  table.Open();
  bool found = false;
  for (table.First(); !table.Eof() && !found; table.Next()) found = table.FieldByName(Field)->AsString() == Value;
  table.Close();
  return found;
}

}  // namespace

TBankAccountService::TBankAccountService(TMasterEnv Env) : TMasterService(BankAccountDef(), std::move(Env)) {}

void TBankAccountService::InitNewRecord() {
  // The base sets up the record first; the date is then put into it, without a time of day.
  TMasterService::InitNewRecord();
  Table().FieldByName("BAL_ASOF")->SetAsDateTime(std::floor(Date()));
}

std::string TBankAccountService::ufGLAccountRefusal(const std::string& AcctNo) {
  const std::string acctNo = ufTrimStr(AcctNo);
  if (acctNo.empty()) return T("Please select GL Account No!");
  TCTable chart(nullptr);
  chart.SetDatabaseName(Table().DatabaseName());
  chart.SetTableName("GLCHART.DB");
  chart.SetIndexName("byACCT_NO");
  chart.Open();
  // ACCT_FLAG is read only when the account was found, so an unknown number is refused with the
  // same message as one that is not a detail account.
  const bool detail = chart.FindKey({Variant(acctNo)}) && chart.FieldByName("ACCT_FLAG")->AsString() == "D";
  chart.Close();
  return detail ? std::string() : T("GL Account No must be a detail account!");
}

bool TBankAccountService::ufRecordValid() {
  const std::string refusal = ufGLAccountRefusal(Table().FieldByName("ACCT_NO")->AsString());
  if (refusal.empty()) return true;
  // Inform is optional; without it the record is still refused, only silently.
  if (env_.Inform) env_.Inform(refusal);
  return false;
}

Currency TBankAccountService::ufEndingBalance() {
  // With no record shown the balance counts as zero.
  if (!Table().Active() || Table().IsEmpty()) return Currency();
  TBankAccountRow bank{Table().FieldByName("BANK_ID")->AsString(), ufTrimStr(Table().FieldByName("BANK_NO")->AsString()),
                       Table().FieldByName("BEG_BAL")->AsCurrency(), Table().FieldByName("BAL_ASOF")->AsDateTime()};
  TBankBalanceReader reader(TBankBalanceRules::BankForm(), Table().DatabaseName());
  return reader.ufGetBankBalance(bank);
}

bool TBankAccountService::ufBankInUse(const std::string& BankId, const std::string& BankNo) {
  const std::string database = Table().DatabaseName();
  // Deposits name the bank by its key, payments and receipts by its number, so both are needed.
  return AnyRowWith(database, "DEPOSIT.DB", "BANK_ID", BankId) || AnyRowWith(database, "APPHD.DB", "BANK_NO", BankNo) ||
         AnyRowWith(database, "ARPHD.DB", "BANK_NO", BankNo);
}

std::string TBankAccountService::ufBankDeleteRefusal() {
  // A zero balance alone does not free the account: a deposit of 500 and a payment of 500 can
  // cancel out while both rows still name it.
  if (ufEndingBalance() != Currency()) return T("Can not delete this record, because of open balance");
  // Posting, the reconciliation and the reports would meet a missing bank.
  if (ufBankInUse(Table().FieldByName("BANK_ID")->AsString(), ufTrimStr(Table().FieldByName("BANK_NO")->AsString()))) {
    return T("Can not delete this bank account, because deposits, withdrawals, payments or receipts refer to it.");
  }
  return {};
}

std::string TBankAccountService::ufDeleteRefusal() { return ufBankDeleteRefusal(); }

}  // namespace norvik
