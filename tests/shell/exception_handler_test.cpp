// The program-wide exception handler: exceptions from button handlers and
// from any Qt event, the lock texts, the trace line, the error rows of
// developer mode, and a trace file that cannot be written.

#include "shell/exception_handler.h"

#include <QCoreApplication>
#include <QEvent>
#include <filesystem>
#include <fstream>
#include <memory>

#include "common/forms/dictionary.h"
#include "engine/storage/engine_error_codes.h"
#include "engine/storage/engine_exception.h"
#include "platform/core/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/form.h"
#include "platform/ui/std_controls.h"
#include "shell_fixture.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

// An object whose event handling raises, as a faulty handler would.
class ThrowingObject : public QObject {
 public:
  // Only the User type raises; every other event goes to QObject, so the object otherwise behaves
  // normally. The exception leaves event() itself, which means nothing but the code that
  // dispatches the event can catch it.
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) throw Exception("Raised in an event");
    return QObject::event(e);
  }
};

// The trace file is looked for in gExeDir, so the constructor points that setting at a temporary
// folder. Members are built before the constructor body runs, so root already has its path there.
// Some tests call handler directly; others only raise and then look at what was shown and traced.
class ExceptionHandlerTest : public ShellTest {
 protected:
  ExceptionHandlerTest() { Settings().gExeDir = root.path().string(); }
  TempDir root;
  TExceptionHandler handler;
};

TEST_F(ExceptionHandlerTest, ButtonHandlerExceptionIsShownAndTheProgramGoesOn) {
  TForm* form = new TForm(nullptr);
  int clicks = 0;
  // The counter rises before the throw, so the failing first click counts too: 1 after it, 2 after
  // the second click, which returns normally.
  auto* button = MakeControl<TButton>(form, form, "btnPost", 8, 8, 75, 25, [&clicks](TComponent*) {
    if (++clicks == 1) throw Exception("Posting failed");
  });
  ShowFormForTest(form);
  ClickControl(button);
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Posting failed"});
  EXPECT_EQ(answers.Shown()[0].DlgType, mtInformation);
  ClickControl(button);
  EXPECT_EQ(clicks, 2);
  // Still one message, because the second click raised nothing.
  EXPECT_EQ(answers.Shown().size(), 1u);
  // The trace line carries the text and the class name with exactly this spacing; find returns
  // npos when it is absent.
  EXPECT_NE(FileBytes(root.file("trace.log")).find(" Msg = Posting failed Class =Exception"),
            std::string::npos);
  form->Free();
}

TEST_F(ExceptionHandlerTest, AnyEventHandlerThatRaisesIsCaughtByTheDispatch) {
  ThrowingObject object;
  QEvent event(QEvent::User);
  // The dispatch catches the exception before it can cross Qt's code and reports the event as not
  // handled, hence false.
  EXPECT_FALSE(QCoreApplication::sendEvent(&object, &event));
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Raised in an event"});
}

