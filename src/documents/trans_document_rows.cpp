/*
 * Moves values between the rows of a stored document and the text a form shows. Typed text is
 * parsed and checked before it is set in a row, so a refusal leaves the row as it was, and the row
 * readers format stored values back by field name. Other functions list document keys and names
 * from the tables, pass lookup and on-hand queries to a line source, and step through the listed
 * keys. The key list is read in number order first, and a move is then a position in that list.
 */
#include "documents/trans_document_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/money.h"
#include "common/program_settings.h"
#include "common/text_helpers.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

// Decimals outside 0..6 are clamped, so a setting of 9 prints six places.
std::string FixedText(double Value, int Decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", std::clamp(Decimals, 0, 6), Value);
  return buffer;
}

// A supplied Bind takes the place of the default database name; either must happen before Open.
void OpenCompanyTable(const TDocumentStoreEnv& Env, TCTable& Table, const char* Name) {
  if (Env.Bind) {
    Env.Bind(Table, false);
  } else {
    Table.SetDatabaseName("Norvikdbase");
  }
  Table.SetTableName(Name);
  Table.Open();
}

}  // namespace

// Date is written only on success, so refused text leaves the caller's value alone.
std::string ufParseHeaderDate(const std::string& Text, TDateTime& Date,
                              const std::function<std::string(const std::string&)>& Translate) {
  const auto t = [&](const char* English) { return Translate ? Translate(English) : std::string(English); };
  TDateTime date = 0;
  // Reads with the same format settings that ufHeaderRowText writes with, so a date shown by the
  // form can be typed back unchanged.
  if (!TryStrToDate(ufTrimStr(Text), date, ProgramSettings().FormatSettings)) return t("Invalid date.");
  // Day 1 (12/31/1899) is also the closing date of books never closed: a date
  // on or before it is no date of these books, whatever the closing date says.
  if (std::floor(date) <= 1) return t("The date is out of range.");
  Date = date;
  return {};
}

std::string ufTranTypeCaption(std::string_view TranType) {
  static constexpr std::pair<const char*, const char*> kCaptions[] = {
      {"INVOICE", "Invoice"},     {"CREDITMEMO", "Credit Memo"}, {"PAYMENT", "Payment"},
      {"RECEIVE", "Receiving"},   {"DEBITMEMO", "Debit Memo"},   {"AP EXPENSE", "Bill"},
      {"BEGBAL", "Beginning Balance"}, {"SO", "Sales Order"},    {"PQ", "Quotation"},
      {"PO", "Purchase Order"},   {"LEND", "Lend"},              {"RLEND", "Return Lend"},
      {"BORROW", "Borrow"},       {"RBORROW", "Return Borrow"}};
  const std::string type = ufTrimStr(TranType);
  // The match ignores case; a type without an entry is shown as its own trimmed code.
  for (const auto& [code, caption] : kCaptions) {
    if (SameText(type, code)) return caption;
  }
  return type;
}

bool ufFieldIsOneOf(std::string_view Field, std::initializer_list<const char*> Names) {
  for (const char* name : Names) {
    if (SameText(Field, name)) return true;
  }
  return false;
}

// Empty text is accepted and means no value, which lets callers tell a cleared field from a typed
// 0. On false, Value keeps what it had.
bool ufParseTypedNumber(const std::string& Text, std::optional<double>& Value) {
  const std::string text = ufTrimStr(Text);
  if (text.empty()) {
    Value.reset();
    return true;
  }
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // The parse must have consumed the whole text: "12x" stops at the x and is refused instead of
  // being taken as 12.
  if (end == nullptr || *end != '\0') return false;
  Value = v;
  return true;
}

// Works in the order parse, check, store. A cleared field is stored as Null, not 0, which matters
// for DISC_PCT: LineAmount reads an empty discount in country 14 as 100 percent charged.
std::string ufSetLineNumber(TDocRow& Line, std::string_view Field, const std::string& Text,
                            const TTotalsSettings& Totals, const TTotalsTranslator& Translate) {
  std::optional<double> value;
  if (!ufParseTypedNumber(Text, value)) return Translate ? Translate("Invalid number.") : "Invalid number.";
  std::string refusal;
  if (SameText(Field, "DISC_PCT")) refusal = ufDiscountRefusal(value ? value : std::optional<double>(0), Totals);
  if (SameText(Field, "UNIT_PRICE")) refusal = ufUnitPriceRefusal(value.value_or(0), Totals);
  if (!refusal.empty()) return refusal;
  Line.Set(Field, value ? Variant(*value) : Variant::Null());
  // The ordered quantity follows QTY only while IMPORTED is blank. It is copied from the row after
  // the Set above, so a cleared QTY clears it too.
  if (SameText(Field, "QTY") && ufTrimStr(Line.Text("IMPORTED")).empty()) Line.Set("QTY_ORDER", Line.Get("QTY"));
  return {};
}

