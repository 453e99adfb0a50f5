// The table-password dialog offscreen: its buttons change the default
// session's password list as the dialog's rules say, the password never
// shows, and a scrambled table opens once the dialog gave its password.

#include "common/forms/password_dialog.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <functional>
#include <string>
#include <vector>

#include "engine/query/dataset/database.h"
#include "engine/query/dataset/session.h"
#include "engine/storage/data_cursor_fixture.h"
#include "engine/storage/data_session.h"
#include "engine/storage/engine_exception.h"
#include "forms_fixture.h"
#include "modal_script.h"
#include "support/temp_dir.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

using DialogScript = ModalScript<TTesselPasswordDialog>;

// The tests run the dialog against the default session, whose engine holds the password list that
// the buttons edit, so each test starts from an emptied list. A dialog is either created and freed
// by the test itself, or opened by a prompt while a DialogScript acts from inside its modal loop.
// EngineErrorOf turns an engine exception into its code and returns 0 when nothing was thrown;
// other exceptions pass through. The last test follows the whole path from opening a scrambled
// table through the session's password handler to the dialog and back.
int EngineErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ETesselEngineError& error) {
    return error.ErrorCode();
  }
  return 0;
}

class PasswordDialogTest : public FormsTest {
 protected:
  // The default session is shared between tests, so passwords left by an earlier one are removed
  // here. The low retry count and wait time keep a lock conflict from holding up the run.
  PasswordDialogTest() : session(DefaultSession()) {
    session.SetLockRetryCount(2);
    session.SetLockWaitTime(1);
    engine = session.GetEngineSession();
    engine->RemoveAllPasswords();
  }
  // The session outlives the fixture, so the prompt installed by a test is taken off again. This
  // body runs before the members are destroyed, which closes the session before the temporary
  // directory goes.
  ~PasswordDialogTest() override {
    session.PasswordPrompt = nullptr;
    session.SetActive(false);
  }

  TTesselSession& session;
  TDataSession* engine = nullptr;
  TempDir dir;
};

// The defaulted comparison lets one expectation check all four buttons together, so a change in
// one that was not expected is caught too.
struct ButtonStates {
  bool add, remove, removeAll, ok;
  bool operator==(const ButtonStates&) const = default;
};

ButtonStates States(const TTesselPasswordDialog& d) {
  return {d.AddButton->Enabled(), d.RemoveButton->Enabled(), d.RemoveAllButton->Enabled(),
          d.OKButton->Enabled()};
}

TEST_F(PasswordDialogTest, ControlsAreTheDesignedOnesAndThePasswordNeverShows) {
  auto* dialog = new TTesselPasswordDialog(nullptr, session);
  EXPECT_EQ(dialog->Caption(), "Enter password");
  EXPECT_EQ(dialog->BorderStyle(), bsDialog);
  EXPECT_EQ(dialog->Position(), poScreenCenter);
  EXPECT_EQ(dialog->ClientWidth(), 273);
  EXPECT_EQ(dialog->ClientHeight(), 132);
  struct Caption {
    const char* name;
    const char* caption;
  };
  for (const Caption& c : {Caption{"GroupBox1", "Password"}, Caption{"AddButton", "&Add"},
                           Caption{"RemoveButton", "&Remove"},
                           Caption{"RemoveAllButton", "Re&move all"},
                           Caption{"OKButton", "&OK"}, Caption{"CancelButton", "Cancel"}}) {
    // The cast goes across from QWidget to TControl and gives null both for a missing name and for
    // a widget of another kind, so the one assertion covers both.
    auto* control = dynamic_cast<TControl*>(dialog->findChild<QWidget*>(c.name));
    ASSERT_NE(control, nullptr) << c.name;
    EXPECT_EQ(control->Caption(), c.caption);
  }
  EXPECT_TRUE(dialog->OKButton->Default());
  EXPECT_EQ(dialog->OKButton->ModalResult(), mrOk);
  EXPECT_TRUE(dialog->CancelButton->Cancel());
  EXPECT_EQ(dialog->CancelButton->ModalResult(), mrCancel);
  EXPECT_EQ(dialog->findChild<TEdit*>("Edit"), dialog->Edit);

  ShowFormForTest(dialog);
  TypeInto(dialog->Edit, "Secret");
  EXPECT_EQ(dialog->Edit->echoMode(), QLineEdit::Password);
  // displayText is what the edit paints, Text what was really typed; only the second may contain
  // the password.
  EXPECT_EQ(dialog->Edit->displayText().indexOf("Secret"), -1);
  EXPECT_EQ(dialog->Edit->Text(), "Secret");
  EXPECT_TRUE(answers.Shown().empty());
  dialog->Free();
}

