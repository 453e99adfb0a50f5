#pragma once

// Aging as of one date: what each open document and each unapplied receipt
// or payment of a customer or vendor still carries, placed in one of four
// columns by its age in days.
//
//   - Nothing dated after the as-of date is read, and an application line
//     dated after it reduces nothing.
//   - A document is open by Total - (Appl_Amt + Adj_Amt) of its lines.
//   - A receipt or payment is open by -(Paid_Amt - Appl_Amt of its lines):
//     an unapplied prepayment ages as a negative amount.
//   - An application line is dated by its Tran_Date, on the vendor side of a
//     Malaysian company by its Paid_Date; dates compare as whole days.
//   - Age = as-of date - the item's date, rounded to whole days; 0 to 30
//     "Under 30", 31 to 60 "31 ~ 60", 61 to 90 "61 ~ 90", beyond "90 +".
//     An age too large for any real date (a wrong century) goes to "90 +".

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/currency.h"
#include "platform/core/date_time.h"
#include "reports/receivables/party_books.h"

namespace norvik {

inline constexpr int kAgingBuckets = 4;

// Whole days from Date to AsOfDate, rounded; saturates far beyond any real age.
std::int64_t ufAgeInDays(TDateTime AsOfDate, TDateTime Date);
// 0 "Under 30", 1 "31 ~ 60", 2 "61 ~ 90", 3 "90 +".
int ufAgingBucket(std::int64_t Days);

struct TAgingOptions {
  TDateTime AsOfDate = 0;
  // Application lines dated by Paid_Date (the vendor side in Malaysia).
  bool ApplicationsByPaidDate = false;
};

// The options of a run for one side in the loaded company.
TAgingOptions ufAgingOptions(TPartyKind Kind, TDateTime AsOfDate);

// One open item of a party: a line of the detail report.
struct TAgingItem {
  bool Payment = false;
  // The document's INVO_NO, or the payment's Ref_No.
  std::string Number;
  // The document's Tran_Type; empty for a payment (printed as "Prepayment").
  std::string TranType;
  TDateTime Date = 0;
  int Bucket = 0;
  Currency Open;
};

// The party's open items: its payments first, then its documents, each in
// the order of its table's party index. Items open by zero are left out.
std::vector<TAgingItem> ufAgingItems(TPartyBooks& Books, const std::string& PartyId,
                                     const TAgingOptions& Options);

// Four buckets and their total.
struct TAgingAmounts {
  std::array<Currency, kAgingBuckets> Buckets{};
  Currency Total;

  void Add(int Bucket, Currency Amount) {
    Buckets[static_cast<std::size_t>(Bucket)] += Amount;
    Total += Amount;
  }
  void Add(const TAgingAmounts& Other);
  bool operator==(const TAgingAmounts&) const = default;
};

// The summary row of a party: its items summed per bucket. A customer has a
// row when its documents or its payments are open by anything (even when
// they cancel out); a vendor only when the sum is not zero.
std::optional<TAgingAmounts> ufAgingSummary(TPartyKind Kind, const std::vector<TAgingItem>& Items);

// The "Ratio" line: each bucket total / the balance total, and the balance
// total / itself, as amounts of four decimals; all zero when the total is 0.
std::array<Currency, kAgingBuckets + 1> ufAgingRatios(const TAgingAmounts& Totals);

}  // namespace norvik
