// What data sources and data links hear, in what order, and the refusal of
// circular links.

#include "platform/data/data_link.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "people_table.h"
#include "platform/data/fields.h"
#include "recording_link.h"

namespace norvik::test {
namespace {

using Log = std::vector<std::string>;

// Fixture state at the start of a test: four people rows, the cursor on the first, browse state,
// one link attached through one source, and an empty log. Expected logs therefore list just what
// the test body causes.
class DataLinkTest : public ::testing::Test {
 protected:
  DataLinkTest() : source(nullptr) {
    DefinePeople(ds);
    ds.Open();
    FillPeople(ds, 4);
    ds.First();
    source.SetDataSet(&ds);
    link.SetDataSource(&source);
    // Cleared last, so whatever attaching the link reported stays out of the expected logs.
    link.log.clear();
  }

  // Declaration order matters: members are destroyed in reverse, so the link goes first, then the
  // source, and the dataset they refer to goes last.
  TMemoryDataSet ds;
  TDataSource source;
  RecordingLink link;
};

TEST_F(DataLinkTest, ActivationFollowsOpenAndClose) {
  ds.Close();
  ds.Open();
  EXPECT_EQ(link.log, (Log{"ActiveChanged(off)", "ActiveChanged(on)"}));
  EXPECT_TRUE(link.Active());
}

// Trace over four rows: Next goes from row 1 to 2 (distance 1), MoveBy(2) reaches row 4 (distance
// 2), the third call finds no row 5 and reports 0 while setting Eof, and the fourth sends nothing
// but the check-browse-mode notice.
TEST_F(DataLinkTest, ScrollSendsTheDistanceOnly) {
  ds.Next();
  ds.MoveBy(2);
  ds.Next();  // finds the end: the window does not move
  ds.Next();  // already at the end: no scroll at all
  EXPECT_EQ(link.log,
            (Log{"CheckBrowseMode", "DataSetScrolled(1)", "CheckBrowseMode", "DataSetScrolled(2)",
                 "CheckBrowseMode", "DataSetScrolled(0)", "CheckBrowseMode"}));
  EXPECT_TRUE(ds.Eof());
  // A jump to the first row is reported as a change of the whole dataset, not as a distance.
  ds.First();
  EXPECT_EQ(link.log.back(), "DataSetChanged");
}

TEST_F(DataLinkTest, EditFieldChangeAndPost) {
  ds.Edit();
  // RecordChanged without a field name concerns the whole record; a write to one field, as below,
  // names that field.
  EXPECT_EQ(link.log, (Log{"CheckBrowseMode", "EditingChanged(on)", "RecordChanged()"}));
  link.log.clear();
  ds.FieldByName("NAME")->SetAsString("X");
  EXPECT_EQ(link.log, (Log{"RecordChanged(NAME)"}));
  link.log.clear();
  ds.Post();
  // UpdateData must come first: it is the links' chance to hand over values before the post stores
  // the row. The editing and dataset notices follow once the row is stored.
  EXPECT_EQ(link.log,
            (Log{"UpdateData", "CheckBrowseMode", "EditingChanged(off)", "DataSetChanged"}));
}

TEST_F(DataLinkTest, PendingControlValueIsWrittenOnPostWithoutEchoToItsLink) {
  // editField and pendingText make the link act like a control holding typed text that the dataset
  // has not received yet; the text is written during UpdateData.
  link.editField = ds.FieldByName("NAME");
  link.pendingText = "Typed";
  ds.Edit();
  link.log.clear();
  ds.Post();
  EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "Typed");
  // There is no RecordChanged(NAME) here although NAME was written: a link is not told about its
  // own write, which would otherwise make a control reload while it is handing over its value.
  EXPECT_EQ(link.log,
            (Log{"UpdateData", "CheckBrowseMode", "EditingChanged(off)", "DataSetChanged"}));
}

TEST_F(DataLinkTest, CheckBrowseModeIsHeardBeforeTheDatasetActs) {
  // In browse state there is nothing to post, so the notice is the whole effect.
  ds.CheckBrowseMode();
  EXPECT_EQ(link.log, (Log{"CheckBrowseMode"}));
  ds.Edit();
  link.editField = ds.FieldByName("NAME");
  link.pendingText = "Pending";
  link.log.clear();
  ds.CheckBrowseMode();  // the control's value makes the edit modified: it is posted
  // The first two entries come from CheckBrowseMode itself, which collects pending values before
  // deciding whether the edit is modified. The last four are the usual sequence of Post, so
  // UpdateData is heard twice.
  EXPECT_EQ(link.log, (Log{"CheckBrowseMode", "UpdateData", "UpdateData", "CheckBrowseMode",
                           "EditingChanged(off)", "DataSetChanged"}));
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "Pending");
}

