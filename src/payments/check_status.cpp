/*
 * Moves a check from one status to the next and back, keeping a history row per step so that the
 * last step can be undone. The free functions prepare a change: they parse the status names, say
 * which action may follow which status, and set up the dialog with its default accounts.
 * ChangeStatus saves the check's present state to history, books the change and updates the check;
 * RollBack takes the last history row, reverses those writes and deletes the row. Both run in one
 * transaction and refuse when the check no longer matches the caller's loaded copy.
 * TCheckChangeWriter makes the side writes for both.
 */
#include "payments/check_status.h"

#include <algorithm>
#include <cmath>

#include "common/counters.h"
#include "common/date_helpers.h"
#include "common/date_text.h"
#include "common/program_settings.h"
#include "common/rights.h"
#include "common/settings_rows.h"
#include "common/text_helpers.h"
#include "engine/query/dataset/program_table.h"
#include "ledger/journal_writer.h"
#include "ledger/ledger_tables.h"
#include "payments/bank_records.h"
#include "platform/core/code_page.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

// These two records are what lets one store serve both sides: table, key and name fields are read
// from here instead of being chosen in each method. AcctNotesReceivable and AcctNotesPayable are
// fields of the party table, used by check entry to find the party's own notes account.
const TCheckSideDef kReceivableChecks{TCheckSide::Receivable, "AR", "ARBATCH.DB", "ARPHD.DB", "ARPHD_ID",
                                      "CUSTOMER.DB", "CUST_ID", "CUST_NAME", "AcctNotesReceivable", csReceived};
const TCheckSideDef kPayableChecks{TCheckSide::Payable, "AP", "APBATCH.DB", "APPHD.DB", "APPHD_ID",
                                   "VENDOR.DB", "VEND_ID", "VEND_NAME", "AcctNotesPayable", csIssued};

// Check fields a change reads; one changed by another workstation refuses it.
constexpr const char* kWatchedCheckFields[] = {"STATUS",    "LAST_UPDATE", "JOURHD_ID", "JOUR_NO",  "NOTE",
                                               "POST_FLAG", "CHECK_AMT",   "DEPOSIT_ID", "VEND_ID", "OFFSET_ACCT"};

std::string CheckNoText(const TDocRow& Check) { return "Check No. " + Check.Text("CHECK_NO"); }

}  // namespace

const TCheckSideDef& ufCheckSide(TCheckSide Side) {
  return Side == TCheckSide::Receivable ? kReceivableChecks : kPayableChecks;
}

// ---- Names --------------------------------------------------------------------------

std::string ufFitStatusName(std::string_view Name) {
  // Cuts a name to the width of the STATUS field without splitting a multi-byte character. With a
  // width of 10, a two-byte character starting at offset 9 would end at 11, so it is dropped and 9
  // bytes remain. The minimum length of 1 keeps the loop moving if CharLength gives 0.
  if (Name.size() <= kStatusFieldWidth) return std::string(Name);
  std::size_t end = 0;
  while (end < Name.size()) {
    const std::size_t length = std::max<std::size_t>(1, CharLength(Name, end));
    if (end + length > kStatusFieldWidth) break;
    end += length;
  }
  return std::string(Name.substr(0, end));
}

// Splits the comma list into names whose position is the status number. Blank items are dropped
// before counting, so "A,,B" yields two names, not three. Unless exactly eight remain the list is
// emptied, because a missing name would shift the numbers of those after it; Find then gives -1
// for any name. A blank setting uses the default list instead.
TCheckStatusNames TCheckStatusNames::FromList(std::string_view List) {
  TCheckStatusNames names;
  const std::string list = Trim(List).empty() ? std::string(kDefaultCheckStatusList) : std::string(List);
  std::string item;
  auto take = [&] {
    std::string trimmed = Trim(item);
    if (!trimmed.empty()) names.names_.push_back(std::move(trimmed));
    item.clear();
  };
  for (char c : list) {
    if (c == ',') {
      take();
    } else {
      item.push_back(c);
    }
  }
  // The last item has no comma after it, so it is taken here.
  take();
  if (names.names_.size() != 8) names.names_.clear();
  return names;
}

TCheckStatusNames TCheckStatusNames::Load() { return FromList(ufCompanySetting(kCheckStatusRsc, "RscMemo")); }

std::string TCheckStatusNames::Name(int Status) const {
  if (!Valid() || Status < 0 || Status > 7) return {};
  return names_[static_cast<std::size_t>(Status)];
}

int TCheckStatusNames::Find(std::string_view Name) const {
  // Both sides are upper-cased and cut to the field width, since a long name is stored shortened
  // and would otherwise not match its full form in the list.
  const std::string wanted = ufFitStatusName(UpperCaseText(Trim(Name)));
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (ufFitStatusName(UpperCaseText(names_[i])) == wanted) return static_cast<int>(i);
  }
  return -1;
}

