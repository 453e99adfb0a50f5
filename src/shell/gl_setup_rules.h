#pragma once

// Rules of the new-company chart-of-accounts wizard and of the chart changes
// the setup dialog makes: which accounts the default posting settings name,
// the sample chart copy (only while the company has no journal rows), the
// physical-inventory accounts, the category in-use test and the check that
// every default posting account exists before the wizard finishes.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace norvik {

class TTesselTable;

// The value of a setting by key ("AcctCash" gives the cash account number).
using TSettingValue = std::function<std::string(std::string_view Key)>;

// The letter of the list item Index in the ownership and business lists:
// "A".."Z", "a".."z", "0".."9"; empty outside the 62 items.
std::string ufTypeLetter(int Index);

// True when AcctNo is not empty and one of the thirty default posting
// settings that a sample copy keeps names it.
bool ufIsDefaultAccount(std::string_view AcctNo, const TSettingValue& Setting);

// True when both journal tables hold no row; each is opened when closed and
// left as it was.
bool ufJournalsEmpty(TTesselTable& JourHd, TTesselTable& JourDt);

struct TChartTables {
  TTesselTable& Chart;    // GLCHART.DB
  TTesselTable& Samples;  // GLCHARTS.DB
  TTesselTable& Id;       // ID.DB, for the "glchart_id" counter
  TTesselTable& JourHd;
  TTesselTable& JourDt;
};

struct TSampleChoice {
  bool UseSample = false;      // false: only the rows marked Default "Y"
  std::string OwnerLetter;     // with UseSample: the ownership type's letter
  std::string BusinessLetter;  // with UseSample: the business type's letter
};

enum class TChartCopyResult { Copied, CompanyHasJournals };

// Rebuilds the chart from the samples. With UseSample the accounts named by
// the default settings stay (their opening balances cleared), every other
// account goes, and the samples of both letters not in the chart yet are
// added; without it the chart becomes exactly the Default rows. A company
// with journal rows keeps its chart untouched.
TChartCopyResult upCopySampleChart(const TChartTables& Tables, const TSampleChoice& Choice,
                                   const TSettingValue& Setting);

// Adds (Physical) or removes the physical-inventory sample accounts (those of
// OWNER_TYPE "5"). An account that InUse says is referenced is never removed.
void upSetPhysicalAccounts(TTesselTable& Chart, TTesselTable& Samples, TTesselTable& Id,
                           bool Physical, const std::function<bool(std::string_view)>& InUse);

// The accounts that inventory categories and journal lines name: such an
// account is never removed from the chart.
std::set<std::string> ufAccountsInUse(TTesselTable& GlCat, TTesselTable& JourDt);

// True when an item's GLCAT names the category.
bool ufCategoryInUse(TTesselTable& Inventory, std::string_view Category);

// What the finish check looks at besides the account settings.
struct TAccountCheckContext {
  int Country = 0;
  bool RetentionTaxMode = false;
  bool MultipleCurrency = false;
  bool Physical = false;
};

struct TMissingAccount {
  std::string Label;
  std::string AcctNo;
  std::string Hint;
};

// The first default posting account, then the first category account, that
// is not a detail account of Chart; nothing when all are there.
std::optional<TMissingAccount> ufFindMissingAccount(TTesselTable& Chart, TTesselTable& GlCat,
                                                    const TSettingValue& Setting,
                                                    const TAccountCheckContext& Context);
// Label, " :", the number, then the two explaining lines.
std::string ufMissingAccountText(const TMissingAccount& Missing);

}  // namespace norvik
