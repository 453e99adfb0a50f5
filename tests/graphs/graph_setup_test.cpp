// The graph setup window: the named date ranges it stores, the defaults of
// each criterion kind, the type locks, "All" and the scope dialogs, and its
// private copy of the graph's rows.

#include <gtest/gtest.h>

#include "common/date_text.h"
#include "common/forms/date_edit.h"
#include "common/forms/db_grid_cell.h"
#include "graph_fixture.h"
#include "graphs/graph_setup_rules.h"
#include "reporting/criteria_readers.h"
#include "reporting/forms/scope_dialogs.h"

namespace norvik::test {
namespace {

class GraphSetupTest : public GraphTest {
 protected:
  // Reads the range back through the criteria table instead of the form's controls, so it shows
  // what was really stored. The search values must follow the order of the "byNameType" index:
  // key, then type.
  std::string Period(TfrmgphUS& Form) {
    std::unique_ptr<TCTable> table = CriteriaTable(kGraphTable, kBalanceKey, "byNameType");
    table->Open();
    if (!table->FindKey({Variant(std::string(kBalanceKey)), Variant(std::string("DATERANGE"))})) return "<no row>";
    (void)Form;
    return table->FieldByName("RscParaMemo")->AsString();
  }
};

TEST_F(GraphSetupTest, NamedRangesAreTheReportSelectionsRanges) {
  // The expected texts are written month/day/year, so the format must be set before a window opens
  // and formats its dates.
  ProgramSettings().gDateFormat = dfUSA;
  struct TCase {
    int Year, Month, Day;
    int Range;
    const char* Stored;
  };
  // "Yesterday" ends yesterday and "Last Week-to-Date" a week ago, as in the
  // report selection form.
  for (const TCase& c : {TCase{2026, 3, 31, 13, "2/1/2026,2/28/2026"},
                         TCase{2026, 5, 31, 14, "1/1/2026,3/31/2026"},
                         TCase{2026, 5, 31, 15, "1/1/2026,2/28/2026"},
                         TCase{2024, 2, 29, 17, "1/1/2023,2/28/2023"},
                         TCase{2026, 3, 31, 9, "3/30/2026,3/30/2026"},
                         TCase{2026, 3, 31, 11, "3/22/2026,3/24/2026"}}) {
    // Replaces the fixture's date for this round. The days are chosen for their edges: from March
    // 31 range 13 must end on 2/28, as February has no 31st, and from February 29, 2024 range 17
    // must end on 2/28/2023.
    FixedClock day(c.Year, c.Month, c.Day);
    TfrmgphUS* form = Open(kBalanceKey);
    ASSERT_NE(form, nullptr);
    form->FormActivate(form);
    EXPECT_EQ(form->cboRange->ItemIndex(), 4);
    form->cboRange->SetItemIndex(c.Range);
    form->cboRangeChange(form->cboRange);
    EXPECT_EQ(Period(*form), c.Stored) << c.Range;
    // The stored text is the two date edits joined by a comma, so both must show the same range.
    EXPECT_EQ(form->cDEFromDate->Text() + "," + form->cDEToDate->Text(), c.Stored);
    // Closed before the next round, so that a new window is opened under that round's date.
    form->CloseNow();
    ProcessEvents();
  }
}

TEST_F(GraphSetupTest, DefaultsByKindAndYearNumbering) {
  FixedClock day(2026, 3, 31);
  struct TCase {
    TDateFormat Format;
    const char* Year;
  };
  // 2026 is 115 in Taiwan's calendar, which counts from 1911 (2026 - 1911), and 38 in the Japanese
  // era numbering used here (2026 - 1988).
  for (const TCase& c : {TCase{dfTaiwan, "115"}, TCase{dfJapan, "38"}, TCase{dfUSA, "2026"}}) {
    ProgramSettings().gDateFormat = c.Format;
    TfrmgphUS* form = Open(kBalanceKey);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Value(*form, "Year"), c.Year);
    EXPECT_EQ(Value(*form, "Year", "RscFieldDes"), std::string("Year is ") + c.Year);
    EXPECT_EQ(Value(*form, "Year", "RscOperator"), "<>");
    EXPECT_EQ(Value(*form, "Ranking"), "10");
    // The two spaces before 10 belong to the expected text; the month and year texts have one.
    EXPECT_EQ(Value(*form, "Ranking", "RscFieldDes"), "Ranking is  10");
    EXPECT_EQ(Value(*form, "Month", "RscFieldDes"), "Month is 3");
    EXPECT_EQ(Value(*form, "AsOfDate", "RscFieldDes"), "is " + Value(*form, "AsOfDate"));
    // "All" is stored as a range flag of True with an empty description.
    EXPECT_EQ(Value(*form, "STRING", "RscRange"), "True");
    EXPECT_EQ(Value(*form, "STRING", "RscFieldDes"), "");
    // The readers read the window's choices.
    EXPECT_EQ(ufGetGraphRanking(kBalanceKey), 10);
    // The reader turns the stored year back into a western one: 115 and 38 must both give 2026.
    EXPECT_EQ(ufGetGraphYear(kBalanceKey), 2026);
    form->CloseNow();
    ProcessEvents();
  }
}

TEST_F(GraphSetupTest, TypeCodesAndLocks) {
  TfrmgphUS* balance = Open(kBalanceKey);
  ASSERT_NE(balance, nullptr);
  EXPECT_EQ(balance->ChartType(), 2);
  // Indexed by the position in the radio group: the first item gives type 2, the second 5, and so
  // on. The order of the list is not the order of the codes.
  const int codes[] = {2, 5, 1, 6, 3};
  for (int item = 0; item < 5; ++item) {
    balance->RadioGroup1->SetItemIndex(item);
    EXPECT_EQ(balance->ChartType(), codes[item]);
  }
  TfrmgphUS* aging = Open("DebtorsAgingSummary");
  ASSERT_NE(aging, nullptr);
  EXPECT_EQ(aging->RadioGroup1->ItemIndex(), 1);
  EXPECT_EQ(aging->ChartType(), 5);
  // Choosing another type in code does not get past the lock: the group goes back to item 1 and
  // the code stays 5.
  aging->RadioGroup1->SetItemIndex(2);
  EXPECT_EQ(aging->RadioGroup1->ItemIndex(), 1);
  EXPECT_EQ(aging->ChartType(), 5);
  TfrmgphUS* profit = Open("ProfitandLoss");
  ASSERT_NE(profit, nullptr);
  EXPECT_FALSE(profit->RadioGroup1->Enabled());
  EXPECT_TRUE(ufGraphTypeRule("IncomeExpensebyMonth").Locked);
  // The rule matches the key with its exact case, so the lower-case key gets no lock.
  EXPECT_FALSE(ufGraphTypeRule("incomeexpensebymonth").Locked);
}

TEST_F(GraphSetupTest, AllClearedAndCancelledIsAllAgainAndChoicesStayPrivate) {
  // Compared after the edit and again after closing, to show that neither wrote to the shared
  // store.
  const std::vector<std::string> shared = SharedGraphRows();
  TfrmgphUS* form = Open(kBalanceKey);
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->tblCriteria->Locate("RscFieldType", Variant(std::string("STRING")), {}));
  // Cancelled dialog: "All" again.
  SetModalHook([](TForm* Dialog) {
    if (auto* generic = dynamic_cast<TfilterEditFrm*>(Dialog)) ClickControl(generic->btnCancel);
  });
  // Clears the "All" mark of the current row, which opens the filter dialog; the hook above
  // cancels it.
  form->DbgrdCriteria->upToggleTag();
  ProcessEvents();
  EXPECT_EQ(Value(*form, "STRING", "RscRange"), "True");
  // Confirmed: the customer goes into the window's row through the dialog.
  SetModalHook([](TForm* Dialog) {
    auto* generic = dynamic_cast<TfilterEditFrm*>(Dialog);
    if (generic == nullptr) return;
    TypeInto(generic->EditFlwEdit, "Acme");
    ClickControl(generic->btnOK);
  });
  // The edit button acts on the current row, so the customer row is located again after the events
  // and the checks above.
  ASSERT_TRUE(form->tblCriteria->Locate("RscFieldType", Variant(std::string("STRING")), {}));
  form->btnEdit->Click();
  ProcessEvents();
  SetModalHook({});
  // With a customer chosen the row no longer means "All", and its description is filled.
  EXPECT_EQ(Value(*form, "STRING", "RscRange"), "False");
  EXPECT_NE(Value(*form, "STRING", "RscFieldDes"), "");
  std::string filter;
  // Called while the window is open, so it reads the window's copy with the new customer.
  upGetGraphCriteria(kBalanceKey, filter);
  EXPECT_NE(filter.find("Acme"), std::string::npos) << filter;
  // The delivered rows never change; closing drops the copy.
  EXPECT_EQ(SharedGraphRows(), shared);
  form->CloseNow();
  ProcessEvents();
  EXPECT_EQ(SharedGraphRows(), shared);
  // Cleared first, so that text from the earlier call cannot be mistaken for a new result.
  filter.clear();
  upGetGraphCriteria(kBalanceKey, filter);
  // The same call with the window closed no longer finds the choice, because it lived only in the
  // private copy.
  EXPECT_EQ(filter.find("Acme"), std::string::npos);
}

}  // namespace
}  // namespace norvik::test