// Repeats the search until a known status turns up or the prompt is absent or returns false. A
// name found at csUnknown counts as not found. Name is a copy, so the caller's string does not
// change.
int ufCheckStatusIndex(const TCheckStatusNames& Names, std::string Name, const TStatusPrompt& Prompt) {
  for (;;) {
    const int found = Names.Find(Name);
    if (found >= 0 && found != csUnknown) return found;
    if (!Prompt || !Prompt(Name)) return csUnknown;
  }
}

int ufCheckStatusOf(const TCheckStatusNames& Names, std::string_view Status, const TStatusPrompt& Prompt) {
  const std::string trimmed = Trim(Status);
  // An empty status gives csUnknown at once, without asking the user.
  if (trimmed.empty()) return csUnknown;
  return ufCheckStatusIndex(Names, trimmed, Prompt);
}

// The transitions of a check's life. A received check can be deposited, discounted or transferred;
// a deposited, discounted or issued one can bounce or be cashed. Bounced, cashed and transferred
// checks allow nothing further and can only be rolled back. A new transition also needs a branch
// in ChangeStatus and RollBack, and in ufChkDialogSetup if it asks for input.
std::vector<int> ufAllowedActions(int Status) {
  switch (Status) {
    case csReceived: return {csDeposit, csDiscount, csTransfer};
    case csDeposit:
    case csDiscount:
    case csIssued: return {csBounce, csCash};
    default: return {};
  }
}

bool ufActionAllowed(int Status, int Action) {
  const std::vector<int> actions = ufAllowedActions(Status);
  return std::find(actions.begin(), actions.end(), Action) != actions.end();
}

// Runs from the first day of last month to the day after today's date three months ahead. For 15
// January 2024 the start month becomes December 2023 and the end month 12 + 4 = 16, that is April
// 2024, giving 1 December 2023 to 16 April 2024.
std::pair<TDateTime, TDateTime> ufDefaultCashDateRange(TDateTime Today) {
  int year = 0, month = 0, day = 0;
  DecodeDate(Today, year, month, day);
  int fromYear = year, fromMonth = month - 1;
  if (fromMonth < 1) {
    fromMonth = 12;
    --fromYear;
  }
  int toYear = fromYear, toMonth = fromMonth + 4, toDay = day + 1;
  if (toMonth > 12) {
    toMonth -= 12;
    ++toYear;
  }
  // A day past the end of the month runs over into the next one. For 31 January the end would be
  // 32 April; 32 - 30 = 2, so it becomes 2 May.
  if (toDay > ufDaysInMonth(toMonth, toYear)) {
    toDay -= ufDaysInMonth(toMonth, toYear);
    if (++toMonth > 12) {
      toMonth = 1;
      ++toYear;
    }
  }
  return {EncodeDate(fromYear, fromMonth, 1), EncodeDate(toYear, toMonth, toDay)};
}

std::string ufCheckListFilter(TDateTime From, TDateTime To, std::string_view Status) {
  std::string filter = "Cash_Date >= " + QuotedStr(ufDateToSQL(From)) + " and Cash_Date <= " +
                       QuotedStr(ufDateToSQL(To)) + " and Tran_Type = 'C'";
  // Both date limits are inclusive. The status is cut to the field width because that is the form
  // stored in the table, and an empty status leaves the list unfiltered by status.
  if (!Status.empty()) filter += " and Status = " + QuotedStr(ufFitStatusName(Status));
  return filter;
}

// ---- The dialog -----------------------------------------------------------------------

bool TChkDialogSetup::Has(TChkDialogRow Row) const { return std::find(Rows.begin(), Rows.end(), Row) != Rows.end(); }

