#include "documents/totals.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace norvik {

namespace {

using Int128 = __int128;

// An exact decimal: Num / 10^Scale.
struct TDecimal {
  Int128 Num = 0;
  int Scale = 0;
};

Int128 PowerOfTen(int n) {
  Int128 p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

// Amounts beyond what the products below can hold are out of the money range
// anyway: they fail as a Currency overflow does.
Int128 CheckedMul(Int128 a, Int128 b) {
  Int128 r = 0;
  if (__builtin_mul_overflow(a, b, &r)) throw EInvalidOp();
  return r;
}

TDecimal Times(TDecimal a, TDecimal b) { return {CheckedMul(a.Num, b.Num), a.Scale + b.Scale}; }

// A float field's value to Digits decimals, nearest, ties away from zero.
TDecimal FromFloat(double x, int digits) {
  const double scaled = x * static_cast<double>(PowerOfTen(digits));
  if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.0e18) throw EInvalidOp();
  return {static_cast<Int128>(std::llround(scaled)), digits};
}

TDecimal FromMoney(Currency c) { return {c.Raw(), 4}; }

// Percent as a factor: 8.25 -> 0.0825 (rates are kept to 4 decimals).
TDecimal Percent(double rate) {
  TDecimal d = FromFloat(rate, 4);
  d.Scale += 2;
  return d;
}

// Num / Den rounded to the nearest integer, ties away from zero.
Int128 DivideRounded(Int128 num, Int128 den) {
  if (den < 0) {
    num = -num;
    den = -den;
  }
  Int128 q = num / den;
  const Int128 r = num % den;
  if ((r < 0 ? -r : r) * 2 >= den) q += num < 0 ? -1 : 1;
  return q;
}

// The one rounding of money: to Decimals (0..4), ties away from zero.
Currency RoundTo(TDecimal d, int decimals) {
  decimals = std::clamp(decimals, 0, 4);
  Int128 units = d.Scale >= decimals ? DivideRounded(d.Num, PowerOfTen(d.Scale - decimals))
                                     : CheckedMul(d.Num, PowerOfTen(decimals - d.Scale));
  const Int128 raw = CheckedMul(units, PowerOfTen(4 - decimals));
  if (raw > INT64_MAX || raw < INT64_MIN) throw EInvalidOp();
  return Currency::FromRaw(static_cast<std::int64_t>(raw));
}

std::string Phrase(const TTotalsSettings& s, std::string_view text) {
  return s.Translate ? s.Translate(text) : std::string(text);
}

// Phrases translated one by one and joined by a carriage return.
std::string Message(const TTotalsSettings& s, std::initializer_list<std::string_view> phrases) {
  std::string text;
  for (std::string_view p : phrases) {
    if (!text.empty()) text += '\r';
    text += Phrase(s, p);
  }
  return text;
}

bool IsTaxItem(const TDocumentLine& line) {
  return line.PartType.size() == 1 && (line.PartType[0] == 'T' || line.PartType[0] == 't');
}

// The index of the taxable line a tax item is attached to.
std::optional<std::size_t> TaxedLine(const TDocument& doc, const TDocumentLine& taxItem) {
  if (!IsTaxItem(taxItem) || taxItem.TaxItemOf.empty()) return std::nullopt;
  for (std::size_t i = 0; i < doc.Lines.size(); ++i)
    if (doc.Lines[i].Key == taxItem.TaxItemOf && !IsTaxItem(doc.Lines[i])) return i;
  return std::nullopt;
}

// Why the tax item at Index may not be attached to the line before it.
std::string TaxItemRefusal(const TDocument& doc, std::size_t index, const TTotalsSettings& s) {
  if (doc.Header.TaxIncl) return Message(s, {"You have selected tax included.", "Cannot add tax item."});
  const auto& types = s.TaxableItems;
  if (index == 0 || IsTaxItem(doc.Lines[index - 1]) ||
      std::find(types.begin(), types.end(), doc.Lines[index - 1].PartType) == types.end())
    return Message(s, {"Invalid input.", "Tax item must immediately follows a taxable item."});
  return {};
}

// The line amount A = QTY x UNIT_PRICE x the charged share of the price.
TDecimal LineAmount(const TDocumentLine& line, int country) {
  const TDecimal qty = FromFloat(line.Qty.value_or(0), 6);
  // The share charged, as a percentage: in country 14 the discount column
  // holds it (empty = all of it); elsewhere it is 100 less the discount.
  TDecimal share;
  if (country == 14) {
    share = line.DiscPct ? FromFloat(*line.DiscPct, 4) : TDecimal{100, 0};
  } else {
    const TDecimal disc = FromFloat(line.DiscPct.value_or(0), 4);
    share = {100 * PowerOfTen(4) - disc.Num, 4};
  }
  share.Scale += 2;
  return Times(Times(qty, FromMoney(line.UnitPrice)), share);
}

Currency PercentOf(double rate, Currency amount, int decimals) {
  return RoundTo(Times(Percent(rate), FromMoney(amount)), decimals);
}

void RecalcHeader(TDocumentHeader& h, const TTotalsSettings& s) {
  const int dec = s.AmountDecimals;
  h.Taxable = h.SubTotal - h.DiscAmt + h.LiTaxTotal;
  h.TaxTotalRet = Currency();
  switch (s.TaxMode) {
    case 0:
      h.TaxTotal = (s.Country == 19 || s.Country == 15) ? PercentOf(h.TaxRate, h.TaxAble, dec) : h.LiTaxTotal;
      h.Total = h.SubTotal + h.TaxTotal + h.CharAmt - h.DiscAmt;
      break;
    case 3:
      h.TaxTotal = PercentOf(h.TaxRate, h.Taxable, dec);
      h.Total = h.Taxable + h.TaxTotal + h.CharAmt;
      break;
    default:
      h.TaxTotal = PercentOf(h.TaxRate, h.SubTotal - h.DiscAmt, dec);
      if (s.RetentionTax) h.TaxTotalRet = PercentOf(h.TaxRateRet, h.Taxable, dec);
      h.Total = h.Taxable + h.TaxTotal + h.CharAmt - h.TaxTotalRet;
      break;
  }
  h.Balance = h.Total - h.ApplAmt;
  h.CommAmt = PercentOf(h.CommRate, h.Taxable, dec);
}

// The discount (to 2 decimals, as "%5.2f" leaves it) that brings a line whose
// full-price amount is Full down to Ext / D, D = 1 + rate % (- retention %).
double TaxIncludedDiscount(Currency ext, Currency full, const TDocumentHeader& h, const TTotalsSettings& s) {
  Int128 d = 100 * PowerOfTen(4) + FromFloat(h.TaxRate, 4).Num;  // D x 10^6
  if (s.RetentionTax) d -= FromFloat(h.TaxRateRet, 4).Num;
  if (d <= 0) throw EInvalidOp();
  const Int128 den = CheckedMul(d, full.Raw());
  // 100 x net / full in hundredths: 10^10 x ext / (D x 10^6 x full).
  const Int128 netShare = CheckedMul(PowerOfTen(10), ext.Raw());
  const Int128 hundredths = s.Country == 14 ? DivideRounded(netShare, den)
                                            : DivideRounded(CheckedMul(PowerOfTen(4), den) - netShare, den);
  return static_cast<double>(static_cast<std::int64_t>(hundredths)) / 100.0;
}

}  // namespace

