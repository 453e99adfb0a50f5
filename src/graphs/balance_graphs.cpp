/*
 * Turns vendor, customer, receiving and invoice rows into the points of four graphs and hands them
 * to a TGraphWriter made for the run. Each Run starts from the criteria key in Run.Key and walks
 * its rows once. The two aging graphs go from date to whole days, from days to a bucket index and
 * from the index to a slot of a Currency array, which WriteBuckets pairs with the translated
 * legends at the end. upRegisterBalanceGraphs ties the computations to their names.
 */
#include "graphs/balance_graphs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "common/program_settings.h"
#include "graphs/ledger_graphs.h"
#include "platform/core/currency.h"
#include "platform/data/field.h"
#include "reporting/criteria_filter.h"
#include "reporting/criteria_readers.h"
#include "reporting/criteria_store.h"

namespace norvik {

std::int64_t ufGraphAgeInDays(double AsOfDate, double Date) {
  // A time of day counts here: 30.4 days gives 30 and stays in the first bucket, 30.5 gives 31 and
  // moves to the next.
  const double days = std::round(AsOfDate - Date);
  // Far beyond any real age (a wrong century) still lands in the oldest bucket.
  constexpr double kLimit = 1e12;
  // The clamp must come before the cast, because converting a double outside the 64-bit range to
  // an integer is undefined.
  return static_cast<std::int64_t>(std::clamp(days, -kLimit, kLimit));
}

int ufCreditorAgingBucket(std::int64_t Days) {
  // The -1 is no index, so a caller has to test for it before using the result on an array. Below
  // this, each test leans on the ones above it: 45 fails <= 30, passes <= 60 and gives 1.
  if (Days <= 0) return -1;
  if (Days <= 30) return 0;
  if (Days <= 60) return 1;
  if (Days <= 90) return 2;
  if (Days <= 120) return 3;
  return 4;
}

int ufDebtorAgingBucket(std::int64_t Days) {
  // There is no lower bound: an age of -10, a date ten days ahead, is Current like an age of 10.
  // The result is therefore an index from 0 to 5 for any input.
  if (Days <= 30) return 0;
  if (Days <= 60) return 1;
  if (Days <= 90) return 2;
  if (Days <= 120) return 3;
  if (Days <= 150) return 4;
  return 5;
}

namespace {

// The position is the bucket number, and the size also sets the number of sums, so a new bucket
// needs its legend here and its return value above together.
constexpr std::array<const char*, 5> kCreditorLegends{"1~30 days", "31~60 days", "61~90 days", "91~120 days",
                                                      ">121 days"};
constexpr std::array<const char*, 6> kDebtorLegends{"Current", "1 MTH", "2 MTHS", "3 MTHS", "4 MTHS", "5 MTHS +"};

// Writes one point per vendor number by a control break: the running sum goes out when the number
// changes, and once more after the loop for the last vendor. This depends on "Order by Vend_No",
// which keeps a vendor's rows together.
class TGraphVBS : public TGraphComputation {
 public:
  void Run(TGraphRun& Run) override {
    auto query = ufOpenGraphQuery(
        Run.Key, {"Select Vend_No, Vend_Name, Vend_Cont1, Vend_Phon1, Curr_Bal", "From Vendor", "Order by Vend_No"},
        true);
    TGraphWriter writer(Run);
    Currency sum;
    std::string number, name;
    bool open = false;
    for (query->First(); !query->Eof(); query->Next()) {
      const std::string no = query->FieldByName("Vend_No")->AsString();
      // The open flag keeps the blank starting number from being written as a vendor. Rows of 10:
      // 5, 10: 7 and 11: 3 write 12 at the third row and 3 after the loop.
      if (open && no != number) {
        writer.Add(name, {sum.ToDouble()});
        sum = Currency();
      }
      open = true;
      number = no;
      name = query->FieldByName("Vend_Name")->AsString();
      sum += query->FieldByName("Curr_Bal")->AsCurrency();
    }
    if (open) writer.Add(name, {sum.ToDouble()});
  }
};

// Reads the table directly instead of through a query and passes on one point per row that meets
// the filter, without any summing.
class TGraphCBS : public TGraphComputation {
 public:
  void Run(TGraphRun& Run) override {
    std::string filter;
    upGetGraphCriteria(Run.Key, filter);
    TCTable customers(nullptr);
    customers.SetDatabaseName(kCompanyDatabase);
    customers.SetTableName("Customer.DB");
    customers.SetFilter(filter);
    customers.SetFiltered(true);
    customers.Open();
    TGraphWriter writer(Run);
    for (customers.First(); !customers.Eof(); customers.Next()) {
      writer.Add(customers.FieldByName("CUST_NAME")->AsString(), {customers.FieldByName("curr_bal")->AsFloat()});
    }
  }
};

// One template parameter sizes both arrays, so legends and sums of different length do not
// compile. Empty buckets are written too, as 0, which keeps the categories the same from run to
// run.
template <std::size_t Buckets>
void WriteBuckets(const TGraphRun& Run, const std::array<const char*, Buckets>& Legends,
                  const std::array<Currency, Buckets>& Sums, const TTranslateText& Translate) {
  TGraphWriter writer(Run);
  for (std::size_t i = 0; i < Buckets; ++i) writer.Add(Translate(Legends[i]), {Sums[i].ToDouble()});
}

// A date of 0 counts as missing, like null; an age counted from day 0 would put the row in the
// oldest bucket.
bool NoDate(TField& Field) { return Field.IsNull() || Field.AsDateTime() == 0; }

class TgraphCrAS : public TGraphComputation {
 public:
  explicit TgraphCrAS(TTranslateText Translate) : translate_(std::move(Translate)) {}
  void Run(TGraphRun& Run) override {
    const TDateTime asOf = ufGetGraphAsOfDate(Run.Key);
    auto query = ufOpenGraphQuery(Run.Key,
                                  {"Select Vend.Vend_Name, Vend.Vend_NO, Vend.Vend_Phon1, Vend.Vend_Cont1,",
                                   "Vend.Vend_ID, Rece.DUE_DATE, Rece.Balance, Rece.Rece_Date",
                                   "From  Recehd Rece, Vendor Vend", "Where ( Rece.Vend_ID = Vend.Vend_ID )",
                                   "Order By Vend.Vend_ID"},
                                  true);
    std::array<Currency, kCreditorLegends.size()> sums{};
    for (query->First(); !query->Eof(); query->Next()) {
      TField& due = *query->FieldByName("DUE_DATE");
      const TDateTime reference = NoDate(due) ? query->FieldByName("Rece_Date")->AsDateTime() : due.AsDateTime();
      const int bucket = ufCreditorAgingBucket(ufGraphAgeInDays(asOf, reference));
      // A row that is not yet due has bucket -1 and adds to no sum. One that is 75 days past its
      // reference date goes to slot 2.
      if (bucket >= 0) sums[static_cast<std::size_t>(bucket)] += query->FieldByName("Balance")->AsCurrency();
    }
    WriteBuckets(Run, kCreditorLegends, sums, translate_);
  }

