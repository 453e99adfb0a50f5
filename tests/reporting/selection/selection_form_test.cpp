// The selection form over the sample report: the defaults it writes when it
// opens, the order and period controls, the "All" column and its dialogs,
// the typed dates, Preview into the recording report, and the label, check
// and 1099 forms.

#include <gtest/gtest.h>

#include "common/date_text.h"
#include "common/forms/date_edit.h"
#include "common/forms/db_grid_cell.h"
#include "platform/ui/std_controls.h"
#include "reporting/forms/scope_dialogs.h"
#include "selection_fixture.h"

namespace norvik::test {
namespace {

using SelectionFormTest = SelectionTest;

// The steps form one sequence, each starting from the state the last one left, so their order
// matters. The fixture's clock stands at 10 March 2026, which is where the year 2026 and the
// period dates come from.
TEST_F(SelectionFormTest, OpeningWritesTheDefaultsIntoItsOwnCopy) {
  TUsrSelect* form = Open(kSampleKey);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Caption(), "Financial - Trial Balance");
  // Value looks the row up by kind and then returns to the row it started from, so these reads
  // don't move the grid's current criterion.
  EXPECT_EQ(Value(*form, "Ranking"), "15");
  EXPECT_EQ(Value(*form, "Ranking", "RscFieldDes"), "Ranking is <= 15");
  EXPECT_EQ(Value(*form, "Level"), "4");
  EXPECT_EQ(Value(*form, "Year"), "2026");
  EXPECT_EQ(Value(*form, "Dept"), "0");
  EXPECT_EQ(Value(*form, "Dept", "RscRange"), "True");
  EXPECT_EQ(Value(*form, "Balance"), "N");
  EXPECT_EQ(Value(*form, "STRING", "RscRange"), "True");
  // The readers of the report see the copy; the shared rows stay empty.
  EXPECT_EQ(ufGetReportRanking(kSampleKey), 15);
  EXPECT_FALSE(ufIncludeZeroBalance(kSampleKey));
  // SharedField reads the delivered table directly, past the copy. It returns "<no row>" when the
  // kind is missing, so an empty string also shows that the row exists and was left unfilled.
  EXPECT_EQ(SharedField("Ranking", "RscParaMemo"), "");
  // The first sort choice, and the period of "This Month-to-Date".
  EXPECT_EQ(form->cboOrder->Items().ToVector(), (std::vector<std::string>{"Account No", "Account Name"}));
  EXPECT_TRUE(form->cboOrder->Enabled());
  // The setting lists caption and field in turn: "Account No" stands for ACCT_NO and "Account
  // Name" for ACCT_NAME. Moving the choice by keys stores the new field at once, without Preview.
  EXPECT_EQ(ufReadOrderRow(kSampleKey, kReportTable).FieldName, "ACCT_NO");
  ChooseByKeys(form->cboOrder, 1);
  EXPECT_EQ(ufReadOrderRow(kSampleKey, kReportTable).FieldName, "ACCT_NAME");
  // Two choices drop down their list; with one left the box shows none.
  form->cboOrder->showPopup();
  EXPECT_TRUE(form->cboOrder->DroppedDown());
  form->cboOrder->hidePopup();
  form->cboOrder->Items().Delete(1);
  form->cboOrder->showPopup();
  EXPECT_FALSE(form->cboOrder->DroppedDown());
  ChooseByKeys(form->cboOrder, 0);
  // Position 4 starts on the first of the current month and ends on the clock's day, hence 1 to 10
  // March.
  EXPECT_EQ(form->cboRange->ItemIndex(), 4);
  EXPECT_EQ(form->cDEFromDate->Text(), "3/1/2026");
  EXPECT_EQ(form->cDEToDate->Text(), "3/10/2026");
  TDateTime from = 0;
  TDateTime to = 0;
  upGetReportPeriod(kSampleKey, from, to);
  EXPECT_EQ(ufDateToSQL(from), "2026-03-01");
  EXPECT_EQ(ufDateToSQL(to), "2026-03-10");
  // Position 12 is the whole previous month: chosen on 10 March it ends on 28 February, not on 10
  // February.
  ChooseByKeys(form->cboRange, 12);
  EXPECT_EQ(form->cDEFromDate->Text(), "2/1/2026");
  EXPECT_EQ(form->cDEToDate->Text(), "2/28/2026");