// Visibility, label and position each count as layout, and each setter sends its own notice.
// SetIndex(0) also really moves AMOUNT to the front of the field list.
TEST_F(DataLinkTest, LayoutChangeOnFieldPresentation) {
  ds.FieldByName("NAME")->SetVisible(false);
  ds.FieldByName("NAME")->SetDisplayLabel("Name");
  ds.FieldByName("AMOUNT")->SetIndex(0);
  EXPECT_EQ(link.log, (Log{"LayoutChanged", "LayoutChanged", "LayoutChanged"}));
  EXPECT_EQ(ds.Fields()[0]->FieldName(), "AMOUNT");
  EXPECT_EQ(ds.FieldByName("NAME")->DisplayName(), "Name");
}

TEST_F(DataLinkTest, DisabledControlsHearOneChangeAtTheEnd) {
  ds.DisableControls();
  ds.Next();
  ds.Next();
  ds.Edit();
  ds.FieldByName("NAME")->SetAsString("Quiet");
  // The edit starts and ends while controls are disabled, so the state is browse again when they
  // are enabled and no EditingChanged is due.
  ds.Post();
  EXPECT_TRUE(link.log.empty());
  ds.EnableControls();
  EXPECT_EQ(link.log, (Log{"DataSetChanged"}));
}

TEST_F(DataLinkTest, EnablingControlsReportsAStateChangeFirst) {
  ds.DisableControls();
  ds.Edit();
  EXPECT_TRUE(link.log.empty());
  // The dataset is already in edit state, but the link's Editing flag follows the notices it
  // receives, so it stays false until EnableControls.
  EXPECT_FALSE(link.Editing());
  ds.EnableControls();
  EXPECT_EQ(link.log, (Log{"EditingChanged(on)", "DataSetChanged"}));
}

// A link whose repaint fails when it hears that the dataset changed.
class RefusingLink : public TDataLink {
 protected:
  // This is the notice EnableControls sends at the end, so the error arises while a guard is
  // leaving its scope.
  void DataSetChanged() override { throw EDatabaseError("repaint failed"); }
};

// Runs the action and turns its outcome into text, so that a test can tell which of two competing
// errors arrived. Exceptions other than EDatabaseError pass through and fail the test.
std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EDatabaseError& e) {
    return e.Message;
  }
  return "no error";
}

TEST_F(DataLinkTest, DisabledControlsGuardEnablesOnEveryExit) {
  {
    TDataSet::TDisabledControls quiet(ds);
    ds.Next();
    EXPECT_TRUE(link.log.empty());
  }
  EXPECT_EQ(link.log, (Log{"DataSetChanged"}));
  link.log.clear();
  // The guard is destroyed during unwinding here, and must still enable the controls and send its
  // one notice.
  EXPECT_EQ(MessageOf([&] {
              TDataSet::TDisabledControls quiet(ds);
              ds.Next();
              throw EDatabaseError("inside");
            }),
            "inside");
  EXPECT_FALSE(ds.ControlsDisabled());
  EXPECT_EQ(link.log, (Log{"DataSetChanged"}));

  // The final notice raises: on a normal exit the caller learns of it; while
  // another error unwinds, that first error is the one that arrives.
  RefusingLink refusing;
  refusing.SetDataSource(&source);
  // Destructors are noexcept by default, so this message can reach the caller only if the guard's
  // destructor is declared to allow throwing.
  EXPECT_EQ(MessageOf([&] {
              TDataSet::TDisabledControls quiet(ds);
              ds.Prior();
            }),
            "repaint failed");
  EXPECT_FALSE(ds.ControlsDisabled());
  // A second exception leaving a destructor during unwinding would call std::terminate, so the
  // guard has to hold back the repaint error and let "inside" go on.
  EXPECT_EQ(MessageOf([&] {
              TDataSet::TDisabledControls quiet(ds);
              ds.Prior();
              throw EDatabaseError("inside");
            }),
            "inside");
  EXPECT_FALSE(ds.ControlsDisabled());
  refusing.SetDataSource(nullptr);
}

