/*
 * Turns a figure on a customer, vendor or item card into the rows behind it. ufInquiryRequestText
 * packs a request into one delimited string and ufTakeInquiryRequest unpacks it in the same field
 * order. The list functions look the request's table up in kTables, walk the rows of its id
 * through ForRequestRows and copy those that pass their test into display rows with ReadRow, while
 * the year-to-date function sums by month instead. Several of them stop or sort on the assumption
 * that rows come newest first. ufInquiryTarget finally maps a listed row to the form that opens
 * it.
 */
#include "masters/inquiry_lists.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "common/date_text.h"
#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "common/text_helpers.h"
#include "engine/query/dataset/program_table.h"
#include "masters/aging.h"
#include "masters/party_history.h"
#include "masters/party_tables.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

// Written after each field of a request, so a field must not contain this character itself: it
// would shift the fields that follow.
constexpr char kSeparator = '\x02';

// What the lists need to know of each table they read.
struct TInquiryTable {
  const char* Name;       // "INVOHD"
  const char* KeyField;   // the header's key (lines: their header's)
  const char* NoField;    // the document number
  const char* DateField;  // the document date
  const char* OrderType;  // order tables: the TRAN_TYPE listed; empty: every type
  const char* DoneField;  // order lines: what left the line
};

// A request's table must match a Name here, in any letter case, or its document list has no rows.
// Only the order tables fill OrderType and DoneField, and the open-order list uses that to
// recognise them.
constexpr TInquiryTable kTables[] = {
    {"INVOHD", "INVOHD_ID", "INVO_NO", "INVO_DATE", "", ""},
    {"INVODT", "INVOHD_ID", "INVO_NO", "INVO_DATE", "", ""},
    {"RECEHD", "RECEHD_ID", "RECE_NO", "RECE_DATE", "", ""},
    {"RECEDT", "RECEHD_ID", "RECE_NO", "RECE_DATE", "", ""},
    {"SOHD", "SOHD_ID", "SO_NO", "SO_DATE", "SO", "QTY_SHIP"},
    {"SODT", "SOHD_ID", "SO_NO", "SO_DATE", "SO", "QTY_SHIP"},
    {"POHD", "POHD_ID", "PO_NO", "PO_DATE", "PO", "QTY_RECE"},
    {"PODT", "POHD_ID", "PO_NO", "PO_DATE", "PO", "QTY_RECE"},
    {"ARPHD", "ARPHD_ID", "REF_NO", "PAID_DATE", "", ""},
    {"APPHD", "APPHD_ID", "REF_NO", "PAID_DATE", "", ""},
};

// Returns null for a table that is not in kTables, so callers test the result before using it.
const TInquiryTable* FindTable(std::string_view Name) {
  for (const TInquiryTable& table : kTables) {
    if (SameText(table.Name, Name)) return &table;
  }
  return nullptr;
}

std::string FileName(std::string_view Table) { return UpperCase(Table) + ".DB"; }

