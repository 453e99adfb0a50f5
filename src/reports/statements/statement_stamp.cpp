/*
 * Writes the statement date into the customer rows one at a time, retrying a row that cannot be
 * edited or posted. Errors from opening the table or finding a key are not retried and go to the
 * caller.
 */
#include "reports/statements/statement_stamp.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>

#include "engine/query/dataset/program_table.h"
#include "platform/core/clock.h"
#include "platform/core/variant.h"
#include "platform/data/field.h"
#include "reporting/criteria_store.h"

namespace norvik {

namespace {

// One try: false when the row is held or the post fails; the edit is undone then.
bool TryStamp(TCTable& Customers, TDateTime Today) {
  try {
    Customers.Edit();
    Customers.FieldByName("STAT_DATE")->SetAsDateTime(Today);
    Customers.Post();
    return true;
  } catch (const std::exception&) {
    // Cancel can fail as well; its error is swallowed so that the retry loop goes on.
    try {
      Customers.Cancel();
    } catch (const std::exception&) {
    }
    return false;
  }
}

bool StampOne(TCTable& Customers, const std::string& CustId, TDateTime Today, const TStampRetry& Retry) {
  if (!Customers.FindKey({Variant(CustId)})) return true;  // gone meanwhile: nothing to stamp
  const std::uint64_t start = TickCount();
  // At least 1 ms, because doubling a wait of 0 would never make it longer.
  int wait = std::max(Retry.FirstWaitMs, 1);
  for (int attempt = 1; attempt <= Retry.Tries; ++attempt) {
    if (TryStamp(Customers, Today)) return true;
    if (attempt == Retry.Tries) break;
    // Checked before sleeping, so no wait starts that would end past the budget. With the defaults
    // the waits run 10, 20, 40, 80, 160 and then 200 ms, and the budget ends the tries before the
    // count of 100 does.
    if (TickCount() - start + static_cast<std::uint64_t>(wait) > static_cast<std::uint64_t>(Retry.BudgetMs)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    wait = std::min(wait * 2, std::max(Retry.MaxWaitMs, 1));
  }
  return false;
}

}  // namespace

std::vector<std::string> ufStampStatementDates(const std::vector<std::string>& CustIds,
                                               TDateTime Today, const TStampRetry& Retry) {
  std::vector<std::string> failed;
  // Returns before the customer table is opened when there is nothing to stamp.
  if (CustIds.empty()) return failed;
  TCTable customers(nullptr);
  customers.SetDatabaseName(kCompanyDatabase);
  customers.SetTableName("CUSTOMER.DB");
  customers.Open();
  for (const std::string& id : CustIds) {
    if (!StampOne(customers, id, Today, Retry)) failed.push_back(id);
  }
  return failed;
}

}  // namespace norvik