TEST_F(DataLinkTest, FocusRequestReachesTheLinks) {
  ds.Append();
  link.log.clear();
  EXPECT_THROW(ds.Post(), EDatabaseError);  // ID is required
  // The link is asked to focus the offending field before the exception leaves Post. No
  // EditingChanged(off) appears, because the insert goes on.
  EXPECT_EQ(link.log, (Log{"UpdateData", "CheckBrowseMode", "FocusControl(ID)"}));
}

TEST_F(DataLinkTest, DetailLinksHearBeforeControls) {
  // The three links write to one shared log, since separate logs could not show the order between
  // them. They are attached in the order first, control, detail, which differs from the order
  // expected below.
  Log order;
  RecordingLink control;
  RecordingLink detail;
  control.SetVisualControl(true);
  control.order = &order;
  control.tag = "control";
  detail.order = &order;
  detail.tag = "detail";
  link.order = &order;
  link.tag = "first";
  control.SetDataSource(&source);
  detail.SetDataSource(&source);
  order.clear();
  ds.Next();
  // Non-visual links first, the last added first among them; then the controls
  // (once for the check-browse-mode notice, once for the scroll).
  EXPECT_EQ(order, (Log{"detail", "first", "control", "detail", "first", "control"}));
}

TEST_F(DataLinkTest, DataSourceEventsAndState) {
  Log events;
  source.OnStateChange = [&](TDataSource* s) {
    events.push_back("StateChange " + std::to_string(s->State()));
  };
  // A null field means the change concerns the whole record, and is logged as a dash.
  source.OnDataChange = [&](TDataSource*, TField* f) {
    events.push_back("DataChange " + (f != nullptr ? f->FieldName() : std::string("-")));
  };
  source.OnUpdateData = [&](TDataSource*) { events.push_back("UpdateData"); };
  ds.Edit();
  ds.FieldByName("NAME")->SetAsString("S");
  ds.Post();
  // State 2 is what Edit leads to (dsEdit) and 1 is what Post returns to (dsBrowse). The state
  // event precedes the data event in both transitions.
  EXPECT_EQ(events, (Log{"StateChange 2", "DataChange -", "DataChange NAME", "UpdateData",
                         "StateChange 1", "DataChange -"}));
}

TEST_F(DataLinkTest, AutoEditThroughTheLink) {
  // The result of Edit tells whether editing is possible; a refusal is a plain false with the
  // dataset left in browse state, not an exception.
  EXPECT_TRUE(link.Edit());
  EXPECT_EQ(ds.State(), dsEdit);
  ds.Cancel();
  source.SetAutoEdit(false);
  EXPECT_FALSE(link.Edit());
  EXPECT_EQ(ds.State(), dsBrowse);
  // Restored so that the refusal below can come from the link's read-only flag alone.
  source.SetAutoEdit(true);
  link.SetReadOnly(true);
  EXPECT_FALSE(link.Edit());
  EXPECT_EQ(ds.State(), dsBrowse);
}

TEST_F(DataLinkTest, DisabledSourceDeactivatesItsLinks) {
  source.SetEnabled(false);
  EXPECT_FALSE(link.Active());
  EXPECT_EQ(source.State(), dsInactive);
  link.log.clear();
  // The dataset itself is still open and moves; the links just do not hear of it. Enabling the
  // source later sends one activation and does not replay the scroll.
  ds.Next();
  EXPECT_TRUE(link.log.empty());
  source.SetEnabled(true);
  EXPECT_EQ(link.log, (Log{"ActiveChanged(on)"}));
}

TEST_F(DataLinkTest, FreeingTheDatasetOrTheSourceDetachesEverything) {
  // Created without an owner so that the test can delete it while the source and the link are
  // still attached.
  auto* owned = new TMemoryDataSet(nullptr);
  DefinePeople(*owned);
  owned->Open();
  TDataSource second(nullptr);
  second.SetDataSet(owned);
  RecordingLink watcher;
  watcher.SetDataSource(&second);
  ASSERT_TRUE(watcher.Active());
  delete owned;
  EXPECT_EQ(second.DataSet(), nullptr);
  EXPECT_FALSE(watcher.Active());
  {
    // The second case: the source dies before its link, at the end of this block, while its
    // dataset lives on.
    TDataSource temporary(nullptr);
    temporary.SetDataSet(&ds);
    watcher.SetDataSource(&temporary);
    EXPECT_TRUE(watcher.Active());
  }
  EXPECT_EQ(watcher.DataSource(), nullptr);
  EXPECT_FALSE(watcher.Active());
}

