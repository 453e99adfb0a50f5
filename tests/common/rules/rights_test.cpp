/*
 * Checks who may do what: the access, modify, add and delete lists, the command gate, the closed
 * period, and the trace log that goes with them. The rights tests first set gPasswordRequired,
 * which decides whether the lists count at all, then fill the lists in the shared settings and ask
 * the helpers by name. The trace tests point gExeDir at a temporary folder and read back what was
 * written, or capture standard error when the file cannot be opened.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <tuple>

#include "common/rights.h"
#include "common/trace.h"
#include "platform/core/date_time.h"
#include "settings_fixture.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

using RightsTest = ProgramSettingsTest;

// Replaces the content instead of adding to it, so a list holds exactly the given names
// afterwards.
void SetList(TStringList& list, std::initializer_list<const char*> names) {
  list.Clear();
  for (const char* name : names) list.Add(name);
}

TEST_F(RightsTest, WithoutPasswordEveryTestPassesEvenWithEmptyLists) {
  Settings().gPasswordRequired = false;
  EXPECT_TRUE(ufHasAccessRight("mnuAnything"));
  EXPECT_TRUE(ufHasModifyRight("mnuAnything", TRightAdd::ModifyOnly));
  EXPECT_TRUE(ufHasDeleteRight("mnuAnything"));
}

TEST_F(RightsTest, WithPasswordOnlyListedNamesPass) {
  Settings().gPasswordRequired = true;
  // The four lists share no name, so a helper that looked in the wrong list would fail at least
  // one case.
  SetList(Settings().gAccessRights, {"mnuInvoice", "Unit Cost"});
  SetList(Settings().gModifyRights, {"mnuJournal"});
  SetList(Settings().gAddRights, {"mnuCustomer"});
  SetList(Settings().gDeleteRights, {"mnuBills"});
  struct Case {
    const char* Name;
    bool Access, Modify, ModifyAlsoAdd, Delete;
  } const cases[] = {
      {"mnuInvoice", true, false, false, false},
      {"MNUINVOICE", true, false, false, false},  // the list searches without case
      {"Unit Cost", true, false, false, false},
      {"mnuJournal", false, true, true, false},
      {"mnuCustomer", false, false, true, false},  // add counts only with AlsoAdd
      {"mnuBills", false, false, false, true},
      {"mnuInv", false, false, false, false},  // whole names only
      {"", false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ufHasAccessRight(c.Name), c.Access);
    EXPECT_EQ(ufHasModifyRight(c.Name, TRightAdd::ModifyOnly), c.Modify);
    // AlsoAdd accepts a name from either the modify list or the add list, which is why mnuJournal
    // passes both ways and mnuCustomer passes here alone.
    EXPECT_EQ(ufHasModifyRight(c.Name, TRightAdd::AlsoAdd), c.ModifyAlsoAdd);
    EXPECT_EQ(ufHasDeleteRight(c.Name), c.Delete);
  }
}

// The command gate's rule: Quit for everyone, any other command only by the
// access list; without a password every command.
TEST_F(RightsTest, CommandsNeedTheAccessRightExceptQuit) {
  SetList(Settings().gAccessRights, {"mnuInvoice"});
  const std::tuple<const char*, bool, bool> cases[] = {
      // name, allowed with a password, allowed without
      {"mnuQuit", true, true},     {"MNUQUIT", true, true},  {"mnuInvoice", true, true},
      {"mnuSetup", false, true},   {"", false, true},        {"mnuInvoiceX", false, true},
  };
  for (const auto& [name, withPassword, without] : cases) {
    SCOPED_TRACE(name);
    // The flag is set again on both sides of the check, since the previous round left it off.
    Settings().gPasswordRequired = true;
    EXPECT_EQ(ufCommandAllowed(name), withPassword);
    Settings().gPasswordRequired = false;
    EXPECT_EQ(ufCommandAllowed(name), without);
  }
}

TEST_F(RightsTest, EmptyListsGrantNothingWhenAPasswordIsRequired) {
  Settings().gPasswordRequired = true;
  // mnuQuit is refused here too: the exception for Quit belongs to ufCommandAllowed, not to the
  // rights lists.
  for (const char* name : {"mnuInvoice", "mnuQuit", "Unit Cost"}) {
    EXPECT_FALSE(ufHasAccessRight(name));
    EXPECT_FALSE(ufHasModifyRight(name, TRightAdd::AlsoAdd));
    EXPECT_FALSE(ufHasDeleteRight(name));
  }
}

TEST_F(RightsTest, ClosedPeriodIncludesTheClosingDateItself) {
  // The closing date is the last closed day, so the first open one is 1 April.
  Settings().gGLClosingDate = EncodeDate(2024, 3, 31);
  EXPECT_TRUE(ufInClosedPeriod(EncodeDate(2024, 3, 30)));
  EXPECT_TRUE(ufInClosedPeriod(EncodeDate(2024, 3, 31)));
  EXPECT_FALSE(ufInClosedPeriod(EncodeDate(2024, 4, 1)));
  // Nothing is closed before the zero date's day 1 unless set.
  Settings().gGLClosingDate = 1;
  EXPECT_FALSE(ufInClosedPeriod(EncodeDate(2000, 1, 1)));
}

TEST_F(RightsTest, TraceAppendsLinesToTheDataRootAcrossRuns) {
  TempDir root;
  Settings().gExeDir = root.path().string();  // no trailing separator
  std::string path = root.file("trace.log");
  {
    // The inner scope closes this stream, so its text is on disk before the trace appends to the
    // same file.
    std::ofstream earlier(path);
    earlier << "earlier run\n";
  }
  FixedClock clock(2024, 2, 29);
  upWriteTrace("first");
  upWriteTrace("second");
  std::string text = FileBytes(path);
  // Searching backwards from position 0 can match only at the start, so the earlier text must
  // still be there, directly followed by a stamp with the fixed clock's noon.
  EXPECT_EQ(text.rfind("earlier run\n[2/29/2024 12:00:00 PM ", 0), 0u) << text;
  EXPECT_NE(text.find("] first\n["), std::string::npos) << text;
  // The expected ending is nine characters long, counting the line break.
  EXPECT_EQ(text.substr(text.size() - 9), "] second\n");
}

TEST_F(RightsTest, TraceFailuresNeverEscapeAndFallBackToStandardError) {
  TempDir root;
  // The folder does not exist, so the log file cannot be opened there.
  Settings().gExeDir = root.file("missing/folder");
  // Capturing starts before the first trace call, or its fallback line would be missed.
  testing::internal::CaptureStderr();
  EXPECT_NO_THROW(upWriteTrace("lost line"));
  Settings().gExeDir.clear();
  EXPECT_NO_THROW(upWriteTrace("no root"));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("] lost line\n"), std::string::npos) << err;
  EXPECT_NE(err.find("] no root\n"), std::string::npos) << err;
}

}  // namespace
}  // namespace norvik::test
