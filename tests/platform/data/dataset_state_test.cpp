// State transitions of TDataSet with the order of their events, the errors a
// wrong state raises, error events, required fields and validation.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "people_table.h"
#include "platform/data/db_messages.h"

namespace norvik::test {
namespace {

using Events = std::vector<std::string>;

// Fixture state at the start of a test: a named, open dataset with rows whose IDs are 1, 2 and 3
// and whose names are P1, P2 and P3, the cursor on the first. Recording starts last, so opening
// and filling leave no trace in the events.
class DataSetStateTest : public ::testing::Test {
 protected:
  DataSetStateTest() {
    ds.SetName("tblPeople");
    DefinePeople(ds);
    ds.Open();
    FillPeople(ds, 3);
    ds.First();
    Record(ds);
  }

  // Every event of the dataset appends its name to `events`.
  void Record(TDataSet& target) {
    auto on = [this](const char* name) {
      // The handler keeps the bare pointer, which is fine for the string literals passed below but
      // would dangle for a temporary string.
      return [this, name](TDataSet*) { events.push_back(name); };
    };
    target.BeforeOpen = on("BeforeOpen");
    target.AfterOpen = on("AfterOpen");
    target.BeforeClose = on("BeforeClose");
    target.AfterClose = on("AfterClose");
    target.BeforeInsert = on("BeforeInsert");
    target.AfterInsert = on("AfterInsert");
    target.BeforeEdit = on("BeforeEdit");
    target.AfterEdit = on("AfterEdit");
    target.BeforePost = on("BeforePost");
    target.AfterPost = on("AfterPost");
    target.BeforeCancel = on("BeforeCancel");
    target.AfterCancel = on("AfterCancel");
    target.BeforeDelete = on("BeforeDelete");
    target.AfterDelete = on("AfterDelete");
    target.BeforeScroll = on("BeforeScroll");
    target.AfterScroll = on("AfterScroll");
    target.OnNewRecord = on("OnNewRecord");
  }

  // Reads the IDs of the visible rows in order and returns to the row it started from. Call it in
  // browse state, since navigation posts or cancels a pending edit, and compare the recorded
  // events before calling it, since the walk itself moves the cursor.
  std::vector<int> Ids() {
    TBookmark mark = ds.GetBookmark();
    std::vector<int> ids;
    ds.DisableControls();
    for (ds.First(); !ds.Eof(); ds.Next()) ids.push_back(CurrentId(ds));
    // Going back before the controls are enabled means that they see the original row and nothing
    // of the walk.
    ds.GotoBookmark(mark);
    ds.EnableControls();
    return ids;
  }

