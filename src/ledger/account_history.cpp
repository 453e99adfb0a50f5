/*
 * Computes a 13-month balance history from dated amounts, collects one month's journal lines for
 * an inquiry, and packs and unpacks the text that carries an inquiry request. ufAccountLines reads
 * the amounts from JOURDT.DB, and ufAccountHistory works on such a list alone, without touching a
 * table. History and inquiry both take their month limits from ufMonthRange and compare whole
 * days, so a line falls in the same month in either.
 */
#include "ledger/account_history.h"

#include <algorithm>
#include <cmath>

#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

// The second modulo keeps a negative value in 0..99: 2005 gives "05", 7 gives "07" and -1 gives
// "99".
std::string TwoDigits(int Value) {
  const int v = ((Value % 100) + 100) % 100;
  return std::string(1, static_cast<char>('0' + v / 10)) + static_cast<char>('0' + v % 10);
}

// Debit 100 and credit 30 give 70 for a debit-natured account and -70 for the other kind.
Currency Net(Currency Debit, Currency Credit, bool DebitNatured) {
  return DebitNatured ? Debit - Credit : Credit - Debit;
}

}  // namespace

TMonthRange ufMonthRange(int Year, int Month) {
  TMonthRange range;
  range.First = EncodeDate(Year, Month, 1);
  // December has no month 13 to encode, so it rolls into January of the next year. Next is
  // exclusive, which spares callers the length of the month.
  range.Next = Month == 12 ? EncodeDate(Year + 1, 1, 1) : EncodeDate(Year, Month + 1, 1);
  return range;
}

std::vector<THistoryRow> ufAccountHistory(const std::vector<TDatedAmount>& Lines, bool DebitNatured,
                                          TDateTime Today) {
  int year = 0, month = 0, day = 0;
  DecodeDate(Today, year, month, day);
  // The first period: this month one year ago.
  --year;
  Currency running;
  const TDateTime first = ufMonthRange(year, month).First;
  for (const TDatedAmount& line : Lines) {
    // Everything before the first period goes into its opening balance. The floor drops the time
    // of day, so a line counts by its date alone.
    if (std::floor(line.Date) < first) running += Net(line.Debit, line.Credit, DebitNatured);
  }
  std::vector<THistoryRow> rows;
  // For a day in March 2024 the periods run from March 2023 to March 2024. Each pass scans all
  // lines, so they may come in any order.
  for (int period = 0; period < 13; ++period) {
    const TMonthRange range = ufMonthRange(year, month);
    THistoryRow row;
    row.Year = year;
    row.Month = month;
    row.YearText = TwoDigits(year);
    row.MonthText = TwoDigits(month);
    row.BegBal = running;
    for (const TDatedAmount& line : Lines) {
      const TDateTime date = std::floor(line.Date);
      if (date < range.First || date >= range.Next) continue;
      row.Debit += line.Debit;
      row.Credit += line.Credit;
    }
    // The closing balance stays in running and opens the next row; a month without lines carries
    // it on unchanged.
    running += Net(row.Debit, row.Credit, DebitNatured);
    row.EndBal = running;
    rows.push_back(row);
    if (++month > 12) {
      month = 1;
      ++year;
    }
  }
  return rows;
}

std::vector<TDatedAmount> ufAccountLines(const TChart& Chart, std::size_t Index) {
  std::vector<TDatedAmount> amounts;
  // An index past the end gives an empty list, before the chart is read with it.
  if (Index >= Chart.size()) return amounts;
  const std::string firstNo = Chart[Index].AcctNo;
  const std::string lastNo = Chart[ufLastSubAccount(Chart, Index)].AcctNo;
  TCTable lines(nullptr);
  lines.SetDatabaseName("Norvikdbase");
  lines.SetTableName("JOURDT.DB");
  lines.SetIndexName("byACCT_NO");
  lines.Open();
  lines.SetRange({Variant(firstNo)}, {Variant(lastNo)});
  for (lines.First(); !lines.Eof(); lines.Next()) {
    amounts.push_back({lines.FieldByName("Jour_Date")->AsDateTime(), lines.FieldByName("Debit_Amt")->AsCurrency(),
                       lines.FieldByName("Credit_Amt")->AsCurrency()});
  }
  lines.Close();
  return amounts;
}

std::vector<TInquiryLine> ufAccountInquiry(std::string_view AcctNo, int Year, int Month) {
  const TMonthRange range = ufMonthRange(Year, Month);
  std::vector<TInquiryLine> found;
  TCTable lines(nullptr);
  lines.SetDatabaseName("Norvikdbase");
  lines.SetTableName("JOURDT.DB");
  lines.SetIndexName("cpAcctNoDate");
  lines.Open();
  // A key range instead of a filter: the account number is never pasted into text.
  const std::string acct(AcctNo);
  lines.SetRange({Variant(acct)}, {Variant(acct)});
  for (lines.First(); !lines.Eof(); lines.Next()) {
    const TDateTime date = lines.FieldByName("Jour_Date")->AsDateTime();
    if (std::floor(date) < range.First || std::floor(date) >= range.Next) continue;
    TInquiryLine line;
    line.Debit = lines.FieldByName("Debit_Amt")->AsCurrency();
    line.Credit = lines.FieldByName("Credit_Amt")->AsCurrency();
    // A line is dropped only when both sides are zero.
    if (line.Debit == Currency(0) && line.Credit == Currency(0)) continue;
    line.JourDate = date;
    line.JourHdId = lines.FieldByName("JourHd_Id")->AsString();
    line.JourNo = lines.FieldByName("Jour_No")->AsString();
    line.JourType = lines.FieldByName("Jour_Type")->AsString();
    line.JourDesc = lines.FieldByName("Jour_Desc")->AsString();
    found.push_back(std::move(line));
  }
  lines.Close();
  // Lines with an equal date and time keep the order in which the table gave them.
  std::stable_sort(found.begin(), found.end(),
                   [](const TInquiryLine& a, const TInquiryLine& b) { return a.JourDate < b.JourDate; });
  return found;
}

std::string ufInquiryRequestText(const TInquiryRequest& R) {
  // No field may contain this separator: the parser would count an extra part and refuse the text.
  const char sep = '\x02';
  return R.Year + sep + R.Month + sep + R.AcctNoName + sep + R.BegBal + sep + R.EndBal + sep + R.AcctNo + sep +
         "frmGlInqu";
}

bool ufParseInquiryRequest(std::string_view Text, TInquiryRequest& Request) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : Text) {
    if (c == '\x02') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  // The last part has no separator after it, so it is added here; an empty text gives one empty
  // part and is refused.
  parts.push_back(part);
  // Request is still untouched when the text is refused.
  if (parts.size() != 7 || parts[6] != "frmGlInqu") return false;
  Request = {Trim(parts[0]), Trim(parts[1]), Trim(parts[2]), parts[3], parts[4], parts[5]};
  return true;
}

}  // namespace norvik
