/*
 * Turns the rows of the shared company tables into the snapshot's sums, texts, drill-down settings
 * and print lines. A table is unlinked from its master, opened or refreshed, and then walked row
 * by row, either under a filter text built from a date range and a kind condition or with both
 * tests made in the loop. The walks change tables that other code uses too, so a state guard has
 * to be built before the first change and outlive the walk. Figures are tied to drill-downs, grid
 * layouts and report labels by name strings and list order alone, so a renamed or moved entry must
 * be changed in every list that holds it.
 */
#include "snapshot/snapshot_figures.h"

#include <charconv>
#include <cmath>
#include <memory>

#include "common/date_text.h"
#include "common/notices.h"
#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "engine/query/dataset/program_table.h"
#include "engine/query/dataset/tessel_dataset.h"
#include "engine/query/dataset/tessel_query.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "shell/data_module.h"

namespace norvik {

namespace {

// Table names are matched in upper case, so "sohd.db" and "SOHD.DB" are treated alike.
std::string UpperName(std::string_view Name) { return UpperCase(Name); }

// A match anywhere in the text is enough, so an extension such as ".DB" does not matter.
bool Contains(const std::string& Text, const char* Part) { return Text.find(Part) != std::string::npos; }

// How a table's rows are picked beyond the date: the kind condition as a test
// on the row.
struct TKindTest {
  TField* Field = nullptr;  // TRAN_TYPE, or the order-line id
  // Read only when Lines is set; without this field no order line passes.
  TField* Imported = nullptr;
  std::string Value;  // the TRAN_TYPE or IMPORTED value wanted
  // Set for INVODT and RECEDT, where a row needs a non-empty order-line id as well as the wanted
  // IMPORTED value.
  bool Lines = false;

  bool Passes() const {
    // A table without a kind condition has neither field nor value, and each of its rows counts. A
    // value without a field means that the table lacks the column the condition needs, so no row
    // counts.
    if (Field == nullptr && Value.empty()) return true;
    if (Field == nullptr) return false;
    if (!Lines) return Field->AsString() == Value;
    return !Field->AsString().empty() && Imported != nullptr && Imported->AsString() == Value;
  }
};

// The row-by-row twin of ufSnapKindCondition: ufSnapPeriodSums tests rows with this one, while
// ufSnapPeriodTotal filters with the text. The name parts and wanted values of the two must change
// together, or the same period gives different sums by the two routes.
TKindTest KindTest(TDataSet& Table, std::string_view TableName) {
  const std::string name = UpperName(TableName);
  TKindTest test;
  if (Contains(name, "SOHD") || Contains(name, "POHD")) {
    test.Field = Table.FindField("Tran_Type");
    test.Value = Contains(name, "SOHD") ? "SO" : "PO";
  } else if (Contains(name, "INVODT") || Contains(name, "RECEDT")) {
    const bool invoice = Contains(name, "INVODT");
    test.Field = Table.FindField(invoice ? "SODT_ID" : "PODT_ID");
    test.Imported = Table.FindField("IMPORTED");
    test.Value = invoice ? "SO" : "PO";
    test.Lines = true;
  }
  return test;
}

// The amount and rate fields of a walk.
struct TAmountFields {
  // Must be set before Value is called, since it is used without a null test; the callers look the
  // field up and leave early when it is missing.
  TField* Amount = nullptr;
  TField* RateFr = nullptr;
  TField* RateTo = nullptr;
  bool Multi = false;