// The program's own columns of each table; the document number comes second
// (first on order lines), as Details expects it.
std::vector<TInquiryColumn> DefaultColumns(std::string_view Table) {
  const std::string name = UpperCase(Table);
  if (name == "INVOHD")
    return {{"INVO_DATE", "Date", 84},   {"INVO_NO", "Invoice No", 90}, {"TRAN_TYPE", "Type", 90},
            {"DUE_DATE", "Due Date", 84}, {"TOTAL", "Total", 100},       {"BALANCE", "Balance", 100},
            {"SUBTOTAL", "Subtotal", 100}};
  if (name == "RECEHD")
    return {{"RECE_DATE", "Date", 84},   {"RECE_NO", "Receiving No", 90}, {"TRAN_TYPE", "Type", 90},
            {"INVO_NO", "Vendor Invoice", 100}, {"DUE_DATE", "Due Date", 84}, {"TOTAL", "Total", 100},
            {"BALANCE", "Balance", 100}, {"SUBTOTAL", "Subtotal", 100}};
  if (name == "SOHD")
    return {{"SO_DATE", "Date", 84}, {"SO_NO", "Order No", 90}, {"EXPECT_DATE", "Expected", 84},
            {"TOTAL", "Total", 100}, {"SUBTOTAL", "Subtotal", 100}};
  if (name == "POHD")
    return {{"PO_DATE", "Date", 84}, {"PO_NO", "Order No", 90}, {"EXPECT_DATE", "Expected", 84},
            {"TOTAL", "Total", 100}, {"SUBTOTAL", "Subtotal", 100}};
  if (name == "INVODT")
    return {{"INVO_DATE", "Date", 84}, {"INVO_NO", "Invoice No", 90}, {"TRAN_TYPE", "Type", 90},
            {"WH_NO", "Warehouse", 80}, {"QTY", "Qty", 70},           {"CUR_ID", "Currency", 60},
            {"UNIT_PRICE", "Unit Price", 90}, {"EXT_PRICE", "Amount", 100}};
  if (name == "RECEDT")
    return {{"RECE_DATE", "Date", 84}, {"RECE_NO", "Receiving No", 90}, {"TRAN_TYPE", "Type", 90},
            {"WH_NO", "Warehouse", 80}, {"QTY", "Qty", 70},             {"CUR_ID", "Currency", 60},
            {"UNIT_PRICE", "Unit Price", 90}, {"EXT_PRICE", "Amount", 100}};
  if (name == "SODT")
    return {{"SO_NO", "Order No", 90},      {"SO_DATE", "Date", 84},        {"QTY", "Ordered", 70},
            {"QTY_SHIP", "Shipped", 70},    {"QTY_CANCEL", "Cancelled", 70}, {"UNIT_PRICE", "Unit Price", 100}};
  if (name == "PODT")
    return {{"PO_NO", "Order No", 90},      {"PO_DATE", "Date", 84},        {"QTY", "Ordered", 70},
            {"QTY_RECE", "Received", 70},   {"QTY_CANCEL", "Cancelled", 70}, {"UNIT_PRICE", "Unit Price", 100}};
  if (name == "ARPHD")
    return {{"PAID_DATE", "Date", 84}, {"REF_NO", "Reference No", 100}, {"PAID_TYPE", "Pay By", 90},
            {"PAID_AMT", "Paid", 100}, {"APPLIED", "Applied", 100},     {"BALANCE", "Balance", 100}};
  if (name == "APPHD")
    return {{"PAID_DATE", "Date", 84}, {"REF_NO", "Reference No", 100}, {"PAID_TYPE", "Pay By", 90},
            {"PAID_AMT", "Paid", 100}, {"APPLIED", "Applied", 100},     {"BALANCE", "Balance", 100}};
  // A table without columns of its own here can still get some from the settings rows in
  // ufInquiryColumns.
  return {};
}

std::string QuantityText(double Value) {
  const int decimals = std::max(0, ProgramSettings().gDecimal);
  // With gDecimal at 2 the pattern is "#,##0.00"; at 0 or below the decimal point goes too,
  // leaving "#,##0".
  return FormatFloat("#,##0" + (decimals > 0 ? "." + std::string(static_cast<std::size_t>(decimals), '0') : std::string()),
                     Value, ProgramSettings().FormatSettings);
}

// A field's value as the list shows it.
std::string CellText(TField* Field) {
  if (Field == nullptr || Field->IsNull()) return "";
  const TProgramSettings& settings = ProgramSettings();
  switch (Field->DataType()) {
    case ftDate:
    case ftDateTime: {
      const TDateTime date = Field->AsDateTime();
      // A stored date of zero means no date and shows blank, just as a null field does.
      return date == 0 ? "" : ufDateToText(settings.gDateFormat, date);
    }
    case ftCurrency:
    case ftBCD:
      return CurrToStrF(Field->AsCurrency(), TFloatFormat::ffNumber, std::max(0, settings.gDecimal),
                        settings.FormatSettings);
    case ftFloat:
      return QuantityText(Field->AsFloat());
    default:
      return TrimRight(Field->AsString());
  }
}