// Chooses the caption, input rows and default accounts for an action. Deposit, discount and
// transfer are tested without Status, since they can only follow Received; bounce and cash need it
// because their accounts differ by where the check stood.
TChkDialogSetup ufChkDialogSetup(int Action, int Status, std::string_view OffsetAcct,
                                 const TProgramSettings& Settings) {
  TChkDialogSetup setup;
  const std::string offset = Trim(OffsetAcct);
  // The check's own offset account takes precedence over the program setting, so a bounce goes
  // back to the account the check was entered against.
  auto orOffset = [&](const std::string& Default) { return offset.empty() ? Default : offset; };
  auto account1 = [&](const char* Label, std::string Value, const char* Missing) {
    setup.Rows.push_back(TChkDialogRow::Account1);
    setup.Account1Label = Label;
    setup.Account1 = Trim(Value);
    // Only the first missing account is reported. A discount with both the cash and the interest
    // account empty refuses with the cash message.
    if (setup.Account1.empty() && setup.Refusal.empty()) setup.Refusal = Missing;
  };
  auto account2 = [&](const char* Label, std::string Value, const char* Missing) {
    setup.Rows.push_back(TChkDialogRow::Account2);
    setup.Account2Label = Label;
    setup.Account2 = Trim(Value);
    if (setup.Account2.empty() && setup.Refusal.empty()) setup.Refusal = Missing;
  };
  auto amount = [&](const char* Label) {
    setup.Rows.push_back(TChkDialogRow::Amount);
    setup.AmountLabel = Label;
  };
  if (Action == csBounce && Status == csDeposit) {
    setup.Caption = "AR Bounce after Deposit";
    account1("Account Receivable Account", orOffset(Settings.gAcctAccountsReceivable),
             "Accounts Receivable Account Number is empty...");
  } else if (Action == csBounce && Status == csIssued) {
    setup.Caption = "AP Bounce Check";
    account1("Account Payable Account", orOffset(Settings.gAcctAccountsPayable),
             "Accounts Payable Account Number is empty...");
  } else if (Action == csBounce && Status == csDiscount) {
    setup.Caption = "AR Bounce after Discount";
    account1("Account Receivable Account", orOffset(Settings.gAcctAccountsReceivable),
             "Accounts Receivable Account Number is empty...");
    amount("Guarantee Letter Fee");
    account2("Cash Account", Settings.gAcctCash, "Cash Account Number is empty...");
  } else if (Action == csCash && Status == csDeposit) {
    setup.Caption = "AR Cash after Deposit";
    account1("Deposit Bank Account", Settings.gAcctDepositBank, "Deposit Bank Account Number is empty...");
  } else if (Action == csCash && Status == csIssued) {
    setup.Caption = "AP Cash";
    account1("Issue Bank Account", Settings.gAcctIssueBank, "Issue Bank Account Number is empty...");
  } else if (Action == csCash && Status == csDiscount) {
    // No rows: the cash was already booked when the check was discounted, so ChangeStatus needs
    // only new notes for this step.
    setup.Caption = "AR Cash after Discount";
  } else if (Action == csDeposit) {
    setup.Caption = "AR Deposit";
  } else if (Action == csDiscount) {
    setup.Caption = "AR Discount";
    amount("Discount Interest");
    account1("Cash Account", Settings.gAcctCash, "Cash Account Number is empty...");
    account2("Interest Paid Account", Settings.gAcctInterestPaid, "Interest Paid Account Number is empty...");
  } else if (Action == csTransfer) {
    setup.Caption = "AR Transfer";
    account1("Notes Payable Account", orOffset(Settings.gAcctNotesPayable),
             "Notes Payable Account Number is empty...");
    setup.Rows.push_back(TChkDialogRow::Account2);
    setup.Account2Label = "Transfer To Vendor";
    setup.Account2IsVendor = true;
  }
  const std::size_t rows = setup.Rows.size();
  // The height follows the number of rows: a deposit with none gets 100, a bounce after discount
  // with three gets 200.
  setup.Height = rows <= 1 ? 100 : rows == 2 ? 130 : setup.Account2IsVendor ? 160 : 200;
  return setup;
}

// An empty result means the text was accepted. Amount is set to zero first and takes the parsed
// value only at the end, so a refused input never leaves a number behind. Zero itself is accepted,
// as a discount may carry no interest.
std::string ufChkDialogAmountRefusal(std::string_view Text, Currency& Amount) {
  Amount = Currency();
  Currency value;
  const std::string trimmed = Trim(Text);
  if (trimmed.empty() || !TryStrToCurr(trimmed, value, ProgramSettings().FormatSettings)) {
    return "You enter invalid value number... Please re-enter it.";
  }
  if (value < Currency()) return "You enter negative value... Please re-enter it.";
  Amount = value;
  return {};
}

// ---- Helpers of the store ------------------------------------------------------------

std::string ufTransferVendorOfNote(std::string_view Note) {
  // ChangeStatus writes transfer notes as "..., Transfer to [Vendor]", and this takes the part in
  // brackets. A note without a usable pair of brackets is returned whole.
  const std::size_t open = Note.find('[');
  const std::size_t close = Note.find(']');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return Trim(Note);
  return Trim(Note.substr(open + 1, close - open - 1));
}

// Compares field texts without outer blanks, so padding is not taken for a change. Only the
// watched fields count; another user's edit to the bank name alone is not noticed unless it also
// moves one of them, such as LAST_UPDATE.
bool ufCheckChangedSinceLoad(const TDocRow& Loaded, const TDocRow& Stored) {
  for (const char* field : kWatchedCheckFields) {
    if (Trim(Loaded.Text(field)) != Trim(Stored.Text(field))) return true;
  }
  return false;
}

