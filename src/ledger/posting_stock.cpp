// The posting of stock movements that are not documents: the adjustments,
// receipts and issues of ADJUST.DB and the builds and unbuilds of
// BUILDHD.DB. Their journals carry no currency and no job.

#include <map>

#include "common/money.h"
#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "ledger/posting_run.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"

namespace norvik {
namespace posting {

// One variant of the stock movements: the rows of a transaction type, the
// posting code, the price a row is valued at and the account it is booked
// against.
struct TAdjustKind {
  const char* TranType;
  std::string_view PostCode;
  bool AtUnitPrice;  // receipts: UNIT_PRICE, else PART_COST
  bool Issue;
  std::string TProgramSettings::*CounterAccount;
};

namespace {

const TAdjustKind kStockAdjustments{"ADJUST", kPostCodeInventoryAdjust, false, false,
                                    &TProgramSettings::gAcctInventoryAdjust};
const TAdjustKind kStockReceipts{"RECEIPT", kPostCodeInventoryReceipt, true, false,
                                 &TProgramSettings::gAcctInventoryReceipt};
const TAdjustKind kStockIssues{"ISSUE", kPostCodeInventoryIssue, false, true, &TProgramSettings::gAcctInventoryIssue};

// Where the error rows of a movement point: it has no form of its own.
constexpr const char* kMovementModule = "Adjustment";
constexpr const char* kBuildModule = "BUILD";
constexpr const char* kBuildField = "Assembly Ref. No.";

struct TMovement : TPostingRow {
  std::string InventId, PartNo;
  TDateTime Date = 0;
  double PartCost = 0, UnitPrice = 0, Qty = 0;
};

struct TBuild : TPostingRow {
  std::string InventId, PartNo, TranType;
  TDateTime Date = 0;
  double QtyBuild = 0, PartCost = 0;
};

}  // namespace

void TPostingRun::PostInventoryAdjustments() {
  for (const TAdjustKind* kind : {&kStockAdjustments, &kStockReceipts, &kStockIssues}) PostStockMovements(*kind);
  Table("ADJUST.DB").Close();
}

void TPostingRun::PostStockMovements(const TAdjustKind& Kind) {
  TCTable& table = Table("ADJUST.DB");
  std::vector<TMovement> rows;
  ForEachRowToPost(table, "byPart_no", [&](TCTable& t) {
    if (!SameText(Text(t, "TRAN_TYPE"), Kind.TranType)) return;
    TMovement m;
    static_cast<TPostingRow&>(m) = ReadPostingRow(t, "ADJ_ID", Text(t, "ADJ_ID"));
    m.InventId = Text(t, "INVENT_ID");
    m.PartNo = Text(t, "PART_NO");
    m.Date = t.FieldByName("ADJ_DATE")->AsDateTime();
    m.PartCost = Number(t, "PART_COST");
    m.UnitPrice = Number(t, "UNIT_PRICE");
    m.Qty = Number(t, "QTY_ADJ");
    rows.push_back(std::move(m));
  });
  const TProgramSettings& s = ProgramSettings();
  // The periodic costing methods store no cost with an issue: it is valued
  // at the item's cost of the current period.
  const bool periodCost = Kind.Issue && (s.gCostingMethod == 2 || s.gCostingMethod == 3);
  int position = 0;
  for (const TMovement& m : rows) {
    Progress("Posting Part No.: " + m.PartNo, ++position, static_cast<int>(rows.size()));
    // A row whose item or category is missing stays unposted with an error row.
    TCTable* item = nullptr;
    if (!m.InventId.empty() && items_->FindKey({Variant(m.InventId)})) {
      item = items_;
    } else if (!m.PartNo.empty() && itemsByNo_->FindKey({Variant(m.PartNo)})) {
      item = itemsByNo_;
    }
    if (item == nullptr) {
      log_.Write({kMovementModule, "Item No.", m.PartNo, kMsgItemMissing, m.Key});
      continue;
    }
    const std::string glcat = Text(*item, "GLCAT");
    if (!categories_->FindKey({Variant(glcat)})) {
      log_.Write({"Inventory", "Category", glcat, kMsgCategoryMissing, m.PartNo});
      continue;
    }
    std::string inventory = Trim(Text(*categories_, "AcctInventory"));
    if (inventory.empty()) inventory = s.gAcctInventory;
    double unit = Kind.AtUnitPrice ? m.UnitPrice : m.PartCost;
    if (periodCost) {
      const double endQty = Number(*item, "END_QTY");
      if (endQty == 0) {
        log_.Write({kMovementModule, "Part Cost", m.PartNo, kMsgNoPeriodCost, m.Key});
        continue;
      }
      unit = Number(*item, "END_COST") / endQty;
    }
    const Currency amount = Times(unit, m.Qty);
    TJournal j = NewJournal(m, kJourTypeGeneral, Kind.PostCode, "Inventory Adjustment: " + Trim(m.PartNo), m.Date);
    // Stock that comes in is debited to inventory; stock that goes out is credited.
    const TJournalSide side = amount > Currency(0) ? TJournalSide::Debit : TJournalSide::Credit;
    AddJournalLine(j, inventory, side, Abs(amount));
    AddJournalLine(j, s.*(Kind.CounterAccount), Opposite(side), Abs(amount));
    PostRow(table, m, j, {kMovementModule, "Item No.", m.PartNo, "", m.Key});
  }
}

void TPostingRun::PostBuilds() {
  TCTable& table = Table("BUILDHD.DB");
  std::vector<TBuild> builds;
  ForEachRowToPost(table, "", [&](TCTable& t) {
    TBuild b;
    static_cast<TPostingRow&>(b) = ReadPostingRow(t, "BUILDHD_ID", Text(t, "REF_NO"));
    b.InventId = Text(t, "INVENT_ID");
    b.PartNo = Text(t, "PART_NO");
    b.TranType = Text(t, "TRAN_TYPE");
    b.Date = t.FieldByName("DATE")->AsDateTime();
    b.QtyBuild = Number(t, "QTY_BUILD");
    b.PartCost = Number(t, "PART_COST");
    builds.push_back(std::move(b));
  });
  const TProgramSettings& s = ProgramSettings();
  TCTable& components = Table("BUILDDT.DB");
  if (!components.Active()) {
    components.SetIndexName("BUILDHD_ID");
    components.Open();
  }
  int position = 0;
  for (const TBuild& b : builds) {
    Progress("Posting Assembly Ref. No.: " + b.No, ++position, static_cast<int>(builds.size()));
    // The components valued at their cost, by the inventory account of their
    // category. A component without item or category has no value here: the
    // components then fall short of the assembly and the build stays unposted.
    std::map<std::string, Currency> byAccount;
    Currency componentsValue;
    components.SetRange({Variant(b.Key)}, {Variant(b.Key)});
    for (components.First(); !components.Eof(); components.Next()) {
      const std::string partNo = Text(components, "PART_NO");
      if (partNo.empty() || !itemsByNo_->FindKey({Variant(partNo)})) continue;
      if (!categories_->FindKey({Variant(Text(*itemsByNo_, "GLCAT"))})) continue;
      std::string acct = Trim(Text(*categories_, "AcctInventory"));
      if (acct.empty()) acct = s.gAcctInventory;
      const Currency value = Times(Number(components, "PART_COST"), Number(components, "QTY_REQ"));
      byAccount[acct] += value;
      componentsValue += value;
    }
    components.CancelRange();
    // Both values are kept to four decimals, so equal costs compare equal.
    const Currency assemblyValue = Times(b.QtyBuild, b.PartCost);
    if (componentsValue != assemblyValue) {
      log_.Write({kBuildModule, kBuildField, b.No, kMsgNotBalanced, b.No});
      continue;
    }
    std::string assemblyAcct;
    if (!b.InventId.empty() && items_->FindKey({Variant(b.InventId)}) &&
        categories_->FindKey({Variant(Text(*items_, "GLCAT"))})) {
      assemblyAcct = Trim(Text(*categories_, "AcctInventory"));
    }
    if (assemblyAcct.empty()) assemblyAcct = s.gAcctInventory;
    const bool build = SameText(Trim(b.TranType), "BUILD");
    TJournal j = NewJournal(b, kJourTypeGeneral, kPostCodeBuild,
                            std::string(build ? "Build" : "Unbuild") + ": " + Trim(b.PartNo) + " ( " + Trim(b.No) +
                                " ) ",
                            b.Date);
    // A build takes the components out of stock and puts the assembly in; an
    // unbuild does the reverse.
    const TJournalSide componentSide = build ? TJournalSide::Credit : TJournalSide::Debit;
    for (const auto& [acct, value] : byAccount) AddJournalLine(j, acct, componentSide, value);
    AddJournalLine(j, assemblyAcct, Opposite(componentSide), assemblyValue);
    PostRow(table, b, j, {kBuildModule, kBuildField, b.No, "", b.No});
  }
  components.Close();
  table.Close();
}

}  // namespace posting
}  // namespace norvik
