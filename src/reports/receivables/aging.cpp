/*
 * Turns a party's payments and documents into open items as of one date, places them in four age
 * buckets and sums them into a summary row. ufAgingOptions fixes the date and which date field
 * counts for application lines, and ufAgingItems applies both while reading the books. Its list
 * feeds ufAgingSummary, and ufAgingRatios works on amounts of the same shape. Filters compare
 * whole days, but ages come from the dates as given.
 */
#include "reports/receivables/aging.h"

#include <cmath>

#include "common/locale.h"
#include "common/program_settings.h"

namespace norvik {

namespace {

// Far beyond any real age; keeps the day count inside its integer.
constexpr double kAgeLimit = 1.0e9;

// Sums the lines of Applications dated on or before the as-of date.
template <class Amount>
Currency AppliedBy(const std::vector<TPartyApplication>& Applications, const TAgingOptions& Options,
                   Amount amount) {
  const TDateTime asOf = ufWholeDay(Options.AsOfDate);
  Currency sum;
  for (const TPartyApplication& line : Applications) {
    const TDateTime date = Options.ApplicationsByPaidDate ? line.PaidDate : line.TranDate;
    if (ufWholeDay(date) <= asOf) sum += amount(line);
  }
  return sum;
}

}  // namespace

std::int64_t ufAgeInDays(TDateTime AsOfDate, TDateTime Date) {
  // Halves round away from zero: 30.4 gives 30 and stays in the first bucket, 30.5 gives 31 and
  // moves to the second. The limits are tested before the cast because converting a double outside
  // the integer's range is undefined.
  const double days = std::round(AsOfDate - Date);
  if (days > kAgeLimit) return static_cast<std::int64_t>(kAgeLimit);
  if (days < -kAgeLimit) return -static_cast<std::int64_t>(kAgeLimit);
  return static_cast<std::int64_t>(days);
}

int ufAgingBucket(std::int64_t Days) {
  // Negative ages land here too, such as an item stamped later on the as-of day than the as-of
  // time.
  if (Days <= 30) return 0;
  if (Days <= 60) return 1;
  if (Days <= 90) return 2;
  return 3;
}

TAgingOptions ufAgingOptions(TPartyKind Kind, TDateTime AsOfDate) {
  TAgingOptions options;
  options.AsOfDate = AsOfDate;
  options.ApplicationsByPaidDate =
      Kind == TPartyKind::Vendor && ProgramSettings().gCountry == kCountryMalaysia;
  return options;
}

std::vector<TAgingItem> ufAgingItems(TPartyBooks& Books, const std::string& PartyId,
                                     const TAgingOptions& Options) {
  const TDateTime asOf = ufWholeDay(Options.AsOfDate);
  std::vector<TAgingItem> items;
  auto add = [&](TAgingItem item) {
    if (item.Open == Currency()) return;
    item.Bucket = ufAgingBucket(ufAgeInDays(Options.AsOfDate, item.Date));
    items.push_back(std::move(item));
  };
  for (const TPartyPayment& payment : Books.Payments(PartyId)) {
    if (ufWholeDay(payment.Date) > asOf) continue;
    // Adjustments settle documents, not the payment's unapplied amount.
    const Currency applied = AppliedBy(Books.ApplicationsOfPayment(payment.Id), Options,
                                       [](const TPartyApplication& line) { return line.Applied; });
    TAgingItem item;
    item.Payment = true;
    item.Number = payment.RefNo;
    item.Date = payment.Date;
    // With 100 paid and 60 applied the item is -40; a fully applied payment gives zero and add
    // drops it.
    item.Open = -(payment.Paid - applied);
    add(std::move(item));
  }
  for (const TPartyDocument& document : Books.Documents(PartyId)) {
    if (ufWholeDay(document.Date) > asOf) continue;
    const Currency applied =
        AppliedBy(Books.ApplicationsOfDocument(document.Id), Options,
                  [](const TPartyApplication& line) { return line.Applied + line.Adjusted; });
    TAgingItem item;
    item.Number = document.InvoNo;
    item.TranType = document.TranType;
    item.Date = document.Date;
    // A total of 500 with 200 applied and 50 adjusted stays open by 250.
    item.Open = document.Total - applied;
    add(std::move(item));
  }
  return items;
}

void TAgingAmounts::Add(const TAgingAmounts& Other) {
  for (int i = 0; i < kAgingBuckets; ++i) Add(i, Other.Buckets[static_cast<std::size_t>(i)]);
}

std::optional<TAgingAmounts> ufAgingSummary(TPartyKind Kind, const std::vector<TAgingItem>& Items) {
  TAgingAmounts amounts;
  Currency documentTotal, paymentTotal;
  for (const TAgingItem& item : Items) {
    amounts.Add(item.Bucket, item.Open);
    (item.Payment ? paymentTotal : documentTotal) += item.Open;
  }
  // With documents of 100 and payments of -100 a customer gets a row whose total is zero, while a
  // vendor gets none.
  const bool written = Kind == TPartyKind::Customer
                           ? (documentTotal != Currency() || paymentTotal != Currency())
                           : amounts.Total != Currency();
  if (!written) return std::nullopt;
  return amounts;
}

std::array<Currency, kAgingBuckets + 1> ufAgingRatios(const TAgingAmounts& Totals) {
  std::array<Currency, kAgingBuckets + 1> ratios{};
  // Past this test, a bucket of 25 in a total of 100 gives 0.25 and the last slot gives 1.
  if (Totals.Total == Currency()) return ratios;
  for (std::size_t i = 0; i <= kAgingBuckets; ++i) {
    const Currency part = i < kAgingBuckets ? Totals.Buckets[i] : Totals.Total;
    try {
      ratios[i] = part / Totals.Total;
    } catch (const EMathError&) {
      // A ratio that cannot be formed keeps its value.
    }
  }
  return ratios;
}

}  // namespace norvik
