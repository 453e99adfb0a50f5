/*
 * Checks that data-aware controls, a grid and their dataset keep in step, by driving the customer
 * form with simulated keys and clicks and then reading dataset states, field values and control
 * contents. The fixture builds and shows a new form for each test, starting on the first of three
 * records, and a scripted answerer replies to messages and records their texts. Key presses name
 * no control and go to the focus, so tests place the focus first. Text typed into an edit reaches
 * its field only when the edit is left or the dataset asks for it, which is why state and value
 * are checked separately.
 */
#include "sample_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "platform/ui/message_service.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik {
namespace {

class SampleFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureTestApplication();
    form = new TfrmSample(nullptr);
    // Runs FormCreate, which opens and fills the dataset. Without it the form would be shown with
    // no records.
    form->DoCreate();
    ShowFormForTest(form);
  }
  void TearDown() override {
    // Events still queued when the form goes are handled here and do not run into the next test.
    form->Free();
    ProcessEvents();
  }
  // Reads the current record, so the result depends on where the test has moved the cursor.
  std::string Value(const char* field) const {
    return form->tblCustomer->FieldByName(field)->AsString();
  }

  TfrmSample* form = nullptr;
  // As a member it outlives TearDown, so it is still in place while the form is freed.
  TScriptedAnswerer answers;
};

TEST_F(SampleFormTest, TypingEditsTheRecordAndMovingOnPostsIt) {
  FocusControlForTest(form->dbedtName);  // selects the whole text
  // End drops the selection, so the text is appended. Typed over the selection, it would replace
  // the name.
  PressKey(VK_END);
  TypeText(" Ltd");
  EXPECT_EQ(form->tblCustomer->State(), dsEdit);
  EXPECT_EQ(Value("NAME"), "Acme Trading");  // written when the dataset asks
  ClickControl(form->btnNext);               // leaving the edit writes it; Next posts
  EXPECT_EQ(form->tblCustomer->State(), dsBrowse);
  // The click moved on to the second record, so the test goes back to read what was stored in the
  // first.
  form->tblCustomer->First();
  EXPECT_EQ(Value("NAME"), "Acme Trading Ltd");
  EXPECT_TRUE(answers.Shown().empty());
}

TEST_F(SampleFormTest, ScrollingTheDatasetRefreshesEveryControl) {
  struct Expected {
    const char* custNo;
    const char* name;
    TCheckBoxState active;
    const char* area;
  };
  const Expected rows[] = {{"C001", "Acme Trading", cbChecked, "North"},
                           {"C002", "Birch & Sons", cbUnchecked, "South"},
                           {"C003", "Cobalt Works", cbChecked, "East"}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(form->dbedtCustNo->Text(), rows[i].custNo);
    EXPECT_EQ(form->dbedtName->Text(), rows[i].name);
    EXPECT_EQ(form->dbtxtName->Caption(), rows[i].name);
    EXPECT_EQ(form->dbchkActive->State(), rows[i].active);
    EXPECT_EQ(form->dbcboArea->Text(), rows[i].area);
    EXPECT_EQ(form->grdCustomer->currentIndex().row(), form->tblCustomer->ActiveRecord());
    // The grid's current cell is in its first column, CUST_NO, so its text identifies the record
    // and not just the row position.
    EXPECT_EQ(form->grdCustomer->currentIndex().data().toString().toStdString(), rows[i].custNo);
    ClickControl(form->btnNext);
  }
}

TEST_F(SampleFormTest, CheckBoxAndComboWriteTheirFieldsWhenTheRecordIsPosted) {
  // C001 starts with Y, so a single click unchecks the box and puts the dataset into edit state.
  ClickControl(form->dbchkActive);
  EXPECT_EQ(form->dbchkActive->State(), cbUnchecked);
  EXPECT_EQ(form->tblCustomer->State(), dsEdit);
  form->dbcboArea->SetFocus();
  form->dbcboArea->SetItemIndex(3);
  // Setting the index from code does not make Qt send this signal, so the test emits it. Index 3
  // is West because the items count from zero.
  emit form->dbcboArea->activated(3);  // as choosing "West" with the mouse does
  ClickControl(form->btnSave);
  EXPECT_EQ(form->tblCustomer->State(), dsBrowse);
  EXPECT_EQ(Value("ACTIVE"), "N");
  EXPECT_EQ(Value("AREA"), "West");
}

