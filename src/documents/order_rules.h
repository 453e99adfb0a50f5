#pragma once

// What the sales orders, quotations, credit memos and lendings add to the
// sales documents: the open lines of earlier documents (quotations, sales
// orders, lendings) and their take-over into a later one (an invoice, a
// sales order, a return of lending), the invoice and return lines that took
// quantity from an order or lending line, and the entry rules of the kinds
// (credit memo figures stored negative, the order quantities' display and
// rounding, the scanned line's one unit).
//
// The take-over only changes the document in memory; the quantities of the
// source lines move when the document is saved (the store settles the
// shipped, invoiced and returned quantities against the saved version).

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "documents/sales_document.h"

namespace norvik {

class TCTable;

// A kind of document whose open lines a later document takes over.
enum class TSourceKind { Quotation, SalesOrder, Lending };

// TRAN_TYPE of the kind ("PQ", "SO", "LEND") and its tables.
const char* ufSourceTranType(TSourceKind Kind);
const char* ufSourceHeaderTable(TSourceKind Kind);
const char* ufSourceLineTable(TSourceKind Kind);
// The kind of a TRAN_TYPE; Lending for anything else (as the import asks).
TSourceKind ufSourceKindOf(std::string_view TranType);

// The open quantity of a source line: QTY - QTY_SHIP - QTY_CANCEL, less
// QTY_INVO too on a lending (there QTY_SHIP is what came back and QTY_INVO
// what was sold).
double ufOpenQty(const TSalesRow& Line, TSourceKind Kind);

// A document with open lines: its header and its open lines in key order,
// each carrying its open quantity in QTY_UNSHIP.
struct TSourceDocument {
  TSalesRow Header;
  std::vector<TSalesRow> Lines;
};

// A company table by name, open (the caller's cursor).
using TTableOpener = std::function<TCTable&(std::string_view Name)>;

// The documents of Kind of the customer CustId (every customer when empty)
// that have at least one open line, in key order.
std::vector<TSourceDocument> ufOpenSourceDocuments(const TTableOpener& Tables, TSourceKind Kind,
                                                   const std::string& CustId);

// The lines that took quantity from the source line SodtId of Kind: invoice
// lines (Returned false) or return-of-lending lines (Returned true), as
// INVODT.DB or INVODTLB.DB rows. Invoice lines of a lending are told from
// those of an order by their IMPORTED "LE".
std::vector<TSalesRow> ufDeliveredLines(const TTableOpener& Tables, TSourceKind Kind,
                                        const std::string& SodtId, bool Returned);

// The field names of a company table (the copies take only the fields the
// target table has).
std::set<std::string, TCaseLess> ufTableFieldNames(TCTable& Table);

// What a take-over needs of its caller.
struct TImportEnv {
  // The fields of the target's header and line tables.
  std::set<std::string, TCaseLess> HeaderFields, LineFields;
  // Appends a new line (its key drawn) to the document; its index.
  std::function<std::size_t(TSalesDocument& Doc)> NewLine;
  // The item validation of a line's item number, as typing it does: the
  // line takes the item's fields and unit cost.
  std::function<void(TSalesDocument& Doc, std::size_t Line, const std::string& PartNo)> ValidatePart;
  std::function<std::string(const std::string& English)> Translate;
};

// The question, the note's text and the IMPORTED code of an invoice's
// take-over of documents of TranType (through the dictionary).
struct TImportTexts {
  std::string Question, SourceText, Code;
};
TImportTexts ufInvoiceImportTexts(std::string_view TranType, const TImportEnv& Env);

// "Select Orders" on an invoice: its lines are replaced by the open lines of
// every selected document, in the given order; the header takes the fields
// of Current (the document the user stands on) and keeps its own key and
// number; each line carries its source line's key in SODT_ID, the open
// quantity in QTY and QTY_ORDER and the source code in IMPORTED; NOTE lists
// the numbers taken.
void upImportIntoInvoice(TSalesDocument& Invoice, const TSourceDocument& Current,
                         const std::vector<const TSourceDocument*>& Selected, const TImportEnv& Env);

// "Quotation" on a sales order: its lines are replaced by the open lines of
// the selected quotations (full quantities, as the quotation holds them);
// the header takes Current's fields but keeps its key, number and date. The
// quotations stay as they are.
void upImportQuotations(TSalesDocument& Order, const TSourceDocument& Current,
                        const std::vector<const TSourceDocument*>& Selected, const TImportEnv& Env);

// "Lend" on a return of lending: its lines are replaced by the open lines of
// the lending, each with the open quantity and IMPORTED "LE"; the header
// takes the lending's fields (its number in SO_NO) and keeps its own key and
// number.
void upImportLending(TSalesDocument& Return, const TSourceDocument& Lending, const TImportEnv& Env);

// ---- Entry rules of the kinds ----

// Value rounded half away from zero to Decimals places (the display mask's
// rounding).
double ufRoundDecimals(double Value, int Decimals);

// A figure typed into a credit memo (quantity, discount, charge): rounded to
// Decimals, a positive value stored as its negative; none stays none.
std::optional<double> ufCreditMemoFigure(std::optional<double> Typed, int Decimals);

// The quantity a scanned line starts with: none when the kind's bar-code
// switch is off; 1, or -1 on a credit memo, whose quantities are stored
// negative.
std::optional<double> ufBarCodeQty(TSalesKind Kind);
// Gives the line at Line that one quantity (QTY and QTY_ORDER) when its
// QTY is still empty; returns whether it did.
bool upBarCodeDefaultQty(TSalesDocument& Doc, std::size_t Line);

// Whether Field is a quantity of an order or lending line that shows empty
// for 0 (QTY_SHIP, QTY_INVO, QTY_CANCEL).
bool ufIsOrderQtyField(std::string_view Field);
// Before a save of an order, quotation or lending: those quantities left
// empty become 0 (a quotation's QTY_INVO is left alone).
void upOrderLineDefaults(TSalesDocument& Doc);

}  // namespace norvik
