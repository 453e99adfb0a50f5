#include "platform/ui/form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/message_service.h"
#include "platform/ui/std_controls.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik {
namespace {

// A form that writes each of its events into a log.
class TLoggedForm : public TForm {
 public:
  explicit TLoggedForm(TComponent* owner, std::vector<std::string>& log,
                       TFormStyle style = fsNormal)
      : TForm(owner, style) {
    auto note = [&log](const char* what) {
      return [&log, what](TComponent*) { log.push_back(what); };
    };
    OnCreate = note("Create");
    OnShow = note("Show");
    OnActivate = note("Activate");
    OnDeactivate = note("Deactivate");
    OnHide = note("Hide");
    OnDestroy = note("Destroy");
    OnCloseQuery = [&log, this](TComponent*, bool& canClose) {
      log.push_back("CloseQuery");
      canClose = allowClose;
    };
    OnClose = [&log, this](TComponent*, TCloseAction& action) {
      log.push_back("Close");
      if (closeAction) action = *closeAction;
    };
  }
  bool allowClose = true;
  std::optional<TCloseAction> closeAction;
};

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureTestApplication(); }
  void TearDown() override { ProcessEvents(); }
  // The application's main form, an MDI frame shown at these bounds.
  static TForm* ShownFrame(int Left, int Top, int Width, int Height) {
    struct TFrame : TForm {
      explicit TFrame(TComponent* owner) : TForm(owner, fsMDIForm) {}
    };
    TFrame* frame = nullptr;
    Application->CreateForm(frame);
    frame->SetBounds(Left, Top, Width, Height);
    ShowFormForTest(frame);
    return frame;
  }
};

TEST_F(FormTest, EventsOfAFormThatIsFreedOnCloseComeInTheLibraryOrder) {
  std::vector<std::string> log;
  auto* form = new TLoggedForm(nullptr, log);
  form->closeAction = caFree;
  form->DoCreate();
  ShowFormForTest(form);
  form->Close();
  ProcessEvents();
  EXPECT_EQ(log, (std::vector<std::string>{"Create", "Show", "Activate", "CloseQuery", "Close",
                                           "Deactivate", "Hide", "Destroy"}));
}

TEST_F(FormTest, CloseQueryRefusingOrActionNoneKeepsTheFormShowing) {
  std::vector<std::string> log;
  TLoggedForm form(nullptr, log);
  ShowFormForTest(&form);
  form.allowClose = false;
  form.Close();
  EXPECT_TRUE(form.isVisible());
  form.allowClose = true;
  form.closeAction = caNone;
  form.Close();
  EXPECT_TRUE(form.isVisible());
  form.closeAction.reset();
  form.Close();  // caHide by default
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(log.back(), "Hide");
}

TEST_F(FormTest, AnExceptionInTheCloseHandlersIsShownAndKeepsTheFormOpen) {
  TScriptedAnswerer answers;
  std::vector<std::string> log;
  TLoggedForm form(nullptr, log);
  ShowFormForTest(&form);
  form.OnCloseQuery = [](TComponent*, bool&) { throw Exception("Could not save the document"); };
  form.Close();
  EXPECT_TRUE(form.isVisible());
  form.OnCloseQuery = nullptr;
  form.OnClose = [](TComponent*, TCloseAction&) { throw Exception("Still busy"); };
  form.Close();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(answers.Texts(),
            (std::vector<std::string>{"Could not save the document", "Still busy"}));
}

TEST_F(FormTest, ShowModalReturnsTheButtonsModalResultAndClosesThroughCloseQuery) {
  std::vector<std::string> log;
  TLoggedForm form(nullptr, log);
  auto* ok = new TButton(&form);
  ok->SetName("btnOk");
  ok->SetParent(&form);
  ok->SetModalResult(mrOk);
  int clicks = 0;
  ok->OnClick = [&](TComponent*) { ++clicks; };
  int tries = 0;
  form.OnCloseQuery = [&](TComponent*, bool& canClose) { canClose = ++tries > 1; };
  TModalHook previous = SetModalHook([&](TForm* shown) {
    EXPECT_EQ(shown, &form);
    auto* button = shown->findChild<TButton*>("btnOk");
    ClickControl(button);  // refused by OnCloseQuery
    QTimer::singleShot(0, button, [button] { ClickControl(button); });
  });
  EXPECT_EQ(form.ShowModal(), mrOk);
  SetModalHook(previous);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(tries, 2);
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(form.Modal());
}

TEST_F(FormTest, MDIChildrenShowInTheMainFormsAreaAndActivateInTurn) {
  std::vector<std::string> log;
  TForm* mainForm = nullptr;
  // The main form is the first one the application creates.
  struct TFrame : TForm {
    explicit TFrame(TComponent* owner) : TForm(owner, fsMDIForm) {}
  };
  TFrame* frame = nullptr;
  Application->CreateForm(frame);
  mainForm = frame;
  ASSERT_EQ(Application->MainForm(), mainForm);
  ShowFormForTest(mainForm);
  auto* first = new TLoggedForm(Application, log, fsMDIChild);
  first->SetName("frmFirst");
  first->DoCreate();
  ProcessEvents();
  auto* second = new TLoggedForm(Application, log, fsMDIChild);
  second->DoCreate();
  ProcessEvents();
  EXPECT_EQ(mainForm->MDIChildCount(), 2);
  EXPECT_EQ(mainForm->ActiveMDIChild(), second);
  EXPECT_EQ(log, (std::vector<std::string>{"Create", "Show", "Activate", "Create", "Show",
                                           "Deactivate", "Activate"}));
  // An MDI child minimizes on close unless its handler frees it.
  second->Close();
  EXPECT_EQ(second->WindowState(), wsMinimized);
  first->closeAction = caFree;
  first->Close();
  ProcessEvents();
  EXPECT_EQ(mainForm->MDIChildCount(), 1);
  mainForm->Free();
  EXPECT_EQ(Application->MainForm(), nullptr);
}

