/*
 * Records, changes and deletes single checks together with the journal that books each one between
 * the party's notes account and an offset account. A TOpenCheck travels through the calls:
 * NewCheck or Load fills it, the caller edits its Row, and Save or Delete compares its Stored copy
 * with the table before touching a check that already exists. Rights and status are settled first,
 * then the writes run inside one InTransaction call. A refusal found in there is thrown as
 * EStoreRefusal and turned back into a plain result outside.
 */
#include "payments/check_entry.h"

#include <cmath>

#include "common/program_settings.h"
#include "common/rights.h"
#include "engine/query/dataset/program_table.h"
#include "ledger/journal_writer.h"
#include "payments/bank_records.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

// The empty entry in kCheckEntryInputs stands for the party, whose name field depends on the side:
// CUST_NAME for receivables, VEND_NAME for payables.
const char* PartyInput(const TCheckSideDef& Def, const char* Field) { return *Field == 0 ? Def.PartyName : Field; }

}  // namespace

// The match is by substring and case-sensitive, so a status with extra words around "Received"
// still counts. The empty checks on Received and Issued matter because find("") succeeds at
// position 0, which would make every status editable if a translation came back empty.
bool ufCheckEntryEditable(std::string_view Status, std::string_view Received, std::string_view Issued) {
  const std::string status = Trim(Status);
  if (status.empty() || status == kNewCheckStatus) return true;
  return (!Received.empty() && status.find(Received) != std::string::npos) ||
         (!Issued.empty() && status.find(Issued) != std::string::npos);
}

TCheckEntryStore::TCheckEntryStore(TCheckSide Side, TDocumentStoreEnv Env)
    : TDocumentStore(std::move(Env), ufCheckSide(Side).CheckTable), side_(Side) {}

TStoreResult TCheckEntryStore::NewCheck(TOpenCheck& Check) {
  if (!ufHasModifyRight(kCheckEntryRights, TRightAdd::AlsoAdd)) {
    return {TStoreRefusal::NoRight, T("You do not have the access right to add.")};
  }
  return Guarded([&] {
    // Starting from a fresh TOpenCheck leaves Stored empty and IsNew true. Save relies on both:
    // there is no old journal to reuse and no loaded state to compare.
    Check = TOpenCheck{};
    Check.Side = side_;
    TDocRow& row = Check.Row;
    row.Set("BAT_ID", NextId("BAT_ID"));
    row.Set("USER_ID", ufCheckUserId());
    row.Set("CLEAR", Variant(false));
    const TDateTime today = std::floor(Date());
    row.Set("CHECK_DATE", Variant::FromDate(today));
    row.Set("CASH_DATE", Variant::FromDate(today));
    // TRAN_DATE keeps the time of day, while the check and cash dates are floored to whole days.
    row.Set("TRAN_DATE", Variant::FromDate(Now()));
    row.Set("TRAN_TYPE", "C");
    return TStoreResult{};
  });
}

TStoreResult TCheckEntryStore::Load(const std::string& BatId, TOpenCheck& Check) {
  return Guarded([&] {
    TCTable& checks = ufRereadTable(Table(Def().CheckTable));
    if (BatId.empty() || !checks.FindKey({Variant(BatId)})) {
      return TStoreResult{TStoreRefusal::NotFound, T("Record was deleted by another user.")};
    }
    // The row is read into a local first, so a refused load leaves the caller's Check as it was.
    // Stored is a second copy of the row and must stay unedited, since Save and Delete use it to
    // notice changes by others.
    TOpenCheck loaded;
    loaded.Side = side_;
    upReadTableRow(checks, loaded.Row);
    loaded.IsNew = false;
    loaded.Stored = loaded.Row;
    Check = std::move(loaded);
    return TStoreResult{};
  });
}

std::vector<std::string> TCheckEntryStore::ufKeys() {
  std::vector<std::string> keys;
  TCTable& checks = ufRereadTable(Table(Def().CheckTable));
  for (checks.First(); !checks.Eof(); checks.Next()) keys.push_back(checks.FieldByName("BAT_ID")->AsString());
  return keys;
}

bool TCheckEntryStore::Editable(const TOpenCheck& Check) const {
  if (Check.IsNew) return true;
  // Judged by the status as loaded, not by Row, so editing the STATUS input cannot unlock a check.
  return ufCheckEntryEditable(Check.Stored.Text("STATUS"), T("Received"), T("Issued"));
}

bool TCheckEntryStore::Complete(const TDocRow& Row) const {
  for (const char* field : kCheckEntryInputs) {
    const char* name = PartyInput(Def(), field);
    // The amount is tested for a missing value instead of blank text. Its size and sign are not
    // looked at here.
    if (std::string_view(name) == "CHECK_AMT" ? Row.Get(name).IsNull() || Row.Get(name).IsEmpty()
                                              : Trim(Row.Text(name)).empty()) {
      return false;
    }
  }
  return true;
}

