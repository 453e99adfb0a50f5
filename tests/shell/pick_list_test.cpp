// Pick-list maintenance: a list read and written under one name, sorted and
// de-duplicated with the trailing ", ", entries cut to their longest length,
// and the grid's new, delete and Down keys.

#include "shell/pick_list_form.h"

#include <string>
#include <vector>

#include "common/forms/modal_script.h"
#include "common/settings_rows.h"
#include "users_fixture.h"

namespace norvik::test {
namespace {

using PickScript = ModalScript<TfrmDefault>;

class PickListTest : public ShellDataTest {
 protected:
  TCTable& rsc = CreateTable("SYSRSC.DB", "Norvikdbase", TRows::Delivered);

  std::vector<std::string> Rows(TfrmDefault* form) {
    std::vector<std::string> rows;
    for (int r = 0; r < form->sgrDefault->RowCount(); ++r) rows.push_back(form->sgrDefault->Cells(0, r));
    return rows;
  }
  // Opens the list, lets Edit work on the shown form, then closes it with Close.
  void Edit(const char* name, int longest, const std::function<void(TfrmDefault*)>& edit) {
    auto* form = new TfrmDefault(nullptr);
    PickScript script([&](TfrmDefault* f) {
      edit(f);
      f->btnClose->Click();
    });
    form->upShowList(name, "Heading", longest);
    EXPECT_EQ(script.shown, 1);
    form->Free();
  }
};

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
  upSetRsc(rsc, "ArTerm", "RscMemo", "Net 30, COD, , Net 10");
  Edit("ArTerm", 20, [&](TfrmDefault* f) {
    EXPECT_EQ(Rows(f), (std::vector<std::string>{"Net 30", "COD", "Net 10"}));
    EXPECT_EQ(f->ListName, "ARTERM");
    EXPECT_EQ(f->HelpContext(), 1501);
    EXPECT_EQ(f->pnlHeading->Caption(), "Heading");
    f->btnNew->Click();
    f->sgrDefault->SetCells(0, 3, "cod");
  });
  EXPECT_EQ(ufGetRsc(rsc, "ArTerm", "RscMemo"), "COD, Net 10, Net 30, ");
  rsc.Close();
  rsc.Open();
  int rows = 0;
  for (rsc.First(); !rsc.Eof(); rsc.Next()) rows += SameText(rsc.FieldByName("RscName")->AsString(), "ArTerm");
  EXPECT_EQ(rows, 1) << "no second row under another spelling";
  EXPECT_EQ(ufPickListHelpContext("APPAIDTYPE"), 1503);
  EXPECT_EQ(ufPickListHelpContext("VENDTYPE"), 1501);
  ASSERT_NE(ufFindPickList("mnuVendorType"), nullptr);
  EXPECT_EQ(ufFindPickList("mnuVendorType")->Longest, 10);
}

TEST_F(PickListTest, EntriesAreCutToTheLongestAndDeletingTheOnlyRowStoresNothing) {
  upSetRsc(rsc, "VendType", "RscMemo", "");
  Edit("VendType", 10, [&](TfrmDefault* f) {
    f->sgrDefault->SetCells(0, 0, "");
    f->sgrDefaultSetEditText(f->sgrDefault, 0, 0, std::string(25, 'v'));
    EXPECT_EQ(f->sgrDefault->Cells(0, 0), std::string(10, 'v'));
  });
  EXPECT_EQ(ufGetRsc(rsc, "VendType", "RscMemo"), std::string(10, 'v') + ", ");

  answers.Answer(mrYes);
  Edit("VendType", 10, [&](TfrmDefault* f) {
    f->sgrDefault->SetRow(0);
    f->btnDeleteClick(f->btnDelete);
    EXPECT_EQ(Rows(f), std::vector<std::string>{""});
    Word down = VK_DOWN;
    f->sgrDefaultKeyDown(f->sgrDefault, down, {});
    EXPECT_EQ(f->sgrDefault->RowCount(), 1) << "Down on an empty last row adds none";
  });
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Do you want to delete this entry?"});
  EXPECT_EQ(ufGetRsc(rsc, "VendType", "RscMemo"), "");
}

TEST_F(PickListTest, DeleteMovesTheRowsBelowUpAndDownExtendsAFilledLastRow) {
  upSetRsc(rsc, "CustType", "RscMemo", "A, B, C, ");
  answers.Answer(mrNo).Answer(mrYes);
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
    f->sgrDefault->SetCells(0, 2, "  b  ");
  });
  EXPECT_EQ(ufGetRsc(rsc, "CustType", "RscMemo"), "A, b, C, ");
}

}  // namespace
}  // namespace norvik::test
