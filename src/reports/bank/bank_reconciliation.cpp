/*
 * Lays out a bank reconciliation as a flat list of lines sorted by two text keys. The A groups
 * show what the found reconciliation cleared, from the opening balance to the statement's ending
 * balance; the B groups lead from the statement balance over the uncleared items to the book
 * balance. TReconBuilder collects the lines, writes totals and running balances, and puts all of
 * it in order at the end, so the keys, not the order of the calls, decide where a line prints.
 */
#include "reports/bank/bank_reconciliation.h"

#include <algorithm>

#include "common/date_text.h"
#include "reports/common/report_filters.h"

namespace norvik {

namespace {

struct TItem {
  TDateTime Date = 0;
  std::string RefNo;
  std::string Note;
  Currency Amount;
};

TItem MovementItem(const TBankMovement& Row) { return {Row.Date, Row.TranNo, Row.Note, Row.Amount}; }
// Here the note column shows the header's Name, not its Note.
TItem HeaderItem(const TPaidHeader& Row) { return {Row.PaidDate, Row.RefNo, Row.Name, Row.PaidAmt}; }

class TReconBuilder {
 public:
  // Keeps only a reference to Bank, which has to outlive the builder.
  TReconBuilder(const TBankAccount& Bank, std::string ReconId) : bank_(Bank), reconId_(std::move(ReconId)) {}

  // The returned reference is good only until the next Add, which may move the lines; fill in the
  // line at once.
  TReconLine& Add(const std::string& Group, const std::string& DateIndex, const std::string& Messages = {}) {
    TReconLine line;
    line.BankId = bank_.BankId;
    line.ReconId = reconId_;
    line.FirstIndex = Group;
    line.DateIndex = DateIndex;
    line.Messages = Messages;
    lines_.push_back(line);
    return lines_.back();
  }

  // The items with a non-zero amount, then, when their sum is not zero, the
  // group total and the running balance after it (Sign +1 adds, -1 takes off).
  void Items(const std::string& Group, const std::string& Prefix, const std::vector<TItem>& Items,
             const std::string& TotalIndex, const std::string& RunningIndex, int Sign, Currency& Running) {
    Currency sum;
    for (const TItem& item : Items) {
      if (item.Amount == Currency()) continue;
      TReconLine& line = Add(Group, Prefix + ufDateToSQL(item.Date));
      line.Date = item.Date;
      line.RefNo = item.RefNo;
      line.Note = item.Note;
      line.Amount1 = item.Amount;
      sum += item.Amount;
    }
    // Items that cancel out, such as 50.00 and -50.00, are still listed but get no total lines,
    // and Running stays as it was.
    if (sum == Currency()) return;
    Running = Sign > 0 ? Running + sum : Running - sum;
    // The keys rely on digits sorting before letters: A2024-01-05 comes before ZA, and ZA before
    // ZB.
    Add(Group, TotalIndex).Amount2 = sum;
    Add(Group, RunningIndex).Amount2 = Running;
  }

  std::vector<TReconLine> Take() {
    // By group, then DateIndex as text; lines of equal keys keep the order
    // in which they were added.
    std::stable_sort(lines_.begin(), lines_.end(), [](const TReconLine& a, const TReconLine& b) {
      if (a.FirstIndex != b.FirstIndex) return a.FirstIndex < b.FirstIndex;
      return a.DateIndex < b.DateIndex;
    });
    // Empties the builder, so Take is the last call on it. A member is not moved on return without
    // std::move.
    return std::move(lines_);
  }