// Unlike a line field, a cleared header number becomes 0. The two amounts are stored as Currency
// and the other fields as plain doubles.
std::string ufSetHeaderNumber(TDocRow& Header, std::string_view Field, const std::string& Text,
                              const TTotalsTranslator& Translate) {
  std::optional<double> value;
  if (!ufParseTypedNumber(Text, value)) return Translate ? Translate("Invalid number.") : "Invalid number.";
  if (SameText(Field, "DISC_AMT") || SameText(Field, "CHAR_AMT")) {
    Header.Set(Field, Currency::FromDouble(value.value_or(0)));
  } else {
    Header.Set(Field, value.value_or(0));
  }
  return {};
}

std::string ufHeaderRowText(const TDocRow& Header, std::string_view Field, std::string_view DateField) {
  const TDocRow& h = Header;
  if (SameText(Field, DateField)) {
    const TDateTime date = h.Date(Field);
    // A zero date counts as no date and shows as empty text.
    return date == 0 ? std::string() : DateToStr(date, ProgramSettings().FormatSettings);
  }
  if (SameText(Field, "TAXABLE")) {
    // Calculated, never stored.
    const Currency taxable = h.Money("SUBTOTAL") - h.Money("DISC_AMT") + h.Money("Li_Tax_Total");
    return FixedText(taxable.ToDouble(), ufMoneyDecimals(TMoneyKind::Amount));
  }
  if (ufFieldIsOneOf(Field, {"SUBTOTAL", "DISC_AMT", "CHAR_AMT", "TAX_TOTAL", "TOTAL", "BALANCE", "TAX_TOTAL_RET",
                             "APPL_AMT", "Li_Tax_Total", "TAX_ABLE"})) {
    return FixedText(h.Money(Field).ToDouble(), ufMoneyDecimals(TMoneyKind::Amount));
  }
  // Two places are for display only: 8.256 shows as 8.26, while the totals calculate with four
  // decimals of the rate.
  if (ufFieldIsOneOf(Field, {"TAX_RATE", "TAX_RATE_RET", "DISC_RATE"})) return FixedText(h.Number(Field), 2);
  return h.Text(Field);
}

std::string ufLineRowText(const TDocRow& Line, std::string_view Field) {
  const Variant value = Line.Get(Field);
  // A cleared number shows as empty text, not as "0.00".
  if (value.IsNull() || value.IsEmpty()) return {};
  const TProgramSettings& s = ProgramSettings();
  if (ufFieldIsOneOf(Field, {"QTY", "QTY_ORDER", "QTY_SHIP", "QTY_RECE", "QTY_INVO", "QTY_CANCEL"})) {
    return FixedText(Line.Number(Field), s.gDecimal);
  }
  if (ufFieldIsOneOf(Field, {"UNIT_PRICE", "UNIT_COST"})) {
    return FixedText(Line.Number(Field), ufMoneyDecimals(TMoneyKind::UnitPrice));
  }
  if (ufFieldIsOneOf(Field, {"EXT_PRICE", "TAX_AMT"})) {
    return FixedText(Line.Money(Field).ToDouble(), ufMoneyDecimals(TMoneyKind::Amount));
  }
  if (ufFieldIsOneOf(Field, {"DISC_PCT", "LI_TAX_RATE"})) return FixedText(Line.Number(Field), 2);
  if (SameText(Field, "PART_DESC")) {
    const std::string text = Line.Text(Field);
    // Only the first line of the description is shown. Without a line break the search gives npos
    // and substr keeps the whole text.
    return text.substr(0, text.find_first_of("\r\n"));
  }
  return Line.Text(Field);
}

bool ufLineWithoutWarehouse(const std::vector<TDocRow>& Lines) {
  if (!ProgramSettings().gMultipleWarehouse) return false;
  return std::any_of(Lines.begin(), Lines.end(), [](const TDocRow& line) {
    return SameText(ufTrimStr(line.Text("PART_TYPE")), "I") && ufTrimStr(line.Text("WH_NO")).empty();
  });
}

