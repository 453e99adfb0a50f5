#pragma once

// The financial snapshot's figures, without Qt: orders, invoicing,
// receivings, receipts and payments for today, the month and the year of a
// date; the open order backlogs and the receivable and payable totals; total
// assets, liabilities and equity from the journal lines; the stock value.
// The window and the benchmark call the same code.
//
// Periods: Today is the day itself, MTD the whole calendar month of the day,
// YTD the whole calendar year, All every row. Rows of the order and line
// tables count only when they are of the kind the figure is about (sales or
// purchase orders; invoice and receiving lines that came from an order).
// With multiple currency on, each row counts amount x RATE_FR / RATE_TO; a
// rate field the table lacks, or a rate not above zero, counts as 1.
//
// The figures read the data module's shared tables. Each table gets its
// filter, filtered state, index and open state back afterwards, through
// TTableStateGuard, also when an error passes. Sums are exact (Currency).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/currency.h"
#include "platform/core/date_time.h"

namespace norvik {

class TCTable;
class TDataSet;
class TDataSource;
class TTesselTable;
class TdbmMain;

// ---- Periods and filters --------------------------------------------------------------

enum class TSnapPeriod { Today, MTD, YTD, All };

struct TSnapRange {
  TDateTime From = 0;
  TDateTime To = 0;
};
// The first and last day of Period around Date (both 0 for All).
TSnapRange ufSnapPeriodRange(TSnapPeriod Period, TDateTime Date);
// The first and last day of Month (1..12) of Year; a month outside 1..12
// shows "Month number should be between 1 and 12" and gives {0, 0}.
TSnapRange ufSnapMonthRange(int Year, int Month);

// The kind condition of a table, by its upper-cased name: "Tran_Type = 'SO'"
// for SOHD, "Tran_Type = 'PO'" for POHD, the order-line conditions for
// INVODT and RECEDT, else empty.
std::string ufSnapKindCondition(std::string_view TableName);
// DateField from Range.From to Range.To ('YYYY-MM-DD'), then " and " and the
// kind condition when there is one. For an empty range (All) only the kind
// condition, which may be empty.
std::string ufSnapRangeFilter(std::string_view TableName, std::string_view DateField, TSnapRange Range);

// ---- The state of a shared table --------------------------------------------------------

// Remembers a table's open state, filter text, filtered state and (for
// tables) index name and master link, and puts them back when it ends or on
// Restore(), also while an exception passes. Restores once.
class TTableStateGuard {
 public:
  explicit TTableStateGuard(TDataSet& DataSet);
  ~TTableStateGuard();
  TTableStateGuard(const TTableStateGuard&) = delete;
  TTableStateGuard& operator=(const TTableStateGuard&) = delete;

  void Restore();
  TDataSet& DataSet() const { return dataSet_; }
  bool WasOpen() const { return wasOpen_; }

