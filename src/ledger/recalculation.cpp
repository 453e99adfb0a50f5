/*
 * Rebuilds stored balances and on-hand quantities from the rows they derive from. Both runs take
 * the company lock first, open their tables and write inside one transaction on the database of
 * one of those tables. The balance run passes through the same routine for customers and then
 * vendors, steered by a table of names; the on-hand run sums all movements in memory before it
 * touches a stock row. A row that already holds the right values is not written, so the write hook
 * does not fire for it.
 */
#include "ledger/recalculation.h"

#include <map>
#include <utility>
#include <vector>

#include "common/company_lock.h"
#include "common/program_settings.h"
#include "common/table_utils.h"
#include "engine/query/dataset/database.h"
#include "engine/query/dataset/program_table.h"
#include "inventory/inventory_store.h"
#include "ledger/ledger_tables.h"
#include "platform/core/currency.h"
#include "platform/core/variant.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

// One side of the books: the parties, their documents with lines, and their
// receipts or payments with the applications to the documents.
struct TBalanceSide {
  const char* Master;
  const char* IdField;
  const char* NameField;
  const char* Documents;
  // Joins a document to its lines and its applications, so the field of this name must exist in
  // all three tables. DocNo only feeds the progress text.
  const char* DocKey;
  const char* DocNo;
  const char* Lines;
  const char* Payments;
  const char* Applications;
};

constexpr TBalanceSide kRecalcCustomers{"CUSTOMER.DB", "CUST_ID",   "CUST_NAME", "INVOHD.DB", "INVOHD_ID",
                                        "INVO_NO",     "INVODT.DB", "ARPHD.DB",  "ARPDT.DB"};
constexpr TBalanceSide kRecalcVendors{"VENDOR.DB", "VEND_ID",   "VEND_NAME", "RECEHD.DB", "RECEHD_ID",
                                      "RECE_NO",   "RECEDT.DB", "APPHD.DB",  "APPDT.DB"};


// What a run reports and calls before each write.
class TRecalcRun {
 public:
  explicit TRecalcRun(const TRecalcHooks& Hooks) : hooks_(Hooks) {}
  void Step(const std::string& Text) {
    ++position_;
    if (hooks_.Progress) hooks_.Progress(T(kRecalcUpdating) + ": " + Text, position_, max_);
  }
  void SetMax(int Max) { max_ = Max; }
  // Called between Edit and Post: an exception from the hook leaves the row unposted and passes
  // out through the transaction.
  void BeforeWrite(const char* TableName) const {
    if (hooks_.BeforeWrite) hooks_.BeforeWrite(TableName);
  }
  std::string T(const std::string& English) const { return hooks_.Translate ? hooks_.Translate(English) : English; }

 private:
  // Held by reference, so the hooks must outlive the run. A defaulted Hooks argument does: the
  // temporary lasts until the call that received it has ended.
  const TRecalcHooks& hooks_;
  int position_ = 0;
  int max_ = 0;
};

// Counts by walking the table, which leaves the cursor at the end; a caller that goes on to read
// rows must call First again.
int RecalcRowCount(TCTable& T) {
  int n = 0;
  for (T.First(); !T.Eof(); T.Next()) ++n;
  return n;
}

// The fields a document's lines share with its header.
std::vector<std::string> RecalcSharedFields(TCTable& Header, TCTable& Lines) {
  std::vector<std::string> shared;
  for (int i = 0; i < Header.FieldCount(); ++i) {
    const std::string& name = Header.Fields()[i]->FieldName();
    if (Lines.FindField(name) != nullptr) shared.push_back(name);
  }
  return shared;
}

// Null equals only null, so a null against an empty string counts as a difference. Other values
// are compared by their text.
bool RecalcSameValue(TField& A, TField& B) {
  if (A.IsNull() || B.IsNull()) return A.IsNull() == B.IsNull();
  return A.AsString() == B.AsString();
}