  TMemoryDataSet ds;
  Events events;
};

TEST_F(DataSetStateTest, OpenAndCloseFireTheirEventsInOrder) {
  ds.Close();
  EXPECT_EQ(ds.State(), dsInactive);
  ds.Open();
  EXPECT_EQ(ds.State(), dsBrowse);
  // Opening ends with AfterScroll, because a row becomes current, but there is no BeforeScroll, as
  // no row is left behind.
  EXPECT_EQ(events,
            (Events{"BeforeClose", "AfterClose", "BeforeOpen", "AfterOpen", "AfterScroll"}));
  EXPECT_EQ(CurrentId(ds), 1);
}

TEST_F(DataSetStateTest, ActiveSetWhileLoadingOpensWhenLoaded) {
  ds.Close();
  ds.Loading();
  // While the dataset is loading, the request is just remembered; Loaded carries it out.
  ds.SetActive(true);
  EXPECT_FALSE(ds.Active());
  ds.Loaded();
  EXPECT_TRUE(ds.Active());
  EXPECT_EQ(CurrentId(ds), 1);
}

TEST_F(DataSetStateTest, AppendAndPostAddTheRowAtTheEnd) {
  ds.Append();
  EXPECT_EQ(ds.State(), dsInsert);
  // A new row counts as unmodified until a field is written. Navigation relies on this to decide
  // between posting and cancelling.
  EXPECT_FALSE(ds.Modified());
  EXPECT_EQ(events,
            (Events{"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}));
  ds.FieldByName("ID")->SetAsInteger(9);
  EXPECT_TRUE(ds.Modified());
  events.clear();
  ds.Post();
  // No scroll events here: the move to the new row was already reported by Append, and the posted
  // row stays current.
  EXPECT_EQ(events, (Events{"BeforePost", "AfterPost"}));
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_EQ(CurrentId(ds), 9);
  EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3, 9}));
}

TEST_F(DataSetStateTest, InsertPutsTheRowBeforeTheCurrentOne) {
  // Row 2 is made current first, so the new row 7 lands between 1 and 2.
  ds.Next();
  ds.Insert();
  ds.FieldByName("ID")->SetAsInteger(7);
  ds.Post();
  EXPECT_EQ(CurrentId(ds), 7);
  EXPECT_EQ(Ids(), (std::vector<int>{1, 7, 2, 3}));
}

TEST_F(DataSetStateTest, InsertIntoAnEmptyDataSet) {
  ds.EmptyDataSet();
  EXPECT_TRUE(ds.IsEmpty());
  // The dataset is still open after being emptied, and inserting needs no current row to stand
  // before.
  ds.Insert();
  ds.FieldByName("ID")->SetAsInteger(5);
  ds.Post();
  EXPECT_EQ(Ids(), (std::vector<int>{5}));
}

TEST_F(DataSetStateTest, EditCancelRestoresTheValueWithoutScrollEvents) {
  ds.Edit();
  EXPECT_EQ(ds.State(), dsEdit);
  ds.FieldByName("NAME")->SetAsString("Changed");
  ds.Cancel();
  // The cursor stays on the same row throughout, hence no scroll events, in contrast to a
  // cancelled insert.
  EXPECT_EQ(events, (Events{"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel"}));
  EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "P1");
  EXPECT_EQ(ds.State(), dsBrowse);
}

TEST_F(DataSetStateTest, EditPostStoresTheValue) {
  ds.Next();
  ds.Edit();
  ds.FieldByName("NAME")->SetAsString("Second");
  ds.Post();
  EXPECT_EQ(events, (Events{"BeforeScroll", "AfterScroll", "BeforeEdit", "AfterEdit", "BeforePost",
                            "AfterPost"}));
  // Leaving the row and coming back makes the check read the stored row, not what remained of the
  // edit.
  ds.First();
  ds.Next();
  EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "Second");
}

TEST_F(DataSetStateTest, CancellingAnInsertScrollsBack) {
  ds.Next();
  ds.Insert();
  events.clear();
  ds.Cancel();
  // The unposted row was current, so dropping it is a move back to row 2, and the scroll events
  // surround the cancellation.
  EXPECT_EQ(events, (Events{"BeforeCancel", "BeforeScroll", "AfterCancel", "AfterScroll"}));
  EXPECT_EQ(CurrentId(ds), 2);
  EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3}));
}

TEST_F(DataSetStateTest, DeleteMakesTheNextRowCurrent) {
  ds.Next();
  ds.Delete();
  // The first scroll pair belongs to Next; the deletion has its own pair because another row
  // becomes current.
  EXPECT_EQ(events, (Events{"BeforeScroll", "AfterScroll", "BeforeDelete", "BeforeScroll",
                            "AfterDelete", "AfterScroll"}));
  EXPECT_EQ(CurrentId(ds), 3);
  ds.Delete();
  // No row after the last one: the one before becomes current.
  EXPECT_EQ(CurrentId(ds), 1);
  // With the last remaining row gone there is no current row, and both Bof and Eof are true at
  // once.
  ds.Delete();
  EXPECT_TRUE(ds.IsEmpty());
  EXPECT_TRUE(ds.Eof());
  EXPECT_TRUE(ds.Bof());
}

TEST_F(DataSetStateTest, DeleteWhileInsertingCancelsTheInsert) {
  ds.Append();
  // The new row is not stored yet, so there is nothing to delete but the insert itself, and the
  // three stored rows stay.
  ds.Delete();
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3}));
}

TEST_F(DataSetStateTest, EditOfAnEmptyDataSetInserts) {
  ds.EmptyDataSet();
  // There is no row to edit, so Edit falls back to starting an insert.
  ds.Edit();
  EXPECT_EQ(ds.State(), dsInsert);
}

TEST_F(DataSetStateTest, NavigationPostsAModifiedEditAndCancelsAnUntouchedInsert) {
  ds.Edit();
  ds.FieldByName("NAME")->SetAsString("Kept");
  ds.Next();
  EXPECT_EQ(ds.State(), dsBrowse);
  ds.Prior();
  EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "Kept");

  ds.Append();
  // Posting the untouched row would fail on the required ID, so the absence of an exception also
  // shows that it was cancelled.
  ds.First();
  EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3}));
}