std::string ufCheckUserId() {
  const std::string user = ProgramSettings().gUserId;
  // Journals and history rows need a user, so a session without one falls back to this fixed id.
  return user.empty() ? "100001" : user;
}

std::string ufCheckJournalTypeDesc(std::string_view Type) {
  std::vector<std::string> types = CommaListItems(ufCompanySetting("JournalType", "RscMemo"));
  std::vector<std::string> descs = CommaListItems(ufCompanySetting("JournalTypeDesc", "RscMemo"));
  // Types and descriptions are paired by position, so when either setting is empty both lists are
  // replaced together; mixing a custom list with a built-in one could pair the wrong texts. With
  // the built-in lists, "GE" gives "General". An unlisted type gives an empty description.
  if (types.empty() || descs.empty()) {
    types = CommaListItems("CR, CD, GE, AD");
    descs = CommaListItems("Cash Receipts, Cash Disbursenents, General, Adjustment");
  }
  for (std::size_t i = 0; i < types.size() && i < descs.size(); ++i) {
    if (Trim(types[i]) == Type) return Trim(descs[i]);
  }
  return {};
}

// ---- The store ----------------------------------------------------------------------------

namespace {

// What one change writes besides the history row and the status.
class TCheckChangeWriter {
 public:
  // Keeps references only. The check row and the three functions must outlive the writer, which is
  // why the callers hold them in named variables.
  TCheckChangeWriter(TDocRow& Check, const std::function<std::string(const std::string&)>& Tr,
                     const std::function<void(std::string_view)>& BeforeWrite,
                     const std::function<TCTable&(std::string_view)>& Table)
      : check_(Check), tr_(Tr), beforeWrite_(BeforeWrite), table_(Table) {}

  // A journal of two (or three) lines, linked to the check.
  void WriteJournal(std::string_view Type, const std::string& Note, std::vector<TJournalLine> Lines) {
    TJournal journal;
    journal.JourType = std::string(Type);
    journal.JourTypeDesc = tr_(ufCheckJournalTypeDesc(Type));
    journal.PostCode = std::string(kPostCodeCheck);
    journal.Note = Note;
    journal.JourDate = journal.TranDate = std::floor(Date());
    journal.UserId = ufCheckUserId();
    journal.Lines = std::move(Lines);
    beforeWrite_("JOURHD.DB");
    const TWrittenJournal written = writer_.Write(journal);
    // The link goes into the row in memory. It reaches the table only when the caller posts the
    // check, so WriteJournal must run before that.
    check_.Set("JOURHD_ID", written.JourHdId);
    check_.Set("JOUR_NO", written.JourNo);
    check_.Set("NOTE", Note);
    check_.Set("POST_FLAG", "1");
  }

  bool DeleteJournal(const std::string& JourHdId) {
    beforeWrite_("JOURHD.DB");
    return writer_.DeleteJournal(JourHdId);
  }

  // Sets the note of the journal header JourHdId when it is there.
  void SetJournalNote(const std::string& JourHdId, const std::string& Note) {
    // A check without a journal, or one whose header is gone, is passed over silently, since only
    // the note would be lost.
    if (Trim(JourHdId).empty()) return;
    TCTable& headers = table_("JOURHD.DB");
    headers.SetIndexName("");
    if (!headers.FindKey({Variant(JourHdId)})) return;
    beforeWrite_("JOURHD.DB");
    headers.Edit();
    headers.FieldByName("Note")->SetAsString(Note);
    headers.Post();
  }

  // The interest withdrawal of a discount: DEPOSIT.DB "W" of IsCash "C".
  std::string WriteWithdrawal(const std::string& DebitAcct, const std::string& CreditAcct, Currency Amount,
                              const std::string& DepositId, const std::string& TranNo) {
    TCTable& deposits = table_(kDepositTable);
    deposits.SetIndexName("");
    beforeWrite_(kDepositTable);
    deposits.Append();
    deposits.FieldByName("DEPOSIT_ID")->SetAsString(DepositId);
    deposits.FieldByName("TRAN_NO")->SetAsString(TranNo);
    deposits.FieldByName("TRAN_TYPE")->SetAsString("W");
    deposits.FieldByName("DEBIT_ACCT")->SetAsString(DebitAcct);
    deposits.FieldByName("CREDIT_ACCT")->SetAsString(CreditAcct);
    deposits.FieldByName("AMOUNT")->SetAsCurrency(Amount);
    deposits.FieldByName("IsCash")->SetAsString("C");
    deposits.FieldByName("POST_FLAG")->SetAsString("1");
    deposits.FieldByName("DATE")->SetAsDateTime(std::floor(Date()));
    deposits.Post();
    // Returns the key so that the caller can put it in the check's DEPOSIT_ID, the only link by
    // which a roll back finds this row again.
    return DepositId;
  }

