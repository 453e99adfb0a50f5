// The customer and vendor cards on the fixture company, offscreen: each
// opens from its menu command and saves through its controls; the ship-to
// rows keep to their own buttons; the layouts of Taiwan and the USA differ
// as they should; every implicit save refuses an empty or taken number; the
// History and Aging pages show the figures. NORVIK_SCREENSHOT_DIR set: the
// cards are also painted at the screen's size into PNG files there.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "common/settings_rows.h"
#include "engine/query/dataset/program_table.h"
#include "masters/forms/customer_form.h"
#include "masters/forms/master_forms.h"
#include "masters/forms/vendor_form.h"
#include "party_rows.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "shell/main_window.h"
#include "shell/shell_fixture.h"
#include "support/fixture_company.h"
#include "support/main_window_driver.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

namespace fs = std::filesystem;

// Gives each test a fresh company and main window. The tests set gCountry themselves before they
// open a card, because the layout depends on it.
class PartyFormsTest : public ShellTest {
 protected:
  PartyFormsTest() { upRegisterMasterForms(services); }
  // Runs before the members are destroyed, so the window goes while its company and services still
  // exist.
  ~PartyFormsTest() override {
    upFreeTestMainWindow(main_);
  }
  TfrmMain& Main() { return ufTestMainWindow(main_, company.DataModule(), services); }
  // Clicks the menu item, lets the events run and looks the form up by name. The result is null if
  // no such form opened or if it has another type, so the callers check it before use.
  template <class F>
  F* Open(const char* Menu, const char* Name) {
    Main().upButtonClick(Main().MenuItem(Menu));
    ProcessEvents();
    return dynamic_cast<F*>(Main().ChildForm(Name));
  }
  // Counts through a table object of its own, independent of the card's table, so a record still
  // being edited there is not counted as a new row.
  static int Rows(const char* Table) {
    TCTable table(nullptr);
    table.SetDatabaseName("Norvikdbase");
    table.SetTableName(Table);
    table.Open();
    const int count = table.RecordCount();
    table.Close();
    return count;
  }
  static void Screenshot(TForm* Form, const std::string& Name) { upScreenshotForm(Form, Name); }

  // Declared before the company, so the fixed date already holds while the company is built.
  FixedClock clock{2026, 6, 15};
  TFixtureCompany company;
  TShellServices services;
  TfrmMain* main_ = nullptr;
};