// Every action from every state: the events it fires, the state it leaves,
// the error it raises, and what the table holds once a pending edit is dropped.
struct TransitionCase {
  char start;  // B browse, E edit modified, e edit untouched, I insert modified, i insert untouched
  const char* action;
  // The events of the action alone; those of the preparation and of the clean-up are left out.
  Events events;
  TDataSetState state;
  std::vector<int> ids;
  // Null means that row 2 no longer exists.
  const char* nameOf2;  // NAME of row 2 afterwards
  // Null, the default, means that the action must succeed, so the cases without an error can omit
  // it.
  const char* error = nullptr;
};

TEST_F(DataSetStateTest, EveryActionFromEveryState) {
  const Events insertEvents{"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert",
                            "AfterScroll"};
  // Takes its first list by value and appends the second to the copy, so the shared lists stay
  // unchanged. For example, then(post, insertEvents) gives 2 + 5 = 7 names.
  auto then = [](Events first, const Events& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
  };
  const Events post{"BeforePost", "AfterPost"};
  const Events cancelEdit{"BeforeCancel", "AfterCancel"};
  const Events cancelInsert{"BeforeCancel", "BeforeScroll", "AfterCancel", "AfterScroll"};
  const Events deleted{"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"};
  const std::vector<int> same{1, 2, 3};
  // Insert is started on row 2, so the posted ID 9 comes before it.
  const std::vector<int> withNine{1, 9, 2, 3};
  const std::vector<int> without2{1, 3};

  // The pattern behind the cases: Append and Insert first settle what is pending, posting it when
  // modified and cancelling it when untouched. An explicit Post stores even an untouched edit.
  // Delete drops a pending edit without post or cancel events, and on an insert it does no more
  // than Cancel.
  const TransitionCase cases[] = {
      {'B', "Append", insertEvents, dsInsert, same, "P2"},
      {'E', "Append", then(post, insertEvents), dsInsert, same, "X"},
      {'e', "Append", then(cancelEdit, insertEvents), dsInsert, same, "P2"},
      {'I', "Append", then(post, insertEvents), dsInsert, withNine, "P2"},
      {'i', "Append", then(cancelInsert, insertEvents), dsInsert, same, "P2"},
      {'B', "Insert", insertEvents, dsInsert, same, "P2"},
      {'E', "Insert", then(post, insertEvents), dsInsert, same, "X"},
      {'I', "Insert", then(post, insertEvents), dsInsert, withNine, "P2"},
      {'i', "Insert", then(cancelInsert, insertEvents), dsInsert, same, "P2"},
      {'B', "Edit", {"BeforeEdit", "AfterEdit"}, dsEdit, same, "P2"},
      {'E', "Edit", {}, dsEdit, same, "P2"},
      {'I', "Edit", {}, dsInsert, same, "P2"},
      {'B', "Post", {}, dsBrowse, same, "P2", "Dataset not in edit or insert mode"},
      {'E', "Post", post, dsBrowse, same, "X"},
      {'e', "Post", post, dsBrowse, same, "P2"},
      {'I', "Post", post, dsBrowse, withNine, "P2"},
      {'i', "Post", {"BeforePost"}, dsInsert, same, "P2", "Field 'ID' must have a value"},
      {'B', "Cancel", {}, dsBrowse, same, "P2"},
      {'E', "Cancel", cancelEdit, dsBrowse, same, "P2"},
      {'I', "Cancel", cancelInsert, dsBrowse, same, "P2"},
      {'B', "Delete", deleted, dsBrowse, without2, nullptr},
      {'E', "Delete", deleted, dsBrowse, without2, nullptr},
      {'e', "Delete", deleted, dsBrowse, without2, nullptr},
      {'I', "Delete", cancelInsert, dsBrowse, same, "P2"},
      {'i', "Delete", cancelInsert, dsBrowse, same, "P2"},
  };
  for (const TransitionCase& c : cases) {
    SCOPED_TRACE(std::string(1, c.start) + " " + c.action);
    // A fresh dataset for each case keeps one outcome from affecting the next. It has no name, so
    // the expected messages lack the name prefix that a named dataset puts before them.
    TMemoryDataSet d;
    DefinePeople(d);
    d.Open();
    FillPeople(d, 3);
    d.First();
    d.Next();
    // The start state is built before Record is called, so its events are not captured.
    if (c.start == 'E' || c.start == 'e') d.Edit();
    if (c.start == 'I' || c.start == 'i') d.Insert();
    if (c.start == 'E') d.FieldByName("NAME")->SetAsString("X");
    // ID is required, so writing it both marks the insert as modified and lets it be posted. The
    // untouched insert has no ID, which is why posting it fails.
    if (c.start == 'I') d.FieldByName("ID")->SetAsInteger(9);
    Record(d);
    // The list belongs to the fixture and still holds the events of the previous case.
    events.clear();
    std::string action = c.action;
    try {
      if (action == "Append") d.Append();
      if (action == "Insert") d.Insert();
      if (action == "Edit") d.Edit();
      if (action == "Post") d.Post();
      if (action == "Cancel") d.Cancel();
      if (action == "Delete") d.Delete();
      // Reached when the action did not throw, so a case that expects an error fails here.
      EXPECT_EQ(c.error, nullptr);
    } catch (const EDatabaseError& e) {
      // Stops the test on an unexpected error, because the comparison below would otherwise be
      // made with a null pointer.
      ASSERT_NE(c.error, nullptr) << e.Message;
      EXPECT_EQ(e.Message, c.error);
    }
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(d.State(), c.state);
    // Done after the events and state are compared, since cancelling fires events of its own.
    // Without it, the walk below would post a modified edit: for an Edit from state E the name
    // would become X instead of staying P2.
    if (d.State() != dsBrowse) d.Cancel();
    std::vector<int> ids;
    for (d.First(); !d.Eof(); d.Next()) ids.push_back(CurrentId(d));
    EXPECT_EQ(ids, c.ids);
    Variant name = d.Lookup("ID", 2, "NAME");
    if (c.nameOf2 == nullptr) {
      // Lookup finds no row with ID 2 and returns null.
      EXPECT_TRUE(name.IsNull());
    } else {
      EXPECT_EQ(VarToStr(name), c.nameOf2);
    }
  }
}

