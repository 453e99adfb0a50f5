/*
 * Loads, edits and stores the single journal of beginning balances, kept under one fixed key, and
 * carries each line's net amount into the chart. ufLoad gives the lines in account order, and
 * upLineFor finds a line or inserts one without breaking that order. upSave and upToggleConfirm
 * first test the right and the confirmation mark, then share Write, which checks the amounts and
 * replaces the stored journal in one transaction. The request functions pack and unpack the text
 * that names the account to edit.
 */
#include "ledger/beginning_balances.h"

#include <algorithm>

#include "common/counters.h"
#include "common/date_text.h"
#include "common/program_settings.h"
#include "common/rights.h"
#include "common/table_utils.h"
#include "engine/query/dataset/database.h"
#include "engine/query/dataset/program_table.h"
#include "ledger/journal.h"
#include "ledger/journal_entry.h"
#include "ledger/ledger_tables.h"
#include "platform/core/conversions.h"
#include "platform/data/component.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

// An empty side and a zero side both count as absent, so a line with debit 50 and credit 0 has one
// side.
bool HasSide(const std::optional<Currency>& Side) { return Side.has_value() && *Side != Currency(0); }

std::vector<std::string> SplitRequest(std::string_view Text) {
  // Starting with one part keeps empty ones: "a", separator, separator gives three parts, the last
  // two empty.
  std::vector<std::string> parts(1);
  for (char c : Text) {
    if (c == '\x02') {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

}  // namespace

std::string ufBegBalRequestText(const TBegBalRequest& R) {
  const char sep = '\x02';
  // The date is written in the format of the settings, and the parser reads it with the same one,
  // so both must run under the same setting. An unset date becomes an empty part.
  return R.AcctNo + sep + (R.DebitNatured ? "True" : "False") + sep +
         (R.AsOf > 0 ? ufDateToText(ProgramSettings().gDateFormat, R.AsOf) : std::string()) + sep + R.GlChartId +
         sep + R.AcctName + sep + "frmGlBeg";
}

bool ufParseBegBalRequest(std::string_view Text, TBegBalRequest& Request) {
  const std::vector<std::string> parts = SplitRequest(Text);
  // Refused before any field is set, so Request keeps its old contents.
  if (parts.size() != 6 || parts[5] != "frmGlBeg") return false;
  Request.AcctNo = parts[0];
  Request.DebitNatured = parts[1] == "True";
  // 0 stands for no date given; upLineFor then leaves an existing line's date alone and gives a
  // new line the cut-off date.
  Request.AsOf = Trim(parts[2]).empty() ? 0 : ufDateTextToDate(parts[2], ProgramSettings().gDateFormat);
  Request.GlChartId = parts[3];
  Request.AcctName = parts[4];
  return true;
}

void upRecomputeBegBalTotals(TBegBalJournal& Journal) {
  // Starts from zero, so it can be repeated after every edit; empty sides add nothing.
  Journal.TotalDebit = Currency();
  Journal.TotalCredit = Currency();
  for (const TBegBalLine& line : Journal.Lines) {
    if (line.Debit) Journal.TotalDebit += *line.Debit;
    if (line.Credit) Journal.TotalCredit += *line.Credit;
  }
}

TBegBalContext TBegBalContext::Current() {
  TBegBalContext context;
  // The namespace is needed: inside this class a plain Now would mean the data member.
  context.Now = norvik::Now();
  context.UserId = ProgramSettings().gUserId;
  context.UserName = ProgramSettings().gUserName;
  return context;
}

TBeginningBalances::TBeginningBalances()
    : tables_(std::make_unique<TLedgerTableSet>()),
      jourHd_(tables_->Add("JOURHD.DB")),
      jourDt_(tables_->Add("JOURDT.DB")),
      chart_(tables_->Add("GLCHART.DB")),
      ids_(tables_->Add("ID.DB", kIdDatabaseName)) {}

TBeginningBalances::~TBeginningBalances() = default;

void TBeginningBalances::OpenTables() {
  // The ids_ table is not in this list; it is only handed to ufGetNextNo.
  for (TCTable* table : {jourHd_, jourDt_, chart_}) {
    if (!table->Active()) table->Open();
    // The searches by journal key and by chart id depend on this index, so it is set again even on
    // a table that was already open. The refresh then brings in rows changed since the last use.
    table->SetIndexName("");
    table->Refresh();
  }
}

void TBeginningBalances::CloseTables() { tables_->CloseAll(); }

TBegBalJournal TBeginningBalances::ufLoad() {
  OpenTables();
  TBegBalJournal journal;
  const std::string key(kBegBalJourHdId);
  // Without a header the note and names stay empty, and an empty ConfirmBy means the journal is
  // not confirmed.
  if (jourHd_->FindKey({Variant(key)})) {
    journal.Note = jourHd_->FieldByName("Note")->AsString();
    journal.EntryBy = jourHd_->FieldByName("Entry_By")->AsString();
    journal.ConfirmBy = jourHd_->FieldByName("Confirm_By")->AsString();
  }
  jourDt_->SetRange({Variant(key)}, {Variant(key)});
  for (jourDt_->First(); !jourDt_->Eof(); jourDt_->Next()) {
    TBegBalLine line;
    line.JourDtId = jourDt_->FieldByName("JourDt_Id")->AsString();
    line.GlChartId = jourDt_->FieldByName("Glchart_Id")->AsString();
    line.AcctNo = jourDt_->FieldByName("Acct_No")->AsString();
    line.AcctName = jourDt_->FieldByName("Acct_Name")->AsString();
    line.AsOf = jourDt_->FieldByName("Jour_Date")->AsDateTime();
    line.Debit = ufOptionalAmount(*jourDt_->FieldByName("Debit_Amt"));
    line.Credit = ufOptionalAmount(*jourDt_->FieldByName("Credit_Amt"));
    // The nature comes from the chart, as the journal line doesn't store it; a line whose account
    // is not found keeps the default.
    if (chart_->FindKey({Variant(line.GlChartId)})) line.DebitNatured = chart_->FieldByName("DEBI_ACCT")->AsBoolean();
    journal.Lines.push_back(std::move(line));
  }
  // Lifts the limit to this journal, so that later work on the table sees all its rows.
  jourDt_->CancelRange();
  // The binary search in upLineFor needs this order.
  std::stable_sort(journal.Lines.begin(), journal.Lines.end(),
                   [](const TBegBalLine& a, const TBegBalLine& b) { return a.AcctNo < b.AcctNo; });
  upRecomputeBegBalTotals(journal);
  return journal;
}

std::size_t TBeginningBalances::upLineFor(TBegBalJournal& Journal, const TBegBalRequest& Request) {
  auto found = std::find_if(Journal.Lines.begin(), Journal.Lines.end(),
                            [&](const TBegBalLine& l) { return l.AcctNo == Request.AcctNo; });
  if (found == Journal.Lines.end()) {
    TBegBalLine line;
    line.GlChartId = Request.GlChartId;
    line.AcctNo = Request.AcctNo;
    line.AcctName = Request.AcctName;
    line.DebitNatured = Request.DebitNatured;
    line.AsOf = Request.AsOf > 0 ? Request.AsOf : ProgramSettings().gGLCutOffDate;
    // Inserts behind the last smaller number: 2000 goes between 1000 and 3000, and the result is
    // index 1. An index returned earlier may be off by one after an insertion.
    found = Journal.Lines.insert(std::upper_bound(Journal.Lines.begin(), Journal.Lines.end(), line,
                                                  [](const TBegBalLine& a, const TBegBalLine& b) {
                                                    return a.AcctNo < b.AcctNo;
                                                  }),
                                 line);
  } else if (Request.AsOf > 0) {
    // Only the date is taken from the request; the line keeps its amounts, name and nature.
    found->AsOf = Request.AsOf;
  }
  return static_cast<std::size_t>(found - Journal.Lines.begin());
}

void TBeginningBalances::upSave(TBegBalJournal& Journal, const TBegBalContext& Context) {
  if (!ufHasModifyRight(kBegBalRightsName, TRightAdd::ModifyOnly)) throw EBegBalRefused(std::string(kBegBalNoRight));
  if (!Journal.ConfirmBy.empty()) throw EBegBalRefused(std::string(kBegBalConfirmed));
  Write(Journal, Context);
}

void TBeginningBalances::upToggleConfirm(TBegBalJournal& Journal, const TBegBalContext& Context) {
  if (!ufHasModifyRight(kBegBalRightsName, TRightAdd::ModifyOnly)) throw EBegBalRefused(std::string(kBegBalNoRight));
  // The stored mark decides the direction, not the caller's copy, which may be out of date.
  TBegBalJournal stored = ufLoad();
  // A confirmation can be lifted only by the user whose name it carries.
  if (!stored.ConfirmBy.empty() && stored.ConfirmBy != Context.UserName) {
    throw EBegBalRefused(std::string(kBegBalUnconfirmByOther));
  }
  // Confirming takes the journal as edited (it must balance); unconfirming
  // changes nothing but the mark.
  TBegBalJournal target = stored.ConfirmBy.empty() ? Journal : stored;
  target.ConfirmBy = stored.ConfirmBy.empty() ? Context.UserName : std::string();
  Write(target, Context);
  // Reached only when Write succeeded; a refusal or a failed write leaves the caller's journal as
  // it was.
  Journal = target;
}

void TBeginningBalances::Write(TBegBalJournal& Journal, const TBegBalContext& Context) {
  for (const TBegBalLine& line : Journal.Lines) {
    if (HasSide(line.Debit) && HasSide(line.Credit)) throw EBegBalRefused(std::string(kBegBalBothSides));
  }
  upRecomputeBegBalTotals(Journal);
  // A journal without lines passes, as both totals are zero.
  if (Journal.TotalDebit != Journal.TotalCredit) throw EBegBalRefused(std::string(kBegBalUnbalanced));
  // New line numbers and the entry name go into a copy, so Journal doesn't show them if the
  // transaction fails.
  TBegBalJournal written = Journal;
  for (TBegBalLine& line : written.Lines) {
    // Only new lines draw a number, before the transaction starts; a loaded line keeps its own
    // through every save.
    if (line.JourDtId.empty()) line.JourDtId = ufGetNextNo(*ids_, kJourDtCounter);
  }
  written.EntryBy = Context.UserName.empty() ? Journal.EntryBy : Context.UserName;
  OpenTables();
  const std::string key(kBegBalJourHdId);
  try {
    upRunInTransaction(*jourHd_->Database(), [&] {
      TJournalEntry header;
      header.JourHdId = key;
      header.JourNo = std::string(kBegBalJourNo);
      header.JourType = std::string(kJourTypeBeginningBalance);
      header.JourTypeDesc = Context.BeginningBalanceText;
      header.Note = written.Note;
      header.UserId = Context.UserId;
      header.EntryBy = written.EntryBy;
      header.ConfirmBy = written.ConfirmBy;
      header.JourDate = ProgramSettings().gGLCutOffDate;
      header.TranDate = Context.Now;
      header.TotalDebit = written.TotalDebit;
      header.TotalCredit = written.TotalCredit;
      // The new rows use the same key, so the old ones must go first; this also removes lines that
      // are no longer in the journal.
      upDeleteJournalRows(*jourHd_, *jourDt_, key);
      for (const TBegBalLine& line : written.Lines) {
        TJournalLineRow row = ufJournalLineRow(
            header, {line.JourDtId, line.GlChartId, line.AcctNo, line.AcctName, Context.BeginningBalanceText, "",
                     line.Debit, line.Credit});
        // Each line is dated by its account's as-of date.
        row.JourDate = line.AsOf;
        upAppendJournalLine(*jourDt_, row);
        // The account's beginning balance follows the line just written.
        if (chart_->FindKey({Variant(line.GlChartId)})) {
          const Currency net = row.Debit - row.Credit;
          chart_->Edit();
          // The balance is stored as positive on the account's natural side: a credit of 500 gives
          // a net of -500, and a credit-natured account gets 500.
          chart_->FieldByName("BEG_BAL")->SetAsCurrency(line.DebitNatured ? net : -net);
          chart_->FieldByName("BAL_ASOF")->SetAsDateTime(line.AsOf);
          chart_->Post();
        }
      }
      upAppendJournalHeader(*jourHd_, header);
    });
  } catch (...) {
    // Closing the tables drops any edit left open by the failure; the next OpenTables starts
    // afresh.
    CloseTables();
    throw;
  }
  Journal = written;
}

}  // namespace norvik