TEST_F(PartyFormsTest, TheCustomerFormOpensFromItsMenuAndSavesACustomerAndItsShipToRows) {
  // Country 15 is the USA layout with four address lines. It is set before the card opens.
  Settings().gCountry = 15;
  auto* form = Open<TfrmCustomer>("mnuCustomer", "frmCustomer");
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(Main().MenuItem("mnuCustomer")->Enabled());
  EXPECT_EQ(form->dbedtCustVendNo->Text(), fixture::kCustomerNo) << "the last customer is shown";

  ClickControl(form->btnNew);
  TypeInto(form->dbedtCustVendorName, "Harbour Traders");
  // A taken number is named as soon as the number is left.
  TypeInto(form->dbedtCustVendNo, "c001");
  // Moving the focus away is what starts the check, before any save. The number was typed in lower
  // case and still counts as taken.
  FocusControlForTest(form->dbedtBILL_ADD1);
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Duplicated no., Please enter an unique no.!"});
  answers.Clear();
  // The refused number is still in the box, so it is selected for the new one to replace it.
  form->dbedtCustVendNo->SelectAll();
  TypeInto(form->dbedtCustVendNo, "C002");
  TypeInto(form->dbedtBILL_ADD1, "9 Quay Lane");
  TypeInto(form->dbedtBILL_ADD2, "Portsmouth");
  TypeInto(form->dbedtCRED_LIMI, "2500");
  EXPECT_EQ(form->dbedtSHIP_ADD1->Text(), "9 Quay Lane") << "a new customer ships to the bill-to address";
  Screenshot(form, "customer");
  ClickControl(form->btnSave);
  ProcessEvents();
  // The streamed front() is evaluated only when the check fails, that is when there is at least
  // one text to show.
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  // The key was made by the card, so it is looked up by number once. The later checks search by
  // key.
  const std::string id = MasterText("CUSTOMER.DB", "CUST_NO", "C002", "CUST_ID");
  ASSERT_FALSE(id.empty());
  EXPECT_EQ(MasterText("CUSTOMER.DB", "CUST_ID", id, "CUST_NAME"), "Harbour Traders");
  // The second address line was typed only for billing, so finding it here shows that the copy to
  // the ship-to address was stored too. The term below was not typed at all and comes from the
  // card's defaults.
  EXPECT_EQ(MasterText("CUSTOMER.DB", "CUST_ID", id, "SHIP_ADD2"), "Portsmouth");
  EXPECT_EQ(MasterText("CUSTOMER.DB", "CUST_ID", id, "TERM"), "Due on receipt");
  EXPECT_TRUE(form->Service().AddMode()) << "the next new customer";

  // Its delivery addresses, on their own page with their own buttons.
  answers.Answer(mrNo);  // the untouched new record is not kept
  ASSERT_TRUE(form->Service().ShowRecord(id));
  form->pctCust->SetActivePage(form->tshShipTo);
  form->pctCust->OnChange(form->pctCust);
  // These buttons act on the customer. On this page they are off, so that a save or delete cannot
  // hit the customer while a delivery address is meant.
  for (TButton* button : {form->btnNext, form->btnPrior, form->btnNew, form->btnSave, form->btnCancel,
                          form->btnDelete, form->btnClose}) {
    EXPECT_FALSE(button->Enabled()) << button->Name();
  }
  ClickControl(form->btnShipToNew);
  TypeInto(form->dbedtSHIPTO_NO, "DOCK1");
  TypeInto(form->dbedtSHIPTO_DESC, "North dock");
  ClickControl(form->btnShipToSave);
  ClickControl(form->btnShipToNew);
  TypeInto(form->dbedtSHIPTO_NO, "DOCK2");
  ClickControl(form->btnShipToSave);
  EXPECT_EQ(ShipToCount(id), 2);
  EXPECT_EQ(form->grdShipTo->Columns().Count(), 8) << "four address lines in the USA";
  Screenshot(form, "customer-shipto");
  // Cleared before the click, so that the texts compared below hold only the question asked by
  // this delete.
  answers.Clear();
  answers.Answer(mrYes);
  ClickControl(form->btnShipToDelete);
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Are you sure you want to Delete this Record ?"});
  EXPECT_EQ(ShipToCount(id), 1);
  EXPECT_EQ(MasterText("CUSTOMER.DB", "CUST_ID", id, "CUST_NO"), "C002") << "the customer stays";

  // The customer's own delete takes the remaining row along.
  form->pctCust->SetActivePage(form->tshCustGen);
  // Back on the general page the card's own buttons work again, and Delete now means the customer.
  form->pctCust->OnChange(form->pctCust);
  EXPECT_TRUE(form->btnDelete->Enabled());
  answers.Clear();
  answers.Answer(mrYes);
  ClickControl(form->btnDelete);
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Are you sure you want to delete this record?"});
  EXPECT_TRUE(MasterText("CUSTOMER.DB", "CUST_ID", id, "CUST_NO").empty());
  // One address was left after the earlier delete. It must not outlive its customer.
  EXPECT_EQ(ShipToCount(id), 0);
}