 private:
  const TBankAccount& bank_;
  std::string reconId_;
  std::vector<TReconLine> lines_;
};

std::vector<TItem> MovementItems(const std::vector<TBankMovement>& Rows, const char* Type, auto&& Select) {
  std::vector<TItem> items;
  for (const TBankMovement& row : Rows) {
    if (row.TranType == Type && Select(row)) items.push_back(MovementItem(row));
  }
  return items;
}

std::vector<TItem> HeaderItems(const std::vector<TPaidHeader>& Rows, auto&& Select) {
  std::vector<TItem> items;
  for (const TPaidHeader& row : Rows) {
    if (Select(row)) items.push_back(HeaderItem(row));
  }
  return items;
}

std::vector<TItem> Joined(std::vector<TItem> First, const std::vector<TItem>& Second) {
  First.insert(First.end(), Second.begin(), Second.end());
  return First;
}

}  // namespace

const TReconciliation* ufFindReconciliation(const std::vector<TReconciliation>& Reconciliations,
                                            const std::string& BankId, TDateTime Date) {
  // The first match wins. The pointer leads into the caller's vector and is null when the bank has
  // no reconciliation on that day.
  for (const TReconciliation& recon : Reconciliations) {
    if (recon.BankId == BankId && ufDay(recon.TranDate) == ufDay(Date)) return &recon;
  }
  return nullptr;
}

// Asks for the same bank and date as ufFindReconciliation, but as a condition text.
std::string ufReconFilter(const std::string& BankId, TDateTime Date) {
  return ufJoinConditions({ufFieldCondition("BANK_ID", "=", BankId), ufDateCondition("TRAN_DATE", "=", Date)});
}

std::vector<TReconLine> ufReconciliationLines(const TBankAccount& Bank, const TReconSources& Sources,
                                              TDateTime ReconDate, const TReconTexts& Texts) {
  // Both are needed: uncleared movements are matched by BankId, receipts and payments by BankNo.
  if (Bank.BankId.empty() || Bank.BankNo.empty()) return {};
  const TReconciliation* recon = ufFindReconciliation(Sources.Reconciliations, Bank.BankId, ReconDate);
  const Currency opening = recon != nullptr ? recon->OpenBala : Currency();
  const Currency statement = recon != nullptr ? recon->EndBala : Currency();
  const std::string reconId = recon != nullptr ? recon->ReconId : std::string();
  TReconBuilder lines(Bank, reconId);

  // Without a reconciliation the A groups are left out and the B groups start from a statement
  // balance of zero.
  if (!reconId.empty()) {
    const auto cleared = [&](const auto& Row) { return Row.ReconId == reconId; };
    // An opening balance of 1000.00 with cleared deposits of 300.00 and payments of 200.00 runs to
    // 1300.00 and then 1100.00. The A5 line prints the stored EndBala, not this figure.
    Currency running = opening;
    // An empty DateIndex sorts before all others, which keeps a group's heading on top.
    lines.Add("A1", "", Texts.OpenBalance).Amount2 = opening;
    lines.Add("A1", "AZA");
    lines.Add("A2", "", Texts.ClearedDeposits);
    lines.Items("A2", "A",
                Joined(MovementItems(Sources.Movements, "D", cleared), HeaderItems(Sources.Receipts, cleared)), "ZA",
                "ZB", +1, running);
    lines.Add("A3", "", Texts.ClearedPayments);
    lines.Items("A3", "A", HeaderItems(Sources.Payments, cleared), "ZA", "ZB", -1, running);
    lines.Add("A4", "", Texts.ClearedWithdraws);
    lines.Items("A4", "A", MovementItems(Sources.Movements, "W", cleared), "ZA", "ZB", -1, running);
    lines.Add("A5", "", Texts.StatementEnding).Amount2 = statement;
    lines.Add("A5", "AZA");
  }

  const auto bankMovement = [&](const TBankMovement& Row) { return Row.BankId == Bank.BankId && !Row.Cleared; };
  const auto bankHeader = [&](const TPaidHeader& Row) { return Row.BankNo == Bank.BankNo && !Row.Cleared; };
  // Starts afresh from the statement: 1100.00 plus 200.00 of deposits not credited, less 50.00 of
  // unpresented checks, gives a book balance of 1250.00.
  Currency running = statement;
  lines.Add("B1", "A", Texts.StatementBalance).Amount2 = statement;
  lines.Add("B1", "AZA");
  // The bare BA sorts before BA with a date after it, so the heading stays above its items, and
  // BZA and BZB follow them.
  lines.Add("B1", "BA", Texts.DepositsNotCredited);
  lines.Items("B1", "BA",
              Joined(MovementItems(Sources.Movements, "D", bankMovement), HeaderItems(Sources.Receipts, bankHeader)),
              "BZA", "BZB", +1, running);
  lines.Add("B3", "", Texts.UnpresentedChecks);
  // The total's key BA still sorts after the items, because their B is followed by a digit.
  lines.Items("B3", "B", HeaderItems(Sources.Payments, bankHeader), "BA", "ZB", -1, running);
  lines.Add("B4", "", Texts.UnpresentedWithdraws);
  lines.Items("B4", "B", MovementItems(Sources.Movements, "W", bankMovement), "ZA", "ZB", -1, running);
  lines.Add("B5", "", Texts.BookBalance).Amount2 = running;
  return lines.Take();
}

// The index sorts by the same group and date keys as Take, so the table reads back in the order of
// the lines.
TWorkTableDef ufReconciliationTableDef() {
  // DateIndex holds a prefix of up to two letters and a yyyy-mm-dd date.
  return {{{"BANK_ID", ftString, 6},
           {"RECON_ID", ftString, 6},
           {"FirstIndex", ftString, 5},
           {"DateIndex", ftString, 16},
           {"MESSAGES", ftString, 40},
           {"DATE", ftDate},
           {"REF_NO", ftString, 10},
           {"NOTE", ftString, 50},
           {"AMOUNT1", ftCurrency},
           {"AMOUNT2", ftCurrency}},
          {{"byIndexing", "BANK_ID;FirstIndex;DateIndex"}}};
}

}  // namespace norvik
