// Message boxes, the form key handlers, the numeric filter, combo
// completion, the help launcher and the notice boxes.

#include "common/forms/message_helpers.h"

#include <filesystem>
#include <fstream>

#include "common/forms/notice_boxes.h"
#include "common/forms/system_helpers.h"
#include "forms_fixture.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/form.h"
#include "recording_sound.h"
#include "support/memory_dataset.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

// The helpers are judged by their effects: where the focus goes, what is left in the key passed by
// reference, how many beeps sound and which boxes the fixture records. Focus and completion tests
// need a shown form, while the numeric filter is called directly. Box answers are queued before
// the calls, so their order has to match the order in which the boxes appear. The help test
// replaces a handler on the global Application and puts the old one back.
class MessageHelpersTest : public FormsTest {};

// A form whose Enter and arrow keys move between fields.
struct KeyForm {
  // Members are initialised in declaration order, so the form exists before its controls. That
  // order also gives the tab order on which the expected neighbours in the cases depend; moving a
  // member changes the results.
  TForm* form = new TForm(nullptr);
  TEdit* edtFirst = MakeControl<TEdit>(form, form, "edtFirst", 8, 8, 100, 22);
  TEdit* edtSecond = MakeControl<TEdit>(form, form, "edtSecond", 8, 36, 100, 22);
  TDBMemo* dbmNote = MakeControl<TDBMemo>(form, form, "dbmNote", 8, 64, 100, 60);
  TDBComboBox* dbcboArea = MakeControl<TDBComboBox>(form, form, "dbcboArea", 8, 130, 100, 22);
  TDBGrid* grdLines = MakeControl<TDBGrid>(form, form, "grdLines", 8, 160, 200, 100);
  // Gives the grid a following control, so that focus leaving the grid by mistake would have
  // somewhere to go.
  TEdit* edtLast = MakeControl<TEdit>(form, form, "edtLast", 8, 270, 100, 22);
  KeyForm() {
    // Key preview lets the form see a key before the focused control does; without it the two
    // handlers would not get the keys typed into the edits.
    form->SetKeyPreview(true);
    form->OnKeyPress = [this](TComponent*, char& Key) { upEnterAsTab(form, Key); };
    form->OnKeyDown = [this](TComponent*, Word& Key, TShiftState) { upArrowAsTab(form, Key); };
    form->DoCreate();
    ShowFormForTest(form);
  }
  ~KeyForm() { form->Free(); }
};

TEST_F(MessageHelpersTest, EnterAndArrowsMoveLikeTabExceptInGridsMemosAndCombos) {
  KeyForm f;
  struct Case {
    TControl* from;
    Word key;
    TControl* expected;
  };
  // A combo box is treated differently per key: Down stays with it, while Enter moves on to the
  // grid. Memos and grids keep both keys.
  const Case cases[] = {
      {f.edtFirst, VK_RETURN, f.edtSecond}, {f.edtSecond, VK_DOWN, f.dbmNote},
      {f.edtSecond, VK_UP, f.edtFirst},     {f.dbmNote, VK_RETURN, f.dbmNote},
      {f.dbmNote, VK_DOWN, f.dbmNote},      {f.grdLines, VK_RETURN, f.grdLines},
      {f.grdLines, VK_UP, f.grdLines},      {f.dbcboArea, VK_DOWN, f.dbcboArea},
      {f.dbcboArea, VK_RETURN, f.grdLines},
  };
  for (const Case& c : cases) {
    // Focus is set afresh for each case, so no case depends on where the previous one ended.
    FocusControlForTest(c.from);
    PressKey(c.key);
    EXPECT_EQ(FocusedControl(), c.expected) << c.from->Name() << " key " << c.key;
  }
}

TEST_F(MessageHelpersTest, NumericFilterRefusesLettersWithABeep) {
  RecordingSound sound;
  // Backspace, Enter and Escape pass along with digits, signs and the point, so editing and dialog
  // keys still work in a numeric box.
  const std::string passing = "0123456789+-.\b\r\x1b";
  for (char key : passing) {
    char k = key;
    upNumericKeyPress(k);
    EXPECT_EQ(k, key);
  }
  EXPECT_EQ(sound.beeps, 0);
  // The comma and the exponent letter are refused as well, so neither "1,5" nor "1e5" can be
  // typed. These seven characters must give seven beeps.
  const std::string refused = "aZ, /*e";
  for (char key : refused) {
    char k = key;
    upNumericKeyPress(k);
    EXPECT_EQ(k, 0) << key;
  }
  EXPECT_EQ(sound.beeps, static_cast<int>(refused.size()));
}

