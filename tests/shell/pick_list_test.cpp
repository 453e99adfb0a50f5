// Pick-list maintenance: a list read and written under one name, sorted and
// de-duplicated with the trailing ", ", entries cut to their longest length,
// the grid's new, delete and Down keys, the question when a changed list is
// closed, and the menu opening a list again and again.

#include "shell/pick_list_form.h"

#include <functional>
#include <string>
#include <vector>

#include "common/forms/modal_script.h"
#include "common/settings_rows.h"
#include "platform/ui/application.h"
#include "seeded_root.h"
#include "shell/main_window.h"
#include "shell/shell_forms.h"
#include "users_fixture.h"

namespace norvik::test {
namespace {

using PickScript = ModalScript<TfrmDefault>;

// Drives the pick-list form without a user: a script runs while the form is shown modally, works
// the grid and clicks Close, and the stored row is then read back with ufGetRsc. PickListTest
// supplies the SYSRSC.DB table and the Edit helper. Replies to message boxes are queued in answers
// before Edit runs, because the questions come up inside the modal call. PickListMenuTest starts
// the main window on a seeded root instead and opens the lists through menu items.
class PickListTest : public ShellDataTest {
 protected:
  TCTable& rsc = CreateTable("SYSRSC.DB", "Norvikdbase", TRows::Delivered);

