#pragma once

// The job master's rules (JOB.DB): the job number is required and unique
// without regard to case in every save path; a new job starts today. Deleting
// a job leaves the journal lines that name it as they are.
// The job's result: every journal line (JOURDT.DB) of the job number, by the
// account number as text: "4..." revenue (credit - debit), "5..." cost and
// "6..." expense (debit - credit); other accounts do not count.

#include <string_view>

#include "masters/master_service.h"
#include "platform/core/currency.h"

namespace norvik {

struct TJobFigures {
  Currency Revenue;
  Currency Cost;
  Currency Expense;
  Currency NetProfit() const { return Revenue - Cost - Expense; }
};

// The figures of job JobNo from the company database; an empty number or a
// missing table gives zeros. The number goes into the filter quoted.
TJobFigures ufJobFigures(std::string_view JobNo);

class TJobService : public TMasterService {
 public:
  explicit TJobService(TMasterEnv Env);

  // The figures of the job shown (zeros in add mode or without a record).
  TJobFigures Figures();

 protected:
  void InitNewRecord() override;
};

}  // namespace norvik
