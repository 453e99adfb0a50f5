#pragma once

// Rules of the setup dialog that hold apart from its controls: the paper,
// page-size and copies encodings, which account settings a country shows, the
// price level names, the checks every input passes before any row is written,
// the settings rows written in one transaction, and the next document numbers
// written back only where the user changed them.

#include <array>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace norvik {

class TTesselDatabase;
class TTesselTable;

// ---- Printing settings ----

// How a document's "Paper" radio group is stored.
enum class TPaperChoices {
  Four,  // "PrePrint", "Blank", "LetterHead", "Custom"; unknown loads as "Blank"
  Two,   // receive, journal, check, statement: unknown loads as "PrePrint"
  Lend,  // lend, borrow and their returns: two items, unknown loads as "Blank"
};
std::string ufPaperCode(TPaperChoices Choices, int Item);
int ufPaperItem(TPaperChoices Choices, std::string_view Code);
// "HALF-PAGE", "3/4-PAGE", "FULL-PAGE" for the items 0, 1, 2; unknown loads as 2.
std::string ufPageSizeCode(int Item);
int ufPageSizeItem(std::string_view Code);
// The copies of a typed text: nothing for a text that is not a whole number,
// else the number kept within 1 to 100.
std::optional<int> ufCopiesValue(std::string_view Text);
// "in" for item 0 and "cm" otherwise; loading selects 0 only for "in".
std::string ufLetterHeadUnitCode(int Item);
int ufLetterHeadUnitItem(std::string_view Unit);

// ---- Account settings shown per country ----

struct TAccountVisibility {
  bool NotesReceivable = false;
  bool NotesPayable = false;
  bool UnDepositedFunds = true;
  bool PaymentAdjustTab = true;
  bool RetentionTax = false;
};
TAccountVisibility ufAccountVisibility(int Country, bool RetentionTaxMode);

// Where a default posting account shows.
enum class TAccountShown { Always, NotesReceivable, NotesPayable, UnDepositedFunds, RetentionTax };

struct TAccountSetting {
  std::string_view Key;    // settings row, and the combo's name after "cbp"
  std::string_view Page;   // "tsGLAcct", "tsOtherAcct", "pnlPhysical", ...
  std::string_view Group;  // the group box on the Chart of Accounts page, else empty
  std::string_view Label;
  TAccountShown Shown;
};
// The 35 default posting accounts, in the order they are saved.
const std::vector<TAccountSetting>& AccountSettings();
bool ufAccountShown(TAccountShown Shown, const TAccountVisibility& Visibility);
// The accounts only the physical count method posts to.
bool ufIsPhysicalAccountKey(std::string_view Key);

// ---- Document printing ----

struct TPrintDocument {
  std::string_view Prefix;  // "PQ": keys "PQPrinter", "PQPaper", ...
  std::string_view Page;
  TPaperChoices Paper;
  int Remarks;      // remark edits, 0 to 3
  bool LetterHead;  // height and unit
  bool Customize;   // a "Customize..." button
  std::string_view BarCodeKey;  // empty: no bar-code switch
};
// The documents whose printing the dialog edits, in the order they are saved.
const std::vector<TPrintDocument>& PrintDocuments();

// ---- Price level names ----

using TPriceNames = std::array<std::string, 5>;
// The first five items of the "Price_Desc" row, each trimmed.
TPriceNames ufPriceNamesFromDesc(std::string_view Desc);
// A blank name becomes its level letter "A" to "E".
TPriceNames ufPriceNamesWithDefaults(TPriceNames Names);
// The five names (blank ones as their letter) and HistoryPrice joined with ", ".
std::string ufPriceDescText(const TPriceNames& Names, std::string_view HistoryPrice);

// ---- Settings rows written by OK ----

struct TSettingRow {
  std::string Key;
  std::string Field;  // "RscData", "RscMemo" or "RscBinary"
  std::string Value;
};

// An input that may not be written; Key names the row it was meant for.
class ESetupInputError : public std::runtime_error {
 public:
  ESetupInputError(std::string Key, const std::string& Message)
      : std::runtime_error(Message), key_(std::move(Key)) {}
  const std::string& Key() const { return key_; }

 private:
  std::string key_;
};

// True for digits with at most one decimal point and at least one digit.
bool ufIsRateText(std::string_view Text);
// Raises ESetupInputError "Please enter a number." at the first row whose key
// holds a number (tax rates, letterhead heights, copies, decimals, fiscal
// month, list indexes) and whose text is not one.
void upCheckSettingRows(const std::vector<TSettingRow>& Rows);
// Checks every row first, then writes them all and runs AlsoInTransaction
// (the chart and category changes) in one transaction of Company: a failure
// leaves every row as it was.
void upWriteSettingRows(TTesselDatabase& Company, TTesselTable& SysRsc,
                        const std::vector<TSettingRow>& Rows,
                        const std::function<void()>& AlsoInTransaction = {});

// ---- Next document numbers ----

// The counters of the Next No. edits, in loading order.
const std::vector<std::string>& NextNumberKeys();

struct TNextNumber {
  std::string Key;
  std::string Loaded;  // the counter's value when the dialog loaded
  bool Found = false;  // the counter row exists
};
// The values of Keys' counter rows; the table is closed afterwards.
std::vector<TNextNumber> ufLoadNextNumbers(TTesselTable& IdTable,
                                           const std::vector<std::string>& Keys);

struct TNextNumberEdit {
  std::string Key;
  std::string Loaded;
  std::string Typed;
};
// Writes each typed number that differs from the loaded one, clearing the
// counter's released numbers. Each row is locked and compared with the value
// read at load: a counter another workstation has moved meanwhile is left as
// it is and its key returned. Unchanged counters are not touched.
std::vector<std::string> upSaveNextNumbers(TTesselTable& IdTable,
                                           const std::vector<TNextNumberEdit>& Edits);

// ---- Password requirement ----

enum class TPasswordRequiredCheck { Allowed, NoUserRow, NoPassword };
// Switching the requirement on needs the logged-in user's row and a password:
// a non-empty one confirmed in this OK, or one already stored. Otherwise
// nobody could log in after the next start.
TPasswordRequiredCheck ufCheckPasswordRequired(bool WasRequired, bool UserRowExists,
                                               bool HasStoredPassword,
                                               std::string_view Password1,
                                               std::string_view Password2);

}  // namespace norvik
