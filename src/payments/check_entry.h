#pragma once

// Check entry: a post-dated check recorded on its own (an ARBATCH.DB or
// APBATCH.DB row without a payment header) with its entry journal, the
// check against its offset account and the party's notes account.
//
// The check being entered is held in memory; a save writes the check and
// its journal in one transaction (a stored check keeps its journal's key and
// number, its lines are replaced), a delete removes the check, the journal
// and its lines together. A check the manager moved beyond its first status
// is locked here.

#include <string>
#include <vector>

#include "payments/check_status.h"

namespace norvik {

inline constexpr const char* kNewCheckStatus = "NEW-CHECK";
inline constexpr const char* kCheckLocked =
    "Current Check Status has been posted...  If you want to edit it,  Please use Check Management to revert Check "
    "Status.";
inline constexpr const char* kEnterAllData = "You must enter all data before saving.";

// The six inputs a check needs before it is saved.
inline constexpr const char* kCheckEntryInputs[] = {"CHECK_NO", "CHECK_TYPE", "", "CHECK_AMT", "BANK_NO",
                                                    "OFFSET_ACCT"};

// Whether check entry may change a check whose STATUS is Status: empty,
// "NEW-CHECK", or containing the (translated) Received or Issued.
bool ufCheckEntryEditable(std::string_view Status, std::string_view Received, std::string_view Issued);

struct TOpenCheck {
  TCheckSide Side = TCheckSide::Receivable;
  TDocRow Row;
  bool IsNew = true;
  TDocRow Stored;  // as loaded (empty for a new check)
  std::string Key() const { return Row.Text("BAT_ID"); }
};

class TCheckEntryStore : public TDocumentStore {
 public:
  TCheckEntryStore(TCheckSide Side, TDocumentStoreEnv Env = {});
  const TCheckSideDef& Def() const { return ufCheckSide(side_); }

  // A new check with its key drawn and its defaults (dated today, Tran_Type
  // "C"). Refused without the add right.
  TStoreResult NewCheck(TOpenCheck& Check);
  TStoreResult Load(const std::string& BatId, TOpenCheck& Check);
  // The keys of the side's checks in key order.
  std::vector<std::string> ufKeys();

  // Whether the check may be changed here (its status).
  bool Editable(const TOpenCheck& Check) const;
  // Whether every input is filled.
  bool Complete(const TDocRow& Row) const;

  // Writes the check and its entry journal in one transaction. Refused,
  // writing nothing: without the right, with an input empty, a locked
  // check, the party's notes account or the offset account empty, or a
  // check another workstation changed since it was loaded.
  TStoreResult Save(TOpenCheck& Check);
  // Deletes the stored check with its journal in one transaction.
  TStoreResult Delete(TOpenCheck& Check);

  void SetBeforeWrite(std::function<void(const std::string& TableName)> Hook) { env_.BeforeWrite = std::move(Hook); }

 private:
  // The party's field FieldName, the party found by its name; empty when
  // there is none. Gives the party's key in PartyId.
  std::string PartyField(const std::string& Name, const char* FieldName, std::string& PartyId);
  TCheckSide side_;
};

}  // namespace norvik
