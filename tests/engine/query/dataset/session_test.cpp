/*
 * Drives the session component through activation, naming, locking and password requests, and
 * compares what it reports with the engine session beneath it. A session gets its engine session
 * on activation, which GetEngineSession brings about by itself, so checks on an inactive session
 * have to come before that call. The tests share the process-wide default session and session list
 * with whatever runs after them. What a test hangs on the default session must therefore be taken
 * off again, while the fixture handles its deactivation.
 */
#include "engine/query/dataset/session.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/query/dataset/database.h"
#include "engine/query/dataset/password.h"
#include "engine/query/dataset/session_fixture.h"
#include "engine/storage/data_cursor.h"
#include "engine/storage/data_cursor_fixture.h"
#include "engine/storage/engine_error_probe.h"

namespace norvik {
namespace {

using test::SessionTest;

TEST_F(SessionTest, TheDefaultSessionStartsAndStopsTheEngine) {
  TTesselSession& session = DefaultSession();
  EXPECT_EQ(session.SessionName(), "Default");
  EXPECT_TRUE(session.IsFirstSession());
  // An empty name finds the default session, and names are matched without regard to case. For an
  // unknown name FindSession returns null, where GetSession raises an error.
  EXPECT_EQ(Sessions().FindSession(""), &session);
  EXPECT_EQ(Sessions().FindSession("DEFAULT"), &session);
  EXPECT_EQ(Sessions().FindSession("Other"), nullptr);
  EXPECT_EQ(ErrorOf([] { Sessions().GetSession("Other"); }), "Session name Other is not valid.");
  EXPECT_EQ(session.EngineVersion(), "2.12");

  EXPECT_FALSE(session.Active());
  EXPECT_EQ(test::EngineErrorOf([] { GetCurrentSession(); }), 10758);
  // Asking for the engine session activates the component. No SetActive(true) is needed, and
  // Active() has to be checked before this line to be seen false.
  TDataSession* engine = session.GetEngineSession();
  EXPECT_TRUE(session.Active());
  EXPECT_EQ(GetCurrentSession(), engine);
  session.SetActive(false);
  EXPECT_EQ(test::EngineErrorOf([] { GetCurrentSession(); }), 10758);
}

TEST_F(SessionTest, SettingsReachTheEngineSessionAtActivationAndWhileActive) {
  TTesselSession& session = DefaultSession();
  session.SetForceBufferFlush(true);
  session.SetStrictChangeDetection(true);
  session.SetLockRetryCount(7);
  session.SetLockWaitTime(9);
  session.SetLanguageID(0);
  session.SetSortID(3);  // kept while inactive, too
  session.SetPrivateDir(dir.path().string());
  // The values set so far were held by the component; this call activates it and hands them over.
  // The lock values 7 and 9 replace the fixture's 2 and 1, so a match cannot come from the setup.
  TDataSession& engine = *session.GetEngineSession();
  EXPECT_TRUE(engine.ForceBufferFlush);
  EXPECT_TRUE(engine.StrictChangeDetection);
  EXPECT_EQ(engine.LockRetryCount, 7);
  EXPECT_EQ(engine.LockWaitTime, 9);
  EXPECT_EQ(engine.LanguageID, 0);
  EXPECT_EQ(engine.SortID, 3);
  // The engine gives the folder back with a closing slash that the caller did not pass.
  EXPECT_EQ(engine.GetPrivateDir(), dir.path().string() + "/");

  // The reference taken above is kept, so these changes must reach the running engine session
  // without a new activation.
  session.SetLockRetryCount(4);
  session.SetSortID(5);
  session.SetLanguageID(1033);
  session.SetForceBufferFlush(false);
  EXPECT_EQ(engine.LockRetryCount, 4);
  EXPECT_EQ(engine.SortID, 5);
  EXPECT_EQ(engine.LanguageID, 1033);
  EXPECT_FALSE(engine.ForceBufferFlush);
}

TEST_F(SessionTest, FurtherSessionsHaveTheirOwnEngineSessionsAndNames) {
  TComponent form(nullptr);
  auto* other = new TTesselSession(&form);
  EXPECT_FALSE(other->IsFirstSession());
  EXPECT_EQ(ErrorOf([&] { other->SetActive(true); }), "Session name is missing.");
  // "default" clashes with "Default" because the comparison ignores case. The refused name leaves
  // the session free to take another.
  EXPECT_EQ(ErrorOf([&] { other->SetSessionName("default"); }),
            "Session name default already exists.");
  other->SetSessionName("Second");
  EXPECT_EQ(&Sessions().GetSession("SECOND"), other);

  // Activating it activates the default session first.
  other->SetActive(true);
  EXPECT_TRUE(DefaultSession().Active());
  TDataSession* mine = other->GetEngineSession();
  EXPECT_NE(mine, DefaultSession().GetEngineSession());
  EXPECT_EQ(ErrorOf([&] { other->SetSessionName("Third"); }),
            "Cannot perform this operation on an active session.");
  {
    TSessionLock lock(*other);
    EXPECT_EQ(GetCurrentSession(), mine);
    // The same thread may take the lock again: the count goes to 2, and the two destructors bring
    // it back to 0 at the end of the block.
    TSessionLock again(*other);
    EXPECT_EQ(other->LockCount(), 2);
  }
  EXPECT_EQ(other->LockCount(), 0);

  // Deactivating gives the engine back to the default session.
  other->SetActive(false);
  EXPECT_EQ(GetCurrentSession(), DefaultSession().GetEngineSession());
  // The count is taken just before the delete, so the check holds however many sessions the list
  // has.
  const int count = Sessions().Count();
  delete other;
  EXPECT_EQ(Sessions().Count(), count - 1);
  EXPECT_EQ(Sessions().FindSession("Second"), nullptr);
}

TEST_F(SessionTest, TheLockSerialisesThreadsAndNamesTheirEngineSession) {
  TTesselSession second(nullptr);
  second.SetSessionName("Second");
  TTesselSession* sessions[] = {&DefaultSession(), &second};
  std::atomic<int> wrong{0};
  std::atomic<int> inside{0};
  auto work = [&](TTesselSession* session) {
    for (int i = 0; i < 2000; ++i) {
      TSessionLock lock(*session);
      // fetch_add returns the value before the addition. A thread alone inside gets 0; if the
      // other were inside too, it would get 1 and count as wrong. The threads lock different
      // sessions, so this passes only if the lock excludes across sessions.
      if (inside.fetch_add(1) != 0) ++wrong;
      if (GetCurrentSession() != session->GetEngineSession()) ++wrong;
      inside.fetch_sub(1);
    }
  };
  // Activated before the threads start, so that neither of them sets off an activation from within
  // its loop.
  second.SetActive(true);
  std::thread a(work, sessions[0]);
  std::thread b(work, sessions[1]);
  a.join();
  b.join();
  EXPECT_EQ(wrong, 0);
}

TEST_F(SessionTest, AutomaticSessionNamesFollowTheComponentAndReachItsNeighbours) {
  TComponent form(nullptr);
  auto* database = new TTesselDatabase(&form);
  EXPECT_EQ(database->SessionName(), "Default");
  auto* session = new TTesselSession(&form);
  session->SetName("Sess");
  session->SetAutoSessionName(true);
  // The automatic name is the component's name, an underscore and a number: "Sess" with 1 gives
  // "Sess_1". A later rename changes the first part and keeps the number.
  EXPECT_EQ(session->SessionName(), "Sess_1");
  EXPECT_EQ(database->SessionName(), "Sess_1");
  EXPECT_EQ(database->Session(), session);
  // A database made on the form afterwards joins it directly.
  auto* later = new TTesselDatabase(&form);
  EXPECT_EQ(later->Session(), session);
  session->SetName("Renamed");
  EXPECT_EQ(session->SessionName(), "Renamed_1");
  EXPECT_EQ(later->SessionName(), "Renamed_1");

  EXPECT_EQ(ErrorOf([&] { session->SetSessionName("X"); }),
            "Cannot modify SessionName while AutoSessionName is enabled");
  EXPECT_EQ(ErrorOf([&] { new TTesselSession(&form); }),
            "Cannot add a session to the form or data-module while session 'Renamed' has "
            "AutoSessionName enabled");
  // The database, the session and the later database. The session whose constructor threw has not
  // stayed on the form.
  EXPECT_EQ(form.ComponentCount(), 3);

  // A second form's session takes the next number; a freed number is reused.
  TComponent other(nullptr);
  auto* second = new TTesselSession(&other);
  second->SetName("S");
  second->SetAutoSessionName(true);
  EXPECT_EQ(second->SessionName(), "S_2");
  // Gives up number 1 while the second form's session keeps 2, so the next automatic name ends in
  // 1 again.
  session->SetAutoSessionName(false);
  auto* third = new TTesselSession(nullptr);
  third->SetName("T");
  third->SetAutoSessionName(true);
  EXPECT_EQ(third->SessionName(), "T_1");
  delete third;

  TComponent crowded(nullptr);
  new TTesselSession(&crowded);
  auto* two = new TTesselSession(&crowded);
  // The same rule from the other side: with two sessions already on the form, it is the setting
  // that is refused and not a new session.
  EXPECT_EQ(ErrorOf([&] { two->SetAutoSessionName(true); }),
            "Cannot enable AutoSessionName property with more than one session on a form or "
            "data-module");
}

// A prompt that drives the dialog's logic as a user would.
struct TScriptedPrompt : TPasswordPrompt {
  // The answers in the order they are typed, one used up by each call. Once none are left, Execute
  // returns false, as a user who cancels would.
  std::vector<std::string> Typed;
  int Calls = 0;
  bool Execute(TTesselSession& Session) override {
    ++Calls;
    if (Typed.empty()) return false;
    TPasswordDialogLogic dialog(Session);
    // The text has to be in the dialog before OK is clicked, since OK adds that text to the
    // session's passwords.
    dialog.EditChange(Typed.front());
    Typed.erase(Typed.begin());
    dialog.OKButtonClick();
    return true;
  }
};

TEST_F(SessionTest, ScrambledTablesAskTheSessionsHandlerForThePassword) {
  TTesselSession& session = DefaultSession();
  TDataSession& engine = EngineSession();
  TTesselDatabase& database = session.OpenDatabase(dir.path().string());
  {
    TDataCursor creator(database.DirectoryHandle());
    creator.SetTableName("SECRET");
    creator.SetExclusive(true);
    creator.CreateTable(0, 0, 1, 0, true, "Secret", "", 1024, test::SampleCursorFields(),
                        test::SampleCursorIndexes(), true, false);
  }
  // With the list empty, opening the table cannot succeed on a password already held and has to go
  // to the handler.
  engine.RemoveAllPasswords();
  auto open = [&] {
    TDataCursor cursor(database.DirectoryHandle());
    cursor.SetTableName("SECRET");
    cursor.SetPasswordHandler(session.PasswordHandler());
    cursor.Open();
  };
  // Without a dialog the request is refused.
  EXPECT_EQ(test::EngineErrorOf(open), 10498);

  // The dialog: a wrong password first, then the right one.
  TScriptedPrompt prompt;
  // Passwords are case-sensitive: "secret" does not open the table, so the handler is asked again
  // and "Secret" does. That makes two calls.
  prompt.Typed = {"secret", "Secret"};
  session.PasswordPrompt = &prompt;
  EXPECT_EQ(test::EngineErrorOf(open), 0);
  EXPECT_EQ(prompt.Calls, 2);
  EXPECT_TRUE(engine.PasswordExists("Secret"));

  // OnPassword takes precedence; its answer is whether to try again.
  engine.RemoveAllPasswords();
  int asked = 0;
  session.OnPassword = [&](TTesselSession& Sender, bool& Continue) {
    EXPECT_FALSE(Continue);
    ++asked;
    if (asked == 1) {
      Sender.AddPassword("Secret");
      Continue = true;
    }
  };
  EXPECT_EQ(test::EngineErrorOf(open), 0);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(prompt.Calls, 2);
  // The handler captures a local by reference and the prompt lives on this stack, while the
  // default session outlives the test. Both must be detached before the test returns.
  session.OnPassword = nullptr;
  session.PasswordPrompt = nullptr;
  session.CloseDatabase(database);
}

TEST_F(SessionTest, PasswordDialogButtonsFollowTheTextAndChangeTheSessionsList) {
  TTesselSession& session = DefaultSession();
  TDataSession& engine = EngineSession();
  TPasswordDialogLogic dialog(session);
  EXPECT_FALSE(dialog.AddEnabled());
  EXPECT_FALSE(dialog.RemoveEnabled());
  EXPECT_FALSE(dialog.OKEnabled());

  dialog.EditChange("one");
  EXPECT_TRUE(dialog.AddEnabled());
  EXPECT_TRUE(dialog.RemoveEnabled());
  EXPECT_TRUE(dialog.OKEnabled());
  // Adding stores the text and empties the edit, which turns Add off again.
  dialog.AddButtonClick();
  EXPECT_TRUE(engine.PasswordExists("one"));
  EXPECT_EQ(dialog.Text(), "");
  EXPECT_FALSE(dialog.AddEnabled());
  EXPECT_TRUE(dialog.OKEnabled()) << "a password was added in this dialog";

  dialog.EditChange("two");
  dialog.AddButtonClick();
  dialog.EditChange("one");
  dialog.RemoveButtonClick();
  EXPECT_FALSE(engine.PasswordExists("one"));
  EXPECT_TRUE(engine.PasswordExists("two"));
  EXPECT_EQ(dialog.Text(), "");

  dialog.EditChange("three");
  dialog.RemoveAllButtonClick();
  EXPECT_EQ(engine.PasswordCount(), 0);
  EXPECT_EQ(dialog.Text(), "three") << "Remove all leaves the edit";
  // The list was just emptied, so finding "three" in it afterwards shows that OK added the text
  // left in the edit.
  dialog.OKButtonClick();
  EXPECT_TRUE(engine.PasswordExists("three"));
}

}  // namespace
}  // namespace norvik