TEST_F(SampleFormTest, ARejectedValueShowsOneMessageAndKeepsTheFocus) {
  FocusControlForTest(form->dbedtName);
  form->dbedtName->selectAll();
  PressKey(VK_DELETE);
  ASSERT_EQ(form->dbedtName->Text(), "");
  // Leaving the edit writes the empty text to the field, where the validator throws. The focus
  // must return to the edit without a second attempt that would show the message twice.
  PressTab();
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Customer name is required"});
  EXPECT_EQ(FocusedControl(), form->dbedtName);
  EXPECT_EQ(form->ActiveControl(), form->dbedtName);
  EXPECT_EQ(Value("NAME"), "Acme Trading");
  // The field has kept its old value, but the record stays in edit state so that the name can be
  // corrected.
  EXPECT_EQ(form->tblCustomer->State(), dsEdit);
  // A valid name then passes.
  TypeText("Zenith");
  PressTab();
  // The count is still the one message of the rejected attempt, so the valid name added none.
  EXPECT_EQ(answers.Shown().size(), 1u);
  EXPECT_NE(FocusedControl(), form->dbedtName);
  EXPECT_EQ(Value("NAME"), "Zenith");
}

TEST_F(SampleFormTest, ReadOnlyFieldsDatasetsAndSourcesWithoutAutoEditRefuseTyping) {
  struct Case {
    const char* name;
    std::function<void(TfrmSample*)> setUp;
  };
  const Case cases[] = {
      {"field read-only",
       [](TfrmSample* f) { f->tblCustomer->FieldByName("NAME")->SetReadOnly(true); }},
      {"dataset read-only", [](TfrmSample* f) { f->tblCustomer->SetReadOnly(true); }},
      {"control read-only", [](TfrmSample* f) { f->dbedtName->SetReadOnly(true); }},
      {"no auto-edit", [](TfrmSample* f) { f->srcCustomer->SetAutoEdit(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own form, so one restriction cannot hide the failure of another.
    TfrmSample* fresh = new TfrmSample(nullptr);
    fresh->DoCreate();
    ShowFormForTest(fresh);
    // The restriction comes after FormCreate has appended the sample rows, so that it meets only
    // the typing.
    c.setUp(fresh);
    TypeInto(fresh->dbedtName, "X");
    EXPECT_EQ(fresh->dbedtName->Text(), "Acme Trading");
    EXPECT_EQ(fresh->tblCustomer->State(), dsBrowse);
    fresh->Free();
  }
}

TEST_F(SampleFormTest, GridEditsTheCurrentRecordAndAppendsBelowTheLast) {
  FocusControlForTest(form->grdCustomer);
  form->grdCustomer->SetSelectedIndex(1);
  // Typing on a selected cell opens its editor and replaces the content, so the name becomes Delta
  // Ltd with nothing of Acme Trading left.
  TypeText("Delta Ltd");
  EXPECT_TRUE(form->grdCustomer->EditorMode());
  EXPECT_EQ(form->tblCustomer->State(), dsEdit);
  PressKey(VK_DOWN);  // writes the cell, posts, moves on
  EXPECT_EQ(form->tblCustomer->RecNo(), 2);
  form->tblCustomer->First();
  EXPECT_EQ(Value("NAME"), "Delta Ltd");
  form->tblCustomer->Last();
  FocusControlForTest(form->grdCustomer);
  // Down on the last record starts a new row, which puts the dataset into insert state.
  PressKey(VK_DOWN);
  EXPECT_EQ(form->tblCustomer->State(), dsInsert);
  PressKey(VK_UP);  // an untouched new row goes away
  EXPECT_EQ(form->tblCustomer->State(), dsBrowse);
  // Three and not four: moving up from the untouched row cancelled it and posted nothing.
  EXPECT_EQ(form->tblCustomer->RecordCount(), 3);
}

TEST_F(SampleFormTest, GridDeletesOnlyWhenTheQuestionIsAnsweredOk) {
  FocusControlForTest(form->grdCustomer);
  // The answers are used up in order: the first deletion is cancelled, the second confirmed.
  answers.Answer(mrCancel).Answer(mrOk);
  PressKey(VK_DELETE, {ssCtrl});
  EXPECT_EQ(form->tblCustomer->RecordCount(), 3);
  PressKey(VK_DELETE, {ssCtrl});
  EXPECT_EQ(form->tblCustomer->RecordCount(), 2);
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{"Delete record?", "Delete record?"}));
  // With C001 gone the following record becomes current, and the edit outside the grid shows it
  // too.
  EXPECT_EQ(form->dbedtCustNo->Text(), "C002");
}

TEST_F(SampleFormTest, GridColumnsReportColumnChangesAndTheirEllipsisButton) {
  TDBGrid* grid = form->grdCustomer;
  TColumn* number = grid->Columns().Add();
  number->SetFieldName("CUST_NO");
  TColumn* name = grid->Columns().Add();
  name->SetFieldName("NAME");
  name->SetTitleCaption("Customer");
  name->SetButtonStyle(cbsEllipsis);
  EXPECT_EQ(grid->Columns().State(), csCustomized);
  EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Customer"));
  // This column was given no caption, so its title falls back to the field name.
  EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("CUST_NO"));
  std::vector<std::string> log;
  grid->OnColExit = [&](TComponent*) {
    // The log depends on the moment of each event: SelectedField must still be the old column on
    // exit and already the new one on enter.
    log.push_back("exit " + grid->SelectedField()->FieldName());
  };
  grid->OnColEnter = [&](TComponent*) {
    log.push_back("enter " + grid->SelectedField()->FieldName());
  };
  grid->OnEditButtonClick = [&](TComponent*) { log.push_back("button"); };
  FocusControlForTest(grid);
  PressKey(VK_TAB);
  // Ctrl+Enter presses the cell's button from the keyboard. It works here because Tab has moved to
  // the column with the ellipsis style.
  PressKey(VK_RETURN, {ssCtrl});
  EXPECT_EQ(log, (std::vector<std::string>{"exit CUST_NO", "enter NAME", "button"}));
  EXPECT_EQ(grid->SelectedIndex(), 1);
}

