// The coach's tip window: the text area by the length of the tip, and its
// place beside the control within the screen.

#include "shell/coach_sizing.h"

#include <gtest/gtest.h>

#include "platform/data/field.h"
#include "shell/coach_window.h"
#include "users_fixture.h"

namespace norvik::test {
namespace {

// Checks the coach from plain arithmetic up to the live window. The sizing, placing and filter
// functions take bare numbers or a TCoachFocus and need no window. The last test stores a tip in
// COACH.DB under the key made of form and control name, reads it back and shows it, first beside
// its control and then at the saved place.
TEST(CoachTest, TheTextAreaFollowsTheLengthOfTheTip) {
  const int A = 7, H = 16;
  const auto oneLine = [](int) { return 1; };
  struct Case {
    int length;
    int width, height;
    bool scroll;
  } const cases[] = {
      {25, 10 * A, 3 * H, false},  {30, 10 * A, 3 * H, false},
      {250, 40 * A, 7 * H, true},  {201, 40 * A, 7 * H, true},
  };
  for (const Case& c : cases) {
    // The lengths 30 and 201 are the edges of the two fixed sizes, 70 by 48 and 280 by 112 pixels
    // here; 31 and 200 below already use the formula.
    const TCoachTextArea area = ufCoachTextArea(c.length, A, H, oneLine);
    EXPECT_EQ(area.Width, c.width) << c.length;
    EXPECT_EQ(area.Height, c.height) << c.length;
    EXPECT_EQ(area.ScrollBars, c.scroll) << c.length;
  }
  // Between: the first height of 3, 4, ... lines at which the width is at
  // most four times the height; the height then follows the wrapped lines.
  int askedWidth = 0;
  const TCoachTextArea mid = ufCoachTextArea(200, A, H, [&](int width) {
    askedWidth = width;
    return 5;
  });
  // The product 7 * 16 * 200 is 22400. Three lines (48 high) give 466, over 4 * 48 = 192; four
  // (64) give 350, over 256; five (80) give 280, within 320.
  EXPECT_EQ(mid.Width, A * H * 200 / (H * 5));  // 3 and 4 lines are too wide
  EXPECT_EQ(askedWidth, mid.Width);
  EXPECT_EQ(mid.Height, 5 * H);
  EXPECT_EQ(ufCoachTextArea(31, A, H, oneLine).Width, A * H * 31 / (3 * H));
  EXPECT_EQ(ufCoachTextArea(50, 0, 0, oneLine).Width, 0) << "no font, no area";
}

TEST(CoachTest, TheWindowStaysOnTheScreen) {
  const TCoachRect control{100, 200, 180, 221};
  struct Case {
    int width, height, screenW, screenH;
    int left, top;
  } const cases[] = {
      {120, 60, 1024, 768, 100, 222},   // below the control
      {120, 60, 200, 768, 79, 222},     // would pass the right edge: ends one pixel before it
      {120, 60, 1024, 250, 100, 139},   // would pass the bottom: above the control
  };
  for (const Case& c : cases) {
    // Below means Bottom + 1 = 222. In the second case 100 + 120 passes 200, so Left is 200 - 120
    // - 1 = 79; in the third 222 + 60 passes 250, so Top is 200 - 60 - 1 = 139.
    const TCoachRect r = ufPlaceCoach(control, c.width, c.height, c.screenW, c.screenH);
    EXPECT_EQ(r.Left, c.left);
    EXPECT_EQ(r.Top, c.top);
    EXPECT_EQ(r.Right - r.Left, c.width);
  }
}

TEST(CoachTest, TipsApplyToNamedControlsOfFrmFormsOnly) {
  const TCoachFocus base{.CoachOn = true, .FormName = "frmInvoice", .ControlName = "edtNo"};
  const auto with = [&](auto change) {
    TCoachFocus f = base;
    change(f);
    return ufCoachApplies(f);
  };
  EXPECT_TRUE(ufCoachApplies(base));
  EXPECT_TRUE(with([](TCoachFocus& f) { f.FormName = "FRMSO"; }));
  EXPECT_FALSE(with([](TCoachFocus& f) { f.CoachOn = false; }));
  EXPECT_FALSE(with([](TCoachFocus& f) { f.FormName = "Invoice"; }));
  // Shorter than the prefix itself, so the prefix test must cope with names under three
  // characters.
  EXPECT_FALSE(with([](TCoachFocus& f) { f.FormName = "fr"; }));
  EXPECT_FALSE(with([](TCoachFocus& f) { f.ControlName.clear(); }));
  EXPECT_FALSE(with([](TCoachFocus& f) { f.ControlIsPanel = true; }));
  EXPECT_FALSE(with([](TCoachFocus& f) { f.ControlIsForm = true; }));
  EXPECT_FALSE(with([](TCoachFocus& f) { f.CoachOwnForm = true; }));
  EXPECT_EQ(ufCoachKey("frmInvoice", "edtNo"), "frmInvoice edtNo");
}

class CoachWindowTest : public ShellDataTest {
 protected:
  TCTable& coach = CreateTable("COACH.DB", "Norvikdbase");
};

TEST_F(CoachWindowTest, ADraggedPlaceIsRememberedAndEscSkipsTheNextTip) {
  coach.Open();
  coach.Append();
  coach.FieldByName("Comp_Name")->SetAsString("frmInvoice edtNo");
  coach.FieldByName("Coach_Text")->SetAsString("Type the invoice number.");
  coach.FieldByName("Pos_Tag")->SetAsBoolean(false);
  coach.Post();
  EXPECT_FALSE(ufFindCoachTip(coach, "frmInvoice edtOther").Found);
  // The lookup ignores case: the row was stored as "frmInvoice edtNo".
  TCoachTip tip = ufFindCoachTip(coach, "FRMINVOICE EDTNO");
  ASSERT_TRUE(tip.Found);
  EXPECT_FALSE(tip.PosTag);

  auto* window = new TfrmCoachMemo(nullptr);
  window->upShowTip(tip, {100, 200, 180, 221}, 1024, 768);
  EXPECT_TRUE(window->Visible());
  EXPECT_EQ(window->Left(), 100);
  EXPECT_EQ(window->Top(), 222);
  EXPECT_EQ(window->dbmmoCoach->Caption(), "Type the invoice number.");

  // The rectangle is left, top, right, bottom, so 300 to 520 and 50 to 150 come back as width 220
  // and height 100.
  upSaveCoachPosition(coach, "frmInvoice edtNo", {300, 50, 520, 150});
  tip = ufFindCoachTip(coach, "frmInvoice edtNo");
  ASSERT_TRUE(tip.PosTag);
  window->upShowTip(tip, {100, 200, 180, 221}, 1024, 768);
  EXPECT_EQ(window->Left(), 300);
  EXPECT_EQ(window->Top(), 50);
  EXPECT_EQ(window->Width(), 220);
  EXPECT_EQ(window->Height(), 100);

  Word esc = VK_ESCAPE;
  window->FormKeyDown(window, esc, {});
  EXPECT_FALSE(window->Visible());
  // Esc leaves a skip that lasts for one call: this one uses it up, and the same call after it
  // shows the window again.
  window->upShowTip(tip, {100, 200, 180, 221}, 1024, 768);
  EXPECT_FALSE(window->Visible()) << "the focus change after Esc shows nothing";
  window->upShowTip(tip, {100, 200, 180, 221}, 1024, 768);
  EXPECT_TRUE(window->Visible());
  window->Free();
}

}  // namespace
}  // namespace norvik::test
