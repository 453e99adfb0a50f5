/*
 * Turns a journal in any currency into balanced home-currency rows and stores them with their
 * header in one transaction. Write converts and checks the lines and looks up their accounts
 * before it draws keys or a number, so a journal refused at those steps uses none up. Tables,
 * spare keys and looked-up accounts are kept between calls to save work on the next journal. A
 * failure inside the transaction closes the journal and chart tables and forgets the accounts, and
 * the next call opens them again.
 */
#include "ledger/journal_writer.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "common/counters.h"
#include "common/money.h"
#include "common/program_settings.h"
#include "common/table_utils.h"
#include "engine/query/dataset/database.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/component.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

struct TSideTotals {
  Currency Debit;
  Currency Credit;
};

// Runs on the lines before and after conversion, so both balance checks add up the same way.
TSideTotals SideTotals(const std::vector<TJournalLine>& Lines) {
  TSideTotals totals;
  for (const TJournalLine& line : Lines) {
    (line.Side == TJournalSide::Debit ? totals.Debit : totals.Credit) += line.Amount;
  }
  return totals;
}

// The fields the writer fills, by position.
enum ELineField {
  kLnJourDtId,
  kLnJourHdId,
  kLnJourNo,
  kLnJourType,
  kLnJourTypeDesc,
  kLnJourDate,
  kLnTranDate,
  kLnGlChartId,
  kLnAcctNo,
  kLnAcctName,
  kLnDebit,
  kLnCredit,
  kLnJourDesc,
  kLnJobNo,
  kLnUserId
};
// ELineField indexes this list, so both must keep the same order: kLnDebit is 10 and entry 10 is
// "Debit_Amt". A field added to one needs the same place in the other, or values land in the wrong
// column.
constexpr std::array<std::string_view, 15> kLineFieldNames = {
    "JourDt_Id", "JourHd_Id",  "Jour_No",    "Jour_Type", "Jour_Type_Desc",
    "Jour_Date", "Tran_Date",  "Glchart_Id", "Acct_No",   "Acct_Name",
    "Debit_Amt", "Credit_Amt", "Jour_Desc",  "Job_No",    "User_Id"};
enum EHeaderField {
  kHdJourHdId,
  kHdJourNo,
  kHdJourType,
  kHdJourTypeDesc,
  kHdJourDate,
  kHdTranDate,
  kHdPostCode,
  kHdHeaderId,
  kHdNote,
  kHdTotalDebit,
  kHdTotalCredit,
  kHdUserId,
  kHdEntryBy,
  kHdConfirmBy
};
// Follows EHeaderField position by position, as kLineFieldNames follows ELineField; kHdTotalCredit
// is 10, the entry "Total_Credit_Amt".
constexpr std::array<std::string_view, 14> kHeaderFieldNames = {
    "JourHd_Id",        "Jour_No",   "Jour_Type", "Jour_Type_Desc", "Jour_Date",
    "Tran_date",        "Post_Code", "Header_ID", "Note",           "Total_Debit_Amt",
    "Total_Credit_Amt", "User_Id",   "Entry_By",  "Confirm_By"};
enum EChartField { kChAcctNo, kChAcctFlag, kChGlChartId, kChAcctName };
constexpr std::array<std::string_view, 4> kChartFieldNames = {"ACCT_NO", "ACCT_FLAG", "GLCHART_ID",
                                                              "ACCT_NAME"};

// Appends a row of Set filled by Fill and posts it; a failure cancels it.
template <typename TFill>
void AppendRow(TDataSet& Set, TFill Fill) {
  Set.Append();
  try {
    Fill();
    Set.Post();
  } catch (...) {
    // Otherwise the table would stay in insert state with a half-filled row.
    Set.Cancel();
    throw;
  }
}