TEST_F(PasswordDialogTest, ButtonsDriveTheSessionsPasswordList) {
  auto* dialog = new TTesselPasswordDialog(nullptr, session);
  ShowFormForTest(dialog);
  // With nothing typed and nothing added yet, Remove all is the only one of the four that can be
  // used.
  EXPECT_EQ(States(*dialog), (ButtonStates{false, false, true, false}));

  TypeInto(dialog->Edit, "one");
  EXPECT_EQ(States(*dialog), (ButtonStates{true, true, true, true}));
  // Adding puts the password into the engine's list at once, without waiting for OK, then empties
  // the edit and returns the focus to it for the next one.
  ClickControl(dialog->AddButton);
  EXPECT_TRUE(engine->PasswordExists("one"));
  EXPECT_EQ(dialog->Edit->Text(), "");
  EXPECT_EQ(FocusedControl(), dialog->Edit);
  EXPECT_TRUE(dialog->PasswordAdded());
  // Nothing typed, but a password was added in this dialog: OK stays enabled.
  EXPECT_EQ(States(*dialog), (ButtonStates{false, false, true, true}));

  TypeInto(dialog->Edit, "two");
  ClickControl(dialog->AddButton);
  TypeInto(dialog->Edit, "ONE");
  ClickControl(dialog->RemoveButton);  // compares case included: nothing removed
  EXPECT_TRUE(engine->PasswordExists("one"));
  TypeInto(dialog->Edit, "one");
  ClickControl(dialog->RemoveButton);
  EXPECT_FALSE(engine->PasswordExists("one"));
  EXPECT_TRUE(engine->PasswordExists("two"));
  EXPECT_EQ(dialog->Edit->Text(), "");
  EXPECT_EQ(FocusedControl(), dialog->Edit);

  // "three" is typed but never added, so the count of 0 comes from removing "two", the one
  // password left.
  TypeInto(dialog->Edit, "three");
  ClickControl(dialog->RemoveAllButton);
  EXPECT_EQ(engine->PasswordCount(), 0);
  EXPECT_EQ(dialog->Edit->Text(), "three") << "Remove all leaves the edit";
  EXPECT_EQ(FocusedControl(), dialog->Edit);
  dialog->Free();
}

TEST_F(PasswordDialogTest, OkAddsTheTypedPasswordAndCancelAddsNothing) {
  TPasswordDialogPrompt prompt;
  struct Case {
    const char* typed;
    bool ok;
    TModalResult expected;
  };
  // OK adds the typed text without a press of Add; Cancel drops it. Execute's result tells the two
  // apart.
  for (const Case& c : {Case{"typed", true, mrOk}, Case{"dropped", false, mrCancel}}) {
    SCOPED_TRACE(c.typed);
    TModalResult result = mrNone;
    // The script must exist before Execute, which does not return until the dialog closes. The
    // modal result is copied out here, while the dialog is certain to exist.
    DialogScript script([&](TTesselPasswordDialog* d) {
      TypeInto(d->Edit, c.typed);
      ClickControl(c.ok ? d->OKButton : d->CancelButton);
      result = d->ModalResult();
    });
    EXPECT_EQ(prompt.Execute(session), c.ok);
    EXPECT_EQ(script.shown, 1);
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(engine->PasswordExists(c.typed), c.ok);
  }
}

TEST_F(PasswordDialogTest, ScrambledTableOpensOnceTheDialogGaveItsPassword) {
  TTesselDatabase& database = session.OpenDatabase(dir.path().string());
  {
    // The exclusive cursor lives in its own block, so it is gone before the table is opened again
    // below.
    TDataCursor creator(database.DirectoryHandle());
    creator.SetTableName("SECRET");
    creator.SetExclusive(true);
    creator.CreateTable(0, 0, 1, 0, true, "Secret", "", 1024, SampleCursorFields(),
                        SampleCursorIndexes(), true, false);
  }
  // With a password still in the list the open could succeed without the dialog, and the test
  // would prove nothing.
  engine->RemoveAllPasswords();
  // Each call opens with a new cursor, which is closed again on return. The session's password
  // handler is what leads from the engine to the installed prompt.
  auto open = [&] {
    TDataCursor cursor(database.DirectoryHandle());
    cursor.SetTableName("SECRET");
    cursor.SetPasswordHandler(session.PasswordHandler());
    cursor.Open();
  };
  upInstallPasswordDialog(session);
  ASSERT_NE(session.PasswordPrompt, nullptr);

  // A wrong password first (the dialog comes again), then the right one.
  std::vector<std::string> typed = {"secret", "Secret"};
  // Hands out one password per dialog. "secret" fails because case counts, so the dialog returns
  // and gets "Secret"; a third dialog would make at() throw.
  std::size_t next = 0;
  DialogScript right([&](TTesselPasswordDialog* d) {
    TypeInto(d->Edit, typed.at(next++));
    PressKey(VK_RETURN);  // the default button
  });
  EXPECT_EQ(EngineErrorOf(open), 0);
  EXPECT_EQ(right.shown, 2);
  EXPECT_TRUE(engine->PasswordExists("Secret"));

  // Cancelled, the table stays shut.
  engine->RemoveAllPasswords();
  // Takes over the modal hook while the earlier script still exists. Locals are destroyed in
  // reverse order, so the hooks are restored one after the other.
  DialogScript cancel([](TTesselPasswordDialog* d) { ClickControl(d->CancelButton); });
  // Cancelling ends the attempt after a single dialog, and the open fails with the engine's code
  // instead of asking again.
  EXPECT_EQ(EngineErrorOf(open), 10498);
  EXPECT_EQ(cancel.shown, 1);
  session.CloseDatabase(database);
}

}  // namespace
}  // namespace norvik::test