struct WrongStateCase {
  const char* name;
  // A plain function pointer: the lambdas in the table cannot capture, so they work on the dataset
  // they are given.
  void (*action)(TMemoryDataSet&);
  const char* message;
};

// Errors raised by the dataset begin with its name and a colon. The index error of the field list
// and the read-only error of a field come without that prefix.
TEST_F(DataSetStateTest, WrongStatesRaiseTheFrameworkMessages) {
  const WrongStateCase cases[] = {
      {"post in browse", [](TMemoryDataSet& d) { d.Post(); },
       "tblPeople: Dataset not in edit or insert mode"},
      {"field write in browse", [](TMemoryDataSet& d) { d.FieldByName("ID")->SetAsInteger(4); },
       "tblPeople: Dataset not in edit or insert mode"},
      {"missing field", [](TMemoryDataSet& d) { d.FieldByName("NOPE"); },
       "tblPeople: Field 'NOPE' not found"},
      {"field index", [](TMemoryDataSet& d) { d.Fields()[7]; }, "Field index out of range"},
      {"edit when closed",
       [](TMemoryDataSet& d) {
         d.Close();
         d.Edit();
       },
       "tblPeople: Cannot perform this operation on a closed dataset"},
      {"next when closed",
       [](TMemoryDataSet& d) {
         d.Close();
         d.Next();
       },
       "tblPeople: Cannot perform this operation on a closed dataset"},
      {"delete when empty",
       [](TMemoryDataSet& d) {
         d.EmptyDataSet();
         d.Delete();
       },
       "tblPeople: Cannot perform this operation on an empty dataset"},
      {"append when read-only",
       [](TMemoryDataSet& d) {
         d.SetReadOnly(true);
         d.Append();
       },
       "tblPeople: Cannot modify a read-only dataset"},
      {"field definitions of an open dataset",
       [](TMemoryDataSet& d) { d.FieldByName("ID")->SetDataSet(nullptr); },
       "tblPeople: Cannot perform this operation on an open dataset"},
      {"read-only field",
       [](TMemoryDataSet& d) {
         d.FieldByName("NAME")->SetReadOnly(true);
         d.Edit();
         d.FieldByName("NAME")->SetAsString("x");
       },
       "Field 'NAME' cannot be modified"},
  };
  for (const WrongStateCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Rebuilt for each case because the actions close it, empty it or change its flags.
    TMemoryDataSet d;
    d.SetName("tblPeople");
    DefinePeople(d);
    d.Open();
    FillPeople(d, 1);
    try {
      c.action(d);
      // Unlike FAIL, this records the failure without returning, so the remaining cases still run.
      ADD_FAILURE() << "no exception";
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.Message, c.message);
    }
  }
}

