/*
 * Turns invoice and expense lines into the rows of a profit-and-loss work table and the column
 * totals behind them. ParseItemTypeTable runs one fill object through sales, expenses, percents
 * with gross profit, and the write. Rows stay in memory until then, because a percent needs the
 * complete sales of its column. The window test decides which column a line counts in and the
 * column list decides which fields that column is stored in, so both must give a column number the
 * same meaning.
 */
#include "reports/ledger/item_type_profit.h"

#include <array>
#include <cmath>

#include "common/date_text.h"
#include "common/table_utils.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "reports/common/report_formats.h"

namespace norvik {

namespace {

// Index 0 is January, so the month number is lowered by one before the lookup.
constexpr std::array<const char*, 12> kMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                                                     "July",    "August",   "September", "October", "November", "December"};

// A null amount counts as zero and leaves the sums unchanged.
Currency ItemMoney(const TField* Field) { return Field->IsNull() ? Currency() : Field->AsCurrency(); }
double ItemFloat(const TField* Field) { return Field->IsNull() ? 0 : Field->AsFloat(); }

// Must equal the length of the list from ufItemTypeColumns, because Write indexes that list up to
// this count.
int ColumnCount(TItemTypeMember Member) { return Member == TItemTypeMember::ProfitandLoss ? 1 : 2; }

// One row of the work table before it is written; an amount without a value
// (an expense line outside a window) stays empty.
struct TItemRow {
  std::string Type;
  std::string Group;
  int FirstIndex = 0;
  std::string Indexing;
  std::vector<Currency> Amounts;
  // Runs parallel to Amounts. False keeps the amount field unset in Write, which is different from
  // a written zero.
  std::vector<bool> HasAmount;
  std::vector<double> Percents;
};

// One object serves one fill: rows and totals are only added to, so reading the same lines twice
// would count them twice.
class TItemTypeFill {
 public:
  // Translate is kept by reference, so the function object must outlive the fill.
  TItemTypeFill(TItemTypeMember Member, TDateTime AsOf, const std::function<std::string(std::string_view)>& Translate)
      : member_(Member), asOf_(std::floor(AsOf)), columns_(ColumnCount(Member)), translate_(Translate) {
    // The totals get their size here, so every column reads as zero even when no line arrives.
    figures_.Sales.assign(columns_, Currency());
    figures_.Cost.assign(columns_, Currency());
    figures_.Expense.assign(columns_, Currency());
  }

  // Step 1: a sales row per item type and the cost-of-goods row.
  void SalesRows(TDataSet& Lines) {
    const TField* type = Lines.FieldByName("Part_Type");
    const TField* price = Lines.FieldByName("Ext_Price");
    const TField* unitCost = Lines.FieldByName("Unit_Cost");
    const TField* qty = Lines.FieldByName("Qty");
    const TField* date = Lines.FieldByName("Invo_Date");
    Lines.First();
    while (!Lines.Eof()) {
      // A copy is needed because the field follows the cursor. Only neighbouring lines are
      // grouped, so the input must be sorted by Part_Type; otherwise one type would get several
      // rows.
      const std::string partType = type->AsString();
      std::vector<Currency> sums(columns_);
      // This loop does the advancing for both loops; the outer one resumes on the first line of
      // the next type.
      for (; !Lines.Eof() && type->AsString() == partType; Lines.Next()) {
        const Currency sales = ItemMoney(price);
        // Each line's cost becomes Currency before it is added: quantity 3 at unit cost 2.50 adds
        // 7.50.
        const Currency cost = ufSumToCurrency(ItemFloat(qty) * ItemFloat(unitCost));
        const double day = date->IsNull() ? 0 : std::floor(date->AsDateTime());
        for (int c = 0; c < columns_; ++c) {
          // One line can count in both columns: under ProfitLossYTD, a line of the as-of month up
          // to the as-of day belongs to the month and to the year.
          if (!ufInItemTypeWindow(member_, c, day, asOf_)) continue;
          figures_.Sales[c] += sales;
          figures_.Cost[c] += cost;
          sums[c] += sales;
        }
      }
      const TItemTypeRowKey key = ufItemTypeRowKey(partType);
      // The row is added even when none of its lines fell into a window, with zero amounts. Each
      // type other than I, N and S gets its own row, captioned Others with key 0003.
      rows_.push_back(Row(translate_(key.Caption), "Income", 1, key.Indexing, sums));
      figures_.SalesRows = true;
    }
    // The cost row sums over all item types, so it has to wait for the end of the loop.
    if (figures_.SalesRows) rows_.push_back(Row(translate_("Cost of Goods Sold"), "Cost", 2, "0004", figures_.Cost));
  }