TTotalsSettings TTotalsSettings::ForCountry(int Country) {
  TTotalsSettings s;
  s.Country = Country;
  s.TaxMode = ufTaxModeOfCountry(Country);
  return s;
}

bool ufRetentionTaxApplies(bool CompanyRetentionTax, std::string_view TranType) {
  return CompanyRetentionTax && (TranType == "INVOICE" || TranType == "CREDITMEMO" || TranType == "PQ");
}

TLineAmounts ufCalcLineAmount(const TDocumentLine& Line, const TDocumentHeader& Header,
                              const TTotalsSettings& Settings) {
  const TDecimal a = LineAmount(Line, Settings.Country);
  TLineAmounts r;
  r.ExtPrice = RoundTo(a, Settings.AmountDecimals);
  if (Settings.TaxMode == 0 && Settings.Country == 15) {
    if (Line.TaxCode == "Y") r.TaxAmt = RoundTo(Times(Percent(Header.TaxRate), a), Settings.AmountDecimals);
  } else {
    r.TaxAmt = RoundTo(Times(Percent(Line.LiTaxRate), a), Settings.AmountDecimals);
  }
  return r;
}

void upRecalcTotals(TDocument& Doc, const TTotalsSettings& Settings) {
  // Ordinary lines first: a tax item takes its taxable line's new amount.
  for (TDocumentLine& line : Doc.Lines) {
    line.TaxFlag = false;
    if (IsTaxItem(line)) continue;
    const TLineAmounts a = ufCalcLineAmount(line, Doc.Header, Settings);
    line.ExtPrice = a.ExtPrice;
    line.TaxAmt = a.TaxAmt;
  }
  for (TDocumentLine& line : Doc.Lines) {
    if (!IsTaxItem(line)) continue;
    line.TaxAmt = Currency();
    line.ExtPrice = Currency();
    if (const auto taxed = TaxedLine(Doc, line)) {
      // The tax item's unit price is the percentage of its taxable line.
      TDecimal tax = Times(FromMoney(Doc.Lines[*taxed].ExtPrice), FromMoney(line.UnitPrice));
      tax.Scale += 2;
      line.ExtPrice = RoundTo(tax, Settings.AmountDecimals);
      line.TaxFlag = true;
      Doc.Lines[*taxed].TaxFlag = true;
    }
  }

  TDocumentHeader& h = Doc.Header;
  h.SubTotal = h.TaxAble = h.TaxExempt = h.LiTaxTotal = Currency();
  Currency cost;
  for (const TDocumentLine& line : Doc.Lines) {
    h.SubTotal += line.ExtPrice;
    (line.TaxAmt != Currency() ? h.TaxAble : h.TaxExempt) += line.ExtPrice;
    h.LiTaxTotal += line.TaxAmt;
    cost += RoundTo(Times(FromFloat(line.Qty.value_or(0), 6), FromMoney(line.UnitCost)), Settings.UnitPriceDecimals);
  }
  h.TotalCost = RoundTo(FromMoney(cost), Settings.AmountDecimals);
  RecalcHeader(h, Settings);
}

