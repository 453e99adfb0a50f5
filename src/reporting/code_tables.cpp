/*
 * Turns names into small codes through three tables that live as long as the program. A load takes
 * its list from a settings row or from the caller, and both routes end in TCodeTable::Load; the
 * lookups only read. Until a table has been loaded, a lookup in it gives its unknown code.
 */
#include "reporting/code_tables.h"

#include "common/settings_rows.h"
#include "common/text_helpers.h"
#include "engine/query/dataset/program_table.h"
#include "reporting/criteria_store.h"

namespace norvik {

namespace {

// The order fixes the codes: a name inserted here also shifts the number of every list item.
const std::vector<std::string>& FixedTranTypes() {
  static const std::vector<std::string> names = {"BEGBAL", "CREDITMEMO", "DEBITMEMO", "INVOICE",
                                                 "RECEIVE"};
  return names;
}

TCodeTable& TranTypeCodes() {
  static TCodeTable table;
  return table;
}
TCodeTable& TranTypeIndexes() {
  static TCodeTable table;
  return table;
}
TCodeTable& CheckStatusCodes() {
  static TCodeTable table;
  return table;
}

std::string SettingsList(std::string_view RscName) {
  TCTable table(nullptr);
  table.SetDatabaseName(kCompanyDatabase);
  table.SetTableName("SYSRSC.DB");
  return ufGetRsc(table, RscName, "RscMemo");
}

}  // namespace

// Entry and code advance together: after the five fixed names, with FirstCode 1, the first list
// item lands in entry 5 with code 6. FixedNames must hold at most kEntries names, as only the list
// loop tests for room.
void TCodeTable::Load(const std::vector<std::string>& FixedNames, std::string_view List,
                      int FirstCode) {
  int entry = 0;
  for (const std::string& name : FixedNames) {
    entries_[entry] = {name, FirstCode + entry};
    ++entry;
  }
  std::string rest(List);
  while (entry < kEntries) {
    std::string item = ufGetToken(rest, ',');
    if (item.empty()) break;
    if (item.size() > kNameLength) item.resize(kNameLength);
    entries_[entry] = {item, FirstCode + entry};
    ++entry;
  }
}

// The first match wins: a list item that repeats INVOICE is stored too, but table 1 still answers
// with the fixed entry's code 4.
int TCodeTable::Code(std::string_view Name, int Unknown) const {
  for (const TEntry& entry : entries_) {
    // An entry no load reached has no name and matches nothing.
    if (!entry.Name.empty() && entry.Name == Name) return entry.Code;
  }
  return Unknown;
}

void upLoadTranTypeCodes(std::string_view List) {
  TranTypeCodes().Load(FixedTranTypes(), List, 1);
}
void upLoadTranTypeIndexes(std::string_view List) {
  TranTypeIndexes().Load(FixedTranTypes(), List, 0);
}
void upLoadCheckStatusCodes(std::string_view List) {
  CheckStatusCodes().Load({}, List, 0);
}

void upLoadTranTypeCodes() {
  upLoadTranTypeCodes(SettingsList("AR_TRAN_TYPE"));
}
void upLoadTranTypeIndexes() {
  upLoadTranTypeIndexes(SettingsList("AR_TRAN_TYPE"));
}
void upLoadCheckStatusCodes() {
  upLoadCheckStatusCodes(SettingsList("ReportCheckStatus"));
}

int ufTranTypeCode(std::string_view Name) {
  return TranTypeCodes().Code(Name, kUnknownTranTypeCode);
}
std::uint8_t ufTranTypeIndex(std::string_view Name) {
  // Fits a byte: indexes end at 59 and the unknown code is 255.
  return static_cast<std::uint8_t>(TranTypeIndexes().Code(Name, kUnknownByteCode));
}
std::uint8_t ufCheckStatusCode(std::string_view Name) {
  return static_cast<std::uint8_t>(CheckStatusCodes().Code(Name, kUnknownByteCode));
}

}  // namespace norvik