  // "All" on Level stores "99" and no description; reopening shows the
  // defaults again, since closing drops the copy.
  GoTo(*form, "Level");
  // The toggle acts on the grid's current row, so GoTo has to come first.
  form->DbgrdCriteria->upToggleTag();
  EXPECT_EQ(Value(*form, "Level"), "99");
  EXPECT_EQ(Value(*form, "Level", "RscFieldDes"), "");
  ClickControl(form->btnCancel);
  // Pending events are processed before the form is looked up, so a close still waiting in the
  // queue has finished by then.
  ProcessEvents();
  EXPECT_EQ(FormOf(kSampleKey), nullptr);
  EXPECT_FALSE(CriteriaTableName(kReportTable, kSampleKey).PrivateCopy);
  // With the copy gone the reader finds the shared row, whose empty value reads as 0 instead of
  // 15.
  EXPECT_EQ(ufGetReportRanking(kSampleKey), 0);

  // The format must be set before opening, because the defaults are written then. The row holds
  // the Taiwan year 115, which is 2026 minus 1911, while the reader converts it back to 2026 for
  // the report.
  ProgramSettings().gDateFormat = dfTaiwan;
  form = Open(kSampleKey);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(Value(*form, "Level"), "4");
  EXPECT_EQ(Value(*form, "Year"), "115");
  EXPECT_EQ(ufGetReportYear(kSampleKey), 2026);
}

// This key gets an Order row and one criterion, but no period row and no setting of sort choices.
// SampleRow always fills in the sample key, so FormName is replaced before each row is added.
TEST_F(SelectionFormTest, AReportWithoutPeriodOrSortChoicesHasThoseControlsDisabled) {
  TReportRow order = SampleRow("Order", "SQL", "ACCT_NO", "STRING", "");
  order.FormName = "ProfitandLoss";
  AddReportRow(order);
  TReportRow ranking = SampleRow("Criteria", "NONE", "NONE", "Ranking", "Ranking");
  ranking.FormName = "ProfitandLoss";
  AddReportRow(ranking);
  TUsrSelect* form = Open("ProfitandLoss");
  ASSERT_NE(form, nullptr);
  for (TControl* control : std::initializer_list<TControl*>{form->gbxRange, form->cboRange, form->chkTag,
                                                            form->cDEFromDate, form->cDEToDate, form->cboOrder}) {
    EXPECT_FALSE(control->Enabled()) << control->Name();
  }
  EXPECT_EQ(form->cboOrder->Items().Count(), 0);
  // An empty sort list leaves the report's own Order row in force, so the report still has a field
  // to sort by.
  EXPECT_EQ(ufReadOrderRow("ProfitandLoss", kReportTable).FieldName, "ACCT_NO");
  EXPECT_EQ(Value(*form, "Ranking"), "15");
}

// The first toggle ticks "All" and needs no dialog. The second unticks it and opens one, so the
// hook that answers the dialog must be in place before that call.
TEST_F(SelectionFormTest, UntickingAllOpensTheDialogAndCancelTicksItAgain) {
  TUsrSelect* form = Open(kSampleKey);
  ASSERT_NE(form, nullptr);
  GoTo(*form, "Level");
  form->DbgrdCriteria->upToggleTag();
  ASSERT_EQ(Value(*form, "Level", "RscRange"), "True");
  std::string dialogClass;
  SetModalHook([&](TForm* Dialog) {
    // The cast below is unchecked; the recorded name is what proves, after the dialog closes, that
    // the expected class was opened.
    dialogClass = Dialog->Name();
    EXPECT_EQ(static_cast<TfrmFltBool*>(Dialog)->lblCaption->Caption(), "Level is <= ");
    ClickControl(static_cast<TfrmFltBool*>(Dialog)->btnCancel);
  });
  form->DbgrdCriteria->upToggleTag();
  EXPECT_EQ(dialogClass, "frmFltBool");
  // Cancel restores both the tick and the stored "99", so the criterion isn't left unticked
  // without a value.
  EXPECT_EQ(Value(*form, "Level", "RscRange"), "True");
  EXPECT_EQ(Value(*form, "Level"), "99");

  // Edit: the dialog's value becomes the criterion.
  SetModalHook([](TForm* Dialog) {
    auto* single = static_cast<TfrmFltBool*>(Dialog);
    TypeInto(single->EditValue, "6");
    ClickControl(single->btnOK);
  });
  // Edit opens the same dialog while "All" is ticked, and OK clears the tick along with storing
  // the value.
  ClickControl(form->btnEdit);
  EXPECT_EQ(Value(*form, "Level", "RscRange"), "False");
  EXPECT_EQ(Value(*form, "Level"), "6");
  // The caption already ends in a space and the dialog's result adds another, hence two spaces
  // before 6. The default descriptions have only one.
  EXPECT_EQ(Value(*form, "Level", "RscFieldDes"), "Level is <=  6");
}

TEST_F(SelectionFormTest, TypedDatesAreStoredOnlyByPreviewWhoseReportSeesThem) {
  TUsrSelect* form = Open(kSampleKey);
  ASSERT_NE(form, nullptr);
  // Ticking the box hands the period from the named ranges to the two date edits, so the combo box
  // is disabled while they are enabled.
  ClickControl(form->chkTag);
  ASSERT_TRUE(form->chkTag->Checked());
  EXPECT_FALSE(form->cboRange->Enabled());
  EXPECT_TRUE(form->cDEToDate->Enabled());
  form->cDEFromDate->SetText("1/5/2026");
  form->cDEToDate->SetText("2/6/2026");
  TDateTime from = 0;
  TDateTime to = 0;
  upGetReportPeriod(kSampleKey, from, to);
  EXPECT_EQ(ufDateToSQL(from), "2026-03-01") << "typed dates wait for Preview or Print";

  // An invalid to-date keeps the focus in the to-edit.
  FocusControlForTest(form->cDEToDate);
  form->cDEToDate->SetText("2/31/2026");
  PressTab();
  EXPECT_EQ(FocusedControl(), form->cDEToDate);
  // A valid date goes back in before the next clicks, and it is the one Preview stores below.
  form->cDEToDate->SetText("2/6/2026");

  GoTo(*form, "Ranking");
  SetModalHook([](TForm* Dialog) {
    auto* single = static_cast<TfrmFltBool*>(Dialog);
    TypeInto(single->EditValue, "7");
    ClickControl(single->btnOK);
  });
  ClickControl(form->btnEdit);
  GoTo(*form, "STRING");
  // A STRING criterion opens the generic dialog, a different class from the single-value one, so
  // the hook is replaced before the next Edit.
  SetModalHook([](TForm* Dialog) {
    auto* generic = static_cast<TfilterEditFrm*>(Dialog);
    TypeInto(generic->EditFlwEdit, "C1,C2");
    ClickControl(generic->btnOK);
  });
  ClickControl(form->btnEdit);
  // The last hook casts whatever dialog it gets to the generic form, so it is removed before
  // Preview runs.
  SetModalHook({});

  // The readers run while the report form is being created. The log therefore shows that the typed
  // dates were stored before creation, not after it.
  ClickControl(form->btnScreen);
  ASSERT_EQ(ReadLog().size(), 1u);
  EXPECT_EQ(ReadLog()[0].Ranking, 7);
  EXPECT_EQ(ReadLog()[0].Year, 2026);
  EXPECT_EQ(ufDateToSQL(ReadLog()[0].From), "2026-01-05");
  EXPECT_EQ(ufDateToSQL(ReadLog()[0].To), "2026-02-06");
  // The typed list is quoted item by item, and the period adds a condition that includes both end
  // days. Ranking isn't part of the filter; the report gets its 7 through its own reader.
  EXPECT_EQ(ReadLog()[0].Filter,
            "(CUST_NAME in ('C1','C2')) and ((DOC_DATE >= '2026-01-05') and (DOC_DATE <= '2026-02-06') )");
  ASSERT_EQ(recording_.Output.Outputs.size(), 1u);
  EXPECT_EQ(recording_.Output.Outputs[0].Kind, TRecordedOutputKind::Preview);

  // Unticking "Customize" goes back to the named ranges at "Today".
  ClickControl(form->chkTag);
  EXPECT_EQ(form->cboRange->ItemIndex(), 0);
  upGetReportPeriod(kSampleKey, from, to);
  EXPECT_EQ(ufDateToSQL(from), "2026-03-10");
  EXPECT_EQ(ufDateToSQL(to), "2026-03-10");
}

TEST_F(SelectionFormTest, TheCheckFormHasNoPreviewAndItsSetupNeedsTheLayoutEditor) {
  // Catalog rows must exist before Open, which picks the report from the catalog by its key.
  AddCatalogRow("Financial", "Print Checks", "PrintCheckCMZ");
  AddCatalogRow("Financial", "Customer Labels", "CustomerLabelCMZ");
  TUsrSelect* checks = Open("PrintCheckCMZ");
  ASSERT_NE(checks, nullptr);
  EXPECT_FALSE(checks->btnScreen->Visible());
  EXPECT_TRUE(checks->btnPrinter->Visible());
  ASSERT_TRUE(checks->btnSetup->Visible());
  // No layout editor is registered yet, so Setup answers with a message.
  ClickControl(checks->btnSetup);
  EXPECT_EQ(answers_.Texts(), std::vector<std::string>{kNoLabelEditorMessage});
  std::vector<std::string> kinds;
  // The editor holds a reference to the local list, so it is unregistered before the test ends.
  RegisterLabelLayoutEditor([&kinds](const std::string& Kind) { kinds.push_back(Kind); });
  ClickControl(checks->btnSetup);
  TUsrSelect* labels = Open("CustomerLabelCMZ");
  ASSERT_NE(labels, nullptr);
  EXPECT_TRUE(labels->btnScreen->Visible());
  ClickControl(labels->btnSetup);
  RegisterLabelLayoutEditor({});
  // One registered editor serves both forms, and the code passed to it tells them apart: checks
  // first, then labels, in the order of the clicks.
  EXPECT_EQ(kinds, (std::vector<std::string>{"PCK", "CLB"}));
  TUsrSelect* sample = Open(kSampleKey);
  ASSERT_NE(sample, nullptr);
  EXPECT_FALSE(sample->btnSetup->Visible());
}

TEST_F(SelectionFormTest, RangeNamesComeFromTheSettingsRow) {
  std::string names;
  // The text holds 24 names, "Range 0, Range 1, " and so on, with a trailing separator. Only the
  // first 22 are taken, and the space after each comma is dropped.
  for (int i = 0; i < 24; ++i) names += "Range " + std::to_string(i) + ", ";
  SetSetting("ReportDate", names);
  TUsrSelect* form = Open(kSampleKey);
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(form->cboRange->Items().Count(), 22);
  EXPECT_EQ(form->cboRange->Items()[21], "Range 21");
  // The default is chosen by position, so renaming the ranges doesn't move it.
  EXPECT_EQ(form->cboRange->ItemIndex(), 4);
  EXPECT_EQ(form->cboRange->Text(), "Range 4");
}

}  // namespace
}  // namespace norvik::test
