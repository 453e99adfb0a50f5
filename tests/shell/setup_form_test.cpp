// The setup dialog on a company seeded from the delivered data: the tab groups
// each menu command opens, the drill-down to a page, OK that writes nothing
// when one input is not a number, and the password requirement that cannot
// lock everybody out.

#include "shell/setup_form.h"

#include <map>
#include <string>
#include <vector>

#include "common/settings_rows.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/field.h"
#include "seeded_root.h"
#include "shell/users_password.h"

namespace norvik::test {
namespace {

TEST(SetupDrillDown, ThePageIndexBeforeTheFirstSeparator) {
  EXPECT_EQ(ufDrillDownPage("10\x02" "frmSetup", "frmSetup"), 10);
  EXPECT_EQ(ufDrillDownPage(" 3 \x02" "frmSetup", "frmSetup"), 3);
  EXPECT_EQ(ufDrillDownPage("10\x02" "frmCustomer", "frmSetup"), std::nullopt);
  EXPECT_EQ(ufDrillDownPage("\x02" "frmSetup", "frmSetup"), std::nullopt);
  EXPECT_EQ(ufDrillDownPage("", "frmSetup"), std::nullopt);
}

class SetupFormTest : public SeededRootTest {
 protected:
  SetupFormTest() : dbm(StartDataModule()) { Settings().gUserId = "100001"; }

  TfrmSetup* Open(const std::string& Menu = "") {
    form = new TfrmSetup(nullptr);
    form->DoCreate();
    form->upPrepareSetup(Menu);
    return form;
  }
  // Closes the dialog through Cancel when it is still open.
  void CloseForm() {
    if (form == nullptr) return;
    answers.Answer(mrYes);
    form->btnCancel->Click();
    ProcessEvents();
    form = nullptr;
  }
  ~SetupFormTest() override { CloseForm(); }

  std::vector<std::string> VisibleTabs() const {
    std::vector<std::string> names;
    for (TTabSheet* page : form->Pages) {
      if (page->TabVisible()) names.push_back(page->Name());
    }
    return names;
  }
  std::map<std::string, std::string> AllRows() {
    TCTable& rows = *dbm.tblSysRsc;
    if (!rows.Active()) rows.Open();
    std::map<std::string, std::string> all;
    for (rows.First(); !rows.Eof(); rows.Next()) {
      all[rows.FieldByName("RscName")->AsString()] = rows.FieldByName("RscData")->AsString() +
                                                     "|" + rows.FieldByName("RscMemo")->AsString() +
                                                     "|" + rows.FieldByName("RscBinary")->AsString();
    }
    return all;
  }
  std::string UserPassword() {
    TCTable& users = *dbm.tblUser;
    if (!users.Active()) users.Open();
    for (users.First(); !users.Eof(); users.Next()) {
      if (users.FieldByName("User_Id")->AsString() == "100001") {
        return users.FieldByName("Password")->AsString();
      }
    }
    return "no row";
  }

  TdbmMain& dbm;
  TfrmSetup* form = nullptr;
};

TEST_F(SetupFormTest, EachMenuCommandShowsItsOwnGroupOfTabs) {
  struct Case {
    std::string Menu;
    int Country;
    std::string Caption;
    std::string Active;
    std::vector<std::string> Tabs;
  };
  const std::vector<Case> cases = {
      {"mnuGeneralSetup", 15, "General Setup", "tsGeneral", {"tsGeneral", "tsPassword"}},
      {"mnuFormSetup", 15, "Forms Setup", "tsPQ",
       {"tsPQ", "tsInvoice", "tsReceive", "tsPO", "tsDeposit", "tsJournal", "tsCheck",
        "tsStatement", "tsSO", "tsLend", "tsRLend", "tsBorrow", "tsRBorrow"}},
      {"mnuCOASetup", 15, "Chart of Accounts Setup", "tsGLAcct",
       {"tsGLAcct", "tsOtherAcct", "tsPaymentAdjust", "tsCheckManagement",
        "tsInventoryCategory"}},
      {"mnuCOASetup", 14, "Chart of Accounts Setup", "tsGLAcct",
       {"tsGLAcct", "tsOtherAcct", "tsCheckManagement", "tsInventoryCategory"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Menu + " " + std::to_string(c.Country));
    Settings().gCountry = c.Country;
    Open(c.Menu);
    EXPECT_EQ(form->Caption(), c.Caption);
    EXPECT_EQ(form->PageControlSetup->ActivePage()->Name(), c.Active);
    EXPECT_EQ(VisibleTabs(), c.Tabs);
    CloseForm();
  }
}

TEST_F(SetupFormTest, ADrillDownOpensPageTenAndIsUsedUp) {
  Settings().gDrillDownNo = std::string("10\x02") + "frmSetup";
  Open("mnuCOASetup");
  EXPECT_EQ(form->PageControlSetup->ActivePageIndex(), 10);
  EXPECT_EQ(form->PageControlSetup->ActivePage(), form->tsGLAcct);
  EXPECT_EQ(Settings().gDrillDownNo, "");
  CloseForm();

  Settings().gDrillDownNo = std::string("4\x02") + "frmOther";
  Open("mnuCOASetup");
  EXPECT_EQ(form->PageControlSetup->ActivePage(), form->tsGLAcct);
  EXPECT_EQ(Settings().gDrillDownNo, std::string("4\x02") + "frmOther");
}

TEST_F(SetupFormTest, AnInvalidTaxRateLeavesEverySettingsRowAsItWas) {
  const auto before = AllRows();
  Open("mnuFormSetup");
  form->edtFOB->SetText("Destination");
  form->NumberingGroups[1]->SetItemIndex(1);
  form->SaleTax->SetText("1..5");
  form->btnOK->Click();
  ProcessEvents();
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Please enter a number."});
  EXPECT_FALSE(form->FCanClose);
  EXPECT_EQ(AllRows(), before);

  form->SaleTax->SetText("1.5");
  form->btnOK->Click();
  ProcessEvents();
  form = nullptr;
  EXPECT_EQ(ufGetRsc(*dbm.tblSysRsc, "SaleTax", "RscData"), "1.5");
  EXPECT_EQ(ufGetRsc(*dbm.tblSysRsc, "FOB", "RscMemo"), "Destination");
  EXPECT_EQ(ufGetRsc(*dbm.tblSysRsc, "InvoiceNo", "RscData"), "DatePlusSequential");
}

TEST_F(SetupFormTest, PasswordRequiredNeedsAConfirmedPassword) {
  ASSERT_EQ(UserPassword(), "");
  Settings().gPasswordRequired = false;
  Open("mnuGeneralSetup");
  form->PasswordRequired->SetItemIndex(0);
  form->btnOK->Click();
  ProcessEvents();
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Invalid password"});
  EXPECT_FALSE(form->FCanClose);
  EXPECT_FALSE(Settings().gPasswordRequired);
  EXPECT_NE(ufGetRsc(*dbm.tblSysRsc, "PasswordRequired", "RscBinary"), "Yes");

  form->Password1->SetText("s3cret");
  form->Password2->SetText("s3cret");
  form->btnOK->Click();
  ProcessEvents();
  form = nullptr;
  EXPECT_TRUE(Settings().gPasswordRequired);
  EXPECT_EQ(ufGetRsc(*dbm.tblSysRsc, "PasswordRequired", "RscBinary"), "Yes");
  const std::string stored = UserPassword();
  EXPECT_NE(stored, "s3cret");
  EXPECT_TRUE(ufPasswordMatches(stored, "s3cret"));
}

}  // namespace
}  // namespace norvik::test
