#pragma once

// The code tables of transaction types and check statuses: reports and graphs
// that sort, total or pivot documents by kind turn the names that documents
// carry into small codes. Three program-wide tables of 60 entries; a load
// writes the entries it reaches and leaves the others as they were.
//
//   table 1, transaction-type codes: BEGBAL 1, CREDITMEMO 2, DEBITMEMO 3,
//     INVOICE 4, RECEIVE 5, then the "AR_TRAN_TYPE" items from 6;
//   table 2, transaction-type indexes: the same names numbered from 0;
//   table 3, check-status codes: the "ReportCheckStatus" items from 0. The
//     bank balance and the check reports share this one table.
//
// The lists are the RscMemo of those SYSRSC.DB rows, comma-separated; each
// item is trimmed and cut to 50 characters, and reading stops at the first
// empty item. Items past the room of a table (55 in tables 1 and 2, 60 in
// table 3) are ignored. Lookups compare whole names exactly; a name that is
// in no entry gives a code no entry carries: 0 in table 1, 255 in tables 2
// and 3 (never 2, which the bank balance acts on).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace norvik {

class TCodeTable {
 public:
  static constexpr int kEntries = 60;
  static constexpr std::size_t kNameLength = 50;

  // Writes the fixed names from entry 0, then the list's items, numbering
  // every entry written from FirstCode up.
  void Load(const std::vector<std::string>& FixedNames, std::string_view List, int FirstCode);
  // The code of the first entry whose name equals Name; Unknown otherwise.
  int Code(std::string_view Name, int Unknown) const;

 private:
  struct TEntry {
    std::string Name;
    int Code = 0;
  };
  std::array<TEntry, kEntries> entries_{};
};

inline constexpr int kUnknownTranTypeCode = 0;
inline constexpr std::uint8_t kUnknownByteCode = 255;

// Loads from the company's SYSRSC.DB.
void upLoadTranTypeCodes();
void upLoadTranTypeIndexes();
void upLoadCheckStatusCodes();
// Loads from a list text (what the settings row holds).
void upLoadTranTypeCodes(std::string_view List);
void upLoadTranTypeIndexes(std::string_view List);
void upLoadCheckStatusCodes(std::string_view List);

int ufTranTypeCode(std::string_view Name);
std::uint8_t ufTranTypeIndex(std::string_view Name);
std::uint8_t ufCheckStatusCode(std::string_view Name);

}  // namespace norvik
