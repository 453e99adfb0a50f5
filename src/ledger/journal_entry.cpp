/*
 * Applies the rules for entering journals by hand and stores, loads, confirms and deletes them.
 * The free functions judge an entry from its values and a set of dates, and answer with a refusal
 * text that is empty when there is nothing against it. Saving and confirming both pass through
 * SaveChecked, which turns the first refusal into an exception before upWrite touches a table.
 * upWrite replaces a journal's rows as a whole in one transaction. The service keeps its tables
 * open between calls and closes them after a failed write, and the next call opens them again.
 */
#include "ledger/journal_entry.h"

#include <cmath>

#include "common/counters.h"
#include "common/program_settings.h"
#include "common/rights.h"
#include "common/settings_rows.h"
#include "common/table_utils.h"
#include "engine/query/dataset/database.h"
#include "engine/query/dataset/program_table.h"
#include "ledger/ledger_tables.h"
#include "platform/core/conversions.h"
#include "platform/data/component.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

// An empty side and an entered zero both count as no amount.
bool HasAmount(const std::optional<Currency>& Side) { return Side.has_value() && *Side != Currency(0); }

// Any setting other than the sequential one, an empty one included, gives date numbers. Both kinds
// use the same counter name.
std::string NextJournalNumber(TCTable& Ids) {
  if (SameText(ProgramSettings().gJournalNo, kSequentialNumbers)) return ufGetNextNo(Ids, kJourNoCounter);
  return ufGetNextDateNo(Ids, kJourNoCounter);
}

}  // namespace

TJournalDates TJournalDates::Current() {
  TJournalDates dates;
  dates.Today = std::floor(Date());
  dates.ClosingDate = ProgramSettings().gGLClosingDate;
  dates.CutOffDate = ProgramSettings().gGLCutOffDate;
  dates.FiscalYearStart = ufLastYearEndCloseDate();
  return dates;
}

TEntryContext TEntryContext::Current() {
  TEntryContext context;
  context.Now = norvik::Now();
  context.UserId = ProgramSettings().gUserId;
  context.UserName = ProgramSettings().gUserName;
  return context;
}

// The company's codes are used only as a full set: with three codes in the list, position 0 still
// gives "CR" from the defaults. A position outside 0 to 3 gives an empty text, which SaveChecked
// later refuses as a missing type.
std::string ufJournalTypeAt(int Position, const std::vector<std::string>& TypeCodes) {
  static const char* const kDefaults[] = {"CR", "CD", "GE", "AD"};
  if (Position < 0 || Position > 3) return {};
  if (TypeCodes.size() >= 4) return Trim(TypeCodes[static_cast<std::size_t>(Position)]);
  return kDefaults[Position];
}

// Starts from today, or from the day after the closing date if today is already closed, and then
// moves forward to the later limits. With day numbers: today 100, closing 120, fiscal start 130
// and cut-off 125 give 121, then 130, and the cut-off changes nothing.
TDateTime ufNewJournalDate(const TJournalDates& Dates) {
  TDateTime date = std::floor(Dates.Today) > std::floor(Dates.ClosingDate) ? std::floor(Dates.Today)
                                                                           : std::floor(Dates.ClosingDate) + 1;
  // A fiscal year start of 0 means that there is none to respect; ufJournalDateRefusal reads it
  // the same way.
  if (Dates.FiscalYearStart > 0 && date < Dates.FiscalYearStart) date = Dates.FiscalYearStart;
  if (date < Dates.CutOffDate) date = Dates.CutOffDate;
  return date;
}