// Takes one vendor through saving, its credit figure and three attempts to delete from different
// pages and in different states. The order matters, because each step changes the stored vendor
// for the next.
TEST_F(PartyFormsTest, TheVendorFormSavesAVendorShowsItsCreditAndGuardsTheDeleteOnEveryPage) {
  Settings().gCountry = 15;
  auto* form = Open<TfrmVendor>("mnuVendor", "frmVendor");
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(Main().MenuItem("mnuVendor")->Enabled());
  ClickControl(form->btnNew);
  TypeInto(form->dbedtCustVendorName, "Mill Supplies");
  TypeInto(form->dbedtCustVendNo, "V-200");
  TypeInto(form->dbedtVEND_ADD1, "4 Mill Road");
  // Terms of the vendor's own join the company's list when the user agrees.
  form->dbcboTERM->SetText("");
  TypeInto(form->dbcboTERM, "Net 90");
  // The answer has to be ready before the next line: typing into the credit limit leaves the term
  // box, and that raises the question about the new term.
  answers.Answer(mrYes);
  TypeInto(form->dbedtCRED_LIMI, "800");
  EXPECT_EQ(answers.Texts().size(), 1u);
  answers.Clear();
  {
    TCTable rsc(nullptr);
    rsc.SetDatabaseName("Norvikdbase");
    rsc.SetTableName("SYSRSC.DB");
    rsc.Open();
    // The leading comma shows that the term was added behind existing ones and did not replace the
    // list.
    EXPECT_NE(ufGetRsc(rsc, "ApTerm", "RscMemo").find(", Net 90"), std::string::npos);
    rsc.Close();
  }
  Screenshot(form, "vendor");
  ClickControl(form->btnSave);
  ProcessEvents();
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  const std::string id = MasterText("VENDOR.DB", "VEND_NO", "V-200", "VEND_ID");
  ASSERT_FALSE(id.empty());
  EXPECT_EQ(MasterText("VENDOR.DB", "VEND_ID", id, "TERM"), "Net 90");
  // The type was not touched in the form, so the card itself must store 0.
  EXPECT_EQ(MasterText("VENDOR.DB", "VEND_ID", id, "A1099_TYPE"), "0");

  // Written to the table behind the card's back, so the card has to read the record again to see
  // it.
  SetMoney("VENDOR.DB", "VEND_ID", id, "CURR_BAL", Currency(300));
  // Saving left a new empty record on the card. This answers the question about keeping it when
  // another record is shown.
  answers.Answer(mrNo);
  ASSERT_TRUE(form->Service().ShowRecord(id));
  form->Service().Table().Refresh();
  // Called directly so that the figures are worked out again from the refreshed row: a limit of
  // 800 less a balance of 300 gives 500.00.
  form->dbedtIDChange();
  EXPECT_EQ(form->edtCreditAvailable->Text(), "500.00");
  EXPECT_FALSE(form->dblcbCurrency->Enabled()) << "a balance keeps the currency";

  // A delete from the Aging page follows the General page's rules.
  form->pctCust->SetActivePage(form->tshAging);
  form->pctCust->OnChange(form->pctCust);
  answers.Clear();
  // No yes is queued, since a refusal comes as a plain message without a question. The only text
  // must be the one about the balance.
  ClickControl(form->btnDelete);
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Can not delete this record, because of open balance"});
  EXPECT_FALSE(MasterText("VENDOR.DB", "VEND_ID", id, "VEND_NO").empty());
  // With the balance back at zero, the next refusal can only come from the document added below.
  SetMoney("VENDOR.DB", "VEND_ID", id, "CURR_BAL", Currency());
  // A PostFlag of 0 makes the document a pending one. The refresh that follows lets the card see
  // the cleared balance.
  AddVendorDoc(id, {.No = "R1", .PostFlag = "0"});
  form->Service().Table().Refresh();
  answers.Clear();
  ClickControl(form->btnDelete);
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Cannot delete this record, because pending transaction exist"});
  // The Memo page's delete empties the note only.
  form->pctCust->SetActivePage(form->tshCustMemo);
  form->pctCust->OnChange(form->pctCust);
  answers.Clear();
  answers.Answer(mrYes);
  // The same button, but on this page it asks about the note. The vendor must still exist after a
  // yes, even though its pending document is still there.
  ClickControl(form->btnDelete);
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Are you sure to delete all the Note ?"});
  EXPECT_FALSE(MasterText("VENDOR.DB", "VEND_ID", id, "VEND_NO").empty());
  // Drops any edit still open on the card before the destructor frees the window.
  form->Service().Cancel();
}

