#pragma once

// Giving a document its government uniform invoice number: the number the
// period proposes, the tests a number must pass (not held by another
// document, never used by a deleted one, inside a granted range of the
// period and kind), and the assignment, which writes the document's
// government invoice fields and moves the period's next number in one
// transaction. Re-confirming the document's own number moves nothing; the
// last number of the last range is assignable and leaves the next number
// empty (the ranges are used up). Sales documents (invoices "I", credit
// memos "C") live in INVOHD.DB, purchase documents ("R", "D") in RECEHD.DB.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/date_time.h"

namespace norvik {

// The controls a refusal sends the user back to.
enum class TGovField : std::uint8_t { None, Date, Kind, Number, Formula, SellerTaxId, BuyerTaxId, TaxKind };

struct TGovRefusal {
  std::string Message;  // English; empty: accepted
  TGovField Field = TGovField::None;
  explicit operator bool() const { return !Message.empty(); }
};

// What the dialog assigns.
struct TGovInvoiceEntry {
  TDateTime IrsDate = 0;
  int Kind = 0;           // kind of form 1-3 (0: none chosen)
  std::string IrsNo;
  int Formula = 0;        // inspect formula 1-4 (0: none chosen)
  std::string SellerTaxNo;
  std::string BuyerTaxNo;
  int TaxKind = 0;        // 1 taxable, 2 zero tax, 3 exempt (0: none chosen)
};

// The English names of the kinds of form and of the tax kinds, by number 1-3
// ("Unknown" otherwise).
std::string ufGovKindName(int Kind);
std::string ufGovTaxName(int TaxKind);

class TGovInvoiceDocument {
 public:
  // The document of kind Code ("I", "C", "R" or "D") and key Key.
  TGovInvoiceDocument(std::string Code, std::string Key);

  // Reads the document: "Unknown Report Type!" for another code, "Record
  // does not exist!" for a missing key.
  TGovRefusal Open();

  bool Sales() const { return sales_; }
  const std::string& Key() const { return key_; }
  // The stored government invoice number (empty: none yet).
  const std::string& OwnNo() const { return ownNo_; }
  bool HasNo() const { return !ownNo_.empty(); }
  // A stored field of the document's header as text (empty when the table has no such field).
  std::string Stored(const char* Field) const;
  TDateTime StoredDate(const char* Field) const;
  // The company's tax registration number (COMPANY.DB "roc_no").
  static std::string CompanyTaxNo();

  // The period row (IRSHD_ID) of Date's year and month; empty when none.
  static std::string PeriodKey(TDateTime Date);
  // The period's next number of Kind; empty without a period row or kind.
  static std::string NextNoOfPeriod(TDateTime Date, int Kind);
  // Whether a document of this one's table other than itself holds Number.
  bool NoUsed(const std::string& Number) const;
  // Whether a deleted document held Number (any case).
  static bool NoDeleted(const std::string& Number);
  // Whether Number lies in a range of the period and kind. Message explains
  // a failure that is not simply "outside" (a range with differing letters,
  // a number that cannot be read).
  static bool NoInRange(const std::string& PeriodKey, int Kind, const std::string& Number, std::string& Message);
  // The first test Number fails ("" when it may be assigned): not set up,
  // held, deleted, outside the ranges. The document's own number passes.
  TGovRefusal NoRefusal(const std::string& Number, TDateTime Date, int Kind) const;

  // Writes Entry into the document and moves the period's next number, all
  // or nothing; the refusal names what stopped it.
  TGovRefusal Assign(const TGovInvoiceEntry& Entry);

 private:
  std::string code_;
  std::string key_;
  std::string table_;
  bool sales_ = true;
  bool open_ = false;
  std::string ownNo_;
  std::vector<std::pair<std::string, std::string>> stored_;
  std::vector<std::pair<std::string, TDateTime>> storedDates_;
};

}  // namespace norvik