TEST_F(DataSetStateTest, RequiredFieldBlocksThePostAndKeepsTheInsert) {
  ds.Append();
  ds.FieldByName("NAME")->SetAsString("NoId");
  try {
    ds.Post();
    FAIL() << "post succeeded";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message, "Field 'ID' must have a value");
  }
  // The failed post leaves both the insert state and the typed values in place, so filling in the
  // ID and posting again completes the same row.
  EXPECT_EQ(ds.State(), dsInsert);
  EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "NoId");
  ds.FieldByName("ID")->SetAsInteger(4);
  ds.Post();
  EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(DataSetStateTest, ReadOnlyRequiredFieldIsNotChecked) {
  ds.FieldByName("ID")->SetReadOnly(true);
  ds.Append();
  // A read-only field could not be filled in by the user, so its missing value does not block the
  // post, and the row is stored without an ID.
  ds.Post();
  EXPECT_EQ(ds.RecordCount(), 4);
}

// The post's required check follows changes made after the dataset opened
// and posted: a field made required or not, read-only or not, and the
// fields' order, which decides the field named when several lack a value.
TEST_F(DataSetStateTest, RequiredCheckFollowsFieldChangesAfterOpen) {
  TField* id = ds.FieldByName("ID");
  TField* name = ds.FieldByName("NAME");
  TField* amount = ds.FieldByName("AMOUNT");
  struct TStep {
    const char* What;
    // Changes add up: each step starts from the field settings that the steps before it left
    // behind.
    std::function<void()> Change;
    // The message expected from the post; empty means that the post succeeds.
    std::string Error;
  };
  // Fields are checked in their current order, skipping those that are read-only or not required.
  // After NAME moves to the front it is named before ID. Once it is read-only, ID is named again,
  // and when ID is no longer required either, nothing is left to complain about and the post
  // succeeds.
  const std::vector<TStep> steps = {
      {"as opened", [] {}, "Field 'ID' must have a value"},
      {"NAME required", [&] { name->SetRequired(true); }, "Field 'ID' must have a value"},
      {"NAME first", [&] { name->SetIndex(0); }, "Field 'NAME' must have a value"},
      {"NAME read-only", [&] { name->SetReadOnly(true); }, "Field 'ID' must have a value"},
      {"ID not required", [&] { id->SetRequired(false); }, ""},
      {"NAME writable", [&] { name->SetReadOnly(false); }, "Field 'NAME' must have a value"},
      {"AMOUNT required and first",
       [&] {
         amount->SetRequired(true);
         amount->SetIndex(0);
       },
       "Field 'AMOUNT' must have a value"},
      {"none required",
       [&] {
         amount->SetRequired(false);
         name->SetRequired(false);
       },
       ""},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.What);
    step.Change();
    ds.Append();
    std::string error;
    try {
      ds.Post();
    } catch (const EDatabaseError& e) {
      error = e.Message;
    }
    EXPECT_EQ(error, step.Error);
    EXPECT_EQ(ds.State(), step.Error.empty() ? dsBrowse : dsInsert);
    // Drops the insert that a failed post left open. After a successful post the dataset is in
    // browse state and this does nothing.
    ds.Cancel();
  }
}

TEST_F(DataSetStateTest, ValidationSeesTheNewValueAndAFailureKeepsTheOldOne) {
  TField* name = ds.FieldByName("NAME");
  std::string seen;
  name->OnValidate = [&](TField* sender) {
    // During validation the field already reads as the new value, although it is not accepted yet.
    // An exception from here discards it.
    seen = sender->AsString();
    if (seen == "Bad") throw EDatabaseError("rejected");
    if (seen == "Quiet") throw EAbort();
  };
  ds.Edit();
  name->SetAsString("Good");
  EXPECT_EQ(seen, "Good");
  EXPECT_EQ(name->AsString(), "Good");
  EXPECT_THROW(name->SetAsString("Bad"), EDatabaseError);
  EXPECT_EQ(name->AsString(), "Good");
  // A silent abort rejects the value just as an error does; the exception type is the only
  // difference for the caller.
  EXPECT_THROW(name->SetAsString("Quiet"), EAbort);
  EXPECT_EQ(name->AsString(), "Good");
}