TInquiryRow ReadRow(TCTable& Row, const TInquiryTable& Table, const std::vector<TInquiryColumn>& Columns) {
  TInquiryRow row;
  // FindField gives null for a column the table lacks and CellText turns that into a blank cell,
  // so settings rows may name such a field. A cell is added either way, which keeps Cells in step
  // with Columns.
  for (const TInquiryColumn& column : Columns) row.Cells.push_back(CellText(Row.FindField(column.Field)));
  row.Key = Trim(Row.FieldByName(Table.KeyField)->AsString());
  row.DocNo = Trim(Row.FieldByName(Table.NoField)->AsString());
  // Payment tables may lack TRAN_TYPE; the type then stays empty.
  if (TField* type = Row.FindField("TRAN_TYPE")) row.TranType = Trim(type->AsString());
  row.Date = Row.FieldByName(Table.DateField)->AsDateTime();
  return row;
}

// The rows of the request's table that belong to its id, in its index's order.
void ForRequestRows(const TInquiryRequest& Request, const std::function<bool(TCTable& Row)>& Body) {
  // Body returns true to go on to the next row and false to end the walk.
  upForPartyRows(FileName(Request.Table), Request.Index, Request.Id, Body);
}

bool OrderTypeListed(const TInquiryTable& Table, TCTable& Row) {
  // An empty OrderType lists every row, and the short circuit then avoids reading TRAN_TYPE at
  // all. The type comparison is exact, including letter case.
  return *Table.OrderType == '\0' || Trim(Row.FieldByName("TRAN_TYPE")->AsString()) == Table.OrderType;
}

TInquiryList EmptyList(const TInquiryRequest& Request, const char* Stretch) {
  TInquiryList list;
  // Columns are filled before any row is read, so a list that ends early still has its headings.
  list.Columns = ufInquiryColumns(Request.Table, Request.Kind);
  list.StretchField = Stretch;
  return list;
}

const char* PartyStretch(const TInquiryRequest& Request) {
  // Item requests list document lines, which carry the line amount EXT_PRICE; customer and vendor
  // requests list headers, which carry SUBTOTAL.
  return Request.Caller == kInquiryInventory ? "EXT_PRICE" : "SUBTOTAL";
}

int ToInt(const std::string& Text) {
  int value = 0;
  // Text that is not a number becomes 0, which the callers take as no usable month, year or size.
  return TryStrToInt(Trim(Text), value) ? value : 0;
}

}  // namespace

const char* ufInquiryFormName(TInquiryKind Kind) {
  switch (Kind) {
    case TInquiryKind::MonthToDate: return "frmInquMTD";
    case TInquiryKind::YearToDate: return "frmInquYTD";
    case TInquiryKind::OpenOrders: return "frmInquOrd";
    case TInquiryKind::Outstanding: return "frmInquBal";
    case TInquiryKind::Aging: return "frmInquAge";
  }
  return "";
}

// Writes the four common fields, then those the kind needs, then the form name. Empty fields still
// get their separator, because the reader goes by position. An open-orders text is thus caller,
// kind, id, table, name and number, each followed by the separator, and "frmInquOrd" at the end.
std::string ufInquiryRequestText(TInquiryKind Kind, const TInquiryRequest& R) {
  std::vector<std::string> fields = {R.Caller, R.Kind, R.Id, R.Table};
  auto add = [&](std::initializer_list<const std::string*> More) {
    for (const std::string* field : More) fields.push_back(*field);
  };
  switch (Kind) {
    case TInquiryKind::MonthToDate: add({&R.Index, &R.Year, &R.Month, &R.Name, &R.Number}); break;
    case TInquiryKind::YearToDate: add({&R.Index, &R.DateField, &R.AmountField, &R.Name, &R.Number}); break;
    case TInquiryKind::OpenOrders: add({&R.Name, &R.Number}); break;
    case TInquiryKind::Outstanding: add({&R.Index, &R.Name, &R.Number, &R.Unapplied}); break;
    case TInquiryKind::Aging: add({&R.Index, &R.FromDays, &R.ToDays, &R.Name, &R.Number}); break;
  }
  std::string text;
  for (const std::string& field : fields) text += field + kSeparator;
  return text + ufInquiryFormName(Kind);
}