// Walks the parties in key order and takes the first whose name matches exactly, including case
// and blanks; with duplicate names the lowest key wins. An empty result means either no such party
// or a blank field, and PartyId tells the two apart.
std::string TCheckEntryStore::PartyField(const std::string& Name, const char* FieldName, std::string& PartyId) {
  PartyId.clear();
  TCTable& parties = Table(Def().PartyTable);
  parties.SetIndexName("");
  for (parties.First(); !parties.Eof(); parties.Next()) {
    if (parties.FieldByName(Def().PartyName)->AsString() == Name) {
      PartyId = parties.FieldByName(Def().PartyKey)->AsString();
      return Trim(parties.FieldByName(FieldName)->AsString());
    }
  }
  return {};
}

TStoreResult TCheckEntryStore::Save(TOpenCheck& Check) {
  const TCheckSideDef& def = Def();
  if (!ufHasModifyRight(kCheckEntryRights, Check.IsNew ? TRightAdd::AlsoAdd : TRightAdd::ModifyOnly)) {
    return {TStoreRefusal::NoRight, T("You do not have the access right to modify.")};
  }
  if (!Editable(Check)) return {TStoreRefusal::Failed, T(kCheckLocked)};
  if (!Complete(Check.Row)) return {TStoreRefusal::Failed, T(kEnterAllData)};
  // Works on a copy, so a save that is refused or fails leaves the user's input in Check.Row
  // unchanged.
  TDocRow row = Check.Row;
  const std::string party = row.Text(def.PartyName);
  const std::string offset = Trim(row.Text("OFFSET_ACCT"));
  std::string partyId;
  const std::string notes = PartyField(party, def.NotesAccount, partyId);
  const bool receivable = def.Side == TCheckSide::Receivable;
  const std::string offsetEmpty = T("Offset account is empty... Cancel posting.");
  // The order of these tests decides which message appears when both accounts are empty: a
  // receivable check reports the notes account, a payable one the offset account.
  if (receivable && notes.empty()) {
    return {TStoreRefusal::Failed, T("Customer Notes Receivable account is empty...") + T(" Cancel posting.")};
  }
  if (offset.empty()) return {TStoreRefusal::Failed, offsetEmpty};
  if (!receivable && notes.empty()) {
    return {TStoreRefusal::Failed, T("Vendor Notes Payable account is empty...") + T(" Cancel posting.")};
  }
  try {
    InTransaction([&] {
      TCTable& checks = Table(def.CheckTable);
      checks.SetIndexName("");
      const bool exists = checks.FindKey({Variant(Check.Key())});
      if (!Check.IsNew) {
        // Refusals are thrown from here on because a return would only leave the lambda and let
        // the transaction finish normally.
        if (!exists) throw EStoreRefusal({TStoreRefusal::NotFound, T("Record was deleted by another user.")});
        TDocRow stored;
        upReadTableRow(checks, stored);
        if (ufCheckChangedSinceLoad(Check.Stored, stored)) {
          throw EStoreRefusal({TStoreRefusal::Changed, T("This check was changed by another user.")});
        }
      }
      if (!partyId.empty()) row.Set(def.PartyKey, partyId);
      const std::string bankNo = Trim(row.Text("BANK_NO"));
      if (!bankNo.empty()) {
        TCTable& banks = Table(kBankTable);
        banks.SetIndexName("byBANK_NO");
        // A bank number that is not found is no error: the bank name and id stay as they were
        // entered.
        if (banks.FindKey({Variant(bankNo)})) {
          row.Set("BANK_NAME", banks.FieldByName("BANK_NAME")->AsString());
          row.Set("BANK_ID", banks.FieldByName("BANK_ID")->AsString());
        }
      }
      row.Set("STATUS", ufFitStatusName(T(receivable ? "Received" : "Issued")));
      row.Set("LAST_UPDATE", Variant::FromDate(std::floor(Date())));

      // The entry journal: a stored one is written again under its key.
      TJournal journal;
      const std::string oldJournal = Trim(Check.Stored.Text("JOURHD_ID"));
      if (!oldJournal.empty()) {
        TCTable& headers = Table("JOURHD.DB");
        headers.SetIndexName("");
        // When the old header exists, its key, number, dates and user are carried over, so saving
        // again rewrites the same journal. If it is gone, JourHdId stays empty and the block below
        // prepares a new journal dated today.
        if (headers.FindKey({Variant(oldJournal)})) {
          journal.JourHdId = oldJournal;
          journal.JourNo = headers.FieldByName("Jour_No")->AsString();
          journal.JourDate = headers.FieldByName("Jour_Date")->AsDateTime();
          journal.TranDate = headers.FieldByName("Tran_Date")->AsDateTime();
          journal.UserId = headers.FieldByName("User_Id")->AsString();
        }
      }
      if (journal.JourHdId.empty()) {
        journal.JourDate = journal.TranDate = std::floor(Date());
        journal.UserId = ufCheckUserId();
      }
      journal.JourType = std::string(kJourTypeGeneral);
      journal.JourTypeDesc = T(ufCheckJournalTypeDesc(kJourTypeGeneral));
      journal.PostCode = std::string(kPostCodeCheck);
      const Currency amount = row.Money("CHECK_AMT");
      const std::string checkNo = T("Check No. ") + row.Text("CHECK_NO");
      TJournalLine debit, credit;
      debit.Side = TJournalSide::Debit;
      credit.Side = TJournalSide::Credit;
      // Both lines carry the full amount, so the journal balances. A receivable check of 1,000
      // debits notes receivable 1,000 and credits the offset account 1,000; a payable one debits
      // the offset account and credits notes payable.
      debit.Amount = credit.Amount = amount;
      credit.Desc = checkNo;
      if (receivable) {
        journal.Note = T("Notes Receivable from ") + party + T(", [Check Entry]");
        debit.AcctNo = notes;
        credit.AcctNo = offset;
      } else {
        journal.Note = T("Notes Payable to ") + party + T(", [Check Entry]");
        debit.AcctNo = offset;
        credit.AcctNo = notes;
      }
      journal.Lines = {debit, credit};
      BeforeWrite("JOURHD.DB");
      TJournalWriter writer;
      const TWrittenJournal written = writer.Write(journal);
      row.Set("JOURHD_ID", written.JourHdId);
      row.Set("JOUR_NO", written.JourNo);
      row.Set("NOTE", journal.Note);
      row.Set("POST_FLAG", "1");

      checks.SetIndexName("");
      // The key is looked up again to place the cursor right before the write. A new check
      // normally takes the Append path.
      if (checks.FindKey({Variant(Check.Key())})) {
        checks.Edit();
      } else {
        checks.Append();
      }
      BeforeWrite(def.CheckTable);
      upWriteTableRow(checks, row);
      checks.Post();
    });
    // Reloading makes Stored equal to what was just written and clears IsNew. Without it, the next
    // save of the same check would be refused as changed by another user.
    return Load(Check.Key(), Check);
  } catch (const EStoreRefusal& refusal) {
    return refusal.result;
  } catch (const std::exception&) {
    return {TStoreRefusal::Failed, T("For Developer only: Apply Updates Error")};
  }
}