// The closing date itself is refused, while the fiscal year start and the cut-off date are
// themselves allowed: with books closed on 31 December, that day is refused and 1 January passes
// this test. Times of day are ignored for the journal's date. Without a DateText function the
// company's date format is used.
std::string ufJournalDateRefusal(TDateTime Date, const TJournalDates& Dates,
                                 const std::function<std::string(TDateTime)>& DateText) {
  auto text = [&](TDateTime Value) { return DateText ? DateText(Value) : ufCompanyDateText(Value); };
  if (std::floor(Date) <= std::floor(Dates.ClosingDate)) {
    return std::string(kAfterClosingDate) + " " + text(Dates.ClosingDate);
  }
  if (Dates.FiscalYearStart > 0 && std::floor(Date) < Dates.FiscalYearStart) {
    return std::string(kBeforeFiscalYear) + " " + text(Dates.FiscalYearStart);
  }
  if (std::floor(Date) < std::floor(Dates.CutOffDate)) {
    return std::string(kBeforeCutOff) + " " + text(Dates.CutOffDate);
  }
  return {};
}

// Starts again from zero, so it may be called any number of times. A line without an amount on a
// side adds nothing to that side.
void upRecomputeTotals(TJournalEntry& Entry) {
  Entry.TotalDebit = Currency();
  Entry.TotalCredit = Currency();
  for (const TEntryLine& line : Entry.Lines) {
    if (line.Debit) Entry.TotalDebit += *line.Debit;
    if (line.Credit) Entry.TotalCredit += *line.Credit;
  }
}

// Renews the totals in Entry as a side effect, so a save stores sums that match the lines and not
// the ones loaded or shown before. Line faults are reported ahead of the balance. A debit of 100
// against credits of 60 and 40 passes; against 60 and 39.99 it is out of balance.
std::string ufEntryRefusal(TJournalEntry& Entry) {
  upRecomputeTotals(Entry);
  for (const TEntryLine& line : Entry.Lines) {
    const bool amount = HasAmount(line.Debit) || HasAmount(line.Credit);
    // A line without an amount may lack an account; upWrite drops it later.
    if (amount && Trim(line.AcctNo).empty()) return std::string(kLineWithoutAccount);
    if (HasAmount(line.Debit) && HasAmount(line.Credit)) return std::string(kLineBothSides);
  }
  if (Entry.TotalDebit != Entry.TotalCredit) return std::string(kOutOfBalance);
  return {};
}

// The order decides which reason the user sees: a confirmed journal from another module in a
// closed period is reported as Posted.
TEntryEditState ufEntryEditState(const TJournalEntry& Entry, TDateTime ClosingDate) {
  if (!Entry.PostCode.empty() && Entry.PostCode != kPostCodeHand) return TEntryEditState::Posted;
  if (!Entry.ConfirmBy.empty() && Entry.JourType != kJourTypeBeginningBalance) return TEntryEditState::Confirmed;
  // A new journal is not called closed for its date, since that date can still be changed;
  // SaveChecked tests it separately.
  if (!Entry.New && std::floor(Entry.JourDate) <= std::floor(ClosingDate)) return TEntryEditState::Closed;
  return TEntryEditState::Editable;
}

std::string_view ufEditStateMessage(TEntryEditState State) {
  switch (State) {
    case TEntryEditState::Posted:
      return kSystemJournal;
    case TEntryEditState::Confirmed:
      return kConfirmedJournal;
    case TEntryEditState::Closed:
      return kClosedJournal;
    case TEntryEditState::Editable:
      // Leaves the switch for the empty text, which ufEntryWriteRefusal passes on as "no refusal".
      break;
  }
  return {};
}

// A confirmed journal can be released only by the user who confirmed it. This does not use
// ufEntryEditState, which would answer Confirmed and so rule out every release.
bool ufMayToggleConfirm(const TJournalEntry& Entry, std::string_view UserName, TDateTime ClosingDate) {
  if (!Entry.PostCode.empty() && Entry.PostCode != kPostCodeHand) return false;
  if (!Entry.New && std::floor(Entry.JourDate) <= std::floor(ClosingDate)) return false;
  return Entry.ConfirmBy.empty() || Entry.ConfirmBy == UserName;
}

