// The master-file service on a table of its own: add mode, the number test
// in every save path, the save question, the incremental search (also over
// double-byte text), deleting, audit rows, rights, and another process's
// change of the record shown.

#include <gtest/gtest.h>

#include "masters_fixture.h"
#include "platform/core/code_page.h"
#include "platform/data/field.h"
#include "support/forked_process.h"

namespace norvik::test {
namespace {

// Runs the general service on a small table described by Def(), so its rules are tested without
// those of items or warehouses. Tests fill the table with OpenWith, act through the service and
// then look at the messages, questions and audit rows recorded by the base fixture.
class MasterServiceTest : public MastersTest {
 protected:
  MasterServiceTest() {
    TCTable& table = NewTable("CARD.DB");
    table.FieldDefs().Add("CARD_ID", ftString, 6);
    table.FieldDefs().Add("CARD_NO", ftString, 10);
    table.FieldDefs().Add("CARD_NAME", ftString, 30);
    table.FieldDefs().Add("NOTE", ftMemo, 0);
    TIndexOptions primary;
    primary.Include(ixPrimary).Include(ixUnique);
    table.IndexDefs().Add("PrimaryIndex", "CARD_ID", primary);
    // Without regard to case but not unique: the table itself would take "ab1" beside "AB1".
    // Refusing duplicates is left to the service, which is what the save-path test checks.
    TIndexOptions folded;
    folded.Include(ixCaseInsensitive);
    table.IndexDefs().Add("byCARD_NO", "CARD_NO", folded);
    table.IndexDefs().Add("byCARD_NAME", "CARD_NAME", {});
    table.CreateTable();
    // The counter row that new keys are drawn from. Its name must equal CounterKey in Def().
    // Nothing else is filled in, and the first key is then expected to be 10001.
    TCTable& id = NewTable("ID.DB", kIdDatabaseName);
    id.Open();
    id.Append();
    id.FieldByName("ID_NAME")->SetAsString("CARD_ID");
    id.Post();
    id.Close();
  }

  TMasterDef Def() {
    TMasterDef def;
    def.FormName = "frmCard";
    def.Caption = "Card";
    def.TableName = "CARD.DB";
    def.IdField = "CARD_ID";
    def.NoField = "CARD_NO";
    // These fields supply the audit note: after CARD_NAME is changed to "Changed", the audit row's
    // Note reads "Changed".
    def.NoteFields = {"CARD_NAME"};
    def.CounterKey = "CARD_ID";
    def.DefaultSortTitles = "No, Name";
    // Pairs with the titles by position. Sort key 0 is CARD_NO and 1 is CARD_NAME, the numbers
    // that SetSortKey takes.
    def.DefaultSortFields = "CARD_NO, CARD_NAME";
    def.EmptyNoMessage = "Card No. can not be empty!";
    return def;
  }

  // A service opened on the table with these numbers saved (names "Name " + no).
  std::unique_ptr<TMasterService> OpenWith(std::vector<std::string> Numbers) {
    for (std::size_t i = 0; i < Numbers.size(); ++i) {
      AddRow("CARD.DB", {{"CARD_ID", std::to_string(90001 + i)}, {"CARD_NO", Numbers[i]}, {"CARD_NAME", "Name " + Numbers[i]}});
    }
    auto service = std::make_unique<TMasterService>(Def(), Env());
    service->Open();
    return service;
  }

