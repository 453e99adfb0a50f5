#pragma once

// The journal writer: every writer of the ledger (posting, hand entries, the
// ending inventory, checks) writes its journals through it, so that each one
// keeps the ledger's invariant: its lines balance exactly in home currency and
// its header totals are the sums of the lines it wrote.
//
// A journal is written whole or not at all: deleting the old rows of a
// rewritten journal, its lines and its header go into one transaction of the
// company database. When the caller already runs a transaction there (the
// posting of one document with its mark), the writer works inside it and the
// caller commits or rolls back.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/query/dataset/field_slots.h"
#include "ledger/journal.h"

namespace norvik {

class TCTable;
class TComponent;

// What was written: key, number and the header's totals (home currency).
struct TWrittenJournal {
  std::string JourHdId;
  std::string JourNo;
  Currency TotalDebit;
  Currency TotalCredit;
  int LineCount = 0;
};

// The lines of a journal as they will be written: amounts in home currency,
// converted one by one, with the conversion residue on the party line. Raises
// EJournalError (kUnbalancedMessage) when the lines do not balance in the
// journal's currency, or leave a residue without a party line to take it.
// Lines of amount zero, before or after the conversion, are left out.
std::vector<TJournalLine> ufConvertedJournalLines(const TJournal& Journal);

class TJournalWriter {
 public:
  // Binds its tables to the company database "Norvikdbase" and the counters
  // of "dbaseID"; they open when first used.
  TJournalWriter();
  ~TJournalWriter();
  TJournalWriter(const TJournalWriter&) = delete;
  TJournalWriter& operator=(const TJournalWriter&) = delete;

  // Writes Journal: a new one under a key from the counter "JOURHD_ID" and a
  // number from "JOUR_NO" (sequential or a date number, by the setting
  // "JournalNo"), or, when JourHdId is given, anew under that key and number
  // after deleting its old rows. Each line takes a key from "JOURDT_ID", the
  // account's GLCHART_ID and name from the chart, and the header's key,
  // number, type and dates. A journal without a non-zero line writes nothing
  // (a rewritten one loses its old rows) and gives an empty key.
  //
  // Refused with EJournalError before anything is written: unbalanced lines
  // (kUnbalancedMessage), an account that is not a detail account of the chart.
  TWrittenJournal Write(const TJournal& Journal);

  // Deletes the header and lines of the journal JourHdId; false, touching
  // nothing, for an empty key (a deletion-history row of a government number
  // alone carries none) and when no row has the key.
  bool DeleteJournal(std::string_view JourHdId);

  // The components on JOURHD.DB and JOURDT.DB, for callers that read them.
  TCTable& JourHd() { return *jourHd_; }
  TCTable& JourDt() { return *jourDt_; }

 private:
  struct TAccountRow {
    std::string GlChartId;
    std::string AcctName;
  };
  // Record keys drawn ahead from one counter. A writer that writes many
  // journals (a posting run) draws its keys in growing blocks, so the counter
  // row is not written once per journal; the first draw takes exactly what is
  // asked. Keys left over when the writer ends stay unused (record keys are
  // never shown; a gap among them is harmless, a key handed out twice is not).
  struct TKeyPool {
    std::vector<std::string> Keys;
    std::size_t Next = 0;
    std::size_t LastDraw = 0;
  };
  std::vector<std::string> TakeKeys(TKeyPool& Pool, std::string_view Counter, std::size_t Count);
  // The chart's row of a detail account. A writer of many journals asks
  // for the same few accounts: the rows read are kept while the chart stays
  // unchanged (asked once per journal) and its component stays open.
  TAccountRow DetailAccount(const std::string& AcctNo);
  void DropChangedAccounts();
  // Append one line or header row, the fields taken by position.
  void AppendLine(const TJournalLineRow& Row);
  void AppendHeader(const TJournalHeaderRow& Row);
  // Deletes every header and line row of the key; true when there was one.
  bool DeleteRows(const std::string& JourHdId);
  // Runs Work inside the company database's transaction: its own, committed
  // at the end, or the caller's. On failure the tables are closed, so that
  // they read the rolled-back state when used again.
  void InTransaction(const std::function<void()>& Work);
  void OpenTables();
  void CloseTables();
  // Opens the counters' table at the first draw and keeps it open to the
  // writer's end (a draw leaves a table it found open as it was), so that a
  // writer of many journals does not open it once per journal.
  void KeepCountersOpen();

  std::unique_ptr<TComponent> owner_;
  TCTable* jourHd_ = nullptr;
  TCTable* jourDt_ = nullptr;
  TCTable* chart_ = nullptr;
  TCTable* ids_ = nullptr;
  TKeyPool headerKeys_;
  TKeyPool lineKeys_;
  std::map<std::string, TAccountRow> accounts_;
  TFieldSlots<15> lineFields_;
  TFieldSlots<14> headerFields_;
  TFieldSlots<4> chartFields_;
};

}  // namespace norvik
