#pragma once

// Rows of the company's documents written straight into the fixture
// company's tables, as the entry forms leave them, for the analysis,
// inventory, order and lending report tests and benchmarks: sales and
// purchase documents with their lines, sales and purchase orders, lending
// and borrowing documents and their returns, adjustments and transfers,
// builds with their components, journal lines, budgets, and the customers,
// vendors and sales reps they name. Keys are handed out by the writer
// ("D00001" headers, "L00001" lines, "A00001" other rows) unless the caller
// gives one. Nothing is validated or posted: a test writes exactly the rows
// it reads back.

#include <string>
#include <utility>
#include <vector>

#include "platform/core/currency.h"
#include "platform/core/date_time.h"
#include "platform/core/variant.h"

namespace norvik::test {

// Fields a row sets beyond the typed ones: (field, value).
using TExtraFields = std::vector<std::pair<std::string, Variant>>;

// The header and line tables of a kind of document.
enum class TDocKind {
  Sales,          // INVOHD / INVODT: invoices, credit memos, beginning balances, own types
  Purchase,       // RECEHD / RECEDT: receivings, debit memos, "AP EXPENSE" bills
  SalesOrder,     // SOHD / SODT: quotations "PQ" and sales orders "SO"
  PurchaseOrder,  // POHD / PODT
  Lend,           // SOHDLB / SODTLB
  LendReturn,     // INVOHDLB / INVODTLB
  Borrow,         // POHDLB / PODTLB
  BorrowReturn,   // RECEHDLB / RECEDTLB
};

struct TDocLineRow {
  std::string Id{};  // empty: handed out
  std::string InventId{};
  std::string PartNo{};
  std::string PartDesc{};
  std::string PartType = "I";
  double Qty = 0;
  double UnitPrice = 0;
  Currency ExtPrice;
  double UnitCost = 0;  // written when not zero
  std::string WhhdId{};
  std::string WhNo{};
  std::string CurId{};  // the currency and its rates, written when CurId is given
  double RateFr = 0;
  double RateTo = 0;
  TExtraFields Extra{};  // QTY_SHIP, QTY_CANCEL, QTY_INVO, SODT_ID, IMPORTED ...
};

struct TDocRowSet {
  std::string Id;  // empty: handed out
  std::string No;
  std::string TranType = "INVOICE";
  TDateTime Date = 0;
  std::string PartyId;  // CUST_ID or VEND_ID
  std::string PartyName;
  Currency SubTotal;
  Currency Total;  // zero: SubTotal
  double TotalCost = 0;  // sales headers, written when not zero
  std::string SaleId;    // sales headers
  std::string Region;    // sales headers
  std::vector<TDocLineRow> Lines;
  TExtraFields Extra;
};

// An ADJUST.DB row: an adjustment, receipt, issue, or a transfer from WhNo
// to ToWhNo.
struct TAdjustmentRow {
  std::string Id;
  std::string TranType = "ADJUST";
  TDateTime AdjDate = 0;
  TDateTime TranDate = 0;  // zero: AdjDate
  std::string InventId;
  std::string PartNo;
  std::string WhhdId;
  std::string WhNo;
  std::string ToWhhdId;
  std::string ToWhNo;
  double Qty = 0;
  double PartCost = 0;
};

// A build or unbuild (BUILDHD.DB) with its components (BUILDDT.DB).
struct TBuildComponentRow {
  std::string InventId;
  std::string PartNo;
  double QtyReq = 0;
};
struct TBuildRow {
  std::string Id;
  std::string TranType = "BUILD";
  TDateTime Date = 0;
  std::string InventId;
  std::string PartNo;
  std::string WhhdId;
  std::string WhNo;
  double QtyBuild = 0;
  double PartCost = 0;
  std::vector<TBuildComponentRow> Components;
};

class TDocumentRowsWriter {
 public:
  // Header id of the document written; line ids are set on Doc's lines.
  std::string Document(TDocKind Kind, TDocRowSet& Doc);
  std::string Adjustment(const TAdjustmentRow& Row);
  std::string Build(const TBuildRow& Row);
  // A JOURDT.DB line (no header).
  void JournalLine(const std::string& AcctNo, TDateTime Date, Currency Debit, Currency Credit);
  void Budget(const std::string& AcctNo, int Year, int Month, Currency Amount);

  void Customer(const std::string& Id, const std::string& No, const std::string& Name,
                const TExtraFields& Extra = {});
  void Vendor(const std::string& Id, const std::string& No, const std::string& Name,
              const TExtraFields& Extra = {});
  void SalesRep(const std::string& Id, const std::string& No, const std::string& Name,
                const std::string& Region = "");
  // Appends one row of any company table.
  static void Row(const std::string& Table, const TExtraFields& Values);

 private:
  std::string NextId(char Prefix, int& Counter);
  int headers_ = 0;
  int lines_ = 0;
  int others_ = 0;
};

}  // namespace norvik::test