  Currency Value() const {
    const Currency amount = Amount->AsCurrency();
    if (!Multi) return amount;
    // Multi is already known to be on here, hence the fixed true. A rate field that is null
    // because the table lacks it counts as 1.
    return ufSnapConvert(amount, RateFr != nullptr ? RateFr->AsFloat() : 1, RateTo != nullptr ? RateTo->AsFloat() : 1,
                         true);
  }
};

// The rate fields are looked up once per walk and not once per row. They may come back null, which
// Value allows for.
TAmountFields AmountFields(TDataSet& DataSet, TField* Amount, bool Multi) {
  return {Amount, DataSet.FindField("Rate_Fr"), DataSet.FindField("Rate_To"), Multi};
}

// Only shows the notice. The caller decides what follows: a zero sum, an empty list or a sum
// without the date limit.
void FieldMissing(const char* Message, std::string_view Field) {
  ShowNotice(TNoticeKind::Message, std::string(Message) + " " + std::string(Field));
}

// The sum over the rows the dataset's filter passes, the dataset open.
Currency WalkSum(TDataSet& DataSet, const TAmountFields& Fields) {
  TDataSet::TDisabledControls controls(DataSet);
  Currency sum;
  // The walk starts at the first row wherever the cursor stood and leaves it at the end, so a
  // caller that needs the old row must bookmark it first.
  for (DataSet.First(); !DataSet.Eof(); DataSet.Next()) sum += Fields.Value();
  return sum;
}

// Opens a shared table for a walk over all its rows (refreshed when it was
// open already, so rows other workstations wrote count too).
void OpenForWalk(TDataSet& Table) {
  // The master link goes before the refresh or opening, so that the rows read are not just those
  // of the current master row. Nothing here puts the link or the open state back: the caller needs
  // a TTableStateGuard built before this call.
  upSnapDetachMaster(Table);
  if (Table.Active()) {
    Table.Refresh();
  } else {
    Table.Open();
  }
}

// The day and month entries of a pair share the MTD layout key, so both lists use one grid layout.
// That key must equal a Key in kGridDefaults letter for letter. The amount field and month figure
// stay empty because only year lists use them.
constexpr TSnapDrill kDayMonthDrills[] = {
    {"edtSO_D", "Today Sales Orders", "Sales Orders MTD", "SOHD.DB", "SO_DATE", "", "", false},
    {"edtSO_M", "Sales Orders MTD", "Sales Orders MTD", "SOHD.DB", "SO_DATE", "", "", true},
    {"edtInvoiced_D", "Today Invoiced", "Invoiced MTD", "INVODT.DB", "INVO_DATE", "", "", false},
    {"edtInvoiced_M", "Invoiced MTD", "Invoiced MTD", "INVODT.DB", "INVO_DATE", "", "", true},
    {"edtInvoiced_AR_D", "Today AR Invoiced", "AR Invoiced MTD", "INVOHD.DB", "INVO_DATE", "", "", false},
    {"edtInvoiced_AR_M", "AR Invoiced MTD", "AR Invoiced MTD", "INVOHD.DB", "INVO_DATE", "", "", true},
    {"edtPayment_AR_D", "Today AR Payments", "AR Payments MTD", "ARPHD.DB", "PAID_DATE", "", "", false},
    {"edtPayment_AR_M", "AR Payments MTD", "AR Payments MTD", "ARPHD.DB", "PAID_DATE", "", "", true},
    {"edtPO_D", "Today Purchase Orders", "Purchase Orders MTD", "POHD.DB", "PO_DATE", "", "", false},
    {"edtPO_M", "Purchase Orders MTD", "Purchase Orders MTD", "POHD.DB", "PO_DATE", "", "", true},
    {"edtReceived_D", "Today Received", "Received MTD", "RECEDT.DB", "RECE_DATE", "", "", false},
    {"edtReceived_M", "Received MTD", "Received MTD", "RECEDT.DB", "RECE_DATE", "", "", true},
    {"edtReceived_AP_D", "Today AP Received", "AP Received MTD", "RECEHD.DB", "RECE_DATE", "", "", false},
    {"edtReceived_AP_M", "AP Received MTD", "AP Received MTD", "RECEHD.DB", "RECE_DATE", "", "", true},
    {"edtPayment_AP_D", "Today AP Payments", "AP Payments MTD", "APPHD.DB", "PAID_DATE", "", "", false},
    {"edtPayment_AP_M", "AP Payments MTD", "AP Payments MTD", "APPHD.DB", "PAID_DATE", "", "", true},
};

// The order lists sum TOTAL while their figures sum SUBTOTAL, as designed.
constexpr TSnapDrill kYearDrills[] = {
    {"edtSO_Y", "Sales Orders YTD", "", "SOHD.DB", "SO_DATE", "TOTAL", "edtSO_M", true},
    {"edtInvoiced_Y", "Invoiced YTD", "", "INVODT.DB", "INVO_DATE", "EXT_PRICE", "edtInvoiced_M", true},
    {"edtInvoiced_AR_Y", "AR Invoiced YTD", "", "INVOHD.DB", "INVO_DATE", "TOTAL", "edtInvoiced_AR_M", true},
    {"edtPayment_AR_Y", "AR Payments YTD", "", "ARPHD.DB", "PAID_DATE", "PAID_AMT", "edtPayment_AR_M", true},
    {"edtPO_Y", "Purchase Orders YTD", "", "POHD.DB", "PO_DATE", "TOTAL", "edtPO_M", true},
    {"edtReceived_Y", "Received YTD", "", "RECEDT.DB", "RECE_DATE", "EXT_PRICE", "edtReceived_M", true},
    {"edtReceived_AP_Y", "AP Received YTD", "", "RECEHD.DB", "RECE_DATE", "TOTAL", "edtReceived_AP_M", true},
    {"edtPayment_AP_Y", "AP Payments YTD", "", "APPHD.DB", "PAID_DATE", "PAID_AMT", "edtPayment_AP_M", true},
};

// Fields, Displays and Sizes are parallel comma-separated lists: the second caption and the second
// size belong to the second field. A column added to one must be added to all three, and Stretch
// must name one of the fields.
struct TGridDefault {
  const char* Key;
  const char* Fields;
  const char* Displays;
  const char* Sizes;
  const char* Stretch;
};
constexpr TGridDefault kGridDefaults[] = {
    {"Sales Orders MTD", "SO_Date, SO_No, Term, SubTotal, Total", "Date, Number, Terms, SubTotal, Total",
     "Default, 10, 20, 15, 15", "Term"},
    {"Invoiced MTD", "Invo_Date, Invo_No, Part_No, Qty, Ext_Price", "Date, Number, Part Number, Quantity, Amount",
     "Default, 10, 20, 15, 15", "Part_No"},
    {"AR Invoiced MTD", "Invo_Date, Invo_No, Term, SubTotal, Total", "Date, Number, Terms, SubTotal, Total",
     "Default, 10, 20, 15, 15", "Term"},
    {"AR Payments MTD", "Paid_Date, Cust_Name, Ref_No, Paid_Amt", "Date, Customer, Ref No., Amount",
     "Default, 20, 20, 15", "Cust_Name"},
    {"Purchase Orders MTD", "PO_Date, PO_No, Term, SubTotal, Total", "Date, Number, Terms, SubTotal, Total",
     "Default, 10, 20, 15, 15", "Term"},
    {"Received MTD", "Rece_Date, Rece_No, Part_No, Qty, Ext_Price", "Date, Number, Part Number, Quantity, Amount",
     "Default, 10, 20, 15, 15", "Part_No"},
    {"AP Received MTD", "Rece_Date, Rece_No, Term, SubTotal, Total", "Date, Number, Terms, SubTotal, Total",
     "Default, 10, 20, 15, 15", "Term"},
    {"AP Payments MTD", "Paid_Date, Vend_Name, Ref_No, Paid_Amt", "Date, Vendor, Ref No., Amount",
     "Default, 20, 20, 15", "Vend_Name"},
};

}  // namespace

// ---- Periods and filters --------------------------------------------------------------

TSnapRange ufSnapPeriodRange(TSnapPeriod Period, TDateTime Date) {
  // The time of day is cut off, so that ranges hold whole days. For 15 March 2024 14:30, Today
  // gives 15 March twice, MTD gives 1 to 31 March and YTD gives 1 January to 31 December.
  const TDateTime day = std::floor(Date);
  switch (Period) {
    case TSnapPeriod::Today:
      return {day, day};
    case TSnapPeriod::MTD:
      // The end of a month carries the last time of its day; floor brings it back to the plain
      // date, which can then be compared with floored row dates.
      return {std::floor(StartOfTheMonth(day)), std::floor(EndOfTheMonth(day))};
    case TSnapPeriod::YTD:
      return {std::floor(StartOfTheYear(day)), std::floor(EndOfTheYear(day))};
    case TSnapPeriod::All:
      // All leaves the switch and gives {0, 0}, which ufSnapRangeFilter reads as no date limit.
      break;
  }
  return {};
}

TSnapRange ufSnapMonthRange(int Year, int Month) {
  // The {0, 0} returned for a bad month is the same value that stands for All, so a filter built
  // from it has no date limit.
  if (Month < 1 || Month > 12) {
    ShowNotice(TNoticeKind::Message, "Month number should be between 1 and 12");
    return {};
  }
  // The last day follows the month's length: February 2024 ends on the 29th, February 2023 on the
  // 28th.
  return {EncodeDate(Year, Month, 1), EncodeDate(Year, Month, DaysInAMonth(Year, Month))};
}

std::string ufSnapKindCondition(std::string_view TableName) {
  // Keep these cases in step with KindTest. Header tables such as INVOHD and RECEHD, and the
  // payment tables, match none of them and get no condition.
  const std::string name = UpperName(TableName);
  if (Contains(name, "SOHD")) return "Tran_Type = 'SO'";
  if (Contains(name, "POHD")) return "Tran_Type = 'PO'";
  if (Contains(name, "INVODT")) return "SODT_ID <> '' and IMPORTED = 'SO'";
  if (Contains(name, "RECEDT")) return "PODT_ID <> '' and IMPORTED = 'PO'";
  return "";
}

std::string ufSnapRangeFilter(std::string_view TableName, std::string_view DateField, TSnapRange Range) {
  const std::string kind = ufSnapKindCondition(TableName);
  if (Range.From == 0 && Range.To == 0) return kind;
  const std::string field(DateField);
  // For SOHD.DB, SO_DATE and March 2024 the result is: SO_DATE >= '2024-03-01' and SO_DATE <=
  // '2024-03-31' and Tran_Type = 'SO'.
  std::string filter = field + " >= " + QuotedStr(ufDateToSQL(Range.From)) + " and " + field +
                       " <= " + QuotedStr(ufDateToSQL(Range.To));
  if (!kind.empty()) filter += " and " + kind;
  return filter;
}

// ---- The state of a shared table --------------------------------------------------------

TTableStateGuard::TTableStateGuard(TDataSet& DataSet)
    : dataSet_(DataSet),
      table_(dynamic_cast<TTesselTable*>(&DataSet)),
      wasOpen_(DataSet.Active()),
      filter_(DataSet.Filter()),
      filtered_(DataSet.Filtered()),
      indexName_(table_ != nullptr ? table_->IndexName() : std::string()),
      masterSource_(table_ != nullptr ? table_->MasterSource() : nullptr),
      masterFields_(table_ != nullptr ? table_->MasterFields() : std::string()) {}

void upSnapDetachMaster(TDataSet& DataSet) {
  auto* table = dynamic_cast<TTesselTable*>(&DataSet);
  // A dataset that is not a TTesselTable, or has no master, is left as it is. Otherwise the fields
  // are cleared before the source; Restore links again in the opposite order, source first.
  if (table == nullptr || table->MasterSource() == nullptr) return;
  table->SetMasterFields("");
  table->SetMasterSource(nullptr);
}

TTableStateGuard::~TTableStateGuard() {
  try {
    Restore();
  } catch (...) {
    // A guard that ends while an error unwinds must not raise a second one.
  }
}

void TTableStateGuard::Restore() {
  if (restored_) return;
  // Set before the work starts, so a second call does nothing, even when the first one threw. An
  // explicit Restore lets its error through; the destructor swallows it.
  restored_ = true;
  // A row still being edited or inserted is dropped here, not posted, before the table's settings
  // change.
  if (dataSet_.State() == dsEdit || dataSet_.State() == dsInsert) dataSet_.Cancel();
  if (table_ != nullptr) {
    // Each setting is written only when it differs from the remembered one, so a table that nobody
    // changed is left alone.
    if (table_->IndexName() != indexName_) table_->SetIndexName(indexName_);
    if (table_->MasterSource() != masterSource_) table_->SetMasterSource(masterSource_);
    if (table_->MasterFields() != masterFields_) table_->SetMasterFields(masterFields_);
  }
  if (dataSet_.Filter() != filter_) {
    // The text kept is the one the table held, already rewritten: it goes
    // back as it was, not through the program table's rewriting again.
    if (table_ != nullptr) {
      table_->TTesselTable::SetFilterText(filter_);
    } else {
      dataSet_.SetFilter(filter_);
    }
  }
  if (dataSet_.Filtered() != filtered_) dataSet_.SetFiltered(filtered_);
  // The open state comes last, so a table that has to be opened again already has its old index,
  // master link and filter in place.
  if (dataSet_.Active() != wasOpen_) {
    if (wasOpen_) {
      dataSet_.Open();
    } else {
      dataSet_.Close();
    }
  }
}

// ---- Sums ---------------------------------------------------------------------------------------

Currency ufSnapConvert(Currency Amount, double RateFr, double RateTo, bool MultipleCurrency) {
  if (!MultipleCurrency) return Amount;
  // A zero or negative rate counts as 1. With a from rate of 1.25 and a to rate of 1, 100.00
  // becomes 125.00; with 2 and 4 it becomes 50.00.
  const long double from = RateFr > 0 ? RateFr : 1;
  const long double to = RateTo > 0 ? RateTo : 1;
  // Equal rates hand the amount back untouched, so it does not pass through floating point and
  // stays exact.
  if (from == to) return Amount;
  // The rates are stored as floats; the converted amount keeps four decimals.
  return Currency::FromDouble(static_cast<double>(Amount.ToLongDouble() * from / to));
}

Currency ufSnapFieldTotal(TDataSet& DataSet, std::string_view AmountField, bool MultipleCurrency) {
  const bool wasOpen = DataSet.Active();
  if (!wasOpen) DataSet.Open();
  // Closing is left to a destructor so that it also happens on the early return for a missing
  // field and when the walk throws. A dataset that was open on entry stays open.
  struct TCloseAfter {
    TDataSet& DataSet;
    bool Close;
    ~TCloseAfter() {
      if (Close && DataSet.Active()) DataSet.Close();
    }
  } closeAfter{DataSet, !wasOpen};
  TBookmark bookmark;
  // An empty dataset has no row to come back to, and one opened here is closed again anyway, so
  // neither gets a bookmark.
  if (wasOpen && !DataSet.IsEmpty()) bookmark = DataSet.GetBookmark();
  TField* amount = DataSet.FindField(AmountField);
  if (amount == nullptr) {
    FieldMissing("Field not exist:", AmountField);
    return Currency();
  }
  const Currency sum = WalkSum(DataSet, AmountFields(DataSet, amount, MultipleCurrency));
  // The bookmark is tested first; if it no longer holds, the cursor stays where the walk left it.
  if (!bookmark.empty() && DataSet.BookmarkValid(bookmark)) DataSet.GotoBookmark(bookmark);
  return sum;
}

Currency ufSnapPeriodTotal(TCTable& Table, std::string_view DateField, std::string_view AmountField,
                           TSnapPeriod Period, TDateTime Date, bool MultipleCurrency) {
  // The guard has to come before OpenForWalk, which may already change the master link and the
  // open state. Built later, it would remember the changed state as the one to restore.
  TTableStateGuard state(Table);
  OpenForWalk(Table);
  if (Table.FindField(DateField) == nullptr) {
    FieldMissing("Date field not exists:", DateField);
  } else {
    const std::string filter = ufSnapRangeFilter(Table.TableName(), DateField, ufSnapPeriodRange(Period, Date));
    Table.SetFilter(filter);
    // For All on a table without a kind condition the filter is empty, and filtering is switched
    // off so that every row counts.
    Table.SetFiltered(!filter.empty());
  }
  return ufSnapFieldTotal(Table, AmountField, MultipleCurrency);
}

Currency TSnapPeriodSums::Of(TSnapPeriod Period) const {
  switch (Period) {
    case TSnapPeriod::Today:
      return Today;
    case TSnapPeriod::MTD:
      return MTD;
    case TSnapPeriod::YTD:
      return YTD;
    case TSnapPeriod::All:
      // All shares the return after the switch, which also gives a value for anything outside the
      // four cases.
      break;
  }
  return All;
}

TSnapPeriodSums ufSnapPeriodSums(TCTable& Table, std::string_view DateField, std::string_view AmountField,
                                 TDateTime Date, bool MultipleCurrency) {
  TTableStateGuard state(Table);
  OpenForWalk(Table);
  TSnapPeriodSums sums;
  TField* dateField = Table.FindField(DateField);
  if (dateField == nullptr) {
    // Every period is then the sum under the table's own filter.
    FieldMissing("Date field not exists:", DateField);
    // Nothing has touched the filter at this point, so the one sum taken under it stands for all
    // four periods.
    const Currency sum = ufSnapFieldTotal(Table, AmountField, MultipleCurrency);
    return {sum, sum, sum, sum};
  }
  TField* amount = Table.FindField(AmountField);
  if (amount == nullptr) {
    FieldMissing("Field not exist:", AmountField);
    return sums;
  }
  // One walk over every row: the periods' own filters replace the table's.
  // The sums need no order, so the walk reads the rows as they are stored.
  if (Table.Filtered()) Table.SetFiltered(false);
  // Declared after the state guard, so it is destroyed before the guard restores the table. Keep
  // this order.
  const TRecordOrderScope order(Table);
  // The kind is tested per row here because the table's filter is off during the walk.
  const TKindTest kind = KindTest(Table, Table.TableName());
  const TAmountFields fields = AmountFields(Table, amount, MultipleCurrency);
  const TSnapRange today = ufSnapPeriodRange(TSnapPeriod::Today, Date);
  const TSnapRange month = ufSnapPeriodRange(TSnapPeriod::MTD, Date);
  const TSnapRange year = ufSnapPeriodRange(TSnapPeriod::YTD, Date);
  TDataSet::TDisabledControls controls(Table);
  for (Table.First(); !Table.Eof(); Table.Next()) {
    if (!kind.Passes()) continue;
    const Currency value = fields.Value();
    sums.All += value;
    // Day, month and year lie inside one another, so a row drops out at the first range it misses.
    // For 15 March 2024, a row of that day adds to all four sums, one of 2 March to All, YTD and
    // MTD, one of 10 January to All and YTD, and one of 2023 or without a date to All only.
    if (dateField->IsNull()) continue;
    const TDateTime day = std::floor(dateField->AsDateTime());
    if (day < year.From || day > year.To) continue;
    sums.YTD += value;
    if (day < month.From || day > month.To) continue;
    sums.MTD += value;
    if (day == today.From) sums.Today += value;
  }
  return sums;
}

TSnapJournalTotals ufSnapJournalTotals(TCTable& JourDt) {
  TTableStateGuard state(JourDt);
  OpenForWalk(JourDt);
  if (JourDt.Filtered()) JourDt.SetFiltered(false);
  const TRecordOrderScope order(JourDt);
  // These four fields are used without a null test, so the journal table must have them.
  TField* account = JourDt.FieldByName("Acct_No");
  TField* type = JourDt.FieldByName("Jour_Type");
  TField* debit = JourDt.FieldByName("Debit_Amt");
  TField* credit = JourDt.FieldByName("Credit_Amt");
  Currency assets, liabilities, equity, income, cost, expenses;
  TDataSet::TDisabledControls controls(JourDt);
  for (JourDt.First(); !JourDt.Eof(); JourDt.Next()) {
    const std::string acct = account->AsString();
    if (acct.empty() || UpperCase(type->AsString()) == "BB") continue;
    // Net is debit minus credit. Classes that grow by credit subtract it, which turns the sign: a
    // credit of 100.00 on an account starting with 4 gives a net of -100.00 and raises income by
    // 100.00.
    const Currency net = debit->AsCurrency() - credit->AsCurrency();
    switch (acct[0]) {
      case '1':
        assets += net;
        break;
      case '2':
        liabilities -= net;
        break;
      case '3':
        equity -= net;
        break;
      case '4':
      case '7':
        income -= net;
        break;
      case '5':
        cost += net;
        break;
      case '6':
      case '8':
      case '9':
        expenses += net;
        break;
      // An account whose first character is not a digit from 1 to 9 counts nowhere.
      default:
        break;
    }
  }
  // The result of the income and cost classes is folded into equity. With 500.00 in class 3,
  // income of 300.00, cost of 120.00 and expenses of 80.00, equity is 500.00 + 100.00 = 600.00.
  return {assets, liabilities, equity + (income - cost - expenses)};
}

// This and the next two functions each walk the whole journal for one value. Code that needs more
// than one should call ufSnapJournalTotals once, as ufSnapComputeFigures does.
Currency ufSnapAssets(TCTable& JourDt) { return ufSnapJournalTotals(JourDt).Assets; }
Currency ufSnapLiabilities(TCTable& JourDt) { return ufSnapJournalTotals(JourDt).Liabilities; }
Currency ufSnapEquity(TCTable& JourDt) { return ufSnapJournalTotals(JourDt).Equity; }

Currency ufSnapInventoryValue(const std::string& Database) {
  try {
    TTesselQuery query(nullptr);
    query.SetDatabaseName(Database);
    query.SQL().Add(kSnapInventorySQL);
    query.Open();
    TField* total = query.FindField("Total");
    // SUM over no rows gives NULL in SQL, so an empty stock is turned into 0 here.
    const Currency value = total != nullptr && !total->IsNull() ? Currency::FromDouble(total->AsFloat()) : Currency();
    query.Close();
    return value;
  } catch (...) {
    // An error ends as 0 and not as an exception, so the bank balance that ufSnapComputeFigures
    // works out next is still shown.
    return Currency();
  }
}

// ---- Every figure --------------------------------------------------------------------------------

TSnapTables ufSnapTables(TdbmMain& DataModule) {
  // The result only points at the data module's tables and must not be used after they are gone.
  // ufSnapComputeFigures uses the pointers without a null test, so every one must be set.
  TSnapTables tables;
  tables.SOHD = DataModule.tblSOHD;
  tables.INVODT = DataModule.tblInvoDt;
  tables.POHD = DataModule.tblPOHD;
  tables.RECEDT = DataModule.tblReceDt;
  tables.INVOHD = DataModule.tblInvoHd;
  tables.ARPHD = DataModule.tblArpHd;
  tables.RECEHD = DataModule.tblReceHd;
  tables.APPHD = DataModule.tblAppHd;
  tables.JOURDT = DataModule.tblJourDt;
  tables.Database = kCompanyDatabase;
  return tables;
}

std::string ufSnapAmountText(Currency Value) {
  // Rounding to two decimals is done on the Currency value before it becomes text. The decimal
  // separator comes from the program's format settings.
  return Trim(CurrToStrF(RoundCurrency(Value, 2), TFloatFormat::ffFixed, 2, ProgramSettings().FormatSettings)) +
         "  ";
}

const std::vector<const char*>& ufSnapFigureNames() {
  // The order repeats that of the show calls in ufSnapComputeFigures, and nothing in the code
  // checks it: a figure added or moved there must be added or moved here.
  static const std::vector<const char*> names = {
      "edtInvoiced_D",    "edtSO_D",          "edtInvoiced_M",    "edtSO_M",           "edtSO_Y",
      "edtInvoiced_Y",    "edtOpen_SO_Y",     "edtInvoiced_AR_D", "edtPayment_AR_D",   "edtInvoiced_AR_M",
      "edtPayment_AR_M",  "edtInvoiced_AR_Y", "edtPayment_AR_Y",  "edtTotal_AR_Y",     "edtReceived_D",
      "edtPO_D",          "edtReceived_M",    "edtReceived_Y",    "edtPO_M",           "edtPO_Y",
      "edtOpen_PO_Y",     "edtPayment_AP_D",  "edtReceived_AP_D", "edtPayment_AP_M",   "edtReceived_AP_M",
      "edtPayment_AP_Y",  "edtReceived_AP_Y", "edtTotal_AP_Y",    "edtTotalAssets",    "edtTotalLiabilities",
      "edtTotalEquity",   "edtTotalInventory", "edtTotalBankBalance"};
  return names;
}

std::vector<TSnapFigure> ufSnapComputeFigures(const TSnapTables& Tables, TDateTime Date,
                                              const TSnapOptions& Options) {
  std::vector<TSnapFigure> figures;
  auto show = [&](const char* Name, Currency Value, std::string Text = {}) {
    figures.push_back({Name, Value, Text.empty() ? ufSnapAmountText(Value) : std::move(Text)});
    // The callback gets a reference into the growing list. A later push_back can move the
    // elements, so a callback that keeps the figure must copy it.
    if (Options.OnFigure) Options.OnFigure(figures.back());
  };
  const bool multi = Options.MultipleCurrency;
  auto sums = [&](TCTable* Table, const char* DateField, const char* Amount) {
    return ufSnapPeriodSums(*Table, DateField, Amount, Date, multi);
  };
  // An open backlog is "0.00" while there is no order at all.
  auto backlog = [&](const char* Name, Currency Orders, Currency Filled) {
    // The test is on the order sum, so with orders of 0 and 50.00 filled the value is 0, not
    // -50.00. Orders of 1000.00 with 640.00 filled show 360.00. The fixed "0.00" lacks the two
    // trailing blanks of the other texts.
    if (Orders == Currency()) {
      show(Name, Currency(), "0.00");
    } else {
      show(Name, Orders - Filled);
    }
  };

  // Both tables are walked before the first figure is shown, because the figures of the two
  // alternate and the backlog needs both. The later groups work the same way.
  const TSnapPeriodSums invoiced = sums(Tables.INVODT, "INVO_DATE", "EXT_PRICE");
  const TSnapPeriodSums salesOrders = sums(Tables.SOHD, "SO_DATE", "SUBTOTAL");
  show("edtInvoiced_D", invoiced.Today);
  show("edtSO_D", salesOrders.Today);
  show("edtInvoiced_M", invoiced.MTD);
  show("edtSO_M", salesOrders.MTD);
  show("edtSO_Y", salesOrders.YTD);
  show("edtInvoiced_Y", invoiced.YTD);
  backlog("edtOpen_SO_Y", salesOrders.All, invoiced.All);

  const TSnapPeriodSums sales = sums(Tables.INVOHD, "INVO_DATE", "TOTAL");
  const TSnapPeriodSums receipts = sums(Tables.ARPHD, "PAID_DATE", "PAID_AMT");
  show("edtInvoiced_AR_D", sales.Today);
  show("edtPayment_AR_D", receipts.Today);
  show("edtInvoiced_AR_M", sales.MTD);
  show("edtPayment_AR_M", receipts.MTD);
  show("edtInvoiced_AR_Y", sales.YTD);
  show("edtPayment_AR_Y", receipts.YTD);
  // Despite the _Y in its name, this total covers every row and not just the year; the two
  // backlogs and edtTotal_AP_Y do so too.
  show("edtTotal_AR_Y", sales.All - receipts.All);

  const TSnapPeriodSums received = sums(Tables.RECEDT, "RECE_DATE", "EXT_PRICE");
  const TSnapPeriodSums purchaseOrders = sums(Tables.POHD, "PO_DATE", "SUBTOTAL");
  show("edtReceived_D", received.Today);
  show("edtPO_D", purchaseOrders.Today);
  show("edtReceived_M", received.MTD);
  show("edtReceived_Y", received.YTD);
  show("edtPO_M", purchaseOrders.MTD);
  show("edtPO_Y", purchaseOrders.YTD);
  backlog("edtOpen_PO_Y", purchaseOrders.All, received.All);

  const TSnapPeriodSums payments = sums(Tables.APPHD, "PAID_DATE", "PAID_AMT");
  const TSnapPeriodSums purchases = sums(Tables.RECEHD, "RECE_DATE", "TOTAL");
  show("edtPayment_AP_D", payments.Today);
  show("edtReceived_AP_D", purchases.Today);
  show("edtPayment_AP_M", payments.MTD);
  show("edtReceived_AP_M", purchases.MTD);
  show("edtPayment_AP_Y", payments.YTD);
  show("edtReceived_AP_Y", purchases.YTD);
  show("edtTotal_AP_Y", purchases.All - payments.All);

  const TSnapJournalTotals journal = ufSnapJournalTotals(*Tables.JOURDT);
  show("edtTotalAssets", journal.Assets);
  show("edtTotalLiabilities", journal.Liabilities);
  show("edtTotalEquity", journal.Equity);
  show("edtTotalInventory", ufSnapInventoryValue(Tables.Database));
  show("edtTotalBankBalance", Options.BankTotal ? Options.BankTotal() : Currency());
  return figures;
}

// ---- Settings ---------------------------------------------------------------------------------------

int ufSnapInterval(TTesselTable& Settings) {
  const std::string text = Trim(ufGetRsc(Settings, kSnapIntervalSetting, "RSCDATA"));
  int seconds = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  // The whole text has to be a number: "900" gives 900, while "900s", "-5", an empty text or a
  // number too large for an int gives the default. A stored 0 is returned as 0.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || seconds < 0) {
    return kSnapDefaultInterval;
  }
  return seconds;
}

