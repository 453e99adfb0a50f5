#pragma once

// The sales documents in memory: one descriptor per kind (its tables,
// counters, numbering setting, filter, and the rules for stock, the
// customer's balance, the posting flag and the source order lines), and the
// document itself as its header row and line rows, edited without touching
// any table. The store (sales_store.h) loads and saves it; what a document
// moves (stock, order quantities, the customer's balance) is settled there,
// at save, against the saved version.
//
// Every piece of state that belongs to a document lives in TSalesDocument,
// so documents open side by side never share a charge, an applied amount or
// a pending stock correction.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/program_settings.h"
#include "documents/document_row.h"
#include "documents/totals.h"
#include "platform/core/currency.h"
#include "platform/core/date_time.h"
#include "platform/core/variant.h"

namespace norvik {

enum class TSalesKind { Invoice, CreditMemo, SalesOrder, Quotation, Lending, LendReturn };

// How the lines of a kind move warehouse stock. Issue: on-hand goes down by
// the line's signed QTY, so an invoice line of 5 lowers it by 5 and a credit
// memo line, stored as -5, raises it by 5.
enum class TStockRule { None, Issue };

// Which source lines a kind's lines move (SODT_ID names the source line).
enum class TOrderLineRule {
  None,
  // Invoice lines: QTY_SHIP of the sales order line, or QTY_INVO of the
  // lending line for lines imported from a lending (IMPORTED "LE").
  ShipOrInvoice,
  // Lend returns: QTY_SHIP of the lending line.
  LendingReturned,
};

struct TSalesKindDef {
  TSalesKind Kind;
  const char* FormName;     // "frmInvoice"
  const char* Caption;      // the form's caption, the audit rows' form name
  const char* TranType;     // TRAN_TYPE of its rows
  const char* HeaderTable;  // "INVOHD.DB"
  const char* LineTable;    // "INVODT.DB"
  const char* HeaderKey;    // "INVOHD_ID"
  const char* LineKey;      // "INVODT_ID"
  const char* NumberField;  // "INVO_NO"
  const char* DateField;    // "INVO_DATE"
  const char* NumberIndex;  // index of the header table on the number
  const char* HeaderCounter;
  const char* LineCounter;
  const char* NumberCounter;
  std::string TProgramSettings::*NumberingSetting;  // "Sequential" or date numbers
  char PrintCode;           // the document print launcher's code
  TStockRule Stock;
  bool MovesCustomerBalance;
  bool TakesPostFlag;       // saved documents are marked for posting
  bool LogsDeletion;        // a deleted document's journal goes to the deletion history
  TOrderLineRule OrderLines;
  bool RetentionTax;        // carries retention tax when the company's switch is on
  bool DateSetsDueDate;     // a new document date recomputes the due date

  // "mnu" + the form name without "frm", with the shared names of the
  // order and lending forms ("mnuSOrder", "mnuBLR").
  std::string RightsMenuName() const;
  // The filter of the kind's tables: TRAN_TYPE = '<type>'.
  std::string Filter() const;
};

const TSalesKindDef& ufSalesKind(TSalesKind Kind);

// On-hand change of a line of Kind with quantity Qty (signed rule).
double ufStockDelta(const TSalesKindDef& Kind, double Qty);

// Sales documents keep their rows as document rows.
using TSalesRow = TDocRow;

// The line as it stood when the document was loaded (the base for what an
// edit moves): warehouse, item, quantity, amount, cost, price, tax.
struct TOldLine {
  std::string PartNo, WhhdId, InventId;
  double Qty = 0;
  Currency ExtPrice, Cost, UnitPrice, TaxAmt;
  Variant Discount;
};
TOldLine ufOldLineOf(const TSalesRow& Line);

struct TSalesDocument {
  TSalesKind Kind = TSalesKind::Invoice;
  TSalesRow Header;
  std::vector<TSalesRow> Lines;
  // Not yet saved: its key and number were drawn for it and go back to
  // their counters when it is cancelled.
  bool IsNew = true;
  // The lines as loaded, by line key (empty for a new document).
  std::map<std::string, TOldLine> OldLines;
  // The charge kept by the tax-included switch, per document.
  std::optional<Currency> SavedChargeAmount;

