#pragma once

// The purchase documents in memory: one descriptor per kind (its tables,
// counters, numbering setting, and what its lines move: stock, item costs,
// order quantities, the vendor's balance), and the document itself as its
// header row and line rows, edited without touching any table. The purchase
// store (purchase_store.h) loads and saves it and settles, at save, what it
// moves against the saved version.

#include <optional>
#include <string>
#include <vector>

#include "common/program_settings.h"
#include "documents/document_row.h"
#include "documents/totals.h"
#include "platform/core/currency.h"
#include "platform/core/date_time.h"

namespace norvik {

enum class TPurchaseKind { Receiving, DebitMemo, PurchaseOrder, Borrowing, BorrowReturn };

// How the lines of a kind move warehouse stock. Receipt: on-hand goes up by
// the line's signed QTY, so a receiving line of 10 raises it by 10 and a
// debit memo line, stored as -2, lowers it by 2.
enum class TPurchaseStockRule { None, Receipt };

// Which source lines a kind's lines move (PODT_ID names the source line).
enum class TPurchaseOrderRule {
  None,
  // Receiving lines: QTY_RECE of the purchase order line, or QTY_INVO of
  // the borrowing line for lines imported from a borrowing (IMPORTED "BO").
  ReceivedOrInvoiced,
  // Returns of borrowing: QTY_RECE of the borrowing line.
  BorrowingReturned,
};

struct TPurchaseKindDef {
  TPurchaseKind Kind;
  const char* FormName;     // "frmReceive"
  const char* Caption;      // the form's caption, the audit rows' form name
  const char* TranType;     // TRAN_TYPE of its rows
  const char* HeaderTable;  // "RECEHD.DB"
  const char* LineTable;    // "RECEDT.DB"
  const char* HeaderKey;    // "RECEHD_ID"
  const char* LineKey;      // "RECEDT_ID"
  const char* NumberField;  // "RECE_NO"
  const char* DateField;    // "RECE_DATE"
  const char* NumberIndex;  // index of the header table on the number
  const char* HeaderCounter;
  const char* LineCounter;
  const char* NumberCounter;
  std::string TProgramSettings::*NumberingSetting;  // "Sequential" or date numbers
  const char* RightsName;   // the menu item whose rights the kind takes
  TPurchaseStockRule Stock;
  bool MovesVendorBalance;
  bool TakesPostFlag;       // saved documents are marked for posting
  bool LogsDeletion;        // a deleted document's journal goes to the deletion history
  TPurchaseOrderRule OrderLines;
  bool AverageCost;         // received lines recompute the item's average cost
  bool LastPurchaseCost;    // saved lines set the item's last purchase cost
  bool DateSetsDueDate;     // a new document date recomputes the due date

  // The filter of the kind's tables: TRAN_TYPE = '<type>'.
  std::string Filter() const;
};

const TPurchaseKindDef& ufPurchaseKind(TPurchaseKind Kind);

// On-hand change of a line of Kind with quantity Qty (signed rule).
double ufPurchaseStockDelta(const TPurchaseKindDef& Kind, double Qty);

struct TPurchaseDocument {
  TPurchaseKind Kind = TPurchaseKind::Receiving;
  TDocRow Header;
  std::vector<TDocRow> Lines;
  // Not yet saved: its key and number were drawn for it and go back to
  // their counters when it is cancelled.
  bool IsNew = true;
  // The charge kept by the tax-included switch, per document.
  std::optional<Currency> SavedChargeAmount;

  const TPurchaseKindDef& Def() const { return ufPurchaseKind(Kind); }
  std::string Key() const { return Header.Text(Def().HeaderKey); }
  std::string Number() const { return Header.Text(Def().NumberField); }
  TDateTime DocDate() const { return Header.Date(Def().DateField); }
};

// The totals settings of the company for purchase documents.
TTotalsSettings ufPurchaseTotalsSettings();
// Recomputes every line amount and header total from the lines.
void upRecalcPurchaseDocument(TPurchaseDocument& Doc);
// Deletes the line at Index (a taxable line takes its tax item along) and
// recomputes.
void upDeletePurchaseLine(TPurchaseDocument& Doc, std::size_t Index);

// Header defaults of a new document (key and number are the store's): dates
// (today, or the day after the closing date), tax rate by tax mode,
// misc-charge text, FOB, user, flags; a debit memo is of document type "D",
// its DOC_TYPE the translated "Debit Memo".
void upPurchaseHeaderDefaults(TPurchaseDocument& Doc, TDateTime Today, const TTotalsTranslator& Translate = {});

// DUE_DATE from the document date and TERM (ufDueDate). Runs whenever the
// term changes (also when a vendor brings it) and, for kinds whose
// DateSetsDueDate, when the date changes.
void upSetPurchaseDueDate(TPurchaseDocument& Doc);
// A new document date (already checked against the closing date): the date
// field takes it and, for kinds whose DateSetsDueDate, the due date follows.
void upSetPurchaseDate(TPurchaseDocument& Doc, TDateTime Date);
// New terms typed or picked: TERM takes them and the due date follows.
void upSetPurchaseTerm(TPurchaseDocument& Doc, const std::string& Term);
// A new line: header key, number, kind and vendor copied, user and day.
TDocRow ufNewPurchaseLine(const TPurchaseDocument& Doc, TDateTime Now);

// Copies the vendor's fields (a VENDOR.DB row) into the header. In tax mode
// 2 the vendor's tax code and rate go into this document only. Rates: those
// of the vendor's currency, empty when it has none (1 and 1).
// The due date follows the vendor's terms.
void upApplyVendor(TPurchaseDocument& Doc, const TDocRow& VendorRow, std::optional<TCurrencyRates> Rates,
                   bool CopyCurrencyAlways = false);
// Clears what a vendor brought (the vendor was not found); without terms
// the document is due on its date.
void upClearVendor(TPurchaseDocument& Doc);

// Costs. The exchange factor of a document (home amount = amount x factor):
// RATE_FR / RATE_TO when both are given, else 1.
double ufPurchaseExchangeFactor(const TDocRow& Header);
// The item's average cost after a movement of Qty units worth HomeAmount
// (negative for a movement taken out): (Cost x OnHand + HomeAmount) /
// (OnHand + Qty), a negative OnHand counting as 0, rounded to Decimals.
// When the stock reaches exactly zero the item keeps its cost.
double ufMovingAverageCost(double Cost, double OnHand, double Qty, double HomeAmount, int Decimals);
// A line's unit price in the home currency (the item's last purchase cost):
// converted with the document's rates when multiple currencies are on and
// its currency is a foreign one, rounded to the unit-price decimals.
double ufHomeUnitPrice(const TDocRow& Header, double UnitPrice);
// The price proposed for a new line: the item's last purchase cost in the
// document's currency.
double ufProposedPurchasePrice(const TDocRow& Header, double PurcCost);

// The open quantity of an order line (QTY - QTY_RECE - QTY_CANCEL) or of a
// borrowing line (also less QTY_INVO).
double ufOpenOrderQty(const TDocRow& OrderLine, bool Borrowing);

}  // namespace norvik
