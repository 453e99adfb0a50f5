// Form preferences: stored choices shown (trimmed, unknown as Product), OK
// storing them, Default showing the delivered choices without storing, Cancel
// writing the stored ones back, and the Customize buttons.

#include "shell/form_preferences_form.h"

#include <QRadioButton>
#include <string>
#include <vector>

#include "common/settings_rows.h"
#include "users_fixture.h"

namespace norvik::test {
namespace {

// Drives the form preferences dialog over a SYSRSC table and compares what its radio groups show
// with what the table stores. A test first prepares rows by name, then calls Open, which loads
// them into the groups; Index and Stored read the shown and the saved choice by the same row
// number. Choice 0 stands for RscProduct, 1 for RscService and 2 for RscMemo. The RscMemo field
// holds the current choice and RscData the delivered one, which the Default button shows.
class FormPreferencesTest : public ShellDataTest {
 protected:
  // Tests set up and check rows through this table object, while the form reaches the same rows by
  // itself, as Open hands it nothing.
  TCTable& rsc = CreateTable("SYSRSC.DB", "Norvikdbase", TRows::Delivered);

  // The form has no owner, so a test ends it with OK, Cancel or Free.
  TfrmPrefer* Open() {
    auto* form = new TfrmPrefer(nullptr);
    form->DoCreate();
    return form;
  }
  static int Index(TfrmPrefer* f, int row) { return f->Groups[row]->ItemIndex(); }
  // RscMemo is the field read here, and it is also one of the values that field can hold.
  std::string Stored(int row) { return ufGetRsc(rsc, PreferenceRows()[row].RscName, "RscMemo"); }
};

TEST_F(FormPreferencesTest, StoredChoicesShowTrimmedAndAnythingElseAsProduct) {
  upSetRsc(rsc, "InvoiceFormat", "RscMemo", "  RscService ");
  upSetRsc(rsc, "CrMemoFormat", "RscMemo", "RscMemo");
  upSetRsc(rsc, "PQFormat", "RscMemo", "rscservice");  // case counts
  rsc.Open();
  rsc.SetIndexName("byRscName");
  // The delete below removes the current row, so the test must stop if the search did not land on
  // SOFormat.
  ASSERT_TRUE(rsc.FindKey({Variant(std::string("SOFormat"))}));
  rsc.Delete();  // no row at all
  rsc.Close();
  TfrmPrefer* f = Open();
  EXPECT_EQ(f->Caption(), "Form Preferences");
  EXPECT_EQ(Index(f, 0), 1);
  EXPECT_EQ(Index(f, 1), 2);
  EXPECT_EQ(Index(f, 2), 0);
  EXPECT_EQ(Index(f, 3), 0);
  // Customize is enabled only for choice 2: row 0 shows Service and row 1 the custom form.
  EXPECT_FALSE(f->CustomizeButtons[0]->Enabled());
  EXPECT_TRUE(f->CustomizeButtons[1]->Enabled());
  EXPECT_EQ(f->CustomizeButtons[1]->Name(), "btnCrMemoCustomize");
  f->btnOK->Click();
  ProcessEvents();
  EXPECT_EQ(Stored(0), "RscService");
  EXPECT_EQ(Stored(1), "RscMemo");
  // OK writes the choice as shown, so the unknown text is replaced by RscProduct.
  EXPECT_EQ(Stored(2), "RscProduct");
  EXPECT_EQ(Stored(3), "RscProduct") << "the missing row is appended";
}

// Every choice of the twelve groups shows whole, and OK, Cancel and Default
// stay inside the window, also when it is made small.
TEST_F(FormPreferencesTest, EveryChoiceAndTheButtonsShowWhole) {
  TfrmPrefer* f = Open();
  ShowFormForTest(f);
  for (int shrink : {0, 200}) {
    // The first pass leaves the height as it is; the second takes 200 off it.
    f->SetClientHeight(f->ClientHeight() - shrink);
    ProcessEvents();
    for (TButton* button : {f->btnOK, f->btnCancel, f->btnDefault}) {
      // The button's rectangle is moved into the client area's coordinates, since the two can only
      // be compared in one system.
      const QRect r(button->Widget()->mapTo(f->ClientWidget(), QPoint(0, 0)), button->Widget()->size());
      EXPECT_TRUE(button->Showing()) << button->Name();
      EXPECT_TRUE(f->ClientWidget()->rect().contains(r)) << button->Name() << " shrunk by " << shrink;
    }
  }
  for (TRadioGroup* group : f->Groups) {
    for (int i = 0; i < 3; ++i) {
      QRadioButton* choice = group->Button(i);
      EXPECT_GE(choice->height(), choice->fontMetrics().height()) << group->Name() << " " << i;
      // The size hint is the width the whole caption needs, so a narrower button would cut it.
      EXPECT_GE(choice->width(), choice->sizeHint().width()) << group->Name() << " " << i;
      EXPECT_TRUE(group->Widget()->contentsRect().contains(choice->geometry())) << group->Name() << " " << i;
    }
  }
  f->btnOK->Click();
  ProcessEvents();
}

TEST_F(FormPreferencesTest, DefaultShowsTheDeliveredChoicesAndCancelRewritesTheStoredOnes) {
  upSetRsc(rsc, "InvoiceFormat", "RscData", "RscMemo");  // a delivered default of Custom
  upSetRsc(rsc, "BillsFormat", "RscMemo", "RscService");
  TfrmPrefer* f = Open();
  EXPECT_EQ(Index(f, 0), 0);
  EXPECT_EQ(Index(f, 7), 1);
  // A choice that is never saved; Default and then Cancel must both discard it.
  f->Groups[4]->SetItemIndex(2);
  EXPECT_TRUE(f->CustomizeButtons[4]->Enabled());
  f->btnDefault->Click();
  EXPECT_EQ(Index(f, 0), 2);
  EXPECT_TRUE(f->CustomizeButtons[0]->Enabled());
  EXPECT_EQ(Index(f, 4), 0);
  EXPECT_FALSE(f->CustomizeButtons[4]->Enabled());
  EXPECT_EQ(Index(f, 7), 0);
  EXPECT_EQ(Stored(0), "RscProduct") << "Default stores nothing";
  EXPECT_EQ(Stored(7), "RscService");
  f->btnCancel->Click();
  ProcessEvents();
  EXPECT_EQ(Stored(0), "RscProduct");
  EXPECT_EQ(Stored(4), "RscProduct");
  EXPECT_EQ(Stored(7), "RscService");
}

TEST_F(FormPreferencesTest, CustomizeOpensTheLayoutOfItsDocumentAndStoresNothing) {
  TfrmPrefer* f = Open();
  std::vector<std::string> opened;
  // Stands in for opening the layout and records both arguments, joined by a bar, for one
  // comparison.
  f->OnShowLayout = [&](std::string_view form, std::string_view caption) {
    opened.push_back(std::string(form) + "|" + std::string(caption));
  };
  // The Customize button can be clicked only once choice 2 is selected.
  f->Groups[3]->SetItemIndex(2);
  f->CustomizeButtons[3]->Click();
  EXPECT_EQ(opened, std::vector<std::string>{"frmSO|Layout for form Sale Order"});
  EXPECT_EQ(Stored(3), "RscProduct");
  // Neither OK nor Cancel has ended this form, so the test frees it.
  f->Free();
}

}  // namespace
}  // namespace norvik::test