  void DeleteWithdrawal(const std::string& DepositId) {
    if (Trim(DepositId).empty()) return;
    TCTable& deposits = table_(kDepositTable);
    deposits.SetIndexName("");
    if (!deposits.FindKey({Variant(DepositId)})) return;
    beforeWrite_(kDepositTable);
    deposits.Delete();
  }


 private:
  TDocRow& check_;
  const std::function<std::string(const std::string&)>& tr_;
  const std::function<void(std::string_view)>& beforeWrite_;
  const std::function<TCTable&(std::string_view)>& table_;
  TJournalWriter writer_;
};

TJournalLine Line(const std::string& Acct, TJournalSide Side, Currency Amount, std::string Desc = {}) {
  TJournalLine line;
  line.AcctNo = Acct;
  line.Side = Side;
  line.Amount = Amount;
  line.Desc = std::move(Desc);
  return line;
}

}  // namespace

TCheckStatusStore::TCheckStatusStore(TCheckSide Side, TDocumentStoreEnv Env)
    : TDocumentStore(std::move(Env), ufCheckSide(Side).CheckTable), side_(Side) {}

// Returns false and leaves Check untouched when the key is empty or not found.
bool TCheckStatusStore::ReadCheck(const std::string& BatId, TDocRow& Check) {
  TCTable& checks = ufRereadTable(Table(Def().CheckTable));
  if (BatId.empty() || !checks.FindKey({Variant(BatId)})) return false;
  Check = TDocRow{};
  upReadTableRow(checks, Check);
  return true;
}

std::vector<TDocRow> TCheckStatusStore::History(const std::string& BatId) {
  std::vector<TDocRow> rows;
  TCTable& hist = ufRereadTable(Table(kChkHistTable));
  hist.Close();
  hist.SetIndexName("BAT_ID");
  hist.Open();
  // Equal lower and upper limits keep just this check's rows. CheckRollBack and RollBack treat the
  // last row returned as the most recent step, so they depend on this reading order.
  hist.SetRange({Variant(BatId)}, {Variant(BatId)});
  for (hist.First(); !hist.Eof(); hist.Next()) {
    TDocRow row;
    upReadTableRow(hist, row);
    rows.push_back(std::move(row));
  }
  // Without this the table would stay limited to one check for whoever uses it next.
  hist.CancelRange();
  return rows;
}

