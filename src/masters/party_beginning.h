#pragma once

// Customer and vendor beginning balances: a new party's open documents from
// before the company used the program, one row each (number, date, open
// amount, terms). The rows are kept here, in memory, while they are typed;
// their sum is the party's beginning balance BEG_BAL and its current balance
// CURR_BAL. When the party is saved, inside the master's save transaction,
// every row becomes a "BEGBAL" header of the party's side (INVOHD.DB or
// RECEHD.DB) with one line (INVODT.DB or RECEDT.DB) on the reserved
// beginning-balance item (PART_TYPE "B"), which is created when missing.
// Every row gets its line whatever its sign, so credit balances are complete
// documents too. A failure rolls the master, the rows, the lines and the item
// back together.
//
// The page is offered only to a party without balance, beginning balance or
// document.

#include <functional>
#include <string>
#include <vector>

#include "masters/party_tables.h"
#include "platform/core/currency.h"
#include "platform/core/date_time.h"

namespace norvik {

class TCTable;
class TDataSet;

// What differs between the customer's side and the vendor's.
struct TBegBalSide {
  const TPartyTables* Party;
  const char* Lines;          // "INVODT.DB"
  const char* LineKey;        // "INVODT_ID"
  const char* HeaderCounter;  // "INVOHD_ID"
  const char* LineCounter;    // "INVODT_ID"
  bool Vendor;
};

extern const TBegBalSide kCustomerBegBal;
extern const TBegBalSide kVendorBegBal;

// One opening document as typed.
struct TBegBalRow {
  std::string DocNo;
  TDateTime DocDate = 0;
  Currency Balance;
  std::string Term;
};

inline constexpr const char* kBegBalTranType = "BEGBAL";
inline constexpr const char* kBegBalPartType = "B";
inline constexpr const char* kBegBalItemName = "Beginning Balance";
inline constexpr const char* kBegBalDeleteAll = "Are you sure you want to delete all records ?";

// The party has no balance, no beginning balance and no document: its
// beginning balances may be entered. Master stands on the party.
bool ufBegBalPageAllowed(const TBegBalSide& Side, TCTable& Master);

class TPartyBeginning {
 public:
  explicit TPartyBeginning(const TBegBalSide& Side) : side_(Side) {}

  const TBegBalSide& Side() const { return side_; }
  std::vector<TBegBalRow>& Rows() { return rows_; }
  const std::vector<TBegBalRow>& Rows() const { return rows_; }
  // The sum of the rows' open amounts.
  Currency PendingSum() const;
  bool Pending() const { return !rows_.empty(); }

  // A new row dated Today with the party's terms.
  TBegBalRow& AddRow(TDateTime Today, const std::string& Term);
  // Puts the sum into the master record (in edit or insert; put in edit when
  // browsing): BEG_BAL := the sum, CURR_BAL moved by the change of the sum.
  void upApplyToMaster(TCTable& Master);
  // Drops the rows; the master's balances are the caller's (a cancel undoes them).
  void Clear();

  // Hooks the writing of the rows to the posting of Master (the party's
  // table), which the master's save does inside its transaction; Detach
  // (or the destructor) puts the table's own handler back.
  void Attach(TCTable& Master);
  void Detach();
  ~TPartyBeginning();
  TPartyBeginning(const TPartyBeginning&) = delete;
  TPartyBeginning& operator=(const TPartyBeginning&) = delete;

  // Called before each row written with the table's name; what it raises
  // fails the save (tests inject failures with it).
  std::function<void(const std::string& TableName)> BeforeWrite;

  // A row written by a save: its header's key, its number and the audit
  // note (the first 30 characters of the party's name, ", " and the amount).
  struct TWrittenRow {
    std::string HeaderId, DocNo, Note;
  };
  // The rows written since the last call whose headers are stored, that is
  // whose save committed; the others are forgotten.
  std::vector<TWrittenRow> upTakeCommitted();

  // Writes the rows, their lines and (when missing) the item for the party
  // Master stands on, which has just been posted; called inside the
  // master's save transaction. Nothing happens without rows. The rows are
  // dropped once written.
  void upWriteRows(TDataSet& Master, TDateTime Now, const std::string& UserId);

 private:
  const TBegBalSide& side_;
  std::vector<TBegBalRow> rows_;
  Currency applied_;  // the sum last put into the master
  std::vector<TWrittenRow> written_;
  TCTable* master_ = nullptr;
  std::function<void(TDataSet*)> masterAfterPost_;
};

}  // namespace norvik