TEST_F(DataSetStateTest, OnChangeFollowsEveryStoredValue) {
  std::vector<std::string> changes;
  ds.FieldByName("NAME")->OnChange = [&](TField* f) { changes.push_back(f->AsString()); };
  ds.Edit();
  ds.FieldByName("NAME")->SetAsString("A");
  ds.FieldByName("NAME")->Clear();
  // Clear is reported as a change too. The null field reads as an empty string, and IsNull below
  // tells the two apart.
  EXPECT_EQ(changes, (std::vector<std::string>{"A", ""}));
  EXPECT_TRUE(ds.FieldByName("NAME")->IsNull());
}

TEST_F(DataSetStateTest, NewRecordFailureLeavesBrowseMode) {
  ds.Next();
  // Replaces the recorder the fixture installed for this event.
  ds.OnNewRecord = [](TDataSet*) { throw EAbort(); };
  EXPECT_THROW(ds.Append(), EAbort);
  EXPECT_EQ(ds.State(), dsBrowse);
  // The append began on row 2, but after the failure the last row is current: the cursor does not
  // return to where it was.
  EXPECT_EQ(CurrentId(ds), 3);
  EXPECT_EQ(ds.RecordCount(), 3);
}

TEST_F(DataSetStateTest, PostErrorEventChoosesRetryAbortOrFail) {
  int failures = 0;
  ds.BeforeCursorOperation = [&](std::string_view op) {
    // Makes the next `failures` posts fail. With 2, the first two calls throw and the third
    // passes, leaving -1, so the counter is set anew for each part. The name is tested first, so
    // other operations do not use up a failure.
    if (op == "post" && failures-- > 0) throw EDatabaseError("locked");
  };
  int calls = 0;
  TDataAction answer = daRetry;
  ds.OnPostError = [&](TDataSet*, EDatabaseError& e, TDataAction& action) {
    EXPECT_EQ(e.Message, "locked");
    ++calls;
    // The handler reads `answer` by reference, so the parts below change its decision without
    // installing it again.
    action = answer;
  };

  failures = 2;
  ds.Edit();
  ds.FieldByName("NAME")->SetAsString("Retry");
  // Two failures mean two calls of the handler, each answered with a retry; the third attempt
  // stores the row and the caller sees no error.
  ds.Post();
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "Retry");

  failures = 1;
  answer = daAbort;
  ds.Edit();
  ds.FieldByName("NAME")->SetAsString("Abort");
  // Abort replaces the database error with a silent EAbort, and the edit stays open with its
  // value.
  EXPECT_THROW(ds.Post(), EAbort);
  EXPECT_EQ(ds.State(), dsEdit);

  failures = 1;
  answer = daFail;
  // The edit from the previous part is still pending, so this posts it again. With daFail the
  // original error reaches the caller.
  EXPECT_THROW(ds.Post(), EDatabaseError);
  EXPECT_EQ(ds.State(), dsEdit);
  ds.Cancel();
  // Cancelling drops "Abort"; what remains is the value stored by the retried post.
  EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "Retry");
}

// An appended row is posted without the cursor moved to the end first: a
// retried post still lands on it, and a failed one cancelled shows the last
// row, in the window and at the cursor, as when the cursor was moved first.
TEST_F(DataSetStateTest, AnAppendPostedAfterAFailureOrCancelledEndsWhereItDid) {
  int failures = 0;
  ds.BeforeCursorOperation = [&](std::string_view op) {
    if (op == "post" && failures-- > 0) throw EDatabaseError("locked");
  };
  TDataAction answer = daRetry;
  ds.OnPostError = [&](TDataSet*, EDatabaseError&, TDataAction& action) { action = answer; };

  failures = 1;
  ds.Append();
  ds.FieldByName("ID")->SetAsInteger(7);
  ds.Post();
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_EQ(CurrentId(ds), 7);
  EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3, 7}));
  // Stepping back from the new row must arrive at 3, which shows that the cursor really stands at
  // the end.
  ds.Prior();
  EXPECT_EQ(CurrentId(ds), 3);

  // Starting from the first row keeps the cursor away from the end, so finding the last row
  // current afterwards cannot be a leftover of the earlier position.
  ds.First();
  failures = 1;
  answer = daFail;
  ds.Append();
  ds.FieldByName("ID")->SetAsInteger(8);
  EXPECT_THROW(ds.Post(), EDatabaseError);
  EXPECT_EQ(ds.State(), dsInsert);
  ds.Cancel();
  // The last row is current, not row 1 where the append was started.
  EXPECT_EQ(CurrentId(ds), 7);
  ds.Prior();
  EXPECT_EQ(CurrentId(ds), 3);
  EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3, 7}));

  // Posted again after the failure, without the error event's retry.
  ds.First();
  failures = 1;
  ds.Append();
  ds.FieldByName("ID")->SetAsInteger(9);
  EXPECT_THROW(ds.Post(), EDatabaseError);
  // The single planned failure is used up, so the same pending row now goes through.
  ds.Post();
  EXPECT_EQ(CurrentId(ds), 9);
  ds.Next();
  EXPECT_TRUE(ds.Eof());
  EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3, 7, 9}));
}