TStoreResult TCheckStatusStore::ChangeStatus(const TDocRow& Loaded, int From, const TStatusChange& Change,
                                             const TCheckStatusNames& Names) {
  const TCheckSideDef& def = Def();
  if (!ufHasModifyRight(kCheckManagementRights, TRightAdd::ModifyOnly)) {
    return {TStoreRefusal::NoRight, T("You do not have the access right to modify.")};
  }
  if (!Names.Valid() || !ufActionAllowed(From, Change.Action)) return {TStoreRefusal::Failed, T(kUnableToChange)};
  const TProgramSettings& settings = ProgramSettings();
  const int action = Change.Action;
  // Lists the changes whose journal uses the notes receivable account. A plain deposit writes no
  // journal, and leaving Discount moves nothing through notes receivable, so an empty setting does
  // not block those.
  const bool usesNotesReceivable = def.Side == TCheckSide::Receivable &&
                                   (action == csTransfer || action == csDiscount || From == csDeposit);
  const bool usesNotesPayable = From == csIssued;
  if (usesNotesReceivable && Trim(settings.gAcctNotesReceivable).empty()) {
    return {TStoreRefusal::Failed, T("Notes Receivable Account Number is empty...") + T(kUnableToChange)};
  }
  if (usesNotesPayable && Trim(settings.gAcctNotesPayable).empty()) {
    return {TStoreRefusal::Failed, T("Notes Payable Account Number is empty...") + T(kUnableToChange)};
  }
  const Currency amount = Loaded.Money("CHECK_AMT");
  if (action == csTransfer && Trim(Change.VendId).empty()) return {TStoreRefusal::Failed, T(kVendorRequired)};
  // Interest may equal the check amount but not exceed it, as the cash line is the amount less the
  // interest and would turn negative.
  if (action == csDiscount && Change.Amount > amount) return {TStoreRefusal::Failed, T(kDiscountAboveAmount)};
  if (Change.Amount < Currency()) return {TStoreRefusal::Failed, T("You enter negative value... Please re-enter it.")};

  try {
    const std::string batId = Loaded.Text("BAT_ID");
    const std::string histId = NextId("CHKHIST_ID");
    // Zero interest needs no withdrawal, so no deposit key or transaction number is drawn for it.
    const bool withdrawal = action == csDiscount && From == csReceived && Change.Amount != Currency();
    std::string depositId, tranNo;
    if (withdrawal) {
      depositId = NextId(kDepositIdCounter);
      tranNo = NextId(kTranNoCounter);
    }
    // Held as std::function variables because TCheckChangeWriter stores references; a lambda
    // passed directly would be converted to a temporary that is gone after the constructor call.
    std::function<std::string(const std::string&)> tr = [this](const std::string& English) { return T(English); };
    std::function<void(std::string_view)> before = [this](std::string_view Name) { BeforeWrite(Name); };
    std::function<TCTable&(std::string_view)> table = [this](std::string_view Name) -> TCTable& {
      return Table(Name);
    };
    InTransaction([&] {
      TDocRow check;
      TCTable& checks = Table(def.CheckTable);
      checks.SetIndexName("");
      if (!checks.FindKey({Variant(batId)})) {
        throw EStoreRefusal({TStoreRefusal::NotFound, T("Record was deleted by another user.")});
      }
      upReadTableRow(checks, check);
      // Checked inside the transaction against the row just read. It also means that amount, taken
      // from Loaded before, equals the stored CHECK_AMT.
      if (ufCheckChangedSinceLoad(Loaded, check)) {
        throw EStoreRefusal({TStoreRefusal::Changed, T("This check was changed by another user.") + " " +
                                                         T(kUnableToChange)});
      }

      // The history row: what a roll back returns to.
      std::string refNo;
      const std::string headerId = Trim(check.Text(def.HeaderKey));
      if (!headerId.empty()) {
        TCTable& headers = Table(def.HeaderTable);
        headers.SetIndexName("");
        if (headers.FindKey({Variant(headerId)})) refNo = headers.FieldByName("REF_NO")->AsString();
      }
      TDocRow hist;
      hist.Set("ChkHist_ID", histId);
      hist.Set("BAT_ID", batId);
      hist.Set("User_ID", ufCheckUserId());
      for (const char* field : {"Check_Amt", "Check_No", "Bank_Name", "Last_Update", "Cash_Date", "Check_Date"}) {
        hist.Set(field, check.Get(field));
      }
      hist.Set("Tran_Date", Variant::FromDate(Now()));
      hist.Set("Ref_No", refNo);
      hist.Set("Status", ufFitStatusName(Names.Name(From)));
      // Keeps the link to the journal in force before the change. WriteJournal is about to
      // overwrite the check's own link, so this row is where a roll back gets it from.
      if (!Trim(check.Text("JOURHD_ID")).empty()) {
        hist.Set("Jourhd_ID", check.Text("JOURHD_ID"));
        hist.Set("Jour_No", check.Text("JOUR_NO"));
      }
      const std::string party = check.Text(def.PartyName);
      // A check without a note records the party name instead.
      hist.Set("Note", Trim(check.Text("NOTE")).empty() ? party : check.Text("NOTE"));
      hist.Set("Post_Flag", check.Text("POST_FLAG"));
      TCTable& history = Table(kChkHistTable);
      history.SetIndexName("");
      BeforeWrite(kChkHistTable);
      history.Append();
      upWriteTableRow(history, hist);
      history.Post();

      // The change's journal and check fields.
      TCheckChangeWriter writer(check, tr, before, table);
      const std::string n = CheckNoText(check);
      const std::string nr = Trim(settings.gAcctNotesReceivable);
      const std::string np = Trim(settings.gAcctNotesPayable);
      const std::string fromP = T("Notes Receivable from ") + party;
      const std::string toP = T("Notes Payable to ") + party;
      const std::string a1 = Trim(Change.Account1), a2 = Trim(Change.Account2);
      using enum TJournalSide;
      if (From == csReceived && action == csDeposit) {
        // A deposit books nothing, so the earlier journal stays linked and only the note changes.
        check.Set("NOTE", party + T(", [Deposit after Received]"));
      } else if (From == csReceived && action == csDiscount) {
        const Currency interest = Change.Amount;
        std::vector<TJournalLine> lines;
        if (interest != Currency()) {
          // For a check of 1,000 with interest 50, the interest account is debited 50, cash 950
          // and notes receivable credited 1,000. With zero interest the first line is left out and
          // cash takes the full 1,000.
          lines.push_back(Line(a2, Debit, interest));
          check.Set("DEPOSIT_ID", writer.WriteWithdrawal(a2, a1, interest, depositId, tranNo));
        }
        lines.push_back(Line(a1, Debit, amount - interest));
        lines.push_back(Line(nr, Credit, amount, n));
        writer.WriteJournal(kJourTypeCashReceipts, fromP + T(", [Discount]"), std::move(lines));
      } else if (From == csReceived && action == csTransfer) {
        writer.WriteJournal(kJourTypeGeneral, fromP + T(", Transfer to [") + Change.VendName + "]",
                            {Line(a1, Debit, amount), Line(nr, Credit, amount, n)});
        // Set only for a transfer, and emptied again when the transfer is rolled back.
        check.Set("VEND_ID", Change.VendId);
      } else if (From == csDeposit && action == csBounce) {
        writer.WriteJournal(kJourTypeGeneral, fromP + T(", [Bounce after Deposit]"),
                            {Line(a1, Debit, amount), Line(nr, Credit, amount, n)});
      } else if (From == csDeposit && action == csCash) {
        writer.WriteJournal(kJourTypeGeneral, fromP + T(", [Cash]"),
                            {Line(a1, Debit, amount), Line(nr, Credit, amount, n)});
      } else if (From == csDiscount && action == csBounce) {
        // The fee is added to what the customer owes again: a check of 1,000 with a fee of 20
        // debits receivables 1,020 and credits cash 1,020.
        const Currency total = amount + Change.Amount;
        writer.WriteJournal(kJourTypeGeneral,
                            fromP + T(", [Bounce after Discount], Guarantee Letter Fee ") +
                                ufFormatAmount(Change.Amount.ToDouble()),
                            {Line(a1, Debit, total, n), Line(a2, Credit, total)});
      } else if (From == csDiscount && action == csCash) {
        const std::string note = fromP + T(", [Cash after Discount]");
        check.Set("NOTE", note);
        // No new journal is written. The check is still linked to the discount's journal, and that
        // header gets the new note.
        writer.SetJournalNote(check.Text("JOURHD_ID"), note);
      } else if (From == csIssued && action == csBounce) {
        writer.WriteJournal(kJourTypeGeneral, toP + T(", [Bounce from Issued]"),
                            {Line(np, Debit, amount, n), Line(a1, Credit, amount)});
      } else if (From == csIssued && action == csCash) {
        writer.WriteJournal(kJourTypeGeneral, toP + T(", [Cash]"),
                            {Line(np, Debit, amount, n), Line(a1, Credit, amount)});
      }

      check.Set("STATUS", ufFitStatusName(Names.Name(action)));
      check.Set("LAST_UPDATE", Variant::FromDate(std::floor(Change.LastUpdate)));
      checks.SetIndexName("");
      // Positions the table again just before Edit, so the update does not depend on where earlier
      // steps left the cursor.
      checks.FindKey({Variant(batId)});
      BeforeWrite(def.CheckTable);
      checks.Edit();
      upWriteTableRow(checks, check);
      checks.Post();
    });
    return {};
  } catch (const EStoreRefusal& refusal) {
    return refusal.result;
  } catch (const std::exception&) {
    return {TStoreRefusal::Failed, T(kUnableToChange)};
  }
}

