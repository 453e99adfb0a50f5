#pragma once

// The ledger's journals: one JOURHD.DB header and its JOURDT.DB lines. The
// journal types, posting codes and fixed keys every writer uses, the values
// of one journal as a writer hands it over, and the one routine that appends
// a line row, shared by the journal writer and the chart of accounts.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/currency.h"
#include "platform/core/date_time.h"
#include "platform/core/exceptions.h"

namespace norvik {

class TCTable;
class TComponent;
class TDataSet;

// ---- Journal types (Jour_Type) ----------------------------------------------------------
inline constexpr std::string_view kJourTypeGeneral = "GE";
inline constexpr std::string_view kJourTypeCashReceipts = "CR";
inline constexpr std::string_view kJourTypeCashDisbursements = "CD";
inline constexpr std::string_view kJourTypeAD = "AD";
inline constexpr std::string_view kJourTypeBeginningBalance = "BB";

// The English description of a journal type ("General Journal"); empty for
// "AD" and unknown types. Forms translate it before it is stored.
std::string_view ufJournalTypeDesc(std::string_view JourType);

// ---- Posting codes (Post_Code) ----------------------------------------------------------
inline constexpr std::string_view kPostCodeHand = "GL";  // hand entries, beginning balances
inline constexpr std::string_view kPostCodeReceiving = "RC";
inline constexpr std::string_view kPostCodeDebitMemo = "RR";
inline constexpr std::string_view kPostCodeBill = "BL";
inline constexpr std::string_view kPostCodeInvoice = "SA";
inline constexpr std::string_view kPostCodeCreditMemo = "SR";
inline constexpr std::string_view kPostCodeInventoryAdjust = "IA";
inline constexpr std::string_view kPostCodeInventoryReceipt = "IR";
inline constexpr std::string_view kPostCodeInventoryIssue = "II";
inline constexpr std::string_view kPostCodeReceipt = "AR";
inline constexpr std::string_view kPostCodePayment = "AP";
inline constexpr std::string_view kPostCodeBank = "DP";
inline constexpr std::string_view kPostCodeBuild = "BU";
inline constexpr std::string_view kPostCodeCheck = "CK";
inline constexpr std::string_view kPostCodeEndingInventory = "EB";

// ---- The beginning-balance journal -------------------------------------------------------
inline constexpr std::string_view kBegBalJourHdId = "000000";
inline constexpr std::string_view kBegBalJourNo = "BEGBAL";
inline constexpr std::string_view kBeginningBalance = "Beginning Balance";

// ---- Counters and settings ---------------------------------------------------------------
inline constexpr std::string_view kJourHdCounter = "JOURHD_ID";
inline constexpr std::string_view kJourDtCounter = "JOURDT_ID";
inline constexpr std::string_view kJourNoCounter = "JOUR_NO";
// "JournalNo" = this: numbers from the sequential counter; otherwise date numbers.
inline constexpr std::string_view kSequentialNumbers = "Sequential";

// The refusal of a journal that does not balance (the posting's own words).
inline constexpr std::string_view kUnbalancedMessage = "Credit amount not equal Debit amount";

// A journal that cannot be written as asked; nothing of it was written.
class EJournalError : public Exception {
 public:
  using Exception::Exception;
};

enum class TJournalSide { Debit, Credit };

// One amount of a journal, in the journal's currency.
struct TJournalLine {
  std::string AcctNo;
  TJournalSide Side = TJournalSide::Debit;
  Currency Amount;
  // Jour_Desc; empty takes the journal's Note.
  std::string Desc;
  std::string JobNo;
  // The party line (receivable or payable) takes the rounding residue of the
  // conversion, so that the converted journal balances exactly.
  bool Party = false;
};

// A journal as its writer hands it over. Empty JourHdId: a new journal, whose
// key and number come from the counters; otherwise the journal under that key
// and number is written anew.
struct TJournal {
  std::string JourHdId;
  std::string JourNo;
  std::string JourType{kJourTypeGeneral};
  // Empty: the type's description.
  std::string JourTypeDesc;
  std::string PostCode;
  // The source document's key; empty for hand entries.
  std::string HeaderId;
  std::string Note;
  TDateTime JourDate = 0;
  TDateTime TranDate = 0;
  std::string UserId;
  std::string EntryBy;
  std::string ConfirmBy;
  // The currency and rates of the line amounts; they are converted into the
  // home currency with ufExchangeAmountBack (amount x RateFr / RateTo).
  std::string CurId;
  double RateFr = 1;
  double RateTo = 1;
  std::vector<TJournalLine> Lines;
};

// The values of one JOURDT.DB row.
struct TJournalLineRow {
  std::string JourDtId, JourHdId, JourNo, JourType, JourTypeDesc;
  TDateTime JourDate = 0, TranDate = 0;
  std::string GlChartId, AcctNo, AcctName;
  // Only the side that is set is stored; the other stays null.
  bool HasDebit = false, HasCredit = false;
  Currency Debit, Credit;
  std::string JourDesc, JobNo, UserId;
};

// The values of one JOURHD.DB row.
struct TJournalHeaderRow {
  std::string JourHdId, JourNo, JourType, JourTypeDesc;
  TDateTime JourDate = 0, TranDate = 0;
  std::string PostCode, HeaderId, Note;
  Currency TotalDebit, TotalCredit;
  std::string UserId, EntryBy, ConfirmBy;
};

// A closed table component owned by Owner on the table Name of Database.
TCTable* NewLedgerTable(TComponent* Owner, std::string_view Database, std::string_view Name);

// Appends and posts one row to the open JOURDT.DB dataset; texts longer than
// their fields are cut to the width.
void upAppendJournalLine(TDataSet& JourDt, const TJournalLineRow& Row);
// Appends and posts one row to the open JOURHD.DB dataset, the same way.
void upAppendJournalHeader(TDataSet& JourHd, const TJournalHeaderRow& Row);

}  // namespace norvik
