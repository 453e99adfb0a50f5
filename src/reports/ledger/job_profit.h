#pragma once

// Profit and loss by job: the journal lines of revenue ("4"), cost ("5") and
// expense ("6") accounts that carry a job, job by job and by date, with the
// sales or purchase document each journal was posted from, and the job's
// cost, revenue, gross profit, expense and net profit.
//
// The summary report prints the journal lines themselves; the detail report
// copies them into a work table where each journal line of a sales document
// ("SA", "SR") or of a receiving or debit memo ("RC", "RR") is followed by
// the document's item lines ("IH", "RH"), and then filters the expanded
// journal lines away, so the item lines stand in their place. Bills ("BL")
// and other journals keep their journal lines.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/currency.h"
#include "reports/common/work_tables.h"

namespace norvik {

class TDataSet;
class TTesselTable;

inline constexpr const char* kProfitLossByJobSummaryKey = "ProfitLossByJobSummaryReport";
inline constexpr const char* kProfitLossByJobDetailKey = "ProfitLossByJobDetailReport";

// The journal-line query, line by line; the detail report selects the line's
// key before the header's.
std::vector<std::string> ufJobLinesSQL(bool Detail);

// The work table's filter: the journal lines of sales documents and of
// receivings and debit memos drop out.
inline constexpr const char* kJobDetailFilter =
    "(Post_Code <> 'SA') and (Post_Code <> 'SR') and (Post_Code <> 'RC') and (Post_Code <> 'RR')";

enum class TJobClass { None, Revenue, Cost, Expense };
// By the account number's first character: 4 revenue, 5 cost, 6 expense.
TJobClass ufJobClass(std::string_view AcctNo);

bool ufSalesPostCode(std::string_view PostCode);     // "SA", "SR"
bool ufPurchasePostCode(std::string_view PostCode);  // "RC", "RR", "BL"

// What a row of either report adds to its job: the class and the amount.
struct TJobAmount {
  TJobClass Class = TJobClass::None;
  Currency Amount;
};
// A journal line: revenue credit − debit, cost and expense debit − credit.
TJobAmount ufJobLineAmount(std::string_view AcctNo, Currency Debit, Currency Credit);
// A row of the detail work table: an item line of a sales document ("IH")
// counts as revenue under a revenue account and as cost under a cost
// account, one of a purchase document ("RH") as cost; ItemAmount is its
// float amount. Other rows count as journal lines.
TJobAmount ufJobRowAmount(std::string_view PostCode, std::string_view AcctNo, Currency Debit, Currency Credit,
                          double ItemAmount);

struct TJobTotals {
  Currency Cost;
  Currency Revenue;
  Currency Expense;
  void Add(const TJobAmount& Amount);
  Currency GrossProfit() const { return Revenue - Cost; }
  Currency NetProfit() const { return Revenue - Cost - Expense; }
};

// The sales or purchase document a journal was posted from, by the posting
// code and the journal's key; Found false for other codes or when no header
// names the journal. The header table is left on the document found.
struct TJobSourceDocument {
  bool Found = false;
  std::string No;
  std::string TranType;
  std::string PartyName;
};
TJobSourceDocument ufJobSourceDocument(TDataSet& Invohd, TDataSet& Recehd, std::string_view PostCode,
                                       std::string_view JourhdId);

// The detail work table: the query's fields with their types, then PartDesc
// (string 40), Qty and Amount (floats).
TWorkTableDef ufJobDetailTableDef(const TDataSet& Query);

// The tables of the detail fill: the open query, the document headers and
// their lines (each in its primary index), the open, empty work table.
struct TJobDetailSources {
  TDataSet& Query;
  TDataSet& Invohd;
  TTesselTable& Invodt;
  TDataSet& Recehd;
  TTesselTable& Recedt;
  TTesselTable& Work;
};

// Copies every query row into the work table and places each document's item
// lines right after its journal line, in one transaction. Returns the
// number of rows written.
int ParseJobDetail(const TJobDetailSources& Sources);

}  // namespace norvik

namespace norvik {

// The texts of the Ref No., Type and Customer/Note columns of a row: for a
// journal of a sales or purchase document those of the document found
// (empty number and name when it was not found, the journal's own type
// then); for an item line ("IH", "RH") its own, the type translated; for
// other journals the row's own.
struct TJobRowTexts {
  std::string RefNo;
  std::string Type;
  std::string Party;
};
TJobRowTexts ufJobRowTexts(std::string_view PostCode, const TJobSourceDocument& Document, std::string_view JourNo,
                           std::string_view JourTypeDesc, std::string_view JourDesc,
                           const std::function<std::string(std::string_view)>& Translate);

}  // namespace norvik