bool ufHasTaxItems(const TDocument& Doc) {
  return std::any_of(Doc.Lines.begin(), Doc.Lines.end(),
                     [&](const TDocumentLine& line) { return TaxedLine(Doc, line).has_value(); });
}

std::string ufCalcTaxItem(TDocument& Doc, std::size_t Index, const TTotalsSettings& Settings) {
  TDocumentLine& item = Doc.Lines.at(Index);
  item.TaxItemOf.clear();
  std::string refusal = IsTaxItem(item) ? TaxItemRefusal(Doc, Index, Settings) : std::string();
  if (IsTaxItem(item) && refusal.empty()) {
    const TDocumentLine& before = Doc.Lines[Index - 1];
    if (before.Key.empty()) throw std::invalid_argument("ufCalcTaxItem: the taxable line has no key");
    item.TaxItemOf = before.Key;
  }
  upRecalcTotals(Doc, Settings);
  return refusal;
}

void upDeleteLine(TDocument& Doc, std::size_t Index, const TTotalsSettings& Settings) {
  const TDocumentLine line = Doc.Lines.at(Index);
  Doc.Lines.erase(Doc.Lines.begin() + static_cast<std::ptrdiff_t>(Index));
  if (!IsTaxItem(line) && !line.Key.empty()) {
    std::erase_if(Doc.Lines, [&](const TDocumentLine& other) {
      return IsTaxItem(other) && other.TaxItemOf == line.Key;
    });
  }
  upRecalcTotals(Doc, Settings);
}