// The lines of the header the table stands on take its values of the fields
// they share; the number of lines changed.
int CopyHeaderIntoLines(TRecalcRun& Run, const TBalanceSide& Side, TCTable& Header, TCTable& Lines,
                        const std::vector<std::string>& Shared) {
  const Variant key(ufRowText(Header, Side.DocKey));
  int changed = 0;
  // The range applies to the current index of Lines, which therefore has to begin with the
  // document key.
  Lines.SetRange({key}, {key});
  for (Lines.First(); !Lines.Eof(); Lines.Next()) {
    bool differs = false;
    for (const std::string& name : Shared) {
      differs = differs || !RecalcSameValue(*Header.FieldByName(name), *Lines.FieldByName(name));
    }
    // Lines that already agree are skipped, which keeps them out of both the transaction's writes
    // and the returned count.
    if (!differs) continue;
    Lines.Edit();
    upCopyFieldValues(Header, Lines);
    Run.BeforeWrite(Side.Lines);
    Lines.Post();
    ++changed;
  }
  // Without this the table would stay limited to this document's lines.
  Lines.CancelRange();
  return changed;
}

struct TRecalcSideCounts {
  int Parties = 0, Documents = 0, Lines = 0;
};

// Works in three passes whose order matters: payments and applications are summed first, then each
// document gets its balance while its total is added to its party, and only then can the parties
// be settled from the finished sums.
TRecalcSideCounts RecalculateSide(TRecalcRun& Run, TLedgerTableSet& Set, const TBalanceSide& Side) {
  TCTable& masters = *Set.Add(Side.Master);
  TCTable& documents = *Set.Add(Side.Documents);
  TCTable& lines = *Set.Add(Side.Lines);
  TCTable& payments = *Set.Add(Side.Payments);
  TCTable& applications = *Set.Add(Side.Applications);
  for (TCTable* t : {&masters, &documents, &lines, &payments, &applications}) t->Open();

  // What the party is owed less what it paid: documents of every kind
  // (memos carry negative totals), payments not applied, and applications.
  std::map<std::string, Currency> documentTotals, credits, applied;
  // Only the unapplied part of a payment is taken here, because the applied part comes in through
  // the applications. Example: 100 paid with 80 applied gives 20; its application of 80 with an
  // adjustment of 5 gives 85, so the credits are 105. Against a single invoice of 85 the invoice
  // ends at 0 and the party at -20, the money still unapplied.
  for (payments.First(); !payments.Eof(); payments.Next()) {
    credits[ufRowText(payments, Side.IdField)] += ufRowMoney(payments, "PAID_AMT") - ufRowMoney(payments, "APPLIED");
  }
  for (applications.First(); !applications.Eof(); applications.Next()) {
    const Currency amount = ufRowMoney(applications, "APPL_AMT") + ufRowMoney(applications, "ADJ_AMT");
    credits[ufRowText(applications, Side.IdField)] += amount;
    // Several applications to one document add up under its key.
    applied[ufRowText(applications, Side.DocKey)] += amount;
  }

  TRecalcSideCounts counts;
  const std::vector<std::string> shared = RecalcSharedFields(documents, lines);
  for (documents.First(); !documents.Eof(); documents.Next()) {
    Run.Step(ufRowText(documents, Side.DocNo));
    const Currency total = ufRowMoney(documents, "TOTAL");
    documentTotals[ufRowText(documents, Side.IdField)] += total;
    const auto found = applied.find(ufRowText(documents, Side.DocKey));
    const Currency balance = total - (found == applied.end() ? Currency() : found->second);
    TField* balanceField = documents.FieldByName("BALANCE");
    TField* oldField = documents.FieldByName("OLD_BAL");
    // A null field is written even when the balance is zero, so both fields hold a value
    // afterwards.
    if (balanceField->IsNull() || oldField->IsNull() || balanceField->AsCurrency() != balance ||
        oldField->AsCurrency() != balance) {
      documents.Edit();
      balanceField->SetAsCurrency(balance);
      oldField->SetAsCurrency(balance);
      Run.BeforeWrite(Side.Documents);
      documents.Post();
    }
    ++counts.Documents;
    // Runs after the header is posted, so a line that shares BALANCE or OLD_BAL with it takes the
    // new figure, not the old one.
    counts.Lines += CopyHeaderIntoLines(Run, Side, documents, lines, shared);
  }

  for (masters.First(); !masters.Eof(); masters.Next()) {
    Run.Step(ufRowText(masters, Side.NameField));
    const std::string id = ufRowText(masters, Side.IdField);
    // Starts at zero, so a party without documents or payments is set to 0 rather than left as it
    // was. The sums are looked up by party id; a total whose id has no master row reaches no
    // balance.
    Currency balance;
    if (auto d = documentTotals.find(id); d != documentTotals.end()) balance += d->second;
    if (auto c = credits.find(id); c != credits.end()) balance -= c->second;
    TField* field = masters.FieldByName("CURR_BAL");
    if (field->IsNull() || field->AsCurrency() != balance) {
      masters.Edit();
      field->SetAsCurrency(balance);
      Run.BeforeWrite(Side.Master);
      masters.Post();
    }
    ++counts.Parties;
  }
  return counts;
}