  // Step 2: the expense lines, one row each.
  void ExpenseRows(TDataSet& Lines) {
    const TField* amount = Lines.FieldByName("Amount");
    const TField* desc = Lines.FieldByName("Acct_Desc");
    const TField* acctNo = Lines.FieldByName("Acct_No");
    const TField* date = Lines.FieldByName("Rece_Date");
    for (Lines.First(); !Lines.Eof(); Lines.Next()) {
      const Currency value = ItemMoney(amount);
      const double day = date->IsNull() ? 0 : std::floor(date->AsDateTime());
      TItemRow row = Row(desc->AsString(), "Expenses", 4, acctNo->AsString(), std::vector<Currency>(columns_));
      // A window that does not hold the line leaves its amount empty.
      row.HasAmount.assign(columns_, false);
      bool inAny = false;
      for (int c = 0; c < columns_; ++c) {
        if (!ufInItemTypeWindow(member_, c, day, asOf_)) continue;
        // The total takes the line whatever its sign, before the listing test: in the two-column
        // members a line of -50 lowers the total by 50 and gets no row.
        figures_.Expense[c] += value;
        row.Amounts[c] = value;
        row.HasAmount[c] = true;
        inAny = true;
      }
      // The month-to-date member lists every line of its window; the others
      // only the positive ones.
      const bool listed = member_ == TItemTypeMember::ProfitandLoss ? inAny : inAny && value > Currency();
      if (listed) rows_.push_back(std::move(row));
    }
  }

  // Step 3, the percents of sales, and step 4, the gross-profit row.
  void Finish() {
    // Runs after both reading steps, when the sales are final. An empty expense amount is held as
    // zero here, so its percent is 0.
    for (TItemRow& row : rows_) {
      for (int c = 0; c < columns_; ++c) row.Percents[c] = figures_.Percent(row.Amounts[c], c);
    }
    if (!figures_.SalesRows) return;
    std::vector<Currency> gross(columns_);
    for (int c = 0; c < columns_; ++c) gross[c] = figures_.GrossProfit(c);
    // Added after the percent pass, so its own percents keep their initial 0. The empty type and
    // key are left unset by Write.
    rows_.push_back(Row("", "Gross Profit", 3, "", gross));
  }

  void Write(TTesselTable& Work) const {
    const std::vector<TItemTypeColumn> columns = ufItemTypeColumns(member_);
    const std::string groupField = ufItemTypeGroupField(member_);
    Work.SetFiltered(false);
    upRunInTransaction(*Work.Database(), [&] {
      for (const TItemRow& row : rows_) {
        Work.Append();
        if (!row.Type.empty()) Work.FieldByName("Type")->SetAsString(row.Type);
        Work.FieldByName(groupField)->SetAsString(row.Group);
        Work.FieldByName("FirstIndex")->SetAsInteger(row.FirstIndex);
        if (!row.Indexing.empty()) Work.FieldByName("Indexing")->SetAsString(row.Indexing);
        for (int c = 0; c < columns_; ++c) {
          if (row.HasAmount[c]) Work.FieldByName(columns[c].Amount)->SetAsCurrency(row.Amounts[c]);
          // Written even where the amount stays unset.
          Work.FieldByName(columns[c].Percent)->SetAsFloat(row.Percents[c]);
        }
        Work.Post();
      }
    });
  }

  const TItemTypeFigures& Figures() const { return figures_; }

 private:
  TItemRow Row(std::string Type, const char* Group, int FirstIndex, std::string Indexing,
               const std::vector<Currency>& Amounts) const {
    TItemRow row;
    row.Type = std::move(Type);
    row.Group = translate_(Group);
    row.FirstIndex = FirstIndex;
    row.Indexing = std::move(Indexing);
    row.Amounts = Amounts;
    row.HasAmount.assign(columns_, true);
    row.Percents.assign(columns_, 0);
    return row;
  }

