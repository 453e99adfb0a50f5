/*
 * Answers rights questions from the lists in the program settings and fills those lists for a
 * user. The tests by name search a list only while gPasswordRequired is set. upSetProgramRights
 * stores lists that already contain the implied rights, so the tests look names up without working
 * out implications.
 */
#include "common/rights.h"

#include "common/program_settings.h"
#include "platform/core/conversions.h"

namespace norvik {

namespace {

// The list's own case-insensitive search; a failing lookup counts as no right.
bool ListHolds(const TStringList& list, std::string_view name) noexcept {
  // An exception that left this noexcept function would end the program.
  try {
    return list.IndexOf(name) >= 0;
  } catch (...) {
    return false;
  }
}

}  // namespace

bool ufHasAccessRight(std::string_view Name) {
  const TProgramSettings& s = ProgramSettings();
  return !s.gPasswordRequired || ListHolds(s.gAccessRights, Name);
}

bool ufHasModifyRight(std::string_view Name, TRightAdd AlsoAdd) {
  const TProgramSettings& s = ProgramSettings();
  return !s.gPasswordRequired || ListHolds(s.gModifyRights, Name) ||
         (AlsoAdd == TRightAdd::AlsoAdd && ListHolds(s.gAddRights, Name));
}

bool ufHasDeleteRight(std::string_view Name) {
  const TProgramSettings& s = ProgramSettings();
  return !s.gPasswordRequired || ListHolds(s.gDeleteRights, Name);
}

bool ufCommandAllowed(std::string_view Name) {
  // Quit is compared first, so it passes even with an empty access list.
  return SameText(Name, kQuitRight) || ufHasAccessRight(Name);
}

void upApplyRightImplications(TUserRights& Rights) {
  const auto implies = [](const TStringList& from, TStringList& to) {
    for (int i = 0; i < from.Count(); ++i) {
      if (!ListHolds(to, from[i])) to.Add(from[i]);
    }
  };
  // The order matters: names from Delete enter Modify first, and the second pass carries them on
  // to Add. Reversed, a name held only in Delete would never reach Add.
  implies(Rights.Delete, Rights.Modify);
  implies(Rights.Modify, Rights.Add);
}

void upSetProgramRights(const TUserRights& Rights) {
  // The implied rights are added to a copy, so the caller's lists stay as given.
  TUserRights implied;
  implied.Access.Assign(Rights.Access);
  implied.Modify.Assign(Rights.Modify);
  implied.Delete.Assign(Rights.Delete);
  implied.Add.Assign(Rights.Add);
  upApplyRightImplications(implied);
  TProgramSettings& s = ProgramSettings();
  s.gAccessRights.Assign(implied.Access);
  s.gModifyRights.Assign(implied.Modify);
  s.gDeleteRights.Assign(implied.Delete);
  s.gAddRights.Assign(implied.Add);
}

const std::vector<std::string_view>& ManagerRights() {
  // Built once, on the first call; the views point to string literals and stay valid for the whole
  // run.
  static const std::vector<std::string_view> rights = {
      "mnuOpenCo", "mnuNewCompany", "mnuDeleteCompany", "mnuQuit", "mnuCustomer", "mnuVendor",
      "mnuSalesMan", "mnuJob", "mnuWarehouse", "mnuInventory", "mnuBuild", "mnuPhyCont",
      "mnuInvTran", "mnuPhyend", "mnuCurrency", "mnuBankAccount", "mnuGlAcct", "mnuIrs",
      "mnuTerm", "mnuShipVia", "mnuDefaultValueList", "mnuPaidType", "mnuTaxSet", "mnuPQ",
      "mnuSOrder", "mnuInvoice", "mnuCrMemo", "mnuPOrder", "mnuReceive", "mnuDbMemo",
      "mnuBills", "mnuCash", "mnuApApply", "mnuCheckManagement", "mnuCheckEntry", "mnuBatch",
      "mnuCredit", "mnuDebit", "mnuPayable", "mnuJournal", "mnuDeposit", "mnuWithdrawal",
      "mnuAcctRec", "mnuARDep", "mnuBLR", "mnuReports", "mnuGraphs", "mnuSnapshot", "mnuSetup",
      "mnuSetGLClosingDate", "mnuPrefer", "mnuAccessControl", "mnuBackup", "mnuSound",
      "mnuDevelopment", "mnuCalcBal", "mnuOnHand", "mnuCalCost", "mnuPostToGL", "mnuTRepair",
      "mnuExport", "mnuImportTbl", "mnuYearEnd", "mnuContents", "mnuShowCoach", "mnuAbout",
      "Unit Cost", "Financial", "Accounts Receivable", "Accounts Payable", "Documents", "Sales",
      "Purchases", "Inventory"};
  return rights;
}

// Until a closing date is loaded it is 0, so no positive date counts as closed.
bool ufInClosedPeriod(TDateTime Date) { return Date <= ProgramSettings().gGLClosingDate; }

}  // namespace norvik
