/*
 * Drives the form controls with simulated keys, clicks and property calls, and checks their own
 * properties as well as the Qt widgets behind them. The fixture makes a fresh form for each test;
 * where input or layout matters, the test shows the form after building its controls and before
 * acting on them. Message boxes are answered by the fixture's script, which also records them. The
 * code page, the handlers and hint flag of the application and the screen cursor belong to the
 * whole program: TearDown resets the code page, and a test that changes one of the others must
 * reset it itself.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/code_page.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "platform/ui/containers.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/menus.h"
#include "platform/ui/message_service.h"
#include "platform/ui/std_controls.h"
#include "platform/ui/string_grid.h"
#include "support/memory_dataset.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik {
namespace {

// `answers` exists before SetUp and until after TearDown, so a box raised while the form is built
// or freed is caught too.
class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureTestApplication();
    form = new TForm(nullptr);
    form->SetName("frmTest");
    form->resize(400, 300);
  }
  void TearDown() override {
    // Some tests switch to Big5; without this the next test would read its bytes in the wrong code
    // page.
    SetCurrentCodePage(kCodePageWindows1252);
    form->Free();
    // Delivers what freeing the form left in the event queue, so that it does not run into the
    // next test.
    ProcessEvents();
  }
  TForm* form = nullptr;
  TScriptedAnswerer answers;
};

TEST_F(ControlsTest, CodePageTextShowsAsUnicodeAndComesBackByteForByte) {
  struct Case {
    CodePageId codePage;
    std::string bytes;
    std::u16string shown;
  };
  // In windows-1252 the bytes 80 and 96 are the euro sign and the en dash, which Latin-1 would
  // turn into control characters. In the Big5 case the first character is B7 73, whose second byte
  // is also the ASCII letter s, so a conversion byte by byte would split it.
  const Case cases[] = {
      {kCodePageWindows1252, "Caf\xE9 \x80 5 \x96 na\xEFve", u"Café € 5 – naïve"},
      {kCodePageBig5, "\xB7\x73\xB2\xD3\xA9\xFA\xC5\xE9 A1", u"新細明體 A1"},
  };
  auto* edit = MakeControl<TEdit>(form, form, "edtText", 8, 8, 100, 24);
  auto* label = MakeControl<TLabel>(form, form, "lblText", 8, 40, 100, 24);
  auto* combo = MakeControl<TComboBox>(form, form, "cboText", 8, 70, 100, 24);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePage);
    // Set before the texts are assigned, as the same bytes stand for other characters under each
    // code page.
    ASSERT_TRUE(SetCurrentCodePage(c.codePage));
    const QString expected =
        QString::fromUtf16(c.shown.data(), static_cast<qsizetype>(c.shown.size()));
    edit->SetText(c.bytes);
    label->SetCaption(c.bytes);
    // The controls serve both cases; without clearing, item 0 would still be the text of the first
    // one.
    combo->Items().Clear();
    combo->Items().Add(c.bytes);
    EXPECT_EQ(edit->text(), expected);
    EXPECT_EQ(label->text(), expected);
    EXPECT_EQ(combo->itemText(0), expected);
    EXPECT_EQ(edit->Text(), c.bytes);
    EXPECT_EQ(label->Caption(), c.bytes);
    EXPECT_EQ(combo->Items()[0], c.bytes);
  }
}

TEST_F(ControlsTest, TypedBig5TextReachesTheFieldAsBig5Bytes) {
  ASSERT_TRUE(SetCurrentCodePage(kCodePageBig5));
  // The table and the source are locals owned by the form. They are destroyed when the test body
  // ends, source first, and so have left the form before TearDown frees it.
  test::TMemoryDataSet table(form);
  table.FieldDefs().Add("NAME", ftString, 10);
  table.Open();
  table.AppendRecord({Variant("")});
  TDataSource source(form);
  source.SetDataSet(&table);
  auto* edit = MakeDBControl<TDBEdit>(form, form, "dbedtName", 8, 8, 100, 24, &source, "NAME");
  ShowFormForTest(form);
  // The literal is split because a hex escape takes every hex digit that follows: \xD3 directly
  // before an A would be read as \xD3A.
  TypeInto(edit,
           "\xB7\x73\xB2\xD3"
           "A");  // two Big5 characters and a letter
  // The typed text must be in the record once it is posted, without the focus leaving the edit
  // first.
  table.Post();
  EXPECT_EQ(table.FieldByName("NAME")->AsString(),
            "\xB7\x73\xB2\xD3"
            "A");
  // A byte limit keeps whole characters.
  auto* plain = MakeControl<TEdit>(form, form, "edtShort", 8, 40, 100, 24);
  // The three characters take 6 bytes. Five bytes hold two of them and half of the third, so the
  // text is cut to 4 bytes.
  plain->SetMaxLength(5);
  plain->SetText("\xB7\x73\xB2\xD3\xA9\xFA");
  EXPECT_EQ(plain->Text(), "\xB7\x73\xB2\xD3");
}

TEST_F(ControlsTest, KeyPreviewLetsTheFormSeeKeysFirstAndDropThem) {
  std::vector<std::string> log;
  auto* edit = MakeControl<TEdit>(form, form, "edtKeys", 8, 8, 100, 24);
  form->SetKeyPreview(true);
  form->OnKeyDown = [&](TComponent*, Word& key, TShiftState) {
    log.push_back("form down " + std::to_string(key));
    // A key set to 0 is dropped, so the edit never hears of F2.
    if (key == VK_F2) key = 0;
  };
  form->OnKeyPress = [&](TComponent*, char& key) {
    log.push_back(std::string("form press ") + key);
    if (key == 'a') key = 'B';  // the control receives the changed character
  };
  edit->OnKeyDown = [&](TComponent*, Word& key, TShiftState) {
    log.push_back("edit down " + std::to_string(key));
  };
  edit->OnKeyPress = [&](TComponent*, char& key) {
    log.push_back(std::string("edit press ") + key);
  };
  ShowFormForTest(form);
  FocusControlForTest(edit);
  PressKey(VK_F2);
  TypeText("a");
  // Down events carry key codes, 113 for F2 and 65 for the A key, while press events carry
  // characters. The form comes first each time, and the edit's press already shows the B that the
  // form put in.
  EXPECT_EQ(log, (std::vector<std::string>{"form down 113", "form down 65", "edit down 65",
                                           "form press a", "edit press B"}));
  EXPECT_EQ(edit->Text(), "B");
}

TEST_F(ControlsTest, TabFollowsTabOrderAndSkipsControlsWithoutTabStop) {
  auto* first = MakeControl<TEdit>(form, form, "edtFirst", 8, 8, 100, 24);
  auto* panel = MakeControl<TPanel>(form, form, "pnlMiddle", 8, 40, 300, 60);
  auto* inner = MakeControl<TEdit>(form, panel, "edtInner", 8, 8, 100, 24);
  auto* skipped = MakeControl<TEdit>(form, panel, "edtSkipped", 120, 8, 100, 24);
  auto* last = MakeControl<TButton>(form, form, "btnLast", 8, 120, 100, 24);
  skipped->SetTabStop(false);
  // Tab order counts within each parent. The button moves from the end of the form's controls to 0
  // and pushes the first edit to 1, while the edits in the panel keep their own 0 and 1.
  last->SetTabOrder(0);  // the button now comes first
  EXPECT_EQ(last->TabOrder(), 0);
  EXPECT_EQ(first->TabOrder(), 1);
  EXPECT_EQ(inner->TabOrder(), 0);
  EXPECT_EQ(skipped->TabOrder(), 1);
  ShowFormForTest(form);
  // The panel is not a stop itself; its place in the order is taken by the controls inside it,
  // less the one without a tab stop.
  EXPECT_EQ(form->TabSequence(true), (std::vector<TControl*>{last, first, inner}));
  FocusControlForTest(last);
  std::vector<TControl*> visited;
  // Three steps from the button visit both edits and wrap round to the button again.
  for (int i = 0; i < 3; ++i) {
    PressTab();
    visited.push_back(FocusedControl());
  }
  EXPECT_EQ(visited, (std::vector<TControl*>{first, inner, last}));
  // The false asks for the backward direction; from the first control in the order that wraps to
  // the last, the edit in the panel.
  form->SelectNext(last, false, true);
  EXPECT_EQ(FocusedControl(), inner);
}

TEST_F(ControlsTest, EnterClicksTheDefaultButtonAndEscTheCancelButton) {
  auto* edit = MakeControl<TEdit>(form, form, "edtValue", 8, 8, 100, 24);
  auto* ok = MakeControl<TButton>(form, form, "btnOk", 8, 40, 100, 24);
  auto* cancel = MakeControl<TButton>(form, form, "btnCancel", 120, 40, 100, 24);
  ok->SetDefault(true);
  ok->SetModalResult(mrOk);
  cancel->SetCancel(true);
  cancel->SetModalResult(mrCancel);
  struct Case {
    Word key;
    TModalResult result;
  };
  for (const Case c : {Case{VK_RETURN, mrOk}, Case{VK_ESCAPE, mrCancel}}) {
    SCOPED_TRACE(c.key);
    // The hook acts while ShowModal is running, where a user would; the key it presses is what
    // closes the form and gives the result.
    TModalHook previous = SetModalHook([&](TForm*) {
      // With the focus in the edit, Enter and Esc can only reach the buttons through their default
      // and cancel roles.
      FocusControlForTest(edit);
      PressKey(c.key);
    });
    EXPECT_EQ(form->ShowModal(), c.result);
    // Put back in every pass, because the hook refers to the loop's own variables.
    SetModalHook(previous);
  }
}

// Top and bottom take the full width first, left takes the height between them, and client gets
// the rest.
TEST_F(ControlsTest, AlignedControlsShareTheClientAreaInTheLibrarysOrder) {
  auto* top = MakeControl<TPanel>(form, form, "pnlTop", 0, 0, 50, 30);
  auto* bottom = MakeControl<TPanel>(form, form, "pnlBottom", 0, 0, 50, 20);
  auto* left = MakeControl<TPanel>(form, form, "pnlLeft", 0, 0, 60, 50);
  auto* client = MakeControl<TPanel>(form, form, "pnlClient", 8, 8, 100, 24);
  top->SetAlign(alTop);
  bottom->SetAlign(alBottom);
  left->SetAlign(alLeft);
  client->SetAlign(alClient);
  ShowFormForTest(form);
  const int w = form->ClientWidth();
  const int h = form->ClientHeight();
  EXPECT_EQ(top->Widget()->geometry(), QRect(0, 0, w, 30));
  EXPECT_EQ(bottom->Widget()->geometry(), QRect(0, h - 20, w, 20));
  // The height is h less 30 for the top panel and 20 for the bottom one.
  EXPECT_EQ(left->Widget()->geometry(), QRect(0, 30, 60, h - 50));
  EXPECT_EQ(client->Widget()->geometry(), QRect(60, 30, w - 60, h - 50));
  top->Hide();  // the others take its room
  // Without the top panel the client starts at 0 and loses only the 20 pixels of the bottom one.
  EXPECT_EQ(client->Widget()->geometry(), QRect(60, 0, w - 60, h - 20));
}

// The list follows the owner, not the parent: edtC sits on the panel but is owned by the form, and
// the menu counts although it is not a control on the form.
TEST_F(ControlsTest, ComponentsAreEnumeratedInCreationOrderAndFoundByName) {
  MakeControl<TLabel>(form, form, "lblA", 8, 8, 100, 24);
  auto* menu = new TMainMenu(form);
  menu->SetName("mnuMain");
  auto* panel = MakeControl<TPanel>(form, form, "pnlB", 8, 8, 100, 24);
  MakeControl<TEdit>(form, panel, "edtC", 8, 8, 100, 24);
  std::vector<std::string> names;
  for (int i = 0; i < form->ComponentCount(); ++i) names.push_back(form->Components(i)->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"lblA", "mnuMain", "pnlB", "edtC"}));
  // The component's name is also the Qt object name, which findChild matches exactly, while
  // FindComponent ignores case.
  EXPECT_EQ(form->FindComponent("EDTC"), form->findChild<TEdit*>("edtC"));
  EXPECT_EQ(panel->ControlCount(), 1);
  // Names are unique per owner, so the clash is raised even though the first edtC sits on another
  // parent.
  EXPECT_THROW(MakeControl<TEdit>(form, form, "edtC", 8, 8, 100, 24), EComponentError);
}

TEST_F(ControlsTest, MessageBoxesAreAnsweredInOrderAndRecorded) {
  // Answers are used up in the order they are scripted: the first two boxes take No and Yes, the
  // input box takes the text.
  answers.Answer(mrNo).Answer(mrYes).AnswerText("Typed");
  EXPECT_EQ(MessageDlg("Save changes?", mtConfirmation, mbYesNoCancel, 0), mrNo);
  // The scripted mrYes comes back as IDYES, and the flags are recorded as a confirmation with Yes
  // and No buttons.
  EXPECT_EQ(Application->MessageBox("Really?", "Title", MB_YESNO | MB_ICONQUESTION), IDYES);
  std::string value = "Default";
  EXPECT_TRUE(InputQuery("Caption", "Prompt", value));
  EXPECT_EQ(value, "Typed");
  ShowMessage("Done");  // nothing scripted: answered OK and noted
  ASSERT_EQ(answers.Shown().size(), 4u);
  EXPECT_EQ(answers.Shown()[0].Caption, "Confirm");
  EXPECT_EQ(answers.Shown()[0].Buttons, mbYesNoCancel);
  EXPECT_EQ(answers.Shown()[1].DlgType, mtConfirmation);
  EXPECT_EQ(answers.Shown()[1].Buttons, (TMsgDlgButtons{mbYes, mbNo}));
  EXPECT_EQ(answers.Shown()[2].Value, "Default");  // what the box offered
  EXPECT_EQ(answers.Texts(),
            (std::vector<std::string>{"Save changes?", "Really?", "Prompt", "Done"}));
  // Only the ShowMessage had no answer scripted. The InputBox below is unscripted too, so it has
  // to stay after the counts.
  EXPECT_EQ(answers.Unexpected().size(), 1u);
  // A cancelled InputBox returns its default, so the caller cannot tell it from an accepted one.
  EXPECT_EQ(InputBox("C", "P", "Fallback"), "Fallback");  // unscripted input is cancelled
}

TEST_F(ControlsTest, HandlerExceptionsGoToTheApplicationOnceAndAbortIsSilent) {
  auto* button = MakeControl<TButton>(form, form, "btnFail", 8, 8, 100, 24);
  ShowFormForTest(form);
  button->OnClick = [](TComponent*) { throw Exception("Record locked by another user"); };
  ClickControl(button);
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Record locked by another user"});
  button->OnClick = [](TComponent*) { throw EAbort(); };
  ClickControl(button);
  // Still the one box from before: an EAbort ends the handler without a message.
  EXPECT_EQ(answers.Shown().size(), 1u);
  std::vector<std::string> seen;
  // An assigned handler takes over from the message box, so the error arrives in `seen` and the
  // number of boxes stays at 1.
  Application->OnException = [&](TComponent* sender, const std::exception& e) {
    seen.push_back(sender->Name() + ": " + e.what());
  };
  button->OnClick = [](TComponent*) { throw Exception("Disk full"); };
  ClickControl(button);
  // The handler refers to a local of this test and has to go before the test ends.
  Application->OnException = nullptr;
  EXPECT_EQ(seen, std::vector<std::string>{"btnFail: Disk full"});
  EXPECT_EQ(answers.Shown().size(), 1u);
}

TEST_F(ControlsTest, MenuItemsRunTheirHandlersAndKeepTheirOrder) {
  auto* menu = new TMainMenu(form);
  form->SetMenu(menu);
  auto* file = new TMenuItem(form);
  file->SetName("mnuFile");
  file->SetCaption("&File");
  auto* open = new TMenuItem(form);
  open->SetName("mnuOpen");
  open->SetCaption("&Open");
  auto* line = new TMenuItem(form);
  line->SetCaption("-");
  auto* quit = new TMenuItem(form);
  quit->SetName("mnuQuit");
  quit->SetCaption("&Quit");
  quit->SetShortCut(ShortCut('Q', {ssCtrl}));
  menu->Items()->Add(file);
  file->Add(open);
  file->Add(quit);
  // Inserted at 1, the line comes between Open and Quit and moves Quit to index 2.
  file->Insert(1, line);
  int quits = 0;
  quit->OnClick = [&](TComponent* sender) {
    ++quits;
    EXPECT_EQ(sender, quit);
  };
  // Triggers the Qt action, the path that a click on the item or its shortcut also takes.
  quit->Action()->trigger();
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(file->Count(), 3);
  EXPECT_EQ(file->Items(1), line);
  EXPECT_TRUE(line->IsLine());
  // A line shows as a plain separator, without a "-" drawn as its title.
  EXPECT_TRUE(line->Action()->isSeparator());
  EXPECT_TRUE(line->Action()->text().isEmpty());
  EXPECT_EQ(line->Caption(), "-");
  EXPECT_EQ(quit->MenuIndex(), 2);
  EXPECT_EQ(quit->Action()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
  quit->SetVisible(false);
  EXPECT_FALSE(quit->Action()->isVisible());
}

TEST_F(ControlsTest, PageControlAsksBeforeTheUserChangesPage) {
  auto* pages = MakeControl<TPageControl>(form, form, "pgcMain", 0, 0, 300, 200);
  auto* first = new TTabSheet(form);
  first->SetName("tabFirst");
  first->SetCaption("First");
  first->SetPageControl(pages);
  auto* second = new TTabSheet(form);
  second->SetCaption("Second");
  second->SetPageControl(pages);
  int changes = 0;
  bool allow = false;
  // Reads `allow` at the time of the click, so one handler first refuses the change and later
  // permits it.
  pages->OnChanging = [&](TComponent*, bool& allowChange) { allowChange = allow; };
  pages->OnChange = [&](TComponent*) { ++changes; };
  ShowFormForTest(form);
  // Measured once the form is shown and its tabs have been laid out.
  const QPoint secondTab = pages->tabBar()->tabRect(1).center();
  ClickWidgetAt(pages->tabBar(), secondTab.x(), secondTab.y());
  EXPECT_EQ(pages->ActivePage(), first);
  allow = true;
  ClickWidgetAt(pages->tabBar(), secondTab.x(), secondTab.y());
  EXPECT_EQ(pages->ActivePage(), second);
  // The refused click must not count as a change; only the second one does.
  EXPECT_EQ(changes, 1);
  pages->SetActivePageIndex(0);  // in code: no events
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(second->PageIndex(), 1);
}

TEST_F(ControlsTest, StringGridKeepsCellsAndLetsOnSelectCellRefuse) {
  auto* grid = MakeControl<TStringGrid>(form, form, "sgdNames", 0, 0, 300, 200);
  grid->SetColCount(3);
  grid->SetRowCount(4);
  // Cells are addressed by column and then row, the reverse of Qt's item(row, column) used below.
  grid->SetCells(1, 0, "Name");
  grid->SetCells(2, 3, "Last");
  EXPECT_EQ(grid->Cells(1, 0), "Name");
  EXPECT_EQ(grid->Cells(2, 3), "Last");
  EXPECT_FALSE(grid->item(0, 1)->flags() & Qt::ItemIsSelectable);  // a fixed cell
  grid->OnSelectCell = [](TComponent*, int col, int, bool& canSelect) { canSelect = col != 2; };
  grid->SetCol(1);
  grid->SetRow(1);
  // The handler refuses column 2, so the selection stays in column 1.
  grid->SetCol(2);
  EXPECT_EQ(grid->Col(), 1);
}

TEST_F(ControlsTest, DataAwareRadioGroupAndLookupComboWriteTheirFields) {
  // Both tables and both sources are locals, which end before TearDown frees the form and the
  // controls bound to them.
  test::TMemoryDataSet areas(form);
  areas.FieldDefs().Add("CODE", ftString, 2);
  areas.FieldDefs().Add("DESCR", ftString, 20);
  areas.Open();
  areas.AppendRecord({Variant("N"), Variant("North")});
  areas.AppendRecord({Variant("S"), Variant("South")});
  TDataSource areaSource(form);
  areaSource.SetDataSet(&areas);
  test::TMemoryDataSet customers(form);
  customers.FieldDefs().Add("TERMS", ftString, 1);
  customers.FieldDefs().Add("AREA", ftString, 2);
  customers.Open();
  customers.AppendRecord({Variant("C"), Variant("S")});
  TDataSource source(form);
  source.SetDataSet(&customers);

  auto* terms = MakeControl<TDBRadioGroup>(form, form, "dbrgTerms", 8, 8, 200, 90);
  terms->Items().Assign({"Cash", "Credit"});
  // Items and values pair up by position: the button shows Credit while the field holds C, so the
  // stored C selects index 1.
  terms->SetValues({"A", "C"});
  terms->SetDataSource(&source);
  terms->SetDataField("TERMS");
  auto* area = MakeControl<TDBLookupComboBox>(form, form, "dblcArea", 8, 110, 150, 24);
  area->SetListSource(&areaSource);
  // The key field is what the customer record stores and the list field is what the user sees: S
  // in AREA shows as South.
  area->SetKeyField("CODE");
  area->SetListField("DESCR");
  area->SetDataSource(&source);
  area->SetDataField("AREA");
  ShowFormForTest(form);

  EXPECT_EQ(terms->ItemIndex(), 1);
  EXPECT_EQ(area->Text(), "South");
  EXPECT_EQ(area->KeyValue(), "S");
  terms->Button(0)->click();
  // Qt sends this signal only for a choice made by the user, not when code changes the index, so
  // the test has to send it.
  emit area->activated(0);  // the user picks "North"
  customers.Post();
  // The first button is Cash, whose stored value is A.
  EXPECT_EQ(customers.FieldByName("TERMS")->AsString(), "A");
  EXPECT_EQ(customers.FieldByName("AREA")->AsString(), "N");
}

// Radio groups as high as the forms make them show every button whole,
// stacked or side by side, without overlapping.
TEST_F(ControlsTest, RadioGroupsShowEveryButtonWholeInTheRoomTheyAreGiven) {
  struct Case {
    int width, height, columns;
    std::vector<std::string> items;
  };
  // Each case gives width, height, columns and captions; an ampersand marks the access key and is
  // not shown as a character.
  const Case cases[] = {
      {200, 60, 1, {"Y&es", "N&o"}},
      {250, 60, 1, {"Sequential", "Date + Sequential"}},
      {165, 100, 1, {"PrePrint", "Blank", "Letter Head", "Custom"}},
      {165, 80, 1, {"1/2 Page", "3/4 Page", "Full Page"}},
      {270, 46, 3, {"Product", "Service", "Custom"}},
  };
  form->resize(600, 400);
  ShowFormForTest(form);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items.front());
    auto* group = MakeControl<TRadioGroup>(form, form, "rgrCase", 8, 8, c.width, c.height);
    group->SetCaption("Choice");
    group->SetColumns(c.columns);
    group->Items().Assign(c.items);
    // Lets the layout settle before the buttons are measured.
    ProcessEvents();
    const QRect room = group->Widget()->contentsRect();
    std::vector<QRect> placed;
    for (int i = 0; i < static_cast<int>(c.items.size()); ++i) {
      QRadioButton* button = group->Button(i);
      const QRect r = button->geometry();
      EXPECT_TRUE(room.contains(r)) << i;
      // Room for the caption's line and for the round indicator.
      const int indicator = button->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, nullptr, button);
      EXPECT_GE(r.height(), std::max(button->fontMetrics().height(), indicator)) << i;
      // A button narrower than its size hint would cut off its caption.
      EXPECT_GE(r.width(), button->sizeHint().width()) << i;
      // Each button is compared with those placed before it, which covers every pair.
      for (const QRect& other : placed) EXPECT_FALSE(other.intersects(r)) << i;
      placed.push_back(r);
    }
    // The form refuses a second component of the same name, so this group has to go before the
    // next case makes its own rgrCase.
    delete group;
  }
}

TEST_F(ControlsTest, SplitterResizesTheControlAlignedBeforeIt) {
  auto* left = MakeControl<TPanel>(form, form, "pnlLeft", 0, 0, 100, 50);
  left->SetAlign(alLeft);
  auto* splitter = MakeControl<TSplitter>(form, form, "splMain", 100, 0, 3, 50);
  auto* rest = MakeControl<TPanel>(form, form, "pnlRest", 8, 8, 100, 24);
  rest->SetAlign(alClient);
  ShowFormForTest(form);
  ASSERT_EQ(splitter->ResizedControl(), left);
  // The left panel grows from 100 to 140, and the client panel starts behind the 3 pixels of the
  // splitter, at 143.
  splitter->MoveBy(40);
  EXPECT_EQ(left->Width(), 140);
  EXPECT_EQ(rest->Left(), 143);
  // Moving by -500 would make the width negative; it stops at the minimum size instead.
  splitter->MoveBy(-500);
  EXPECT_EQ(left->Width(), splitter->MinSize());
}

TEST_F(ControlsTest, F1ShowsTheHelpTopicOfTheFocusedControlOrItsParents) {
  auto* panel = MakeControl<TPanel>(form, form, "pnlHelp", 0, 0, 300, 100);
  auto* inPanel = MakeControl<TEdit>(form, panel, "edtInPanel", 8, 8, 100, 24);
  auto* plain = MakeControl<TEdit>(form, form, "edtPlain", 8, 120, 100, 24);
  // Neither edit has a topic of its own. The one in the panel gets the panel's 120, and the other
  // finds only the form's 7.
  panel->SetHelpContext(120);
  form->SetHelpContext(7);
  std::vector<int> shown;
  Application->OnHelp = [&](const std::string&, int context) {
    shown.push_back(context);
    return true;
  };
  ShowFormForTest(form);
  FocusControlForTest(inPanel);
  PressKey(VK_F1);
  FocusControlForTest(plain);
  PressKey(VK_F1);
  // The handler refers to the local `shown`, so it is removed before the test ends.
  Application->OnHelp = nullptr;
  EXPECT_EQ(shown, (std::vector<int>{120, 7}));
}

TEST_F(ControlsTest, HintsShowOnlyWhileTheControlAndTheApplicationAllowThem) {
  auto* button = MakeControl<TButton>(form, form, "btnHint", 8, 8, 100, 24);
  // The part before the bar is the short hint that appears as the tool tip.
  button->SetHint("Save|Saves the record");
  EXPECT_TRUE(button->toolTip().isEmpty());
  button->SetShowHint(true);
  EXPECT_EQ(button->toolTip(), QStringLiteral("Save"));
  // The application's switch overrides the button's own, which stays set and takes effect again as
  // soon as the switch is back on. That also restores the state for later tests.
  Application->SetShowHint(false);
  EXPECT_TRUE(button->toolTip().isEmpty());
  Application->SetShowHint(true);
  EXPECT_EQ(button->toolTip(), QStringLiteral("Save"));
}

TEST_F(ControlsTest, RightClickOpensThePopupMenuAfterOnPopup) {
  auto* edit = MakeControl<TEdit>(form, form, "edtPopup", 8, 8, 100, 24);
  auto* popup = new TPopupMenu(form);
  int popups = 0;
  popup->OnPopup = [&](TComponent*) { ++popups; };
  edit->SetPopupMenu(popup);
  ShowFormForTest(form);
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(edit, &event);
  // An open popup takes mouse and keyboard input, so it is closed before the test goes on.
  popup->Menu()->hide();
  EXPECT_EQ(popups, 1);
  delete popup;  // the control forgets a freed menu
  EXPECT_EQ(edit->PopupMenu(), nullptr);
}

TEST_F(ControlsTest, FocusInAnotherWindowDoesNotLeaveTheFormsControl) {
  auto* edit = MakeControl<TEdit>(form, form, "edtStay", 8, 8, 100, 24);
  int exits = 0;
  edit->OnExit = [&](TComponent*) { ++exits; };
  ShowFormForTest(form);
  FocusControlForTest(edit);
  // A dialog of the form, as a message box is.
  QDialog dialog(form);
  auto* line = new QLineEdit(&dialog);
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  line->setFocus();
  ProcessEvents();
  // The focus moved to another window, not to another control of the form, so the edit stays the
  // active control and OnExit does not run.
  EXPECT_EQ(exits, 0);
  EXPECT_EQ(form->ActiveControl(), edit);
  dialog.hide();
  FocusControlForTest(edit);
  // Coming back must not make up for the exit that was held back.
  EXPECT_EQ(exits, 0);
}

TEST_F(ControlsTest, CommonPropertiesReachTheWidget) {
  auto* panel = MakeControl<TPanel>(form, form, "pnlProps", 0, 0, 300, 200);
  auto* edit = MakeControl<TEdit>(form, panel, "edtProps", 10, 20, 120, 24);
  ShowFormForTest(form);
  // Positions are relative to the parent panel.
  EXPECT_EQ(edit->Widget()->geometry(), QRect(10, 20, 120, 24));
  edit->SetLeft(15);
  edit->SetHeight(30);
  EXPECT_EQ(edit->Widget()->geometry(), QRect(15, 20, 120, 30));
  TFont font;
  font.Name = "DejaVu Sans";
  font.Size = 11;
  font.Style = {fsBold, fsItalic};
  font.Color = clRed;
  edit->SetFont(font);
  EXPECT_TRUE(edit->font().bold());
  EXPECT_TRUE(edit->font().italic());
  EXPECT_EQ(edit->font().pointSize(), 11);
  EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(255, 0, 0));
  edit->SetColor(clYellow);
  EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(255, 255, 0));
  // A disabled or hidden parent leaves the control's own flags as they are.
  panel->SetEnabled(false);
  panel->Hide();
  EXPECT_TRUE(edit->Enabled());
  EXPECT_TRUE(edit->Visible());
  // Showing and CanFocus take the parents into account, unlike Enabled and Visible, and SetFocus
  // raises an exception instead of doing nothing.
  EXPECT_FALSE(edit->Showing());
  EXPECT_FALSE(edit->CanFocus());
  EXPECT_THROW(edit->SetFocus(), Exception);
  // The panel has to be shown and enabled again, or the typing below would fail for that reason
  // and prove nothing about the read-only flag.
  panel->Show();
  panel->SetEnabled(true);
  edit->SetReadOnly(true);
  TypeInto(edit, "x");
  EXPECT_EQ(edit->Text(), "");
  edit->SetTag(42);
  EXPECT_EQ(edit->Tag(), 42);
  // The parent is the control it sits on, the owner is the component that frees it; here they
  // differ.
  EXPECT_EQ(edit->Parent(), panel);
  EXPECT_EQ(edit->Owner(), form);
  EXPECT_EQ(edit->ParentForm(), form);
}

TEST_F(ControlsTest, ListControlsKeepTheirItems) {
  auto* list = MakeControl<TListBox>(form, form, "lstItems", 0, 0, 100, 100);
  auto* combo = MakeControl<TComboBox>(form, form, "cboItems", 0, 110, 100, 24);
  auto* memo = MakeControl<TMemo>(form, form, "memNotes", 120, 0, 150, 100);
  list->SetSorted(true);
  combo->SetSorted(true);
  // List box and combo box share one item list type, so the same steps must sort and find alike in
  // both.
  for (TItemList* items : {&list->Items(), &combo->Items()}) {
    items->Add("pear");
    items->Add("Apple");
    items->Add("fig");
    EXPECT_EQ(items->ToVector(), (std::vector<std::string>{"Apple", "fig", "pear"}));
    // The search ignores case; fig is second in the sorted list.
    EXPECT_EQ(items->IndexOf("FIG"), 1);
  }
  combo->SetStyle(csDropDownList);
  // A drop-down list accepts no free text, so the text picks the matching item, again without
  // regard to case.
  combo->SetText("PEAR");
  EXPECT_EQ(combo->ItemIndex(), 2);
  memo->SetText("first\r\nsecond");
  EXPECT_EQ(memo->Lines().Count(), 2);
  memo->Lines().Add("third");
  memo->Lines().Delete(0);
  // Lines are joined with CR LF and no break follows the last one.
  EXPECT_EQ(memo->Text(), "second\r\nthird");
  auto* bar = MakeControl<TProgressBar>(form, form, "prgSteps", 0, 150, 100, 24);
  bar->SetMax(25);
  bar->SetStep(10);
  bar->StepIt();
  bar->StepIt();
  EXPECT_EQ(bar->Position(), 20);
  bar->StepIt();  // past the end it starts again
  // 20 and 10 make 30, past the maximum of 25. The positions 0 to 25 are 26 values, and 30 less 26
  // is 4.
  EXPECT_EQ(bar->Position(), 4);
}

TEST_F(ControlsTest, HourglassCursorCoversTheProgramUntilReset) {
  Screen->SetCursor(crHourGlass);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  Screen->SetCursor(crDefault);
  // Qt keeps override cursors on a stack, so null means that none is left over to cover the
  // program.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace norvik
