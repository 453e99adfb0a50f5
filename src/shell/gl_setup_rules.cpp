/*
 * Applies the chart of accounts rules of the setup without touching a form: tables, settings
 * lookup and options all come in as arguments. One function rebuilds the chart from the sample
 * rows while both journal tables are empty, another adds or removes the accounts of physical
 * inventory. The rest are searches: which accounts or categories are in use, and which posting
 * account the chart lacks. Table walks run inside a TSetupTableScope; the helper ChartAccounts
 * opens none and relies on its caller's.
 */
#include "shell/gl_setup_rules.h"

#include <set>
#include <vector>

#include "common/counters.h"
#include "common/table_utils.h"
#include "engine/query/dataset/tessel_table.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "shell/setup_table_scope.h"

namespace norvik {

namespace {

// The position in the list box picks the character: 0 to 25 give capitals, 26 to 51 small letters,
// 52 to 61 digits. Inserting one would shift the meaning of every later entry against the sample
// rows.
constexpr std::string_view kTypeLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

constexpr std::string_view kChartHint = "Please go to Chart of Accounts Tab to make correction.";
constexpr std::string_view kInventoryHint = "Please go to Inventory Tab to make correction.";
constexpr std::string_view kCheckHint = "Please go to Check Management Tab to make correction.";
constexpr std::string_view kAdjustHint = "Please go to Payment Adjust Tab to make correction.";
constexpr std::string_view kCategoryHint =
    "Please go to Inventory Category Tab to make correction.";


bool HasRows(TTesselTable& Table) {
  TSetupTableScope scope(Table);
  Table.First();
  return !Table.Eof();
}

std::string FieldText(TTesselTable& Table, std::string_view Name) {
  return Table.FieldByName(Name)->AsString();
}

// With DetailOnly, only rows flagged "D" in either case are taken. The walk leaves the cursor at
// the end, so callers have to position the table again before they use its current row.
std::set<std::string> ChartAccounts(TTesselTable& Chart, bool DetailOnly) {
  std::set<std::string> accounts;
  Chart.First();
  while (!Chart.Eof()) {
    if (!DetailOnly || UpperCase(FieldText(Chart, "ACCT_FLAG")) == "D") {
      accounts.insert(FieldText(Chart, "ACCT_NO"));
    }
    Chart.Next();
  }
  return accounts;
}

// Appends the current sample row to the chart with a fresh record key.
void AppendSample(TTesselTable& Samples, TTesselTable& Chart, TTesselTable& Id) {
  Chart.Append();
  try {
    upCopyFieldValues(Samples, Chart);
    // Set after the copy, so that a key taken over from the sample row cannot stay in the chart.
    Chart.FieldByName("GLCHART_ID")->SetAsString(ufGetNextNo(Id, "glchart_id"));
    Chart.Post();
  } catch (...) {
    // Drops the half-filled row, so the chart is not left in the middle of an append. The error
    // goes on to the caller, which decides whether the remaining samples are still tried.
    Chart.Cancel();
    throw;
  }
}

// One posting account a company may need: Key is looked up through the settings function, Applies
// decides whether this company needs it, and Label and Hint are shown when it is missing.
struct TAccountCheck {
  std::string_view Key;
  std::string_view Label;
  std::string_view Hint;
  bool (*Applies)(const TAccountCheckContext&);
};

bool Always(const TAccountCheckContext&) { return true; }
// Either condition is enough: country 19 needs the retention tax account even with the mode
// switched off.
bool Retention(const TAccountCheckContext& c) { return c.Country == 19 || c.RetentionTaxMode; }
bool Currency(const TAccountCheckContext& c) { return c.MultipleCurrency; }
bool Physical(const TAccountCheckContext& c) { return c.Physical; }
bool Taiwan(const TAccountCheckContext& c) { return c.Country == 14; }
// The exact opposite of Taiwan, so of the accounts bound to these two conditions a company is
// checked for one group or the other, never both.
bool NotTaiwan(const TAccountCheckContext& c) { return c.Country != 14; }

const std::vector<TAccountCheck>& AccountChecks() {
  // The order is what the user sees: ufFindMissingAccount stops at the first account that fails,
  // so earlier entries are reported first.
  static const std::vector<TAccountCheck> checks = {
      {"AcctCash", "Cash Account", kChartHint, Always},
      {"AcctAccountsReceivable", "Accounts Receivable", kChartHint, Always},
      {"AcctAccountsPayable", "Accounts Payable", kChartHint, Always},
      {"AcctInventory", "Inventory", kChartHint, Always},
      {"AcctPurchaseReturn", "Purchase Return", kChartHint, Always},
      {"AcctSalesReturn", "Sales Return", kChartHint, Always},
      {"AcctRevenue", "Revenue", kChartHint, Always},
      {"AcctCOGS", "COGS", kChartHint, Always},
      {"AcctInventoryAdjust", "Inventory Adjust", kChartHint, Always},
      {"AcctPurchaseTax", "Purchase Tax", kChartHint, Always},
      {"AcctRetentionTax", "Retention Tax", kChartHint, Retention},
      {"AcctSalesTax", "Sales Tax", kChartHint, Always},
      {"AcctPurchaseDiscount", "Purchase Discount", kChartHint, Always},
      {"AcctSalesDiscount", "Sales Discount", kChartHint, Always},
      {"AcctPurchaseCharges", "Purchase Charges", kChartHint, Always},
      {"AcctSalesCharges", "Sales Charges", kChartHint, Always},
      {"AcctCurrentEarnings", "Current Earnings", kChartHint, Always},
      {"AcctRetainedEarnings", "Retained Earnings", kChartHint, Always},
      {"AcctInventoryIssue", "Inventory Issue", kInventoryHint, Always},
      {"AcctInventoryReceipt", "Inventory Receipt", kInventoryHint, Always},
      {"AcctInventoryPurchaseVariance", "Inventory Purchase Variance", kInventoryHint, Always},
      {"AcctExchangeGainLoss", "Exchange Gain/Loss", kInventoryHint, Currency},
      {"AcctPurchase", "Purchase", kInventoryHint, Physical},
      {"AcctBeginInventory", "Beginning Inventory", kInventoryHint, Physical},
      {"AcctEndInventory", "Ending Inventory", kInventoryHint, Physical},
      {"AcctNotesReceivable", "Notes Receivable", kChartHint, Taiwan},
      {"AcctNotesPayable", "Notes Payable", kChartHint, Taiwan},
      {"AcctDepositBank", "Deposit Bank", "Please go to Check Management to make correction.",
       Taiwan},
      {"AcctIssueBank", "Issue Bank", kCheckHint, Taiwan},
      {"AcctInterestPaid", "Interest Paid", kCheckHint, Taiwan},
      {"AcctCreditAdjust", "Credit Adjust", kAdjustHint, NotTaiwan},
      {"AcctDebitAdjust", "Debit Adjust", kAdjustHint, NotTaiwan},
      {"AcctDiscountAdjust", "Discount Adjust", kAdjustHint, NotTaiwan},
      {"AcctFinancialCharges", "Financial Charges", kAdjustHint, NotTaiwan},
      {"AcctUnDepositedFunds", "UnDeposited Funds", kChartHint, NotTaiwan},
  };
  return checks;
}

}  // namespace

std::string ufTypeLetter(int Index) {
  // An index of -1 or 62 gives an empty text, which upCopySampleChart takes as matching no sample
  // row; 0 gives "A", 27 gives "b".
  if (Index < 0 || Index >= static_cast<int>(kTypeLetters.size())) return {};
  return std::string(1, kTypeLetters[static_cast<std::size_t>(Index)]);
}

bool ufIsDefaultAccount(std::string_view AcctNo, const TSettingValue& Setting) {
  static const std::vector<std::string_view> keys = {
      "AcctCash",          "AcctAccountsReceivable", "AcctNotesReceivable",
      "AcctAccountsPayable", "AcctNotesPayable",     "AcctInventory",
      "AcctPurchaseReturn", "AcctSalesReturn",       "AcctRevenue",
      "AcctCOGS",          "AcctInventoryAdjust",    "AcctPurchaseTax",
      "AcctSalesTax",      "AcctRetentionTax",       "AcctPurchaseDiscount",
      "AcctSalesDiscount", "AcctPurchaseCharges",    "AcctSalesCharges",
      "AcctCreditAdjust",  "AcctDebitAdjust",        "AcctDiscountAdjust",
      "AcctDepositBank",   "AcctIssueBank",          "AcctInterestPaid",
      "AcctCurrentEarnings", "AcctRetainedEarnings", "AcctUnDepositedFunds",
      "AcctPurchase",      "AcctBeginInventory",     "AcctEndInventory"};
  // Without this test a blank account number would equal any setting left blank and pass for a
  // default account.
  if (AcctNo.empty()) return false;
  for (std::string_view key : keys) {
    if (Setting(key) == AcctNo) return true;
  }
  return false;
}

bool ufJournalsEmpty(TTesselTable& JourHd, TTesselTable& JourDt) {
  // A single row in either table is enough to make the journals count as used.
  return !HasRows(JourHd) && !HasRows(JourDt);
}

TChartCopyResult upCopySampleChart(const TChartTables& Tables, const TSampleChoice& Choice,
                                   const TSettingValue& Setting) {
  // A company that has posted keeps its chart: its journal rows name its accounts.
  if (!ufJournalsEmpty(Tables.JourHd, Tables.JourDt)) return TChartCopyResult::CompanyHasJournals;

  TTesselTable& chart = Tables.Chart;
  TSetupTableScope chartScope(chart);
  chart.First();
  while (!chart.Eof()) {
    // With the sample chart, accounts named in the settings stay so that those settings remain
    // valid, but they lose their opening balance and its date. Without it, every row goes.
    if (Choice.UseSample && ufIsDefaultAccount(FieldText(chart, "ACCT_NO"), Setting)) {
      chart.Edit();
      chart.FieldByName("BEG_BAL")->Clear();
      chart.FieldByName("BAL_ASOF")->Clear();
      chart.Post();
      chart.Next();
    } else {
      // Deleting brings the next row under the cursor, so there is no Next here; one would skip a
      // row. Only the branch that keeps its row steps on.
      chart.Delete();
    }
  }

  TTesselTable& samples = Tables.Samples;
  TSetupTableScope sampleScope(samples);
  // Read after the clearing loop, so it holds just the kept default accounts, and samples with
  // those numbers are passed over.
  std::set<std::string> present = ChartAccounts(chart, false);
  samples.First();
  while (!samples.Eof()) {
    const std::string acctNo = FieldText(samples, "ACCT_NO");
    if (Choice.UseSample) {
      // A sample row lists all types it suits, and one contained letter is enough: owner "B" and
      // business "D" fit a row with "ABC" and "DF". The tests for empty letters are needed because
      // finding an empty text always succeeds and would match every row.
      const bool matches = !Choice.OwnerLetter.empty() && !Choice.BusinessLetter.empty() &&
                           FieldText(samples, "OWNER_TYPE").find(Choice.OwnerLetter) !=
                               std::string::npos &&
                           FieldText(samples, "BUSINESS_TYPE").find(Choice.BusinessLetter) !=
                               std::string::npos;
      if (matches && !present.contains(acctNo)) {
        try {
          AppendSample(samples, chart, Tables.Id);
          // Noted only after a successful append, so a later sample row with the same number still
          // gets its turn when this one fails, and is skipped when it does not.
          present.insert(acctNo);
        } catch (const std::exception&) {
          // One sample that cannot be added does not stop the others.
        }
      }
    } else if (UpperCase(FieldText(samples, "Default")) == "Y") {
      // No check against present is needed for kept accounts, as the loop above has deleted every
      // chart row in this case. An error here is not caught and ends the copy.
      AppendSample(samples, chart, Tables.Id);
    }
    samples.Next();
  }
  return TChartCopyResult::Copied;
}

void upSetPhysicalAccounts(TTesselTable& Chart, TTesselTable& Samples, TTesselTable& Id,
                           bool Physical, const std::function<bool(std::string_view)>& InUse) {
  TSetupTableScope chartScope(Chart);
  TSetupTableScope sampleScope(Samples);
  std::set<std::string> present = ChartAccounts(Chart, false);
  Samples.First();
  // Next stands in the loop header so that both the continue below and a caught exception still
  // move on to the following row.
  for (; !Samples.Eof(); Samples.Next()) {
    // The whole text is compared, unlike the letter search in upCopySampleChart: "5" is taken,
    // "15" is not.
    if (FieldText(Samples, "OWNER_TYPE") != "5") continue;
    const std::string acctNo = FieldText(Samples, "ACCT_NO");
    try {
      if (Physical && !present.contains(acctNo)) {
        AppendSample(Samples, Chart, Id);
        present.insert(acctNo);
      } else if (!Physical && present.contains(acctNo) && !InUse(acctNo)) {
        // Searches from the top, because the cursor is still where ChartAccounts or an earlier
        // search left it. Accounts that InUse reports never get this far and stay in the chart.
        Chart.First();
        while (!Chart.Eof() && FieldText(Chart, "ACCT_NO") != acctNo) Chart.Next();
        if (!Chart.Eof()) Chart.Delete();
        present.erase(acctNo);
      }
    } catch (const std::exception&) {
      // A row that cannot be changed leaves the others to be done.
    }
  }
}

std::set<std::string> ufAccountsInUse(TTesselTable& GlCat, TTesselTable& JourDt) {
  std::set<std::string> accounts;
  {
    // The inner block ends this scope before the walk through the journal rows begins.
    TSetupTableScope scope(GlCat);
    for (GlCat.First(); !GlCat.Eof(); GlCat.Next()) {
      for (std::string_view field :
           {"AcctInventory", "AcctPurchaseReturn", "AcctSalesReturn", "AcctRevenue", "AcctCOGS"}) {
        accounts.insert(FieldText(GlCat, field));
      }
    }
  }
  TSetupTableScope scope(JourDt);
  for (JourDt.First(); !JourDt.Eof(); JourDt.Next()) accounts.insert(FieldText(JourDt, "ACCT_NO"));
  // Blank fields from both walks leave one empty entry in the set; removing it at the end covers
  // them all and does nothing if there is none.
  accounts.erase("");
  return accounts;
}

bool ufCategoryInUse(TTesselTable& Inventory, std::string_view Category) {
  TSetupTableScope scope(Inventory);
  Inventory.First();
  while (!Inventory.Eof()) {
    // The match is exact, case included. An empty Category finds items that have no category.
    if (FieldText(Inventory, "GLCAT") == Category) return true;
    Inventory.Next();
  }
  return false;
}

std::optional<TMissingAccount> ufFindMissingAccount(TTesselTable& Chart, TTesselTable& GlCat,
                                                    const TSettingValue& Setting,
                                                    const TAccountCheckContext& Context) {
  std::set<std::string> accounts;
  {
    TSetupTableScope scope(Chart);
    // Only detail accounts count, so a setting that names a row with another flag is reported as
    // missing even though its number is in the chart.
    accounts = ChartAccounts(Chart, true);
  }
  for (const TAccountCheck& check : AccountChecks()) {
    if (!check.Applies(Context)) continue;
    const std::string acctNo = Setting(check.Key);
    // A blank setting is looked up like any number, so it is normally reported too, with nothing
    // after the colon in the message.
    if (!accounts.contains(acctNo)) {
      return TMissingAccount{std::string(check.Label), acctNo, std::string(check.Hint)};
    }
  }
  static const std::vector<std::pair<std::string_view, std::string_view>> categoryAccounts = {
      {"AcctInventory", "Inventory"},
      {"AcctPurchaseReturn", "Purchase Return"},
      {"AcctSalesReturn", "Sales Return"},
      {"AcctRevenue", "Revenue"},
      {"AcctCOGS", "Cost of Goods Sold"}};
  TSetupTableScope scope(GlCat);
  GlCat.First();
  // Reached only when the settings have passed. Each category row needs its five accounts in the
  // chart; a table without categories passes.
  while (!GlCat.Eof()) {
    for (const auto& [field, label] : categoryAccounts) {
      const std::string acctNo = FieldText(GlCat, field);
      if (!accounts.contains(acctNo)) {
        return TMissingAccount{std::string(label), acctNo, std::string(kCategoryHint)};
      }
    }
    GlCat.Next();
  }
  return std::nullopt;
}

std::string ufMissingAccountText(const TMissingAccount& Missing) {
  // Puts the parts in the same order as ufCheckDefaultAccounts, but untranslated: label "Revenue"
  // with number "4000" starts with "Revenue :4000", and carriage returns part the three lines.
  return Missing.Label + " :" + Missing.AcctNo + "\r" +
         "This account is not found in Chart of Accounts." + "\r" + Missing.Hint;
}

}  // namespace norvik