using TRecalcStockKey = std::pair<std::string, std::string>;  // item, warehouse

}  // namespace

TBalanceRecalcResult ufRecalculateBalances(const TRecalcHooks& Hooks) {
  // Declared first and so destroyed last: the lock is held until the table sets below are gone.
  TCompanyRunLock lock(ProgramSettings().gCompanyDir, kRunRecalculateBalance);
  TRecalcRun run(Hooks);
  TBalanceRecalcResult result;
  TLedgerTableSet tables;
  {
    TLedgerTableSet counting;
    // One more than the rows to be stepped through. With 3 customers, 10 invoices, 2 vendors and 5
    // receivings the maximum is 21 and the last step reports 20.
    int max = 1;
    for (const TBalanceSide* side : {&kRecalcCustomers, &kRecalcVendors}) {
      for (const char* name : {side->Master, side->Documents}) {
        TCTable& t = *counting.Add(name);
        t.Open();
        max += RecalcRowCount(t);
      }
    }
    run.SetMax(max);
  }
  // Supplies the database on which the transaction for both sides runs.
  TCTable& anchor = *tables.Add("CUSTOMER.DB");
  anchor.Open();
  upRunInTransaction(*anchor.Database(), [&] {
    const TRecalcSideCounts customers = RecalculateSide(run, tables, kRecalcCustomers);
    const TRecalcSideCounts vendors = RecalculateSide(run, tables, kRecalcVendors);
    result.Customers = customers.Parties;
    result.Vendors = vendors.Parties;
    result.Documents = customers.Documents + vendors.Documents;
    result.Lines = customers.Lines + vendors.Lines;
  });
  return result;
}