TEST_F(DataSetStateTest, EditAndDeleteErrorEventsSeeTheirFailures) {
  // Refuses whichever operation comes and puts its name into the message, so the log shows which
  // operation each error event was called for.
  ds.BeforeCursorOperation = [](std::string_view op) {
    throw EDatabaseError(std::string(op) + " refused");
  };
  std::vector<std::string> seen;
  auto recorder = [&](TDataSet*, EDatabaseError& e, TDataAction& action) {
    seen.push_back(e.Message);
    action = daFail;
  };
  ds.OnEditError = recorder;
  ds.OnDeleteError = recorder;
  EXPECT_THROW(ds.Edit(), EDatabaseError);
  // A refused edit leaves the dataset in browse state, so the deletion that follows acts on a
  // stored row.
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_THROW(ds.Delete(), EDatabaseError);
  EXPECT_EQ(seen, (std::vector<std::string>{"edit refused", "delete refused"}));
  EXPECT_EQ(ds.RecordCount(), 3);
}

TEST_F(DataSetStateTest, AppendRecordAndInsertRecordPostAtOnce) {
  ds.Last();
  // Values are assigned in field order: 10 goes to ID and "Ten" to NAME.
  ds.AppendRecord({10, "Ten"});
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_EQ(CurrentId(ds), 10);
  ds.First();
  ds.InsertRecord({0, Variant(), Variant::Null()});
  EXPECT_EQ(Ids(), (std::vector<int>{0, 1, 2, 3, 10}));
  // The required check applies here as well: a null ID is refused, and the count stays at 3 + 2 =
  // 5.
  EXPECT_THROW(ds.AppendRecord({Variant::Null(), "NoId"}), EDatabaseError);
  EXPECT_EQ(ds.RecordCount(), 5);
}

TEST_F(DataSetStateTest, OldValueIsTheStoredRowAndNullForANewRow) {
  TField* name = ds.FieldByName("NAME");
  ds.Edit();
  name->SetAsString("New");
  // OldValue reads the stored row while NewValue reads the pending edit. A row being appended has
  // no stored version, hence the null below.
  EXPECT_EQ(VarToStr(name->OldValue()), "P1");
  EXPECT_EQ(VarToStr(name->NewValue()), "New");
  ds.Cancel();
  ds.Append();
  EXPECT_TRUE(name->OldValue().IsNull());
}

TEST_F(DataSetStateTest, BookmarksReturnToTheirRow) {
  ds.Next();
  TBookmark second = ds.GetBookmark();
  ds.Last();
  TBookmark third = ds.GetBookmark();
  ds.GotoBookmark(second);
  EXPECT_EQ(CurrentId(ds), 2);
  // The result is negative when the first bookmark's row comes earlier. An empty bookmark sorts
  // after a real one, and two empty ones are equal.
  EXPECT_EQ(ds.CompareBookmarks(second, third), -1);
  EXPECT_EQ(ds.CompareBookmarks(TBookmark(), second), 1);
  EXPECT_EQ(ds.CompareBookmarks(second, TBookmark()), -1);
  EXPECT_EQ(ds.CompareBookmarks(TBookmark(), TBookmark()), 0);
  // GotoBookmark made row 2 current, so this deletes the very row that the bookmark `second`
  // refers to.
  ds.Delete();
  EXPECT_FALSE(ds.BookmarkValid(second));
  EXPECT_THROW(ds.GotoBookmark(second), EDatabaseError);
  ds.Append();
  // A row that has not been posted has no place in the table yet, so its bookmark is empty.
  EXPECT_TRUE(ds.GetBookmark().empty());
}