TTaxIncludedResult ufTaxIncludedOn(TDocument& Doc, const TTotalsSettings& Settings) {
  TTaxIncludedResult result;
  TDocumentHeader& h = Doc.Header;
  upRecalcTotals(Doc, Settings);
  // Converting twice would take the net prices for gross ones.
  if (h.TaxIncl) {
    result.Accepted = true;
    return result;
  }
  if (ufHasTaxItems(Doc)) {
    h.TaxIncl = false;
    result.Message = Message(Settings, {"You have tax item.", "Cannot select tax included."});
    return result;
  }
  h.TaxIncl = true;
  result.Accepted = true;
  const Currency gross = h.SubTotal;
  const double fullPrice = Settings.Country == 14 ? 100 : 0;
  for (TDocumentLine& line : Doc.Lines) {
    if (line.ExtPrice == Currency()) continue;
    const Currency ext = line.ExtPrice;
    line.PrevDisc = line.DiscPct;
    line.DiscPct = fullPrice;
    const Currency full = ufCalcLineAmount(line, h, Settings).ExtPrice;
    if (full != Currency()) line.DiscPct = TaxIncludedDiscount(ext, full, h, Settings);
  }
  upRecalcTotals(Doc, Settings);

  Doc.SavedChargeAmount = h.CharAmt;
  const Currency roundOff = gross - h.Total + h.CharAmt - h.DiscAmt;
  if (roundOff != Currency()) {
    h.CharAmt = *Doc.SavedChargeAmount + roundOff;
    if (h.CharDesc.empty()) h.CharDesc = Phrase(Settings, "Adjustment");
    RecalcHeader(h, Settings);
    result.Message = Phrase(Settings, "Due to round off discrepancy") + '\r' + Phrase(Settings, "an amount of") +
                     ' ' + ToString(roundOff) + ' ' + Phrase(Settings, "is addedd to") + ' ' + h.CharDesc;
  }
  return result;
}

void upTaxIncludedOff(TDocument& Doc, const TTotalsSettings& Settings) {
  TDocumentHeader& h = Doc.Header;
  // Only a switch that is on has discounts to give back.
  if (!h.TaxIncl) return;
  h.TaxIncl = false;
  upRecalcTotals(Doc, Settings);
  for (TDocumentLine& line : Doc.Lines)
    if (line.ExtPrice != Currency()) line.DiscPct = line.PrevDisc;
  // A document opened with the switch already on has no charge of its own
  // to go back to: its charge and description stay as they are.
  if (Doc.SavedChargeAmount) {
    h.CharAmt = *Doc.SavedChargeAmount;
    if (h.CharDesc == Phrase(Settings, "Adjustment")) h.CharDesc.clear();
  }
  upRecalcTotals(Doc, Settings);
}

std::string ufDiscountRefusal(std::optional<double> DiscPct, const TTotalsSettings& Settings) {
  if (!DiscPct) return {};
  if (*DiscPct > 100) return Message(Settings, {"Invalid discount value.", "Maximum discount is 100%"});
  if (!(*DiscPct >= 0))
    return Message(Settings, {"Invalid discount value.", "Please enter value between 0.00 and 100.00"});
  return {};
}

std::string ufUnitPriceRefusal(double UnitPrice, const TTotalsSettings& Settings) {
  if (!(UnitPrice >= 0)) return Message(Settings, {"Invalid Price.", "Price cannot be negative."});
  return {};
}

std::string ufRetentionRateRefusal(double TaxRateRet, double TaxRate, const TTotalsSettings& Settings) {
  if (TaxRateRet > TaxRate) return Message(Settings, {"Retention Tax cannot be greater than sale tax."});
  return {};
}

}  // namespace norvik