std::string ufEntryWriteRefusal(const TJournalEntry& Entry, const TJournalDates& Dates) {
  return std::string(ufEditStateMessage(ufEntryEditState(Entry, Dates.ClosingDate)));
}

// ---- The service ------------------------------------------------------------------------

TJournalEntryService::TJournalEntryService()
    : tables_(std::make_unique<TLedgerTableSet>()),
      jourHd_(tables_->Add("JOURHD.DB")),
      jourDt_(tables_->Add("JOURDT.DB")),
      chart_(tables_->Add("GLCHART.DB")),
      ids_(tables_->Add("ID.DB", kIdDatabaseName)) {}

TJournalEntryService::~TJournalEntryService() = default;

void TJournalEntryService::OpenTables() {
  if (!jourHd_->Active()) jourHd_->Open();
  if (!jourDt_->Active()) jourDt_->Open();
  if (!chart_->Active()) {
    chart_->SetIndexName("byACCT_NO");
    chart_->Open();
  }
  // The empty name selects the primary index. ufLoad finds the header and sets the range of lines
  // by the journal key, so both depend on this order.
  jourHd_->SetIndexName("");
  jourDt_->SetIndexName("");
}

void TJournalEntryService::CloseTables() { tables_->CloseAll(); }

// The key and number are drawn from the counters at once, although no row is written yet. If the
// entry is abandoned, upReleaseNumber is the way to hand the number back; the key is not handed
// back.
TJournalEntry TJournalEntryService::upNewJournal(const TJournalDates& Dates, const TEntryContext& Context) {
  TJournalEntry entry;
  entry.JourHdId = ufGetNextNo(*ids_, kJourHdCounter);
  entry.JourNo = NextJournalNumber(*ids_);
  entry.TranDate = std::floor(Dates.Today);
  entry.JourDate = ufNewJournalDate(Dates);
  entry.UserId = Context.UserId;
  entry.EntryBy = Context.UserName;
  return entry;
}

// Only a journal that was never saved gives up its number. Once upWrite has cleared New, the
// number belongs to stored rows.
void TJournalEntryService::upReleaseNumber(const TJournalEntry& Entry) {
  if (Entry.New && !Entry.JourNo.empty()) ufSalvageLastNo("SET", *ids_, kJourNoCounter, Entry.JourNo);
}

std::vector<std::string> TJournalEntryService::ufJournalKeys() {
  OpenTables();
  jourHd_->Refresh();
  std::vector<std::string> keys;
  for (jourHd_->First(); !jourHd_->Eof(); jourHd_->Next()) {
    if (jourHd_->FieldByName("Jour_Type")->AsString() == kJourTypeBeginningBalance) continue;
    keys.push_back(jourHd_->FieldByName("JourHd_Id")->AsString());
  }
  return keys;
}

// Gives nothing for an empty key, an unknown key or the beginning-balance journal, which this
// service does not edit.
std::optional<TJournalEntry> TJournalEntryService::ufLoad(std::string_view JourHdId) {
  OpenTables();
  jourHd_->Refresh();
  const std::string key(JourHdId);
  if (key.empty() || !jourHd_->FindKey({Variant(key)})) return std::nullopt;
  if (jourHd_->FieldByName("Jour_Type")->AsString() == kJourTypeBeginningBalance) return std::nullopt;
  TJournalEntry entry;
  entry.New = false;
  auto text = [&](const char* Field) { return jourHd_->FieldByName(Field)->AsString(); };
  entry.JourHdId = text("JourHd_Id");
  entry.JourNo = text("Jour_No");
  entry.JourType = text("Jour_Type");
  entry.JourTypeDesc = text("Jour_Type_Desc");
  entry.PostCode = text("Post_Code");
  entry.HeaderId = text("Header_ID");
  entry.Note = text("Note");
  entry.UserId = text("User_Id");
  entry.EntryBy = text("Entry_By");
  entry.ConfirmBy = text("Confirm_By");
  entry.JourDate = jourHd_->FieldByName("Jour_Date")->AsDateTime();
  entry.TranDate = jourHd_->FieldByName("Tran_date")->AsDateTime();
  entry.TotalDebit = jourHd_->FieldByName("Total_Debit_Amt")->AsCurrency();
  entry.TotalCredit = jourHd_->FieldByName("Total_Credit_Amt")->AsCurrency();
  jourDt_->Refresh();
  jourDt_->SetRange({Variant(key)}, {Variant(key)});
  for (jourDt_->First(); !jourDt_->Eof(); jourDt_->Next()) entry.Lines.push_back(ufReadEntryLine(*jourDt_));
  // The table stays open and is shared by the other methods, so the range must not remain on it.
  jourDt_->CancelRange();
  return entry;
}