TOnHandRecalcResult ufRecalculateOnHand(const TRecalcHooks& Hooks) {
  TCompanyRunLock lock(ProgramSettings().gCompanyDir, kRunRecalculateOnHand);
  TRecalcRun run(Hooks);
  TOnHandRecalcResult result;
  TLedgerTableSet tables;
  TCTable& stock = *tables.Add("WHDT.DB");
  TCTable& received = *tables.Add("RECEDT.DB");
  TCTable& sold = *tables.Add("INVODT.DB");
  TCTable& adjust = *tables.Add("ADJUST.DB");
  TCTable& builds = *tables.Add("BUILDHD.DB");
  TCTable& components = *tables.Add("BUILDDT.DB");
  for (TCTable* t : {&stock, &received, &sold, &adjust, &builds, &components}) t->Open();

  // Every movement on record, signed as it moves the warehouse's stock.
  std::map<TRecalcStockKey, double> moved;
  // Sums under item and warehouse together, so the same item in two warehouses keeps two separate
  // totals. A pair not seen before starts at 0.
  auto add = [&](TCTable& T, const char* Warehouse, double Qty) {
    moved[{ufRowText(T, "INVENT_ID"), ufRowText(T, Warehouse)}] += Qty;
  };
  for (received.First(); !received.Eof(); received.Next()) add(received, "WHHD_ID", ufRowNumber(received, "QTY"));
  for (sold.First(); !sold.Eof(); sold.Next()) add(sold, "WHHD_ID", -ufRowNumber(sold, "QTY"));
  // Adjustments count for assemblies too: a count of assembled stock is
  // recorded as an adjustment and must survive the recalculation.
  for (adjust.First(); !adjust.Eof(); adjust.Next()) {
    const double qty = ufRowNumber(adjust, "QTY_ADJ");
    // A transfer is one row that moves two warehouses: 5 units from A to B give A -5 and B +5.
    // Other types carry their own sign in QTY_ADJ and touch one warehouse.
    if (ufRowText(adjust, "TRAN_TYPE") == "TRANSFER") {
      add(adjust, "WHHD_ID", -qty);
      add(adjust, "TO_WHHD_ID", qty);
    } else {
      add(adjust, "WHHD_ID", qty);
    }
  }
  for (builds.First(); !builds.Eof(); builds.Next()) {
    const double qty = ufRowNumber(builds, "QTY_BUILD");
    // Anything other than exactly BUILD is taken as the reverse. A build of 2 assemblies with a
    // component line of 6 adds 2 here and takes 6 from the component below.
    add(builds, "WHHD_ID", ufRowText(builds, "TRAN_TYPE") == "BUILD" ? qty : -qty);
  }
  for (components.First(); !components.Eof(); components.Next()) {
    // QTY_REQ is used as the quantity of the whole build; it is not multiplied by QTY_BUILD.
    const double qty = ufRowNumber(components, "QTY_REQ");
    add(components, "WHHD_ID", ufRowText(components, "TRAN_TYPE") == "BUILD" ? -qty : qty);
  }

  run.SetMax(RecalcRowCount(stock) + 1);
  upRunInTransaction(*stock.Database(), [&] {
    for (stock.First(); !stock.Eof(); stock.Next()) {
      // Steps before the type test, because the maximum counts skipped rows too.
      run.Step(ufRowText(stock, "PART_NO") + " " + ufRowText(stock, "WH_NO"));
      // Other part types keep their stored quantity, even where movements were summed for them.
      if (ufRowText(stock, "PART_TYPE") != "I") continue;
      ++result.Rows;
      // A row without movements is not skipped: its quantity becomes 0.
      const auto found = moved.find({ufRowText(stock, "INVENT_ID"), ufRowText(stock, "WHHD_ID")});
      // The sum of many floating-point quantities is kept to the quantity decimals.
      const double qty = ufRoundQty(found == moved.end() ? 0.0 : found->second);
      TField* field = stock.FieldByName("QTY_ONHAND");
      // A null quantity is written even when the sum is 0.
      if (!field->IsNull() && field->AsFloat() == qty) continue;
      stock.Edit();
      field->SetAsFloat(qty);
      run.BeforeWrite("WHDT.DB");
      stock.Post();
      ++result.Changed;
    }
  });
  return result;
}

namespace {

// Begins with the line break, so the counts can be strung after the done text with no separator.
std::string Counted(const std::function<std::string(const std::string&)>& Translate, const char* English,
                    int Count) {
  return "\n" + (Translate ? Translate(English) : std::string(English)) + " " + std::to_string(Count);
}

std::string Said(const std::function<std::string(const std::string&)>& Translate, const char* English) {
  return Translate ? Translate(English) : std::string(English);
}

}  // namespace

// Result.Lines is not among the counts shown; a caller that wants it has to read it from the
// result.
std::string ufRecalcDoneText(const TBalanceRecalcResult& Result,
                             const std::function<std::string(const std::string&)>& Translate) {
  return Said(Translate, kRecalcBalanceDone) + Counted(Translate, "Customers:", Result.Customers) +
         Counted(Translate, "Vendors:", Result.Vendors) + Counted(Translate, "Documents:", Result.Documents);
}

std::string ufRecalcDoneText(const TOnHandRecalcResult& Result,
                             const std::function<std::string(const std::string&)>& Translate) {
  return Said(Translate, kRecalcOnHandDone) + Counted(Translate, "Warehouse rows:", Result.Rows) +
         Counted(Translate, "Changed:", Result.Changed);
}

}  // namespace norvik