// Dialogs open centred on the main form, also when their OnShow changes their
// size, and a window nobody placed does not open in the screen's corner.
TEST_F(FormTest, DialogsOpenCentredOnTheMainFormAndOnTheScreen) {
  TForm* frame = ShownFrame(100, 80, 700, 500);
  const QPoint centre = frame->frameGeometry().center();
  struct Case {
    const char* name;
    TPosition position;
    int grownOnShow;
  };
  const Case cases[] = {
      {"centred on the main form", poMainFormCenter, 0},
      {"grown by OnShow", poMainFormCenter, 120},
      {"never placed", poDesigned, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* dialog = new TForm(Application);
    dialog->SetBorderStyle(bsDialog);
    dialog->SetPosition(c.position);
    dialog->SetClientWidth(300);
    dialog->SetClientHeight(200);
    dialog->OnShow = [dialog, &c](TComponent*) { dialog->SetClientHeight(200 + c.grownOnShow); };
    dialog->Show();
    ProcessEvents();
    const QPoint off = dialog->frameGeometry().center() - centre;
    EXPECT_LE(off.manhattanLength(), 2) << off.x() << "," << off.y();
    dialog->Free();
  }
  // Placed by hand, a window stays where it was put.
  auto* placed = new TForm(Application);
  placed->SetBounds(30, 40, 200, 100);
  placed->Show();
  ProcessEvents();
  EXPECT_EQ(placed->geometry().topLeft(), QPoint(30, 40));
  placed->Free();
  frame->Free();
}

// Cascading keeps each child at its size, one title bar further down and right.
TEST_F(FormTest, CascadeKeepsTheChildrensSizesAndStepsThemDown) {
  std::vector<std::string> log;
  TForm* frame = ShownFrame(0, 0, 800, 600);
  std::vector<TForm*> children;
  for (int i = 0; i < 3; ++i) {
    auto* child = new TLoggedForm(Application, log, fsMDIChild);
    child->DoCreate();
    child->SetBounds(10 * i, 5 * i, 320, 220);
    children.push_back(child);
  }
  ProcessEvents();
  frame->Cascade();
  ProcessEvents();
  int previous = -1;
  for (TForm* child : children) {
    const QRect r = child->MDISubWindow()->geometry();
    EXPECT_EQ(r.size(), QSize(320, 220));
    EXPECT_EQ(r.x(), r.y());
    EXPECT_GT(r.y(), previous);
    previous = r.y();
  }
  frame->Free();
}

// A form built as a window of its own becomes an MDI child before it shows:
// it keeps its client size, its bounds are its frame's in the MDI area, and
// closing it for good takes it out of the area at once.
TEST_F(FormTest, AFormMovedIntoTheMDIAreaKeepsItsSizeAndIsPlacedThere) {
  std::vector<std::string> log;
  struct TFrame : TForm {
    explicit TFrame(TComponent* owner) : TForm(owner, fsMDIForm) {}
  };
  TFrame* frame = nullptr;
  Application->CreateForm(frame);
  frame->resize(800, 600);
  ShowFormForTest(frame);

  auto* form = new TLoggedForm(Application, log);
  form->SetClientWidth(300);
  form->SetClientHeight(200);
  form->MakeMDIChild(*frame);
  EXPECT_EQ(form->FormStyle(), fsMDIChild);
  ASSERT_NE(form->MDISubWindow(), nullptr);
  EXPECT_EQ(form->ClientWidth(), 300);
  EXPECT_EQ(form->ClientHeight(), 200);
  form->DoCreate();  // an MDI child shows itself
  ProcessEvents();
  EXPECT_EQ(frame->MDIChildCount(), 1);
  EXPECT_EQ(frame->ActiveMDIChild(), form);
  EXPECT_EQ((std::vector<std::string>{"Create", "Show", "Activate"}), log);
  EXPECT_EQ(form->ClientWidth(), 300);
  EXPECT_EQ(form->ClientHeight(), 200);

  form->SetBounds(0, 0, 250, 150);
  ProcessEvents();
  EXPECT_EQ(form->MDISubWindow()->geometry(), QRect(0, 0, 250, 150));
  EXPECT_EQ(QRect(form->Left(), form->Top(), form->Width(), form->Height()), QRect(0, 0, 250, 150));
  form->SetClientWidth(320);
  EXPECT_EQ(form->ClientWidth(), 320);
  EXPECT_EQ(form->Width(), form->MDISubWindow()->width());

  // Only a form that has not shown yet moves, and only into an MDI frame.
  auto* other = new TForm(Application);
  EXPECT_THROW(other->MakeMDIChild(*other), Exception);
  ShowFormForTest(other);
  EXPECT_THROW(other->MakeMDIChild(*frame), Exception);
  EXPECT_EQ(other->FormStyle(), fsNormal);
  other->Free();

  // A refused close keeps it; a close that frees removes it from the area now.
  form->allowClose = false;
  EXPECT_EQ(form->CloseNow(), caNone);
  EXPECT_EQ(frame->MDIChildCount(), 1);
  form->allowClose = true;
  form->closeAction = caFree;
  EXPECT_EQ(form->CloseNow(), caFree);
  EXPECT_EQ(frame->MDIChildCount(), 0);
  EXPECT_EQ(log.back(), "Destroy");
  frame->Free();
}

}  // namespace
}  // namespace norvik