  static std::string No(TMasterService& Service) { return Service.Table().FieldByName("CARD_NO")->AsString(); }
  // Changes a field without posting. On a new record, Edit leaves the insert state as it is, so
  // this serves for adding and editing alike. Edit can throw EAbort when the change is refused.
  static void Type(TMasterService& Service, const char* Field, const std::string& Value) {
    Service.Table().Edit();
    Service.Table().FieldByName(Field)->SetAsString(Value);
  }
};

TEST_F(MasterServiceTest, AnEmptyTableStartsInAddModeAndEachSaveStartsTheNextRecord) {
  auto service = OpenWith({});
  EXPECT_TRUE(service->AddMode());
  EXPECT_EQ(service->Table().State(), dsInsert);
  const std::string firstKey = service->Table().FieldByName("CARD_ID")->AsString();
  EXPECT_EQ(firstKey, "10001");

  Type(*service, "CARD_NO", "c1");
  ASSERT_TRUE(service->Save());
  EXPECT_TRUE(service->AddMode()) << "the next new record";
  EXPECT_EQ(service->Table().State(), dsInsert);
  // The save both stored 10001 and drew the next key for the record it opened.
  EXPECT_EQ(service->Table().FieldByName("CARD_ID")->AsString(), "10002");
  ASSERT_EQ(audit.size(), 1u);
  EXPECT_EQ(audit[0].Type, "Add");
  EXPECT_EQ(audit[0].Table, "CARD.DB");
  EXPECT_EQ(audit[0].RecordId, "10001");
  EXPECT_EQ(audit[0].DocNo, "c1");

  service->Cancel();
  EXPECT_FALSE(service->AddMode());
  EXPECT_EQ(service->Table().State(), dsBrowse);
  // Cancel removed the unsaved 10002, so the one stored record is left.
  EXPECT_EQ(RowCount("CARD.DB"), 1);

  // An edit gives an "Edit" row.
  Type(*service, "CARD_NAME", "Changed");
  ASSERT_TRUE(service->Save());
  ASSERT_EQ(audit.size(), 2u);
  EXPECT_EQ(audit[1].Type, "Edit");
  EXPECT_EQ(audit[1].Note, "Changed");
}

TEST_F(MasterServiceTest, TheNumberIsRequiredAndUniqueWithoutCaseInEverySavePath) {
  auto service = OpenWith({"AB1", "CD2"});
  struct Path {
    const char* Name;
    std::function<bool(TMasterService&)> Run;
  };
  // Each way of leaving or storing a changed record. Next is tried on the last record, so the
  // number must be tested even where there is nowhere to move to.
  const Path paths[] = {
      {"Save", [](TMasterService& S) { return S.Save(); }},
      {"Prior", [](TMasterService& S) { return S.Prior(); }},
      {"Next", [](TMasterService& S) { return S.Next(); }},
      {"New", [](TMasterService& S) { return S.New(true); }},
      {"without question", [](TMasterService& S) { return S.SaveWithoutQuestion(); }},
  };
  for (const Path& path : paths) {
    // "ab1" collides with AB1 once case is ignored; two spaces must count as no number at all.
    for (const auto& [number, message] : {std::pair{"ab1", "Duplicated no., Please enter an unique no.!"},
                                          std::pair{"  ", "Card No. can not be empty!"}}) {
      SCOPED_TRACE(std::string(path.Name) + " '" + number + "'");
      // Puts each case back on CD2. No answer is set, so the paths that ask whether to save rely
      // on the fixture answering Yes; with No the change would be dropped untested.
      service->Last();
      ASSERT_EQ(No(*service), "CD2");
      messages.clear();
      Type(*service, "CARD_NO", number);
      EXPECT_FALSE(path.Run(*service));
      EXPECT_EQ(messages, std::vector<std::string>{message});
      service->Cancel();
      EXPECT_EQ(No(*service), "CD2") << "nothing written";
    }
  }
  EXPECT_TRUE(audit.empty());
  // Its own number in another case is no duplicate.
  Type(*service, "CARD_NO", "cd2");
  EXPECT_TRUE(service->Save());
}

TEST_F(MasterServiceTest, PriorWithChangesAnsweredNoDiscardsThemAndMoves) {
  auto service = OpenWith({"A1", "B1"});
  ASSERT_EQ(No(*service), "B1");
  Type(*service, "CARD_NAME", "Lost");
  answers = {false};
  EXPECT_TRUE(service->Prior());
  EXPECT_EQ(questions, std::vector<std::string>{"Do you want to save this record?"});
  EXPECT_EQ(No(*service), "A1");
  // Goes back to the record whose edit was dropped. "Name B1" shows that "Lost" was not stored on
  // the way out.
  service->Next();
  EXPECT_EQ(service->Table().FieldByName("CARD_NAME")->AsString(), "Name B1");
  // Yes saves before moving.
  Type(*service, "CARD_NAME", "Kept");
  answers = {true};
  EXPECT_TRUE(service->Prior());
  service->Last();
  EXPECT_EQ(service->Table().FieldByName("CARD_NAME")->AsString(), "Kept");
}

TEST_F(MasterServiceTest, IncrementalSearchTypesAndBacksUp) {
  // Given out of order on purpose; sorted they are AA, AB, AC, B, C, which is the order the search
  // works in.
  auto service = OpenWith({"B", "AC", "AB", "AA", "C"});
  struct Step {
    const char* Key;  // "\b" for Backspace
    const char* Text;
    const char* Shown;
  };
  // "A" stops at AA, the first match, and "AB" at AB. Backspace searches again with what is left,
  // so "A" returns to AA. With the text empty the first record is shown, and one more Backspace
  // does no harm.
  const Step steps[] = {{"A", "A", "AA"}, {"B", "AB", "AB"}, {"\b", "A", "AA"}, {"\b", "", "AA"}, {"\b", "", "AA"}};
  service->Last();
  ASSERT_EQ(No(*service), "C");
  for (const Step& step : steps) {
    if (std::string(step.Key) == "\b") {
      service->SearchBackspace();
    } else {
      service->SearchKey(step.Key);
    }
    EXPECT_EQ(service->SearchText(), step.Text);
    EXPECT_EQ(No(*service), step.Shown) << "after " << step.Key;
  }
  // Backspace with nothing typed goes to the first record from anywhere.
  service->Last();
  service->SearchBackspace();
  EXPECT_EQ(No(*service), "AA");
  // The second key orders and searches by name.
  service->SetSortKey(1);
  service->SearchKey("N");
  EXPECT_EQ(service->SearchText(), "N");
  EXPECT_EQ(No(*service), "AA");
}

TEST_F(MasterServiceTest, BackspaceRemovesADoubleByteCharacterWhole) {
  ASSERT_TRUE(SetCurrentCodePage(kCodePageBig5));
  // Two Big5 characters; the second one's trail byte is "A".
  const std::string first = "\xA4\x40";
  const std::string second = "\xA4\x41";
  auto service = OpenWith({first, first + second, "Z"});
  // The two bytes of a character arrive in one call, not as two keys.
  service->SearchKey(first);
  service->SearchKey(second);
  EXPECT_EQ(No(*service), first + second);
  // Dropping one byte would leave A4 40 A4, which ends in half a character.
  service->SearchBackspace();
  EXPECT_EQ(service->SearchText(), first) << "both bytes of the last character go";
  EXPECT_EQ(No(*service), first);
  service->SearchBackspace();
  EXPECT_EQ(service->SearchText(), "");
  // The bytes are 41 A4 41. The last one looks like the letter A, so the function has to know that
  // the lead byte A4 belongs to it and drop both, leaving the first 41.
  EXPECT_EQ(ufWithoutLastChar("A" + second), "A");
}

// Deletes C1, then A1, then B1, covering a record with none after it, one with a record after it,
// and the last one left.
TEST_F(MasterServiceTest, DeletingTheOnlyAndTheLastRecord) {
  auto service = OpenWith({"A1", "B1", "C1"});
  ASSERT_EQ(No(*service), "C1");
  ASSERT_TRUE(service->Delete());
  EXPECT_EQ(No(*service), "B1") << "the last record in order goes to the one before";
  EXPECT_FALSE(service->AddMode());
  ASSERT_EQ(audit.size(), 1u);
  EXPECT_EQ(audit[0].Type, "Delete");
  EXPECT_EQ(audit[0].DocNo, "C1");

  service->First();
  ASSERT_TRUE(service->Delete());
  EXPECT_EQ(No(*service), "B1");
  ASSERT_TRUE(service->Delete());
  EXPECT_EQ(RowCount("CARD.DB"), 0);
  EXPECT_TRUE(service->AddMode()) << "the only record gone: a new one";
  EXPECT_EQ(service->Table().State(), dsInsert);
  // One audit row for each delete; the new record opened at the end is not saved and adds none.
  EXPECT_EQ(audit.size(), 3u);
}

TEST_F(MasterServiceTest, RightsAreTestedForAddEditAndDelete) {
  auto service = OpenWith({"A1"});
  // The rights change after the service was opened, so they must be read when an action starts,
  // not once at the open. With just the first list filled, deleting, adding and modifying are all
  // refused.
  UserRights({"mnuCard"}, {}, {}, {});
  EXPECT_FALSE(service->Delete());
  EXPECT_EQ(messages, std::vector<std::string>{"You do not have the access right to delete."});
  EXPECT_EQ(RowCount("CARD.DB"), 1);

  messages.clear();
  EXPECT_FALSE(service->New(true));
  EXPECT_EQ(messages, std::vector<std::string>{"You do not have the access right to add."});
  messages.clear();
  EXPECT_FALSE(service->New(false));
  EXPECT_TRUE(messages.empty()) << "silent when the form starts it";

  // Without the modify right an edit does not start.
  EXPECT_THROW(service->Table().Edit(), EAbort);
  EXPECT_EQ(service->Table().State(), dsBrowse);
  EXPECT_FALSE(service->ufStampAllowed());

  // The delete right (with what it implies) deletes.
  UserRights({"mnuCard"}, {"mnuCard"}, {"mnuCard"}, {"mnuCard"});
  EXPECT_TRUE(service->ufStampAllowed());
  EXPECT_TRUE(service->Delete());
}

TEST_F(MasterServiceTest, TheMemoStampAndTheHelpersForOtherForms) {
  EXPECT_EQ(ufMemoStampText("3/6/2005", "10:15:00 AM", "Manager"), "3/6/2005 10:15:00 AM (Manager)\r\n");
  EXPECT_EQ(ufMemoStampText("3/6/2005", "10:15:00 AM", ""), "3/6/2005 10:15:00 AM\r\n");
  // The apostrophe would end a quoted value early if the lookup pasted it into a condition
  // unescaped.
  auto service = OpenWith({"A'1"});
  EXPECT_TRUE(TMasterService::ufTransactionExist("CARD.DB", "CARD_NO", "A'1"));
  // An empty value counts as no transaction, and so does a table that does not exist: both give
  // false and not an exception.
  EXPECT_FALSE(TMasterService::ufTransactionExist("CARD.DB", "CARD_NO", ""));
  EXPECT_FALSE(TMasterService::ufTransactionExist("NOSUCH.DB", "CARD_NO", "A'1"));
  EXPECT_EQ(TMasterService::ufGetInvtQty("10001"), 0) << "no WHDT table";
}

// What another process does to CARD.DB, line by line: "change" edits the
// record 90001, "delete" deletes it.
void ServeCardWriter(StepChannel& Channel) {
  for (std::string line = Channel.Receive(); !line.empty() && line != "quit"; line = Channel.Receive()) {
    // Opened and closed for each command, so this side holds no record or lock while the test
    // works and sees the current rows next time.
    TCTable table(nullptr);
    table.SetDatabaseName("Norvikdbase");
    table.SetTableName("CARD.DB");
    table.Open();
    const bool found = table.Locate("CARD_ID", Variant(std::string("90001")), {});
    if (found && (line == "change" || line == "rename")) {
      table.Edit();
      table.FieldByName("CARD_NAME")->SetAsString(line == "change" ? "Theirs" : "Renamed");
      table.Post();
    } else if (found && line == "delete") {
      table.Delete();
    }
    table.Close();
    // Sent after the table is closed. When Ask returns in the test, the change is complete and no
    // sleep is needed.
    Channel.Send(found ? "done" : "missing");
  }
}

TEST(MemoTextSearch, FindsWithoutCaseWithinLinesDownAndUp) {
  // "AB" starts at 5. The first line has 13 characters, then CR and LF at 13 and 14, so "ab"
  // starts at 15 and ends before 17. The last "a" and "b" have a line break between them and must
  // not match.
  const std::u16string memo = u"Call AB today\r\nab again\r\nlast line a\r\nb";
  constexpr std::size_t none = std::u16string::npos;
  struct Case {
    std::size_t Caret;
    // OnMatch says that the caret stands on the match found last. Going down, that match is then
    // skipped: from 5 the result is 15 with it and 5 without.
    bool Down, OnMatch;
    std::size_t Found;
  };
  const Case cases[] = {
      {0, true, false, 5},      // "ab" finds "AB"
      {5, true, true, 15},      // on the match: the next one, on the next line
      {5, true, false, 5},      // a caret before a match finds it
      {16, true, false, none},  // after the last: no match ("a" CR LF "b" spans lines)
      {15, false, false, 5},    // up: the last one that ends before the caret
      {16, false, false, 5},    // up: "ab" at 15 does not end before 16
      {17, false, false, 15},
      {5, false, true, none},   // up from the first match: no match
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Caret);
    EXPECT_EQ(ufFindMemoText(memo, u"ab", c.Caret, c.Down, c.OnMatch), c.Found);
  }
  EXPECT_EQ(ufFindMemoText(memo, u"", 0, true, false), none);
  EXPECT_EQ(ufFindMemoText(u"ab", u"abc", 0, true, false), none);
}

TEST_F(MasterServiceTest, AnotherProcessChangingTheShownRecordIsReportedAndNothingIsOverwritten) {
  AddRow("CARD.DB", {{"CARD_ID", "90001"}, {"CARD_NO", "A1"}, {"CARD_NAME", "Mine"}});
  // Forked before the service opens its table, so the child does not inherit an open one.
  ForkedProcess other(ServeCardWriter);
  auto service = std::make_unique<TMasterService>(Def(), Env());
  service->Open();
  ASSERT_EQ(service->Table().FieldByName("CARD_NAME")->AsString(), "Mine");

  ASSERT_EQ(other.Ask("change"), "done");
  // The edit of the shown (now stale) record finds the change.
  try {
    // Whether the refusal throws is left open here; what counts is the message, the state and the
    // values checked below.
    Type(*service, "CARD_NAME", "Ours");
  } catch (const EAbort&) {
  }
  EXPECT_EQ(messages, std::vector<std::string>{"Could not perform the edit because another user changed the "
                                               "record. New update will be cancelled!"});
  EXPECT_EQ(service->Table().State(), dsBrowse);
  EXPECT_EQ(service->Table().FieldByName("CARD_NAME")->AsString(), "Theirs") << "their values are shown";
  // Nothing is in edit now, so this save must not bring back "Ours".
  service->Save();
  // A separate table reads the stored row, since the service's own table could show values that
  // were not written.
  TCTable check(nullptr);
  check.SetDatabaseName("Norvikdbase");
  check.SetTableName("CARD.DB");
  check.Open();
  EXPECT_EQ(check.FieldByName("CARD_NAME")->AsString(), "Theirs") << "nothing overwritten";
  check.Close();

  // A delete of a record changed meanwhile deletes nothing.
  messages.clear();
  // The service has meanwhile taken over "Theirs", so its record is current again. A further
  // change is needed to make it stale for the delete.
  ASSERT_EQ(other.Ask("rename"), "done");
  EXPECT_FALSE(service->Delete());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].substr(0, 30), "Could not perform the edit bec");
  EXPECT_EQ(RowCount("CARD.DB"), 1);
  EXPECT_EQ(service->Table().FieldByName("CARD_NAME")->AsString(), "Renamed");

  messages.clear();
  ASSERT_EQ(other.Ask("delete"), "done");
  try {
    Type(*service, "CARD_NAME", "Ours");
  } catch (const EAbort&) {
  }
  EXPECT_EQ(messages, std::vector<std::string>{"Record deleted by other user"});
  EXPECT_EQ(RowCount("CARD.DB"), 0);
  // Ends the loop in the other process. Without it that process would keep waiting for a line and
  // Wait would have nothing to collect.
  other.Send("quit");
  EXPECT_EQ(other.Wait(), 0);
}

}  // namespace
}  // namespace norvik::test
