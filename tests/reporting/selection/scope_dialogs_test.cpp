// The scope dialogs over a criterion row of the fixture company, found
// through the caller kind's slot table: what each writes, what it refuses,
// and that a graph caller is served the same way.

#include <gtest/gtest.h>

#include <functional>

#include "common/forms/date_edit.h"
#include "engine/query/dataset/tessel_query.h"
#include "platform/ui/std_controls.h"
#include "reporting/forms/scope_callers.h"
#include "reporting/forms/scope_dialogs.h"
#include "selection_fixture.h"

namespace norvik::test {
namespace {

// The dialogs carry this number as their tag, and the caller functions below hand out the table
// for it. Another slot number gets a null dataset.
constexpr int kSlot = 3;

// The order of the members matters. The company is built before the table that is opened in it,
// and the caller registration comes last because its function refers to the table. Destruction
// runs the other way, so the registration goes first and the company outlives the table.
class ScopeDialogTest : public ::testing::Test {
 protected:
  ScopeDialogTest() {
    EnsureShellApplication();
    row_.FormName = "Scoped";
    table_.SetDatabaseName(kCompanyDatabase);
    table_.SetTableName(kReportTable);
    // In the order the rows were added: the last is the one just put in place.
    table_.SetIndexName("");
  }
  // This body runs before the members are destroyed, so events still pending are handled while the
  // company and the table exist. The hook is cleared first so that none of them can reach a test's
  // local variables.
  ~ScopeDialogTest() override {
    SetModalHook({});
    ProcessEvents();
  }

  // Puts one criterion row of the kind in place and stands the table on it.
  void UseRow(const std::string& Kind, const std::string& Value = "", const std::string& Table = "") {
    row_.FieldType = Kind;
    row_.ParaMemo = Value;
    row_.FieldName = "CUST_NAME";
    row_.FieldDesName = "Customer";
    // A row with a value gets the description "old", so a test can tell a description that was
    // cleared from one that was never there.
    row_.FieldDes = Value.empty() ? "" : "old";
    if (!Table.empty()) table_.SetTableName(Table);
    // The row is added through a separate table object before this one is opened. With no index
    // chosen the rows keep the order of adding, so Last() lands on the new row.
    AddReportRow(row_, table_.TableName());
    table_.Open();
    table_.Last();
  }

  std::string Field(const std::string& Name) {
    // The refresh makes the check read what is stored in the table and not a record buffered
    // before the dialog wrote to it.
    table_.Refresh();
    return table_.FieldByName(Name)->AsString();
  }

  // Shows the dialog for the caller and runs Fill inside its modal loop.
  template <class Dialog>
  int Run(Dialog& Form, const std::string& Kind, const std::function<void(Dialog&)>& Fill,
          std::string_view Caller = kReportCaller) {
    // DoCreate comes first and the caller, slot, kind and label are set after it, all before
    // ShowModal. The dialog finds its row through the caller kind and the tag, so both must be in
    // place by then.
    Form.DoCreate();
    Form.CallerKind = std::string(Caller);
    Form.SetTag(kSlot);
    Form.FieldKind = Kind;
    Form.SetLabelText("Customer is ");
    // The hook has to be set before ShowModal, which returns once the dialog closes. Fill must
    // therefore end with something that closes it, such as OK or Cancel.
    SetModalHook([&](TForm*) { Fill(Form); });
    const int result = Form.ShowModal();
    // The hook holds references to Fill and Form, which do not outlive the caller's statement or
    // block, so it is removed at once.
    SetModalHook({});
    return result;
  }