bool ufTakeInquiryRequest(std::string& DrillDown, TInquiryKind Kind, TInquiryRequest& Request) {
  if (DrillDown.empty() || DrillDown.find(ufInquiryFormName(Kind)) == std::string::npos) return false;
  std::string rest = DrillDown;
  // Read once: the request goes as soon as its caller is known.
  DrillDown.clear();
  // Filled as a local copy, so that the caller's Request changes only when the function returns
  // true.
  TInquiryRequest r;
  r.Caller = ufGetToken(rest, kSeparator);
  if (r.Caller != kInquiryCustomer && r.Caller != kInquiryVendor && r.Caller != kInquiryInventory) return false;
  r.Kind = ufGetToken(rest, kSeparator);
  r.Id = ufGetToken(rest, kSeparator);
  r.Table = ufGetToken(rest, kSeparator);
  // Each call takes the next token off the front of rest, so the field orders below must match
  // those in ufInquiryRequestText. A field added to one switch has to be added at the same place
  // in the other.
  auto read = [&](std::initializer_list<std::string*> More) {
    for (std::string* field : More) *field = ufGetToken(rest, kSeparator);
  };
  switch (Kind) {
    case TInquiryKind::MonthToDate: read({&r.Index, &r.Year, &r.Month, &r.Name, &r.Number}); break;
    case TInquiryKind::YearToDate: read({&r.Index, &r.DateField, &r.AmountField, &r.Name, &r.Number}); break;
    case TInquiryKind::OpenOrders: read({&r.Name, &r.Number}); break;
    case TInquiryKind::Outstanding: read({&r.Index, &r.Name, &r.Number, &r.Unapplied}); break;
    case TInquiryKind::Aging: read({&r.Index, &r.FromDays, &r.ToDays, &r.Name, &r.Number}); break;
  }
  Request = r;
  return true;
}

std::vector<TInquiryColumn> ufInquiryColumns(std::string_view Table, std::string_view Kind) {
  std::vector<TInquiryColumn> columns = DefaultColumns(Table);
  TCTable rsc(nullptr);
  rsc.SetDatabaseName("Norvikdbase");
  rsc.SetTableName("SYSRSC.DB");
  if (!rsc.Exists()) return columns;
  // For table "INVOHD" and kind "MTD" the field list is read from "frmInqumst-Fields-INVOHD-MTD".
  const std::string suffix = UpperCase(Table) + "-" + std::string(Kind);
  const std::vector<std::string> fields = CommaListItems(ufGetRsc(rsc, "frmInqumst-Fields-" + suffix, "RscMemo"));
  // The field list decides: without it, captions and sizes in the settings have no effect and the
  // program's own columns stay.
  if (fields.empty()) {
    rsc.Close();
    return columns;
  }
  const std::vector<std::string> captions = CommaListItems(ufGetRsc(rsc, "frmInqumst-Displays-" + suffix, "RscMemo"));
  const std::vector<std::string> sizes = CommaListItems(ufGetRsc(rsc, "frmInqumst-Sizes-" + suffix, "RscMemo"));
  rsc.Close();
  columns.clear();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // The three lists are matched by position and may differ in length. A missing caption falls
    // back to the field name, and a missing, zero or unreadable size keeps the width of 90; a size
    // of 12 gives 96.
    TInquiryColumn column{fields[i], i < captions.size() ? captions[i] : fields[i], 90};
    // Sizes are in characters.
    if (i < sizes.size() && ToInt(sizes[i]) > 0) column.Width = ToInt(sizes[i]) * 8;
    columns.push_back(column);
  }
  return columns;
}

// ---- Month to date ----

