#pragma once

// The balance and aging graphs: each vendor's and each customer's balance,
// and the open balances of receivings (creditors) and invoices (debtors)
// spread over age buckets at the graph's as-of date.

#include <cstdint>
#include <string_view>

#include "reporting/scope_values.h"

namespace norvik {

// The country whose debtors age from the invoice date.
inline constexpr int kCountryAgingByInvoiceDate = 18;

// Whole days from Date to AsOfDate, rounded.
std::int64_t ufGraphAgeInDays(double AsOfDate, double Date);
// The creditor bucket 0..4 of an age ("1~30 days" .. ">121 days"); -1 when
// not yet due (0 days or less).
int ufCreditorAgingBucket(std::int64_t Days);
// The debtor bucket 0..5 of an age ("Current" .. "5 MTHS +").
int ufDebtorAgingBucket(std::int64_t Days);

// Registers TGraphVBS, TGraphCBS, TgraphCrAS and TgraphDbtAS.
void upRegisterBalanceGraphs(const TTranslateText& Translate);

}  // namespace norvik