  // Takes column 0 of each grid row as it stands, blank rows included, so a grid emptied of
  // entries gives one empty string and not an empty vector.
  std::vector<std::string> Rows(TfrmDefault* form) {
    std::vector<std::string> rows;
    for (int r = 0; r < form->sgrDefault->RowCount(); ++r) rows.push_back(form->sgrDefault->Cells(0, r));
    return rows;
  }
  // Opens the list, lets Edit work on the shown form, then closes it with
  // Close (a changed list asks whether to save it).
  void Edit(const char* name, int longest, const std::function<void(TfrmDefault*)>& edit) {
    // The form has no owner, so Edit frees it itself once the modal call is over.
    auto* form = new TfrmDefault(nullptr);
    // Set up before upShowList, since that call returns only after the form has closed, and this
    // script is what closes it.
    PickScript script([&](TfrmDefault* f) {
      edit(f);
      f->btnClose->Click();
    });
    form->upShowList(name, "Heading", longest);
    // Without a showing, edit would not have run and the expectations inside it would be skipped
    // unnoticed.
    EXPECT_EQ(script.shown, 1);
    form->Free();
  }
};

// Blanks drop out, entries equal but for case collapse to the first, and the rest sort without
// regard to case. From b, A, a, B, c there remain b, A and c, stored as "A, b, c, ".
TEST(PickListTextTest, SortedWithoutCaseDuplicatesOnceEachFollowedByTheSeparator) {
  struct Case {
    std::vector<std::string> entries;
    const char* stored;
  } const cases[] = {
      {{"Net 30", "COD", "", "Net 10"}, "COD, Net 10, Net 30, "},
      {{"cod", "COD", "Cod"}, "cod, "},  // the first typed of equal entries
      {{"b", "A", "a", "B", "c"}, "A, b, c, "},
      {{"", ""}, ""},
      {{}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ufPickListText(c.entries), c.stored);
}

TEST_F(PickListTest, TheListIsReadAndWrittenUnderTheNameThatOtherFormsRead) {
  // Unsorted, with a blank entry and no closing separator. Loading drops the blank but keeps the
  // stored order, so the sorting happens on the way out.
  upSetRsc(rsc, "ArTerm", "RscMemo", "Net 30, COD, , Net 10");
  Edit("ArTerm", 20, [&](TfrmDefault* f) {
    EXPECT_EQ(Rows(f), (std::vector<std::string>{"Net 30", "COD", "Net 10"}));
    // The form holds the name in upper case, yet the row is still found and rewritten as ArTerm.
    EXPECT_EQ(f->ListName, "ARTERM");
    EXPECT_EQ(f->HelpContext(), 1501);
    EXPECT_EQ(f->pnlHeading->Caption(), "Heading");
    f->btnNew->Click();
    // The three loaded entries fill rows 0 to 2, so the new row has index 3.
    f->sgrDefault->SetCells(0, 3, "cod");
    EXPECT_FALSE(f->Changed()) << "a duplicate adds nothing to the stored list";
    // Saving works although Changed() is false: it rewrites the row in sorted form, and Close then
    // has nothing to ask.
    f->btnSave->Click();
  });
  EXPECT_TRUE(answers.Texts().empty());
  EXPECT_EQ(ufGetRsc(rsc, "ArTerm", "RscMemo"), "COD, Net 10, Net 30, ");
  rsc.Close();
  rsc.Open();
  int rows = 0;
  // The comparison ignores case, so an ARTERM row beside ArTerm would be counted too.
  for (rsc.First(); !rsc.Eof(); rsc.Next()) rows += SameText(rsc.FieldByName("RscName")->AsString(), "ArTerm");
  EXPECT_EQ(rows, 1) << "no second row under another spelling";
  EXPECT_EQ(ufPickListHelpContext("APPAIDTYPE"), 1503);
  EXPECT_EQ(ufPickListHelpContext("VENDTYPE"), 1501);
  // A fatal check, because the next line dereferences the result.
  ASSERT_NE(ufFindPickList("mnuVendorType"), nullptr);
  EXPECT_EQ(ufFindPickList("mnuVendorType")->Longest, 10);
}

TEST_F(PickListTest, EntriesAreCutToTheLongestAndDeletingTheOnlyRowStoresNothing) {
  upSetRsc(rsc, "VendType", "RscMemo", "");
  answers.Answer(mrYes);
  Edit("VendType", 10, [&](TfrmDefault* f) {
    f->sgrDefault->SetCells(0, 0, "");
    // Calls the handler directly with 25 characters; it has to cut the cell to 10 by itself.
    f->sgrDefaultSetEditText(f->sgrDefault, 0, 0, std::string(25, 'v'));
    EXPECT_EQ(f->sgrDefault->Cells(0, 0), std::string(10, 'v'));
  });
  EXPECT_EQ(ufGetRsc(rsc, "VendType", "RscMemo"), std::string(10, 'v') + ", ");

  // The first Yes goes to the delete question, the second to Close. The texts compared below also
  // hold the question from the first Edit, as nothing is cleared in between.
  answers.Answer(mrYes).Answer(mrYes);
  Edit("VendType", 10, [&](TfrmDefault* f) {
    f->sgrDefault->SetRow(0);
    // Deleting the only row blanks it and does not remove it, so the grid keeps a row to type in.
    f->btnDeleteClick(f->btnDelete);
    EXPECT_EQ(Rows(f), std::vector<std::string>{""});
    Word down = VK_DOWN;
    f->sgrDefaultKeyDown(f->sgrDefault, down, {});
    EXPECT_EQ(f->sgrDefault->RowCount(), 1) << "Down on an empty last row adds none";
  });
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{"Save changes?", "Do you want to delete this entry?",
                                                        "Save changes?"}));
  EXPECT_EQ(ufGetRsc(rsc, "VendType", "RscMemo"), "");
}

TEST_F(PickListTest, DeleteMovesTheRowsBelowUpAndDownExtendsAFilledLastRow) {
  upSetRsc(rsc, "CustType", "RscMemo", "A, B, C, ");
  // Used up in this order: No to the first delete, Yes to the second, Yes to saving on Close.
  answers.Answer(mrNo).Answer(mrYes).Answer(mrYes);
  Edit("CustType", 20, [&](TfrmDefault* f) {
    f->sgrDefault->SetRow(1);
    f->btnDeleteClick(f->btnDelete);  // No: nothing
    EXPECT_EQ(Rows(f), (std::vector<std::string>{"A", "B", "C"}));
    f->btnDeleteClick(f->btnDelete);
    EXPECT_EQ(Rows(f), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(f->sgrDefault->Row(), 0);
    f->sgrDefault->SetRow(1);
    Word down = VK_DOWN;
    f->sgrDefaultKeyDown(f->sgrDefault, down, {});
    EXPECT_EQ(Rows(f), (std::vector<std::string>{"A", "C", ""}));
    EXPECT_EQ(f->sgrDefault->Row(), 2);
    // The blanks around b are trimmed for storing, and b sorts between A and C whatever its case.
    f->sgrDefault->SetCells(0, 2, "  b  ");
  });
  EXPECT_EQ(ufGetRsc(rsc, "CustType", "RscMemo"), "A, b, C, ");
}

// Close asks only when the list differs from what was read or saved: Yes
// saves, No leaves the row as it was, Cancel keeps the form open.
TEST_F(PickListTest, ClosingAChangedListAsksWhetherToSaveIt) {
  struct Case {
    const char* name;
    std::function<void(TfrmDefault*)> edit;
    std::vector<TModalResult> answers;  // the first to a Close inside the form
    std::vector<std::string> questions;
    const char* stored;
  };
  // Counts on a list of one entry, which puts the new row at index 1.
  const auto addCod = [](TfrmDefault* f) {
    f->btnNew->Click();
    f->sgrDefault->SetCells(0, 1, "COD");
  };
  const Case cases[] = {
      {"unchanged", [](TfrmDefault*) {}, {}, {}, "Net 10"},
      {"an empty row added", [](TfrmDefault* f) { f->btnNew->Click(); }, {}, {}, "Net 10"},
      {"yes", addCod, {mrYes}, {"Save changes?"}, "COD, Net 10, "},
      {"no", addCod, {mrNo}, {"Save changes?"}, "Net 10"},
      {"cancel then yes", addCod, {mrCancel, mrYes}, {"Save changes?", "Save changes?"}, "COD, Net 10, "},
      {"saved", [&](TfrmDefault* f) { addCod(f); f->btnSave->Click(); }, {}, {}, "COD, Net 10, "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Stored without the closing separator, so a row left alone ("Net 10") can be told from one
    // that was written again.
    upSetRsc(rsc, "ArShipVia", "RscMemo", "Net 10");
    answers.Clear();
    for (TModalResult answer : c.answers) answers.Answer(answer);
    bool stayedOpen = false;
    Edit("ArShipVia", 20, [&](TfrmDefault* f) {
      c.edit(f);
      // Only the cancel case has two replies: the first is used up here, the second by the Close
      // that Edit clicks afterwards.
      if (c.answers.size() > 1) stayedOpen = !f->CloseQuery();
    });
    EXPECT_EQ(stayedOpen, c.answers.size() > 1);
    EXPECT_EQ(answers.Texts(), c.questions);
    EXPECT_EQ(answers.Pending(), 0);
    EXPECT_EQ(ufGetRsc(rsc, "ArShipVia", "RscMemo"), c.stored);
  }
}

// The main window owns the pick-list form, which is no MDI child: each
// command opens its list anew, also the same list again.
class PickListMenuTest : public SeededRootTest {
 protected:
  PickListMenuTest() {
    // The lambda reads main when it is called: it is still null at this point and is set by
    // CreateForm below.
    upRegisterShellForms(services, [this] { return main; });
    StartDataModule();
    Application->CreateForm(main, DataModule(), services);
  }
  ~PickListMenuTest() override {
    // Freed here, while the data module it was created with still exists; the base destructor
    // takes that module down afterwards.
    main->Free();
    ProcessEvents();
  }
  TShellServices services;
  TfrmMain* main = nullptr;
};

TEST_F(PickListMenuTest, APickListOpensAgainAndAgainInOneRun) {
  std::vector<std::string> headings;
  PickScript script([&](TfrmDefault* f) {
    headings.push_back(f->pnlHeading->Caption());
    f->btnClose->Click();
  });
  // The same list comes twice in a row and once more after another one, which covers both
  // reopening it and returning to it.
  for (const char* item : {"mnuArTerm", "mnuArTerm", "mnuVendorType", "mnuArTerm"}) {
    main->MenuItem(item)->Click();
    EXPECT_EQ(main->FindComponent("frmDefault"), nullptr) << "the closed list is freed";
  }
  ProcessEvents();
  EXPECT_EQ(headings, (std::vector<std::string>{"Account Receivable Terms", "Account Receivable Terms",
                                                "Vendor Type", "Account Receivable Terms"}));
  EXPECT_TRUE(answers.Texts().empty());
}

}  // namespace
}  // namespace norvik::test
