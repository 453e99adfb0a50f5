#include "documents/sales_trans_document.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "common/money.h"
#include "common/program_settings.h"
#include "common/rights.h"
#include "common/text_helpers.h"
#include "documents/sales_invoice.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

bool IsOneOf(std::string_view Field, std::initializer_list<const char*> Names) {
  for (const char* name : Names) {
    if (SameText(Field, name)) return true;
  }
  return false;
}

std::string Fixed(double Value, int Decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", std::clamp(Decimals, 0, 6), Value);
  return buffer;
}

// A typed number: empty is none; anything else must read whole.
bool ParseNumber(const std::string& Text, std::optional<double>& Value) {
  const std::string text = ufTrimStr(Text);
  if (text.empty()) {
    Value.reset();
    return true;
  }
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end == nullptr || *end != '\0') return false;
  Value = v;
  return true;
}

}  // namespace

TSalesTransDocument::TSalesTransDocument(TSalesKind Kind, TSalesStoreEnv Env)
    : kind_(Kind),
      env_(Env),
      store_(std::move(Env)),
      entry_(source_, ufPricingSettings(),
             [this](std::string_view English) { return T(std::string(English)); }) {
  doc_.Kind = Kind;
}

TSalesTransDocument::~TSalesTransDocument() = default;

std::string TSalesTransDocument::T(const std::string& English) const {
  return env_.Translate ? env_.Translate(English) : English;
}

bool TSalesTransDocument::ReadOnly() const {
  if (doc_.IsNew) return false;
  return !ufHasModifyRight(doc_.Def().RightsMenuName(), TRightAdd::ModifyOnly) || ufInClosedPeriod(doc_.DocDate());
}

std::string TSalesTransDocument::FormName() const { return ufSalesKind(kind_).FormName; }
std::string TSalesTransDocument::Caption() const { return ufSalesKind(kind_).Caption; }
std::string TSalesTransDocument::NumberField() const { return ufSalesKind(kind_).NumberField; }
std::string TSalesTransDocument::DateField() const { return ufSalesKind(kind_).DateField; }

std::string TSalesTransDocument::HeaderText(std::string_view Field) const {
  const TSalesRow& h = doc_.Header;
  if (SameText(Field, DateField())) {
    const TDateTime date = h.Date(Field);
    return date == 0 ? std::string() : DateToStr(date, ProgramSettings().FormatSettings);
  }
  if (SameText(Field, "TAXABLE")) {
    // Calculated, never stored.
    const Currency taxable = h.Money("SUBTOTAL") - h.Money("DISC_AMT") + h.Money("Li_Tax_Total");
    return Fixed(taxable.ToDouble(), ufMoneyDecimals(TMoneyKind::Amount));
  }
  if (IsOneOf(Field, {"SUBTOTAL", "DISC_AMT", "CHAR_AMT", "TAX_TOTAL", "TOTAL", "BALANCE", "TAX_TOTAL_RET",
                      "APPL_AMT", "Li_Tax_Total", "TAX_ABLE"})) {
    return Fixed(h.Money(Field).ToDouble(), ufMoneyDecimals(TMoneyKind::Amount));
  }
  if (IsOneOf(Field, {"TAX_RATE", "TAX_RATE_RET", "DISC_RATE"})) return Fixed(h.Number(Field), 2);
  return h.Text(Field);
}

std::string TSalesTransDocument::SetHeaderText(std::string_view Field, const std::string& Text) {
  TSalesRow& h = doc_.Header;
  if (ReadOnly()) return {};
  if (SameText(Field, "CUST_NAME")) {
    const TStoreResult result = store_.SelectCustomer(doc_, ufTrimStr(Text));
    if (!result) h.Set("CUST_NAME", Text);
    return {};
  }
  if (SameText(Field, DateField())) {
    TDateTime date = 0;
    if (!TryStrToDate(ufTrimStr(Text), date, ProgramSettings().FormatSettings)) return T("Invalid date.");
    h.Set(Field, Variant::FromDate(date));
    return {};
  }
  if (SameText(Field, "TAX_INCL")) {
    return ufSetSalesTaxIncluded(doc_, SameText(ufTrimStr(Text), "True"),
                                 [this](std::string_view English) { return T(std::string(English)); });
  }
  if (IsOneOf(Field, {"DISC_AMT", "CHAR_AMT", "TAX_RATE", "TAX_RATE_RET"})) {
    std::optional<double> value;
    if (!ParseNumber(Text, value)) return T("Invalid number.");
    if (SameText(Field, "TAX_RATE_RET")) {
      const std::string refusal =
          ufRetentionRateRefusal(value.value_or(0), h.Number("TAX_RATE"), ufSalesTotalsSettings(doc_.Def()));
      if (!refusal.empty()) return refusal;
    }
    if (SameText(Field, "DISC_AMT") || SameText(Field, "CHAR_AMT")) {
      h.Set(Field, Currency::FromDouble(value.value_or(0)));
    } else {
      h.Set(Field, value.value_or(0));
    }
    upRecalcSalesDocument(doc_);
    return {};
  }
  h.Set(Field, Text);
  return {};
}