  const TSalesKindDef& Def() const { return ufSalesKind(Kind); }
  std::string Key() const { return Header.Text(Def().HeaderKey); }
  std::string Number() const { return Header.Text(Def().NumberField); }
  TDateTime DocDate() const { return Header.Date(Def().DateField); }
};

// The totals settings of the company for a document of Kind.
TTotalsSettings ufSalesTotalsSettings(const TSalesKindDef& Kind);
// Recomputes every line amount and header total from the lines (the totals
// engine) and writes them into the rows.
void upRecalcSalesDocument(TSalesDocument& Doc);

// Turns the tax-included switch (TAX_INCL) on or off: on, every priced
// line's discount makes its amount the net of its gross price (the old
// discount kept in PREV_DISC) and the round-off goes into the charge; off,
// the discounts and the charge come back. Returns the refusal (a document
// with tax items) or the round-off notice; the header's TAX_INCL tells
// whether the switch is on.
std::string ufSetSalesTaxIncluded(TSalesDocument& Doc, bool On, const TTotalsTranslator& Translate = {});

// Header defaults of a new document (key and number are the store's): dates
// (today, or the day after the closing date), tax rate by tax mode, the
// retention rate, misc-charge text, FOB, user, flags; a credit memo is of
// document type "C", its DOC_TYPE the translated "Credit Memo".
void upSalesHeaderDefaults(TSalesDocument& Doc, TDateTime Today, const TTotalsTranslator& Translate = {});

// DUE_DATE from the document date and TERM (ufDueDate). Runs whenever the
// term changes (also when a customer brings it) and, for kinds whose
// DateSetsDueDate, when the date changes.
void upSetSalesDueDate(TSalesDocument& Doc);
// A new document date (already checked against the closing date): the date
// field takes it and, for kinds whose DateSetsDueDate, the due date follows.
void upSetSalesDate(TSalesDocument& Doc, TDateTime Date);
// New terms typed or picked: TERM takes them and the due date follows.
void upSetSalesTerm(TSalesDocument& Doc, const std::string& Term);
// A new line: header key, number, kind and customer copied, user and day
// (the line key is the store's, TSalesStore::NewLine).
TSalesRow ufNewSalesLine(const TSalesDocument& Doc, TDateTime Now);

// Attaches the tax item at Index to the line before it (the item number of a
// "T" line was entered) when that line's type is one of TaxableItems, and
// recomputes; returns the refusal, the tax item then carrying no amount.
std::string ufAttachSalesTaxItem(TSalesDocument& Doc, std::size_t Index,
                                 const std::vector<std::string>& TaxableItems);

// Deletes the line at Index of the document; a taxable line takes the tax
// item attached to it along (the item that names it, wherever it stands),
// and a deleted tax item leaves its taxable line without the flag. Every
// line needs its key (TSalesStore::NewLine gives one).
void upDeleteSalesLine(TSalesDocument& Doc, std::size_t Index);

// Copies the customer's fields into the header (CustomerRow: a CUSTOMER.DB
// row); the due date follows the customer's terms. In tax mode 2 the customer's tax code and rate go into this document
// only; the company's sale tax rate is left alone. CurrencyRates: RATE_FR
// and RATE_TO of the customer's currency, empty when it has none (1 and 1).
void upApplyCustomer(TSalesDocument& Doc, const TSalesRow& CustomerRow,
                     std::optional<TCurrencyRates> Rates, double SalesRepCommRate,
                     bool CopyCurrencyAlways = false);
// Clears what a customer brought (the customer was not found); without
// terms the document is due on its date.
void upClearCustomer(TSalesDocument& Doc);

}  // namespace norvik
