#pragma once

// Amounts, taxes and totals of a sales or purchase document: the line amount
// and line tax, the header totals in the four tax modes, retention tax, tax
// items, the tax-included switch and the validations of the amount fields.
//
// The rules work on plain values that the document model fills from its
// tables and writes back; they read no table and show no message. Every
// total is recomputed from all lines each time (upRecalcTotals), so the
// header is a function of its own inputs and the lines, never a running sum
// that an edit could leave wrong.
//
// Money is Currency. Amounts and taxes round to the company's amount
// decimals, costs to the unit-price decimals, half away from zero. Products
// of quantities, prices and percentages are taken exactly in decimal (a
// quantity to 6 decimals, percentages to 4) before that one rounding, so a
// tie such as 2.5 x 1.01 = 2.525 rounds to 2.53 whatever binary floats make
// of it.
//
// Refusals and notices come back as text already passed through the
// settings' translator, phrase by phrase and joined by a carriage return as
// the forms show them; an empty text means accepted.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/locale.h"

#include "platform/core/currency.h"

namespace norvik {

// Turns an English phrase into the user's language; empty keeps English.
using TTotalsTranslator = std::function<std::string(std::string_view)>;

// What the totals need of the company and of the document's kind.
struct TTotalsSettings {
  int Country = 24;  // the company's country code
  int TaxMode = 1;   // 0..3, ufTaxModeOfCountry(Country)
  // Retention tax applies to this document: the company's retention-tax
  // switch is on and the document is an invoice, credit memo or quotation
  // (ufRetentionTaxApplies).
  bool RetentionTax = false;
  int AmountDecimals = 2;     // setting "Decimal"
  int UnitPriceDecimals = 2;  // setting "DecimalUP"
  // Item types (PART_TYPE) that a tax item may follow (setting "TaxableItems").
  std::vector<std::string> TaxableItems;
  TTotalsTranslator Translate;

  // Settings of a company in Country with its tax mode.
  static TTotalsSettings ForCountry(int Country);
};

// Whether retention tax applies to a document of TranType ("INVOICE",
// "CREDITMEMO" and "PQ" carry it) when the company's switch is on.
bool ufRetentionTaxApplies(bool CompanyRetentionTax, std::string_view TranType);

// One line. Inputs are the line's fields; ExtPrice, TaxAmt and TaxFlag are
// written by upRecalcTotals.
struct TDocumentLine {
  // Identifies the line within its document (its record key); a tax item
  // names the line it taxes by this key, so inserting, moving or deleting
  // other lines never moves the tax to another line.
  std::string Key;
  std::string PartType;  // "T" (any case) marks a tax item
  std::optional<double> Qty;
  // The unit price; on a tax item the tax percentage of its taxable line.
  Currency UnitPrice;
  // Discount percent; in country 14 the percentage of the price charged,
  // empty counting as 100.
  std::optional<double> DiscPct;
  // The discount kept while the tax-included switch is on.
  std::optional<double> PrevDisc;
  double LiTaxRate = 0;  // percent
  std::string TaxCode;
  Currency UnitCost;
  // On a tax item: the Key of its taxable line; empty when it is not attached.
  std::string TaxItemOf;

  Currency ExtPrice;
  Currency TaxAmt;
  bool TaxFlag = false;  // a taxable line with a tax item, and that tax item
};

// The header fields the totals read (inputs) and write (the rest).
struct TDocumentHeader {
  double TaxRate = 0;     // percent
  double TaxRateRet = 0;  // retention percent
  Currency DiscAmt;
  Currency CharAmt;
  std::string CharDesc;
  Currency ApplAmt;
  double CommRate = 0;  // sales rep's commission percent
  bool TaxIncl = false;

  Currency SubTotal;     // sum of line amounts
  Currency TaxAble;      // amounts of lines with a line tax
  Currency TaxExempt;    // amounts of the other lines
  Currency LiTaxTotal;   // sum of line taxes
  Currency Taxable;      // SubTotal - DiscAmt + LiTaxTotal (not stored)
  Currency TaxTotal;
  Currency TaxTotalRet;  // retention tax
  Currency Total;
  Currency Balance;      // Total - ApplAmt
  Currency TotalCost;    // sum of QTY x UNIT_COST
  Currency CommAmt;      // commission on Taxable (not stored)
};

struct TDocument {
  TDocumentHeader Header;
  std::vector<TDocumentLine> Lines;
  // The charge as it was when the tax-included switch was last turned on in
  // this document; empty until then. Belongs to the document, so documents
  // open side by side never share it.
  std::optional<Currency> SavedChargeAmount;
};

struct TLineAmounts {
  Currency ExtPrice;
  Currency TaxAmt;
};

// Amount and tax of an ordinary line (not a tax item):
// A = QTY x UNIT_PRICE x (100 - DISC_PCT) / 100 (country 14: x DISC_PCT / 100),
// EXT_PRICE = A rounded, TAX_AMT = LI_TAX_RATE % of A rounded; in tax mode 0
// in country 15 the header rate on lines of tax code "Y" and no tax on others.
TLineAmounts ufCalcLineAmount(const TDocumentLine& Line, const TDocumentHeader& Header,
                              const TTotalsSettings& Settings);

// Recomputes every line's amount, tax and tax flag and every header total
// from the inputs alone.
void upRecalcTotals(TDocument& Doc, const TTotalsSettings& Settings);

// Attaches the tax item at Index to the line before it when the rules allow,
// and recomputes. Returns the refusal (the tax item is then detached and
// carries no amount), or empty. A line that is not a tax item is only
// detached. The line before must have a Key.
std::string ufCalcTaxItem(TDocument& Doc, std::size_t Index, const TTotalsSettings& Settings);
// Whether any line is an attached tax item or carries one.
bool ufHasTaxItems(const TDocument& Doc);

// Deletes the line at Index with the tax item attached to it, if any (a
// deleted tax item leaves its taxable line without the flag), and recomputes.
void upDeleteLine(TDocument& Doc, std::size_t Index, const TTotalsSettings& Settings);

struct TTaxIncludedResult {
  bool Accepted = false;  // the switch is on now
  std::string Message;    // the refusal, or the round-off notice; may be empty
};
// Turns the tax-included switch on: prices are taken as gross, each line's
// discount is set so that its amount is the net price, and the round-off
// goes into the charge.
TTaxIncludedResult ufTaxIncludedOn(TDocument& Doc, const TTotalsSettings& Settings);
// Turns it off: every discount and the charge go back to what they were.
void upTaxIncludedOff(TDocument& Doc, const TTotalsSettings& Settings);

// Validations of typed values; each returns the refusal or empty.
std::string ufDiscountRefusal(std::optional<double> DiscPct, const TTotalsSettings& Settings);
std::string ufUnitPriceRefusal(double UnitPrice, const TTotalsSettings& Settings);
std::string ufRetentionRateRefusal(double TaxRateRet, double TaxRate, const TTotalsSettings& Settings);

}  // namespace norvik