// Reads through the headers and compares trimmed upper-case text, so " ab12" finds "AB12". An
// empty result means that no journal has the number.
std::string TJournalEntryService::ufFindNumber(std::string_view JourNo) {
  OpenTables();
  jourHd_->Refresh();
  const std::string wanted = UpperCase(Trim(JourNo));
  for (jourHd_->First(); !jourHd_->Eof(); jourHd_->Next()) {
    if (jourHd_->FieldByName("Jour_Type")->AsString() == kJourTypeBeginningBalance) continue;
    if (UpperCase(Trim(jourHd_->FieldByName("Jour_No")->AsString())) == wanted) {
      return jourHd_->FieldByName("JourHd_Id")->AsString();
    }
  }
  return {};
}

std::string TJournalEntryService::ufNumberRefusal(const TJournalEntry& Entry) {
  if (Trim(Entry.JourNo).empty()) return std::string(kJournalNoEmpty);
  const std::string owner = ufFindNumber(Entry.JourNo);
  // A journal found under its own key is no duplicate, which lets an edited journal keep its
  // number.
  if (!owner.empty() && owner != Entry.JourHdId) return "Duplicated no., Please enter an unique no.!";
  return {};
}

// Fills in the account's key and name from the chart, so the stored line carries the chart's
// current values. When a line is refused, the lines before it have already been filled in.
void TJournalEntryService::upResolveAccounts(TJournalEntry& Entry) {
  OpenTables();
  chart_->Refresh();
  for (TEntryLine& line : Entry.Lines) {
    if (Trim(line.AcctNo).empty()) continue;
    // Finding the key is not enough: the number must match character for character, and the
    // account must be flagged "D" in either case.
    if (!chart_->FindKey({Variant(line.AcctNo)}) || chart_->FieldByName("ACCT_NO")->AsString() != line.AcctNo ||
        !SameText(chart_->FieldByName("ACCT_FLAG")->AsString(), "D")) {
      throw EJournalEntryRefused(line.AcctNo + " " + std::string(kLineNotDetailAccount));
    }
    line.GlChartId = chart_->FieldByName("GLCHART_ID")->AsString();
    line.AcctName = chart_->FieldByName("ACCT_NAME")->AsString();
  }
}

TJournalLineRow ufJournalLineRow(const TJournalEntry& Header, const TEntryLine& Line) {
  TJournalLineRow row;
  row.JourDtId = Line.JourDtId;
  row.JourHdId = Header.JourHdId;
  row.JourNo = Header.JourNo;
  row.JourType = Header.JourType;
  row.JourTypeDesc = Header.JourTypeDesc;
  row.JourDate = Header.JourDate;
  row.TranDate = Header.TranDate;
  row.GlChartId = Line.GlChartId;
  row.AcctNo = Line.AcctNo;
  row.AcctName = Line.AcctName;
  // Takes whether the side was entered, not whether it differs from zero, so an entered zero is
  // stored as 0 and an empty side stays null.
  row.HasDebit = Line.Debit.has_value();
  row.HasCredit = Line.Credit.has_value();
  row.Debit = Line.Debit.value_or(Currency());
  row.Credit = Line.Credit.value_or(Currency());
  row.JourDesc = Line.JourDesc;
  row.JobNo = Line.JobNo;
  row.UserId = Header.UserId;
  return row;
}