// Opens both cards once per country and compares them with one line of expectations. Hidden
// address lines also move the rows below: the phone sits 3 * 28 = 84 below the second address line
// in the USA and 28 below it in Taiwan.
TEST_F(PartyFormsTest, TaiwanAndTheUsaLayOutTheCardsAsTheirCountriesNeed) {
  // What a country is expected to show. The fields are used for the customer card, the vendor card
  // or both.
  struct Case {
    TCountry Country;
    bool FourLines;         // address lines 3 and 4
    bool Composers;         // address and name composers
    const char* ThirdField; // the third combo's field
    const char* ThirdCaption;
    bool Notes;             // notes receivable / payable account
    int ShipToColumns;
    bool FederalId;         // the vendor's federal id and 1099 type
  };
  const Case cases[] = {
      {15, true, false, "SHIP_VIA", "Ship Via", false, 8, true},
      {14, false, true, "CLOSE_DATE", "Closing Date", true, 6, false},
  };
  // Asks for the main window before the loop, so the country changes between cards inside one
  // window.
  Main();
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Country));
    // Has to come before Open, because a card that is already open is not expected to change its
    // layout.
    Settings().gCountry = c.Country;
    auto* customer = Open<TfrmCustomer>("mnuCustomer", "frmCustomer");
    ASSERT_NE(customer, nullptr);
    EXPECT_EQ(customer->dbedtBILL_ADD3->Visible(), c.FourLines);
    EXPECT_EQ(customer->dbedtSHIP_ADD4->Visible(), c.FourLines);
    EXPECT_EQ(customer->abtnBillTo->Visible(), c.Composers);
    EXPECT_EQ(customer->nbtnCUST_CONT1->Visible(), c.Composers);
    // One combo box serves two purposes: in Taiwan the box named for the shipping method edits
    // CLOSE_DATE, and its label changes with it.
    EXPECT_EQ(customer->dbcboShipVia->DataField(), c.ThirdField);
    EXPECT_EQ(dynamic_cast<TLabel*>(customer->FindComponent("lblShipVia"))->Caption(), c.ThirdCaption);
    EXPECT_EQ(customer->cboPlusNotes->Visible(), c.Notes);
    EXPECT_EQ(customer->grdShipTo->Columns().Count(), c.ShipToColumns);
    // Rows below hidden address lines move up.
    EXPECT_EQ(customer->dbedtCUST_PHON1->Top() - customer->dbedtBILL_ADD2->Top(), c.FourLines ? 3 * 28 : 28);
    if (c.Country == 14) Screenshot(customer, "customer-taiwan");
    // Closed so that the next country gets a new card instead of the one already laid out.
    customer->Close();
    ProcessEvents();
    auto* vendor = Open<TfrmVendor>("mnuVendor", "frmVendor");
    ASSERT_NE(vendor, nullptr);
    EXPECT_EQ(vendor->dbedtVEND_ADD3->Visible(), c.FourLines);
    EXPECT_EQ(vendor->abtnVEND_ADD1->Visible(), c.Composers);
    EXPECT_EQ(vendor->cboPlusNotes->Visible(), c.Notes);
    EXPECT_EQ(vendor->dbedtFEDERAL_ID->Visible(), c.FederalId);
    EXPECT_EQ(vendor->dbcboA1099_TYPE->Visible(), c.FederalId);
    vendor->Close();
    ProcessEvents();
    // Stops the test if the old card is still there, since the next round would then check the
    // wrong layout.
    ASSERT_EQ(Main().ChildForm("frmVendor"), nullptr);
  }
}

// Runs four ways of leaving a changed record with two bad numbers, eight rounds in all. In each,
// the save must be refused, the card must stay open and the stored customer must be unchanged.
TEST_F(PartyFormsTest, ImplicitSavesRefuseAnEmptyOrTakenNumber) {
  Settings().gCountry = 15;
  auto* form = Open<TfrmCustomer>("mnuCustomer", "frmCustomer");
  ASSERT_NE(form, nullptr);
  struct Path {
    const char* Name;
    std::function<void()> Run;
  };
  // The lambdas use the one form opened above, so it has to survive all rounds.
  const Path paths[] = {
      {"Prior", [&] { ClickControl(form->btnPrior); }},
      {"Next", [&] { ClickControl(form->btnNext); }},
      {"Close", [&] { ClickControl(form->btnClose); }},
      {"another form", [&] { Main().upButtonClick(Main().MenuItem("mnuVendor")); }},
  };
  const std::pair<const char*, const char*> numbers[] = {
      {"c001", "Duplicated no., Please enter an unique no.!"}, {"", "Customer No. can not be empty!"}};
  for (const Path& path : paths) {
    for (const auto& [number, message] : numbers) {
      SCOPED_TRACE(std::string(path.Name) + " '" + number + "'");
      // A stored customer whose number is changed (as another program could).
      ASSERT_TRUE(form->Service().ShowRecord(company.CustomerId()));
      TCTable& table = form->Service().Table();
      // The record is changed through the card's own table and not by typing, so the check on
      // leaving the number box does not run first and the save itself must find the fault.
      table.Edit();
      table.FieldByName("CUST_NAME")->SetAsString("Renamed");
      table.FieldByName("CUST_NO")->SetAsString(number);
      // A second customer makes the number taken.
      if (Rows("CUSTOMER.DB") == 1) {
        TCTable other(nullptr);
        other.SetDatabaseName("Norvikdbase");
        other.SetTableName("CUSTOMER.DB");
        other.Open();
        other.Append();
        other.FieldByName("CUST_ID")->SetAsString("Z9");
        other.FieldByName("CUST_NO")->SetAsString("C001");
        other.Post();
        other.Close();
        // The number is moved away and back, so that the field really changes again now that the
        // other customer exists.
        table.FieldByName("CUST_NO")->SetAsString("C777");
        table.FieldByName("CUST_NO")->SetAsString(number);
      }
      answers.Clear();
      answers.Answer(mrYes);  // "Do you want to save this record?" where it is asked
      path.Run();
      ProcessEvents();
      const std::vector<std::string> texts = answers.Texts();
      ASSERT_FALSE(texts.empty());
      // Only the last text is compared, because some ways first ask whether to save.
      EXPECT_EQ(texts.back(), message);
      // Stops the test if the card has gone, since later rounds still use this pointer.
      ASSERT_EQ(Main().ChildForm("frmCustomer"), form) << "the card stays open";
      EXPECT_EQ(table.State(), dsEdit) << "the record stays on screen";
      // The new name is read from the table and not from the card. The old name there shows that
      // the refused save wrote nothing.
      EXPECT_EQ(MasterText("CUSTOMER.DB", "CUST_ID", company.CustomerId(), "CUST_NAME"), "Fixture Customer");
      // Drops the changed number and name, so the next round starts from the stored customer.
      form->Service().Cancel();
      // The menu command for the other form may have opened the vendor card. It is closed so that
      // each round starts with the customer card alone.
      if (TForm* vendor = Main().ChildForm("frmVendor")) {
        vendor->Close();
        ProcessEvents();
      }
    }
  }
}

