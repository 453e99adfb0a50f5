#include "ledger/cost_run.h"

#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "common/company_lock.h"
#include "common/fiscal_year.h"
#include "common/money.h"
#include "common/program_settings.h"
#include "common/table_utils.h"
#include "common/text_helpers.h"
#include "engine/query/dataset/database.h"
#include "engine/query/dataset/program_table.h"
#include "ledger/ledger_tables.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"

namespace norvik {

TCostPeriod ufCostPeriod(int P, TDateTime CutOff) {
  if (P < 1 || P > 12) throw ECostRunRefused(kMsgWrongPeriod);
  int y = 0, m = 0, d = 0;
  DecodeDate(CutOff, y, m, d);
  // The period's month counts from the fiscal year's first month, so its year
  // is the fiscal year's and not today's.
  const TDateTime first = IncMonth(EncodeDate(y, m, 1), P - 1);
  return {first, IncMonth(first, 1) - 1};
}

TCostResult ufPeriodCost(int Method, const TCostFigures& F, int Decimals) {
  if (Method != 2 && Method != 3) throw ECostRunRefused(kMsgWrongCostingMethod);
  auto r = [Decimals](double X) { return ufRoundTo(Decimals, X); };
  const double bc = F.BeginCost;
  const double bv = r(F.BeginQty * bc);
  const double inflowQty = F.In + F.Adj;
  const double inflowAmt = F.InAmt + F.AdjAmt;
  TCostResult out;
  out.EndQty = F.BeginQty + inflowQty - F.Out;
  const double eq = out.EndQty;
  if (F.Out == 0) {
    out.AvgCost = bc;
    out.EndCost = eq != 0 ? r((bv + inflowAmt) / eq) : bc;
  } else if (F.Out > 0) {
    const double u = inflowQty != 0 ? r(inflowAmt / inflowQty) : bc;
    const double mixed = eq != 0 ? r((inflowAmt + (eq - inflowQty) * bc) / eq) : 0;
    if (Method == 3) {
      out.EndCost = inflowQty >= eq ? u : mixed;
    } else {
      out.EndCost = eq <= F.BeginQty ? bc : mixed;
    }
    out.AvgCost = r((bv + inflowAmt - out.EndCost * eq) / F.Out);
  } else {
    // Returns exceed sales: the units sold keep the beginning cost and the
    // ending stock is valued at the beginning value plus inflows.
    out.AvgCost = bc;
    out.EndCost = eq != 0 ? r((bv + inflowAmt - F.Out * bc) / eq) : bc;
  }
  return out;
}

void (*gCostRunAfterUpdateHook)() = nullptr;

TDateTime ufOpenFiscalYearStart(TDateTime Today) {
  const TProgramSettings& s = ProgramSettings();
  // The cut-off lies after today while the books are not set up yet.
  if (s.gGLCutOffDate > 0 && std::floor(s.gGLCutOffDate) <= std::floor(Today)) return std::floor(s.gGLCutOffDate);
  return ufFiscalYearStart(Today, s.gFiscalYearStartingMonth);
}

TCostRunCounter ufCostRunCounter() {
  int period = 0;
  if (TryStrToInt(Trim(ufCompanySetting(kCostRunPeriodRow, "RscData")), period) && period >= 1 && period <= 12) {
    return {period, true};
  }
  return {};
}

namespace {

// A rate of a line; an empty one counts 1.
double CostRate(TCTable& T, std::string_view Field) {
  TField* f = T.FieldByName(Field);
  return f->IsNull() ? 1.0 : f->AsFloat();
}
TDateTime CostDay(TCTable& T, std::string_view Field) {
  TField* f = T.FieldByName(Field);
  return f->IsNull() ? 0.0 : std::floor(f->AsDateTime());
}
// A unit amount times a quantity, kept to the four decimals of money.
Currency CostTimes(double Unit, double Qty) { return ufRoundTo(4, Currency::FromDouble(Unit * Qty)); }
// An amount of the current line's currency in home currency.
Currency CostToHome(TCTable& Line, Currency Amount) {
  return ufExchangeAmountBack(ufRowText(Line, "CUR_ID"), Amount, CostRate(Line, "RATE_FR"), CostRate(Line, "RATE_TO"));
}
// A unit cost of home currency in the current line's currency.
Currency CostToLine(TCTable& Line, double HomeCost) {
  return ufExchangeAmount(ufRowText(Line, "CUR_ID"), Currency::FromDouble(HomeCost), CostRate(Line, "RATE_FR"),
                          CostRate(Line, "RATE_TO"), TMoneyKind::UnitPrice);
}
bool InCostPeriod(TDateTime Day, const TCostPeriod& Days) { return Day >= Days.First && Day <= Days.Last; }

// Visits the rows of Table (open on its index "INVENT_ID") of one item.
void ForEachRowOfItem(TCTable& Table, const std::string& InventId, const std::function<void()>& Visit) {
  Table.SetRange({Variant(InventId)}, {Variant(InventId)});
  for (Table.First(); !Table.Eof(); Table.Next()) Visit();
  Table.CancelRange();
}

TCTable& OpenCostTable(TLedgerTableSet& Tables, std::string_view Name, std::string_view Index = "") {
  TCTable* t = Tables.Add(Name);
  if (!Index.empty()) t->SetIndexName(std::string(Index));
  t->Open();
  return *t;
}

// What the rows before the period leave of an item, in home currency.
struct TCostBefore {
  double Qty = 0;
  Currency Amount;
};

}  // namespace

std::vector<TCostRow> ufCalculateCost(int Method, const TCostPeriod& Days, int Decimals) {
  // A wrong method stops here, before anything is read or written.
  if (Method != 2 && Method != 3) throw ECostRunRefused(kMsgWrongCostingMethod);
  TLedgerTableSet tables;
  TCTable& items = OpenCostTable(tables, "INVENTOR.DB");
  TCTable& receiving = OpenCostTable(tables, "RECEDT.DB", "INVENT_ID");
  TCTable& invoice = OpenCostTable(tables, "INVODT.DB", "INVENT_ID");
  TCTable& movements = OpenCostTable(tables, "ADJUST.DB", "INVENT_ID");
  TCTable& bills = OpenCostTable(tables, "ASMDT.DB", "LINK_ID");
  auto r = [Decimals](double X) { return ufRoundTo(Decimals, X); };

  std::vector<TCostRow> rows;
  std::map<std::string, std::size_t> rowOf;
  // Services and the beginning-balance item hold no stock: they have no cost.
  std::set<std::string> unstocked;
  for (items.First(); !items.Eof(); items.Next()) {
    const std::string type = Trim(ufRowText(items, "PART_TYPE"));
    if (type == "S" || type == "B") {
      unstocked.insert(ufRowText(items, "INVENT_ID"));
      continue;
    }
    TCostRow row;
    row.InventId = ufRowText(items, "INVENT_ID");
    row.PartNo = ufRowText(items, "PART_NO");
    row.Assembly = ufRowText(items, "ASSEMBLY") == "Y";
    TCostFigures& f = row.Figures;
    Currency inAmt, adjAmt;
    TCostBefore before;
    ForEachRowOfItem(receiving, row.InventId, [&] {
      const TDateTime day = CostDay(receiving, "RECE_DATE");
      if (day > Days.Last) return;
      const double qty = ufRowNumber(receiving, "QTY");
      const Currency amount = CostToHome(receiving, ufRowMoney(receiving, "EXT_PRICE"));
      if (day < Days.First) {
        before.Qty += qty;
        before.Amount += amount;
      } else {
        f.In += qty;
        inAmt += amount;
      }
    });
    ForEachRowOfItem(invoice, row.InventId, [&] {
      const TDateTime day = CostDay(invoice, "INVO_DATE");
      const double qty = ufRowNumber(invoice, "QTY");
      if (day < Days.First) {
        // What was sold before leaves at its cost of sales, not at its price.
        before.Qty -= qty;
        before.Amount -= CostToHome(invoice, CostTimes(ufRowMoney(invoice, "UNIT_COST").ToDouble(), qty));
      } else if (day <= Days.Last) {
        f.Out += qty;
      }
    });
    ForEachRowOfItem(movements, row.InventId, [&] {
      const std::string kind = Trim(ufRowText(movements, "TRAN_TYPE"));
      // A transfer moves stock between warehouses: the item's totals stay.
      if (kind == "TRANSFER") return;
      const TDateTime day = CostDay(movements, "ADJ_DATE");
      if (day > Days.Last) return;
      const double qty = ufRowNumber(movements, "QTY_ADJ");
      // A receipt carries its cost in the unit price, other movements in the part cost.
      const double unit = ufRowNumber(movements, kind == "RECEIPT" ? "UNIT_PRICE" : "PART_COST");
      const Currency amount = CostTimes(unit, qty);
      if (day < Days.First) {
        before.Qty += qty;
        before.Amount += amount;
      } else {
        f.Adj += qty;
        adjAmt += amount;
      }
    });
    f.InAmt = inAmt.ToDouble();
    f.AdjAmt = adjAmt.ToDouble();
    row.Begin = before.Qty;
    const double endQty = ufRowNumber(items, "END_QTY");
    const double endCost = ufRowNumber(items, "END_COST");
    f.BeginQty = endQty != 0 ? endQty : row.Begin;
    if (endCost != 0) {
      f.BeginCost = endCost;
    } else if (f.BeginQty != 0) {
      f.BeginCost = r(before.Amount.ToDouble() / f.BeginQty);
    }
    rowOf[row.InventId] = rows.size();
    rows.push_back(std::move(row));
  }

  // The bill of material of an assembly: (component row, quantity per assembly).
  auto components = [&](const std::string& AssemblyId) {
    std::vector<std::pair<std::string, double>> found;
    ForEachRowOfItem(bills, AssemblyId, [&] {
      found.emplace_back(ufRowText(bills, "INVENT_ID"), ufRowNumber(bills, "QTY"));
    });
    return found;
  };
  // Assemblies sold are their components sold.
  const std::size_t itemRows = rows.size();
  for (std::size_t i = 0; i < itemRows; ++i) {
    if (!rows[i].Assembly) continue;
    const double sold = rows[i].Figures.Out;
    for (const auto& [componentId, qty] : components(rows[i].InventId)) {
      if (unstocked.contains(componentId)) continue;
      auto found = rowOf.find(componentId);
      if (found == rowOf.end()) {
        TCostRow extra;
        extra.InventId = componentId;
        found = rowOf.emplace(componentId, rows.size()).first;
        rows.push_back(std::move(extra));
      }
      rows[found->second].Figures.Out += qty * sold;
    }
  }
  for (TCostRow& row : rows) {
    if (!row.Assembly) row.Result = ufPeriodCost(Method, row.Figures, Decimals);
  }
  // An assembly costs what its components cost: its lines of the period
  // their cost of sales, its lines entered late their beginning cost.
  for (TCostRow& row : rows) {
    if (!row.Assembly) continue;
    double sales = 0, beginning = 0;
    for (const auto& [componentId, qty] : components(row.InventId)) {
      auto found = rowOf.find(componentId);
      if (found == rowOf.end()) continue;
      sales += rows[found->second].Result.AvgCost * qty;
      beginning += rows[found->second].Figures.BeginCost * qty;
    }
    row.Result.AvgCost = row.Result.EndCost = r(sales);
    row.Figures.BeginCost = r(beginning);
  }
  return rows;
}

TCostUpdateResult ufUpdateCost(const std::vector<TCostRow>& Rows, const TCostPeriod& Days, int P) {
  if (P < 1 || P > 12) throw ECostRunRefused(kMsgWrongPeriod);
  TCompanyRunLock lock(ProgramSettings().gCompanyDir, kRunCalculateCost);
  TCostUpdateResult result;
  TLedgerTableSet tables;
  TCTable& lines = OpenCostTable(tables, "INVODT.DB", "INVENT_ID");
  TCTable& documentLines = OpenCostTable(tables, "INVODT.DB");
  TCTable& headers = OpenCostTable(tables, "INVOHD.DB");
  TCTable& items = OpenCostTable(tables, "INVENTOR.DB");
  upRunInTransaction(*items.Database(), [&] {
    for (const TCostRow& row : Rows) {
      ForEachRowOfItem(lines, row.InventId, [&] {
        const TDateTime day = CostDay(lines, "INVO_DATE");
        double homeCost = 0;
        if (InCostPeriod(day, Days)) {
          homeCost = row.Result.AvgCost;
        } else if (day < Days.First && InCostPeriod(CostDay(lines, "TRAN_DATE"), Days)) {
          // Dated before the period but entered in it: sold from the beginning stock.
          homeCost = row.Figures.BeginCost;
        } else {
          return;
        }
        const Currency cost = CostToLine(lines, homeCost);
        if (!lines.FieldByName("UNIT_COST")->IsNull() && ufRowMoney(lines, "UNIT_COST") == cost) return;
        lines.Edit();
        lines.FieldByName("UNIT_COST")->SetAsCurrency(cost);
        lines.Post();
        ++result.LinesCosted;
        if (headers.FindKey({Variant(ufRowText(lines, "INVOHD_ID"))}) && ufRowText(headers, "POST_FLAG") == "1") {
          headers.Edit();
          headers.FieldByName("POST_FLAG")->SetAsString("2");
          headers.Post();
          ++result.Reposted;
        }
      });
    }
    for (headers.First(); !headers.Eof(); headers.Next()) {
      const std::string flag = ufRowText(headers, "POST_FLAG");
      if (flag != "0" && flag != "2") continue;
      const std::string key = ufRowText(headers, "INVOHD_ID");
      documentLines.SetRange({Variant(key)}, {Variant(key)});
      Currency total;
      bool any = false;
      for (documentLines.First(); !documentLines.Eof(); documentLines.Next()) {
        total += CostTimes(ufRowMoney(documentLines, "UNIT_COST").ToDouble(), ufRowNumber(documentLines, "QTY"));
        any = true;
      }
      documentLines.CancelRange();
      // A header without lines (a beginning balance) has no cost to total.
      if (!any) continue;
      total = ufRoundMoney(total);
      if (!headers.FieldByName("TOTAL_COST")->IsNull() && ufRowMoney(headers, "TOTAL_COST") == total) continue;
      headers.Edit();
      headers.FieldByName("TOTAL_COST")->SetAsCurrency(total);
      headers.Post();
      ++result.HeadersTotalled;
    }
    for (const TCostRow& row : Rows) {
      if (!items.FindKey({Variant(row.InventId)})) continue;
      items.Edit();
      items.FieldByName("END_COST")->SetAsFloat(row.Result.EndCost);
      items.FieldByName("END_QTY")->SetAsFloat(row.Result.EndQty);
      items.Post();
      ++result.ItemsUpdated;
    }
    // The counter moves with the figures it stands for.
    upSetCompanySetting(kCostRunPeriodRow, "RscData", std::to_string(P < 12 ? P + 1 : 1));
    if (gCostRunAfterUpdateHook) gCostRunAfterUpdateHook();
  });
  return result;
}

}  // namespace norvik