std::vector<std::string> TSalesTransDocument::PartyNames() {
  std::vector<std::string> names;
  TCTable customers(nullptr);
  if (env_.Bind) env_.Bind(customers, false); else customers.SetDatabaseName("Norvikdbase");
  customers.SetTableName("CUSTOMER.DB");
  customers.Open();
  customers.SetIndexName("byCust_Name");
  for (customers.First(); !customers.Eof(); customers.Next()) {
    names.push_back(ufTrimStr(customers.FieldByName("CUST_NAME")->AsString()));
  }
  customers.Close();
  return names;
}

std::string TSalesTransDocument::LineText(std::size_t Line, std::string_view Field) const {
  if (Line >= doc_.Lines.size()) return {};
  const TSalesRow& line = doc_.Lines[Line];
  const Variant value = line.Get(Field);
  if (value.IsNull() || value.IsEmpty()) return {};
  const TProgramSettings& s = ProgramSettings();
  if (IsOneOf(Field, {"QTY", "QTY_ORDER", "QTY_SHIP"})) return Fixed(line.Number(Field), s.gDecimal);
  if (IsOneOf(Field, {"UNIT_PRICE", "UNIT_COST"})) return Fixed(line.Number(Field), ufMoneyDecimals(TMoneyKind::UnitPrice));
  if (IsOneOf(Field, {"EXT_PRICE", "TAX_AMT"})) return Fixed(line.Money(Field).ToDouble(), ufMoneyDecimals(TMoneyKind::Amount));
  if (IsOneOf(Field, {"DISC_PCT", "LI_TAX_RATE"})) return Fixed(line.Number(Field), 2);
  if (SameText(Field, "PART_DESC")) {
    const std::string text = line.Text(Field);
    return text.substr(0, text.find_first_of("\r\n"));
  }
  return line.Text(Field);
}

TLineEditResult TSalesTransDocument::SetLineText(std::size_t Line, std::string_view Field, const std::string& Text) {
  TLineEditResult result;
  if (Line > doc_.Lines.size() || ReadOnly()) return {true, false, false, {}};
  if (Line == doc_.Lines.size()) {
    if (ufTrimStr(Text).empty()) return result;
    TSalesRow* added = nullptr;
    const TStoreResult made = store_.NewLine(doc_, added);
    if (!made) return {true, false, false, made.Message};
  }
  TSalesRow& line = doc_.Lines[Line];
  const TTotalsSettings totals = ufSalesTotalsSettings(doc_.Def());
  if (SameText(Field, "PART_NO")) {
    const TPartNoResult part = entry_.ValidatePartNo(doc_, Line, Text);
    result.NotFound = part.Outcome == TPartNoOutcome::NotFound;
    result.Refused = result.NotFound || part.Outcome == TPartNoOutcome::Refused;
    result.Message = part.Message;
    result.AskCost = part.AskCost;
    if (part.Outcome == TPartNoOutcome::Accepted && SameText(ufTrimStr(line.Text("PART_TYPE")), "T")) {
      // A tax item is a percentage of the taxable line before it.
      result.Message = ufAttachSalesTaxItem(doc_, Line, taxableItems_);
    }
    return result;
  }
  if (IsOneOf(Field, {"QTY", "UNIT_PRICE", "DISC_PCT", "QTY_ORDER"})) {
    std::optional<double> value;
    if (!ParseNumber(Text, value)) return {true, false, false, T("Invalid number.")};
    std::string refusal;
    if (SameText(Field, "DISC_PCT")) refusal = ufDiscountRefusal(value ? value : std::optional<double>(0), totals);
    if (SameText(Field, "UNIT_PRICE")) refusal = ufUnitPriceRefusal(value.value_or(0), totals);
    if (!refusal.empty()) return {true, false, false, refusal};
    line.Set(Field, value ? Variant(*value) : Variant::Null());
    // A line typed here (not taken over from another document) orders what
    // it ships.
    if (SameText(Field, "QTY") && ufTrimStr(line.Text("IMPORTED")).empty()) line.Set("QTY_ORDER", line.Get("QTY"));
    upRecalcSalesDocument(doc_);
    if (SameText(Field, "QTY")) result.Message = entry_.QtyExitWarning(doc_, Line);
    return result;
  }
  line.Set(Field, Text);
  if (SameText(Field, "WH_NO")) entry_.upWarehouseExit(doc_, Line);
  if (SameText(Field, "TAX_CODE")) entry_.upTaxCodeChanged(doc_, Line);
  return result;
}

