/*
 * Supplies the setup dialog's rules without touching its controls: the translation between list
 * positions and stored codes, the tables of posting accounts and printed documents, the input
 * checks and the database writes. Settings rows pass through upWriteSettingRows, which checks them
 * all before it opens the transaction. Document counters take another path: ufLoadNextNumbers
 * records what was shown, and upSaveNextNumbers compares that with the row under its lock before
 * overwriting it. The tables are built on first use and returned by reference, and the dialog
 * keeps its control lists parallel to them, so their order matters.
 */
#include "shell/setup_rules.h"

#include <algorithm>
#include <cctype>

#include "common/settings_rows.h"
#include "engine/query/dataset/database.h"
#include "engine/query/dataset/tessel_table.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "shell/setup_table_scope.h"

namespace norvik {

namespace {

constexpr std::string_view kEnterNumber = "Please enter a number.";

// An empty text is no number, and a sign, point or inner blank fails, so a whole-number row can
// never be negative. The unsigned char matters because std::isdigit is undefined for negative char
// values.
bool AllDigits(std::string_view Text) {
  return !Text.empty() &&
         std::all_of(Text.begin(), Text.end(), [](unsigned char c) { return std::isdigit(c); });
}

bool EndsWith(std::string_view Text, std::string_view Tail) {
  // The length test comes first because the unsigned subtraction would wrap around for a text
  // shorter than the tail.
  return Text.size() >= Tail.size() && Text.substr(Text.size() - Tail.size()) == Tail;
}

enum class TNumberKind { None, Rate, Whole };

// Which rows hold numbers, by key.
TNumberKind NumberKind(std::string_view Key) {
  static const std::vector<std::string_view> rates = {"SaleTax", "RetentionTax", "PurchaseTax"};
  static const std::vector<std::string_view> wholes = {
      "Decimal", "DecimalUP", "FiscalYearStartingMonth", "CostingMethod", "InventoryMethod"};
  if (std::find(rates.begin(), rates.end(), Key) != rates.end()) return TNumberKind::Rate;
  // Matched by ending because each document puts its prefix in front, as in "SOLetterHeadHeight".
  // The unit's key ends in "Unit" and so stays plain text.
  if (EndsWith(Key, "LetterHeadHeight")) return TNumberKind::Rate;
  if (std::find(wholes.begin(), wholes.end(), Key) != wholes.end()) return TNumberKind::Whole;
  if (EndsWith(Key, "NumberOfCopy")) return TNumberKind::Whole;
  return TNumberKind::None;
}

// The range of a whole-number row that has one.
std::optional<std::pair<int, int>> WholeRange(std::string_view Key) {
  if (Key == "Decimal" || Key == "DecimalUP") return std::pair{0, 10};
  if (Key == "FiscalYearStartingMonth") return std::pair{1, 12};
  if (EndsWith(Key, "NumberOfCopy")) return std::pair{1, 100};
  // CostingMethod and InventoryMethod arrive here: they must be digits, but no limits are applied
  // to them.
  return std::nullopt;
}

// Succeeds only when the first field of the row found equals the key exactly. On success the table
// stands on that row, which both callers rely on when they read or edit its fields; they select
// the index beforehand.
bool FindCounter(TTesselTable& Table, const std::string& Key) {
  return Table.FindKey({Variant(Key)}) && Table.Fields()[0]->AsString() == Key;
}

}  // namespace

// Any position without a code of its own becomes "Blank", including -1 for no selection.
// "LetterHead" and "Custom" are produced only for documents with four choices.
std::string ufPaperCode(TPaperChoices Choices, int Item) {
  if (Choices == TPaperChoices::Two) return Item == 0 ? "PrePrint" : "Blank";
  switch (Item) {
    case 0: return "PrePrint";
    case 2: return Choices == TPaperChoices::Four ? "LetterHead" : "Blank";
    case 3: return Choices == TPaperChoices::Four ? "Custom" : "Blank";
    default: return "Blank";
  }
}

// Unknown and empty codes fall back by kind of document: with two choices to item 0, preprinted,
// otherwise to item 1, blank. A stored "LetterHead" therefore shows as preprinted on a Two
// document and as blank on a Lend one.
int ufPaperItem(TPaperChoices Choices, std::string_view Code) {
  switch (Choices) {
    case TPaperChoices::Two: return Code == "Blank" ? 1 : 0;
    case TPaperChoices::Lend: return Code == "PrePrint" ? 0 : 1;
    case TPaperChoices::Four: break;
  }
  if (Code == "PrePrint") return 0;
  if (Code == "LetterHead") return 2;
  if (Code == "Custom") return 3;
  return 1;
}

// No selection counts as a full page, just as ufPageSizeItem reads an unknown code as item 2.
std::string ufPageSizeCode(int Item) {
  if (Item == 0) return "HALF-PAGE";
  if (Item == 1) return "3/4-PAGE";
  return "FULL-PAGE";
}

int ufPageSizeItem(std::string_view Code) {
  if (Code == "HALF-PAGE") return 0;
  if (Code == "3/4-PAGE") return 1;
  return 2;
}

std::optional<int> ufCopiesValue(std::string_view Text) {
  const std::string text = Trim(Text);
  if (!AllDigits(text)) return std::nullopt;
  // Decided by length, because std::stoi throws on a run of digits too long for an int. "12345"
  // gives 100 without being converted.
  if (text.size() > 3) return 100;
  return std::clamp(std::stoi(text), 1, 100);
}

std::string ufLetterHeadUnitCode(int Item) { return Item == 0 ? "in" : "cm"; }
// Anything but an exact "in", an empty row included, selects centimetres.
int ufLetterHeadUnitItem(std::string_view Unit) { return Unit == "in" ? 0 : 1; }

// Country 14 shows both notes accounts and hides undeposited funds and the payment adjustment tab;
// every other country gets the reverse. The retention tax account follows its own mode, whatever
// the country.
TAccountVisibility ufAccountVisibility(int Country, bool RetentionTaxMode) {
  const bool taiwan = Country == 14;
  TAccountVisibility result;
  result.NotesReceivable = taiwan;
  result.NotesPayable = taiwan;
  result.UnDepositedFunds = !taiwan;
  result.PaymentAdjustTab = !taiwan;
  result.RetentionTax = RetentionTaxMode;
  return result;
}

// Each entry gives the settings key, the page or panel that holds the combo, its group on the
// Chart of Accounts page, the caption and the condition for showing it. Only tsGLAcct entries name
// a group. The dialog's AccountCombos are parallel to this list, so an entry's position is also
// the index of its combo.
const std::vector<TAccountSetting>& AccountSettings() {
  using S = TAccountShown;
  static const std::vector<TAccountSetting> accounts = {
      {"AcctPurchase", "pnlPhysical", "", "Purchase", S::Always},
      {"AcctBeginInventory", "pnlPhysical", "", "Beginning Inventory", S::Always},
      {"AcctEndInventory", "pnlPhysical", "", "Ending Inventory", S::Always},
      {"AcctInventoryIssue", "tsOtherAcct", "", "Inventory Issue", S::Always},
      {"AcctInventoryReceipt", "tsOtherAcct", "", "Inventory Receipt", S::Always},
      {"AcctInventoryPurchaseVariance", "tsOtherAcct", "", "Inventory Purchase Variance",
       S::Always},
      {"AcctExchangeGainLoss", "tsOtherAcct", "", "Exchange Gain/Loss", S::Always},
      {"AcctCash", "tsGLAcct", "Sales", "Cash", S::Always},
      {"AcctAccountsReceivable", "tsGLAcct", "Sales", "Acct. Receivable", S::Always},
      {"AcctUnDepositedFunds", "tsGLAcct", "Sales", "UnDeposited Funds", S::UnDepositedFunds},
      {"AcctNotesReceivable", "tsGLAcct", "Sales", "Notes Receivable", S::NotesReceivable},
      {"AcctAccountsPayable", "tsGLAcct", "Purchase", "Acct. Payable", S::Always},
      {"AcctNotesPayable", "tsGLAcct", "Purchase", "Notes Payable", S::NotesPayable},
      {"AcctInventory", "tsGLAcct", "Inventory", "Inventory", S::Always},
      {"AcctPurchaseReturn", "tsGLAcct", "Purchase", "Purchase Return", S::Always},
      {"AcctSalesReturn", "tsGLAcct", "Sales", "Sales Return", S::Always},
      {"AcctRevenue", "tsGLAcct", "Inventory", "Revenue", S::Always},
      {"AcctCOGS", "tsGLAcct", "Inventory", "Cost of Goods Sold", S::Always},
      {"AcctInventoryAdjust", "tsGLAcct", "Inventory", "Inventory Adjust", S::Always},
      {"AcctPurchaseTax", "tsGLAcct", "Purchase", "PurchaseTax", S::Always},
      {"AcctSalesTax", "tsGLAcct", "Sales", "Sales Tax", S::Always},
      {"AcctRetentionTax", "tsGLAcct", "Sales", "Retention Tax", S::RetentionTax},
      {"AcctPurchaseDiscount", "tsGLAcct", "Purchase", "Purchase Discount", S::Always},
      {"AcctSalesDiscount", "tsGLAcct", "Sales", "Sales Discount", S::Always},
      {"AcctPurchaseCharges", "tsGLAcct", "Purchase", "Purchase Charge", S::Always},
      {"AcctSalesCharges", "tsGLAcct", "Sales", "Sales Charge", S::Always},
      {"AcctCurrentEarnings", "tsGLAcct", "Equity", "Current Earnings", S::Always},
      {"AcctRetainedEarnings", "tsGLAcct", "Equity", "Retained Earnings", S::Always},
      {"AcctCreditAdjust", "tsPaymentAdjust", "", "Credit Adjust", S::Always},
      {"AcctDebitAdjust", "tsPaymentAdjust", "", "Debit Adjust", S::Always},
      {"AcctDiscountAdjust", "tsPaymentAdjust", "", "Discount Adjust", S::Always},
      {"AcctFinancialCharges", "tsPaymentAdjust", "", "Financial Charge", S::Always},
      {"AcctDepositBank", "tsCheckManagement", "", "Deposit Bank", S::Always},
      {"AcctIssueBank", "tsCheckManagement", "", "Issue Bank", S::Always},
      {"AcctInterestPaid", "tsCheckManagement", "", "Interest Paid", S::Always},
  };
  return accounts;
}

bool ufAccountShown(TAccountShown Shown, const TAccountVisibility& Visibility) {
  switch (Shown) {
    case TAccountShown::Always: return true;
    case TAccountShown::NotesReceivable: return Visibility.NotesReceivable;
    case TAccountShown::NotesPayable: return Visibility.NotesPayable;
    case TAccountShown::UnDepositedFunds: return Visibility.UnDepositedFunds;
    case TAccountShown::RetentionTax: return Visibility.RetentionTax;
  }
  // Reached only by a value outside the enumeration; such an account is shown, not hidden.
  return true;
}

// These are exactly the keys placed on pnlPhysical in AccountSettings(), so the two lists have to
// change together.
bool ufIsPhysicalAccountKey(std::string_view Key) {
  return Key == "AcctPurchase" || Key == "AcctBeginInventory" || Key == "AcctEndInventory";
}

// The prefix starts the document's settings keys, so "PQ" leads to "PQPrinter" and "PQRemark1";
// renaming one would leave the stored rows unread. Bar-code keys do not follow the prefix ("SO"
// has "BarCodeSaleOrder") and are spelled out. The remark count may not exceed 3, the size of the
// array in TPrintControls.
const std::vector<TPrintDocument>& PrintDocuments() {
  using P = TPaperChoices;
  static const std::vector<TPrintDocument> documents = {
      {"Invoice", "tsInvoice", P::Four, 3, true, true, "BarCodeInvoice"},
      {"PQ", "tsPQ", P::Four, 3, true, true, "BarCodeQuotation"},
      {"RBorrow", "tsRBorrow", P::Lend, 3, false, false, "BarCodeRBorrow"},
      {"Borrow", "tsBorrow", P::Lend, 3, false, false, "BarCodeBorrow"},
      {"RLend", "tsRLend", P::Lend, 3, false, false, "BarCodeRLend"},
      {"Lend", "tsLend", P::Lend, 3, false, false, "BarCodeLend"},
      {"SO", "tsSO", P::Four, 3, true, true, "BarCodeSaleOrder"},
      {"PO", "tsPO", P::Four, 3, true, true, "BarCodePurchaseOrder"},
      {"Receive", "tsReceive", P::Two, 0, false, false, "BarCodeReceive"},
      {"Journal", "tsJournal", P::Two, 0, false, false, ""},
      {"Check", "tsCheck", P::Two, 0, false, false, ""},
      {"Statement", "tsStatement", P::Two, 2, false, false, ""},
  };
  return documents;
}

// Cuts the text at its commas, so a name cannot contain one. "Retail, , Net" gives "Retail", an
// empty name and "Net", and the remaining names stay empty. Text after the last name is ignored,
// which drops the history price that ufPriceDescText appends.
TPriceNames ufPriceNamesFromDesc(std::string_view Desc) {
  TPriceNames names;
  std::string rest = Trim(Desc);
  for (std::string& name : names) {
    const std::size_t comma = rest.find(',');
    // Without a further comma the position is npos, and substr then takes the whole remainder.
    name = Trim(rest.substr(0, comma));
    rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
  }
  return names;
}

// A blank name gets the letter of its position, so an empty third name becomes "C". Names that
// hold text are returned untrimmed.
TPriceNames ufPriceNamesWithDefaults(TPriceNames Names) {
  for (std::size_t i = 0; i < Names.size(); ++i) {
    if (Trim(Names[i]).empty()) Names[i] = std::string(1, static_cast<char>('A' + i));
  }
  return Names;
}

// Every name is followed by a comma, the last one too, which keeps the history price apart from
// the names when ufPriceNamesFromDesc splits the text again.
std::string ufPriceDescText(const TPriceNames& Names, std::string_view HistoryPrice) {
  std::string text;
  for (const std::string& name : ufPriceNamesWithDefaults(Names)) text += name + ", ";
  return text + std::string(HistoryPrice);
}

bool ufIsRateText(std::string_view Text) {
  const std::string text = Trim(Text);
  const auto points = std::count(text.begin(), text.end(), '.');
  const auto digits = std::count_if(text.begin(), text.end(),
                                    [](unsigned char c) { return std::isdigit(c); });
  // Digits and points must account for the whole text, which rules out signs, inner blanks and
  // thousands separators. "5", ".5" and "5." pass; ".", "-5" and "1.2.3" do not.
  return digits > 0 && points <= 1 && static_cast<std::size_t>(digits + points) == text.size();
}

// Stops at the first bad row and throws with its key, which tells the caller which setting was
// refused. Text rows pass with any content, while number rows may not be empty.
void upCheckSettingRows(const std::vector<TSettingRow>& Rows) {
  for (const TSettingRow& row : Rows) {
    const TNumberKind kind = NumberKind(row.Key);
    const std::string text = Trim(row.Value);
    bool valid = kind == TNumberKind::None ||
                 (kind == TNumberKind::Rate && ufIsRateText(text)) ||
                 (kind == TNumberKind::Whole && AllDigits(text));
    // The up-downs of these edits keep their numbers within a range.
    if (valid && kind == TNumberKind::Whole) {
      const std::optional<std::pair<int, int>> range = WholeRange(row.Key);
      // The length is tested before std::stoi so that a long number is refused and not thrown on
      // as out of range. For FiscalYearStartingMonth, "12" passes while "0" and "13" fail.
      valid = !range || (text.size() <= 3 && std::stoi(text) >= range->first &&
                         std::stoi(text) <= range->second);
    }
    if (!valid) throw ESetupInputError(row.Key, std::string(kEnterNumber));
  }
}

void upWriteSettingRows(TTesselDatabase& Company, TTesselTable& SysRsc,
                        const std::vector<TSettingRow>& Rows,
                        const std::function<void()>& AlsoInTransaction) {
  // Comes before the transaction is opened, so a refused entry leaves the database untouched.
  upCheckSettingRows(Rows);
  TDatabaseTransaction transaction(Company);
  for (const TSettingRow& row : Rows) upSetRsc(SysRsc, row.Key, row.Field, row.Value);
  // Runs before Commit so that the caller's changes stand or fall with the settings rows. If it
  // throws, Commit is not reached and the rows are not committed either. An empty function is
  // allowed.
  if (AlsoInTransaction) AlsoInTransaction();
  transaction.Commit();
}

const std::vector<std::string>& NextNumberKeys() {
  static const std::vector<std::string> keys = {
      "PQ_NO",  "RBORROW_NO", "BORROW_NO", "RLEND_NO", "LEND_NO",
      "SO_NO",  "PO_NO",      "INVO_NO",   "VOUCHER_NO", "CREDIT_NO",
      "RECE_NO", "DEBIT_NO",  "REF_NO",    "TRAN_NO",  "JOUR_NO"};
  return keys;
}

// Returns one entry per key in the order given, also for a counter without a row, which has Found
// false and an empty Loaded. The value is kept untrimmed because upSaveNextNumbers later compares
// it with the field exactly.
std::vector<TNextNumber> ufLoadNextNumbers(TTesselTable& IdTable,
                                           const std::vector<std::string>& Keys) {
  TSetupTableScope scope(IdTable);
  IdTable.SetIndexName("");
  std::vector<TNextNumber> result;
  for (const std::string& key : Keys) {
    TNextNumber number{key, "", FindCounter(IdTable, key)};
    if (number.Found) number.Loaded = IdTable.FieldByName("Value")->AsString();
    result.push_back(std::move(number));
  }
  return result;
}

// Returns the keys whose numbers changed since loading; these rows are left alone while the other
// edits are still saved. With "1005" loaded and "1010" typed, a row still at "1005" becomes
// "1010", but one that has reached "1006" keeps it and its key is reported.
std::vector<std::string> upSaveNextNumbers(TTesselTable& IdTable,
                                           const std::vector<TNextNumberEdit>& Edits) {
  std::vector<std::string> moved;
  TSetupTableScope scope(IdTable);
  IdTable.SetIndexName("");
  for (const TNextNumberEdit& edit : Edits) {
    const std::string typed = Trim(edit.Typed);
    // An unchanged number is not written at all, so it cannot set back a counter that has moved on
    // meanwhile. A key without a row is skipped too and is not reported as moved.
    if (typed == Trim(edit.Loaded) || !FindCounter(IdTable, edit.Key)) continue;
    // Edit takes the record lock and reads the row again under it.
    IdTable.Edit();
    // This comparison has to follow Edit; made earlier, it would leave time for another
    // workstation to take a number between the test and the write.
    if (IdTable.FieldByName("Value")->AsString() != edit.Loaded) {
      IdTable.Cancel();
      moved.push_back(edit.Key);
      continue;
    }
    IdTable.FieldByName("Value")->SetAsString(typed);
    // Cleared in the same Post as the new value, so the row is never stored with the new number
    // and the old SalvageNo together.
    IdTable.FieldByName("SalvageNo")->Clear();
    IdTable.Post();
  }
  return moved;
}

// Decides whether the password requirement may be switched on. The order counts: if it was already
// on, nothing else is looked at, and a missing user row is reported before the typed passwords are
// compared.
TPasswordRequiredCheck ufCheckPasswordRequired(bool WasRequired, bool UserRowExists,
                                               bool HasStoredPassword,
                                               std::string_view Password1,
                                               std::string_view Password2) {
  if (WasRequired) return TPasswordRequiredCheck::Allowed;
  if (!UserRowExists) return TPasswordRequiredCheck::NoUserRow;
  const bool confirmed = !Password1.empty() && Password1 == Password2;
  if (confirmed) return TPasswordRequiredCheck::Allowed;
  // Leaving both edits empty relies on the password already stored. Two different entries, such as
  // "abc" and "abd", end in NoPassword even when a stored one exists.
  if (Password1.empty() && Password2.empty() && HasStoredPassword) {
    return TPasswordRequiredCheck::Allowed;
  }
  return TPasswordRequiredCheck::NoPassword;
}

}  // namespace norvik
