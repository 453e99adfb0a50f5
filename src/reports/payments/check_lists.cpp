/*
 * Supplies the SQL for the check listings and condenses an ordered run of checks into one total
 * row per party. The Payable flag switches every function between APBatch with vendor fields and
 * ARBatch with customer fields. upFillCheckAnalysis reads columns that ufCheckAnalysisSQL selects
 * and writes the fields that ufCheckAnalysisWorkDef defines, so a name changed in one must change
 * in the others.
 */
#include "reports/payments/check_lists.h"

#include <cstdint>

#include "platform/core/currency.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"

namespace norvik {

std::vector<std::string> ufCheckDetailSQL(bool Payable) {
  if (Payable) {
    return {"Select Check_Date, Cash_Date, Check_No, Check_Amt,", "Vend_Name,Bank_Name, Status, Last_Update",
            "From APBatch", "Where ( Tran_Type = 'C' )", "Order By Check_Date,  Cash_Date"};
  }
  return {"Select Check_Date, Cash_Date, Check_No, Check_Amt,", "Cust_Name,Status, Last_Update", "From ARBatch",
          "Where ( Tran_Type = 'C' )", "Order By Check_Date,  Cash_Date"};
}

std::vector<std::string> ufCheckAnalysisSQL(bool Payable) {
  if (Payable) {
    return {"Select Check_Date, Check_Amt, Vend_Name, Vend_ID,Tran_Type", "From APBatch",
            "Where ( Tran_Type = 'C' )", "Order by Vend_ID"};
  }
  return {"Select Check_Date, Check_Amt, Cust_Name, Cust_ID, Status,Tran_Type ", "From ARBatch",
          "Where ( Tran_Type = 'C' )", "Order by Cust_ID"};
}

TWorkTableDef ufCheckAnalysisWorkDef(bool Payable) {
  TWorkTableDef work;
  const char* name = Payable ? "Vend_Name" : "Cust_Name";
  work.Fields = {{name, ftString, 30}, {"No_Check", ftInteger, 0}, {"Check_Amt", ftCurrency, 0},
                 {"Average_Amt", ftCurrency, 0}};
  if (!Payable) work.Indexes.push_back({"byCust_Name", "Cust_Name", true, false});
  return work;
}

void upFillCheckAnalysis(bool Payable, TDataSet& Checks, TDataSet& Work) {
  const char* idField = Payable ? "Vend_ID" : "Cust_ID";
  const char* nameField = Payable ? "Vend_Name" : "Cust_Name";
  Checks.First();
  if (Checks.Eof()) return;
  std::string id = Checks.FieldByName(idField)->AsString();
  std::string name = Checks.FieldByName(nameField)->AsString();
  std::int64_t count = 0;
  Currency sum;
  while (!Checks.Eof()) {
    sum += Checks.FieldByName("Check_Amt")->AsCurrency();
    ++count;
    Checks.Next();
    const std::string next = Checks.Eof() ? std::string() : Checks.FieldByName(idField)->AsString();
    // The Eof test matters here: at the end next is empty, and a last run whose id is also empty
    // would otherwise continue and leave the loop without its row. Ids 7, 7, 9 with 10.00, 20.00,
    // 5.00 give the rows (2, 30.00, 15.00) and (1, 5.00, 5.00).
    if (!Checks.Eof() && next == id) continue;
    Work.Append();
    Work.FieldByName(nameField)->SetAsString(name);
    Work.FieldByName("No_Check")->SetAsInteger(static_cast<int>(count));
    Work.FieldByName("Check_Amt")->SetAsCurrency(sum);
    // The count is at least 1 here, because the current check was counted before the run could
    // close.
    Work.FieldByName("Average_Amt")->SetAsCurrency(sum / count);
    Work.Post();
    if (Checks.Eof()) break;
    id = next;
    name = Checks.FieldByName(nameField)->AsString();
    count = 0;
    sum = Currency();
  }
}

}  // namespace norvik