// Titles stay readable: a band colour of the grid's shows under them, and a
// caption colour that would vanish on the band is drawn in one that does not.
TEST_F(SampleFormTest, GridTitlesShowTheirBandAndStayReadable) {
  TDBGrid* grid = form->grdCustomer;
  TColumn* number = grid->Columns().Add();
  number->SetFieldName("CUST_NO");
  number->SetTitleCaption("WWWWWW");
  number->SetTitleFontColor(clWhite);
  ProcessEvents();
  QHeaderView* header = grid->horizontalHeader();
  // Lightness of the darkest and lightest pixels inside the first title.
  auto range = [header] {
    const QImage image = header->grab().toImage();
    // Three pixels are cut from each side so that the section's border lines count neither as
    // caption nor as band.
    const QRect inside = QRect(header->sectionViewportPosition(0), 0, header->sectionSize(0),
                               header->height()).adjusted(3, 3, -3, -3);
    int darkest = 255;
    int lightest = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
      for (int x = inside.left(); x <= inside.right(); ++x) {
        const int l = image.pixelColor(x, y).lightness();
        darkest = std::min(darkest, l);
        lightest = std::max(lightest, l);
      }
    }
    return std::pair{darkest, lightest};
  };
  // White on the style's light band: the caption is drawn dark.
  const auto [darkOnLight, bandLight] = range();
  EXPECT_LT(darkOnLight, 100);
  EXPECT_GT(bandLight, 150);
  // On a teal band the caption is white.
  grid->SetFixedColor(clTeal);
  ProcessEvents();
  const QImage image = header->grab().toImage();
  // A point close to the corner shows the plain band, away from the caption.
  const QColor band = image.pixelColor(header->sectionViewportPosition(0) + 3, 3);
  EXPECT_EQ(band, QColor(0, 128, 128));
  const auto [darkOnTeal, lightOnTeal] = range();
  EXPECT_GT(lightOnTeal, 230);
  // Teal itself has a lightness of (0 + 128) / 2 = 64 and passes, while any black caption pixels,
  // with lightness 0, would fail.
  EXPECT_GE(darkOnTeal, 40);
}

TEST_F(SampleFormTest, GridScrollBarFollowsAndMovesTheDataset) {
  QScrollBar* bar = nullptr;
  for (QScrollBar* candidate : form->grdCustomer->findChildren<QScrollBar*>()) {
    // Qt's own scroll bars sit inside container widgets, so only the bar that is a direct child of
    // the grid is the one wanted.
    if (candidate->parentWidget() == form->grdCustomer) bar = candidate;
  }
  ASSERT_NE(bar, nullptr);
  // The bar counts from 0 and RecNo from 1, so three records give a range of 0 to 2 and bar value
  // 2 means record 3.
  EXPECT_EQ(bar->maximum(), 2);
  EXPECT_EQ(bar->value(), 0);
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(form->tblCustomer->RecNo(), 2);
  EXPECT_EQ(form->dbedtCustNo->Text(), "C002");
  form->tblCustomer->Last();
  EXPECT_EQ(bar->value(), 2);
  bar->triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_EQ(form->tblCustomer->RecNo(), 1);
}

TEST_F(SampleFormTest, ScreenshotOfTheFormIsWritten) {
  // The variable chooses the output folder. When it is not set, the picture goes to the system's
  // temporary folder.
  const QString dir = qEnvironmentVariable("NORVIK_SCREENSHOT_DIR", QDir::tempPath());
  const std::string file = (dir + QStringLiteral("/sample_form.png")).toStdString();
  EXPECT_TRUE(SaveScreenshot(form, file));
}

}  // namespace
}  // namespace norvik