TEST_F(DataSetStateTest, MoveByStopsAtTheEndsAndReportsTheDistance) {
  EXPECT_TRUE(ds.Bof());
  // The result is the distance really moved. From row 1 of 3, a request for 5 gives 2 and sets
  // Eof; from row 2, a request for -5 gives -1 and sets Bof.
  EXPECT_EQ(ds.MoveBy(5), 2);
  EXPECT_TRUE(ds.Eof());
  EXPECT_EQ(CurrentId(ds), 3);
  EXPECT_EQ(ds.MoveBy(-1), -1);
  // Moving back by one row clears Eof, although the move started at the end.
  EXPECT_FALSE(ds.Eof());
  EXPECT_EQ(ds.MoveBy(-5), -1);
  EXPECT_TRUE(ds.Bof());
  EXPECT_EQ(ds.RecNo(), 1);
  ds.SetRecNo(3);
  EXPECT_EQ(CurrentId(ds), 3);
}

TEST_F(DataSetStateTest, LocateAndLookup) {
  ds.Edit();
  ds.FieldByName("NAME")->SetAsString("Alpha");
  ds.Post();
  // "al" matches "Alpha" only with both options: one ignores the case, the other accepts a
  // beginning of the value. Without the first, the search below fails.
  EXPECT_TRUE(ds.Locate("NAME", "al", {loCaseInsensitive, loPartialKey}));
  EXPECT_EQ(CurrentId(ds), 1);
  EXPECT_FALSE(ds.Locate("NAME", "al", {loPartialKey}));
  // Several key fields are separated by semicolons, and their values come as an array in the same
  // order. A row must match in both.
  EXPECT_TRUE(ds.Locate("ID;NAME", VarArrayOf({3, "P3"}), {}));
  EXPECT_EQ(CurrentId(ds), 3);

  Variant name = ds.Lookup("ID", 2, "NAME");
  EXPECT_EQ(VarToStr(name), "P2");
  EXPECT_EQ(CurrentId(ds), 3);  // Lookup does not move
  EXPECT_TRUE(ds.Lookup("ID", 99, "NAME").IsNull());
  // One result field gives a plain value; a list of fields gives an array in the order listed.
  Variant both = ds.Lookup("NAME", "Alpha", "ID;NAME");
  ASSERT_TRUE(both.IsArray());
  EXPECT_EQ(both[0].AsInteger(), 1);
  EXPECT_EQ(both[1].AsString(), "Alpha");
}

TEST_F(DataSetStateTest, FilterRecordHidesRowsAndFindsHonourItWhenOff) {
  // The handler hides the row with ID 2. While Filtered is off, it has no effect on the row count
  // or on ordinary navigation, but the Find methods still apply it, so FindNext goes from 1
  // straight to 3.
  ds.SetOnFilterRecord(
      [](TDataSet* d, bool& accept) { accept = d->FieldByName("ID")->AsInteger() != 2; });
  EXPECT_EQ(ds.RecordCount(), 3);  // not filtered yet
  EXPECT_TRUE(ds.FindFirst());
  EXPECT_EQ(CurrentId(ds), 1);
  EXPECT_TRUE(ds.FindNext());
  EXPECT_EQ(CurrentId(ds), 3);
  EXPECT_FALSE(ds.FindNext());
  EXPECT_TRUE(ds.FindLast());
  EXPECT_EQ(CurrentId(ds), 3);
  EXPECT_TRUE(ds.FindPrior());
  EXPECT_EQ(CurrentId(ds), 1);

  ds.SetFiltered(true);
  EXPECT_EQ(ds.RecordCount(), 2);
  EXPECT_EQ(Ids(), (std::vector<int>{1, 3}));
  // A row that stops matching when it is posted leaves the set; the next one is current.
  ds.First();
  ds.Edit();
  // The row with ID 1 takes the ID that the filter hides, so posting removes it from view and one
  // visible row, ID 3, is left.
  ds.FieldByName("ID")->SetAsInteger(2);
  ds.Post();
  EXPECT_EQ(CurrentId(ds), 3);
  EXPECT_EQ(ds.RecordCount(), 1);
}

}  // namespace
}  // namespace norvik::test