 private:
  TDataSet& dataSet_;
  TTesselTable* table_;
  bool wasOpen_;
  std::string filter_;
  bool filtered_;
  std::string indexName_;
  TDataSource* masterSource_ = nullptr;
  std::string masterFields_;
  bool restored_ = false;
};

// Unlinks a table from its master, so that a figure or a drill-down sees
// every row and not only the current master row's (the shared invoice
// headers follow the current customer). The table's state guard links it
// again.
void upSnapDetachMaster(TDataSet& DataSet);

// ---- Sums ---------------------------------------------------------------------------------------

// The amount of a row as the snapshot counts it (see above).
Currency ufSnapConvert(Currency Amount, double RateFr, double RateTo, bool MultipleCurrency);

// The sum of AmountField over the rows the dataset's current filter passes,
// converted as above. A closed dataset is opened and closed again; an open
// one keeps its current row. A missing amount field shows "Field not exist:
// " + the name and gives 0.
Currency ufSnapFieldTotal(TDataSet& DataSet, std::string_view AmountField, bool MultipleCurrency);

// One figure of a table for a period around Date, with the table's state
// kept. A date field the table lacks shows "Date field not exists: " + the
// name and the sum is taken over the table's own filter.
Currency ufSnapPeriodTotal(TCTable& Table, std::string_view DateField, std::string_view AmountField,
                           TSnapPeriod Period, TDateTime Date, bool MultipleCurrency);

// The four periods' figures of a table in one walk over its rows (the same
// sums as ufSnapPeriodTotal gives for each period).
struct TSnapPeriodSums {
  Currency Today, MTD, YTD, All;
  Currency Of(TSnapPeriod Period) const;
};
TSnapPeriodSums ufSnapPeriodSums(TCTable& Table, std::string_view DateField, std::string_view AmountField,
                                 TDateTime Date, bool MultipleCurrency);

// The journal figures over every line of JOURDT (the table's filter off for
// the walk): lines without Acct_No or of type "BB" (any case) count nowhere;
// the class is the account's first character.
struct TSnapJournalTotals {
  Currency Assets;       // class 1: debit - credit
  Currency Liabilities;  // class 2: credit - debit
  Currency Equity;       // class 3 + (4, 7) - 5 - (6, 8, 9)
};
TSnapJournalTotals ufSnapJournalTotals(TCTable& JourDt);
Currency ufSnapAssets(TCTable& JourDt);
Currency ufSnapLiabilities(TCTable& JourDt);
Currency ufSnapEquity(TCTable& JourDt);

// The stock value: SUM(Qty_OnHand x Unit_Cost) over the warehouse rows of
// stock items ('I') with stock on hand; 0 on any failure.
inline constexpr const char* kSnapInventorySQL =
    "SELECT SUM(w.Qty_OnHand * i.Unit_Cost) AS Total FROM Inventor i, Whdt w WHERE (i.Invent_ID = w.Invent_ID) "
    "and (w.Qty_OnHand <> 0) and (i.Part_Type = 'I')";
Currency ufSnapInventoryValue(const std::string& Database);

// ---- Every figure --------------------------------------------------------------------------------

// The shared tables the figures read.
struct TSnapTables {
  TCTable* SOHD = nullptr;
  TCTable* INVODT = nullptr;
  TCTable* POHD = nullptr;
  TCTable* RECEDT = nullptr;
  TCTable* INVOHD = nullptr;
  TCTable* ARPHD = nullptr;
  TCTable* RECEHD = nullptr;
  TCTable* APPHD = nullptr;
  TCTable* JOURDT = nullptr;
  std::string Database = "NorvikdBase";
};
TSnapTables ufSnapTables(TdbmMain& DataModule);

// One shown figure: its display control's name, its value and its text.
struct TSnapFigure {
  std::string Name;
  Currency Value;
  std::string Text;
};

// The figures in the order the window computes them (33 of them, Total Bank
// Balance last). Each is handed to OnFigure as soon as it is known.
struct TSnapOptions {
  bool MultipleCurrency = false;
  // The total bank balance; 0 when not set.
  std::function<Currency()> BankTotal;
  std::function<void(const TSnapFigure&)> OnFigure;
};
std::vector<TSnapFigure> ufSnapComputeFigures(const TSnapTables& Tables, TDateTime Date,
                                              const TSnapOptions& Options);

// A figure as shown: two decimals without thousands separators, then two
// blanks ("367.50  ").
std::string ufSnapAmountText(Currency Value);
// The names of the figures the window shows, in the order it computes them.
const std::vector<const char*>& ufSnapFigureNames();

// ---- Settings ---------------------------------------------------------------------------------------

inline constexpr const char* kSnapIntervalSetting = "SnapShot-AutoInterval";
inline constexpr int kSnapDefaultInterval = 1200;
// The stored interval in seconds: the settings row's RSCDATA when it is a
// whole number, else 1200.
int ufSnapInterval(TTesselTable& Settings);
void upSnapStoreInterval(TTesselTable& Settings, int Seconds);
// "MultipleCurrency" = "YES" (any case).
bool ufSnapMultipleCurrency(TTesselTable& Settings);

// ---- Drill-downs --------------------------------------------------------------------------------------

// One Today or MTD figure's drill-down, one YTD figure's year list.
struct TSnapDrill {
  const char* Figure;  // display control
  const char* Title;
  const char* LayoutKey;  // day and month lists
  const char* Table;
  const char* DateField;
  const char* AmountField;  // year lists
  const char* MonthFigure;  // year lists: the MTD figure a month opens
  bool Month;               // day and month lists: the whole month
};
// The drill-down of Figure, or nullptr when it has none.
const TSnapDrill* ufSnapDayMonthDrill(std::string_view Figure);
const TSnapDrill* ufSnapYearDrill(std::string_view Figure);

// The grid of a day or month list: the settings rows Key (blanks as "_") +
// "-Grid-Fields", "-Grid-Displays" and "-Grid-Sizes" (RscMemo), or all three
// defaults when any is empty. The stretch column is fixed per key.
struct TSnapGridLayout {
  std::string Fields, Displays, Sizes, StretchColumn;
};
TSnapGridLayout ufSnapGridLayout(TTesselTable& Settings, std::string_view LayoutKey);

// One row of a year list.
struct TYearMonthItems {
  std::string Year;
  std::string Month;
  Currency Total;
};
// The twelve months of Year from December to January, each with its total of
// AmountField over the rows of that month (and of the table's kind), Year as
// YearText. The table is left filtered on January; the caller keeps its state.
std::vector<TYearMonthItems> ufSnapYearList(TCTable& Table, std::string_view DateField,
                                            std::string_view AmountField, int Year, const std::string& YearText,
                                            bool MultipleCurrency);

// ---- Printing ------------------------------------------------------------------------------------------

inline constexpr int kSnapPrintLineCount = 35;
// The print list: Title, the figures of the report's order, Subtitle at 26.
// FigureText gives a figure's shown text by its control name; each is trimmed.
std::vector<std::string> ufSnapPrintLines(const std::string& Title, const std::string& Subtitle,
                                          const std::function<std::string(const std::string&)>& FigureText);
// The report labels filled from lines 1..34, in line order (line 26 is the
// subtitle label).
const std::vector<const char*>& ufSnapReportLabels();

}  // namespace norvik