 private:
  TTranslateText translate_;
};

class TgraphDbtAS : public TGraphComputation {
 public:
  explicit TgraphDbtAS(TTranslateText Translate) : translate_(std::move(Translate)) {}
  void Run(TGraphRun& Run) override {
    const TDateTime asOf = ufGetGraphAsOfDate(Run.Key);
    // Read once before the loop, so that the whole run ages by the same date field.
    const bool byInvoiceDate = ProgramSettings().gCountry == kCountryAgingByInvoiceDate;
    auto query = ufOpenGraphQuery(
        Run.Key,
        {"Select customer.Cust_Name, customer.Cust_NO, customer.Cust_Phon1, customer.Cust_Cont1,",
         "customer.Cust_ID, invohd.DUE_DATE, invohd.Balance, invohd.Invo_DATE", "From Invohd , Customer",
         "Where ( Invohd.Cust_ID = customer.Cust_ID )", "Order By customer.Cust_ID"},
        true);
    std::array<Currency, kDebtorLegends.size()> sums{};
    for (query->First(); !query->Eof(); query->Next()) {
      const TDateTime reference = query->FieldByName(byInvoiceDate ? "Invo_DATE" : "DUE_DATE")->AsDateTime();
      const int bucket = ufDebtorAgingBucket(ufGraphAgeInDays(asOf, reference));
      sums[static_cast<std::size_t>(bucket)] += query->FieldByName("Balance")->AsCurrency();
    }
    WriteBuckets(Run, kDebtorLegends, sums, translate_);
  }

 private:
  TTranslateText translate_;
};

}  // namespace

void upRegisterBalanceGraphs(const TTranslateText& Translate) {
  RegisterGraphComputation("TGraphVBS", [] { return std::make_unique<TGraphVBS>(); });
  RegisterGraphComputation("TGraphCBS", [] { return std::make_unique<TGraphCBS>(); });
  // Translate is captured by copy, because the factory is called after this function has returned
  // and its reference parameter may then be gone.
  RegisterGraphComputation("TgraphCrAS", [Translate] { return std::make_unique<TgraphCrAS>(Translate); });
  RegisterGraphComputation("TgraphDbtAS", [Translate] { return std::make_unique<TgraphDbtAS>(Translate); });
}

}  // namespace norvik