void upAppendJournalHeader(TDataSet& JourHd, const TJournalEntry& Entry) {
  upAppendJournalHeader(JourHd, TJournalHeaderRow{.JourHdId = Entry.JourHdId,
                                                  .JourNo = Entry.JourNo,
                                                  .JourType = Entry.JourType,
                                                  .JourTypeDesc = Entry.JourTypeDesc,
                                                  .JourDate = Entry.JourDate,
                                                  .TranDate = Entry.TranDate,
                                                  .PostCode = Entry.PostCode,
                                                  .HeaderId = Entry.HeaderId,
                                                  .Note = Entry.Note,
                                                  .TotalDebit = Entry.TotalDebit,
                                                  .TotalCredit = Entry.TotalCredit,
                                                  .UserId = Entry.UserId,
                                                  .EntryBy = Entry.EntryBy,
                                                  .ConfirmBy = Entry.ConfirmBy});
}

namespace {

// The single gate before a write. Each check throws, so Write runs only when all of them have
// passed, and the tables are then still unchanged. Entry is altered on the way only in its totals.
void SaveChecked(TJournalEntryService& Service, TJournalEntry& Entry, const TJournalDates& Dates,
                 bool Confirming, const std::function<void(TJournalEntry&)>& Write) {
  // A new journal asks for the right to add as well as the right to modify.
  const TRightAdd add = Entry.New ? TRightAdd::AlsoAdd : TRightAdd::ModifyOnly;
  if (!ufHasModifyRight(kJournalRightsName, add)) throw EJournalEntryRefused(std::string(kNoModifyRight));
  TJournalEntry guarded = Entry;
  // The confirmation is cleared in a copy, because a journal just being confirmed would otherwise
  // be refused as Confirmed. Posted and closed journals are still refused, and Entry keeps the new
  // ConfirmBy for the write.
  if (Confirming) guarded.ConfirmBy.clear();
  if (std::string refusal = ufEntryWriteRefusal(guarded, Dates); !refusal.empty()) {
    throw EJournalEntryRefused(refusal);
  }
  if (Trim(Entry.JourType).empty()) throw EJournalEntryRefused(std::string(kJournalTypeEmpty));
  if (std::string refusal = Service.ufNumberRefusal(Entry); !refusal.empty()) throw EJournalEntryRefused(refusal);
  if (std::string refusal = ufJournalDateRefusal(Entry.JourDate, Dates, {}); !refusal.empty()) {
    throw EJournalEntryRefused(refusal);
  }
  if (std::string refusal = ufEntryRefusal(Entry); !refusal.empty()) throw EJournalEntryRefused(refusal);
  Write(Entry);
}

}  // namespace

void TJournalEntryService::upSave(TJournalEntry& Entry, const TJournalDates& Dates, const TEntryContext& Context) {
  SaveChecked(*this, Entry, Dates, false, [&](TJournalEntry& E) { upWrite(E, Context); });
}