// Both kinds of number draw on the same counter name. Any setting other than kSequentialNumbers,
// an empty one included, gives a date number.
std::string NextJournalNo(TCTable& Ids) {
  if (SameText(ProgramSettings().gJournalNo, kSequentialNumbers)) {
    return ufGetNextNo(Ids, kJourNoCounter);
  }
  return ufGetNextDateNo(Ids, kJourNoCounter);
}

}  // namespace

// A journal whose lines are all zero passes and returns an empty list, which Write treats as
// nothing to store.
std::vector<TJournalLine> ufConvertedJournalLines(const TJournal& Journal) {
  std::vector<TJournalLine> lines;
  for (const TJournalLine& line : Journal.Lines) {
    if (line.Amount != Currency(0)) lines.push_back(line);
  }
  const TSideTotals own = SideTotals(lines);
  // Checked in the journal's own currency, before conversion, so that a real imbalance is refused
  // here and not taken for rounding and hidden in the party line below.
  if (own.Debit != own.Credit) throw EJournalError(std::string(kUnbalancedMessage));
  for (TJournalLine& line : lines) {
    line.Amount = ufExchangeAmountBack(Journal.CurId, line.Amount, Journal.RateFr, Journal.RateTo);
  }
  // Lines converted one by one may differ by a rounding residue; the party
  // line takes it, so the home-currency journal balances exactly.
  const TSideTotals home = SideTotals(lines);
  // If the debit party line converts to 100.00 and three credits to 33.33 each, the residue is
  // 99.99 - 100.00 = -0.01 and the party line becomes 99.99. A party line on the credit side takes
  // the opposite sign. The first party line takes the whole residue; without one the journal is
  // refused.
  const Currency residue = home.Credit - home.Debit;
  if (residue != Currency(0)) {
    auto party = std::find_if(lines.begin(), lines.end(), [](const TJournalLine& l) { return l.Party; });
    if (party == lines.end()) throw EJournalError(std::string(kUnbalancedMessage));
    party->Amount += party->Side == TJournalSide::Debit ? residue : -residue;
  }
  // An amount too small to show in home currency writes no line.
  std::erase_if(lines, [](const TJournalLine& l) { return l.Amount == Currency(0); });
  // Dropping zero lines changes neither sum, so the result still balances, though it may be empty.
  return lines;
}

TJournalWriter::TJournalWriter()
    : owner_(std::make_unique<TComponent>(nullptr)),
      lineFields_(kLineFieldNames),
      headerFields_(kHeaderFieldNames),
      chartFields_(kChartFieldNames) {
  // Tables are opened on first use, by OpenTables for the first three and by KeepCountersOpen for
  // the counters.
  jourHd_ = NewLedgerTable(owner_.get(), "Norvikdbase", "JOURHD.DB");
  jourDt_ = NewLedgerTable(owner_.get(), "Norvikdbase", "JOURDT.DB");
  chart_ = NewLedgerTable(owner_.get(), "Norvikdbase", "GLCHART.DB");
  ids_ = NewLedgerTable(owner_.get(), kIdDatabaseName, "ID.DB");
}

TJournalWriter::~TJournalWriter() {
  try {
    CloseTables();
    // CloseTables leaves the counter table open, so it is closed here.
    ids_->Close();
  } catch (...) {
    // A destructor reports nothing.
  }
}

