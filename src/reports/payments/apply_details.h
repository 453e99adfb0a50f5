#pragma once

// The payment application details: vendor payments and customer receipts
// with the documents each was applied to, by payment date or by party.
// The work table holds one row per application in fill order; the
// payment's own amounts (paid, cash, check, discount, unapplied, pay type)
// go on its first row only, so every sum of the report counts a payment
// once. A payment without applications keeps one row with no document.
//
// The by-party reports order their payments by name and then by party id
// and break their groups on the id, so two parties of one name never merge.

#include <string>
#include <vector>

#include "reports/common/work_tables.h"

namespace norvik {

class TDataSet;
class TTesselTable;

enum class TApplyDetailKind { PayableByDate, ReceivableByDate, PayableByVendor, ReceivableByCustomer };

struct TApplyDetailDef {
  bool Payable = true;
  bool ByDate = true;
  const char* HeaderTable;   // "APPHD.DB"
  const char* HeaderKey;     // "Apphd_ID"
  const char* LineTable;     // "APPDT.DB", read through index LineIndex
  const char* LineIndex;     // "APPHD_ID"
  const char* DocumentTable; // "RECEHD.DB", looked up on DocumentKey
  const char* DocumentKey;   // "Recehd_ID" (work field and document key)
  const char* NameField;     // "Vend_Name"
  const char* NoField;       // "Vend_No" (by party only)
  const char* IdField;       // "Vend_Id" (by party only)
  const char* GroupField;    // the work field qrpGroup breaks on
};

const TApplyDetailDef& ufApplyDetailDef(TApplyDetailKind Kind);

// The header query, one SQL line per item.
std::vector<std::string> ufApplyDetailSQL(TApplyDetailKind Kind);
// The work table's fields (after IND).
TWorkTableDef ufApplyDetailWorkDef(TApplyDetailKind Kind);

// Appends the rows of every header of Headers (in its order) to Work. Lines
// is the application table on its index by payment id; it is limited to each
// header in turn and left without a range.
void upFillApplyDetail(TApplyDetailKind Kind, TDataSet& Headers, TTesselTable& Lines, TDataSet& Work);

// Looks a document header up by its id: its number and its transaction type;
// both empty for an empty id or a document that no longer exists.
struct TAppliedDocument {
  std::string No;
  std::string Type;
};
TAppliedDocument ufAppliedDocument(TTesselTable& Documents, const std::string& Id);

}  // namespace norvik