TEST_F(ExceptionHandlerTest, LockCodesShowTheirTextsAndOtherErrorsTheirOwn) {
  // The English text is the lookup key: the second case finds "Record locked by another user" and
  // shows its French column.
  TDictionaryScope dictionary(std::make_unique<TMemoryDictionary>(std::vector<TDictionaryRow>{
      {{"English", "Record locked by another user"}, {"French", "Fiche verrouillee"}}}));
  // An empty shown marks the case whose full text belongs to the embedded engine, so only its
  // beginning is compared.
  struct Case {
    std::function<void()> raise;
    TLanguages language;
    std::string shown;
  };
  // Codes 10241, 10247 and 10259 replace the raised message with a lock text, while 9729 keeps its
  // own. The first case has a further code behind 10241 and still gets the lock text.
  const Case cases[] = {
      {[] {
         throw EDBEngineError("Record locked.", {10241, 1});
       },
       English, "Record locked by another user"},
      {[] { throw EDBEngineError("Record locked.", {10241}); }, French, "Fiche verrouillee"},
      {[] { throw EDBEngineError("Already locked.", {10247}); }, English,
       "Record already locked by this session"},
      {[] { throw EDBEngineError("Changed.", {10259}); }, English,
       "Couldn't edit because another user changed the record"},
      {[] { throw EDBEngineError("Key violation.", {9729}); }, English, "Key violation."},
      {[] { RaiseEngineException(kTableLocked); }, English, ""},
  };
  for (const Case& c : cases) {
    Settings().gLanguage = c.language;
    answers.Clear();
    try {
      c.raise();
    } catch (...) {
      // This must run inside the catch block: no exception is passed, so it has to be the one
      // being handled.
      Application->HandleException(nullptr);
    }
    ASSERT_EQ(answers.Texts().size(), 1u);
    // rfind with position 0 matches only at the start of the text, so 0 means "begins with".
    if (c.shown.empty()) {
      // The embedded engine's own error keeps its text.
      EXPECT_EQ(answers.Texts()[0].rfind("Tessel Engine Error # 10241", 0), 0u)
          << answers.Texts()[0];
    } else {
      EXPECT_EQ(answers.Texts()[0], c.shown);
    }
  }
  // The trace grows over all cases and is read once, after the loop.
  const std::string trace = FileBytes(root.file("trace.log"));
  EXPECT_NE(trace.find("Class =EDBEngineError"), std::string::npos) << trace;
  EXPECT_NE(trace.find("Class =ETesselEngineError"), std::string::npos) << trace;
}

TEST_F(ExceptionHandlerTest, ErrorRowsOnlyInDeveloperMode) {
  std::vector<TErrorRow> rows;
  handler.SetErrorRowWriter([&rows](const TErrorRow& row) { rows.push_back(row); });
  Settings().gUserId = "100001";
  // The same error is logged before and after developer mode is switched on, so the mode alone
  // decides whether a row is written.
  handler.LogApplicationException(nullptr, EDBEngineError("Locked.", {10241}));
  EXPECT_TRUE(rows.empty());
  Settings().gDeveloperMode = true;
  handler.LogApplicationException(nullptr, EDBEngineError("Locked.", {10241}));
  handler.LogApplicationException(nullptr, Exception("Plain"));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].ErrorCode, 10241);
  EXPECT_EQ(rows[0].ClassName, "EDBEngineError");
  // The row keeps the text the user saw, not the raised "Locked.".
  EXPECT_EQ(rows[0].Message, "Record locked by another user");
  EXPECT_EQ(rows[0].UserId, "100001");
  // An exception that carries no engine code is recorded with 0.
  EXPECT_EQ(rows[1].ErrorCode, 0);
  EXPECT_EQ(rows[1].ClassName, "Exception");
}

TEST_F(ExceptionHandlerTest, SilentAbortShowsNothingAndTracesNothing) {
  try {
    throw EAbort();
  } catch (...) {
    Application->HandleException(nullptr);
  }
  EXPECT_TRUE(answers.Shown().empty());
  // The trace file is not even created, so a silent abort leaves no empty file behind.
  EXPECT_FALSE(std::filesystem::exists(root.file("trace.log")));
}

TEST_F(ExceptionHandlerTest, FailuresInsideTheHandlerStayThere) {
  // The trace folder is a file: the trace cannot be written.
  std::ofstream(root.file("plain")) << "x";
  Settings().gExeDir = root.file("plain");
  // The row writer fails as well, so both ways of recording the error break in the same call.
  handler.SetErrorRowWriter([](const TErrorRow&) { throw Exception("Errors.db is locked"); });
  Settings().gDeveloperMode = true;
  EXPECT_NO_THROW(handler.LogApplicationException(nullptr, Exception("First")));
  // The user still gets the first error, and the writer's own message is not added to it.
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"First"});
}

}  // namespace
}  // namespace norvik::test