// Hands out Count keys in the order they were drawn, refilling the pool when it holds too few.
// Spare keys live in memory only, so those left when the writer goes away become gaps in the
// numbering.
std::vector<std::string> TJournalWriter::TakeKeys(TKeyPool& Pool, std::string_view Counter,
                                                  std::size_t Count) {
  constexpr std::size_t kLargestBlock = 256;
  const std::size_t left = Pool.Keys.size() - Pool.Next;
  if (left < Count) {
    KeepCountersOpen();
    // Each refill doubles the last one up to 256, but covers at least what is missing. With 3 keys
    // left, 5 wanted and a last draw of 8, it draws max(2, 16) = 16, hands out 5 and keeps 14. A
    // request for 400 from an empty pool draws 400 when the doubled size is smaller.
    const std::size_t draw = std::max(Count - left, std::min(kLargestBlock, Pool.LastDraw * 2));
    std::vector<std::string> drawn = ufGetNextNos(*ids_, Counter, static_cast<int>(draw));
    // The pool changes only after the draw succeeded. Keys already handed out are removed and the
    // new ones go behind the leftovers, so Next can start again at 0.
    Pool.Keys.erase(Pool.Keys.begin(), Pool.Keys.begin() + static_cast<std::ptrdiff_t>(Pool.Next));
    Pool.Next = 0;
    Pool.Keys.insert(Pool.Keys.end(), std::make_move_iterator(drawn.begin()),
                     std::make_move_iterator(drawn.end()));
    Pool.LastDraw = draw;
  }
  std::vector<std::string> keys(std::make_move_iterator(Pool.Keys.begin() + static_cast<std::ptrdiff_t>(Pool.Next)),
                                std::make_move_iterator(Pool.Keys.begin() +
                                                        static_cast<std::ptrdiff_t>(Pool.Next + Count)));
  Pool.Next += Count;
  return keys;
}

void TJournalWriter::KeepCountersOpen() {
  if (!ids_->Active()) ids_->Open();
}

void TJournalWriter::OpenTables() {
  if (!jourHd_->Active()) jourHd_->Open();
  if (!jourDt_->Active()) jourDt_->Open();
  if (!chart_->Active()) {
    // DetailAccount looks accounts up by number and relies on this index. It is set just before
    // opening, as nothing here switches the chart to another one.
    chart_->SetIndexName("byACCT_NO");
    chart_->Open();
  }
  // Primary indexes: a header by its key, a journal's lines by the header key.
  jourHd_->SetIndexName("");
  jourDt_->SetIndexName("");
}

// The kept accounts go too, because DropChangedAccounts relies on the open chart table to notice
// changes. A row still being edited or inserted is cancelled before its table closes.
void TJournalWriter::CloseTables() {
  accounts_.clear();
  for (TCTable* table : {jourHd_, jourDt_, chart_}) {
    if (table->State() == dsEdit || table->State() == dsInsert) table->Cancel();
    table->Close();
  }
}

// The tables are opened first because Work uses them and relies on the primary indexes that
// OpenTables sets.
void TJournalWriter::InTransaction(const std::function<void()>& Work) {
  OpenTables();
  try {
    upRunInTransaction(*jourHd_->Database(), Work);
  } catch (...) {
    CloseTables();
    throw;
  }
}

// Write calls this once per journal, before looking up its accounts. With nothing kept there is
// nothing to compare, so the chart is not asked.
void TJournalWriter::DropChangedAccounts() {
  // The rows of a chart changed since they were read are read again.
  if (!accounts_.empty() && chart_->TableChanged()) accounts_.clear();
}

// Returns a copy, so clearing accounts_ later does not affect the caller. Only accepted accounts
// are kept; a refused number is looked up again the next time.
TJournalWriter::TAccountRow TJournalWriter::DetailAccount(const std::string& AcctNo) {
  if (auto kept = accounts_.find(AcctNo); kept != accounts_.end()) return kept->second;
  const auto& f = chartFields_.Of(*chart_);
  // The found number must equal AcctNo exactly, so a looser match by the index is not accepted.
  // The flag is compared ignoring case.
  if (chart_->FindKey({Variant(AcctNo)}) && f[kChAcctNo]->AsString() == AcctNo &&
      SameText(f[kChAcctFlag]->AsString(), "D")) {
    return accounts_
        .emplace(AcctNo, TAccountRow{f[kChGlChartId]->AsString(), f[kChAcctName]->AsString()})
        .first->second;
  }
  throw EJournalError("Account " + AcctNo + " is not a detail account of the chart.");
}