// A dataset that follows a data source, as a detail table follows its master.
class FollowingDataSet : public TMemoryDataSet {
 public:
  // Assigning this pointer runs no check. The ring is detected when a source is given a dataset,
  // by way of GetDataSource.
  TDataSource* master = nullptr;
  TDataSource* GetDataSource() const override { return master; }
};

TEST(CircularLinks, AreRefused) {
  FollowingDataSet a;
  FollowingDataSet b;
  TDataSource sourceA(nullptr);
  TDataSource sourceB(nullptr);
  sourceA.SetName("dsA");

  // A follows its own source: the source cannot show A.
  a.master = &sourceA;
  try {
    sourceA.SetDataSet(&a);
    FAIL() << "accepted";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message, "dsA: Circular datalinks are not allowed");
  }

  // A follows B's source, B follows A's source: closing the ring is refused.
  a.master = &sourceB;
  sourceB.SetDataSet(&b);
  b.master = &sourceA;
  // The ring would be: a follows sourceB, which shows b, which follows sourceA, which would show
  // a.
  EXPECT_THROW(sourceA.SetDataSet(&a), EDatabaseError);
  // IsLinkedTo asks whether the source leads to the dataset, not whether the dataset follows the
  // source: sourceB shows b, while a follows sourceB and is still not linked to it.
  EXPECT_TRUE(b.IsLinkedTo(&sourceB));
  EXPECT_FALSE(a.IsLinkedTo(&sourceB));
  // Cutting one connection opens the ring, and the call refused above now succeeds.
  b.master = nullptr;
  sourceA.SetDataSet(&a);
  EXPECT_EQ(sourceA.DataSet(), &a);

  // A lookup field cannot look up in its own dataset.
  auto* lookup = new TStringField(&a);
  lookup->SetFieldName("SELF");
  lookup->SetDataSet(&a);
  EXPECT_THROW(lookup->SetLookupDataSet(&a), EDatabaseError);
}

TEST(DataSourceFixed, RefusesAnotherSource) {
  TDataSource one(nullptr);
  TDataSource two(nullptr);
  RecordingLink link;
  link.SetDataSource(&one);
  // Fixing comes after the first SetDataSource, because from here on a different source is
  // refused.
  link.SetDataSourceFixed(true);
  try {
    link.SetDataSource(&two);
    FAIL() << "accepted";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message, "DataSource cannot be changed");
  }
}

}  // namespace
}  // namespace norvik::test

namespace norvik::test {
namespace {

// A form owns its table, persistent fields, data source and a control's link
// holder; freeing it in either creation order leaves nothing dangling.
TEST(Ownership, FormFreesTableFieldsAndSourceInAnyOrder) {
  // Both creation orders are run because they change the order of the form's components, and so
  // which of table and field may be gone when the other is freed.
  for (bool tableFirst : {true, false}) {
    SCOPED_TRACE(tableFirst ? "table first" : "fields first");
    auto* form = new TComponent(nullptr);
    TMemoryDataSet* table = nullptr;
    // Captures the table pointer by reference; one of the two calls has run before the field and
    // the source use it.
    auto makeTable = [&] {
      table = new TMemoryDataSet(form);
      table->FieldDefs().Add("NAME", ftString, 8);
    };
    if (tableFirst) makeTable();
    auto* name = new TStringField(form);
    name->SetFieldName("NAME");
    if (!tableFirst) makeTable();
    name->SetDataSet(table);
    auto* source = new TDataSource(form);
    source->SetDataSet(table);
    // The link is a local and not owned by the form, so it outlives the deletion and can be asked
    // afterwards whether it was detached.
    RecordingLink link;
    link.SetDataSource(source);
    table->Open();
    table->AppendRecord({"x"});
    EXPECT_EQ(name->AsString(), "x");
    // Deleted with the table open and the field, source and link all connected, which is the
    // hardest case for the clean-up.
    delete form;
    EXPECT_EQ(link.DataSource(), nullptr);
    EXPECT_FALSE(link.Active());
  }
}

}  // namespace
}  // namespace norvik::test