TInquiryList ufMonthToDateList(const TInquiryRequest& Request, TInquiryRange Range) {
  TInquiryList list = EmptyList(Request, PartyStretch(Request));
  const TInquiryTable* table = FindTable(Request.Table);
  if (table == nullptr) return list;
  const int year = ToInt(Request.Year);
  const int month = ToInt(Request.Month);
  // Month "0", or a month or year that cannot be used, widens the list to every date whatever
  // range was asked for. It also keeps a month such as 13 from reaching EncodeDate.
  if (month < 1 || month > 12 || year < 1) Range = TInquiryRange::All;
  TDateTime from = 0, to = 0;
  if (Range == TInquiryRange::Month) {
    from = EncodeDate(year, month, 1);
    // The last day is found as the day before the next month's first, so month lengths and leap
    // years need no table. For December 2023 that is 1 January 2024 less one day.
    to = (month == 12 ? EncodeDate(year + 1, 1, 1) : EncodeDate(year, month + 1, 1)) - 1;
  } else if (Range == TInquiryRange::Year) {
    from = EncodeDate(year, 1, 1);
    to = EncodeDate(year, 12, 31);
  }
  ForRequestRows(Request, [&](TCTable& Row) {
    if (!OrderTypeListed(*table, Row)) return true;
    if (Range != TInquiryRange::All) {
      // The time of day is dropped, since a document of the range's last afternoon, say 45291.6
      // against a to of 45291, would otherwise count as past the end.
      const TDateTime date = std::floor(Row.FieldByName(table->DateField)->AsDateTime());
      // Newest first: past the range's start nothing more belongs to it.
      if (date < from) return false;
      // Documents after the range are only skipped, because older ones inside it can still follow.
      if (date > to) return true;
    }
    list.Rows.push_back(ReadRow(Row, *table, list.Columns));
    return true;
  });
  return list;
}

// ---- Year to date ----

std::vector<TYearMonthRow> ufYearToDateRows(const TInquiryRequest& Request, TDateTime Today, bool EarlierYears) {
  int thisYear = 0, thisMonth = 0, day = 0;
  DecodeDate(Today, thisYear, thisMonth, day);
  const TInquiryTable* table = FindTable(Request.Table);
  const bool item = Request.Caller == kInquiryInventory;
  // Sums by calendar year and month; the oldest month with a document.
  std::map<std::pair<int, int>, TYearMonthRow> sums;
  std::pair<int, int> oldest{thisYear, 1};
  // Without a known table or the two field names nothing is summed, and the result is the current
  // year with twelve empty months.
  if (table != nullptr && !Request.DateField.empty() && !Request.AmountField.empty()) {
    ForRequestRows(Request, [&](TCTable& Row) {
      if (!OrderTypeListed(*table, Row)) return true;
      int y = 0, m = 0, d = 0;
      DecodeDate(Row.FieldByName(Request.DateField)->AsDateTime(), y, m, d);
      // Documents dated in a later year are left out, but the walk goes on, as this year's rows
      // come after them.
      if (y > thisYear) return true;
      // Depends on rows coming newest first: the first one from an earlier year ends the walk. In
      // another order, this year's later rows would be missing from the sums.
      if (y < thisYear && !EarlierYears) return false;
      double rate = 1;
      if (item) {
        const double rateFr = Row.FieldByName("RATE_FR")->AsFloat();
        const double rateTo = Row.FieldByName("RATE_TO")->AsFloat();
        // Converts an item line's amount by RATE_FR / RATE_TO: an amount of 100 with rates 3 and 2
        // counts as 150. The rate stays 1 when either rate is zero or the quotient is not finite,
        // so one bad line cannot spoil the month's sum.
        if (rateTo != 0 && rateFr != 0 && std::isfinite(rateFr / rateTo)) rate = rateFr / rateTo;
      }
      TYearMonthRow& sum = sums[{y, m}];
      sum.Amount += Currency::FromDouble(Row.FieldByName(Request.AmountField)->AsFloat() * rate);
      // Rounded after each addition, so that binary fractions of quantities such as 0.1 do not
      // build up over many lines.
      if (item) sum.Qty = ufRoundTo(4, sum.Qty + Row.FieldByName("QTY")->AsFloat());
      // Pairs compare by year first and month second, so {2022, 11} is older than {2023, 1}.
      oldest = std::min(oldest, std::pair{y, m});
      return true;
    });
  }
  std::vector<TYearMonthRow> rows;
  const TDateFormat format = ProgramSettings().gDateFormat;
  // Steps back from December of this year. The current year is shown whole, and earlier months
  // follow down to the oldest one with a document: in 2023, with an oldest of {2022, 11}, the
  // twelve months of 2023 are followed by December and November 2022.
  for (std::pair<int, int> at{thisYear, 12}; at >= oldest || at.first == thisYear;) {
    // Indexing the map creates a zero sum for a month without documents, which is how such months
    // get their row.
    TYearMonthRow row = sums[at];
    row.Year = ufToLocalYear(at.first, format);
    row.Month = at.second;
    rows.push_back(row);
    if (--at.second == 0) at = {at.first - 1, 12};
    if (!EarlierYears && at.first < thisYear) break;
  }
  return rows;
}