void TJournalWriter::AppendLine(const TJournalLineRow& Row) {
  const auto& f = lineFields_.Of(*jourDt_);
  AppendRow(*jourDt_, [&] {
    // String fields cut a longer text to their width, never inside a character.
    f[kLnJourDtId]->SetAsString(Row.JourDtId);
    f[kLnJourHdId]->SetAsString(Row.JourHdId);
    f[kLnJourNo]->SetAsString(Row.JourNo);
    f[kLnJourType]->SetAsString(Row.JourType);
    f[kLnJourTypeDesc]->SetAsString(Row.JourTypeDesc);
    f[kLnJourDate]->SetAsDateTime(Row.JourDate);
    f[kLnTranDate]->SetAsDateTime(Row.TranDate);
    f[kLnGlChartId]->SetAsString(Row.GlChartId);
    f[kLnAcctNo]->SetAsString(Row.AcctNo);
    f[kLnAcctName]->SetAsString(Row.AcctName);
    // Only the side that is set is stored; the other stays null.
    if (Row.HasDebit) f[kLnDebit]->SetAsCurrency(Row.Debit);
    if (Row.HasCredit) f[kLnCredit]->SetAsCurrency(Row.Credit);
    f[kLnJourDesc]->SetAsString(Row.JourDesc);
    f[kLnJobNo]->SetAsString(Row.JobNo);
    f[kLnUserId]->SetAsString(Row.UserId);
  });
}

void TJournalWriter::AppendHeader(const TJournalHeaderRow& Row) {
  const auto& f = headerFields_.Of(*jourHd_);
  AppendRow(*jourHd_, [&] {
    f[kHdJourHdId]->SetAsString(Row.JourHdId);
    f[kHdJourNo]->SetAsString(Row.JourNo);
    f[kHdJourType]->SetAsString(Row.JourType);
    f[kHdJourTypeDesc]->SetAsString(Row.JourTypeDesc);
    f[kHdJourDate]->SetAsDateTime(Row.JourDate);
    f[kHdTranDate]->SetAsDateTime(Row.TranDate);
    f[kHdPostCode]->SetAsString(Row.PostCode);
    f[kHdHeaderId]->SetAsString(Row.HeaderId);
    f[kHdNote]->SetAsString(Row.Note);
    f[kHdTotalDebit]->SetAsCurrency(Row.TotalDebit);
    f[kHdTotalCredit]->SetAsCurrency(Row.TotalCredit);
    f[kHdUserId]->SetAsString(Row.UserId);
    f[kHdEntryBy]->SetAsString(Row.EntryBy);
    f[kHdConfirmBy]->SetAsString(Row.ConfirmBy);
  });
}

// Each pass deletes the row found and searches again, so a journal with three lines takes three
// deletes and a fourth search that finds nothing. Both tables must be on their primary index. The
// result is true when either table had a row.
bool TJournalWriter::DeleteRows(const std::string& JourHdId) {
  bool found = false;
  // The primary index of the lines begins with the header key.
  while (jourDt_->FindKey({Variant(JourHdId)})) {
    jourDt_->Delete();
    found = true;
  }
  while (jourHd_->FindKey({Variant(JourHdId)})) {
    jourHd_->Delete();
    found = true;
  }
  return found;
}

