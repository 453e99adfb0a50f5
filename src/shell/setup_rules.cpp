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

bool AllDigits(std::string_view Text) {
  return !Text.empty() &&
         std::all_of(Text.begin(), Text.end(), [](unsigned char c) { return std::isdigit(c); });
}

bool EndsWith(std::string_view Text, std::string_view Tail) {
  return Text.size() >= Tail.size() && Text.substr(Text.size() - Tail.size()) == Tail;
}

enum class TNumberKind { None, Rate, Whole };

// Which rows hold numbers, by key.
TNumberKind NumberKind(std::string_view Key) {
  static const std::vector<std::string_view> rates = {"SaleTax", "RetentionTax", "PurchaseTax"};
  static const std::vector<std::string_view> wholes = {
      "Decimal", "DecimalUP", "FiscalYearStartingMonth", "CostingMethod", "InventoryMethod"};
  if (std::find(rates.begin(), rates.end(), Key) != rates.end()) return TNumberKind::Rate;
  if (EndsWith(Key, "LetterHeadHeight")) return TNumberKind::Rate;
  if (std::find(wholes.begin(), wholes.end(), Key) != wholes.end()) return TNumberKind::Whole;
  if (EndsWith(Key, "NumberOfCopy")) return TNumberKind::Whole;
  return TNumberKind::None;
}


bool FindCounter(TTesselTable& Table, const std::string& Key) {
  return Table.FindKey({Variant(Key)}) && Table.Fields()[0]->AsString() == Key;
}

}  // namespace

std::string ufPaperCode(TPaperChoices Choices, int Item) {
  if (Choices == TPaperChoices::Two) return Item == 0 ? "PrePrint" : "Blank";
  switch (Item) {
    case 0: return "PrePrint";
    case 2: return Choices == TPaperChoices::Four ? "LetterHead" : "Blank";
    case 3: return Choices == TPaperChoices::Four ? "Custom" : "Blank";
    default: return "Blank";
  }
}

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
  if (text.size() > 3) return 100;
  return std::clamp(std::stoi(text), 1, 100);
}

std::string ufLetterHeadUnitCode(int Item) { return Item == 0 ? "in" : "cm"; }
int ufLetterHeadUnitItem(std::string_view Unit) { return Unit == "in" ? 0 : 1; }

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

TPriceNames ufPriceNamesFromDesc(std::string_view Desc) {
  TPriceNames names;
  std::string rest = Trim(Desc);
  for (std::string& name : names) {
    const std::size_t comma = rest.find(',');
    name = Trim(rest.substr(0, comma));
    rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
  }
  return names;
}

TPriceNames ufPriceNamesWithDefaults(TPriceNames Names) {
  for (std::size_t i = 0; i < Names.size(); ++i) {
    if (Trim(Names[i]).empty()) Names[i] = std::string(1, static_cast<char>('A' + i));
  }
  return Names;
}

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
  return digits > 0 && points <= 1 && static_cast<std::size_t>(digits + points) == text.size();
}

void upCheckSettingRows(const std::vector<TSettingRow>& Rows) {
  for (const TSettingRow& row : Rows) {
    const TNumberKind kind = NumberKind(row.Key);
    const bool valid = kind == TNumberKind::None ||
                       (kind == TNumberKind::Rate && ufIsRateText(row.Value)) ||
                       (kind == TNumberKind::Whole && AllDigits(Trim(row.Value)));
    if (!valid) throw ESetupInputError(row.Key, std::string(kEnterNumber));
  }
}

void upWriteSettingRows(TTesselDatabase& Company, TTesselTable& SysRsc,
                        const std::vector<TSettingRow>& Rows,
                        const std::function<void()>& AlsoInTransaction) {
  upCheckSettingRows(Rows);
  TDatabaseTransaction transaction(Company);
  for (const TSettingRow& row : Rows) upSetRsc(SysRsc, row.Key, row.Field, row.Value);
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

std::vector<std::string> upSaveNextNumbers(TTesselTable& IdTable,
                                           const std::vector<TNextNumberEdit>& Edits) {
  std::vector<std::string> moved;
  TSetupTableScope scope(IdTable);
  IdTable.SetIndexName("");
  for (const TNextNumberEdit& edit : Edits) {
    const std::string typed = Trim(edit.Typed);
    if (typed == Trim(edit.Loaded) || !FindCounter(IdTable, edit.Key)) continue;
    // Edit takes the record lock and reads the row again under it.
    IdTable.Edit();
    if (IdTable.FieldByName("Value")->AsString() != edit.Loaded) {
      IdTable.Cancel();
      moved.push_back(edit.Key);
      continue;
    }
    IdTable.FieldByName("Value")->SetAsString(typed);
    IdTable.FieldByName("SalvageNo")->Clear();
    IdTable.Post();
  }
  return moved;
}

TPasswordRequiredCheck ufCheckPasswordRequired(bool WasRequired, bool UserRowExists,
                                               bool HasStoredPassword,
                                               std::string_view Password1,
                                               std::string_view Password2) {
  if (WasRequired) return TPasswordRequiredCheck::Allowed;
  if (!UserRowExists) return TPasswordRequiredCheck::NoUserRow;
  const bool confirmed = !Password1.empty() && Password1 == Password2;
  if (confirmed) return TPasswordRequiredCheck::Allowed;
  if (Password1.empty() && Password2.empty() && HasStoredPassword) {
    return TPasswordRequiredCheck::Allowed;
  }
  return TPasswordRequiredCheck::NoPassword;
}

}  // namespace norvik
