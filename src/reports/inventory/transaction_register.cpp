/*
 * Builds the inventory transaction register from source rows in memory. Rows whose type maps to a
 * listed kind, whose item is no assembly and whose entry date lies in the period become lines,
 * first collected per item. They are then laid out by item id, stably sorted by kind text and part
 * number, and cut into groups in one pass. Each line carries two amounts, the printed one and the
 * one that totals add, which can differ when several currencies are in use.
 */
#include "reports/inventory/transaction_register.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <unordered_map>

#include "reports/analysis/analysis_conversions.h"

namespace norvik {

namespace {

// The kind of a source row as listed; Listed false leaves the row out.
struct TRegisterKind {
  bool Listed = false;
  const char* Kind = "";
  const char* Label = "";
  double Sign = 1;
};

// A type not named here returns the default kind, whose Listed is false, and the row is dropped by
// the caller. The same holds for the two functions below.
TRegisterKind ufReceivingKind(const std::string& TranType) {
  if (TranType == "DEBITMEMO") return {true, "Inventory Return", "Debit Memo No.", 1};
  if (TranType == "RECEIVE") return {true, "Inventory Receipt", "Receiving No.", 1};
  return {};
}

// The -1 turns an invoiced quantity of 4 into -4, and the extended cost follows it.
TRegisterKind ufInvoiceKind(const std::string& TranType) {
  if (TranType == "CREDITMEMO") return {true, "Inventory Return", "Credit Memo No.", -1};
  if (TranType == "INVOICE") return {true, "Inventory Issue", "Invoice No.", -1};
  return {};
}

TRegisterKind ufAdjustmentKind(const std::string& TranType) {
  if (TranType == "ISSUE") return {true, "Inventory Issue", "Ref No.", 1};
  if (TranType == "RECEIPT") return {true, "Inventory Receipt ", "Ref No.", 1};
  if (TranType == "ADJUST") return {true, "Inventory Adjustment", "Ref No.", 1};
  return {};
}

// Both ends are inclusive and compared by whole day, so a time of day on the last date still falls
// inside.
bool ufInPeriod(TDateTime Date, const TRegisterOptions& Options) {
  const double day = std::floor(Date);
  return day >= std::floor(Options.FromDate) && day <= std::floor(Options.ToDate);
}

// Unit x Rate_Fr / Rate_To; a rate pair that cannot divide leaves the unit.
double ufConvertedUnit(double Unit, double RateFr, double RateTo) {
  // For example, a unit of 10 with rates 3 and 2 becomes 15. The finite check catches an overflow
  // that the zero test cannot.
  if (RateFr == 0 || RateTo == 0) return Unit;
  const double converted = Unit * RateFr / RateTo;
  return std::isfinite(converted) ? converted : Unit;
}

}  // namespace

TInventoryRegister ufInventoryTransactionRegister(const TStockSources& Sources, const TRegisterOptions& Options) {
  auto tr = [&](const char* English) { return Options.Translate ? Options.Translate(English) : std::string(English); };
  // Holds pointers into Sources.Items, which therefore must stay unchanged while the register is
  // built.
  std::unordered_map<std::string, const TStockItem*> items;
  for (const TStockItem& item : Sources.Items) {
    if (!item.Assembly) items.emplace(item.InventId, &item);
  }
  // The items are walked by id; each item's rows by source, in stored order.
  std::vector<const TStockItem*> order;
  for (const auto& [id, item] : items) order.push_back(item);
  // The hash map has no defined order; sorting by id makes the order of equal keys below
  // repeatable.
  std::sort(order.begin(), order.end(),
            [](const TStockItem* A, const TStockItem* B) { return A->InventId < B->InventId; });
  std::unordered_map<std::string, std::vector<TRegisterLine>> byItem;
  const bool convert = Options.Convert && Options.MultipleCurrency;

  auto newLine = [&](const TStockItem& Item, const TRegisterKind& Kind, const std::string& No) {
    TRegisterLine line;
    line.InventId = Item.InventId;
    line.PartNo = Item.PartNo;
    line.TranType = tr(Kind.Kind);
    line.RefNo = tr(Kind.Label) + ":  " + No;
    return line;
  };
  // The entry date decides whether the row is listed, but the header's date is the one shown.
  auto addDocLine = [&](const TStockDocLine& Row, const TRegisterKind& Kind, double Unit) {
    auto it = items.find(Row.InventId);
    if (it == items.end() || !Kind.Listed || !ufInPeriod(Row.TranDate, Options)) return;
    TRegisterLine line = newLine(*it->second, Kind, Row.DocNo);
    line.CurId = Row.CurId;
    line.RateFr = Row.RateFr;
    line.RateTo = Row.RateTo;
    line.Date = Row.HeaderDate;
    line.Qty = Kind.Sign * Row.Qty;
    line.UnitCost = Unit;
    // Only the extended cost uses the converted unit. An invoice line of 4 at 10 with rates 3 and
    // 2 shows a unit cost of 10 and an extended cost of -60.
    const double unit = convert ? ufConvertedUnit(Unit, Row.RateFr, Row.RateTo) : Unit;
    line.ExtendedCost = Currency::FromDouble(line.Qty * unit);
    line.Counted = line.ExtendedCost;
    // Runs only with conversion off, so the rate pair is never applied twice to one line.
    if (Options.MultipleCurrency && !Options.Convert && !Row.CurId.empty()) {
      line.Counted = ufHomeAmount(line.ExtendedCost, Row.RateFr, Row.RateTo);
    }
    byItem[Row.InventId].push_back(std::move(line));
  };
  for (const TStockDocLine& r : Sources.Receivings) addDocLine(r, ufReceivingKind(r.TranType), r.UnitPrice);
  for (const TStockDocLine& r : Sources.Invoices) addDocLine(r, ufInvoiceKind(r.TranType), r.UnitCost);
  for (const TStockAdjustment& a : Sources.Adjustments) {
    auto it = items.find(a.InventId);
    const TRegisterKind kind = ufAdjustmentKind(a.TranType);
    if (it == items.end() || !kind.Listed || !ufInPeriod(a.TranDate, Options)) continue;
    TRegisterLine line = newLine(*it->second, kind, a.AdjId);
    // Adjustments are taken as home currency amounts: no rate is applied, and the printed and
    // counted amounts are equal.
    line.CurId = Options.HomeCurId;
    line.Date = a.AdjDate;
    line.Qty = a.Qty;
    // Receipts are valued at the row's unit price, issues and adjustments at its part cost.
    line.UnitCost = a.TranType == "RECEIPT" ? a.UnitPrice : a.PartCost;
    line.ExtendedCost = Currency::FromDouble(a.Qty * line.UnitCost);
    line.Counted = line.ExtendedCost;
    byItem[a.InventId].push_back(std::move(line));
  }

  std::vector<TRegisterLine> lines;
  for (const TStockItem* item : order) {
    auto it = byItem.find(item->InventId);
    if (it == byItem.end()) continue;
    for (TRegisterLine& line : it->second) lines.push_back(std::move(line));
  }
  // Must stay stable: lines with equal kind and part number keep item id order, then receivings,
  // invoices and adjustments. The kind compared is the translated text, so the group order depends
  // on the translator.
  std::stable_sort(lines.begin(), lines.end(), [](const TRegisterLine& A, const TRegisterLine& B) {
    return std::tie(A.TranType, A.PartNo) < std::tie(B.TranType, B.PartNo);
  });
  TInventoryRegister result;
  for (TRegisterLine& line : lines) {
    // Works because the sort made equal kinds adjacent. Kinds are told apart by text alone, so
    // invoices and ISSUE adjustments share the "Inventory Issue" group.
    if (result.Groups.empty() || result.Groups.back().TranType != line.TranType) {
      result.Groups.push_back({line.TranType, {}, Currency()});
    }
    TRegisterGroup& group = result.Groups.back();
    // Totals add Counted, so they can differ from the sum of the printed extended costs. It is
    // read before the line is moved away.
    group.Total += line.Counted;
    result.GrandTotal += line.Counted;
    group.Lines.push_back(std::move(line));
  }
  return result;
}

}  // namespace norvik