TEST_F(PartyFormsTest, TheHistoryAndAgingPagesShowTheCustomersFigures) {
  Settings().gCountry = 15;
  // The same day as the fixture's clock, so the ages counted here agree with those the card works
  // out.
  const TDateTime today = EncodeDate(2026, 6, 15);
  const std::string id = company.CustomerId();
  // Due today is not late yet, so the 100 is current. B1 is one day late and C1 is 91, just past
  // the limit of the 61 to 90 bucket.
  AddCustomerDoc(id, {.No = "A1", .Date = today - 10, .Due = today, .Total = 100, .Balance = 100});
  AddCustomerDoc(id, {.No = "B1", .Date = today - 31, .Due = today - 1, .Total = 40, .Balance = 40});
  AddCustomerDoc(id, {.No = "C1", .Date = today - 120, .Due = today - 91, .Total = 300, .Balance = 300});
  // 60 paid less 25 applied leaves the 35.00 expected as unapplied.
  AddReceipt(id, {.RefNo = "R9", .Date = today - 2, .Paid = 60, .Applied = 25});
  auto* form = Open<TfrmCustomer>("mnuCustomer", "frmCustomer");
  ASSERT_NE(form, nullptr);
  form->pctCust->SetActivePage(form->tshAging);
  form->pctCust->OnChange(form->pctCust);
  EXPECT_EQ(form->edtAgeCurrent->Text(), "100.00");
  EXPECT_EQ(form->edtAge1To30->Text(), "40.00");
  EXPECT_EQ(form->edtAge31To60->Text(), "0.00");
  EXPECT_EQ(form->edtAge91Plus->Text(), "300.00");
  EXPECT_EQ(form->edtAgeUnapplied->Text(), "35.00");
  Screenshot(form, "customer-aging");
  form->pctCust->SetActivePage(form->tshCustHist);
  form->pctCust->OnChange(form->pctCust);
  // The latest by date: A1 is from 5 June, while B1 is from 15 May and C1 from 15 February. For
  // the same reason only its 100 counts for the month.
  EXPECT_EQ(form->edtHistLastDocNo->Text(), "A1");
  EXPECT_EQ(form->edtHistLastPayNo->Text(), "R9");
  EXPECT_EQ(form->edtHistSalesMTD->Text(), "100.00");
  EXPECT_EQ(form->edtHistCreditLimit->Text(), "10,000.00");
  // The history page only shows figures, so there is nothing on it to save or delete.
  EXPECT_FALSE(form->btnSave->Enabled());
  EXPECT_FALSE(form->btnDelete->Enabled());
  Screenshot(form, "customer-history");
}

}  // namespace
}  // namespace norvik::test
