#include "ledger/journal_writer.h"

#include <algorithm>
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

TSideTotals SideTotals(const std::vector<TJournalLine>& Lines) {
  TSideTotals totals;
  for (const TJournalLine& line : Lines) {
    (line.Side == TJournalSide::Debit ? totals.Debit : totals.Credit) += line.Amount;
  }
  return totals;
}

std::string NextJournalNo(TCTable& Ids) {
  if (SameText(ProgramSettings().gJournalNo, kSequentialNumbers)) {
    return ufGetNextNo(Ids, kJourNoCounter);
  }
  return ufGetNextDateNo(Ids, kJourNoCounter);
}

}  // namespace

std::vector<TJournalLine> ufConvertedJournalLines(const TJournal& Journal) {
  std::vector<TJournalLine> lines;
  for (const TJournalLine& line : Journal.Lines) {
    if (line.Amount != Currency(0)) lines.push_back(line);
  }
  const TSideTotals own = SideTotals(lines);
  if (own.Debit != own.Credit) throw EJournalError(std::string(kUnbalancedMessage));
  for (TJournalLine& line : lines) {
    line.Amount = ufExchangeAmountBack(Journal.CurId, line.Amount, Journal.RateFr, Journal.RateTo);
  }
  // Lines converted one by one may differ by a rounding residue; the party
  // line takes it, so the home-currency journal balances exactly.
  const TSideTotals home = SideTotals(lines);
  const Currency residue = home.Credit - home.Debit;
  if (residue != Currency(0)) {
    auto party = std::find_if(lines.begin(), lines.end(), [](const TJournalLine& l) { return l.Party; });
    if (party == lines.end()) throw EJournalError(std::string(kUnbalancedMessage));
    party->Amount += party->Side == TJournalSide::Debit ? residue : -residue;
  }
  // An amount too small to show in home currency writes no line.
  std::erase_if(lines, [](const TJournalLine& l) { return l.Amount == Currency(0); });
  return lines;
}

TJournalWriter::TJournalWriter() : owner_(std::make_unique<TComponent>(nullptr)) {
  jourHd_ = NewLedgerTable(owner_.get(), "Norvikdbase", "JOURHD.DB");
  jourDt_ = NewLedgerTable(owner_.get(), "Norvikdbase", "JOURDT.DB");
  chart_ = NewLedgerTable(owner_.get(), "Norvikdbase", "GLCHART.DB");
  ids_ = NewLedgerTable(owner_.get(), kIdDatabaseName, "ID.DB");
  idsHeld_ = NewLedgerTable(owner_.get(), kIdDatabaseName, "ID.DB");
}

TJournalWriter::~TJournalWriter() {
  try {
    CloseTables();
    idsHeld_->Close();
  } catch (...) {
    // A destructor reports nothing.
  }
}

std::vector<std::string> TJournalWriter::TakeKeys(TKeyPool& Pool, std::string_view Counter,
                                                  std::size_t Count) {
  constexpr std::size_t kLargestBlock = 256;
  const std::size_t left = Pool.Keys.size() - Pool.Next;
  if (left < Count) {
    KeepCountersOpen();
    const std::size_t draw = std::max(Count - left, std::min(kLargestBlock, Pool.LastDraw * 2));
    std::vector<std::string> drawn = ufGetNextNos(*ids_, Counter, static_cast<int>(draw));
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
  if (!idsHeld_->Active()) idsHeld_->Open();
}

void TJournalWriter::OpenTables() {
  if (!jourHd_->Active()) jourHd_->Open();
  if (!jourDt_->Active()) jourDt_->Open();
  if (!chart_->Active()) {
    chart_->SetIndexName("byACCT_NO");
    chart_->Open();
  }
  // Primary indexes: a header by its key, a journal's lines by the header key.
  jourHd_->SetIndexName("");
  jourDt_->SetIndexName("");
}

void TJournalWriter::CloseTables() {
  for (TCTable* table : {jourHd_, jourDt_, chart_}) {
    if (table->State() == dsEdit || table->State() == dsInsert) table->Cancel();
    table->Close();
  }
}

void TJournalWriter::InTransaction(const std::function<void()>& Work) {
  OpenTables();
  try {
    upRunInTransaction(*jourHd_->Database(), Work);
  } catch (...) {
    CloseTables();
    throw;
  }
}

TJournalWriter::TAccountRow TJournalWriter::DetailAccount(const std::string& AcctNo) {
  if (chart_->FindKey({Variant(AcctNo)}) && chart_->FieldByName("ACCT_NO")->AsString() == AcctNo &&
      SameText(chart_->FieldByName("ACCT_FLAG")->AsString(), "D")) {
    return {chart_->FieldByName("GLCHART_ID")->AsString(),
            chart_->FieldByName("ACCT_NAME")->AsString()};
  }
  throw EJournalError("Account " + AcctNo + " is not a detail account of the chart.");
}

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
  const std::vector<TJournalLine> lines = ufConvertedJournalLines(Journal);
  OpenTables();
  std::vector<TJournalLineRow> rows;
  for (const TJournalLine& line : lines) {
    TJournalLineRow row;
    const TAccountRow account = DetailAccount(line.AcctNo);
    row.GlChartId = account.GlChartId;
    row.AcctName = account.AcctName;
    row.AcctNo = line.AcctNo;
    const bool debit = line.Side == TJournalSide::Debit;
    (debit ? row.HasDebit : row.HasCredit) = true;
    (debit ? row.Debit : row.Credit) = line.Amount;
    row.JourDesc = line.Desc.empty() ? Journal.Note : line.Desc;
    row.JobNo = line.JobNo;
    rows.push_back(std::move(row));
  }

  TWrittenJournal written;
  const bool rewrite = !Journal.JourHdId.empty();
  if (rows.empty()) {
    if (rewrite) InTransaction([&] { DeleteRows(Journal.JourHdId); });
    return written;
  }
  // Keys and numbers come from the id database, outside the company's
  // transaction; a failed write leaves them used, never handed out twice.
  written.JourHdId = rewrite ? Journal.JourHdId : std::move(TakeKeys(headerKeys_, kJourHdCounter, 1).front());
  if (!rewrite) KeepCountersOpen();
  written.JourNo = rewrite ? Journal.JourNo : NextJournalNo(*ids_);
  const std::string typeDesc =
      Journal.JourTypeDesc.empty() ? std::string(ufJournalTypeDesc(Journal.JourType)) : Journal.JourTypeDesc;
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
  if (written.TotalDebit != written.TotalCredit) throw EJournalError(std::string(kUnbalancedMessage));
  written.LineCount = static_cast<int>(rows.size());

  InTransaction([&] {
    if (rewrite) DeleteRows(written.JourHdId);
    for (const TJournalLineRow& row : rows) upAppendJournalLine(*jourDt_, row);
    // The totals are the sums of the lines just written.
    upAppendJournalHeader(*jourHd_, TJournalHeaderRow{.JourHdId = written.JourHdId,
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

bool TJournalWriter::DeleteJournal(std::string_view JourHdId) {
  if (JourHdId.empty()) return false;
  bool found = false;
  InTransaction([&] { found = DeleteRows(std::string(JourHdId)); });
  return found;
}

}  // namespace norvik