  TItemTypeMember member_;
  // Whole day; the constructor cuts off the time.
  double asOf_;
  int columns_;
  const std::function<std::string(std::string_view)>& translate_;
  TItemTypeFigures figures_;
  std::vector<TItemRow> rows_;
};

}  // namespace

const char* ufItemTypeKey(TItemTypeMember Member) {
  switch (Member) {
    case TItemTypeMember::ProfitandLoss: return kProfitandLossKey;
    case TItemTypeMember::ProfitLossYTD: return kProfitLossYTDKey;
    case TItemTypeMember::YearlyProfitLoss: return kYearlyProfitLossKey;
  }
  return "";
}

std::vector<std::string> ufItemTypeInvoiceSQL(TItemTypeMember Member) {
  // There is no date condition, because the fill applies the windows itself. The sort serves the
  // grouping in SalesRows; the order of the work table comes from its index.
  return {"Select invodt.Part_Type, invodt.Ext_Price, invodt.Unit_Cost, invodt.Qty, invohd.Invo_Date",
          Member == TItemTypeMember::YearlyProfitLoss ? "From Invodt, Invohd " : "From Invodt , Invohd ",
          "Where ( invodt.Invohd_Id =  invohd.Invohd_Id ) and ( invodt.Part_Type <> 'B' )",
          "Order By invodt.Part_Type desc"};
}

std::vector<std::string> ufItemTypeExpenseSQL(TItemTypeMember Member) {
  return {"Select Expedt.Amount,  Expedt.Acct_Desc, Expedt.Acct_No, Recehd.Rece_Date", "From Expedt , Recehd",
          "Where ( Recehd.Recehd_ID = Expedt.Recehd_ID) ",
          Member == TItemTypeMember::ProfitandLoss ? "Order By  Expedt.Acct_Desc, Recehd.Rece_Date"
                                                   : "Order By  Expedt.Acct_Desc"};
}

std::vector<TItemTypeColumn> ufItemTypeColumns(TItemTypeMember Member) {
  switch (Member) {
    case TItemTypeMember::ProfitandLoss: return {{"Amount", "Percent"}};
    case TItemTypeMember::ProfitLossYTD: return {{"MTDAmt", "MTDPct"}, {"YTDAmt", "YTDPct"}};
    // This member keeps the previous year in the MTD fields, so MTDAmt is not a month amount here.
    case TItemTypeMember::YearlyProfitLoss: return {{"YTDAmt", "YTDPct"}, {"MTDAmt", "MTDPct"}};
  }
  return {};
}

std::string ufItemTypeGroupField(TItemTypeMember Member) {
  return Member == TItemTypeMember::ProfitandLoss ? "IncomeExpense" : "In-Cost-Ex";
}

TWorkTableDef ufItemTypeTableDef(TItemTypeMember Member) {
  // The amount, percent and group names must match ufItemTypeColumns and ufItemTypeGroupField,
  // since Write finds the fields by name.
  TWorkTableDef def;
  if (Member == TItemTypeMember::ProfitandLoss) {
    def.Fields = {{"Type", ftString, 40},    {"IncomeExpense", ftString, 20}, {"FirstIndex", ftInteger},
                  {"Indexing", ftString, 16}, {"Amount", ftCurrency},          {"Percent", ftFloat}};
    def.Indexes.push_back({"byInCostEx", "FirstIndex;Indexing", false});
  } else {
    def.Fields = {{"Type", ftString, 40}, {"FirstIndex", ftInteger}, {"Indexing", ftString, 16},
                  {"In-Cost-Ex", ftString, 20}, {"MTDAmt", ftCurrency}, {"MTDPct", ftFloat},
                  {"YTDPct", ftFloat}, {"YTDAmt", ftCurrency}};
    def.Indexes.push_back({"byInCostEx", "FirstIndex;Indexing", true});
  }
  return def;
}