TWrittenJournal TJournalWriter::Write(const TJournal& Journal) {
  // Conversion and balance are settled before any table is opened.
  const std::vector<TJournalLine> lines = ufConvertedJournalLines(Journal);
  OpenTables();
  DropChangedAccounts();
  std::vector<TJournalLineRow> rows;
  for (const TJournalLine& line : lines) {
    TJournalLineRow row;
    // Throws for an account that is missing or not a detail account, while no key has been drawn
    // and no row changed.
    const TAccountRow account = DetailAccount(line.AcctNo);
    row.GlChartId = account.GlChartId;
    row.AcctName = account.AcctName;
    row.AcctNo = line.AcctNo;
    const bool debit = line.Side == TJournalSide::Debit;
    (debit ? row.HasDebit : row.HasCredit) = true;
    (debit ? row.Debit : row.Credit) = line.Amount;
    // A line without its own text takes the journal's note.
    row.JourDesc = line.Desc.empty() ? Journal.Note : line.Desc;
    row.JobNo = line.JobNo;
    rows.push_back(std::move(row));
  }

  TWrittenJournal written;
  const bool rewrite = !Journal.JourHdId.empty();
  if (rows.empty()) {
    // Rewriting a journal that no longer has any line with an amount removes the stored one. A new
    // journal without lines writes nothing, and in both cases the result comes back unfilled.
    if (rewrite) InTransaction([&] { DeleteRows(Journal.JourHdId); });
    return written;
  }
  // Keys and numbers come from the id database, outside the company's
  // transaction; a failed write leaves them used, never handed out twice.
  written.JourHdId = rewrite ? Journal.JourHdId : std::move(TakeKeys(headerKeys_, kJourHdCounter, 1).front());
  // TakeKeys opens the counter table only when its pool runs short, so a key served from the pool
  // may leave it closed when the number is drawn.
  if (!rewrite) KeepCountersOpen();
  written.JourNo = rewrite ? Journal.JourNo : NextJournalNo(*ids_);
  const std::string typeDesc =
      Journal.JourTypeDesc.empty() ? std::string(ufJournalTypeDesc(Journal.JourType)) : Journal.JourTypeDesc;
  // Line keys are drawn fresh for a rewrite as well; only the header key and the journal number
  // carry over.
  std::vector<std::string> lineIds = TakeKeys(lineKeys_, kJourDtCounter, rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    TJournalLineRow& row = rows[i];
    row.JourDtId = std::move(lineIds[i]);
    row.JourHdId = written.JourHdId;
    row.JourNo = written.JourNo;
    row.JourType = Journal.JourType;
    row.JourTypeDesc = typeDesc;
    row.JourDate = Journal.JourDate;
    row.TranDate = Journal.TranDate;
    row.UserId = Journal.UserId;
    written.TotalDebit += row.Debit;
    written.TotalCredit += row.Credit;
  }
  // Last check on the very amounts the rows and header will carry, made before the transaction
  // starts. Keys drawn by then stay used.
  if (written.TotalDebit != written.TotalCredit) throw EJournalError(std::string(kUnbalancedMessage));
  written.LineCount = static_cast<int>(rows.size());

  InTransaction([&] {
    // The old rows must go before the new ones are added under the same header key. Sharing the
    // transaction keeps the stored journal if a later append fails.
    if (rewrite) DeleteRows(written.JourHdId);
    for (const TJournalLineRow& row : rows) AppendLine(row);
    // The totals are the sums of the lines just written.
    AppendHeader(TJournalHeaderRow{.JourHdId = written.JourHdId,
                                   .JourNo = written.JourNo,
                                   .JourType = Journal.JourType,
                                   .JourTypeDesc = typeDesc,
                                   .JourDate = Journal.JourDate,
                                   .TranDate = Journal.TranDate,
                                   .PostCode = Journal.PostCode,
                                   .HeaderId = Journal.HeaderId,
                                   .Note = Journal.Note,
                                   .TotalDebit = written.TotalDebit,
                                   .TotalCredit = written.TotalCredit,
                                   .UserId = Journal.UserId,
                                   .EntryBy = Journal.EntryBy,
                                   .ConfirmBy = Journal.ConfirmBy});
  });
  return written;
}

// An empty key returns false without opening a table or starting a transaction. Otherwise the
// result tells whether any header or line was there to delete.
bool TJournalWriter::DeleteJournal(std::string_view JourHdId) {
  if (JourHdId.empty()) return false;
  bool found = false;
  InTransaction([&] { found = DeleteRows(std::string(JourHdId)); });
  return found;
}

}  // namespace norvik