// ---- Open orders ----

TInquiryList ufOpenOrderList(const TInquiryRequest& Request) {
  const bool item = Request.Caller == kInquiryInventory;
  TInquiryList list = EmptyList(Request, item ? "UNIT_PRICE" : "SUBTOTAL");
  const TInquiryTable* table = FindTable(Request.Table);
  // Only the order tables have an OrderType, so other tables end here with headings and no rows.
  if (table == nullptr || *table->OrderType == '\0') return list;
  const std::string name = UpperCase(Request.Table);
  if (item) {
    // The item's open lines in the warehouse shown, newest order first.
    TInquiryRequest lines = Request;
    // The index is set here because the text of an open-orders request does not carry one. It
    // depends on whether sales or purchase lines are read.
    lines.Index = name == "SODT" ? "INVENT_ID" : "cpWH_PART_ID";
    ForRequestRows(lines, [&](TCTable& Line) {
      if (!OrderTypeListed(*table, Line) || !SameText(Trim(Line.FieldByName("WH_NO")->AsString()), Trim(Request.Name)))
        return true;
      // DoneField tells ufOpenOrderQty which column holds what has already left the line: QTY_SHIP
      // for sales orders, QTY_RECE for purchase orders. A result of zero or less means nothing is
      // open.
      if (ufOpenOrderQty(Line, table->DoneField) > 0) list.Rows.push_back(ReadRow(Line, *table, list.Columns));
      return true;
    });
    // The rows arrive in the order of the item's index, so the dates are sorted here; the stable
    // sort leaves lines of the same date in the order they were read.
    std::stable_sort(list.Rows.begin(), list.Rows.end(),
                     [](const TInquiryRow& a, const TInquiryRow& b) { return a.Date > b.Date; });
    return list;
  }
  // The party's orders with a line still open.
  const std::string lineTable = name == "SOHD" ? "SODT.DB" : "PODT.DB";
  TCTable lines(nullptr);
  lines.SetDatabaseName("Norvikdbase");
  lines.SetTableName(lineTable);
  if (!lines.Exists()) return list;
  // Opened once and kept open over the whole walk; each order only moves the range.
  lines.Open();
  TInquiryRequest orders = Request;
  orders.Index = name == "SOHD" ? "cpCustDate" : "cpVendDate";
  ForRequestRows(orders, [&](TCTable& Order) {
    if (!OrderTypeListed(*table, Order)) return true;
    const Variant key(Order.FieldByName(table->KeyField)->AsString());
    // Narrows the lines to those of the current order. No index is named for this table, so the
    // range works on its primary key, which must begin with the order's id.
    lines.SetRange({key}, {key});
    bool open = false;
    // One open line is enough to list the order, so the search ends at the first.
    for (lines.First(); !lines.Eof() && !open; lines.Next()) open = ufOpenOrderQty(lines, table->DoneField) > 0;
    if (open) list.Rows.push_back(ReadRow(Order, *table, list.Columns));
    return true;
  });
  lines.Close();
  return list;
}