bool ufInItemTypeWindow(TItemTypeMember Member, int Column, TDateTime Day, TDateTime AsOf) {
  int y = 0, m = 0, d = 0, year = 0, month = 0, day = 0;
  DecodeDate(AsOf, y, m, d);
  DecodeDate(Day, year, month, day);
  // For an as-of date of 15 March 2024 the month window is 1 to 15 March 2024, the year window 1
  // January to 15 March 2024, and the previous year all of 2023.
  const bool monthToDate = year == y && month == m && day <= d;
  const bool yearToDate = year == y && std::floor(Day) <= std::floor(AsOf);
  switch (Member) {
    case TItemTypeMember::ProfitandLoss: return Column == 0 && monthToDate;
    case TItemTypeMember::ProfitLossYTD: return Column == 0 ? monthToDate : yearToDate;
    case TItemTypeMember::YearlyProfitLoss: return Column == 0 ? yearToDate : year == y - 1;
  }
  return false;
}

TItemTypeRowKey ufItemTypeRowKey(std::string_view PartType) {
  // The match is exact and case-sensitive, so a lower-case "i" falls through to Others.
  if (PartType == "I") return {"Inventory", "0000"};
  if (PartType == "N") return {"Non-inventory", "0001"};
  if (PartType == "S") return {"Service", "0002"};
  return {"Others", "0003"};
}

Currency TItemTypeFigures::GrossProfit(int Column) const {
  return SalesRows ? Sales.at(Column) - Cost.at(Column) : Currency();
}

double TItemTypeFigures::Percent(Currency Amount, int Column) const {
  const Currency sales = Sales.at(Column);
  // Guards the division. Negative sales pass and turn the sign: 50 against sales of -200 gives
  // -25, against 200 it gives 25.
  if (sales == Currency()) return 0;
  return Amount.ToDouble() / sales.ToDouble() * 100;
}

TItemTypeFigures ParseItemTypeTable(const TItemTypeSources& Sources, TItemTypeMember Member, TDateTime AsOf,
                                    const std::function<std::string(std::string_view)>& Translate) {
  TItemTypeFill fill(Member, AsOf, Translate);
  // Sales and expenses must both be read before Finish, and Finish must run before Write, or
  // percents and the gross-profit row would be missing.
  fill.SalesRows(Sources.Invodt);
  fill.ExpenseRows(Sources.Expedt);
  fill.Finish();
  fill.Write(Sources.Work);
  return fill.Figures();
}

std::string ufMonthName(TDateTime Date) {
  int y = 0, m = 0, d = 0;
  DecodeDate(Date, y, m, d);
  return m >= 1 && m <= 12 ? kMonthNames[m - 1] : "";
}

std::string ufItemTypeDateText(TItemTypeMember Member, TDateTime AsOf, TDateFormat Format,
                               const std::function<std::string(std::string_view)>& Translate) {
  int y = 0, m = 0, d = 0;
  DecodeDate(AsOf, y, m, d);
  const std::string year = std::to_string(y), month = std::to_string(m), day = std::to_string(d);
  const bool monthToDate = Member == TItemTypeMember::ProfitandLoss;
  const std::string monthName = Translate(ufMonthName(AsOf));
  if (Format == dfTaiwan) {
    // 2024 becomes 113, so 15 March 2024 gives "113/3/1 - 113/3/15" for the month and "113/1/1 -
    // 113/3/15" otherwise.
    const std::string era = std::to_string(y - 1911);
    return monthToDate ? era + "/" + month + "/1 - " + era + "/" + month + "/" + day
                       : era + "/1/1 - " + era + "/" + month + "/" + day;
  }
  if (Format == dfBritish) {
    return monthToDate ? Translate("As of") + " " + ufEncodeDateText(y, m, d, Format)
                       : Translate("1/1/") + year + " - " + day + "/" + month + "/" + year;
  }
  // Before translation, 15 March 2024 gives "March 1 - 15, 2024" or "January 1 through March 15,
  // 2024". YearlyProfitLoss shares the second form, which names the current-year window only.
  return monthToDate ? monthName + " 1 - " + day + ", " + year
                     : Translate("January 1 through ") + monthName + " " + day + ", " + year;
}

}  // namespace norvik