// Expects an entry that SaveChecked has passed. Accounts are resolved and blank lines removed in E
// itself; the new keys and user names go into a copy, which replaces E only after the transaction
// has succeeded.
void TJournalEntryService::upWrite(TJournalEntry& E, const TEntryContext& Context) {
  {
    upResolveAccounts(E);
    // Lines with neither an account nor an amount are blank rows of the grid.
    std::erase_if(E.Lines, [](const TEntryLine& l) {
      return Trim(l.AcctNo).empty() && !HasAmount(l.Debit) && !HasAmount(l.Credit);
    });
    std::vector<TEntryLine> lines = E.Lines;
    // Keys come from the id database, outside the company's transaction.
    for (TEntryLine& line : lines) {
      // Lines that already have a key keep it, so editing a journal does not renumber its lines.
      if (line.JourDtId.empty()) line.JourDtId = ufGetNextNo(*ids_, kJourDtCounter);
    }
    TJournalEntry written = E;
    written.Lines = lines;
    written.EntryBy = Context.UserName.empty() ? E.EntryBy : Context.UserName;
    if (written.UserId.empty()) written.UserId = Context.UserId;
    OpenTables();
    try {
      upRunInTransaction(*jourHd_->Database(), [&] {
        // The old rows are removed and all are written again, so changed, added and deleted lines
        // need no separate handling. Outside the transaction a failure here could leave a journal
        // without its lines.
        upDeleteJournalRows(*jourHd_, *jourDt_, written.JourHdId);
        for (const TEntryLine& line : written.Lines) {
          upAppendJournalLine(*jourDt_, ufJournalLineRow(written, line));
        }
        upAppendJournalHeader(*jourHd_, written);
      });
    } catch (...) {
      // After a failure the tables are closed, so that the next call opens them afresh and does
      // not go on from their present state.
      CloseTables();
      throw;
    }
    // Kept for the audit text, because New is cleared before the audit is called.
    const bool wasNew = E.New;
    E = written;
    E.New = false;
    if (Context.Audit) Context.Audit(wasNew ? "Add" : "Edit", "JOURHD.DB", E.JourHdId, E.JourNo, E.Note);
  }
}

// Sets the current user as confirmer or, if that user had confirmed the journal, clears it: an
// empty ConfirmBy becomes "U1" and "U1" becomes empty again. A new journal is saved by the same
// step, with all the checks of a save.
void TJournalEntryService::upToggleConfirm(TJournalEntry& Entry, const TJournalDates& Dates,
                                           const TEntryContext& Context) {
  TJournalEntry target = Entry;
  // A stored journal is confirmed as it was stored, never with edits made
  // while it could not be changed.
  if (!Entry.New) {
    if (std::optional<TJournalEntry> stored = ufLoad(Entry.JourHdId)) target = *stored;
  }
  if (!target.ConfirmBy.empty() && target.ConfirmBy != Context.UserName) {
    throw EJournalEntryRefused(std::string(kUnconfirmByOther));
  }
  target.ConfirmBy = target.ConfirmBy.empty() ? Context.UserName : std::string();
  SaveChecked(*this, target, Dates, true, [&](TJournalEntry& E) { upWrite(E, Context); });
  // Entry changes only after the write, so a refusal leaves the caller's journal as it was.
  Entry = target;
}

void TJournalEntryService::upDelete(const TJournalEntry& Entry, const TJournalDates& Dates,
                                    const TEntryContext& Context) {
  if (!ufHasDeleteRight(kJournalRightsName)) throw EJournalEntryRefused(std::string(kNoDeleteRight));
  // Tested ahead of the edit state, so that the message can name the closing date.
  if (std::floor(Entry.JourDate) <= std::floor(Dates.ClosingDate)) {
    throw EJournalEntryRefused(std::string(kDeleteClosed) + " " + ufCompanyDateText(Dates.ClosingDate));
  }
  const TEntryEditState state = ufEntryEditState(Entry, Dates.ClosingDate);
  if (state != TEntryEditState::Editable) throw EJournalEntryRefused(std::string(ufEditStateMessage(state)));
  // A journal that was never saved has no rows to delete, so it leaves no audit record either.
  if (Entry.New) return;
  OpenTables();
  try {
    upRunInTransaction(*jourHd_->Database(), [&] { upDeleteJournalRows(*jourHd_, *jourDt_, Entry.JourHdId); });
  } catch (...) {
    CloseTables();
    throw;
  }
  // Recorded only after the transaction has gone through.
  if (Context.Audit) Context.Audit("Delete", "JOURHD.DB", Entry.JourHdId, Entry.JourNo, Entry.Note);
}

}  // namespace norvik