void upSnapStoreInterval(TTesselTable& Settings, int Seconds) {
  // The number is stored without a range test; a negative one reads back as the default through
  // ufSnapInterval.
  upSetRsc(Settings, kSnapIntervalSetting, "RSCDATA", std::to_string(Seconds));
}

bool ufSnapMultipleCurrency(TTesselTable& Settings) {
  // Case and surrounding blanks do not matter; any other text leaves conversion off.
  return UpperCase(Trim(ufGetRsc(Settings, "MultipleCurrency", "RSCDATA"))) == "YES";
}

// ---- Drill-downs --------------------------------------------------------------------------------------

const TSnapDrill* ufSnapDayMonthDrill(std::string_view Figure) {
  // The name must match exactly, case included. The pointer leads into a constant table, so it
  // stays valid and must not be freed.
  for (const TSnapDrill& drill : kDayMonthDrills) {
    if (Figure == drill.Figure) return &drill;
  }
  return nullptr;
}

const TSnapDrill* ufSnapYearDrill(std::string_view Figure) {
  for (const TSnapDrill& drill : kYearDrills) {
    if (Figure == drill.Figure) return &drill;
  }
  return nullptr;
}

TSnapGridLayout ufSnapGridLayout(TTesselTable& Settings, std::string_view LayoutKey) {
  std::string key(LayoutKey);
  for (char& c : key) {
    // Only the settings key gets underscores, as in "AR_Invoiced_MTD-Grid-Fields". The defaults
    // below are still looked up with LayoutKey and its blanks.
    if (c == ' ') c = '_';
  }
  TSnapGridLayout layout;
  layout.Fields = ufGetRsc(Settings, key + "-Grid-Fields", "RscMemo");
  layout.Displays = ufGetRsc(Settings, key + "-Grid-Displays", "RscMemo");
  layout.Sizes = ufGetRsc(Settings, key + "-Grid-Sizes", "RscMemo");
  for (const TGridDefault& grid : kGridDefaults) {
    if (LayoutKey != grid.Key) continue;
    layout.StretchColumn = grid.Stretch;
    // The three lists belong together by position, so one blank list replaces all three; stored
    // fields beside default captions could mislabel columns. A key without defaults keeps the
    // stored texts and an empty stretch column.
    if (Trim(layout.Fields).empty() || Trim(layout.Displays).empty() || Trim(layout.Sizes).empty()) {
      layout.Fields = grid.Fields;
      layout.Displays = grid.Displays;
      layout.Sizes = grid.Sizes;
    }
  }
  return layout;
}

