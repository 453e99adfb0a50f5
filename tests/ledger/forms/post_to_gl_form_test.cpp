// Where a double click on a row of the posting error log leads.

#include "ledger/forms/post_to_gl_form.h"

#include <gtest/gtest.h>

namespace norvik::test {
namespace {

TEST(ErrorLogDrillDown, ModulesOpenTheirFormsAndShortNumbersTheSetupPage) {
  struct TCase {
    const char* Module;
    const char* No;
    const char* Form;
    const char* Item;
  };
  const TCase cases[] = {
      {"Invoice", "1001", "frmInvoice", "mnuInvoice"},
      {"CreditMemo", "C001", "frmCrMemo", "mnuCrMemo"},
      {" receive ", "R001", "frmReceive", "mnuReceive"},
      {"Bills", "B001", "frmBills", "mnuBills"},
      {"Inventory", "WIDGET", "frmInventory", "mnuInventory"},
      {"Customer", "C01", "frmCustomer", "mnuCustomer"},
      // A page of the company setup, also for a customer number of two characters.
      {"Setup", "10", "frmSetup", "mnuCOASetup"},
      {"Customer", "C1", "frmSetup", "mnuCOASetup"},
      // Nothing to open.
      {"Invoice", "", "", ""},
      {"Elsewhere", "1234", "", ""},
  };
  for (const TCase& c : cases) {
    const TDrillDown target = ufErrorLogDrillDown(c.Module, c.No);
    EXPECT_EQ(target.FormName, c.Form) << c.Module << " " << c.No;
    EXPECT_EQ(target.MenuItem, c.Item) << c.Module << " " << c.No;
  }
}

}  // namespace
}  // namespace norvik::test