TEST_F(MessageHelpersTest, ComboCompletesTheTypedBeginningAndSelectsTheRest) {
  TForm* form = new TForm(nullptr);
  auto* combo = MakeControl<TComboBox>(form, form, "cboPay", 8, 8, 120, 22);
  combo->Items().Assign({"Cash", "Card", "Check"});
  ShowFormForTest(form);
  // Both "Cash" and "Card" begin with "ca"; the first in the list wins, and its own case replaces
  // the typed one. The added "sh" is selected from position 2, so the next typed key overwrites
  // it.
  combo->SetCaption("ca");
  combo->SetSelStart(2);
  upComboAutoComplete(combo);
  EXPECT_EQ(combo->Caption(), "Cash");
  EXPECT_EQ(combo->SelStart(), 2);
  EXPECT_EQ(combo->SelLength(), 2);

  combo->SetCaption("xy");
  combo->SetSelStart(2);
  upComboAutoComplete(combo);
  EXPECT_EQ(combo->Caption(), "xy");
  form->Free();
}

TEST_F(MessageHelpersTest, ConfirmInformAndNoData) {
  answers.Answer(mrYes).Answer(mrNo).Answer(mrOk);
  EXPECT_TRUE(ufConfirm("Delete it?"));
  EXPECT_FALSE(ufConfirm("Delete it?"));
  EXPECT_EQ(ufInform("Done."), mrOk);
  ASSERT_EQ(answers.Shown().size(), 3u);
  EXPECT_EQ(answers.Shown()[0].DlgType, mtConfirmation);
  EXPECT_TRUE(answers.Shown()[0].Buttons.Contains(mbYes));
  EXPECT_TRUE(answers.Shown()[0].Buttons.Contains(mbNo));
  EXPECT_EQ(answers.Shown()[2].DlgType, mtInformation);
  // Forgets the three boxes shown so far, so the checks below count from zero.
  answers.Clear();

  // Owns the dataset and the source, which go with it at the end of the test.
  TComponent owner(nullptr);
  auto* table = new TMemoryDataSet(&owner);
  table->FieldDefs().Add("NAME", ftString, 20);
  table->Open();
  auto* source = new TDataSource(&owner);
  source->SetDataSet(table);
  // An open dataset without records counts as no data and shows a box. Once "Ann" is posted the
  // same call returns false and adds no box, so the count stays at 1.
  EXPECT_TRUE(ufNoData(source));
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"There is no data  to display"});
  table->Append();
  table->FieldByName("NAME")->SetAsString("Ann");
  table->Post();
  EXPECT_FALSE(ufNoData(source));
  EXPECT_EQ(answers.Shown().size(), 1u);
}

TEST_F(MessageHelpersTest, HelpOpensOnlyWhenTheFileExists) {
  TempDir root;
  Settings().gExeDir = root.path().string();
  std::vector<std::pair<std::string, int>> shown;
  // The replacement handler captures a local vector by reference, so it must not stay installed
  // after the test.
  THelpEvent previous = Application->OnHelp;
  Application->OnHelp = [&shown](const std::string& file, int context) {
    shown.emplace_back(file, context);
    return true;
  };
  upShowHelp("Norvik.hlp", 12);
  EXPECT_TRUE(shown.empty());
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // same help call is repeated.
  std::ofstream(root.file("Norvik.hlp")) << "help";
  upShowHelp("Norvik.hlp", 12);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].first, root.path().string() + "/Norvik.hlp");
  EXPECT_EQ(shown[0].second, 12);
  Application->OnHelp = previous;
}

TEST_F(MessageHelpersTest, NoticesOfTheRulesShowAsMessageBoxes) {
  // Has to be alive while notices are raised, since it turns them into boxes: a warning becomes a
  // warning dialog, a message a plain ShowMessage.
  TNoticeBoxes boxes;
  ShowNotice(TNoticeKind::Warning, "Invalid Date.");
  ShowNotice(TNoticeKind::Message, "Error at: x / 1x");
  ASSERT_EQ(answers.Shown().size(), 2u);
  EXPECT_EQ(answers.Shown()[0].Text, "Invalid Date.");
  EXPECT_EQ(answers.Shown()[0].DlgType, mtWarning);
  EXPECT_EQ(answers.Shown()[1].Kind, TMessageKind::ShowMessage);
  EXPECT_EQ(answers.Shown()[1].Text, "Error at: x / 1x");
}

}  // namespace
}  // namespace norvik::test