std::vector<TYearMonthItems> ufSnapYearList(TCTable& Table, std::string_view DateField,
                                            std::string_view AmountField, int Year, const std::string& YearText,
                                            bool MultipleCurrency) {
  // No guard is built here, so the caller must hold one from before this call, or the table stays
  // unlinked, open and filtered.
  OpenForWalk(Table);
  std::vector<TYearMonthItems> rows;
  if (Table.FindField(DateField) == nullptr) {
    FieldMissing("Field not exist:", DateField);
    // A missing date field gives an empty list, not twelve zero rows.
    return rows;
  }
  for (int month = 12; month >= 1; --month) {
    Table.SetFilter("");
    Table.SetFilter(ufSnapRangeFilter(Table.TableName(), DateField, ufSnapMonthRange(Year, month)));
    Table.SetFiltered(true);
    // The table is already open, so ufSnapFieldTotal leaves it open from one month to the next.
    rows.push_back({YearText, std::to_string(month), ufSnapFieldTotal(Table, AmountField, MultipleCurrency)});
  }
  return rows;
}

// ---- Printing ------------------------------------------------------------------------------------------

const std::vector<const char*>& ufSnapReportLabels() {
  static const std::vector<const char*> labels = {
      "qrlblSO_M",         "qrlblSO_Y",          "qrlblInvo_M",           "qrlblInvo_Y",
      "qrlblOOS_Y",        "qrlblPO_M",          "qrlblPO_Y",             "qrlblRece_M",
      "qrlblRece_Y",       "qrlblOOP_Y",         "qrlblARSale_M",         "qrlblARSale_Y",
      "qrlblARPay_M",      "qrlblARPay_Y",       "qrlblARTotal_Y",        "qrlblAPPurc_M",
      "qrlblAPPurc_Y",     "qrlblAPPay_M",       "qrlblAPPay_Y",          "qrlblAPTotal_Y",
      "qrlblTotalAssets",  "qrlblTotalLiabilities", "qrlblTotalEquity",   "qrlblTotalInventory",
      "qrlblTotalBankBalance", "qrlblSubTitle",  "qrlblSO_D",             "qrlblInvo_D",
      "qrlblPO_D",         "qrlblRece_D",        "qrlblARSale_D",         "qrlblARPay_D",
      "qrlblAPPurc_D",     "qrlblAPPay_D"};
  return labels;
}

