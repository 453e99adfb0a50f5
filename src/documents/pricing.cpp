/*
 * Works out the price, cost, tax code and low-stock warning of a sales line from an inventory row,
 * the document header and a few company settings. Item prices and costs take one path: read from
 * the row as a number, made a Currency, then converted with the header's currency and rates. The
 * history price, the zero periodic cost and a typed cost skip that conversion. Nothing is written
 * back, so the header must already hold CUR_ID, RATE_FR and RATE_TO when a price is asked for.
 */
#include "documents/pricing.h"

#include <cstdio>
#include <cstdlib>

#include "common/money.h"
#include "common/program_settings.h"
#include "common/text_helpers.h"
#include "platform/core/conversions.h"

namespace norvik {

namespace {

// The position is the level index ufPriceOfLevel takes, 0 for A to 4 for E, so the order must
// stay.
constexpr const char* kPriceLevelFields[] = {"UNIT_PRICE_A", "UNIT_PRICE_B", "UNIT_PRICE_C", "UNIT_PRICE_D",
                                             "UNIT_PRICE_E"};

// An item's amount (home currency) in the document's currency.
Currency ToDocumentCurrency(const TSalesRow& Header, Currency Amount) {
  return ufExchangeAmount(Header.Text("CUR_ID"), Amount, Header.Number("RATE_FR"), Header.Number("RATE_TO"),
                          TMoneyKind::UnitPrice);
}

Currency ItemMoney(const TSalesRow& Item, std::string_view Field) {
  return Currency::FromDouble(Item.Number(Field));
}

// A quantity as the quantity display mask shows it, trimmed.
std::string QuantityText(double Value) {
  const TProgramSettings& s = ProgramSettings();
  std::string format = ufGetFormatMask(s.gAmountMask);
  // A mask without a format or without decimals falls back to gDecimal places: with gDecimal 2,
  // 1.5 shows as 1.50, where "%0.0f" would round it to 2.
  if (format.empty() || format == "%0.0f") format = "%." + std::to_string(s.gDecimal) + "f";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format.c_str(), Value);
  return ufTrimStr(buffer);
}

}  // namespace

// The values are copied, so a result that is kept does not follow a later change of
// ProgramSettings().
TPricingSettings ufPricingSettings() {
  const TProgramSettings& s = ProgramSettings();
  TPricingSettings p;
  p.Country = s.gCountry;
  p.TaxMode = s.gTaxMode;
  p.MultipleWarehouse = s.gMultipleWarehouse;
  p.MultiplePriceLevel = s.gMultiplePriceLevel;
  p.CostingMethod = s.gCostingMethod;
  return p;
}

Currency ufSalesUnitPrice(const TSalesRow& Item, const TSalesRow& Header, const std::string& CustId,
                          const std::string& PartNo, const TPricingSettings& Settings,
                          const THistoryPrice& HistoryPrice) {
  if (!Settings.MultiplePriceLevel) return ToDocumentCurrency(Header, ItemMoney(Item, "UNIT_PRICE"));
  // Trimmed and upper-cased because the level becomes part of a field name below: " b" reads
  // UNIT_PRICE_B, and "h" still means the history price.
  const std::string level = UpperCase(ufTrimStr(Header.Text("PRICE_LEVEL")));
  if (level.empty()) return ToDocumentCurrency(Header, ItemMoney(Item, "UNIT_PRICE"));
  // The history price is what the customer paid, already in that invoice's
  // currency.
  if (level == "H") return HistoryPrice ? HistoryPrice(CustId, PartNo) : Currency(0);
  return ToDocumentCurrency(Header, ItemMoney(Item, "UNIT_PRICE_" + level));
}

Currency ufPriceOfLevel(const TSalesRow& Item, int Index, const TSalesRow& Header) {
  // An index outside 0..4 counts as level A, which also keeps the array read in bounds.
  if (Index < 0 || Index > 4) Index = 0;
  return ToDocumentCurrency(Header, ItemMoney(Item, kPriceLevelFields[Index]));
}

Currency ufSalesUnitCost(const TSalesRow& Item, const TSalesRow& Header, int CostingMethod) {
  switch (CostingMethod) {
    case 1:
      return ToDocumentCurrency(Header, ItemMoney(Item, "STANDARD_COST"));
    case 2:
    case 3:
      return Currency(0);
    default:
      return ToDocumentCurrency(Header, ItemMoney(Item, "UNIT_COST"));
  }
}

bool ufAsksForCost(TSalesKind Kind, std::string_view PartType, std::string_view PartNo, int CostingMethod,
                   Currency UnitCost, double ItemOnHand) {
  if (Kind != TSalesKind::Invoice && Kind != TSalesKind::CreditMemo) return false;
  if (!SameText(ufTrimStr(PartType), "I")) return false;
  if (CostingMethod != 0 && CostingMethod != 1) return false;
  // Both must hold to skip the question: a cost of 12 with 0 on hand is still asked for, and so is
  // a cost of 0 with 5 on hand.
  if (UnitCost > Currency(0) && ItemOnHand > 0) return false;
  return !ufTrimStr(PartNo).empty();
}

std::optional<Currency> ufParseUnitCost(std::string_view Text) {
  const std::string text = ufTrimStr(Text);
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // The whole text must be a number: "12.5" passes, "12.5x" stops at the x and gives nothing.
  // Writing !(value > 0) instead of value <= 0 also turns away NaN, which strtod accepts as text.
  if (end == nullptr || *end != '\0' || !(value > 0)) return std::nullopt;
  return Currency::FromDouble(value);
}

std::string ufSalesTaxCode(const TPricingSettings& Settings, std::string_view ItemTaxCode,
                           std::string_view HeaderTaxNo, std::string_view Current) {
  switch (Settings.TaxMode) {
    case 3:
      return std::string(ItemTaxCode);
    case 0:
      if (Settings.Country == 19 || Settings.Country == 15) return std::string(ItemTaxCode);
      // A TAX_NO of blanks counts as no tax id, so the item's code stays.
      return ufTrimStr(HeaderTaxNo).empty() ? std::string(ItemTaxCode) : std::string("E");
    default:
      return std::string(Current);
  }
}

std::string ufMinimumStockWarning(std::string_view PartNo, double Projected, double QtyMin,
                                  const std::function<std::string(std::string_view)>& Translate) {
  // An item without a minimum (blank or 0) never runs short of it.
  if (!(QtyMin > 0) || !(QtyMin > Projected)) return {};
  // Each phrase is looked up on its own, so changing its English text also changes what Translate
  // is asked for.
  auto t = [&](std::string_view English) { return Translate ? Translate(English) : std::string(English); };
  return t("On hand quantity is below minimum.") + "\r" + t("Item") + " " + ufTrimStr(PartNo) + " " +
         t("on hand is") + " " + QuantityText(Projected) + " " + t("and minimum quantity is") + " " +
         QuantityText(QtyMin);
}

}  // namespace norvik