  FixedClock clock_{2026, 3, 10};
  TFixtureCompany company_;
  TScriptedAnswerer answers_;
  TReportRow row_;
  TCTable table_{nullptr};
  // Registers the table under the report caller kind for the life of the fixture. Dialogs started
  // with the default caller of Run reach the row through this function.
  TScopeCallerScope reports_{std::string(kReportCaller),
                             [this](int Slot) -> TDataSet* { return Slot == kSlot ? &table_ : nullptr; }};
};

// Pointers to members name the controls of a case, so one loop can drive different operators. A
// null button means the operator already chosen is used, and a null second edit means the operator
// takes one text.
TEST_F(ScopeDialogTest, TheGenericDialogStoresWhatEachOperatorBuilds) {
  struct Case {
    const char* Kind;
    TRadioButton* TfilterEditFrm::*Button;
    TEdit* TfilterEditFrm::*First;
    TEdit* TfilterEditFrm::*Second;
    const char* FirstText;
    const char* SecondText;
    const char* Value;
    const char* Description;
    const char* Code;
  } const cases[] = {
      {"FLOAT", &TfilterEditFrm::EditBtwRbn, &TfilterEditFrm::EditBtwstartEdit, &TfilterEditFrm::EditBtwEndEdit, "2.5",
       "1", "1,2.5", "in Between 2.5 and 1", "<>"},
      {"STRING", nullptr, &TfilterEditFrm::EditFlwEdit, nullptr, "a, ,b", "", "'a','b'", "The following 'a','b'", "[]"},
      {"STRING", &TfilterEditFrm::EditNflwRbn, &TfilterEditFrm::EditNflwEdit, nullptr, "a, ,b", "", "'a','','b'",
       "Not the following 'a','','b'", "]["},
      {"STRING", &TfilterEditFrm::EditGtrbn, &TfilterEditFrm::EditGtedit, nullptr, " M ", "", "'M'", "After 'M'", ">"},
      {"INTEGER", &TfilterEditFrm::EditNBtwRbn, &TfilterEditFrm::EditNBtwStartEdit,
       &TfilterEditFrm::EditNBtwEndEdit, "9", "2", "2,9", "Not in Between 9 and 2", "><"},
  };
  for (const Case& c : cases) {
    // Closed so that UseRow opens the table afresh, with the row of this case as the last one.
    table_.Close();
    UseRow(c.Kind);
    TfilterEditFrm dialog(nullptr);
    std::string shownFirst;
    Run<TfilterEditFrm>(dialog, c.Kind, [&](TfilterEditFrm& Form) {
      // Every operator starts empty with "The following" chosen.
      EXPECT_TRUE(Form.EditFlwRbn->Checked());
      EXPECT_FALSE(Form.EditEqualEdit->Enabled());
      // The button is clicked before the text is typed, because the edit of an operator that is
      // not chosen is disabled, as the check on EditEqualEdit shows.
      if (c.Button != nullptr) ClickControl(Form.*c.Button);
      TypeInto(Form.*c.First, c.FirstText);
      if (c.Second != nullptr) TypeInto(Form.*c.Second, c.SecondText);
      ClickControl(Form.btnOK);
      // Read after OK to see what the dialog did to its own edit: " M " is shown as "M".
      shownFirst = (Form.*c.First)->Text();
    });
    // Range ends are stored in ascending order while the description keeps the typed order: 2.5
    // and 1 are stored as "1,2.5" but described as "in Between 2.5 and 1". From "a, ,b" the
    // "following" list drops the blank entry, whereas the "not following" list keeps it as an
    // empty quoted text.
    EXPECT_EQ(Field("RscParaMemo"), c.Value) << c.Kind << " " << c.FirstText;
    EXPECT_EQ(Field("RscFieldDes"), c.Description) << c.Kind << " " << c.FirstText;
    EXPECT_EQ(Field("RscFieldDesBak"), c.Description) << c.Kind << " " << c.FirstText;
    EXPECT_EQ(Field("RscOperator"), c.Code) << c.Kind << " " << c.FirstText;
    if (std::string(c.FirstText) == " M ") {
      EXPECT_EQ(shownFirst, "M");
    }
  }
  EXPECT_TRUE(answers_.Texts().empty());
}

TEST_F(ScopeDialogTest, ARefusedEntryEmptiesTheCriterion) {
  // The row starts with the value 5 and a description, so the empty fields afterwards show that
  // the refusal cleared them and did not keep the earlier criterion.
  UseRow("INTEGER", "5");
  TfilterEditFrm dialog(nullptr);
  Run<TfilterEditFrm>(dialog, "INTEGER", [](TfilterEditFrm& Form) {
    ClickControl(Form.EditEqualRbn);
    TypeInto(Form.EditEqualEdit, "x");
    ClickControl(Form.btnOK);
  });
  EXPECT_EQ(answers_.Texts(), std::vector<std::string>{"Input has to be integer!"});
  EXPECT_EQ(Field("RscParaMemo"), "");
  EXPECT_EQ(Field("RscFieldDes"), "");
  EXPECT_EQ(Field("RscOperator"), "");

  // Only commas and blanks: nothing to keep, refused as empty.
  answers_.Clear();
  TfilterEditFrm list(nullptr);
  // The kind given to the dialog decides how the text is handled: the row itself still says
  // INTEGER, yet the entry is treated as a list of names. " , ," splits into blanks alone, so
  // nothing is left to store.
  Run<TfilterEditFrm>(list, "STRING", [](TfilterEditFrm& Form) {
    TypeInto(Form.EditFlwEdit, " , ,");
    ClickControl(Form.btnOK);
  });
  EXPECT_EQ(answers_.Texts(), std::vector<std::string>{"Field should not be empty!"});
  EXPECT_EQ(Field("RscFieldDes"), "");
}

TEST_F(ScopeDialogTest, AQuoteInANameIsStoredDoubledAndTheFilterFindsTheRow) {
  {
    // The customer is renamed in a block of its own, so this table object is gone before the query
    // reads the same table.
    TCTable customers(nullptr);
    customers.SetDatabaseName(kCompanyDatabase);
    customers.SetTableName("CUSTOMER.DB");
    customers.Open();
    ASSERT_TRUE(customers.Locate("CUST_NO", Variant(std::string(fixture::kCustomerNo)), {}));
    customers.Edit();
    customers.FieldByName("CUST_NAME")->SetAsString("O'Brien");
    customers.Post();
  }
  UseRow("STRING");
  TfilterEditFrm dialog(nullptr);
  Run<TfilterEditFrm>(dialog, "STRING", [](TfilterEditFrm& Form) {
    ClickControl(Form.EditEqualRbn);
    TypeInto(Form.EditEqualEdit, "O'Brien");
    ClickControl(Form.btnOK);
  });
  // The stored value is ready for use as an SQL literal: an outer pair of quotes, and the quote
  // inside the name doubled.
  EXPECT_EQ(Field("RscParaMemo"), "'O''Brien'");
  table_.Close();
  TTesselQuery query(nullptr);
  query.SetDatabaseName(kCompanyDatabase);
  query.SQL().Add("select CUST_NO, CUST_NAME from CUSTOMER");
  // The key "Scoped" leads the criteria reader to the row the dialog has just written. One record
  // found under the plain name shows that the doubled quote is read back as a single one.
  upApplyReportCriteriaToQuery("Scoped", query);
  query.Open();
  ASSERT_EQ(query.RecordCount(), 1);
  EXPECT_EQ(query.FieldByName("CUST_NAME")->AsString(), "O'Brien");
}

TEST_F(ScopeDialogTest, TheSingleValueDialogChecksTheKind) {
  // MONTH 13: the month message, the dialog stays open until cancelled.
  UseRow("MONTH", "3");
  {
    TfrmFltBool dialog(nullptr);
    bool stayedOpen = false;
    const int result = Run<TfrmFltBool>(dialog, "MONTH", [&](TfrmFltBool& Form) {
      TypeInto(Form.EditValue, "13");
      ClickControl(Form.btnOK);
      // A modal result of mrNone after the click on OK means the dialog has not closed. The click
      // on Cancel is then needed for ShowModal to return, and it leaves the stored 3 alone.
      stayedOpen = Form.ModalResult() == mrNone;
      ClickControl(Form.btnCancel);
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(result, mrCancel);
    EXPECT_EQ(answers_.Texts(), std::vector<std::string>{"13 -- Invalid Month: Month should be in between 1 and 12."});
    EXPECT_EQ(Field("RscParaMemo"), "3");
  }
  // MONTH abc: the positive-integer message, closed, the row as it was.
  answers_.Clear();
  {
    TfrmFltBool dialog(nullptr);
    // There is no click on Cancel here: Run returns because OK closes the dialog even though the
    // entry is refused.
    Run<TfrmFltBool>(dialog, "MONTH", [](TfrmFltBool& Form) {
      TypeInto(Form.EditValue, "abc");
      ClickControl(Form.btnOK);
    });
    EXPECT_EQ(answers_.Texts(), std::vector<std::string>{"abc -- Invalid Input: Input should be a positive integer."});
    EXPECT_EQ(Field("RscParaMemo"), "3");
  }
  // BOX12 takes a payer's state number; BOX1 does not. Enter acts as OK.
  struct Case {
    const char* Kind;
    const char* Value;
    const char* Stored;
    std::size_t Messages;
  } const cases[] = {{"BOX12", "CA-1", "CA-1", 0}, {"BOX1", "12-A", "CA-1", 1}, {"MONTH", "7", "7", 0}};
  // The cases share one row and build on each other. BOX12 stores "CA-1", the refused BOX1 entry
  // leaves that value standing with one message, and MONTH then replaces it with 7.
  for (const Case& c : cases) {
    answers_.Clear();
    TfrmFltBool dialog(nullptr);
    Run<TfrmFltBool>(dialog, c.Kind, [&](TfrmFltBool& Form) {
      TypeInto(Form.EditValue, c.Value);
      PressKey(VK_RETURN);
    });
    EXPECT_EQ(Field("RscParaMemo"), c.Stored) << c.Kind;
    EXPECT_EQ(answers_.Texts().size(), c.Messages) << c.Kind;
  }
  // The label text already ends in a blank and another is put before the value, hence the two
  // blanks.
  EXPECT_EQ(Field("RscFieldDes"), "Customer is  7");
}

TEST_F(ScopeDialogTest, DepartmentDateAndSwitchDialogs) {
  UseRow("DEPT", "0");
  TfrmFltNumber department(nullptr);
  std::string preselected;
  Run<TfrmFltNumber>(department, "", [&](TfrmFltNumber& Form) {
    preselected = Form.cboNumber->Text();
    // The index counts from 0, so item 4 is department 5, and 5 is what gets stored.
    Form.cboNumber->SetItemIndex(4);
    ClickControl(Form.btnOK);
  });
  EXPECT_EQ(preselected, "1");
  EXPECT_EQ(Field("RscParaMemo"), "5");
  EXPECT_EQ(Field("RscFieldDes"), "Department is 5");
  EXPECT_EQ(Field("RscFieldDesBak"), "") << "the department dialog leaves the copy";

  // The dialogs from here on work on the same row, and each OK replaces the value and description
  // left by the one before.
  Tfrmfilterdate asOf(nullptr);
  bool toHidden = false;
  Run<Tfrmfilterdate>(asOf, "ASOFDATE", [&](Tfrmfilterdate& Form) {
    toHidden = !Form.cDEToDate->Visible();
    // The date offered at the start is the day of the fixed clock, 10 March 2026.
    EXPECT_EQ(Form.cDEFromDate->Text(), "3/10/2026");
    Form.cDEFromDate->SetText("2/28/2026");
    ClickControl(Form.btnOK);
  });
  EXPECT_TRUE(toHidden);
  EXPECT_EQ(Field("RscParaMemo"), "2/28/2026");
  EXPECT_EQ(Field("RscFieldDes"), "2/28/2026");

  Tfrmfilterdate period(nullptr);
  Run<Tfrmfilterdate>(period, "DATE", [&](Tfrmfilterdate& Form) {
    // A date that does not exist: said, emptied, the focus stays.
    FocusControlForTest(Form.cDEFromDate);
    Form.cDEFromDate->SetText("2/30/2026");
    // Leaving the field with Tab is what sets off the check. The refused date is removed and the
    // focus returns, so the next text goes into the same field.
    PressTab();
    EXPECT_EQ(Form.cDEFromDate->Text(), "");
    EXPECT_EQ(FocusedControl(), Form.cDEFromDate);
    Form.cDEFromDate->SetText("3/1/2026");
    ClickControl(Form.btnOK);
  });
  EXPECT_EQ(answers_.Texts(), std::vector<std::string>{"Invalid date input!"});
  // The end date was never entered: it is the clock's day, which the dialog offered by itself. The
  // two dates are stored with a comma between them.
  EXPECT_EQ(Field("RscParaMemo"), "3/1/2026,3/10/2026");
  EXPECT_EQ(Field("RscFieldDes"), "from 3/1/2026 to 3/10/2026");

  TfilterYNFrm balance(nullptr);
  Run<TfilterYNFrm>(balance, "BALANCE", [](TfilterYNFrm& Form) {
    EXPECT_TRUE(Form.rbExclude->Checked());
    ClickControl(Form.rbInclude);
    ClickControl(Form.btnOK);
  });
  EXPECT_EQ(Field("RscParaMemo"), "Y");
  EXPECT_EQ(Field("RscFieldDes"), "Include accounts with zero balance");

  TfilterYN3Frm currency(nullptr);
  currency.SetCheckCaption("Convert");
  Run<TfilterYN3Frm>(currency, "CURRENCY", [](TfilterYN3Frm& Form) {
    EXPECT_TRUE(Form.chkValue->Checked());
    // The box starts ticked, so one click clears it and OK stores "N". The description is then
    // "Cancel" and not the caption set above.
    ClickControl(Form.chkValue);
    ClickControl(Form.btnOK);
  });
  EXPECT_EQ(Field("RscParaMemo"), "N");
  EXPECT_EQ(Field("RscFieldDes"), "Cancel");
}

TEST_F(ScopeDialogTest, AGraphCallerIsFoundByItsOwnKindAndAnUnknownOneGetsNothing) {
  // Set before UseRow, which writes row_ to the table as it stands. UseRow also moves the table to
  // the graph criteria.
  row_.TableType = "NONE";
  UseRow("RANKING", "", std::string(kGraphTable));
  // The report registration of the fixture is still in force beside this one. Both functions
  // return the same table, so here it is the caller kind passed to Run that selects the graph
  // entry.
  TScopeCallerScope graphs(std::string(kGraphCaller),
                           [this](int Slot) -> TDataSet* { return Slot == kSlot ? &table_ : nullptr; });
  TfrmFltBool dialog(nullptr);
  Run<TfrmFltBool>(
      dialog, "RANKING",
      [](TfrmFltBool& Form) {
        TypeInto(Form.EditValue, "8");
        ClickControl(Form.btnOK);
      },
      kGraphCaller);
  EXPECT_EQ(Field("RscParaMemo"), "8");
  // Reads the value back through the graph ranking function by its key, which shows that the
  // dialog wrote to the row this function looks up.
  EXPECT_EQ(ufGetGraphRanking("Scoped"), 8);

  TfilterEditFrm stranger(nullptr);
  Run<TfilterEditFrm>(
      stranger, "STRING",
      [](TfilterEditFrm& Form) {
        TypeInto(Form.EditFlwEdit, "a");
        ClickControl(Form.btnOK);
      },
      "frmOther");
  // No caller is registered as "frmOther", so the dialog has no row to write to. It still opens
  // and closes on OK, and the 8 from the graph caller stays.
  EXPECT_EQ(Field("RscParaMemo"), "8");
}

}  // namespace
}  // namespace norvik::test