std::vector<std::string> ufSnapPrintLines(const std::string& Title, const std::string& Subtitle,
                                          const std::function<std::string(const std::string&)>& FigureText) {
  // The null entry, the 26th, holds the subtitle's place. With the title in front, these 34
  // entries make the 35 lines that kSnapPrintLineCount states and the report form demands.
  static const char* const kFigures[] = {
      "edtSO_M",          "edtSO_Y",          "edtInvoiced_M",    "edtInvoiced_Y",   "edtOpen_SO_Y",
      "edtPO_M",          "edtPO_Y",          "edtReceived_M",    "edtReceived_Y",   "edtOpen_PO_Y",
      "edtInvoiced_AR_M", "edtInvoiced_AR_Y", "edtPayment_AR_M",  "edtPayment_AR_Y", "edtTotal_AR_Y",
      "edtReceived_AP_M", "edtReceived_AP_Y", "edtPayment_AP_M",  "edtPayment_AP_Y", "edtTotal_AP_Y",
      "edtTotalAssets",   "edtTotalLiabilities", "edtTotalEquity", "edtTotalInventory", "edtTotalBankBalance",
      nullptr,            "edtSO_D",          "edtInvoiced_D",    "edtPO_D",         "edtReceived_D",
      "edtInvoiced_AR_D", "edtPayment_AR_D",  "edtReceived_AP_D", "edtPayment_AP_D"};
  std::vector<std::string> lines{Title};
  // Trimming takes off the two blanks that ufSnapAmountText adds for the window. Title and
  // Subtitle go in as given.
  for (const char* figure : kFigures) lines.push_back(figure == nullptr ? Subtitle : Trim(FigureText(figure)));
  return lines;
}

}  // namespace norvik