// Makes the tests that need no transaction and gives the caller the name of the status to return
// to. Nothing is written, so it can be called before asking the user; RollBack calls it again
// itself.
TStoreResult TCheckStatusStore::CheckRollBack(const TDocRow& Loaded, int Current, std::string& FromName) {
  if (!ufHasDeleteRight(kCheckManagementRights)) {
    return {TStoreRefusal::NoRight, T("You do not have the access right to delete.")};
  }
  const std::vector<TDocRow> history = History(Loaded.Text("BAT_ID"));
  if (history.empty()) return {TStoreRefusal::NotFound, T("Current check has no history record.")};
  // A transferred check flagged "9" is in use by a payment, and undoing the transfer would leave
  // that payment without its check.
  if (Current == csTransfer && Trim(Loaded.Text("POST_FLAG")) == "9") {
    return {TStoreRefusal::Failed, T("Current check had been applied to ") +
                                       ufTransferVendorOfNote(Loaded.Text("NOTE")) + "\n" +
                                       T("You must delete that Payment Apply transaction first.")};
  }
  FromName = Trim(history.back().Text("Status"));
  return {};
}

TStoreResult TCheckStatusStore::RollBack(const TDocRow& Loaded, int Current, int From, const TCheckStatusNames& Names) {
  const TCheckSideDef& def = Def();
  std::string fromName;
  if (TStoreResult refused = CheckRollBack(Loaded, Current, fromName); !refused) return refused;
  try {
    const std::string batId = Loaded.Text("BAT_ID");
    std::function<std::string(const std::string&)> tr = [this](const std::string& English) { return T(English); };
    std::function<void(std::string_view)> before = [this](std::string_view Name) { BeforeWrite(Name); };
    std::function<TCTable&(std::string_view)> table = [this](std::string_view Name) -> TCTable& {
      return Table(Name);
    };
    std::string notice;
    InTransaction([&] {
      TDocRow check;
      TCTable& checks = Table(def.CheckTable);
      checks.SetIndexName("");
      if (!checks.FindKey({Variant(batId)})) {
        throw EStoreRefusal({TStoreRefusal::NotFound, T("Record was deleted by another user.")});
      }
      upReadTableRow(checks, check);
      if (ufCheckChangedSinceLoad(Loaded, check)) {
        throw EStoreRefusal({TStoreRefusal::Changed, T("This check was changed by another user.") + " " +
                                                         T(kUnableToChange)});
      }
      // History is read again inside the transaction, so the row undone is the current last one
      // and not the one seen by CheckRollBack.
      const std::vector<TDocRow> history = History(batId);
      if (history.empty()) throw EStoreRefusal({TStoreRefusal::NotFound, T("Current check has no history record.")});
      const TDocRow& hist = history.back();

      TCheckChangeWriter writer(check, tr, before, table);
      enum class TRestore { None, DeleteJournal, KeepJournal };
      TRestore restore = TRestore::None;
      bool restoredNoteFromHistory = false;
      // Each pair reads as the present status and the one to return to. Pairs that match no branch
      // keep the journal and note as they are.
      auto is = [&](int C, int F) { return Current == C && From == F; };
      if (is(csBounce, csDeposit) || is(csBounce, csDiscount) || is(csCash, csDeposit)) {
        restore = TRestore::DeleteJournal;
        restoredNoteFromHistory = true;
      } else if (is(csBounce, csIssued) || is(csCash, csIssued) || is(csDiscount, csReceived) ||
                 is(csTransfer, csReceived)) {
        restore = TRestore::DeleteJournal;
      } else if (is(csCash, csDiscount)) {
        // Cash after discount and deposit added no journal of their own, so deleting the linked
        // one would remove the booking of an earlier step.
        restore = TRestore::KeepJournal;
        restoredNoteFromHistory = true;
      } else if (is(csDeposit, csReceived)) {
        restore = TRestore::KeepJournal;
      }
      // Steps back to Deposit or Discount recover the note saved in history; the other restoring
      // branches use an empty one.
      const std::string note = restoredNoteFromHistory ? hist.Text("Note") : std::string();
      if (restore == TRestore::DeleteJournal) {
        const std::string journal = Trim(check.Text("JOURHD_ID"));
        if (!journal.empty()) {
          if (!writer.DeleteJournal(journal)) {
            notice = T("For developer only: Journal header record not found.") + "\n" +
                     T("Unable to delete record: ") + journal;
          }
          // Undoes the relinking done by WriteJournal. If the check was entered with journal 10
          // and its discount wrote 11, journal 11 is deleted and the check points to 10 again. An
          // empty history link leaves the check without a journal.
          check.Set("JOURHD_ID", hist.Text("Jourhd_ID"));
          check.Set("JOUR_NO", hist.Text("Jour_No"));
        }
        check.Set("NOTE", note);
        check.Set("POST_FLAG", hist.Text("Post_Flag"));
      } else if (restore == TRestore::KeepJournal) {
        check.Set("NOTE", note);
        check.Set("POST_FLAG", hist.Text("Post_Flag"));
        writer.SetJournalNote(hist.Text("Jourhd_ID"), note);
      }
      if (is(csDiscount, csReceived) && def.Side == TCheckSide::Receivable) {
        // A discount without interest made no withdrawal; its empty DEPOSIT_ID makes this call do
        // nothing.
        writer.DeleteWithdrawal(check.Text("DEPOSIT_ID"));
        check.Set("DEPOSIT_ID", std::string());
      }
      if (is(csTransfer, csReceived)) check.Set("VEND_ID", std::string());

      check.Set("STATUS", ufFitStatusName(Names.Name(From)));
      // The earlier date comes back from history instead of today's, so the check looks as it did
      // before the step.
      check.Set("LAST_UPDATE", hist.Get("Last_Update"));
      checks.SetIndexName("");
      checks.FindKey({Variant(batId)});
      BeforeWrite(def.CheckTable);
      checks.Edit();
      upWriteTableRow(checks, check);
      checks.Post();

      TCTable& rows = Table(kChkHistTable);
      rows.SetIndexName("");
      // Removing the used row makes the step before it the last one, so repeated roll backs walk
      // the check back one status at a time.
      if (rows.FindKey({Variant(hist.Text("ChkHist_ID"))})) {
        BeforeWrite(kChkHistTable);
        rows.Delete();
      }
    });
    // A journal header that was not found does not undo the roll back; the result is a success
    // carrying the notice.
    return {TStoreRefusal::None, notice};
  } catch (const EStoreRefusal& refusal) {
    return refusal.result;
  } catch (const std::exception&) {
    return {TStoreRefusal::Failed, T(kUnableToChange)};
  }
}

}  // namespace norvik
