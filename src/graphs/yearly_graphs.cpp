/*
 * Builds graphs of one calendar year from SQL statements that deliver the month and year of each
 * row as columns. A definition pairs a statement with the pivot fields that describe its result.
 * Run narrows the statement by the graph's criteria and the year, folds the rows by key and month,
 * adds the keys together and appends a row per month. The definitions live in a static list, and
 * the registered factories refer to its elements rather than copying them.
 */
#include "graphs/yearly_graphs.h"

#include <memory>

#include "engine/query/dataset/program_table.h"
#include "engine/query/dataset/tessel_query.h"
#include "reporting/criteria_filter.h"
#include "reporting/criteria_readers.h"
#include "reporting/criteria_store.h"

namespace norvik {

namespace {

// Month and Year must match the column aliases in the statement. Date is the underlying column,
// which Run hands on for the date range in the WHERE, so it carries a table name where the
// statement joins tables.
TYearlyPivotDef YgPivot(std::string Key, std::string Amount, TYearlyProfit Profit, std::string Date,
                        std::string Month = "dtmMonth", std::string Year = "dtmYear") {
  TYearlyPivotDef def;
  def.DateField = std::move(Date);
  def.KeyField = std::move(Key);
  def.AmountField = std::move(Amount);
  def.Profit = Profit;
  def.MonthField = std::move(Month);
  def.YearField = std::move(Year);
  return def;
}

std::vector<TYearlyGraphDef> YgBuildDefs() {
  // The statements paired with this value select Total_Cost from the invoice header. The item
  // graph works on invoice lines and selects Unit_Cost and Qty instead, hence LineCost.
  const TYearlyProfit header = TYearlyProfit::HeaderCost;
  return {
      {"TGraphYSAg",
       {"Select invohd.Subtotal ,  extract(month from invohd.invo_date) as dtmMonth,",
        "extract(year from invohd.invo_date) as dtmYear,", "salesman.SALE_NO, salesman.SALE_NAME, invohd.SALE_ID,",
        "INVOHD.TRAN_TYPE, INVOHD.TOTAL_COST", "From INVOHD, SALESMAN",
        "Where ( salesman.SALE_ID = invohd.SALE_ID)  and (INVOHD.TRAN_TYPE  <> 'BEGBAL')",
        "Order By invohd.SALE_ID, dtmMonth"},
       YgPivot("SALE_ID", "Subtotal", header, "invohd.invo_date")},
      {"TGraphYSAr",
       {"Select Subtotal ,  extract(month from invo_date) as dtmMonth,",
        "extract(year from invo_date) as dtmYear, Region, Total_Cost", "From INVOHD", "Where ( Tran_Type <>  'BEGBAL' )",
        "Order By  Region, dtmMonth"},
       YgPivot("Region", "Subtotal", header, "invo_date")},
      {"TGraphYSC",
       {"Select invohd.Subtotal ,  extract(month from invohd.invo_date) as dtmMonth,",
        "extract(year from invohd.invo_date) as dtmYear,", "Customer.Cust_NO, Customer.Cust_NAME, Customer.Cust_ID,",
        "INVOHD.TRAN_TYPE, INVOHD.TOTAL_COST", "From INVOHD, Customer",
        "Where ( Customer.Cust_ID = invohd.Cust_ID ) and (INVOHD.TRAN_TYPE  <> 'BEGBAL')",
        "Order By  Customer.Cust_ID, dtmMonth"},
       YgPivot("Cust_ID", "Subtotal", header, "invohd.invo_date")},
      {"TGraphYSPr",
       {"Select  invodt.Part_No, invodt.Ext_Price, invodt.Qty, extract(month from invohd.invo_date) as dtmMonth,",
        "extract(year from invohd.invo_date) as dtmYear, invodt.Part_desc, invodt.Unit_Cost, invohd.Tran_Type",
        "From Invohd , Invodt",
        "Where ( invohd.Invohd_id = invodt.Invohd_id ) and ( invohd.Tran_Type <> 'BEGBAL' ) and ( ( Invodt.Part_No "
        "<> '' ) or ( Invodt.Qty <> 0 ) )",
        "Order by invodt.Part_No, dtmMonth"},
       YgPivot("Part_No", "Ext_Price", TYearlyProfit::LineCost, "invohd.invo_date")},
      // Opening balances are no receiving: both receiving graphs leave BEGBAL
      // documents out, as the yearly receiving reports do.
      {"TgraphYPPr",
       {"Select recedt.Ext_Price,  extract(month from recehd.rece_date) as dtmMonth,",
        "extract(year from recehd.rece_date) as dtmYear, recedt.Part_No, recedt.Part_Desc", "From Recedt , Recehd",
        "Where ( recedt.recehd_id = recehd.recehd_id ) and ( recehd.Tran_Type <> 'BEGBAL' )",
        "Order By recedt.Part_No, dtmMonth"},
       YgPivot("Part_No", "Ext_Price", TYearlyProfit::None, "recehd.rece_date"),
       false},
      {"TgraphYPV",
       {"Select Recehd.total , Recehd.Vend_Id,", "extract(month from Recehd.rece_date) as dmtMonth,",
        "extract(year from Recehd.rece_date) as dmtYear,", "Vendor.Vend_NO, Vendor.Vend_Name, Recehd.Tran_Type",
        "From Recehd , Vendor",
        "where ( Recehd.Vend_Id = Vendor.Vend_Id ) and ( Recehd.Tran_Type <> 'AP EXPENSE') and ( Recehd.Tran_Type <> "
        "'BEGBAL' )",
        "Order By Vend_Name, dmtMonth"},
       YgPivot("Vend_Id", "total", TYearlyProfit::None, "Recehd.rece_date", "dmtMonth", "dmtYear"),
       false},
  };
}

}  // namespace

// Built on the first call and kept until the program ends. The registered factories hold
// references into this vector, so it must not be changed or rebuilt afterwards.
const std::vector<TYearlyGraphDef>& ufYearlyGraphDefs() {
  static const std::vector<TYearlyGraphDef> defs = YgBuildDefs();
  return defs;
}

// Indexed by month from 0, so legends[0] is January, in step with the monthly sums in Run. The
// list needs kYearlyMonths entries.
const std::vector<std::string>& ufYearlyGraphLegends() {
  static const std::vector<std::string> legends = {"Jan.", "Feb.", "Mar.", "Apr.", "May",  "June",
                                                   "July", "Aug.", "Sep.", "Oct.", "Nov.", "Dec."};
  return legends;
}

// Def is kept by reference and must outlive the graph; the elements of ufYearlyGraphDefs do.
TYearlyGraph::TYearlyGraph(const TYearlyGraphDef& Def, TCaptionTranslator Translate)
    : def_(Def), translate_(std::move(Translate)) {}

// Follows the same Sales flag that decides in Run whether a row gets two values or one.
TGraphOrder TYearlyGraph::Order() const {
  return def_.Sales ? TGraphOrder::ValueDescending : TGraphOrder::AppendOrder;
}

// The statement has to be complete before it is opened: SQL lines first, then the criteria, then
// the date range. The graph table is opened only after the query has been read and closed.
void TYearlyGraph::Run(TGraphRun& Run) {
  TTesselQuery query(nullptr);
  query.SetDatabaseName(std::string(kCompanyDatabase));
  for (const std::string& line : def_.Sql) query.SQL().Add(line);
  std::string filter;
  upGetGraphCriteria(Run.Key, filter);
  upSpliceWhere(query, filter);
  // The same year goes into the date range and into the fold, so the rows read and the months
  // filled agree.
  const int year = ufGetGraphYear(Run.Key);
  // The year as a date range too: the statement reads that year's rows only.
  upSpliceWhere(query, ufYearlyDateRange(def_.Pivot, year));
  query.Open();
  // The fold keeps months per key, and the totals join the keys: two customers with 100 and 250 in
  // January give one January amount of 350.
  const TYearlySums sums = ufYearlyTotals(ufFoldYearlyPivot(query, def_.Pivot, year));
  query.Close();

  TCTable table(nullptr);
  // Bind ties the table object to the run's graph table and therefore comes before Open.
  Run.Tables->Bind(table);
  table.Open();
  const std::vector<std::string>& legends = ufYearlyGraphLegends();
  for (std::size_t m = 0; m < kYearlyMonths; ++m) {
    // The translator may be empty, so it is tested before it is called.
    const std::string legend = translate_ ? translate_(legends[m]) : legends[m];
    if (def_.Sales) {
      // Profit comes first and amount second; the position in the list decides which value column
      // a figure lands in, so swapping them would swap the two series.
      upAppendGraphRow(table, legend, {sums.Profit[m].ToDouble(), sums.Amount[m].ToDouble()});
    } else {
      upAppendGraphRow(table, legend, {sums.Amount[m].ToDouble()});
    }
  }
  table.Close();
}

// Capturing def by reference works because it names an element of the static list, not a copy
// local to the loop. Translate is copied, since the factory runs after this call has returned.
void upRegisterYearlyGraphs(const TCaptionTranslator& Translate) {
  for (const TYearlyGraphDef& def : ufYearlyGraphDefs()) {
    RegisterGraphComputation(def.ClassName,
                             [&def, Translate] { return std::make_unique<TYearlyGraph>(def, Translate); });
  }
}

}  // namespace norvik