// ---- Outstanding and aging ----

TInquiryList ufOutstandingList(const TInquiryRequest& Request) {
  TInquiryList list = EmptyList(Request, "SUBTOTAL");
  const TInquiryTable* table = FindTable(Request.Table);
  if (table == nullptr) return list;
  ForRequestRows(Request, [&](TCTable& Row) {
    // Only a balance of exactly zero is left out; negative balances are listed as well.
    if (Row.FieldByName("BALANCE")->AsCurrency() != Currency()) list.Rows.push_back(ReadRow(Row, *table, list.Columns));
    return true;
  });
  return list;
}

TInquiryList ufAgingList(const TInquiryRequest& Request, TDateTime Today, TCountry Country) {
  TInquiryList list = EmptyList(Request, "SUBTOTAL");
  const TInquiryTable* table = FindTable(Request.Table);
  if (table == nullptr) return list;
  const bool payments = SameText(Request.Table, "ARPHD") || SameText(Request.Table, "APPHD");
  int from = 0, to = 0;
  // A bound that is empty or not a number is simply not applied: FromDays "31" with an empty
  // ToDays lists everything aged 31 days or more. Both bounds are inclusive, so 31 to 60 takes in
  // day 31 and day 60.
  const bool hasFrom = TryStrToInt(Trim(Request.FromDays), from);
  const bool hasTo = TryStrToInt(Trim(Request.ToDays), to);
  ForRequestRows(Request, [&](TCTable& Row) {
    try {
      if (payments) {
        // Receipts and payments are judged by what is still unapplied, and the day bounds play no
        // part. One of 500 with 500 applied is left out; with 300 applied it is listed.
        if (Row.FieldByName("PAID_AMT")->AsCurrency() - Row.FieldByName("APPLIED")->AsCurrency() == Currency())
          return true;
      } else {
        if (Row.FieldByName("BALANCE")->AsCurrency() == Currency()) return true;
        const int age = ufDocumentAge(Today, Row.FieldByName("DUE_DATE")->AsDateTime(),
                                      Row.FieldByName(table->DateField)->AsDateTime(), Country);
        if ((hasFrom && age < from) || (hasTo && age > to)) return true;
      }
      list.Rows.push_back(ReadRow(Row, *table, list.Columns));
    } catch (const std::exception&) {
      // A row that cannot be tested is not listed.
    }
    return true;
  });
  return list;
}

// ---- Details ----

TInquiryTarget ufInquiryTarget(std::string_view Table, const TInquiryRow& Row) {
  const std::string name = UpperCase(Table);
  // Payments are opened by their key, not by their reference number. These two tests come before
  // the one for an empty document number, so a payment without a reference can still be opened.
  if (name == "APPHD") return {"frmApApply", Row.Key};
  if (name == "ARPHD") return {"frmReceipts", Row.Key};
  if (Row.DocNo.empty()) return {};
  const std::string& type = Row.TranType;
  // Here the type picks the form, and it must match exactly. Any other type falls through to the
  // empty target at the end, so Details opens nothing.
  if (name == "INVOHD" || name == "INVODT") {
    if (type == "INVOICE") return {"frmInvoice", Row.DocNo};
    if (type == "CREDITMEMO") return {"frmCrMemo", Row.DocNo};
  } else if (name == "RECEHD" || name == "RECEDT") {
    if (type == "RECEIVE") return {"frmReceive", Row.DocNo};
    if (type == "DEBITMEMO") return {"frmDbMemo", Row.DocNo};
    if (type == "AP EXPENSE") return {"frmBills", Row.DocNo};
  } else if (name == "SOHD" || name == "SODT") {
    // The type needs no test for orders: the lists hold only rows whose TRAN_TYPE matches the
    // table's OrderType wherever they apply OrderTypeListed.
    return {"frmSO", Row.DocNo};
  } else if (name == "POHD" || name == "PODT") {
    return {"frmPO", Row.DocNo};
  }
  return {};
}

}  // namespace norvik