void TSalesTransDocument::ApplyEnteredCost(std::size_t Line, double Cost) {
  entry_.upApplyEnteredCost(doc_, Line, Currency::FromDouble(Cost));
}

bool TSalesTransDocument::LineWithoutWarehouse() const {
  if (!ProgramSettings().gMultipleWarehouse) return false;
  return std::any_of(doc_.Lines.begin(), doc_.Lines.end(), [](const TSalesRow& line) {
    return SameText(ufTrimStr(line.Text("PART_TYPE")), "I") && ufTrimStr(line.Text("WH_NO")).empty();
  });
}

void TSalesTransDocument::DeleteLine(std::size_t Line) {
  if (!ReadOnly()) upDeleteSalesLine(doc_, Line);
}

std::vector<std::pair<std::string, double>> TSalesTransDocument::OnHand(std::size_t Line) {
  if (Line >= doc_.Lines.size()) return {};
  source_.Refresh();
  return source_.OnHandRows(doc_.Lines[Line].Text("INVENT_ID"));
}

std::vector<std::vector<std::string>> TSalesTransDocument::GridListRows(const TGridLookup& Lookup) {
  std::vector<std::string> fields;
  for (const TGridListColumn& column : Lookup.Shown) fields.push_back(column.Field);
  source_.Refresh();
  return source_.ListRows(Lookup.Table, Lookup.Index, fields);
}

bool TSalesTransDocument::RetentionTax() const { return ufSalesTotalsSettings(doc_.Def()).RetentionTax; }

std::string TSalesTransDocument::New() {
  const TStoreResult result = store_.NewDocument(kind_, doc_);
  return result ? std::string() : result.Message;
}

std::string TSalesTransDocument::Save() {
  const TStoreResult result = store_.Save(doc_);
  source_.Refresh();
  return result ? std::string() : result.Message;
}

std::string TSalesTransDocument::Cancel() {
  const TStoreResult result = store_.Cancel(doc_);
  return result ? std::string() : result.Message;
}

std::string TSalesTransDocument::Delete() {
  const TStoreResult result = store_.Delete(doc_);
  if (!result) return result.Message;
  doc_ = TSalesDocument{};
  doc_.Kind = kind_;
  return {};
}

std::vector<std::pair<std::string, std::string>> TSalesTransDocument::StoredKeys() {
  const TSalesKindDef& def = ufSalesKind(kind_);
  std::vector<std::pair<std::string, std::string>> keys;
  TCTable headers(nullptr);
  if (env_.Bind) env_.Bind(headers, false); else headers.SetDatabaseName("Norvikdbase");
  headers.SetTableName(def.HeaderTable);
  headers.Open();
  headers.SetIndexName(def.NumberIndex);
  for (headers.First(); !headers.Eof(); headers.Next()) {
    if (!SameText(ufTrimStr(headers.FieldByName("TRAN_TYPE")->AsString()), def.TranType)) continue;
    if (!ufSalesBrowsable(kind_, ProgramSettings().gCountry, headers)) continue;
    keys.emplace_back(headers.FieldByName(def.NumberField)->AsString(), headers.FieldByName(def.HeaderKey)->AsString());
  }
  headers.Close();
  return keys;
}

bool TSalesTransDocument::Move(TTransMove Move, bool& AtEnd, bool& AtOtherEnd) {
  const auto keys = StoredKeys();
  const std::string current = doc_.IsNew ? std::string() : doc_.Key();
  auto at = std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return k.second == current; });
  const std::ptrdiff_t index =
      ufMoveIndex(keys.size(), at == keys.end() ? -1 : at - keys.begin(), Move, AtEnd, AtOtherEnd);
  return index >= 0 && static_cast<bool>(store_.Load(kind_, keys[static_cast<std::size_t>(index)].second, doc_));
}

bool TSalesTransDocument::LocateNumber(const std::string& Number) {
  for (const auto& [number, key] : StoredKeys()) {
    if (SameText(ufTrimStr(number), ufTrimStr(Number))) return static_cast<bool>(store_.Load(kind_, key, doc_));
  }
  return false;
}

bool TSalesTransDocument::HasDocuments() { return !StoredKeys().empty(); }

}  // namespace norvik