std::vector<std::pair<std::string, double>> ufLineOnHand(TTableLineSource& Source, const std::vector<TDocRow>& Lines,
                                                         std::size_t Line) {
  // A line just being started has an index equal to the row count, so it gets no rows.
  if (Line >= Lines.size()) return {};
  Source.Refresh();
  return Source.OnHandRows(Lines[Line].Text("INVENT_ID"));
}

std::vector<std::vector<std::string>> ufGridListRows(TTableLineSource& Source, const TGridLookup& Lookup) {
  std::vector<std::string> fields;
  // The order of Shown decides the order of the requested fields.
  for (const TGridListColumn& column : Lookup.Shown) fields.push_back(column.Field);
  Source.Refresh();
  return Source.ListRows(Lookup.Table, Lookup.Index, fields);
}

// The first match wins if a number occurs twice; an empty result means no match.
std::string ufKeyOfNumber(const std::vector<std::pair<std::string, std::string>>& Keys, const std::string& Number) {
  for (const auto& [number, key] : Keys) {
    if (SameText(ufTrimStr(number), ufTrimStr(Number))) return key;
  }
  return {};
}

// Returns pairs of number and record key, in the order of the number index, which ufMoveIndex
// relies on for next and prior.
std::vector<std::pair<std::string, std::string>> ufStoredDocumentKeys(
    const TDocumentStoreEnv& Env, const TDocTables& Def, const std::function<bool(TCTable& Headers)>& Browsable) {
  std::vector<std::pair<std::string, std::string>> keys;
  TCTable headers(nullptr);
  OpenCompanyTable(Env, headers, Def.HeaderTable);
  headers.SetIndexName(Def.NumberIndex);
  for (headers.First(); !headers.Eof(); headers.Next()) {
    if (!SameText(ufTrimStr(headers.FieldByName("TRAN_TYPE")->AsString()), Def.TranType)) continue;
    // An empty Browsable admits every document of the type. The callback gets the live table and
    // must leave it on the same record, because the number and key are read from it next.
    if (Browsable && !Browsable(headers)) continue;
    keys.emplace_back(headers.FieldByName(Def.NumberField)->AsString(),
                      headers.FieldByName(Def.HeaderKey)->AsString());
  }
  headers.Close();
  return keys;
}

// Finds the shown document by its record key, then steps as the overload taking a count does. A
// key not in the list, as for a new document, sends both Next and Prior to the last one.
std::ptrdiff_t ufMoveIndex(const std::vector<std::pair<std::string, std::string>>& Keys, const std::string& Current,
                           TTransMove Move, bool& AtEnd, bool& AtOtherEnd) {
  AtEnd = AtOtherEnd = true;
  if (Keys.empty()) return -1;
  auto at = std::find_if(Keys.begin(), Keys.end(), [&](const auto& k) { return k.second == Current; });
  std::ptrdiff_t index = at == Keys.end() ? -1 : at - Keys.begin();
  const auto last = static_cast<std::ptrdiff_t>(Keys.size()) - 1;
  switch (Move) {
    case TTransMove::First: index = 0; break;
    case TTransMove::Last: index = last; break;
    case TTransMove::Next: index = index < 0 ? last : index + 1; break;
    case TTransMove::Prior: index = index < 0 ? last : index - 1; break;
  }
  const bool forward = Move == TTransMove::Next || Move == TTransMove::Last;
  // With three keys and the third shown, Next gives 3, past last = 2: the result is -1, AtEnd is
  // true and AtOtherEnd false, since there are documents the other way.
  if (index < 0 || index > last) {
    AtEnd = true;
    AtOtherEnd = Keys.size() <= 1;
    return -1;
  }
  // With three keys, Next from position 0 lands on 1 and clears both flags; Next from 1 lands on 2
  // and sets AtEnd.
  AtEnd = forward ? index == last : index == 0;
  AtOtherEnd = forward ? index == 0 : index == last;
  return index;
}

// Names come trimmed in index order, with duplicates and blanks kept.
std::vector<std::string> ufTableNames(const TDocumentStoreEnv& Env, const char* Table, const char* Index,
                                      const char* Field) {
  std::vector<std::string> names;
  TCTable table(nullptr);
  OpenCompanyTable(Env, table, Table);
  table.SetIndexName(Index);
  for (table.First(); !table.Eof(); table.Next()) names.push_back(ufTrimStr(table.FieldByName(Field)->AsString()));
  table.Close();
  return names;
}

}  // namespace norvik