TStoreResult TCheckEntryStore::Delete(TOpenCheck& Check) {
  const TCheckSideDef& def = Def();
  if (!ufHasDeleteRight(kCheckEntryRights)) {
    return {TStoreRefusal::NoRight, T("You do not have the access right to delete.")};
  }
  if (Check.IsNew) return {TStoreRefusal::NotFound, ""};
  if (!Editable(Check)) return {TStoreRefusal::Failed, T(kCheckLocked)};
  try {
    std::string notice;
    InTransaction([&] {
      TCTable& checks = Table(def.CheckTable);
      checks.SetIndexName("");
      if (!checks.FindKey({Variant(Check.Key())})) {
        throw EStoreRefusal({TStoreRefusal::NotFound, T("Record was deleted by another user.")});
      }
      TDocRow stored;
      upReadTableRow(checks, stored);
      if (ufCheckChangedSinceLoad(Check.Stored, stored)) {
        throw EStoreRefusal({TStoreRefusal::Changed, T("This check was changed by another user.")});
      }
      const std::string journal = Trim(stored.Text("JOURHD_ID"));
      if (!journal.empty()) {
        BeforeWrite("JOURHD.DB");
        TJournalWriter writer;
        if (!writer.DeleteJournal(journal)) {
          // A missing journal header does not stop the deletion. The check is still removed and
          // the text goes back as a notice on a successful result.
          notice = T("For developer only: Journal header record not found.") + "\n" + T("Unable to delete record: ") +
                   journal;
        }
      }
      checks.SetIndexName("");
      checks.FindKey({Variant(Check.Key())});
      BeforeWrite(def.CheckTable);
      checks.Delete();
    });
    // Leaves an empty check of the same side without a key; NewCheck draws one.
    Check = TOpenCheck{};
    Check.Side = side_;
    return {TStoreRefusal::None, notice};
  } catch (const EStoreRefusal& refusal) {
    return refusal.result;
  } catch (const std::exception&) {
    return {TStoreRefusal::Failed, T("For Developer only: Apply Updates Error")};
  }
}

}  // namespace norvik
